// The geometry of the touch layout canvas, without a painter: the scale for a
// client area, the pixel rectangles of keys, marks and screen tabs, the cell
// rectangle under two mouse points, the caption layout of a key (over the
// unscaled cells, so a key holds the same text at every scale), the place of
// a graphic-button image and the key rectangles of a printed sheet.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace touch {

struct TTouchCell;

// A pixel rectangle with the edges of the drawing calls: right and bottom
// are the coordinates the outline runs to.
struct PixRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const PixRect &) const = default;
};

struct CellRange {
    int left = 1, top = 1, right = 1, bottom = 1;
    bool single() const { return left == right && top == bottom; }
    bool operator==(const CellRange &) const = default;
};

// One of the 18 key sizes 16 * w + h (w 1..3, h 1..6).
bool IsKeySize(int sizeCode);

// The canvas at one scale.
struct CanvasScale {
    double scale = 1;
    int cellW = 1, cellH = 1, margin = 1;   // scaled cell and caption margin, at least 1
    int strip = 0;                          // height of the screen-tab strip (cashier station), else 0
    int tabW = 0;                           // width of one of the three screen tabs
    int cols = 0, rows = 0;                 // grid cells
    bool cashier = false;
    int canvasRows() const { return rows + (cashier ? 8 : 0); }
    int clientWidth() const { return cellW * cols; }
    int clientHeight() const { return cellH * canvasRows(); }
};

// The smaller of the two ratios of the client area to the unscaled layout
// (eight more rows for the tab strip of the cashier station); sizes of 0 count as 1.
CanvasScale ScaleCanvas(int width, int height, int cols, int rows, double cellWidth, double cellHeight,
                        bool cashier);

// The key anchored at (col, row) (its bottom-left cell) of a size code.
PixRect KeyRect(const CanvasScale &c, int col, int row, int sizeCode);
// Screen tab n (1..3) of the strip.
PixRect TabRect(const CanvasScale &c, int tab);
// The selection mark of a cell range, or of a screen tab (tab 1..3).
PixRect MarkRect(const CanvasScale &c, const CellRange &cells, int tab);

// The cell rectangle between the press point (x0, y0) and the point of the
// current event (x1, y1). In the cashier-station layout Bottom is a grid
// row; Top is a grid row while dragging and a canvas row otherwise.
struct MouseCells {
    CellRange cells;
    int screenTab = 0;        // 1..3: the event point lies on that tab
    bool inStrip = false;     // the event point lies in the tab strip
};
MouseCells ModRectKeySel(const CanvasScale &c, int x0, int y0, int x1, int y1, bool dragging);

// ---- caption layout ----------------------------------------------------------

struct CaptionInput {
    std::string caption;       // bytes of the caption
    bool large = false;
    int w = 1, h = 1;          // key size in cells
    double cellWidth = 68, cellHeight = 37;
    bool imageKey = false;     // ImageNo > 0 (and not the table plan's image list)
    bool noLargeOnImage = false;   // option bit 3
    bool oneLineOnImage = false;   // bit 4
    bool rightOnImage = false;     // bit 5
    bool bottomOnImage = false;    // bit 6
    bool kanji99 = false;      // kanji mode 99
    bool option1390 = false;   // double-byte counting on
    char doubleWidthChar = '_';
};

// One character as drawn: its bytes and its cell in pixels.
struct CaptionGlyph {
    std::string bytes;
    PixRect cell;
};

struct CaptionLayout {
    int charW = 8, charH = 16;        // character cell used (unscaled)
    int perLine = 0, lines = 0;       // characters a line, lines drawn
    int linesThatFit = 0;
    bool largeCell = false;           // the large cell is used
    bool clearLarge = false;          // the caption does not fit large: the key's Large goes
    int fontHeight = 1, fontWidth = 1;   // pixels of the base font
    std::vector<CaptionGlyph> glyphs;
};

// Characters of a caption: a double-byte pair is one, a pair with the width
// mark and a blank two, any other byte one.
int CaptionCharCount(std::string_view caption, char doubleWidthChar);

// The caption of a key drawn into key (pixels) at scale s.
CaptionLayout LayoutCaption(const CaptionInput &in, const PixRect &key, double s);

// ---- graphic-button images ----------------------------------------------------

// Where a picture of bmpW x bmpH goes in a key of w x h cells: over the whole
// key when it is at least one image unit in size, else at its own proportions
// scaled by the cell size, at the left of a centred cell ("00") or centred.
PixRect ImagePlace(const PixRect &key, int w, int h, int bmpW, int bmpH, int unitW, int unitH,
                   std::string_view align);

// ---- the printed sheet -----------------------------------------------------------

struct PrintedKey {
    int col = 0, row = 0, w = 0, h = 0;
    PixRect rect;
};
struct PrintSheet {
    double scale = 1;
    int cellW = 1, cellH = 1;
    std::vector<PrintedKey> keys;
};
// The keys of a layout on a page of pageW x pageH printer pixels (0 counts as
// 1), column by column, at the largest scale that fits; cells that hold no
// key size are left out.
PrintSheet PrintLayout(const std::vector<TTouchCell> &grid, int cols, int rows, double cellWidth,
                       double cellHeight, int pageW, int pageH);

} // namespace touch
