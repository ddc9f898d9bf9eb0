// The default corner symbols of a key table on the sheet. Kept apart from
// the Qt-using files: Qt's keyword macros would take the table lines' names.
#include "editors/keyboard/core/keyboardjob.h"

namespace keyboard {

void KeyboardJob::SetKySy(std::string_view tableCode)
{
    std::vector<std::string> lines;
    LoadKeyTable(tableCode, lines);
    for (const std::string& text : lines) {
        SymbolLine line;
        if (!ParseSymbolLine(text, line))
            break;  // no second comma: the table ends here
        TKeyCell* cell = Sheet.cell(line.col, line.row);
        if (!cell)
            continue;
        for (auto [slot, value] : line.slotValues) {
            if (slot >= 1 && slot <= kSymbolSlots)
                cell->symbol(slot) = std::uint8_t(value);
        }
    }
}

}  // namespace keyboard
