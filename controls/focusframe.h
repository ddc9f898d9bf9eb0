#pragma once
// The dotted focus frame that the grids and lists draw around the cell or
// item with the keyboard focus, in every style and whatever moved the focus.

#include <QStyledItemDelegate>

class QColor;
class QPainter;
class QRect;

namespace controls {

// The focus frame's dots on the chosen sides of rect, over the colour under.
void DrawFocusDots(QPainter &painter, const QRect &rect, const QColor &under, bool top = true, bool bottom = true,
                   bool left = true, bool right = true);

// An item delegate that draws the focus frame around the current item while
// its view has the focus (the style alone draws it only after a Tab key, and
// faintly over a selected item).
class FocusFrameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace controls
