// The large-register PLU window on copies of sample 203, opened through Edit > PLU.
#include "editorsfixture.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/ui/dialogservice.h"
#include "common/codepage.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "editors/plu/core/plucondiment.h"
#include "controls/stringgridex.h"
#include "editors/plu/plukelvform.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QListWidget>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using common::ui::DialogService;
using namespace edtest;

namespace {

// The fixture for the window tests. A test puts a copy of the sample job in place, opens the form
// through the menu action, drives its controls by object name and then checks three places: the
// grid cell, the row's status mark and the lines of the files after a save. The helpers address
// cells by field letter, so the tests do not depend on the order of the columns.
class PluKelvTest : public EditorsFixture {
protected:
    // The cast gives null when no window opened or when it is of another class, so callers must
    // assert the result before using it.
    editors::TEditPluKelvForm* openPlu()
    {
        return qobject_cast<editors::TEditPluKelvForm*>(open(QStringLiteral("AEdit_PLU")));
    }
    int column(editors::TEditPluKelvForm* w, char letter) { return w->Table()->Context().ColumnOf(letter); }
    // A field can span several columns, and k counts from its first one: 'F' with k = 1 is the
    // second flag byte, PF-2.
    std::string cell(editors::TEditPluKelvForm* w, char letter, int row, int k = 0)
    {
        return w->Grid()->CellBytes(column(w, letter) + k, row);
    }
    // Gives the first matching line of the unchanged sample, or an empty string when none starts
    // with the prefix. A caller that goes on to cut the line up has to check for empty first.
    static std::string sampleLine(const std::string& prefix)
    {
        for (const std::string& l : sampleLines(203))
            if (l.rfind(prefix, 0) == 0)
                return l;
        return {};
    }
};

// Drops the padding so that a test can compare the number without knowing the cell's width. Text
// that is no number also gives 0, so this only suits expected values other than 0.
int numberOfCell(const std::string& s) { return QString::fromStdString(s).trimmed().toInt(); }

// Changes the first occurrence only. If the text is not found the line comes back as it was, so
// the searched text must match the sample exactly, tabs included.
std::string replaced(std::string s, const std::string& from, const std::string& to)
{
    const auto at = s.find(from);
    if (at != std::string::npos)
        s.replace(at, from.size(), to);
    return s;
}

TEST(PluKelvRules, ColumnSetting)
{
    // Letters named in the setting come first, in its order, and the rest follow in pattern order.
    // "PNx" on "RNnLGP" takes P and N, ignores x because the pattern lacks it, then adds R, n, L
    // and G. Case matters: N and n are different fields.
    EXPECT_EQ(editors::PluFieldOrder("RNnLGP", "PNx"), "PNRnLG");
    EXPECT_EQ(editors::PluFieldOrder("RNnLGP", ""), "RNnLGP");
    // A digit after a letter picks one part of that field, so "P1" admits part 1 of P and not part
    // 2. An empty setting means no restriction, which is why F part 9 counts as chosen.
    EXPECT_TRUE(editors::ColumnPartChosen("RNP1F2", 'P', 1));
    EXPECT_FALSE(editors::ColumnPartChosen("RNP1F2", 'P', 2));
    EXPECT_TRUE(editors::ColumnPartChosen("", 'F', 9));
    EXPECT_FALSE(editors::ColumnChosen("RNP1F2", 'G'));
}

// Opens the sample unchanged and checks what the form shows, then closes it and proves that merely
// looking at a job leaves its files untouched.
TEST_F(PluKelvTest, OpensTheSampleRowsPaneAndInformation)
{
    openSampleJob(203, sampleLines(203));
    // The spy has to exist before the window opens, because opening sends the false checked below.
    // Closing sends the true checked near the end.
    QSignalSpy option(jobs_.get(), &job::JobController::columnOptionEnabled);
    editors::TEditPluKelvForm* w = openPlu();
    ASSERT_NE(w, nullptr);
    // Guards the call to last(), which must not be used on an empty list.
    ASSERT_FALSE(option.isEmpty());
    EXPECT_FALSE(option.last().at(0).toBool());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("PLU"));
    ASSERT_EQ(w->Table()->PluCount(), 10);
    EXPECT_EQ(cell(w, 'R', 2), "00000000000020");
    EXPECT_EQ(cell(w, 'P', 2), "     0.00");
    EXPECT_EQ(cell(w, 'S', 2), "");
    // The decimal separator comes from the form's context, so the expectation holds whatever
    // character is in use.
    EXPECT_EQ(cell(w, 'Q', 2), std::string("0") + w->Table()->Context().Separator + "000");
    // A negative width marks a hidden column; the column setting test relies on the same sign.
    EXPECT_EQ(w->Grid()->ColWidths(0), -1);

    w->Grid()->FocusCell(2, 2);
    ASSERT_EQ(w->CurRow(), 2);
    EXPECT_EQ(child<controls::TEcrNameEdit>(w, "PluNameEdt")->Bytes(), "PLU 2");
    EXPECT_EQ(child<QLabel>(w, "TilNoLb")->text(), QStringLiteral("00000000000020"));
    // The three figures belong together: 500 in total less 10 used leaves 490.
    EXPECT_EQ(child<QLabel>(w, "InfoLb1")->text(), QStringLiteral("Total number of PLUs : 500 "));
    EXPECT_EQ(child<QLabel>(w, "InfoLb2")->text(), QStringLiteral("Number of used PLUs : 10 "));
    EXPECT_EQ(child<QLabel>(w, "InfoLb3")->text(), QStringLiteral("Number of rest PLUs : 490 "));
    for (const char* name : {"DataGrid", "Panel1", "Panel3", "ToolBar1", "SendBtn", "NewBtn", "DelBtn", "SearchBtn",
                             "HelpBtn", "CloseBtn", "PageControl1", "Panel5", "PluCopyBtn", "ImportBtn", "ExportBtn"})
        EXPECT_NE(w->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(orvik::jobState().PluFieldPattern, "RNnLGPEHFKJACDITVSZYQg");

    // Closing without a change asks nothing and writes nothing.
    const std::string before = readFile(path(QStringLiteral("job.edf")));
    w->BitBtn30Click();
    // Runs the pending events, so that whatever the close left in the queue is done before the
    // windows are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(windowCount(), 0);
    EXPECT_EQ(questions(), 0);
    EXPECT_TRUE(option.last().at(0).toBool());
    // Changes would go to job.mod first, so its absence shows that nothing was written on the way
    // out.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("job.mod"))));
    EXPECT_EQ(readFile(path(QStringLiteral("job.edf"))), before);
}

TEST_F(PluKelvTest, ColumnSettingHidesFieldsAndTabs)
{
    openSampleJob(203, sampleLines(203));
    // Set after the job is opened and before the window is, since the form lays out its columns
    // and tabs from this list while opening.
    orvik::jobState().PluColumnList = "RNP1F2";
    editors::TEditPluKelvForm* w = openPlu();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> shown;
    for (int c = 1; c < w->Grid()->ColCount(); ++c)
        if (w->Grid()->ColWidths(c) >= 0)
            shown.push_back(w->Grid()->CellBytes(c, 0));
    EXPECT_EQ(shown, (std::vector<std::string>{"PLU Code", "PLU Name", "Std Prices 1", "Std Prices 2", "Std Prices 3", "F2"}));
    auto* tabs = child<QTabBar>(w, "TabControl1");
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("PF-2"));
    EXPECT_EQ(w->TitleList().back(), "");
    EXPECT_EQ(orvik::jobState().PluCopyPattern.back(), '1');
    // The chosen letters move to the front of the pattern with their digits dropped, so "RNP1F2"
    // starts it as "RNPF".
    EXPECT_EQ(orvik::jobState().PluFieldPattern.substr(0, 4), "RNPF");
    // The job state lives outside the window, so the list is emptied again rather than left set
    // for whatever opens next.
    orvik::jobState().PluColumnList.clear();
}

// Follows one rename from the keystrokes to the saved job. Typing changes the cell and the status
// at once, the save writes the line and puts the status back to "0", and all other PLU lines must
// come out byte for byte as they were.
TEST_F(PluKelvTest, RenamedPluIsSavedAsItsOwnLine)
{
    const QString job = openSampleJob(203, sampleLines(203));
    editors::TEditPluKelvForm* w = openPlu();
    ASSERT_NE(w, nullptr);
    w->Grid()->FocusCell(2, 2);
    auto* name = child<controls::TEcrNameEdit>(w, "PluNameEdt");
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("LATTE"));
    EXPECT_EQ(cell(w, 'N', 2), "LATTE");
    EXPECT_EQ(w->Table()->Status(2), "81");   // option 1220 "3"
    jobs_->File_Save();
    EXPECT_EQ(errorBoxes(), 0);
    EXPECT_EQ(w->Table()->Status(2), "0");
    const std::vector<std::string> lines = linesOf(job, "9010:");
    std::vector<std::string> expected;
    for (const std::string& l : sampleLines(203))
        if (l.rfind("9010:", 0) == 0)
            expected.push_back(l);
    std::string latte = replaced(expected[1], "\tNPLU 2\t", "\tNLATTE\t");
    // The rewritten line is also put in the form's own format: a stock of zeros becomes an empty
    // field and Q0 is filled up to four digits. Lines that were not edited keep their old
    // spelling.
    latte = replaced(replaced(latte, "\tS0000000000\t", "\tS\t"), "\tQ0\t", "\tQ0000\t");
    expected[1] = latte;
    // Comparing the whole list also proves that the order is kept and that no second line was
    // added for the PLU.
    EXPECT_EQ(lines, expected);
    // The main form's lists follow the grid.
    const auto& names = orvik::jobTables().Lists.PluNameList.items;
    EXPECT_NE(std::find(names.begin(), names.end(), "LATTE"), names.end());
}

// A flag item whose text has no meaning must not keep its bit when the byte is rebuilt from the
// list, and the flag, kitchen printer and KDS lists must not take over each other's texts.
TEST_F(PluKelvTest, FlagTextsWithoutMeaningAndEachListsOwnGroup)
{
    useSample(203);
    const QString pad = path(QStringLiteral("para/S203.PAD"));
    std::string text = readFile(pad);
    // The first item's line now begins with a capital A, so no text is found for "a" and the list
    // shows the bare "a.". The file must be changed before the job is opened for the form to see
    // it.
    text = replaced(text, "PLU flag 2\r\na,", "PLU flag 2\r\nA,");
    QFile f(pad);
    // Opened without text mode, so the CRLF line ends in the bytes are written back as they were
    // read.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.data(), qint64(text.size()));
    f.close();
    const QString job = openSampleJob(203, sampleLines(203));
    editors::TEditPluKelvForm* w = openPlu();
    ASSERT_NE(w, nullptr);
    w->Grid()->FocusCell(column(w, 'F') + 1, 2);
    // Flag byte PF-2 with an item "a." that means nothing.
    w->Grid()->setCellBytes(column(w, 'F') + 1, 2, "80");
    auto* tabs = child<QTabBar>(w, "TabControl1");
    // A tab bar reports a change only when its index really changes. Going to 0 first makes sure
    // that the step to 1 loads the list from the cell that was just written directly.
    tabs->setCurrentIndex(0);
    tabs->setCurrentIndex(1);
    auto* flags = child<QListWidget>(w, "PluFlag");
    EXPECT_EQ(flags->item(0)->text(), QStringLiteral("a."));
    EXPECT_EQ(flags->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(flags->item(1)->text(), QStringLiteral("b,Negative item"));
    flags->item(1)->setCheckState(Qt::Checked);
    // The cell held "80" and b. adds "40", yet the result is "40" and not "C0": the byte is built
    // from the ticked items, and a. is shown unticked.
    EXPECT_EQ(cell(w, 'F', 2, 1), "40");
    jobs_->File_Save();
    const std::vector<std::string> lines = linesOf(job, "9010:R00000000000020");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\tF00/40/00/00/00/00/\t"), std::string::npos) << lines[0];

    // KDS byte 2, then the kitchen printers: each list its own texts.
    auto* kds = child<QTabBar>(w, "TabControl2");
    kds->setCurrentIndex(1);
    EXPECT_EQ(child<QListWidget>(w, "KDSIdEdt")->item(0)->text(), QStringLiteral("Display 17"));
    // Moving to the kitchen printer column fills that list, while the KDS list has to stay on its
    // second tab's texts.
    w->Grid()->FocusCell(column(w, 'K'), 3);
    EXPECT_EQ(child<QListWidget>(w, "KpFlagEdt")->item(0)->text(), QStringLiteral("Kitchen 1"));
    EXPECT_EQ(child<QListWidget>(w, "KDSIdEdt")->item(0)->text(), QStringLiteral("Display 17"));
}

// Text put into a cell stays raw until the focus leaves it. Only then is it checked, brought to
// the field's format and, if accepted, marked in the status.
TEST_F(PluKelvTest, CellsAreFinishedWhenLeft)
{
    openSampleJob(203, sampleLines(203));
    editors::TEditPluKelvForm* w = openPlu();
    ASSERT_NE(w, nullptr);
    const char sep = w->Table()->Context().Separator;
    // The cases are written with a dot, and this puts the separator in use into both the typed and
    // the expected text.
    auto dot = [sep](std::string s) {
        std::replace(s.begin(), s.end(), '.', sep);
        return s;
    };
    struct Case { char letter; const char *typed, *cell; const char* status; };
    int row = 0;
    // A price without a separator counts in the smallest unit, so "1250" gives 12.50 and "12"
    // gives 0.12, while "12.5" is read as it stands. Stock gets three decimals. Values that are
    // out of range or no number end as empty or zero and leave the status at "0".
    for (const Case& c : {Case{'S', "12.5", "12.500", "41"}, Case{'S', "-3", "-3.000", "41"}, Case{'S', "80000", "", "0"},
                          Case{'Z', "90000", "0.000", "0"}, Case{'P', "1250", "    12.50", "1"},
                          Case{'P', "12", "     0.12", "1"}, Case{'P', "12.5", "    12.50", "1"},
                          Case{'P', "1.2.3", "     0.00", "0"}, Case{'E', "x", "     0.00", "0"}}) {
        SCOPED_TRACE(std::string(1, c.letter) + " " + c.typed);
        ++row;   // a fresh row of the sample each time
        const int col = column(w, c.letter);
        // Both focus moves are asserted, because a refused move would leave the cell unfinished
        // and the later comparison would say nothing about the rules.
        ASSERT_TRUE(w->Grid()->FocusCell(col, row));
        w->Grid()->setCellBytes(col, row, dot(c.typed));
        // The target is in the same row, so it is leaving the cell, not leaving the row, that
        // finishes the text.
        ASSERT_TRUE(w->Grid()->FocusCell(column(w, 'H'), row));
        EXPECT_EQ(w->Grid()->CellBytes(col, row), dot(c.cell));
        EXPECT_EQ(w->Table()->Status(row), c.status);
    }
}

// Covers each answer to the question on closing: Cancel keeps the window, No drops the change, and
// Yes closes only if the change could be written.
TEST_F(PluKelvTest, CloseQuestionAndAFailedWrite)
{
    const QString job = openSampleJob(203, sampleLines(203));
    struct Case { QMessageBox::StandardButton answer; bool closed; std::size_t modLines; };
    for (const Case& c : {Case{QMessageBox::Cancel, false, 0}, Case{QMessageBox::No, true, 0}}) {
        editors::TEditPluKelvForm* w = openPlu();
        ASSERT_NE(w, nullptr);
        w->Grid()->FocusCell(2, 3);
        child<controls::TEcrNameEdit>(w, "PluNameEdt")->setFocus();
        QTest::keyClicks(child<controls::TEcrNameEdit>(w, "PluNameEdt"), QStringLiteral("X"));
        // The answer must be queued before close(), since the question comes up during that call.
        DialogService::queueButton(c.answer);
        w->close();
        QCoreApplication::processEvents();
        EXPECT_EQ(windowCount(), c.closed ? 0 : 1);
        // After Cancel the window still holds its change, so it is closed with No to let the next
        // pass start with a new one.
        if (!c.closed) {
            DialogService::queueButton(QMessageBox::No);
            w->close();
            QCoreApplication::processEvents();
        }
    }
    EXPECT_TRUE(linesOf(path(QStringLiteral("job.mod")), "9010:").empty());

    // A .mod that cannot be written keeps every mark and the window.
    editors::TEditPluKelvForm* w = openPlu();
    ASSERT_NE(w, nullptr);
    w->Grid()->FocusCell(2, 3);
    child<controls::TEcrNameEdit>(w, "PluNameEdt")->setFocus();
    QTest::keyClicks(child<controls::TEcrNameEdit>(w, "PluNameEdt"), QStringLiteral("Y"));
    // A directory with the name of the change file makes opening it for writing fail, without
    // depending on file permissions.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("job.mod"))));
    DialogService::queueButton(QMessageBox::Yes);
    w->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(windowCount(), 1);
    // The mark must survive the failed write; without it the second Yes would have nothing left to
    // save.
    EXPECT_EQ(w->Table()->Status(3), "81");
    EXPECT_GE(errorBoxes(), 1);
    ASSERT_TRUE(QDir(path(QStringLiteral("job.mod"))).removeRecursively());
    // Yes writes and merges.
    DialogService::queueButton(QMessageBox::Yes);
    w->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(windowCount(), 0);
    const std::vector<std::string> merged = linesOf(job, "9010:R00000000000030");
    ASSERT_EQ(merged.size(), 1u);
    // The key went in after the existing name because nothing was selected. That the name is "PLU
    // 3Y" also shows that the X typed earlier was really dropped.
    EXPECT_NE(merged[0].find("\tNPLU 3Y\t"), std::string::npos) << merged[0];
}

// With every 9010 line removed the form must still open, with its grid and delete button disabled.
// Group names changed elsewhere show up when the window is activated again.
TEST_F(PluKelvTest, ActivationRefreshesGroupNamesAndAJobWithoutPlus)
{
    std::vector<std::string> lines;
    for (const std::string& l : sampleLines(203))
        if (l.rfind("9010:", 0) != 0)
            lines.push_back(l);
    openSampleJob(203, lines);
    editors::TEditPluKelvForm* w = openPlu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Table()->PluCount(), 0);
    EXPECT_FALSE(w->Grid()->isEnabled());
    EXPECT_FALSE(child<QWidget>(w, "DelBtn")->isEnabled());
    auto& groups = orvik::jobTables().Lists.GroupANameList;
    ASSERT_TRUE(groups.made);
    ASSERT_GE(groups.items.size(), 2u);
    groups.items[1] = "RENAMED GROUP";
    auto* box = child<QComboBox>(w, "GroupACb");
    box->setCurrentIndex(1);
    // The combo was filled on opening, so the new name appears only now. The refill has to keep
    // the chosen index, or the selection would jump each time the window comes to the front.
    w->FormActivate();
    EXPECT_EQ(box->itemText(1), QStringLiteral("RENAMED GROUP"));
    EXPECT_EQ(box->currentIndex(), 1);
    w->close();
    QCoreApplication::processEvents();
    // Choosing an entry from code does not count as an edit, so closing has nothing to ask.
    EXPECT_EQ(questions(), 0);
}

TEST(PluKelvRules, CondimentFlagTestsToppingAndLookUpPlu1)
{
    const std::vector<std::string> flags{"00", "00", "00", "80", "01"};
    struct Case { const char* option; int def; int result; };
    // The first character is the number of the flag byte, or x for the default, and the eight
    // after P are its bits from "80" down to "01", with 1 on the bit to test. "4P1xxxxxxx" meets
    // "80" in byte 4 and gives 1; "5P1xxxxxxx" meets "01" and gives 0. An empty option, a missing
    // mask or a byte past the fifth gives 0.
    for (const Case& c : {Case{"4P1xxxxxxx", 5, 1}, Case{"5P1xxxxxxx", 5, 0}, Case{"5Pxxxxxxx1", 5, 1},
                          Case{"xP1xxxxxxx", 4, 1}, Case{"", 5, 0}, Case{"9P1xxxxxxx", 5, 0}, Case{"4", 5, 0}})
        EXPECT_EQ(plu::CondimentFlagTest(c.option, c.def, flags), c.result) << c.option;

    const std::vector<std::string> lookUpFlags{"00/", "02/80/"};
    // There are three results here: 1 for set, 0 for clear and -1 when there is nothing to test,
    // be it an empty option, a look-up PLU past the list or a flag byte it does not have. Look-up
    // PLUs count from 1.
    EXPECT_EQ(plu::CheckTopping("", lookUpFlags, 1), -1);
    EXPECT_EQ(plu::CheckTopping("1P1xxxxxxx", lookUpFlags, 3), -1);
    EXPECT_EQ(plu::CheckTopping("1P1xxxxxxx", lookUpFlags, 1), 0);
    EXPECT_EQ(plu::CheckTopping("2P1xxxxxxx", lookUpFlags, 2), 1);
    // With x the first flag byte is used. For the second look-up PLU that is "02", and the 1 in
    // the seventh place of the mask is just that bit.
    EXPECT_EQ(plu::CheckTopping("xPxxxxxx1x", lookUpFlags, 2), 1);
    EXPECT_EQ(plu::CheckTopping("3P1xxxxxxx", lookUpFlags, 2), -1);

    // Items 12 and 0 at code width 4; a code longer than an int still counts.
    const std::vector<std::string> codes{"0011", "0012"}, names{"ELEVEN", "TWELVE"};
    // Item 12 is filled up to "0012" before the search and so finds TWELVE. Item 0 means no PLU
    // and is skipped. The dashes always come first as the entry for no choice.
    EXPECT_EQ(plu::LookUpPlu1Items("NLOOKUP 1\tF00/\tU12/0/", 4, codes, names),
              (std::vector<std::string>{"----------", "TWELVE"}));
    // A code that is not in the list is shown by its number. Text that is no number and a code of
    // zeros only are left out, and a code longer than the width is not cut.
    EXPECT_EQ(plu::LookUpPlu1Items("NX\tU0012/x/00000000000000/99999999999999", 4, {}, {}),
              (std::vector<std::string>{"----------", "PLU Code - 0012", "PLU Code - 99999999999999"}));
    EXPECT_EQ(plu::LookUpPlu1Items("", 4, codes, names), (std::vector<std::string>{"----------"}));
}

// Runs the condiment page twice, with and without option 1313, which decides what the fifth combo
// offers for a link PLU. In each pass three rows show the three states of the page: look-up
// condiments, link key and plain condiment groups.
TEST_F(PluKelvTest, CondimentPageFollowsLookUpAndLinkFlags)
{
    bool without1313 = false;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        useSample(203, [&](std::string& l) {
            // One line turns into three, because the added text brings its own line ends. Option
            // 1311 points at PF-5 and 1312 at PF-4, each at item a.
            if (l == "%1220,3")
                l += "\r\n%1311,5P1xxxxxxx\r\n%1312,4P1xxxxxxx";
            if (without1313 && l.rfind("%1313,", 0) == 0)
                l = ";";
        });
        // System flag 33 bit 0 sets option 1313 (first pass).
        std::vector<std::string> lines = sampleLines(203);
        for (std::string& l : lines)
            if (!without1313 && l == "0101:33/00")
                l = "0101:33/01";
        openSampleJob(203, lines);
        editors::TEditPluKelvForm* w = openPlu();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->LookUpPlu1List(), (std::vector<std::string>{"----------", "PLU 1", "PLU 2", "PLU 3"}));
        const int f = column(w, 'F'), c = column(w, 'C');
        // PLU 20: PF-5 a. is the look-up condiment flag, condiment 1 is look-up PLU 2.
        w->Grid()->setCellBytes(f + 4, 2, "80");
        w->Grid()->setCellBytes(c, 2, "0002");
        w->Grid()->FocusCell(2, 2);
        auto* head = child<QLabel>(w, "CondiLb");
        auto* combo1 = child<QComboBox>(w, "CondiGrp1Cb");
        EXPECT_EQ(head->text(), QStringLiteral("&Look Up PLU"));
        EXPECT_EQ(combo1->itemText(1), QStringLiteral("LOOKUP 1"));
        // Cell "0002" is entry 2 of the combo, since entry 0 stands for no choice.
        EXPECT_EQ(combo1->currentIndex(), 2);
        // isHidden() tells whether the control itself was hidden, so the check holds even while
        // its tab page is not in front.
        EXPECT_TRUE(child<QSpinBox>(w, "CondiLimEd1")->isHidden());
        // PLU 30: PF-4 a. is the link key; the fifth combo lists look-up PLUs or look-up PLU 1.
        w->Grid()->setCellBytes(f + 3, 3, "80");
        w->Grid()->FocusCell(2, 3);
        EXPECT_EQ(head->text(), QStringLiteral("&Condiment Group"));
        auto* link = child<QLabel>(w, "LinkLb");
        EXPECT_FALSE(link->isHidden());
        EXPECT_TRUE(child<QLabel>(w, "CondiLb5")->isHidden());
        auto* combo5 = child<QComboBox>(w, "CondiGrp5Cb");
        if (!without1313) {
            EXPECT_TRUE(link->text().startsWith(QStringLiteral("Look Up PLU key #")));
            EXPECT_EQ(combo5->itemText(1), QStringLiteral("LOOKUP 1"));
        } else {
            EXPECT_TRUE(link->text().startsWith(QStringLiteral("Look Up PLU 1 [")));
            // The combo now holds the items of look-up PLU 1, the same list as checked above, so
            // entry 2 is PLU 2.
            EXPECT_EQ(combo5->itemText(2), QStringLiteral("PLU 2"));
        }
        EXPECT_EQ(combo1->itemText(1), common::DecodeText(orvik::jobTables().Lists.CondGroupNameList.items[1]));
        // PLU 40: no flags, every combo a condiment group.
        w->Grid()->FocusCell(2, 4);
        EXPECT_TRUE(link->isHidden());
        EXPECT_FALSE(child<QLabel>(w, "CondiLb5")->isHidden());
        EXPECT_FALSE(child<QSpinBox>(w, "CondiLimEd1")->isHidden());
        w->close();
        DialogService::queueButton(QMessageBox::No);
        QCoreApplication::processEvents();
        without1313 = true;
    }
}

// Works through the remaining controls of the pane. Each must write its own cell in the field's
// format, and stock goes through a panel of its own and is saved as a change in quantity.
TEST_F(PluKelvTest, FurtherPaneControlsWriteTheirCells)
{
    const QString job = openSampleJob(203, sampleLines(203));
    editors::TEditPluKelvForm* w = openPlu();
    ASSERT_NE(w, nullptr);
    const char sep = w->Table()->Context().Separator;
    w->Grid()->FocusCell(2, 4);
    // A condiment limit spin edit showing 7 writes 07.
    child<QSpinBox>(w, "CondiLimEd2")->setValue(7);
    EXPECT_EQ(cell(w, 'D', 4, 1), "07");
    EXPECT_EQ(w->Table()->Status(4), "1");
    // A condiment group chosen in its combo, written to its width.
    auto* combo3 = child<QComboBox>(w, "CondiGrp3Cb");
    ASSERT_GE(combo3->count(), 3);
    combo3->setCurrentIndex(2);
    // A combo sends activated only when the user picks an entry, not when code sets the index, so
    // the signal is sent by hand to stand for the pick.
    emit combo3->activated(2);
    // The entry's number is filled with zeros to the field's width: at width 4, entry 2 is "0002".
    EXPECT_EQ(cell(w, 'C', 4, 2), std::string(std::size_t(w->Table()->Context().WidthOf('C')) - 1, '0') + "2");
    child<QSpinBox>(w, "PceCntEdt")->setValue(12);
    EXPECT_EQ(numberOfCell(cell(w, 'Y', 4)), 12);
    child<QSpinBox>(w, "KDSCategoryEdt")->setValue(3);
    EXPECT_EQ(numberOfCell(cell(w, 'A', 4)), 3);
    auto* extra = child<controls::TVornNumericEdit>(w, "ExtPriceEdt");
    extra->setFocus();
    extra->selectAll();
    // Digits alone are whole units, as in every amount edit.
    QTest::keyClicks(extra, QStringLiteral("125"));
    // Here 125 means 125.00, unlike digits typed straight into a price cell, where they count in
    // the smallest unit.
    EXPECT_EQ(cell(w, 'E', 4), std::string("   125") + sep + "00");
    auto* mpw = child<controls::TVornNumericEdit>(w, "Mpwedt");
    mpw->setFocus();
    mpw->selectAll();
    QTest::keyClicks(mpw, QStringLiteral("2"));
    EXPECT_EQ(cell(w, 'Q', 4).substr(0, 1), "2");
    EXPECT_EQ(cell(w, 'Q', 4).substr(1), std::string(1, sep) + "000");

    // Stock: a click opens the panel; 2.5 increased marks "41" and saves S+2500.
    w->Grid()->FocusCell(2, 3);
    auto* stock = child<QLineEdit>(w, "StockEdit");
    auto* panel = child<QWidget>(w, "StockEditPanel");
    EXPECT_FALSE(panel->isVisibleTo(w));
    // The page must be in front first: the click needs a visible edit, and isVisibleTo() is false
    // for a panel on a page that is not shown.
    w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentWidget(child<QWidget>(w, "TabSheet8"));
    QTest::mouseClick(stock, Qt::LeftButton);
    EXPECT_TRUE(panel->isVisibleTo(w));
    // The edit is disabled while the panel is open and comes back when either button closes it.
    EXPECT_FALSE(stock->isEnabled());
    auto* amount = child<controls::TVornNumericEdit>(w, "StockEEdit");
    amount->setFocus();
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("2.5"));
    child<QPushButton>(w, "StockIncBtn")->click();
    EXPECT_FALSE(panel->isVisibleTo(w));
    EXPECT_TRUE(stock->isEnabled());
    // The plus sign keeps an increase apart from a stock typed as an absolute value.
    EXPECT_EQ(cell(w, 'S', 3), std::string("+2") + sep + "500");
    EXPECT_EQ(w->Table()->Status(3), "41");
    // Clear leaves the cell.
    QTest::mouseClick(stock, Qt::LeftButton);
    child<QPushButton>(w, "StockClrbtn")->click();
    EXPECT_EQ(cell(w, 'S', 3), std::string("+2") + sep + "500");
    jobs_->File_Save();
    // The increase goes with the save's send file; the job keeps the field empty.
    const QString sent = job.left(job.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".sed");
    const std::vector<std::string> pending = linesOf(sent, "9010:R00000000000030");
    ASSERT_EQ(pending.size(), 1u);
    // Saved amounts have no separator: 2.500 with its three decimals becomes 2500, and the sign
    // stays.
    EXPECT_NE(pending[0].find("\tS+2500\t"), std::string::npos) << pending[0];
    const std::vector<std::string> lines = linesOf(job, "9010:R00000000000030");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\tS\t"), std::string::npos) << lines[0];
}

// A rename also has to reach the 9011 lines, which hold the key captions. An existing line keeps
// everything before its caption, here the colours.
TEST_F(PluKelvTest, RenamedPlusGetTheirKeyCaptions)
{
    const QString job = openSampleJob(203, sampleLines(203));
    editors::TEditPluKelvForm* w = openPlu();
    ASSERT_NE(w, nullptr);
    const std::string before = sampleLine("9011:R00000000000010");
    ASSERT_FALSE(before.empty());
    for (auto [row, name] : {std::pair{1, "TEA2"}, std::pair{5, "MOCHA"}}) {
        w->Grid()->FocusCell(2, row);
        auto* edit = child<controls::TEcrNameEdit>(w, "PluNameEdt");
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(name));
    }
    jobs_->File_Save();
    EXPECT_EQ(errorBoxes(), 0);
    const std::vector<std::string> ten = linesOf(job, "9011:R00000000000010");
    ASSERT_EQ(ten.size(), 1u);
    // Captions are filled with backquotes to 16 characters: TEA2 takes twelve, MOCHA below takes
    // eleven.
    EXPECT_EQ(ten[0], before.substr(0, before.find("\tX")) + "\tXTEA2" + std::string(12, '`'));
    const std::vector<std::string> fifty = linesOf(job, "9011:R00000000000050");
    ASSERT_EQ(fifty.size(), 1u);
    // Yellow under black, in the job's colours of four digits as its other caption lines.
    EXPECT_EQ(fifty[0], "9011:R00000000000050\tVFFE0\tW0000\tXMOCHA" + std::string(11, '`'));
    // Caption lines of PLUs not renamed are left alone.
    EXPECT_EQ(linesOf(job, "9011:R00000000000020"), (std::vector<std::string>{sampleLine("9011:R00000000000020")}));
}

// ---- look-up keys of the touch screens ------------------------------------------------------

namespace {

// The name field of a 5107 line. The name may have at most 16 bytes: the difference is unsigned
// and would wrap to a huge count beyond that.
std::string keyName(const std::string& name) { return "N" + name + std::string(16 - name.size(), '`'); }

// The sample line with that prefix in lines.
std::string lineOf(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0)
            return l;
    return {};
}

}  // namespace

// Adds what the look-up key tests share: a rename by raw bytes, and the touch screen lines of a
// file in the order they were written.
class PluKelvKeyTest : public PluKelvTest {
protected:
    // Sets the bytes directly instead of typing them, so double-byte names work too. Setting them
    // is followed by an explicit OnChange() to pass the name on as typing would.
    void rename(editors::TEditPluKelvForm* w, int row, const std::string& bytes)
    {
        w->Grid()->FocusCell(2, row);
        auto* edit = child<controls::TEcrNameEdit>(w, "PluNameEdt");
        edit->setBytes(bytes);
        edit->OnChange();
    }
    // The look-up screens' lines of a file, in its order.
    static std::vector<std::string> touchLines(const QString& file)
    {
        std::vector<std::string> out;
        // Reads all lines beginning with 51 in one go and filters them afterwards. Fetching 5114
        // and 5107 separately would lose how position and key lines alternate.
        for (const std::string& l : linesOf(file, "51"))
            if (l.rfind("5114:", 0) == 0 || l.rfind("5107:", 0) == 0)
                out.push_back(l);
        return out;
    }
};

// One changed caption sends its whole screen, and several changes on a screen still send it once
// per save. The job itself takes over the new captions as well.
TEST_F(PluKelvKeyTest, ScreenOfARenamedPluIsWrittenWholeAndOnce)
{
    // Option 1214 empty and option 1204 "1536,20": 20 keys a screen.
    useSample(203, [](std::string& l) {
        if (l.rfind("%1214,", 0) == 0)
            l = "%1214,";
        else if (l.rfind("%1204,", 0) == 0)
            l = "%1204,1536,20";
    });
    std::vector<std::string> lines = sampleLines(203);
    // Look-up PLU 1 names its first item without the leading zeros: still PLU 10.
    for (std::string& l : lines)
        if (l.rfind("7004:1/", 0) == 0)
            l = replaced(l, "U00000000000010/", "U10/");
    const QString job = openSampleJob(203, lines);
    editors::TEditPluKelvForm* w = openPlu();
    ASSERT_NE(w, nullptr);
    const QString sed = path(QStringLiteral("job.sed"));

    // PLU 10, item 0 of look-up PLU 1: the first screen, keys 1 to 20, each position line and its key line.
    rename(w, 1, "TEA2");
    jobs_->File_Save();
    EXPECT_EQ(errorBoxes(), 0);
    std::vector<std::string> sent = touchLines(sed);
    ASSERT_EQ(sent.size(), 40u);
    for (std::size_t k = 1; k <= 20; ++k) {
        // Key k has its position line at index 2k - 2 and its key line at 2k - 1, so key 1 is at 0
        // and 1 and key 20 at 38 and 39.
        const std::string n = std::to_string(k);
        EXPECT_EQ(sent[2 * k - 2], lineOf(lines, "5114:" + n + "/"));
        const std::string key = lineOf(lines, "5107:" + n + "/");
        EXPECT_EQ(sent[2 * k - 1], k == 1 ? replaced(key, keyName("PLU 1"), keyName("TEA2")) : key) << k;
    }
    EXPECT_EQ(linesOf(job, "5107:1/")[0], sent[1]);
    // The second screen (keys 21 to 40) is not written.
    EXPECT_EQ(linesOf(job, "5107:21/")[0], lineOf(lines, "5107:21/"));

    // Two PLUs of the same screen: it is written once, with both captions.
    rename(w, 2, "MILK");
    rename(w, 3, "SODA WATER");
    jobs_->File_Save();
    sent = touchLines(sed);
    // The send file grows with each save: 40 lines from the first and 40 from this one. Key 2 is
    // therefore at 40 + 3 = 43 and key 3 at 45.
    ASSERT_EQ(sent.size(), 80u);
    EXPECT_EQ(sent[43], replaced(lineOf(lines, "5107:2/"), keyName("PLU 2"), keyName("MILK")));
    EXPECT_EQ(sent[45], replaced(lineOf(lines, "5107:3/"), keyName("PLU 3"), keyName("SODA WATER")));
    EXPECT_EQ(sent[41], linesOf(job, "5107:1/")[0]);   // TEA2 as the job holds it now
    EXPECT_EQ(linesOf(job, "5107:3/")[0], sent[45]);
}

// Damaged key lines must neither stop the save nor be altered in the job, while the good keys
// around them still get their captions.
TEST_F(PluKelvKeyTest, BadKeyLinesAndAJobEndingAfterAPositionLine)
{
    // Option 1214 "1": 132 keys a screen; look-up PLU 2 (PLUs 40, 50) from key 133.
    std::vector<std::string> lines = sampleLines(203);
    for (std::string& l : lines) {
        if (l.rfind("5107:2/", 0) == 0)
            l = replaced(l, "C0110", "C01Z0");   // no hexadecimal: code 0, no look-up key
        if (l.rfind("5107:3/", 0) == 0)
            l = replaced(l, "\tC0210", "");      // no code at all: left out
        if (l.rfind("5107:134/", 0) == 0)
            l += "\tF01";                         // a field after the caption stays
    }
    // Two screens of 132 keys end at 264, so this position line opens a third screen and has no
    // key line after it.
    lines.push_back("5114:265/H0000\tV0000\tI44\tW3E\tD0000");
    const QString job = openSampleJob(203, lines);
    editors::TEditPluKelvForm* w = openPlu();
    ASSERT_NE(w, nullptr);
    rename(w, 1, "TEA2");
    rename(w, 2, "MILK");
    rename(w, 3, "JUICE");
    rename(w, 5, "MOCHA");
    jobs_->File_Save();
    EXPECT_EQ(errorBoxes(), 0);
    const std::vector<std::string> sent = touchLines(path(QStringLiteral("job.sed")));
    // Both screens, without key 3's line and without the lone position line at the end.
    EXPECT_EQ(linesOf(path(QStringLiteral("job.sed")), "5114:").size(), 264u);
    // Two screens make 264 keys; key 3's line is left out and its position line is still sent,
    // hence one less here than above.
    EXPECT_EQ(linesOf(path(QStringLiteral("job.sed")), "5107:").size(), 263u);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), lineOf(lines, "5114:265/")), 0);
    EXPECT_EQ(linesOf(job, "5107:1/")[0], replaced(lineOf(lines, "5107:1/"), keyName("PLU 1"), keyName("TEA2")));
    // PLU 20 was renamed to MILK, but this key no longer leads to it, so the old caption stays.
    EXPECT_EQ(linesOf(job, "5107:2/")[0], lineOf(lines, "5107:2/"));
    EXPECT_EQ(linesOf(job, "5107:3/")[0], lineOf(lines, "5107:3/"));
    // Look-up PLU 2 starts at key 133 with PLU 40, so key 134 is PLU 50, the fifth row.
    EXPECT_EQ(linesOf(job, "5107:134/")[0],
              replaced(lineOf(lines, "5107:134/"), keyName("PLU 5"), keyName("MOCHA")));
    EXPECT_EQ(linesOf(job, "5107:134/")[0].substr(linesOf(job, "5107:134/")[0].size() - 4), "\tF01");
    // The job keeps its last line.
    EXPECT_EQ(linesOf(job, "5114:265/"), (std::vector<std::string>{lineOf(lines, "5114:265/")}));
    // The caption line of PLU 20 does not depend on its touch key and is there once even though
    // that key is damaged.
    EXPECT_EQ(linesOf(job, "9011:R00000000000020").size(), 1u);
}

// With option 1001 set to 99, a caption must not have a double-byte character split between its
// eighth and ninth byte. The key caption line and the touch screen key get the same result.
TEST_F(PluKelvKeyTest, DoubleByteCaptionsInKanjiMode99)
{
    useSample(203, [](std::string& l) {
        if (l.rfind("%1001,", 0) == 0)
            l = "%1001,99";
    });
    const QString job = openSampleJob(203, sampleLines(203));
    editors::TEditPluKelvForm* w = openPlu();
    ASSERT_NE(w, nullptr);
    // Seven single-byte characters, then a double-byte one: a blank before it keeps it off bytes 8 and 9.
    rename(w, 1, "ABCDEFG\xB0\xA1");
    jobs_->File_Save();
    EXPECT_EQ(errorBoxes(), 0);
    // The name has nine bytes, so seven backquotes fill it to 16. The blank comes on top of that,
    // which makes this caption 17 bytes long.
    const std::string caption = "ABCDEFG \xB0\xA1" + std::string(7, '`');
    const std::vector<std::string> ten = linesOf(job, "9011:R00000000000010");
    ASSERT_EQ(ten.size(), 1u);
    EXPECT_EQ(ten[0].substr(ten[0].find("\tX")), "\tX" + caption);
    EXPECT_EQ(linesOf(job, "5107:1/")[0], "5107:1/OFFE0\tB0000\tC0010\tN" + caption);
}

}  // namespace
