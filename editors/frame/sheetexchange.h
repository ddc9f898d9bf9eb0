// What the editors' workbook exchange shares: the file dialogs with their
// remembered folders, the headings of a sheet, the column matching step and
// the after-run report of rows left out. The reading and writing of the
// files is the spreadsheet layer's (common/sheet).
#pragma once

#include "common/sheet/sheet.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace editors {

// The headings of row 1: the non-empty cells, each with its own sheet
// column (an empty cell before a heading does not move it).
struct SheetHeading {
    std::string Text;
    int Column = 0;  // 0-based sheet column
};
std::vector<SheetHeading> SheetHeadings(const sheet::SheetTable& firstRow);

// One pair of the column matching: a target (index into the targets given)
// and a source (index into the headings given).
struct ColumnPair {
    int Target = 0;
    int Source = 0;
};

// The column matching step: the file's headings, the editor's targets, the
// dialog's mode and caption; the pairs in target order, or nullopt when the
// user cancelled. Mode 3 (PLU): the targets are field codes ("N", "P1" ...),
// the sources the headings after the code column's; mode 4 (customer file):
// the targets are the grid headings. RegisterEditors installs the column
// matching dialog here (tests put a script in its place); while nothing is
// installed the editors offer no import.
using ImportMatcher = std::function<std::optional<std::vector<ColumnPair>>(
    QWidget* parent, const std::vector<std::string>& sources, const std::vector<std::string>& targets, int mode,
    const QString& caption)>;
ImportMatcher& ColumnMatcher();
// The column matching dialog (TEditPluListForm) run modally.
std::optional<std::vector<ColumnPair>> RunColumnMatchingDialog(QWidget* parent, const std::vector<std::string>& sources,
                                                               const std::vector<std::string>& targets, int mode,
                                                               const QString& caption);

// The main window's progress bar over a step of an exchange (the file read,
// the rows imported, the workbook written): its range set at the first call,
// moved at most every 1 % or 50 ms, back to 0 when it ends.
class BarProgress {
public:
    BarProgress();
    ~BarProgress();
    BarProgress(const BarProgress&) = delete;
    BarProgress& operator=(const BarProgress&) = delete;
    void operator()(std::size_t done, std::size_t total);

private:
    bool started_ = false;
    std::size_t next_ = 0;
    qint64 shown_ = 0;   // ms since the epoch the bar moved last
};

// The open dialog for an import (start: the remembered folder of key in
// [OpenDialog], else the default folder), filters for workbooks and CSV
// files; the chosen file, empty when cancelled. The folder is stored at once.
QString ChooseImportFile(QWidget* parent, const char* key);
// The save dialog for an export (an .xlsx file; folder in [SaveDialog]).
QString ChooseExportFile(QWidget* parent, const char* key);

// "Excel Error" with the layer's reason.
void ShowSheetError(QWidget* parent, const sheet::SheetStatus& status);
// The exported workbook handed to the desktop's handler.
void OpenExportedFile(const QString& path);

// Rows left out or values refused, reported after the run in one message.
struct LeftOut {
    int Count = 0;
    QString Reason;         // "Reason: count", or the count where it holds %1
    std::vector<int> Rows;  // 1-based sheet rows (may be shortened)
    // When given, beside Rows: the column heading of each cell; the line then
    // names each row once with the headings of its cells.
    std::vector<std::string> Columns = {};
    // Only the cells named were not taken; the rest of their rows was.
    bool CellsOnly = false;
};
void ReportLeftOut(QWidget* parent, const QString& caption, const std::vector<LeftOut>& reasons);
// An information box: the text, then the count and its rows as the left-out
// report gives them; nothing when the count is 0.
void ReportTaken(QWidget* parent, const QString& caption, const QString& text, const LeftOut& what);
// The imports' notice that characters were left out of imported texts. On a
// job of a kanji model under a code page that holds no double-byte character
// it names the setting that keeps the register's kanji. codePage, charSet:
// the cells the program's code page lost characters of, and those whose
// characters the register lacks (a kanji model: the job's kanji table,
// named with the Kanji Character Map); each cause is said where it lost
// some, the code page setting named where a single-byte job is open under a
// double-byte code page. Both 0: the causes are not told apart.
QString LostCharactersNotice(int codePage = 0, int charSet = 0);

}  // namespace editors
