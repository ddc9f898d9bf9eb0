// Default key tables: the symbol tables that give keys their default corner
// symbols and the character-key tables that tie the character-key records
// 210 and 211 to key cells, looked up by table code ("#810" ... "#868"); and
// the two default symbol tables behind the character grid.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace keyboard {

// Appends the lines of table code (without its end mark "#000") to list; a
// code without a table ("#815", "#817", "", any other) appends nothing. The
// list is not cleared. "#851" serves the lines of "#813", "#860" those of "#854".
void LoadKeyTable(std::string_view code, std::vector<std::string>& list);

// The table codes that have lines, in ascending order (aliases included).
std::vector<std::string> KeyTableCodes();

// One line of a symbol table: " 2, 5,1:064,2:050" (column, row, slot:value pairs).
struct SymbolLine {
    int col = 0;
    int row = 0;
    std::vector<std::pair<int, int>> slotValues;  // (slot, value)
};
// Reads a symbol table line the way the default symbols are set: false when
// the line has no second comma (the table ends there). A pair without ":"
// ends the pairs; a value that is no number reads as 255.
bool ParseSymbolLine(std::string_view line, SymbolLine& out);

// One line of a character-key table: " 1,12,7" (record number, column, row);
// each number 0 when it does not read.
struct CharacterKeyLine {
    int record = 0;
    int col = 0;
    int row = 0;
};
CharacterKeyLine ParseCharacterKeyLine(std::string_view line);

// ---- Default symbol tables ------------------------------------------------------

enum class SymbolTable { A, B };  // A: classic and Vesh3 editors; B: Kelv editor

// Font kinds of the default symbols.
enum SymbolFont { kFontSymbol = 1, kFontTimes = 2, kFontWingdings = 3 };

struct DefaultSymbol {
    std::string text;  // bytes of the Windows ANSI code page
    int font = kFontTimes;
};

// The entry of register character code 1..255 (any other code: empty, kind 2).
const DefaultSymbol& DefaultSymbolEntry(SymbolTable table, int code);
std::string GetAsciiCharData(SymbolTable table, int code);
// "Symbol" for kind 1, "Wingdings" for 3, "Times New Roman" for 2 and any other.
std::string GetAsciiCharFont(SymbolTable table, int code);
std::string FontNameOfKind(int kind);

}  // namespace keyboard
