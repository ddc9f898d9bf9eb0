// The large-register PLU window's exchange with workbooks: the grid out to
// an .xlsx workbook, and a workbook's or CSV file's rows into the PLUs.
#include "editors/plu/plukelvform.h"

#include "controls/stringgridex.h"
#include "editors/plu/pluworkbook.h"

namespace editors {

void TEditPluKelvForm::ExportBtnClick()
{
    if (table_)
        ExportPluWorkbook(this, *table_);
}

void TEditPluKelvForm::ImportBtnClick()
{
    if (!table_)
        return;
    PluImportSteps steps;
    steps.DropColumnSetting = [this] {
        columnList_.clear();
        for (int c = 1; c < int(columnWidths_.size()); ++c)
            if (columnWidths_[std::size_t(c)] < 0) {
                const int len = int(Grid()->Cells(c, 0).size());
                columnWidths_[std::size_t(c)] = len <= 2 ? 10 * len : len <= 10 ? 8 * len : 6 * len;
            }
    };
    steps.ReadFailed = [this] { applyColumns(); };
    steps.Imported = [this] {
        rowsChanged();
        if (table_->PluCount() > 0) {
            Grid()->FocusCell(2, 1);
            SetDataEdt(1);
        }
    };
    ImportPluWorkbook(this, *table_, windowTitle(), steps);
}

}  // namespace editors
