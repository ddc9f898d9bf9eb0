/*
 * Shows a table of byte strings in a Qt table view and lets the owner address it in grid
 * coordinates, where the heading rows count as rows. The bytes live in store_, model_ presents
 * them to the view, and indexOf and gridRowOf convert between grid rows and model rows. Fixed
 * columns are a second view laid over the left edge, sharing model, selection and delegate, and
 * updateFrozen and followGrid keep it in step. Moves through FocusCell and the cursor keys ask
 * SelectCell first and end in currentChanged, which fires the owner's callbacks unless
 * silentCurrent_ is set. Cells are painted by the default drawing first and by OnDrawCell over it.
 */
#include "controls/gridbase.h"

#include "controls/commatext.h"
#include "controls/focusframe.h"
#include "controls/gridstoremodel.h"
#include "controls/gridparts.h"
#include "controls/inplaceedit.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTimer>

#include "controls/readercells.h"

namespace controls {


TCustomStringGrid::TCustomStringGrid(QWidget *parent) : QTableView(parent)
{
    model_ = new GridStoreModel(store_, this);
    clickEdit_ = new QTimer(this);
    clickEdit_->setSingleShot(true);
    // The cell may have changed or an editor may have opened while the timer ran, so both are
    // checked again. AllEditTriggers makes the view open the editor whichever edit triggers are
    // set.
    connect(clickEdit_, &QTimer::timeout, this, [this] {
        if (clickEditIndex_.isValid() && clickEditIndex_ == currentIndex() && state() != EditingState)
            edit(currentIndex(), AllEditTriggers, nullptr);
    });
    header_ = new GridHeaderView(this);
    setHorizontalHeader(header_);
    delegate_ = new GridItemDelegate(this);
    setItemDelegate(delegate_);
    setModel(model_);
    readerCells_ = new ReaderCellNames(this);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight());
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultSectionSize(defaultColWidth_);
    horizontalHeader()->setFixedHeight(HeadingHeight());
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerItem);
    setSelectionBehavior(SelectItems);
    setWordWrap(false);
    setTabKeyNavigation(false);
    color_ = palette().color(QPalette::Base);
    fixedColor_ = palette().color(QPalette::Button);
    model_->editHook = [this](int col, int row, const QString &value) {
        SetEditText(col, row, value);
        return true;
    };
    // A heading border dragged by the user: the column keeps its new width.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        // Hiding a section first resizes it to 0, and a negative entry is the mark of a hidden
        // column. Without these checks hiding a column would overwrite that mark or store 0 as its
        // width.
        if (col >= 0 && col < int(colWidths_.size()) && colWidths_[std::size_t(col)] >= 0 && size > 0 &&
            !horizontalHeader()->isSectionHidden(col))
            colWidths_[std::size_t(col)] = size;
    });
    setOptions(options_);
    // The store is resized directly here, not through the model as in setColCount, so the model's
    // Reset has to follow before the columns get their widths.
    store_.Resize(5, 5);
    model_->Reset();
    colWidths_.assign(5, defaultColWidth_);
    applyColumnWidths();
}

TCustomStringGrid::~TCustomStringGrid() = default;

int TCustomStringGrid::ColCount() const { return store_.ColCount(); }
int TCustomStringGrid::RowCount() const { return store_.RowCount(); }

// At least one column stays: 0 or less gives 1. The model is resized first because
// applyColumnWidths goes by the new ColCount(). Widths of dropped columns are lost: going from 5
// to 3 and back to 5 gives the last two the default width.
void TCustomStringGrid::setColCount(int count)
{
    count = std::max(count, 1);
    const int oldCols = ColCount();
    if (count == oldCols)
        return;
    model_->Resize(count, RowCount());
    colWidths_.resize(std::size_t(count), defaultColWidth_);
    applyColumnWidths();
    SizeChanged(oldCols, RowCount());
}

// As with columns, at least one row stays, and SizeChanged runs only after a real change, with the
// old row count.
void TCustomStringGrid::setRowCount(int count)
{
    count = std::max(count, 1);
    const int oldRows = RowCount();
    if (count == oldRows)
        return;
    model_->Resize(ColCount(), count);
    SizeChanged(ColCount(), oldRows);
}

void TCustomStringGrid::setFixedRows(int count)
{
    count = std::max(count, 0);
    if (count == fixedRows_)
        return;
    // Read before the number of fixed rows changes, because Row() adds the heading rows to the
    // model row and the same model row may then stand for another grid row.
    const int col = Col(), row = Row();
    fixedRows_ = count;
    model_->SetHeaderRows(headerRows());
    refreshHeader();
    applyColumnWidths();
    // The current cell is only put back in place, so currentCellChanged and OnClick must not fire.
    // A cell that now falls among the fixed rows moves below them: row 0 with two fixed rows
    // becomes row 2.
    silentCurrent_ = true;
    setCurrentIndex(indexOf(col, std::max(row, fixedRows_)));
    silentCurrent_ = false;
}

namespace {
// The view over the fixed columns shares the grid's current cell: the grid
// alone tells a screen reader where the focus went (the fixed view's own
// report names a cell it may not show, without a place).
class FixedColumnsView : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        // Called past QTableView, whose own version is the one that sends the report; the base
        // class still does the rest of the change.
        QAbstractItemView::currentChanged(current, previous);
    }
};
} // namespace

// The second view is made once, at the first count above 0, and kept from then on. A later count
// of 0 only hides it, so the connections below are made a single time.
void TCustomStringGrid::setFixedCols(int count)
{
    fixedCols_ = std::max(count, 0);
    if (fixedCols_ > 0 && !frozen_) {
        frozen_ = new FixedColumnsView(this);
        frozen_->setObjectName(QStringLiteral("FixedColumns"));
        frozen_->setHorizontalHeader(new GridHeaderView(this));
        // The rows' height before the rows: set on a header that already
        // holds every row it resizes them one by one.
        frozen_->verticalHeader()->setMinimumSectionSize(0);
        frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        frozen_->setModel(model_);
        // With one selection model both views have the same current cell and selection. This has
        // to come after setModel, which gives the view a selection model of its own.
        frozen_->setSelectionModel(selectionModel());
        frozen_->setItemDelegate(delegate_);
        // The fixed columns never edit: the editor's commit and close signals are the grid's alone.
        QObject::disconnect(delegate_, nullptr, frozen_, nullptr);
        frozen_->verticalHeader()->hide();
        frozen_->verticalHeader()->setMinimumSectionSize(0);
        frozen_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozen_->horizontalHeader()->setMinimumSectionSize(0);
        // The keyboard stays with the grid, so cursor moves and focus reports have a single place
        // to come from.
        frozen_->setFocusPolicy(Qt::NoFocus);
        frozen_->setFrameShape(QFrame::NoFrame);
        frozen_->setEditTriggers(NoEditTriggers);
        frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollMode(ScrollPerItem);
        // Mouse events over the fixed columns go to eventFilter, which turns a press into a move
        // of the grid's current cell.
        frozen_->viewport()->installEventFilter(this);
        // Both are children of the grid; the cells must lie below, or they would be drawn over the
        // fixed columns when scrolled to the left.
        viewport()->stackUnder(frozen_);
        // Rows added below the last: the grid may scroll to them before the
        // fixed view's own range has grown, which holds the fixed view short
        // (it follows once its range has grown). The value it was held to
        // must not scroll the grid back: only the fixed view's own scrolling
        // (a wheel over it) moves the grid.
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int value) { followGrid(value); });
        connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int value) {
            if (!followingGrid_)
                verticalScrollBar()->setValue(value);
        });
        connect(frozen_->verticalScrollBar(), &QAbstractSlider::rangeChanged, this,
                [this] { followGrid(verticalScrollBar()->value()); });
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { updateFrozen(); });
        connect(verticalHeader(), &QHeaderView::sectionResized, this,
                [this](int section, int, int size) { frozen_->setRowHeight(section, size); });
        // Columns that come with a reset or an insertion are not yet hidden in the fixed view, so
        // it has to be set up again or it would show scrolling columns too.
        connect(model_, &QAbstractItemModel::modelReset, this, [this] { updateFrozen(); });
        connect(model_, &QAbstractItemModel::columnsInserted, this, [this] { updateFrozen(); });
        connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { updateFrozen(); });
    }
    // scrollTo and setLeftCol work out pixel distances when there are fixed columns, which the
    // scroll bar's value matches only in per-pixel mode.
    setHorizontalScrollMode(fixedCols_ > 0 ? ScrollPerPixel : ScrollPerItem);
    updateFrozen();
    viewport()->update();
}

// Needs frozen_ to exist. The flag stops the fixed view's valueChanged from coming back to the
// grid: if the grid goes to 20 while the fixed view's range still ends at 15, the fixed bar stops
// at 15 and would otherwise pull the grid back there.
void TCustomStringGrid::followGrid(int value)
{
    followingGrid_ = true;
    frozen_->verticalScrollBar()->setValue(value);
    followingGrid_ = false;
}

// Hidden fixed columns take no room: with three fixed columns of 40, hidden and 60 pixels the
// result is 100. The count is capped by ColCount(), since fixedCols_ may be larger than the table.
int TCustomStringGrid::frozenWidth() const
{
    int w = 0;
    for (int c = 0; c < std::min(fixedCols_, ColCount()); ++c)
        if (!isColumnHidden(c))
            w += columnWidth(c);
    return w;
}

// Copies to the fixed view whatever the grid may have changed: hidden columns, widths, row height,
// heading, grid lines, place and scroll position. It can be called at any time, also before there
// is a fixed view, when it does nothing.
void TCustomStringGrid::updateFrozen()
{
    if (!frozen_)
        return;
    if (fixedCols_ == 0) {
        frozen_->hide();
        return;
    }
    // Both views show the same model, so the fixed view holds the scrolling columns too and has to
    // hide them. A fixed column hidden in the grid is hidden here as well.
    for (int c = 0; c < ColCount(); ++c) {
        frozen_->setColumnHidden(c, c >= fixedCols_ || isColumnHidden(c));
        if (c < fixedCols_)
            frozen_->setColumnWidth(c, columnWidth(c));
    }
    // Each call goes over every row, even at the same height.
    if (frozen_->verticalHeader()->defaultSectionSize() != verticalHeader()->defaultSectionSize())
        frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    frozen_->horizontalHeader()->setVisible(horizontalHeader()->isVisible());
    frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    frozen_->setShowGrid(showGrid());
    const int top = frameWidth();
    // The fixed view is a child of the grid, not of its viewport, and carries its own heading, so
    // the heading's height is added: a viewport of 200 under a heading of 24 gives 224.
    const int height = viewport()->height() + (horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0);
    frozen_->setGeometry(frameWidth(), top, frozenWidth(), height);
    followGrid(verticalScrollBar()->value());
    frozen_->show();
}

void TCustomStringGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFrozen();
}

// The base call may change the viewport's margins and the scroll ranges, so the fixed view is
// placed after it.
void TCustomStringGrid::updateGeometries()
{
    QTableView::updateGeometries();
    updateFrozen();
}

void TCustomStringGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    // A cell right of the fixed columns must not hide under them.
    if (frozen_ && fixedCols_ > 0 && index.isValid() && index.column() >= fixedCols_) {
        // Works in viewport pixels: with 100 pixels of fixed columns and a cell whose left edge
        // came to 70, the bar goes back by 30 and the cell starts right beside the fixed columns.
        const int left = visualRect(index).left();
        if (left < frozenWidth())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (frozenWidth() - left));
    }
}

// Handles a press on the fixed columns as one on the grid: OnMouseDown gets the point in the
// grid's own coordinates, then a left click on the current cell fires OnClick, and a press on
// another cell goes to FocusCell, where SelectCell may refuse it. A right click on the current
// cell reaches FocusCell too, which returns at once without a click.
bool TCustomStringGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (frozen_ && watched == frozen_->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *m = static_cast<QMouseEvent *>(event);
            const QModelIndex i = frozen_->indexAt(m->position().toPoint());
            const QPoint p = frozen_->viewport()->mapTo(this, m->position().toPoint());
            if (OnMouseDown)
                Guarded([&] { OnMouseDown(m->button(), m->modifiers(), p.x(), p.y()); });
            // A click on the current cell is a click as well (see mousePressEvent).
            if (i.isValid() && i == currentIndex() && m->button() == Qt::LeftButton && OnClick)
                Guarded([&] { OnClick(); });
            else if (i.isValid())
                FocusCell(i.column(), gridRowOf(i));
            setFocus();
            return true;
        }
        // Taken as well, since the fixed view never saw the press and would otherwise act on the
        // shared selection by itself.
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return true;
        default:
            break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

// The store is addressed in grid rows, headings included, so row 0 is the heading text when there
// is a heading and no index conversion is needed.
QString TCustomStringGrid::Cells(int col, int row) const { return DecodeCellText(store_.Cell(col, row)); }

void TCustomStringGrid::setCells(int col, int row, const QString &text) { setCellBytes(col, row, EncodeCellText(text)); }

std::string TCustomStringGrid::CellBytes(int col, int row) const { return std::string(store_.Cell(col, row)); }

// The model is told only when the store answers true; on false nothing is repainted.
void TCustomStringGrid::setCellBytes(int col, int row, std::string_view bytes)
{
    if (store_.SetCell(col, row, bytes))
        model_->CellChanged(col, row);
}

QString TCustomStringGrid::Rows(int row) const
{
    QStringList fields;
    const RowView cells = store_.Row(row);
    for (int c = 0; c < cells.size(); ++c)
        fields << DecodeCellText(cells[c]);
    return JoinCommaText(fields);
}

// Every cell of the row is written: missing fields empty their cells and surplus ones are dropped.
// With 5 columns and three fields, columns 0 to 2 are filled and 3 and 4 become empty. The cells
// go straight to the store, and one RowsChanged at the end reports them together.
void TCustomStringGrid::setRows(int row, const QString &commaText)
{
    if (row < 0 || row >= RowCount())
        return;
    const QStringList fields = SplitCommaText(commaText);
    for (int c = 0; c < ColCount(); ++c)
        store_.SetCell(c, row, c < fields.size() ? EncodeCellText(fields[c]) : std::string());
    model_->RowsChanged(row, row);
}

// For changes the model was not told of one by one: reports all grid rows, headings included.
void TCustomStringGrid::Changed() { model_->RowsChanged(0, RowCount() - 1); }

// ---------------------------------------------------------------------------
// Current cell

QModelIndex TCustomStringGrid::indexOf(int col, int row) const { return model_->index(row - headerRows(), col); }

// The inverse of indexOf: with one heading row, model row 4 is grid row 5. The index must be
// valid, as an invalid one has row -1 and would give a row that means nothing.
int TCustomStringGrid::gridRowOf(const QModelIndex &index) const { return index.row() + headerRows(); }

int TCustomStringGrid::Col() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : 0;
}

// Without a current cell this is the first row below the fixed ones, or the last row if there is
// none below: 1 for five rows with one fixed, 0 for a single fixed row.
int TCustomStringGrid::Row() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? gridRowOf(i) : std::min(fixedRows_, RowCount() - 1);
}

void TCustomStringGrid::ClearCurrentCell()
{
    if (QItemSelectionModel *m = selectionModel())
        m->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    // Remembered so that focusInEvent can tell a grid meant to have no current cell from one that
    // has not got one yet. The next valid current cell ends it in currentChanged.
    noCurrent_ = true;
}

// Moves the bar by lines times notches: 3 lines a notch and 2 notches give 6 steps. Either number
// counts as 1 if it is lower, so a call always asks for a move, and the bar keeps the value within
// its range.
void TCustomStringGrid::ScrollByWheel(bool down, int notches)
{
    QScrollBar *bar = verticalScrollBar();
    const int lines = std::max(1, QApplication::wheelScrollLines()) * std::max(1, notches);
    bar->setValue(bar->value() + (down ? 1 : -1) * lines * bar->singleStep());
}

// Goes through FocusCell, so the owner may refuse the move; the caller is not told and has to read
// Col() to find out.
void TCustomStringGrid::setCol(int col) { FocusCell(col, Row()); }
void TCustomStringGrid::setRow(int row) { FocusCell(Col(), row); }

// True when the cell is current afterwards. The cell that is current already returns true without
// asking SelectCell or firing OnClick; a cell without a model index, such as one in a heading row,
// gives false.
bool TCustomStringGrid::FocusCell(int col, int row)
{
    const QModelIndex target = indexOf(col, row);
    if (!target.isValid())
        return false;
    if (target == currentIndex())
        return true;
    if (!SelectCell(col, row))
        return false;
    // Cleared so that currentChanged reports this move with currentCellChanged and OnClick.
    silentCurrent_ = false;
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    return true;
}

// The smallest rectangle around all selected ranges, in grid rows, or the current cell alone when
// nothing is selected. Ranges in columns 1 and 3 to 4 give Left 1 and Right 4, with column 2
// inside.
TGridRect TCustomStringGrid::Selection() const
{
    TGridRect r{Col(), Row(), Col(), Row()};
    const QItemSelection sel = selectionModel()->selection();
    if (!sel.isEmpty()) {
        // Starts out inside out, so that the first range sets all four sides.
        r = {INT_MAX, INT_MAX, -1, -1};
        for (const QItemSelectionRange &range : sel) {
            r.Left = std::min(r.Left, range.left());
            r.Right = std::max(r.Right, range.right());
            r.Top = std::min(r.Top, range.top() + headerRows());
            r.Bottom = std::max(r.Bottom, range.bottom() + headerRows());
        }
    }
    return r;
}

// Both corners need a model index; otherwise the selection stays as it was. The current cell is
// not moved.
void TCustomStringGrid::setGridSelection(const TGridRect &rect)
{
    const QModelIndex tl = indexOf(rect.Left, rect.Top), br = indexOf(rect.Right, rect.Bottom);
    if (tl.isValid() && br.isValid())
        selectionModel()->select(QItemSelection(tl, br), QItemSelectionModel::ClearAndSelect);
}

// Asks the owner whether the cell may become current. Without a handler it may; a handler call for
// which Guarded answers false counts as a refusal, whatever the handler put in can.
bool TCustomStringGrid::SelectCell(int col, int row)
{
    bool can = true;
    if (OnSelectCell && !Guarded([&] { OnSelectCell(col, row, can); }))
        return false;
    return can;
}

void TCustomStringGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The table view tells a screen reader of the new cell before it scrolls
    // there; the grid tells it once the move is done, where the cell is shown.
    QAbstractItemView::currentChanged(current, previous);
    if (current.isValid() && hasFocus() && QAccessible::isActive())
        queueAnnouncement();
    // Comes before the silent check, because a cell set silently also ends the state without a
    // current cell.
    if (current.isValid())
        noCurrent_ = false;
    if (silentCurrent_ || !current.isValid())
        return;
    // Opened from the event queue, after the move itself is finished. By then an editor may be
    // open already, so the state is asked again.
    if ((options_ & goAlwaysShowEditor) && (options_ & goEditing))
        QMetaObject::invokeMethod(this, [this] { if (state() != EditingState) edit(currentIndex()); }, Qt::QueuedConnection);
    emit currentCellChanged(current.column(), gridRowOf(current));
    if (OnClick)
        Guarded([&] { OnClick(); });
}

int TCustomStringGrid::shownColumn(bool first) const
{
    // A grid may hide its first column, and a current cell there is neither
    // drawn nor moved from.
    const int n = ColCount();
    // Scrolling columns are searched first, and fixed ones only when none of those is shown; -1
    // means all are hidden. With 4 columns, the first fixed and column 1 hidden, the first shown
    // is 2 and the last is 3.
    for (bool fixedToo : {false, true})
        for (int i = 0; i < n; ++i) {
            const int c = first ? i : n - 1 - i;
            if (!isColumnHidden(c) && (fixedToo || c >= fixedCols_))
                return c;
        }
    return -1;
}

void TCustomStringGrid::leaveHiddenColumn()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !isColumnHidden(current.column()))
        return;
    if (const int shown = shownColumn(true); shown >= 0) {
        silentCurrent_ = true;
        // NoUpdate moves the current cell along its row but leaves the selection as it is. With
        // silentCurrent_ set, the owner hears of no click.
        selectionModel()->setCurrentIndex(model_->index(current.row(), shown), QItemSelectionModel::NoUpdate);
        silentCurrent_ = false;
    }
}

void TCustomStringGrid::focusInEvent(QFocusEvent *event)
{
    // A grid with no current cell gets one from the view with the focus; that
    // is no click (a Tab into a list of names would choose the first).
    const bool wasSilent = silentCurrent_;
    // Read before the base call, which may choose a current cell; currentChanged then clears
    // noCurrent_, and the wish for no current cell would be lost.
    const bool keepNone = noCurrent_ && !currentIndex().isValid();
    silentCurrent_ = wasSilent || !currentIndex().isValid();
    QTableView::focusInEvent(event);
    if (keepNone)
        ClearCurrentCell();
    // Put back to what it was, not to false, since the focus may arrive in the middle of a silent
    // change.
    silentCurrent_ = wasSilent;
    // The focus frame is drawn on the current cell: it must be a shown one.
    leaveHiddenColumn();
    // After the focus event of the grid itself, which the focus change sends last.
    queueAnnouncement();
}

void TCustomStringGrid::ReaderToldOfChild(int child) { readerCells_->toldChild(child); }

void TCustomStringGrid::queueAnnouncement()
{
    // One report for what one key or click did, however many steps it took.
    if (announcementQueued_)
        return;
    announcementQueued_ = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the report, so that a change from now on queues a new one. The focus may
        // have left while the call waited, and then nothing is said.
        announcementQueued_ = false;
        if (hasFocus())
            announceCurrentCell();
    }, Qt::QueuedConnection);
}

void TCustomStringGrid::announceCurrentCell()
{
    // A screen reader hears the table and the cell the focus lands on (the
    // view tells it only of later moves between cells).
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface *cells = table ? table->tableInterface() : nullptr;
    // cellAt takes the model's rows, as the index gives them, not grid rows. Without a table
    // interface or a cell there is nothing to report.
    QAccessibleInterface *cell = cells ? cells->cellAt(current.row(), current.column()) : nullptr;
    if (!cell)
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    // The event is sent for the grid and names the cell by its number among the table's children.
    focus.setChild(table->indexOfChild(cell));
    QAccessible::updateAccessibility(&focus);
    readerCells_->told(current);
}

QModelIndex TCustomStringGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Has to run first: the base view works out the move from the current cell, which must
    // therefore be in a shown column.
    leaveHiddenColumn();
    QModelIndex target = QTableView::moveCursor(action, modifiers);
    // Ctrl+Home and Ctrl+End go to the first and last row at the outermost shown scrolling column,
    // so the cell does not land under the fixed columns or in a hidden one. If all columns are
    // hidden, column 0 is taken.
    if (action == MoveHome && (modifiers & Qt::ControlModifier) && model_->rowCount() > 0)
        target = model_->index(0, std::max(shownColumn(true), 0));
    if (action == MoveEnd && (modifiers & Qt::ControlModifier) && model_->rowCount() > 0)
        target = model_->index(model_->rowCount() - 1, std::max(shownColumn(false), 0));
    // A refused target is answered with the current cell, so the key moves nothing. The question
    // is put here because the base view sets the new cell without going through FocusCell.
    if (target.isValid() && target != currentIndex() && !SelectCell(target.column(), gridRowOf(target)))
        return currentIndex();
    return target;
}

// ---------------------------------------------------------------------------
// Sizes

int TCustomStringGrid::ColWidths(int col) const
{
    return col >= 0 && col < int(colWidths_.size()) ? colWidths_[std::size_t(col)] : 0;
}

// A negative width hides the column and stays in colWidths_, so ColWidths() returns it: -1 hides a
// column and a later 80 shows it again. The width is stored before the header is touched, as the
// sectionResized handler looks at it.
void TCustomStringGrid::setColWidths(int col, int width)
{
    if (col < 0 || col >= ColCount())
        return;
    colWidths_[std::size_t(col)] = width;
    if (width < 0) {
        setColumnHidden(col, true);
    } else {
        setColumnHidden(col, false);
        horizontalHeader()->resizeSection(col, width);
    }
}

// Hands every stored width to the header again, so new columns get the default width and columns
// stored as negative are hidden.
void TCustomStringGrid::applyColumnWidths()
{
    colWidths_.resize(std::size_t(ColCount()), defaultColWidth_);
    for (int c = 0; c < ColCount(); ++c)
        setColWidths(c, colWidths_[std::size_t(c)]);
}

int TCustomStringGrid::RowHeights(int row) const
{
    if (row < 0 || row >= RowCount())
        return 0;
    if (row < headerRows())
        return HeadingHeight();
    return verticalHeader()->sectionSize(row - headerRows());
}

// Heading rows share the one height in headingHeight_, and setting any of them changes the whole
// heading. Other rows are set in both views, so that the fixed columns stay level with the grid. A
// negative height counts as 0.
void TCustomStringGrid::setRowHeights(int row, int height)
{
    if (frozen_ && row >= headerRows() && row < RowCount())
        frozen_->setRowHeight(row - headerRows(), std::max(height, 0));
    if (row < 0 || row >= RowCount())
        return;
    if (row < headerRows()) {
        headingHeight_ = std::max(height, 0);
        refreshHeader();
        return;
    }
    verticalHeader()->resizeSection(row - headerRows(), std::max(height, 0));
}

// Replaces every stored width, also those the user dragged and the negative ones, so with a width
// of 0 or more hidden columns are shown again.
void TCustomStringGrid::setDefaultColWidth(int width)
{
    defaultColWidth_ = width;
    horizontalHeader()->setDefaultSectionSize(width);
    std::fill(colWidths_.begin(), colWidths_.end(), width);
    applyColumnWidths();
}

namespace {
// Pixels a cell keeps free above and below its text (the cell's inset and a
// grid line), and a heading cell.
constexpr int kRowTextRoom = 5;
constexpr int kHeadingTextRoom = 5;
} // namespace

// The callers pass true for a heading and false for a row; here both get the line height of the
// grid's font.
int TCustomStringGrid::TextLineHeight(bool) const { return QFontMetrics(font()).height(); }

int TCustomStringGrid::DefaultRowHeight() const
{
    // The wanted height is only a lower limit: 18 with a font 16 pixels high gives 16 + 5 = 21,
    // while 24 stays 24.
    return std::max(defaultRowHeight_, TextLineHeight(false) + kRowTextRoom);
}

int TCustomStringGrid::HeadingHeight() const
{
    // A heading hidden by a height of 0 stays hidden.
    if (headingHeight_ == 0)
        return 0;
    // A negative headingHeight_ means none was set, and the default row height stands in. The text
    // still has to fit: a height of 10 with a font 16 pixels high gives 21.
    return std::max(headingHeight_ >= 0 ? headingHeight_ : defaultRowHeight_, TextLineHeight(true) + kHeadingTextRoom);
}

void TCustomStringGrid::setDefaultRowHeight(int height)
{
    defaultRowHeight_ = height;
    FitRowsToFonts();
}

void TCustomStringGrid::FitRowsToFonts()
{
    const int height = DefaultRowHeight();
    // Setting the default size resizes all rows, so an unchanged height is left alone; rows sized
    // by setRowHeights then keep their own heights.
    if (verticalHeader()->defaultSectionSize() != height)
        verticalHeader()->setDefaultSectionSize(height);
    refreshHeader();
    updateFrozen();
    updateGeometry();
}

void TCustomStringGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitRowsToFonts();
}

void TCustomStringGrid::setGridLineWidth(int width)
{
    gridLineWidth_ = std::max(width, 0);
    setShowGrid(gridLineWidth_ > 0);
}

void TCustomStringGrid::refreshHeader()
{
    if (headerRows() == 0) {
        horizontalHeader()->hide();
        return;
    }
    horizontalHeader()->show();
    horizontalHeader()->setFixedHeight(HeadingHeight());
    horizontalHeader()->viewport()->update();
}

int TCustomStringGrid::TopRow() const
{
    // rowAt gives -1 when there is no row at the top edge; the first row below the heading is
    // returned then.
    const int r = rowAt(0);
    return (r < 0 ? 0 : r) + headerRows();
}

void TCustomStringGrid::setTopRow(int row)
{
    // Rows scroll by item, so the bar's value is a model row: with one heading row, grid row 5
    // becomes 4. A heading row scrolls to the top.
    verticalScrollBar()->setValue(std::max(row - headerRows(), 0));
}

int TCustomStringGrid::LeftCol() const
{
    // Looks just right of the fixed columns, since what lies left of that is covered by them.
    const int c = columnAt(frozen_ && fixedCols_ > 0 ? frozenWidth() : 0);
    return c < 0 ? 0 : c;
}

void TCustomStringGrid::setLeftCol(int col)
{
    // In pixel mode the column is to start where the fixed columns end: one at 300 with 100 pixels
    // fixed gives a value of 200. In item mode the value is the column itself.
    if (horizontalScrollMode() == ScrollPerPixel)
        horizontalScrollBar()->setValue(std::max(horizontalHeader()->sectionPosition(std::max(col, 0)) - frozenWidth(), 0));
    else
        horizontalScrollBar()->setValue(std::max(col, 0));
}

// Counts only rows shown whole: rows of 20 pixels in a viewport of 50 give 2.
int TCustomStringGrid::VisibleRowCount() const
{
    const int height = viewport()->height();
    int used = 0, count = 0;
    for (int r = rowAt(0); r >= 0 && r < model_->rowCount(); ++r) {
        used += rowHeight(r);
        if (used > height)
            break;
        ++count;
    }
    return count;
}

int TCustomStringGrid::VisibleColCount() const
{
    const int width = viewport()->width();
    int used = 0, count = 0;
    for (int c = columnAt(0); c >= 0 && c < ColCount(); ++c) {
        used += columnWidth(c);
        if (used > width)
            break;
        ++count;
    }
    return count;
}

// Takes a point in the grid's own coordinates. A point above the viewport but inside the grid is
// in the heading and gives row 0; where there is no row or column the answer is -1.
void TCustomStringGrid::MouseToCell(int x, int y, int &col, int &row) const
{
    const QPoint vp = viewport()->mapFrom(this, QPoint(x, y));
    col = columnAt(vp.x());
    if (vp.y() < 0 && headerRows() > 0 && y >= 0)
        row = 0;
    else {
        const int r = rowAt(vp.y());
        row = r < 0 ? -1 : r + headerRows();
    }
}

QRect TCustomStringGrid::CellRect(int col, int row) const
{
    // Heading cells have no model index, so their place comes from the header. Either way the
    // result is in the grid's coordinates, the ones MouseToCell takes.
    if (row < headerRows()) {
        const int x = horizontalHeader()->sectionViewportPosition(col);
        return QRect(viewport()->mapTo(this, QPoint(x, 0)).x(), horizontalHeader()->y(), columnWidth(col),
                     horizontalHeader()->height());
    }
    const QRect r = visualRect(indexOf(col, row));
    return QRect(viewport()->mapTo(this, r.topLeft()), r.size());
}

void TCustomStringGrid::setOptions(TGridOptions options)
{
    options_ = options;
    setEditTriggers((options & goEditing) ? (DoubleClicked | EditKeyPressed | AnyKeyPressed | SelectedClicked)
                                          : NoEditTriggers);
    model_->SetEditable(options & goEditing);
    setTabKeyNavigation(options & goTabs);
    setSelectionBehavior((options & goRowSelect) ? SelectRows : SelectItems);
    setSelectionMode((options & goRangeSelect) ? ContiguousSelection : SingleSelection);
    horizontalHeader()->setSectionResizeMode((options & goColSizing) ? QHeaderView::Interactive : QHeaderView::Fixed);
    // The table view has a single switch for its lines, so either line option turns on both kinds,
    // and a line width of 0 turns them off.
    setShowGrid(gridLineWidth_ > 0 && (options & (goVertLine | goHorzLine)));
}

void TCustomStringGrid::setColor(const QColor &color)
{
    color_ = color;
    viewport()->update();
}

void TCustomStringGrid::setFixedColor(const QColor &color)
{
    fixedColor_ = color;
    horizontalHeader()->viewport()->update();
}

void TCustomStringGrid::setDefaultDrawing(bool on)
{
    defaultDrawing_ = on;
    // Repaints only at a GridPainting::depth of 0: a draw handler that switches this setting on
    // every paint would otherwise ask for the next paint each time.
    if (GridPainting::depth == 0)
        viewport()->update();
}

bool TCustomStringGrid::EditorMode() const { return state() == EditingState; }

// Does nothing when the grid is in the wanted state already. NoHint closes the editor without
// opening one in a neighbouring cell.
void TCustomStringGrid::setEditorMode(bool on)
{
    if (on && state() != EditingState)
        edit(currentIndex());
    else if (!on && state() == EditingState)
        if (QWidget *e = InplaceEditor())
            closeEditor(e, QAbstractItemDelegate::NoHint);
}

QWidget *TCustomStringGrid::InplaceEditor() const
{
    // The editor is looked up by its cell first, then as a TInplaceEditEx in the viewport. The
    // result may be null even while editing, so callers have to check it.
    return state() == EditingState ? indexWidget(currentIndex()) ? indexWidget(currentIndex())
                                                                   : viewport()->findChild<TInplaceEditEx *>()
                                   : nullptr;
}

// ---------------------------------------------------------------------------
// Painting

void TCustomStringGrid::paintCellFromDelegate(QPainter *painter, const QRect &rect, int col, int row)
{
    TGridDrawState state = 0;
    const QModelIndex i = indexOf(col, row);
    if (selectionModel()->isSelected(i))
        state |= gdSelected;
    if (i == currentIndex() && hasFocus())
        state |= gdFocused;
    if (row < fixedRows_ || col < fixedCols_)
        state |= gdFixed;
    DrawCell(*painter, col, row, rect, state);
    // Drawn last, because the owner's drawing in DrawCell would otherwise cover the dots.
    DrawFocusFrame(*painter, rect, state);
}

void TCustomStringGrid::DrawFocusFrame(QPainter &painter, const QRect &rect, TGridDrawState state)
{
    // The current cell is drawn in the highlight colour.
    if ((state & gdFocused) && !(state & gdFixed))
        DrawFocusDots(painter, rect, palette().color(QPalette::Highlight));
}

void TCustomStringGrid::DrawCell(QPainter &painter, int col, int row, const QRect &rect, TGridDrawState state)
{
    if (defaultDrawing_) {
        const bool fixed = state & gdFixed;
        // A fixed cell keeps its own colour even when it is selected.
        const bool highlight = !fixed && (state & gdSelected);
        drawCellDefault(painter, col, row, rect, state,
                        fixed ? fixedColor_ : highlight ? palette().color(QPalette::Highlight) : color_,
                        highlight ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text),
                        taLeftJustify, false);
    }
    if (OnDrawCell) {
        // canvas_ holds the painter for the length of the handler's call and is null afterwards,
        // so it must not be used outside a draw handler.
        canvas_ = &painter;
        Guarded([&] { OnDrawCell(painter, col, row, rect, state); });
        canvas_ = nullptr;
    }
}

// Fills the whole rectangle even for an empty text, so that nothing drawn there before shows
// through.
void TCustomStringGrid::drawCellDefault(QPainter &painter, int col, int row, const QRect &rect, TGridDrawState state,
                                        const QColor &background, const QColor &textColor, TAlignment align,
                                        bool wordWrap)
{
    painter.fillRect(rect, background);
    const QString text = Cells(col, row);
    if (text.isEmpty())
        return;
    const int inset = (state & gdFixed) ? 3 : 2;
    int flags = Qt::AlignVCenter | Qt::TextDontClip;
    flags |= HorizontalAlign(align);
    if (wordWrap)
        flags |= Qt::TextWordWrap;
    painter.setPen(textColor);
    // TextDontClip lets the text run past its inset rectangle, and this clip stops it at the
    // cell's edge, so a long text does not reach into the next cell.
    painter.setClipRect(rect);
    painter.drawText(rect.adjusted(inset, inset, -inset, -inset), flags, text);
    painter.setClipping(false);
}

void TCustomStringGrid::PaintHeadingFace(QPainter &painter, const QRect &rect) const
{
    painter.fillRect(rect, fixedColor_);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
    // The pen is left in the heading's text colour on purpose: PaintHeading draws its text right
    // after this without setting one.
    painter.setPen(palette().color(QPalette::ButtonText));
}

void TCustomStringGrid::PaintHeading(QPainter &painter, const QRect &rect, int col) const
{
    PaintHeadingFace(painter, rect);
    painter.drawText(rect.adjusted(3, 3, -3, -3), Qt::AlignLeft | Qt::AlignVCenter, Cells(col, 0));
}

// A heading cell is passed to the owner as row 0 with gdFixed, in the same order as DrawCell:
// default drawing first, then the handler over it.
void TCustomStringGrid::DrawHeadingCell(QPainter &painter, const QRect &rect, int col)
{
    if (defaultDrawing_)
        PaintHeading(painter, rect, col);
    if (OnDrawCell) {
        canvas_ = &painter;
        Guarded([&] { OnDrawCell(painter, col, 0, rect, gdFixed); });
        canvas_ = nullptr;
    }
}

void TCustomStringGrid::paintEvent(QPaintEvent *event) { QTableView::paintEvent(event); }

void TCustomStringGrid::scrollContentsBy(int dx, int dy)
{
    // The base call comes first, so that a handler asking for TopRow() or LeftCol() gets the new
    // position. It fires for scrolling in both directions.
    QTableView::scrollContentsBy(dx, dy);
    if (OnTopLeftChanged)
        Guarded([&] { OnTopLeftChanged(); });
}

} // namespace controls
