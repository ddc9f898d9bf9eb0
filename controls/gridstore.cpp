/*
 * Keeps a grid's text as one compact block per row: a head, the end offset of every cell, then the
 * cells' bytes laid end to end. Single writes go into the row's block where they fit and otherwise
 * build a new one through Make; loading through FillRow lays rows in large shared blocks that are
 * reference counted. Rows may also be laid later, so operations that need the whole store wait for
 * them first. Cells are handed out as views into a row's block and hold only until that row is
 * written again. Sorting, searching and integer input checks work on top of those views.
 */
#include "controls/gridstore.h"

#include "controls/celltext.h"
#include "common/memoryhints.h"

#include <QLocale>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>

#include <malloc.h>
#include <sys/mman.h>

namespace controls {

namespace {


std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Empty text is refused, so a true result also promises at least one digit.
bool allDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads a run of digits as a number; false when there is none or it is too long.
bool readNumber(std::string_view &s, int &value, int maxDigits)
{
    // Takes at most maxDigits digits and leaves what follows in s: with 4, "12345" gives 1234 and
    // leaves "5" for the caller to look at. The callers pass 2 or 4, so value can't overflow. When
    // there is no digit, s and value stay as they were.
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
    // The year is counted from March, so that a leap day falls at its end: January and February (a
    // = 1) become months 10 and 11 of the year before. For 1900-01-01, yy is 6699, mm is 10 and
    // jdn is 2415021, which gives 2.
    const int a = (14 - m) / 12;
    const int yy = y + 4800 - a;
    const int mm = m + 12 * a - 3;
    const long jdn = d + (153 * mm + 2) / 5 + 365L * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    return double(jdn - 2415019L);
}

enum class DateOrder { YMD, DMY, MDY };

DateOrder localeDateOrder()
{
    // Worked out on the first call and kept, so a later change of the system locale has no effect
    // on how dates are read. A pattern that starts with neither the year nor a day ahead of the
    // month counts as MDY.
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

// Moves s past the date and leaves what follows for the caller. On failure s may already be partly
// consumed, so a caller that wants to try something else must start again from its own copy.
bool parseDate(std::string_view &s, double &days)
{
    int a = 0, b = 0, c = 0;
    if (!readNumber(s, a, 4) || s.empty() || !std::strchr("/-.", s.front()))
        return false;
    // The second separator must be the same as the first: 2024/1-5 is refused.
    const char sep = s.front();
    s.remove_prefix(1);
    if (!readNumber(s, b, 2) || s.empty() || s.front() != sep)
        return false;
    s.remove_prefix(1);
    if (!readNumber(s, c, 4))
        return false;
    int y, m, d;
    DateOrder order = localeDateOrder();
    // A first number above 31 can be neither day nor month, so it is the year whatever the locale
    // says.
    if (a > 31)
        order = DateOrder::YMD;
    switch (order) {
    case DateOrder::YMD: y = a; m = b; d = c; break;
    case DateOrder::DMY: d = a; m = b; y = c; break;
    default: m = a; d = b; y = c; break;
    }
    // Two-digit years below 50 fall in the 2000s and the others in the 1900s: 49 becomes 2049, 50
    // becomes 1950.
    if (y < 100)
        y += y < 50 ? 2000 : 1900;
    // The month has to be checked before it is used as an index into kDays below.
    if (m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // kDays allows 29 days in February, so the leap year is tested apart: 29 February passes for
    // 2000 but not for 1900.
    if (d > kDays[m - 1] || (m == 2 && d == 29 && !leap))
        return false;
    days = serialDate(y, m, d);
    return true;
}

// Reads h:mm or h:mm:ss with an optional AM or PM, as a fraction of a day. Like parseDate it moves
// s along, and the callers demand that nothing is left over.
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
        // The remainder turns hour 12 into 0 before the afternoon's 12 is added: 12 AM gives 0, 12
        // PM gives 12 and 6 PM gives 18.
        h = h % 12 + ((s[0] == 'P' || s[0] == 'p') ? 12 : 0);
        s.remove_prefix(2);
    }
    if (h > 23 || mi > 59 || sec > 59)
        return false;
    // 18:00:00 is 64800 seconds, hence 0.75.
    fraction = (h * 3600 + mi * 60 + sec) / 86400.0;
    return true;
}

// Bytes compare as unsigned values, and where one text is the beginning of the other the shorter
// comes first: "ab" before "abc".
int compareBytes(const std::string &a, const std::string &b)
{
    const std::size_t n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

// Rows filled cell by cell are given room to grow into; a write that needs
// more makes the block anew with room for half as much again.
namespace {

// The fixed 16 gives even an empty row room to grow: 0 bytes used get 16, 100 get 166.
std::size_t grownRoom(std::size_t used)
{
    return used + used / 2 + 16;
}

// Under the address checker a write that changes a cell's length always makes
// the row's block anew, so that a view of the row's cells kept across it is
// caught where it is read.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreshBlockOnEveryGrowth = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kFreshBlockOnEveryGrowth = true;
#else
constexpr bool kFreshBlockOnEveryGrowth = false;
#endif
#else
constexpr bool kFreshBlockOnEveryGrowth = false;
#endif

// The rows of a table read at once are laid one after another in shared
// blocks of 2 MB, each its own mapping backed by a huge page where the system
// has one free (common::OfferHugePages): reading 100,000 rows then costs a
// few dozen page faults rather than tens of thousands, and no allocator lock
// is taken per row. A block counts the rows laid in it (and the reader still
// laying rows there) and is given back as the last of them goes; a row
// written anew later moves to the heap.
constexpr std::size_t kBulkBlock = std::size_t(2) << 20;

// Sits at the very start of its block. refs begins at 1 for the thread that lays rows there; it is
// atomic because rows can be released on other threads, while used is touched only by the laying
// thread. used counts from the block's start and so includes this head.
struct BulkHead {
    std::atomic<std::size_t> refs{1};
    std::size_t used = 0;
};

void *mapBulkBlock()
{
    // Twice the size mapped, then cut to the aligned block inside it, so that
    // a row's block is found from the row's address.
    const std::size_t length = 2 * kBulkBlock;
    void *raw = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    // Rounds up to the next multiple of 2 MB. A mapping that starts at 5 MB gets begin at 6 MB,
    // and 1 MB is cut off on either side; one that is already aligned loses only its upper 2 MB.
    const auto begin = (start + kBulkBlock - 1) & ~std::uintptr_t(kBulkBlock - 1);
    if (begin > start)
        munmap(raw, begin - start);
    if (start + length > begin + kBulkBlock)
        munmap(reinterpret_cast<void *>(begin + kBulkBlock), start + length - begin - kBulkBlock);
    void *p = reinterpret_cast<void *>(begin);
    common::OfferHugePages(p, kBulkBlock);
    return p;
}

void dropBulk(BulkHead *block) noexcept
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last holder. The
    // acquire and release order makes what other threads did with their rows complete before the
    // block is unmapped.
    if (block && block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~BulkHead();
        munmap(block, kBulkBlock);
    }
}

// The block this thread lays rows in.
struct BulkCursor {
    BulkHead *block = nullptr;
    // When the thread ends only its own reference goes; rows still alive keep the block mapped
    // until the last of them is released.
    ~BulkCursor() { dropBulk(block); }
};
thread_local BulkCursor bulkCursor;

} // namespace

// Returns null when the row should go to the heap instead, which Make then does. Rows above 256 KB
// are turned away, which also bounds the space left unused at the end of a block when the next row
// doesn't fit.
void *PackedRow::bulkAllocate(std::size_t bytes)
{
    if (kFreshBlockOnEveryGrowth || bytes > kBulkBlock / 8)
        return nullptr;
    // Rounded up to a multiple of 8 (13 becomes 16), so that the next row's head starts aligned as
    // well.
    bytes = (bytes + 7) & ~std::size_t(7);
    BulkHead *&block = bulkCursor.block;
    if (!block || block->used + bytes > kBulkBlock) {
        dropBulk(block);
        block = new (mapBulkBlock()) BulkHead;
        // The first row starts past the block's head, at the next multiple of 64.
        block->used = (sizeof(BulkHead) + 63) & ~std::size_t(63);
    }
    void *p = reinterpret_cast<char *>(block) + block->used;
    block->used += bytes;
    // Taken for the row being handed out and given back by bulkRelease. Relaxed order is enough,
    // since the thread's own reference keeps the block alive meanwhile.
    block->refs.fetch_add(1, std::memory_order_relaxed);
    return p;
}

// Clearing the low 21 bits of the row's address gives the start of its 2 MB block, where the
// BulkHead lies. This holds only for rows from bulkAllocate; a heap row would lead to a
// meaningless address.
void PackedRow::bulkRelease(void *row) noexcept
{
    dropBulk(reinterpret_cast<BulkHead *>(reinterpret_cast<std::uintptr_t>(row) & ~std::uintptr_t(kBulkBlock - 1)));
}

PackedRow::PackedRow(const PackedRow &other)
{
    *this = other;
}

PackedRow &PackedRow::operator=(const PackedRow &other)
{
    if (this == &other)
        return *this;
    // A row without a block has no text, so copying it only means letting go of this row's own
    // block. Otherwise the cells are laid anew by Make, and neither row depends on the other's
    // memory afterwards.
    if (!other.block_) {
        release();
        return *this;
    }
    std::vector<std::string_view> texts(std::size_t(other.Cols()));
    for (int c = 0; c < other.Cols(); ++c)
        texts[std::size_t(c)] = other.Cell(c);
    *this = Make(other.Cols(), texts);
    return *this;
}

// Builds a row from scratch. Texts beyond cols are dropped and missing ones read as empty. With no
// text at all the result has no block, except for Kind::Slack, which gets one to grow into.
PackedRow PackedRow::Make(int cols, std::span<const std::string_view> texts, Kind kind)
{
    const bool slack = kind == Kind::Slack;
    PackedRow row;
    if (cols <= 0)
        return row;
    const std::size_t n = std::min(texts.size(), std::size_t(cols));
    std::size_t used = 0;
    for (std::size_t i = 0; i < n; ++i)
        used += texts[i].size();
    if (used == 0 && !slack)
        return row;
    // The limit is half the 32-bit range, so that the half as much again added by grownRoom still
    // fits the 32-bit room and offsets.
    if (used > std::numeric_limits<std::uint32_t>::max() / 2)
        throw std::bad_alloc();
    std::size_t room = slack ? grownRoom(used) : used;
    // The offset width follows the room and not the bytes used, so a row can fill its room without
    // its offsets having to widen. A slack row of 50,000 bytes gets room for 75,016, hence 4-byte
    // offsets.
    const bool wide = room > 0xFFFF;
    const std::size_t ends = std::size_t(cols) * (wide ? 4 : 2);
    void *block = kind == Kind::Bulk ? bulkAllocate(sizeof(Head) + ends + room) : nullptr;
    const bool inBulk = block != nullptr;
    if (!inBulk) {
        block = std::malloc(sizeof(Head) + ends + room);
        if (!block)
            throw std::bad_alloc();
        // What the allocator gave beyond the size asked for is room too.
        room = malloc_usable_size(block) - sizeof(Head) - ends;
        // Two-byte offsets can't point past 0xFFFF, so surplus memory beyond that must not be
        // counted as room.
        if (!wide)
            room = std::min<std::size_t>(room, 0xFFFF);
    }
    row.block_ = static_cast<char *>(block);
    Head *h = row.head();
    h->room = std::uint32_t(room);
    // The flag shares the field with the column count and tells release whether to free the block
    // or to hand it to bulkRelease. Room and columns must both be set before lay, which finds its
    // way through the head.
    h->cols = std::uint32_t(cols) | (inBulk ? kInBulk : 0);
    row.lay(texts.first(n));
    return row;
}

// Writes the texts from the front and the end offset after each: "ab", "", "cde" in a row of four
// columns give the ends 2, 2, 5, 5. The block must have room for them, and the texts must not lie
// in the area written, because memcpy doesn't allow overlap.
void PackedRow::lay(std::span<const std::string_view> texts)
{
    char *out = text();
    const auto write = [&](auto *ends) {
        std::uint32_t at = 0;
        for (std::size_t c = 0; c < texts.size(); ++c) {
            if (!texts[c].empty())
                std::memcpy(out + at, texts[c].data(), texts[c].size());
            at += std::uint32_t(texts[c].size());
            ends[c] = decltype(+ends[c])(at);
        }
        // Columns without a text repeat the last end, which makes them read as empty.
        for (std::size_t c = texts.size(); c < std::size_t(Cols()); ++c)
            ends[c] = decltype(+ends[c])(at);
    };
    if (head()->wide())
        write(reinterpret_cast<std::uint32_t *>(head() + 1));
    else
        write(reinterpret_cast<std::uint16_t *>(head() + 1));
}

// Fills the whole of out: cells the row doesn't have become empty views. The others point into the
// row's block and are void once the row is rewritten or released.
void PackedRow::Views(std::span<std::string_view> out) const
{
    const std::size_t own = std::min(out.size(), std::size_t(Cols()));
    const auto read = [&](const auto *ends) {
        const char *t = text();
        std::uint32_t begin = 0;
        for (std::size_t c = 0; c < own; ++c) {
            out[c] = std::string_view(t + begin, ends[c] - begin);
            begin = ends[c];
        }
    };
    if (!block_)
        ;
    else if (head()->wide())
        read(reinterpret_cast<const std::uint32_t *>(head() + 1));
    else
        read(reinterpret_cast<const std::uint16_t *>(head() + 1));
    for (std::size_t c = own; c < out.size(); ++c)
        out[c] = std::string_view();
}

// The offset just past the cell's last byte; the cell begins at the end of the one before it, or
// at 0 for column 0. The row must have a block and col must be one of its columns.
std::uint32_t PackedRow::end(int col) const
{
    if (head()->wide())
        return reinterpret_cast<const std::uint32_t *>(head() + 1)[col];
    return reinterpret_cast<const std::uint16_t *>(head() + 1)[col];
}

// The value must not exceed the row's room, since the narrow form would cut it to 16 bits.
void PackedRow::setEnd(int col, std::uint32_t value)
{
    if (head()->wide())
        reinterpret_cast<std::uint32_t *>(head() + 1)[col] = value;
    else
        reinterpret_cast<std::uint16_t *>(head() + 1)[col] = std::uint16_t(value);
}

// Returns false, with the row untouched, when the value can't be written into the present block;
// Assign then builds a new one.
bool PackedRow::assignInPlace(int col, std::string_view value)
{
    const std::uint32_t begin = col ? end(col - 1) : 0;
    const std::uint32_t oldEnd = end(col);
    const std::size_t oldSize = oldEnd - begin;
    // With the length unchanged no offset moves. memmove is used because the value may be a view
    // of this same row.
    if (value.size() == oldSize) {
        if (oldSize)
            std::memmove(text() + begin, value.data(), oldSize);
        return true;
    }
    if (kFreshBlockOnEveryGrowth)
        return false;
    const std::uint32_t total = used();
    const std::size_t newUsed = total - oldSize + value.size();
    // A value taken from this very row is copied as the block is made anew.
    const char *blockEnd = block_ + sizeof(Head) + endsBytes() + head()->room;
    if (newUsed > head()->room || (value.data() >= block_ && value.data() < blockEnd))
        return false;
    char *t = text();
    // The cells behind must move before the value is written, or a longer value would overwrite
    // them. Setting column 1 of "ab", "cd", "e" to "xyz" moves "e" from offset 4 to 5, and the
    // ends 2, 4, 5 become 2, 5, 6.
    std::memmove(t + begin + value.size(), t + oldEnd, total - oldEnd);
    if (!value.empty())
        std::memcpy(t + begin, value.data(), value.size());
    // Signed, because a shorter value pulls the following ends back.
    const auto delta = std::int64_t(value.size()) - std::int64_t(oldSize);
    for (int c = col; c < Cols(); ++c)
        setEnd(c, std::uint32_t(std::int64_t(end(c)) + delta));
    return true;
}

// Tries the present block first and otherwise rebuilds the row with slack, so that further writes
// to it can stay in place. A column outside 0 to cols - 1 is ignored.
void PackedRow::Assign(int cols, int col, std::string_view value)
{
    if (col < 0 || col >= cols)
        return;
    if (block_ && col < Cols() && assignInPlace(col, value))
        return;
    // Writing nothing to a row without text leaves it without a block.
    if (!block_ && value.empty())
        return;
    // A row wider than cols keeps its extra cells.
    const int n = std::max(cols, Cols());
    // Rows of up to 64 cells get by without allocating memory for the views.
    std::string_view few[64];
    std::vector<std::string_view> many;
    std::string_view *texts = few;
    if (n > 64) {
        many.resize(std::size_t(n));
        texts = many.data();
    }
    Views(std::span<std::string_view>(texts, std::size_t(n)));
    texts[col] = value;
    // The old block stays until the new one holds its texts (value may lie in it).
    PackedRow made = Make(n, std::span<const std::string_view>(texts, std::size_t(n)), Kind::Slack);
    *this = std::move(made);
}

// Replaces the whole row. When the width is the same and the texts fit, the block is reused,
// including one in shared bulk memory; otherwise Make builds the new block before the old one is
// let go, so the texts may be views of this row.
void PackedRow::AssignAll(int cols, std::span<const std::string_view> texts)
{
    if (cols <= 0) {
        release();
        return;
    }
    const std::size_t n = std::min(texts.size(), std::size_t(cols));
    std::size_t used = 0, inside = 0;
    const char *const first = block_;
    const char *const last = block_ ? block_ + sizeof(Head) + endsBytes() + head()->room : nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        used += texts[i].size();
        if (texts[i].data() >= first && texts[i].data() < last)
            inside += texts[i].size();
    }
    // Written over the block where the row keeps its width and its room
    // holds the texts; texts taken from the block itself copied aside first.
    if (kFreshBlockOnEveryGrowth || !block_ || Cols() != cols || used > head()->room) {
        *this = Make(cols, texts);
        return;
    }
    thread_local std::string aside;
    aside.clear();
    // The reservation is needed for correctness: the views made below point into aside, and an
    // append that reallocated it would leave the earlier ones dangling. inside is exactly the
    // number of bytes that will be appended.
    aside.reserve(inside);
    thread_local std::vector<std::string_view> moved;
    // The list of views is copied because some are redirected to aside, and the caller's list must
    // stay unchanged.
    moved.assign(texts.begin(), texts.begin() + std::ptrdiff_t(n));
    if (inside)
        for (std::string_view &t : moved)
            if (t.data() >= first && t.data() < last) {
                const std::size_t at = aside.size();
                aside.append(t);
                t = std::string_view(aside.data() + at, t.size());
            }
    lay(moved);
}

std::size_t PackedRow::ByteCount() const
{
    return block_ ? sizeof(Head) + endsBytes() + used() : 0;
}

// Counts the memory taken, slack included, where ByteCount counts only the bytes in use. A row in
// a shared block is charged for its own part of it.
std::size_t PackedRow::HeapBytes() const
{
    if (!block_)
        return 0;
    if (head()->cols & kInBulk)
        return sizeof(Head) + endsBytes() + head()->room;
    // The allocator's own header beside what it hands out.
    return malloc_usable_size(block_) + sizeof(std::size_t);
}

// Leaves block_ null, so releasing twice does no harm; free accepts null for a row without a
// block.
void PackedRow::release() noexcept
{
    if (block_ && (head()->cols & kInBulk))
        bulkRelease(block_);
    else
        std::free(block_);
    block_ = nullptr;
}

// Begins collecting one row's cells; the column count is taken from the store here. With keep,
// columns that are never set take their text from this row of the store when Finish runs.
void RowWriter::Start(const GridStore &store, int row, bool keep)
{
    text_.clear();
    cells_.assign(std::size_t(std::max(store.ColCount(), 0)), Cell());
    keep_ = keep;
    row_ = row;
}

void RowWriter::Set(int col, std::string_view text)
{
    if (col < 0 || std::size_t(col) >= cells_.size())
        return;
    // The place is kept as an offset because text_ may move in memory as it grows. Setting a
    // column twice lets the later text win; the earlier bytes merely stay in the buffer until the
    // next Start.
    cells_[std::size_t(col)] = {true, std::uint32_t(text_.size()), std::uint32_t(text.size())};
    text_.append(text);
}

// Turns the offsets into views, now that text_ no longer grows, and hands the row over. Kept cells
// are read from the row given to Start, which may differ from the one written. fill chooses
// FillRow, with its shared blocks and no change count, over SetRow.
void RowWriter::Finish(GridStore &store, int row, bool fill)
{
    views_.resize(cells_.size());
    if (keep_)
        store.Row(row_).Views(views_);
    for (std::size_t c = 0; c < cells_.size(); ++c) {
        const Cell &cell = cells_[c];
        if (cell.set)
            views_[c] = std::string_view(text_.data() + cell.at, cell.size);
        else if (!keep_)
            views_[c] = std::string_view();
    }
    if (fill)
        store.FillRow(row, views_);
    else
        store.SetRow(row, views_);
}

GridStore::GridStore(const GridStore &other)
{
    // Rows still to be laid are awaited in the source first, so the copy starts out complete and
    // with nothing pending.
    other.AwaitRows();
    cols_ = other.cols_;
    rows_ = other.rows_;
    changes_ = other.changes_;
    packed_ = other.packed_;
}

GridStore::GridStore(GridStore &&other) noexcept
{
    // The pending work has to end before packed_ is taken away from under it. The source is left
    // as an empty 0 by 0 store with its change count raised.
    other.AwaitRows();
    cols_ = std::exchange(other.cols_, 0);
    rows_ = std::exchange(other.rows_, 0);
    changes_ = other.changes_++;
    packed_ = std::move(other.packed_);
    other.packed_.clear();
}

GridStore &GridStore::operator=(const GridStore &other)
{
    // The copy is made in full before this store is touched, so a failed allocation leaves the old
    // contents in place.
    if (this != &other)
        *this = GridStore(other);
    return *this;
}

GridStore &GridStore::operator=(GridStore &&other) noexcept
{
    if (this == &other)
        return *this;
    AwaitRows();
    other.AwaitRows();
    cols_ = std::exchange(other.cols_, 0);
    rows_ = std::exchange(other.rows_, 0);
    // Goes above both counts, so that a count remembered from either store no longer matches: 7
    // and 3 give 8.
    changes_ = std::max(changes_, other.changes_) + 1;
    ++other.changes_;
    packed_ = std::move(other.packed_);
    other.packed_.clear();
    return *this;
}

// Announces that the rows from this one on are still being laid; settle is run before they are
// needed. Only one such announcement can be held, hence the wait for an earlier one.
void GridStore::LayLater(int from, std::function<void()> settle)
{
    AwaitRows();
    pendingFrom_ = std::max(from, 0);
    settle_ = std::move(settle);
}

void GridStore::settle() const
{
    // Marked laid first: settle may read the rows itself.
    std::function<void()> wait = std::move(settle_);
    // A moved-from std::function has no specified state, so it is emptied explicitly.
    settle_ = nullptr;
    pendingFrom_ = kNoneLaidLater;
    if (wait)
        wait();
}

void GridStore::Resize(int cols, int rows)
{
    AwaitRows();
    ++changes_;
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    packed_.resize(std::size_t(rows));
    // Rows wider than the new count lose their last cells; narrower rows read
    // empty past their own cells, so a wider count changes no row.
    if (cols < cols_) {
        std::vector<std::string_view> texts;
        for (PackedRow &row : packed_) {
            // Only rows that really lose cells are rebuilt. The views in texts point into the old
            // block, which is replaced only after Make has copied them.
            if (row.Cols() <= cols)
                continue;
            texts.resize(std::size_t(cols));
            for (int c = 0; c < cols; ++c)
                texts[std::size_t(c)] = row.Cell(c);
            row = PackedRow::Make(cols, texts);
        }
    }
    cols_ = cols;
    rows_ = rows;
}

void GridStore::SetRow(int row, std::span<const std::string_view> texts)
{
    // Rows before pendingFrom_ can be written without waiting for the rest to be laid.
    if (row >= pendingFrom_)
        settle();
    if (row < 0 || row >= rows_)
        return;
    packed_[std::size_t(row)].AssignAll(cols_, texts.first(std::min(texts.size(), std::size_t(cols_))));
    ++changes_;
}

// Neither waits for pending rows nor raises the change count, so the work that lays the pending
// rows can call it without waiting for itself. The row must already exist, as Resize makes it.
void GridStore::FillRow(int row, std::span<const std::string_view> texts)
{
    if (row < 0 || row >= rows_)
        return;
    packed_[std::size_t(row)] =
        PackedRow::Make(cols_, texts.first(std::min(texts.size(), std::size_t(cols_))), PackedRow::Kind::Bulk);
}

void GridStore::InsertRows(int at_, int count)
{
    AwaitRows();
    ++changes_;
    if (count <= 0)
        return;
    // A position past the end appends, and a negative one inserts at the top.
    at_ = std::clamp(at_, 0, rows_);
    packed_.insert(packed_.begin() + at_, std::size_t(count), PackedRow());
    rows_ += count;
}

void GridStore::RemoveRows(int at_, int count)
{
    AwaitRows();
    ++changes_;
    if (at_ < 0 || count <= 0 || at_ >= rows_)
        return;
    // Removal stops at the last row: 5 rows from row 8 of 10 remove 2.
    count = std::min(count, rows_ - at_);
    packed_.erase(packed_.begin() + at_, packed_.begin() + at_ + count);
    rows_ -= count;
}

void GridStore::MoveRow(int from, int to)
{
    AwaitRows();
    ++changes_;
    if (from == to || from < 0 || to < 0 || from >= rows_ || to >= rows_)
        return;
    const auto row = [this](int r) { return packed_.begin() + r; };
    // The rows between the two places shift by one. Moving row 1 to 3 in A B C D gives A C D B;
    // moving row 3 to 1 gives A D B C.
    if (from < to)
        std::rotate(row(from), row(from + 1), row(to + 1));
    else
        std::rotate(row(to), row(from), row(from + 1));
}

void GridStore::MoveColumn(int from, int to)
{
    AwaitRows();
    ++changes_;
    if (from == to || from < 0 || to < 0 || from >= cols_ || to >= cols_)
        return;
    std::vector<std::string_view> texts(static_cast<std::size_t>(cols_));
    for (PackedRow &row : packed_) {
        if (!row.Bytes())
            continue;
        // Read at the store's full width, so a narrower row is filled up with empty cells before
        // the rotation and can receive text in any column.
        for (int c = 0; c < cols_; ++c)
            texts[std::size_t(c)] = row.Cell(c);
        if (from < to)
            std::rotate(texts.begin() + from, texts.begin() + from + 1, texts.begin() + to + 1);
        else
            std::rotate(texts.begin() + to, texts.begin() + from, texts.begin() + from + 1);
        row = PackedRow::Make(cols_, texts);
    }
}

// order[i] is the old number of the row that goes to first + i, the form SortRowOrder returns. It
// must name every row from first to first + order.size() - 1 exactly once: with first 1 and order
// 3, 1, 2, old row 3 becomes row 1. The rows pass through moved because a target place may still
// hold a row that is yet to be moved.
void GridStore::ApplyRowOrder(int first, const std::vector<int> &order)
{
    AwaitRows();
    ++changes_;
    // Rows are moved as their blocks' pointers: each row moves once.
    std::vector<PackedRow> moved(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        moved[i] = std::move(packed_[std::size_t(order[i])]);
    std::move(moved.begin(), moved.end(), packed_.begin() + first);
}

std::size_t GridStore::MemoryUsage() const
{
    AwaitRows();
    // The vector's whole capacity is counted, including places no row uses.
    std::size_t total = sizeof(*this) + packed_.capacity() * sizeof(PackedRow);
    for (const PackedRow &row : packed_)
        total += row.HeapBytes();
    return total;
}

std::optional<double> ParseSortNumber(std::string_view text, char decimalSeparator)
{
    text = trimBlanks(text);
    if (text.empty())
        return std::nullopt;
    std::string buf(text);
    if (decimalSeparator != '.') {
        // With another separator, a point would look like the decimal sign after the replacement
        // below, so "1.5" is refused where the separator is a comma.
        if (buf.find('.') != std::string::npos)
            return std::nullopt;
        std::replace(buf.begin(), buf.end(), decimalSeparator, '.');
    }
    const char *begin = buf.data();
    const char *end = buf.data() + buf.size();
    // from_chars doesn't accept a leading plus sign, so it is skipped here.
    if (*begin == '+')
        ++begin;
    // from_chars would read words such as "inf" and "nan" as numbers; a cell holding one is meant
    // to count as text.
    if (begin == end || *begin == '+' || std::strchr("iInN", *begin) || (*begin == '-' && begin + 1 < end && std::strchr("iInN", begin[1])))
        return std::nullopt;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text must be a number within range: both "12abc" and "1e999" give no value.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// Accepts a date, a date with a time, or a time alone, counted in days: "1900-01-01 12:00" gives
// 2.5.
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
    // The failed parseDate may have consumed part of rest, so the time is read from the full text
    // again.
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

// Returns the row numbers from first to the last row in sorted order and leaves the store as it
// is; ApplyRowOrder does the moving. A first row outside the store gives an empty list.
std::vector<int> SortRowOrder(const GridStore &store, int col, int first, const SortSpec &spec)
{
    const int last = store.RowCount();
    std::vector<int> order;
    if (first < 0 || first >= last)
        return order;
    order.resize(std::size_t(last - first));
    std::iota(order.begin(), order.end(), first);
    // The comparison is turned round rather than the finished list, so rows with equal keys keep
    // their order when sorting downwards too.
    const int sign = spec.descending ? -1 : 1;

    if (spec.style == ssNumeric || spec.style == ssDateTime || spec.style == ssTime) {
        // Keys are worked out once per row and not at every comparison. They stay in the original
        // row order, so row r is found at r - first throughout the sort.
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
        // Without case sensitivity only ASCII letters are folded; other bytes compare as they are.
        keys[i] = spec.caseSensitive ? std::string(cell) : FoldAsciiCopy(cell);
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compareBytes(keys[std::size_t(a - first)], keys[std::size_t(b - first)]) * sign < 0;
    });
    return order;
}

// A style survives only if every cell from first on can be read in it. One empty cell therefore
// makes the column ssNormal, while a column without rows comes out as ssNumeric because nothing
// speaks against it.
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
    // A negative searchCol searches all columns, from left to right whichever way the rows are
    // gone through.
    const int firstCol = searchCol < 0 ? 0 : searchCol;
    const int lastCol = searchCol < 0 ? cols - 1 : searchCol;
    auto tryRow = [&](int r) -> std::optional<CellPos> {
        const RowView row = store.Row(r);
        for (int c = firstCol; c <= lastCol; ++c)
            if (ContainsBytes(row[c], needle, !caseSensitive))
                return CellPos{c, r};
        return std::nullopt;
    };
    if (forward) {
        for (int r = std::max(startRow, 0); r < store.RowCount(); ++r)
            if (auto hit = tryRow(r))
                return hit;
    } else {
        // Forward starts at startRow itself, backward two rows above it. With startRow 6 the
        // search goes 6, 7 and on, or 4, 3 and on, and row 5 is passed over both ways. Neither
        // direction wraps around.
        for (int r = std::min(startRow - 2, store.RowCount() - 1); r >= 0; --r)
            if (auto hit = tryRow(r))
                return hit;
    }
    return std::nullopt;
}

// Returns the text to keep, or nothing when it must be refused. Empty text is accepted and stays
// empty.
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
    // Only the first separator is taken out; a second one fails the digit check below.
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
    // Read in 64 bits, so that -2147483648 can be negated and compared with the 32-bit limits
    // without overflow. Longer digit runs already fail in from_chars.
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    if (s[0] == '-')
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    std::string out = std::to_string(value < 0 ? -value : value);
    // "-007" has the value -7, written as "7", padded to "007" and given its sign back below.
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

// Judges a single key without its place in the text: "5-5" passes key by key and is refused only
// by NormalizeIntegerText. Control characters are let through as well as the characters of a
// number.
bool IntegerColumnAcceptsKey(char32_t key)
{
    return key < 32 || key == 127 || key == ' ' || key == '+' || key == '-' || key == '.' || (key >= '0' && key <= '9');
}

} // namespace controls
