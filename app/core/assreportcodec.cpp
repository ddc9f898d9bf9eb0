/*
 * Turns a tab-separated record into grid cells and back. AssLayout::Make decides which fields own
 * columns, and reading and writing need the same layout because cells are found by index alone. A
 * slot cell such as "Z1-05" joins two fields, the number from W and the type from X. What a cell
 * cannot show travels beside it in Kept and SlotCodes until the row is written. The remaining
 * functions work on single cells and on name lists.
 */
#include "app/core/assreportcodec.h"
#include "app/core/presetline.h"

#include "common/services.h"

#include <algorithm>
#include <charconv>

namespace orvik {

const char* const kAssLocal = "Local";
const char* const kAssIrc = "IRC";

namespace {

std::vector<std::string_view> values(std::string_view text) { return SplitFieldValues(text); }

bool hexValue(std::string_view s, int& v)
{
    // Set before parsing because the Z branch of ReadAssData ignores the result: empty or non-hex
    // text leaves 0, while "1G" returns false but leaves 1.
    v = 0;
    if (s.empty())
        return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

const char* typeOfCode(int code)
{
    // Only the low seven bits count, so 0x81 gives "Z1" like 0x01. 0x101 would too, which is why
    // callers also test v & ~0x87.
    switch (code & 0x7F) {
    case 1: return "Z1";
    case 2: return "X";
    case 4: return "Z2";
    default: return nullptr;
    }
}

int rank(std::string_view type)
{
    return type == "X" ? 1 : type == "Z1" ? 2 : type == "Z2" ? 3 : 0;
}

std::string noBlanks(std::string_view s)
{
    std::string out(s);
    std::erase(out, ' ');
    return out;
}

} // namespace

AssLayout AssLayout::Make(const std::vector<ParaField>& items, std::string_view order, int firstColumn)
{
    AssLayout l;
    l.ColumnCount = firstColumn;
    for (const ParaField& f : items)
        l.Items.push_back({f.Letter, f.Count, f.Width, -1});
    // A letter repeated in order gets its columns once. With firstColumn 2, order "ZW" and a W of
    // 5 slots, Z takes columns 2 and 3, W takes 4 to 8, and ColumnCount ends at 9.
    for (char c : order)
        for (AssField& f : l.Items)
            if (f.Letter == c && f.Column < 0 && (c == 'W' || c == 'Z')) {
                f.Column = l.ColumnCount;
                l.ColumnCount += c == 'W' ? f.Count : 2;
            }
    return l;
}

const AssField* AssLayout::Find(char letter) const
{
    for (const AssField& f : Items)
        if (f.Letter == letter)
            return &f;
    return nullptr;
}

int AssLayout::SlotColumn() const
{
    // Also -1 when W is an item but the order did not name it.
    const AssField* w = Find('W');
    return w ? w->Column : -1;
}

int AssLayout::ModeColumn() const
{
    const AssField* z = Find('Z');
    return z ? z->Column : -1;
}

AssRow ReadAssData(const AssLayout& layout, std::string_view data)
{
    AssRow row;
    row.Cells.assign(size_t(layout.ColumnCount), std::string());
    const AssField* w = layout.Find('W');
    // Without W columns there are no slots, and both W and X go to Kept as read.
    const int slotCount = w && w->Column >= 0 ? w->Count : 0;
    row.SlotCodes.assign(size_t(slotCount), std::string());
    for (int i = 0; i < slotCount; ++i)
        row.Cells[size_t(w->Column + i)] = "-";
    // X may stand before W in the record, and the W branch overwrites whole cells, so the types
    // wait here until the loop is done.
    std::vector<std::string_view> types;
    while (!data.empty()) {
        const size_t tab = data.find('\t');
        const std::string_view field = data.substr(0, tab);
        data = tab == std::string_view::npos ? std::string_view() : data.substr(tab + 1);
        if (field.empty())
            continue;
        // A field whose letter the layout lacks is dropped and will not be written back.
        const AssField* f = layout.Find(field[0]);
        if (!f)
            continue;
        const std::string_view text = field.substr(1);
        if (f->Letter == 'W' && f->Column >= 0) {
            const std::vector<std::string_view> v = values(text);
            for (int i = 0; i < slotCount && i < int(v.size()); ++i) {
                std::string n(v[size_t(i)]);
                if (n.find_first_not_of('0') == std::string::npos)   // 0 in any width: an empty slot
                    n.clear();
                else if (n.size() < 2)
                    n.insert(0, 2 - n.size(), '0');
                row.Cells[size_t(w->Column + i)] = "-" + n;
            }
        } else if (f->Letter == 'X' && slotCount > 0) {
            types = values(text);
        } else if (f->Letter == 'Z' && f->Column >= 0) {
            int v = 0;
            hexValue(text, v);
            row.Cells[size_t(f->Column)] = v > 128 ? kAssIrc : kAssLocal;
            const char* t = typeOfCode(v);
            row.Cells[size_t(f->Column + 1)] = t && (v & ~0x87) == 0 ? t : "-";
        } else {
            // Stored with its letter, ready to be appended as it is; of two fields with the same
            // letter the last one stays.
            row.Kept[f->Letter] = std::string(field);
        }
    }
    for (int i = 0; i < slotCount && i < int(types.size()); ++i) {
        int v = 0;
        // Text that is not a hex number counts as 1 and shows "Z1"; a plain 0 adds no type.
        if (!hexValue(types[size_t(i)], v))
            v = 1;
        std::string& cell = row.Cells[size_t(w->Column + i)];
        // A code without a name, such as 03, leaves the cell as "-05" and is kept as text for
        // WriteAssData.
        if (const char* t = typeOfCode(v); t && (v & ~0x87) == 0)
            cell.insert(0, t);
        else if (v != 0)
            row.SlotCodes[size_t(i)] = std::string(types[size_t(i)]);
    }
    return row;
}

std::string WriteAssData(const AssLayout& layout, const AssRow& row)
{
    std::string out;
    auto append = [&](const std::string& field) {
        if (!out.empty())
            out += '\t';
        out += field;
    };
    // Output follows the order of Items, not that of the record read.
    for (const AssField& f : layout.Items) {
        if (f.Letter == 'W' && f.Column >= 0) {
            // Two slots "Z1-05" and "-" become "W05/0/" and "X01/0/".
            std::string wf = "W", xf = "X";
            for (int i = 0; i < f.Count; ++i) {
                // at() throws when the row has fewer cells than the layout expects.
                const std::string& cell = row.Cells.at(size_t(f.Column + i));
                const size_t dash = cell.find('-');
                const std::string type = dash == std::string::npos ? std::string() : cell.substr(0, dash);
                std::string number = dash == std::string::npos ? std::string() : cell.substr(dash + 1);
                // Used only while the slot has a number and no named type: a type entered in the
                // cell replaces it, and a cleared slot writes 0.
                const std::string kept = size_t(i) < row.SlotCodes.size() ? row.SlotCodes[size_t(i)] : std::string();
                wf += (number.empty() ? std::string("0") : number) + "/";
                if (type == "Z1")
                    xf += "01/";
                else if (type == "X")
                    xf += "02/";
                else if (type == "Z2")
                    xf += "04/";
                else if (!kept.empty() && !number.empty())
                    xf += kept + "/";
                else
                    xf += "0/";
            }
            // X follows W directly, even if Items places it elsewhere or lacks it.
            append(wf);
            append(xf);
        } else if (f.Letter == 'X' && layout.SlotColumn() >= 0) {
            continue;   // written with W
        } else if (f.Letter == 'Z' && f.Column >= 0) {
            const std::string& type = row.Cells.at(size_t(f.Column + 1));
            const char digit = type == "Z1" ? '1' : type == "X" ? '2' : type == "Z2" ? '4' : '0';
            append(std::string("Z") + (row.Cells.at(size_t(f.Column)) == kAssIrc ? '8' : '0') + digit);
        } else if (const auto kept = row.Kept.find(f.Letter); kept != row.Kept.end()) {
            append(kept->second);
        }
    }
    return out;
}

std::string AssRowType(const std::vector<std::string>& slotCodes)
{
    std::string best = "-";
    for (const std::string& s : slotCodes) {
        // Text without a dash is taken whole as the type. "X-03" and "Z1-05" together give "Z1".
        const std::string type = s.substr(0, std::min(s.find('-'), s.size()));
        if (rank(type) > rank(best))
            best = type;
    }
    return best;
}

std::string AssSlotText(std::string_view name)
{
    std::string s = noBlanks(name);
    if (const size_t colon = s.find(':'); colon != std::string::npos)
        s.resize(colon);
    return s;
}

std::string AssConvertSlot(std::string_view cell, bool toIrc)
{
    std::string s(cell);
    const size_t dash = s.find('-');
    // Empty slots and cells without a dash pass through unchanged.
    if (dash == std::string::npos || dash + 1 >= s.size())
        return s;
    // The digits are not looked at, so call this only on a real change of mode: "Z1-05" becomes
    // "Z1-8805", and a second call to IRC would give "Z1-888805".
    if (toIrc)
        s.insert(dash + 1, "88");
    else
        s.erase(dash + 1, 2);
    return s;
}

bool AssSlotFits(const AssLayout& layout, std::string_view cell)
{
    const AssField* w = layout.Find('W');
    if (!w)
        return false;
    const size_t dash = cell.find('-');
    // Without a dash the whole cell counts as the number.
    const size_t digits = dash == std::string_view::npos ? cell.size() : cell.size() - dash - 1;
    return int(digits) <= w->Width;
}

std::string AssNameOfSlot(const std::vector<std::string>& names, std::string_view cell)
{
    // The cell may match anywhere inside a name, and an empty one matches the first name in the
    // list.
    const std::string key = noBlanks(cell);
    for (const std::string& n : names)
        if (noBlanks(n).find(key) != std::string::npos)
            return n;
    return {};
}

std::vector<std::string> AssReportNames(const std::vector<std::string>& sectionLines)
{
    std::vector<std::string> out;
    for (const std::string& line : sectionLines) {
        const common::TReportData d = common::ParseReportDataLine(line);
        if (d.Value1 == 0 || d.Value1 == 8)
            out.push_back(d.Remark);
    }
    return out;
}

} // namespace orvik
