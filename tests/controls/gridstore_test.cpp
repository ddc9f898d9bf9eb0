/*
 * Exercises the cell store and the plain functions around it without a widget: sorting, searching,
 * integer clean-up, comma text, Windows-1252 text and page breaks. Sorting takes two steps, an
 * order worked out from the store and then applied to it. The last tests turn to the store's own
 * memory, where texts are overwritten, moved, cut off and grown back; the final one runs
 * pseudo-random operations on a store and a table of strings side by side and compares them after
 * each step.
 */
#include "controls/celltext.h"
#include "controls/commatext.h"
#include "controls/gridpagelayout.h"
#include "controls/gridstore.h"

#include <gtest/gtest.h>

using namespace controls;

namespace {

// Builds a two-column store under a heading: the given texts in column 0, and in column 1 their
// row number before sorting, by which equal keys can be told apart.
GridStore column(std::initializer_list<const char *> cells)
{
    GridStore s(2, int(cells.size()) + 1);
    s.SetCell(0, 0, "Key");
    int r = 1;
    for (const char *c : cells) {
        s.SetCell(0, r, c);
        s.SetCell(1, r, std::to_string(r));
        ++r;
    }
    return s;
}

// Takes the store by value, so the caller's stays unsorted and can be sorted again with another
// spec. A key "a" that stood in row 3 comes out as "a#3".
std::vector<std::string> keysAfterSort(GridStore s, const SortSpec &spec)
{
    s.ApplyRowOrder(1, SortRowOrder(s, 0, 1, spec));
    std::vector<std::string> out;
    for (int r = 1; r < s.RowCount(); ++r)
        out.push_back(std::string(s.Cell(0, r)) + "#" + std::string(s.Cell(1, r)));
    return out;
}

} // namespace

TEST(GridStore, OutOfRangeCellsReadEmptyAndIgnoreWrites)
{
    GridStore s(3, 2);
    EXPECT_FALSE(s.SetCell(3, 0, "x"));
    EXPECT_FALSE(s.SetCell(0, -1, "x"));
    EXPECT_EQ(s.Cell(99, 99), "");
    EXPECT_TRUE(s.SetCell(2, 1, "y"));
    EXPECT_EQ(s.Cell(2, 1), "y");
    s.Resize(1, 1);
    EXPECT_EQ(s.Cell(2, 1), "");
}

TEST(GridStore, TextSortIsStableByteOrderWithAsciiFolding)
{
    GridStore s = column({"b", "B", "a", "\xe9", "A", "b"});
    SortSpec spec;
    // Folded, b, B and b are equal and keep their order 1, 2, 6; byte E9 compares as unsigned and
    // comes after the letters.
    EXPECT_EQ(keysAfterSort(s, spec),
              (std::vector<std::string>{"a#3", "A#5", "b#1", "B#2", "b#6", "\xe9#4"}));
    // Descending is not the ascending list reversed: equal keys still keep their order from before
    // the sort.
    spec.descending = true;
    EXPECT_EQ(keysAfterSort(s, spec),
              (std::vector<std::string>{"\xe9#4", "b#1", "B#2", "b#6", "a#3", "A#5"}));
    spec.descending = false;
    spec.caseSensitive = true;
    EXPECT_EQ(keysAfterSort(s, spec),
              (std::vector<std::string>{"A#5", "B#2", "a#3", "b#1", "b#6", "\xe9#4"}));
}

TEST(GridStore, NumericSortComparesValues)
{
    GridStore s = column({"10", "9", "-1.5", "9"});
    SortSpec spec;
    spec.style = ssNumeric;
    EXPECT_EQ(keysAfterSort(s, spec), (std::vector<std::string>{"-1.5#3", "9#2", "9#4", "10#1"}));
    spec.style = ssNormal;
    EXPECT_EQ(keysAfterSort(s, spec), (std::vector<std::string>{"-1.5#3", "10#1", "9#2", "9#4"}));
}

TEST(GridStore, DetectSortStyle)
{
    EXPECT_EQ(DetectColumnSortStyle(column({"1", "2.5", "-3"}), 0, 1, '.'), ssNumeric);
    EXPECT_EQ(DetectColumnSortStyle(column({"12:30", "2000/01/02 08:00"}), 0, 1, '.'), ssDateTime);
    // A time alone also reads as a date-time, which is tried first.
    EXPECT_EQ(DetectColumnSortStyle(column({"12:30", "08:00:15"}), 0, 1, '.'), ssDateTime);
    // A single cell that does not parse, even an empty one, makes the whole column plain text.
    EXPECT_EQ(DetectColumnSortStyle(column({"1", ""}), 0, 1, '.'), ssNormal);
    EXPECT_EQ(DetectColumnSortStyle(column({"1", "x"}), 0, 1, '.'), ssNormal);
}

TEST(GridStore, SearchForwardBackwardAndCase)
{
    GridStore s(3, 5);
    s.SetCell(0, 0, "Name");
    s.SetCell(1, 1, "xxABCxx");
    s.SetCell(2, 3, "abc");
    s.SetCell(0, 4, "zzz");
    // Part of a cell is enough for a match. With case ignored xxABCxx is met first; with case
    // respected it is passed over for abc in row 3.
    EXPECT_EQ(SearchCells(s, "abc", false, -1, 1, true), (CellPos{1, 1}));
    EXPECT_EQ(SearchCells(s, "abc", true, -1, 1, true), (CellPos{2, 3}));
    EXPECT_EQ(SearchCells(s, "abc", false, 2, 1, true), (CellPos{2, 3}));
    EXPECT_EQ(SearchCells(s, "abc", false, -1, 2, true), (CellPos{2, 3}));
    EXPECT_FALSE(SearchCells(s, "", false, -1, 0, true));
    EXPECT_FALSE(SearchCells(s, "nothing", false, -1, 0, true));
    // Backward starts two rows above the given row and reaches the heading row.
    EXPECT_EQ(SearchCells(s, "abc", false, -1, 4, false), (CellPos{1, 1}));
    EXPECT_EQ(SearchCells(s, "name", false, -1, 3, false), (CellPos{0, 0}));
    // From row 5 the search begins at row 3, so zzz in row 4 is not met.
    EXPECT_FALSE(SearchCells(s, "zzz", false, -1, 5, false));
}

// Integer texts are tidied or undone as a whole. Blanks between digits and a leading plus go,
// leading zeros stay, and the value must fit 32 signed bits: 2147483647 passes, 2147483648 does
// not. An empty text is accepted, but blanks alone are undone, and a lone minus becomes "-0" while
// "-0" becomes "0".
TEST(GridStore, IntegerColumnNormalisation)
{
    struct Case {
        const char *in;
        const char *out; // nullptr: undone
    } cases[] = {
        {"1 2", "12"}, {"007", "007"}, {"-", "-0"}, {"", ""}, {"0.05", "0.05"}, {"1.2.3", nullptr},
        {"   ", nullptr}, {"-07", "-07"}, {"12a", nullptr}, {"+5", "5"}, {"+05", "05"}, {"+1.5", "1.5"},
        {"-0.5", "-0.5"}, {"-0", "0"}, {"2147483647", "2147483647"}, {"-2147483648", "-2147483648"},
        {"2147483648", nullptr}, {"-2147483649", nullptr}, {"123456789012345678", nullptr},
        {"99999999999999999999999", nullptr}, {"+", nullptr}, {"--5", nullptr},
    };
    for (const Case &c : cases) {
        const auto r = NormalizeIntegerText(c.in, '.');
        if (c.out) {
            ASSERT_TRUE(r) << c.in;
            EXPECT_EQ(*r, c.out) << c.in;
        } else {
            EXPECT_FALSE(r) << c.in;
        }
    }
    EXPECT_TRUE(IntegerColumnAcceptsKey('7'));
    EXPECT_TRUE(IntegerColumnAcceptsKey('-'));
    EXPECT_FALSE(IntegerColumnAcceptsKey('a'));
}

TEST(GridStore, RowAndColumnMoves)
{
    GridStore s(3, 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            s.SetCell(c, r, std::to_string(r * 10 + c));
    s.MoveRow(3, 1);
    EXPECT_EQ(s.Cell(0, 1), "30");
    EXPECT_EQ(s.Cell(0, 2), "10");
    s.MoveColumn(0, 2);
    EXPECT_EQ(s.Cell(2, 0), "0");
    EXPECT_EQ(s.Cell(0, 0), "1");
}

// A blank separates as a comma does, but blanks next to a comma add no empty item. Two commas in a
// row, or one at the end, do give an empty item; an empty text gives no items at all.
TEST(ControlsCommaText, SplitsAsStringListsDo)
{
    struct Case {
        const char *in;
        QStringList out;
    } cases[] = {
        {"12,\"Big name\"", {"12", "Big name"}},
        {"a b,c", {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"", {}},
        {"  a , b ", {"a", "b"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitCommaText(QString::fromLatin1(c.in)), c.out) << c.in;
    EXPECT_EQ(JoinCommaText({"12", "Big name", "", "q\""}), QStringLiteral("12,\"Big name\",\"\",\"q\"\"\""));
}

TEST(ControlsCellText, Windows1252RoundTrip)
{
    std::string all;
    // Byte 0 is left out; the rest includes the bytes Windows-1252 leaves undefined, such as 81
    // hex, which must survive the round trip too.
    for (int b = 1; b < 256; ++b)
        all.push_back(char(b));
    EXPECT_EQ(EncodeWindows1252(DecodeWindows1252(all)), all);
    EXPECT_EQ(DecodeWindows1252("\x80"), QString(QChar(0x20AC)));
    EXPECT_EQ(EncodeWindows1252(QString(QChar(0x4E00))), "?");
    // Here true means that case is ignored, the reverse of the flag of SearchCells.
    EXPECT_TRUE(ContainsBytes("xxABCxx", "abc", true));
    EXPECT_FALSE(ContainsBytes("xxABCxx", "abc", false));
    // 12648447 is C0FFFF hex, with red in the lowest byte and blue in the third: red FF, green FF,
    // blue C0.
    EXPECT_EQ(ColorFromTColor(12648447), QColor(0xFF, 0xFF, 0xC0));
    EXPECT_EQ(TColorFromColor(QColor(0xFF, 0xFF, 0xC0)), 12648447u);
}

// Each list entry is the first row of a page. Rows are added while their sum stays within the
// height: 300 three times is 900, a fourth would make 1200, so row 3 opens the next page. A sum of
// exactly 1000 still fits, and a row higher than the page gets a page to itself.
TEST(PageBreaks, RowsFillPagesAndNoPageFollowsTheLastRow)
{
    // Printable height 1000, no fixed rows.
    EXPECT_EQ(ComputePageBreaks({300, 300, 300, 300, 300}, 0, true, 1000).starts, (std::vector<int>{0, 3}));
    EXPECT_EQ(ComputePageBreaks({250, 250, 250, 250, 250}, 0, true, 1000).starts, (std::vector<int>{0, 4}));
    EXPECT_EQ(ComputePageBreaks({1500, 100}, 0, true, 1000).starts, (std::vector<int>{0, 1}));
    EXPECT_EQ(ComputePageBreaks({250, 250, 250, 250}, 0, true, 1000).starts, (std::vector<int>{0}));
    EXPECT_EQ(ComputePageBreaks({100, 1500, 100}, 0, true, 1000).starts, (std::vector<int>{0, 1, 2}));
    // A fixed row of 100 repeats on each page.
    EXPECT_EQ(ComputePageBreaks({100, 300, 300, 300, 300}, 1, true, 1000).starts, (std::vector<int>{1, 4}));
    // Not repeated, the fixed row is just row 0 of the first page: 100 + 3 x 300 fills it, and row
    // 4 starts the next.
    EXPECT_EQ(ComputePageBreaks({100, 300, 300, 300, 300}, 1, false, 1000).starts, (std::vector<int>{0, 4}));
    const PageBreaks b = ComputePageBreaks({300, 300, 300, 300, 300}, 0, true, 1000);
    // A page ends before the next one's start; the last page has no next start and ends at the row
    // count less one: 5 - 1 = 4.
    EXPECT_EQ(b.LastOf(0, 5), 2);
    EXPECT_EQ(b.LastOf(1, 5), 4);
    EXPECT_EQ(PageNumberToPos(3, 3).col, 3);
    EXPECT_EQ(PageNumberToPos(4, 3).row, 2);
    EXPECT_EQ(PageNumberToPos(4, 3).col, 1);
}

TEST(GridStore, CellsKeepEveryByteShortAndLong)
{
    // The length is given for the text with a zero byte, since a plain literal would end at the
    // zero.
    const std::string texts[] = {"", "a", std::string(15, 'x'), std::string(16, 'y'), std::string("a\0b", 3),
                                 std::string(300, '\x80')};
    GridStore s(2, 3);
    for (const std::string &t : texts) {
        ASSERT_TRUE(s.SetCell(1, 2, t));
        EXPECT_EQ(s.Cell(1, 2), t);
        // Overwriting long with short and back keeps nothing of the old text.
        s.SetCell(1, 2, "z");
        EXPECT_EQ(s.Cell(1, 2), "z");
        s.SetCell(1, 2, t);
        EXPECT_EQ(s.Cell(1, 2), t);
    }
    // A copy of the store keeps its own texts.
    GridStore copy = s;
    s.SetCell(1, 2, "changed");
    EXPECT_EQ(copy.Cell(1, 2), texts[5]);
    s.SetCell(1, 2, texts[5]);
    // Growing the column count keeps every cell in its place.
    s.SetCell(0, 0, std::string(20, 'h'));
    s.Resize(4, 3);
    EXPECT_EQ(s.Cell(0, 0), std::string(20, 'h'));
    EXPECT_EQ(s.Cell(1, 2), texts[5]);
    EXPECT_EQ(s.Cell(3, 2), "");
}

// Cells made anew are empty however the room they take was used before: rows
// cut off and grown back, rows removed and inserted, columns added, in a
// small store and in one large enough for a mapping of its own.
TEST(GridStore, CellsMadeAnewAreEmptyWhereverTheirRoomWasUsed)
{
    for (const int rows : {6, 40000}) {
        SCOPED_TRACE(rows);
        GridStore s(16, rows);
        // Mixes both kinds within a row: where r + c divides by 3 the cell gets the long text,
        // elsewhere the short one.
        const auto fill = [&s] {
            for (int r = 0; r < s.RowCount(); ++r)
                for (int c = 0; c < s.ColCount(); ++c)
                    s.SetCell(c, r, (r + c) % 3 ? "short" : "a text longer than a cell holds");
        };
        const auto emptyRows = [&s](int from, int to) {
            for (int r = from; r < to; ++r)
                for (int c = 0; c < s.ColCount(); ++c)
                    if (!s.Cell(c, r).empty())
                        return false;
            return true;
        };
        fill();
        s.SetRowCount(2);
        s.SetRowCount(rows);
        EXPECT_TRUE(emptyRows(2, rows));
        fill();
        // Leaves row 0 and the last two rows. After the insert these two stand at 3 and 4, so of
        // the 5 rows only 1 and 2 are new.
        s.RemoveRows(1, rows - 3);
        s.InsertRows(1, 2);
        EXPECT_TRUE(emptyRows(1, 3));
        EXPECT_EQ(s.Cell(0, 3), "short");
        s.SetRowCount(rows);
        EXPECT_TRUE(emptyRows(5, rows));
        fill();
        s.SetColCount(17);
        EXPECT_EQ(s.Cell(16, 0), "");
        EXPECT_EQ(s.Cell(16, rows - 1), "");
        EXPECT_EQ(s.Cell(15, rows - 1), (rows - 1 + 15) % 3 ? "short" : "a text longer than a cell holds");
        s.Clear();
        s.Resize(16, rows);
        EXPECT_TRUE(emptyRows(0, rows));
    }
}

// Every write, move and resize of a store leaves each cell as a plain table of
// texts would have it, whatever the other cells of its row became: texts
// growing and shrinking in place and past their row's room, a row's text past
// 64 kB, values taken from the same row, rows and columns moved, sorted,
// inserted, removed, the column count cut and grown back.
TEST(GridStore, EveryCellReadsAsATableOfTextsWouldHaveIt)
{
    using Table = std::vector<std::vector<std::string>>;
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::uint32_t state = seed * 2654435761u;
        // n must not be 0. The low 8 bits are dropped because in a generator modulo a power of two
        // they repeat after short periods.
        const auto next = [&state](std::uint32_t n) {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) % n;
        };
        const auto text = [&](std::size_t n) {
            std::string t(n, '\0');
            for (char &ch : t)
                ch = char(next(256));
            return t;
        };
        // The random bounds rest on these: rows stays between 4 and 13 and cols between 2 and 8,
        // so next gets no zero, and columns 0 and 1 exist for the SetRow step.
        int cols = 5, rows = 4;
        GridStore s(cols, rows);
        Table model(static_cast<std::size_t>(rows), std::vector<std::string>(static_cast<std::size_t>(cols)));
        for (int step = 0; step < 3000; ++step) {
            const int r = int(next(std::uint32_t(rows))), c = int(next(std::uint32_t(cols)));
            switch (next(10)) {
            case 0: case 1: case 2: case 3: {
                static const std::size_t sizes[] = {0, 1, 3, 8, 15, 16, 40, 300, 70000};
                const std::size_t n = sizes[next(step % 50 == 0 ? 9 : 8)];
                const std::string t = text(n);
                s.SetCell(c, r, t);
                model[std::size_t(r)][std::size_t(c)] = t;
                break;
            }
            case 4: {
                // A value read from the same row, part of it or whole.
                const int from = int(next(std::uint32_t(cols)));
                const std::string_view v = s.Cell(from, r);
                const std::string_view part = v.substr(0, next(std::uint32_t(v.size() + 1)));
                // Copied before the write, which may move or overwrite the bytes that part points
                // to.
                const std::string expected(part);
                s.SetCell(c, r, part);
                model[std::size_t(r)][std::size_t(c)] = expected;
                break;
            }
            case 5: {
                const int to = int(next(std::uint32_t(cols)));
                s.MoveColumn(c, to);
                for (auto &row : model) {
                    std::string cell = row[std::size_t(c)];
                    row.erase(row.begin() + c);
                    row.insert(row.begin() + to, cell);
                }
                const int rowTo = int(next(std::uint32_t(rows)));
                s.MoveRow(r, rowTo);
                const auto moved = model[std::size_t(r)];
                model.erase(model.begin() + r);
                model.insert(model.begin() + rowTo, moved);
                break;
            }
            case 6: {
                std::vector<int> order(std::size_t(rows - 1));
                for (int i = 0; i < rows - 1; ++i)
                    order[std::size_t(i)] = 1 + i;
                // Shuffles rows 1 and up; order[i] names the old row that goes to row 1 + i, so
                // {3, 1, 2} brings row 3 to the place below the heading.
                for (std::size_t i = order.size(); i > 1; --i)
                    std::swap(order[i - 1], order[next(std::uint32_t(i))]);
                s.ApplyRowOrder(1, order);
                Table sorted = model;
                for (std::size_t i = 0; i < order.size(); ++i)
                    sorted[1 + i] = model[std::size_t(order[i])];
                model = sorted;
                break;
            }
            case 7:
                if (rows < 12) {
                    s.InsertRows(r, 2);
                    model.insert(model.begin() + r, 2, std::vector<std::string>(std::size_t(cols)));
                    rows += 2;
                } else {
                    // The count may run past the end: with 12 rows and r = 11 only one row goes,
                    // which the table gets by std::min.
                    s.RemoveRows(r, 3);
                    model.erase(model.begin() + r, model.begin() + std::min(r + 3, rows));
                    rows = int(model.size());
                }
                break;
            case 8: {
                const int to = 2 + int(next(7));
                s.SetColCount(to);
                for (auto &row : model)
                    row.resize(std::size_t(to));
                cols = to;
                break;
            }
            default: {
                // Both views point into the row that is about to be replaced, hence the copies.
                // SetRow gets two texts, and the columns after them become empty.
                const std::string_view keep[] = {s.Cell(0, r), s.Cell(1, r)};
                const std::string expected[] = {std::string(keep[0]), std::string(keep[1])};
                s.SetRow(r, keep);
                auto &row = model[std::size_t(r)];
                row.assign(std::size_t(cols), std::string());
                row[0] = expected[0];
                row[1] = expected[1];
                break;
            }
            }
            // The whole store is compared after each step, so a difference shows at the first step
            // where it can be read.
            ASSERT_EQ(s.RowCount(), rows);
            ASSERT_EQ(s.ColCount(), cols);
            for (int rr = 0; rr < rows; ++rr)
                for (int cc = 0; cc < cols; ++cc)
                    ASSERT_EQ(s.Cell(cc, rr), model[std::size_t(rr)][std::size_t(cc)]) << "step " << step;
        }
    }
}
