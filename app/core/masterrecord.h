// The master record core: what every master record editor (clerks, media,
// groups, grace periods, flags ...) does with its record lines without a
// widget: the grid's column plan from the column-order option, a record
// line taken apart into per-field values, a row written back as a line,
// the per-letter value codecs, the flag texts of a ".PAD" section and the
// flag byte rebuilt from its ticks, and the name lists a save hands over.
#pragma once

#include "paratable.h"
#include "presetline.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvik {

// How a letter's values go between the record line and the grid cell.
enum class MasterCodec {
    AsRead,    // cell = value, value = cell
    ZeroPad,   // as read; typed text zero-padded on the left to Width
    Name,      // one value: register codes <-> PC text, blank-padded to Width
    Decimals,  // implied decimals: "1250" <-> "12.50"; written right-aligned
    Price,     // the job's price format; written as its digits
    FlagHex,   // flag bytes: two upper-case hexadecimal digits ("00" when not hex
               //   or missing)
    NameBare,  // as Name, not padded
    ZeroWhenEmpty,  // as read; an empty cell is written "0"
    CountDecimals,  // Count implied decimals (separator in the value dropped
                    //   first); written right-aligned to Width
    Time,      // hhmm.. <-> "hh:mm"; written hhmm00
};

// One letter an editor knows.
struct MasterLetter {
    char Letter = ' ';
    MasterCodec Codec = MasterCodec::AsRead;
    bool Slashed = false;   // every value is followed by "/"
    int Decimals = 0;       // Decimals codec
    int WidthAdjust = 0;    // Decimals codec: digits written = Width + WidthAdjust
    int HeadingItem = 0;    // text-table item of the grid heading
    const char* Heading = "";
    int Align = 0;          // 0 left, 1 right, 2 centred
    bool Single = false;    // one column whatever the field's Count
    int HeadingForm = 0;    // text-table form of the heading (0: the editor's)
    // Headings of a multi-value field: the caption and the value's number,
    // the items HeadingItem, HeadingItem + 1 ... (no number), or the
    // caption alone.
    enum class Numbering { Append, ItemPerValue, None } Headings = Numbering::Append;
};

// Conversion context of the codecs (the job's separator and price format).
struct MasterCodecContext {
    char Separator = '.';
    int PriceWidth = 0;      // digits of the PLU price field (0: none)
    int PriceDecimals = 0;
};

const MasterLetter* FindMasterLetter(const std::vector<MasterLetter>& letters, char letter);

// A value of the line as the grid shows it, and a cell as the line stores it.
std::string MasterCellFromValue(const MasterLetter& spec, const ParaField& field, std::string_view value,
                                const MasterCodecContext& ctx);
std::string MasterValueFromCell(const MasterLetter& spec, const ParaField& field, std::string_view cell,
                                const MasterCodecContext& ctx);
// Whether a letter's field takes one column (names, single-value letters).
bool MasterSingleColumn(const MasterLetter& spec, const ParaField& field);
// The largest value a field written as a fixed count of digits with implied
// decimals can hold (Decimals, Price and CountDecimals codecs: Width 6 with
// 6 decimals holds 0.999999); no value for a field written as typed.
std::optional<double> MasterDigitsLimit(const MasterLetter& spec, const ParaField& field,
                                        const MasterCodecContext& ctx);
// Typed digits as the cell keeps them: zero-padded on the left to width.
std::string ZeroPadDigits(std::string_view text, int width);
// A flag value as read: at least two upper-case hexadecimal digits; "00"
// when empty or not hexadecimal.
std::string NormalizeFlagValue(std::string_view value);
// A security level typed: above 8 becomes "8".
std::string ClampLevelText(std::string_view text, int maximum = 8);

// ---- the column plan ---------------------------------------------------------

// One grid column (column 0, the record number, is not in the plan).
struct MasterColumn {
    int Field = -1;       // index into the layout
    char Letter = ' ';
    int Value = 0;        // 1..Count for a multi-value field, 0 for one value
    int HeadingItem = 0;  // heading: text-table item and built-in text,
    std::string Heading;  //   followed by Value when it is not 0
    int Align = 0;
    int HeadingForm = 0;  // 0: the editor's form
    bool Numbered = true; // Value appended to the heading
};

// For each letter of order, the first layout field of that letter that the
// editor knows takes the next columns (one per value); returns the columns
// in order and sets every field's Extra to its first column (-1: none).
std::vector<MasterColumn> MasterColumnPlan(std::vector<ParaField>& fields, std::string_view order,
                                           const std::vector<MasterLetter>& letters);

// ---- record lines --------------------------------------------------------------

// A record line taken apart over the layout.
struct MasterLine {
    int RecNo = 0;
    // Per layout field: its values as the grid shows them (Count entries,
    // empty when missing), its text after the letter as read, and whether
    // the line had it.
    std::vector<std::vector<std::string>> Values;
    std::vector<std::string> Raw;
    std::vector<bool> Present;
    // The values as the line gave them, and per field whether Raw holds all
    // of it (its letter met once): a row whose values are still these is
    // written as it was read.
    std::vector<std::vector<std::string>> ReadValues;
    std::vector<bool> Whole;
    std::string Data;  // the line's data as read
};

// By letter: every TAB field whose letter is in the layout fills that
// field (a repeated letter goes on with the next values); name letters
// take the whole value, others split at "/"; values beyond Count dropped.
MasterLine ReadMasterLine(const TPresetDat& data, const std::vector<ParaField>& fields,
                          const std::vector<MasterLetter>& letters, const MasterCodecContext& ctx);
// By position: the n-th TAB field fills the n-th layout field (its letter
// dropped, not compared).
MasterLine ReadMasterLineByPosition(const TPresetDat& data, const std::vector<ParaField>& fields,
                                    const std::vector<MasterLetter>& letters, const MasterCodecContext& ctx);

// What an editor writes for a field instead of the rule below.
struct MasterFieldOverride {
    enum Kind { Default, Text, Omit } How = Default;
    std::string Value;   // Text: written after the letter
};

// The data of a row ("n/" not included): fields in layout order joined by
// TAB. A field with a column (Extra >= 0) and a known letter is written
// from values; any other field keeps its text as read (Raw) when the line
// had it and is left out otherwise. overrides (by field index) replace it.
std::string WriteMasterData(const std::vector<ParaField>& fields, const std::vector<MasterLetter>& letters,
                            const MasterLine& line, const MasterCodecContext& ctx,
                            const std::vector<MasterFieldOverride>* overrides = nullptr);
// Whether a row is as its line gave it: every value with a column, every
// override and every field the line had (whole, its letter met once, no
// values beyond the field's count). Such a row is written as it was read
// (line.Data), whatever form the editor would give its fields.
bool MasterRowAsRead(const std::vector<ParaField>& fields, const std::vector<MasterLetter>& letters,
                     const MasterLine& line, const std::vector<MasterFieldOverride>* overrides = nullptr);
// "CCCC:n/data".
std::string MasterRecordLine(int code, int recNo, std::string_view data);

// ---- flags ---------------------------------------------------------------------

struct FlagTexts {
    bool Found = false;               // the group was in the section
    std::string Title;                // comment stripped
    std::array<std::string, 8> Items; // "a." .. "h." when not found
    std::array<bool, 8> Tickable{};   // text after the first two characters
    std::string Hint;                 // the nine texts, each with CR LF
};

// Group tab (1-based) of a section's lines, nine lines a group. A bit line
// starting with "a".."h" is the item; any other gives that character in
// lower case and "." (an unused bit). lowerFirst lower-cases the first
// character of every item (the system flags).
FlagTexts MasterFlagTexts(const std::vector<std::string>& section, int tab, bool lowerFirst = false);
// The byte as read (0 when not hexadecimal): of a wider value its low byte.
uint8_t FlagByteOf(std::string_view cell);
// The value with its low byte replaced: a wider value keeps its width and its
// other digits; one that is not hexadecimal becomes the two digits.
std::string WithFlagByte(std::string_view cell, uint8_t byte);
// The byte from the ticks: an item that cannot be ticked keeps its bit.
uint8_t RebuildFlagByte(uint8_t old, const std::array<bool, 8>& checked, const std::array<bool, 8>& tickable);

// ---- flag tables (system, ESF, report and program security flags) -------------------

// A shown flag: its number (the group's place, from 1) and its title.
struct FlagRow {
    int Number = 0;
    std::string Title;
};
// The flags of a section's lines (nine a group). hideInvalid (system and
// ESF flags): a flag none of whose bit lines is valid (a letter "a".."h"
// and text after the first two characters) gets no row but keeps its number.
std::vector<FlagRow> FlagTableRows(const std::vector<std::string>& section, bool hideInvalid);
// The panel of flag n: items as written (lowerFirst: first character in
// lower case), tickable when text follows the first two characters; a
// group shorter than nine lines gives eight empty items. The hint is the
// title and each item, joined by CR LF.
FlagTexts FlagTableTexts(const std::vector<std::string>& section, int n, bool lowerFirst);
// The search over the section's lines: rows (flag numbers in displayed
// order), the current row's index and selected item (-1 none). Forward from
// position item + 2 of the current row, backward from position item; no
// wrap-around. On a hit: row index and position (0 title, 1..8 bits a..h).
bool FlagTableFind(const std::vector<std::string>& section, const std::vector<int>& rows, int current, int item,
                   std::string_view text, bool matchCase, bool forward, int& hitRow, int& hitPos);

// ---- group stock ------------------------------------------------------------------

// The stock quantity entered ("+2.500", "-1.25", "3.000") as the register
// takes it. Large registers: the first separator dropped and zeros put in
// front up to count characters ("0+2500"); option-1180 models: the sign
// inverted, the separator written as ".". A zero or non-numeric quantity is
// written as entered (the separator as "." on option-1180 models).
std::string GroupStockValue(std::string_view cell, int count, bool largeSeries, char separator);

// ---- times and attendance ---------------------------------------------------------

// The overtime duration typed: hours up to 99, minutes through FixTimeText
// (separator ':'; caret after the character typed).
void FixOverTimeText(std::string& text, int& caretPos);
// A time value's first four characters as "hh:mm" ("" when shorter).
std::string TimeCellFromValue(std::string_view value);
// "hh:mm" as hhmm00.
std::string TimeValueFromCell(std::string_view cell);
// yymmdd: years below 80 are 20yy; false when not a date.
bool AttendDate(std::string_view yymmdd, int& year, int& month, int& day);
// Seconds from login to logout pass the check: more than 0, less than
// 99 hours 59 minutes.
bool AttendSpanValid(long long seconds);
// The status byte with bit 0 set, at least two upper-case digits.
std::string AttendStatusEdited(std::string_view status);

// ---- name lists ------------------------------------------------------------------

// "----------" followed by entry n naming record n (an empty entry for a
// number without a row).
std::vector<std::string> NameListByRecord(const std::vector<std::pair<int, std::string>>& entries);

} // namespace orvik
