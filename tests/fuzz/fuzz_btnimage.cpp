// The graphic-button image windows' readers: a file chosen for an image slot
// passes the slot's header checks (touch::CheckBmpHeader) at each image size,
// is copied into the slot (touch::SlotPictures) and decoded as the image
// editor and picker decode every file of the image folder
// (editors::DecodeSlotPicture). A picture decoded is in 32-bit colour with no
// opaque magenta, a bitmap's no larger than its bytes can hold, and a file that
// passed the checks decodes no larger than its slot.
#include "fuzzcommon.h"

#include "editors/touch/core/gbutton.h"
#include "editors/touch/core/touchlayout.h"
#include "editors/touch/slotpicture.h"

#include <QDir>

namespace {

void checkPicture(const QImage &picture, std::string_view data)
{
    if (picture.isNull())
        return;
    fuzz::check(picture.format() == QImage::Format_ARGB32, "a picture is decoded in 32-bit colour");
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            fuzz::check((line[x] & 0xFFFFFF) != 0xFF00FF, "magenta is made transparent");
    }
    // Run-length data holds at most 255 pixels in every two bytes (and may
    // skip most of a small picture).
    if (data.substr(0, 2) == "BM")
        fuzz::check(uint64_t(picture.width()) * uint64_t(picture.height()) <= 128 * uint64_t(data.size()) + (1 << 20),
                    "a bitmap decoded is no larger than its file can hold");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const std::string_view data(reinterpret_cast<const char *>(bytes), size);
    fuzz::clear();
    const std::string chosen = fuzz::path("chosen.bmp");
    fuzz::write(chosen, data);
    // The picker shows whatever lies in the image folder.
    const QImage any = editors::DecodeSlotPicture(QString::fromStdString(chosen));
    if (std::getenv("FUZZ_SHOW"))
        std::fprintf(stderr, "decoded %d x %d\n", any.width(), any.height());
    checkPicture(any, data);

    static const std::pair<const char *, const char *> kParams[] = {{"1", ""}, {"1", "2"}, {"2", ""}};
    const std::string folder = QDir(fuzz::scratch().path()).filePath(QStringLiteral("images/")).toStdString();
    QDir().mkpath(QString::fromStdString(folder));
    for (const auto &[p1213, p1214] : kParams) {
        const touch::ImageSet set = touch::ImageSetForParams(p1213, p1214);
        if (touch::CheckBmpHeader(data, set.width, set.height) != touch::BmpCheck::Ok)
            continue;
        touch::SlotPictures pictures(folder);
        const std::string name = set.prefix + touch::ImageNoText(1) + ".bmp";
        std::string error;
        fuzz::check(pictures.Replace(name, chosen, error), "a checked picture is copied into its slot");
        fuzz::check(fuzz::read(folder + name) == data, "the slot holds the chosen file");
        const QImage slot = editors::DecodeSlotPicture(QString::fromStdString(folder + name));
        checkPicture(slot, data);
        fuzz::check(slot.width() <= set.width && slot.height() <= set.height, "a checked picture fits its slot");
        fuzz::check(pictures.Restore(error), "the slot is put back");
    }
    return 0;
}
