#include "app/job/jobcontroller.h"

#include "app/core/corefiles.h"
#include "app/core/edffile.h"
#include "app/core/jobopen.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/merge.h"
#include "app/job/editmenu.h"
#include "app/job/genericeditor.h"
#include "comm/varrow.h"
#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/texttable.h"
#include "common/ui/dialogservice.h"
#include "common/ui/errorbox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>
#include <QTreeWidget>

#include <sys/stat.h>

#include <array>
#include <exception>
#include <map>

namespace job {

namespace {

using common::ui::DialogService;

constexpr int kEntryRole = Qt::UserRole + 1;  // TActionA* of an entry node
constexpr int kIconRole = Qt::UserRole + 2;   // icon index of the node

constexpr int kResultEditorOpen = 901;
constexpr int kResultNoModel = 904;
constexpr int kResultCancelled = 902;
constexpr int kErrorMissingCode = 34;
constexpr int kResultFileError = 102;

using orvik::corefiles::bytesPath;
using orvik::corefiles::qpath;

QString withExt(const QString& path, const char* ext)
{
    return qpath(orvik::ChangeFileExt(bytesPath(path), ext));
}

bool isLargeSeries(int model) { return model >= 200 && model <= 399; }

// Text-table caption with the built-in text as fallback.
QString tableText(int section, int form, int item, const char* fallback)
{
    if (item > 0) {
        QString t = common::FormText(uint16_t(section), form, item);
        if (!t.isEmpty())
            return t;
    }
    return QString::fromLatin1(fallback);
}

int paraInt(int number)
{
    bool ok = false;
    int v = QString::fromStdString(orvik::GetParaText(number)).trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The tree's image list: 1/2 EDF collapsed/expanded, 4/5 group collapsed/
// expanded, 5 editor closed, 6 editor open (made once; icons are costly).
const QIcon& treeIcon(int index)
{
    static const std::array<QIcon, 8> icons = [] {
        QStyle* st = QApplication::style();
        std::array<QIcon, 8> a;
        a[0] = st->standardIcon(QStyle::SP_DirLinkIcon);
        a[1] = st->standardIcon(QStyle::SP_DirClosedIcon);
        a[2] = st->standardIcon(QStyle::SP_DirOpenIcon);
        a[3] = st->standardIcon(QStyle::SP_DirLinkIcon);
        a[4] = st->standardIcon(QStyle::SP_DirIcon);
        a[5] = st->standardIcon(QStyle::SP_FileIcon);
        a[6] = st->standardIcon(QStyle::SP_DialogApplyButton);
        a[7] = a[0];
        return a;
    }();
    return icons[size_t(index >= 0 && index < 8 ? index : 0)];
}

void setNodeIcon(QTreeWidgetItem* node, int index)
{
    if (node->data(0, kIconRole).toInt() == index && !node->icon(0).isNull())
        return;
    node->setData(0, kIconRole, index);
    node->setIcon(0, treeIcon(index));
}

// The Windows filter text "desc|pattern|desc|pattern" as a Qt filter.
QString qtFilter(const QString& windowsFilter)
{
    QStringList parts = windowsFilter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    return out.join(QStringLiteral(";;"));
}

QString fileFilter()
{
    return qtFilter(tableText(10, 2, 1,
        "ECR Data File(*.EDF)|*.edf|Varnel ECR Preset Data File(*.LED)|*.led|Site Group File(*.SGP)|*.sgp"));
}

QString withDefaultExt(const QString& name)
{
    return QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".edf") : name;
}

// A job's path as every part of the program keeps it: absolute and clean, so
// the Edit entries, the window list, the job's .ini and the recent list all
// see one spelling. A relative name is read against base (default: the
// current folder).
QString absoluteJobPath(const QString& name, const QString& base = QString())
{
    if (name.isEmpty())
        return name;
    const QString full = base.isEmpty() || QFileInfo(name).isAbsolute() ? QFileInfo(name).absoluteFilePath()
                                                                          : QDir(base).absoluteFilePath(name);
    return QDir::cleanPath(full);
}

bool sameFile(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    struct stat sa {}, sb {};
    if (::stat(bytesPath(a).c_str(), &sa) == 0 && ::stat(bytesPath(b).c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

const char* const kTouchClasses[] = {
    "TEditTouchTovelReg", "TEditTouchTovelXZ1Z2", "TEditTouchTovelSignOn",
    "TEditTouchTovelCondiment", "TEditTouchTovelLookUp", "TEditTouchTovelReg2",
    "TEditTouchTovelTablePlan", "TEditTouchTovelLookUp2", "TEditTouchColor"};
// Touch editors searched when a button editor is busy.
const char* const kTouchSearch[] = {
    "TEditTouchTovelReg", "TEditTouchTovelSignOn", "TEditTouchTovelCondiment",
    "TEditTouchTovelLookUp", "TEditTouchTovelReg2", "TEditTouchTovelLookUp2"};

// The keyboard and touch families show a key-image window beside them.
bool hasKeyImage(const EditorClass& cls)
{
    std::string_view f = cls.family;
    return f == "TEditKeyForm" || f == "TEditKeyVesh3Form" || f == "TEditKeyKelvForm" ||
           f == "TEditTouchTovelForm";
}

// Classes whose window takes the button-editor flag while open.
bool setsButtonFlag(const EditorClass& cls, bool pluGFieldUsed)
{
    std::string_view n = cls.name;
    if (n == "TEditPluKelvForm" || n == "TEditGraphicButtonForm")
        return true;
    if (std::string_view(cls.family) == "TEditTouchTovelForm" && pluGFieldUsed)
        return cls.index == 0 || cls.index == 2 || cls.index == 3 || cls.index == 4 ||
               cls.index == 5 || cls.index == 7;
    return false;
}

// Template -> class name for the openers that follow the common rule.
const std::map<std::string, std::string>& commonRule()
{
    static const std::map<std::string, std::string> m = [] {
        std::map<std::string, std::string> r;
        for (const EditorClass& c : EditorClasses())
            if (c.templateAction[0])
                r.emplace(c.templateAction, c.name);  // first class of a template wins
        return r;
    }();
    return m;
}

}  // namespace

struct JobController::Impl {
    JobController* q = nullptr;
    JobWidgets w;
    QString programDir;
    JobHooks hooks;
    CommCalls calls = CommCalls::Exports();
    std::map<std::string, QAction*> templates;  // template and group actions
    QList<TActionA*> entries;
    int waitCount = 0;
    std::unique_ptr<QLockFile> instanceLock;
    bool lockTried = false;
    QString placementIni;  // the .ini the open job's windows were restored from
    EditorBase* btnOwner = nullptr;             // the window that set BtnEditorOpen
    std::map<EditorBase*, QPointer<QMdiSubWindow>> keyImages;  // editor -> its key-image window

    QString caption(const char* templ) const
    {
        auto it = templates.find(templ);
        return it == templates.end() ? QString() : it->second->text();
    }
    QMdiSubWindow* subOf(const EditorBase* e) const
    {
        for (QMdiSubWindow* s : w.mdiArea->subWindowList())
            if (s->widget() == e)
                return s;
        return nullptr;
    }
    // MDI children, index 0 the front window.
    QList<QMdiSubWindow*> children() const
    {
        QList<QMdiSubWindow*> list;
        if (!w.mdiArea)
            return list;
        const QList<QMdiSubWindow*> stack = w.mdiArea->subWindowList(QMdiArea::StackingOrder);
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            list << *it;
        return list;
    }
    static EditorBase* editorOf(QMdiSubWindow* s) { return s ? qobject_cast<EditorBase*>(s->widget()) : nullptr; }

    int modelSelect()
    {
        if (hooks.modelSelect)
            return hooks.modelSelect();
        return ecr_ModelSelect(w.mainWindow ? intptr_t(w.mainWindow->winId()) : 0);
    }
    QString paraFile(int model)
    {
        if (hooks.paraFileName)
            return hooks.paraFileName(model);
        char buf[256] = {};
        return ecr_Get_ParaFileName(model, buf, 255) == 0 ? QFile::decodeName(buf) : QString();
    }
    QString initDataFile(int model)
    {
        if (hooks.initDataFileName)
            return hooks.initDataFileName(model);
        char buf[256] = {};
        return ecr_Get_InitDataFileName(model, buf, 255) == 0 ? QFile::decodeName(buf) : QString();
    }
    void progress(int pos, int max)
    {
        if (hooks.progress)
            hooks.progress(pos, max);
    }
    // The status-bar progress bar as a range and a position.
    orvik::MergeProgress progressBar()
    {
        orvik::MergeProgress bar;
        if (!hooks.progress)
            return bar;
        auto maxv = std::make_shared<int>(0);
        bar.setRange = [this, maxv](int, int max) { *maxv = max; progress(0, max); };
        bar.setPosition = [this, maxv](int pos) { progress(pos, *maxv); };
        return bar;
    }
};

namespace {
// Rewrites of a job's files that died left their temporary files: those that
// no live writer holds go when the job opens.
void removeStaleTemporaries(const std::vector<orvik::EdfListEntry>& list)
{
    for (const orvik::EdfListEntry& e : list) {
        const QFileInfo edf(qpath(e.path));
        QStringList names{edf.fileName()};
        for (const char* ext : {".mod", ".sed", ".~ed", ".ini", ".pnt", ".ecm", ".kcm"})
            names << QFileInfo(withExt(edf.filePath(), ext)).fileName();
        common::RemoveStaleTempFiles(edf.absolutePath(), names);
    }
}

// Once the job is open, a kanji map taken from the program folder's
// "kanji.dat" is kept as the job's own .kcm.
void keepKanjiMap(const QString& programDir)
{
    orvik::JobState& st = orvik::jobState();
    if (st.KanjiMode != 1)
        return;
    const std::string& map = orvik::jobTables().Chars.KanjiTable();
    const QString kcm = qpath(st.KcmPath);
    if (!map.empty() && !QFile::exists(kcm) && QFile::exists(programDir + QStringLiteral("/kanji.dat"))) {
        QFile out(kcm);
        if (out.open(QIODevice::WriteOnly))
            out.write(map.data(), qint64(map.size()));
    }
}
}  // namespace

// ---------------------------------------------------------------------------

JobController::JobController(const JobWidgets& widgets, const QString& programDir, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>())
{
    d->q = this;
    d->w = widgets;
    d->programDir = programDir;
    for (const TemplateDef& t : TemplateDefs()) {
        auto* a = new QAction(tableText(10, 1, t.item, t.caption), this);
        a->setObjectName(QString::fromLatin1(t.name));
        a->setVisible(t.visible);
        d->templates[t.name] = a;
    }
    for (const GroupDef& g : GroupDefs()) {
        auto* a = new QAction(tableText(10, 1, g.item, g.caption), this);
        a->setObjectName(QString::fromLatin1(g.name));
        d->templates[g.name] = a;
    }
    if (QTreeWidget* tree = d->w.editTree) {
        tree->setHeaderHidden(true);
        tree->setRootIsDecorated(false);
        tree->setIndentation(19);
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
            if (auto* e = item ? item->data(0, kEntryRole).value<TActionA*>() : nullptr)
                if (e->isEnabled())
                    ExecuteEntry(e);
        });
        auto iconStep = [](QTreeWidgetItem* node, int step) {
            if (!node->data(0, kEntryRole).value<TActionA*>())
                setNodeIcon(node, node->data(0, kIconRole).toInt() + step);
        };
        connect(tree, &QTreeWidget::itemExpanded, this, [iconStep](QTreeWidgetItem* n) { iconStep(n, 1); });
        connect(tree, &QTreeWidget::itemCollapsed, this, [iconStep](QTreeWidgetItem* n) { iconStep(n, -1); });
        tree->installEventFilter(this);
    }
    CloseMenuTree();
}

JobController::~JobController() = default;

void JobController::setHooks(const JobHooks& hooks) { d->hooks = hooks; }

void JobController::setCommCalls(const CommCalls& calls) { d->calls = calls; }

const CommCalls& JobController::commCalls() const { return d->calls; }

int JobController::SelectModel() { return d->modelSelect(); }

QString JobController::ParaFileName(int model) { return d->paraFile(model); }

QString JobController::InitDataFileFor(int model) { return d->initDataFile(model); }

bool JobController::JobOpen() const { return orvik::jobState().JobOpen; }
int JobController::ModelCode() const { return orvik::jobState().ModelCode; }
QString JobController::EdfPath() const { return qpath(orvik::jobState().EdfPath); }
QMdiArea* JobController::MdiArea() const { return d->w.mdiArea; }
bool JobController::BtnEditorOpen() const { return orvik::jobState().BtnEditorOpen; }

void JobController::SetBtnEditorOpen(bool on)
{
    orvik::jobState().BtnEditorOpen = on;
    if (!on)
        d->btnOwner = nullptr;
}

bool JobController::HasRecordCode(int code) const
{
    return orvik::FindParaIndex(orvik::jobTables().Para, code) >= 0;
}

bool JobController::refuseSiteFile(const QString& fileName)
{
    if (QFileInfo(fileName).suffix().toLower() != QLatin1String("sgp"))
        return false;
    // Site files open as multi-site jobs, which this version does not offer.
    DialogService::information(d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                               tr("Multi-site jobs are not available yet."));
    return true;
}

// --- Wait cursor -------------------------------------------------------------

void JobController::StartWait()
{
    if (d->waitCount == 0)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    ++d->waitCount;
}

void JobController::StopWait()
{
    if (d->waitCount <= 0)
        return;
    if (--d->waitCount == 0)
        QApplication::restoreOverrideCursor();
}

// --- File New / Open / Close / Save ----------------------------------------------

void JobController::AFile_NewExecute()
{
    orvik::JobState& st = orvik::jobState();
    int model = d->modelSelect();
    if (model == 201) {
        DialogService::error(d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                             tableText(10, 901, 111, "This function is not available in this ECR."));
        model = 0;
    }
    if (model <= 0)
        return;
    QString start = qpath(st.DialogFolder("SaveDialog", "File_New"));
    QString name = DialogService::saveFileName(d->w.mainWindow, QString(), start, fileFilter());
    if (!name.isEmpty()) {
        name = absoluteJobPath(withDefaultExt(name));
        QString init = d->initDataFile(model);
        if (!init.isEmpty())
            common::CopyFileIfExists(init, name);
        int r = OpenJob(name);
        if (r != 0) {
            if (QFile::exists(name))
                QFile::remove(name);
        } else if (model < 200) {
            QString pnt = withExt(name, ".pnt");
            if (QFile::exists(pnt)) {
                common::IniWriteString("Ports", "FTP", "0", pnt);
                common::IniWriteString("Ports", "PCServer", "0", pnt);
            }
        }
        st.StoreDialogFolder("SaveDialog", "File_New", bytesPath(name));
    }
    emit columnOptionEnabled(true);
}

void JobController::AFile_OpenExecute()
{
    orvik::JobState& st = orvik::jobState();
    QString start = qpath(st.DialogFolder("OpenDialog", "File_Open"));
    QString name = DialogService::openFileName(d->w.mainWindow, QString(), start, fileFilter());
    if (name.isEmpty())
        return;
    OpenJob(name);
    st.StoreDialogFolder("OpenDialog", "File_Open", bytesPath(name));
}

int JobController::OpenJob(const QString& name)
{
    const QString fileName = absoluteJobPath(name);
    orvik::JobState& st = orvik::jobState();
    if (st.JobOpen) {
        AFile_CloseExecute();
        if (st.JobOpen)
            return kResultEditorOpen;
    }
    if (refuseSiteFile(fileName))
        return kResultCancelled;
    st.MultiSiteJob = false;
    st.PerEcrContents.clear();
    orvik::EdfListEntry item;
    item.path = bytesPath(fileName);
    item.data.Name = item.path;
    std::vector<orvik::EdfListEntry> list{item};

    int r = 0;
    try {
        // A job file that is there but cannot be read opens nothing.
        orvik::corefiles::checkReadable(item.path);
        r = File_Open(list);
    } catch (const std::exception& ex) {
        // A damaged job file: its file error is shown and no job stays open.
        while (d->waitCount > 0)
            StopWait();
        st.ClearJobFields();
        st.JobOpen = false;
        orvik::jobTables().Clear();
        DialogService::error(d->w.mainWindow, tableText(10, 1, 2, "Orvik"), QString::fromLocal8Bit(ex.what()));
        return kResultFileError;
    }
    if (r != 0) {
        common::ui::ShowErrorCode(r, d->w.mainWindow);
        return r;
    }
    // The job's side files are made only now that it is open: a failed or
    // cancelled open leaves nothing beside the chosen file.
    const QString pnt = withExt(fileName, ".pnt");
    if (!QFile::exists(pnt) && QFile::exists(qpath(st.ProgramIni)))
        orvik::JobState::CopyCommPortSetting(st.ProgramIni, bytesPath(pnt));
    int model = 0;
    if (orvik::ReadEDFStatus(model, item.path) == 0 && model < 200 && QFile::exists(pnt)) {
        // FTP and the PC server serve the large-register series only.
        common::IniWriteString("Ports", "FTP", "0", pnt);
        common::IniWriteString("Ports", "PCServer", "0", pnt);
    }
    keepKanjiMap(d->programDir);
    st.ReadPluColumnList();
    MenuModify();
    OpenMenuTree();
    d->placementIni = qpath(st.EdfIniPath);
    if (d->hooks.restorePlacement)
        d->hooks.restorePlacement(d->placementIni);
    RestoreMDIChildren(d->placementIni);
    emit jobOpened(fileName, QString::fromStdString(orvik::GetParaText(1000)));
    return 0;
}

int JobController::File_Open(const std::vector<orvik::EdfListEntry>& list)
{
    orvik::JobState& st = orvik::jobState();
    orvik::JobTables& tables = orvik::jobTables();
    if (File_Close() != 0)
        return kResultEditorOpen;
    StartWait();
    st.EdfPath = list.empty() ? std::string() : list.front().path;
    st.EdfList = list;
    st.DeriveJobPaths(st.EdfPath);
    removeStaleTemporaries(list);

    int r = 0;
    int model = 0;
    if (orvik::ReadEDFStatus(model, st.EdfPath) == 102) {
        model = d->modelSelect();
        r = model > 0 ? 0 : kResultNoModel;
    }
    st.ModelCode = r == 0 ? model : 0;
    if (r == 0) {
        st.ParaPath = bytesPath(d->paraFile(st.ModelCode));
        orvik::ProgressSink saved = st.Progress;
        if (d->hooks.progress) {
            orvik::MergeProgress bar = d->progressBar();
            st.Progress.setRange = bar.setRange;
            st.Progress.setPosition = bar.setPosition;
        }
        r = orvik::OpenJobTables();
        st.Progress = saved;
        d->progress(0, 0);
    } else {
        tables.Lists.Free();
        st.PluGFieldUsed = false;
    }
    if (r != 0) {
        st.ClearJobFields();
        st.ModelCode = 0;
        st.KanjiMode = 0;
        tables.Clear();
    } else {
        st.JobOpen = true;
        st.RestoreFont();
    }
    emit bmpEntryEnabled(isLargeSeries(st.ModelCode));
    if (r == 0 && HasRecordCode(612)) {
        try {
            orvik::FillTablePlan(st.EdfPath, st.ModelCode);
        } catch (const std::exception& ex) {
            // The job file stays as it was; the table plan editor shows what is there.
            DialogService::error(d->w.mainWindow, tableText(10, 1, 2, "Orvik"), QString::fromLocal8Bit(ex.what()));
        }
    }
    bool canada = r == 0 && orvik::GetParaText(1216) == "1";
    d->templates["AEdit_Tax_Gst"]->setText(canada ? tableText(10, 1, 196, "Canada Thresholds")
                                                  : tableText(10, 1, 133, "&GST Thresholds"));
    d->templates["AEdit_GSTmerchant"]->setText(canada ? tableText(10, 1, 197, "Merchant Message")
                                                      : tableText(10, 1, 125, "&GST Merchant"));
    StopWait();
    return r;
}

int JobController::File_Close()
{
    orvik::JobState& st = orvik::jobState();
    if (!st.JobOpen)
        return 0;
    StartWait();
    // The window list goes back where it was read from (after Save As the
    // new name's .ini is only for what the copy stores itself).
    if (d->hooks.savePlacement)
        d->hooks.savePlacement(d->placementIni);
    SaveMDIChildren(d->placementIni);
    QList<QMdiSubWindow*> subs = d->w.mdiArea ? d->w.mdiArea->subWindowList() : QList<QMdiSubWindow*>();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        try {
            (*it)->close();
        } catch (...) {
            // A window that fails while closing is left to the count below.
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    int left = d->w.mdiArea ? int(d->w.mdiArea->subWindowList().size()) : 0;
    if (left == 0) {
        st.JobOpen = false;
        orvik::jobTables().Clear();
        st.PntPath = st.ProgramIni;
        emit bmpEntryEnabled(true);
    }
    StopWait();
    return left;
}

void JobController::AFile_CloseExecute()
{
    orvik::JobState& st = orvik::jobState();
    if (File_Close() != 0)
        return;
    st.MultiSiteJob = false;
    CloseMDIFalse();
    CloseMenuTree();
    if (d->w.editMenu)
        d->w.editMenu->setEnabled(false);
    st.ModelCode = 0;
    emit jobClosed();
}

void JobController::AFile_SaveExecute() { File_Save(); }

bool JobController::File_Save()
{
    orvik::JobState& st = orvik::jobState();
    if (!st.JobOpen)
        return true;
    QList<QMdiSubWindow*> kids = d->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        EditorBase* e = Impl::editorOf(*it);
        if (!e || !(e->Class().tables & TblSave))
            continue;
        try {
            e->WriteModData();
        } catch (const std::exception& ex) {
            // The windows not yet visited write nothing and nothing is merged.
            DialogService::error(d->w.mainWindow, tableText(10, 1, 2, "Orvik"), QString::fromLocal8Bit(ex.what()));
            return false;
        }
    }
    return BuildSendFiles() == 0;
}

int JobController::BuildSendFiles()
{
    orvik::JobState& st = orvik::jobState();
    std::vector<std::string> edfs;
    for (const orvik::EdfListEntry& e : st.EdfList)
        edfs.push_back(e.path);
    StartWait();
    int r = orvik::BuildSendFiles(edfs, st.ModelCode, d->progressBar());
    d->progress(0, 0);
    StopWait();
    if (r != 0)
        common::ui::ShowErrorCode(r, d->w.mainWindow);
    return r;
}

QString JobController::InitDataFileName() const { return d->initDataFile(ModelCode()); }

int JobController::SendEditedData(const QString& sedFile)
{
    // The editor's window has written its edits; every pending edit of the
    // job goes into it and its send file, and what is pending goes out.
    (void)sedFile;
    if (!JobOpen())
        return 0;
    if (const int r = BuildSendFiles())
        return r;
    SendStep(d->calls, d->w.mainWindow).SendPendingData();
    return 0;
}

bool JobController::File_SaveAs(const QString& fileName)
{
    orvik::JobState& st = orvik::jobState();
    QString current = qpath(st.EdfPath);
    // The pending edits go into the job first, so the copy holds what the user
    // sees; when they cannot be saved there is nothing to copy.
    if (!File_Save())
        return false;
    if (sameFile(current, fileName))
        return true;
    StartWait();
    common::CopyFileIfExists(current, fileName);
    st.EdfPath = bytesPath(fileName);
    for (const char* ext : {".pnt", ".ecm", ".kcm"})
        common::CopyFileIfExists(withExt(current, ext), withExt(fileName, ext));
    st.EdfIniPath = bytesPath(withExt(fileName, ".ini"));
    StopWait();
    return true;
}

int JobController::SaveJobAs(const QString& name)
{
    const QString fileName = absoluteJobPath(name);
    if (refuseSiteFile(fileName))
        return kResultCancelled;
    // A failed save has shown its error; the job stays as it is.
    if (!File_SaveAs(fileName))
        return kResultFileError;
    return OpenJob(fileName);
}

void JobController::AFile_SaveAsExecute()
{
    orvik::JobState& st = orvik::jobState();
    QString start = qpath(st.DialogFolder("SaveDialog", "File_SaveAs"));
    QString name = DialogService::saveFileName(d->w.mainWindow, QString(), start, fileFilter());
    if (name.isEmpty())
        return;
    name = withDefaultExt(name);
    SaveJobAs(name);
    st.StoreDialogFolder("SaveDialog", "File_SaveAs", bytesPath(name));
}

void JobController::StartUpOpen(const QStringList& arguments, const QString& startFolder)
{
    QString name;
    for (const QString& a : arguments) {
        if (a.isEmpty())
            break;
        name += a;
    }
    name = absoluteJobPath(name, startFolder);
    if (!name.isEmpty() && QFileInfo(name).isFile())
        OpenJob(name);
    else
        QCoreApplication::processEvents();
    CleanTempFiles();
}

int JobController::CleanTempFiles()
{
    if (!d->lockTried) {
        d->lockTried = true;
        auto lock = std::make_unique<QLockFile>(d->programDir + QStringLiteral("/orvik.lck"));
        lock->setStaleLockTime(0);
        if (lock->tryLock(0))
            d->instanceLock = std::move(lock);
    }
    // Another instance still works with its temporary files.
    if (!d->instanceLock)
        return 0;
    return common::DeleteTempFiles(d->programDir);
}

// --- Edit menu and tree ------------------------------------------------------

QAction* JobController::TemplateAction(const QString& name) const
{
    auto it = d->templates.find(name.toStdString());
    return it == d->templates.end() ? nullptr : it->second;
}

QList<TActionA*> JobController::Entries() const
{
    QList<TActionA*> out;
    if (!d->w.editTree)
        return out;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* n) {
        if (auto* e = n->data(0, kEntryRole).value<TActionA*>())
            out << e;
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i));
    };
    for (int i = 0; i < d->w.editTree->topLevelItemCount(); ++i)
        walk(d->w.editTree->topLevelItem(i));
    return out;
}

void JobController::MenuModify()
{
    orvik::JobState& st = orvik::jobState();
    std::vector<int> codes;
    for (const orvik::TParaDat& p : orvik::jobTables().Para)
        codes.push_back(p.Code);
    std::vector<std::string> menuCodes = MenuCodes(codes, st.PerEcrContents);

    // Remove the previous job's entries.
    if (d->w.editTree)
        d->w.editTree->clear();
    if (d->w.editMenu) {
        for (QAction* a : d->w.editMenu->actions()) {
            d->w.editMenu->removeAction(a);
            if (QMenu* sub = a->menu())
                delete sub;  // takes its own entries' menu items along, not the entries
            else if (!qobject_cast<TActionA*>(a))
                delete a;
        }
    }
    qDeleteAll(d->entries);
    d->entries.clear();

    auto paraText = [](int n) { return orvik::GetParaText(n); };
    auto addEdf = [&](QMenu* parent, const std::vector<std::string>& edfCodes, const orvik::EdfListEntry& edf,
                      QTreeWidgetItem* edfNode) {
        const QString edfName = qpath(edf.path);
        const QString ecrName = st.MultiSiteJob ? qpath(edf.data.Name) : QString();
        auto addEntry = [&](QMenu* menu, QTreeWidgetItem* node, const std::string& templ) {
            QAction* t = d->templates[templ];
            auto* e = new TActionA(this);
            e->setObjectName(QString::fromStdString(templ));
            e->setText(t->text());
            e->setToolTip(t->toolTip());
            e->setStatusTip(t->statusTip());
            // An entry the menu hides still opens from the tree, so it stays an
            // enabled action (Qt disables hidden actions) and only the menu leaves it out.
            const bool inMenu = t->isVisible();
            e->setEnabled(!inMenu || t->isEnabled());
            e->setCheckable(true);
            e->EdfName = edfName;
            e->SrcName = QString::fromStdString(templ);
            e->EcrName = ecrName;
            connect(e, &QAction::triggered, this, [this, e]() {
                // Checked follows the window, not the click.
                e->setChecked(!e->isChecked());
                ExecuteEntry(e);
            });
            d->entries << e;
            if (menu && inMenu)
                menu->addAction(e);
            if (node) {
                auto* leaf = new QTreeWidgetItem(node);
                leaf->setText(0, QString::fromStdString(StripAccelerators(e->text().toStdString())));
                leaf->setData(0, kEntryRole, QVariant::fromValue(e));
                setNodeIcon(leaf, 5);
            }
        };
        for (const MenuNode& n : PlanEditMenu(edfCodes, paraText)) {
            if (n.kind == MenuNode::Separator) {
                if (parent)
                    parent->addSeparator();
            } else if (n.kind == MenuNode::Entry) {
                addEntry(parent, edfNode, n.name);
            } else {
                QAction* g = d->templates[n.name];
                QMenu* sub = parent ? parent->addMenu(g->text()) : nullptr;
                if (sub)
                    sub->menuAction()->setObjectName(QString::fromStdString(n.name));
                QTreeWidgetItem* gnode = nullptr;
                if (edfNode) {
                    gnode = new QTreeWidgetItem(edfNode);
                    gnode->setText(0, QString::fromStdString(StripAccelerators(g->text().toStdString())));
                    setNodeIcon(gnode, 4);
                }
                for (const MenuNode& c : n.children) {
                    if (c.kind == MenuNode::Separator) {
                        if (sub)
                            sub->addSeparator();
                    } else {
                        addEntry(sub, gnode, c.name);
                    }
                }
            }
        }
    };

    auto rootNode = [&](const QString& text) -> QTreeWidgetItem* {
        if (!d->w.editTree)
            return nullptr;
        auto* node = new QTreeWidgetItem(d->w.editTree);
        node->setText(0, text);
        setNodeIcon(node, 1);
        return node;
    };
    if (st.EdfList.empty())
        return;
    const orvik::EdfListEntry& first = st.EdfList.front();
    QTreeWidgetItem* firstNode = nullptr;
    if (!st.MultiSiteJob) {
        firstNode = rootNode(QFileInfo(qpath(first.path)).fileName());
        addEdf(d->w.editMenu, menuCodes, first, firstNode);
    } else {
        firstNode = rootNode(qpath(first.data.Name));
        QMenu* m = d->w.editMenu ? d->w.editMenu->addMenu(qpath(first.data.Name)) : nullptr;
        addEdf(m, menuCodes, first, firstNode);
        if (!st.PerEcrContents.empty() && st.EdfList.size() >= 2) {
            for (size_t i = 1; i < st.EdfList.size(); ++i) {
                const orvik::EdfListEntry& edf = st.EdfList[i];
                QTreeWidgetItem* node = rootNode(qpath(edf.data.Name));
                QMenu* sub = d->w.editMenu ? d->w.editMenu->addMenu(qpath(edf.data.Name)) : nullptr;
                addEdf(sub, st.PerEcrContents, edf, node);
            }
        }
    }
    if (firstNode) {
        firstNode->setExpanded(true);  // the expand handler raises the icon to 2
        setNodeIcon(firstNode, 2);
    }
    if (d->w.editMenu)
        d->w.editMenu->setEnabled(true);
}

void JobController::OpenMenuTree()
{
    if (!d->w.editTree)
        return;
    d->w.editTree->setEnabled(true);
    d->w.editTree->setBackgroundRole(QPalette::Base);
    MenuTreeRefresh();
}

void JobController::CloseMenuTree()
{
    if (!d->w.editTree)
        return;
    d->w.editTree->clear();
    d->w.editTree->setEnabled(false);
    d->w.editTree->setBackgroundRole(QPalette::Button);
}

void JobController::MenuTreeRefresh()
{
    if (!d->w.editTree)
        return;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* n) {
        if (auto* e = n->data(0, kEntryRole).value<TActionA*>())
            setNodeIcon(n, e->isChecked() ? 6 : 5);
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i));
    };
    for (int i = 0; i < d->w.editTree->topLevelItemCount(); ++i)
        walk(d->w.editTree->topLevelItem(i));
}

void JobController::EditContents(QStringList& captions, QStringList& codes) const
{
    captions.clear();
    codes.clear();
    for (const ContentKind& k : ContentKinds()) {
        if (!HasRecordCode(k.code))
            continue;
        captions << QString::fromStdString(StripAccelerators(d->caption(k.templ).toStdString()));
        codes << QStringLiteral("%1").arg(k.code, 4, 10, QLatin1Char('0')) + QString::fromLatin1(k.companion);
    }
}

TActionA* JobController::SearchEditAction(const QString& edfName, const QString& templateName) const
{
    const QString caption = d->caption(templateName.toStdString().c_str());
    for (TActionA* e : Entries())
        if (e->EdfName.compare(edfName, Qt::CaseInsensitive) == 0 && e->text() == caption &&
            e->SrcName == templateName)
            return e;
    return nullptr;
}

bool JobController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->w.editTree && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QTreeWidgetItem* item = d->w.editTree->currentItem();
            if (auto* e = item ? item->data(0, kEntryRole).value<TActionA*>() : nullptr)
                if (e->isEnabled())
                    ExecuteEntry(e);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// --- Openers -------------------------------------------------------------------

int JobController::FindMDIChild(const QString& className) const
{
    QList<QMdiSubWindow*> kids = d->children();
    for (int i = 0; i < kids.size(); ++i)
        if (EditorBase* e = Impl::editorOf(kids[i]); e && e->ClassName() == className)
            return i;
    return -1;
}

void JobController::ShowMDIChild(TActionA* entry, const QString& className)
{
    if (!entry)
        return;
    QList<QMdiSubWindow*> kids = d->children();
    // A key-image window that names its owner is the one of the entry's editor.
    auto ownedElsewhere = [entry](EditorBase* e) {
        EditorBase* owner = e->ImageOwner();
        return owner && owner->Action() != entry;
    };
    for (int i = 0; i < kids.size(); ++i) {
        EditorBase* e = Impl::editorOf(kids[i]);
        if (e && e->ClassName() == className && GetEdfMDIChildren(i) == entry->EdfName && !ownedElsewhere(e)) {
            if (kids[i]->isMinimized())
                kids[i]->showNormal();
            d->w.mdiArea->setActiveSubWindow(kids[i]);
            kids[i]->raise();
            return;
        }
    }
}

void JobController::ExecuteEntry(TActionA* entry)
{
    if (!entry || !JobOpen())
        return;
    try {
        openEntry(entry);
    } catch (const std::exception& ex) {
        // An editor that fails while it is made shows its error; no exception
        // leaves the handler.
        DialogService::error(d->w.mainWindow, tableText(10, 1, 2, "Orvik"), QString::fromLocal8Bit(ex.what()));
    }
}

void JobController::openEntry(TActionA* entry)
{
    const std::string src = entry->SrcName.toStdString();
    const int model = ModelCode();
    const bool large = isLargeSeries(model);
    orvik::JobState& st = orvik::jobState();
    auto show = [&](const char* cls) { ShowMDIChild(entry, QString::fromLatin1(cls)); };
    auto open = [&](const char* cls) { return CreateEditor(QString::fromLatin1(cls), entry); };
    auto common = [&](const char* cls) {
        if (entry->isChecked())
            show(cls);
        else
            open(cls);
    };
    auto isOpen = [&](const char* cls) { return FindMDIChild(QString::fromLatin1(cls)) >= 0; };
    auto showTouchSearch = [&]() {
        show("TEditKeyImageForm");
        for (const char* c : kTouchSearch)
            if (isOpen(c)) {
                show(c);
                break;
            }
    };

    static const char* const kKeyTemplates[] = {"AEdit_FlatKey", "AEdit_StrokeKey", "AEdit_FlatKeyPask",
                                                "AEdit_StrokeKeyPask"};
    for (int kind = 0; kind < 4; ++kind) {
        if (src != kKeyTemplates[kind])
            continue;
        std::vector<const char*> family;
        if (large) {
            family = {"TEditFlatKeyKelv", "TEditStrokeKeyKelv", "TEditFlatKeyPask", "TEditStrokeKeyPask"};
        } else {
            int p = paraInt(1230);
            if (kind > 1 || (p != 0 && p != 1))
                return;
            family = p == 0 ? std::vector<const char*>{"TEditFlatKey", "TEditStrokeKey"}
                            : std::vector<const char*>{"TEditFlatKeyVesh3", "TEditStrokeKeyVesh3"};
        }
        bool busy = entry->isChecked();
        for (const char* c : family)
            busy = busy || isOpen(c);
        if (busy) {
            show("TEditKeyImageForm");
            show(family[size_t(kind)]);
        } else {
            open(family[size_t(kind)]);
        }
        return;
    }

    static const char* const kTouchTemplates[] = {
        "AEdit_TouchREG", "AEdit_TouchXZ1Z2", "AEdit_TouchSignOn", "AEdit_TouchCondiment", "AEdit_TouchLookup",
        "AEdit_TouchREG2", "AEdit_TouchTablePlan", "AEdit_TouchLookup2", "AEdit_TouchColor"};
    for (int kind = 0; kind < 9; ++kind) {
        if (src != kTouchTemplates[kind])
            continue;
        if (!large)
            return;
        const char* cls = kTouchClasses[kind];
        bool busy = entry->isChecked();
        for (const char* c : kTouchClasses)
            busy = busy || isOpen(c);
        if (busy) {
            show("TEditKeyImageForm");
            show(cls);
            return;
        }
        if (kind == 1 || kind == 6 || kind == 8) {
            open(cls);
            return;
        }
        if (st.PluGFieldUsed && st.BtnEditorOpen) {
            if (isOpen("TEditGraphicButtonForm"))
                show("TEditGraphicButtonForm");
            else if (isOpen("TEditPluKelvForm"))
                show("TEditPluKelvForm");
            return;
        }
        if (kind == 3 && isOpen("TEditCondiment")) {
            show("TEditCondiment");
            return;
        }
        if (kind == 4 && isOpen("TEditLookUp")) {
            show("TEditLookUp");
            return;
        }
        open(cls);  // the window takes the button-editor flag itself when it must
        return;
    }

    if (src == "AEdit_PLU") {
        if (!large)
            return common("TEditPluForm");
        if (entry->isChecked())
            show("TEditPluKelvForm");
        else if (!st.BtnEditorOpen)
            open("TEditPluKelvForm");
        else if (isOpen("TEditGraphicButtonForm"))
            show("TEditGraphicButtonForm");
        else
            showTouchSearch();
        return;
    }
    if (src == "AEdit_GraphicButton") {
        if (entry->isChecked())
            show("TEditGraphicButtonForm");
        else if (!st.BtnEditorOpen)
            open("TEditGraphicButtonForm");
        else if (isOpen("TEditPluKelvForm"))
            show("TEditPluKelvForm");
        else
            showTouchSearch();
        return;
    }
    if (src == "AEdit_Lookup" || src == "AEdit_Condiment") {
        const bool lookup = src == "AEdit_Lookup";
        const char* cls = lookup ? "TEditLookUp" : "TEditCondiment";
        const char* touch = lookup ? "TEditTouchTovelLookUp" : "TEditTouchTovelCondiment";
        if (entry->isChecked()) {
            show(cls);
        } else if (isOpen(touch)) {
            show("TEditKeyImageForm");
            show(touch);
        } else {
            open(cls);
        }
        return;
    }
    if (src == "AEdit_PcntRate")
        return common(orvik::GetParaText(1214) == "1" ? "TEditPCnt7Rate" : "TEditPcntRate");
    if (src.rfind("AEdit_Tax", 0) == 0 && src.size() == 10 && src[9] >= '1' && src[9] <= '4') {
        std::string cls = (large ? "TEditTaxKelv" : "TEditTax") + src.substr(9);
        return common(cls.c_str());
    }
    if (src == "AEdit_PluModifier")
        return common(large ? "TEditPluModifierFormKelv" : "TEditPluModifierForm");
    if (src == "AEdit_QtyDiscount" || src == "AEdit_MandM")
        return common("TEditQtyDiscountForm");
    auto it = commonRule().find(src);
    if (it != commonRule().end())
        common(it->second.c_str());
}

namespace {
// The record code a class must find in the descriptor table (0: none).
int requiredCode(const EditorClass& cls, const std::string& templ)
{
    std::string_view name = cls.name;
    if (name == "TEditQtyDiscountForm")
        return templ == "AEdit_MandM" ? 7007 : 7002;
    if ((name == "TEditFlatKeyKelv" || name == "TEditStrokeKeyKelv") && paraInt(1220) == 6)
        return name == "TEditFlatKeyKelv" ? 217 : 218;
    return cls.codes.empty() ? 0 : cls.codes.front();
}

// Quantity discount and mix-and-match share one class: its record is 7002
// or 7007, whichever the descriptor table holds first.
std::string qtyDiscountTemplate()
{
    for (const orvik::TParaDat& p : orvik::jobTables().Para) {
        if (p.Code == 7002)
            return "AEdit_QtyDiscount";
        if (p.Code == 7007)
            return "AEdit_MandM";
    }
    return "AEdit_QtyDiscount";
}
}  // namespace

EditorBase* JobController::CreateEditor(const QString& className, TActionA* entry)
{
    const EditorClass* cls = FindEditorClass(className.toStdString());
    if (!cls || !d->w.mdiArea)
        return nullptr;
    orvik::JobState& st = orvik::jobState();
    std::string templ = cls->templateAction;
    if (std::string_view(cls->name) == "TEditQtyDiscountForm")
        templ = entry ? entry->SrcName.toStdString() : qtyDiscountTemplate();
    if (!entry && !templ.empty())
        entry = SearchEditAction(qpath(st.EdfPath), QString::fromStdString(templ));
    int code = requiredCode(*cls, templ);
    if (!entry || (code != 0 && !HasRecordCode(code))) {
        common::ui::ShowErrorCode(kErrorMissingCode, d->w.mainWindow);
        return nullptr;
    }
    const bool takesFlag = setsButtonFlag(*cls, st.PluGFieldUsed);
    EditorFactory factory = cls->factory ? cls->factory : &GenericRecordForm::Create;
    struct CreatingFlag {
        bool& flag;
        explicit CreatingFlag(bool& f) : flag(f) { flag = true; }
        ~CreatingFlag() { flag = false; }
    };
    EditorBase* editor = nullptr;
    {
        CreatingFlag creating(st.EditorCreating);
        editor = factory(*this, *cls, entry);
    }
    if (!editor)
        return nullptr;
    SetEditorEntry(*editor, entry);
    SetEditorEdf(*editor, entry->EdfName);
    QString title = QString::fromStdString(StripAccelerators(entry->text().toStdString()));
    if (!entry->EcrName.isEmpty())
        title += QStringLiteral(" - ") + entry->EcrName;
    editor->setWindowTitle(title);

    // Keyboard and touch editors make their own key-image window; the stand-in
    // record window gets one here so the openers find it the same way.
    if (hasKeyImage(*cls) && !cls->factory) {
        if (const EditorClass* img = FindEditorClass("TEditKeyImageForm")) {
            auto* image = new GenericRecordForm(*this, *img, entry);
            SetEditorEdf(*image, entry->EdfName);
            image->setWindowTitle(tr("Keyboard Layout"));
            QMdiSubWindow* isub = d->w.mdiArea->addSubWindow(image);
            isub->setAttribute(Qt::WA_DeleteOnClose);
            image->show();
            d->keyImages[editor] = isub;
        }
    }
    QMdiSubWindow* sub = d->w.mdiArea->addSubWindow(editor);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    editor->show();
    d->w.mdiArea->setActiveSubWindow(sub);
    if (takesFlag) {
        st.BtnEditorOpen = true;
        d->btnOwner = editor;
    }
    entry->setChecked(true);
    OpenMDI();
    editor->SetFont();
    editor->EditorOpened();
    return editor;
}

void JobController::EditorClosed(EditorBase& editor)
{
    if (std::string_view(editor.Class().name) == "TEditKeyImageForm")
        return;
    if (TActionA* e = editor.Action())
        e->setChecked(false);
    if (d->btnOwner == &editor)
        SetBtnEditorOpen(false);
    auto img = d->keyImages.find(&editor);
    if (img != d->keyImages.end()) {
        if (img->second)
            img->second->close();
        d->keyImages.erase(img);
    }
    // The closing window's own MDI frame goes when the event returns.
    if (QMdiSubWindow* sub = d->subOf(&editor))
        if (!sub->testAttribute(Qt::WA_DeleteOnClose) || sub->isVisible())
            QMetaObject::invokeMethod(sub, "close", Qt::QueuedConnection);
    CloseMDI();
}

void JobController::OpenMDI()
{
    emit editingCommandsEnabled(true);
    MenuTreeRefresh();
}

void JobController::CloseMDI()
{
    // Editors still open besides the closing one (key-image windows do not count).
    int open = 0;
    for (TActionA* e : Entries())
        open += e->isChecked() ? 1 : 0;
    if (open == 0)
        CloseMDIFalse();
    MenuTreeRefresh();
}

void JobController::CloseMDIFalse() { emit editingCommandsEnabled(false); }

// --- Window list in the job .ini -----------------------------------------------

void JobController::SaveMDIChildren(const QString& iniPath)
{
    if (iniPath.isEmpty())
        return;
    common::IniDocument ini;
    ini.load(iniPath);
    ini.eraseSection("MDI Children");
    std::vector<std::pair<std::string, std::string>> items;
    QList<QMdiSubWindow*> kids = d->children();
    for (int i = 0; i < kids.size(); ++i)
        if (EditorBase* e = Impl::editorOf(kids[i]))
            items.emplace_back(e->ClassName().toStdString(), bytesPath(QFileInfo(GetEdfMDIChildren(i)).fileName()));
    if (!items.empty())
        ini.setValue("MDI Children", "Count", std::to_string(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        ini.setValue("MDI Children", "Item" + std::to_string(i), items[i].first);
        ini.setValue("MDI Children", "ItemEdf" + std::to_string(i), items[i].second);
    }
    ini.save(iniPath);
}

void JobController::RestoreMDIChildren(const QString& iniPath)
{
    orvik::JobState& st = orvik::jobState();
    StartWait();
    struct Item { std::string className, edfFileName; };
    std::vector<Item> list;
    const int count = common::IniReadInt("MDI Children", "Count", 0, iniPath);
    for (int i = 0; i < count && i < 1000; ++i) {
        const std::string n = std::to_string(i);
        list.push_back({common::IniRead("MDI Children", "Item" + n, "", iniPath),
                        common::IniRead("MDI Children", "ItemEdf" + n, "", iniPath)});
    }
    const QString jobDir = QFileInfo(qpath(st.EdfPath)).absolutePath();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const EditorClass* cls = FindEditorClass(it->className);
        if (!cls || !cls->restorable)
            continue;
        QString edf = qpath(it->edfFileName);
        QString path;
        if (edf.isEmpty()) {
            path = qpath(st.EdfPath);
        } else {
            // Only EDFs of the job's own folder are reopened.
            QString name = edf;
            name.replace(QLatin1Char('\\'), QLatin1Char('/'));
            if (name.contains(QLatin1Char('/'))) {
                if (QFileInfo(name).absolutePath() != jobDir)
                    continue;
                name = QFileInfo(name).fileName();
            }
            path = jobDir + QLatin1Char('/') + name;
        }
        std::string templ = cls->templateAction;
        if (std::string_view(cls->name) == "TEditQtyDiscountForm")
            templ = qtyDiscountTemplate();
        TActionA* entry = templ.empty() ? nullptr : SearchEditAction(path, QString::fromStdString(templ));
        if (entry && entry->isChecked())
            continue;  // one window per entry
        // The exclusivity rules hold for reopened windows as for chosen ones.
        if (setsButtonFlag(*cls, st.PluGFieldUsed) && st.BtnEditorOpen)
            continue;
        if (hasKeyImage(*cls)) {
            bool busy = false;
            for (EditorBase* e : EditorWindows())
                busy = busy || (hasKeyImage(e->Class()) &&
                                (std::string_view(e->Class().family) == "TEditTouchTovelForm") ==
                                    (std::string_view(cls->family) == "TEditTouchTovelForm"));
            if (busy)
                continue;
        }
        if (!entry) {
            common::ui::ShowErrorCode(kErrorMissingCode, d->w.mainWindow);
            continue;
        }
        CreateEditor(QString::fromLatin1(cls->name), entry);
    }
    StopWait();
}

// --- Dispatch ------------------------------------------------------------------

QList<EditorBase*> JobController::EditorWindows() const
{
    QList<EditorBase*> out;
    for (QMdiSubWindow* s : d->children())
        if (EditorBase* e = Impl::editorOf(s))
            out << e;
    return out;
}

QString JobController::GetEdfMDIChildren(int index) const
{
    QList<QMdiSubWindow*> kids = d->children();
    if (index < 0 || index >= kids.size())
        return {};
    EditorBase* e = Impl::editorOf(kids[index]);
    if (!e || !(e->Class().tables & TblEdf))
        return {};
    return e->EdfFile();
}

void JobController::FontChange()
{
    if (!JobOpen())
        return;
    QList<QMdiSubWindow*> kids = d->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (EditorBase* e = Impl::editorOf(*it); e && (e->Class().tables & TblFont))
            e->SetFont();
}

namespace {
void sendGridKey(QMdiArea* area, int key, Qt::KeyboardModifiers mods)
{
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    auto* e = sub ? qobject_cast<EditorBase*>(sub->widget()) : nullptr;
    if (!e || !(e->Class().tables & TblKeys))
        return;
    QAbstractItemView* grid = e->DataGrid();
    if (!grid)
        return;
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(grid, &press);
}
}  // namespace

void JobController::Move_Next() { if (JobOpen()) sendGridKey(d->w.mdiArea, Qt::Key_Down, Qt::NoModifier); }
void JobController::Move_Prev() { if (JobOpen()) sendGridKey(d->w.mdiArea, Qt::Key_Up, Qt::NoModifier); }
void JobController::Move_PgUp() { if (JobOpen()) sendGridKey(d->w.mdiArea, Qt::Key_PageUp, Qt::NoModifier); }
void JobController::Move_PgDn() { if (JobOpen()) sendGridKey(d->w.mdiArea, Qt::Key_PageDown, Qt::NoModifier); }
void JobController::Move_HNext() { if (JobOpen()) sendGridKey(d->w.mdiArea, Qt::Key_Right, Qt::NoModifier); }
void JobController::Move_HPrev() { if (JobOpen()) sendGridKey(d->w.mdiArea, Qt::Key_Left, Qt::NoModifier); }
void JobController::Move_First() { if (JobOpen()) sendGridKey(d->w.mdiArea, Qt::Key_Home, Qt::ControlModifier); }
void JobController::Move_Last() { if (JobOpen()) sendGridKey(d->w.mdiArea, Qt::Key_End, Qt::ControlModifier); }

void JobController::AToolBar_DoubleCharExecute()
{
    if (!JobOpen())
        return;
    QList<QMdiSubWindow*> kids = d->children();
    if (kids.isEmpty())
        return;
    QWidget* focus = kids.front()->focusWidget();
    const QString ch = common::DecodeText(std::string(1, orvik::jobTables().Chars.DoubleWidthChar));
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        line->insert(ch);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        plain->insertPlainText(ch);
    else if (auto* text = qobject_cast<QTextEdit*>(focus))
        text->insertPlainText(ch);
}

}  // namespace job
