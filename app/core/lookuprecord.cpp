/*
 * Converts the data text of a look-up table record into grid cells and back. LookUpLayout::Make
 * has to come first: reading and writing both take their cell positions from the layout, so a row
 * belongs with the layout it was read with. Reading finds a field by the letter it starts with,
 * while writing walks the layout's items, so the output follows the layout's order and not the
 * order read. Text of a field without a column bypasses the grid in Kept and goes back unchanged.
 */
#include "app/core/lookuprecord.h"
#include "app/core/presetline.h"

#include "app/core/charconv.h"
#include "app/core/joblists.h"

#include <algorithm>

namespace orvik {

namespace {

bool isList(char letter) { return letter == 'B' || letter == 'U' || letter == 'I'; }

std::vector<std::string_view> values(std::string_view text) { return SplitFieldValues(text); }

std::string replaced(std::string_view text, char from, char to)
{
    std::string s(text);
    std::replace(s.begin(), s.end(), from, to);
    return s;
}

} // namespace

bool LookUpField::Handled() const
{
    return Letter == 'N' || Letter == 'F' || Letter == 'D' || Letter == 'L' || isList(Letter);
}

// N and L take one cell whatever their Count. F stops at nine columns even when its Count is
// larger.
int LookUpField::Columns() const
{
    if (Letter == 'N' || Letter == 'L')
        return 1;
    return Letter == 'F' ? std::min(Count, 9) : Count;
}

LookUpLayout LookUpLayout::Make(int record, const std::vector<ParaField>& items, std::string_view order)
{
    LookUpLayout l;
    l.Record = record;
    for (const ParaField& f : items)
        l.Items.push_back({f.Letter, f.Count, f.Width, -1});
    for (char c : order) {
        for (LookUpField& f : l.Items) {
            if (f.Letter != c)
                continue;
            // The Column test lets a letter named twice in order keep its first place. A field
            // that would take no columns stays at -1 and is carried in Kept. ColumnCount starts at
            // 1, so an N followed by a B with Count 3 get columns 1 and 2, and ColumnCount ends at
            // 5.
            if (f.Handled() && f.Column < 0 && f.Columns() > 0) {
                f.Column = l.ColumnCount;
                l.ColumnCount += f.Columns();
            }
            break;
        }
    }
    return l;
}

const LookUpField* LookUpLayout::Find(char letter) const
{
    for (const LookUpField& f : Items)
        if (f.Letter == letter)
            return &f;
    return nullptr;
}

LookUpRow ReadLookUpData(const LookUpLayout& layout, std::string_view data, const LookUpNumbers& numbers,
                         const CharMaps& chars)
{
    LookUpRow row;
    row.Cells.assign(size_t(layout.ColumnCount), std::string());
    while (!data.empty()) {
        const size_t tab = data.find('\t');
        const std::string_view field = data.substr(0, tab);
        // Without a further tab the rest becomes empty, which ends the loop.
        data = tab == std::string_view::npos ? std::string_view() : data.substr(tab + 1);
        if (field.empty() || field[0] < 'A' || field[0] > 'Z')
            continue;
        const LookUpField* f = layout.Find(field[0]);
        if (!f)
            continue;
        if (f->Column < 0) {
            row.Kept[f->Letter] = std::string(field);
            continue;
        }
        const std::string_view text = field.substr(1);
        auto cell = [&](int i) -> std::string& { return row.Cells[size_t(f->Column + i)]; };
        // A name is taken whole and not split into values, so a separator character inside it
        // survives.
        if (f->Letter == 'N') {
            cell(0) = chars.EcrToPcText(text);
            continue;
        }
        const std::vector<std::string_view> v = values(text);
        // A record with fewer values than columns leaves the remaining cells as empty strings.
        const int shown = std::min<int>(int(v.size()), f->Columns());
        for (int i = 0; i < shown; ++i) {
            switch (f->Letter) {
            case 'D': cell(i) = FormatDecimalText(v[size_t(i)], numbers.DiscountDecimals, numbers.Separator); break;
            case 'L': cell(i) = FormatDecimalText(v[size_t(i)], numbers.RateDecimals, numbers.Separator); break;
            case 'F': cell(i) = std::string(v[size_t(i)]); break;
            default: cell(i) = layout.Record == 7008 ? replaced(v[size_t(i)], '?', 'x') : std::string(v[size_t(i)]); break;
            }
        }
    }
    return row;
}

// With width 5 and separator ".", "12.50" becomes "1250" and then "01250". Text already longer
// than width is returned uncut.
std::string LookUpDigits(std::string_view shown, int width, char separator)
{
    std::string s;
    for (char c : shown)
        if (c != separator)
            s += c == ' ' ? '0' : c;
    if (int(s.size()) < width)
        s.insert(0, size_t(width) - s.size(), '0');
    return s;
}

namespace {

// The percentage rate goes no higher than 100.
std::string cappedRate(std::string digits, int decimals)
{
    // The comparison works on the digits as text, without leading zeros, so a long entry cannot
    // overflow a number. A longer text is the larger one, and equal lengths compare character by
    // character. With 2 decimals the limit is "10000": "010001" is above it and comes back as
    // "010000", padded to its former length.
    const size_t first = digits.find_first_not_of('0');
    const std::string significant = first == std::string::npos ? std::string() : digits.substr(first);
    const std::string hundred = "100" + std::string(size_t(std::max(decimals, 0)), '0');
    const bool above = significant.size() > hundred.size()
                       || (significant.size() == hundred.size() && significant > hundred);
    if (!above)
        return digits;
    std::string s = hundred;
    if (s.size() < digits.size())
        s.insert(0, digits.size() - s.size(), '0');
    return s;
}

// A field of a letter the family handles that the row has no text for.
std::string NewFieldText(const LookUpField& f)
{
    // The result starts with the field's letter, so it can stand in for a Kept text, which holds
    // its letter too.
    std::string s(1, f.Letter);
    switch (f.Letter) {
    case 'N': break;
    case 'D': s += std::string(size_t(std::max(f.Count - 1, 0)), '0'); break;
    case 'L': s += std::string(size_t(std::max(f.Width, 0)), '0'); break;
    case 'F':
        for (int i = 0; i < f.Count; ++i)
            s += "00/";
        break;
    default:
        for (int i = 0; i < f.Count; ++i)
            s += "0/";
        break;
    }
    return s;
}

} // namespace

std::string WriteLookUpData(const LookUpLayout& layout, const LookUpRow& row, const LookUpNumbers& numbers,
                            const CharMaps& chars)
{
    std::string out;
    bool first = true;
    for (const LookUpField& f : layout.Items) {
        std::string field;
        if (f.Column < 0) {
            const auto kept = row.Kept.find(f.Letter);
            if (kept != row.Kept.end())
                field = kept->second;
            else if (f.Handled())
                field = NewFieldText(f);
            else
                continue;
        } else {
            // The checked at() throws std::out_of_range when the row has fewer cells than the
            // layout expects.
            auto cell = [&](int i) -> const std::string& { return row.Cells.at(size_t(f.Column + i)); };
            field = f.Letter;
            switch (f.Letter) {
            case 'N': field += chars.PcToEcrText(cell(0)); break;
            case 'D': field += LookUpDigits(cell(0), f.Count - 1, numbers.Separator); break;
            case 'L': {
                std::string digits = LookUpDigits(cell(0), f.Width, numbers.Separator);
                if (layout.Record == 603)
                    digits = cappedRate(digits, numbers.RateDecimals);
                field += digits;
                break;
            }
            // A slash follows the last value too: cells 1, 2 and 3 give "1/2/3/".
            default:
                for (int i = 0; i < f.Columns(); ++i)
                    field += (layout.Record == 7008 && f.Letter != 'F' ? replaced(cell(i), 'x', '?') : cell(i)) + "/";
                break;
            }
        }
        // The tab depends on what was written before, not on the item's index, so skipped fields
        // leave no empty field behind.
        if (!first)
            out += '\t';
        out += field;
        first = false;
    }
    return out;
}

LookUpRow NewLookUpRow(const LookUpLayout& layout)
{
    LookUpRow row;
    row.Cells.assign(size_t(layout.ColumnCount), std::string());
    for (const LookUpField& f : layout.Items)
        for (int i = 0; f.Column >= 0 && i < f.Columns(); ++i)
            row.Cells[size_t(f.Column + i)] = f.Letter == 'F' ? "00" : "0";
    return row;
}

} // namespace orvik
