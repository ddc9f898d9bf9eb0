/*
 * Builds one editor form that serves five record codes, with a table row choosing the titles, flag
 * section and number label. The constructor creates every input hidden; ShowLetter then reveals
 * those whose letters occur in the record layout. SetDataToGrid fills the grid, which holds the
 * data: the change handlers write each input back into the current row's cell, and ShowRecord
 * copies a row's cells to the inputs. Beside the grid, status_ remembers which rows were edited or
 * got a stock quantity. Saving goes through RowData and FieldOverrides, which consult that status
 * so that an entered quantity leaves once, after which WriteModData resets it.
 */
#include "editors/masters/groupform.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/codepage.h"
#include "common/services.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace editors {

using orvik::MasterCodec;

namespace {

constexpr int kForm = 142;
// The first magnitude the stock edits refuse: their change handlers turn a value of 80000 or more,
// either way, into 0. It sits just above the 79999.999 given as the edits' maximum, so both must
// change together.
constexpr double kStockLimit = 80000.0;

// Matches the class name exactly, case included; a null or unknown name gives nullptr. The result
// points into the static table of GroupClasses, so it stays valid and must not be deleted.
const GroupClass* findGroup(const char* name)
{
    for (const GroupClass& g : GroupClasses())
        if (name && std::string_view(name) == g.ClassName)
            return &g;
    return nullptr;
}

// The settings differ by record in two places: 8012 alone turns on InitDataFallback, and 416 takes
// its number label from the location texts instead of the group ones.
FrameSettings groupSettings(const GroupClass& g)
{
    FrameSettings s;
    s.RecordCode = g.Record;
    s.Title = g.Title;
    s.HelpContext = g.HelpContext;
    s.Parser = LayoutParser::Merging;
    s.Read = ReadScope::Block;
    s.InitDataFallback = g.Record == 8012;
    s.StoresActivePage = false;
    s.NumberLabel = g.Record == 416 ? TextRef{10, 155, 1, "Location"} : TextRef{10, kForm, 2, "Group#-"};
    return s;
}

// Runs while the base class is being constructed, before any member of the form exists. That is
// why the letters come from a static method that is given the record code.
MasterSettings groupMaster(const GroupClass& g)
{
    MasterSettings m;
    m.ColumnOption = 1101;
    m.TextForm = kForm;
    m.NumberHeading = {10, kForm, 6, "No."};
    m.Letters = TEditGroupForm::GroupLetters(g.Record);
    m.FlagBarName = "FlagPanel";
    m.FlagListName = "ClkFlag";
    m.FlagTabPrefix = g.FlagPrefix;
    m.FlagSection = g.FlagSection;
    return m;
}

// Pads with leading zeros up to the given number of digits and leaves longer numbers whole:
// padded(7, 3) gives "007", padded(1234, 3) gives "1234". The size test also keeps the unsigned
// subtraction from wrapping round.
std::string padded(int n, int digits)
{
    std::string s = std::to_string(n);
    if (int(s.size()) < digits)
        s.insert(0, size_t(digits) - s.size(), '0');
    return s;
}

}  // namespace

// The record code in a row steers the rest of the form, which compares it with 416, 8003 and 8012
// in several places. A new row therefore needs a look at HandOverLists, GroupLetters and
// groupSettings as well.
const std::vector<GroupClass>& GroupClasses()
{
    static const std::vector<GroupClass> rows = {
        {"TEditMainGroupA", 8003, {10, 142, 1, "Main Group-A / Major Group"}, {10, 142, 13, "MGF-"}, "#710", 15},
        {"TEditGroupA", 8001, {10, 143, 1, "Group-A / Group"}, {10, 143, 2, "GF-"}, "#711", 15},
        {"TEditGroupB", 8002, {10, 144, 1, "Group-B"}, {10, 144, 2, "GF-"}, "", 15},
        {"TEditCFileGroup", 8012, {10, 190, 1, "Customer Group"}, {10, 190, 2, "CGF-"}, "#712", 5},
        {"TEditLocations", 416, {10, 155, 1, "Location"}, {10, 155, 2, "LF-"}, "#331", 18},
    };
    return rows;
}

std::vector<orvik::MasterLetter> TEditGroupForm::GroupLetters(int record)
{
    // The name starts with the group heading and is changed for locations only, before it is
    // copied into the result; a change to it after the return list is built would have no effect.
    orvik::MasterLetter name{'N', MasterCodec::NameBare, false, 0, 0, 7, "Group Name", 0};
    if (record == 416) {
        name.HeadingForm = 155;
        name.HeadingItem = 3;
        name.Heading = "Location Name";
    }
    orvik::MasterLetter link{'L', MasterCodec::AsRead, false, 0, 0, 8, "Link MG", 2};
    link.Single = true;
    orvik::MasterLetter inv{'Q', MasterCodec::ZeroWhenEmpty, false, 0, 0, 15, "Inventory Constant", 2};
    inv.Single = true;
    orvik::MasterLetter stockA{'A', MasterCodec::AsRead, false, 0, 0, 16, "Stock", 1};
    stockA.Single = true;
    // A layout may carry its stock under A or under S. The copy keeps codec, heading and the
    // Single mark equal for both, and stockField accepts either letter.
    orvik::MasterLetter stockS = stockA;
    stockS.Letter = 'S';
    return {
        name,
        {'F', MasterCodec::FlagHex, true, 0, 0, 12, "F", 2},
        link,
        inv,
        stockA,
        stockS,
        {'Z', MasterCodec::CountDecimals, false, 0, 0, 17, "Stock Alert", 1},
    };
}

TEditGroupForm::TEditGroupForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry,
                               const GroupClass& group)
    : TMasterForm(host, cls, entry, groupSettings(group), groupMaster(group)), group_(group)
{
    const int model = orvik::jobState().ModelCode;
    // Model codes 200 to 399, both ends included, count as large. The flag decides three things:
    // stock can be entered without option 1180, main groups are numbered from 0, and an untouched
    // stock field is still sent as its bare letter.
    large_ = model >= 200 && model <= 399;
    option1180_ = orvik::IsParaOption1180();
    // Holds for record 8003 on large models only. The grid then shows the record number less one,
    // so each place that turns a row back into a record number must add one.
    mainFromZero_ = large_ && group.Record == 8003;
    TilNoLb()->setObjectName(QStringLiteral("TilGrpNoLb"));
    TilNameLb()->setObjectName(QStringLiteral("TilGrpNameLb"));

    setup_ = AddPage("Setup", 10, "Setup");
    flag_ = AddPage("Flag", 11, "Flag");
    auto* s = new QVBoxLayout(setup_);
    grpNameLb_ = MakeLabel(setup_, "GrpNameLb");
    // Besides the edit this creates dbBtn_, which the row layout below adds, so the call has to
    // come first.
    grpNameEdt_ = MakeNameEdit('N', setup_, "GrpNameEdt", "DbBtn", &dbBtn_);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(grpNameEdt_, 1);
    nameRow->addWidget(dbBtn_);
    mainGrpLstLb_ = MakeLabel(setup_, "MainGrpLstLb");
    mainGrpLstCb_ = new QComboBox(setup_);
    mainGrpLstCb_->setObjectName(QStringLiteral("MainGrpLstCb"));
    mainGrpLstCb_->setMaxVisibleItems(16);
    invCntLb_ = MakeLabel(setup_, "InvCntLb");
    invCntEdt_ = MakeNumericEdit(setup_, "InvCntEdt", 0, 1e12);

    stockGBox_ = new QGroupBox(setup_);
    stockGBox_->setObjectName(QStringLiteral("StockGBox"));
    auto* g = new QVBoxLayout(stockGBox_);
    stockLb_ = MakeLabel(stockGBox_, "StockLb");
    stockEdit_ = new QLineEdit(stockGBox_);
    stockEdit_->setObjectName(QStringLiteral("StockEdit"));
    stockEdit_->setAlignment(Qt::AlignRight);
    // The stock is entered through the stock edit panel (a click on the
    // box opens it): text typed into the box itself would go nowhere.
    stockEdit_->setReadOnly(true);
    // The read-only box has no click signal to connect to; the filter lets eventFilter see the
    // mouse press that opens the panel.
    stockEdit_->installEventFilter(this);
    stockALb_ = MakeLabel(stockGBox_, "StockALb");
    stockAEdit_ = MakeNumericEdit(stockGBox_, "StockAEdit", 3, 79999.999);
    for (QWidget* w : std::initializer_list<QWidget*>{stockLb_, stockEdit_, stockALb_, stockAEdit_})
        g->addWidget(w);

    stockEditPanel_ = new QWidget(setup_);
    stockEditPanel_->setObjectName(QStringLiteral("StockEditPanel"));
    auto* panelLayout = new QVBoxLayout(stockEditPanel_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto* eBox = new QGroupBox(QStringLiteral(" Stock Edit "), stockEditPanel_);
    eBox->setObjectName(QStringLiteral("StockEGBox"));
    auto* e = new QVBoxLayout(eBox);
    stockEEdit_ = MakeNumericEdit(eBox, "StockEEdit", 3, 79999.999);
    // The panel's edit also accepts negative quantities, down to the mirror image of its maximum.
    stockEEdit_->setMinValue(-79999.999);
    auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), eBox);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    stockIncBtn_ = button("StockIncBtn", "Increase");
    stockDecBtn_ = button("StockDecBtn", "Reduce");
    stockOverBtn_ = button("StockOverBtn", "Override");
    stockClrbtn_ = button("StockClrbtn", "Clear");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {stockIncBtn_, stockDecBtn_, stockOverBtn_, stockClrbtn_})
        buttons->addWidget(b);
    e->addWidget(stockEEdit_);
    e->addLayout(buttons);
    panelLayout->addWidget(eBox);
    // The panel is opened by StockEditClick alone. ShowLetter leaves it closed even when the
    // layout has a stock field.
    stockEditPanel_->hide();

    s->addWidget(grpNameLb_);
    s->addLayout(nameRow);
    for (QWidget* w : std::initializer_list<QWidget*>{mainGrpLstLb_, mainGrpLstCb_, invCntLb_, invCntEdt_, stockGBox_,
                                                     stockEditPanel_})
        s->addWidget(w);
    s->addStretch(1);
    BuildFlagPage(flag_);

    // Everything starts hidden, and ShowLetter shows what the layout asks for. FormActivate relies
    // on this too: a main group box that is still hidden means that there is no L field.
    for (QWidget* w : std::initializer_list<QWidget*>{grpNameLb_, grpNameEdt_, dbBtn_, mainGrpLstLb_, mainGrpLstCb_,
                                                     invCntLb_, invCntEdt_, stockGBox_, stockLb_, stockEdit_, stockALb_,
                                                     stockAEdit_})
        w->hide();

    // The handler installed by MakeNameEdit is kept and called from the new one; assigning
    // OnChange without it would lose the storing of the name. The storing condition is taken
    // before that call, so it describes the row the text was typed for.
    auto frameNameChange = grpNameEdt_->OnChange;
    grpNameEdt_->OnChange = [this, frameNameChange] {
        // The frame's handler stores the name; the row counts as edited.
        const bool storing = !Updating() && RowValid(CurRow()) && HasField('N');
        frameNameChange();
        if (storing)
            markRowChanged();
    };
    // The stored link is the position in the box, padded to the field's width, so the order of the
    // list is part of the data. Index -1 is ignored: clearing the box reports it, and it stands
    // for no choice, not for a link.
    connect(mainGrpLstCb_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (Updating() || !HasField('L') || !RowValid(CurRow()) || index < 0)
            return;
        if (SetCell('L', 1, orvik::ZeroPadDigits(std::to_string(index), Field('L')->Width)))
            markRowChanged();
    });
    invCntEdt_->OnChange = [this] {
        if (Updating() || !HasField('Q') || !RowValid(CurRow()))
            return;
        if (SetCell('Q', 1, invCntEdt_->text().toStdString()))
            markRowChanged();
    };
    stockAEdit_->OnChange = [this] {
        if (Updating() || !HasField('Z') || !RowValid(CurRow()))
            return;
        // Setting the value to 0 can report a change again; under the scope that second call
        // returns at its Updating() test. The cell is then stored once, from the corrected text:
        // typing 80000 stores zero.
        UpdatingScope scope(*this);
        if (std::fabs(stockAEdit_->Value()) >= kStockLimit)
            stockAEdit_->setValue(0);
        if (SetCell('Z', 1, stockAEdit_->text().toStdString()))
            MarkModified();
    };
    stockEEdit_->OnChange = [this] {
        if (Updating())
            return;
        // The same limit as for the alert, but nothing is stored here. The quantity reaches the
        // grid only through one of the buttons Increase, Reduce and Override.
        UpdatingScope scope(*this);
        if (std::fabs(stockEEdit_->Value()) >= kStockLimit)
            stockEEdit_->setValue(0);
    };
    connect(stockIncBtn_, &QPushButton::clicked, this, &TEditGroupForm::StockIncBtnClick);
    connect(stockDecBtn_, &QPushButton::clicked, this, &TEditGroupForm::StockDecBtnClick);
    connect(stockOverBtn_, &QPushButton::clicked, this, &TEditGroupForm::StockOverBtnClick);
    connect(stockClrbtn_, &QPushButton::clicked, this, &TEditGroupForm::StockClrbtnClick);
}

// A class name missing from the table gives nullptr instead of a form, so the caller has to be
// ready for that.
job::EditorBase* TEditGroupForm::Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
{
    const GroupClass* g = findGroup(cls.name);
    return g ? new TEditGroupForm(host, cls, entry, *g) : nullptr;
}

// ---- set-up ------------------------------------------------------------------

void TEditGroupForm::AdjustFields(std::vector<orvik::ParaField>& fields)
{
    if (group_.Record == 416 && fields.empty()) {
        // A location without layout is a bare name of at most 16 characters.
        bare_ = true;
        fields.push_back({'N', 1, 16, 0});
    }
}

// Gives the first field with letter A or S, or nullptr when the layout has none. The pointer leads
// into Fields(), so use it at once and do not keep it.
const orvik::ParaField* TEditGroupForm::stockField() const
{
    for (const orvik::ParaField& f : Fields())
        if (f.Letter == 'A' || f.Letter == 'S')
            return &f;
    return nullptr;
}

// Works on one layout field at a time. The stock and alert fields share the group box and each
// shows its own part of it, so a layout with Z alone shows the box without the stock line.
void TEditGroupForm::ShowLetter(const orvik::ParaField& f)
{
    switch (f.Letter) {
    case 'A':
    case 'S':
        ShowPage(setup_);
        stockGBox_->show();
        stockLb_->show();
        stockEdit_->show();
        stockEdit_->setMaxLength(f.Width + 1);
        stockEEdit_->setMaxLength(f.Width + 1);
        break;
    case 'L':
        ShowPage(setup_);
        mainGrpLstLb_->show();
        mainGrpLstCb_->show();
        // No selection needs keeping at this point; ShowRecord picks the entry that belongs to the
        // row.
        fillMainGroups(false);
        break;
    case 'N':
        ShowPage(setup_);
        grpNameLb_->show();
        grpNameEdt_->show();
        dbBtn_->show();
        break;
    case 'Q':
        ShowPage(setup_);
        invCntLb_->show();
        invCntEdt_->show();
        invCntEdt_->setMaxLength(f.Width);
        break;
    case 'Z':
        ShowPage(setup_);
        stockGBox_->show();
        stockALb_->show();
        stockAEdit_->show();
        stockAEdit_->setMaxLength(f.Width + 1);
        // The alert takes the field's implied decimals, so what is typed is
        // what is written.
        if (f.Count >= 0 && f.Count <= 9) {
            // Rounds the limit down to what the decimals can express: with a Count of 2 the scale
            // is 100 and the maximum 79999.99, with 0 it is 79999. Rounding up would reach 80000,
            // which the change handler turns into 0. Outside 0 to 9 the edit keeps the three
            // decimals it was created with.
            const double scale = std::pow(10.0, f.Count);
            stockAEdit_->setDecimals(f.Count);
            stockAEdit_->setMaxValue(std::floor(79999.999 * scale) / scale);
            LimitToDigits(stockAEdit_, f);
        }
        break;
    default: break;
    }
}

void TEditGroupForm::SetCaption()
{
    // The ampersand in a label marks its shortcut key, which works through the buddy set further
    // down. A label without its buddy would lead nowhere.
    grpNameLb_->setText(group_.Record == 416 ? Text({10, 155, 4, "Location &Name"}) : FormItem(3, "Group &Name"));
    mainGrpLstLb_->setText(FormItem(4, "&Link to Main Group-A"));
    invCntLb_->setText(FormItem(14, "&Inventory Constant"));
    stockGBox_->setTitle(FormItem(18, "Stock Control "));
    stockLb_->setText(FormItem(16, "Stock"));
    stockALb_->setText(FormItem(17, "Stock Alert"));
    grpNameLb_->setBuddy(grpNameEdt_);
    mainGrpLstLb_->setBuddy(mainGrpLstCb_);
    invCntLb_->setBuddy(invCntEdt_);
    stockLb_->setBuddy(stockEdit_);
    stockALb_->setBuddy(stockAEdit_);
}

// ---- reading -------------------------------------------------------------------

void TEditGroupForm::SetDataToGrid(const orvik::TPresetDat& data, int row)
{
    // Works on a copy because the tag is added to the text. A location record without a TAB is
    // taken as a bare name, so "Bar" becomes "NBar" and the base can read it as an ordinary N
    // field.
    orvik::TPresetDat d = data;
    if (group_.Record == 416 && d.Data.find('\t') == std::string::npos)
        d.Data.insert(0, 1, 'N');
    // Record 1 is shown as main group 0, padded to the width of the number column, "00" for two
    // digits.
    if (mainFromZero_)
        Grid()->Store().SetCell(0, row, padded(d.RecNo - 1, RecordNoDigits()));
    // The base fills the row's cells, so the stock cell can be emptied only after this call;
    // before it, the value from the data would come back.
    TMasterForm::SetDataToGrid(d, row);
    // The stock is never read: the PC sends changes only.
    if (const orvik::ParaField* s = stockField(); s && s->Extra >= 0)
        Grid()->Store().SetCell(s->Extra, row, std::string());
    // Reading a row resets its status. The key is the text of column 0, so the number must be in
    // the grid by now.
    status_[std::string(Grid()->Store().Cell(0, row))] = RowStatus::Unchanged;
}

// ---- the panel -----------------------------------------------------------------

TEditGroupForm::RowStatus TEditGroupForm::Status(int row) const
{
    // Invalid rows and rows without an entry both count as Unchanged. The lookup goes by the
    // record's number text, not by the row index, and find() keeps a mere question from adding
    // entries.
    if (!RowValid(row))
        return RowStatus::Unchanged;
    const auto it = status_.find(Grid()->CellBytes(0, row));
    return it == status_.end() ? RowStatus::Unchanged : it->second;
}

void TEditGroupForm::fillMainGroups(bool keepIndex)
{
    // While the main group list has not been made, the box keeps its present items. Otherwise its
    // items follow the list one for one, since the position is what the L field stores.
    const orvik::NamedList& list = orvik::jobTables().Lists.MainGroupNameList;
    if (!list.made)
        return;
    const int index = mainGrpLstCb_->currentIndex();
    QStringList items;
    for (const std::string& s : list.items)
        items << common::DecodeText(s);
    mainGrpLstCb_->clear();
    mainGrpLstCb_->addItems(items);
    // With keepIndex the old position is chosen again; when the new list is too short for it, the
    // box shows no choice instead of another group.
    if (keepIndex)
        mainGrpLstCb_->setCurrentIndex(index < items.size() ? index : -1);
}

void TEditGroupForm::ShowRecord(int row)
{
    // The name is not handled here, because its edit comes from the frame's MakeNameEdit.
    for (const orvik::ParaField& f : Fields()) {
        const std::string cell = Cell(f.Letter, 1, row);
        switch (f.Letter) {
        case 'A':
        case 'S': stockEdit_->setText(QString::fromLatin1(cell.c_str())); break;
        case 'L': {
            // "03" selects entry 3, and a cell without a number selects entry 0. A link beyond the
            // end of the list shows as no choice; the change handler ignores index -1, so the cell
            // keeps its value.
            const std::optional<int> v = common::DecimalValue(cell, false);
            const int index = v.value_or(0);
            mainGrpLstCb_->setCurrentIndex(index < mainGrpLstCb_->count() ? index : -1);
            break;
        }
        case 'Q': invCntEdt_->setValue(double(common::DecimalValue(cell, true).value_or(0))); break;
        case 'Z': stockAEdit_->setValue(CellValue(cell)); break;
        default: break;
        }
    }
}

void TEditGroupForm::FormActivate()
{
    if (mainGrpLstCb_->isHidden())
        return;
    // Refilling the box moves its index to -1 and then to 0 before the old position returns.
    // Without the scope the 0 would be stored as the current row's link. The refill itself is
    // needed because a main group form hands over a new list when its names change.
    UpdatingScope scope(*this);
    fillMainGroups(true);
}

std::string TEditGroupForm::FlagSection(int row) const
{
    (void)row;
    return group_.FlagSection;
}

// An entered quantity outranks an ordinary edit. If a later change of the name set the row to
// Edited, FieldOverrides would no longer send the quantity.
void TEditGroupForm::markRowChanged()
{
    if (RowValid(CurRow())) {
        RowStatus& s = status_[Grid()->CellBytes(0, CurRow())];
        if (s != RowStatus::StockEntered)
            s = RowStatus::Edited;
    }
    MarkModified();
}

// The status is set first; markRowChanged then leaves it alone and marks the form as modified.
void TEditGroupForm::markStockChanged()
{
    if (RowValid(CurRow()))
        status_[Grid()->CellBytes(0, CurRow())] = RowStatus::StockEntered;
    markRowChanged();
}

// ---- stock ---------------------------------------------------------------------

bool TEditGroupForm::eventFilter(QObject* watched, QEvent* event)
{
    // The press only triggers the panel and is still passed on, so the box treats it as usual.
    if (watched == stockEdit_ && event->type() == QEvent::MouseButtonPress)
        StockEditClick();
    return TMasterForm::eventFilter(watched, event);
}

void TEditGroupForm::StockEditClick()
{
    // Without large_ or option 1180 a click does nothing, just as with a layout that has no stock
    // field or with no valid row.
    if (!TakesStock() || !stockField() || !RowValid(CurRow()))
        return;
    stockEditPanel_->show();
    {
        UpdatingScope scope(*this);
        stockEEdit_->setValue(0);
    }
    // Both edits stay disabled while the panel is open. Whatever closes it has to go through
    // closeStockPanel, which enables them again.
    stockEdit_->setEnabled(false);
    stockAEdit_->setEnabled(false);
}

// The sign tells the kind of change: 12.5 is stored as "+12.500" for an increase, "-12.500" for a
// reduction and "12.500" for an override, here with a point as separator. The row is marked only
// if SetCell reports a change, while the panel closes in both cases.
void TEditGroupForm::stockButton(const char* sign)
{
    if (Updating() || !TakesStock() || !stockField() || !RowValid(CurRow()))
        return;
    // The quantity with its three decimals, as the edit shows a value.
    QString quantity = QString::number(stockEEdit_->Value(), 'f', 3);
    // QString::number writes a point in every locale, so the separator the codec expects has to be
    // put in by hand.
    quantity.replace(QLatin1Char('.'), QChar::fromLatin1(CodecContext().Separator));
    const QString text = QString::fromLatin1(sign) + quantity;
    stockEdit_->setText(text);
    if (SetCell(stockField()->Letter, 1, text.toStdString()))
        markStockChanged();
    closeStockPanel();
}

void TEditGroupForm::StockIncBtnClick() { stockButton("+"); }
void TEditGroupForm::StockDecBtnClick() { stockButton("-"); }
void TEditGroupForm::StockOverBtnClick() { stockButton(""); }
// Clear drops what was typed in the panel; a quantity set earlier stays in its cell and keeps its
// status.
void TEditGroupForm::StockClrbtnClick() { closeStockPanel(); }

void TEditGroupForm::closeStockPanel()
{
    stockEditPanel_->hide();
    stockEdit_->setEnabled(true);
    stockAEdit_->setEnabled(true);
}

// ---- saving --------------------------------------------------------------------

std::vector<orvik::MasterFieldOverride> TEditGroupForm::FieldOverrides(int row) const
{
    // One slot per layout field, in the same order, so index i must mean the same field in both.
    // Slots of letters other than A and S keep their defaults.
    std::vector<orvik::MasterFieldOverride> out(Fields().size());
    const bool entered = Status(row) == RowStatus::StockEntered;
    for (size_t i = 0; i < Fields().size(); ++i) {
        const orvik::ParaField& f = Fields()[i];
        if (f.Letter != 'A' && f.Letter != 'S')
            continue;
        const std::string cell = f.Extra >= 0 ? Grid()->CellBytes(f.Extra, row) : std::string();
        // A quantity goes out only if it was entered since the last write; text in the cell is not
        // enough, because the cell still shows it afterwards. In other cases large models get the
        // letter with an empty value, and the rest have the field left out.
        if (entered && TakesStock() && !cell.empty()) {
            out[i].How = orvik::MasterFieldOverride::Text;
            out[i].Value = orvik::GroupStockValue(cell, f.Count, large_, CodecContext().Separator);
        } else if (large_) {
            out[i].How = orvik::MasterFieldOverride::Text;  // the bare letter
        } else {
            out[i].How = orvik::MasterFieldOverride::Omit;
        }
    }
    return out;
}

std::string TEditGroupForm::RowData(int row) const
{
    // Undoes the tagging done on reading. One character is removed, so "NNorth" goes out as
    // "North" and a name's own N survives.
    std::string data = TMasterForm::RowData(row);
    if (bare_ && !data.empty() && data[0] == 'N')
        data.erase(0, 1);  // a bare name has no tag
    return data;
}

void TEditGroupForm::WriteRecords(std::vector<ModRecord>& out)
{
    // Row 0 holds the headings, so data starts at row 1. With numbering from 0, the row shown as
    // 00 is written as record 1.
    for (int row = 1; row <= DataRowCount(); ++row)
        out.push_back({RowRecordNo(row) + (mainFromZero_ ? 1 : 0), RowData(row)});
}

std::vector<RecordKey> TEditGroupForm::RecordsOfRow(int row) const
{
    // The shift must stay the same as in WriteRecords, or a row would name a different record from
    // the one it is saved to.
    return {{RecordCode(), RowRecordNo(row) + (mainFromZero_ ? 1 : 0)}};
}

void TEditGroupForm::WriteModData()
{
    // The flag is compared before and after the base call. If it was set and is now clear, the
    // write went through; if it is still set, the quantities keep their status and go out with the
    // next write.
    const bool writing = Modified();
    TMasterForm::WriteModData();
    if (!writing || Modified())
        return;
    // A written quantity is sent once.
    for (auto& [key, s] : status_)
        if (s == RowStatus::StockEntered)
            s = RowStatus::Unchanged;
}

void TEditGroupForm::HandOverLists()
{
    // Locations feed none of the shared lists, and without an N field there are no names to give.
    if (group_.Record == 416 || !HasField('N'))
        return;
    std::vector<std::pair<int, std::string>> entries;
    for (int row = 1; row <= DataRowCount(); ++row)
        entries.emplace_back(RowRecordNo(row) + (mainFromZero_ ? 1 : 0), Cell('N', 1, row));
    std::vector<std::string> names = orvik::NameListByRecord(entries);
    // With the shifted numbering, record 1 is main group 0, so the leading entry is dropped to
    // move each name down by one. The erase needs a list of at least one entry.
    if (mainFromZero_)
        names.erase(names.begin());  // main group n is entry n
    orvik::DataLists& lists = orvik::jobTables().Lists;
    // Groups A and B each have two shared lists, and both must get the new names, or windows
    // reading the other one would show old ones.
    switch (group_.Record) {
    case 8003: HandOver(lists.MainGroupNameList, names); break;
    case 8001:
        HandOver(lists.GroupAList2, names);
        HandOver(lists.GroupANameList, names);
        break;
    case 8002:
        HandOver(lists.GroupBNameList, names);
        HandOver(lists.GroupBList2, names);
        break;
    case 8012: HandOver(lists.CustGroupNameList, names); break;
    default: break;
    }
}

}  // namespace editors
