// The touch editor's key-name grid and its lists: the key kinds, the PLU list
// and its filters, the clerk and macro lists and how they switch each other
// off, the table plan's locations and sizes, the menu list, double width and
// the image picker opened from the panel.
#include "touchfixture.h"

#include "editors/touch/btnimageform.h"

#include <QRadioButton>

using touchtest::kKey1;
using touchtest::kPos1;
using touchtest::TouchPanel;

namespace {

// A hard PLU key (4096) in the first column and four PLUs with their group
// (L), category (G) and kitchen-printer mask (K).
const std::vector<std::string> kPluJob = {
    kKey1, kPos1, "5101:14/O92\tB00\tC0010\tNPLUKEY" + std::string(10, '\x60'), "5110:14/HE900\tV0100\tI44\tW25\tD0000",
    "9010:R00000000000001\tNAPPLE\tL01\tG00\tK00", "9010:R00000000000002\tNBREAD\tL02\tG01\tK0A",
    "9010:R00000000000003\tNCAKE\tL00\tG01\tK80", "9010:R00000000000004\tNDATE\tL01\tG02\tKF0"};

class TouchLists : public TouchPanel {
protected:
    int rowOfKey(TEditTouchTovelForm *f, int col, int key)
    {
        for (int r = 1; r <= f->State().Rows; ++r)
            if (f->State().Cell(col, r).KeyNo == key)
                return r;
        return 0;
    }
    // Column `col` of the grid's data rows.
    static QStringList column(controls::TStringGridEx *grid, int col)
    {
        QStringList out;
        for (int r = 1; r < grid->RowCount(); ++r)
            out << grid->Cells(col, r);
        return out;
    }
    // The filter combos as the job would fill them: three groups, three
    // categories, eight kitchen printers, each "No Linked to ..." last.
    void fillFilterCombos(TEditTouchTovelForm *f)
    {
        auto fill = [&](const char *name, QStringList items) {
            auto *cb = kid<QComboBox>(f, name);
            cb->clear();
            cb->addItems(items);
            cb->setCurrentIndex(0);
        };
        fill("GroupCb", {"G1", "G2", "G3", "No Linked to Group"});
        fill("CategoryCb", {"C0", "C1", "C2"});
        fill("KPCb", {"KP1", "KP2", "KP3", "KP4", "KP5", "KP6", "KP7", "KP8", "No Linked to KP"});
    }
    void choose(TEditTouchTovelForm *f, const char *combo, int item)
    {
        auto *cb = kid<QComboBox>(f, combo);
        cb->setCurrentIndex(item);
        emit cb->activated(item);
    }
};

TEST_F(TouchLists, PluListShowsEveryPluAndARowChoosesThePluOfTheKey)
{
    // PLU keys by menu page (system flag 30, bit 0).
    std::vector<std::string> lines = kPluJob;
    lines.push_back("0101:30/01");
    model250(lines, {{1208, "F30Pxxxxxxx1"}});
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    const int row = rowOfKey(f, 2, 4096);
    ASSERT_GT(row, 0);
    select(f, 2, row);
    auto *grid = kid<controls::TStringGridEx>(f, "KeyNameGrid");
    auto *btn = kid<QPushButton>(f, "PluListBtn");
    auto *setBox = kid<QCheckBox>(f, "SetBox");
    EXPECT_TRUE(kid<QWidget>(f, "PluPanel")->isVisibleTo(f));
    EXPECT_FALSE(setBox->isEnabled());

    f->PluListBtnClick();
    EXPECT_TRUE(f->PluListMode());
    EXPECT_TRUE(f->PluListBtnOn());
    // The key type stays the function keys (fixed): the caption offers them back.
    EXPECT_EQ(btn->text(), QStringLiteral("Function Button"));
    EXPECT_TRUE(setBox->isEnabled());
    EXPECT_EQ(grid->ColCount(), 2);
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("PLU Code"));
    EXPECT_EQ(grid->Cells(1, 0), QStringLiteral("PLU Name"));
    EXPECT_EQ(column(grid, 1), (QStringList{"----------", "APPLE", "BREAD", "CAKE", "DATE"}));
    // The columns are sized to their widest texts.
    const QFontMetrics fm(grid->font());
    EXPECT_GE(grid->ColWidths(0), fm.horizontalAdvance(grid->Cells(0, 3)));
    EXPECT_GE(grid->ColWidths(1), fm.horizontalAdvance(QStringLiteral("----------")));

    // A row chooses its PLU for the key on the menu page shown.
    f->State().Modified = false;
    grid->FocusCell(0, 3);
    EXPECT_EQ(kid<QComboBox>(f, "PluNameCb")->currentText(), QStringLiteral("BREAD"));
    EXPECT_EQ(kid<QComboBox>(f, "PluNoCb")->currentIndex(), 2);
    EXPECT_TRUE(f->State().Modified);
    EXPECT_EQ(f->State().MenuList[0].at(0), grid->Cells(0, 3).toStdString());
    // The heading chooses nothing: a press there, then the row move it would cause.
    f->KeyNameGridMouseDown(5, 2);
    EXPECT_EQ(f->GridMouseRow(), 0);
    grid->FocusCell(0, 4);
    EXPECT_EQ(kid<QComboBox>(f, "PluNameCb")->currentText(), QStringLiteral("BREAD"));

    // The next click switches the list off and shows the key kind again.
    f->PluListBtnClick();
    EXPECT_FALSE(f->PluListMode());
    EXPECT_FALSE(f->PluListBtnOn());
    EXPECT_EQ(btn->text(), QStringLiteral("PLU List"));
    EXPECT_EQ(grid->ColCount(), 1);
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("Function Key"));
    EXPECT_FALSE(setBox->isEnabled());
    EXPECT_GE(grid->ColWidths(0), fm.horizontalAdvance(QStringLiteral("Function Key")));

    // On the hard PLU kind the button offers the hard PLU list back; a key of
    // another kind selected on the canvas switches the list off.
    kid<QCheckBox>(f, "FixKeyCh")->setChecked(false);
    select(f, 2, row);
    ASSERT_EQ(kid<QComboBox>(f, "KeyTypeCb")->currentIndex(), 1);
    f->PluListBtnClick();
    EXPECT_EQ(btn->text(), QStringLiteral("Hard PLU List"));
    select(f, 1, 13);
    EXPECT_FALSE(f->PluListBtnOn());
    EXPECT_FALSE(f->PluListMode());
    EXPECT_EQ(btn->text(), QStringLiteral("PLU List"));
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("Function Key"));
}

TEST_F(TouchLists, FiltersListThePlusOfAGroupCategoryOrKitchenPrinter)
{
    model250(kPluJob);
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    fillFilterCombos(f);
    auto *grid = kid<controls::TStringGridEx>(f, "KeyNameGrid");
    auto *setBox = kid<QCheckBox>(f, "SetBox");
    auto *g = kid<QRadioButton>(f, "GRoundBtn");
    auto *c = kid<QRadioButton>(f, "CRoundBtn");
    auto *k = kid<QRadioButton>(f, "KRoundBtn");
    f->PluListBtnClick();
    EXPECT_FALSE(g->isEnabled());
    setBox->click();
    EXPECT_TRUE(g->isEnabled() && c->isEnabled() && k->isEnabled());
    EXPECT_TRUE(kid<QComboBox>(f, "GroupCb")->isEnabled());
    EXPECT_FALSE(kid<QComboBox>(f, "CategoryCb")->isEnabled());
    auto names = [&] { return column(grid, 1); };
    // Group 1 (the first item), then "No Linked to Group": group 0.
    EXPECT_EQ(names(), (QStringList{"APPLE", "DATE"}));
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("PLU Code"));
    choose(f, "GroupCb", 3);
    EXPECT_EQ(names(), (QStringList{"CAKE"}));
    // Categories by their item (numbered from 0).
    c->click();
    EXPECT_TRUE(kid<QComboBox>(f, "CategoryCb")->isEnabled());
    EXPECT_FALSE(kid<QComboBox>(f, "GroupCb")->isEnabled());
    choose(f, "CategoryCb", 1);
    EXPECT_EQ(names(), (QStringList{"BREAD", "CAKE"}));
    // Kitchen printers by the bits of the hexadecimal mask, printer 1 the
    // mask's top bit: 0A is printers 5 and 7, F0 printers 1 to 4, 80 printer 1.
    k->click();
    const std::vector<std::pair<int, QStringList>> printers = {
        {0, {"CAKE", "DATE"}}, {3, {"DATE"}}, {4, {"BREAD"}}, {6, {"BREAD"}}, {8, {"APPLE"}}};
    for (const auto &[item, expected] : printers) {
        choose(f, "KPCb", item);
        EXPECT_EQ(names(), expected) << item;
    }
    // Nobody on printer 8: one empty row, whose click chooses nothing.
    choose(f, "KPCb", 7);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(names(), (QStringList{""}));
    const QString before = kid<QComboBox>(f, "PluNameCb")->currentText();
    grid->FocusCell(1, 1);
    EXPECT_EQ(kid<QComboBox>(f, "PluNameCb")->currentText(), before);
    // Unticked: the whole list again, the filter controls off.
    setBox->click();
    EXPECT_TRUE(f->PluListMode());
    EXPECT_EQ(names().size(), 5);
    EXPECT_FALSE(k->isEnabled());
    EXPECT_FALSE(kid<QComboBox>(f, "KPCb")->isEnabled());

    // Activation takes the group names again (without the list's first entry),
    // keeping the item chosen; lists the job has not made stay as they are.
    auto &lists = orvik::jobTables().Lists;
    lists.GroupAList2.items = {"", "MEAT", "FISH"};
    lists.GroupAList2.made = true;
    lists.KpNameList.made = false;
    choose(f, "GroupCb", 1);
    f->FormActivate();
    auto *groups = kid<QComboBox>(f, "GroupCb");
    EXPECT_EQ(groups->count(), 3);
    EXPECT_EQ(groups->itemText(0), QStringLiteral("MEAT"));
    EXPECT_EQ(groups->itemText(2), QStringLiteral("No Linked to Group"));
    EXPECT_EQ(groups->currentIndex(), 1);
    EXPECT_EQ(kid<QComboBox>(f, "KPCb")->count(), 9);
}

TEST_F(TouchLists, FiltersReadTheFourDigitGroupsAndCategoriesOfTheLargeSample)
{
    // Sample 203 writes groups and categories with four digits: PLUs 2 and 4
    // in group 12 and category 3, PLU 5 in group 1.
    std::vector<std::string> lines;
    int plu = 0;
    for (std::string l : sampleLines(203)) {
        if (l.rfind("9010:", 0) == 0) {
            ++plu;
            if (plu == 2 || plu == 4) {
                l.replace(l.find("\tL0000/"), 7, "\tL0012/");
                l.replace(l.find("\tG0000"), 6, "\tG0003");
            } else if (plu == 5) {
                l.replace(l.find("\tL0000/"), 7, "\tL0001/");
            }
        }
        lines.push_back(l);
    }
    ASSERT_GE(plu, 5);
    job_ = openSampleJob(203, lines);
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(900, 900);
    auto *grid = kid<controls::TStringGridEx>(f, "KeyNameGrid");
    f->PluListBtnClick();
    kid<QCheckBox>(f, "SetBox")->click();
    kid<QRadioButton>(f, "GRoundBtn")->click();
    ASSERT_GT(kid<QComboBox>(f, "GroupCb")->count(), 12);
    choose(f, "GroupCb", 11);   // group 12
    EXPECT_EQ(column(grid, 1), (QStringList{"PLU 2", "PLU 4"}));
    choose(f, "GroupCb", 0);    // group 1
    EXPECT_EQ(column(grid, 1), (QStringList{"PLU 5"}));
    choose(f, "GroupCb", kid<QComboBox>(f, "GroupCb")->count() - 1);   // no group
    EXPECT_EQ(column(grid, 1).size(), plu - 3);
    kid<QRadioButton>(f, "CRoundBtn")->click();
    ASSERT_GT(kid<QComboBox>(f, "CategoryCb")->count(), 3);
    choose(f, "CategoryCb", 3);
    EXPECT_EQ(column(grid, 1), (QStringList{"PLU 2", "PLU 4"}));
    f->State().Modified = false;
}

TEST_F(TouchLists, ListButtonsKeepTheirOwnStateAndEmptyListsShowOneEmptyRow)
{
    model250(kPluJob);
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    auto *grid = kid<controls::TStringGridEx>(f, "KeyNameGrid");
    auto *clerk = kid<QPushButton>(f, "ClerkListBtn");
    auto *plu = kid<QPushButton>(f, "PluListBtn");
    // The job has no clerks: the clerk list is one empty row under its headings.
    f->ClerkListBtnClick();
    EXPECT_TRUE(f->ClerkListMode());
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cells(1, 0), QStringLiteral("Clerk/Cashier Name"));
    EXPECT_EQ(grid->Cells(1, 1), QString());
    // The PLU list on: the clerk list's mode ends, its button stays on.
    f->PluListBtnClick();
    EXPECT_TRUE(f->PluListMode());
    EXPECT_FALSE(f->ClerkListMode());
    EXPECT_TRUE(f->ClerkListBtnOn());
    EXPECT_EQ(clerk->text(), QStringLiteral("Function Button"));
    // Its next click shows the keys of the kind, not the clerk list; the PLU
    // list goes with it.
    f->ClerkListBtnClick();
    EXPECT_FALSE(f->ClerkListBtnOn());
    EXPECT_FALSE(f->ClerkListMode());
    EXPECT_FALSE(f->PluListBtnOn());
    EXPECT_FALSE(f->PluListMode());
    EXPECT_EQ(clerk->text(), QStringLiteral("Clerk List"));
    EXPECT_EQ(plu->text(), QStringLiteral("PLU List"));
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("Function Key"));
    EXPECT_EQ(column(grid, 0), (QStringList{"Func A", "Func B"}));

    // A kind without keys: one empty data row.
    auto *kinds = kid<QListWidget>(f, "KeyTypeList");
    kinds->setCurrentRow(3);
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("Cooking Message Key"));
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cells(0, 1), QString());
    EXPECT_EQ(kid<QComboBox>(f, "KeyTypeCb")->currentIndex(), 3);
}

TEST_F(TouchLists, AJobWithoutPlusListsOnlyTheNoPluRow)
{
    model250({kKey1, kPos1});
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    auto *grid = kid<controls::TStringGridEx>(f, "KeyNameGrid");
    f->PluListBtnClick();
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("----------"));
    // Filtered: one empty row.
    kid<QCheckBox>(f, "SetBox")->click();
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cells(0, 1), QString());
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("PLU Code"));
}

TEST_F(TouchLists, KeyKindClickShowsItsKeysAndThePanelOfTheCurrentKeyButAssignsNothingWhileFixed)
{
    model250(kPluJob);
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    const int row = rowOfKey(f, 2, 4096);
    ASSERT_GT(row, 0);
    select(f, 2, row);
    auto *grid = kid<controls::TStringGridEx>(f, "KeyNameGrid");
    auto *kinds = kid<QListWidget>(f, "KeyTypeList");
    f->MacroListBtnClick();
    ASSERT_TRUE(f->MacroListBtnOn());
    f->State().Modified = false;
    kinds->setCurrentRow(1);
    // The macro list is switched off, the hard PLU keys listed, row 1 current.
    EXPECT_FALSE(f->MacroListBtnOn());
    EXPECT_EQ(kid<QPushButton>(f, "MacroListBtn")->text(), QStringLiteral("Macro List"));
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("Hard PLU Key"));
    EXPECT_GT(grid->RowCount(), 2);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(f->State().Cell(2, row).KeyNo, 4096);
    EXPECT_FALSE(f->State().Modified);
    EXPECT_TRUE(kid<QWidget>(f, "PluPanel")->isVisibleTo(f));
    EXPECT_FALSE(kid<QWidget>(f, "ArrangePanel")->isVisibleTo(f));
    // Unfixed (the check box clicked off), a kind's click assigns its first
    // key as choosing the kind in the type box does; selecting a key of
    // another kind switches the kind and keeps the key.
    auto *fix = kid<QCheckBox>(f, "FixKeyCh");
    fix->click();
    EXPECT_FALSE(fix->isChecked());
    kinds->setCurrentRow(0);
    EXPECT_EQ(f->State().Cell(2, row).KeyNo, 258);
    EXPECT_TRUE(f->State().Modified);
    f->State().Cell(2, row).KeyNo = 4096;
    select(f, 2, row);
    EXPECT_EQ(kid<QComboBox>(f, "KeyTypeCb")->currentIndex(), 1);
    EXPECT_EQ(kinds->currentRow(), 1);
    EXPECT_EQ(f->State().Cell(2, row).KeyNo, 4096);
    // A list on and a key of another kind selected: the list goes, the key stays.
    f->PluListBtnClick();
    select(f, 1, 13);
    EXPECT_FALSE(f->PluListBtnOn());
    EXPECT_EQ(f->State().Cell(1, 13).KeyNo, 258);
    EXPECT_EQ(f->State().Cell(2, row).KeyNo, 4096);
}

TEST_F(TouchLists, TablePlanLocationsReloadTheirSizesAndColourKindsHideTheGrid)
{
    model250({kKey1, kPos1, "416:1/NMAIN HALL", "416:2/NTERRACE", "416:3/NBAR"}, {{1215, "1"}});
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchTablePlan"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    touch::TouchEditorState &st = f->State();
    ASSERT_TRUE(st.TablePlanImages);
    auto *grid = kid<controls::TStringGridEx>(f, "KeyNameGrid");
    auto *names = kid<QComboBox>(f, "KeyNameCb");
    ASSERT_GE(names->count(), 2);
    // The grid lists the locations.
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("Location"));
    EXPECT_EQ(grid->RowCount(), names->count() + 1);
    const int cells = st.Cols * st.Rows;
    ASSERT_NE(st.LayoutTablePtr, nullptr);
    const touch::LayoutCell first = (*st.LayoutTablePtr)[0], second = (*st.LayoutTablePtr)[1];
    const touch::LayoutCell last = (*st.LayoutTablePtr)[size_t(cells - 1)];
    // Location 2's first table is 2 x 1, its second covered; the last cell is always 1 x 1.
    st.TableSizeList.assign(size_t(names->count()) * size_t(cells - 1), "17");
    st.TableSizeList[size_t(cells - 1)] = "33";
    st.TableSizeList[size_t(cells)] = "0";
    st.TableSizeList[size_t(2 * (cells - 1) - 1)] = "34";
    st.SelCol = st.SelRow = 3;
    grid->FocusCell(0, 2);
    EXPECT_EQ(names->currentIndex(), 1);
    EXPECT_EQ(st.LocationPage, 1);
    EXPECT_EQ(std::pair(st.SelCol, st.SelRow), std::pair(1, 1));
    EXPECT_EQ(st.Cell(first.col, first.row).SizeCode, 0x21);
    EXPECT_EQ(st.Cell(second.col, second.row).SizeCode, 0);
    EXPECT_EQ(st.Cell(last.col, last.row).SizeCode, 0x11);
    EXPECT_TRUE(kid<QWidget>(f, "TableNumEdt")->isEnabled());
    // A colour kind: every cell 1 x 1; on a plan with images the grid stays for
    // kind 1 and the colour controls are off; the number edits are off.
    auto *kinds = kid<QListWidget>(f, "KeyTypeList");
    ASSERT_GE(kinds->count(), 2);
    kinds->setCurrentRow(1);
    EXPECT_EQ(st.Cell(first.col, first.row).SizeCode, 0x11);
    EXPECT_EQ(st.Cell(second.col, second.row).SizeCode, 0x11);
    EXPECT_FALSE(kid<QWidget>(f, "TableNumEdt")->isEnabled());
    EXPECT_TRUE(grid->isVisibleTo(f));
    EXPECT_FALSE(kid<QWidget>(f, "ColorGrid")->isEnabled());
    for (const char *size : {"T11Btn", "T21Btn"})
        EXPECT_FALSE(kid<QToolButton>(f, size)->isEnabled()) << size;
    // Tables again: location 2's sizes come back, the size buttons too.
    kinds->setCurrentRow(0);
    EXPECT_EQ(st.Cell(first.col, first.row).SizeCode, 0x21);
    EXPECT_TRUE(kid<QToolButton>(f, "T21Btn")->isEnabled());
    EXPECT_TRUE(kid<QWidget>(f, "TableNumEdt")->isEnabled());
}

TEST_F(TouchLists, TablePlanSelectionBelowTheTableRowsOffersNoLocationOrNumbers)
{
    // Two layouts, the order-taker one shown: tables on rows 1 to 7.
    model250({kKey1, kPos1, "416:1/NMAIN HALL", "416:2/NTERRACE"}, {{1214, "1"}});
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchTablePlan"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(900, 900);
    touch::TouchEditorState &st = f->State();
    ASSERT_TRUE(st.OtLayout);
    ASSERT_GE(st.Rows, 8);
    auto enabled = [&] {
        std::vector<bool> on;
        for (const char *name : {"KeyNameCb", "TableNumEdt", "SeatNumEdt", "GroupNumEdt"})
            on.push_back(kid<QWidget>(f, name)->isEnabled());
        return on;
    };
    using On = std::vector<bool>;
    select(f, 1, 8);
    EXPECT_EQ(enabled(), (On{false, false, false, false}));
    select(f, 2, 7);
    EXPECT_EQ(enabled(), (On{true, true, true, true}));
    click(f, centre(f, 1, 9), centre(f, 2, 10));
    EXPECT_EQ(enabled(), (On{false, false, false, false}));
    // A colour kind: the location stays, the numbers are off.
    kid<QListWidget>(f, "KeyTypeList")->setCurrentRow(1);
    select(f, 3, 2);
    EXPECT_EQ(enabled(), (On{true, false, false, false}));
    st.Modified = false;
}

TEST_F(TouchLists, DoubleWidthOfASelectionThatWouldOverflowMarksOnlyWhatFits)
{
    model250({kKey1, kPos1});
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    select(f, 1, 13);
    auto *edit = kid<controls::TEcrNameEdit>(f, "BtnCapEdit");
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->MaxLength(), 16);
    const char mark = edit->DoubleWidthChar;
    ASSERT_NE(mark, 0);
    edit->setBytes("ABCDEFGHIJKLMN");
    f->BtnCapEditChange();
    // Four characters selected, room for two marks: A and B marked, C and D
    // kept after them unmarked.
    edit->setSelection(0, 4);
    kid<QPushButton>(f, "DbBtn")->click();
    const std::string expected = std::string("A") + mark + "B" + mark + "CDEFGHIJKLMN";
    EXPECT_EQ(edit->Bytes(), expected);
    const touch::TBtnData *b = f->State().NumToPKeyImgDat(1, 13);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Caption.substr(0, expected.size()), expected);
    EXPECT_TRUE(f->State().Modified);
}

TEST_F(TouchLists, MenuListChoosesTheMenuPage)
{
    openSample(210);
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    auto *menus = kid<QListWidget>(f, "MenuList");
    auto *menuCb = kid<QComboBox>(f, "MenuCb");
    if (menus->count() < 2)
        GTEST_SKIP() << "the sample has no menu pages";
    menus->setCurrentRow(1);
    EXPECT_EQ(menuCb->currentIndex(), 1);
    EXPECT_EQ(f->State().MenuPage, 1);
    menus->setCurrentRow(0);
    EXPECT_EQ(menuCb->currentIndex(), 0);
    EXPECT_EQ(f->State().MenuPage, 0);
}

TEST_F(TouchLists, ActivationTakesTheMenuNamesAgainKeepingThePageChosen)
{
    openSample(210);
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    auto *menus = kid<QListWidget>(f, "MenuList");
    auto *menuCb = kid<QComboBox>(f, "MenuCb");
    if (menus->count() < 2)
        GTEST_SKIP() << "the sample has no menu pages";
    menus->setCurrentRow(1);
    ASSERT_EQ(f->State().MenuPage, 1);
    // Another window renames menu page 2 in the job.
    const std::string edf = orvik::jobState().EdfPath;
    std::string text;
    {
        QFile in(QString::fromStdString(edf));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        text = in.readAll().toStdString();
    }
    const std::size_t at = text.find("0417:2/");
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = text.find("\r\n", at);
    text.replace(at, end - at, "0417:2/DRINKS");
    {
        QFile out(QString::fromStdString(edf));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.data(), qint64(text.size()));
    }
    f->FormActivate();
    EXPECT_EQ(menuCb->itemText(1), QStringLiteral("DRINKS"));
    EXPECT_EQ(menus->item(1)->text(), QStringLiteral("DRINKS"));
    EXPECT_EQ(menuCb->currentIndex(), 1);
    EXPECT_EQ(menus->currentRow(), 1);
    EXPECT_EQ(f->State().MenuPage, 1);
}

TEST_F(TouchLists, ImageButtonOpensThePickerWithTheKeysImageAndLinksTheChosenOne)
{
    openSample(203);
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(900, 900);
    touch::TouchEditorState &st = f->State();
    // A function key with a place in the function image list.
    int col = 0, row = 0;
    for (int c = 1; c <= st.Cols && !col; ++c)
        for (int r = 1; r <= st.Rows && !col; ++r) {
            const touch::TTouchCell &cell = st.Cell(c, r);
            if (!touch::IsKeySize(cell.SizeCode) || !st.KeyDataOfCell(c, r) || f->KeyTypeOf(cell.KeyNo) != 0)
                continue;
            const auto &funcs = orvik::jobTables().Lists.GButtonFuncList5.items;
            if (std::find(funcs.begin(), funcs.end(), std::to_string(cell.KeyNo)) != funcs.end())
                col = c, row = r;
        }
    if (!col)
        GTEST_SKIP() << "the sample has no function key with an image place";
    select(f, col, row);
    auto *pick = kid<QPushButton>(f, "GBtnImgPBtn");
    ASSERT_TRUE(pick->isVisibleTo(f));
    const int start = st.NumToPKeyImgDat(col, row)->ImageNo;
    st.ImageBackList.at(4) = "1C";
    // Cancel: the key keeps its image.
    QTimer::singleShot(0, [start] {
        auto *d = qobject_cast<editors::TEditBtnImageForm *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Caller, 1);
        EXPECT_EQ(d->ChosenImage, start);
        d->CancelBtnClick();
    });
    pick->click();
    EXPECT_EQ(st.NumToPKeyImgDat(col, row)->ImageNo, start);
    // Image 5 chosen: the picker was handed the editor's image colours; the
    // key and its function image entry take the number.
    st.Modified = false;
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<editors::TEditBtnImageForm *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->ColorList.at(4), "1C");
        d->GBtnImgGridMouseDown(5 % d->Columns(), 5 / d->Columns());
        d->LinkBtnClick();
    });
    pick->click();
    EXPECT_EQ(orvik::jobState().BtnImageNo2, 5);
    EXPECT_EQ(st.NumToPKeyImgDat(col, row)->ImageNo, 5);
    EXPECT_TRUE(st.FuncImagesChanged);
    EXPECT_TRUE(st.Modified);
    const auto &funcs = orvik::jobTables().Lists.GButtonFuncList5.items;
    const size_t at = size_t(std::find(funcs.begin(), funcs.end(), std::to_string(st.Cell(col, row).KeyNo)) - funcs.begin());
    EXPECT_EQ(st.FuncImageList.at(at), "0005");
}

} // namespace
