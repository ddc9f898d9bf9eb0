// Adding, copying and deleting large-register PLUs: the Add, Delete and PLU
// Copy buttons with their dialogs, and the jobs the dialogs run on the PLU
// table's range engine.
#include "editors/plu/plukelvform.h"
#include "editors/plu/pluwindowparts.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"
#include "editors/plu/core/plucopyrules.h"

#include <QApplication>
#include <QStringListModel>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

namespace editors {

using common::ui::DialogService;

QStringListModel* TEditPluKelvForm::pluEntries(QObject* parent, int& currentIndex) const
{
    currentIndex = CurRow() - 1;
    return pluparts::PluEntries(*table_, *Grid(), parent);
}

void TEditPluKelvForm::NewBtnClick()
{
    if (!table_)
        return;
    int err = 0;
    const int capacity = orvik::GetRamOptionPluCount(err);
    if (capacity < 0 || table_->PluCount() >= capacity) {
        DialogService::error(this, windowTitle(), Text({10, 901, 105, "PLU memory is full."}));
        return;
    }
    TEditPluAddForm form(this, *this, table_->Context().WidthOf('R'));
    form.exec();
}

void TEditPluKelvForm::DelBtnClick()
{
    if (!table_ || !Grid()->isEnabled() || table_->PluCount() == 0)
        return;
    int index = 0;
    QStringListModel* entries = pluEntries(nullptr, index);
    std::unique_ptr<TEditPluCopyForm> form(
        TEditPluCopyForm::CreateDelete(this, *this, entries, index, table_->Context().WidthOf('R')));
    entries->setParent(form.get());
    form->resize(370, form->height());
    form->exec();
}

void TEditPluKelvForm::PluCopyBtnClick(int widthPerPair)
{
    if (!table_ || !Grid()->isEnabled() || table_->PluCount() == 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The current column starts ticked.
    orvik::jobState().PluCopyPattern = plu::MarkCurrentColumn(orvik::jobState().PluCopyPattern, CurCol());
    int index = 0;
    QStringListModel* entries = pluEntries(nullptr, index);
    std::unique_ptr<TEditPluCopyForm> form(TEditPluCopyForm::CreateCopy(this, *this, TitleList(), entries, index,
                                                                         table_->Context().WidthOf('R')));
    entries->setParent(form.get());
    const int pairs = plu::CheckPairs(int(TitleList().size()));
    form->resize(widthPerPair * pairs + 377, form->height());
    QApplication::restoreOverrideCursor();
    form->exec();
}

// After rows came or went: the grid, the empty state, the pane and the Information page.
void TEditPluKelvForm::rowsChanged()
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

void TEditPluKelvForm::AddPluJob(const std::string& start, const std::string& end, bool withData)
{
    if (!table_ || start.empty())
        return;
    FilterOff();
    const plu::PluTable::AddResult result = pluparts::AddRange(*table_, start, end, withData, CurRow());
    if (!AddSucceeded(this, result))
        return;
    rowsChanged();
    pluparts::FocusLastRow(*table_, *Grid(), CurRow(), CurCol());
}

void TEditPluKelvForm::DeletePluJob(const std::string& start, const std::string& end)
{
    if (!table_)
        return;
    FilterOff();
    pluparts::DeleteRange(*table_, start, end);
    rowsChanged();
}

void TEditPluKelvForm::CopyPluJob(const std::string& start, const std::string& end, const std::string& blockStart)
{
    if (!table_)
        return;
    pluparts::CopyRange(this, *table_, start, end, blockStart, CurRow());
    rowsChanged();
}

}  // namespace editors
