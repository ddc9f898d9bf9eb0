// Field values of the register's memory image as EDF text.
#pragma once

#include "comm/convert/converter.h"

#include <string>
#include <vector>

namespace varrow::convert {

// Which letters mean what in a record kind.
enum class Rules { Media, List, Key, Plu };

// Fits a text to a width: a longer text loses its last character and keeps
// the `width` characters before it (stored files rely on this exact rule).
std::string fitText(const std::string& text, int width);

// A sign-and-magnitude amount with three decimals from its hex digits;
// digits that are not decimal give 0 and set *result to 35.
std::string signedAmount(std::string digits, int* result);

// Appends the tagged fields of one record (`size` bytes) to line: for each
// layout entry its letter (not for lower-case filler entries), its value,
// and a TAB before the next field. *key receives the R value. A byte of a text
// field that cannot stand in a job line (below 32) becomes a blank; *blanked, when
// given, is set when one other than zero did.
void buildTaggedRecord(Rules rules, const std::vector<LayoutEntry>& entries, const uint8_t* rec,
                       size_t size, bool fit, std::string& line, std::string* key, int* result,
                       bool* blanked = nullptr);

} // namespace varrow::convert
