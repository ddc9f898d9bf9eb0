/*
 * Converts the data text of small setting records to values for editing and back. The functions
 * share no state and report no bad data: text that does not parse becomes a default, so reading a
 * bad line and writing it back stores that default. Field widths are not known here. The caller
 * brings them from GstLayoutOf, SplitCheque or its own tables and hands them to the writers.
 */
#include "settingcodec.h"

#include "common/services.h"

#include <algorithm>
#include <cstdio>

namespace orvik {

namespace {

// A decimal number of at most nine digits; fallback when the text is none.
int decimal(std::string_view s, int fallback)
{
    // Nine digits at most keep v within an int, so the loop needs no overflow test. A sign or a
    // blank also gives the fallback.
    if (s.empty() || s.size() > 9)
        return fallback;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return fallback;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::string padded(std::string s, int n)
{
    if (int(s.size()) < n)
        s.insert(0, size_t(n) - s.size(), '0');
    return s;
}

std::string withoutLeadingZeros(std::string_view s)
{
    const size_t nz = s.find_first_not_of('0');
    // An all-zero text keeps one zero, while an empty one stays empty: "0000" gives "0", "0120"
    // gives "120".
    if (nz == std::string_view::npos)
        return s.empty() ? std::string() : std::string("0");
    return std::string(s.substr(nz));
}

}  // namespace

int LevelIndex(std::string_view data) { return decimal(data, 1); }

int LookUpShiftValue(std::string_view data, bool largeSeries)
{
    if (largeSeries)
        return decimal(data, 0);
    return common::HexTextToByte(data);
}

std::string LookUpShiftData(int value, bool largeSeries)
{
    if (largeSeries)
        return std::to_string(value);
    char buf[8];
    // The mask holds the result to two digits: 300 (0x12C) is written as "2C".
    std::snprintf(buf, sizeof buf, "%02X", value & 0xFF);
    return buf;
}

std::array<int, 4> FlashTimes(std::string_view data)
{
    std::array<int, 4> v{};
    if (data.empty())
        return v;
    data.remove_prefix(1);   // the tag
    for (size_t i = 0; i < v.size(); ++i) {
        const size_t slash = data.find('/');
        v[i] = decimal(data.substr(0, slash), 0);
        // Without this exit npos + 1 would wrap to 0 and the last number would fill the remaining
        // places. "T5/30" gives 5, 30, 0, 0.
        if (slash == std::string_view::npos)
            break;
        data.remove_prefix(slash + 1);
    }
    return v;
}

std::string FlashTimesData(const std::array<int, 4>& v)
{
    return "T" + std::to_string(v[0]) + "/" + std::to_string(v[1]) + "/" + std::to_string(v[2]) + "/"
           + std::to_string(v[3]);
}

ModifierPair ModifierOf(std::string_view data)
{
    ModifierPair m;
    if (!data.empty() && data[0] >= '0' && data[0] <= '9')
        m.Value = data[0] - '0';
    if (data.size() > 1)
        m.Digits = std::max(common::HexDigitValue(data[1]), 0);
    return m;
}

std::string ModifierData(const ModifierPair& m)
{
    char buf[2 * 8 + 1];  // two unsigned values in hex, at most 8 digits each
    // Negative values are raised to 0, since as unsigned they would print eight digits. ModifierOf
    // reads one character for each value, so the pair survives a round trip only with Value up to
    // 9 and Digits up to 15: 1 and 12 give "1C".
    std::snprintf(buf, sizeof buf, "%X%X", unsigned(std::max(m.Value, 0)), unsigned(std::max(m.Digits, 0)));
    return buf;
}

bool GstLayoutOf(const std::vector<ParaField>& items, GstLayout& out)
{
    for (const ParaField& f : items) {
        // The first match in item order decides. Without one, out keeps what the caller had in it.
        if (f.Letter == 'L' || f.Letter == 'V') {
            out.QuantityMode = f.Letter == 'L';
            out.Width = f.Width;
            return true;
        }
    }
    return false;
}

std::array<std::string, 2> GstValues(std::string_view data)
{
    std::array<std::string, 2> v;
    if (data.empty())
        return v;
    data.remove_prefix(1);
    const size_t slash = data.find('/');
    v[0] = std::string(data.substr(0, slash));
    if (slash != std::string_view::npos) {
        data.remove_prefix(slash + 1);
        // Text after a second slash is dropped: "L12/34/5" gives "12" and "34".
        v[1] = std::string(data.substr(0, data.find('/')));
    }
    return v;
}

std::string GstData(bool quantityMode, const std::string& value1, int w1, const std::string& value2, int w2)
{
    std::string a = value1, b = value2;
    common::RightAlignDigits(a, w1);
    common::RightAlignDigits(b, w2);
    return std::string(quantityMode ? "L" : "V") + a + "/" + b;
}

ChequeHalves SplitCheque(std::string_view data)
{
    ChequeHalves h;
    // The lengths are kept beside the stripped texts because ChequeData needs them to put the
    // zeros back. "00123" splits into "00" and "123", giving "0" with length 2 and "123" with
    // length 3.
    h.FirstLength = int(data.size() / 2);
    h.SecondLength = int(data.size()) - h.FirstLength;
    h.First = withoutLeadingZeros(data.substr(0, size_t(h.FirstLength)));
    h.Second = withoutLeadingZeros(data.substr(size_t(h.FirstLength)));
    return h;
}

std::string ChequeData(const std::string& first, int firstLength, const std::string& second, int secondLength)
{
    return padded(first, firstLength) + padded(second, secondLength);
}

std::string MediaLinkText(std::string_view data, bool hex)
{
    if (!hex)
        return std::string(data);
    unsigned long long v = 0;
    for (char c : data) {
        const int d = common::HexDigitValue(c);
        // Tested before the multiplication, so v * 16 stays within 64 bits. One bad digit or too
        // long a number makes the whole result 0.
        if (d < 0 || v > (1ull << 56)) {
            v = 0;
            break;
        }
        v = v * 16 + unsigned(d);
    }
    return std::to_string(v);
}

std::string MediaLinkData(const std::string& text, bool hex, int bytes, char separator)
{
    const int n = 2 * std::max(bytes, 0);
    std::string digits;
    for (char c : text) {
        if (c == separator)
            continue;
        // A blank holds a digit position and counts as zero: "12. 4" becomes "1204".
        digits += c == ' ' ? '0' : c;
    }
    std::string v;
    if (hex) {
        unsigned long long number = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') {
                number = 0;
                break;
            }
            number = number * 10 + unsigned(c - '0');
        }
        char buf[24];
        std::snprintf(buf, sizeof buf, "%llX", number);
        v = buf;
    } else {
        v = digits;
    }
    // Too long a number loses its leading digits. With hex and one byte, "300" becomes "12C" and
    // is stored as "2C", while "10" becomes "A" and is padded to "0A".
    if (int(v.size()) > n)
        v = v.substr(v.size() - size_t(n));
    return padded(v, n);
}

}  // namespace orvik
