// EDF lines to the classic send data: memory-image lines of the setting
// records (send file) and text lines of the list records (list file).
#include "comm/convert/converter.h"
#include "comm/convert/convutil.h"
#include "comm/convert/listline.h"
#include "comm/convert/presetline.h"

#include <algorithm>
#include <cstdio>

namespace varrow::convert {

namespace {

enum class Setting { None, Hex, Chars, Media };

struct SettingRange {
    int first;
    int last;
    Setting kind;
};

const SettingRange kSettings[] = {
    {101, 102, Setting::Hex}, {199, 199, Setting::Hex}, {201, 212, Setting::Hex},
    {215, 218, Setting::Hex}, {301, 307, Setting::Hex}, {411, 411, Setting::Hex},
    {426, 426, Setting::Hex}, {501, 505, Setting::Hex}, {601, 610, Setting::Hex},
    {701, 703, Setting::Hex}, {801, 802, Setting::Hex}, {804, 804, Setting::Hex},
    {903, 903, Setting::Hex}, {1001, 1001, Setting::Hex},
    {401, 410, Setting::Chars}, {412, 413, Setting::Chars}, {421, 421, Setting::Chars},
    {423, 423, Setting::Chars},
    {5001, 5001, Setting::Media},
};

Setting settingOf(int code)
{
    for (const SettingRange& r : kSettings) {
        if (code >= r.first && code <= r.last)
            return r.kind;
    }
    return Setting::None;
}

// List records: their register file number (two hex digits) and line kind.
enum class ListKind { List, LookUp, Plu };

struct ListRecord {
    int code;
    const char* fileNumber;
    ListKind kind;
};

const ListRecord kListRecords[] = {
    {6501, "65", ListKind::LookUp}, {7001, "21", ListKind::List}, {7002, "86", ListKind::List},
    {7003, "85", ListKind::List},   {7004, "93", ListKind::List}, {8001, "81", ListKind::List},
    {8002, "82", ListKind::List},   {8003, "83", ListKind::List}, {9001, "91", ListKind::Plu},
};

const ListRecord* listRecordOf(int code)
{
    for (const ListRecord& r : kListRecords) {
        if (r.code == code)
            return &r;
    }
    return nullptr;
}

int nibbleOrZero(char c)
{
    int n = hexNibble(uint8_t(c));
    return n < 0 ? 0 : n;
}

// Bytes of a hex text, one per pair from the left.
void appendPairs(std::string& bytes, std::string_view text)
{
    for (size_t k = 0; k + 1 < text.size(); k += 2)
        bytes += char(nibbleOrZero(text[k]) * 16 + nibbleOrZero(text[k + 1]));
}

std::string hexRecord(std::string_view data, size_t recBytes)
{
    std::string text(data);
    if (text.size() % 2)
        text.insert(0, 1, '0');
    std::string bytes(recBytes, '\0');
    size_t pairs = text.size() / 2;
    for (size_t k = 0; k < recBytes && k < pairs; ++k) {
        size_t at = text.size() - 2 * (k + 1);
        bytes[recBytes - 1 - k] = char(nibbleOrZero(text[at]) * 16 + nibbleOrZero(text[at + 1]));
    }
    return bytes;
}

std::string charRecord(std::string_view data, size_t recBytes)
{
    std::string bytes(data.substr(0, recBytes));
    bytes.resize(recBytes, ' ');
    return bytes;
}

// The bytes of a media record, each field at most as long as its entry
// makes it. False, with the field's letter in badLetter, for a value that is
// longer: it would be written into the memory after the field.
bool mediaRecord(std::string_view data, const std::vector<LayoutEntry>& entries, std::string& bytes, char& badLetter)
{
    std::vector<std::string_view> fields;
    for (size_t start = 0; start <= data.size();) {
        size_t tab = data.find('\t', start);
        size_t end = tab == std::string_view::npos ? data.size() : tab;
        fields.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    bytes.clear();
    std::string_view text;
    for (const LayoutEntry& entry : entries) {
        for (std::string_view field : fields) {
            if (!field.empty() && field.front() == entry.letter) {
                text = field.substr(1);
                break;
            }
        }
        switch (entry.letter) {
        case 'F':
            if (text.size() / 3 > size_t(std::max(entry.count, 0))) {
                badLetter = entry.letter;
                return false;
            }
            for (size_t k = 0; k + 3 <= text.size(); k += 3)
                appendPairs(bytes, text.substr(k, 2));
            break;
        case 'J': case 'T': {
            if (!fitNumberToWidth(text, entry.width)) {
                badLetter = entry.letter;
                return false;
            }
            std::string padded(text);
            if (entry.width > 0 && padded.size() < size_t(entry.width))
                padded.insert(0, size_t(entry.width) - padded.size(), '0');
            if (padded.size() % 2)
                padded.insert(0, 1, '0');
            appendPairs(bytes, padded);
            break;
        }
        case 'M': case 'N': case 'U': {
            if (entry.width > 0 && text.size() > size_t(entry.width)) {
                badLetter = entry.letter;
                return false;
            }
            std::string padded(text);
            if (entry.width > 0 && padded.size() < size_t(entry.width))
                padded.resize(size_t(entry.width), ' ');
            bytes += padded;
            break;
        }
        default:
            bytes.append(entry.count > 0 ? size_t(entry.count) : 0, '\0');
            break;
        }
    }
    if (bytes.size() > 255)
        bytes.resize(255);
    return true;
}

// Memory-image lines: 16 bytes or fewer, address, bank, check byte.
void writeRun(std::string& out, uint32_t start, const std::string& bytes)
{
    for (size_t off = 0; off < bytes.size(); off += 16) {
        size_t n = std::min<size_t>(16, bytes.size() - off);
        uint32_t address = start + uint32_t(off);
        uint8_t head[4] = {uint8_t(n), uint8_t(address >> 8), uint8_t(address), uint8_t(address >> 16)};
        uint8_t sum = 0;
        out += ':';
        for (uint8_t b : head) {
            appendHexPair(out, b);
            sum = uint8_t(sum + b);
        }
        for (size_t k = 0; k < n; ++k) {
            uint8_t b = uint8_t(bytes[off + k]);
            appendHexPair(out, b);
            sum = uint8_t(sum + b);
        }
        appendHexPair(out, uint8_t(-sum));
        out += "\r\n";
    }
}

} // namespace

void convertEdfToClassic(Converter& cv, const std::string& edf)
{
    std::vector<std::string> lines = splitLines(edf, true);
    cv.range(int64_t(lines.size()));

    // Work files of the PLU links and the look-up PLUs: own names per run.
    std::string linkPath = makeTempFile(cv.workDir);
    std::string lookPath = makeTempFile(cv.workDir);
    if (linkPath.empty() || lookPath.empty()) {
        std::remove(linkPath.c_str());
        std::remove(lookPath.c_str());
        cv.fail(ResultNotFinished);
        return;
    }
    std::FILE* linkFile = std::fopen(linkPath.c_str(), "wb");
    std::FILE* lookFile = std::fopen(lookPath.c_str(), "wb");
    // A work file that cannot be made or written ends the job: its lines
    // would be missing from the send data.
    bool workOk = linkFile && lookFile;
    auto put = [&workOk](std::FILE* f, const std::string& bytes) {
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
            workOk = false;
    };

    std::string send;
    std::string list;
    std::vector<std::string> plus;
    std::string run;
    uint32_t runStart = 0;
    std::string links;

    struct Cached {
        int index = -1;
        std::vector<LayoutEntry> entries;
        int layoutResult = ResultOk;
    };
    std::vector<Cached> layouts(ParaTableSize);
    auto layoutOf = [&](int index) -> Cached& {
        Cached& c = layouts[size_t(index)];
        if (c.index != index) {
            c.index = index;
            c.entries = parseLayout(cv.paraTable[size_t(index)].layout, &c.layoutResult);
        }
        return c;
    };

    int64_t done = 0;
    for (const std::string& text : lines) {
        if (!cv.ok())
            break;
        if ((++done & 255) == 0)
            cv.position(done);
        PresetLine rec = parsePresetLine(text);
        if (rec.code <= 0)
            continue;
        int index = cv.findDescriptor(uint32_t(rec.code));
        if (index == NoDescriptor)
            continue;
        const ParaDat& dat = cv.paraTable[size_t(index)];
        if (rec.code >= 6500) {
            const ListRecord* kind = listRecordOf(rec.code);
            if (!kind)
                continue;
            if (rec.data.empty()) {
                cv.fail(ResultBadField);
                break;
            }
            Cached& layout = layoutOf(index);
            if (layout.layoutResult != ResultOk) {
                cv.fail(layout.layoutResult);
                break;
            }
            FieldScanner scanner(cv, dat, layout.entries);
            std::string line = kind->fileNumber;
            if (kind->kind == ListKind::List) {
                int digits = 1;
                for (int32_t c = dat.recCount; c >= 10 && digits < 6; c /= 10)
                    ++digits;
                appendDecimal(line, uint32_t(rec.recNo < 0 ? 0 : rec.recNo), digits);
                line += scanner.listLine(rec.data);
            } else if (kind->kind == ListKind::LookUp) {
                line += scanner.lookUpLine(rec.data);
            } else {
                links.clear();
                line = scanner.pluLine(rec.data, line, &links);
                if (!links.empty())
                    put(linkFile, links);
            }
            if (rec.code == 7004) {
                line += "\r\n";
                put(lookFile, line);
            } else if (rec.code == 9001) {
                plus.push_back(std::move(line));
            } else {
                list += line;
                list += "\r\n";
            }
            continue;
        }
        // The last record of 101 is never sent.
        if (rec.code == 101 && rec.recNo == dat.recCount)
            continue;
        const size_t recBytes = size_t(std::max(dat.recBytes, 0));
        std::string bytes;
        switch (settingOf(rec.code)) {
        case Setting::Hex: bytes = hexRecord(rec.data, recBytes); break;
        case Setting::Chars: bytes = charRecord(rec.data, recBytes); break;
        case Setting::Media: {
            Cached& layout = layoutOf(index);
            if (layout.layoutResult != ResultOk) {
                cv.fail(layout.layoutResult);
                continue;
            }
            char badLetter = 0;
            if (!mediaRecord(rec.data, layout.entries, bytes, badLetter)) {
                cv.failField({uint32_t(rec.code), std::to_string(rec.recNo), badLetter});
                continue;
            }
            break;
        }
        case Setting::None: continue;
        }
        uint32_t address = (uint32_t(dat.param3) << 16) + uint32_t(uint16_t(dat.param2))
                           + uint32_t(int64_t(recBytes) * (rec.recNo - 1));
        if (run.empty() || address != runStart + run.size()) {
            writeRun(send, runStart, run);
            run.clear();
            runStart = address;
        }
        run += bytes;
    }
    writeRun(send, runStart, run);
    cv.position(int64_t(lines.size()));

    sortLinesNoCase(plus);
    for (const std::string& line : plus) {
        list += line;
        list += "\r\n";
    }
    if (linkFile && std::fclose(linkFile) != 0)
        workOk = false;
    if (lookFile && std::fclose(lookFile) != 0)
        workOk = false;
    std::string work;
    if (workOk && readFileBytes(linkPath, work))
        list += work;
    else
        workOk = false;
    if (workOk && readFileBytes(lookPath, work))
        list += work;
    else
        workOk = false;
    std::remove(linkPath.c_str());
    std::remove(lookPath.c_str());
    if (!workOk) {
        cv.fail(ResultNotFinished);
        return;
    }

    if (!appendFileBytes(cv.outPath, send) || !appendFileBytes(cv.outPath2, list))
        cv.fail(ResultNotFinished);
}

} // namespace varrow::convert
