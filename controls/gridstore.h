#pragma once
// The row store behind the grids: the byte cells of all rows in one vector,
// row after row (no allocation per row), row 0 the heading row. Sorting, searching and the integer-column normalisation work on
// it without a widget.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace controls {

enum TSortStyle { ssAutomatic, ssNormal, ssNumeric, ssExtended, ssDateTime, ssTime };
enum TSortDirection { sdAscending, sdDescending };
enum TInputDataType { dtString, dtInteger };

// One cell in 16 bytes: up to 15 bytes kept inside, longer texts on the heap.
// Half the size of a std::string, which matters at millions of cells.
class StoreCell {
public:
    StoreCell() noexcept { std::memset(bytes_, 0, sizeof bytes_); }
    StoreCell(const StoreCell &other) : StoreCell() { assign(other.view()); }
    StoreCell(StoreCell &&other) noexcept
    {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        std::memset(other.bytes_, 0, sizeof other.bytes_);
    }
    StoreCell &operator=(const StoreCell &other)
    {
        if (this != &other)
            assign(other.view());
        return *this;
    }
    StoreCell &operator=(StoreCell &&other) noexcept
    {
        if (this != &other) {
            release();
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
            std::memset(other.bytes_, 0, sizeof other.bytes_);
        }
        return *this;
    }
    ~StoreCell() { release(); }

    std::string_view view() const
    {
        if (onHeap()) {
            char *p;
            std::uint32_t n;
            std::memcpy(&p, bytes_, sizeof p);
            std::memcpy(&n, bytes_ + 8, sizeof n);
            return {p, n};
        }
        return {bytes_, std::size_t(std::uint8_t(bytes_[15]))};
    }
    void assign(std::string_view text)
    {
        // Most cells are short: those are copied in place without a call.
        if (text.size() > 15 || onHeap()) {
            assignLong(text);
            return;
        }
        std::memset(bytes_, 0, sizeof bytes_);
        if (!text.empty())
            std::memcpy(bytes_, text.data(), text.size());
        bytes_[15] = char(text.size());
    }
    bool empty() const { return view().empty(); }
    std::size_t heapBytes() const { return onHeap() ? view().size() : 0; }

private:
    // Byte 15 holds the inside length (0..15), or kHeap with the pointer in
    // bytes 0..7 and the length in bytes 8..11.
    static constexpr std::uint8_t kHeap = 0x80;
    bool onHeap() const { return std::uint8_t(bytes_[15]) == kHeap; }
    void assignLong(std::string_view text);
    void release() noexcept
    {
        if (onHeap()) {
            char *p;
            std::memcpy(&p, bytes_, sizeof p);
            delete[] p;
        }
    }
    char bytes_[16];
};

static_assert(sizeof(StoreCell) == 16);

void *mapBulk(std::size_t bytes);  // throws std::bad_alloc
void unmapBulk(void *p, std::size_t bytes) noexcept;

// Allocates large cell arrays as whole mappings backed by huge pages. A table
// of 100,000 rows holds millions of cells; touching such an array 4 kB page
// by page costs one page fault per page, which dominated opening a large
// table. Small arrays come from the usual heap.
//
// Every slot the allocator hands out is zero bytes until an element is
// constructed in it, and is made zero again as its element is destroyed: an
// empty cell is all zeros, so a new empty cell is not written at all. The
// pages of a mapping are then first touched as the cells are filled, and the
// kernel's clearing of them is the only clearing a table's cells get.
template <class T> struct BulkAllocator {
    using value_type = T;
    static constexpr std::size_t kBulkBytes = std::size_t(8) << 20;

    BulkAllocator() = default;
    template <class U> BulkAllocator(const BulkAllocator<U> &) noexcept {}

    T *allocate(std::size_t n)
    {
        if (n * sizeof(T) >= kBulkBytes)
            return static_cast<T *>(mapBulk(n * sizeof(T)));   // fresh pages read as zeros
        T *p = std::allocator<T>().allocate(n);
        std::memset(static_cast<void *>(p), 0, n * sizeof(T));
        return p;
    }
    // A default element of an all-zero type is the zero slot as it stands.
    template <class U> void construct(U *p)
    {
        if constexpr (!std::is_same_v<U, StoreCell>)
            ::new (static_cast<void *>(p)) U();
    }
    template <class U, class... Args> void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
    template <class U> void destroy(U *p) noexcept
    {
        p->~U();
        std::memset(static_cast<void *>(p), 0, sizeof(U));
    }
    void deallocate(T *p, std::size_t n) noexcept
    {
        if (n * sizeof(T) >= kBulkBytes)
            unmapBulk(p, n * sizeof(T));
        else
            std::allocator<T>().deallocate(p, n);
    }
    template <class U> bool operator==(const BulkAllocator<U> &) const noexcept { return true; }
};

class GridStore {
public:
    GridStore(int cols = 0, int rows = 0) { Resize(cols, rows); }

    int ColCount() const { return cols_; }
    int RowCount() const { return rows_; }
    void Resize(int cols, int rows);
    void SetColCount(int cols) { Resize(cols, RowCount()); }
    void SetRowCount(int rows) { Resize(cols_, rows); }

    bool Contains(int col, int row) const { return col >= 0 && row >= 0 && col < cols_ && row < RowCount(); }
    // Out-of-range reads give an empty cell; out-of-range writes are ignored.
    std::string_view Cell(int col, int row) const
    {
        return Contains(col, row) ? cells_[at(col, row)].view() : std::string_view();
    }
    bool SetCell(int col, int row, std::string_view value)
    {
        if (!Contains(col, row))
            return false;
        cells_[at(col, row)].assign(value);
        ++changes_;
        return true;
    }
    // SetCell without counting a change, for the cells of rows just made
    // (the Resize or InsertRows that made them counted) and filled before
    // anything reads them. Rows filled so on several threads share nothing.
    bool FillCell(int col, int row, std::string_view value)
    {
        if (!Contains(col, row))
            return false;
        cells_[at(col, row)].assign(value);
        return true;
    }
    // Counts every change of the cells, their number or their places: a
    // result computed over the cells holds while the count is the same.
    std::uint64_t Changes() const { return changes_; }
    // The cells of one row (empty when out of range).
    std::span<const StoreCell> RowCells(int row) const;

    void InsertRows(int at, int count);
    void RemoveRows(int at, int count);
    // Moves a row (column) from one index to another, shifting those between.
    void MoveRow(int from, int to);
    void MoveColumn(int from, int to);
    void Clear()
    {
        cells_.clear();
        cols_ = rows_ = 0;
        ++changes_;
    }

    // Rewrites rows first .. first+order.size()-1 so that new row first+i is the
    // old row order[i]; each row moves once.
    void ApplyRowOrder(int first, const std::vector<int> &order);

    // Approximate bytes held (vectors, strings and their heap blocks).
    std::size_t MemoryUsage() const;

private:
    std::size_t at(int col, int row) const { return std::size_t(row) * std::size_t(cols_) + std::size_t(col); }
    int cols_ = 0;
    int rows_ = 0;
    std::uint64_t changes_ = 0;
    std::vector<StoreCell, BulkAllocator<StoreCell>> cells_;
};

// Conversions used by the sort styles. Number texts use the given decimal
// separator; blanks around a number are allowed, nothing else.
std::optional<double> ParseSortNumber(std::string_view text, char decimalSeparator);
std::optional<double> ParseSortDateTime(std::string_view text); // days since 1899-12-30
std::optional<double> ParseSortTime(std::string_view text);     // fraction of a day

struct SortSpec {
    TSortStyle style = ssExtended;
    bool caseSensitive = false;
    bool descending = false;
    char decimalSeparator = '.';
};

// The stable order of rows first .. RowCount-1 by column col: result[i] is the
// old row that goes to position first+i. Text styles compare bytes as unsigned
// characters (ASCII letters folded unless case-sensitive); numeric, date-time
// and time styles compare converted values, and a key that does not convert
// compares equal. Equal keys keep their previous order in both directions.
std::vector<int> SortRowOrder(const GridStore &store, int col, int first, const SortSpec &spec);

// ssNumeric when every cell of rows first.. converts as a number, else
// ssDateTime, else ssTime, else ssNormal. An empty cell fails every test.
TSortStyle DetectColumnSortStyle(const GridStore &store, int col, int first, char decimalSeparator);

struct CellPos {
    int col = 0;
    int row = 0;
    bool operator==(const CellPos &) const = default;
};

// Searches for text from row startRow forward (startRow, startRow+1, ...) or
// backward (startRow-2, startRow-3, ... down to row 0); searchCol -1 tries all
// columns of a row from the left. An empty text never hits.
std::optional<CellPos> SearchCells(const GridStore &store, std::string_view text, bool caseSensitive,
                                   int searchCol, int startRow, bool forward);

// Normalises the text of an integer column: blanks removed (a text of blanks
// keeps one), the first decimal separator taken out and put back at its place,
// "-" becomes "-0", the number is rewritten in its shortest form with leading
// zeros kept to the typed count (+5 gives 5, 007 stays 007). Empty stays empty.
// No value when the text is no 32-bit whole number (the edit is then undone).
std::optional<std::string> NormalizeIntegerText(std::string_view text, char decimalSeparator);
// The keys an integer column accepts: control characters, blank, + - . and digits.
bool IntegerColumnAcceptsKey(char32_t key);

} // namespace controls
