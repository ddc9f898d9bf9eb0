// A bitmap's headers against its file's size: what the decoder would make of
// them is refused when the file cannot hold that many pixels.
#include "common/bmpfile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

void put(std::string &b, size_t at, uint32_t v, int bytes)
{
    if (b.size() < at + size_t(bytes))
        b.resize(at + size_t(bytes), '\0');
    for (int i = 0; i < bytes; ++i)
        b[at + size_t(i)] = char((v >> (8 * i)) & 0xff);
}

// "BM", the pixel offset and a header of headerSize bytes claiming width x
// height at bits per pixel, then pixelBytes bytes of pixels.
std::string bitmap(uint32_t headerSize, uint32_t width, uint32_t height, uint32_t bits, size_t pixelBytes)
{
    std::string b = "BM";
    const bool shortHeader = int32_t(headerSize) < 40;
    const uint32_t offset = shortHeader ? 26 : 54;
    put(b, 2, offset + uint32_t(pixelBytes), 4);
    put(b, 10, offset, 4);
    put(b, 14, headerSize, 4);
    if (shortHeader) {
        put(b, 18, width, 2);
        put(b, 20, height, 2);
        put(b, 22, 1, 2);
        put(b, 24, bits, 2);
    } else {
        put(b, 18, width, 4);
        put(b, 22, height, 4);
        put(b, 26, 1, 2);
        put(b, 28, bits, 2);
        put(b, 30, 0, 4);
    }
    b.resize(offset + pixelBytes, '\0');
    return b;
}

TEST(BmpFile, APictureIsTakenOnlyWhereTheFileHoldsItsPixels)
{
    struct Case {
        const char *what;
        std::string file;
        bool held;
    };
    const Case cases[] = {
        {"40-byte header, 8 x 2 at 8 bits, its rows whole", bitmap(40, 8, 2, 8, 16), true},
        {"40-byte header claiming 4000 x 4000 over 16 bytes", bitmap(40, 4000, 4000, 8, 16), false},
        {"12-byte header, 8 x 2, its rows whole", bitmap(12, 8, 2, 8, 16), true},
        {"12-byte header claiming 18234 x 73 over 16 bytes", bitmap(12, 18234, 73, 1, 16), false},
        // The decoder reads a header size with its top bit set as the short header.
        {"header size -4, 8 x 2, its rows whole", bitmap(0xfffffffcu, 8, 2, 8, 16), true},
        {"header size -4 claiming 18234 x 73 over 16 bytes", bitmap(0xfffffffcu, 18234, 73, 1, 16), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(common::BmpPixelsHeld(c.file, c.file.size()), c.held) << c.what;
}

} // namespace
