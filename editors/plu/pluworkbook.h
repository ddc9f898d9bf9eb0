// The PLU windows' exchange with workbooks, shared by the large-register and
// the classic window: the table out to an .xlsx workbook, and a workbook's or
// CSV file's rows into the table through the column matching step. What is
// the window's own (its column setting, its grid) comes in as callbacks.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace plu {
class PluTable;
}

namespace editors {

// Export: the save dialog, the workbook written, then opened; an error shown.
void ExportPluWorkbook(QWidget* parent, const plu::PluTable& table);

struct PluImportSteps {
    // The pairs are chosen: the window gives up its column setting (the
    // job's and the .ini's are cleared before this is called).
    std::function<void()> DropColumnSetting;
    // The file could not be read again: nothing imported.
    std::function<void()> ReadFailed;
    // The rows were imported: the window shows them (called before the report).
    std::function<void()> Imported;
};
// Import: the open dialog, the headings, the column matching (mode 3), the
// rows through the PLU exchange core, the rows left out reported after the run.
void ImportPluWorkbook(QWidget* parent, plu::PluTable& table, const QString& caption, const PluImportSteps& steps);

}  // namespace editors
