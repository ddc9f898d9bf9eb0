#include "savereads.h"

#include "corefiles.h"
#include "edffile.h"
#include "heldpending.h"
#include "jobfamily.h"

#include "common/filelayer.h"
#include "common/memoryhints.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace orvik {

namespace {

struct Kept {
    std::string path;
    struct stat st {};
    std::shared_ptr<const JobFileText> text;
};

struct KeptPending {
    std::string path;
    struct stat st {};
    std::shared_ptr<const WrittenPendingFile> written;
};

// Held lines told of a job file; not kept alive by being told of (a window
// that reads the job anew lets its old lines go).
struct KnownLines {
    std::string path;
    std::weak_ptr<const void> owner;
    const std::vector<std::string_view> *lines = nullptr;
};

// Per thread: a save runs on one thread, a merge on another never sees it.
struct Reads {
    int open = 0;
    std::vector<KnownLines> known;
    std::vector<Kept> kept;
    std::vector<KeptPending> pending;
    // Of each job file, the text its first read in the save gave.
    std::vector<std::pair<std::string, std::shared_ptr<const JobFileText>>> first;
};

void noteFirst(Reads &r, const std::string &path, const std::shared_ptr<const JobFileText> &text)
{
    for (const auto &f : r.first)
        if (f.first == path)
            return;
    r.first.emplace_back(path, text);
}

Reads &reads()
{
    thread_local Reads r;
    return r;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
        && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The held lines a line of the file is compared with: the one after the
// last found and a few after it (lines another program changed or took
// away in between).
constexpr std::size_t kHeldLookAhead = 4;

// Lines of other records than the held ones' are gone through this many
// bytes at a time.
constexpr std::size_t kOtherStep = 4096;

// The other bytes of a read from this many on, and the room they are then
// given: above the largest size (32 MiB) that malloc takes from its heap.
constexpr std::size_t kOwnMappingFrom = std::size_t(1) << 20;
constexpr std::size_t kOwnMapping = (std::size_t(32) << 20) + 4096;

// The file at fd (size bytes when looked at) read into text, each line that
// is the next of the known lines (or one of the few after it) and ends with
// CR LF taken from them, the other bytes copied; read gets the bytes read. The
// lines are those SplitLines finds in the whole: the pieces split where a
// line starts, before the end mark. False on a read error.
bool readOverHeld(int fd, std::size_t size, std::shared_ptr<const void> owner, const std::vector<std::string_view> &held,
                  JobFileText &text, std::size_t &read)
{
    using Piece = JobFileText::Piece;
    constexpr std::size_t npos = std::string_view::npos;
    std::string &own = text.bytes;
    std::vector<Piece> &pieces = text.pieces;
    // The other bytes come to about what the held lines leave of the file.
    std::size_t heldBytes = 0;
    for (std::string_view line : held)
        heldBytes += line.size() + 2;
    // Large, they get a mapping of their own (room past malloc's largest
    // threshold for one, only what is used is touched): the memory goes back
    // to the system with the read, not into the heap, where the window's
    // next read of the job would not fit.
    std::size_t ownRoom = (size > heldBytes ? size - heldBytes : 0) + 4096;
    if (ownRoom >= kOwnMappingFrom)
        ownRoom = std::max(ownRoom, kOwnMapping);
    own.reserve(ownRoom);
    if (ownRoom >= kOwnMappingFrom)
        common::OfferHugePages(own.data(), own.capacity());
    const auto keepOwn = [&](const char *p, std::size_t n) {
        if (n == 0)
            return;
        if (pieces.empty() || pieces.back().held)
            pieces.push_back(Piece{false, own.size(), own.size()});
        own.append(p, n);
        pieces.back().to = own.size();
    };
    const auto keepHeld = [&](std::size_t k) {
        if (pieces.empty() || !pieces.back().held || pieces.back().to != k)
            pieces.push_back(Piece{true, k, k});
        pieces.back().to = k + 1;
    };
    std::size_t room = std::size_t(256) << 10;
    std::unique_ptr<char[]> buf(new char[room]);
    std::size_t have = 0, at = 0;   // bytes in buf; the line start looked at
    std::size_t offset = 0;         // the file's offset of buf[0]
    std::size_t mark = npos;        // the file's offset of its first end mark
    std::size_t next = 0;           // the held line looked for
    // The record code the held lines start with ("9010:").
    const std::string_view heldRecord = held.empty() ? std::string_view() : held.front().substr(0, held.front().find(':') + 1);
    // Whether a line starting at p (left bytes on) is of that record, or may be.
    const auto startsHeldRecord = [&](const char *p, std::size_t left) {
        return left < heldRecord.size() || std::memcmp(p, heldRecord.data(), heldRecord.size()) == 0;
    };
    // The held lines by their text, made once a line is not found near the last.
    std::unordered_map<std::string_view, std::size_t> index;
    bool indexed = false;
    bool end = false;
    std::size_t lastEnd = npos;   // buf's last LF (npos: none), lines of other records gone through up to it at once
    read = 0;
    while (true) {
        // A line start in buf: a held line there, else the file's line as it is.
        bool more = false;
        while (at < have && !more) {
            const char *p = buf.get() + at;
            const std::size_t left = have - at;
            // Lines of other records go as they are, up to the next line of the
            // held lines' record; where the line starting a step further on is
            // of another record too, all of those at once (a job keeps a
            // record's lines together: a held line among them would only be
            // copied, as a line of the job that is not held is).
            if (lastEnd != npos && lastEnd >= at && left > heldRecord.size() && !startsHeldRecord(p, left)) {
                const char *const stop = p + left;
                const char *cut = nullptr;
                if (left > kOtherStep)
                    if (const char *lf = static_cast<const char *>(std::memchr(p + kOtherStep, '\n', left - kOtherStep));
                        lf && !startsHeldRecord(lf + 1, std::size_t(stop - (lf + 1))))
                        cut = lf;
                // The first line of the held lines' record, else every line up to the last LF.
                for (const char *q = p; !cut;) {
                    const char *lf = static_cast<const char *>(std::memchr(q, '\n', std::size_t(stop - q)));
                    if (lf == buf.get() + lastEnd || startsHeldRecord(lf + 1, std::size_t(stop - (lf + 1))))
                        cut = lf;
                    q = lf + 1;
                }
                keepOwn(p, std::size_t(cut - p) + 1);
                at += std::size_t(cut - p) + 1;
                continue;
            }
            bool taken = false;
            for (std::size_t k = next; k < std::min(next + kHeldLookAhead, held.size()) && !taken; ++k) {
                const std::string_view line = held[k];
                if (left < line.size() + 2) {
                    more = !end;
                    if (more)
                        break;
                    continue;
                }
                if (offset + at + line.size() + 2 > mark || p[line.size()] != '\r' || p[line.size() + 1] != '\n'
                    || std::memcmp(p, line.data(), line.size()) != 0)
                    continue;
                keepHeld(k);
                next = k + 1;
                at += line.size() + 2;
                taken = true;
            }
            if (taken || more)
                continue;
            // The line as it is, with its line end (CR LF, LF, CR).
            std::size_t e = common::FindLineEnd(std::string_view(p, left));
            if (e == left || (p[e] == '\r' && e + 1 == left)) {
                if (!end) {
                    more = true;
                    continue;
                }
                e = left;
            } else {
                e += p[e] == '\r' && p[e + 1] == '\n' ? 2 : 1;
            }
            std::size_t body = e;
            while (body > 0 && (p[body - 1] == '\n' || p[body - 1] == '\r'))
                --body;
            const std::string_view line(p, body);
            // A held line that ends otherwise: the lines after it are looked for.
            bool found = false;
            for (std::size_t k = next; k < std::min(next + kHeldLookAhead, held.size()) && !found; ++k)
                if (held[k] == line) {
                    next = k + 1;
                    found = true;
                }
            // A line of the held lines' record ended by CR LF, found among them
            // further off (lines another program changed or moved in between):
            // taken from them, and those after it looked for.
            if (!found && e == body + 2 && p[body] == '\r' && offset + at + e <= mark
                && line.substr(0, heldRecord.size()) == heldRecord) {
                if (!indexed) {
                    index.reserve(held.size());
                    for (std::size_t k = 0; k < held.size(); ++k)
                        index.emplace(held[k], k);
                    indexed = true;
                }
                if (const auto it = index.find(line); it != index.end()) {
                    keepHeld(it->second);
                    next = it->second + 1;
                    at += e;
                    continue;
                }
            }
            keepOwn(p, e);
            at += e;
        }
        if (end)
            break;
        // The bytes not gone through go to the front, and more are read after them.
        std::memmove(buf.get(), buf.get() + at, have - at);
        offset += at;
        have -= at;
        at = 0;
        const long n = common::ReadMoreInto(fd, buf, room, have);
        if (n < 0)
            return false;
        if (mark == npos)
            if (const void *z = std::memchr(buf.get() + have, kEdfEndMark, std::size_t(n)))
                mark = offset + std::size_t(static_cast<const char *>(z) - buf.get());
        have += std::size_t(n);
        read += std::size_t(n);
        end = n == 0;
        const void *lf = have > 0 ? ::memrchr(buf.get(), '\n', have) : nullptr;
        lastEnd = lf ? std::size_t(static_cast<const char *>(lf) - buf.get()) : npos;
    }
    // The lines: the held ones as they are, those of the other bytes as
    // SplitLines finds them, up to the end mark.
    text.lines.reserve(held.size() + 64);
    for (const Piece &piece : pieces) {
        if (piece.held) {
            text.lines.insert(text.lines.end(), held.begin() + long(piece.from), held.begin() + long(piece.to));
            continue;
        }
        const std::string_view bytes(own.data() + piece.from, piece.to - piece.from);
        const std::vector<std::string_view> lines = SplitLines(bytes, true);
        text.lines.insert(text.lines.end(), lines.begin(), lines.end());
        if (bytes.find(kEdfEndMark) != npos)
            break;
    }
    text.heldOwner = std::move(owner);
    text.heldLines = &held;
    return true;
}

std::shared_ptr<const JobFileText> readPlain(const std::string &path)
{
    auto text = std::make_shared<JobFileText>();
    if (!corefiles::readAll(path, text->bytes))
        return nullptr;
    text->lines = SplitLines(text->bytes, true);
    return text;
}

} // namespace

SaveReads::SaveReads() { ++reads().open; }

SaveReads::~SaveReads()
{
    if (--reads().open == 0) {
        // Edits the save wrote that its job did not take wait in their pending
        // file: the records they were laid over are held with them.
        for (const auto &[job, text] : reads().first) {
            try {
                const std::string mod = SideFilePath(job, JobFileRole::Pending);
                if (corefiles::size(mod) > 0)
                    HoldPendingBases(mod, text.get());
            } catch (const std::exception &) {
                // Without them the edits go in whole, as they were written.
            }
        }
        reads().first.clear();
        reads().known.clear();
        reads().kept.clear();
        reads().pending.clear();
    }
}

std::shared_ptr<const JobFileText> ReadJobFile(const std::string &path)
{
    Reads &r = reads();
    if (r.open == 0 || path.empty())
        return readPlain(path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat before {};
    if (fd < 0 || ::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode)) {
        // Missing, not a file or not readable: as a plain read tells it.
        if (fd >= 0)
            ::close(fd);
        return readPlain(path);
    }
    // The same file under any name holds the same bytes.
    for (const Kept &k : r.kept)
        if (sameFile(k.st, before)) {
            ::close(fd);
            noteFirst(r, path, k.text);
            return k.text;
        }
    auto text = std::make_shared<JobFileText>();
    const auto known = std::find_if(r.known.begin(), r.known.end(), [&](const KnownLines &k) { return k.path == path; });
    std::shared_ptr<const void> owner = known == r.known.end() ? nullptr : known->owner.lock();
    std::size_t bytes = 0;
    bool read = false;
    if (owner) {
        read = readOverHeld(fd, size_t(before.st_size), std::move(owner), *known->lines, *text, bytes);
    } else {
        read = common::ReadOpenFile(fd, size_t(before.st_size), text->bytes);
        bytes = text->bytes.size();
    }
    struct stat after {};
    const bool unchanged = read && ::fstat(fd, &after) == 0 && sameFile(before, after) && bytes == size_t(before.st_size);
    ::close(fd);
    if (!read)
        throw EdfIoError("cannot read " + path);
    if (text->heldLines == nullptr)
        text->lines = SplitLines(text->bytes, true);
    ForgetJobFileRead(path);
    noteFirst(r, path, text);
    // Bytes of a file that changed while it was read are not kept.
    if (unchanged)
        r.kept.push_back(Kept{path, before, text});
    return text;
}

std::string JobFileText::Whole() const
{
    if (pieces.empty())
        return bytes;
    std::string whole;
    for (const Piece &piece : pieces)
        if (piece.held)
            for (std::size_t k = piece.from; k < piece.to; ++k) {
                whole += (*heldLines)[k];
                whole += "\r\n";
            }
        else
            whole.append(bytes, piece.from, piece.to - piece.from);
    return whole;
}

void KnowJobLines(const std::string &path, std::shared_ptr<const void> owner, const std::vector<std::string_view> *lines)
{
    Reads &r = reads();
    std::erase_if(r.known, [&](const KnownLines &k) { return k.path == path; });
    if (r.open > 0 && owner && lines && !lines->empty())
        r.known.push_back(KnownLines{path, std::move(owner), lines});
}

std::shared_ptr<const JobFileText> FirstJobFileRead(const std::string &path)
{
    for (const auto &f : reads().first)
        if (f.first == path)
            return f.second;
    return nullptr;
}

void ForgetFirstJobFileRead(const std::string &path)
{
    std::erase_if(reads().first, [&](const auto &f) { return f.first == path; });
}

void ForgetJobFileRead(const std::string &path)
{
    std::vector<Kept> &kept = reads().kept;
    for (size_t i = kept.size(); i-- > 0;)
        if (kept[i].path == path)
            kept.erase(kept.begin() + long(i));
}

void KeepWrittenPendingFile(const std::string &path, long long sizeBefore, std::shared_ptr<const WrittenPendingFile> written)
{
    Reads &r = reads();
    for (size_t i = r.pending.size(); i-- > 0;)
        if (r.pending[i].path == path)
            r.pending.erase(r.pending.begin() + long(i));
    if (r.open == 0 || sizeBefore > 0 || !written)
        return;
    size_t bytes = written->tail.size();
    for (const common::LineBlock &list : written->lines)
        for (std::string_view line : list)
            bytes += line.size() + 2;
    struct stat st {};
    if (bytes == 0 || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) != bytes)
        return;
    r.pending.push_back(KeptPending{path, st, std::move(written)});
}

std::shared_ptr<const WrittenPendingFile> WrittenPendingLines(const std::string &path)
{
    Reads &r = reads();
    if (r.open == 0)
        return nullptr;
    struct stat st {};
    if (r.pending.empty() || ::stat(path.c_str(), &st) != 0)
        return nullptr;
    for (const KeptPending &k : r.pending)
        if (sameFile(k.st, st))
            return k.written;
    return nullptr;
}

} // namespace orvik
