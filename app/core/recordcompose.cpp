#include "recordcompose.h"

#include "corefiles.h"
#include "edffile.h"
#include "merge.h"
#include "recordlines.h"
#include "savereads.h"

#include "common/textdiff.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace orvik {

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A line cut into its head (code and key, with the "/" of a numbered record)
// and its fields. A TAB after the last of fields that each lead with a letter
// is the line's form, not a field: tabEnd.
struct Parts {
    std::string_view head;
    std::vector<std::string_view> fields;
    bool tabEnd = false;
};

// The length of a line's head: its code and key, with the "/" of a numbered record.
size_t headLength(std::string_view line)
{
    size_t start = 5;
    if (recordlines::isRecordLine(line) && !recordlines::isTaggedCode(line)) {
        const size_t slash = line.find('/');
        const size_t tab = line.find('\t');
        if (slash != std::string_view::npos && (tab == std::string_view::npos || slash < tab))
            start = slash + 1;
    }
    return std::min(start, line.size());
}

Parts split(std::string_view line)
{
    Parts p;
    const size_t start = headLength(line);
    p.head = line.substr(0, start);
    std::string_view rest = line.substr(start);
    if (!rest.empty() || !recordlines::isTaggedCode(line))
        p.fields = recordlines::tabFields(rest);
    if (p.fields.size() >= 2 && p.fields.back().empty()
        && std::all_of(p.fields.begin(), p.fields.end() - 1, [](std::string_view f) { return !f.empty() && isLetter(f[0]); })) {
        p.fields.pop_back();
        p.tabEnd = true;
    }
    return p;
}

bool lettered(const std::vector<std::string_view> &fields)
{
    return std::all_of(fields.begin(), fields.end(), [](std::string_view f) { return !f.empty() && isLetter(f[0]); });
}

// A field that holds a list of values joined by "/" ("V00012345/00000700/",
// "F00/00/", "L00/00"): after its letter, digits, hexadecimal letters and the
// "?" of a code's wildcard, and at least one "/". A name or any other text is
// one value, whatever it holds.
bool isList(std::string_view field)
{
    if (field.find('/') == std::string_view::npos)
        return false;
    if (!field.empty() && isLetter(field[0]))
        field.remove_prefix(1);
    return std::all_of(field.begin(), field.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == '?' || c == '/';
    });
}

// The values of a field at its "/" (the first with the field's letter). A "/"
// that closes the last value ("T0930/1745/") is the list's form, not a value.
std::vector<std::string_view> listValues(std::string_view field)
{
    std::vector<std::string_view> out = recordlines::splitAt(field, '/');
    if (out.size() > 1 && out.back().empty())
        out.pop_back();
    return out;
}

bool closedList(std::string_view field) { return field.size() > 1 && field.back() == '/'; }

std::string joinValues(const std::vector<std::string> &values, bool closed)
{
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += '/';
        out += values[i];
    }
    if (closed)
        out += '/';
    return out;
}

// Whether the values of a and b can be told apart one by one: both lists of
// as many values, under one letter (or both without one).
bool sameList(std::string_view a, std::string_view b)
{
    if (!isList(a) || !isList(b) || listValues(a).size() != listValues(b).size())
        return false;
    const bool letterA = isLetter(a[0]), letterB = isLetter(b[0]);
    return letterA == letterB && (!letterA || a[0] == b[0]);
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

// mine in the form of the job's value, appended to out: a text the job
// keeps padded with spaces is written in that width, whatever characters it
// holds (whole spaces: no byte of a double-byte code is one). A text the
// window lays out in a width of its own, one it read as wide as the job's
// value (the screen-saver message, filled with its own mark to its places),
// is written as it is: spaces after its fill would read back as part of the
// text.
void appendInForm(std::string_view mine, std::optional<std::string_view> theirs, std::optional<std::string_view> base,
                  std::string &out)
{
    out += mine;
    const bool ownWidth = base && theirs && !base->empty() && base->size() >= theirs->size() && base->back() != ' ';
    if (!ownWidth && theirs && theirs->size() > mine.size() && theirs->back() == ' ' && (mine.empty() || mine.back() != ' '))
        out.append(theirs->size() - mine.size(), ' ');
}

void layFieldInto(std::optional<std::string_view> base, std::string_view mine, std::optional<std::string_view> theirs,
                  std::string &out);

// ComposeRecord of records whose fields have the same letters in the same
// order in base, mine and theirs (a window's line over the job's line it
// was read from, the common case), into out without cutting the lines up:
// each field is mine's where mine changed it from base, else theirs', as
// both ways of ComposeRecord lay such fields (by their letters or by their
// places). The fields alike in all three at either end (most of a record
// whose user changed a field or two) are taken whole. False, out
// undefined, where the lines are not all so.
bool composeSameFields(std::string_view base, std::string_view mine, std::string_view theirs, std::string &out)
{
    const size_t head = headLength(mine);
    if (headLength(base) != head || headLength(theirs) != head || base.size() <= head || mine.size() <= head
        || theirs.size() <= head)
        return false;
    // The fields alike in all three at the start and at the end.
    size_t from = head, tail = 0;
    if (base.substr(0, head) == mine.substr(0, head) && theirs.substr(0, head) == mine.substr(0, head)) {
        const size_t n = std::min({base.size(), mine.size(), theirs.size()});
        const common::TextDiff withBase = common::DiffBytes(base, mine), withTheirs = common::DiffBytes(theirs, mine);
        size_t p = std::max(std::min(withBase.head, withTheirs.head), head);
        while (p > head && mine[p - 1] != '\t')
            --p;
        size_t s = std::min({withBase.tail, withTheirs.tail, n - p});
        while (s > 0 && mine[mine.size() - s] != '\t')
            --s;
        from = p;
        tail = s;
    }
    if (from >= base.size() - tail || from >= mine.size() - tail || from >= theirs.size() - tail)
        return false;
    std::string_view b = base.substr(from, base.size() - tail - from), m = mine.substr(from, mine.size() - tail - from),
                     t = theirs.substr(from, theirs.size() - tail - from);
    out.clear();
    out.reserve(std::max(mine.size(), theirs.size()) + 16);
    out.append(mine.substr(0, from));
    // Fields before the first that differs, and after the last.
    size_t fields = (from > head ? 1 : 0) + (tail > 0 ? 1 : 0);
    for (;; ++fields) {
        const size_t eb = b.find('\t'), em = m.find('\t'), et = t.find('\t');
        const std::string_view fb = b.substr(0, eb), fm = m.substr(0, em), ft = t.substr(0, et);
        if (fb.empty() || fm.empty() || ft.empty() || !isLetter(fm[0]) || fb[0] != fm[0] || ft[0] != fm[0])
            return false;
        if (fb == fm)
            out += ft;
        else
            layFieldInto(fb, fm, ft, out);
        const bool lastB = eb == std::string_view::npos, lastM = em == std::string_view::npos,
                   lastT = et == std::string_view::npos;
        if (lastB || lastM || lastT) {
            out.append(mine.substr(mine.size() - tail));
            return lastB && lastM && lastT && fields > 0;
        }
        out += '\t';
        b.remove_prefix(eb + 1);
        m.remove_prefix(em + 1);
        t.remove_prefix(et + 1);
    }
}

std::string join(std::string_view head, const std::vector<std::string> &fields, bool tabEnd = false)
{
    std::string out(head);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += '\t';
        out += fields[i];
    }
    if (tabEnd && !fields.empty())
        out += '\t';
    return out;
}

// As many values as listValues gives of field.
size_t valueCount(std::string_view field)
{
    const size_t slashes = size_t(std::count(field.begin(), field.end(), '/'));
    return slashes + 1 - (slashes > 0 && field.back() == '/' ? 1 : 0);
}

// As many values as valueCount gives of a field that isList, with both
// looked at in one pass; 0 for any other field.
size_t listValueCount(std::string_view field)
{
    size_t slashes = 0;
    for (size_t i = !field.empty() && isLetter(field[0]) ? 1 : 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '/')
            ++slashes;
        else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == '?'))
            return 0;
    }
    return slashes == 0 ? 0 : slashes + 1 - (field.back() == '/' ? 1 : 0);
}

// The values of a list one after another, as listValues gives them.
class ListValues {
public:
    explicit ListValues(std::string_view field) : rest_(field) {}
    std::string_view next()
    {
        // Values are a few digits: a plain scan beats a library search.
        size_t at = 0;
        while (at < rest_.size() && rest_[at] != '/')
            ++at;
        const std::string_view value = rest_.substr(0, at);
        rest_.remove_prefix(std::min(at + 1, rest_.size()));
        return value;
    }

private:
    std::string_view rest_;
};

// A field the window changed (base: as it read it; mine: now) laid over the
// job's (theirs), appended to out: a list of as many values in all three
// takes only the values mine changed, each other value the job's (the job's
// bytes between them taken as they stand); any other field goes as mine has it,
// in the form of the job's value.
void layFieldInto(std::optional<std::string_view> base, std::string_view mine, std::optional<std::string_view> theirs,
                  std::string &out)
{
    // The job's field as the window read it (most fields): each value mine
    // changed is mine's and every other the same in both, the list closed
    // as the job's where mine closes it alike, no padding to take: mine.
    if (base && theirs && *base == *theirs && mine.size() > 1 && !theirs->empty() && theirs->back() != ' '
        && closedList(mine) == closedList(*theirs)) {
        out += mine;
        return;
    }
    const size_t count = base && theirs ? listValueCount(mine) : 0;
    if (count > 0) {
        const bool letterM = isLetter(mine[0]), letterT = isLetter((*theirs)[0]);
        if (listValueCount(*theirs) == count && letterM == letterT && (!letterM || mine[0] == (*theirs)[0])
            && valueCount(*base) == count) {
            // The job's bytes up to a value mine changed go at once, then
            // that value, and so on: most values of a list are the job's.
            ListValues b(*base), m(mine), t(*theirs);
            const char *const job0 = theirs->data();
            size_t taken = 0, end = 0;   // the job's bytes before taken are in out; its values end at end
            for (size_t i = 0; i < count; ++i) {
                const std::string_view was = b.next(), now = m.next(), job = t.next();
                end = size_t(job.data() - job0) + job.size();
                if (now == was)
                    continue;
                out.append(job0 + taken, size_t(job.data() - job0) - taken);
                out += now;
                taken = end;
            }
            out.append(job0 + taken, end - taken);
            if (closedList(*theirs))
                out += '/';
            return;
        }
    }
    appendInForm(mine, theirs, base, out);
}

std::string layField(std::optional<std::string_view> base, std::string_view mine, std::optional<std::string_view> theirs)
{
    std::string out;
    layFieldInto(base, mine, theirs, out);
    return out;
}

} // namespace

std::string RecordKeyOf(std::string_view line)
{
    if (!recordlines::isRecordLine(line))
        return {};
    if (recordlines::isTaggedCode(line))
        return std::string(line.substr(0, line.find('\t')));
    const size_t slash = line.find('/');
    const size_t tab = line.find('\t');
    if (slash == std::string_view::npos || (tab != std::string_view::npos && tab < slash))
        return std::string(line.substr(0, 5));
    return std::string(line.substr(0, slash));
}

namespace {

// ComposeRecord of lines cut into their fields: any fields, in any order.
std::string composeByParts(std::string_view base, std::string_view mine, std::string_view theirsLine)
{
    const std::optional<std::string_view> theirs(theirsLine);
    const Parts b = split(base), m = split(mine), t = split(*theirs);
    // A job line the window could not have read its record from (fields
    // without their letters) lends it nothing: the window's line goes whole.
    // One field is told by its place: a text that starts with a letter is no tagged field.
    const bool tagged = m.fields.size() > 1 && lettered(b.fields) && lettered(m.fields);
    if (!base.empty() && tagged && !lettered(t.fields))
        return std::string(mine);
    if (!base.empty() && tagged && lettered(t.fields)) {
        const auto bi = identities(b.fields), mi = identities(m.fields), ti = identities(t.fields);
        std::vector<std::pair<char, int>> ids(ti);
        std::vector<std::string> out(t.fields.begin(), t.fields.end());
        auto find = [](const std::vector<std::pair<char, int>> &in, std::pair<char, int> id) {
            return size_t(std::find(in.begin(), in.end(), id) - in.begin());
        };
        for (size_t i = 0; i < m.fields.size(); ++i) {
            const size_t inBase = find(bi, mi[i]);
            const size_t at = find(ids, mi[i]);
            if (inBase < b.fields.size() && b.fields[inBase] == m.fields[i] && at < out.size())
                continue;   // untouched: the job's value stays
            if (at < out.size()) {
                const size_t inTheirs = find(ti, mi[i]);
                out[at] = layField(inBase < b.fields.size() ? std::optional(b.fields[inBase]) : std::nullopt, m.fields[i],
                                   inTheirs < t.fields.size() ? std::optional(t.fields[inTheirs]) : std::nullopt);
                continue;
            }
            // A field the job's record lacks, touched or not (a stock quantity
            // the job does not keep: it goes to the send file as the window
            // makes it): after the field mine has before it.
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
        // A TAB after the last field as the job's line has it.
        return join(m.head, out, t.tabEnd);
    }
    // Fields by their place.
    const size_t count = m.fields.size() != b.fields.size() || base.empty() ? m.fields.size()
                                                                            : std::max(m.fields.size(), t.fields.size());
    std::vector<std::string> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const bool changed = i < m.fields.size() && (base.empty() || i >= b.fields.size() || m.fields[i] != b.fields[i]);
        const std::optional<std::string_view> job = i < t.fields.size() ? std::optional(t.fields[i]) : std::nullopt;
        if (changed)
            out.push_back(layField(!base.empty() && i < b.fields.size() ? std::optional(b.fields[i]) : std::nullopt,
                                   m.fields[i], job));
        else if (job)
            out.emplace_back(*job);
        else
            out.emplace_back(i < m.fields.size() ? m.fields[i] : std::string_view());
    }
    return join(m.head, out, base.empty() ? m.tabEnd : t.tabEnd);
}

} // namespace

void ComposeRecordInto(std::string_view base, std::string_view mine, const std::optional<std::string_view> &theirs,
                       std::string &out)
{
    if (!theirs || base == mine) {
        out.assign(theirs && base == mine ? *theirs : mine);
        return;
    }
    if (composeSameFields(base, mine, *theirs, out))
        return;
    out = composeByParts(base, mine, *theirs);
}

void LayChangedFieldInto(std::string_view base, std::string_view mine, std::string_view theirs, std::string &out)
{
    layFieldInto(base, mine, theirs, out);
}

std::string ComposeRecord(std::string_view base, std::string_view mine, const std::optional<std::string_view> &theirs)
{
    std::string out;
    ComposeRecordInto(base, mine, theirs, out);
    return out;
}

namespace {

// The edits of a field that changed from was to now: each value that changed
// where both are lists of as many values, else the field whole.
void changedValues(char letter, int index, std::string_view was, std::string_view now, std::vector<FieldEdit> &out)
{
    if (!sameList(was, now)) {
        out.push_back({letter, index, std::string(now), std::string(was)});
        return;
    }
    const std::vector<std::string_view> w = listValues(was), n = listValues(now);
    for (size_t k = 0; k < n.size(); ++k)
        if (w[k] != n[k])
            out.push_back({letter, index, std::string(n[k]), std::string(w[k]), int(k)});
}

} // namespace

std::vector<FieldEdit> FieldValuesChanged(char letter, int index, std::string_view was, std::string_view now)
{
    std::vector<FieldEdit> out;
    changedValues(letter, index, was, now, out);
    return out;
}

std::optional<std::string> WithListValue(std::string_view field, int value, std::string_view bytes)
{
    const std::vector<std::string_view> v = listValues(field);
    if (value < 0 || size_t(value) >= v.size())
        return std::nullopt;
    std::vector<std::string> values(v.begin(), v.end());
    values[size_t(value)] = std::string(bytes);
    return joinValues(values, closedList(field));
}

std::optional<std::vector<FieldEdit>> FieldsChanged(std::string_view before, std::string_view after)
{
    const Parts b = split(before), a = split(after);
    if (before.empty() || b.head != a.head)
        return std::nullopt;
    std::vector<FieldEdit> out;
    // One field is told by its place: a text that starts with a letter is no tagged field.
    if (b.fields.size() > 1 && a.fields.size() > 1 && lettered(b.fields) && lettered(a.fields)) {
        const auto bi = identities(b.fields), ai = identities(a.fields);
        if (bi.size() != ai.size())
            return std::nullopt;
        for (size_t i = 0; i < a.fields.size(); ++i) {
            const size_t at = size_t(std::find(bi.begin(), bi.end(), ai[i]) - bi.begin());
            if (at >= b.fields.size())
                return std::nullopt;
            if (b.fields[at] != a.fields[i])
                changedValues(ai[i].first, ai[i].second, b.fields[at], a.fields[i], out);
        }
        return out;
    }
    if (b.fields.size() != a.fields.size())
        return std::nullopt;
    for (size_t i = 0; i < a.fields.size(); ++i)
        if (b.fields[i] != a.fields[i])
            changedValues(0, int(i), b.fields[i], a.fields[i], out);
    return out;
}

void AddFieldEdits(std::vector<FieldEdit> &noted, std::vector<FieldEdit> changed)
{
    auto sameField = [](const FieldEdit &a, const FieldEdit &b) { return a.Letter == b.Letter && a.Index == b.Index; };
    auto setValue = [](std::string &field, int value, const std::string &bytes) {
        if (std::optional<std::string> laid = WithListValue(field, value, bytes))
            field = std::move(*laid);
    };
    for (FieldEdit &f : changed) {
        const auto whole = std::find_if(noted.begin(), noted.end(),
                                        [&](const FieldEdit &n) { return sameField(n, f) && n.Value < 0; });
        if (f.Value >= 0 && whole != noted.end()) {
            setValue(whole->Bytes, f.Value, f.Bytes);
            continue;
        }
        if (f.Value < 0) {
            // What the field held before the first edit of each of its values.
            for (const FieldEdit &n : noted)
                if (sameField(n, f) && n.Value >= 0)
                    setValue(f.Was, n.Value, n.Was);
            std::erase_if(noted, [&](const FieldEdit &n) { return sameField(n, f) && n.Value >= 0; });
        }
        const auto same = std::find_if(noted.begin(), noted.end(),
                                       [&](const FieldEdit &n) { return sameField(n, f) && n.Value == f.Value; });
        if (same != noted.end())
            same->Bytes = std::move(f.Bytes);   // what it held before the first edit stays
        else
            noted.push_back(std::move(f));
    }
}

namespace {

// line with the noted fields set to what the user made of them (or, with
// was, to what they held before).
std::string withFields(std::string_view line, const std::vector<FieldEdit> &fields, bool was)
{
    const Parts p = split(line);
    std::vector<std::string> out(p.fields.begin(), p.fields.end());
    const bool byLetter = out.size() > 1 && lettered(p.fields);
    std::vector<std::pair<char, int>> ids = byLetter ? identities(p.fields) : std::vector<std::pair<char, int>>();
    for (const FieldEdit &f : fields) {
        size_t at = out.size();
        if (f.Letter != 0 && byLetter)
            at = size_t(std::find(ids.begin(), ids.end(), std::pair(f.Letter, f.Index)) - ids.begin());
        else if (f.Letter == 0)
            at = size_t(f.Index);
        if (f.Value >= 0) {
            // One value of a list: laid where the field holds it.
            if (at >= out.size())
                continue;
            if (std::optional<std::string> laid = WithListValue(out[at], f.Value, was ? f.Was : f.Bytes))
                out[at] = std::move(*laid);
            continue;
        }
        if (at >= out.size()) {
            at = f.Letter == 0 ? at : out.size();
            out.resize(at + 1);
            if (byLetter)
                ids.resize(out.size(), std::pair(f.Letter, f.Index));
        }
        out[at] = was ? f.Was : f.Bytes;
    }
    return join(p.head, out, p.tabEnd);
}

} // namespace

std::string ComposeFields(std::string_view mine, const std::vector<FieldEdit> &fields,
                          const std::optional<std::string_view> &theirs)
{
    const std::string m = withFields(mine, fields, false);
    std::string out = ComposeRecord(withFields(mine, fields, true), m, theirs);
    if (!theirs)
        return out;
    // A name the job keeps without blanks after it is written so, in whatever
    // width the window makes it.
    const Parts o = split(out), t = split(*theirs);
    if (o.fields.size() < 2 || !lettered(o.fields) || t.fields.size() < 2 || !lettered(t.fields))
        return out;
    const auto oi = identities(o.fields), ti = identities(t.fields);
    std::vector<std::string> fieldsOut(o.fields.begin(), o.fields.end());
    bool trimmed = false;
    for (const FieldEdit &f : fields) {
        if (f.Letter == 0 || f.Value >= 0)
            continue;
        const size_t at = size_t(std::find(oi.begin(), oi.end(), std::pair(f.Letter, f.Index)) - oi.begin());
        const size_t job = size_t(std::find(ti.begin(), ti.end(), std::pair(f.Letter, f.Index)) - ti.begin());
        if (at >= fieldsOut.size() || job >= t.fields.size())
            continue;
        const std::string_view was = t.fields[job];
        std::string &field = fieldsOut[at];
        if (was.size() > 1 && was.back() != ' ' && field.size() > 2 && field.back() == ' ') {
            // A name of blanks alone stays one blank (an empty unit is written so).
            field.erase(std::max(field.find_last_not_of(' ') + 1, size_t(2)));
            trimmed = true;
        }
    }
    return trimmed ? join(o.head, fieldsOut, o.tabEnd) : out;
}

NotedEdits::Noted &NotedEdits::entry(const std::string &key)
{
    auto [it, made] = noted_.try_emplace(key);
    if (made)
        order_.push_back(key);
    return it->second;
}

void NotedEdits::clear()
{
    noted_.clear();
    order_.clear();
}

void NotedEdits::NoteWhole(std::string_view line)
{
    if (!recordlines::isRecordLine(line))
        return;
    Noted &n = entry(PendingKey(recordlines::codeOf(line), line));
    n.line = std::string(line);
    n.whole = true;
}

void NotedEdits::Note(std::string_view before, std::string_view after)
{
    const RecordsByKey was = RecordLinesByKey(before);
    recordlines::eachLine(after, [&](std::string_view line) {
        if (!recordlines::isRecordLine(line))
            return;
        const std::string key = PendingKey(recordlines::codeOf(line), line);
        const auto b = was.find(key);
        if (b == was.end()) {
            NoteWhole(line);
            return;
        }
        if (b->second == line)
            return;
        Noted &n = entry(key);
        const bool lettersBefore = !n.lettered.empty();
        n.line = std::string(line);
        const Parts pb = split(b->second), pa = split(line);
        const bool byLetter = lettered(pa.fields) && lettered(pb.fields);
        if (pa.head != pb.head || pa.fields.size() != pb.fields.size() || (lettersBefore && !byLetter)
            || (!byLetter && !n.placed.empty() && lettered(pa.fields))) {
            n.whole = true;
            return;
        }
        const auto ia = byLetter ? identities(pa.fields) : std::vector<std::pair<char, int>>{};
        const auto ib = byLetter ? identities(pb.fields) : std::vector<std::pair<char, int>>{};
        for (size_t i = 0; i < pa.fields.size(); ++i) {
            const std::string_view a = pa.fields[i], old = pb.fields[i];
            if (a == old)
                continue;
            if (byLetter && ia[i] != ib[i]) {
                n.whole = true;
                return;
            }
            // The field's notes: the field whole (value -1) or values of its list.
            auto noteOf = [&](int value) -> Field & {
                return byLetter ? n.lettered[{ia[i].first, ia[i].second, value}] : n.placed[{i, value}];
            };
            auto dropValues = [&] {
                if (byLetter)
                    std::erase_if(n.lettered, [&](const auto &e) {
                        return std::get<0>(e.first) == ia[i].first && std::get<1>(e.first) == ia[i].second && std::get<2>(e.first) >= 0;
                    });
                else
                    std::erase_if(n.placed, [&](const auto &e) { return e.first.first == i && e.first.second >= 0; });
            };
            const bool wholeBefore = byLetter ? n.lettered.count({ia[i].first, ia[i].second, -1}) > 0 : n.placed.count({i, -1}) > 0;
            if (!wholeBefore && sameList(old, a)) {
                // Each value of a list on its own: another's change of another value stays.
                const std::vector<std::string_view> was = listValues(old), now = listValues(a);
                for (size_t k = 0; k < now.size(); ++k)
                    if (was[k] != now[k])
                        noteOf(int(k)).value = std::string(now[k]);
                continue;
            }
            dropValues();
            // Only the name's last place changed, to or from the mark.
            const bool markOnly = mark_ != 0 && a.size() == old.size() && a.size() >= 2
                                  && a.substr(0, a.size() - 1) == old.substr(0, old.size() - 1)
                                  && (a.back() == mark_ || old.back() == mark_);
            Field &f = noteOf(-1);
            f.markOnly = markOnly && (f.value.empty() || f.markOnly);
            f.value = std::string(a);
        }
    });
}

namespace {

// A field's bytes other than value in every value of its list: the base
// against which a field noted whole differs in each.
std::string unlike(std::string_view value)
{
    std::string out;
    for (char c : value) {
        if (c == '/')
            out += '\x01';
        out += c;
    }
    out += '\x01';
    return out;
}

} // namespace

std::string NotedEdits::Over(const std::string &key, const std::optional<std::string_view> &job) const
{
    const auto it = noted_.find(key);
    if (it == noted_.end())
        return job ? std::string(*job) : std::string();
    const Noted &n = it->second;
    if (!job || n.whole)
        return n.line;
    const Parts m = split(n.line), t = split(*job);
    const bool byLetter = lettered(m.fields);
    const auto ids = byLetter ? identities(m.fields) : std::vector<std::pair<char, int>>{};
    const auto jobIds = byLetter && lettered(t.fields) ? identities(t.fields) : std::vector<std::pair<char, int>>{};
    std::vector<std::string> mine(m.fields.begin(), m.fields.end()), base(mine);
    for (size_t i = 0; i < m.fields.size(); ++i) {
        const Field *f = nullptr;
        auto noted = [&](int value) -> const Field * {
            if (byLetter) {
                const auto l = n.lettered.find({ids[i].first, ids[i].second, value});
                return l == n.lettered.end() ? nullptr : &l->second;
            }
            const auto p = n.placed.find({i, value});
            return p == n.placed.end() ? nullptr : &p->second;
        };
        f = noted(-1);
        if (!f) {
            // Values of its list: each laid alone.
            std::vector<std::string_view> v = listValues(mine[i]);
            std::vector<std::string> now(v.begin(), v.end()), was(now);
            bool any = false;
            for (size_t k = 0; k < now.size(); ++k)
                if (const Field *value = noted(int(k))) {
                    now[k] = value->value;
                    was[k] = value->value + '\x01';
                    any = true;
                }
            if (any) {
                const bool closed = closedList(mine[i]);
                mine[i] = joinValues(now, closed);
                base[i] = joinValues(was, closed);
            }
            continue;
        }
        std::string value = f->value;
        if (f->markOnly) {
            // The job's name, in the window's width, with the mark as the user left it.
            std::optional<std::string_view> theirs;
            if (byLetter) {
                const size_t at = size_t(std::find(jobIds.begin(), jobIds.end(), ids[i]) - jobIds.begin());
                if (at < t.fields.size())
                    theirs = t.fields[at];
            } else if (i < t.fields.size()) {
                theirs = t.fields[i];
            }
            if (theirs) {
                std::string name(*theirs);
                name.resize(value.size(), pad_);
                if (value.back() == mark_)
                    name.back() = mark_;
                else if (name.back() == mark_)
                    name.back() = value.back();
                value = std::move(name);
            }
        }
        base[i] = unlike(value);
        mine[i] = std::move(value);
    }
    return ComposeRecord(join(m.head, base, m.tabEnd), join(m.head, mine, m.tabEnd), job);
}

std::string NotedEdits::Compose(const RecordsByKey &job, std::string_view made,
                                const std::function<bool(int code)> &wholeList,
                                std::optional<std::string_view> written) const
{
    std::unordered_set<std::string> writes;
    if (written)
        recordlines::eachLine(*written, [&](std::string_view line) {
            if (recordlines::isRecordLine(line))
                writes.insert(PendingKey(recordlines::codeOf(line), line));
        });
    std::vector<std::string> order;
    for (const std::string &key : order_)
        if (!written || writes.count(key))
            order.push_back(key);
    std::vector<int> lists;
    for (const std::string &key : order)
        if (const int code = recordlines::codeOf(key); wholeList && wholeList(code) && std::find(lists.begin(), lists.end(), code) == lists.end())
            lists.push_back(code);
    auto listed = [&](int code) { return std::find(lists.begin(), lists.end(), code) != lists.end(); };
    auto jobLine = [&](const std::string &key) {
        const auto j = job.find(key);
        return j == job.end() ? std::optional<std::string_view>() : std::optional<std::string_view>(j->second);
    };
    std::string out;
    std::unordered_set<std::string> done;
    for (const std::string &key : order) {
        if (listed(recordlines::codeOf(key)))
            continue;
        const auto theirs = jobLine(key);
        std::string line = Over(key, theirs);
        // A record noted whole goes as the window makes it, whatever the job holds.
        if (theirs && line == *theirs && !noted_.at(key).whole)
            continue;
        out += line;
        out += "\r\n";
    }
    recordlines::eachLine(made, [&](std::string_view line) {
        if (!recordlines::isRecordLine(line) || !listed(recordlines::codeOf(line)))
            return;
        const std::string key = PendingKey(recordlines::codeOf(line), line);
        if (!done.insert(key).second)
            return;
        const auto theirs = jobLine(key);
        out += noted_.count(key) ? Over(key, theirs) : theirs ? std::string(*theirs) : std::string(line);
        out += "\r\n";
    });
    for (const std::string &key : order)
        if (listed(recordlines::codeOf(key)) && done.insert(key).second) {
            out += Over(key, jobLine(key));
            out += "\r\n";
        }
    return out;
}

} // namespace orvik
