// Typing in the large-register PLU grid (key rules, the rule of each field
// on every change of a cell), the pick-ups of the coded fields, and the list
// filter ("Show PLUs with" group, category or kitchen printer).
#include "editors/plu/plukelvform.h"
#include "editors/plu/pluwindowparts.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/dialogs/pickupform.h"
#include "common/codepage.h"
#include "common/services.h"
#include "controls/commatext.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/plu/core/plukeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace editors {

using pluparts::NumberOf;
using pluparts::ZeroPadded;

namespace {


double amountOf(std::string_view text, char sep) { return pluparts::CellAmount(text, sep); }

}  // namespace

// ---- fields of columns -------------------------------------------------------------------------

bool TEditPluKelvForm::DataGridKeyPress(QChar key)
{
    // Answers true to let the key into the cell. Outside the field columns and in the heading row
    // no field rule applies, so the key passes.
    int sub = 0;
    const orvik::PluParaEntry* e = PamDatColFromACol(CurCol(), sub);
    if (!e || CurRow() < 1)
        return true;
    // The cell counts as being edited once DataGridSetEditText has noted a change in it. Until
    // then AcceptLargeCellKey is told that the typing has not begun.
    const bool editing = typedCol_ == CurCol() && typedRow_ == CurRow();
    // The key rules work on single bytes. A character above 255 is handed on as 0x7F instead of
    // being cut to its low byte, which could look like a digit or a letter.
    const char k = key.unicode() < 256 ? char(key.unicode()) : '\x7f';
    // A byte cell never holds more than its two digits.
    if ((e->Letter == 'F' || e->Letter == 'J' || e->Letter == 'K') && key != QChar(8) && LengthWithKey() > 2)
        return false;
    return plu::AcceptLargeCellKey(*e, Grid()->CellBytes(CurCol(), CurRow()), k, editing,
                                   table_->Context().Separator, table_->Context().PriceDecimals);
}

// Runs on a change of a cell and carries the text to the control showing the same field,
// correcting the cell where the field's rule asks for it. The row is marked as edited where the
// value counts as changed. Rows outside 1 to PluCount() are ignored.
void TEditPluKelvForm::DataGridSetEditText(int col, int row)
{
    int sub = 0;
    const orvik::PluParaEntry* e = PamDatColFromACol(col, sub);
    if (!e || row < 1 || row > table_->PluCount() || Updating())
        return;
    // Control handlers such as condiComboChanged and stockRateChanged return while Updating()
    // holds, so setting a combo or an edit below does not write the cell a second time. The
    // Updating() test above ends any nested call of this method in the same way.
    UpdatingScope scope(*this);
    typedCol_ = col;
    typedRow_ = row;
    if (PluKelvPageOf(e->Letter) >= 0)
        pages_->setCurrentIndex(PluKelvPageOf(e->Letter));
    const plu::PluContext& ctx = table_->Context();
    const char sep = ctx.Separator;
    const int width = e->Width;
    std::string v = Grid()->CellBytes(col, row);
    auto setCellText = [&](const std::string& t) { Grid()->setCellBytes(col, row, t); };
    auto mark = [&] { table_->SetEditStatus(row); };
    // A coded field: clamped to its list, the combo following; beyond marks
    // past its last item becomes the last item, else the current one.
    auto coded = [&](QComboBox* box, bool toLast, bool cut, bool writePadded) {
        // After a pick-up the combo already holds the choice, so its index replaces whatever text
        // the cell has.
        if (fromPickUp_ && box)
            v = std::to_string(box->currentIndex());
        if (cut && int(v.size()) > width) {
            v = v.substr(0, std::size_t(width));
            setCellText(v);
        }
        // An empty cell leaves the combo at its last item, so clearing a cell before typing a new
        // code does not jump to item 0.
        if (v.empty() || !box)
            return;
        bool valid = false;
        int n = NumberOf(v, &valid);
        if (!valid) {
            // No number reads 0; the cell says so too, so that row and pane agree.
            n = 0;
            v = "0";
            setCellText(ZeroPadded(v, width));
        }
        const int last = box->count() - 1;
        // Example with five items (last is 4) and width 2: a typed 9 becomes 4 where toLast is
        // set, and the cell reads "04". Without toLast the cell goes back to the code of the item
        // the combo shows.
        if (n > last) {
            n = toLast ? last : box->currentIndex();
            // An empty list has last and currentIndex() at -1. The cell then gets code 0, while
            // the combo stays at -1 through the std::min below.
            v = std::to_string(std::max(n, 0));
            setCellText(ZeroPadded(v, width));
        }
        box->setCurrentIndex(std::min(n, last));
        const std::string p = ZeroPadded(v, width);
        // The comparison is with the padded code. A "4" typed at width 2 differs from "04" and
        // marks the row; with writePadded the cell is rewritten as "04" at once, otherwise it
        // keeps the "4" so that typing can go on.
        if (p != Grid()->CellBytes(col, row)) {
            if (writePadded)
                setCellText(p);
            mark();
        }
    };
    // A number shown by a spin edit: too long takes the edit's value back.
    auto spinField = [&](QSpinBox* spin) {
        if (v.empty())
            return;
        if (int(v.size()) > width) {
            setCellText(ZeroPadded(std::to_string(spin->value()), width));
            return;
        }
        bool valid = false;
        const int n = NumberOf(v, &valid);
        if (!valid)
            setCellText(ZeroPadded("0", width));
        // The row is marked when the number differs from the one the spin edit shows, so retyping
        // the same number, or adding leading zeros to it, changes nothing.
        if (n != spin->value()) {
            spin->setValue(n);
            mark();
        }
    };
    switch (e->Letter) {
    case 'A': spinField(kdsCatEdt_); break;
    case 'Y': spinField(pceCntEdt_); break;
    case 'H': {
        if (int(v.size()) > width) {
            setCellText(ZeroPadded(std::to_string(haloEdt_->value()), width));
            break;
        }
        // Unlike in spinField, an empty cell does not end the case here: the cell stays empty, but
        // its number is still compared with the edit.
        bool valid = false;
        const int n = NumberOf(v, &valid);
        if (!v.empty() && !valid)
            setCellText(ZeroPadded("0", width));
        // The cell takes any number of its width; the edit stops at 98.
        if (n != haloEdt_->value()) {
            haloEdt_->setValue(n);
            mark();
        }
        break;
    }
    case 'C': coded(condiCb_[std::size_t(std::clamp(sub, 0, 4))], false, true, false); break;
    case 'G': coded(catCb_, true, false, true); break;
    case 'I': coded(cookCb_, false, false, true); break;
    case 'L': coded(groupCb_, true, true, false); break;
    case 'T': coded(mdisCb_, false, false, true); break;
    case 'V': {
        coded(stockRCb_, true, true, false);
        // The unit list runs parallel to the rate list, so the same index picks the unit. Rate 0
        // shows no unit. stockRateChanged keeps the same rule for a change made in the combo, and
        // the two must stay alike.
        const int i = stockRCb_->currentIndex();
        stockUnitCb_->setCurrentIndex(std::min(i, stockUnitCb_->count() - 1));
        for (QLabel* l : stockUnitLb_)
            l->setText(i > 0 ? stockUnitCb_->currentText() : QString());
        break;
    }
    case 'D': {
        if (v.empty())
            break;
        QSpinBox* spin = condiLim_[std::size_t(std::clamp(sub, 0, 4))];
        if (int(v.size()) > width) {
            setCellText(ZeroPadded(std::to_string(spin->value()), 2));
            break;
        }
        const int n = NumberOf(v);
        if (n != spin->value()) {
            spin->setValue(n);
            mark();
        }
        break;
    }
    case 'F':
        // A byte is taken when both its digits are there; a half-typed byte leaves the pane as it
        // was.
        if (v.size() == 2) {
            for (int t = 0; t < flagTabs_->count(); ++t)
                if (flagTabs_->tabText(t).endsWith(QString::number(sub + 1)))
                    flagTabs_->setCurrentIndex(t);
            dispFlagData(sub + 1);
            if (v != entered_)
                mark();
        }
        break;
    case 'J':
        // Here the comparison with entered_ also covers the tab change and the display, whereas F
        // and K refresh the display even when the byte equals entered_.
        if (v.size() == 2 && v != entered_) {
            kdsTabs_->setCurrentIndex(std::clamp(sub, 0, kdsTabs_->count() - 1));
            dispKdsIdData(sub + 1);
            mark();
        }
        break;
    case 'K':
        if (v.size() == 2) {
            dispKpFlagData();
            if (v != entered_)
                mark();
        }
        break;
    case 'N':
    case 'n': {
        // The name is fitted to the field's width before it is compared with the name edit below.
        FitNameCell(col, row, width, v);
        controls::TEcrNameEdit* edit = e->Letter == 'N' ? nameEdt_ : nameEdt2_;
        if (edit->Bytes() != NameShown(v)) {
            edit->setBytes(NameShown(v));
            if (e->Letter == 'N')
                TilNameLb()->setText(common::DecodeText(v));
            // The key captions show the PLU name: the kitchen printer's name leaves them as they are.
            if (ctx.NameMarks && e->Letter == 'N')
                table_->SetEditStatusName(row);
            else
                mark();
        }
        break;
    }
    case 'Q':
        if (!v.empty()) {
            // One leading digit counts and the decimals are fixed. With '.' as separator "7"
            // becomes "7.000", "25" becomes "2.000" and ".5" becomes "0.000".
            const char first = v[0] == sep ? '0' : v[0];
            v = std::string(1, first) + sep + "000";
            setCellText(v);
            if (std::abs(mpwEdt_->Value() - amountOf(v, sep)) > 1e-9) {
                mpwEdt_->setValue(amountOf(v, sep));
                mark();
            }
        }
        break;
    case 'S': {
        if (v.empty()) {
            stockEdit_->clear();
            break;
        }
        // The sign may stand anywhere in the text and is moved to the front: "12-" is shown as
        // "-12". If both signs occur, plus wins. A sign alone counts as 0, so "-" gives "-0".
        char signChar = ' ';
        std::string rest = v;
        if (auto p = rest.find('+'); p != std::string::npos) {
            rest.erase(p, 1);
            signChar = '+';
        }
        if (auto p = rest.find('-'); p != std::string::npos) {
            rest.erase(p, 1);
            if (signChar != '+')
                signChar = '-';
        }
        if (rest.empty())
            rest = "0";
        // The limit is tested without the sign, so it holds for both directions. A stock of 80000
        // or more empties the cell and the stock edit.
        if (amountOf(rest, sep) >= 80000) {
            setCellText("");
            v.clear();
        } else {
            v = signChar != ' ' ? std::string(1, signChar) + rest : rest;
        }
        stockEdit_->setText(common::DecodeText(v));
        if (v != entered_)
            table_->SetEditStatusStock(row);
        break;
    }
    case 'Z':
        if (v.empty()) {
            stockAEdt_->setValue(0);
            break;
        }
        // The same limit as for the stock: 80000 or more empties the cell and sets the alert edit
        // to 0.
        if (amountOf(v, sep) >= 80000) {
            stockAEdt_->setValue(0);
            setCellText("");
        } else {
            stockAEdt_->setValue(amountOf(v, sep));
        }
        mark();
        break;
    case 'P':
    case 'E':
        // The price edit of the cell's own column shows the amount the cell
        // holds as it is typed (the column's part of P: sub counts parts only
        // of the fields with values of their own).
        if (const auto a = plu::ReadAmount(v, width, ctx.PriceDecimals, sep, true)) {
            // Price columns count from the field's first column, so the third column of P sets
            // priceEdt_[2]. The clamp keeps the index within 0 to 8.
            controls::TVornNumericEdit* edit =
                e->Letter == 'E' ? extPriceEdt_ : priceEdt_[std::size_t(std::clamp(col - e->Column, 0, 8))];
            edit->setValue(amountOf(a->Cell, sep));
        }
        break;
    case 'g': {
        if (v.empty())
            break;
        // Image numbers run up to images_.count. A higher one is not kept: the cell gets back the
        // number gBtnEdt_ holds, and the row is not marked.
        const int n = NumberOf(v);
        UploadBmp(n <= images_.count ? n : 0);
        if (n > images_.count) {
            setCellText(ZeroPadded(std::to_string(gBtnEdt_->value()), width));
        } else {
            if (n != gBtnEdt_->value()) {
                gBtnEdt_->setValue(n);
                mark();
            }
            markImage(n);
        }
        break;
    }
    default:
        break;
    }
}

// Turns the field under the cursor into a pick-up kind. These numbers must agree with pickUpCombo
// and comboPicked; the five condiment columns take 11 to 15, so sub 2 gives 13.
void TEditPluKelvForm::DataGridDblClick()
{
    int sub = 0;
    const orvik::PluParaEntry* e = PamDatColFromACol(CurCol(), sub);
    if (!e || CurRow() < 1)
        return;
    int kind = 0;
    switch (e->Letter) {
    case 'C': kind = 11 + std::clamp(sub, 0, 4); break;
    case 'G': kind = 2; break;
    case 'I': kind = 3; break;
    case 'L': kind = 1; break;
    case 'T': kind = 16; break;
    case 'V': kind = 17; break;
    default: break;
    }
    if (kind != 0) {
        pages_->setCurrentIndex(PluKelvPageOf(e->Letter));
        PickUp(kind);
    }
    // Tells the coded fields in DataGridSetEditText to take the combo's index in place of the
    // cell's text.
    fromPickUp_ = true;
}

// ---- pick-ups ------------------------------------------------------------------------------------

QComboBox* TEditPluKelvForm::pickUpCombo(int kind) const
{
    switch (kind) {
    case 1: return groupCb_;
    case 2: return catCb_;
    case 3: return cookCb_;
    case 11: case 12: case 13: case 14: case 15: return condiCb_[std::size_t(kind - 11)];
    case 16: return mdisCb_;
    case 17: return stockRCb_;
    default: return nullptr;
    }
}

// Opens the pick-up list for the combo of this kind. Kinds without a combo and an empty table open
// nothing, as there would be no row to write the choice to.
void TEditPluKelvForm::PickUp(int kind)
{
    QComboBox* box = pickUpCombo(kind);
    if (!box || !table_ || table_->PluCount() == 0)
        return;
    pluparts::ShowComboPickUp(this, EdfFile(), ClassName(), kind, *box, QStringLiteral("No"), QStringLiteral("Name"));
}

// Runs the combo's own change handler, so a pick-up writes the cell and marks the row by the same
// route as a choice made in the combo.
void TEditPluKelvForm::comboPicked(int kind)
{
    switch (kind) {
    case 1: comboChanged(groupCb_, 'L'); break;
    case 2: comboChanged(catCb_, 'G'); break;
    case 3: comboChanged(cookCb_, 'I'); break;
    case 16: comboChanged(mdisCb_, 'T'); break;
    case 17: stockRateChanged(); break;
    default:
        if (kind >= 11 && kind <= 15)
            condiComboChanged(kind - 11);
        break;
    }
}

void TEditPluKelvForm::PickUpExecute(int kind, const QString& row)
{
    QComboBox* box = pickUpCombo(kind);
    if (!box)
        return;
    // The item has to be selected first, because the handlers behind comboPicked read the new code
    // from the combo's current index.
    pluparts::SelectPickedItem(*box, row);
    comboPicked(kind);
    if (orvik::PickupForm)
        orvik::PickupForm->accept();
}

// ---- list filter ----------------------------------------------------------------------------------

void TEditPluKelvForm::SetCheckBoxClick()
{
    if (!table_)
        return;
    Grid()->setEnabled(true);
    if (setCheckBox_->isChecked()) {
        FilterTicked();
        return;
    }
    // Unticking takes back the filter choices before the whole list is shown again.
    FilterChoicesOff();
    ShowWholeList();
}

// The position in these lists is what FilterChanged compares with the cells, so their order must
// stay that of the codes.
const std::vector<std::string>& TEditPluKelvForm::FilterItems(int which) const
{
    const orvik::DataLists& lists = orvik::jobTables().Lists;
    return which == 0 ? lists.GroupAList2.items : which == 1 ? lists.CategoryNameList.items : lists.KpNameList.items;
}

// count must be at least 1, since std::clamp needs an upper bound not below the lower one. An item
// kept from a longer list falls to the last: 7 kept with 5 items gives 4.
int TEditPluKelvForm::FilterStartItem(int kept, int count) const { return std::clamp(kept, 0, count - 1); }

void TEditPluKelvForm::FilterChanged()
{
    if (!table_ || !setCheckBox_->isChecked())
        return;
    int which = 0;
    for (int i = 0; i < 3; ++i)
        if (filterRadio_[std::size_t(i)]->isChecked())
            which = i;
    // Covers a list that is empty or has nothing selected: the list shown stays as it is.
    const int item = filterCb_[std::size_t(which)]->currentIndex();
    if (item < 0)
        return;
    // The column through the field table, whatever its heading reads.
    const int col = table_->Context().ColumnOf(which == 0 ? 'L' : which == 1 ? 'G' : 'K');
    if (col <= 0)
        return;
    plu::PluTable::Match match;
    if (which < 2) {
        // Group and category cells hold the item's position as a number, so "03" matches item 3.
        // The column and item are captured by copy, so the test does not lean on this method's
        // locals.
        match = [col, item](const controls::GridStore& s, int r) { return NumberOf(s.Cell(col, r)) == item; };
    } else {
        // Printer k (item k >= 1) is bit 7 - (k - 1) of the K byte; item 0: no printer bit at all.
        match = [col, item](const controls::GridStore& s, int r) {
            // Example: "A0" has bits 7 and 5 set and matches items 1 and 3, as item 3 tests 0x80
            // >> 2 = 0x20. A cell with fewer than two digits, or with an unreadable pair, counts
            // as 0 and matches item 0. Items above 8 match nothing.
            const std::string_view b = s.Cell(col, r);
            const int v = b.size() >= 2 ? std::max(common::HexPairValue(b[0], b[1]), 0) : 0;
            return item == 0 ? v == 0 : item <= 8 && (v & (0x80 >> (item - 1))) != 0;
        };
    }
    ApplyListFilter(match);
}

}  // namespace editors
