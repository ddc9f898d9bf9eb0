// The table plan (612) of TEditRateForm: 616 lines, 77 tables of each of
// eight locations; the window shows one location and writes all lines.
#include "editors/tables/rateform.h"

#include "app/core/corefiles.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>

namespace editors {

int TEditRateForm::Location() const
{
    // A missing box or no choice (-1) counts as location 0, and an index past the end as the last
    // one: with eight locations, 9 becomes 7. The result can therefore be used in an index without
    // a further check.
    const int i = tPlanLocCb_ ? tPlanLocCb_->currentIndex() : -1;
    return std::clamp(i, 0, orvik::kPlanLocations - 1);
}

void TEditRateForm::GetDataTPlan(const QString& fileName)
{
    // Filled with empty lines first, so that a missing file still leaves a list of full length to
    // show, edit and write.
    tablePlanList_.assign(size_t(orvik::kPlanLines), orvik::kPlanEmpty);
    if (fileName.isEmpty() || !QFile::exists(fileName))
        return;
    const bool locations = orvik::FindParaIndex(416) >= 0;
    auto& progress = orvik::jobState().Progress;
    orvik::TablePlanData plan = orvik::ReadTablePlan(
        orvik::corefiles::bytesPath(fileName), locations, [&progress](int at, int total) {
            progress.range(0, total);
            progress.position(at);
        });
    progress.position(0);
    tablePlanList_ = std::move(plan.Entries);
    // Every location's unsaved fields over the job's lines.
    for (size_t i = 0; i < tablePlanList_.size(); ++i)
        tablePlanList_[i] = DataAsShown(RecordCode(), int(i) + 1, tablePlanList_[i]);
    // The names are filled in once. A later reading finds the box full and leaves the user's
    // chosen location as it is.
    if (tPlanLocCb_->count() == 0) {
        // A ninth name would have no lines of its own.
        for (size_t i = 0; i < plan.Locations.size() && i < size_t(orvik::kPlanLocations); ++i)
            tPlanLocCb_->addItem(QString::fromStdString(orvik::EcrToPcText(plan.Locations[i])));
        tPlanLocCb_->setCurrentIndex(tPlanLocCb_->count() > 0 ? 0 : -1);
    }
}

void TEditRateForm::SetDataTPlan()
{
    controls::TStringGridEx* g = Grid();
    controls::GridStore& store = g->Store();
    store.SetRowCount(1 + orvik::kPlanTables);
    // Index of the location's first line: location 2 starts at 2 * 77 = 154, so row 1 shows entry
    // 154, which is record 155.
    const size_t base = size_t(Location()) * orvik::kPlanTables;
    const int digits = RecordNoDigits();
    for (int r = 1; r <= orvik::kPlanTables; ++r) {
        // The numbers are written anew with the cells, which puts the rows back in table order
        // after a sort. With 3 digits, table 7 reads 007.
        std::string no = std::to_string(r);
        if (int(no.size()) < digits)
            no.insert(0, size_t(digits) - no.size(), '0');
        store.SetCell(0, r, no);
        const std::string& entry = base + size_t(r - 1) < tablePlanList_.size() ? tablePlanList_[base + size_t(r - 1)]
                                                                                : std::string(orvik::kPlanEmpty);
        const orvik::RateRow cells = orvik::RateCells(table_, entry, orvik::jobTables().Chars);
        for (size_t i = 0; i < cells.Cells.size(); ++i)
            store.SetCell(int(i) + 1, r, cells.Cells[i]);
    }
    // The cells went straight into the store, so the grid is told once, after the last row.
    g->Changed();
}

void TEditRateForm::TPlanLocCbChange()
{
    {
        // Covers the refill and the move to row 1, so the edit handlers cannot write values of the
        // old location into lines of the new one. The block ends the scope before the edits are
        // brought up to date.
        UpdatingScope scope(*this);
        SetDataTPlan();
        Grid()->FocusCell(0, 1);
    }
    DispUpdateEditValue();
    SetDataEdt(1);
    Grid()->AutoSizeColumns();
}

std::vector<RecordKey> TEditRateForm::RecordsOfRow(int row) const
{
    if (!IsTablePlan())
        return EditorFrame::RecordsOfRow(row);
    // The record counts through the locations: table 5 of location 1 is 1 * 77 + 5 = 82.
    return {{RecordCode(), Location() * orvik::kPlanTables + RowRecordNo(row)}};
}

std::string* TEditRateForm::planEntry(int row)
{
    // The table number in column 0, not the row position: a heading sort
    // leaves the rows in another order.
    const int table = RowRecordNo(row);
    // Without an entry the caller changes just the grid cell. The pointer goes into tablePlanList_
    // and is valid until that list is filled again.
    if (table < 1 || table > orvik::kPlanTables)
        return nullptr;
    const size_t e = size_t(Location()) * orvik::kPlanTables + size_t(table - 1);
    return e < tablePlanList_.size() ? &tablePlanList_[e] : nullptr;
}

void TEditRateForm::setPlanField(char tag, const QString& text)
{
    // Keeps two places in step, the visible cell and the working list. The list matters for
    // saving, as WriteRecords takes the plan from it and not from the grid.
    const int row = CurRow();
    if (row < 1 || row > DataRowCount())
        return;
    if (const int col = table_.ColumnOf(tag); col > 0)
        Grid()->setCells(col, row, text);
    if (std::string* e = planEntry(row)) {
        // The line is split, one part replaced and the line joined again, so the other two parts
        // survive. A tag other than T or S goes to the group.
        orvik::PlanEntry entry = orvik::SplitPlanData(*e);
        const std::string value = text.toStdString();
        (tag == 'T' ? entry.T : tag == 'S' ? entry.S : entry.G) = value;
        *e = orvik::PlanData(entry);
    }
    MarkModified();
}

void TEditRateForm::TPlanTblEdtChange()
{
    if (Updating())
        return;
    UpdatingScope scope(*this);
    setPlanField('T', tPlanTblEdt_->text());
}

void TEditRateForm::TPlanStEdtChange()
{
    if (Updating())
        return;
    UpdatingScope scope(*this);
    setPlanField('S', tPlanStEdt_->text());
}

void TEditRateForm::TPlanGpEdtChange()
{
    if (Updating())
        return;
    UpdatingScope scope(*this);
    // Two characters would let 32 to 99 through. The correction comes before the text is passed
    // on, so cell and list get 31 as well.
    if (tPlanGpEdt_->Value() > 31)
        tPlanGpEdt_->setText(QStringLiteral("31"));
    setPlanField('G', tPlanGpEdt_->text());
}

}  // namespace editors
