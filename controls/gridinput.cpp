// Editing, keys and mouse of the grids.

#include "controls/gridbase.h"
#include "controls/numbertext.h"
#include "controls/ecrnameedit.h"
#include "controls/gridstoremodel.h"
#include "controls/inplaceedit.h"
#include "common/codepage.h"
#include "common/ui/dialogservice.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QTextCursor>
#include <QWheelEvent>

namespace controls {

// Editing

bool TCustomStringGrid::CanEditModify(int, int) const { return true; }
bool TCustomStringGrid::CanEditAcceptKey(int, QChar) const { return true; }

QString TCustomStringGrid::GetEditText(int col, int row)
{
    QString text = Cells(col, row);
    if (OnGetEditText)
        Guarded([&] { OnGetEditText(col, row, text); });
    return text;
}

void TCustomStringGrid::SetEditText(int col, int row, const QString &text)
{
    setCells(col, row, text);
    emit cellTextEdited(col, row);
    if (OnSetEditText)
        Guarded([&] { OnSetEditText(col, row, text); });
}

void TCustomStringGrid::PrepareEditor(QWidget *editor, int col, int row)
{
    editor->setFont(CellFont(col, row));
    auto *e = static_cast<TInplaceEditEx *>(editor);
    e->setMultiLine(EditorIsMultiLine(col));
}

bool TCustomStringGrid::EditorIsMultiLine(int) const { return false; }

QFont TCustomStringGrid::CellFont(int, int) const { return font(); }

bool TCustomStringGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (index.isValid() && !CanEditModify(index.column(), gridRowOf(index)))
        return false;
    if (trigger == SelectedClicked) {
        // The view would wait for a double click itself and drop the keys
        // typed meanwhile; here a key ends the wait and goes into the cell.
        if (afterDoubleClick_ || state() == EditingState || !index.isValid() || !(editTriggers() & SelectedClicked))
            return false;
        clickEditIndex_ = index;
        clickEdit_->start(QApplication::doubleClickInterval());
        return true;
    }
    clickEdit_->stop();
    return QTableView::edit(index, trigger, event);
}

void TCustomStringGrid::EditorTextChanged(QWidget *editor)
{
    if (editorUpdating_)
        return;
    auto *e = static_cast<TInplaceEditEx *>(editor);
    editorUpdating_ = true;
    SetEditText(e->Col, e->Row, e->Text());
    editorUpdating_ = false;
}

void TCustomStringGrid::EditorOpened(QWidget *editor)
{
    auto *e = static_cast<TInplaceEditEx *>(editor);
    editStartRow_ = e->Row;
    editStartCells_.clear();
    for (int c = 0; c < ColCount(); ++c)
        editStartCells_.push_back(CellBytes(c, e->Row));
    emit cellEditStarted(e->Col, e->Row);
}

void TCustomStringGrid::cancelCellEdit(QWidget *editor)
{
    auto *e = static_cast<TInplaceEditEx *>(editor);
    const int col = e->Col, row = e->Row;
    bool changed = false;
    if (row == editStartRow_ && int(editStartCells_.size()) == ColCount())
        for (int c = 0; c < ColCount() && !changed; ++c)
            changed = CellBytes(c, row) != editStartCells_[std::size_t(c)];
    if (changed) {
        // The owner follows the old text as it followed each keystroke (its
        // pane, its own copy), then every cell of the row, the marks kept in
        // hidden cells too, is put back as it was.
        setCellBytes(col, row, editStartCells_[std::size_t(col)]);
        SetEditText(col, row, Cells(col, row));
        for (int c = 0; c < ColCount(); ++c)
            setCellBytes(c, row, editStartCells_[std::size_t(c)]);
    }
    editStartRow_ = -1;
    editStartCells_.clear();
    closeEditor(e, QAbstractItemDelegate::NoHint);
    setFocus();
    if (changed)
        emit cellEditCancelled(col, row);
}

void TCustomStringGrid::ForwardKeyToGrid(int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent ev(QEvent::KeyPress, key, modifiers);
    keyPressEvent(&ev);
}

bool TCustomStringGrid::EditorKeyPress(QWidget *editor, QKeyEvent *event)
{
    auto *e = static_cast<TInplaceEditEx *>(editor);
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;

    auto closeAndForward = [&](int k, Qt::KeyboardModifiers m) {
        closeEditor(e, QAbstractItemDelegate::NoHint);
        setFocus();
        ForwardKeyToGrid(k, m);
    };

    if (e->MultiLine()) {
        if (enter && ctrl) {
            closeEditor(e, QAbstractItemDelegate::NoHint);
            setFocus();
            return true;
        }
        if (enter) {
            e->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        if (arrow && ctrl) {
            e->DropSelection();
            closeAndForward(key, mods & ~Qt::ControlModifier);
            return true;
        }
        if (arrow)
            return false;
    } else {
        if (enter) {
            closeAndForward(Qt::Key_Right, Qt::NoModifier);
            return true;
        }
        const int caret = e->CaretPos();
        const bool atStart = caret == 0 && !e->textCursor().hasSelection();
        const bool atEnd = caret == e->Text().size() && !e->textCursor().hasSelection();
        if (key == Qt::Key_Up || key == Qt::Key_Down || (key == Qt::Key_Left && atStart) ||
            (key == Qt::Key_Right && atEnd)) {
            closeAndForward(key, mods);
            return true;
        }
    }
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        closeAndForward(key, mods);
        return true;
    }
    if (key == Qt::Key_Escape) {
        cancelCellEdit(e);
        return true;
    }
    if (AltChord(event)) {
        // A menu's or a control's letter that none claims: nothing typed.
        event->ignore();
        return true;
    }
    const QString text = event->text();
    // A character past the first plane (an emoji) is one key of two halves,
    // which the check of one character below does not see: refused whole
    // where the code page cannot hold it.
    if (!text.isEmpty() && !ctrl && text[0].isHighSurrogate()
        && common::DecodeText(common::EncodeText(text)) != text) {
        common::ui::Refuse(common::ui::Refusal::Unheld);
        return true;
    }
    if (!text.isEmpty() && !ctrl && text[0].isPrint()) {
        QChar ch = text[0];
        bool dropped = false;
        if (!cellTakesKey(e->Col, ch, dropped)) {
            if (dropped)
                return true;
            if (!codePageHolds(text[0]))
                common::ui::Refuse(common::ui::Refusal::Unheld);
            else
                common::ui::Beep();
            return true;
        }
        if (!FilterTakesInsert(e, QString(ch))) {
            if (cellRefused_)
                common::ui::Refuse(lastRefusal_);
            else
                common::ui::Beep();
            return true;
        }
        if (ch != text[0]) {
            e->insertPlainText(QString(ch));
            return true;
        }
    }
    return false;
}

bool TCustomStringGrid::TryPastedKeys(QWidget *editor, QString &keys)
{
    auto *e = static_cast<TInplaceEditEx *>(editor);
    const int col = e->Col, row = e->Row;
    const QTextCursor cursor = e->textCursor();
    QString text = e->Text();
    const int from = cursor.selectionStart();
    text.remove(from, cursor.selectionEnd() - from);
    // The first key sees the cell as it is, as a typed key does; each later
    // one the text with the keys before it, in a cell typed into.
    const std::string cell = CellBytes(col, row);
    QString taken;
    bool accepted = true;
    lastRefusal_ = common::ui::Refusal::Unheld;
    bool firstDropped = false;
    for (qsizetype i = 0; i < keys.size() && accepted; ++i) {
        QChar ch = keys[i];
        if (i > 0) {
            typingPasted_ = true;
            QString sofar = text;
            sofar.insert(from, taken);
            store_.SetCell(col, row, EncodeCellText(sofar));
        }
        if (ch != QLatin1Char('\n')) {
            bool dropped = false;
            accepted = cellTakesKey(col, ch, dropped);
            firstDropped = firstDropped || (i == 0 && dropped);
            if (!accepted && i > 0) {
                // A key the cell takes as the first one but not after the
                // others: the text is longer than the cell holds.
                typingPasted_ = false;
                store_.SetCell(col, row, cell);
                QChar alone = keys[i];
                if (cellTakesKey(col, alone, dropped))
                    lastRefusal_ = common::ui::Refusal::TooLong;
            }
        }
        taken += ch;
    }
    typingPasted_ = false;
    store_.SetCell(col, row, cell);
    // A first key the owner's rule ignores in the cell as it is (a cell that
    // holds its one character): the cell's look at the whole text says why.
    if (!accepted && firstDropped) {
        FilterTakesInsert(editor, keys);
        return false;
    }
    // Then the whole text the cell would have.
    accepted = accepted && FilterTakesInsert(editor, taken);
    if (accepted)
        keys = taken;
    return accepted;
}

bool TCustomStringGrid::FilterTakesInsert(QWidget *editor, const QString &inserted) const
{
    cellRefused_ = false;
    if (!TextFilter && !CellRefusal)
        return true;
    auto *e = static_cast<TInplaceEditEx *>(editor);
    const QTextCursor cursor = e->textCursor();
    QString text = e->Text();
    const int from = cursor.selectionStart();
    const QString before = text;
    text.replace(from, cursor.selectionEnd() - from, inserted);
    if (CellRefusal) {
        if (const std::optional<common::ui::Refusal> why = CellRefusal(e->Col, e->Row, text)) {
            cellRefused_ = true;
            lastRefusal_ = *why;
            return false;
        }
    }
    return !TextFilter || FilterTakes(TextFilter, EncodeCellText(text), EncodeCellText(before));
}

bool TCustomStringGrid::cellTakesKey(int col, QChar &ch, bool &dropped)
{
    // 0 taken, 1 dropped by the owner's rule, 2 refused.
    auto attempt = [&](QChar key) {
        if (!codePageHolds(key))
            return 2;
        KeyPress(key);
        if (key.isNull())
            return 1;
        if (!CanEditAcceptKey(col, key))
            return 2;
        ch = key;
        return 0;
    };
    const QChar typed = ch;
    const int first = attempt(typed);
    if (first != 0 && NarrowNumberChar(typed) != typed && attempt(NarrowNumberChar(typed)) == 0)
        return true;
    dropped = first == 1;
    return first == 0;
}

bool TCustomStringGrid::codePageHolds(QChar ch)
{
    // Stored as "?" it would be shown one way and kept another.
    return ch == QLatin1Char('?') || common::EncodeText(QString(ch)) != "?";
}

// ---------------------------------------------------------------------------
// Keys and mouse

void TCustomStringGrid::KeyDown(int &key, Qt::KeyboardModifiers shift)
{
    if (OnKeyDown && !Guarded([&] { OnKeyDown(key, shift); }))
        key = 0;
}

void TCustomStringGrid::KeyPress(QChar &key)
{
    if (OnKeyPress && !Guarded([&] { OnKeyPress(key); }))
        key = QChar();
}

void TCustomStringGrid::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    KeyDown(key, event->modifiers());
    if (key == 0) {
        event->accept();
        return;
    }
    const QString text = event->text();
    const bool printable = !text.isEmpty() && text[0].isPrint() && !(event->modifiers() & Qt::ControlModifier) &&
                           !AltChord(event);
    const bool willEdit = printable && (options_ & goEditing) && state() != EditingState && currentIndex().isValid() &&
                          CanEditModify(Col(), Row());
    if (printable && !willEdit) {
        QChar ch = text[0];
        KeyPress(ch);
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // With editing on, Enter opens the cell editor as F2 does; else the
        // grid's owner gets it as a typed carriage return (a list whose row
        // Enter opens, as a double click does).
        if ((options_ & goEditing) && state() != EditingState && currentIndex().isValid()) {
            edit(currentIndex(), EditKeyPressed, event);
        } else if (!(options_ & goEditing) && currentIndex().isValid()) {
            QChar ch(u'\r');
            KeyPress(ch);
        }
        event->accept();
        return;
    }
    if (key == Qt::Key_Tab && !(options_ & goTabs)) {
        event->ignore();
        return;
    }
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (options_ & goTabs) &&
        !(event->modifiers() & Qt::AltModifier)) {
        // Tab walks the cells of the row; from its last cell (Shift+Tab: its
        // first), or with Ctrl at any cell, it goes on to the window's next
        // (previous) control.
        const bool back = key == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        const QModelIndex current = currentIndex();
        const QModelIndex next = current.isValid()
                                     ? QTableView::moveCursor(back ? MovePrevious : MoveNext, Qt::NoModifier)
                                     : QModelIndex();
        const bool leave = (event->modifiers() & Qt::ControlModifier) || !next.isValid() || next == current ||
                           next.row() != current.row();
        if (leave) {
            QWidget::focusNextPrevChild(!back);
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
    // A move key the grid could not use (at its first or last row) goes no
    // further: the window's scroll bars are not the grid's.
    switch (key) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
        event->accept();
        break;
    default:
        break;
    }
}

void TCustomStringGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = viewport()->mapTo(this, event->position().toPoint());
    if (OnMouseDown)
        Guarded([&] { OnMouseDown(event->button(), event->modifiers(), p.x(), p.y()); });
    const QModelIndex target = indexAt(event->position().toPoint());
    pressCol_ = target.isValid() ? target.column() : -1;
    leftPressed_ = dragged_ = false;
    afterDoubleClick_ = false;
    clickEdit_->stop();
    if (target.isValid() && target != currentIndex() && !SelectCell(target.column(), gridRowOf(target))) {
        event->accept();
        return;
    }
    const bool onCurrent = target.isValid() && target == currentIndex();
    QTableView::mousePressEvent(event);
    leftPressed_ = event->button() == Qt::LeftButton && target.isValid();
    pressPos_ = event->position().toPoint();
    // The current cell does not move, but the user chose it again: OnClick
    // runs as for a move, so a list that assigns its row on a click assigns
    // it to one key after another.
    if (onCurrent && event->button() == Qt::LeftButton && OnClick)
        Guarded([&] { OnClick(); });
}

void TCustomStringGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !leftPressed_) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    // A drag with range selection moves only the far corner of the selection;
    // otherwise it moves the current cell, asking OnSelectCell like any move.
    event->accept();
    const QModelIndex target = indexAt(event->position().toPoint());
    if (!target.isValid() || !currentIndex().isValid())
        return;
    if (target != indexAt(pressPos_))
        dragged_ = true;
    if ((options_ & goRangeSelect) && !(options_ & goEditing)) {
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
        if (options_ & goRowSelect)
            flags |= QItemSelectionModel::Rows;
        selectionModel()->select(QItemSelection(currentIndex(), target), flags);
        scrollTo(target);
        return;
    }
    if (target != currentIndex())
        FocusCell(target.column(), gridRowOf(target));
}

void TCustomStringGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const bool dragged = dragged_ && event->button() == Qt::LeftButton;
    if (event->button() == Qt::LeftButton)
        leftPressed_ = dragged_ = false;
    if (dragged) {
        // The drag has placed the current cell and the selection already.
        setState(NoState);
        event->accept();
    } else {
        QTableView::mouseReleaseEvent(event);
    }
    const QPoint p = viewport()->mapTo(this, event->position().toPoint());
    if (OnMouseUp)
        Guarded([&] { OnMouseUp(event->button(), event->modifiers(), p.x(), p.y()); });
}

void TCustomStringGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The release that ends the double click is no click on the current cell.
    afterDoubleClick_ = true;
    QTableView::mouseDoubleClickEvent(event);
    if (OnDblClick)
        Guarded([&] { OnDblClick(); });
}

void TCustomStringGrid::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QTableView::wheelEvent(event);
        return;
    }
    bool handled = false;
    auto &handler = delta < 0 ? OnMouseWheelDown : OnMouseWheelUp;
    if (handler)
        Guarded([&] { handler(event->modifiers(), event->position().toPoint(), handled); });
    if (!handled) {
        // As the grid always did: the wheel moves the current row.
        const int steps = std::max(1, std::abs(delta) / 120);
        const int target = std::clamp(Row() + (delta < 0 ? steps : -steps), fixedRows_, RowCount() - 1);
        FocusCell(Col(), target);
        scrollTo(currentIndex());
    }
    event->accept();
}

void TCustomStringGrid::SizeChanged(int, int) {}
void TCustomStringGrid::HeadingMousePress(int, Qt::MouseButton, QPoint) {}
void TCustomStringGrid::HeadingMouseRelease(int, Qt::MouseButton, QPoint) {}
void TCustomStringGrid::HeadingDoubleClick(int) {}

void TCustomStringGrid::resizeSections() { applyColumnWidths(); }

} // namespace controls
