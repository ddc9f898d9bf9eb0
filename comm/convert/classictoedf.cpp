// Classic register memory image (":" LL AAAA BB data CC lines) to EDF lines.
#include "comm/convert/converter.h"
#include "comm/convert/convutil.h"
#include "comm/convert/valuetext.h"

#include <algorithm>
#include <cstring>

namespace varrow::convert {

namespace {

// One data line of the register data file, parsed once.
struct DataLine {
    bool headerOk = false; // byte count, address and bank readable
    bool valid = false;    // length matches the byte count, all digits hex
    uint8_t bank = 0;
    uint16_t addr16 = 0;
    uint32_t count = 0;
    size_t offset = 0; // of its bytes in the byte pool

    // Linear address with the bank above the low 16 bits: bank 0x02 and addr16 0x1234 give
    // 0x021234.
    uint32_t address() const { return (uint32_t(bank) << 16) + addr16; }
};

// Returns -1 when either character is no hex digit. The caller must make sure that pos + 1 lies
// inside the string, as nothing is checked here.
int hexByte(const std::string& s, size_t pos)
{
    int hi = hexNibble(uint8_t(s[pos]));
    int lo = hexNibble(uint8_t(s[pos + 1]));
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

enum class Kind { None, Hex, Chars, Media, List, ListWhole, Key, Ident, PluEnd, PluTable };

// Both ends belong to the range.
struct KindRange {
    uint32_t first;
    uint32_t last;
    Kind kind;
};

// The ranges do not overlap, so their order does not matter. A code in none of them is Kind::None:
// its block is still collected, but gives no line.
const KindRange kKinds[] = {
    {101, 102, Kind::Hex}, {199, 199, Kind::Hex}, {201, 212, Kind::Hex}, {215, 218, Kind::Hex},
    {301, 307, Kind::Hex}, {411, 411, Kind::Hex}, {426, 426, Kind::Hex}, {501, 505, Kind::Hex},
    {601, 610, Kind::Hex}, {701, 705, Kind::Hex}, {801, 802, Kind::Hex}, {804, 804, Kind::Hex},
    {903, 903, Kind::Hex}, {1001, 1001, Kind::Hex},
    {401, 410, Kind::Chars}, {412, 413, Kind::Chars}, {421, 421, Kind::Chars}, {423, 425, Kind::Chars},
    {5001, 5001, Kind::Media},
    {7001, 7003, Kind::List}, {7004, 7004, Kind::ListWhole}, {8001, 8003, Kind::List},
    {6501, 6501, Kind::Key},
    {9901, 9901, Kind::Ident},
    {9902, 9902, Kind::PluEnd}, {9906, 9906, Kind::PluTable},
};

Kind kindOf(uint32_t code)
{
    for (const KindRange& r : kKinds) {
        if (code >= r.first && code <= r.last)
            return r.kind;
    }
    return Kind::None;
}

// Blocks of these codes take their bytes straight through, even where a skip range covers them,
// and they leave the skip cursor where it is.
bool neverSkipped(uint32_t code)
{
    return code == 6501 || code == 7004 || code == 903 || code == 209;
}

void appendCode(std::string& out, uint32_t code)
{
    appendDecimal(out, code, 4);
    out += ':';
}

class ClassicReader {
public:
    // Parses at once and copies the bytes into the pool, so data is not needed afterwards. The
    // converter and edf are held by reference and must outlive the reader.
    ClassicReader(Converter& cv, const std::string& data, std::string& edf)
        : cv_(cv), edf_(edf)
    {
        parseLines(data);
    }

    void convertBlocks();
    // Needs convertBlocks() to have run first, because that is where pluEnd_ gets its value.
    void convertPluBlock();

private:
    void parseLines(const std::string& data);
    bool lineContains(const DataLine& line, uint8_t bank, uint16_t addr) const;
    size_t findStartLine(size_t from, uint8_t bank, uint16_t addr) const;
    bool skipped(uint32_t address);
    void collectBlock(size_t startLine, const ParaDat& dat, std::string& block);
    void convertBlock(const ParaDat& dat, const std::string& block);
    void writeUntagged(const ParaDat& dat, const std::string& block, bool hex);
    void writeTagged(const ParaDat& dat, const std::string& block, Rules rules, bool withNumber, bool fit);
    void writeIdent(const ParaDat& dat, const std::string& block);
    void readPluEnd(const std::string& block, bool table);

    Converter& cv_;
    std::string& edf_;
    // Every line that starts with a colon, damaged ones included, in the order of the data.
    std::vector<DataLine> lines_;
    std::string pool_;
    // Counts the lines without a colon too; it serves only as a range for the progress display.
    size_t totalLines_ = 0;
    // Index of the line where the last block found began; the next search starts there.
    size_t searchPos_ = 0;
    size_t skipCursor_ = 0;
    // Address taken from the 9902 or 9906 block; 0 means that neither supplied one.
    uint32_t pluEnd_ = 0;
};

void ClassicReader::parseLines(const std::string& data)
{
    std::vector<std::string> text = splitLines(data, false);
    totalLines_ = text.size();
    lines_.reserve(text.size());
    // Two hex digits make one byte, so half the text length is always enough.
    pool_.reserve(data.size() / 2);
    for (const std::string& s : text) {
        if (s.empty() || s[0] != ':')
            continue;
        DataLine line;
        // The colon and eight header digits make nine characters; a shorter line keeps headerOk
        // false.
        if (s.size() >= 9) {
            int ll = hexByte(s, 1), hi = hexByte(s, 3), lo = hexByte(s, 5), bank = hexByte(s, 7);
            if (ll >= 0 && hi >= 0 && lo >= 0 && bank >= 0) {
                line.headerOk = true;
                line.count = uint32_t(ll);
                line.addr16 = uint16_t(hi * 256 + lo);
                line.bank = uint8_t(bank);
            }
        }
        // One colon, eight header digits, two digits per data byte and two for the trailing CC: a
        // count of 16 needs 43 characters.
        if (line.headerOk && s.size() == 2 * size_t(line.count) + 11) {
            line.offset = pool_.size();
            line.valid = true;
            for (uint32_t i = 0; i < line.count; ++i) {
                int b = hexByte(s, 9 + 2 * i);
                if (b < 0) {
                    line.valid = false;
                    break;
                }
                pool_ += char(b);
            }
            // Takes back the bytes stored before the bad digit, so that the pool holds bytes of
            // valid lines only.
            if (!line.valid)
                pool_.resize(line.offset);
        }
        // Damaged lines are kept as well, so that a block that runs into one fails instead of
        // silently closing the gap.
        lines_.push_back(line);
    }
}

bool ClassicReader::lineContains(const DataLine& line, uint8_t bank, uint16_t addr) const
{
    // Tests headerOk and not valid, so a damaged line can still be found as a block's start and is
    // then reported by the reader of the block. The count must be checked before 1 is taken off
    // it, and the sum is 32 bits wide so that a line at 0xFFF8 with 16 bytes does not wrap.
    return line.headerOk && line.bank == bank && line.count > 0 && addr >= line.addr16
           && uint32_t(addr) <= uint32_t(line.addr16) + line.count - 1;
}

// Index of the first line from `from` on that holds the address; lines_.size()
// when there is none.
size_t ClassicReader::findStartLine(size_t from, uint8_t bank, uint16_t addr) const
{
    for (size_t i = from; i < lines_.size(); ++i) {
        if (lineContains(lines_[i], bank, addr))
            return i;
    }
    return lines_.size();
}

// Whether a byte lies in a skip range; the cursor only moves forward.
bool ClassicReader::skipped(uint32_t address)
{
    const std::vector<SkipRange>& ranges = cv_.skipRanges;
    // Works only if the ranges ascend and the addresses asked for ascend between two resets of the
    // cursor. With ranges 100-109 and 200-209, asking for 150 passes the first range for good; 150
    // itself is not skipped, since the next range starts at 200.
    while (skipCursor_ < ranges.size() && ranges[skipCursor_].last < address)
        ++skipCursor_;
    return skipCursor_ < ranges.size() && ranges[skipCursor_].first <= address;
}

// Fills the block, whose size the caller has set, in order of arrival and not by address. Skipped
// bytes take no room: with four bytes wanted from 0x100 and a skip range 0x102-0x103, the block
// gets 0x100, 0x101, 0x104 and 0x105. If the data runs out, the rest of the block stays as it was.
void ClassicReader::collectBlock(size_t startLine, const ParaDat& dat, std::string& block)
{
    const size_t size = block.size();
    const uint32_t start = (uint32_t(dat.param3) << 16) + uint16_t(dat.param2);
    const bool useSkips = !neverSkipped(dat.code);
    size_t filled = 0;
    for (size_t i = startLine; i < lines_.size() && filled < size; ++i) {
        const DataLine& line = lines_[i];
        // Only a damaged line reached while the block still lacks bytes is a failure; one outside
        // the blocks read does no harm here.
        if (!line.valid) {
            cv_.fail(ResultBadDataLine);
            return;
        }
        uint32_t address = line.address();
        for (uint32_t k = 0; k < line.count && filled < size; ++k, ++address) {
            // The start line may begin with bytes that lie before this block.
            if (address < start)
                continue;
            if (useSkips && skipped(address))
                continue;
            block[filled++] = pool_[line.offset + k];
        }
    }
}

void ClassicReader::convertBlocks()
{
    cv_.step(3);
    int64_t units = 0;
    for (const ParaDat& dat : cv_.paraTable) {
        if (dat.code == 0)
            break;
        // Must leave out the same codes as the loop below, or the progress would not end at its
        // range. Of these codes, 9001 describes the PLU records and 9002 holds the skip ranges.
        if (dat.code < 9001 || dat.code > 9899)
            ++units;
    }
    cv_.range(units);
    cv_.readSkipRanges();
    skipCursor_ = 0;
    int64_t done = 0;
    for (const ParaDat& dat : cv_.paraTable) {
        if (dat.code == 0 || !cv_.ok())
            break;
        if (dat.code >= 9001 && dat.code <= 9899)
            continue;
        uint8_t bank = dat.param3;
        uint16_t addr = uint16_t(dat.param2);
        size_t start = findStartLine(searchPos_, bank, addr);
        if (start == lines_.size())
            start = findStartLine(0, bank, addr);
        // A block whose start address is not in the data gives no lines and is no failure; it
        // still counts as progress.
        if (start < lines_.size()) {
            searchPos_ = start;
            // Negative sizes and counts become 0, and the product is formed in 64 bits so that it
            // cannot overflow.
            int64_t size = int64_t(std::max(dat.recBytes, 0)) * std::max(dat.recCount, 0);
            // Bytes the register data does not supply stay zero.
            std::string block(size_t(size), '\0');
            collectBlock(start, dat, block);
            convertBlock(dat, block);
        }
        cv_.position(++done);
    }
}

void ClassicReader::convertBlock(const ParaDat& dat, const std::string& block)
{
    switch (kindOf(dat.code)) {
    case Kind::Hex: writeUntagged(dat, block, true); break;
    case Kind::Chars: writeUntagged(dat, block, false); break;
    case Kind::Media: writeTagged(dat, block, Rules::Media, true, true); break;
    case Kind::List: writeTagged(dat, block, Rules::List, true, true); break;
    // Differs from Kind::List only in passing false for fit.
    case Kind::ListWhole: writeTagged(dat, block, Rules::List, true, false); break;
    case Kind::Key: writeTagged(dat, block, Rules::Key, false, true); break;
    case Kind::Ident: writeIdent(dat, block); break;
    case Kind::PluEnd: readPluEnd(block, false); break;
    case Kind::PluTable: readPluEnd(block, true); break;
    case Kind::None: break;
    }
}

// Writes one line per record, numbered from 1. Record n starts at (n - 1) * recBytes, so the third
// record of 16 bytes starts at offset 32. The block holds recBytes * recCount bytes, which keeps
// each record inside it.
void ClassicReader::writeUntagged(const ParaDat& dat, const std::string& block, bool hex)
{
    const size_t recBytes = size_t(std::max(dat.recBytes, 0));
    for (int32_t n = 1; n <= dat.recCount; ++n) {
        appendCode(edf_, dat.code);
        appendDecimal(edf_, uint32_t(n));
        edf_ += '/';
        const char* rec = block.data() + size_t(n - 1) * recBytes;
        for (size_t k = 0; k < recBytes; ++k) {
            // As text, a zero byte becomes a blank, so the record keeps its full width and no zero
            // byte gets into the EDF line.
            if (hex)
                appendHexPair(edf_, uint8_t(rec[k]));
            else
                edf_ += rec[k] == '\0' ? ' ' : rec[k];
        }
        edf_ += "\r\n";
    }
}

void ClassicReader::writeTagged(const ParaDat& dat, const std::string& block, Rules rules,
                                bool withNumber, bool fit)
{
    int result = ResultOk;
    // Parsed once for all records. A bad layout is recorded as a failure but the loop still runs;
    // runToEdf() then drops the whole text.
    std::vector<LayoutEntry> entries = parseLayout(dat.layout, &result);
    if (result != ResultOk)
        cv_.fail(result);
    const size_t recBytes = size_t(std::max(dat.recBytes, 0));
    std::string line;
    for (int32_t n = 1; n <= dat.recCount; ++n) {
        // The line is built apart from edf_, so that a record that ends the loop leaves nothing
        // behind in the output.
        line.clear();
        appendCode(line, dat.code);
        if (withNumber) {
            appendDecimal(line, uint32_t(n));
            line += '/';
        }
        std::string key;
        const uint8_t* rec = reinterpret_cast<const uint8_t*>(block.data()) + size_t(n - 1) * recBytes;
        int amountResult = ResultOk;
        bool blanked = false;
        buildTaggedRecord(rules, entries, rec, recBytes, fit, line, &key, &amountResult, &blanked);
        if (amountResult != ResultOk)
            cv_.fail(amountResult);
        // The look-up keys end at the first record with a blank key.
        if (rules == Rules::Key && trimBlanks(key).empty())
            break;
        // Counted after the key check, so the record that ends the look-up keys does not add to
        // the number.
        if (blanked)
            ++cv_.blankedNames;
        edf_ += line;
        edf_ += "\r\n";
    }
}

// Turns the number in the block into a text by way of the layout, a list of number_text items.
// With "100_A:200_B" and the number 200 the line is "9901:1/B"; without a match the text is "0".
void ClassicReader::writeIdent(const ParaDat& dat, const std::string& block)
{
    const uint8_t* b = reinterpret_cast<const uint8_t*>(block.data());
    uint32_t number = 0;
    // Below model 85 only the first byte counts and the low 16 bits are all set: a first byte of 2
    // gives 0x2FFFF. Other models store up to four bytes, lowest first, so 10 27 00 00 in hex is
    // 10000.
    if (cv_.modelCode < 85) {
        number = block.empty() ? 0xFFFFu : (uint32_t(b[0]) << 16) | 0xFFFFu;
    } else {
        for (size_t k = 0; k < 4 && k < block.size(); ++k)
            number |= uint32_t(b[k]) << (8 * k);
    }
    std::string text = "0";
    const std::string& layout = dat.layout;
    size_t pos = 0;
    bool found = false;
    while (pos < layout.size()) {
        size_t colon = layout.find(':', pos);
        size_t end = colon == std::string::npos ? layout.size() : colon;
        std::string_view item(layout.data() + pos, end - pos);
        pos = end + 1;
        if (item.empty())
            continue;
        size_t underscore = item.find('_');
        if (underscore == std::string_view::npos) {
            cv_.fail(ResultLayoutItem);
            continue;
        }
        // The first match wins, but the loop goes on and still reports a later item without an
        // underscore. The default of -1 cannot match, as number is unsigned.
        if (!found && toIntDef(item.substr(0, underscore), -1) == int64_t(number)) {
            text.assign(item.substr(underscore + 1));
            found = true;
        }
    }
    edf_ += "9901:1/";
    edf_ += text;
    edf_ += "\r\n";
}

void ClassicReader::readPluEnd(const std::string& block, bool table)
{
    const uint8_t* b = reinterpret_cast<const uint8_t*>(block.data());
    if (!table) {
        // Three bytes in the order bank, low, high: 05 34 12 in hex gives 0x051234. Other models
        // store four bytes, lowest first. A block too short for its form leaves pluEnd_ unchanged.
        if (cv_.modelCode < 85) {
            if (block.size() >= 3)
                pluEnd_ = (uint32_t(b[0]) << 16) | (uint32_t(b[2]) << 8) | b[1];
        } else if (block.size() >= 4) {
            pluEnd_ = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
        }
        return;
    }
    if (block.empty() || b[0] != 0xE8) {
        cv_.fail(ResultBadDataLine);
        return;
    }
    // Entries of six bytes follow a three-byte head. Those ending in 0xFE are passed over, and the
    // first other one decides.
    for (size_t k = 3; k + 6 <= block.size(); k += 6) {
        if (b[k + 5] == 0xFE)
            continue;
        // The base address plus the product of the first two bytes: 0A 40 02 00 10 00 in hex gives
        // 0x021000 + 10 * 64 = 0x021280.
        pluEnd_ = (uint32_t(b[k + 2]) << 16) + uint32_t(b[k + 4]) * 256 + b[k + 3]
                  + uint32_t(b[k]) * b[k + 1];
        return;
    }
}

void ClassicReader::convertPluBlock()
{
    cv_.step(4);
    cv_.range(int64_t(totalLines_));
    // loadInput() uses the same result code for an input it cannot read; noPluAreaEnd tells the
    // two cases apart.
    if (pluEnd_ == 0) {
        if (cv_.ok())
            cv_.noPluAreaEnd = true;
        cv_.fail(ResultInputMissing);
        return;
    }
    cv_.readSkipRanges();
    // convertBlocks() has moved the cursor on, and the walk through the PLU area may start at a
    // lower address.
    skipCursor_ = 0;
    int index = cv_.findDescriptor(9001);
    // Without a 9001 descriptor there are no PLU lines, which is not a failure.
    if (index == NoDescriptor)
        return;
    const ParaDat& dat = cv_.paraTable[size_t(index)];
    const uint32_t start = (uint32_t(dat.param3) << 16) + uint16_t(dat.param2);
    // Reaches one record length beyond pluEnd_, so a record that starts exactly there is still
    // read whole.
    const uint32_t end = pluEnd_ + uint32_t(std::max(dat.recBytes, 0));
    size_t first = findStartLine(0, dat.param3, uint16_t(dat.param2));
    if (first == lines_.size())
        return;

    // The PLU area as raw bytes.
    std::string area;
    bool done = false;
    for (size_t i = first; i < lines_.size() && !done; ++i) {
        const DataLine& line = lines_[i];
        if (!line.valid) {
            cv_.fail(ResultBadDataLine);
            return;
        }
        uint32_t address = line.address();
        for (uint32_t k = 0; k < line.count; ++k, ++address) {
            if (address > end) {
                done = true;
                break;
            }
            // Skipped bytes close up, so a record may lie on both sides of a skip range and still
            // be contiguous in area.
            if (address < start || skipped(address))
                continue;
            area += pool_[line.offset + k];
        }
        if ((i & 1023) == 0)
            cv_.position(int64_t(i));
    }
    cv_.position(int64_t(totalLines_));

    cv_.step(5);
    cv_.range(int64_t(area.size()));
    int result = ResultOk;
    std::vector<LayoutEntry> entries = parseLayout(dat.layout, &result);
    if (result != ResultOk) {
        cv_.fail(result);
        return;
    }
    const size_t recBytes = size_t(std::max(dat.recBytes, 0));
    // With a length of 0 the loop below would never advance.
    if (recBytes == 0)
        return;
    std::string line;
    std::string key;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(area.data());
    // Bytes at the end that do not fill a whole record are left out.
    for (size_t off = 0; off + recBytes <= area.size(); off += recBytes) {
        line.assign("9001:");
        key.clear();
        int amountResult = ResultOk;
        bool blanked = false;
        buildTaggedRecord(Rules::Plu, entries, bytes + off, recBytes, true, line, &key, &amountResult, &blanked);
        if (amountResult != ResultOk)
            cv_.fail(amountResult);
        // A record whose key is empty or all zeros gives no line and its blanked name is not
        // counted: "000000" is dropped, "000120" is kept.
        if (key.find_first_not_of('0') != std::string::npos) {
            if (blanked)
                ++cv_.blankedNames;
            edf_ += line;
            edf_ += "\r\n";
        }
        if ((off / recBytes & 255) == 0)
            cv_.position(int64_t(off));
    }
    cv_.position(int64_t(area.size()));
}

} // namespace

// Appends to edf and reports failures through cv only. After a failure edf may hold part of the
// job, so the caller must check cv.ok() before using it.
void convertClassicToEdf(Converter& cv, const std::string& data, std::string& edf)
{
    ClassicReader reader(cv, data, edf);
    reader.convertBlocks();
    // The PLU area depends on the end address read with the blocks, so it is not tried after they
    // failed.
    if (cv.ok())
        reader.convertPluBlock();
}

} // namespace varrow::convert
