/*
 * Does the arithmetic and the file work of the resize tool, without keeping state between calls.
 * ReadSource checks a file's start and length before Qt decodes it, and FitDisplay scales the
 * picture for the screen. ComputeResize turns a type and a selection into the part to copy and the
 * size to make, with FitTarget where the ratio is kept. WriteBmp8 writes the finished picture from
 * the bytes that Bmp8Bytes lays out.
 */
#include "app/dialogs/bmpresize.h"

#include "common/bmpfile.h"
#include "common/filelayer.h"

#include <QFile>

#include <QtEndian>

#include <cmath>

namespace orvik::bmpresize {

namespace {

const Model kModels[kModelCount] = {
    {"Murn-Yomb-10 (Width 64 X  Height 58)", QSize(64, 58)},
    {"Murn-Yomb-03 (Width 104 X Height 55)", QSize(104, 55)},
    {"Murn-Volq/Kumb-Sarn (Width 64 X Height 33)", QSize(64, 33)},
};

int trunc(double v) { return int(std::trunc(v)); }

// BMP fields are little-endian; converting first makes the raw bytes right on any machine.
void put16(QByteArray &out, quint16 v)
{
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char *>(&v), 2);
}

void put32(QByteArray &out, quint32 v)
{
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char *>(&v), 4);
}

} // namespace

// An index outside the table gives the start model.
const Model &ModelAt(int index) { return kModels[index >= 0 && index < kModelCount ? index : kStartModel]; }

// The side with the larger scale fills the area and the other follows. For 800 x 400 in an area of
// 200 the scales are 4 and 2, giving 200 x 100 at offset (0, 50). Small pictures are enlarged the
// same way.
DisplayFit FitDisplay(QSize source, int area)
{
    DisplayFit f;
    f.scaleX = double(source.width()) / area;
    f.scaleY = double(source.height()) / area;
    if (f.scaleX > f.scaleY)
        f.size = QSize(area, trunc(source.height() / f.scaleX));
    else if (f.scaleX < f.scaleY)
        f.size = QSize(trunc(source.width() / f.scaleY), area);
    else
        f.size = QSize(area, area);
    f.offset = QPoint(f.size.width() < area ? (area - f.size.width()) / 2 : 0,
                      f.size.height() < area ? (area - f.size.height()) / 2 : 0);
    return f;
}

// Largest size of ratio c : d within the target: 200 x 100 for 64 x 58 gives 3.125 and about 1.72,
// so 64 x 32.
QSize FitTarget(int c, int d, QSize target)
{
    const double rw = double(c) / target.width();
    const double rh = double(d) / target.height();
    if (rw > rh)
        return QSize(target.width(), trunc(d / rw));
    if (rw < rh)
        return QSize(trunc(c / rh), target.height());
    return target;
}

// Only b is clamped, as a release can lie outside the picture. On a 200 x 100 display, (150, 40)
// to (230, -10) gives 150, 0, 200, 40.
Selection OrderSelection(QPoint a, QPoint b, QSize display)
{
    const int x2 = std::clamp(b.x(), 0, display.width());
    const int y2 = std::clamp(b.y(), 0, display.height());
    return {std::min(a.x(), x2), std::min(a.y(), y2), std::max(a.x(), x2), std::max(a.y(), y2)};
}

ResizeOutcome ComputeResize(int type, QSize source, QSize target, QRect display, Selection selection)
{
    ResizeOutcome r;
    const Selection whole = Selection::of(display);
    switch (type) {
    case ResizeRatio:
    case ResizeFree:
        r.source = display;
        r.selection = whole;
        r.newSize = type == ResizeRatio ? FitTarget(source.width(), source.height(), target) : target;
        break;
    case TrimFree:
    case TrimRatio:
    default:
        r.trimming = true;
        r.selection = selection;
        r.source = selection.rect();
        // An untouched selection takes its ratio from the file's own size, since the display size
        // is rounded down: 1000 x 333 is shown in an area of 200 as 200 x 66.
        if (type == TrimFree)
            r.newSize = target;
        else if (selection == whole)
            r.newSize = FitTarget(source.width(), source.height(), target);
        else
            r.newSize = FitTarget(selection.width(), selection.height(), target);
        break;
    }
    if (r.selection.empty()) {
        r.source = display;
        r.selection = whole;
    }
    return r;
}

SourceRead ReadSource(const QString &path, QImage &image)
{
    // Emptied first, so the caller holds a null image unless the result is Ok.
    image = QImage();
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return SourceRead::NoBitmap;
        const QByteArray head = file.read(64);
        if (!head.startsWith("BM"))
            return SourceRead::NoBitmap;
        if (!common::BmpPixelsHeld(std::string_view(head.constData(), size_t(head.size())), uint64_t(file.size())))
            return SourceRead::Damaged;
    }
    QImage source(path, "BMP");
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        return SourceRead::Damaged;
    // Pixels may name colours past a short palette; filled up with black, the
    // palette names every one, so drawing never looks past its end.
    const int full = source.depth() == 1 ? 2 : source.depth() == 8 ? 256 : 0;
    // Other depths leave full at 0 and pass unchanged. An 8-bit picture with 16 colours gets 240
    // black entries.
    if (source.colorCount() > 0 && source.colorCount() < full) {
        QList<QRgb> table = source.colorTable();
        table.resize(full, qRgb(0, 0, 0));
        source.setColorTable(table);
    }
    image = source;
    return SourceRead::Ok;
}

QByteArray Bmp8Bytes(const QImage &image)
{
    // Qt keeps the picture's own colours when there are no more than 256 and
    // makes a palette otherwise; the table is always written with 256 entries.
    QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
    QList<QRgb> table = indexed.colorTable();
    while (table.size() < 256)
        table.append(qRgb(0, 0, 0));
    const int w = indexed.width(), h = indexed.height();
    // Rows are padded to a multiple of 4 bytes: 103 and 104 pixels both take 104.
    const int stride = (w + 3) & ~3;
    const quint32 offset = 14 + 40 + 256 * 4;
    // For 104 x 55: 1078 bytes of headers and palette plus 5720 of pixels, 6798 in all.
    const quint32 total = offset + quint32(stride) * quint32(h);
    QByteArray out;
    out.reserve(int(total));
    out.append("BM", 2);
    put32(out, total);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, quint32(w));
    // A positive height means the bottom row comes first, hence the loop running backwards below.
    put32(out, quint32(h));
    put16(out, 1);
    put16(out, 8);
    put32(out, 0);                 // no compression
    put32(out, quint32(stride) * quint32(h));
    put32(out, 3780);              // 96 dots per inch
    put32(out, 3780);
    put32(out, 256);
    put32(out, 0);
    for (int i = 0; i < 256; ++i) {
        const QRgb c = table[i];
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append(char(0));
    }
    for (int y = h - 1; y >= 0; --y) {
        // Only w bytes are taken from Qt's row; the padding is written as zeros.
        out.append(reinterpret_cast<const char *>(indexed.constScanLine(y)), w);
        out.append(QByteArray(stride - w, '\0'));
    }
    return out;
}

bool WriteBmp8(const QImage &image, const QString &path, QString *error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("No image to save.");
        return false;
    }
    // The whole file is built in memory before the target is touched.
    const QByteArray bytes = Bmp8Bytes(image);
    return common::ReplaceFileAtomic(path, std::string_view(bytes.constData(), size_t(bytes.size())), common::kModeShared,
                                     error);
}

} // namespace orvik::bmpresize
