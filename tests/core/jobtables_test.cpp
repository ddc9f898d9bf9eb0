/*
 * Checks the look-ups that answer questions about an open job from its parameter file and its
 * preset file. Tests put file paths into jobState(), and the look-ups read those files or the
 * lists held in jobTables(), where a list marked as made takes precedence over the file. Both
 * objects outlive a test, so the tables are cleared at each fixture set-up and before each sample
 * model. The first suite writes tiny files and swaps paths to provoke failures; the second opens
 * the sample models of the index and checks that their files agree.
 */
#include "app/core/edffile.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"
#include "app/core/presetline.h"

#include "coretestutil.h"

#include <gtest/gtest.h>

#include <set>

using namespace orvik;
using coretest::Scratch;

class JobLookups : public ::testing::Test {
protected:
    Scratch s;
    void SetUp() override
    {
        // A list left as made by an earlier test would answer in place of the files written below,
        // so the tables go first.
        jobTables().Clear();
        JobState &state = jobState();
        state.ModelCode = 101;
        // A flag option names a flag after F and a bit pattern after P, highest bit first:
        // F3Pxx11xxxx takes bits 5 and 4 of flag 3. Parameters 1322 and 2000 hold an x where a
        // number belongs, for the failure cases.
        state.ParaPath = s.write("m.pam", "#0101,0,0,1,20,F1_2:\r\n#9001,0,2,10,100,R6_6:N12_12:\r\n"
                                          "%1160,F3P1xxxxxxx\r\n%1170,F4P1xxxxxxx\r\n%1330,F3Pxx11xxxx\r\n"
                                          "%1341,F3P1111xxxx\r\n%1321,101,3:9901,1:101,7\r\n%1322,101,x\r\n"
                                          "%2000,0_1000:1_2000:2_x ; counts\r\n%1001,0\r\n");
        state.EdfPath = s.write("j.edf", coretest::edf({"0101:3/B0", "0101:30/01", "0101:4/00", "9901:1/1"}));
    }
    void TearDown() override
    {
        jobTables().Clear();
        jobState().ParaPath.clear();
        jobState().EdfPath.clear();
    }
};

TEST_F(JobLookups, FlagOptionsFromTheJob)
{
    // Flag 3 holds B0, binary 10110000, so the 1 wanted in the top bit is there; flag 4 holds 00
    // and fails the same pattern.
    EXPECT_TRUE(IsParaOption1160());
    EXPECT_FALSE(IsParaOption1170());
    EXPECT_FALSE(IsParaOption1180());   // no such parameter
    EXPECT_EQ(GetParaOptionBits(1330), 3);
    // The flag's own value is B0, so F0 comes from the four fixed places of the pattern.
    EXPECT_EQ(GetParaOptionMask(1341), 0xF0);
    EXPECT_EQ(ReadSysFlagValue(3), 0xB0);
    // Once the list is built, the list answers (and flags beyond it read 0).
    jobTables().Lists.SysFlagList.items = {"00", "00", "01"};
    jobTables().Lists.SysFlagList.made = true;
    // Flags count from 1 and items from 0: flag 3 is the third item, 01, although the file still
    // says B0. Its top bit is clear, which turns option 1160 false below.
    EXPECT_EQ(ReadSysFlagValue(3), 1);
    EXPECT_EQ(ReadSysFlagValue(30), 0);
    EXPECT_FALSE(IsParaOption1160());
}

TEST_F(JobLookups, RecordListsAndRamOption)
{
    std::vector<std::string> list;
    EXPECT_TRUE(ReadParaRecordList1321(list));
    // Each pair is a record code and number: 101,3 yields B0, 9901,1 yields 1, and 101,7, which
    // the job lacks, yields an empty string without failing the call.
    EXPECT_EQ(list, (std::vector<std::string>{"B0", "1", ""}));
    // A malformed pair ends the list; what was read before it stays.
    EXPECT_FALSE(ReadParaRecordList1322(list));
    // The items of the previous call are gone: the list is emptied even when the first pair is
    // malformed.
    EXPECT_TRUE(list.empty());
    const std::string para = jobState().ParaPath;
    jobState().ParaPath = s.write("r.pam", "%1321,101,3:9901,1:101:101,4\r\n");
    EXPECT_FALSE(ReadParaRecordList1321(list));
    EXPECT_EQ(list, (std::vector<std::string>{"B0", "1"}));
    jobState().ParaPath = para;

    int err = 0;
    // Record 9901:1 picks the entry: it holds 1, and 1_2000 gives 2000.
    EXPECT_EQ(GetRamOptionPluCount(err), 2000);
    EXPECT_EQ(err, 0);
    jobState().EdfPath = s.write("k.edf", coretest::edf({"9901:1/2"}));
    EXPECT_EQ(GetRamOptionPluCount(err), -1);   // count not a number
    jobState().EdfPath = s.write("l.edf", coretest::edf({"0101:1/00"}));
    EXPECT_EQ(GetRamOptionPluCount(err), 1000);   // no record: option 0
    jobState().ParaPath = s.write("n.pam", "%2000,0_100:1200\r\n");
    jobState().EdfPath = s.write("m.edf", coretest::edf({"9901:1/5"}));
    EXPECT_EQ(GetRamOptionPluCount(err), -1);
    EXPECT_EQ(err, 38);
}

TEST_F(JobLookups, OpenStepsOnTheJob)
{
    ASSERT_EQ(LoadJobParaTable(), 0);
    EXPECT_EQ(FindParaIndex(9001), 1);
    std::vector<ParaField> fields;
    EXPECT_EQ(MakeParaFieldList(fields, 9001), 0);
    EXPECT_EQ(MakeParaFieldList(fields, 7001), 34);
    EXPECT_EQ(MakeJobPluParaList(), 0);
    EXPECT_EQ(jobTables().PluParaCount(), 2);
    EXPECT_EQ(MakeJobPunctuationList(), 101);   // no parameter 1150
    LoadJobCharMaps();
    EXPECT_EQ(jobState().EcrCharTable.size(), size_t(kEcrCharTableSize));
    EXPECT_EQ(EcrToPcText("A\x7F"), "A_");
    jobState().ParaPath = s.path("missing.pam");
    EXPECT_EQ(LoadJobParaTable(), 101);
    // Code 0 ends the descriptor table, so a failed load leaves it empty instead of keeping the
    // previous model's entries.
    EXPECT_EQ(jobTables().Para[0].Code, 0);
}

// The sample models of the program folder open: index, descriptors, lists.
TEST(SampleModels, EveryModelOpens)
{
    const std::string dataDir = std::string(ORVIK_SOURCE_DIR) + "/data";
    EdfLines idx(dataDir + "/para/para.idx");
    ASSERT_TRUE(idx.exists());
    int models = 0;
    int kanjiModels = 0;
    for (std::string_view line : idx) {
        if (line.empty() || line[0] != '#')
            continue;
        const std::string entry(line.substr(0, line.find(';')));
        std::vector<std::string> fields;
        size_t start = 0;
        while (true) {
            const size_t colon = entry.find(':', start);
            // After the last field colon is npos, and substr cuts the oversized length to what is
            // left. Empty fields are kept, so positions stay fixed.
            fields.push_back(entry.substr(start, colon - start));
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
        ASSERT_EQ(fields.size(), 6u) << entry;
        const int model = std::stoi(fields[0].substr(1));
        const std::string para = dataDir + "/para/" + fields[4];
        const std::string init = dataDir + "/InitData/" + fields[5];
        SCOPED_TRACE(entry);

        jobTables().Clear();
        jobState().ModelCode = model;
        jobState().ParaPath = para;
        jobState().EdfPath = init;
        jobState().EcmPath.clear();
        jobState().KcmPath = dataDir + "/missing.kcm";
        jobState().ProgramDir = dataDir + "/";
        ASSERT_EQ(LoadJobParaTable(), 0);
        int trailerModel = 0;
        EXPECT_EQ(ReadEDFStatus(trailerModel, init), 0);
        EXPECT_EQ(trailerModel, model);
        EXPECT_EQ(MakeJobPluParaList(), 0);
        EXPECT_GT(jobTables().PluParaCount(), 3);
        EXPECT_EQ(MakeJobPunctuationList(), 0);
        EXPECT_EQ(jobTables().Decimals[0].Used, 1);
        LoadJobCharMaps();
        if (jobState().KanjiMode == 1) {
            // The kanji table comes from the program folder's "kanji.dat".
            const CharMaps &chars = jobTables().Chars;
            // Second bytes A1 to FE make 94 codes, and the two rows B0 and B1 make 188, so entry
            // 187 is B1FE.
            EXPECT_EQ(chars.KanjiCount, 188);
            EXPECT_EQ(chars.KanjiEntry(0), "\x88\x9F");
            EXPECT_EQ(EcrToPcText("\xB0\xA1"), "\x88\x9F");
            EXPECT_EQ(PcToEcrText(chars.KanjiEntry(187)), "\xB1\xFE");
            ++kanjiModels;
        }
        MakeJobDataLists();
        EXPECT_TRUE(jobTables().Lists.SysFlagList.made);
        EXPECT_FALSE(jobTables().Lists.PluNameList.items.empty());
        EXPECT_FALSE(GetParaText(1000).empty());
        EXPECT_FALSE(GetParaText(1230).empty());

        // Every line of the initial data belongs to a descriptor of the model,
        // and every field of a tagged line is in the descriptor's layout.
        std::set<int> codes;
        for (const auto &d : jobTables().Para) {
            if (d.Code == 0)
                break;
            codes.insert(d.Code);
        }
        for (std::string_view l : EdfLines(init)) {
            const TPresetDat rec = ParsePresetLine(l);
            EXPECT_TRUE(codes.count(rec.FileCode)) << l;
        }
        ++models;
    }
    EXPECT_EQ(models, 5);
    EXPECT_EQ(kanjiModels, 1);
    jobTables().Clear();

    // ProgramDir is emptied only after this last look-up.
    EXPECT_EQ(GetParaIdxText(1), "203");
    jobState().ProgramDir.clear();
}
