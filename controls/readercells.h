#pragma once
// A screen reader keeps the name it heard for a cell of a list or grid; when
// the list's rows are filled anew the cell object stays, and the reader
// would read the old name on its next visit. The watch keeps the names of
// the rows the reader was told of (every cell of such a row, since a reader
// reads the row's other cells beside the one it is told of) and tells it
// each such cell's new name after a change.

#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

class QAbstractItemView;
class QModelIndex;

namespace controls {

class ReaderCellNames : public QObject {
public:
    // Watches the view's model (the view's model when made).
    explicit ReaderCellNames(QAbstractItemView *view);
    // The reader was told of the cell (its row's names now are what it heard).
    void told(const QModelIndex &index);
    // The same, the cell given by its index among the table's accessible children.
    void toldChild(int child);

private:
    void queueCheck();
    void check();
    void keepRow(int row);

    QAbstractItemView *view_;
    QMap<QPair<int, int>, QString> heard_;   // (row, column): the name told
    bool queued_ = false;
};

}  // namespace controls
