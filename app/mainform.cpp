#include "mainform.h"

#include "app/core/codepagenote.h"
#include "app/core/corefiles.h"
#include "app/core/jobtables.h"
#include "app/dialogs/asciitableform.h"
#include "app/dialogs/bmpfileresizeform.h"
#include "app/dialogs/directoryform.h"
#include "app/dialogs/kanjitableform.h"
#include "app/dialogs/newsetuplistform.h"
#include "app/dialogs/plulistform.h"
#include "app/dialogs/verinfoform.h"
#include "app/formtext.h"
#include "app/helpform.h"
#include "app/helpsystem.h"
#include "app/toolicons.h"
#include "app/job/editorbase.h"
#include "app/job/jobcontroller.h"
#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"
#include "common/ui/takennotice.h"
#include "common/ui/errorbox.h"
#include "controls/cutesplitter.h"
#include "controls/readerfocus.h"
#include "controls/statusprogressbar.h"
#include "controls/stringgridex.h"
#include "common/texttable.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrinter>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <map>

namespace orvik {

namespace {

TMainForm *g_mainForm = nullptr;

// The manuals of the Help menu, in the "HELP" folder beside the program.
constexpr const char *kManualFirst = "MURNKUMBVESHKAZ_PGM.HLP";
constexpr const char *kManualD7 = "MURNYOMBD7_PGM.HLP";
constexpr const char *kManual07 = "MURNYOMB07_PGM.HLP";

// The tree panel as wide as the widest caption of the editor tree, its
// collapsed groups' entries too (indented as they show when opened), with
// room for the frame and a vertical scroll bar; never under 160 pixels, and
// never over a sixth of the main window, so the workspace keeps room for the
// widest editor beside its key sheet (a name cut there shows whole in its
// tool tip).
void FitTreePanel(QTreeWidget *tree, QSplitter *split, int windowWidth)
{
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.font = tree->font();
    option.fontMetrics = QFontMetrics(tree->font());
    const int icon = tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
    option.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(icon, icon);
    const QAbstractItemModel *model = tree->model();
    int widest = 0;
    std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &parent, int depth) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            widest = std::max(widest, depth * tree->indentation() + tree->itemDelegate()->sizeHint(option, index).width());
            walk(index, depth + 1);
        }
    };
    walk(QModelIndex(), tree->rootIsDecorated() ? 1 : 0);
    const int fitted = widest + 2 * tree->frameWidth() + tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
    const int width = std::max(160, std::min(fitted, windowWidth / 6));
    const QList<int> sizes = split->sizes();
    if (sizes.size() == 2 && sizes[0] != width)
        split->setSizes({width, std::max(1, sizes[0] + sizes[1] - width)});
}

// The editing commands that follow the open editor windows.
constexpr const char *kEditingCommands[] = {
    "ASearch_FindNew", "ASearch_FindNext", "ASearch_FindPrevius", "APrint_Print", "APrint_Preview",
    "AToolBar_First", "AToolBar_Last", "AToolBar_PgUp", "AToolBar_PgDn",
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

// What saves or sends the job: none while it is open read-only.
// A read-only job is saved only under another name (Save As stays).
constexpr const char *kWritesJob[] = {"AFile_Save", "Menu_SendEdf"};
constexpr const char *kSendEdfMenu = "Menu_SendEdf";

// Pale blue of the form and the tree (blue-green-red word $FFE1DC).
const QColor kFormColour(0xDC, 0xE1, 0xFF);

using corefiles::bytesPath;
using corefiles::qpath;

QString escapeAmpersands(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

QString manualPath(const QString &programDir, const char *file)
{
    QString found;
    if (common::FindPathNoCase(programDir, QStringLiteral("HELP/") + QLatin1String(file), found))
        return found;
    return QString();
}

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
    HelpSystem::instance().setViewer([this](const QString &file) { return helpForm()->ShowPage(file); });
    state().ReportSettingsFault = [this](const std::string &text) {
        common::ui::DialogService::error(this, common::ui::ErrorBoxCaption(), QString::fromLocal8Bit(text.c_str()));
    };
    state().PFormCreate(bytesPath(programDir));

    // A screen reader hears each focus move once.
    controls::InstallReaderFocusFilter();
    createActions();
    createMenus();
    createToolBars();
    // Save & Send All has no command of its own: it stays in the menu and on
    // the tool bar, never enabled.
    action(QStringLiteral("AComm_SaveSendAll"))->setEnabled(false);
    createCentre();
    createStatusBar();
    // A text a box refused whole: beside the beep, the message panel says why,
    // until the user's next key, click, drop or input method's text, or the
    // keyboard's move to another control.
    common::ui::SetRefusalNotice([this](common::ui::Refusal why) {
        if (QLabel *panel = statusPanel(2)) {
            panel->setText(common::ui::RefusalWord(why));
            panel->setToolTip(panel->text());
            // It tells of this input only: the user's next one takes it away.
            clearOnNextInput(panel, true);
        }
    });
    // A change a box takes, also one with no key (an accessibility set), ends the word.
    common::ui::SetTakenNotice([this] {
        if (QLabel *panel = statusPanel(2))
            clearRefusalWhenTaken(panel);
    });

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
    wireHelp();
    wireSearchAndPrint();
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

    // The designed 786 x 551 is the least; on a first start the window takes
    // 80 % of the screen each way, centred, so the editor windows have room.
    // A screen with less room than the designed size (a small one, or one at
    // 200 %) gets the window fitted into its available area, as a stored
    // placement is: its menu bar and status bar stay on the screen.
    QSize size(786, 551);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        size = size.expandedTo(QSize(avail.width() * 4 / 5, avail.height() * 4 / 5));
        QRect centred(QPoint(0, 0), size);
        centred.moveCenter(avail.center());
        placeFitted(centred);
    } else {
        resize(size);
    }
    RestoreFormStorage();
    FormPlacement1RestorePlacement(qpath(state().ProgramIni));
}

TMainForm::~TMainForm()
{
    // The children go after this body, as a plain widget's: a signal they
    // send on the way (the workspace's window activated as its windows
    // close) must reach no handler of the main window any more.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
    disconnect(qApp, nullptr, this, nullptr);
    HelpSystem::instance().setViewer(nullptr);
    state().Progress = ProgressSink();   // the bar goes with the window
    state().ReportSettingsFault = nullptr;
    common::ui::SetRefusalNotice(nullptr);
    common::ui::SetTakenNotice(nullptr);
    if (g_mainForm == this)
        g_mainForm = nullptr;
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
        // What was said of another job's send is not this one's. A job whose
        // names the program's code page cannot show names the setting.
        showSendReport(orvik::KanjiCodePageShortNote(), orvik::KanjiCodePageNote());
        RestoreFont();
        const QString readOnly = jobs_->JobReadOnly() ? QStringLiteral(" ") + FormText(10, 241, 25) : QString();
        setWindowTitle(baseCaption_ + QStringLiteral(" - ") + fileName + readOnly);
        SaveEdfName(fileName);
    });
    // On a first start (no width kept in the settings) the tree panel takes
    // the open job's widest caption; a width the user drags the splitter to,
    // or one a later start restores, stays.
    auto treeWidthKept = std::make_shared<bool>(false);
    {
        common::IniDocument doc;
        *treeWidthKept = doc.load(qpath(state().ProgramIni)) && doc.value("TMainForm", "Panel1.Width");
    }
    connect(split_, &QSplitter::splitterMoved, this, [treeWidthKept] { *treeWidthKept = true; });
    connect(jobs_, &job::JobController::jobOpened, this, [this, treeWidthKept] {
        if (!*treeWidthKept)
            FitTreePanel(tree_, split_, width());
    });
    connect(jobs_, &job::JobController::jobClosed, this, [this] {
        applyJobState(JobKind::None);
        statusPanel(0)->clear();
        showSendReport(QString(), QString());
        setWindowTitle(baseCaption_);
        SaveFormStorage();
    });
    connect(jobs_, &job::JobController::editingCommandsEnabled, this, &TMainForm::setEditingCommandsEnabled);
    connect(jobs_, &job::JobController::bmpEntryEnabled, this, &TMainForm::setBmpEntryEnabled);
    connect(jobs_, &job::JobController::columnOptionEnabled, this, [this](bool on) {
        action(QStringLiteral("AOption_Column"))->setEnabled(on);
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

// ---- enable rules ---------------------------------------------------------------

void TMainForm::applyJobState(JobKind kind)
{
    const bool job = kind != JobKind::None;
    const bool single = kind != JobKind::MultiSite;
    menu(QStringLiteral("Menu_Edit"))->menuAction()->setEnabled(job);
    menu(QStringLiteral("Menu_Search"))->menuAction()->setEnabled(job);
    for (const char *n : kJobOnly)
        action(QLatin1String(n))->setEnabled(job);
    const bool readOnly = job && jobs_->JobReadOnly();
    for (const char *n : kWritesJob)
        if (readOnly)
            action(QLatin1String(n))->setEnabled(false);
    // A job open read-only only because this user may not replace its files
    // is sent as it is on disk.
    action(QLatin1String(kSendEdfMenu))->setEnabled(!readOnly || jobs_->JobSendable());
    action(QStringLiteral("AOption_Column"))->setEnabled(job);
    action(QStringLiteral("AOption_BMP"))->setEnabled(true);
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
    state().SaveEdfName(bytesPath(path));
    RestoreEdfName();
}

void TMainForm::FileItemClickJob(int item)
{
    const QString path = action(QStringLiteral("AFile_Item%1").arg(item))->data().toString();
    // An entry whose stored path is missing reports "File Not Found" too.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        common::ui::DialogService::error(this, baseCaption_, path + QLatin1Char('\n') + FormText(10, 901, 120));
        return;
    }
    job::JobWidgets widgets;
    widgets.mainWindow = this;
    widgets.mdiArea = mdi_;
    widgets.editTree = tree_;
    const job::KeyboardThroughJobChange keyboard(widgets);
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
    auto bind = [this](QAction *entry, int item) {
        const QString text = FormText(10, 1, item);
        entry->setEnabled(true);
        entry->setVisible(true);
        entry->setText(text);
        entry->setToolTip(text);
        entry->setStatusTip(text);
        secondManual_ = entry;
    };
    if (!manualPath(programDir_, kManualD7).isEmpty()) {
        bind(d7, 187);
    } else if (!manualPath(programDir_, kManual07).isEmpty()) {
        bind(o7, 186);
    } else {
        secondManual_ = nullptr;
    }
}

void TMainForm::wireHelp()
{
    auto on = [this](const char *name, auto handler) {
        connect(action(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    on("AHelp_MurnKumbVesh_pgm",
       [this] { HelpSystem::instance().showManual(manualPath(programDir_, kManualFirst)); });
    on("AHelp_murnyomb_d7pgm", [this] { HelpSystem::instance().showManual(manualPath(programDir_, kManualD7)); });
    on("AHelp_murnyomb_07pgm", [this] { HelpSystem::instance().showManual(manualPath(programDir_, kManual07)); });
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

void TMainForm::Option_PluList()
{
    if (!state().JobOpen)
        return;
    {
        std::unique_ptr<TEditPluListForm> dlg(TEditPluListForm::CreateByKind(this, 1));
        dlg->PlaceOnScreen(std::clamp(20 * dlg->PluDataGrid()->RowCount() + 100, 600, 800));
        dlg->setWindowTitle(common::FormText(10, 202, 1));
        dlg->exec();
    }
    // Kept in the job's .ini whether the dialog was confirmed or not.
    state().WritePluColumnList();
}

void TMainForm::Option_BMP()
{
    TBMPFileResizeForm dlg(this);
    dlg.exec();
}

void TMainForm::Option_AsciiTable()
{
    const CharMaps before = jobTables().Chars;
    {
        TAsciiTableForm dlg(this);
        dlg.exec();
    }
    TAsciiTableForm::ReloadJobTable(state());
    showJobThroughNewMaps(before);
}

void TMainForm::Option_KanjiTable()
{
    const CharMaps before = jobTables().Chars;
    {
        TKanjiTableForm dlg(this);
        dlg.exec();
    }
    TKanjiTableForm::ReloadJobTable(state());
    showJobThroughNewMaps(before);
}

void TMainForm::showJobThroughNewMaps(const CharMaps &before)
{
    // The job's maps changed (written by the window, or taken from the file
    // another program wrote): every open window shows its names through
    // them; a name its user did not edit keeps the bytes it was read with.
    if (!state().JobOpen || jobTables().Chars.SameMaps(before))
        return;
    // The job's lists (the choice boxes, the names a window shows of other
    // records) hold names made through the old maps.
    RemakeJobDataLists();
    for (job::EditorBase *e : jobs_->EditorWindows())
        e->ShowJobAsItStands();
}

// ---- start-up ---------------------------------------------------------------------------

void TMainForm::StartUpOpen(const QStringList &arguments, const QString &startFolder)
{
    jobs_->StartUpOpen(arguments, startFolder);
}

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

// ---- ending ------------------------------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (closing_) {
        event->accept();
        return;
    }
    closing_ = true;
    jobs_->AFile_CloseExecute();
    if (jobs_->JobOpen()) {
        // An editor kept the job open (its question answered Cancel): the
        // program goes on with the job and its windows as they are.
        closing_ = false;
        event->ignore();
        return;
    }
    PFormClose();
    event->accept();
}

THelpForm *TMainForm::helpForm()
{
    if (!helpForm_)
        helpForm_ = new THelpForm(this, qpath(state().ProgramIni));
    return helpForm_;
}

void TMainForm::PFormClose()
{
    HelpSystem::instance().quit();
    if (helpForm_)
        helpForm_->close();
    if (jobs_->JobOpen())
        FormPlacement1SavePlacement(qpath(state().EdfIniPath));   // an editor refused to close
    else
        FormPlacement1SavePlacement(qpath(state().ProgramIni));
    SaveFormStorage();
}

} // namespace orvik
