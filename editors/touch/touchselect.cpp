// The touch editor's selectors and the panel of the selected key: the key-type
// and key-name selectors, PLU per menu page, clerk and media boxes, macro steps,
// the caption, large-font and colour buttons, the size buttons and the layout
// file dialogs. Every edit goes through the touch state, which sets the change flags.
#include "editors/keyboard/keylistmodel.h"
#include "editors/touch/touchform.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"
#include "app/helpsystem.h"
#include "common/codepage.h"
#include "common/ui/dialogservice.h"
#include "common/ui/errorbox.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/frame/editorframe.h"
#include "editors/touch/gbuttonpaint.h"
#include "editors/touch/touchpreview.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "editors/touch/touchpanel_p.h"
namespace touch {

using common::ui::DialogService;
using editors::Text;
using keyboard::JobListModel;

using namespace panel;

// ---- the selectors ------------------------------------------------------------------------------

int TEditTouchTovelForm::KeyTypeOf(int key) const
{
    // The number returned is the type index shared by keyTypeCb_, keyTypeList_ and KeyTypeListOf.
    // The ranges are tested in this order and the first match wins; a key in none of them, a macro
    // or clerk key for instance, counts as type 0 along with the functions.
    const TouchEditorState &st = *st_;
    if (st.InRange(key, st.HardPluBase, st.HardPluCount))
        return 1;
    if (st.InRange(key, st.LookUpKeyBase, st.LookUpKeyCount))
        return 2;
    if (st.InRange(key, st.CookingKeyBase, st.CookingKeyCount))
        return 3;
    return 0;
}

TBtnDataList *TEditTouchTovelForm::KeyTypeListOf(int type)
{
    // The pointer leads into the touch state, which keeps ownership. It is never null, because an
    // unknown type gets the function list. On LookUp2 type 1 means the lookup PLU keys instead of
    // the hard PLU keys.
    TouchEditorState &st = *st_;
    switch (type) {
    case 1: return st.ScreenType == LookUp2 ? &st.LkupPluKeyList : &st.HardPluKeyList;
    case 2: return &st.LookUpKeyBtnList;
    case 3: return &st.CookingKeyBtnList;
    default: return &st.FuncBtnList;
    }
}

void TEditTouchTovelForm::FillKeyNames(int type)
{
    // Each entry carries its index in the BtnData list as item data. Code that goes from a name to
    // a key, or back, must use itemData or findData and not rely on the position in the box.
    keyNameCb_->clear();
    for (const auto &[name, index] : KeyTypeListOf(type)->BtnDataFillStrings())
        keyNameCb_->addItem(decoded(name), index);
}

void TEditTouchTovelForm::SetComboBox(int col, int row)
{
    switch (st_->ScreenType) {
    case Condiment:
    case LookUp: SetComboBoxLookUp(); break;
    case TouchColor: break;
    default: SetComboBoxScreen(col, row); break;
    }
}

void TEditTouchTovelForm::SetComboBoxScreen(int col, int row)
{
    TouchEditorState &st = *st_;
    if (st.KeyGrid.empty() || col < 1 || row < 1 || col > st.Cols || row > st.Rows || st.ScreenType == TablePlan)
        return;
    // The old value is put back at the end instead of false, so a caller that already holds the
    // guard keeps it. While it is set, PluNameCbChange and ClerkNameCbChange return at once and a
    // refresh is not stored as a choice.
    const bool was = updating_;
    updating_ = true;
    const int key = st.Cell(col, row).KeyNo;
    const int t = KeyTypeOf(key);
    const int selected = keyTypeCb_->currentIndex();
    const bool lookUp2 = st.ScreenType == LookUp2;
    // The lists are rebuilt when the key's type differs from the one selected, and on LookUp2 for
    // types 0 and 1 even when it does not. With fixKeyType_ set the type selector stays where it
    // is and only the name of the base key follows the selection.
    if (t != selected || (lookUp2 && (t == 0 || t == 1))) {
        if (fixKeyType_) {
            TBtnData b;
            baseKeyName_->setText(KeyTypeListOf(t)->BtnDataFindCode(key, b) ? decoded(b.ListName) : QString());
            if (t != 1 && pluListMode_) {
                // The PLU list gives way to the hard PLU keys.
                pluListMode_ = false;
                ShowKeyKindInGrid(1);
                setBox_->setChecked(false);
                setBox_->setEnabled(false);
                EnableFilters(false);
                pluListBtn_->setEnabled(true);
            }
        } else if (t < keyTypeCb_->count() || keyTypeCb_->count() == 0) {
            // An empty type selector is let through as well, so that the names and the grid are
            // still filled. The two index tests below then keep a type without a row or entry from
            // being selected.
            FillKeyNames(t);
            if (t < keyTypeList_->count()) {
                keyTypeList_->setCurrentRow(t);
                KeyTypeListClick();
            } else {
                ShowKeyKindInGrid(t);
            }
            keyNameGrid_->FocusCell(0, 1);
            keyNameCb_->setCurrentIndex(keyNameCb_->count() > 0 ? 0 : -1);
            if (t < keyTypeCb_->count())
                keyTypeCb_->setCurrentIndex(t);
        }
    }
    // This is the type the selector ended on. With fixKeyType_ set it can differ from the key's
    // own type t, so the search below may miss the key; the else branch then takes the name from
    // the list of t.
    const int now = std::max(0, keyTypeCb_->currentIndex());
    TBtnDataList *list = KeyTypeListOf(now);
    const int found = list->IndexOfCode(key);
    if (found >= 0) {
        const int item = keyNameCb_->findData(found);
        keyNameCb_->setCurrentIndex(item);
        if (item >= 0) {
            QFont f = baseKeyName_->font();
            f.setPointSize(9);
            baseKeyName_->setFont(f);
            baseKeyName_->setText(keyNameCb_->itemText(item));
        }
    } else {
        // The key is not in the list shown: its own kind names it.
        TBtnData own;
        baseKeyName_->setText(KeyTypeListOf(t)->BtnDataFindCode(key, own) ? decoded(own.ListName) : QString());
    }
    // For these key records the box is filled again and left without a choice. The name of the
    // selected key then shows in baseKeyName_ alone.
    if (st.KeyRecord != 5105) {
        FillKeyNames(now);
        keyNameCb_->setCurrentIndex(-1);
    }
    updating_ = was;
}

void TEditTouchTovelForm::SetComboBoxLookUp()
{
    TouchEditorState &st = *st_;
    const bool was = updating_;
    updating_ = true;
    // The place in the list survives the refill as far as it can. With 5 items left, an old index
    // of 7 becomes 4 and an old index of -1 becomes 0; an empty list gives -1.
    const int keep = lkPLUCb_->currentIndex();
    lkPLUCb_->clear();
    for (int i = 0; i < st.LookUpPluList.Count(); ++i)
        if (const TLookUpPLUData *d = st.LookUpPluList.GetItem(i))
            lkPLUCb_->addItem(decoded(d->Name));
    lkPLUCb_->setCurrentIndex(lkPLUCb_->count() == 0 ? -1 : std::clamp(keep, 0, lkPLUCb_->count() - 1));
    lkPLUCb_->setMaxVisibleItems(std::min(lkPLUCb_->count() + 1, 20));
    // LookUpItem stays at 0 even when the list is empty, so it is no proof that an item exists.
    // KeyListDisplay therefore tests the item it gets for null.
    st.LookUpItem = std::max(0, lkPLUCb_->currentIndex());
    updating_ = was;
    // The shown item's name and flags go on the pages, as when an item is chosen.
    LkPLUCbChange();
}

void TEditTouchTovelForm::KeyTypeCbChange()
{
    TouchEditorState &st = *st_;
    const int type = std::max(0, keyTypeCb_->currentIndex());
    if (st.ScreenType == TablePlan) {
        // On a table plan the type decides what can be edited: type 0 opens the page selector and
        // the table, seat and group numbers and closes the colours, any other type does the
        // reverse. The selection goes back to cell 1,1 so that image, preview and number boxes
        // show the same cell.
        st.KeyTypeIndex = type;
        const bool tables = type == 0;
        for (QWidget *w : {static_cast<QWidget *>(keyNameCb_), static_cast<QWidget *>(tableNumEdt_),
                           static_cast<QWidget *>(seatNumEdt_), static_cast<QWidget *>(groupNumEdt_),
                           static_cast<QWidget *>(cvtBtn_)})
            w->setEnabled(tables);
        fontClrBtn_->setEnabled(!tables);
        backClrBtn_->setEnabled(!tables);
        st.SelectCells(1, 1, 1, 1);
        st.SelCol = st.SelRow = 1;
        DispKeyImg();
        DspPreImg(1, 1);
        DispNumberToEditBox();
        return;
    }
    // The position in the name list is carried over to the new type, held within its length.
    // KeyNameCbChange then assigns the name at that position to the selected key, so changing the
    // type is itself an edit of the key.
    const int keep = keyNameCb_->currentIndex();
    FillKeyNames(type);
    keyNameCb_->setCurrentIndex(keyNameCb_->count() == 0 ? -1 : std::clamp(keep, 0, keyNameCb_->count() - 1));
    KeyNameCbChange();
}

void TEditTouchTovelForm::KeyNameCbChange()
{
    TouchEditorState &st = *st_;
    if (st.ScreenType == TablePlan) {
        // On a table plan the name box chooses the location page. The branch returns before the
        // code below, which would take the entry for a key of a BtnData list.
        st.LocationPage = std::max(0, keyNameCb_->currentIndex());
        st.AssignKey(0);
        DispKeyImg();
        DspPreImg(1, 1);
        DispNumberToEditBox();
        return;
    }
    const int item = keyNameCb_->currentIndex();
    if (item < 0 || !st.SelInGrid())
        return;
    const int type = std::max(0, keyTypeCb_->currentIndex());
    TBtnData *b = KeyTypeListOf(type)->BtnDataItem(keyNameCb_->itemData(item).toInt());
    if (!b)
        return;
    // NameDispUpdate moves the PLU and clerk boxes to the new key. With the guard set their
    // handlers return early, so this display stores no code or clerk.
    updating_ = true;
    // KeyNo is written straight into the cell, which is why the change flags are set further down
    // in this method. baseKeyName_ has to be set before NameDispUpdate, because KeyListDisplay
    // reads the PLU code of a LookUp2 key from that text.
    st.Cell(st.SelCol, st.SelRow).KeyNo = b->Code;
    baseKeyName_->setText(keyNameCb_->itemText(item));   // the key just assigned
    NameDispUpdate(st.SelCol, st.SelRow);
    DispKeyNumCh();
    ImgEdtUpdate(st.SelCol, st.SelRow);
    // Row 0 of the PLU boxes stands for no PLU, so there is a name to copy only from row 1 on.
    if (st.InRange(b->Code, st.HardPluBase, st.HardPluCount))
        pluNameCopyBtn_->setEnabled(pluNameCb_->currentIndex() > 0);
    if (st.ScreenType == LookUp2)
        st.CurLkupScreen = lkPluCb2_->currentIndex();
    st.Modified = st.ButtonsChanged = true;
    updating_ = false;
    // Assigning a key ends the add mode that AddBtnClick switched on.
    st.AddMode = false;
    addBtn_->setChecked(false);
}

void TEditTouchTovelForm::NameDispUpdate(int col, int row)
{
    // A cell with size code 255 leaves the panel as it is. A position outside the grid is still
    // passed on, since KeyListDisplay hides the panels for it.
    const TouchEditorState &st = *st_;
    if (!st.KeyGrid.empty() && col >= 1 && row >= 1 && col <= st.Cols && row <= st.Rows &&
        st.Cell(col, row).SizeCode == 255)
        return;
    KeyListDisplay(col, row);
}

// ---- the panel of the selected key ----------------------------------------------------------------

int TEditTouchTovelForm::PluRowOf(const std::string &code) const
{
    // The row returned counts from 1, with 0 for a code that is not found, whether or not the list
    // begins with kNoItem. For kNoItem, "0001", "0002" the code "0002" is found at 2 and gives 2;
    // for "0001", "0002" it is found at 1 and gives 1 + 1 = 2. The comparison is exact, so callers
    // pad the code with PadPluCode first.
    const auto &items = orvik::jobTables().Lists.PluCodeList.items;
    const bool ownHeader = !items.empty() && items.front() == kNoItem;
    for (size_t i = ownHeader ? 1 : 0; i < items.size(); ++i)
        if (items[i] == code)
            return int(i) + (ownHeader ? 0 : 1);
    return 0;
}

void TEditTouchTovelForm::StepsToArgList(int key)
{
    const TouchEditorState &st = *st_;
    argRgtLbx_->clear();
    // A key below MacroBase wraps round to a very large slot, so the one size test rejects keys on
    // both sides of the table.
    const size_t slot = size_t(key - st.MacroBase);
    if (slot >= st.MacroKeyList.size())
        return;
    const std::string &text = st.MacroKeyList[slot];
    // The text is an optional leading M followed by four-character step numbers with one character
    // between them. After an M the numbers start at 1, 6, 11 and so on, which is why pos moves by
    // 5. A number of 0 or a rest shorter than four characters ends the list.
    size_t pos = !text.empty() && text[0] == 'M' ? 1 : 0;
    while (pos + 4 <= text.size()) {
        const int n = ReadSw4(std::string_view(text).substr(pos, 4));
        if (n == 0)
            break;
        // A step that MacroNameList does not know is still shown, as four upper-case hex digits:
        // 42 becomes 002A. Leaving it out would lose it, because StoreArgList writes the steps
        // back from the list shown.
        QString name = QStringLiteral("%1").arg(n, 4, 16, QLatin1Char('0')).toUpper();
        for (const auto &[t, number] : st.MacroNameList)
            if (number == n) {
                name = decoded(t);
                break;
            }
        argRgtLbx_->addItem(name);
        pos += 5;
    }
}

void TEditTouchTovelForm::KeyListDisplay(int col, int row)
{
    // Shows the one panel that fits the key in the cell and hides the others. The ranges are tried
    // in the order PLU, macro, clerk, and the first match returns; a key in none of them leaves
    // all the panels hidden. Condiment and LookUp pages have PLU boxes of their own and are dealt
    // with before that.
    TouchEditorState &st = *st_;
    const auto &lists = orvik::jobTables().Lists;
    switch (st.ScreenType) {
    case Reg: case Reg2: helpContextNow_ = 128; break;
    case XZ1Z2: helpContextNow_ = 129; break;
    case SignOn: helpContextNow_ = 130; break;
    case Condiment: helpContextNow_ = 111; break;
    case LookUp: helpContextNow_ = 114; break;
    case LookUp2: helpContextNow_ = 144; break;
    default: helpContextNow_ = 142; break;
    }
    // The destructor sets the help context on each way out of the method. It reads the value only
    // then, so the macro branch can still change helpContextNow_ after this point.
    struct SetContext {
        TEditTouchTovelForm *f;
        ~SetContext() { orvik::SetHelpContext(f, f->HelpContextNow()); }
    } setContext{this};
    const bool inGrid = !st.KeyGrid.empty() && col >= 1 && row >= 1 && col <= st.Cols && row <= st.Rows;
    if (st.ScreenType == Condiment || st.ScreenType == LookUp) {
        const TLookUpPLUData *item = st.LookUpPluList.GetItem(st.LookUpItem);
        if (!item)
            return;
        // The position is -1 outside the grid and may lie past the stored items on a page that is
        // not full. Both cases show row 0 and leave the copy button as it was.
        const int p = inGrid ? st.LookUpXYToCnt(col, row) : -1;
        int rowIndex = 0;
        const bool found = p >= 0 && p < int(item->Items.size());
        if (found)
            rowIndex = PluRowOf(st.PadPluCode(item->Items[size_t(p)]));
        lkPLUNoCb_->setCurrentIndex(rowIndex);
        lkPLUNameCb_->setCurrentIndex(rowIndex);
        lkPLUNoCb_->setEnabled(false);
        lkPLUNameCb_->setEnabled(false);
        lkPluLb_->setEnabled(false);
        lkPLUPickUpBtn_->hide();
        lkPLUNoCb_->setToolTip(lkPLUNameCb_->currentText());
        lkPLUNameCb_->setToolTip(lkPLUNameCb_->currentText());
        if (found)
            pluNameCopyBtn_->setEnabled(lkPLUNameCb_->currentIndex() > 0);
        return;
    }
    // With a screen tab selected there is no key to describe, even if the cell position is valid,
    // so the panels are hidden just as for a position outside the grid.
    if (!inGrid || st.ScreenTab >= 0) {
        for (QWidget *w : {static_cast<QWidget *>(pluPanel_), static_cast<QWidget *>(clerkPanel_),
                           static_cast<QWidget *>(arrangePanel_), static_cast<QWidget *>(mediaPanel_)})
            w->hide();
        return;
    }
    const int kn = st.Cell(col, row).KeyNo;
    if (st.InRange(kn, st.HardPluBase, st.HardPluCount)) {
        pluPanel_->show();
        clerkPanel_->hide();
        mediaPanel_->hide();
        arrangePanel_->hide();
        std::string code;
        const bool menus = JudgePluMenuDisplay(st.ScreenType);
        // The place counts from 0: the key HardPluBase + 4 reads entry 4 of the menu page.
        const size_t place = size_t(kn - st.HardPluBase);
        if (menus) {
            // menuList_ decides the page, and menuCb_ and MenuPage follow it. Code that changes
            // the page must move the list first, as MenuCbChange does, or this line sets the old
            // page again.
            const int page = std::max(0, menuList_->currentRow());
            menuCb_->setCurrentIndex(page);
            st.MenuPage = page;
            // There are five menu pages, 0 to 4. A page or place without an entry leaves the code
            // empty, which shows row 0 further down.
            if (page < 5 && place < st.MenuList[size_t(page)].size())
                code = st.MenuList[size_t(page)][place];
            for (QWidget *w : {static_cast<QWidget *>(menuLb_), static_cast<QWidget *>(menuBox_),
                               static_cast<QWidget *>(menuList_), static_cast<QWidget *>(pluListBtn_)})
                w->setVisible(st.ScreenType != LookUp2 || w != pluListBtn_);
            for (QWidget *w : {static_cast<QWidget *>(pluNoCb_), static_cast<QWidget *>(pluNameCb_),
                               static_cast<QWidget *>(pluNoLb_), static_cast<QWidget *>(pluNameLb_),
                               static_cast<QWidget *>(pluPickUpBtn_)})
                w->hide();
        } else {
            // Without menus the code follows from the key. On LookUp2 it is the first PluCodeWidth
            // characters of the name in baseKeyName_, which must therefore be up to date.
            // Elsewhere it is the number of the key, counted from 1, so HardPluBase itself gives
            // "1"; PadPluCode brings it to the list's form below.
            code = st.ScreenType == LookUp2 ? baseKeyName_->text().toStdString().substr(
                                                  0, size_t(std::max(0, st.PluCodeWidth())))
                                            : std::to_string(kn - st.HardPluBase + 1);
            for (QWidget *w : {static_cast<QWidget *>(menuLb_), static_cast<QWidget *>(menuBox_),
                               static_cast<QWidget *>(menuList_), static_cast<QWidget *>(pluListBtn_)})
                w->hide();
            if (st.ScreenType != LookUp2)
                for (QWidget *w : {static_cast<QWidget *>(pluNoCb_), static_cast<QWidget *>(pluNameCb_),
                                   static_cast<QWidget *>(pluNoLb_), static_cast<QWidget *>(pluNameLb_)})
                    w->show();
            // The code belongs to the key here and cannot be chosen, so the boxes only display it.
            pluNoCb_->setEnabled(false);
            pluNameCb_->setEnabled(false);
            setRowFromGrey(pluNoLb_, true);
            setRowFromGrey(pluNameLb_, true);
            pluPickUpBtn_->hide();
        }
        // An empty code goes directly to row 0; it is not padded, so it cannot turn into a code
        // that the list might hold.
        const int r = code.empty() ? 0 : PluRowOf(st.PadPluCode(code));
        pluNoCb_->setCurrentIndex(r);
        pluNameCb_->setCurrentIndex(r);
        pluNoCb_->setToolTip(pluNameCb_->currentText());
        pluNameCb_->setToolTip(pluNameCb_->currentText());
        pluNameCopyBtn_->setEnabled(pluNameCb_->currentIndex() > 0);
        return;
    }
    if (st.MacroCount >= 1 && st.InRange(kn, st.MacroBase, st.MacroCount)) {
        arrangePanel_->show();
        pluPanel_->hide();
        clerkPanel_->hide();
        mediaPanel_->hide();
        // The step list is rebuilt from the stored macro each time such a key is shown, so
        // whatever the list held before is replaced.
        StepsToArgList(kn);
        helpContextNow_ = kMacroHelpContext;
        return;
    }
    if (st.ClerkKeyCount >= 1 && st.InRange(kn, st.ClerkKeyBase, st.ClerkKeyCount)) {
        clerkPanel_->show();
        pluPanel_->hide();
        arrangePanel_->hide();
        mediaPanel_->hide();
        clerkNoCb_->setEnabled(false);
        clerkNameCb_->setEnabled(false);
        setRowFromGrey(clerkNoLb_, true);
        setRowFromGrey(clerkNameLb_, true);
        clerkPickUpBtn_->hide();
        const size_t slot = size_t(kn - st.ClerkKeyBase);
        const int clerk = slot < st.ClerkKeyTable.size() ? st.ClerkKeyTable[slot] : 0;
        const auto &codes = lists.ClerkCodeList.items;
        // Returns the index in the clerk code list, or -1 if the text is not there.
        auto find = [&](const std::string &t) {
            for (size_t i = 0; i < codes.size(); ++i)
                if (codes[i] == t)
                    return int(i);
            return -1;
        };
        // The list may hold clerk numbers plain or with leading zeros, so both forms are tried:
        // clerk 7 is looked up as "7" and then as "0007".
        int f = find(std::to_string(clerk));
        if (f < 0) {
            char padded[16];
            std::snprintf(padded, sizeof padded, "%04d", clerk);
            f = find(padded);
        }
        // Entry 0 of the code list has no row in the boxes, so entry f is shown at row f - 1: a
        // clerk found at entry 3 appears at row 2. A clerk that is not found, or that lies past
        // the end of the box, falls back to the first row.
        if (f <= 0 || f > clerkNoCb_->count())
            f = 1;
        clerkNoCb_->setCurrentIndex(f - 1);
        clerkNameCb_->setCurrentIndex(f - 1);
        return;
    }
    for (QWidget *w : {static_cast<QWidget *>(pluPanel_), static_cast<QWidget *>(clerkPanel_),
                       static_cast<QWidget *>(arrangePanel_), static_cast<QWidget *>(mediaPanel_),
                       static_cast<QWidget *>(pluNameLb2_), static_cast<QWidget *>(pluCdNameEdt2_)})
        w->hide();
    pluNameCopyBtn_->setEnabled(false);
}

void TEditTouchTovelForm::SelectSizeButton(int code)
{
    // A size code holds the width in its high four bits and the height in the low four, so 0x11 is
    // a key of one cell. A cell whose code is not a size presses that button.
    if (!IsKeySize(code))
        code = 0x11;
    if (QToolButton *b = sizeBtns_[code])
        b->setChecked(true);
}

// The group reports -1 when no button is pressed; callers get 0 for that, which is not a size
// code.
int TEditTouchTovelForm::PressedSize() const { return sizeGroup_->checkedId() > 0 ? sizeGroup_->checkedId() : 0; }

void TEditTouchTovelForm::ImgEdtUpdate(int col, int row)
{
    // The flag is shared with BtnCapEditChange. It keeps the caption set below from being handled
    // as typing, and a refresh asked for in the middle of a caption edit from overwriting the
    // text.
    if (panelBusy_)
        return;
    panelBusy_ = true;
    TouchEditorState &st = *st_;
    preImg_->show();
    const bool inGrid = !st.KeyGrid.empty() && col >= 1 && row >= 1 && col <= st.Cols && row <= st.Rows;
    const TBtnData *b = inGrid ? st.NumToPKeyImgDat(col, row) : nullptr;
    const QString pluText = pluNoCb_->currentText() + QStringLiteral(" ") + pluNameCb_->currentText();
    if (b) {
        SelectSizeButton(st.Cell(col, row).SizeCode);
        if (st.ScreenType == TablePlan || st.ScreenType == TouchColor) {
            // On a table plan the colours are opened only for row 1 of the type list, while on
            // TouchColor they are open for each cell that has data.
            if (keyTypeListIndex_ == 1 || st.ScreenType == TouchColor) {
                fontClrBtn_->setEnabled(true);
                backClrBtn_->setEnabled(true);
            }
        } else {
            btnCapEdit_->setBytes(b->Caption);
            pluCdNameEdt2_->setText(pluText);
            largeBtn_->setEnabled(true);
            largeBtn_->setChecked(b->Large);
            btnCapEdit_->setEnabled(true);
            btnCapEdit_->setPalette(QPalette());
            dbBtn_->setEnabled(true);
            fontClrBtn_->setEnabled(true);
            backClrBtn_->setEnabled(true);
        }
        // This has to follow the branch above, which may just have enabled the buttons: with table
        // images in use the colours stay closed.
        if (st.ScreenType == TablePlan && st.TablePlanImages && keyTypeListIndex_ == 1) {
            fontClrBtn_->setEnabled(false);
            backClrBtn_->setEnabled(false);
        }
        // The colour dialogs open at the colours of the key selected last, because FontClrBtnClick
        // and BackClrBtnClick start from these two values.
        fontDialogStart_ = qcolor(b->FontColor);
        backDialogStart_ = qcolor(b->BackColor);
    } else {
        btnCapEdit_->setBytes({});
        QPalette face = btnCapEdit_->palette();
        face.setColor(QPalette::Base, QColor(192, 192, 192));
        btnCapEdit_->setPalette(face);
        btnCapEdit_->setEnabled(false);
        pluCdNameEdt2_->setText(pluText);
        largeBtn_->setChecked(false);
        largeBtn_->setEnabled(false);
        dbBtn_->setEnabled(false);
        fontDialogStart_ = Qt::black;
        backDialogStart_ = QColor(192, 192, 192);
        // Screen tabs 1 to 3 have colours of their own although no key is selected. The colour
        // buttons stay open for them and the dialogs start from the tab's colours, with ScreenTab
        // as the index.
        const bool tab = st.CsLayout && st.ScreenTab >= 1 && st.ScreenTab <= 3;
        const bool on = st.ScreenType == TouchColor || tab;
        fontClrBtn_->setEnabled(on);
        backClrBtn_->setEnabled(on);
        if (tab) {
            fontDialogStart_ = qcolor(st.ScreenFontColor[size_t(st.ScreenTab)]);
            backDialogStart_ = qcolor(st.ScreenBackColor[size_t(st.ScreenTab)]);
        }
    }
    // Comes last so that it overrides both branches: in this mode the large font cannot be chosen
    // for any key.
    if (orvik::jobState().KanjiMode == 99)
        largeBtn_->setEnabled(false);
    DspPreImg(st.SelCol, st.SelRow);
    panelBusy_ = false;
}

void TEditTouchTovelForm::BtnCapLargeFalse() { largeBtn_->setChecked(false); }

void TEditTouchTovelForm::EnableSizeButtons(bool)
{
    TouchEditorState &st = *st_;
    if (st.ScreenType == TouchColor) {
        btnSizePnl_->hide();
        return;
    }
    if (st.ScreenType == Condiment || st.ScreenType == LookUp)
        return;
    // The state decides which sizes fit the present selection. The other buttons stay visible but
    // cannot be pressed.
    const std::vector<int> offered = st.SizesOffered();
    for (auto &[code, b] : sizeBtns_)
        b->setEnabled(std::find(offered.begin(), offered.end(), code) != offered.end());
    // A selected tab has no key behind it, so the fields that edit a key are closed. The key type
    // can be chosen only on Reg, Reg2 and LookUp2, and only if the selector has entries.
    const bool tab = st.CsLayout && st.ScreenTab >= 1;
    if (st.ScreenType != TablePlan) {
        keyTypeCb_->setEnabled(!tab && keyTypeCb_->count() > 0 &&
                               (st.ScreenType == Reg || st.ScreenType == Reg2 || st.ScreenType == LookUp2));
        keyNameCb_->setEnabled(!tab);
        btnCbPickUpBtn_->setEnabled(!tab);
        btnCapEdit_->setEnabled(!tab);
        dbBtn_->setEnabled(!tab);
        largeBtn_->setEnabled(!tab && orvik::jobState().KanjiMode != 99);
    }
}

// The size buttons are left to the selection that follows (KeyImgMsDown),
// which offers them by the one size rule, the last cell of a page included.
void TEditTouchTovelForm::TablePlanRowsHit(const CellRange &r)
{
    // The page selector needs only a hit on the table rows, while the number fields also need row
    // 0 of the type list. With the table rows hit and list row 1 selected, the selector is open
    // and the three fields are closed.
    const bool tableRows = st_->TableRowsHit(r.top);
    const bool tables = tableRows && keyTypeList_->currentRow() == 0;
    keyNameCb_->setEnabled(tableRows);
    for (QWidget *w : {static_cast<QWidget *>(tableNumEdt_), static_cast<QWidget *>(seatNumEdt_),
                       static_cast<QWidget *>(groupNumEdt_)})
        w->setEnabled(tables);
}

void TEditTouchTovelForm::AreaSelected()
{
    TouchEditorState &st = *st_;
    for (QWidget *w : {static_cast<QWidget *>(pluPanel_), static_cast<QWidget *>(clerkPanel_),
                       static_cast<QWidget *>(mediaPanel_), static_cast<QWidget *>(arrangePanel_)})
        w->hide();
    // EnableSizeButtons and ImgEdtUpdate can show the preview and open the caption controls.
    // Hiding and disabling must therefore come after them, or an area would offer the fields of a
    // single key.
    EnableSizeButtons(false);
    if (!tabStripHit_)
        ImgEdtUpdate(st.SelCol, st.SelRow);
    preImg_->hide();
    btnCapEdit_->setEnabled(false);
    largeBtn_->setEnabled(false);
    dbBtn_->setEnabled(false);
    if (!tabStripHit_ && st.ScreenType != TablePlan && st.ScreenType != TouchColor && keyNameCb_->isVisible())
        keyNameCb_->setFocus();
}

// ---- PLU, clerk, media and menu boxes --------------------------------------------------------------

void TEditTouchTovelForm::PluNoCbChange()
{
    // The two boxes are matched by row, so both must list the PLUs in the same order.
    // PluNameCbChange does the storing for either box.
    pluNameCb_->setCurrentIndex(pluNoCb_->currentIndex());
    PluNameCbChange();
}

void TEditTouchTovelForm::PluNameCbChange()
{
    if (updating_)
        return;
    TouchEditorState &st = *st_;
    pluNoCb_->setCurrentIndex(pluNameCb_->currentIndex());
    pluNoCb_->setToolTip(pluNameCb_->currentText());
    pluNameCb_->setToolTip(pluNameCb_->currentText());
    const int row = pluNoCb_->currentIndex();
    const auto *codes = dynamic_cast<const JobListModel *>(pluNoCb_->model());
    // The code is taken from the model's bytes and not from the text shown. Row 0, no selection
    // and a model of another kind give an empty code.
    const std::string code = row <= 0 || !codes ? std::string() : codes->bytes(row);
    // The page is brought up to date before PluCodeChosen, so that the code is stored with the
    // page shown in the panel as the current one.
    st.MenuPage = std::max(0, menuCb_->currentIndex());
    st.PluCodeChosen(code);
    NameDispUpdate(st.SelCol, st.SelRow);
    DispKeyNumCh();
    ImgEdtUpdate(st.SelCol, st.SelRow);
    if (st.ScreenType != LookUp2)
        pluCdNameEdt2_->setText(pluNoCb_->currentText() + QStringLiteral(" ") + pluNameCb_->currentText());
    st.Modified = true;
}

void TEditTouchTovelForm::ClerkNoCbChange()
{
    clerkNameCb_->setCurrentIndex(clerkNoCb_->currentIndex());
    ClerkNameCbChange();
}

void TEditTouchTovelForm::ClerkNameCbChange()
{
    if (updating_)
        return;
    clerkNoCb_->setCurrentIndex(clerkNameCb_->currentIndex());
    // The state receives the row in the box, counted from 0, and not the clerk number; no
    // selection is passed as row 0.
    st_->ClerkChosen(std::max(0, clerkNameCb_->currentIndex()));
}

void TEditTouchTovelForm::MediaNoCbChange() { mediaNameCb_->setCurrentIndex(mediaNoCb_->currentIndex()); }

void TEditTouchTovelForm::MenuCbChange()
{
    TouchEditorState &st = *st_;
    st.MenuPage = std::max(0, menuCb_->currentIndex());
    {
        // The list has to be on the new page before NameDispUpdate runs, because KeyListDisplay
        // takes the page from it. The guard marks this as a move made by the program, and its old
        // value is restored for a caller that had set it.
        const bool was = updating_;
        updating_ = true;
        menuList_->setCurrentRow(st.MenuPage);
        updating_ = was;
    }
    NameDispUpdate(st.SelCol, st.SelRow);
    DispKeyImg();
    ImgEdtUpdate(st.SelCol, st.SelRow);
}

// ---- macro steps ------------------------------------------------------------------------------------

void TEditTouchTovelForm::AddBtnClick()
{
    TouchEditorState &st = *st_;
    // The button works as a switch: a second click ends the add mode. Switching it on also opens
    // the macro list if it is not shown yet, so that there are steps to choose from.
    if (st.AddMode) {
        st.AddMode = false;
        addBtn_->setChecked(false);
        return;
    }
    st.AddMode = true;
    addBtn_->setChecked(true);
    if (!macroListMode_)
        MacroListBtnClick();
}

void TEditTouchTovelForm::StoreArgList()
{
    // The list on the panel is the source here: the whole macro is written again from the names in
    // their present order, encoded as the state keeps its texts. An empty list passes no names.
    std::vector<std::string> names;
    for (int i = 0; i < argRgtLbx_->count(); ++i)
        names.push_back(common::EncodeText(argRgtLbx_->item(i)->text()));
    const bool was = updating_;
    updating_ = true;
    st_->SvArgRgtLbx(names);
    updating_ = was;
}

void TEditTouchTovelForm::DelBtnClick()
{
    if (argRgtLbx_->selectedItems().isEmpty())
        return;
    // Going from the end keeps the rows still to be visited at their numbers while items are taken
    // out. takeItem hands the item over to the caller, so it must be deleted here.
    for (int i = argRgtLbx_->count() - 1; i >= 0; --i)
        if (argRgtLbx_->item(i)->isSelected())
            delete argRgtLbx_->takeItem(i);
    StoreArgList();
    argRgtLbx_->setFocus();
}

// ---- caption, large font, colours ---------------------------------------------------------------------

void TEditTouchTovelForm::BtnCapEditChange()
{
    TouchEditorState &st = *st_;
    // A caption belongs to one key, so typing with an area selected is ignored. The busy flag
    // stops the setBytes call below from starting this method again.
    if (panelBusy_ || !st.KeySel.single())
        return;
    panelBusy_ = true;
    // The caret counts bytes, not characters, and the state may move it while it corrects the
    // text. It is put back after the text, since setting the text can move the caret.
    int caret = btnCapEdit_->CaretByte();
    bool beeped = false;
    const std::string text = st.BtnCapEditChange(btnCapEdit_->Bytes(), caret, beeped);
    if (beeped)
        common::ui::Beep();
    btnCapEdit_->setBytes(text);
    btnCapEdit_->setCaretByte(caret);
    // Editing the caption can take the large mark off the key. The button follows in that
    // direction only; typing does not press it.
    if (const TBtnData *b = st.NumToPKeyImgDat(st.SelCol, st.SelRow); b && !b->Large)
        largeBtn_->setChecked(false);
    DspPreImg(st.SelCol, st.SelRow);
    DispKeyNumCh();
    panelBusy_ = false;
}

void TEditTouchTovelForm::LargeBtnClick()
{
    TouchEditorState &st = *st_;
    // With gridLetterTyped_ set the click is not carried out. The flag is cleared for the next
    // click, the button's own change of state is undone and the focus goes back to the grid.
    if (gridLetterTyped_) {
        gridLetterTyped_ = false;
        largeBtn_->setChecked(!largeBtn_->isChecked());
        keyNameGrid_->setFocus();
        return;
    }
    // A caption that fills the caption field leaves no place for the mark.
    // The user is told why.
    if (const TBtnData *b = st.NumToPKeyImgDat(st.SelCol, st.SelRow);
        b && !b->Large && int(b->Caption.size()) >= st.CaptionLength) {
        // The button has already changed its state when this method runs, so a refusal has to
        // release it. The length counts bytes: with a CaptionLength of 24, a caption of 24 bytes
        // is refused and one of 23 goes on to the next check.
        largeBtn_->setChecked(false);
        common::ui::Beep();
        DialogService::information(this, windowTitle(),
                                   Text({10, 180, 53, "Large Font: the caption \"%1\" fills the key's caption field, "
                                                      "which leaves no place for the large-letter mark. Shorten the "
                                                      "caption by a character."})
                                       .arg(decoded(b->Caption)));
        return;
    }
    // A caption the key cannot show in large letters (more lines than the
    // key's height holds) is not marked: the drawing would take the mark off
    // again unseen. The user is told why.
    if (const TBtnData *b = st.NumToPKeyImgDat(st.SelCol, st.SelRow);
        b && !b->Large && int(b->Caption.size()) < st.CaptionLength && st.SelInGrid()) {
        const int code = st.Cell(st.SelCol, st.SelRow).SizeCode;
        // The size code is split into width and height in cells: 0x23 gives 2 wide and 3 high. A
        // code that is not a size is measured as one cell.
        const int w = st.IsSize(code) ? code >> 4 : 1, h = st.IsSize(code) ? code & 15 : 1;
        CaptionInput in;
        if (captionShown(*b, st.SelCol, st.SelRow, w, h, in)) {
            // This is a trial layout with the large font assumed. Nothing is painted and only
            // clearLarge is read, which tells whether the drawing would take the mark off.
            in.large = true;
            if (LayoutCaption(in, PixRect{}, 1.0).clearLarge) {
                largeBtn_->setChecked(false);
                common::ui::Beep();
                DialogService::information(
                    this, windowTitle(),
                    Text({10, 180, 52, "Large Font: the caption \"%1\" is too long to be shown in large letters on "
                                       "this key. Shorten the caption or make the key larger."})
                        .arg(decoded(b->Caption)));
                return;
            }
        }
    }
    // Both checks above concern a key that is not large yet, so taking the mark off is never
    // refused. The button is then set from the key's data, because the state has the last word on
    // whether the mark was changed.
    st.LargeBtnClick();
    const TBtnData *b = st.NumToPKeyImgDat(st.SelCol, st.SelRow);
    largeBtn_->setChecked(b && b->Large);
    DspPreImg(st.SelCol, st.SelRow);
    DispKeyNumCh();
}

void TEditTouchTovelForm::FontClrBtnClick()
{
    if (gridLetterTyped_) {
        gridLetterTyped_ = false;
        keyNameGrid_->setFocus();
        return;
    }
    // The dialog starts from the colour remembered for the selection, or from black if there is
    // none. Cancelling leaves the key and the remembered colour as they were.
    QColor c = fontDialogStart_.isValid() ? fontDialogStart_ : QColor(Qt::black);
    if (!DialogService::color(this, fontClrBtn_->text().remove(QLatin1Char('&')), c))
        return;
    ApplyFontColour(c);
}

void TEditTouchTovelForm::ApplyFontColour(const QColor &c)
{
    TouchEditorState &st = *st_;
    // The colour is remembered before the state is asked, so the next dialog starts from it even
    // if no key took it, until another selection replaces it.
    fontDialogStart_ = c;
    // A colour no key took (nothing selected) changes nothing.
    if (!st.FontColorChosen(colorRef(c)))
        return;
    // The flag set depends on what was coloured: table plan and TouchColor colours are kept apart
    // from the buttons, and a tab's colour sets Modified alone.
    const bool tab = st.CsLayout && st.ScreenTab >= 1;
    if (st.ScreenType == TablePlan || st.ScreenType == TouchColor)
        st.TableColoursChanged = true;
    else if (!tab)
        st.ButtonsChanged = true;
    st.Modified = true;
    DspPreImg(st.SelCol, st.SelRow);
    if (image_)
        image_->updateCanvas();
}

void TEditTouchTovelForm::BackClrBtnClick()
{
    if (gridLetterTyped_) {
        gridLetterTyped_ = false;
        keyNameGrid_->setFocus();
        return;
    }
    TouchEditorState &st = *st_;
    QColor c = backDialogStart_.isValid() ? backDialogStart_ : QColor(192, 192, 192);
    // While the image controls are usable and an image is previewed, the background belongs to
    // that image and not to the key. Image numbers count from 1 and the list from 0, so image 3
    // starts from entry 2.
    const bool imageControls = gPosBtn_->isVisible() && gPosBtn_->isEnabled();
    if (imageControls && st.PreviewImageNo > 0) {
        const size_t i = size_t(st.PreviewImageNo - 1);
        const std::string text = i < st.ImageBackList.size() ? st.ImageBackList[i] : std::string();
        c = qcolor(EcrHexToColor(text, EcrCodeToColor(146, st.ColorDepth), st.ColorDepth));
    }
    if (!DialogService::color(this, backClrBtn_->text().remove(QLatin1Char('&')), c))
        return;
    ApplyBackColour(c);
}

void TEditTouchTovelForm::ApplyBackColour(const QColor &c)
{
    TouchEditorState &st = *st_;
    const bool imageControls = gPosBtn_->isVisible() && gPosBtn_->isEnabled();
    backDialogStart_ = c;
    if (!st.BackColorChosen(colorRef(c)))
        return;
    const bool tab = st.CsLayout && st.ScreenTab >= 1;
    // For an image's background the change flags are left alone here. For keys, tables and tabs
    // they are set as in ApplyFontColour.
    if (!(imageControls && st.PreviewImageNo > 0)) {
        if (st.ScreenType == TablePlan || st.ScreenType == TouchColor)
            st.TableColoursChanged = true;
        else if (!tab)
            st.ButtonsChanged = true;
        st.Modified = true;
    }
    DspPreImg(st.SelCol, st.SelRow);
    if (image_)
        image_->updateCanvas();
}

// ---- sizes --------------------------------------------------------------------------------------------

void TEditTouchTovelForm::SizeBtnClick(int w, int h)
{
    TouchEditorState &st = *st_;
    // A size the state refuses returns false, and then nothing is marked as changed. An accepted
    // one sets the position flag too, because a resized key covers other cells than before.
    const bool done = st.SizeButton(w, h);
    if (done) {
        st.Modified = st.ButtonsChanged = st.PositionsChanged = true;
        if (image_)
            image_->updateCanvas();
        ImgEdtUpdate(st.SelCol, st.SelRow);
    }
    // The pressed button shows the selected key's size (a refused size is released).
    if (!st.KeyGrid.empty() && st.SelCol >= 1 && st.SelRow >= 1 && st.SelCol <= st.Cols && st.SelRow <= st.Rows)
        SelectSizeButton(st.Cell(st.SelCol, st.SelRow).SizeCode);
}

// ---- layout files ----------------------------------------------------------------------------------------

namespace {

// The layout-file filter of a screen (10, 180, item), empty for screens without files.
QString layoutFilter(int screenType)
{
    // Each entry pairs a screen with its text item and the default text. Both the open and the
    // save button stop when a screen has no entry, so a new screen needs one here and an extension
    // in LayoutExtension.
    static const std::pair<int, TextRefItem> filters[] = {
        {Reg, {3, "Touch Screen Layout - REG Mode (*.TLR)|*.TLR"}},
        {XZ1Z2, {4, "Touch Screen Layout - X/Z1/Z2 Mode (*.TLX)|*.TLX"}},
        {SignOn, {5, "Touch Screen Layout - Sign On Screen (*.TLS)|*.TLS"}},
        {Reg2, {37, "Touch Screen Layout - REG Mode 2nd (*.TR2)|*.TR2"}},
        {LookUp2, {38, "Touch Screen Layout - Lookup Screen (*.TLL)|*.TLL"}},
    };
    for (const auto &[type, f] : filters)
        if (type == screenType)
            return DialogService::dialogFilter(Text({10, 180, f.item, f.text}));
    return {};
}

} // namespace

void TEditTouchTovelForm::OpnBtnClick()
{
    TouchEditorState &st = *st_;
    const QString filter = layoutFilter(st.ScreenType);
    if (filter.isEmpty())
        return;
    const orvik::JobState &js = orvik::jobState();
    const QString start = QFile::decodeName(QByteArray::fromStdString(js.JobDialogFolder("OpenDialog", "Edit_TouchScreen")));
    const QString file = DialogService::openFileName(this, QString(), start, filter);
    if (file.isEmpty())
        return;
    // The wait cursor covers the reading only and is taken off before any message, so that the
    // user meets the dialogs with a normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int r = st.OpenBtnFile(QFile::encodeName(file).toStdString(), true);
    QApplication::restoreOverrideCursor();
    // The folder is remembered even if the file could not be used, so the next dialog opens where
    // the user last looked.
    js.StoreDialogFolder("OpenDialog", "Edit_TouchScreen", QFile::encodeName(file).toStdString());
    if (r != 0) {
        // A file of another screen names its category first.
        if (r == 48)
            common::ui::ShowErrorCode(48, this);
        common::ui::ShowErrorCode(116, this);
        return;
    }
    DispKeyImg();
    NameDispUpdate(st.SelCol, st.SelRow);
    ImgEdtUpdate(st.SelCol, st.SelRow);
    // A loaded file counts as an edit of the screen: it replaces buttons and positions, so all
    // three flags are set although no single key was touched.
    st.Modified = st.ButtonsChanged = st.PositionsChanged = true;
    // The keys the file had no fitting line for stay as they were: named, so
    // that the user sees which of the screen's keys are not the file's.
    if (st.ScreenType != LookUp2 && !st.KeptByOpen.empty()) {
        QStringList names;
        for (const auto &[c, r] : st.KeptByOpen)
            names << decoded(st.NumToKeyName(st.Cell(c, r).KeyNo));
        // Several kept cells can carry the same name, and some have none. The list shows each name
        // once, while the count in the notice is that of the cells: three cells, two of them with
        // the same name, give 3 and two names.
        names.removeDuplicates();
        names.removeAll(QString());
        const QString kept = names.join(QStringLiteral(", "));
        const QString notice =
            st.KeptByOpen.size() == 1
                ? Text({10, 180, 51, "The file leaves the place of 1 key of the screen empty; that key was kept: %1"})
                      .arg(kept)
                : Text({10, 180, 50, "The file leaves the places of %1 keys of the screen empty; those keys were "
                                     "kept: %2"})
                      .arg(st.KeptByOpen.size())
                      .arg(kept);
        DialogService::information(this, windowTitle(), notice);
    }
}

void TEditTouchTovelForm::SavBtnClick()
{
    TouchEditorState &st = *st_;
    const QString filter = layoutFilter(st.ScreenType);
    if (filter.isEmpty())
        return;
    const orvik::JobState &js = orvik::jobState();
    const QString start = QFile::decodeName(QByteArray::fromStdString(js.JobDialogFolder("SaveDialog", "Edit_TouchScreen")));
    QString file = DialogService::saveFileName(this, QString(), start, filter);
    if (file.isEmpty())
        return;
    // A name typed without an extension gets the screen's.
    if (QFileInfo(file).suffix().isEmpty())
        file += QLatin1String(TouchEditorState::LayoutExtension(st.ScreenType));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    // SaveBtnFile reports a failure by an exception. Its text is kept until the cursor is back and
    // the folder stored, and only then shown; without the catch the wait cursor would stay on.
    try {
        st.SaveBtnFile(QFile::encodeName(file).toStdString());
    } catch (const std::exception &ex) {
        error = QString::fromLocal8Bit(ex.what());
    }
    QApplication::restoreOverrideCursor();
    js.StoreDialogFolder("SaveDialog", "Edit_TouchScreen", QFile::encodeName(file).toStdString());
    if (!error.isEmpty())
        DialogService::error(this, QApplication::applicationName(), error);
}

} // namespace touch
