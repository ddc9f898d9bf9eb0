/*
 * Turns the text of key position runs into one table per layout and sheet kind, and looks up
 * entries by record number. The first call of PositionTable expands the whole text; the result is
 * then kept for the life of the program, so the references handed out stay valid. The text is
 * taken line by line: a "position" line picks the table to fill, run lines put cells into it, and
 * "end" closes it. Text that cannot be read, or a missing table, ends that first call with
 * std::logic_error.
 */
#include "editors/keyboard/core/keypositions.h"

#include "editors/keyboard/core/keydata.h"

#include <charconv>
#include <map>
#include <stdexcept>
#include <string>

namespace keyboard {

namespace {

// The order must follow the KeyLayout enumerators, since a name's index here is both the enum
// value in LayoutName and the key of its tables.
const char* const kLayoutNames[kLayoutCount] = {"Morv60", "Morv40", "Kelv", "Drib54", "Yant56", "Fosk57", "Wend5h"};

// Reads numbers and words off one run line, left to right.
class RunReader {
public:
    explicit RunReader(std::string_view text) : text_(text) {}

    // Takes the leading digits and leaves the rest for the next step. On failure neither value nor
    // the remaining text changes.
    bool number(int& value)
    {
        const auto [end, ec] = std::from_chars(text_.data(), text_.data() + text_.size(), value);
        if (ec != std::errc())
            return false;
        text_.remove_prefix(std::size_t(end - text_.data()));
        return true;
    }
    // Consumes the word only when it matches, so a caller can try one wording after another.
    bool literal(std::string_view word)
    {
        if (text_.substr(0, word.size()) != word)
            return false;
        text_.remove_prefix(word.size());
        return true;
    }
    bool done() const { return text_.empty(); }

private:
    std::string_view text_;
};

[[noreturn]] void badRun(std::string_view line)
{
    throw std::logic_error("key position tables: unreadable run \"" + std::string(line) + "\"");
}

// One run: "A-B: column C, rows R1 to R2", "A-B: row R, columns C1 to C2",
// or "A: C/R", each optionally followed by " shape S".
void expandRun(std::string_view line, KeyPositionTable& table)
{
    RunReader in(line);
    int first = 0, last = 0;
    if (!in.number(first))
        badRun(line);
    last = first;
    if (in.literal("-") && !in.number(last))
        badRun(line);
    if (!in.literal(": "))
        badRun(line);
    std::vector<std::pair<int, int>> cells;
    int fixed = 0, from = 0, to = 0;
    const bool column = in.literal("column ");
    if (column || in.literal("row ")) {
        if (!in.number(fixed) || !in.literal(column ? ", rows " : ", columns ") || !in.number(from)
            || !in.literal(" to ") || !in.number(to))
            badRun(line);
        // A run may count downwards: "rows 5 to 3" gives the rows 5, 4, 3.
        const int step = to >= from ? 1 : -1;
        // The end is tested after the cell is added, so both ends belong to the run and equal ends
        // give one cell.
        for (int v = from;; v += step) {
            cells.push_back(column ? std::pair {fixed, v} : std::pair {v, fixed});
            if (v == to)
                break;
        }
    } else {
        int col = 0, row = 0;
        if (!in.number(col) || !in.literal("/") || !in.number(row))
            badRun(line);
        cells.push_back({col, row});
    }
    int shape = ksSingle;
    if (in.literal(" shape ") && !in.number(shape))
        badRun(line);
    // The record range and the cells must be equally many: "10-12: row 2, columns 3 to 5" has
    // three of each. This also refuses a range whose end lies before its start, as there is at
    // least one cell.
    if (!in.done() || first < 1 || last > kPositionEntries || int(cells.size()) != last - first + 1)
        badRun(line);
    // Record numbers count from 1 and entries from 0, so record 10 of that example fills entry 9
    // with column 3, row 2.
    for (int n = first; n <= last; ++n)
        table[std::size_t(n - 1)] = {cells[std::size_t(n - first)].first, cells[std::size_t(n - first)].second, shape};
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' '))
        s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return s;
}

using Tables = std::map<std::pair<int, bool>, KeyPositionTable>;

Tables expandAll()
{
    Tables tables;
    KeyPositionTable* current = nullptr;
    std::string_view text = detail::KeyPositionsText();
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, eol));
        // The last line may lack its newline; then the whole remainder is consumed.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.substr(0, 9) == "position ") {
            const std::string_view rest = line.substr(9);
            const std::size_t blank = rest.find(' ');
            int layout = -1;
            for (int i = 0; i < kLayoutCount; ++i) {
                if (rest.substr(0, blank) == kLayoutNames[i])
                    layout = i;
            }
            const std::string_view kind = blank == std::string_view::npos ? "" : rest.substr(blank + 1);
            if (layout < 0 || (kind != "flat" && kind != "stroke"))
                badRun(line);
            // Tables added to a std::map later do not move this one, so the pointer holds until
            // the next header.
            current = &tables[{layout, kind == "stroke"}];
            // Entries that no run names keep this default, which positioned() reports as having no
            // place.
            current->fill(KeyPosition {});
        } else if (line == "end") {
            current = nullptr;
        } else if (current) {
            expandRun(line, *current);
        } else {
            badRun(line);
        }
    }
    // Two sheets for each of the seven layouts make 14. A header given twice still counts as one
    // table.
    if (tables.size() != std::size_t(2 * kLayoutCount))
        throw std::logic_error("key position tables: a layout is missing");
    return tables;
}

}  // namespace

const char* LayoutName(KeyLayout layout) { return kLayoutNames[int(layout)]; }

const KeyPositionTable& PositionTable(PositionTableId id)
{
    static const Tables tables = expandAll();
    return tables.at({int(id.layout), id.stroke});
}

KeyPosition RecordPosition(const KeyPositionTable& table, int record)
{
    if (record < 1 || record > kPositionEntries)
        return {};
    return table[std::size_t(record - 1)];
}

}  // namespace keyboard
