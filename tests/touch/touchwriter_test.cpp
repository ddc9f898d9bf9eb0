// The touch-screen editor's editing operations, records writer and layout files.
#include "touchfixture.h"

#include "editors/touch/core/touchstate.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>

using namespace touch;
using touchtest::Model;
using touchtest::pad16;
using touchtest::TouchJob;

namespace {

// Model 250: captions of 16, the touch grid, 8-bit colours, two function keys.
Model model250()
{
    // The parameters are keyed by number and held as text, since they are written out as the
    // model's parameter file. Tests copy this model and override single entries, such as 1207 for
    // another caption length or 1214 for another layout.
    Model m;
    m.params = {{1150, "L2"}, {1207, "16"}, {1220, "3"}, {1200, "4096,20"}, {1204, "1536,20"}, {1205, "1792,20"}};
    // The key list runs from its # number to #000, with one code and name per line. Key 258 is
    // 0x0102 and 259 is 0x0103, the numbers that later show up in cells and records.
    m.pad = "#101\r\n258,Func A\r\n259,Func B\r\n#000\r\n";
    return m;
}

// Key record 1 holds key 258: the C field is 0x0102 with its low byte first, hence 0201. The name
// is filled up to the 16 characters of the model with the byte 0x60, three letters and 13 fillers.
const std::string kKey1 = "5101:1/O92\tB00\tC0201\tNABC" + std::string(13, '\x60');
const std::string kPos1 = "5110:1/HE900\tV0100\tI44\tW25\tD0000";

// Drops the four characters of the .EDF ending to get the name of the .mod file, where the editor
// appends its changed records.
std::string modOf(const TouchJob &job) { return coretest::read(job.edfPath.substr(0, job.edfPath.size() - 4) + ".mod"); }

// The last line gets its line end too, so a result can be compared with a whole file as well as
// searched for as a run of neighbouring records.
std::string crlf(std::initializer_list<std::string> lines)
{
    std::string out;
    for (const auto &l : lines)
        out += l + "\r\n";
    return out;
}

} // namespace

TEST(TouchWriter, SizedKeyWritesItsKeyAndPositionAndTheLayoutFile)
{
    TouchJob job(model250(), {kKey1, kPos1}, 250);
    TouchEditorState st(Reg);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    // A key is anchored at its lower left cell and grows up and to the right. From row 2 there is
    // no room for three rows, and the refused call must not mark the screen as modified.
    st.SelectCells(1, 2, 1, 2);
    EXPECT_FALSE(st.SizeButton(2, 3));   // 2 - 3 < 0
    EXPECT_FALSE(st.Modified);
    st.SelectCells(1, 13, 1, 13);
    ASSERT_TRUE(st.SizeButton(2, 3));
    st.WriteModData();
    // Two columns make the width 2 x 0x44 = 0x88, three rows make the height 3 x 0x25 = 0x6F. The
    // other position fields stay as read, and the key record is written along with the position
    // although only the size changed.
    EXPECT_EQ(modOf(job), crlf({kKey1, "5110:1/HE900\tV0100\tI88\tW6F\tD0000"}));

    const std::string tlr = coretest::read(job.scratch.path("JOB.tlr"));
    EXPECT_EQ(tlr.rfind("MODEL:250\r\nCATEGORY:0\r\nX01Y01T$00N$0000\r\n", 0), 0u);
    // In a cell line T is the size code, columns in the high digit and rows in the low one, so 2 x
    // 3 is 23. N is the key number high byte first, unlike the C field of a key record: 0102 here,
    // 0201 there.
    EXPECT_NE(tlr.find("\r\nX01Y13T$23N$0102\r\n"), std::string::npos);
    // Cell (1, 12) now lies under the enlarged key. A covered cell keeps its line but carries size
    // 0 and key 0; just the anchor at (1, 13) names the key.
    EXPECT_NE(tlr.find("\r\nX01Y12T$00N$0000\r\n"), std::string::npos);
    EXPECT_NE(tlr.find("\r\nFC$0102\tS\tNABC\tL0\tF$00000000\tB$00AA9494\r\n"), std::string::npos);
    size_t cells = 0;
    // Searching for the line break together with the X counts cell lines and not an X inside a
    // caption. The file has a line for each cell, covered or empty ones included: 6 x 13 = 78.
    for (size_t at = tlr.find("\nX"); at != std::string::npos; at = tlr.find("\nX", at + 1))
        ++cells;
    EXPECT_EQ(cells, 78u);

    // A second save without edits appends nothing.
    st.WriteModData();
    EXPECT_EQ(modOf(job), crlf({kKey1, "5110:1/HE900\tV0100\tI88\tW6F\tD0000"}));
}

TEST(TouchWriter, CaptionsLargeMarkAndKeysBeyondTheLinesRead)
{
    // Three letters, 12 fillers and 0xFF make up the 16 bytes. A 0xFF in the last byte marks a
    // large caption, which is why the second key reads as Large and the first, ending in a filler,
    // does not.
    const std::string key2 = "5101:2/O92\tB00\tC0301\tNABC" + std::string(12, '\x60') + "\xFF";
    std::vector<std::string> lines{kKey1, key2};
    // Records 3 to 30 hold no key and a name of fillers only. They put the end of the records read
    // at 30, so that an assignment at entry 40 lies beyond it.
    for (int n = 3; n <= 30; ++n)
        lines.push_back("5101:" + std::to_string(n) + "/O92\tB00\tC0000\tN" + std::string(16, '\x60'));
    TouchJob job(model250(), lines, 250);
    TouchEditorState st(Reg);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    EXPECT_FALSE(st.FuncBtnList.BtnDataItem(0)->Large);
    EXPECT_TRUE(st.FuncBtnList.BtnDataItem(1)->Large);

    st.SelectCells(1, 13, 1, 13);
    // The caret and the beep flag are passed by reference; the return value is the text the edit
    // box should show after the editor has checked what was typed.
    int caret = 3;
    bool beeped = false;
    EXPECT_EQ(st.BtnCapEditChange("ABD", caret, beeped), "ABD");
    EXPECT_FALSE(beeped);
    // Entry 40 is column 4, row 13 of the 6 x 13 table.
    st.SelectCells(4, 13, 4, 13);
    // Entries count up each column from the bottom, column after column: (1, 13) is 1, (1, 12) is
    // 2, and (4, 13) is 3 x 13 + 1 = 40.
    ASSERT_TRUE(st.AssignKey(259));
    EXPECT_FALSE(st.AssignKey(4242));   // in no list of the screen
    st.WriteModData();
    const std::string mod = modOf(job);
    // The edited name is filled up again to 16 characters, so the fillers stand behind ABD just as
    // they stood behind ABC.
    EXPECT_NE(mod.find("5101:1/O92\tB00\tC0201\tNABD" + std::string(13, '\x60') + "\r\n"), std::string::npos);
    EXPECT_NE(mod.find(key2 + "\r\n"), std::string::npos);   // 259's name byte for byte
    EXPECT_NE(mod.find("5101:40/O92\tB00\tC0301\tN"), std::string::npos);
    // Writing reaches as far as the newly assigned entry 40 and does not go on to the end of the
    // table at 78.
    EXPECT_EQ(mod.find("5101:41/"), std::string::npos);

    // Sixteen characters cannot be large.
    st.SelectCells(1, 12, 1, 12);
    caret = 16;
    st.BtnCapEditChange("SIXTEEN CHARS 16", caret, beeped);
    // The large mark needs the sixteenth byte for itself. A caption that fills all 16 leaves no
    // place for it, so the flag is dropped by the edit.
    EXPECT_FALSE(st.FuncBtnList.BtnDataItem(1)->Large);
    // With the large flag off, a caption longer than the given length is cut at that length.
    EXPECT_EQ(BtnCaptionToEdfName("SIXTEEN CHARS 16 AND MORE", false, 16), "SIXTEEN CHARS 16");
}

TEST(TouchWriter, FailedAppendKeepsTheEdits)
{
    // The edit flags may be cleared only after the append has succeeded. This test saves once into
    // a path that cannot be opened and once into a free one, without repeating the edit in
    // between.
    TouchJob job(model250(), {kKey1, kPos1}, 250);
    TouchEditorState st(Reg);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    st.SelectCells(1, 13, 1, 13);
    ASSERT_TRUE(st.SizeButton(2, 2));
    // The .mod is a folder: the append fails.
    QDir().mkpath(QString::fromStdString(job.scratch.path("JOB.mod")));
    EXPECT_THROW(st.WriteModData(), std::runtime_error);
    // All three flags have to survive the exception, as they tell the next save which records are
    // still to be written.
    EXPECT_TRUE(st.Modified && st.ButtonsChanged && st.PositionsChanged);
    QDir(QString::fromStdString(job.scratch.path("JOB.mod"))).removeRecursively();
    st.WriteModData();
    // The retry writes the edit made before the failure: 2 x 2 gives the width 0x88 and the height
    // 2 x 0x25 = 0x4A.
    EXPECT_NE(modOf(job).find("5110:1/HE900\tV0100\tI88\tW4A\tD0000"), std::string::npos);
}

TEST(TouchWriter, MenuPagesClerksMacrosAndNetworkButtons)
{
    Model m = model250();
    // Three menu keys to a page: with four menu records the second page starts at record 4 and has
    // a single entry.
    m.params[1206] = "3";
    m.params[1201] = "1024";
    m.params[1202] = "1280,2";
    // The macro step list gives its codes in hex with a $ in front, whereas the function list
    // above uses decimal numbers.
    m.pad += "#108\r\n$0105,Step A\r\n$0002,Step B\r\n#000\r\n";
    m.extraDescriptors = "";
    std::vector<std::string> lines{kKey1, "0214:1/10", "0214:2/20", "0214:3/30", "0214:4/40", "0308:1/5", "0308:2/6",
                                   "9010:R00000000000010\tNWATER\tg0001", "9010:R00000000000020\tNBREAD\tg0002"};
    TouchJob job(m, lines, 250);
    // A second EDF of a multi-site job: this register's buttons go to the network's .mod.
    const std::string reg = job.scratch.path("REG1.EDF");
    QFile::copy(QString::fromStdString(job.edfPath), QString::fromStdString(reg));
    orvik::jobState().MultiSiteJob = true;
    // The first entry of the list stands for the network, the second is the register that is
    // opened below. This decides which .mod file receives which records.
    orvik::jobState().EdfList = {{job.edfPath, {}}, {reg, {}}};
    TouchEditorState st(Reg);
    ASSERT_EQ(st.Setup(reg), SetupOk);
    // Menu page 2 is short: a PLU for its second key fills it up.
    st.SelectCells(1, 13, 1, 13);
    // Menu keys start at 4096, so 4097 is the second key of a page. MenuPage counts from 0, which
    // makes the record 1 x 3 + 1 + 1 = 5.
    st.Cell(1, 13).KeyNo = 4096 + 1;
    st.MenuPage = 1;
    st.PluCodeChosen("50");
    // Clerk key 2 and macro key 1.
    st.Cell(1, 12).KeyNo = 1281;
    st.SelectCells(1, 12, 1, 12);
    st.ClerkChosen(7);   // beyond the list: clerk 1
    st.Cell(1, 11).KeyNo = 1024;
    st.SelectCells(1, 11, 1, 11);
    // Steps are looked up by name. The third one is in no list and adds no step.
    st.SvArgRgtLbx({"Step A", "Step B", "Unknown"});
    // A PLU caption.
    st.PluBtnList.BtnDataItem(1)->Caption = "BREAD ROLL";
    // The caption is set straight in the list and not through an edit method, so the flags that
    // lead to a record being written have to be raised by hand.
    st.PluBtnList.BtnDataItem(1)->Used = true;
    st.ButtonsChanged = true;
    st.WriteModData();
    const std::string mod = coretest::read(job.scratch.path("REG1.mod"));
    EXPECT_NE(mod.find(crlf({"0214:1/10", "0214:2/20", "0214:3/30", "0214:4/40", "0214:5/50"})), std::string::npos);
    EXPECT_NE(mod.find(crlf({"0308:1/5", "0308:2/1"})), std::string::npos);
    // Step codes are written low byte first, $0105 as 0501 and $0002 as 0200. The slots after
    // them, including the one the unknown name might have taken, are 0000.
    EXPECT_NE(mod.find("5121:1/M0501/0200/0000/0000/0000/0000/0000/0000/"), std::string::npos);
    EXPECT_EQ(mod.find("9011:"), std::string::npos);
    // The comparison covers the whole network file: only the PLU whose caption changed gets a
    // record, and nothing of the register's menu, clerks or macros goes there. BREAD ROLL has 10
    // characters, so 6 fillers follow.
    EXPECT_EQ(modOf(job), "9011:R00000000000020\tVB6\tW00\tXBREAD ROLL" + std::string(6, '\x60') + "\r\n");
    // The job state is shared and outlives this editor, so the flag is put back for the tests that
    // follow.
    orvik::jobState().MultiSiteJob = false;
}

TEST(TouchWriter, SizesAndSplits)
{
    TouchJob job(model250(), {kKey1}, 250);
    TouchEditorState st(Reg);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    // Starts from a screen of single keys, so each size code found afterwards comes from the calls
    // below and not from the job.
    for (int c = 1; c <= 6; ++c)
        for (int r = 1; r <= 13; ++r)
            st.Cell(c, r).SizeCode = 0x11;
    // 2 x 3 at (1, 3) covers columns 1-2, rows 1-3.
    st.SelectCells(1, 3, 1, 3);
    ASSERT_TRUE(st.SizeButton(2, 3));
    EXPECT_EQ(st.Cell(1, 3).SizeCode, 0x23);
    for (auto [c, r] : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}, {2, 3}})
        EXPECT_EQ(st.Cell(c, r).SizeCode, 0) << c << "," << r;
    // A 1 x 1 inside a 2 x 2 anchored at (1, 5) splits the whole key.
    st.SelectCells(1, 5, 1, 5);
    ASSERT_TRUE(st.SizeButton(2, 2));
    // The selected cell is covered and has size 0 itself. The editor has to find the anchor at (1,
    // 5) that covers it and give all four cells back as single keys.
    st.SelectCells(2, 5, 2, 5);
    ASSERT_TRUE(st.SizeButton(1, 1));
    for (auto [c, r] : {std::pair{1, 4}, {2, 4}, {1, 5}, {2, 5}})
        EXPECT_EQ(st.Cell(c, r).SizeCode, 0x11) << c << "," << r;
    // A 4 x 3 selection tiled by 2 x 1, then by 2 x 2.
    st.SelectCells(3, 7, 6, 9);
    ASSERT_TRUE(st.SizeButton(2, 1));
    for (auto [c, r] : {std::pair{3, 7}, {3, 8}, {3, 9}, {5, 7}, {5, 8}, {5, 9}})
        EXPECT_EQ(st.Cell(c, r).SizeCode, 0x21) << c << "," << r;
    st.SelectCells(3, 7, 6, 9);
    ASSERT_TRUE(st.SizeButton(2, 2));
    // Of the three rows only 7 and 8 make a full pair. The new keys are anchored at row 8, their
    // lower row, and no key may reach below the selection to use up row 9.
    EXPECT_EQ(st.Cell(3, 8).SizeCode, 0x22);
    EXPECT_EQ(st.Cell(5, 8).SizeCode, 0x22);
    EXPECT_EQ(st.Cell(3, 9).SizeCode, 0x21);   // the third row stays as it was
    // A locked cell refuses a size that would cover it.
    st.Cell(2, 11).SizeCode = 255;
    st.SelectCells(1, 11, 1, 11);
    EXPECT_FALSE(st.SizeButton(2, 1));
    EXPECT_EQ(st.Cell(1, 11).SizeCode, 0x11);
}

TEST(TouchWriter, SizesOfferedPerModel)
{
    struct Case {
        std::map<int, std::string> params;
        bool graphic;
        std::vector<int> single;
    };
    // Each case lays its parameters over model 250 and lists the size codes expected for a single
    // selected cell, in the order in which they are offered.
    const Case cases[] = {
        {{{1207, "26"}}, false, {0x11, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23, 0x24}},
        {{{1214, "1"}}, false, {0x11, 0x12, 0x13, 0x21, 0x22, 0x31}},
        {{{1214, "2"}}, false, {0x11, 0x12, 0x13, 0x21, 0x22, 0x31}},
    };
    for (const Case &c : cases) {
        Model m = model250();
        for (auto [k, v] : c.params)
            m.params[k] = v;
        TouchJob job(m, {}, 250);
        TouchEditorState st(Reg);
        ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
        st.SelectCells(1, 2, 1, 2);
        // The offer follows the model and not the room above the cell: 0x14 is four rows high and
        // is still listed for row 2. Whether a size fits is decided when it is applied.
        EXPECT_EQ(st.SizesOffered(), c.single);
    }
    TouchJob plain(model250(), {}, 250);
    TouchEditorState st(Reg);
    ASSERT_EQ(st.Setup(plain.edfPath), SetupOk);
    st.SelectCells(1, 2, 1, 2);
    EXPECT_EQ(st.SizesOffered().size(), 18u);
    st.SelectCells(1, 1, 2, 2);   // two columns, two rows
    // With several cells selected, only sizes that fit inside the selection are offered, here at
    // most two columns and two rows.
    EXPECT_EQ(st.SizesOffered(), (std::vector<int>{0x11, 0x12, 0x21, 0x22}));
    TouchEditorState plan(TablePlan);
    ASSERT_EQ(plan.Setup(plain.edfPath), SetupOk);
    EXPECT_TRUE(plan.SizesOffered().empty());   // no 1215
}

TEST(TouchWriter, TablePlanNumbersAndRecords)
{
    TouchJob job(model250(), {}, 250);
    TouchEditorState st(TablePlan);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    st.SelectCells(1, 1, 1, 1);
    st.TableNumEdtChange("5");
    // The C field shows the seat number, G the group and T the table. The blanks between them vary
    // so that the caption is 16 characters long: gaps of 4 and 6 here, of 2 and 4 in C12  G31
    // T123 below.
    EXPECT_EQ(st.TableBtnList.BtnDataItem(0)->Caption, "C0    G0      T5");
    st.SeatNumEdtChange("12");
    // Group numbers end at 31. The larger entry is cut down to that, and the return value is what
    // the edit box has to show.
    EXPECT_EQ(st.GroupNumEdtChange("45"), "31");
    st.TableNumEdtChange("123");
    EXPECT_EQ(st.TableBtnList.BtnDataItem(0)->Caption, "C12  G31    T123");
    std::string t, s, g;
    st.DispNumberToEditBox(t, s, g);
    EXPECT_EQ(t + "/" + s + "/" + g, "123/12/31");
    // The page's last cell holds the page key: every number is refused.
    st.SelectCells(6, 13, 6, 13);
    EXPECT_EQ(st.TableNumEdtChange("9"), "0");
    EXPECT_EQ(st.SeatNumEdtChange("9"), "0");
    EXPECT_EQ(st.GroupNumEdtChange("9"), "0");
    // Table 0 empties the caption.
    st.SelectCells(2, 1, 2, 1);
    st.TableNumEdtChange("7");
    st.TableNumEdtChange("0");
    EXPECT_EQ(st.TableBtnList.BtnDataItem(1)->Caption, "");
    st.WriteModData();
    const std::string mod = modOf(job);
    // An emptied table still gets its record, with zeros in all three fields, so that the number
    // it had before is overwritten.
    EXPECT_EQ(mod.rfind("5105:1/T123\tS12\tG31\r\n5105:2/T0\tS0\tG0\r\n", 0), 0u);
    size_t lines = 0;
    for (size_t at = mod.find("5105:"); at != std::string::npos; at = mod.find("5105:", at + 1))
        ++lines;
    // One of the 78 cells of a page is the page key and has no record. That leaves 77 tables a
    // page, and 8 x 77 = 616.
    EXPECT_EQ(lines, 616u);
    EXPECT_NE(mod.find("5105:616/T0\tS0\tG0\r\n"), std::string::npos);
}

TEST(TouchWriter, LookUpPositionsAndMacroSteps)
{
    Model m = model250();
    TouchJob job(m, {"7004:1/NONE\tF00/00\tU10"}, 250);
    TouchEditorState lookUp(LookUp);
    ASSERT_EQ(lookUp.Setup(job.edfPath), SetupOk);
    // Places count from 0 along the rows. Rows 1 to 8 take 0 to 47, and in rows 9 to 13 only
    // columns 4 to 6 count, so (4, 9) is 48 and (5, 9) is 49. The last place is 48 + 15 - 1 = 62.
    EXPECT_EQ(lookUp.LookUpXYToCnt(5, 9), 49);    // A6
    // 255 is the answer for a cell that holds no place of the look-up.
    EXPECT_EQ(lookUp.LookUpXYToCnt(1, 9), 255);
    EXPECT_EQ(lookUp.LookUpXYToCnt(6, 13), 62);
    lookUp.LookUpPageSpec = "1P00000001";         // flag 1 bit 0 clear: the B table
    EXPECT_EQ(lookUp.LookUpXYToCnt(1, 11), 60);   // B6: rows 1-10, row 11 columns 1-3
    EXPECT_EQ(lookUp.LookUpXYToCnt(4, 11), 255);

    Model big = model250();
    // This layout is 11 columns wide. Seven full rows take the places 0 to 76, and row 8 goes on
    // at column 4 with 77.
    big.params[1214] = "2";
    TouchJob job11(big, {"7004:1/NONE\tU10"}, 250);
    TouchEditorState a11(LookUp);
    ASSERT_EQ(a11.Setup(job11.edfPath), SetupOk);
    EXPECT_EQ(a11.LookUpXYToCnt(4, 8), 77);
    EXPECT_EQ(a11.LookUpXYToCnt(1, 8), 255);
    TouchEditorState c11(Condiment);
    ASSERT_EQ(c11.Setup(job11.edfPath), SetupOk);
    // The condiment screen leaves no gap: 11 x 11 cells give the places 0 to 120, and row 12 is
    // outside.
    EXPECT_EQ(c11.LookUpXYToCnt(11, 11), 120);
    EXPECT_EQ(c11.LookUpXYToCnt(1, 12), 255);
}

TEST(TouchWriter, CodeOneTwentyOneRecoloursEveryTable)
{
    // The records number tables without the page keys, while the button list includes them. Table
    // 77 is therefore item 76, item 77 is the page key, and table 78 is item 78.
    TouchJob job(model250(), {"5105:1/T1\tS0\tG0", "5105:77/T77\tS0\tG0", "5105:78/T78\tS0\tG0"}, 250);
    TouchEditorState st(TablePlan);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    // A colour entry with code 121 on the selection.
    st.KeyTypeIndex = 1;
    TBtnData entry;
    entry.Code = 121;
    st.ColourBtnList.BtnDataAdd(entry);
    st.Cell(1, 1).KeyNo = 121;
    st.SelectCells(1, 1, 1, 1);
    st.FontColorChosen(0x0000FF);
    // A chosen colour is kept as the 8-bit code of the register. The expected value takes the same
    // way there and back, as the result need not equal the colour that was picked.
    const ColorRef red = EcrCodeToColor(ColorToEcrCode(0x0000FF, common::EcrColorDepth::Bits8), common::EcrColorDepth::Bits8);
    EXPECT_EQ(st.TableBtnList.BtnDataItem(0)->FontColor, red);      // table 1
    EXPECT_EQ(st.TableBtnList.BtnDataItem(76)->FontColor, red);     // table 77
    EXPECT_EQ(st.TableBtnList.BtnDataItem(78)->FontColor, red);     // table 78: first cell of page 2
    EXPECT_EQ(st.TableBtnList.BtnDataItem(77)->Caption, "CLEAR");   // the page key is left alone
    EXPECT_EQ(st.TableBtnList.BtnDataItem(77)->FontColor, kWhite);
    EXPECT_TRUE(st.TableColoursChanged);
}

TEST(TouchLayoutFile, SavedAndOpenedAgain)
{
    TouchJob job(model250(), {kKey1, kPos1, "9010:R00000000000010\tNWATER"}, 250);
    TouchEditorState st(Reg);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    st.SelectCells(1, 13, 1, 13);
    ASSERT_TRUE(st.SizeButton(2, 2));
    // No key record of the job places function 259 on a cell. Its caption must still come through
    // the file, because the file carries the button lists and not only the cells.
    st.FuncBtnList.BtnDataItem(1)->Caption = "CASH";
    st.PluBtnList.BtnDataItem(0)->Caption = "AQUA";
    const std::string file = job.scratch.path("copy.tlr");
    st.SaveBtnFile(file);

    TouchEditorState again(Reg);
    // The second editor is set up from the unedited job, so whatever matches below can only have
    // come from the layout file.
    ASSERT_EQ(again.Setup(job.edfPath), SetupOk);
    EXPECT_EQ(again.OpenBtnFile(file), 0);
    EXPECT_EQ(again.CellLines(), st.CellLines());
    EXPECT_EQ(again.FuncBtnList.BtnDataItem(1)->Caption, "CASH");
    EXPECT_EQ(again.PluBtnList.BtnDataItem(0)->Caption, "AQUA");

    // Opened as the sign-on screen: refused with 48, nothing changed.
    TouchEditorState signOn(SignOn);
    ASSERT_EQ(signOn.Setup(job.edfPath), SetupOk);
    const auto before = signOn.CellLines();
    EXPECT_EQ(signOn.OpenBtnFile(file), 48);
    EXPECT_EQ(signOn.CellLines(), before);

    // A cell line of a key the screen does not know is skipped.
    std::string text = coretest::read(file);
    // The replacement is as long as the 16 characters it covers, so the rest of the file stays in
    // place and only the key number is unknown.
    text.replace(text.find("X01Y13T$22N$0102"), 16, "X01Y13T$22N$7777");
    job.scratch.write("unknown.tlr", text);
    TouchEditorState third(Reg);
    ASSERT_EQ(third.Setup(job.edfPath), SetupOk);
    EXPECT_EQ(third.OpenBtnFile(job.scratch.path("unknown.tlr")), 0);
    // Opening still succeeds. The cell keeps what the set-up read from the job, key 258 at single
    // size, and the 22 of the skipped line is not applied either.
    EXPECT_EQ(third.Cell(1, 13).KeyNo, 0x0102);
    EXPECT_EQ(third.Cell(1, 13).SizeCode, 0x11);
}

TEST(TouchLayoutFile, SiblingAndOtherSectionKeptAndFailedWritesLeaveFilesWhole)
{
    Model m = model250();
    m.params[1214] = "1";   // two layouts
    TouchJob job(m, {kKey1, "9010:R00000000000010\tNWATER"}, 250);
    // A second page file beside the job, with its own P, L and K lines.
    job.scratch.write("JOB.tr2", crlf({"MODEL:250", "CATEGORY:5", "[OT]", "X01Y01T$11N$0000", "PC$0000\tS00000000000010\tNOLD\tL0\tF$00000000\tB$00C0C0C0",
                                       "KC$0700\tS\tNCOOK\tL0\tF$00000000\tB$00C0C0C0", "", "[CS]", "X01Y01T$11N$0000"}));
    TouchEditorState ot(Reg);
    ASSERT_EQ(ot.Setup(job.edfPath), SetupOk);
    ot.PluBtnList.BtnDataItem(0)->Caption = "NEW";
    ot.SaveBtnFile(job.scratch.path("JOB.tlr"));
    const std::string tr2 = coretest::read(job.scratch.path("JOB.tr2"));
    EXPECT_EQ(tr2.find("NOLD"), std::string::npos);
    // The new PLU line takes the place of the old one, ahead of the K lines. A missing caption
    // fails here as well, since find then returns the largest possible value.
    EXPECT_LT(tr2.find("\tNNEW\t"), tr2.find("KC$0700"));
    EXPECT_NE(tr2.find("[CS]"), std::string::npos);

    // The cashier-station layout saved into the same file keeps the [OT]
    // section where it was, its own after it.
    TouchEditorState cs(Reg);
    // The choice of layout has to be made before the set-up. LayoutSwitching is raised only for
    // the length of that call.
    cs.CsChosen = true;
    cs.LayoutSwitching = true;
    ASSERT_EQ(cs.Setup(job.edfPath), SetupOk);
    cs.LayoutSwitching = false;
    cs.SaveBtnFile(job.scratch.path("JOB.tlr"));
    std::string tlr = coretest::read(job.scratch.path("JOB.tlr"));
    // The header line CATEGORY:0 with its line end is 12 characters long, so [OT] has to follow it
    // directly.
    EXPECT_EQ(tlr.find("[OT]"), tlr.find("CATEGORY:0\r\n") + 12);
    ASSERT_NE(tlr.find("[CS]"), std::string::npos);
    // Now the other way round: the first section is rewritten while the second is already in the
    // file, and the order must not change.
    ot.SaveBtnFile(job.scratch.path("JOB.tlr"));
    tlr = coretest::read(job.scratch.path("JOB.tlr"));
    EXPECT_LT(tlr.find("[OT]"), tlr.find("[CS]"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(job.scratch.path("JOB.bak"))));

    // A write cut short by a file-size limit leaves both files as they were.
    const std::string oldTlr = tlr, oldTr2 = coretest::read(job.scratch.path("JOB.tr2"));
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards. A cell line takes 18 bytes, so 29 of them already pass 512.
    struct rlimit small = saved;
    small.rlim_cur = 512;
    // Going over the limit raises SIGXFSZ, which would end the test process. With the signal
    // ignored the write itself fails, and the editor can report it as an exception.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(ot.SaveBtnFile(job.scratch.path("JOB.tlr")), std::runtime_error);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(coretest::read(job.scratch.path("JOB.tlr")), oldTlr);
    EXPECT_EQ(coretest::read(job.scratch.path("JOB.tr2")), oldTr2);
}

TEST(TouchLayoutFile, LookUpScreenCounts)
{
    std::vector<std::string> lines{"7004:1/NONE\tU10"};
    TouchJob job(model250(), lines, 250);
    TouchEditorState st(LookUp2);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);   // completes one screen of 78
    ASSERT_EQ(st.ScreenKeyLines.size(), 78u);
    const auto keys = st.ScreenKeyLines;
    // A count of 0 is accepted and changes nothing. A count above the 78 keys of the screen, or
    // one with too few lines behind it, is refused with 116, and the keys stay as they were.
    job.scratch.write("zero.tll", crlf({"MODEL:250", "CATEGORY:7", "COUNT:0"}));
    EXPECT_EQ(st.OpenBtnFile(job.scratch.path("zero.tll")), 0);
    EXPECT_EQ(st.ScreenKeyLines, keys);
    job.scratch.write("big.tll", crlf({"MODEL:250", "CATEGORY:7", "COUNT:79"}));
    EXPECT_EQ(st.OpenBtnFile(job.scratch.path("big.tll")), 116);
    EXPECT_EQ(st.ScreenKeyLines, keys);
    job.scratch.write("short.tll", crlf({"MODEL:250", "CATEGORY:7", "COUNT:2", "HE900\tV0100\tI44\tW25\tD0000"}));
    EXPECT_EQ(st.OpenBtnFile(job.scratch.path("short.tll")), 116);
    // Right after opening nothing is stored.
    st.SaveLkUpScreenList(0);
    EXPECT_EQ(st.ScreenKeyLines, keys);
    // One item replaced: marked for the next save, the shown screen reloaded.
    job.scratch.write("one.tll", crlf({"MODEL:250", "CATEGORY:7", "COUNT:1", "HE900\tV0100\tI88\tW4A\tD0000",
                                       "O1C\tB00\tC0201\tNTOP" + std::string(13, '\x60')}));
    // The completed screen saved first, so that no mark is left.
    st.Modified = true;
    st.WriteModData();
    // Removing the file lets the last check demand that the two new records stand at its very
    // start.
    QFile::remove(QString::fromStdString(job.scratch.path("JOB.mod")));
    ASSERT_EQ(std::count(st.ScreenChangeMarks.begin(), st.ScreenChangeMarks.end(), "1"), 0);
    // Read as at set-up the marks stay; through the Open button the item changed is marked.
    const auto heldKeys = st.ScreenKeyLines;
    EXPECT_EQ(st.OpenBtnFile(job.scratch.path("one.tll")), 0);
    EXPECT_EQ(std::count(st.ScreenChangeMarks.begin(), st.ScreenChangeMarks.end(), "1"), 0);
    // The open before has already put the new item in. With the old keys back, the same file
    // brings a change again, which is what the mark depends on.
    st.ScreenKeyLines = heldKeys;
    EXPECT_EQ(st.OpenBtnFile(job.scratch.path("one.tll"), true), 0);
    EXPECT_EQ(st.ScreenChangeMarks[0], "1");
    EXPECT_EQ(std::count(st.ScreenChangeMarks.begin(), st.ScreenChangeMarks.end(), "1"), 1);
    // One item is two lines, position and key. The position leads to cell (1, 13), and width 0x88
    // and height 0x4A, each twice the single size, make the size code 0x22.
    EXPECT_EQ(st.Cell(1, 13).KeyNo, 0x0102);
    EXPECT_EQ(st.Cell(1, 13).SizeCode, 0x22);
    st.Modified = true;
    st.WriteModData();
    const std::string mod = modOf(job);
    EXPECT_EQ(mod.rfind(crlf({"5114:1/HE900\tV0100\tI88\tW4A\tD0000", "5107:1/O1C\tB00\tC0201\tNTOP" + std::string(13, '\x60')}), 0),
              0u);
}

TEST(TouchTool, ReplaysEditsAsAProcess)
{
    TouchJob job(model250(), {kKey1, kPos1}, 250);
    // The tool finds the parameter file through the model index beside it.
    const QString bin = QStringLiteral(ORVIK_BIN_DIR);
    const QString dir = QString::fromStdString(job.scratch.dir()) + "/bin";
    QDir().mkpath(dir + "/para");
    for (const char *f : {"touchtool", "libvarrow.so"})
        ASSERT_TRUE(QFile::copy(bin + "/" + f, dir + "/" + f));
    QFile::copy(QString::fromStdString(job.paraPath), dir + "/para/TM.PAM");
    QFile::copy(QString::fromStdString(job.scratch.path("TM.PAD")), dir + "/para/TM.PAD");
    QFile idx(dir + "/para/para.idx");
    ASSERT_TRUE(idx.open(QIODevice::WriteOnly));
    idx.write("#250:K:TEST:STD:TM.PAM:none.EDF\r\n");
    idx.close();

    // Runs the copied tool to its end, for 30 seconds at most, stores the exit code in the second
    // argument and returns what was written to standard output.
    auto run = [&](const QStringList &args, int &code) {
        QProcess p;
        p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        p.start(dir + "/touchtool", args);
        p.waitForFinished(30000);
        code = p.exitCode();
        return p.readAllStandardOutput().toStdString();
    };
    int code = 0;
    // The second argument picks the screen, 0 for the register keys and 6 for the table plan. The
    // rest are edits, replayed in the order given; a size is written as its two-digit code.
    const std::string out = run({QString::fromStdString(job.edfPath), "0", "cell=1,2", "size=23", "cell=1,13",
                                 "size=23", "key=4242", "save"},
                                code);
    EXPECT_EQ(code, 0);
    // Refused edits are reported first, in their order, and the cell lines of the final screen
    // follow. A refusal neither stops the later edits nor changes the exit code.
    EXPECT_EQ(out.rfind("refused\tsize=23\nrefused\tkey=4242\nX01Y01T$00N$0000\n", 0), 0u);
    EXPECT_NE(out.find("X01Y13T$23N$0102\n"), std::string::npos);
    EXPECT_NE(modOf(job).find("5110:1/HE900\tV0100\tI88\tW6F\tD0000"), std::string::npos);

    run({QString::fromStdString(job.edfPath), "6", "cell=1,1", "table=5", "cell=6,13", "table=3"}, code);
    EXPECT_EQ(code, 0);
    const std::string plain = run({QString::fromStdString(job.edfPath), "6"}, code);
    // Cell (6, 13) holds the page key, so the seat is refused. Apart from that report the output
    // equals a run without edits, so the refusal left no trace on the screen.
    EXPECT_EQ(run({QString::fromStdString(job.edfPath), "6", "cell=6,13", "seat=3"}, code), "refused\tseat=3\n" + plain);
    // A cell outside the layout is refused; the size after it goes to the cell
    // selected before (the top row, where a key two rows high does not fit).
    const std::string outside =
        run({QString::fromStdString(job.edfPath), "0", "cell=1,20", "size=12", "area=1,1,7,2", "cell=1,2", "size=12"}, code);
    EXPECT_EQ(code, 0);
    // Column 7 is outside the six columns, so the area is refused too. The last size fits: from
    // row 2 a key two rows high covers row 1, which leaves (1, 1) with size 0.
    EXPECT_EQ(outside.rfind("refused\tcell=1,20\nrefused\tsize=12\nrefused\tarea=1,1,7,2\nX01Y01T$00N$0000\nX01Y02T$12", 0), 0u)
        << outside;
    run({QString::fromStdString(job.scratch.path("none.EDF")), "0"}, code);
    // A job that cannot be opened ends with 1, a screen number the tool does not accept with 2.
    EXPECT_EQ(code, 1);
    run({QString::fromStdString(job.edfPath), "9"}, code);
    EXPECT_EQ(code, 2);
}

TEST(TouchWriter, ImageLinksAndTablePlanImages)
{
    Model m = model250();
    m.params[1421] = "1";   // graphic images
    m.extraDescriptors = "#5161,1,0,6,40,C1_4:E1_4:\r\n#5164,1,0,4,700,C1_4:E1_4:\r\n#5160,1,0,8,600,O1_2:B1_2:F1_2:\r\n";
    TouchJob job(m, {kKey1, "9010:R00000000000010\tNWATER\tg0001", "9010:R00000000000020\tNBREAD"}, 250);
    TouchEditorState st(Reg);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    auto &lists = orvik::jobTables().Lists;
    lists.GButtonFuncList5.items = {"4660"};   // function 0x1234
    st.FuncImageList = {"0005"};
    st.ChangedFuncImages = {"0"};
    st.FuncImagesChanged = true;
    st.PluImageList = {"0007", "0008"};
    // Changed PLUs are listed by code, while changed function images are listed by position from
    // 0. The last code belongs to no PLU of the job and must not produce a record.
    st.ChangedPlus = {"00000000000010", "00000000000020", "00000000000099"};
    st.PluImagesChanged = true;
    st.ImageBackList = {"1C"};
    st.ImageAlignList = {"01"};
    st.ChangedImageStyles = {"0"};
    st.ImageStyleChanged = true;
    st.Modified = true;
    st.WriteModData();
    // One line of each record, whatever their order.
    auto sorted = [](const std::string &text) {
        std::vector<std::string> lines;
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find("\r\n", at);
            lines.push_back(text.substr(at, end - at));
            at = end == std::string::npos ? text.size() : end + 2;
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    // Function 4660 is 0x1234 and is written low byte first as 3412, image 5 as 0500. PLU records
    // keep the image as four decimal digits after the g, and one without an image gets the field
    // added.
    EXPECT_EQ(sorted(modOf(job)), sorted(crlf({"5161:1/C3412\tE0500", "9010:R00000000000010\tNWATER\tg0007",
                                               "9010:R00000000000020\tNBREAD\tg0008", "5160:1/O1C\tB00\tF01"})));
    // After the save the job's own list has the new links, and the changed codes are used up.
    EXPECT_EQ(lists.PluGFieldList.items, (std::vector<std::string>{"0007", "0008"}));
    EXPECT_TRUE(st.ChangedPlus.empty());

    TouchEditorState plan(TablePlan);
    ASSERT_EQ(plan.Setup(job.edfPath), SetupOk);
    plan.TableImageList.assign(700, "0000");
    plan.TableImageList[76] = "0003";
    plan.TableImageList[78] = "0004";
    // Position 80 has one page key before it, at 78, so it is table 79. Its image is item 78 of
    // the list, which leaves the page keys out. Position 77 comes before any page key and remains
    // table 77, item 76.
    plan.ChangedTableImages = {"77", "80"};   // positions over all pages, page keys included
    plan.TableImagesChanged = true;
    QFile::remove(QString::fromStdString(job.scratch.path("JOB.mod")));
    plan.WriteModData();
    EXPECT_EQ(modOf(job), crlf({"5164:77/C0000\tE0300", "5164:79/C0000\tE0400"}));
}

TEST(TouchWriter, DoubleByteCaptionsKeepTheEightByteBoundary)
{
    TouchJob job(model250(), {kKey1}, 250);
    TouchEditorState st(Reg);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    // The mode is held in two places, the job state and the character tables. Both are set
    // together here and put back together at the end.
    orvik::jobState().KanjiMode = 99;
    orvik::jobTables().Chars.KanjiMode = 99;
    const char mark = orvik::jobState().DoubleWidthChar;
    st.SelectCells(1, 13, 1, 13);
    struct Case {
        std::string typed;
        std::string shown;
    };
    // Typed text and the caption expected from it. In the first case the two-byte character would
    // take bytes 8 and 9, so a blank moves it to 9 and 10. In the second, character, mark and
    // blank need four bytes; from byte 6 they would cross the boundary, so three blanks move them
    // to 9 to 12.
    const Case cases[] = {
        {"ABCDEFG\xB0\xA1", "ABCDEFG \xB0\xA1"},                                        // no character across byte 8
        {std::string("ABCDE\xB0\xA1") + mark, std::string("ABCDE   \xB0\xA1") + mark + " "},   // a width mark gets its blank
        {"AB\xB0\xA1", "AB\xB0\xA1"},
    };
    for (const Case &c : cases) {
        int caret = int(c.typed.size());
        bool beeped = false;
        EXPECT_EQ(st.BtnCapEditChange(c.typed, caret, beeped), c.shown);
        EXPECT_EQ(st.FuncBtnList.BtnDataItem(0)->Caption, c.shown);
    }
    orvik::jobState().KanjiMode = 0;
    orvik::jobTables().Chars.KanjiMode = 0;
}

// The image link of a key: the PLU's image goes to its place in the PLU list
// (found by code), whatever the codes look like; a function key's by its code.
TEST(TouchWriter, ImageLinkOfAPluKeyFindsThePluByItsCode)
{
    Model m = model250();
    m.params[1421] = "1";
    m.extraDescriptors = "#5161,1,0,6,40,C1_4:E1_4:\r\n#5160,1,0,8,600,O1_2:B1_2:F1_2:\r\n";
    TouchJob job(m, {kKey1, "9010:R00000000000030\tNSOUP", "9010:R00000000000010\tNWATER\tg0001"}, 250);
    TouchEditorState st(Reg);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    auto &lists = orvik::jobTables().Lists;
    lists.GButtonFuncList5.items = {"100", "258"};
    // A function key (258 at (1, 13)).
    st.SelectCells(1, 13, 1, 13);
    // Key 258 is the second entry of the function list, so the link goes to item 1 of the image
    // list, which has to grow to reach it. The change is noted by that position.
    st.LinkImage(1, 13, 12);
    ASSERT_GE(st.FuncImageList.size(), 2u);
    EXPECT_EQ(st.FuncImageList[1], "0012");
    EXPECT_EQ(st.ChangedFuncImages, std::vector<std::string>{"1"});
    EXPECT_EQ(st.KeyDataOfCell(1, 13)->ImageNo, 12);
    // The hard PLU key of PLU 10 (key 10 of the range): its PLU stands second in the job.
    st.Cell(2, 13) = {st.HardPluBase + 9, 0x11};
    st.SelectCells(2, 13, 2, 13);
    st.LinkImage(2, 13, 7);
    const auto &codes = lists.PluCodeList.items;
    const size_t place = size_t(std::find(codes.begin(), codes.end(), "00000000000010") - codes.begin());
    ASSERT_LT(place, codes.size());
    EXPECT_EQ(st.PluImageList.at(place), "0007");
    EXPECT_EQ(st.ChangedPlus, std::vector<std::string>{"00000000000010"});
    st.WriteModData();
    const std::string mod = modOf(job);
    EXPECT_NE(mod.find("9010:R00000000000010\tNWATER\tg0007\r\n"), std::string::npos) << mod;
    // Only the PLU with a new link is written; the other one gets no record.
    EXPECT_EQ(mod.find("NSOUP"), std::string::npos);
    // Position 1 in the list is record 2. Image 12 becomes 0x0C with the low byte first, so 0C00.
    EXPECT_NE(mod.find("5161:2/C0201\tE0C00\r\n"), std::string::npos) << mod;
}
