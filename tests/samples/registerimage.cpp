/*
 * Simulates a register's memory as a sparse map from address to byte, filled from text files and
 * written back as hex data lines. readDescriptors turns the parameter text into the table that
 * gives each record block its address, size and field layout; the constructor zeroes those blocks.
 * loadSendFile puts raw bytes in place, while loadListFile parses each line into values by layout
 * item, which storeFields converts with valueBytes and writes through putBytes. Lines that do not
 * fit are collected in refused_. Call dataLines after the loads, since it derives the end of the
 * PLU area from the PLUs stored so far.
 */
#include "registerimage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace samples {

namespace {

std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t");
    size_t b = s.find_last_not_of(" \t");
    // Text of blanks alone has no first character to start from; the check keeps npos out of
    // substr.
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

int toInt(const std::string& s)
{
    // Text that does not begin with a number gives 0, and reading stops at the first character
    // that is no digit: "12x" is 12.
    return std::atoi(trim(s).c_str());
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // Any other character counts as 0, so callers get a byte for every digit pair and no error.
    return 0;
}

bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

// Hex digits right-aligned in n bytes.
std::string hexBytes(std::string digits, size_t n)
{
    // An odd count gets a leading zero so that pairs line up from the right: "123" in three bytes
    // becomes 00 01 23.
    if (digits.size() % 2)
        digits.insert(0, 1, '0');
    std::string out(n, '\0');
    size_t pairs = digits.size() / 2;
    // Fills from the last byte backwards. Short input leaves zero bytes in front; input longer
    // than n bytes loses its leftmost digits.
    for (size_t k = 0; k < n && k < pairs; ++k) {
        size_t p = digits.size() - 2 * (k + 1);
        out[n - 1 - k] = char(hexValue(digits[p]) * 16 + hexValue(digits[p + 1]));
    }
    return out;
}

std::vector<std::string> split(const std::string& text, char sep)
{
    std::vector<std::string> parts;
    size_t pos = 0;
    // The <= matters: it yields the empty part after a trailing separator, and one empty part for
    // empty text. Empty parts are kept, so positions in the result match field positions.
    while (pos <= text.size()) {
        size_t next = text.find(sep, pos);
        if (next == std::string::npos)
            next = text.size();
        parts.push_back(text.substr(pos, next - pos));
        pos = next + 1;
    }
    return parts;
}

// "/"-ended values: "01/02/" gives 01 and 02.
std::vector<std::string> slashValues(const std::string& text)
{
    std::vector<std::string> values = split(text, '/');
    // Only the one empty part behind the closing "/" is dropped; an empty value in the middle
    // keeps its place. Empty text gives no values.
    if (!values.empty() && values.back().empty())
        values.pop_back();
    return values;
}

// A signed amount with three decimals as sign-and-magnitude digits.
std::string amountBytes(const std::string& text, size_t n)
{
    // The point is skipped and the sign becomes the top bit of the first byte: "-1.250" in three
    // bytes gives the digits 001250, then 80 12 50.
    bool negative = !text.empty() && text[0] == '-';
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    while (digits.size() < 2 * n)
        digits.insert(0, 1, '0');
    std::string out = hexBytes(digits, n);
    if (negative && n > 0)
        out[0] = char(uint8_t(out[0]) | 0x80);
    return out;
}

// The bytes a register keeps for one value, by the letter's rules of the
// record kind: 'L' list records, 'K' look-up keys, 'P' PLUs.
std::string valueBytes(char rules, char letter, const LayoutEntry& entry, const std::string& text, size_t n)
{
    auto chars = [&] {
        std::string out = text.substr(0, n);
        out.resize(n, ' ');
        return out;
    };
    // One byte per value, read as decimal or hex. Values beyond n are ignored and missing ones
    // stay zero.
    auto perByte = [&](bool decimal) {
        std::string out(n, '\0');
        std::vector<std::string> values = slashValues(text);
        // Hex text without any "/" is one right-aligned number, so "05" in two bytes is 00 05,
        // whereas "05/" is a list of one value and gives 05 00.
        if (values.size() == 1 && !decimal && text.find('/') == std::string::npos)
            return hexBytes(text, n);
        // A single decimal text is cut into two-digit pairs: "0102" gives the bytes 1 and 2. A
        // closing "/" is never reached as part of a full pair, so "05/" still gives 5.
        if (values.size() == 1 && decimal) {
            for (size_t k = 0; k < n && 2 * k + 1 < text.size(); ++k)
                out[k] = char(toInt(text.substr(2 * k, 2)));
            return out;
        }
        for (size_t k = 0; k < n && k < values.size(); ++k)
            out[k] = decimal ? char(toInt(values[k])) : hexBytes(values[k], 1)[0];
        return out;
    };
    switch (rules) {
    case 'K':
        if (letter == 'A' || letter == 'N' || letter == 'R')
            return chars();
        return hexBytes(text, n);
    case 'P':
        switch (letter) {
        case 'F': return perByte(false);
        case 'L': return perByte(true);
        case 'N': case 'U': return chars();
        case 'S': return amountBytes(text, n);
        case 'O': case 'T': case 'M': {
            // Decimal text becomes a binary number, low byte first: "300" in two bytes is 2C 01.
            // The limit of 8 keeps the shift within the 64-bit value.
            unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
            std::string out(n, '\0');
            for (size_t k = 0; k < n && k < 8; ++k)
                out[k] = char((v >> (8 * k)) & 0xFF);
            return out;
        }
        default: return hexBytes(text, n);
        }
    default:
        switch (letter) {
        case 'B': {
            std::string out;
            // Here width is the byte size of one value and count the number of values. Each value
            // is right-aligned in its own slot, and missing values fill theirs with zeros so later
            // ones do not move.
            size_t each = size_t(std::max(entry.width, 0));
            std::vector<std::string> values = slashValues(text);
            for (int k = 0; k < entry.count; ++k)
                out += hexBytes(size_t(k) < values.size() ? values[size_t(k)] : std::string(), each);
            return out.substr(0, n);
        }
        case 'F': return perByte(false);
        case 'K': case 'L': return perByte(true);
        case 'M': case 'N': case 'U': return chars();
        case 'S': return amountBytes(text, n);
        default: return hexBytes(text, n);
        }
    }
}

// Maps the two hex digits that open a list line to the descriptor code whose records the line
// fills.
const std::map<int, int> kListFiles = {{0x65, 6501}, {0x21, 7001}, {0x86, 7002}, {0x85, 7003}, {0x93, 7004},
                                       {0x81, 8001}, {0x82, 8002}, {0x83, 8003}, {0x91, 9001}};

// Number of decimal digits in count, at most 6. List lines write their record number this wide, so
// a block of 99 records uses two digits and one of 100 uses three.
int digitsOf(int count)
{
    int d = 1;
    while (count >= 10 && d < 6) {
        count /= 10;
        ++d;
    }
    return d;
}

// The layout item of a field letter: the first of its letter, or for a "/"
// sub-field the first "/" item after the item before it.
int findItem(const std::vector<LayoutEntry>& entries, char letter, int last)
{
    // Only "/" depends on last; for other letters the search starts at the front, so a repeated
    // letter finds the same item again.
    int from = letter == '/' ? last + 1 : 0;
    for (int i = std::max(from, 0); i < int(entries.size()); ++i)
        if (entries[size_t(i)].letter == letter)
            return i;
    return -1;
}

} // namespace

std::vector<std::string> textLines(const std::string& bytes)
{
    // Text ends at the first 0x1A character; without one, find gives npos and substr keeps
    // everything.
    std::string text = bytes.substr(0, bytes.find('\x1a'));
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // CR LF counts as one line end, as does a lone CR or LF. Without this skip each CR LF
            // would add an empty line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// A descriptor line is "#", then code, address, bank, bytes, count and layout, parted by commas,
// with anything after ";" ignored. Code and address are required and a code of 0 is skipped; the
// other fields default to 0 or empty.
std::vector<Descriptor> readDescriptors(const std::string& pam)
{
    std::vector<Descriptor> table;
    for (const std::string& raw : textLines(pam)) {
        if (raw.empty() || raw[0] != '#')
            continue;
        std::string line = trim(raw.substr(0, raw.find(';')));
        std::vector<std::string> f = split(line.substr(1), ',');
        if (f.size() < 2 || toInt(f[0]) == 0)
            continue;
        Descriptor d;
        d.code = toInt(f[0]);
        d.address = toInt(f[1]);
        d.bank = f.size() > 2 ? toInt(f[2]) & 0xFF : 0;
        d.bytes = f.size() > 3 ? toInt(f[3]) : 0;
        d.count = f.size() > 4 ? toInt(f[4]) : 0;
        d.layout = f.size() > 5 ? f[5] : std::string();
        table.push_back(d);
    }
    return table;
}

// Items are parted by ":" and consist of a letter, a number, "_" and a second number. Items
// without "_" are left out, so an index into the result is not always the item's position in the
// text.
std::vector<LayoutEntry> layoutEntries(const std::string& layout)
{
    std::vector<LayoutEntry> entries;
    for (const std::string& item : split(layout, ':')) {
        size_t u = item.find('_');
        if (item.empty() || u == std::string::npos)
            continue;
        entries.push_back({item[0], toInt(item.substr(1, u - 1)), toInt(item.substr(u + 1))});
    }
    return entries;
}

// The first match wins when a code occurs twice. The pointer refers into table and is valid only
// while that vector is unchanged.
const Descriptor* findDescriptor(const std::vector<Descriptor>& table, int code)
{
    for (const Descriptor& d : table)
        if (d.code == code)
            return &d;
    return nullptr;
}

ClassicRegister::ClassicRegister(int model, std::vector<Descriptor> table)
    : model_(model), table_(std::move(table))
{
    // A cleared register: every record block holds zero bytes.
    for (const Descriptor& d : table_) {
        // This block gets no bytes here, so its addresses appear in dataLines only if something
        // else writes them.
        if (d.code == 9002)
            continue;
        // Negative sizes are raised to 0 first; converted to unsigned as they are, they would
        // become huge counts.
        uint32_t size = uint32_t(std::max(d.bytes, 0)) * uint32_t(std::max(d.count, 0));
        for (uint32_t k = 0; k < size; ++k)
            memory_[d.start() + k] = 0;
    }
}

// Overwrites what is there and creates addresses that were not in the map yet.
void ClassicRegister::putBytes(uint32_t address, const std::string& bytes)
{
    for (size_t k = 0; k < bytes.size(); ++k)
        memory_[address + uint32_t(k)] = uint8_t(bytes[k]);
}

void ClassicRegister::loadSendFile(const std::string& bytes)
{
    for (const std::string& line : textLines(bytes)) {
        // The fixed parts take 11 characters: ":", two for the count, four for the address, two
        // for the bank and two for the checksum. The data adds two per byte, so a count of 2 needs
        // a line of 15.
        if (line.size() < 11 || line[0] != ':') {
            refused_.push_back(line);
            continue;
        }
        int count = hexValue(line[1]) * 16 + hexValue(line[2]);
        if (line.size() != size_t(2 * count + 11)) {
            refused_.push_back(line);
            continue;
        }
        // The bank follows the 16-bit address and supplies bits 16 and up: "1234" then "01" is
        // 0x011234.
        uint32_t address = uint32_t(std::strtoul(line.substr(3, 4).c_str(), nullptr, 16))
                           + (uint32_t(std::strtoul(line.substr(7, 2).c_str(), nullptr, 16)) << 16);
        putBytes(address, hexBytes(line.substr(9, size_t(2 * count)), size_t(count)));
    }
}

void ClassicRegister::loadListFile(const std::string& bytes)
{
    for (const std::string& line : textLines(bytes)) {
        if (line.size() < 2) {
            refused_.push_back(line);
            continue;
        }
        auto file = kListFiles.find(int(std::strtoul(line.substr(0, 2).c_str(), nullptr, 16)));
        const Descriptor* dat = file == kListFiles.end() ? nullptr : findDescriptor(table_, file->second);
        if (!dat) {
            refused_.push_back(line);
            continue;
        }
        if (dat->code == 6501) {
            // Look-up lines carry no record number; their order gives it. The counter lives in the
            // object, so a second file continues where the first stopped.
            storeLookUpLine(*dat, line, ++lookUpCount_[6501]);
        } else if (dat->code == 9001) {
            storePluLine(*dat, line);
        } else {
            // For a block of 99 records, "2105" opens record 5 of descriptor 7001 and its fields
            // begin at position 4.
            size_t digits = size_t(digitsOf(dat->count));
            storeListLine(*dat, line, 2 + digits, toInt(line.substr(2, digits)));
        }
    }
}

// Walks the whole layout to find each item's offset, whether or not it has a value. Items without
// a value keep the bytes already in memory, which lets a link line add to a PLU stored earlier.
void ClassicRegister::storeFields(const Descriptor& dat, uint32_t recordStart, char rules,
                                  const std::map<size_t, std::string>& values)
{
    std::vector<LayoutEntry> entries = layoutEntries(dat.layout);
    uint32_t offset = 0;
    char previous = '/';
    for (size_t i = 0; i < entries.size(); ++i) {
        const LayoutEntry& e = entries[i];
        // A "/" item is stored by the rule of the letter before it, and a run of them all inherit
        // that letter.
        char rule = e.letter == '/' ? previous : e.letter;
        previous = rule;
        size_t n = size_t(std::max(e.count, 0));
        if (rules == 'L' && rule == 'B')
            n *= size_t(std::max(e.width, 0));
        auto v = values.find(i);
        // Items with other letters, such as lower-case ones, still take up space through the
        // offset below, but are not written.
        if (v != values.end() && (isUpper(rule) || rule == '\\'))
            putBytes(recordStart + offset, valueBytes(rules, rule, e, v->second, n));
        offset += uint32_t(n);
    }
}

// A list line: letter and value fields of their items' widths; a "/" starts
// the next value of a field with "/" items.
void ClassicRegister::storeListLine(const Descriptor& dat, const std::string& line, size_t pos, int record)
{
    // Record numbers start at 1; the check keeps writes inside the block.
    if (record < 1 || record > dat.count) {
        refused_.push_back(line);
        return;
    }
    std::vector<LayoutEntry> entries = layoutEntries(dat.layout);
    std::map<size_t, std::string> values;
    int last = -1;
    char rule = 0;
    while (pos < line.size()) {
        char letter = line[pos++];
        int item = findItem(entries, letter, last);
        if (item < 0) {
            refused_.push_back(line);
            return;
        }
        last = item;
        if (letter != '/')
            rule = letter;
        const LayoutEntry& e = entries[size_t(item)];
        std::string value;
        // These values vary in length and end in "/", so they cannot be cut by width. Up to count
        // of them are taken with their slashes, which valueBytes needs to part them again.
        if (rule == 'B' && dat.code == 7004) {
            for (int k = 0; k < e.count && pos < line.size(); ++k) {
                size_t slash = line.find('/', pos);
                size_t end = slash == std::string::npos ? line.size() : slash + 1;
                value += line.substr(pos, end - pos);
                pos = end;
            }
        } else {
            value = line.substr(pos, size_t(std::max(e.width, 0)));
            pos += value.size();
        }
        values[size_t(item)] = value;
    }
    storeFields(dat, dat.start() + uint32_t((record - 1) * dat.bytes), 'L', values);
}

// A look-up line: TAB-ended fields; R and V give their letter after their
// value, and an A after an A has none.
void ClassicRegister::storeLookUpLine(const Descriptor& dat, const std::string& line, int record)
{
    if (record > dat.count) {
        refused_.push_back(line);
        return;
    }
    std::vector<LayoutEntry> entries = layoutEntries(dat.layout);
    std::vector<std::string> tokens = split(line.substr(2), '\t');
    std::map<size_t, std::string> values;
    size_t t = 0;
    char previous = 0;
    bool marker = false;
    for (size_t i = 0; i < entries.size() && t < tokens.size(); ++i) {
        char letter = entries[i].letter;
        if (!isUpper(letter))
            continue;
        std::string token = tokens[t++];
        // The letter of an R or V field stands at the start of the next token. For "12", TAB,
        // "RNabc" the R field gets "12"; here the R is removed, and the N field then drops its own
        // letter and gets "abc".
        if (marker && !token.empty())
            token.erase(0, 1);
        marker = letter == 'R' || letter == 'V';
        if (marker || (letter == 'A' && previous == 'A'))
            values[i] = token;
        else if (!token.empty())
            values[i] = token.substr(1);
        previous = letter;
    }
    storeFields(dat, dat.start() + uint32_t((record - 1) * dat.bytes), 'K', values);
}

// A PLU line "91", the code, "R", the fields; a link line "91", the code, "R"
// and the B field. PLUs take the area's records in the order they come.
void ClassicRegister::storePluLine(const Descriptor& dat, const std::string& line)
{
    std::vector<LayoutEntry> entries = layoutEntries(dat.layout);
    int rItem = findItem(entries, 'R', -1);
    if (rItem < 0) {
        refused_.push_back(line);
        return;
    }
    // The key is as wide as the R item and starts after the "91": with width 14 it fills positions
    // 2 to 15, and the "R" must stand at 16.
    size_t keyEnd = 2 + size_t(entries[size_t(rItem)].width);
    std::string key = line.substr(2, keyEnd - 2);
    if (line.size() <= keyEnd || line[keyEnd] != 'R') {
        refused_.push_back(line);
        return;
    }
    std::map<size_t, std::string> values;
    uint32_t recordStart;
    auto known = pluByKey_.find(key);
    // A key seen before leads back to its record, so a further line for it updates that record and
    // uses up no new one.
    if (known != pluByKey_.end()) {
        recordStart = known->second;
    } else {
        if (pluCount_ >= dat.count) {
            refused_.push_back(line);
            return;
        }
        recordStart = dat.start() + uint32_t(pluCount_++ * dat.bytes);
        pluByKey_[key] = recordStart;
        values[size_t(rItem)] = key;
    }
    size_t pos = keyEnd + 1;
    int last = rItem;
    while (pos < line.size()) {
        char letter = line[pos++];
        int item = findItem(entries, letter, last);
        if (item < 0) {
            refused_.push_back(line);
            return;
        }
        last = item;
        const LayoutEntry& e = entries[size_t(item)];
        std::string value = line.substr(pos, size_t(std::max(e.width, 0)));
        // Taking the full width would swallow the next field: at width 8, "12.50F01" is cut to
        // "12.50", and pos then stops at the F.
        if (letter == 'S') // an amount may be shorter than its width
            value = value.substr(0, value.find_first_not_of("0123456789.-+"));
        pos += value.size();
        values[size_t(item)] = value;
    }
    storeFields(dat, recordStart, 'P', values);
}

void ClassicRegister::setIdentification(uint32_t number)
{
    const Descriptor* d = findDescriptor(table_, 9901);
    if (!d)
        return;
    std::string bytes;
    // Models below 85 keep one byte, bits 16 to 23 of the number; others keep four bytes, low byte
    // first. 0x123456 is stored as 12 or as 56 34 12 00.
    if (model_ < 85)
        bytes = std::string(1, char(number >> 16));
    else
        for (int k = 0; k < 4; ++k)
            bytes += char((number >> (8 * k)) & 0xFF);
    putBytes(d->start(), bytes);
}

int ClassicRegister::replaceInMemory(const std::string& from, const std::string& to)
{
    int replaced = 0;
    // Equal lengths are required because bytes are replaced in place and nothing else may move.
    if (from.empty() || from.size() != to.size())
        return 0;
    // Every stored address is tried as a start, also those just rewritten, so new bytes can join
    // in a later match: replacing "AB" by "CA" in "ABB" gives "CCA" and counts 2. A gap in the
    // addresses ends a match.
    for (auto it = memory_.begin(); it != memory_.end(); ++it) {
        size_t k = 0;
        while (k < from.size() && memory_.count(it->first + uint32_t(k))
               && memory_.at(it->first + uint32_t(k)) == uint8_t(from[k]))
            ++k;
        if (k < from.size())
            continue;
        for (k = 0; k < to.size(); ++k)
            memory_[it->first + uint32_t(k)] = uint8_t(to[k]);
        ++replaced;
    }
    return replaced;
}

std::string ClassicRegister::dataLines() const
{
    // The end address goes into a copy, so this method stays const and later loads do not meet it.
    std::map<uint32_t, uint8_t> memory = memory_;
    // The end of the PLU area: the start of its last PLU record.
    const Descriptor* plu = findDescriptor(table_, 9001);
    const Descriptor* end = findDescriptor(table_, 9902);
    if (plu && end) {
        // With no PLU or just one this is the start of the area; each further PLU adds one record
        // length.
        uint32_t last = plu->start() + uint32_t(std::max(pluCount_ - 1, 0) * plu->bytes);
        uint8_t b[4];
        if (model_ < 85) {
            // The order here is bank, low, high: 0x012345 gives 01 45 23 00, while the other
            // models get 45 23 01 00.
            b[0] = uint8_t(last >> 16), b[1] = uint8_t(last), b[2] = uint8_t(last >> 8), b[3] = 0;
        } else {
            for (int k = 0; k < 4; ++k)
                b[k] = uint8_t(last >> (8 * k));
        }
        for (uint32_t k = 0; k < 4; ++k)
            memory[end->start() + k] = b[k];
    }
    std::string out;
    auto it = memory.begin();
    while (it != memory.end()) {
        uint32_t start = it->first;
        std::vector<uint8_t> data;
        // A line ends after 16 bytes, at a gap in the addresses, or at a 64K border, because it
        // carries a single bank for all its bytes.
        while (it != memory.end() && data.size() < 16 && it->first == start + data.size()
               && (it->first >> 16) == (start >> 16)) {
            data.push_back(it->second);
            ++it;
        }
        unsigned sum = unsigned(data.size()) + ((start >> 8) & 0xFF) + (start & 0xFF) + ((start >> 16) & 0xFF);
        char head[16];
        std::snprintf(head, sizeof head, ":%02X%04X%02X", unsigned(data.size()), start & 0xFFFF, (start >> 16) & 0xFF);
        out += head;
        for (uint8_t b : data) {
            char pair[4];
            std::snprintf(pair, sizeof pair, "%02X", b);
            out += pair;
            sum += b;
        }
        char check[4];
        // The checksum brings the sum of all bytes in the line to 0 modulo 256. One byte 05 at
        // address 0x10 sums to 16 hex, so the line is ":0100100005EA". The outer mask turns 0x100
        // into 00 when the sum is already 0.
        std::snprintf(check, sizeof check, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
        out += check;
        out += "\r\n";
    }
    return out;
}

} // namespace samples
