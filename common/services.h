// Shared helpers of the main program and the library: text, digit and colour
// conversions, field extraction and the texts of result codes. Pure functions
// on bytes; the wrappers that read the open job live in the data core.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// ---- Result codes ----------------------------------------------------------

// 901-904 are the main program's quiet codes (902 cancelled, 904 no model chosen).
bool IsQuietErrorCode(int code);
// The text the error box shows for code: the text table entry 10/901/code for
// the listed codes, "Other Error ... ERROR CODE [code]" for any other code;
// empty for 0, the quiet codes and listed codes whose text is empty.
std::string ErrorCodeText(int code);

// ---- Text -------------------------------------------------------------------

// Leading blanks and control characters removed, cut before the first ";",
// trailing blanks and control characters removed.
std::string StripComment(std::string_view line);
// TAB-separated pieces; "" gives none, a trailing TAB adds no empty piece.
std::vector<std::string> SplitTabText(std::string_view text);
// The text after the letter of the first TAB field beginning with letter.
std::string GetFieldByLetter(char letter, std::string_view data);
std::string GetNameField(std::string_view data);  // "N"
std::string GetCodeField(std::string_view data);  // "R"
std::string GetFlagField(std::string_view data);  // "F"
// Every mark not directly followed by another mark is dropped (a doubled mark
// becomes one); the last character is always kept.
std::string StripMarkChar(std::string_view text, char mark);

// ---- Hexadecimal and binary digits ------------------------------------------

std::string ByteToHexText(std::uint8_t b);       // two upper-case digits
// The value of one hexadecimal digit (either case); -1 for any other character.
int HexDigitValue(char c);
// Two hexadecimal digits as a byte value; -1 when either is not a digit.
int HexPairValue(char hi, char lo);
std::uint8_t HexTextToByte(std::string_view text);  // the first two characters
// Length 4..39: groups of four binary digits (the low bit of each character),
// most significant first; a rest of fewer than four is ignored. Else def.
int BinStrToIntDef(std::string_view text, int def);
// The byte HexText as eight binary digits; "x" positions of pattern become "0",
// the trailing "x" run is removed, the rest is read as a decimal number.
int MaskFlagBits(std::string_view hexText, std::string_view pattern);
// The check byte that brings a byte sum to 0 modulo 256.
std::uint8_t SumComplement(unsigned sum);

// ---- Numbers as text ----------------------------------------------------------

// The whole of text as a decimal int: an optional '-' (or '+' when plusSign)
// and digits, nothing else; nullopt otherwise or when out of range.
std::optional<int> DecimalValue(std::string_view text, bool plusSign = true);

// The decimal separator of the system's locale (one byte).
char SystemDecimalSeparator();
// The time separator of the system's locale (one byte; ":" when it has none).
char SystemTimeSeparator();

// Stored price digits to display form; priceWidth is the digit count of the
// PLU field table's P entry (<= 0: no P entry, text unchanged).
void FormatPriceText(std::string& text, int priceWidth, int decimals, char separator);
// Display form back to stored digits (unchanged when priceWidth <= 0).
void UnformatPriceText(std::string& text, int priceWidth, char separator);
void FormatDecimalText(std::string& text, int decimals, char separator);
// The digits of text (hex digits too where asked), right-aligned to width with zeros.
void RightAlignDigits(std::string& text, int width, bool hexDigits = false);
void StripNumberText(std::string& text, char separator);

// ---- Decimal digit strings -------------------------------------------------------

// Adds 1 in place; true on overflow (text then unchanged).
bool IncDigitText(std::string& text);
bool IsAllZeroText(std::string_view text);  // true for ""
// a - b, a leading "-" when a < b.
std::string SubtractDigitText(std::string_view a, std::string_view b);

// ---- Register colours ------------------------------------------------------------

struct RgbColor {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const RgbColor&, const RgbColor&) = default;
};

enum class EcrColorDepth { Bits8, Bits16 };  // 3-3-2 or 5-6-5 (parameter 1213 "5")
EcrColorDepth EcrColorDepthFromParam(std::string_view param1213);

RgbColor EcrColorToRgb(int code, EcrColorDepth depth);
int RgbToEcrColor(RgbColor color, EcrColorDepth depth);

// ---- Report name lines -----------------------------------------------------------

struct TReportData {
    std::string Title;  // at most 255 bytes
    std::uint8_t Value1 = 0;
    std::uint8_t Value2 = 0;
    std::int16_t Value3 = 0;
    std::string Remark;
};
TReportData ParseReportDataLine(std::string_view line);

}  // namespace common
