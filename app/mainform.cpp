#include "mainform.h"

#include "app/dialogs/asciitableform.h"
#include "app/dialogs/directoryform.h"
#include "app/dialogs/kanjitableform.h"
#include "app/dialogs/newsetuplistform.h"
#include "app/dialogs/verinfoform.h"
#include "app/formtext.h"
#include "app/helpsystem.h"
#include "app/toolicons.h"
#include "app/job/jobcontroller.h"
#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"
#include "common/ui/errorbox.h"
#include "controls/cutesplitter.h"
#include "controls/statusprogressbar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <map>

namespace orvik {

namespace {

TMainForm *g_mainForm = nullptr;

// Caption item (10, 1, n) and hint item (10, 2, h) of each action; 0 = none.
struct ActionText {
    const char *name;
    int caption;
    int hint;
};

constexpr ActionText kActionTexts[] = {
    {"AFile_New", 4, 10},         {"AFile_Open", 5, 11},          {"AFile_Close", 6, 0},
    {"AFile_Save", 7, 12},        {"AFile_SaveAs", 8, 0},         {"APrint_Setup", 9, 0},
    {"APrint_Preview", 10, 14},   {"APrint_Print", 11, 13},       {"AFile_Exit", 12, 0},
    {"ALoc_CommSet", 14, 0},      {"ALoc_TerminalAdrs", 15, 0},   {"ALoc_Modem", 156, 0},
    {"ALoc_Option", 153, 0},      {"ASearch_FindNew", 80, 0},     {"ASearch_FindNext", 81, 0},
    {"ASearch_FindPrevius", 82, 0}, {"AComm_GetEDF", 84, 21},     {"AComm_SendEDFAll", 86, 22},
    {"AComm_SendEdfPLU", 87, 0},  {"AComm_SendEdfClerk", 88, 0},  {"AComm_SendEdfGroup", 89, 0},
    {"AComm_SendEdfRate", 90, 0}, {"AComm_SendEdfCustomize", 91, 0}, {"AComm_GetRAM", 92, 23},
    {"AComm_SendRAM", 93, 24},    {"AComm_SendSelectBmp", 194, 0}, {"AComm_CvtRamToEdf", 94, 0},
    {"AComm_UpdateEdf", 177, 0},  {"AComm_SaveSendAll", 95, 26},  {"AComm_SetTimeDate", 96, 25},
    {"AComm_FlashRomUpdate", 97, 0}, {"AComm_PrbFlashRomUpdate", 163, 0}, {"AOption_Ascii", 99, 0},
    {"AOption_Kanji", 100, 0},    {"AOption_Font", 101, 0},       {"AOption_FixedFont", 102, 0},
    {"AOption_PrintFont", 103, 0}, {"AOption_Column", 190, 0},    {"AOption_Directory", 192, 0},
    {"AOption_BMP", 195, 0},      {"WindowCascade1", 107, 18},    {"WindowTileHorizontal1", 108, 19},
    {"WindowTileVertical1", 109, 20}, {"WindowArrangeAll1", 110, 0}, {"WindowMinimizeAll1", 111, 0},
    {"AHelp_Contents", 113, 0},   {"AHelp_Topics", 114, 0},       {"AHelp_HowTo", 115, 0},
    {"AHelp_MurnKumbVesh_pgm", 181, 0}, {"AHelp_murnyomb_d7pgm", 187, 0},
    {"AHelp_murnyomb_07pgm", 186, 0}, {"AHelp_About", 116, 0},   {"EditCut1", 0, 15},
    {"EditCopy1", 0, 16},         {"EditPaste1", 0, 17},          {"AToolBar_PgUp", 0, 27},
    {"AToolBar_Prev", 0, 28},     {"AToolBar_Next", 0, 29},       {"AToolBar_PgDn", 0, 30},
    {"AToolBar_DoubleChar", 0, 31},
};

struct MenuText {
    const char *name;
    int caption;
};

constexpr MenuText kMenuTexts[] = {
    {"Menu_File", 3},   {"Menu_Network", 13}, {"Menu_Edit", 19},   {"Menu_Search", 79},
    {"Menu_Comm", 83},  {"Menu_SendEdf", 85}, {"Menu_Option", 98}, {"Menu_Window", 106},
    {"Menu_Help", 112},
};

// The manuals of the Help menu, in the "HELP" folder beside the program.
constexpr const char *kManualFirst = "MURNKUMBVESHKAZ_PGM.HLP";
constexpr const char *kManualD7 = "MURNYOMBD7_PGM.HLP";
constexpr const char *kManual07 = "MURNYOMB07_PGM.HLP";

// The editing commands that follow the open editor windows.
constexpr const char *kEditingCommands[] = {
    "ASearch_FindNew", "ASearch_FindNext", "ASearch_FindPrevius", "APrint_Print", "APrint_Preview",
    "AComm_SaveSendAll", "AToolBar_First", "AToolBar_Last", "AToolBar_PgUp", "AToolBar_PgDn",
    "AToolBar_Next", "AToolBar_Prev", "AToolBar_HPrev", "AToolBar_HNext", "AToolBar_DoubleChar",
};

// Actions a multi-site job disables (the Network menu besides).
constexpr const char *kSingleSiteOnly[] = {
    "AComm_GetEDF", "AComm_GetRAM", "AComm_SendRAM", "AComm_CvtRamToEdf",
    "AComm_FlashRomUpdate", "AComm_PrbFlashRomUpdate", "AOption_Directory",
};

// Actions a job enables.
constexpr const char *kJobOnly[] = {
    "AFile_Close", "AFile_Save", "AFile_SaveAs", "AOption_Ascii", "AOption_FixedFont", "AOption_PrintFont",
};

// The dialogs behind these entries come with their editors; until then the entries stay off.
constexpr bool kPluColumnDialogAvailable = false;
constexpr bool kBmpResizeAvailable = false;

// Pale blue of the form and the tree (blue-green-red word $FFE1DC).
const QColor kFormColour(0xDC, 0xE1, 0xFF);

QString qpath(const std::string &path) { return QFile::decodeName(path.c_str()); }
std::string spath(const QString &path) { return QFile::encodeName(path).toStdString(); }

QString escapeAmpersands(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

QString manualPath(const QString &programDir, const char *file)
{
    QString found;
    if (common::FindPathNoCase(programDir, QStringLiteral("HELP/") + QLatin1String(file), found))
        return found;
    return QString();
}

QFont toQFont(const FontSpec &spec)
{
    QFont font(common::DecodeText(spec.name), spec.size > 0 ? spec.size : 8);
    if (spec.fixedPitch)
        font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(spec.fixedPitch);
    return font;
}

FontSpec fromQFont(const QFont &font, bool fixedPitch)
{
    return FontSpec{common::EncodeText(font.family()), font.pointSize() > 0 ? font.pointSize() : 8, fixedPitch};
}

std::string str(int v) { return std::to_string(v); }

} // namespace

TMainForm *MainForm() { return g_mainForm; }

TMainForm::TMainForm(const QString &programDir, QWidget *parent)
    : QMainWindow(parent), programDir_(programDir)
{
    g_mainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    QApplication::setWindowIcon(ToolIcon(QStringLiteral("Orvik")));
    closing_ = false;
    HelpSystem::instance().setHelpFile(QDir(programDir).filePath(QStringLiteral("orvik.chm")));
    state().PFormCreate(spath(programDir));

    createActions();
    createMenus();
    createToolBars();
    createCentre();
    createStatusBar();

    baseCaption_ = FormText(10, 1, 2);
    state().BaseCaption = common::EncodeText(baseCaption_);
    common::ui::SetErrorBoxCaption(baseCaption_);
    setWindowTitle(baseCaption_);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, kFormColour);
    setPalette(pal);
    QPalette treePal = tree_->palette();
    treePal.setColor(QPalette::Base, kFormColour);
    tree_->setPalette(treePal);

    wireJobs();
    jobs_->CloseMenuTree();
    RestoreEdfName();
    RestoreFont();

    const std::pair<const char *, QKeySequence> moveKeys[] = {
        {"AToolBar_First", QKeySequence(Qt::CTRL | Qt::Key_Home)},
        {"AToolBar_Last", QKeySequence(Qt::CTRL | Qt::Key_End)},
        {"AToolBar_PgUp", QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {"AToolBar_PgDn", QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        {"AToolBar_Next", QKeySequence(Qt::CTRL | Qt::Key_Down)},
        {"AToolBar_Prev", QKeySequence(Qt::CTRL | Qt::Key_Up)},
        {"AToolBar_HPrev", QKeySequence(Qt::CTRL | Qt::Key_Left)},
        {"AToolBar_HNext", QKeySequence(Qt::CTRL | Qt::Key_Right)},
    };
    for (const auto &[name, keys] : moveKeys)
        action(QLatin1String(name))->setShortcut(keys);

    ECRHelpCheck();
    SetCaption();
    applyJobState(JobKind::None);

    resize(786, 551);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    RestoreFormStorage();
    FormPlacement1RestorePlacement(qpath(state().ProgramIni));
}

TMainForm::~TMainForm()
{
    if (g_mainForm == this)
        g_mainForm = nullptr;
}

// ---- construction ---------------------------------------------------------

QAction *TMainForm::addAction(const char *name, const char *shortcut)
{
    auto *a = new QAction(this);
    a->setObjectName(QLatin1String(name));
    if (shortcut)
        a->setShortcut(QKeySequence(QLatin1String(shortcut)));
    a->setIcon(ToolIcon(a->objectName()));
    actions_.insert(a->objectName(), a);
    QMainWindow::addAction(a);   // shortcuts work with the menus closed
    return a;
}

QMenu *TMainForm::addMenu(QMenu *parent, const char *name)
{
    QMenu *m = parent ? parent->addMenu(QString()) : menuBar()->addMenu(QString());
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name));
    menus_.insert(m->objectName(), m);
    return m;
}

void TMainForm::createActions()
{
    for (const ActionText &t : kActionTexts)
        addAction(t.name);
    for (const char *n : {"AToolBar_First", "AToolBar_Last", "AToolBar_HPrev", "AToolBar_HNext"})
        addAction(n);
    for (int i = 1; i <= JobState::MaxRecentFiles; ++i) {
        QAction *a = addAction(qPrintable(QStringLiteral("AFile_Item%1").arg(i)));
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this, i] { FileItemClickJob(i); });
    }
    action(QStringLiteral("AFile_New"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    action(QStringLiteral("AFile_Open"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    action(QStringLiteral("AFile_Save"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    action(QStringLiteral("APrint_Print"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    action(QStringLiteral("ASearch_FindNew"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    action(QStringLiteral("ASearch_FindNext"))->setShortcut(QKeySequence(Qt::Key_F3));
    action(QStringLiteral("ASearch_FindPrevius"))->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    action(QStringLiteral("AComm_SaveSendAll"))->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    action(QStringLiteral("AHelp_Contents"))->setShortcut(QKeySequence(Qt::Key_F1));
    action(QStringLiteral("AToolBar_DoubleChar"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    action(QStringLiteral("EditCut1"))->setShortcut(QKeySequence::Cut);
    action(QStringLiteral("EditCopy1"))->setShortcut(QKeySequence::Copy);
    action(QStringLiteral("EditPaste1"))->setShortcut(QKeySequence::Paste);
    for (QAction *a : actions_)
        a->setShortcutContext(Qt::WindowShortcut);

    auto on = [this](const char *name, auto handler) {
        connect(action(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    on("AFile_Exit", [this] { close(); });
    on("AOption_Ascii", [this] { Option_AsciiTable(); });
    on("AOption_Kanji", [this] { Option_KanjiTable(); });
    on("AOption_Font", [this] { Option_DisplayFont(); });
    on("AOption_FixedFont", [this] { Option_FixedDisplayFont(); });
    on("AOption_PrintFont", [this] { Option_PrintDisplayFont(); });
    on("AOption_Directory", [this] { Option_DefaultDirectory(); });
    on("WindowCascade1", [this] { mdi_->cascadeSubWindows(); });
    on("WindowTileHorizontal1", [this] { tileHorizontally(); });
    on("WindowTileVertical1", [this] { tileVertically(); });
    on("WindowArrangeAll1", [this] { arrangeIcons(); });
    on("WindowMinimizeAll1", [this] { minimizeAll(); });
    on("AHelp_Contents", [] { ShowHelpContents(); });
    on("AHelp_Topics", [] { ShowHelpIndex(); });
    on("AHelp_HowTo", [] { ShowHelpContents(); });
    on("AHelp_About", [this] { AHelp_AboutExecute(); });
    on("AHelp_MurnKumbVesh_pgm",
       [this] { HelpSystem::instance().showManual(manualPath(programDir_, kManualFirst)); });
    on("AHelp_murnyomb_d7pgm", [this] { HelpSystem::instance().showManual(manualPath(programDir_, kManualD7)); });
    on("AHelp_murnyomb_07pgm", [this] { HelpSystem::instance().showManual(manualPath(programDir_, kManual07)); });
    // The platform's clipboard commands act on the focused edit.
    for (const char *cmd : {"cut", "copy", "paste"}) {
        const QString name = QStringLiteral("Edit%1%2").arg(QChar(cmd[0]).toUpper(), QLatin1String(cmd + 1)) +
                             QLatin1Char('1');
        connect(action(name), &QAction::triggered, this, [cmd] {
            if (QWidget *w = QApplication::focusWidget())
                QMetaObject::invokeMethod(w, cmd);
        });
    }
}

void TMainForm::createMenus()
{
    QMenu *file = addMenu(nullptr, "Menu_File");
    file->addAction(action(QStringLiteral("AFile_New")));
    file->addAction(action(QStringLiteral("AFile_Open")));
    file->addAction(action(QStringLiteral("AFile_Close")));
    file->addSeparator();
    file->addAction(action(QStringLiteral("AFile_Save")));
    file->addAction(action(QStringLiteral("AFile_SaveAs")));
    file->addSeparator();
    file->addAction(action(QStringLiteral("APrint_Setup")));
    file->addAction(action(QStringLiteral("APrint_Preview")));
    file->addAction(action(QStringLiteral("APrint_Print")));
    file->addSeparator();
    for (int i = 1; i <= JobState::MaxRecentFiles; ++i)
        file->addAction(action(QStringLiteral("AFile_Item%1").arg(i)));
    recentSeparator_ = file->addSeparator();
    recentSeparator_->setVisible(false);
    file->addAction(action(QStringLiteral("AFile_Exit")));

    QMenu *network = addMenu(nullptr, "Menu_Network");
    network->addAction(action(QStringLiteral("ALoc_CommSet")));
    network->addAction(action(QStringLiteral("ALoc_TerminalAdrs")));
    network->addSeparator();
    network->addAction(action(QStringLiteral("ALoc_Modem")));
    network->addAction(action(QStringLiteral("ALoc_Option")));

    editMenu_ = addMenu(nullptr, "Menu_Edit");

    QMenu *search = addMenu(nullptr, "Menu_Search");
    for (const char *n : {"ASearch_FindNew", "ASearch_FindNext", "ASearch_FindPrevius"})
        search->addAction(action(QLatin1String(n)));

    QMenu *comm = addMenu(nullptr, "Menu_Comm");
    comm->addAction(action(QStringLiteral("AComm_GetEDF")));
    QMenu *send = addMenu(comm, "Menu_SendEdf");
    for (const char *n : {"AComm_SendEDFAll", "AComm_SendEdfPLU", "AComm_SendEdfClerk", "AComm_SendEdfGroup",
                          "AComm_SendEdfRate", "AComm_SendEdfCustomize"})
        send->addAction(action(QLatin1String(n)));
    comm->addSeparator();
    comm->addAction(action(QStringLiteral("AComm_GetRAM")));
    comm->addAction(action(QStringLiteral("AComm_SendRAM")));
    comm->addSeparator();
    comm->addAction(action(QStringLiteral("AComm_SendSelectBmp")));
    comm->addSeparator();
    comm->addAction(action(QStringLiteral("AComm_CvtRamToEdf")));
    comm->addSeparator();
    comm->addAction(action(QStringLiteral("AComm_UpdateEdf")));
    comm->addSeparator();
    comm->addAction(action(QStringLiteral("AComm_SaveSendAll")));
    comm->addAction(action(QStringLiteral("AComm_SetTimeDate")));
    comm->addSeparator();
    comm->addAction(action(QStringLiteral("AComm_FlashRomUpdate")));
    comm->addAction(action(QStringLiteral("AComm_PrbFlashRomUpdate")));

    QMenu *options = addMenu(nullptr, "Menu_Option");
    options->addAction(action(QStringLiteral("AOption_Ascii")));
    options->addAction(action(QStringLiteral("AOption_Kanji")));
    options->addSeparator();
    options->addAction(action(QStringLiteral("AOption_Font")));
    options->addAction(action(QStringLiteral("AOption_FixedFont")));
    options->addAction(action(QStringLiteral("AOption_PrintFont")));
    options->addSeparator();
    options->addAction(action(QStringLiteral("AOption_Column")));
    options->addAction(action(QStringLiteral("AOption_Directory")));
    options->addSeparator();
    options->addAction(action(QStringLiteral("AOption_BMP")));

    windowMenu_ = addMenu(nullptr, "Menu_Window");
    for (const char *n : {"WindowCascade1", "WindowTileHorizontal1", "WindowTileVertical1", "WindowArrangeAll1",
                          "WindowMinimizeAll1"})
        windowMenu_->addAction(action(QLatin1String(n)));
    action(QStringLiteral("WindowArrangeAll1"))->setVisible(false);
    connect(windowMenu_, &QMenu::aboutToShow, this, &TMainForm::updateWindowMenu);

    QMenu *help = addMenu(nullptr, "Menu_Help");
    help->addAction(action(QStringLiteral("AHelp_Contents")));
    help->addAction(action(QStringLiteral("AHelp_Topics")));
    help->addAction(action(QStringLiteral("AHelp_HowTo")));
    action(QStringLiteral("AHelp_HowTo"))->setVisible(false);
    help->addSeparator();
    help->addAction(action(QStringLiteral("AHelp_MurnKumbVesh_pgm")));
    help->addAction(action(QStringLiteral("AHelp_murnyomb_d7pgm")));
    help->addAction(action(QStringLiteral("AHelp_murnyomb_07pgm")));
    help->addSeparator();
    help->addAction(action(QStringLiteral("AHelp_About")));
}

void TMainForm::createToolBars()
{
    const std::vector<std::vector<const char *>> bars = {
        {"AFile_New", "AFile_Open", "AFile_Save", nullptr, "APrint_Print", "APrint_Preview", nullptr,
         "ASearch_FindNew", nullptr, "EditCut1", "EditCopy1", "EditPaste1", nullptr, "WindowCascade1",
         "WindowTileHorizontal1", "WindowTileVertical1"},
        {"AComm_GetEDF", "AComm_SendEDFAll", nullptr, "AComm_GetRAM", "AComm_SendRAM", nullptr,
         "AComm_SetTimeDate"},
        {"AComm_SaveSendAll", nullptr, "AToolBar_DoubleChar", nullptr, "AToolBar_PgUp", "AToolBar_Prev",
         "AToolBar_Next", "AToolBar_PgDn"},
    };
    int n = 1;
    for (const auto &buttons : bars) {
        auto *bar = new QToolBar(this);
        bar->setObjectName(QStringLiteral("ToolBar%1").arg(n++));
        bar->setIconSize(QSize(22, 22));
        for (const char *name : buttons) {
            if (name)
                bar->addAction(action(QLatin1String(name)));
            else
                bar->addSeparator();
        }
        if (n == 3)
            addToolBarBreak(Qt::TopToolBarArea);   // the control bar holds two rows
        addToolBar(Qt::TopToolBarArea, bar);
        toolBars_ << bar;
    }
}

void TMainForm::createCentre()
{
    auto *split = new controls::TCuteSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Split"));
    split->setSplitterWidth(7);
    split->setMinSize(1);
    split->setColor(palette().color(QPalette::Button));
    split->setBandType(controls::cbtNetscape);
    split_ = split;
    split_->setChildrenCollapsible(false);

    panel1_ = new QWidget(split_);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    panel1_->setMinimumWidth(1);
    auto *layout = new QHBoxLayout(panel1_);
    layout->setContentsMargins(0, 0, 0, 0);
    tree_ = new QTreeWidget(panel1_);
    tree_->setObjectName(QStringLiteral("EditMenuTree"));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(false);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setMouseTracking(true);
    tree_->setAttribute(Qt::WA_Hover);
    layout->addWidget(tree_);

    mdi_ = new QMdiArea(split_);
    mdi_->setObjectName(QStringLiteral("MDIClient"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setBackground(QColor(0x9C, 0xA8, 0xC8));

    split_->addWidget(panel1_);
    split_->addWidget(mdi_);
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    split_->setSizes({161, 786 - 161 - 7});
    setCentralWidget(split_);
}

void TMainForm::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("Status"));
    const int widths[] = {250, 152, 50};
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setMinimumWidth(widths[i]);
        panels_ << panel;
        if (i == 1) {
            // Panel 1 hosts the progress bar of long operations.
            progress_ = new controls::TStatusProgressBar(panel);
            progress_->setObjectName(QStringLiteral("StatusProgressBar1"));
            progress_->setMin(0);
            progress_->setMax(100);
            progress_->setPosition(0);
            auto *l = new QHBoxLayout(panel);
            l->setContentsMargins(1, 1, 1, 1);
            l->addWidget(progress_);
        }
        bar->addPermanentWidget(panel, i == 2 ? 1 : 0);
    }
}

void TMainForm::wireJobs()
{
    job::JobWidgets widgets;
    widgets.mainWindow = this;
    widgets.mdiArea = mdi_;
    widgets.editMenu = editMenu_;
    widgets.editTree = tree_;
    jobs_ = new job::JobController(widgets, programDir_, this);

    job::JobHooks hooks;
    hooks.progress = [this](int pos, int max) {
        if (max <= 0) {
            progress_->setValue(0);
            return;
        }
        progress_->setRange(0, max);
        progress_->setValue(pos);
    };
    hooks.restorePlacement = [this](const QString &ini) { FormPlacement1RestorePlacement(ini); };
    hooks.savePlacement = [this](const QString &ini) { FormPlacement1SavePlacement(ini); };
    jobs_->setHooks(hooks);
    state().Progress.setRange = [this](int min, int max) { progress_->setRange(min, max); };
    state().Progress.setPosition = [this](int pos) { progress_->setValue(pos); };

    auto on = [this](const char *name, auto handler) {
        connect(action(QLatin1String(name)), &QAction::triggered, jobs_, handler);
    };
    on("AFile_New", [this] { jobs_->AFile_NewExecute(); });
    on("AFile_Open", [this] { jobs_->AFile_OpenExecute(); });
    on("AFile_Close", [this] { jobs_->AFile_CloseExecute(); });
    on("AFile_Save", [this] { jobs_->AFile_SaveExecute(); });
    on("AFile_SaveAs", [this] { jobs_->AFile_SaveAsExecute(); });
    on("AToolBar_First", [this] { jobs_->Move_First(); });
    on("AToolBar_Last", [this] { jobs_->Move_Last(); });
    on("AToolBar_PgUp", [this] { jobs_->Move_PgUp(); });
    on("AToolBar_PgDn", [this] { jobs_->Move_PgDn(); });
    on("AToolBar_Next", [this] { jobs_->Move_Next(); });
    on("AToolBar_Prev", [this] { jobs_->Move_Prev(); });
    on("AToolBar_HPrev", [this] { jobs_->Move_HPrev(); });
    on("AToolBar_HNext", [this] { jobs_->Move_HNext(); });
    on("AToolBar_DoubleChar", [this] { jobs_->AToolBar_DoubleCharExecute(); });

    connect(jobs_, &job::JobController::jobOpened, this, [this](const QString &fileName, const QString &model) {
        applyJobState(state().MultiSiteJob ? JobKind::MultiSite : JobKind::Single);
        action(QStringLiteral("AToolBar_DoubleChar"))->setEnabled(false);
        statusPanel(0)->setText(model);
        RestoreFont();
        setWindowTitle(baseCaption_ + QStringLiteral(" - ") + fileName);
        SaveEdfName(fileName);
    });
    connect(jobs_, &job::JobController::jobClosed, this, [this] {
        applyJobState(JobKind::None);
        statusPanel(0)->clear();
        setWindowTitle(baseCaption_);
        SaveFormStorage();
    });
    connect(jobs_, &job::JobController::editingCommandsEnabled, this, &TMainForm::setEditingCommandsEnabled);
    connect(jobs_, &job::JobController::bmpEntryEnabled, this, &TMainForm::setBmpEntryEnabled);
    connect(jobs_, &job::JobController::columnOptionEnabled, this, [this](bool on) {
        action(QStringLiteral("AOption_Column"))->setEnabled(on && kPluColumnDialogAvailable);
    });
}

// ---- widgets ----------------------------------------------------------------

QStatusBar *TMainForm::status() const { return statusBar(); }

QLabel *TMainForm::statusPanel(int index) const { return panels_.value(index); }

QToolBar *TMainForm::toolBar(int index) const { return toolBars_.value(index); }

QAction *TMainForm::action(const QString &name) const
{
    if (QAction *a = actions_.value(name))
        return a;
    if (QMenu *m = menus_.value(name))
        return m->menuAction();
    return nullptr;
}

QMenu *TMainForm::menu(const QString &name) const { return menus_.value(name); }

// ---- captions -----------------------------------------------------------------

void TMainForm::SetCaption()
{
    for (const MenuText &t : kMenuTexts)
        menu(QLatin1String(t.name))->setTitle(FormText(10, 1, t.caption));
    for (const ActionText &t : kActionTexts) {
        QAction *a = action(QLatin1String(t.name));
        const QString hint = t.hint ? FormText(10, 2, t.hint) : QString();
        const qsizetype bar = hint.indexOf(QLatin1Char('|'));
        const QString shortHint = bar >= 0 ? hint.left(bar) : hint;
        const QString longHint = bar >= 0 ? hint.mid(bar + 1) : hint;
        if (t.caption)
            a->setText(FormText(10, 1, t.caption));
        else if (!shortHint.isEmpty())
            a->setText(shortHint);
        if (!hint.isEmpty()) {
            a->setToolTip(shortHint);
            a->setStatusTip(longHint);
        }
    }
    for (const char *n : {"AToolBar_First", "AToolBar_Last", "AToolBar_HPrev", "AToolBar_HNext"})
        action(QLatin1String(n))->setText(QLatin1String(n + 10));
}

// ---- enable rules ---------------------------------------------------------------

void TMainForm::applyJobState(JobKind kind)
{
    const bool job = kind != JobKind::None;
    const bool single = kind != JobKind::MultiSite;
    menu(QStringLiteral("Menu_Edit"))->menuAction()->setEnabled(job);
    menu(QStringLiteral("Menu_Search"))->menuAction()->setEnabled(job);
    for (const char *n : kJobOnly)
        action(QLatin1String(n))->setEnabled(job);
    action(QStringLiteral("AOption_Column"))->setEnabled(job && kPluColumnDialogAvailable);
    action(QStringLiteral("AOption_BMP"))->setEnabled(kBmpResizeAvailable);
    action(QStringLiteral("AOption_Kanji"))->setEnabled(job && state().KanjiMode == 1);
    menu(QStringLiteral("Menu_Network"))->menuAction()->setEnabled(single);
    for (const char *n : kSingleSiteOnly)
        action(QLatin1String(n))->setEnabled(single);
    setBmpEntryEnabled(!job || (state().ModelCode >= 200 && state().ModelCode <= 399));
    if (!job)
        setEditingCommandsEnabled(false);
}

void TMainForm::setEditingCommandsEnabled(bool on)
{
    for (const char *n : kEditingCommands)
        action(QLatin1String(n))->setEnabled(on);
}

void TMainForm::setBmpEntryEnabled(bool on) { action(QStringLiteral("AComm_SendSelectBmp"))->setEnabled(on); }

// ---- recent files -----------------------------------------------------------------

void TMainForm::RestoreEdfName()
{
    const std::vector<std::string> items = state().RecentFiles();
    if (items.empty())
        return;
    recentSeparator_->setVisible(true);
    for (size_t i = 0; i < items.size(); ++i) {
        QAction *a = action(QStringLiteral("AFile_Item%1").arg(i + 1));
        const QString path = qpath(items[i]);
        a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(escapeAmpersands(path)));
        a->setData(path);
        a->setVisible(true);
    }
}

void TMainForm::SaveEdfName(const QString &path)
{
    state().SaveEdfName(spath(path));
    RestoreEdfName();
}

void TMainForm::FileItemClickJob(int item)
{
    const QString path = action(QStringLiteral("AFile_Item%1").arg(item))->data().toString();
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        common::ui::DialogService::error(this, baseCaption_, path + QLatin1Char('\n') + FormText(10, 901, 120));
        return;
    }
    jobs_->AFile_CloseExecute();
    jobs_->OpenJob(path);
}

// ---- fonts -------------------------------------------------------------------------

void TMainForm::RestoreFont()
{
    state().RestoreFont();
    setFont(toQFont(state().Font));
}

void TMainForm::SaveFont() { state().SaveFont(); }

void TMainForm::Option_DisplayFont()
{
    QFont f = font();
    if (!common::ui::DialogService::font(this, FormText(10, 1, 101).remove(QLatin1Char('&')), f))
        return;
    state().Font = fromQFont(f, false);
    setFont(f);
    jobs_->FontChange();
    SaveFont();
}

void TMainForm::Option_FixedDisplayFont()
{
    QFont f = toQFont(state().FixedFont);
    if (!common::ui::DialogService::font(this, FormText(10, 1, 102).remove(QLatin1Char('&')), f))
        return;
    state().FixedFont = fromQFont(f, true);
    jobs_->FontChange();
    SaveFont();
}

void TMainForm::Option_PrintDisplayFont()
{
    QFont f = toQFont(state().PrintFont);
    if (!common::ui::DialogService::font(this, FormText(10, 1, 103).remove(QLatin1Char('&')), f))
        return;
    state().PrintFont = fromQFont(f, false);
    SaveFont();
}

// ---- Help menu ------------------------------------------------------------------------

void TMainForm::ECRHelpCheck()
{
    action(QStringLiteral("AHelp_MurnKumbVesh_pgm"))->setEnabled(!manualPath(programDir_, kManualFirst).isEmpty());
    QAction *d7 = action(QStringLiteral("AHelp_murnyomb_d7pgm"));
    QAction *o7 = action(QStringLiteral("AHelp_murnyomb_07pgm"));
    d7->setEnabled(false);
    o7->setEnabled(false);
    d7->setVisible(false);
    o7->setVisible(false);
    if (!manualPath(programDir_, kManualD7).isEmpty()) {
        d7->setEnabled(true);
        d7->setVisible(true);
        secondManual_ = d7;
    } else if (!manualPath(programDir_, kManual07).isEmpty()) {
        o7->setEnabled(true);
        o7->setVisible(true);
        secondManual_ = o7;
    } else {
        secondManual_ = nullptr;
    }
}

void TMainForm::AHelp_AboutExecute()
{
    TFormVerInfo dlg(this);
    dlg.exec();
}

// ---- Options ---------------------------------------------------------------------------

void TMainForm::Option_DefaultDirectory()
{
    {
        TDefDirectory dlg(0, this);
        dlg.exec();
    }
    state().WriteDefaultDir();
}

void TMainForm::Option_AsciiTable()
{
    {
        TAsciiTableForm dlg(this);
        dlg.exec();
    }
    TAsciiTableForm::ReloadJobTable(state());
}

void TMainForm::Option_KanjiTable()
{
    {
        TKanjiTableForm dlg(this);
        dlg.exec();
    }
    TKanjiTableForm::ReloadJobTable(state());
}

// ---- start-up ---------------------------------------------------------------------------

void TMainForm::StartUpOpen(const QStringList &arguments) { jobs_->StartUpOpen(arguments); }

void TMainForm::ShowWhatsNew()
{
    const QString file = QDir(programDir_).filePath(QStringLiteral("orvik_whats_new.rtf"));
    if (!QFileInfo::exists(file))
        return;
    bool suppress = state().WhatsNewSuppressed();
    if (!suppress) {
        TNewSetupListForm dlg(file, this);
        dlg.exec();
        suppress = dlg.notShowAgain();
    }
    state().SetWhatsNewSuppressed(suppress);
}

// ---- window state -----------------------------------------------------------------------

void TMainForm::FormPlacement1SavePlacement(const QString &iniPath)
{
    if (iniPath.isEmpty())
        return;
    common::IniDocument ini;
    ini.load(iniPath);
    const QRect g = normalGeometry();
    ini.setValue("TMainForm", "Left", str(g.x()));
    ini.setValue("TMainForm", "Top", str(g.y()));
    ini.setValue("TMainForm", "Width", str(g.width()));
    ini.setValue("TMainForm", "Height", str(g.height()));
    ini.setValue("TMainForm", "State", isMaximized() ? "2" : isMinimized() ? "1" : "0");
    ini.save(iniPath);
}

void TMainForm::FormPlacement1RestorePlacement(const QString &iniPath)
{
    common::IniDocument ini;
    if (iniPath.isEmpty() || !ini.load(iniPath) || !ini.value("TMainForm", "Width"))
        return;
    auto num = [&](const char *key, int def) {
        bool ok = false;
        const int v = QString::fromStdString(ini.readString("TMainForm", key)).toInt(&ok);
        return ok ? v : def;
    };
    const QRect g(num("Left", x()), num("Top", y()), num("Width", width()), num("Height", height()));
    if (g.width() > 100 && g.height() > 100) {
        resize(g.size());
        move(g.topLeft());
    }
    if (num("State", 0) == 2)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainForm::SaveFormStorage()
{
    const QString ini = qpath(state().ProgramIni);
    common::IniDocument doc;
    doc.load(ini);
    doc.setValue("TMainForm", "Panel1.Width", str(panel1_->width()));
    doc.setValue("TMainForm", "Split.Left", str(split_->sizes().value(0)));
    for (QToolBar *bar : toolBars_) {
        const std::string key = bar->objectName().toStdString();
        doc.setValue("TMainForm", key + ".Top", str(bar->y()));
        doc.setValue("TMainForm", key + ".Left", str(bar->x()));
    }
    doc.save(ini);
}

void TMainForm::RestoreFormStorage()
{
    common::IniDocument doc;
    if (!doc.load(qpath(state().ProgramIni)))
        return;
    auto num = [&](const std::string &key, int def) {
        bool ok = false;
        const int v = QString::fromStdString(doc.readString("TMainForm", key)).toInt(&ok);
        return ok ? v : def;
    };
    const int width = num("Panel1.Width", -1);
    if (width > 0)
        split_->setSizes({width, std::max(1, split_->sizes().value(1))});
    // Tool bars in rows by their stored top, left to right within a row.
    struct Place { int top, left; QToolBar *bar; };
    std::vector<Place> places;
    for (QToolBar *bar : toolBars_) {
        const std::string key = bar->objectName().toStdString();
        if (!doc.value("TMainForm", key + ".Top"))
            return;   // never stored: the bars keep their first arrangement
        places.push_back({num(key + ".Top", 0), num(key + ".Left", bar->x()), bar});
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const Place &a, const Place &b) { return std::tie(a.top, a.left) < std::tie(b.top, b.left); });
    for (QToolBar *bar : toolBars_)
        removeToolBar(bar);
    int row = places.empty() ? 0 : places.front().top;
    for (const Place &p : places) {
        if (p.top > row) {
            addToolBarBreak(Qt::TopToolBarArea);
            row = p.top;
        }
        addToolBar(Qt::TopToolBarArea, p.bar);
        p.bar->show();
    }
}

// ---- Window menu ---------------------------------------------------------------------------

void TMainForm::tileHorizontally()
{
    QList<QMdiSubWindow *> wins;
    for (QMdiSubWindow *w : mdi_->subWindowList())
        if (!w->isMinimized() && w->isVisible())
            wins << w;
    if (wins.isEmpty())
        return;
    const QRect area = mdi_->viewport()->rect();
    const int h = area.height() / int(wins.size());
    for (int i = 0; i < wins.size(); ++i) {
        wins[i]->showNormal();
        wins[i]->setGeometry(0, i * h, area.width(), h);
    }
}

void TMainForm::tileVertically()
{
    QList<QMdiSubWindow *> wins;
    for (QMdiSubWindow *w : mdi_->subWindowList())
        if (!w->isMinimized() && w->isVisible())
            wins << w;
    if (wins.isEmpty())
        return;
    const QRect area = mdi_->viewport()->rect();
    const int w = area.width() / int(wins.size());
    for (int i = 0; i < wins.size(); ++i) {
        wins[i]->showNormal();
        wins[i]->setGeometry(i * w, 0, w, area.height());
    }
}

void TMainForm::arrangeIcons()
{
    // Minimized windows in a row along the bottom of the area.
    const QRect area = mdi_->viewport()->rect();
    int x = 0;
    for (QMdiSubWindow *w : mdi_->subWindowList()) {
        if (!w->isMinimized())
            continue;
        const QSize s = w->size();
        if (x + s.width() > area.width())
            x = 0;
        w->move(x, area.height() - s.height());
        x += s.width();
    }
}

void TMainForm::minimizeAll()
{
    for (QMdiSubWindow *w : mdi_->subWindowList())
        w->showMinimized();
}

void TMainForm::updateWindowMenu()
{
    for (QAction *a : windowListActions_) {
        windowMenu_->removeAction(a);
        a->deleteLater();
    }
    windowListActions_.clear();
    const QList<QMdiSubWindow *> wins = mdi_->subWindowList();
    if (wins.isEmpty())
        return;
    windowListActions_ << windowMenu_->addSeparator();
    int n = 1;
    for (QMdiSubWindow *w : wins) {
        QAction *a = windowMenu_->addAction(QStringLiteral("&%1 %2").arg(n++).arg(escapeAmpersands(w->windowTitle())));
        a->setCheckable(true);
        a->setChecked(w == mdi_->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, w] { mdi_->setActiveSubWindow(w); });
        windowListActions_ << a;
    }
}

// ---- ending ------------------------------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (closing_) {
        event->accept();
        return;
    }
    closing_ = true;
    jobs_->AFile_CloseExecute();
    PFormClose();
    event->accept();
}

void TMainForm::PFormClose()
{
    HelpSystem::instance().quit();
    if (jobs_->JobOpen())
        FormPlacement1SavePlacement(qpath(state().EdfIniPath));   // an editor refused to close
    else
        FormPlacement1SavePlacement(qpath(state().ProgramIni));
    SaveFormStorage();
}

} // namespace orvik
