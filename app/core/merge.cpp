#include "merge.h"

#include "corefiles.h"
#include "edffile.h"
#include "presetline.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace orvik {

namespace {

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

// The line up to and including its first "/"; empty without one.
std::string_view slashKey(std::string_view line)
{
    const size_t slash = line.find('/');
    return slash == std::string_view::npos ? std::string_view() : line.substr(0, slash + 1);
}

// The record's number in a tagged line: after the colon and the tag letter, up
// to the first TAB (a deletion line has no TAB: up to the end).
std::string_view numberKey(std::string_view line)
{
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon + 2 > line.size())
        return {};
    const size_t start = colon + 2;
    const size_t tab = line.find('\t', start);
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

std::string mapKey(int code, std::string_view key)
{
    std::string k = std::to_string(code);
    k += '\x01';
    k.append(key);
    return k;
}

struct Held {
    int code = 0;
    std::string_view line;
    bool deletion = false;   // tagged line without a TAB
    bool taken = false;
};

struct NewRecord {
    std::string_view order;
    std::string_view line;
    size_t seq = 0;
};

class Merger {
public:
    Merger(std::string_view modBytes, const MergeProgress &progress) : progress_(progress)
    {
        for (std::string_view line : SplitLines(modBytes, false)) {
            if (!isRecordLine(line))
                continue;   // not a record: it only goes to the send file
            Held h;
            h.line = line;
            h.code = LineCode(line);
            h.deletion = isTaggedCode(h.code) && line.find('\t') == std::string_view::npos;
            const size_t index = held_.size();
            held_.push_back(h);
            const std::string key = isTaggedCode(h.code) ? mapKey(h.code, numberKey(line))
                                                         : mapKey(h.code, slashKey(line));
            index_[key].push_back(index);
        }
    }

    // The copy pass and the insertion of the records the job did not have:
    // the new job file's lines, finished, each with CR LF.
    std::string run(const EdfLines &edf)
    {
        std::vector<std::string_view> copied;
        copied.reserve(edf.size() + held_.size());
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
        return insertNew(copied);
    }

private:
    // False when the job line is dropped; out is the line to write.
    bool copyLine(std::string_view line, std::string_view &out)
    {
        out = line;
        if (!isRecordLine(line))
            return true;
        const int code = LineCode(line);
        if (!isTaggedCode(code)) {
            auto it = index_.find(mapKey(code, slashKey(line)));
            if (it == index_.end())
                return true;
            for (size_t idx : it->second) {
                if (!held_[idx].taken) {
                    held_[idx].taken = true;
                    out = held_[idx].line;   // the last one wins
                }
            }
            return true;
        }
        auto it = index_.find(mapKey(code, numberKey(line)));
        if (it == index_.end())
            return true;
        const std::string_view key = tabKey(line);
        const Held *last = nullptr;
        for (size_t idx : it->second) {
            Held &h = held_[idx];
            if (h.taken)
                continue;
            if (h.deletion || (!key.empty() && tabKey(h.line) == key)) {
                h.taken = true;
                last = &h;
            }
        }
        if (!last)
            return true;
        if (last->deletion)
            return false;
        out = last->line;
        return true;
    }

    std::string insertNew(const std::vector<std::string_view> &copied)
    {
        // New records: one per record, the last line of each winning; a record
        // whose last line is a deletion is not inserted.
        std::unordered_map<std::string, size_t> lastOf;
        for (size_t i = 0; i < held_.size(); ++i) {
            if (held_[i].taken)
                continue;
            const Held &h = held_[i];
            const std::string key = isTaggedCode(h.code) ? mapKey(h.code, numberKey(h.line))
                                                         : mapKey(h.code, slashKey(h.line));
            lastOf[key] = i;
        }
        std::map<int, std::vector<NewRecord>> byCode;
        for (const auto &[key, i] : lastOf) {
            const Held &h = held_[i];
            if (h.deletion)
                continue;
            byCode[h.code].push_back(NewRecord{orderKey(h.code, h.line), h.line, i});
        }
        for (auto &[code, records] : byCode) {
            std::sort(records.begin(), records.end(), [](const NewRecord &a, const NewRecord &b) {
                if (keyLess(a.order, b.order) || keyLess(b.order, a.order))
                    return keyLess(a.order, b.order);
                return a.seq < b.seq;
            });
        }
        struct Pending {
            std::vector<NewRecord> *records;
            size_t next = 0;
            bool begun = false;
        };
        std::unordered_map<int, Pending> pending;
        for (auto &[code, records] : byCode)
            pending.emplace(code, Pending{&records});

        size_t total = 16;
        for (std::string_view line : copied)
            total += line.size() + 2;
        std::string out;
        out.reserve(total + held_.size() * 64);
        auto flush = [&](Pending &p) {
            for (; p.next < p.records->size(); ++p.next)
                AppendFinishedLine(out, (*p.records)[p.next].line);
        };
        int prevCode = -1;
        Pending *prev = nullptr;
        for (std::string_view line : copied) {
            const int code = LineCode(line);
            if (code != prevCode) {
                if (prev && prev->begun)
                    flush(*prev);
                auto it = pending.find(code);
                prev = it == pending.end() ? nullptr : &it->second;
                prevCode = code;
            }
            if (prev) {
                const std::string_view key = orderKey(code, line);
                auto &records = *prev->records;
                while (prev->next < records.size() && !keyLess(key, records[prev->next].order))
                    AppendFinishedLine(out, records[prev->next++].line);
                prev->begun = true;
            }
            AppendFinishedLine(out, line);
        }
        if (prev && prev->begun)
            flush(*prev);
        // Codes the job has no block of yet go to the end, in code order.
        for (auto &[code, records] : byCode)
            flush(pending.at(code));
        return out;
    }

    const MergeProgress &progress_;
    std::vector<Held> held_;
    std::unordered_map<std::string, std::vector<size_t>> index_;
};

// The file as it was: its old bytes again, or gone when there was none.
void putBack(const std::string &path, bool existed, const std::string &old)
{
    if (existed)
        corefiles::replaceAll(path, old);
    else
        corefiles::remove(path);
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

std::string ChangeFileExt(const std::string &path, std::string_view ext)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return path.substr(0, dot) + std::string(ext);
    return path + std::string(ext);
}

int MergeModIntoJob(const std::string &edfFile, const std::string &modFile, const std::string &sedFile,
                    int model, const MergeProgress &progress)
{
    std::string modBytes;
    std::string oldEdf;
    std::string oldSed;
    bool edfExisted = false;
    bool sedExisted = false;
    const std::string backup = ChangeFileExt(edfFile, ".~ed");
    int stage = 0;   // 1: backup written, 2: EDF rewritten, 3: send file written
    try {
        if (!corefiles::readAll(modFile, modBytes) || modBytes.empty())
            return 0;
        // A read-only job or send file: nothing is written, the backup neither.
        if (!corefiles::replaceable(edfFile) || !corefiles::replaceable(sedFile))
            return kMergeFailed;
        edfExisted = corefiles::readAll(edfFile, oldEdf);
        sedExisted = corefiles::readAll(sedFile, oldSed);

        if (edfExisted) {
            corefiles::replaceAll(backup, oldEdf);
            stage = 1;
        }
        EdfLines edf(edfFile);
        Merger merger(modBytes, progress);
        std::string merged = merger.run(edf);
        merged += EdfTrailer(model);
        corefiles::replaceAll(edfFile, merged);
        stage = 2;

        // The send file gets every line of the .mod, in order.
        std::string sed = oldSed;
        for (std::string_view line : SplitLines(modBytes, false)) {
            sed.append(line);
            sed.append("\r\n");
        }
        corefiles::replaceAll(sedFile, sed);
        stage = 3;
        if (!corefiles::remove(modFile))
            throw EdfIoError("cannot delete " + modFile);
        return 0;
    } catch (const std::exception &) {
        // Put back what was changed: the job file and the send file.
        try {
            if (stage >= 3)
                putBack(sedFile, sedExisted, oldSed);
            if (stage >= 2)
                putBack(edfFile, edfExisted, oldEdf);
        } catch (const std::exception &) {
            // The .~ed still holds the job as it was.
        }
        return kMergeFailed;
    }
}

int BuildSendFiles(const std::vector<std::string> &edfList, int model, const MergeProgress &progress)
{
    int result = 0;
    for (const auto &edf : edfList) {
        const std::string mod = ChangeFileExt(edf, ".mod");
        if (corefiles::size(mod) <= 0)
            continue;
        const int rc = MergeModIntoJob(edf, mod, ChangeFileExt(edf, ".sed"), model, progress);
        if (rc != 0 && result == 0)
            result = rc;
    }
    return result;
}

} // namespace orvik
