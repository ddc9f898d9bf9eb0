// The classic PLU window on copies of sample 101, opened through Edit > PLU.
#include "editorsfixture.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "controls/numericedit.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/stringgridex.h"
#include "editors/plu/pluclassicform.h"

#include <QFontMetrics>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QAction>
#include <QApplication>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

using common::ui::DialogService;
using namespace edtest;

namespace {

// Drives the classic PLU window over an open sample job and checks what the grid and pane show and
// what reaches job.mod or job.edf. A test first alters the sample with useSample if it needs other
// options, then opens the job, then the window. Edits go in through type, keys, the pane controls
// or a handler called directly; leave() moves off the cell so its text takes its final form, and
// WriteModData writes the changes that mod and modLine read back. The helpers use w_ unchecked, so
// each test asserts openPlu() before calling them.
class PluClassicTest : public EditorsFixture {
protected:
    editors::TEditPluForm* openPlu()
    {
        // The cast gives null when open() returns nothing or a window of another class, which is
        // why callers test the result with ASSERT_NE rather than EXPECT_NE.
        w_ = qobject_cast<editors::TEditPluForm*>(open(QStringLiteral("AEdit_PLU")));
        return w_;
    }
    // Column numbers depend on the order of the field letters in the open window, so tests ask for
    // them by letter. A letter with several columns gives its first one.
    int col(char letter) const { return w_->Table()->Context().ColumnOf(letter); }
    // k steps within a letter that has several columns: L has GA at 0 and GB at 1, P has two
    // prices, F has PF-1 to PF-4 at 0 to 3.
    std::string cell(char letter, int row, int k = 0) const { return w_->Grid()->CellBytes(col(letter) + k, row); }
    void type(char letter, int row, const std::string& text, int k = 0)
    {
        // The order matters: the cell is focused, its bytes are set, and then the edit handler is
        // called by hand to react to the new text. No key press is involved, so texts that
        // DataGridKeyPress would refuse can be put in as well.
        w_->Grid()->FocusCell(col(letter) + k, row);
        w_->Grid()->setCellBytes(col(letter) + k, row, text);
        w_->DataGridSetEditText(col(letter) + k, row);
    }
    // The same through real keys on the grid, or a paste into its cell editor.
    void keys(char letter, int row, const std::string& text, int k = 0)
    {
        typeIntoCell(w_->Grid(), col(letter) + k, row, text);
    }
    void paste(char letter, int row, const std::string& text, int k = 0)
    {
        pasteIntoCell(w_->Grid(), col(letter) + k, row, text);
    }
    // Leaves the edited cell for the code cell of row 1.
    void leave()
    {
        // Moving the focus is followed by the click handler, called by hand. Tests that expect
        // padding or added decimals, such as 5 becoming 05, check the cell after this call.
        w_->Grid()->FocusCell(1, 1);
        w_->DataGridClick();
    }
    std::string dot(std::string s) const
    {
        // Expected texts are written with a point and turned into the job's own decimal separator
        // here. Use it for cell texts; the lines in job.mod are compared with a plain point.
        std::replace(s.begin(), s.end(), '.', w_->Table()->Context().Separator);
        return s;
    }
    std::vector<std::string> mod(const std::string& prefix) const { return linesOf(path(QStringLiteral("job.mod")), prefix); }
    std::string modLine(const std::string& prefix) const
    {
        const auto lines = mod(prefix);
        // The last matching line is taken when several share the prefix. No match gives an empty
        // string, so a find() expected to succeed then fails, but one expected to return npos
        // would pass without the line being there.
        return lines.empty() ? std::string() : lines.back();
    }
    // Sample 101 with system flag 12 set to value.
    static std::vector<std::string> withSysFlag12(const std::string& value)
    {
        // The lines are a fresh copy of the sample, so other tests keep the original flag. If no
        // line starts with 0101:12/, nothing is replaced.
        std::vector<std::string> lines = sampleLines(101);
        for (std::string& l : lines)
            if (l.rfind("0101:12/", 0) == 0)
                l = "0101:12/" + value;
        return lines;
    }
    editors::TEditPluForm* w_ = nullptr;
};

TEST(PluClassicRules, RamOptionsAndColumnWidths)
{
    // Each text is cut at its semicolon and trimmed, so "Standard ; small" is shown as "Standard".
    // The counts come from the second argument as index_count pairs separated by colons.
    const std::vector<std::string> pad{"Standard ; small", "Option 1", "Option 2"};
    auto counts = [](const std::vector<editors::EcrRamOption>& o) {
        std::vector<int> c;
        for (const auto& x : o)
            c.push_back(x.Count);
        return c;
    };
    EXPECT_EQ(counts(editors::EcrRamOptions(pad, "0_752:1_3643:2_5570")), (std::vector<int>{752, 3643, 5570}));
    EXPECT_EQ(editors::EcrRamOptions(pad, "0_752:1_3643:2_5570")[0].Text, "Standard");
    // Pairs beyond the list are ignored; a count that is no number reads -1; missing counts stay 0.
    EXPECT_EQ(counts(editors::EcrRamOptions(pad, "0_1:1_x:2_3:3_4")), (std::vector<int>{1, -1, 3}));
    EXPECT_EQ(counts(editors::EcrRamOptions(pad, "0_10")), (std::vector<int>{10, 0, 0}));
    const auto opts = editors::EcrRamOptions(pad, "0_1000:1_5:2_5000");
    // The search goes forward from the wanted option to one that holds the number of PLUs. Option
    // 1 holds 5, too few for 10, so the answer is 2, although option 0 with 1000 would also fit.
    // When nothing fits, as with 6000 PLUs, the answer is -1.
    EXPECT_EQ(editors::EcrRamOptionFor(opts, 1, 10), 2);
    EXPECT_EQ(editors::EcrRamOptionFor(opts, 0, 10), 0);
    EXPECT_EQ(editors::EcrRamOptionFor(opts, 2, 6000), -1);
    // The three results fit 13 pixels a character, held between 40 and 200: 2 gives 26 and is
    // raised to 40, 9 gives 117, and 20 gives 260 and is cut to 200.
    EXPECT_EQ(editors::ClassicColumnWidth(2), 40);
    EXPECT_EQ(editors::ClassicColumnWidth(9), 117);
    EXPECT_EQ(editors::ClassicColumnWidth(20), 200);
}

TEST_F(PluClassicTest, InformationAndTheRamOption)
{
    openSampleJob(101, sampleLines(101));
    ASSERT_NE(openPlu(), nullptr);
    EXPECT_EQ(w_->windowTitle(), QStringLiteral("PLU"));
    ASSERT_EQ(w_->Table()->PluCount(), 10);
    // The rest is the capacity of the current RAM option less the PLUs in use: 1000 - 10 = 990.
    // The label texts end in a blank, which the comparison includes.
    EXPECT_EQ(child<QLabel>(w_, "MaxPluLb")->text(), QStringLiteral("Total number of PLUs : 1000 "));
    EXPECT_EQ(child<QLabel>(w_, "UsePluLb")->text(), QStringLiteral("Number of used PLUs : 10 "));
    EXPECT_EQ(child<QLabel>(w_, "FreePluLb")->text(), QStringLiteral("Number of rest PLUs : 990 "));
    auto* ram = child<QComboBox>(w_, "EcrRAMCb");
    ASSERT_EQ(ram->count(), 3);
    EXPECT_EQ(ram->currentIndex(), 0);
    EXPECT_EQ(orvik::jobState().PluFieldPattern, "RNLMPFHOTBS");
    EXPECT_EQ(w_->Grid()->ColWidths(1), 120);
    // These widgets are looked up by object name, so renaming one in the form breaks this test
    // even if the window looks the same.
    for (const char* name : {"DataGrid", "Panel1", "Panel3", "ToolBar1", "SendBtn", "NewBtn", "DelBtn", "SearchBtn",
                             "HelpBtn", "CloseBtn", "PageControl1", "Panel5", "PluCopyBtn", "ImportBtn", "ExportBtn",
                             "TabSheet5", "PluGauge", "EcrRAMLb"})
        EXPECT_NE(w_->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;

    // Only the RAM option changed: closing asks, and Yes writes its line.
    w_->EcrRAMCbChange(2);
    EXPECT_EQ(child<QLabel>(w_, "MaxPluLb")->text(), QStringLiteral("Total number of PLUs : 5000 "));
    EXPECT_TRUE(w_->HasChanges());
    // The answer has to be queued before close(), because the question is asked while the window
    // is closing.
    DialogService::queueButton(QMessageBox::Yes);
    w_->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(questions(), 1);
    // Closing with Yes puts the change into job.edf, whereas WriteModData on its own writes
    // job.mod. The number after the slash is the index of the chosen option, here 2.
    EXPECT_EQ(linesOf(path(QStringLiteral("job.edf")), "9901:"), (std::vector<std::string>{"9901:1/2"}));
}

TEST_F(PluClassicTest, RamOptionTooSmallPicksTheNextOne)
{
    useSample(101, [](std::string& line) {
        // Option 1 now holds 5 PLUs while the sample has ten, so choosing it has to move on to
        // option 2, both in RamOption() and in the combo box.
        if (line.rfind("%2000,", 0) == 0)
            line = "%2000,0_1000:1_5:2_5000";
    });
    openSampleJob(101, sampleLines(101));
    ASSERT_NE(openPlu(), nullptr);
    w_->EcrRAMCbChange(1);
    EXPECT_EQ(w_->RamOption(), 2);
    EXPECT_EQ(child<QComboBox>(w_, "EcrRAMCb")->currentIndex(), 2);
}

TEST_F(PluClassicTest, PaneAndCellsWriteTheirLines)
{
    openSampleJob(101, sampleLines(101));
    ASSERT_NE(openPlu(), nullptr);
    // HALO of 000010 from the pane.
    w_->Grid()->FocusCell(2, 1);
    // The pane edits the row that has the grid's focus, so the FocusCell before it decides which
    // PLU receives the value.
    child<QSpinBox>(w_, "HALOEdt")->setValue(51);
    EXPECT_EQ(cell('H', 1), "51");
    // Stock typed into 000020's cell: three decimals when left; "+" refused without option 1180.
    type('S', 2, "5");
    leave();
    EXPECT_EQ(cell('S', 2), dot("5.000"));
    w_->Grid()->FocusCell(col('S'), 2);
    EXPECT_FALSE(w_->DataGridKeyPress(QLatin1Char('+')));
    EXPECT_FALSE(w_->DataGridKeyPress(QLatin1Char('x')));
    // The code column refuses every key.
    w_->Grid()->FocusCell(col('R'), 2);
    EXPECT_FALSE(w_->DataGridKeyPress(QLatin1Char('1')));
    // GA typed 5 becomes 05 on leaving; a price edited to 1.5 writes 000150.
    type('L', 3, "5");
    leave();
    EXPECT_EQ(cell('L', 3), "05");
    type('P', 4, dot("1.5"));
    leave();
    // The price cell is filled with blanks on the left. The number of blanks is taken from the
    // cell's own length less the four bytes of "1.50", so this checks the alignment and the two
    // decimals but not the width itself.
    EXPECT_EQ(cell('P', 4), dot("1.50").insert(0, cell('P', 4).size() - 4, ' '));
    w_->WriteModData();
    const std::string l10 = modLine("9001:R000010");
    // This check also proves that the line exists; without it, the search for a missing S field
    // below would pass on an empty string.
    EXPECT_NE(l10.find("\tH51\t"), std::string::npos) << l10;
    EXPECT_EQ(l10.find("\tS"), std::string::npos) << l10;   // the sample keeps no stock
    // Without option 1180 a stock typed as 5 is written with the opposite sign, S-5.000. The price
    // of 000040 goes out as six digits without a separator, 1.50 becoming 000150.
    EXPECT_NE(modLine("9001:R000020").find("\tS-5.000"), std::string::npos) << modLine("9001:R000020");
    EXPECT_NE(modLine("9001:R000030").find("\tL05/00\t"), std::string::npos) << modLine("9001:R000030");
    EXPECT_NE(modLine("9001:R000040").find("\tP000150/000000\t"), std::string::npos) << modLine("9001:R000040");
    // A successful write leaves nothing marked as changed, so closing now would have no reason to
    // ask.
    EXPECT_FALSE(w_->HasChanges());
}

TEST_F(PluClassicTest, DeleteAddAndCapacity)
{
    openSampleJob(101, sampleLines(101));
    ASSERT_NE(openPlu(), nullptr);
    w_->DeletePluJob("000030", "000030");
    EXPECT_EQ(w_->Table()->PluCount(), 9);
    // An empty second code adds a single PLU. The next call gives its two ends in descending order
    // and still adds both 000104 and 000105: 9 + 1 + 2 = 12.
    w_->AddPluJob("000030", "", false);
    w_->AddPluJob("000105", "000104", false);
    EXPECT_EQ(w_->Table()->PluCount(), 12);
    EXPECT_EQ(child<QLabel>(w_, "UsePluLb")->text(), QStringLiteral("Number of used PLUs : 12 "));
    w_->WriteModData();
    // V lines report deletions. 000030 was deleted and then added again before the write, so its
    // deletion must be gone; otherwise the file would both delete and define the same code.
    EXPECT_TRUE(mod("9001:V").empty());
    // Added again in place of the one the job holds: its name in the width the job keeps.
    EXPECT_EQ(modLine("9001:R000030"),
              "9001:R000030\tN000030      \tL00/00\tM000\tP000000/000000\tF00/00/00/00/\tH00\tO000\tT000\tB000000");
    EXPECT_EQ(modLine("9001:R000104"),
              "9001:R000104\tN000104\tL00/00\tM000\tP000000/000000\tF00/00/00/00/\tH00\tO000\tT000\tB000000");
    EXPECT_FALSE(modLine("9001:R000105").empty());
}

TEST_F(PluClassicTest, CapacityElevenTakesOneCode)
{
    useSample(101, [](std::string& line) {
        // The first option now holds 11 PLUs and the sample uses ten, which leaves room for
        // exactly one more.
        if (line.rfind("%2000,", 0) == 0)
            line = "%2000,0_11:1_2000:2_5000";
    });
    openSampleJob(101, sampleLines(101));
    ASSERT_NE(openPlu(), nullptr);
    // A range that does not fit is refused as a whole: two codes for one free place add neither,
    // and the count stays at 10. The single code after it fits.
    w_->AddPluJob("000104", "000105", false);
    EXPECT_EQ(w_->Table()->PluCount(), 10);
    EXPECT_GE(errorBoxes(), 1);
    w_->AddPluJob("000104", "", false);
    EXPECT_EQ(w_->Table()->PluCount(), 11);
}

TEST_F(PluClassicTest, AFailedWriteKeepsMarksDeletionsAndTheRamChange)
{
    openSampleJob(101, sampleLines(101));
    ASSERT_NE(openPlu(), nullptr);
    w_->Grid()->FocusCell(2, 1);
    child<QSpinBox>(w_, "HALOEdt")->setValue(7);
    w_->DeletePluJob("000050", "000050");
    w_->EcrRAMCbChange(1);
    // A directory named job.mod blocks the file from being written, which makes WriteModData
    // throw. The three kinds of pending change, an edited row, a deletion and the RAM option, must
    // all survive that.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("job.mod"))));
    EXPECT_ANY_THROW(w_->WriteModData());
    EXPECT_TRUE(w_->RamOptionChanged());
    // Status "1" marks a row as changed and "0" as unchanged. Clearing the marks before the write
    // has succeeded would lose the edits on the next try.
    EXPECT_EQ(w_->Table()->Status(1), "1");
    EXPECT_EQ(w_->Table()->DeletedCodes().size(), 1u);
    ASSERT_TRUE(QDir().rmdir(path(QStringLiteral("job.mod"))));
    // With the directory gone, the same call is repeated without any new edit, so whatever it
    // writes must come from the state kept after the failure.
    w_->WriteModData();
    EXPECT_EQ(mod("9901:"), (std::vector<std::string>{"9901:1/1"}));
    EXPECT_EQ(mod("9001:V"), (std::vector<std::string>{"9001:V000050"}));
    EXPECT_NE(modLine("9001:R000010").find("\tH07\t"), std::string::npos);
}

TEST_F(PluClassicTest, PickUpAndGroupFilter)
{
    openSampleJob(101, sampleLines(101));
    ASSERT_NE(openPlu(), nullptr);
    // Row 4 of the group A pick-up writes 03 into GA of the shown row.
    w_->Grid()->FocusCell(2, 2);
    // The text carries the row picked in the list, counted from 1, and its name. Row 1 stands for
    // group 0, so row 4 gives group 3, written as 03.
    w_->PickUpExecute(1, QStringLiteral("\"4\",\"Group 3\""));
    EXPECT_EQ(cell('L', 2), "03");
    EXPECT_EQ(w_->Table()->Status(2), "1");
    w_->Grid()->FocusCell(2, 4);
    w_->PickUpExecute(1, QStringLiteral("\"4\",\"Group 3\""));
    ASSERT_EQ(cell('L', 4), "03");

    if (child<QComboBox>(w_, "GroupACb")->count() < 4)
        GTEST_SKIP() << "the sample's group A list is short";
    auto* box = child<QCheckBox>(w_, "SetCheckBox");
    box->setChecked(true);
    // setChecked does not emit clicked, so the test calls the handler itself. The same goes for
    // FilterChanged after the filter's index is set.
    w_->SetCheckBoxClick();
    auto* filter = child<QComboBox>(w_, "PluGroupACb");
    ASSERT_GE(filter->count(), 4);
    filter->setCurrentIndex(3);
    w_->FilterChanged();
    // Filtering renumbers the rows: 000020 and 000040, until now rows 2 and 4, become rows 1 and
    // 2. Sorting is switched off while the filter is on and comes back when the box is unticked.
    ASSERT_EQ(w_->Table()->PluCount(), 2);
    EXPECT_EQ(w_->Table()->Code(1), "000020");
    EXPECT_EQ(w_->Table()->Code(2), "000040");
    EXPECT_EQ(w_->Grid()->SortOps(), controls::soNon);
    // A name changed while filtered is still changed after unticking.
    w_->Grid()->FocusCell(2, 1);
    type('N', 1, "NEW");
    // Index 0 selects the PLUs without a group. Two of the ten are in group 3, so eight are left
    // and the renamed 000020 is out of view at this point.
    filter->setCurrentIndex(0);
    w_->FilterChanged();
    EXPECT_EQ(w_->Table()->PluCount(), 8);
    box->setChecked(false);
    w_->SetCheckBoxClick();
    ASSERT_EQ(w_->Table()->PluCount(), 10);
    // The row is looked up by code because row numbers from the filtered grid do not hold for the
    // full one.
    EXPECT_EQ(w_->Grid()->CellBytes(col('N'), w_->Table()->RowOfCode("000020")), "NEW");
    EXPECT_EQ(w_->Grid()->SortOps(), controls::soBoth);
}

TEST_F(PluClassicTest, ColumnSettingOrdersAndHidesColumns)
{
    openSampleJob(101, sampleLines(101));
    // The setting has to be in place before the window opens, since its columns are laid out from
    // it. A digit after P, F or L picks one column of that letter, so F1F3 keeps PF-1 and PF-3.
    orvik::jobState().PluColumnList = "RNP1F1F3S";
    ASSERT_NE(openPlu(), nullptr);
    // The chosen letters come first, in the order of the setting, and the rest follow in their
    // former order: RNPFS taken out of RNLMPFHOTBS leaves LMHOTB.
    EXPECT_EQ(orvik::jobState().PluFieldPattern, "RNPFSLMHOTB");
    // Letters outside the setting are hidden too.
    EXPECT_EQ(w_->HiddenTitles(), "2nd Price/F2/F4/GA/GB/LM/HL/RP/QD/L.PLU/");
    // A width of -1 marks a hidden column. It stays in the grid and keeps its number, so the
    // offsets from col() still hold.
    EXPECT_EQ(w_->Grid()->ColWidths(col('P') + 1), -1);
    EXPECT_EQ(w_->Grid()->ColWidths(col('F') + 1), -1);
    EXPECT_EQ(w_->Grid()->ColWidths(col('F')), 40);
    EXPECT_EQ(w_->Grid()->ColWidths(col('P')), 117);
    auto* tabs = child<QTabBar>(w_, "TabControl1");
    // The flag tabs follow the visible columns: PF-2 and PF-4 are hidden, so two tabs remain and
    // the tab index no longer equals the PF number less one.
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("PF-1"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("PF-3"));
    EXPECT_EQ(w_->TitleList().front(), "PLU Code");
    // The list of titles ends with an empty entry, so its size is one more than the number of
    // visible columns.
    EXPECT_TRUE(w_->TitleList().back().empty());
    // The setting sits in the shared job state and not in the window, so the test empties it
    // before it ends.
    orvik::jobState().PluColumnList.clear();
}

TEST_F(PluClassicTest, CellRulesTable)
{
    openSampleJob(101, sampleLines(101));
    ASSERT_NE(openPlu(), nullptr);
    auto* groupA = child<QComboBox>(w_, "GroupACb");
    // L cells select their item; a number beyond the list becomes the last one.
    ASSERT_GE(groupA->count(), 4);
    {
        keys('L', 1, "03");
        EXPECT_EQ(groupA->currentIndex(), 3);
        keys('L', 1, "01");
        EXPECT_EQ(groupA->currentIndex(), 1);
        keys('L', 1, "99");
        // The number is replaced while the cell is still being edited, before leave(). With a list
        // of 31 items, 99 becomes 30.
        EXPECT_EQ(cell('L', 1), std::to_string(groupA->count() - 1));
    }
    // Stock cells left: three decimals.
    struct Case { const char* typed; const char* shown; };
    for (const Case& c : {Case{"3", "3.000"}, Case{"3.5", "3.500"}, Case{"3.", "3.000"}, Case{"-2", "-2.000"}}) {
        keys('S', 5, dot(c.typed));
        leave();
        EXPECT_EQ(cell('S', 5), dot(c.shown)) << c.typed;
    }
    // Flag byte 82 checks a and g when their texts are meaningful; unchecking writes the byte back.
    keys('F', 6, "82");
    leave();
    // leave() moved the pane to row 1, so row 6 is focused and clicked again to load its flag byte
    // into the list.
    w_->Grid()->FocusCell(col('F'), 6);
    w_->DataGridClick();
    auto* flags = child<QListWidget>(w_, "PluFlagList");
    ASSERT_GT(flags->item(0)->text().size(), 2);
    ASSERT_GT(flags->item(6)->text().size(), 2);
    // Item 0 is the highest bit and item 7 the lowest. Hex 82 is 1000 0010, which checks items 0
    // and 6; clearing item 6 takes away 02 and leaves 80.
    EXPECT_EQ(flags->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(flags->item(6)->checkState(), Qt::Checked);
    EXPECT_EQ(flags->item(1)->checkState(), Qt::Unchecked);
    // Writing resets the status of row 6 to "0", so the "1" at the end can come from the
    // unchecking alone.
    w_->WriteModData();
    EXPECT_EQ(w_->Table()->Status(6), "0");
    flags->item(6)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(cell('F', 6), "80");
    EXPECT_EQ(w_->Table()->Status(6), "1");
}

namespace {

// isHidden() looks at the widget's own state, whereas isVisible() would also be false for a
// control on a tab page that is not in front. A null widget counts as not shown.
bool shown(QWidget* w) { return w && !w->isHidden(); }

}  // namespace

TEST_F(PluClassicTest, StockSignsFollowOption1180)
{
    // System flag 12 = 02 sets option 1180: the stock is edited by increase, reduce and override.
    openSampleJob(101, withSysFlag12("02"));
    ASSERT_NE(openPlu(), nullptr);
    ASSERT_TRUE(w_->JudgeStockDsp());
    w_->Grid()->FocusCell(col('S'), 1);
    EXPECT_TRUE(w_->DataGridKeyPress(QLatin1Char('+')));
    type('S', 1, "+5");
    leave();
    EXPECT_EQ(cell('S', 1), dot("+5.000"));
    type('S', 2, "5");
    leave();
    type('S', 3, "-5");
    leave();
    // The stock edit panel: Increase with 5.000 puts +5.000 into the stock; the panel takes no sign.
    w_->Grid()->FocusCell(2, 4);
    auto* panel = child<QWidget>(w_, "StockEditPanel");
    auto* stock = child<controls::TVornNumericEdit>(w_, "StockEdt");
    auto* value = child<controls::TVornNumericEdit>(w_, "StockEEdit");
    w_->StockEdtClick();
    EXPECT_TRUE(shown(panel));
    // While the panel is open the stock edit is disabled, so the amount can be entered in one
    // place only. Both ways of closing it are tried here, Increase and Clear.
    EXPECT_FALSE(stock->isEnabled());
    value->TypeChar(QLatin1Char('-'));
    value->TypeChar(QLatin1Char('+'));
    EXPECT_FALSE(value->text().contains(QLatin1Char('-')));
    EXPECT_FALSE(value->text().contains(QLatin1Char('+')));
    value->setValue(5);
    child<QPushButton>(w_, "StockIncBtn")->click();
    EXPECT_FALSE(shown(panel));
    EXPECT_TRUE(stock->isEnabled());
    EXPECT_EQ(cell('S', 4), dot("+5.000"));
    EXPECT_EQ(w_->Table()->Status(4), "1");
    // Clear closes the panel and changes nothing.
    w_->Grid()->FocusCell(2, 5);
    w_->StockEdtClick();
    value->setValue(7);
    child<QPushButton>(w_, "StockClrbtn")->click();
    EXPECT_FALSE(shown(panel));
    EXPECT_EQ(w_->Table()->Status(5), "0");
    w_->WriteModData();
    // The written sign is the reverse of the one in the cell: +5.000 goes out as S-5.000 and
    // -5.000 as S+5.000. An override, typed without a sign, is written without one.
    EXPECT_NE(modLine("9001:R000010").find("\tS-5.000"), std::string::npos) << modLine("9001:R000010");
    EXPECT_NE(modLine("9001:R000020").find("\tS5.000"), std::string::npos) << modLine("9001:R000020");
    EXPECT_NE(modLine("9001:R000030").find("\tS+5.000"), std::string::npos) << modLine("9001:R000030");
    EXPECT_NE(modLine("9001:R000040").find("\tS-5.000"), std::string::npos) << modLine("9001:R000040");
    // Row 5 was opened in the panel but not changed, so no line may be written for it.
    EXPECT_TRUE(mod("9001:R000050").empty());
}

TEST_F(PluClassicTest, StockEditWithoutOption1180)
{
    openSampleJob(101, sampleLines(101));
    ASSERT_NE(openPlu(), nullptr);
    ASSERT_FALSE(w_->JudgeStockDsp());
    w_->Grid()->FocusCell(2, 2);
    EXPECT_EQ(child<QLineEdit>(w_, "StockEdt")->text(), QString::fromStdString(dot("0.000")));
    // Without option 1180 the click must leave the panel closed, and the stock is typed straight
    // into the edit.
    w_->StockEdtClick();
    EXPECT_FALSE(shown(child<QWidget>(w_, "StockEditPanel")));
    // Typing into the stock edit writes the stock cell; nine characters, ten with a minus.
    auto* stock = child<controls::TVornNumericEdit>(w_, "StockEdt");
    stock->selectAll();
    stock->TypeChar(QLatin1Char('7'));
    // Five digits, the separator and three decimals make nine characters; a minus needs a tenth.
    EXPECT_EQ(stock->MaxLength(), 9);
    EXPECT_EQ(w_->Table()->Status(2), "1");
    EXPECT_EQ(cell('S', 2), dot("7.000"));
    {
        const QString keep = stock->text();
        // The limit is adjusted when a character is typed: setting -7 and typing 1 raises it to
        // 10, and putting the old text back does not lower it again. The old text is restored
        // because 7.000 is expected in the file below.
        stock->setText(QStringLiteral("-7"));
        stock->TypeChar(QLatin1Char('1'));
        stock->setText(keep);
    }
    EXPECT_EQ(stock->MaxLength(), 10);
    // A stock cell takes five digits before the separator and three after, with or without a sign.
    const char sep = w_->Table()->Context().Separator;
    struct Case { const char* text; char key; bool taken; };
    // The key handler is asked whether it takes one more character, and the text is set afresh for
    // each case. 1234 takes a fifth digit, 12345 refuses a sixth but takes the separator, and
    // 1.234 refuses a fourth decimal. A second separator or a second minus is refused too.
    for (const Case& c : {Case{"1234", '5', true}, Case{"12345", '6', false}, Case{"12345", '.', true},
                          Case{"-12345", '6', false}, Case{"-1234", '5', true}, Case{"1.234", '5', false},
                          Case{"1.23", '4', true}, Case{"1.2", '.', false}, Case{"12", '-', true},
                          Case{"-12", '-', false}}) {
        type('S', 3, dot(c.text));
        const QChar key = c.key == '.' ? QLatin1Char(sep) : QLatin1Char(c.key);
        EXPECT_EQ(w_->DataGridKeyPress(key), c.taken) << c.text << " " << c.key;
    }
    leave();
    w_->WriteModData();
    EXPECT_NE(modLine("9001:R000020").find("\tS-7.000"), std::string::npos) << modLine("9001:R000020");
    // An added PLU has no stock: the edit shows 0.000 and the line no S field.
    w_->AddPluJob("000105", "", false);
    // Adding a PLU makes its row current, so the pane already shows the new PLU without a click.
    ASSERT_EQ(w_->CurRow(), 11);
    EXPECT_TRUE(cell('S', 11).empty());
    EXPECT_EQ(stock->text(), QString::fromStdString(dot("0.000")));
}

TEST_F(PluClassicTest, LookUpLinkFollowsTheFlag)
{
    // Option 1311 names PF-4 flag e as the look-up link.
    useSample(101, [](std::string& line) {
        if (line.rfind("%1180,", 0) == 0)
            line += "\r\n%1311,4Pxxxx1xxx";
    });
    openSampleJob(101, sampleLines(101));
    ASSERT_NE(openPlu(), nullptr);
    ASSERT_EQ(w_->LookUpFlagNo(), 4);
    EXPECT_EQ(w_->LookUpFlagCol(), col('F') + 3);
    auto* edit = child<QLineEdit>(w_, "LkPluNoEdt");
    auto* list = child<QComboBox>(w_, "LkLookUpPluCb");
    auto* label = child<QLabel>(w_, "LkPluNoLb");
    ASSERT_GE(list->count(), 4);
    w_->Grid()->FocusCell(2, 2);
    EXPECT_FALSE(w_->LookUpLinkShown());
    EXPECT_TRUE(shown(edit));
    EXPECT_EQ(label->text(), QStringLiteral("&Link PLU Code"));
    // A double click on L.PLU without the look-up link opens nothing.
    bool modal = false;
    // A modal dialog would block the double click below, so the timer is set first: it would fire
    // inside the dialog's event loop, note the dialog and close it. If none opens, processEvents()
    // runs the timer while modal is still in scope.
    QTimer::singleShot(0, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            modal = true;
            m->close();
        }
    });
    w_->Grid()->FocusCell(col('B'), 2);
    w_->DataGridDblClick();
    QCoreApplication::processEvents();
    EXPECT_FALSE(modal);
    w_->DataGridClick();

    // Setting flag e of PF-4 swaps the edit for the look-up list; clearing it swaps back.
    auto* tabs = child<QTabBar>(w_, "TabControl1");
    auto* flags = child<QListWidget>(w_, "PluFlagList");
    // Tab 3 is PF-4. Flag e is item 4 of the list, the bit 08, so checking it on an empty byte
    // gives "08".
    tabs->setCurrentIndex(3);
    flags->item(4)->setCheckState(Qt::Checked);
    EXPECT_EQ(cell('F', 2, 3), "08");
    EXPECT_TRUE(w_->LookUpLinkShown());
    EXPECT_FALSE(shown(edit));
    EXPECT_TRUE(shown(child<QWidget>(w_, "LPLU_PickupBtn")->parentWidget()));
    EXPECT_EQ(label->text(), QStringLiteral("Look Up PLU key #  [PF-5.e=1]"));
    EXPECT_EQ(list->currentIndex(), 0);   // B000000
    // Row 3 of the look-up pick-up writes look-up PLU 2; a cell beyond the list keeps the current one.
    w_->PickUpExecute(6, QStringLiteral("\"3\",\"LOOKUP 2\""));
    EXPECT_EQ(cell('B', 2), "000002");
    EXPECT_EQ(list->currentIndex(), 2);
    type('B', 2, "999");
    // 999 lies beyond the list, so the cell falls back to the list's current index as a bare 2.
    // The padding to 000002 follows when the cell is left.
    EXPECT_EQ(cell('B', 2), "2");
    leave();
    EXPECT_EQ(cell('B', 2), "000002");
    // Another row without the flag shows the code edit again; back on the flagged row, the list.
    w_->Grid()->FocusCell(2, 3);
    w_->DataGridClick();
    EXPECT_FALSE(w_->LookUpLinkShown());
    w_->Grid()->FocusCell(2, 2);
    w_->DataGridClick();
    EXPECT_TRUE(w_->LookUpLinkShown());
    flags->item(4)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(w_->LookUpLinkShown());
    EXPECT_TRUE(shown(edit));
    // The look-up list and the code edit share the L.PLU cell, so the number chosen in the list is
    // still there when the edit returns.
    EXPECT_EQ(edit->text(), QStringLiteral("000002"));
}

TEST_F(PluClassicTest, LookUpLinkNeedsADigitInOption1311)
{
    useSample(101, [](std::string& line) {
        if (line.rfind("%1180,", 0) == 0)
            line += "\r\n%1311,PPxxxx1xxx";
    });
    openSampleJob(101, sampleLines(101));
    ASSERT_NE(openPlu(), nullptr);
    EXPECT_EQ(w_->LookUpFlagNo(), 0);
    w_->Grid()->FocusCell(col('F') + 3, 1);
    type('F', 1, "FF", 3);
    leave();
    EXPECT_FALSE(w_->LookUpLinkShown());
}

TEST_F(PluClassicTest, PaneListsNamesAndPages)
{
    openSampleJob(101, sampleLines(101));
    ASSERT_NE(openPlu(), nullptr);
    auto* groupA = child<QComboBox>(w_, "GroupACb");
    auto* groupB = child<QComboBox>(w_, "GroupBCb");
    auto* rplu = child<QComboBox>(w_, "RPluCb");
    // These counts keep the numbers below meaningful: 31 groups make 30 the last one, index 7 of
    // the recyclable list must exist, and fewer than 13 items put 12 beyond its end.
    ASSERT_EQ(groupA->count(), 31);
    ASSERT_GE(groupB->count(), 6);
    ASSERT_GE(rplu->count(), 8);
    ASSERT_LT(rplu->count(), 13);
    w_->Grid()->FocusCell(2, 1);
    // The sixth GB item writes 05; recyclable PLU 7 writes 007.
    groupB->setCurrentIndex(5);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the test emits it.
    emit groupB->activated(5);
    EXPECT_EQ(cell('L', 1, 1), "05");
    rplu->setCurrentIndex(7);
    emit rplu->activated(7);
    EXPECT_EQ(cell('O', 1), "007");
    // GA typed 99 becomes 30, the last group; RP typed 12, beyond the list, becomes the current index.
    type('L', 2, "99");
    EXPECT_EQ(cell('L', 2), "30");
    leave();
    w_->Grid()->FocusCell(2, 3);
    w_->DataGridClick();
    rplu->setCurrentIndex(4);
    emit rplu->activated(4);
    EXPECT_EQ(cell('O', 3), "004");
    type('O', 3, "12");
    // The current index 4 is put in as a bare digit and padded to 004 on leaving the cell.
    EXPECT_EQ(cell('O', 3), "4");
    leave();
    EXPECT_EQ(cell('O', 3), "004");

    // Double width on AB in a 12-byte name holding 11 gives A, the mark, B.
    w_->Grid()->FocusCell(2, 4);
    auto* name = child<controls::TEcrNameEdit>(w_, "PluNameEdt");
    ASSERT_EQ(name->MaxLength(), 12);
    name->setText(QStringLiteral("AB123456789"));
    name->setSelection(0, 2);
    // The name has one byte free, so a single mark fits: 11 + 1 = 12. Marks for both selected
    // letters would need 13 bytes.
    child<QToolButton>(w_, "DbBtn")->click();
    const char mark = orvik::jobTables().Chars.DoubleWidthChar;
    EXPECT_EQ(cell('N', 4), std::string("A") + mark + "B123456789");
    EXPECT_EQ(w_->Table()->Status(4), "1");

    // A click in HL shows the Price page unless the page was chosen by hand since the last heading click.
    auto* pages = child<QTabWidget>(w_, "PageControl1");
    pages->setCurrentIndex(0);
    w_->Grid()->FocusCell(col('H'), 5);
    w_->DataGridClick();
    EXPECT_EQ(pages->currentIndex(), 1);
    pages->setCurrentIndex(3);   // by hand
    w_->Grid()->FocusCell(col('N'), 5);
    w_->DataGridClick();
    w_->Grid()->FocusCell(col('H'), 6);
    w_->DataGridClick();
    EXPECT_EQ(pages->currentIndex(), 3);
    // The handler is called directly below, so it must be set. A click in the heading row drops
    // the choice made by hand, and the next click in HL switches the page again.
    ASSERT_TRUE(w_->Grid()->OnMouseDown);
    w_->Grid()->OnMouseDown(Qt::LeftButton, Qt::NoModifier, 5, 2);   // the heading row
    w_->Grid()->FocusCell(col('H'), 7);
    w_->DataGridClick();
    EXPECT_EQ(pages->currentIndex(), 1);
}

TEST_F(PluClassicTest, FilterValueNoPluHas)
{
    openSampleJob(101, sampleLines(101));
    ASSERT_NE(openPlu(), nullptr);
    for (int row : {2, 4}) {
        w_->Grid()->FocusCell(2, row);
        w_->PickUpExecute(1, QStringLiteral("\"4\",\"Group 3\""));
    }
    auto* box = child<QCheckBox>(w_, "SetCheckBox");
    box->setChecked(true);
    w_->SetCheckBoxClick();
    auto* filter = child<QComboBox>(w_, "PluGroupACb");
    // "----------" shows the other eight.
    filter->setCurrentIndex(0);
    w_->FilterChanged();
    EXPECT_EQ(w_->Table()->PluCount(), 8);
    filter->setCurrentIndex(7);
    w_->FilterChanged();
    // An empty result still leaves two rows, the heading and one blank row whose code is a single
    // space. The grid is disabled so that this row, which stands for no PLU, cannot be edited.
    EXPECT_EQ(w_->Grid()->RowCount(), 2);
    EXPECT_EQ(w_->Grid()->CellBytes(col('R'), 1), " ");
    EXPECT_FALSE(w_->Grid()->isEnabled());
    // The pane stays in its place, its pages disabled.
    EXPECT_TRUE(shown(child<QWidget>(w_, "PageControl1")));
    EXPECT_FALSE(child<QWidget>(w_, "PageControl1")->isEnabled());
    box->setChecked(false);
    w_->SetCheckBoxClick();
    EXPECT_EQ(w_->Table()->PluCount(), 10);
    EXPECT_TRUE(w_->Grid()->isEnabled());
    // The groups picked before filtering must still be there once the full list is back.
    EXPECT_EQ(cell('L', w_->Table()->RowOfCode("000040")), "03");
}

TEST_F(PluClassicTest, ChosenColumnsAndTheirPages)
{
    // PLU Name and 1st Price chosen in the column setting.
    openSampleJob(101, sampleLines(101));
    orvik::jobState().PluColumnList = "RNP1";
    ASSERT_NE(openPlu(), nullptr);
    std::vector<std::string> shownHeads;
    for (int c = 1; c < w_->Grid()->ColCount(); ++c)
        if (w_->Grid()->ColWidths(c) >= 0)
            shownHeads.push_back(w_->Grid()->CellBytes(c, 0));
    // Stock is visible although the setting has no S; the other fields left out of the setting are
    // hidden.
    EXPECT_EQ(shownHeads, (std::vector<std::string>{"PLU Code", "PLU Name", "1st Price", "Stock"}));
    auto* form = qobject_cast<QFormLayout*>(child<QWidget>(w_, "TabSheet2")->layout());
    ASSERT_NE(form, nullptr);
    // The pane follows the columns: the row of a hidden price is hidden on its page too, label
    // included.
    EXPECT_TRUE(form->isRowVisible(child<QWidget>(w_, "Price1Edt")));
    EXPECT_FALSE(form->isRowVisible(child<QWidget>(w_, "Price2Edt")));
    orvik::jobState().PluColumnList.clear();
}

TEST_F(PluClassicTest, CopyPatternOfALayoutOfRNLS)
{
    // A model whose PLU layout is R, N, L (with its "/" entry) and S alone.
    useSample(101, [](std::string& line) {
        if (line.rfind("#9001,", 0) == 0)
            line = "#9001,0,2,38,1000,R3_6:N12_12:L1_2:/1_2:S4_10:";
        else if (line.rfind("%1100,", 0) == 0)
            line = "%1100,RNLS";
    });
    openSampleJob(101, sampleLines(101));
    orvik::jobState().PluColumnList = "RNL1S";
    ASSERT_NE(openPlu(), nullptr);
    EXPECT_EQ(orvik::jobState().PluCopyPattern, "111311");
    EXPECT_EQ(w_->TitleList(), (std::vector<std::string>{"PLU Code", "PLU Name", "GA", "Stock", ""}));
    EXPECT_EQ(w_->HiddenTitles(), "GB/");
    EXPECT_EQ(w_->Grid()->ColWidths(1), 120);
    // The heading widths are floors: a column is widened to its heading and its field's full width.
    EXPECT_GE(w_->Grid()->ColWidths(col('N')), 13 * 8);
    EXPECT_GE(w_->Grid()->ColWidths(col('L')), 40);
    EXPECT_GE(w_->Grid()->ColWidths(col('S')), 13 * 5);
    EXPECT_GE(w_->Grid()->ColWidths(col('S')),
              QFontMetrics(w_->Grid()->font()).horizontalAdvance(QStringLiteral("00000000000")));   // ten digits and a separator
    orvik::jobState().PluColumnList.clear();
}

TEST_F(PluClassicTest, SearchButtonOpensTheMainWindowsFind)
{
    openSampleJob(101, sampleLines(101));
    int finds = 0;
    auto* find = new QAction(win_);
    // The button reaches the command through this object name, so the action is put on the main
    // window under that name before the PLU window opens. One click must trigger it exactly once.
    find->setObjectName(QStringLiteral("ASearch_FindNew"));
    QObject::connect(find, &QAction::triggered, [&finds] { ++finds; });
    ASSERT_NE(openPlu(), nullptr);
    child<QToolButton>(w_, "SearchBtn")->click();
    EXPECT_EQ(finds, 1);
}

}  // namespace
