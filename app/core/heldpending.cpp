/*
 * Keeps, in one process-wide table under a mutex, the job's own version of each record waiting in
 * a pending file. An entry is bound to the file's device and inode as well as its path, so a file
 * put in its place does not inherit it. HoldPendingBases reads the pending file from disk and must
 * therefore run after that file is written.
 */
#include "heldpending.h"

#include "corefiles.h"
#include "edffile.h"
#include "merge.h"
#include "recordlines.h"
#include "savereads.h"

#include <sys/stat.h>

#include <mutex>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace orvik {

namespace {

struct Held {
    dev_t dev = 0;
    ino_t ino = 0;
    std::shared_ptr<const HeldBases> bases;
};

struct Registry {
    std::mutex lock;
    std::unordered_map<std::string, Held> held;
};

Registry &registry()
{
    static Registry r;
    return r;
}

bool statOf(const std::string &path, struct stat &st)
{
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

void HoldPendingBases(const std::string &modFile, const JobFileText *laidOver)
{
    struct stat st {};
    std::string bytes;
    if (!laidOver || !statOf(modFile, st) || !corefiles::readAll(modFile, bytes))
        return;
    Registry &r = registry();
    std::lock_guard guard(r.lock);
    Held &h = r.held[modFile];
    // Another file now stands at this path, so the earlier bases do not belong to it.
    if (h.bases && (h.dev != st.st_dev || h.ino != st.st_ino))
        h.bases.reset();
    // Extends a copy, because a caller of HeldPendingBases may still be reading the old map
    // without the lock.
    auto bases = std::make_shared<HeldBases>(h.bases ? *h.bases : HeldBases());
    // The keys the new lines hold that no earlier hold names.
    std::unordered_set<std::string> wanted;
    std::unordered_set<int> codes;
    for (std::string_view line : SplitLines(bytes, false)) {
        if (!recordlines::isRecordLine(line) || recordlines::isDeletion(line))
            continue;
        const int code = recordlines::codeOf(line);
        std::string key = PendingKey(code, line);
        // The first base wins: a record edited in two saves keeps the job's line from before the
        // first.
        if (bases->count(key))
            continue;
        codes.insert(code);
        wanted.insert(std::move(key));
    }
    for (const std::string &key : wanted)
        (*bases)[key] = std::nullopt;
    // The job's line of each (the last where it holds one twice, as the merge takes it).
    for (std::string_view line : laidOver->lines) {
        // Checking the code first spares building a key for lines that cannot match.
        if (!recordlines::isRecordLine(line) || !codes.count(recordlines::codeOf(line)))
            continue;
        std::string key = PendingKey(recordlines::codeOf(line), line);
        if (wanted.count(key))
            (*bases)[key] = std::string(line);
    }
    h.dev = st.st_dev;
    h.ino = st.st_ino;
    h.bases = std::move(bases);
}

std::shared_ptr<const HeldBases> HeldPendingBases(const std::string &modFile)
{
    Registry &r = registry();
    std::lock_guard guard(r.lock);
    const auto it = r.held.find(modFile);
    if (it == r.held.end())
        return nullptr;
    struct stat st {};
    // A stale entry is erased here, so a lookup can change the table.
    if (!statOf(modFile, st) || st.st_dev != it->second.dev || st.st_ino != it->second.ino) {
        r.held.erase(it);
        return nullptr;
    }
    return it->second.bases;
}

void ForgetHeldPendingBases(const std::string &modFile)
{
    Registry &r = registry();
    std::lock_guard guard(r.lock);
    r.held.erase(modFile);
}

void CarryHeldPendingBases(const std::string &from, const std::string &to)
{
    Registry &r = registry();
    std::lock_guard guard(r.lock);
    const auto it = r.held.find(from);
    std::optional<Held> moved;
    if (it != r.held.end()) {
        // Copied out before both erases, so the carry also works when from and to are the same
        // path. Whatever to held before is dropped even if from held nothing.
        moved = it->second;
        r.held.erase(it);
    }
    r.held.erase(to);
    struct stat st {};
    if (!moved || !statOf(to, st))
        return;
    // The copy has its own inode; with the old one the next lookup would discard the entry.
    moved->dev = st.st_dev;
    moved->ino = st.st_ino;
    r.held.emplace(to, std::move(*moved));
}

} // namespace orvik
