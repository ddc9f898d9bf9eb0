// Record lines of the small setting tables.
#include "app/core/settingcodec.h"

#include <gtest/gtest.h>

using namespace orvik;

// Unreadable input falls back to a fixed value instead of failing, 1 for a level and 0 for shifts
// and times.
TEST(SettingCodec, LevelsShiftsAndFlashTimes)
{
    EXPECT_EQ(LevelIndex("3"), 3);
    EXPECT_EQ(LevelIndex("x"), 1);
    EXPECT_EQ(LevelIndex(""), 1);

    struct Shift {
        const char* data;
        bool large;
        int value;
        const char* written;
    };
    // In the small form each character is a hex digit read on its own: "1F" is 16 + 15 = 31, and
    // the G of "G1" counts as 0. The large form is one decimal number, so "1A" is 0 as a whole.
    for (const Shift& c : {Shift{"0A", false, 10, "0A"}, Shift{"1F", false, 31, "1F"}, Shift{"G1", false, 1, "01"},
                           Shift{"12", true, 12, "12"}, Shift{"1A", true, 0, "0"}}) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(LookUpShiftValue(c.data, c.large), c.value);
        EXPECT_EQ(LookUpShiftData(c.value, c.large), c.written);
    }

    EXPECT_EQ(FlashTimes("T15/45/9/17"), (std::array<int, 4>{15, 45, 9, 17}));
    // Times keep their places: the bad second one becomes 0 without moving the 9, and the missing
    // fourth is 0.
    EXPECT_EQ(FlashTimes("T15/x/9"), (std::array<int, 4>{15, 0, 9, 0}));
    EXPECT_EQ(FlashTimes("T1/2/3/4/5"), (std::array<int, 4>{1, 2, 3, 4}));
    EXPECT_EQ(FlashTimesData({15, 45, 10, 17}), "T15/45/10/17");
}

TEST(SettingCodec, PluModifiers)
{
    struct Case {
        const char* data;
        int value, digits;
        const char* written;
    };
    // The first character is the value, the second a hex digit, and each falls back to 0 alone.
    // "5e" gives 5 and 14 and is written in upper case.
    for (const Case& c : {Case{"12", 1, 2, "12"}, Case{"5A", 5, 10, "5A"}, Case{"5e", 5, 14, "5E"},
                          Case{"X3", 0, 3, "03"}, Case{"4Z", 4, 0, "40"}, Case{"", 0, 0, "00"}}) {
        SCOPED_TRACE(c.data);
        const ModifierPair m = ModifierOf(c.data);
        EXPECT_EQ(m.Value, c.value);
        EXPECT_EQ(m.Digits, c.digits);
        EXPECT_EQ(ModifierData(m), c.written);
    }
}

TEST(SettingCodec, GstThresholds)
{
    std::vector<ParaField> items;
    GstLayout g;
    ParseFieldLayout("V2_8:", items);
    ASSERT_TRUE(GstLayoutOf(items, g));
    EXPECT_FALSE(g.QuantityMode);
    EXPECT_EQ(g.Width, 8);
    items.clear();
    // The L field sets both mode and width, so the width is 6 and not the 8 of the A field before
    // it.
    ParseFieldLayout("A4_8:L1_6:", items);
    ASSERT_TRUE(GstLayoutOf(items, g));
    EXPECT_TRUE(g.QuantityMode);
    EXPECT_EQ(g.Width, 6);
    items.clear();
    ParseFieldLayout("A4_8:B4_8:", items);
    EXPECT_FALSE(GstLayoutOf(items, g));

    EXPECT_EQ(GstValues("V00123456/00000050"), (std::array<std::string, 2>{"00123456", "00000050"}));
    EXPECT_EQ(GstValues("V1"), (std::array<std::string, 2>{"1", ""}));
    // The decimal point is dropped before zeros fill the width: "1234.56" becomes 123456, then
    // 00123456.
    EXPECT_EQ(GstData(false, "1234.56", 8, "0.50", 8), "V00123456/00000050");
    EXPECT_EQ(GstData(true, "1.500", 7, "2.00", 8), "L0001500/00000200");
    // More digits than the field: the last ones stay.
    EXPECT_EQ(GstData(false, "1234567.89", 8, "0", 8), "V23456789/00000000");
}

TEST(SettingCodec, ChequeHalvesAndMediaLinks)
{
    const ChequeHalves h = SplitCheque("0512");
    EXPECT_EQ(h.First, "5");
    EXPECT_EQ(h.Second, "12");
    EXPECT_EQ(h.FirstLength, 2);
    // An odd length gives the extra digit to the second half. The lengths matter because the texts
    // lose their leading zeros, and ChequeData pads by them.
    const ChequeHalves odd = SplitCheque("01002");
    EXPECT_EQ(odd.FirstLength, 2);
    EXPECT_EQ(odd.SecondLength, 3);
    EXPECT_EQ(odd.First, "1");
    EXPECT_EQ(odd.Second, "2");
    EXPECT_EQ(ChequeData("7", 2, "12", 2), "0712");
    EXPECT_EQ(ChequeData("8", 2, "0", 2), "0800");

    struct Link {
        const char* text;
        bool hex;
        int bytes;
        const char* written;
    };
    // Two digits are written per byte and higher ones fall away: 300 is hex 12C and leaves "2C".
    for (const Link& c : {Link{"10", true, 1, "0A"}, Link{"11", true, 1, "0B"}, Link{"0", true, 1, "00"},
                          Link{"300", true, 1, "2C"}, Link{"5", false, 1, "05"}, Link{"123", false, 1, "23"},
                          Link{"7", false, 2, "0007"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MediaLinkData(c.text, c.hex, c.bytes), c.written);
    }
    EXPECT_EQ(MediaLinkText("0A", true), "10");
    EXPECT_EQ(MediaLinkText("ZZ", true), "0");
    EXPECT_EQ(MediaLinkText("05", false), "05");
}
