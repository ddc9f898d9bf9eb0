// The built-in character tables of the two register series: the PC character
// (windows-1252) of every register code 32 to 255. The main program's character
// conversion and the library's report link start from these.
#pragma once

#include <array>
#include <cstdint>

namespace common {

constexpr int kEcrCharTableSize = 225;
constexpr uint8_t kEcrCharMarked = 1;   // marked code: the user may put a character there
constexpr uint8_t kEcrCharNone = 2;     // the register has no character for this code

// The built-in table of a model's series (224 characters and a closing 0).
std::array<uint8_t, kEcrCharTableSize> BuiltInEcrCharTable(int model);

}  // namespace common
