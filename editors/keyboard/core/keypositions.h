// Key position tables: record number n of a key record is the key at the
// cell that entry n - 1 names. One table of 228 entries per keyboard layout
// and flat or stroke sheet, expanded from the runs of keypositions.txt.
#pragma once

#include "editors/keyboard/core/keysheet.h"

#include <array>
#include <string_view>

namespace keyboard {

// Keyboard layouts (para option 1220 chooses one per family).
enum class KeyLayout { Morv60, Morv40, Kelv, Drib54, Yant56, Fosk57, Wend5h };
constexpr int kLayoutCount = 7;

constexpr int kPositionEntries = 228;

struct KeyPosition {
    int col = 0;
    int row = 0;
    int shape = ksOutside;  // initial shape of the cell
    bool positioned() const { return col != 0 || row != 0; }
    friend bool operator==(const KeyPosition&, const KeyPosition&) = default;
};

using KeyPositionTable = std::array<KeyPosition, kPositionEntries>;

// A position table: which layout, flat or stroke.
struct PositionTableId {
    KeyLayout layout = KeyLayout::Morv60;
    bool stroke = false;
    friend bool operator==(const PositionTableId&, const PositionTableId&) = default;
};

const char* LayoutName(KeyLayout layout);

// The expanded table; entries without a position are (0, 0, 99).
const KeyPositionTable& PositionTable(PositionTableId id);

// The position of record number n (1-based); (0, 0, 99) outside 1..228.
KeyPosition RecordPosition(const KeyPositionTable& table, int record);

}  // namespace keyboard
