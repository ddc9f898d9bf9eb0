// EDF lines to the classic send data: memory-image lines of the setting
// records (send file) and text lines of the list records (list file).
#include "comm/convert/converter.h"
#include "common/filelayer.h"
#include "comm/convert/convutil.h"
#include "comm/convert/listline.h"
#include "comm/convert/presetline.h"

#include "common/sendrules.h"

#include <algorithm>
#include <cstdio>

namespace varrow::convert {

namespace {

using Send = common::ClassicSend;

// The register's file numbers of the list records (two hex digits); which
// records are list records, and of which line kind, is the send rules' table.
struct ListFile {
    int code;
    const char* fileNumber;
};

// A list record code that has no row here gives no line: fileNumberOf returns null for it and the
// record loop passes over it.
const ListFile kListFiles[] = {
    {6501, "65"}, {7001, "21"}, {7002, "86"}, {7003, "85"}, {7004, "93"},
    {8001, "81"}, {8002, "82"}, {8003, "83"}, {9001, "91"},
};

const char* fileNumberOf(int code)
{
    for (const ListFile& f : kListFiles) {
        if (f.code == code)
            return f.fileNumber;
    }
    return nullptr;
}

// Keeps hexNibble's -1 out of the byte sums: "4x" gives 0x40, where a -1 would borrow from the
// high digit and give 0x3F.
int nibbleOrZero(char c)
{
    int n = hexNibble(uint8_t(c));
    return n < 0 ? 0 : n;
}

// Bytes of a hex text, one per pair from the left.
void appendPairs(std::string& bytes, std::string_view text)
{
    // A last digit without a partner is dropped, so callers that must keep it put a '0' in front
    // first.
    for (size_t k = 0; k + 1 < text.size(); k += 2)
        bytes += char(nibbleOrZero(text[k]) * 16 + nibbleOrZero(text[k + 1]));
}

// The value is set against the right end of the record: zero bytes fill the left, and pairs that
// do not fit are lost from the left. "1234A" becomes "01234A"; with recBytes 4 it gives 00 01 23
// 4A, with recBytes 2 it gives 23 4A.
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

// Text is set against the left end, unlike hexRecord: longer text loses its end, and shorter text
// is filled with blanks up to recBytes.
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
    // The test is <= so that a tab at the very end still gives its last, empty field, and empty
    // data gives one empty field. That is why the search below tests for empty before it looks at
    // the letter.
    for (size_t start = 0; start <= data.size();) {
        size_t tab = data.find('\t', start);
        size_t end = tab == std::string_view::npos ? data.size() : tab;
        fields.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    bytes.clear();
    std::string_view text;
    // The layout sets the order of the bytes, not the record: fields may come in any order, and
    // the first field with the entry's letter is the one taken.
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
            // Each byte takes three characters, two hex digits and one that is skipped. "0A/1B/"
            // gives two bytes, but "0A/1B" gives only the first, as its second group is not whole.
            for (size_t k = 0; k + 3 <= text.size(); k += 3)
                appendPairs(bytes, text.substr(k, 2));
            break;
        case 'J': case 'T': {
            if (!fitNumberToWidth(text, entry.width)) {
                badLetter = entry.letter;
                return false;
            }
            std::string padded(text);
            // Zeros fill the number to its field width, then one more evens out the digits, as
            // appendPairs would drop an odd last one. Width 5 and "123" give "00123", then
            // "000123", so the bytes 00 01 23.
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
            // Other letters have no value to write here, but their count of zero bytes holds their
            // place, so that the fields after them keep their offsets.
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
    // Empty bytes give no line at all, so the caller may write a run that has not begun.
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
        // The check byte makes all bytes of the line add up to 0 modulo 256. The single byte 05 at
        // 0x012345 has the head 01 23 45 01; the sum is 6F, the check byte 91, and the line
        // ":012345010591".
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
    // The first file may exist when the second could not be made, so both names are handed to the
    // removal before the job ends.
    if (linkPath.empty() || lookPath.empty()) {
        common::RemoveWorkFile(qpath(linkPath));
        common::RemoveWorkFile(qpath(lookPath));
        cv.fail(ResultNotFinished);
        return;
    }
    std::FILE* linkFile = std::fopen(linkPath.c_str(), "wb");
    std::FILE* lookFile = std::fopen(lookPath.c_str(), "wb");
    // A work file that cannot be made or written ends the job: its lines
    // would be missing from the send data.
    bool workOk = linkFile && lookFile;
    // A short write only clears workOk. The loop goes on, and the flag is acted on once both files
    // are closed and removed.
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
    // Parses a descriptor's layout the first time a record needs it and keeps the result code too,
    // so a layout that failed gives the same failure each time. The returned reference stays good
    // because layouts is never resized.
    auto layoutOf = [&](int index) -> Cached& {
        Cached& c = layouts[size_t(index)];
        if (c.index != index) {
            c.index = index;
            c.entries = parseLayout(cv.paraTable[size_t(index)].layout, &c.layoutResult);
        }
        return c;
    };

    int64_t done = 0, records = 0, undescribed = 0;
    for (const std::string& text : lines) {
        if (!cv.ok())
            break;
        if ((++done & 255) == 0)
            cv.position(done);
        PresetLine rec = parsePresetLine(text);
        // Lines that are not records are passed over before the count, so they do not weigh in
        // checkRecords; records without a descriptor are counted in both numbers.
        if (rec.code <= 0)
            continue;
        ++records;
        int index = cv.findDescriptor(uint32_t(rec.code));
        if (index == NoDescriptor) {
            ++undescribed;
            continue;
        }
        const ParaDat& dat = cv.paraTable[size_t(index)];
        // Codes from 6500 up become text lines of the list file; the lower ones become bytes of
        // the memory image and end in run.
        if (rec.code >= 6500) {
            const Send kind = common::ClassicSendOf(rec.code);
            const char* fileNumber = fileNumberOf(rec.code);
            if (!fileNumber || (kind != Send::List && kind != Send::LookUp && kind != Send::Plu))
                continue;
            Cached& layout = layoutOf(index);
            if (layout.layoutResult != ResultOk) {
                cv.fail(layout.layoutResult);
                break;
            }
            if (rec.data.empty()) {
                // A record without fields: the register's first field has no value.
                const char first = layout.entries.empty() ? '?' : layout.entries.front().letter;
                cv.failField({uint32_t(rec.code), recordNameOf(rec), first});
                break;
            }
            FieldScanner scanner(cv, dat, layout.entries, rec);
            std::string line = fileNumber;
            if (kind == Send::List) {
                // The record number is as wide as the record count, up to 6 digits, so that the
                // numbers of one file line up: with recCount 100, record 7 is written "007".
                int digits = 1;
                for (int32_t c = dat.recCount; c >= 10 && digits < 6; c /= 10)
                    ++digits;
                appendDecimal(line, uint32_t(rec.recNo < 0 ? 0 : rec.recNo), digits);
                line += scanner.listLine();
            } else if (kind == Send::LookUp) {
                line += scanner.lookUpLine();
            } else {
                links.clear();
                // The line goes in holding the file number and is replaced by the result. Links
                // come back apart because they must follow all PLU lines in the list.
                line = scanner.pluLine(line, &links);
                if (!links.empty())
                    put(linkFile, links);
            }
            // Three destinations keep the order of the list file: other records go straight into
            // list in job order, 9001 lines wait to be sorted, and 7004 lines wait in a work file
            // for the very end.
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
        switch (common::ClassicSendOf(rec.code)) {
        case Send::Hex: bytes = hexRecord(rec.data, recBytes); break;
        case Send::Chars: bytes = charRecord(rec.data, recBytes); break;
        case Send::Media: {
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
        default: continue; // no bytes for the records of other codes
        }
        // Record numbers count from 1. With param3 1, param2 0x2000 and recBytes 16, record 3
        // starts at 0x12020. The cast to uint16_t keeps a negative param2 from lowering the part
        // that param3 gives.
        uint32_t address = (uint32_t(dat.param3) << 16) + uint32_t(uint16_t(dat.param2))
                           + uint32_t(int64_t(recBytes) * (rec.recNo - 1));
        // Records are joined while each starts exactly where the run ends, so neighbours share
        // 16-byte lines. A gap, a step back or a record whose bytes differ in number from recBytes
        // starts a new run.
        if (run.empty() || address != runStart + run.size()) {
            writeRun(send, runStart, run);
            run.clear();
            runStart = address;
        }
        run += bytes;
    }
    // The loop writes a run only when the next one starts, so the last is still waiting here.
    writeRun(send, runStart, run);
    cv.position(int64_t(lines.size()));
    if (cv.ok())
        cv.checkRecords(records, undescribed);

    sortLinesNoCase(plus);
    for (const std::string& line : plus) {
        list += line;
        list += "\r\n";
    }
    // Buffered bytes may reach the disk only at the close, so its result counts as a write. Both
    // files must be closed before they are read back below.
    if (linkFile && std::fclose(linkFile) != 0)
        workOk = false;
    if (lookFile && std::fclose(lookFile) != 0)
        workOk = false;
    std::string work;
    // Links are added first, then the 7004 lines, both after the sorted PLU lines.
    if (workOk && readFileBytes(linkPath, work))
        list += work;
    else
        workOk = false;
    if (workOk && readFileBytes(lookPath, work))
        list += work;
    else
        workOk = false;
    // Removal comes before the test of workOk, so the work files go whether or not the job
    // succeeded.
    common::RemoveWorkFile(qpath(linkPath));
    common::RemoveWorkFile(qpath(lookPath));
    if (!workOk) {
        cv.fail(ResultNotFinished);
        return;
    }

    // A failed record only leaves the loop, so the lines gathered before it are appended here too.
    // When the send file cannot be written, the list file is not tried.
    if (!appendFileBytes(cv.outPath, send) || !appendFileBytes(cv.outPath2, list))
        cv.fail(ResultNotFinished);
}

} // namespace varrow::convert
