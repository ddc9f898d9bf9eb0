// Code-to-row lookup of a PLU table. The entries sit in one array and the
// hash table holds their positions (open addressing), so indexing a whole job
// of PLUs allocates a few times rather than once per PLU.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plu {

class CodeIndex {
public:
    void clear()
    {
        entries_.clear();
        table_.clear();
    }

    void reserve(std::size_t n)
    {
        entries_.reserve(n);
        if (tableSizeFor(n) > table_.size())
            rehash(tableSizeFor(n));
    }

    // Adds code -> row unless the code is there already (then keeps the row
    // it has, as a map's emplace does). True when added.
    bool emplace(std::string_view code, int row)
    {
        if (tableSizeFor(entries_.size() + 1) > table_.size())
            rehash(tableSizeFor(entries_.size() + 1));
        std::size_t slot = slotOf(code);
        if (table_[slot] != kEmpty)
            return false;
        table_[slot] = std::uint32_t(entries_.size());
        entries_.push_back({std::string(code), row});
        return true;
    }

    // The row of a code, -1 when the code is not indexed.
    int find(std::string_view code) const
    {
        if (table_.empty())
            return -1;
        const std::uint32_t e = table_[slotOf(code)];
        return e == kEmpty ? -1 : entries_[e].row;
    }

    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::string code;
        int row;
    };
    static constexpr std::uint32_t kEmpty = 0xffffffffu;

    // A table at most about two thirds full.
    static std::size_t tableSizeFor(std::size_t n)
    {
        std::size_t size = 16;
        while (size * 2 < n * 3)
            size *= 2;
        return size;
    }

    // The slot holding code, or the empty slot where it would go.
    std::size_t slotOf(std::string_view code) const
    {
        const std::size_t mask = table_.size() - 1;
        for (std::size_t slot = std::hash<std::string_view>{}(code) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t e = table_[slot];
            if (e == kEmpty || entries_[e].code == code)
                return slot;
        }
    }

    void rehash(std::size_t size)
    {
        table_.assign(size, kEmpty);
        const std::size_t mask = size - 1;
        for (std::uint32_t e = 0; e < entries_.size(); ++e) {
            std::size_t slot = std::hash<std::string_view>{}(entries_[e].code) & mask;
            while (table_[slot] != kEmpty)
                slot = (slot + 1) & mask;
            table_[slot] = e;
        }
    }

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> table_;
};

} // namespace plu
