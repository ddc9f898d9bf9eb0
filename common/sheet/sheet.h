// The spreadsheet layer: the first worksheet of an .xlsx, .xls or .csv file
// read as text cells, and .xlsx files written with string cells. Cell text is
// byte text in the program's code page on both sides.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sheet {

enum class SheetError {
    None = 0,
    Missing,     // no such file, or it cannot be opened for reading
    Damaged,     // a workbook of a known type that cannot be read
    Protected,   // a password-protected workbook
    Foreign,     // not a workbook of the type its name says
    Unsupported, // a name ending in none of .xlsx, .xls, .csv
    WriteFailed, // the workbook could not be written
    Encoding,    // a text file that is neither UTF-8 nor text of the program's code page
};

struct SheetStatus {
    SheetError error = SheetError::None;
    std::string text;  // the reason, for the error box; empty on success
    bool ok() const { return error == SheetError::None; }
};

// The cells read from a sheet, kept in one text buffer so that memory follows
// the text, not the cell count. A row may hold fewer cells than columnCount():
// the missing ones are empty.
class SheetTable {
public:
    int rowCount() const { return int(rowStart_.size()) - 1; }
    int columnCount() const { return columns_; }
    std::string_view cell(int row, int column) const;
    // Whether the workbook stores the cell as a number (an .xlsx cell of
    // number type, an .xls NUMBER, RK or numeric formula result); its text is
    // then the number's shortest decimal form. CSV fields never are.
    bool isNumber(int row, int column) const;
    // Whether characters of the cell's text were left out because the code
    // page cannot hold them.
    bool lostCharacters(int row, int column) const;
    // Whether the cell holds a formula the workbook was saved without the
    // result of: its text is empty, though the sheet shows a value.
    bool withoutStoredResult(int row, int column) const;
    // Whether the cell is a number shown as a date or a time: its text is the
    // date as the sheet shows it.
    bool isDate(int row, int column) const;
    // Whether the cell lies in a range of merged cells other than its first
    // cell: the sheet shows the first cell's value over it, the file holds none.
    bool mergedAway(int row, int column) const;

    // Marks of a cell as the readers give them.
    enum Mark : char { NumberCell = 1, LostCharacters = 2, NoStoredResult = 4, DateCell = 8 };

    // Building (used by the readers).
    void clear();
    void setColumnCount(int columns) { columns_ = columns; }
    // Trailing empty cells dropped; marks (may be empty) holds each cell's Mark bits.
    void appendRow(const std::vector<std::string>& cells, const std::vector<char>& marks = {});
    void appendEmptyRows(int count);
    void addMergedAway(int row, int column);
    void sortMergedAway();
    // Room for about this much text and this many cells, so that a large
    // sheet's read does not copy what it has read each time the table grows.
    void reserve(std::size_t textBytes, std::size_t cells);

private:
    int columns_ = 0;
    std::vector<std::uint32_t> rowStart_{0};    // first cell of each row, plus the end
    std::vector<std::uint64_t> rowText_{0};     // where each row's text starts in text_, plus the end
    std::vector<std::uint32_t> cellEnds_;       // where cell i's text ends, from its row's start
    std::vector<char> marks_;                   // cell i's Mark bits
    std::string text_;
    std::vector<std::pair<int, int>> mergedAway_;  // (row, column), sorted once read
};

struct ReadRequest {
    // 0-based sheet columns to keep, in the order wanted; empty keeps every
    // column of the used range (from column 1).
    std::vector<int> columns;
    // At most this many rows from row 1 (-1: every row of the used range).
    int maxRows = -1;
    // Told as the read goes on, on the calling thread: how far it is of how
    // far it goes (bytes of the file or of the worksheet's text). May be empty.
    std::function<void(std::size_t done, std::size_t total)> progress;
};

// Reads the first worksheet shown (a hidden sheet is passed over) of path,
// chosen by the extension ignoring case.
// The used range runs from cell (1, 1) to the last row and column holding a
// value; table gets its rows (row 0 = sheet row 1), each cell as text: strings
// as stored, numbers in their shortest exact form (and marked as numbers),
// empty cells empty. On an
// error table is left empty.
SheetStatus ReadSheet(const QString& path, const ReadRequest& request, SheetTable& table);

// The shortest decimal text that reads back as value, without an exponent
// between 1e-5 and 1e15 ("12", "12.5", "-0.001").
std::string NumberText(double value);

// Writes one worksheet of string cells into an .xlsx file, row by row, in
// constant memory. The file appears under its name only when close succeeds.
class SheetWriter {
public:
    SheetWriter();
    ~SheetWriter();
    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    // How far the writing stands: done of total, both in the writer's own units.
    using Progress = std::function<void(std::size_t done, std::size_t total)>;

    // rows: how many rows are to come; progress, where given, is told on this
    // thread as they come in (the first half of the count) and as the file is
    // packed by close (the second half).
    SheetStatus open(const QString& path, std::size_t rows = 0, Progress progress = {});
    // The next row; empty cells are left out. Text in the code page.
    void addRow(const std::vector<std::string>& cells);
    // Sizes the columns to their longest text and writes the file.
    SheetStatus close();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace sheet
