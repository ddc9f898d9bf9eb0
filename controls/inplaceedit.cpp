#include "controls/inplaceedit.h"

#include "controls/gridbase.h"
#include "common/ui/dialogservice.h"
#include "common/textdiff.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

namespace controls {

TInplaceEditEx::TInplaceEditEx(TCustomStringGrid *grid, QWidget *parent) : QPlainTextEdit(parent), grid_(grid)
{
    setObjectName(QStringLiteral("InplaceEdit"));
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(1);
    setTabChangesFocus(true);
    setMultiLine(false);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { textChangedHere(); });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { keepSelection(); });
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] { keepSelection(); });
}

void TInplaceEditEx::keepSelection()
{
    if (toPlainText() != accepted_)
        return;
    const QTextCursor c = textCursor();
    anchor_ = c.anchor();
    position_ = c.position();
}

void TInplaceEditEx::textChangedHere()
{
    // A composition's removal of the selection it replaces is no change yet.
    if (composing_)
        return;
    const QString now = toPlainText();
    if (checked_ || now == accepted_) {
        accepted_ = now;
        keepSelection();
        grid_->EditorTextChanged(this);
        return;
    }
    // Not a key and not a paste (the accessibility interface inserts or sets
    // text so): looked at when the change is complete.
    if (!settling_) {
        settling_ = true;
        QMetaObject::invokeMethod(this, [this] { settle(); }, Qt::QueuedConnection);
    }
}

void TInplaceEditEx::settle()
{
    settling_ = false;
    const QString now = toPlainText();
    if (now == accepted_)
        return;
    // What it took away and what it put in, against the text the grid has.
    const common::TextDiff d = common::DiffText(accepted_, now);
    const qsizetype head = qsizetype(d.head), tail = qsizetype(d.tail);
    const QString inserted = now.mid(head, now.size() - head - tail);
    if (inserted.isEmpty()) {
        // Only taken away, as Delete does.
        accepted_ = now;
        keepSelection();
        grid_->EditorTextChanged(this);
        return;
    }
    // Put back, then in again as a paste of what it inserted over what it
    // replaced.
    const QString before = accepted_;
    const int anchor = anchor_, position = position_;
    {
        const QSignalBlocker block(this);
        setPlainText(before);
    }
    QTextCursor c = textCursor();
    c.setPosition(int(head));
    c.setPosition(int(before.size() - tail), QTextCursor::KeepAnchor);
    setTextCursor(c);
    if (!pasteText(inserted)) {
        QTextCursor back = textCursor();
        back.setPosition(std::clamp(anchor, 0, int(before.size())));
        back.setPosition(std::clamp(position, 0, int(before.size())), QTextCursor::KeepAnchor);
        setTextCursor(back);
        keepSelection();
    }
}

void TInplaceEditEx::setMultiLine(bool on)
{
    multiLine_ = on;
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(on && wordWrap_ ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TInplaceEditEx::setWordWrap(bool on)
{
    wordWrap_ = on;
    setLineWrapMode(multiLine_ && on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TInplaceEditEx::SetTextSilently(const QString &text, int caret)
{
    {
        const QSignalBlocker block(this);
        setPlainText(text);
        accepted_ = text;
    }
    SetCaretPos(caret);
}

int TInplaceEditEx::CaretPos() const { return textCursor().position(); }

void TInplaceEditEx::SetCaretPos(int pos)
{
    QTextCursor c = textCursor();
    c.setPosition(std::clamp(pos, 0, int(toPlainText().size())));
    setTextCursor(c);
    keepSelection();
}

void TInplaceEditEx::DropSelection()
{
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::End);
    setTextCursor(c);
}

void TInplaceEditEx::keyPressEvent(QKeyEvent *event)
{
    // The grid checks the key (and may put in a key of its own for it); a
    // paste the key brings checks itself.
    const bool was = checked_;
    checked_ = true;
    if (!grid_->EditorKeyPress(this, event))
        QPlainTextEdit::keyPressEvent(event);
    checked_ = was;
}

bool TInplaceEditEx::canInsertFromMimeData(const QMimeData *source) const
{
    return source && source->hasText() && !isReadOnly();
}

void TInplaceEditEx::insertFromMimeData(const QMimeData *source)
{
    // Nothing to paste (an empty clipboard, an image) inserts nothing.
    if (!canInsertFromMimeData(source))
        return;
    pasteText(source->text());
}

bool TInplaceEditEx::pasteText(const QString &text)
{
    // No cell holds more than this; a longer text is refused.
    constexpr int MaxPaste = 1024;
    QString paste = text;
    paste.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    paste.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A line copied with its line break (as from a sheet's cell) is the line.
    if (!MultiLine() && paste.endsWith(QLatin1Char('\n')))
        paste.chop(1);
    // What cannot be typed (a tab, a control character, a second line in a
    // one-line cell) would be lost: the whole text is refused.
    bool typable = paste.size() <= MaxPaste;
    for (QChar ch : paste)
        typable = typable && ((ch == QLatin1Char('\n') && MultiLine()) || ch.isPrint());
    if (paste.isEmpty())
        return true;
    // The paste goes in as its keys would, each through the code page, the
    // owner's key rule and the column's keys, with the keys before it in the
    // cell; then the grid looks at the cell's whole new text. One key the
    // cell cannot take refuses the whole paste. Then the owner looks at the
    // cell's new text once, as after a key (its own width rule may still put
    // the text back).
    if (!typable) {
        common::ui::Refuse(paste.size() > MaxPaste ? common::ui::Refusal::TooLong : common::ui::Refusal::Unheld);
        return false;
    }
    if (!grid_->TryPastedKeys(this, paste)) {
        common::ui::Refuse(grid_->LastRefusal());
        return false;
    }
    QTextCursor cursor = textCursor();
    {
        const QSignalBlocker block(this);
        cursor.insertText(paste);
        setTextCursor(cursor);
        accepted_ = toPlainText();
    }
    keepSelection();
    grid_->EditorTextChanged(this);
    ensureCursorVisible();
    return true;
}

void TInplaceEditEx::showAccepted()
{
    {
        const QSignalBlocker block(this);
        if (toPlainText() != accepted_)
            setPlainText(accepted_);
    }
    QTextCursor c = textCursor();
    c.setPosition(std::clamp(anchor_, 0, int(accepted_.size())));
    c.setPosition(std::clamp(position_, 0, int(accepted_.size())), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void TInplaceEditEx::inputMethodEvent(QInputMethodEvent *event)
{
    const bool ends = event->preeditString().isEmpty();
    if (!ends && !composing_) {
        // The composition starts over the text the grid has: the selection it
        // takes away comes back unless its commit is taken.
        composing_ = true;
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    if (composing_) {
        if (!ends) {
            QPlainTextEdit::inputMethodEvent(event);
            return;
        }
        // The composition ends: its text leaves the editor, the text it began
        // over comes back, and what it commits goes in as a paste does.
        QInputMethodEvent cleared;
        {
            const QSignalBlocker block(this);
            QPlainTextEdit::inputMethodEvent(&cleared);
        }
        composing_ = false;
        showAccepted();
        if (!event->commitString().isEmpty())
            pasteText(event->commitString());
        event->accept();
        return;
    }
    // Text an input method commits is typed text: it enters as a paste does,
    // through the key rules, whole or not at all.
    if (event->commitString().isEmpty() || !event->preeditString().isEmpty() || event->replacementLength() != 0) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    pasteText(event->commitString());
    event->accept();
}

bool TInplaceEditEx::event(QEvent *e)
{
    // A change still waiting to be looked at is looked at before the next key,
    // or before the editor loses the focus or closes, so that the key that
    // ends the edit (Return, Tab, a click elsewhere) ends it with the change.
    if (composing_ && (e->type() == QEvent::FocusOut || e->type() == QEvent::Hide)) {
        // A composition left without its commit changes nothing.
        composing_ = false;
        showAccepted();
    }
    if (settling_ && (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride
                      || e->type() == QEvent::FocusOut || e->type() == QEvent::Hide))
        settle();
    // Tab and Backtab belong to the grid, not to focus changes.
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QPlainTextEdit::event(e);
}

} // namespace controls
