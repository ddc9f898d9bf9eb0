/*
 * Converts one record's tab-separated data into a row of grid cells and back. TimeLayout::Make
 * first decides which field gets columns; ReadTimeData fills those cells and keeps other known
 * fields whole, and WriteTimeData joins both again in layout order. A row has to be written with
 * the layout and separator it was read with, since cells are found by column number alone.
 * TimeRowNames stands apart and works by arithmetic on record numbers.
 */
#include "app/core/timecodec.h"
#include "app/core/presetline.h"

namespace orvik {

namespace {

std::vector<std::string_view> values(std::string_view text) { return SplitFieldValues(text); }

const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

} // namespace

TimeLayout TimeLayout::Make(const std::vector<ParaField>& items, std::string_view order, int firstColumn)
{
    TimeLayout l;
    l.ColumnCount = firstColumn;
    for (const ParaField& f : items)
        l.Items.push_back({f.Letter, f.Count, f.Width, -1});
    for (char c : order)
        for (TimeField& f : l.Items)
            if (f.Letter == c && c == 'T' && f.Column < 0 && f.Count > 0) {
                f.Column = l.ColumnCount;
                l.ColumnCount += f.Count;
            }
    return l;
}

const TimeField* TimeLayout::Find(char letter) const
{
    for (const TimeField& f : Items)
        if (f.Letter == letter)
            return &f;
    return nullptr;
}

std::string TimeCellText(std::string_view value, char separator)
{
    std::string s(value);
    if (s.size() < 4)
        s.insert(0, 4 - s.size(), '0');
    s.insert(2, 1, separator);
    return s;
}

TimeRow ReadTimeData(const TimeLayout& layout, std::string_view data, char separator)
{
    TimeRow row;
    row.Cells.assign(size_t(layout.ColumnCount), std::string());
    while (!data.empty()) {
        const size_t tab = data.find('\t');
        const std::string_view field = data.substr(0, tab);
        // After the last field data must become empty: npos + 1 wraps to 0, so a plain substr
        // would return the same text and the loop would not end.
        data = tab == std::string_view::npos ? std::string_view() : data.substr(tab + 1);
        if (field.empty())
            continue;
        const TimeField* f = layout.Find(field[0]);
        if (!f)
            continue;
        if (f->Column < 0) {
            row.Kept[f->Letter] = std::string(field);
            continue;
        }
        const std::vector<std::string_view> v = values(field.substr(1));
        // Count bounds the write to the columns Make reserved; cells without a value stay empty
        // and are written as "0000".
        for (int i = 0; i < f->Count && i < int(v.size()); ++i)
            row.Cells[size_t(f->Column + i)] = TimeCellText(v[size_t(i)], separator);
    }
    return row;
}

std::string WriteTimeData(const TimeLayout& layout, const TimeRow& row, char separator)
{
    std::string out;
    for (const TimeField& f : layout.Items) {
        std::string field;
        if (f.Column < 0) {
            const auto kept = row.Kept.find(f.Letter);
            if (kept == row.Kept.end())
                continue;
            field = kept->second;
        } else {
            field = "T";
            for (int i = 0; i < f.Count; ++i) {
                std::string v = row.Cells.at(size_t(f.Column + i));
                std::erase(v, separator);
                field += (v.empty() ? std::string("0000") : v) + "/";
            }
        }
        if (!out.empty())
            out += '\t';
        out += field;
    }
    return out;
}

TimeRowName TimeRowNames(int recNo, int recordCount, const std::vector<std::string>* levels)
{
    TimeRowName n;
    const int perDay = recordCount / 7;
    if (perDay <= 0 || recNo < 1)
        return n;
    const int day = (recNo - 1) / perDay;
    // The records left over when recordCount is no multiple of 7 land here: with 86 records perDay
    // is 12, and record 85 gives day 7, past the end of kDays.
    if (day > 6)
        return n;
    n.Day = kDays[day];
    if (!levels || levels->empty())
        return n;
    // With 84 records and 4 levels, record 17 is Monday (16 / 12 = 1), the second level (16 % 12 /
    // 3 = 1) and "Price 2" (16 % 3 + 1).
    const int per = 3 * int(levels->size());
    const int level = ((recNo - 1) % per) / 3;
    n.Level = (*levels)[size_t(level)];
    n.Slot = "Price " + std::to_string((recNo - 1) % 3 + 1);
    return n;
}

} // namespace orvik
