#pragma once

// The first-letter search of the editors' list grids: a typed character
// moves the grid to the next row whose last column begins with it.

namespace controls {
class TStringGridEx;
}

namespace editors {

// The row the typed key `key` (a Qt key code) leads to: the first row below the
// current one whose last-column cell begins with the key's upper-cased
// character, else the first such row from `wrapFrom` down to the current one;
// -1 when no row matches or the key is no printable character. The cells are
// compared unchanged: a name beginning with a lower-case letter is never found.
int LetterSearchRow(const controls::TStringGridEx &grid, int key, int wrapFrom);

} // namespace editors
