#include "editors/plu/pluwindowbase.h"
#include "editors/plu/pluwindowparts.h"

#include "app/core/corefiles.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"
#include "app/core/recordcompose.h"
#include "app/core/savereads.h"
#include "common/codepage.h"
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
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QProgressBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <QPlainTextEdit>

#include <algorithm>
#include <tuple>

namespace editors {

using pluparts::FromBytes;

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
    s.PanelWidth = 350;
    return s;
}


// A box's controls side by side where the box has room for them in a row,
// else one below the other. The box asks for no more width than its widest
// control: it takes the width of the panel it stands in.
class RowOrColumn : public QObject {
public:
    RowOrColumn(QWidget* box, QBoxLayout* layout) : QObject(box), box_(box), layout_(layout)
    {
        box->setSizePolicy(QSizePolicy::Ignored, box->sizePolicy().verticalPolicy());
        box->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == box_ && (e->type() == QEvent::Resize || e->type() == QEvent::Show)) {
            // The controls' least widths (their captions are set after the box is made).
            int sum = 0, widest = 0, count = 0;
            for (int i = 0; i < layout_->count(); ++i) {
                QLayoutItem* item = layout_->itemAt(i);
                if (!item->widget() || item->widget()->isHidden())
                    continue;
                const int w = item->minimumSize().width();
                sum += w;
                widest = std::max(widest, w);
                ++count;
            }
            const QMargins in = layout_->contentsMargins() + box_->contentsMargins();
            const int margins = in.left() + in.right();
            const int row = margins + sum + std::max(0, layout_->spacing()) * std::max(0, count - 1);
            if (box_->minimumWidth() != margins + widest)
                box_->setMinimumWidth(margins + widest);
            const auto direction = box_->width() >= row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
            if (direction != layout_->direction())
                layout_->setDirection(direction);
        }
        return QObject::eventFilter(watched, e);
    }

private:
    QWidget* box_;
    QBoxLayout* layout_;
};

}  // namespace

int PluWindowBase::LengthWithKey() const
{
    if (Grid()->TypingPasted())
        return -1;
    const auto* editor = qobject_cast<const QPlainTextEdit*>(Grid()->InplaceEditor());
    if (!editor)
        return 1;
    const QTextCursor cursor = editor->textCursor();
    return int(editor->toPlainText().size()) - int(cursor.selectionEnd() - cursor.selectionStart()) + 1;
}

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
        // The later keys of a paste meet a cell typed into, as typed keys do.
        const std::pair<int, int> typed{typedCol_, typedRow_};
        if (Grid()->TypingPasted()) {
            typedCol_ = CurCol();
            typedRow_ = CurRow();
        }
        if (!key.isNull() && !DataGridKeyPress(key))
            key = QChar(0);
        std::tie(typedCol_, typedRow_) = typed;
    };
    // No cell takes a character the register cannot print: a key, a paste or
    // an input method's text that brings one in is refused whole.
    g->TextFilter = [](std::string& text, int& caret) { return orvik::FilterEcrText(text, caret); };
    g->OnSetEditText = [this, prev = g->OnSetEditText](int col, int row, const QString& text) {
        if (prev)
            prev(col, row, text);
        DataGridSetEditText(col, row);
    };
    // Escape put the row back: so it is while the list is filtered too, and
    // the key rules count the cell as not typed into.
    connect(g, &controls::TCustomStringGrid::cellEditCancelled, this, [this](int, int row) {
        if (table_)
            table_->RowPutBack(row);
        typedCol_ = typedRow_ = -1;
        nameTyped_.clear();
    });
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
            QMetaObject::invokeMethod(this, [this] { PluCopyBtnClick(plu_.RightClickCopyWidth); }, Qt::QueuedConnection);
    };
    // A heading click reorders the rows under the table's code index.
    g->OnMouseUp = [this, prev = g->OnMouseUp](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        if (table_)
            table_->Reindex();
        if (prev)
            prev(b, m, x, y);
        int col = -1, row = -1;
        Grid()->MouseToCell(x, y, col, row);
        if (row == 0 && table_) {
            // The cell now at the current row counts as entered with the text it holds.
            forgetEditedCell();
            enterCurrentCell();
        }
    };
}

PluWindowBase::~PluWindowBase() = default;

// ---- the grid ----------------------------------------------------------------------------------

void PluWindowBase::DataGridClick()
{
    if (!table_ || Updating())
        return;
    const int edited = editedRow();
    FinishCell(editCol_, edited);
    if (typedCol_ != CurCol() || typedRow_ != CurRow())
        typedCol_ = typedRow_ = -1;
    fromPickUp_ = false;
    noteEditedCell(CurCol(), CurRow());
    entered_ = Grid()->CellBytes(editCol_, editRow_);
    nameTyped_.clear();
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
    const int row = editedRow();
    if (row < 1)
        return;
    FinishCell(editCol_, row);
    entered_ = Grid()->CellBytes(editCol_, row);
}

void PluWindowBase::noteEditedCell(int col, int row)
{
    editCol_ = col;
    editRow_ = row;
    editCode_ = table_ && row >= 1 && row <= table_->PluCount() ? std::string(table_->Code(row)) : std::string();
}

int PluWindowBase::editedRow()
{
    if (!table_ || editRow_ < 1 || editCode_.empty())
        return 0;
    auto holds = [this](int row) { return row >= 1 && row <= table_->PluCount() && table_->Code(row) == editCode_; };
    if (holds(editRow_))
        return editRow_;
    // The rows moved under the grid (a heading click sorts them before the table hears of it).
    int row = table_->RowOfCode(editCode_);
    if (!holds(row)) {
        table_->Reindex();
        row = table_->RowOfCode(editCode_);
    }
    return holds(row) ? row : 0;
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
                // A PLU's code is given by Add and Copy only: its cell opens no editor,
                // so no key can take the code away.
                c->setCanEdit(e.Letter != 'R');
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
    // The widths the columns shown so far have now (the user may have widened them).
    std::vector<int> shownWidths;
    if (columnsApplied_)
        for (int col = 0; col < g->ColCount(); ++col)
            shownWidths.push_back(g->isColumnHidden(col) ? -1 : g->ColWidths(col));
    if (table_)
        pluparts::SetPluColumnWidths(*g, table_->Context(), columnWidths_);
    else
        for (int col = 1; col < int(columnWidths_.size()); ++col)
            g->setColWidths(col, columnWidths_[std::size_t(col)]);
    // A column still shown keeps the width it had.
    for (int col = 1; col < int(shownWidths.size()) && col < int(columnWidths_.size()); ++col)
        if (shownWidths[std::size_t(col)] > 0 && columnWidths_[std::size_t(col)] >= 0)
            g->setColWidths(col, shownWidths[std::size_t(col)]);
    columnsApplied_ = true;
    g->setColWidths(0, -1);
    g->setFixedCols(std::min(2, g->ColCount()));
    FitGridFloor();
}

std::vector<int> PluWindowBase::floorColumns() const
{
    const controls::TStringGridEx* g = Grid();
    std::vector<int> cols;
    for (int col = 0; col < g->ColCount() && cols.size() < 2; ++col)
        if (!g->isColumnHidden(col))
            cols.push_back(col);
    return cols;
}

void PluWindowBase::SizeColumnsToContents()
{
    // Every width is set anew as the first row is shown (applyColumns); until
    // then only the grid floor's columns count, and measuring the texts of
    // every column of 100,000 PLUs would hold the opening up.
    if (!columnsPending_) {
        EditorFrame::SizeColumnsToContents();
        return;
    }
    measureRowsLaidLater();
    for (int col : floorColumns())
        Grid()->AutoSizeColumn(col);
}

void PluWindowBase::measureRowsLaidLater()
{
    // The columns measured as the window opens (the grid floor's and the
    // names') are measured over the job's lines while the rows are laid
    // elsewhere: their widths are what the rows will hold, and the rows
    // are not waited for.
    if (!table_ || !table_->RowsLaidLater())
        return;
    const plu::PluContext& ctx = table_->Context();
    std::vector<int> cols = floorColumns();
    for (const orvik::PluParaEntry& e : ctx.Fields)
        if (e.Column > 0 && ctx.Entry(e.Letter) == &e && plu::NameField(ctx.series, e.Letter))
            for (int k = 0; k < plu::CellCount(ctx.series, e); ++k)
                if (std::find(cols.begin(), cols.end(), e.Column + k) == cols.end())
                    cols.push_back(e.Column + k);
    controls::WidestCells widest(*Grid(), cols.size());
    table_->ForColumnCells(cols, [&widest](std::size_t i, int row, std::string_view text) { widest.Offer(i, row, text); });
    for (std::size_t i = 0; i < cols.size(); ++i)
        Grid()->KeepWidestOf(cols[i], widest, i);
}

void PluWindowBase::FitGridFloor()
{
    // The code and the name: on a small screen the pane needs the rest, and a
    // cell right of the name scrolls into the name's room beside the frozen code.
    controls::TStringGridEx* g = Grid();
    int columns = 0;
    for (int col : floorColumns())
        columns += g->horizontalHeader()->sectionSize(col);
    const int rowHeads = g->verticalHeader()->isVisible() ? g->verticalHeader()->width() : 0;
    g->setMinimumWidth(columns + rowHeads + 2 * g->frameWidth() +
                       g->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, g));
}

void PluWindowBase::SetDataToGrid(const orvik::TPresetDat&, int) {}

void PluWindowBase::showEmptyState(bool empty)
{
    Grid()->setEnabled(!empty);
    pages_->setEnabled(!empty);
    pages_->setVisible(!empty);
    // The title names the PLU the pane shows: none while no PLU is listed.
    if (empty) {
        TilNoLb()->clear();
        TilNameLb()->clear();
    }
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
    infoLb_[2]->setText(Text({10, form, first + 4, "Number of rest PLUs : "}) + QString::number(std::max(total - used, 0)) +
                        Text({10, form, first + 5, " "}));
    gauge_->setRange(0, std::max(total, 0));
    gauge_->setValue(std::clamp(used, 0, std::max(total, 0)));
}

// ---- the toolbar and the PLU buttons --------------------------------------------------------------

void PluWindowBase::AddToolButtons()
{
    // Toolbar: Send, Add, Delete, Search, Help, Close.
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("ToolBar1"))) {
        QAction* helpAction = nullptr;
        for (QAction* a : bar->actions())
            if (bar->widgetForAction(a) && bar->widgetForAction(a)->objectName() == QLatin1String("HelpBtn"))
                helpAction = a;
        auto add = [&](const char* name) {
            auto* b = new QToolButton(bar);
            b->setObjectName(QString::fromLatin1(name));
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
            bar->insertWidget(helpAction, b);
            return b;
        };
        newBtn_ = add("NewBtn");
        delBtn_ = add("DelBtn");
        searchBtn_ = add("SearchBtn");
        connect(newBtn_, &QToolButton::clicked, this, [this] { NewBtnClick(); });
        connect(delBtn_, &QToolButton::clicked, this, [this] { DelBtnClick(); });
        connect(searchBtn_, &QToolButton::clicked, this, [this] { pluparts::FindInMainWindow(this); });
    }
    if (auto* close = findChild<QToolButton*>(QStringLiteral("CloseBtn"))) {
        close->disconnect();
        connect(close, &QToolButton::clicked, this, [this] { BitBtn30Click(); });
    }
}

// ---- the list filter ----------------------------------------------------------------------------

void PluWindowBase::BuildPanel5(QLayout* into, const std::vector<FilterChoice>& choices)
{
    auto* panel5 = new QWidget;
    panel5->setObjectName(QStringLiteral("Panel5"));
    auto* p5 = new QVBoxLayout(panel5);
    p5->setContentsMargins(0, 0, 0, 0);
    auto* menuBox = new QGroupBox(panel5);
    menuBox->setObjectName(QStringLiteral("MenuBox"));
    // The check box over a row for each choice; where the panel is narrower
    // than a radio button and its combo box, the combo box goes below.
    auto* mb = new QVBoxLayout(menuBox);
    setCheckBox_ = new QCheckBox(menuBox);
    setCheckBox_->setObjectName(QStringLiteral("SetCheckBox"));
    mb->addWidget(setCheckBox_);
    int radioWidth = 0;
    // One choice at a time, though each stands in a row of its own.
    auto* oneOf = new QButtonGroup(menuBox);
    for (const FilterChoice& choice : choices) {
        const int i = int(filterRadio_.size());
        auto* row = new QWidget(menuBox);
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->setSpacing(6);
        auto* r = new QRadioButton(choice.Text, row);
        r->setObjectName(QString::fromLatin1(choice.Radio));
        r->setEnabled(false);
        radioWidth = std::max(radioWidth, r->sizeHint().width());
        oneOf->addButton(r);
        auto* c = new QComboBox(row);
        c->setObjectName(QString::fromLatin1(choice.Combo));
        c->setAccessibleName(choice.Text);  // read by its round button's words
        c->setEnabled(false);
        // As wide as the panel has room for, not as its longest item.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(8);
        filterRadio_.push_back(r);
        filterCb_.push_back(c);
        rl->addWidget(r);
        rl->addWidget(c, 1);
        new RowOrColumn(row, rl);
        mb->addWidget(row);
        connect(r, &QRadioButton::clicked, this, [this, i] { FilterChoose(i); });
        connect(c, &QComboBox::activated, this, [this] { FilterChanged(); });
    }
    // The combo boxes of the rows side by side stand one below the other.
    for (QRadioButton* r : filterRadio_)
        r->setMinimumWidth(radioWidth);
    filterRadio_.front()->setChecked(true);
    connect(setCheckBox_, &QCheckBox::clicked, this, [this] { SetCheckBoxClick(); });
    p5->addWidget(menuBox);

    auto* pluBox = new QGroupBox(panel5);
    pluBox->setObjectName(QStringLiteral("PLU"));
    auto* pb = new QHBoxLayout(pluBox);
    pb->setContentsMargins(4, 4, 4, 4);
    pb->setSpacing(4);
    for (auto [ptr, name] : {std::pair{&pluCopyBtn_, "PluCopyBtn"}, std::pair{&importBtn_, "ImportBtn"},
                             std::pair{&exportBtn_, "ExportBtn"}}) {
        *ptr = new QToolButton(pluBox);
        (*ptr)->setObjectName(QString::fromLatin1(name));
        pb->addWidget(*ptr);
    }
    pb->addStretch(1);
    connect(pluCopyBtn_, &QToolButton::clicked, this, [this] { PluCopyBtnClick(150); });
    connect(importBtn_, &QToolButton::clicked, this, [this] { ImportBtnClick(); });
    connect(exportBtn_, &QToolButton::clicked, this, [this] { ExportBtnClick(); });
    p5->addWidget(pluBox);
    new RowOrColumn(pluBox, pb);
    into->addWidget(panel5);
}

void PluWindowBase::FilterTicked()
{
    exportBtn_->setEnabled(false);
    importBtn_->setEnabled(false);
    for (QRadioButton* r : filterRadio_)
        r->setEnabled(true);
    Grid()->setSortOps(controls::soNon);
    for (int i = 0; i < int(filterRadio_.size()); ++i)
        if (filterRadio_[std::size_t(i)]->isChecked())
            FilterChoose(i);
}

void PluWindowBase::FilterChoicesOff()
{
    for (std::size_t i = 0; i < filterRadio_.size(); ++i) {
        filterRadio_[i]->setEnabled(false);
        filterCb_[i]->setEnabled(false);
    }
}

void PluWindowBase::ShowWholeList()
{
    // The cell typed into counts as left while its row is still the one shown.
    FinishEditedCell();
    table_->ClearFilter();
    forgetEditedCell();
    // The rows come back in the order they had before the filter, the order
    // a heading's mark names.
    Grid()->Changed();
    Grid()->setSortOps(controls::soBoth);
    const bool empty = table_->PluCount() == 0;
    showEmptyState(empty);
    Label1()->setVisible(true);
    if (!empty && (!Grid()->FocusCell(2, 1) || CurRow() == 1))
        SetDataEdt(1);
    enterCurrentCell();
}

void PluWindowBase::blankPane()
{
    // Nothing of the PLU shown before stays in the controls.
    UpdatingScope scope(*this);
    // (A number box takes a text set from outside only through its own setter.)
    for (QLineEdit* e : pages_->findChildren<QLineEdit*>()) {
        if (auto* number = qobject_cast<controls::TVornNumericEdit*>(e))
            number->setText(QString());
        else
            e->clear();
    }
    for (QComboBox* c : pages_->findChildren<QComboBox*>())
        c->setCurrentIndex(-1);
    for (QAbstractSpinBox* b : pages_->findChildren<QAbstractSpinBox*>())
        b->clear();
    for (QAbstractButton* b : pages_->findChildren<QAbstractButton*>())
        if (b->isCheckable() && !qobject_cast<QRadioButton*>(b) && b->parent() != pages_->tabBar())
            b->setChecked(false);
    for (QListWidget* l : pages_->findChildren<QListWidget*>())
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->flags() & Qt::ItemIsUserCheckable)
                l->item(i)->setCheckState(Qt::Unchecked);
}

void PluWindowBase::forgetEditedCell()
{
    // Another PLU may stand at the row number now: leaving it is no edit of it.
    editRow_ = 0;
    editCode_.clear();
    typedCol_ = typedRow_ = -1;
    nameTyped_.clear();
}

void PluWindowBase::enterCurrentCell()
{
    if (editRow_ != 0)
        return;   // the selection's move entered it already
    noteEditedCell(CurCol(), CurRow());
    entered_ = Grid()->CellBytes(editCol_, editRow_);
}

void PluWindowBase::FilterChoose(int which)
{
    for (int i = 0; i < int(filterCb_.size()); ++i) {
        QComboBox* box = filterCb_[std::size_t(i)];
        box->setEnabled(i == which);
        // Lists never built leave the box empty: nothing is filtered.
        if (i == which)
            RefillFilterCombo(i);
    }
    filterRadio_[std::size_t(which)]->setChecked(true);
    FilterChanged();
}

void PluWindowBase::RefillFilterCombo(int which)
{
    QComboBox* box = filterCb_[std::size_t(which)];
    const QStringList choices = FilterChoices(FilterItems(which));
    // A box filled before keeps its choice (the names may have changed since).
    const int keep = box->currentIndex();
    FillFilterCombo(box, choices, box->count() == 0 ? FilterStartItem(keep, int(choices.size())) : keep);
}

void PluWindowBase::RefillFilterCombos()
{
    for (int i = 0; i < int(filterCb_.size()); ++i)
        if (filterCb_[std::size_t(i)]->count() > 0 && !FilterItems(i).empty())   // a list not made again keeps its box
            RefillFilterCombo(i);
}

void PluWindowBase::ApplyListFilter(const plu::PluTable::Match& match)
{
    FinishEditedCell();
    table_->ApplyFilter(match);
    forgetEditedCell();
    // The rows listed keep the order of the whole list (and a heading's mark).
    // The title and the pane show the PLU listed first: none while the filter
    // lists none (the grid then shows one blank row).
    const bool listed = table_->PluCount() > 0;
    if (!listed) {
        TilNoLb()->clear();
        TilNameLb()->clear();
        blankPane();
    }
    pluparts::ShowFilterResult(*table_, *Grid(), *pages_, [this] {
        if (!Grid()->FocusCell(2, 1) || CurRow() == 1)
            SetDataEdt(1);
    });
    // What needs a PLU waits for one; the title names none ("PLU#-" alone).
    delBtn_->setEnabled(listed);
    pluCopyBtn_->setEnabled(listed);
    Label1()->setVisible(listed);
    enterCurrentCell();
}

// ---- closing -----------------------------------------------------------------------------------

void PluWindowBase::FilterOff()
{
    if (!setCheckBox_ || !setCheckBox_->isChecked())
        return;
    setCheckBox_->setChecked(false);
    SetCheckBoxClick();
}

PluWindowBase::UnfilteredScope::UnfilteredScope(PluWindowBase& w) : w_(w)
{
    if (!w.setCheckBox_ || !w.setCheckBox_->isChecked())
        return;
    on_ = true;
    code_ = w.selectedCode();
    col_ = w.CurCol();
    left_ = w.Grid()->horizontalScrollBar()->value();
    w.FilterOff();
}

PluWindowBase::UnfilteredScope::~UnfilteredScope()
{
    if (!on_ || !w_.table_ || w_.setCheckBox_->isChecked())
        return;
    try {
        w_.setCheckBox_->setChecked(true);
        w_.SetCheckBoxClick();
        // The cell the user left, and the columns as the user had scrolled them.
        controls::TStringGridEx* g = w_.Grid();
        const int col = std::max(col_, 1);
        if (const int row = code_.empty() ? -1 : w_.table_->RowOfCode(code_);
            row >= 1 && (row != w_.CurRow() || col != w_.CurCol()))
            g->FocusCell(col, row);
        g->horizontalScrollBar()->setValue(left_);
    } catch (...) {
        // The whole list stays shown; the save's own outcome stands.
    }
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

// ---- reading -----------------------------------------------------------------------------------

void PluWindowBase::SetData(const QString& fileName)
{
    if (!table_)
        return;
    const bool showProgress = plu_.ReadShowsProgress;
    QElapsedTimer timer;
    timer.start();
    std::size_t next = 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        bool progress;
        ~Restore()
        {
            if (progress)
                orvik::jobState().Progress.position(0);
            QApplication::restoreOverrideCursor();
        }
    } restore{showProgress};
    auto progress = [&](std::size_t done, std::size_t total) {
        if (done == 0)
            orvik::jobState().Progress.range(0, int(total));
        if (done >= next || timer.elapsed() >= 50) {
            orvik::jobState().Progress.position(int(done));
            next = done + std::max<std::size_t>(1, total / 100);
            timer.restart();
        }
    };
    try {
        const std::string path = orvik::corefiles::bytesPath(fileName);
        if (showProgress)
            table_->ReadEdf(path, progress);
        else
            table_->ReadEdf(path);
    } catch (...) {
        Grid()->Changed();
        throw;
    }
    Grid()->Changed();
    RowsRead();
    SetInformation();
    showEmptyState(table_->PluCount() == 0);
}

void PluWindowBase::ComposeOverJob(plu::PluTable::SaveLines& save) const
{
    if (save.Lines.empty())
        return;
    table_->ComposeOverJob(save, orvik::corefiles::bytesPath(EdfFile()), orvik::corefiles::bytesPath(ModFile()));
}

plu::PluTable::SaveLines PluWindowBase::BuildComposedSave(int ramOption)
{
    table_->TakePendingLines(orvik::corefiles::bytesPath(ModFile()));
    // The job's lists as they stand: those the save leaves as they are are not made again.
    const orvik::DataLists& lists = orvik::jobTables().Lists;
    plu::JobPluLists now;
    if (lists.PluCodeList.made)
        now.Codes = &lists.PluCodeList.items;
    if (lists.PluNameList.made)
        now.Names = &lists.PluNameList.items;
    if (lists.PluGFieldList.made && orvik::jobState().PluGFieldUsed)
        now.GFields = &lists.PluGFieldList.items;
    plu::PluTable::SaveLines save = table_->BuildSave(ramOption, now);
    ComposeOverJob(save);
    return save;
}

void PluWindowBase::TakeSavedLists(plu::PluTable::SaveLines& save, bool gFields)
{
    if (!save.ListsChanged)
        return;
    orvik::DataLists& lists = orvik::jobTables().Lists;
    if (!save.CodesSame)
        orvik::ReplaceJobList(lists.PluCodeList, std::move(save.Codes));
    if (!save.NamesSame)
        orvik::ReplaceJobList(lists.PluNameList, std::move(save.Names));
    if (gFields && !save.GFieldsSame)
        orvik::ReplaceJobList(lists.PluGFieldList, std::move(save.GFields));
}

void PluWindowBase::KeepLinesWritten(const std::string& modPath, long long modBefore,
                                     std::shared_ptr<orvik::WrittenPendingFile> written)
{
    orvik::KeepWrittenPendingFile(modPath, modBefore, written);
    table_->NoteLinesWritten(std::move(written));
}

void PluWindowBase::MergeStarting()
{
    if (!table_)
        return;
    // The lines this window has just written, as the merge takes them.
    std::shared_ptr<const orvik::WrittenPendingFile> written =
        orvik::WrittenPendingLines(orvik::corefiles::bytesPath(ModFile()));
    if (!written)
        return;
    std::vector<std::string_view> lines;
    for (const common::LineBlock& list : written->lines)
        lines.insert(lines.end(), list.begin(), list.end());
    table_->StartLookAhead(std::move(written), std::move(lines));
}

void PluWindowBase::MergeEnded(bool shownNext)
{
    if (!table_)
        return;
    table_->EndLookAhead(shownNext);
    // The job took the lines this window wrote.
    if (shownNext)
        table_->ForgetLinesWritten();
}

void PluWindowBase::ShowJobAsItStands()
{
    if (!table_)
        return;
    const std::string path = orvik::corefiles::bytesPath(EdfFile());
    // The cell typed into counts as left (its row marked where it changed),
    // and as entered again with what it shows once the job is shown.
    FinishEditedCell();
    const plu::PluTable::Refreshed done = table_->Refresh(path);
    if (done == plu::PluTable::Refreshed::Nothing)
        return;
    // PLUs came or went elsewhere: the window reads the job whole, with the
    // edits its user holds laid over it (a job file gone leaves them as they
    // are, to be saved as the user chooses).
    const bool edits = table_->HasChanges();
    std::vector<std::string> keptGone;
    if (done == plu::PluTable::Refreshed::Reread && (!edits || orvik::corefiles::exists(path))) {
        controls::TStringGridEx* g = Grid();
        // The current PLU stays where it stood in the view, in the order the
        // heading's mark names, under the filter the user chose.
        const std::string code = selectedCode();
        const int col = std::max(CurCol(), 1);
        const int fromTop = CurRow() - g->TopRow();
        const int left = g->horizontalScrollBar()->value();
        {
            const UnfilteredScope unfiltered(*this);
            plu::PluTable::HeldEdits held;
            if (edits)
                held = table_->EditsHeld();
            SetData(EdfFile());
            if (edits) {
                keptGone = table_->LayOver(std::move(held));
                Grid()->Changed();
                SetInformation();
                showEmptyState(table_->PluCount() == 0);
            }
            // Other PLUs may stand at the row numbers now.
            forgetEditedCell();
            if (g->SortedHeadingShown()) {
                g->SortByColumn(g->SortedHeadingCol(), g->GlyphAscending());
                table_->Reindex();
            }
            if (const int row = code.empty() ? -1 : table_->RowOfCode(code); row >= 1)
                g->FocusCell(col, row);
        }
        if (const int row = code.empty() ? -1 : table_->RowOfCode(code); row >= 1) {
            if (row != CurRow() || col != CurCol())
                g->FocusCell(col, row);
            g->setTopRow(std::max(g->FixedRows(), row - std::max(fromTop, 0)));
        }
        g->horizontalScrollBar()->setValue(left);
        enterCurrentCell();
    } else {
        Grid()->Changed();
        if (const int row = editedRow(); row >= 1) {
            entered_ = Grid()->CellBytes(editCol_, row);
            nameTyped_.clear();
        }
    }
    if (CurRow() >= 1 && CurRow() <= table_->PluCount())
        SetDataEdt(CurRow());
    if (!keptGone.empty()) {
        // Edited PLUs the job no longer holds: the user's edit is not dropped
        // unseen; the next save writes them again unless the user deletes them.
        QStringList codes;
        for (const std::string& c : keptGone)
            codes << QString::fromStdString(c);
        const int many = int(codes.size());
        if (many > 10) {
            codes = codes.mid(0, 10);
            codes << QStringLiteral("...");
        }
        const QString text =
            many == 1 ? QStringLiteral("PLU %1 is no longer in the job file, but it holds your unsaved changes in this "
                                       "window. It stays in the list; the next save writes it again, unless you "
                                       "delete it.")
                            .arg(codes.front())
                      : QStringLiteral("PLUs %1 are no longer in the job file, but they hold your unsaved changes in "
                                       "this window. They stay in the list; the next save writes them again, unless "
                                       "you delete them.")
                            .arg(codes.join(QStringLiteral(", ")));
        common::ui::DialogService::information(this, windowTitle(), text);
    }
}

void PluWindowBase::SetToolCaptions()
{
    newBtn_->setText(Text({0, 1, 8, "Add"}));
    delBtn_->setText(Text({0, 1, 9, "Delete"}));
    searchBtn_->setText(Text({0, 1, 10, "Search"}));
    pluCopyBtn_->setText(Text({10, 145, 42, "PLU Copy"}));
    importBtn_->setText(Text({10, 145, 43, "Excel Import"}));
    exportBtn_->setText(Text({10, 145, 44, "Excel Export"}));
    setCheckBox_->setText(Text({10, 145, 45, "Show PLUs with"}));
    controls::NamePickUpButtons(this);
    controls::NameRowInputs(this);
}

}  // namespace editors
