// The PLU grid out to a workbook and a sheet's rows back into the PLU table,
// for both series. The sheet layout: row 1 the headings, one PLU per row,
// column A the PLU code, the grid's columns in grid order.
#pragma once

#include "common/sheet/sheet.h"
#include "editors/plu/core/plutable.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plu {

using ExchangeProgress = std::function<void(std::size_t done, std::size_t total)>;

// Every grid column but the status, hidden ones included; the large
// register's stock cells are written empty below their heading (the sheet
// carries no pending stock changes).
sheet::SheetStatus ExportPlus(const PluTable& table, const QString& path, const ExchangeProgress& progress = {});

// The field code of a grid column as the column matching names its targets:
// the letter, with the value number for prices, flags, kitchen IDs,
// condiments, their limits and the classic groups ("P3", "F1", "N"); empty
// for the status and columns without a field.
std::string FieldCodeOfColumn(const PluContext& ctx, int col);

// A sheet's code as the table keeps it: blanks around it dropped, padded
// with "0" to width; a longer code counts by its value (leading zeros
// dropped). Refused: a code of other than the characters a PLU code holds
// (common/keycode.h), or of zeros alone.
enum class CodeFault { None, TooLong, Refused };
std::string ImportCode(std::string_view text, int width, CodeFault& fault);

struct ImportPair {
    int Column = 0;   // grid column taking the values
    int Source = 0;   // column of the read table holding them
};

struct ImportReport {
    std::vector<int> Rows;       // grid rows imported, in sheet order
    int Added = 0;               // new PLUs
    int LeftOutFull = 0;         // rows left out for a full PLU memory
    int CodeTooLong = 0;         // rows whose code has more digits than the code width
    int CodeRefused = 0;         // rows whose code is no PLU code
    int ValuesRefused = 0;       // values the amount rule refused (the old value kept)
    // Amount cells (prices and the other E/P fields) stored as text with
    // digits but no decimal separator, taken in the register's smallest unit
    // ("1250" as 12.50); cells the workbook stores as numbers are read in
    // whole units and are not counted.
    int SmallestUnit = 0;
    // Cells whose characters the code page cannot hold were left out of (the
    // rest of the text imported); of them, the cells the program's code page
    // lost characters of, and those whose characters the register's
    // character set (a kanji model: the job's kanji table) lacks.
    int LostCharacters = 0;
    int LostToCodePage = 0, LostToCharSet = 0;
    // Names the job holds that the sheet gives without characters the code
    // page could not read (the same name otherwise): kept as the job holds
    // them, never replaced by the shorter text. KeptRows, KeptColumns: their
    // sheet rows and the read table's columns.
    int NamesKept = 0;
    std::vector<int> KeptRows, KeptColumns;
    // Rows left out whole, the PLU untouched, for cells whose value the file
    // does not hold: a formula saved without its result, and a date in a
    // column that takes a number or a code (a date in a text column is read
    // as the sheet shows it). Each cell counts.
    // Cells merged with a neighbour (the sheet shows the neighbour's value
    // over them) leave their row out the same way.
    int FormulasUnread = 0, DatesRefused = 0, CellsMerged = 0;
    std::vector<int> FormulaRows, FormulaColumns, DateRows, DateColumns, MergedRows, MergedColumns;
    // 1-based sheet rows of each kind, in sheet order.
    std::vector<int> FullRows, TooLongRows, RefusedRows, ValueRows, SmallestUnitRows, LostRows;
    // Beside ValueRows, SmallestUnitRows and LostRows: the read table's column of each cell.
    std::vector<int> ValueColumns, SmallestUnitColumns, LostColumns;
    bool AnyLeftOut() const
    {
        return LeftOutFull + CodeTooLong + CodeRefused + ValuesRefused + FormulasUnread + DatesRefused + CellsMerged > 0;
    }
};

// Imports the rows of sheet from row 1 (row 0 holds the headings): column
// codeSource the code, each pair's source its values. A row whose code the
// table lacks adds a PLU with initial values while the capacity allows; from
// the first row that finds the memory full on, every row is left out. With
// at least one pair, the columns from 2 that no pair names are reset to
// their initial values in every imported row.
ImportReport ImportPlus(PluTable& table, const sheet::SheetTable& sheet, int codeSource,
                        const std::vector<ImportPair>& pairs, const ExchangeProgress& progress = {});

}  // namespace plu
