// One EDF record line: code ":" [number "/"] data.
#pragma once

#include <string_view>

namespace varrow::convert {

struct PresetLine {
    int code = 0;
    int recNo = 0;
    std::string_view data;
};

// Codes above 9000 and from 6500 to 6999 carry no record number.
PresetLine parsePresetLine(std::string_view line);

} // namespace varrow::convert
