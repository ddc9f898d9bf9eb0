/*
 * Answers what differs between the two PLU series and lays the record's fields out over the grid
 * columns. JobPluContext gathers the open job's settings and field table into a context, then
 * AssignColumns writes each field's first column into the context's own Fields. The look-ups by
 * letter or column read those entries afterwards, so they find no columns until the assignment has
 * run. CellCount decides both how many columns a field is given and which columns EntryAtColumn
 * traces back to it, which keeps the two in step.
 */
#include "editors/plu/core/plufields.h"

#include <algorithm>

#include "app/core/charconv.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/services.h"

namespace plu {

Series SeriesOfModel(int model) { return model >= 200 && model <= 399 ? Series::Large : Series::Classic; }

// The pointer leads into Fields, so it holds only until that vector is reassigned or resized.
const orvik::PluParaEntry *PluContext::Entry(char letter) const
{
    for (const orvik::PluParaEntry &e : Fields)
        if (e.Letter == letter)
            return &e;
    return nullptr;
}

int PluContext::ColumnOf(char letter) const
{
    const orvik::PluParaEntry *e = Entry(letter);
    // Column 0 marks an entry that was not placed, since the row status occupies that column.
    return e && e->Column > 0 ? e->Column : -1;
}

int PluContext::WidthOf(char letter) const
{
    const orvik::PluParaEntry *e = Entry(letter);
    return e ? e->Width : 0;
}

const orvik::PluParaEntry *PluContext::EntryAtColumn(int col) const
{
    if (col <= 0)
        return nullptr;
    for (const orvik::PluParaEntry &e : Fields) {
        // A repeated letter counts by its first entry alone, as in AssignColumns.
        if (e.Column <= 0 || Entry(e.Letter) != &e)
            continue;
        // A large-series P placed at column 3 covers columns 3 to 11; column 12 belongs to the
        // next field.
        if (col >= e.Column && col < e.Column + CellCount(series, e))
            return &e;
    }
    return nullptr;
}

std::string PluContext::EcrToPc(std::string_view data) const
{
    return Chars ? Chars->EcrToPcText(data) : std::string(data);
}

std::string PluContext::PcToEcr(std::string_view text) const
{
    return Chars ? Chars->PcToEcrText(text) : std::string(text);
}

std::string_view KnownLetters(Series series)
{
    return series == Series::Large ? std::string_view("RNnLGPEHFKJACDITVSZYQg") : std::string_view("RNULMPHFOTBS");
}

int FullCellLength(Series series, const orvik::PluParaEntry &e, int priceDecimals)
{
    const int width = std::max(e.Width, 1);
    switch (e.Letter) {
    case 'P':
        // A price of width 6 with two decimals needs 7 characters, as in "1234.56".
        return width + (priceDecimals > 0 ? 1 : 0);
    case 'E':
        return series == Series::Large ? width + (priceDecimals > 0 ? 1 : 0) : width;
    case 'F':
        return 2;
    case 'J': case 'K':
        return series == Series::Large ? 2 : width;
    case 'S':
        return series == Series::Large ? width + 1 : std::max(width + 1, 5);   // "0.000"
    case 'Z':
        return series == Series::Large ? width + (e.Count > 0 ? 1 : 0) : width;
    case 'Q':
        return series == Series::Large ? 5 : width;   // one digit and three decimals
    case 'g':
        return series == Series::Large ? std::max(width, 4) : width;
    default:
        return width;
    }
}

bool NameField(Series series, char letter)
{
    return letter == 'N' || (series == Series::Large ? letter == 'n' : letter == 'U');
}

int CellCount(Series series, const orvik::PluParaEntry &entry)
{
    // Letters are case-sensitive: N and n are separate fields in the large series, and n is
    // unknown to the classic one.
    if (KnownLetters(series).find(entry.Letter) == std::string_view::npos)
        return 0;
    switch (entry.Letter) {
    case 'P': return series == Series::Large ? 9 : 2;
    case 'C':
    case 'D': return 5;
    case 'F':
    case 'J': return entry.Count > 0 ? entry.Count : 0;
    case 'L': return series == Series::Classic ? 2 : 1;
    default: return 1;
    }
}

// For a large layout, order "RNP" puts R at 1, N at 2 and P at 3 to 11; without appendRest
// ColumnCount is then 12.
void AssignColumns(PluContext &ctx, std::string_view order, bool appendRest)
{
    for (orvik::PluParaEntry &e : ctx.Fields)
        e.Column = 0;
    int next = 1;
    auto place = [&](char letter) {
        for (orvik::PluParaEntry &e : ctx.Fields) {
            if (e.Letter != letter)
                continue;
            // A letter already placed keeps its column, so repeats in order and the appendRest
            // pass move nothing.
            if (e.Column == 0) {
                const int n = CellCount(ctx.series, e);
                if (n > 0) {
                    e.Column = next;
                    next += n;
                }
            }
            return;   // only the first entry of a letter counts
        }
    };
    for (char c : order)
        place(c);
    if (appendRest)
        for (const orvik::PluParaEntry &e : std::vector<orvik::PluParaEntry>(ctx.Fields))
            place(e.Letter);
    ctx.ColumnCount = next;
}

PluContext JobPluContext(std::string_view order, bool appendRest)
{
    const orvik::JobTables &tables = orvik::jobTables();
    PluContext ctx;
    // The series must be set before AssignColumns, because the cell counts depend on it.
    ctx.series = SeriesOfModel(orvik::jobState().ModelCode);
    ctx.Fields = tables.PluParaList;
    ctx.PriceDecimals = tables.Decimals[0].Decimals;
    ctx.Separator = common::SystemDecimalSeparator();
    ctx.NameMarks = ctx.series == Series::Large && orvik::GetParaText(1220) == "3";
    ctx.StockOption1180 = orvik::IsParaOption1180();
    int err = 0;
    ctx.Capacity = orvik::GetRamOptionPluCount(err);
    // The maps are pointed to, not copied, unlike the field table.
    ctx.Chars = &tables.Chars;
    AssignColumns(ctx, order, appendRest);
    return ctx;
}

namespace status {
bool IsMarked(std::string_view s) { return s == Changed || s == Name || s == Stock || s == NameStock; }
bool HasName(std::string_view s) { return s == Name || s == NameStock; }
bool HasStock(std::string_view s) { return s == Stock || s == NameStock; }
}

} // namespace plu
