/*
 * Turns bytes of job text into values and back: trimmed lines, TAB fields, hex and decimal digits,
 * prices, colours and report lines. The higher helpers lean on the lower ones: report lines and
 * the colour parameter pass through StripComment first, and decimal integers are read by
 * DecimalValue, to which numberOr adds the trimming and a default. No state is kept between calls;
 * the texts of listed result codes and the two separators come from the text table and QLocale.
 */
#include "common/services.h"

#include "common/texttable.h"

#include <QLocale>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace common {

namespace {

bool isBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number with blanks around it; def when it does not read.
int numberOr(std::string_view text, int def)
{
    // DecimalValue refuses blanks, so they go first: " 12 " reads as 12, while "1 2" still gives
    // def.
    while (!text.empty() && isBlankOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlankOrControl(text.back()))
        text.remove_suffix(1);
    return DecimalValue(text).value_or(def);
}

// The result codes whose text comes from the text table (group 10/901).
bool hasListedText(int code)
{
    return (code >= 1 && code <= 16) || code == 20 || (code >= 30 && code <= 46) || code == 50
           || (code >= 100 && code <= 104) || code == 116 || (code >= 200 && code <= 206);
}

}  // namespace

// ---- Result codes ---------------------------------------------------------------

bool IsQuietErrorCode(int code) { return code >= 901 && code <= 904; }

std::string ErrorCodeText(int code)
{
    if (code == 0 || IsQuietErrorCode(code))
        return {};
    // Code 16 is looked up in the table; 17 is in no listed range and gives "Other Error ... ERROR
    // CODE [17]".
    if (hasListedText(code))
        return GetFormText(10, 901, code);
    return "Other Error ... ERROR CODE [" + std::to_string(code) + "]";
}

// ---- Text -------------------------------------------------------------------------

std::string StripComment(std::string_view line)
{
    while (!line.empty() && isBlankOrControl(line.front()))
        line.remove_prefix(1);
    // The cut comes before the trailing trim, which then also removes the blanks that stood before
    // the semicolon: " 5 ; note" gives "5". A line that is only a comment gives an empty text.
    line = line.substr(0, line.find(';'));
    while (!line.empty() && isBlankOrControl(line.back()))
        line.remove_suffix(1);
    return std::string(line);
}

std::vector<std::string> SplitTabText(std::string_view text)
{
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    std::size_t start = 0;
    for (;;) {
        const auto tab = text.find('\t', start);
        // Only the piece after the last TAB is dropped when empty; "a", TAB, TAB, "b" gives three
        // pieces with an empty one in the middle.
        if (tab == std::string_view::npos) {
            if (start < text.size())
                pieces.emplace_back(text.substr(start));
            break;
        }
        pieces.emplace_back(text.substr(start, tab - start));
        start = tab + 1;
    }
    return pieces;
}

std::string GetFieldByLetter(char letter, std::string_view data)
{
    std::size_t start = 0;
    while (start <= data.size()) {
        auto tab = data.find('\t', start);
        if (tab == std::string_view::npos)
            tab = data.size();
        const std::string_view field = data.substr(start, tab - start);
        // The first field with the letter ends the search even if nothing follows the letter, so
        // an empty result may mean an empty field or none at all.
        if (!field.empty() && field.front() == letter)
            return std::string(field.substr(1));
        start = tab + 1;
    }
    return {};
}

std::string GetNameField(std::string_view data) { return GetFieldByLetter('N', data); }
std::string GetCodeField(std::string_view data) { return GetFieldByLetter('R', data); }
std::string GetFlagField(std::string_view data) { return GetFieldByLetter('F', data); }

std::string StripMarkChar(std::string_view text, char mark)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool last = i + 1 == text.size();
        // In a run of marks only the last one is followed by something else and dropped: with mark
        // '&', "a&b" becomes "ab", "a&&b" becomes "a&b" and three marks become two.
        if (!last && text[i] == mark && text[i + 1] != mark)
            continue;
        out.push_back(text[i]);
    }
    return out;
}

// ---- Hexadecimal and binary digits -----------------------------------------------------

std::string ByteToHexText(std::uint8_t b)
{
    static const char digits[] = "0123456789ABCDEF";
    return {digits[b >> 4], digits[b & 15]};
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int HexPairValue(char hi, char lo)
{
    const int h = HexDigitValue(hi), l = HexDigitValue(lo);
    return (h < 0 || l < 0) ? -1 : h * 16 + l;
}

std::uint8_t HexTextToByte(std::string_view text)
{
    // A character that is no digit counts as 0.
    int value = 0;
    // A single character is the low digit, so "7" gives 7, not 0x70; "G5" gives 5 and an empty
    // text 0.
    for (std::size_t i = 0; i < std::min<std::size_t>(2, text.size()); ++i)
        value = value * 16 + std::max(0, HexDigitValue(text[i]));
    return std::uint8_t(value);
}

int BinStrToIntDef(std::string_view text, int def)
{
    if (text.size() < 4 || text.size() > 39)
        return def;
    std::uint32_t value = 0;
    // "00010010" is read as the nibbles 1 and 2 and gives 18. From 36 characters on there are nine
    // groups, and the first is shifted out of the 32 bits.
    for (std::size_t group = 0; group + 4 <= text.size(); group += 4) {
        std::uint32_t nibble = 0;
        for (std::size_t k = 0; k < 4; ++k)
            nibble = (nibble << 1) | (static_cast<unsigned char>(text[group + k]) & 1u);
        value = (value << 4) | nibble;
    }
    return static_cast<int>(value);
}

int MaskFlagBits(std::string_view hexText, std::string_view pattern)
{
    const std::uint8_t byte = HexTextToByte(hexText);
    std::string bits;
    for (int bit = 7; bit >= 0; --bit)
        bits.push_back((byte >> bit) & 1 ? '1' : '0');
    // Traced for "A5" and the pattern "1111xxxx": the bits 10100101 become 10100000, the trailing
    // run of four is cut, and "1010" is read as the decimal number 1010, not as binary. Characters
    // other than 'x' leave their bit alone.
    for (std::size_t i = 0; i < std::min(bits.size(), pattern.size()); ++i) {
        if (pattern[i] == 'x')
            bits[i] = '0';
    }
    std::size_t run = 0;
    while (run < pattern.size() && pattern[pattern.size() - 1 - run] == 'x')
        ++run;
    // The run's positions count from the pattern's end, aligned with its start.
    const std::size_t keep = pattern.size() - run;
    if (keep < bits.size())
        bits.resize(keep);
    // An empty pattern or one of nothing but 'x' leaves no digits.
    if (bits.empty())
        return 0;
    return numberOr(bits, 0);
}

// A sum of 300 leaves 44 and gives 212, and 300 + 212 is 512. The outer modulo covers a sum that
// is already a multiple of 256, which gives 0.
std::uint8_t SumComplement(unsigned sum) { return std::uint8_t((256 - sum % 256) % 256); }

// ---- Numbers as text ---------------------------------------------------------------------

std::optional<int> DecimalValue(std::string_view text, bool plusSign)
{
    if (plusSign && !text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    // from_chars takes a leading '-' but no '+', hence the removal above. It stops at the first
    // character that does not fit, so the end must be compared to refuse "12a".
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

char SystemDecimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    // A separator that is longer than one character or outside ASCII would not fit the single byte
    // returned.
    if (point.size() == 1 && point.at(0).unicode() < 0x80)
        return char(point.at(0).unicode());
    return '.';
}

char SystemTimeSeparator()
{
    const QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    // The first ASCII character of the pattern that is neither letter nor space is taken: "HH:mm"
    // gives ':' and "HH.mm" gives '.'.
    for (QChar c : format)
        if (!c.isLetter() && !c.isSpace() && c.unicode() < 128)
            return char(c.unicode());
    return ':';
}

// "1250" with width 6, 2 decimals and '.' is padded to "001250", split to "0012.50" and blanked to
// two spaces and "12.50". Text longer than the width is not cut.
void FormatPriceText(std::string& text, int priceWidth, int decimals, char separator)
{
    if (priceWidth <= 0)
        return;
    if (int(text.size()) < priceWidth)
        text.insert(0, std::size_t(priceWidth) - text.size(), '0');
    if (decimals > 0) {
        // At least one digit must stand before the separator: "05" with 2 decimals becomes "005",
        // then "0.05".
        if (int(text.size()) <= decimals)
            text.insert(0, std::size_t(decimals + 1) - text.size(), '0');
        text.insert(text.size() - std::size_t(decimals), 1, separator);
    }
    const std::size_t integerDigits = decimals > 0 ? text.size() - std::size_t(decimals) - 1 : text.size();
    // The last integer digit is spared, so a price below one still shows its 0.
    for (std::size_t i = 0; i + 1 < integerDigits && text[i] == '0'; ++i)
        text[i] = ' ';
}

void UnformatPriceText(std::string& text, int priceWidth, char separator)
{
    if (priceWidth <= 0)
        return;
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == separator)
            continue;
        // The blanks FormatPriceText put in place of leading zeros turn back into zeros, so the
        // stored width comes back.
        out.push_back(c == ' ' ? '0' : c);
    }
    if (int(out.size()) < priceWidth)
        out.insert(0, std::size_t(priceWidth) - out.size(), '0');
    text = std::move(out);
}

// Unlike FormatPriceText this keeps no fixed width: leading zeros are removed, not blanked. With 2
// decimals "00125" becomes "1.25" and "5" becomes "0.05"; an empty text with no decimals becomes
// "0".
void FormatDecimalText(std::string& text, int decimals, char separator)
{
    const std::size_t dec = std::size_t(std::max(decimals, 0));
    if (text.size() <= dec) {
        text.insert(0, dec + 1 - text.size(), '0');
        if (dec > 0)
            text.insert(1, 1, separator);
        return;
    }
    std::string integer = text.substr(0, text.size() - dec);
    const std::string fraction = text.substr(text.size() - dec);
    const auto first = integer.find_first_not_of('0');
    integer = first == std::string::npos ? "0" : integer.substr(first);
    text = dec > 0 ? integer + separator + fraction : integer;
}

void RightAlignDigits(std::string& text, int width, bool hexDigits)
{
    std::string digits;
    for (const char c : text) {
        if (isDigit(c) || (hexDigits && std::isxdigit(static_cast<unsigned char>(c))))
            digits.push_back(c);
    }
    const std::size_t w = std::size_t(std::max(width, 0));
    // Too many digits lose the leading ones: "12-345" at width 4 gives "2345", while "7" gives
    // "0007".
    if (digits.size() > w)
        digits.erase(0, digits.size() - w);
    else
        digits.insert(0, w - digits.size(), '0');
    text = std::move(digits);
}

void StripNumberText(std::string& text, char separator)
{
    text.erase(std::remove(text.begin(), text.end(), separator), text.end());
    std::size_t cut = 0;
    // Everything before the first digit 1 to 9 goes, not just zeros, but the last character stays:
    // "0012.50" gives "1250" and "000" gives "0".
    while (text.size() - cut > 1 && !(text[cut] >= '1' && text[cut] <= '9'))
        ++cut;
    text.erase(0, cut);
}

// ---- Decimal digit strings ----------------------------------------------------------------

bool IncDigitText(std::string& text)
{
    if (text.empty())
        return false;
    const std::string original = text;
    std::size_t i = text.size();
    for (;;) {
        if (i == 0) {
            text = original;  // the carry ran past the first digit
            return true;
        }
        --i;
        char& c = text[i];
        c = char(c + 1);
        if (c > '9') {
            c = '0';
            continue;
        }
        break;
    }
    if (IsAllZeroText(text))
        text.back() = char(text.back() + 1);
    return false;
}

bool IsAllZeroText(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '0'; });
}

std::string SubtractDigitText(std::string_view a, std::string_view b)
{
    // Both texts must hold digits only. At equal width comparing them as text orders them as
    // numbers, and the swap puts the larger first, so no borrow is left at the end. The zeros
    // stay: "5" minus "12" gives "-07".
    const std::size_t width = std::max(a.size(), b.size());
    std::string x(width - a.size(), '0');
    x += a;
    std::string y(width - b.size(), '0');
    y += b;
    const bool negative = x < y;
    if (negative)
        std::swap(x, y);
    std::string diff(width, '0');
    int borrow = 0;
    for (std::size_t i = width; i-- > 0;) {
        int d = (x[i] - '0') - (y[i] - '0') - borrow;
        borrow = 0;
        if (d < 0) {
            d += 10;
            borrow = 1;
        }
        diff[i] = char('0' + d);
    }
    return negative ? "-" + diff : diff;
}

// ---- Register colours --------------------------------------------------------------------

EcrColorDepth EcrColorDepthFromParam(std::string_view param1213)
{
    return StripComment(param1213) == "5" ? EcrColorDepth::Bits16 : EcrColorDepth::Bits8;
}

RgbColor EcrColorToRgb(int code, EcrColorDepth depth)
{
    // Full scale in three bits is 7 * 37 = 259, which would wrap in a byte without the cap.
    auto cap = [](int v) { return std::uint8_t(std::min(v, 255)); };
    if (depth == EcrColorDepth::Bits8)
        return {cap(((code >> 5) & 7) * 37), cap(((code >> 2) & 7) * 37), cap((code & 3) * 85)};
    // 5-6-5: each channel widened by repeating its top bits, so that the
    // colour maps back to the same code and full scale reaches 255.
    const int r = (code >> 11) & 31, g = (code >> 5) & 63, b = code & 31;
    return {std::uint8_t((r << 3) | (r >> 2)), std::uint8_t((g << 2) | (g >> 4)), std::uint8_t((b << 3) | (b >> 2))};
}

int RgbToEcrColor(RgbColor color, EcrColorDepth depth)
{
    // Dividing by 36 undoes the steps of 37 made by EcrColorToRgb: level 6 is 222, and 222 / 36 is
    // 6 again. Blue uses 85 both ways.
    if (depth == EcrColorDepth::Bits8)
        return (color.r / 36) * 32 + (color.g / 36) * 4 + color.b / 85;
    return ((color.r & 0xF8) << 8) + ((color.g & 0xFC) << 3) + (color.b >> 3);
}

// ---- Report name lines ------------------------------------------------------------------

TReportData ParseReportDataLine(std::string_view line)
{
    // The pieces are views into this copy, so it must outlive them.
    const std::string clean = StripComment(line);
    std::string_view rest(clean);
    auto next = [&rest]() {
        const auto comma = rest.find(',');
        const std::string_view piece = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        return piece;
    };
    TReportData rec;
    const std::string_view title = next();
    // Each call of next uses up one piece, so these statements must keep their order. A missing or
    // unreadable number gives 0, and a larger one is narrowed to its field: 300 in Value1 becomes
    // 44.
    rec.Title = std::string(title.substr(0, std::min<std::size_t>(title.size(), 255)));
    rec.Value1 = std::uint8_t(numberOr(next(), 0));
    rec.Value2 = std::uint8_t(numberOr(next(), 0));
    rec.Value3 = std::int16_t(numberOr(next(), 0));
    // What is left is taken whole, so a remark may itself hold commas.
    rec.Remark = std::string(rest);
    return rec;
}

}  // namespace common
