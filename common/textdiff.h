// Where a text changed: the start and the end it shares with the text it had,
// and what lies between them now.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace common {

struct TextDiff {
    std::size_t head = 0;   // characters at the start both texts share
    std::size_t tail = 0;   // characters at the end both share, after the head
};

// The shared start is taken first, then the shared end of what is left: a
// character typed next to its twin counts as inserted after it.
template <class Text>
TextDiff DiffText(const Text& before, const Text& now)
{
    const std::size_t b = std::size_t(before.size()), n = std::size_t(now.size());
    TextDiff d;
    while (d.head < n && d.head < b && now[d.head] == before[d.head])
        ++d.head;
    while (d.tail < n - d.head && d.tail < b - d.head && now[n - 1 - d.tail] == before[b - 1 - d.tail])
        ++d.tail;
    return d;
}

// DiffText of byte strings, eight bytes at a time: record lines of a few
// hundred bytes of which a field or two changed.
inline TextDiff DiffBytes(std::string_view before, std::string_view now)
{
    const std::size_t b = before.size(), n = now.size(), shorter = b < n ? b : n;
    TextDiff d;
    if constexpr (std::endian::native == std::endian::little) {
        while (d.head + 8 <= shorter) {
            std::uint64_t x, y;
            std::memcpy(&x, before.data() + d.head, 8);
            std::memcpy(&y, now.data() + d.head, 8);
            if (x != y) {
                d.head += std::size_t(std::countr_zero(x ^ y) / 8);
                break;
            }
            d.head += 8;
        }
        while (d.head < shorter && before[d.head] == now[d.head])
            ++d.head;
        const std::size_t left = shorter - d.head;
        while (d.tail + 8 <= left) {
            std::uint64_t x, y;
            std::memcpy(&x, before.data() + b - d.tail - 8, 8);
            std::memcpy(&y, now.data() + n - d.tail - 8, 8);
            if (x != y) {
                d.tail += std::size_t(std::countl_zero(x ^ y) / 8);
                return d;
            }
            d.tail += 8;
        }
    } else {
        while (d.head < shorter && before[d.head] == now[d.head])
            ++d.head;
    }
    while (d.tail < shorter - d.head && before[b - 1 - d.tail] == now[n - 1 - d.tail])
        ++d.tail;
    return d;
}

}  // namespace common
