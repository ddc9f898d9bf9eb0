// The small dialogs of the main window, each opened and closed with scripted answers.
#include "appfixture.h"

#include "app/core/jobstate.h"
#include "app/dialogs/verinfoform.h"
#include "app/splash.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"
#include "common/version.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QApplication>
#include <QPushButton>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace apptest {
namespace {

using common::ui::DialogService;

// Finds the widget by object name and type among the descendants of w. ASSERT cannot be used in a
// function that returns a value, so a missing widget is recorded as a failure with its name and
// null still goes back to the caller.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

TEST_F(AppFixture, AboutListsVersionsAndCloses)
{
    orvik::TMainForm &f = startForm();
    withDialog("FormVerInfo", [&] { f.action("AHelp_About")->trigger(); }, [](QDialog *dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("About"));
        EXPECT_TRUE(child<QLabel>(dlg, "VersionLb")->text().startsWith(QLatin1String("Version ")));
        EXPECT_EQ(child<QLabel>(dlg, "FileInfoLb")->text(), QStringLiteral("File information :"));
        EXPECT_EQ(child<QLabel>(dlg, "ParaInfoLb")->text(), QStringLiteral("Parameter file information :"));
        const QStringList lines = child<QLabel>(dlg, "Label4")->text().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2);
        // The name fills a column of 15 characters: the 12 of "libvarrow.so" and 3 blanks.
        EXPECT_EQ(lines[1].left(15), QStringLiteral("libvarrow.so   "));
        // A file that is not there keeps its line and shows day zero of the TDateTime count as its
        // date.
        EXPECT_TRUE(lines[1].endsWith(QLatin1String("1899/12/30 00:00:00")));   // no library in this folder
        EXPECT_TRUE(child<QPlainTextEdit>(dlg, "Memo1")->toPlainText().isEmpty());   // no para.idx
        QPushButton *ok = child<QPushButton>(dlg, "OkBtn");
        EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
        ok->click();
    });
}

TEST_F(AppFixture, AboutShowsTheParameterListWithoutScrolling)
{
    // The library answers from its own model index; this folder's index names its four models.
    writeFile(QStringLiteral("para/para.idx"), "#101:a\r\n#150:b\r\n#203:c\r\n#210:d\r\n");
    orvik::TMainForm &f = startForm();
    // One small and one large size, set on the main window before the dialog opens, so that the
    // widths below are not right for a single font only.
    for (const int pointSize : {8, 14}) {
        f.setFont(QFont(f.font().family(), pointSize));
        withDialog("FormVerInfo", [&] { f.action("AHelp_About")->trigger(); }, [&](QDialog *dlg) {
            // Pending show and layout events have to run first, or the widths and scroll bars read
            // below may not be final.
            QApplication::processEvents();
            auto *memo = child<QPlainTextEdit>(dlg, "Memo1");
            const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
            // An empty text splits into one empty string, not into none, so a memo without models
            // has size 1 and the round ends here without a failure.
            if (lines.size() < 4 || lines[0].isEmpty())
                return;   // the library's sample models are not built
            EXPECT_FALSE(memo->horizontalScrollBar()->isVisible()) << pointSize;
            // A bar can be hidden while the text is still wider than the view; a maximum of 0
            // shows that there is nothing to scroll to.
            EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0) << pointSize;
            EXPECT_FALSE(memo->verticalScrollBar()->isVisible()) << pointSize;
            QFontMetrics fm(memo->font());
            for (const QString &line : lines)
                EXPECT_LE(fm.horizontalAdvance(line), memo->viewport()->width()) << line.toStdString();
            const QLabel *label4 = child<QLabel>(dlg, "Label4");
            EXPECT_GE(label4->width(), label4->sizeHint().width());
        });
    }
}

TEST_F(AppFixture, ParameterFileLinesOfTheModelIndex)
{
    // Of these rows only 100, 300 and the second 100 give a line. The row beginning with ";" and
    // the one with "x" before its "#" are passed over, and 0 has no file here.
    writeFile(QStringLiteral("para/para.idx"),
              "; models\r\n#100:classic\r\n#0:none\r\n#300:large\r\nx#400:not a model\r\n#100:again\r\n#500:nodesc\r\n");
    writeFile(QStringLiteral("para/c100.pam"), "%1000,Classic Register 100\r\n");
    // The description is the %1000 row, here placed second and followed by a comment, so the
    // reader has to go past other rows to find it.
    writeFile(QStringLiteral("para/c300.pam"), "%1001,0\r\n%1000,Large Register 300 ; comment\r\n");
    writeFile(QStringLiteral("para/c500.pam"), "%1001,0\r\n");
    // Gives the path of a model's file in the test folder, so the result depends on the files
    // written above and not on an installed library.
    const auto lookup = [this](int model) -> std::string {
        if (model == 999)
            return std::string();
        return spath(QStringLiteral("para/c%1.pam").arg(model));
    };
    const auto lines = orvik::TFormVerInfo::ParaInfoLines(dir_.path().toStdString() + "/", lookup);
    ASSERT_EQ(lines.size(), 3u);   // model 100 twice, 300; 500 has no description
    // The file's time is whatever the clock said when it was written, so the date comes from the
    // form's own function; the test fixes the layout of the line, not the date's value.
    const std::string date = orvik::TFormVerInfo::FileDateText(spath(QStringLiteral("para/c100.pam")));
    char expected[128];
    // Columns of 15, 20 and 40 with a blank between them make 77 characters. The precision cuts
    // what is longer and the width pads what is shorter: "c100.pam" gets 7 blanks, the description
    // of 20 characters gets 20.
    std::snprintf(expected, sizeof expected, "%-15.15s %20.20s %-40.40s", "c100.pam", date.c_str(),
                  "Classic Register 100");
    EXPECT_EQ(lines[0], expected);
    EXPECT_EQ(lines[1].substr(0, 8), "c300.pam");
    EXPECT_NE(lines[1].find("Large Register 300"), std::string::npos);
    // Lines come in the order of the index and a model named twice is listed twice: 100, 300, 100.
    EXPECT_EQ(lines[2], lines[0]);

    // An index that cannot be read lists nothing.
    QFile::remove(path(QStringLiteral("para/para.idx")));
    EXPECT_TRUE(orvik::TFormVerInfo::ParaInfoLines(dir_.path().toStdString() + "/", lookup).empty());
}

TEST_F(AppFixture, FileInfoLineFormat)
{
    writeFile(QStringLiteral("averyveryverylongname.bin"), "x");
    const std::string line = orvik::TFormVerInfo::FileInfoLine(spath(QStringLiteral("averyveryverylongname.bin")));
    EXPECT_EQ(line.substr(0, 15), "averyveryverylo");   // cut to 15
    // 58 characters in all: the long name takes its 15 and no more, so the 43 that follow stay in
    // their columns.
    EXPECT_EQ(line.size(), 15u + 4 + 11 + 4 + 24);
}

// The steps share one form and one ini file and build on each other: the folder accepted in the
// second step is the one the refusal in the third must leave in place, and the folder of the last
// step is what a second form reads at its start. Keep their order.
TEST_F(AppFixture, DefaultDirectoryDialog)
{
    orvik::TMainForm &f = startForm();
    QDir(dir_.path()).mkpath(QStringLiteral("jobs"));
    const std::string before = f.state().DefaultDir;

    // Cancel keeps the folder; the value is written back all the same.
    common::IniWriteString("Default Directory", "Path", "", path(QStringLiteral("orvik.ini")));
    withDialog("DefDirectory", [&] { f.action("AOption_Directory")->trigger(); }, [&](QDialog *dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Default Directory Setting"));
        EXPECT_EQ(child<QLabel>(dlg, "DirectoryLb")->text(), QStringLiteral("Default Directory Path"));
        EXPECT_EQ(child<QLineEdit>(dlg, "DirectoryEdit")->text().toStdString(), before);
        // A text that Cancel has to drop. It differs from the folder in use, so taking it by
        // mistake would show in both checks after the dialog.
        child<QLineEdit>(dlg, "DirectoryEdit")->setText(QStringLiteral("/elsewhere"));
        child<QPushButton>(dlg, "CancelBtn")->click();
    });
    EXPECT_EQ(f.state().DefaultDir, before);
    // The key was emptied before the dialog opened, so finding the old folder here proves that
    // Cancel wrote it.
    EXPECT_EQ(ini("Default Directory", "Path"), before);

    // The browse button asks the folder dialog; OK takes the edit's folder.
    DialogService::queueFolder(path(QStringLiteral("jobs")));
    withDialog("DefDirectory", [&] { f.action("AOption_Directory")->trigger(); }, [&](QDialog *dlg) {
        // The browse button receives the folder queued above in place of a real folder dialog. OK
        // then has to find it in the edit, as nothing else passes it on.
        child<QToolButton>(dlg, "DirectoryEditButton")->click();
        child<QPushButton>(dlg, "OkBtn")->click();
    });
    EXPECT_EQ(f.state().DefaultDir, spath(QStringLiteral("jobs")));
    EXPECT_EQ(ini("Default Directory", "Path"), spath(QStringLiteral("jobs")));

    // A folder that does not exist is refused with a message; the dialog stays open.
    DialogService::clearScript();
    withDialog("DefDirectory", [&] { f.action("AOption_Directory")->trigger(); }, [&](QDialog *dlg) {
        child<QLineEdit>(dlg, "DirectoryEdit")->setText(path(QStringLiteral("not/there")));
        child<QPushButton>(dlg, "OkBtn")->click();
        EXPECT_TRUE(dlg->isVisible());
        child<QPushButton>(dlg, "CancelBtn")->click();
    });
    // The script was cleared before this dialog, so the one request counted is the message that
    // the refused OK raised; the Cancel after it adds none.
    ASSERT_EQ(DialogService::requests().size(), 1u);
    EXPECT_EQ(DialogService::requests().front().icon, QMessageBox::Critical);
    EXPECT_TRUE(DialogService::requests().front().text.startsWith(path(QStringLiteral("not/there"))));
    EXPECT_EQ(f.state().DefaultDir, spath(QStringLiteral("jobs")));
    EXPECT_EQ(ini("Default Directory", "Path"), spath(QStringLiteral("jobs")));

    // With a job open the value still goes to the program ini, which the next start reads.
    QDir(dir_.path()).mkpath(QStringLiteral("job folder"));
    // The job is only pretended: the flag and the derived paths are set by hand and no job.edf is
    // written. That is enough to tell a value kept with the job from one kept in the program's
    // ini.
    f.state().JobOpen = true;
    f.state().DeriveJobPaths(spath(QStringLiteral("job.edf")));
    withDialog("DefDirectory", [&] { f.action("AOption_Directory")->trigger(); }, [&](QDialog *dlg) {
        child<QLineEdit>(dlg, "DirectoryEdit")->setText(path(QStringLiteral("job folder")));
        child<QPushButton>(dlg, "OkBtn")->click();
    });
    EXPECT_EQ(ini("Default Directory", "Path"), spath(QStringLiteral("job folder")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("job.pnt"))));
    // The dialog's help page says so too, not that a job keeps its own folder.
    QFile page(QStringLiteral(ORVIK_BIN_DIR "/HELP/orvik/148.html"));
    // The page is checked only where the program folder has it; without the help files the test
    // goes on.
    if (page.open(QIODevice::ReadOnly)) {
        // Runs of white space become one blank, so a sentence that the HTML breaks over two lines
        // still matches.
        const QString html = QString::fromUtf8(page.readAll()).simplified();
        // Section 0 is what stands before the first heading, so section 1 is the text from the
        // first h2 up to the second. Words further down the page can neither satisfy nor fail the
        // checks.
        const QString part = html.section(QStringLiteral("<h2>"), 1, 1);
        EXPECT_TRUE(part.startsWith(QStringLiteral("Default Directory Setting"))) << part.toStdString();
        EXPECT_TRUE(part.contains(QStringLiteral("kept in the program's settings, also while a job is open")))
            << part.toStdString();
        EXPECT_FALSE(part.contains(QStringLiteral("job's settings"))) << part.toStdString();
    }
    // What was set by hand is taken back by hand before the second form starts.
    f.state().JobOpen = false;
    f.state().ClearJobFields();
    // A new form has nothing in memory from the dialog, so the folder it reports must have come
    // from the ini.
    orvik::TMainForm &again = startForm();
    EXPECT_EQ(again.state().DefaultDir, spath(QStringLiteral("job folder")));
}

TEST_F(AppFixture, WhatsNewShowsUntilTurnedOff)
{
    orvik::TMainForm &f = startForm();
    f.ShowWhatsNew();   // no document: nothing shown, nothing written
    EXPECT_EQ(ini("NewSetupList", "Visible"), "<none>");

    writeFile(QStringLiteral("orvik_whats_new.rtf"), "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}New:\\par \\'b7 maps}");
    withDialog("NewSetupListForm", [&] { f.ShowWhatsNew(); }, [](QDialog *dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("What's New?"));
        // The \par of the document arrives as a line break and \'b7 as the middle dot, so the text
        // is read as RTF and not shown raw.
        EXPECT_EQ(child<QTextEdit>(dlg, "RichEdit1")->toPlainText(), QString::fromUtf8("New:\n\u00b7 maps"));
        child<QPushButton>(dlg, "CloseBtn")->click();
    });
    // The stored value follows the tick box: closed without a tick it is 0 and the list comes
    // again next time, as the following step shows; with a tick it is 1 and the list stays away.
    EXPECT_EQ(ini("NewSetupList", "Visible"), "0");

    withDialog("NewSetupListForm", [&] { f.ShowWhatsNew(); }, [](QDialog *dlg) {
        child<QCheckBox>(dlg, "ViewCk")->setChecked(true);
        child<QPushButton>(dlg, "CloseBtn")->click();
    });
    EXPECT_EQ(ini("NewSetupList", "Visible"), "1");
    // Called without withDialog because no dialog may open here.
    f.ShowWhatsNew();   // turned off: returns at once
    EXPECT_EQ(ini("NewSetupList", "Visible"), "1");

    // With the key gone the list has to open again: a missing value counts as not turned off.
    common::IniDeleteKey("NewSetupList", "Visible", path(QStringLiteral("orvik.ini")));
    withDialog("NewSetupListForm", [&] { f.ShowWhatsNew(); },
               [](QDialog *dlg) { child<QPushButton>(dlg, "CloseBtn")->click(); });
}

TEST_F(AppFixture, FontOptions)
{
    orvik::TMainForm &f = startForm();
    struct Case {
        const char *action;
        const char *section;
        QFont font;
    };
    const Case cases[] = {
        {"AOption_Font", "Font", QFont(QStringLiteral("DejaVu Sans"), 11)},
        {"AOption_FixedFont", "Fixed Font", QFont(QStringLiteral("DejaVu Sans Mono"), 12)},
        {"AOption_PrintFont", "Print Font", QFont(QStringLiteral("DejaVu Serif"), 7)},
    };
    // QAction::trigger does nothing while an action is disabled, and no job is open here, so both
    // are enabled by hand.
    f.action("AOption_FixedFont")->setEnabled(true);
    f.action("AOption_PrintFont")->setEnabled(true);
    for (const Case &c : cases) {
        DialogService::clearScript();
        const std::string before = ini(c.section, "Name");
        // An empty optional plays the user's Cancel. Each round cancels first and picks a font
        // second, so the unchanged name is checked before anything of that section is written.
        DialogService::queueFont(std::nullopt);   // cancelled: nothing changes
        f.action(c.action)->trigger();
        EXPECT_EQ(ini(c.section, "Name"), before) << c.action;
        DialogService::queueFont(c.font);
        f.action(c.action)->trigger();
        // QFont::family returns the family asked for, so the comparison does not need the font to
        // be installed.
        EXPECT_EQ(ini(c.section, "Name"), c.font.family().toStdString()) << c.action;
        EXPECT_EQ(ini(c.section, "Size"), std::to_string(c.font.pointSize())) << c.action;
        // The cancelled and the accepted question, counted from the clearScript at the top of the
        // round.
        EXPECT_EQ(DialogService::requests().size(), 2u);
    }
    EXPECT_EQ(f.state().FixedFont.name, "DejaVu Sans Mono");
    EXPECT_TRUE(f.state().FixedFont.fixedPitch);
    EXPECT_EQ(f.state().PrintFont.size, 7);
    // "Font" was the first case, so this also shows that the fixed and print fonts chosen after it
    // leave the window's own font alone.
    EXPECT_EQ(f.font().family(), QStringLiteral("DejaVu Sans"));
}

} // namespace
} // namespace apptest

namespace apptest {
namespace {

TEST_F(AppFixture, SplashShowsTheVersionAndTakesItsPictureFromTheProgramFolder)
{
    const QString version = QStringLiteral("Version ") + QString::fromStdString(common::OwnVersionString("ProductVersion"));
    {
        orvik::TSplash splash(dir_.path());
        EXPECT_EQ(splash.versionText(), version);
        EXPECT_EQ(splash.size(), QSize(360, 225));   // the designed picture
    }
    QDir(dir_.path()).mkpath(QStringLiteral("BMP"));
    // Sized unlike the designed 360 by 225, so the splash's size alone tells which picture it
    // took.
    QImage picture(200, 120, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(path(QStringLiteral("BMP/VERSION.BMP")), "BMP"));
    orvik::TSplash splash(dir_.path());
    EXPECT_EQ(splash.size(), QSize(200, 120));
    EXPECT_EQ(splash.versionText(), version);
}

// The splash stays on top while the program starts; a box the start shows
// (the job named on the command line cannot be read) is not left under it.
TEST_F(AppFixture, SplashStepsAsideForABoxOfTheStart)
{
    writeFile(QStringLiteral("BAD.EDF"), "not a job\r\n");
    orvik::TSplash splash(dir_.path());
    splash.show();
    // The splash must really be on the screen first; otherwise finding it hidden later would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    orvik::TMainForm &f = startForm();
    f.show();
    // The test needs a real message box to look at, not a scripted answer.
    common::ui::DialogService::setScripted(false);
    bool seen = false;
    // StartUpOpen does not return while its box is up, so the check is queued beforehand and runs
    // in the box's own event loop. Its Escape closes the box and lets StartUpOpen go on.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // ASSERT leaves only the lambda, not the test; seen then stays false and the last check
        // reports it too.
        ASSERT_NE(box, nullptr);
        seen = true;
        EXPECT_TRUE(box->isVisible());
        EXPECT_FALSE(splash.isVisible()) << box->text().toStdString();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    f.StartUpOpen({path(QStringLiteral("BAD.EDF"))}, dir_.path());
    // The setting belongs to the whole process, so it is put back for the tests that follow.
    common::ui::DialogService::setScripted(true);
    EXPECT_TRUE(seen) << "no box at the start";
}

} // namespace
} // namespace apptest

#include "app/dialogs/plulistform.h"
#include "app/job/jobcontroller.h"
#include "controls/stringgridex.h"

namespace apptest {
namespace {

// Option > PLU Column Setting on sample 101: the chosen fields go to the job's .ini, after OK and after Cancel.
TEST_F(AppFixture, PluColumnSettingWritesTheJobsIni)
{
    const QString sample = QStringLiteral(ORVIK_BIN_DIR "/InitData/ORV101.EDF");
    if (!QFileInfo::exists(sample))
        GTEST_SKIP() << "no sample job in the program folder";
    // The job is opened from a copy, which keeps the sample as it is and puts a.ini in the test
    // folder.
    ASSERT_TRUE(QFile::copy(sample, path(QStringLiteral("a.edf"))));
    orvik::TMainForm &f = startForm();
    EXPECT_FALSE(f.action("AOption_Column")->isEnabled());
    f.jobs()->OpenJob(path(QStringLiteral("a.edf")));
    ASSERT_TRUE(f.state().JobOpen);
    ASSERT_TRUE(f.action("AOption_Column")->isEnabled());
    withDialog("EditPluListForm", [&] { f.action("AOption_Column")->trigger(); }, [](QDialog *d) {
        auto *form = qobject_cast<orvik::TEditPluListForm *>(d);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("PLU COlumn Settings"));
        EXPECT_GE(form->height(), 600);
        EXPECT_LE(form->height(), 800);
        controls::TStringGridEx *g = form->PluDataGrid();
        // Column 0 holds the state of a field, "2" for chosen and "1" for not chosen; column 2
        // holds its code. Row 0 is the heading, so PLU Code is row 1 and the loop starts at 2.
        EXPECT_EQ(g->Cells(0, 1), QStringLiteral("2"));   // PLU Code, always chosen
        for (int r = 2; r < g->RowCount(); ++r) {
            EXPECT_EQ(g->Cells(0, r), QStringLiteral("1")) << r;
            if (g->Cells(2, r) == QLatin1String("N") || g->Cells(2, r) == QLatin1String("P1"))
                form->PluDataGridClick(0, r, 0, r);
        }
        form->SelectBtnClick();
        // The chosen fields follow PLU Code in order: R in row 1, N in row 2, P1 in row 3.
        EXPECT_EQ(form->TitleGrid()->Cells(0, 3), QStringLiteral("1st Price"));
        d->findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
    });
    // The codes are joined without a separator: "R", "N" and "P1" give "RNP1".
    EXPECT_EQ(common::IniRead("ColumnSetting", "ColumnList", "", path(QStringLiteral("a.ini"))), "RNP1");
    // Cancel keeps the value and writes it again; the stored setting ticks its fields.
    common::IniWriteString("ColumnSetting", "ColumnList", "X", path(QStringLiteral("a.ini")));
    // The "X" went straight into the file, so the state still holds the old list. Cancel writes
    // from the state, which is why the file has "RNP1" again at the end.
    EXPECT_EQ(f.state().PluColumnList, "RNP1");
    withDialog("EditPluListForm", [&] { f.action("AOption_Column")->trigger(); }, [](QDialog *d) {
        controls::TStringGridEx *g = qobject_cast<orvik::TEditPluListForm *>(d)->PluDataGrid();
        for (int r = 1; r < g->RowCount(); ++r) {
            const QString code = g->Cells(2, r);
            // Comparing the two conditions checks both directions: the three stored fields are
            // ticked and no other field is.
            EXPECT_EQ(g->Cells(0, r) == QLatin1String("2"),
                      code == QLatin1String("R") || code == QLatin1String("N") || code == QLatin1String("P1"))
                << code.toStdString();
        }
        d->findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
    });
    EXPECT_EQ(common::IniRead("ColumnSetting", "ColumnList", "", path(QStringLiteral("a.ini"))), "RNP1");
}

} // namespace
} // namespace apptest
