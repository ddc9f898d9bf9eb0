/*
 * Runs the grid editor of the numeric setting tables from one static list: the class name finds a
 * row, and that row gives the shared form its record code, title and help context. DispControl
 * builds table_ first, and the edits, the grid columns and the written data then follow from its
 * field letters. Reading puts a record into grid cells and keeps its bytes in read_; an edit
 * changes the current row's cells and marks the record in edited_. On writing, unmarked records go
 * back from read_ and marked ones are rebuilt from their cells. The table plan, record 612, writes
 * from tablePlanList_ instead, of which the grid shows one location.
 */
#include "editors/tables/rateform.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/services.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace editors {

namespace {

// Fixes the first TextRef number at 10, so a table row names just form, item and built-in text.
TextRef title(int form, int item, const char* builtIn) { return {10, form, item, builtIn}; }

// Called from the constructor's initialiser list, before the form exists, so it works from the row
// alone and needs no member.
FrameSettings rateSettings(const RateTableRow& row)
{
    FrameSettings s;
    s.RecordCode = row.Record;
    s.Title = row.Title;
    s.HelpContext = row.HelpContext;
    s.Parser = LayoutParser::Plain;
    s.InitDataFallback = true;
    s.ShowSetupErrors = true;
    s.Font = FontScope::TitleLabels;
    s.FixedPitch = false;
    s.GridOptions = controls::DefaultGridOptions | controls::goColSizing;   // read-only, columns widened by hand
    return s;
}

constexpr const char* kNoNumber = "Number-";

}  // namespace

// The list is built on the first call and then lives, unchanged, until the program ends. Pointers
// that FindRateTableRow returns into it therefore stay valid.
const std::vector<RateTableRow>& RateTableRows()
{
    // Sorted by Index, not by Record: 602 stands after 606 because its index is 15 and that of 606
    // is 14.
    static const std::vector<RateTableRow> rows = {
        {"TEditMedaAmount", 502, "AEdit_MedaAmount", 0, 55, title(116, 1, "Preset Tender Amount / Media Amount")},
        {"TEditPlusAmount", 503, "AEdit_PlusAmount", 1, 55, title(117, 1, "Plus(+) Amount")},
        {"TEditMinsAmount", 504, "AEdit_MinsAmount", 2, 55, title(118, 1, "Minus(-) Amount")},
        {"TEditInvoiceAmount", 505, "AEdit_InvoiceAmount", 3, 55, {10, 1, 185, "Invoice Limit Amount"}},
        {"TEditTax_Rate", 601, "AEdit_Tax_Rate", 10, 9, title(119, 1, "Tax Rate")},
        {"TEditPcntRate", 603, "AEdit_PcntRate", 11, 56, title(120, 1, "Percentage(%) Rate")},
        {"TEditAjstRate", 604, "AEdit_AjstRate", 12, 56, title(121, 1, "Adjustment Rate")},
        {"TEditClrkRate", 605, "AEdit_ClrkRate", 13, 56, title(122, 1, "Sales Commission Rate")},
        {"TEditStokRate", 606, "AEdit_StokRate", 14, 56, title(123, 1, "Stock Rate")},
        {"TEditCheqRate", 602, "AEdit_CheqRate", 15, 56, title(124, 1, "Cheque Cashing Charge Rate")},
        {"TEditForgRate", 608, "AEdit_ForgRate", 16, 56, title(125, 1, "Foreign Currency Rate")},
        {"TEditEuroRate", 609, "AEdit_EuroRate", 17, 56, title(126, 1, "Euro Currency Rate")},
        {"TEditTxStRate", 707, "AEdit_Tax_Start", 18, 56, title(160, 1, "Tax Table 1st Tax Value")},
        {"TEditTxEpRate", 706, "AEdit_Tax_Exemp", 19, 9, title(161, 1, "Tax Exemptions For %")},
        {"TEditCid_Rate", 803, "AEdit_CIDLift", 20, 55, title(162, 1, "Cash In Drawer Lifts")},
        {"TEditPkSlRate", 802, "AEdit_PkSale", 21, 56, title(184, 1, "Packed Sales Quantity for R.PLU")},
        {"TEditTrScCode", 303, "AEdit_TrScCode", 30, 57, title(127, 1, "Training Secret Code")},
        {"TEditSlipCode", 307, "AEdit_SlipCode", 31, 57, title(128, 1, "Slip ID Code")},
        {"TEditOrderNum", 309, "AEdit_OrderNum", 32, 57, title(187, 1, "")},
        {"TEditTareTable", 610, "AEdit_TareTable", 50, 18, title(129, 1, "Tare Table")},
        {"TEditAgeTable", 703, "AEdit_AgeTable", 51, 18, title(130, 1, "Age Table")},
        {"TEditPayRateTable", 611, "AEdit_PayRateTable", 52, 37, title(186, 1, "")},
        {"TEditTotalHalo", 804, "AEdit_TotalHalo", 53, 56, title(192, 1, "")},
        {"TEditTablePlan", 612, "AEdit_TablePlan", 54, 18, title(193, 1, "Table Plan")},
    };
    return rows;
}

// A linear search with an exact, case-sensitive match. An unknown class gives nullptr, which
// Create passes on to its caller.
const RateTableRow* FindRateTableRow(const QString& className)
{
    for (const RateTableRow& r : RateTableRows())
        if (className == QLatin1String(r.ClassName))
            return &r;
    return nullptr;
}

// The controls are not made here but in DispControl; until then their pointers are null. row_ is a
// copy of the table row.
TEditRateForm::TEditRateForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry,
                             const RateTableRow& row)
    : EditorFrame(host, cls, entry, rateSettings(row)), row_(row)
{
    setObjectName(QStringLiteral("EditRateForm"));
    setMinimumSize(174, 190);
    resize(470, 325);
}

// The caller must be ready for nullptr: a class name without a row in the list makes no form.
job::EditorBase* TEditRateForm::Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
{
    const RateTableRow* row = FindRateTableRow(QLatin1String(cls.name));
    return row ? new TEditRateForm(host, cls, entry, *row) : nullptr;
}

// ---- set-up ------------------------------------------------------------------

void TEditRateForm::DispControl()
{
    // Must come first, since the code below and later GridControl, SetDataToGrid and RowData all
    // work from table_. The model, the job's decimals and the system's separator enter here, so a
    // later change of one of them does not reach a form already set up.
    table_ = orvik::MakeRateTable(RecordCode(), orvik::jobState().ModelCode, ParaDat(), orvik::IsParaOption1170(),
                                  orvik::jobTables().Decimals[0].Decimals, common::SystemDecimalSeparator());
    const orvik::CharMaps& chars = orvik::jobTables().Chars;

    SetPanelFloor(179);
    QWidget* pane = EditPane();
    // Labels and edits start hidden; the loop over the fields shows those the table has. The pane,
    // as Qt parent, owns them.
    auto label = [pane](const char* name) {
        auto* l = new QLabel(pane);
        l->setObjectName(QString::fromLatin1(name));
        l->hide();
        return l;
    };
    // Starts without decimals. NameEdt is made with length 0 and gets its real length and decimals
    // in the 'L' case below.
    auto number = [pane](const char* name, int maxLength, double maxValue) {
        auto* e = new controls::TVornNumericEdit(pane);
        e->setObjectName(QString::fromLatin1(name));
        e->setDecimals(0);
        e->setMaxLength(maxLength);
        e->setMaxValue(maxValue);
        e->hide();
        return e;
    };
    namelb_ = label("Namelb");
    // A ceiling of 1e18 leaves the real limit to the text length and to CapRateValue.
    nameEdt_ = number("NameEdt", 0, 1e18);
    rnamelb_ = label("Rnamelb");
    rnameEdt_ = new controls::TEcrNameEdit(pane);
    rnameEdt_->setObjectName(QStringLiteral("RnameEdt"));
    rnameEdt_->Filter = [](std::string& t, int& caret) { return orvik::FilterEcrText(t, caret); };
    rnameEdt_->KanjiMode = chars.KanjiMode;
    rnameEdt_->DoubleWidthChar = chars.DoubleWidthChar;
    rnameEdt_->hide();
    tPlanLocCb_ = new QComboBox(pane);
    tPlanLocCb_->setObjectName(QStringLiteral("TPlanLocCb"));
    tPlanLocCb_->setEditable(false);
    tPlanLocCb_->hide();
    tPlanTblLb_ = label("TPlanTblLb");
    tPlanStLb_ = label("TPlanStLb");
    tPlanGpLb_ = label("TPlanGpLb");
    tPlanTblEdt_ = number("TPlanTblEdt", 3, 999);
    tPlanStEdt_ = number("TPlanStEdt", 2, 99);
    tPlanGpEdt_ = number("TPlanGpEdt", 2, 31);

    // Set when the table has a name field: the name pair then takes rows 0 and 1 and the value
    // pair moves down to rows 2 and 3.
    bool nameAbove = false;
    for (const orvik::ParaField& f : table_.Items) {
        switch (f.Letter) {
        case 'L': {
            namelb_->show();
            nameEdt_->show();
            // One more character for the separator: 6 digits with 2 decimals give 7, enough for
            // 1234.56. A hidden tare digit takes one off again, leaving 6, and max() below stops a
            // table of 0 digits from asking for length -1.
            int length = table_.ValueDigits + (table_.ValueDecimals != 0 ? 1 : 0);
            if (table_.HiddenTareDigit())
                length -= 1;
            nameEdt_->setMaxLength(std::max(length, 0));
            nameEdt_->setDecimals(table_.ShownDecimals());
            break;
        }
        case 'N':
            rnamelb_->show();
            rnameEdt_->show();
            rnameEdt_->setMaxLength(f.Width);
            nameAbove = true;
            break;
        // Shows the controls of the whole plan at once, so the letters S and G need no case here.
        // The value edit is hidden, but its label stays on to head the location box.
        case 'T':
            nameEdt_->hide();
            rnamelb_->hide();
            rnameEdt_->hide();
            namelb_->show();
            tPlanLocCb_->show();
            for (QWidget* w : std::initializer_list<QWidget*>{tPlanTblLb_, tPlanStLb_, tPlanGpLb_, tPlanTblEdt_,
                                                               tPlanStEdt_, tPlanGpEdt_})
                w->show();
            break;
        default:
            break;
        }
    }

    auto* grid = new QGridLayout(EditPane());
    grid->setContentsMargins(4, 4, 4, 4);
    const int valueAt = nameAbove ? 2 : 0;
    const int nameAt = nameAbove ? 0 : 2;
    grid->addWidget(namelb_, valueAt, 0);
    // The location box and the value edit swap places: the one in use stands under namelb_, the
    // other goes to row 4. There it stays hidden, and a hidden widget takes no room in the layout.
    grid->addWidget(IsTablePlan() ? static_cast<QWidget*>(tPlanLocCb_) : nameEdt_, valueAt + 1, 0);
    grid->addWidget(rnamelb_, nameAt, 0);
    grid->addWidget(rnameEdt_, nameAt + 1, 0);
    if (!IsTablePlan())
        grid->addWidget(tPlanLocCb_, 4, 0);
    else
        grid->addWidget(nameEdt_, 4, 0);
    grid->addWidget(tPlanTblLb_, 5, 0);
    grid->addWidget(tPlanTblEdt_, 6, 0);
    grid->addWidget(tPlanStLb_, 7, 0);
    grid->addWidget(tPlanStEdt_, 8, 0);
    grid->addWidget(tPlanGpLb_, 9, 0);
    grid->addWidget(tPlanGpEdt_, 10, 0);
    // The empty row 11 takes the spare height, which keeps the controls together at the top.
    grid->setRowStretch(11, 1);
    // The buddy gets the focus from the label's shortcut letter, so it has to be the control that
    // is visible in this table.
    namelb_->setBuddy(IsTablePlan() ? static_cast<QWidget*>(tPlanLocCb_) : nameEdt_);
    rnamelb_->setBuddy(rnameEdt_);
    tPlanTblLb_->setBuddy(tPlanTblEdt_);
    tPlanStLb_->setBuddy(tPlanStEdt_);
    tPlanGpLb_->setBuddy(tPlanGpEdt_);

    // The hooks are set after the edits are configured, so the set-up above cannot run a handler.
    // Both hooks of a numeric edit lead to the same handler, which may run twice for one value:
    // the second run writes the same cell again.
    nameEdt_->OnChange = [this] { NameEdtChange(); };
    nameEdt_->OnValidChange = [this] { NameEdtChange(); };
    rnameEdt_->OnChange = [this] { RnameEdtChange(); };
    tPlanTblEdt_->OnChange = [this] { TPlanTblEdtChange(); };
    tPlanTblEdt_->OnValidChange = [this] { TPlanTblEdtChange(); };
    tPlanStEdt_->OnChange = [this] { TPlanStEdtChange(); };
    tPlanStEdt_->OnValidChange = [this] { TPlanStEdtChange(); };
    tPlanGpEdt_->OnChange = [this] { TPlanGpEdtChange(); };
    tPlanGpEdt_->OnValidChange = [this] { TPlanGpEdtChange(); };
    // activated comes from a choice by the user, not from setCurrentIndex, so filling the box in
    // GetDataTPlan does not reload the grid.
    connect(tPlanLocCb_, &QComboBox::activated, this, [this] { TPlanLocCbChange(); });
}

void TEditRateForm::GridControl()
{
    controls::TStringGridEx* g = Grid();
    g->ResetColumns();
    g->setColCount(table_.ColumnCount());
    g->setGridStyle(controls::gsStriped);
    g->setStripeColor(QColor(0xFF, 0xFF, 0xC0));
    g->setSortOps(controls::soBoth);
    // Sets heading, alignment and fitting text of one column. Cells are closed to typing because
    // changes have to pass through the edits, whose handlers keep the record marks and the plan
    // list in step.
    auto column = [&](int col, const QString& heading, controls::TAlignment a, const QString& widest = {}) {
        g->setCells(col, 0, heading);
        if (controls::TGridColumn* c = g->GridColumns()[col]) {
            c->setAlignment(a);
            c->setCanEdit(false);
            c->setFitText(widest);
        }
    };
    // The largest value the edit takes, and a name of the field's width.
    const QString largest = LargestAmountText(table_.ValueDigits - (table_.HiddenTareDigit() ? 1 : 0),
                                              table_.ShownDecimals(), table_.Separator);
    column(0, Text({10, 116, 4, "No."}), controls::taCenter);
    // Runs parallel to table_.Items: cols[k] is the grid column of field k. Column 0 holds the
    // record number, so 0 is free to mean that a field has no column.
    const std::vector<int> cols = table_.Columns();
    for (size_t k = 0; k < table_.Items.size(); ++k) {
        if (cols[k] == 0)
            continue;
        switch (table_.Items[k].Letter) {
        case 'L': column(cols[k], Text({10, 116, 5, "Value "}), controls::taRightJustify, largest); break;
        case 'N':
            column(cols[k], Text({10, 116, 7, "Name"}), controls::taLeftJustify, WidestNameText(table_.Items[k].Width));
            break;
        case 'T': column(cols[k], Text({10, 193, 14, "TABLE PLAN"}), controls::taCenter); break;
        case 'S': column(cols[k], Text({10, 193, 15, "SEAT PER TABLE"}), controls::taCenter); break;
        case 'G': column(cols[k], Text({10, 193, 16, "GROUP"}), controls::taCenter); break;
        default: break;
        }
    }
}

void TEditRateForm::SetCaption()
{
    Label1()->setText(Text({10, 116, 2, kNoNumber}));
    // One label serves two controls: it heads the location box in the table plan and the value
    // edit in the other tables.
    namelb_->setText(IsTablePlan() ? Text({20, 1, 17, ""}) : Text({10, 116, 3, "&Value"}));
    rnamelb_->setText(Text({10, 116, 6, "&Name"}));
    tPlanTblLb_->setText(Text({10, 193, 2, "TABLE PLAN :"}));
    tPlanStLb_->setText(Text({10, 193, 3, "SEAT PER TABLE :"}));
    tPlanGpLb_->setText(Text({10, 193, 4, "GROUP :"}));
}

// ---- reading -------------------------------------------------------------------

void TEditRateForm::SetData(const QString& fileName)
{
    // The plan does not go through the base reading. GetDataTPlan has to run first: it fills both
    // the working list and the location box, and SetDataTPlan reads the two to choose the lines it
    // shows.
    if (!IsTablePlan()) {
        EditorFrame::SetData(fileName);
        return;
    }
    GetDataTPlan(fileName);
    SetDataTPlan();
}

// Splits a record into cells, which go to columns 1 and up because column 0 has the record number.
// The data is also kept unsplit, so that RowData can give it back unchanged.
void TEditRateForm::SetDataToGrid(const orvik::TPresetDat& data, int row)
{
    const orvik::RateRow cells = orvik::RateCells(table_, data.Data, orvik::jobTables().Chars);
    controls::GridStore& store = Grid()->Store();
    for (size_t i = 0; i < cells.Cells.size(); ++i)
        store.SetCell(int(i) + 1, row, cells.Cells[i]);
    // Keyed by record number and not by row, because sorting by a heading moves the rows.
    read_[RowRecordNo(row)] = data.Data;
    // Both branches are needed: when a record is read again and its value is now a number, the
    // mark from the earlier reading has to go.
    if (!cells.Valid)
        storedValues_.insert(RowRecordNo(row));
    else
        storedValues_.erase(RowRecordNo(row));
}

void TEditRateForm::ShowRow(int row)
{
    // Row 0 is the heading, and a row past the data has no record to show.
    if (row < 1 || row > DataRowCount())
        return;
    if (IsTablePlan()) {
        TilNameLb()->setText(Text({10, 193, 1, "Table Plan"}) + QLatin1Char(' ') + Grid()->Cells(0, row));
    } else {
        TilNameLb()->setText(Grid()->ColCount() > 1 ? Grid()->Cells(1, row) : QString());
    }
    const std::vector<int> cols = table_.Columns();
    for (size_t k = 0; k < table_.Items.size(); ++k) {
        if (cols[k] == 0)
            continue;
        // Taken from the grid and not from read_, so a row the user has already changed shows its
        // new values.
        const QString cell = Grid()->Cells(cols[k], row);
        switch (table_.Items[k].Letter) {
        case 'L': nameEdt_->setText(cell); break;   // a text that is no number reads 0, never raises
        case 'T': tPlanTblEdt_->setText(cell); break;
        case 'S': tPlanStEdt_->setText(cell); break;
        case 'G': tPlanGpEdt_->setText(cell); break;
        // Names travel as bytes in both directions (RnameEdtChange puts them back with
        // setCellBytes), so showing a name does not convert it.
        default: rnameEdt_->setBytes(Grid()->CellBytes(cols[k], row)); break;
        }
    }
}

// ---- edits ---------------------------------------------------------------------

void TEditRateForm::NameEdtChange()
{
    // Returns while the form itself is filling controls, and when no data row is current and there
    // is no cell to write to.
    if (Updating() || CurRow() < 1 || CurRow() > DataRowCount())
        return;
    // If setValue below sets off a change hook, the handler finds Updating() true and returns
    // instead of running inside itself.
    UpdatingScope scope(*this);
    double value = nameEdt_->Value();
    // The edit is rewritten just when CapRateValue returns true, which leaves other typing alone.
    // The text is fetched afterwards, so the cell gets the value after the cap.
    if (orvik::CapRateValue(table_, value))
        nameEdt_->setValue(value);
    const QString text = nameEdt_->text();
    const std::vector<int> cols = table_.Columns();
    for (size_t k = 0; k < table_.Items.size(); ++k)
        if (table_.Items[k].Letter == 'L' && cols[k] > 0)
            Grid()->setCells(cols[k], CurRow(), text);
    // The typed number replaces whatever the record held, so the mark for a value that is no
    // number goes. The mark in edited_ makes RowData rebuild the record instead of returning the
    // bytes read.
    storedValues_.erase(RowRecordNo(CurRow()));
    edited_.insert(RowRecordNo(CurRow()));
    TilNameLb()->setText(text);
    MarkModified();
}

void TEditRateForm::RnameEdtChange()
{
    if (Updating() || CurRow() < 1 || CurRow() > DataRowCount())
        return;
    UpdatingScope scope(*this);
    // The edit ran the register's name rules (filter with its beep, the
    // double-byte rules); a refused text never arrives here.
    if (const int col = table_.ColumnOf('N'); col > 0)
        Grid()->setCellBytes(col, CurRow(), rnameEdt_->Bytes());
    // storedValues_ is left as it is: a new name does not change the value, and RowData still has
    // to tell RateData when that value was no number.
    edited_.insert(RowRecordNo(CurRow()));
    MarkModified();
}

// ---- writing -------------------------------------------------------------------

std::vector<std::string> TEditRateForm::rowCells(int row) const
{
    // Starts at column 1, so cells[0] is grid column 1, the same shift SetDataToGrid uses.
    std::vector<std::string> cells;
    for (int c = 1; c < Grid()->ColCount(); ++c)
        cells.push_back(Grid()->CellBytes(c, row));
    return cells;
}

// Decides by record, not by comparing texts: a record in edited_ is rebuilt even if the user typed
// the old value again.
std::string TEditRateForm::RowData(int row) const
{
    const int recNo = RowRecordNo(row);
    const auto read = read_.find(recNo);
    // A row the user left alone goes back byte for byte.
    if (read != read_.end() && !edited_.count(recNo))
        return read->second;
    std::vector<std::string> cells = rowCells(row);
    // For a record where just the name was changed this can still be true; RateData then gets the
    // flag together with the old data. A record that was not read passes empty old data.
    const bool stored = storedValues_.count(recNo) > 0;
    return orvik::RateData(table_, cells, orvik::jobTables().Chars, stored,
                           read != read_.end() ? std::string_view(read->second) : std::string_view());
}

void TEditRateForm::WriteRecords(std::vector<ModRecord>& out)
{
    // Emptied on each write, because names_ has to match the rows of this run.
    names_.clear();
    // The whole list goes out, whichever location is on show. Entry n - 1 becomes record n: with
    // 77 tables to a location, entry 77 is record 78, the first table of the second location.
    if (IsTablePlan()) {
        for (int i = 1; i <= int(tablePlanList_.size()); ++i)
            out.push_back({i, tablePlanList_[size_t(i - 1)]});
        return;
    }
    const int nameCol = table_.ColumnOf('N');
    for (int row = 1; row <= DataRowCount(); ++row) {
        out.push_back({RowRecordNo(row), RowData(row)});
        // An entry is added even without a name column, so that names_[row - 1] belongs to the
        // row.
        names_.push_back(nameCol > 0 ? Grid()->CellBytes(nameCol, row) : std::string());
    }
}

// nullptr means that the table feeds no name list. That includes a 611 layout without a name
// field, for which names_ would hold nothing but empty strings.
orvik::NamedList* TEditRateForm::NameList() const
{
    // Other windows offer the pay-rate names at once.
    if (RecordCode() == 611 && table_.ColumnOf('N') > 0)
        return &orvik::jobTables().Lists.PayRateNameList;
    return nullptr;
}

// Finds the row by its record number and takes the name WriteRecords stored for it. It relies on
// the rows standing in the same order as during that write; before a first write names_ is empty
// and so is the result.
std::string TEditRateForm::NameListEntry(const ModRecord& record) const
{
    for (int row = 1; row <= DataRowCount(); ++row)
        if (RowRecordNo(row) == record.RecNo && size_t(row - 1) < names_.size())
            return names_[size_t(row - 1)];
    return {};
}

}  // namespace editors
