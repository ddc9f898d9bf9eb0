// The touch editor's smaller tools around the key panel: the pick-up dialog
// and its rows coming back, macro steps, copying a PLU name into a caption,
// the look-up items with their names and flag pages, the table-plan number
// edits and the refresh when the window becomes active.
#include "editors/keyboard/keylistmodel.h"
#include "editors/touch/touchform.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"
#include "app/core/presetline.h"
#include "app/dialogs/pickupform.h"
#include "common/codepage.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"
#include "controls/commatext.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/frame/editorframe.h"
#include "editors/touch/btnimageform.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace touch {

using editors::Text;

namespace {

QString decoded(const std::string &s) { return common::DecodeText(s); }

// Copies the entries in index order, so row r of the copy is combo index r. The pick-up dialog
// relies on this when it turns a row number back into an index.
QStringList itemsOf(const QComboBox *cb)
{
    QStringList items;
    items.reserve(cb->count());
    for (int i = 0; i < cb->count(); ++i)
        items << cb->itemText(i);
    return items;
}

// Delete released on the macro step list runs the Del button.
class DeleteKeyFilter : public QObject {
public:
    DeleteKeyFilter(TEditTouchTovelForm &form, QObject *parent) : QObject(parent), form_(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type is tested first because the cast to QKeyEvent is valid for key events alone.
        // The event is not consumed here, so the list still gets its own key handling.
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete)
            form_.DelBtnClick();
        return QObject::eventFilter(watched, event);
    }

private:
    TEditTouchTovelForm &form_;
};

} // namespace

// Needs the panels, their grid layouts and the remaining buttons and combos to exist already: the
// layouts are cast without a check and the widgets are connected directly.
void TEditTouchTovelForm::BuildPickups(QVBoxLayout *left)
{
    pickUpBtn_ = new QPushButton(arrangePanel_);
    pickUpBtn_->setObjectName(QStringLiteral("PickUpBtn"));
    pickUpBtn_->setText(Text({0, 1, 18, "&Pickup"}));
    static_cast<QGridLayout *>(arrangePanel_->layout())->addWidget(pickUpBtn_, 3, 0, 1, 2);
    lkPLUCbPickUp_ = new QPushButton(lookUpPanel_);
    lkPLUCbPickUp_->setObjectName(QStringLiteral("LkPLUCbPickUp"));
    lkPLUCbPickUp_->setText(QStringLiteral("..."));
    lkPLUCbPickUp_->setAccessibleName(QStringLiteral("Pick Look-up item"));
    static_cast<QGridLayout *>(lookUpPanel_->layout())->addWidget(lkPLUCbPickUp_, 0, 2);
    // The list is the filter's parent, so the filter is deleted together with the list it watches.
    argRgtLbx_->installEventFilter(new DeleteKeyFilter(*this, argRgtLbx_));

    // The number is the kind of pick-up. OpenPickup uses it to choose the columns and
    // PickUpExecute to choose what a returned row means, so the two switches must agree.
    connect(pickUpBtn_, &QPushButton::clicked, this, [this] { OpenPickup(1); });
    connect(pluPickUpBtn_, &QPushButton::clicked, this, [this] { OpenPickup(4); });
    connect(btnCbPickUpBtn_, &QPushButton::clicked, this, [this] { OpenPickup(5); });
    connect(clerkPickUpBtn_, &QPushButton::clicked, this, [this] { OpenPickup(6); });
    connect(lkPLUPickUpBtn_, &QPushButton::clicked, this, [this] { OpenPickup(7); });
    connect(lkPLUCbPickUp_, &QPushButton::clicked, this, [this] { OpenPickup(8); });
    // activated fires for a choice made by the user, not for setCurrentIndex. Code that sets an
    // index therefore has to call the change handler itself.
    connect(lkPluCb2_, &QComboBox::activated, this, [this] { LkPluCb2Change(); });
    connect(gBtnImgPBtn_, &QPushButton::clicked, this, [this] { GBtnImgPBtnClick(); });
    connect(gPosBtn_, &QPushButton::clicked, this, [this] { GPosBtnClick(); });
    connect(cvtBtn_, &QPushButton::clicked, this, [this] { CvtBtnClick(); });
    connect(lkupScrCopyBtn_, &QPushButton::clicked, this, [this] { LkupScrCopyBtnClick(); });
    lkupScrCopyBtn_->setText(QStringLiteral("Copy"));
    connect(pluNameCopyBtn_, &QPushButton::clicked, this, [this] { Plu_NameCopyBtnClick(); });
    connect(lkPLUNoCb_, &QComboBox::activated, this, [this] { LkPluNoCbChange(); });
    connect(lkPLUNameCb_, &QComboBox::activated, this, [this] { LkPluNameCbChange(); });
    // Earlier connections of this signal to the form are dropped first, so that one choice does
    // not run an older handler as well as LkPLUCbChange.
    disconnect(lkPLUCb_, &QComboBox::activated, this, nullptr);
    connect(lkPLUCb_, &QComboBox::activated, this, [this] { LkPLUCbChange(); });

    // The look-up item's name and flag pages.
    lkTabs_ = new QTabWidget(lookUpPanel_);
    lkTabs_->setObjectName(QStringLiteral("LookUpTabs"));
    setupPage_ = new QWidget(lkTabs_);
    setupPage_->setObjectName(QStringLiteral("Setup"));
    auto *setup = new QVBoxLayout(setupPage_);
    captionLb_ = new QLabel(setupPage_);
    captionLb_->setObjectName(QStringLiteral("CaptionLb"));
    captionEdt_ = new controls::TEcrNameEdit(setupPage_);
    captionEdt_->setObjectName(QStringLiteral("CaptionEdt"));
    setup->addWidget(captionLb_);
    setup->addWidget(captionEdt_);
    captionLb_->setBuddy(captionEdt_);
    setup->addStretch(1);
    flagPage_ = new QWidget(lkTabs_);
    flagPage_->setObjectName(QStringLiteral("Flag"));
    auto *flag = new QVBoxLayout(flagPage_);
    flagPanel_ = new QTabBar(flagPage_);
    flagPanel_->setObjectName(QStringLiteral("FlagPanel"));
    for (int i = 1; i <= 5; ++i)
        flagPanel_->addTab(QStringLiteral("LUPF-%1").arg(i));
    clkFlag_ = new QListWidget(flagPage_);
    clkFlag_->setObjectName(QStringLiteral("ClkFlag"));
    clkFlag_->setAccessibleName(QStringLiteral("Flag"));
    // Eight boxes, rows 0 to 7, stand for the eight bits of one flag byte. DispFlagData and
    // ClkFlagClickCheck index them by row, so the count and order must stay.
    for (char c = 'a'; c <= 'h'; ++c) {
        auto *item = new QListWidgetItem(QStringLiteral("%1.").arg(QLatin1Char(c)), clkFlag_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    flag->addWidget(flagPanel_);
    flag->addWidget(clkFlag_);
    lkTabs_->addTab(setupPage_, Text({10, 150, 3, "Setup"}));
    lkTabs_->addTab(flagPage_, Text({10, 150, 4, "Flag"}));
    captionLb_->setText(Text({10, 150, 5, "&Name"}));
    static_cast<QGridLayout *>(lookUpPanel_->layout())->addWidget(lkTabs_, 4, 0, 1, 3);
    captionEdt_->Filter = [](std::string &text, int &caret) { return orvik::FilterEcrText(text, caret); };
    captionEdt_->OnChange = [this] { CaptionEdtChange(); };
    // Tab indexes start at 0 and pages at 1, hence i + 1. The connection comes after the tabs are
    // added because adding the first tab emits currentChanged, at a time when clkFlag_ did not
    // exist yet.
    connect(flagPanel_, &QTabBar::currentChanged, this, [this](int i) { DispFlagData(i + 1); });
    // Connected after the boxes were given their check states, so building them does not count as
    // ticking.
    connect(clkFlag_, &QListWidget::itemChanged, this, [this](QListWidgetItem *box) { ClkFlagClickCheck(box); });

    // Table-plan numbers: no decimals, both change events to one handler.
    struct Edit {
        controls::TVornNumericEdit *edit;
        int max, digits, which;
    };
    // The last number tells TableNumberChanged which edit spoke: 0 table, 1 seat, 2 group. The
    // maximum matches the digit count, 999 for three digits and 99 for two.
    for (const Edit &e : {Edit{tableNumEdt_, 999, 3, 0}, Edit{seatNumEdt_, 99, 2, 1}, Edit{groupNumEdt_, 99, 2, 2}}) {
        e.edit->setDecimals(0);
        e.edit->setMaxLength(e.digits);
        e.edit->setMaxValue(e.max);
        e.edit->setMinValue(0);
        // Copied to a local so the callbacks capture a plain value; e refers to an entry of a
        // temporary list that is gone after the loop.
        const int which = e.which;
        e.edit->OnChange = [this, which] { TableNumberChanged(which); };
        e.edit->OnValidChange = [this, which] { TableNumberChanged(which); };
    }
    (void)left;
}

// ---- pick-ups ----------------------------------------------------------------------------------------

void TEditTouchTovelForm::OpenPickup(int kind)
{
    // While gridLetterTyped_ is set, this request is used up by clearing the flag and handing the
    // focus back to the grid, and no dialog opens. Plu_NameCopyBtnClick has the same guard.
    if (kind == 7 && gridLetterTyped_) {
        gridLetterTyped_ = false;
        keyNameGrid_->setFocus();
        return;
    }
    // The unique_ptr deletes the dialog when this method ends; being destroyed, it also removes
    // itself from its Qt parent, so it is not deleted twice.
    std::unique_ptr<orvik::TPickupForm> form(orvik::TPickupForm::CreatePickup(this, EdfFile(), ClassName(), kind));
    const QString no = Text({10, 181, 3, "No"}), code = Text({10, 181, 4, "Code"}), name = Text({10, 181, 5, "Name"});
    form->SetColumnTitle(1, no);
    switch (kind) {
    case 1: {
        QStringList numbers, texts;
        for (const auto &[t, n] : st_->MacroNameList) {
            // Codes are shown as four upper-case hex digits, so 26 appears as 001A. PickUpExecute
            // reads the cell back in base 16, and both sides must keep the same base.
            numbers << QStringLiteral("%1").arg(n, 4, 16, QLatin1Char('0')).toUpper();
            texts << decoded(t);
        }
        form->SetColumnItems(2, numbers, controls::taCenter);
        form->SetColumnItems(3, texts, controls::taLeftJustify);
        form->SetColumnTitle(2, code);
        form->SetColumnTitle(3, name);
        form->SetCurrentCell(0, 3);
        break;
    }
    case 4:
        // mid(1) leaves out the first entry of both combos, so dialog row 0 is combo index 1. The
        // start row is therefore currentIndex() - 1, held at 0 when the first entry or nothing is
        // selected.
        form->SetColumnItems(2, itemsOf(pluNoCb_).mid(1), controls::taCenter);
        form->SetColumnItems(3, itemsOf(pluNameCb_).mid(1), controls::taLeftJustify);
        form->SetColumnTitle(2, code);
        form->SetColumnTitle(3, name);
        form->SetCurrentCell(std::max(0, pluNoCb_->currentIndex() - 1), 3);
        break;
    case 6:
        // The rows come from the name combo but the index from the number combo, which works as
        // long as both list the clerks in the same order.
        form->SetColumnItems(2, itemsOf(clerkNameCb_), controls::taLeftJustify);
        form->SetColumnTitle(2, name);
        form->SetCurrentCell(std::max(0, clerkNoCb_->currentIndex()), 2);
        break;
    case 7:
        // Unlike kind 4, the first entry is offered here too, so rows and combo indexes match
        // without a shift.
        form->SetColumnItems(2, itemsOf(lkPLUNoCb_), controls::taCenter);
        form->SetColumnItems(3, itemsOf(lkPLUNameCb_), controls::taLeftJustify);
        form->SetColumnTitle(2, code);
        form->SetColumnTitle(3, name);
        form->SetCurrentCell(std::max(0, lkPLUNoCb_->currentIndex()), 3);
        break;
    case 8:
        form->SetColumnItems(2, itemsOf(lkPLUCb_), controls::taLeftJustify);
        form->SetColumnTitle(2, name);
        form->SetCurrentCell(std::max(0, lkPLUCb_->currentIndex()), 2);
        break;
    default:   // 5: the key names
        form->SetColumnItems(2, itemsOf(keyNameCb_), controls::taLeftJustify);
        form->SetColumnTitle(2, name);
        form->SetCurrentCell(std::max(0, keyNameCb_->currentIndex()), 2);
        break;
    }
    // Numbered once the rows exist.
    form->SetColumnNumbers(1, controls::taCenter);
    form->FitLastColumn();
    // Blocks until the dialog closes. PickUpExecute ends it with accept() for an accepted row, but
    // leaves it open after a macro step or a failed search.
    form->exec();
}

void TEditTouchTovelForm::PickUpExecute(int kind, const QString &row)
{
    // The row arrives as comma text in column order: the row number first, then the code or name.
    // For kind 4, for example, 3,0012,Cola gives "0012" as the second cell.
    const QStringList cells = controls::SplitCommaText(row);
    // Row numbers start at 1, so callers subtract 1 to get a combo index. A missing or unreadable
    // number counts as 1 and thus selects the first entry.
    auto number = [&cells] {
        bool ok = false;
        const int n = cells.isEmpty() ? 1 : cells.front().trimmed().toInt(&ok);
        return ok ? n : 1;
    };
    auto close = [] {
        if (orvik::PickupForm)
            orvik::PickupForm->accept();
    };
    const QString second = cells.size() > 1 ? cells[1] : QString();
    switch (kind) {
    case 0: return;
    case 1: {
        bool ok = false;
        // "001A" becomes 26. Text that is not hex becomes 0, which AddMacro refuses with a beep.
        const int n = second.trimmed().toInt(&ok, 16);
        AddMacro(ok ? n : 0);   // the dialog stays open
        return;
    }
    case 4: {
        // Searched by its text, because the dialog left out combo index 0 and its row numbers are
        // one lower than the index. Both a missing text (-1) and the left-out first entry (0) are
        // refused, and the dialog stays open.
        const int i = pluNoCb_->findText(second, Qt::MatchExactly);
        if (i <= 0) {
            common::ui::Beep();
            return;
        }
        pluNoCb_->setCurrentIndex(i);
        // Setting the index does not emit activated, so the handler is called here to apply the
        // choice.
        PluNoCbChange();
        close();
        return;
    }
    case 6:
        clerkNoCb_->setCurrentIndex(number() - 1);
        ClerkNoCbChange();
        close();
        return;
    case 7: {
        const int i = lkPLUNoCb_->findText(second, Qt::MatchExactly);
        // Index 0 is a valid choice for this combo, so only a text that was not found is refused.
        if (i < 0) {
            common::ui::Beep();
            return;
        }
        lkPLUNoCb_->setCurrentIndex(i);
        LkPluNoCbChange();
        close();
        return;
    }
    case 8:
        lkPLUCb_->setCurrentIndex(number() - 1);
        LkPLUCbChange();
        close();
        return;
    default:   // 2, 3 and 5: a key name
        keyNameCb_->setCurrentIndex(number() - 1);
        KeyNameCbChange();
        close();
        return;
    }
}

// ---- macro steps and captions ------------------------------------------------------------------------

void TEditTouchTovelForm::AddMacro(int n)
{
    const TouchEditorState &st = *st_;
    QString text;
    // Kept apart from the text so that a macro with an empty name still counts as found.
    bool known = false;
    for (const auto &[t, number] : st.MacroNameList)
        if (number == n) {
            text = decoded(t);
            known = true;
            break;
        }
    // Codes 0 and 255, codes without a name entry and a list already holding MacroSteps steps are
    // refused before anything is changed.
    if (n == 0 || n == 255 || !known || argRgtLbx_->count() >= st.MacroSteps) {
        common::ui::Beep();
        return;
    }
    auto *item = new QListWidgetItem(text);
    // A new step goes after the current one: with row 2 current it lands at row 3. An empty list
    // gives 0; a filled list without a current row gives 1, since -1 is raised to 0 first.
    const int at = argRgtLbx_->count() == 0 ? 0 : std::max(0, argRgtLbx_->currentRow()) + 1;
    argRgtLbx_->insertItem(at, item);
    argRgtLbx_->clearSelection();
    // The new step becomes current, so several picks in a row from the open dialog line up in the
    // order they were picked.
    argRgtLbx_->setCurrentItem(item);
    item->setSelected(true);
    // Must follow the insertion, so that the list already contains the new step.
    StoreArgList();
}

void TEditTouchTovelForm::Plu_NameCopyBtnClick()
{
    if (gridLetterTyped_) {
        gridLetterTyped_ = false;
        keyNameGrid_->setFocus();
        return;
    }
    const TouchEditorState &st = *st_;
    // Held as encoded bytes, because CaptionLength, the comparison and the trimming below all
    // count bytes and not characters.
    std::string source;
    switch (st.ScreenType) {
    case Reg:
    case Reg2: source = common::EncodeText(pluNameCb_->currentText()); break;
    case Condiment:
    case LookUp: source = common::EncodeText(lkPLUNameCb_->currentText()); break;
    case LookUp2:
        if (keyNameCb_->currentIndex() >= 0 && keyTypeCb_->currentIndex() == 1)
            if (const TBtnData *b = st.LkupPluKeyList.BtnDataItem(keyNameCb_->currentData().toInt())) {
                // The part after the first blank is taken, so "12 Ice Tea" gives "Ice Tea". A name
                // without a blank gives an empty source.
                const size_t blank = b->ListName.find(' ');
                source = blank == std::string::npos ? std::string() : b->ListName.substr(blank + 1);
            }
        break;
    default: break;
    }
    const size_t length = size_t(std::max(0, st.CaptionLength));
    if (source.size() > length)
        source.resize(length);
    // Both sides are padded with blanks to at least CaptionLength before comparing. With a length
    // of 6, "Cola" and "Cola  " are equal, and the caption is left untouched.
    std::string a = source, b = btnCapEdit_->Bytes();
    a.resize(std::max(a.size(), length), ' ');
    b.resize(std::max(b.size(), length), ' ');
    if (a == b)
        return;
    const orvik::JobState &js = orvik::jobState();
    // Trailing blanks are removed one by one. In KanjiMode 99 the loop stops when the blank
    // follows DoubleWidthChar, which itself follows a byte above 163 and a byte above 63; that
    // blank is kept. The uint8_t casts matter because bytes above 127 can be negative as plain
    // char.
    while (!source.empty() && source.back() == ' ') {
        const size_t n = source.size();
        if (js.KanjiMode == 99 && n >= 4 && uint8_t(source[n - 4]) > 163 && uint8_t(source[n - 3]) > 63 &&
            source[n - 2] == js.DoubleWidthChar)
            break;
        source.pop_back();
    }
    btnCapEdit_->setBytes(source);
    // The caret is counted in bytes too, so this puts it at the end of the text.
    btnCapEdit_->setCaretByte(int(source.size()));
    BtnCapEditChange();
}

// ---- look-up items --------------------------------------------------------------------------------------

void TEditTouchTovelForm::LkPluNoCbChange()
{
    // The two combos are parallel, so the index is copied and the name handler does the storing.
    // Either combo thus ends in the same code path.
    lkPLUNameCb_->setCurrentIndex(lkPLUNoCb_->currentIndex());
    LkPluNameCbChange();
}

void TEditTouchTovelForm::LkPluNameCbChange()
{
    TouchEditorState &st = *st_;
    lkPLUNoCb_->setCurrentIndex(lkPLUNameCb_->currentIndex());
    lkPLUNoCb_->setToolTip(lkPLUNameCb_->currentText());
    lkPLUNameCb_->setToolTip(lkPLUNameCb_->currentText());
    // A missing item or a cell outside its Items stores nothing, but the displays below are
    // refreshed all the same.
    TLookUpPLUData *item = st.LookUpPluList.ItemAt(st.LookUpItem);
    const int p = st.LookUpXYToCnt(st.SelCol, st.SelRow);
    if (item && p >= 0 && p < int(item->Items.size())) {
        const auto *codes = dynamic_cast<const keyboard::JobListModel *>(lkPLUNoCb_->model());
        // The code is taken from the model's bytes and not from the shown text. Index 0, no
        // selection or another kind of model gives an empty code, so choosing the first entry
        // clears the cell.
        std::string code = codes && lkPLUNoCb_->currentIndex() > 0 ? codes->bytes(lkPLUNoCb_->currentIndex())
                                                                   : std::string();
        common::StripNumberText(code, '.');
        item->Items[size_t(p)] = code;
        st.Modified = true;
    }
    NameDispUpdate(st.SelCol, st.SelRow);
    DispKeyNumCh();
    ImgEdtUpdate(st.SelCol, st.SelRow);
}

void TEditTouchTovelForm::LkPLUCbChange()
{
    if (updating_)
        return;
    TouchEditorState &st = *st_;
    updating_ = true;
    // No selection (-1) is treated as item 0.
    st.LookUpItem = std::max(0, lkPLUCb_->currentIndex());
    const TLookUpPLUData *item = st.LookUpPluList.GetItem(st.LookUpItem);
    // The fields of the key record decide what is loaded: F brings up the flag page, N the name. A
    // record without one of them leaves that control as it was.
    for (const orvik::ParaField &f : st.KeyRecordFields) {
        if (f.Letter == 'F') {
            // Pages start at 1, so 0 matches none of them and makes DispFlagData read the box
            // texts again even if the same page is shown.
            flagPageShown_ = 0;
            DispFlagData(flagPanel_->currentIndex() + 1);
        } else if (f.Letter == 'N') {
            captionEdt_->setBytes(item ? item->Name : std::string());
        }
    }
    updating_ = false;
    if (image_)
        image_->updateCanvas();
    KeyListDisplay(st.SelCol, st.SelRow);
    ImgEdtUpdate(st.SelCol, st.SelRow);
}

void TEditTouchTovelForm::CaptionEdtChange()
{
    // LkPLUCbChange sets updating_ while it loads this edit, so loading a name is not taken for
    // typing and does not mark the data as modified.
    if (updating_)
        return;
    TouchEditorState &st = *st_;
    TLookUpPLUData *item = st.LookUpPluList.ItemAt(st.LookUpItem);
    if (!item)
        return;
    // The edit has filtered the text already (with its beep).
    item->Name = captionEdt_->Bytes();
    const bool was = updating_;
    updating_ = true;
    const int at = lkPLUCb_->currentIndex();
    if (at >= 0) {
        // The entry is renamed in place, so the combo shows the new name while its index still
        // points to the same look-up item.
        lkPLUCb_->setItemText(at, decoded(item->Name));
        lkPLUCb_->setCurrentIndex(at);
    }
    updating_ = was;
    st.Modified = true;
}

void TEditTouchTovelForm::DispFlagData(int page)
{
    TouchEditorState &st = *st_;
    if (page < 1)
        return;
    // Showing a page stores nothing: the boxes' new texts and ticks change items of the list.
    const bool was = updating_;
    updating_ = true;
    // Box texts depend on the page alone, so they are read again when the page changes and not for
    // another item on the same page. Other record types keep the plain letters.
    if (page != flagPageShown_ && st.KeyRecord == 7004) {
        const std::string pad = orvik::PadPathOf(orvik::jobState().ParaPath);
        if (!pad.empty() && QFile::exists(QFile::decodeName(QByteArray::fromStdString(pad)))) {
            const std::vector<std::string> lines = orvik::ReadPadSection(pad, "#220");
            QString hint;
            for (int i = 0; i < 9; ++i) {
                const size_t at = size_t(9 * (page - 1) + i);
                const std::string line = at < lines.size() ? lines[at] : std::string();
                // The heading has its comment stripped and goes into the tooltip alone; box texts
                // are used as they are.
                const QString text = decoded(i == 0 ? orvik::StripComment(line) : line);
                if (i >= 1)
                    clkFlag_->item(i - 1)->setText(text);
                hint += text + QStringLiteral("\r\n");
            }
            clkFlag_->setToolTip(hint);
        }
    }
    flagPageShown_ = page;
    const TLookUpPLUData *item = st.LookUpPluList.GetItem(st.LookUpItem);
    // An item may hold fewer flag bytes than there are pages; a missing byte shows as all boxes
    // unticked.
    const int flags = item && page - 1 < int(item->Flags.size()) ? item->Flags[size_t(page - 1)] : 0;
    // The first box is the highest bit: a value of 129 (128 + 1) ticks a and h.
    for (int box = 0; box < 8; ++box)
        clkFlag_->item(box)->setCheckState((flags >> (7 - box)) & 1 ? Qt::Checked : Qt::Unchecked);
    // Put back to its former value instead of false, because LkPLUCbChange calls this in the
    // middle of its own update and still needs the guard afterwards.
    updating_ = was;
}

// A tick stores its own bit of the current page's flag byte (box 1 is bit 7).
void TEditTouchTovelForm::ClkFlagClickCheck(QListWidgetItem *box)
{
    if (updating_)
        return;
    TouchEditorState &st = *st_;
    TLookUpPLUData *item = st.LookUpPluList.ItemAt(st.LookUpItem);
    const int page = flagPanel_->currentIndex();
    const int row = box ? clkFlag_->row(box) : -1;
    if (!item || page < 0 || row < 0 || row > 7)
        return;
    // The list grows when a tick needs it: with one byte stored and page index 2, it becomes three
    // bytes and the new ones start at 0.
    if (int(item->Flags.size()) <= page)
        item->Flags.resize(size_t(page + 1), 0);
    // For box c, row 2, this is 1 << 5, or 32.
    const int bit = 1 << (7 - row);
    const int before = item->Flags[size_t(page)];
    const int after = box->checkState() == Qt::Checked ? before | bit : before & ~bit;
    // itemChanged also reports changes other than ticks, so an unchanged byte must not set
    // Modified.
    if (after == before)
        return;
    item->Flags[size_t(page)] = after;
    st.Modified = true;
}

// ---- table-plan numbers ------------------------------------------------------------------------------------

void TEditTouchTovelForm::TableNumberChanged(int which)
{
    TouchEditorState &st = *st_;
    // The setText calls below can fire these same callbacks, and updating_ stops them here. Key
    // types above index 0 do not take table numbers.
    if (updating_ || st.ScreenType != TablePlan || keyTypeCb_->currentIndex() > 0)
        return;
    controls::TVornNumericEdit *edit = which == 0 ? tableNumEdt_ : which == 1 ? seatNumEdt_ : groupNumEdt_;
    std::string text = edit->text().trimmed().toStdString();
    if (text.empty())
        text.assign(1, '0');   // an empty edit reads as 0 (GCC 12 sees a false overlap in = "0")
    st.KeyTypeIndex = 0;
    // The state takes the number and returns the text to show, which may differ from what was
    // typed.
    const std::string shown = which == 0   ? st.TableNumEdtChange(text)
                              : which == 1 ? st.SeatNumEdtChange(text)
                                           : st.GroupNumEdtChange(text);
    updating_ = true;
    // The text is written back when the state changed it, which spares the table and seat edits a
    // needless rewrite while typing. The group edit is written each time.
    if (shown != text || which == 2)
        edit->setText(QString::fromStdString(shown));
    // A table number of 0 resets the other two edits as well. Because updating_ is set, their
    // callbacks return without storing anything.
    if (which == 0 && shown == "0" && text == "0") {
        seatNumEdt_->setText(QStringLiteral("0"));
        groupNumEdt_->setText(QStringLiteral("0"));
    }
    updating_ = false;
    if (image_)
        image_->updateCanvas();
    DspPreImg(st.SelCol, st.SelRow);
}

void TEditTouchTovelForm::DispNumberToEditBox()
{
    // The table edit stands for all three: without it nothing is read or shown.
    if (!tableNumEdt_)
        return;
    std::string table, seat, group;
    st_->DispNumberToEditBox(table, seat, group);
    // The former value is restored at the end, so a caller that is in the middle of an update
    // keeps its guard.
    const bool was = updating_;
    updating_ = true;
    tableNumEdt_->setText(QString::fromStdString(table));
    seatNumEdt_->setText(QString::fromStdString(seat));
    groupNumEdt_->setText(QString::fromStdString(group));
    updating_ = was;
}

// ---- image links -------------------------------------------------------------------------------------------

void TEditTouchTovelForm::GBtnImgPBtnClick()
{
    TouchEditorState &st = *st_;
    const TBtnData *b = st.NumToPKeyImgDat(st.SelCol, st.SelRow);
    if (!b)
        return;
    // Stays set while the dialog runs, so FormActivate returns early if the window becomes active
    // meanwhile and does not refill the combos under it.
    updating_ = true;
    auto &lists = orvik::jobTables().Lists;
    // The job's shared lists are filled from this editor's lists before the dialog opens.
    lists.GButtonList3.items = st.ImageBackList;
    lists.GButtonList4.items = st.ImageAlignList;
    editors::TEditBtnImageForm::Execute(this, 1, b->ImageNo);
    // The image number comes back through the job state, so it must be read after Execute returns.
    st.LinkImage(st.SelCol, st.SelRow, orvik::jobState().BtnImageNo2);
    updating_ = false;
    DspPreImg(st.SelCol, st.SelRow);
    if (image_)
        image_->updateCanvas();
}

void TEditTouchTovelForm::PreImgDblClick()
{
    // A double click on the preview follows the button's own state, so it does nothing while the
    // button is hidden or disabled.
    if (gBtnImgPBtn_->isVisible() && gBtnImgPBtn_->isEnabled())
        GBtnImgPBtnClick();
}

void TEditTouchTovelForm::GPosBtnClick()
{
    st_->ToggleImageAlign();
    DspPreImg(st_->SelCol, st_->SelRow);
    if (image_)
        image_->updateCanvas();
}

// ---- activation --------------------------------------------------------------------------------------------

void TEditTouchTovelForm::FormActivate()
{
    // Activation can arrive during an update or while the form is closing; refilling the combos
    // then would disturb the running work.
    if (updating_ || closing_ || closed_)
        return;
    TouchEditorState &st = *st_;
    const auto &lists = orvik::jobTables().Lists;
    if (st.ScreenType == Reg || st.ScreenType == Reg2 || st.ScreenType == LookUp2) {
        updating_ = true;
        // The boxes read the job's lists through their models: a reset shows the lists as they are now.
        for (QComboBox *cb : {pluNoCb_, pluNameCb_, clerkNoCb_, clerkNameCb_}) {
            // Reloading the model resets the combo's selection, so the index is saved and put
            // back, held to the last row. Index 12 in a list that shrank to 10 rows becomes 9; an
            // empty list gives -1, no selection.
            const int keep = cb->currentIndex();
            if (auto *m = dynamic_cast<keyboard::JobListModel *>(cb->model()))
                m->Reload();
            cb->setCurrentIndex(std::min(keep, cb->count() - 1));
        }
        pluNoCb_->setToolTip(pluNameCb_->currentText());
        pluNameCb_->setToolTip(pluNameCb_->currentText());
        if (st.ScreenType != LookUp2)
            pluCdNameEdt2_->setText(pluNoCb_->currentText() + QStringLiteral(" ") + pluNameCb_->currentText());
        for (int i = 0; i < st.LookUpKeyBtnList.BtnDataCount(); ++i)
            if (TBtnData *b = st.LookUpKeyBtnList.BtnDataItem(i)) {
                // Entry 0 of the list is skipped: the code equal to LookUpKeyBase takes entry 1
                // and base + 4 takes entry 5. A negative result turns into a huge size_t and fails
                // the bounds test, so the key keeps its old name.
                const size_t at = size_t(b->Code - st.LookUpKeyBase + 1);
                if (at < lists.LookUpPluNameList.items.size())
                    b->ListName = lists.LookUpPluNameList.items[at];
            }
        for (int i = 0; i < st.CookingKeyBtnList.BtnDataCount(); ++i)
            if (TBtnData *b = st.CookingKeyBtnList.BtnDataItem(i)) {
                // Same mapping as for the look-up keys, counted from CookingKeyBase.
                const size_t at = size_t(b->Code - st.CookingKeyBase + 1);
                if (at < lists.CookingList.items.size())
                    b->ListName = lists.CookingList.items[at];
            }
        FillMenuNames(true);
        FillFilterCombos(true);
        const int type = keyTypeCb_->currentIndex();
        if (type == 2 || type == 3) {
            // The key names are filled again after the ListName updates above, and the selected
            // index is kept within the new count.
            const int keep = keyNameCb_->currentIndex();
            FillKeyNames(type);
            keyNameCb_->setCurrentIndex(std::min(keep, keyNameCb_->count() - 1));
        }
        updating_ = false;
    }
    if (image_)
        image_->updateCanvas();
    // In AddMode the image is redrawn but the name and image edits are left as they are.
    if (!st.AddMode) {
        NameDispUpdate(st.SelCol, st.SelRow);
        ImgEdtUpdate(st.SelCol, st.SelRow);
    }
}

} // namespace touch
