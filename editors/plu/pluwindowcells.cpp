// The PLU windows' pane beside the grid and the values of the grid's cells:
// what a cell shows, what typing in it stores, and what the pane reads back.
#include "editors/plu/pluwindowbase.h"
#include "editors/plu/pluwindowparts.h"

#include "app/core/corefiles.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"
#include "common/codepage.h"
#include "common/textdiff.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/gridstoremodel.h"
#include "controls/inplaceedit.h"
#include "controls/labelbuddies.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/frame/filterchoices.h"
#include "editors/frame/sheetexchange.h"
#include "editors/plu/core/pluamount.h"
#include "editors/plu/core/plucopyrules.h"
#include "editors/plu/core/pluvalues.h"
#include "editors/plu/plukelvform.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStringListModel>
#include <QToolBar>
#include <QLabel>
#include <QProgressBar>

namespace editors {

using pluparts::FromBytes;

// ---- the pane ----------------------------------------------------------------------------------

std::string PluWindowBase::RowCell(int row, char letter, int k) const
{
    const int col = table_ ? table_->Context().ColumnOf(letter) : -1;
    return col > 0 ? Grid()->CellBytes(col + k, row) : std::string();
}

double PluWindowBase::RowAmount(int row, char letter, int k) const
{
    return pluparts::CellAmount(RowCell(row, letter, k), table_->Context().Separator);
}

std::string PluWindowBase::cell(char letter, int k) const { return RowCell(CurRow(), letter, k); }

void PluWindowBase::setTableCell(int col, int row, const std::string& bytes)
{
    table_->SetCell(col, row, bytes);
    Grid()->Model()->CellChanged(col, row);
}

void PluWindowBase::markRow() { table_->SetEditStatus(CurRow()); }

void PluWindowBase::ShowRow(int row)
{
    if (columnsPending_) {
        applyColumns();
        columnsPending_ = false;
        // The current cell on the first shown field after the fixed columns
        // (the PLU name where shown), not on the hidden status column: the
        // grid shows it from the opening, and PLU Copy starts with its field.
        controls::TStringGridEx* g = Grid();
        if (g->isColumnHidden(g->Col()))
            for (int col = g->FixedCols(); col < g->ColCount(); ++col)
                if (!g->isColumnHidden(col)) {
                    g->FocusCell(col, g->Row());
                    break;
                }
    }
    if (!table_ || table_->PluCount() == 0 || row < 1 || row > table_->PluCount())
        return;
    for (const orvik::PluParaEntry& e : table_->Context().Fields) {
        if (e.Column <= 0)
            continue;
        if (e.Letter == 'R') {
            TilNoLb()->setText(FromBytes(RowCell(row, 'R')));
        } else if (e.Letter == 'N') {
            TilNameLb()->setText(FromBytes(RowCell(row, 'N')));
            nameEdt_->setBytes(NameShown(RowCell(row, 'N')));
        } else if (e.Letter == plu_.SecondName) {
            nameEdt2_->setBytes(NameShown(RowCell(row, plu_.SecondName)));
        } else {
            ShowField(e, row);
        }
    }
    RowShown(row);
}

// ---- the fields of the cells -------------------------------------------------------------------

const orvik::PluParaEntry* PluWindowBase::PamDatColFromACol(int col, int& sub) const
{
    sub = 0;
    if (!table_)
        return nullptr;
    const orvik::PluParaEntry* e = table_->Context().EntryAtColumn(col);
    if (!e)
        return nullptr;
    // A field the field order does not name is left alone.
    if (fieldOrder_.find(e->Letter) == std::string::npos)
        return nullptr;
    if (!plu_.PartFields || std::string_view(plu_.PartFields).find(e->Letter) != std::string_view::npos)
        sub = col - e->Column;
    return e;
}

namespace {
// The price or amount field letter of the table's job; no field (width 0) without a table.
pluparts::AmountField amountFieldOf(const plu::PluTable* table, char letter)
{
    if (!table)
        return {};
    const plu::PluContext& ctx = table->Context();
    return {ctx.WidthOf(letter), ctx.PriceDecimals, ctx.Separator};
}
}  // namespace

void PluWindowBase::readsAsAmount(controls::TVornNumericEdit* edit, char letter)
{
    pluparts::ReadsAsAmount(edit, [this, letter] { return amountFieldOf(table_.get(), letter); });
}

std::optional<plu::Amount> PluWindowBase::paneAmount(const controls::TVornNumericEdit* edit, char letter) const
{
    return pluparts::TypedAmount(edit->text(), edit->Separator(), amountFieldOf(table_.get(), letter));
}

void PluWindowBase::priceChanged(int k, const controls::TVornNumericEdit* edit)
{
    if (Updating() || CurRow() < 1 || !table_)
        return;
    UpdatingScope scope(*this);
    // The cell takes the amount typed; an edit that is no amount writes nothing.
    const auto a = paneAmount(edit, 'P');
    if (!a)
        return;
    setCell('P', k, a->Cell);
    markRow();
}

std::string PluWindowBase::NameShown(std::string_view cell)
{
    const std::size_t end = cell.find_last_not_of(' ');
    return std::string(cell.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

void PluWindowBase::setNameCell(char letter, const std::string& typed)
{
    const plu::PluContext& ctx = table_->Context();
    const std::size_t width = std::size_t(std::max(ctx.WidthOf(letter), 0));
    // Padded: as wide as the field, blanks at its end (a blank typed last
    // into a shorter name is the user's).
    const std::string was = cell(letter);
    std::string v = typed;
    if (!was.empty() && was.back() == ' ' && ctx.PcToEcr(was).size() >= width)
        if (const std::size_t held = ctx.PcToEcr(v).size(); held < width)
            v.append(width - held, ' ');
    setCell(letter, 0, v);
}

void PluWindowBase::FitNameCell(int col, int row, int width, std::string& v)
{
    const std::string typed = v;
    int caret = 0;
    bool refused = !orvik::FilterEcrText(v, caret);
    const std::string entered = col == editCol_ && row == editRow_ ? entered_ : v;
    auto registerBytes = [](const std::string& t) { return orvik::PcToEcrText(t).size(); };
    // The typed text lies between what the cell still has of its start and
    // of its end as entered.
    const common::TextDiff d = common::DiffText(v, entered);
    std::size_t head = d.head, tail = d.tail;
    const std::size_t padding = entered.find_last_not_of(' ') == std::string::npos ? 0 : entered.find_last_not_of(' ') + 1;
    // The padding after the typed text gives way first, then the padding before it.
    while (registerBytes(v) > std::size_t(std::max(width, 0)) && tail > 0 && v.back() == ' ') {
        v.pop_back();
        --tail;
    }
    while (registerBytes(v) > std::size_t(std::max(width, 0)) && head > padding && v[head - 1] == ' ') {
        v.erase(head - 1, 1);
        --head;
    }
    if (registerBytes(v) > std::size_t(std::max(width, 0))) {
        // Too long all the same: the text before the key or the paste stands.
        v = nameTyped_.empty() || registerBytes(nameTyped_) > std::size_t(std::max(width, 0)) ? entered : nameTyped_;
        refused = true;
        tail = v.size() - std::min(v.size(), head);
    }
    nameTyped_ = v;
    if (refused)
        common::ui::Beep();
    if (v == typed)
        return;
    Grid()->setCellBytes(col, row, v);
    if (auto* editor = qobject_cast<controls::TInplaceEditEx*>(Grid()->InplaceEditor()))
        editor->SetTextSilently(common::DecodeText(v), int(common::DecodeText(v.substr(0, v.size() - std::min(tail, v.size()))).size()));
}

bool PluWindowBase::FinishAmount(int col, int row, int width, const std::string& entered, std::string& out)
{
    const plu::PluContext& ctx = table_->Context();
    const auto a = plu::ReadAmount(Grid()->CellBytes(col, row), width, ctx.PriceDecimals, ctx.Separator, true);
    if (!a) {
        // No amount: the cell takes back its text, the row stays as it was.
        Grid()->setCellBytes(col, row, entered);
        return false;
    }
    out = a->Cell;
    return true;
}

}  // namespace editors
