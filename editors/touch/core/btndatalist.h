// One touch button (TBtnData) and the list that owns such records
// (TBtnDataList). Lookups by key number and by search key go through hash
// indexes kept in step with the list, so reading a job costs one lookup per
// line; the first record with a code or key wins, as a linear search would.
#pragma once

#include "touchcodec.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace touch {

struct TBtnData {
    int32_t Code = 0;        // key number; position number on the table plan; 0 for PLU entries
    std::string SKey;        // PLU code text of a PLU entry, else empty
    std::string ListName;    // shown in the key-name selector and grid
    std::string Caption;     // PC text, at most the caption length
    bool Large = false;
    ColorRef FontColor = 0;
    ColorRef BackColor = kButtonFace;
    int32_t ImageNo = 0;     // graphic-button image, 0 = none
    bool Used = false;       // set by the first job line that sets the button while loading
};

class TBtnDataList {
public:
    void BtnDataClear();
    void BtnDataAdd(const TBtnData &rec);
    int BtnDataCount() const { return int(items_.size()); }
    // Copies record index into rec; nothing when index is out of range.
    void BtnDataGet(int index, TBtnData &rec) const;
    // The record itself for changing in place (Code and SKey only through
    // SetCode/SetSKey, which keep the indexes), or def when out of range.
    TBtnData *BtnDataItem(int index, TBtnData *def = nullptr);
    const TBtnData *BtnDataItem(int index, const TBtnData *def = nullptr) const;
    bool BtnDataFindCode(int32_t code, TBtnData &rec) const;
    bool BtnDataFindName(const std::string &key, TBtnData &rec) const;
    // Index of the first record with that code / search key; -1 when none.
    int IndexOfCode(int32_t code) const;
    int IndexOfName(const std::string &key) const;
    // Every record's ListName, paired with the record's index.
    std::vector<std::pair<std::string, int>> BtnDataFillStrings() const;
    void BtnDataClearMarks();

    void SetCode(int index, int32_t code);
    void SetSKey(int index, const std::string &key);

private:
    void reindex();

    std::vector<TBtnData> items_;
    std::unordered_map<int32_t, int> byCode_;
    std::unordered_map<std::string, int> byKey_;
};

} // namespace touch
