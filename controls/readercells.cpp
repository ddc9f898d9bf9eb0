/*
 * Remembers the accessible names of cells by row and column and sends a name change event for each
 * one that differs after the model changes. Being told of one cell records its whole row. Model
 * signals only queue a check, which later compares the remembered names with the current ones
 * through the view's accessible table. Nothing is recorded while accessibility is inactive.
 */
#include "controls/readercells.h"

#include <QAbstractItemView>
#include <QAccessible>

namespace controls {
namespace {

QAccessibleInterface *cellOf(QAbstractItemView *view, int row, int column, QAccessibleInterface **table)
{
    *table = QAccessible::queryAccessibleInterface(view);
    // Both steps can give null; callers test the returned cell before they use the table.
    QAccessibleTableInterface *cells = *table ? (*table)->tableInterface() : nullptr;
    return cells ? cells->cellAt(row, column) : nullptr;
}

}  // namespace

ReaderCellNames::ReaderCellNames(QAbstractItemView *view) : QObject(view), view_(view)
{
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    // All these signals lead to the same check, since entries are kept by position: a row inserted
    // above changes the name found at a remembered place.
    connect(model, &QAbstractItemModel::dataChanged, this, &ReaderCellNames::queueCheck);
    connect(model, &QAbstractItemModel::modelReset, this, &ReaderCellNames::queueCheck);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ReaderCellNames::queueCheck);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ReaderCellNames::queueCheck);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ReaderCellNames::queueCheck);
    connect(model, &QAbstractItemModel::columnsInserted, this, &ReaderCellNames::queueCheck);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &ReaderCellNames::queueCheck);
}

void ReaderCellNames::told(const QModelIndex &index)
{
    if (index.isValid() && QAccessible::isActive())
        keepRow(index.row());
}

void ReaderCellNames::toldChild(int child)
{
    if (child < 0 || !QAccessible::isActive())
        return;
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(view_);
    QAccessibleInterface *cell = table ? table->child(child) : nullptr;
    // Heading cells name no row of the list.
    if (QAccessibleTableCellInterface *place = cell ? cell->tableCellInterface() : nullptr)
        keepRow(place->rowIndex());
}

void ReaderCellNames::keepRow(int row)
{
    const QAbstractItemModel *model = view_->model();
    if (!model || row < 0 || row >= model->rowCount())
        return;
    for (int column = 0; column < model->columnCount(); ++column) {
        // A name already held stays as it is; overwriting it while a check is queued would hide
        // the change from that check.
        if (heard_.contains({row, column}))
            continue;
        QAccessibleInterface *table = nullptr;
        if (QAccessibleInterface *cell = cellOf(view_, row, column, &table))
            heard_.insert({row, column}, cell->text(QAccessible::Name));
    }
}

void ReaderCellNames::queueCheck()
{
    // One look once the change is whole (a list filled anew changes its rows
    // many times).
    if (queued_ || heard_.isEmpty())
        return;
    queued_ = true;
    // Runs from the event loop, and is dropped if this object is destroyed first.
    QMetaObject::invokeMethod(this, [this] { check(); }, Qt::QueuedConnection);
}

void ReaderCellNames::check()
{
    // Cleared first, so that a change during the check can queue another.
    queued_ = false;
    if (!QAccessible::isActive()) {
        // With the map empty, later model changes queue nothing until a cell is told again.
        heard_.clear();
        return;
    }
    const QAbstractItemModel *model = view_->model();
    for (auto it = heard_.begin(); it != heard_.end();) {
        const auto [row, column] = it.key();
        QAccessibleInterface *table = nullptr;
        QAccessibleInterface *cell = model && row < model->rowCount() && column < model->columnCount()
                                         ? cellOf(view_, row, column, &table)
                                         : nullptr;
        if (!cell) {
            // The place no longer exists; erase returns the next entry, which is why the loop
            // header does not advance.
            it = heard_.erase(it);
            continue;
        }
        const QString name = cell->text(QAccessible::Name);
        if (name != it.value()) {
            // Stored before the event goes out, so the same name is not reported again.
            it.value() = name;
            QAccessibleEvent changed(view_, QAccessible::NameChanged);
            // The event names the view and the cell's child index, the same numbering toldChild
            // takes.
            changed.setChild(table->indexOfChild(cell));
            QAccessible::updateAccessibility(&changed);
        }
        ++it;
    }
}

}  // namespace controls
