// The screen colour table of record 1001: code widths, the record text of a
// code, the mirror into the system flags (record 101), the grid-row to item
// mapping of the two views and the colour patterns kept in the job's .ini.
#pragma once

#include "common/services.h"

#include <string>
#include <string_view>

namespace orvik {

enum class DispColorView { RegisterMode = 0, TablePlan = 1 };

// Models 135-140 list every record and have no view choice.
bool DispColorListsAll(int model);

// Digits of a code in a record: the record size on models 200-399, twice it elsewhere.
int DispColorCodeWidth(int model, int recBytes);

// The data of a record line: blanks as "0", decimal separators dropped, cut to
// its last `width` characters and padded on the left with "0".
std::string DispColorRecordData(std::string_view text, int width);

// The first record number of the mirror (record 101): the number after the
// first ":" of the layout; 0 when there is none (no mirror).
int DispColorMirrorStart(std::string_view layout);

// The item (record number) a grid row (from 1) shows.
int DispColorItemOfRow(int row, DispColorView view, bool has820, bool listsAll);
// The grid row an item is shown in; 0 when the view does not list it.
int DispColorRowOfItem(int item, DispColorView view, bool has820, bool listsAll);

// A code read from record data (hexadecimal; 0 when not a number).
int DispColorCodeOf(std::string_view data);
// The code as upper-case hexadecimal of 2 (8-bit) or 4 (16-bit) digits.
std::string DispColorCodeText(int code, common::EcrColorDepth depth);

// The monochrome preview's grey: 0.299 R + 0.587 G + 0.114 B, nearest whole number.
common::RgbColor DispColorGrey(common::RgbColor c);

// ---- colour patterns (16-bit mode, items 1-16) --------------------------------
constexpr int kColorPatternItems = 16;
extern const char* const kColorPatternSection;   // "ColorPattern"
const char* ColorPatternKey(int item);        // nullptr outside 1..16
const char* ColorPatternDefault(int item);    // six hex digits, blue in the high byte
// Six hex digits of the platform colour value (blue high, red low) and back;
// text that is not hexadecimal reads as black.
common::RgbColor ColorPatternToRgb(std::string_view text);
std::string RgbToColorPattern(common::RgbColor c);

}  // namespace orvik
