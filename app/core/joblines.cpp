// The job's record lines as they stand (the job file with its pending edits
// over it), and the lines a window's save changes over them.
#include "recordcompose.h"

#include "corefiles.h"
#include "heldpending.h"
#include "edffile.h"
#include "merge.h"
#include "recordlines.h"
#include "savereads.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace orvik {

namespace {

// A tagged record's code and number ("9010:0001" of "9010:R0001\t.." and of
// its deletion line "9010:V0001"): a deletion names the record by these.
std::string numbered(std::string_view line)
{
    const size_t end = std::min(line.find('\t'), line.size());
    const size_t start = std::min(end, size_t(6));
    return std::string(line.substr(0, 5)).append(line.substr(start, end - start));
}

using recordlines::isDeletion;

// The job's records as they stand, of the lines wanted takes: the job file,
// then the pending file's lines in their order (the last of a record wins, a
// deletion takes the record away, a cut last line is no edit). A record the
// job file holds more than once is left out: which of its lines a window
// shows and the merge replaces is not the last one, so nothing is laid over
// it and a window writes it as it makes it.
RecordsByKey standing(const std::string &edfFile, const std::string &modFile,
                      const std::function<bool(std::string_view line)> &wanted)
{
    RecordsByKey out;
    std::unordered_map<std::string, std::vector<std::string>> byNumber;   // tagged records by code and number
    std::unordered_set<std::string> twice;
    auto take = [&](std::string_view line, bool inJob) {
        if (!recordlines::isRecordLine(line) || !wanted(line))
            return;
        std::string key = PendingKey(recordlines::codeOf(line), line);
        if (recordlines::isTaggedCode(line))
            byNumber[numbered(line)].push_back(key);
        if (auto [it, added] = out.try_emplace(std::move(key), line); !added) {
            if (inJob)
                twice.insert(it->first);
            it->second = std::string(line);
        }
    };
    try {
        if (const std::shared_ptr<const JobFileText> job = edfFile.empty() ? nullptr : ReadJobFile(edfFile))
            for (std::string_view line : job->lines)
                take(line, true);
    } catch (const std::exception &) {
        // An unreadable job file adds nothing: the pending lines stand on their own.
    }
    std::string mod;
    if (corefiles::size(modFile) > 0 && corefiles::readAll(modFile, mod)) {
        // A last line without its line end is a write cut short: no edit. A CR
        // without its LF ends a line whose bytes are all there.
        if (!mod.empty() && mod.back() != '\n' && mod.back() != '\r') {
            const size_t end = mod.find_last_of("\r\n");
            mod.resize(end == std::string::npos ? 0 : end + 1);
        }
        for (std::string_view line : SplitLines(mod, false)) {
            if (!recordlines::isRecordLine(line) || !isDeletion(line)) {
                take(line, false);
                continue;
            }
            if (const auto it = byNumber.find(numbered(line)); it != byNumber.end()) {
                for (const std::string &key : it->second)
                    out.erase(key);
                byNumber.erase(it);
            }
        }
    }
    for (const std::string &key : twice)
        out.erase(key);
    return out;
}

} // namespace

RecordsByKey RecordLinesByKey(std::string_view text)
{
    RecordsByKey out;
    recordlines::eachLine(text, [&](std::string_view line) {
        if (recordlines::isRecordLine(line))
            out[PendingKey(recordlines::codeOf(line), line)] = std::string(line);
    });
    return out;
}

RecordsByKey JobRecordsAsTheyStand(const std::string &edfFile, const std::string &modFile,
                                   std::optional<std::string_view> ofLines)
{
    if (!ofLines)
        return standing(edfFile, modFile, [](std::string_view) { return true; });
    std::vector<bool> codes(10000, false);
    recordlines::eachLine(*ofLines, [&](std::string_view line) {
        if (recordlines::isRecordLine(line))
            codes[size_t(recordlines::codeOf(line))] = true;
    });
    return standing(edfFile, modFile, [&](std::string_view line) { return codes[size_t(recordlines::codeOf(line))]; });
}

RecordsByKey PendingRecords(const std::string &modFile)
{
    return standing(std::string(), modFile, [](std::string_view) { return true; });
}

namespace {

// PendingKey as a view into the line: a prefix of it, or a tagged deletion's number.
std::string_view pendingKeyView(std::string_view line)
{
    if (recordlines::isTaggedCode(line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string_view::npos)
            return line.substr(0, tab + 1);
        return line.size() > 6 ? line.substr(6) : std::string_view();
    }
    const size_t slash = line.find('/');
    return slash == std::string_view::npos ? std::string_view() : line.substr(0, slash + 1);
}

// Views to small numbers by open addressing: one table for all the keys of a
// save, no allocation per key.
class ViewIndex {
public:
    static constexpr uint32_t kNone = ~uint32_t(0);
    explicit ViewIndex(size_t count)
    {
        size_t buckets = 16;
        while (buckets < count * 2)
            buckets *= 2;
        slots_.assign(buckets, kNone);
        mask_ = buckets - 1;
        keys_.reserve(count);
    }
    // The number of key, given the next one when it is new.
    uint32_t insert(std::string_view key)
    {
        for (size_t b = std::hash<std::string_view>()(key) & mask_;; b = (b + 1) & mask_) {
            if (slots_[b] == kNone) {
                slots_[b] = uint32_t(keys_.size());
                keys_.push_back(key);
                return slots_[b];
            }
            if (keys_[slots_[b]] == key)
                return slots_[b];
        }
    }
    uint32_t find(std::string_view key) const
    {
        for (size_t b = std::hash<std::string_view>()(key) & mask_;; b = (b + 1) & mask_) {
            if (slots_[b] == kNone || keys_[slots_[b]] == key)
                return slots_[b];
        }
    }
    size_t size() const { return keys_.size(); }
    std::string_view key(uint32_t n) const { return keys_[n]; }

private:
    std::vector<uint32_t> slots_;
    std::vector<std::string_view> keys_;
    size_t mask_ = 0;
};

// The keys of a save numbered in their order, where they come in strictly
// rising order (a window's lines in the job's order): a key is found by that
// order, the one after the last found first (a job keeps its lines in the
// same order), else by halving; no table made. Else through a ViewIndex.
class SaveKeys {
public:
    static constexpr uint32_t kNone = ViewIndex::kNone;
    explicit SaveKeys(std::vector<std::string_view> keys) : index_(0)
    {
        rising_ = std::adjacent_find(keys.begin(), keys.end(), std::greater_equal<>()) == keys.end();
        if (rising_) {
            keys_ = std::move(keys);
            return;
        }
        index_ = ViewIndex(keys.size());
        for (std::string_view key : keys)
            index_.insert(key);
    }
    // The number of key, the keys numbered in the order given (the first of
    // each once).
    uint32_t number(std::string_view key)
    {
        if (!rising_)
            return index_.insert(key);
        return find(key);
    }
    uint32_t find(std::string_view key)
    {
        if (!rising_)
            return index_.find(key);
        if (next_ < keys_.size() && keys_[next_] == key)
            return uint32_t(next_++);
        const auto at = std::lower_bound(keys_.begin(), keys_.end(), key);
        if (at == keys_.end() || *at != key)
            return kNone;
        next_ = size_t(at - keys_.begin()) + 1;
        return uint32_t(next_ - 1);
    }
    size_t size() const { return rising_ ? keys_.size() : index_.size(); }
    std::string_view key(uint32_t n) const { return rising_ ? keys_[n] : index_.key(n); }

private:
    bool rising_ = false;
    std::vector<std::string_view> keys_;
    size_t next_ = 0;
    ViewIndex index_;
};

} // namespace

// The same records as standing() gives for the keys of lines, looked up by
// views without a string made per line.
JobLinesView JobLinesNowViews(const std::string &edfFile, const std::string &modFile,
                              const std::vector<std::string_view> &lines)
{
    JobLinesView out;
    out.lines.resize(lines.size());
    if (lines.empty())
        return out;
    std::vector<uint32_t> keyOf(lines.size(), ViewIndex::kNone);
    std::vector<bool> codes(10000, false);
    std::vector<std::string_view> keys;
    keys.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        if (recordlines::isRecordLine(lines[i]) && !isDeletion(lines[i]))
            if (const std::string_view key = pendingKeyView(lines[i]); !key.empty()) {
                keys.push_back(key);
                keyOf[i] = 0;
                codes[size_t(recordlines::codeOf(lines[i]))] = true;
            }
    SaveKeys wanted(std::move(keys));
    for (size_t i = 0; i < lines.size(); ++i)
        if (keyOf[i] != ViewIndex::kNone)
            keyOf[i] = wanted.number(pendingKeyView(lines[i]));
    struct Now {
        std::string_view line;
        bool held = false;
        bool twice = false;
    };
    std::vector<Now> now(wanted.size());
    auto take = [&](std::string_view line, bool inJob) {
        if (!recordlines::isRecordLine(line) || !codes[size_t(recordlines::codeOf(line))])
            return;
        const uint32_t k = wanted.find(pendingKeyView(line));
        if (k == ViewIndex::kNone)
            return;
        Now &n = now[k];
        n.twice = n.twice || (n.held && inJob);
        n.held = true;
        n.line = line;
    };
    try {
        out.job = edfFile.empty() ? nullptr : ReadJobFile(edfFile);
        if (out.job)
            for (std::string_view line : out.job->lines)
                take(line, true);
    } catch (const std::exception &) {
        // An unreadable job file adds nothing: the pending lines stand on their own.
        out.job.reset();
    }
    if (corefiles::size(modFile) > 0 && corefiles::readAll(modFile, out.mod)) {
        std::string &mod = out.mod;
        // A last line without its line end is a write cut short: no edit. A CR
        // without its LF ends a line whose bytes are all there.
        if (!mod.empty() && mod.back() != '\n' && mod.back() != '\r') {
            const size_t end = mod.find_last_of("\r\n");
            mod.resize(end == std::string::npos ? 0 : end + 1);
        }
        // A tagged deletion takes away the records of its code and number
        // held so far; the records of a number are found once one is deleted.
        std::unordered_map<std::string, std::vector<uint32_t>> byNumber;
        for (std::string_view line : SplitLines(mod, false)) {
            if (!recordlines::isRecordLine(line) || !isDeletion(line)) {
                take(line, false);
                continue;
            }
            if (byNumber.empty())
                for (uint32_t k = 0; k < wanted.size(); ++k)
                    if (recordlines::isTaggedCode(wanted.key(k)))
                        byNumber[numbered(wanted.key(k))].push_back(k);
            if (const auto it = byNumber.find(numbered(line)); it != byNumber.end())
                for (uint32_t k : it->second)
                    now[k].held = false;
        }
    }
    for (size_t i = 0; i < lines.size(); ++i)
        if (keyOf[i] != ViewIndex::kNone)
            if (const Now &n = now[keyOf[i]]; n.held && !n.twice)
                out.lines[i] = n.line;
    return out;
}

std::vector<std::optional<std::string>> JobLinesNow(const std::string &edfFile, const std::string &modFile,
                                                    const std::vector<std::string_view> &lines)
{
    const JobLinesView now = JobLinesNowViews(edfFile, modFile, lines);
    std::vector<std::optional<std::string>> out(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        if (now.lines[i])
            out[i] = std::string(*now.lines[i]);
    return out;
}

std::vector<std::string> ComposeEdits(const std::string &edfFile, const std::string &modFile,
                                      const std::vector<RecordEdit> &edits)
{
    std::vector<const RecordEdit *> changed;
    std::vector<std::string_view> keys;
    changed.reserve(edits.size());
    keys.reserve(edits.size());
    for (const RecordEdit &e : edits)
        if (e.base != e.mine) {
            changed.push_back(&e);
            keys.push_back(e.mine);
        }
    const JobLinesView now = JobLinesNowViews(edfFile, modFile, keys);
    std::vector<std::string> out;
    out.reserve(changed.size());
    for (size_t i = 0; i < changed.size(); ++i) {
        const std::optional<std::string_view> &theirs = now.lines[i];
        std::string line = ComposeRecord(changed[i]->base, changed[i]->mine, theirs);
        if (!theirs || line != *theirs)
            out.push_back(std::move(line));
    }
    return out;
}

namespace {

// Whether the fields of made can be told apart from those of base: more than
// one, as many, each with the letter its place had.
bool composable(const std::string &key, std::string_view made, std::string_view base)
{
    const auto now = recordlines::tabFields(made.substr(std::min(key.size(), made.size())));
    const auto was = recordlines::tabFields(base.substr(std::min(key.size(), base.size())));
    if (now.size() < 2 || now.size() != was.size())
        return false;
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i].substr(0, 1) != was[i].substr(0, 1))
            return false;
    return true;
}

} // namespace

std::string ChangedRecordLines(std::string_view made, const RecordsByKey &base, const RecordsByKey &job,
                               const std::function<bool(int code)> &wholeList)
{
    struct Line {
        std::string_view text;
        std::string key;
        bool changed = false;
    };
    std::vector<Line> lines;
    std::vector<int> listsChanged;
    recordlines::eachLine(made, [&](std::string_view line) {
        if (line.empty())
            return;
        if (!recordlines::isRecordLine(line)) {
            lines.push_back({line, {}, true});
            return;
        }
        Line l{line, PendingKey(recordlines::codeOf(line), line), true};
        const auto b = base.find(l.key);
        l.changed = b == base.end() || b->second != line;
        if (l.changed && wholeList && wholeList(recordlines::codeOf(line)))
            listsChanged.push_back(recordlines::codeOf(line));
        lines.push_back(std::move(l));
    });
    auto listChanged = [&](std::string_view line) {
        return recordlines::isRecordLine(line) && std::find(listsChanged.begin(), listsChanged.end(), recordlines::codeOf(line)) != listsChanged.end();
    };
    std::string out;
    for (const Line &l : lines) {
        if (l.key.empty()) {
            out.append(l.text);
            out += "\r\n";
            continue;
        }
        const auto j = job.find(l.key);
        if (!l.changed) {
            if (listChanged(l.text)) {
                out += j == job.end() ? std::string(l.text) : j->second;
                out += "\r\n";
            }
            continue;
        }
        const auto b = base.find(l.key);
        if (j == job.end() || b == base.end() || !composable(l.key, l.text, b->second))
            out.append(l.text);
        else
            out += ComposeRecord(b->second, l.text, j->second);
        out += "\r\n";
    }
    return out;
}

void LayPendingOverJobNow(const JobFileText *read, const HeldBases *held, const JobFileText &now,
                          std::vector<std::string_view> &lines, std::vector<std::string> &store)
{
    // The lines of each record, and the codes they are of.
    std::unordered_map<std::string, std::vector<std::size_t>> ofRecord;
    std::unordered_set<int> codes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (!recordlines::isRecordLine(line) || isDeletion(line))
            continue;
        const int code = recordlines::codeOf(line);
        codes.insert(code);
        ofRecord[PendingKey(code, line)].push_back(i);
    }
    const auto records = [&](const JobFileText *text) {
        std::unordered_map<std::string_view, std::string_view> out;
        if (!text)
            return out;
        for (std::string_view line : text->lines) {
            if (!recordlines::isRecordLine(line) || !codes.count(recordlines::codeOf(line)))
                continue;
            const std::string key = PendingKey(recordlines::codeOf(line), line);
            if (const auto it = ofRecord.find(key); it != ofRecord.end())
                out[it->first] = line;
        }
        return out;
    };
    const auto wasRead = records(read), standing = records(&now);
    store.reserve(store.size() + lines.size());
    for (const auto &[key, at] : ofRecord) {
        // Edits held back from an earlier save were laid over the job as it
        // stood then; this save's over the job as it read it.
        std::optional<std::string_view> base;
        if (const auto h = held ? held->find(key) : HeldBases::const_iterator(); held && h != held->end()) {
            if (h->second)
                base = *h->second;
        } else if (const auto r = wasRead.find(key); r != wasRead.end()) {
            base = r->second;
        }
        if (!base)
            continue;   // a record the job did not hold: the window's line whole
        const auto there = standing.find(key);
        std::optional<std::string_view> theirs =
            there == standing.end() ? std::nullopt : std::optional<std::string_view>(there->second);
        if (theirs == *base)
            continue;
        // Each later line of the record was laid over the one before it (a
        // window lays its edits over the pending file's last line of the
        // record): its own fields are those where it differs from that line,
        // laid over what the lines before it made of the job's record.
        for (const std::size_t i : at) {
            const std::string_view line = lines[i];
            store.push_back(ComposeRecord(*base, line, theirs));
            lines[i] = store.back();
            base = line;
            theirs = lines[i];
        }
    }
}

} // namespace orvik
