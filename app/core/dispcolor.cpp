/*
 * Converts screen colours between record text, numeric codes, RGB values and .ini pattern text,
 * and maps grid rows to record numbers. Both text readers go through parseHex and fall back to
 * zero or black. The functions keep no state; the view, model and width come from the caller, and
 * the row and item mappings must be changed together because they mirror each other.
 */
#include "app/core/dispcolor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvik {

namespace {

struct PatternRow {
    const char* key;
    const char* def;
};

// Row order is the item number: item 1 is at index 0, so moving a row gives its key and default to
// another item.
constexpr PatternRow kPatterns[kColorPatternItems] = {
    {"TextColor", "ff0000"},     {"BackColor", "ffffff"},    {"CursorColor", "ff00ff"},
    {"CorrectColor", "0000ff"},  {"TransColor", "006600"},   {"CookColor", "00ffff"},
    {"SeatColor", "ff00ff"},     {"VacantColor", "006600"},  {"ReservedColor", "000000"},
    {"SeatedColor", "00ffff"},   {"OrderedColor", "00a6f8"}, {"SubBillColor", "0000ff"},
    {"PaidColor", "ffff00"},     {"CleanColor", "ffffff"},   {"MultiColor", "ff00ff"},
    {"PreviousColor", "ffff00"},
};

// Blanks are dropped wherever they stand, and at most 8 characters may remain. A trailing non-hex
// character fails the parse after value has been set, so callers must test the result first.
bool parseHex(std::string_view text, long& value)
{
    std::string s;
    for (char c : text)
        if (c != ' ')
            s += c;
    if (s.empty() || s.size() > 8)
        return false;
    char* end = nullptr;
    value = std::strtol(s.c_str(), &end, 16);
    return end && *end == '\0';
}

}  // namespace

const char* const kColorPatternSection = "ColorPattern";

bool DispColorListsAll(int model) { return model >= 135 && model <= 140; }

int DispColorCodeWidth(int model, int recBytes)
{
    return (model >= 200 && model <= 399) ? recBytes : 2 * recBytes;
}

std::string DispColorRecordData(std::string_view text, int width)
{
    std::string s;
    for (char c : text) {
        if (c == '.' || c == ',')
            continue;
        s += c == ' ' ? '0' : c;
    }
    if (width <= 0)
        return s;
    // The low-order end survives: "1234.5" at width 4 becomes "12345", then "2345". "12 4" at
    // width 6 becomes "001204".
    if (int(s.size()) > width)
        s.erase(0, s.size() - size_t(width));
    if (int(s.size()) < width)
        s.insert(0, size_t(width) - s.size(), '0');
    return s;
}

int DispColorMirrorStart(std::string_view layout)
{
    const size_t colon = layout.find(':');
    if (colon == std::string_view::npos)
        return 0;
    int n = 0;
    size_t i = colon + 1;
    bool any = false;
    // The bound on n stops after six digits at most, which keeps the number within an int. A blank
    // right after the colon gives 0.
    while (i < layout.size() && layout[i] >= '0' && layout[i] <= '9' && n < 100000) {
        n = n * 10 + (layout[i] - '0');
        any = true;
        ++i;
    }
    return any ? n : 0;
}

int DispColorItemOfRow(int row, DispColorView view, bool has820, bool listsAll)
{
    if (listsAll)
        return row;
    if (view == DispColorView::TablePlan)
        return row + 7;
    // Items 8 to 15 belong to the table plan view, so register row 8 jumps to item 16 and table
    // plan row 1 is item 8.
    return (has820 && row >= 8) ? row + 8 : row;
}

int DispColorRowOfItem(int item, DispColorView view, bool has820, bool listsAll)
{
    if (listsAll)
        return item;
    if (view == DispColorView::TablePlan)
        return (item >= 8 && item <= 15) ? item - 7 : 0;
    if (item >= 1 && item <= 7)
        return item;
    return (has820 && item >= 16) ? item - 8 : 0;
}

int DispColorCodeOf(std::string_view data)
{
    long v = 0;
    return parseHex(data, v) ? int(v) : 0;
}

std::string DispColorCodeText(int code, common::EcrColorDepth depth)
{
    char buf[16];
    // The mask keeps the text at its fixed length, even for a negative or oversized code.
    if (depth == common::EcrColorDepth::Bits16)
        std::snprintf(buf, sizeof buf, "%04X", unsigned(code) & 0xFFFFu);
    else
        std::snprintf(buf, sizeof buf, "%02X", unsigned(code) & 0xFFu);
    return buf;
}

common::RgbColor DispColorGrey(common::RgbColor c)
{
    // The weights add up to 1, so white stays 255 and the result fits a byte; pure red gives 76.
    const auto g = std::uint8_t(std::lround(0.299 * c.r + 0.587 * c.g + 0.114 * c.b));
    return {g, g, g};
}

const char* ColorPatternKey(int item)
{
    return (item >= 1 && item <= kColorPatternItems) ? kPatterns[item - 1].key : nullptr;
}

const char* ColorPatternDefault(int item)
{
    return (item >= 1 && item <= kColorPatternItems) ? kPatterns[item - 1].def : nullptr;
}

common::RgbColor ColorPatternToRgb(std::string_view text)
{
    long v = 0;
    if (!parseHex(text, v))
        return {};
    // Red is the lowest byte: "00a6f8" reads as red F8, green A6, blue 00, and RgbToColorPattern
    // writes it back as "00A6F8".
    return {std::uint8_t(v & 0xFF), std::uint8_t((v >> 8) & 0xFF), std::uint8_t((v >> 16) & 0xFF)};
}

std::string RgbToColorPattern(common::RgbColor c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.b, c.g, c.r);
    return buf;
}

}  // namespace orvik
