// The BMP resize tool's reader (bmpresize::ReadSource) and its convert step:
// the picture read is fitted into the display area, each resize type is worked
// out for each model's image size, the part chosen is drawn at the new size and
// written as an 8-bit bitmap, which reads back at that size. A file that does
// not read leaves no picture; one that reads is no larger than its bytes can
// hold.
#include "fuzzcommon.h"

#include "app/dialogs/bmpresize.h"

#include <QPainter>

namespace br = orvik::bmpresize;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const std::string_view data(reinterpret_cast<const char *>(bytes), size);
    const std::string file = fuzz::path("upload.bmp");
    fuzz::write(file, data);
    QImage source;
    const br::SourceRead read = br::ReadSource(QString::fromStdString(file), source);
    if (std::getenv("FUZZ_SHOW"))
        std::fprintf(stderr, "read %d: %d x %d\n", int(read), source.width(), source.height());
    if (read != br::SourceRead::Ok) {
        fuzz::check(source.isNull(), "a file that does not read leaves no picture");
        fuzz::check(read == br::SourceRead::NoBitmap || data.substr(0, 2) == "BM",
                    "a file not beginning with BM is no bitmap");
        return 0;
    }
    // Run-length data holds at most 255 pixels in every two bytes (and may
    // skip most of a small picture).
    fuzz::check(source.width() > 0 && source.height() > 0
                    && uint64_t(source.width()) * uint64_t(source.height()) <= 128 * uint64_t(size) + (1 << 20),
                "a picture read is no larger than its file can hold");

    if (source.colorCount() > 0)
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                fuzz::check(source.pixelIndex(x, y) < source.colorCount(), "every pixel names a colour of the palette");

    const br::DisplayFit fit = br::FitDisplay(source.size());
    fuzz::check(fit.size.width() <= br::kDisplayArea && fit.size.height() <= br::kDisplayArea,
                "the picture fits the display area");
    const QRect display(QPoint(0, 0), fit.size);
    QImage shown(fit.size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    shown.fill(Qt::lightGray);
    {
        QPainter p(&shown);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(display), source);
    }
    for (int m = 0; m < br::kModelCount; ++m) {
        const QSize target = br::ModelAt(m).size;
        for (int type : {br::ResizeFree, br::ResizeRatio, br::TrimFree, br::TrimRatio}) {
            const br::ResizeOutcome r = br::ComputeResize(type, source.size(), target, display, br::Selection::of(display));
            fuzz::check(r.newSize.width() <= target.width() && r.newSize.height() <= target.height(),
                        "the new size fits the model's image");
            QImage made(target, QImage::Format_RGB32);
            made.fill(Qt::lightGray);
            {
                QPainter p(&made);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(QRectF(QRect(QPoint(0, 0), r.newSize)), shown, QRectF(r.source));
            }
            const QImage saved = made.copy(QRect(QPoint(0, 0), r.newSize));
            if (saved.isNull())
                continue;   // a sliver that fits no whole pixel: nothing to save
            const std::string out = fuzz::path("saved.bmp");
            const QByteArray written = br::Bmp8Bytes(saved);
            fuzz::write(out, std::string_view(written.constData(), size_t(written.size())));
            QImage again;
            fuzz::check(br::ReadSource(QString::fromStdString(out), again) == br::SourceRead::Ok
                            && again.size() == r.newSize,
                        "the saved picture reads back at its new size");
        }
    }
    return 0;
}
