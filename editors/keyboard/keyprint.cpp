/*
 * Turns a key sheet into positioned keys for a printed page and paints them to scale. A keyboard's
 * family, kind, type and sorted flag pick a routine, whose inch sizes go with the output
 * resolution into the layout; that yields anchors with page numbers, which the painting code
 * combines with each cell's shape. Anchors leave out the shift that some shapes need, so the
 * rectangle query and the painter both apply the same helper. The plate outline has to be painted
 * before the keys, because a filled plate would cover them. No state is kept between calls.
 */
#include "editors/keyboard/keyprint.h"

#include "editors/keyboard/keysheetpainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>

namespace keyboard {

namespace {

constexpr int kClassic = 0, kVesh3 = 1, kKelv = 2;

bool strokeKind(int kind) { return kind == 1 || kind == 3; }

PrintRoutine flat(PrintOutline o, PrintLayoutKind k, double x0, double y0, double pitch, double s, double l)
{
    return {o, k, x0, y0, 0, pitch, s, l};
}

// Sorted keys are packed edge to edge, so pitch stays 0 and the origin of 10 is in device units.
// The unsorted form has border 1, which leaves out the outermost ring of sheet cells.
PrintRoutine strokeRoutine(bool sorted)
{
    if (sorted)
        return {PrintOutline::None, PrintLayoutKind::Sort, 10, 10, 0, 0, 0.508, 1.256};
    return {PrintOutline::None, PrintLayoutKind::NoSort, 0.266, 0.04, 1, 0.748, 0.508, 1.256};
}

const PrintRoutine kMorv60 = flat(PrintOutline::Morv60, PrintLayoutKind::NoSort, 0.266, 0.04, 0.63, 0.63, 1.26);
const PrintRoutine kMorv40 = flat(PrintOutline::Morv40, PrintLayoutKind::NoSort, 0.244, 0.299, 0.61, 0.551, 1.161);
// The pitch here serves the columns only; PrintKeys puts in its own row pitch for NoSortYant.
const PrintRoutine kYant56 = flat(PrintOutline::Yant56, PrintLayoutKind::NoSortYant, 0.178, 0.216, 0.588, 0.571, 1.182);
const PrintRoutine kFosk57 = flat(PrintOutline::Fosk57, PrintLayoutKind::NoSortFosk, 0.19, 0.27, 0.596, 0.58, 1.182);
const PrintRoutine kWend5h = flat(PrintOutline::Wend5h, PrintLayoutKind::NoSort, 0.17, 0.21, 0.61, 0.609, 1.181);
const PrintRoutine kKelvFlat = flat(PrintOutline::Kelv, PrintLayoutKind::NoSort, 0.266, 0.226, 0.61, 0.571, 1.181);

// The anchor moved so that the key covers the cells its shape names.
void shiftAnchor(int shape, double s, double l, const PrintUnits &u, int &x, int &y)
{
    // The step l - s is how far a large key reaches past a small one. On Morv60 it is 1.26 - 0.63
    // = 0.63, one pitch, so the corner lands on that of the neighbouring cell. Shapes not listed
    // keep their anchor.
    if (shape == ksDoubleRight || shape == ksQuadRightUpper || shape == ksQuadRightUnder)
        x += u.x(l - s);
    if (shape == ksDoubleLower || shape == ksQuadRightUnder || shape == ksQuadLeftUnder)
        y += u.y(l - s);
}

} // namespace

// A default PrintRoutine, with layout None, stands for an unsupported combination. Only stroke
// kinds react to sorted; flat plates return the same routine either way. Any family other than 0
// and 1 ends in the Kelv table. For example, family 1 with type 7 gives kFosk57 for kind 0 but a
// stroke routine for kind 1.
PrintRoutine PrintRoutineFor(int family, int kind, int type, bool sorted)
{
    const bool stroke = strokeKind(kind);
    if (family == kClassic) {
        if (stroke)
            return type == 0 || type == 1 || type == 4 ? strokeRoutine(sorted) : PrintRoutine{};
        return type == 0 ? kMorv60 : type == 1 ? kMorv40 : type == 4 ? kYant56 : PrintRoutine{};
    }
    if (family == kVesh3) {
        if (stroke)
            return type >= 0 && type <= 7 && type != 3 ? strokeRoutine(sorted) : PrintRoutine{};
        switch (type) {
        case 0: return kMorv60;
        case 1: return kMorv40;
        case 2: return kKelvFlat;
        case 4: return kYant56;
        case 5:
        case 7: return kFosk57;
        case 6: return kWend5h;
        default: return {};
        }
    }
    if (type == 2) {
        switch (kind) {
        case 0: return kKelvFlat;
        case 2: return kMorv60;
        case 1:
        case 3: return strokeRoutine(sorted);
        default: return {};
        }
    }
    if (type == 6)
        return kind == 0 ? kWend5h : kind == 1 ? strokeRoutine(sorted) : PrintRoutine{};
    return {};
}

bool PrintLandscape(int family, int kind, int type, bool sorted)
{
    if (sorted)
        return false;
    if (family == kClassic)
        return type == 1;
    if (family == kVesh3)
        return type == 1 || type == 2;
    return type == 2 && (kind == 0 || kind == 1);
}

// Each side is either s or l, truncated on its own. With the stroke sizes at 600 dpi a
// ksDoubleLeft key is 753 by 304. A shape in neither list gets l both ways, so callers filter out
// cells without a key first.
QSize KeyOuterSize(int shape, double s, double l, const PrintUnits &u)
{
    const bool narrow = shape == ksSingle || shape == ksDoubleUpper || shape == ksDoubleLower;
    const bool low = shape == ksSingle || shape == ksDoubleLeft || shape == ksDoubleRight;
    return QSize(narrow ? u.x(s) : u.x(l), low ? u.y(s) : u.y(l));
}

// The grid layouts return one entry per cell inside the border, even for cells without a key;
// PrintedKeyRect and DrawPrintedKey skip those later. The packed layout lists only cells whose
// shape has a sortT call below.
std::vector<PrintedKey> PrintKeys(const KeySheet &sheet, const PrintRoutine &r, const PrintUnits &u, int pageW,
                                  int pageH)
{
    std::vector<PrintedKey> keys;
    const int cols = sheet.cols(), rows = sheet.rows();
    if (r.layout == PrintLayoutKind::None || sheet.empty())
        return keys;
    if (r.layout != PrintLayoutKind::Sort) {
        const int b = r.border;
        const int x0 = u.x(r.x0), y0 = u.y(r.y0);
        const double rowPitch = r.layout == PrintLayoutKind::NoSortYant ? 0.673 : r.pitch;
        for (int row = b + 1; row <= rows - b; ++row)
            for (int col = b + 1; col <= cols - b; ++col) {
                PrintedKey k{col, row, 0, 0, r.s, 0};
                if (r.layout == PrintLayoutKind::NoSortFosk) {
                    k.x = col == b + 1 ? x0 + u.x(0.629) : x0 + u.x(r.s) + u.x(0.629 * (col - 1 - b));
                    // Replaces r.s as the drawn size, so later steps must take the small size from
                    // the key and not from the routine.
                    k.s = 0.629;
                } else {
                    // Adding s turns the cell's left edge into the right-hand anchor. Each term is
                    // truncated separately: column 3 of Yant56 at 600 dpi is 106 + 342 + 705 =
                    // 1153.
                    k.x = x0 + u.x(r.s) + u.x(r.pitch * (col - 1 - b));
                }
                k.y = y0 + u.y(r.s) + u.y(rowPitch * (row - 1 - b));
                keys.push_back(k);
            }
        return keys;
    }

    // Packed by shape, left to right, with page breaks.
    const double s = r.s, l = r.l;
    const int x0 = int(r.x0), y0 = int(r.y0);
    int page = 0;
    // Places all keys of one shape in sheet order, starting at x, y, and returns where the next
    // free key would start. Here x, y is the top left of the slot, while ax, ay is the anchor that
    // gets stored. The page counter is shared with incY, so both kinds of page break number the
    // same sequence.
    auto sortT = [&](int shape, int x, int y) -> std::pair<int, int> {
        const QSize size = KeyOuterSize(shape, s, l, u);
        const int w = size.width(), h = size.height();
        int ax = x + ((shape == 20 || shape == 40 || shape == 43) ? u.x(l) : u.x(s));
        if (y + h > pageH) {
            ++page;
            y = y0;
        }
        // These shapes get the full l down to their anchor. The others get s, and shiftAnchor adds
        // the rest for those that reach lower.
        const bool tallAnchor = shape == 25 || shape == 40 || shape == 41;
        int ay = y + (tallAnchor ? u.y(l) : u.y(s));
        for (int row = 1; row <= rows; ++row)
            for (int col = 1; col <= cols; ++col) {
                if (sheet.at(col, row).Shape != shape)
                    continue;
                keys.push_back({col, row, ax, ay, s, page});
                x += w;
                ax += w;
                // Wraps as soon as the next key would not fit, so the slot handed to the following
                // group is already usable. With 304-wide keys from x0 = 10 on a page 4800 wide, 15
                // fit in a row, ending at 4570; a 16th would end at 4874.
                if (x + w > pageW) {
                    x = x0;
                    // Repeats the starting offset for a fresh row: for shapes not named here, w is
                    // itself the distance from slot edge to anchor.
                    ax = x0 + ((shape == 21 || shape == 41 || shape == 42) ? u.x(s) : w);
                    y += h;
                    ay += h;
                    if (y + h > pageH) {
                        ++page;
                        ay = y0 + (tallAnchor ? u.y(l) : u.y(s));
                        y = y0;
                    }
                }
            }
        return {x, y};
    };
    // Closes a partly filled row by moving down one row height, or starts a new page when that
    // would pass the bottom edge.
    auto incY = [&](int y, int step) {
        if (pageH >= y + step)
            return y + step;
        ++page;
        return y0;
    };
    auto [x, y] = sortT(10, x0, y0);
    // If x is back at x0, the row was either unused or already wrapped by sortT, and stepping
    // again would leave an empty row.
    if (x != x0)
        y = incY(y, u.y(s));
    std::tie(x, y) = sortT(20, x0, y);
    // Continues in the same row as the previous shape. Shapes sharing a row need equal outer
    // sizes, since the room for this key was checked with the earlier shape's width.
    std::tie(x, y) = sortT(21, x, y);
    if (x != x0)
        y = incY(y, u.y(s));
    std::tie(x, y) = sortT(25, x0, y);
    std::tie(x, y) = sortT(26, x, y);
    if (x != x0)
        y = incY(y, u.y(l));
    std::tie(x, y) = sortT(40, x0, y);
    std::tie(x, y) = sortT(41, x, y);
    std::tie(x, y) = sortT(42, x, y);
    sortT(43, x, y);
    return keys;
}

// Must match DrawPrintedKey in shift and size to cover the same area. A missing cell or one
// without a key gives a null rectangle. QRect includes both corners, so its width() is one more
// than the outer width.
QRect PrintedKeyRect(const KeySheet &sheet, const PrintedKey &k, double l, const PrintUnits &u)
{
    const TKeyCell *cell = sheet.cell(k.col, k.row);
    if (!cell || cell->Shape == ksNoKey || cell->Shape == ksOutside)
        return {};
    int x = k.x, y = k.y;
    shiftAnchor(cell->Shape, k.s, l, u, x, y);
    const QSize size = KeyOuterSize(cell->Shape, k.s, l, u);
    return QRect(QPoint(x - size.width(), y - size.height()), QPoint(x, y));
}

// Flat plates are tested against fixed inch sizes, stroke sheets against their key sizes. A page
// of exactly the minimum passes. At 11.7 inches wide, flat type 1 passes its 11.6, while Vesh3
// type 2 needs 12.1 and reports Width. Combinations without a test, such as flat type 4, return an
// empty list.
std::vector<PaperTest> PaperSizeFailures(int family, int kind, int type, bool sorted, int cols, int rows,
                                         int pageW, int pageH, const PrintUnits &u)
{
    std::vector<PaperTest> out;
    const double h = pageH / u.dpiY, w = pageW / u.dpiX;
    auto test = [&](double minH, double minW) {
        if (h < minH)
            out.push_back(PaperTest::Height);
        if (w < minW)
            out.push_back(PaperTest::Width);
    };
    const bool stroke = strokeKind(kind);
    bool strokeTest = false;
    if (family == kClassic || family == kVesh3) {
        if (!stroke) {
            if (type == 0)
                test(8.5, 8.1);
            else if (type == 1)
                test(6.5, 11.6);
            else if (family == kVesh3 && type == 2)
                test(7.2, 12.1);
        } else {
            strokeTest = family == kClassic ? (type == 0 || type == 1) : (type >= 0 && type <= 2);
        }
    } else {
        if ((type == 2 || type == 6) && kind == 0)
            test(7.2, 12.1);
        else if (type == 2 && kind == 2)
            test(8.5, 8.1);
        else if ((type == 2 && (kind == 1 || kind == 3)) || (type == 6 && kind == 1))
            strokeTest = true;
    }
    if (strokeTest) {
        if (sorted) {
            // Packed keys can wrap and break pages, so the page only has to hold one key of the
            // large size, the 1.256 set in strokeRoutine.
            if (pageH < u.y(1.256))
                out.push_back(PaperTest::Height);
            if (pageW < u.x(1.256))
                out.push_back(PaperTest::Width);
        } else {
            // The 2 is the border ring, one cell on each side, and 0.748 the stroke pitch; both
            // must follow strokeRoutine. Ten columns need 8 * 0.748 = 5.984 inches.
            if (pageH < (rows - 2) * 0.748 * u.dpiY)
                out.push_back(PaperTest::Height);
            if (pageW < (cols - 2) * 0.748 * u.dpiX)
                out.push_back(PaperTest::Width);
        }
    }
    return out;
}

// ---- drawing ------------------------------------------------------------------------------

void DrawOutline(QPainter &p, PrintOutline outline, const PrintUnits &u)
{
    const QColor black(0, 0, 0), grey(128, 128, 128);
    auto rect = [&](const QColor &c, double l, double t, double r, double b) {
        p.setPen(QPen(c, 1));
        p.setBrush(c);
        p.drawRect(QRect(QPoint(u.x(l), u.y(t)), QPoint(u.x(r), u.y(b))));
    };
    p.save();
    switch (outline) {
    case PrintOutline::None: break;
    case PrintOutline::Morv60: {
        // Drawn as a dashed line without fill, unlike the other plates.
        p.setPen(QPen(black, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        const double pts[][2] = {{0, 0},          {0, 7.303},      {0.24, 7.539}, {0.24, 8.37},
                                 {7.851, 8.37},   {7.851, 7.539},  {8.091, 7.303}, {8.091, 0}};
        QPolygon poly;
        for (const auto &pt : pts)
            poly << QPoint(u.x(pt[0]), u.y(pt[1]));
        p.drawPolygon(poly);
        break;
    }
    case PrintOutline::Morv40:
        rect(black, 0, 2.661, 11.551, 6.472);
        rect(black, 6.5, 0, 10.106, 2.661);
        rect(black, 10.106, 1.417, 11.551, 2.661);
        break;
    case PrintOutline::Yant56:
        rect(grey, 0, 2.817, 12.126, 6.48);
        rect(grey, 6.772, 0, 11.102, 2.817);
        rect(grey, 11.102, 0.984, 12.126, 2.817);
        break;
    case PrintOutline::Fosk57: rect(black, 0.03, 0.095, 12.316, 5.14); break;
    case PrintOutline::Wend5h:
        rect(grey, 0, 1.012, 11.928, 5.255);
        rect(grey, 6.615, 0, 11.928, 1.012);
        break;
    case PrintOutline::Kelv: {
        rect(black, 0, 2.441, 12.066, 7.13);
        rect(black, 6.45, 0, 12.066, 2.441);
        QPolygon tri;
        // Fills the slanted corner between the lower block's top edge and the upper block's left
        // side.
        tri << QPoint(u.x(6.174), u.y(2.441)) << QPoint(u.x(6.45), u.y(2.165)) << QPoint(u.x(6.45), u.y(2.441));
        p.setPen(QPen(black, 1));
        p.setBrush(black);
        p.drawPolygon(tri);
        break;
    }
    }
    p.restore();
}

// Works inward from the bottom-right anchor: frame, background, bands, then symbols, so that each
// layer stays visible on the one before. penWidth must leave hi at -1 or more, because std::clamp
// needs ordered bounds.
void DrawPrintedKey(QPainter &p, const TKeyCell &cell, int x, int y, int penWidth, double s, double l,
                    const PrintUnits &u, const KeyPrintLook &look)
{
    const int shape = cell.Shape;
    if (shape == ksNoKey || shape == ksOutside)
        return;
    shiftAnchor(shape, s, l, u, x, y);
    const QSize size = KeyOuterSize(shape, s, l, u);
    const int w = size.width(), h = size.height();
    const int wi = w - 2 * penWidth, hi = h - 2 * penWidth;
    p.save();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < penWidth; ++k) {
        QPolygon frame;
        frame << QPoint(x - k, y - k) << QPoint(x + k - w, y - k) << QPoint(x + k - w, y + k - h)
              << QPoint(x - k, y + k - h);
        p.drawPolygon(frame);
    }
    const int code = cell.KeyCode & 0xFFFF;
    // right is one past the last inner column, hence the right - 1 in the white fill.
    const int left = x - penWidth - wi, right = x - penWidth + 1, top = y - penWidth - hi;
    // A key without a key-top image is an empty white key inside its frame,
    // as the sheet shows it (the plate around it stays).
    if (!look.line || !look.line(code, 1))
        p.fillRect(QRect(QPoint(left, top), QPoint(right - 1, y - penWidth)), Qt::white);
    // The bands in 64 bits, kept inside the key: no stored size can overflow them.
    long long acc = 0;
    const auto bandEdge = [top, hi](long long shares) {
        return int(std::clamp<long long>(top + (hi + 1LL) * shares / 42, top, top + hi + 1LL));
    };
    for (int n = 1; n <= kKeyTopLines; ++n) {
        const TKeyImgDat1 *d = look.line ? look.line(code, n) : nullptr;
        if (!d)
            break;
        // Edges come from the running sum, not from single heights, so rounding does not pile up
        // and neighbouring bands meet. With hi + 1 = 300, two bands of size 12 end at 85 and 171.
        const int bandTop = bandEdge(acc);
        acc += d->Size;
        const int bandBottom = bandEdge(acc);
        // Colours hold red in the lowest byte: 0x0080FF gives red 255, green 128, blue 0.
        const std::uint32_t bc = d->BackColor, tc = d->Color;
        p.fillRect(QRect(QPoint(left, bandTop), QPoint(right + 1, bandBottom + 1)),
                   QColor(int(bc & 0xFF), int((bc >> 8) & 0xFF), int((bc >> 16) & 0xFF)));
        const int bh = bandBottom - bandTop;
        if (bh <= 0 || d->Text.empty())
            continue;
        const QFont f = SheetFont(d->FontName, bh, d->Style);
        p.setFont(f);
        p.setPen(QColor(int(tc & 0xFF), int((tc >> 8) & 0xFF), int((tc >> 16) & 0xFF)));
        const QString text = SheetText(d->FontName, d->Text);
        // Measured for the painter's device, since a printer's resolution gives other widths than
        // the screen.
        const int tw = QFontMetrics(f, p.device()).horizontalAdvance(text);
        const int a = AlignmentToMemory(d->Alignment);
        const int tx = a == 0 ? left : a == 1 ? right - tw : left + (wi - tw) / 2;
        // The clip cuts text wider than the key; the inner save and restore keep it from affecting
        // later bands and symbols.
        p.save();
        p.setClipRect(QRect(QPoint(left, bandTop), QPoint(right, bandBottom)));
        p.drawText(QRect(tx, bandTop, tw + 2, bh), Qt::AlignLeft | Qt::AlignTop, text);
        p.restore();
    }
    if (look.withSymbols && look.symbol) {
        // Based on the small key size, so symbols are equally large on every shape. With unit 304
        // and the default look, fh is 50 and sp is 14.
        const int unit = u.x(s);
        const int fh = unit * look.symbolSize / 42, sp = unit * look.symbolSpace / 42;
        p.setPen(look.symbolColor);
        for (int slot = 1; slot <= kSymbolSlots; ++slot) {
            const int v = cell.symbol(slot);
            if (v == 0)
                continue;
            const auto [text, font] = look.symbol(v);
            if (text.empty() || fh <= 0)
                continue;
            const QFont f = SheetFont(font, fh);
            p.setFont(f);
            const QString shown = SheetText(font, text);
            const int tw = QFontMetrics(f, p.device()).horizontalAdvance(shown);
            // Slots 1 and 2 go to the left side, later ones to the right; even slots sit one
            // symbol height below odd ones.
            const int tx = slot <= 2 ? left + sp : right - sp - tw;
            const int ty = slot % 2 == 1 ? top + sp : top + fh + sp;
            p.drawText(QRect(tx, ty, tw + 2, fh + 2), Qt::AlignLeft | Qt::AlignTop, shown);
        }
    }
    p.restore();
}

} // namespace keyboard
