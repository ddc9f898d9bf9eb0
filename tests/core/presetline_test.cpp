/*
 * Checks how one record line of the form code:number/data is split, along with the helpers that
 * build its key, read its code and pick fields from its data. Some code ranges carry no record
 * number, and the parser and the range helper must agree on them. Numbers that cannot be read
 * become 0 while the text is kept.
 */
#include "app/core/presetline.h"

#include <gtest/gtest.h>

using namespace orvik;

TEST(ParsePresetLine, LineForms)
{
    struct Case {
        const char *line;
        int code;
        int recNo;
        // The text after the slash, or after the colon where the code carries no record number, so
        // 9901:1/3 keeps 1/3. If a needed slash is missing, the whole line is kept.
        const char *data;
    } cases[] = {
        {"0101:3/abc/def", 101, 3, "abc/def"},
        {"0612:5/T0\tS0\tG0", 612, 5, "T0\tS0\tG0"},
        {"9001:R000012\tNA/B", 9001, 0, "R000012\tNA/B"},   // no record number above 9000
        {"6750:12/x", 6750, 0, "12/x"},                      // 6500-6999 neither
        {"6500:x", 6500, 0, "x"},
        {"6999:y", 6999, 0, "y"},
        {"9901:1/3", 9901, 0, "1/3"},
        {"0101:abc", 101, 0, "0101:abc"},                    // no slash: whole line
        {"0101:x/1", 101, 0, "1"},                           // record number not a number
        {"0101:/1", 101, 0, "1"},                            // empty record number
        {"abcd:1/2", 0, 1, "2"},                             // code not a number
        {"no colon at all", 0, 0, "no colon at all"},
        {"", 0, 0, ""},
        {"6499:4/z", 6499, 4, "z"},
        {"9000:2/q", 9000, 2, "q"},
    };
    for (const auto &c : cases) {
        const TPresetDat rec = ParsePresetLine(c.line);
        EXPECT_EQ(rec.FileCode, c.code) << c.line;
        EXPECT_EQ(rec.RecNo, c.recNo) << c.line;
        EXPECT_EQ(rec.Data, c.data) << c.line;
    }
}

TEST(ParsePresetLine, KeepsHighBytes)
{
    const std::string line = "0405:1/\xC4\xD6\x7F \xFF";
    EXPECT_EQ(ParsePresetLine(line).Data, "\xC4\xD6\x7F \xFF");
}

TEST(RecordLines, KeysAndCodes)
{
    EXPECT_EQ(RecordKey(612, 5), "0612:5");
    EXPECT_EQ(RecordKey(9901, 1), "9901:1");
    EXPECT_EQ(LineCode("0101:1/00"), 101);
    // Letters before the digits do not spoil the code here, while ParsePresetLine gives 0 for
    // abcd.
    EXPECT_EQ(LineCode("ab01:1/00"), 1);
    EXPECT_EQ(LineCode("01"), 1);
    EXPECT_FALSE(HasRecordNumber(9001));
    EXPECT_FALSE(HasRecordNumber(6501));
    EXPECT_TRUE(HasRecordNumber(9000));
    EXPECT_TRUE(HasRecordNumber(6499));
}

TEST(RecordLines, FieldByLetterAndComments)
{
    const std::string data = "R0012\tNCOFFEE\tF80/00/\t\tNSECOND";
    EXPECT_EQ(GetNameField(data), "COFFEE");   // the first N field wins
    EXPECT_EQ(GetCodeField(data), "0012");
    EXPECT_EQ(GetFlagField(data), "80/00/");
    EXPECT_EQ(GetFieldByLetter('Z', data), "");
    // A bare letter and an absent field both give empty text.
    EXPECT_EQ(GetFieldByLetter('N', "N"), "");
    EXPECT_EQ(StripComment("  \t%1000,Model A ; note "), "%1000,Model A");
    EXPECT_EQ(StripComment(";only"), "");
}
