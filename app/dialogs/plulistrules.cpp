/*
 * Holds the rules behind the column dialog, free of any user interface. PluListFieldRows turns the
 * field table into rows of caption and code; PluListTicks and PluColumnListOf translate between
 * such rows and the stored code string, and PluListDragRows reorders them. PluColumnMatch takes
 * targets from the same rows or from given titles and pairs them with file headings. A pair is
 * held as Assigned on both sides plus the target's code copied into the source, and Pairs, Result
 * and Result2 read it back through that code.
 */
#include "app/dialogs/plulistrules.h"

#include "common/texttable.h"

#include <algorithm>

namespace orvik {

namespace {

std::string numbered(const std::string &text, int n) { return text + std::to_string(n); }

std::string sectionText(int item) { return common::GetFormText(30, 1, item); }

// Appends the rows of one table entry; an unknown letter adds none. Letters are case-sensitive: N
// and n are different fields. A letter that stands for several columns gets numbered codes, so F
// with a Count of 3 gives F1, F2 and F3, and a Count of 0 gives no row.
void addRows(std::vector<PluListRow> &rows, int mode, bool large, const PluParaEntry &e)
{
    const char L = e.Letter;
    const std::string code(1, L);
    auto add = [&](std::string caption, std::string c) { rows.push_back({std::move(caption), std::move(c)}); };
    auto each = [&](const std::string &caption, int count) {
        for (int n = 1; n <= count; ++n)
            add(numbered(caption, n), numbered(code, n));
    };
    switch (L) {
    // Listed in mode 1 only, so an import has no target for this code.
    case 'R': if (mode == 1) add("PLU Code", "R"); break;
    case 'N': add("PLU Name", "N"); break;
    case 'n': add("PLU Name for KP", "n"); break;
    case 'U': add("PLU Name for Display", "U"); break;
    case 'L':
        if (large) {
            add("Grp", "L");
        } else {
            add("GA", "L1");
            add("GB", "L2");
        }
        break;
    case 'M': add("LM", "M"); break;
    // The smaller models have two prices in every mode. Large ones get three rows in mode 1,
    // captioned from section texts 6 to 8, and nine in the import, all coded from P1 up.
    case 'P':
        if (!large) {
            add("1st Price", "P1");
            add("2nd Price", "P2");
        } else if (mode == 1) {
            for (int n = 1; n <= 3; ++n)
                add(sectionText(5 + n), numbered("P", n));
        } else {
            static const char *names[9] = {"Std Prices 1", "Std Prices 2", "Std Prices 3", "Happy Hour 1", "Happy Hour 2",
                                           "Happy Hour 3", "Evening 1",    "Evening 2",    "Evening 3"};
            for (int n = 1; n <= 9; ++n)
                add(names[n - 1], numbered("P", n));
        }
        break;
    case 'H': add("HL", "H"); break;
    case 'F': each("F", e.Count); break;
    case 'O': add("RP", "O"); break;
    case 'T': add(large ? "Mix & Match Table" : "QD", "T"); break;
    case 'B': add("L.PLU", "B"); break;
    case 'S': add("Stock", "S"); break;
    case 'V': add("Stock Rate#", "V"); break;
    case 'Z': add("Stock Alert", "Z"); break;
    case 'A': add("KDS Category", "A"); break;
    case 'J': each("ID", e.Count); break;
    case 'g': add("Image #", "g"); break;
    // One row with the bare letter in mode 1, but one numbered row per Count in the import; D
    // works the same way.
    case 'C': if (mode == 1) add(sectionText(18), "C"); else each("Cd", e.Count); break;
    case 'D': if (mode == 1) add(sectionText(19), "D"); else each("Cdl", e.Count); break;
    case 'E': add(mode == 1 ? sectionText(20) : "Ext Price", "E"); break;
    case 'G': add(mode == 1 ? sectionText(4) : "Cat", "G"); break;
    case 'I': add(mode == 1 ? sectionText(17) : "Ck", "I"); break;
    case 'K': add(mode == 1 ? sectionText(16) : "KP", "K"); break;
    case 'Q': add(mode == 1 ? sectionText(21) : "Multiple Pound Weight", "Q"); break;
    case 'Y': add(mode == 1 ? sectionText(23) : "Piece Count", "Y"); break;
    default: break;
    }
}

} // namespace

// The order string sets the sequence, and a letter missing from it gets no rows. Mode 1 takes
// every entry with the letter, the other modes only the first.
std::vector<PluListRow> PluListFieldRows(int mode, bool large, std::string_view order,
                                         const std::vector<PluParaEntry> &fields)
{
    std::vector<PluListRow> rows;
    for (char letter : order)
        for (const PluParaEntry &e : fields) {
            if (e.Letter != letter)
                continue;
            addRows(rows, mode, large, e);
            if (mode != 1)
                break;
        }
    return rows;
}

// Reads the stored string from the left, taking off the first row code that fits. With rows R, N,
// L1 and L2, "RXL2" ticks R, drops X and ticks L2. The first row is ticked whatever the string
// says.
std::vector<bool> PluListTicks(const std::vector<PluListRow> &rows, std::string_view columnList)
{
    std::vector<bool> ticks(rows.size(), false);
    if (!ticks.empty())
        ticks[0] = true;
    std::string_view rest = columnList;
    while (!rest.empty()) {
        bool found = false;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::string &c = rows[i].Code;
            // An empty code would match without using up a character, and the loop would not end.
            if (!c.empty() && rest.substr(0, c.size()) == c) {
                ticks[i] = true;
                rest.remove_prefix(c.size());
                found = true;
                break;
            }
        }
        if (!found)
            rest.remove_prefix(1);   // a code of no row: dropped, the scan goes on
    }
    return ticks;
}

// The codes are joined without a separator, so R, N and P1 give "RNP1", the form PluListTicks
// reads back. The string keeps the row order; the ticks do not.
std::string PluColumnListOf(const std::vector<PluListRow> &rows)
{
    std::string s;
    for (const PluListRow &r : rows)
        s += r.Code;
    return s;
}

// Moves the pressed row to the released one, with numbered rows of one letter travelling as a
// block. Returns false, changing nothing, for an index out of range or a release inside the
// pressed block.
bool PluListDragRows(std::vector<PluListRow> &rows, int pressed, int released)
{
    const int n = int(rows.size());
    if (pressed < 0 || pressed >= n || released < 0 || released >= n)
        return false;
    auto blockOf = [&](int i) -> std::pair<int, int> {
        const std::string &c = rows[std::size_t(i)].Code;
        if (c.size() <= 1)
            return {i, 1};
        int first = -1, count = 0;
        for (int k = 0; k < n; ++k)
            if (rows[std::size_t(k)].Code.size() > 1 && rows[std::size_t(k)].Code[0] == c[0]) {
                if (first < 0)
                    first = k;
                ++count;
            }
        // A start and a count describe the block, so this relies on the rows of one letter
        // standing next to each other.
        return {first, count};
    };
    const auto [bs, bc] = blockOf(pressed);
    if (released >= bs && released < bs + bc)
        return false;
    const auto [ts, tc] = blockOf(released);
    std::vector<PluListRow> block(rows.begin() + bs, rows.begin() + bs + bc);
    rows.erase(rows.begin() + bs, rows.begin() + bs + bc);
    // Moving up lands before the target block, moving down lands after it, less the rows just
    // erased. In R, N, L1, L2, M, dragging N onto L2 gives 2 + 2 - 1 = 3, hence R, L1, L2, N, M.
    const int at = ts < bs ? ts : ts + tc - bc;
    rows.insert(rows.begin() + at, block.begin(), block.end());
    return true;
}

// ---- import matching ----------------------------------------------------------------------

PluColumnMatch PluColumnMatch::ForPluImport(bool large, std::string_view order, const std::vector<PluParaEntry> &fields,
                                            const std::vector<std::string> &headings)
{
    PluColumnMatch m;
    for (PluListRow &r : PluListFieldRows(3, large, order, fields))
        m.targets_.push_back({std::move(r.Caption), std::move(r.Code), false});
    // The first heading is passed over, and headings[1] gets number 1. The heading is stored
    // twice: one copy is what the grid shows, the other lets Undo and Reset restore it.
    for (std::size_t i = 1; i < headings.size(); ++i)
        m.sources_.push_back({headings[i], int(i), false, {}, headings[i]});
    return m;
}

PluColumnMatch PluColumnMatch::ForImport(const std::vector<std::string> &titles, const std::vector<std::string> &headings)
{
    PluColumnMatch m;
    // A title is its own code here, so pairs are found again by the title's text.
    for (const std::string &t : titles)
        m.targets_.push_back({t, t, false});
    for (std::size_t i = 0; i < headings.size(); ++i)
        m.sources_.push_back({headings[i], int(i) + 1, false, {}, headings[i]});
    return m;
}

// Pairs the two only if both are free; a paired side has to be released through Undo or Reset
// first. Indexes count from 0, and a refused call changes nothing.
bool PluColumnMatch::Assign(int target, int source)
{
    if (target < 0 || target >= int(targets_.size()) || source < 0 || source >= int(sources_.size()))
        return false;
    Target &t = targets_[std::size_t(target)];
    Source &s = sources_[std::size_t(source)];
    if (t.Assigned || s.Assigned)
        return false;
    t.Assigned = s.Assigned = true;
    s.Code = t.Code;
    s.Shown = t.Caption;
    return true;
}

int PluColumnMatch::Undo(int source)
{
    if (source < 0 || source >= int(sources_.size()) || !sources_[std::size_t(source)].Assigned)
        return -1;
    Source &s = sources_[std::size_t(source)];
    int freed = -1;
    // The target is looked up by the code the source carries, so that code may be cleared only
    // after the loop.
    for (std::size_t i = 0; i < targets_.size(); ++i)
        if (targets_[i].Code == s.Code) {
            targets_[i].Assigned = false;
            freed = int(i);
            break;
        }
    s.Assigned = false;
    s.Code.clear();
    s.Shown = s.Heading;
    return freed;
}

void PluColumnMatch::AutoMatch()
{
    // Headings pair without the blanks around them (" Customer Name" is "Customer Name").
    auto trimmed = [](std::string_view t) {
        const std::size_t first = t.find_first_not_of(' ');
        return first == std::string_view::npos ? std::string_view() : t.substr(first, t.find_last_not_of(' ') - first + 1);
    };
    // Each source takes the first target with the same text, letter case included. A paired source
    // already shows its target's caption, so with distinct captions a pair made by hand comes out
    // the same.
    for (Source &s : sources_)
        for (Target &t : targets_)
            if (trimmed(s.Shown) == trimmed(t.Caption)) {
                t.Assigned = s.Assigned = true;
                s.Code = t.Code;
                s.Shown = t.Caption;
                break;
            }
}

void PluColumnMatch::Reset()
{
    for (Target &t : targets_)
        t.Assigned = false;
    for (Source &s : sources_) {
        s.Assigned = false;
        s.Code.clear();
        s.Shown = s.Heading;
    }
}

// The result follows the order of the targets, not of the file's columns, and leaves unpaired
// targets out.
std::vector<PluColumnMatch::Pair> PluColumnMatch::Pairs() const
{
    std::vector<Pair> out;
    for (const Target &t : targets_) {
        if (!t.Assigned)
            continue;
        for (const Source &s : sources_)
            if (s.Assigned && s.Code == t.Code) {
                out.push_back({t.Caption, t.Code, s.Number});
                break;
            }
    }
    return out;
}

// Each caption ends with a slash, the last one too. With PLU Name paired to source 3 and Cat to
// source 1 this gives "PLU Name/Cat/" and Result2 gives "3/1/". Both walk Pairs(), so entries at
// the same position belong together; without pairs both are empty.
std::string PluColumnMatch::Result() const
{
    std::string r;
    for (const Pair &p : Pairs())
        r += p.Caption + "/";
    return r;
}

std::string PluColumnMatch::Result2() const
{
    std::string r;
    for (const Pair &p : Pairs())
        r += std::to_string(p.Source) + "/";
    return r;
}

} // namespace orvik
