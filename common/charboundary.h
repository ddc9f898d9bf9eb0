// Cutting byte text of the program's code page between two characters.
#pragma once

#include <cstddef>
#include <string_view>

namespace common {

// The length of the longest start of bytes, at most max bytes long, that ends
// between two characters of the code page: a text cut there never keeps half
// of a double-byte character.
std::size_t CharBoundary(std::string_view bytes, std::size_t max);

}  // namespace common
