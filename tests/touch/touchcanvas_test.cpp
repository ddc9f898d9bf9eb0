// The canvas geometry of the touch editor without a window: scale, key and
// mark rectangles, the mouse's cell rectangle, the caption layout, the image
// place and the printed sheet.
#include "editors/touch/core/touchcanvas.h"
#include "editors/touch/core/touchstate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

using namespace touch;

namespace {

auto tie(const CellRange &r) { return std::tuple(r.left, r.top, r.right, r.bottom); }
auto tie(const PixRect &r) { return std::tuple(r.left, r.top, r.right, r.bottom); }

} // namespace

TEST(TouchCanvas, ScaleKeysAndMarks)
{
    const CanvasScale c = ScaleCanvas(600, 600, 6, 13, 68, 37, false);
    EXPECT_NEAR(c.scale, 600.0 / 481.0, 1e-12);
    EXPECT_EQ(std::tuple(c.cellW, c.cellH, c.margin), std::tuple(84, 46, 2));
    EXPECT_EQ(std::tuple(c.clientWidth(), c.clientHeight()), std::tuple(504, 598));
    // The wider ratio: the height decides; a wide window the other way round.
    const CanvasScale wide = ScaleCanvas(2000, 481, 6, 13, 68, 37, false);
    EXPECT_NEAR(wide.scale, 1.0, 1e-12);
    // Sizes of 0 count as 1; no scaled size is below 1.
    const CanvasScale tiny = ScaleCanvas(0, 0, 6, 13, 68, 37, false);
    EXPECT_GT(tiny.scale, 0);
    EXPECT_EQ(std::tuple(tiny.cellW, tiny.cellH, tiny.margin), std::tuple(1, 1, 1));
    // A layout without cell sizes (the look-up screen switched to the cashier
    // station before its grid is read) is scaled as cells of 1: finite, no
    // size below 1, no strip or tab below 0.
    for (const auto &[w, h] : {std::pair(0.0, 0.0), std::pair(-3.0, 0.0), std::pair(double(NAN), 37.0)}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const CanvasScale none = ScaleCanvas(748, 697, 11, 9, w, h, true);
        EXPECT_TRUE(std::isfinite(none.scale));
        EXPECT_GE(std::min({none.cellW, none.cellH, none.margin}), 1);
        EXPECT_GE(std::min(none.strip, none.tabW), 0);
        EXPECT_LE(none.clientWidth(), 748);
        EXPECT_LE(none.clientHeight(), 697);
    }
    // The cashier station: 8 more rows for the tab strip.
    const CanvasScale cs = ScaleCanvas(748, 697, 11, 9, 68, 41, true);
    EXPECT_NEAR(cs.scale, 1.0, 1e-12);
    EXPECT_EQ(cs.canvasRows(), 17);
    EXPECT_EQ(cs.strip, 8 * 41);
    EXPECT_EQ(cs.tabW, 68 * 11 / 3);
    EXPECT_EQ(tie(TabRect(cs, 2)), std::tuple(cs.tabW, 0, 2 * cs.tabW, cs.strip));

    // A key two cells high anchored at row 5 covers rows 4 and 5; two wide, columns 2 and 3.
    EXPECT_EQ(tie(KeyRect(c, 2, 5, 0x22)), std::tuple(84, 3 * 46, 3 * 84, 5 * 46));
    EXPECT_EQ(tie(KeyRect(cs, 1, 1, 0x11)), std::tuple(0, cs.strip, 68, cs.strip + 41));
    // The mark sits inside the cells by the margin; a tab mark surrounds the tab.
    EXPECT_EQ(tie(MarkRect(c, {1, 2, 3, 4}, 0)), std::tuple(2, 46 + 2, 3 * 84 - 2, 4 * 46 - 2));
    EXPECT_EQ(tie(MarkRect(cs, {1, 1, 1, 1}, 3)), tie(TabRect(cs, 3)));

    for (int code : {0x11, 0x16, 0x21, 0x26, 0x31, 0x36})
        EXPECT_TRUE(IsKeySize(code)) << code;
    for (int code : {0, 0x10, 0x17, 0x41, 0x01, 99, 255})
        EXPECT_FALSE(IsKeySize(code)) << code;
}

// A client snapped to its cells is scaled to the same cells: a window closed
// at its snapped size reopens at that size. Sizes that are not whole cells
// keep the smaller-ratio scaling.
TEST(TouchCanvas, SnappedClientsKeepTheirCells)
{
    // 600 x 600 gives 84 x 46 (504 x 598); 504 x 598 alone would give 84 x 45.
    const CanvasScale again = ScaleCanvas(504, 598, 6, 13, 68, 37, false);
    EXPECT_EQ(std::tuple(again.cellW, again.cellH, again.clientWidth(), again.clientHeight()),
              std::tuple(84, 46, 504, 598));
    EXPECT_EQ(again.margin, 2);

    struct Layout {
        int cols, rows;
        double cellWidth, cellHeight;
        bool cashier;
    };
    const Layout layouts[] = {{6, 13, 68, 37, false}, {11, 9, 68, 41, true}, {7, 8, 68, 37, false}, {12, 11, 50.5, 33.25, false}};
    for (const Layout &l : layouts)
        for (int w = 40; w <= 1400; w += 37)
            for (int h = 40; h <= 1000; h += 29) {
                const CanvasScale c = ScaleCanvas(w, h, l.cols, l.rows, l.cellWidth, l.cellHeight, l.cashier);
                ASSERT_LE(c.clientWidth(), std::max(w, l.cols)) << w << " x " << h;
                ASSERT_LE(c.clientHeight(), std::max(h, c.canvasRows())) << w << " x " << h;
                const CanvasScale again =
                    ScaleCanvas(c.clientWidth(), c.clientHeight(), l.cols, l.rows, l.cellWidth, l.cellHeight, l.cashier);
                ASSERT_EQ(std::tuple(again.cellW, again.cellH, again.strip, again.margin),
                          std::tuple(c.cellW, c.cellH, c.strip, c.margin))
                    << l.cols << " x " << l.rows << " at " << w << " x " << h;
                // The cells keep the layout's proportion to the pixel.
                EXPECT_LT(std::abs(c.cellW - c.cellH * l.cellWidth / l.cellHeight), l.cellWidth / l.cellHeight + 1e-9);
            }
}

TEST(TouchCanvas, MouseCellsOrderedClampedAndTabs)
{
    const CanvasScale c = ScaleCanvas(600, 600, 6, 13, 68, 37, false);
    // Lower right to upper left and back: the same rectangle.
    const MouseCells back = ModRectKeySel(c, 300, 270, 90, 50, true);
    const MouseCells fwd = ModRectKeySel(c, 90, 50, 300, 270, true);
    EXPECT_EQ(tie(back.cells), std::tuple(2, 2, 4, 6));
    EXPECT_EQ(tie(back.cells), tie(fwd.cells));
    // Points outside the canvas stay in the grid.
    EXPECT_EQ(tie(ModRectKeySel(c, -5, -5, 5000, 5000, true).cells), std::tuple(1, 1, 6, 13));

    const CanvasScale cs = ScaleCanvas(748, 697, 11, 9, 68, 41, true);
    const int t = cs.tabW;
    struct Case {
        int x;
        int tab;
    };
    for (const Case &k : {Case{1, 1}, Case{t - 1, 1}, Case{t, 0}, Case{t + 1, 2}, Case{2 * t, 0}, Case{3 * t - 1, 3}}) {
        const MouseCells m = ModRectKeySel(cs, k.x, 10, k.x, 10, false);
        EXPECT_EQ(m.screenTab, k.tab) << k.x;
        EXPECT_TRUE(m.inStrip);
    }
    // Below the strip: bottom is a grid row; top stays a canvas row unless dragging.
    const MouseCells up = ModRectKeySel(cs, 10, cs.strip + 5, 10, cs.strip + 3 * 41 + 5, false);
    EXPECT_FALSE(up.inStrip);
    EXPECT_EQ(std::pair(up.cells.top, up.cells.bottom), std::pair(9, 4));
    const MouseCells drag = ModRectKeySel(cs, 10, cs.strip + 5, 10, cs.strip + 3 * 41 + 5, true);
    EXPECT_EQ(std::pair(drag.cells.top, drag.cells.bottom), std::pair(1, 4));
}

// A table-plan selection's top row: on a two-layout model tables sit on grid
// rows 1 to 7 only, under the cashier-station layout's strip canvas rows 9 to 15.
TEST(TouchCanvas, TablePlanTableRows)
{
    TouchEditorState st(TablePlan);
    struct Case {
        bool ot, cs;
        int top;
        bool tables;
    };
    const Case cases[] = {{false, false, 1, true},  {false, false, 13, true}, {true, false, 1, true},
                          {true, false, 7, true},   {true, false, 8, false},  {true, false, 12, false},
                          {false, true, 1, false},  {false, true, 8, false},  {false, true, 9, true},
                          {false, true, 15, true},  {false, true, 16, false}};
    for (const Case &c : cases) {
        st.OtLayout = c.ot;
        st.CsLayout = c.cs;
        EXPECT_EQ(st.TableRowsHit(c.top), c.tables) << c.ot << c.cs << " " << c.top;
    }
}

TEST(TouchCanvas, CaptionLayoutOfAOneCellKey)
{
    const PixRect key{0, 0, 68, 37};
    auto layout = [&](std::string text, bool large) {
        CaptionInput in;
        in.caption = std::move(text);
        in.large = large;
        return LayoutCaption(in, key, 1.0);
    };
    struct Case {
        const char *text;
        bool large;
        bool largeCell, clearLarge;
        int perLine, lines;
    };
    const Case cases[] = {
        {"ABCD", false, true, false, 4, 1},          // up to 4 characters: the large cell anyway
        {"ABCDE", false, false, false, 8, 1},         // 8 a line in the normal cell
        {"ABCDEFGHIJ", false, false, false, 8, 2},    // 2 lines
        {"ABCDEFG", true, true, false, 4, 2},         // large fits in 2 lines of 4
        {"ABCDEFGHIJ", true, false, true, 8, 2},      // 3 large lines needed: Large goes
        {"ABCDEFGHIJKLMNOPQRST", false, false, false, 8, 3},   // drawn all the same
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text);
        const CaptionLayout l = layout(k.text, k.large);
        EXPECT_EQ(l.largeCell, k.largeCell);
        EXPECT_EQ(l.clearLarge, k.clearLarge);
        EXPECT_EQ(l.perLine, k.perLine);
        EXPECT_EQ(l.lines, k.lines);
        EXPECT_EQ(l.linesThatFit, 2);
        EXPECT_EQ(int(l.glyphs.size()), int(std::string(k.text).size()));
    }
    // Centred: two normal lines of "ABCDEFGHIJ" start at (68 - 64) / 2 and (68 - 16) / 2.
    const CaptionLayout two = layout("ABCDEFGHIJ", false);
    EXPECT_EQ(tie(two.glyphs[0].cell), std::tuple(2, 2, 10, 18));
    EXPECT_EQ(tie(two.glyphs[8].cell), std::tuple(26, 18, 34, 34));
    // At another scale the same text fits the same way.
    const CaptionLayout big = LayoutCaption(CaptionInput{"ABCDEFGHIJ"}, PixRect{0, 0, 136, 74}, 2.0);
    EXPECT_EQ(std::tuple(big.perLine, big.lines, big.fontWidth, big.fontHeight), std::tuple(8, 2, 16, 32));
    // A width mark doubles the character before it and is dropped.
    CaptionInput marked{"A_B"};
    const CaptionLayout wm = LayoutCaption(marked, key, 1.0);
    ASSERT_EQ(wm.glyphs.size(), 2u);
    EXPECT_EQ(wm.glyphs[0].cell.width(), 2 * wm.fontWidth);
}

TEST(TouchCanvas, CaptionOptionsOnImageKeysAndDoubleByteCounting)
{
    const PixRect key{0, 0, 68, 37};
    CaptionInput in;
    in.caption = "ABC";
    in.large = true;
    in.imageKey = true;
    in.noLargeOnImage = true;   // bit 3: the normal cell and width marks drawn as characters
    EXPECT_FALSE(LayoutCaption(in, key, 1).largeCell);
    in.caption = "A_";
    EXPECT_EQ(LayoutCaption(in, key, 1).glyphs.size(), 2u);
    in.noLargeOnImage = false;
    in.large = false;
    in.caption = "ABCDEFGHIJ";
    in.oneLineOnImage = true;   // bit 4
    EXPECT_EQ(LayoutCaption(in, key, 1).lines, 1);
    in.oneLineOnImage = false;
    in.rightOnImage = true;     // bit 5: lines end 2 pixels inside the right edge
    in.bottomOnImage = true;    // bit 6: the caption at the bottom
    const CaptionLayout rb = LayoutCaption(in, key, 1);
    EXPECT_EQ(rb.glyphs[7].cell.right, 68 - 2);
    EXPECT_EQ(rb.glyphs.back().cell.bottom, 37 - 2);
    // Without an image the bits do nothing.
    in.imageKey = false;
    const CaptionLayout plain = LayoutCaption(in, key, 1);
    EXPECT_EQ(plain.glyphs[0].cell.left, 2);

    // Double-byte counting: a pair is one character, a pair with the width mark and a blank two.
    EXPECT_EQ(CaptionCharCount("\xB0\xA1\xB0\xA2", '_'), 2);
    EXPECT_EQ(CaptionCharCount("\xB0\xA1_ A", '_'), 3);
    CaptionInput db;
    db.kanji99 = true;
    db.option1390 = true;
    db.caption = "\xB0\xA1\xB0\xA2\xB0\xA3";   // 3 characters in 6 bytes: the large cell
    const CaptionLayout k3 = LayoutCaption(db, key, 1);
    EXPECT_TRUE(k3.largeCell);
    EXPECT_EQ(k3.lines, 1);
    ASSERT_EQ(k3.glyphs.size(), 3u);
    EXPECT_EQ(k3.glyphs[0].bytes, "\xB0\xA1");
    EXPECT_EQ(k3.glyphs[0].cell.width(), 16);   // half the font width, twice the cell
    db.caption = "\xB0\xA1_ ";                 // marked: double width, mark and blank dropped
    const CaptionLayout k1 = LayoutCaption(db, key, 1);
    ASSERT_EQ(k1.glyphs.size(), 1u);
    EXPECT_EQ(k1.glyphs[0].cell.width(), 32);
    // Without option 1390 the bytes count.
    db.option1390 = false;
    db.caption = "\xB0\xA1\xB0\xA2\xB0\xA3";
    EXPECT_FALSE(LayoutCaption(db, key, 1).largeCell);
}

TEST(TouchCanvas, ImagePlaceSmallAtItsProportionsLargeOverTheKey)
{
    const PixRect key{10, 20, 94, 66};   // one cell of 84 x 46
    // A picture of one unit or more covers the whole key.
    EXPECT_EQ(tie(ImagePlace(key, 1, 1, 64, 33, 64, 33, "00")), tie(key));
    EXPECT_EQ(tie(ImagePlace(key, 1, 1, 100, 40, 64, 33, "01")), tie(key));
    // A smaller one: scaled by the cell size, centred ("01").
    const PixRect c = ImagePlace(key, 1, 1, 32, 16, 64, 33, "01");
    const int bw = int(32 * 84.0 / 64), bh = int(16 * 46.0 / 33);
    EXPECT_EQ(tie(c), std::tuple(10 + 2 + (84 + 2 - bw) / 2, 20 + 2 + (46 + 2 - bh) / 2,
                                 10 + 2 + (84 + 2 - bw) / 2 + bw - 2, 20 + 2 + (46 + 2 - bh) / 2 + bh - 2));
    // "00": at the left of a one-cell key, at the left of the centred cell of a wider one.
    EXPECT_EQ(ImagePlace(key, 1, 1, 32, 16, 64, 33, "00").left, 12);
    const PixRect wide{0, 0, 168, 46};
    EXPECT_EQ(ImagePlace(wide, 2, 1, 32, 16, 64, 33, "00").left, 2 + (168 - 84) / 2);
}

TEST(TouchCanvas, PrintedSheetKeysInPlaceAndEmptyOrLockedCellsLeftOut)
{
    // 3 x 2: a 1 x 1 key at (1, 1), a 2 x 2 key anchored at (2, 2), a locked
    // cell at (1, 2), the rest empty or covered.
    const int cols = 3, rows = 2;
    std::vector<TTouchCell> grid(size_t((cols + 1) * (rows + 1)));
    auto at = [&](int c, int r) -> TTouchCell & { return grid[size_t(r * (cols + 1) + c)]; };
    at(1, 1) = {1, 0x11};
    at(2, 2) = {2, 0x22};
    at(1, 2) = {3, 255};
    const PrintSheet s = PrintLayout(grid, cols, rows, 68, 37, 4800, 6000);
    // gw = 70 * 3 = 210, gh = 39 * 2 = 78: the width decides.
    EXPECT_NEAR(s.scale, 4800.0 / 210, 1e-9);
    ASSERT_EQ(s.keys.size(), 2u);
    EXPECT_EQ(std::tuple(s.keys[0].col, s.keys[0].row), std::tuple(1, 1));
    EXPECT_EQ(tie(s.keys[0].rect), std::tuple(1, 1, s.cellW + 1, s.cellH + 1));
    EXPECT_EQ(tie(s.keys[1].rect), std::tuple(s.cellW + 1, 1, 3 * s.cellW + 1, 2 * s.cellH + 1));
    // A page size of 0 counts as 1.
    const PrintSheet zero = PrintLayout(grid, cols, rows, 68, 37, 0, 0);
    EXPECT_NEAR(zero.scale, 1.0 / 210, 1e-12);
    EXPECT_EQ(std::tuple(zero.cellW, zero.cellH), std::tuple(1, 1));
    EXPECT_EQ(zero.keys.size(), 2u);
}
