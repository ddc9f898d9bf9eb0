// The readers' common end: cells in row order in, the kept columns of the used
// range out.
#pragma once

#include "common/sheet/sheet.h"

#include <QByteArray>

#include <cstddef>

#include <algorithm>
#include <functional>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sheet::detail {

class CellSink {
public:
    explicit CellSink(const ReadRequest& request);

    // Whether the text of this cell is wanted at all (readers skip the work
    // of converting others and report them through present()).
    bool wantRow(int row) const { return row >= 0 && (maxRows_ < 0 || row < maxRows_); }
    bool wantColumn(int column) const;
    // Whether every row is wanted (no row limit).
    bool everyRow() const { return maxRows_ < 0; }
    // A cell with a value and its SheetTable::Mark bits. Rows come in ascending order, columns ascending
    // within a row; false when the order is broken (a damaged file).
    bool cell(int row, int column, std::string_view text, char marks = 0);
    // A cell with a value in a column not kept: it still widens the used range.
    bool present(int row, int column);

    // A range of merged cells (0-based, inclusive), given after the cells:
    // the kept cells of the range but its first are marked merged away.
    bool merged(int firstRow, int firstColumn, int lastRow, int lastColumn);

    // A sheet whose cells are given as about this many bytes of text
    // (XML, CSV): the table makes room for them at once.
    void expectBytes(std::size_t bytes);
    // How far the read is (ReadRequest::progress).
    void readProgress(std::size_t done, std::size_t total) const
    {
        if (progress_)
            progress_(done, total);
    }
    // The pass over the worksheet's text being read: the bytes read of it
    // (partRead) tell the progress from `from` on, of `total`.
    void progressPart(std::size_t from, std::size_t total)
    {
        partFrom_ = from;
        partTotal_ = total;
    }
    void partRead(std::size_t bytes) const
    {
        if (partTotal_ > 0)
            readProgress(std::min(partFrom_ + bytes, partTotal_), partTotal_);
    }

    // Ends the read and hands the rows to table.
    void finish(SheetTable& table);

private:
    bool moveTo(int row);
    void flush();

    bool keepAll_ = true;
    int maxRows_ = -1;
    std::function<void(std::size_t, std::size_t)> progress_;
    std::size_t partFrom_ = 0, partTotal_ = 0;
    std::vector<std::vector<int>> columnMap_;  // sheet column -> output positions
    int width_ = 0;                            // output columns
    SheetTable table_;
    int currentRow_ = -1;
    bool currentHasValue_ = false;
    int lastColumn_ = -1;
    std::vector<std::string> cells_;
    std::vector<char> marks_;  // beside cells_: their SheetTable::Mark bits
};

// Text of a cell given in UTF-8, in the code page; lost (when given) tells
// whether characters the code page cannot hold were left out.
std::string FromUtf8(std::string_view utf8, bool* lost = nullptr);

// The result a formula cell of an .xls worksheet had when the file was saved:
// a number (as NumberText writes it) or a text in UTF-8.
struct FormulaResult {
    std::string text;
    bool number = false;
};
// What the records of the worksheet named sheetName (UTF-8) of an .xls file
// hold: for each row with a cell record, its first and last column, and the
// formula results by row and column. found is false (and the rest empty) when
// the file is not a BIFF8 workbook whose structures add up.
struct XlsCells {
    bool found = false;
    std::map<int, std::pair<int, int>> rows;
    std::map<std::pair<int, int>, FormulaResult> formulas;
};
XlsCells ReadXlsCells(const QString& path, std::string_view sheetName);
// The bytes of an .xls file whose worksheets claim more rows or columns than
// their cell records reach, with the claims lowered to the cells (the .xls
// library sets up every cell of the claimed size); empty when no sheet claims
// more, or the file is not a BIFF8 workbook whose structures add up.
QByteArray XlsFittedToCells(const QString& path);
// True when an .xls file's compound file structures lead outside the file,
// it holds no workbook stream of the size the programs that write workbooks
// give it, or a sheet, font, format or text cell record's text runs past its
// record: the .xls library reads such a file past its buffers, so it is
// refused before the library opens it.
bool XlsWorkbookUnsound(const QString& path);

// The format of a built-in number format id that shows a date or a time
// (empty for any other id).
std::string BuiltinDateFormat(int id);
// Whether a number format shows a date or a time.
bool IsDateFormat(std::string_view format);
// The text a date or time cell shows in that format (day serial numbers from
// 1900, or from 1904 in a workbook that counts from there).
std::string DateCellText(double serial, std::string_view format, bool date1904 = false);

SheetStatus Failure(SheetError error, const std::string& detail = {});

SheetStatus ReadCsv(const QString& path, CellSink& sink);
// How ReadXlsx reads the cells of a large sheet on several threads: the
// sheet's XML is cut at row starts into pieces, each piece is parsed apart and
// the cells are handed to the sink in order. A sheet whose cutting it cannot be
// sure of (markup other than elements between the rows, a row without its
// number, bad XML) and a read of the first rows only go through one parser.
struct XlsxThreads {
    std::size_t pieceBytes = std::size_t(1) << 19;   // sheet XML per piece, at least
    std::size_t minimumBytes = std::size_t(4) << 20;  // a smaller sheet is read on the calling thread
    int workers = 0;  // threads parsing pieces; 0: one per processor the process may use but the reading
                      // thread's, at most 8
    int pieces = 0;   // set by the read: the pieces the cells came in (0: read by one parser)
};
SheetStatus ReadXlsx(const QString& path, CellSink& sink, XlsxThreads* threads = nullptr);
SheetStatus ReadXls(const QString& path, CellSink& sink);

}  // namespace sheet::detail
