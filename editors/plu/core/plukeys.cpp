#include "editors/plu/core/plukeys.h"
#include "editors/plu/core/pluamount.h"

namespace plu {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }
bool hexDigit(char c) { return digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool sign(char c) { return c == '+' || c == '-'; }

bool stockKey(const orvik::PluParaEntry &e, std::string_view cell, char key, bool editing, char sep)
{
    if (!digit(key) && !sign(key) && key != sep)
        return false;
    const bool hasSign = cell.find_first_of("+-") != std::string_view::npos;
    if (sign(key) && hasSign)
        return false;
    if (!editing)
        return true;
    const auto at = cell.find(sep);
    if (at != std::string_view::npos) {
        if (key == sep)
            return false;
        int d = e.Count;
        const std::string_view after = cell.substr(at);
        if (after.find('-') != std::string_view::npos || after.find('+') != std::string_view::npos)
            ++d;
        if (sign(key))
            ++d;
        // Places after the separator (the separator's own 1-based position counted as in the cell).
        return int(cell.size()) - int(at + 1) < d;
    }
    if (key == sep)
        return true;
    int b = e.Width - e.Count;
    if (!hasSign && !sign(key))
        --b;
    return int(cell.size()) < b;
}

bool alertKey(const orvik::PluParaEntry &e, std::string_view cell, char key, bool editing, char sep)
{
    if (!digit(key) && key != sep)
        return false;
    if (!editing)
        return true;
    const auto at = cell.find(sep);
    if (at != std::string_view::npos)
        return key != sep && int(cell.size()) - int(at + 1) < e.Count;
    return key == sep || int(cell.size()) < e.Width - e.Count;
}

} // namespace

bool AcceptLargeCellKey(const orvik::PluParaEntry &e, std::string_view cell, char key, bool editing, char separator,
                        int priceDecimals)
{
    if (key == '\b')
        return true;
    const int len = int(cell.size());
    switch (e.Letter) {
    case 'N': case 'n':
        // A name takes every key: the window's name cell rule counts the
        // field's register bytes, the padding giving way.
        return true;
    case 'E': case 'P':
        return AmountKeyFits(cell, key, editing, e.Width, priceDecimals, separator);
    case 'A': case 'C': case 'D': case 'V': case 'Y': case 'g':
        return digit(key) && (!editing || len < e.Width);
    // The number of a group, category, cooking group or mix-and-match
    // table (the item of its list), and HALO: digits, no sign.
    case 'G': case 'H': case 'I': case 'L': case 'T':
        return digit(key);
    // A flag, kitchen printer or KDS byte: two hexadecimal digits.
    case 'F': case 'J': case 'K':
        return hexDigit(key) && (!editing || len < 2);
    // The multiple pound weight keeps its first digit.
    case 'Q':
        return digit(key) || key == separator;
    case 'S':
        return stockKey(e, cell, key, editing, separator);
    case 'Z':
        return alertKey(e, cell, key, editing, separator);
    default:
        return true;
    }
}

} // namespace plu
