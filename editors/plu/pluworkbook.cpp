// The PLU windows' exchange with workbooks (see pluworkbook.h).
#include "editors/plu/pluworkbook.h"

#include "app/core/codepagenote.h"
#include "app/core/jobstate.h"
#include "common/ui/dialogservice.h"
#include "editors/frame/editorframe.h"
#include "editors/frame/sheetexchange.h"
#include "editors/plu/core/pluexchange.h"
#include "editors/plu/core/plutable.h"

#include <QApplication>

#include <algorithm>

namespace editors {

namespace {

// Passed by both the export and the import file choice, so the two share what is kept under it.
constexpr const char* kFolderKey = "Edit_Plu_Excel";

// Each use stands in a block of its own that ends before a dialog opens; otherwise the dialog
// would come up under the wait cursor.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

void ExportPluWorkbook(QWidget* parent, const plu::PluTable& table)
{
    // A filtered table is not exported, and no message says so.
    if (table.Filtered())
        return;
    const QString path = ChooseExportFile(parent, kFolderKey);
    if (path.isEmpty())
        return;
    sheet::SheetStatus status;
    {
        WaitCursor wait;
        // Handed over through std::ref, so the export reports to this very object, which has to
        // live until the call returns.
        BarProgress progress;
        status = plu::ExportPlus(table, path, std::ref(progress));
    }
    if (!status.ok()) {
        ShowSheetError(parent, status);
        return;
    }
    OpenExportedFile(path);
}

// Goes through five stages: read the headings, let the user match columns, read the matched
// columns, fill the table, report. Every return up to the matching leaves the table and the column
// setting untouched. After it the column setting is already given up, even if the second read then
// fails.
void ImportPluWorkbook(QWidget* parent, plu::PluTable& table, const QString& caption, const PluImportSteps& steps)
{
    const ImportMatcher& matcher = ColumnMatcher();
    // The matcher can be unset, and without one there is no way to pair columns, so the import
    // ends before asking for a file.
    if (!matcher || table.Filtered())
        return;
    const QString path = ChooseImportFile(parent, kFolderKey);
    if (path.isEmpty())
        return;
    sheet::SheetTable first;
    sheet::ReadRequest headingsOnly;
    // One row is enough for the matching; the data is read later, and then only the columns the
    // user paired.
    headingsOnly.maxRows = 1;
    if (const sheet::SheetStatus s = sheet::ReadSheet(path, headingsOnly, first); !s.ok()) {
        ShowSheetError(parent, s);
        return;
    }
    // The first heading is the code column's; the others are offered.
    std::vector<SheetHeading> headings = SheetHeadings(first);
    // Codes are taken from sheet column 0 in any case. If the first heading stands over a later
    // column, the code column has no heading and every heading is offered for matching.
    const bool codeHeading = !headings.empty() && headings.front().Column == 0;
    // A line such as "Code;Name;Price" arrives as one heading in column 0, which is what this test
    // looks for.
    if (codeHeading && headings.size() == 1 && headings.front().Text.find(';') != std::string::npos) {
        // What a spreadsheet program set to a ';' list separator writes.
        ShowSheetError(parent, {sheet::SheetError::Damaged,
                                Text({10, 240, 15, "The file has a single column: it may use ';' as separator. Save it "
                                                   "with ',' as separator and import it again."})
                                    .toStdString()});
        return;
    }
    // At least one heading besides the code column's is needed: a single one is too few when it is
    // the code's, but enough when it is not.
    if (headings.size() <= (codeHeading ? 1u : 0u)) {
        ShowSheetError(parent, {sheet::SheetError::Damaged,
                                Text({10, 240, 16, "The first sheet of the workbook has no column headings to import. "
                                                   "Put the PLUs on the first sheet, their headings in row 1."})
                                    .toStdString()});
        return;
    }
    // Copied before the erase below, because the report still needs the code column's heading.
    const SheetHeading codeHeadingText = codeHeading ? headings.front() : SheetHeading{};
    // From here on headings and sources run in step, so a pair's Source indexes both.
    if (codeHeading)
        headings.erase(headings.begin());
    std::vector<std::string> sources, targets;
    for (const SheetHeading& h : headings)
        sources.push_back(h.Text);
    const plu::PluContext& ctx = table.Context();
    std::vector<int> targetCols;
    // Targets by field code, so that the matching never depends on heading texts.
    for (int c = 2; c < ctx.ColumnCount; ++c)
        if (const std::string code = plu::FieldCodeOfColumn(ctx, c); !code.empty()) {
            // Columns without a field code are skipped, so a pair's Target is an index into
            // targetCols and not a column number.
            targetCols.push_back(c);
            targets.push_back(code);
        }
    const auto pairs = matcher(parent, sources, targets, 3, Text({10, 202, 2, "Excel Import - PLU Column Matching"}));
    // Cancelling the matching comes before the first change, so everything stays as it was.
    if (!pairs)
        return;

    // The column setting is given up: every column shown.
    orvik::jobState().PluColumnList.clear();
    orvik::jobState().WritePluColumnList();
    // The job's list is gone by now; this makes the window drop its own and give hidden columns a
    // width again. The grid is not touched until ReadFailed or Imported applies the columns.
    if (steps.DropColumnSetting)
        steps.DropColumnSetting();

    sheet::ReadRequest request;
    // The code column goes first, so it is column 0 of the read table, the same 0 that ImportPlus
    // is given below.
    request.columns.push_back(0);
    std::vector<plu::ImportPair> cols;
    for (const ColumnPair& p : *pairs) {
        // A pair with either side out of range is left out, and the loop that fills readHeadings
        // has to skip the same ones.
        if (p.Target < 0 || p.Target >= int(targetCols.size()) || p.Source < 0 || p.Source >= int(headings.size()))
            continue;
        // The size before the push is the index the column is about to get. With only the code
        // column in the request, the first pair gets 1; if its heading stands over sheet column 5,
        // the request becomes 0, 5.
        cols.push_back({targetCols[std::size_t(p.Target)], int(request.columns.size())});
        request.columns.push_back(headings[std::size_t(p.Source)].Column);
    }
    sheet::SheetTable rows;
    sheet::SheetStatus read;
    {
        WaitCursor wait;
        BarProgress progress;
        // The request still refers to progress after this block has destroyed it, so it must not
        // serve another read.
        request.progress = std::ref(progress);
        read = sheet::ReadSheet(path, request, rows);
    }
    if (!read.ok()) {
        // A file gone or spoilt since its headings were read: nothing changes
        // but the column setting given up above.
        if (steps.ReadFailed)
            steps.ReadFailed();
        ShowSheetError(parent, read);
        return;
    }
    // The heading and sheet column of each column of the read table, for the report.
    std::vector<const SheetHeading*> readHeadings{codeHeading ? &codeHeadingText : nullptr};
    // Same test and same order as the loop that filled request.columns, so readHeadings[k] belongs
    // to column k of the read table. The entries point into headings, which must not change from
    // here on.
    for (const ColumnPair& p : *pairs)
        if (p.Target >= 0 && p.Target < int(targetCols.size()) && p.Source >= 0 && p.Source < int(headings.size()))
            readHeadings.push_back(&headings[std::size_t(p.Source)]);
    // The cells of one kind by sheet row, then sheet column, each with its heading.
    auto cellsOf = [&readHeadings](int count, const QString& reason, const std::vector<int>& rows,
                                   const std::vector<int>& columns) {
        struct Cell {
            int row, column;
            std::string heading;
        };
        std::vector<Cell> cells;
        for (std::size_t i = 0; i < rows.size() && i < columns.size(); ++i) {
            const int c = columns[i];
            // A column without a known heading, such as an unheaded code column, is listed as
            // column 0 with empty text.
            const SheetHeading* h = c >= 0 && c < int(readHeadings.size()) ? readHeadings[std::size_t(c)] : nullptr;
            cells.push_back({rows[i], h ? h->Column : 0, h ? h->Text : std::string()});
        }
        // Cells given as row 7 column 3, row 5 column 4 and row 5 column 1 come out as 5/1, 5/4,
        // 7/3. Entries for the same cell keep the order the import gave them.
        std::stable_sort(cells.begin(), cells.end(),
                         [](const Cell& a, const Cell& b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });
        // The count is taken as passed in, not from the number of cells listed.
        LeftOut out{count, reason, {}, {}};
        for (const Cell& cell : cells) {
            out.Rows.push_back(cell.row);
            out.Columns.push_back(cell.heading);
        }
        return out;
    };
    // Differs from cellsOf only in the CellsOnly mark, and serves the refused values.
    auto cellsRefused = [&cellsOf](int count, const QString& reason, const std::vector<int>& rows,
                                   const std::vector<int>& columns) {
        LeftOut out = cellsOf(count, reason, rows, columns);
        out.CellsOnly = true;
        return out;
    };
    plu::ImportReport report;
    {
        WaitCursor wait;
        BarProgress progress;
        report = plu::ImportPlus(table, rows, 0, cols, std::ref(progress));
    }
    // Runs before any report dialog, so the window behind the messages already shows the imported
    // rows. It also runs when the sheet held no PLU.
    if (steps.Imported)
        steps.Imported();
    // A sheet with no PLU code below its headings changes nothing: say so.
    if (report.Rows.empty() && !report.AnyLeftOut()) {
        common::ui::DialogService::information(
            parent, caption,
            Text({10, 240, 22, "No PLU row was found: no row below the headings of the first sheet holds a PLU code. "
                               "Nothing was imported."}));
        return;
    }
    // The count is of the rows left out, the figure in brackets the memory's.
    const QString full =
        ctx.Capacity >= 0
            ? Text({10, 240, 4, "%1 rows not imported: the PLU memory (%2) is full"})
                  .arg(QStringLiteral("%1"), QString::number(ctx.Capacity))
            : Text({10, 240, 25, "%1 rows not imported: the PLU memory is full"});
    // full still holds a %1 for the row count: the two-argument arg() put "%1" back in its own
    // place and filled in only the capacity, as in "%1 rows not imported: the PLU memory (500) is
    // full".
    ReportLeftOut(parent, caption,
                  {{report.LeftOutFull, full, report.FullRows},
                   {report.CodeTooLong, Text({10, 240, 5, "PLU code longer than the code field"}), report.TooLongRows},
                   {report.CodeRefused, Text({10, 240, 6, "No PLU code"}), report.RefusedRows},
                   cellsRefused(report.ValuesRefused, Text({10, 240, 7, "Value refused"}), report.ValueRows,
                                report.ValueColumns),
                   cellsOf(report.FormulasUnread, Text({10, 240, 18, "Formula saved without its result"}),
                           report.FormulaRows, report.FormulaColumns),
                   cellsOf(report.DatesRefused, Text({10, 240, 19, "Date in a column of numbers or codes"}),
                           report.DateRows, report.DateColumns),
                   cellsOf(report.CellsMerged, Text({10, 240, 20, "Cell merged with a neighbour"}), report.MergedRows,
                           report.MergedColumns)});
    // The reports from here on concern what was taken in or kept, not rows left out, and each has
    // its own explanation.
    ReportTaken(parent, caption,
                Text({10, 240, 11, "Cells stored as numbers were read in whole units (150 as 150.00). Cells stored as text "
                                   "without a decimal separator were read in the register's smallest unit (1250 as 12.50)."}),
                cellsOf(report.SmallestUnit, Text({10, 240, 12, "Price cells without a decimal separator"}),
                        report.SmallestUnitRows, report.SmallestUnitColumns));
    ReportTaken(parent, caption,
                Text({10, 240, 29, "Names the job holds were kept where the sheet gives the same name without "
                                   "characters the program's code page cannot read."}) +
                    [] {
                        // The blank is added only with a note, so the message does not end in a
                        // stray space without one.
                        const QString note = orvik::SingleByteJobCodePageNote();
                        return note.isEmpty() ? QString() : QStringLiteral(" ") + note;
                    }(),
                cellsOf(report.NamesKept, Text({10, 240, 30, "Names kept"}), report.KeptRows, report.KeptColumns));
    // The two separate counts shape the notice, while the list carries the total of the cells
    // affected.
    ReportTaken(parent, caption,
                LostCharactersNotice(report.LostToCodePage, report.LostToCharSet),
                cellsOf(report.LostCharacters, Text({10, 240, 14, "Cells with characters left out"}), report.LostRows,
                        report.LostColumns));
}

}  // namespace editors
