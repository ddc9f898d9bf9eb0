// Typing into a grid as a user does: the cell found by its heading and
// value, clicked, and keys sent to whatever has the focus; and the record
// line of a job's bytes.
#pragma once

#include "controls/stringgridex.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace apptest {

// The grid's column whose heading reads heading, -1 when none does.
inline int columnHeaded(controls::TCustomStringGrid *grid, const QString &heading)
{
    for (int col = 0; col < grid->ColCount(); ++col)
        if (grid->Cells(col, 0).trimmed() == heading)
            return col;
    return -1;
}

// The grid's row whose cell in col reads text, -1 when none does.
inline int rowHolding(controls::TCustomStringGrid *grid, int col, const QString &text)
{
    for (int row = 1; row < grid->RowCount(); ++row)
        if (grid->Cells(col, row) == text)
            return row;
    return -1;
}

// Clicks the cell as the user does, after scrolling it into view.
inline void clickGridCell(controls::TCustomStringGrid *grid, int col, int row)
{
    grid->scrollTo(grid->model()->index(row - grid->FixedRows(), col));
    QApplication::processEvents();
    const QRect r = grid->CellRect(col, row);
    ASSERT_FALSE(r.isEmpty()) << col << "," << row;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->mapFrom(grid, r.center()));
}

// A click on the column's heading, as a user does (scrolled into view first).
inline void clickHeading(controls::TCustomStringGrid *g, int col)
{
    QHeaderView *h = g->horizontalHeader();
    g->scrollTo(g->model()->index(0, col));
    QApplication::processEvents();
    const int x = h->sectionViewportPosition(col) + std::min(h->sectionSize(col) / 2, 20);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    QApplication::processEvents();
}

// Keys to whatever has the focus, one at a time, as the keyboard sends them.
inline void typeKeys(const QString &text)
{
    for (const QChar c : text) {
        QWidget *w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, c.toLatin1());
    }
}

inline void pressKey(Qt::Key key, Qt::KeyboardModifiers mods = {})
{
    QWidget *w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, key, mods);
}

// The job file's record line that starts with prefix.
inline std::string lineOf(const std::string &bytes, const std::string &prefix)
{
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        if (bytes.compare(at, prefix.size(), prefix) == 0)
            return bytes.substr(at, end - at);
        at = end + 1;
    }
    return {};
}

}  // namespace apptest
