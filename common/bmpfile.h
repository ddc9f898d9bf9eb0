// What a bitmap file's headers claim, checked against the file's size before
// anything is decoded: a picture is made for the width and height the header
// gives, so a short file claiming a large picture is refused here instead.
#pragma once

#include <cstdint>
#include <string_view>

namespace common {

// True when a file of fileSize bytes beginning with head (at least its first
// 54 bytes when the file has them) can hold the pixels its headers claim:
// uncompressed rows of the claimed width, height and depth after the pixel
// offset; run-length data at most 255 pixels for every two bytes after it,
// and always a megapixel (a small picture may skip most of its area).
// A head that is no bitmap's, or too short to say, gives true: the decoder
// refuses it on its own.
bool BmpPixelsHeld(std::string_view head, uint64_t fileSize);

} // namespace common
