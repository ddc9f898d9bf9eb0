// The stored results of the formula cells of an .xls worksheet. libfreexl
// passes formula cells over, so the workbook stream is walked here for its
// FORMULA records: each keeps the result the spreadsheet program computed when
// it saved the file (a number in the record, a text in the STRING record that
// follows it).
#include "common/sheet/sheetsink.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace sheet::detail {

namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;

// The compound file's sectors as the file holds them.
class CompoundFile {
public:
    CompoundFile(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    // The bytes of the stream stored under name (ASCII, any case) in the file,
    // empty when the file does not hold it or its structures do not add up.
    // broken, when given, tells the second case: a header, allocation table,
    // directory or chain of the stream that leads outside the file. units, when
    // given, gets the file offset of every 64 bytes of the stream in turn.
    std::string stream(std::string_view name, bool* broken = nullptr, std::vector<std::size_t>* units = nullptr)
    {
        bool ignored = false;
        bool& fault = broken ? *broken : ignored;
        fault = true;
        if (size_ < 512 || std::memcmp(data_, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
            return {};
        const unsigned shift = u16(0x1E);
        if ((shift != 9 && shift != 12) || u16(0x20) != 6)
            return {};
        sector_ = std::size_t(1) << shift;
        if (!readFat())
            return {};
        std::string directory;
        if (!chain(u32(0x30), fat_, directory))
            return {};
        fault = false;
        for (std::size_t at = 128; at + 128 <= directory.size(); at += 128) {
            const unsigned char* e = reinterpret_cast<const unsigned char*>(directory.data()) + at;
            if (e[0x42] != 2 || !named(e, name))
                continue;
            const std::uint32_t length = get32(e + 0x78);
            std::string out;
            // A stream below the cut-off lives in the mini stream.
            const bool small = length < u32(0x38);
            if (small ? !miniChain(get32(e + 0x74), directory, out, units)
                      : !chain(get32(e + 0x74), fat_, out, units) || out.size() < length) {
                fault = true;
                return {};
            }
            out.resize(length);
            return out;
        }
        return {};
    }

private:
    static std::uint32_t get32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
    unsigned u16(std::size_t at) const { return data_[at] | data_[at + 1] << 8; }
    std::uint32_t u32(std::size_t at) const { return get32(data_ + at); }

    static bool named(const unsigned char* entry, std::string_view name)
    {
        const unsigned bytes = entry[0x40] | entry[0x41] << 8;  // UTF-16 with its ending zero
        if (bytes != 2 * (name.size() + 1))
            return false;
        for (std::size_t i = 0; i < name.size(); ++i)
            if (entry[2 * i + 1] != 0 || std::tolower(entry[2 * i]) != std::tolower(static_cast<unsigned char>(name[i])))
                return false;
        return true;
    }

    // Sector n of the file, or null when it lies beyond the end.
    const unsigned char* sector(std::uint32_t n) const
    {
        const std::size_t at = (std::size_t(n) + 1) * sector_;
        return n < kEndOfChain && at + sector_ <= size_ ? data_ + at : nullptr;
    }

    // The allocation table from the sector list of the header and of the chained list sectors.
    bool readFat()
    {
        std::vector<std::uint32_t> list;
        for (std::size_t at = 0x4C; at < 512; at += 4)
            list.push_back(u32(at));
        const std::size_t sectors = size_ / sector_;
        std::uint32_t next = u32(0x44);
        for (std::size_t n = 0; next < kEndOfChain && n < sectors; ++n) {
            const unsigned char* s = sector(next);
            if (!s)
                return false;
            for (std::size_t at = 0; at + 4 < sector_; at += 4)
                list.push_back(get32(s + at));
            next = get32(s + sector_ - 4);
        }
        const std::uint32_t count = u32(0x2C);
        if (count > sectors || count > list.size())
            return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            const unsigned char* s = sector(list[i]);
            if (!s)
                return false;
            for (std::size_t at = 0; at < sector_; at += 4)
                fat_.push_back(get32(s + at));
        }
        return true;
    }

    // The sectors of a chain in order; false for a chain that leaves the
    // table or the file, or holds more sectors than the file (a circle).
    bool chain(std::uint32_t at, const std::vector<std::uint32_t>& table, std::string& out,
               std::vector<std::size_t>* units = nullptr) const
    {
        for (std::size_t steps = 0; at != kEndOfChain; ++steps) {
            const unsigned char* s = sector(at);
            if (at >= table.size() || !s || steps >= size_ / sector_)
                return false;
            out.append(reinterpret_cast<const char*>(s), sector_);
            for (std::size_t part = 0; units && part < sector_; part += 64)
                units->push_back(std::size_t(s - data_) + part);
            at = table[at];
        }
        return true;
    }

    // The 64-byte sectors of a chain of the mini stream, which the root
    // entry (the directory's first) holds in its own chain of sectors.
    bool miniChain(std::uint32_t at, const std::string& directory, std::string& out,
                   std::vector<std::size_t>* units = nullptr) const
    {
        std::string table, container;
        std::vector<std::size_t> containerUnits;
        if (directory.size() < 128 || !chain(u32(0x3C), fat_, table))
            return false;
        const auto* root = reinterpret_cast<const unsigned char*>(directory.data());
        if (!chain(get32(root + 0x74), fat_, container, units ? &containerUnits : nullptr))
            return false;
        constexpr std::size_t kMini = 64;
        const std::size_t entries = table.size() / 4;
        for (std::size_t steps = 0; at != kEndOfChain; ++steps) {
            if (at >= entries || (std::size_t(at) + 1) * kMini > container.size() || steps >= entries)
                return false;
            out.append(container, std::size_t(at) * kMini, kMini);
            if (units)
                units->push_back(containerUnits[at]);
            at = get32(reinterpret_cast<const unsigned char*>(table.data()) + std::size_t(at) * 4);
        }
        return true;
    }

    const unsigned char* data_;
    std::size_t size_;
    std::size_t sector_ = 512;
    std::vector<std::uint32_t> fat_;
};

// The records of a BIFF stream, one after the other.
struct Records {
    const std::string& data;
    std::size_t next = 0;
    unsigned type = 0;
    std::string_view body;

    bool read()
    {
        if (next + 4 > data.size())
            return false;
        const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + next;
        const std::size_t length = p[2] | p[3] << 8;
        if (next + 4 + length > data.size())
            return false;
        type = p[0] | p[1] << 8;
        body = std::string_view(data).substr(next + 4, length);
        next += 4 + length;
        return true;
    }
    unsigned u16(std::size_t at) const
    {
        return at + 2 <= body.size() ? static_cast<unsigned char>(body[at]) | static_cast<unsigned char>(body[at + 1]) << 8
                                     : 0;
    }
    // The next record's type without moving on to it.
    unsigned peek() const
    {
        return next + 4 <= data.size() ? static_cast<unsigned char>(data[next]) | static_cast<unsigned char>(data[next + 1]) << 8
                                       : 0;
    }
};

// Characters of a BIFF8 string, one or two bytes each by the flags before
// them, in UTF-16.
void appendChars(std::u16string& out, std::string_view bytes, bool wide, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(wide ? char16_t(static_cast<unsigned char>(bytes[2 * i]) | static_cast<unsigned char>(bytes[2 * i + 1]) << 8)
                           : char16_t(static_cast<unsigned char>(bytes[i])));
}

std::string utf8(const std::u16string& text) { return QString::fromUtf16(text.data(), qsizetype(text.size())).toStdString(); }

// A text result: the STRING record, and the CONTINUE records that carry on a
// long one, each starting again with its flags.
std::string stringResult(Records& records)
{
    std::size_t left = records.u16(0);
    std::string_view rest = records.body.size() >= 3 ? records.body.substr(3) : std::string_view();
    unsigned flags = records.body.size() >= 3 ? static_cast<unsigned char>(records.body[2]) : 0;
    std::size_t skip = (flags & 0x08 ? 2 : 0) + (flags & 0x04 ? 4 : 0);  // rich text and phonetic counts
    rest = rest.substr(std::min(skip, rest.size()));
    std::u16string text;
    for (;;) {
        const bool wide = flags & 0x01;
        const std::size_t here = std::min(left, rest.size() / (wide ? 2 : 1));
        appendChars(text, rest, wide, here);
        left -= here;
        if (left == 0 || records.peek() != 0x003C || !records.read() || records.body.empty())
            break;
        flags = static_cast<unsigned char>(records.body[0]);
        rest = records.body.substr(1);
    }
    return utf8(text);
}

// The row and the first and last column of a cell record of a worksheet;
// false for a record that is no cell.
bool cellOf(const Records& records, int& row, int& first, int& last)
{
    if (records.body.size() < 6)
        return false;
    switch (records.type) {
    case 0x0006: case 0x00D6: case 0x00FD: case 0x0201:  // formula, rich text, shared text, blank
    case 0x0203: case 0x0204: case 0x0205: case 0x027E:  // number, text, boolean or error, RK number
        row = int(records.u16(0));
        first = last = int(records.u16(2));
        return true;
    case 0x00BD: case 0x00BE:  // MULRK, MULBLANK: a run of cells of one row, its last column at the end
        row = int(records.u16(0));
        first = int(records.u16(2));
        last = int(records.u16(records.body.size() - 2));
        return first <= last;
    default:
        return false;
    }
}

std::string errorText(unsigned code)
{
    switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    default: return "#N/A";
    }
}

}  // namespace

namespace {

// The stream stored under name in an .xls file, as CompoundFile::stream gives
// it; a file that cannot be read counts as broken.
std::string xlsStream(const QString& path, std::string_view name, bool* broken = nullptr)
{
    if (broken)
        *broken = true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 512)
        return {};
    const uchar* mapped = file.map(0, file.size());
    if (!mapped)
        return {};
    std::string stream = CompoundFile(mapped, std::size_t(file.size())).stream(name, broken);
    file.unmap(const_cast<uchar*>(mapped));
    return stream;
}

}  // namespace

QByteArray XlsFittedToCells(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 512)
        return {};
    QByteArray bytes = file.readAll();
    std::vector<std::size_t> units;
    const std::string stream = CompoundFile(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                            std::size_t(bytes.size()))
                                   .stream("Workbook", nullptr, &units);
    Records records{stream, 0, 0, {}};
    if (!records.read() || records.type != 0x0809 || records.u16(0) != 0x0600)
        return {};
    std::vector<std::size_t> sheets;
    while (records.read() && records.type != 0x000A)
        if (records.type == 0x0085 && records.body.size() >= 4)
            sheets.push_back(records.u16(0) | std::size_t(records.u16(2)) << 16);
    // The DIMENSIONS records of each sheet (where their bodies start in the
    // stream), and how far its cell records reach.
    bool fitted = false;
    for (const std::size_t start : sheets) {
        records.next = start;
        if (!records.read() || records.type != 0x0809)
            continue;
        std::vector<std::size_t> dimensions;
        std::uint32_t rows = 0;
        unsigned columns = 0;
        for (int depth = 1; depth > 0 && records.read();) {
            int row = 0, first = 0, last = 0;
            if (records.type == 0x0809)
                ++depth;
            else if (records.type == 0x000A)
                --depth;
            else if (depth == 1 && records.type == 0x0200 && records.body.size() >= 12)
                dimensions.push_back(std::size_t(records.body.data() - stream.data()));
            else if (depth == 1 && cellOf(records, row, first, last)) {
                rows = std::max(rows, std::uint32_t(row) + 1);
                columns = std::max(columns, unsigned(last) + 1);
            }
        }
        // Each claims no more than the cells reach: its last row and column are lowered.
        for (const std::size_t at : dimensions) {
            const auto put = [&](std::size_t offset, std::uint32_t value, int size) {
                for (int i = 0; i < size; ++i) {
                    const std::size_t byte = at + offset + std::size_t(i);
                    if (byte / 64 < units.size())
                        bytes[qsizetype(units[byte / 64] + byte % 64)] = char(value >> (8 * i));
                }
            };
            const auto* body = reinterpret_cast<const unsigned char*>(stream.data()) + at;
            const std::uint32_t claimedRows = body[4] | body[5] << 8 | body[6] << 16 | std::uint32_t(body[7]) << 24;
            const unsigned claimedColumns = body[10] | body[11] << 8;
            if (claimedRows > rows) {
                put(4, rows, 4);
                put(0, std::min(rows, std::uint32_t(body[0] | body[1] << 8 | body[2] << 16 | std::uint32_t(body[3]) << 24)), 4);
                fitted = true;
            }
            if (claimedColumns > columns) {
                put(10, columns, 2);
                put(8, std::min(columns, unsigned(body[8] | body[9] << 8)), 2);
                fitted = true;
            }
        }
    }
    return fitted ? bytes : QByteArray();
}

bool XlsWorkbookUnsound(const QString& path)
{
    bool broken = false;
    const std::string stream = xlsStream(path, "Workbook", &broken);
    if (broken)
        return true;
    // An older workbook (its stream named Book) is only checked for its
    // compound file.
    if (stream.empty())
        return xlsStream(path, "Book").empty();
    // The records whose texts the library converts: a text whose length runs
    // past the end of its record.
    Records records{stream, 0, 0, {}};
    while (records.read()) {
        std::size_t lengthAt = 0, lengthBytes = 2, flagsAt = 0;
        switch (records.type) {
        case 0x0085: lengthAt = 6, lengthBytes = 1, flagsAt = 7; break;  // sheet name
        case 0x0031: lengthAt = 14, lengthBytes = 1, flagsAt = 15; break; // font name
        case 0x0204: lengthAt = 6, flagsAt = 8; break;                     // text cell
        case 0x041E: lengthAt = 2, flagsAt = 4; break;                     // number format
        default: continue;
        }
        if (records.body.size() <= flagsAt)
            return true;
        const std::size_t count = lengthBytes == 1 ? static_cast<unsigned char>(records.body[lengthAt]) : records.u16(lengthAt);
        const bool wide = records.body[flagsAt] & 0x01;
        if (flagsAt + 1 + count * (wide ? 2 : 1) > records.body.size())
            return true;
    }
    return false;
}

XlsCells ReadXlsCells(const QString& path, std::string_view sheetName)
{
    XlsCells cells;
    std::map<std::pair<int, int>, FormulaResult>& out = cells.formulas;
    const std::string stream = xlsStream(path, "Workbook");

    // The globals: a BIFF8 BOF, then the sheets with the positions of their own BOF.
    Records records{stream, 0, 0, {}};
    if (!records.read() || records.type != 0x0809 || records.u16(0) != 0x0600)
        return cells;
    std::size_t start = 0;
    bool found = false;
    while (!found && records.read() && records.type != 0x000A) {
        if (records.type != 0x0085 || records.body.size() < 8)
            continue;
        const std::size_t count = static_cast<unsigned char>(records.body[6]);
        const bool wide = records.body[7] & 0x01;
        const std::string_view chars = records.body.substr(8);
        if (chars.size() < count * (wide ? 2 : 1))
            continue;
        std::u16string name;
        appendChars(name, chars, wide, count);
        if (utf8(name) == sheetName) {
            start = records.u16(0) | std::size_t(records.u16(2)) << 16;
            found = true;
        }
    }
    if (!found)
        return cells;

    // The worksheet, up to its EOF (charts inside it have their own BOF and EOF).
    records.next = start;
    if (!records.read() || records.type != 0x0809)
        return cells;
    cells.found = true;
    const auto holds = [&cells](int row, int first, int last) {
        const auto [at, added] = cells.rows.try_emplace(row, first, last);
        if (!added)
            at->second = {std::min(at->second.first, first), std::max(at->second.second, last)};
    };
    int depth = 1;
    std::pair<int, int> pending{-1, -1};  // a formula whose text comes in the next STRING record
    while (depth > 0 && records.read()) {
        int row = 0, first = 0, last = 0;
        if (depth == 1 && cellOf(records, row, first, last))
            holds(row, first, last);
        switch (records.type) {
        case 0x0809:
            ++depth;
            break;
        case 0x000A:
            --depth;
            break;
        case 0x0006: {  // FORMULA
            pending = {-1, -1};
            if (depth != 1 || records.body.size() < 20)
                break;
            const std::pair<int, int> cell{int(records.u16(0)), int(records.u16(2))};
            const auto* r = reinterpret_cast<const unsigned char*>(records.body.data()) + 6;
            if (r[6] == 0xFF && r[7] == 0xFF) {
                if (r[0] == 0)
                    pending = cell;
                else if (r[0] == 1)
                    out[cell] = {r[2] ? "TRUE" : "FALSE", false};
                else if (r[0] == 2)
                    out[cell] = {errorText(r[2]), false};
                break;  // 3: an empty text
            }
            std::uint64_t bits = 0;
            for (int i = 7; i >= 0; --i)
                bits = bits << 8 | r[i];
            out[cell] = {NumberText(std::bit_cast<double>(bits)), true};
            break;
        }
        case 0x0207:  // STRING
            if (pending.first >= 0)
                out[pending] = {stringResult(records), false};
            pending = {-1, -1};
            break;
        case 0x04BC:  // SHRFMLA, ARRAY and TABLE may lie between a formula and its text
        case 0x0221:
        case 0x0236:
            break;
        default:
            pending = {-1, -1};
            break;
        }
    }
    return cells;
}

}  // namespace sheet::detail
