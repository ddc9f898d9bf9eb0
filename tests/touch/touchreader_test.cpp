// The job reader of the touch-screen editor and the look-up screen completion.
#include "touchfixture.h"

#include "editors/touch/core/touchstate.h"

#include <gtest/gtest.h>

using namespace touch;
using touchtest::Model;
using touchtest::TouchJob;

// Gives some lists more lines than they take and others fewer, to pin what the reader keeps, drops
// or fills in.
TEST(TouchReader, MenuPagesMacrosClerksAndFilters)
{
    std::vector<std::string> lines;
    for (int n = 1; n <= 51; ++n)
        lines.push_back("0214:" + std::to_string(n) + "/P" + std::to_string(1000 + n));
    // Six lines fit the ten records of the 0308 descriptor, yet only the first four values, 7 to
    // 28, are expected in the table.
    for (int n = 1; n <= 6; ++n)
        lines.push_back("0308:" + std::to_string(n) + "/" + std::to_string(n * 7));
    for (int n = 1; n <= 3; ++n)
        lines.push_back("5121:" + std::to_string(n) + "/M0101/0000/");
    // The group is the part of L before the slash, so L12/3 gives 12; G feeds the category list
    // and K the last one. Values stay in record order, not sorted, and the item with a name alone
    // adds nothing.
    lines.push_back("9010:R00000000000010\tNA\tL5/0\tG3\tK0A");
    lines.push_back("9010:R00000000000020\tNB\tL12/3\tG1\tK80");
    lines.push_back("9010:R00000000000030\tNC");
    TouchJob job({}, lines);
    TouchEditorState st(Reg);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    EXPECT_TRUE(st.MenuLoaded[0] && st.MenuLoaded[4]);
    EXPECT_EQ(st.MenuList[0].front(), "P1001");
    EXPECT_EQ(st.MenuList[0].back(), "P1010");
    EXPECT_EQ(st.MenuList[4].front(), "P1041");
    EXPECT_EQ(st.MenuList[4].back(), "P1050");
    EXPECT_EQ(st.MenuList[4].size(), 10u);   // line 51 is beyond the fifth page
    EXPECT_EQ(st.ClerkKeyTable, (std::vector<int32_t>{7, 14, 21, 28}));
    ASSERT_EQ(st.MacroKeyList.size(), 20u);
    EXPECT_EQ(st.MacroKeyList[2], "M0101/0000/");
    // Macros without a line, here from the fourth on, get a default of M and eight times 0000/.
    EXPECT_EQ(st.MacroKeyList[3], "M" + std::string("0000/0000/0000/0000/0000/0000/0000/0000/"));
    EXPECT_EQ(st.PluGroupList, (std::vector<std::string>{"5", "12"}));
    EXPECT_EQ(st.PluCategoryList, (std::vector<std::string>{"3", "1"}));
    EXPECT_EQ(st.PluKpList, (std::vector<std::string>{"0A", "80"}));
}

// Keys are placed by record number, so the missing record 3 must leave a hole and not pull key 4
// forward. Where two lines share a number, as the 9011 pair does, the first one counts.
TEST(TouchReader, KeysKeepTheirRecordNumbersAndFirstLineWins)
{
    const std::string pad16 = std::string(16, '\x60');
    TouchJob job({}, {
        "5110:1/H0000\tV0000\tI88\tW6F\tD0000",
        "5110:2/H0000\tV0000\tI44\tW25\tD0000",
        "5110:4/H0000\tV0000\tI44\tW25\tD0000",
        "5101:1/O1F\tB00\tC2C01\tN" + touchtest::pad16("TOTAL"),
        "5101:2/O1F\tB00\tC2D01\tN" + touchtest::pad16("CASH", '\x60', 15) + "\xFF",
        "5101:4/O03\tB00\tC0010\tN" + touchtest::pad16("LOW"),
        "9010:R00000000000010\tNWATER",
        "9011:R00000000000010\tV03\tW00\tX" + touchtest::pad16("AQUA"),
        "9011:R00000000000010\tV1F\tW00\tX" + touchtest::pad16("LATER"),
        "5101:300/O1F\tB00\tC2C01\tN" + touchtest::pad16("BEYOND"),
        "5122:1/O03\tB1F\tN" + touchtest::pad16("SOUPS"),
        "5122:99/O03\tB1F\tN" + touchtest::pad16("NOWHERE"),
        "7004:1/NSOUP\tU10",
    });
    TouchEditorState st(Reg);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    EXPECT_EQ(st.Cell(1, 13).KeyNo, 300);       // key 1
    // I88 by W6F is 136 by 111; with cells of 68 by 37 that is 2 wide and 3 high, hence 0x23.
    EXPECT_EQ(st.Cell(1, 13).SizeCode, 0x23);
    EXPECT_EQ(st.Cell(1, 12).KeyNo, 301);       // key 2
    EXPECT_EQ(st.Cell(1, 11).KeyNo, 0);         // no line 3
    EXPECT_EQ(st.Cell(1, 11).SizeCode, 0);
    // C0010 has its low byte first: 0x1000 is 4096.
    EXPECT_EQ(st.Cell(1, 10).KeyNo, 4096);      // key 4 at its own place
    const TBtnData *cash = st.FuncBtnList.BtnDataItem(st.FuncBtnList.IndexOfCode(301));
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(cash->Caption, "CASH");
    // The caption was filled to 15 characters and closed with 0xFF; that last byte sets the large
    // mark and does not show in the caption.
    EXPECT_TRUE(cash->Large);
    const TBtnData *water = st.PluBtnList.BtnDataItem(0);
    // The 9011 caption rules over the 9010 name WATER, and the first 9011 line over the later one,
    // for its colour V03 as well.
    EXPECT_EQ(water->Caption, "AQUA");
    EXPECT_EQ(water->BackColor, EcrCodeToColor(3, common::EcrColorDepth::Bits16));
    EXPECT_FALSE(water->Used);   // marks are cleared when loading ends
    // A 5122 line sets its look-up key; numbers outside the list are ignored.
    ASSERT_EQ(st.LookUpKeyBtnList.BtnDataCount(), 1);
    EXPECT_EQ(st.LookUpKeyBtnList.BtnDataItem(0)->Caption, "SOUPS");
    // Key line 300 is beyond the 228 places of a layout: TOTAL keeps its first caption.
    EXPECT_EQ(st.FuncBtnList.BtnDataItem(st.FuncBtnList.IndexOfCode(300))->Caption, "TOTAL");
}

// O is read as the background colour and B as the font colour.
TEST(TouchReader, CashierStationScreenColours)
{
    TouchJob job(Model{}, {});
    Model m;
    m.params[1214] = "1";
    TouchJob cs(m, {"5106:10/O1F\tB03", "5106:23/O1F\tB03"});
    TouchEditorState st(Reg);
    st.CsChosen = true;
    st.LayoutSwitching = true;   // as after the switch: keep the choice
    ASSERT_EQ(st.Setup(cs.edfPath), SetupOk);
    EXPECT_EQ(st.ScreenBackColor[2], EcrCodeToColor(0x1F, common::EcrColorDepth::Bits16));
    EXPECT_EQ(st.ScreenFontColor[2], EcrCodeToColor(0x03, common::EcrColorDepth::Bits16));
    EXPECT_EQ(st.ScreenBackColor[1], 0u);
}

namespace {

std::vector<std::string> threeLookUps()
{
    return {"7004:1/NONE\tU10", "7004:2/NTWO\tU20", "7004:3/NTHREE\tU10/20"};
}

// Builds the whole job text, trailer included, by plain arithmetic, so the completion is checked
// against something other than the editor's own output.
std::string expectedCompletion()
{
    std::string out;
    for (const auto &l : threeLookUps())
        out += l + "\r\n";
    const std::string filler = "N" + std::string(16, '\x60');
    // Three look-ups times 78 keys (6 columns by 13 rows) make 234 records; the item number starts
    // again at 0 on each screen.
    for (int n = 1; n <= 234; ++n) {
        const int item = (n - 1) % 78;
        // Keys run down a column before moving right, each 68 wide and 37 high from (233, 1).
        // Record 78 is item 77: x = 233 + 5 * 68 = 573 and y = 1 + 12 * 37 = 445, written low byte
        // first as 3D02 and BD01.
        const int x = 233 + (item / 13) * 68, y = 1 + (item % 13) * 37;
        out += "5114:" + std::to_string(n) + "/H" + Sw4(x) + "\tV" + Sw4(y) + "\tI44\tW25\tD0000\r\n";
        out += "5107:" + std::to_string(n) + "/O92\tB00\tC" + Sw4(29 + item) + "\t" + filler + "\r\n";
    }
    // The literal is split because a hex escape takes in every hex digit that follows; in one
    // piece, 0203 would become part of the escape.
    return out + "\x1A" "0203";
}

} // namespace

// Opening makes the missing screens in memory only; the next save the user asks
// for writes them to the pending edits, the job and its folder stay as they were.
TEST(TouchReader, LookUpScreensCompletedInMemoryAndWrittenByTheNextSave)
{
    TouchJob job({}, threeLookUps());
    const std::string old = job.edf();
    TouchEditorState st(LookUp2);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    EXPECT_EQ(job.edf(), old);
    // Hidden files are listed too, so one left behind by the set-up would raise the count.
    QDir dir(QString::fromStdString(job.scratch.dir()));
    EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden).size(), 3);   // PAM, PAD, EDF: nothing written
    EXPECT_EQ(st.ScreenKeyLines.size(), 234u);
    EXPECT_EQ(st.LkupScrBtnList.BtnDataCount(), 78);   // the screen shown
    EXPECT_EQ(st.LookUpPluList.Count(), 3);
    EXPECT_FALSE(st.Modified);

    st.Modified = true;   // an edit of any kind
    st.WriteModData();
    std::string expected = expectedCompletion();
    // The pending edits hold the new records alone, so the 7004 lines in front are cut off here
    // and the five trailer bytes, 0x1A and 0203, after that.
    expected = expected.substr(expected.find("5114:1/"));
    expected.resize(expected.size() - 5);   // the trailer
    const std::string mod = coretest::read(job.scratch.path("JOB.mod"));
    EXPECT_EQ(mod, expected);
    // Spelled-out records also check Sw4, which the expected text itself relies on: 233 is 0x00E9
    // and must appear as E900.
    EXPECT_NE(mod.find("5114:1/HE900\tV0100\tI44\tW25\tD0000\r\n5107:1/O92\tB00\tC1D00\tN"), std::string::npos);
    EXPECT_NE(mod.find("5114:78/H3D02\tVBD01"), std::string::npos);
    EXPECT_NE(mod.find("5107:78/O92\tB00\tC6A00"), std::string::npos);
    EXPECT_EQ(job.edf(), old);

    // Written once: a second save appends nothing more.
    st.Modified = true;
    st.WriteModData();
    EXPECT_EQ(coretest::read(job.scratch.path("JOB.mod")), mod);
}

// The set-up in halves: an editor read up to its layout file and copied sets
// up as a whole set-up does, and each copy holds look-up records of its own.
TEST(TouchReader, AnEditorCopiedBeforeItsLayoutFileSetsUpAsAWholeSetUp)
{
    TouchJob job({}, threeLookUps());
    TouchEditorState whole(LookUp2);
    ASSERT_EQ(whole.Setup(job.edfPath), SetupOk);
    TouchEditorState half(LookUp2);
    ASSERT_EQ(half.SetupJob(job.edfPath), SetupOk);
    TouchEditorState copy = half;
    copy.SetupLayout();
    EXPECT_EQ(copy.ScreenKeyLines, whole.ScreenKeyLines);
    EXPECT_EQ(copy.LkupScrBtnList.BtnDataCount(), 78);
    EXPECT_FALSE(copy.Modified);
    // Comparing the saved layout files byte for byte covers whatever SaveBtnFile writes, beyond
    // the few members checked above.
    whole.SaveBtnFile(job.scratch.path("whole.tll"));
    copy.SaveBtnFile(job.scratch.path("copy.tll"));
    EXPECT_EQ(coretest::read(job.scratch.path("copy.tll")), coretest::read(job.scratch.path("whole.tll")));

    // If the copies shared their records, this change would show through half as well.
    copy.LookUpPluList.ItemAt(0)->Name = "CHANGED";
    EXPECT_NE(half.LookUpPluList.GetItem(0)->Name, "CHANGED");
}

TEST(TouchReader, LookUpItemKeysOfTheShownScreen)
{
    std::vector<std::string> lines = threeLookUps();
    lines.push_back("9010:R00000000000010\tNWATER");
    lines.push_back("9010:R00000000000020\tNBREAD AND BUTTER TOAST");
    TouchJob job({}, lines);
    TouchEditorState st(LookUp2);
    // Screens count from 0, so 2 picks the third look-up, whose U10/20 links two PLUs. The choice
    // is made before Setup, which builds the key list for it.
    st.CurLkupScreen = 2;
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    ASSERT_EQ(st.LkupPluKeyList.BtnDataCount(), 2);
    const TBtnData *k2 = st.LkupPluKeyList.BtnDataItem(1);
    EXPECT_EQ(k2->Code, 4096 + 1);
    EXPECT_EQ(k2->SKey, "00000000000020");
    EXPECT_EQ(k2->ListName, "00000000000020 BREAD AND BUTTER TOAST");
    // The caption is cut to 16 characters, while the list name keeps the full text.
    EXPECT_EQ(k2->Caption, "BREAD AND BUTTER");
    EXPECT_EQ(k2->BackColor, kYellow);
    // Index 1 is the second look-up, U20 alone. The list is built anew, not added to, so one key
    // remains.
    st.ReadLkPluLinkList(1);
    EXPECT_EQ(st.LkupPluKeyList.BtnDataCount(), 1);
}

// The job has no position lines, yet opposite corners of the 6 by 13 grid, (1, 13) and (6, 1),
// must come out as 1 by 1 keys, size code 0x11; the one checked for a key code has none.
TEST(TouchReader, CondimentScreenMakesOneCellKeys)
{
    TouchJob job({}, {"8010:1/NSAUCE\tF01", "8010:2/NSIDES\tF00"});
    TouchEditorState st(Condiment);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    EXPECT_EQ(st.LookUpPluList.Count(), 2);
    EXPECT_EQ(st.Cell(1, 13).SizeCode, 0x11);
    EXPECT_EQ(st.Cell(6, 1).SizeCode, 0x11);
    EXPECT_EQ(st.Cell(1, 13).KeyNo, 0);
}
