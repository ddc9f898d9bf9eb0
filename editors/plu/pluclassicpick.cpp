// The classic PLU window's pick-ups and its group filter ("Show PLUs with").
#include "editors/plu/pluclassicform.h"
#include "editors/plu/pluwindowparts.h"

#include "app/core/jobtables.h"
#include "app/dialogs/pickupform.h"
#include "common/codepage.h"
#include "common/services.h"
#include "controls/commatext.h"
#include "controls/stringgridex.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLayout>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace editors {

// Maps a pick-up kind to its combo box. The kind numbers here must agree with the switches in
// PickUpExecute and DataGridDblClick.
QComboBox* TEditPluForm::pickUpCombo(int kind) const
{
    switch (kind) {
    case 1: return groupACb_;
    case 2: return groupBCb_;
    case 3: return linkMesCb_;
    case 4: return rPluCb_;
    case 5: return qDisCb_;
    case 6: return lkLookUpPluCb_;
    default: return nullptr;
    }
}

// Offers the entries of the kind's combo box in the pick-up window. An unknown kind or a table
// without PLUs opens nothing.
void TEditPluForm::PickUp(int kind)
{
    QComboBox* box = pickUpCombo(kind);
    if (!box || !table_ || table_->PluCount() == 0)
        return;
    pluparts::ShowComboPickUp(this, EdfFile(), ClassName(), kind, *box, Text({10, 181, 3, "No"}),
                              Text({10, 181, 5, "Name"}));
}

// Takes the row chosen in the pick-up window, selects it in the combo box and then reports the
// change for the matching column letter and sub-column. L with 0 is group A and L with 1 is group
// B, the same pairs that DataGridDblClick turns into kinds 1 and 2.
void TEditPluForm::PickUpExecute(int kind, const QString& row)
{
    QComboBox* box = pickUpCombo(kind);
    if (!box)
        return;
    pluparts::SelectPickedItem(*box, row);
    switch (kind) {
    case 1: comboChanged(groupACb_, 'L', 0); break;
    case 2: comboChanged(groupBCb_, 'L', 1); break;
    case 3: comboChanged(linkMesCb_, 'M', 0); break;
    case 4: comboChanged(rPluCb_, 'O', 0); break;
    case 5: comboChanged(qDisCb_, 'T', 0); break;
    case 6: comboChanged(lkLookUpPluCb_, 'B', 0); break;
    default: break;
    }
    // The window is closed last, once the choice has been passed on.
    if (orvik::PickupForm)
        orvik::PickupForm->accept();
}

// Turns to the page that holds the field of the double-clicked column and opens its pick-up. For
// example, L with sub-column 1 gives kind 2 on page 0. Columns with other letters leave the page
// as it is.
void TEditPluForm::DataGridDblClick()
{
    int sub = 0;
    const orvik::PluParaEntry* e = PamDatColFromACol(CurCol(), sub);
    if (!e || CurRow() < 1)
        return;
    int kind = 0, page = -1;
    switch (e->Letter) {
    case 'L': kind = sub == 0 ? 1 : 2; page = 0; break;
    case 'M': kind = 3; page = 0; break;
    case 'O': kind = 4; page = 3; break;
    case 'T': kind = 5; page = 3; break;
    case 'B': kind = lookUpShown_ ? 6 : 0; page = 3; break;   // a link PLU code has nothing to pick
    default: return;
    }
    pages_->setCurrentIndex(page);
    if (kind != 0)
        PickUp(kind);
    fromPickUp_ = true;
}

// ---- the group filter ----------------------------------------------------------------------------

void TEditPluForm::SetCheckBoxClick()
{
    if (!table_)
        return;
    if (setCheckBox_->isChecked()) {
        // In an editor without PLUs the filter changes nothing.
        if (table_->AllRows().RowCount() <= 1)
            return;
        Grid()->setEnabled(true);
        FilterTicked();
        return;
    }
    // Unticking resets the choices first; the whole list is rebuilt only if a filter was really in
    // force.
    FilterChoicesOff();
    if (table_->Filtered())
        ShowWholeList();
}

const std::vector<std::string>& TEditPluForm::FilterItems(int which) const
{
    const orvik::DataLists& lists = orvik::jobTables().Lists;
    return which == 0 ? lists.GroupAList2.items : lists.GroupBList2.items;
}

// Starts at the second item where there is one: a count of 5 gives 1, a count of 1 gives 0, and an
// empty list gives -1, which FilterChanged ignores.
int TEditPluForm::FilterStartItem(int, int count) const { return std::min(1, count - 1); }

void TEditPluForm::FilterChanged()
{
    if (!table_ || !setCheckBox_->isChecked())
        return;
    // The radio button selects both the combo box and the column: group A is the first L column
    // and group B the one after it, hence col + which.
    const int which = filterRadio_[1]->isChecked() ? 1 : 0;
    const int item = filterCb_[std::size_t(which)]->currentIndex();
    const int col = table_->Context().ColumnOf('L');
    if (item < 0 || col <= 0)
        return;
    const int c = col + which;
    // The column and item are captured by value, so the test does not depend on this method's
    // locals. A cell that does not read as a number is left out, whatever NumberOf returned for
    // it.
    ApplyListFilter(
        [c, item](const controls::GridStore& s, int r) {
            bool number = false;
            return pluparts::NumberOf(s.Cell(c, r), &number) == item && number;
        });
}

}  // namespace editors
