// The inputs of a window as the text nets find them: walking its widgets and
// tab pages, each input by its place in the window, what kind of shared text
// path it is on (or none), what it shows, and the texts a net enters per kind.
#pragma once

#include "controls/ecrnameedit.h"
#include "controls/gridbase.h"
#include "controls/inplaceedit.h"
#include "controls/numberspinbox.h"
#include "controls/numericedit.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <map>

namespace apptest {

// The widget as the control class T: also one made in the library, whose
// copy of the control class has a type of its own (a cast across the
// library's boundary fails where the class name matches).
template <typename T> T *control(QWidget *w)
{
    return w && w->inherits(T::staticMetaObject.className()) ? static_cast<T *>(w) : nullptr;
}

// The kinds of input the shared text paths have; Unshared: none of them. A
// font name box takes its text when it is left, as its list's choice. An
// address box and an ASCII box are name boxes that read full-width forms as
// ASCII and hold an address or ASCII only; a count is the planner's field.
enum class Kind { Name, Digits, Number, Spin, DateTime, FontName, Address, Ascii, Count, Unshared };

inline Kind kindOf(QWidget *w)
{
    if (auto *e = control<controls::TEcrNameEdit>(w)) {
        if (e->DigitsOnly)
            return Kind::Digits;
        if (e->RaisesCase)
            return Kind::Name;   // a terminal address: capitals
        if (e->NarrowsWidth && e->AsciiOnly)
            return Kind::Ascii;
        return e->NarrowsWidth && e->Holds ? Kind::Address : Kind::Name;
    }
    // The planner's count field (the planner's program is not linked here).
    if (w->inherits("sizmet::SpinEdit"))
        return Kind::Count;
    if (control<controls::TVornNumericEdit>(w))
        return Kind::Number;
    if (control<controls::TNumberSpinBox>(w))
        return Kind::Spin;
    if (control<controls::TNumberDateEdit>(w) || control<controls::TNumberTimeEdit>(w))
        return Kind::DateTime;
    if (qobject_cast<QFontComboBox *>(w))
        return Kind::FontName;
    return Kind::Unshared;
}

// A widget that takes text from the user.
inline bool editableText(QWidget *w)
{
    if (qobject_cast<controls::TInplaceEditEx *>(w))
        return false;   // a grid's cell editor, while a cell is edited
    if (auto *l = qobject_cast<QLineEdit *>(w))
        return !l->isReadOnly() && !qobject_cast<QAbstractSpinBox *>(w->parentWidget()) &&
               (!qobject_cast<QComboBox *>(w->parentWidget()) || control<controls::TEcrNameEdit>(w));
    if (auto *s = qobject_cast<QAbstractSpinBox *>(w)) {
        // A box of spin buttons only (its line read-only) takes no text.
        const auto *line = s->findChild<QLineEdit *>();
        return !s->isReadOnly() && !(line && line->isReadOnly());
    }
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->isEditable() && !control<controls::TEcrNameEdit>(c->lineEdit());   // else its line
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        return !p->isReadOnly();
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return !t->isReadOnly();
    return false;
}

// The input's place in its window: the object names (or class and place
// among its like) from the window down, so the same input is found again
// in the window opened anew.
inline QString inputKey(const QWidget *w, const QWidget *window)
{
    QStringList parts;
    for (const QWidget *p = w; p && p != window; p = p->parentWidget()) {
        QString part = p->objectName();
        if (part.isEmpty()) {
            int index = 0;
            if (const QObject *up = p->parent())
                for (const QObject *sibling : up->children()) {
                    if (sibling == p)
                        break;
                    index += sibling->metaObject() == p->metaObject();
                }
            part = QString::fromLatin1(p->metaObject()->className()) + QLatin1Char('#') + QString::number(index);
        }
        parts.prepend(part);
    }
    return parts.join(QLatin1Char('/'));
}

// The name a fault gives the input: its object name or accessible name.
inline QString inputName(const QWidget *w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    if (!w->accessibleName().isEmpty())
        return QLatin1Char('"') + w->accessibleName() + QLatin1Char('"');
    return QString::fromLatin1(w->metaObject()->className());
}

// The input as it shows its value: a name without the blanks a record pads
// it with, a number as its value.
inline QString shown(QWidget *w)
{
    if (auto *e = control<controls::TEcrNameEdit>(w)) {
        QString t = e->text();
        if (e->DigitsOnly) {
            while (t.size() > 1 && t.startsWith(QLatin1Char('0')))
                t.remove(0, 1);
            return t;
        }
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        return t;
    }
    if (auto *n = control<controls::TVornNumericEdit>(w))
        return QString::number(n->Value(), 'g', 15);
    if (auto *s = qobject_cast<QSpinBox *>(w))
        return QString::number(s->value(), s->displayIntegerBase()).toUpper();
    if (auto *d = qobject_cast<QDateTimeEdit *>(w))
        return d->dateTime().toString(Qt::ISODate);
    if (auto *l = qobject_cast<QLineEdit *>(w))
        return l->text();
    if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
        return s->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        return p->toPlainText();
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return t->toPlainText();
    return {};
}

// Brings the tab pages that hold w to the front, as clicks on their tabs do.
inline void showPageOf(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(p))
            for (int page = 0; page < tabs->count(); ++page)
                if (tabs->widget(page)->isAncestorOf(w) && tabs->currentIndex() != page)
                    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
}

// The editable inputs of the window that show on one of its tab pages, each
// once, by their keys.
inline std::map<QString, QWidget *> inputsOf(QWidget *window)
{
    std::map<QString, QWidget *> out;
    auto collect = [&] {
        for (QWidget *w : window->findChildren<QWidget *>())
            if (w->isVisibleTo(window) && w->isEnabled() && editableText(w))
                out.emplace(inputKey(w, window), w);
    };
    collect();
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        if (!tabs->isVisibleTo(window))
            continue;
        const int current = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            if (!tabs->isTabEnabled(page) || !tabs->isTabVisible(page))
                continue;
            tabs->setCurrentIndex(page);
            collect();
        }
        tabs->setCurrentIndex(current);
    }
    return out;
}

// Every editable input of the window, also those a check box or a tab page
// keeps off or out of sight, by their keys: what a window opened again shows.
inline std::map<QString, QWidget *> allInputsOf(QWidget *window)
{
    std::map<QString, QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (editableText(w))
            out.emplace(inputKey(w, window), w);
    return out;
}

// A number box whose range holds 1 shows 1 once a full-width 1 replaced its
// text: the fault, else empty.
inline QString fullWidthOneNotTaken(QWidget *w, Kind kind)
{
    // The size spinners of the key-top lines share the key's height among
    // the seven lines (a size set moves the others); the table plan's seat
    // and group numbers follow its table number.
    if (w->focusPolicy() == Qt::NoFocus || w->objectName() == QLatin1String("SeatNumEdt") ||
        w->objectName() == QLatin1String("GroupNumEdt"))
        return {};
    if (auto *n = control<controls::TVornNumericEdit>(w); n && (n->MinValue() > 1 || n->MaxValue() < 1))
        return {};
    if (auto *b = qobject_cast<QSpinBox *>(w); b && (b->minimum() > 1 || b->maximum() < 1))
        return {};
    if (kind != Kind::Number && kind != Kind::Spin && kind != Kind::Digits && kind != Kind::Address &&
        kind != Kind::Ascii && kind != Kind::Count)
        return {};
    const QString now = shown(w);
    return now == QLatin1String("1") ? QString() : QStringLiteral("a full-width 1 shows as \"%1\"").arg(now);
}

// The texts of a round, per kind of input: 0 fits (a full-width 1 in a
// number box), 1 brings in a character the register lacks, 2 is longer than
// the field.
inline QString textFor(QWidget *w, Kind kind, int round)
{
    auto longer = [](int length, QChar ch) { return QString(std::max(length, 0) + 1, ch); };
    switch (kind) {
    case Kind::Name: {
        const int max = static_cast<controls::TEcrNameEdit *>(w)->MaxLength();
        return round == 0 ? QStringLiteral("AB") : round == 1 ? QStringLiteral("A\u00e9") : longer(max > 0 ? max : 300, QLatin1Char('W'));
    }
    case Kind::Digits: {
        const int max = static_cast<controls::TEcrNameEdit *>(w)->MaxLength();
        return round == 0 ? QStringLiteral("\uff11") : round == 1 ? QStringLiteral("1x") : longer(max > 0 ? max : 20, QLatin1Char('1'));
    }
    case Kind::Number: {
        const int max = static_cast<controls::TVornNumericEdit *>(w)->MaxLength();
        return round == 0 ? QStringLiteral("\uff11") : round == 1 ? QStringLiteral("1x") : longer(max > 0 ? max : 12, QLatin1Char('9'));
    }
    case Kind::Spin: {
        const int max = static_cast<controls::TNumberSpinBox *>(w)->maximum();
        return round == 0 ? QStringLiteral("\uff11") : round == 1 ? QStringLiteral("1x")
                                                                 : longer(int(QString::number(max).size()), QLatin1Char('9'));
    }
    case Kind::Address:
        return round == 0 ? QStringLiteral("\uff11") : round == 1 ? QStringLiteral("1x") : QStringLiteral("1234");
    case Kind::Ascii: {
        const int max = static_cast<controls::TEcrNameEdit *>(w)->MaxLength();
        return round == 0 ? QStringLiteral("\uff11") : round == 1 ? QStringLiteral("1\u00e9")
                                                                 : longer(max > 0 ? max : 300, QLatin1Char('1'));
    }
    case Kind::Count:
        return round == 0 ? QStringLiteral("\uff11") : round == 1 ? QStringLiteral("1x") : QString(30, QLatin1Char('9'));
    case Kind::DateTime:
        return round == 0 ? QStringLiteral("\uff11\uff12") : round == 1 ? QStringLiteral("1x") : QStringLiteral("123456789012");
    case Kind::FontName:
        return round == 0 ? QStringLiteral("Sans") : QString();
    case Kind::Unshared: break;
    }
    return {};
}

// The grids of the window that show, by their keys.
inline std::map<QString, controls::TCustomStringGrid *> gridsOf(QWidget *window)
{
    std::map<QString, controls::TCustomStringGrid *> out;
    for (auto *g : window->findChildren<controls::TCustomStringGrid *>())
        if (g->isVisibleTo(window) && g->isEnabled() && g->RowCount() > g->FixedRows())
            out.emplace(inputKey(g, window), g);
    return out;
}

}  // namespace apptest
