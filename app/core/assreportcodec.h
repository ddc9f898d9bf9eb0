// The assorted report records (5401) without a widget: the grid columns of
// the W (report slots, with their X types) and Z (mode and report type)
// fields, the conversion between a record's data and a row, the report
// name lists of the ".PAD" file and the rules of a row's report type.
#pragma once

#include "app/core/paratable.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

struct AssField {
    char Letter = ' ';
    int Count = 0;
    int Width = 0;
    int Column = -1;   // first grid column; -1: no column (X shares W's, others kept as read)
};

struct AssLayout {
    std::vector<AssField> Items;   // merging layout, layout order
    int ColumnCount = 0;

    // In the order of option 1107: W gets Count columns ("#1" ...), Z two
    // ("Mode", "Key"); any other letter none.
    static AssLayout Make(const std::vector<ParaField>& items, std::string_view order, int firstColumn);
    const AssField* Find(char letter) const;
    int SlotColumn() const;   // first W column, -1 without W
    int ModeColumn() const;   // Z's "Mode" column, -1 without Z
};

struct AssRow {
    std::vector<std::string> Cells;     // ColumnCount cells
    std::map<char, std::string> Kept;   // fields without columns, as read
    std::vector<std::string> SlotCodes; // per slot: the X code of a type other than Z1, X, Z2
};

extern const char* const kAssLocal;   // "Local"
extern const char* const kAssIrc;     // "IRC"

AssRow ReadAssData(const AssLayout& layout, std::string_view data);
std::string WriteAssData(const AssLayout& layout, const AssRow& row);

// The report type of a row from its contents: the highest of X < Z1 < Z2, "-" for none.
std::string AssRowType(const std::vector<std::string>& slotCodes);
// A name-list text as a slot cell: blanks removed, cut before its ":".
std::string AssSlotText(std::string_view name);
// A slot cell in the other mode: to IRC "88" goes after the "-", to local the
// two characters after it are removed. "-" stays "-".
std::string AssConvertSlot(std::string_view cell, bool toIrc);
// Whether a slot cell's report number ("Z1-8805": 8805) fits the W field's width,
// so that the register's record takes it. A layout without W takes none.
bool AssSlotFits(const AssLayout& layout, std::string_view cell);
// The first name of the list that contains the slot cell (blanks ignored); empty when none.
std::string AssNameOfSlot(const std::vector<std::string>& names, std::string_view cell);
// The texts of a ".PAD" section whose first number is 0 or 8.
std::vector<std::string> AssReportNames(const std::vector<std::string>& sectionLines);

} // namespace orvik
