#include "controls/inplaceedit.h"

#include "controls/gridbase.h"
#include "common/ui/dialogservice.h"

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
    connect(this, &QPlainTextEdit::textChanged, this, [this] { grid_->EditorTextChanged(this); });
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
    const QSignalBlocker block(this);
    setPlainText(text);
    SetCaretPos(caret);
}

int TInplaceEditEx::CaretPos() const { return textCursor().position(); }

void TInplaceEditEx::SetCaretPos(int pos)
{
    QTextCursor c = textCursor();
    c.setPosition(std::clamp(pos, 0, int(toPlainText().size())));
    setTextCursor(c);
}

void TInplaceEditEx::DropSelection()
{
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::End);
    setTextCursor(c);
}

void TInplaceEditEx::keyPressEvent(QKeyEvent *event)
{
    if (!grid_->EditorKeyPress(this, event))
        QPlainTextEdit::keyPressEvent(event);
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

void TInplaceEditEx::pasteText(const QString &text)
{
    // No cell holds more than this; the rest of a long clipboard is not read.
    constexpr int MaxPaste = 1024;
    QString paste = text.left(MaxPaste);
    paste.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    paste.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!MultiLine())
        paste = paste.section(QLatin1Char('\n'), 0, 0);
    // What cannot be typed (a tab, a control character) is not pasted.
    QString keys;
    for (QChar ch : paste)
        if (ch == QLatin1Char('\n') || ch.isPrint())
            keys += ch;
    if (keys.isEmpty())
        return;
    // The paste goes in as its keys would, each through the code page, the
    // owner's key rule and the column's keys, with the keys before it in the
    // cell; one the cell cannot take refuses the whole paste. Then the owner
    // looks at the cell's new text once, as after a key (its own width rule
    // may still put the text back).
    if (!grid_->TryPastedKeys(this, keys)) {
        common::ui::Beep();
        return;
    }
    QTextCursor cursor = textCursor();
    {
        const QSignalBlocker block(this);
        cursor.insertText(keys);
        setTextCursor(cursor);
    }
    grid_->EditorTextChanged(this);
    ensureCursorVisible();
}

void TInplaceEditEx::inputMethodEvent(QInputMethodEvent *event)
{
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
