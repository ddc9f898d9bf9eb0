// The keyboard job without a window: options and settings, key names, the
// keyboard records of each family read, placed and written back, and the
// default key tops.
#include "keyjobfixture.h"

#include "editors/keyboard/core/keypositions.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace keyboard;
using keytest::KeyJob;
using keytest::Model;

namespace {

// In these descriptor lines the fourth number is the record size in bytes and the fifth the number
// of records, as the tests read them: #5121 with 3,4 gives four macros of three steps. 9001
// carries the L field that the classic group filters come from.
const char* kPluDescriptor9001 = "#9001,1,0,64,100,R14_14:N16_16:L1_4:\r\n";
// Kelv's PLU descriptor adds the G and K fields, from which the job fills its category and kp
// filter lists.
const char* kPluDescriptor9010 = "#9010,1,0,96,100,R14_14:N16_16:L1_4:G1_4:K1_2:\r\n";

// Four PLU keys start at code 96, so record 0204:1 belongs to key 96 and 0204:4 to key 99.
// Parameter 1220 is the keyboard type. The blank line in pad section 101 is deliberate: it holds
// place 1 in the name list.
Model classicModel()
{
    Model m;
    m.code = 101;
    m.descriptors = std::string("#201,1,0,1,228,C1_2:\r\n#204,1,0,4,8,P1_4:\r\n#205,1,0,4,8,P1_4:\r\n"
                                "#207,1,0,8,10,A8_8:\r\n")
        + kPluDescriptor9001;
    m.params = {{1200, "96,4"}, {1202, "112,2"}, {1220, "0"}, {1221, "127"}};
    m.pad = "#101\r\n000 (none)\r\n\r\n002 CASH\r\n003 NO SALE\r\n#000\r\n";
    return m;
}

// PLU keys run from 257 to 456 and look-up keys from 513 to 562. Pad key $0102 is 258, the code of
// the second PLU key, so the model has a built-in clash for the name tests. Section 102 has two
// words, of which the later, PLU, becomes the name prefix.
Model vesh3Model()
{
    Model m;
    m.code = 150;
    m.descriptors = std::string("#217,1,0,1,228,C1_2:\r\n#204,1,0,4,8,P1_4:\r\n#207,1,0,8,10,A8_8:\r\n")
        + kPluDescriptor9001 + "#7004,1,0,56,40,N16_16:F2_2:U4_14:\r\n";
    m.params = {{1200, "257,200"}, {1204, "513,50"}, {1220, "0"}};
    m.pad = "#101\r\n$0102,FOO\r\n\r\n80,CASH\r\n#000\r\n#102\r\nOLD\r\nPLU\r\n\r\n#000\r\n#103\r\nLKP\r\n#000\r\n";
    return m;
}

// Keyboard type 2 makes 213 the key record, and 1206 sets three menu keys to a level. The trailing
// space in the pad's "PLU " matters, as it ends up in names such as "PLU 09".
Model kelvModel()
{
    Model m;
    m.code = 203;
    m.descriptors = std::string("#213,1,0,2,228,C1_4:\r\n#214,1,0,14,50,P1_14:\r\n#308,1,0,4,10,C1_4:\r\n"
                                "#5121,1,0,3,4,M8_4:\r\n#414,1,0,20,10,N16_16:\r\n")
        + kPluDescriptor9010;
    m.params = {{1200, "4096,20"}, {1201, "1024"}, {1202, "1280,4"}, {1205, "1792,20"},
                {1206, "3"},       {1220, "2"}};
    m.pad = "#101\r\n258,FOO\r\n300,CASH\r\n#000\r\n#102\r\nPLU \r\n#000\r\n#105\r\nFixed\r\n\r\nPLU\r\n#000\r\n"
            "#108\r\n1,Macro one\r\n$10,Macro two\r\n#000\r\n";
    return m;
}

// Finds the sheet position of key record n, counted from 1 as in the record lines, hence n - 1 for
// the table. The table depends on the job's family, kind and KeyboardType, so the same n can lie
// elsewhere in another job.
const KeyPosition& entry(const KeyboardJob& job, int n)
{
    const SheetSetup s = job.family().setup(job.kind(), job.KeyboardType);
    EXPECT_TRUE(s.positions.has_value());
    return PositionTable(*s.positions)[std::size_t(n - 1)];
}

// Gives the live cell in the job's sheet, so a test can change a key by assigning KeyCode. Such a
// write sets no flag; the test must set KeysModified itself before RecordLines gives the change
// out. The job has to outlive the reference.
TKeyCell& cellOf(KeyboardJob& job, int n)
{
    const KeyPosition& p = entry(job, n);
    return job.Sheet.at(p.col, p.row);
}

// Builds the text RecordLines is expected to return: every line, the last one too, ends in CR LF,
// and an empty list gives an empty string.
std::string linesText(std::initializer_list<std::string> lines)
{
    std::string out;
    for (const auto& l : lines)
        out += l + "\r\n";
    return out;
}

}  // namespace

// ---- key record codecs per family ----------------------------------------------------

TEST(KeyboardJobRecords, KelvKeysLowByteFirst)
{
    // Kelv stores two bytes to a key, low byte first: "3412" is 0x34 + 0x12 * 256 = 0x1234. "FFFF"
    // reads as an unassigned key, code 0, and so goes back as "0000" rather than as read.
    KeyJob fx(kelvModel(), {"0213:5/3412", "0213:6/FFFF", "0213:7/0201"});
    KeyboardJob job = fx.open("TEditFlatKeyKelv");
    EXPECT_EQ(job.RecordCode, 213);
    EXPECT_EQ(cellOf(job, 5).KeyCode, 0x1234);
    EXPECT_EQ(cellOf(job, 6).KeyCode, 0);
    EXPECT_EQ(cellOf(job, 7).KeyCode, 0x0102);
    job.KeysModified = true;
    EXPECT_EQ(job.RecordLines(), linesText({"0213:5/3412", "0213:6/0000", "0213:7/0201"}));
}

TEST(KeyboardJobRecords, Vesh3MarksWithCompanion)
{
    // A Vesh3 key above one byte is split over two records: 0217 holds the mark and 0215 the low
    // byte. Mark 01 with 0A is 256 + 10 = 266, mark 02 with 05 is 512 + 5 = 517. A plain key such
    // as 30 stands in 0217 alone and its companion is "FF".
    KeyJob fx(vesh3Model(), {"0217:1/01", "0217:2/02", "0217:3/30", "0215:1/0A", "0215:2/05", "0215:3/FF"});
    KeyboardJob job = fx.open("TEditFlatKeyVesh3");
    EXPECT_EQ(job.RecordCode, 217);
    EXPECT_EQ(cellOf(job, 1).KeyCode, 266);
    EXPECT_EQ(cellOf(job, 2).KeyCode, 517);
    EXPECT_EQ(cellOf(job, 3).KeyCode, 0x30);
    job.KeysModified = true;
    EXPECT_EQ(job.RecordLines(),
              linesText({"0217:1/01", "0217:2/02", "0217:3/30", "0215:1/0A", "0215:2/05", "0215:3/FF"}));

    // A key line without its companion reads as if the companion were "FF".
    Model m = vesh3Model();
    // Widens the PLU range to 257 through 511, so that 256 + 255 = 511, the code a missing
    // companion leads to, is still a PLU key.
    m.params[1200] = "257,255";
    KeyJob fx2(m, {"0217:1/01"});
    KeyboardJob job2 = fx2.open("TEditFlatKeyVesh3");
    EXPECT_EQ(cellOf(job2, 1).KeyCode, 511);
    job2.KeysModified = true;
    EXPECT_EQ(job2.RecordLines(), linesText({"0217:1/01", "0215:1/FF"}));
}

TEST(KeyboardJobRecords, ClassicHexAtLeastTwoDigits)
{
    // One digit is accepted on reading, but writing pads to two: "6" comes back as "06". Larger
    // codes take the digits they need, so 300 is written as "12C".
    KeyJob fx(classicModel(), {"0201:1/05", "0201:2/6"});
    KeyboardJob job = fx.open("TEditFlatKey");
    EXPECT_EQ(cellOf(job, 1).KeyCode, 5);
    EXPECT_EQ(cellOf(job, 2).KeyCode, 6);
    cellOf(job, 1).KeyCode = 300;
    EXPECT_EQ(job.RecordLines(), "");  // not modified: nothing
    job.KeysModified = true;
    EXPECT_EQ(job.RecordLines(), linesText({"0201:1/12C", "0201:2/06"}));
}

// ---- the lists ------------------------------------------------------------------------

TEST(KeyboardJobRecords, KelvMenuLevelsKeepTheirNumbers)
{
    // With three keys to a level, record n belongs to level (n - 1) / 3, counted from 0: records 1
    // to 3 are the first level and record 4 opens the second. Five levels make 15 records, so
    // 0214:16 is left out.
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<std::vector<std::string>> levels;
        std::string written;
    };
    // The dashes stay in the list as read but are written as 0. In the short level record 3 is
    // missing; it must leave a gap, since closing up would move 21 from record 4 to record 3 and
    // so to another level.
    const std::vector<Case> cases = {
        {"full levels", {"0214:1/11", "0214:2/12", "0214:3/13", "0214:4/21", "0214:5/----------"},
         {{"11", "12", "13"}, {"21", "----------"}},
         linesText({"0214:1/11", "0214:2/12", "0214:3/13", "0214:4/21", "0214:5/0"})},
        {"short first level", {"0214:1/11", "0214:2/12", "0214:4/21", "0214:5/22"},
         {{"11", "12"}, {"21", "22"}},
         linesText({"0214:1/11", "0214:2/12", "0214:4/21", "0214:5/22"})},
        {"beyond five levels", {"0214:1/11", "0214:16/99"}, {{"11"}}, linesText({"0214:1/11"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyJob fx(kelvModel(), c.lines);
        KeyboardJob job = fx.open("TEditFlatKeyKelv");
        for (std::size_t level = 0; level < c.levels.size(); ++level) {
            const RecordList* list = job.menuList(int(level));
            ASSERT_NE(list, nullptr);
            std::vector<std::string> held;
            // A level's list can have gaps, and has(i) tells a held line from a gap, so only lines
            // that were read are compared.
            for (std::size_t i = 0; i < list->lines.size(); ++i)
                if (list->has(i))
                    held.push_back(list->lines[i]);
            EXPECT_EQ(held, c.levels[level]);
        }
        job.MarkAllModified();
        const std::string out = job.RecordLines();
        // Only the start is compared, because MarkAllModified marks the other lists too and they
        // may add lines of their own. The search after it makes sure that no further 0214 line
        // follows, such as the dropped record 16.
        EXPECT_EQ(out.substr(0, c.written.size()), c.written);
        EXPECT_EQ(out.find("0214:", c.written.size()), std::string::npos);
    }
}

TEST(KeyboardJobRecords, KelvMacrosClerksAndFilters)
{
    // The lines mix good and bad input: a macro shorter than three steps, a clerk code "x" that
    // reads as 0, a PLU with none of the filter fields, and a lower-case "g7", which must not
    // count as a category.
    KeyJob fx(kelvModel(), {"5121:1/MA001/", "5121:2/MB002/", "0308:2/17", "0308:3/x", "0308:9/5",
                            "9010:R1\tNAPPLE\tL1/2\tG5\tK3\tg7", "9010:R2\tNPEAR\tL12/3\tG45", "9010:R3\tNFIG"});
    KeyboardJob job = fx.open("TEditFlatKeyKelv");
    // Padded to the descriptor's four records of three steps.
    ASSERT_EQ(job.Records.MacroList.lines.size(), 4u);
    EXPECT_EQ(job.Records.MacroList.at(2), "M0000/0000/0000/");
    EXPECT_EQ(job.Records.MacroList.at(3), "M0000/0000/0000/");
    // Clerk codes, decimal; a line beyond the four clerk keys stays out.
    EXPECT_EQ(job.Records.Rec308Values, (std::vector<std::int32_t> {0, 17, 0, 0}));
    // The group is the part of L before the slash: L1/2 gives "1" and L12/3 gives "12". The part
    // after it is not used for Kelv, unlike the classic family, which fills a second list from it.
    EXPECT_EQ(job.Records.PluGroupList, (std::vector<std::string> {"1", "12"}));
    EXPECT_EQ(job.Records.PluCategoryList, (std::vector<std::string> {"5", "45"}));
    EXPECT_EQ(job.Records.PluKpList, (std::vector<std::string> {"3"}));

    job.Records.Rec308Values[0] = 1234;
    job.Records.Rec308Modified = true;
    job.Records.MacroList.Modified = true;
    job.Modified = true;
    // Once marked, a list is written whole: unused clerk keys go out as 0 and the padded macros as
    // empty steps, while the short macros MA001/ and MB002/ keep their length.
    EXPECT_EQ(job.RecordLines(), linesText({"0308:1/1234", "0308:2/17", "0308:3/0", "0308:4/0", "5121:1/MA001/",
                                            "5121:2/MB002/", "5121:3/M0000/0000/0000/", "5121:4/M0000/0000/0000/"}));
}

TEST(KeyboardJobRecords, ClassicListsInOrderAndGroupFilters)
{
    // The lines are out of order on purpose. The job writes its lists in an order of its own, 0305
    // before 0207, and sorts the records inside a list by number. The 9001 lines only feed the
    // group filters and are not written back.
    KeyJob fx(classicModel(), {"0212:1/03", "0207:1/0A0B00", "0205:1/7", "0204:2/----------", "0204:1/5",
                               "0305:1/01", "0210:1/41", "9001:R5\tNAPPLE\tL1/12", "9001:R6\tNPEAR\tL12/3",
                               "9001:R7\tNFIG"});
    KeyboardJob job = fx.open("TEditFlatKey");
    EXPECT_EQ(job.Records.PluGroupAList, (std::vector<std::string> {"1", "12"}));
    EXPECT_EQ(job.Records.PluGroupBList, (std::vector<std::string> {"12", "3"}));
    // Opening a job marks nothing as modified, so a job that was only looked at has no lines to
    // write.
    EXPECT_TRUE(job.RecordLines().empty());
    job.MarkAllModified();
    EXPECT_EQ(job.RecordLines(), linesText({"0204:1/5", "0204:2/0", "0205:1/7", "0305:1/01", "0207:1/0A0B00",
                                            "0210:1/41", "0212:1/03"}));
}

// ---- the mends -------------------------------------------------------------------------

TEST(KeyboardJobRecords, UnpositionedKeysAndGapsGoBackAsRead)
{
    std::vector<std::string> all;
    // Gives twenty records: 14 holds 0A, 15 to 19 hold 00 and the rest hold 01. The differing
    // values show whether a record was lost or took its neighbour's value.
    for (int n = 1; n <= 20; ++n)
        all.push_back("0201:" + std::to_string(n) + "/" + (n == 14 ? "0A" : n >= 15 && n <= 19 ? "00" : "01"));
    std::vector<std::string> gap = all;
    gap.erase(gap.begin() + 4);  // no line 5

    KeyJob fx(classicModel(), all);
    KeyboardJob job = fx.open("TEditFlatKey");
    cellOf(job, 1).KeyCode = 0x22;
    // The flag covers the key records as a whole, so changing key 1 alone writes all of them.
    // Those not touched must therefore come out exactly as they were read.
    job.KeysModified = true;
    const std::string out = job.RecordLines();
    EXPECT_NE(out.find("0201:1/22\r\n"), std::string::npos);
    EXPECT_NE(out.find("0201:14/0A\r\n"), std::string::npos);
    for (int n = 15; n <= 19; ++n)
        EXPECT_NE(out.find("0201:" + std::to_string(n) + "/00\r\n"), std::string::npos) << n;

    KeyJob fx2(classicModel(), gap);
    KeyboardJob job2 = fx2.open("TEditFlatKey");
    // Record 6 sits in its own cell; the cell of record 5 stays empty.
    EXPECT_EQ(cellOf(job2, 6).KeyCode, 1);
    EXPECT_EQ(cellOf(job2, 5).KeyCode, 0);
    cellOf(job2, 6).KeyCode = 0x33;
    job2.KeysModified = true;
    const std::string out2 = job2.RecordLines();
    EXPECT_EQ(out2.find("0201:5/"), std::string::npos);
    EXPECT_NE(out2.find("0201:4/01\r\n0201:6/33\r\n"), std::string::npos);
}

TEST(KeyboardJobRecords, FailedWriteKeepsModFileAndFlags)
{
    // The flags may clear only after a successful write. The steps build on each other: two writes
    // fail, the third must still find everything marked, and the fourth finds nothing left to do.
    KeyJob fx(classicModel(), {"0201:1/05", "0204:1/5"});
    KeyboardJob job = fx.open("TEditFlatKey");
    job.MarkAllModified();

    // A .mod that is a folder cannot be opened for appending.
    const std::string folder = fx.scratch.path("AS_FOLDER.mod");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    std::string error;
    EXPECT_FALSE(job.WriteRecordLines(folder, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(job.Modified);
    EXPECT_TRUE(job.KeysModified);
    EXPECT_TRUE(job.Records.Rec204List.Modified);

    // A device that takes no byte: nothing half written, flags kept.
    if (QFile::exists("/dev/full")) {
        // Here opening succeeds and the writing itself fails, a different path from the folder
        // above. The device does not exist on every system, hence the check.
        EXPECT_FALSE(job.WriteRecordLines("/dev/full", &error));
        EXPECT_TRUE(job.Modified);
    }

    // An existing .mod gets the lines appended, and the flags clear.
    const std::string mod = fx.scratch.write("JOB.mod", "0999:1/X\r\n");
    // That both lines arrive here shows that the failed attempts cost no data. The line already in
    // the file stays in front.
    EXPECT_TRUE(job.WriteRecordLines(mod, &error));
    EXPECT_EQ(coretest::read(mod), "0999:1/X\r\n" + linesText({"0201:1/05", "0204:1/5"}));
    EXPECT_FALSE(job.Modified);
    EXPECT_FALSE(job.KeysModified);
    EXPECT_FALSE(job.Records.Rec204List.Modified);

    // Nothing changed: no empty pending file is made.
    const std::string fresh = fx.scratch.path("NEW.mod");
    // Having nothing to write counts as success, so the result alone does not tell whether a file
    // exists.
    EXPECT_TRUE(job.WriteRecordLines(fresh, &error));
    EXPECT_FALSE(coretest::exists(fresh));
}

// ---- options, settings and names --------------------------------------------------------

TEST(KeyboardJobOptions, RangesDescriptorsAndSettings)
{
    // Parameter 1204 asks for 20 look-up keys, but the job has no names for them, so the count
    // falls to 0; the two 0414 names likewise hold the cooking keys to two at most. Of the
    // settings, "abc" is no number and gives 7, the same value as without any entry, and 123 comes
    // back as 12.
    Model m = kelvModel();
    m.params[1204] = "1536,20";
    m.programIni = "[PresetKey]\r\nSymbol Size=abc\r\nSymbol Space=123\r\nSymbol Color=$00FF0000\r\n";
    KeyJob fx(m, {"0414:1/NSOUP", "0414:2/NSTEW"});
    KeyboardJob job = fx.open("TEditFlatKeyKelv");
    EXPECT_EQ(job.Ranges.ArrangeKeyBase, 1024);
    EXPECT_EQ(job.Ranges.ArrangeCount, 4);
    EXPECT_EQ(job.Ranges.ArrangeSteps, 3);
    EXPECT_EQ(job.Ranges.MenuPageSize, 3);
    // Limited to the names the job's lists hold.
    EXPECT_EQ(job.Ranges.LookUpKeyCount, 0);
    EXPECT_LE(job.Ranges.CookingKeyCount, 2);
    EXPECT_EQ(job.Settings.SymbolSize, 7);
    EXPECT_EQ(job.Settings.SymbolSpace, 12);
    EXPECT_EQ(job.Settings.SymbolColor, 0xFF0000u);

    KeyJob v(vesh3Model(), {});
    KeyboardJob vj = v.open("TEditFlatKeyVesh3");
    EXPECT_EQ(vj.Ranges.ArrangeSteps, 4);  // 8 bytes, two a step
    EXPECT_EQ(vj.Ranges.LookUpKeyCount, 50);
    EXPECT_EQ(vj.MenuRecords, (std::vector<int> {204}));
    EXPECT_EQ(vj.Settings.SymbolSize, 7);
    EXPECT_EQ(vj.Settings.SymbolColor, 0u);
}

TEST(KeyboardJobNames, PadSectionsPerFamily)
{
    // Classic names are looked up by place: the section's four lines, the blank one included, make
    // four entries, so code 3 is NO SALE and code 1 is empty.
    KeyJob c(classicModel(), {});
    KeyboardJob classic = c.open("TEditFlatKey");
    ASSERT_EQ(classic.ClassicKeyNames.size(), 4u);
    EXPECT_EQ(classic.ClassicKeyNames[1], "");
    EXPECT_EQ(classic.NumToKeyName(3), "NO SALE");
    EXPECT_EQ(classic.NumToKeyName(1), "");

    KeyJob v(vesh3Model(), {});
    KeyboardJob vesh3 = v.open("TEditFlatKeyVesh3");
    // The list is built in blocks: 200 PLU keys at index 0, 50 look-up keys at 200 and the two
    // named pad keys at 250. Searches take the first match, so 258 is PLU002 although FOO at index
    // 250 has the same code.
    ASSERT_EQ(vesh3.KeyNames.size(), 200u + 50u + 2u);
    EXPECT_EQ(vesh3.KeyNames[0].name, "PLU001");
    EXPECT_EQ(vesh3.KeyNames[0].image.KeyCode, 257);
    EXPECT_EQ(vesh3.KeyNames[200].name, "LKP01");
    EXPECT_EQ(vesh3.KeyNames[200].image.KeyCode, 513);
    EXPECT_EQ(vesh3.NumToKeyName(258), "PLU002");  // the PLU key comes first
    EXPECT_EQ(vesh3.KeyNames[250].image.KeyCode, 258);
    EXPECT_EQ(vesh3.NumToKeyName(80), "CASH");
    // The result points at the image inside KeyNames, not at a copy; an unknown code gives null,
    // which callers must check.
    EXPECT_EQ(vesh3.NumToPKeyImgDat(80), &vesh3.KeyNames[251].image);
    EXPECT_EQ(vesh3.NumToPKeyImgDat(9999), nullptr);

    KeyJob k(kelvModel(), {});
    KeyboardJob kelv = k.open("TEditFlatKeyKelv");
    ASSERT_EQ(kelv.FuncKeyList.size(), 2u);
    EXPECT_EQ(kelv.FuncKeyList[0].image.KeyCode, 258);
    EXPECT_EQ(kelv.NumToKeyName(258), "FOO");
    EXPECT_EQ(kelv.PluKeyList.size(), 20u);
    // Numbers are padded to the width of the key count: 20 keys give "09", while the 200 of Vesh3
    // give "001".
    EXPECT_EQ(kelv.PluKeyList[8].name, "PLU 09");
    EXPECT_EQ(kelv.KeyTypeList, (std::vector<std::string> {"Fixed", "PLU"}));
    EXPECT_EQ(kelv.KeyTypeCodes, (std::vector<std::pair<int, std::string>> {{1, "Macro one"}, {16, "Macro two"}}));

    // No .PAD: empty name lists.
    Model none = kelvModel();
    none.withPad = false;
    KeyJob n(none, {"0213:1/0201"});
    KeyboardJob bare = n.open("TEditFlatKeyKelv");
    EXPECT_TRUE(bare.FuncKeyList.empty());
    EXPECT_TRUE(bare.KeyTypeList.empty());
    // The PLU keys come from parameter 1200, not from the pad, so all 20 exist without it and lose
    // only the prefix of their names.
    EXPECT_EQ(bare.PluKeyList.size(), 20u);
    EXPECT_EQ(bare.PluKeyList[0].name, "01");
}

TEST(KeyboardJobNames, PadKeyCodes)
{
    struct Case {
        const char* text;
        int code;
    };
    // A leading $ means hexadecimal, otherwise the text is decimal. Text that is not a number
    // throughout gives 0, so "12x" is 0 and not 12. A negative number passes unchanged.
    for (const Case& c : {Case {"$0102", 258}, Case {"258", 258}, Case {"$ff", 255}, Case {"12x", 0},
                          Case {"$", 0}, Case {"", 0}, Case {"-3", -3}}) {
        EXPECT_EQ(PadKeyCode(c.text), c.code) << c.text;
    }
}

// ---- default key tops ------------------------------------------------------------------

TEST(KeyboardJobKeyTops, DefKeyTopWordsAndSizes)
{
    struct Case {
        const char* name;
        std::array<const char*, 7> texts;
        std::array<int, 7> sizes;
    };
    const std::vector<Case> cases = {
        {"TAX", {"", "", "", "TAX", "", "", ""}, {6, 6, 0, 18, 0, 6, 6}},
        {"  CASH  ", {"", "", "", "CASH", "", "", ""}, {6, 6, 4, 10, 4, 6, 6}},
        {"SUBTOTAL", {"", "", "", "SUBTOTAL", "", "", ""}, {6, 6, 6, 6, 6, 6, 6}},
        {"NO SALE", {"", "", "", "NO", "SALE", "", ""}, {6, 6, 4, 7, 7, 6, 6}},
        {"LONGWORDXX B", {"", "", "", "LONGWORDXX", "B", "", ""}, {6, 6, 6, 6, 6, 6, 6}},
        {"A B C D", {"", "", "A", "B", "CD", "", ""}, {6, 3, 8, 8, 8, 3, 6}},
        {"ABCDEFGHIJKLMNOPQRST", {"", "", "", "ABCDEFGHIJKLMNOP", "", "", ""}, {6, 6, 6, 6, 6, 6, 6}},
        {"", {"", "", "", "", "", "", ""}, {6, 6, 0, 18, 0, 6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKeyImgDat key(4, 0);
        KeyboardJob job(FamilyId::Vesh3, kFlat);
        // The last argument picks the group to fill, counted from 0, whereas lines count from 1.
        // Group 0 must keep its cleared state.
        job.DefKeyData(c.name, key, 1);
        int total = 0;
        for (int n = 1; n <= 7; ++n) {
            EXPECT_EQ(key.line(n, 1).Text, c.texts[std::size_t(n - 1)]) << n;
            EXPECT_EQ(key.line(n, 1).Size, c.sizes[std::size_t(n - 1)]) << n;
            EXPECT_EQ(key.line(n, 0), ClearedKeyLine(0)) << n;  // other groups untouched
            total += key.line(n, 1).Size;
        }
        EXPECT_EQ(total, kKeyTopSizeTotal);
    }
}

TEST(KeyboardJobKeyTops, DefaultsFromNamesAndAssignedPlus)
{
    // The path runs from key to menu record to PLU name: key 96 is the first PLU key, 0204:1
    // assigns it PLU 5, and record R5 of 9001 is named APPLE PIE. Key 97 leads to PLU 77, which
    // has no record, and so shows dashes.
    KeyJob c(classicModel(), {"0201:1/02", "0204:1/5", "0204:2/77", "0204:3/0", "0205:1/6",
                              "9001:R5\tNAPPLE PIE", "9001:R6\tNTEA"});
    KeyboardJob classic = c.open("TEditFlatKey");
    const auto text = [&](int code, int line, int group) { return classic.ClassicImages.at(code, line, group)->Text; };
    EXPECT_EQ(classic.ClassicImages.maxKeyCode(), 127);
    EXPECT_EQ(text(2, 4, 0), "CASH");
    EXPECT_EQ(text(3, 4, 0), "NO");
    EXPECT_EQ(text(3, 5, 0), "SALE");
    EXPECT_EQ(text(96, 4, 0), "APPLE");
    EXPECT_EQ(text(96, 5, 0), "PIE");
    EXPECT_EQ(text(97, 4, 0), "----------");  // not among the PLUs
    EXPECT_EQ(text(98, 4, 0), "");            // "0": blank
    EXPECT_EQ(text(96, 4, 1), "TEA");         // level 2 from 205
    EXPECT_EQ(text(96, 4, 2), "");

    Model km = kelvModel();
    KeyJob k(km, {"0214:1/5", "0214:4/6", "9010:R5\tNSOUP", "9010:R6\tNSTEW"});
    KeyboardJob kelv = k.open("TEditFlatKeyKelv");
    EXPECT_EQ(kelv.NumToPKeyImgDat(300)->line(4, 0).Text, "CASH");
    // Without option 1208 the PLU key shows its own name on every level.
    EXPECT_EQ(kelv.NumToPKeyImgDat(4096)->line(4, 0).Text, "PLU");
    EXPECT_EQ(kelv.NumToPKeyImgDat(4096)->line(5, 0).Text, "01");
    EXPECT_EQ(kelv.NumToPKeyImgDat(4096)->line(4, 4).Text, "PLU");

    // The second job has the same lines and differs only in option 1208, which puts the assigned
    // PLU's name on the key. Record 0214:4 is the first key of the second level, so STEW shows in
    // group 1 of key 4096. Key 4097 has no record 0214:2 and stays blank.
    km.params[1208] = "1";
    KeyJob k2(km, {"0214:1/5", "0214:4/6", "9010:R5\tNSOUP", "9010:R6\tNSTEW"});
    KeyboardJob kelv2 = k2.open("TEditFlatKeyKelv");
    if (orvik::IsParaOptionSet(1208)) {
        EXPECT_EQ(kelv2.NumToPKeyImgDat(4096)->line(4, 0).Text, "SOUP");
        EXPECT_EQ(kelv2.NumToPKeyImgDat(4096)->line(4, 1).Text, "STEW");
        EXPECT_EQ(kelv2.NumToPKeyImgDat(4097)->line(4, 0).Text, "");
    }
}

TEST(KeyboardJobSheet, DisplaySetupsMarkNonKeyCells)
{
    struct Case {
        const char* className;
        int type;
        SheetCell first;
        std::vector<std::pair<int, int>> outside;
        std::vector<std::pair<int, int>> inside;
    };
    // Cells are given as column and row. In classic type 1, for example, column 11 of row 4 is
    // outside the keyboard while column 12 is a key, so the first key is not in the corner but at
    // column 1, row 5.
    const std::vector<Case> cases = {
        {"TEditFlatKey", 0, {1, 1}, {}, {{1, 1}, {12, 13}}},
        {"TEditFlatKey", 1, {1, 5}, {{1, 1}, {11, 4}, {18, 4}}, {{12, 4}, {16, 1}, {1, 5}}},
        {"TEditStrokeKey", 0, {2, 2}, {{1, 1}, {1, 5}}, {{2, 2}}},
        {"TEditFlatKeyKelv", 2, {1, 5}, {{1, 4}, {11, 1}}, {{12, 1}, {1, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " " + std::to_string(c.type));
        Model m = std::string(c.className).find("Kelv") != std::string::npos ? kelvModel() : classicModel();
        m.params[1220] = std::to_string(c.type);
        auto cls = EditorClassOf(c.className);
        const std::string code = std::to_string(Family::of(cls->family).recordCode(cls->kind, c.type));
        // One key line is enough to have the sheet built, but it must carry the record code that
        // belongs to this class and keyboard type, so the code is asked of the family instead of
        // being fixed here.
        KeyJob fx(m, {"0" + code + ":1/01"});
        KeyboardJob job = fx.open(c.className);
        ASSERT_FALSE(job.Sheet.empty());
        EXPECT_EQ(job.FirstCell, c.first);
        for (auto [col, row] : c.outside)
            EXPECT_EQ(job.Sheet.at(col, row).Shape, ksOutside) << col << "," << row;
        for (auto [col, row] : c.inside)
            EXPECT_NE(job.Sheet.at(col, row).Shape, ksOutside) << col << "," << row;
    }

    // No key record lines: no sheet.
    KeyJob fx(classicModel(), {"0204:1/5"});
    KeyboardJob job = fx.open("TEditFlatKey");
    EXPECT_TRUE(job.Sheet.empty());
    // Even with the flag set there is nothing to write, because key lines are made from records
    // that were read.
    job.KeysModified = true;
    EXPECT_EQ(job.RecordLines(), "");
}

TEST(KeyboardJobRecords, BadValuesReadZero)
{
    // A bad value and a bad record number are treated differently. "ZZ" keeps its record and reads
    // as 0, so it is written as "00". Numbers 0, -1 and 229 lie outside the descriptor's 1 to 228
    // and "x" is no number, so those lines are dropped.
    KeyJob fx(classicModel(), {"0201:1/ZZ", "0201:0/05", "0201:229/05", "0201:-1/05", "0204:x/5"});
    KeyboardJob job = fx.open("TEditFlatKey");
    EXPECT_EQ(cellOf(job, 1).KeyCode, 0);
    EXPECT_EQ(job.Records.KeyRecList.lines.size(), 1u);
    // The only 0204 line was dropped, so the list counts as not loaded, and MarkAllModified does
    // not make it write anything.
    EXPECT_FALSE(job.Records.Rec204List.Loaded);
    job.MarkAllModified();
    EXPECT_EQ(job.RecordLines(), linesText({"0201:1/00"}));
}
