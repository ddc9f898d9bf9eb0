// The text net of a window's inputs, shared by the nets of the dialogs, the
// site editor and the planner: the texts of each round per kind of input,
// what an input may show once given one, and the drive of every input of a
// window by one route.
#pragma once

#include "textinputs.h"
#include "textroutes.h"

#include "controls/numbertext.h"

#include <QApplication>
#include <QCheckBox>

#include <map>

namespace apptest {

inline const TextRoute kRoutes[] = {TextRoute::Typed, TextRoute::Pasted, TextRoute::Composed, TextRoute::AccessibleSet,
                             TextRoute::AccessibleInsert};

// A character no code page holds (a shortcake).
inline const QString kNowhere = QStringLiteral("A\U0001F370");

// The text of a round: 0-2 the kind's table (a full-width 1 or a text of its
// kind, a character the register lacks, a text longer than the field), 3 a
// character no code page holds.
inline QString roundText(QWidget *w, Kind kind, int round)
{
    if (round == 3)
        return kind == Kind::DateTime || kind == Kind::FontName ? QString() : kNowhere;
    return textFor(w, kind, round);
}

// The fault of the input that showed before and was given text by route,
// else empty: it shows the text whole, narrowed to ASCII, or as it was; keys
// and a number box (which takes a text as typed) may stop part way; no box
// shows a character the code page cannot keep.
inline QString entryFault(QWidget *input, Kind kind, TextRoute route, const QString &before, const QString &text)
{
    const QString after = shown(input);
    if (after.contains(QStringLiteral("\U0001F370")) || after.count(QLatin1Char('?')) > before.count(QLatin1Char('?')))
        return QStringLiteral("shows \"%1\", a character it cannot keep").arg(after);
    if (after == before || kind == Kind::DateTime || kind == Kind::FontName || route == TextRoute::AccessibleInsert)
        return {};
    for (const QString &form : {text, controls::NarrowAsciiText(text)}) {
        if (after == form)
            return {};
        const bool partWay = route == TextRoute::Typed || kind == Kind::Number;
        if (partWay && form.startsWith(after))
            return {};
    }
    // The planner refuses a count above what memory has room for itself, and
    // shows the largest it takes.
    if (kind == Kind::Count && !after.isEmpty() && after.size() <= text.size() &&
        std::all_of(after.begin(), after.end(), [](QChar c) { return c.isDigit(); }))
        return {};
    if (kind == Kind::Number || kind == Kind::Spin || kind == Kind::Count || kind == Kind::Digits)
        if (const QString digits = controls::NarrowAsciiText(text); after == QString::number(digits.toLongLong()))
            return {};
    return QStringLiteral("was \"%1\", given \"%2\" shows \"%3\"").arg(before, text, after);
}

// Turns each check box of the dialog the way that leaves more of its inputs
// on, as a user does to reach them (FTP on, the default port off).
inline void openUp(QWidget *dialog)
{
    auto countOn = [dialog] {
        int n = 0;
        for (QWidget *w : dialog->findChildren<QWidget *>())
            n += w->isEnabled() && editableText(w);
        return n;
    };
    for (int pass = 0; pass < 2; ++pass)
        for (QCheckBox *box : dialog->findChildren<QCheckBox *>()) {
            if (box->isHidden() || !box->isEnabled())
                continue;
            showPageOf(box);
            if (!box->isVisible())
                continue;
            const int before = countOn();
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            if (countOn() <= before)
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        }
}

// Drives the text of one round by one route into every input of the dialog;
// the faults, each with where. shownOut: what each input shows after.
inline void driveInputs(QWidget *dialog, TextRoute route, int round, const QString &where, QStringList &faults,
                 std::map<QString, QString> *shownOut = nullptr)
{
    openUp(dialog);
    const std::map<QString, QWidget *> inputs = inputsOf(dialog);
    for (const auto &[key, input] : inputs) {
        const Kind kind = kindOf(input);
        const QString name = where + QStringLiteral(": ") + key;
        if (kind == Kind::Unshared) {
            faults << name + QStringLiteral(" (") + QString::fromLatin1(input->metaObject()->className()) +
                          QStringLiteral(") is on none of the shared text paths");
            continue;
        }
        if (!input->isVisibleTo(dialog))
            showPageOf(input);
        if (!input->isVisible() || !input->isEnabled())
            continue;
        const QString text = roundText(input, kind, round);
        if (text.isEmpty())
            continue;
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(4, input->height() / 2));
        input->setFocus(Qt::TabFocusReason);
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        const QString before = shown(input);
        enterText(input, route, text);
        const QString fault = entryFault(input, kind, route, before, text);
        if (QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        const QString tag = name + QStringLiteral(" (") + QLatin1String(routeName(route)) + QStringLiteral(", \"") + text +
                            QStringLiteral("\"): ");
        if (!fault.isEmpty())
            faults << tag + fault;
        // An insert keeps the selected text beside the inserted one; the
        // platform's accessibility interface sets no text into a spin box.
        if (round == 0 && route != TextRoute::AccessibleInsert &&
            !(route == TextRoute::AccessibleSet && (kind == Kind::Spin || kind == Kind::Count)))
            if (const QString wide = fullWidthOneNotTaken(input, kind); !wide.isEmpty())
                faults << tag + wide;
    }
    if (shownOut)
        for (const auto &[key, input] : inputsOf(dialog))
            if (kindOf(input) != Kind::Unshared)
                (*shownOut)[key] = shown(input);
}

}  // namespace apptest
