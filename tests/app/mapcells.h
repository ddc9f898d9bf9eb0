// The character map windows' cells driven as a user does: a cell clicked,
// its editor opened with Enter, its text taken away with keys and another
// typed.
#pragma once

#include "textroutes.h"

#include "controls/strcolgrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace apptest {

inline void clickMapCell(controls::TStrColGrid *grid, int col, int row)
{
    const QRect r = grid->CellRect(col, row);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->mapFrom(grid, r.center()));
}

// The cell's editor opened with Enter, its text replaced; closed with Enter.
inline void retypeMapCell(controls::TStrColGrid *grid, int col, int row, const QString &text)
{
    clickMapCell(grid, col, row);
    QTest::keyClick(grid, Qt::Key_Return);
    QWidget *editor = grid->EditorMode() ? grid->InplaceEditor() : nullptr;
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    enterText(editor, TextRoute::Typed, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

} // namespace apptest
