// Where a text changed: the start and the end it shares with the text it had,
// and what lies between them now.
#pragma once

#include <cstddef>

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

}  // namespace common
