// The text lines of the classic list file: list, look-up and PLU lines built
// from the tagged fields of an EDF record, field by field through the layout.
#pragma once

#include "comm/convert/converter.h"
#include "comm/convert/presetline.h"

#include <string>
#include <string_view>
#include <vector>

namespace varrow::convert {

// Turns the data of one record into one line of the list file. A value the
// register's field cannot hold fails with 37 naming the record (its number,
// or its key) and the field.
class FieldScanner {
public:
    FieldScanner(Converter& cv, const ParaDat& dat, const std::vector<LayoutEntry>& entries, const PresetLine& rec)
        : cv_(cv), dat_(dat), entries_(entries), rec_(rec)
    {
    }

    std::string listLine();
    std::string lookUpLine();
    // The PLU line after prefix; *links gets the PLU link lines ("B" fields).
    std::string pluLine(const std::string& prefix, std::string* links);

private:
    // Fails with 37 for the value of the field being read.
    void failField();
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
    const PresetLine& rec_;
    std::string_view data_;
    size_t pos_ = 0;
    char letter_ = 0;       // the field's own letter ('/' for a sub-field)
    char rule_ = 0;         // the letter whose rules the field follows
    int lastItem_ = -1;     // layout item of the field before
};

} // namespace varrow::convert
