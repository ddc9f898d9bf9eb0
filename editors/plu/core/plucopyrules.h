// The rules of the PLU copy and delete dialog that need no window: the copy
// pattern (one character per grid column from column 1: "1" not copied, "2"
// copied, "3" hidden and never offered), the field check grid's places and
// the block-start check.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plu {

// The editor's current column marked before the dialog opens: the first "2"
// becomes "1", the character of grid column col (from 1) becomes "2".
std::string MarkCurrentColumn(std::string pattern, int col);

// The offered field (from 1) that starts ticked: the place of the first "2"
// in the pattern without its "3"s, less one (the code column); 0 for none.
int PreselectedField(std::string_view pattern);

// Field k (from 1) of the check grid: its check cell and its title cell.
struct CheckPlace { int Col = 0, TitleCol = 0, Row = 0; };
CheckPlace CheckPlaceOf(int k);
// Columns of the check grid for n offered fields.
inline int CheckGridColumns(int n) { return 2 * (n / 13 + 1); }
// Column pairs c of the window width (the offered count divided by 13, rounded up).
inline int CheckPairs(int n) { return (n + 12) / 13; }

// The new pattern after a copy run: "1" for the code column, the tick of
// every offered field in order ("1" or "2"), then a "3" put back at every
// place the old pattern held one; "1"s after them up to the old length
// (the trailing empty column).
std::string RebuildCopyPattern(std::string_view oldPattern, const std::vector<bool> &ticked);

// A code of an entry ("code name"): the text before its first blank.
std::string EntryCode(std::string_view entry);
// Typed digits as a code of the R width ("0" in front); empty when text is
// empty or holds anything but digits.
std::string TypedCode(std::string_view text, int width);

// True when a block copy of start..end (either order) onto the codes from
// block on must be refused: block has more digits than the code width (the
// copy would cut it), or one of the block's codes, block to block + (end -
// start), lies in the copied range, bounds included. The codes are compared
// as digit strings brought to one length, so codes longer than any machine
// number compare as numbers do.
bool BlockCopyRefused(std::string_view start, std::string_view end, std::string_view block, int width);

} // namespace plu
