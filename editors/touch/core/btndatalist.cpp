/*
 * Keeps button records in a vector in the order they were added, with two hash maps from code and
 * search key to position. Adding extends the maps directly, while SetCode and SetSKey change a
 * record and rebuild both. Because the maps hold positions, any new method that removes or
 * reorders records must call reindex too.
 */
#include "btndatalist.h"

namespace touch {

void TBtnDataList::BtnDataClear()
{
    items_.clear();
    byCode_.clear();
    byKey_.clear();
}

void TBtnDataList::BtnDataAdd(const TBtnData &rec)
{
    const int index = int(items_.size());
    items_.push_back(rec);
    // try_emplace leaves an existing entry alone, so of two records with the same code the earlier
    // one is found.
    byCode_.try_emplace(rec.Code, index);
    byKey_.try_emplace(rec.SKey, index);
}

void TBtnDataList::BtnDataGet(int index, TBtnData &rec) const
{
    if (index >= 0 && index < int(items_.size()))
        rec = items_[size_t(index)];
}

// The pointer goes into the vector, so a later BtnDataAdd or BtnDataClear can leave it dangling.
TBtnData *TBtnDataList::BtnDataItem(int index, TBtnData *def)
{
    return index >= 0 && index < int(items_.size()) ? &items_[size_t(index)] : def;
}

const TBtnData *TBtnDataList::BtnDataItem(int index, const TBtnData *def) const
{
    return index >= 0 && index < int(items_.size()) ? &items_[size_t(index)] : def;
}

int TBtnDataList::IndexOfCode(int32_t code) const
{
    const auto it = byCode_.find(code);
    return it == byCode_.end() ? -1 : it->second;
}

int TBtnDataList::IndexOfName(const std::string &key) const
{
    const auto it = byKey_.find(key);
    return it == byKey_.end() ? -1 : it->second;
}

bool TBtnDataList::BtnDataFindCode(int32_t code, TBtnData &rec) const
{
    const int i = IndexOfCode(code);
    if (i < 0)
        return false;
    // rec is written only on a match; a failed search leaves the caller's record unchanged.
    rec = items_[size_t(i)];
    return true;
}

bool TBtnDataList::BtnDataFindName(const std::string &key, TBtnData &rec) const
{
    const int i = IndexOfName(key);
    if (i < 0)
        return false;
    rec = items_[size_t(i)];
    return true;
}

std::vector<std::pair<std::string, int>> TBtnDataList::BtnDataFillStrings() const
{
    std::vector<std::pair<std::string, int>> out;
    out.reserve(items_.size());
    for (size_t i = 0; i < items_.size(); ++i)
        out.emplace_back(items_[i].ListName, int(i));
    return out;
}

void TBtnDataList::BtnDataClearMarks()
{
    for (auto &r : items_)
        r.Used = false;
}

void TBtnDataList::SetCode(int index, int32_t code)
{
    if (index < 0 || index >= int(items_.size()))
        return;
    items_[size_t(index)].Code = code;
    // A full rebuild, because the old code may also belong to a later record that must now be
    // found. With codes 5, 7, 5, setting the first to 9 makes 5 lead to index 2.
    reindex();
}

void TBtnDataList::SetSKey(int index, const std::string &key)
{
    if (index < 0 || index >= int(items_.size()))
        return;
    items_[size_t(index)].SKey = key;
    reindex();
}

void TBtnDataList::reindex()
{
    byCode_.clear();
    byKey_.clear();
    // Goes from front to back, so the first record with a value keeps its entry.
    for (size_t i = 0; i < items_.size(); ++i) {
        byCode_.try_emplace(items_[i].Code, int(i));
        byKey_.try_emplace(items_[i].SKey, int(i));
    }
}

} // namespace touch
