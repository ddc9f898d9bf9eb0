/*
 * Checks how the model index of a test folder is turned into file names, numbered texts and tree
 * records, and how a record's parent follows from its depth. Most tests build a ModelIndex on the
 * fixture's folder and compare the value, icon and message that come back in an IndexLookup. Two
 * tests also call the exported ecr_ functions, where the same outcome shows as a filled or emptied
 * buffer and a dialog request recorded by DialogService. The ModelTree tests work on records and
 * text built in memory and need no folder.
 */
#include "comm/modelindex.h"
#include "comm/selmod.h"
#include "dialogdriver.h"

#include "comm/varrow.h"

using varrow::IndexLookup;
using varrow::MessageIcon;
using varrow::ModelIndex;
using varrow::ModelRecord;

namespace {

class ModelIndexTest : public vt::LibraryTest {};

// Sets just the two fields the tree tests care about, so the parents computed from such records
// can depend on nothing but their depths.
ModelRecord rec(int depth, int code = 0)
{
    ModelRecord r;
    r.depth = depth;
    r.modelCode = code;
    return r;
}

TEST_F(ModelIndexTest, LooksUpFilesIgnoringLetterCase)
{
    const ModelIndex index(dir.path());
    EXPECT_EQ(index.findParaFile(150).value, nativePath("para/p150.par"));
    EXPECT_EQ(index.findParaFile(200).value, nativePath("para/p200.par"));
    EXPECT_EQ(index.findInitDataFile(150).value, nativePath("InitData/i150.dat"));
    // The two expected names differ in letter case (i150.dat and I200.DAT), so a lookup that
    // forced one case on its result would fail on one of them.
    EXPECT_EQ(index.findInitDataFile(200).value, nativePath("InitData/I200.DAT"));
    // A line without field 6 has no initial-data file; nothing named, nothing to report.
    const IndexLookup shortLine = index.findInitDataFile(204);
    EXPECT_TRUE(shortLine.value.isEmpty());
}

TEST_F(ModelIndexTest, MissingFilesGiveEmptyResultsWithTheirMessages)
{
    const ModelIndex index(dir.path());
    struct Case {
        IndexLookup lookup;
        bool message;
        const char *why;
    } cases[] = {
        {index.findParaFile(999), false, "no entry"},
        {index.findParaFile(201), false, "empty parameter file field"},
        {index.findParaFile(202), false, "parameter file missing: no message"},
        {index.findInitDataFile(999), false, "no entry"},
        {index.findInitDataFile(203), true, "initial-data file missing: warning"},
    };
    // The value is empty in all five rows, so the message alone tells a caller whether the user
    // has to hear of it. Among these rows that is so for 203 only, where a file is named but
    // absent.
    for (const Case &c : cases) {
        EXPECT_TRUE(c.lookup.value.isEmpty()) << c.why;
        EXPECT_EQ(!c.lookup.message.isEmpty(), c.message) << c.why;
    }
    const IndexLookup init = index.findInitDataFile(203);
    EXPECT_EQ(init.icon, MessageIcon::Warning);
    EXPECT_TRUE(init.message.startsWith(QLatin1Char('"') + path("InitData/gone.dat") + QStringLiteral("\" \n")));
    EXPECT_TRUE(init.message.endsWith(QStringLiteral("File not found.")));
}

TEST_F(ModelIndexTest, MissingIndexGivesTheMessageAndNothingElse)
{
    // Removed before the ModelIndex is built and before the export runs, so both ways of asking
    // meet the missing file.
    QFile::remove(path("para/para.idx"));
    const ModelIndex index(dir.path());
    const IndexLookup para = index.findParaFile(150);
    EXPECT_TRUE(para.value.isEmpty());
    EXPECT_EQ(para.icon, MessageIcon::Error);
    EXPECT_EQ(para.message, QStringLiteral("\"%1\" \nFile not found.").arg(path("para/para.idx")));
    // The same missing index weighs differently by question: an error for the parameter file, a
    // warning for the initial-data file and for the numbered text.
    EXPECT_EQ(index.findInitDataFile(150).icon, MessageIcon::Warning);
    EXPECT_EQ(index.findIndexText(3).icon, MessageIcon::Warning);
    EXPECT_TRUE(index.modelRecords().empty());

    // Through the export: the message is shown and the buffer is empty.
    char buf[64] = "x";
    // The buffer starts as "x", so an empty string afterwards proves that the export wrote to it.
    // The length passed is one less than the array, which leaves a byte for the closing zero.
    EXPECT_EQ(ecr_Get_ParaFileName(150, buf, 63), 1);
    EXPECT_STREQ(buf, "");
    ASSERT_EQ(common::ui::DialogService::requests().size(), 1u);
    EXPECT_EQ(common::ui::DialogService::requests()[0].icon, QMessageBox::Critical);
    // The caption stays "Warning" although the icon is the critical one, so the two must not be
    // derived from each other.
    EXPECT_EQ(common::ui::DialogService::requests()[0].caption, QStringLiteral("Warning"));
}

TEST_F(ModelIndexTest, InitialDataExportReportsAMissingFile)
{
    char buf[64] = "x";
    EXPECT_EQ(ecr_Get_InitDataFileName(203, buf, 63), 1);
    EXPECT_STREQ(buf, "");
    ASSERT_EQ(common::ui::DialogService::requests().size(), 1u);
    EXPECT_EQ(common::ui::DialogService::requests()[0].icon, QMessageBox::Warning);
}

TEST_F(ModelIndexTest, NumberedTexts)
{
    const ModelIndex index(dir.path());
    EXPECT_EQ(index.findIndexText(1).value, QByteArray("150,200"));
    EXPECT_EQ(index.findIndexText(3).value, QByteArray("200/Large one,150"));
    EXPECT_TRUE(index.findIndexText(4).value.isEmpty());
    // A number the index lacks is no fault and gives no message, unlike an index that cannot be
    // found.
    EXPECT_TRUE(index.findIndexText(4).message.isEmpty());
}

TEST_F(ModelIndexTest, TreeLinesBecomeRecords)
{
    const ModelIndex index(dir.path());
    // The dots before the first backslash give the depth, the text up to the second backslash the
    // node's name, and the number after it the model code. So "xx..\Model 200\200 ; comment" gives
    // depth 2, "Model 200" and 200. Code 0 marks a group and needs no parameter file; any other
    // code needs one, which is why 202 and 999 are turned down.
    struct Case {
        const char *line;
        int depth;
        int code;
        const char *text;
    } cases[] = {
        {"Tree.\\Group\\0", 1, 0, "Group"},
        {"xx..\\Model 200\\200 ; comment", 2, 200, "Model 200"},
        {"...\\Deep\\150", 3, 150, "Deep"},
        {";Tree.\\Commented\\150", 0, 0, ""},
        {"no dot at all", 0, 0, ""},
        {"Tree..\\NoSecondSlash", 0, 0, ""},
        {"Tree..\\Bad code\\abc", 0, 0, ""},
        {"Tree..\\No para file\\202", 0, 0, ""},
        {"Tree..\\Unknown\\999", 0, 0, ""},
        {"Tree.", 0, 0, ""},
    };
    for (const Case &c : cases) {
        const ModelRecord r = index.adjReadStr(c.line);
        EXPECT_EQ(r.depth, c.depth) << c.line;
        EXPECT_EQ(r.modelCode, c.code) << c.line;
        // Depth 0 marks a line that gave no record. Its text is not compared, so nothing is
        // promised about it.
        if (c.depth > 0) {
            EXPECT_EQ(r.nodeText, QByteArray(c.text)) << c.line;
        }
    }
    EXPECT_EQ(index.adjReadStr("Tree..\\Model 200\\200").paraFile, path("para/p200.par"));
    const QByteArray longName(200, 'n');
    // Code 0 needs no parameter file, so the line is accepted and the 200-character name is cut to
    // kMaxNodeText.
    EXPECT_EQ(index.adjReadStr("T.\\" + longName + "\\0").nodeText.size(), varrow::kMaxNodeText);
}

TEST_F(ModelIndexTest, RecordsOfTheFixtureIndex)
{
    const std::vector<ModelRecord> records = ModelIndex(dir.path()).modelRecords();
    // Stops the test before the indexing below could run past the end of a shorter vector.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].nodeText, QByteArray("Classic registers"));
    EXPECT_EQ(records[1].modelCode, 150);
    EXPECT_EQ(records[3].modelCode, 200);
}

TEST(ModelTree, ParentsFollowTheDepthRules)
{
    // A parent is an index into the same list, and -1 means a top node. For depths 1, 3, 3, 2 the
    // second record hangs under 0, the third is its sibling, and the last, being less deep than
    // the jump, goes under 0 as well.
    struct Case {
        std::vector<int> depths;
        std::vector<int> parents;
        const char *why;
    } cases[] = {
        {{1, 2, 2, 1, 2}, {-1, 0, 0, -1, 3}, "groups with their models; a depth-1 line starts a new top node"},
        {{1, 2, 3, 2}, {-1, 0, 1, 0}, "after depth 3, depth 2 is a sibling of the parent"},
        {{1, 3}, {-1, 0}, "a jump from 1 to 3 becomes a child of the last node"},
        {{1, 3, 3, 2}, {-1, 0, 0, 0}, "after a jump, the same depth is a sibling"},
        {{2, 2}, {-1, -1}, "a first record deeper than 1 is a top node"},
        {{1, 2, 3, 4, 1}, {-1, 0, 1, 2, -1}, "back to the top"},
    };
    for (const Case &c : cases) {
        std::vector<ModelRecord> records;
        for (int d : c.depths)
            records.push_back(rec(d));
        EXPECT_EQ(varrow::modelTreeParents(records), c.parents) << c.why;
    }
}

TEST(ModelTree, CommentsAndNumbers)
{
    EXPECT_EQ(varrow::cutComment("  abc ; comment"), QByteArray("abc"));
    EXPECT_EQ(varrow::cutComment("abc"), QByteArray("abc"));
    EXPECT_EQ(varrow::readDecimal("12", -1), 12);
    // The whole text has to be a number: one stray letter, or no digit at all, gives the fallback
    // passed as second argument.
    EXPECT_EQ(varrow::readDecimal("1x", -1), -1);
    EXPECT_EQ(varrow::readDecimal("", -1), -1);
}

} // namespace
