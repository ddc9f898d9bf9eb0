// The keys a large-register PLU grid cell accepts while it is typed into.
#pragma once

#include "app/core/joblists.h"

#include <string_view>

namespace plu {

// key typed into a cell of the field e holding cell; editing: the cell has
// changed since it was entered (only then do the length rules apply);
// separator: the locale's decimal separator; priceDecimals: the decimals of
// prices, whose cells take the point. Backspace always passes.
bool AcceptLargeCellKey(const orvik::PluParaEntry &e, std::string_view cell, char key, bool editing, char separator,
                        int priceDecimals = 2);

} // namespace plu
