// The customer file: its record lines and customer numbers, and the editor
// window on copies of a sample model with a small customer descriptor.
#include "editorsfixture.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"

#include <unistd.h>
#include "controls/ecrnameedit.h"
#include "controls/stringgridex.h"
#include "editors/masters/customerfile.h"
#include "editors/masters/customerform.h"

#include <QGroupBox>
#include "editors/frame/sheetexchange.h"
#include "app/dialogs/plulistform.h"
#include "app/helpsystem.h"
#include "common/sheet/sheet.h"

#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using common::ui::DialogService;
using editors::CustomerEntry;
using editors::TEditCustomerFileAddForm;
using editors::TEditCustomerFileForm;
using namespace edtest;
namespace customer = editors::customer;

namespace {

// Shared by the tests of this file. A test writes a changed sample model and a job with
// openCustomers, then opens the window with openEditor, which works on that job. select, typeInto
// and answerAdd stand in for the user, and column and fileLines read back the grid and the saved
// files. Answers to dialogs have to be set or queued before the button is clicked, because the
// question is asked and answered within the click.
class CustomerTest : public EditorsFixture {
protected:
    void TearDown() override
    {
        // The hook is a static member and so outlives the test. Left in place, it would answer the
        // add dialog of a later test that means to type into the real one.
        TEditCustomerFileAddForm::ExecHook = nullptr;
        EditorsFixture::TearDown();
    }
    // Sample 101 with the customer descriptor given (count), option 1104
    // RNGSF, options 1340 and 1341 when given; the job's customer block.
    QString openCustomers(const std::vector<std::string>& lines, int count = 100, const char* type = nullptr,
                          const char* mask = nullptr, const std::string& layout = "R1_6:N1_8:G1_2:S1_2:F1_2:")
    {
        // The callback gets each line of the sample by reference and rewrites it in place. rfind
        // with position 0 can match at the start of the line only, so it works as a "starts with"
        // test.
        useSample(101, [&](std::string& l) {
            if (l.rfind("#6501,", 0) == 0)
                l = "#6501,9216,1,64," + std::to_string(count) + "," + layout;
            else if (l.rfind("%1104,", 0) == 0)
                l = "%1104,RNGSF";
            else if (l.rfind("%1341,", 0) == 0) {
                // The mask has to be set before the type is added. It replaces the whole line, and
                // would wipe out the %1340 line that the next step hangs on the end of the same
                // string. Without a mask the sample keeps its own %1341 line. Both options hang on
                // that line: a sample without one gets neither.
                if (mask)
                    l = std::string("%1341,") + mask;
                if (type)
                    l += std::string("\r\n%1340,") + type;
            }
        });
        std::vector<std::string> job;
        // The customer block takes the place of the first 6501 line of the sample job, and the
        // sample's later 6501 lines are dropped. The job then holds exactly the customers given,
        // with the surrounding lines in their old order.
        bool placed = false;
        for (const std::string& l : sampleLines(101)) {
            if (l.rfind("6501:", 0) == 0) {
                if (!placed)
                    job.insert(job.end(), lines.begin(), lines.end());
                placed = true;
                continue;
            }
            job.push_back(l);
        }
        // A sample job without customer lines has no place to put the block, so it goes at the
        // end. With an empty list this adds nothing, which gives a job without customers.
        if (!placed)
            job.insert(job.end(), lines.begin(), lines.end());
        return openSampleJob(101, job);
    }
    TEditCustomerFileForm* openEditor()
    {
        // The cast gives null when the opened window is of another type or there is none. The
        // tests therefore check the result with ASSERT_NE before using it.
        return qobject_cast<TEditCustomerFileForm*>(open(QStringLiteral("AEdit_CustomerFile")));
    }
    controls::TStringGridEx* grid(TEditCustomerFileForm* w) { return child<controls::TStringGridEx>(w, "DataGrid"); }
    std::vector<std::string> column(TEditCustomerFileForm* w, int col)
    {
        std::vector<std::string> out;
        // Row 0 holds the headings, so data starts at row 1. Column 0 is the change mark, "1" for
        // a row still to be saved. The fields follow in descriptor order: with the default layout
        // 1 is the number, 2 the name, 3 the group, 4 the status and 5 the flag byte.
        for (int r = 1; r < grid(w)->RowCount(); ++r)
            out.push_back(grid(w)->CellBytes(col, r));
        return out;
    }
    void select(TEditCustomerFileForm* w, int row)
    {
        // Moving the cell from code sends no mouse event, so the click handler is called by hand
        // afterwards. The order matters, since the handler has to find the new row as the current
        // one.
        grid(w)->FocusCell(1, row);
        grid(w)->OnClick();
    }
    void typeInto(QLineEdit* e, const QString& keys)
    {
        e->setFocus();
        // With the whole text selected, the first key replaces the old value. Without it the keys
        // would go into the text already there, and "ROB" typed over "BOB" would not come out as
        // "ROB".
        e->selectAll();
        QTest::keyClicks(e, keys);
    }
    // The add dialog answered with number and name (Create), or cancelled.
    void answerAdd(const std::string& number, const std::string& name = "NEW", bool create = true)
    {
        // The answers are captured by value because the hook runs later, when NewBtnClick opens
        // the dialog and this method has long returned. The hook stays set until the next
        // answerAdd or TearDown, so further clicks on New would get the same answer. It sets the
        // fields directly; tests about typing leave the hook unset and send keys to the real
        // dialog.
        TEditCustomerFileAddForm::ExecHook = [=](TEditCustomerFileAddForm& f) {
            if (auto* e = f.findChild<controls::TEcrNameEdit*>(QStringLiteral("NumberEdt")))
                e->setBytes(number);
            if (auto* e = f.findChild<controls::TEcrNameEdit*>(QStringLiteral("NameEdt")))
                e->setBytes(name);
            if (create)
                f.OkBtnClick();
            else
                f.CanBtnClick();
        };
    }
    int messages(const QString& text) const
    {
        // Counts the recorded message boxes whose text matches exactly. A test that wants the
        // messages of one step clears the script before that step.
        int n = 0;
        for (const auto& r : DialogService::requests())
            n += r.kind == DialogService::Kind::Message && r.text == text ? 1 : 0;
        return n;
    }
    // Cuts the last four characters, so the job path must end in a dot and three letters. The
    // extension passed in brings its own dot, as in ".sed" or ".~ed".
    static QString sibling(const QString& job, const char* ext) { return job.left(job.size() - 4) + QLatin1String(ext); }
    std::vector<std::string> fileLines(const QString& path, const std::string& prefix)
    {
        // A file that does not exist yet counts as one without lines. This lets a test take the
        // state of the .sed file before the first save has made it.
        return QFile::exists(path) ? linesOf(path, prefix) : std::vector<std::string>{};
    }
};

// Customer 77 is deleted and customer 5 renamed, then one save has to write both. The .sed file
// gets the deletion as a V line followed by the changed record, while the job file just holds the
// customers that are left. The number stays "5" as the job had it: a record already in the job is
// not padded to the field width of 6.
TEST_F(CustomerTest, TypeZeroDeleteAndRenameWriteTheDeletionFirstAndOnlyTheChangedRow)
{
    const QString job = openCustomers({"6501:R5\tNBOB\tG01\tS00\tF00/", "6501:R77\tNZED\tG00\tS00\tF00/"});
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Customer File"));
    // The workbook buttons stand in a group named for what they exchange.
    EXPECT_EQ(child<QGroupBox>(w, "PLU")->title(), QStringLiteral("Excel"));
    EXPECT_EQ(grid(w)->Cells(1, 0), QStringLiteral("Number"));
    EXPECT_EQ(column(w, 0), (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"BOB", "ZED"}));
    EXPECT_EQ(child<QLabel>(w, "TilNumberLb")->text(), QStringLiteral("5"));
    EXPECT_FALSE(w->HasChanges());

    // The window starts on the first customer, as the number label shows with 5, so row 2 has to
    // be chosen before Delete. The question names the customer by number and name, which proves
    // that the right row is meant.
    select(w, 2);
    DialogService::queueButton(QMessageBox::Yes);
    w->DelBtnClick();
    EXPECT_EQ(DialogService::requests().back().text, QStringLiteral("Do you delete ? [77 : ZED]"));
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"5"}));
    EXPECT_TRUE(w->HasChanges());
    select(w, 1);
    typeInto(child<controls::TEcrNameEdit>(w, "NameEdt"), QStringLiteral("ROB"));
    // Typing into the name field alone marks the row as changed; no button has to be pressed. The
    // rename is made after the deletion, yet the save still writes the deletion first.
    EXPECT_EQ(column(w, 0), (std::vector<std::string>{"1"}));

    const std::vector<std::string> sedBefore = fileLines(sibling(job, ".sed"), "6501:");
    jobs_->File_Save();
    std::vector<std::string> sed = fileLines(sibling(job, ".sed"), "6501:");
    // The save adds its lines behind those already in the .sed file. Dropping as many lines as
    // were there before leaves just what this save wrote. The same step is used in the later
    // tests.
    sed.erase(sed.begin(), sed.begin() + std::ptrdiff_t(sedBefore.size()));
    EXPECT_EQ(sed, (std::vector<std::string>{"6501:V77", "6501:R5\tNROB\tG01\tS00\tF00/"}));
    EXPECT_EQ(linesOf(job, "6501:"), (std::vector<std::string>{"6501:R5\tNROB\tG01\tS00\tF00/"}));
    EXPECT_FALSE(w->HasChanges());

    // Nothing changed: nothing written.
    const std::string sedNow = readFile(sibling(job, ".sed"));
    jobs_->File_Save();
    // The file is compared as a whole, not just its customer lines, so a line of another kind
    // written by the second save would show as well.
    EXPECT_EQ(readFile(sibling(job, ".sed")), sedNow);
}

// The descriptor allows two customers here. The job starts with 1234, which is deleted and added
// again, and 7 makes the memory full, so that 8 is refused.
TEST_F(CustomerTest, DuplicateNumbersReAddingADeletedOneAndAFullMemory)
{
    const QString job = openCustomers({"6501:R1234\tNANN\tG00\tS00\tF00/"}, 2);
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    answerAdd("12-34");
    w->NewBtnClick();
    // The test for duplicates ignores the hyphen, so 12-34 meets the customer held as 1234. The
    // message shows the number as it was typed. The grid keeps its two rows, the heading and
    // customer 1234.
    EXPECT_EQ(messages(QStringLiteral("Duplicate customer number. [12-34]")), 1);
    EXPECT_EQ(grid(w)->RowCount(), 2);

    // Cancel and an empty number add nothing.
    answerAdd("99", "X", false);
    w->NewBtnClick();
    answerAdd("", "X");
    w->NewBtnClick();
    EXPECT_EQ(grid(w)->RowCount(), 2);

    DialogService::queueButton(QMessageBox::Yes);
    // There is one customer and it is the current one, so no row has to be chosen. Its number goes
    // to the deleted list in the form the job holds, "1234".
    w->DelBtnClick();
    EXPECT_TRUE(w->Empty());
    EXPECT_EQ(w->DeletedList(), (std::vector<std::string>{"1234"}));
    // Adding the number again takes it off the deleted list. It comes back as 1234, the form the
    // job holds, and not padded to 001234. Customer 7, which the job never had, is padded to the
    // six places of the R field and becomes 000007.
    answerAdd("1234", "BEN");
    w->NewBtnClick();
    EXPECT_TRUE(w->DeletedList().empty());
    EXPECT_FALSE(w->Empty());
    EXPECT_TRUE(grid(w)->isEnabled());
    answerAdd("7", "CY");
    w->NewBtnClick();
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"1234", "000007"}));
    answerAdd("8", "DI");
    w->NewBtnClick();
    EXPECT_EQ(messages(QStringLiteral("Customer file memory is full.")), 1);

    jobs_->File_Save();
    std::vector<std::string> lines = linesOf(job, "6501:");
    // The order of the lines in the job is not what is tested here, so they are sorted before
    // comparing. In byte order R000007 stands before R1234.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"6501:R000007\tNCY\tG00\tS00\tF00/", "6501:R1234\tNBEN\tG00\tS00\tF00/"}));
    // The deletion of 1234 was taken back before the save, so no V line may reach the .sed file.
    // Such a line would remove a customer that the job still holds.
    for (const std::string& l : fileLines(sibling(job, ".sed"), "6501:V"))
        ADD_FAILURE() << l;
}

// A customer deleted and added again, through the tool buttons and the add
// dialog: under its number, also typed with a hyphen ("0000-0001", which the
// add takes as 00000001), the deletion is cancelled; under another form of
// the number the job holds (one the duplicate test files alike) the old
// record is deleted first, so the job ends with one line for the customer,
// under its number as the send takes it.
TEST_F(CustomerTest, ADeletedCustomerAddedAgainEndsAsOneLine)
{
    struct Case {
        const char* type;
        const char* held;    // the number as the job holds it
        const char* number;  // typed into the add dialog
        const char* added;   // the number it is added under (the field is 10 wide)
        std::vector<std::string> deletions;  // 6501:V lines of the save (type 0)
    } cases[] = {
        {"0", "00000001", "00000001", "00000001", {}},
        {"0", "00000001", "0000-0001", "00000001", {}},
        {"0", "0000-0001", "00000001", "0000000001", {"6501:V0000-0001"}},
        {"1", "00000001", "00000001", "00000001", {}},
        {"1", "00000001", "0000-0001", "00000001", {}},
        {"1", "0000-0001", "00000001", "0000000001", {}},
    };
    // The number field is ten wide, so the nine characters of 0000-0001 fit and padding can be
    // seen. Typed as 00000001 against a held 0000-0001, the number is new in form and is padded to
    // 0000000001. Where the typed number without its hyphen equals the held one, it stays at eight
    // digits.
    const std::string layout = "R1_10:N1_8:G1_2:S1_2:F1_2:";
    // Each case runs the whole way from opening the job to saving it, with a job and a window of
    // its own, and closes both at the end so that the next case starts from its own records.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("type ") + c.type + ", " + c.held + ", " + c.number);
        const QString job = openCustomers({std::string("6501:R") + c.held + "\tNOLD\tG00\tS00\tF00/",
                                           "6501:R00000002\tNKEEP\tG00\tS00\tF00/"},
                                          100, c.type, "F21P1xxxxxxx", layout);
        TEditCustomerFileForm* w = openEditor();
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->CustFileType(), c.type[0] - '0');
        // The click goes to the viewport, which is the part of a Qt item view that receives mouse
        // events. The model does not count the heading row, so model row 0 is grid row 1. Column 1
        // is used because the hidden mark column has no area to click on.
        QTest::mouseClick(grid(w)->viewport(), Qt::LeftButton, {},
                          grid(w)->visualRect(grid(w)->model()->index(0, 1)).center());
        ASSERT_EQ(grid(w)->CellBytes(1, w->CurRow()), c.held);
        if (w->CustFileType() == 1)  // type 1 deletes the inactive customers
            QTest::mouseClick(child<QToolButton>(w, "InABtn"), Qt::LeftButton);
        DialogService::queueButton(QMessageBox::Yes);
        // For type 0 this deletes the current row. For type 1 it removes the customers marked
        // inactive, and the click on InABtn has just marked this one. KEEP has status 00 and stays
        // in both cases.
        QTest::mouseClick(child<QToolButton>(w, "DelBtn"), Qt::LeftButton);
        ASSERT_EQ(column(w, 1), (std::vector<std::string>{"00000002"}));

        // The add dialog, typed into.
        const QString number = QString::fromLatin1(c.number);
        // The add dialog runs its own event loop inside the click on New, and the click does not
        // return until the dialog is closed. The timer is therefore set before the click and fires
        // within that loop. Set afterwards, it would never get its turn.
        QTimer::singleShot(0, [number] {
            // The dialog is made inside the click handler, so the test has no pointer to it and
            // looks through the top-level widgets. The test for visibility passes over a dialog
            // that is not the one on screen.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<TEditCustomerFileAddForm*>(top); f && f->isVisible()) {
                    auto* n = f->findChild<controls::TEcrNameEdit*>(QStringLiteral("NumberEdt"));
                    auto* m = f->findChild<controls::TEcrNameEdit*>(QStringLiteral("NameEdt"));
                    QTest::keyClicks(n, number);
                    QTest::keyClicks(m, QStringLiteral("NEW"));
                    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("OkBtn")), Qt::LeftButton);
                    return;
                }
            ADD_FAILURE() << "no add dialog";
        });
        QTest::mouseClick(child<QToolButton>(w, "NewBtn"), Qt::LeftButton);
        // The customer added stands in the last row, behind the one that was kept, whatever place
        // the deleted one had before.
        ASSERT_EQ(column(w, 1), (std::vector<std::string>{"00000002", c.added}));

        const std::vector<std::string> sedBefore = fileLines(sibling(job, ".sed"), "6501:");
        jobs_->File_Save();
        const std::string added = std::string("6501:R") + c.added + "\tNNEW\tG00\tS00\tF00/";
        std::vector<std::string> lines = linesOf(job, "6501:");
        std::vector<std::string> expected{"6501:R00000002\tNKEEP\tG00\tS00\tF00/", added};
        std::sort(lines.begin(), lines.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lines, expected);
        std::vector<std::string> sed = fileLines(sibling(job, ".sed"), "6501:");
        sed.erase(sed.begin(), sed.begin() + std::ptrdiff_t(sedBefore.size()));
        std::vector<std::string> deletions, records;
        // Both branches name a vector of the same type, so the expression yields the vector itself
        // and push_back fills the one chosen.
        for (const std::string& l : sed)
            (l.rfind("6501:V", 0) == 0 ? deletions : records).push_back(l);
        // In the third case the held form 0000-0001 differs from the added 0000000001, so the old
        // record needs a V line of its own. For type 1 the list is empty in every case, since that
        // type deletes without V lines.
        EXPECT_EQ(deletions, c.deletions);
        // Type 0: the deletion goes to the register before the record.
        if (!deletions.empty()) {
            EXPECT_EQ(sed.front(), deletions.front());
        }
        EXPECT_TRUE(w->DeletedList().empty());
        w->close();
        // The job is closed after its window, so that the next openCustomers does not meet an
        // editor still working on the old job.
        jobs_->File_Close();
    }
}

// A type 1 customer is inactive when its status byte has the bit of the mask: 80 against 0x80
// makes customers 2 and 3 inactive and leaves 1 active. Deleting takes them out of the job file,
// while the .sed file gets their full records with status 80 in place of V lines.
TEST_F(CustomerTest, TypeOneDeletesInactiveCustomersFromTheJobAndSendsTheirRecords)
{
    const QString job = openCustomers({"6501:R1\tNA\tG00\tS00\tF00/", "6501:R2\tNB\tG00\tS80\tF00/",
                                       "6501:R3\tNC\tG00\tS80\tF00/"},
                                      100, "1", "F21P1xxxxxxx");
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CustFileType(), 1);
    EXPECT_EQ(w->InactiveMask(), 0x80);
    EXPECT_EQ(w->CountInActiveDate(), 2);
    auto* del = child<QToolButton>(w, "DelBtn");
    EXPECT_TRUE(del->isEnabled());

    // Inactive twice restores the byte.
    select(w, 1);
    // The button turns the mask bit of the current customer over. The status goes from 00 to 80
    // and the count of inactive customers from 2 to 3, and the second click brings both back.
    w->InABtnClick();
    EXPECT_EQ(grid(w)->CellBytes(4, 1), "80");
    EXPECT_EQ(w->CountInActiveDate(), 3);
    w->InABtnClick();
    EXPECT_EQ(grid(w)->CellBytes(4, 1), "00");

    DialogService::queueButton(QMessageBox::Yes);
    // One question and one click remove customers 2 and 3 together, although the current row is
    // customer 1. No inactive customer is left after that, so the button goes grey.
    w->DelBtnClick();
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"1"}));
    EXPECT_FALSE(del->isEnabled());

    const std::vector<std::string> sedBefore = fileLines(sibling(job, ".sed"), "6501:");
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "6501:"), (std::vector<std::string>{"6501:R1\tNA\tG00\tS00\tF00/"}));
    std::vector<std::string> sed = fileLines(sibling(job, ".sed"), "6501:");
    sed.erase(sed.begin(), sed.begin() + std::ptrdiff_t(sedBefore.size()));
    // Customer 1, marked inactive and back, is as the job holds it: not sent.
    EXPECT_EQ(sed, (std::vector<std::string>{"6501:R2\tNB\tG00\tS80\tF00/", "6501:R3\tNC\tG00\tS80\tF00/"}));
    for (const QString& f : {job, sibling(job, ".sed"), sibling(job, ".mod")})
        for (const std::string& l : fileLines(f, "6501:V"))
            ADD_FAILURE() << l;
    // No file with this name pattern may stay behind in the job's folder once the save is through.
    EXPECT_TRUE(QDir(QFileInfo(job).absolutePath()).entryList({QStringLiteral("~zelm*")}).isEmpty());
    EXPECT_TRUE(w->DeletedList().empty());
}

// The save is made to fail after a deletion. The test checks that the files and the deleted list
// are unchanged, and then that a second save finishes the work from that same list.
TEST_F(CustomerTest, AFailedTypeOneMergeKeepsTheJobAndTheDeletions)
{
    const QString job = openCustomers({"6501:R1\tNA\tG00\tS00\tF00/", "6501:R2\tNB\tG00\tS80\tF00/"}, 100, "1",
                                      "F21P1xxxxxxx");
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    DialogService::queueButton(QMessageBox::Yes);
    w->DelBtnClick();
    ASSERT_EQ(w->DeletedList().size(), 1u);
    const std::string edf = readFile(job);
    // The .sed file may not exist at this point. Both the reading here and the one after the
    // failed save take a missing file as empty, so the two can be compared either way.
    const std::string sed = QFile::exists(sibling(job, ".sed")) ? readFile(sibling(job, ".sed")) : std::string();
    // Drops the question of the deletion from the record, so the messages counted below come from
    // the failed save alone.
    DialogService::clearScript();
    // A folder where the merge keeps the job's old copy makes it fail: the
    // write is refused before anything is written, as a save is.
    ASSERT_TRUE(QDir().mkpath(sibling(job, ".~ed") + QStringLiteral("/x")));
    // Called directly and not through File_Save, because the test needs the result. False means
    // that the error has been shown and the edits are still in the window.
    EXPECT_FALSE(editors::WriteModDataShowingError(*w));
    // The error with the file that refuses, then the way out for the edits
    // the window keeps.
    EXPECT_EQ(messages(QString::fromStdString(common::ErrorCodeText(102)) + QLatin1Char('\n') + sibling(job, ".~ed")
                       + QStringLiteral(" is a folder\nFile > Save As saves it under another name.")),
              1);
    EXPECT_EQ(readFile(job), edf);
    EXPECT_EQ(QFile::exists(sibling(job, ".sed")) ? readFile(sibling(job, ".sed")) : std::string(), sed);
    // The deletion must stay on the list. Were it cleared here, the next save would have nothing
    // to tell it that customer 2 has to go.
    EXPECT_EQ(w->DeletedList().size(), 1u);
    EXPECT_TRUE(QDir(QFileInfo(job).absolutePath()).entryList({QStringLiteral("~zelm*")}).isEmpty());
    // The next save, with the way clear, takes the customer out.
    ASSERT_TRUE(QDir(sibling(job, ".~ed")).removeRecursively());
    EXPECT_TRUE(editors::WriteModDataShowingError(*w));
    EXPECT_EQ(linesOf(job, "6501:"), (std::vector<std::string>{"6501:R1\tNA\tG00\tS00\tF00/"}));
}

TEST_F(CustomerTest, EmptyJobAndAnUnknownTypeAndTheGroupAndFlagControls)
{
    // The layout has two flag bytes (F2_2), which gives two flag tabs and the grid columns 5 and
    // 6. With no mask given, the %1341 line of the sample stays as it is.
    const QString job = openCustomers({}, 100, "2", nullptr, "R1_6:N1_8:G1_2:S1_2:F2_2:");
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Empty());
    EXPECT_FALSE(grid(w)->isEnabled());
    EXPECT_FALSE(child<QToolButton>(w, "DelBtn")->isEnabled());
    EXPECT_TRUE(child<QToolButton>(w, "NewBtn")->isEnabled());
    // A type given as 2 is taken as 0, so the window behaves as for type 0 from the start and not
    // just when it saves.
    EXPECT_EQ(w->CustFileType(), 0);
    answerAdd("42", "ZOE");
    w->NewBtnClick();
    EXPECT_EQ(grid(w)->RowCount(), 2);
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"000042"}));

    // Two flag tabs: a tick on the second changes the second byte only.
    auto* tabs = child<QTabBar>(w, "FlagPanel");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("CFF-2"));
    tabs->setCurrentIndex(1);
    auto* flags = child<QListWidget>(w, "ClkFlag");
    // Which flags can be ticked depends on the texts of the sample model. The loop takes the first
    // of the eight that can, and -1 stays when there is none.
    int tickable = -1;
    for (int k = 0; k < 8 && tickable < 0; ++k)
        if (flags->item(k)->flags() & Qt::ItemIsUserCheckable)
            tickable = k;
    ASSERT_GE(tickable, 0) << "no flag text in #330";
    flags->item(tickable)->setCheckState(Qt::Checked);
    EXPECT_EQ(grid(w)->CellBytes(5, 1), "00");
    // The first item of the list is the highest bit. Item 0 gives 0x80 and the text "80", item 2
    // gives 0x80 >> 2 = 0x20 and "20". Column 5, the first flag byte, has to stay 00.
    EXPECT_EQ(grid(w)->CellBytes(6, 1), common::ByteToHexText(std::uint8_t(0x80 >> tickable)));

    // Without a group name list the spin box stores two digits.
    auto* spin = child<QSpinBox>(w, "GrpEdt");
    // isHidden tells whether the control itself was hidden. isVisible would also be false when a
    // parent window is not shown, and would say nothing about the choice between spin box and
    // combo box.
    ASSERT_FALSE(spin->isHidden());
    spin->setValue(3);
    EXPECT_EQ(grid(w)->CellBytes(3, 1), "03");

    // Type 2 is saved as type 0.
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "6501:").size(), 1u);
    // The first 22 characters reach up to the tab after the group. What follows contains the
    // ticked flag, whose value depends on the texts of the model, so it is left out of the
    // comparison.
    EXPECT_EQ(linesOf(job, "6501:")[0].substr(0, 22), "6501:R000042\tNZOE\tG03\t");
}

// This sample is opened with its own descriptor, options and job lines, so none of the changes of
// openCustomers apply.
TEST_F(CustomerTest, TheSampleModelsOpenBothTypes)
{
    openSampleJob(150, sampleLines(150));
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CustFileType(), 1);
    EXPECT_EQ(w->InactiveMask(), 0x80);
    EXPECT_EQ(w->Plan().AddressColumns().size(), 2u);
    // The Inactive button needs a customer to work on. The condition holds whether the sample job
    // brings customers or not: the button is enabled, or the window is in its empty state.
    EXPECT_TRUE(child<QToolButton>(w, "InABtn")->isEnabled() || w->Empty());
}

TEST_F(CustomerTest, GroupComboStoresTheIndex)
{
    openCustomers({"6501:R5\tNBOB\tG01\tS00\tF00/"});
    // The group names are put in once the job is open and before the window is made, which takes
    // the combo box from them in place of the spin box. The position in the list is the group
    // number: G01 shows entry 1, "ONE".
    orvik::jobTables().Lists.CustGroupNameList.items = {"----------", "ONE", "TWO", "THREE"};
    orvik::jobTables().Lists.CustGroupNameList.made = true;
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    auto* combo = child<QComboBox>(w, "CFGrpCb1");
    ASSERT_FALSE(combo->isHidden());
    EXPECT_EQ(combo->currentIndex(), 1);
    combo->setCurrentIndex(3);
    // Qt emits activated only when the user picks an entry, not when code sets the index. The
    // signal is sent by hand so that the window stores the choice. Index 3 is kept as the two
    // digits "03".
    emit combo->activated(3);
    EXPECT_EQ(grid(w)->CellBytes(3, 1), "03");
}

// A row keeps its customer's record line once; the fields as read, which a
// save writes back where the user left them, are read from it again. A flag
// ticked, a name retyped or a customer added then writes the record as
// before: the address lines the option leaves out of the grid and a letter
// the window does not know stay in their places, the flags end as the record
// ends them, fields the record lacks stay out, and a new customer's name
// takes the padding the job's names have.
TEST_F(CustomerTest, EachRecordIsWrittenBackFromTheLineItsRowKeeps)
{
    enum class Edit { Flag, Name, Add };
    struct Case {
        const char* what;
        std::vector<std::string> job;
        Edit edit;
        std::vector<std::string> saved;  // the job's customer lines after the save; %s: the ticked flag byte
    };
    // The job lines are irregular on purpose: address fields, an X field, a Z field the layout
    // does not name, a one-digit group, flags with and without a closing slash. In the first case
    // customer 6 is not touched and has to come back unchanged beside the edited one.
    const std::vector<Case> cases = {
        {"a flag ticked: the unshown fields stay, the flags end without a slash as read",
         {"6501:R5\tNBOB\tAStreet\tATown\tX9\tG01\tS00\tF01/02", "6501:R6\tNCY\tG00\tS00\tF00/00/"},
         Edit::Flag,
         {"6501:R5\tNBOB\tAStreet\tATown\tX9\tG01\tS00\tF%s/02", "6501:R6\tNCY\tG00\tS00\tF00/00/"}},
        {"a flag ticked on a record without group and status",
         {"6501:R5\tNBOB\tF00/02/\tZtail"},
         Edit::Flag,
         {"6501:R5\tNBOB\tF%s/02/\tZtail"}},
        {"the name retyped: every other field as read",
         {"6501:R5\tNB\xB0\xA1\tAStreet\tX9\tG1\tS80\tF01/02"},
         Edit::Name,
         {"6501:R5\tNROB\tAStreet\tX9\tG1\tS80\tF01/02"}},
        {"a customer added beside names padded to their width and flags without a closing slash",
         {"6501:R5\tNBOB     \tAStreet \tX9\tG01\tS00\tF01/02"},
         Edit::Add,
         {"6501:R5\tNBOB     \tAStreet \tX9\tG01\tS00\tF01/02", "6501:R000009\tNNEW     \tG00\tS00\tF00/00"}},
        {"a customer added beside names kept unpadded",
         {"6501:R5\tNBOB\tG01\tS00\tF01/02/"},
         Edit::Add,
         {"6501:R5\tNBOB\tG01\tS00\tF01/02/", "6501:R000009\tNNEW\tG00\tS00\tF00/00/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString job = openCustomers(c.job, 100, nullptr, nullptr, "R1_6:N1_8:A1_8:A1_8:X1_3:G1_2:S1_2:F2_2:");
        TEditCustomerFileForm* w = openEditor();
        ASSERT_NE(w, nullptr);
        // The layout has two A fields, yet the grid gets no address columns. The addresses are
        // thus not to be seen in the window, and a save can take them only from the kept record
        // line.
        ASSERT_TRUE(w->Plan().AddressColumns().empty());
        select(w, 1);
        std::string ticked;
        switch (c.edit) {
        case Edit::Flag: {
            auto* flags = child<QListWidget>(w, "ClkFlag");
            child<QTabBar>(w, "FlagPanel")->setCurrentIndex(0);
            // Besides being checkable, the flag must not be ticked yet. The first record starts
            // with F01, so one bit is already set, and ticking that one would change nothing.
            int tickable = -1;
            for (int k = 0; k < 8 && tickable < 0; ++k)
                if (flags->item(k)->flags() & Qt::ItemIsUserCheckable && flags->item(k)->checkState() == Qt::Unchecked)
                    tickable = k;
            ASSERT_GE(tickable, 0) << "no flag text in #330";
            // The column is looked up by its letter and its place among the fields of that letter,
            // as this layout has more fields than the default one and fixed numbers would not
            // carry over.
            const int col = w->Plan().Column('F', 1);
            const std::string was = grid(w)->CellBytes(col, 1);
            flags->item(tickable)->setCheckState(Qt::Checked);
            // The new byte depends on which flag could be ticked, so it is read from the grid and
            // later put in for %s in the expected line.
            ticked = grid(w)->CellBytes(col, 1);
            ASSERT_NE(ticked, was);
            break;
        }
        case Edit::Name:
            typeInto(child<controls::TEcrNameEdit>(w, "NameEdt"), QStringLiteral("ROB"));
            break;
        case Edit::Add:
            // The number 9 is padded to 000009. The name is padded to the eight places of the N
            // field, "NEW     ", when the job keeps its names padded, and stays "NEW" when it does
            // not. The flags copy the job's closing slash in the same way.
            answerAdd("9", "NEW");
            w->NewBtnClick();
            break;
        }
        ASSERT_TRUE(w->HasChanges());
        jobs_->File_Save();
        std::vector<std::string> expected;
        // The line is taken as a copy because the placeholder is replaced in it, while the table
        // of cases is constant.
        for (std::string l : c.saved) {
            if (const std::size_t at = l.find("%s"); at != std::string::npos)
                l.replace(at, 2, ticked);
            expected.push_back(l);
        }
        std::vector<std::string> lines = linesOf(job, "6501:");
        std::sort(lines.begin(), lines.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lines, expected);
        EXPECT_FALSE(w->HasChanges());
        w->close();
        jobs_->File_Close();
    }
}

// ---- the exchange with workbooks ----------------------------------------------------------

class CustomerExchangeTest : public CustomerTest {
protected:
    void SetUp() override
    {
        CustomerTest::SetUp();
        // Keeps the path and reports success, so an export is followed to its last step without
        // starting a program on the desktop.
        orvik::HelpSystem::instance().setOpener([this](const QUrl& url) {
            opened_.push_back(url.toLocalFile().toStdString());
            return true;
        });
    }
    void TearDown() override
    {
        // Both hooks hold a pointer to this test object, which is gone after the test. They are
        // taken out before the base class cleans up, so nothing can call into it later.
        orvik::HelpSystem::instance().setOpener(nullptr);
        editors::ColumnMatcher() = nullptr;
        CustomerTest::TearDown();
    }
    // The matching answers pairs of (target heading, source heading), or cancels.
    void answerMatching(std::vector<std::pair<std::string, std::string>> pairs, bool cancel = false)
    {
        // The pairs are copied into the function, as it runs later during the import. It also
        // needs this object itself, to count its calls and to keep the target headings it was
        // offered.
        editors::ColumnMatcher() = [=, this](QWidget*, const std::vector<std::string>& sources,
                                             const std::vector<std::string>& targets, int mode,
                                             const QString&) -> std::optional<std::vector<editors::ColumnPair>> {
            ++matchings_;
            EXPECT_EQ(mode, 4);
            shownTargets_ = targets;
            // An absent value means that the user cancelled. That differs from an empty list of
            // pairs, which would be a confirmed matching without columns.
            if (cancel)
                return std::nullopt;
            std::vector<editors::ColumnPair> out;
            // Turns the headings into the positions the import works with, target first and source
            // second. The text must match exactly, so the grid's name heading is given with its
            // leading blank, " Customer Name". A heading that is not found fails the test and its
            // pair is left out, so no position beyond the lists is handed on.
            for (const auto& [t, src] : pairs) {
                const auto ti = std::find(targets.begin(), targets.end(), t);
                const auto si = std::find(sources.begin(), sources.end(), src);
                EXPECT_TRUE(ti != targets.end() && si != sources.end()) << t << " " << src;
                if (ti != targets.end() && si != sources.end())
                    out.push_back({int(ti - targets.begin()), int(si - sources.begin())});
            }
            return out;
        };
    }
    QString writeCsv(const QString& name, const std::string& bytes)
    {
        const QString file = path(QStringLiteral("in/") + name);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        // Written by pointer and length, so zero bytes inside the data reach the file too. The
        // file is closed when f goes out of scope on return, which puts the content on disk before
        // the import reads it.
        f.write(bytes.data(), qint64(bytes.size()));
        return file;
    }
    // Import of file into a new editor of the R5 job; the editor.
    TEditCustomerFileForm* importInto(const QString& file)
    {
        TEditCustomerFileForm* w = openEditor();
        if (!w)
            return nullptr;
        EXPECT_TRUE(w->ImportBtn()->isEnabled());
        // The file name is queued first because the click asks for it at once, and it runs the
        // whole import before it returns.
        DialogService::queueFileName(file);
        w->ImportBtnClick();
        return w;
    }
    std::vector<std::string> opened_;
    std::vector<std::string> shownTargets_;
    int matchings_ = 0;
};

// The job keeps its names unpadded ("NBOB"): imported names take that form too.
const std::vector<std::string> kImported = {"6501:R000007\tNBO\tG00\tS00\tF00/", "6501:R000009\tNCY\tG00\tS00\tF00/",
                                            "6501:R5\tNBOB\tG01\tS00\tF00/"};

std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// The file names customer 7 twice and its later row wins, so the name is BO and not AL. After the
// import the grid shows 7 and 9, both marked for saving. Customer 5 is no longer in the grid but
// is not deleted either: its record is still in the job after the save.
TEST_F(CustomerExchangeTest, CsvImportRebuildsTheCustomersAndWritesNothingBesideTheFile)
{
    const QString job = openCustomers({"6501:R5\tNBOB\tG01\tS00\tF00/"});
    const QString csv = writeCsv(QStringLiteral("cust.csv"), "No,Name\r\n7,AL\r\n7,BO\r\n9,CY\r\n");
    answerMatching({{"Number", "No"}, {" Customer Name", "Name"}});
    TEditCustomerFileForm* w = importInto(csv);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(matchings_, 1);
    // These are the columns an import may fill. The status has no heading and is not offered.
    EXPECT_EQ(shownTargets_, (std::vector<std::string>{"Number", " Customer Name", "Group", "F1"}));
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"000007", "000009"}));
    EXPECT_EQ(column(w, 0), (std::vector<std::string>{"1", "1"}));
    jobs_->File_Save();
    EXPECT_EQ(sorted(linesOf(job, "6501:")), kImported);
    EXPECT_EQ(QDir(QFileInfo(csv).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("cust.csv")});
}

TEST_F(CustomerExchangeTest, QuotedNamesRefusedRowsAndOnlyTheNamePaired)
{
    openCustomers({"6501:R5\tNBOB\tG01\tS00\tF00/"});
    // The quoted name stays one field (the sample register has no comma, so
    // its filter drops it as typing does) and the group after it keeps its place.
    answerMatching({{"Number", "No"}, {" Customer Name", "Name"}, {"Group", "Grp"}});
    TEditCustomerFileForm* w = importInto(writeCsv(QStringLiteral("q.csv"), "No,Name,Grp\n7,\"SMITH, J\",3\n"));
    ASSERT_NE(w, nullptr);
    // The name fills the field of eight: without the comma SMITH J has seven characters and gets
    // one blank. Had the comma split the field, the group would have received the rest of the name
    // and not 03.
    EXPECT_EQ(grid(w)->CellBytes(2, 1), "SMITH J ");
    EXPECT_EQ(grid(w)->CellBytes(3, 1), "03");
    w->close();

    DialogService::clearScript();
    answerMatching({{"Number", "No"}, {" Customer Name", "Name"}});
    w = importInto(writeCsv(QStringLiteral("r.csv"), "No,Name\n12-34,AL\n1234,BO\n9,CY\n"));
    ASSERT_NE(w, nullptr);
    int warnings = 0;
    for (const auto& r : DialogService::requests())
        if (r.kind == DialogService::Kind::Message && r.text.contains(QStringLiteral("Duplicate customer number")))
            ++warnings;
    // 12-34 is customer 001234, which the file then names again as 1234: its later row wins.
    EXPECT_EQ(warnings, 0);
    // Customer 7 of the first import, not saved (the window was not closed),
    // is not in this file: it keeps its row and its values.
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"000007", "000009", "001234"}));
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"SMITH J ", "CY      ", "BO      "}));
    EXPECT_EQ(column(w, 3), (std::vector<std::string>{"03", "00", "00"}));
    w->close();

    answerMatching({{" Customer Name", "Name"}});
    // The number column is not paired this time, so the file's two names go to the first two rows:
    // AL to 000007 and CY to 000009. The third row has no line in the file and keeps BO. A row
    // filled by the import starts anew in the fields not paired, which is why the group of 000007
    // goes from 03 to 00.
    w = importInto(writeCsv(QStringLiteral("n.csv"), "No,Name\n7,AL\n9,CY\n"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"000007", "000009", "001234"}));
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"AL      ", "CY      ", "BO      "}));
    EXPECT_EQ(column(w, 3), (std::vector<std::string>{"00", "00", "00"}));
}

TEST_F(CustomerExchangeTest, CancelAndBadFilesLeaveTheCustomers)
{
    openCustomers({"6501:R5\tNBOB\tG01\tS00\tF00/"});
    answerMatching({}, true);
    TEditCustomerFileForm* w = importInto(writeCsv(QStringLiteral("c.csv"), "No,Name\n7,AL\n"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"5"}));
    EXPECT_FALSE(w->HasChanges());

    // Missing, damaged and binary files (an error box each); a file without numbers.
    const QString damaged = writeCsv(QStringLiteral("d.xlsx"), std::string("PK\x03\x04garbage", 11));
    // The length is given because the data begins with a zero byte, and a string made from the
    // literal alone would end there and be empty.
    const QString binary = writeCsv(QStringLiteral("b.csv"), std::string("\0\x01\xff\r\n\0\"\x02", 9));
    const QString noNumbers = writeCsv(QStringLiteral("e.csv"), "No,Name\n,AL\n");
    DialogService::clearScript();
    for (const QString& f : {path(QStringLiteral("in/gone.csv")), damaged, binary, noNumbers}) {
        DialogService::queueFileName(f);
        w->ImportBtnClick();
        EXPECT_EQ(column(w, 1), (std::vector<std::string>{"5"})) << f.toStdString();
    }
    int errors = 0;
    // The script was cleared before the loop, so just the messages of these files are counted. The
    // missing, the damaged and the binary file each bring one error box.
    for (const auto& r : DialogService::requests())
        errors += r.kind == DialogService::Kind::Message && r.text.startsWith(QStringLiteral("Excel Error")) ? 1 : 0;
    EXPECT_EQ(errors, 3);
    w->close();

    // In the empty state Cancel keeps it.
    openCustomers({});
    answerMatching({}, true);
    w = importInto(writeCsv(QStringLiteral("c2.csv"), "No,Name\n7,AL\n"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Empty());
    EXPECT_FALSE(grid(w)->isEnabled());
}

// A workbook renamed .csv, chosen through the Excel Import button: the
// error box as for a damaged workbook, before any column matching, and the
// customers and the pending deletion stay as they were.
TEST_F(CustomerExchangeTest, ABinaryFileNamedCsvIsRefusedBeforeTheMatching)
{
    const QString job = openCustomers({"6501:R5\tNBOB\tG01\tS00\tF00/", "6501:R6\tNAL\tG00\tS00\tF00/"});
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    // Model row 1 is the second customer, number 6. Deleting it first puts an entry on the deleted
    // list that the refused import must not lose.
    QTest::mouseClick(grid(w)->viewport(), Qt::LeftButton, {},
                      grid(w)->visualRect(grid(w)->model()->index(1, 1)).center());
    DialogService::queueButton(QMessageBox::Yes);
    QTest::mouseClick(child<QToolButton>(w, "DelBtn"), Qt::LeftButton);
    ASSERT_EQ(w->DeletedList(), (std::vector<std::string>{"6"}));

    const QString junk = path(QStringLiteral("in/junk.csv"));
    QDir().mkpath(path(QStringLiteral("in")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVIK_TEST_DATA "/customers.xls"), junk));
    // The matching is answered although it should not be reached. If the import did get that far,
    // the call would be counted and the test would fail, where the real dialog would wait for a
    // user.
    answerMatching({{"Number", "No"}});
    DialogService::clearScript();
    DialogService::queueFileName(junk);
    QTest::mouseClick(w->ImportBtn(), Qt::LeftButton);
    EXPECT_EQ(matchings_, 0);
    int errors = 0;
    for (const auto& r : DialogService::requests())
        errors += r.kind == DialogService::Kind::Message && r.text.startsWith(QStringLiteral("Excel Error")) ? 1 : 0;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"5"}));
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"BOB"}));
    EXPECT_EQ(w->DeletedList(), (std::vector<std::string>{"6"}));
    jobs_->File_Save();
    // The save shows that the deletion was still in force after the refused file: customer 6 is
    // gone from the job and customer 5 is as before.
    EXPECT_EQ(linesOf(job, "6501:"), (std::vector<std::string>{"6501:R5\tNBOB\tG01\tS00\tF00/"}));
}

// The column at the left edge of the customer grid's first data row, as the
// user sees it (a fixed-column overlay counted when it lies on top).
int firstShownColumn(controls::TStringGridEx* g)
{
    // A point two pixels from the left edge, at half the height of the first data row. The height
    // comes from column 1 because a hidden column 0 has no rectangle of its own.
    const QPoint at(2, g->visualRect(g->model()->index(0, 1)).center().y());
    // childAt gives the topmost child at the point, which may be the viewport of a table laid over
    // the grid. Going up the parents finds that table, and the point is converted to its viewport
    // before it is asked for the column. If none is found before the grid itself is reached, the
    // grid answers.
    if (QWidget* top = g->childAt(g->viewport()->mapTo(g, at)))
        for (QWidget* w = top; w && w != g; w = w->parentWidget())
            if (auto* overlay = qobject_cast<QTableView*>(w); overlay && overlay->isVisible())
                return overlay->indexAt(overlay->viewport()->mapFrom(g, g->viewport()->mapTo(g, at))).column();
    return g->indexAt(at).column();
}

// The change-mark column stays out of sight through every step that sizes
// or fills the grid again; the marks still say which rows are written.
TEST_F(CustomerExchangeTest, TheChangeMarkColumnStaysHidden)
{
    const QString job = openSampleJob(203, sampleLines(203));
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    w->resize(w->sizeHint().expandedTo(QSize(800, 500)));
    controls::TStringGridEx* g = grid(w);
    auto expectHidden = [&](const char* step) {
        // Pending layout and resize events are worked off first, as they could still change the
        // columns. The check then looks at the column's hidden state and at what stands at the
        // left edge, because an overlay table could show the column while the grid hides it.
        QApplication::processEvents();
        g->horizontalScrollBar()->setValue(0);  // the grid scrolled back to its left edge
        EXPECT_TRUE(g->isColumnHidden(0)) << step;
        EXPECT_EQ(firstShownColumn(g), w->Plan().Column('R')) << step;
    };
    expectHidden("opening");

    auto add = [&](const QString& number) {
        // Set before the click for the same reason as in the test with the typed numbers: the
        // dialog's own event loop runs the timer.
        QTimer::singleShot(0, [number] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<TEditCustomerFileAddForm*>(top); f && f->isVisible()) {
                    QTest::keyClicks(f->findChild<controls::TEcrNameEdit*>(QStringLiteral("NumberEdt")), number);
                    QTest::keyClicks(f->findChild<controls::TEcrNameEdit*>(QStringLiteral("NameEdt")), QStringLiteral("NEW"));
                    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("OkBtn")), Qt::LeftButton);
                    return;
                }
        });
        QTest::mouseClick(child<QToolButton>(w, "NewBtn"), Qt::LeftButton);
    };
    add(QStringLiteral("00000009"));
    expectHidden("add");
    EXPECT_EQ(grid(w)->CellBytes(0, w->DataRowCount()), "1");

    // Deletes row after row until the window is empty. The limit of ten ends the loop if a
    // deletion does not go through, and the check that follows then fails with the number of rows
    // left.
    for (int n = 0; n < 10 && !w->Empty(); ++n) {
        DialogService::queueButton(QMessageBox::Yes);
        QTest::mouseClick(child<QToolButton>(w, "DelBtn"), Qt::LeftButton);
    }
    ASSERT_TRUE(w->Empty()) << w->DataRowCount() << " rows, current " << w->CurRow();
    add(QStringLiteral("00000010"));
    expectHidden("deleted to empty and added");

    answerMatching({{"Number", "No"}, {" Customer Name", "Name"}});
    DialogService::queueFileName(writeCsv(QStringLiteral("h.csv"), "No,Name\r\n7,AL\r\n8,BO\r\n"));
    QTest::mouseClick(w->ImportBtn(), Qt::LeftButton);
    ASSERT_EQ(matchings_, 1);
    // Customers 7 and 8, and 10, added and not saved yet.
    ASSERT_EQ(w->DataRowCount(), 3);
    expectHidden("import");

    QHeaderView* header = g->horizontalHeader();
    const int nameCol = w->Plan().Column('N');
    // The click goes four pixels into the name heading at half its height. The section position is
    // relative to the header's viewport, which is also where the click is sent.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(nameCol) + 4, header->height() / 2));
    expectHidden("heading sort");

    orvik::jobState().Font = {"DejaVu Sans", 14, false};
    jobs_->FontChange();
    expectHidden("font change");

    jobs_->File_Save();
    // A save sets the mark of each written row back to "0". The marks are still kept in column 0
    // although the column is never shown.
    EXPECT_EQ(column(w, 0), (std::vector<std::string>{"0", "0", "0"}));
}

// The xls file comes from the test data and the xlsx file is written here, with the rows of the
// CSV import test and its double customer 7. Both must end in the same job lines as that import.
TEST_F(CustomerExchangeTest, WorkbookImportsGiveTheSameLines)
{
    for (const QString& kind : {QStringLiteral("xlsx"), QStringLiteral("xls")}) {
        const QString job = openCustomers({"6501:R5\tNBOB\tG01\tS00\tF00/"});
        QString file;
        if (kind == QLatin1String("xls")) {
            file = QStringLiteral(ORVIK_TEST_DATA "/customers.xls");
        } else {
            file = path(QStringLiteral("in/cust.xlsx"));
            QDir().mkpath(path(QStringLiteral("in")));
            sheet::SheetWriter writer;
            ASSERT_TRUE(writer.open(file).ok());
            for (const auto& row : std::vector<std::vector<std::string>>{{"No", "Name"}, {"7", "AL"}, {"7", "BO"}, {"9", "CY"}})
                writer.addRow(row);
            // The writer is closed before the import opens the file, since the workbook is
            // complete only then.
            ASSERT_TRUE(writer.close().ok());
        }
        answerMatching({{"Number", "No"}, {" Customer Name", "Name"}});
        TEditCustomerFileForm* w = importInto(file);
        ASSERT_NE(w, nullptr);
        jobs_->File_Save();
        EXPECT_EQ(sorted(linesOf(job, "6501:")), kImported) << kind.toStdString();
        w->close();
        jobs_->File_Close();
    }
}

// The number 0012 has to keep its leading zeros, which a numeric cell would lose. The status
// column is exported without heading and value although the record has S00, and it still takes its
// place, so F1 stays the fifth column.
TEST_F(CustomerExchangeTest, ExportWritesStringCellsAndOpensTheWorkbook)
{
    openCustomers({"6501:R0012\tNAMY\tG03\tS00\tF01/"});
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->ExportBtn()->isEnabled());
    const QString out = path(QStringLiteral("out.xlsx"));
    DialogService::queueFileName(out);
    w->ExportBtnClick();
    // The opener set in SetUp got the path of the new workbook, and got it once.
    ASSERT_EQ(opened_, (std::vector<std::string>{out.toStdString()}));
    sheet::SheetTable t;
    ASSERT_TRUE(sheet::ReadSheet(out, {}, t).ok());
    ASSERT_EQ(t.rowCount(), 2);
    // The headings without the blank that sets them off in the grid.
    const std::vector<std::string> heads = {"Number", "Customer Name", "Group", "", "F1"};
    const std::vector<std::string> row = {"0012", "AMY", "03", "", "01"};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(t.cell(0, c), heads[std::size_t(c)]);
        EXPECT_EQ(t.cell(1, c), row[std::size_t(c)]);
    }
}

// The name begins with a bracket and ends in three blanks that fill the field of eight, and both
// must survive the way out and back. The exported heading lacks the leading blank of the grid
// heading, so the pair names the two differently. Number 1 meets the customer held as 1 and stays
// R1, not R000001.
TEST_F(CustomerExchangeTest, ExportedNamesImportBackByteForByte)
{
    const std::string line = "6501:R1\tN(SHOP   \tG00\tS00\tF00/";
    const QString job = openCustomers({line});
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    const QString out = path(QStringLiteral("back.xlsx"));
    DialogService::queueFileName(out);
    w->ExportBtnClick();
    answerMatching({{"Number", "Number"}, {" Customer Name", "Customer Name"}, {"Group", "Group"}, {"F1", "F1"}});
    DialogService::queueFileName(out);
    w->ImportBtnClick();
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "6501:"), (std::vector<std::string>{line}));
}

// The column matching dialog the Excel Import button opens shows its
// heading whole, as it does the column titles of the file.
TEST_F(CustomerExchangeTest, TheColumnMatchingDialogShowsItsTitlesWhole)
{
    openCustomers({"6501:R5\tNBOB\tG01\tS00\tF00/"});
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    bool seen = false;
    // No matching answer is set in this test, so the import opens the real dialog, and the timer
    // finds it from within the dialog's event loop.
    QTimer::singleShot(0, [&seen] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<orvik::TEditPluListForm*>(top); f && f->isVisible()) {
                seen = true;
                auto* grid = f->findChild<controls::TStringGridEx*>(QStringLiteral("PluDataGrid"));
                EXPECT_EQ(grid->Cells(1, 0), QStringLiteral("Customer Excel Title"));
                // Row 0 is the heading and the others are the column titles of the file. The
                // column must be at least as wide as the grid reckons each text to need.
                for (int row = 0; row < grid->RowCount(); ++row)
                    EXPECT_GE(grid->ColWidths(1), grid->ColumnWidthFor(1, grid->Cells(1, row)))
                        << grid->Cells(1, row).toStdString();
                // The dialog has to be closed from here, or the click on Import would not return.
                f->CancelBtnClick();
                return;
            }
    });
    DialogService::queueFileName(writeCsv(QStringLiteral("m.csv"), "Number, Customer Name\r\n7,AL\r\n"));
    QTest::mouseClick(child<QPushButton>(w, "ImportBtn"), Qt::LeftButton);
    EXPECT_TRUE(seen) << "no column matching dialog";
}

TEST_F(CustomerExchangeTest, TheColumnMatchingDialogPairsTheImport)
{
    const QString job = openCustomers({"6501:R5\tNBOB\tG01\tS00\tF00/"});
    // RegisterEditors installed the dialog (mode 4): "<<" pairs the equal captions, Yes confirms.
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    QString caption;
    // The timer does the user's part while the dialog is open. The Yes is queued before OK is
    // clicked, because OK asks for confirmation at once.
    QTimer::singleShot(0, [&caption] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<orvik::TEditPluListForm*>(top)) {
                caption = f->windowTitle();
                f->AllBtnClick();
                DialogService::queueButton(QMessageBox::Yes);
                f->OkBtnClick();
                return;
            }
    });
    // The column Other comes first, so the file's columns do not stand where the grid's do. A
    // pairing by position would take x for the number; by caption, 7 becomes 000007 and AL fills
    // the name field of eight.
    DialogService::queueFileName(writeCsv(QStringLiteral("m.csv"), "Other,Number, Customer Name\r\nx,7,AL\r\n"));
    w->ImportBtnClick();
    EXPECT_EQ(caption, QStringLiteral("Excel Import - Customer File Column Matching"));
    // The paired Number column gives the customers their numbers.
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"000007"}));
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"AL      "}));
}

}  // namespace
