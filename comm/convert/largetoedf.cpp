// Large-register value lines ("file number, record number, values") to EDF lines.
#include "comm/convert/converter.h"
#include "comm/convert/convutil.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace varrow::convert {

namespace {

enum class Kind { None, Untagged, ZeroPadded, HexPairs, Untagged416, Untagged603, Media, Table, List, Key, KeyText, Plu, LookUp };

struct KindRange {
    uint32_t first;
    uint32_t last;
    Kind kind;
};

// Every kind the send conversion writes is read back into the line form it reads;
// the first range that holds a code gives its kind.
const KindRange kKinds[] = {
    {208, 208, Kind::ZeroPadded},
    {411, 411, Kind::HexPairs}, {426, 426, Kind::HexPairs},
    {416, 416, Kind::Untagged416},
    {603, 603, Kind::Untagged603},
    {422, 422, Kind::Media}, {5001, 5001, Kind::Media}, {5010, 5010, Kind::Media},
    {610, 611, Kind::List}, {612, 612, Kind::Key},
    {1, 609, Kind::Untagged}, {613, 4999, Kind::Untagged},
    {5201, 5202, Kind::Table}, {5301, 5305, Kind::Table}, {5401, 5401, Kind::Table},
    {7001, 7001, Kind::List}, {7004, 7010, Kind::List},
    {8001, 8001, Kind::List}, {8003, 8003, Kind::List}, {8010, 8012, Kind::List},
    {5101, 5106, Kind::Key}, {5110, 5113, Kind::Key},
    {5121, 5122, Kind::Key}, {5131, 5133, Kind::Key}, {5141, 5143, Kind::Key},
    {5160, 5165, Kind::Key},
    {5107, 5107, Kind::KeyText}, {5114, 5114, Kind::KeyText},
    {5120, 5120, Kind::Plu}, {9010, 9011, Kind::Plu},
    {6501, 6501, Kind::LookUp},
};

Kind kindOf(uint32_t code)
{
    for (const KindRange& r : kKinds) {
        if (code >= r.first && code <= r.last)
            return r.kind;
    }
    return Kind::None;
}

// Multi-valued letters of the tagged rules.
bool isMultiValued(Kind kind, char c)
{
    std::string_view letters;
    switch (kind) {
    case Kind::Media: letters = "BFITUVWXY"; break;
    case Kind::Table: letters = "BFILTVWXY"; break;
    case Kind::List: letters = "BFGIPTUVWXY"; break;
    case Kind::Key: letters = "M"; break;
    default: return false;
    }
    return letters.find(c) != std::string_view::npos;
}

bool isUpperOrBackslash(char c)
{
    return (c >= 'A' && c <= 'Z') || c == '\\';
}

std::string cutTo(std::string_view value, int n)
{
    size_t w = n > 0 ? size_t(n) : 0;
    return std::string(value.substr(0, w));
}

std::string padTo(std::string value, int n)
{
    if (n > 0 && value.size() < size_t(n))
        value.insert(0, size_t(n) - value.size(), '0');
    return value;
}

// The fields of one output line, one group per distinct letter in order.
class LetterGroups {
public:
    std::string& group(char letter)
    {
        for (auto& g : groups_) {
            if (g.first == letter)
                return g.second;
        }
        groups_.emplace_back(letter, std::string(1, letter));
        return groups_.back().second;
    }
    bool has(char letter) const
    {
        for (const auto& g : groups_) {
            if (g.first == letter)
                return true;
        }
        return false;
    }
    void appendTo(std::string& line) const
    {
        for (size_t i = 0; i < groups_.size(); ++i) {
            if (i > 0)
                line += '\t';
            line += groups_[i].second;
        }
    }

private:
    std::vector<std::pair<char, std::string>> groups_;
};

class LargeReader {
public:
    LargeReader(Converter& cv, std::string& edf)
        : cv_(cv), edf_(edf), paraText1213_(paraTextFrom(cv.paraPath, 1213))
    {
    }
    // False when the record's kind has no rule (the line is passed over).
    bool convertLine(const ParaDat& dat, std::string_view rest);
    // A key-text block line as the send conversion writes it (head 856, 98,
    // 99, 46, 47 or 48, group number, the keys' values): its 5114 and 5107
    // records. False when the head is none of those or the job has no
    // descriptor of either record.
    bool keyTextBlock(int64_t head, std::string_view rest);

private:
    // The next value of the line: up to the next separator, removed with it.
    std::string_view nextValue()
    {
        size_t cut = rest_.find(cv_.separator);
        std::string_view value = rest_.substr(0, cut);
        rest_ = cut == std::string_view::npos ? std::string_view() : rest_.substr(cut + 1);
        return value;
    }
    bool hasValues() const { return !rest_.empty(); }
    // The record number: up to the next separator; the whole rest when there
    // is none (a record the send conversion gave no value, such as a tagged
    // record without its letter).
    std::string_view takeRecordNumber()
    {
        size_t cut = rest_.find(cv_.separator);
        std::string_view number = rest_.substr(0, cut);
        rest_ = cut == std::string_view::npos ? std::string_view() : rest_.substr(cut + 1);
        return number;
    }
    void prefix(std::string& line, uint32_t code, std::string_view number) const;
    void untagged(const ParaDat& dat, std::string_view number, bool zeroPad);
    void hexPairs(const ParaDat& dat, std::string_view number);
    void tagged(const ParaDat& dat, Kind kind, std::string_view number);
    void plu(const ParaDat& dat, std::string_view number);
    void lookUp(const ParaDat& dat);
    void keyText(const ParaDat& dat);
    void writeLine(const std::string& line)
    {
        edf_ += line;
        edf_ += "\r\n";
    }
    // The descriptor's layout, parsed once per conversion.
    const std::vector<LayoutEntry>& layout(const ParaDat& dat)
    {
        int result = ResultOk;
        const std::vector<LayoutEntry>& entries = layouts_.get(dat, &result);
        if (result != ResultOk)
            cv_.fail(result);
        return entries;
    }

    LayoutCache layouts_;
    Converter& cv_;
    std::string& edf_;
    std::string paraText1213_;
    std::string_view rest_;
    int64_t keyTextNumber_ = 1;
};

void LargeReader::prefix(std::string& line, uint32_t code, std::string_view number) const
{
    appendDecimal(line, code, 4);
    line += ':';
    int64_t n = toIntDef(number, 0);
    if (n < 0)
        line += '-';
    appendDecimal(line, uint64_t(n < 0 ? -n : n));
    line += '/';
}

void LargeReader::untagged(const ParaDat& dat, std::string_view number, bool zeroPad)
{
    std::string line;
    prefix(line, dat.code, number);
    std::string data(rest_);
    if (dat.code == 1001 && trimBlanks(paraText1213_) == "5") {
        uint32_t value = uint32_t(toIntDef("$" + data, 0)) & 0xFFFF;
        data.clear();
        appendHexPair(data, uint8_t(value & 0xFF));
        appendHexPair(data, uint8_t(value >> 8));
    }
    if (zeroPad)
        data = padTo(data, dat.recBytes);
    line += data;
    writeLine(line);
}

// The pairs of hex digits the send conversion gives a value each, joined again.
void LargeReader::hexPairs(const ParaDat& dat, std::string_view number)
{
    std::string line;
    prefix(line, dat.code, number);
    while (hasValues())
        line += nextValue();
    writeLine(line);
}

void LargeReader::tagged(const ParaDat& dat, Kind kind, std::string_view number)
{
    const std::vector<LayoutEntry>& entries = layout(dat);
    std::string line;
    prefix(line, dat.code, number);
    LetterGroups groups;
    char previous = '/';
    for (size_t i = 0; i < entries.size() && hasValues() && cv_.ok(); ++i) {
        const LayoutEntry& entry = entries[i];
        const char letter = entry.letter == '/' ? previous : entry.letter;
        previous = letter;
        std::string& group = groups.group(letter);
        if (!isUpperOrBackslash(letter))
            continue;
        int width = (kind == Kind::List && letter == 'L') ? entry.count : entry.width;
        if (isMultiValued(kind, letter)) {
            for (int32_t k = 0; k < entry.count; ++k) {
                group += cutTo(nextValue(), width);
                group += '/';
            }
        } else {
            group += cutTo(nextValue(), width);
            // Record 422 marks every single value but the last entry's.
            if (kind == Kind::Media && dat.code == 422 && i + 1 < entries.size())
                group += "\tN";
        }
    }
    groups.appendTo(line);
    writeLine(line);
}

void LargeReader::plu(const ParaDat& dat, std::string_view number)
{
    if (number.empty())
        return;
    const std::vector<LayoutEntry>& entries = layout(dat);
    std::string line;
    appendDecimal(line, dat.code, 4);
    line += ':';
    LetterGroups groups;
    for (size_t i = 0; i < entries.size() && hasValues() && cv_.ok(); ++i) {
        const LayoutEntry& entry = entries[i];
        const char letter = entry.letter;
        switch (letter) {
        case 'C': case 'D': case 'L': case 'P': {
            std::string& group = groups.group(letter);
            for (int32_t k = 0; k < entry.count; ++k) {
                group += padTo(cutTo(nextValue(), entry.width), entry.width);
                group += '/';
            }
            break;
        }
        case 'F': case 'J': {
            std::string& group = groups.group(letter);
            for (int32_t k = 0; k < entry.count; ++k) {
                group += padTo(cutTo(nextValue(), entry.width), 2);
                group += '/';
            }
            break;
        }
        case 'N': case 'n':
            groups.group(letter) += cutTo(nextValue(), entry.width);
            break;
        case 'R':
            groups.group(letter) += padTo(std::string(number), entry.width);
            break;
        default:
            if (isUpperOrBackslash(letter) || letter == 'g')
                groups.group(letter) += padTo(cutTo(nextValue(), entry.width), entry.width);
            break;
        }
    }
    groups.appendTo(line);
    writeLine(line);
}

void LargeReader::lookUp(const ParaDat& dat)
{
    const std::vector<LayoutEntry>& entries = layout(dat);
    std::string line;
    appendDecimal(line, dat.code, 4);
    line += ':';
    LetterGroups groups;
    for (size_t i = 0; i < entries.size() && hasValues() && cv_.ok(); ++i) {
        const LayoutEntry& entry = entries[i];
        const char letter = entry.letter;
        if (letter == 'A') {
            bool holdsValue = groups.has('A');
            std::string& group = groups.group('A');
            if (holdsValue && group.size() > 1)
                group += "\tA";
            group += padTo(cutTo(nextValue(), entry.width), entry.width);
        } else if (letter == 'F') {
            std::string& group = groups.group('F');
            for (int32_t k = 0; k < entry.count; ++k) {
                group += padTo(cutTo(nextValue(), entry.width), 2);
                group += '/';
            }
        } else if (isUpperOrBackslash(letter)) {
            groups.group(letter) += padTo(cutTo(nextValue(), entry.width), entry.width);
        }
    }
    groups.appendTo(line);
    writeLine(line);
}

void LargeReader::keyText(const ParaDat& dat)
{
    const std::vector<LayoutEntry>& entries = layout(dat);
    const size_t headEntries = entries.size() < 5 ? entries.size() : 5;
    while (hasValues() && cv_.ok()) {
        std::string line = "5114:";
        appendDecimal(line, uint64_t(keyTextNumber_));
        line += '/';
        LetterGroups head;
        for (size_t i = 0; i < headEntries && hasValues(); ++i)
            head.group(entries[i].letter) += cutTo(nextValue(), entries[i].width);
        head.appendTo(line);
        writeLine(line);

        line = "5107:";
        appendDecimal(line, uint64_t(keyTextNumber_));
        line += '/';
        const bool shortRecord = cv_.flag1214 && keyTextNumber_ % 132 == 131;
        LetterGroups text;
        for (size_t i = headEntries; i < entries.size() && hasValues(); ++i) {
            if (shortRecord && entries[i].letter == 'F')
                break;
            text.group(entries[i].letter) += cutTo(nextValue(), entries[i].width);
        }
        text.appendTo(line);
        writeLine(line);
        ++keyTextNumber_;
    }
}

bool LargeReader::keyTextBlock(int64_t head, std::string_view rest)
{
    static const int64_t kHeads[] = {856, 98, 99, 46, 47, 48};
    int index = 0;
    while (index < 6 && kHeads[index] != head)
        ++index;
    const int keyDat = cv_.findDescriptor(5114);
    const int textDat = cv_.findDescriptor(5107);
    if (index == 6 || keyDat == NoDescriptor || textDat == NoDescriptor)
        return false;
    const std::vector<LayoutEntry>& keyEntries = layout(cv_.paraTable[size_t(keyDat)]);
    const std::vector<LayoutEntry>& textEntries = layout(cv_.paraTable[size_t(textDat)]);
    rest_ = rest;
    const int64_t group = toIntDef(nextValue(), 0);
    std::vector<std::string_view> values;
    while (hasValues())
        values.push_back(nextValue());
    const int64_t keysPerGroup = cv_.flag1214 ? 132 : 78;
    const int64_t first = int64_t(index) * 26;
    if (!cv_.ok() || group < 1 || first >= keysPerGroup || keyEntries.empty() || textEntries.empty())
        return true;
    // A block holds up to 26 keys (the last block of a 132-key group two;
    // the last block of a job or of a group it does not fill fewer), each
    // with the values of its 5114 record and then those of its 5107 record.
    // The send conversion writes only the fields a record holds: a 5107
    // record often lacks its last field (F), which the jobs give the last key
    // of a group only. So the block holds as many keys as the values give in
    // the short form, the last of them with the whole 5107 record for each
    // value left over; values that fit no such count are read with whole
    // records, as far as they go.
    size_t keys = size_t(std::min<int64_t>(26, keysPerGroup - first));
    const size_t shortSize = keyEntries.size() + textEntries.size() - 1;
    size_t wholeKeys = keys;
    const size_t shortKeys = std::min(keys, values.size() / shortSize);
    if (values.size() - shortKeys * shortSize <= shortKeys) {
        keys = shortKeys;
        wholeKeys = values.size() - shortKeys * shortSize;
    }
    size_t at = 0;
    for (size_t k = 0; k < keys && at < values.size() && cv_.ok(); ++k) {
        const int64_t number = (group - 1) * keysPerGroup + first + int64_t(k) + 1;
        std::string line = "5114:";
        appendDecimal(line, uint64_t(number));
        line += '/';
        LetterGroups keyGroups;
        for (size_t i = 0; i < keyEntries.size() && at < values.size(); ++i, ++at)
            keyGroups.group(keyEntries[i].letter) += cutTo(values[at], keyEntries[i].width);
        keyGroups.appendTo(line);
        writeLine(line);
        if (at == values.size())
            break;
        line = "5107:";
        appendDecimal(line, uint64_t(number));
        line += '/';
        const size_t textValues = k + wholeKeys >= keys ? textEntries.size() : textEntries.size() - 1;
        LetterGroups textGroups;
        for (size_t i = 0; i < textValues && at < values.size(); ++i, ++at)
            textGroups.group(textEntries[i].letter) += cutTo(values[at], textEntries[i].width);
        textGroups.appendTo(line);
        writeLine(line);
    }
    return true;
}

bool LargeReader::convertLine(const ParaDat& dat, std::string_view rest)
{
    rest_ = rest;
    Kind kind = kindOf(dat.code);
    if (kind == Kind::Untagged416)
        kind = dat.layout.empty() ? Kind::Untagged : Kind::List;
    else if (kind == Kind::Untagged603)
        kind = dat.layout.find('N') != std::string::npos ? Kind::List : Kind::Untagged;
    if (kind == Kind::None)
        return false;
    if (kind == Kind::LookUp) {
        lookUp(dat);
        return true;
    }
    std::string_view number = takeRecordNumber();
    switch (kind) {
    case Kind::Untagged: untagged(dat, number, false); break;
    case Kind::ZeroPadded: untagged(dat, number, true); break;
    case Kind::HexPairs: hexPairs(dat, number); break;
    case Kind::Media: case Kind::Table: case Kind::List: case Kind::Key:
        tagged(dat, kind, number);
        break;
    case Kind::KeyText: keyText(dat); break;
    case Kind::Plu: plu(dat, number); break;
    default: break;
    }
    return true;
}

} // namespace

void convertLargeToEdf(Converter& cv, const std::string& data, std::string& edf)
{
    LargeReader reader(cv, edf);
    std::vector<std::string> lines = splitLines(data, false);
    cv.step(3);
    cv.range(int64_t(lines.size()));
    int64_t done = 0;
    for (const std::string& line : lines) {
        if ((++done & 255) == 0)
            cv.position(done);
        size_t sep = line.find(cv.separator);
        if (sep == std::string::npos) {
            cv.fail(ResultBadValue);
            continue;
        }
        if (!cv.ok())
            continue;
        int64_t fileNumber = toIntDef(std::string_view(line).substr(0, sep), 0);
        if (fileNumber < 0) {
            ++cv.passedOver;
            continue;
        }
        bool matched = false;
        bool read = false;
        for (const ParaDat& dat : cv.paraTable) {
            if (dat.code == 0)
                break;
            if (dat.param2 == fileNumber) {
                read = reader.convertLine(dat, std::string_view(line).substr(sep + 1));
                matched = true;
                break;
            }
        }
        // The key-text blocks the send conversion writes lead with a block
        // head, not with a file number.
        if (!matched)
            read = reader.keyTextBlock(fileNumber, std::string_view(line).substr(sep + 1));
        // A line of no record the model defines, or of one without a rule, is
        // passed over and counted: the caller tells how many.
        if (!read)
            ++cv.passedOver;
    }
    cv.position(int64_t(lines.size()));
}

} // namespace varrow::convert
