// Private to the job controller's sources: the helpers and the state they share.
#pragma once

#include "app/job/jobcontroller.h"

#include "app/core/corefiles.h"
#include "app/core/edffile.h"
#include "app/core/jobfamily.h"
#include "app/core/jobopen.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/merge.h"
#include "app/job/editmenu.h"
#include "app/job/genericeditor.h"
#include "app/job/saveprogress.h"
#include "comm/varrow.h"
#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/services.h"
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
#include <QPointer>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <array>
#include <exception>
#include <map>
#include <set>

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

inline QString withExt(const QString& path, const char* ext)
{
    return qpath(orvik::ChangeFileExt(bytesPath(path), ext));
}

// The job's side file of that role (the first, where the role has several).
inline QString sideFile(const QString& job, orvik::JobFileRole role)
{
    return qpath(orvik::SideFilePath(bytesPath(job), role));
}

// The size of each job file's pending file (0: none).
inline std::map<std::string, qint64> pendingSizes(const std::vector<orvik::EdfListEntry>& list)
{
    std::map<std::string, qint64> sizes;
    for (const orvik::EdfListEntry& e : list) {
        const QFileInfo mod(qpath(orvik::SideFilePath(e.path, orvik::JobFileRole::Pending)));
        sizes[e.path] = mod.isFile() ? mod.size() : 0;
    }
    return sizes;
}

inline bool isLargeSeries(int model) { return model >= 200 && model <= 399; }

// Text-table caption with the built-in text as fallback.
inline QString tableText(int section, int form, int item, const char* fallback)
{
    if (item > 0) {
        QString t = common::FormText(uint16_t(section), form, item);
        if (!t.isEmpty())
            return t;
    }
    return QString::fromLatin1(fallback);
}

inline int paraInt(int number)
{
    bool ok = false;
    int v = QString::fromStdString(orvik::GetParaText(number)).trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The tree's image list: 1/2 EDF collapsed/expanded, 4/5 group collapsed/
// expanded, 5 editor closed, 6 editor open (made once; icons are costly).
inline const QIcon& treeIcon(int index)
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

inline void setNodeIcon(QTreeWidgetItem* node, int index)
{
    if (node->data(0, kIconRole).toInt() == index && !node->icon(0).isNull())
        return;
    node->setData(0, kIconRole, index);
    node->setIcon(0, treeIcon(index));
}

// The Windows filter text "desc|pattern|desc|pattern" as a Qt filter.
inline QString qtFilter(const QString& windowsFilter)
{
    QStringList parts = windowsFilter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    return out.join(QStringLiteral(";;"));
}

inline QString fileFilter()
{
    return qtFilter(tableText(10, 2, 1,
        "ECR Data File(*.EDF)|*.edf|Varnel ECR Preset Data File(*.LED)|*.led|Site Group File(*.SGP)|*.sgp"));
}

inline QString withDefaultExt(const QString& name)
{
    return QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".edf") : name;
}

// A job's path as every part of the program keeps it: absolute and clean, so
// the Edit entries, the window list, the job's .ini and the recent list all
// see one spelling. A relative name is read against base (default: the
// current folder).
inline QString absoluteJobPath(const QString& name, const QString& base = QString())
{
    if (name.isEmpty())
        return name;
    const QString full = base.isEmpty() || QFileInfo(name).isAbsolute() ? QFileInfo(name).absoluteFilePath()
                                                                          : QDir(base).absoluteFilePath(name);
    return QDir::cleanPath(full);
}

inline bool sameFile(const QString& a, const QString& b)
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
inline bool hasKeyImage(const EditorClass& cls)
{
    std::string_view f = cls.family;
    return f == "TEditKeyForm" || f == "TEditKeyVesh3Form" || f == "TEditKeyKelvForm" ||
           f == "TEditTouchTovelForm";
}

// Classes whose window takes the button-editor flag while open.
inline bool setsButtonFlag(const EditorClass& cls, bool pluGFieldUsed)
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
inline const std::map<std::string, std::string>& commonRule()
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

// What tells a job file rewritten by someone else: its identity (a rewrite
// renames a new file over it), size and modification time.
struct JobFileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime {};
    // An edit in place whose modification time was put back still moves the
    // change time.
    timespec ctime {};

    static JobFileStamp of(const std::string& path)
    {
        JobFileStamp s;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return s;
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtime = st.st_mtim;
        s.ctime = st.st_ctim;
        return s;
    }
    bool operator==(const JobFileStamp& o) const
    {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
               && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec
               && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

struct JobController::Impl {
    JobController* q = nullptr;
    SaveProgress* saving = nullptr;   // the progress of the File Save under way (null outside one)
    // What a save freed goes back to the system once no save has followed it
    // for a while: saves in a row reuse the memory the one before them freed.
    QTimer* giveBack = nullptr;
    JobWidgets w;
    QString programDir;
    JobHooks hooks;
    CommCalls calls = CommCalls::Exports();
    std::map<std::string, QAction*> templates;  // template and group actions
    QList<TActionA*> entries;
    int waitCount = 0;
    // The program folder's instance lock: every running orvik holds it shared
    // for its whole life, so that only an orvik that finds no other one
    // running (and takes it alone for the moment of the clean-up) removes
    // the temporary files; -1 while not taken.
    int instanceLockFd = -1;
    bool lockTried = false;
    ~Impl();
    QString placementIni;  // the .ini the open job's windows were restored from
    int siteSectionNo = 0, netSectionNo = 0;  // the network a site file's open picked
    EditorBase* btnOwner = nullptr;             // the window that set BtnEditorOpen
    std::map<EditorBase*, QPointer<QMdiSubWindow>> keyImages;  // editor -> its key-image window
    // The open job's lock beside its file (none while it is open read-only,
    // or where its folder takes no lock file).
    std::unique_ptr<QLockFile> jobLock;
    // A lock handed from the command that made a job's file to its open.
    std::unique_ptr<QLockFile> handedLock;
    QString handedFor;
    // While Save As saves the job first: the new name, which takes the
    // edits when that save fails.
    QString savingAsTo;
    // Lock files this orvik could not remove as their locks went.
    std::set<QString> leftLocks;
    // Each job file as this program last read or wrote it.
    std::map<std::string, JobFileStamp> stamps;
    // The user kept a job file that was changed on disk: the windows' edits
    // wait in the pending files, past the sizes those had before them.
    bool editsHeldBack = false;
    std::map<std::string, qint64> pendingBefore;
    // The job is open read-only because another orvik holds it (not only
    // because this user may not replace its files).
    bool heldElsewhere = false;
    // A job opened without trailer: its file is completed (table-plan fill,
    // trailer) by the first save, never by the open.
    bool completeAtSave = false;
    bool completeFillsPlan = false;
    // The parameter file the last open found but could not use (it lacks what
    // the job's tables need); empty when it was missing or usable.
    QString damagedPara;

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
inline void removeStaleTemporaries(const std::vector<orvik::EdfListEntry>& list)
{
    for (const orvik::EdfListEntry& e : list) {
        const QFileInfo edf(qpath(e.path));
        QStringList names;
        for (const std::string& name : orvik::FamilyFileNames(e.path))
            names << QFile::decodeName(QByteArray::fromStdString(name));
        common::RemoveStaleTempFiles(edf.absolutePath(), names);
    }
}

// The lock lies beside the job's real file: a job reached through a symbolic
// link (of the file or of a folder on its way) has the one lock of that file.
inline QString lockFileOf(const QString& jobFile)
{
    const QFileInfo info(jobFile);
    QString real = info.canonicalFilePath();
    if (real.isEmpty()) {
        // A job not made yet: its folder's real path.
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        real = folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
    }
    return sideFile(real, orvik::JobFileRole::Lock);
}

// Why no lock file can be made beside a job: "folder: reason".
inline QString lockRefusal(const QString& jobFile)
{
    const QString folder = QFileInfo(jobFile).absolutePath();
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(errno)));
    return QDir::toNativeSeparators(lockFileOf(jobFile));
}

// Below a refusal to replace a file of the job: where a folder with the
// sticky bit (a folder a group shares) keeps the file for its owner, another
// user, the folder and why; empty otherwise.
inline QString keptForOwnerNote(const std::string& file)
{
    const uid_t me = ::geteuid();
    const QString folder = QFileInfo(qpath(file)).absolutePath();
    struct stat st {}, dir {};
    if (me == 0 || ::stat(file.c_str(), &st) != 0 || ::stat(bytesPath(folder).c_str(), &dir) != 0
        || !(dir.st_mode & S_ISVTX) || st.st_uid == me || dir.st_uid == me)
        return {};
    return tableText(10, 241, 58, "The folder %1 keeps each file for its owner, and that file is another user's: "
                                  "the job cannot be saved there.")
        .arg(QDir::toNativeSeparators(folder));
}

// A user's login name, else "user <number>".
inline QString userName(uid_t uid)
{
    if (const struct passwd* pw = ::getpwuid(uid); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QStringLiteral("user %1").arg(uid);
}

// Below a refusal to replace a job's pending file that another user wrote:
// whose edits wait there and what frees the job; empty for this user's own.
inline QString pendingOfAnotherUserNote(const std::string& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || st.st_uid == ::geteuid())
        return {};
    const QString user = userName(st.st_uid);
    return QLatin1Char('\n')
           + tableText(10, 241, 90, "It holds edits another user (%1) saved from a window of this job, which only "
                                    "that user's File > Save puts into it. Until that user saves the job or the file "
                                    "is removed, the job opens read-only here.")
                 .arg(user);
}

// Once the job is open, a kanji map taken from the program folder's
// "kanji.dat" is kept as the job's own .kcm. A failed write leaves no file;
// the job goes on with the table it read.
inline void keepKanjiMap(const QString& programDir)
{
    orvik::JobState& st = orvik::jobState();
    if (st.KanjiMode != 1)
        return;
    orvik::jobTables().Chars.KeepKanjiFile(st.KcmPath, bytesPath(programDir));
}
}  // namespace

}  // namespace job
