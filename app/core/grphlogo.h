// The graphic receipt logo (records 411 and 426): its size from the layout's
// T item, the record lines (one per pixel row, two hex digits per byte, the
// leftmost pixel in bit 0, a set bit black) and a small reader and writer of
// one-bit BMP files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

struct ParaField;

// A monochrome picture: true is a black pixel.
struct LogoBitmap {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Black;   // Width * Height, row by row from the top

    LogoBitmap() = default;
    LogoBitmap(int w, int h) : Width(w), Height(h), Black(size_t(w > 0 && h > 0 ? w * h : 0), 0) {}
    bool pixel(int x, int y) const { return Black[size_t(y * Width + x)] != 0; }
    void setPixel(int x, int y, bool black) { Black[size_t(y * Width + x)] = black ? 1 : 0; }
    friend bool operator==(const LogoBitmap&, const LogoBitmap&) = default;
};

// Size code of the T item: 1 288 x 144, 2 224 x 112, 3 256 x 144 when the
// option bits (1330) are 1, anything else 288 x 144.
void GrphLogoSize(int sizeCode, int option1330Bits, int& width, int& height);

// The last T item of a layout (nullptr without one).
const ParaField* LastLogoItem(const std::vector<ParaField>& items);

// Reads the lines' data as one pixel stream into a bitmap.
class LogoStreamReader {
public:
    explicit LogoStreamReader(LogoBitmap& bitmap) : bmp_(bitmap) {}
    void feed(std::string_view data);

private:
    LogoBitmap& bmp_;
    int x_ = 0, y_ = 0;
};

// The data of pixel row `row` (from 0): Width / 8 bytes of upper-case hex.
std::string LogoRowData(const LogoBitmap& bitmap, int row);

// ---- one-bit BMP files ---------------------------------------------------------

enum class BmpReadResult {
    Ok,
    NotBitmap,   // not a BMP file at all (or cut short)
    WrongFormat  // a BMP, but not one plane of one bit, or not of the wanted size
};

// Reads a BMP whose size must be width x height. Rows may be stored bottom-up
// or top-down; a pixel is black when its palette colour is exactly black.
BmpReadResult ReadMonoBmp(std::string_view bytes, int width, int height, LogoBitmap& out);
// A one-bit BMP (bottom-up, palette index 0 black, 1 white).
std::string WriteMonoBmp(const LogoBitmap& bitmap);

}  // namespace orvik
