#include "common/ecrchartable.h"

#include <cstddef>
#include <cstdio>

namespace common {

namespace {

constexpr uint8_t kNone = kEcrCharNone;
constexpr uint8_t kMarked = kEcrCharMarked;

struct Range {
    int first, last;
    int value;   // -1: same as the code
};

// Register code ranges and the PC character (Windows-1252) each stands for.
constexpr Range kLargeSeries[] = {
    {32, 95, -1}, {96, 96, kNone}, {97, 126, -1}, {127, 127, 0xAF}, {128, 128, 0xA3},
    {129, 129, 0xD1}, {130, 130, kNone}, {131, 131, 0xC5}, {132, 133, kMarked},
    {134, 134, 0xC4}, {135, 135, 0xD6}, {136, 136, 0xDC}, {137, 137, 0xC6},
    {138, 138, kMarked}, {139, 143, kNone}, {144, 144, kMarked}, {145, 148, kNone},
    {149, 149, 0x80}, {150, 157, kNone}, {158, 158, 0xE4}, {159, 159, 0xA7},
    {160, 160, 0xDF}, {161, 255, kNone},
};

constexpr Range kClassicSeries[] = {
    {32, 32, -1}, {33, 34, kNone}, {35, 39, -1}, {40, 40, 0xA3}, {41, 41, 0xD1},
    {42, 42, -1}, {43, 43, kNone}, {44, 44, 0xC5}, {45, 58, -1}, {59, 59, 0xD8},
    {60, 60, -1}, {61, 61, kMarked}, {62, 90, -1}, {91, 91, 0xC4}, {92, 92, 0xD6},
    {93, 93, 0xDC}, {94, 94, 0xC6}, {95, 95, kNone}, {96, 96, 0x20}, {97, 122, -1},
    {123, 126, kNone}, {127, 127, 0x5F}, {128, 139, kNone}, {140, 140, 0x80},
    {141, 159, kNone}, {160, 253, kMarked}, {254, 255, kNone},
};

template <std::size_t N>
std::array<uint8_t, kEcrCharTableSize> buildTable(const Range (&ranges)[N])
{
    std::array<uint8_t, kEcrCharTableSize> table{};
    for (const auto &r : ranges) {
        for (int code = r.first; code <= r.last; ++code)
            table[std::size_t(code - 32)] = uint8_t(r.value < 0 ? code : r.value);
    }
    table[kEcrCharTableSize - 1] = 0;
    return table;
}

}  // namespace

std::array<uint8_t, kEcrCharTableSize> BuiltInEcrCharTable(int model)
{
    static const auto large = buildTable(kLargeSeries);
    static const auto classic = buildTable(kClassicSeries);
    return model >= 200 && model <= 399 ? large : classic;
}

std::string EcrMapFault(std::string_view bytes)
{
    // Every one of the 224 entries; the closing byte may be left out.
    if (bytes.size() < size_t(kEcrCharTableSize) - 1)
        return "it holds " + std::to_string(bytes.size()) + " bytes where a map holds " + std::to_string(kEcrCharTableSize);
    // The last byte closes the table; each of the others is a character, or
    // one of the two marks (a code the user may give a character, none).
    for (size_t i = 0; i + 1 < size_t(kEcrCharTableSize); ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if (b < 32 && b != kEcrCharMarked && b != kEcrCharNone) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "the entry of register code %zu is the byte %02X, which is no character",
                          i + 32, unsigned(b));
            return buf;
        }
    }
    return {};
}

}  // namespace common
