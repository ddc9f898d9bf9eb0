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

namespace {
int numberOf(std::string_view text)
{
    std::string t(text);
    t.erase(0, t.find_first_not_of(' '));
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    const auto v = common::DecimalValue(t, false);
    return v ? *v : -1;
}
}  // namespace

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

void TEditPluForm::PickUp(int kind)
{
    QComboBox* box = pickUpCombo(kind);
    if (!box || !table_ || table_->PluCount() == 0)
        return;
    pluparts::ShowComboPickUp(this, EdfFile(), ClassName(), kind, *box, Text({10, 181, 3, "No"}),
                              Text({10, 181, 5, "Name"}));
}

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
    if (orvik::PickupForm)
        orvik::PickupForm->accept();
}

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

void TEditPluForm::buildFilter(QWidget* box)
{
    auto* w = new QWidget(box);
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    static const char* radios[2] = {"PluGARoundBtn", "PluGBRoundBtn"};
    static const char* combos[2] = {"PluGroupACb", "PluGroupBCb"};
    for (int i = 0; i < 2; ++i) {
        filterRadio_[std::size_t(i)] = new QRadioButton(i == 0 ? QStringLiteral("GA") : QStringLiteral("GB"), w);
        filterRadio_[std::size_t(i)]->setObjectName(QString::fromLatin1(radios[i]));
        filterRadio_[std::size_t(i)]->setEnabled(false);
        filterCb_[std::size_t(i)] = new QComboBox(w);
        filterCb_[std::size_t(i)]->setObjectName(QString::fromLatin1(combos[i]));
        filterCb_[std::size_t(i)]->setEnabled(false);
        grid->addWidget(filterRadio_[std::size_t(i)], i, 0);
        grid->addWidget(filterCb_[std::size_t(i)], i, 1);
        connect(filterRadio_[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { FilterChoose(i); });
        connect(filterCb_[std::size_t(i)], &QComboBox::activated, this, [this] { FilterChanged(); });
    }
    filterRadio_[0]->setChecked(true);
    box->layout()->addWidget(w);
    connect(setCheckBox_, &QCheckBox::clicked, this, [this] { SetCheckBoxClick(); });
}

void TEditPluForm::SetCheckBoxClick()
{
    if (!table_)
        return;
    if (setCheckBox_->isChecked()) {
        // In an editor without PLUs the filter changes nothing.
        if (table_->AllRows().RowCount() <= 1)
            return;
        Grid()->setEnabled(true);
        exportBtn_->setEnabled(false);
        importBtn_->setEnabled(false);
        for (QRadioButton* r : filterRadio_)
            r->setEnabled(true);
        Grid()->setSortOps(controls::soNon);
        for (int i = 0; i < 2; ++i)
            if (filterRadio_[std::size_t(i)]->isChecked())
                FilterChoose(i);
        return;
    }
    for (int i = 0; i < 2; ++i) {
        filterRadio_[std::size_t(i)]->setEnabled(false);
        filterCb_[std::size_t(i)]->setEnabled(false);
    }
    if (!table_->Filtered())
        return;
    table_->ClearFilter();
    Grid()->Changed();
    Grid()->setSortOps(controls::soBoth);
    const bool empty = table_->PluCount() == 0;
    showEmptyState(empty);
    editCol_ = 2;
    editRow_ = 2;
    typedCol_ = typedRow_ = -1;
    if (!empty && (!Grid()->FocusCell(2, 1) || CurRow() == 1))
        SetDataEdt(1);
}

void TEditPluForm::FilterChoose(int which)
{
    const orvik::DataLists& lists = orvik::jobTables().Lists;
    const orvik::NamedList* items[2] = {&lists.GroupAList2, &lists.GroupBList2};
    for (int i = 0; i < 2; ++i) {
        QComboBox* box = filterCb_[std::size_t(i)];
        box->setEnabled(i == which);
        // Lists never built leave the box empty: nothing is filtered.
        if (i == which && box->count() != int(items[i]->items.size())) {
            box->clear();
            for (const std::string& s : items[i]->items)
                box->addItem(common::DecodeText(s));
            box->setCurrentIndex(std::min(1, box->count() - 1));
        }
    }
    filterRadio_[std::size_t(which)]->setChecked(true);
    FilterChanged();
}

void TEditPluForm::FilterChanged()
{
    if (!table_ || !setCheckBox_->isChecked())
        return;
    const int which = filterRadio_[1]->isChecked() ? 1 : 0;
    const int item = filterCb_[std::size_t(which)]->currentIndex();
    const int col = table_->Context().ColumnOf('L');
    if (item < 0 || col <= 0)
        return;
    const int c = col + which;
    table_->ApplyFilter([c, item](const controls::GridStore& s, int r) { return numberOf(s.Cell(c, r)) == item; });
    editCol_ = 2;
    editRow_ = 2;
    typedCol_ = typedRow_ = -1;
    pluparts::ShowFilterResult(*table_, *Grid(), *pages_, [this] {
        if (!Grid()->FocusCell(2, 1) || CurRow() == 1)
            SetDataEdt(1);
    });
}

}  // namespace editors
