#include "common/bmpfile.h"

#include <algorithm>
#include <cstdlib>

namespace common {

namespace {

uint32_t le(std::string_view b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(static_cast<unsigned char>(b[at + size_t(i)])) << (8 * i);
    return v;
}

} // namespace

bool BmpPixelsHeld(std::string_view head, uint64_t fileSize)
{
    if (head.size() < 26 || head[0] != 'B' || head[1] != 'M')
        return true;
    // The decoder takes the header's size as a signed number: a size with the
    // top bit set is below the 40-byte header too.
    const int32_t info = int32_t(le(head, 14, 4));
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = 0;
    if (info < 40) {
        // The short header (any size below the 40-byte one is read as it, as the
        // decoder reads it): 16-bit width and height, no compression.
        width = le(head, 18, 2);
        height = le(head, 20, 2);
        bits = le(head, 24, 2);
    } else {
        if (head.size() < 34)
            return true;
        width = int32_t(le(head, 18, 4));
        height = int32_t(le(head, 22, 4));
        bits = le(head, 28, 2);
        compression = le(head, 30, 4);
    }
    width = std::llabs(width);
    height = std::llabs(height);
    const uint64_t offset = le(head, 10, 4);
    const uint64_t data = fileSize > offset ? fileSize - offset : 0;
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    switch (compression) {
    case 0:   // plain rows
    case 3:   // plain rows with colour masks
    case 6: {
        const uint64_t stride = (uint64_t(width) * std::max<uint64_t>(bits, 1) + 31) / 32 * 4;
        return stride == 0 || height == 0 || data / stride >= uint64_t(height);
    }
    case 1:   // run-length, 8 or 4 bits: up to a megapixel may be mostly skipped
    case 2:
        return pixels <= data / 2 * 255 + (uint64_t(1) << 20);
    default:
        return true;
    }
}

} // namespace common
