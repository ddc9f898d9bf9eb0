/*
 * Turns price text into zero-padded record digits plus the text for a cell, and decides whether a
 * key may be typed into a price cell. ReadAmount judges the finished text, whereas AmountKeyFits
 * sees only one key at a time.
 */
#include "editors/plu/core/pluamount.h"

#include "common/services.h"

namespace plu {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}

std::optional<Amount> ReadAmount(std::string_view text, int width, int decimals, char separator, bool alsoDot)
{
    if (width <= 0 || decimals < 0)
        return std::nullopt;
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);

    std::string integer, fraction;
    bool point = false;
    for (char c : text) {
        if (isDigit(c)) {
            (point ? fraction : integer).push_back(c);
        } else if ((c == separator || (alsoDot && c == '.')) && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (point) {
        if (int(fraction.size()) > decimals)
            return std::nullopt;
        fraction.append(std::size_t(decimals) - fraction.size(), '0');
    }
    // Leading zeros go before the width check, so they use up no room. With width 6 and two
    // decimals, "12.5" becomes "12" and "50", then "1250", then "001250".
    std::string digits = integer + fraction;
    const auto first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? std::string() : digits.substr(first);
    if (int(digits.size()) > width)
        return std::nullopt;
    digits.insert(0, std::size_t(width) - digits.size(), '0');

    Amount out;
    out.Digits = digits;
    out.Cell = digits;
    common::FormatPriceText(out.Cell, width, decimals, separator);
    return out;
}

bool AmountKeyFits(std::string_view cell, char key, bool editing, int width, int decimals, char separator)
{
    const bool point = key == separator || key == '.';
    if (!isDigit(key) && !(point && decimals > 0))
        return false;
    if (!editing)
        return true;
    // Only digits count towards width: at width 4, "12.34" is full although it has five
    // characters.
    int digits = 0;
    bool hasPoint = false;
    for (char c : cell) {
        digits += isDigit(c) ? 1 : 0;
        hasPoint = hasPoint || c == separator || c == '.';
    }
    return point ? !hasPoint : digits < width;
}

} // namespace plu
