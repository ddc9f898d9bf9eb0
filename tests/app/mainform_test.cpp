// The main window: menus, tool bars, status bar, captions from the text table
// and "itext.txt", enable rules, the Help menu's manuals, recent files and the
// settings that survive a restart.
#include "appfixture.h"

#include "app/core/jobstate.h"
#include "app/helpform.h"
#include "app/helpsystem.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"
#include "app/job/editorbase.h"
#include "app/job/jobcontroller.h"
#include "controls/statusprogressbar.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

namespace apptest {
namespace {

using common::ui::DialogService;

// Object names in order, with "-" for a separator, so that one comparison covers order and
// grouping alike and doesn't depend on captions.
QStringList entries(const QList<QAction *> &actions)
{
    QStringList out;
    for (QAction *a : actions)
        out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return out;
}

// Captions with their & marks, as the menu holds them. Hidden actions are left out, so unused
// recent-file entries and unbound manuals don't appear in the expected lists.
QStringList visibleTexts(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        if (a->isVisible())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

TEST_F(AppFixture, MenusCarryTheBuiltInCaptions)
{
    // The lists below are complete: a new visible entry in one of these menus fails the test until
    // it is added here. A doubled && stands for one ampersand on the screen, a single & marks the
    // access key.
    orvik::TMainForm &f = startForm();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Orvik"));
    QStringList titles;
    for (QAction *a : f.menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Network", "&Edit", "Sea&rch", "&Communications", "&Options",
                                   "&Window", "&Help"}));
    EXPECT_EQ(visibleTexts(f.menu("Menu_File")),
              (QStringList{"&New", "&Open", "&Close", "-", "&Save", "Save &As", "-", "Print Set&up",
                           "Print Pre&view", "&Print", "-", "E&xit"}));
    EXPECT_EQ(visibleTexts(f.menu("Menu_Network")),
              (QStringList{"&Comm Port Setting", "&Terminal Address", "-", "&Modem Setup", "&Network Options"}));
    EXPECT_EQ(visibleTexts(f.menu("Menu_Search")), (QStringList{"&Find", "Find &Next", "Find &Previous"}));
    EXPECT_EQ(visibleTexts(f.menu("Menu_Comm")),
              (QStringList{"&Get ECR Preset Data (make EDF)", "&Send ECR Preset Data (send EDF)", "-",
                           "Ge&t ECR RAM Data", "Se&nd ECR RAM Data", "-", "Place &BMP Files under PC Server", "-",
                           "&Convert RAM Data To EDF", "-", "Update EDF", "-", "Save && Send All",
                           "ECR Date && Time Set", "-", "ECR Flash &ROM Update", "&MAKE PRB FILE"}));
    EXPECT_EQ(visibleTexts(f.menu("Menu_SendEdf")),
              (QStringList{"&All", "&PLU", "&Clerk/Cashier", "&Group", "&Rate", "C&ustomize"}));
    EXPECT_EQ(visibleTexts(f.menu("Menu_Option")),
              (QStringList{"ECR &Character Map", "&Kanji Character Map", "-", "Screen &Font", "F&ixed Screen Font",
                           "P&rint Font", "-", "PLU Column Setting", "Default Directory Setting", "-",
                           "Resize BMP File"}));
    EXPECT_EQ(visibleTexts(f.menu("Menu_Window")),
              (QStringList{"Ca&scade", "Tile &Horizontally", "Tile V&ertically", "&Minimize All"}));
    EXPECT_EQ(visibleTexts(f.menu("Menu_Help")),
              (QStringList{"&Contents", "Help &Topics", "-", "Programming Manual for Murn/Kumb/Vesh", "-", "&About"}));
    // The Edit menu is filled when a job is opened, as
    // RecentEntryOpensTheStoredPathAndTheMenusFollowTheJob shows; without a job it has no entries.
    EXPECT_TRUE(f.menu("Menu_Edit")->actions().isEmpty());
}

TEST_F(AppFixture, ToolBarsHintsAndShortcuts)
{
    // The tool bars are compared by object name and separators, the hints by their text.
    orvik::TMainForm &f = startForm();
    ASSERT_NE(f.toolBar(2), nullptr);
    EXPECT_EQ(entries(f.toolBar(0)->actions()),
              (QStringList{"AFile_New", "AFile_Open", "AFile_Save", "-", "APrint_Print", "APrint_Preview", "-",
                           "ASearch_FindNew", "-", "EditCut1", "EditCopy1", "EditPaste1", "-", "WindowCascade1",
                           "WindowTileHorizontal1", "WindowTileVertical1"}));
    EXPECT_EQ(entries(f.toolBar(1)->actions()),
              (QStringList{"AComm_GetEDF", "AComm_SendEDFAll", "-", "AComm_GetRAM", "AComm_SendRAM", "-",
                           "AComm_SetTimeDate"}));
    EXPECT_EQ(entries(f.toolBar(2)->actions()),
              (QStringList{"AComm_SaveSendAll", "-", "AToolBar_DoubleChar", "-", "AToolBar_PgUp", "AToolBar_Prev",
                           "AToolBar_Next", "AToolBar_PgDn"}));
    for (QToolBar *bar : {f.toolBar(0), f.toolBar(1), f.toolBar(2)}) {
        for (QAction *a : bar->actions()) {
            // A separator is an action too, but has no icon to ask for.
            if (!a->isSeparator()) {
                EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
            }
        }
    }

    // Hints are plain text, without the menu's & marks: the caption "Save && Send All" has the
    // tool tip "Save & Send All".
    EXPECT_EQ(f.action("AFile_New")->toolTip(), QStringLiteral("New"));
    EXPECT_EQ(f.action("AFile_New")->statusTip(), QStringLiteral("Creates a new file."));
    EXPECT_EQ(f.action("AComm_SaveSendAll")->toolTip(), QStringLiteral("Save & Send All"));
    EXPECT_EQ(f.action("AComm_SaveSendAll")->statusTip(), QStringLiteral("All Data Save & Send"));
    EXPECT_EQ(f.action("APrint_Print")->statusTip(), QStringLiteral("Print"));

    // toString() gives the portable form of a shortcut, which doesn't change with the system's
    // language. The names must be spelled its way, such as PgDown for the page down key.
    const std::pair<const char *, const char *> keys[] = {
        {"AFile_New", "Ctrl+N"},         {"AFile_Open", "Ctrl+O"},          {"AFile_Save", "Ctrl+S"},
        {"APrint_Print", "Ctrl+P"},      {"ASearch_FindNew", "Ctrl+F"},     {"ASearch_FindNext", "F3"},
        {"ASearch_FindPrevius", "Shift+F3"}, {"AComm_SaveSendAll", "Ctrl+Alt+S"}, {"AHelp_Contents", "F1"},
        {"AToolBar_DoubleChar", "Ctrl+D"}, {"AToolBar_First", "Ctrl+Home"}, {"AToolBar_Last", "Ctrl+End"},
        {"AToolBar_PgUp", "Ctrl+PgUp"},  {"AToolBar_PgDn", "Ctrl+PgDown"},  {"AToolBar_Next", "Ctrl+Down"},
        {"AToolBar_Prev", "Ctrl+Up"},    {"AToolBar_HPrev", "Ctrl+Left"},   {"AToolBar_HNext", "Ctrl+Right"},
    };
    for (const auto &[name, key] : keys)
        EXPECT_EQ(f.action(name)->shortcut().toString(), QLatin1String(key)) << name;
}

TEST_F(AppFixture, StatusBarTreeAndSplitter)
{
    orvik::TMainForm &f = startForm();
    EXPECT_EQ(f.status()->objectName(), QStringLiteral("Status"));
    // Lower limits, not exact widths: a panel may be wider than its entry.
    const int widths[] = {250, 152, 50};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(f.statusPanel(i), nullptr);
        EXPECT_GE(f.statusPanel(i)->width(), widths[i]);
    }
    controls::TStatusProgressBar *bar = f.statusProgressBar();
    EXPECT_EQ(bar->objectName(), QStringLiteral("StatusProgressBar1"));
    EXPECT_EQ(bar->parentWidget(), f.statusPanel(1));
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Max(), 100);
    // The job code's way to the bar: range and position are set on the state's Progress, and the
    // widget in the status bar has to follow without being called itself.
    f.state().Progress.range(0, 40);
    f.state().Progress.position(10);
    EXPECT_EQ(bar->Max(), 40);
    EXPECT_EQ(bar->Position(), 10);

    EXPECT_EQ(f.editMenuTree()->objectName(), QStringLiteral("EditMenuTree"));
    EXPECT_FALSE(f.editMenuTree()->rootIsDecorated());
    EXPECT_EQ(f.editMenuTree()->palette().color(QPalette::Base), QColor(0xDC, 0xE1, 0xFF));
    EXPECT_EQ(f.split()->objectName(), QStringLiteral("Split"));
    EXPECT_EQ(f.split()->handleWidth(), 7);
    // ClosingRunsOnceAndStopsTheHelp expects the same 161 as the stored Panel1.Width, so a new
    // default width has to be entered in both places.
    EXPECT_EQ(f.treePanel()->width(), 161);
}

TEST_F(AppFixture, CaptionsComeFromItextOverride)
{
    // Written before startForm(), as the captions are set while the form starts. The first line
    // replaces the menu caption. The second replaces the hint, whose part before the bar becomes
    // the tool tip and the part behind it the status tip. AFile_Open has no line here and keeps
    // its built-in caption.
    writeFile(QStringLiteral("itext.txt"), "#10:1:4:Neu\r\n#10:2:10:Neu|Legt eine Datei an.\r\n#10:1:3:\r\n");
    orvik::TMainForm &f = startForm();
    EXPECT_EQ(f.action("AFile_New")->text(), QStringLiteral("Neu"));
    EXPECT_EQ(f.action("AFile_New")->toolTip(), QStringLiteral("Neu"));
    EXPECT_EQ(f.action("AFile_New")->statusTip(), QStringLiteral("Legt eine Datei an."));
    EXPECT_EQ(f.menu("Menu_File")->title(), QStringLiteral("&File"));   // an empty override line does not win
    EXPECT_EQ(f.action("AFile_Open")->text(), QStringLiteral("&Open"));
}

TEST_F(AppFixture, EnableRulesFollowTheJobState)
{
    orvik::TMainForm &f = startForm();
    using Kind = orvik::TMainForm::JobKind;
    // The enabled state expected of one action without a job, with a single job and with a
    // multi-site job.
    struct Row {
        const char *name;
        bool none, single, multi;
    };
    const Row rows[] = {
        {"Menu_Edit", false, true, true},       {"Menu_Search", false, true, true},
        {"AFile_Close", false, true, true},     {"AFile_Save", false, true, true},
        {"AFile_SaveAs", false, true, true},    {"AOption_Ascii", false, true, true},
        {"AOption_FixedFont", false, true, true}, {"AOption_PrintFont", false, true, true},
        {"AOption_Font", true, true, true},     {"AOption_Kanji", false, false, false},
        {"Menu_Network", true, true, false},    {"AComm_GetEDF", true, true, false},
        {"AComm_GetRAM", true, true, false},    {"AComm_SendRAM", true, true, false},
        {"AComm_CvtRamToEdf", true, true, false}, {"AComm_FlashRomUpdate", true, true, false},
        {"AComm_PrbFlashRomUpdate", true, true, false}, {"AOption_Directory", true, true, false},
        {"AComm_SendSelectBmp", true, false, false},  // model 100 is not a large register
        {"AFile_New", true, true, true},        {"APrint_Setup", true, true, true},
        {"AOption_Column", false, true, true}, {"AOption_BMP", true, true, true},
    };
    // The model has to be set before applyJobState(), whose rules depend on it; the row for
    // AComm_SendSelectBmp holds for this model only.
    f.state().ModelCode = 100;
    // None comes twice, at the start and after a multi-site job, so that going back to no job is
    // tested as well as the first state.
    for (Kind kind : {Kind::None, Kind::Single, Kind::MultiSite, Kind::None}) {
        f.applyJobState(kind);
        for (const Row &r : rows) {
            const bool expected = kind == Kind::None ? r.none : kind == Kind::Single ? r.single : r.multi;
            EXPECT_EQ(f.action(r.name)->isEnabled(), expected) << r.name << " kind " << int(kind);
        }
    }
    // The same single job with another model and Kanji mode: both entries were disabled for
    // Kind::Single in the loop above and are now enabled.
    f.state().ModelCode = 250;
    f.state().KanjiMode = 1;
    f.applyJobState(Kind::Single);
    EXPECT_TRUE(f.action("AComm_SendSelectBmp")->isEnabled());
    EXPECT_TRUE(f.action("AOption_Kanji")->isEnabled());

    // The editing commands follow the open editors.
    const char *editing[] = {"ASearch_FindNew", "APrint_Print", "APrint_Preview",
                             "AToolBar_PgUp", "AToolBar_HNext", "AToolBar_DoubleChar"};
    // An open job alone doesn't enable these: the state is Kind::Single here, and they wait for
    // setEditingCommandsEnabled().
    for (const char *n : editing)
        EXPECT_FALSE(f.action(n)->isEnabled()) << n;
    f.setEditingCommandsEnabled(true);
    for (const char *n : editing)
        EXPECT_TRUE(f.action(n)->isEnabled()) << n;
    // Not one of the editing commands, so the call above leaves it disabled.
    EXPECT_FALSE(f.action("AComm_SaveSendAll")->isEnabled());
    // Going back to no job disables the editing commands too, without a separate
    // setEditingCommandsEnabled(false).
    f.applyJobState(Kind::None);
    for (const char *n : editing)
        EXPECT_FALSE(f.action(n)->isEnabled()) << n;
}

TEST_F(AppFixture, ProgrammingManualsBindTheHelpEntries)
{
    // One content of the HELP folder and the Help menu that must come of it.
    struct Case {
        std::vector<const char *> files;
        bool firstEnabled;
        const char *second;   // objectName of the visible second entry, or nullptr
        const char *caption;
    };
    // The first manual has an entry of its own that is always in the menu and only enabled or
    // disabled. The two others are shown only when bound. With both of their files present the D7
    // manual gets its entry and the 07 one stays hidden. The file expected to open has to stand
    // last in files, because the check below takes files.back().
    const Case cases[] = {
        {{}, false, nullptr, nullptr},
        {{"MURNKUMBVESHKAZ_PGM.HLP"}, true, nullptr, nullptr},
        {{"MURNYOMB07_PGM.HLP"}, false, "AHelp_murnyomb_07pgm", "Programming Manual for Murn-Yomb-07"},
        {{"murnyomb07_pgm.hlp", "MURNYOMBD7_PGM.HLP"}, false, "AHelp_murnyomb_d7pgm",
         "Programming Manual for Murn-Yomb-D7"},
    };
    for (const Case &c : cases) {
        // Files left from the case before would bind their entries again, so the folder is emptied
        // before this case's files are written and the form is started.
        QDir(path(QStringLiteral("HELP"))).removeRecursively();
        for (const char *file : c.files)
            writeFile(QStringLiteral("HELP/") + QLatin1String(file), "manual");
        orvik::TMainForm &f = startForm();
        EXPECT_EQ(f.action("AHelp_MurnKumbVesh_pgm")->isEnabled(), c.firstEnabled);
        for (const char *name : {"AHelp_murnyomb_d7pgm", "AHelp_murnyomb_07pgm"}) {
            // A null second means that neither entry is bound; it is tested first so that no null
            // text is compared.
            const bool bound = c.second && QLatin1String(c.second) == QLatin1String(name);
            EXPECT_EQ(f.action(name)->isVisible(), bound) << name;
            EXPECT_EQ(f.action(name)->isEnabled(), bound) << name;
        }
        if (c.second) {
            QAction *entry = f.action(c.second);
            EXPECT_EQ(entry->text(), QLatin1String(c.caption));
            EXPECT_EQ(entry->statusTip(), QLatin1String(c.caption));
            EXPECT_EQ(entry->toolTip(), QLatin1String(c.caption));
            // Only what this one trigger opens may be counted.
            opened_.clear();
            entry->trigger();
            ASSERT_EQ(opened_.size(), 1);
            EXPECT_TRUE(opened_[0].toLocalFile().endsWith(QLatin1String(c.files.back()))) << opened_[0].toString().toStdString();
            // The manual replaced the help file only for that call.
            EXPECT_TRUE(orvik::HelpSystem::instance().helpFile().endsWith(QLatin1String("orvik.chm")));
        }
    }
}

TEST_F(AppFixture, HelpPagesByContentsIndexAndContext)
{
    // Two pages are enough: the contents, and one page that belongs to a context number. Other
    // requests have to fall back to the contents.
    writeFile(QStringLiteral("HELP/orvik/index.html"), "<html/>");
    writeFile(QStringLiteral("HELP/orvik/76.html"), "<html/>");
    orvik::TMainForm &f = startForm();
    QStringList files;
    // Collects the name of the page on show after each call, so that the whole sequence is
    // compared at once.
    auto shown = [&] { files << QFileInfo(f.helpForm()->CurrentPage()).fileName(); };
    f.action("AHelp_Contents")->trigger();
    shown();
    f.action("AHelp_Topics")->trigger();   // no keyword page: the contents
    shown();
    // Context 76 finds 76.html; context 5 below has no 5.html and ends at index.html.
    orvik::ShowHelpContext(76);
    shown();
    orvik::ShowHelpContext(5);             // no page of its own: the contents
    shown();
    EXPECT_EQ(files, (QStringList{"index.html", "index.html", "76.html", "index.html"}));
    EXPECT_TRUE(opened_.isEmpty());        // the program's own pages stay in its help window

    QDir(path(QStringLiteral("HELP"))).removeRecursively();
    // The help window is hidden first. If it were still open from the calls above, the check
    // couldn't tell whether showContents() had brought it up.
    f.helpForm()->hide();
    EXPECT_FALSE(orvik::HelpSystem::instance().showContents());
    EXPECT_FALSE(f.helpForm()->isVisible());
    EXPECT_TRUE(opened_.isEmpty());
}

TEST_F(AppFixture, RecentFilesShowStoredPathsAndReportMissingOnes)
{
    orvik::TMainForm &f = startForm();
    // The path saved last becomes the first entry, so R&D.edf ends up as item 1 and gone.edf as
    // item 2.
    f.SaveEdfName(path(QStringLiteral("gone.edf")));
    f.SaveEdfName(path(QStringLiteral("R&D.edf")));
    QAction *first = f.action("AFile_Item1");
    QAction *second = f.action("AFile_Item2");
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(f.action("AFile_Item3")->isVisible());
    // The caption doubles the & so that the menu shows it instead of marking an access key. The
    // action's data keeps the path as it is, and that is the one to open.
    EXPECT_EQ(first->text(), QStringLiteral("&1 ") + path(QStringLiteral("R&&D.edf")));
    EXPECT_EQ(first->data().toString(), path(QStringLiteral("R&D.edf")));

    // Drops requests recorded so far, so that the single one counted below comes from the trigger.
    DialogService::clearScript();
    second->trigger();
    ASSERT_EQ(DialogService::requests().size(), 1u);
    const auto &box = DialogService::requests().front();
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.caption, QStringLiteral("Orvik"));
    EXPECT_EQ(box.text, path(QStringLiteral("gone.edf")) + QStringLiteral("\nFile Not Found"));
    // A file that wasn't found stays in the list: the count is still 2 and its path is still
    // stored.
    EXPECT_EQ(ini("EdfFiles", "Count"), "2");
    EXPECT_EQ(ini("EdfFiles", "Item2"), spath(QStringLiteral("gone.edf")));
}

TEST_F(AppFixture, RecentEntryWithoutItsPathReportsFileNotFound)
{
    // Count promises two entries but only Item1 has a path. The second entry is still shown, with
    // its number and nothing behind it, and its message is the usual one with an empty path before
    // the line break.
    writeFile(QStringLiteral("orvik.ini"), "[EdfFiles]\r\nCount=2\r\nItem1=" + spath(QStringLiteral("a.edf")) + "\r\n");
    orvik::TMainForm &f = startForm();
    QAction *second = f.action("AFile_Item2");
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->text(), QStringLiteral("&2 "));
    DialogService::clearScript();
    second->trigger();
    ASSERT_EQ(DialogService::requests().size(), 1u);
    EXPECT_EQ(DialogService::requests().front().text, QStringLiteral("\nFile Not Found"));
    EXPECT_EQ(ini("EdfFiles", "Count"), "2");
}

TEST_F(AppFixture, MoveActionsCarryTheirNames)
{
    orvik::TMainForm &f = startForm();
    // None of these four is on the tool bars listed in ToolBarsHintsAndShortcuts, and their texts
    // carry no & mark.
    const std::pair<const char *, const char *> names[] = {
        {"AToolBar_First", "First"}, {"AToolBar_Last", "Last"}, {"AToolBar_HPrev", "HPrev"}, {"AToolBar_HNext", "HNext"}};
    for (const auto &[name, text] : names)
        EXPECT_EQ(f.action(name)->text(), QLatin1String(text)) << name;
}

// A desk screen of 1600 x 1000, where the placements below fit.
class DeskScreen : public AppFixture {
protected:
    // The constructor runs before SetUp(), so the size is in place when the fixture prepares the
    // test.
    DeskScreen() { screen_ = QSize(1600, 1000); }
};

TEST_F(DeskScreen, PlacementStaysPutOverRestarts)
{
    // Position and size of the window without its frame, which is what setGeometry() sets and
    // geometry() returns.
    const QRect placed(40, 30, 900, 640);
    {
        orvik::TMainForm &f = startForm();
        f.setGeometry(placed);
        QApplication::processEvents();
        closeForm();
    }
    // Several restarts, because an error such as the frame's margin being added at each start
    // would grow from run to run. Each turn closes the form again and so stores the placement for
    // the next one.
    for (int restart = 0; restart < 3; ++restart) {
        orvik::TMainForm &f = startForm();
        QApplication::processEvents();
        // normalGeometry() is the placement outside the maximized and minimized states; geometry()
        // is the one in use. Both have to agree with what was set.
        EXPECT_EQ(f.normalGeometry(), placed) << restart;
        EXPECT_EQ(f.geometry(), placed) << restart;
        closeForm();
    }
    // The stored numbers are those given to setGeometry(), still unchanged after the last restart.
    EXPECT_EQ(ini("TMainForm", "Left"), "40");
    EXPECT_EQ(ini("TMainForm", "Top"), "30");
}

TEST_F(DeskScreen, RecentFilesFontsAndPlacementSurviveARestart)
{
    {
        orvik::TMainForm &f = startForm();
        f.SaveEdfName(path(QStringLiteral("a.edf")));
        f.SaveEdfName(path(QStringLiteral("b.edf")));
        // Queues the answer to the font dialog, so the action below gets its font without a dialog
        // to operate.
        DialogService::queueFont(QFont(QStringLiteral("DejaVu Serif"), 13));
        f.action("AOption_Font")->trigger();
        EXPECT_EQ(f.font().family(), QStringLiteral("DejaVu Serif"));
        f.resize(900, 640);
        f.move(40, 30);
        // The tool bars are laid out again while events are handled, so their places are read only
        // after this.
        QApplication::processEvents();
        EXPECT_LT(f.toolBar(0)->y(), f.toolBar(1)->y());   // the control bar holds two rows
        EXPECT_EQ(f.toolBar(1)->y(), f.toolBar(2)->y());
        closeForm();
    }
    // Checked in the .ini before the second form starts, which tells a font that wasn't stored
    // from one that wasn't read back.
    EXPECT_EQ(ini("Font", "Name"), "DejaVu Serif");
    EXPECT_EQ(ini("Font", "Size"), "13");
    EXPECT_EQ(ini("TMainForm", "Width"), "900");
    orvik::TMainForm &f = startForm();
    // The order of the recent files survives too: b.edf was saved last and stays first.
    EXPECT_EQ(f.action("AFile_Item1")->data().toString(), path(QStringLiteral("b.edf")));
    EXPECT_EQ(f.action("AFile_Item2")->data().toString(), path(QStringLiteral("a.edf")));
    EXPECT_EQ(f.font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(f.font().pointSize(), 13);
    EXPECT_EQ(f.size(), QSize(900, 640));
    QApplication::processEvents();
    EXPECT_LT(f.toolBar(0)->y(), f.toolBar(1)->y());
    EXPECT_EQ(f.toolBar(1)->y(), f.toolBar(2)->y());
    // Both bars share the second row, so only their x can show that they kept their order.
    EXPECT_LT(f.toolBar(1)->x(), f.toolBar(2)->x());
}

TEST_F(AppFixture, ClosingRunsOnceAndStopsTheHelp)
{
    orvik::TMainForm &f = startForm();
    f.close();
    // Closing the main window asks the help system to quit as well.
    EXPECT_TRUE(orvik::HelpSystem::instance().quitRequested());
    EXPECT_EQ(ini("TMainForm", "Panel1.Width"), "161");
    // A mark put in behind the form's back: a second write on closing would turn the 99 back into
    // the panel's width.
    common::IniWriteString("TMainForm", "Panel1.Width", "99", path(QStringLiteral("orvik.ini")));
    f.close();   // the closing flag is set: nothing is written again
    EXPECT_EQ(ini("TMainForm", "Panel1.Width"), "99");
}

TEST_F(AppFixture, WindowMenuArrangesTheChildren)
{
    orvik::TMainForm &f = startForm();
    f.resize(800, 600);
    QApplication::processEvents();
    QList<QMdiSubWindow *> wins;
    // Plain widgets serve as children, since arranging and listing them needs nothing but a window
    // and its title.
    for (int i = 0; i < 3; ++i) {
        auto *w = f.mdiArea()->addSubWindow(new QWidget);
        w->setWindowTitle(QStringLiteral("Child %1").arg(i));
        w->show();
        wins << w;
    }
    // Tiled horizontally, the children lie one below the other in the order they were added, all
    // of one width.
    f.action("WindowTileHorizontal1")->trigger();
    EXPECT_EQ(wins[0]->width(), wins[1]->width());
    EXPECT_LT(wins[0]->y(), wins[1]->y());
    EXPECT_LT(wins[1]->y(), wins[2]->y());
    // Tiled vertically, they stand side by side with equal height.
    f.action("WindowTileVertical1")->trigger();
    EXPECT_EQ(wins[0]->height(), wins[1]->height());
    EXPECT_LT(wins[0]->x(), wins[1]->x());
    // Each cascaded child is set off from the one before, so the last lies further right than the
    // first.
    f.action("WindowCascade1")->trigger();
    EXPECT_LT(wins[0]->pos().x(), wins[2]->pos().x());
    f.action("WindowMinimizeAll1")->trigger();
    for (QMdiSubWindow *w : wins)
        EXPECT_TRUE(w->isMinimized());

    // The Window menu lists the open windows below its commands.
    QMenu *menu = f.menu("Menu_Window");
    // The window list is brought up to date when the menu is about to open. The menu isn't opened
    // here, so the signal is sent by hand.
    emit menu->aboutToShow();
    const QStringList texts = visibleTexts(menu);
    // mid(4) skips the four commands checked in MenusCarryTheBuiltInCaptions. Each window has its
    // number as access key, followed by its title.
    EXPECT_EQ(texts.mid(4), (QStringList{"-", "&1 Child 0", "&2 Child 1", "&3 Child 2"}));
}

} // namespace
} // namespace apptest

namespace apptest {
namespace {

// A sample job of the program folder's models, opened through the recent-file list.
TEST_F(AppFixture, RecentEntryOpensTheStoredPathAndTheMenusFollowTheJob)
{
    // ORVIK_BIN_DIR is a string literal from the build, joined to the rest of the path by the
    // preprocessor's side of the compiler.
    const QString sample = QStringLiteral(ORVIK_BIN_DIR "/InitData/ORV101.EDF");
    if (!QFileInfo::exists(sample))
        GTEST_SKIP() << "no sample job in the program folder";
    // A name with an ampersand and a blank, because the menu caption changes the & while the path
    // that is opened must not.
    const QString job = path(QStringLiteral("R&D shop.edf"));
    // The test works on a copy, so the job's .ini is written beside it in the test's folder and
    // the sample stays as it is.
    ASSERT_TRUE(QFile::copy(sample, job));
    orvik::TMainForm &f = startForm();
    f.SaveEdfName(job);
    f.action("AFile_Item1")->trigger();
    ASSERT_TRUE(f.state().JobOpen);
    // EdfPath is a byte string in the file system's encoding, so decodeName() turns it back before
    // it is compared.
    EXPECT_EQ(QFile::decodeName(f.state().EdfPath.c_str()), job);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Orvik - ") + job);
    EXPECT_FALSE(f.statusPanel(0)->text().isEmpty());
    EXPECT_TRUE(f.action("Menu_Edit")->isEnabled());
    EXPECT_FALSE(f.menu("Menu_Edit")->actions().isEmpty());
    EXPECT_TRUE(f.action("AFile_Save")->isEnabled());
    // A job is open but no editor window, so the editing commands are still off.
    EXPECT_FALSE(f.action("AToolBar_DoubleChar")->isEnabled());
    // The sample decides the Kanji mode, so the entry is compared with the state and not with a
    // fixed value.
    EXPECT_EQ(f.action("AOption_Kanji")->isEnabled(), f.state().KanjiMode == 1);

    f.action("AFile_Close")->trigger();
    EXPECT_FALSE(f.state().JobOpen);
    // File Close kept the window's placement in the job's .ini.
    EXPECT_EQ(common::IniRead("TMainForm", "Width", "", path(QStringLiteral("R&D shop.ini"))),
              std::to_string(f.normalGeometry().width()));
    // Closing takes back what opening set: the title loses the path, the first status panel is
    // empty and the job's commands are disabled.
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Orvik"));
    EXPECT_TRUE(f.statusPanel(0)->text().isEmpty());
    EXPECT_FALSE(f.action("Menu_Edit")->isEnabled());
    EXPECT_FALSE(f.action("AFile_Save")->isEnabled());
}

} // namespace
} // namespace apptest

namespace apptest {
namespace {

TEST_F(AppFixture, AJobBringsItsWindowPlacementAndKeepsItAtProgramEnd)
{
    const QString sample = QStringLiteral(ORVIK_BIN_DIR "/InitData/ORV101.EDF");
    if (!QFileInfo::exists(sample))
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_TRUE(QFile::copy(sample, path(QStringLiteral("a.edf"))));
    // The job's settings file has the job's name with the ending .ini and must be there before the
    // job is opened. The placement is read with the job, not at the start of the program.
    writeFile(QStringLiteral("a.ini"), "[TMainForm]\r\nLeft=20\r\nTop=10\r\nWidth=700\r\nHeight=500\r\nState=0\r\n");
    orvik::TMainForm &f = startForm();
    f.jobs()->OpenJob(path(QStringLiteral("a.edf")));
    ASSERT_TRUE(f.state().JobOpen);
    EXPECT_EQ(f.size(), QSize(700, 500));
    // A size other than the stored one, so that the values checked below can only come from a new
    // write at the end.
    f.resize(720, 520);
    QApplication::processEvents();
    closeForm();   // the program ends with the job open
    // Closing the program with the job open stores the placement in the job's file, as File Close
    // does.
    EXPECT_EQ(common::IniRead("TMainForm", "Width", "", path(QStringLiteral("a.ini"))), "720");
    EXPECT_EQ(common::IniRead("TMainForm", "Height", "", path(QStringLiteral("a.ini"))), "520");
    // Read through orvik::jobState() and not through the form, which has been closed.
    EXPECT_FALSE(orvik::jobState().JobOpen);
}

} // namespace
} // namespace apptest

namespace apptest {
namespace {

// Started as "orvik Data/SHOP.EDF" from the program folder, twice: the second
// run brings back the windows of the first, and the recent list holds the job once.
TEST_F(AppFixture, AJobNamedRelativelyKeepsItsWindowsAcrossRestarts)
{
    const QString sample = QStringLiteral(ORVIK_BIN_DIR "/InitData/ORV101.EDF");
    if (!QFileInfo::exists(sample))
        GTEST_SKIP() << "no sample job in the program folder";
    // The job lies in a folder below the program's, so the relative name differs from both the
    // bare file name and the full path.
    QDir(dir_.path()).mkpath(QStringLiteral("Data"));
    ASSERT_TRUE(QFile::copy(sample, path(QStringLiteral("Data/SHOP.EDF"))));
    const QString job = path(QStringLiteral("Data/SHOP.EDF"));
    const QString jobIni = path(QStringLiteral("Data/SHOP.ini"));

    // Declared outside the loop: the first run fills it and the second compares against it.
    QStringList opened;
    for (int run = 0; run < 2; ++run) {
        orvik::TMainForm &f = startForm();
        DialogService::clearScript();
        // The name is given as on the command line, together with the folder it is relative to.
        f.StartUpOpen({QStringLiteral("Data/SHOP.EDF")}, dir_.path());
        ASSERT_TRUE(f.state().JobOpen);
        // The state holds the full path, whatever form the name was given in. The job's .ini and
        // the recent list are both checked under that path below.
        EXPECT_EQ(QFile::decodeName(f.state().EdfPath.c_str()), job);
        // Only the first run opens windows itself. In the second, StartUpOpen() has to bring them
        // back.
        if (run == 0) {
            for (const char *templ : {"AEdit_Flag", "AEdit_PLU"}) {
                // Entries are matched by SrcName, and the first one found is executed, so each of
                // the two names opens one window.
                for (job::TActionA *e : f.jobs()->Entries())
                    if (e->SrcName == QLatin1String(templ)) {
                        f.jobs()->ExecuteEntry(e);
                        break;
                    }
            }
            for (job::EditorBase *e : f.jobs()->EditorWindows())
                opened << e->ClassName();
            ASSERT_EQ(opened.size(), 2);
        } else {
            QStringList restored;
            for (job::EditorBase *e : f.jobs()->EditorWindows())
                restored << e->ClassName();
            // The lists are compared as they stand, so the windows have to come back in the same
            // order as well.
            EXPECT_EQ(restored, opened);
            // googletest evaluates the streamed message only when the check fails, and then there
            // is a request for front() to read.
            EXPECT_TRUE(DialogService::requests().empty()) << DialogService::requests().front().text.toStdString();
        }
        closeForm();   // Exit with the job open
        // Two after each run: restoring the windows and storing them again must not add to the
        // count.
        EXPECT_EQ(common::IniRead("MDI Children", "Count", "", jobIni), "2") << "run " << run;
    }
    // Opening the job twice by its relative name leaves one entry, stored with the full path.
    EXPECT_EQ(ini("EdfFiles", "Count"), "1");
    EXPECT_EQ(ini("EdfFiles", "Item1"), spath(QStringLiteral("Data/SHOP.EDF")));
}

} // namespace
} // namespace apptest

namespace apptest {
namespace {

// A screen of 1024 x 768, smaller than the one a placement was stored on.
class SmallScreenPlacement : public AppFixture {
protected:
    SmallScreenPlacement() { screen_ = QSize(1024, 768); }
};

// A main window placed on a larger screen (or by a colleague through the
// shared job's settings) comes back inside the screen's available area:
// moved in where it fits, cut to the area where it is larger.
TEST_F(SmallScreenPlacement, AStoredPlacementComesBackInsideTheScreen)
{
    const QString sample = QStringLiteral(ORVIK_BIN_DIR "/InitData/ORV101.EDF");
    struct Case {
        const char *placement;
        bool inJob;  // stored in the job's .ini, else in the program's
    };
    // The first and last placements are wider than the screen (1092 against 1024) and have to be
    // cut. The second fits by its size but reaches to 900 + 400 = 1300 and 700 + 300 = 1000, so it
    // only has to move. The third is too large both ways and starts left of and above the screen.
    for (const Case &c : {Case{"Left=137\r\nTop=77\r\nWidth=1092\r\nHeight=614", false},
                          Case{"Left=900\r\nTop=700\r\nWidth=400\r\nHeight=300", false},
                          Case{"Left=-200\r\nTop=-50\r\nWidth=1800\r\nHeight=1100", false},
                          Case{"Left=137\r\nTop=77\r\nWidth=1092\r\nHeight=614", true}}) {
        SCOPED_TRACE(std::string(c.placement) + (c.inJob ? " in the job" : ""));
        const std::string ini = std::string("[TMainForm]\r\n") + c.placement + "\r\nState=0\r\n";
        // The form closed in the turn before has written its own placement to this file, which
        // would otherwise apply to the next case.
        QFile::remove(path(QStringLiteral("orvik.ini")));
        if (!c.inJob)
            writeFile(QStringLiteral("orvik.ini"), ini);
        orvik::TMainForm &f = startForm();
        // A job's placement takes effect when the job is opened, so the form is already up when
        // this file is written.
        if (c.inJob) {
            if (!QFileInfo::exists(sample))
                GTEST_SKIP() << "no sample job in the program folder";
            // QFile::copy() doesn't overwrite, so a file of that name has to be gone first.
            QFile::remove(path(QStringLiteral("a.edf")));
            ASSERT_TRUE(QFile::copy(sample, path(QStringLiteral("a.edf"))));
            writeFile(QStringLiteral("a.ini"), ini);
            f.jobs()->OpenJob(path(QStringLiteral("a.edf")));
            ASSERT_TRUE(f.state().JobOpen);
        }
        QApplication::processEvents();
        // The available area leaves out what the desktop keeps for itself, such as a task bar.
        // frameGeometry() includes the title bar and borders, so the whole window has to fit and
        // not just its contents.
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(room.contains(f.frameGeometry()))
            << f.frameGeometry().x() << "," << f.frameGeometry().y() << " " << f.frameGeometry().width() << " x "
            << f.frameGeometry().height();
        closeForm();
    }
}

} // namespace
} // namespace apptest
