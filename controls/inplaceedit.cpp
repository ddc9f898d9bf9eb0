#include "controls/inplaceedit.h"

#include "controls/gridbase.h"

#include <QKeyEvent>
#include <QTextBlock>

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
