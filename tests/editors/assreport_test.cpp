// The assorted report records: the codec, the row-type rules and the report
// name lists without a window.
#include "app/core/assreportcodec.h"

#include <gtest/gtest.h>

namespace {

orvik::AssLayout layoutOf(const char* text, const char* order)
{
    std::vector<orvik::ParaField> items;
    orvik::ParseFieldLayout(text, items);
    return orvik::AssLayout::Make(items, order, 1);
}

}  // namespace

TEST(AssReportCodec, LinesReadAndWrittenBack)
{
    struct Case {
        const char* layout;
        const char* data;
        std::vector<std::string> cells;   // from column 1
        const char* written;
    } cases[] = {
        {"W4_2:X4_2:Z1_2:", "W05/12/0/0/\tX01/02/0/0/\tZ01",
         {"Local", "Z1", "Z1-05", "X-12", "-", "-"}, "W05/12/0/0/\tX01/02/0/0/\tZ01"},
        {"W2_2:X2_2:Z1_2:", "W5/0/\tX81/0/\tZ81", {"IRC", "Z1", "Z1-05", "-"}, "W05/0/\tX01/0/\tZ81"},
        {"W2_2:X2_2:Z1_2:", "W7/0/\tX4/0/\tZ84", {"IRC", "Z2", "Z2-07", "-"}, "W07/0/\tX04/0/\tZ84"},
        // a slot of an unknown type keeps its code; a field of another letter is kept
        {"N8_8:W2_2:X2_2:Z1_2:", "NSALES\tW3/4/\tX10/02/\tZ02",
         {"Local", "X", "-03", "X-04"}, "NSALES\tW03/04/\tX10/02/\tZ02"},
        // an unreadable X value counts as Z1
        {"W1_2:X1_2:Z1_2:", "W9/\tXq/\tZ0", {"Local", "-", "Z1-09"}, "W09/\tX01/\tZ00"},
    };
    for (const Case& c : cases) {
        const orvik::AssLayout layout = layoutOf(c.layout, "ZXW");
        const orvik::AssRow row = orvik::ReadAssData(layout, c.data);
        EXPECT_EQ(std::vector<std::string>(row.Cells.begin() + 1, row.Cells.end()), c.cells) << c.data;
        EXPECT_EQ(orvik::WriteAssData(layout, row), c.written) << c.data;
    }
    // Columns follow the option: W before Z puts the slots first.
    const orvik::AssLayout wz = layoutOf("W4_2:X4_2:Z1_2:", "WXZ");
    EXPECT_EQ(wz.SlotColumn(), 1);
    EXPECT_EQ(wz.ModeColumn(), 5);
    EXPECT_EQ(layoutOf("W4_2:X4_2:Z1_2:", "ZXW").SlotColumn(), 3);
}

TEST(AssReportCodec, MovingASlotSavesTheNewOrder)
{
    const orvik::AssLayout layout = layoutOf("W4_2:X4_2:Z1_2:", "ZXW");
    orvik::AssRow row = orvik::ReadAssData(layout, "W05/12/0/0/\tX01/02/0/0/\tZ01");
    std::swap(row.Cells[3], row.Cells[4]);
    EXPECT_EQ(orvik::WriteAssData(layout, row), "W12/05/0/0/\tX02/01/0/0/\tZ01");
}

TEST(AssReportCodec, RowTypeAndModeRules)
{
    struct Case {
        std::vector<std::string> slots;
        const char* type;
    } cases[] = {
        {{"X-12", "Z1-05"}, "Z1"},
        {{"Z1-05", "Z2-07"}, "Z2"},
        {{"X-12"}, "X"},
        {{"-", "-"}, "-"},
        {{}, "-"},
        {{"Z2-8801", "X-8802"}, "Z2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orvik::AssRowType(c.slots), c.type);
    EXPECT_EQ(orvik::AssConvertSlot("Z1-05", true), "Z1-8805");
    EXPECT_EQ(orvik::AssConvertSlot("Z1-8805", false), "Z1-05");
    EXPECT_EQ(orvik::AssConvertSlot("-", true), "-");
    EXPECT_EQ(orvik::AssSlotText(" Z1 - 05 : DAILY SALES"), "Z1-05");
    const std::vector<std::string> names{"X-12:HOURLY", "Z1 - 05:DAILY", "Z1-8805:NETWORK DAILY"};
    EXPECT_EQ(orvik::AssNameOfSlot(names, "Z1-05"), "Z1 - 05:DAILY");
    EXPECT_EQ(orvik::AssNameOfSlot(names, "Z1-8805"), "Z1-8805:NETWORK DAILY");
    EXPECT_EQ(orvik::AssNameOfSlot(names, "Z2-01"), "");
    EXPECT_EQ(orvik::AssReportNames({"DAILY,0,1,2,Z1-05:DAILY", "OFF,3,0,0,Z1-06:OFF", "NET,8,0,0,X-12:NET"}),
              (std::vector<std::string>{"Z1-05:DAILY", "X-12:NET"}));
}
