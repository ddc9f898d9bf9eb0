// The keyboard editor's work on the key sheet itself: selection with the
// mouse, the shape buttons, and the step list of arrangement and macro keys.
// The key core comes first: its symbol lines have a member Qt's keywords hide.
#include "editors/keyboard/core/keyboardjob.h"
#include "editors/keyboard/core/keyedit.h"

#include "editors/keyboard/keyform.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"
#include "app/dialogs/pickupform.h"
#include "app/formtext.h"
#include "common/codepage.h"
#include "common/ui/dialogservice.h"
#include "controls/commatext.h"
#include "controls/ecrnameedit.h"
#include "controls/strcolgrid.h"
#include "controls/stringgridex.h"
#include "editors/frame/editorframe.h"
#include "editors/keyboard/keylistmodel.h"
#include "editors/keyboard/keysheetpainter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace keyboard {

using editors::Text;

namespace {

QString decoded(const std::string &s) { return common::DecodeText(s); }

// The range is half open: base 100 with count 5 takes 100 to 104. A count of zero or less matches
// nothing.
bool inRange(int code, int base, int count) { return count > 0 && code >= base && code < base + count; }

// The record size of a record's descriptor, -1 when the parameter table has none.
int recordBytes(int record)
{
    const orvik::TParaDat *d = orvik::FindParaDat(orvik::jobTables().Para, record);
    return d ? d->RecBytes : -1;
}

constexpr int kKeysHelpContext = 73;
constexpr int kCharactersHelpContext = 30;
constexpr int kOpeningHelpContext = 5220021;

} // namespace

// Draws the cells a shape covers as 9-pixel squares centred in a 20-pixel icon. Cells left of or
// above the anchor have negative coordinates, which the minimum column and row shift back into the
// picture.
QIcon ShapeGlyph(int shape)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    constexpr int s = 9;
    if (shape == ksNoKey) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(5, 5, s - 1, s - 1);
        return QIcon(pm);
    }
    std::vector<Cell> cells = CoveredCells(shape, 0, 0);
    cells.push_back({0, 0});  // the anchor, drawn last and darker
    int minCol = 0, minRow = 0, maxCol = 0, maxRow = 0;
    for (const Cell &c : cells) {
        minCol = std::min(minCol, c.col);
        minRow = std::min(minRow, c.row);
        maxCol = std::max(maxCol, c.col);
        maxRow = std::max(maxRow, c.row);
    }
    // Two cells side by side take 18 pixels and start at x 1; a single cell starts at 5.
    const int x0 = (20 - (maxCol - minCol + 1) * s) / 2, y0 = (20 - (maxRow - minRow + 1) * s) / 2;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const QRect r(x0 + (cells[i].col - minCol) * s, y0 + (cells[i].row - minRow) * s, s, s);
        // The last cell in the list is the anchor pushed above, hence the test on the index.
        p.fillRect(r, i + 1 == cells.size() ? QColor(0, 0, 128) : QColor(128, 128, 255));
        p.setPen(Qt::black);
        // A one-pixel pen draws one pixel beyond the width and height given, so the rectangle is
        // shrunk to keep the frame inside its cell.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    return QIcon(pm);
}

// ---- selection on the key sheet --------------------------------------------------------

bool TEditKeyForm::isKeyCell(int col, int row) const
{
    const TKeyCell *c = job_->Sheet.cell(col, row);
    if (!c || c->Shape == ksOutside)
        return false;
    // For Kelv a blank cell does not count as a key; in the other families it does.
    return job_->familyId() != FamilyId::Kelv || c->Shape != ksNoKey;
}

void TEditKeyForm::BringToFront()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        sub->show();
        sub->raise();
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        // The focus on the window's data, never on its Send button.
        job::FocusFirstDataControl(this);
        // The sheet just clicked stays in front: where the two overlap (or
        // come to, when the editor's controls widen it) its keys stay seen.
        if (QWidget *sheet = image_ ? image_->parentWidget() : nullptr)
            sheet->raise();
    } else {
        show();
        raise();
    }
}

// In edit mode 1 outside add mode, a press with any button only starts a drag, and the selection
// is made on release. Otherwise a left press selects its cell at once.
void TEditKeyForm::KeyImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint at)
{
    const KeySheet &sheet = job_->Sheet;
    if (sheet.empty())
        return;
    const int cs = View().scale.cellSize;
    if (EditMode() == 1 && !addMode_) {
        dragging_ = true;
        dragStart_ = at;
        // Giving the same point twice yields the rectangle for the pressed position alone.
        dragRect_ = ModRectKeySel(at.x(), at.y(), at.x(), at.y(), cs, sheet.cols(), sheet.rows());
        if (image_)
            image_->updateCanvas();
        return;
    }
    if (button != Qt::LeftButton)
        return;
    dragging_ = false;
    KeyImgMsDown(ModRectKeySel(at.x(), at.y(), at.x(), at.y(), cs, sheet.cols(), sheet.rows()), Qt::LeftButton);
}

// Moves only the preview rectangle; selRect_ keeps the old selection until the button is released.
void TEditKeyForm::KeyImageMouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, QPoint at)
{
    if (!dragging_)
        return;
    const KeySheet &sheet = job_->Sheet;
    dragRect_ = ModRectKeySel(dragStart_.x(), dragStart_.y(), at.x(), at.y(), View().scale.cellSize, sheet.cols(),
                              sheet.rows());
    if (image_)
        image_->updateCanvas();
}

// Ends a drag in one of three ways: refused at an outside corner, marked off for a button other
// than the left, or taken as the new selection. Without a drag the press has already selected, so
// the release only raises the window.
void TEditKeyForm::KeyImageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint at)
{
    const KeySheet &sheet = job_->Sheet;
    if (sheet.empty())
        return;
    const int cs = View().scale.cellSize;
    if (dragging_) {
        dragging_ = false;
        const CellRect r = ModRectKeySel(dragStart_.x(), dragStart_.y(), at.x(), at.y(), cs, sheet.cols(), sheet.rows());
        dragRect_ = r;
        if (CornerOutside(sheet, r)) {
            // Refused: the old selection's mark again.
            markShown_ = true;
            if (image_)
                image_->updateCanvas();
            return;
        }
        if (button != Qt::LeftButton) {
            // Marked while dragged, taken by nothing: no mark until the next selection.
            markShown_ = false;
            if (image_)
                image_->updateCanvas();
        }
        // Returns at once for a button other than the left, so selection and cursor stay as they
        // were, yet the window still comes to the front.
        KeyImgMsDown(r, button);
        BringToFront();
        return;
    }
    const CellRect r = ModRectKeySel(at.x(), at.y(), at.x(), at.y(), cs, sheet.cols(), sheet.rows());
    if (isKeyCell(r.Left, r.Top))
        BringToFront();
}

// Takes a rectangle as the selection and brings the editor's controls in line with it. What
// follows depends on the mode: the character grid in mode 2, a macro step in add mode, the key's
// own data for one cell, or the shared line settings for a block.
void TEditKeyForm::KeyImgMsDown(CellRect r, Qt::MouseButton button)
{
    if (button != Qt::LeftButton || job_->Sheet.empty())
        return;
    KeyboardJob &kb = *job_;
    selRect_ = r;
    markShown_ = true;
    // The keyboard goes on from the key taken.
    cursor_ = QPoint(r.Left, r.Top);
    blockAnchor_ = QPoint();
    if (image_)
        image_->updateCanvas();
    dbBtn_->setEnabled(r.single());
    const TKeyCell *cell = kb.Sheet.cell(CurCol(), CurRow());
    if (!cell)
        return;

    if (EditMode() == 2) {
        // The character grid follows the key's character of the chosen slot.
        const int v = int(upRdBtn_->isChecked() ? cell->symbol(3) : cell->symbol(4));
        // A slot holding 0 or kEmptySymbol has no character to go to, so the grid stays where it
        // is.
        if (v != 0 && v != kEmptySymbol) {
            // The flag is up only while the grid is moved from here, so code that reacts to the
            // move can tell it from the user's.
            charUpdating_ = true;
            dataGrid_->FocusCell(dataGrid_->Col(), v);
            charUpdating_ = false;
            charRow_ = v;
            if (kb.family().characterKeys())
                SetDataEdt(v);
        }
        return;
    }
    if (r.single()) {
        const int code = cell->KeyCode & 0xFFFF;
        // In add mode the click gives a step and nothing else: it returns before the name, the key
        // list and the page change, so the key whose steps are being edited stays open.
        if (addMode_) {
            AddArrang(code);
            return;
        }
        if (kb.stroke()) {
            for (QWidget *b : shapeBtns_)
                b->setEnabled(true);
            ShowShape(cell->Shape);
        }
        if (kb.familyId() == FamilyId::Classic) {
            // Codes beyond the "#101" lines are ignored.
            if (code < keyNameCb_->count())
                keyNameCb_->setCurrentIndex(code);
        } else {
            SetComboBox(CurCol(), CurRow());
        }
        NameDispUpdate(CurCol(), CurRow());
        ShowKeyInList(code);
        ImgEdtUpdate(CurCol(), CurRow());
        return;
    }
    // Shapes are applied to a single cell, the one at CurCol() and CurRow(), so their buttons are
    // off for a block.
    ShowPage(nullptr);
    for (QWidget *b : shapeBtns_)
        b->setEnabled(false);
    ImgEdtUpdate(CurCol(), CurRow());
    // A block: font, size, alignment and colours reach all seven lines of every key.
    preImg_->setVisible(false);
    // The keys of a block may hold different texts, so the lines are shown empty.
    for (controls::TEcrNameEdit *l : lineBox_)
        l->setShownText(QString());
    lineBox_[0]->setFocus();
    activeLine_ = 1;
    lineAnchor_ = 1;
    LineShiftSel(7);
}

// ---- shapes ------------------------------------------------------------------------------

void TEditKeyForm::ShowShape(int shape)
{
    // Runs parallel to shapeBtns_: entry i is the shape of button i, so the two must keep the same
    // order and the table must not be the shorter. Shape 25 checks the button at index 4; a shape
    // that is not listed is shown as ksSingle.
    static const int shapes[] = {0, 10, 20, 21, 25, 26, 40, 41, 42, 43};
    int shown = ksSingle;
    for (int s : shapes)
        if (s == shape)
            shown = s;
    for (std::size_t i = 0; i < shapeBtns_.size(); ++i)
        if (auto *b = qobject_cast<QToolButton *>(shapeBtns_[i]))
            b->setChecked(shapes[i] == shown);
}

// Sets the buttons from the sheet, which undoes the checked state a refused click leaves behind.
void TEditKeyForm::TXXBtnExit()
{
    const TKeyCell *d = job_->Sheet.cell(CurCol(), CurRow());
    ShowShape(d ? int(d->Shape) : int(ksOutside));
}

void TEditKeyForm::ShapeEnding()
{
    if (image_)
        image_->updateCanvas();
    ImgEdtUpdate(CurCol(), CurRow());
    job_->Modified = true;
}

// ApplyKeyShape edits the sheet itself. Only a real change redraws and marks the job modified; in
// every case the buttons are then set from what the sheet now holds.
void TEditKeyForm::ShapeBtnClick(int shape)
{
    if (job_->Sheet.empty())
        return;
    const ShapeResult result = ApplyKeyShape(job_->Sheet, CurCol(), CurRow(), shape);
    if (result == ShapeResult::Refused) {
        TXXBtnExit();
        return;
    }
    if (result == ShapeResult::Changed)
        ShapeEnding();
    TXXBtnExit();
}

// ---- arrangement and macro steps ----------------------------------------------------------

void TEditKeyForm::AddBtnClick() { addMode_ = addBtn_->isChecked(); }

// Adds a key's code as a step of the open arrangement or macro key and stores the list at once.
// Codes 0 and 255 are dropped silently, while forbidden codes and a full list beep.
void TEditKeyForm::AddArrang(int code)
{
    if (code == 0 || code == 255)
        return;
    const KeyboardJob &kb = *job_;
    const KeyRanges &r = kb.Ranges;
    const FamilyId f = kb.familyId();
    // An arrangement key cannot itself be a step, so sequences do not nest.
    bool refused = inRange(code, r.ArrangeKeyBase, r.ArrangeCount);
    if (f == FamilyId::Kelv)
        refused = refused || inRange(code, r.PluKeyBase, r.PluKeyCount)
                  || inRange(code, r.LookUpKeyBase, r.LookUpKeyCount)
                  || inRange(code, r.CookingKeyBase, r.CookingKeyCount) || code == 0x4003;
    // With a limit of 4 steps the fifth is refused, as the count is already 4 when it arrives.
    refused = refused || argRgtLbx_->count() >= r.ArrangeSteps;
    if (refused) {
        common::ui::Beep();
        return;
    }
    QString name;
    // Each family looks its names up in a different place. A code that is not found there adds no
    // step.
    if (f == FamilyId::Classic) {
        if (code >= keyNameCb_->count())
            return;
        name = keyNameCb_->itemText(code);
    } else if (f == FamilyId::Vesh3) {
        const int i = kb.KeyNames.indexOfCode(code);
        if (i < 0)
            return;
        name = decoded(kb.KeyNames[std::size_t(i)].name);
    } else {
        const int i = kb.FuncKeyList.indexOfCode(code);
        if (i < 0) {
            common::ui::Beep();
            return;
        }
        name = decoded(kb.FuncKeyList[std::size_t(i)].name);
    }
    // Each step keeps the code it was added with; the store writes that code.
    auto *item = new QListWidgetItem(name);
    item->setData(Qt::UserRole, code);
    // The step goes in after the current row and becomes current itself, so steps added in a row
    // keep their order: with B current in A B C, adding X and then Y gives A B X Y C. Without a
    // current row it goes to the end.
    const int i = argRgtLbx_->currentRow();
    if (i < 0 || i >= argRgtLbx_->count()) {
        argRgtLbx_->addItem(item);
    } else {
        argRgtLbx_->item(i)->setSelected(false);
        argRgtLbx_->insertItem(i + 1, item);
        argRgtLbx_->setCurrentRow(i + 1, QItemSelectionModel::ClearAndSelect);
    }
    SvArgRgtLbx();
}

void TEditKeyForm::DelBtnClick()
{
    if (argRgtLbx_->currentRow() < 0)
        return;
    // Goes from the bottom up, so that taking a row out does not shift those still to be looked
    // at. takeItem hands the item over to the caller, hence the delete.
    for (int i = argRgtLbx_->count() - 1; i >= 0; --i)
        if (argRgtLbx_->item(i)->isSelected())
            delete argRgtLbx_->takeItem(i);
    SvArgRgtLbx();
    argRgtLbx_->setFocus();
}

// Rebuilds the key's whole record from the codes kept in the list items, never from the names
// shown.
void TEditKeyForm::SvArgRgtLbx()
{
    // The steps belong to the key the page was opened for, whatever the key
    // name combo shows meanwhile.
    KeyboardJob &kb = *job_;
    const FamilyId f = kb.familyId();
    const int k = stepsKey_;
    // Stores nothing when stepsKey_ is not an arrangement key, as it may be after FillSteps found
    // the page hidden.
    if (!inRange(k, kb.Ranges.ArrangeKeyBase, kb.Ranges.ArrangeCount))
        return;
    std::vector<int> codes;
    for (int i = 0; i < argRgtLbx_->count(); ++i)
        codes.push_back(argRgtLbx_->item(i)->data(Qt::UserRole).toInt());
    const int record = kb.family().arrangementRecord();
    RecordList &list = f == FamilyId::Kelv ? kb.Records.MacroList : kb.Records.Rec207List;
    // The record number passed to put starts at 1, while FillSteps reads with an index from 0: the
    // key at base + 2 is written with put(3) and read with at(2). Changing one side means changing
    // the other.
    list.put(k - kb.Ranges.ArrangeKeyBase + 1, EncodeSteps(f, codes, recordBytes(record)));
    list.Modified = true;
    kb.Modified = true;
}

void TEditKeyForm::FillSteps(int code)
{
    const KeyboardJob &kb = *job_;
    const FamilyId f = kb.familyId();
    argRgtLbx_->clear();
    // isHidden() tells of the panel's own state, so a panel that is merely inside a hidden parent
    // still counts as open.
    stepsKey_ = arrangePanel_->isHidden() ? 0 : code;
    const RecordList &list = f == FamilyId::Kelv ? kb.Records.MacroList : kb.Records.Rec207List;
    // The code must not lie below ArrangeKeyBase: the difference is turned into an unsigned index.
    for (int step : DecodeSteps(f, list.at(std::size_t(code - kb.Ranges.ArrangeKeyBase)))) {
        // A step whose code has no name shows the code, so that a later store keeps it.
        QString name;
        if (f == FamilyId::Classic) {
            // Beyond the combo's lines the code stands in for the name, padded to three digits: 7
            // would read 007.
            if (step < keyNameCb_->count())
                name = keyNameCb_->itemText(step);
            else
                name = QStringLiteral("%1").arg(step, 3, 10, QLatin1Char('0'));
        } else if (f == FamilyId::Vesh3) {
            name = decoded(kb.NumToKeyName(step));
        } else {
            // The names of the key types come first; the function key list is asked only when they
            // give none.
            for (const auto &[c, n] : kb.KeyTypeCodes)
                if (c == step) {
                    name = decoded(n);
                    break;
                }
            if (name.isEmpty())
                if (const int i = kb.FuncKeyList.indexOfCode(step); i >= 0)
                    name = decoded(kb.FuncKeyList[std::size_t(i)].name);
        }
        // Last resort for codes still without a name, in four hexadecimal digits: 26 becomes 001A.
        if (name.isEmpty())
            name = QStringLiteral("%1").arg(step, 4, 16, QLatin1Char('0')).toUpper();
        auto *item = new QListWidgetItem(name, argRgtLbx_);
        item->setData(Qt::UserRole, step);
    }
}

} // namespace keyboard
