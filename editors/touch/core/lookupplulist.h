// The look-up PLUs of a job (records 7004, on the condiment screen 8010): one
// record per line in file order. The large-register PLU editor relies on
// record i being the i-th 7004 line and Items entry j being the j-th item
// value exactly as written in the line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace touch {

struct TLookUpPLUData {
    int32_t Number = 0;                // 1-based place at which it was added
    std::string Name;                  // N field as PC text
    std::vector<std::string> Items;    // I and U values as written, then padded with ""
    std::vector<int32_t> Flags;        // F values read as hexadecimal, then padded with 0
};

class TLookUpPLUList {
public:
    TLookUpPLUList() = default;
    // A copy holds records of its own.
    TLookUpPLUList(const TLookUpPLUList &other) { *this = other; }
    TLookUpPLUList &operator=(const TLookUpPLUList &other);
    TLookUpPLUList(TLookUpPLUList &&) noexcept = default;
    TLookUpPLUList &operator=(TLookUpPLUList &&) noexcept = default;

    void Clear() { items_.clear(); }
    // Parses the data of a job line of record code and appends it; returns 1.
    // The record's descriptor layout pads Flags and Items to their counts.
    int AddFromLine(std::string_view data, int code);
    int Count() const { return int(items_.size()); }
    const TLookUpPLUData *GetItem(int index, const TLookUpPLUData *def = nullptr) const;
    // The item itself for changing in place; nullptr when out of range.
    TLookUpPLUData *ItemAt(int index) { return index >= 0 && index < Count() ? items_[size_t(index)].get() : nullptr; }
    // Each record's Name paired with its index.
    std::vector<std::pair<std::string, int>> FillStrings() const;

private:
    std::vector<std::unique_ptr<TLookUpPLUData>> items_;
};

} // namespace touch
