// One EDF record line: code ":" [number "/"] data.
#pragma once

#include <string>
#include <string_view>

namespace varrow::convert {

struct PresetLine {
    int code = 0;
    int recNo = 0;
    std::string_view data;
};

// Codes above 9000 and from 6500 to 6999 carry no record number.
PresetLine parsePresetLine(std::string_view line);

// How a fault names the record: its number, or for a record without one its
// key, the text of its R field (of its V field, a deletion's); empty when it
// has neither.
std::string recordNameOf(const PresetLine& rec);

} // namespace varrow::convert
