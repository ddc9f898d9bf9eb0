// PLU record lines and grid cells, for both series: a line's fields read into
// the cells of a row, a row written back as a record line in the layout's
// order, the deletion and RAM option lines, and the caption text of a name.
#pragma once

#include "editors/plu/core/plufields.h"

#include <string>
#include <string_view>
#include <vector>

namespace plu {

// A row's cells (index = grid column, size ColumnCount); column 0 the status.
using Row = std::vector<std::string>;

// Puts the data text of one record line (after "9010:" or "9001:") into row
// and sets its status "0". Unknown letters are skipped; a multi-value field
// fills at most its own cells (extra values are dropped).
void ReadPluData(const PluContext &ctx, std::string_view data, Row &row);

// The record line of a row ("9010:..." / "9001:..."), fields in the layout's
// order. For a large-register row whose status carries a stock change the S
// field holds the stock; newStatus is the row's status once written ("81"
// after "C1", "0" after "41", else unchanged); may be nullptr.
//
// readNames: the name fields (N, n, U) as the job held them, letter and record
// bytes; a name cell that still shows what its bytes show (trailing blanks
// aside) is written with those bytes, so that codes the character table does
// not map ("?" in the cell) are not turned into "?" when another field of the
// row is saved or the name comes back unchanged from a workbook.
using NameBytes = std::vector<std::pair<char, std::string>>;
std::string WritePluLine(const PluContext &ctx, const Row &row, std::string *newStatus = nullptr,
                         const NameBytes *readNames = nullptr);

// The same over cells read through a getter (the table's store).
template <typename CellFn>
std::string WritePluLineWith(const PluContext &ctx, CellFn cell, std::string *newStatus = nullptr,
                             const NameBytes *readNames = nullptr)
{
    Row row(std::size_t(ctx.ColumnCount));
    for (int c = 0; c < ctx.ColumnCount; ++c)
        row[std::size_t(c)] = std::string(cell(c));
    return WritePluLine(ctx, row, newStatus, readNames);
}

// The name fields of a record line's data whose bytes the cell text would not
// give back (an unmapped code read as "?"); empty for most lines.
NameBytes LossyNames(const PluContext &ctx, std::string_view data);

std::string DeletionLine(const PluContext &ctx, std::string_view code);   // "9010:V" + code
std::string RamOptionLine(int optionIndex);                               // "9901:1/" + index

// The classic stock field text of a stock cell ("" when the cell is empty:
// no S field). Written with "." whatever the cell's separator.
std::string ClassicStockText(std::string_view cell, char separator, bool option1180);

// A name as a key caption of width W: the name's first W characters in
// register codes, blanks to W, trailing blanks as "`"; with kanji mode 99 the
// double-byte layout of CvtKoreanFormat.
std::string CaptionText(const PluContext &ctx, std::string_view name, int width, int kanjiMode);
// Lays a caption out so that no double-byte character straddles bytes 8 and 9.
std::string CvtKoreanFormat(std::string_view text);

} // namespace plu
