/*
 * Converts between record text and the numbers, colours and captions the editor works with. The
 * number writers share one digit builder and the readers of hexadecimal share HexValue, so
 * unreadable text ends as a default value. Colours pass through the register's colour code, with
 * two local helpers turning separate RGB bytes into the packed value and back. Nothing here keeps
 * state, but both name conversions go through the job's text conversion, and reading a name also
 * depends on the job's kanji mode.
 */
#include "touchcodec.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"

#include <cmath>

namespace touch {

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// Digits are taken from the low end and put in front. The loop body runs once even for 0, which
// gives "0" before padding; minDigits only fills up, so 0x123 with two digits stays "123".
std::string hexText(unsigned value, int minDigits)
{
    std::string out;
    do {
        out.insert(out.begin(), kHexDigits[value & 15]);
        value >>= 4;
    } while (value != 0);
    while (int(out.size()) < minDigits)
        out.insert(out.begin(), '0');
    return out;
}

common::RgbColor toRgb(ColorRef c)
{
    return {std::uint8_t(c & 0xFF), std::uint8_t((c >> 8) & 0xFF), std::uint8_t((c >> 16) & 0xFF)};
}

ColorRef fromRgb(common::RgbColor c)
{
    return ColorRef(c.r) | (ColorRef(c.g) << 8) | (ColorRef(c.b) << 16);
}

// A double-byte character of kanji mode 99 (lead byte 0xA4 or more, trail 0x40 or more).
bool isWideLead(unsigned char lead, unsigned char trail) { return lead >= 0xA4 && trail >= 0x40; }

} // namespace

std::string Sw4(int value)
{
    // Masking first makes negative values wrap: -1 becomes 0xFFFF and is written as "FFFF".
    const unsigned v = unsigned(value) & 0xFFFF;
    const std::string hi = hexText(v >> 8, 2), lo = hexText(v & 0xFF, 2);
    return lo + hi;
}

int ReadSw4(std::string_view text)
{
    if (text.size() != 4)
        return 0;
    const std::string swapped{text[2], text[3], text[0], text[1]};
    return HexValue(swapped, 0);
}

std::string Hex2(int value) { return hexText(unsigned(value), 2); }

int HexValue(std::string_view text, int def)
{
    // More than eight digits would overflow 32 bits. Eight digits can still come out negative:
    // "FFFFFFFF" gives -1.
    if (text.empty() || text.size() > 8)
        return def;
    unsigned v = 0;
    for (char c : text) {
        const int d = common::HexDigitValue(c);
        if (d < 0)
            return def;
        v = v * 16 + unsigned(d);
    }
    return int(v);
}

int DecValue(std::string_view text, int def)
{
    const auto v = common::DecimalValue(text);
    return v ? *v : def;
}

std::string_view TaggedField(std::string_view data, char letter, bool *found)
{
    size_t start = 0;
    while (start <= data.size()) {
        size_t tab = data.find('\t', start);
        if (tab == std::string_view::npos)
            tab = data.size();
        if (tab > start && data[start] == letter) {
            if (found)
                *found = true;
            return data.substr(start + 1, tab - start - 1);
        }
        start = tab + 1;
    }
    if (found)
        *found = false;
    return {};
}

ColorRef EcrCodeToColor(int code, EcrColorDepth depth) { return fromRgb(common::EcrColorToRgb(code, depth)); }

ColorRef EcrHexToColor(std::string_view hex, ColorRef def, EcrColorDepth depth)
{
    const int code = HexValue(hex, -1);
    return code < 0 ? def : EcrCodeToColor(code, depth);
}

int ColorToEcrCode(ColorRef color, EcrColorDepth depth) { return common::RgbToEcrColor(toRgb(color), depth); }

std::string ColorToEcrHex(ColorRef color, EcrColorDepth depth) { return Hex2(ColorToEcrCode(color, depth)); }

std::string EdfNameToBtnCaption(std::string_view name, bool &large)
{
    if (name.empty())
        return {};
    if (name.back() == kLargeMark)
        large = true;
    size_t end = name.size();
    while (end > 0 && (name[end - 1] == kNamePad || name[end - 1] == kLargeMark))
        --end;
    const bool mode99 = orvik::jobState().KanjiMode == 99;
    while (end > 0 && name[end - 1] == ' ') {
        // "<wide char><0x7F> " in kanji mode 99: the blank belongs to the double-width mark.
        if (mode99 && end >= 4 && name[end - 2] == '\x7F'
            && isWideLead(static_cast<unsigned char>(name[end - 4]), static_cast<unsigned char>(name[end - 3])))
            break;
        --end;
    }
    return orvik::EcrToPcText(name.substr(0, end));
}

std::string BtnCaptionToEdfName(std::string_view caption, bool large, int captionLength)
{
    if (captionLength <= 0)
        return {};
    std::string name = orvik::PcToEcrText(caption);
    // Appending a full length of pads and then cutting serves short and long names alike: at
    // length 4, "AB" becomes two letters and two pads.
    name.append(size_t(captionLength), kNamePad);
    name.resize(size_t(captionLength));
    if (large)
        name.back() = kLargeMark;
    return name;
}

int SizeDataToBtnType(std::string_view line, double cellWidth, double cellHeight)
{
    const int w = HexValue(TaggedField(line, 'I'), 0);
    const int h = HexValue(TaggedField(line, 'W'), 0);
    const int cw = int(std::lround(cellWidth)), ch = int(std::lround(cellHeight));
    if (w == 0 || h == 0 || cw <= 0 || ch <= 0)
        return 0;
    // With cells of 68 x 37, I88 is 136 and W4A is 74, so the code is 16 * 2 + 2 = 0x22. Both
    // divisions drop the remainder.
    return 16 * (w / cw) + h / ch;
}

std::string SetPluGField(std::string_view data, int imageNo)
{
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", imageNo < 0 ? 0 : imageNo % 10000);
    std::string out(data);
    // The search includes the TAB so that a g inside another field's value is not taken for the
    // field.
    const size_t at = out.find("\tg");
    if (at == std::string::npos) {
        out += "\tg";
        out += digits;
        return out;
    }
    size_t end = out.find('\t', at + 2);
    if (end == std::string::npos)
        end = out.size();
    out.replace(at + 2, end - at - 2, digits);
    return out;
}

} // namespace touch
