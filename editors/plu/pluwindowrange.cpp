// The PLU windows' buttons that add, delete and copy PLUs, and the range
// jobs their dialogs give back to the window.
#include "editors/plu/pluwindowbase.h"
#include "editors/plu/pluwindowparts.h"

#include "app/core/jobstate.h"
#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"
#include "editors/plu/core/plucopyrules.h"
#include "editors/plu/pludialogs.h"

#include <QApplication>
#include <QStringListModel>

#include <algorithm>
#include <memory>

namespace editors {

void PluWindowBase::NewBtnClick()
{
    if (!table_)
        return;
    const int capacity = PluCapacity();
    if (capacity < 0 || table_->PluCount() >= capacity) {
        common::ui::DialogService::error(this, windowTitle(), Text({10, 901, 105, "PLU memory is full."}));
        return;
    }
    TEditPluAddForm form(this, *this, table_->Context().WidthOf('R'));
    form.exec();
}

void PluWindowBase::DelBtnClick()
{
    if (!table_ || !Grid()->isEnabled() || table_->PluCount() == 0)
        return;
    QStringListModel* entries = pluparts::PluEntries(*table_, *Grid(), nullptr);
    std::unique_ptr<TEditPluCopyForm> form(
        TEditPluCopyForm::CreateDelete(this, *this, entries, CurRow() - 1, table_->Context().WidthOf('R')));
    entries->setParent(form.get());
    form->resize(370, form->height());
    form->exec();
}

void PluWindowBase::PluCopyBtnClick(int widthPerPair)
{
    if (!table_ || !Grid()->isEnabled() || table_->PluCount() == 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The current column starts ticked.
    orvik::jobState().PluCopyPattern = plu::MarkCurrentColumn(orvik::jobState().PluCopyPattern, CurCol());
    QStringListModel* entries = pluparts::PluEntries(*table_, *Grid(), nullptr);
    std::unique_ptr<TEditPluCopyForm> form(TEditPluCopyForm::CreateCopy(this, *this, TitleList(), entries,
                                                                         CurRow() - 1, table_->Context().WidthOf('R')));
    entries->setParent(form.get());
    form->resize(widthPerPair * plu::CheckPairs(int(TitleList().size())) + 377, form->height());
    QApplication::restoreOverrideCursor();
    form->exec();
}

void PluWindowBase::rowsChanged()
{
    Grid()->Changed();
    const bool empty = table_->PluCount() == 0;
    showEmptyState(empty);
    if (!empty) {
        applyColumns();
        const int row = std::clamp(CurRow(), 1, table_->PluCount());
        if (!Grid()->FocusCell(std::max(CurCol(), 1), row) || CurRow() == row)
            SetDataEdt(row);
    }
    SetInformation();
}

void PluWindowBase::AddPluJob(const std::string& start, const std::string& end, bool withData)
{
    if (!table_ || start.empty())
        return;
    // The PLU chosen in the list as the user sees it, before the filter goes
    // off and another PLU stands at its row number.
    const std::string source = selectedCode();
    FilterOff();
    RangeJobStarts();
    const int sourceRow = source.empty() ? 0 : table_->RowOfCode(source);
    const plu::PluTable::AddResult result =
        pluparts::AddRange(*table_, start, end, withData && sourceRow >= 1, std::max(sourceRow, 0));
    if (!AddSucceeded(this, result))
        return;
    // The new PLUs take their places in code order; the last of them is selected.
    const std::string last(table_->Code(result.LastRow));
    if (table_->OrderByCode())
        Grid()->ClearSortMark();   // no heading's order any more
    rowsChanged();
    if (const int row = table_->RowOfCode(last); row >= 1 && row != CurRow())
        Grid()->FocusCell(std::max(CurCol(), 1), row);
}

std::string PluWindowBase::selectedCode() const
{
    // A filter that lists no PLU leaves one blank row in a disabled grid: nothing is chosen.
    if (!table_ || !Grid()->isEnabled() || CurRow() < 1 || CurRow() > table_->PluCount())
        return {};
    return std::string(table_->Code(CurRow()));
}

plu::PluTable::RangeCount PluWindowBase::CountPluRange(const std::string& start, const std::string& end) const
{
    return table_ ? table_->CountRange(start, end) : plu::PluTable::RangeCount{};
}

void PluWindowBase::DeletePluJob(const std::string& start, const std::string& end)
{
    if (!table_)
        return;
    FilterOff();
    RangeJobStarts();
    pluparts::DeleteRange(*table_, start, end);
    rowsChanged();
}

void PluWindowBase::CopyPluJob(const std::string& start, const std::string& end, const std::string& blockStart)
{
    if (!table_)
        return;
    // The source is the PLU chosen in the list as the user sees it.
    const std::string source = selectedCode();
    if (!plu_.CopyKeepsFilter)
        FilterOff();
    RangeJobStarts();
    const int sourceRow = source.empty() ? 0 : table_->RowOfCode(source);
    pluparts::CopyRange(this, *table_, start, end, blockStart, std::max(sourceRow, 0));
    rowsChanged();
}

}  // namespace editors
