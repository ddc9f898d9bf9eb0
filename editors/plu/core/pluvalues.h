// Value rules of the PLU fields: a text made fit for a grid column (import
// and paste), a column's initial text, and the finishing of stock cells.
// Each returns the value and what it implies; the caller marks the row.
#pragma once

#include "editors/plu/core/plufields.h"

#include <string>
#include <string_view>

namespace plu {

struct CheckResult {
    std::string Value;
    bool Refused = false;    // a price the amount rule refuses: keep the old value
    bool StockSet = false;   // the stock was set: mark the row's stock
    int ImageIndex = -1;     // g: 0-based image whose record the save writes
    bool Lost = false;       // a name lost characters the register cannot hold
};

// data normalised for the field of column col (no field: data unchanged).
// Imported prices take "." as a point besides the cells' separator.
CheckResult CheckPluData(const PluContext &ctx, std::string_view data, int col);
// The initial text of column col; code is the row's PLU code (for names).
std::string SetInitData(const PluContext &ctx, int col, std::string_view code);

// Stock texts of a sheet: sign nearest the start wins, up to `decimals`
// decimals filled with "0"; empty for a second separator, too many decimals,
// other characters, or 80000 and more. Unsigned values are cut to width.
std::string CheckStockText(std::string_view text, int decimals, int width, char separator);
// Stock alert of a sheet: non-digits dropped; "0.000" (decimals zeros) for
// too many decimals, a second separator, no digits, or above 79999.999.
std::string CheckStockAlertText(std::string_view text, int decimals, char separator);

// A large-register stock cell after a change: the sign moved to the front,
// an empty rest "0"; 80000 or more empties the cell.
std::string FinishLargeStockCell(std::string_view cell, char separator);
struct AlertFinish {
    std::string Cell;   // the cell's text afterwards
    std::string Edit;   // what the stock alert edit shows
};
// A stock alert cell after a change: 80000 or more (or empty) sets the edit
// to 0, the cell emptied for a too large value.
AlertFinish FinishStockAlertCell(std::string_view cell, char separator);
// A classic stock cell when it is left: "+" (or else "-") moved to the front,
// three decimals; empty stays empty.
std::string FinishClassicStockCell(std::string_view cell, char separator);

} // namespace plu
