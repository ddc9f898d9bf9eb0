// The numbers and rectangles of the BMP resize tool, and its 8-bit bitmap
// writer. No widget here: the dialog (bmpfileresizeform.h) draws what these give.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace orvik::bmpresize {

constexpr int kDisplayArea = 592;   // the display area is kDisplayArea square

// The three models of the tool and their graphic-button image sizes.
struct Model {
    const char *text;
    QSize size;
};
const Model &ModelAt(int index);   // 0..2; other indices give entry 1
constexpr int kModelCount = 3;
constexpr int kStartModel = 1;

enum ResizeType { ResizeFree = 0, ResizeRatio = 1, TrimFree = 2, TrimRatio = 3 };

// A source picture fitted into the display area (small ones enlarged), centred.
struct DisplayFit {
    double scaleX = 1.0, scaleY = 1.0;   // source size / display area
    QSize size;                          // the display w x h
    QPoint offset;                       // its place in the display area
};
DisplayFit FitDisplay(QSize source, int area = kDisplayArea);

// fit(c, d): the largest size that keeps c : d inside the target.
QSize FitTarget(int c, int d, QSize target);

// A drag on the display from a to b: b clamped to the display (0 .. w, 0 .. h),
// the corners ordered. The result's right and bottom are the far corner itself
// (x2, y2), so its width is x2 - x1.
struct Selection {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int width() const { return x2 - x1; }
    int height() const { return y2 - y1; }
    bool empty() const { return x1 == x2 || y1 == y2; }
    bool operator==(const Selection &o) const = default;
    QRect rect() const { return QRect(x1, y1, width(), height()); }
    static Selection of(QRect r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
};
Selection OrderSelection(QPoint a, QPoint b, QSize display);

// What a resize type makes of the state: where the copy is taken from, the
// selection that stays, the new image's size and whether the mouse selects.
struct ResizeOutcome {
    QRect source;
    Selection selection;
    QSize newSize;
    bool trimming = false;
};
ResizeOutcome ComputeResize(int type, QSize source, QSize target, QRect display, Selection selection);

// The picture the tool is given: NoBitmap when the file cannot be read or does
// not begin with "BM"; Damaged when it does but no picture of at least one
// pixel decodes from it, or its headers claim more pixels than it holds.
enum class SourceRead { Ok, NoBitmap, Damaged };
SourceRead ReadSource(const QString &path, QImage &image);

// The image as an uncompressed bitmap file of 8 bits per pixel with a palette of
// 256 entries (the picture's own colours when it has no more than 256, else a
// palette made for it). False with a reason when it cannot be written; the old
// file then stays as it was.
QByteArray Bmp8Bytes(const QImage &image);
bool WriteBmp8(const QImage &image, const QString &path, QString *error = nullptr);

} // namespace orvik::bmpresize
