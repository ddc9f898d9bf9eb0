// Record lines of the small setting tables: levels (901, 902), the look-up
// menu shift (903), flash report times (5303), PLU modifiers (801), GST
// thresholds (5202), the cheque layout (702) and the media links (212).
#pragma once

#include "paratable.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// A level line: the item index; 1 when the data is not a number.
int LevelIndex(std::string_view data);

// Look-up shift: decimal on the large series (0 when not a number), else the
// first two characters as a hexadecimal byte. Written back the same way, the
// classic form as two upper-case hex digits.
int LookUpShiftValue(std::string_view data, bool largeSeries);
std::string LookUpShiftData(int value, bool largeSeries);

// Flash report times "T<m1>/<m2>/<h1>/<h2>": values not read stay 0.
std::array<int, 4> FlashTimes(std::string_view data);
std::string FlashTimesData(const std::array<int, 4>& values);

// PLU modifier: a value digit and a hex digit count; a character that is
// not a digit of its kind reads 0.
struct ModifierPair {
    int Value = 0;
    int Digits = 0;
};
ModifierPair ModifierOf(std::string_view data);
std::string ModifierData(const ModifierPair& m);

// GST thresholds: the mode and width of the first L or V item; false when
// the layout has none.
struct GstLayout {
    bool QuantityMode = false;   // L
    int Width = 0;
};
bool GstLayoutOf(const std::vector<ParaField>& items, GstLayout& out);
// The two values' texts of a line (mode letter dropped); missing ones empty.
std::array<std::string, 2> GstValues(std::string_view data);
// A line: mode letter, value 1 in w1 digits, "/", value 2 in w2 digits.
std::string GstData(bool quantityMode, const std::string& value1, int w1, const std::string& value2, int w2);

// Cheque layout: the two halves of a line (the first the shorter one for
// an odd length), each without leading zeros.
struct ChequeHalves {
    std::string First, Second;
    int FirstLength = 0, SecondLength = 0;
};
ChequeHalves SplitCheque(std::string_view data);
// Left-pads each text with "0" to its length (longer texts stay whole).
std::string ChequeData(const std::string& first, int firstLength, const std::string& second, int secondLength);

// Media link: the media number of a line (hex with an H item, else the text
// as stored), and the line of a number text in exactly 2 x bytes digits.
std::string MediaLinkText(std::string_view data, bool hex);
std::string MediaLinkData(const std::string& text, bool hex, int bytes, char separator = '.');

}  // namespace orvik
