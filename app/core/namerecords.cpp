/*
 * Converts names, messages, bar codes and time zones between their shown text and their record
 * text, and places a name within a given width. The functions share no state and return new
 * strings, so they can be called in any order. Those that build a record pad short text but never
 * cut long text, so the caller must keep to the record's length.
 */
#include "app/core/namerecords.h"

#include <algorithm>

namespace orvik {

std::vector<std::string> SplitTaggedFields(std::string_view data, int count)
{
    std::vector<std::string> out;
    // The result can be shorter than count: a tab at the very end adds no empty field. "Nbob\tN12"
    // gives "bob" and "12", while "Nbob\t" gives only "bob".
    while (int(out.size()) < count && !data.empty()) {
        data.remove_prefix(1);
        const size_t tab = data.find('\t');
        out.emplace_back(data.substr(0, tab));
        data = tab == std::string_view::npos ? std::string_view() : data.substr(tab + 1);
    }
    return out;
}

std::string UserNameRecord(std::string_view user, std::string_view password)
{
    std::string s = "N";
    s += user;
    s += "\tN";
    s += password;
    return s;
}

std::string ScreenMessageRecord(std::string_view text)
{
    constexpr size_t kLength = kScreenMessagePlaces;
    std::string s(text);
    if (s.size() < kLength)
        s.append(kLength - s.size(), '`');
    // The scan starts at the end of the original text, before the padding, and never reaches index
    // 0, so a message of blanks alone keeps its first one. "AB  " has its two blanks replaced and
    // stops at "B".
    for (size_t i = text.size(); i >= 2; --i) {
        char& c = s[i - 1];
        if (c != ' ' && c != '\x02')
            break;
        c = '`';
    }
    return s;
}

std::string ScreenMessageFromRecord(std::string_view data)
{
    // Blanks that were turned into padding when the record was made do not come back, and a
    // message's own closing "`" is dropped too.
    const size_t end = data.find_last_not_of('`');
    return std::string(end == std::string_view::npos ? std::string_view() : data.substr(0, end + 1));
}

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string fourDigits(std::string_view t)
{
    std::string s(t);
    if (s.size() < 4)
        s.insert(0, 4 - s.size(), '0');
    return s;
}

std::string shownTime(std::string_view t, char separator)
{
    std::string s = fourDigits(t);
    // Padding to four digits comes first because insert at position 2 throws on a shorter string:
    // "830" becomes "0830", then "08:30".
    s.insert(2, 1, separator);
    return s;
}

std::string timeDigits(std::string_view t, char separator)
{
    std::string s(t);
    s.erase(std::remove(s.begin(), s.end(), separator), s.end());
    return s;
}

} // namespace

std::string BarcodeFromRecord(std::string_view data)
{
    data = data.substr(0, std::min(data.size(), size_t(32)));
    std::string out;
    // An odd last digit has no partner and is left unread.
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        const int hi = hexValue(data[i]), lo = hexValue(data[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        out += char(hi * 16 + lo);
    }
    // "41420000" decodes to "AB" and two zero characters, which are removed here.
    while (!out.empty() && out.back() == '\0')
        out.pop_back();
    return out;
}

std::string BarcodeRecord(std::string_view text, int bytes, bool hexMode)
{
    std::string s;
    if (hexMode) {
        s = text;
    } else {
        static const char digits[] = "0123456789ABCDEF";
        for (char c : text) {
            // Without the unsigned cast a character above 127 could be negative and index outside
            // digits.
            const auto b = static_cast<unsigned char>(c);
            s += digits[b >> 4];
            s += digits[b & 15];
        }
    }
    // The length counts hex digits, not coded characters: "AB" with bytes 8 gives "41420000".
    if (int(s.size()) < bytes)
        s.append(size_t(bytes) - s.size(), '0');
    return s;
}

std::string PadHexText(std::string_view text, int maxLength)
{
    std::string s(text);
    if (int(s.size()) < maxLength)
        s.append(size_t(maxLength) - s.size(), '0');
    return s;
}

std::pair<std::string, std::string> TimeZoneFromRecord(std::string_view data, char separator)
{
    const size_t comma = data.find(',');
    if (comma == std::string_view::npos)
        return {shownTime(data, separator), {}};
    return {shownTime(data.substr(0, comma), separator), shownTime(data.substr(comma + 1), separator)};
}

std::string TimeZoneRecord(std::string_view first, std::string_view second, char separator)
{
    std::string s = timeDigits(first, separator);
    if (!second.empty())
        s += "," + timeDigits(second, separator);
    return s;
}

std::string AlignNameText(std::string_view text, int maxLength, NameAlign align)
{
    const size_t start = text.find_first_not_of(' ');
    std::string s(start == std::string_view::npos ? std::string_view() : text.substr(start));
    // Trailing blanks still count as text. With maxLength 10 and five characters, room is 5, so
    // centring puts 2 blanks in front and right alignment 5.
    const int room = maxLength - int(s.size());
    if (room > 0 && align == NameAlign::Center)
        s.insert(0, size_t(room / 2), ' ');
    else if (room > 0 && align == NameAlign::Right)
        s.insert(0, size_t(room), ' ');
    return s;
}

} // namespace orvik
