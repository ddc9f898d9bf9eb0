/*
 * Turns an image file into a 32-bit picture whose magenta pixels are fully transparent, checking
 * the start of the file against its size before decoding it.
 */
#include "editors/touch/slotpicture.h"

#include "common/bmpfile.h"

#include <QFile>

namespace editors {

QImage DecodeSlotPicture(const QString& path)
{
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray head = file.read(64);
        if (!common::BmpPixelsHeld(std::string_view(head.constData(), size_t(head.size())), uint64_t(file.size())))
            return {};
    }
    QImage img(path);
    if (img.isNull())
        return img;
    img = img.convertToFormat(QImage::Format_ARGB32);
    // The mask leaves alpha out of the comparison, and writing 0 clears colour and alpha together.
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFF00FF)
                line[x] = 0;
    }
    return img;
}

}  // namespace editors
