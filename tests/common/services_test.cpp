/*
 * Holds the text, digit, colour and report line helpers to fixed expected values. Tables local to
 * a test are run through a helper in a loop, with the failing row named by a trace or by the
 * streamed input. Helpers that rewrite their string argument get a fresh copy of the row, so the
 * original stays at hand for the comparison and the message. The error text test alone sets up a
 * program folder, and its steps depend on order: built-in texts first, then an override file.
 */
#include "common/services.h"
#include "tests/common/testfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace common;
using testing_support::TempProgramFolder;

TEST(ErrorTexts, ListedOtherAndQuietCodes)
{
    TempProgramFolder folder;  // no itext.txt: the built-in texts
    struct Case {
        int code;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0, ""},
        {901, ""},
        {902, ""},
        {904, ""},
        {1, "Communication Port Error"},
        {14, "Report/Get ECR Data can not be taken via FTP. Check \"Use FTP Comm\" in Comm Setting."},
        {15, ""},  // listed, empty built-in text
        {20, ""},
        {38, ""},
        {101, "Pam File is not found."},
        {116, "Touch Screen Layout File Error"},
        {205, "PAM File Not fount"},
        {47, "Other Error ... ERROR CODE [47]"},
        {16, "FTP Communication Error. The PC server's waiting data could not be put back; they are kept beside the data file."},
        {17, "Other Error ... ERROR CODE [17]"},
        {105, "Other Error ... ERROR CODE [105]"},
        {900, "Other Error ... ERROR CODE [900]"},
        {905, "Other Error ... ERROR CODE [905]"},
        {-3, "Other Error ... ERROR CODE [-3]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ErrorCodeText(c.code), c.text);
        // Quiet and empty are separate properties: 0 and 15 have no text here, yet only 901 to 904
        // count as quiet.
        EXPECT_EQ(IsQuietErrorCode(c.code), c.code >= 901 && c.code <= 904);
    }
    // An override supplies the empty ones and replaces others.
    folder.write(QStringLiteral("itext.txt"), "#10:901:15:Fifteen\r\n#10:901:1:Port!\r\n#10:901:47:not shown\r\n");
    // These codes were already looked up in the loop above, so the expectations hold only if a
    // file written later still takes effect in the running process.
    EXPECT_EQ(ErrorCodeText(15), "Fifteen");
    EXPECT_EQ(ErrorCodeText(1), "Port!");
    // An override line does not add a code: 47 is not a listed one and keeps the general text
    // although the file names it.
    EXPECT_EQ(ErrorCodeText(47), "Other Error ... ERROR CODE [47]");
}

TEST(TextHelpers, StripComment)
{
    // The cut at the semicolon comes with trimming at both ends, control characters such as \x01
    // and \r included; blanks inside the text stay.
    EXPECT_EQ(StripComment(" \t\x01 key=value ; note \r"), "key=value");
    EXPECT_EQ(StripComment("; all comment"), "");
    EXPECT_EQ(StripComment("  a b  "), "a b");
    EXPECT_EQ(StripComment(""), "");
}

TEST(TextHelpers, SplitTabText)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitTabText(""), V{});
    EXPECT_EQ(SplitTabText("a"), V{"a"});
    // A tab ends a field rather than separating two, so a closing tab adds no empty field, while
    // "a\t\t" gives "a" and one empty field. The extra parentheses keep the macro from splitting
    // its arguments at the comma inside the braces.
    EXPECT_EQ(SplitTabText("a\tb\t"), (V{"a", "b"}));
    EXPECT_EQ(SplitTabText("a\t\tb"), (V{"a", "", "b"}));
    EXPECT_EQ(SplitTabText("\ta"), (V{"", "a"}));
    EXPECT_EQ(SplitTabText("a\t\t"), (V{"a", ""}));
}

TEST(TextHelpers, FieldsByLetter)
{
    const std::string data = "R000123\tNCoffee Large\tF01/02\tNsecond";
    // The data holds two N fields; the first one wins.
    EXPECT_EQ(GetNameField(data), "Coffee Large");
    EXPECT_EQ(GetCodeField(data), "000123");
    EXPECT_EQ(GetFlagField(data), "01/02");
    EXPECT_EQ(GetFieldByLetter('Q', data), "");
    // A field with its letter but no data gives the same empty text as a missing field, so a
    // caller cannot tell the two apart.
    EXPECT_EQ(GetFieldByLetter('N', "\t\tN"), "");
    EXPECT_EQ(GetFieldByLetter('N', ""), "");
}

TEST(TextHelpers, StripMarkChar)
{
    struct Case {
        const char *in, *out;
    };
    // A single mark goes and a doubled one inside a text leaves one, but a mark with nothing after
    // it stays, and a text that is just the pair comes back whole.
    for (const Case& c : std::vector<Case>{{"&File", "File"},
                                           {"Save && Exit", "Save & Exit"},
                                           {"E&xit", "Exit"},
                                           {"Tail&", "Tail&"},
                                           {"&&", "&&"},
                                           {"", ""},
                                           {"plain", "plain"}}) {
        EXPECT_EQ(StripMarkChar(c.in, '&'), c.out) << c.in;
    }
}

TEST(Digits, HexAndBinary)
{
    EXPECT_EQ(ByteToHexText(171), "AB");
    EXPECT_EQ(ByteToHexText(0), "00");
    EXPECT_EQ(ByteToHexText(15), "0F");
    EXPECT_EQ(HexTextToByte("ab"), 171);
    // The first two characters count, not the low byte of the whole number, which would be 0 here.
    EXPECT_EQ(HexTextToByte("FF00"), 255);
    EXPECT_EQ(HexTextToByte("7"), 7);
    EXPECT_EQ(HexTextToByte("1Z"), 16);  // a character that is no digit counts 0
    // Unlike HexTextToByte, the pair and digit forms report a character that is no hex digit with
    // -1 instead of counting it as 0.
    EXPECT_EQ(HexPairValue('a', 'F'), 0xAF);
    EXPECT_EQ(HexPairValue('G', '0'), -1);
    EXPECT_EQ(HexPairValue('0', ' '), -1);
    EXPECT_EQ(HexDigitValue('f'), 15);
    EXPECT_EQ(HexDigitValue('/'), -1);
    EXPECT_EQ(SumComplement(0), 0);
    EXPECT_EQ(SumComplement(1), 255);
    EXPECT_EQ(SumComplement(0x1FF), 1);  // only the low byte of the sum counts

    struct Case {
        std::string text;
        int expected;
    };
    // The results fit reading whole groups of four digits from the left and dropping an incomplete
    // last group: "11110" is read as 1111, or 15, and "101" has no full group, so the default -7
    // comes back. Of 35 zeros and "11" the first 36 digits count, giving 1. Ten full groups (40
    // digits) are refused, while 39 digits still make nine.
    for (const Case& c : std::vector<Case>{{"00010001", 17},
                                           {"101", -7},
                                           {"11110", 15},
                                           {"1111", 15},
                                           {"", -7},
                                           {std::string(40, '1'), -7},
                                           {std::string(39, '1'), -1},  // 36 bits kept in 32
                                           {std::string(35, '0') + "11", 1}}) {
        EXPECT_EQ(BinStrToIntDef(c.text, -7), c.expected) << c.text;
    }

    // The result is the masked byte's binary digits read as a decimal number, without the places
    // to the right of the lowest picked bit: 0C is 00001100, which leaves eleven. Unpicked places
    // between picked bits stay as zeros, as 81 with its outer bits shows.
    EXPECT_EQ(MaskFlagBits("0C", "xxxx11xx"), 11);  // bits 3 and 2
    EXPECT_EQ(MaskFlagBits("08", "xxxx1xxx"), 1);
    EXPECT_EQ(MaskFlagBits("F7", "xxxx1xxx"), 0);
    EXPECT_EQ(MaskFlagBits("81", "1xxxxxx1"), 10000001);
    EXPECT_EQ(MaskFlagBits("C0", "11xxxxxx"), 11);
}

TEST(NumbersAsText, DecimalValueTakesTheWholeText)
{
    struct Case {
        std::string text;
        bool plusSign;
        std::optional<int> expected;
    };
    // The empty optional sets a refused text apart from a real 0; a number too large for an int is
    // refused too, not cut.
    for (const Case& c : std::vector<Case>{{"42", true, 42},
                                           {"-7", false, -7},
                                           {"+5", true, 5},
                                           {"+5", false, std::nullopt},
                                           {"", true, std::nullopt},
                                           {"+", true, std::nullopt},
                                           {" 1", true, std::nullopt},  // blanks are the caller's
                                           {"12a", true, std::nullopt},
                                           {"99999999999", true, std::nullopt}}) {
        EXPECT_EQ(DecimalValue(c.text, c.plusSign), c.expected) << c.text << " " << c.plusSign;
    }
}

TEST(NumbersAsText, PricesAndDecimals)
{
    struct PriceCase {
        std::string stored;
        int width, decimals;
        std::string shown;
    };
    // With decimals the shown text is one character longer than the width, for the separator: "5"
    // at width 6 becomes "0.05" padded with blanks to 7.
    for (const PriceCase& c : std::vector<PriceCase>{{"150", 6, 2, "   1.50"},
                                                     {"5", 6, 2, "   0.05"},
                                                     {"123456", 6, 2, "1234.56"},
                                                     {"0", 4, 0, "   0"},
                                                     {"42", 4, 0, "  42"}}) {
        std::string t = c.stored;
        FormatPriceText(t, c.width, c.decimals, '.');
        EXPECT_EQ(t, c.shown) << c.stored;
        UnformatPriceText(t, c.width, '.');
        // Undoing the format restores the value but not the stored length: "150" comes back as
        // "000150". A row's stored text must not be longer than its width, or this unsigned
        // subtraction wraps.
        EXPECT_EQ(t, std::string(std::size_t(c.width) - c.stored.size(), '0') + c.stored);
    }
    std::string unchanged = "15";
    // A width of 0 turns both directions off.
    FormatPriceText(unchanged, 0, 2, '.');
    UnformatPriceText(unchanged, 0, '.');
    EXPECT_EQ(unchanged, "15");

    struct DecimalCase {
        std::string in;
        int decimals;
        std::string out;
    };
    for (const DecimalCase& c : std::vector<DecimalCase>{{"5", 2, "0.05"},
                                                         {"000123", 2, "1.23"},
                                                         {"000012", 2, "0.12"},
                                                         {"12", 2, "0.12"},
                                                         {"", 2, "0.00"},
                                                         {"0042", 0, "42"},
                                                         {"000", 0, "0"},
                                                         {"", 0, "0"}}) {
        std::string t = c.in;
        FormatDecimalText(t, c.decimals, ',');
        std::string expected = c.out;
        // The table is written with points but the helper is given a comma, so a separator fixed
        // in the helper would fail.
        std::replace(expected.begin(), expected.end(), '.', ',');
        EXPECT_EQ(t, expected) << c.in << " / " << c.decimals;
    }

    std::string digits = "1-23";
    // Characters that are no digits are dropped before padding; a text that is too long loses its
    // leading digits.
    RightAlignDigits(digits, 5);
    EXPECT_EQ(digits, "00123");
    digits = "123456";
    RightAlignDigits(digits, 4);
    EXPECT_EQ(digits, "3456");

    // The separator goes first, then leading zeros: "0.50" becomes "050", then "50". The last zero
    // of "000" is kept, but a lone separator leaves nothing.
    for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
             {"0.50", "50"}, {"000", "0"}, {"12.05", "1205"}, {"0", "0"}, {".", ""}}) {
        std::string t = in;
        StripNumberText(t, '.');
        EXPECT_EQ(t, out) << in;
    }
}

TEST(DigitStrings, IncrementAndSubtract)
{
    struct IncCase {
        std::string in, out;
        bool overflow;
    };
    // The length never grows: a carry out of the first digit returns true and leaves the text as
    // it was. An empty text is no overflow.
    for (const IncCase& c : std::vector<IncCase>{{"0099", "0100", false},
                                                 {"999", "999", true},
                                                 {"0", "1", false},
                                                 {"1239", "1240", false},
                                                 {"", "", false}}) {
        std::string t = c.in;
        EXPECT_EQ(IncDigitText(t), c.overflow) << c.in;
        EXPECT_EQ(t, c.out) << c.in;
    }
    EXPECT_TRUE(IsAllZeroText(""));
    EXPECT_TRUE(IsAllZeroText("000"));
    EXPECT_FALSE(IsAllZeroText("010"));

    // The difference is padded with zeros to the longer operand's length, and a minus sign comes
    // on top of that: 5 - 12 gives "-07".
    EXPECT_EQ(SubtractDigitText("5", "12"), "-07");
    EXPECT_EQ(SubtractDigitText("12", "5"), "07");
    EXPECT_EQ(SubtractDigitText("1000", "1"), "0999");
    EXPECT_EQ(SubtractDigitText("42", "42"), "00");
    EXPECT_EQ(SubtractDigitText("0100", "99"), "0001");
}

TEST(Colours, EightBit)
{
    EXPECT_EQ(RgbToEcrColor({255, 255, 255}, EcrColorDepth::Bits8), 255);
    EXPECT_EQ(RgbToEcrColor({255, 0, 0}, EcrColorDepth::Bits8), 224);
    EXPECT_EQ(EcrColorToRgb(224, EcrColorDepth::Bits8), (RgbColor{255, 0, 0}));
    EXPECT_EQ(EcrColorToRgb(255, EcrColorDepth::Bits8), (RgbColor{255, 255, 255}));
    // Every code must survive the way to RGB and back, so no two codes may share a colour. ASSERT
    // stops at the first mismatch instead of reporting hundreds.
    for (int code = 0; code < 256; ++code)
        ASSERT_EQ(RgbToEcrColor(EcrColorToRgb(code, EcrColorDepth::Bits8), EcrColorDepth::Bits8), code);
}

TEST(Colours, SixteenBitRoundTripsAndKeepsGrey)
{
    for (int code = 0; code < 65536; ++code)
        ASSERT_EQ(RgbToEcrColor(EcrColorToRgb(code, EcrColorDepth::Bits16), EcrColorDepth::Bits16), code);
    EXPECT_EQ(EcrColorToRgb(0xFFFF, EcrColorDepth::Bits16), (RgbColor{255, 255, 255}));
    EXPECT_EQ(EcrColorToRgb(0, EcrColorDepth::Bits16), (RgbColor{0, 0, 0}));
    // Mid grey stays mid grey.
    const RgbColor grey = EcrColorToRgb(RgbToEcrColor({128, 128, 128}, EcrColorDepth::Bits16), EcrColorDepth::Bits16);
    // The reverse way is not exact. The values fit 5 bits for red and blue and 6 for green: 128
    // becomes 16 of 31, shown as 132, and 32 of 63, shown as 130.
    EXPECT_EQ(grey, (RgbColor{132, 130, 132}));
    EXPECT_EQ(EcrColorDepthFromParam("5"), EcrColorDepth::Bits16);
    EXPECT_EQ(EcrColorDepthFromParam(" 5 ; sixteen"), EcrColorDepth::Bits16);
    EXPECT_EQ(EcrColorDepthFromParam("1"), EcrColorDepth::Bits8);
    EXPECT_EQ(EcrColorDepthFromParam(""), EcrColorDepth::Bits8);
}

TEST(ReportLines, ParseReportDataLine)
{
    // The note after the semicolon is cut off, and only the first four commas separate fields, so
    // the remark keeps its own.
    TReportData r = ParseReportDataLine("  Daily Sales,1,2,-300,rest, with commas ; note");
    EXPECT_EQ(r.Title, "Daily Sales");
    EXPECT_EQ(r.Value1, 1);
    EXPECT_EQ(r.Value2, 2);
    EXPECT_EQ(r.Value3, -300);
    EXPECT_EQ(r.Remark, "rest, with commas");

    r = ParseReportDataLine("Only title");
    EXPECT_EQ(r.Title, "Only title");
    EXPECT_EQ(r.Value1, 0);
    EXPECT_EQ(r.Value3, 0);
    EXPECT_EQ(r.Remark, "");

    // The title is cut to 255 characters without shifting the fields after it, and a value that is
    // no number becomes 0 while the next one is still read.
    r = ParseReportDataLine(std::string(300, 'T') + ",x,7");
    EXPECT_EQ(r.Title, std::string(255, 'T'));
    EXPECT_EQ(r.Value1, 0);
    EXPECT_EQ(r.Value2, 7);
}
