// The key sheet: a grid of square cells, addressed by column and row counted
// from 1, each holding the key function code, shape and corner symbols of the
// key anchored there. Column 0 and row 0 carry no key and are not stored, so
// no key record can be read into or written from them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace keyboard {

// Shape of the key anchored in a cell; a multi-cell key is stored in its
// anchor cell and the other cells it covers hold ksNoKey.
enum TKeyShape : std::uint8_t {
    ksNoKey = 0,            // no key of its own (empty, or covered by a neighbour)
    ksSingle = 10,          // one cell
    ksDoubleLeft = 20,      // this cell and the cell to its left
    ksDoubleRight = 21,     // this cell and the cell to its right
    ksDoubleUpper = 25,     // this cell and the cell above
    ksDoubleLower = 26,     // this cell and the cell below
    ksQuadLeftUpper = 40,   // 2 x 2: left, above and above-left
    ksQuadRightUpper = 41,  // 2 x 2: right and up
    ksQuadRightUnder = 42,  // 2 x 2: right and down
    ksQuadLeftUnder = 43,   // 2 x 2: left and down
    ksOutside = 99,         // no position of the keyboard: never drawn or selected
};

// True for the eleven shape codes above.
bool IsKeyShape(int code);

constexpr std::uint8_t kEmptySymbol = 255;  // an empty symbol slot
constexpr int kSymbolSlots = 4;

struct TKeyCell {
    std::int32_t KeyCode = 0;  // function code of the key here; 0 for none
    std::uint8_t Shape = ksNoKey;
    // Slots 1 to 4 (index 0 to 3): upper-left and lower-left symbols from the
    // default key tables, upper-right and lower-right character keys A and B.
    std::array<std::uint8_t, kSymbolSlots> Symbols {};

    std::uint8_t& symbol(int slot) { return Symbols[std::size_t(slot - 1)]; }
    std::uint8_t symbol(int slot) const { return Symbols[std::size_t(slot - 1)]; }
    friend bool operator==(const TKeyCell&, const TKeyCell&) = default;
};

struct SheetSize {
    int cols = 0;
    int rows = 0;
    bool empty() const { return cols <= 0 || rows <= 0; }
    friend bool operator==(const SheetSize&, const SheetSize&) = default;
};

class KeySheet {
public:
    KeySheet() = default;  // an empty sheet: no cell at all
    explicit KeySheet(SheetSize size);

    int cols() const { return size_.cols; }
    int rows() const { return size_.rows; }
    SheetSize size() const { return size_; }
    bool empty() const { return size_.empty(); }

    // True for 1 <= col <= cols and 1 <= row <= rows.
    bool contains(int col, int row) const;
    // The cell, or null outside the sheet (column or row 0 included).
    TKeyCell* cell(int col, int row);
    const TKeyCell* cell(int col, int row) const;
    // The cell; throws std::out_of_range outside the sheet.
    TKeyCell& at(int col, int row);
    const TKeyCell& at(int col, int row) const;

    // Every slot of every cell set to value (255 empties them).
    void fillSymbols(std::uint8_t value);

private:
    std::size_t index(int col, int row) const;

    SheetSize size_;
    std::vector<TKeyCell> cells_;  // column by column
};

// A block of cells: first and last column and row, counted from 1.
struct CellRect {
    int Left = 1, Top = 1, Right = 1, Bottom = 1;
    bool single() const { return Left == Right && Top == Bottom; }
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

struct Cell {
    int col = 0;
    int row = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

}  // namespace keyboard
