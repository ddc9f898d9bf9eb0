#include "controls/gridstore.h"

#include "controls/celltext.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>

#include <sys/mman.h>
#include <unistd.h>

namespace controls {

void *mapBulk(std::size_t bytes)
{
    // Aligned to a huge page and asked to be backed by huge pages, so that
    // filling 75 MB takes a few dozen faults rather than 18,000. The pages
    // are not made present here: each is cleared once, by the fault of the
    // first cell written in it.
    constexpr std::size_t huge = std::size_t(2) << 20;
    const std::size_t length = bytes + huge;
    void *raw = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const auto begin = (start + huge - 1) & ~std::uintptr_t(huge - 1);
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const auto end = (begin + bytes + page - 1) & ~std::uintptr_t(page - 1);
    if (begin > start)
        munmap(raw, begin - start);
    if (start + length > end)
        munmap(reinterpret_cast<void *>(end), start + length - end);
    void *p = reinterpret_cast<void *>(begin);
#if defined(MADV_HUGEPAGE)
    madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return p;
}

void unmapBulk(void *p, std::size_t bytes) noexcept
{
    munmap(p, bytes);
}

namespace {


std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool allDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads a run of digits as a number; false when there is none or it is too long.
bool readNumber(std::string_view &s, int &value, int maxDigits)
{
    std::size_t n = 0;
    while (n < s.size() && n < std::size_t(maxDigits) && s[n] >= '0' && s[n] <= '9')
        ++n;
    if (n == 0)
        return false;
    value = 0;
    for (std::size_t i = 0; i < n; ++i)
        value = value * 10 + (s[i] - '0');
    s.remove_prefix(n);
    return true;
}

// Days from 1899-12-30 to the given civil date.
double serialDate(int y, int m, int d)
{
    const int a = (14 - m) / 12;
    const int yy = y + 4800 - a;
    const int mm = m + 12 * a - 3;
    const long jdn = d + (153 * mm + 2) / 5 + 365L * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    return double(jdn - 2415019L);
}

enum class DateOrder { YMD, DMY, MDY };

DateOrder localeDateOrder()
{
    static const DateOrder order = [] {
        const QString f = QLocale::system().dateFormat(QLocale::ShortFormat).toLower();
        const auto y = f.indexOf(QLatin1Char('y')), m = f.indexOf(QLatin1Char('m')), d = f.indexOf(QLatin1Char('d'));
        if (y >= 0 && (m < 0 || y < m) && (d < 0 || y < d))
            return DateOrder::YMD;
        if (d >= 0 && m >= 0 && d < m)
            return DateOrder::DMY;
        return DateOrder::MDY;
    }();
    return order;
}

bool parseDate(std::string_view &s, double &days)
{
    int a = 0, b = 0, c = 0;
    if (!readNumber(s, a, 4) || s.empty() || !std::strchr("/-.", s.front()))
        return false;
    const char sep = s.front();
    s.remove_prefix(1);
    if (!readNumber(s, b, 2) || s.empty() || s.front() != sep)
        return false;
    s.remove_prefix(1);
    if (!readNumber(s, c, 4))
        return false;
    int y, m, d;
    DateOrder order = localeDateOrder();
    if (a > 31)
        order = DateOrder::YMD;
    switch (order) {
    case DateOrder::YMD: y = a; m = b; d = c; break;
    case DateOrder::DMY: d = a; m = b; y = c; break;
    default: m = a; d = b; y = c; break;
    }
    if (y < 100)
        y += y < 50 ? 2000 : 1900;
    if (m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kDays[m - 1] || (m == 2 && d == 29 && !leap))
        return false;
    days = serialDate(y, m, d);
    return true;
}

bool parseTime(std::string_view &s, double &fraction)
{
    int h = 0, mi = 0, sec = 0;
    if (!readNumber(s, h, 2) || s.empty() || s.front() != ':')
        return false;
    s.remove_prefix(1);
    if (!readNumber(s, mi, 2))
        return false;
    if (!s.empty() && s.front() == ':') {
        s.remove_prefix(1);
        if (!readNumber(s, sec, 2))
            return false;
    }
    s = trimBlanks(s);
    if (s.size() == 2 && (s[1] == 'M' || s[1] == 'm') && std::strchr("AaPp", s[0])) {
        if (h < 1 || h > 12)
            return false;
        h = h % 12 + ((s[0] == 'P' || s[0] == 'p') ? 12 : 0);
        s.remove_prefix(2);
    }
    if (h > 23 || mi > 59 || sec > 59)
        return false;
    fraction = (h * 3600 + mi * 60 + sec) / 86400.0;
    return true;
}

int compareBytes(const std::string &a, const std::string &b)
{
    const std::size_t n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

void StoreCell::assignLong(std::string_view text)
{
    release();
    std::memset(bytes_, 0, sizeof bytes_);
    if (text.size() <= 15) {
        if (!text.empty())
            std::memcpy(bytes_, text.data(), text.size());
        bytes_[15] = char(text.size());
        return;
    }
    char *p = new char[text.size()];
    std::memcpy(p, text.data(), text.size());
    const auto n = std::uint32_t(text.size());
    std::memcpy(bytes_, &p, sizeof p);
    std::memcpy(bytes_ + 8, &n, sizeof n);
    bytes_[15] = char(kHeap);
}

void GridStore::Resize(int cols, int rows)
{
    ++changes_;
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    if (cols != cols_ && rows_ > 0 && cols_ > 0) {
        std::vector<StoreCell, BulkAllocator<StoreCell>> cells(std::size_t(rows) * std::size_t(cols));
        const int keepRows = std::min(rows, rows_), keepCols = std::min(cols, cols_);
        for (int r = 0; r < keepRows; ++r)
            for (int c = 0; c < keepCols; ++c)
                cells[std::size_t(r) * std::size_t(cols) + std::size_t(c)] = std::move(cells_[at(c, r)]);
        cells_ = std::move(cells);
    } else {
        cells_.resize(std::size_t(rows) * std::size_t(cols));
    }
    cols_ = cols;
    rows_ = rows;
}

std::span<const StoreCell> GridStore::RowCells(int row) const
{
    if (row < 0 || row >= rows_)
        return {};
    return std::span<const StoreCell>(cells_.data() + at(0, row), std::size_t(cols_));
}

void GridStore::InsertRows(int at_, int count)
{
    ++changes_;
    if (count <= 0)
        return;
    at_ = std::clamp(at_, 0, rows_);
    cells_.insert(cells_.begin() + std::ptrdiff_t(at(0, at_)), std::size_t(count) * std::size_t(cols_), StoreCell());
    rows_ += count;
}

void GridStore::RemoveRows(int at_, int count)
{
    ++changes_;
    if (at_ < 0 || count <= 0 || at_ >= rows_)
        return;
    count = std::min(count, rows_ - at_);
    cells_.erase(cells_.begin() + std::ptrdiff_t(at(0, at_)), cells_.begin() + std::ptrdiff_t(at(0, at_ + count)));
    rows_ -= count;
}

void GridStore::MoveRow(int from, int to)
{
    ++changes_;
    if (from == to || from < 0 || to < 0 || from >= rows_ || to >= rows_)
        return;
    const auto row = [this](int r) { return cells_.begin() + std::ptrdiff_t(at(0, r)); };
    if (from < to)
        std::rotate(row(from), row(from + 1), row(to + 1));
    else
        std::rotate(row(to), row(from), row(from + 1));
}

void GridStore::MoveColumn(int from, int to)
{
    ++changes_;
    if (from == to || from < 0 || to < 0 || from >= cols_ || to >= cols_)
        return;
    for (int r = 0; r < rows_; ++r) {
        auto first = cells_.begin() + std::ptrdiff_t(at(0, r));
        if (from < to)
            std::rotate(first + from, first + from + 1, first + to + 1);
        else
            std::rotate(first + to, first + from, first + from + 1);
    }
}

void GridStore::ApplyRowOrder(int first, const std::vector<int> &order)
{
    ++changes_;
    // Follow the cycles of the permutation in place, one spare row as buffer.
    const std::size_t n = order.size();
    const std::size_t cols = std::size_t(cols_);
    std::vector<bool> done(n, false);
    std::vector<StoreCell> spare(cols);
    auto row = [&](std::size_t i) { return cells_.begin() + std::ptrdiff_t((std::size_t(first) + i) * cols); };
    for (std::size_t start = 0; start < n; ++start) {
        if (done[start] || std::size_t(order[start] - first) == start) {
            done[start] = true;
            continue;
        }
        std::move(row(start), row(start) + std::ptrdiff_t(cols), spare.begin());
        std::size_t cur = start;
        for (;;) {
            done[cur] = true;
            const std::size_t src = std::size_t(order[cur] - first);
            if (src == start) {
                std::move(spare.begin(), spare.end(), row(cur));
                break;
            }
            std::move(row(src), row(src) + std::ptrdiff_t(cols), row(cur));
            cur = src;
        }
    }
}

std::size_t GridStore::MemoryUsage() const
{
    constexpr std::size_t kMallocOverhead = 16;
    std::size_t total = sizeof(*this) + cells_.capacity() * sizeof(StoreCell);
    for (const StoreCell &cell : cells_)
        if (const std::size_t n = cell.heapBytes())
            total += n + kMallocOverhead;
    return total;
}

std::optional<double> ParseSortNumber(std::string_view text, char decimalSeparator)
{
    text = trimBlanks(text);
    if (text.empty())
        return std::nullopt;
    std::string buf(text);
    if (decimalSeparator != '.') {
        if (buf.find('.') != std::string::npos)
            return std::nullopt;
        std::replace(buf.begin(), buf.end(), decimalSeparator, '.');
    }
    const char *begin = buf.data();
    const char *end = buf.data() + buf.size();
    if (*begin == '+')
        ++begin;
    if (begin == end || *begin == '+' || std::strchr("iInN", *begin) || (*begin == '-' && begin + 1 < end && std::strchr("iInN", begin[1])))
        return std::nullopt;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<double> ParseSortDateTime(std::string_view text)
{
    text = trimBlanks(text);
    double days = 0, fraction = 0;
    std::string_view rest = text;
    if (parseDate(rest, days)) {
        rest = trimBlanks(rest);
        if (rest.empty())
            return days;
        if (parseTime(rest, fraction) && rest.empty())
            return days + fraction;
        return std::nullopt;
    }
    rest = text;
    if (parseTime(rest, fraction) && rest.empty())
        return fraction;
    return std::nullopt;
}

std::optional<double> ParseSortTime(std::string_view text)
{
    std::string_view rest = trimBlanks(text);
    double fraction = 0;
    if (parseTime(rest, fraction) && rest.empty())
        return fraction;
    return std::nullopt;
}

std::vector<int> SortRowOrder(const GridStore &store, int col, int first, const SortSpec &spec)
{
    const int last = store.RowCount();
    std::vector<int> order;
    if (first < 0 || first >= last)
        return order;
    order.resize(std::size_t(last - first));
    std::iota(order.begin(), order.end(), first);
    const int sign = spec.descending ? -1 : 1;

    if (spec.style == ssNumeric || spec.style == ssDateTime || spec.style == ssTime) {
        std::vector<std::optional<double>> keys(order.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::string_view cell = store.Cell(col, first + int(i));
            keys[i] = spec.style == ssNumeric    ? ParseSortNumber(cell, spec.decimalSeparator)
                      : spec.style == ssDateTime ? ParseSortDateTime(cell)
                                                 : ParseSortTime(cell);
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const auto &ka = keys[std::size_t(a - first)];
            const auto &kb = keys[std::size_t(b - first)];
            if (!ka || !kb || *ka == *kb)
                return false;
            return (*ka < *kb ? -1 : 1) * sign < 0;
        });
        return order;
    }

    std::vector<std::string> keys(order.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string_view cell = store.Cell(col, first + int(i));
        keys[i] = spec.caseSensitive ? std::string(cell) : FoldAsciiCopy(cell);
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compareBytes(keys[std::size_t(a - first)], keys[std::size_t(b - first)]) * sign < 0;
    });
    return order;
}

TSortStyle DetectColumnSortStyle(const GridStore &store, int col, int first, char decimalSeparator)
{
    bool number = true, dateTime = true, time = true;
    for (int r = first; r < store.RowCount() && (number || dateTime || time); ++r) {
        const std::string_view cell = store.Cell(col, r);
        if (number && !ParseSortNumber(cell, decimalSeparator))
            number = false;
        if (dateTime && !ParseSortDateTime(cell))
            dateTime = false;
        if (time && !ParseSortTime(cell))
            time = false;
    }
    if (number)
        return ssNumeric;
    if (dateTime)
        return ssDateTime;
    if (time)
        return ssTime;
    return ssNormal;
}

std::optional<CellPos> SearchCells(const GridStore &store, std::string_view text, bool caseSensitive,
                                   int searchCol, int startRow, bool forward)
{
    if (text.empty())
        return std::nullopt;
    const std::string needle = caseSensitive ? std::string(text) : FoldAsciiCopy(text);
    const int cols = store.ColCount();
    if (searchCol >= cols)
        return std::nullopt;
    const int firstCol = searchCol < 0 ? 0 : searchCol;
    const int lastCol = searchCol < 0 ? cols - 1 : searchCol;
    auto tryRow = [&](int r) -> std::optional<CellPos> {
        const std::span<const StoreCell> row = store.RowCells(r);
        for (int c = firstCol; c <= lastCol; ++c)
            if (ContainsBytes(row[std::size_t(c)].view(), needle, !caseSensitive))
                return CellPos{c, r};
        return std::nullopt;
    };
    if (forward) {
        for (int r = std::max(startRow, 0); r < store.RowCount(); ++r)
            if (auto hit = tryRow(r))
                return hit;
    } else {
        for (int r = std::min(startRow - 2, store.RowCount() - 1); r >= 0; --r)
            if (auto hit = tryRow(r))
                return hit;
    }
    return std::nullopt;
}

std::optional<std::string> NormalizeIntegerText(std::string_view text, char decimalSeparator)
{
    std::string s(text);
    // Blanks go one at a time, at most length-1 of them.
    std::size_t removable = s.empty() ? 0 : s.size() - 1;
    for (std::size_t i = 0; i < s.size() && removable > 0;) {
        if (s[i] == ' ') {
            s.erase(i, 1);
            --removable;
        } else {
            ++i;
        }
    }
    const std::size_t sepPos = s.find(decimalSeparator);
    if (sepPos != std::string::npos)
        s.erase(sepPos, 1);
    if (s == "-")
        return std::string("-0");
    if (s.empty())
        return s;
    // The text must be a 32-bit whole number. It comes back in its shortest
    // form, the digits padded with '0' to the count typed (so 007 stays 007),
    // a minus sign only on a negative value (so +5 becomes 5).
    const bool hasSign = s[0] == '-' || s[0] == '+';
    const std::string_view digits = hasSign ? std::string_view(s).substr(1) : std::string_view(s);
    if (digits.empty() || !allDigits(digits))
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    if (s[0] == '-')
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    std::string out = std::to_string(value < 0 ? -value : value);
    if (out.size() < digits.size())
        out.insert(0, digits.size() - out.size(), '0');
    const std::size_t signLength = value < 0 ? 1 : 0;
    if (value < 0)
        out.insert(0, 1, '-');
    if (sepPos != std::string::npos) {
        // The separator goes back among the same digits it stood between.
        const std::size_t at = sepPos == 0 ? 0 : signLength + sepPos - (hasSign ? 1 : 0);
        out.insert(std::min(at, out.size()), 1, decimalSeparator);
    }
    return out;
}

bool IntegerColumnAcceptsKey(char32_t key)
{
    return key < 32 || key == 127 || key == ' ' || key == '+' || key == '-' || key == '.' || (key >= '0' && key <= '9');
}

} // namespace controls
