/*
 * Turns imported, pasted or edited texts into the form a PLU grid cell keeps, without touching the
 * grid. CheckPluData looks up the column's field and picks a rule by its letter: first the letters
 * handled before the register kind matters, then those meant for large registers, and what remains
 * is a plain number field. SetInitData chooses in the same way for a column's starting text, while
 * the finishing functions tidy stock cells after a change. The stock rules, apart from the classic
 * one, share tooLarge as their upper limit. Settings come in through PluContext or the arguments,
 * and results go back by value.
 */
#include "editors/plu/core/pluvalues.h"

#include "common/charboundary.h"

#include "app/core/charconv.h"
#include "editors/plu/core/pluamount.h"

#include <algorithm>
#include <cctype>

namespace plu {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Strips spaces only; tabs and other blanks stay and are left to the caller's character checks.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

std::string padOrCut(std::string_view s, int width, char pad = '0')
{
    // A text that is long enough keeps its leading characters. A negative width also ends here and
    // gives an empty string, so the subtraction below cannot wrap: width 4 turns 12 into 0012 and
    // 12345 into 1234.
    if (int(s.size()) >= width)
        return std::string(s.substr(0, std::size_t(std::max(width, 0))));
    return std::string(std::size_t(width) - s.size(), pad) + std::string(s);
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

std::string digitsOnly(std::string s)
{
    // Replaces instead of removing, so the length set by padOrCut stays the same.
    for (char &c : s)
        if (!isDigit(c))
            c = '0';
    return s;
}

// The whole-number part of a decimal text is 80000 or more.
bool tooLarge(std::string_view text, char separator)
{
    std::string integer;
    for (char c : text) {
        if (c == separator || c == '.')
            break;
        if (isDigit(c))
            integer.push_back(c);
    }
    // Leading zeros go first, so that the length alone decides except at five digits. There the
    // text comparison equals a numeric one: 080000.5 becomes 80000 and is too large, 79999.999 is
    // not. Counting digits instead of converting means a very long number cannot overflow.
    const auto first = integer.find_first_not_of('0');
    integer = first == std::string::npos ? std::string() : integer.substr(first);
    return integer.size() > 5 || (integer.size() == 5 && integer >= "80000");
}

std::string zeroDecimal(int decimals, char separator)
{
    return decimals > 0 ? "0" + std::string(1, separator) + std::string(std::size_t(decimals), '0') : "0";
}

std::string priceZeros(const PluContext &ctx, int width)
{
    // Reads an empty text through the amount rule, so a starting price has the same decimals and
    // separator as an entered one. Empty when the rule gives no amount.
    auto a = ReadAmount("", width, ctx.PriceDecimals, ctx.Separator);
    return a ? a->Cell : std::string();
}

} // namespace

std::string CheckStockText(std::string_view text, int decimals, int width, char separator)
{
    text = trimmed(text);
    if (text.empty())
        return {};
    // Signs may stand anywhere and are taken out before the number is checked: -5+ leaves 5 with a
    // minus.
    char sign = 0;
    std::string rest;
    for (std::size_t i = text.size(); i > 0; --i) {
        const char c = text[i - 1];
        if (c == '+' || c == '-')
            sign = c;   // the one nearest the start wins
        else
            rest.insert(rest.begin(), c);
    }
    int points = 0;
    std::size_t pointAt = std::string::npos;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        char &c = rest[i];
        if (c == separator || c == '.') {
            c = separator;
            ++points;
            pointAt = i;
        } else if (!isDigit(c)) {
            return {};
        }
    }
    if (points > 1)
        return {};
    const int given = pointAt == std::string::npos ? 0 : int(rest.size() - pointAt - 1);
    // Also keeps decimals - given from going negative below, where it becomes an unsigned count.
    if (given > decimals)
        return {};
    // A sign alone counts as zero: with three decimals, - ends as -0.000. From here on rest is not
    // empty, which front() and back() need.
    if (rest.empty())
        rest = "0";
    if (pointAt == std::string::npos)
        rest.push_back(separator);
    if (rest.front() == separator)
        rest.insert(rest.begin(), '0');
    // With three decimals, 12 has become 12. and now 12.000, while .5 has become 0.5 and now
    // 0.500.
    rest.append(std::size_t(decimals - given), '0');
    if (decimals == 0 && rest.back() == separator)
        rest.pop_back();
    if (tooLarge(rest, separator))
        return {};
    // A signed value returns before the cut to width, so it can be longer than the field.
    if (sign)
        return std::string(1, sign) + rest;
    return rest.substr(0, std::size_t(std::max(width, 0)));
}

std::string CheckStockAlertText(std::string_view text, int decimals, char separator)
{
    text = trimmed(text);
    std::string value;
    bool point = false;
    for (std::size_t i = text.size(); i > 0; --i) {
        const char c = text[i - 1];
        // Unlike CheckStockText, signs and letters are skipped without refusing the text: with
        // three decimals, -5 gives 5.000.
        if (c == separator || c == '.') {
            if (point)
                return zeroDecimal(decimals, separator);
            point = true;
            value.insert(value.begin(), separator);
        } else if (isDigit(c)) {
            value.insert(value.begin(), c);
        }
    }
    const std::size_t at = value.find(separator);
    const int given = at == std::string::npos ? 0 : int(value.size() - at - 1);
    // True for an empty value as well, so front() and back() below have a character to look at.
    const bool noDigits = std::none_of(value.begin(), value.end(), isDigit);
    if (given > decimals || noDigits)
        return zeroDecimal(decimals, separator);
    if (at == std::string::npos)
        value.push_back(separator);
    if (value.front() == separator)
        value.insert(value.begin(), '0');
    value.append(std::size_t(decimals - given), '0');
    if (decimals == 0 && value.back() == separator)
        value.pop_back();
    if (tooLarge(value, separator))
        return zeroDecimal(decimals, separator);
    return value;
}

CheckResult CheckPluData(const PluContext &ctx, std::string_view data, int col)
{
    CheckResult out;
    // A column without a field passes its text through unchanged and is not reported as refused.
    const orvik::PluParaEntry *e = ctx.EntryAtColumn(col);
    if (!e) {
        out.Value = std::string(data);
        return out;
    }
    const int w = e->Width;
    switch (e->Letter) {
    case 'N':
    case 'n':
    case 'U': {
        // What the register cannot hold goes first, then the rest is cut to
        // the field (never inside a double-byte character), without the
        // blanks after it: a name takes the form the job keeps it in when it
        // is saved, as a typed one does.
        std::string text(data);
        if (ctx.Chars) {
            int caret = 0;
            out.Lost = !ctx.Chars->FilterEcrText(text, caret);
        }
        out.Value = text.substr(0, common::CharBoundary(text, std::size_t(std::max(w, 0))));
        // For a name of blanks only, find_last_not_of gives npos, and npos + 1 is 0, so the whole
        // text is erased.
        out.Value.erase(out.Value.find_last_not_of(' ') + 1);
        return out;
    }
    case 'E':
    case 'P': {
        if (auto a = ReadAmount(data, w, ctx.PriceDecimals, ctx.Separator, true))
            out.Value = a->Cell;
        else
            out.Refused = true;
        return out;
    }
    case 'F':
    case 'J':
    case 'K':
        // J and K are hexadecimal only on large registers; otherwise they leave the switch and end
        // up in the number rule at the bottom.
        if (e->Letter == 'F' || ctx.Large()) {
            // One or two hexadecimal digits, blanks around them aside; anything
            // else would be a byte the register cannot read.
            const std::string_view t = trimmed(data);
            if (t.empty() || t.size() > 2 || !std::all_of(t.begin(), t.end(), isHexDigit)) {
                out.Refused = true;
                return out;
            }
            // A single digit gets a zero in front, then letters become capitals: a gives 0A.
            out.Value = padOrCut(t, 2);
            for (char &c : out.Value)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            return out;
        }
        break;
    case 'S':
        out.Value = CheckStockText(data, ctx.Large() ? e->Count : 3, w, ctx.Separator);
        // An empty result stands for a refused or blank stock, so it does not count as set. Only
        // large registers report it.
        out.StockSet = !out.Value.empty() && ctx.Large();
        return out;
    default:
        break;
    }
    if (ctx.Large()) {
        switch (e->Letter) {
        case 'A':
        case 'C':
        case 'Y': {
            // Digits, as the cell takes them: a sign or a letter would be a
            // number the register cannot read.
            const std::string_view t = trimmed(data);
            // An empty text passes this test and becomes all zeros. A text longer than the field
            // is cut to its first digits here, where the number rule at the end refuses it.
            if (!std::all_of(t.begin(), t.end(), isDigit)) {
                out.Refused = true;
                return out;
            }
            out.Value = padOrCut(t, w);
            return out;
        }
        case 'Q': {
            // The multiple pound weight keeps its first digit.
            const std::string_view t = trimmed(data);
            if (!t.empty() && !isDigit(t[0])) {
                out.Refused = true;
                return out;
            }
            // Only the first character is checked and kept: 7.5 gives 7.000, an empty text 0.000.
            out.Value = std::string(1, t.empty() ? '0' : t[0]) + ctx.Separator + "000";
            return out;
        }
        case 'Z':
            out.Value = CheckStockAlertText(data, e->Count, ctx.Separator);
            return out;
        case 'g': {
            out.Value = digitsOnly(padOrCut(data, w));
            // Image numbers in the cell start at 1 and ImageIndex at 0, so 0012 gives 11. Zero
            // means no image and leaves ImageIndex at -1.
            const long n = std::strtol(out.Value.c_str(), nullptr, 10);
            if (n > 0)
                out.ImageIndex = int(n - 1);
            return out;
        }
        default:
            break;
        }
    }
    // A number field: digits only, blanks around them aside, and no more digits
    // than the field holds (leading zeros beyond it do not count).
    std::string_view t = trimmed(data);
    if (!std::all_of(t.begin(), t.end(), isDigit)) {
        out.Refused = true;
        return out;
    }
    // Drops zeros only as far as the width demands, and never the last character: with width 4,
    // 00012 becomes 0012, but 12345 is refused.
    while (int(t.size()) > w && t.size() > 1 && t.front() == '0')
        t.remove_prefix(1);
    if (int(t.size()) > w) {
        out.Refused = true;
        return out;
    }
    out.Value = padOrCut(t, w);
    return out;
}

std::string SetInitData(const PluContext &ctx, int col, std::string_view code)
{
    const orvik::PluParaEntry *e = ctx.EntryAtColumn(col);
    if (!e)
        return {};
    switch (e->Letter) {
    case 'F': return "00";
    case 'N': return std::string(code);
    case 'P': return priceZeros(ctx, e->Width);
    case 'S': return {};
    default: break;
    }
    if (ctx.Large()) {
        switch (e->Letter) {
        case 'n': return std::string(code);
        case 'E': return priceZeros(ctx, e->Width);
        case 'Q':
        // The std::string is needed: adding a char to a plain literal would move a pointer instead
        // of joining texts.
        case 'Z': return std::string("0") + ctx.Separator + "000";
        default: break;
        }
    }
    // Fields without a starting text of their own begin as zeros over the full width.
    return std::string(std::size_t(std::max(e->Width, 0)), '0');
}

std::string FinishLargeStockCell(std::string_view cell, char separator)
{
    if (cell.empty())
        return {};
    std::string v(cell);
    // A blank stands for no sign. When the cell holds both, the plus wins over the minus, wherever
    // they stand.
    char sign = ' ';
    if (auto p = v.find('+'); p != std::string::npos) {
        v.erase(p, 1);
        sign = '+';
    }
    if (auto m = v.find('-'); m != std::string::npos) {
        v.erase(m, 1);
        if (sign != '+')
            sign = '-';
    }
    if (v.empty())
        v = "0";
    if (tooLarge(v, separator))
        return {};
    return sign == ' ' ? v : std::string(1, sign) + v;
}

AlertFinish FinishStockAlertCell(std::string_view cell, char separator)
{
    // The edit shows 0 while the cell itself stays empty, which is why the two texts are returned
    // separately.
    if (cell.empty())
        return {"", "0"};
    if (tooLarge(cell, separator))
        return {"", "0"};
    return {std::string(cell), std::string(cell)};
}

std::string FinishClassicStockCell(std::string_view cell, char separator)
{
    if (cell.empty())
        return {};
    std::string v(cell);
    if (auto p = v.find('+'); p != std::string::npos) {
        v.erase(p, 1);
        v.insert(v.begin(), '+');
    } else if (auto m = v.find('-'); m != std::string::npos) {
        v.erase(m, 1);
        v.insert(v.begin(), '-');
    }
    // Decimals are only added, never cut: 5- has become -5 and ends as -5.000, and 1.5 ends as
    // 1.500. There is no upper limit here, unlike in FinishLargeStockCell.
    const auto at = v.find(separator);
    if (at == std::string::npos) {
        v += separator;
        v += "000";
    } else if (v.size() - at - 1 < 3) {
        v.append(3 - (v.size() - at - 1), '0');
    }
    return v;
}

} // namespace plu
