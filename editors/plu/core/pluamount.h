// One text, one amount: the rule every price takes, whether typed into a
// cell, pasted, imported or written to the record.
//  - blanks around the text are ignored; an empty text is 0;
//  - digits alone are the stored value in the smallest unit (two decimals:
//    "1250" is 12.50, "12" is 0.12);
//  - digits with one decimal point have their fraction filled with "0" to the
//    price decimals ("12.5" is 12.50, "12." is 12.00, ".5" is 0.50);
//  - anything else is refused: more decimals than the job has, more digits
//    than the field holds, a sign, a second point, any other character.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plu {

struct Amount {
    std::string Cell;     // the text a cell shows (FormatPriceText)
    std::string Digits;   // the record's digits, width digits
};

// separator: the point the cells use; alsoDot: "." is a point too (imports).
std::optional<Amount> ReadAmount(std::string_view text, int width, int decimals, char separator,
                                 bool alsoDot = false);

// Whether key may go into a price cell holding cell as it is typed: a digit
// while the cell holds fewer than width digits, the decimal point (separator,
// or "." as the imports read it) once, when the price has decimals. editing
// false: the cell is still as entered, and the key replaces it.
bool AmountKeyFits(std::string_view cell, char key, bool editing, int width, int decimals, char separator);

} // namespace plu
