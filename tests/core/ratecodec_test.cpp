// Record lines of the numeric setting tables and the table plan, and their
// grid cells.
#include "app/core/ratecodec.h"
#include "coretestutil.h"

#include <gtest/gtest.h>

using namespace orvik;

namespace {

// A table of the code on a model (201: large series, 101: classic).
RateTable table(int code, int model, int bytes, const std::string& layout, bool option1170 = false,
                int priceDecimals = 2)
{
    TParaDat d;
    d.Code = code;
    d.RecBytes = bytes;
    d.RecCount = 10;
    d.Layout = layout;
    // The table is made from a pointer to a local, so the returned RateTable must not hold on to
    // it.
    return MakeRateTable(code, model, &d, option1170, priceDecimals);
}

const CharMaps& chars()
{
    // Built on the first call and shared by the tests after that.
    static CharMaps c;
    return c;
}

}  // namespace

TEST(RateCodec, LinesToCellsAndBack)
{
    // Each case reads a stored line into cells, may change the last cell, and writes the cells
    // back; an unedited row must reproduce its stored data.
    struct Case {
        const char* what;
        RateTable t;
        std::string data;                // stored
        std::vector<std::string> cells;  // shown
        std::string edited;              // typed into the value cell ("" keeps it)
        std::string written;
    };
    // Tare 012340 with two decimals is 123.40, but the large series shows 123.4; the hidden last
    // digit returns as 0 when 123.5 is written as 012350. Ages are hexadecimal: 1E shows as 30,
    // and 31 is written as 1F, padded to the table's digits. A typed value that is too long loses
    // its front digits, so 123.45 in four places becomes 2345.
    const std::vector<Case> cases = {
        {"amount, D = 8", table(502, 101, 4, "L8_2:"), "00001000", {"10.00"}, "12.50", "00001250"},
        {"amount on the large series, D = bytes", table(502, 203, 8, "L8_99:"), "00000150", {"1.50"}, "", "00000150"},
        {"pay rate with its name", table(611, 203, 8, "N12_12:L8_2:"), "NDAY\tL00000975", {"DAY", "9.75"}, "",
         "NDAY\tL00000975"},
        {"tare: hidden digit", table(610, 203, 6, "L6_2:"), "012340", {"123.4"}, "123.5", "012350"},
        {"tare with option 1170 keeps every digit", table(610, 203, 6, "L6_3:", true), "012340", {"12.340"}, "",
         "012340"},
        {"tare on a classic model keeps every digit", table(610, 101, 3, "L6_2:"), "012340", {"123.40"}, "",
         "012340"},
        {"age, D = 2", table(703, 203, 2, "L2_0:H2_0:"), "1E", {"30"}, "", "1E"},
        {"age, D = 4", table(703, 101, 2, "L2_0:H2_0:"), "001E", {"30"}, "31", "001F"},
        {"a longer value keeps its last digits", table(502, 101, 2, "L4_2:"), "0100", {"1.00"}, "123.45", "2345"},
        {"a blank counts as 0", table(502, 101, 2, "L4_0:"), "0001", {"1"}, "1 2", "0102"},
        {"309 empty writes zeros", table(309, 101, 2, "L4_0:"), "0007", {"7"}, "", "0007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RateRow row = RateCells(c.t, c.data, chars());
        EXPECT_TRUE(row.Valid);
        EXPECT_EQ(row.Cells, c.cells);
        std::vector<std::string> cells = row.Cells;
        if (!c.edited.empty())
            cells[cells.size() - 1] = c.edited;
        EXPECT_EQ(RateData(c.t, cells, chars()), c.written);
    }
    // The order number's empty value.
    EXPECT_EQ(RateData(table(309, 101, 2, "L4_0:"), {""}, chars()), "0000");
}

TEST(RateCodec, NamesTagEveryLineAndPlainTablesStayUntagged)
{
    const RateTable plain = table(503, 101, 4, "L8_2:");
    const RateTable named = table(611, 101, 8, "N12_12:L8_2:");
    EXPECT_EQ(RateData(plain, {"3.00"}, chars()), "00000300");
    // On the classic model 8 bytes make 16 digits, so 3.00 is 300 padded to that width. A table
    // with a name tags both fields; one without writes bare digits.
    EXPECT_EQ(RateData(named, {"NIGHT", "3.00"}, chars()), "NNIGHT\tL0000000000000300");
    // An empty name still writes its tag, which keeps the two-field form.
    EXPECT_EQ(RateData(named, {"", "0.00"}, chars()), "N\tL0000000000000000");
    EXPECT_EQ(named.ColumnOf('N'), 1);
    EXPECT_EQ(named.ColumnOf('L'), 2);
    // A letter of no column leaves the columns in order.
    const RateTable other = table(611, 101, 8, "N12_12:J4_4:L8_2:");
    // The J item adds no column. The count of 3 is one more than the two cells, in line with N
    // being column 1.
    EXPECT_EQ(other.ColumnCount(), 3);
    EXPECT_EQ(RateCells(other, "NEVE\tL0000000000000450", chars()).Cells,
              (std::vector<std::string>{"EVE", "4.50"}));
}

// A line of tagged fields: the value ends at its TAB, an edited row keeps
// the fields the window does not edit and the digits its value was read
// with, and no field the layout lacks is added.
TEST(RateCodec, TaggedLinesKeepTheFieldsTheWindowDoesNotEdit)
{
    const RateTable rate = table(603, 210, 20, "N16_16:L6_2:F1_2:");
    const std::string read = "NRATE 1\tL001250\tF00/";
    EXPECT_EQ(RateCells(rate, read, chars()).Cells, (std::vector<std::string>{"RATE 1", "12.50"}));
    EXPECT_TRUE(RateCells(rate, read, chars()).Valid);
    // The stored value had six digits, so 100.00 is written as 010000 and not at the width 20
    // bytes would give; F00/ is copied from the line as read.
    EXPECT_EQ(RateData(rate, {"RATE 1", "100.00"}, chars(), false, read), "NRATE 1\tL010000\tF00/");
    EXPECT_EQ(RateData(rate, {"TEN", "12.50"}, chars(), false, read), "NTEN\tL001250\tF00/");

    // Without an L item the name is the only cell, so the value cannot be edited here.
    const RateTable noValue = table(603, 101, 16, "N12_12:R3_4:F1_2:");
    EXPECT_EQ(RateData(noValue, {"TEN OFF"}, chars(), false, "NRATE 1\tR0010/0020/0030\tF05"),
              "NTEN OFF\tR0010/0020/0030\tF05");
    // A line in the plain form gets the name alone.
    EXPECT_EQ(RateData(noValue, {"TEN OFF"}, chars(), false, "0000"), "NTEN OFF");
    // A value field the line lacks goes where the layout has it.
    EXPECT_EQ(RateData(rate, {"R", "1.00"}, chars(), false, "NR\tF01/"), "NR\tL00000000000000000100\tF01/");
}

TEST(RateCodec, DecimalsCodesAndCaps)
{
    // Layout widths 98 and 99 are not decimal counts themselves: 98 gives 2, or 3 with the option,
    // and 99 takes the price decimals passed in.
    EXPECT_EQ(table(601, 101, 3, "L6_98:").ValueDecimals, 2);
    EXPECT_EQ(table(601, 101, 3, "L6_98:", true).ValueDecimals, 3);
    EXPECT_EQ(table(502, 101, 4, "L8_99:", false, 0).ValueDecimals, 0);
    EXPECT_EQ(table(502, 101, 4, "L8_99:", false, 3).ValueDecimals, 3);
    EXPECT_EQ(table(502, 101, 4, "L8_99:").ValueDigits, 8);
    // The last L item holds.
    EXPECT_EQ(table(502, 101, 4, "L6_1:L8_3:").ValueDecimals, 3);

    struct Cap {
        int code, model;
        double typed, shown;
    };
    for (const Cap& c : {Cap{603, 203, 150, 100}, Cap{604, 203, 100.5, 100}, Cap{603, 203, 99, 99},
                         Cap{603, 101, 150, 150}, Cap{309, 101, 300, 255}, Cap{309, 203, 255, 255},
                         Cap{502, 203, 900, 900}}) {
        SCOPED_TRACE(c.code);
        const RateTable t = table(c.code, c.model, 5, "L5_2:");
        double v = c.typed;
        // The call changes v in place and returns true just when it did: 603 on model 203 lowers
        // 150 to 100, while 99 stays and gives false.
        EXPECT_EQ(CapRateValue(t, v), c.typed != c.shown);
        EXPECT_EQ(v, c.shown);
    }
    // 603 capped on a 5-byte large model, kept on a 3-byte classic one.
    EXPECT_EQ(RateData(table(603, 203, 5, "L5_2:"), {"100.00"}, chars()), "10000");
    // No cap applies here, so 150.00 keeps its value and fills the six digits of 3 bytes.
    EXPECT_EQ(RateData(table(603, 101, 3, "L6_2:"), {"150.00"}, chars()), "015000");
}

TEST(RateCodec, AValueThatIsNoNumberIsShownAndWrittenAsStored)
{
    struct Case {
        RateTable t;
        std::string data;
    };
    for (const Case& c : {Case{table(502, 101, 4, "L8_2:"), "12A4"}, Case{table(502, 101, 4, "L8_2:"), ""},
                          Case{table(610, 203, 6, "L6_2:"), "01X340"}, Case{table(703, 203, 2, "L2_0:H2_0:"), "ZZ"}}) {
        SCOPED_TRACE(c.data);
        const RateRow row = RateCells(c.t, c.data, chars());
        EXPECT_FALSE(row.Valid);
        ASSERT_EQ(row.Cells.size(), 1u);
        EXPECT_EQ(row.Cells[0], c.data);
        // With the last argument true the value cell is written as it stands, with no parsing or
        // padding.
        EXPECT_EQ(RateData(c.t, row.Cells, chars(), true), c.data);
    }
    // With a name the name part is written from its cell, the value as stored.
    const RateTable named = table(611, 203, 8, "N12_12:L8_2:");
    const RateRow row = RateCells(named, "NDAY\tL12?4", chars());
    EXPECT_FALSE(row.Valid);
    EXPECT_EQ(RateData(named, {"NOON", row.Cells[1]}, chars(), true), "NNOON\tL12?4");
}

TEST(RateCodec, TablePlanEntriesAndLocations)
{
    const RateTable plan = table(612, 203, 3, "T1_2:S1_2:G1_2:");
    EXPECT_EQ(RateCells(plan, "T12\tS4\tG3", chars()).Cells, (std::vector<std::string>{"12", "4", "3"}));
    EXPECT_EQ(PlanData(SplitPlanData("T12\tS4\tG3")), "T12\tS4\tG3");
    PlanEntry e = SplitPlanData("T0\tS0\tG0");
    // Only S is replaced; T and G keep what the split found.
    e.S = "4";
    EXPECT_EQ(PlanData(e), "T0\tS4\tG0");

    // The name is the N field, or the whole text when it has no tag.
    EXPECT_EQ(LocationName("NTERRACE\tF00"), "TERRACE");
    EXPECT_EQ(LocationName("GARDEN"), "GARDEN");
    EXPECT_EQ(LocationName(""), "");

    coretest::Scratch dir;
    std::string edf = "0416:1/NHALL\tF00\r\n0416:2/BAR\r\n0101:1/00\r\n";
    for (int n = 1; n <= 600; ++n)
        edf += "0612:" + std::to_string(n) + "/T" + std::to_string(n % 7) + "\tS1\tG0\r\n";
    // Record n lands in entry n - 1, so record 600 gives entry 599 with 600 % 7 = 5. The literal
    // is split after \x1a because the hex escape would otherwise take in the digits 0203.
    edf += "0612:0/T9\tS9\tG9\r\n0612:617/T9\tS9\tG9\r\n\x1a" "0203";
    const std::string path = dir.write("plan.edf", edf);
    int calls = 0;
    const TablePlanData data = ReadTablePlan(path, true, [&calls](int, int) { ++calls; });
    ASSERT_EQ(data.Entries.size(), size_t(kPlanLines));
    EXPECT_EQ(data.Entries[0], "T1\tS1\tG0");
    EXPECT_EQ(data.Entries[599], "T5\tS1\tG0");
    EXPECT_EQ(data.Entries[600], kPlanEmpty);
    EXPECT_EQ(data.Entries[615], kPlanEmpty);
    EXPECT_EQ(data.Locations, (std::vector<std::string>{"HALL", "BAR"}));
    EXPECT_GT(calls, 0);
    // False as the second argument leaves the location list empty although the file has 0416
    // records.
    EXPECT_TRUE(ReadTablePlan(path, false).Locations.empty());
}
