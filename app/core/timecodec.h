// The shift and report time records (5301 price level shift times, 5302
// menu level shift times, 5305 end-of-day report times) without a widget:
// the grid columns of the T field, the conversion between a record's data
// and a row, and the day, level and slot a record stands for.
#pragma once

#include "app/core/paratable.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

struct TimeField {
    char Letter = ' ';
    int Count = 0;
    int Width = 0;
    int Column = -1;   // first grid column; -1: kept as read
};

struct TimeLayout {
    std::vector<TimeField> Items;   // merging layout, layout order
    int ColumnCount = 0;            // columns before the first field + the T columns

    // The T field of the layout gets Count columns from firstColumn on when
    // its letter is in order (option 1106); every other field is kept.
    static TimeLayout Make(const std::vector<ParaField>& items, std::string_view order, int firstColumn);
    const TimeField* Find(char letter) const;
};

struct TimeRow {
    std::vector<std::string> Cells;     // ColumnCount cells; the T values shown "hh:mm"
    std::map<char, std::string> Kept;   // fields without columns, as read
};

// "830" -> "08:30": left-filled with "0" to four characters, the separator
// before the third.
std::string TimeCellText(std::string_view value, char separator);
// A record's data into a row: T values beyond Count are dropped.
TimeRow ReadTimeData(const TimeLayout& layout, std::string_view data, char separator);
// A row back into data: "T" and each value without the separator and "/"
// (an empty cell as "0000"); kept fields as read, in layout order.
std::string WriteTimeData(const TimeLayout& layout, const TimeRow& row, char separator);

// The names of record recNo of a table of recordCount records: seven days
// of recordCount / 7 records from Sunday; with levels (5301, 5302) three
// records per level in a day. A count below 7, a record beyond the seven
// days or no level name leaves the names empty.
struct TimeRowName {
    std::string Day, Level, Slot;
};
TimeRowName TimeRowNames(int recNo, int recordCount, const std::vector<std::string>* levels);

} // namespace orvik
