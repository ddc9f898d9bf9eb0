/*
 * Pins down how a model's parameter text is read, from single lines up to whole files. The line
 * parsers come first; the fixture tests then load files made of such lines into a table and look
 * up codes and texts. Further tests evaluate flag conditions, option bits and field layouts, where
 * a layout may come from a table entry found by its code. The last ones read the section file
 * beside a model file and the numbered texts of an index.
 */
#include "app/core/paratable.h"

#include "coretestutil.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

using namespace orvik;
using coretest::Scratch;

TEST(ParaFile, DescriptorLines)
{
    int error = -1;
    TParaDat dat;
    ParseParaLine("#0701,701,1,120,4,T2_2:D3_3:", error, dat);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(dat.Code, 701);
    EXPECT_EQ(dat.Param2, 701);
    EXPECT_EQ(dat.Param3, 1);
    EXPECT_EQ(dat.RecBytes, 120);
    EXPECT_EQ(dat.RecCount, 4);
    EXPECT_EQ(dat.Layout, "T2_2:D3_3:");

    ParseParaLine("#0701,701,1,120,4,T2_2:D3_3:   ; comment, with commas", error, dat);
    EXPECT_EQ(dat.Layout, "T2_2:D3_3:");

    // 258 is 0x102, so one byte keeps 2. The unreadable fourth field becomes 0 without stopping
    // the parse, and text behind the layout's comma is dropped.
    ParseParaLine("#5001,300,258,x,10,N12_12:,extra", error, dat);
    EXPECT_EQ(dat.Param3, 2);       // low byte
    EXPECT_EQ(dat.RecBytes, 0);     // not a number
    EXPECT_EQ(dat.RecCount, 10);
    EXPECT_EQ(dat.Layout, "N12_12:");

    // The object still holds a RecCount of 10 from the line above, so the 0 shows that missing
    // fields are reset.
    ParseParaLine("#9002,1", error, dat);   // fewer fields
    EXPECT_EQ(dat.Code, 9002);
    EXPECT_EQ(dat.Param2, 1);
    EXPECT_EQ(dat.RecCount, 0);

    // Code 0 means no descriptor: the mark must stand in the first column, a comma must follow,
    // and the code must be a number other than 0.
    for (const char *notDescriptor : {" #0701,1,1,1,1,A1_1", "#110", "#0,1,1,1,1,A", "#abc,1", "%1000,x", ""}) {
        ParseParaLine(notDescriptor, error, dat);
        EXPECT_EQ(dat.Code, 0) << notDescriptor;
    }
}

TEST(ParaFile, ParameterLines)
{
    int error = -1;
    TPadDat dat;
    // Unlike a descriptor, a parameter may be indented. Only the first comma separates; later ones
    // belong to the text, which ends before the comment and its blanks.
    ParsePadLine("  %1320,0101,0102_0104,7001 ; the send list", error, dat);
    EXPECT_EQ(dat.Number, 1320);
    EXPECT_EQ(dat.Text, "0101,0102_0104,7001");
    ParsePadLine("%1000,Model A", error, dat);
    EXPECT_EQ(dat.Text, "Model A");
    ParsePadLine("#101", error, dat);
    EXPECT_EQ(dat.Number, 0);
    EXPECT_EQ(dat.Text, "");
    // The number runs to the first comma: without a comma the line is no parameter.
    for (const char *noParameter : {"%1000", "  %1000 ; no text", "%"}) {
        ParsePadLine(noParameter, error, dat);
        EXPECT_EQ(dat.Number, 0) << noParameter;
        EXPECT_EQ(dat.Text, "") << noParameter;
    }
    ParsePadLine("%1000,", error, dat);
    EXPECT_EQ(dat.Number, 1000);
    EXPECT_EQ(dat.Text, "");
}

TEST(ParaFile, LineWithoutCommaHidesNoLaterParameter)
{
    Scratch s;
    const std::string para = s.write("comma.pam", "%1000\r\n%1000,Real text\r\n%1001\r\n");
    EXPECT_EQ(GetParaTextFrom(para, 1000), "Real text");
    EXPECT_EQ(GetParaTextFrom(para, 1001), "");
}

// googletest builds a new fixture for each test and runs SetUp first, so a test that rewrites
// model.pam does not disturb the others.
class ParaFileTest : public ::testing::Test {
protected:
    Scratch s;
    std::string para;
    void SetUp() override
    {
        // Code 101 and parameter 1230 appear twice with different contents, so a lookup shows
        // which line it took. #110 has no comma and takes no table slot.
        para = s.write("model.pam",
                       "; a model\r\n"
                       "#0101,256,0,1,120,F1_2:\r\n"
                       "#110\r\n"
                       "#9001,0,2,40,1000,R6_6:N12_12:P6_2:F2_2:N4_0:\r\n"
                       "#0101,1,1,1,1,X1_1:\r\n"
                       "%1000,Sample model\r\n"
                       "%1230,1\r\n"
                       "%1230,0\r\n"
                       "%1150,SL:F5Pxxxxxx11,M1L\r\n");
    }
};

TEST_F(ParaFileTest, LoadAndLookups)
{
    ParaTable table{};
    table[5].Code = 77;   // stale entries are cleared
    ASSERT_EQ(LoadParaTable(para, table), 0);
    EXPECT_EQ(table[0].Code, 101);
    EXPECT_EQ(table[1].Code, 9001);
    EXPECT_EQ(table[2].Code, 101);   // duplicates kept in file order
    EXPECT_EQ(table[3].Code, 0);
    EXPECT_EQ(table[5].Code, 0);
    EXPECT_EQ(FindParaIndex(table, 9001), 1);
    EXPECT_EQ(FindParaIndex(table, 101), 0);
    EXPECT_EQ(FindParaIndex(table, 5001), -1);
    ASSERT_NE(FindParaDat(table, 101), nullptr);
    EXPECT_EQ(FindParaDat(table, 101)->Layout, "F1_2:");

    // The old entry must go. The list names 101 once although the table holds it twice, and
    // without the file's leading zero.
    std::vector<std::string> numbers{"junk"};
    EXPECT_EQ(LoadParaNumbers(para, numbers), 0);
    EXPECT_EQ(numbers, (std::vector<std::string>{"101", "9001"}));

    EXPECT_EQ(GetParaTextFrom(para, 1000), "Sample model");
    EXPECT_EQ(GetParaTextFrom(para, 1230), "1");   // the first line wins
    EXPECT_EQ(GetParaTextFrom(para, 4242), "");
    EXPECT_EQ(FindParaCode(para, 9001), "9001");
    EXPECT_EQ(FindParaCode(para, 612), "");
}

TEST_F(ParaFileTest, MissingFileAndEmptyFile)
{
    ParaTable table{};
    table[0].Code = 5;
    // Here 101 is the result for a missing file, unrelated to descriptor 101. The table is cleared
    // on this path too, so stale entries do not survive a failed load.
    EXPECT_EQ(LoadParaTable(s.path("none.pam"), table), 101);
    EXPECT_EQ(table[0].Code, 0);
    std::vector<std::string> numbers;
    EXPECT_EQ(LoadParaNumbers(s.path("none.pam"), numbers), 101);
    EXPECT_EQ(GetParaTextFrom(s.path("none.pam"), 1000), "");
    EXPECT_EQ(FindParaCode(s.path("none.pam"), 101), "");

    const std::string empty = s.write("empty.pam", "%1000,no descriptors\r\n");
    EXPECT_EQ(LoadParaTable(empty, table), 0);
    EXPECT_EQ(table[0].Code, 0);
}

TEST_F(ParaFileTest, MoreThan256DescriptorsFillTheTable)
{
    std::string bytes;
    for (int code = 1; code <= 300; ++code)
        bytes += "#" + std::to_string(code) + ",0,0,1,1,A1_1:\r\n";
    const std::string big = s.write("big.pam", bytes);
    ParaTable table{};
    // Slots 0 to 255 take codes 1 to 256. The other 44 descriptors are dropped and the result is
    // still 0, so it does not report a full table.
    EXPECT_EQ(LoadParaTable(big, table), 0);
    EXPECT_EQ(table[255].Code, 256);
    EXPECT_EQ(FindParaIndex(table, 257), -1);
}

TEST_F(ParaFileTest, ChangedFileIsReadAgain)
{
    // Without this first read nothing could be cached yet, and the second lookup would prove
    // nothing.
    EXPECT_EQ(GetParaTextFrom(para, 1000), "Sample model");
    // Same size, other content and time: the cache must notice.
    QFile f(QString::fromStdString(para));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray old = f.readAll();
    QByteArray changed = old;
    changed.replace("Sample model", "Sample_MODEL");
    // readAll left the position at the end, where writing would append.
    f.seek(0);
    f.write(changed);
    // Buffered bytes must reach the file before its time is set, or the write at close could move
    // the time again.
    f.flush();
    f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    f.close();
    EXPECT_EQ(GetParaTextFrom(para, 1000), "Sample_MODEL");
}

TEST(FlagConditions, TestFlagCondition)
{
    // A pattern lists eight bits from the highest down, with x for any value. Flag 12 is 0x81, or
    // 10000001, so a final 1 matches and a final 0 does not; flag 4 is 0x10, whose top bit is 0.
    auto flags = [](int n) { return n == 3 ? 0x80 : n == 12 ? 0x81 : n == 4 ? 0x10 : 0; };
    struct Case {
        const char *condition;
        bool result;
    } cases[] = {
        {"F3P1xxxxxxx", true},
        {"F4P1xxxxxxx", false},
        {"F12P1xxxxxx0", false},
        {"F12P1xxxxxx1", true},
        {"P0000xxxx", true},      // no F: the running value is 0
        {"P1xxxxxxx", false},
        {"F3", false},            // no pattern
        {"F0P1xxxxxxx", false},   // flag 0 ends the evaluation
        {"FP1xxxxxxx", false},    // no digits
        {"a F3 b P1xxxxxxx", true},
        {"F3P1xx", false},        // short pattern
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TestFlagCondition(c.condition, flags), c.result) << c.condition;
}

TEST(FlagConditions, OptionBitsAndMask)
{
    auto flags = [](int n) { return n == 7 ? 0x10 : 0xFF; };
    // Flag 7 is 0x10, or 00010000. The two marked places hold 1 and 0, which read together as
    // binary 10 give 2.
    EXPECT_EQ(ParaOptionBits("F7Pxxx11xxx", flags), 2);
    EXPECT_EQ(ParaOptionBits("F8Pxxxxxx11", flags), 3);
    EXPECT_EQ(ParaOptionBits("F8", flags), 0);
    EXPECT_EQ(ParaOptionBits("F0Pxxxxxx11", flags), 0);
    // The mask needs no flag value: a place marked 1 or 0 counts, an x does not. So xxxx11x0 gives
    // 00001101, or 0x0D.
    EXPECT_EQ(ParaOptionMask("F21P11110000"), 0xFF);
    EXPECT_EQ(ParaOptionMask("F21Pxxxx11x0"), 0x0D);
    EXPECT_EQ(ParaOptionMask("F21"), 0);
}

TEST(FieldLayouts, BothReaders)
{
    struct Case {
        const char *layout;
        int result;
        // Letter, count and width, in order of first appearance. A repeated letter adds its count
        // to the first entry: 8 + 4 = 12 for N.
        std::vector<std::tuple<char, int, int>> items;
    } cases[] = {
        {"N8_0:P3_2:N4_0:", 0, {{'N', 12, 0}, {'P', 3, 2}}},
        {"A10_2:A2_3", 0, {{'A', 12, 3}}},            // a repeat takes the new width
        {"A10_2:B5_0:A2_2", 0, {{'A', 12, 2}, {'B', 5, 0}}},
        {"T2_2:D3_3:", 0, {{'T', 2, 2}, {'D', 3, 3}}},
        {"A1_1:B7:C1_1", 38, {{'A', 1, 1}, {'B', 0, 0}}},   // no "_": stop with 38
        {"", 0, {}},
    };
    for (const auto &c : cases) {
        std::vector<ParaField> list;
        EXPECT_EQ(ParseFieldLayout(c.layout, list), c.result) << c.layout;
        ASSERT_EQ(list.size(), c.items.size()) << c.layout;
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].Letter, std::get<0>(c.items[i])) << c.layout;
            EXPECT_EQ(list[i].Count, std::get<1>(c.items[i])) << c.layout;
            EXPECT_EQ(list[i].Width, std::get<2>(c.items[i])) << c.layout;
        }
    }
    ParaTable table{};
    table[0].Code = 5001;
    table[0].Layout = "A10_2:A2_3";
    std::vector<ParaField> list;
    EXPECT_EQ(MakeParaFieldList(table, 7001, list), 34);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(MakeParaFieldList(table, 5001, list), 0);
    ASSERT_EQ(list.size(), 1u);
    // Width 3 comes from the second A item, so this path merges repeats too.
    EXPECT_EQ(list[0].Width, 3);
}

TEST(FieldLayouts, PlainReaderKeepsRepeats)
{
    struct Case {
        const char *layout;
        // The merging reader turns two L items into one with count 1 + 1 = 2 and width 3; the
        // plain one keeps them apart. Both stop with 38 at an item without an underscore, yet keep
        // its letter with count and width 0.
        int merging, plain;   // result codes
        std::vector<std::tuple<char, int, int>> mergedItems, plainItems;
    } cases[] = {
        {"N12_12:L8_2:", 0, 0, {{'N', 12, 12}, {'L', 8, 2}}, {{'N', 12, 12}, {'L', 8, 2}}},
        {"L1_2:N12_12:L1_3:", 0, 0, {{'L', 2, 3}, {'N', 12, 12}},
         {{'L', 1, 2}, {'N', 12, 12}, {'L', 1, 3}}},
        {"N12_12:P6", 38, 38, {{'N', 12, 12}, {'P', 0, 0}}, {{'N', 12, 12}, {'P', 0, 0}}},
        {"N12", 38, 38, {{'N', 0, 0}}, {{'N', 0, 0}}},
    };
    auto check = [](const std::vector<ParaField> &list, const std::vector<std::tuple<char, int, int>> &items) {
        ASSERT_EQ(list.size(), items.size());
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(std::make_tuple(list[i].Letter, int(list[i].Count), int(list[i].Width)), items[i]);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.layout);
        std::vector<ParaField> merged, plain;
        EXPECT_EQ(ParseFieldLayout(c.layout, merged), c.merging);
        EXPECT_EQ(ParseFieldLayoutPlain(c.layout, plain), c.plain);
        check(merged, c.mergedItems);
        check(plain, c.plainItems);
    }
}

TEST(PadFile, SectionsAndCaseInsensitiveName)
{
    Scratch s;
    // Model and MODEL differ in case, so on a case-sensitive file system only a search that
    // ignores case finds the second file.
    const std::string para = s.write("Model.pam", "#0101,0,0,1,1,F1_2:\r\n");
    s.write("MODEL.pad", "#101\r\n$0001,PLU\r\n\r\n$0002,Group\r\n#000\r\n#210\r\na,Open\r\n#000\r\n"
                         "#101\r\nsecond\r\n#000\r\n #150\r\n");
    const std::string pad = PadPathOf(para);
    EXPECT_TRUE(coretest::exists(pad)) << pad;
    // A section runs from its header to #000 and keeps blank lines. The first #101 section wins;
    // the text of the second is not added.
    EXPECT_EQ(ReadPadSection(pad, "#101"), (std::vector<std::string>{"$0001,PLU", "", "$0002,Group"}));
    EXPECT_EQ(ReadPadSection(pad, "#210"), (std::vector<std::string>{"a,Open"}));
    EXPECT_TRUE(ReadPadSection(pad, "#150").empty());   // " #150" is no header
    EXPECT_TRUE(ReadPadSection(s.path("none.pad"), "#101").empty());
}

TEST(ModelIndex, NumberedTexts)
{
    Scratch s;
    const std::string idx = s.write("para.idx", "; index\r\n#101:a:b:c:X.PAM:X.EDF\r\nT1:203,250 ; list\r\n"
                                                "T3:101/A,150\r\nT12:x\r\n");
    EXPECT_EQ(GetParaIdxTextFrom(idx, 1), "203,250");
    EXPECT_EQ(GetParaIdxTextFrom(idx, 3), "101/A,150");
    EXPECT_EQ(GetParaIdxTextFrom(idx, 4), "");
    EXPECT_EQ(GetParaIdxTextFrom(s.path("none"), 1), "");
    // The results follow whole groups of four digits: 0001 0001 gives 16 + 1, 101 has no full
    // group and takes the default, and the fifth digit of 11110 does not count.
    EXPECT_EQ(BinStrToIntDef("00010001", 0), 17);
    EXPECT_EQ(BinStrToIntDef("101", -5), -5);
    EXPECT_EQ(BinStrToIntDef("11110", 0), 15);
}
