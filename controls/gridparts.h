#pragma once
// The heading row's view and the item delegate of the grids: both only hand
// painting, clicks and editing to the grid. Private to the grid sources.

#include "controls/gridbase.h"
#include "controls/inplaceedit.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include <vector>

namespace controls {

// While a grid paints its cells: the derived grids switch their default
// drawing around their draw-cell events then, which must ask for no repaint
// (each would start the next paint, for ever).
struct GridPainting {
    GridPainting() { ++depth; }
    ~GridPainting() { --depth; }
    GridPainting(const GridPainting &) = delete;
    GridPainting &operator=(const GridPainting &) = delete;
    inline static int depth = 0;
};

// The heading row: row 0 of the store, painted and clicked through the grid.

class GridHeaderView : public QHeaderView {
public:
    explicit GridHeaderView(TCustomStringGrid *grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid)
    {
        setSectionsClickable(false);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setMinimumSectionSize(0);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        painter->save();
        const GridPainting painting;
        grid_->DrawHeadingCell(*painter, rect, logicalIndex);
        painter->restore();
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        sizesAtPress_ = sizes();
        grid_->headingPressed_ = true;
        const int col = logicalIndexAt(e->position().toPoint());
        grid_->HeadingMousePress(col, e->button(), e->position().toPoint());
        QHeaderView::mousePressEvent(e);
    }

    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const bool resized = sizes() != sizesAtPress_;
        QHeaderView::mouseReleaseEvent(e);
        if (!resized)
            grid_->HeadingMouseRelease(logicalIndexAt(e->position().toPoint()), e->button(), e->position().toPoint());
        // The grid's own release event follows, over the heading row as over any other.
        if (grid_->OnMouseUp) {
            const QPoint p = mapTo(grid_, e->position().toPoint());
            Guarded([&] { grid_->OnMouseUp(e->button(), e->modifiers(), p.x(), p.y()); });
        }
        grid_->headingPressed_ = false;
    }

    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        sizesAtPress_ = sizes();
        QHeaderView::mouseDoubleClickEvent(e);
        grid_->HeadingDoubleClick(logicalIndexAt(e->position().toPoint()));
    }

private:
    std::vector<int> sizes() const
    {
        std::vector<int> v(static_cast<std::size_t>(count()));
        for (int i = 0; i < count(); ++i)
            v[std::size_t(i)] = sectionSize(i);
        return v;
    }
    TCustomStringGrid *grid_;
    std::vector<int> sizesAtPress_;
};

// ---------------------------------------------------------------------------
// The delegate only hands painting and editing to the grid.

class GridItemDelegate : public QStyledItemDelegate {
public:
    explicit GridItemDelegate(TCustomStringGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        const GridPainting painting;
        grid_->paintCellFromDelegate(painter, option.rect, index.column(), grid_->gridRowOf(index));
        painter->restore();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *editor = new TInplaceEditEx(grid_, parent);
        editor->Col = index.column();
        editor->Row = grid_->gridRowOf(index);
        grid_->PrepareEditor(editor, editor->Col, editor->Row);
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *e = static_cast<TInplaceEditEx *>(editor);
        if (!e->property("loaded").toBool()) {
            const QString text = grid_->GetEditText(index.column(), grid_->gridRowOf(index));
            e->SetTextSilently(text, int(text.size()));
            // A multi-line cell opens with the caret at the end, others selected whole.
            if (!e->MultiLine())
                e->selectAll();
            e->setProperty("loaded", true);
            grid_->EditorOpened(e);
        }
    }

    // Escape reaches the editor, whose grid puts the cell back (the
    // delegate's own handling would only close the editor).
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            return false;
        return QStyledItemDelegate::eventFilter(object, event);
    }

    // The text reached the cell on every keystroke already.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }

private:
    TCustomStringGrid *grid_;
};

} // namespace controls
