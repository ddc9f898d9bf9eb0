// Folders of the program and the user: names found regardless of case, the
// program folder, the user's settings and private runtime folders, and the
// temporary work files made in them.
#include "common/filelayer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {
QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }
QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }
}  // namespace

// ---- Names ---------------------------------------------------------------------

bool FindPathNoCase(const QString& base, const QString& name, QString& found)
{
    QString rest = name;
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString current = rest.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : base;
    const QStringList parts = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    bool matched = true;
    for (const QString& part : parts) {
        const QString join = current.endsWith(QLatin1Char('/')) || current.isEmpty()
                                 ? current + part
                                 : current + QLatin1Char('/') + part;
        if (!matched || part == QLatin1String(".") || part == QLatin1String("..")
            || QFileInfo::exists(join)) {
            current = join;
            continue;
        }
        const QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
        const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QString hit;
        for (const QString& entry : entries) {
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                hit = entry;
                break;
            }
        }
        if (hit.isEmpty()) {
            matched = false;
            current = join;
        } else {
            current = current.endsWith(QLatin1Char('/')) || current.isEmpty()
                          ? current + hit
                          : current + QLatin1Char('/') + hit;
        }
    }
    found = current;
    return matched && QFileInfo::exists(current);
}

QString ResolvePathNoCase(const QString& base, const QString& name)
{
    QString found;
    FindPathNoCase(base, name, found);
    return found;
}

// ---- The program folder ------------------------------------------------------------

namespace {
std::mutex folderMutex;
QString folderOverride;
}  // namespace

QString ProgramFolder()
{
    {
        std::lock_guard lock(folderMutex);
        if (!folderOverride.isEmpty())
            return folderOverride;
    }
    static const QString own = [] {
        const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        return exe.isEmpty() ? QDir::currentPath() : QFileInfo(exe).absolutePath();
    }();
    return own;
}

void SetProgramFolder(const QString& folder)
{
    std::lock_guard lock(folderMutex);
    folderOverride = folder;
    while (folderOverride.size() > 1 && folderOverride.endsWith(QLatin1Char('/')))
        folderOverride.chop(1);
}

QString ProgramFilePath(const QString& name)
{
    return ProgramFolder() + QLatin1Char('/') + name;
}

QString ModuleFolder()
{
    Dl_info info {};
    if (::dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) == 0 || !info.dli_fname)
        return ProgramFolder();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

unsigned CurrentUmask()
{
    // Read without changing it (umask() would, for a moment, for every thread).
    std::string status;
    if (ReadFileBytes(QStringLiteral("/proc/self/status"), status)) {
        const auto at = status.find("\nUmask:");
        if (at != std::string::npos)
            return unsigned(std::strtoul(status.c_str() + at + 8, nullptr, 8)) & 0777;
    }
    static std::mutex umaskMutex;
    std::lock_guard lock(umaskMutex);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return unsigned(mask) & 0777;
}

bool FolderWritable(const QString& folder)
{
    const QByteArray native = nativePath(folder);
    struct stat st {};
    return ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode)
           && ::faccessat(AT_FDCWD, native.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

QString UserConfigFolder()
{
    QString base = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base) + QStringLiteral("/orvik");
}

namespace {

// Makes folder (mode 0700) when missing; empty when it is a folder of this
// user that only this user may enter, else why it is not.
QString privateFolderRefusal(const QString& folder)
{
    const QByteArray native = nativePath(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("%1: %2").arg(folder, errnoText(errno));
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return QStringLiteral("%1: %2").arg(folder, errnoText(errno));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is not a folder").arg(folder);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user").arg(folder);
    if (st.st_mode & 077)
        return QStringLiteral("%1 is open to other users").arg(folder);
    return QString();
}

std::mutex runtimeMutex;
QString randomRuntimeFolder;  // this process's stand-in for a refused "orvik-" UID

void removeRandomRuntimeFolder()
{
    // Only when nothing is left in it; what a crash left stays for the user.
    if (!randomRuntimeFolder.isEmpty())
        ::rmdir(nativePath(randomRuntimeFolder).constData());
}

}  // namespace

QString UserRuntimeFolder(QString* refused)
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && FolderWritable(runtime)) {
        const QString folder = QDir::cleanPath(runtime) + QStringLiteral("/orvik");
        if (privateFolderRefusal(folder).isEmpty())
            return folder;
    }
    const QString temp = QDir::cleanPath(QDir::tempPath());
    const QString stem = temp + QStringLiteral("/orvik-") + QString::number(::geteuid());
    const QString why = privateFolderRefusal(stem);
    if (why.isEmpty())
        return stem;
    if (refused)
        *refused = why;
    // The name is taken (another user made it, by mistake or to catch this
    // user's files): a private folder of a random name stands in, one for the
    // life of the process.
    std::lock_guard lock(runtimeMutex);
    if (!randomRuntimeFolder.isEmpty() && QDir(randomRuntimeFolder).path().startsWith(temp + QLatin1Char('/'))
        && privateFolderRefusal(randomRuntimeFolder).isEmpty())
        return randomRuntimeFolder;
    // One that an earlier start of this user made is taken again, so that
    // the starts do not leave a folder each.
    const QString prefix = QFileInfo(stem).fileName() + QLatin1Char('-');
    const QStringList earlier =
        QDir(temp).entryList({prefix + QStringLiteral("??????")}, QDir::Dirs | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : earlier) {
        const QString folder = temp + QLatin1Char('/') + name;
        if (privateFolderRefusal(folder).isEmpty()) {
            if (randomRuntimeFolder.isEmpty())
                std::atexit(removeRandomRuntimeFolder);
            randomRuntimeFolder = folder;
            return randomRuntimeFolder;
        }
    }
    QByteArray pattern = nativePath(stem + QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        return QString();
    if (randomRuntimeFolder.isEmpty())
        std::atexit(removeRandomRuntimeFolder);
    randomRuntimeFolder = QFile::decodeName(pattern);
    return randomRuntimeFolder;
}

// ---- Services ---------------------------------------------------------------------------

namespace {

// Makes "~zelm" N ".tmp" in dir; empty with errno set on failure. A number whose
// companion "~zelm" N "d.tmp" is there is skipped: a conversion writes that beside
// its first file, and a run may remove the first before it is done with the other.
QString makeTempIn(const QString& dir)
{
    for (int n = 1; n < 1000000; ++n) {
        const QString stem = dir + QStringLiteral("/~zelm") + QString::number(n);
        if (QFileInfo::exists(stem + QStringLiteral("d.tmp")))
            continue;
        const QString path = stem + QStringLiteral(".tmp");
        // Exclusive create: two callers never get the same number.
        const int fd = ::open(nativePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

}  // namespace

namespace {

// The temporary files this program made and has not removed yet.
struct MadeFiles {
    std::mutex mutex;
    std::set<QString> paths;
};
MadeFiles& madeFiles()
{
    static MadeFiles made;
    return made;
}

QString noted(const QString& path)
{
    if (!path.isEmpty()) {
        MadeFiles& made = madeFiles();
        std::lock_guard lock(made.mutex);
        made.paths.insert(QDir::cleanPath(path));
    }
    return path;
}

bool isTempFileName(const QString& path)
{
    static const QRegularExpression name(QStringLiteral("^~zelm[0-9]+\\.tmp$"));
    return name.match(QFileInfo(path).fileName()).hasMatch();
}

}  // namespace

bool RemoveWorkFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (isTempFileName(path)) {
        MadeFiles& made = madeFiles();
        std::lock_guard lock(made.mutex);
        // Removed under the lock: two threads of this program never both
        // take it for theirs.
        if (made.paths.erase(QDir::cleanPath(path)) == 0)
            return false;
        return QFile::remove(path);
    }
    return QFile::remove(path);
}

QString MakeTempFile(const QString& folder, QString* error)
{
    const QString dir = folder.isEmpty() ? ProgramFolder() : folder;
    QString path = noted(makeTempIn(dir));
    if (!path.isEmpty())
        return path;
    const int err = errno;
    // A program folder this user may not write (installed for all users):
    // the user's own runtime folder takes the file.
    QString refused;
    if (folder.isEmpty()) {
        const QString own = UserRuntimeFolder(&refused);
        if (!own.isEmpty()) {
            path = noted(makeTempIn(own));
            if (!path.isEmpty())
                return path;
            refused = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(own), errnoText(errno));
        }
    }
    if (error) {
        *error = QStringLiteral("No temporary file can be made in %1: %2").arg(QDir::toNativeSeparators(dir), errnoText(err));
        if (!refused.isEmpty())
            *error += QStringLiteral("; nor in the user's own folder: ") + refused;
    }
    return {};
}

bool ShareTempFolder(const QString& folder)
{
    // One descriptor per folder for the life of the process: its lock goes
    // with it when the process ends, however it ends.
    static std::mutex sharedMutex;
    static std::map<QString, int> shared;
    const QString dir = QDir::cleanPath(folder.isEmpty() ? ProgramFolder() : folder);
    std::lock_guard lock(sharedMutex);
    if (shared.count(dir))
        return true;
    const QByteArray name = nativePath(dir + QStringLiteral("/orvik-instance.lock"));
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // An orvik starting there holds the lock alone while it clears the
    // folder: that takes a moment. A lock held longer is no clean-up's.
    QDeadlineTimer wait(2000);
    while (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        if (wait.hasExpired()) {
            ::close(fd);
            return false;
        }
        QThread::msleep(10);
    }
    shared[dir] = fd;
    return true;
}

int DeleteTempFiles(const QString& folder)
{
    const QDir dir(folder.isEmpty() ? ProgramFolder() : folder);
    int count = 0;
    // The library's site runs keep a backup (".~sg") of their temporary copy of a site
    // file beside it: a run that was killed leaves both.
    const QStringList names =
        dir.entryList({QStringLiteral("~zelm*.tmp"), QStringLiteral("~zelm*.~sg")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (QFile::remove(dir.filePath(name)))
            ++count;
    }
    return count;
}

}  // namespace common
