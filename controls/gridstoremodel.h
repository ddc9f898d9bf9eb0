#pragma once
// The table model of a grid's row store. Model row m is grid row m + the
// heading rows (row 0 is shown in the horizontal header while it is fixed).

#include "controls/gridstore.h"

#include <QAbstractTableModel>

#include <functional>
#include <optional>

namespace controls {

class GridStoreModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridStoreModel(GridStore &store, QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int HeaderRows() const { return headerRows_; }
    void SetHeaderRows(int rows);
    void SetEditable(bool on) { editable_ = on; }

    // Size changes through the model keep the views informed.
    void Resize(int cols, int rows);
    // A cell written through the store; one signal per cell unless held.
    void CellChanged(int col, int row);
    void RowsChanged(int firstRow, int lastRow);
    void HeadingChanged(int firstCol, int lastCol);
    // While held, cell signals are collected; Release sends one for all cells.
    void Hold();
    void Release();
    bool Held() const { return hold_ > 0; }
    void Reset();

    // Set by the grid: turns an edited value into the text the cell stores.
    std::function<bool(int col, int row, const QString &value)> editHook;
    // Set by a grid that draws some cells otherwise than their text (a symbol
    // font's stand-ins): the text such a cell shows, which a screen reader reads.
    std::function<std::optional<QString>(int col, int row)> shownTextHook;

private:
    bool validIndex(const QModelIndex &index) const;
    QString shownText(int col, int row) const;
    GridStore &store_;
    int headerRows_ = 1;
    bool editable_ = true;
    int hold_ = 0;
    bool dirty_ = false;
};

} // namespace controls
