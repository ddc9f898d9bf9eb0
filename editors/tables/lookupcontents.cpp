// TEditLookUpForm: the contents of a row. The first B, U or I field of the
// layout is a list of PLU codes (B, U) or cooking-instruction numbers (I);
// the window shows it as an ordered list filled from the shared choice box,
// the pick-up dialog or, for combos, the range keypad.
//
// Showing a row never changes its cells: a code that is not among the job's
// PLUs stays in its cell and shows as "----------" holding that code, so
// that moving or deleting other entries writes it back.
#include "editors/tables/lookupform.h"

#include "app/core/combopattern.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"
#include "app/dialogs/pickupform.h"
#include "common/codepage.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"
#include "controls/commatext.h"
#include "controls/multicolcombobox.h"
#include "controls/stringgridex.h"
#include "editors/tables/cbrangeform.h"
#include "editors/tables/choicemodels.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace editors {

using common::ui::DialogService;

namespace {

// Each list item carries its stored code or instruction number here. Writing back goes by this
// value and never by the text shown, which may be only dashes.
constexpr int ValueRole = Qt::UserRole;
// For combos, the pattern that is stored in the record; ValueRole then holds the PLU code the
// pattern was matched to. Empty for other lists and for empty slots.
constexpr int PatternRole = Qt::UserRole + 1;
// The limit for entries from the range keypad. AddBtnClick goes by the field's own slot count
// instead.
constexpr int kComboEntries = 10;
// Stands for an empty slot between entries as well as for an unknown code; the two differ only in
// their ValueRole.
const char* const kNoEntry = "----------";

bool isListLetter(char c) { return c == 'B' || c == 'U' || c == 'I'; }

int pluCodeWidth()
{
    // The first R entry decides the width. Without one the result is 0, and makeContents then
    // builds an empty lead code.
    for (const orvik::PluParaEntry& e : orvik::jobTables().PluParaList)
        if (e.Letter == 'R')
            return e.Width;
    return 0;
}

// The large-register series lets the no-PLU item into the contents with
// option 1351 "1".
bool noPluItemAllowed()
{
    const int model = orvik::jobState().ModelCode;
    // Both ends of the model range count: 200 and 399 qualify, 400 does not.
    return model >= 200 && model <= 399 && orvik::GetParaText(1351) == "1";
}

}  // namespace

// Only the first list field is shown and edited; any later one is left alone. The pointer goes
// into layout_, so it must not be kept across a change of the layout. Null means the row has no
// contents, and the callers then do nothing.
const orvik::LookUpField* TEditLookUpForm::ListField() const
{
    for (const orvik::LookUpField& f : layout_.Items)
        if (isListLetter(f.Letter))
            return &f;
    return nullptr;
}

// Builds the choice box, its buttons and the contents list. Without a list field the widgets are
// made all the same and their form rows hidden, so other methods can use the pointers without a
// test; choice_ is what stays unset, and they test that.
void TEditLookUpForm::makeContents(QFormLayout* form)
{
    // Needed before the choice model below, whose lead row has a code of this many zeros: width 6
    // gives "000000".
    codeWidth_ = pluCodeWidth();
    const orvik::LookUpField* list = ListField();
    const bool cooking = list && list->Letter == 'I';

    pluNameLb_ = new QLabel(table_.Record == 8011 ? Text({10, 152, 2, "Cooking &Instruction"})
                                                  : Text({10, 150, 6, "P&LU Selection"}));
    pluNameLb_->setObjectName(QStringLiteral("PluNameLb"));
    pluNameCb_ = new controls::TMultiColComboBox;
    pluNameCb_->setObjectName(QStringLiteral("PluNameCb"));
    pluNameCb_->setCanEdit(false);
    pluNameCb_->Columns()[0]->setWidth(110);
    pluNameCb_->Columns()[0]->setAlignment(controls::taRightJustify);
    pluNameCb_->Columns()[0]->setColor(QColor(0xFF, 0xFF, 0xE0));
    pluNameCb_->Columns().Add()->setWidth(186);
    pluNameCb_->setTargetColumn(1);
    pluNameCb_->setDropDownCount(20);
    pluNameCb_->setModelColumn(1);
    pluNameLb_->setBuddy(pluNameCb_);
    if (list) {
        // Instructions get no lead row, so the box index is the instruction number itself. PLUs
        // get the no-PLU item as row 0, which moves every real PLU down by one; SourceRow undoes
        // that in AddBtnClick.
        if (cooking)
            choice_ = new ChoiceWithLead(JobChoiceModel::Of(ChoiceKind::Cooking), false, {}, {}, this);
        else
            choice_ = new ChoiceWithLead(JobChoiceModel::Of(ChoiceKind::Plu), true,
                                         QString(std::max(codeWidth_, 0), QLatin1Char('0')),
                                         QString::fromLatin1(kNoEntry), this);
        // With no rows the box keeps its own model for now; FormActivate attaches the shared one
        // when a refresh brings the first rows.
        if (choice_->rowCount() > 0) {
            pluNameCb_->SetSharedModel(choice_);
            pluNameCb_->setModelColumn(1);
            pluNameCb_->setCurrentIndex(0);
        }
        choice_->KeepChoiceOf(pluNameCb_);
    }
    pluNameCb_->OnChange = [this] { pluNameCb_->setToolTip(pluNameCb_->Text()); };
    form->addRow(pluNameLb_, pluNameCb_);
    // Refers to the row just added, so this call has to follow its addRow directly.
    form->setRowVisible(form->rowCount() - 1, list != nullptr);

    auto button = [](const char* name, const QString& text) {
        auto* b = new QToolButton;
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        return b;
    };
    pickUpBtn_ = button("PickUpBtn", Text({0, 1, 18, "&Pickup"}));
    addBtn_ = button("AddBtn", Text({10, 150, 8, "&Add"}));
    rangeBtn_ = button("RangeBtn", QStringLiteral("Range"));
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(pickUpBtn_);
    row->addWidget(addBtn_);
    row->addWidget(rangeBtn_);
    row->addStretch(1);
    // Patterns exist only in the combo table, record 7008, so the keypad is offered there alone.
    rangeBtn_->setVisible(table_.Record == 7008);
    form->addRow(QString(), buttons);
    form->setRowVisible(form->rowCount() - 1, list != nullptr);

    auto* contentLb = new QLabel(Text({10, 150, 7, "&Contents"}));
    contentLb->setObjectName(QStringLiteral("ContentLb"));
    contentEdt_ = new QListWidget;
    contentEdt_->setObjectName(QStringLiteral("ContentEdt"));
    // Lets eventFilter turn Insert and Delete pressed in the list into the Add and Delete buttons.
    contentEdt_->installEventFilter(this);
    contentLb->setBuddy(contentEdt_);
    upBtn_ = button("UpBtn", QStringLiteral("\u25B2"));
    upBtn_->setToolTip(Text({10, 150, 9, "Up to"}));
    downBtn_ = button("DownBtn", QStringLiteral("\u25BC"));
    downBtn_->setToolTip(Text({10, 150, 10, "Down to"}));
    delBtn_ = button("DelBtn", QStringLiteral("\u2715"));
    delBtn_->setToolTip(Text({10, 150, 11, "Delete"}));
    // The arrows and the cross read as their hints.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(upBtn_), static_cast<QAbstractButton*>(downBtn_),
                               static_cast<QAbstractButton*>(delBtn_)})
        b->setAccessibleName(b->toolTip());
    auto* contents = new QWidget;
    auto* side = new QHBoxLayout(contents);
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(contentEdt_, 1);
    auto* moves = new QVBoxLayout;
    moves->addWidget(upBtn_);
    moves->addWidget(downBtn_);
    moves->addWidget(delBtn_);
    moves->addStretch(1);
    side->addLayout(moves);
    form->addRow(contentLb, contents);
    form->setRowVisible(form->rowCount() - 1, list != nullptr);

    connect(addBtn_, &QToolButton::clicked, this, &TEditLookUpForm::AddBtnClick);
    connect(delBtn_, &QToolButton::clicked, this, &TEditLookUpForm::DelBtnClick);
    connect(upBtn_, &QToolButton::clicked, this, &TEditLookUpForm::UpBtnClick);
    connect(downBtn_, &QToolButton::clicked, this, &TEditLookUpForm::DownBtnClick);
    connect(pickUpBtn_, &QToolButton::clicked, this, &TEditLookUpForm::PickUpBtnClick);
    connect(rangeBtn_, &QToolButton::clicked, this, &TEditLookUpForm::RangeBtnClick);
}

bool TEditLookUpForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == contentEdt_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Insert) {
            AddBtnClick();
            // True stops the key here, so the list does not handle it a second time.
            return true;
        }
        if (key == Qt::Key_Delete) {
            DelBtnClick();
            return true;
        }
    }
    return EditorFrame::eventFilter(watched, event);
}

// ---- showing ------------------------------------------------------------------------

void TEditLookUpForm::insertEntry(const QString& text, const std::string& value, const std::string& pattern)
{
    auto* item = new QListWidgetItem(text);
    item->setData(ValueRole, QString::fromStdString(value));
    item->setData(PatternRole, QString::fromStdString(pattern));
    // A new entry goes below the selected one and becomes the selection, so several additions in a
    // row keep their order: with row 1 selected they land in rows 2, 3 and so on. Without a
    // selection it goes to the end. The current row alone is not enough to decide, because a list
    // can have a current item that is not selected.
    const int selected = contentEdt_->currentRow();
    if (selected < 0 || contentEdt_->currentItem() == nullptr || !contentEdt_->currentItem()->isSelected()) {
        contentEdt_->addItem(item);
    } else {
        contentEdt_->insertItem(selected + 1, item);
        contentEdt_->setCurrentRow(selected + 1);
    }
}

// Rebuilds the list from the cells of the current row and writes nothing. ContentUpdate is the way
// back, so whatever is stored in the items here must be enough to restore each slot.
void TEditLookUpForm::DispListData()
{
    // Cleared before the tests, so a window without a row or a list field shows an empty list, not
    // the entries of the row before.
    contentEdt_->clear();
    const orvik::LookUpField* f = ListField();
    if (!f || f->Column < 0 || CurRow() < 1 || CurRow() > DataRowCount() || !choice_)
        return;
    const JobChoiceModel& src = choice_->Source();
    if (f->Letter == 'I') {
        for (int i = 0; i < f->Count; ++i) {
            const std::string cellText = cell(f->Letter, i, CurRow());
            const int number = std::atoi(cellText.c_str());
            // Empty instruction slots are skipped wherever they stand, so slots 0, 5, 0, 7 show as
            // two entries. The next edit writes them back closed up, as 5, 7, 0, 0.
            if (number == 0)
                continue;
            const std::string name = number > 0 && number < src.Count() ? src.Name(number) : kNoEntry;
            auto* item = new QListWidgetItem(common::DecodeText(name));
            // Keeps the text of the cell, so a number outside the instruction list shows as dashes
            // and still returns as the same number.
            item->setData(ValueRole, QString::fromStdString(cellText));
            contentEdt_->addItem(item);
        }
        return;
    }
    const bool combo = table_.Record == 7008;
    std::vector<QListWidgetItem*> entries;
    bool found = false;
    // Runs from the last slot to the first, to tell unused slots at the end from gaps between
    // entries. Slots 12, 0, 15, 0, 0 drop the last two zeros, then keep 15, the gap and 12, which
    // makes three entries.
    for (int i = f->Count - 1; i >= 0; --i) {
        const std::string cellText = cell(f->Letter, i, CurRow());
        // A slot that reads as the number 0 is empty, however many zeros it has.
        const bool zero = cellText.find_first_not_of('0') == std::string::npos;
        if (zero && !found)
            continue;
        // From here on a zero slot lies before a filled one, so it must be kept or the later
        // entries would move up.
        found = true;
        std::string value = zero ? std::string("0") : cellText;
        std::string pattern;
        std::string name = kNoEntry;
        if (!zero) {
            // Codes are compared at full code width, since a cell may hold the code shorter than
            // the PLU list does.
            const std::string filled = orvik::FillCode(cellText, codeWidth_);
            int at = -1;
            if (combo) {
                // The pattern is kept whether or not a PLU matches it, because it is what goes
                // back into the cell. The code found serves only to give the entry a name.
                pattern = filled;
                const orvik::PatternMatch m = orvik::SearchPattern(filled, codeWidth_, src.CodeIndex());
                if (m.Found) {
                    value = m.Code;
                    at = src.FindCode(m.Code);
                }
            } else {
                // The value changes to the filled code only if that code exists; an unknown one
                // keeps the text of its cell.
                at = src.FindCode(filled);
                if (at >= 0)
                    value = filled;
            }
            if (at >= 0)
                name = src.Name(at);
        }
        QString text = common::DecodeText(name);
        // Combo entries show the pattern before the name, because different patterns can match the
        // same PLU. A gap has no pattern and shows its "0".
        if (combo)
            text = QString::fromStdString(pattern.empty() ? value : pattern) + QStringLiteral("   ") + text;
        auto* item = new QListWidgetItem(text);
        item->setData(ValueRole, QString::fromStdString(value));
        item->setData(PatternRole, QString::fromStdString(pattern));
        entries.push_back(item);
    }
    // The items were collected from the last slot to the first, so adding them in reverse restores
    // the order of the slots.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        contentEdt_->addItem(*it);
}

namespace {

// Two slot texts name the same entry: the same number (an instruction), or
// the same code or pattern whatever zeros lead it (a slot of zeros is empty).
bool sameSlot(const std::string& held, const std::string& text, bool number)
{
    // The held text must be all digits, as atoi would also read "5x" as 5. So "05" and "5" are the
    // same entry, while "5x" or an empty cell is written anew.
    if (number)
        return !held.empty() && std::atoi(held.c_str()) == std::atoi(text.c_str())
               && held.find_first_not_of("0123456789") == std::string::npos;
    // Drops the leading zeros: "0012" and "12" both become "12", "0000" and "0" both become empty.
    // An empty cell still never counts as equal, so it receives its zeros.
    auto significant = [](const std::string& t) {
        const size_t first = t.find_first_not_of('0');
        return first == std::string::npos ? std::string() : t.substr(first);
    };
    return !held.empty() && significant(held) == significant(text);
}

}  // namespace

// Writes the list into the slots of one row, item i into slot i. It is the counterpart of
// DispListData and goes through all slots of the field, not just the used ones, so entries taken
// from the list also vanish from the record.
void TEditLookUpForm::ContentUpdate(int row)
{
    const orvik::LookUpField* f = ListField();
    if (!f || f->Column < 0 || row < 1 || row > DataRowCount() || !choice_)
        return;
    // Keeps the cell writes below from being handled as edits of their own.
    UpdatingScope scope(*this);
    const JobChoiceModel& src = choice_->Source();
    const bool combo = table_.Record == 7008;
    for (int i = 0; i < f->Count; ++i) {
        // The text for every slot beyond the end of the list: with 3 entries in a field of 10,
        // slots 3 to 9 are cleared.
        std::string text = "0";
        if (i < contentEdt_->count()) {
            const QListWidgetItem* item = contentEdt_->item(i);
            const std::string value = item->data(ValueRole).toString().toStdString();
            if (f->Letter == 'I') {
                bool ok = false;
                const int number = item->data(ValueRole).toString().toInt(&ok);
                // Anything but a positive number clears the slot.
                text = std::to_string(ok && number > 0 ? number : 0);
            } else if (value == "0" || value.empty()) {
                text = "0";
            } else if (combo) {
                // The pattern as the keypad left-filled it to the code width.
                text = item->data(PatternRole).toString().toStdString();
                // An entry without a pattern falls back to its code.
                if (text.empty())
                    text = value;
            } else if (const int at = src.FindCode(value); at >= 0) {
                // Takes the code as the job lists it and strips it with the number separator
                // before it is compared and filled to the field width.
                text = src.Code(at);
                common::StripNumberText(text, numbers_.Separator);
            } else {
                text = value;   // not among the job's PLUs: kept as it was
            }
        }
        // A slot that still holds what it held keeps its text as read; any
        // other keeps the width the record gives it.
        const std::string held = Grid()->CellBytes(f->Column + i, row);
        // Leaves the cell untouched, so moving one entry does not change the number of leading
        // zeros in the others.
        if (sameSlot(held, text, f->Letter == 'I'))
            continue;
        // Fills to the width of the field: "12" in a field of 6 becomes "000012". Longer text is
        // not cut, and instruction numbers are written without leading zeros.
        if (f->Letter != 'I' && int(text.size()) < f->Width)
            text.insert(0, size_t(f->Width) - text.size(), '0');
        Grid()->setCellBytes(f->Column + i, row, text);
    }
}

// ---- editing the contents ---------------------------------------------------------

void TEditLookUpForm::contentChanged()
{
    // Every edit of the list ends here. Before any row is current the first one is taken;
    // ContentUpdate itself refuses it if the grid has no data rows.
    ContentUpdate(CurRow() < 1 ? 1 : CurRow());
    MarkModified();
}

void TEditLookUpForm::AddBtnClick()
{
    const orvik::LookUpField* f = ListField();
    if (Updating() || !f || !choice_ || DataRowCount() == 0)
        return;
    // For PLUs, index 0 is the no-PLU item and -1 means nothing is chosen; both are refused here
    // unless the model allows empty slots between entries.
    const int index = pluNameCb_->currentIndex();
    if (index <= 0 && !noPluItemAllowed())
        return;
    const QString boxText = pluNameCb_->Text();
    // The field has a fixed number of slots, so an entry beyond it would have no cell to go to.
    if (contentEdt_->count() >= f->Count) {
        common::ui::Beep();
    } else if (!boxText.isEmpty()) {
        if (f->Letter == 'I') {
            // The box index serves as the number, which holds only because the instruction list
            // has no lead row.
            insertEntry(boxText, std::to_string(index), {});
        } else {
            std::string code;
            if (index <= 0) {
                const int selected = contentEdt_->currentRow();
                // A gap must have an entry after it. insertEntry puts it below the selected entry,
                // so that one may not be the last: of 3 entries, only rows 0 and 1 will do. A gap
                // at the end would be taken for unused slots by DispListData and disappear.
                if (selected < 0 || selected >= contentEdt_->count() - 1) {
                    common::ui::Beep();
                    return;
                }
                code = "0";
            } else {
                // The box counts the no-PLU item as row 0, so its index must be turned into a row
                // of the job's own list.
                code = choice_->Source().Code(choice_->SourceRow(index));
            }
            QString text = boxText;
            std::string pattern;
            if (table_.Record == 7008) {
                // A single PLU in a combo is stored as a pattern too, namely its whole code. A gap
                // gets none, and ContentUpdate writes "0" for it.
                pattern = code == "0" ? std::string() : orvik::FillCode(code, codeWidth_);
                text = QString::fromStdString(code) + QStringLiteral("   ") + boxText;
            }
            insertEntry(text, code, pattern);
        }
    }
    contentChanged();
}

void TEditLookUpForm::DelBtnClick()
{
    const int selected = contentEdt_->currentRow();
    if (Updating() || selected < 0 || selected >= contentEdt_->count())
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete contentEdt_->takeItem(selected);
    // The entry that moves up into the row becomes the selection. After the last of 3 is deleted,
    // min(2, 1) selects row 1.
    if (contentEdt_->count() > 0)
        contentEdt_->setCurrentRow(std::min(selected, contentEdt_->count() - 1));
    contentChanged();
    // Focus returns to the list, so the Delete key can go on removing entries.
    contentEdt_->setFocus();
}

void TEditLookUpForm::UpBtnClick()
{
    if (Updating())
        return;
    const int selected = contentEdt_->currentRow();
    if (selected > 0 && selected < contentEdt_->count()) {
        // The same item is moved, not a copy, so its code and pattern go with it.
        QListWidgetItem* item = contentEdt_->takeItem(selected);
        contentEdt_->insertItem(selected - 1, item);
        contentEdt_->setCurrentRow(selected - 1);
    }
    contentChanged();
    contentEdt_->setFocus();
}

void TEditLookUpForm::DownBtnClick()
{
    if (Updating())
        return;
    const int selected = contentEdt_->currentRow();
    if (selected >= 0 && selected < contentEdt_->count() - 1) {
        QListWidgetItem* item = contentEdt_->takeItem(selected);
        // After the removal the entry below has moved up into this row, so one further puts the
        // item behind it: moving b in a, b, c leaves a, c, and b goes in at 2.
        contentEdt_->insertItem(selected + 1, item);
        contentEdt_->setCurrentRow(selected + 1);
    }
    contentChanged();
    contentEdt_->setFocus();
}

// ---- the pick-up dialog --------------------------------------------------------------

void TEditLookUpForm::PickUpBtnClick()
{
    const orvik::LookUpField* f = ListField();
    if (!f || !choice_)
        return;
    // The dialog gets copies of the same rows the box shows, in the same order, so a row number
    // there fits the box too.
    QStringList codes, names;
    const int rows = choice_->rowCount();
    codes.reserve(rows);
    names.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        codes << choice_->CodeText(r);
        names << choice_->NameText(r);
    }
    // 1 for PLUs, 2 for cooking instructions; PickUpExecute tells the same two kinds apart.
    const int kind = f->Letter == 'I' ? 2 : 1;
    // The window is the parent, but the pointer still deletes the dialog on return, so dialogs do
    // not pile up until the window closes.
    std::unique_ptr<orvik::TPickupForm> form(orvik::TPickupForm::CreatePickup(this, EdfFile(), ClassName(), kind));
    if (kind == 1) {
        form->SetColumnItems(2, codes, controls::taCenter);
        form->SetColumnItems(3, names, controls::taLeftJustify);
        form->SetColumnNumbers(1, controls::taCenter);
        form->SetColumnTitle(1, Text({10, 181, 3, "No"}));
        form->SetColumnTitle(2, Text({10, 181, 4, "Code"}));
        form->SetColumnTitle(3, Text({10, 181, 5, "Name"}));
        // Starts on the row chosen in the box, in the name column. With nothing chosen the index
        // is -1, which becomes row 0.
        form->SetCurrentCell(std::max(0, pluNameCb_->currentIndex()), 3);
    } else {
        // Instructions have no code column, so the name moves to column 2.
        form->SetColumnItems(2, names, controls::taLeftJustify);
        form->SetColumnNumbers(1, controls::taCenter);
        form->SetColumnTitle(1, Text({10, 181, 3, "No"}));
        form->SetColumnTitle(2, Text({10, 181, 5, "Name"}));
        form->SetCurrentCell(std::max(0, pluNameCb_->currentIndex()), 2);
    }
    form->FitLastColumn();
    form->exec();
}

void TEditLookUpForm::PickUpExecute(int kind, const QString& row)
{
    // The first cell is the row number counted from 1, so "3,000012,Tea" selects index 2 in the
    // box.
    const QStringList cells = controls::SplitCommaText(row);
    bool ok = false;
    int number = cells.isEmpty() ? 0 : cells.front().trimmed().toInt(&ok);
    // A PLU row without a usable number is ignored, while an instruction row without one falls
    // back to the first item.
    if (kind == 1 && (!ok || number <= 0))
        return;
    if (kind == 2 && !ok)
        number = 1;
    pluNameCb_->setCurrentIndex(number - 1);
    // Adds through the button's own handler, so the tests for a full list and for the no-PLU item
    // hold for picked rows as well.
    AddBtnClick();
}

// ---- combo ranges --------------------------------------------------------------------

void TEditLookUpForm::RangeBtnClick()
{
    // Tested before the keypad opens, so nobody keys in a pattern that cannot be added.
    if (contentEdt_->count() >= kComboEntries) {
        DialogService::information(this, windowTitle(), QStringLiteral("Contents is Full"));
        return;
    }
    const std::string pattern = TEditCBRangeForm::Run(this);
    if (!pattern.empty())
        RangeUpdata(pattern);
}

void TEditLookUpForm::RangeUpdata(const std::string& pattern)
{
    // Tested again, as this method can also be reached without the button's check.
    if (contentEdt_->count() >= kComboEntries || !choice_)
        return;
    const std::string filled = orvik::FillCode(pattern, codeWidth_);
    const orvik::PatternMatch m = orvik::SearchPattern(filled, codeWidth_, choice_->Source().CodeIndex());
    // A pattern that matches none of the job's PLUs is refused when entered, although one already
    // in a record is kept.
    if (!m.Found) {
        DialogService::information(this, windowTitle(), QStringLiteral("PLU not found"));
        return;
    }
    // Only the text shown loses its zeros: "000120" reads as "PLU 120", and a code of zeros as
    // "PLU 0". The item keeps the full code and the filled pattern, and the pattern is what is
    // written.
    const size_t first = m.Code.find_first_not_of('0');
    const std::string value = first == std::string::npos ? "0" : m.Code.substr(first);
    insertEntry(QString::fromStdString(filled) + QStringLiteral("   PLU ") + QString::fromStdString(value), m.Code,
                filled);
    contentChanged();
}

// ---- activation --------------------------------------------------------------------------

void TEditLookUpForm::FormActivate()
{
    // No list field was found, so there are no contents to refresh.
    if (!choice_)
        return;
    // The box keeps its PLU by code through the refill (KeepChoiceOf).
    if (choice_->Source().Refresh() && pluNameCb_->model() != choice_ && choice_->rowCount() > 0) {
        // Reached when the list was empty while the window was built and has rows now. Index 0
        // gives the box a defined choice.
        pluNameCb_->SetSharedModel(choice_);
        pluNameCb_->setModelColumn(1);
        pluNameCb_->setCurrentIndex(0);
    }
    // Names may have changed with the refresh, so the entries are built again from the cells. The
    // mark keeps this from counting as an edit.
    UpdatingScope scope(*this);
    DispListData();
}

}  // namespace editors
