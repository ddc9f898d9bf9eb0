/*
 * Reads a spreadsheet file into a compact table of text cells and answers questions about each
 * cell. ReadSheet picks a reader by the file's suffix and hands it a CellSink, which gathers one
 * row at a time, puts the cells under the requested columns and appends each finished row to a
 * SheetTable. The table holds all text in one string with running offsets per row and cell, so
 * rows can only be added at the end. The sink therefore takes rows in rising order and the columns
 * of a row in rising order. The finish step comes last: it writes the row still held and sorts the
 * merged cells, which the lookup needs.
 */
#include "common/codepage.h"
#include "common/codetext.h"
#include "common/filelayer.h"
#include "common/sheet/sheetsink.h"

#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace sheet {

// ---- SheetTable ------------------------------------------------------------

std::string_view SheetTable::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0)
        return {};
    // rowStart_ holds one entry more than there are rows, so the entry after a row's own is where
    // its cells end.
    const std::uint32_t first = rowStart_[std::size_t(row)];
    const std::uint32_t count = rowStart_[std::size_t(row) + 1] - first;
    if (std::uint32_t(column) >= count)
        return {};
    const std::size_t i = first + std::uint32_t(column);
    // cellEnds_ counts from the row's start, so a cell begins where its left neighbour ends and
    // the first begins at 0. A row "ab", "c" has ends 2 and 3: cell 1 starts at 2 and is 1 byte
    // long.
    const std::uint32_t start = column == 0 ? 0 : cellEnds_[i - 1];
    return std::string_view(text_).substr(std::size_t(rowText_[std::size_t(row)]) + start, cellEnds_[i] - start);
}

// Marks share their index with cellEnds_. A position outside the table or past the row's last
// stored cell gives 0, so the four questions below answer false there.
static char markOf(const std::vector<std::uint32_t>& rowStart, const std::vector<char>& marks, int rows, int row, int column)
{
    if (row < 0 || row >= rows || column < 0)
        return 0;
    const std::uint32_t first = rowStart[std::size_t(row)];
    const std::uint32_t count = rowStart[std::size_t(row) + 1] - first;
    return std::uint32_t(column) < count ? marks[first + std::uint32_t(column)] : 0;
}

bool SheetTable::isNumber(int row, int column) const
{
    return markOf(rowStart_, marks_, rowCount(), row, column) & NumberCell;
}

bool SheetTable::lostCharacters(int row, int column) const
{
    return markOf(rowStart_, marks_, rowCount(), row, column) & LostCharacters;
}

bool SheetTable::withoutStoredResult(int row, int column) const
{
    return markOf(rowStart_, marks_, rowCount(), row, column) & NoStoredResult;
}

bool SheetTable::isDate(int row, int column) const
{
    return markOf(rowStart_, marks_, rowCount(), row, column) & DateCell;
}

bool SheetTable::mergedAway(int row, int column) const
{
    // The binary search needs sorted pairs, so sortMergedAway has to run after the last
    // addMergedAway.
    return std::binary_search(mergedAway_.begin(), mergedAway_.end(), std::pair{row, column});
}

void SheetTable::addMergedAway(int row, int column) { mergedAway_.emplace_back(row, column); }

void SheetTable::sortMergedAway()
{
    std::sort(mergedAway_.begin(), mergedAway_.end());
    // Overlapping ranges can add a cell twice; unique only drops neighbours, hence the sort before
    // it.
    mergedAway_.erase(std::unique(mergedAway_.begin(), mergedAway_.end()), mergedAway_.end());
}

void SheetTable::clear()
{
    mergedAway_.clear();
    columns_ = 0;
    // The single leading 0 is needed even with no rows: appendEmptyRows reads back(), and the
    // first row's cells start from it.
    rowStart_.assign(1, 0);
    rowText_.assign(1, 0);
    cellEnds_.clear();
    marks_.clear();
    text_.clear();
}

void SheetTable::appendRow(const std::vector<std::string>& cells, const std::vector<char>& marks)
{
    // An empty cell keeps only the mark of a formula without its result, and
    // that of characters left out (a text none of whose characters the code
    // page holds is empty, and the import names it).
    auto markAt = [&](std::size_t i) -> char {
        const char m = i < marks.size() ? marks[i] : 0;
        return cells[i].empty() ? char(m & (NoStoredResult | LostCharacters)) : m;
    };
    // Empty unmarked cells at the row's end are not stored, since cell() returns an empty text
    // past the end anyway. "a", "", "b", "" stores three cells; the empty one in the middle stays
    // to keep "b" in column 2.
    std::size_t n = cells.size();
    while (n > 0 && cells[n - 1].empty() && markAt(n - 1) == 0)
        --n;
    // Each cell's end counts from its row's start: a row's text stays far
    // below 4 GB (a cell that would carry it past is left empty).
    const std::size_t row = text_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (text_.size() - row + cells[i].size() <= UINT32_MAX)
            text_ += cells[i];
        cellEnds_.push_back(std::uint32_t(text_.size() - row));
        marks_.push_back(markAt(i));
    }
    rowStart_.push_back(std::uint32_t(cellEnds_.size()));
    rowText_.push_back(text_.size());
}

void SheetTable::reserve(std::size_t textBytes, std::size_t cells)
{
    // Only what is filled is ever touched.
    text_.reserve(text_.size() + textBytes);
    cellEnds_.reserve(cellEnds_.size() + cells);
}

void SheetTable::appendEmptyRows(int count)
{
    // An empty row repeats the last offsets and so has no cells. A count of zero or less adds
    // nothing.
    for (int i = 0; i < count; ++i) {
        rowStart_.push_back(rowStart_.back());
        rowText_.push_back(rowText_.back());
    }
}

// ---- Numbers ---------------------------------------------------------------

std::string NumberText(double value)
{
    if (!std::isfinite(value))
        return value != value ? "NaN" : (value > 0 ? "INF" : "-INF");
    // This also catches negative zero, which to_chars would write as "-0".
    if (value == 0)
        return "0";
    char buf[400];
    const double a = std::fabs(value);
    std::to_chars_result r;
    // Without the fixed format to_chars picks the shorter notation, and 100000 would become
    // "1e+05". Outside this range that choice is left to it. Both calls write the fewest digits
    // that read back as the same double.
    if (a >= 1e-5 && a < 1e15)
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    else
        r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

namespace detail {

// ---- Texts -----------------------------------------------------------------

std::string FromUtf8(std::string_view utf8, bool* lost)
{
    if (lost)
        *lost = false;
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(utf8);
    // A character the code page cannot hold is left out, never kept as "?".
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    std::string bytes = common::EncodeTextDropping(text);
    // Decoding the bytes again and comparing shows whether a character was dropped on the way.
    if (lost)
        *lost = common::DecodeText(bytes) != text;
    return bytes;
}

SheetStatus Failure(SheetError error, const std::string& detail)
{
    std::string text;
    switch (error) {
    case SheetError::None: return {};
    case SheetError::Missing: text = "The file cannot be found or opened."; break;
    case SheetError::Damaged: text = "The workbook is damaged and cannot be read."; break;
    case SheetError::Protected: text = "The workbook is protected by a password."; break;
    case SheetError::Foreign: text = "The file is not a workbook of the type its name says."; break;
    case SheetError::Unsupported: text = "Only .xlsx, .xls and .csv files can be read."; break;
    case SheetError::WriteFailed: text = "The workbook cannot be written."; break;
    case SheetError::Encoding:
        // The encoding the file reads in, when one is known, before what to do.
        return {error, "The file is neither UTF-8 text nor text of the program's code page ("
                           + common::CodePage().toStdString() + ")" + (detail.empty() ? "" : ": " + detail)
                           + ". Save it as a UTF-8 CSV file and import it again."};
    }
    if (!detail.empty())
        text += " (" + detail + ")";
    return {error, text};
}

// ---- CellSink --------------------------------------------------------------

CellSink::CellSink(const ReadRequest& request)
    : keepAll_(request.columns.empty()), maxRows_(request.maxRows), progress_(request.progress)
{
    // columnMap_ turns the request round, from source column to the output columns it fills.
    // Columns 3, -1, 3 give columnMap_[3] = {0, 2}, and output column 1 stays empty.
    if (!keepAll_) {
        width_ = int(request.columns.size());
        for (int i = 0; i < width_; ++i) {
            const int c = request.columns[std::size_t(i)];
            if (c < 0)
                continue;
            if (std::size_t(c) >= columnMap_.size())
                columnMap_.resize(std::size_t(c) + 1);
            columnMap_[std::size_t(c)].push_back(i);
        }
        cells_.resize(std::size_t(width_));
        marks_.resize(std::size_t(width_), 0);
    }
}

bool CellSink::wantColumn(int column) const
{
    if (column < 0)
        return false;
    return keepAll_ || (std::size_t(column) < columnMap_.size() && !columnMap_[std::size_t(column)].empty());
}

void CellSink::flush()
{
    // A row without a recorded cell is not written here. It becomes an empty row once a later row
    // is flushed, and is left out if none follows.
    if (currentRow_ < 0 || !currentHasValue_)
        return;
    // Fills the gap so that the row lands at its own index: with 3 rows in the table and
    // currentRow_ 5, two empty rows go in first.
    table_.appendEmptyRows(currentRow_ - table_.rowCount());
    table_.appendRow(cells_, marks_);
    // With all columns kept, each row grows to its own length again; with chosen columns the slots
    // stay and only their contents are emptied.
    if (keepAll_) {
        cells_.clear();
        marks_.clear();
    } else {
        for (auto& c : cells_)
            c.clear();
        std::fill(marks_.begin(), marks_.end(), 0);
    }
    currentHasValue_ = false;
}

bool CellSink::moveTo(int row)
{
    if (row == currentRow_)
        return true;
    // An earlier row has already left the sink and cannot be reopened.
    if (row < currentRow_)
        return false;
    flush();
    currentRow_ = row;
    lastColumn_ = -1;
    return true;
}

bool CellSink::present(int row, int column)
{
    // A row that is not wanted is no error, so the caller gets true and nothing is recorded.
    if (!wantRow(row))
        return row >= 0;
    if (!moveTo(row) || column <= lastColumn_)
        return false;
    lastColumn_ = column;
    // The row now counts as present even if the column is not among the chosen ones, so it is
    // stored as a row of empty cells.
    currentHasValue_ = true;
    if (keepAll_)
        width_ = std::max(width_, column + 1);
    return true;
}

bool CellSink::cell(int row, int column, std::string_view text, char marks)
{
    // An empty cell without a mark worth keeping skips the order check and neither widens the
    // table nor makes its row present.
    if (text.empty() && !(marks & (SheetTable::NoStoredResult | SheetTable::LostCharacters)))
        return row >= 0 && column >= 0;
    if (!present(row, column))
        return false;
    // present() also returns true for a row that is not wanted, so this second check keeps its
    // text out of the row being gathered.
    if (!wantRow(row))
        return true;
    if (keepAll_) {
        if (cells_.size() <= std::size_t(column)) {
            cells_.resize(std::size_t(column) + 1);
            marks_.resize(std::size_t(column) + 1, 0);
        }
        cells_[std::size_t(column)].assign(text);
        marks_[std::size_t(column)] = marks;
    } else if (wantColumn(column)) {
        for (int i : columnMap_[std::size_t(column)]) {
            cells_[std::size_t(i)].assign(text);
            marks_[std::size_t(i)] = marks;
        }
    }
    return true;
}

void CellSink::expectBytes(std::size_t bytes)
{
    // A cell with a value takes at least about 15 bytes of sheet XML; text
    // never takes more than its source. Large guesses only reserve address
    // space: the pages are touched as they are filled.
    constexpr std::size_t kMost = std::size_t(1) << 30;
    // 1,500,000 bytes reserve room for 100,000 cells; the caps are 1 GiB of text and 134,217,728
    // cells.
    table_.reserve(std::min(bytes, kMost), std::min(bytes / 15, kMost / 8));
}

bool CellSink::merged(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    if (firstRow < 0 || firstColumn < 0 || lastRow < firstRow || lastColumn < firstColumn)
        return false;
    // A negative maxRows_ means no limit; a limit of 100 ends the range at row 99.
    if (maxRows_ >= 0)
        lastRow = std::min(lastRow, maxRows_ - 1);
    // Only the kept columns matter; a range over a whole sheet is not walked cell by cell.
    const int lastKept = keepAll_ ? std::min(lastColumn, std::max(width_ - 1, firstColumn))
                                  : std::min(lastColumn, int(columnMap_.size()) - 1);
    for (int c = firstColumn; c <= lastKept; ++c) {
        if (!wantColumn(c))
            continue;
        // Only rows reached so far are walked, so ranges have to be reported after the cells they
        // cover. The top left cell is skipped because it keeps the range's value.
        for (int r = firstRow; r <= std::min(lastRow, currentRow_); ++r) {
            if (r == firstRow && c == firstColumn)
                continue;
            // The table is asked by output column, so a chosen source column is recorded once for
            // each output column it fills.
            if (keepAll_)
                table_.addMergedAway(r, c);
            else
                for (int i : columnMap_[std::size_t(c)])
                    table_.addMergedAway(r, i);
        }
    }
    return true;
}

void CellSink::finish(SheetTable& table)
{
    // Rows are otherwise written only when the next one begins, so the last would be lost without
    // this.
    flush();
    table_.sortMergedAway();
    table_.setColumnCount(width_);
    table = std::move(table_);
    // A moved-from table has no dependable contents; clearing restores the leading offsets.
    table_.clear();
}

}  // namespace detail

// ---- Reading -----------------------------------------------------------------

SheetStatus ReadSheet(const QString& path, const ReadRequest& request, SheetTable& table)
{
    // Emptied before the checks, so a failed read never leaves earlier contents behind.
    table.clear();
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext != QLatin1String("xlsx") && ext != QLatin1String("xls") && ext != QLatin1String("csv"))
        return detail::Failure(SheetError::Unsupported);
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || !info.isReadable())
        return detail::Failure(SheetError::Missing);

    detail::CellSink sink(request);
    SheetStatus status;
    if (ext == QLatin1String("csv"))
        status = detail::ReadCsv(path, sink);
    else if (ext == QLatin1String("xlsx"))
        status = detail::ReadXlsx(path, sink);
    else
        status = detail::ReadXls(path, sink);
    // The rows gathered so far are dropped with the sink, and the caller's table stays empty.
    if (!status.ok())
        return status;
    sink.finish(table);
    return {};
}

}  // namespace sheet
