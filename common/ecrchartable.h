// The built-in character tables of the two register series: the PC character
// (windows-1252) of every register code 32 to 255. The main program's character
// conversion and the library's report link start from these.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

constexpr int kEcrCharTableSize = 225;
constexpr uint8_t kEcrCharMarked = 1;   // marked code: the user may put a character there
constexpr uint8_t kEcrCharNone = 2;     // the register has no character for this code

// The built-in table of a model's series (224 characters and a closing 0).
std::array<uint8_t, kEcrCharTableSize> BuiltInEcrCharTable(int model);

// What is wrong with the bytes of a map file (.ecm) as a map: cut short of
// the table's 224 entries, or an entry below 32 other than the two marks. Empty when they
// can be one (bytes past the table are another window's and not looked at).
std::string EcrMapFault(std::string_view bytes);

}  // namespace common
