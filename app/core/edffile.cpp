#include "edffile.h"

#include "corefiles.h"
#include "presetline.h"
#include "savereads.h"

#include "common/filelayer.h"
#include "common/filereplace.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>

#include <cerrno>
#include <fcntl.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

namespace orvik {

namespace {

constexpr int kTablePlanCode = 612;
constexpr int kTablePlanLast = 616;

std::string tablePlanDefault(int number)
{
    return RecordKey(kTablePlanCode, number) + "/T0\tS0\tG0";
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The data after a whole key: the line starts with key and the next character
// is not a digit; the data begins one character after the key.
bool matchWholeKey(std::string_view line, std::string_view key, std::string_view &data)
{
    if (line.size() < key.size() || line.substr(0, key.size()) != key)
        return false;
    if (line.size() > key.size() && isDigit(line[key.size()]))
        return false;
    data = line.size() > key.size() + 1 ? line.substr(key.size() + 1) : std::string_view();
    return true;
}

int hexValue(std::string_view text)
{
    if (text.empty() || text.size() > 8)
        return -1;
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || ptr != text.data() + text.size())
        return -1;
    return int(value);
}

} // namespace

std::vector<std::string_view> SplitLines(std::string_view bytes, bool stopAtEndMark)
{
    // The end mark is the text end byte of the file layer.
    static_assert(kEdfEndMark == '\x1A');
    return common::SplitLineViews(bytes, stopAtEndMark ? common::LineEnd::StopAtCtrlZ : common::LineEnd::StopAtEof);
}

EdfLines::EdfLines(const std::string &path)
{
    exists_ = corefiles::readAll(path, bytes_);
    lines_ = SplitLines(bytes_, true);
}

UnreadableLine FirstUnreadableLineIn(std::string_view bytes)
{
    const std::vector<std::string_view> lines = SplitLines(bytes, true);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        char why[160];
        if (line.size() > kLongestRecordLine) {
            std::snprintf(why, sizeof why, "it is %zu characters long; no record line is longer than %zu", line.size(),
                          kLongestRecordLine);
            return {i + 1, why};
        }
        const auto bad = std::find_if(line.begin(), line.end(),
                                      [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; });
        if (bad == line.end())
            continue;
        const size_t column = size_t(bad - line.begin()) + 1;
        if (*bad == '\0')
            std::snprintf(why, sizeof why, "it holds a NUL byte at character %zu", column);
        else
            std::snprintf(why, sizeof why, "it holds the control character 0x%02X at character %zu",
                          unsigned(static_cast<unsigned char>(*bad)), column);
        return {i + 1, why};
    }
    return {};
}

namespace {

// The job file's bytes for a look that only reads; nothing where it cannot
// be read (the open's own read says why).
std::string bytesToLookAt(const std::string &edfPath)
{
    std::string bytes;
    try {
        if (!corefiles::readAll(edfPath, bytes))
            return {};
    } catch (const EdfIoError &) {
        return {};
    }
    return bytes;
}

} // namespace

UnreadableLine FirstUnreadableLine(const std::string &edfPath) { return FirstUnreadableLineIn(bytesToLookAt(edfPath)); }

DoubledRecord FirstDoubledRecordIn(std::string_view bytes)
{
    const std::vector<std::string_view> lines = SplitLines(bytes, true);
    std::unordered_map<std::string_view, size_t> seen;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.size() < 7 || line[4] != ':' ||
            !std::all_of(line.begin(), line.begin() + 4, [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const size_t slash = line.find('/');
        const size_t tab = line.find('\t');
        if (slash == std::string_view::npos || slash == 5 || (tab != std::string_view::npos && tab < slash) ||
            !std::all_of(line.begin() + 5, line.begin() + long(slash), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::string_view key = line.substr(0, slash);
        if (const auto [it, added] = seen.emplace(key, i + 1); !added)
            return {std::string(key), it->second, i + 1};
    }
    return {};
}

DoubledRecord FirstDoubledRecord(const std::string &edfPath) { return FirstDoubledRecordIn(bytesToLookAt(edfPath)); }

std::string EdfTrailer(int model)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%4.4d", kEdfEndMark, model);
    return buf;
}

namespace {

// The model of a trailer whose end mark is at pos of bytes: 0, or 102.
int trailerModel(std::string_view bytes, size_t pos, int &model)
{
    if (pos == std::string_view::npos || pos + 4 >= bytes.size())
        return 102;
    const std::string_view digits(bytes.data() + pos + 1, 4);
    // Four ASCII digits: a sign ("-020") is no model code.
    for (char c : digits)
        if (c < '0' || c > '9')
            return 102;
    int value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + 4, value);
    if (ec != std::errc() || ptr != digits.data() + 4)
        return 102;
    model = value;
    return 0;
}

// The last kTailBytes of a file, when it is longer; empty otherwise or when
// they cannot be read (the caller then reads the whole file).
constexpr size_t kTailBytes = 65536;
std::string readTail(const std::string &fileName)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string tail;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) > kTailBytes) {
        tail.resize(kTailBytes);
        size_t got = 0;
        while (got < kTailBytes) {
            const ssize_t n = ::pread(fd, tail.data() + got, kTailBytes - got, st.st_size - off_t(kTailBytes) + off_t(got));
            if (n <= 0) {
                if (n < 0 && errno == EINTR)
                    continue;
                break;
            }
            got += size_t(n);
        }
        if (got != kTailBytes)
            tail.clear();
    }
    ::close(fd);
    return tail;
}

} // namespace

int ReadEDFStatus(int &model, const std::string &fileName)
{
    model = 0;
    // The end mark is near the end: a long file is read from its tail first.
    // The last mark found there is the last one of the whole file.
    if (corefiles::exists(fileName)) {
        const std::string tail = readTail(fileName);
        if (!tail.empty()) {
            const size_t pos = tail.rfind(kEdfEndMark, tail.size() - 4);
            if (pos != std::string::npos)
                return trailerModel(tail, pos, model);
        }
    }
    std::string bytes;
    try {
        if (!corefiles::readAll(fileName, bytes))
            return 0;
    } catch (const EdfIoError &) {
        return 102;   // there, but it cannot be read
    }
    // The last end mark up to four bytes before the end; it must leave four
    // bytes after it. A file that is only a trailer has its mark at 0.
    if (bytes.size() < 4)
        return 102;
    return trailerModel(bytes, bytes.rfind(kEdfEndMark, bytes.size() - 4), model);
}

namespace {
std::function<void(const std::string &)> &edfWrittenHook()
{
    static std::function<void(const std::string &)> hook;
    return hook;
}
} // namespace

void SetEdfWrittenHook(std::function<void(const std::string &path)> hook) { edfWrittenHook() = std::move(hook); }

void NoteEdfWritten(const std::string &path)
{
    ForgetJobFileRead(path);
    ForgetFirstJobFileRead(path);
    if (edfWrittenHook())
        edfWrittenHook()(path);
}

void WriteEdfFile(const std::string &path, const std::vector<std::string_view> &lines, int model)
{
    // The lines go out in pieces of about a megabyte: the new job file is
    // never held whole beside the lines it is made of (most often views of
    // the old one, still held).
    constexpr size_t kPiece = size_t(1) << 20;
    QString error;
    const bool written = common::ReplaceFileAtomicWith(
        corefiles::qpath(path),
        [&](const common::FilePieceWriter &put) {
            std::string out;
            out.reserve(kPiece + 64 * 1024);
            for (const std::string_view line : lines) {
                out.append(line);
                out.append("\r\n");
                if (out.size() >= kPiece) {
                    if (!put(out))
                        return false;
                    out.clear();
                }
            }
            if (model >= 0)
                out += EdfTrailer(model);
            return out.empty() || put(out);
        },
        common::kModeShared, &error);
    if (!written)
        throw EdfIoError("cannot write " + error.toStdString());   // the reason names the file
    NoteEdfWritten(path);
}

namespace {

// The first TAB followed by "S", npos when none: sixteen bytes at a time
// where the processor has SSE2 (a PLU line has a dozen TABs before its S).
size_t findTabS(std::string_view line)
{
    const char *p = line.data();
    const size_t size = line.size();
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8('\t'), s = _mm_set1_epi8('S');
    for (; i + 17 <= size; i += 16) {
        const __m128i tabs = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i)), tab);
        const __m128i next = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 1)), s);
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(tabs, next)));
        if (mask != 0)
            return i + size_t(__builtin_ctz(mask));
    }
#endif
    for (; i + 1 < size; ++i) {
        if (p[i] == '\t' && p[i + 1] == 'S')
            return i;
    }
    return std::string_view::npos;
}

// Where the S field of a 9001 or 8001 line starts and ends; false for other lines.
bool findSField(std::string_view line, size_t &from, size_t &to)
{
    if (line.size() < 6 || line[4] != ':')
        return false;
    const std::string_view code = line.substr(0, 4);
    if (code != "9001" && code != "8001")
        return false;
    from = findTabS(line);
    if (from == std::string_view::npos)
        return false;
    to = line.find('\t', from + 1);
    if (to == std::string_view::npos)
        to = line.size();
    return true;
}

} // namespace

std::string FinishEdfLine(std::string_view line)
{
    std::string out;
    AppendFinishedLine(out, line);
    out.resize(out.size() - 2);
    return out;
}

void AppendFinishedLine(std::string &out, std::string_view line)
{
    size_t from = 0, to = 0;
    if (findSField(line, from, to)) {
        out.append(line.substr(0, from));
        out.append(line.substr(to));
    } else {
        out.append(line);
    }
    out.append("\r\n");
}

std::vector<std::string> ReceivedJobLines(std::string_view data, size_t *changed)
{
    std::vector<std::string> lines;
    size_t count = 0;
    for (std::string_view view : common::SplitLineViews(data, common::LineEnd::StopAtEof)) {
        if (!view.empty() && view.front() == kEdfEndMark)
            break;
        std::string line(view);
        bool blanked = false;
        for (char &c : line)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
                c = ' ';
                blanked = true;
            }
        count += blanked ? 1 : 0;
        lines.push_back(std::move(line));
    }
    if (changed)
        *changed = count;
    return lines;
}

void FinishEdfFile(int model, const std::string &fileName)
{
    std::string bytes;
    if (!corefiles::readAll(fileName, bytes))
        return;
    const std::vector<std::string> lines = ReceivedJobLines(bytes);
    std::string out;
    out.reserve(bytes.size() + lines.size() + 8);
    for (const std::string &line : lines)
        AppendFinishedLine(out, line);
    out += EdfTrailer(model);
    corefiles::replaceAll(fileName, out);
}

namespace {

// The table-plan fill and the trailer of a job file, as FillTablePlan and
// CompleteJobFile describe them; trailerAlways adds a missing trailer even
// when no line is added.
void completeJobFile(const std::string &edfPath, int model, bool fillPlan, bool trailerAlways)
{
    std::string bytes;
    if (!corefiles::readAll(edfPath, bytes))
        return;
    int fileModel = 0;
    const bool hasTrailer = bytes.size() >= 4
                            && trailerModel(bytes, bytes.rfind(kEdfEndMark, bytes.size() - 4), fileModel) == 0;
    const std::vector<std::string_view> lines = SplitLines(bytes, true);

    // The numbers the plan lacks, by number; the last 612 line, whatever its number.
    std::string added;
    size_t lastPlan = std::string::npos;
    if (fillPlan) {
        std::vector<char> present(kTablePlanLast + 1, 0);
        TPresetDat rec;
        for (size_t i = 0; i < lines.size(); ++i) {
            ParsePresetLine(lines[i], rec);
            if (rec.FileCode != kTablePlanCode)
                continue;
            lastPlan = i;
            if (rec.RecNo >= 1 && rec.RecNo <= kTablePlanLast)
                present[size_t(rec.RecNo)] = 1;
        }
        for (int n = 1; n <= kTablePlanLast; ++n) {
            if (!present[size_t(n)])
                added += tablePlanDefault(n) + "\r\n";
        }
    }
    const bool addTrailer = !hasTrailer && (trailerAlways || !added.empty());
    if (added.empty() && !addTrailer)
        return;   // every line there, bytes and all: the file is not written

    // The new lines go after the last 612 line (after the last line when there
    // is none), past its line end; a line that has none gets one first.
    size_t at = 0;
    bool lineEnd = false;
    if (!lines.empty()) {
        const std::string_view after = lines[lastPlan != std::string::npos ? lastPlan : lines.size() - 1];
        at = size_t(after.data() - bytes.data()) + after.size();
        if (at < bytes.size() && bytes[at] == '\r') {
            ++at;
            if (at < bytes.size() && bytes[at] == '\n')
                ++at;
        } else if (at < bytes.size() && bytes[at] == '\n') {
            ++at;
        } else {
            lineEnd = !added.empty();
        }
    }
    // Without a trailer the file ends with its lines (what follows an end
    // mark is no trailer) and the trailer of model comes after them.
    const size_t end = hasTrailer ? bytes.size() : std::min(bytes.size(), bytes.find(kEdfEndMark));
    std::string out;
    out.reserve(end + added.size() + 16);
    out.append(bytes, 0, at);
    if (lineEnd)
        out += "\r\n";
    out += added;
    out.append(bytes, at, end - at);
    if (addTrailer) {
        if (!out.empty() && out.back() != '\n' && out.back() != '\r')
            out += "\r\n";
        out += EdfTrailer(model);
    }
    // The reason names the file ("... is read-only").
    QString error;
    if (!common::ReplaceFileAtomic(corefiles::qpath(edfPath), out, common::kModeShared, &error))
        throw EdfIoError(error.toLocal8Bit().toStdString());
}

} // namespace

void FillTablePlan(const std::string &edfPath, int model)
{
    completeJobFile(edfPath, model, true, false);
}

void CompleteJobFile(const std::string &edfPath, int model, bool fillPlan)
{
    completeJobFile(edfPath, model, fillPlan, true);
}

namespace {

// The records last looked up, with the file they were found in: the same
// file (device, inode, size, modification and change times) gives the same
// record again without a read.
struct FoundRecord {
    struct stat file {};
    int fileCode = 0, recNo = 0;
    std::string data;
};

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
        && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

thread_local std::vector<FoundRecord> foundRecords;

std::string readEdfRecordFrom(int fd, const std::string &edfPath, int fileCode, int recNo);

} // namespace

std::string ReadEdfRecordFrom(const std::string &edfPath, int fileCode, int recNo)
{
    // The lines as EdfLines splits them, read piece by piece through one small
    // buffer up to the record: a job of 100,000 PLUs is 30 MB, and a window
    // asks for a record or two as it opens (a PLU window the same twice).
    if (!corefiles::exists(edfPath))
        return {};
    const int fd = ::open(edfPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EdfIoError("cannot read " + edfPath);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat before {};
    const bool known = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
    if (known)
        for (const FoundRecord &f : foundRecords)
            if (f.fileCode == fileCode && f.recNo == recNo && sameFile(f.file, before))
                return f.data;
    std::string data = readEdfRecordFrom(fd, edfPath, fileCode, recNo);
    struct stat after {};
    if (known && ::fstat(fd, &after) == 0 && sameFile(before, after)) {
        if (foundRecords.size() >= 8)
            foundRecords.erase(foundRecords.begin());
        foundRecords.push_back(FoundRecord{before, fileCode, recNo, data});
    }
    return data;
}

namespace {

std::string readEdfRecordFrom(int fd, const std::string &edfPath, int fileCode, int recNo)
{
    const std::string key = RecordKey(fileCode, recNo);
    constexpr size_t kPiece = 256 * 1024;
    std::string buf;
    bool last = false;
    while (!last) {
        // buf starts at a line start; a piece is appended behind the part line kept.
        const size_t kept = buf.size();
        buf.resize(kept + kPiece);
        ssize_t n;
        do
            n = ::read(fd, buf.data() + kept, kPiece);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            throw EdfIoError("cannot read " + edfPath);
        buf.resize(kept + size_t(n));
        last = n == 0;
        if (const size_t z = buf.find(kEdfEndMark, kept); z != std::string::npos) {
            buf.resize(z);
            last = true;
        }
        // The whole lines of buf (all of it at the end of the data).
        size_t whole = buf.size();
        if (!last) {
            const size_t end = buf.find_last_of("\r\n");
            whole = end == std::string::npos ? 0 : end + 1;
        }
        const std::string_view lines(buf.data(), whole);
        // The first line that starts with the key: at the start of buf or
        // behind a line end.
        auto wholeKeyAt = [&](size_t at) {
            return lines.substr(at, key.size()) == key && (at + key.size() == lines.size() || !isDigit(lines[at + key.size()]));
        };
        size_t first = wholeKeyAt(0) ? 0 : std::string_view::npos;
        for (const char lineEnd : {'\n', '\r'}) {
            const std::string start = lineEnd + key;
            const char *const begin = lines.data();
            for (const char *p = begin; p;) {
                p = static_cast<const char *>(::memmem(p, lines.size() - size_t(p - begin), start.data(), start.size()));
                if (!p || size_t(p - begin) + 1 >= first)
                    break;
                if (wholeKeyAt(size_t(p - begin) + 1)) {
                    first = size_t(p - begin) + 1;
                    break;
                }
                ++p;
            }
        }
        if (first != std::string_view::npos) {
            const size_t end = std::min(lines.find_first_of("\r\n", first), lines.size());
            std::string_view data;
            matchWholeKey(lines.substr(first, end - first), key, data);
            return std::string(data);
        }
        buf.erase(0, whole);
    }
    return {};
}

} // namespace

int ReadSysFlagValueFrom(const std::vector<std::string> *sysFlagList, const std::string &edfPath, int n)
{
    if (sysFlagList) {
        if (n < 1 || size_t(n) > sysFlagList->size())
            return 0;
        return hexValue((*sysFlagList)[size_t(n - 1)]);
    }
    EdfLines edf(edfPath);
    if (!edf.exists())
        return -1;
    const std::string key = RecordKey(101, n);
    std::string_view data;
    for (auto line : edf) {
        if (matchWholeKey(line, key, data))
            return hexValue(data);
    }
    return 0;
}

} // namespace orvik
