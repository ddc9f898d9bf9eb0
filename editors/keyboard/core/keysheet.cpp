/*
 * Keeps the key grid in one flat vector and checks column and row against the sheet size on
 * lookup. index() does no checking itself, so its callers ask contains() first: cell() then
 * answers null outside the sheet, while at() throws.
 */
#include "editors/keyboard/core/keysheet.h"

#include <stdexcept>
#include <string>

namespace keyboard {

bool IsKeyShape(int code)
{
    switch (code) {
    case ksNoKey: case ksSingle: case ksDoubleLeft: case ksDoubleRight: case ksDoubleUpper:
    case ksDoubleLower: case ksQuadLeftUpper: case ksQuadRightUpper: case ksQuadRightUnder:
    case ksQuadLeftUnder: case ksOutside:
        return true;
    default:
        return false;
    }
}

// A size with a zero or negative dimension becomes 0 by 0, so the multiplication below never sees
// a negative number.
KeySheet::KeySheet(SheetSize size) : size_(size.empty() ? SheetSize {} : size)
{
    cells_.resize(std::size_t(size_.cols) * std::size_t(size_.rows));
}

bool KeySheet::contains(int col, int row) const
{
    return col >= 1 && col <= size_.cols && row >= 1 && row <= size_.rows;
}

std::size_t KeySheet::index(int col, int row) const
{
    // With 5 rows, column 2 row 1 is entry 5, right after column 1 row 5.
    return std::size_t(col - 1) * std::size_t(size_.rows) + std::size_t(row - 1);
}

TKeyCell* KeySheet::cell(int col, int row) { return contains(col, row) ? &cells_[index(col, row)] : nullptr; }

const TKeyCell* KeySheet::cell(int col, int row) const
{
    return contains(col, row) ? &cells_[index(col, row)] : nullptr;
}

TKeyCell& KeySheet::at(int col, int row)
{
    if (!contains(col, row))
        throw std::out_of_range("key sheet cell " + std::to_string(col) + "/" + std::to_string(row));
    return cells_[index(col, row)];
}

// The cast only shares the range check; the cell is handed back const.
const TKeyCell& KeySheet::at(int col, int row) const { return const_cast<KeySheet*>(this)->at(col, row); }

void KeySheet::fillSymbols(std::uint8_t value)
{
    for (TKeyCell& c : cells_)
        c.Symbols.fill(value);
}

}  // namespace keyboard
