/*
 * Serves the key tables and the default symbol tables from built-in data. The key table text is
 * split once into lists of lines by code, which LoadKeyTable() hands out and the two line parsers
 * then turn into positions and values. The default symbols are built separately, as two arrays of
 * 256 entries indexed by register code and layered from shared and table-specific entries.
 */
#include "editors/keyboard/core/keytables.h"

#include "editors/keyboard/core/keydata.h"

#include <array>
#include <charconv>
#include <map>

namespace keyboard {

namespace {

constexpr std::string_view kEndMark = "#000";

// Codes that serve another table's lines.
const std::pair<std::string_view, std::string_view> kAliases[] = {{"#851", "#813"}, {"#860", "#854"}};

using TableMap = std::map<std::string, std::vector<std::string>, std::less<>>;

// The tables of keytables.txt: a code line, the table's lines, "#000".
// Lines starting with ";" are notes.
TableMap readTables()
{
    TableMap tables;
    // Null between tables, when the next line is taken as a code; otherwise the list being filled.
    // The pointer stays good as tables are added because std::map does not move its elements. A
    // code that occurs twice continues its earlier list.
    std::vector<std::string>* current = nullptr;
    std::string_view text = detail::KeyTablesText();
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // The last line may lack a newline; dropping all remaining text then ends the loop.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == ';')
            continue;
        if (!current) {
            current = &tables[std::string(line)];
        } else if (line == kEndMark) {
            current = nullptr;
        } else {
            current->emplace_back(line);
        }
    }
    return tables;
}

const TableMap& tables()
{
    // Parsed on first use and kept for the life of the program.
    static const TableMap all = readTables();
    return all;
}

// Resolves one step only, so an alias must point at a code that has its own table, not at another
// alias.
std::string_view ownCode(std::string_view code)
{
    for (const auto& [alias, own] : kAliases) {
        if (code == alias)
            return own;
    }
    return code;
}

// A decimal number after optional blanks; 0 when there is none.
int numberOf(std::string_view text, bool& read)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must reach the end of the text: "12 " and "12x" both count as unread and give 0,
    // as does a value too large for int.
    read = ec == std::errc() && end == text.data() + text.size();
    return read ? value : 0;
}

int numberOf(std::string_view text)
{
    bool read = false;
    return numberOf(text, read);
}

// ---- Default symbol tables ---------------------------------------------------------

struct Override {
    int code;
    const char* text;
    int font;
};

// Entries both tables share.
const Override kCommon[] = {
    {0x01, " \xAC ", kFontSymbol}, {0x02, "(BACK SP)", kFontTimes}, {0x03, "\xF1 ", kFontWingdings},
    {0x04, "\xF2 ", kFontWingdings}, {0x05, "(SPACE)", kFontTimes}, {0x06, "(SPACE)", kFontTimes},
    {0x07, " \xAE ", kFontSymbol}, {0x08, "(DOUBLE)", kFontTimes}, {0x09, "(CL)", kFontTimes},
    {0x0A, "(ENTER)", kFontTimes}, {0x0B, "(CAPITAL)", kFontTimes}, {0x0C, "(SMALL)", kFontTimes},
    {0x0D, "(FIX/PGM)", kFontTimes}, {0x0E, "(Alpha/Code)", kFontTimes}, {0x0F, "(Left/Right)", kFontTimes},
    {0x10, "(INS SP)", kFontTimes}, {0x11, "(DEL)", kFontTimes}, {0x12, "(SPACE)", kFontTimes},
    {0x13, "(SPACE)", kFontTimes}, {0x60, "   ", kFontTimes}, {0x7F, "", kFontTimes},
};

// These replace what buildTable() has put at the same code: 0x3B shows " f " in the symbol font
// here, where table B keeps " ; ".
const Override kTableA[] = {
    {0x21, "", kFontTimes}, {0x22, "", kFontTimes}, {0x2B, "", kFontTimes}, {0x7B, "", kFontTimes},
    {0x7C, "", kFontTimes}, {0x7D, "", kFontTimes}, {0x7E, "", kFontTimes}, {0x28, " \xA3 ", kFontTimes},
    {0x29, " \xD1 ", kFontTimes}, {0x2C, " \xC5 ", kFontTimes}, {0x3B, " f ", kFontSymbol},
    {0x3D, " S ", kFontSymbol}, {0x5B, " \xC4 ", kFontTimes}, {0x5C, " \xD6 ", kFontTimes},
    {0x5D, " \xDC ", kFontTimes}, {0x5E, " \xC6 ", kFontTimes}, {0x5F, "   ", kFontTimes},
    {0x8D, " \x80 ", kFontTimes},
};

// All codes here lie at 0x80 or above, so table B keeps the printable ASCII characters except
// 0x60, which the shared entries blank.
const Override kTableB[] = {
    {0x80, " \xA3 ", kFontTimes}, {0x81, " \xD1 ", kFontTimes}, {0x83, " \xC5 ", kFontTimes},
    {0x84, " f ", kFontSymbol}, {0x85, " S ", kFontSymbol}, {0x86, " \xC4 ", kFontTimes},
    {0x87, " \xD6 ", kFontTimes}, {0x88, " \xDC ", kFontTimes}, {0x89, " \xC6 ", kFontTimes},
    {0x8A, "(-)", kFontTimes}, {0x90, " \xAD ", kFontTimes}, {0x95, " \x80 ", kFontTimes},
    {0x9E, " \xE4 ", kFontTimes}, {0x9F, " \xA7 ", kFontTimes}, {0xA0, " \xDF ", kFontTimes},
};

using SymbolArray = std::array<DefaultSymbol, 256>;

SymbolArray buildTable(const Override* own, std::size_t count)
{
    SymbolArray table;
    // Printable ASCII codes show their character between blanks; the rest are empty.
    for (int code = 0x21; code <= 0x7E; ++code)
        table[std::size_t(code)].text = std::string {' ', char(code), ' '};
    // Later layers win, so the order matters: code 0x21 starts as " ! " and is emptied only when
    // table A's own entries are applied last.
    for (const Override& o : kCommon)
        table[std::size_t(o.code)] = {o.text, o.font};
    for (std::size_t i = 0; i < count; ++i)
        table[std::size_t(own[i].code)] = {own[i].text, own[i].font};
    return table;
}

}  // namespace

// Appends to the list without clearing it, so a caller wanting one table must pass an empty list.
// An unknown code adds nothing.
void LoadKeyTable(std::string_view code, std::vector<std::string>& list)
{
    const auto it = tables().find(ownCode(code));
    if (it != tables().end())
        list.insert(list.end(), it->second.begin(), it->second.end());
}

std::vector<std::string> KeyTableCodes()
{
    // The map sorts the codes and keeps one of each; aliases are added because LoadKeyTable()
    // accepts them too.
    std::map<std::string, bool> codes;
    for (const auto& entry : tables())
        codes[entry.first] = true;
    for (const auto& alias : kAliases)
        codes[std::string(alias.first)] = true;
    std::vector<std::string> list;
    for (const auto& entry : codes)
        list.push_back(entry.first);
    return list;
}

// Reads column, row and then slot:value pairs: "3,2,1:65,2:" gives column 3, row 2, slot 1 with 65
// and slot 2 with 255, since a missing or unreadable value means an empty symbol. With fewer than
// two commas it returns false and leaves out untouched.
bool ParseSymbolLine(std::string_view line, SymbolLine& out)
{
    const std::size_t first = line.find(',');
    const std::size_t second = first == std::string_view::npos ? first : line.find(',', first + 1);
    if (second == std::string_view::npos)
        return false;
    out = {};
    out.col = numberOf(line.substr(0, first));
    out.row = numberOf(line.substr(first + 1, second - first - 1));
    std::string_view rest = line.substr(second + 1);
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view pair = rest.substr(0, comma);
        const std::size_t colon = pair.find(':');
        // The first part without a colon ends the reading; pairs found before it are kept and the
        // line still counts as valid.
        if (colon == std::string_view::npos)
            break;
        bool read = false;
        const int value = numberOf(pair.substr(colon + 1), read);
        out.slotValues.emplace_back(numberOf(pair.substr(0, colon)), read ? value : 255);
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return true;
}

// Reads record, column and row, so "7,3,2" is record 7 at column 3, row 2. There is no error
// result: an unreadable number becomes 0, and callers must reject record 0 and positions off the
// sheet, as LoadKeyChar() does.
CharacterKeyLine ParseCharacterKeyLine(std::string_view line)
{
    CharacterKeyLine out;
    const std::size_t first = line.find(',');
    out.record = numberOf(line.substr(0, first));
    if (first == std::string_view::npos)
        return out;
    const std::size_t second = line.find(',', first + 1);
    out.col = numberOf(line.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
    if (second != std::string_view::npos)
        out.row = numberOf(line.substr(second + 1));
    return out;
}

const DefaultSymbol& DefaultSymbolEntry(SymbolTable table, int code)
{
    // Both arrays are built on the first call and never change, so the returned reference stays
    // valid.
    static const SymbolArray a = buildTable(kTableA, std::size(kTableA));
    static const SymbolArray b = buildTable(kTableB, std::size(kTableB));
    static const DefaultSymbol none;
    // Beyond the printable ASCII codes both tables are empty unless listed.
    if (code < 1 || code > 255)
        return none;
    return (table == SymbolTable::A ? a : b)[std::size_t(code)];
}

std::string GetAsciiCharData(SymbolTable table, int code) { return DefaultSymbolEntry(table, code).text; }

std::string GetAsciiCharFont(SymbolTable table, int code) { return FontNameOfKind(DefaultSymbolEntry(table, code).font); }

std::string FontNameOfKind(int kind)
{
    switch (kind) {
    case kFontSymbol:
        return "Symbol";
    case kFontWingdings:
        return "Wingdings";
    // An unknown kind also gets the ordinary text font, so the name is never empty.
    default:
        return "Times New Roman";
    }
}

}  // namespace keyboard
