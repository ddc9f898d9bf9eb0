// The widths of the grid's columns: sized to their widest text as drawn,
// measured again when what they depend on changes, from the cells stored or
// from texts given one at a time.
#include "common/codepage.h"
#include "controls/celltext.h"
#include "controls/stringgridex.h"
#include "gridfixture.h"
#include "qtapp.h"

#include <QFontMetrics>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace controls;
using gridtest::Grid;

TEST(TStringGridEx, AutoSizeMeasuresTheWidestText)
{
    Grid t({{"Heading", ""}, {"a", ""}, {"a much longer text", ""}}, 2);
    TStringGridEx &g = t.grid;
    g.AutoSizeColumns();
    const QFontMetrics fm(g.font());
    EXPECT_EQ(g.ColWidths(0), fm.horizontalAdvance(QStringLiteral("a much longer text")) + fm.horizontalAdvance(QStringLiteral("X")));
    EXPECT_EQ(g.ColWidths(1), fm.horizontalAdvance(QStringLiteral("xx")));
}

TEST(TStringGridEx, AutoSizeFitsTheWidestTextAsDrawn)
{
    // Texts whose widths rank differently by whole-pixel character widths
    // than as drawn, among many texts of one width.
    std::vector<std::vector<QString>> rows{{QStringLiteral("H")}};
    const QStringList texts{QString(200, QLatin1Char('\'')), QString(80, QLatin1Char('E')),
                            QString(60, QLatin1Char('l')) + QString(60, QLatin1Char('i')), QStringLiteral("AVAVAVAV To Wa")};
    for (const QString &s : texts)
        rows.push_back({s});
    for (int i = 0; i < 600; ++i)
        rows.push_back({QStringLiteral("%1").arg(i % 1000, 8, 10, QLatin1Char('0'))});
    Grid t(rows, 1);
    TStringGridEx &g = t.grid;
    const QFontMetrics fm(g.font());
    int widest = 0;
    for (int r = 0; r < g.RowCount(); ++r)
        widest = std::max(widest, fm.horizontalAdvance(g.Cells(0, r)));
    g.AutoSizeColumn(0);
    EXPECT_EQ(g.ColWidths(0), widest + fm.horizontalAdvance(QStringLiteral("X")));
}

// Under code pages of more than one byte a character the widest text is the
// widest as drawn, whatever the cells hold: double-byte characters, plain and
// single-byte characters beside them, the double-width mark, a lead byte
// alone at the end or before a byte that cannot follow it.
TEST(TStringGridEx, AutoSizeFitsTheWidestTextUnderDoubleByteCodePages)
{
    const char *cells[] = {"\x88\x9F\x88\xA0", "AB\x88\x9F", "\xB1\xB2\xB3\xB4\xB5\xB6", "W\x7F ",
                           "\x88\x9F\x88", "\x88 WWWWWWW", "\xB0\xA1\xB0\xA2\xB0\xA3", "\xFF\xFF\xFF\x80\x80"};
    for (const char *page : {"SHIFT_JIS", "CP949", "GBK"}) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(common::SetCodePage(QString::fromLatin1(page)));
        for (std::size_t wide = 0; wide < std::size(cells); ++wide) {
            SCOPED_TRACE(wide);
            Grid t({{"H"}}, 1);
            TStringGridEx &g = t.grid;
            GridStore &store = g.Store();
            store.SetRowCount(int(std::size(cells)) + 200);
            for (int r = 1; r < store.RowCount(); ++r)
                store.SetCell(0, r, r <= int(std::size(cells)) ? cells[r - 1] : "\x88\x9F");
            // The case's cell three times over: the widest by far.
            store.SetCell(0, 1, std::string(cells[wide]) + cells[wide] + cells[wide]);
            const QFontMetrics fm(g.font());
            int widest = 0;
            for (int r = 0; r < g.RowCount(); ++r)
                widest = std::max(widest, fm.horizontalAdvance(g.Cells(0, r)));
            EXPECT_EQ(g.WidestCellWidth(0), widest);
            g.AutoSizeColumn(0);
            EXPECT_EQ(g.ColWidths(0), widest + fm.horizontalAdvance(QStringLiteral("X")));
        }
    }
    common::SetCodePage(QStringLiteral("windows-1252"));
}

// Texts given one at a time (rows still being laid) measure a column as its
// stored cells do: more cells alike than are measured whole, the widest of
// them far down and after narrower ones, under one- and two-byte code pages.
TEST(TStringGridEx, CellsGivenOneAtATimeMeasureAsTheStoredCells)
{
    struct Case {
        const char *page;
        std::string common, wider, widest;
    };
    const Case cases[] = {
        {"windows-1252", "WWWW", "WWWWW", "WWWWWM"},
        {"SHIFT_JIS", "\x88\x9F\x88\xA0", "\x88\x9F\x88\xA0W", "\x88\x9F\x88\xA0\x88\x9F"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_TRUE(common::SetCodePage(QString::fromLatin1(c.page)));
        Grid t({{"H"}}, 1);
        TStringGridEx &g = t.grid;
        GridStore &store = g.Store();
        store.SetRowCount(20001);
        for (int r = 1; r < store.RowCount(); ++r)
            store.SetCell(0, r, r % 7 == 0 ? "i" : r < 15000 ? c.common : c.wider);
        store.SetCell(0, 19999, c.widest);
        const QFontMetrics fm(g.font());
        int widest = 0;
        for (int r = 0; r < g.RowCount(); ++r)
            widest = std::max(widest, fm.horizontalAdvance(g.Cells(0, r)));
        WidestCells given(g, 2);
        for (int r = 0; r < store.RowCount(); ++r) {
            given.Offer(0, r, store.Cell(0, r));
            given.Offer(1, r, "i");
        }
        g.KeepWidestOf(0, given, 0);
        EXPECT_EQ(g.WidestCellWidth(0), widest);
        g.KeepWidestOf(0, given, 1);
        EXPECT_EQ(g.WidestCellWidth(0), fm.horizontalAdvance(QStringLiteral("i")));
    }
    common::SetCodePage(QStringLiteral("windows-1252"));
}

// The widest text of a column measured again after each thing it depends
// on changed: a cell, the rows, the font, the code page the cells are shown in.
TEST(TStringGridEx, TheWidestTextFollowsTheCellsTheFontAndTheCodePage)
{
    Grid t({{"H"}, {"abc"}, {"WWWW"}, {"i"}}, 1);
    TStringGridEx &g = t.grid;
    const auto widest = [&g] {
        const QFontMetrics fm(g.font());
        int w = 0;
        for (int r = 0; r < g.RowCount(); ++r)
            w = std::max(w, fm.horizontalAdvance(g.Cells(0, r)));
        return w;
    };
    const std::function<void()> changes[] = {
        [&] { g.Store().SetCell(0, 3, "WWWWWWWWWW"); },
        [&] { g.Store().RemoveRows(3, 1); },
        [&] { g.Store().InsertRows(1, 1); },
        [&] { g.Store().SetCell(0, 1, "\x80\x80\x80\x80\x80\x80\x80"); },
        [&] { QFont f = g.font(); f.setPointSize(f.pointSize() * 2); g.setFont(f); },
        [&] { SetCellCodec([](std::string_view b) { return QString(qsizetype(b.size()) * 3, QLatin1Char('M')); }, nullptr); },
        [&] { SetCellCodec(nullptr, nullptr); },
    };
    EXPECT_EQ(g.WidestCellWidth(0), widest());
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        changes[i]();
        EXPECT_EQ(g.WidestCellWidth(0), widest());
        EXPECT_EQ(g.WidestCellWidth(0), widest());
    }
}
