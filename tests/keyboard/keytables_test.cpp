/*
 * Tests the key table texts through the functions that read them. A code such as "#830" is turned
 * into a list of text lines, and two readers split those lines: one for symbol lines with slot and
 * value pairs, one for character key lines with a running record number. The cells found in symbol
 * lines are then looked up in the position tables of the layouts they serve, so a change to either
 * side shows up here. Further tests compare related tables with one another, search the raw text
 * for its markers, and check the default symbols and fonts by character code. The tests share no
 * changing state; each loads what it needs.
 */
#include "editors/keyboard/core/keydata.h"
#include "editors/keyboard/core/keypositions.h"
#include "editors/keyboard/core/keytables.h"

#include <gtest/gtest.h>

#include <set>

using namespace keyboard;

namespace {

// LoadKeyTable appends to the list it is given, so a fresh vector is what makes the result exactly
// one table. An unknown code comes back as an empty vector, not as an error.
std::vector<std::string> table(std::string_view code)
{
    std::vector<std::string> lines;
    LoadKeyTable(code, lines);
    return lines;
}

// An id pairs a layout with a flag, false in the Flat names and true in the Stroke names. The same
// layout therefore has two position tables, and a symbol table may fit one and not the other.
const PositionTableId kMorv60Flat {KeyLayout::Morv60, false}, kMorv60Stroke {KeyLayout::Morv60, true},
    kMorv40Flat {KeyLayout::Morv40, false}, kMorv40Stroke {KeyLayout::Morv40, true},
    kKelvFlat {KeyLayout::Kelv, false}, kKelvStroke {KeyLayout::Kelv, true},
    kYant56Flat {KeyLayout::Yant56, false}, kYant56Stroke {KeyLayout::Yant56, true},
    kFosk57Flat {KeyLayout::Fosk57, false}, kFosk57Stroke {KeyLayout::Fosk57, true},
    kWend5hFlat {KeyLayout::Wend5h, false}, kWend5hStroke {KeyLayout::Wend5h, true},
    kDrib54Flat {KeyLayout::Drib54, false}, kDrib54Stroke {KeyLayout::Drib54, true};

// A cell that starts as a key of its own in the position table.
bool keyCell(PositionTableId id, int col, int row)
{
    // The first positioned entry on the cell decides, and later entries for the same cell are not
    // looked at. A cell with no entry counts as no key, just like an entry whose shape is ksNoKey.
    for (const KeyPosition& p : PositionTable(id)) {
        if (p.positioned() && p.col == col && p.row == row)
            return p.shape != ksNoKey;
    }
    return false;
}

}  // namespace

TEST(KeyTables, LoadKeyTable)
{
    const std::vector<std::string> t830 = table("#830");
    ASSERT_EQ(t830.size(), 47u);
    EXPECT_EQ(t830.front(), " 1,12,7");
    EXPECT_EQ(t830[3], " 4,11,8");
    EXPECT_EQ(t830.back(), "47, 1,5");
    EXPECT_EQ(table("#810").size(), 56u);
    EXPECT_EQ(table("#810").front(), " 1, 5,2:049");
    // Two codes may give the same lines, so a change made for one must reach the other.
    EXPECT_EQ(table("#851"), table("#813"));
    EXPECT_EQ(table("#851").size(), 44u);
    EXPECT_EQ(table("#860"), table("#854"));
    EXPECT_EQ(table("#860").size(), 78u);
    // The code has to match exactly: one digit more, a missing "#" or a leading blank finds
    // nothing and leaves the list empty.
    for (const char* none : {"#815", "#817", "", "#000", "#8100", "810", " #810"})
        EXPECT_TRUE(table(none).empty()) << none;
    // The list is appended to, not cleared.
    std::vector<std::string> list {"kept"};
    LoadKeyTable("#814", list);
    EXPECT_EQ(list, (std::vector<std::string> {"kept", " 3, 9,1:014", " 2,11,1:015", " 1,12,1:017", " 2,12,1:016",
                                               " 3,12,1:013"}));
}

TEST(KeyTables, EverySymbolTableKeepsItsFormat)
{
    // One table's expected shape: its number of lines, the inclusive limits of its columns and
    // rows, the highest slot a line may name, and the position tables in which its cells must be
    // keys.
    struct Case {
        const char* code;
        std::size_t lines;
        int col0, col1, row0, row1;
        int slotCount;
        std::vector<PositionTableId> serves;
    };
    // For "#814" the row reads: five lines, columns 1 to 3, rows 9 to 12, slot 1 alone. Its cells
    // 3/9, 2/11, 1/12, 2/12 and 3/12 stay within that. A table listed for two layouts must fit
    // both of them.
    const Case cases[] = {
        {"#810", 56, 1, 12, 5, 13, 2, {kMorv60Flat}},
        {"#811", 55, 7, 18, 6, 10, 2, {kMorv40Flat}},
        {"#812", 55, 2, 10, 2, 11, 2, {kMorv60Stroke}},
        {"#813", 44, 4, 13, 2, 8, 2, {kMorv40Stroke, kDrib54Stroke}},
        {"#814", 5, 1, 3, 9, 12, 1, {kMorv60Flat}},
        {"#816", 5, 2, 4, 2, 6, 1, {kMorv60Stroke}},
        {"#820", 82, 1, 14, 2, 11, 1, {kKelvFlat}},
        {"#821", 79, 2, 16, 2, 9, 1, {kKelvStroke}},
        {"#822", 79, 1, 12, 1, 13, 1, {kMorv60Flat}},
        {"#823", 80, 2, 10, 2, 11, 1, {kMorv60Stroke}},
        {"#840", 72, 1, 14, 2, 11, 1, {kKelvFlat}},
        {"#841", 70, 2, 16, 2, 9, 1, {kKelvStroke}},
        {"#842", 5, 1, 3, 10, 11, 1, {kKelvFlat}},
        {"#843", 5, 14, 16, 4, 6, 1, {kKelvStroke}},
        {"#850", 55, 1, 12, 5, 9, 2, {kDrib54Flat}},
        {"#851", 44, 4, 13, 2, 8, 2, {kMorv40Stroke, kDrib54Stroke}},
        {"#852", 63, 1, 20, 4, 9, 2, {kYant56Flat}},
        {"#853", 51, 2, 13, 2, 8, 2, {kYant56Stroke}},
        {"#854", 78, 1, 19, 3, 8, 1, {kFosk57Flat, kWend5hFlat}},
        {"#855", 64, 2, 16, 3, 8, 1, {kFosk57Stroke}},
        {"#860", 78, 1, 19, 3, 8, 1, {kFosk57Flat, kWend5hFlat}},
        {"#861", 64, 2, 16, 3, 8, 1, {kWend5hStroke}},
        {"#865", 78, 1, 19, 3, 8, 1, {kFosk57Flat}},
        {"#866", 64, 2, 16, 3, 8, 1, {kFosk57Stroke}},
        {"#867", 82, 1, 14, 1, 8, 1, {kWend5hFlat}},
        {"#868", 69, 2, 16, 3, 8, 1, {kWend5hStroke}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = table(c.code);
        EXPECT_EQ(lines.size(), c.lines) << c.code;
        // Started anew for each table, because the same cell may well appear in different tables
        // but not twice in one.
        std::set<std::pair<int, int>> cells;
        for (const std::string& text : lines) {
            SymbolLine line;
            ASSERT_TRUE(ParseSymbolLine(text, line)) << c.code << ": " << text;
            // Column and row are written two characters wide, so column 2, row 5 must begin with "
            // 2, 5,". Rebuilding the prefix from the parsed numbers catches a line that parses but
            // is not aligned.
            EXPECT_EQ(text.substr(0, 6), (line.col < 10 ? " " : "") + std::to_string(line.col) + ","
                                             + (line.row < 10 ? " " : "") + std::to_string(line.row) + ",")
                << c.code << ": " << text;
            EXPECT_TRUE(line.col >= c.col0 && line.col <= c.col1 && line.row >= c.row0 && line.row <= c.row1)
                << c.code << ": " << text;
            // insert reports false in second when the cell is already in the set, which is how a
            // repeated cell is found.
            EXPECT_TRUE(cells.insert({line.col, line.row}).second) << c.code << ": cell twice, " << text;
            // Without a pair the loop below would have nothing to check and the line would pass
            // unnoticed.
            ASSERT_FALSE(line.slotValues.empty()) << c.code << ": " << text;
            // Starting at 0 makes 1 the lowest slot allowed. Slots must then rise strictly, so a
            // repeated or swapped slot fails, and with a slotCount of 1 a second pair cannot pass.
            int lastSlot = 0;
            for (const auto& [slot, value] : line.slotValues) {
                EXPECT_TRUE(slot > lastSlot && slot <= c.slotCount) << c.code << ": " << text;
                // The upper limit also catches a value that is not a number, since the reader
                // turns such text into 255.
                EXPECT_TRUE(value >= 0 && value <= 149) << c.code << ": " << text;
                lastSlot = slot;
            }
            // A symbol on a cell without a key of its own would have nowhere to go, so the cell is
            // looked up in each layout the table serves.
            for (const PositionTableId& id : c.serves)
                EXPECT_TRUE(keyCell(id, line.col, line.row)) << c.code << ": no key at " << text;
        }
    }
}

TEST(KeyTables, TablesMadeFromOthers)
{
    // "#850" holds the typewriter rows 5 to 9 of "#810" at their own cells;
    // "#811" the same lines six columns right and one row down.
    const std::vector<std::string> t810 = table("#810");
    const std::vector<std::string> t850 = table("#850");
    const std::vector<std::string> t811 = table("#811");
    // The sizes are asserted before the loop because it indexes these lists directly.
    ASSERT_EQ(t850.size(), 55u);
    ASSERT_EQ(t811.size(), 55u);
    for (std::size_t i = 0; i < 55; ++i) {
        SymbolLine a, b, moved;
        ASSERT_TRUE(ParseSymbolLine(t810[i], a));
        ASSERT_TRUE(ParseSymbolLine(t850[i], b));
        ASSERT_TRUE(ParseSymbolLine(t811[i], moved));
        // "#810" has 56 lines and the loop stops after 55, so these must be the ones in rows up to
        // 9.
        EXPECT_LE(a.row, 9);
        EXPECT_EQ(t850[i], t810[i]);
        // The first line of "#810" is column 1, row 5, so the first line of "#811" must be column
        // 7, row 6, with the slot values unchanged.
        EXPECT_EQ(moved.col, a.col + 6);
        EXPECT_EQ(moved.row, a.row + 1);
        EXPECT_EQ(moved.slotValues, a.slotValues);
    }
    // "#865" and "#866": "#854" and "#855" with the values of their last two lines exchanged.
    for (const auto& [own, base] : {std::pair {"#865", "#854"}, std::pair {"#866", "#855"}}) {
        const std::vector<std::string> a = table(own);
        const std::vector<std::string> b = table(base);
        ASSERT_EQ(a.size(), b.size());
        const std::size_t n = a.size();
        // Lines before the last two must agree as text. Writing i + 2 < n avoids n - 2, which
        // would wrap around for a table of fewer than two lines.
        for (std::size_t i = 0; i + 2 < n; ++i)
            EXPECT_EQ(a[i], b[i]) << own;
        SymbolLine a1, a2, b1, b2;
        ASSERT_TRUE(ParseSymbolLine(a[n - 2], a1) && ParseSymbolLine(a[n - 1], a2));
        ASSERT_TRUE(ParseSymbolLine(b[n - 2], b1) && ParseSymbolLine(b[n - 1], b2));
        // Column and row are packed into one number, so column 4, row 7 gives 407. The cells keep
        // their order, and what changes places is the values.
        EXPECT_EQ(a1.col * 100 + a1.row, b1.col * 100 + b1.row) << own;
        EXPECT_EQ(a1.slotValues, b2.slotValues) << own;
        EXPECT_EQ(a2.slotValues, b1.slotValues) << own;
        // If both lines held the same values, the two checks above would pass without any
        // exchange, so the values must differ.
        EXPECT_NE(a1.slotValues, b1.slotValues) << own;
    }
}

TEST(KeyTables, AuthoredTablesAreMarked)
{
    // Each table the register's own documents do not give is marked where it stands.
    const std::string_view text = detail::KeyTablesText();
    for (const char* code : {"#811", "#812", "#813", "#820", "#821", "#822", "#823", "#840", "#841", "#850",
                             "#852", "#853", "#854", "#855", "#861", "#865", "#866", "#867", "#868"}) {
        // The line breaks on both sides make sure the code stands alone on its line and is not
        // part of a longer text.
        const std::size_t at = text.find(std::string("\n") + code + "\n");
        ASSERT_NE(at, std::string_view::npos) << code;
        // at is the line break that ends the line above, so the search starts one character
        // earlier to find where that line begins. If there is no earlier break, npos + 1 wraps to
        // 0, the start of the text.
        const std::size_t lineStart = text.rfind('\n', at - 1) + 1;
        // The marker is 17 characters long, and more text may follow it on the same line.
        EXPECT_EQ(text.substr(lineStart, 17), "; authored layout") << code;
    }
    const std::size_t given = text.find("\n#810\n");
    EXPECT_NE(text.substr(text.rfind('\n', given - 1) + 1, 1), ";");
}

TEST(KeyTables, CharacterKeyTables)
{
    const std::pair<const char*, int> cases[] = {{"#830", 47}, {"#831", 47}, {"#844", 47}, {"#845", 47},
                                                 {"#856", 47}, {"#857", 38}, {"#858", 47}, {"#859", 47},
                                                 {"#862", 47}, {"#863", 43}};
    for (const auto& [code, count] : cases) {
        const std::vector<std::string> lines = table(code);
        ASSERT_EQ(int(lines.size()), count) << code;
        std::set<std::pair<int, int>> cells;
        for (int i = 0; i < count; ++i) {
            const CharacterKeyLine line = ParseCharacterKeyLine(lines[std::size_t(i)]);
            // Records count from 1 without gaps in the order of the lines, so line index 0 must
            // hold record 1.
            EXPECT_EQ(line.record, i + 1) << code;
            EXPECT_TRUE(cells.insert({line.col, line.row}).second) << code << ": " << lines[std::size_t(i)];
        }
    }
    // Each column from its bottom row up: "#857" starts with columns 13 and 12, rows 7 to 4.
    const std::vector<std::string> t857 = table("#857");
    // Columns 13 and 12 take four records each, so column 12 starts at record 5 and column 11 at
    // record 9.
    EXPECT_EQ(t857[0], " 1,13,7");
    EXPECT_EQ(t857[4], " 5,12,7");
    EXPECT_EQ(t857[8], " 9,11,8");
    EXPECT_EQ(t857.back(), "38, 6,4");
}

TEST(KeyTables, LineReaders)
{
    SymbolLine line;
    ASSERT_TRUE(ParseSymbolLine(" 2, 5,1:064,2:050", line));
    EXPECT_EQ(line.col, 2);
    EXPECT_EQ(line.row, 5);
    EXPECT_EQ(line.slotValues, (std::vector<std::pair<int, int>> {{1, 64}, {2, 50}}));
    // The same line object is used again, so the reader must replace the earlier pairs instead of
    // adding to them. The value "x" is no number and reads as 255.
    ASSERT_TRUE(ParseSymbolLine("12,13,1:x,2:007", line));
    EXPECT_EQ(line.slotValues, (std::vector<std::pair<int, int>> {{1, 255}, {2, 7}}));
    ASSERT_TRUE(ParseSymbolLine(" 3, 4,1:010,7,2:001", line));  // a pair without ":" ends the line
    EXPECT_EQ(line.slotValues.size(), 1u);
    EXPECT_FALSE(ParseSymbolLine(" 3 4", line));
    EXPECT_FALSE(ParseSymbolLine(" 3, 4", line));
    const CharacterKeyLine c = ParseCharacterKeyLine("47, 1,5");
    EXPECT_EQ(c.record, 47);
    EXPECT_EQ(c.col, 1);
    EXPECT_EQ(c.row, 5);
    // This reader returns the line itself, so a malformed text is told by record 0, which no real
    // line uses because records start at 1.
    EXPECT_EQ(ParseCharacterKeyLine("x,2").record, 0);
}

TEST(KeyTables, DefaultSymbols)
{
    struct Case {
        SymbolTable table;
        int code;
        std::string text;
        const char* font;
    };
    // The same code can differ between the tables: 0x80 is empty in A but has a symbol in B. A
    // code without a symbol still names a font, Times New Roman.
    const Case cases[] = {
        {SymbolTable::A, 0x01, " \xAC ", "Symbol"},
        {SymbolTable::A, 0x02, "(BACK SP)", "Times New Roman"},
        {SymbolTable::A, 0x03, "\xF1 ", "Wingdings"},
        {SymbolTable::A, 0x07, " \xAE ", "Symbol"},
        {SymbolTable::A, 0x28, " \xA3 ", "Times New Roman"},
        {SymbolTable::A, 0x5B, " \xC4 ", "Times New Roman"},
        {SymbolTable::A, 0x8D, " \x80 ", "Times New Roman"},
        {SymbolTable::A, 0x3B, " f ", "Symbol"},
        {SymbolTable::A, 0x21, "", "Times New Roman"},
        {SymbolTable::A, 0x80, "", "Times New Roman"},
        {SymbolTable::B, 0x80, " \xA3 ", "Times New Roman"},
        {SymbolTable::B, 0x8A, "(-)", "Times New Roman"},
        {SymbolTable::B, 0x90, " \xAD ", "Times New Roman"},
        {SymbolTable::B, 0x95, " \x80 ", "Times New Roman"},
        {SymbolTable::B, 0x84, " f ", "Symbol"},
        {SymbolTable::B, 0x21, " ! ", "Times New Roman"},
        {SymbolTable::B, 0x8D, "", "Times New Roman"},
        {SymbolTable::B, 0xFF, "", "Times New Roman"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetAsciiCharData(c.table, c.code), c.text) << c.code;
        EXPECT_EQ(GetAsciiCharFont(c.table, c.code), c.font) << c.code;
    }
    // These codes behave alike in both tables. 0x60 gives three blanks, which is not the same as
    // empty text, and 256, one past the byte range, gives empty text as 0 does.
    for (SymbolTable t : {SymbolTable::A, SymbolTable::B}) {
        EXPECT_EQ(GetAsciiCharData(t, 0x60), "   ");
        EXPECT_EQ(GetAsciiCharData(t, 0x7F), "");
        EXPECT_EQ(GetAsciiCharData(t, 0x14), "");
        EXPECT_EQ(GetAsciiCharData(t, 0), "");
        EXPECT_EQ(GetAsciiCharData(t, 256), "");
        // The default rule: the character between blanks, Times New Roman, for 21 to 7E.
        for (int code : {0x30, 0x41, 0x7A})
            EXPECT_EQ(GetAsciiCharData(t, code), (std::string {' ', char(code), ' '}));
        EXPECT_EQ(DefaultSymbolEntry(t, 0x41).font, kFontTimes);
    }
    EXPECT_EQ(FontNameOfKind(7), "Times New Roman");
}
