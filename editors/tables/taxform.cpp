/*
 * Edits one tax break-point table, whose rows live in a TaxTable while the grid and the edits only
 * show them. DispControl() must come first, since it takes the decimals, separator and limits the
 * rest rely on; SetData() then finds the table's record and decodes it. A change from an edit or
 * button goes to the TaxTable, which may refuse it; if it is taken, changed() refills the grid.
 * WriteRecords() encodes the table again. Throughout, grid row 0 is the heading, row 1 the exempt
 * range and row i + 2 the table row i.
 */
#include "editors/tables/taxform.h"

#include "app/core/corefiles.h"
#include "app/core/edffile.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace editors {

using common::ui::DialogService;

namespace {

const char* const kTitles[] = {"Tax Table#-1", "Tax Table#-2", "Tax Table#-3", "Tax Table#-4"};

FrameSettings taxSettings(int code, int table)
{
    FrameSettings s;
    s.RecordCode = code;
    // Only the title is clamped, so that a table number outside 1 to 4 cannot index past kTitles:
    // 0 gives the first title, 7 the last. table_ keeps the number as passed.
    s.Title = TextRef{0, 0, 0, kTitles[std::clamp(table, 1, 4) - 1]};
    s.HelpContext = 9;
    // Only 5201 needs its layout parsed, because DispControl() looks up the count of its B item
    // there; for 701 the limits come from the record size.
    s.Parser = code == 5201 ? LayoutParser::Merging : LayoutParser::None;
    s.Read = ReadScope::Block;
    s.InitDataFallback = false;
    s.Font = FontScope::Grid;
    s.SortOnWrite = false;   // the rows are ranges in order, not records
    s.NumberLabel = TextRef{0, 0, 0, "TaxAmount"};
    s.GridOptions = controls::DefaultGridOptions | controls::goColSizing;   // read-only, columns widened by hand
    return s;
}

enum Col { ColTax, ColType, ColLower, ColDash, ColBreak, ColDiff };

}  // namespace

TEditTaxForm::TEditTaxForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry, int code,
                           int table)
    : EditorFrame(host, cls, entry, taxSettings(code, table)), table_(table)
{
}

std::string TEditTaxForm::text(int64_t units) const { return orvik::AmountText(units, decimals_, separator_); }

// Reads typed text with the same separator that text() writes; a mismatch could make an untouched
// edit look changed when it is left.
int32_t TEditTaxForm::units(const controls::TVornNumericEdit* edit) const
{
    return orvik::AmountUnits(edit->text().toStdString(), separator_);
}

// ---- building the window -----------------------------------------------------------

void TEditTaxForm::DispControl()
{
    decimals_ = orvik::jobTables().Decimals[0].Decimals;
    separator_ = common::SystemDecimalSeparator();
    if (const orvik::TParaDat* p = ParaDat())
        recordSize_ = p->RecBytes;
    // Reset first, so a layout without a B item leaves 0. The loop does not stop at a hit, so with
    // two B items the last count stands.
    bCount_ = 0;
    for (const orvik::ParaField& f : ExParList())
        if (f.Letter == 'B')
            bCount_ = f.Count;
    // Must follow the lookups above, which supply the B count and the record size; the amount
    // setters are later called with these limits.
    limits_ = RecordCode() == 5201 ? orvik::Limits5201(bCount_) : orvik::Limits701(recordSize_);

    QWidget* pane = EditPane();
    auto label = [pane](const char* name) {
        auto* l = new QLabel(pane);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto number = [this, pane](const char* name) {
        auto* e = new controls::TVornNumericEdit(pane);
        e->setObjectName(QString::fromLatin1(name));
        e->setDecimals(decimals_);
        // The length counts characters, so the separator needs one more: four digits are "1234"
        // without decimals and "12.34" with two.
        e->setMaxLength(decimals_ != 0 ? 5 : 4);
        e->installEventFilter(this);
        return e;
    };
    fastTaxLb_ = label("Label2");
    fastTaxEdt_ = number("FastTaxEdt");
    exemptionLb_ = label("Label3");
    exemptionEdt_ = number("ExemptionEdt");
    breakLb_ = label("Label4");
    breakEdt_ = number("BreakEdt");
    diffLb_ = label("Label5");
    diffEdt_ = number("DiffEdt");
    fastTaxLb_->setBuddy(fastTaxEdt_);
    exemptionLb_->setBuddy(exemptionEdt_);
    breakLb_->setBuddy(breakEdt_);
    diffLb_->setBuddy(diffEdt_);

    // Why a typed first tax amount was refused (empty while there is nothing to say).
    noteLb_ = label("NoteLb");
    noteLb_->setWordWrap(true);
    noteLb_->hide();

    partGroup_ = new QGroupBox(pane);
    partGroup_->setObjectName(QStringLiteral("PartGroup"));
    auto* partLayout = new QVBoxLayout(partGroup_);
    irregularRb_ = new QRadioButton(partGroup_);
    irregularRb_->setObjectName(QStringLiteral("IrregularRb"));
    regularRb_ = new QRadioButton(partGroup_);
    regularRb_->setObjectName(QStringLiteral("RegularRb"));
    partLayout->addWidget(irregularRb_);
    partLayout->addWidget(regularRb_);

    newBtn_ = new QPushButton(pane);
    newBtn_->setObjectName(QStringLiteral("NewBtn"));
    delBtn_ = new QPushButton(pane);
    delBtn_->setObjectName(QStringLiteral("DelBtn"));

    auto* grid = new QGridLayout(pane);
    grid->setContentsMargins(4, 4, 4, 4);
    int r = 0;
    // Ten widgets take rows 0 to 9 across both columns, which leaves r at 10 for the two buttons;
    // the last r++ moves it to 11, an empty row that takes the spare height and keeps the rest at
    // the top.
    for (QWidget* w : std::initializer_list<QWidget*>{fastTaxLb_, fastTaxEdt_, exemptionLb_, exemptionEdt_, breakLb_,
                                                       breakEdt_, diffLb_, diffEdt_, noteLb_, partGroup_})
        grid->addWidget(w, r++, 0, 1, 2);
    grid->addWidget(newBtn_, r, 0);
    grid->addWidget(delBtn_, r++, 1);
    grid->setRowStretch(r, 1);

    fastTaxEdt_->OnExit = [this] { FastTaxEdtExit(); };
    exemptionEdt_->OnExit = [this] { ExemptionEdtExit(); };
    exemptionEdt_->OnChange = [this] {
        if (!Updating())
            noteLb_->hide();   // the user is filling it in
    };
    breakEdt_->OnExit = [this] { BreakEdtExit(); };
    diffEdt_->OnExit = [this] { DiffEdtExit(); };
    // Qt emits clicked for a press but not for setChecked(), so ShowRow() can set the button of
    // the current row without starting a change here.
    connect(irregularRb_, &QRadioButton::clicked, this, [this] { PartGroupClick(0); });
    connect(regularRb_, &QRadioButton::clicked, this, [this] { PartGroupClick(1); });
    connect(newBtn_, &QPushButton::clicked, this, [this] { NewBtnClick(); });
    connect(delBtn_, &QPushButton::clicked, this, [this] { DelBtnClick(); });
}

void TEditTaxForm::GridControl()
{
    controls::TStringGridEx* g = Grid();
    g->ResetColumns();
    g->setColCount(6);
    g->setGridStyle(controls::gsStriped);
    g->setStripeColor(QColor(0xFF, 0xFF, 0xC0));
    g->setSortOps(controls::soNon);
    auto column = [&](int col, const QString& heading, controls::TAlignment a) {
        g->setCells(col, 0, heading);
        if (controls::TGridColumn* c = g->GridColumns()[col]) {
            c->setAlignment(a);
            c->setCanEdit(false);
        }
    };
    column(ColTax, QStringLiteral("Tax Amount"), controls::taRightJustify);
    column(ColType, QStringLiteral("Type"), controls::taCenter);
    column(ColLower, QString(), controls::taCenter);
    column(ColDash, QString(), controls::taCenter);
    column(ColBreak, QStringLiteral("B.Point"), controls::taRightJustify);
    column(ColDiff, QStringLiteral("Difference"), controls::taRightJustify);
}

void TEditTaxForm::SetCaption()
{
    fastTaxLb_->setText(QStringLiteral("1st &Tax Amount"));
    exemptionLb_->setText(QStringLiteral("Tax Exemption &Limit Amount"));
    breakLb_->setText(QStringLiteral("&Break Point"));
    diffLb_->setText(QStringLiteral("&Difference"));
    partGroup_->setTitle(QStringLiteral("Part Type"));
    irregularRb_->setText(QStringLiteral("&Irregular Part"));
    regularRb_->setText(QStringLiteral("&Regular Part"));
    newBtn_->setText(QStringLiteral("Add"));
    delBtn_->setText(QStringLiteral("Delete"));
}

// ---- reading ---------------------------------------------------------------------------

void TEditTaxForm::SetData(const QString& fileName)
{
    bool found = false;
    std::string data;
    if (!fileName.isEmpty()) {
        // The table's own line: record number = table number; the first wins.
        orvik::EdfLines lines(orvik::corefiles::bytesPath(fileName));
        const orvik::ProgressSink& progress = orvik::jobState().Progress;
        progress.range(0, int(lines.size()));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        orvik::TPresetDat d;
        for (size_t i = 0; i < lines.size() && !found; ++i) {
            if ((i & 255) == 0)
                progress.position(int(i));
            orvik::ParsePresetLine(lines[i], d);
            if (d.FileCode == RecordCode() && d.RecNo == table_) {
                data = DataAsShown(RecordCode(), table_, d.Data);
                found = true;
            }
        }
        progress.position(0);
        QApplication::restoreOverrideCursor();
    }
    // The 5201 decoder has to be given the first tax amount, which is kept in record 707 under the
    // same table number; Decode701() needs only its own data. The 707 text is parsed with '\0'
    // instead of separator_, so the result does not depend on the system's decimal sign.
    int32_t firstTax = 0;
    if (RecordCode() == 5201 && !fileName.isEmpty())
        firstTax = orvik::AmountUnits(
            DataAsShown(707, table_, orvik::ReadEdfRecordFrom(orvik::corefiles::bytesPath(fileName), 707, table_)), '\0');
    if (!found)
        tax_ = orvik::TaxTable::Default(0, firstTax);
    else if (RecordCode() == 5201)
        tax_ = orvik::Decode5201(data, firstTax);
    else
        tax_ = orvik::Decode701(data);
    fillGrid();
    {
        UpdatingScope scope(*this);
        fastTaxEdt_->setText(QString::fromStdString(text(tax_.FirstTax())));
        exemptionEdt_->setText(QString::fromStdString(text(tax_.Exemption())));
    }
    showTableState();
}

void TEditTaxForm::SetDataToGrid(const orvik::TPresetDat& data, int) { load(data.Data); }

void TEditTaxForm::load(const std::string& data)
{
    // For 5201 the first tax amount already in tax_ is handed on, as the record passed in does not
    // supply it; it is read before the assignment replaces the table.
    tax_ = RecordCode() == 5201 ? orvik::Decode5201(data, tax_.FirstTax()) : orvik::Decode701(data);
    fillGrid();
}

void TEditTaxForm::fillGrid()
{
    controls::TStringGridEx* g = Grid();
    controls::GridStore& store = g->Store();
    // Heading, exempt range, then the table: three table rows give 5 grid rows, with table row 0
    // on grid row 2 and table row 2 on grid row 4.
    store.SetRowCount(2 + tax_.RowCount());
    auto row = [&](int r, int64_t tax, const char* type, int64_t lower, int64_t brk, const std::string& diff) {
        store.SetCell(ColTax, r, text(tax));
        store.SetCell(ColType, r, type);
        store.SetCell(ColLower, r, text(lower));
        store.SetCell(ColDash, r, "-");
        store.SetCell(ColBreak, r, text(brk));
        store.SetCell(ColDiff, r, diff);
    };
    // The exempt range runs from 0 to the exemption and has no difference to show. No TaxRow
    // stands behind it, which is why the break, difference and type handlers turn away grid rows
    // below 2.
    row(1, 0, "I", 0, tax_.Exemption(), std::string());
    for (int i = 0; i < tax_.RowCount(); ++i) {
        const orvik::TaxRow& t = tax_.Row(i);
        row(i + 2, tax_.TaxAmount(i), t.Type == 'I' ? "I" : "R", tax_.Lower(i), t.Break, text(t.Diff));
    }
    g->Changed();
}

// ---- showing ---------------------------------------------------------------------------

void TEditTaxForm::showTableState()
{
    const bool on = tax_.On();
    Grid()->setVisible(on);
    Grid()->setEnabled(on);
    newBtn_->setEnabled(on);
    delBtn_->setEnabled(on);
    // There is no matching enable for the switched-on case: whether break, difference and type can
    // be edited then depends on the current row, which ShowRow() decides.
    if (!on) {
        for (QWidget* w : std::initializer_list<QWidget*>{breakLb_, breakEdt_, diffLb_, diffEdt_, partGroup_})
            w->setEnabled(false);
        UpdatingScope scope(*this);
        breakEdt_->setText(QString::fromStdString(text(0)));
        diffEdt_->setText(QString::fromStdString(text(0)));
    }
}

void TEditTaxForm::ShowRow(int row)
{
    // The table's own amounts show also while the table is off: a refused
    // first tax amount goes back to the one the save writes.
    fastTaxEdt_->setText(QString::fromStdString(text(tax_.FirstTax())));
    exemptionEdt_->setText(QString::fromStdString(text(tax_.Exemption())));
    if (!Grid()->isEnabled())
        return;
    // With three table rows the range is 1 to 4, so row - 2 is at most 2, the last table index; on
    // row 1 it is not used.
    row = std::clamp(row, 1, tax_.RowCount() + 1);
    TilNoLb()->setText(QString::fromStdString(text(row > 1 ? tax_.TaxAmount(row - 2) : 0)));
    const bool breakRow = row > 1;
    for (QWidget* w : std::initializer_list<QWidget*>{breakLb_, breakEdt_, diffLb_, diffEdt_, partGroup_})
        w->setEnabled(breakRow);
    if (breakRow) {
        const orvik::TaxRow& t = tax_.Row(row - 2);
        breakEdt_->setText(QString::fromStdString(text(t.Break)));
        diffEdt_->setText(QString::fromStdString(text(t.Diff)));
        (t.Type == 'I' ? irregularRb_ : regularRb_)->setChecked(true);
    } else {
        breakEdt_->setText(QString::fromStdString(text(0)));
        diffEdt_->setText(QString::fromStdString(text(0)));
    }
}

// ---- changes ---------------------------------------------------------------------------

void TEditTaxForm::refuse(controls::TVornNumericEdit* edit)
{
    common::ui::Beep();
    if (edit && edit->isEnabled())
        edit->setFocus();
    SetDataEdt(CurRow());   // the edits show the table again
}

void TEditTaxForm::changed(int row)
{
    MarkModified();
    // The refill comes before the focus move, because an added row exists in the grid only
    // afterwards: when the table grows from 3 to 4 rows, row 5 is asked for and the grid then has
    // 6. A row out of range leaves the selection where it is.
    fillGrid();
    if (row >= 1 && row < Grid()->RowCount() && row != Grid()->Row())
        Grid()->FocusCell(Grid()->Col(), row);
    DispUpdateEditValue();   // CurRow follows the grid
    SetDataEdt(CurRow());
}

void TEditTaxForm::FastTaxEdtExit()
{
    if (Updating())
        return;
    const int32_t v = units(fastTaxEdt_);
    // Leaving an untouched edit must not mark the record modified. The test also covers Enter
    // followed by leaving the edit: the second call finds the amount already in the table.
    if (v == tax_.FirstTax())
        return;
    if (!tax_.SetFirstTax(v, limits_)) {
        // Without an exemption the record cannot hold the table switched on.
        if (v > 0 && tax_.Exemption() == 0) {
            noteLb_->setText(QStringLiteral("Fill in Tax Exemption Limit Amount first."));
            noteLb_->show();
        }
        refuse(fastTaxEdt_);
        return;
    }
    // Has to run before changed(): the new amount can switch the table on or off, and ShowRow()
    // goes by the grid's enabled state, which is set here.
    showTableState();
    changed(CurRow());
}

void TEditTaxForm::ExemptionEdtExit()
{
    if (Updating())
        return;
    const int32_t v = units(exemptionEdt_);
    if (v == tax_.Exemption())
        return;
    if (!tax_.SetExemption(v, limits_)) {
        refuse(exemptionEdt_);
        return;
    }
    changed(CurRow());
}

void TEditTaxForm::BreakEdtExit()
{
    if (Updating() || CurRow() < 2 || !tax_.On())
        return;
    const int i = CurRow() - 2;
    const int32_t v = units(breakEdt_);
    if (v == tax_.Row(i).Break)
        return;
    if (!tax_.SetBreak(i, v, limits_)) {
        refuse(breakEdt_);
        return;
    }
    changed(CurRow());
}

void TEditTaxForm::DiffEdtExit()
{
    if (Updating() || CurRow() < 2 || !tax_.On())
        return;
    const int i = CurRow() - 2;
    const int32_t v = units(diffEdt_);
    if (v == tax_.Row(i).Diff)
        return;
    if (!tax_.SetDiff(i, v, limits_)) {
        refuse(diffEdt_);
        return;
    }
    changed(CurRow());
}

void TEditTaxForm::PartGroupClick(int index)
{
    if (Updating() || CurRow() < 2)
        return;
    // The result of SetType() is not looked at, so a copy from before shows whether the type was
    // taken. An unchanged table, as after a click on the button already set, must not be marked
    // modified.
    const orvik::TaxTable before = tax_;
    tax_.SetType(CurRow() - 2, index == 0);
    if (tax_ == before) {
        SetDataEdt(CurRow());   // the group shows the type taken
        return;
    }
    changed(CurRow());
}

void TEditTaxForm::NewBtnClick()
{
    if (Updating() || !tax_.On())
        return;
    if (!tax_.Add(limits_)) {
        common::ui::Beep();
        return;
    }
    changed(tax_.RowCount() + 1);
}

void TEditTaxForm::DelBtnClick()
{
    if (Updating() || !tax_.On())
        return;
    // Tested before the question is asked: a table of two rows cannot shrink further, and the
    // exempt range on grid row 1 cannot be deleted.
    if (tax_.RowCount() <= 2 || CurRow() < 2) {
        common::ui::Beep();
        return;
    }
    if (DialogService::question(this, windowTitle(), QStringLiteral("Do you delete ?"),
                                QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    int current = CurRow() - 2;
    // current goes in as the table row to delete and is also the place for the row to select
    // afterwards; adding 2 turns that index into a grid row, so 1 becomes 3.
    if (!tax_.Delete(current, limits_, &current)) {
        common::ui::Beep();
        return;
    }
    changed(current + 2);
}

// ---- writing ---------------------------------------------------------------------------

void TEditTaxForm::WriteRecords(std::vector<ModRecord>& out)
{
    if (RecordCode() == 5201) {
        // A 5201 table is saved as two records with the same number, the rows here and the first
        // tax amount in 707. The second entry names its code because it differs from the window's
        // own; the other entries leave that field at its default.
        out.push_back({table_, orvik::Encode5201(tax_, bCount_)});
        out.push_back({table_, orvik::Encode707(tax_), 707});
    } else {
        out.push_back({table_, orvik::Encode701(tax_, recordSize_)});
    }
}

bool TEditTaxForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == fastTaxEdt_)
                FastTaxEdtExit();
            else if (watched == exemptionEdt_)
                ExemptionEdtExit();
            else if (watched == breakEdt_)
                BreakEdtExit();
            else if (watched == diffEdt_)
                DiffEdtExit();
            else
                return EditorFrame::eventFilter(watched, event);
            // Enter takes the amount over while the focus stays in the edit. Returning true ends
            // the key press here, so neither the edit nor a default button gets it.
            return true;
        }
    }
    return EditorFrame::eventFilter(watched, event);
}

}  // namespace editors
