/*
 * Trims and parses the stated text, clamps the number, then walks upward for as long as held
 * confirms the next item.
 */
#include "common/sitecount.h"

#include "common/services.h"

#include <algorithm>

namespace common {

int SiteFileCount(std::optional<std::string_view> stated, int def, int bound, const std::function<bool(int n)> &held)
{
    std::optional<int> value;
    if (stated) {
        std::string_view text = *stated;
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        value = DecimalValue(text);
    }
    // With def 2 and bound 5, "9" becomes 5; "x" becomes 2.
    int count = std::clamp(value.value_or(def), 0, std::max(bound, def));
    while (held && held(count + 1))
        ++count;
    return count;
}

} // namespace common
