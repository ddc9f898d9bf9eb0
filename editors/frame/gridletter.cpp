/*
 * Scans the last column of a grid's store for a first-letter match, first below the current row
 * and then from the wrap row down to it.
 */
#include "editors/frame/gridletter.h"

#include "controls/stringgridex.h"

#include <QChar>

#include <algorithm>

#include <string_view>

namespace editors {

int LetterSearchRow(const controls::TStringGridEx &grid, int key, int wrapFrom)
{
    if (key < 0x21 || key > 0x7E)
        return -1;
    const char c = char(QChar(char16_t(key)).toUpper().unicode());
    const controls::GridStore &store = grid.Store();
    const int last = store.ColCount() - 1;
    const int rows = grid.RowCount();
    const int current = grid.Row();
    auto hit = [&](int row) {
        const std::string_view cell = store.Cell(last, row);
        return !cell.empty() && cell.front() == c;
    };
    for (int row = current + 1; row < rows; ++row)
        if (hit(row))
            return row;
    // The current row comes last, so a lone match there returns itself; the second bound guards
    // against a current row past the end.
    for (int row = std::max(0, wrapFrom); row <= current && row < rows; ++row)
        if (hit(row))
            return row;
    return -1;
}

} // namespace editors
