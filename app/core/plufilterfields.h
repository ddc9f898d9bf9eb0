// The values the key-name grids' PLU filters read from a PLU record: the
// group (L), category (G) and kitchen-printer (K) fields, found as the PLU
// editors find them (a TAB-separated field starting with the letter, its
// values split at "/") and read at the width the model's field layout gives
// the letter, so that a four-digit group "L0012/" reads 0012, not 00. One
// reading for the touch, keyboard and graphic-button editors.
#pragma once

#include "joblists.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class PluFilterFields {
public:
    // The widths of the layout's letters (the first entry of each); a letter
    // the layout lacks is read up to its "/" or the field's end.
    explicit PluFilterFields(const std::vector<PluParaEntry> &layout);

    // Value `index` of the letter's field in a record's data (the text after
    // "9010:" or "9001:"): 0 the first, 1 the one after the first "/" (the
    // classic group B); "" when the field has no such value. nullopt when
    // the data has no field of the letter.
    std::optional<std::string> Value(std::string_view data, char letter, int index = 0) const;

    int Width(char letter) const { return widths_[static_cast<unsigned char>(letter)]; }

private:
    std::array<int, 256> widths_{};
};

} // namespace orvik
