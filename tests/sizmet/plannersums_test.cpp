#include "plannerfixture.h"
#include "sizmet/plannersums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace sizmet;

namespace {

// The numbers of a fixture model as the planner holds them after reading it.
MemoryState stateOf(const plannertest::Model& model, int board = 0)
{
    MemoryState m;
    for (int k = 0; k < kItemCount; ++k) {
        m.itemSize[k] = model.size[k];
        m.itemDefaultMax[k] = model.max[k];
    }
    m.additionSize = model.addition;
    m.standardEnd = m.baseEnd = model.standardEnd;
    m.startAddress = model.start;
    m.endAddress = model.end;
    m.gapType = model.gapType;
    m.boardIndex = board;
    m.smallestSize = *std::min_element(model.size.begin(), model.size.end());
    return m;
}

Counts startCounts()
{
    Counts c {};
    for (int k = 0; k < kItemCount; ++k)
        c[k] = kItems[k].lowest;
    return c;
}

Counts only(std::initializer_list<std::pair<Item, std::int64_t>> counts)
{
    Counts c {};
    for (const auto& [item, n] : counts)
        c[item] = n;
    return c;
}

}  // namespace

TEST(PlannerSums, LayoutSplitsRecordsAtTheEndOfStandardMemory)
{
    struct Case {
        const char* name;
        int board;
        std::int64_t gapType, start, pluSize;
        Counts counts;
        std::int64_t fit, gap, beyond, used, end;
    };
    const Case cases[] = {
        {"board 1 never splits", 0, 0, 0, 10, only({{Clerks, 101}}), 0, 0, 0, 1010, 1000},
        // 1010 crosses 1000 with the clerks; 1000 is not below the end, so one more goes.
        {"crossing gives one more back", 1, 0, 0, 10, only({{Clerks, 101}}), 990, 10, 20, 1020, 2000},
        {"records within the standard memory", 1, 0, 0, 10, only({{Clerks, 99}}), 0, 0, 0, 990, 2000},
        {"records right at its end", 1, 0, 0, 10, only({{Clerks, 100}}), 1000, 0, 0, 1000, 2000},
        // Fill order: clerks 500, then PLUs 600 cross at 1100; PLUs of 30 go back to 980.
        {"the crossing item's size goes back", 1, 0, 0, 30, only({{Clerks, 50}, {PLUs, 20}}), 980, 20, 120, 1120, 2000},
        {"fill order puts headers before PLUs", 1, 0, 0, 30, only({{PLUs, 20}, {Headers, 95}}), 980, 20, 570, 1570, 2000},
        {"start address above 0", 1, 0, 200, 10, only({{Clerks, 81}}), 790, 10, 20, 820, 2000},
        {"gap type 1 never leaves a gap", 1, 1, 0, 10, only({{Clerks, 101}}), 1010, 0, 0, 1010, 2000},
        {"board 3", 2, 0, 0, 10, only({{Clerks, 101}}), 990, 10, 20, 1020, 3000},
    };
    for (const Case& c : cases) {
        plannertest::Model model;
        model.gapType = c.gapType;
        model.start = c.start;
        model.size[PLUs] = c.pluSize;
        MemoryState m = stateOf(model, c.board);
        CalcLayout(m, c.counts);
        EXPECT_EQ(m.fitBytes, c.fit) << c.name;
        EXPECT_EQ(m.gapBytes, c.gap) << c.name;
        EXPECT_EQ(m.beyondBytes, c.beyond) << c.name;
        EXPECT_EQ(m.usedBytes, c.used) << c.name;
        EXPECT_EQ(m.endAddress, c.end) << c.name;
    }
}

TEST(PlannerSums, LayoutSubtractsTheActiveReserveOnly)
{
    MemoryState m = stateOf(plannertest::Model {.standardEnd = 400000, .end = 400000}, 1);
    m.volmarUsed = true;
    CalcLayout(m, startCounts());
    EXPECT_EQ(m.endAddress, 400000 + 1000 - 65536);
    // The TCP reserve replaces the Volmar reserve; they never add up.
    m.tcpUsed = true;
    CalcLayout(m, startCounts());
    EXPECT_EQ(m.endAddress, 400000 + 1000 - 262144);
}

TEST(PlannerSums, MaximumsPerGapTypeAndBoard)
{
    struct Case {
        const char* name;
        int board;
        std::int64_t gapType;
        std::int64_t clerks, look, tplanLoc, attendance;
    };
    // Start counts: eight records of 10 bytes, 80 bytes used.
    const Case cases[] = {
        // 920 bytes free: 92 more of each, within the register's limits.
        {"board 1", 0, 0, 93, 78, 8, 92},
        // Free 2000 - 80 less one look-up record at the join; standard space 920.
        {"board 2, gap type 0", 1, 0, 1 + 92 + 99, 78, 8, 92 + 99},
        {"board 2, gap type 1", 1, 1, 1 + 92 + 100, 78, 8, 92 + 100},
        // Any other gap type: no free space beyond the standard memory.
        {"board 2, gap type 2", 1, 2, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        plannertest::Model model;
        model.gapType = c.gapType;
        MemoryState m = stateOf(model, c.board);
        CalcLayout(m, startCounts());
        CalcMaximums(m, startCounts());
        EXPECT_EQ(m.itemMax[Clerks], c.clerks) << c.name;
        EXPECT_EQ(m.itemMax[Look], c.look) << c.name;
        EXPECT_EQ(m.itemMax[TPlanLoc], c.tplanLoc) << c.name;
        EXPECT_EQ(m.itemMax[Attendance], c.attendance) << c.name;
    }
}

TEST(PlannerSums, FullMemoryKeepsLowestCounts)
{
    MemoryState m = stateOf(plannertest::Model {});
    Counts counts = startCounts();
    counts[PLUs] = 93;  // 80 + 920 bytes: the memory is full
    CalcLayout(m, counts);
    CalcMaximums(m, counts);
    EXPECT_EQ(m.itemMax[PLUs], 93);
    EXPECT_EQ(m.itemMax[Clerks], 1);      // lowest count 1, never below
    EXPECT_EQ(m.itemMax[Attendance], 0);  // lowest count 0
    EXPECT_TRUE(MemoryFull(m));
    EXPECT_EQ(TotalText(m), "1000 out of 1000 bytes used  ( 0 )");
}

TEST(PlannerSums, ModifyValueFitsOneItemBesideTheOthers)
{
    plannertest::Model model;
    model.size[Attendance] = 0;
    MemoryState m = stateOf(model);
    Counts counts = startCounts();
    counts[PLUs] = 150;
    counts[Attendance] = 40;
    CalcLayout(m, counts);
    ASSERT_EQ(m.usedBytes, 1570);
    EXPECT_EQ(ModifyValue(m, counts, PLUs), 93);  // (1000 - 70) / 10
    // The others alone are beyond the memory: the lowest count.
    EXPECT_EQ(ModifyValue(m, counts, Clerks), 1);
    EXPECT_EQ(ModifyValue(m, counts, CustomerBill), 0);
    // An item of no size keeps its count.
    EXPECT_EQ(ModifyValue(m, counts, Attendance), 40);
}

TEST(PlannerSums, ItemOfNoSizeTakesNoMemory)
{
    plannertest::Model model;
    model.size.fill(0);
    model.size[PLUs] = 10;
    MemoryState m = stateOf(model, 1);
    Counts counts = startCounts();
    counts[Clerks] = 200;
    CalcLayout(m, counts);
    CalcMaximums(m, counts);
    EXPECT_EQ(m.usedBytes, 10);
    EXPECT_EQ(m.itemMax[Clerks], 255);  // the register's own limit
    EXPECT_EQ(m.itemMax[Look], 78);
    EXPECT_EQ(m.itemMax[PLUs], 1 + 99 + 100);
    // A model whose sizes were never read divides by nothing either.
    MemoryState empty;
    empty.boardIndex = 1;
    CalcLayout(empty, counts);
    CalcMaximums(empty, counts);
    EXPECT_EQ(empty.itemMax[Clerks], 1);
    EXPECT_EQ(ModifyValue(empty, counts, Clerks), 200);
}

TEST(PlannerSums, ReservesFitOrNot)
{
    MemoryState m = stateOf(plannertest::Model {.standardEnd = 400000, .end = 400000});
    m.usedBytes = 400000 - 65536;
    EXPECT_TRUE(VolmarFits(m));
    m.usedBytes += 1;
    EXPECT_FALSE(VolmarFits(m));

    m.usedBytes = 400000 - 262144;
    EXPECT_TRUE(TcpFits(m));
    // With the Volmar reserve on, its bytes count as free for the TCP reserve.
    m.volmarUsed = true;
    m.endAddress = 400000 - 65536;
    EXPECT_TRUE(TcpFits(m));
    m.usedBytes += 1;
    EXPECT_FALSE(TcpFits(m));
}

TEST(PlannerSums, SumsPastFourGigabytes)
{
    plannertest::Model model;
    model.size.fill(1);
    model.standardEnd = model.end = 2000000000;
    model.addition = 2000000000;
    model.max.fill(std::numeric_limits<std::int32_t>::max());
    MemoryState m = stateOf(model, 2);
    Counts counts = startCounts();
    counts[PLUs] = 1500000000;
    CalcLayout(m, counts);
    CalcMaximums(m, counts);
    EXPECT_EQ(m.endAddress, 6000000000);
    EXPECT_EQ(m.usedBytes, 1500000007);
    EXPECT_EQ(m.itemMax[EJF], std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(TotalText(m), "1500000007 out of 6000000000 bytes used  ( 4499999993 )");
    // The gauge keeps the fraction: both values halved twice.
    EXPECT_EQ(GaugeFor(m.usedBytes, 6000000000), (GaugeValues {375000001, 1500000000}));
}

TEST(PlannerSums, GaugeValues)
{
    struct Case {
        std::int64_t position, maximum;
        GaugeValues given;
    };
    const std::int64_t big = std::int64_t(1) << 33;
    const Case cases[] = {
        {220, 376832, {220, 376832}},
        {2147483647, 2147483647, {2147483647, 2147483647}},
        {big / 2 + 5, big, {536870912, 1073741824}},
        {big, big, {1073741824, 1073741824}},
        {-5, 100, {0, 100}},
        {150, 100, {100, 100}},
        {5, -10, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GaugeFor(c.position, c.maximum), c.given) << c.position << " of " << c.maximum;
}
