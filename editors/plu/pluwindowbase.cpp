#include "editors/plu/pluwindowbase.h"
#include "editors/plu/pluwindowparts.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"
#include "common/codepage.h"
#include "controls/ecrnameedit.h"
#include "controls/stringgridex.h"
#include "editors/frame/sheetexchange.h"
#include "editors/plu/core/pluvalues.h"
#include "editors/plu/plukelvform.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace editors {

namespace {

FrameSettings frameSettings(const PluWindowSettings& p)
{
    FrameSettings s;
    s.RecordCode = p.RecordCode;
    s.Title = {10, p.TextForm, 1, "PLU"};
    s.HelpContext = 46;
    s.Parser = LayoutParser::None;
    s.Read = ReadScope::WholeFile;
    s.InitDataFallback = false;
    // Cells typed into in place, Tab from cell to cell, columns the user can widen.
    s.GridOptions = controls::DefaultGridOptions | controls::goEditing | controls::goTabs | controls::goColSizing;
    s.NumberLabel = {10, p.TextForm, 2, "PLU#-"};
    return s;
}

QString fromBytes(std::string_view b) { return common::DecodeText(std::string(b)); }

}  // namespace

PluWindowBase::PluWindowBase(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry,
                             const PluWindowSettings& settings)
    : EditorFrame(host, cls, entry, frameSettings(settings)), plu_(settings)
{
    Host().SetColumnOptionEnabled(false);
    controls::TStringGridEx* g = Grid();
    // Leaving a cell finishes it; the page of the new cell's field comes to the front.
    g->OnClick = [this, prev = g->OnClick] {
        if (prev)
            prev();
        DataGridClick();
    };
    // Typing: the key rules, the rule of the field on every change, the pick-ups.
    g->OnKeyPress = [this, prev = g->OnKeyPress](QChar& key) {
        if (prev)
            prev(key);
        if (!key.isNull() && !DataGridKeyPress(key))
            key = QChar(0);
    };
    g->OnSetEditText = [this, prev = g->OnSetEditText](int col, int row, const QString& text) {
        if (prev)
            prev(col, row, text);
        DataGridSetEditText(col, row);
    };
    g->OnDblClick = [this, prev = g->OnDblClick] {
        if (prev)
            prev();
        DataGridDblClick();
    };
    // A right click in the grid opens the copy dialog.
    g->OnMouseDown = [this, prev = g->OnMouseDown](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        if (prev)
            prev(b, m, x, y);
        int col = -1, row = -1;
        Grid()->MouseToCell(x, y, col, row);
        if (row == 0) {
            // A press on the headings gives the page back to the grid's field.
            pageLocked_ = false;
            DataGridClick();
        }
        if (b == Qt::RightButton && table_ && Grid()->isEnabled())
            QMetaObject::invokeMethod(this, [this] { OpenCopyDialog(plu_.RightClickCopyWidth); }, Qt::QueuedConnection);
    };
    // A heading click reorders the rows under the table's code index.
    g->OnMouseUp = [this, prev = g->OnMouseUp](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        if (table_)
            table_->Reindex();
        if (prev)
            prev(b, m, x, y);
    };
}

PluWindowBase::~PluWindowBase() = default;

// ---- the grid ----------------------------------------------------------------------------------

void PluWindowBase::DataGridClick()
{
    if (!table_ || Updating())
        return;
    FinishCell(editCol_, editRow_);
    const int edited = editRow_;
    if (typedCol_ != CurCol() || typedRow_ != CurRow())
        typedCol_ = typedRow_ = -1;
    fromPickUp_ = false;
    editCol_ = CurCol();
    editRow_ = CurRow();
    entered_ = Grid()->CellBytes(editCol_, editRow_);
    if (!pageLocked_) {
        pageSwitching_ = true;
        ShowFieldPage(CurCol());
        pageSwitching_ = false;
    }
    CellEntered(edited);
}

void PluWindowBase::PageControl1Change()
{
    if (pageSwitching_ || Updating() || !table_)
        return;
    PageChosen();
    pageLocked_ = true;
    DataGridClick();
}

void PluWindowBase::FinishEditedCell()
{
    FinishCell(editCol_, editRow_);
    entered_ = Grid()->CellBytes(editCol_, editRow_);
}

plu::PluContext PluWindowBase::MakeColumns()
{
    controls::TStringGridEx* g = Grid();
    fieldOrder_ = PluFieldOrder(orvik::GetParaText(1100), columnList_);
    orvik::jobState().PluFieldPattern = fieldOrder_;
    plu::PluContext ctx = plu::JobPluContext(fieldOrder_, false);
    g->setColCount(ctx.ColumnCount);
    g->setRowCount(1);
    titleList_.clear();
    hiddenTitles_.clear();
    columnWidths_.assign(std::size_t(ctx.ColumnCount), 0);
    for (const orvik::PluParaEntry& e : ctx.Fields) {
        if (e.Column <= 0 || ctx.Entry(e.Letter) != &e)
            continue;
        const int n = plu::CellCount(ctx.series, e);
        PluColumn look;
        for (int k = 0; k < n && ColumnLook(e, k, n, look); ++k) {
            const int col = e.Column + k;
            g->setCells(col, 0, look.Heading);
            if (controls::TGridColumn* c = g->GridColumns().GetItem(col)) {
                c->setAlignment(look.Align);
                c->setDataType(look.Integer ? controls::dtInteger : controls::dtString);
            }
            columnWidths_[std::size_t(col)] = !look.Shown ? -1
                                              : col == 1  ? plu_.CodeColumnWidth
                                                          : HeadingWidth(int(look.Heading.size()));
        }
    }
    return ctx;
}

void PluWindowBase::MakeTable(plu::PluContext ctx)
{
    controls::TStringGridEx* g = Grid();
    std::string copyPattern;
    for (int col = 1; col < ctx.ColumnCount; ++col) {
        const bool shown = columnWidths_[std::size_t(col)] >= 0;
        copyPattern += shown ? '1' : '3';
        if (shown)
            titleList_.push_back(g->CellBytes(col, 0));
        else
            hiddenTitles_ += g->CellBytes(col, 0) + "/";
    }
    // The empty column after the last field leaves its heading and its "1".
    titleList_.emplace_back();
    copyPattern += '1';
    orvik::jobState().PluCopyPattern = copyPattern;
    table_ = std::make_unique<plu::PluTable>(g->Store(), std::move(ctx));
    columnsPending_ = true;
}

void PluWindowBase::applyColumns()
{
    controls::TStringGridEx* g = Grid();
    if (table_)
        pluparts::SetPluColumnWidths(*g, table_->Context(), columnWidths_);
    else
        for (int col = 1; col < int(columnWidths_.size()); ++col)
            g->setColWidths(col, columnWidths_[std::size_t(col)]);
    g->setColWidths(0, -1);
    g->setFixedCols(std::min(2, g->ColCount()));
}

void PluWindowBase::SetDataToGrid(const orvik::TPresetDat&, int) {}

void PluWindowBase::showEmptyState(bool empty)
{
    Grid()->setEnabled(!empty);
    pages_->setEnabled(!empty);
    pages_->setVisible(!empty);
    delBtn_->setEnabled(!empty);
    pluCopyBtn_->setEnabled(!empty);
    exportBtn_->setEnabled(true);
    // The import while a column matching is there.
    importBtn_->setEnabled(bool(ColumnMatcher()));
}

void PluWindowBase::ShowPluMemory(int total, int first)
{
    const int used = table_ ? int(table_->AllRows().RowCount()) - 1 : 0;
    const int form = plu_.TextForm;
    infoLb_[0]->setText(Text({10, form, first, "Total number of PLUs : "}) + QString::number(total) +
                        Text({10, form, first + 1, " "}));
    infoLb_[1]->setText(Text({10, form, first + 2, "Number of used PLUs : "}) + QString::number(used) +
                        Text({10, form, first + 3, " "}));
    infoLb_[2]->setText(Text({10, form, first + 4, "Number of rest PLUs : "}) + QString::number(total - used) +
                        Text({10, form, first + 5, " "}));
    gauge_->setRange(0, std::max(total, 0));
    gauge_->setValue(std::clamp(used, 0, std::max(total, 0)));
}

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

void PluWindowBase::markRow() { table_->SetEditStatus(CurRow()); }

void PluWindowBase::ShowRow(int row)
{
    if (columnsPending_) {
        applyColumns();
        columnsPending_ = false;
    }
    if (!table_ || table_->PluCount() == 0 || row < 1 || row > table_->PluCount())
        return;
    for (const orvik::PluParaEntry& e : table_->Context().Fields) {
        if (e.Column <= 0)
            continue;
        if (e.Letter == 'R') {
            TilNoLb()->setText(fromBytes(RowCell(row, 'R')));
        } else if (e.Letter == 'N') {
            TilNameLb()->setText(fromBytes(RowCell(row, 'N')));
            nameEdt_->setBytes(RowCell(row, 'N'));
        } else if (e.Letter == plu_.SecondName) {
            nameEdt2_->setBytes(RowCell(row, plu_.SecondName));
        } else {
            ShowField(e, row);
        }
    }
    RowShown(row);
}

// ---- closing -----------------------------------------------------------------------------------

void PluWindowBase::FilterOff()
{
    if (!setCheckBox_ || !setCheckBox_->isChecked())
        return;
    setCheckBox_->setChecked(false);
    SetCheckBoxClick();
}

void PluWindowBase::FormClose()
{
    FilterOff();
    Host().SetColumnOptionEnabled(true);
}

void PluWindowBase::BitBtn30Click()
{
    pages_->setCurrentIndex(0);
    close();
}

}  // namespace editors
