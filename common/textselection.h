// A selection in a box's text as the bytes of the code page it covers: the
// one way every double-width button turns its box's selection into bytes.
#pragma once

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace common {

// One selected character: its UTF-16 units (2 for a surrogate pair) and its
// bytes (2 for a double-byte character).
struct SelectedChar {
    int units = 1;
    int bytes = 1;
};

struct SelectedBytes {
    int start = 0;  // the byte the selection starts at
    std::vector<SelectedChar> chars;
    int length() const;  // the bytes of all selected characters
};

// The selection from start, length units long, of text as bytes: through
// encode (a font's own byte map), or the program's code page when none is
// given. A character is never split: a start inside a surrogate pair moves
// to the pair, an end inside one takes it whole.
SelectedBytes SelectionBytes(const QString& text, int start, int length,
                             const std::function<std::string(const QString&)>& encode = {});

}  // namespace common
