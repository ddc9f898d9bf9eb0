#include "merge.h"
#include "mergesend.h"

#include "corefiles.h"
#include "edffile.h"
#include "heldpending.h"
#include "jobfamily.h"
#include "presetline.h"
#include "recordcompose.h"
#include "savereads.h"
#include "sitesend.h"

#include "common/filelayer.h"
#include "common/filereplace.h"
#include "common/texttable.h"

#include <fcntl.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace orvik {

namespace {

// Room for n items. (Not offered huge pages: where the system compacts
// memory to find them, the first touch could stall far longer than the
// small pages' faults cost.)
template <typename T> void reserveLarge(std::vector<T> &v, size_t n)
{
    v.reserve(n);
}

// A record line begins with four digits and a colon; anything else is carried
// through unchanged and never matched.
bool isRecordLine(std::string_view line)
{
    if (line.size() < 5 || line[4] != ':')
        return false;
    for (size_t i = 0; i < 4; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return false;
    }
    return true;
}

// The code of a line that isRecordLine accepted (its four digits).
int recordCode(std::string_view line)
{
    return (line[0] - '0') * 1000 + (line[1] - '0') * 100 + (line[2] - '0') * 10 + (line[3] - '0');
}

// LineCode without the number parser for record lines.
int codeOf(std::string_view line) { return isRecordLine(line) ? recordCode(line) : LineCode(line); }

bool isTaggedCode(int code)
{
    return code == 6501 || code == 9001 || code == 9010 || code == 9011;
}

// The line up to and including its first TAB; empty without a TAB.
std::string_view tabKey(std::string_view line)
{
    const size_t tab = line.find('\t');
    return tab == std::string_view::npos ? std::string_view() : line.substr(0, tab + 1);
}

// The first c at or after from, npos when none. The keys sought are a few
// bytes from the start of a line: a plain scan beats a library call.
size_t findNear(std::string_view line, char c, size_t from = 0)
{
    for (size_t i = from; i < line.size(); ++i) {
        if (line[i] == c)
            return i;
    }
    return std::string_view::npos;
}

// The line up to and including its first "/"; empty without one.
std::string_view slashKey(std::string_view line)
{
    const size_t slash = findNear(line, '/');
    return slash == std::string_view::npos ? std::string_view() : line.substr(0, slash + 1);
}

// The record's number in a tagged line: after the colon and the tag letter, up
// to the first TAB (a deletion line has no TAB: up to the end).
std::string_view numberKey(std::string_view line)
{
    // A record line's first colon follows its four digits.
    const size_t colon = isRecordLine(line) ? 4 : line.find(':');
    if (colon == std::string_view::npos || colon + 2 > line.size())
        return {};
    const size_t start = colon + 2;
    const size_t tab = findNear(line, '\t', start);
    return line.substr(start, (tab == std::string_view::npos ? line.size() : tab) - start);
}

// Where a record sorts within its code's block: the number of a tagged record,
// otherwise the text between the colon and the first "/".
std::string_view orderKey(int code, std::string_view line)
{
    if (isTaggedCode(code))
        return numberKey(line);
    const size_t colon = line.find(':');
    const size_t slash = line.find('/');
    if (colon == std::string_view::npos)
        return {};
    if (slash == std::string_view::npos || slash < colon)
        return line.substr(colon + 1);
    return line.substr(colon + 1, slash - colon - 1);
}

// Numbers of one kind compare by length, then bytes.
bool keyLess(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

// A pending edit's key: its record code and a slice of its own line (the
// text up to its first "/", or a tagged record's number). Slices point into
// the .mod's bytes, and a job line is looked up by a slice of its own.
struct KeyRef {
    int code = 0;
    std::string_view text;
    bool operator==(const KeyRef &o) const { return code == o.code && text == o.text; }
};

struct KeyRefHash {
    size_t operator()(const KeyRef &k) const
    {
        return std::hash<std::string_view>()(k.text) ^ (size_t(k.code) * 0x9E3779B97F4A7C15ull);
    }
};

KeyRef keyOf(int code, std::string_view line)
{
    return KeyRef{code, isTaggedCode(code) ? numberKey(line) : slashKey(line)};
}

// A PLU's stock value (the S field of 9010) tells the register to set or
// change its stock: it goes to the register once, with the send file of the
// save that set it. The job file keeps the field empty, so that sending the
// job again later does not change a stock that has moved since.
constexpr int kPluRecord = 9010;

// Where the value of a 9010 line's S field starts and ends; false when the
// line has no S field or an empty one.
bool findStockValue(std::string_view line, size_t &from, size_t &to)
{
    // The first TAB followed by "S" is the first "S" after a TAB: a PLU line
    // has a dozen TABs before its S field and few other letters S.
    for (size_t s = line.find('S', 1); s != std::string_view::npos; s = line.find('S', s + 1)) {
        if (line[s - 1] == '\t') {
            from = s + 1;
            to = std::min(line.find('\t', from), line.size());
            return to > from;
        }
    }
    return false;
}

struct Held {
    int code = 0;
    std::string_view line;
    uint32_t tabLength = 0;   // a tagged line's TAB key: the line up to and including its first TAB
    uint32_t next = 0;        // the next held line of the same key, kNone after the last
    bool deletion = false;    // tagged line without a TAB
    bool taken = false;
};

constexpr uint32_t kNone = ~uint32_t(0);

struct NewRecord {
    std::string_view order;
    int rank = 0;
    std::string_view line;
    size_t seq = 0;
};

// Codes whose records go in pairs, one line of each per record number: a
// look-up key's position (5114) and then its text (5107). They keep one
// block in record order, the position line first.
int blockOf(int code) { return code == 5107 ? 5114 : code; }
int rankOf(int code) { return code == 5107 ? 1 : 0; }

// Record order within a block: the record's key, then the pair's line.
bool orderLess(std::string_view a, int rankA, std::string_view b, int rankB)
{
    if (keyLess(a, b) || keyLess(b, a))
        return keyLess(a, b);
    return rankA < rankB;
}

// The held lines of one key, chained through Held::next in .mod order. A job
// line takes a group of them together: all of them or none. An untagged key
// has one group; a tagged key one for its deletions and one per TAB key of
// its other lines (a job line takes the deletions and the lines of its own
// TAB key). A group's lines are taken together, so a group is taken when its
// first line is.
struct Slot {
    KeyRef key;
    size_t hash = 0;
    uint32_t first = kNone;
    uint32_t last = kNone;
    uint32_t waiting = 0;   // held lines not taken yet
    bool placed = false;    // a numbered record's held lines went to a job line
};

class Merger {
public:
    Merger(const std::vector<std::string_view> &lines, const MergeProgress &progress) : progress_(progress)
    {
        reserveLarge(held_, lines.size());
        reserveLarge(slots_, lines.size());
        size_t buckets = 64;
        while (buckets < lines.size() * 2)
            buckets *= 2;
        reserveLarge(buckets_, buckets);
        buckets_.assign(buckets, kNone);
        bucketMask_ = buckets - 1;
        for (std::string_view line : lines) {
            if (!isRecordLine(line))
                continue;   // not a record: it only goes to the send file
            Held h;
            h.line = line;
            h.code = recordCode(line);
            size_t from = 0, to = 0;
            if (h.code == kPluRecord && findStockValue(line, from, to)) {
                std::string &kept = jobLines_.emplace_back(line);
                kept.erase(from, to - from);
                h.line = kept;
            }
            const bool tagged = isTaggedCode(h.code);
            h.deletion = tagged && line.find('\t') == std::string_view::npos;
            if (tagged && !h.deletion)
                h.tabLength = uint32_t(tabKey(line).size());
            h.next = kNone;
            const uint32_t index = uint32_t(held_.size());
            held_.push_back(h);
            Slot &slot = slotFor(keyOf(h.code, line));
            if (slot.last == kNone)
                slot.first = index;
            else
                held_[slot.last].next = index;
            slot.last = index;
            ++slot.waiting;
        }
        // A bit per hash of every key: most job lines are not in the .mod and
        // are told so here, without a look in the index.
        size_t bits = 1024;
        while (bits < slots_.size() * 16)
            bits *= 2;
        filter_.assign(bits / 64, 0);
        filterMask_ = bits - 1;
        for (const Slot &slot : slots_) {
            const size_t b = slot.hash & filterMask_;
            filter_[b / 64] |= uint64_t(1) << (b % 64);
        }
    }

    // The copy pass and the insertion of the records the job did not have:
    // the new job file's lines, finished, each with CR LF, given to put a
    // piece at a time; false when put refused a piece.
    bool run(const std::vector<std::string_view> &edf, const common::FilePieceWriter &put)
    {
        std::vector<std::string_view> copied;
        reserveLarge(copied, edf.size() + held_.size());
        if (progress_.setRange)
            progress_.setRange(0, int(edf.size()));
        for (size_t i = 0; i < edf.size(); ++i) {
            if (progress_.setPosition && (i & 1023) == 0)
                progress_.setPosition(int(i));
            std::string_view out;
            if (copyLine(edf[i], out))
                copied.push_back(out);
        }
        if (progress_.setPosition)
            progress_.setPosition(0);
        return insertNew(copied, put);
    }

private:
    // The slot of a key, made when the key is new.
    Slot &slotFor(const KeyRef &key)
    {
        const size_t hash = KeyRefHash()(key);
        for (size_t b = hash & bucketMask_;; b = (b + 1) & bucketMask_) {
            const uint32_t s = buckets_[b];
            if (s == kNone) {
                buckets_[b] = uint32_t(slots_.size());
                return slots_.emplace_back(Slot{key, hash});
            }
            Slot &slot = slots_[s];
            if (slot.hash == hash && slot.key == key)
                return slot;
        }
    }

    Slot *findSlot(const KeyRef &key, size_t hash)
    {
        for (size_t b = hash & bucketMask_;; b = (b + 1) & bucketMask_) {
            const uint32_t s = buckets_[b];
            if (s == kNone)
                return nullptr;
            Slot &slot = slots_[s];
            if (slot.hash == hash && slot.key == key)
                return &slot;
        }
    }

    // Takes the slot's lines that are not taken yet and belong to a group the
    // job line takes (deletions with any TAB key); the index of the last, or -1.
    long take(Slot &slot, bool deletions, std::string_view tab)
    {
        long last = -1;
        if (slot.waiting == 0)
            return last;
        for (uint32_t m = slot.first; m != kNone; m = held_[m].next) {
            Held &h = held_[m];
            if (h.taken)
                continue;
            const bool member = h.deletion ? deletions : (!tab.empty() || !deletions) && h.line.substr(0, h.tabLength) == tab;
            if (!member)
                continue;
            h.taken = true;
            --slot.waiting;
            last = long(m);
        }
        return last;
    }

    // False when the job line is dropped; out is the line to write. Every
    // held line of the key not taken yet goes to the first job line of its
    // key (and TAB key); the last of them wins.
    bool copyLine(std::string_view line, std::string_view &out)
    {
        out = line;
        if (!isRecordLine(line))
            return true;
        const int code = recordCode(line);
        const KeyRef ref = keyOf(code, line);
        const size_t hash = KeyRefHash()(ref);
        const size_t b = hash & filterMask_;
        if (!(filter_[b / 64] & (uint64_t(1) << (b % 64))))
            return true;
        // The pending edits mostly come in the job's order: the slot after
        // the one found last is looked at before the index.
        Slot *slot = nullptr;
        if (nextSlot_ < slots_.size() && slots_[nextSlot_].hash == hash && slots_[nextSlot_].key == ref)
            slot = &slots_[nextSlot_];
        else
            slot = findSlot(ref, hash);
        if (!slot)
            return true;
        nextSlot_ = size_t(slot - slots_.data()) + 1;
        if (!isTaggedCode(code)) {
            // A record the job holds twice keeps one line: the one its edit replaced.
            if (slot->placed)
                return false;
            const long last = take(*slot, false, std::string_view());
            if (last >= 0) {
                out = held_[size_t(last)].line;
                slot->placed = out != line;   // an edit: the record's other lines go
            }
            return true;
        }
        const long last = take(*slot, true, tabKey(line));
        if (last < 0)
            return true;
        const Held &h = held_[size_t(last)];
        if (h.deletion)
            return false;
        out = h.line;
        return true;
    }

    bool insertNew(const std::vector<std::string_view> &copied, const common::FilePieceWriter &put)
    {
        // New records: one per record, the last line of each winning; a record
        // whose last line is a deletion is not inserted.
        std::map<int, std::vector<NewRecord>> byCode;
        for (const Slot &slot : slots_) {
            if (slot.waiting == 0)
                continue;
            uint32_t last = kNone;
            for (uint32_t m = slot.first; m != kNone; m = held_[m].next) {
                if (!held_[m].taken)
                    last = m;
            }
            const Held &h = held_[last];
            if (!h.deletion)
                byCode[blockOf(h.code)].push_back(NewRecord{orderKey(h.code, h.line), rankOf(h.code), h.line, last});
        }
        for (auto &[code, records] : byCode) {
            std::sort(records.begin(), records.end(), [](const NewRecord &a, const NewRecord &b) {
                if (orderLess(a.order, a.rank, b.order, b.rank) || orderLess(b.order, b.rank, a.order, a.rank))
                    return orderLess(a.order, a.rank, b.order, b.rank);
                return a.seq < b.seq;
            });
        }
        struct Pending {
            std::vector<NewRecord> *records;
            size_t next = 0;
        };
        std::unordered_map<int, Pending> pending;
        for (auto &[code, records] : byCode)
            pending.emplace(code, Pending{&records});

        // The lines go out in pieces of about a megabyte: the new job file
        // is never held whole beside the old one.
        constexpr size_t kPiece = size_t(1) << 20;
        std::string out;
        out.reserve(kPiece + 64 * 1024);
        bool written = true;
        auto putLine = [&](std::string_view line) {
            AppendFinishedLine(out, line);
            if (out.size() >= kPiece) {
                written = written && put(out);
                out.clear();
            }
        };
        auto flush = [&](Pending &p) {
            for (; p.next < p.records->size(); ++p.next)
                putLine((*p.records)[p.next].line);
        };
        // New records go among the lines of their block in record order; the
        // rest after its last line.
        std::unordered_map<int, size_t> lastLine;
        for (size_t i = 0; i < copied.size(); ++i) {
            const int block = blockOf(codeOf(copied[i]));
            if (pending.count(block))
                lastLine[block] = i;
        }
        for (size_t i = 0; i < copied.size(); ++i) {
            const std::string_view line = copied[i];
            const int code = codeOf(line);
            auto it = pending.find(blockOf(code));
            if (it == pending.end()) {
                putLine(line);
                continue;
            }
            Pending &p = it->second;
            // The line's key only while new records of its block wait.
            auto &records = *p.records;
            if (p.next < records.size()) {
                const std::string_view key = orderKey(code, line);
                const int rank = rankOf(code);
                while (p.next < records.size() && !orderLess(key, rank, records[p.next].order, records[p.next].rank))
                    putLine(records[p.next++].line);
            }
            putLine(line);
            if (lastLine[blockOf(code)] == i)
                flush(p);
        }
        // Codes the job has no block of yet go to the end, in code order.
        for (auto &[code, records] : byCode)
            flush(pending.at(code));
        return written && (out.empty() || put(out));
    }

    const MergeProgress &progress_;
    std::deque<std::string> jobLines_;   // held lines as the job file keeps them, where they differ
    std::vector<Held> held_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> buckets_;   // open addressing: slot indexes, kNone where empty
    size_t bucketMask_ = 0;
    std::vector<uint64_t> filter_;
    size_t filterMask_ = 0;
    size_t nextSlot_ = 0;   // the slot after the one a job line found last
};

// A pending line the merge takes: a record code and a colon as the record
// line parser reads them, and no control character but TAB. Anything else
// is what a damaged disk left and goes neither into the job nor to the
// register.
bool hasControlByte(std::string_view line)
{
    const char *p = line.data();
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: a byte below 0x20 has none of its top three bits.
    const __m128i top = _mm_set1_epi8(char(0xE0)), zero = _mm_setzero_si128(), tab = _mm_set1_epi8('\t');
    for (; i + 16 <= line.size(); i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i control = _mm_andnot_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(_mm_and_si128(v, top), zero));
        if (_mm_movemask_epi8(control) != 0)
            return true;
    }
#endif
    for (; i < line.size(); ++i) {
        if (static_cast<unsigned char>(p[i]) < 0x20 && p[i] != '\t')
            return true;
    }
    return false;
}

// A line without control bytes that reads as a record line.
bool isRecordText(std::string_view line)
{
    if (isRecordLine(line))
        return recordCode(line) > 0;
    return line.find(':') != std::string_view::npos && ParsePresetLine(line).FileCode > 0;
}

bool isPendingRecord(std::string_view line) { return !hasControlByte(line) && isRecordText(line); }

// The pending record lines among the lines a window wrote, as the merge would
// take them from the file; an empty line is nothing left out. False when a
// line holds a control byte other than TAB (a line end among them splits it
// in the file): the file's bytes are read instead.
bool writtenRecords(const WrittenPendingFile &written, std::vector<std::string_view> &pending, long long &leftOut)
{
    size_t count = 0;
    for (const common::LineBlock &list : written.lines)
        count += list.size();
    reserveLarge(pending, count);
    for (const common::LineBlock &list : written.lines)
        for (std::string_view line : list) {
            if (hasControlByte(line))
                return false;
            if (isRecordText(line))
                pending.push_back(line);
            else if (!line.empty())
                ++leftOut;
        }
    return true;
}

// Whether two reads of a job file gave the same bytes.
bool sameJobBytes(const JobFileText &a, const JobFileText &b)
{
    return a.pieces.empty() && b.pieces.empty() ? a.bytes == b.bytes : a.Whole() == b.Whole();
}

// Takes off a last line that has no line end and returns it (empty when the
// bytes end whole). A CR without its LF ends a line whose bytes are all there.
std::string cutTail(std::string &bytes)
{
    if (bytes.empty() || bytes.back() == '\n' || bytes.back() == '\r')
        return {};
    const size_t end = bytes.find_last_of("\r\n");
    const size_t start = end == std::string::npos ? 0 : end + 1;
    std::string cut = bytes.substr(start);
    bytes.resize(start);
    return cut;
}

// A send file or backup replaced whole, whatever its own mode; raises
// EdfIoError naming the file when its folder refuses.
void rebuild(const std::string &path, std::string_view bytes)
{
    QString error;
    if (!common::ReplaceFileAtomic(corefiles::qpath(path), bytes, common::kModeShared | common::kRebuilt, &error))
        throw EdfIoError("cannot write " + error.toStdString());
}

// The job file as it was, from its previous-version file, which holds the old
// file itself: a second name of it takes the job's place, so no byte is written
// and a full disk does not stop it. Where the file system has no second names,
// the previous version is renamed back; only where that fails too are the old
// bytes written again. Raises EdfIoError when none of these can be done.
void putBackJob(const std::string &edfFile, const std::string &backup, std::string_view old)
{
    if (common::LinkFileAtomic(corefiles::qpath(backup), corefiles::qpath(edfFile)))
        return;
    std::string kept;
    if (corefiles::readAll(backup, kept) && kept == old && ::rename(backup.c_str(), edfFile.c_str()) == 0)
        return;
    corefiles::replaceAll(edfFile, old);
}

// Why the job file may not take this save's end mark: a file without an end
// mark (cut short, or no job at all), one whose end mark gives no model, or one
// marked as another model's job would become a job of model, whole in appearance.
// The send check decides (what a send refuses, the save refuses), the save says
// it in its own words. Empty when it may.
std::string foreignEndMark(const std::string &edfFile, int model)
{
    int fileModel = 0;
    const bool marked = ReadEDFStatus(fileModel, edfFile) == 0;
    // A job of its own whose end mark gives no model yet takes the save's; a site's
    // job file is the one Send All sends, and the send check decides.
    if (marked && fileModel == 0 && !jobState().MultiSiteJob)
        return {};
    if (SendableJobFile(edfFile, model, nullptr))
        return {};
    if (fileModel > 0 && fileModel != model)
        return edfFile + ": " + common::FormText(10, 903, 42).arg(fileModel).arg(model).toLocal8Bit().toStdString();
    return edfFile + ": " + common::FormText(10, 903, 41).arg(model).toLocal8Bit().toStdString();
}

// The send file as it was before the append: cut back to its old length, or
// gone when there was none. A file this user may only replace (another
// user's, appended to by a replacement) is replaced by its first bytes.
void cutBack(const std::string &sedFile, long long oldSize)
{
    if (oldSize < 0) {
        corefiles::remove(sedFile);
        return;
    }
    if (corefiles::size(sedFile) == oldSize)
        return;
    if (::truncate(sedFile.c_str(), off_t(oldSize)) == 0)
        return;
    std::string bytes;
    if (corefiles::readAll(sedFile, bytes) && bytes.size() >= size_t(oldSize)) {
        bytes.resize(size_t(oldSize));
        rebuild(sedFile, bytes);
    }
}

} // namespace

std::string PendingKey(int code, std::string_view line)
{
    if (isTaggedCode(code)) {
        const std::string_view key = tabKey(line);
        return std::string(key.empty() ? numberKey(line) : key);
    }
    return std::string(slashKey(line));
}

std::string KeepPendingEdits(const std::string &edfFile, const std::string &modFile, std::string_view lines,
                             std::vector<KeptPendingEdit> *kept,
                             const std::function<bool(std::string_view line)> &leftAlone)
{
    if (lines.empty() || corefiles::size(modFile) <= 0)
        return std::string(lines);
    std::string modBytes;
    if (!corefiles::readAll(modFile, modBytes))
        return std::string(lines);
    cutTail(modBytes);   // a write cut short is no edit: the merge leaves it out
    // The last pending line of each record.
    std::unordered_map<KeyRef, std::string_view, KeyRefHash> pending;
    for (std::string_view line : SplitLines(modBytes, false))
        if (isRecordLine(line) && !hasControlByte(line))
            pending[keyOf(recordCode(line), line)] = line;
    if (pending.empty())
        return std::string(lines);
    // The job file's line of each record, read once a window's line meets a
    // pending edit of its record.
    std::shared_ptr<const JobFileText> job;
    std::unordered_map<KeyRef, std::string_view, KeyRefHash> asJob;
    bool jobRead = false;
    auto jobLineOf = [&](const KeyRef &key) -> std::optional<std::string_view> {
        if (!jobRead) {
            jobRead = true;
            try {
                job = ReadJobFile(edfFile);
            } catch (const std::exception &) {
                job.reset();
            }
            if (job)
                for (std::string_view line : job->lines)
                    if (isRecordLine(line))
                        asJob.emplace(keyOf(recordCode(line), line), line);
        }
        const auto it = asJob.find(key);
        if (it == asJob.end())
            return std::nullopt;
        return it->second;
    };
    std::string out;
    out.reserve(lines.size());
    size_t at = 0;
    while (at < lines.size()) {
        size_t end = lines.find('\n', at);
        end = end == std::string_view::npos ? lines.size() : end + 1;
        const std::string_view whole = lines.substr(at, end - at);
        at = end;
        std::string_view line = whole;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        if (isRecordLine(line) && (!leftAlone || leftAlone(line))) {
            const KeyRef key = keyOf(recordCode(line), line);
            if (const auto edit = pending.find(key); edit != pending.end() && edit->second != line) {
                if (const auto asRead = jobLineOf(key); asRead && *asRead == line) {
                    if (kept)
                        kept->push_back({std::string(line), std::string(edit->second)});
                    continue;
                }
            }
        }
        out += whole;
    }
    return out;
}

std::string ChangeFileExt(const std::string &path, std::string_view ext)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return path.substr(0, dot) + std::string(ext);
    return path + std::string(ext);
}

namespace {
// The merge itself, below; the open job is told of the file it rewrote.
int mergeModIntoJob(const std::string &edfFile, const std::string &modFile, const std::string &sedFile, int model,
                    const MergeProgress &progress, MergeReport *report);
} // namespace

int MergeModIntoJob(const std::string &edfFile, const std::string &modFile, const std::string &sedFile,
                    int model, const MergeProgress &progress, MergeReport *report)
{
    const int rc = mergeModIntoJob(edfFile, modFile, sedFile, model, progress, report);
    NoteEdfWritten(edfFile);
    return rc;
}

namespace {
int mergeModIntoJob(const std::string &edfFile, const std::string &modFile, const std::string &sedFile, int model,
                    const MergeProgress &progress, MergeReport *report)
{
    std::string modBytes;
    // The job as it was: read once, shared with the save's caption pass.
    std::shared_ptr<const JobFileText> oldEdf;
    long long oldSedSize = -1;   // the send file's length before the append; -1: there was none
    const std::string backup = SideFilePath(edfFile, JobFileRole::PreviousVersion);
    int stage = 0;   // 1: backup written, 2: EDF rewritten, 3: send file appended to
    auto fail = [&](const std::string &why) {
        if (report)
            report->error = why;
        return kMergeFailed;
    };
    try {
        // The lines a window has just written whole stand for the pending file's
        // bytes (the file is then not read back); the bytes after them are read.
        std::vector<std::string_view> pending;
        long long leftOut = 0;
        std::shared_ptr<const WrittenPendingFile> written = WrittenPendingLines(modFile);
        if (written && !writtenRecords(*written, pending, leftOut)) {
            written = nullptr;
            pending.clear();
            leftOut = 0;
        }
        if (written)
            modBytes = written->tail;
        else if (!corefiles::readAll(modFile, modBytes) || modBytes.empty())
            return 0;
        // A last line without its line end is what a write cut short left.
        std::string cut = cutTail(modBytes);
        // A job file that has gone (moved or deleted behind the program's
        // back) is not made again from the pending edits alone.
        if (!corefiles::exists(edfFile))
            return fail(edfFile + ": " + common::GetFormText(10, 901, 120));
        // A job or send file that cannot be read says so (not that it is
        // read-only, as a file without any permission also is).
        corefiles::checkReadable(edfFile);
        corefiles::checkReadable(sedFile);
        // A read-only job file, or a send file or backup that the folder does
        // not let this user replace: nothing is written, the backup neither.
        // (A send file or backup marked read-only is rebuilt all the same.)
        QString why;
        if (!common::CanReplaceFile(corefiles::qpath(edfFile), &why)
            || !common::CanRebuildFile(corefiles::qpath(sedFile), &why)
            || !common::CanRebuildFile(corefiles::qpath(backup), &why))
            return fail(why.toLocal8Bit().toStdString());
        oldEdf = ReadJobFile(edfFile);
        if (!oldEdf)
            return fail(edfFile + ": " + common::GetFormText(10, 901, 120));
        // The edits wait in the pending file until the job file is mended.
        if (const std::string why = foreignEndMark(edfFile, model); !why.empty())
            return fail(why);
        // The pending record lines; an empty line is nothing left out, nor is
        // a line with a control byte that the job holds as it is (a window's
        // row read from a damaged line of the job, written back unchanged).
        std::unordered_set<std::string_view> jobLines;
        auto lostEdit = [&](std::string_view line) {
            if (line.empty())
                return false;
            if (!hasControlByte(line))
                return true;
            if (jobLines.empty())
                jobLines.insert(oldEdf->lines.begin(), oldEdf->lines.end());
            return !jobLines.count(line);
        };
        if (written) {
            for (std::string_view line : SplitLines(modBytes, false)) {
                if (isPendingRecord(line))
                    pending.push_back(line);
                else if (lostEdit(line))
                    ++leftOut;
            }
        } else {
            pending = SplitLines(modBytes, false);
            size_t kept = 0;
            for (size_t i = 0; i < pending.size(); ++i) {
                if (isPendingRecord(pending[i]))
                    pending[kept++] = pending[i];
                else if (lostEdit(pending[i]))
                    ++leftOut;
            }
            pending.resize(kept);
        }
        if (report) {
            report->leftOut = leftOut;
            if (!cut.empty()) {
                report->cutLines.push_back(cut);
                report->cutFiles.push_back(modFile);
            }
        }
        if (pending.empty()) {
            // Nothing to merge: the job and the send file stay as they are.
            if (!corefiles::remove(modFile))
                throw EdfIoError("cannot delete " + modFile);
            ForgetHeldPendingBases(modFile);
            return 0;
        }

        // The send file gets the pending file's bytes as they are, where
        // nothing is laid anew below.
        bool sendsAsItIs = leftOut == 0 && cut.empty() && PendingIsSendFile(written.get(), modBytes, pending);

        // The windows laid this save's edits over the job as the save first read
        // it, and edits an earlier save held back (No to its question) over the
        // job as it stood then; where another program changed it since, its
        // changes stay in every field the edits leave alone.
        std::vector<std::string> laidAnew;
        std::shared_ptr<const JobFileText> read = FirstJobFileRead(edfFile);
        if (read && (read == oldEdf || sameJobBytes(*read, *oldEdf)))
            read.reset();
        const std::shared_ptr<const HeldBases> held = HeldPendingBases(modFile);
        if (read || held)
            LayPendingOverJobNow(read.get(), held.get(), *oldEdf, pending, laidAnew);
        sendsAsItIs = sendsAsItIs && laidAnew.empty();
        // The pending file, to be the send file, goes to the disk while the job is written.
        if (sendsAsItIs && corefiles::size(sedFile) < 0)
            StartWriting(modFile);

        // The job file is replaced whole, never changed in place: the backup
        // can be its old file under a second name, without a copy. A backup
        // that already is that file (a save that failed before it replaced
        // the job) holds the job as it is: no copy takes the room this save needs.
        struct stat job {}, kept {};
        const bool linked = ::stat(edfFile.c_str(), &job) == 0 && ::stat(backup.c_str(), &kept) == 0
                            && job.st_dev == kept.st_dev && job.st_ino == kept.st_ino;
        if (!linked && !common::LinkFileAtomic(corefiles::qpath(edfFile), corefiles::qpath(backup), common::kRebuilt))
            rebuild(backup, oldEdf->Whole());
        stage = 1;
        // The job file was read once; its lines are views of those bytes.
        {
            Merger merger(pending, progress);
            const std::vector<std::string_view> &lines = oldEdf->lines;
            QString error;
            if (!common::ReplaceFileAtomicWith(
                    corefiles::qpath(edfFile),
                    [&](const common::FilePieceWriter &put) { return merger.run(lines, put) && put(EdfTrailer(model)); },
                    common::kModeShared, &error))
                throw EdfIoError("cannot write " + error.toStdString());   // the reason names the file
        }
        stage = 2;

        // The send file gets every line of the .mod, in order, after the
        // bytes it has: they are neither read nor written again, and a
        // failure cuts the file back to its old length.
        oldSedSize = corefiles::size(sedFile);
        stage = 3;
        // With nothing waiting to be sent, the pending file is the send file.
        if (oldSedSize < 0 && sendsAsItIs && PendingBecomesSendFile(modFile, sedFile, pending)) {
            ForgetHeldPendingBases(modFile);
            return 0;
        }
        oldSedSize = corefiles::size(sedFile);   // one made meanwhile is appended to
        AppendSendLines(sedFile, pending);
        if (!corefiles::remove(modFile))
            throw EdfIoError("cannot delete " + modFile);
        ForgetHeldPendingBases(modFile);
        return 0;
    } catch (const std::exception &e) {
        // Put back what was changed: the job file and the send file.
        try {
            if (stage >= 3)
                cutBack(sedFile, oldSedSize);
        } catch (const std::exception &) {
        }
        std::string why = e.what();
        try {
            if (stage >= 2)
                putBackJob(edfFile, backup, oldEdf->Whole());
        } catch (const std::exception &back) {
            // Said with the failure: the job file holds this save's edits, the
            // previous version the job as it was.
            why += "\n" + std::string(back.what()) + "\n" + backup + ": "
                   + common::FormText(10, 903, 40).toLocal8Bit().toStdString();
        }
        return fail(why);
    }
}
} // namespace

std::string TakeCutPendingLine(const std::string &modFile)
{
    // Most pending files end whole: their last byte tells.
    const int fd = ::open(modFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st {};
    char last = '\n';
    const bool read = ::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1;
    ::close(fd);
    if (!read || last == '\n' || last == '\r')
        return {};
    std::string bytes;
    if (!corefiles::readAll(modFile, bytes))
        return {};
    std::string cut = cutTail(bytes);
    if (cut.empty())
        return cut;
    if (bytes.empty()) {
        if (!corefiles::remove(modFile))
            throw EdfIoError("cannot delete " + modFile);
        ForgetHeldPendingBases(modFile);
    } else {
        corefiles::replaceAll(modFile, bytes);
        // The lines before the cut one are as they were.
        CarryHeldPendingBases(modFile, modFile);
    }
    return cut;
}

int BuildSendFiles(const std::vector<std::string> &edfList, int model, const MergeProgress &progress,
                   MergeReport *report)
{
    int result = 0;
    for (const auto &edf : edfList) {
        const std::string mod = SideFilePath(edf, JobFileRole::Pending);
        if (corefiles::size(mod) <= 0)
            continue;
        MergeReport one;
        const int rc = MergeModIntoJob(edf, mod, SideFilePath(edf, JobFileRole::SendData), model, progress, &one);
        if (report) {
            report->leftOut += one.leftOut;
            report->cutLines.insert(report->cutLines.end(), one.cutLines.begin(), one.cutLines.end());
            report->cutFiles.insert(report->cutFiles.end(), one.cutFiles.begin(), one.cutFiles.end());
        }
        if (rc != 0 && result == 0) {
            result = rc;
            if (report)
                report->error = one.error;
        }
    }
    return result;
}

} // namespace orvik
