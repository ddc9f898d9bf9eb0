/*
 * Works out how a set of record counts fills the memory, how far each count may still grow, and
 * the total line and gauge that show it. CalcLayout splits the records between standard memory and
 * board and sets the gap and end address; CalcMaximums builds on these, so it has to run second.
 * Both write their results into the MemoryState they are given, and the other functions only read
 * it. Sums of bytes and addresses stop at the 64-bit limits instead of wrapping.
 */
#include "sizmet/plannersums.h"

#include <algorithm>
#include <limits>

namespace sizmet {

namespace {

constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();

// Division that never divides by zero: an item of no size takes no memory.
std::int64_t divOrZero(std::int64_t a, std::int64_t b)
{
    // The lowest value divided by -1 does not fit in 64 bits, so it is caught along with zero.
    if (b == 0 || (a == kMin64 && b == -1))
        return 0;
    return a / b;
}

std::int64_t itemBytes(const MemoryState& m, const Counts& counts, int k)
{
    return SatMul(counts[k], m.itemSize[k]);
}

// Standard memory fills in fill order until one item crosses its end; the
// crossing item's records are then given back until the total lies below the
// end (a total right at the end gives up one more), since a record never runs
// across into the board.
std::int64_t fittingBytes(const MemoryState& m, const Counts& counts, std::int64_t stdArea)
{
    std::int64_t total = 0;
    for (int k : kFillOrder) {
        total = SatAdd(total, itemBytes(m, counts, k));
        if (total > stdArea) {
            const std::int64_t size = m.itemSize[k];
            // Guards the division below; the total is then returned although it lies past the end.
            if (size <= 0)
                return total;
            // The number of records to give back, found at once.
            const std::int64_t back = SatSub(total, stdArea) / size + 1;
            // With an area of 100, a total of 130 and records of 20, back is 30 / 20 + 1 = 2 and
            // 90 bytes remain. A total of 120 also gives back 2 and leaves 80.
            return SatSub(total, SatMul(back, size));
        }
    }
    return total;
}

}  // namespace

// Rows are addressed by the item constants such as Clerks and Look, so their order must match
// them. The numbers are the lowest count, the layout's maximum and the text length limit, 0 for
// none.
const std::array<ItemInfo, kItemCount> kItems = {{
    {"spinClerks", "Clerks", "CLERK_SIZE", "CLERKDEFAULT_MAX", 1, 255, 0},
    {"spinPLUs", "PLUs", "PLU_SIZE", "PLUDEFAULT_MAX", 1, 32000, 0},
    {"spinHeaders", "Track Headers", "HEADER_SIZE", "HEADERDEFAULT_MAX", 1, 9999, 0},
    {"spinLines", "Track Lines", "LINE_SIZE", "LINEDEFAULT_MAX", 1, 32000, 0},
    {"spinEJF", "EJF Lines", "EJF_SIZE", "EJFDEFAULT_MAX", 1, 65000, 0},
    {"spinLook", "Look Up PLUs", "LOOK_SIZE", "LOOKDEFAULT_MAX", 1, 78, 0},
    {"spinAttendance", "Clerk Time Attendance", "ATTENDANCE_SIZE", "ATTENDANCEDEFAULT_MAX", 0, 32000, 0},
    {"spinCustomerBill", "Customer Bill Lines", "CUSTOMERBILL_SIZE", "CUSTOMERBILLDEFAULT_MAX", 0, 32000, 0},
    {"spinCustomerFile", "Customert Files", "CUSTOMERFILE_SIZE", "CUSTOMERFILEDEFAULT_MAX", 0, 9999, 0},
    {"spinCondiment", "Condiment Group", "CONDIMENT_SIZE", "CONDIMENTDEFAULT_MAX", 1, 255, 0},
    {"spinMixAndMatch", "Mix & Match", "MIXANDMATCH_SIZE", "MIXANDMATCHDEFAULT_MAX", 1, 255, 0},
    {"spinTPlanLoc", "Table Plan Locations", "TPLANLOCATION_SIZE", "TPLANLOCATIONDEFAULT_MAX", 0, 8, 1},
    {"spinTPlanTable", "Table Plan Tables", "TPLANTABLE_SIZE", "TPLANTABLEDEFAULT_MAX", 0, 999, 3},
}};

// Differs from the table order: PLUs come after EJF. The order decides which item crosses the end
// of standard memory, and so the size of the gap.
const std::array<int, kItemCount> kFillOrder = {Clerks, Headers, Lines, EJF, PLUs, Look, Attendance,
                                                CustomerBill, CustomerFile, Condiment, MixAndMatch,
                                                TPlanLoc, TPlanTable};

std::int64_t MemoryState::reserve() const
{
    // TCP is tested first, so the two reserves are never added together even when both flags are
    // set.
    if (tcpUsed)
        return kTcpReserve;
    return volmarUsed ? kVolmarReserve : 0;
}

std::int64_t SatAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t r = 0;
    // A sum can only overflow when both signs agree, so the sign of b alone tells which limit was
    // passed.
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? kMax64 : kMin64;
    return r;
}

std::int64_t SatSub(std::int64_t a, std::int64_t b)
{
    std::int64_t r = 0;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? kMax64 : kMin64;
    return r;
}

std::int64_t SatMul(std::int64_t a, std::int64_t b)
{
    std::int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) != (b < 0) ? kMin64 : kMax64;
    return r;
}

std::int64_t RecordBytes(const MemoryState& m, const Counts& counts)
{
    std::int64_t sum = 0;
    for (int k = 0; k < kItemCount; ++k)
        sum = SatAdd(sum, itemBytes(m, counts, k));
    return sum;
}

std::int64_t BoardEnd(const MemoryState& m)
{
    // With a base end of 1000, board 2, 500 bytes per step and a reserve of 100, the end is 1000 +
    // 1000 - 100 = 1900.
    return SatSub(SatAdd(m.baseEnd, SatMul(m.boardIndex, m.additionSize)), m.reserve());
}

void CalcLayout(MemoryState& m, const Counts& counts)
{
    m.usedBytes = RecordBytes(m, counts);
    // Without a board there is no join to cross, so any split or gap left from an earlier board is
    // cleared.
    if (m.boardIndex == 0) {
        m.fitBytes = m.beyondBytes = m.gapBytes = 0;
        m.baseEnd = m.standardEnd;
        m.endAddress = SatSub(m.baseEnd, m.reserve());
        return;
    }
    const std::int64_t stdArea = SatSub(m.standardEnd, m.startAddress);
    if (stdArea > m.usedBytes) {
        m.fitBytes = m.beyondBytes = m.gapBytes = 0;
    } else {
        if (stdArea == m.usedBytes) {
            m.fitBytes = m.usedBytes;
            m.beyondBytes = m.gapBytes = 0;
        } else if (m.gapType == 0) {
            // Seven records of 20 bytes in an area of 100 give 80 fitting, 60 beyond and a gap of
            // 20, so usedBytes becomes 160 rather than 140.
            m.fitBytes = fittingBytes(m, counts, stdArea);
            m.beyondBytes = SatSub(m.usedBytes, m.fitBytes);
            m.gapBytes = SatSub(SatSub(m.baseEnd, m.startAddress), m.fitBytes);
        } else {
            // Records run on into the board: no gap; beyond and gap stay as they are.
            m.fitBytes = m.usedBytes;
        }
        m.usedBytes = SatAdd(SatAdd(m.fitBytes, m.gapBytes), m.beyondBytes);
    }
    m.endAddress = BoardEnd(m);
}

void CalcMaximums(MemoryState& m, const Counts& counts)
{
    // Counts the gap from the last CalcLayout as used, since no record can be placed there.
    m.usedBytes = SatAdd(RecordBytes(m, counts), m.gapBytes);
    const std::int64_t reserve = m.reserve();
    std::int64_t free = 0;
    if (m.gapType == 0) {
        free = SatSub(m.room(), m.usedBytes);
        // With a board, one look-up record stays free at the join.
        if (m.boardIndex != 0)
            free = SatSub(free, m.itemSize[Look]);
    } else if (m.gapType == 1) {
        free = SatSub(m.room(), m.usedBytes);
    }
    std::int64_t standard = SatSub(SatSub(SatSub(m.standardEnd, reserve), m.startAddress), m.usedBytes);
    // With both values at zero or more, the plain subtraction free - standard in the loop cannot
    // overflow.
    free = std::max<std::int64_t>(free, 0);
    standard = std::max<std::int64_t>(standard, 0);
    // The two areas are divided separately because a record cannot lie across the join: 50
    // standard bytes out of 100 free hold 1 + 1 records of 30, not 3. The present count is added,
    // as its bytes are already in usedBytes.
    for (int k = 0; k < kItemCount; ++k) {
        const std::int64_t size = m.itemSize[k];
        std::int64_t most = m.itemDefaultMax[k];
        // An item of no size takes no memory: only the register's limit holds.
        if (size != 0)
            most = SatAdd(SatAdd(divOrZero(standard, size), divOrZero(free - standard, size)), counts[k]);
        if (most > m.itemDefaultMax[k])
            most = m.itemDefaultMax[k];
        else if (most < kItems[k].lowest)
            most = kItems[k].lowest;
        m.itemMax[k] = most;
    }
}

// Gives the largest count of item k that fits beside everything else, gap included. With room for
// 1000, 700 taken by the rest and a size of 40, that is 300 / 40 = 7.
std::int64_t ModifyValue(const MemoryState& m, const Counts& counts, int k)
{
    const std::int64_t size = m.itemSize[k];
    if (size == 0)
        return counts[k];
    const std::int64_t room = m.room();
    const std::int64_t others = SatSub(m.usedBytes, itemBytes(m, counts, k));
    // Even without this item the rest does not fit, so it goes to its lowest count and the caller
    // moves on to the next item.
    if (others > room)
        return kItems[k].lowest;
    const std::int64_t most = divOrZero(SatSub(room, others), size);
    // Used as a 32-bit count: held within that range rather than wrapped.
    return std::clamp<std::int64_t>(most, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
}

bool VolmarFits(const MemoryState& m)
{
    // An exact fit is accepted. Ask only while no reserve is active, since the end address already
    // has an active one taken off.
    return !(m.room() < SatAdd(m.usedBytes, kVolmarReserve));
}

bool TcpFits(const MemoryState& m)
{
    // The Volmar reserve is given back first: the TCP reserve replaces it.
    const std::int64_t end = m.volmarUsed ? SatAdd(m.endAddress, kVolmarReserve) : m.endAddress;
    return !(SatSub(end, m.startAddress) < SatAdd(m.usedBytes, kTcpReserve));
}

std::string TotalText(const MemoryState& m)
{
    const std::int64_t reserve = m.reserve();
    // The reserve counts as used and as part of the whole; the figure in brackets is what is left
    // for records.
    return std::to_string(SatAdd(m.usedBytes, reserve)) + " out of "
           + std::to_string(SatSub(SatAdd(m.endAddress, reserve), m.startAddress)) + " bytes used  ( "
           + std::to_string(SatSub(m.room(), m.usedBytes)) + " )";
}

bool MemoryFull(const MemoryState& m)
{
    const std::int64_t reserve = m.reserve();
    // Full means that not even the smallest record fits: 10 bytes left with a smallest size of 12
    // is full, 12 left is not.
    return SatSub(SatAdd(m.endAddress, reserve), m.startAddress)
           < SatAdd(SatAdd(m.smallestSize, m.usedBytes), reserve);
}

GaugeValues GaugeFor(std::int64_t position, std::int64_t maximum)
{
    // Must come before the clamp, which needs an upper bound that is not below 0.
    maximum = std::max<std::int64_t>(maximum, 0);
    position = std::clamp<std::int64_t>(position, 0, maximum);
    // One shift for both keeps the fraction the gauge shows.
    while (maximum > std::numeric_limits<int>::max()) {
        // A maximum of 4294967296 is halved twice to 1073741824, and the position with it, so both
        // fit in an int.
        maximum >>= 1;
        position >>= 1;
    }
    return {int(position), int(maximum)};
}

}  // namespace sizmet
