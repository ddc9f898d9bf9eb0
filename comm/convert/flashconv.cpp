// The flash ROM conversions of ".s24" files.
#include "comm/convert/flashconv.h"

#include "comm/convert/converter.h"
#include "comm/convert/convutil.h"
#include "common/services.h"

#include <cstdio>
#include <fstream>
#include <vector>

namespace varrow::convert {

namespace {

constexpr uint32_t kChecksumEnd = 0x17FFFC;   // the ".prb" checksum covers the addresses below
constexpr size_t kFillChunk = 64 * 1024;

// One S2 record: its count byte, address and data bytes, and whether its own
// checksum holds.
struct Record {
    uint8_t countByte = 0;
    uint32_t address = 0;
    std::vector<uint8_t> data;
    bool checksumOk = false;
};

// The byte of the two hex digits at pos; false when they are missing or no hex digits.
bool hexByte(const std::string &line, size_t pos, uint8_t &value)
{
    if (pos + 1 >= line.size())
        return false;
    const int v = common::HexPairValue(line[pos], line[pos + 1]);
    if (v < 0)
        return false;
    value = uint8_t(v);
    return true;
}

// Reads an S2 line; false on a missing or bad hex digit or a count below 4.
bool parseS2(const std::string &line, Record &r)
{
    if (!hexByte(line, 2, r.countByte) || r.countByte < 4)
        return false;
    unsigned sum = r.countByte;
    r.address = 0;
    for (int i = 0; i < 3; ++i) {
        uint8_t b = 0;
        if (!hexByte(line, 4 + 2 * size_t(i), b))
            return false;
        r.address = (r.address << 8) | b;
        sum += b;
    }
    const int dataCount = r.countByte - 4;
    r.data.resize(size_t(dataCount));
    for (int i = 0; i < dataCount; ++i) {
        if (!hexByte(line, 10 + 2 * size_t(i), r.data[size_t(i)]))
            return false;
        sum += r.data[size_t(i)];
    }
    uint8_t checksum = 0;
    if (!hexByte(line, 10 + 2 * size_t(dataCount), checksum))
        return false;
    r.checksumOk = checksum == uint8_t(~sum & 0xFF);
    return true;
}

// The lines of a file: CR LF, LF or CR end a line.
class LineInput {
public:
    explicit LineInput(const std::string &path) : in_(path, std::ios::binary) {}
    bool isOpen() const { return in_.is_open(); }
    bool next(std::string &line)
    {
        line.clear();
        int c;
        bool any = false;
        while ((c = in_.get()) != EOF) {
            any = true;
            if (c == '\n')
                return true;
            if (c == '\r') {
                if (in_.peek() == '\n')
                    in_.get();
                return true;
            }
            line += char(c);
        }
        return any;
    }

private:
    std::ifstream in_;
};

int64_t countLines(const std::string &path)
{
    LineInput in(path);
    std::string line;
    int64_t n = 0;
    while (in.next(line))
        ++n;
    return n;
}

bool readable(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return in.is_open();
}

void startGauge(ProgressSink *progress, const std::string &path)
{
    if (progress) {
        progress->setRange(countLines(path));
        progress->setPosition(0);
    }
}

void writeFill(std::ofstream &out, uint64_t count)
{
    static const std::string fill(kFillChunk, '\xFF');
    while (count > 0) {
        const size_t n = size_t(std::min<uint64_t>(count, kFillChunk));
        out.write(fill.data(), std::streamsize(n));
        count -= n;
    }
}

// The record type of a non-empty line: "S2", "S8", or empty for anything else.
std::string recordType(const std::string &line)
{
    if (line.size() < 2 || line[0] != 'S')
        return {};
    const std::string type = line.substr(0, 2);
    return type == "S2" || type == "S8" ? type : std::string();
}

} // namespace

void appendPrbByte(std::string &out, uint8_t b)
{
    switch (b) {
    case 0x00: out += char(0x19); break;
    case 0x01: case 0x02: case 0x03: case 0x05: case 0x0A: case 0x0D:
    case 0x11: case 0x13: case 0x19: case 0x1A: case 0x1B: case 0x2C:
        out += char(0x1B);
        out += char(b + 0x80);
        break;
    default: out += char(b); break;
    }
}

int convertS24ToImage(const std::string &inPath, const std::string &outPath, ProgressSink *progress)
{
    if (!readable(inPath))
        return FlashInputMissing;
    startGauge(progress, inPath);
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    if (!out)
        return FlashInputMissing;
    LineInput in(inPath);
    std::string line;
    Record record;
    bool first = true;
    uint64_t running = 0, written = 0;
    int64_t lineNo = 0;
    int result = FlashOk;
    while (in.next(line)) {
        ++lineNo;
        if (line.empty())
            continue;
        const std::string type = recordType(line);
        if (type == "S8")
            break;
        if (type != "S2" || !parseS2(line, record) || !record.checksumOk) {
            result = FlashBadRecord;
            break;
        }
        // The first record sets the image's start.
        if (first)
            running = record.address;
        first = false;
        if (running < record.address) {
            writeFill(out, record.address - running);
            written += record.address - running;
        }
        out.write(reinterpret_cast<const char *>(record.data.data()), std::streamsize(record.data.size()));
        written += record.data.size();
        running = uint64_t(record.address) + record.data.size();
        if (progress)
            progress->setPosition(lineNo);
    }
    if (result == FlashOk && written % 2 != 0)
        out.put('\xFF');
    out.close();
    if (!out && result == FlashOk)
        result = FlashInputMissing;
    return result;
}

int convertS24ToPrb(const std::string &inPath, const std::string &outPath, uint16_t *checksum, ProgressSink *progress)
{
    uint32_t sum = 0;
    auto done = [&](int code) {
        if (checksum)
            *checksum = uint16_t(sum & 0xFFFF);
        return code;
    };
    if (!readable(inPath))
        return done(FlashInputMissing);
    startGauge(progress, inPath);
    // The file is replaced whole once every record is converted: a failed
    // conversion or write leaves the old ".prb" as it was.
    std::string out;
    LineInput in(inPath);
    std::string line, text;
    Record record;
    char kind = '0';
    uint64_t running = 0;
    int64_t lineNo = 0;
    while (in.next(line)) {
        ++lineNo;
        if (line.empty())
            continue;
        const std::string type = recordType(line);
        if (type.empty())
            return done(FlashBadRecord);
        kind = kind == '0' ? '1' : '2';
        if (type == "S8") {
            // Every address up to the end of the checksum area that no record covered.
            if (running < kChecksumEnd)
                sum += uint32_t((kChecksumEnd - running) * 0xFF);
            text = "9,3," + std::to_string(sum & 0xFFFF) + "\r\n";
            out += text;
            break;
        }
        if (!parseS2(line, record))
            return done(FlashBadRecord);
        if (record.address < running)
            return done(FlashBadRecord);  // records must come in ascending order
        sum += uint32_t((record.address - running) * 0xFF);
        running = uint64_t(record.address) + record.data.size();
        text = "9,";
        text += kind;
        text += ',';
        appendPrbByte(text, record.countByte);
        for (int shift = 16; shift >= 0; shift -= 8)
            appendPrbByte(text, uint8_t(record.address >> shift));
        for (uint8_t b : record.data) {
            sum += b;
            appendPrbByte(text, b);
        }
        text += "\r\n";
        out += text;
        if (progress)
            progress->setPosition(lineNo);
    }
    return done(replaceFileBytes(outPath, out) ? FlashOk : FlashInputMissing);
}

} // namespace varrow::convert
