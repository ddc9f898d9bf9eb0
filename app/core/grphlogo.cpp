/*
 * Converts the receipt logo between hex record lines, a pixel bitmap and a one-bit BMP file.
 * LogoStreamReader fills a bitmap its caller has already sized, and LogoRowData gives the same bit
 * order back, one row per call. The BMP reader and writer share that bitmap but pack the leftmost
 * pixel into the highest bit, the reverse of the record lines.
 */
#include "app/core/grphlogo.h"

#include "app/core/paratable.h"

#include <cstdio>

namespace orvik {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The caller must have checked that at + n lies inside b. The unsigned cast keeps bytes from 0x80
// up from being sign-extended over those already gathered. Bytes 3E 00 00 00 give 62.
std::uint32_t le(std::string_view b, size_t at, int n)
{
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | std::uint8_t(b[at + size_t(i)]);
    return v;
}

void put(std::string& b, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b += char((v >> (8 * i)) & 0xFF);
}

}  // namespace

void GrphLogoSize(int sizeCode, int option1330Bits, int& width, int& height)
{
    width = 288;
    height = 144;
    if (sizeCode == 2) {
        width = 224;
        height = 112;
    } else if (sizeCode == 3 && option1330Bits == 1) {
        // The option value is compared whole, so 3 leaves the width at 288.
        width = 256;
    }
}

// The result points into items, so it holds only while that vector stays unchanged.
const ParaField* LastLogoItem(const std::vector<ParaField>& items)
{
    const ParaField* last = nullptr;
    for (const ParaField& f : items)
        if (f.Letter == 'T')
            last = &f;
    return last;
}

void LogoStreamReader::feed(std::string_view data)
{
    // The position outlives the call, so a pixel row may run on from one line into the next. An
    // odd last digit is dropped.
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        const int hi = hexDigit(data[i]), lo = hexDigit(data[i + 1]);
        // A pair with a bad digit sets no pixel but still advances by eight, so the pixels after
        // it keep their place.
        const int byte = (hi < 0 || lo < 0) ? 0 : hi * 16 + lo;
        for (int bit = 0; bit < 8; ++bit) {
            if (y_ < bmp_.Height && x_ < bmp_.Width && (byte >> bit) & 1)
                bmp_.setPixel(x_, y_, true);
            if (++x_ >= bmp_.Width) {
                x_ = 0;
                ++y_;
            }
        }
    }
}

std::string LogoRowData(const LogoBitmap& bitmap, int row)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // A width of 288 gives 36 bytes, so 72 digits.
    for (int k = 0; k < bitmap.Width / 8; ++k) {
        unsigned byte = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (bitmap.pixel(8 * k + bit, row))
                byte |= 1u << bit;
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out;
}

BmpReadResult ReadMonoBmp(std::string_view b, int width, int height, LogoBitmap& out)
{
    // The shorter header ends at byte 26, so its fields can be read without a further length
    // check.
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M')
        return BmpReadResult::NotBitmap;
    const std::uint32_t offset = le(b, 10, 4);
    const std::uint32_t dib = le(b, 14, 4);
    std::int64_t w = 0, h = 0;
    int planes = 0, bits = 0, paletteEntry = 4;
    std::uint32_t compression = 0;
    if (dib == 12) {   // the old core header
        w = le(b, 18, 2);
        h = std::int16_t(le(b, 20, 2));
        planes = int(le(b, 22, 2));
        bits = int(le(b, 24, 2));
        paletteEntry = 3;
    } else if (dib >= 40 && b.size() >= 14 + size_t(dib)) {
        w = std::int32_t(le(b, 18, 4));
        h = std::int32_t(le(b, 22, 4));
        planes = int(le(b, 26, 2));
        bits = int(le(b, 28, 2));
        compression = le(b, 30, 4);
    } else {
        return BmpReadResult::NotBitmap;
    }
    // A negative height marks rows stored from the top. h has 64 bits, so negating even the lowest
    // 32-bit value cannot overflow.
    const bool topDown = h < 0;
    if (topDown)
        h = -h;
    if (planes != 1 || bits != 1 || w != width || h != height)
        return BmpReadResult::WrongFormat;
    if (compression != 0)
        return BmpReadResult::NotBitmap;
    const size_t palette = 14 + size_t(dib);
    // Rows are padded to whole groups of four bytes: 224 pixels take 28 bytes, 225 would take 32.
    const size_t stride = size_t((w + 31) / 32) * 4;
    // Checked before any palette or pixel byte is read, as the loops below index b unchecked. out
    // is still untouched on each failure.
    if (b.size() < palette + 2 * size_t(paletteEntry) || offset < palette || b.size() < offset + stride * size_t(h))
        return BmpReadResult::NotBitmap;
    bool black[2];
    for (int i = 0; i < 2; ++i) {
        const size_t at = palette + size_t(i * paletteEntry);
        black[i] = b[at] == 0 && b[at + 1] == 0 && b[at + 2] == 0;
    }
    out = LogoBitmap(width, height);
    for (int y = 0; y < height; ++y) {
        const size_t row = offset + stride * size_t(topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const int index = (std::uint8_t(b[row + size_t(x / 8)]) >> (7 - x % 8)) & 1;
            out.setPixel(x, y, black[index]);
        }
    }
    return BmpReadResult::Ok;
}

std::string WriteMonoBmp(const LogoBitmap& bmp)
{
    const std::uint32_t stride = std::uint32_t((bmp.Width + 31) / 32) * 4;
    const std::uint32_t offset = 14 + 40 + 8;
    const std::uint32_t image = stride * std::uint32_t(bmp.Height);
    std::string b;
    b.reserve(offset + image);
    b += "BM";
    put(b, offset + image, 4);
    put(b, 0, 4);
    put(b, offset, 4);
    put(b, 40, 4);
    put(b, std::uint32_t(bmp.Width), 4);
    put(b, std::uint32_t(bmp.Height), 4);
    put(b, 1, 2);
    put(b, 1, 2);
    put(b, 0, 4);
    put(b, image, 4);
    put(b, 3780, 4);   // 96 dpi
    put(b, 3780, 4);
    put(b, 2, 4);
    put(b, 2, 4);
    put(b, 0x00000000, 4);   // index 0 black
    put(b, 0x00FFFFFF, 4);   // index 1 white
    for (int y = bmp.Height - 1; y >= 0; --y) {
        std::string row(stride, '\0');
        // Index 1 is white, so a bit is set where the pixel is not black; padding bits stay 0.
        for (int x = 0; x < bmp.Width; ++x)
            if (!bmp.pixel(x, y))
                row[size_t(x / 8)] = char(std::uint8_t(row[size_t(x / 8)]) | (0x80 >> (x % 8)));
        b += row;
    }
    return b;
}

}  // namespace orvik
