// Malformed input of every reader: no crash, no read past the data.
#include "app/core/charconv.h"
#include "app/core/joblists.h"
#include "app/core/merge.h"
#include "app/core/paratable.h"
#include "app/core/presetline.h"

#include "coretestutil.h"

#include <gtest/gtest.h>

#include <random>

using namespace orvik;

namespace {

// Short texts built from the characters the grammars care about.
std::vector<std::string> samples(size_t count)
{
    // No CR, LF or NUL is among these, so a sample is one line. The bytes \xB0, \xB1, \xA1 and
    // \xFF are the 176, 177, 161 and 255 given to SetKanjiParams below, so samples hit those
    // codes.
    static const std::string alphabet = "0123456789:/,_;#%\t FPxVADSLEMUCT\x7F\x80\xB0\xB1\xA1\xFF";
    // The fixed seed gives the same texts on each run, so a failure can be repeated with the same
    // standard library.
    std::mt19937 rng(7);
    // Both bounds are inclusive: lengths run from 0, the empty text, to 24, and pick needs the - 1
    // to stay inside the alphabet.
    std::uniform_int_distribution<size_t> len(0, 24), pick(0, alphabet.size() - 1);
    std::vector<std::string> out;
    for (size_t i = 0; i < count; ++i) {
        std::string s(len(rng), ' ');
        for (char &c : s)
            c = alphabet[pick(rng)];
        out.push_back(s);
    }
    return out;
}

} // namespace

TEST(Robustness, ParsersTakeAnyText)
{
    CharMaps kanji;
    kanji.ReadEcrCharFile("", 101);
    kanji.KanjiMode = 1;
    kanji.SetKanjiParams("176,177,161,255,30");   // more codes than entries
    // Copied after the parameters are set, so the two maps differ in KanjiMode alone.
    CharMaps dbcs = kanji;
    dbcs.KanjiMode = 99;
    auto flags = [](int n) { return n * 37; };
    // Fills f even when it returns false, for m of 50 and up.
    auto media = [](int m, std::string &f) {
        f = m % 2 ? "1" : "FF/0";
        return m < 50;
    };
    // Most results are dropped: a call passes by coming back.
    for (const std::string &s : samples(5000)) {
        TPresetDat rec;
        ParsePresetLine(s, rec);
        int error = 0;
        TParaDat dat;
        ParseParaLine(s, error, dat);
        TPadDat pad;
        ParsePadLine(s, error, pad);
        std::vector<ParaField> fields;
        ParseFieldLayout(s, fields);
        TestFlagCondition(s, flags);
        ParaOptionBits(s, flags);
        ParaOptionMask(s);
        DecimalTable table{};
        int local = 0;
        for (const char *grammar : {"S", "U"})
            MakePunctuationList(grammar + s, flags, media, table, local);
        for (const CharMaps *maps : {&kanji, &dbcs}) {
            // The second conversion gets the first one's output, so it also meets bytes outside
            // the alphabet; the result need not equal s.
            const std::string pc = maps->EcrToPcText(s);
            maps->PcToEcrText(pc);
            std::string text = s;
            // The caret starts just past the last character, at 0 for an empty sample.
            int caret = int(s.size());
            maps->FilterEcrText(text, caret);
            EXPECT_GE(caret, 0);
        }
        std::string t = s;
        int caret = int(s.size() / 2);
        FixTimeText(t, caret, ':');
        // Five characters come out whatever went in, from an empty sample to one of 24.
        EXPECT_EQ(t.size(), 5u);
        ButtonCodeText(s);
        FormatDecimalText(s, int(s.size() % 5));
        PendingKey(LineCode(s), s);
    }
}

TEST(Robustness, MalformedJobLinesKeepTheirBytes)
{
    coretest::Scratch s;
    const std::string edf = s.write("j.edf", coretest::edf({"garbage line", "0101:1/00", ":", "9001", "9001:",
                                                            "9001:\t", "0101:/", "\x1A\x1A"}));
    s.write("j.mod", "9001:V\r\n9001:\tNX\r\n0101:/FF\r\n:\r\nnot a record\r\n");
    MergeReport report;
    // Malformed lines on either side do not make the merge fail: it still returns 0.
    EXPECT_EQ(MergeModIntoJob(edf, s.path("j.mod"), s.path("j.sed"), 101, {}, &report), 0);
    const std::string merged = coretest::read(edf);
    EXPECT_NE(merged.find("garbage line\r\n"), std::string::npos);
    EXPECT_NE(merged.find("0101:1/00\r\n"), std::string::npos);
    // The pending lines without a record code are left out of the send file too.
    EXPECT_EQ(coretest::read(s.path("j.sed")), "9001:V\r\n9001:\tNX\r\n0101:/FF\r\n");
    // Five pending lines less the three sent leaves ":" and "not a record".
    EXPECT_EQ(report.leftOut, 2);
}
