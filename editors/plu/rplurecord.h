// The recyclable-PLU record (7003) without a widget: which grid column each
// field of the layout gets (in the order of parameter option 1105) and the
// conversion between a record's data and the row's cells.
#pragma once

#include "app/core/paratable.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvik { class CharMaps; }

namespace editors {

struct RPluField {
    char Letter = ' ';
    int Count = 0;
    int Width = 0;
    int Column = -1;  // first grid column of the field; -1: not shown, not written
};

struct RPluLayout {
    std::vector<RPluField> Items;  // the layout items in layout order (plain reader)
    int ColumnCount = 1;           // column 0 is the record number
    std::vector<std::string> Headings;

    // F flag bytes, L group links, N name, P price, U display name: each
    // letter of `order` that the layout has gets columns at its first item.
    // items: the layout read by the plain reader (repeats kept).
    static RPluLayout Make(const std::vector<orvik::ParaField>& items, std::string_view order);
    // The shown item of a letter; nullptr when there is none.
    const RPluField* Find(char letter) const;
};

// Number formats of a job: the price decimals and the shown separator.
struct RPluNumbers {
    int PriceDecimals = 2;
    char Separator = '.';
};

// Reads record data (fields up to each TAB, the first character the tag)
// into the cells of a row (cells.size() == ColumnCount; column 0 untouched).
void ReadRPluData(const RPluLayout& layout, std::string_view data, std::vector<std::string>& cells,
                  const orvik::CharMaps& chars, const RPluNumbers& numbers);
// The record data of a row: the shown fields in layout order, TAB-separated.
// readData: the record data the row was read from; a name (N, U) whose cell
// still shows what its bytes there show is written with those bytes, so that
// codes the character table does not map ("?" in the cell) stay as they were.
std::string WriteRPluData(const RPluLayout& layout, const std::vector<std::string>& cells,
                          const orvik::CharMaps& chars, std::string_view readData = {});

}  // namespace editors
