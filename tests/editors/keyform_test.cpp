// The keyboard editor window on the sample jobs: the family a menu entry
// opens, its own key-image window, the edit modes, closing and saving.
#include "editors/keyboard/core/keyboardjob.h"

#include "editorsfixture.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/codepage.h"
#include "app/helpsystem.h"
#include "app/job/sendstep.h"
#include "app/job/jobcontroller.h"
#include "common/ui/dialogservice.h"
#include "controls/strcolgrid.h"
#include "editors/keyboard/keyform.h"
#include "editors/keyboard/keyimageform.h"
#include "editors/keyboard/keysheetpainter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utility>

using common::ui::DialogService;
using keyboard::TEditKeyForm;

namespace {

// Opens the keyboard editor through its menu entry, as a user would, and finds the window again
// through the job controller. Tests compare counts of windows, questions and error boxes taken
// before and after a step. Those that open a job without openKey set job_ themselves, because
// sibling builds its paths from it.
class KeyEditor : public edtest::EditorsFixture {
protected:
    // Writes the sample job of the model, runs the menu entry and returns its window. The result
    // is null when the entry is missing or no keyboard editor came up, so callers check it with
    // ASSERT_NE before use.
    TEditKeyForm *openKey(int model, const QString &templ)
    {
        job_ = openSampleJob(model, sampleLines(model));
        job::TActionA *e = entry(templ);
        EXPECT_NE(e, nullptr) << templ.toStdString();
        if (!e)
            return nullptr;
        jobs_->ExecuteEntry(e);
        QApplication::processEvents();
        return current(e);
    }
    // Matches a window by its action and then by its type. A null result is also how the tests see
    // that a window has closed, or that it did not open at all.
    TEditKeyForm *current(job::TActionA *e) const
    {
        for (job::EditorBase *w : jobs_->EditorWindows())
            if (w->Action() == e)
                if (auto *k = qobject_cast<TEditKeyForm *>(w))
                    return k;
        return nullptr;
    }
    // Counts by class name over the open windows, so a key sheet left behind by a closed editor
    // would still show up here.
    int keyImageWindows() const
    {
        int n = 0;
        for (const QString &c : windowClasses())
            n += c == QStringLiteral("TEditKeyImageForm") ? 1 : 0;
        return n;
    }
    QSize client(TEditKeyForm *w) const { return w->size(); }
    QString sibling(const char *ext) const
    {
        const QFileInfo fi(job_);
        return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QLatin1String(ext);
    }
    // Path of the job under test. openKey sets it, and it is empty until a job has been written.
    QString job_;
};

// Model and menu entry together decide the window class and the family: the same AEdit_FlatKey
// gives a different class on models 101, 150 and 220. Each round also closes the window and checks
// that its key sheet and the tick on the menu entry go with it.
TEST_F(KeyEditor, EachEntryOpensItsFamilyAndKindWithAKeyImageWindowOfItsOwn)
{
    struct Case {
        int model;
        const char *templ;
        const char *className;
        const char *caption;
        int family;  // keyboard::FamilyId
    };
    const Case cases[] = {
        {101, "AEdit_FlatKey", "TEditFlatKey", "Flat Key Layout", int(keyboard::FamilyId::Classic)},
        {101, "AEdit_StrokeKey", "TEditStrokeKey", "Stroke Key Layout", int(keyboard::FamilyId::Classic)},
        {150, "AEdit_FlatKey", "TEditFlatKeyVesh3", "Flat Key Layout", int(keyboard::FamilyId::Vesh3)},
        {150, "AEdit_StrokeKey", "TEditStrokeKeyVesh3", "Stroke Key Layout", int(keyboard::FamilyId::Vesh3)},
        {220, "AEdit_FlatKey", "TEditFlatKeyKelv", "Flat Key Layout", int(keyboard::FamilyId::Kelv)},
    };
    // Each round writes and opens a job of its own and ends with File_Close, so the next model
    // starts without the job of the last one.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.className) + " on " + std::to_string(c.model));
        TEditKeyForm *w = openKey(c.model, QString::fromLatin1(c.templ));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->Opened());
        EXPECT_EQ(w->ClassName(), QString::fromLatin1(c.className));
        EXPECT_EQ(int(w->Job().familyId()), c.family);
        EXPECT_EQ(w->windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_TRUE(w->Action()->isChecked());
        ASSERT_NE(w->EditKeyImageForm(), nullptr);
        // The link has to hold both ways: the editor knows its key sheet, and the sheet names this
        // editor as its owner.
        EXPECT_EQ(w->EditKeyImageForm()->ImageOwner(), w);
        EXPECT_TRUE(w->EditKeyImageForm()->forwarding());
        EXPECT_EQ(keyImageWindows(), 1);
        EXPECT_FALSE(w->Job().Sheet.empty());
        EXPECT_FALSE(w->Job().Modified);
        // Unmodified: it closes without a question, and takes its key sheet along.
        const int asked = questions();
        w->close();
        QApplication::processEvents();
        EXPECT_EQ(questions(), asked);
        EXPECT_EQ(keyImageWindows(), 0);
        EXPECT_EQ(current(entry(QString::fromLatin1(c.templ))), nullptr);
        EXPECT_FALSE(entry(QString::fromLatin1(c.templ))->isChecked());
        jobs_->File_Close();
    }
}

TEST_F(KeyEditor, TheModesSwitchPanelsSizesAndHelp)
{
    TEditKeyForm *w = openKey(101, QStringLiteral("AEdit_FlatKey"));
    ASSERT_NE(w, nullptr);
    // A freshly opened window has a help page of its own. Mode 0 is already set at this point, yet
    // its page 73 comes up just after SetEditMode(0), as the last case below shows.
    EXPECT_EQ(w->HelpContext(), 5220021);
    EXPECT_EQ(w->EditMode(), 0);
    auto *keyList = w->findChild<QWidget *>(QStringLiteral("KeyListPanel"));
    auto *image = w->findChild<QWidget *>(QStringLiteral("ImagePanel"));
    auto *chars = w->findChild<QWidget *>(QStringLiteral("CharPanel2"));
    ASSERT_TRUE(keyList && image && chars);
    struct Case {
        int mode;
        bool keyList, image, chars;
        QSize size;
        int help;
    };
    // The window opens in mode 0, so the list begins with mode 2 and returns to 0 at the end; in
    // this order each call is a real change of mode.
    const Case cases[] = {
        {2, false, false, true, QSize(481, 570), 30},
        {1, true, true, false, QSize(767, 570), 73},
        {0, true, false, false, QSize(767, 570), 73},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        w->SetEditMode(c.mode);
        QApplication::processEvents();
        EXPECT_EQ(w->EditMode(), c.mode);
        // isVisibleTo asks whether the panel would show if the window did, so the answer does not
        // depend on the window being on the screen.
        EXPECT_EQ(keyList->isVisibleTo(w), c.keyList);
        EXPECT_EQ(image->isVisibleTo(w), c.image);
        EXPECT_EQ(chars->isVisibleTo(w), c.chars);
        // The designed size, raised to what the mode's controls need.
        EXPECT_EQ(client(w), c.size.expandedTo(w->minimumSizeHint()));
        EXPECT_EQ(w->HelpContext(), c.help);
        // The lock must be back at 0 after each switch, not left raised by the change of mode.
        EXPECT_EQ(w->EditLock(), 0);
    }
    // Flat sheets: no shapes and no sorting.
    EXPECT_FALSE(w->findChild<QWidget *>(QStringLiteral("SrtChBx"))->isEnabled());
    EXPECT_FALSE(w->findChild<QWidget *>(QStringLiteral("T20Btn"))->isEnabled());
    // The labels come from the text table.
    EXPECT_EQ(w->findChild<QCheckBox *>(QStringLiteral("PrSyChBx"))->text(), QStringLiteral("With Character S&ymbol"));
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("KeyListLb"))->text(), QStringLiteral("Key List"));
}

// Runs the three answers to the question that a modified window asks on closing. Cancel keeps the
// window and its changes, No closes without a layout file, and Yes writes the layout file and then
// closes.
TEST_F(KeyEditor, TheCloseQuestionSavesDropsOrStays)
{
    struct Case {
        QMessageBox::StandardButton answer;
        bool closed, layoutWritten;
    };
    const Case cases[] = {
        {QMessageBox::Cancel, false, false},
        {QMessageBox::No, true, false},
        {QMessageBox::Yes, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.answer));
        TEditKeyForm *w = openKey(101, QStringLiteral("AEdit_FlatKey"));
        ASSERT_NE(w, nullptr);
        const QString layout = QString::fromStdString(w->Job().LayoutPathOf(job_.toStdString()));
        // Removed first, so that a layout file found after closing can only come from this round.
        QFile::remove(layout);
        auto *box = w->findChild<QCheckBox *>(QStringLiteral("PrSyChBx"));
        // The click goes through the check box itself, so it also proves that ticking a print box
        // marks the job as modified.
        box->click();
        EXPECT_TRUE(w->Job().Modified);
        const int asked = questions();
        // The answer must be queued before close(), because the question comes up inside that
        // call.
        DialogService::queueButton(c.answer);
        w->close();
        QApplication::processEvents();
        EXPECT_EQ(questions(), asked + 1);
        // Compares two truth values: the window must be gone exactly when the case says closed.
        EXPECT_EQ(current(entry(QStringLiteral("AEdit_FlatKey"))) == nullptr, c.closed);
        EXPECT_EQ(QFile::exists(layout), c.layoutWritten);
        // Only after Cancel is the window still there and w still good to use. It is checked for
        // its unsaved state and then closed with No, so that the next round starts without it.
        if (!c.closed) {
            EXPECT_EQ(w->EditLock(), 0);
            EXPECT_TRUE(w->Job().Modified);
            EXPECT_NE(w->EditKeyImageForm(), nullptr);
            DialogService::queueButton(QMessageBox::No);
            w->close();
            QApplication::processEvents();
        }
        if (c.layoutWritten) {
            // "S1" then the print boxes: the ticked box is in the file.
            EXPECT_EQ(readFile(layout).find("S111"), readFile(layout).find('\n') + 1) << readFile(layout).substr(0, 40);
        }
        EXPECT_EQ(keyImageWindows(), 0);
        jobs_->File_Close();
    }
}

// Answers Yes to the close question while the save cannot succeed. The window has to stay with its
// changes, its key sheet and a released lock, so that nothing the user did is lost.
TEST_F(KeyEditor, ASaveThatFailsKeepsTheWindowAndItsChanges)
{
    TEditKeyForm *w = openKey(101, QStringLiteral("AEdit_FlatKey"));
    ASSERT_NE(w, nullptr);
    // A folder where the pending-edits file goes: the write fails.
    QFile::remove(sibling(".mod"));
    ASSERT_TRUE(QDir().mkpath(sibling(".mod")));
    // Marking the records makes the save write the pending-edits file. A ticked print box would
    // not be enough: as the File_Save test below shows, that leaves no .mod file.
    w->Job().MarkAllModified();
    w->Job().Modified = true;
    const int errors = errorBoxes();
    DialogService::queueButton(QMessageBox::Yes);
    w->close();
    QApplication::processEvents();
    // Exactly one more box than before: the failure is reported, and not reported twice.
    EXPECT_EQ(errorBoxes(), errors + 1);
    ASSERT_EQ(current(entry(QStringLiteral("AEdit_FlatKey"))), w);
    EXPECT_TRUE(w->Job().Modified);
    EXPECT_EQ(w->EditLock(), 0);
    EXPECT_NE(w->EditKeyImageForm(), nullptr);
    // The folder goes away before the window is closed for good, and No closes it without another
    // save.
    QDir(sibling(".mod")).removeRecursively();
    DialogService::queueButton(QMessageBox::No);
    w->close();
    QApplication::processEvents();
}

TEST_F(KeyEditor, AJobFileThatCannotBeReadLeavesNoWindow)
{
    job_ = openSampleJob(101, sampleLines(101));
    // The file is removed after the job was opened and before the entry runs, so it is the
    // editor's own reading of the file that fails.
    ASSERT_TRUE(QFile::remove(job_));
    const int errors = errorBoxes();
    job::TActionA *e = entry(QStringLiteral("AEdit_FlatKey"));
    ASSERT_NE(e, nullptr);
    jobs_->ExecuteEntry(e);
    QApplication::processEvents();
    EXPECT_EQ(errorBoxes(), errors + 1);
    EXPECT_EQ(current(e), nullptr);
    EXPECT_EQ(keyImageWindows(), 0);
    EXPECT_FALSE(e->isChecked());
    // The failed opening must not leave any of the editor's companion files beside the missing
    // job.
    EXPECT_FALSE(QFile::exists(sibling(".mod")));
    EXPECT_FALSE(QFile::exists(sibling(".klf")));
}

// Ticking a print box changes the layout file but no key assignment. The test takes the 0201 lines
// before the save and compares them afterwards, and checks that neither a backup of the layout nor
// a pending-edits file remains.
TEST_F(KeyEditor, FileSaveWritesTheLayoutAndLeavesTheKeyRecordAlone)
{
    TEditKeyForm *w = openKey(101, QStringLiteral("AEdit_FlatKey"));
    ASSERT_NE(w, nullptr);
    const QString layout = QString::fromStdString(w->Job().LayoutPathOf(job_.toStdString()));
    const QString backup = QString::fromStdString(w->Job().BackupPathOf(job_.toStdString()));
    QFile::remove(layout);
    QFile::remove(backup);
    const auto keyLines = linesOf(job_, "0201:");
    // Without this check, the comparison after the save could pass on two empty lists.
    ASSERT_FALSE(keyLines.empty());
    w->findChild<QCheckBox *>(QStringLiteral("PrSyChBx"))->click();
    ASSERT_TRUE(jobs_->File_Save());
    QApplication::processEvents();
    EXPECT_FALSE(w->Job().Modified);
    ASSERT_TRUE(QFile::exists(layout));
    EXPECT_FALSE(QFile::exists(backup));
    // What the window saved is what its job writes for the same boxes.
    keyboard::LayoutBoxes boxes;
    boxes.PrintSymbols = true;
    // The expected text is built by the job itself with the same boxes, so this proves that the
    // window passes its boxes on; the checks below look at the form of the text.
    EXPECT_EQ(readFile(layout), w->Job().KeyLayoutText(boxes, 101));
    {
        const std::string text = readFile(layout);
        std::vector<std::string> lines;
        // Cuts the text at each CR LF and goes on 2 characters further. "A" and "B" with their
        // line ends give two entries and no empty one at the end; a last line without CR LF fails
        // the test.
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find("\r\n", at);
            ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        ASSERT_GT(lines.size(), 2u);
        EXPECT_EQ(lines.front(), "MODEL:101");
        EXPECT_EQ(lines.back(), "Z0");
    }
    EXPECT_EQ(linesOf(job_, "0201:"), keyLines);
    // The key records did not change: no pending file is left beside the job.
    EXPECT_FALSE(QFileInfo::exists(sibling(".mod")));
    // Unmodified again: it closes without asking.
    const int asked = questions();
    w->close();
    QApplication::processEvents();
    EXPECT_EQ(questions(), asked);
}

// Builds a model from nothing, so that the whole layout file is known in advance: its number of
// lines, the order of its cells and the texts drawn on the keys.
TEST_F(KeyEditor, FileSaveOnASmallClassicJobWritesTheWholeLayoutFile)
{
    // Model 120: a 12 x 13 sheet, sixteen key names, four menu levels.
    std::string pam = "#201,1,0,1,228,C1_2:\r\n#204,1,0,4,8,P1_4:\r\n"
                      "%1000,Small classic\r\n%1150,SL:F5Pxxxxxx11,M1L\r\n"
                      "%1220,0\r\n%1221,15\r\n%1230,0\r\n";
    std::string pad = "#101\r\n";
    for (int code = 0; code < 16; ++code) {
        // Codes 5 and 6 get names of their own, all others K and their number, as in "007 K7". The
        // temporary string behind c_str() lives until the end of the snprintf call, so the pointer
        // is good for as long as it is needed.
        char line[32];
        std::snprintf(line, sizeof line, "%03d %s\r\n", code,
                      code == 5 ? "A B C D" : code == 6 ? "TAX" : ("K" + std::to_string(code)).c_str());
        pad += line;
    }
    pad += "#000\r\n";
    for (const auto &[ext, text] : {std::pair<const char *, std::string>{".PAM", pam}, {".PAD", pad}}) {
        QFile f(path(QStringLiteral("para/S120")) + QLatin1String(ext));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
    }
    // The model's parameter file has to be known to the fixture before the job is written and
    // opened.
    paraFiles_[120] = path(QStringLiteral("para/S120.PAM"));
    // Record 1 holds 05 and record 2 holds 06, the codes of the two special names above; these are
    // the names looked for in the layout text later.
    job_ = writeEdf(QStringLiteral("job.edf"), {"0201:1/05", "0201:2/06", "0204:1/0"}, 120);
    ASSERT_EQ(jobs_->OpenJob(job_), 0);
    job::TActionA *e = entry(QStringLiteral("AEdit_FlatKey"));
    ASSERT_NE(e, nullptr);
    jobs_->ExecuteEntry(e);
    QApplication::processEvents();
    TEditKeyForm *w = current(e);
    ASSERT_NE(w, nullptr);
    const QString layout = QString::fromStdString(w->Job().LayoutPathOf(job_.toStdString()));
    const QString backup = QString::fromStdString(w->Job().BackupPathOf(job_.toStdString()));
    const auto keyLines = linesOf(job_, "0201:");
    w->findChild<QCheckBox *>(QStringLiteral("PrSyChBx"))->click();
    ASSERT_TRUE(jobs_->File_Save());
    QApplication::processEvents();

    const std::string text = readFile(layout);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    // Two heading lines, then 12 x 13 = 156 cell lines at positions 2 to 157; the other 113 lines
    // end with Z0.
    ASSERT_EQ(lines.size(), 271u);
    EXPECT_EQ(lines[0], "MODEL:120");
    EXPECT_EQ(lines[1], "S1110");
    EXPECT_EQ(lines[2], "X1Y1T0N0");
    // Y runs fastest, so a cell stands at 2 + (X - 1) * 13 + (Y - 1): X12Y12 is at 2 + 143 + 11 =
    // 156, and X12Y13, the last cell, follows at 157.
    EXPECT_EQ(lines[156], "X12Y12T10N6");
    EXPECT_EQ(lines[157], "X12Y13T10N5");
    // These lines are searched for in the whole file, so their place among the other lines is left
    // open. Both A and TAX come from the names given to codes 5 and 6.
    for (const char *d : {"D5,1:0,,Arial,6,0,0,0,0,1,0,16777215", "D5,3:1,A,Arial,8,0,0,0,0,1,0,16777215",
                          "D6,4:3,TAX,Arial,18,0,0,0,0,1,0,16777215"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), d), lines.end()) << d;
    EXPECT_EQ(lines.back(), "Z0");
    EXPECT_FALSE(QFile::exists(backup));
    EXPECT_EQ(linesOf(job_, "0201:"), keyLines);
    EXPECT_FALSE(QFileInfo::exists(sibling(".mod")));
    w->close();
    QApplication::processEvents();
}

// The order matters here: the layout must be saved before the data goes out. The test replaces the
// sending call with one that notes the state of the disk at that moment, then lets a second send
// fail.
TEST_F(KeyEditor, SendWritesTheLayoutFirstThenSendsThePendingData)
{
    TEditKeyForm *w = openKey(101, QStringLiteral("AEdit_StrokeKey"));
    ASSERT_NE(w, nullptr);
    const QString layout = QString::fromStdString(w->Job().LayoutPathOf(job_.toStdString()));
    QFile::remove(layout);
    // Edits of an earlier session wait in the job's send file.
    const QString sed = sibling(".sed");
    {
        QFile f(sed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0201:0001,00\r\n");
    }
    // Filled while the send is running. Looking at the disk afterwards could not tell whether the
    // layout was written before the data went out or after it.
    struct Sent {
        int model;
        QString file;
        bool layoutThere;
        std::string layoutText;
    };
    std::vector<Sent> sent;
    const int errors = errorBoxes();
    // Starts from the calls in use and exchanges just putPreset, so the others keep working as
    // they did.
    job::CommCalls calls = jobs_->commCalls();
    // The lambda holds references to sent and layout, so both must outlive each send that uses it.
    // The result 0 stands for success.
    calls.putPreset = [&](int, int model, const QString &file, const QString &, QWidget *) {
        sent.push_back({model, file, QFile::exists(layout), readFile(layout)});
        return 0;
    };
    jobs_->setCommCalls(calls);
    w->findChild<QCheckBox *>(QStringLiteral("PrSyChBx"))->click();
    ASSERT_TRUE(w->Job().Modified);
    w->SendBtnClick();
    QApplication::processEvents();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].model, 101);
    // Both sides are made absolute, so a different spelling of the same path does not fail the
    // test.
    EXPECT_EQ(QFileInfo(sent[0].file).absoluteFilePath(), QFileInfo(sed).absoluteFilePath());
    // The layout was on disk, with the ticked box, when the data went out.
    EXPECT_TRUE(sent[0].layoutThere);
    keyboard::LayoutBoxes boxes;
    boxes.PrintSymbols = true;
    EXPECT_EQ(sent[0].layoutText, w->Job().KeyLayoutText(boxes, 101));
    EXPECT_FALSE(QFile::exists(sed));  // sent, so no longer pending
    EXPECT_FALSE(w->Job().Modified);
    EXPECT_EQ(errorBoxes(), errors);

    // A refused send keeps the pending data and says so.
    {
        // The first send removed the file, so there must be pending data again for the second one
        // to work on.
        QFile f(sed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0201:0001,00\r\n");
    }
    // A result other than 0 means that the send was refused: the file stays for a later try and
    // one error box appears.
    calls.putPreset = [&](int, int, const QString &, const QString &, QWidget *) { return 5; };
    jobs_->setCommCalls(calls);
    w->SendBtnClick();
    QApplication::processEvents();
    EXPECT_TRUE(QFile::exists(sed));
    EXPECT_EQ(errorBoxes(), errors + 1);
    w->close();
    QApplication::processEvents();
}

TEST_F(KeyEditor, HelpShowsThePageOfTheCurrentMode)
{
    // The help system is one object for the whole process, so its help file is kept here and put
    // back at the end for the tests that follow.
    const QString saved = orvik::HelpSystem::instance().helpFile();
    orvik::HelpSystem::instance().setHelpFile(path(QStringLiteral("orvik.chm")));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("HELP/orvik"))));
    for (const char *page : {"index.html", "73.html", "30.html", "5220021.html"}) {
        QFile f(path(QStringLiteral("HELP/orvik/")) + QLatin1String(page));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html/>");
    }
    QStringList shown;
    // The viewer only notes the file name and reports success, so no help window opens. It refers
    // to the local list shown and therefore has to be taken out again before the test ends.
    orvik::HelpSystem::instance().setViewer([&shown](const QString &file) {
        shown << QFileInfo(file).fileName();
        return true;
    });
    TEditKeyForm *w = openKey(101, QStringLiteral("AEdit_FlatKey"));
    ASSERT_NE(w, nullptr);
    auto *help = w->findChild<QAbstractButton *>(QStringLiteral("HelpBtn"));
    ASSERT_NE(help, nullptr);
    help->click();       // freshly opened
    w->SetEditMode(2);   // characters
    help->click();
    w->SetEditMode(1);   // keys
    help->click();
    // Three clicks give three pages in order. The first is the page of the freshly opened window,
    // since no mode had been set by then.
    EXPECT_EQ(shown, (QStringList{"5220021.html", "30.html", "73.html"}));
    orvik::HelpSystem::instance().setViewer(nullptr);
    orvik::HelpSystem::instance().setHelpFile(saved);
    w->close();
    QApplication::processEvents();
}

// Two jobs with something missing: the first has no name file, the second no key record lines. The
// editor has to open on both, and saving the second must not invent key records.
TEST_F(KeyEditor, AJobWithoutKeyLinesOrKeyNamesStillOpens)
{
    // No .PAD: empty key lists, a working window.
    useSample(101);
    // useSample has to run first, as it puts the parameter files in place; only then is there a
    // name file to remove.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("para/S101.PAD"))));
    TEditKeyForm *w = openKey(101, QStringLiteral("AEdit_FlatKey"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Opened());
    EXPECT_EQ(w->findChild<QComboBox *>(QStringLiteral("KeyNameCb"))->count(), 0);
    // Entering both other modes shows that the panels cope with empty lists as well.
    w->SetEditMode(1);
    w->SetEditMode(2);
    w->close();
    QApplication::processEvents();
    jobs_->File_Close();

    // No key record lines: the save writes no key record.
    std::vector<std::string> lines;
    // compare looks at the first 5 characters only; a shorter line simply counts as different and
    // is kept.
    for (const std::string &l : sampleLines(101))
        if (l.compare(0, 5, "0201:") != 0)
            lines.push_back(l);
    job_ = openSampleJob(101, lines);
    job::TActionA *e = entry(QStringLiteral("AEdit_FlatKey"));
    jobs_->ExecuteEntry(e);
    QApplication::processEvents();
    // w pointed to the window of the first job, which is closed, so it has to be fetched again.
    w = current(e);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Opened());
    w->findChild<QCheckBox *>(QStringLiteral("PrSyChBx"))->click();
    ASSERT_TRUE(jobs_->File_Save());
    EXPECT_TRUE(linesOf(job_, "0201:").empty());
    w->close();
    QApplication::processEvents();
}

TEST_F(KeyEditor, TheCaptionNamesTheRegister)
{
    job_ = openSampleJob(101, sampleLines(101));
    job::TActionA *e = entry(QStringLiteral("AEdit_StrokeKey"));
    ASSERT_NE(e, nullptr);
    // The name is set before the entry runs, so it is there when the window makes its caption. It
    // follows the plain caption after " - "; with no name the caption is the plain one, as the
    // other tests show.
    e->EcrName = QStringLiteral("Front Till");
    jobs_->ExecuteEntry(e);
    QApplication::processEvents();
    TEditKeyForm *w = current(e);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Stroke Key Layout - Front Till"));
    // Stroke sheets have their shapes and sorting.
    EXPECT_TRUE(w->findChild<QWidget *>(QStringLiteral("SrtChBx"))->isEnabled());
    w->close();
    QApplication::processEvents();
}

// The job holds records 213, 217 and 218 in each round, so the record edited follows from the
// entry and the keyboard type, not from what the job contains. With type 6 the flat sheet edits
// 217 and the stroke sheet 218; with type 2 both Pask entries edit 213.
TEST_F(KeyEditor, KelvEntriesOpenTheirKindsAndKeyboardTypeSixEdits217)
{
    struct Case {
        const char *keyboardType;
        const char *templ;
        const char *className;
        int recordCode;
        const char *caption;
    };
    const Case cases[] = {
        {"6", "AEdit_FlatKey", "TEditFlatKeyKelv", 217, "Flat Key Layout"},
        {"6", "AEdit_StrokeKey", "TEditStrokeKeyKelv", 218, "Stroke Key Layout"},
        {"2", "AEdit_FlatKeyPask", "TEditFlatKeyPask", 213, "Flat Key Layout"},
        {"2", "AEdit_StrokeKeyPask", "TEditStrokeKeyPask", 213, "Stroke Key Layout"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.className);
        // The second list replaces the value of parameter 1220, which is the keyboard type, for
        // this round.
        openJob(250, {{213, 217, 218, 1150}, {{1220, c.keyboardType}}});
        job::TActionA *e = entry(QString::fromLatin1(c.templ));
        ASSERT_NE(e, nullptr);
        jobs_->ExecuteEntry(e);
        QApplication::processEvents();
        TEditKeyForm *w = current(e);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->ClassName(), QString::fromLatin1(c.className));
        EXPECT_EQ(w->Job().RecordCode, c.recordCode);
        EXPECT_EQ(w->windowTitle(), QString::fromLatin1(c.caption));
        ASSERT_NE(w->EditKeyImageForm(), nullptr);
        EXPECT_EQ(w->EditKeyImageForm()->ImageOwner(), w);
        // The character keys are not a Kelv mode on the large registers.
        EXPECT_FALSE(w->findChild<QWidget *>(QStringLiteral("DispGrpItem2"))->isEnabled());
        w->close();
        QApplication::processEvents();
        EXPECT_EQ(keyImageWindows(), 0);
        jobs_->File_Close();
    }
}

// A keyboard type that no family lists (3, the touch models' type): the
// window opens, its key-image window says why there is no sheet, nothing can
// be assigned, and closing writes nothing.
TEST_F(KeyEditor, AKeyboardTypeWithoutASheetSaysWhyAndTakesNoAssignment)
{
    useSample(220, [](std::string &l) {
        if (l.rfind("%1220,", 0) == 0)
            l = "%1220,3";
    });
    TEditKeyForm *w = openKey(220, QStringLiteral("AEdit_FlatKey"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Job().KeyboardType, 3);
    // A copy of the job's bytes, compared after closing to show that neither opening nor clicking
    // has changed the file.
    const std::string before = readFile(job_);
    QWidget *canvas = w->EditKeyImageForm()->KeyCav();
    EXPECT_EQ(canvas->accessibleDescription(),
              QStringLiteral("This model's keyboard type (3) has no key sheet in this editor."));
    // The sentence is drawn where the sheet would be: white text on the grey.
    const QImage shown = canvas->grab().toImage();
    // Looks at every second pixel in both directions, about a quarter of the picture. A lightness
    // above 200 out of 255 counts as text, and more than 20 such points are asked for, so a few
    // stray bright ones do not pass as a sentence.
    int text = 0;
    for (int y = 0; y < shown.height(); y += 2)
        for (int x = 0; x < shown.width(); x += 2)
            text += shown.pixelColor(x, y).lightness() > 200 ? 1 : 0;
    EXPECT_GT(text, 20);
    // Modes 0 and 1 are the ones that show the key list. A control that the window does not have
    // is passed over; one that it has must be disabled.
    for (int mode : {0, 1}) {
        w->SetEditMode(mode);
        for (const char *name : {"KeyListPanel", "KeyNameGrid", "KeyNameCb", "ImagePanel", "Line1", "OpnBtn", "DbBtn"})
            if (QWidget *c = w->findChild<QWidget *>(QLatin1String(name))) {
                EXPECT_FALSE(c->isEnabled()) << name;
            }
    }
    // Clicks on the canvas and on the key list change nothing.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(20, 20));
    auto *list = w->findChild<QAbstractItemView *>(QStringLiteral("KeyNameGrid"));
    // An item view takes its mouse events through its viewport, so the click has to go there and
    // not to the view itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 30));
    EXPECT_FALSE(w->Job().Modified);
    const int asked = questions();
    w->close();
    QApplication::processEvents();
    EXPECT_EQ(questions(), asked);
    EXPECT_EQ(current(entry(QStringLiteral("AEdit_FlatKey"))), nullptr);
    EXPECT_EQ(readFile(job_), before);
    EXPECT_FALSE(QFile::exists(sibling(".mod")));
    EXPECT_FALSE(QFile::exists(sibling(".klf")));
}

// Checks the colours and bytes of chosen rows against the character table of the open job, with
// rows picked at the borders of the ranges: 1, 31, 127 and 255, and 65 from the middle.
TEST_F(KeyEditor, TheCharacterGridShowsEveryCodeWithItsRowColour)
{
    TEditKeyForm *w = openKey(101, QStringLiteral("AEdit_FlatKey"));
    ASSERT_NE(w, nullptr);
    auto *grid = qobject_cast<controls::TStrColGrid *>(w->DataGrid());
    ASSERT_NE(grid, nullptr);
    // Row 0 is the heading and rows 1 to 255 follow, so a row number is also its character code.
    EXPECT_EQ(grid->RowCount(), 256);
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("No."));
    const std::string &table = orvik::jobState().EcrCharTable;
    struct Case {
        int row;
        const char *hex;
    };
    for (const Case &c : {Case{1, "01"}, Case{31, "1F"}, Case{65, "41"}, Case{127, "7F"}, Case{255, "FF"}}) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(grid->Cells(0, c.row), QString::fromLatin1(c.hex));
        // The table begins at code 32, so row 65 reads entry 33. Rows below 32 or past the end of
        // the table count as 0. The cast to unsigned char keeps bytes above 127 from turning
        // negative.
        const int ch = c.row >= 32 && c.row - 32 < int(table.size()) ? int(static_cast<unsigned char>(table[std::size_t(c.row - 32)])) : 0;
        // Grey comes first: codes below 32, code 127 and entries of 2 are grey whatever else
        // holds. Of the rest, an entry of 1 is dark blue and all others are white.
        const bool greyRow = c.row < 32 || c.row == 127 || ch == 2;
        const QColor expected = greyRow ? QColor(128, 128, 128) : ch == 1 ? QColor(0, 0, 128) : QColor(Qt::white);
        EXPECT_EQ(grid->GetCellColor(0, c.row), expected);
        EXPECT_EQ(grid->GetCellColor(3, c.row), expected);
        EXPECT_EQ(grid->CellBytes(2, c.row), w->Job().Symbols.text(c.row));
        EXPECT_EQ(grid->CellBytes(3, c.row), w->Job().Symbols.font(c.row));
    }
    w->close();
    QApplication::processEvents();
}

TEST_F(KeyEditor, TheKeyImageWindowShowsTheSheetSizedToIt)
{
    TEditKeyForm *w = openKey(101, QStringLiteral("AEdit_FlatKey"));
    ASSERT_NE(w, nullptr);
    keyboard::TEditKeyImageForm *img = w->EditKeyImageForm();
    ASSERT_NE(img, nullptr);
    const keyboard::KeySheet &sheet = w->Job().Sheet;
    ASSERT_FALSE(sheet.empty());
    const keyboard::SheetView v = w->View();
    // The canvas is the sheet's cells, no more.
    EXPECT_EQ(img->clientSize(), QSize(v.scale.cellSize * sheet.cols(), v.scale.cellSize * sheet.rows()));
    // A key's face is drawn over the grey canvas; a cell that is no key position stays grey.
    const QImage shot = img->KeyCav()->grab().toImage();
    // Compares the drawn picture with the sheet cell by cell. Shape 99 marks a cell that is no key
    // position, and a cell with shape 0 is passed over without a check.
    int keys = 0, outside = 0;
    for (int r = 1; r <= sheet.rows(); ++r)
        for (int c = 1; c <= sheet.cols(); ++c) {
            const keyboard::TKeyCell &cell = sheet.at(c, r);
            // 99 is not a shape that has a box, so such a cell is measured as a plain one with
            // shape 0.
            const QRect box = keyboard::KeyBox(c, r, cell.Shape == 99 ? 0 : cell.Shape, v.scale.cellSize);
            // The point lies 2 pixels in from the left edge and half a cell down, inside the box
            // even when the key covers several cells.
            const QColor centre = shot.pixelColor(box.left() + 2, box.top() + v.scale.cellSize / 2);
            if (cell.Shape == 99) {
                ++outside;
                EXPECT_EQ(centre, keyboard::kSheetGrey) << c << "," << r;
            } else if (cell.Shape != 0) {
                ++keys;
                EXPECT_NE(centre, keyboard::kSheetGrey) << c << "," << r;
            }
        }
    // Makes sure that the loop has really met some keys and did not pass on a sheet without them.
    EXPECT_GT(keys, 0);
    w->close();
    QApplication::processEvents();
}

TEST_F(KeyEditor, TheListCombosViewTheJobsLists)
{
    TEditKeyForm *w = openKey(220, QStringLiteral("AEdit_FlatKey"));
    ASSERT_NE(w, nullptr);
    // The PLU combos: "----------" first, then every PLU.
    for (const char *name : {"PluNoCb", "PluNameCb"}) {
        SCOPED_TRACE(name);
        auto *cb = w->findChild<QComboBox *>(QString::fromLatin1(name));
        ASSERT_NE(cb, nullptr);
        ASSERT_GT(cb->count(), 0);
        EXPECT_EQ(cb->itemText(0), QStringLiteral("----------"));
    }
    // Both combos list the same PLUs, one by number and one by name, so they must be equally long.
    EXPECT_EQ(w->findChild<QComboBox *>(QStringLiteral("PluNoCb"))->count(),
              w->findChild<QComboBox *>(QStringLiteral("PluNameCb"))->count());
    // The clerk combos: clerk 1 first, numbered with the digits of the count.
    const auto &clerks = orvik::jobTables().Lists.ClerkNameList.items;
    ASSERT_GT(clerks.size(), 1u);
    auto *names = w->findChild<QComboBox *>(QStringLiteral("ClerkNameCb"));
    auto *numbers = w->findChild<QComboBox *>(QStringLiteral("ClerkNoCb"));
    ASSERT_EQ(names->count(), int(clerks.size()) - 1);
    EXPECT_EQ(numbers->count(), names->count());
    EXPECT_EQ(names->itemText(0), common::DecodeText(clerks[1]));
    // The width comes from the count: 9 clerks give "1", 12 give "01" and 120 give "001".
    const int digits = int(QString::number(names->count()).size());
    EXPECT_EQ(numbers->itemText(0), QStringLiteral("1").rightJustified(digits, QLatin1Char('0')));
    w->close();
    QApplication::processEvents();
}

TEST_F(KeyEditor, TheFilterCombosEndWithTheirNoLinkEntry)
{
    struct Filter {
        const char *name;
        // A pointer to a member, so the table of cases can name a list before a job is open; the
        // list itself is read later, from the job of that round.
        const orvik::NamedList orvik::DataLists::*list;
        // The line that must be chosen when the window has just opened.
        int item;
        const char *none;  // nullptr: no such entry
    };
    struct Case {
        int model;
        std::vector<Filter> shown;
        std::vector<const char *> hidden;
    };
    using L = orvik::DataLists;
    const Case cases[] = {
        {101, {{"GroupACb", &L::GroupAList2, 1, "No Linked To Group A"}, {"GroupBCb", &L::GroupBList2, 1, "No Linked To Group B"}},
         {"GroupCb", "CategoryCb", "KPCb"}},
        {150, {{"GroupACb", &L::GroupAList2, 1, "No Linked To Group A"}, {"GroupBCb", &L::GroupBList2, 1, "No Linked To Group B"}},
         {"GroupCb", "CategoryCb", "KPCb"}},
        {220,
         {{"GroupCb", &L::GroupAList2, 1, "No Linked To Group"}, {"CategoryCb", &L::CategoryNameList, 0, nullptr},
          {"KPCb", &L::KpNameList, 1, "No Linked To KP"}},
         {"GroupACb", "GroupBCb"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        TEditKeyForm *w = openKey(c.model, QStringLiteral("AEdit_FlatKey"));
        ASSERT_NE(w, nullptr);
        for (const Filter &f : c.shown) {
            SCOPED_TRACE(f.name);
            auto *cb = w->findChild<QComboBox *>(QString::fromLatin1(f.name));
            ASSERT_NE(cb, nullptr);
            // Asked relative to MenuBox, so only the combo's own state counts and not whether the
            // box around it is showing.
            EXPECT_TRUE(cb->isVisibleTo(w->findChild<QWidget *>(QStringLiteral("MenuBox"))));
            // This refers to the tables of the open job, so it is read after openKey and no longer
            // used when File_Close runs.
            const std::vector<std::string> &items = (orvik::jobTables().Lists.*f.list).items;
            ASSERT_GT(items.size(), 1u) << "the sample job names some";
            const int extra = f.none ? 1 : 0;
            ASSERT_EQ(cb->count(), int(items.size()) + extra);
            // A thing without a name is listed by its number, never as a blank line.
            for (std::size_t i = 0; i < items.size(); ++i) {
                // True for an empty name and for one made of spaces. Such a thing is listed by its
                // two-digit number: entry 3 appears as "03 -".
                const bool blank = items[i].find_first_not_of(' ') == std::string::npos;
                EXPECT_EQ(cb->itemText(int(i)), blank ? QStringLiteral("%1 -").arg(int(i), 2, 10, QLatin1Char('0'))
                                                       : common::DecodeText(items[i]));
            }
            if (f.none) {
                EXPECT_EQ(cb->itemText(cb->count() - 1), QString::fromLatin1(f.none));
            }
            EXPECT_EQ(cb->currentIndex(), f.item);
            // The list drops down with one line to spare but at most 30: 5 entries give 6, and 40
            // give 30.
            EXPECT_EQ(cb->maxVisibleItems(), std::min(cb->count() + 1, 30));
        }
        // The filters of other models exist in this window too and are merely hidden, so they must
        // be found first and then be invisible.
        for (const char *name : c.hidden) {
            auto *cb = w->findChild<QComboBox *>(QString::fromLatin1(name));
            ASSERT_NE(cb, nullptr) << name;
            EXPECT_FALSE(cb->isVisibleTo(w->findChild<QWidget *>(QStringLiteral("MenuBox")))) << name;
        }
        w->close();
        QApplication::processEvents();
        jobs_->File_Close();
    }
}

} // namespace
