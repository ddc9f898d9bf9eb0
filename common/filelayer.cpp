#include "common/filelayer.h"
#include "common/filereplace.h"
#include "common/memoryhints.h"

#include <QDir>
#include <QFileInfo>

#include <cctype>
#include <csignal>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <thread>
#include <sched.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <climits>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace common {

int ProcessorsAllowed()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(CPU_COUNT(&set), 1);
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

namespace {

constexpr char kCtrlZ = '\x1A';

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Writing a large file: what is written is handed to the disk a few
// megabytes at a time while the rest is still being written, so that the
// sync at the end waits for little more than the last of it.
class WriteBehind {
public:
    // The file's bytes from `at` on are those written.
    explicit WriteBehind(int fd, std::size_t at = 0) : fd_(fd), written_(at), started_(at) {}
    void wrote(std::size_t bytes)
    {
        written_ += bytes;
        if (written_ - started_ < kStep)
            return;
#if defined(SYNC_FILE_RANGE_WRITE)
        ::sync_file_range(fd_, off64_t(started_), off64_t(written_ - started_), SYNC_FILE_RANGE_WRITE);
#endif
        started_ = written_;
    }

private:
    static constexpr std::size_t kStep = std::size_t(4) << 20;
    int fd_;
    std::size_t written_, started_;
};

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

// A file whose last name a rename takes away has its bytes freed as the
// rename ends, which for tens of megabytes takes milliseconds of the
// renaming thread. Held open across the rename, such a file is let go on a
// thread of its own: the bytes go when the last descriptor closes.
class LetGoAfterRename {
public:
    explicit LetGoAfterRename(const QByteArray& path)
    {
        fd_ = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_size < kLarge)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~LetGoAfterRename()
    {
        if (fd_ < 0)
            return;
        const int fd = fd_;
        try {
            std::thread([fd] { ::close(fd); }).detach();
        } catch (const std::exception&) {
            ::close(fd);
        }
    }
    LetGoAfterRename(const LetGoAfterRename&) = delete;
    LetGoAfterRename& operator=(const LetGoAfterRename&) = delete;

private:
    static constexpr off_t kLarge = off_t(4) << 20;
    int fd_ = -1;
};

}  // namespace

// ---- Reading ----------------------------------------------------------------

namespace {

// The first CR, LF or `other` at or after from; size when there is none.
// Sixteen bytes at a time where the processor has SSE2, eight at a time
// otherwise.
std::size_t findLineEnd(const char* p, std::size_t from, std::size_t size, char other)
{
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), ot = _mm_set1_epi8(other);
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const int mask = _mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, ot)));
        if (mask != 0)
            return i + std::size_t(__builtin_ctz(unsigned(mask)));
    }
#else
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, p + i, 8);
        const std::uint64_t a = v ^ (ones * '\r'), b = v ^ (ones * '\n'), c = v ^ (ones * std::uint8_t(other));
        // The lowest flagged byte is exact (borrows only flag bytes above a match).
        const std::uint64_t z = ((a - ones) & ~a & highs) | ((b - ones) & ~b & highs) | ((c - ones) & ~c & highs);
        if (z != 0)
            return i + std::size_t(__builtin_ctzll(z) >> 3);
    }
#endif
    for (; i < size; ++i)
        if (p[i] == '\r' || p[i] == '\n' || p[i] == other)
            return i;
    return size;
}

}  // namespace

std::vector<std::string_view> SplitLineViews(std::string_view data, LineEnd stop)
{
    std::vector<std::string_view> lines;
    lines.reserve(data.size() / 48 + 1);
    const char* p = data.data();
    std::size_t size = data.size();
    std::size_t start = 0;
    // The text's end byte is looked for with the line ends, in the one pass.
    const char end = stop == LineEnd::StopAtCtrlZ ? kCtrlZ : '\n';
    for (;;) {
        std::size_t i = findLineEnd(p, start, size, end);
        if (i == size)
            break;
        if (p[i] == kCtrlZ) {
            size = i;   // the text ends here
            break;
        }
        lines.emplace_back(p + start, i - start);
        if (p[i] == '\r' && i + 1 < size && p[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.emplace_back(p + start, size - start);
    return lines;
}

std::vector<std::string> SplitLines(std::string_view data, LineEnd stop)
{
    const std::vector<std::string_view> views = SplitLineViews(data, stop);
    return {views.begin(), views.end()};
}

QString UnreadableFileReason(const QString& path)
{
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    if (errno == ENOENT || errno == ENOTDIR)
        return {};
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), errnoText(errno));
}

bool ReadOpenFile(int fd, std::size_t expected, std::string& data)
{
    // Read a piece at a time through one small buffer of the thread's, used
    // over and over, each piece appended into room for the whole file: the
    // file's bytes are written once into memory the process has not touched
    // yet, not twice (zeroed, then read into), which on a large file is most
    // of the wait.
    constexpr std::size_t kPiece = std::size_t(256) << 10;
    thread_local const std::unique_ptr<char[]> piece(new char[kPiece]);
    data.clear();
    data.reserve(expected + 1);
    OfferHugePages(data.data(), data.capacity());
    for (;;) {
        const ssize_t n = ::read(fd, piece.get(), kPiece);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.append(piece.get(), std::size_t(n));
    }
}

std::size_t FindLineEnd(std::string_view data, std::size_t from)
{
    return findLineEnd(data.data(), from, data.size(), '\n');
}

long ReadMoreInto(int fd, std::unique_ptr<char[]>& buffer, std::size_t& room, std::size_t kept)
{
    if (room - kept < 4096) {
        room *= 2;
        std::unique_ptr<char[]> larger(new char[room]);
        std::memcpy(larger.get(), buffer.get(), kept);
        buffer = std::move(larger);
    }
    ssize_t n;
    do
        n = ::read(fd, buffer.get() + kept, room - kept);
    while (n < 0 && errno == EINTR);
    return long(n);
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
    const bool read = ReadOpenFile(fd, st.st_size > 0 ? std::size_t(st.st_size) : 65535, data);
    ::close(fd);
    if (!read)
        data.clear();
    return read;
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
        errno = EISDIR;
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

namespace {

// A rewrite's temporary file is "." NAME "." and six letters or digits, in
// the folder of the file it replaces.
constexpr std::size_t kTempSuffixLength = 6;
constexpr char kTempLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

QByteArray tempPrefix(const QString& folder, const QString& fileName)
{
    return nativePath(folder + QStringLiteral("/.") + fileName + QLatin1Char('.'));
}

bool isTempSuffix(std::string_view s)
{
    if (s.size() != kTempSuffixLength)
        return false;
    for (const char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

QByteArray randomSuffix()
{
    unsigned char bytes[kTempSuffixLength] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) {
        // No random source: the time and the process still make clashes rare.
        std::uint64_t seed = std::uint64_t(::getpid()) * 0x9E3779B97F4A7C15ull
                             ^ std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
        for (unsigned char& b : bytes) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            b = static_cast<unsigned char>(seed >> 56);
        }
    }
    QByteArray out(int(kTempSuffixLength), '\0');
    for (std::size_t i = 0; i < kTempSuffixLength; ++i)
        out[int(i)] = kTempLetters[bytes[i] % (sizeof kTempLetters - 1)];
    return out;
}

// Gives an unnamed temporary file a name beside its target; false with errno set.
bool nameUnnamedFile(int fd, const QByteArray& prefix, QByteArray& name)
{
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix + randomSuffix();
        if (::linkat(AT_FDCWD, proc, AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

// 0 when this process may make and rename entries in the folder of native
// over the file: it may write the folder, and a folder with the sticky bit
// (as /tmp, or a folder a group shares) only lets the owner of the old file
// (or of the folder) replace it. Else the error the rename would meet.
int folderRenameError(const QByteArray& native, const struct stat& file)
{
    const QByteArray folder = nativePath(QFileInfo(QFile::decodeName(native)).absolutePath());
    struct stat dir {};
    if (::stat(folder.constData(), &dir) != 0)
        return errno;
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return errno;
    const uid_t me = ::geteuid();
    return (dir.st_mode & S_ISVTX) == 0 || me == 0 || file.st_uid == me || dir.st_uid == me ? 0 : EPERM;
}

bool folderTakesRename(const QByteArray& native, const struct stat& file)
{
    return folderRenameError(native, file) == 0;
}

// What keeps an existing file from being replaced; false with the reason.
// A file is replaced by a rename in its folder: the folder decides whether
// this user may, before anything is written, whether or not the file itself
// is writable for this user (a file of another user that the folder lets
// this user rename is replaced all the same).
bool replaceable(const QString& path, const QByteArray& native, const struct stat& st, QString& why,
                 bool rebuilt = false)
{
    if (S_ISDIR(st.st_mode)) {
        why = QStringLiteral("%1 is a folder").arg(path);
        return false;
    }
    // A file its owner may not write is read-only, whoever runs this; a file
    // every write rebuilds is the folder's to replace.
    if (!rebuilt && (st.st_mode & S_IWUSR) == 0) {
        why = QStringLiteral("%1 is read-only").arg(path);
        return false;
    }
    if (const int err = folderRenameError(native, st)) {
        why = QStringLiteral("%1: %2").arg(path, errnoText(err));
        return false;
    }
    return true;
}

}  // namespace

namespace {

bool canReplace(const QString& path, QString* error, bool rebuilt)
{
    const QByteArray native = nativePath(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return true;  // a new file: the folder decides when it is written
    QString why;
    if (replaceable(path, native, st, why, rebuilt))
        return true;
    if (error)
        *error = why;
    return false;
}

}  // namespace

bool CanReplaceFile(const QString& path, QString* error) { return canReplace(path, error, false); }

bool CanRebuildFile(const QString& path, QString* error) { return canReplace(path, error, true); }

bool ReplaceFileAtomic(const QString& path, std::string_view data, unsigned newFileMode, QString* error)
{
    return ReplaceFileAtomicWith(path, [data](const FilePieceWriter& put) { return put(data); }, newFileMode, error);
}

bool ReplaceFileAtomicWith(const QString& path, const std::function<bool(const FilePieceWriter& put)>& write,
                           unsigned newFileMode, QString* error)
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
    unsigned mode = newFileMode & 07777 & ~CurrentUmask();
    struct stat st {};
    if (::stat(native.constData(), &st) == 0) {
        const bool rebuilt = newFileMode & kRebuilt;
        QString why;
        if (!replaceable(path, native, st, why, rebuilt))
            return fail(why);
        if (!(newFileMode & kModeAlways))
            mode = (st.st_mode & 07777) | (rebuilt ? S_IWUSR : 0);
    }

    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    RemoveStaleTempFiles(folder, {targetInfo.fileName()});
    const QByteArray prefix = tempPrefix(folder, targetInfo.fileName());

    // An unnamed file cannot outlive its writer; it gets its name only for the
    // rename. Where the file system has no unnamed files, a named one is made.
    QByteArray temp;
    int fd = ::open(nativePath(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const bool unnamed = fd >= 0;
    if (!unnamed) {
        temp = prefix + QByteArray(int(kTempSuffixLength), 'X');
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return fail(QStringLiteral("%1: %2").arg(path, errnoText(errno)));
    }
    // The lock tells the stale-file clean-up that this temporary is in use; it
    // holds until the descriptor closes, after the rename.
    ::flock(fd, LOCK_EX);
    errno = 0;
    WriteBehind behind(fd);
    bool written = ::fchmod(fd, mode) == 0 && write([fd, &behind](std::string_view piece) {
        if (!writeAll(fd, piece))
            return false;
        behind.wrote(piece.size());
        return true;
    }) && ::fsync(fd) == 0;
    if (written && unnamed)
        written = nameUnnamedFile(fd, prefix, temp);
    if (!written) {
        const int err = errno ? errno : ECANCELED;
        if (!temp.isEmpty())
            ::unlink(temp.constData());
        ::close(fd);
        return fail(QStringLiteral("%1: %2").arg(path, errnoText(err)));
    }
    const LetGoAfterRename replaced(native);
    if (::rename(temp.constData(), native.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        ::close(fd);
        return fail(QStringLiteral("%1: %2").arg(path, errnoText(err)));
    }
    ::close(fd);
    return true;
}

bool LinkFileAtomic(const QString& existing, const QString& path, unsigned how)
{
    const QByteArray source = nativePath(existing);
    struct stat st {};
    if (::stat(source.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
        return false;
    if (!canReplace(path, nullptr, how & kRebuilt))
        return false;
    const QFileInfo info(path);
    // In a sticky folder (a group's shared one) only the owner of a file, or of
    // the folder, removes a name of it: a second name of another user's file
    // that could not take its place could not be taken back either.
    struct stat dir {};
    const uid_t me = ::geteuid();
    if (::stat(nativePath(info.absolutePath()).constData(), &dir) != 0
        || ((dir.st_mode & S_ISVTX) && me != 0 && st.st_uid != me && dir.st_uid != me))
        return false;
    const QByteArray prefix = tempPrefix(info.absolutePath(), info.fileName());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temp = prefix + randomSuffix();
        if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, temp.constData(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const QByteArray target = nativePath(path);
        const LetGoAfterRename replaced(target);
        if (::rename(temp.constData(), target.constData()) == 0)
            return true;
        ::unlink(temp.constData());
        return false;
    }
    return false;
}

int RemoveStaleTempFiles(const QString& folder, const QStringList& fileNames)
{
    if (fileNames.isEmpty())
        return 0;
    const QByteArray dirPath = nativePath(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR* dir = ::opendir(dirPath.constData());
    if (!dir)
        return 0;
    std::vector<QByteArray> prefixes;
    for (const QString& name : fileNames)
        prefixes.push_back(QByteArray(".") + nativePath(name) + '.');
    std::vector<QByteArray> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName(entry->d_name);
        for (const QByteArray& prefix : prefixes) {
            const std::string_view p(prefix.constData(), std::size_t(prefix.size()));
            if (entryName.size() == p.size() + kTempSuffixLength && entryName.substr(0, p.size()) == p
                && isTempSuffix(entryName.substr(p.size()))) {
                stale.push_back(dirPath + '/' + QByteArray(entry->d_name));
                break;
            }
        }
    }
    ::closedir(dir);

    int removed = 0;
    for (const QByteArray& candidate : stale) {
        const int fd = ::open(candidate.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        struct stat named {};
        // A writer that still lives holds its lock; only a file nobody holds,
        // and that still is the file of that name, goes.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::lstat(candidate.constData(), &named) == 0 && named.st_dev == held.st_dev
            && named.st_ino == held.st_ino && ::unlink(candidate.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

int RemoveStaleTempFiles(const QString& path)
{
    const QFileInfo info(path);
    return RemoveStaleTempFiles(info.absolutePath(), {info.fileName()});
}

namespace {

// An append to a file of another user that this one may not write, in a
// folder where it may replace it: the old bytes and the new go whole to a new
// file of the same mode that replaces the old one. False (errno set) when
// that cannot be done either, so the caller reports the first reason.
bool appendByReplace(const QString& path, const std::vector<std::string_view>& pieces, unsigned how)
{
    const QByteArray native = nativePath(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode) || !folderTakesRename(native, st)) {
        errno = EACCES;
        return false;
    }
    std::string data;
    if (!ReadFileBytes(path, data)) {
        errno = EACCES;
        return false;
    }
    for (const std::string_view piece : pieces)
        data.append(piece);
    if (ReplaceFileAtomic(path, data, (st.st_mode & 07777) | (how & kRebuilt)))
        return true;
    errno = EACCES;
    return false;
}

}  // namespace

bool AppendFileBytes(const QString& path, std::string_view data, unsigned newFileMode, QString* error)
{
    const int fd = ::open(nativePath(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, newFileMode & 07777);
    if (fd < 0 && errno == EACCES && appendByReplace(path, {data}, newFileMode))
        return true;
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

namespace {

// Makes file exclusively and writes data into it whole; false with errno set
// (and nothing left) when it cannot.
bool writeNewFile(const QString& file, std::string_view data)
{
    const QByteArray native = nativePath(file);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kModeShared);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(native.constData());
        errno = err;
    }
    return ok;
}

}  // namespace

QString KeepAsNewFile(const QString& path, std::string_view data, const QString& tag, const QStringList& otherFolders,
                      QString* error)
{
    const QFileInfo info(path);
    const QString base = info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
    const QString ext = info.completeBaseName().isEmpty() || info.suffix().isEmpty() ? QString()
                                                                                      : QLatin1Char('.') + info.suffix();
    QStringList folders{info.absolutePath()};
    for (const QString& folder : otherFolders) {
        const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
        if (!folder.isEmpty() && !folders.contains(clean))
            folders << clean;
    }
    QStringList why;
    for (const QString& folder : folders) {
        int err = EEXIST;
        QString file;
        for (int n = 1; n < 1000 && err == EEXIST; ++n) {
            const QString name = n == 1 ? QStringLiteral("%1 (%2)%3").arg(base, tag, ext)
                                        : QStringLiteral("%1 (%2 %3)%4").arg(base, tag).arg(n).arg(ext);
            file = folder + QLatin1Char('/') + name;
            if (writeNewFile(file, data))
                return file;
            err = errno;
        }
        why << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), errnoText(err));
    }
    if (error)
        *error = why.join(QLatin1Char('\n'));
    return {};
}

bool AppendFilePieces(const QString& path, const std::vector<std::string_view>& pieces, unsigned newFileMode,
                      QString* error)
{
    const int fd = ::open(nativePath(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, newFileMode & 07777);
    if (fd < 0 && errno == EACCES && appendByReplace(path, pieces, newFileMode))
        return true;
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, errnoText(errno));
        return false;
    }
    struct stat st {};
    const off_t oldSize = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    bool ok = true;
    int err = 0;
    // Gathered writes straight from the pieces, a batch at a time. Small
    // pieces (a line and its line end are two) are first put one after
    // another in a buffer of the batch's own: the kernel copies a few long
    // runs faster than a run per piece.
    constexpr std::size_t kSmall = 4096, kStage = std::size_t(256) << 10;
    std::vector<struct iovec> batch;
    batch.reserve(IOV_MAX);
    std::unique_ptr<char[]> stage;
    std::size_t next = 0;
    const bool durable = newFileMode & kDurable;
    WriteBehind behind(fd, oldSize > 0 ? std::size_t(oldSize) : 0);
    while (ok && next < pieces.size()) {
        batch.clear();
        std::size_t staged = 0;
        for (; next < pieces.size() && batch.size() < IOV_MAX; ++next) {
            const std::string_view piece = pieces[next];
            if (piece.empty())
                continue;
            if (piece.size() > kSmall) {
                batch.push_back({const_cast<char*>(piece.data()), piece.size()});
                continue;
            }
            if (staged + piece.size() > kStage)
                break;   // the buffer is full: written with this batch
            if (!stage)
                stage = std::make_unique<char[]>(kStage);
            char* const at = stage.get() + staged;
            std::memcpy(at, piece.data(), piece.size());
            staged += piece.size();
            if (!batch.empty() && static_cast<char*>(batch.back().iov_base) + batch.back().iov_len == at)
                batch.back().iov_len += piece.size();
            else
                batch.push_back({at, piece.size()});
        }
        std::size_t first = 0;
        while (first < batch.size()) {
            const ssize_t n = ::writev(fd, batch.data() + first, int(batch.size() - first));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                err = errno;
                break;
            }
            std::size_t done = std::size_t(n);
            if (durable)
                behind.wrote(done);
            while (first < batch.size() && done >= batch[first].iov_len)
                done -= batch[first++].iov_len;
            if (first < batch.size()) {
                batch[first].iov_base = static_cast<char*>(batch[first].iov_base) + done;
                batch[first].iov_len -= done;
            }
        }
    }
    if (ok && durable && ::fdatasync(fd) != 0) {
        ok = false;
        err = errno;
    }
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

bool AppendTextFile(const QString& target, const QString& source, QString* error)
{
    LineReader reader(source);
    if (!reader.isOpen()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(source, errnoText(errno));
        return false;
    }
    LineWriter out;
    std::string line;
    while (reader.readLine(line))
        out.writeLine(line);
    if (reader.failed()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(source, errnoText(errno));
        return false;
    }
    return AppendFileBytes(target, out.data(), kModeShared, error);
}

bool CopyFileIfExists(const QString& source, const QString& dest, QString* error)
{
    struct stat from {};
    if (::stat(nativePath(source).constData(), &from) != 0 || S_ISDIR(from.st_mode))
        return true;
    struct stat to {};
    if (::stat(nativePath(dest).constData(), &to) == 0 && to.st_dev == from.st_dev && to.st_ino == from.st_ino)
        return true;  // the same file: nothing to do
    std::string data;
    if (!ReadFileBytes(source, data)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(source, errnoText(errno));
        return false;
    }
    return ReplaceFileAtomic(dest, data, from.st_mode & 07777, error);
}

void IgnoreFileSizeLimitSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace common
