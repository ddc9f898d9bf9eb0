/*
 * Turns a record's tagged text into a row of grid cells and back. QtyDiscLayout::Make hands out
 * the columns first; ReadQtyDiscData and WriteQtyDiscData must then share that layout, because
 * Cells is indexed by its columns and Kept by its item positions. Items without a column travel
 * through Kept unchanged, so editing the grid leaves them alone. The last functions deal with the
 * percentage form of an amount and with capping a type.
 */
#include "app/core/qtydisccodec.h"
#include "app/core/presetline.h"

#include "app/core/charconv.h"
#include "app/core/joblists.h"
#include "app/core/lookuprecord.h"

#include <algorithm>

namespace orvik {

namespace {

bool handled(char c) { return c == 'N' || c == 'K' || c == 'Q' || c == 'D' || c == 'F'; }

std::vector<std::string_view> values(std::string_view text) { return SplitFieldValues(text); }

// Gives -1 for a text with a non-digit and 0 for an empty one. It stops once the value passes
// 1000000000000, so a long text cannot overflow.
long long numberOf(std::string_view s)
{
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
        if (v > 1000000000000LL)
            return v;
    }
    return v;
}

} // namespace

QtyDiscLayout QtyDiscLayout::Make(const std::vector<ParaField>& items, std::string_view order)
{
    QtyDiscLayout l;
    for (const ParaField& f : items)
        l.Items.push_back({f.Letter, f.Count, f.Width, -1});
    for (char c : order) {
        if (!handled(c))
            continue;
        for (QtyDiscField& f : l.Items) {
            if (f.Letter != c)
                continue;
            // With the order "NKQDF" and three flags, N, K, Q and D get columns 1 to 4, F gets 5
            // to 7 and ColumnCount ends at 8. The test for a negative column keeps the first
            // assignment when the order repeats a letter; an F item with count 0 has no columns
            // and stays kept as read.
            if (f.Column < 0 && f.Columns() > 0) {
                f.Column = l.ColumnCount;
                l.ColumnCount += f.Columns();
            }
            // Only the first item of the letter is considered; a second one keeps column -1 and
            // goes through Kept.
            break;
        }
    }
    return l;
}

const QtyDiscField* QtyDiscLayout::Find(char letter) const
{
    for (const QtyDiscField& f : Items)
        if (f.Letter == letter)
            return &f;
    return nullptr;
}

bool QtyDiscLayout::FlagsBeforeAmount() const
{
    // Whichever of F and D comes first decides; a layout with neither gives false.
    for (const QtyDiscField& f : Items) {
        if (f.Letter == 'F')
            return true;
        if (f.Letter == 'D')
            return false;
    }
    return false;
}

QtyDiscRow ReadQtyDiscData(const QtyDiscLayout& layout, std::string_view data, int priceDecimals, char separator,
                           const CharMaps& chars)
{
    QtyDiscRow row;
    // Cell 0 belongs to the record number, which the data does not hold, so it stays empty here.
    row.Cells.assign(size_t(layout.ColumnCount), std::string());
    std::vector<bool> seen(layout.Items.size(), false);
    while (!data.empty()) {
        const size_t tab = data.find('\t');
        const std::string_view field = data.substr(0, tab);
        data = tab == std::string_view::npos ? std::string_view() : data.substr(tab + 1);
        if (field.empty())
            continue;
        // The next item of that letter not read yet (a plain layout may repeat a letter).
        size_t at = layout.Items.size();
        for (size_t i = 0; i < layout.Items.size(); ++i)
            if (layout.Items[i].Letter == field[0] && !seen[i]) {
                at = i;
                break;
            }
        // A field is skipped when the layout lacks its letter or has no unread item left for it.
        if (at == layout.Items.size())
            continue;
        seen[at] = true;
        const QtyDiscField& f = layout.Items[at];
        if (f.Column < 0) {
            // Kept holds the field with its letter, while cells hold only the value; the writer
            // relies on this difference.
            row.Kept[at] = std::string(field);
            continue;
        }
        const std::string_view text = field.substr(1);
        auto cell = [&](int i) -> std::string& { return row.Cells[size_t(f.Column + i)]; };
        if (f.Letter == 'N') {
            cell(0) = chars.EcrToPcText(text);
            continue;
        }
        const std::vector<std::string_view> v = values(text);
        if (f.Letter == 'F') {
            // A flag value longer than two characters keeps its last two: "012" shows as "12".
            // Values beyond the item's columns are ignored, and missing ones leave empty cells.
            for (int i = 0; i < f.Columns() && i < int(v.size()); ++i)
                cell(i) = std::string(v[size_t(i)].size() > 2 ? v[size_t(i)].substr(v[size_t(i)].size() - 2) : v[size_t(i)]);
        } else if (!v.empty()) {
            cell(0) = f.Letter == 'D' ? FormatDecimalText(v[0], priceDecimals, separator) : std::string(v[0]);
        }
    }
    return row;
}

std::string WriteQtyDiscData(const QtyDiscLayout& layout, const QtyDiscRow& row, char separator, const CharMaps& chars)
{
    std::string out;
    bool first = true;
    for (size_t i = 0; i < layout.Items.size(); ++i) {
        const QtyDiscField& f = layout.Items[i];
        std::string field;
        if (f.Column < 0) {
            const auto kept = row.Kept.find(i);
            // An item without a column that the record lacked is left out, whereas an item with a
            // column is written even when its cell is empty.
            if (kept == row.Kept.end())
                continue;
            field = kept->second;
        } else {
            // The checked access throws when the row has fewer cells than the layout's columns
            // need.
            auto cell = [&](int k) -> const std::string& { return row.Cells.at(size_t(f.Column + k)); };
            field = f.Letter;
            switch (f.Letter) {
            case 'N': {
                std::string name = chars.PcToEcrText(cell(0));
                // Padding is measured on the converted text, not on the cell's text; a longer name
                // is not cut.
                if (int(name.size()) < f.Width)
                    name.append(size_t(f.Width) - name.size(), ' ');
                field += name;
                break;
            }
            case 'D': field += LookUpDigits(cell(0), f.Width, separator); break;
            case 'F':
                for (int k = 0; k < f.Columns(); ++k)
                    field += cell(k) + "/";
                break;
            default: field += cell(0); break;
            }
        }
        if (!first)
            out += '\t';
        out += field;
        first = false;
    }
    return out;
}

bool IsPercentageFlag(std::string_view flagByte)
{
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c - 55; };   // "A" to "F": 10 to 15
    if (flagByte.size() < 2)
        return false;
    // "65" is 0x65, and masking with 0x70 leaves 0x60, so it counts; "E0" does too, since bit 7 is
    // ignored, while "50" does not.
    const int byte = digit(flagByte[0]) * 16 + digit(flagByte[1]);
    return (byte & 0x70) == 0x60;
}

std::string PercentageText(std::string_view shown, char separator)
{
    if (shown.find(separator) == std::string_view::npos)
        return std::string(shown);
    std::string digits;
    for (char c : shown)
        if (c != separator)
            digits += c;
    // Filling to four digits keeps one digit before the separator: "12.50" becomes "1250" and then
    // "1.250", while "0.5" becomes "05", "0005" and "0.005".
    if (digits.size() <= 3)
        digits.insert(0, 4 - digits.size(), '0');
    digits.insert(digits.size() - 3, 1, separator);
    return digits;
}

std::string LimitedType(std::string_view typed, int width, std::string_view limit)
{
    std::string type(typed);
    if (int(type.size()) < width)
        type.insert(0, size_t(width) - type.size(), '0');
    if (limit.empty())
        return type;   // no limit given: the type as typed
    // Numbers compare by value ("6" caps "07" but not "03"); other texts by
    // length, then value.
    // The limit taken is left-filled to the width as a typed type is.
    std::string capped(limit);
    if (int(capped.size()) < width)
        capped.insert(0, size_t(width) - capped.size(), '0');
    const long long l = numberOf(limit), t = numberOf(type);
    // With width 2 and limit "6", a typed "7" becomes "07" and is replaced by "06"; a typed "3"
    // stays "03". Equal values keep the typed text.
    if (l >= 0 && t >= 0)
        return l < t ? capped : type;
    if (limit.size() < type.size() || l < t)
        return capped;
    return type;
}

} // namespace orvik
