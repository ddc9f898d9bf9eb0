/*
 * Serves a GridStore to Qt views as a flat table, reading the store afresh at each call and
 * caching no cell text. The store is held by reference, so it must outlive the model. Size changes
 * go through Resize, which brackets the store's change with the signals Qt requires; text written
 * straight to the store stays unknown to the views until CellChanged, RowsChanged or
 * HeadingChanged announces it. Hold and Release gather such announcements into one.
 */
#include "controls/gridstoremodel.h"

#include "controls/celltext.h"

namespace controls {

GridStoreModel::GridStoreModel(GridStore &store, QObject *parent) : QAbstractTableModel(parent), store_(store) {}

QModelIndex GridStoreModel::index(int row, int column, const QModelIndex &parent) const
{
    // With a valid parent rowCount is 0, so no cell ever has children.
    if (!hasIndex(row, column, parent))
        return {};
    // The model's table of persistent indexes (a screen reader holds one for
    // every cell it met) keys them by row * 16 + column + the internal id:
    // without an id, the cells of a row wider than sixteen columns crowd the
    // keys of the rows below, and every index let go (rows removed, the grid
    // closed) searches a crowd grown with the cells met, minutes for a few
    // thousand. An id mixed from the row and the column spreads the keys.
    const quint64 rowPart = quint64(quint32(row)) * 0x9E3779B97F4A7C15ULL;
    const quint64 columnPart = quint64(quint32(column)) * 0xC2B2AE3D27D4EB4FULL;
    const quint64 mixed = rowPart ^ columnPart;
    // Qt compares the id when it compares indexes, so it must depend on row and column alone: two
    // indexes made for one cell have to be equal. Nothing here reads it back.
    return createIndex(row, column, quintptr(mixed ^ (mixed >> 29)));
}

bool GridStoreModel::validIndex(const QModelIndex &index) const
{
    // An index a view kept from before a shrink may lie past the present end, hence the check
    // against the current size.
    return index.isValid() && index.model() == this && index.row() < rowCount() && index.column() < columnCount();
}

int GridStoreModel::rowCount(const QModelIndex &parent) const
{
    // A store of 0 rows with 1 heading row would otherwise give -1.
    return parent.isValid() ? 0 : std::max(0, store_.RowCount() - headerRows_);
}

int GridStoreModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : store_.ColCount();
}

QVariant GridStoreModel::data(const QModelIndex &index, int role) const
{
    if (!validIndex(index))
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return DecodeCellText(store_.Cell(index.column(), index.row() + headerRows_));
    // A screen reader on the first cell of a row (its number or code) hears
    // the next cell too, the row's name: "02 CLERK 2".
    if (role == Qt::AccessibleTextRole) {
        const int row = index.row() + headerRows_;
        const QString text = shownText(index.column(), row);
        if (index.column() != 0 || store_.ColCount() < 2)
            return text;
        const QString next = shownText(1, row).trimmed();
        return next.isEmpty() ? text : text + QLatin1Char(' ') + next;
    }
    return {};
}

QString GridStoreModel::shownText(int col, int row) const
{
    // The hook takes a grid row, heading rows included; when it returns no value the stored text
    // is used.
    if (shownTextHook)
        if (std::optional<QString> shown = shownTextHook(col, row))
            return *shown;
    return DecodeCellText(store_.Cell(col, row));
}

bool GridStoreModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !validIndex(index))
        return false;
    const int row = index.row() + headerRows_;
    // The hook's answer is returned as it is and no dataChanged follows here, so a text the hook
    // writes has to be announced through CellChanged.
    if (editHook)
        return editHook(index.column(), row, value.toString());
    if (!store_.SetCell(index.column(), row, EncodeCellText(value.toString())))
        return false;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant GridStoreModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section >= store_.ColCount())
            return {};
        return headerRows_ > 0 ? DecodeCellText(store_.Cell(section, 0)) : QString();
    }
    if (section >= rowCount())
        return {};
    // The grid row's number: with one heading row the first model row shows 1.
    return section + headerRows_;
}

Qt::ItemFlags GridStoreModel::flags(const QModelIndex &index) const
{
    if (!validIndex(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable_)
        f |= Qt::ItemIsEditable;
    return f;
}

void GridStoreModel::SetHeaderRows(int rows)
{
    if (rows == headerRows_)
        return;
    // Rows pass between heading and body, which shifts every model row, so the views start over.
    beginResetModel();
    headerRows_ = rows;
    endResetModel();
}

void GridStoreModel::Resize(int cols, int rows)
{
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    const int oldCols = store_.ColCount();
    const int oldModelRows = rowCount();
    // With one heading row, going from 5 to 8 grid rows takes the model from 4 to 7 and announces
    // rows 4 to 6 as inserted. Columns are changed first, with the row count untouched, so
    // oldModelRows still holds when the rows' turn comes.
    const int newModelRows = std::max(0, rows - headerRows_);
    if (cols != oldCols && (oldCols == 0 || cols == 0)) {
        beginResetModel();
        store_.Resize(cols, rows);
        endResetModel();
        return;
    }
    if (cols > oldCols) {
        beginInsertColumns(QModelIndex(), oldCols, cols - 1);
        store_.SetColCount(cols);
        endInsertColumns();
    } else if (cols < oldCols) {
        beginRemoveColumns(QModelIndex(), cols, oldCols - 1);
        store_.SetColCount(cols);
        endRemoveColumns();
    }
    if (newModelRows > oldModelRows) {
        beginInsertRows(QModelIndex(), oldModelRows, newModelRows - 1);
        store_.SetRowCount(rows);
        endInsertRows();
    } else if (newModelRows < oldModelRows) {
        beginRemoveRows(QModelIndex(), newModelRows, oldModelRows - 1);
        store_.SetRowCount(rows);
        endRemoveRows();
    } else {
        store_.SetRowCount(rows); // heading rows only
    }
}

void GridStoreModel::CellChanged(int col, int row)
{
    // Only the fact of a change is kept, not its place; Release then announces the whole grid.
    if (hold_ > 0) {
        dirty_ = true;
        return;
    }
    if (row < headerRows_) {
        emit headerDataChanged(Qt::Horizontal, col, col);
        return;
    }
    const QModelIndex i = index(row - headerRows_, col);
    if (i.isValid())
        emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

void GridStoreModel::RowsChanged(int firstRow, int lastRow)
{
    if (hold_ > 0) {
        dirty_ = true;
        return;
    }
    if (firstRow < headerRows_ && store_.ColCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, store_.ColCount() - 1);
    // Clamped to the body: with one heading row and 6 grid rows, 0 to 9 becomes model rows 0 to 4,
    // while 0 to 0 gives last -1 and no cell signal.
    const int first = std::max(firstRow, headerRows_) - headerRows_;
    const int last = std::min(lastRow, store_.RowCount() - 1) - headerRows_;
    if (first <= last && store_.ColCount() > 0)
        emit dataChanged(index(first, 0), index(last, store_.ColCount() - 1), {Qt::DisplayRole, Qt::EditRole});
}

void GridStoreModel::HeadingChanged(int firstCol, int lastCol)
{
    if (hold_ > 0) {
        dirty_ = true;
        return;
    }
    if (firstCol <= lastCol)
        emit headerDataChanged(Qt::Horizontal, firstCol, lastCol);
}

void GridStoreModel::Hold()
{
    // Holds nest; only the outermost one clears the mark.
    if (hold_++ == 0)
        dirty_ = false;
}

void GridStoreModel::Release()
{
    // A Release without a Hold is ignored, and an inner one merely counts down.
    if (hold_ == 0 || --hold_ > 0 || !dirty_)
        return;
    dirty_ = false;
    // The count is already 0 here, so RowsChanged emits instead of marking again.
    RowsChanged(0, store_.RowCount() - 1);
}

void GridStoreModel::Reset()
{
    if (hold_ > 0)
        return;
    beginResetModel();
    endResetModel();
}

} // namespace controls
