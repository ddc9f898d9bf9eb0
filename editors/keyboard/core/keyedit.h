// The rules of editing keys on the sheet that need no window: cells from
// pixels, the shape buttons with the splitting of the keys they touch, the
// step texts of arrangement and macro keys, and the look-ups of the
// assignment panel.
#pragma once

#include "editors/keyboard/core/keyfamily.h"
#include "editors/keyboard/core/keysheet.h"

#include "common/textselection.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keyboard {

// The cells between two pixel points: ordered, coordinates below 1 count as
// 1, the far corner clamped to the sheet.
CellRect ModRectKeySel(int x1, int y1, int x2, int y2, int cellSize, int cols, int rows);
// True when one of the four corner cells is outside the keyboard (or the sheet).
bool CornerOutside(const KeySheet& sheet, const CellRect& r);

// Splits the key anchored at (col, row) into single keys; the cells made
// single, anchor first (none for a single key or no key).
std::vector<Cell> ResKeyTyp(KeySheet& sheet, int col, int row);
// Splits the key whose anchor covers the empty cell (col, row), looking at
// the neighbours in their fixed order; the cells made single.
std::vector<Cell> ResSelKeyTyp(KeySheet& sheet, int col, int row);
// The cells a key of that shape anchored at (col, row) covers besides its anchor.
std::vector<Cell> CoveredCells(int shape, int col, int row);

enum class ShapeResult { Refused, Unchanged, Changed };
// A shape button on the cell (col, row): shape 0 clears the key, 10 makes it
// single, the others merge the neighbours into it. Refused (nothing changed)
// when a cell it needs is outside the keyboard. split gets every cell
// redrawn by a split, in order.
ShapeResult ApplyKeyShape(KeySheet& sheet, int col, int row, int shape, std::vector<Cell>* split = nullptr);

// ---- steps of arrangement and macro keys ----

// The step text of a key's steps: classic 2 hex digits a step, Vesh3 4 hex
// digits low byte first, Kelv "M" and 4 hex digits low byte first plus "/"
// a step; then filler up to the record's size (recordBytes < 0: no filler).
std::string EncodeSteps(FamilyId family, const std::vector<int>& codes, int recordBytes);
// The steps of a step text up to the first zero (or unreadable) step.
std::vector<int> DecodeSteps(FamilyId family, std::string_view text);

// ---- look-ups of the assignment panel ----

// The text padded on the left with '0' to width (unchanged when longer).
std::string PadLeft(std::string_view text, int width, char fill = '0');
// Kelv: the combo item of a clerk code: its decimal text found among the
// clerk code list (entry 0 is "----------"), else that text padded to four
// digits; not found, found at 0 or beyond the combo's count give the first.
int KelvClerkItem(int clerkCode, const std::vector<std::string>& clerkCodes, int comboCount);
// Classic and Vesh3: the combo item of a hexadecimal clerk or media number
// (1 when it does not read); item 0 when it lies outside the combo.
int HexNumberItem(std::string_view hex, int comboCount);
// Hexadecimal text of n with 2 digits a byte (2 digits for bytes < 1).
std::string HexNumber(int n, int bytes);

// ---- the character grid ----

enum class CharRowKind { Plain, Marked, Grey };
// The colour class of a character grid row: grey for control codes, 127 and
// the table's code 2 characters (they take no character), navy for code 1.
CharRowKind CharRowKindOf(int code, const std::string& charTable);

// ---- key-top sizes and double width ----

// The line (1..7) that gives (largest) or takes size, lines without text
// first, the excepted line never; -1 when none qualifies.
int ModSize(const std::array<int, 7>& sizes, const std::array<bool, 7>& emptyText, bool largest, int excepted);
// Line c (1..7) set to size n: the difference moved to or from the other
// lines as ModSize picks them (stopping when none qualifies).
void SizeChange(std::array<int, 7>& sizes, const std::array<bool, 7>& emptyText, int c, int n);
// The selected characters of a line (their bytes from the box's selection)
// with the mark after every one that is not a blank, the selection first
// shortened by its last characters while the line and the selection together
// are longer than maxLength bytes. A double-byte character takes one mark,
// after its trail byte. Returns the new text.
std::string MarkDoubleWidth(std::string_view text, const common::SelectedBytes& selection, char mark,
                            std::size_t maxLength = 16);

}  // namespace keyboard
