/*
 * Answers look-ups in the parameter file and its ".PAD" companion from parsed copies held in two
 * caches, one per file kind, shared by all callers. A look-up asks FileCache::get, which compares
 * the file's time and size and reads and parses again only when they differ. The ParaTable
 * functions work on a table the caller owns, which LoadParaTable fills from the cached
 * descriptors. Field layouts and flag conditions are parsed from text alone and touch no cache,
 * while the para.idx text is read from its file on each call.
 */
#include "paratable.h"

#include "corefiles.h"
#include "edffile.h"
#include "presetline.h"

#include "common/filelayer.h"
#include "common/services.h"

#include <QFileInfo>

#include <filesystem>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace orvik {

namespace {

// StrToIntDef(text, 0) of the line fields: blanks around are allowed.
int toIntDef(std::string_view text, int def = 0)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return common::DecimalValue(text).value_or(def);
}

// ---- parsed files, cached by path, modification time and size ----

struct ParsedParaFile {
    // Duplicates stay because LoadParaTable copies this list entry by entry; LoadParaNumbers
    // filters them itself.
    std::vector<TParaDat> descriptors;              // file order, duplicates included
    std::unordered_map<int, std::string> params;    // first line of each number
};

struct ParsedPadFile {
    std::unordered_map<std::string, std::vector<std::string>> sections;   // first of each header
};

// Parsed files are handed out as shared pointers to const, so a result a caller still holds
// outlives both clear and the replacement of its entry.
template <typename Parsed>
class FileCache {
public:
    using Parser = std::shared_ptr<const Parsed> (*)(const std::string &bytes);

    // nullptr when the file is missing.
    std::shared_ptr<const Parsed> get(const std::string &path, Parser parse)
    {
        // File time in the file system's own resolution (nanoseconds here).
        std::error_code ec;
        const std::filesystem::path fsPath(path);
        if (path.empty() || !std::filesystem::is_regular_file(fsPath, ec))
            return nullptr;
        // Time and size are taken before the bytes are read. If the file changes in between, the
        // new content is stored under the old stamp, and the next call sees the difference and
        // parses again.
        const auto stamp = std::filesystem::last_write_time(fsPath, ec).time_since_epoch().count();
        const auto size = std::filesystem::file_size(fsPath, ec);
        if (ec)
            return nullptr;
        {
            // The lock covers only the look-up, so reading and parsing one file does not hold up
            // callers of another. Two threads may then parse the same file at once; the later
            // store replaces the earlier, and each keeps its own valid result.
            std::lock_guard lock(mutex_);
            auto it = entries_.find(path);
            if (it != entries_.end() && it->second.stamp == static_cast<long long>(stamp) && it->second.size == size)
                return it->second.parsed;
        }
        std::string bytes;
        if (!corefiles::readAll(path, bytes))
            return nullptr;
        auto parsed = parse(bytes);
        std::lock_guard lock(mutex_);
        entries_[path] = Entry{static_cast<long long>(stamp), size, parsed};
        return parsed;
    }

    void clear()
    {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    struct Entry {
        long long stamp = 0;
        uintmax_t size = 0;
        std::shared_ptr<const Parsed> parsed;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

std::shared_ptr<const ParsedParaFile> parseParaFile(const std::string &bytes)
{
    auto parsed = std::make_shared<ParsedParaFile>();
    int error = 0;
    TParaDat dat;
    TPadDat pad;
    for (auto line : SplitLines(bytes, false)) {
        // Both line parsers reset their output first, so nothing carries over from the previous
        // line even though dat and pad are reused.
        ParseParaLine(line, error, dat);
        if (dat.Code != 0) {
            parsed->descriptors.push_back(dat);
            continue;
        }
        ParsePadLine(line, error, pad);
        // emplace does nothing for a number already present, which is what makes the first line of
        // a number win.
        if (pad.Number != 0)
            parsed->params.emplace(pad.Number, pad.Text);
    }
    return parsed;
}

std::shared_ptr<const ParsedPadFile> parsePadFile(const std::string &bytes)
{
    auto parsed = std::make_shared<ParsedPadFile>();
    std::vector<std::string> *current = nullptr;
    bool duplicate = false;
    // Takes the lines of a section whose header was seen before, so that they neither extend the
    // first section nor count as lying outside any section.
    std::vector<std::string> ignored;
    for (auto line : SplitLines(bytes, false)) {
        // Exactly "#" and three digits, with nothing after them; a header line with a trailing
        // blank is ordinary text.
        const bool header = line.size() == 4 && line[0] == '#' && line[1] >= '0' && line[1] <= '9'
            && line[2] >= '0' && line[2] <= '9' && line[3] >= '0' && line[3] <= '9';
        if (header && line == "#000") {
            current = nullptr;
            continue;
        }
        // Inside an open section a further header is stored as text, because only "#000" closes a
        // section. The lines "#101", "a", "#102", "#000" give section "#101" the lines "a" and
        // "#102".
        if (header && !current) {
            auto [it, inserted] = parsed->sections.try_emplace(std::string(line));
            duplicate = !inserted;
            ignored.clear();
            // The pointer into the map stays valid while later sections are added, since
            // unordered_map does not move its elements when it rehashes.
            current = duplicate ? &ignored : &it->second;
            continue;
        }
        if (current)
            current->emplace_back(line);
    }
    (void)duplicate;
    return parsed;
}

FileCache<ParsedParaFile> &paraCache()
{
    // Built on first use and kept for the life of the process; the language makes that first
    // construction thread-safe.
    static FileCache<ParsedParaFile> cache;
    return cache;
}

FileCache<ParsedPadFile> &padCache()
{
    static FileCache<ParsedPadFile> cache;
    return cache;
}

// The eight pattern characters after position p ("P" at p); false when short.
bool patternAt(std::string_view text, size_t p, std::string_view &pattern)
{
    if (p + 9 > text.size())
        return false;
    pattern = text.substr(p + 1, 8);
    return true;
}

// Gives 1 for each place the pattern cares about, whether it asks for 0 or 1. "01xx1x0x" becomes
// 11001010, which is 202.
int patternMask(std::string_view pattern)
{
    std::string bits(pattern);
    for (char &c : bits)
        c = c == 'x' ? '0' : '1';
    return BinStrToIntDef(bits, 0);
}

// Gives the value the masked flag must have. "01xx1x0x" becomes 01001000, which is 72.
int patternExpected(std::string_view pattern)
{
    std::string bits(pattern);
    for (char &c : bits) {
        if (c == 'x')
            c = '0';
    }
    return BinStrToIntDef(bits, 0);
}

// Counts the "x" at the right end, the distance a selected bit field must be shifted down: 4 for
// "xx11xxxx".
int trailingX(std::string_view pattern)
{
    int n = 0;
    for (size_t i = pattern.size(); i > 0 && pattern[i - 1] == 'x'; --i)
        ++n;
    return n;
}

// Walks a condition text; at the first "P" calls onPattern with the running
// value and the pattern. Returns false when the walk ended without a pattern
// ("F0", no digits, no "P", or a pattern shorter than eight characters).
template <typename OnPattern>
bool walkCondition(std::string_view text, const SysFlagReader &readFlag, OnPattern onPattern)
{
    // The value stays 0 when a "P" comes before any "F", and a later "F" replaces the value of an
    // earlier one. In "F12P1xxxxxxx" flag 12 is read and then handed over with the pattern
    // "1xxxxxxx".
    int value = 0;
    size_t p = 0;
    while (p < text.size()) {
        const char c = text[p];
        if (c == 'F') {
            size_t q = p + 1;
            while (q < text.size() && text[q] >= '0' && text[q] <= '9')
                ++q;
            // A bare "F" yields empty text and so 0, which ends the walk just as "F0" does.
            const int n = toIntDef(text.substr(p + 1, q - p - 1), 0);
            if (n == 0)
                return false;
            // An empty reader is allowed and makes the flag count as 0; calling an empty
            // std::function would throw.
            value = readFlag ? readFlag(n) : 0;
            p = q;
            continue;
        }
        if (c == 'P') {
            std::string_view pattern;
            if (!patternAt(text, p, pattern))
                return false;
            // Only the first pattern is used; text after it is never looked at.
            onPattern(value, pattern);
            return true;
        }
        ++p;
    }
    return false;
}

// How a repeated letter is taken: summed into its first item (taking the new
// width or keeping the first), or kept as an item of its own.
enum class Repeats { MergeLastWidth, MergeFirstWidth, Keep };

// Appends to list without clearing it, so fields already there take part in merging and count
// towards maxItems. "N16_0:P6_2:N4_1" gives N 20 and P 6 when merged, with N's width 1 under
// MergeLastWidth or 0 under MergeFirstWidth; Keep gives three items.
int parseFieldLayout(std::string_view layout, std::vector<ParaField> &list, Repeats repeats,
                     size_t maxItems)
{
    int result = 0;
    while (!layout.empty() && result == 0) {
        ParaField field;
        field.Letter = layout[0];
        size_t end = layout.find(':');
        if (end == std::string_view::npos)
            end = layout.size();
        const std::string_view body = layout.substr(1, end - 1);
        const size_t underscore = body.find('_');
        if (underscore == std::string_view::npos) {
            // The faulty field still runs through the merge and append below with zeros; the loop
            // condition then stops the scan, leaving later fields unread.
            result = 38;
            field.Count = 0;
            field.Width = 0;
        } else {
            field.Count = toIntDef(body.substr(0, underscore));
            field.Width = toIntDef(body.substr(underscore + 1));
        }
        // Skips the ":" as well, so a layout ending in ":" leaves nothing behind and adds no empty
        // field.
        layout.remove_prefix(end < layout.size() ? end + 1 : end);
        bool merged = false;
        for (auto &item : list) {
            if (repeats == Repeats::Keep)
                break;
            if (item.Letter == field.Letter) {
                item.Count += field.Count;
                if (repeats == Repeats::MergeLastWidth)
                    item.Width = field.Width;
                merged = true;
                break;
            }
        }
        // When the list is full, a new letter is dropped without an error, while a repeated letter
        // is still added to its item.
        if (!merged && list.size() < maxItems)
            list.push_back(field);
    }
    return result;
}

} // namespace

// Used by the PLU field table, which keeps the width of a letter's first field.
int ParseFieldLayoutFirstWidth(std::string_view layout, std::vector<ParaField> &list, size_t maxItems)
{
    return parseFieldLayout(layout, list, Repeats::MergeFirstWidth, maxItems);
}

void ParseParaLine(std::string_view line, int &error, TParaDat &dat)
{
    error = 0;
    // Resetting first means each early return below leaves Code 0, the sign that the line is no
    // descriptor.
    dat = TParaDat();
    if (line.empty() || line[0] != '#')
        return;
    const std::string clean = StripComment(line);
    std::string_view rest(clean);
    rest.remove_prefix(1);
    size_t comma = rest.find(',');
    if (comma == std::string_view::npos)
        return;
    const int code = toIntDef(rest.substr(0, comma));
    if (code == 0)
        return;
    dat.Code = code;
    // comma is an offset into the current rest, so each round first cuts up to it and then finds
    // the next one. "#101,1,300,16,50,N16_0" gives Code 101, Param2 1, Param3 44, RecBytes 16,
    // RecCount 50 and the layout "N16_0". A line that ends early leaves the remaining fields at
    // their defaults.
    for (int field = 0; field < 5; ++field) {
        rest.remove_prefix(comma + 1);
        if (rest.empty())
            break;
        comma = rest.find(',');
        const std::string_view text = rest.substr(0, comma);
        switch (field) {
        case 0: dat.Param2 = toIntDef(text); break;
        // Only the low byte is kept: 300 & 0xFF is 44.
        case 1: dat.Param3 = uint8_t(toIntDef(text) & 0xFF); break;
        case 2: dat.RecBytes = toIntDef(text); break;
        case 3: dat.RecCount = toIntDef(text); break;
        // The layout ends at the next comma, and whatever follows it is ignored.
        case 4: dat.Layout.assign(text); break;
        }
        if (comma == std::string_view::npos)
            break;
    }
}

void ParsePadLine(std::string_view line, int &error, TPadDat &dat)
{
    error = 0;
    dat = TPadDat();
    const std::string clean = StripComment(line);
    if (clean.empty() || clean[0] != '%')
        return;
    std::string_view rest(clean);
    rest.remove_prefix(1);
    // The number runs to the first comma: a line without one is no parameter.
    const size_t comma = rest.find(',');
    if (comma == std::string_view::npos)
        return;
    dat.Number = toIntDef(rest.substr(0, comma));
    // Everything after the first comma is text, so further commas belong to it.
    if (dat.Number != 0)
        dat.Text.assign(rest.substr(comma + 1));
}

int LoadParaTable(const std::string &fileName, ParaTable &table)
{
    // Only the codes are cleared, and before the file is looked up, so a missing file leaves an
    // empty table rather than the previous one. Entries past the end may still hold old layouts
    // and counts, so stop at the first Code 0.
    for (auto &entry : table)
        entry.Code = 0;
    auto parsed = paraCache().get(fileName, parseParaFile);
    if (!parsed)
        return 101;
    size_t n = 0;
    for (const auto &dat : parsed->descriptors) {
        if (n >= table.size())
            break;   // a full table has no end entry; further descriptors are ignored
        table[n++] = dat;
    }
    return 0;
}

int LoadParaNumbers(const std::string &fileName, std::vector<std::string> &list)
{
    list.clear();
    auto parsed = paraCache().get(fileName, parseParaFile);
    if (!parsed)
        return 101;
    std::unordered_map<int, bool> seen;
    for (const auto &dat : parsed->descriptors) {
        // emplace reports whether the code is new, so the list follows the file order, which
        // iterating over the map would lose.
        if (seen.emplace(dat.Code, true).second)
            list.push_back(std::to_string(dat.Code));
    }
    return 0;
}

std::string GetParaTextFrom(const std::string &fileName, int number)
{
    auto parsed = paraCache().get(fileName, parseParaFile);
    if (!parsed || number == 0)
        return {};
    auto it = parsed->params.find(number);
    return it == parsed->params.end() ? std::string() : it->second;
}

std::string FindParaCode(const std::string &fileName, int code)
{
    auto parsed = paraCache().get(fileName, parseParaFile);
    if (!parsed || code == 0)
        return {};
    for (const auto &dat : parsed->descriptors) {
        if (dat.Code == code)
            return std::to_string(code);
    }
    return {};
}

int FindParaIndex(const ParaTable &table, int code)
{
    // The search does not stop at the end entry, so code 0 finds the first unused entry, or -1 in
    // a full table. Callers that mean a real record must rule out 0 themselves.
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].Code == code)
            return int(i);
    }
    return -1;
}

const TParaDat *FindParaDat(const ParaTable &table, int code)
{
    for (const auto &entry : table) {
        // Stopping here also means that code 0 always gives nullptr, unlike FindParaIndex. The
        // pointer refers into the caller's table and shows other data once that table is loaded
        // again.
        if (entry.Code == 0)
            break;
        if (entry.Code == code)
            return &entry;
    }
    return nullptr;
}

std::vector<std::string> ReadPadSection(const std::string &padPath, std::string_view header)
{
    auto parsed = padCache().get(padPath, parsePadFile);
    if (!parsed)
        return {};
    auto it = parsed->sections.find(std::string(header));
    // Returns a copy of the lines, so the caller may change them without touching the cached
    // section.
    return it == parsed->sections.end() ? std::vector<std::string>() : it->second;
}

std::string PadPathOf(const std::string &paraPath)
{
    if (paraPath.empty())
        return {};
    const QFileInfo info(corefiles::qpath(paraPath));
    // completeBaseName drops only the last extension: "a.b.par" becomes "a.b.PAD".
    const QString name = info.completeBaseName() + QStringLiteral(".PAD");
    return corefiles::bytesPath(common::ResolvePathNoCase(info.absolutePath(), name));
}

void ClearParaFileCache()
{
    // Each cache takes its own lock, so the two are not emptied as one step.
    paraCache().clear();
    padCache().clear();
}

bool TestFlagCondition(std::string_view condition, const SysFlagReader &readFlag)
{
    // Stays false when the walk ends without a pattern, as the callback is then not run. With
    // "F12P01xx1x0x" and flag 12 at 77, 77 & 202 is 72, which equals the expected 72, so the
    // condition holds.
    bool result = false;
    walkCondition(condition, readFlag, [&](int value, std::string_view pattern) {
        result = (value & patternMask(pattern)) == patternExpected(pattern);
    });
    return result;
}

int ParaOptionBits(std::string_view text, const SysFlagReader &readFlag)
{
    int bits = 0;
    walkCondition(text, readFlag, [&](int value, std::string_view pattern) {
        // Both "0" and "1" in the pattern select a bit here; their values are not compared. With
        // the pattern "xx11xxxx" the mask is 48, so a flag of 37 gives 32, shifted right by 4 to
        // 2.
        bits = (value & patternMask(pattern)) >> trailingX(pattern);
    });
    return bits;
}

int ParaOptionMask(std::string_view text)
{
    // Looks for "P" directly instead of walking the text, so no flag is read and an "F0" in front
    // does not stop it.
    const size_t p = text.find('P');
    std::string_view pattern;
    if (p == std::string_view::npos || !patternAt(text, p, pattern))
        return 0;
    return patternMask(pattern);
}

int ParseFieldLayout(std::string_view layout, std::vector<ParaField> &list)
{
    // size_t(-1) is the largest size, which means no limit on the number of items.
    return parseFieldLayout(layout, list, Repeats::MergeLastWidth, size_t(-1));
}

int ParseFieldLayoutPlain(std::string_view layout, std::vector<ParaField> &list)
{
    return parseFieldLayout(layout, list, Repeats::Keep, size_t(-1));
}

int MakeParaFieldList(const ParaTable &table, int code, std::vector<ParaField> &list)
{
    const int index = FindParaIndex(table, code);
    // The test for code 0 is needed because FindParaIndex would match an unused entry and its
    // layout would be parsed as if it were a record.
    if (index < 0 || code == 0)
        return 34;
    return ParseFieldLayout(table[size_t(index)].Layout, list);
}

int BinStrToIntDef(std::string_view text, int def)
{
    if (text.size() < 4 || text.size() > 39)
        return def;
    int value = 0;
    // Only whole groups of four are read and the rest is dropped: "110110" reads as "1101", which
    // is 13.
    const size_t groups = text.size() / 4;
    for (size_t i = 0; i < groups * 4; ++i)
        value = (value << 1) | (static_cast<unsigned char>(text[i]) & 1);
    return value;
}

std::string GetParaIdxTextFrom(const std::string &paraIdxPath, int number)
{
    std::string bytes;
    if (!corefiles::readAll(paraIdxPath, bytes))
        return {};
    for (auto line : SplitLines(bytes, false)) {
        if (line.empty() || line[0] != 'T')
            continue;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        // The first line with the number decides, even when its text is empty.
        if (toIntDef(line.substr(1, colon - 1)) != number)
            continue;
        const std::string clean = StripComment(line);
        // The colon is searched for again because its position in the raw line need not hold once
        // StripComment has run.
        const size_t c = clean.find(':');
        return c == std::string::npos ? std::string() : clean.substr(c + 1);
    }
    return {};
}

int TouchLookUpScreenKeys(std::string_view option1214)
{
    return option1214 == "1" || option1214 == "2" ? 132 : 78;
}

int TouchLookUpKeysMismatch(const ParaTable &para, std::string_view option1204, std::string_view option1214)
{
    if (option1204.empty() || FindParaIndex(para, 5107) < 0)
        return -1;
    const auto comma = option1204.find(',');
    const auto count = comma == std::string_view::npos ? std::nullopt
                                                        : common::DecimalValue(option1204.substr(comma + 1), false);
    // A missing comma, an unreadable number and one that is not positive all become 0, which no
    // layout has, so they are reported as a mismatch of 0. With option 1214 empty, "1,78" gives
    // -1, "1,132" gives 132 and "5" gives 0.
    const int n = count && *count > 0 ? *count : 0;
    return n == TouchLookUpScreenKeys(option1214) ? -1 : n;
}

} // namespace orvik
