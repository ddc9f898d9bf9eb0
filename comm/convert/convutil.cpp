#include "comm/convert/convutil.h"

#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "comm/services.h"
#include "common/filelayer.h"
#include "common/inifile.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

namespace varrow::convert {

int64_t toIntDef(std::string_view text, int64_t def)
{
    text = trimBlanks(text);
    if (text.empty())
        return def;
    bool negative = false;
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // At most 18 decimal or 16 hexadecimal digits: the value fits 64 bits
    // (sixteen hex digits keep their two's-complement meaning, "$FF..FF" is -1).
    if (text.empty() || text.size() > (base == 16 ? 16u : 18u))
        return def;
    uint64_t value = 0;
    for (unsigned char c : text) {
        int digit = base == 16 ? hexNibble(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0)
            return def;
        value = value * uint64_t(base) + uint64_t(digit);
    }
    return int64_t(negative ? uint64_t(0) - value : value);
}

void appendDecimal(std::string& out, uint64_t n, int minDigits)
{
    char buf[24];
    int len = 0;
    do {
        buf[len++] = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    for (int i = len; i < minDigits; ++i)
        out += '0';
    while (len > 0)
        out += buf[--len];
}

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && (unsigned char)text.front() <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && (unsigned char)text.back() <= ' ')
        text.remove_suffix(1);
    return text;
}

std::string_view stripComment(std::string_view line)
{
    while (!line.empty() && (unsigned char)line.front() <= ' ')
        line.remove_prefix(1);
    size_t semi = line.find(';');
    if (semi != std::string_view::npos)
        line = line.substr(0, semi);
    while (!line.empty() && (unsigned char)line.back() <= ' ')
        line.remove_suffix(1);
    return line;
}

std::vector<std::string> splitLines(const std::string& bytes, bool stopAtEof)
{
    return common::SplitLines(bytes, stopAtEof ? common::LineEnd::StopAtCtrlZ : common::LineEnd::StopAtEof);
}

bool fitNumberToWidth(std::string_view& value, int width)
{
    if (width <= 0 || value.size() <= size_t(width))
        return true;
    const size_t extra = value.size() - size_t(width);
    for (size_t i = 0; i < value.size(); ++i) {
        if (hexNibble(uint8_t(value[i])) < 0 || (i < extra && value[i] != '0'))
            return false;
    }
    value.remove_prefix(extra);
    return true;
}

bool fitKeyCode(common::KeyKind kind, std::string_view& value, int width)
{
    return common::KeyCodeChars(kind, value) && fitNumberToWidth(value, width);
}

bool lastLineCut(std::string_view bytes, bool stopAtEof)
{
    // A text that ends a line is whole without looking further.
    if (bytes.empty() || bytes.back() == '\n' || bytes.back() == '\r')
        return false;
    // The trailer mark, when there is one, lies near the end: look from there.
    return !(stopAtEof && ::memrchr(bytes.data(), '\x1a', bytes.size()) != nullptr);
}

MappedFile::~MappedFile()
{
    if (map_)
        ::munmap(map_, size_);
}

bool MappedFile::open(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    size_ = size_t(st.st_size);
    if (size_ > 0) {
        void* map = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (map == MAP_FAILED) {
            ::close(fd);
            size_ = 0;
            return false;
        }
        map_ = map;
        data_ = static_cast<const char*>(map);
    }
    ::close(fd);
    return true;
}

bool fileExists(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool readFileBytes(const std::string& path, std::string& bytes)
{
    bytes.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

namespace {

QString qpath(const std::string& path)
{
    return QString::fromLocal8Bit(path.data(), qsizetype(path.size()));
}

} // namespace

bool appendFileBytes(const std::string& path, const std::string& bytes)
{
    return common::AppendFileBytes(qpath(path), bytes);
}

bool replaceFileBytes(const std::string& path, const std::string& bytes)
{
    return common::ReplaceFileAtomic(qpath(path), bytes);
}

std::string makeTempFile(const std::string& folder)
{
    // The work folder (beside the library) under the folder's lock, as the
    // library's other work files: an orvik starting there meanwhile leaves
    // them alone; when it cannot be written, the user's own private folder.
    return varrow::makeTempFileIn(qpath(folder)).toLocal8Bit().toStdString();
}

std::string iniReadString(const std::string& file, std::string_view section,
                          std::string_view key, const std::string& def, int size)
{
    std::string value;
    if (file.empty()) {
        value = def;
        if (size > 0 && int(value.size()) > size - 1)
            value.resize(size_t(size - 1));
        return value;
    }
    common::IniReadString(section, key, def, size, qpath(file), value);
    return value;
}

int compareTextNoCase(std::string_view a, std::string_view b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

FoldedKey::FoldedKey(std::string_view line)
{
    // Big-endian words of folded bytes; zeros past the line's end.
    for (size_t w = 0; w < kBytes / 8; ++w) {
        uint64_t v = 0;
        for (size_t k = 0; k < 8; ++k) {
            const size_t at = w * 8 + k;
            unsigned char c = at < line.size() ? static_cast<unsigned char>(line[at]) : 0;
            if (c >= 'a' && c <= 'z')
                c = static_cast<unsigned char>(c - 32);
            v = (v << 8) | c;
        }
        words[w] = v;
    }
}

bool FoldedKey::less(const FoldedKey& ka, std::string_view a, const FoldedKey& kb, std::string_view b)
{
    for (size_t w = 0; w < kBytes / 8; ++w) {
        // A word differs in a byte both lines have, or where one line has
        // ended and the other has a byte other than zero: either way the
        // shorter or smaller line comes first, as the full compare says.
        if (ka.words[w] != kb.words[w])
            return ka.words[w] < kb.words[w];
    }
    // Equal keys: when both lines fill the key, their first bytes are equal
    // and only the rest decides; otherwise (zeros against an end) the whole.
    if (a.size() >= kBytes && b.size() >= kBytes)
        return compareTextNoCase(a.substr(kBytes), b.substr(kBytes)) < 0;
    return compareTextNoCase(a, b) < 0;
}

void sortLinesNoCase(std::vector<std::string>& lines)
{
    std::vector<FoldedKey> keys(lines.size());
    std::vector<uint32_t> order(lines.size());
    for (uint32_t i = 0; i < lines.size(); ++i) {
        keys[i] = FoldedKey(lines[i]);
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return FoldedKey::less(keys[a], lines[a], keys[b], lines[b]);
    });
    std::vector<std::string> sorted;
    sorted.reserve(lines.size());
    for (uint32_t i : order)
        sorted.push_back(std::move(lines[i]));
    lines.swap(sorted);
}

} // namespace varrow::convert
