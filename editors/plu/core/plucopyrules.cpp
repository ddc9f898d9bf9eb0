/*
 * Keeps the copy dialog's column pattern in step with its check grid, and judges typed codes and
 * block ranges as digit text. The pattern functions translate between places that count hidden "3"
 * columns and the offered fields, which do not. Codes are never turned into machine integers, so
 * their length is not limited by one.
 */
#include "editors/plu/core/plucopyrules.h"

#include "common/services.h"

#include <algorithm>

namespace plu {

std::string MarkCurrentColumn(std::string pattern, int col)
{
    // Cleared before the new mark is set, otherwise a "2" just placed could be the one found.
    const auto two = pattern.find('2');
    if (two != std::string::npos)
        pattern[two] = '1';
    if (col >= 1 && col <= int(pattern.size()))
        pattern[std::size_t(col - 1)] = '2';
    return pattern;
}

int PreselectedField(std::string_view pattern)
{
    std::string shown;
    for (char c : pattern)
        if (c != '3')
            shown += c;
    const auto at = shown.find('2');
    if (at == std::string::npos)
        return 0;
    // "13121" is "1121" without its "3", the "2" at index 2: field 2.
    return int(at);   // place at + 1, less the code column
}

CheckPlace CheckPlaceOf(int k)
{
    // Thirteen fields fill a column pair, rows 1 to 13: field 14 gives columns 2 and 3, row 1.
    const int pair = (k - 1) / 13;
    return {2 * pair, 2 * pair + 1, (k - 1) % 13 + 1};
}

std::string RebuildCopyPattern(std::string_view oldPattern, const std::vector<bool> &ticked)
{
    std::string p = "1";
    for (bool t : ticked)
        p += t ? '2' : '1';
    // Going upward, each "3" lands at its old index because those before it are already back:
    // "13121" with ticks yes, no goes "121", "1321", then "13211". The min keeps insert from
    // throwing when p is shorter.
    for (std::size_t i = 0; i < oldPattern.size(); ++i)
        if (oldPattern[i] == '3')
            p.insert(std::min(i, p.size()), 1, '3');
    // The trailing empty column, never offered, keeps its "1".
    if (p.size() < oldPattern.size())
        p.append(oldPattern.size() - p.size(), '1');
    return p;
}

std::string EntryCode(std::string_view entry)
{
    return std::string(entry.substr(0, entry.find(' ')));
}

std::string TypedCode(std::string_view text, int width)
{
    std::string t(text);
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    if (int(t.size()) < width)
        t.insert(0, std::size_t(width) - t.size(), '0');
    return t;
}

namespace {

// Digit strings of equal length sort as their numbers do, so leading zeros are dropped and then
// refilled to width.
std::string digitKey(std::string_view code, std::size_t width)
{
    std::string s(code);
    s.erase(0, std::min(s.find_first_not_of('0'), s.size()));
    if (s.size() < width)
        s.insert(0, width - s.size(), '0');
    return s;
}

} // namespace

bool BlockCopyRefused(std::string_view start, std::string_view end, std::string_view block, int width)
{
    if (width > 0 && block.size() > std::size_t(width))
        return true;
    const std::size_t w = std::max({start.size(), end.size(), block.size()});
    std::string a = digitKey(start, w), b = digitKey(end, w);
    const std::string c = digitKey(block, w);
    if (a > b)
        std::swap(a, b);
    if (c > b)
        return false;
    if (c >= a)
        return true;
    // Below the range: its last code is block + (b - a).
    return digitKey(common::SubtractDigitText(a, c), w) <= digitKey(common::SubtractDigitText(b, a), w);
}

} // namespace plu
