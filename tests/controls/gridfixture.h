#pragma once
// The grid the grid tests look at: rows given as texts, shown at a fixed size.
#include "controls/inplaceedit.h"
#include "controls/stringgridex.h"

#include <QHeaderView>
#include <QStringList>
#include <QTest>

#include <vector>

namespace gridtest {

// A grid of the given data rows (row 0 the heading) shown at a fixed size.
struct Grid {
    controls::TStringGridEx grid;
    explicit Grid(std::vector<std::vector<QString>> rows, int cols = 3)
    {
        grid.setColCount(cols);
        grid.setRowCount(int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < int(rows[std::size_t(r)].size()); ++c)
                grid.setCells(c, r, rows[std::size_t(r)][std::size_t(c)]);
        grid.resize(400, 300);
        grid.show();
    }
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 1; r < grid.RowCount(); ++r)
            out << grid.Cells(c, r);
        return out;
    }
    void clickHeading(int col, Qt::MouseButton button = Qt::LeftButton)
    {
        QHeaderView *h = grid.horizontalHeader();
        const QPoint p(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), button, Qt::NoModifier, p);
    }
    controls::TInplaceEditEx *startEditing(int col, int row)
    {
        grid.setFocus();
        grid.GotoCell(col, row);
        grid.setEditorMode(true);
        auto *e = qobject_cast<controls::TInplaceEditEx *>(grid.InplaceEditor());
        if (e)
            e->SetTextSilently(QString(), 0);
        return e;
    }
};

} // namespace gridtest
