#include "savereads.h"

#include "corefiles.h"
#include "edffile.h"
#include "heldpending.h"
#include "jobfamily.h"

#include "common/filelayer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Per thread: a save runs on one thread, a merge on another never sees it.
struct Reads {
    int open = 0;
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
    const bool read = common::ReadOpenFile(fd, size_t(before.st_size), text->bytes);
    struct stat after {};
    const bool unchanged = read && ::fstat(fd, &after) == 0 && sameFile(before, after)
        && text->bytes.size() == size_t(before.st_size);
    ::close(fd);
    if (!read)
        throw EdfIoError("cannot read " + path);
    text->lines = SplitLines(text->bytes, true);
    ForgetJobFileRead(path);
    noteFirst(r, path, text);
    // Bytes of a file that changed while it was read are not kept.
    if (unchanged)
        r.kept.push_back(Kept{path, before, text});
    return text;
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
