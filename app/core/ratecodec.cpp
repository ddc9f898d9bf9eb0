/*
 * Converts a record's data to grid cells and back for tables described by a field layout, and
 * reads the table plan from a job file. MakeRateTable comes first: RateCells and RateData take
 * their columns, digit counts and separator from the RateTable it fills. RateCells tells four
 * forms apart (hexadecimal number, table plan, tagged fields, plain value), and RateData chooses
 * how to write from the code, the layout and the line as read. Cell vectors start at column 1, so
 * column c is at index c - 1. The plan functions at the end need no RateTable.
 */
#include "ratecodec.h"

#include "edffile.h"
#include "joblists.h"
#include "presetline.h"

#include <cstdint>
#include <cstdio>

namespace orvik {

namespace {

// Items with other letters, H among them, get column 0, which the code below takes as "not shown".
bool hasColumn(char letter)
{
    return letter == 'L' || letter == 'N' || letter == 'T' || letter == 'S' || letter == 'G';
}

bool allDigits(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A hexadecimal text as a number; false when it is not one (or too long).
bool hexValue(std::string_view s, uint64_t& value)
{
    value = 0;
    // Fifteen hexadecimal digits are 60 bits, so the sum below always fits into 64 bits.
    if (s.empty() || s.size() > 15)
        return false;
    for (char c : s) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        if (d < 0)
            return false;
        value = value * 16 + uint64_t(d);
    }
    return true;
}

// The last n characters, left-padded with "0" to n.
std::string lastDigits(const std::string& v, int n)
{
    if (n <= 0)
        return {};
    // Leading characters are what gets lost: "12345" with n = 3 gives "345", and "7" gives "007".
    if (int(v.size()) >= n)
        return v.substr(v.size() - size_t(n));
    return std::string(size_t(n) - v.size(), '0') + v;
}

// The TAB-separated fields of a line's data.
std::vector<std::string_view> splitFields(std::string_view data)
{
    // Empty fields are kept, so joining the result with TABs gives the same line again; empty data
    // gives one empty field.
    std::vector<std::string_view> out;
    size_t pos = 0;
    for (;;) {
        const size_t tab = data.find('\t', pos);
        out.push_back(data.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos));
        if (tab == std::string_view::npos)
            break;
        pos = tab + 1;
    }
    return out;
}

// The value digits of a cell: the separator dropped, a blank as "0".
std::string cellDigits(const std::string& text, char separator)
{
    std::string v;
    for (char c : text) {
        if (c == separator)
            continue;
        // A blank holds a digit's place and must not vanish: " 1.50" gives "0150" with "." as the
        // separator.
        v += c == ' ' ? '0' : c;
    }
    return v;
}

}  // namespace

bool RateTable::Tagged(std::string_view data) const
{
    if (data.empty() || data[0] < 'A' || data[0] > 'Z')
        return false;
    // With an N item in the layout any leading capital marks the data as tagged; otherwise the
    // letter must be one of the layout's own. Data starting with a digit is never tagged.
    return hasItem(data[0]) || hasItem('N');
}

std::vector<int> RateTable::Columns() const
{
    std::vector<int> out;
    int next = 1;
    // One entry per item, parallel to Items: a layout of N, H, L gives 1, 0, 2.
    for (const ParaField& f : Items)
        out.push_back(hasColumn(f.Letter) ? next++ : 0);
    return out;
}

int RateTable::ColumnCount() const
{
    // Starts at 1 for column 0, which belongs to no item; callers subtract it to size the cells.
    int n = 1;
    for (const ParaField& f : Items)
        n += hasColumn(f.Letter) ? 1 : 0;
    return n;
}

int RateTable::ColumnOf(char letter) const
{
    const std::vector<int> cols = Columns();
    for (size_t k = 0; k < Items.size(); ++k)
        if (Items[k].Letter == letter)
            return cols[k];
    // The result 0 stands both for a missing letter and for an item without a column, so callers
    // test for greater than 0. With a repeated letter the first item counts.
    return 0;
}

bool RateTable::hasItem(char letter) const
{
    for (const ParaField& f : Items)
        if (f.Letter == letter)
            return true;
    return false;
}

RateTable MakeRateTable(int code, int model, const TParaDat* descriptor, bool option1170, int priceDecimals,
                        char separator)
{
    RateTable t;
    t.Code = code;
    t.LargeSeries = model >= 200 && model <= 399;
    t.Option1170 = option1170;
    t.Separator = separator;
    // Without a descriptor the table has no items, and so no columns beyond column 0.
    if (descriptor) {
        t.RecBytes = descriptor->RecBytes;
        // A field without "_" ends the list, which is not an error here.
        ParseFieldLayoutPlain(descriptor->Layout, t.Items);
    }
    for (const ParaField& f : t.Items) {
        if (f.Letter != 'L')
            continue;
        t.ValueDigits = f.Count;
        // Widths 98 and 99 are codes, not counts: 98 gives three or two decimals depending on the
        // option, 99 takes the price decimals. Other widths are the number of decimals itself.
        // There is no break, so the last L item sets the values.
        if (f.Width == 98)
            t.ValueDecimals = option1170 ? 3 : 2;
        else if (f.Width == 99)
            t.ValueDecimals = priceDecimals;
        else
            t.ValueDecimals = f.Width;
    }
    return t;
}

RateRow RateCells(const RateTable& table, std::string_view data, const CharMaps& chars)
{
    RateRow row;
    const std::vector<int> cols = table.Columns();
    row.Cells.assign(size_t(table.ColumnCount() - 1), std::string());
    // Text for column 0 is dropped here, so the branches below can pass an item's column without
    // testing it.
    auto put = [&](int col, std::string text) {
        if (col > 0)
            row.Cells[size_t(col - 1)] = std::move(text);
    };
    const int decimals = table.ShownDecimals();

    if (table.Code == 703) {
        // The age table: the whole data is one hexadecimal number.
        for (const ParaField& f : table.Items) {
            if (f.Letter != 'H')
                continue;
            uint64_t v = 0;
            if (hexValue(data, v)) {
                // The H item has no column of its own, so its number goes into column 1: "1F4" is
                // handed on as the digits "500".
                put(1, FormatDecimalText(std::to_string(v), decimals, table.Separator));
            } else {
                // Unreadable data is shown as it stands and the row marked, so that the caller can
                // tell it from a real value.
                row.Valid = false;
                put(1, std::string(data));
            }
            break;
        }
        return row;
    }

    if (table.ColumnOf('T') > 0) {
        // Table plan: field k (tag and value) fills item k's column.
        std::string_view rest = data;
        // Matching goes by position, not by tag: the tag only decides whether the value is shown.
        // A second field tagged G still fills the second item's column.
        for (size_t k = 0; k < table.Items.size() && !rest.empty(); ++k) {
            const char tag = rest[0];
            rest.remove_prefix(1);
            const size_t tab = rest.find('\t');
            const std::string_view value = rest.substr(0, tab);
            rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
            if (tag == 'T' || tag == 'S' || tag == 'G')
                put(cols[k], std::string(value));
        }
        return row;
    }

    if (table.Tagged(data)) {
        // Tagged fields: each item takes the value of its own field; a field
        // ends at the next TAB.
        const std::vector<std::string_view> fields = splitFields(data);
        for (size_t k = 0; k < table.Items.size(); ++k) {
            const char letter = table.Items[k].Letter;
            if (letter != 'N' && letter != 'L' && letter != 'T')
                continue;
            std::string_view value;
            bool found = false;
            // The first field with the letter wins; later repeats are not shown.
            for (std::string_view f : fields)
                if (!f.empty() && f[0] == letter) {
                    value = f.substr(1);
                    found = true;
                    break;
                }
            if (letter == 'N') {
                put(cols[k], chars.EcrToPcText(std::string(value)));
            } else if (letter == 'L') {
                std::string digits(value);
                // The last stored digit is hidden from the user: "1230" is shown from "123". Both
                // writing paths append a "0" in its place, so the two sides must change together.
                if (table.HiddenTareDigit() && !digits.empty())
                    digits.pop_back();
                // allDigits is false for an empty text, so a missing L field leaves the cell empty
                // without marking the row, while a field with an empty or non-numeric value marks
                // it.
                if (allDigits(digits)) {
                    put(cols[k], FormatDecimalText(digits, decimals, table.Separator));
                } else if (found) {
                    row.Valid = false;
                    put(cols[k], std::string(value));
                }
            } else {
                put(cols[k], std::string(value));
            }
        }
        return row;
    }

    // Untagged: the whole data is the value.
    const std::string rest(data);
    for (size_t k = 0; k < table.Items.size(); ++k) {
        const char letter = table.Items[k].Letter;
        if (letter == 'L') {
            std::string digits = rest;
            if (table.HiddenTareDigit() && !digits.empty())
                digits.pop_back();
            // Here, unlike in the tagged form, empty data also marks the row as not valid, because
            // the whole data has to be the value.
            if (allDigits(digits)) {
                put(cols[k], FormatDecimalText(digits, decimals, table.Separator));
            } else {
                row.Valid = false;
                put(cols[k], rest);
            }
        } else if (letter == 'T') {
            put(cols[k], rest);
        }
    }
    return row;
}

namespace {

// A line of tagged fields: the name and the value the window edits go into
// their own fields of the line as read; every other field stays as it was,
// in its place. An edited field the line lacks is put where the layout has
// it; a field the layout lacks is never added.
std::string taggedData(const RateTable& table, const std::vector<std::string>& cells, const CharMaps& chars,
                       bool valueAsStored, std::string_view read)
{
    std::vector<std::string> fields;
    std::string_view untagged;   // a line read in the plain form: its value
    // A line read in the plain form leaves the field list empty, so the loop below builds its N
    // and L fields anew; its old text then only supplies the digit count.
    if (table.Tagged(read)) {
        for (std::string_view f : splitFields(read))
            fields.emplace_back(f);
    } else {
        untagged = read;
    }
    const std::vector<int> cols = table.Columns();
    auto cell = [&](int col) -> std::string {
        return col > 0 && size_t(col) <= cells.size() ? cells[size_t(col - 1)] : std::string();
    };
    // Searches the current list on each call, because an insertion below shifts the positions of
    // the fields after it.
    auto fieldOf = [&](char letter) -> int {
        for (size_t i = 0; i < fields.size(); ++i)
            if (!fields[i].empty() && fields[i][0] == letter)
                return int(i);
        return -1;
    };
    for (size_t k = 0; k < table.Items.size(); ++k) {
        const char letter = table.Items[k].Letter;
        // T, S, G and letters without a column are passed over, so their fields keep the text they
        // were read with.
        if ((letter != 'N' && letter != 'L') || cols[k] == 0)
            continue;
        const int at = fieldOf(letter);
        std::string text;
        if (letter == 'N') {
            text = "N" + chars.PcToEcrText(cell(cols[k]));
        } else if (valueAsStored) {
            // An L field that was read stays untouched in this mode; only a missing one is built,
            // from the cell's text as it is.
            if (at >= 0)
                continue;
            text = "L" + cell(cols[k]);
        } else {
            // The value keeps the digits its field was read with.
            int width = table.DataDigits();
            // A field "L0150" keeps four digits, so the cell "2.75" is written as "L0275". Without
            // a numeric L field the length of a plain numeric line counts, and failing that the
            // table's own digit count.
            if (at >= 0 && allDigits(std::string_view(fields[size_t(at)]).substr(1)))
                width = int(fields[size_t(at)].size()) - 1;
            else if (allDigits(untagged))
                width = int(untagged.size());
            std::string shown = cell(cols[k]);
            // The hidden digit is added before the text is cut to the width, because that width
            // includes it: "1.23" becomes "1.230" and, at five digits, "01230".
            if (table.HiddenTareDigit())
                shown += '0';
            text = "L" + lastDigits(cellDigits(shown, table.Separator), width);
        }
        if (at >= 0) {
            fields[size_t(at)] = std::move(text);
            continue;
        }
        // Before the first field of a later item of the layout.
        size_t pos = fields.size();
        // With the layout N, L and the line "L0150", a missing name finds L as a later item and
        // goes in at position 0. When no later item has a field, pos stays at the end and the
        // field is appended.
        for (size_t i = 0; i < fields.size() && pos == fields.size(); ++i)
            for (size_t j = k + 1; j < table.Items.size(); ++j)
                if (!fields[i].empty() && fields[i][0] == table.Items[j].Letter) {
                    pos = i;
                    break;
                }
        fields.insert(fields.begin() + std::ptrdiff_t(pos), std::move(text));
    }
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += '\t';
        out += fields[i];
    }
    return out;
}

}  // namespace

std::string RateData(const RateTable& table, const std::vector<std::string>& cells, const CharMaps& chars,
                     bool valueAsStored, std::string_view read)
{
    // Lines with a name column, or read as tagged, are edited field by field so that their other
    // fields survive. Code 703, layouts with a T column and plain values are built from the cells
    // alone below.
    if (table.Code != 703 && table.ColumnOf('T') == 0 && (table.ColumnOf('N') > 0 || table.Tagged(read)))
        return taggedData(table, cells, chars, valueAsStored, read);
    const std::vector<int> cols = table.Columns();
    const int d = table.DataDigits();
    auto cell = [&](int col) -> std::string {
        return col > 0 && size_t(col) <= cells.size() ? cells[size_t(col - 1)] : std::string();
    };
    std::string name, v;
    for (size_t k = 0; k < table.Items.size(); ++k) {
        const char letter = table.Items[k].Letter;
        if (letter == 'N') {
            // The name brings the value's "L" tag with it and is put in front at the end, so the
            // digits in v must stay untagged.
            name = "N" + chars.PcToEcrText(cell(cols[k])) + "\tL";
            continue;
        }
        if (cols[k] == 0)
            continue;
        if (valueAsStored) {
            // The first non-empty cell is taken unchanged, without dropping separators or fitting
            // the width.
            if (v.empty())
                v = cell(cols[k]);
            continue;
        }
        std::string text = cell(cols[k]);
        if (table.HiddenTareDigit())
            text += '0';
        // v is not cleared between items: digits of several columns are joined, and the result is
        // cut to its last d characters after each one.
        for (char c : text) {
            if (c == table.Separator)
                continue;
            v += c == ' ' ? '0' : c;
        }
        bool done = false;
        if (table.Code == 703) {
            bool hexFollows = false;
            for (size_t j = k + 1; j < table.Items.size(); ++j)
                hexFollows = hexFollows || table.Items[j].Letter == 'H';
            // An H item later in the layout means the record stores hexadecimal: "500" becomes
            // "1F4", then "0001F4" when d is 6. Without it the decimal digits stay.
            if (hexFollows) {
                uint64_t n = 0;
                for (char c : v) {
                    if (c < '0' || c > '9') {
                        // A cell with any non-digit left is written as 0, not as the part read so
                        // far.
                        n = 0;
                        break;
                    }
                    n = n * 10 + uint64_t(c - '0');
                }
                char buf[24];
                std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(n));
                v = buf;
            }
            // For code 703 the first item with a column supplies the whole value, so the loop ends
            // after it.
            done = true;
        }
        v = lastDigits(v, d);
        if (done)
            break;
    }
    return name + v;
}

bool CapRateValue(const RateTable& table, double& value)
{
    // A negative cap means the table has none. With code 309 a value of 300 becomes 255 and the
    // result is true; 255 itself passes unchanged with false, so the result tells whether the
    // value was lowered.
    double cap = -1;
    if (table.Code == 309)
        cap = 255;
    else if ((table.Code == 603 || table.Code == 604) && table.LargeSeries)
        cap = 100;
    if (cap >= 0 && value > cap) {
        value = cap;
        return true;
    }
    return false;
}

// ---- table plan ----------------------------------------------------------------

PlanEntry SplitPlanData(std::string_view data)
{
    PlanEntry e;
    size_t pos = 0;
    while (pos <= data.size()) {
        const size_t tab = data.find('\t', pos);
        const std::string_view field = data.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos);
        // Fields are told apart by tag, whatever their order; a repeated tag overwrites the
        // earlier value, and a missing one leaves the entry's default.
        if (!field.empty()) {
            std::string value(field.substr(1));
            if (field[0] == 'T')
                e.T = value;
            else if (field[0] == 'S')
                e.S = value;
            else if (field[0] == 'G')
                e.G = value;
        }
        if (tab == std::string_view::npos)
            break;
        pos = tab + 1;
    }
    return e;
}

// The three tags are written in this order even when their values are empty: "5", "2" and "1" give
// T5, S2 and G1 with TABs between them.
std::string PlanData(const PlanEntry& e) { return "T" + e.T + "\tS" + e.S + "\tG" + e.G; }

std::string LocationName(std::string_view data)
{
    const size_t tab = data.find('\t');
    if (tab == std::string_view::npos)
        return std::string(data);
    // The first character is taken as the tag and dropped, so "NBar" before a TAB gives "Bar"; a
    // TAB at the very start gives an empty name. Data without a TAB is returned whole, first
    // character included.
    return tab >= 1 ? std::string(data.substr(1, tab - 1)) : std::string();
}

TablePlanData ReadTablePlan(const std::string& edfPath, bool withLocations,
                            const std::function<void(int, int)>& progress)
{
    TablePlanData out;
    // Each plan line starts as kPlanEmpty, so numbers without a record in the file keep that text
    // and the list has a fixed length.
    out.Entries.assign(size_t(kPlanLines), kPlanEmpty);
    EdfLines lines(edfPath);
    const int total = int(lines.size());
    TPresetDat rec;
    for (int i = 0; i < total; ++i) {
        if (progress && (i & 1023) == 0)
            progress(i, total);
        const std::string_view line = lines[size_t(i)];
        // Only lines of 0612 and 0416 are parsed.
        if (line.size() < 5 || line[4] != ':' || line[0] != '0'
            || !((line[1] == '6' && line[2] == '1' && line[3] == '2')
                 || (withLocations && line[1] == '4' && line[2] == '1' && line[3] == '6')))
            continue;
        // rec is reused for speed of allocation only: the parser resets its code and number and
        // overwrites its data, so nothing carries over from the line before.
        ParsePresetLine(line, rec);
        if (rec.FileCode == 612) {
            // Record n goes to index n - 1. Numbers outside the plan, including the 0 of an
            // unreadable number, are ignored, and a repeated number keeps the last record.
            if (rec.RecNo >= 1 && rec.RecNo <= kPlanLines)
                out.Entries[size_t(rec.RecNo - 1)] = rec.Data;
        } else if (rec.FileCode == 416) {
            // Names are listed in file order; their record numbers are not used, so a gap in the
            // numbering leaves no gap here.
            out.Locations.push_back(LocationName(rec.Data));
        }
    }
    return out;
}

}  // namespace orvik
