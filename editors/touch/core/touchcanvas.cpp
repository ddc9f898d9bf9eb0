/*
 * Works out the pixel geometry of the touch canvas and does no drawing itself. ScaleCanvas turns a
 * client size into whole-pixel cells, and the key, tab, mark and mouse functions convert between
 * those cells and pixels, counting columns and rows from 1. LayoutCaption breaks a caption into
 * placed glyphs inside a key's rectangle, and ImagePlace fits a picture into one. PrintLayout
 * scales a whole grid to a page on its own, without a CanvasScale. The functions share no state:
 * each result depends on the arguments alone.
 */
#include "touchcanvas.h"

#include "touchlayout.h"
#include "touchstate.h"

#include <algorithm>
#include <cmath>

namespace touch {

namespace {

int atLeast1(int v) { return v < 1 ? 1 : v; }
// Whole pixels, held to what an int takes (a scale without bound gives no pixel count of its own).
int trunc(double v)
{
    if (!std::isfinite(v))
        return 0;
    // The clamp comes before the cast because converting a double outside int's range is
    // undefined.
    return int(std::clamp(std::trunc(v), -1e9, 1e9));
}
// A cell size of a layout that has none (0, negative or no number) counts as 1.
double cellSize(double v) { return std::isfinite(v) && v > 0 ? v : 1.0; }
// Rounds up for non-negative a: 17 bytes at 8 a line need 3 lines, 0 bytes need none.
int ceilDiv(int a, int b) { return b <= 0 ? 0 : (a + b - 1) / b; }

// The casts matter where char is signed: a byte such as 0xB0 would otherwise compare as negative
// and never count as a lead byte.
bool isPair(std::string_view s, size_t i)
{
    return i + 1 < s.size() && uint8_t(s[i]) >= 0xA4 && uint8_t(s[i + 1]) >= 0x40;
}
bool widthMarked(std::string_view s, size_t i, char mark)
{
    return i + 1 < s.size() && s[i] == mark && s[i + 1] == ' ';
}

} // namespace

// The high four bits are the width in cells and the low four the height: 0x23 is 2 wide and 3
// high. Codes such as 0x40 or 0x17 are refused.
bool IsKeySize(int code)
{
    const int w = code / 16, h = code % 16;
    return code >= 0 && code < 256 && w >= 1 && w <= 3 && h >= 1 && h <= 6;
}

CanvasScale ScaleCanvas(int width, int height, int cols, int rows, double cellWidth, double cellHeight,
                        bool cashier)
{
    cellWidth = cellSize(cellWidth);
    cellHeight = cellSize(cellHeight);
    CanvasScale c;
    c.cols = std::max(cols, 1);
    c.rows = std::max(rows, 1);
    c.cashier = cashier;
    auto atScale = [&](double scale) {
        CanvasScale s = c;
        s.scale = scale;
        s.cellW = atLeast1(trunc(cellWidth * scale));
        s.cellH = atLeast1(trunc(cellHeight * scale));
        s.margin = atLeast1(trunc(kCapMargin * scale));
        // Built from the truncated cell height so that the strip is exactly eight cell rows deep
        // and the grid below it starts on a row boundary.
        s.strip = cashier ? 8 * trunc(scale * cellHeight) : 0;
        s.tabW = trunc(scale * cellWidth) * s.cols / 3;
        return s;
    };
    const double w = std::max(width, 1), h = std::max(height, 1);
    const double hr = w / (c.cols * cellWidth);
    const double vr = h / (c.canvasRows() * cellHeight);
    // The smaller ratio is taken so that the canvas fits in both directions.
    const CanvasScale fitted = atScale(hr >= vr ? vr : hr);
    // A client that already is whole cells of some scale (a window this
    // scaling sized before, reopened or moved) keeps those cells: scaling by
    // the smaller ratio alone would cut one direction's cells by a pixel and
    // shrink the window at every reopening.
    if (width > 0 && height > 0 && width % c.cols == 0 && height % c.canvasRows() == 0) {
        const int across = width / c.cols, down = height / c.canvasRows();
        if (across != fitted.cellW || down != fitted.cellH) {
            // The least scale that reaches both cell sizes. With 10 columns, 10 canvas rows and 50
            // x 33 cells, a 520 x 340 client has cells of 52 x 34; the smaller ratio 1.0303 would
            // give a width of 51, but 520 / 500 = 1.04 gives 52 and 34 again. The second, slightly
            // larger try covers a product that rounds to just under a whole pixel.
            const double least = std::max(across / cellWidth, down / cellHeight);
            for (double scale : {least, least * (1 + 1e-12)}) {
                const CanvasScale kept = atScale(scale);
                if (kept.cellW == across && kept.cellH == down && kept.strip == (cashier ? 8 * down : 0))
                    return kept;
            }
        }
    }
    return fitted;
}

// The position names the key's bottom left cell, and the key grows upward and to the right. With
// 50 x 40 cells and no strip, size 0x22 at column 2, row 3 spans x 50 to 150 and y 40 to 120.
PixRect KeyRect(const CanvasScale &c, int col, int row, int sizeCode)
{
    const int w = sizeCode / 16, h = sizeCode % 16;
    PixRect r;
    r.left = (col - 1) * c.cellW;
    r.right = (col + w - 1) * c.cellW;
    r.bottom = c.strip + row * c.cellH;
    r.top = r.bottom - h * c.cellH;
    return r;
}

PixRect TabRect(const CanvasScale &c, int tab) { return {(tab - 1) * c.tabW, 0, tab * c.tabW, c.strip}; }

PixRect MarkRect(const CanvasScale &c, const CellRange &cells, int tab)
{
    if (c.cashier && tab >= 1 && tab <= 3)
        return TabRect(c, tab);
    return {(cells.left - 1) * c.cellW + c.margin, c.strip + (cells.top - 1) * c.cellH + c.margin,
            cells.right * c.cellW - c.margin, c.strip + cells.bottom * c.cellH - c.margin};
}

// Divides by the cell sizes, so c must have cells of at least one pixel, as ScaleCanvas makes
// them.
MouseCells ModRectKeySel(const CanvasScale &c, int x0, int y0, int x1, int y1, bool dragging)
{
    MouseCells m;
    // The tab follows the end point of the drag alone. A point exactly on the border between two
    // tabs picks neither, yet still counts as in the strip.
    if (c.cashier && y1 > 0 && y1 < c.strip) {
        const int t = c.tabW;
        if (x1 > 0 && x1 < t)
            m.screenTab = 1;
        else if (x1 > t && x1 < 2 * t)
            m.screenTab = 2;
        else if (x1 > 2 * t && x1 < 3 * t)
            m.screenTab = 3;
        m.inStrip = true;
    }
    // Sorting the corners lets a drag run in any direction, and the floor of 1 keeps one that
    // leaves the left or top edge in the first cell.
    int ax = std::max(std::min(x0, x1), 1), bx = std::max(std::max(x0, x1), 1);
    int ay = std::max(std::min(y0, y1), 1), by = std::max(std::max(y0, y1), 1);
    m.cells.left = std::min(ax / c.cellW + 1, c.cols);
    m.cells.right = std::min(bx / c.cellW + 1, c.cols);
    int bottom = by / c.cellH + 1;
    if (c.cashier && bottom > 8)
        bottom -= 8;
    m.cells.bottom = std::min(bottom, c.rows);
    // The strip's eight rows are taken off the top only while dragging; otherwise top stays a
    // canvas row, hence the cap at canvasRows(). With 40-pixel cells, y = 410 is canvas row 11:
    // bottom becomes 3, and top is 3 in a drag but 11 otherwise.
    int top = ay / c.cellH + 1;
    if (c.cashier && dragging && top > 8)
        top -= 8;
    m.cells.top = std::min(top, c.canvasRows());
    return m;
}

// ---- caption layout ----------------------------------------------------------

int CaptionCharCount(std::string_view s, char mark)
{
    // Counts columns, not bytes: a pair is 1, and a pair followed by the mark and a space is 2 for
    // its four bytes. "A" plus such a marked pair gives 3 from five bytes.
    int n = 0;
    size_t i = 0;
    while (i < s.size()) {
        if (isPair(s, i)) {
            if (widthMarked(s, i + 2, mark)) {
                n += 2;
                i += 4;
            } else {
                n += 1;
                i += 2;
            }
        } else {
            n += 1;
            i += 1;
        }
    }
    return n;
}

CaptionLayout LayoutCaption(const CaptionInput &in, const PixRect &key, double s)
{
    CaptionLayout out;
    const std::string_view text = in.caption;
    const int bytes = int(text.size());
    const bool dbMode = in.kanji99 && in.option1390 && bytes >= 2;
    const bool onImage = in.imageKey;
    const bool noLarge = in.noLargeOnImage && onImage;

    int cw = in.large && !noLarge ? kLargeCharWidth : kCharWidth;
    const int ch = in.large && !noLarge ? kLargeCharHeight : kCharHeight;
    const int n = dbMode ? CaptionCharCount(text, in.doubleWidthChar) : bytes;
    const double availW = in.w * in.cellWidth - 2 * kCapMargin;
    const double availH = in.h * in.cellHeight - 2 * kCapMargin;
    int p = std::max(1, trunc(availW / cw));
    // Lines are first counted in bytes even in dbMode; the character count n serves only the
    // widening test below.
    int m = ceilDiv(bytes, p);
    const int pl = std::max(1, trunc(availW / kLargeCharWidth));
    const int f = trunc(availH / ch);
    out.linesThatFit = f;
    // Too many lines: fall back to the narrow width. The height ch is kept, and clearLarge tells
    // the caller that a large caption did not fit.
    if (m > f) {
        out.clearLarge = in.large;
        cw = kCharWidth;
        p = std::max(1, trunc(availW / cw));
        m = ceilDiv(bytes, p);
    } else if (n <= pl && !noLarge) {
        // A caption short enough for one line of large characters is widened even when large was
        // not asked for; its height stays ch.
        cw = kLargeCharWidth;
        p = pl;
        m = dbMode && n > 0 ? ceilDiv(n, p) : ceilDiv(bytes, p);
    }
    out.largeCell = cw == kLargeCharWidth;
    // The loop below stops after m lines, so the text past the first line is not laid out.
    if (in.oneLineOnImage && onImage && m > 1)
        m = 1;
    out.charW = cw;
    out.charH = ch;
    out.perLine = p;
    out.lines = m;
    const int fh = std::max(1, trunc(ch * s));
    const int fw = std::max(1, trunc(cw * s));
    out.fontHeight = fh;
    out.fontWidth = fw;

    int top = in.bottomOnImage && onImage ? key.bottom - fh * m - 2 : key.top + (key.height() - fh * m) / 2;
    size_t pos = 0;
    for (int line = 0; line < m && pos < text.size(); ++line) {
        const size_t begin = pos;
        int counted = 0;
        // Here the line is filled by characters, so a pair is never split between two lines;
        // otherwise p counts bytes.
        if (dbMode && cw == 16 && text.size() - pos >= 2) {
            while (pos < text.size() && counted < p) {
                if (isPair(text, pos)) {
                    if (widthMarked(text, pos + 2, in.doubleWidthChar)) {
                        pos += 4;
                        counted += 2;
                    } else {
                        pos += 2;
                        counted += 1;
                    }
                } else {
                    pos += 1;
                    counted += 1;
                }
            }
        } else {
            pos = std::min(text.size(), pos + size_t(p));
            counted = int(pos - begin);
        }
        const std::string_view part = text.substr(begin, pos - begin);
        const int width = counted * fw;
        int left;
        if (in.rightOnImage && onImage)
            left = dbMode ? key.right - width : key.right - width - 2;
        else
            left = key.left + (key.width() - width) / 2;
        const int bottom = top + fh;
        size_t i = 0;
        while (i < part.size()) {
            CaptionGlyph g;
            int gw = fw;
            if (in.kanji99 && isPair(part, i)) {
                g.bytes = std::string(part.substr(i, 2));
                // The advances match the width counted for the line. At cw 8 a pair takes 2 * fw
                // for its two bytes and a marked pair 4 * fw for its four; in the 16-wide
                // character mode they take fw and 2 * fw.
                gw = in.option1390 && cw >= 16 ? fw : 2 * fw;
                i += 2;
                if (widthMarked(part, i, in.doubleWidthChar)) {
                    gw *= 2;
                    i += 2;
                }
            } else if (i + 1 < part.size() && part[i + 1] == in.doubleWidthChar && !noLarge) {
                g.bytes = std::string(1, part[i]);
                gw = 2 * fw;
                i += 2;
            } else {
                g.bytes = std::string(1, part[i]);
                i += 1;
            }
            g.cell = {left, top, left + gw, bottom};
            left += gw;
            out.glyphs.push_back(std::move(g));
        }
        top = bottom;
    }
    return out;
}

// ---- images ----------------------------------------------------------------------

PixRect ImagePlace(const PixRect &key, int w, int h, int bmpW, int bmpH, int unitW, int unitH, std::string_view align)
{
    // A picture of at least the unit size in both directions is stretched over the whole key.
    if (bmpW >= unitW && bmpH >= unitH)
        return key;
    w = std::max(w, 1);
    h = std::max(h, 1);
    const double kw = key.width(), kh = key.height();
    // Pixels per picture pixel, taken from one cell of the key so that a small picture keeps its
    // scale on a key of several cells.
    const double fx = (kw / w) / std::max(unitW, 1);
    const double fy = (kh / h) / std::max(unitH, 1);
    const int bw = trunc(bmpW * fx), bh = trunc(bmpH * fy);
    int ox;
    // "00" starts the picture where a centred box one cell wide would start; any other value
    // centres the picture itself. On a key 100 wide and 2 cells across, a picture 30 wide after
    // scaling gets ox 25 or 36.
    if (align == "00")
        ox = w >= 2 ? trunc((kw - trunc(kw / w)) / 2) : 0;
    else
        ox = trunc((kw + 2 - bw) / 2);
    const int oy = trunc((kh + 2 - bh) / 2);
    return {key.left + 2 + ox, key.top + 2 + oy, key.left + 2 + ox + bw - 2, key.top + 2 + oy + bh - 2};
}

// ---- printing ------------------------------------------------------------------------

PrintSheet PrintLayout(const std::vector<TTouchCell> &grid, int cols, int rows, double cellWidth,
                       double cellHeight, int pageW, int pageH)
{
    PrintSheet sheet;
    const double W = std::max(pageW, 1), H = std::max(pageH, 1);
    const double gw = (kCapMargin + cellWidth) * std::max(cols, 1);
    const double gh = (kCapMargin + cellHeight) * std::max(rows, 1);
    // The direction in which the grid is relatively longer than the page sets the scale, so the
    // other one fits too.
    sheet.scale = gw / gh > W / H ? W / gw : H / gh;
    sheet.cellW = atLeast1(trunc(cellWidth * sheet.scale));
    sheet.cellH = atLeast1(trunc(cellHeight * sheet.scale));
    for (int x = 1; x <= cols; ++x)
        for (int y = 1; y <= rows; ++y) {
            // Each grid row has cols + 1 entries, with row 0 and column 0 left unused: with 10
            // columns, column 3 of row 2 is entry 25. A grid shorter than cols and rows promise is
            // skipped past its end.
            const size_t at = size_t(y) * size_t(cols + 1) + size_t(x);
            if (at >= grid.size())
                continue;
            const int code = grid[at].SizeCode;
            if (!IsKeySize(code))
                continue;
            PrintedKey k;
            k.col = x;
            k.row = y;
            k.w = code / 16;
            k.h = code % 16;
            // As in KeyRect, y is the key's bottom row; the whole sheet is moved by one pixel
            // right and down.
            k.rect = {(x - 1) * sheet.cellW + 1, (y - k.h) * sheet.cellH + 1, (x - 1 + k.w) * sheet.cellW + 1,
                      y * sheet.cellH + 1};
            sheet.keys.push_back(k);
        }
    return sheet;
}

} // namespace touch
