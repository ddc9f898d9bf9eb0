/*
 * Lets the user assign a PLU or group code to each row of a table, picked by code, by name or from
 * a pickup dialog. Both combo boxes sit on one model, so an index means the same item in either,
 * and index 0 stands for no assignment. Loaded records become a code cell and a looked-up name
 * cell; picks pass through takeItem into the current row, and RowData turns the code cell back
 * into record data. DispControl has to run first, since it sets the mode, the code width and the
 * controls the other overrides use.
 */
#include "editors/tables/assignform.h"

#include "app/core/assigncodec.h"
#include "app/core/charconv.h"
#include "app/core/combopattern.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"
#include "app/dialogs/pickupform.h"
#include "common/codepage.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"
#include "controls/commatext.h"
#include "controls/stringgridex.h"
#include "editors/tables/choicemodels.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QListView>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace editors {

namespace {

// Given to the choice model as its lead text and compared in PickUpExecute to recognise the
// no-assignment row, so both uses must stay the same text.
const char* const kNoAssignment = "----------------";

FrameSettings assignSettings(int record)
{
    FrameSettings s;
    s.RecordCode = record;
    // Record 209 is tested first, so parameter 1215 affects the title of the other record only.
    if (record == 209)
        s.Title = {0, 0, 0, "Clerk Large PLUs Assignment"};
    else if (orvik::GetParaText(1215) == "1")
        s.Title = {10, 135, 12, "Clerk PLU/Group-A Assignment"};
    else
        s.Title = {0, 0, 0, "Clerk PLU/Group-A Assignment"};
    s.HelpContext = 59;
    s.Parser = LayoutParser::Plain;
    s.Font = FontScope::TitleLabels;
    return s;
}

// A long list in a plain box: no pass over every item for the width.
void longList(QComboBox* box)
{
    box->setEditable(false);
    box->setMaxVisibleItems(16);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(16);
    // With uniform sizes the view measures one item and reuses the result, which matters for long
    // PLU lists. The cast yields null for a popup that is not a QListView.
    if (auto* view = qobject_cast<QListView*>(box->view()))
        view->setUniformItemSizes(true);
}

}  // namespace

TEditAssignForm::TEditAssignForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry, int record)
    : EditorFrame(host, cls, entry, assignSettings(record)), record_(record)
{
}

job::EditorBase* TEditAssignForm::Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
{
    // The null test comes first because a string_view must not be built from a null pointer. Any
    // other class name gets record 208.
    const bool large = cls.name && std::string_view(cls.name) == "TEditLargeAssign";
    return new TEditAssignForm(host, cls, entry, large ? 209 : 208);
}

void TEditAssignForm::DispControl()
{
    // Group mode needs both record 208 and the option, so record 209 lists PLUs whatever the
    // option says.
    group_ = record_ == 208 && orvik::IsParaOption1160();
    // Without a ParaDat the width is worked out for a record of 0 bytes.
    width_ = orvik::AssignCodeWidth(ParaDat() ? ParaDat()->RecBytes : 0, orvik::GetParaText(1215));
    choice_ = new ChoiceWithLead(JobChoiceModel::Of(group_ ? ChoiceKind::GroupA : ChoiceKind::Plu), true,
                                 QString::fromLatin1(kNoAssignment), QString(), this);
    if (group_)
        choice_->SetCodeWidth(width_);

    auto* form = new QFormLayout(EditPane());
    label2_ = new QLabel;
    label2_->setObjectName(QStringLiteral("Label2"));
    label3_ = new QLabel;
    label3_->setObjectName(QStringLiteral("Label3"));
    numberCb_ = new QComboBox;
    numberCb_->setObjectName(QStringLiteral("NumberCb"));
    nameCb_ = new QComboBox;
    nameCb_->setObjectName(QStringLiteral("NameCb"));
    for (QComboBox* box : {numberCb_, nameCb_}) {
        longList(box);
        box->setModel(choice_);
        choice_->KeepChoiceOf(box);
    }
    // Only sets a mark; FormActivate does the lookup. The slot runs directly inside the model's
    // reset, so a reset caused by Refresh there is already marked when the flag is tested.
    connect(choice_, &QAbstractItemModel::modelReset, this, [this] { namesStale_ = true; });
    numberCb_->setModelColumn(0);
    nameCb_->setModelColumn(1);
    numberCb_->setCurrentIndex(0);
    nameCb_->setCurrentIndex(0);
    label2_->setBuddy(numberCb_);
    label3_->setBuddy(nameCb_);
    form->addRow(label2_, numberCb_);
    form->addRow(label3_, nameCb_);
    pickUpBtn_ = new QToolButton;
    pickUpBtn_->setObjectName(QStringLiteral("PickUpBtn"));
    pickUpBtn_->setText(Text({0, 1, 18, "&Pickup"}));
    form->addRow(QString(), pickUpBtn_);
    // The activated signal comes from user choices only, so setCurrentIndex in ShowRow and
    // takeItem does not come back as an edit.
    connect(numberCb_, &QComboBox::activated, this, [this] { NumberCbChange(); });
    connect(nameCb_, &QComboBox::activated, this, [this] { NameCbChange(); });
    connect(pickUpBtn_, &QToolButton::clicked, this, &TEditAssignForm::PickUpBtnClick);
}

void TEditAssignForm::GridControl()
{
    controls::TStringGridEx* g = Grid();
    g->ResetColumns();
    g->setColCount(3);
    g->setGridStyle(controls::gsStriped);
    g->setStripeColor(QColor(0xFF, 0xFF, 0xC0));
    g->setSortOps(controls::soBoth);
    g->setCells(0, 0, QStringLiteral("No."));
    g->setCells(1, 0, group_ ? QStringLiteral("Group Code") : QStringLiteral("PLU Code"));
    g->setCells(2, 0, group_ ? QStringLiteral("Group Name") : QStringLiteral("PLU Name"));
    if (controls::TGridColumn* c = g->GridColumns()[0])
        c->setAlignment(controls::taCenter);
    // Code and name must change together, so the cells are closed to typing and are changed
    // through takeItem.
    for (int c = 0; c < 3; ++c)
        if (controls::TGridColumn* col = g->GridColumns()[c])
            col->setCanEdit(false);
}

void TEditAssignForm::SetCaption()
{
    label2_->setText(group_ ? QStringLiteral("Group &Code") : QStringLiteral("PLU &Code"));
    label3_->setText(group_ ? QStringLiteral("Group &Name") : QStringLiteral("PLU &Name"));
}

// Turns a code into an index of the boxes; empty, unreadable and unknown codes all give 0.
int TEditAssignForm::itemOf(const std::string& code) const
{
    if (code.empty())
        return 0;
    const JobChoiceModel& src = choice_->Source();
    if (group_) {
        // A group's number is its index: with 12 groups, 7 gives item 7, while 0 and 13 give 0.
        const std::optional<int> n = common::DecimalValue(code, false);
        return n && *n >= 1 && *n <= src.Count() ? *n : 0;
    }
    // The lead item shifts the source list by one, so a PLU found at position 4 is item 5.
    const int at = src.FindCode(code);
    return at < 0 ? 0 : at + 1;
}

void TEditAssignForm::SetDataToGrid(const orvik::TPresetDat& data, int row)
{
    // The data is converted to PC text before the code is read from it; RowData converts in the
    // other direction.
    const std::string code = orvik::ReadAssignCode(orvik::jobTables().Chars.EcrToPcText(data.Data), width_);
    controls::GridStore& store = Grid()->Store();
    store.SetCell(1, row, code);
    // A code without an item (not a PLU of the job, a group without a name)
    // keeps its cell and shows no name.
    const int item = itemOf(code);
    store.SetCell(2, row, item > 0 ? common::EncodeText(choice_->NameText(item)) : std::string());
}

void TEditAssignForm::DataRead()
{
    if (DataRowCount() > 0)
        return;
    // No lines of the code: nothing to edit.
    Grid()->setEnabled(false);
    // ShowRow tests whether the grid is enabled, so the disabling above also keeps it away from
    // the boxes.
    Grid()->hide();
    TilNoLb()->clear();
    TilNameLb()->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{label2_, label3_, numberCb_, nameCb_, SendBtn(), pickUpBtn_})
        w->setEnabled(false);
}

void TEditAssignForm::ShowRow(int row)
{
    if (!Grid()->isEnabled() || row < 1 || row > DataRowCount())
        return;
    // An unknown code puts both boxes on the lead item, but the cell keeps its code, so just
    // visiting the row changes nothing.
    const int item = itemOf(Grid()->CellBytes(1, row));
    numberCb_->setCurrentIndex(item);
    nameCb_->setCurrentIndex(item);
    TilNameLb()->setText(item > 0 ? nameCb_->currentText() : QString());
}

// The one path by which a pick reaches the grid, whether from the code box, the name box or the
// pickup dialog.
void TEditAssignForm::takeItem(int index)
{
    if (Updating() || CurRow() < 1 || CurRow() > DataRowCount() || index < 0)
        return;
    UpdatingScope scope(*this);
    numberCb_->setCurrentIndex(index);
    nameCb_->setCurrentIndex(index);
    // No assignment is stored as empty cells, not as the dashes shown in the boxes, so itemOf maps
    // the row back to 0 and RowData writes an empty code.
    if (index == 0) {
        Grid()->setCellBytes(1, CurRow(), {});
        Grid()->setCellBytes(2, CurRow(), {});
    } else {
        Grid()->setCells(1, CurRow(), numberCb_->currentText());
        Grid()->setCells(2, CurRow(), nameCb_->currentText());
    }
    TilNameLb()->setText(index > 0 ? nameCb_->currentText() : QString());
    MarkModified();
}

void TEditAssignForm::NumberCbChange() { takeItem(numberCb_->currentIndex()); }
void TEditAssignForm::NameCbChange() { takeItem(nameCb_->currentIndex()); }

std::string TEditAssignForm::RowData(int row) const
{
    // The name column is left out: it is derived from the code.
    const std::string code = Grid()->CellBytes(1, row);
    return orvik::AssignData(code.empty() ? code : orvik::jobTables().Chars.PcToEcrText(code));
}

void TEditAssignForm::FormActivate()
{
    // Activation can come before DispControl has made the box.
    if (!numberCb_ || !numberCb_->isVisible())
        return;
    // The boxes keep their item by code through a refill (KeepChoiceOf), also
    // one another window's opening made.
    choice_->Source().Refresh();
    if (!namesStale_)
        return;
    namesStale_ = false;
    // Read after Refresh, when the box may have moved to a new index for the same code; -1 counts
    // as no assignment.
    const int keep = std::max(0, numberCb_->currentIndex());
    UpdatingScope scope(*this);
    // The names in the grid follow the renamed groups or PLUs: the code of each
    // row is looked up again (the names are shown only, never written).
    controls::GridStore& store = Grid()->Store();
    for (int row = 1; row <= DataRowCount(); ++row) {
        const int item = itemOf(std::string(store.Cell(1, row)));
        store.SetCell(2, row, item > 0 ? common::EncodeText(choice_->NameText(item)) : std::string());
    }
    // The loop writes to the store directly, so the viewport is told to repaint.
    Grid()->viewport()->update();
    if (CurRow() >= 1 && CurRow() <= DataRowCount())
        TilNameLb()->setText(keep > 0 ? nameCb_->currentText() : QString());
}

void TEditAssignForm::PickUpBtnClick()
{
    QStringList codes, names;
    const int rows = choice_->rowCount();
    codes.reserve(rows);
    names.reserve(rows);
    // Starts at the lead item, so row r of the dialog is index r of the boxes and the current
    // index can preset the dialog's row below.
    for (int r = 0; r < rows; ++r) {
        codes << choice_->CodeText(r);
        names << choice_->NameText(r);
    }
    std::unique_ptr<orvik::TPickupForm> form(orvik::TPickupForm::CreatePickup(this, EdfFile(), ClassName(), 1));
    form->SetColumnItems(2, codes, controls::taCenter);
    form->SetColumnItems(3, names, controls::taLeftJustify);
    form->SetColumnNumbers(1, controls::taCenter);
    form->SetColumnTitle(1, Text({10, 181, 3, "No"}));
    form->SetColumnTitle(2, Text({10, 181, 4, "Code"}));
    form->SetColumnTitle(3, Text({10, 181, 5, "Name"}));
    form->SetCurrentCell(std::max(0, numberCb_->currentIndex()), 3);
    form->FitLastColumn();
    form->exec();
}

// Takes a picked row as comma text with the code in its second cell. A row with fewer cells yields
// an empty code, which ends in the beep.
void TEditAssignForm::PickUpExecute(int kind, const QString& row)
{
    if (kind != 1)
        return;
    const QStringList cells = controls::SplitCommaText(row);
    const QString code = cells.value(1);
    int index = -1;
    // The lead text is tested apart because itemOf gives 0 for unknown codes too. A found item
    // must also show exactly the picked text, so a number written in another form than the list's
    // is refused.
    if (code == QLatin1String(kNoAssignment))
        index = 0;
    else if (const int item = itemOf(common::EncodeText(code)); item > 0 && choice_->CodeText(item) == code)
        index = item;
    // The dialog is not accepted on this path, so the user can pick again.
    if (index < 0) {
        common::ui::Beep();
        return;
    }
    // NumberCbChange reads the index from the box, so the box must be set first.
    numberCb_->setCurrentIndex(index);
    NumberCbChange();
    if (orvik::PickupForm)
        orvik::PickupForm->accept();
}

}  // namespace editors
