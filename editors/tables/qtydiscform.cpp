/*
 * Edits the discount table of record 7002 or 7007 in a grid with a pane of edits beside it. A
 * field layout looked up by letter drives the whole window: DispControl makes it and builds the
 * edits, GridControl gives its fields columns, SetDataToGrid decodes a record into cell texts and
 * RowData encodes them again. The grid cells hold the working data: ShowRow copies a row into the
 * edits, and the change handlers put edits back through setCell and mark the table modified.
 * DispControl has to run before the others, since they use its layout, decimals and widgets.
 */
#include "editors/tables/qtydiscform.h"

#include "app/core/charconv.h"
#include "app/core/corefiles.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/tables/namerow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace editors {

using common::ui::DialogService;

namespace {

// One list line for each bit of a flag byte.
constexpr int kFlagItems = 8;

FrameSettings qtyDiscSettings(int record)
{
    FrameSettings s;
    s.RecordCode = record;
    s.Title = record == 7007 ? TextRef{10, 140, 13, "Mix and Match Table"} : TextRef{10, 140, 1, "Q'ty Discount Table"};
    s.HelpContext = record == 7007 ? 18 : 65;
    s.Parser = LayoutParser::Plain;
    s.Read = ReadScope::WholeFile;
    s.Font = FontScope::TitleLabels;
    s.NumberLabel = record == 7007 ? TextRef{10, 140, 14, "Mix and Match Table#-"}
                                   : TextRef{10, 140, 2, "Q'ty Discount Table#-"};
    return s;
}

// The width is a minimum, and longer numbers are not cut: with width 2 and '0', 7 gives "07" and
// 123 stays "123".
std::string padded(int n, int width, char fill)
{
    std::string s = std::to_string(n);
    if (int(s.size()) < width)
        s.insert(0, size_t(width) - s.size(), fill);
    return s;
}

// A line of the model's parameter file begins with "+8040".
bool hasTypeLimit11Line()
{
    std::vector<std::string> lines;
    common::ReadTextLines(QString::fromStdString(orvik::jobState().ParaPath), lines, common::LineEnd::StopAtCtrlZ);
    for (const std::string& l : lines)
        if (l.rfind("+8040", 0) == 0)
            return true;
    return false;
}

}  // namespace

TEditQtyDiscountForm::TEditQtyDiscountForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry,
                                           int record)
    : EditorFrame(host, cls, entry, qtyDiscSettings(record)), record_(record)
{
    // Only the mix-and-match table can grow by hand. For 7002 addBtn_ stays null, so test it
    // before use.
    if (record_ == 7007) {
        auto* toolBar = findChild<QToolBar*>(QStringLiteral("ToolBar1"));
        addBtn_ = new QToolButton(toolBar);
        addBtn_->setObjectName(QStringLiteral("AddBtn"));
        addBtn_->setText(Text({0, 1, 8, "Add"}));
        addBtn_->setToolButtonStyle(Qt::ToolButtonTextOnly);
        if (toolBar)
            toolBar->addWidget(addBtn_);
        connect(addBtn_, &QToolButton::clicked, this, &TEditQtyDiscountForm::AddBtnClick);
    }
}

job::EditorBase* TEditQtyDiscountForm::Create(job::EditorHost& host, const job::EditorClass& cls,
                                              job::TActionA* entry)
{
    // The record of the entry: the mix-and-match entry edits 7007.
    const bool mix = entry && entry->SrcName == QLatin1String("AEdit_MandM");
    // A null entry falls back to the quantity discount table.
    return new TEditQtyDiscountForm(host, cls, entry, mix ? 7007 : 7002);
}

void TEditQtyDiscountForm::DispControl()
{
    // The layout comes first: widths, row visibility and the grid columns are derived from it.
    // Find gives null for a field the model's record does not have, hence the null tests below.
    layout_ = orvik::QtyDiscLayout::Make(ExParList(), orvik::GetParaText(record_ == 7007 ? 1109 : 1106));
    priceDecimals_ = orvik::jobTables().Decimals[0].Decimals;
    sep_ = common::SystemDecimalSeparator();
    // The parameter file is read only for 7007, as the test on the left stops the call otherwise.
    typeLimit11_ = record_ == 7007 && hasTypeLimit11Line();
    const orvik::QtyDiscField* n = layout_.Find('N');
    const orvik::QtyDiscField* k = layout_.Find('K');
    const orvik::QtyDiscField* q = layout_.Find('Q');
    const orvik::QtyDiscField* d = layout_.Find('D');
    const orvik::QtyDiscField* f = layout_.Find('F');
    const bool mix = record_ == 7007;

    pages_ = new QTabWidget(EditPane());
    auto* outer = new QVBoxLayout(EditPane());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pages_);
    auto* setup = new QWidget;
    setup->setObjectName(QStringLiteral("Setup"));
    auto* form = new QFormLayout(setup);

    const NameRow nameRow = AddNameRow(form,
                                       mix ? Text({10, 140, 15, "Mix and Match Table Name"})
                                           : Text({10, 140, 5, "Q'ty Discount Table Name"}),
                                       n ? n->Width : 0, n != nullptr);
    nameEdt_ = nameRow.Edit;
    dbBtn_ = nameRow.DbBtn;

    auto numeric = [](const char* name, int decimals, int maxLength) {
        auto* e = new controls::TVornNumericEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setDecimals(decimals);
        e->setMaxLength(maxLength);
        return e;
    };
    // Where types up to 11 are allowed the edit takes two characters, whatever width the layout
    // gives the field.
    typeEdt_ = numeric("TypeEdt", 0, typeLimit11_ ? 2 : (k ? k->Width : 0));
    qty1Edt_ = numeric("Qty1Edt", 0, q ? q->Width : 0);
    // The field width counts no separator, so the edit gets one character more when there are
    // decimals: a width of 6 with 2 decimals allows 7 characters.
    price1Edt_ = numeric("Price1Edt", priceDecimals_, d ? d->Width + (priceDecimals_ ? 1 : 0) : 0);
    auto* typeLb = new QLabel(Text({10, 140, 16, "&Table Type"}));
    typeLb->setObjectName(QStringLiteral("TypeLb"));
    typeLb->setBuddy(typeEdt_);
    auto* qty1Lb = new QLabel(mix ? Text({10, 140, 17, "F&actor"}) : Text({10, 140, 6, "Quantity In Bucket"}));
    qty1Lb->setObjectName(QStringLiteral("Qty1Lb"));
    qty1Lb->setBuddy(qty1Edt_);
    // The mix-and-match table names its type first.
    if (mix) {
        form->addRow(typeLb, typeEdt_);
        // Absent fields have their row hidden rather than left out, so the edit pointers are valid
        // on every model.
        form->setRowVisible(form->rowCount() - 1, k != nullptr);
        form->addRow(qty1Lb, qty1Edt_);
        form->setRowVisible(form->rowCount() - 1, q != nullptr);
    } else {
        form->addRow(qty1Lb, qty1Edt_);
        form->setRowVisible(form->rowCount() - 1, q != nullptr);
        form->addRow(typeLb, typeEdt_);
        form->setRowVisible(form->rowCount() - 1, k != nullptr);
    }
    auto* price1Lb = new QLabel(mix ? Text({10, 140, 18, "&Discount Amount"})
                                    : Text({10, 140, 7, "Bucket &Price / Discount Price / Discount %"}));
    price1Lb->setObjectName(QStringLiteral("Price1Lb"));
    price1Lb->setBuddy(price1Edt_);
    percentLb_ = new QLabel(QStringLiteral("%"));
    percentLb_->setObjectName(QStringLiteral("Label2"));
    percentLb_->hide();
    auto* priceBox = new QWidget;
    auto* priceRow = new QHBoxLayout(priceBox);
    priceRow->setContentsMargins(0, 0, 0, 0);
    priceRow->addWidget(price1Edt_, 1);
    priceRow->addWidget(percentLb_);
    form->addRow(price1Lb, priceBox);
    form->setRowVisible(form->rowCount() - 1, d != nullptr);
    pages_->addTab(setup, Text({10, 140, 3, "Setup"}));

    auto* flag = new QWidget;
    flag->setObjectName(QStringLiteral("Flag"));
    auto* flagLayout = new QVBoxLayout(flag);
    clerkFlag_ = new QTabBar;
    clerkFlag_->setObjectName(QStringLiteral("ClerkFlag"));
    clerkFlag_->setDrawBase(false);
    // Runs zero times without a flag field. The tabs are added before currentChanged is connected,
    // because adding the first tab already emits that signal.
    for (int i = 1; f && i <= f->Columns(); ++i)
        clerkFlag_->addTab(QStringLiteral("QDF-%1").arg(i));
    clkFlag_ = new QListWidget;
    clkFlag_->setObjectName(QStringLiteral("ClkFlag"));
    clkFlag_->setAccessibleName(QStringLiteral("Flag"));
    for (int i = 0; i < kFlagItems; ++i) {
        // The letters "a." to "h." stand until DispFlagData finds texts for the group.
        auto* item = new QListWidgetItem(QStringLiteral("%1.").arg(QChar('a' + i)), clkFlag_);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    flagLayout->addWidget(clerkFlag_);
    flagLayout->addWidget(clkFlag_, 1);
    // Without a flag field the page gets no tab, but it is still given to the window as a hidden
    // child. That way it has an owner, and clerkFlag_ and clkFlag_ can be used without null tests.
    if (f)
        pages_->addTab(flag, Text({10, 140, 4, "Flag"}));
    else
        flag->setParent(this), flag->hide();
    pages_->setCurrentIndex(0);

    // The edit handlers share one pattern: leave while Updating() holds, open a scope, write the
    // current row's cell, then mark the table modified. The scope keeps changes made by the
    // handler itself from being taken for typing.
    nameEdt_->OnChange = [this] {
        if (Updating())
            return;
        UpdatingScope scope(*this);
        setCell('N', 0, nameEdt_->Bytes());
        TilNameLb()->setText(common::DecodeText(nameEdt_->Bytes()));
        MarkModified();
    };
    connect(dbBtn_, &QToolButton::clicked, this, [this] { nameEdt_->InsertDoubleWidth(); });
    auto priceChange = [this] {
        if (Updating())
            return;
        UpdatingScope scope(*this);
        setCell('D', 0, common::EncodeText(price1Edt_->text()));
        MarkModified();
    };
    price1Edt_->OnChange = priceChange;
    price1Edt_->OnValidChange = priceChange;
    qty1Edt_->OnChange = [this] {
        if (Updating())
            return;
        UpdatingScope scope(*this);
        const orvik::QtyDiscField* q = layout_.Find('Q');
        // The cell gets the full register width while the edit keeps what was typed: with a width
        // of 4, "25" is stored as "0025".
        std::string text = common::EncodeText(qty1Edt_->text());
        if (q && int(text.size()) < q->Width)
            text.insert(0, size_t(q->Width) - text.size(), '0');
        setCell('Q', 0, text);
        MarkModified();
    };
    typeEdt_->OnChange = [this] { typeChanged(); };
    // Changing the tab only shows another flag byte, so nothing is marked modified. Tab indexes
    // start at 0 but DispFlagData counts from 1; an index of -1 becomes 0 and is ignored there.
    connect(clerkFlag_, &QTabBar::currentChanged, this, [this](int index) {
        UpdatingScope scope(*this);
        DispFlagData(index + 1);
    });
    connect(clkFlag_, &QListWidget::itemChanged, this, [this] { flagClicked(); });
}

void TEditQtyDiscountForm::GridControl()
{
    controls::TStringGridEx* g = Grid();
    g->ResetColumns();
    g->setColCount(layout_.ColumnCount);
    g->setGridStyle(controls::gsStriped);
    g->setStripeColor(QColor(0xFF, 0xFF, 0xC0));
    g->setSortOps(controls::soBoth);
    const bool mix = record_ == 7007;
    auto heading = [&](int col, const QString& text, controls::TAlignment a) {
        g->setCells(col, 0, text);
        if (controls::TGridColumn* c = g->GridColumns()[col]) {
            c->setAlignment(a);
            // Cells are not edited in place; changes go through the edits, which apply the fill
            // and limit rules.
            c->setCanEdit(false);
        }
    };
    heading(0, Text({10, 140, 8, "No."}), controls::taCenter);
    // A negative column means the field has no place in the grid. The flag field may span several
    // columns, one per flag byte.
    for (const orvik::QtyDiscField& f : layout_.Items) {
        if (f.Column < 0)
            continue;
        switch (f.Letter) {
        case 'N': heading(f.Column, Text({10, 140, 9, "Table Name"}), controls::taLeftJustify); break;
        case 'K': heading(f.Column, Text({10, 140, 19, "Table Type"}), controls::taCenter); break;
        case 'Q':
            heading(f.Column, mix ? Text({10, 140, 20, "Factor"}) : Text({10, 140, 11, "Bucket"}), controls::taCenter);
            break;
        case 'D':
            heading(f.Column, mix ? Text({10, 140, 21, "Discount Amount"}) : Text({10, 140, 10, "Price/%"}),
                    controls::taRightJustify);
            break;
        case 'F':
            for (int i = 0; i < f.Columns(); ++i)
                heading(f.Column + i, Text({10, 140, 12, "F"}) + QString::number(i + 1), controls::taCenter);
            break;
        default: break;
        }
    }
}

// Overridden to do nothing, so the frame's own version does not run for this window.
void TEditQtyDiscountForm::SetCaption() {}

void TEditQtyDiscountForm::SetDataToGrid(const orvik::TPresetDat& data, int row)
{
    const orvik::QtyDiscRow r =
        orvik::ReadQtyDiscData(layout_, data.Data, priceDecimals_, sep_, orvik::jobTables().Chars);
    controls::GridStore& store = Grid()->Store();
    // Column 0 holds the record number and is not touched here. It must already be filled, since
    // its text is the key below.
    for (int c = 1; c < layout_.ColumnCount; ++c)
        store.SetCell(c, row, r.Cells[size_t(c)]);
    // What the codec keeps besides the cell texts is filed under the number text, not the row
    // index, so it is still found after the grid has been sorted. RowData looks it up by the same
    // text.
    kept_[std::string(store.Cell(0, row))] = r.Kept;
}

void TEditQtyDiscountForm::DataRead()
{
    // An empty table leaves nothing to edit. AddBtnClick enables both again when it adds a row.
    if (DataRowCount() == 0) {
        Grid()->setEnabled(false);
        pages_->setEnabled(false);
    }
}

// Gives an empty string when the model lacks the field or it has no column, so callers need not
// test first. The offset picks one of the flag columns and is 0 for other fields.
std::string TEditQtyDiscountForm::cell(char letter, int offset, int row) const
{
    const orvik::QtyDiscField* f = layout_.Find(letter);
    return f && f->Column >= 0 ? Grid()->CellBytes(f->Column + offset, row) : std::string();
}

// Writes to the current row only, and does nothing for a missing field or when no data row is
// current.
void TEditQtyDiscountForm::setCell(char letter, int offset, const std::string& text)
{
    const orvik::QtyDiscField* f = layout_.Find(letter);
    if (f && f->Column >= 0 && CurRow() >= 1 && CurRow() <= DataRowCount())
        Grid()->setCellBytes(f->Column + offset, CurRow(), text);
}

// Tests the label's own hidden state. isVisible() would also be false whenever the Setup page is
// not in front.
bool TEditQtyDiscountForm::PercentShown() const { return !percentLb_->isHidden(); }

// Expects row to be the current one already, because DispFlagData reads the flags of CurRow().
void TEditQtyDiscountForm::ShowRow(int row)
{
    if (row < 1 || row > DataRowCount())
        return;
    bool percent = false;
    if (layout_.Find('F')) {
        DispFlagData(clerkFlag_->currentIndex() + 1);
        const orvik::QtyDiscField* f = layout_.Find('F');
        // In the quantity discount table the third flag byte, offset 2, decides whether the amount
        // is a percentage. With fewer than three flag columns it is a price.
        percent = record_ == 7002 && f->Columns() >= 3 && orvik::IsPercentageFlag(cell('F', 2, row));
    }
    if (layout_.Find('D')) {
        std::string amount = cell('D', 0, row);
        if (percent && layout_.FlagsBeforeAmount() && amount.find(sep_) != std::string::npos) {
            amount = orvik::PercentageText(amount, sep_);
            // The converted text goes back into the cell too, so grid and edit show the same
            // amount.
            Grid()->setCellBytes(layout_.Find('D')->Column, row, amount);
            price1Edt_->setDecimals(3);
            percentLb_->show();
        } else {
            // The decimals the amount was read with (not always two).
            price1Edt_->setDecimals(priceDecimals_);
            percentLb_->hide();
        }
        price1Edt_->setText(common::DecodeText(amount));
    }
    if (layout_.Find('K'))
        typeEdt_->setText(common::DecodeText(cell('K', 0, row)));
    if (layout_.Find('Q'))
        qty1Edt_->setText(common::DecodeText(cell('Q', 0, row)));
    if (layout_.Find('N')) {
        TilNameLb()->setText(common::DecodeText(cell('N', 0, row)));
        nameEdt_->setBytes(cell('N', 0, row));
    }
}

void TEditQtyDiscountForm::typeChanged()
{
    if (Updating())
        return;
    UpdatingScope scope(*this);
    const orvik::QtyDiscField* k = layout_.Find('K');
    // The type goes no higher than 6 (11 where the mix-and-match line allows
    // it), also on a model without the limit parameter.
    std::string limit = typeLimit11_ ? std::string("11") : orvik::GetParaText(1380);
    if (limit.empty())
        limit = "6";
    const std::string typed = common::EncodeText(typeEdt_->text());
    // The type is worked out with and without the limit, and the edit is rewritten only if the two
    // differ. With limit 11, a typed "1" gives the same result both times, so the edit keeps "1"
    // and another "1" can follow to make 11.
    const std::string type = orvik::LimitedType(typed, k ? k->Width : 0, limit);
    // Above the limit: the limit at once. A type within it stays as typed in
    // the edit (only the cell is left-filled), so a second digit can follow.
    if (type != orvik::LimitedType(typed, k ? k->Width : 0, {}))
        typeEdt_->setText(common::DecodeText(type));
    setCell('K', 0, type);
    MarkModified();
}

void TEditQtyDiscountForm::DispFlagData(int tab)
{
    const orvik::QtyDiscField* f = layout_.Find('F');
    if (!f || f->Column < 0 || tab < 1)
        return;
    // Setting texts and check marks emits itemChanged, which would run flagClicked and store a
    // byte built from half-updated boxes.
    QSignalBlocker block(clkFlag_);
    // The texts depend on the tab alone, so the section is read again only when the tab changes;
    // the check marks below are refreshed on each call.
    if (tab != loadedFlagTab_) {
        // The eight lines of the tab's group as they stand; bits show whatever the texts.
        const std::vector<std::string> lines =
            orvik::ReadPadSection(orvik::PadPathOf(orvik::jobState().ParaPath), "#510");
        const size_t first = size_t(tab - 1) * 9;
        if (lines.size() >= first + 9)
            for (int k = 0; k < kFlagItems; ++k)
                clkFlag_->item(k)->setText(common::DecodeText(lines[first + 1 + size_t(k)]));
        loadedFlagTab_ = tab;
    }
    // An empty or non-hexadecimal cell converts to 0 and clears all eight boxes.
    const int byte = QString::fromStdString(cell('F', tab - 1, CurRow())).toInt(nullptr, 16);
    // The highest bit belongs to the first line: hex 81 checks lines a and h.
    for (int k = 0; k < kFlagItems; ++k)
        clkFlag_->item(k)->setCheckState((byte >> (7 - k)) & 1 ? Qt::Checked : Qt::Unchecked);
}

void TEditQtyDiscountForm::flagClicked()
{
    if (Updating() || CurRow() < 1 || CurRow() > DataRowCount())
        return;
    // The reverse of DispFlagData, with the same bit order: lines a and c checked give 0x80 + 0x20
    // = 0xA0.
    int byte = 0;
    for (int k = 0; k < kFlagItems; ++k)
        if (clkFlag_->item(k)->checkState() == Qt::Checked)
            byte |= 1 << (7 - k);
    UpdatingScope scope(*this);
    setCell('F', clerkFlag_->currentIndex(), common::ByteToHexText(std::uint8_t(byte)));
    MarkModified();
}

void TEditQtyDiscountForm::AddBtnClick()
{
    if (record_ != 7007)
        return;
    // An empty parameter reads as 0, so no row can then be added.
    const int limit = std::atoi(orvik::GetParaText(1210).c_str());
    int highest = 0;
    for (int row = 1; row <= DataRowCount(); ++row)
        highest = std::max(highest, RowRecordNo(row));
    // Numbering goes on from the highest number and does not fill gaps: after 1, 2 and 5 comes 6.
    const int number = highest + 1;
    const int width = std::max(2, RecordNoDigits());
    if (number > limit) {
        DialogService::error(this, windowTitle(), Text({10, 901, 125, "Mix & Match Table Over."}));
        return;
    }
    controls::GridStore& store = Grid()->Store();
    // The row count includes the heading row, so the old count is the index of the new last row.
    const int row = store.RowCount();
    store.SetRowCount(row + 1);
    store.SetCell(0, row, padded(number, width, '0'));
    for (const orvik::QtyDiscField& f : layout_.Items) {
        if (f.Column < 0)
            continue;
        for (int i = 0; i < f.Columns(); ++i) {
            std::string v = "0";
            switch (f.Letter) {
            // The number is filled with blanks here, not zeros: table 7 with width 2 is named
            // "MULTISAVE", two blanks and "7".
            case 'N': v = "MULTISAVE " + padded(number, width, ' '); break;
            case 'Q': v = "0000"; break;
            case 'D': v = orvik::FormatDecimalText("0", priceDecimals_, sep_); break;
            case 'F': v = "00"; break;
            default: break;
            }
            store.SetCell(f.Column + i, row, v);
        }
    }
    // The cells were written straight into the store, so the grid is told once, after the row is
    // complete.
    Grid()->Changed();
    if (Grid()->FixedRows() == 0)
        Grid()->setFixedRows(1);
    // Undoes the disabling DataRead does for an empty table.
    Grid()->setEnabled(true);
    pages_->setEnabled(true);
    MarkModified();
}

std::string TEditQtyDiscountForm::RowData(int row) const
{
    orvik::QtyDiscRow r;
    // Sized to the column count so cells can be indexed by column. Entry 0 stays empty, as the
    // number is no field of the layout.
    r.Cells.resize(size_t(layout_.ColumnCount));
    for (int c = 1; c < layout_.ColumnCount; ++c)
        r.Cells[size_t(c)] = Grid()->CellBytes(c, row);
    // Rows made by AddBtnClick have no kept entry and are encoded from their cells alone.
    if (const auto it = kept_.find(Grid()->CellBytes(0, row)); it != kept_.end())
        r.Kept = it->second;
    return orvik::WriteQtyDiscData(layout_, r, sep_, orvik::jobTables().Chars);
}

void TEditQtyDiscountForm::WriteModData()
{
    if (!Modified())
        return;
    EditorFrame::WriteModData();
    // The first entry stands for no table, so the name of row 1 lands at index 1.
    std::vector<std::string> names{"----------"};
    if (layout_.Find('N'))
        for (int row = 1; row <= DataRowCount(); ++row)
            names.push_back(cell('N', 0, row));
    // The job's list is left as it is when the layout has no name field or the table has no rows.
    if (names.size() > 1)
        orvik::ReplaceJobList(orvik::jobTables().Lists.QtyDiscNameList, names);
}

}  // namespace editors
