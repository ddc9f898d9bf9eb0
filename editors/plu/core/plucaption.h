// The 9011 caption lines a save writes for renamed PLUs (with option 1220
// "3"): an existing caption line keeps everything before its X field and
// takes the new caption; a PLU without one gets a new line.
#pragma once

#include "editors/plu/core/plufields.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plu {

// renamed: (code, name as the cells hold it); edfLines: the job file's lines
// (only 9011 lines are looked at); width: the caption width.
std::vector<std::string> CaptionLines(const PluContext &ctx, const std::vector<std::pair<std::string, std::string>> &renamed,
                                      const std::vector<std::string_view> &edfLines, int width, int kanjiMode);

} // namespace plu
