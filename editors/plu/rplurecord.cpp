/*
 * Converts between the TAB-separated data of a record and the cells of a grid row, without keeping
 * state between calls. RPluLayout::Make has to run first: it gives each shown field its columns,
 * and both directions find them through Find. ReadRPluData places fields by their tag letter,
 * whatever their order in the data, while WriteRPluData follows the order of the layout items, not
 * that of the columns. Fields without a column are passed over both ways, so they do not survive a
 * read and write.
 */
#include "editors/plu/rplurecord.h"

#include "app/core/charconv.h"
#include "app/core/joblists.h"
#include "common/services.h"

#include <algorithm>
#include <optional>

namespace editors {

namespace {

// Columns a letter takes and their headings.
std::vector<std::string> headingsOf(const RPluField& f)
{
    // Make reserves one column for each heading returned, so the number must match the cells read
    // and written for the letter: Count for F, two for L. A letter not listed gets no column.
    switch (f.Letter) {
    case 'F': {
        std::vector<std::string> h;
        for (int i = 1; i <= std::max(f.Count, 0); ++i)
            h.push_back("F" + std::to_string(i));
        return h;
    }
    case 'L': return {"GA", "GB"};
    case 'N': return {"R.PLU Name"};
    case 'P': return {"Price"};
    case 'U': return {"Recyclable PLU Name for Display"};
    default: return {};
    }
}

// A slash at the end adds no empty part, but one in the middle does: "01/02/" gives two parts,
// "01//02" three. The parts are views into s and live only as long as its text.
std::vector<std::string_view> splitSlash(std::string_view s)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= s.size()) {
        const size_t slash = s.find('/', start);
        if (slash == std::string_view::npos) {
            if (start < s.size())
                parts.push_back(s.substr(start));
            break;
        }
        parts.push_back(s.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// A negative width would turn into a huge size_t, so it is raised to 0.
std::string zeros(int n) { return std::string(size_t(std::max(n, 0)), '0'); }

}  // namespace

RPluLayout RPluLayout::Make(const std::vector<orvik::ParaField>& items, std::string_view order)
{
    RPluLayout out;
    for (const orvik::ParaField& p : items)
        out.Items.push_back({p.Letter, p.Count, p.Width, -1});
    out.Headings.push_back("No.");
    std::string seen;
    for (char letter : order) {
        if (seen.find(letter) != std::string::npos)
            continue;
        seen += letter;
        // Takes the first item of the letter; repeats of it keep Column -1. With order "NLP" and
        // all three in the layout, N gets column 1, L columns 2 and 3, P column 4, and ColumnCount
        // ends at 5.
        auto it = std::find_if(out.Items.begin(), out.Items.end(), [&](const RPluField& f) { return f.Letter == letter; });
        if (it == out.Items.end())
            continue;
        const std::vector<std::string> h = headingsOf(*it);
        if (h.empty())
            continue;
        it->Column = out.ColumnCount;
        out.ColumnCount += int(h.size());
        out.Headings.insert(out.Headings.end(), h.begin(), h.end());
    }
    return out;
}

const RPluField* RPluLayout::Find(char letter) const
{
    for (const RPluField& f : Items)
        if (f.Letter == letter)
            return f.Column >= 0 ? &f : nullptr;
    return nullptr;
}

void ReadRPluData(const RPluLayout& layout, std::string_view data, std::vector<std::string>& cells,
                  const orvik::CharMaps& chars, const RPluNumbers& numbers)
{
    // resize keeps cells that are already there, so a field missing from the data leaves its old
    // text. Pass an empty vector to get blanks instead.
    cells.resize(size_t(layout.ColumnCount));
    size_t start = 0;
    while (start < data.size()) {
        size_t tab = data.find('\t', start);
        if (tab == std::string_view::npos)
            tab = data.size();
        const std::string_view field = data.substr(start, tab - start);
        start = tab + 1;
        if (field.empty())
            continue;
        const RPluField* f = layout.Find(field[0]);
        if (!f)
            continue;
        const std::string_view value = field.substr(1);
        const size_t col = size_t(f->Column);
        switch (f->Letter) {
        case 'N':
        case 'U':
            cells[col] = chars.EcrToPcText(value);  // the whole text, "/" included
            break;
        case 'F':
        case 'L': {
            // L has two links whatever its Count. Surplus parts are dropped, which keeps the
            // writes inside the field's columns; missing parts leave their cells as they were.
            const int n = f->Letter == 'L' ? 2 : f->Count;
            const std::vector<std::string_view> parts = splitSlash(value);
            for (int i = 0; i < n && size_t(i) < parts.size(); ++i)
                cells[col + size_t(i)] = std::string(parts[size_t(i)]);
            break;
        }
        case 'P': {
            const std::vector<std::string_view> parts = splitSlash(value);
            if (!parts.empty())
                cells[col] = orvik::FormatDecimalText(parts[0], numbers.PriceDecimals, numbers.Separator);
            break;
        }
        }
    }
}

namespace {
// The value of the first field tagged letter in record data; nullopt when none.
std::optional<std::string_view> fieldOf(std::string_view data, char letter)
{
    // A tag with no text after it gives an empty view, which differs from nullopt for a tag that
    // is not there.
    size_t start = 0;
    while (start < data.size()) {
        size_t tab = data.find('\t', start);
        if (tab == std::string_view::npos)
            tab = data.size();
        const std::string_view field = data.substr(start, tab - start);
        start = tab + 1;
        if (!field.empty() && field[0] == letter)
            return field.substr(1);
    }
    return std::nullopt;
}
}  // namespace

std::string WriteRPluData(const RPluLayout& layout, const std::vector<std::string>& cells,
                          const orvik::CharMaps& chars, std::string_view readData)
{
    auto cell = [&](int col) -> const std::string& {
        // Static because the lambda returns a reference, which must outlive the call when the
        // column is outside cells.
        static const std::string empty;
        return col >= 0 && size_t(col) < cells.size() ? cells[size_t(col)] : empty;
    };
    std::string out;
    std::string written;  // a repeated letter is shown and written once
    for (const RPluField& f : layout.Items) {
        if (f.Column < 0 || written.find(f.Letter) != std::string::npos || layout.Find(f.Letter) != &f)
            continue;
        written += f.Letter;
        std::string field(1, f.Letter);
        switch (f.Letter) {
        case 'F':
            for (int i = 0; i < f.Count; ++i) {
                // An empty or unreadable flag cell is the byte 0.
                const std::string& c = cell(f.Column + i);
                // A single digit counts as the low one, so "7" is the byte 7. The slash added
                // below follows the last byte too; splitSlash gives no extra part for it on
                // reading.
                const int v = c.size() >= 2 ? common::HexPairValue(c[0], c[1])
                              : c.size() == 1 ? common::HexDigitValue(c[0]) : 0;
                field += common::ByteToHexText(std::uint8_t(std::max(v, 0))) + "/";
            }
            break;
        case 'L':
            for (int i = 0; i < 2; ++i) {
                const std::string& c = cell(f.Column + i);
                if (i > 0)
                    field += "/";
                // Only an empty link is filled: width 3 gives "000". Other text goes out as it
                // stands.
                field += c.empty() ? zeros(f.Width) : c;
            }
            break;
        case 'N':
        case 'U': {
            if (const auto read = fieldOf(readData, f.Letter); read && chars.EcrToPcText(*read) == cell(f.Column)) {
                // The kept bytes go out at their own length, neither padded nor cut.
                field += *read;
                break;
            }
            std::string name = chars.PcToEcrText(cell(f.Column));
            // The length is measured after the conversion, since the bytes written are what must
            // fill the width. A longer name is not cut.
            if (int(name.size()) < f.Width)
                name.append(size_t(f.Width) - name.size(), ' ');
            field += name;
            break;
        }
        case 'P': {
            // Only digits are kept and blanks become zeros: " 1.50" gives "0150", and with width 6
            // "000150". The separator is dropped, so the cell must carry all its decimals; "1.5"
            // would be written as 15, not 150.
            std::string digits;
            for (char c : cell(f.Column)) {
                if (c == ' ')
                    digits += '0';
                else if (c >= '0' && c <= '9')
                    digits += c;
            }
            if (int(digits.size()) < f.Width)
                digits.insert(0, size_t(f.Width) - digits.size(), '0');
            field += digits;
            break;
        }
        }
        if (!out.empty())
            out += '\t';
        out += field;
    }
    return out;
}

}  // namespace editors
