// What both PLU editors share about their record: the series (large-register
// 9010 or classic 9001), the editor's own copy of the job's PLU field table
// with the grid columns it assigned, and the job's number formats. Every rule
// that differs between the two series asks this one policy.
#pragma once

#include "app/core/joblists.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvik { class CharMaps; }

namespace plu {

enum class Series { Large, Classic };

// 9010 for models 200-399, 9001 for every other model.
Series SeriesOfModel(int model);

struct PluContext {
    Series series = Series::Large;
    // The editor's own copy: two PLU windows of a multi-site job may be open
    // at once, each with its own columns.
    std::vector<orvik::PluParaEntry> Fields;
    int ColumnCount = 1;          // column 0 is the row status
    int PriceDecimals = 2;
    char Separator = '.';         // the separator cells show
    bool NameMarks = false;       // option 1220 "3": new and renamed rows are "81"
    bool StockOption1180 = false; // classic stock written by increase/reduce/override
    int Capacity = -1;            // PLUs the register holds; -1 unknown (always full)
    const orvik::CharMaps *Chars = nullptr;   // nullptr: names kept byte for byte

    int RecordCode() const { return series == Series::Large ? 9010 : 9001; }
    bool Large() const { return series == Series::Large; }
    // The first entry of a letter; nullptr when the layout has none.
    const orvik::PluParaEntry *Entry(char letter) const;
    int ColumnOf(char letter) const;   // -1 without a column
    int WidthOf(char letter) const;    // 0 without an entry
    // The entry whose cells include col; nullptr for column 0 and unknown columns.
    const orvik::PluParaEntry *EntryAtColumn(int col) const;

    std::string EcrToPc(std::string_view data) const;
    std::string PcToEcr(std::string_view text) const;
};

// The letters a series shows in its grid.
std::string_view KnownLetters(Series series);
// Cells a field takes in the grid: P nine (large) or two (classic), C and D
// five, F and J their Count, classic L two, every other known letter one,
// unknown letters none.
int CellCount(Series series, const orvik::PluParaEntry &entry);

// Characters of the longest text a cell of the field shows: Width digits or
// characters, with the separator of a price with decimals and of a stock or
// stock alert amount (and the stock's sign); two for a flag byte.
int FullCellLength(Series series, const orvik::PluParaEntry &entry, int priceDecimals);
// A field whose cells hold names rather than digits.
bool NameField(Series series, char letter);

// Assigns the grid columns from 1: first the letters of order (each once,
// when the layout has them), then, with appendRest, the layout's other known
// letters in layout order. Entries without columns get Column 0. Sets
// ColumnCount.
void AssignColumns(PluContext &ctx, std::string_view order, bool appendRest = true);

// The context of the open job (jobTables(), jobState()): the series of its
// model, a copy of its PLU field table with columns assigned by order, the
// price decimals, the locale's separator, options 1220 and 1180 and the PLU
// count of its RAM option.
PluContext JobPluContext(std::string_view order, bool appendRest = true);

// Row statuses (column 0).
namespace status {
inline constexpr std::string_view Unchanged = "0";
inline constexpr std::string_view Changed = "1";
inline constexpr std::string_view Name = "81";
inline constexpr std::string_view Stock = "41";
inline constexpr std::string_view NameStock = "C1";
bool IsMarked(std::string_view s);   // "1", "81", "41" or "C1"
bool HasName(std::string_view s);    // "81" or "C1"
bool HasStock(std::string_view s);   // "41" or "C1"
}

} // namespace plu
