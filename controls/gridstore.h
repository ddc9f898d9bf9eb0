#pragma once
// The row store behind the grids: each row's byte cells packed in a block of
// its own, row 0 the heading row. Sorting, searching and the integer-column normalisation work on
// it without a widget.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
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

// The cells of one row packed in one block: where each cell's text ends,
// then the texts one after another. A row of 47 short cells takes a few
// hundred bytes rather than a slot of 16 or 32 bytes per cell, and a row
// whose cells are all empty takes nothing beyond its pointer.
//
// A write that keeps a cell's length writes in place; one that changes it
// moves the texts after it where the block has room, else makes the block
// anew. Either way a view of another cell of the same row is not kept
// across a write of that row.
class PackedRow {
public:
    PackedRow() noexcept = default;
    PackedRow(const PackedRow &other);
    PackedRow(PackedRow &&other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    PackedRow &operator=(const PackedRow &other);
    PackedRow &operator=(PackedRow &&other) noexcept
    {
        if (this != &other) {
            release();
            block_ = std::exchange(other.block_, nullptr);
        }
        return *this;
    }
    ~PackedRow() { release(); }

    // A row of cols cells with the given texts (cells past texts empty);
    // room beyond the texts only where slack. A bulk row (many made at
    // once, as a table is read) is laid in a large shared block.
    enum class Kind { Exact, Slack, Bulk };
    static PackedRow Make(int cols, std::span<const std::string_view> texts, Kind kind = Kind::Exact);

    int Cols() const { return block_ ? int(head()->cols & kColsMask) : 0; }
    std::string_view Cell(int col) const
    {
        if (!block_ || col < 0 || std::uint32_t(col) >= (head()->cols & kColsMask))
            return {};
        const Head *h = head();
        std::uint32_t begin, end;
        if (h->wide()) {
            const auto *ends = reinterpret_cast<const std::uint32_t *>(h + 1);
            begin = col ? ends[col - 1] : 0;
            end = ends[col];
        } else {
            const auto *ends = reinterpret_cast<const std::uint16_t *>(h + 1);
            begin = col ? ends[col - 1] : 0;
            end = ends[col];
        }
        return {text() + begin, end - begin};
    }
    // The texts of the row's first out.size() cells (empty past its own).
    void Views(std::span<std::string_view> out) const;
    // Sets every cell of a row of cols cells (cells past texts empty),
    // written over the row's block where it has room.
    void AssignAll(int cols, std::span<const std::string_view> texts);
    // Sets cell col of a row of cols cells (cols at least the row's own).
    void Assign(int cols, int col, std::string_view value);
    // The block's bytes, for asking the processor for them ahead.
    const void *Bytes() const { return block_; }
    std::size_t ByteCount() const;
    // Bytes taken from the heap, with the allocator's own.
    std::size_t HeapBytes() const;

private:
    // Where a cell's text ends is kept in 16 bits while the texts' room
    // allows, else in 32.
    struct Head {
        std::uint32_t room;   // bytes for texts
        std::uint32_t cols;   // with kInBulk where the row lies in a shared block
        bool wide() const { return room > 0xFFFF; }
    };
    static constexpr std::uint32_t kInBulk = 0x80000000u, kColsMask = 0x7FFFFFFFu;
    const Head *head() const { return reinterpret_cast<const Head *>(block_); }
    Head *head() { return reinterpret_cast<Head *>(block_); }
    std::size_t endsBytes() const { return std::size_t(head()->cols & kColsMask) * (head()->wide() ? 4 : 2); }
    const char *text() const { return block_ + sizeof(Head) + endsBytes(); }
    char *text() { return block_ + sizeof(Head) + endsBytes(); }
    std::uint32_t end(int col) const;
    void setEnd(int col, std::uint32_t value);
    std::uint32_t used() const { return Cols() ? end(Cols() - 1) : 0; }
    bool assignInPlace(int col, std::string_view value);
    // Writes texts (at most the row's cells, the rest empty) over the block's room.
    void lay(std::span<const std::string_view> texts);
    void release() noexcept;
    static void *bulkAllocate(std::size_t bytes);   // null: from the heap
    static void bulkRelease(void *row) noexcept;

    char *block_ = nullptr;
};

class GridStore;

// Gathers the cells of one row and writes them to the store at once: a row
// read field by field is packed once rather than at every field.
class RowWriter {
public:
    // Starts with the cells of the store's row (keep) or with empty cells;
    // the row is not written otherwise until Finish.
    void Start(const GridStore &store, int row, bool keep);
    void Set(int col, std::string_view text);
    // The row as gathered written to the store; fill: a row just made, filled
    // before anything reads it (no change counted, see GridStore::FillRow).
    void Finish(GridStore &store, int row, bool fill = false);

private:
    // A cell set lies in text_ (at, size); one not set is the kept row's.
    struct Cell {
        bool set = false;
        std::uint32_t at = 0, size = 0;
    };
    bool keep_ = false;
    int row_ = 0;
    std::string text_;
    std::vector<Cell> cells_;
    std::vector<std::string_view> views_;
};

// The cells of one row as a grid store holds them.
class RowView {
public:
    RowView() = default;
    RowView(const PackedRow *row, int cols) : row_(row), cols_(cols) {}
    int size() const { return cols_; }
    std::string_view operator[](int col) const { return row_ && col < cols_ ? row_->Cell(col) : std::string_view(); }
    void Views(std::span<std::string_view> out) const
    {
        if (row_)
            row_->Views(out.first(std::min(out.size(), std::size_t(cols_))));
    }
    const void *Bytes() const { return row_ ? row_->Bytes() : nullptr; }
    std::size_t ByteCount() const { return row_ ? row_->ByteCount() : 0; }

private:
    const PackedRow *row_ = nullptr;
    int cols_ = 0;
};

class GridStore {
public:
    GridStore(int cols = 0, int rows = 0) { Resize(cols, rows); }
    // A store whose rows are still being laid elsewhere has them laid first.
    GridStore(const GridStore &other);
    GridStore(GridStore &&other) noexcept;
    GridStore &operator=(const GridStore &other);
    GridStore &operator=(GridStore &&other) noexcept;
    ~GridStore() { AwaitRows(); }

    // Rows laid on other threads after the store was shaped (a large table
    // read while its window opens): rows from `from` on are neither read nor
    // written here until they are all laid. Whatever first reads or writes
    // such a row, or changes the rows' number or order, runs settle (once,
    // on this thread), which returns when every row is laid. The threads
    // laying the rows fill them with FillRow and read back with LaidCell
    // only the rows they laid.
    void LayLater(int from, std::function<void()> settle);
    // Waits for the rows laid elsewhere (nothing when there are none).
    void AwaitRows() const
    {
        if (pendingFrom_ != kNoneLaidLater)
            settle();
    }
    bool RowsLaidLater() const { return pendingFrom_ != kNoneLaidLater; }
    // A cell of a row laid with FillRow, for the thread that laid it (no wait).
    std::string_view LaidCell(int col, int row) const
    {
        return Contains(col, row) ? packed_[std::size_t(row)].Cell(col) : std::string_view();
    }

    int ColCount() const { return cols_; }
    int RowCount() const { return rows_; }
    void Resize(int cols, int rows);
    void SetColCount(int cols) { Resize(cols, RowCount()); }
    void SetRowCount(int rows) { Resize(cols_, rows); }

    bool Contains(int col, int row) const { return col >= 0 && row >= 0 && col < cols_ && row < RowCount(); }
    // Out-of-range reads give an empty cell; out-of-range writes are ignored.
    std::string_view Cell(int col, int row) const
    {
        if (row >= pendingFrom_)
            settle();
        return Contains(col, row) ? packed_[std::size_t(row)].Cell(col) : std::string_view();
    }
    bool SetCell(int col, int row, std::string_view value)
    {
        if (row >= pendingFrom_)
            settle();
        if (!Contains(col, row))
            return false;
        packed_[std::size_t(row)].Assign(cols_, col, value);
        ++changes_;
        return true;
    }
    // Every cell of a row at once (cells past texts empty).
    void SetRow(int row, std::span<const std::string_view> texts);
    // SetRow without counting a change, for rows just made (the Resize or
    // InsertRows that made them counted) and filled before anything reads
    // them. Rows filled so on several threads share nothing.
    void FillRow(int row, std::span<const std::string_view> texts);
    // Counts every change of the cells, their number or their places: a
    // result computed over the cells holds while the count is the same.
    std::uint64_t Changes() const { return changes_; }
    // The cells of one row (none when out of range).
    RowView Row(int row) const
    {
        if (row >= pendingFrom_)
            settle();
        return row >= 0 && row < rows_ ? RowView(&packed_[std::size_t(row)], cols_) : RowView();
    }

    void InsertRows(int at, int count);
    void RemoveRows(int at, int count);
    // Moves a row (column) from one index to another, shifting those between.
    void MoveRow(int from, int to);
    void MoveColumn(int from, int to);
    void Clear()
    {
        AwaitRows();
        packed_.clear();
        cols_ = rows_ = 0;
        ++changes_;
    }

    // Rewrites rows first .. first+order.size()-1 so that new row first+i is the
    // old row order[i]; each row moves once.
    void ApplyRowOrder(int first, const std::vector<int> &order);

    // Approximate bytes held (the row table and the rows' blocks).
    std::size_t MemoryUsage() const;

private:
    static constexpr int kNoneLaidLater = 0x7FFFFFFF;
    void settle() const;

    int cols_ = 0;
    int rows_ = 0;
    std::uint64_t changes_ = 0;
    std::vector<PackedRow> packed_;
    // The first row laid elsewhere, and what waits for them (LayLater).
    mutable int pendingFrom_ = kNoneLaidLater;
    mutable std::function<void()> settle_;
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
