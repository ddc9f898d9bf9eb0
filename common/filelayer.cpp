#include "common/filelayer.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <dlfcn.h>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

constexpr char kCtrlZ = '\x1A';

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Writes all bytes to fd; false on the first error.
bool writeAll(int fd, std::string_view data)
{
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= std::size_t(n);
    }
    return true;
}

}  // namespace

// ---- Reading ----------------------------------------------------------------

std::vector<std::string_view> SplitLineViews(std::string_view data, LineEnd stop)
{
    if (stop == LineEnd::StopAtCtrlZ) {
        const auto z = data.find(kCtrlZ);
        if (z != std::string_view::npos)
            data = data.substr(0, z);
    }
    std::vector<std::string_view> lines;
    lines.reserve(data.size() / 48 + 1);
    std::size_t start = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.emplace_back(data.substr(start, i - start));
        if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < data.size())
        lines.emplace_back(data.substr(start));
    return lines;
}

std::vector<std::string> SplitLines(std::string_view data, LineEnd stop)
{
    const std::vector<std::string_view> views = SplitLineViews(data, stop);
    return {views.begin(), views.end()};
}

bool ReadFileBytes(const QString& path, std::string& data)
{
    data.clear();
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Read straight into the string; a file that grows meanwhile is read to its end.
    std::size_t used = 0;
    data.resize(st.st_size > 0 ? std::size_t(st.st_size) + 1 : 65536);
    for (;;) {
        if (used == data.size())
            data.resize(data.size() * 2);
        const ssize_t n = ::read(fd, data.data() + used, data.size() - used);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            data.clear();
            return false;
        }
        used += std::size_t(n);
    }
    ::close(fd);
    data.resize(used);
    return true;
}

bool ReadTextLines(const QString& path, std::vector<std::string>& lines, LineEnd stop)
{
    std::string data;
    if (!ReadFileBytes(path, data)) {
        lines.clear();
        return false;
    }
    lines = SplitLines(data, stop);
    return true;
}

struct LineReader::Impl {
    int fd = -1;
    LineEnd stop = LineEnd::StopAtEof;
    std::string buffer;
    std::size_t pos = 0;
    bool eof = false;    // no more bytes from the file
    bool ended = false;  // the text has ended (0x1A seen or end of file)
    bool failed = false;

    // Reads more bytes; false when none came.
    bool fill()
    {
        if (eof)
            return false;
        if (pos > 0) {
            buffer.erase(0, pos);
            pos = 0;
        }
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                failed = failed || n < 0;
                eof = true;
                return false;
            }
            buffer.append(chunk, std::size_t(n));
            return true;
        }
    }
};

LineReader::LineReader(const QString& path, LineEnd stop) : d(std::make_unique<Impl>())
{
    d->stop = stop;
    d->fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (d->fd >= 0 && ::fstat(d->fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(d->fd);
        d->fd = -1;
    }
}

LineReader::~LineReader()
{
    if (d->fd >= 0)
        ::close(d->fd);
}

bool LineReader::isOpen() const { return d->fd >= 0; }
bool LineReader::failed() const { return d->failed; }

bool LineReader::readLine(std::string& line)
{
    line.clear();
    if (d->fd < 0 || d->ended)
        return false;
    std::size_t scan = d->pos;
    for (;;) {
        while (scan < d->buffer.size()) {
            const char c = d->buffer[scan];
            if (c == kCtrlZ && d->stop == LineEnd::StopAtCtrlZ) {
                d->ended = true;
                line.assign(d->buffer, d->pos, scan - d->pos);
                return !line.empty();
            }
            if (c == '\n' || c == '\r') {
                // A CR at the end of the buffer may be the first half of CR LF.
                if (c == '\r' && scan + 1 == d->buffer.size() && !d->eof) {
                    const std::size_t offset = scan - d->pos;
                    d->fill();
                    scan = d->pos + offset;
                }
                line.assign(d->buffer, d->pos, scan - d->pos);
                std::size_t next = scan + 1;
                if (c == '\r' && next < d->buffer.size() && d->buffer[next] == '\n')
                    ++next;
                d->pos = next;
                return true;
            }
            ++scan;
        }
        const std::size_t offset = scan - d->pos;
        if (!d->fill()) {
            d->ended = true;
            line.assign(d->buffer, d->pos, d->buffer.size() - d->pos);
            d->pos = d->buffer.size();
            return !line.empty();
        }
        scan = d->pos + offset;
    }
}

// ---- Writing ----------------------------------------------------------------

void LineWriter::writeLine(std::string_view line)
{
    buffer_.append(line);
    buffer_.append("\r\n");
}

void LineWriter::write(std::string_view bytes) { buffer_.append(bytes); }

bool ReplaceFileAtomic(const QString& path, std::string_view data, unsigned newFileMode, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Replace the file a symbolic link points to, not the link.
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink() && info.exists())
        target = info.canonicalFilePath();

    const QByteArray native = nativePath(target);
    unsigned mode = newFileMode;
    struct stat st {};
    if (::stat(native.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return fail(QStringLiteral("%1 is a folder").arg(path));
        mode = st.st_mode & 07777;
    }

    const QFileInfo targetInfo(target);
    QByteArray temp = nativePath(targetInfo.absolutePath() + QLatin1Char('/') + QLatin1Char('.')
                                 + targetInfo.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("%1: %2").arg(path, errnoText(errno)));
    const bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    const int writeErr = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(temp.constData());
        return fail(QStringLiteral("%1: %2").arg(path, errnoText(written ? errno : writeErr)));
    }
    if (::rename(temp.constData(), native.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return fail(QStringLiteral("%1: %2").arg(path, errnoText(err)));
    }
    return true;
}

bool AppendFileBytes(const QString& path, std::string_view data, unsigned newFileMode, QString* error)
{
    const int fd = ::open(nativePath(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, newFileMode);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, errnoText(errno));
        return false;
    }
    struct stat st {};
    const off_t oldSize = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    bool ok = writeAll(fd, data);
    int err = ok ? 0 : errno;
    if (!ok && oldSize >= 0) {
        // A part-written append is taken back: the file keeps its old bytes.
        while (::ftruncate(fd, oldSize) != 0 && errno == EINTR) {
        }
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok && error)
        *error = QStringLiteral("%1: %2").arg(path, errnoText(err));
    return ok;
}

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

// ---- Services ---------------------------------------------------------------------------

QString MakeTempFile(const QString& folder, bool skipCompanion)
{
    const QString dir = folder.isEmpty() ? ProgramFolder() : folder;
    for (int n = 1; n < 1000000; ++n) {
        const QString stem = dir + QStringLiteral("/~zelm") + QString::number(n);
        if (skipCompanion && QFileInfo::exists(stem + QStringLiteral("d.tmp")))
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
    return {};
}

int DeleteTempFiles(const QString& folder)
{
    const QDir dir(folder.isEmpty() ? ProgramFolder() : folder);
    int count = 0;
    const QStringList names = dir.entryList({QStringLiteral("~zelm*.tmp")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (QFile::remove(dir.filePath(name)))
            ++count;
    }
    return count;
}

int CountFileLines(const QString& path)
{
    LineReader reader(path);
    int count = 0;
    std::string line;
    while (reader.readLine(line))
        ++count;
    return count;
}

bool FileHasData(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

bool AppendTextFile(const QString& target, const QString& source)
{
    LineReader reader(source);
    if (!reader.isOpen())
        return false;
    LineWriter out;
    std::string line;
    while (reader.readLine(line))
        out.writeLine(line);
    if (reader.failed())
        return false;
    return AppendFileBytes(target, out.data());
}

bool CopyFileIfExists(const QString& source, const QString& dest)
{
    struct stat from {};
    if (::stat(nativePath(source).constData(), &from) != 0 || S_ISDIR(from.st_mode))
        return true;
    struct stat to {};
    if (::stat(nativePath(dest).constData(), &to) == 0 && to.st_dev == from.st_dev && to.st_ino == from.st_ino)
        return true;  // the same file: nothing to do
    std::string data;
    if (!ReadFileBytes(source, data))
        return false;
    return ReplaceFileAtomic(dest, data, from.st_mode & 07777);
}

}  // namespace common
