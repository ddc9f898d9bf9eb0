// The records a keyboard editor edits besides the sheet, each kept as the
// data texts of its lines by record number (record n is entry n - 1) with a
// Loaded flag (the job holds at least one line) and a Modified flag.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keyboard {

struct RecordList {
    // Entry n - 1 holds the data of record n; held marks the entries that
    // have a line (a job whose lines skip a number leaves a gap).
    std::vector<std::string> lines;
    std::vector<bool> held;
    bool Loaded = false;
    bool Modified = false;

    // Takes the lines read from the job as records 1..n; an empty list is
    // not loaded.
    void load(std::vector<std::string> read)
    {
        lines = std::move(read);
        held.assign(lines.size(), true);
        Loaded = !lines.empty();
        Modified = false;
    }
    // Stores the data of record n (n >= 1), growing the list; the list
    // becomes Loaded.
    void put(int n, std::string_view data)
    {
        if (n < 1)
            return;
        if (lines.size() < std::size_t(n)) {
            lines.resize(std::size_t(n));
            held.resize(std::size_t(n), false);
        }
        lines[std::size_t(n - 1)].assign(data);
        held[std::size_t(n - 1)] = true;
        Loaded = true;
    }
    // True when entry i (record i + 1) has a line.
    bool has(std::size_t i) const { return i < held.size() && held[i]; }
    // The data of entry i, "" without a line.
    const std::string& at(std::size_t i) const
    {
        static const std::string none;
        return has(i) ? lines[i] : none;
    }
    void clear()
    {
        lines.clear();
        held.clear();
        Loaded = false;
        Modified = false;
    }
};

constexpr int kMenuLevels = 5;  // record 214 menu pages of the Kelv family

struct KeyboardRecords {
    RecordList KeyRecList;  // the key record (201/202, 217/218, 213), decoded as read
    RecordList KeyExtList;  // the Vesh3 companion record (215/216), last 2 characters
    // The key and companion lines' data exactly as read: a record whose
    // position entry has no cell is written back from here.
    RecordList KeyRecRaw, KeyExtRaw;
    RecordList Rec204List, Rec205List, Rec206List;   // PLU per PLU key, menu levels 1-3
    std::array<RecordList, kMenuLevels> MenuPageList;  // record 214, menu levels 1-5
    RecordList Rec207List;  // arrangement steps
    RecordList MacroList;   // record 5121 macro steps
    RecordList Rec305List;  // clerk number per clerk key (hex)
    std::vector<std::int32_t> Rec308Values;  // clerk code per clerk key (record 308)
    bool Rec308Loaded = false;
    bool Rec308Modified = false;
    RecordList Rec212List;  // media number per media key
    RecordList Rec210List, Rec211List;  // character keys A and B
    // PLU filters: the two values of each 9001 line's L field (classic, Vesh3) ...
    std::vector<std::string> PluGroupAList, PluGroupBList;
    // ... and the L, G and K values of each 9010 line (Kelv).
    std::vector<std::string> PluGroupList, PluCategoryList, PluKpList;
    bool CharTableModified = false;
};

}  // namespace keyboard
