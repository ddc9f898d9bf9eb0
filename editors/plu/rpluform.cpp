/*
 * Shows and edits the records of code 7003, with the grid cells as the working copy of the data.
 * DispControl comes first: it sets layout_ and numbers_, which the other methods read, and builds
 * the edit pane. SetDataToGrid turns a record into the cells of a row, ShowRow copies a row into
 * the edits, the edit handlers write back to the current row through setCell, and RowData builds
 * the record from the cells again. UpdatingScope marks changes made by the code, and handlers that
 * find Updating() true return without touching the cells. A field that got no column in layout_
 * has its widgets hidden and its cell access skipped.
 */
#include "editors/plu/rpluform.h"
#include "editors/plu/pluwindowparts.h"

#include "app/core/joblists.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/presetline.h"
#include "app/dialogs/pickupform.h"
#include "common/codepage.h"
#include "common/services.h"
#include "controls/commatext.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace editors {

namespace {

FrameSettings rpluSettings()
{
    FrameSettings s;
    s.RecordCode = 7003;
    s.Title = {0, 0, 0, "R.PLU (Recyclable PLU)"};
    s.HelpContext = 61;
    s.Parser = LayoutParser::Plain;
    s.InitDataFallback = false;
    s.ShowSetupErrors = true;
    s.Font = FontScope::TitleLabels;
    s.StoresActivePage = true;
    s.NumberLabel = {0, 0, 0, "R.PLU#-"};
    return s;
}

// One check item for each bit of a flag byte; the shifts by 7 - k in DispFlagData and
// clkFlagClickCheck rely on the value 8.
constexpr int kFlagItems = 8;

// An edit and the button beside it on one form row.
QWidget* withButton(QWidget* edit, QToolButton* button)
{
    auto* box = new QWidget;
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(edit, 1);
    l->addWidget(button);
    return box;
}

QToolButton* smallButton(const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    return b;
}

}  // namespace

TEditRPluForm::TEditRPluForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
    : EditorFrame(host, cls, entry, rpluSettings())
{
}

job::EditorBase* TEditRPluForm::Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
{
    return new TEditRPluForm(host, cls, entry);
}

// ---- set-up ------------------------------------------------------------------

void TEditRPluForm::DispControl()
{
    // The parameter text gives the column order, the parameter list the fields. A letter missing
    // from either gets no column, and Find then returns nullptr for it.
    layout_ = RPluLayout::Make(ExParList(), orvik::GetParaText(1105));
    numbers_.PriceDecimals = orvik::jobTables().Decimals[0].Decimals;
    numbers_.Separator = common::SystemDecimalSeparator();

    pages_ = new QTabWidget(EditPane());
    SetPageControl(pages_);
    auto* outer = new QVBoxLayout(EditPane());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pages_);

    // Setup page.
    auto* setup = new QWidget;
    setup->setObjectName(QStringLiteral("TabSheet1"));
    auto* form = new QFormLayout(setup);
    auto nameEdit = [&](const char* name, const RPluField* f) {
        controls::TEcrNameEdit* e = pluparts::NameEdit(name);
        e->setMaxLength(f ? f->Width : 0);
        // A whole name of the field's width shows in the edit.
        e->setMinimumWidth(WholeNameEditWidth(*e, f ? f->Width : 0));
        return e;
    };
    // A row is built even when the layout lacks its field and is then only hidden, so the widget
    // members are set for the handlers connected further down, whatever the layout.
    auto addRow = [&](const QString& caption, QWidget* buddy, QWidget* field, bool shown) {
        auto* label = new QLabel(caption);
        label->setBuddy(buddy);
        form->addRow(label, field);
        form->setRowVisible(form->rowCount() - 1, shown);
    };
    const RPluField* n = layout_.Find('N');
    const RPluField* u = layout_.Find('U');
    const RPluField* p = layout_.Find('P');
    const RPluField* l = layout_.Find('L');
    const RPluField* fl = layout_.Find('F');

    nameEdt_ = nameEdit("NameEdt", n);
    dbBtn_ = smallButton("DbBtn", QStringLiteral("W"), QStringLiteral("Double Width Character"));
    addRow(QStringLiteral("Recyclable PLU &Name"), nameEdt_, withButton(nameEdt_, dbBtn_), n);
    nameEdt2_ = nameEdit("NameEdt2", u);
    db2Btn_ = smallButton("Db2Btn", QStringLiteral("W"), QStringLiteral("Double Width Character"));
    addRow(QStringLiteral("Recyclable PLU Name for &Display"), nameEdt2_, withButton(nameEdt2_, db2Btn_), u);

    price1Edt_ = new controls::TVornNumericEdit;
    price1Edt_->setObjectName(QStringLiteral("Price1Edt"));
    price1Edt_->setDecimals(numbers_.PriceDecimals);
    const int priceWidth = p ? p->Width : 0;
    // The field width counts digits only, so with decimals the edit takes one more character for
    // the separator: width 6 with 2 decimals allows 7, as in 1234.56.
    if (p)
        price1Edt_->setMaxLength(numbers_.PriceDecimals > 0 ? p->Width + 1 : p->Width);
    // A price typed here means what it means in the PLU windows' price cells.
    auto priceField = [this, priceWidth] {
        // priceWidth is captured by value because the price handler keeps a copy of this lambda
        // and runs long after DispControl has returned.
        return pluparts::AmountField{priceWidth, numbers_.PriceDecimals, numbers_.Separator};
    };
    pluparts::ReadsAsAmount(price1Edt_, priceField);
    addRow(QStringLiteral("Recyclable PLU &Price"), price1Edt_, price1Edt_, p);

    auto groupCombo = [&](const char* name, const char* button, QToolButton*& pick) {
        auto* box = new QComboBox;
        box->setObjectName(QString::fromLatin1(name));
        box->setMaxVisibleItems(16);
        pick = smallButton(button, QStringLiteral("..."), QStringLiteral("Pickup"));
        return box;
    };
    QToolButton* pickA = nullptr;
    QToolButton* pickB = nullptr;
    groupACb_ = groupCombo("GroupACb", "GroupA_PickUpBtn", pickA);
    groupBCb_ = groupCombo("GroupBCb", "GroupB_PickUpBtn", pickB);
    addRow(QStringLiteral("Link To Group-&A"), groupACb_, withButton(groupACb_, pickA), l);
    addRow(QStringLiteral("Link To Group-&B"), groupBCb_, withButton(groupBCb_, pickB), l);
    // An item's position in the box is the link number kept in the record, so the names go in
    // complete and in list order. A list that is not made leaves its box empty.
    if (l) {
        const orvik::DataLists& lists = orvik::jobTables().Lists;
        for (auto [box, list] : {std::pair{groupACb_, &lists.GroupANameList}, std::pair{groupBCb_, &lists.GroupBNameList}})
            if (list->made)
                for (const std::string& item : list->items)
                    box->addItem(common::DecodeText(item));
    }
    // A page without a single field is not added as a tab. It is given the form as parent instead,
    // so that it is still destroyed with the form, and hidden so that it does not show on top of
    // it.
    if (n || u || p || l)
        pages_->addTab(setup, QStringLiteral("Setup"));
    else
        setup->setParent(this), setup->hide();

    // Flag page.
    auto* flag = new QWidget;
    flag->setObjectName(QStringLiteral("TabSheet2"));
    auto* flagLayout = new QVBoxLayout(flag);
    clerkFlag_ = new QTabBar;
    clerkFlag_->setObjectName(QStringLiteral("ClerkFlag"));
    clerkFlag_->setShape(QTabBar::RoundedNorth);
    clerkFlag_->setDrawBase(false);
    // fl is tested before its Count is read, so a layout without flags gives no tabs. At most 9
    // tabs are made; tab index 0 stands for flag number 1.
    for (int i = 1; fl && i <= std::min(fl->Count, 9); ++i)
        clerkFlag_->addTab(QStringLiteral("RPF-%1").arg(i));
    flagTitle_ = new QLabel;
    flagTitle_->setObjectName(QStringLiteral("FlagTitleLb"));
    clkFlag_ = new QListWidget;
    clkFlag_->setObjectName(QStringLiteral("ClkFlag"));
    clkFlag_->setAccessibleName(QStringLiteral("Flag"));
    // The letters a. to h. are only initial texts; DispFlagData replaces them when the pad section
    // has lines for the flag.
    for (int k = 0; k < kFlagItems; ++k) {
        auto* item = new QListWidgetItem(QStringLiteral("%1.").arg(QChar('a' + k)), clkFlag_);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    flagLayout->addWidget(clerkFlag_);
    flagLayout->addWidget(flagTitle_);
    flagLayout->addWidget(clkFlag_, 1);
    if (fl)
        pages_->addTab(flag, QStringLiteral("Flag"));
    else
        flag->setParent(this), flag->hide();

    // Handlers.
    nameEdt_->OnChange = [this] { nameChanged(nameEdt_, 'N'); };
    nameEdt2_->OnChange = [this] { nameChanged(nameEdt2_, 'U'); };
    connect(dbBtn_, &QToolButton::clicked, this, [this] { nameEdt_->InsertDoubleWidth(); });
    connect(db2Btn_, &QToolButton::clicked, this, [this] { nameEdt2_->InsertDoubleWidth(); });
    auto priceChange = [this, priceField] {
        if (Updating())
            return;
        // Text that does not read as an amount leaves the cell with its last value, so a
        // half-typed price does not overwrite it or mark the record modified.
        const auto a = pluparts::TypedAmount(price1Edt_->text(), price1Edt_->Separator(), priceField());
        if (!a)
            return;
        UpdatingScope scope(*this);
        setCell('P', 0, orvik::FormatDecimalText(a->Digits, numbers_.PriceDecimals, numbers_.Separator));
        MarkModified();
    };
    price1Edt_->OnChange = priceChange;
    price1Edt_->OnValidChange = priceChange;
    // activated comes only from a choice by the user, not from setCurrentIndex, so ShowRow can set
    // the boxes without writing cells. Code that selects an item for the user has to call
    // groupChanged itself, as PickUpExecute does.
    connect(groupACb_, &QComboBox::activated, this, [this] { groupChanged(groupACb_, 0); });
    connect(groupBCb_, &QComboBox::activated, this, [this] { groupChanged(groupBCb_, 1); });
    connect(pickA, &QToolButton::clicked, this, [this] { GroupA_PickUpBtnClick(); });
    connect(pickB, &QToolButton::clicked, this, [this] { GroupB_PickUpBtnClick(); });
    connect(clerkFlag_, &QTabBar::currentChanged, this, [this](int index) {
        // DispFlagData opens its own scope only after it has set the item texts. Those emit
        // itemChanged as well, so the scope has to be open before the call.
        UpdatingScope scope(*this);
        DispFlagData(index + 1);
    });
    connect(clkFlag_, &QListWidget::itemChanged, this, [this] { clkFlagClickCheck(); });
}

void TEditRPluForm::GridControl()
{
    controls::TStringGridEx* g = Grid();
    g->ResetColumns();
    g->setColCount(layout_.ColumnCount);
    g->setGridStyle(controls::gsStriped);
    g->setStripeColor(QColor(0xFF, 0xFF, 0xC0));
    g->setSortOps(controls::soBoth);
    // Row 0 holds the headings. The columns are closed for typing, so a cell is changed through
    // the edit pane and its checks.
    for (int c = 0; c < layout_.ColumnCount; ++c) {
        g->setCells(c, 0, QString::fromLatin1(layout_.Headings[size_t(c)].c_str()));
        if (controls::TGridColumn* col = g->GridColumns()[c])
            col->setCanEdit(false);
    }
    auto align = [&](int col, controls::TAlignment a, bool numeric) {
        if (controls::TGridColumn* column = g->GridColumns()[col]) {
            column->setAlignment(a);
            if (numeric)
                column->setDataType(controls::dtInteger);
        }
    };
    align(0, controls::taCenter, false);
    // pointSize() is -1 for a font sized in pixels, so 8 is the floor: a 10 point font gives a
    // width of 30, a pixel-sized one 24.
    g->setColWidths(0, 3 * std::max(g->font().pointSize(), 8));
    for (const RPluField& f : layout_.Items) {
        // Find returns the first item of a letter, so a repeated item is passed over here and its
        // columns are not set up twice.
        if (f.Column < 0 || layout_.Find(f.Letter) != &f)
            continue;
        switch (f.Letter) {
        case 'F':
            for (int i = 0; i < f.Count; ++i)
                align(f.Column + i, controls::taCenter, false);
            break;
        case 'L':
            align(f.Column, controls::taCenter, true);
            align(f.Column + 1, controls::taCenter, true);
            break;
        case 'P':
            align(f.Column, controls::taRightJustify, true);
            // The column is fitted to the largest amount the field can hold, not to the prices
            // present, so a longer price entered later still has room.
            g->GridColumns()[f.Column]->setFitText(
                LargestAmountText(f.Width, numbers_.PriceDecimals, numbers_.Separator));
            break;
        default:
            align(f.Column, controls::taLeftJustify, false);
            if (f.Letter == 'N' || f.Letter == 'U')
                g->GridColumns()[f.Column]->setFitText(WidestNameText(f.Width));
            break;
        }
    }
}

void TEditRPluForm::SetCaption() {}

// ---- rows ----------------------------------------------------------------------

void TEditRPluForm::SetDataToGrid(const orvik::TPresetDat& data, int row)
{
    std::vector<std::string> cells;
    const orvik::CharMaps& chars = orvik::jobTables().Chars;
    ReadRPluData(layout_, data.Data, cells, chars, numbers_);
    controls::GridStore& store = Grid()->Store();
    // When converting to PC text and back does not give the same bytes, the cells alone could not
    // restore the record, so its data is kept for RowData. The key is the record number in column
    // 0, which must therefore be in the store before this runs.
    if (chars.PcToEcrText(chars.EcrToPcText(data.Data)) != data.Data)
        readData_[std::string(store.Cell(0, row))] = data.Data;
    // Column 0 is left out because ReadRPluData does not fill it; copying it would erase the
    // record number.
    for (int c = 1; c < layout_.ColumnCount; ++c)
        store.SetCell(c, row, cells[size_t(c)]);
}

std::string TEditRPluForm::RowData(int row) const
{
    std::vector<std::string> cells(size_t(layout_.ColumnCount));
    for (int c = 0; c < layout_.ColumnCount; ++c)
        cells[size_t(c)] = Grid()->CellBytes(c, row);
    // Most lookups may find nothing: an empty view then makes WriteRPluData encode the names from
    // the cells. The view points into readData_, which stays unchanged during the call.
    const auto read = readData_.find(cells[0]);
    return WriteRPluData(layout_, cells, orvik::jobTables().Chars,
                         read == readData_.end() ? std::string_view() : std::string_view(read->second));
}

orvik::NamedList* TEditRPluForm::NameList() const { return &orvik::jobTables().Lists.RPluNameList; }

std::string TEditRPluForm::NameListEntry(const ModRecord& record) const
{
    return orvik::jobTables().Chars.EcrToPcText(orvik::GetNameField(record.Data));
}

void TEditRPluForm::ShowRow(int row)
{
    // A letter without a column gives an empty string; offset picks a column within the field,
    // such as 1 for the second group link.
    auto cell = [&](char letter, int offset) {
        const RPluField* f = layout_.Find(letter);
        return f ? Grid()->CellBytes(f->Column + offset, row) : std::string();
    };
    // The names without the blanks the job pads them with: a box takes as
    // many letters as its name holds (the record is written padded again).
    auto unpadded = [](std::string name) {
        // For a name of blanks only, find_last_not_of returns npos, and npos + 1 wraps to 0, so
        // the whole name is erased. "AB  " gives 1 + 1 = 2 and keeps "AB".
        name.erase(name.find_last_not_of(' ') + 1);
        return name;
    };
    if (layout_.Find('N')) {
        TilNameLb()->setText(common::DecodeText(cell('N', 0)));
        nameEdt_->setBytes(unpadded(cell('N', 0)));
    }
    if (layout_.Find('U'))
        nameEdt2_->setBytes(unpadded(cell('U', 0)));
    if (layout_.Find('P')) {
        // An empty or unreadable price shows 0.
        QString text = common::DecodeText(cell('P', 0)).trimmed();
        text.replace(QLatin1Char(numbers_.Separator), QLatin1Char('.'));
        bool ok = false;
        const double v = text.toDouble(&ok);
        price1Edt_->setValue(ok ? v : 0.0);
    }
    if (layout_.Find('L')) {
        for (int i = 0; i < 2; ++i) {
            // The cell's number is the item index: "05" selects index 5, and a cell without a
            // number selects 0. A number past the end of the list leaves the box with no
            // selection, and the cell keeps its value until the user picks an item.
            const std::optional<int> n = common::DecimalValue(cell('L', i), false);
            (i == 0 ? groupACb_ : groupBCb_)->setCurrentIndex(n ? *n : 0);
        }
    }
    if (layout_.Find('F'))
        DispFlagData(clerkFlag_->currentIndex() + 1);
}

// Writes to the current row only and does nothing for a letter without a column, so handlers need
// not check the layout first. offset counts columns from the field's first one.
void TEditRPluForm::setCell(char letter, int offset, const std::string& bytes)
{
    if (const RPluField* f = layout_.Find(letter))
        Grid()->setCellBytes(f->Column + offset, CurRow(), bytes);
}

void TEditRPluForm::nameChanged(controls::TEcrNameEdit* edit, char letter)
{
    if (Updating())
        return;
    UpdatingScope scope(*this);
    // The cell gets the name without padding; WriteRPluData fills it up to the field width.
    // Changed text no longer matches the bytes kept in readData_, so it is encoded afresh.
    setCell(letter, 0, edit->Bytes());
    if (letter == 'N')
        TilNameLb()->setText(edit->text());
    MarkModified();
}

void TEditRPluForm::groupChanged(QComboBox* box, int offset)
{
    // Index -1 means no selection; writing it would put "-1" in the cell.
    if (Updating() || box->currentIndex() < 0)
        return;
    UpdatingScope scope(*this);
    const RPluField* l = layout_.Find('L');
    // The index is padded with zeros to the field width: index 5 with width 3 becomes "005".
    // WriteRPluData pads only empty link cells, so this has to happen here.
    std::string text = std::to_string(box->currentIndex());
    if (l && int(text.size()) < l->Width)
        text.insert(0, size_t(l->Width) - text.size(), '0');
    setCell('L', offset, text);
    MarkModified();
}

// ---- flags ---------------------------------------------------------------------

void TEditRPluForm::DispFlagData(int flagNumber)
{
    const RPluField* f = layout_.Find('F');
    if (!f || flagNumber < 1)
        return;
    // The texts depend on the flag number alone, so moving between rows does not read the pad file
    // again; only the check marks below change with the row.
    if (flagNumber != shownFlag_) {
        shownFlag_ = flagNumber;
        const std::string pad = orvik::PadPathOf(orvik::jobState().ParaPath);
        const std::vector<std::string> lines = orvik::ReadPadSection(pad, "#410");
        const size_t first = size_t(9 * (flagNumber - 1));
        if (first < lines.size()) {
            flagTitle_->setText(common::DecodeText(orvik::StripComment(lines[first])));
            QString hint;
            size_t k = 0;
            for (; k < 9 && first + k < lines.size(); ++k) {
                const QString text = common::DecodeText(lines[first + k]);
                hint += text + QStringLiteral("\r\n");
                if (k > 0)
                    clkFlag_->item(int(k) - 1)->setText(text);
            }
            // The tool tip is set only when all nine lines were there; a section that ends early
            // still sets the item texts it has.
            if (k == 9)
                clkFlag_->setToolTip(hint);
        }
    }
    const std::string c = Grid()->CellBytes(f->Column + flagNumber - 1, CurRow());
    // The highest bit belongs to the first item: "A0" is 160, bits 7 and 5, and checks items 0 and
    // 2. A cell shorter than two characters or not hexadecimal counts as 0.
    const int v = c.size() >= 2 ? std::max(common::HexPairValue(c[0], c[1]), 0) : 0;
    // Each setCheckState emits itemChanged. Without the scope clkFlagClickCheck would run after
    // the first item and write a byte made half of the previous row's marks.
    UpdatingScope scope(*this);
    for (int k = 0; k < kFlagItems; ++k)
        clkFlag_->item(k)->setCheckState((v >> (7 - k)) & 1 ? Qt::Checked : Qt::Unchecked);
}

void TEditRPluForm::clkFlagClickCheck()
{
    if (Updating())
        return;
    UpdatingScope scope(*this);
    // The byte is built from all eight items rather than from the one clicked, so it matches what
    // is shown: the first and last item checked give 0x80 | 0x01 = 0x81.
    int v = 0;
    for (int k = 0; k < kFlagItems; ++k)
        if (clkFlag_->item(k)->checkState() == Qt::Checked)
            v |= 1 << (7 - k);
    setCell('F', std::max(clerkFlag_->currentIndex(), 0), common::ByteToHexText(std::uint8_t(v)));
    MarkModified();
}

// ---- pick-ups and activation -------------------------------------------------------

QComboBox* TEditRPluForm::groupBox(int kind) const
{
    // Kind 1 is group A and kind 2 group B, so kind - 1 is the column offset within the L field.
    // Callers must expect nullptr for other kinds.
    return kind == 1 ? groupACb_ : kind == 2 ? groupBCb_ : nullptr;
}

void TEditRPluForm::pickUp(int kind)
{
    QComboBox* box = groupBox(kind);
    if (!box || !layout_.Find('L'))
        return;
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    // exec() blocks until the form closes and its result is not used; a choice reaches the box and
    // the cell through PickUpExecute. The form is deleted on return.
    std::unique_ptr<orvik::TPickupForm> form(orvik::TPickupForm::CreatePickup(this, EdfFile(), ClassName(), kind));
    form->SetColumnItems(2, items, controls::taLeftJustify);
    form->SetColumnNumbers(1, controls::taCenter);
    form->SetColumnTitle(1, QStringLiteral("No"));
    form->SetColumnTitle(2, QStringLiteral("Name"));
    form->SetCurrentCell(box->currentIndex(), 1);
    form->exec();
}

void TEditRPluForm::PickUpExecute(int kind, const QString& row)
{
    QComboBox* box = groupBox(kind);
    if (!box)
        return;
    const QStringList cells = controls::SplitCommaText(row);
    bool ok = false;
    // The first cell of the picked row is its number counted from 1, so "3" selects index 2, and 2
    // is what the record gets. An empty row counts as 1.
    int number = cells.isEmpty() ? 1 : cells.front().trimmed().toInt(&ok);
    if (!ok)
        number = 1;  // a row number that is not a number counts as the first
    box->setCurrentIndex(number - 1);
    // setCurrentIndex does not emit activated, so the cell is written by this call. A number
    // outside the list leaves index -1, and groupChanged then keeps the old link.
    groupChanged(box, kind - 1);
    if (orvik::PickupForm)
        orvik::PickupForm->accept();
}

void TEditRPluForm::FormActivate()
{
    if (!layout_.Find('L'))
        return;
    // Refills the boxes on activation so that names changed in the lists meanwhile show up; the
    // scope keeps this from counting as an edit.
    UpdatingScope scope(*this);
    const orvik::DataLists& lists = orvik::jobTables().Lists;
    for (auto [box, list] : {std::pair{groupACb_, &lists.GroupANameList}, std::pair{groupBCb_, &lists.GroupBNameList}}) {
        if (!list->made)
            continue;
        // clear() drops the selection and adding the first item selects index 0, so the index is
        // saved and put back. If the list has become too short for it, nothing is selected.
        const int index = box->currentIndex();
        box->clear();
        for (const std::string& item : list->items)
            box->addItem(common::DecodeText(item));
        box->setCurrentIndex(index);
    }
}

}  // namespace editors
