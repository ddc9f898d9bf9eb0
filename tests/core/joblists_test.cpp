/*
 * Checks how layouts and job files turn into the lists and decimals that an editor shows. Layout
 * strings from tableOf become PLU field entries, which PluFilterFields then uses to cut values out
 * of PLU lines. The punctuation tests feed option texts to the parser through a fixture that
 * answers flag and media lookups from maps. The last tests write a job and a key name file to a
 * scratch folder, run DataList_Make over them and compare the resulting lists item by item.
 */
#include "app/core/charconv.h"
#include "app/core/joblists.h"
#include "app/core/plufilterfields.h"

#include "coretestutil.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace orvik;
using coretest::Scratch;

namespace {

// Fills the slots from index 0 without gaps, because readers of the table stop at the first empty
// entry. Nothing checks the number of entries, so it must not exceed the size of ParaTable.
ParaTable tableOf(std::initializer_list<std::pair<int, std::string>> entries)
{
    ParaTable table{};
    size_t i = 0;
    for (const auto &[code, layout] : entries) {
        table[i].Code = code;
        table[i].Layout = layout;
        table[i].RecCount = 10;
        ++i;
    }
    return table;
}

} // namespace

// Counts of a repeated letter are summed while the width stays that of its first occurrence: A10_2
// and A2_2 give one entry A with count 12 and width 2. The F of layout 101 does not show up, as
// only the PLU layouts contribute.
TEST(PluFieldTable, FirstWidthCountsAddUp)
{
    std::vector<PluParaEntry> list;
    EXPECT_EQ(MakePluParaList(tableOf({{101, "F1_2:"}, {9001, "A10_2:B5_0:A2_2"}}), list), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Letter, 'A');
    EXPECT_EQ(list[0].Count, 12);
    EXPECT_EQ(list[0].Width, 2);
    EXPECT_EQ(list[1].Letter, 'B');
    EXPECT_EQ(list[1].Count, 5);

    EXPECT_EQ(MakePluParaList(tableOf({{9010, "A10_2:A2_3"}}), list), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Width, 2);   // the first occurrence's width (the field list takes 3)

    // N12 lacks the "_width" part, so parsing ends there with code 38. N itself is already in the
    // list by then, but P, which comes after it, is not.
    EXPECT_EQ(MakePluParaList(tableOf({{9001, "R6_6:N12:P6_2"}}), list), 38);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].Letter, 'N');

    // The table ends at the first empty entry.
    ParaTable table = tableOf({{101, "F1_2:"}});
    // Slot 1 stays empty, so the layout in slot 2 is not reached. The list still holds R and N
    // from the call before, so this also shows that a call clears what it is given.
    table[2].Code = 9001;
    table[2].Layout = "R6_6:";
    EXPECT_EQ(MakePluParaList(table, list), 0);
    EXPECT_TRUE(list.empty());

    // The 120 letters 0x80 to 0xF7 all differ, so no counts merge and the list would outgrow its
    // limit. The surplus is dropped and the result is still 0.
    std::string many;
    for (int c = 0; c < 120; ++c)
        many += std::string(1, char(0x80 + c)) + "1_1:";
    EXPECT_EQ(MakePluParaList(tableOf({{9001, many}}), list), 0);
    EXPECT_EQ(list.size(), size_t(kPluParaMax));
}

// Runs MakePunctuationList against fixed flags and media records. run() zeroes only localMedia;
// table is passed on as the previous run in the same test left it.
class Punctuation : public ::testing::Test {
protected:
    // The patterns pick bits, highest first: Pxxxxxx11 takes the low two, giving 2 for flag 5 and
    // 3 for flag 7. In flag 6, 0x84, A1xxxxxxx finds bit 7 set and Pxxxxx1xx reads bit 2 as 1.
    std::map<int, int> flags{{5, 0x02}, {6, 0x84}, {7, 0x03}, {8, 0x00}};
    std::map<int, std::string> media{{1, "00/"}, {2, "01/00/"}, {3, "00/80/"}, {4, ""}};
    DecimalTable table{};
    int localMedia = 0;

    int run(const std::string &text)
    {
        localMedia = 0;
        return MakePunctuationList(
            text, [this](int n) { return flags.count(n) ? flags[n] : 0; },
            [this](int m, std::string &f) {
                // An absent record must be told apart from an empty one: record 9 makes the text
                // faulty (34), while record 4, present without data, reads as 0.
                if (!media.count(m))
                    return false;
                f = media[m];
                return true;
            },
            table, localMedia);
    }
};

// The PLU filters' values at the layout's widths: four-digit groups and
// categories of the large models, two-digit A/B groups of the classic ones,
// and lines the layout does not describe read up to their "/".
TEST(PluFilterFields, ValuesAtTheLayoutsWidths)
{
    // The "/1_2" after L describes the second half of a field such as L03/12, which Value returns
    // for index 1.
    std::vector<PluParaEntry> large, classic;
    ASSERT_EQ(MakePluParaList(tableOf({{9010, "R14_14:N16_16:L1_4:G1_4:K1_2:"}}), large), 0);
    ASSERT_EQ(MakePluParaList(tableOf({{9001, "R3_6:N12_12:L1_2:/1_2:M1_3:"}}), classic), 0);
    const PluFilterFields l(large), c(classic), none({});
    struct Case {
        const PluFilterFields &fields;
        const char *data;
        char letter;
        int index;
        // Empty optional when the line has no such field; an empty string when the field is there
        // but the asked part holds nothing, as with index 1 of "L12".
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {l, "R00000000000010\tNPLU 1\tL0012/\tG0003\tK0A", 'L', 0, "0012"},
        {l, "R00000000000010\tNPLU 1\tL0012/\tG0003\tK0A", 'G', 0, "0003"},
        {l, "R00000000000010\tNPLU 1\tL0012/\tG0003\tK0A", 'K', 0, "0A"},
        {l, "R10\tL5/0\tG3", 'L', 0, "5"},            // shorter than the width
        {l, "R10\tL12/3\tG45", 'G', 0, "45"},
        {l, "R10\tL001234/\tK0A0B", 'L', 0, "0012"},  // cut to the width
        {l, "R10\tL001234/\tK0A0B", 'K', 0, "0A"},
        {l, "R10\tNLG\tK00", 'L', 0, std::nullopt},    // a name holding the letter is no field
        {l, "R10\tN", 'K', 0, std::nullopt},
        {l, "R10\tL\tG", 'G', 0, ""},
        {c, "R000010\tNPLU 1\tL03/12\tM000", 'L', 0, "03"},
        {c, "R000010\tNPLU 1\tL03/12\tM000", 'L', 1, "12"},
        {c, "R5\tNAPPLE\tL1/12", 'L', 1, "12"},
        {c, "R5\tNAPPLE\tL12", 'L', 1, ""},
        {none, "R10\tL12345/6\tK0A", 'L', 0, "12345"},
        {none, "R10\tL12345/6\tK0A", 'L', 1, "6"},
    };
    for (const Case &t : cases)
        EXPECT_EQ(t.fields.Value(t.data, t.letter, t.index), t.value) << t.data << " " << t.letter << t.index;
}

TEST_F(Punctuation, LocalCurrencyAndMedia)
{
    EXPECT_EQ(run(""), 101);
    EXPECT_EQ(run("SL:F5Pxxxxxx11,M1L"), 0);
    EXPECT_EQ(table[0].Used, 1);
    EXPECT_EQ(table[0].Decimals, 2);
    EXPECT_EQ(table[1].Used, 1);
    EXPECT_EQ(table[1].Decimals, 2);
    EXPECT_EQ(localMedia, 1);
    EXPECT_EQ(table[2].Used, 0);
}

TEST_F(Punctuation, AlternativesAndEuro)
{
    // For M2, flag 7 offers 3 decimals, but byte 1 of media record 2 is 01, so the selector is 1.
    // That matches U1 rather than F0, and the E clause supplies 1 decimal.
    const std::string text = "TL:F5Pxxxxxx11,E:F6A1xxxxxxx:F6Pxxxxx1xx,"
                             "M2:F7Pxxxxxx11:D2-1Pxxxxxxx1:F0:U1,"
                             "M3:F7Pxxxxxx11:F8Pxxxxxx11:F5:F6,"
                             "M4:F7Pxxxxxx11:D3-2Pxxxxxx11:F0:F2,"
                             "M:F7Pxxxxxx11:F8Vxxxxxxxx:F0,";
    EXPECT_EQ(run(text), 0);
    EXPECT_EQ(table[0].Decimals, 2);
    EXPECT_EQ(table[2].Decimals, 1);   // selector 1 takes the euro decimals
    EXPECT_EQ(table[3].Decimals, 2);   // no alternative matches: local decimals
    EXPECT_EQ(table[4].Decimals, 3);   // media 3 byte 2 is 80: the pattern selects 0, and F0 matches
    EXPECT_EQ(table[1].Decimals, 3);   // "M" without a number is media 1
    EXPECT_EQ(localMedia, 0);
}

TEST_F(Punctuation, FaultyConditions)
{
    // The lookup has no way to report a failure for a flag, so the 34 comes from the parser
    // rejecting number 0 itself. Entry 0 is still marked used, with 0 decimals.
    EXPECT_EQ(run("SL:F0Pxxxxxx11"), 34);
    EXPECT_EQ(table[0].Used, 1);
    EXPECT_EQ(table[0].Decimals, 0);
    EXPECT_EQ(run("SL:D9-1Pxxxxxxx1"), 34);   // no media record 9
    EXPECT_EQ(run("SL:D4-1Pxxxxxxx1,M1L"), 0); // a record without F gives 0
    EXPECT_EQ(run("SL:Q5Pxxxxxx11"), 34);
    // A pattern cut short is no fault: its condition reads 0.
    for (const char *shortPattern : {"SL:F5Pxx", "SL:F5P", "SL:F5Axxxxxx1", "SL:F5V11"}) {
        EXPECT_EQ(run(shortPattern), 0) << shortPattern;
        EXPECT_EQ(table[0].Used, 1) << shortPattern;
        EXPECT_EQ(table[0].Decimals, 0) << shortPattern;
    }
    EXPECT_EQ(run("SL:F5Pxxxxxx11,M150:F7Pxxxxxx11:F8Pxxxxxx11:F0,"), 0);   // beyond the table: not stored
    EXPECT_EQ(table[100].Used, 0);
}

TEST_F(Punctuation, FixedUnits)
{
    // Here the parts follow each other without separators. A00000011 compares all eight bits, so
    // it holds for flag 7 (0x03), whereas A00000000 does not.
    EXPECT_EQ(run("UL:F05Pxxxxxx11,E:F06A1xxxxxxx:F06Pxxxxx1xx,M2:F07A00000011E,M3:F07A00000011CF07Pxxxxxx11,M4:F07A00000000CF07Pxxxxxx11,"), 0);
    EXPECT_EQ(table[0].Decimals, 2);
    EXPECT_EQ(table[2].Decimals, 1);   // condition true and the euro flag set
    EXPECT_EQ(table[3].Decimals, 3);   // condition true: the unit after "C" gives the decimals
    EXPECT_EQ(table[4].Decimals, 2);   // condition false: local decimals
}

TEST(ListTexts, ButtonCodesAndDecimals)
{
    // The four hex digits are two bytes, low byte first: 3412 is 0x1234, or 4660. Short results
    // are padded to four digits, longer ones such as 65535 stay whole.
    EXPECT_EQ(ButtonCodeText("3412"), "4660");
    EXPECT_EQ(ButtonCodeText("0100"), "0001");
    EXPECT_EQ(ButtonCodeText(""), "0000");
    EXPECT_EQ(ButtonCodeText("0000"), "0000");
    EXPECT_EQ(ButtonCodeText("FFFF"), "65535");
    EXPECT_EQ(FormatDecimalText("1500", 3), "1.500");
    // Zeros are added until one digit stands before the point, and surplus leading zeros go: "5"
    // becomes 0.05 and "000123" becomes 1.23.
    EXPECT_EQ(FormatDecimalText("5", 2), "0.05");
    EXPECT_EQ(FormatDecimalText("000123", 2), "1.23");
    EXPECT_EQ(FormatDecimalText("000012", 2), "0.12");
    EXPECT_EQ(FormatDecimalText("", 0), "0");
    EXPECT_EQ(FormatDecimalText("0042", 0), "42");
}

TEST(DataLists, OnePassOverTheJob)
{
    Scratch s;
    const ParaTable table = tableOf({{101, "F1_2:"}, {405, "N16_16:"}, {415, "N12_12:"}, {7004, "N12_12:"},
                                     {7010, "N16_16:J4_4:"}, {9001, "R6_6:N12_12:"}, {5161, "C2_4:E2_4:"},
                                     {5162, "C2_4:E2_4:"}, {8001, "N12_12:"}});
    const std::string edfPath = s.write("job.edf", coretest::edf({
        "0101:1/80", "0101:2/0F",
        "0405:1/MSG1", "0405:2/MSG2", "0405:3/MSG3",
        "0415:3/DRINKS", "0415:12/FOOD",
        "7004:1/NLOOK1", "7004:2/NLOOK2",
        "7010:5/NABC\tJ1500", "7010:12/NKG\tJ2",
        "9001:R000010\tNCOFFEE\x7F", "9001:R000020\tNTEA",
        "5161:1/C0500\tE3412", "5161:2/C0112\tE0100", "5161:3/CFFFF\tE", "5161:4/C0500\tE0001",
        "5162:1/C0100\tE0200", "5162:2/C0100\tE0300", "5162:3/C0100\tE0400",
    }));
    // Lines starting with "#" bound the sections, and "$" precedes a hexadecimal key code and its
    // name. Code 0005 occurs twice on purpose, and one line has no code at all.
    const std::string pad = s.write("model.PAD", "#101\r\n$0005,Cash\r\n$1200,LookUp\r\n\r\n#000\r\n"
                                                 "#109\r\n$0005,Dup\r\n$0009,Shift\r\nno dollar\r\n#000\r\n");
    CharMaps chars;
    chars.ReadEcrCharFile("", 101);
    DataLists lists;
    DataListOptions opt;
    opt.model = 101;
    opt.option1361 = 1;
    int rangeMax = -1;
    opt.setRange = [&](int, int max) { rangeMax = max; };
    DataList_Make(lists, table, edfPath, pad, chars, opt);

    // The maximum equals the 20 record lines written above; the trailer is not counted.
    EXPECT_EQ(rangeMax, 20);
    EXPECT_EQ(lists.SysFlagList.items, (std::vector<std::string>{"80", "0F"}));
    EXPECT_EQ(lists.SuppMessList.items, (std::vector<std::string>{"----------", "MSG1", "MSG3"}));
    // Categories are numbered one below their record, after a fixed "0": record 3 gives 02 and
    // record 12 gives 011. Stock rates below keep the record number, padded to two digits.
    EXPECT_EQ(lists.CategoryList.items, (std::vector<std::string>{"----------", "02 - DRINKS", "011 - FOOD"}));
    EXPECT_EQ(lists.StockRateList.items, (std::vector<std::string>{"----------", "05 - 1.500 ABC", "12 - 0.002 KG"}));
    EXPECT_EQ(lists.PluNameList.items, (std::vector<std::string>{"COFFEE_", "TEA"}));
    EXPECT_EQ(lists.PluCodeList.items, (std::vector<std::string>{"000010", "000020"}));
    // "made" depends on the layout being in the table, not on records being found: 8001 has a
    // layout but no lines, so its list holds just the header.
    EXPECT_TRUE(lists.GroupANameList.made);
    EXPECT_EQ(lists.GroupANameList.items.size(), 1u);   // header only
    EXPECT_FALSE(lists.ClerkNameList.made);             // 7001 is not in the table
    EXPECT_FALSE(lists.MainGroupNameList.made);

    EXPECT_EQ(lists.GButtonFuncList1.items, (std::vector<std::string>{"4660", "0001", "0000"}));
    EXPECT_EQ(lists.GButtonFuncList2.items, (std::vector<std::string>{"0002", "0003"}));   // record 3 > last index 2
    // Cash keeps code 0005 against the later Dup, and Shift is taken although it stands in section
    // 109 while the model is 101.
    EXPECT_EQ(lists.GButtonFuncList4.items, (std::vector<std::string>{"Cash", "LookUp", "LookUp", "Shift"}));
    // 4609 is 0x1201, which is C0112 read low byte first, and 4608 is 0x1200. Only $1200 is in the
    // key name file, yet both carry the name LookUp.
    EXPECT_EQ(lists.GButtonFuncList5.items, (std::vector<std::string>{"5", "4609", "4608", "9"}));

    lists.Free();
    EXPECT_FALSE(lists.PluNameList.made);
    EXPECT_TRUE(lists.PluNameList.items.empty());
}

TEST(DataLists, LargeSeriesHeadersAndMissingJob)
{
    Scratch s;
    const ParaTable table = tableOf({{415, "N12_12:"}, {8003, "N12_12:"}, {9010, "R14_14:N16_16:g1_4:"}});
    CharMaps chars;
    chars.ReadEcrCharFile("", 203);
    DataLists lists;
    // setRange is left unset here, so DataList_Make has to work without a progress callback.
    DataListOptions opt;
    opt.model = 203;
    opt.pluGFieldUsed = true;
    DataList_Make(lists, table, s.path("none.edf"), "", chars, opt);
    EXPECT_TRUE(lists.CategoryList.made);
    EXPECT_TRUE(lists.CategoryList.items.empty());      // no header on the large series
    EXPECT_TRUE(lists.MainGroupNameList.items.empty());
    EXPECT_TRUE(lists.PluGFieldList.made);

    const std::string edfPath = s.write("k.edf", coretest::edf({"9010:R00000000000010\tNCAKE\tg0012"}, 203));
    // Free resets both the items and the made marks, so the second pass starts from empty lists.
    lists.Free();
    DataList_Make(lists, table, edfPath, "", chars, opt);
    EXPECT_EQ(lists.PluGFieldList.items, (std::vector<std::string>{"0012"}));
    EXPECT_EQ(lists.PluNameList.items, (std::vector<std::string>{"CAKE"}));
}
