// The sums of the memory planner: how a register's record memory is shared
// among the thirteen record kinds. Pure functions over the planner's numbers;
// no text, no ini file, no widget. All amounts are signed 64-bit with
// truncating division; products and sums saturate instead of wrapping.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sizmet {

constexpr int kItemCount = 13;

// Index of each record kind (0-based; the window's table order).
enum Item {
    Clerks, PLUs, Headers, Lines, EJF, Look, Attendance, CustomerBill, CustomerFile,
    Condiment, MixAndMatch, TPlanLoc, TPlanTable
};

// What the planner knows of one record kind.
struct ItemInfo {
    const char* control;   // object name of its count field
    const char* caption;   // its name label as the window shows it
    const char* sizeKey;   // ini key of one record's bytes
    const char* maxKey;    // ini key of the register's largest count
    int lowest;            // lowest count (1 or 0); also the start value
    int layoutMax;         // largest value of the field before the first sums
    int maxLength;         // characters the field takes (0: no limit)
};

extern const std::array<ItemInfo, kItemCount> kItems;
// The items in the order the gap calculation fills the standard memory.
extern const std::array<int, kItemCount> kFillOrder;

constexpr std::int64_t kVolmarReserve = 65536;
constexpr std::int64_t kTcpReserve = 262144;

using Counts = std::array<std::int64_t, kItemCount>;

// The planner's memory state (one register model, one board).
struct MemoryState {
    // Per model, from the ini file.
    Counts itemSize {};
    Counts itemDefaultMax {};
    std::int64_t additionSize = 0;
    std::int64_t standardEnd = 0;
    std::int64_t startAddress = 0;
    std::int64_t endAddress = 0;
    std::int64_t gapType = 0;
    // Derived and chosen.
    std::int64_t smallestSize = 0;
    std::int64_t baseEnd = 0;
    int boardIndex = 0;
    bool volmarUsed = false;
    bool tcpUsed = false;
    std::int64_t usedBytes = 0;
    std::int64_t fitBytes = 0;
    std::int64_t beyondBytes = 0;
    std::int64_t gapBytes = 0;
    Counts itemMax {};

    // The active reserve: the TCP reserve replaces the Volmar reserve.
    std::int64_t reserve() const;
    // Bytes available for records with the current board and reserve.
    std::int64_t room() const { return endAddress - startAddress; }
};

// Saturating helpers: a sum beyond the 64-bit range stays at its edge.
std::int64_t SatAdd(std::int64_t a, std::int64_t b);
std::int64_t SatSub(std::int64_t a, std::int64_t b);
std::int64_t SatMul(std::int64_t a, std::int64_t b);

// The sum of count times record size over all items.
std::int64_t RecordBytes(const MemoryState& m, const Counts& counts);

// Splits the records between standard memory and board and sets the end address.
void CalcLayout(MemoryState& m, const Counts& counts);
// The largest count of every item that still fits (itemMax).
void CalcMaximums(MemoryState& m, const Counts& counts);
// The largest count of item k that fits with the other counts as they are.
std::int64_t ModifyValue(const MemoryState& m, const Counts& counts, int k);

// The end address of the chosen board less the active reserve.
std::int64_t BoardEnd(const MemoryState& m);

// Whether a reserve may be switched on with the records as they are.
bool VolmarFits(const MemoryState& m);
bool TcpFits(const MemoryState& m);

// The total line: "<used> out of <memory> bytes used  ( <free> )".
std::string TotalText(const MemoryState& m);
// True when not even the smallest record fits any more.
bool MemoryFull(const MemoryState& m);

// What the gauge is given: the position within 0..maximum; both divided by the
// same power of two when the maximum lies beyond a 32-bit gauge.
struct GaugeValues {
    int position = 0;
    int maximum = 0;
    friend bool operator==(const GaugeValues&, const GaugeValues&) = default;
};
GaugeValues GaugeFor(std::int64_t position, std::int64_t maximum);

}  // namespace sizmet
