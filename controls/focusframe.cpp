#include "focusframe.h"

#include <QAbstractItemView>
#include <QColor>
#include <QPainter>
#include <QRect>

#include <cstdlib>

namespace controls {

// Every other pixel of the chosen sides, each inverted; over a background
// whose inverse lies too close to it (a mid grey) the dots are white, or
// black over a light one, so they show.
void DrawFocusDots(QPainter &painter, const QRect &rect, const QColor &under, bool top, bool bottom, bool left,
                   bool right)
{
    const int diff = std::abs(255 - 2 * under.red()) + std::abs(255 - 2 * under.green()) +
                     std::abs(255 - 2 * under.blue());
    const bool invert = diff >= 24;
    const QColor plain = under.blue() * 65536 + under.green() * 256 + under.red() < 0xC0C0C1 ? QColor(Qt::white)
                                                                                               : QColor(Qt::black);
    painter.save();
    painter.setPen(QPen(invert ? QColor(Qt::white) : plain, 1));
    if (invert)
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QRect r = rect.adjusted(0, 0, -1, -1);
    for (int x = r.left(); x <= r.right(); x += 2) {
        if (top)
            painter.drawPoint(x, r.top());
        if (bottom && r.bottom() != r.top())
            painter.drawPoint(x, r.bottom());
    }
    for (int y = r.top() + 2; y < r.bottom(); y += 2) {
        if (left)
            painter.drawPoint(r.left(), y);
        if (right && r.right() != r.left())
            painter.drawPoint(r.right(), y);
    }
    painter.restore();
}

void FocusFrameDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!(option.state & QStyle::State_HasFocus))
        return;
    // The frame around the item's text and icon, where the style fills it.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const bool selected = opt.state & QStyle::State_Selected;
    const QColor under = opt.palette.color(QPalette::Active, selected ? QPalette::Highlight : QPalette::Base);
    DrawFocusDots(*painter, opt.rect, under);
}

} // namespace controls
