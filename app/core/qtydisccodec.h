// The quantity discount (7002) and mix-and-match (7007) records without a
// widget: the grid columns of the fields (in the order of option 1106 or
// 1109) and the conversion between a record's data and a row.
#pragma once

#include "app/core/paratable.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class CharMaps;

struct QtyDiscField {
    char Letter = ' ';
    int Count = 0;
    int Width = 0;
    int Column = -1;   // first grid column; -1: kept as read
    int Columns() const { return Letter == 'F' ? std::min(Count, 9) : 1; }
};

struct QtyDiscLayout {
    std::vector<QtyDiscField> Items;   // plain layout, layout order
    int ColumnCount = 1;               // column 0 is the record number

    // The first item of each letter of order that the record handles (N, K,
    // Q, D, F) gets its columns in the order of the text.
    static QtyDiscLayout Make(const std::vector<ParaField>& items, std::string_view order);
    const QtyDiscField* Find(char letter) const;
    // F stands before D in the layout (the percentage form of 7002).
    bool FlagsBeforeAmount() const;
};

struct QtyDiscRow {
    std::vector<std::string> Cells;
    std::map<size_t, std::string> Kept;   // by layout item: fields without a column, as read
};

QtyDiscRow ReadQtyDiscData(const QtyDiscLayout& layout, std::string_view data, int priceDecimals, char separator,
                           const CharMaps& chars);
// N right-filled with blanks to Width, K and Q unchanged, D digits
// left-filled with "0" to Width (never cut), F values each followed by "/".
std::string WriteQtyDiscData(const QtyDiscLayout& layout, const QtyDiscRow& row, char separator, const CharMaps& chars);

// The 7002 percentage: a third flag byte whose bits 6-4 are 110.
bool IsPercentageFlag(std::string_view flagByte);
// A shown amount in the percentage form: three decimals ("5.00" -> "0.500").
std::string PercentageText(std::string_view shown, char separator);
// The type typed, left-filled with "0" to width, capped by the limit text
// (none: not capped).
std::string LimitedType(std::string_view typed, int width, std::string_view limit);

} // namespace orvik
