// PLU code patterns of the combo table (record 7008) and the PLU choice
// index of the look-up tables, without a widget.
//
// A pattern is a PLU code of the code width, left-filled with "0", in which
// "x" stands for a wildcard digit: "x" at the end covers a run of 10 codes,
// "xx" at the end a run of 100, and "x" followed by one digit every tenth
// code. The record holds "?" where the pattern has "x".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvik {

// Position of each code of a PLU code list, by the code's value (leading
// zeros do not count), so that a code of any width finds its PLU. The first
// of equal codes wins.
class PluCodeIndex {
public:
    void Build(const std::vector<std::string>& codes);
    // Position in the list, or -1.
    int Find(std::string_view code) const;
    std::size_t Size() const { return map_.size(); }

private:
    std::unordered_map<std::string, int> map_;
};

// The code's digits without leading zeros ("0" for zero); the text itself
// when it is not all digits.
std::string CodeKey(std::string_view code);

// Left-filled with "0" to width (never cut).
std::string FillCode(std::string_view code, int width);

struct PatternMatch {
    bool Found = false;
    std::string Code;   // the matching candidate, filled to the width
    int Steps = 0;      // candidates tried
};

// The candidates of a pattern (filled to width first) tried in turn against
// the index: 100 for "xx", 10 for one "x", else 1, code 0 passed over (it is
// no PLU); the next is +1 when the pattern holds "xx" or its first "x" is its
// last character, else +10. The first code found is the lowest the pattern
// covers ("x0" finds PLU 10, never PLU 1).
PatternMatch SearchPattern(std::string_view pattern, int width, const PluCodeIndex& index);

// The combo range keypad: the pattern typed so far and what it covers.
class ComboRangeEntry {
public:
    static constexpr int kMaxLength = 16;

    // A key: "0".."9", "00", "000", or "x" (the range key). False when the
    // key was refused or dropped.
    bool Press(std::string_view key);
    void Clear();
    const std::string& Entry() const { return entry_; }

    // The explanation lines under the entry (RngView3, RngView, RngView2)
    // and the left of the second line.
    struct View {
        std::string Line3, Line1, Line2;
        int Line2Left = 80;
    };
    const View& Explanation() const { return view_; }

private:
    void explain();
    std::string entry_;
    View view_;
};

} // namespace orvik
