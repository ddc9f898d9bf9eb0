// Set-up of the touch-screen editor state per model and screen variant.
#include "touchfixture.h"

#include "common/texttable.h"

#include <QFile>
#include "editors/touch/core/touchstate.h"

#include <gtest/gtest.h>

using namespace touch;
using touchtest::Model;
using touchtest::TouchJob;

namespace {

// Starts from a default Model and lays the given parameters over its map: an entry that is already
// there gets the new text, a new number is added, and the rest of the defaults stay as they are.
Model modelWith(std::map<int, std::string> changes)
{
    Model m;
    for (auto &[k, v] : changes)
        m.params[k] = v;
    return m;
}

} // namespace

// Each screen with a layout file has its own file beside the job and its own
// backup of it (the names the stored jobs carry); the others have none.
TEST(TouchSetup, EachLayoutScreenHasItsOwnLayoutFileAndBackup)
{
    struct Case {
        int screen;
        const char *layout, *backup;
    };
    for (const Case c : {Case{Reg, ".tlr", ".~tr"}, Case{XZ1Z2, ".tlx", ".~tx"}, Case{SignOn, ".tls", ".~ts"},
                         Case{Reg2, ".tr2", ".~t2"}, Case{LookUp2, ".tll", ".~tl"}, Case{Condiment, "", ""},
                         Case{LookUp, "", ""}, Case{TablePlan, "", ""}, Case{TouchColor, "", ""}}) {
        // Puts the screen number into any failure message, since the two checks below are shared
        // by the whole table.
        SCOPED_TRACE(c.screen);
        // EXPECT_STREQ compares the text, not the pointers, and tells a null pointer from "". A
        // screen without a layout file must therefore return an empty string.
        EXPECT_STREQ(TouchEditorState::LayoutExtension(c.screen), c.layout);
        EXPECT_STREQ(TouchEditorState::BackupExtension(c.screen), c.backup);
    }
}

TEST(TouchSetup, GeometryPerModel)
{
    struct Case {
        const char *name;
        std::map<int, std::string> params;
        int screen;
        int cols, rows, cellW, cellH, originX, originY, maxKeys, colours;
        int keyRecord;
    };
    // maxKeys is cols x rows in each row: 6 x 13 = 78 and 11 x 12 = 132. Parameter 1207 enlarges
    // the cells but keeps the grid. Values 1 and 2 of parameter 1214 both give 11 x 12, but the
    // colour count differs, 22 against 8. originX moves with the grid width: 233 + 6 x 68 = 641,
    // while 377 + 6 x 108 and 277 + 11 x 68 both end at 1025.
    const Case cases[] = {
        {"6x13", {}, Reg, 6, 13, 68, 37, 233, 1, 78, 8, 5101},
        {"big caption", {{1207, "26"}}, Reg, 6, 13, 108, 59, 377, 1, 78, 8, 5101},
        {"11x12", {{1214, "2"}}, Reg, 11, 12, 68, 62, 277, 25, 132, 8, 5101},
        {"order taker", {{1214, "1"}}, Reg, 11, 12, 68, 62, 277, 25, 132, 22, 5101},
        {"order taker sign-on", {{1214, "1"}}, SignOn, 11, 12, 68, 62, 277, 25, 132, 22, 5103},
        {"table plan 6x13", {}, TablePlan, 6, 13, 68, 37, 233, 1, 78, 8, 5105},
        {"colour screen two-layout", {{1214, "1"}}, TouchColor, 11, 12, 68, 62, 277, 25, 132, 22, 5105},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TouchJob job(modelWith(c.params), {});
        TouchEditorState st(c.screen);
        ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
        EXPECT_EQ(st.Cols, c.cols);
        EXPECT_EQ(st.Rows, c.rows);
        EXPECT_EQ(st.CellWidth, c.cellW);
        EXPECT_EQ(st.CellHeight, c.cellH);
        EXPECT_EQ(st.OriginX, c.originX);
        EXPECT_EQ(st.OriginY, c.originY);
        EXPECT_EQ(st.MaxKeys, c.maxKeys);
        EXPECT_EQ(st.ColourCount, c.colours);
        EXPECT_EQ(st.KeyRecord, c.keyRecord);
        // The grid holds one column and one row more than the screen shows, because cells are
        // addressed from 1. A 6 x 13 screen needs 7 x 14 = 98 entries, so that Cell(6, 13) is
        // still inside.
        EXPECT_EQ(st.KeyGrid.size(), size_t(c.cols + 1) * size_t(c.rows + 1));
    }
}

TEST(TouchSetup, TwoLayoutModelSwitchesToTheCashierStation)
{
    TouchJob job(modelWith({{1214, "1"}}), {});
    for (int type : {Reg, SignOn, Reg2}) {
        TouchEditorState st(type);
        ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
        EXPECT_TRUE(st.OtLayout);
        EXPECT_EQ(st.MaxKeys, 132);
        EXPECT_EQ(st.CaptionForm, 200);
        EXPECT_EQ(common::GetFormText(10, st.CaptionForm, st.CaptionItem).find("- Order Taker") != std::string::npos,
                  true);
        EXPECT_TRUE(st.ShowLayoutSwitch);
        // CsChosen is the request and CsLayout the result: the new layout takes effect in Rebuild,
        // which works on the state that Setup has filled.
        st.CsChosen = true;
        // Both flags are set before Rebuild so that the check after it can tell kept flags from
        // cleared ones.
        st.Modified = st.ButtonsChanged = true;
        ASSERT_EQ(st.Rebuild(), SetupOk);
        EXPECT_TRUE(st.CsLayout);
        EXPECT_EQ(st.MaxKeys, 99);
        EXPECT_EQ(st.Cols * st.Rows, 99);
        // The record numbers differ per screen, so the expected ones come from the variant table
        // for the type under test.
        EXPECT_EQ(st.KeyRecord, VariantOf(type).csKeyRecord);
        EXPECT_EQ(st.PosRecord, VariantOf(type).csPosRecord);
        EXPECT_TRUE(st.Modified && st.ButtonsChanged);   // a switch keeps the change flags
        EXPECT_NE(common::GetFormText(10, st.CaptionForm, st.CaptionItem).find("Cashier Station"), std::string::npos);
    }
    // The same two-layout job offers no switch on this screen, so the switch depends on the screen
    // type as well as on the model.
    TouchEditorState xz(XZ1Z2);
    ASSERT_EQ(xz.Setup(job.edfPath), SetupOk);
    EXPECT_FALSE(xz.ShowLayoutSwitch);
}

TEST(TouchSetup, LookUpScreen2OpensOnTheCashierStationOnlyWithF01)
{
    std::vector<std::string> lines{"7004:1/NONE\tU10"};
    // Writes both records for each of the 132 keys. F01 is put on the last 5107 record alone,
    // which is also the last line of the vector; the edit further down relies on that order.
    for (int n = 1; n <= 132; ++n) {
        lines.push_back("5114:" + std::to_string(n) + "/H0000\tV0000\tI44\tW29\tD0000");
        lines.push_back("5107:" + std::to_string(n) + "/O92\tB00\tC1D00\tN" + std::string(16, '\x60')
                        + (n == 132 ? "\tF01" : ""));
    }
    TouchJob cs(modelWith({{1214, "1"}}), lines);
    TouchEditorState st(LookUp2);
    ASSERT_EQ(st.Setup(cs.edfPath), SetupOk);
    // The test does not set CsChosen here; Setup has taken it from the job data.
    EXPECT_TRUE(st.CsChosen);
    EXPECT_EQ(st.MaxKeys, 99);
    EXPECT_EQ(st.CaptionItem, 9);
    EXPECT_EQ(st.ScreenKindList, (std::vector<std::string>{"01"}));

    // Turns the closing F01 into F00. The field is still present, so the second half shows that
    // its value decides, not its presence.
    lines.back().replace(lines.back().size() - 2, 2, "00");
    TouchJob ot(modelWith({{1214, "1"}}), lines);
    TouchEditorState st2(LookUp2);
    ASSERT_EQ(st2.Setup(ot.edfPath), SetupOk);
    EXPECT_FALSE(st2.CsChosen);
    EXPECT_EQ(st2.MaxKeys, 132);
    EXPECT_EQ(st2.CaptionItem, 8);
}

TEST(TouchSetup, KeyListsFromParametersAndJobLists)
{
    Model m = modelWith({{1204, "3000,50"}});
    std::vector<std::string> lines;
    for (int i = 1; i <= 20; ++i)
        lines.push_back("7004:" + std::to_string(i) + "/NLU" + std::to_string(i) + "\tU10");
    lines.push_back("9010:R00000000000010\tNWATER");
    lines.push_back("9010:R00000000000020\tNBREAD");
    TouchJob job(m, lines);
    TouchEditorState st(Reg);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    // Parameter 1204 gives the first code, 3000, and the codes run on from there: the 20th key has
    // 3000 + 19 = 3019. The 50 in it does not stretch the list beyond 20. The count is asserted
    // first because the lines below index up to 19.
    ASSERT_EQ(st.LookUpKeyBtnList.BtnDataCount(), 20);
    EXPECT_EQ(st.LookUpKeyBtnList.BtnDataItem(0)->Code, 3000);
    EXPECT_EQ(st.LookUpKeyBtnList.BtnDataItem(19)->Code, 3019);
    EXPECT_EQ(st.LookUpKeyBtnList.BtnDataItem(19)->ListName, "LU20");
    // Function keys from "#101": caption cut to the caption length, none for code 0.
    ASSERT_EQ(st.FuncBtnList.BtnDataCount(), 4);
    EXPECT_EQ(st.FuncBtnList.BtnDataItem(1)->Caption, "TOTAL");
    EXPECT_EQ(st.FuncBtnList.BtnDataItem(3)->Caption, "");
    // Hard PLU keys: the base name and a number as wide as the count.
    ASSERT_EQ(st.HardPluKeyList.BtnDataCount(), 20);
    EXPECT_EQ(st.HardPluKeyList.BtnDataItem(0)->ListName, "PLU 01");
    EXPECT_EQ(st.HardPluKeyList.BtnDataItem(19)->Code, 4096 + 19);
    ASSERT_EQ(st.PluBtnList.BtnDataCount(), 2);
    // The key is the record name without its leading R, all 14 digits kept.
    EXPECT_EQ(st.PluBtnList.BtnDataItem(1)->SKey, "00000000000020");
    EXPECT_EQ(st.MacroNameList.size(), 2u);
    EXPECT_EQ(st.MacroCount, 20);
    EXPECT_EQ(st.MacroSteps, 8);
}

TEST(TouchSetup, MissingPadOrRecord)
{
    Model m;
    m.withPad = false;
    TouchJob job(m, {"9010:R00000000000010\tNWATER"});
    TouchEditorState reg(Reg);
    // Without the pad Setup still succeeds. The function and PLU lists of this screen stay empty
    // although the job holds a PLU, while the look-up screen below lists that PLU from the same
    // job.
    ASSERT_EQ(reg.Setup(job.edfPath), SetupOk);
    EXPECT_EQ(reg.FuncBtnList.BtnDataCount(), 0);
    EXPECT_EQ(reg.PluBtnList.BtnDataCount(), 0);
    TouchEditorState lookUp(LookUp);
    ASSERT_EQ(lookUp.Setup(job.edfPath), SetupOk);
    EXPECT_EQ(lookUp.PluBtnList.BtnDataCount(), 1);

    TouchJob plain({}, {});
    // Overwrites the code of the 5105 entry in the shared job tables, so a search for 5105 no
    // longer finds it. This has to come after the TouchJob is built and before Setup, which then
    // reports the missing record.
    orvik::jobTables().Para[orvik::FindParaIndex(5105)].Code = 1;   // the model has no 5105 now
    TouchEditorState colour(TouchColor);
    EXPECT_EQ(colour.Setup(plain.edfPath), SetupNoRecord);
}

TEST(TouchSetup, TablePlanPositionsAndColours)
{
    TouchJob job({}, {"5105:1/T12\tS3\tG2", "5106:1/O03\tB1F"});
    TouchEditorState st(TablePlan);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    // 624 is 8 x 78, eight times the keys of a 6 x 13 screen. The CLEAR positions checked below
    // are the last of the first, second and eighth block; p - 1 turns the position into a list
    // index.
    ASSERT_EQ(st.TableBtnList.BtnDataCount(), 624);
    for (int p : {78, 156, 624})
        EXPECT_EQ(st.TableBtnList.BtnDataItem(p - 1)->Caption, "CLEAR") << p;
    const TBtnData *t1 = st.TableBtnList.BtnDataItem(0);
    // Built from record 5105:1, with the S field shown behind a C: S3 becomes C3.
    EXPECT_EQ(t1->Caption, "C3    G2     T12");
    EXPECT_EQ(t1->FontColor, kWhite);
    const TBtnData *t2 = st.TableBtnList.BtnDataItem(1);
    EXPECT_EQ(t2->Caption, "");   // vacant
    EXPECT_EQ(t2->BackColor, kButtonFace);
    // The first colour entry from 5106:1, the others white on the default.
    ASSERT_EQ(st.ColourBtnList.BtnDataCount(), 8);
    EXPECT_EQ(st.ColourBtnList.BtnDataItem(0)->Caption, "VACANT");
    EXPECT_EQ(st.ColourBtnList.BtnDataItem(0)->Code, 73);   // column 1 of the bottom row
    // Positions count along the rows, six to a row. The bottom row starts at 12 x 6 + 1 = 73, and
    // the eighth entry is seven rows higher: 73 - 7 x 6 = 31.
    EXPECT_EQ(st.ColourBtnList.BtnDataItem(7)->Code, 31);
    EXPECT_EQ(st.ColourBtnList.BtnDataItem(1)->FontColor, kWhite);
    // 17 is 0x11, a key of one cell by one.
    EXPECT_EQ(st.Cell(1, 1).SizeCode, 17);
    EXPECT_EQ(st.Cell(6, 13).KeyNo, 78);
}

// The large-register samples: 203 two-layout (order taker 11 x 12), 210 6 x 13.
TEST(TouchSetup, SampleModelsShowTheirRegScreens)
{
    struct Case {
        int model;
        const char *base;
        int cols, rows;
    };
    for (const Case &c : {Case{203, "ORVK203", 11, 12}, Case{210, "ORVK210", 6, 13}}) {
        SCOPED_TRACE(c.model);
        coretest::Scratch s;
        const std::string bin = ORVIK_BIN_DIR;
        const std::string edf = s.path("JOB.EDF");
        // Works on a scratch copy of the sample. QFile::copy returns false when the source is
        // missing or the target exists, and the assert stops the test there.
        ASSERT_TRUE(QFile::copy(QString::fromStdString(bin + "/InitData/" + c.base + ".EDF"), QString::fromStdString(edf)));
        // The job state and tables are shared by the whole process and this loop loads two models,
        // so what the previous one left is dropped before the new paths are set.
        orvik::ClearParaFileCache();
        orvik::jobTables().Clear();
        orvik::JobState &st = orvik::jobState();
        st.ModelCode = c.model;
        st.ParaPath = bin + "/para/" + c.base + ".PAM";
        st.EdfPath = edf;
        st.EdfList = {{edf, {}}};
        st.EcmPath.clear();
        st.KcmPath = s.path("none.kcm");
        st.ProgramDir = bin + "/";
        // The loaders take no arguments and work from the job state filled above, so the fields
        // come first, then the parameter table, then the lists, and Setup last.
        ASSERT_EQ(orvik::LoadJobParaTable(), 0);
        orvik::LoadJobCharMaps();
        orvik::MakeJobPluParaList();
        orvik::MakeJobDataLists();

        TouchEditorState reg(Reg);
        ASSERT_EQ(reg.Setup(edf), SetupOk);
        EXPECT_EQ(reg.Cols, c.cols);
        EXPECT_EQ(reg.Rows, c.rows);
        // CASH: 2 x 2 at the bottom right, large; PRICE SHIFT 2 x 3 at the bottom left.
        EXPECT_EQ(reg.Cell(c.cols - 1, c.rows).KeyNo, 0x0105);
        // One hex digit per dimension: 0x22 is 2 x 2, 0x23 is 2 x 3. The key is held in its lower
        // left cell; the neighbour it covers has size 0.
        EXPECT_EQ(reg.Cell(c.cols - 1, c.rows).SizeCode, 0x22);
        EXPECT_EQ(reg.Cell(c.cols, c.rows).SizeCode, 0);
        EXPECT_EQ(reg.Cell(1, c.rows).SizeCode, 0x23);
        const TBtnData *cash = reg.FuncBtnList.BtnDataItem(reg.FuncBtnList.IndexOfCode(0x0105));
        ASSERT_NE(cash, nullptr);
        EXPECT_EQ(cash->Caption, "CASH");
        EXPECT_TRUE(cash->Large);
        EXPECT_EQ(reg.Cell(1, 1).KeyNo, 4096);
        EXPECT_EQ(reg.HardPluKeyList.BtnDataCount(), 200);
        EXPECT_EQ(reg.PluBtnList.BtnDataItem(reg.PluBtnList.IndexOfName("00000000000010"))->Caption, "COFFEE");

        // Read before the look-up screen is set up, for the comparison below.
        const std::string job = coretest::read(edf);
        TouchEditorState lu2(LookUp2);
        ASSERT_EQ(lu2.Setup(edf), SetupOk);
        EXPECT_EQ(lu2.LookUpPluList.Count(), 20);   // as many as the model's look-up screens
        // One screen per look-up PLU: the missing ones made in memory, the job
        // left as it was.
        EXPECT_EQ(int(lu2.ScreenKeyLines.size()), 20 * lu2.ScreenKeysPerScreen());
        EXPECT_EQ(coretest::read(edf), job);
        EXPECT_EQ(lu2.LkupPluKeyList.BtnDataCount(), 3);   // record 1 names three sample PLUs
    }
}
