// Record encodings of the touch screens, the button list and the default tables.
#include "touchfixture.h"

#include "editors/touch/core/btndatalist.h"
#include "editors/touch/core/lookupplulist.h"
#include "editors/touch/core/touchcodec.h"
#include "editors/touch/core/touchlayout.h"
#include "editors/touch/core/touchstate.h"

#include <gtest/gtest.h>

using namespace touch;
using touchtest::pad16;

// Sw4 and ReadSw4 put the low byte first: 0x1234 is split into 12 and 34 and written as "3412".
// Read back the same way, "0001" has low byte 00 and high byte 01, which gives 256.
TEST(TouchCodec, SwappedHexAndSizes)
{
    EXPECT_EQ(Sw4(0x0102), "0201");
    EXPECT_EQ(Sw4(0x1234), "3412");
    EXPECT_EQ(ReadSw4("3412"), 0x1234);
    EXPECT_EQ(ReadSw4("0001"), 256);
    EXPECT_EQ(ReadSw4("0100"), 1);
    // A bad digit or a text shorter than four digits reads as 0, so a caller cannot tell either
    // from a stored zero.
    EXPECT_EQ(ReadSw4("zz00"), 0);
    EXPECT_EQ(ReadSw4("12"), 0);
    EXPECT_EQ(Hex2(5), "05");
    // Two digits are a minimum, not a limit: a larger value keeps its upper digits.
    EXPECT_EQ(Hex2(0x1BD), "1BD");
    // 0x88 x 0x6F on 68 x 37 cells: two wide, three high.
    EXPECT_EQ(SizeDataToBtnType("H0000\tV0000\tI88\tW6F", 68, 37), 0x23);
    // A good size puts the width in the high digit and the height in the low one: 136 / 68 = 2 and
    // 111 / 37 = 3 give 0x23. A zero or unreadable size gives 0, which is no key size.
    EXPECT_EQ(SizeDataToBtnType("I00\tW6F", 68, 37), 0);
    EXPECT_EQ(SizeDataToBtnType("Ixx\tW6F", 68, 37), 0);
}

TEST(TouchCodec, PluGField)
{
    // The g field is replaced where it stands and the fields after it survive; a line without one
    // gets it appended.
    EXPECT_EQ(SetPluGField("R10\tNA\tg0003\tZ1", 12), "R10\tNA\tg0012\tZ1");
    EXPECT_EQ(SetPluGField("R10\tNA", 7), "R10\tNA\tg0007");
}

TEST(TouchCodec, PluFilterRule)
{
    // Kitchen printer t is bit 8 - t of the mask: 0A names printers 5 and 7.
    for (int t = 1; t <= 8; ++t)
        EXPECT_EQ(PluFilterMatches(PluFilterKind::KitchenPrinter, "0A", t), t == 5 || t == 7) << t;
    // Printer 0 asks for an empty mask, so any set bit rules the line out. An unreadable mask is
    // no match either, rather than counting as 00.
    EXPECT_TRUE(PluFilterMatches(PluFilterKind::KitchenPrinter, "00", 0));
    EXPECT_FALSE(PluFilterMatches(PluFilterKind::KitchenPrinter, "80", 0));
    EXPECT_TRUE(PluFilterMatches(PluFilterKind::KitchenPrinter, "80", 1));
    EXPECT_FALSE(PluFilterMatches(PluFilterKind::KitchenPrinter, "x", 0));
    EXPECT_TRUE(PluFilterMatches(PluFilterKind::Group, "5", 5));
    EXPECT_TRUE(PluFilterMatches(PluFilterKind::Category, "0", 0));
    // Empty or non-numeric text does not stand for number 0, though a written "0" does.
    EXPECT_FALSE(PluFilterMatches(PluFilterKind::Group, "", 0));
    EXPECT_FALSE(PluFilterMatches(PluFilterKind::Group, "a", 0));
}

TEST(TouchCodec, ButtonNamesRoundTrip)
{
    touchtest::TouchJob job({}, {});
    struct Case {
        std::string name;
        const char *caption;
        bool large;
    };
    // The fill byte 0x60 ends the caption, and 0xFF in the sixteenth byte marks it large without
    // becoming part of the text.
    const Case cases[] = {
        {pad16("ABC"), "ABC", false},
        {pad16("ABC", '\x60', 15) + "\xFF", "ABC", true},
        {pad16("AB  "), "AB", false},
        {std::string(16, '\x60'), "", false},
    };
    for (const auto &c : cases) {
        bool large = false;
        EXPECT_EQ(EdfNameToBtnCaption(c.name, large), c.caption);
        EXPECT_EQ(large, c.large);
        // Reading drops the trailing blanks of "AB  ", so the caption alone cannot give the stored
        // name back; this row is checked in one direction only.
        if (std::string(c.caption) != "AB") {
            EXPECT_EQ(BtnCaptionToEdfName(c.caption, c.large, 16), c.name);
        }
    }
    EXPECT_EQ(BtnCaptionToEdfName("A VERY LONG CAPTION TEXT", false, 16), "A VERY LONG CAPT");

    // Kanji mode 99: a wide character, its double-width code and the blank stay.
    orvik::jobState().KanjiMode = 99;
    // The mode is held in two places, and both are set so that they agree.
    orvik::jobTables().Chars.KanjiMode = 99;
    bool large = false;
    const std::string wide = std::string("\xB0\xA1\x7F ") + std::string(12, '\x60');
    const std::string kept = EdfNameToBtnCaption(wide, large);
    // Four of the 16 bytes remain: two for the wide character, one for the width code and the
    // blank. The 12 fill bytes go.
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept.substr(0, 2), "\xB0\xA1");
    EXPECT_EQ(kept.back(), ' ');
    // Mode 99 by itself does not keep trailing blanks; after plain letters they are still dropped.
    EXPECT_EQ(EdfNameToBtnCaption("AB  " + std::string(12, '\x60'), large), "AB");
    // Mode 99 must not carry over into tests that run later in the same process.
    orvik::jobState().KanjiMode = 0;
    orvik::jobTables().Chars.KanjiMode = 0;
}

TEST(TouchButtons, ListFindsFirstAndKeepsIndexes)
{
    TBtnDataList list;
    TBtnData a;
    a.Code = 300;
    a.SKey = "10";
    a.ListName = "first";
    list.BtnDataAdd(a);
    a.ListName = "second";
    // A code that is already listed is accepted again, and the entry goes behind the earlier one.
    list.BtnDataAdd(a);
    a.Code = 301;
    a.SKey = "20";
    a.ListName = "third";
    list.BtnDataAdd(a);
    TBtnData found;
    ASSERT_TRUE(list.BtnDataFindCode(300, found));
    EXPECT_EQ(found.ListName, "first");
    ASSERT_TRUE(list.BtnDataFindName("20", found));
    EXPECT_EQ(found.ListName, "third");
    // BtnDataFindName compares the whole SKey, not ListName, so the beginning of a key finds
    // nothing.
    EXPECT_FALSE(list.BtnDataFindName("2", found));
    // Recoding entry 0 uncovers the duplicate: the next search for 300 reaches entry 1.
    list.SetCode(0, 999);
    ASSERT_TRUE(list.BtnDataFindCode(300, found));
    EXPECT_EQ(found.ListName, "second");
    EXPECT_EQ(list.BtnDataItem(7), nullptr);
    list.BtnDataGet(9, found);   // out of range: unchanged
    EXPECT_EQ(found.ListName, "second");
    const auto names = list.BtnDataFillStrings();
    ASSERT_EQ(names.size(), 3u);
    // The number in each pair is the entry's index in the list.
    EXPECT_EQ(names[2], (std::pair<std::string, int>("third", 2)));
}

TEST(TouchLayouts, DefaultTablesAndImageSets)
{
    // Cells run up each column from the bottom, so index i is column i / 13 + 1, row 13 - i % 13:
    // 12 is (1, 1) and 13 is (2, 13). The 6 * 13 = 78 cells end at index 77, and column 0 marks an
    // unused entry.
    const LayoutTable &reg = DefaultLayout(LayoutKind::Column6x13);
    EXPECT_EQ(reg[0].col, 1);
    EXPECT_EQ(reg[0].row, 13);
    EXPECT_EQ(reg[12].col, 1);
    EXPECT_EQ(reg[12].row, 1);
    EXPECT_EQ(reg[13].col, 2);
    EXPECT_EQ(reg[13].row, 13);
    EXPECT_EQ(reg[78].col, 0);   // beyond the cells
    const LayoutTable &cs = DefaultLayout(LayoutKind::Column11x9);
    EXPECT_EQ(cs[98].col, 11);
    EXPECT_EQ(cs[98].row, 1);
    EXPECT_EQ(cs[99].col, 0);
    // This table runs along the rows instead, 11 cells to a row, so index 11 opens row 2.
    const LayoutTable &plan = DefaultLayout(LayoutKind::Row11x12);
    EXPECT_EQ(plan[11].col, 1);
    EXPECT_EQ(plan[11].row, 2);

    struct Case {
        const char *p1213, *p1214;
        int count;
        const char *prefix;
        int width, height;
    };
    // The one rule of the graphic-button editor, the picker and the PLU window.
    const Case sets[] = {{"", "1", 0, "", 0, 0},          {"1", "", 363, "Yomb_03_bmp", 104, 55},
                         {"1", "2", 559, "Yomb_10_bmp", 64, 58}, {"1", "1", 0, "", 0, 0},
                         {"2", "", 491, "Volq_03_bmp", 64, 33}, {"3", "1", 491, "Sarn_03_bmp", 64, 33},
                         {"5", "1", 491, "", 64, 33},     {"1", "7", 0, "", 0, 0}};
    for (const auto &c : sets) {
        // Test the count to see whether a set exists. An empty prefix is not enough: "5" with "1"
        // has 491 images and a size but no prefix.
        const ImageSet s = ImageSetForParams(c.p1213, c.p1214);
        EXPECT_EQ(s.count, c.count) << c.p1213 << "/" << c.p1214;
        EXPECT_EQ(s.prefix, c.prefix);
        EXPECT_EQ(s.width, c.width) << c.p1213 << "/" << c.p1214;
        EXPECT_EQ(s.height, c.height) << c.p1213 << "/" << c.p1214;
    }
    coretest::Scratch dir;
    QDir().mkpath(QString::fromStdString(dir.path("BMP/graphic button image")));
    // Only the folder was created, so the name is built without the bitmap having to exist. The
    // image number is padded to four digits.
    EXPECT_EQ(ImageFileName(dir.dir() + "/", "Yomb_03_bmp", 7),
              dir.path("BMP/graphic button image/Yomb_03_bmp0007.bmp"));
}

TEST(TouchLookUp, AddFromLinePadsToTheLayout)
{
    touchtest::TouchJob job({}, {});
    // 7004 of the fixture: N, two flags, four items.
    for (const char *line : {"N" "LUNCH" "\x60\x60\x60\tF01/03\tU10/20", "U10/20\tF01/03\tNLUNCH"}) {
        // Both lines carry the same fields in opposite order, so the leading letter, not the
        // position, must decide what a field is.
        TLookUpPLUList list;
        EXPECT_EQ(list.AddFromLine(line, 7004), 1);
        const TLookUpPLUData *d = list.GetItem(0);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Number, 1);
        EXPECT_EQ(d->Flags, (std::vector<int32_t>{1, 3}));
        // The line names two items; the other places of the four are filled with empty strings.
        EXPECT_EQ(d->Items, (std::vector<std::string>{"10", "20", "", ""}));
        // Only five characters are compared because the first line has fill bytes after the name
        // and the second has none.
        EXPECT_EQ(d->Name.substr(0, 5), "LUNCH");
        EXPECT_EQ(list.GetItem(1), nullptr);
    }
}
