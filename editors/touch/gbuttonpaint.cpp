/*
 * Draws the cells of an image grid and a sixteen-colour picker, and keeps decoded pictures so that
 * a repaint need not decode them again. The cache looks up a picture by path and checks it against
 * the file on disk at each request. The cell painter keeps no state: whatever it draws comes from
 * the look it is given, including a picture pointer that may be null. The picker holds a
 * foreground and a background index, changes them on mouse presses and reports through two
 * optional callbacks.
 */
#include "editors/touch/gbuttonpaint.h"

#include "editors/touch/core/gbutton.h"
#include "editors/touch/slotpicture.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

namespace editors {

// The result points into the map entry, so use it before the next call, which may replace or
// remove that entry. Null means there is no such file or it did not decode.
const QImage* SlotImageCache::Picture(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        map_.remove(path);
        return nullptr;
    }
    const QDateTime time = info.lastModified();
    auto it = map_.find(path);
    // Time and size must both match, so a file replaced on disk is decoded anew. A failed decode
    // is kept as a null image and is not retried until the file changes.
    if (it != map_.end() && it->time == time && it->size == info.size())
        return it->image.isNull() ? nullptr : &it->image;
    Entry e;
    e.time = time;
    e.size = info.size();
    e.image = DecodeSlotPicture(path);
    it = map_.insert(path, e);
    return it->image.isNull() ? nullptr : &it->image;
}

void PaintImageCell(QPainter& p, const QRect& cell, const ImageCellLook& look)
{
    const QColor face = QColor(0xC0, 0xC0, 0xC0);
    const QColor blue(0, 0, 255);
    p.save();
    p.setPen(Qt::black);
    auto fill = [&](const QRect& r, const QColor& c) {
        p.setBrush(c);
        // With a one-pixel pen, drawRect covers one pixel more than the rectangle's width and
        // height, hence the adjustment.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    };
    const QColor cellFill = look.cursor && look.focused ? blue : face;
    fill(cell, cellFill);
    if (look.image >= 1 && look.picture) {
        fill(cell.adjusted(4, 4, -4, -4), look.background);
        const QImage& pic = *look.picture;
        const touch::PicturePos at = touch::PlacePicture(cell.left(), cell.top(), cell.width(), cell.height(),
                                                         pic.width(), pic.height(), look.slotWidth,
                                                         look.slotHeight, look.align);
        // Clipping keeps a picture larger than the cell from painting over its neighbours.
        p.setClipRect(cell);
        p.drawImage(QPoint(at.x, at.y), pic);
        p.setClipping(false);
    }
    QFont f = p.font();
    // Qt rejects point sizes below 1.
    f.setPointSize(look.pickerNumber ? 12 : std::max(look.numberFontSize, 1));
    if (look.image == 0) {
        QFont bold = f;
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(Qt::black);
        const int fs = look.windowFontSize;
        // Seven characters are taken as one font size wide each: a 100-pixel cell at size 8 gives
        // (100 - 56) / 2 = 22 pixels of left margin.
        const int x = cell.left() + (cell.width() - 7 * fs) / 2;
        const int y = cell.top() + (cell.height() - fs - (look.pickerNumber ? 0 : 5)) / 2;
        p.drawText(QRect(x, y, cell.right() - x, cell.bottom() - y), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                   QStringLiteral("No Link"));
    }
    f.setItalic(true);
    f.setBold(false);
    p.setFont(f);
    // White is for the bare blue cursor cell only; once a picture is drawn, the number stays
    // black.
    p.setPen(look.cursor && look.focused && !look.picture ? Qt::white : Qt::black);
    const QString number = QString::number(look.image);
    QPoint at;
    if (look.pickerNumber)
        at = {cell.right() + 1 - 30, cell.bottom() + 1 - 20};
    else
        at = {cell.right() + 1 - int(number.size()) * look.numberFontSize,
              cell.bottom() + 1 - 2 * look.numberFontSize};
    p.drawText(QRect(at, cell.bottomRight()), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, number);
    p.restore();
}

// ---- TColorGrid16 ---------------------------------------------------------------

TColorGrid16::TColorGrid16(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(8 * 12, 2 * 12);
}

QColor TColorGrid16::ColorAt(int index)
{
    static const QRgb colors[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                    0x008080, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00,
                                    0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    return QColor::fromRgb(colors[std::clamp(index, 0, 15)]);
}

int TColorGrid16::IndexAt(const QPoint& pos) const
{
    // Callers must handle -1. For a hit at x 30, y 15 in a 100 by 24 widget, column 2 and row 1
    // give index 10.
    if (!rect().contains(pos) || width() < 8 || height() < 2)
        return -1;
    const int col = std::min(7, pos.x() * 8 / width());
    const int row = std::min(1, pos.y() * 2 / height());
    return row * 8 + col;
}

void TColorGrid16::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int i = 0; i < 16; ++i) {
        const int c = i % 8, r = i / 8;
        // Each size is the difference of two rounded edges, so cells meet without gaps: at width
        // 100 the first two are 12 and 13 wide.
        const QRect cell(c * width() / 8, r * height() / 2, (c + 1) * width() / 8 - c * width() / 8,
                         (r + 1) * height() / 2 - r * height() / 2);
        p.fillRect(cell.adjusted(1, 1, -1, -1), ColorAt(i));
        p.setPen(Qt::gray);
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        if (i == fg_ || i == bg_) {
            p.setPen(i == fg_ ? Qt::black : Qt::white);
            p.drawText(cell, Qt::AlignCenter, i == fg_ && i == bg_ ? QStringLiteral("FB")
                                                : i == fg_        ? QStringLiteral("FG")
                                                                  : QStringLiteral("BG"));
        }
    }
}

void TColorGrid16::mousePressEvent(QMouseEvent* event)
{
    // Runs for any button and before the hit test, so the handler still sees the old selection.
    if (OnMouseDown)
        OnMouseDown(event->button());
    const int i = IndexAt(event->position().toPoint());
    if (i < 0)
        return;
    if (event->button() == Qt::RightButton)
        bg_ = i;
    else if (event->button() == Qt::LeftButton)
        fg_ = i;
    else
        return;
    update();
    // Also fires when the colour already selected is pressed again.
    if (OnChange)
        OnChange();
}

}  // namespace editors
