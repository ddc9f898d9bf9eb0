/*
 * Drives TStringGridEx by direct calls and by key and mouse events, then checks the cell texts,
 * the current cell and the events that fired. Most tests fill a gridtest::Grid from rows of texts,
 * the first row being the heading, and work on its grid member. Grid rows count the heading as row
 * 0 while the Qt model starts at the first data row, so tests that ask the model for an index
 * subtract one. Editing needs goEditing in the options before an editor will open. Table-driven
 * tests build a new grid for each case, so no case sees what another left behind.
 */
#include "common/ui/dialogservice.h"
#include "common/codepage.h"
#include "controls/celltext.h"
#include "controls/gridstoremodel.h"
#include "controls/inplaceedit.h"
#include "controls/stringgridex.h"
#include "gridfixture.h"
#include "qtapp.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

#include <functional>

using namespace controls;
using gridtest::Grid;

// The column count and the list of column settings are kept in step both ways: setColCount adds or
// removes settings, and Delete or Add on the list changes the count.
TEST(TStringGridEx, ColumnSettingsFollowTheColumnCount)
{
    TStringGridEx g;
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.GridColumns().Count(), 4);
    g.ResetColumns();
    EXPECT_EQ(g.ColCount(), 1);
    EXPECT_EQ(g.GridColumns().Count(), 1);
    g.setColCount(5);
    EXPECT_EQ(g.GridColumns().Count(), 5);
    g.GridColumns().Delete(0);
    EXPECT_EQ(g.ColCount(), 4);
    g.GridColumns().Add();
    EXPECT_EQ(g.ColCount(), 5);
    // A new column has a single space as its caption, not an empty text. An index past the end
    // gives null, so callers have to check the pointer.
    EXPECT_EQ(g.GridColumns()[0]->Caption(), QStringLiteral(" "));
    EXPECT_EQ(g.GridColumns()[99], nullptr);
}

TEST(TStringGridEx, OutOfRangeCellsAndMovesAreIgnored)
{
    // Two columns and two rows, so 0 and 1 are the valid indexes. Each call below has an index
    // outside them and must neither throw nor touch a cell.
    Grid t({{"A", "B"}, {"1", "2"}});
    TStringGridEx &g = t.grid;
    g.setCells(99, 0, QStringLiteral("x"));
    g.setCells(0, -1, QStringLiteral("x"));
    EXPECT_EQ(g.Cells(-1, 0), QString());
    EXPECT_EQ(g.Cells(0, 99), QString());
    EXPECT_FALSE(g.GotoCell(0, 99));
    EXPECT_FALSE(g.GotoCell(99, 1));
    g.SwapRows(0, 99);
    g.SwapColumns(-1, 1);
    g.SortByColumn(42, true);
    g.AutoSizeColumn(42);
    g.setColWidths(42, 10);
    g.setRowHeights(-5, 10);
    EXPECT_FALSE(g.SearchFrom(1000, true));
    EXPECT_EQ(g.Cells(0, 1), QStringLiteral("1"));
}

TEST(TStringGridEx, IntegerColumnNormalisesEveryKeystroke)
{
    // The stored text is what remains after the last key. A lone minus becomes "-0", so the cell
    // holds a number from the first key on; the second point of "1.2.3" is dropped without a beep;
    // letters are dropped with one beep each, so "x9y" beeps twice.
    struct Case {
        const char *typed;
        const char *stored;
        int beeps; // refused keys beep through the dialog service
    } cases[] = {
        {"1 2", "12", 0}, {"007", "007", 0}, {"-", "-0", 0}, {"0.05", "0.05", 0}, {"1.2.3", "1.23", 0}, {"7a", "7", 1},
        {"x9y", "9", 2},
    };
    for (const Case &c : cases) {
        Grid t({{"Code", "Name"}, {"", ""}});
        TStringGridEx &g = t.grid;
        g.setOptions(g.Options() | goEditing);
        g.GridColumns()[0]->setDataType(dtInteger);
        int edits = 0;
        // Counts the edit events, to show that the program hears of typing in a filtered column
        // too.
        g.OnSetEditText = [&](int, int, const QString &) { ++edits; };
        TInplaceEditEx *e = t.startEditing(0, 1);
        ASSERT_NE(e, nullptr) << c.typed;
        // The beep counter runs on from case to case, so only the difference belongs to this one.
        const int beepsBefore = common::ui::DialogService::beeps();
        QTest::keyClicks(e, QString::fromLatin1(c.typed));
        EXPECT_EQ(g.Cells(0, 1), QString::fromLatin1(c.stored)) << c.typed;
        EXPECT_GT(edits, 0) << c.typed;
        EXPECT_EQ(common::ui::DialogService::beeps() - beepsBefore, c.beeps) << c.typed;
    }
}

TEST(TStringGridEx, KeyFilterRunsBeforeTheKeyIsInserted)
{
    Grid t({{"Name"}, {""}}, 1);
    TStringGridEx &g = t.grid;
    g.setOptions(g.Options() | goEditing);
    QStringList seen;
    // The handler gets the key by reference and has three ways to act: changing it replaces the
    // character, setting it to a null character swallows it, and throwing refuses it.
    g.OnKeyPress = [](QChar &key) {
        if (key == QLatin1Char('x'))
            key = QLatin1Char('y');
        if (key == QLatin1Char('#'))
            key = QChar();
        if (key == QLatin1Char('!'))
            throw std::runtime_error("refused");
    };
    g.OnSetEditText = [&](int, int, const QString &text) { seen << text; };
    TInplaceEditEx *e = t.startEditing(0, 1);
    ASSERT_NE(e, nullptr);
    // The "a" passes, "x" turns into "y", "#" and "!" are dropped and "b" passes, which leaves
    // "ayb".
    QTest::keyClicks(e, QStringLiteral("ax#!b"));
    EXPECT_EQ(g.Cells(0, 1), QStringLiteral("ayb"));
    // Three entries for five keys: a dropped key reports no edit, and the replaced key is reported
    // with its new character.
    EXPECT_EQ(seen, (QStringList{"a", "ay", "ayb"}));
}

TEST(TStringGridEx, EnterMovesRightInSingleLineAndBreaksLinesInMultiLine)
{
    Grid t({{"A", "B", "C"}, {"", "", ""}, {"", "", ""}});
    TStringGridEx &g = t.grid;
    g.setOptions(g.Options() | goEditing);
    // Only column 1 takes line breaks, so the same Return key can be tried in both kinds of
    // column.
    g.GridColumns()[1]->setMultiLine(true);
    TInplaceEditEx *e = t.startEditing(0, 1);
    ASSERT_NE(e, nullptr);
    QTest::keyClicks(e, QStringLiteral("ab"));
    // In the single-line column Return keeps the typed text and moves to the next column of the
    // same row.
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Cells(0, 1), QStringLiteral("ab"));

    e = t.startEditing(1, 1);
    ASSERT_NE(e, nullptr);
    QTest::keyClicks(e, QStringLiteral("one"));
    // Here Return belongs to the text and adds a line break, so the cell stays current and typing
    // goes on in the same editor.
    QTest::keyClick(e, Qt::Key_Return);
    QTest::keyClicks(e, QStringLiteral("two"));
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("one\ntwo"));
    QTest::keyClick(e, Qt::Key_Down); // moves the caret, not the cell
    EXPECT_EQ(g.Row(), 1);
    // With Ctrl the arrow leaves the cell even from a multi-line editor, and leaving closes the
    // editor.
    QTest::keyClick(e, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_FALSE(g.EditorMode());

    e = t.startEditing(1, 1);
    ASSERT_NE(e, nullptr);
    // Ctrl+Return closes a multi-line editor without a move, since plain Return is taken by the
    // text.
    QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(g.EditorMode());
    EXPECT_EQ(g.Row(), 1);
}

// Both the grid option and the column setting have to allow editing. When the column does not,
// setEditorMode(true) leaves the editor closed without an error.
TEST(TStringGridEx, NonEditableColumnRefusesTheEditor)
{
    Grid t({{"A", "B"}, {"x", "y"}}, 2);
    TStringGridEx &g = t.grid;
    g.setOptions(g.Options() | goEditing);
    g.GridColumns()[0]->setCanEdit(false);
    g.GotoCell(0, 1);
    g.setEditorMode(true);
    EXPECT_FALSE(g.EditorMode());
    g.GotoCell(1, 1);
    g.setEditorMode(true);
    EXPECT_TRUE(g.EditorMode());
}

TEST(TStringGridEx, ClickFiresOnEveryMoveAndSelectCellCanRefuse)
{
    Grid t({{"A", "B"}, {"1", "2"}, {"3", "4"}, {"5", "6"}}, 2);
    TStringGridEx &g = t.grid;
    g.setFocus();
    g.GotoCell(0, 1);
    int clicks = 0;
    // OnClick reports moves of the current cell as well as mouse clicks: the arrow key and setRow
    // below each add one.
    g.OnClick = [&] { ++clicks; };
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(clicks, 1);
    g.setRow(3);
    EXPECT_EQ(clicks, 2);
    // Row 1 is refused. From row 3 the first Up reaches row 2, and the second would reach row 1
    // and is turned down.
    g.OnSelectCell = [](int, int row, bool &can) { can = row != 1; };
    QTest::keyClick(&g, Qt::Key_Up);
    QTest::keyClick(&g, Qt::Key_Up);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_FALSE(g.GotoCell(0, 1));
    // A handler that throws counts as a refusal; the exception does not leave the grid and the row
    // stays.
    g.OnSelectCell = [](int, int, bool &) { throw std::runtime_error("no"); };
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.Row(), 2);
    // The handler has to go before the Ctrl keys are tried, or it would refuse those moves as
    // well.
    g.OnSelectCell = nullptr;
    // Ctrl+Home goes to the first data cell, Ctrl+End to the last cell.
    QTest::keyClick(&g, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Col(), 1);
    QTest::keyClick(&g, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 0);
}

// A left click on the cell already current is a click too (a list that
// assigns its row on a click assigns it to one key after another); a right
// click is none.
TEST(TStringGridEx, AClickOnTheCurrentCellFiresTheClick)
{
    Grid t({{"A", "B"}, {"1", "2"}, {"3", "4"}}, 2);
    TStringGridEx &g = t.grid;
    g.setFocus();
    g.GotoCell(0, 1);
    int clicks = 0;
    g.OnClick = [&] { ++clicks; };
    // Gives the middle of a data cell in viewport coordinates; row is the grid row, so it must be
    // 1 or more.
    auto centre = [&](int col, int row) { return g.visualRect(g.model()->index(row - 1, col)).center(); };
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, centre(0, 2));
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, centre(0, 2));
    EXPECT_EQ(clicks, 2);
    QTest::mouseClick(g.viewport(), Qt::RightButton, {}, centre(0, 2));
    EXPECT_EQ(clicks, 2);
}

TEST(TStringGridEx, HeadingClicksSortAndToggle)
{
    // The keys hold "a" twice, and the second column numbers the records, so the tests below can
    // read from it how equal keys were ordered.
    Grid t({{"Key", "No"}, {"b", "1"}, {"a", "2"}, {"c", "3"}, {"a", "4"}}, 2);
    TStringGridEx &g = t.grid;
    std::vector<int> keys;
    // Records the key codes the grid reports: a heading click calls the key handler once, with key
    // 0.
    g.OnKeyDown = [&](int &key, Qt::KeyboardModifiers) { keys.push_back(key); };
    t.clickHeading(0);
    // Ascending by key: a (2), a (4), b (1), c (3). Records with equal keys keep the order they
    // had.
    EXPECT_EQ(t.column(1), (QStringList{"2", "4", "1", "3"}));
    EXPECT_TRUE(g.GlyphAscending());
    EXPECT_TRUE(g.SortedHeadingShown());
    EXPECT_EQ(g.SortedHeadingCol(), 0);
    EXPECT_EQ(keys, std::vector<int>{0});
    t.clickHeading(0);
    // Descending is not the ascending list read backwards: c (3), b (1), then 2 still before 4,
    // because equal keys keep their order here too.
    EXPECT_EQ(t.column(1), (QStringList{"3", "1", "2", "4"}));
    EXPECT_FALSE(g.GlyphAscending());
    t.clickHeading(0);
    EXPECT_EQ(t.column(1), (QStringList{"2", "4", "1", "3"}));
    // A right click asks for descending order outright. The second one below leaves it descending,
    // where a left click would have turned it round.
    t.clickHeading(0, Qt::RightButton);
    EXPECT_EQ(g.SortOptions().SortDirection, sdDescending);
    t.clickHeading(0, Qt::RightButton);
    EXPECT_EQ(g.SortOptions().SortDirection, sdDescending);
    // The last sort was descending, yet another heading starts ascending again: the toggle applies
    // only to a heading that is clicked repeatedly.
    t.clickHeading(1);
    EXPECT_EQ(g.SortOptions().SortDirection, sdAscending);
    EXPECT_EQ(t.column(1), (QStringList{"1", "2", "3", "4"}));
    // The sorted column becomes the current one, and the heading text stays in row 0 as it takes
    // no part in the sort.
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Cells(0, 0), QStringLiteral("Key"));
}

// A double click on a heading sorts once, as a click does: the next double
// click turns the order round (the column already as wide as its texts, so
// that the double click's fit to the texts leaves its size alone).
TEST(TStringGridEx, ADoubleClickOnAHeadingSortsOnce)
{
    Grid t({{"Key", "No"}, {"b", "1"}, {"a", "2"}, {"c", "3"}}, 2);
    TStringGridEx &g = t.grid;
    g.AutoSizeColumn(0);
    QHeaderView *h = g.horizontalHeader();
    // The middle of the section, away from its edges, where a press would start a resize instead
    // of a click.
    const QPoint p(h->sectionViewportPosition(0) + h->sectionSize(0) / 2, h->height() / 2);
    // What a double click delivers: press, release, the double click, release.
    auto doubleClick = [&] {
        QTest::mousePress(h->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        QMouseEvent release(QEvent::MouseButtonRelease, p, h->viewport()->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(h->viewport(), &release);
        QTest::mouseDClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(h->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    };
    doubleClick();
    // Sorting on both presses would end at c, b, a, so this order shows that just one of them
    // sorted.
    EXPECT_EQ(t.column(0), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(g.GlyphAscending());
    doubleClick();
    EXPECT_EQ(t.column(0), (QStringList{"c", "b", "a"}));
    EXPECT_FALSE(g.GlyphAscending());
}

// The moves of the current cell a heading click's sort makes come while
// the heading is pressed, so that a list that picks on a click can tell
// them from a user's pick; a click on a cell comes after the press ends.
TEST(TStringGridEx, TheSortOfAHeadingClickMovesTheCurrentCellWhileTheHeadingIsPressed)
{
    Grid t({{"Key", "No"}, {"b", "1"}, {"a", "2"}, {"c", "3"}}, 2);
    TStringGridEx &g = t.grid;
    g.GotoCell(1, 1);
    std::vector<bool> pressed;
    // Notes the state of the heading at the moment of each click event, which cannot be read back
    // afterwards.
    g.OnClick = [&] { pressed.push_back(g.HeadingPressed()); };
    t.clickHeading(0);
    ASSERT_EQ(t.column(1), (QStringList{"2", "1", "3"}));
    // The sort must have moved the current cell at least once; otherwise the count below would
    // hold with nothing recorded.
    EXPECT_FALSE(pressed.empty());
    EXPECT_EQ(std::count(pressed.begin(), pressed.end(), false), 0);
    EXPECT_FALSE(g.HeadingPressed());
    pressed.clear();
    // Model row 2 is grid row 3. A click there gives one event, and the heading no longer counts
    // as pressed.
    const QModelIndex at = g.model()->index(2, 0);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, g.visualRect(at).center());
    EXPECT_EQ(pressed, std::vector<bool>{false});
}

TEST(TStringGridEx, HeadingClicksOffOrWithOneRow)
{
    // With one data row there is nothing to reorder, but the heading is still marked as the sorted
    // one.
    Grid one({{"Key"}, {"b"}}, 1);
    one.clickHeading(0);
    EXPECT_TRUE(one.grid.SortedHeadingShown());
    EXPECT_EQ(one.grid.Cells(0, 1), QStringLiteral("b"));

    Grid off({{"Key"}, {"b"}, {"a"}}, 1);
    // With soNon the heading ignores clicks altogether: no sort, no mark, and no fitting of the
    // width on a double click.
    off.grid.setSortOps(soNon);
    const int width = off.grid.ColWidths(0);
    off.clickHeading(0);
    QTest::mouseDClick(off.grid.horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    EXPECT_EQ(off.column(0), (QStringList{"b", "a"}));
    EXPECT_FALSE(off.grid.SortedHeadingShown());
    EXPECT_EQ(off.grid.ColWidths(0), width);
}

TEST(TStringGridEx, SortByColumnKeepsTheCurrentRowNumber)
{
    Grid t({{"Key", "No"}, {"9", "1"}, {"10", "2"}, {"x", "3"}, {"9", "4"}}, 2);
    TStringGridEx &g = t.grid;
    g.GotoCell(1, 3);
    g.SortByColumn(0, false);
    // The "x" makes this a text comparison, in which "10" is below "9" because "1" comes before
    // "9". Descending therefore gives x (3), 9 (1), 9 (4), 10 (2).
    EXPECT_EQ(t.column(1), (QStringList{"3", "1", "4", "2"}));
    // The row number is kept, not the record: row 3 held record 3 before and holds record 4 now.
    // The column changes to the sorted one.
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Col(), 0);
    // An automatic style is replaced by the detected one.
    g.setCells(1, 1, QStringLiteral("10"));
    g.SortOptions().SortStyle = ssAutomatic;
    g.SortByColumn(1, true);
    // The column now holds 10, 1, 4, 2, all numbers, so the numeric style is detected and written
    // back to the options. As text, "10" would have come before "2".
    EXPECT_EQ(g.SortOptions().SortStyle, ssNumeric);
    EXPECT_EQ(t.column(1), (QStringList{"1", "2", "4", "10"}));
}

TEST(TStringGridEx, SortByColumnFollowingKeepsTheCurrentRecordInItsColumnAndInView)
{
    std::vector<std::vector<QString>> rows{{"No", "Name"}};
    // Record n is named N followed by 100 - n, from N99 down to N40. All have two digits, so the
    // text order of the names is the reverse of the record numbers.
    for (int n = 1; n <= 60; ++n)
        rows.push_back({QString::number(n), QStringLiteral("N%1").arg(100 - n)});
    Grid t(rows, 2);
    TStringGridEx &g = t.grid;
    g.SortByColumn(1, true);   // names ascending: record 60 first, record 1 last
    g.GotoCell(1, 58);         // record 3
    // After the sort record n sits in row 61 - n, so record 3 is in row 58.
    ASSERT_EQ(g.Cells(0, 58), QStringLiteral("3"));
    g.SortOptions().SortStyle = ssNumeric;
    // The last argument is the row whose record is to be followed, and the result is the row it
    // ends in: record 3 goes from row 58 to row 3. The current cell goes with it but keeps column
    // 1, unlike after SortByColumn.
    EXPECT_EQ(g.SortByColumnFollowing(0, true, 58), 3);
    EXPECT_EQ(t.column(0).mid(0, 4), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Col(), 1);
    // Row 3 is far above the rows that were in view, so the grid has to scroll for its cell to
    // meet the viewport.
    EXPECT_TRUE(g.viewport()->rect().intersects(g.visualRect(g.model()->index(g.Row() - 1, 1))));
    // Nothing to reorder: the row stays.
    Grid one({{"No", "Name"}, {"1", "a"}}, 2);
    EXPECT_EQ(one.grid.SortByColumnFollowing(0, true, 1), 1);
}

TEST(TStringGridEx, SearchNextAndPrev)
{
    Grid t({{"Name", "Code", "Text"}, {"x", "", ""}, {"", "xxABCxx", ""}, {"", "", "abc"}, {"", "", ""}});
    TStringGridEx &g = t.grid;
    g.GotoCell(0, 1);
    // An empty text matches nothing, although every cell could be said to contain it.
    EXPECT_FALSE(g.SearchNext(QString(), false));
    // With false the search ignores case and accepts a part of a cell, so "abc" finds "xxABCxx" in
    // row 2.
    EXPECT_TRUE(g.SearchNext(QStringLiteral("abc"), false));
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_TRUE(g.SearchNext(QStringLiteral("abc"), false));
    EXPECT_EQ(g.Row(), 3);
    // The search does not wrap round: after the last hit it returns false and leaves the current
    // cell where it is.
    EXPECT_FALSE(g.SearchNext(QStringLiteral("abc"), false));
    EXPECT_EQ(g.Row(), 3);
    EXPECT_TRUE(g.SearchPrev(QStringLiteral("ABC"), true));
    EXPECT_EQ(g.Row(), 2);
    // Bound to column 2, the search passes over the hit in column 1 of row 2 and goes on to row 3.
    g.SearchOptions().SearchCol = 2;
    g.GotoCell(0, 1);
    EXPECT_TRUE(g.SearchNext(QStringLiteral("abc"), false));
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Col(), 2);
    // A hit only in the heading row selects row 1.
    g.SearchOptions().SearchCol = -1;
    g.GotoCell(0, 3);
    EXPECT_TRUE(g.SearchPrev(QStringLiteral("Name"), true));
    EXPECT_EQ(g.Row(), 1);
}

TEST(TStringGridEx, GotoCellClampsAndScrolls)
{
    TStringGridEx g;
    g.setRowCount(100);
    g.setColCount(3);
    // A horizontal scroll bar would take height from the rows and upset the count of 20 below.
    g.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g.show();
    // Room for 20 rows of 20 pixels, plus the heading and the frame at top and bottom, so that
    // exactly 20 data rows are visible.
    g.resize(300, 20 * 20 + g.horizontalHeader()->height() + 2 * g.frameWidth());
    QApplication::processEvents();
    // Indexes that are too low are moved up to the first column and the first data row, while
    // those past the end are refused, as OutOfRangeCellsAndMovesAreIgnored shows.
    EXPECT_TRUE(g.GotoCell(-3, 0));
    EXPECT_EQ(g.Col(), 0);
    EXPECT_EQ(g.Row(), 1);
    const int visible = g.VisibleRowCount();
    ASSERT_EQ(visible, 20);
    EXPECT_TRUE(g.GotoCell(1, 50));
    // A jump to a row out of view leaves one row above it, so row 50 appears below row 49.
    EXPECT_EQ(g.TopRow(), 49);
    EXPECT_TRUE(g.GotoCell(1, 95));
    // Row 95 would ask for 94 at the top, but the last full page of 20 rows starts at 100 - 20 =
    // 80.
    EXPECT_EQ(g.TopRow(), 100 - visible);
}

TEST(TStringGridEx, ColoursAndMasks)
{
    Grid t({{"A", "B"}, {"1", "2"}, {"3", "4"}}, 2);
    TStringGridEx &g = t.grid;
    g.setColor(Qt::white);
    g.GridColumns()[1]->setColor(Qt::green);
    // The colour of a column goes before that of the grid; a column that does not exist falls back
    // to the grid's colour.
    EXPECT_EQ(g.GetCellColor(1, 1), QColor(Qt::green));
    EXPECT_EQ(g.GetCellColor(0, 1), QColor(Qt::white));
    EXPECT_EQ(g.GetCellColor(7, 1), QColor(Qt::white));
    g.setGridStyle(gsStriped);
    g.setStripeColor(ColorFromTColor(12648447));
    // In the striped style the rows decide: row 2 has the stripe and row 1 the grid's colour, and
    // the green set for column 1 no longer shows in either.
    EXPECT_EQ(g.GetCellColor(1, 2), ColorFromTColor(12648447));
    EXPECT_EQ(g.GetCellColor(1, 1), QColor(Qt::white));
    // A numeric mask formats a number, "5" to "5.00", but a text that is no number, such as
    // "1..2", comes back unchanged. The last mask puts a hyphen between the two letters and the
    // two digits.
    EXPECT_EQ(TStringGridEx::FormatCellText(QStringLiteral("5"), QStringLiteral("0.00")), QStringLiteral("5.00"));
    EXPECT_EQ(TStringGridEx::FormatCellText(QStringLiteral("1..2"), QStringLiteral("0.00")), QStringLiteral("1..2"));
    EXPECT_EQ(TStringGridEx::FormatCellText(QStringLiteral("ab12"), QStringLiteral("LL-00;0;_")), QStringLiteral("ab-12"));
}

TEST(TStringGridEx, SwapRowsAndColumns)
{
    Grid t({{"A", "B", "C"}, {"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}});
    TStringGridEx &g = t.grid;
    g.SwapRows(1, 3);
    EXPECT_EQ(t.column(0), (QStringList{"7", "4", "1"}));
    // The order of the two rows does not matter: swapping 3 with 1 undoes swapping 1 with 3.
    g.SwapRows(3, 1);
    EXPECT_EQ(t.column(0), (QStringList{"1", "4", "7"}));
    g.setColWidths(0, 11);
    g.setColWidths(2, 33);
    // A column moves as a whole, with its heading, its texts and its width; column 1 between the
    // two stays as it was.
    g.SwapColumns(0, 2);
    EXPECT_EQ(g.Cells(0, 0), QStringLiteral("C"));
    EXPECT_EQ(g.Cells(2, 1), QStringLiteral("1"));
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("2"));
    EXPECT_EQ(g.ColWidths(0), 33);
}

TEST(TStringGridEx, HiddenColumnAndHeadingRow)
{
    Grid t({{"A", "B"}, {"1", "2"}}, 2);
    TStringGridEx &g = t.grid;
    // A width of -1 is how a column is hidden, and it reads back as -1, so the value can be saved
    // and set again.
    g.setColWidths(1, -1);
    EXPECT_TRUE(g.isColumnHidden(1));
    EXPECT_EQ(g.ColWidths(1), -1);
    // Sizing to the texts leaves it hidden; a width shows it again.
    g.AutoSizeColumns();
    EXPECT_TRUE(g.isColumnHidden(1));
    EXPECT_FALSE(g.isColumnHidden(0));
    g.setColWidths(1, 20);
    EXPECT_FALSE(g.isColumnHidden(1));
    g.setColWidths(1, -1);
    // The heading row reaches the model as header data, not as a row, which is why the model
    // counts one row where the grid has two.
    EXPECT_EQ(g.Model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("A"));
    EXPECT_EQ(g.Model()->rowCount(), 1);
    // Rows joins the cells with commas and includes the hidden column. When set, quotes hold a
    // text with a space together as one field.
    EXPECT_EQ(g.Rows(1), QStringLiteral("1,2"));
    g.setRows(1, QStringLiteral("\"x y\",z"));
    EXPECT_EQ(g.Cells(0, 1), QStringLiteral("x y"));
}

TEST(TStringGridEx, ModelPassesTheModelTester)
{
    Grid t({{"A", "B"}, {"b", "2"}, {"a", "1"}}, 2);
    TStringGridEx &g = t.grid;
    // Attached before the changes, because the tester checks the model's signals as they come and
    // aborts at the first one that does not match the rows or columns.
    QAbstractItemModelTester tester(g.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    g.setRowCount(50);
    g.setColCount(7);
    g.setCells(3, 10, QStringLiteral("x"));
    // Many cells change while the display is locked; the model has to be consistent again once it
    // is unlocked, and the sort follows directly.
    g.LockDisplay();
    for (int r = 1; r < 50; ++r)
        g.setCells(0, r, QString::number(50 - r));
    g.UnlockDisplay();
    g.SortByColumn(0, true);
    // Without a fixed row the heading becomes an ordinary row of the model, so it has 50 rows
    // instead of 49.
    g.setFixedRows(0);
    EXPECT_EQ(g.Model()->rowCount(), 50);
    g.setFixedRows(1);
    // Shrinking comes last, so that the removal of rows and columns is checked as well as their
    // insertion.
    g.setRowCount(2);
    g.setColCount(1);
    g.ResetColumns();
    EXPECT_EQ(g.Model()->columnCount(), 1);
}

TEST(TStringGridEx, BytesStayBytes)
{
    Grid t({{"A"}, {""}}, 1);
    TStringGridEx &g = t.grid;
    // Bytes go in as they are and read as one character each: e9 as é and 80 as the euro sign. The
    // way back gives one byte for a character too, dc for Ü, not the two of UTF-8.
    g.setCellBytes(0, 1, "caf\xe9 \x80");
    EXPECT_EQ(g.Cells(0, 1), QString::fromUtf8("café €"));
    g.setCells(0, 1, QString::fromUtf8("Ünï"));
    EXPECT_EQ(g.CellBytes(0, 1), "\xdcn\xef");
}

TEST(TStringGridEx, FixedColumnsStayInPlace)
{
    Grid t({{"Code", "A", "B", "C", "D", "E", "F"}, {"1", "a", "b", "c", "d", "e", "f"}, {"2", "a", "b", "c", "d", "e", "f"}}, 7);
    TStringGridEx &g = t.grid;
    for (int c = 0; c < 7; ++c)
        g.setColWidths(c, 120);
    // Seven columns of 120 pixels need 840, far more than the 300 given, so the grid has to scroll
    // sideways.
    g.resize(300, 200);
    g.setFixedCols(1);
    QApplication::processEvents();
    // The fixed columns are shown by a table view of their own, a child found by its object name,
    // which is why it does not scroll with the rest.
    auto *fixed = g.findChild<QTableView *>(QStringLiteral("FixedColumns"));
    ASSERT_NE(fixed, nullptr);
    EXPECT_TRUE(fixed->isVisible());
    EXPECT_EQ(fixed->width(), 120);
    g.setFocus();
    g.GotoCell(6, 1);
    QApplication::processEvents();
    EXPECT_GT(g.LeftCol(), 1);
    // The fixed column is still there, and a click on it selects its cell.
    const QRect cell = fixed->visualRect(fixed->model()->index(1, 0));
    QTest::mouseClick(fixed->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(g.Col(), 0);
    EXPECT_EQ(g.Row(), 2);
    QTest::keyClick(&g, Qt::Key_Right);
    EXPECT_EQ(g.Col(), 1);
    // Column 1 had been scrolled away. It must come back to the right of the fixed view, at 120
    // pixels or more, or it would be current but covered.
    EXPECT_GE(g.visualRect(g.currentIndex()).left(), 120);
}

TEST(TStringGridEx, TypingOnTheGridStartsTheEditor)
{
    Grid t({{"Code", "Name"}, {"old", "x"}}, 2);
    TStringGridEx &g = t.grid;
    g.setOptions(g.Options() | goEditing);
    QStringList filtered;
    g.OnKeyPress = [&](QChar &key) { filtered << QString(key); };
    g.setFocus();
    g.GotoCell(0, 1);
    // The first key goes to the grid, which opens the editor and lets the key replace the old
    // text; the next ones go to the editor. Were the old text kept, the cell would not read "new".
    QTest::keyClicks(&g, QStringLiteral("n"));
    ASSERT_TRUE(g.EditorMode());
    QTest::keyClicks(g.InplaceEditor(), QStringLiteral("ew"));
    EXPECT_EQ(g.Cells(0, 1), QStringLiteral("new"));
    // The opening key passes the key filter exactly once, although both the grid and the editor
    // are involved in it.
    EXPECT_EQ(filtered, (QStringList{"n", "e", "w"}));
    // Escape takes the typing back: the cell holds what it held before.
    QTest::keyClick(g.InplaceEditor(), Qt::Key_Escape);
    EXPECT_FALSE(g.EditorMode());
    EXPECT_EQ(g.Cells(0, 1), QStringLiteral("old"));
    // Without editing, keys only reach the key handler.
    g.setOptions(g.Options() & ~goEditing);
    QTest::keyClicks(&g, QStringLiteral("z"));
    EXPECT_FALSE(g.EditorMode());
    EXPECT_EQ(filtered.last(), QStringLiteral("z"));
    EXPECT_EQ(g.Cells(0, 1), QStringLiteral("old"));
}

TEST(TStringGridEx, MouseToCellFindsHeadingAndDataCells)
{
    Grid t({{"A", "B", "C"}, {"1", "2", "3"}, {"4", "5", "6"}});
    TStringGridEx &g = t.grid;
    // Lets the layout settle, as the cell rectangles depend on it.
    QApplication::processEvents();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // CellRect and MouseToCell use the same coordinates, including the heading in row 0,
            // so the centre of each cell has to lead back to its own numbers.
            const QPoint p = g.CellRect(c, r).center();
            // Start values that no cell can have, so a call that leaves them unset is noticed.
            int col = -9, row = -9;
            g.MouseToCell(p.x(), p.y(), col, row);
            EXPECT_EQ(col, c) << c << "," << r;
            EXPECT_EQ(row, r) << c << "," << r;
        }
    int col = 0, row = 0;
    // A point near the lower edge, below the last row, gives row -1.
    g.MouseToCell(5, g.height() - 5 - g.frameWidth(), col, row);
    EXPECT_EQ(row, -1);
}

namespace {

// Lists each data row as its first two cells joined by a bar. Comparing the lists shows a record
// that was lost, doubled or mixed with another.
QStringList records(const TStringGridEx &g)
{
    QStringList out;
    for (int r = 1; r < g.RowCount(); ++r)
        out << g.Cells(0, r) + QLatin1Char('|') + g.Cells(1, r);
    return out;
}

} // namespace

TEST(TStringGridEx, ReorderingUnderAnOpenEditorKeepsEveryRecord)
{
    struct Case {
        const char *name;
        std::function<void(Grid &)> reorder;
        QStringList after;
    } cases[] = {
        {"heading click", [](Grid &t) { t.clickHeading(0); }, {"alpha|2", "bravoX|1", "charlie|3"}},
        {"sort by column", [](Grid &t) { t.grid.SortByColumn(0, true); }, {"alpha|2", "bravoX|1", "charlie|3"}},
        {"swap rows", [](Grid &t) { t.grid.SwapRows(1, 2); }, {"alpha|2", "bravoX|1", "charlie|3"}},
        {"swap columns", [](Grid &t) { t.grid.SwapColumns(0, 1); }, {"1|bravoX", "2|alpha", "3|charlie"}},
    };
    for (const Case &c : cases) {
        Grid t({{"Name", "Code"}, {"bravo", "1"}, {"alpha", "2"}, {"charlie", "3"}}, 2);
        TStringGridEx &g = t.grid;
        g.setOptions(g.Options() | goEditing);
        g.setFocus();
        g.GotoCell(0, 1);
        g.setEditorMode(true);
        auto *e = qobject_cast<TInplaceEditEx *>(g.InplaceEditor());
        ASSERT_NE(e, nullptr) << c.name;
        // Without the selection the X is added to the text, giving "bravoX"; with it, the whole
        // text would be replaced.
        e->DropSelection();
        QTest::keyClicks(e, QStringLiteral("X"));
        c.reorder(t);
        // Reordering has to store the typed text with its own record and close the editor. An
        // editor left open would write into whichever record had moved under it.
        EXPECT_FALSE(g.EditorMode()) << c.name;
        EXPECT_EQ(records(g), c.after) << c.name;
        // Typing again edits the cell that is current now, and only that one.
        QStringList expected = c.after;
        // The expected list is worked out from the current cell, wherever the reordering left it.
        // Row 1 is entry 0 of the list, and the typed Y replaces the cell's whole text.
        QStringList fields = expected[g.Row() - 1].split(QLatin1Char('|'));
        fields[g.Col()] = QStringLiteral("Y");
        expected[g.Row() - 1] = fields.join(QLatin1Char('|'));
        QTest::keyClicks(&g, QStringLiteral("Y"));
        EXPECT_EQ(records(g), expected) << c.name;
    }
}

TEST(TStringGridEx, MouseDragMovesTheAnchorOrAsksBeforeMovingTheCell)
{
    struct Case {
        const char *name;
        // Options added to and taken from the grid's defaults, which select between the two
        // meanings of a drag.
        TGridOptions extra, removed;
        QPoint current;       // col, row after the drag
        TGridRect selection;
        bool asked;
    } cases[] = {
        // Range selection: the drag widens the selection, the current cell stays.
        {"range", 0, 0, {0, 1}, {0, 1, 1, 4}, false},
        // Otherwise each cell the drag reaches is a move OnSelectCell may refuse.
        {"editing", goEditing, 0, {0, 2}, {0, 2, 0, 2}, true},
        {"single", 0, goRangeSelect, {0, 2}, {0, 2, 0, 2}, true},
    };
    for (const Case &c : cases) {
        Grid t({{"A", "B"}, {"1", "2"}, {"3", "4"}, {"5", "6"}, {"7", "8"}, {"9", "0"}}, 2);
        TStringGridEx &g = t.grid;
        g.setOptions((g.Options() | c.extra) & ~c.removed);
        QApplication::processEvents();
        g.GotoCell(0, 1);
        // The handler is set after GotoCell, so the move to the starting cell is not counted.
        int asked = 0;
        g.OnSelectCell = [&](int, int row, bool &can) {
            ++asked;
            // Rows 3 and below are refused, so a drag that moves the cell through (0, 2), (1, 3)
            // and (1, 4) stops at (0, 2). The range case reaches row 4 because its current cell
            // never moves and the handler is not asked.
            can = row < 3;
        };
        auto at = [&](int col, int row) { return g.visualRect(g.Model()->index(row - 1, col)).center(); };
        QTest::mousePress(g.viewport(), Qt::LeftButton, Qt::NoModifier, at(0, 1));
        for (const QPoint cell : {QPoint(0, 2), QPoint(1, 3), QPoint(1, 4)}) {
            QMouseEvent move(QEvent::MouseMove, at(cell.x(), cell.y()), g.viewport()->mapToGlobal(at(cell.x(), cell.y())),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(g.viewport(), &move);
        }
        QTest::mouseRelease(g.viewport(), Qt::LeftButton, Qt::NoModifier, at(1, 4));
        EXPECT_EQ(QPoint(g.Col(), g.Row()), c.current) << c.name;
        const TGridRect s = g.Selection();
        // The rectangles are compared by their four corners' numbers as QRect, with both ends
        // included.
        EXPECT_EQ(QRect(QPoint(s.Left, s.Top), QPoint(s.Right, s.Bottom)),
                  QRect(QPoint(c.selection.Left, c.selection.Top), QPoint(c.selection.Right, c.selection.Bottom)))
            << c.name;
        EXPECT_EQ(asked > 0, c.asked) << c.name;
        EXPECT_FALSE(g.EditorMode()) << c.name;
    }
}

TEST(TStringGridEx, EnterOpensTheEditorWhenEditingIsOn)
{
    Grid t({{"Name", "Text"}, {"one", "a"}, {"two", "b"}}, 2);
    TStringGridEx &g = t.grid;
    g.GridColumns()[1]->setMultiLine(true);
    g.setFocus();
    g.GotoCell(0, 1);
    QTest::keyClick(&g, Qt::Key_Return);
    EXPECT_FALSE(g.EditorMode()); // editing off: nothing
    g.setOptions(g.Options() | goEditing);
    QTest::keyClick(&g, Qt::Key_Return);
    ASSERT_TRUE(g.EditorMode());
    auto *e = qobject_cast<TInplaceEditEx *>(g.InplaceEditor());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Text(), QStringLiteral("one"));
    // Enter in a single-line editor moves right; Enter on the multi-line cell
    // opens it with the caret at the end, and a further Enter breaks the line.
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_FALSE(g.EditorMode());
    // Key_Enter, the one on the keypad, opens the editor just as Key_Return does.
    QTest::keyClick(&g, Qt::Key_Enter);
    e = qobject_cast<TInplaceEditEx *>(g.InplaceEditor());
    ASSERT_NE(e, nullptr);
    // A selection here would let the next Return replace the "a" instead of breaking the line
    // after it.
    EXPECT_FALSE(e->textCursor().hasSelection());
    QTest::keyClick(e, Qt::Key_Return);
    QTest::keyClicks(e, QStringLiteral("c"));
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("a\nc"));
    // A column that cannot be edited stays closed.
    QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier);
    g.GridColumns()[0]->setCanEdit(false);
    g.GotoCell(0, 2);
    QTest::keyClick(&g, Qt::Key_Return);
    EXPECT_FALSE(g.EditorMode());
}

TEST(TStringGridEx, IntegerColumnKeepsToWholeNumbersOf32Bits)
{
    // A digit that would take the number past 2147483647 is dropped and the text before it kept.
    // In the last case 1234567890 fits, the next 1 would make 12345678901, and each later digit
    // fails in the same way. A leading plus is not stored.
    struct Case {
        const char *typed;
        const char *stored;
    } cases[] = {
        {"+5", "5"}, {"2147483647", "2147483647"}, {"21474836470", "2147483647"}, {"123456789012345678", "1234567890"},
    };
    for (const Case &c : cases) {
        Grid t({{"Code"}, {""}}, 1);
        TStringGridEx &g = t.grid;
        g.setOptions(g.Options() | goEditing);
        g.GridColumns()[0]->setDataType(dtInteger);
        TInplaceEditEx *e = t.startEditing(0, 1);
        ASSERT_NE(e, nullptr) << c.typed;
        QTest::keyClicks(e, QString::fromLatin1(c.typed));
        EXPECT_EQ(g.Cells(0, 1), QString::fromLatin1(c.stored)) << c.typed;
    }
}

// A cell written on its own (a value typed into a pane, an edit) whose text is
// wider than its column widens the column to show it whole; hidden and
// word-wrapped columns, the heading row and bulk fills keep their widths.
TEST(TStringGridEx, ACellWrittenOnItsOwnWidensItsColumn)
{
    const QString amount = QStringLiteral("99999.99");
    // prepare sets up the column before its width is noted, write makes the change under test, and
    // widens says whether the width may grow.
    const struct {
        const char *what;
        std::function<void(TStringGridEx &)> prepare;
        std::function<void(TStringGridEx &)> write;
        bool widens;
    } cases[] = {
        {"a typed value", [](TStringGridEx &) {}, [&](TStringGridEx &g) { g.setCells(1, 2, amount); }, true},
        {"a hidden column", [](TStringGridEx &g) { g.setColWidths(1, -1); },
         [&](TStringGridEx &g) { g.setCells(1, 2, amount); }, false},
        {"a word-wrapped column", [](TStringGridEx &g) { g.GridColumns()[1]->setWordwrap(true); },
         [&](TStringGridEx &g) { g.setCells(1, 2, amount); }, false},
        {"the heading", [](TStringGridEx &) {}, [&](TStringGridEx &g) { g.setCells(1, 0, amount); }, false},
        {"a bulk fill", [](TStringGridEx &) {},
         [&](TStringGridEx &g) {
             // Writes to the store directly and reports the change once, as a bulk fill does,
             // instead of going through setCells, which fits the column.
             g.Store().SetCell(1, 2, EncodeCellText(amount));
             g.Changed();
         },
         false},
    };
    for (const auto &c : cases) {
        Grid t({{"A", "B", "C"}, {"1", "2", "3"}, {"4", "5", "6"}});
        TStringGridEx &g = t.grid;
        g.setColWidths(1, 30);
        c.prepare(g);
        // Read after prepare, because hiding the column sets its width to -1.
        const int before = g.ColWidths(1);
        c.write(g);
        if (c.widens)
            EXPECT_GE(g.ColWidths(1), g.ColumnWidthFor(1, amount)) << c.what;
        else
            EXPECT_EQ(g.ColWidths(1), before) << c.what;
    }
}

// Auto-sizing makes a column as wide as the widest text its field holds, and
// a right-aligned amount in a column narrowed by hand is not cut at the
// cell's left edge, where its first digits would be lost from view ("9.99"
// for 99999.99): its text keeps clear of the cell's left inset.
TEST(TStringGridEx, FieldWidthsAndAmountsInNarrowColumns)
{
    Grid t({{"A", "Price"}, {"1", "0.00"}, {"2", "0.00"}}, 2);
    TStringGridEx &g = t.grid;
    // The cells hold only "0.00"; the fit text stands for the widest value expected, and
    // auto-sizing has to leave room for it.
    g.GridColumns()[1]->setFitText(QStringLiteral("99999.99"));
    g.GridColumns()[1]->setAlignment(taRightJustify);
    g.AutoSizeColumns();
    EXPECT_GE(g.ColWidths(1), g.ColumnWidthFor(1, QStringLiteral("99999.99")));

    g.setColor(Qt::white);
    g.setCells(1, 2, QStringLiteral("99999.99"));
    // Narrowing has to follow setCells, which would widen the column again to show the amount.
    g.setColWidths(1, 30);
    QApplication::processEvents();
    const QImage shot = g.viewport()->grab().toImage();
    const QRect cell = g.visualRect(g.Model()->index(1, 1));
    ASSERT_TRUE(cell.isValid());
    // The inset and the first pixel the text may take.
    int inked = 0;
    // Counts the dark pixels in the three leftmost columns of the cell, without its top and bottom
    // lines. The grid is white, so a grey below 200 there would be a part of a digit.
    for (int x = cell.left(); x < cell.left() + 3; ++x)
        for (int y = cell.top() + 1; y < cell.bottom(); ++y)
            inked += qGray(shot.pixel(x, y)) < 200;
    EXPECT_EQ(inked, 0);
}

// Text set through the accessibility interface (as dictation does) and ended
// at once with Return, before the program has looked at it, goes through the
// cell's key rule all the same: taken when every key would be, refused whole
// when one would not.
TEST(TStringGridEx, TextSetByTheReaderAndEndedAtOnceWithReturnGoesThroughTheKeyRule)
{
    // The handler refuses digits. "NEW1" has one, so nothing of it is taken and the cell keeps
    // "old", rather than ending as "NEW".
    struct Case {
        const char *set;
        const char *cell;
    } cases[] = {{"NEW", "NEW"}, {"NEW1", "old"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        Grid t({{"Code", "Name"}, {"old", "x"}}, 2);
        TStringGridEx &g = t.grid;
        g.setOptions(g.Options() | goEditing);
        g.OnKeyPress = [](QChar &key) {
            if (key.isDigit())
                key = QChar();
        };
        g.setFocus();
        g.GotoCell(0, 1);
        QTest::keyClick(&g, Qt::Key_F2);
        ASSERT_TRUE(g.EditorMode());
        QWidget *editor = g.InplaceEditor();
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(editor);
        ASSERT_NE(reader, nullptr);
        ASSERT_NE(reader->editableTextInterface(), nullptr);
        // Replaces the three characters of "old" without a key event. Return follows with no event
        // processing between, so the check has to happen when the editor ends.
        reader->editableTextInterface()->replaceText(0, 3, QString::fromLatin1(c.set));
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(g.Cells(0, 1), QString::fromLatin1(c.cell));
    }
}

// A screen reader that walked every cell of a large grid and of its fixed
// columns (the accessibility events on, every cell's interface made and
// read), through a sort and the rows filled anew: the rows are filled and the
// grid's window closes in about a second each, whatever the reader visited. Long and narrow, and wider
// than sixteen columns as the PLU windows are (where the cells' indexes
// crowd the model's table of them).
TEST(TStringGridEx, AGridWhoseEveryCellAReaderVisitedClosesAtOnce)
{
    // Takes the accessibility events away from the platform, so that they are produced without a
    // real screen reader.
    QAccessible::installUpdateHandler([](QAccessibleEvent *) {});
    QAccessible::setActive(true);
    // Visits the children of a table's accessibility interface and reads the name of each, which
    // makes the grid create an interface for every cell. Returns how many were read, or 0 when the
    // widget has no interface.
    auto readerWalks = [](QWidget *grid) {
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
        if (!table)
            return 0;
        int read = 0;
        const int children = table->childCount();
        for (int i = 0; i < children; ++i)
            if (QAccessibleInterface *cell = table->child(i)) {
                cell->text(QAccessible::Name);
                ++read;
            }
        return read;
    };
    for (const auto &[rows, cols] : {std::pair{3001, 12}, std::pair{201, 40}}) {
        SCOPED_TRACE(std::to_string(rows) + " rows of " + std::to_string(cols));
        // Created on the heap because the test times its deletion; the grid is its child and goes
        // with it.
        auto *window = new QWidget;
        auto *grid = new TStringGridEx(window);
        grid->setColCount(cols);
        grid->setRowCount(rows);
        grid->setFixedCols(1);
        for (int r = 1; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                grid->setCells(c, r, QString::number(r * 100 + c));
        grid->resize(600, 400);
        window->resize(600, 400);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Each data cell must have been read, or the timings below would prove nothing. Other
        // children of the table may add to the count.
        EXPECT_GE(readerWalks(grid), (rows - 1) * cols);
        if (auto *fixed = grid->findChild<QAbstractItemView *>(QStringLiteral("FixedColumns")))
            readerWalks(fixed);
        // The rows sorted and filled anew (a reload), the reader walks them again.
        QElapsedTimer filling;
        filling.start();
        grid->SortByColumn(1, false);
        // Going down to two rows and back up drops the visited cells and makes new ones, as a
        // reload would.
        grid->setRowCount(2);
        grid->setRowCount(rows);
        for (int r = 1; r < rows; ++r)
            grid->setCells(0, r, QString::number(r));
        const qint64 filled = filling.elapsed();
        EXPECT_LT(filled, 1500) << "the rows took " << filled << " ms to fill anew";
        EXPECT_GE(readerWalks(grid), (rows - 1) * cols);
        if (auto *fixed = grid->findChild<QAbstractItemView *>(QStringLiteral("FixedColumns")))
            readerWalks(fixed);
        QElapsedTimer closing;
        closing.start();
        delete window;
        // Runs the deletions that were only posted, so their time counts towards the close.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const qint64 took = closing.elapsed();
        EXPECT_LT(took, 1500) << "the close took " << took << " ms";
    }
    // The handler and the active state belong to the whole process, so they are put back for the
    // tests that follow.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::setActive(false);
}
