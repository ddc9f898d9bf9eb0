#include "recordcompose.h"

#include "corefiles.h"
#include "edffile.h"
#include "savereads.h"

#include <algorithm>
#include <unordered_map>

namespace orvik {

namespace {

bool isRecordLine(std::string_view line)
{
    if (line.size() < 5 || line[4] != ':')
        return false;
    return std::all_of(line.begin(), line.begin() + 4, [](char c) { return c >= '0' && c <= '9'; });
}

bool isTaggedCode(std::string_view line)
{
    const std::string_view code = line.substr(0, 4);
    return code == "6501" || code == "9001" || code == "9010" || code == "9011";
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A line cut into its head (code and key, with the "/" of a numbered record)
// and its fields.
struct Parts {
    std::string_view head;
    std::vector<std::string_view> fields;
};

Parts split(std::string_view line)
{
    Parts p;
    size_t start = 5;
    if (isRecordLine(line) && !isTaggedCode(line)) {
        const size_t slash = line.find('/');
        const size_t tab = line.find('\t');
        if (slash != std::string_view::npos && (tab == std::string_view::npos || slash < tab))
            start = slash + 1;
    }
    start = std::min(start, line.size());
    p.head = line.substr(0, start);
    std::string_view rest = line.substr(start);
    if (rest.empty() && isTaggedCode(line))
        return p;
    while (true) {
        const size_t tab = rest.find('\t');
        p.fields.push_back(rest.substr(0, tab));
        if (tab == std::string_view::npos)
            break;
        rest.remove_prefix(tab + 1);
    }
    return p;
}

bool lettered(const std::vector<std::string_view> &fields)
{
    return std::all_of(fields.begin(), fields.end(), [](std::string_view f) { return !f.empty() && isLetter(f[0]); });
}

// A field's identity among lettered fields: its letter and which of that letter.
std::vector<std::pair<char, int>> identities(const std::vector<std::string_view> &fields)
{
    std::vector<std::pair<char, int>> out;
    int seen[256] = {};
    for (std::string_view f : fields) {
        const unsigned char c = static_cast<unsigned char>(f[0]);
        out.emplace_back(f[0], seen[c]++);
    }
    return out;
}

// mine in the form of the job's value: a text the job keeps padded with
// spaces is written in that width. A text with bytes past ASCII is written
// as it is: in a double-byte register a space after a kanji is half a code.
std::string inForm(std::string_view mine, std::optional<std::string_view> theirs)
{
    std::string out(mine);
    const bool ascii = std::none_of(out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (ascii && theirs && theirs->size() > out.size() && theirs->back() == ' ' && (out.empty() || out.back() != ' '))
        out.append(theirs->size() - out.size(), ' ');
    return out;
}

std::string join(std::string_view head, const std::vector<std::string> &fields)
{
    std::string out(head);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += '\t';
        out += fields[i];
    }
    return out;
}

} // namespace

std::string RecordKeyOf(std::string_view line)
{
    if (!isRecordLine(line))
        return {};
    if (isTaggedCode(line))
        return std::string(line.substr(0, line.find('\t')));
    const size_t slash = line.find('/');
    const size_t tab = line.find('\t');
    if (slash == std::string_view::npos || (tab != std::string_view::npos && tab < slash))
        return std::string(line.substr(0, 5));
    return std::string(line.substr(0, slash));
}

std::string ComposeRecord(std::string_view base, std::string_view mine, const std::optional<std::string_view> &theirs)
{
    if (!theirs || base == mine)
        return std::string(theirs && base == mine ? *theirs : mine);
    const Parts b = split(base), m = split(mine), t = split(*theirs);
    if (!base.empty() && lettered(b.fields) && lettered(m.fields) && lettered(t.fields)) {
        const auto bi = identities(b.fields), mi = identities(m.fields), ti = identities(t.fields);
        std::vector<std::pair<char, int>> ids(ti);
        std::vector<std::string> out(t.fields.begin(), t.fields.end());
        auto find = [](const std::vector<std::pair<char, int>> &in, std::pair<char, int> id) {
            return size_t(std::find(in.begin(), in.end(), id) - in.begin());
        };
        for (size_t i = 0; i < m.fields.size(); ++i) {
            const size_t inBase = find(bi, mi[i]);
            if (inBase < b.fields.size() && b.fields[inBase] == m.fields[i])
                continue;   // untouched: the job's value stays
            const size_t at = find(ids, mi[i]);
            if (at < out.size()) {
                const size_t inTheirs = find(ti, mi[i]);
                out[at] = inForm(m.fields[i], inTheirs < t.fields.size() ? std::optional(t.fields[inTheirs]) : std::nullopt);
                continue;
            }
            // A field the job's record lacks: after the field mine has before it.
            size_t place = out.size();
            if (i > 0)
                if (const size_t before = find(ids, mi[i - 1]); before < out.size())
                    place = before + 1;
            out.insert(out.begin() + long(place), std::string(m.fields[i]));
            ids.insert(ids.begin() + long(place), mi[i]);
        }
        // A field the window dropped goes where the job still holds it as read.
        for (size_t i = 0; i < b.fields.size(); ++i) {
            if (find(mi, bi[i]) < m.fields.size())
                continue;
            const size_t at = find(ids, bi[i]);
            if (at < out.size() && out[at] == b.fields[i]) {
                out.erase(out.begin() + long(at));
                ids.erase(ids.begin() + long(at));
            }
        }
        return join(m.head, out);
    }
    // Fields by their place.
    const size_t count = m.fields.size() != b.fields.size() || base.empty() ? m.fields.size() : t.fields.size();
    std::vector<std::string> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const bool changed = i < m.fields.size() && (base.empty() || i >= b.fields.size() || m.fields[i] != b.fields[i]);
        const std::optional<std::string_view> job = i < t.fields.size() ? std::optional(t.fields[i]) : std::nullopt;
        if (changed)
            out.push_back(inForm(m.fields[i], job));
        else if (job)
            out.emplace_back(*job);
        else
            out.emplace_back(i < m.fields.size() ? m.fields[i] : std::string_view());
    }
    return join(m.head, out);
}

std::vector<std::optional<std::string>> JobLinesNow(const std::string &edfFile, const std::string &modFile,
                                                    const std::vector<std::string_view> &lines)
{
    std::vector<std::optional<std::string>> out(lines.size());
    if (lines.empty())
        return out;
    std::unordered_map<std::string, std::vector<size_t>> wanted;
    for (size_t i = 0; i < lines.size(); ++i)
        if (std::string key = RecordKeyOf(lines[i]); !key.empty())
            wanted[std::move(key)].push_back(i);
    std::unordered_map<std::string, std::optional<std::string>> found;
    auto take = [&](std::string_view line, bool pending) {
        if (!isRecordLine(line))
            return;
        const std::string key = RecordKeyOf(line);
        if (!wanted.count(key))
            return;
        if (pending && isTaggedCode(line) && line.find('\t') == std::string_view::npos)
            found[key] = std::nullopt;   // the record deleted
        else
            found[key] = std::string(line);
    };
    try {
        if (const std::shared_ptr<const JobFileText> job = ReadJobFile(edfFile))
            for (std::string_view line : job->lines)
                take(line, false);
    } catch (const std::exception &) {
        // An unreadable job file: the window's lines stand on their own.
    }
    std::string mod;
    if (corefiles::size(modFile) > 0 && corefiles::readAll(modFile, mod)) {
        // A last line without its line end is a write cut short: no edit.
        if (!mod.empty() && mod.back() != '\n' && mod.back() != '\r')
            mod.resize(mod.find_last_of("\r\n") == std::string::npos ? 0 : mod.find_last_of("\r\n") + 1);
        for (std::string_view line : SplitLines(mod, false))
            take(line, true);
    }
    for (auto &[key, places] : wanted)
        if (const auto it = found.find(key); it != found.end())
            for (size_t i : places)
                out[i] = it->second;
    return out;
}

std::vector<std::string> ComposeEdits(const std::string &edfFile, const std::string &modFile,
                                      const std::vector<RecordEdit> &edits)
{
    std::vector<const RecordEdit *> changed;
    std::vector<std::string_view> keys;
    for (const RecordEdit &e : edits)
        if (e.base != e.mine) {
            changed.push_back(&e);
            keys.push_back(e.mine);
        }
    const std::vector<std::optional<std::string>> now = JobLinesNow(edfFile, modFile, keys);
    std::vector<std::string> out;
    out.reserve(changed.size());
    for (size_t i = 0; i < changed.size(); ++i) {
        const std::optional<std::string_view> theirs = now[i] ? std::optional<std::string_view>(*now[i]) : std::nullopt;
        std::string line = ComposeRecord(changed[i]->base, changed[i]->mine, theirs);
        if (!theirs || line != *theirs)
            out.push_back(std::move(line));
    }
    return out;
}

} // namespace orvik
