/*
 * Splits the tagged fields of one look-up PLU line into a record, tops its lists up to the lengths
 * the record's layout gives, and keeps the records in the order they were added. Each record is a
 * separate heap object owned by the list, so copying the list clones every one of them.
 */
#include "lookupplulist.h"

#include "touchcodec.h"

#include "app/core/jobtables.h"

namespace touch {

namespace {

// Calls fn(part) for each "/"-separated part of value; an empty tail ends it.
template <typename Fn>
void forEachSlashPart(std::string_view value, Fn &&fn)
{
    // Empty parts inside are kept so that positions hold: "12//7/" calls fn with "12", "" and "7",
    // while an empty value calls it not at all.
    size_t start = 0;
    while (start < value.size()) {
        size_t slash = value.find('/', start);
        if (slash == std::string_view::npos)
            slash = value.size();
        fn(value.substr(start, slash - start));
        start = slash + 1;
    }
}

} // namespace

TLookUpPLUList &TLookUpPLUList::operator=(const TLookUpPLUList &other)
{
    // Without this check the clear below would destroy the very records about to be copied.
    if (this == &other)
        return *this;
    items_.clear();
    items_.reserve(other.items_.size());
    for (const auto &item : other.items_)
        items_.push_back(std::make_unique<TLookUpPLUData>(*item));
    return *this;
}

int TLookUpPLUList::AddFromLine(std::string_view data, int code)
{
    auto rec = std::make_unique<TLookUpPLUData>();
    // Taken before the record is appended, so the record at index 0 gets Number 1.
    rec->Number = Count() + 1;
    ForEachTaggedField(data, [&](char tag, std::string_view value) {
        switch (tag) {
        case 'F':
            forEachSlashPart(value, [&](std::string_view part) { rec->Flags.push_back(HexValue(part, 0)); });
            break;
        case 'I':
        case 'U':
            forEachSlashPart(value, [&](std::string_view part) { rec->Items.emplace_back(part); });
            break;
        case 'N':
            rec->Name = orvik::EcrToPcText(value);
            break;
        default:
            break;
        }
    });
    std::vector<orvik::ParaField> layout;
    orvik::MakeParaFieldList(layout, code);
    for (const auto &f : layout) {
        if (f.Letter == 'F')
            while (int(rec->Flags.size()) < f.Count)
                rec->Flags.push_back(0);
        if (f.Letter == 'I' || f.Letter == 'U')
            while (int(rec->Items.size()) < f.Count)
                rec->Items.emplace_back();
    }
    items_.push_back(std::move(rec));
    return 1;
}

const TLookUpPLUData *TLookUpPLUList::GetItem(int index, const TLookUpPLUData *def) const
{
    return index >= 0 && index < Count() ? items_[size_t(index)].get() : def;
}

std::vector<std::pair<std::string, int>> TLookUpPLUList::FillStrings() const
{
    std::vector<std::pair<std::string, int>> out;
    for (size_t i = 0; i < items_.size(); ++i)
        out.emplace_back(items_[i]->Name, int(i));
    return out;
}

} // namespace touch
