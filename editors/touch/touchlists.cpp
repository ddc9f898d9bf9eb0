// The touch editor's key-name grid and its lists: the keys of the chosen key
// kind, the PLU list with its filters, the clerk and macro lists, the
// assignment of the row the grid moves to and the first-letter search; the
// menu list, the fixed key type and the double-width button beside them.
#include "editors/keyboard/keylistmodel.h"
#include "editors/touch/touchform.h"

#include "app/core/jobtables.h"
#include "common/codepage.h"
#include "controls/ecrnameedit.h"
#include "controls/gridstore.h"
#include "controls/gridstoremodel.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/frame/editorframe.h"
#include "editors/frame/filterchoices.h"
#include "editors/frame/gridletter.h"
#include "editors/frame/plulistrows.h"
#include "editors/touch/core/gbutton.h"
#include "editors/touch/gbuttonpaint.h"
#include "editors/touch/touchpreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>

#include "editors/touch/touchpanel_p.h"
namespace touch {

using editors::Text;

using namespace panel;

namespace {

std::string encoded(const QString &s) { return common::EncodeText(s); }

} // namespace

// ---- building the grid ------------------------------------------------------------------------------

void TEditTouchTovelForm::RebuildGrid(int cols, const std::function<void(controls::GridStore &)> &fill)
{
    const bool was = updating_;
    updating_ = true;
    controls::GridStore &store = keyNameGrid_->Store();
    // Dropped at once and rebuilt in the store: the view learns of it by one reset.
    store.Clear();
    keyNameGrid_->Model()->Reset();
    keyNameGrid_->setColCount(cols);
    fill(store);
    if (store.RowCount() < 2)
        store.Resize(cols, 2);   // an empty list is one empty data row
    keyNameGrid_->Model()->Reset();
    keyNameGrid_->setFixedRows(1);
    keyNameGrid_->AutoSizeColumns();
    updating_ = was;
}

void TEditTouchTovelForm::ShowKeyKindInGrid(int type)
{
    const TouchEditorState &st = *st_;
    const std::string heading = type >= 0 && type < keyTypeList_->count() ? encoded(keyTypeList_->item(type)->text())
                                                                         : std::string();
    const auto names = KeyTypeListOf(type)->BtnDataFillStrings();
    const bool split = st.ScreenType == LookUp2 && type == 1;
    RebuildGrid(split ? 2 : 1, [&](controls::GridStore &store) {
        store.Resize(split ? 2 : 1, int(names.size()) + 1);
        if (split) {
            store.SetCell(0, 0, encoded(Text({10, 149, 40, "PLU Code"})));
            store.SetCell(1, 0, encoded(Text({10, 149, 41, "PLU Name"})));
        } else {
            store.SetCell(0, 0, heading);
        }
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string &name = names[i].first;
            if (!split) {
                store.SetCell(0, int(i) + 1, name);
                continue;
            }
            const size_t blank = name.find(' ');
            store.SetCell(0, int(i) + 1, name.substr(0, blank));
            store.SetCell(1, int(i) + 1, blank == std::string::npos ? std::string() : name.substr(blank + 1));
        }
    });
}

void TEditTouchTovelForm::ShowPluListInGrid()
{
    const auto &lists = orvik::jobTables().Lists;
    RebuildGrid(2, [&](controls::GridStore &store) {
        editors::FillPluList(store, editors::PluListSource(lists.PluCodeList.items, lists.PluNameList.items),
                             encoded(Text({10, 149, 40, "PLU Code"})), encoded(Text({10, 149, 41, "PLU Name"})));
    });
}

// ---- key kinds --------------------------------------------------------------------------------------------

void TEditTouchTovelForm::KeyTypeListClick()
{
    TouchEditorState &st = *st_;
    const int kind = std::max(0, keyTypeList_->currentRow());
    keyTypeListIndex_ = keyTypeList_->currentRow();
    // 1. The list modes end; the move to row 1 below assigns nothing after the
    //    clerk list, nor while the key type is fixed.
    pluListMode_ = macroListMode_ = false;
    const bool skip = keyKindSkip_ || clerkListMode_ || (fixKeyType_ && st.ScreenType != TablePlan);
    skipGridClick_ = skipGridClick_ || skip;
    clerkListMode_ = false;
    // 2. The list buttons on offer again, the filters off, the panels hidden.
    pluListBtn_->setEnabled(true);
    clerkListBtn_->setEnabled(true);
    EnableFilters(false);
    setBox_->setEnabled(false);
    for (QWidget *w : {pluPanel_, arrangePanel_, clerkPanel_})
        w->hide();
    // 3. A list button still on is switched off by its own handler, which
    //    runs all of this again: that run shows the kind and the panel, and
    //    its move to row 1 is skipped as this one's would be.
    if (pluListBtnOn_ || clerkListBtnOn_ || macroListBtnOn_) {
        const bool was = std::exchange(keyKindSkip_, skip);
        if (pluListBtnOn_)
            PluListBtnClick();
        if (clerkListBtnOn_)
            ClerkListBtnClick();
        if (macroListBtnOn_)
            MacroListBtnClick();
        keyKindSkip_ = was;
        return;
    }
    // 4.
    if (kind < keyTypeCb_->count()) {
        const bool was = updating_;
        updating_ = true;
        keyTypeCb_->setCurrentIndex(kind);
        updating_ = was;
    }
    if (st.ScreenType == TablePlan) {
        // 5. Tables or colours.
        TablePlanKindChosen(kind);
    } else if (st.ScreenType != TouchColor) {
        // 6. The kind's keys in the selector and the grid.
        FillKeyNames(kind);
        keyNameCb_->setCurrentIndex(-1);
        ShowKeyKindInGrid(kind);
        if (st.ScreenType != LookUp2 || kind != 1)
            keyNameGrid_->FocusCell(0, 1);
    }
    // 7. The panel of the current key; a list whose panel is hidden is switched off.
    if (!st.KeyGrid.empty() && st.SelCol >= 1 && st.SelRow >= 1 && st.SelCol <= st.Cols && st.SelRow <= st.Rows) {
        const int kn = st.Cell(st.SelCol, st.SelRow).KeyNo;
        if (st.ClerkKeyCount >= 1 && st.InRange(kn, st.ClerkKeyBase, st.ClerkKeyCount))
            clerkPanel_->show();
        else if (st.InRange(kn, st.HardPluBase, st.HardPluCount))
            pluPanel_->show();
        else if (st.MacroCount > 0 && st.InRange(kn, st.MacroBase, st.MacroCount))
            arrangePanel_->show();
    }
    {
        const bool was = std::exchange(updating_, true);
        if (pluListBtnOn_ && !pluPanel_->isVisibleTo(this))
            PluListBtnClick();
        if (clerkListBtnOn_ && !clerkPanel_->isVisibleTo(this))
            ClerkListBtnClick();
        if (macroListBtnOn_ && !arrangePanel_->isVisibleTo(this))
            MacroListBtnClick();
        updating_ = was;
    }
    skipGridClick_ = false;
}

void TEditTouchTovelForm::TablePlanKindChosen(int kind)
{
    TouchEditorState &st = *st_;
    st.KeyTypeIndex = kind;
    const bool tables = kind == 0;
    for (QWidget *w : {static_cast<QWidget *>(keyNameCb_), static_cast<QWidget *>(tableNumEdt_),
                       static_cast<QWidget *>(seatNumEdt_), static_cast<QWidget *>(groupNumEdt_)})
        w->setEnabled(tables);
    for (QLabel *l : {tableNumLb_, seatNumLb_, groupNumLb_})
        setRowFromGrey(l, !tables);
    // The colour controls serve the colour kinds; on a plan with images kind 2
    // (the image colours) alone, the other colour kinds list in the grid.
    bool colours = !tables, grid = tables;
    if (!tables && st.TablePlanImages) {
        colours = kind == 2;
        grid = kind != 2;
    }
    for (QWidget *w : {static_cast<QWidget *>(fontClrBtn_), static_cast<QWidget *>(backClrBtn_),
                       static_cast<QWidget *>(colorGrid_)})
        w->setEnabled(colours);
    keyNameGrid_->setEnabled(grid);
    keyNameGrid_->setVisible(grid);
    if (st.TwoLayoutModel)
        cvtBtn_->setVisible(tables);
    ShowCvtNote();
    for (auto &[code, b] : sizeBtns_)
        b->setEnabled(false);
    if (tables && st.TablePlanImages) {
        for (int code : {0x11, 0x12, 0x13, 0x21, 0x22})
            sizeBtns_[code]->setEnabled(true);
        for (int code : {0x14, 0x23, 0x24})
            sizeBtns_[code]->setEnabled(!st.Model11x12);
        sizeBtns_[0x31]->setEnabled(st.Model11x12);
    }
    st.SelectCells(1, 1, 1, 1);
    st.SelCol = st.SelRow = 1;
    if (st.TablePlanImages)
        st.LoadTablePlanSizes(std::max(0, keyNameCb_->currentIndex()), tables);
    DispKeyImg();
    DspPreImg(1, 1);
    DispNumberToEditBox();
}

// ---- the grid's rows --------------------------------------------------------------------------------------

void TEditTouchTovelForm::KeyNameGridMouseDown(int x, int y)
{
    int col = -1, row = -1;
    keyNameGrid_->MouseToCell(x, y, col, row);
    gridMouseRow_ = row;
}

void TEditTouchTovelForm::KeyNameGridClick()
{
    if (skipGridClick_) {
        skipGridClick_ = false;
        return;
    }
    // A press on the heading chooses nothing, nor the moves of the current
    // row that the sort it makes causes before its release.
    if (updating_ || gridMouseRow_ == 0 || keyNameGrid_->HeadingPressed())
        return;
    gridMouseRow_ = -1;
    const int row = keyNameGrid_->Row();
    if (row < 1)
        return;   // the heading row
    // The rows may stand in any order (a heading click sorts them): each
    // branch takes the item whose text is in the row, never the row's place.
    TouchEditorState &st = *st_;
    const controls::GridStore &store = keyNameGrid_->Store();
    if (macroListMode_) {
        const std::string text(store.Cell(0, row));
        for (const auto &[t, number] : st.MacroNameList)
            if (t == text) {
                if (st.AddMode)
                    AddMacro(number);
                break;
            }
        return;
    }
    if (pluListMode_) {
        // The row's code among the PLU boxes' items ("----------" first).
        const std::string code(store.Cell(0, row));
        if (code.empty())
            return;   // the empty row of an empty filter result
        int item = code == kNoItem ? 0 : PluRowOf(code);
        if (item == 0 && code != kNoItem)
            return;
        pluNoCb_->setCurrentIndex(item);
        pluNameCb_->setCurrentIndex(item);
        PluNameCbChange();
        return;
    }
    if (clerkListMode_) {
        const int i = clerkNameCb_->findText(keyNameGrid_->Cells(1, row), Qt::MatchExactly);
        if (i >= 0) {
            clerkNoCb_->setCurrentIndex(i);
            clerkNameCb_->setCurrentIndex(i);
            ClerkNameCbChange();
        }
        return;
    }
    const QString text = keyNameGrid_->Cells(0, row);
    if (st.ScreenType == Condiment || st.ScreenType == LookUp) {
        // The row's PLU code among the code box's items ("----------" first).
        const int i = text.isEmpty() ? -1 : lkPLUNoCb_->findText(text, Qt::MatchExactly);
        if (i >= 0) {
            lkPLUNoCb_->setCurrentIndex(i);
            LkPluNoCbChange();
        }
        return;
    }
    if (st.ScreenType == TablePlan) {
        const int i = text.isEmpty() ? -1 : keyNameCb_->findText(text, Qt::MatchExactly);
        if (i < 0)
            return;
        keyNameCb_->setCurrentIndex(i);
        st.LocationPage = i;
        TablePlanKindChosen(std::max(0, keyTypeCb_->currentIndex()));
        if (st.TablePlanImages)
            ImgEdtUpdate(1, 1);
        return;
    }
    // The first key of the kind named as the row (on look-up screen 2 the hard
    // PLU keys by their code, the text before the first blank).
    const bool byCode = st.ScreenType == LookUp2 && std::max(0, keyTypeCb_->currentIndex()) == 1;
    int item = -1;
    for (int i = 0; i < keyNameCb_->count() && item < 0 && !text.isEmpty(); ++i) {
        const QString name = keyNameCb_->itemText(i);
        if ((byCode ? name.section(QLatin1Char(' '), 0, 0) : name) == text)
            item = i;
    }
    if (item < 0)
        return;   // the empty row of an empty list
    keyNameCb_->setCurrentIndex(item);
    KeyNameCbChange();
}

// A letter typed in the grid moves it to the next row whose name begins with
// that letter (which assigns the row like a click). While that key is on its
// way the grid is marked, so that a panel button the same plain letter fires
// does not act on it too; the mark goes once the key has been handled, and
// any other key (an arrow, Escape, a key with Shift, Alt or Ctrl) leaves none:
// the next press of a button always acts.
bool TEditTouchTovelForm::KeyNameGridKeyDown(int key, Qt::KeyboardModifiers shift)
{
    // The grid's own call after a sort carries no key: nobody typed.
    if (key == 0)
        return false;
    gridMouseRow_ = -1;
    gridLetterTyped_ = false;
    if (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (key < 0x21 || key > 0x7E)
        return false;   // arrows and the like move the grid themselves
    gridLetterTyped_ = true;
    QMetaObject::invokeMethod(this, [this] { gridLetterTyped_ = false; }, Qt::QueuedConnection);
    // The heading row takes part in the search but cannot be selected: a
    // match there leaves the grid where it is.
    const int found = editors::LetterSearchRow(*keyNameGrid_, key, 0);
    if (found >= 1)
        keyNameGrid_->FocusCell(keyNameGrid_->Col(), found);
    return true;
}

// ---- list buttons -----------------------------------------------------------------------------------------

void TEditTouchTovelForm::PluListBtnClick()
{
    if (!pluListBtnOn_) {
        pluListBtnOn_ = pluListMode_ = true;
        clerkListMode_ = macroListMode_ = false;
        pluListBtn_->setText(keyTypeCb_->currentIndex() == 1 ? Text({10, 180, 44, "Hard PLU List"})
                                                            : Text({10, 180, 42, "Function Button"}));
        setBox_->setEnabled(true);
        ShowPluListInGrid();
        return;
    }
    pluListBtnOn_ = false;
    setBox_->setChecked(false);
    pluListBtn_->setText(Text({10, 180, 43, "PLU List"}));
    KeyTypeListClick();
}

void TEditTouchTovelForm::ClerkListBtnClick()
{
    if (!clerkListBtnOn_) {
        clerkListBtnOn_ = clerkListMode_ = true;
        pluListMode_ = macroListMode_ = false;
        clerkListBtn_->setText(Text({10, 180, 42, "Function Button"}));
        const int n = clerkNameCb_->count();
        RebuildGrid(2, [&](controls::GridStore &store) {
            store.Resize(2, n + 1);
            store.SetCell(0, 0, encoded(Text({10, 141, 9, "No."})));
            store.SetCell(1, 0, encoded(Text({10, 141, 10, "Clerk/Cashier Name"})));
            for (int i = 0; i < n; ++i) {
                store.SetCell(0, i + 1, i < clerkNoCb_->count() ? encoded(clerkNoCb_->itemText(i)) : std::string());
                store.SetCell(1, i + 1, encoded(clerkNameCb_->itemText(i)));
            }
        });
        return;
    }
    clerkListBtnOn_ = false;
    KeyTypeListClick();
    clerkListBtn_->setText(Text({10, 180, 45, "Clerk List"}));
}

void TEditTouchTovelForm::MacroListBtnClick()
{
    const TouchEditorState &st = *st_;
    if (!macroListBtnOn_) {
        macroListBtnOn_ = macroListMode_ = true;
        pluListMode_ = clerkListMode_ = false;
        macroListBtn_->setText(Text({10, 180, 42, "Function Button"}));
        addBtn_->setEnabled(true);
        delBtn_->setEnabled(true);
        RebuildGrid(1, [&](controls::GridStore &store) {
            store.Resize(1, int(st.MacroNameList.size()) + 1);
            store.SetCell(0, 0, encoded(Text({10, 180, 46, "Macro List"})));
            for (size_t i = 0; i < st.MacroNameList.size(); ++i)
                store.SetCell(0, int(i) + 1, st.MacroNameList[i].first);
        });
        const bool was = updating_;
        updating_ = true;
        keyNameGrid_->FocusCell(0, 1);
        updating_ = was;
        return;
    }
    macroListBtnOn_ = false;
    KeyTypeListClick();
    macroListBtn_->setText(Text({10, 180, 46, "Macro List"}));
    addBtn_->setEnabled(false);
    delBtn_->setEnabled(false);
}

void TEditTouchTovelForm::SwitchOffListButtons(int kn)
{
    const TouchEditorState &st = *st_;
    // The key just selected stays as it is: showing the kind again assigns nothing.
    const bool was = updating_;
    updating_ = true;
    // Both ends of the ranges count here.
    if (pluListBtnOn_ && (kn < st.HardPluBase || kn > st.HardPluBase + st.HardPluCount)) {
        setBox_->setChecked(false);
        pluListBtn_->setText(Text({10, 180, 43, "PLU List"}));
        KeyTypeListClick();
    }
    if (clerkListBtnOn_ && (kn < st.ClerkKeyBase || kn > st.ClerkKeyBase + st.ClerkKeyCount)) {
        KeyTypeListClick();
        clerkListBtn_->setText(Text({10, 180, 45, "Clerk List"}));
    }
    updating_ = was;
}

// ---- PLU filters ------------------------------------------------------------------------------------------

void TEditTouchTovelForm::EnableFilters(bool on)
{
    for (QRadioButton *r : {gRoundBtn_, cRoundBtn_, kRoundBtn_})
        r->setEnabled(on);
    groupCb_->setEnabled(on && gRoundBtn_->isChecked());
    categoryCb_->setEnabled(on && cRoundBtn_->isChecked());
    kpCb_->setEnabled(on && kRoundBtn_->isChecked());
}

// Group names and kitchen printers without the lists' first entry and with
// "No Linked to ..." last, the category names as they are. On activation only
// the lists the job has made are taken again, each combo keeping its item.
// The menu page names of parameter 1322 in the menu box and its list: the
// first chosen at set-up, the chosen one kept on activation.
void TEditTouchTovelForm::FillMenuNames(bool activation)
{
    const int keep = activation ? std::max(0, menuCb_->currentIndex()) : 0;
    std::vector<std::string> menus;
    orvik::ReadParaRecordList1322(menus);
    menuCb_->clear();
    menuList_->clear();
    for (const std::string &m : menus) {
        menuCb_->addItem(decoded(m));
        menuList_->addItem(decoded(m));
    }
    if (menuCb_->count() > 0) {
        const int at = std::min(keep, menuCb_->count() - 1);
        menuCb_->setCurrentIndex(at);
        menuList_->setCurrentRow(at);
    }
}

void TEditTouchTovelForm::FillFilterCombos(bool activation)
{
    const auto &lists = orvik::jobTables().Lists;
    auto fill = [&](QComboBox *cb, const orvik::NamedList &list, const char *unlinked) {
        if (activation && !list.made)
            return;
        editors::FillFilterCombo(cb, editors::FilterChoices(list.items, unlinked ? 1 : 0, unlinked),
                                 activation ? cb->currentIndex() : 0);
    };
    fill(groupCb_, lists.GroupAList2, "No Linked to Group");
    fill(categoryCb_, lists.CategoryNameList, nullptr);
    fill(kpCb_, lists.KpNameList, "No Linked to KP");
}

void TEditTouchTovelForm::SetBoxClick()
{
    if (setBox_->isChecked()) {
        EnableFilters(true);
        ApplyPluFilter();
        return;
    }
    EnableFilters(false);
    pluListBtnOn_ = false;
    PluListBtnClick();
}

void TEditTouchTovelForm::GRoundBtnClick()
{
    EnableFilters(setBox_->isChecked());
    GroupCbChange();
}

void TEditTouchTovelForm::CRoundBtnClick()
{
    EnableFilters(setBox_->isChecked());
    CategoryCbChange();
}

void TEditTouchTovelForm::KRoundBtnClick()
{
    EnableFilters(setBox_->isChecked());
    KPCbChange();
}

void TEditTouchTovelForm::GroupCbChange() { ApplyPluFilter(); }
void TEditTouchTovelForm::CategoryCbChange() { ApplyPluFilter(); }
void TEditTouchTovelForm::KPCbChange() { ApplyPluFilter(); }

// The PLUs of the checked filter's choice: groups and kitchen printers by
// item + 1 (the last item, "No Linked to ...", by 0), categories by item.
void TEditTouchTovelForm::ApplyPluFilter()
{
    if (!pluListMode_ || !setBox_->isChecked())
        return;
    const TouchEditorState &st = *st_;
    char kind = 'L';
    QComboBox *cb = groupCb_;
    const std::vector<std::string> *values = &st.PluGroupList;
    if (cRoundBtn_->isChecked())
        kind = 'G', cb = categoryCb_, values = &st.PluCategoryList;
    else if (kRoundBtn_->isChecked())
        kind = 'K', cb = kpCb_, values = &st.PluKpList;
    const int target = FilterTarget(kind, std::max(0, cb->currentIndex()), cb->count());
    const PluFilterKind k = PluFilterKindOf(kind);
    const auto &lists = orvik::jobTables().Lists;
    RebuildGrid(2, [&](controls::GridStore &store) {
        editors::FillFilteredPluList(
            store, editors::PluListSource(lists.PluCodeList.items, lists.PluNameList.items),
            encoded(Text({10, 149, 40, "PLU Code"})), encoded(Text({10, 149, 41, "PLU Name"})), *values,
            [&](std::string_view value) { return PluFilterMatches(k, value, target); });
    });
}

// ---- menu list, fixed key type, double width ---------------------------------------------------------------

void TEditTouchTovelForm::MenuListClick()
{
    const int row = menuList_->currentRow();
    if (row < 0 || row >= menuCb_->count())
        return;
    menuCb_->setCurrentIndex(row);
    MenuCbChange();
}

void TEditTouchTovelForm::FixKeyChClick() { fixKeyType_ = fixKeyCh_->isChecked(); }

void TEditTouchTovelForm::DbBtnClick() { btnCapEdit_->InsertDoubleWidth(); }

} // namespace touch
