/*
 * Lays PLU codes and names into a two-column grid store that is sized once, before its cells are
 * set. The full list is copied straight through, while a filtered one first gathers the indices
 * that pass and then copies those rows. Both count PLUs from 0 without the "----------" item,
 * which PluListSource steps over.
 */
#include "editors/frame/plulistrows.h"

#include "controls/gridstore.h"

#include <algorithm>

namespace editors {

std::string_view PluListSource::Name(std::size_t i) const
{
    const std::size_t at = i + (OwnNoItem() ? 1 : 0);
    // A name list shorter than the code list gives an empty name here instead of a read past its
    // end.
    return at < names_.size() ? std::string_view(names_[at]) : std::string_view();
}

namespace {

void heading(controls::GridStore &store, int rows, std::string_view code, std::string_view name)
{
    store.Clear();
    store.Resize(2, rows);
    store.SetCell(0, 0, code);
    store.SetCell(1, 0, name);
}

} // namespace

void FillPluList(controls::GridStore &store, const PluListSource &plus, std::string_view codeHeading,
                 std::string_view nameHeading)
{
    const std::size_t n = plus.Count();
    // Two rows more than PLUs: the heading and the "----------" row, so PLU 0 stands in row 2.
    heading(store, int(n) + 2, codeHeading, nameHeading);
    store.SetCell(0, 1, PluListSource::kNoItem);
    store.SetCell(1, 1, PluListSource::kNoItem);
    for (std::size_t i = 0; i < n; ++i) {
        store.SetCell(0, int(i) + 2, plus.Code(i));
        store.SetCell(1, int(i) + 2, plus.Name(i));
    }
}

std::vector<std::size_t> FilteredPluRows(const std::vector<std::string> &values, std::size_t count,
                                         const std::function<bool(std::string_view)> &match)
{
    std::vector<std::size_t> hits;
    const std::size_t n = std::min(values.size(), count);
    for (std::size_t i = 0; i < n; ++i)
        if (match(values[i]))
            hits.push_back(i);
    return hits;
}

int FillFilteredPluList(controls::GridStore &store, const PluListSource &plus, std::string_view codeHeading,
                        std::string_view nameHeading, const std::vector<std::string> &values,
                        const std::function<bool(std::string_view)> &match)
{
    const std::vector<std::size_t> hits = FilteredPluRows(values, plus.Count(), match);
    // With no hits the store still gets two rows, the heading and an empty one, while the result
    // is 0.
    heading(store, int(std::max<std::size_t>(hits.size(), 1)) + 1, codeHeading, nameHeading);
    for (std::size_t r = 0; r < hits.size(); ++r) {
        store.SetCell(0, int(r) + 1, plus.Code(hits[r]));
        store.SetCell(1, int(r) + 1, plus.Name(hits[r]));
    }
    return int(hits.size());
}

} // namespace editors
