// The routes by which text reaches an input, each as the user's tool sends
// it to the real widget: keys (one key a character, also one the test
// library's key tables do not know), a paste by Ctrl+V or Shift+Insert, an
// input method's commit alone or after its preedit, and the accessibility
// interface's replace, set and insert (as dictation, on-screen keyboards and
// screen readers change text: no key at all).
#pragma once

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace apptest {

// PastedLine: a line copied with its line break, as from a sheet's cell.
// Composed: the preedit over the selection, then the commit with the preedit emptied.
enum class TextRoute { Typed, Pasted, PastedLine, Committed, Composed, AccessibleReplace, AccessibleSet, AccessibleInsert };

inline const char *routeName(TextRoute r)
{
    switch (r) {
    case TextRoute::Typed: return "typed";
    case TextRoute::Pasted: return "pasted";
    case TextRoute::PastedLine: return "pasted line";
    case TextRoute::Committed: return "input method";
    case TextRoute::Composed: return "input method composing";
    case TextRoute::AccessibleReplace: return "accessibility replace";
    case TextRoute::AccessibleSet: return "accessibility set";
    case TextRoute::AccessibleInsert: return "accessibility insert";
    }
    return "";
}

// The text sent to w by the route; midway runs while a composition shows
// its preedit (the reading in kana, as the engine shows it underlined).
inline void enterText(QWidget *w, TextRoute route, const QString &text, const std::function<void()> &midway = {})
{
    switch (route) {
    case TextRoute::Typed:
        for (char32_t ch : text.toUcs4()) {
            const QString key = QString::fromUcs4(&ch, 1);
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, key);
            QApplication::sendEvent(w, &release);
        }
        break;
    case TextRoute::Pasted:
        QApplication::clipboard()->setText(text);
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
        break;
    case TextRoute::PastedLine:
        QApplication::clipboard()->setText(text + QStringLiteral("\r\n"));
        QTest::keyClick(w, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case TextRoute::Committed: {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(w, &commit);
        break;
    }
    case TextRoute::Composed: {
        QInputMethodEvent preedit(QString::fromUtf8("\xe3\x82\x84\xe3\x81\xbe\xe3\x81\xa0"),
                                  {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 3, 1, QVariant())});
        QApplication::sendEvent(w, &preedit);
        QApplication::processEvents();
        if (midway)
            midway();
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(w, &commit);
        break;
    }
    case TextRoute::AccessibleReplace:
    case TextRoute::AccessibleSet:
    case TextRoute::AccessibleInsert: {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        // A box whose text is a line of its own (an editable list's) is
        // reached there, as a screen reader reaches it.
        if (!a->editableTextInterface())
            if (auto *line = w->findChild<QLineEdit *>())
                if (QAccessibleInterface *l = QAccessible::queryAccessibleInterface(line); l && l->editableTextInterface())
                    a = l;
        if (route == TextRoute::AccessibleSet) {
            a->setText(QAccessible::Value, text);
            break;
        }
        ASSERT_NE(a->editableTextInterface(), nullptr);
        ASSERT_NE(a->textInterface(), nullptr);
        int start = 0, end = 0;
        if (a->textInterface()->selectionCount() > 0)
            a->textInterface()->selection(0, &start, &end);
        else
            start = end = a->textInterface()->cursorPosition();
        if (route == TextRoute::AccessibleReplace)
            a->editableTextInterface()->replaceText(start, end, text);
        else
            a->editableTextInterface()->insertText(a->textInterface()->cursorPosition(), text);
        break;
    }
    }
    QApplication::processEvents();
}

}  // namespace apptest
