// The one reader of a site file's counts (SiteCount, PoSNetworkCount, EcrCount,
// LocationCount, ComJobCount) for every program that reads a site file: the library's
// site calls and windows, and orvik's site job and its sends.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace common {

// A count a site file states is a hint. stated: the key's value (nullopt when the key
// is missing); a value that is no decimal number (blank, letters) gives def. The count
// is then kept within 0 and bound (the highest number of an item of that kind the file
// holds, or def when more), so that items in a gap of the numbering read with their
// defaults but a short file never stands for millions; and it reaches on over every
// item numbered on from it without a gap (held(n): the file holds item n), so a count
// lowered by hand, negative, blank or not a number loses none of the file's items.
int SiteFileCount(std::optional<std::string_view> stated, int def, int bound, const std::function<bool(int n)> &held);

} // namespace common
