#pragma once

// The PLU list of the editors' key-name grids, written straight into the
// grid's row store: a heading row, then "----------" and every PLU of the
// job's lists, or only the PLUs whose filter value a rule lets through. One
// pass over the lists and one store allocation, so the list of a job of
// 100,000 PLUs is built in milliseconds and the grid (a view over the store)
// stays interactive. No widget: the window resets its grid's model after.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace controls {
class GridStore;
}

namespace editors {

// The job's PLU code and name lists as the PLU combos show them: "----------"
// first (the lists' own first item when they hold it already), then every PLU.
class PluListSource {
public:
    static constexpr const char *kNoItem = "----------";

    PluListSource(const std::vector<std::string> &codes, const std::vector<std::string> &names)
        : codes_(codes), names_(names)
    {
    }
    // Whether the lists hold "----------" as their own first item.
    bool OwnNoItem() const { return !codes_.empty() && codes_.front() == kNoItem; }
    // The number of PLUs (without the "----------" item).
    std::size_t Count() const { return codes_.size() - (OwnNoItem() ? 1 : 0); }
    // PLU i (0-based, in job order).
    const std::string &Code(std::size_t i) const { return codes_[i + (OwnNoItem() ? 1 : 0)]; }
    std::string_view Name(std::size_t i) const;

private:
    const std::vector<std::string> &codes_;
    const std::vector<std::string> &names_;
};

// Two columns under the two headings: "----------" in both, then every PLU.
void FillPluList(controls::GridStore &store, const PluListSource &plus, std::string_view codeHeading,
                 std::string_view nameHeading);

// The PLUs i (0-based, in PLU order) among the first `count` whose filter
// value values[i] passes `match`; values past the last PLU are ignored.
std::vector<std::size_t> FilteredPluRows(const std::vector<std::string> &values, std::size_t count,
                                         const std::function<bool(std::string_view)> &match);

// Two columns under the two headings: every PLU i whose filter value values[i]
// passes `match`, in PLU order; one empty row when none does. Values past the
// last PLU are ignored. Returns the number of PLUs listed.
int FillFilteredPluList(controls::GridStore &store, const PluListSource &plus, std::string_view codeHeading,
                        std::string_view nameHeading, const std::vector<std::string> &values,
                        const std::function<bool(std::string_view)> &match);

} // namespace editors
