// The look-up table records (look-up PLU 7004, condiment group 8010, cooking
// instruction group 8011, combo 7008, destination 7009, percentage rate 603)
// without a widget: which grid columns each field of the layout gets (in the
// order of parameter option 1105) and the conversion between a record's data
// and a row's cells.
#pragma once

#include "app/core/paratable.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class CharMaps;

struct LookUpField {
    char Letter = ' ';
    int Count = 0;
    int Width = 0;
    int Column = -1;   // first grid column; -1: no column (kept as read)
    bool Handled() const;   // N, F, D, L, B, U or I
    int Columns() const;    // grid columns the field takes
};

struct LookUpLayout {
    int Record = 0;
    std::vector<LookUpField> Items;   // merging layout, layout order
    int ColumnCount = 1;              // column 0 is the record number

    // Each letter of order that the layout has and the family handles gets
    // its columns, in the order of the text.
    static LookUpLayout Make(int record, const std::vector<ParaField>& items, std::string_view order);
    const LookUpField* Find(char letter) const;
};

struct LookUpNumbers {
    int DiscountDecimals = 2;
    int RateDecimals = 2;
    char Separator = '.';
};

// A row's data: the grid cells (ColumnCount, cell 0 unused here) and the
// fields without a column, by letter, as read.
struct LookUpRow {
    std::vector<std::string> Cells;
    std::map<char, std::string> Kept;
};

// A record's data text into a row. Values beyond a field's Count are
// dropped; fields whose tag is not an upper-case letter, or whose letter
// the layout lacks, are skipped.
LookUpRow ReadLookUpData(const LookUpLayout& layout, std::string_view data, const LookUpNumbers& numbers,
                         const CharMaps& chars);
// A row back into the record's data text. Values are never cut. A field
// without a column writes what was read, or (a new row) zeros for a letter
// the family handles.
std::string WriteLookUpData(const LookUpLayout& layout, const LookUpRow& row, const LookUpNumbers& numbers,
                            const CharMaps& chars);
// A shown amount as the record's digits: blanks become "0", the separator is
// dropped, left-padded with "0" to width.
std::string LookUpDigits(std::string_view shown, int width, char separator);
// The default cells of a new row (flag cells "00", other cells "0").
LookUpRow NewLookUpRow(const LookUpLayout& layout);

} // namespace orvik
