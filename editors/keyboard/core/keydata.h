// The keyboard editors' built-in data files, compiled in from this folder:
// keypositions.txt (position tables as runs) and keytables.txt (default key
// tables, written by tools/keytables.py).
#pragma once

#include <string_view>

namespace keyboard::detail {

std::string_view KeyPositionsText();
std::string_view KeyTablesText();

}  // namespace keyboard::detail
