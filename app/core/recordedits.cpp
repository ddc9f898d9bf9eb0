/*
 * Works out which record lines a save appends by comparing the window's lines now with the lines
 * it made before and with the job's current lines. Text is split into lines, and record lines are
 * filed in maps under their PendingKey, so the three versions of one record meet under the same
 * key. JobRecordsAsTheyStand builds the job's map by laying PendingRecords over the job file.
 * ChangedRecordLines then takes the window's text with the base and job maps, and merges a changed
 * record field by field where all three versions exist. No state is kept between calls.
 */
#include "app/core/recordedits.h"

#include "app/core/corefiles.h"
#include "app/core/edffile.h"
#include "app/core/merge.h"

#include <exception>
#include <vector>

namespace orvik {

namespace {

// Needs four digits and a colon, so five bytes at least. codeOf reads the first four bytes
// unchecked, so callers test a line here first.
bool isRecordLine(std::string_view line)
{
    if (line.size() < 5 || line[4] != ':')
        return false;
    for (int i = 0; i < 4; ++i)
        if (line[size_t(i)] < '0' || line[size_t(i)] > '9')
            return false;
    return true;
}

int codeOf(std::string_view line)
{
    return (line[0] - '0') * 1000 + (line[1] - '0') * 100 + (line[2] - '0') * 10 + (line[3] - '0');
}

// Calls f with views into text, so f must copy what it keeps. A last line without a line end is
// passed too, while a final '\n' gives no extra empty line.
template <typename F> void eachLine(std::string_view text, F f)
{
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        f(line);
        at = next;
    }
}

// Splits so that joining the parts with TABs gives the same text back. Empty text yields one empty
// field, and a trailing TAB yields an empty last field.
std::vector<std::string_view> fieldsOf(std::string_view rest)
{
    std::vector<std::string_view> out;
    size_t at = 0;
    while (true) {
        const size_t tab = rest.find('\t', at);
        out.push_back(rest.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
        if (tab == std::string_view::npos)
            break;
        at = tab + 1;
    }
    return out;
}

// Empty fields share the letter '\0', so they are counted and matched among themselves.
char letterOf(std::string_view field) { return field.empty() ? '\0' : field.front(); }

// The place of the count-th field (from 0) of that letter, npos when none.
size_t fieldOf(const std::vector<std::string_view> &fields, char letter, int count)
{
    // count drops only on a field of the right letter, because && stops earlier otherwise. With
    // fields N, A, A and count 1, the second A (place 2) is returned.
    for (size_t i = 0; i < fields.size(); ++i)
        if (letterOf(fields[i]) == letter && count-- == 0)
            return i;
    return std::string_view::npos;
}

// The job's line with the fields that differ between base and made taken
// from made; made whole where the fields cannot be told apart.
std::string composed(const std::string &key, std::string_view made, std::string_view base, std::string_view job)
{
    // key must be the leading bytes of all three lines, since it is cut off by length alone and
    // put back once at the end.
    const auto now = fieldsOf(made.substr(key.size()));
    const auto was = fieldsOf(base.substr(key.size()));
    if (now.size() < 2 || now.size() != was.size())
        return std::string(made);
    for (size_t i = 0; i < now.size(); ++i)
        if (letterOf(now[i]) != letterOf(was[i]))
            return std::string(made);
    // Example: base NX, A1, A2 and made NX, A1, A5 differ in the second A only. Over a job of NY,
    // A1, A9 the result is NY, A1, A5.
    std::vector<std::string> out;
    for (std::string_view f : fieldsOf(job.substr(key.size())))
        out.emplace_back(f);
    std::vector<std::string_view> jobFields(out.begin(), out.end());
    std::vector<int> seen(256, 0);
    std::vector<std::pair<size_t, std::string_view>> set;
    std::vector<std::string_view> added;
    for (size_t i = 0; i < now.size(); ++i) {
        // Counted before unchanged fields are skipped, or a changed second A would land on the
        // job's first. The cast keeps bytes above 127 from becoming a negative index.
        const int count = seen[static_cast<unsigned char>(letterOf(now[i]))]++;
        if (now[i] == was[i])
            continue;
        const size_t at = fieldOf(jobFields, letterOf(now[i]), count);
        if (at == std::string_view::npos)
            added.push_back(now[i]);
        else
            set.emplace_back(at, now[i]);
    }
    // Replacements wait until all look-ups are done, because jobFields views the strings in out
    // and assigning to one could leave its view dangling.
    for (const auto &[at, field] : set)
        out[at] = std::string(field);
    std::string line = key;
    for (size_t i = 0; i < out.size(); ++i) {
        if (i > 0)
            line += '\t';
        line += out[i];
    }
    for (std::string_view f : added) {
        line += '\t';
        line += f;
    }
    return line;
}

} // namespace

RecordsByKey RecordLinesByKey(std::string_view text)
{
    RecordsByKey out;
    eachLine(text, [&](std::string_view line) {
        if (isRecordLine(line))
            out[PendingKey(codeOf(line), line)] = std::string(line);
    });
    return out;
}

RecordsByKey JobRecordsAsTheyStand(const std::string &edfFile, const std::string &modFile,
                                   std::optional<std::string_view> ofLines)
{
    std::vector<bool> codes;
    if (ofLines) {
        // Four digits give codes 0 to 9999, one flag for each. If ofLines holds no record line, no
        // flag is set and nothing is wanted.
        codes.assign(10000, false);
        eachLine(*ofLines, [&](std::string_view line) {
            if (isRecordLine(line))
                codes[size_t(codeOf(line))] = true;
        });
    }
    const auto wanted = [&](std::string_view line) { return isRecordLine(line) && (!ofLines || codes[size_t(codeOf(line))]); };
    RecordsByKey out;
    try {
        // try_emplace keeps the first of several job lines with one key, whereas the pending lines
        // below overwrite. A std::exception during the reading gives an empty map, before the
        // pending file is looked at.
        const EdfLines job(edfFile);
        for (std::string_view line : job)
            if (wanted(line))
                out.try_emplace(PendingKey(codeOf(line), line), line);
    } catch (const std::exception &) {
        return {};
    }
    for (auto &[key, line] : PendingRecords(modFile))
        if (wanted(line))
            out[key] = std::move(line);
    return out;
}

RecordsByKey PendingRecords(const std::string &modFile)
{
    std::string pending;
    if (corefiles::size(modFile) <= 0 || !corefiles::readAll(modFile, pending))
        return {};
    // A last line without its line end is a write cut short: no edit.
    const size_t end = pending.find_last_of('\n');
    // "7001:1/NA\r\n7001:2/N" keeps only the first line; without any '\n' nothing is left.
    pending.resize(end == std::string::npos ? 0 : end + 1);
    return RecordLinesByKey(pending);
}

std::string ChangedRecordLines(std::string_view made, const RecordsByKey &base, const RecordsByKey &job,
                               const std::function<bool(int code)> &wholeList)
{
    struct Line {
        std::string_view text;
        std::string key;
        bool changed = false;
    };
    // Two passes are needed: a change late in made can call for unchanged records of the same code
    // that stand earlier.
    std::vector<Line> lines;
    std::vector<int> listsChanged;
    eachLine(made, [&](std::string_view line) {
        if (line.empty())
            return;
        if (!isRecordLine(line)) {
            // The empty key marks a line that is no record line; the second pass copies it as it
            // stands.
            lines.push_back({line, {}, true});
            return;
        }
        Line l{line, PendingKey(codeOf(line), line), true};
        const auto b = base.find(l.key);
        // Compared byte for byte without the line end, so base must hold its lines without CR, as
        // RecordLinesByKey makes them.
        l.changed = b == base.end() || b->second != line;
        // wholeList is tested first because calling an empty std::function throws.
        if (l.changed && wholeList && wholeList(codeOf(line)))
            listsChanged.push_back(codeOf(line));
        lines.push_back(std::move(l));
    });
    auto listChanged = [&](std::string_view line) {
        if (!isRecordLine(line))
            return false;
        for (int code : listsChanged)
            if (code == codeOf(line))
                return true;
        return false;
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
        // Merging needs both the job's line and the base; lacking either, the window's line goes
        // whole. The result is written even if it equals the job's line.
        const auto b = base.find(l.key);
        if (j == job.end() || b == base.end())
            out.append(l.text);
        else
            out += composed(l.key, l.text, b->second, j->second);
        out += "\r\n";
    }
    return out;
}

} // namespace orvik
