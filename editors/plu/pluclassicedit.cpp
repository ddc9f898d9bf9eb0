// The classic PLU window's cell editing, saving, and the add, copy and delete
// jobs on the PLU table's range engine.
#include "editors/plu/pluclassicform.h"

#include "app/core/corefiles.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"
#include "app/core/presetline.h"
#include "app/core/savereads.h"
#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/frame/sheetexchange.h"
#include "editors/plu/core/pluamount.h"
#include "editors/plu/core/plucopyrules.h"
#include "editors/plu/core/pluvalues.h"
#include "editors/plu/plukelvform.h"
#include "editors/plu/pluwindowparts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QSpinBox>
#include <QStringListModel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "editors/plu/pluclassic_p.h"

namespace editors {

using common::ui::DialogService;
using namespace classic_detail;

// ---- cell editing ----------------------------------------------------------------------------

bool TEditPluForm::DataGridKeyPress(QChar key)
{
    // Backspace passes before any field rule, so a full cell can still be shortened.
    if (key == QChar(8))
        return true;
    int sub = 0;
    const orvik::PluParaEntry* e = PamDatColFromACol(CurCol(), sub);
    if (!e)
        return true;
    // True once DataGridSetEditText has noted this cell as the one being typed in. Before that,
    // the length of the old text is not held against the key, so a full cell still takes a first
    // digit.
    const bool editing = CurCol() == typedCol_ && CurRow() == typedRow_;
    const std::string text = Grid()->CellBytes(CurCol(), CurRow());
    const char sep = table_->Context().Separator;
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    switch (e->Letter) {
    case 'R': return false;
    // The link PLU code (or look-up key number) and HALO are digits, as their boxes take them.
    case 'B': case 'H': return digit && !(editing && int(text.size()) >= e->Width);
    // The number of a group, message, recyclable PLU or discount table: the
    // item of its list, no sign.
    case 'L': case 'M': case 'O': case 'T': return digit;
    // A name takes every key: its cell's rule (FitNameCell) counts the field.
    case 'N': case 'U': return true;
    // Prices leave the decision to the amount rule, which gets the text so far, the key and the
    // price settings.
    case 'P':
        return plu::AmountKeyFits(text, char(key.toLatin1()), editing, e->Width, table_->Context().PriceDecimals, sep);
    // A flag byte is two hexadecimal digits, never more.
    case 'F':
        return (digit || (key.toUpper() >= QLatin1Char('A') && key.toUpper() <= QLatin1Char('F')))
               && !(editing && text.size() >= 2) && LengthWithKey() <= 2;
    case 'S': {
        const char c = char(key.toLatin1());
        const bool sign = c == '-' || c == '+';
        if (!key.isDigit() && !sign && c != sep)
            return false;
        // A plus is taken only when the context's StockOption1180 is on; a minus does not depend
        // on it.
        if (c == '+' && !table_->Context().StockOption1180)
            return false;
        if (text.empty())
            return true;
        // One sign per cell, wherever it stands. This test comes before the one for editing, so a
        // sign in the old text also blocks a new one.
        const bool hasSign = text.find_first_of("+-") != std::string::npos;
        if (sign)
            return !hasSign;
        if (!editing)
            return true;
        // Once there is a separator, a second one is refused and at most three decimals fit. The
        // caret is not looked at: the count holds for a digit typed in the whole part too.
        const auto point = text.find(sep);
        if (point != std::string::npos)
            return c != sep && text.size() - point - 1 < 3;
        // Leaves the same number of whole digits with or without a sign. With Width 9 and Count 3
        // the limit is 6 for a signed text and 5 for an unsigned one, so both hold five digits.
        // The separator is accepted even at the limit.
        int limit = e->Width - e->Count;
        if (!hasSign)
            limit -= 1;
        return c == sep || int(text.size()) < limit;
    }
    default: return true;
    }
}

void TEditPluForm::DataGridSetEditText(int col, int row)
{
    // Row 0 and rows beyond the PLU count hold no PLU, so there is nothing to mark or show for
    // them.
    if (!table_ || row < 1 || row > table_->PluCount())
        return;
    int sub = 0;
    const orvik::PluParaEntry* e = PamDatColFromACol(col, sub);
    if (!e)
        return;
    UpdatingScope scope(*this);
    // DataGridKeyPress compares the current cell with these two to tell a running edit from a
    // first key.
    typedCol_ = col;
    typedRow_ = row;
    noteEditedCell(col, row);
    std::string v = Grid()->CellBytes(col, row);
    // Shared by the fields whose cell holds the index of a combo entry. It brings the cell into
    // the list's range, moves the box to that entry and marks the row if the value changed. For an
    // index past the end, capAtLast chooses the last entry, otherwise the box keeps its current
    // one: in a list of 5, typing 9 gives 4 with it.
    auto list = [&](QComboBox* box, bool capAtLast) {
        // After a choice from the list, the box is the source and the cell follows it. Qt reports
        // -1 when nothing is selected, hence the lower bound of 0.
        if (fromPickUp_) {
            v = std::to_string(std::max(box->currentIndex(), 0));
            Grid()->setCellBytes(col, row, v);
        }
        if (v.size() > std::size_t(e->Width)) {
            v.resize(std::size_t(e->Width));
            Grid()->setCellBytes(col, row, v);
        }
        if (!v.empty()) {
            if (NumberOf(v) > box->count() - 1) {
                // A list with nothing chosen gives its first entry, never "-1".
                v = std::to_string(capAtLast ? box->count() - 1 : std::max(box->currentIndex(), 0));
                Grid()->setCellBytes(col, row, v);
            }
            box->setCurrentIndex(NumberOf(v));
        }
        // Compares in the form ZeroPadded gives, because FinishCell leaves these numbers in that
        // form. The row stays unmarked only when the cell already has it and it equals entered_.
        if (Grid()->CellBytes(col, row) != ZeroPadded(v, e->Width) || ZeroPadded(v, e->Width) != entered_)
            table_->SetEditStatus(row);
    };
    switch (e->Letter) {
    case 'L': list(sub == 0 ? groupACb_ : groupBCb_, true); break;
    case 'M': list(linkMesCb_, false); break;
    case 'O': list(rPluCb_, false); break;
    case 'T': list(qDisCb_, false); break;
    case 'H':
        // Too many characters put the value of the HALO box back into the cell. Otherwise the box
        // still holds the previous value, so comparing with it shows whether anything changed.
        if (int(v.size()) > e->Width) {
            Grid()->setCellBytes(col, row, std::to_string(haloEdt_->value()));
            break;
        }
        if (NumberOf(v) != haloEdt_->value()) {
            haloEdt_->setValue(NumberOf(v));
            table_->SetEditStatus(row);
        }
        break;
    case 'N': case 'U': {
        FitNameCell(col, row, e->Width, v);
        controls::TEcrNameEdit* edit = e->Letter == 'N' ? nameEdt_ : nameEdt2_;
        // The name box holds the name as last shown, so the row is marked only on a real
        // difference. The label follows the first name (N) and not the second (U).
        if (edit->Bytes() != NameShown(v)) {
            edit->setBytes(NameShown(v));
            if (e->Letter == 'N')
                TilNameLb()->setText(FromBytes(v));
            table_->SetEditStatus(row);
        }
        break;
    }
    case 'B':
        // The same field is either the index of a look-up entry or a link PLU code, depending on
        // which box is shown. An emptied code leaves the box and the mark alone.
        if (lookUpShown_) {
            list(lkLookUpPluCb_, false);
            break;
        }
        if (!v.empty() && lkPluNoEdt_->Bytes() != v) {
            lkPluNoEdt_->setBytes(v);
            table_->SetEditStatus(row);
        }
        break;
    case 'F':
        // Waits for both hexadecimal digits, so a half-typed byte changes nothing. The flag tab is
        // found by the last character of its caption, counted from 1: sub 0 belongs to the tab
        // ending in 1. The tab is switched before showFlagByte runs.
        if (v.size() == 2 && v != entered_) {
            for (int i = 0; i < flagTabs_->count(); ++i)
                if (flagTabs_->tabText(i).right(1).toInt() == sub + 1)
                    flagTabs_->setCurrentIndex(i);
            showFlagByte();
            table_->SetEditStatus(row);
        }
        break;
    case 'S': {
        // An empty stock counts as zero here, so clearing a cell that was entered as 0.000 is no
        // change.
        const std::string s = v.empty() ? std::string("0") + table_->Context().Separator + "000" : v;
        if (s != entered_)
            table_->SetEditStatus(row);
        break;
    }
    default: break;
    }
}

void TEditPluForm::FinishCell(int col, int row)
{
    if (!table_ || row < 1 || row > table_->PluCount())
        return;
    // A copy, so the comparison at the end does not depend on entered_ staying the same through
    // the calls in between.
    const std::string entered = entered_;
    int sub = 0;
    const orvik::PluParaEntry* e = PamDatColFromACol(col, sub);
    if (!e)
        return;
    const plu::PluContext& ctx = table_->Context();
    const std::string text = Grid()->CellBytes(col, row);
    std::string out = text;
    switch (e->Letter) {
    case 'B': case 'H': case 'L': case 'M': case 'O': case 'T':
        out = ZeroPadded(text.empty() ? "0" : text, e->Width);
        break;
    case 'F': out = ZeroPadded(text, 2); break;
    case 'P':
        // When FinishAmount returns false, nothing more is written or marked here.
        if (!FinishAmount(col, row, e->Width, entered, out))
            return;
        break;
    case 'S':
        // An empty stock stays empty and is not turned into zeros, unlike the number fields above.
        if (text.empty())
            return;
        out = plu::FinishClassicStockCell(text, ctx.Separator);
        break;
    default: return;
    }
    // Two separate questions: the cell is written only if finishing altered its text, but the row
    // is marked by comparing with the text the cell was entered with. A value typed back to its
    // old form is therefore not marked here.
    if (out != text)
        setTableCell(col, row, out);
    if (out != entered)
        table_->SetEditStatus(row);
}

void TEditPluForm::ShowFieldPage(int col)
{
    int sub = 0;
    const orvik::PluParaEntry* e = PamDatColFromACol(col, sub);
    if (!e || pageOf(e->Letter) < 0)
        return;
    // The page number is used directly as the tab index, so the order of the Page enum must match
    // the order of the tabs.
    pages_->setCurrentIndex(pageOf(e->Letter));
    if (e->Letter == 'F') {
        for (int i = 0; i < flagTabs_->count(); ++i)
            if (flagTabs_->tabText(i).right(1).toInt() == sub + 1)
                flagTabs_->setCurrentIndex(i);
    }
}

void TEditPluForm::CellEntered(int edited)
{
    // The edited row only decides whether to refresh; the boxes are filled for the current row,
    // which may be another one.
    if (edited >= 1 && edited <= table_->PluCount() && CurRow() >= 1)
        SetDataEdt(CurRow());
}

// ---- saving --------------------------------------------------------------------------------

bool TEditPluForm::HasChanges() const { return (table_ && table_->HasChanges()) || ramOptionChanged_; }

void TEditPluForm::WriteModData()
{
    if (!table_)
        return;
    // Comes before the lines are composed, so that whatever finishing the open cell changes
    // belongs to this save. The scope below lasts until the function returns and so covers
    // committing as well.
    FinishEditedCell();
    const UnfilteredScope unfiltered(*this);
    // -1 tells the composer that the RAM option has not changed.
    plu::PluTable::SaveLines save = BuildComposedSave(ramOptionChanged_ ? ramOption_ : -1);
    if (!save.Lines.empty()) {
        QString error;
        const std::string modPath = orvik::corefiles::bytesPath(ModFile());
        // The size must be read before the append, since it is handed on as the state of the file
        // before these lines.
        const long long modBefore = orvik::corefiles::size(modPath);
        // Marks, deletions and the RAM change stay until the lines are written.
        if (!plu::AppendSaveLines(ModFile(), {&save.Lines}, {}, &error))
            throw std::runtime_error(error.toLocal8Bit().toStdString());
        // The merge of this save takes the lines as they are, not read back from the file.
        auto written = std::make_shared<orvik::WrittenPendingFile>();
        // The lines are moved out, so nothing after this may rely on save.Lines, although save
        // itself is still passed on below.
        written->lines.push_back(std::move(save.Lines));
        KeepLinesWritten(modPath, modBefore, std::move(written));
    }
    // Also runs when there were no lines to write. A failed append has thrown by now, so it never
    // gets here.
    table_->CommitSave(save);
    ramOptionChanged_ = false;
    TakeSavedLists(save, false);
    if (CurRow() > 1)
        SetDataEdt(CurRow());
}

void TEditPluForm::FormActivate()
{
    // No refill while the form is updating, since that would change the combos in the middle of
    // its own work.
    if (Updating())
        return;
    fillCombos();
    // The filter combos follow renamed groups.
    RefillFilterCombos();
}

// ---- adding, copying, deleting ----------------------------------------------------------------

int TEditPluForm::PluCapacity() const { return Capacity(); }

// Gives the table the capacity as it stands when the job begins; table_ must exist by then.
void TEditPluForm::RangeJobStarts() { table_->SetCapacity(Capacity()); }

}  // namespace editors
