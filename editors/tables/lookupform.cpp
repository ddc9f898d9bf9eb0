/*
 * Runs the editor window for six kinds of table record; the record code picks the captions, the
 * extra buttons and, through a layout, the fields that exist. The grid holds the working copy as
 * text: SetDataToGrid fills it from the record data, ShowRow copies one row into the edit pane,
 * the change handlers put each edit back into the current row, and RowData turns a row into record
 * data again. DispControl has to run before the grid or pane is used, because it builds the layout
 * and the widgets. While code fills the controls, an updating flag keeps the handlers from taking
 * that for user input.
 */
#include "editors/tables/lookupform.h"

#include "app/core/corefiles.h"
#include "app/core/edffile.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/presetline.h"
#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/multicolcombobox.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/tables/namerow.h"

#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace editors {

using common::ui::DialogService;

namespace {

// One item for each bit of a flag byte, with the first item (a) on the highest bit.
constexpr int kFlagItems = 8;

// The settings are the same for all tables except for the record code, title, help context and the
// label before the record number.
FrameSettings lookUpSettings(const LookUpTableClass& t)
{
    FrameSettings s;
    s.RecordCode = t.Record;
    s.Title = t.Title;
    s.HelpContext = t.HelpContext;
    s.Parser = LayoutParser::Merging;
    s.Read = ReadScope::WholeFile;
    s.InitDataFallback = false;
    s.ShowSetupErrors = false;
    s.Font = FontScope::TitleLabels;
    s.StoresActivePage = true;
    s.GridOptions = controls::DefaultGridOptions | controls::goColSizing;   // read-only, columns widened by hand
    s.NumberLabel = t.Record == 603 ? TextRef{10, 120, 2, "Percentage# -"} : TextRef{10, 150, 2, "Number-"};
    return s;
}

// Fills on the left and never cuts: 7 at width 2 with a blank gives " 7", while 123 at width 2
// stays "123".
std::string padded(int n, int width, char fill)
{
    std::string s = std::to_string(n);
    if (int(s.size()) < width)
        s.insert(0, size_t(width) - s.size(), fill);
    return s;
}

// The number after the first "," of a parameter; 0 without one.
int tableLimit(int parameter)
{
    const std::string text = orvik::GetParaText(parameter);
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return 0;
    // A parameter text such as "32,40" gives 40. Text after the comma that does not start with a
    // number gives 0, as a missing comma does, and AddBtn2Click then refuses every new record.
    return std::atoi(text.c_str() + comma + 1);
}

// Header of the pad file section that holds the flag descriptions. A null result means the record
// has none, and DispFlagData then shows bare letters.
const char* flagSection(int record)
{
    switch (record) {
    case 603: return "#312";
    case 7004: return "#220";
    case 7008: return "#230";
    case 7009: return "#240";
    default: return nullptr;
    }
}

// Puts '.' in place of the separator before parsing, so "12,50" with a comma separator is read as
// "12.50". Empty or unreadable text makes stod throw, which ends as 0.
double cellValue(const std::string& text, char separator)
{
    std::string s = text;
    std::replace(s.begin(), s.end(), separator, '.');
    try {
        return std::stod(s);
    } catch (...) {
        return 0;
    }
}

}  // namespace

// Built on the first call and kept until the program ends, so references to its rows stay valid
// for that long. Create looks a form up by ClassName, which therefore has to be unique here.
const std::vector<LookUpTableClass>& LookUpTableClasses()
{
    static const std::vector<LookUpTableClass> rows = {
        {.ClassName = "TEditLookUp", .Record = 7004, .Index = 0, .HelpContext = 13, .Title = {10, 150, 1, "Look Up PLU"}},
        {.ClassName = "TEditCondiment", .Record = 8010, .Index = 1, .HelpContext = 16, .Title = {10, 151, 1, "Condiment Group"}},
        {.ClassName = "TEditCookingGroup", .Record = 8011, .Index = 2, .HelpContext = 16, .Title = {10, 152, 1, "Cooking Instruction Group"}},
        {.ClassName = "TEditCombo", .Record = 7008, .Index = 3, .HelpContext = 18, .Title = {10, 198, 1, "Combo Table"}},
        {.ClassName = "TEditDestination", .Record = 7009, .Index = 4, .HelpContext = 18, .Title = {10, 199, 1, "Destination"}},
        {.ClassName = "TEditPCnt7Rate", .Record = 603, .Index = 5, .HelpContext = 56, .Title = {10, 120, 1, "Percentage(%) Rate"}},
    };
    return rows;
}

// Only records 7004 and 8010 get an Add button, which is why enableTable tests addBtn2_ before
// using it.
TEditLookUpForm::TEditLookUpForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry,
                                 const LookUpTableClass& table)
    : EditorFrame(host, cls, entry, lookUpSettings(table)), table_(table)
{
    auto* toolBar = findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QToolButton(toolBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        if (toolBar)
            toolBar->addWidget(b);
        return b;
    };
    if (table.Record == 7004 || table.Record == 8010) {
        addBtn2_ = button("AddBtn2", Text({0, 1, 8, "Add"}));
        connect(addBtn2_, &QToolButton::clicked, this, &TEditLookUpForm::AddBtn2Click);
    }
    // Deleting drops the whole table, and removeTableLines is written for 7004 alone, so another
    // record must not get this button without changing that method too.
    if (table.Record == 7004 && orvik::jobState().ModelCode < 200) {
        deleteBtn_ = button("DeleteBtn", QStringLiteral("Delete"));
        connect(deleteBtn_, &QToolButton::clicked, this, &TEditLookUpForm::DeleteBtnClick);
    }
}

// Returns a new form for the first row whose ClassName equals the class name, and null when the
// name is null or not in the table.
job::EditorBase* TEditLookUpForm::Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
{
    for (const LookUpTableClass& t : LookUpTableClasses())
        if (cls.name && std::string_view(cls.name) == t.ClassName)
            return new TEditLookUpForm(host, cls, entry, t);
    return nullptr;
}

// ---- set-up ------------------------------------------------------------------

void TEditLookUpForm::DispControl()
{
    // Must come first: the fields looked up below, the grid columns and the reading and writing of
    // records all depend on this layout. Find gives null for a letter the table does not have.
    layout_ = orvik::LookUpLayout::Make(table_.Record, ExParList(), orvik::GetParaText(1105));
    // Discount and rate share the decimals of the first entry, and numbers_ carries them to both
    // the reading and the writing of a record.
    const int priceDecimals = orvik::jobTables().Decimals[0].Decimals;
    numbers_.DiscountDecimals = priceDecimals;
    numbers_.RateDecimals = priceDecimals;
    numbers_.Separator = common::SystemDecimalSeparator();

    pages_ = new QTabWidget(EditPane());
    SetPageControl(pages_);
    auto* outer = new QVBoxLayout(EditPane());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pages_);

    auto* setup = new QWidget;
    setup->setObjectName(QStringLiteral("Setup"));
    auto* form = new QFormLayout(setup);
    const orvik::LookUpField* n = layout_.Find('N');
    const orvik::LookUpField* d = layout_.Find('D');
    const orvik::LookUpField* l = layout_.Find('L');
    const orvik::LookUpField* f = layout_.Find('F');

    const NameRow nameRow = AddNameRow(form, Text({10, 150, 5, "&Name"}),
                                       n ? n->Width : 0, n != nullptr);
    nameEdt_ = nameRow.Edit;
    dbBtn_ = nameRow.DbBtn;

    discountEdit_ = new controls::TVornNumericEdit;
    discountEdit_->setObjectName(QStringLiteral("DiscountEdit"));
    discountEdit_->setDecimals(numbers_.DiscountDecimals);
    // With decimals, the separator needs a place of its own: a width of 6 with 2 decimals allows 7
    // characters.
    if (d)
        discountEdit_->setMaxLength(numbers_.DiscountDecimals > 0 ? d->Width + 1 : d->Width);
    auto* discountLb = new QLabel(Text({10, 198, 2, "&Discount Amount"}));
    discountLb->setObjectName(QStringLiteral("DiscountLb"));
    discountLb->setBuddy(discountEdit_);
    form->addRow(discountLb, discountEdit_);
    // The row is hidden and not left out, so the edit exists for every table and other methods
    // need no null test for it.
    form->setRowVisible(form->rowCount() - 1, d != nullptr);

    rateEdit_ = new controls::TVornNumericEdit;
    rateEdit_->setObjectName(QStringLiteral("RateEdit"));
    rateEdit_->setDecimals(numbers_.RateDecimals);
    // Same extra place for the separator as above, but the number of digits comes from the field's
    // Count, not its Width.
    if (l)
        rateEdit_->setMaxLength(numbers_.RateDecimals > 0 ? l->Count + 1 : l->Count);
    auto* rateLb = new QLabel(Text({10, 120, 5, "&Rate"}));
    // The rate stands where a list's choice box would (a table has one of them).
    rateLb->setObjectName(l ? QStringLiteral("PluNameLb") : QStringLiteral("RateLb"));
    rateLb->setBuddy(rateEdit_);
    form->addRow(rateLb, rateEdit_);
    form->setRowVisible(form->rowCount() - 1, l != nullptr);
    makeContents(form);
    // A table without any of these fields gets no Setup page. The widget then goes to the form as
    // a hidden child, so its edits stay alive and the member pointers stay valid.
    if (n || d || l || ListField())
        pages_->addTab(setup, Text({10, 150, 3, "Setup"}));
    else
        setup->setParent(this), setup->hide();

    auto* flag = new QWidget;
    flag->setObjectName(QStringLiteral("Flag"));
    auto* flagLayout = new QVBoxLayout(flag);
    flagPanel_ = new QTabBar;
    flagPanel_->setObjectName(QStringLiteral("FlagPanel"));
    flagPanel_->setDrawBase(false);
    // One tab for each flag byte, at most nine: a count of 12 still gives 9 tabs, and no flag
    // field gives none.
    const int tabs = f ? std::min(f->Count, 9) : 0;
    for (int i = 1; i <= tabs; ++i) {
        // The numbered caption is the default; three of the records replace it on their first two
        // or three tabs.
        QString caption = QStringLiteral("LUPF-%1").arg(i);
        if (table_.Record == 603 && i <= 2)
            caption = Text({10, 120, 2 + i, i == 1 ? "PRF-1" : "PRF-2"});
        else if (table_.Record == 7008 && i <= 2)
            caption = Text({10, 198, 3 + i, i == 1 ? "CBTF-1" : "CBTF-2"});
        else if (table_.Record == 7009 && i <= 3)
            caption = Text({10, 199, 1 + i, i == 1 ? "DF-1" : i == 2 ? "DF-2" : "DF-3"});
        flagPanel_->addTab(caption);
    }
    clkFlag_ = new QListWidget;
    clkFlag_->setObjectName(QStringLiteral("ClkFlag"));
    clkFlag_->setAccessibleName(QStringLiteral("Flag"));
    for (int k = 0; k < kFlagItems; ++k) {
        auto* item = new QListWidgetItem(QStringLiteral("%1.").arg(QChar('a' + k)), clkFlag_);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    flagLayout->addWidget(flagPanel_);
    flagLayout->addWidget(clkFlag_, 1);
    if (f)
        pages_->addTab(flag, Text({10, 150, 4, "Flag"}));
    else
        flag->setParent(this), flag->hide();

    // ShowRow sets this edit too, so a change made under an updating scope must be ignored, or
    // merely showing a row would mark the table as modified.
    nameEdt_->OnChange = [this] {
        if (Updating())
            return;
        UpdatingScope scope(*this);
        setCell('N', 0, nameEdt_->Bytes());
        TilNameLb()->setText(common::DecodeText(nameEdt_->Bytes()));
        MarkModified();
    };
    connect(dbBtn_, &QToolButton::clicked, this, [this] { nameEdt_->InsertDoubleWidth(); });
    discountEdit_->OnChange = [this] {
        if (Updating())
            return;
        UpdatingScope scope(*this);
        setCell('D', 0, common::EncodeText(discountEdit_->text()));
        MarkModified();
    };
    // Serves both edit events. The scope opens before the value is limited, so the change caused
    // by setValue(100) returns at once instead of running the handler inside itself.
    auto rateChange = [this] {
        if (Updating())
            return;
        UpdatingScope scope(*this);
        if (table_.Record == 603 && rateEdit_->Value() > 100)
            rateEdit_->setValue(100);
        setCell('L', 0, common::EncodeText(rateEdit_->text()));
        MarkModified();
    };
    rateEdit_->OnChange = rateChange;
    rateEdit_->OnValidChange = rateChange;
    // Tabs count from 1 in DispFlagData. When no tab is current the index is -1, which arrives as
    // 0 and is ignored there.
    connect(flagPanel_, &QTabBar::currentChanged, this, [this](int index) {
        UpdatingScope scope(*this);
        DispFlagData(index + 1);
    });
    connect(clkFlag_, &QListWidget::itemChanged, this, [this] { flagClicked(); });
}

// Column 0 holds the record number; each field takes its own run of columns from f.Column on. A
// negative Column means the field is not shown in the grid.
void TEditLookUpForm::GridControl()
{
    controls::TStringGridEx* g = Grid();
    g->ResetColumns();
    g->setColCount(layout_.ColumnCount);
    g->setGridStyle(controls::gsStriped);
    g->setStripeColor(QColor(0xFF, 0xFF, 0xC0));
    g->setSortOps(controls::soBoth);
    g->setCells(0, 0, Text({10, 150, 12, "No."}));
    auto align = [&](int col, controls::TAlignment a) {
        if (controls::TGridColumn* column = g->GridColumns()[col])
            column->setAlignment(a);
    };
    align(0, controls::taCenter);
    for (const orvik::LookUpField& f : layout_.Items) {
        if (f.Column < 0)
            continue;
        for (int i = 0; i < f.Columns(); ++i) {
            QString heading;
            controls::TAlignment a = controls::taCenter;
            switch (f.Letter) {
            case 'N': {
                heading = Text({10, 150, 13, " Name"});
                // Blanks bring the heading up to the field width: " Name" has 5 characters, so a
                // width of 12 adds 7.
                if (heading.size() < f.Width)
                    heading = heading.leftJustified(f.Width, QLatin1Char(' '));
                a = controls::taLeftJustify;
                break;
            }
            case 'D': heading = Text({10, 198, 3, "Discount Amount"}), a = controls::taRightJustify; break;
            case 'L': heading = Text({10, 120, 6, "Rate"}), a = controls::taRightJustify; break;
            case 'F': heading = Text({10, 150, 15, "F"}) + QString::number(i + 1); break;
            default: heading = Text({10, 150, 14, "#"}) + QString::number(i + 1); break;
            }
            g->setCells(f.Column + i, 0, heading);
            align(f.Column + i, a);
        }
    }
    for (int c = 0; c < layout_.ColumnCount; ++c)
        if (controls::TGridColumn* col = g->GridColumns()[c])
            col->setCanEdit(false);
}

void TEditLookUpForm::SetCaption() {}

// ---- reading -------------------------------------------------------------------

void TEditLookUpForm::SetDataToGrid(const orvik::TPresetDat& data, int row)
{
    // Reads the record into cell texts with the same layout, number format and character table
    // that RowData uses to write it; change them on both sides together.
    const orvik::LookUpRow r = orvik::ReadLookUpData(layout_, data.Data, numbers_, orvik::jobTables().Chars);
    controls::GridStore& store = Grid()->Store();
    for (int c = 1; c < layout_.ColumnCount; ++c)
        store.SetCell(c, row, r.Cells[size_t(c)]);
    // The part of the record that has no cell is kept under the record number, not the row,
    // because the user can sort the grid. Column 0 must already be filled when this runs, and
    // rowOf looks the part up by the same text.
    kept_[std::string(store.Cell(0, row))] = r.Kept;
}

// An empty table has no row to edit, so the grid and pages stay disabled until AddBtn2Click makes
// the first one.
void TEditLookUpForm::DataRead()
{
    if (DataRowCount() == 0)
        enableTable(false);
}

void TEditLookUpForm::enableTable(bool on)
{
    // The keyboard stays in the window: a disabled control would hand it on
    // to the next control of the main window, out of the editor.
    QWidget* has = window()->focusWidget();
    // The focus has to move before the controls are disabled below, and only when it lies in the
    // grid or the pages. The Add button comes first, as it is the way to go on from an empty
    // table.
    if (!on && has && (Grid()->isAncestorOf(has) || has == Grid() || pages_->isAncestorOf(has))) {
        if (addBtn2_ && addBtn2_->isEnabled())
            addBtn2_->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    }
    Grid()->setEnabled(on);
    pages_->setEnabled(on);
}

// ---- the edit pane -------------------------------------------------------------

std::string TEditLookUpForm::cell(char letter, int offset, int row) const
{
    // The offset picks one of a field's repeated columns: 'F' with offset 2 is the third flag
    // byte. A field that is missing or has no column gives an empty text, just like an empty cell.
    const orvik::LookUpField* f = layout_.Find(letter);
    return f && f->Column >= 0 ? Grid()->CellBytes(f->Column + offset, row) : std::string();
}

void TEditLookUpForm::setCell(char letter, int offset, const std::string& text)
{
    // Writes to the current row only, and does nothing when that is the heading row or lies past
    // the data.
    const orvik::LookUpField* f = layout_.Find(letter);
    if (f && f->Column >= 0 && CurRow() >= 1 && CurRow() <= DataRowCount())
        Grid()->setCellBytes(f->Column + offset, CurRow(), text);
}

void TEditLookUpForm::ShowRow(int row)
{
    if (row < 1 || row > DataRowCount()) {
        nameEdt_->setBytes({});
        TilNameLb()->clear();
        contentEdt_->clear();
        return;
    }
    // Cleared first so that a table without a name field does not go on showing an old name.
    TilNameLb()->clear();
    if (layout_.Find('N')) {
        TilNameLb()->setText(common::DecodeText(cell('N', 0, row)));
        nameEdt_->setBytes(cell('N', 0, row));
    }
    if (layout_.Find('D'))
        discountEdit_->setValue(cellValue(cell('D', 0, row), numbers_.Separator));
    if (layout_.Find('L'))
        rateEdit_->setValue(cellValue(cell('L', 0, row), numbers_.Separator));
    // DispFlagData reads CurRow() and not the row passed in, so the current row must already be
    // this one.
    if (layout_.Find('F'))
        DispFlagData(flagPanel_->currentIndex() + 1);
    DispListData();
}

// Works in two steps: the item texts are loaded only when the tab changes, since that reads the
// pad file, while the check marks are set anew on each call from the current row.
void TEditLookUpForm::DispFlagData(int tab)
{
    const orvik::LookUpField* f = layout_.Find('F');
    if (!f || f->Column < 0 || tab < 1)
        return;
    // setText and setCheckState both raise itemChanged, which would run flagClicked for each item.
    QSignalBlocker block(clkFlag_);
    if (tab != loadedFlagTab_) {
        flagTexts_ = false;
        QString hint;
        if (const char* header = flagSection(table_.Record)) {
            const std::vector<std::string> lines =
                orvik::ReadPadSection(orvik::PadPathOf(orvik::jobState().ParaPath), header);
            // Each tab takes nine lines of the section, a title and eight items: tab 3 starts at
            // index 18 and needs at least 27 lines. A shorter section counts as having no texts
            // for that tab.
            const size_t first = size_t(tab - 1) * 9;
            if (lines.size() >= first + 9) {
                flagTexts_ = true;
                hint = common::DecodeText(common::StripComment(lines[first])) + QStringLiteral("\r\n");
                for (int k = 0; k < kFlagItems; ++k) {
                    const std::string& line = lines[first + 1 + size_t(k)];
                    hint += common::DecodeText(line) + QStringLiteral("\r\n");
                    QString text;
                    // A line that starts with a small letter a to h is a real description and is
                    // shown whole. Otherwise only a letter and a dot remain: "B" becomes "b.", and
                    // an empty third line becomes "c.". That two-character text is what later
                    // marks the item as blank.
                    if (!line.empty() && line[0] >= 'a' && line[0] <= 'h')
                        text = common::DecodeText(line);
                    else
                        text = QString(QChar(line.empty() ? 'a' + k : std::tolower(static_cast<unsigned char>(line[0]))))
                               + QLatin1Char('.');
                    clkFlag_->item(k)->setText(text);
                }
            }
        }
        if (!flagTexts_)
            for (int k = 0; k < kFlagItems; ++k)
                clkFlag_->item(k)->setText(QStringLiteral("%1.").arg(QChar('a' + k)));
        clkFlag_->setToolTip(hint);
        loadedFlagTab_ = tab;
    }
    // An empty or invalid cell converts to 0, which shows all items unchecked.
    const int byte = QString::fromStdString(cell('F', tab - 1, CurRow())).toInt(nullptr, 16);
    for (int k = 0; k < kFlagItems; ++k) {
        QListWidgetItem* item = clkFlag_->item(k);
        // Once texts are loaded, an item with only its letter and dot has no description and is
        // shown unchecked even if its bit is set. The cell itself is not touched here; flagClicked
        // drops the bit when it next rebuilds the byte.
        const bool blank = flagTexts_ && item->text().size() <= 2;
        // Item k stands for bit 7 - k, so hex A0 checks a and c.
        const bool on = (byte >> (7 - k)) & 1;
        item->setCheckState(on && !blank ? Qt::Checked : Qt::Unchecked);
    }
}

// Rebuilds the whole byte from all eight items instead of changing one bit, with signals blocked
// because unchecking a blank item would call this method again.
void TEditLookUpForm::flagClicked()
{
    if (Updating() || CurRow() < 1 || CurRow() > DataRowCount())
        return;
    UpdatingScope scope(*this);
    QSignalBlocker block(clkFlag_);
    int byte = 0;
    for (int k = 0; k < kFlagItems; ++k) {
        QListWidgetItem* item = clkFlag_->item(k);
        if (flagTexts_ && item->text().size() <= 2)
            item->setCheckState(Qt::Unchecked);
        if (item->checkState() == Qt::Checked)
            byte |= 1 << (7 - k);
    }
    const int tab = flagPanel_->currentIndex() + 1;
    const std::string text = common::ByteToHexText(std::uint8_t(byte));
    // Clicking a blank item is undone above and often leaves the byte as it was; comparing first
    // keeps that from marking the table as modified.
    if (cell('F', tab - 1, CurRow()) != text) {
        setCell('F', tab - 1, text);
        MarkModified();
    }
}

// ---- adding and deleting -------------------------------------------------------

void TEditLookUpForm::AddBtn2Click()
{
    // The upper limit for record numbers comes from a different parameter for each of the two
    // tables that have this button.
    const int limit = tableLimit(table_.Record == 7004 ? 1204 : 1211);
    int highest = 0;
    // The rows may be sorted or have gaps, so neither the last row nor the row count gives the
    // next number. Records 1, 2 and 5 lead to 6; gaps are not filled.
    for (int row = 1; row <= DataRowCount(); ++row)
        highest = std::max(highest, RowRecordNo(row));
    const int number = highest + 1;
    const int width = std::max(2, RecordNoDigits());
    if (number > limit) {
        const QString text = table_.Record == 7004 ? Text({10, 901, 124, "Lookup PLU Table Over."})
                                                   : Text({10, 901, 126, "Condiment Group Table Over."});
        DialogService::error(this, windowTitle(), text);
        return;
    }
    orvik::LookUpRow r = orvik::NewLookUpRow(layout_);
    // The default name carries the number padded with blanks to at least two places, whereas
    // column 0 below pads with zeros to the record number's own digits.
    if (const orvik::LookUpField* n = layout_.Find('N'); n && n->Column >= 0)
        r.Cells[size_t(n->Column)] = (table_.Record == 7004 ? "Lookup Key " : "CONDIMENT GP ") + padded(number, width, ' ');
    controls::GridStore& store = Grid()->Store();
    // The store counts the heading row, so its old row count is the index of the new row: with
    // three data rows it is 4.
    const int row = store.RowCount();
    store.SetRowCount(row + 1);
    store.SetCell(0, row, padded(number, RecordNoDigits(), '0'));
    for (int c = 1; c < layout_.ColumnCount; ++c)
        store.SetCell(c, row, r.Cells[size_t(c)]);
    Grid()->Changed();
    if (Grid()->FixedRows() == 0)
        Grid()->setFixedRows(1);
    // Has to come before the focus call below, as a disabled grid cannot take the focus.
    enableTable(true);
    // The first record of an empty table has no earlier current row, so it is focused and loaded
    // into the pane here. With rows already present, the current row stays where it was.
    if (row == 1) {
        Grid()->FocusCell(0, 1);
        SetDataEdt(1);
    }
    MarkModified();
}

void TEditLookUpForm::DeleteBtnClick()
{
    if (DataRowCount() == 0)
        return;
    const QString first = Text({10, 902, 14, "All Lookup PLU are deleted from EDF File."});
    // Blanks roughly centre the question under the first line: 40 characters give 42 / 2 - 2 = 19
    // blanks. The lower bound of 0 covers a very short translation.
    const QString text = first + QStringLiteral("\r\r") + QString(std::max(0, int((first.size() + 2) / 2 - 2)), QLatin1Char(' '))
                         + Text({10, 902, 12, "Are you sure ?"});
    if (DialogService::message(this, QMessageBox::Question, windowTitle(), text, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // One row remains, the heading. Only the grid is emptied here; the files are not changed until
    // WriteModData runs.
    Grid()->Store().SetRowCount(1);
    Grid()->Changed();
    // New records start again from 1, and without this they would pick up the kept part of a
    // deleted record with the same number.
    kept_.clear();
    {
        // Without the scope, clearing the controls would run the handlers that write to the grid.
        UpdatingScope scope(*this);
        nameEdt_->setBytes({});
        for (int k = 0; k < kFlagItems; ++k)
            clkFlag_->item(k)->setCheckState(Qt::Unchecked);
        contentEdt_->clear();
        if (pluNameCb_->count() > 0)
            pluNameCb_->setCurrentIndex(0);
    }
    enableTable(false);
    // Tells WriteModData to take the old lines out of the files. Adding rows afterwards does not
    // reset it, so the old records go before the new ones are written.
    tableDeleted_ = true;
    MarkModified();
}

// ---- writing -------------------------------------------------------------------

orvik::LookUpRow TEditLookUpForm::rowOf(int row) const
{
    // Gathers what WriteLookUpData needs: the cells from column 1 on, with Cells[0] left empty,
    // plus the kept part. A record added in this window has no kept entry and goes out with the
    // default one.
    orvik::LookUpRow r;
    r.Cells.resize(size_t(layout_.ColumnCount));
    for (int c = 1; c < layout_.ColumnCount; ++c)
        r.Cells[size_t(c)] = Grid()->CellBytes(c, row);
    if (const auto it = kept_.find(Grid()->CellBytes(0, row)); it != kept_.end())
        r.Kept = it->second;
    return r;
}

std::string TEditLookUpForm::RowData(int row) const
{
    return orvik::WriteLookUpData(layout_, rowOf(row), numbers_, orvik::jobTables().Chars);
}

// Takes all 7004 records out of the EDF file and the send file, so that either both change or,
// when the EDF file cannot be written, the send file is put back and the error goes on to the
// caller.
void TEditLookUpForm::removeTableLines()
{
    using orvik::corefiles::bytesPath;
    auto without7004 = [](const orvik::EdfLines& lines) {
        // Holds its own copies, because the EdfLines passed in is a temporary that is gone after
        // the call.
        std::vector<std::string> out;
        for (std::string_view l : lines) {
            // Compares everything before the first colon, so "7004:..." is dropped while
            // "70041:..." and lines without a colon are kept.
            const size_t colon = l.find(':');
            if (colon != std::string_view::npos && l.substr(0, colon) == "7004")
                continue;
            out.push_back(orvik::FinishEdfLine(l));
        }
        return out;
    };
    const QString edf = EdfFile();
    const QString sed = SedFile();
    QString error;
    // The send file is rebuilt whole: its folder decides, not its own mode.
    if (!common::CanReplaceFile(edf, &error) || (QFile::exists(sed) && !common::CanRebuildFile(sed, &error)))
        throw std::runtime_error(error.toLocal8Bit().toStdString());
    const std::vector<std::string> edfLines = without7004(orvik::EdfLines(bytesPath(edf)));
    std::vector<std::string> sedLines;
    const bool hasSed = QFile::exists(sed);
    if (hasSed)
        sedLines = without7004(orvik::EdfLines(bytesPath(sed)));
    std::string sedText;
    for (const std::string& l : sedLines)
        sedText += l + "\r\n";
    // The old bytes must be read before the send file is replaced or removed; they are what the
    // catch block below puts back.
    std::string oldSed;
    if (hasSed)
        common::ReadFileBytes(sed, oldSed);
    if (hasSed && !sedLines.empty()
        && !common::ReplaceFileAtomic(sed, sedText, common::kModeShared | common::kRebuilt, &error))
        throw std::runtime_error(error.toLocal8Bit().toStdString());
    // When no other record is left, the send file is removed instead of being written empty.
    if (hasSed && sedLines.empty())
        common::RemoveWorkFile(sed);
    // The views point into edfLines, which must stay alive and unchanged until WriteEdfFile
    // returns.
    std::vector<std::string_view> views(edfLines.begin(), edfLines.end());
    try {
        orvik::WriteEdfFile(bytesPath(edf), views, orvik::jobState().ModelCode);
    } catch (const std::exception&) {
        // Both files as they were.
        if (hasSed)
            common::ReplaceFileAtomic(sed, oldSed, common::kModeShared | common::kRebuilt);
        throw;
    }
}

// The order matters: the old lines go first, or the removal would also take the rows the base
// class has just written. An exception from the removal stops the save before those rows are
// written, and the lists come last so that they follow the saved data.
void TEditLookUpForm::WriteModData()
{
    if (!Modified())
        return;
    if (tableDeleted_)
        removeTableLines();
    EditorFrame::WriteModData();
    replaceLists();
}

void TEditLookUpForm::replaceLists()
{
    // The names begin with a fixed entry, so data row 1 is at index 1 in the names but at index 0
    // in the flags.
    std::vector<std::string> names{"----------"}, flags;
    for (int row = 1; row <= DataRowCount(); ++row) {
        if (layout_.Find('N'))
            names.push_back(cell('N', 0, row));
        if (const orvik::LookUpField* f = layout_.Find('F'); f && f->Column >= 0) {
            // Joins the row's flag bytes into one text: cells 80 and 00 give "F80/00/".
            std::string s = "F";
            for (int i = 0; i < f->Columns(); ++i)
                s += cell('F', i, row) + "/";
            flags.push_back(s);
        }
    }
    // Only the fixed entry is there when the table has no rows or no name field, and the job's
    // lists are then left as they are.
    if (names.size() <= 1)
        return;
    orvik::DataLists& lists = orvik::jobTables().Lists;
    auto both = [&](orvik::NamedList& n, orvik::NamedList& f) {
        orvik::ReplaceJobList(n, names);
        orvik::ReplaceJobList(f, flags);
    };
    // Record 8010 has a list of names but none of flags, and 8011 has neither, so it falls to the
    // default.
    switch (table_.Record) {
    case 603: both(lists.PcntRateNameList, lists.PcntRateFlagList); break;
    case 7004: both(lists.LookUpPluNameList, lists.LookUpPluFlagList); break;
    case 7008: both(lists.ComboNameList, lists.ComboFlagList); break;
    case 7009: both(lists.DestinationNameList, lists.DestinationFlagList); break;
    case 8010: orvik::ReplaceJobList(lists.CondGroupNameList, names); break;
    default: break;
    }
}

}  // namespace editors
