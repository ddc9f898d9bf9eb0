/*
 * Works on the key sheet and on the texts kept for keys, through free functions that hold no state
 * between calls. Pointer positions become a cell rectangle, and a new key shape is laid by first
 * splitting every multi-cell key it would overlap, so that one cell carries a key's shape and the
 * cells it covers are no-key cells. Step lists are turned into each family's hexadecimal record
 * text and back. The rest picks list items from codes, shifts height between the seven lines of a
 * key top, inserts double-width marks and sorts character codes into row kinds.
 */
#include "editors/keyboard/core/keyedit.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace keyboard {

namespace {

// The width is a minimum: a value that needs more digits is not cut, so a caller that wants
// exactly one byte masks with 0xFF first.
std::string hex(unsigned value, int digits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, value);
    return buf;
}

// The whole text as a hexadecimal number; nullopt when it is none.
std::optional<unsigned> hexNumber(std::string_view text)
{
    unsigned value = 0;
    if (text.empty())
        return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The end check refuses trailing characters such as "1G", and a value too large for unsigned
    // arrives as an error code, so both give nullopt and not a partial number.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A position off the sheet reads as ksOutside, which lets callers probe neighbours at the edges
// without a bounds check of their own.
int shapeOf(const KeySheet& sheet, int col, int row)
{
    const TKeyCell* c = sheet.cell(col, row);
    return c ? int(c->Shape) : int(ksOutside);
}

void makeSingle(KeySheet& sheet, int col, int row, std::vector<Cell>& out)
{
    if (TKeyCell* c = sheet.cell(col, row)) {
        c->Shape = ksSingle;
        out.push_back({col, row});
    }
}

}  // namespace

// Takes two opposite corners in any order and gives 1-based cells, both ends included. With
// cellSize 20, x from 5 to 45 gives Left 5/20+1 = 1 and Right 45/20+1 = 3; x = 19 is still column
// 1, x = 20 is column 2.
CellRect ModRectKeySel(int x1, int y1, int x2, int y2, int cellSize, int cols, int rows)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    x1 = std::max(x1, 1);
    y1 = std::max(y1, 1);
    x2 = std::max(x2, 1);
    y2 = std::max(y2, 1);
    // Keeps the divisions below from dividing by zero.
    const int cs = std::max(cellSize, 1);
    CellRect r;
    r.Left = x1 / cs + 1;
    r.Top = y1 / cs + 1;
    r.Right = std::min(x2 / cs + 1, std::max(cols, 1));
    r.Bottom = std::min(y2 / cs + 1, std::max(rows, 1));
    // A press beyond the sheet's edge lands on its last cell.
    r.Left = std::min(r.Left, r.Right);
    r.Top = std::min(r.Top, r.Bottom);
    return r;
}

// Looks at the four corner cells alone; an outside cell within the rectangle or along its edges
// does not count.
bool CornerOutside(const KeySheet& sheet, const CellRect& r)
{
    for (const Cell c : {Cell{r.Left, r.Top}, Cell{r.Right, r.Top}, Cell{r.Left, r.Bottom}, Cell{r.Right, r.Bottom}})
        if (shapeOf(sheet, c.col, c.row) == ksOutside)
            return true;
    return false;
}

// The cells a shape takes besides its own cell (c, r), which holds the shape. They are not checked
// against the sheet, and an empty result means the shape is not a multi-cell one.
std::vector<Cell> CoveredCells(int shape, int c, int r)
{
    switch (shape) {
    case ksDoubleLeft: return {{c - 1, r}};
    case ksDoubleRight: return {{c + 1, r}};
    case ksDoubleUpper: return {{c, r - 1}};
    case ksDoubleLower: return {{c, r + 1}};
    case ksQuadLeftUpper: return {{c - 1, r - 1}, {c - 1, r}, {c, r - 1}};
    case ksQuadRightUpper: return {{c + 1, r - 1}, {c + 1, r}, {c, r - 1}};
    case ksQuadRightUnder: return {{c + 1, r + 1}, {c + 1, r}, {c, r + 1}};
    case ksQuadLeftUnder: return {{c - 1, r + 1}, {c - 1, r}, {c, r + 1}};
    default: return {};
    }
}

// Splits the multi-cell key whose shape is stored at (c, r): that cell and the ones it covered all
// become single keys and are returned, the owner first. A single, no-key or outside cell changes
// nothing, so a covered cell must go through ResSelKeyTyp instead.
std::vector<Cell> ResKeyTyp(KeySheet& sheet, int c, int r)
{
    std::vector<Cell> out;
    std::vector<Cell> order;
    switch (shapeOf(sheet, c, r)) {
    case ksDoubleLeft: order = {{c, r}, {c - 1, r}}; break;
    case ksDoubleRight: order = {{c, r}, {c + 1, r}}; break;
    case ksDoubleUpper: order = {{c, r}, {c, r - 1}}; break;
    case ksDoubleLower: order = {{c, r}, {c, r + 1}}; break;
    case ksQuadLeftUpper: order = {{c, r}, {c - 1, r}, {c - 1, r - 1}, {c, r - 1}}; break;
    case ksQuadRightUpper: order = {{c, r}, {c + 1, r}, {c + 1, r - 1}, {c, r - 1}}; break;
    case ksQuadRightUnder: order = {{c, r}, {c + 1, r}, {c + 1, r + 1}, {c, r + 1}}; break;
    case ksQuadLeftUnder: order = {{c, r}, {c - 1, r}, {c - 1, r + 1}, {c, r + 1}}; break;
    default: return out;
    }
    for (const Cell& x : order)
        makeSingle(sheet, x.col, x.row, out);
    return out;
}

// Splits the key that covers (c, r) from a neighbouring cell. A covered cell does not record its
// owner, so the eight neighbours are searched for a shape that reaches back over it; the first
// match is split and the search ends.
std::vector<Cell> ResSelKeyTyp(KeySheet& sheet, int c, int r)
{
    struct Probe {
        int dc, dr;
        std::vector<int> shapes;
    };
    // Each entry pairs an offset with the shapes that, found there, extend over the cell in
    // question. These must agree with the directions in CoveredCells and ResKeyTyp, so a new
    // multi-cell shape needs an entry in all three.
    static const Probe probes[] = {
        {+1, 0, {20, 40, 43}}, {-1, 0, {21, 41, 42}}, {0, +1, {25, 40, 41}}, {0, -1, {26, 42, 43}},
        {+1, -1, {43}},        {+1, +1, {40}},        {-1, -1, {42}},        {-1, +1, {41}},
    };
    for (const Probe& p : probes) {
        const int s = shapeOf(sheet, c + p.dc, r + p.dr);
        if (std::find(p.shapes.begin(), p.shapes.end(), s) != p.shapes.end())
            return ResKeyTyp(sheet, c + p.dc, r + p.dr);
    }
    return {};
}

ShapeResult ApplyKeyShape(KeySheet& sheet, int c, int r, int shape, std::vector<Cell>* split)
{
    std::vector<Cell> redrawn;
    auto append = [&redrawn](const std::vector<Cell>& v) { redrawn.insert(redrawn.end(), v.begin(), v.end()); };
    // Every exit goes through here, so split is always overwritten, with an empty list when
    // nothing was split.
    auto done = [&](ShapeResult result) {
        if (split)
            *split = redrawn;
        return result;
    };
    TKeyCell* d = sheet.cell(c, r);
    if (!d || d->Shape == ksOutside)
        return done(ShapeResult::Refused);
    if (shape == ksNoKey) {
        if (d->Shape == ksNoKey)
            return done(ShapeResult::Unchanged);
        // Removing the owner of a larger key frees its other cells as single keys; without the
        // split they would stay no-key cells with no owner.
        if (d->Shape != ksSingle)
            append(ResKeyTyp(sheet, c, r));
        d->Shape = ksNoKey;
        return done(ShapeResult::Changed);
    }
    if (shape == ksSingle) {
        // If a key covers this cell, the split has already made it single and the next test is
        // skipped. A no-key cell that nothing covers is just set to single below.
        if (d->Shape == ksNoKey)
            append(ResSelKeyTyp(sheet, c, r));
        if (d->Shape != ksSingle)
            append(ResKeyTyp(sheet, c, r));
        d->Shape = ksSingle;
        return done(ShapeResult::Changed);
    }
    std::vector<Cell> others = CoveredCells(shape, c, r);
    if (others.empty())
        return done(ShapeResult::Refused);
    // Checked before any cell is touched, so a refused shape leaves the sheet as it was. It also
    // makes the unchecked at() further down valid.
    for (const Cell& a : others)
        if (shapeOf(sheet, a.col, a.row) == ksOutside)
            return done(ShapeResult::Refused);
    std::vector<Cell> all = others;
    all.push_back({c, r});
    // Covered cells release their owners first, then owners among the target cells are split. For
    // a double-right key at (2, 1) where (3, 1) is covered by a double-left key at (4, 1), both
    // (3, 1) and (4, 1) become single here, and (3, 1) is then covered anew while (4, 1) stays
    // single.
    for (const Cell& a : all)
        if (shapeOf(sheet, a.col, a.row) == ksNoKey)
            append(ResSelKeyTyp(sheet, a.col, a.row));
    for (const Cell& a : all)
        if (shapeOf(sheet, a.col, a.row) != ksSingle)
            append(ResKeyTyp(sheet, a.col, a.row));
    for (const Cell& a : others)
        sheet.at(a.col, a.row).Shape = ksNoKey;
    d->Shape = std::uint8_t(shape);
    return done(ShapeResult::Changed);
}

// ---- steps ----------------------------------------------------------------------

std::string EncodeSteps(FamilyId family, const std::vector<int>& codes, int recordBytes)
{
    std::string text;
    switch (family) {
    case FamilyId::Classic:
        for (int code : codes)
            text += hex(unsigned(code) & 0xFF, 2);
        if (recordBytes >= 0)
            while (text.size() < std::size_t(2 * recordBytes))
                text += "00";
        break;
    case FamilyId::Vesh3:
        for (int code : codes)
            text += hex(unsigned(code) & 0xFF, 2) + hex((unsigned(code) >> 8) & 0xFF, 2);
        if (recordBytes >= 0)
            while (text.size() < std::size_t(2 * recordBytes))
                text += "0000";
        break;
    case FamilyId::Kelv:
        text = "M";
        for (int code : codes)
            text += hex(unsigned(code) & 0xFF, 2) + hex((unsigned(code) >> 8) & 0xFF, 2) + "/";
        if (recordBytes >= 0)
            while (text.size() < std::size_t(5 * recordBytes))
                text += "0000/";
        break;
    }
    return text;
}

// The reverse of EncodeSteps. The first zero or unreadable group ends the list, which drops the
// padding, so a zero code cannot stand inside a list. "M2301/0000/" gives the single step 0x0123.
std::vector<int> DecodeSteps(FamilyId family, std::string_view text)
{
    std::vector<int> steps;
    if (family == FamilyId::Kelv) {
        if (text.empty())
            return steps;
        text.remove_prefix(1);  // the record's tag letter
        while (!text.empty()) {
            const std::size_t slash = text.find('/');
            const std::string_view group = text.substr(0, slash);
            std::optional<unsigned> value;
            if (group.size() == 4) {
                const std::string swapped = std::string(group.substr(2, 2)) + std::string(group.substr(0, 2));
                value = hexNumber(swapped);
            }
            if (!value || *value == 0)
                break;
            steps.push_back(int(*value));
            if (slash == std::string_view::npos)
                break;
            text.remove_prefix(slash + 1);
        }
        return steps;
    }
    const std::size_t width = family == FamilyId::Classic ? 2 : 4;
    for (std::size_t i = 0; i + width <= text.size(); i += width) {
        std::string digits(text.substr(i, width));
        if (width == 4)
            digits = digits.substr(2, 2) + digits.substr(0, 2);
        const std::optional<unsigned> value = hexNumber(digits);
        if (!value || *value == 0)
            break;
        steps.push_back(int(*value));
    }
    return steps;
}

// ---- look-ups ---------------------------------------------------------------------

std::string PadLeft(std::string_view text, int width, char fill)
{
    std::string s(text);
    if (int(s.size()) < width)
        s.insert(0, std::size_t(width) - s.size(), fill);
    return s;
}

// The combo item is the list index less one. A clerk at index 3 gives item 2; index 0, an unknown
// code or an index above comboCount falls back to item 0. The plain decimal text is tried before
// the padded one.
int KelvClerkItem(int clerkCode, const std::vector<std::string>& clerkCodes, int comboCount)
{
    auto find = [&clerkCodes](const std::string& text) -> int {
        const auto it = std::find(clerkCodes.begin(), clerkCodes.end(), text);
        return it == clerkCodes.end() ? -1 : int(it - clerkCodes.begin());
    };
    const std::string text = std::to_string(clerkCode);
    int e = find(text);
    if (e < 0)
        e = find(PadLeft(text, 4));
    if (e <= 0 || e > comboCount)
        e = 1;
    return e - 1;
}

int HexNumberItem(std::string_view hexText, int comboCount)
{
    const std::optional<unsigned> value = hexNumber(hexText);
    // The wider signed type keeps n - 1 negative for a value of 0, where unsigned arithmetic would
    // wrap. "0A" gives item 9, and unreadable text counts as 1, item 0.
    const long long n = value ? (long long)*value : 1;
    if (n - 1 < 0 || n - 1 >= comboCount)
        return 0;
    return int(n - 1);
}

// High byte first, unlike the step codes: 26 in 2 bytes gives "001A". A negative number is written
// as 0.
std::string HexNumber(int n, int bytes)
{
    return hex(unsigned(std::max(n, 0)), 2 * std::max(bytes, 1));
}

// ---- key-top sizes and double width ------------------------------------------------------

int ModSize(const std::array<int, 7>& sizes, const std::array<bool, 7>& emptyText, bool largest, int excepted)
{
    for (int pass = 0; pass < 2; ++pass) {
        int pick = -1;
        for (int k = 1; k <= 7; ++k) {
            if (k == excepted || (pass == 0 && !emptyText[std::size_t(k - 1)]))
                continue;
            const int s = sizes[std::size_t(k - 1)];
            if (largest) {
                if (s > 0 && (pick < 0 || s > sizes[std::size_t(pick - 1)]))
                    pick = k;
            } else if (s < 42 && (pick < 0 || s < sizes[std::size_t(pick - 1)])) {
                pick = k;
            }
        }
        if (pick > 0)
            return pick;
    }
    return -1;
}

void SizeChange(std::array<int, 7>& sizes, const std::array<bool, 7>& emptyText, int c, int n)
{
    if (c < 1 || c > 7)
        return;
    int delta = sizes[std::size_t(c - 1)] - n;
    while (delta != 0) {
        const int l = ModSize(sizes, emptyText, delta < 0, c);
        if (l < 0)
            break;  // sizes that do not add up to 42: nothing left to move
        const int s = sizes[std::size_t(l - 1)];
        int t = s + delta;
        // The line cannot cover the whole amount: it goes to 0 and the remainder, still negative,
        // is taken from the next pick.
        if (t < 0) {
            delta = s + delta;
            t = 0;
        } else {
            delta = 0;
        }
        sizes[std::size_t(l - 1)] = t;
    }
    sizes[std::size_t(c - 1)] = n;
}

// Puts the mark after each selected character except spaces, which pass unmarked. With mark "*",
// "AB C" fully selected becomes "A*B* C*" if maxLength allows; with maxLength 6 only A and B are
// handled, giving "A*B* C".
std::string MarkDoubleWidth(std::string_view text, const common::SelectedBytes& selection, char mark,
                            std::size_t maxLength)
{
    std::string t(text);
    const std::size_t start = std::size_t(std::clamp(selection.start, 0, int(t.size())));
    // The characters that lie inside the text, shortened to the room left.
    std::vector<int> chars;
    std::size_t selected = 0;
    for (const common::SelectedChar& c : selection.chars) {
        if (c.bytes <= 0 || start + selected + std::size_t(c.bytes) > t.size())
            break;
        chars.push_back(c.bytes);
        selected += std::size_t(c.bytes);
    }
    // Reserves one extra byte per selected byte, so the result cannot outgrow maxLength through
    // marking. Characters are dropped from the end, and a text already too long gets no marks.
    while (!chars.empty() && maxLength < t.size() + selected) {
        selected -= std::size_t(chars.back());
        chars.pop_back();
    }
    std::string marked;
    std::size_t at = start;
    for (const int n : chars) {
        const std::string_view ch = std::string_view(t).substr(at, std::size_t(n));
        marked += ch;
        if (ch != " ")
            marked += mark;
        at += std::size_t(n);
    }
    t.replace(start, selected, marked);
    return t;
}

// ---- the character grid ----------------------------------------------------------------

CharRowKind CharRowKindOf(int code, const std::string& table)
{
    const int i = code - 32;
    const int ch = i >= 0 && i < int(table.size()) ? int(static_cast<unsigned char>(table[std::size_t(i)])) : 0;
    if (code < 32 || code == 127 || ch == 2)
        return CharRowKind::Grey;
    return ch == 1 ? CharRowKind::Marked : CharRowKind::Plain;
}

}  // namespace keyboard
