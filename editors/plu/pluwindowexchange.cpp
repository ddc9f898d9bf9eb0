// The PLU windows' exchange with workbooks: the grid out to an .xlsx
// workbook, and a workbook's or CSV file's rows into the PLUs.
#include "editors/plu/pluwindowbase.h"

#include "controls/stringgridex.h"
#include "editors/plu/pluworkbook.h"

namespace editors {

void PluWindowBase::ExportBtnClick()
{
    if (table_)
        ExportPluWorkbook(this, *table_);
}

void PluWindowBase::ImportBtnClick()
{
    if (!table_)
        return;
    PluImportSteps steps;
    steps.DropColumnSetting = [this] {
        columnList_.clear();
        for (int c = 1; c < int(columnWidths_.size()); ++c)
            if (columnWidths_[std::size_t(c)] < 0)
                columnWidths_[std::size_t(c)] = HeadingWidth(int(Grid()->Cells(c, 0).size()));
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
