/*
 * Checks TStrColGrid, a string grid whose cells take their colour, font, caption and handlers from
 * a list of TSCGCellParam objects. The tests reach a parameter through CellParams(), GetCellParam
 * or a SetCell call, then read the effect back through the grid. Refusals are checked by their
 * messages and often by the state that must survive them. The event and drag tests show the grid
 * first, then move its current cell by FocusCell or mouse events.
 */
#include "controls/gridstoremodel.h"
#include "controls/strcolgrid.h"
#include "qtapp.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace controls;

namespace {

// Gives the message of what f throws, or an empty string when it throws nothing. An exception not
// derived from std::exception passes through and fails the test.
std::string errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return e.what();
    }
    return {};
}

} // namespace

TEST(TStrColGrid, LaterParameterWinsAndRangesCover)
{
    TStrColGrid g;
    g.setColCount(5);
    g.setRowCount(5);
    g.SetCellColor(2, 2, Qt::red);
    g.SetCellColor(2, 2, Qt::blue);
    EXPECT_EQ(g.GetCellColor(2, 2), QColor(Qt::blue));
    EXPECT_EQ(g.CellParams().Count(), 1); // the existing parameter is reused

    // The new parameter comes after the one for (2, 2), so its green hides the blue there.
    TSCGCellParam *p = g.CellParams().Add();
    p->setColMax(3);
    p->setRowMax(2);
    p->setCol(1);
    p->setRow(1);
    // Enabling comes last because it checks the limits and throws when they do not fit the start.
    p->setRangeEnabled(true);
    p->CellColor = Qt::green;
    EXPECT_TRUE(p->Covers(2, 2));
    EXPECT_FALSE(p->Covers(4, 2));
    EXPECT_EQ(g.GetCellColor(2, 2), QColor(Qt::green));

    TSCGCellParam *plain = g.CellParams().Add();
    plain->setCol(1);
    plain->setRow(1);
    // Without RangeEnabled the limit is ignored, and the parameter covers cell (1, 1) alone.
    plain->setColMax(3);
    EXPECT_TRUE(plain->Covers(1, 1));
    EXPECT_FALSE(plain->Covers(2, 1));
    // A cell without a parameter reads the grid's colour.
    EXPECT_EQ(g.GetCellColor(0, 4), g.Color());
}

TEST(TStrColGrid, RangeErrorsKeepTheOldValues)
{
    TStrColGrid g;
    g.setColCount(3);
    g.setRowCount(3);
    TSCGCellParam *p = g.CellParams().Add();
    // Only the start moves to 2; with the limits untouched this is no valid range, so enabling it
    // throws.
    p->setCol(2);
    EXPECT_EQ(errorOf([&] { p->setRangeEnabled(true); }), "範囲が不正です");
    EXPECT_FALSE(p->RangeEnabled());
    EXPECT_NE(errorOf([&] { p->setCol(-1); }).find(".Col の値が 0 を下まわりました"), std::string::npos);
    EXPECT_EQ(p->Col(), 2);
    EXPECT_NE(errorOf([&] { p->setFontWidth(-1); }).find(".FontWidth"), std::string::npos);
    EXPECT_EQ(p->FontWidth(), 1);
    p->setColMax(2);
    p->setRangeEnabled(true);
    // With the range on, a limit of 2 is allowed for start 2, but 1 lies below the start and the
    // setter itself refuses it.
    EXPECT_EQ(errorOf([&] { p->setColMax(1); }), "範囲が不正です");
    EXPECT_EQ(p->ColMax(), 2);

    EXPECT_EQ(errorOf([&] { g.SetCellColor(3, 0, Qt::red); }), "ｾﾙ位置がｸﾞﾘｯﾄﾞの範囲を超えました。");
    EXPECT_EQ(errorOf([&] { g.GetCellColor(0, -1); }), "ｾﾙ位置がｸﾞﾘｯﾄﾞの範囲を超えました。");
}

TEST(TStrColGrid, FontsByIndexAndName)
{
    TStrColGrid g;
    g.setColCount(3);
    g.setRowCount(3);
    g.AddFont(QFont(QStringLiteral("Serif"), 12));
    g.AddFont(QFont(QStringLiteral("Mono"), 9));
    EXPECT_EQ(g.GetFontCount(), 2);
    // A refused index must not leave a new parameter behind for the cell.
    const int before = g.CellParams().Count();
    EXPECT_EQ(errorOf([&] { g.SetCellFont(1, 1, 5); }), "ｲﾝﾃﾞｯｸｽが範囲を超えました。");
    EXPECT_EQ(g.CellParams().Count(), before);
    g.SetCellFont(1, 1, 1);
    EXPECT_EQ(g.GetCellParam(1, 1, false)->FontName(), g.Fonts()[1]->Name());
    g.SetCellFont(1, 1, -1);
    EXPECT_TRUE(g.GetCellParam(1, 1, false)->FontName().isEmpty());

    // The cell refers to its font by name, so the rename below has to reach it and the deletion
    // has to clear it.
    g.SetCellFont(1, 1, 0);
    EXPECT_EQ(errorOf([&] { g.Fonts()[0]->setName(g.Fonts()[1]->Name()); }), "このフォント名はすでに使用されています");
    EXPECT_EQ(errorOf([&] { g.Fonts()[0]->setName(QString()); }), "フォント名は空にできません");
    g.Fonts()[0]->setName(QStringLiteral("Big"));
    EXPECT_EQ(g.GetCellParam(1, 1, false)->FontName(), QStringLiteral("Big"));
    EXPECT_EQ(g.Fonts().IndexOfName(QStringLiteral("Big")), 0);
    EXPECT_FALSE(errorOf([&] { g.Fonts().IndexOfName(QStringLiteral("none")); }).empty());
    g.Fonts().Delete(0);
    EXPECT_TRUE(g.GetCellParam(1, 1, false)->FontName().isEmpty());
    // An unknown name is not kept.
    g.GetCellParam(1, 1, false)->setFontName(QStringLiteral("missing"));
    EXPECT_TRUE(g.GetCellParam(1, 1, false)->FontName().isEmpty());
}

TEST(TStrColGrid, CaptionCombination)
{
    TSCGCellParam p(nullptr, QStringLiteral("p"), 0);
    p.Caption = QStringLiteral("Cap");
    // An empty cell text changes the result for two types: ctCellText falls back to the caption,
    // and ctTop gives the caption with two carriage returns instead of one.
    struct Case {
        TSCGCellCaptionType type;
        const char *cell;
        const char *shown;
    } cases[] = {
        {ctCaption, "txt", "Cap"}, {ctCellText, "txt", "txt"}, {ctCellText, "", "Cap"},
        {ctHeader, "txt", "Captxt"}, {ctFooter, "txt", "txtCap"}, {ctTop, "txt", "Cap\rtxt"},
        {ctTop, "", "Cap\r\r"}, {ctBottom, "txt", "txt\rCap"},
    };
    for (const Case &c : cases) {
        p.CaptionType = c.type;
        EXPECT_EQ(TStrColGrid::CombineCaption(&p, QString::fromLatin1(c.cell)), QString::fromLatin1(c.shown));
    }
}

TEST(TStrColGrid, EnterAndExitEventsAndRefusal)
{
    TStrColGrid g;
    g.setColCount(3);
    g.setRowCount(3);
    g.resize(300, 200);
    g.show();
    QStringList events;
    TSCGCellParam *a = g.GetCellParam(1, 1, true);
    a->OnEnterCell = [&](TStrColGrid *, int, int, int, int) { events << "enter"; };
    a->OnExitCell = [&](TStrColGrid *, int, int, int, int) { events << "exit"; };
    a->OnEnterRow = [&](TStrColGrid *, int, int) { events << "enterRow"; };
    g.OnCellChanged = [&](int, int, int, int) { events << "cell"; };
    g.OnRowChanged = [&](int, int) { events << "row"; };
    EXPECT_TRUE(g.FocusCell(1, 1));
    // The parameter's handlers run before the grid's own, and the cell comes before the row within
    // each.
    EXPECT_EQ(events, (QStringList{"enter", "enterRow", "cell", "row"}));
    events.clear();
    // Row 1 is kept, so no row event fires.
    EXPECT_TRUE(g.FocusCell(2, 1));
    EXPECT_EQ(events, (QStringList{"exit", "cell"}));
    TSCGCellParam *b = g.GetCellParam(0, 2, true);
    // An exception from the enter handler refuses the move: FocusCell returns false and the
    // current cell stays at (2, 1).
    b->OnEnterCell = [](TStrColGrid *, int, int, int, int) { throw std::runtime_error("no"); };
    EXPECT_FALSE(g.FocusCell(0, 2));
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.Row(), 1);
}

TEST(TStrColGrid, DrawsLinesInBandsWithOverstrike)
{
    TStrColGrid g;
    g.setColCount(2);
    g.setRowCount(2);
    g.setCells(1, 1, QStringLiteral("a\rb\rc"));
    std::vector<QRect> bands;
    g.OnDrawTextOneLine = [&](TStrColGrid *, const QRect &rect, int, int, int, TGridDrawState, QString &, TAlignment &,
                              TTextLayout &, bool &) { bands.push_back(rect); };
    QImage img(100, 60, QImage::Format_RGB32);
    QPainter painter(&img);
    // Draws through the grid's own cell painting.
    struct Probe : TStrColGrid {
        using TStrColGrid::DrawCell;
    };
    static_cast<Probe &>(g).DrawCell(painter, 1, 1, QRect(0, 0, 100, 60), 0);
    ASSERT_EQ(bands.size(), 3u);
    // Three lines share 60 pixels, 20 each: 0 to 19, 20 to 39 and 40 to 59. QRect::bottom() is the
    // last row inside, hence 59.
    EXPECT_EQ(bands[0].height(), 20);
    EXPECT_EQ(bands[1].top(), 20);
    EXPECT_EQ(bands[2].bottom(), 59);

    QAbstractItemModelTester tester(g.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    g.setRowCount(10);
    g.setRows(3, QStringLiteral("x,y"));
    EXPECT_EQ(g.Cells(1, 3), QStringLiteral("y"));
}

TEST(TStrColGrid, MouseDragReportsTheCellChange)
{
    TStrColGrid g;
    g.setColCount(3);
    g.setRowCount(4);
    // Without range selection the drag moves the current cell instead of widening the selection.
    g.setOptions((g.Options() | goEditing) & ~goRangeSelect);
    g.resize(300, 200);
    g.show();
    QApplication::processEvents();
    g.FocusCell(0, 1);
    QStringList moves;
    g.OnCellChanged = [&](int oldCol, int oldRow, int col, int row) {
        moves << QStringLiteral("%1,%2>%3,%4").arg(oldCol).arg(oldRow).arg(col).arg(row);
    };
    // The heading row is not in the model, so grid row 1 is model row 0.
    auto at = [&](int col, int row) { return g.visualRect(g.Model()->index(row - 1, col)).center(); };
    QTest::mousePress(g.viewport(), Qt::LeftButton, Qt::NoModifier, at(0, 1));
    // Built by hand so that the event carries the left button as held, which makes it a drag.
    QMouseEvent move(QEvent::MouseMove, at(1, 2), g.viewport()->mapToGlobal(at(1, 2)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &move);
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, Qt::NoModifier, at(1, 2));
    EXPECT_EQ(moves, QStringList{QStringLiteral("0,1>1,2")});
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 2);
}
