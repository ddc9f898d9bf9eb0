// EDF lines to the large-register value lines of the list file and the
// deletions of its "d" companion.
#include "comm/convert/converter.h"
#include "comm/convert/convutil.h"
#include "comm/convert/presetline.h"

#include <algorithm>

namespace varrow::convert {

namespace {

enum class Kind { None, Untagged, HexPairs, ListOrUntagged, Media, Table, List, Key, KeyText, Plu, PluLink, LookUp };

struct KindRange {
    int first;
    int last;
    Kind kind;
};

// Earlier ranges win, so the special codes come first.
const KindRange kKinds[] = {
    {411, 411, Kind::HexPairs}, {426, 426, Kind::HexPairs},
    {416, 416, Kind::ListOrUntagged}, {603, 603, Kind::ListOrUntagged},
    {422, 422, Kind::Media}, {5001, 5001, Kind::Media}, {5010, 5010, Kind::Media},
    {610, 611, Kind::List}, {612, 612, Kind::Key},
    {1, 609, Kind::Untagged}, {613, 4999, Kind::Untagged},
    {5201, 5202, Kind::Table}, {5301, 5305, Kind::Table}, {5401, 5401, Kind::Table},
    {7001, 7001, Kind::List}, {7004, 7010, Kind::List}, {8001, 8001, Kind::List},
    {8003, 8003, Kind::List}, {8010, 8012, Kind::List},
    {5101, 5106, Kind::Key}, {5110, 5113, Kind::Key}, {5120, 5122, Kind::Key},
    {5131, 5133, Kind::Key}, {5141, 5143, Kind::Key}, {5160, 5165, Kind::Key},
    {5107, 5107, Kind::KeyText}, {5114, 5114, Kind::KeyText},
    {9010, 9010, Kind::Plu}, {9011, 9011, Kind::PluLink}, {6501, 6501, Kind::LookUp},
};

Kind kindOf(int code)
{
    for (const KindRange& r : kKinds) {
        if (code >= r.first && code <= r.last)
            return r.kind;
    }
    return Kind::None;
}

bool isMultiValued(Kind kind, char c)
{
    std::string_view letters;
    switch (kind) {
    case Kind::Media: letters = "BFITUVWXY"; break;
    case Kind::Table: letters = "BFILTVWXY"; break;
    case Kind::List: letters = "BFGIPTUVWXY"; break;
    case Kind::Key: case Kind::PluLink: letters = "M"; break;
    case Kind::Plu: letters = "CDFJP"; break;
    case Kind::LookUp: letters = "CDFP"; break;
    default: return false;
    }
    return letters.find(c) != std::string_view::npos;
}

// The record's fields (its data split at TAB); a used field becomes "-".
struct Fields {
    explicit Fields(std::string_view data)
    {
        for (size_t start = 0; start <= data.size();) {
            size_t tab = data.find('\t', start);
            size_t end = tab == std::string_view::npos ? data.size() : tab;
            items.emplace_back(data.substr(start, end - start));
            start = end + 1;
        }
    }
    std::vector<std::string> items;
};

struct Converted {
    std::string line;
    bool deletion = false;
};

class LargeWriter {
public:
    explicit LargeWriter(Converter& cv)
        : cv_(cv), paraText1213_(paraTextFrom(cv.paraPath, 1213))
    {
    }
    Converted convert(const ParaDat& dat, const PresetLine& rec);
    bool blocksUsed() const { return blocksUsed_; }

private:
    void lead(std::string& line, const ParaDat& dat) const
    {
        appendDecimal(line, uint32_t(dat.param2 < 0 ? 0 : dat.param2));
    }
    void leadNumber(std::string& line, const ParaDat& dat, int recNo) const
    {
        lead(line, dat);
        line += cv_.separator;
        if (recNo < 0)
            line += '-';
        appendDecimal(line, uint32_t(recNo < 0 ? -int64_t(recNo) : recNo));
    }
    // Appends the values of every field of `letter`; multi-valued letters
    // take `count` values and leave the rest of the field for later entries.
    void takeValues(Fields& fields, char letter, bool multi, int32_t count, std::string& values) const;
    std::vector<LayoutEntry> layout(const ParaDat& dat)
    {
        int result = ResultOk;
        std::vector<LayoutEntry> entries = parseLayout(dat.layout, &result);
        if (result != ResultOk)
            cv_.fail(result);
        return entries;
    }
    Converted untagged(const ParaDat& dat, const PresetLine& rec);
    Converted hexPairs(const ParaDat& dat, const PresetLine& rec);
    Converted tagged(const ParaDat& dat, const PresetLine& rec, Kind kind);
    Converted plu(const ParaDat& dat, const PresetLine& rec);
    Converted pluLink(const ParaDat& dat, const PresetLine& rec);
    Converted lookUp(const ParaDat& dat, const PresetLine& rec);
    Converted keyText(const ParaDat& dat, const PresetLine& rec);

    Converter& cv_;
    std::string paraText1213_;
    // Key-text blocks.
    int blockPosition_ = 1;
    int64_t groupNumber_ = 0;
    std::string blockLine_;
    bool blocksUsed_ = false;
};

void LargeWriter::takeValues(Fields& fields, char letter, bool multi, int32_t count, std::string& values) const
{
    for (std::string& field : fields.items) {
        if (field.empty() || field.front() != letter)
            continue;
        if (!multi) {
            values += cv_.separator;
            values.append(field, 1);
            field = "-";
            continue;
        }
        std::string_view rest = std::string_view(field).substr(1);
        for (int32_t k = 0; k < count; ++k) {
            size_t slash = rest.find('/');
            values += cv_.separator;
            values += rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        }
        if (rest.empty())
            field = "-";
        else
            field = letter + std::string(rest);
    }
}

Converted LargeWriter::untagged(const ParaDat& dat, const PresetLine& rec)
{
    Converted out;
    std::string data(rec.data);
    if (dat.code == 1001 && trimBlanks(paraText1213_) == "5") {
        uint32_t value = uint32_t(toIntDef("$" + data, 0)) & 0xFFFF;
        data.clear();
        appendHexPair(data, uint8_t(value & 0xFF));
        appendHexPair(data, uint8_t(value >> 8));
    }
    size_t cut = size_t(std::max(dat.recBytes, 0));
    if (dat.param2 == 160 && data.find(cv_.separator) != std::string::npos)
        cut = 2 * cut + 1;
    leadNumber(out.line, dat, rec.recNo);
    out.line += cv_.separator;
    out.line.append(data, 0, cut);
    return out;
}

Converted LargeWriter::hexPairs(const ParaDat& dat, const PresetLine& rec)
{
    Converted out;
    std::string_view data = rec.data.substr(0, 2 * size_t(std::max(dat.recBytes, 0)));
    leadNumber(out.line, dat, rec.recNo);
    for (size_t k = 0; k < data.size(); k += 2) {
        out.line += cv_.separator;
        out.line += data.substr(k, 2);
    }
    return out;
}

Converted LargeWriter::tagged(const ParaDat& dat, const PresetLine& rec, Kind kind)
{
    Converted out;
    std::vector<LayoutEntry> entries = layout(dat);
    Fields fields(rec.data);
    std::string values;
    for (const LayoutEntry& entry : entries) {
        if (entry.letter == '/')
            continue;
        takeValues(fields, entry.letter, isMultiValued(kind, entry.letter), entry.count, values);
    }
    if (!cv_.ok())
        return out;
    leadNumber(out.line, dat, rec.recNo);
    out.line += values;
    return out;
}

Converted LargeWriter::plu(const ParaDat& dat, const PresetLine& rec)
{
    Converted out;
    if (rec.data.find('\t') == std::string_view::npos && !rec.data.empty() && rec.data.front() == 'V') {
        out.line.assign(rec.data.substr(1));
        out.deletion = true;
        return out;
    }
    std::vector<LayoutEntry> entries = layout(dat);
    Fields fields(rec.data);
    for (std::string& field : fields.items) {
        if (field.size() > 1 && field.front() == 'L' && field.back() == '/')
            field.pop_back();
    }
    std::string values;
    std::string code;
    for (const LayoutEntry& entry : entries) {
        const char letter = entry.letter;
        if (letter == '/')
            continue;
        if (letter == 'R' || letter == 'Q') {
            for (std::string& field : fields.items) {
                if (field.empty() || field.front() != letter)
                    continue;
                std::string text = field.substr(1);
                if (letter == 'R') {
                    code = text;
                } else {
                    if (entry.width > 0 && text.size() < size_t(entry.width))
                        text += '0';
                    values += cv_.separator;
                    values += text;
                }
                field = "-";
            }
            continue;
        }
        takeValues(fields, letter, isMultiValued(Kind::Plu, letter), entry.count, values);
    }
    if (!cv_.ok())
        return Converted();
    lead(out.line, dat);
    out.line += cv_.separator;
    out.line += code;
    out.line += values;
    return out;
}

Converted LargeWriter::pluLink(const ParaDat& dat, const PresetLine& rec)
{
    if (rec.data.size() >= 2 && rec.data.front() == 'V')
        return Converted();
    std::vector<LayoutEntry> entries = layout(dat);
    Fields fields(rec.data);
    std::string values;
    std::string key;
    for (const LayoutEntry& entry : entries) {
        if (entry.letter == '/')
            continue;
        if (entry.letter == 'R') {
            for (std::string& field : fields.items) {
                if (!field.empty() && field.front() == 'R') {
                    key = field.substr(1);
                    field = "-";
                }
            }
            continue;
        }
        takeValues(fields, entry.letter, isMultiValued(Kind::PluLink, entry.letter), entry.count, values);
    }
    Converted out;
    if (!cv_.ok())
        return out;
    lead(out.line, dat);
    out.line += cv_.separator;
    out.line += key;
    out.line += values;
    return out;
}

Converted LargeWriter::lookUp(const ParaDat& dat, const PresetLine& rec)
{
    Converted out;
    std::vector<LayoutEntry> entries = layout(dat);
    Fields fields(rec.data);
    // A V field marks a deletion; its text is the line.
    for (const std::string& field : fields.items) {
        if (!field.empty() && field.front() == 'V') {
            out.line = field.substr(1);
            out.deletion = true;
            return out;
        }
    }
    std::string values;
    for (const LayoutEntry& entry : entries) {
        const char letter = entry.letter;
        if (letter == '/')
            continue;
        if (letter == 'R') {
            for (const std::string& field : fields.items) {
                // The key replaces everything before it; the field stays.
                if (!field.empty() && field.front() == 'R')
                    values = field.substr(1);
            }
            continue;
        }
        takeValues(fields, letter, isMultiValued(Kind::LookUp, letter), entry.count, values);
    }
    if (!cv_.ok())
        return out;
    lead(out.line, dat);
    out.line += cv_.separator;
    out.line += values;
    return out;
}

Converted LargeWriter::keyText(const ParaDat& dat, const PresetLine& rec)
{
    static const char* const kBlockHeads[] = {"856", "98", "99", "46", "47", "48"};
    Converted out;
    blocksUsed_ = true;
    const int keysPerGroup = cv_.flag1214 ? 132 : 78;
    std::vector<LayoutEntry> entries = layout(dat);
    Fields fields(rec.data);
    if (rec.code == 5114 && (blockPosition_ - 1) % 26 == 0 && blockPosition_ <= 131) {
        groupNumber_ = (int64_t(rec.recNo) + keysPerGroup - 1) / keysPerGroup;
        blockLine_ = kBlockHeads[(blockPosition_ - 1) / 26];
        blockLine_ += cv_.separator;
        appendDecimal(blockLine_, uint64_t(groupNumber_ < 0 ? 0 : groupNumber_));
    }
    for (const LayoutEntry& entry : entries) {
        for (std::string& field : fields.items) {
            if (!field.empty() && field.front() == entry.letter) {
                blockLine_ += cv_.separator;
                blockLine_.append(field, 1);
                field = "-";
                break;
            }
        }
    }
    std::string& last = fields.items.back();
    if (last != "-") {
        blockLine_ += cv_.separator;
        if (!last.empty())
            blockLine_.append(last, 1);
    }
    if (rec.code != 5107)
        return out;
    if (blockPosition_ % 26 == 0 || (cv_.flag1214 && blockPosition_ == 132))
        out.line = blockLine_;
    if (++blockPosition_ > keysPerGroup)
        blockPosition_ = 1;
    return out;
}

Converted LargeWriter::convert(const ParaDat& dat, const PresetLine& rec)
{
    Kind kind = kindOf(rec.code);
    if (kind == Kind::ListOrUntagged)
        kind = rec.data.find('\t') != std::string_view::npos ? Kind::List : Kind::Untagged;
    switch (kind) {
    case Kind::Untagged: return untagged(dat, rec);
    case Kind::HexPairs: return hexPairs(dat, rec);
    case Kind::Media: case Kind::Table: case Kind::List: case Kind::Key:
        return tagged(dat, rec, kind);
    case Kind::KeyText: return keyText(dat, rec);
    case Kind::Plu: return plu(dat, rec);
    case Kind::PluLink: return pluLink(dat, rec);
    case Kind::LookUp: return lookUp(dat, rec);
    default: return Converted();
    }
}

void sortLines(std::vector<std::string>& lines)
{
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return compareTextNoCase(a, b) < 0; });
}

std::string joinLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

// Connection kind 3 (FTP or the PC server) wraps the deletions.
int connectionKind(const std::string& settings)
{
    if (toIntDef(iniReadString(settings, "Ports", "FTP", "2", 255), 0) == 1
        || toIntDef(iniReadString(settings, "Ports", "PCServer", "2", 255), 0) == 1)
        return 3;
    return int(toIntDef(iniReadString(settings, "Connect", "Type", "0", 255), 0));
}

} // namespace

void convertEdfToLarge(Converter& cv, const std::string& edf)
{
    std::vector<std::string> lines = splitLines(edf, true);
    cv.range(int64_t(lines.size()));
    const int kind = connectionKind(cv.settingsPath);
    LargeWriter writer(cv);
    std::vector<std::string> mainList;
    std::vector<std::string> deleteList;
    int64_t done = 0;
    for (const std::string& text : lines) {
        if ((++done & 255) == 0)
            cv.position(done);
        PresetLine rec = parsePresetLine(text);
        if (rec.code <= 0)
            continue;
        int index = cv.findDescriptor(uint32_t(rec.code));
        if (index == NoDescriptor)
            continue;
        Converted out = writer.convert(cv.paraTable[size_t(index)], rec);
        if (out.line.empty())
            continue;
        if (!out.deletion) {
            mainList.push_back(std::move(out.line));
        } else if (kind == 3) {
            deleteList.push_back("116" + std::string(1, cv.separator) + out.line + cv.separator + "1");
        } else {
            deleteList.push_back(std::move(out.line));
        }
    }
    if (!writer.blocksUsed())
        sortLines(mainList);
    if (!appendFileBytes(cv.outPath2, joinLines(mainList)))
        cv.fail(ResultNotFinished);
    std::string companion = companionPath(cv.outPath2);
    if (!deleteList.empty()) {
        sortLines(deleteList);
        if (!appendFileBytes(companion, joinLines(deleteList)))
            cv.fail(ResultNotFinished);
    } else if (!appendFileBytes(companion, std::string())) {
        cv.fail(ResultNotFinished);
    }
    cv.position(int64_t(lines.size()));
}

} // namespace varrow::convert
