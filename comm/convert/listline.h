// The text lines of the classic list file: list, look-up and PLU lines built
// from the tagged fields of an EDF record, field by field through the layout.
#pragma once

#include "comm/convert/converter.h"

#include <string>
#include <string_view>
#include <vector>

namespace varrow::convert {

// Turns the list-record data into one line of the list file.
class FieldScanner {
public:
    FieldScanner(Converter& cv, const ParaDat& dat, const std::vector<LayoutEntry>& entries)
        : cv_(cv), dat_(dat), entries_(entries)
    {
    }

    std::string listLine(std::string_view data);
    std::string lookUpLine(std::string_view data);
    // The PLU line after prefix; *links gets the PLU link lines ("B" fields).
    std::string pluLine(std::string_view data, const std::string& prefix, std::string* links);

private:
    // Starts the next field or sub-field; false when the data ends.
    bool nextField();
    // Finds the layout item of the current field (36 when there is none).
    const LayoutEntry* findItem(char itemLetter);
    bool hasItem(char itemLetter) const;
    // Passes over what is left of the value, up to the next TAB or "/".
    void finishField();
    bool atFieldEnd() const { return pos_ >= data_.size() || data_[pos_] == '\t'; }

    Converter& cv_;
    const ParaDat& dat_;
    const std::vector<LayoutEntry>& entries_;
    std::string_view data_;
    size_t pos_ = 0;
    char letter_ = 0;       // the field's own letter ('/' for a sub-field)
    char rule_ = 0;         // the letter whose rules the field follows
    int lastItem_ = -1;     // layout item of the field before
};

} // namespace varrow::convert
