/*
 * Works out condiment flag tests and the look-up list from option, flag and record texts, keeping
 * no state between calls. Both tests cut the option at its first "P", turn the number before it
 * into a 1-based index and check that index before reading an element; the masking itself is left
 * to common::MaskFlagBits. The list splits the record at tabs, then its U fields at slashes.
 */
#include "editors/plu/core/plucondiment.h"

#include "common/services.h"

#include <algorithm>

namespace plu {

namespace {

int numberOr(std::string_view text, int def)
{
    const auto v = common::DecimalValue(text, false);
    return v ? *v : def;
}

// Empty parts between separators are kept, so the k-th value keeps its place; an empty last part
// is dropped: "a//b/" gives "a", "", "b". The parts are views into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char sep)
{
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    while (from <= text.size()) {
        const auto at = text.find(sep, from);
        if (at == std::string_view::npos) {
            if (from < text.size())
                parts.push_back(text.substr(from));
            break;
        }
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    return parts;
}

} // namespace

int CondimentFlagTest(std::string_view option, int def, const std::vector<std::string> &flagBytes)
{
    const auto p = option.find('P');
    if (option.empty() || p == std::string_view::npos)
        return 0;
    const int n = numberOr(option.substr(0, p), def);
    // The default is range-checked too, since def comes from the caller.
    if (n < 1 || n > int(flagBytes.size()))
        return 0;
    return common::MaskFlagBits(flagBytes[std::size_t(n - 1)], option.substr(p + 1, 8));
}

int CheckTopping(std::string_view option1315, const std::vector<std::string> &lookUpFlags, int lookUpNo)
{
    const auto p = option1315.find('P');
    if (option1315.empty() || p == std::string_view::npos)
        return -1;
    if (lookUpNo < 1 || lookUpNo > int(lookUpFlags.size()))
        return -1;
    const int k = numberOr(option1315.substr(0, p), 1);
    const std::vector<std::string_view> values = split(lookUpFlags[std::size_t(lookUpNo - 1)], '/');
    // An empty entry splits into no values, so even k = 1 ends here.
    if (k < 1 || k > int(values.size()))
        return -1;
    return common::MaskFlagBits(values[std::size_t(k - 1)], option1315.substr(p + 1, 8));
}

std::vector<std::string> LookUpPlu1Items(std::string_view record7004, int codeWidth,
                                         const std::vector<std::string> &codes,
                                         const std::vector<std::string> &names)
{
    std::vector<std::string> items{"----------"};
    for (std::string_view field : split(record7004, '\t')) {
        if (field.empty() || field[0] != 'U')
            continue;
        for (std::string_view item : split(field.substr(1), '/')) {
            // Codes may be longer than an int: zero or no number is judged by the digits.
            const bool digits = !item.empty() && std::all_of(item.begin(), item.end(), [](char c) {
                return c >= '0' && c <= '9';
            });
            if (!digits || item.find_first_not_of('0') == std::string_view::npos)
                continue;
            std::string code(item);
            // With width 6, "123" becomes "000123"; a longer item is not cut. The search below
            // compares text, so the padding must match that of codes.
            if (int(code.size()) < codeWidth)
                code.insert(0, std::size_t(codeWidth) - code.size(), '0');
            const auto at = std::find(codes.begin(), codes.end(), code);
            const auto i = std::size_t(at - codes.begin());
            // names may be shorter than codes; a code found past its end is listed by number.
            items.push_back(at != codes.end() && i < names.size() ? names[i] : "PLU Code - " + code);
        }
    }
    return items;
}

} // namespace plu
