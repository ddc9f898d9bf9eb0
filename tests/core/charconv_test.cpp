#include "app/core/charconv.h"

#include "coretestutil.h"

#include "common/codepage.h"
#include "common/codetext.h"

#include <gtest/gtest.h>

using namespace orvik;
using coretest::Scratch;

TEST(CharTables, BuiltInSeries)
{
    const auto classic = BuiltInEcrCharTable(101);
    const auto large = BuiltInEcrCharTable(203);
    EXPECT_EQ(classic[127 - 32], 0x5F);
    EXPECT_EQ(large[127 - 32], 0xAF);
    EXPECT_EQ(classic[40 - 32], 0xA3);
    EXPECT_EQ(classic[33 - 32], kEcrCharNone);
    EXPECT_EQ(classic[200 - 32], kEcrCharMarked);
    EXPECT_EQ(large[132 - 32], kEcrCharMarked);
    EXPECT_EQ(large[149 - 32], 0x80);
    EXPECT_EQ(large[255 - 32], kEcrCharNone);
    EXPECT_EQ(classic[224], 0);
    EXPECT_EQ(BuiltInEcrCharTable(199), classic);
    EXPECT_EQ(BuiltInEcrCharTable(400), classic);
    EXPECT_EQ(BuiltInEcrCharTable(200), large);
}

TEST(CharConversion, SingleByte)
{
    CharMaps maps;
    maps.ReadEcrCharFile("", 101);
    EXPECT_EQ(maps.DoubleWidthChar, '_');
    EXPECT_EQ(maps.EcrToPcText("A\x7F" "B"), "A_B");
    EXPECT_EQ(maps.PcToEcrText("A_B"), "A\x7F" "B");
    EXPECT_EQ(maps.EcrToPcText(std::string("\x05" "A\x21", 3)), "?A?");   // below 32, no character
    EXPECT_EQ(maps.EcrToPcText("\x28"), "\xA3");
    EXPECT_EQ(maps.PcToEcrText("\xA3"), "\x28");
    EXPECT_EQ(maps.PcToEcrText("!"), "?");     // in no table entry
    EXPECT_EQ(maps.EcrToPcText(""), "");

    CharMaps large;
    large.ReadEcrCharFile("", 250);
    EXPECT_EQ(large.DoubleWidthChar, '\xAF');
    EXPECT_EQ(large.EcrToPcText("a\x7F"), "a\xAF");
}

TEST(CharConversion, JobMapOverTheBuiltInTable)
{
    Scratch s;
    CharMaps maps;
    // A file cut short, or with an entry no map holds, is no map: the
    // built-in table stays and the fault is told.
    const std::string fine(reinterpret_cast<const char *>(BuiltInEcrCharTable(101).data()), kEcrCharTableSize);
    std::string control = fine;
    control[3] = '\x1B';
    std::string marks = fine;
    marks[0] = '\x01';
    marks[1] = '\x02';
    const struct {
        const char *name;
        std::string bytes;
        const char *fault;   // nullptr: taken
    } files[] = {{"short.ecm", "xyz", "3 bytes"},
                 {"empty.ecm", "", "0 bytes"},
                 {"zeros.ecm", std::string(kEcrCharTableSize, '\0'), "register code 32"},
                 {"control.ecm", control, "register code 35 is the byte 1B"},
                 {"marks.ecm", marks, nullptr}};
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        maps.ReadEcrCharFile(s.write(f.name, f.bytes), 101);
        if (f.fault) {
            EXPECT_NE(maps.EcrFileFault.find(f.fault), std::string::npos) << maps.EcrFileFault;
            EXPECT_EQ(maps.EcrCharTable, BuiltInEcrCharTable(101));
            EXPECT_EQ(maps.EcrToPcText(" #AB"), " #AB");
            EXPECT_EQ(maps.PcToEcrText("AB"), "AB");
        } else {
            EXPECT_EQ(maps.EcrFileFault, "");
            EXPECT_EQ(maps.EcrToPcText(" !"), "??");   // the two marks read as no character
        }
    }

    std::string full(reinterpret_cast<const char *>(BuiltInEcrCharTable(101).data()), kEcrCharTableSize);
    full[223] = '\xFE';
    full[95] = '~';
    full += "ignored beyond 225";
    maps.ReadEcrCharFile(s.write("full.ecm", full), 101);
    EXPECT_EQ(maps.PcToEcrText("\xFE"), "\xFF");
    EXPECT_EQ(maps.DoubleWidthChar, '~');
    EXPECT_EQ(maps.EcrToPcText("A\x7F"), "A~");
    EXPECT_EQ(maps.EcrCharTable[224], 0);

    maps.ReadEcrCharFile(s.path("missing.ecm"), 101);
    EXPECT_EQ(maps.EcrCharTable, BuiltInEcrCharTable(101));
    EXPECT_EQ(maps.EcrFileFault, "");
}

namespace {

// Lead B0..B1, trail A1..A3, five entries: entry k is 88 and 9F + k.
CharMaps kanjiMaps(const Scratch &s)
{
    CharMaps maps;
    maps.ReadEcrCharFile("", 101);
    maps.KanjiMode = 1;
    maps.SetKanjiParams("176, 177, 161, 163, 5");
    std::string kcm;
    for (int k = 0; k < 5; ++k)
        kcm += std::string{'\x88', char(0x9F + k)};
    maps.LoadKanjiTable(s.write("job.kcm", kcm), s.dir());
    return maps;
}

} // namespace

TEST(CharConversion, KanjiTable)
{
    Scratch s;
    const CharMaps maps = kanjiMaps(s);
    EXPECT_EQ(maps.KanjiCount, 5);
    EXPECT_EQ(maps.EcrToPcText("\xB0\xA1"), "\x88\x9F");
    EXPECT_EQ(maps.EcrToPcText("\xB1\xA2" "A"), "\x88\xA3" "A");
    EXPECT_EQ(maps.EcrToPcText("\xB1\xA3"), "?");                  // index beyond the table
    EXPECT_EQ(maps.EcrToPcText("\xB0"), "?");

    EXPECT_EQ(maps.PcToEcrText("\x88\xA3"), "\xB1\xA2");
    EXPECT_EQ(maps.PcToEcrText("\x88\xF0"), "??");                  // not in the table

    std::string text = "\x88\x9F!A";
    int caret = 4;
    EXPECT_FALSE(maps.FilterEcrText(text, caret));
    EXPECT_EQ(text, "\x88\x9F" "A");
    EXPECT_EQ(caret, 3);
}

// A kanji with the double-width mark is written as kanji, 127, blank; a group
// without its blank is never lost: the kanji and the mark are read, and the
// byte after them on its own.
TEST(CharConversion, DoubleWidthKanji)
{
    Scratch s;
    const CharMaps maps = kanjiMaps(s);
    struct Case {
        const char *what;
        std::string register_, pc;   // each way
        std::string back;            // the other way again
    };
    const Case cases[] = {
        {"mark and blank", "\xB0\xA1\x7F AB", "\x88\x9F_ AB", "\xB0\xA1\x7F AB"},
        {"mark without its blank", "\xB0\xA1\x7FX", "\x88\x9F_X", "\xB0\xA1\x7F X"},
        {"mark at the end (the byte limit)", "\xB0\xA1\x7F", "\x88\x9F_", "\xB0\xA1\x7F "},
        {"two kanji marked", "\xB0\xA1\x7F \xB0\xA2\x7F X", "\x88\x9F_ \x88\xA0_ X",
         "\xB0\xA1\x7F \xB0\xA2\x7F X"},
        {"marks without blanks", "\xB0\xA1\x7F\xB0\xA2\x7F", "\x88\x9F_\x88\xA0_",
         "\xB0\xA1\x7F \xB0\xA2\x7F "},
        {"letters keep mark alone", "A\x7F" "B\x7F", "A_B_", "A\x7F" "B\x7F"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(maps.EcrToPcText(c.register_), c.pc);
        EXPECT_EQ(maps.PcToEcrText(c.pc), c.back);
        EXPECT_EQ(maps.PcToEcrText(c.pc).find('?'), std::string::npos);
    }
    // Typed text: a missing blank is added.
    EXPECT_EQ(maps.PcToEcrText("\x88\x9F_A"), "\xB0\xA1\x7F A");
}

// A double-byte character of the code page that the kanji table lacks is
// dropped whole; its trail byte is not kept as a character of its own.
TEST(CharConversion, KanjiOutsideTheTableDroppedWhole)
{
    Scratch s;
    ASSERT_TRUE(common::SetCodePage(QStringLiteral("SHIFT_JIS")));
    CharMaps maps = kanjiMaps(s);
    maps.ReadEcrCharFile("", 210);    // A3 is a register character of this series
    struct Case {
        std::string text;
        int caret;
        std::string kept;
        int caretAfter;
    };
    const Case cases[] = {
        {"A\x8A\xA3", 3, "A", 1},                   // typed at the end
        {"\x8A\xA3" "A", 2, "A", 0},                // typed before a letter
        {"\x88\x9F\x8A\xA3\x88\xA0", 4, "\x88\x9F\x88\xA0", 2},   // between two kanji of the table
        {"\xA3\xB1", 2, "\xA3", 1},                 // half-width katakana are single bytes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caret);
        std::string text = c.text;
        int caret = c.caret;
        EXPECT_FALSE(maps.FilterEcrText(text, caret));
        EXPECT_EQ(text, c.kept);
        EXPECT_EQ(caret, c.caretAfter);
    }
    // A single-byte register (no kanji table) under the same code page: the
    // kanji goes whole, not as its trail byte ("R" of 83 52, "c" of 81 63).
    maps.KanjiMode = 0;
    for (const Case &c : {Case{"AB\x83\x52\x81\x63", 6, "AB", 2}, Case{"\x83\x52" "A", 2, "A", 0}}) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        int caret = c.caret;
        EXPECT_FALSE(maps.FilterEcrText(text, caret));
        EXPECT_EQ(text, c.kept);
        EXPECT_EQ(caret, c.caretAfter);
    }
    common::SetCodePage(QStringLiteral("windows-1252"));
}

TEST(CharConversion, KanjiFilesAndFallback)
{
    Scratch s;
    s.write("KANJI.DAT", "\x81\x40\x81\x41");
    CharMaps maps;
    maps.KanjiMode = 1;
    maps.SetKanjiParams("176,177,161,163,5");
    maps.LoadKanjiTable(s.path("missing.kcm"), s.dir());
    EXPECT_EQ(maps.KanjiEntry(0), "\x81\x40");
    EXPECT_EQ(maps.KanjiEntry(1), "\x81\x41");
    EXPECT_EQ(maps.KanjiEntry(2), "  ");   // a short file replaces only its entries
    EXPECT_EQ(maps.KanjiTable().size(), 10u);

    maps.SetKanjiEntry(4, "\x82\x50");
    EXPECT_EQ(maps.PcToEcrText("\x82\x50"), "\xB1\xA2");   // the index follows edits
    maps.FreeKanjiTable();
    EXPECT_EQ(maps.KanjiEntry(0), "  ");

    // A count past every two-byte code (a damaged parameter 1240) allocates no more.
    maps.SetKanjiParams("176,177,161,163,2000000000");
    EXPECT_EQ(maps.KanjiCount, kMaxKanjiCount);
    maps.LoadKanjiTable(s.path("missing.kcm"), s.dir());
    EXPECT_EQ(maps.KanjiTable().size(), size_t(kMaxKanjiCount) * 2);
    maps.SetKanjiParams("176,177,161,163,-5");
    EXPECT_EQ(maps.KanjiCount, 0);

    // A trail range past the last byte code: the codes stop at 255, so entry
    // 95 is the first code of the second lead byte, both ways.
    maps.SetKanjiParams("176,177,161,2000,100");
    maps.LoadKanjiTable(s.path("missing.kcm"), s.dir());
    maps.SetKanjiEntry(95, "\x82\x50");
    EXPECT_EQ(maps.PcToEcrText("\x82\x50"), "\xB1\xA1");
    EXPECT_EQ(maps.EcrToPcText("\xB1\xA1"), "\x82\x50");
    maps.SetKanjiParams("129,2147483647,0,2147483647,190");   // no overflow of the code arithmetic
    EXPECT_EQ(maps.EcrToPcText("\xFF\xFF"), "?");
}

TEST(CharConversion, DoubleByteTextKept)
{
    CharMaps maps;
    maps.ReadEcrCharFile("", 101);
    maps.KanjiMode = 99;
    EXPECT_EQ(maps.EcrToPcText("\xB0\xA1\x7F AB"), "\xB0\xA1_ AB");
    EXPECT_EQ(maps.PcToEcrText("\xB0\xA1_ AB"), "\xB0\xA1\x7F AB");
    EXPECT_EQ(maps.EcrToPcText("\xA3\x41"), "?A");   // A3 is no lead byte: two single bytes
    std::string text = "!!\x01";
    int caret = 3;
    EXPECT_TRUE(maps.FilterEcrText(text, caret));
    EXPECT_EQ(text, "!!\x01");
    EXPECT_EQ(caret, 3);
}

TEST(CharFilters, EcrDigitsAndTime)
{
    CharMaps maps;
    maps.ReadEcrCharFile("", 101);
    std::string text = "A!B";
    int caret = 3;
    EXPECT_FALSE(maps.FilterEcrText(text, caret));
    EXPECT_EQ(text, "AB");
    EXPECT_EQ(caret, 2);
    text = "AB";
    EXPECT_TRUE(maps.FilterEcrText(text, caret));

    text = "1a2-";
    caret = 1;
    EXPECT_FALSE(FilterDigitText(text, caret));
    EXPECT_EQ(text, "12");
    EXPECT_EQ(caret, 0);

    struct Case {
        const char *text;
        int caret;
        const char *result;
        int caretAfter;
    } cases[] = {
        {"25:30x", 5, "24:00", 4},
        {"12:75x", 5, "12:59", 4},
        // A first digit no hour begins with is the hour; one that may begin
        // an hour is its tens.
        {"9", 1, "09:00", 3},
        {"2", 1, "20:00", 1},
        // The separator typed just before or just after the separator steps
        // over it and types over nothing; typed elsewhere it is dropped.
        {"07::00", 3, "07:00", 3},
        {"07::00", 4, "07:00", 3},
        {"07:3:0", 5, "07:30", 4},
        {":07:30", 1, "07:30", 0},
        // The separator typed after one hour digit: that digit is the hour
        // (1 and the colon are 01:, not the tens of a later hour).
        {"1:0:00", 2, "01:00", 3},
        {"2:0:00", 2, "02:00", 3},
        {"1:2:30", 2, "01:30", 3},
        {"1230", 4, "12:30", 4},
        {"12:30x", 2, "12:30", 3},
        {" 7:5", 0, "07:50", 0},
        {"08:1", 4, "08:10", 4},
        // A tens digit above 5 makes 59 and moves the caret past the units.
        {"08:700", 4, "08:59", 5},
        {"08:595", 5, "08:59", 4},
    };
    for (const auto &c : cases) {
        std::string t = c.text;
        int p = c.caret;
        FixTimeText(t, p, ':');
        EXPECT_EQ(t, c.result) << c.text;
        EXPECT_EQ(p, c.caretAfter) << c.text;
    }
}

// The double-width mark's PC character: the table byte where the code page
// reads it as a character of its own, else the byte 7F, which those code
// pages show as a stand-in they cannot encode. Either way the mark is 127 on
// the register and comes back as the mark.
TEST(CharConversion, DoubleWidthMarkUnderDoubleByteCodePages)
{
    struct Case {
        const char *page;
        std::string wide;   // a double-byte character of the double-byte text mode
        char mark;          // the PC byte of the mark
        char16_t shown;     // what the edits show for it
    };
    const Case cases[] = {
        {"GBK", "\xBA\xBA", '\x7F', common::kDoubleWidthStandIn},
        {"BIG5", "\xA4\xA4", '\x7F', common::kDoubleWidthStandIn},
        {"EUC-KR", "\xF1\xE9", '\x7F', common::kDoubleWidthStandIn},
        {"SHIFT_JIS", "\xE0\x40", '\xAF', 0xFF6F},
        {"windows-1252", "\xE0\x40", '\xAF', 0xAF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_TRUE(common::SetCodePage(QString::fromLatin1(c.page)));
        CharMaps maps;
        maps.ReadEcrCharFile("", 210);
        EXPECT_EQ(maps.DoubleWidthChar, c.mark);
        EXPECT_EQ(maps.EcrCharTable[127 - 32], 0xAF);   // the table itself is not changed
        const QString shown = common::DecodeText(std::string(1, c.mark));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].unicode(), c.shown);
        EXPECT_EQ(common::EncodeText(shown), std::string(1, c.mark));
        maps.KanjiMode = 99;
        const std::string ecr = c.wide + "\x7F " + c.wide + "A\x7F" "\x7F";
        const std::string pc = c.wide + c.mark + " " + c.wide + "A" + c.mark + c.mark;
        EXPECT_EQ(maps.EcrToPcText(ecr), pc);
        EXPECT_EQ(maps.PcToEcrText(pc), ecr);
        EXPECT_EQ(maps.PcToEcrText(common::EncodeText(common::DecodeText(pc))), ecr);
    }
    common::SetCodePage(QStringLiteral("windows-1252"));
}
