// What every window of the system must show a user, checked over a window's
// widget tree: each control at least its minimum size and never flat, no
// mnemonic marker "&" left on the screen, and every input with a name a
// screen reader can read. Shared by the main program's and the library's
// window tests.
#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTextDocument>
#include <QToolBar>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace testing_support {

// "Class objectName" of a widget, with its window's title, for the messages.
inline QString widgetName(const QWidget* w)
{
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QLatin1Char(' ') + w->objectName();
    if (auto* l = qobject_cast<const QLabel*>(w); l && !l->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(l->text());
    else if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(b->text());
    else if (auto* g = qobject_cast<const QGroupBox*>(w); g && !g->title().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(g->title());
    return name;
}

// A widget Qt makes inside a control of its own (a combo box's line edit, a
// spin box's, a scroll bar, a tab bar's scroll arrows, a tool bar's handle):
// the control it belongs to is the one checked.
inline bool isInnerPart(const QWidget* w)
{
    if (w->objectName().startsWith(QLatin1String("qt_")))
        return true;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QTabBar*>(p) || qobject_cast<const QScrollBar*>(p) ||
            qobject_cast<const QHeaderView*>(p))
            return true;
        if (p->isWindow())
            break;
    }
    if (qobject_cast<const QScrollBar*>(w) || qobject_cast<const QHeaderView*>(w))
        return true;
    // A view inside a view (a grid's frozen columns) is a part of the grid.
    if (qobject_cast<const QAbstractItemView*>(w) && w->parentWidget() &&
        qobject_cast<const QAbstractItemView*>(w->parentWidget()))
        return true;
    // The tool bar's extension arrow and separators.
    if (QString::fromLatin1(w->metaObject()->className()).startsWith(QLatin1String("QToolBar")))
        return true;
    return false;
}

// A control a user reads or works: everything but plain containers.
inline bool isControl(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QLabel*>(w) || qobject_cast<const QGroupBox*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

// An input: where the user types, picks or clicks to change something.
inline bool isInput(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QAbstractButton*>(w);
}

// What a caption with mnemonics shows: the markers dropped, "&&" as "&".
inline QString shownCaption(const QString& caption)
{
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    return out;
}

// A caption that still shows a mnemonic marker: a label's "&" followed by a
// character (a label without a buddy shows its text as it is), or a marker
// escaped by mistake in a button, group box or tab ("&&N").
inline bool showsMarker(const QString& shown)
{
    for (int i = 0; i + 1 < shown.size(); ++i)
        if (shown[i] == QLatin1Char('&') && !shown[i + 1].isSpace())
            return true;
    return false;
}

// What an input holds: a box's text, a combo box's current item. A name that
// is only this changes with every edit and names nothing.
inline QString inputContent(const QWidget* w)
{
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return s->text();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w))
        return p->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return t->toPlainText();
    return {};
}

// The name a screen reader says for an input, read through its accessible
// interface as the reader reads it: the name the interface gives, unless that
// is only the input's content (a combo box's name is its current text on this
// platform, whatever accessible name it was given), else the text of a label
// it is labelled by (a buddy label beside it). A caption of dots names nothing.
inline bool hasUsefulName(const QWidget* w)
{
    auto useful = [](const QString& s) {
        const QString t = shownCaption(s).trimmed();
        for (QChar c : t)
            if (c.isLetterOrNumber())
                return true;
        return false;
    };
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(w));
    if (!iface)
        return false;
    const QString name = iface->text(QAccessible::Name);
    if (useful(name) && name != inputContent(w))
        return true;
    for (const auto& [label, relation] : iface->relations(QAccessible::Label))
        if (label && useful(label->text(QAccessible::Name)))
            return true;
    return false;
}

// Names: every enabled input; DisabledNames with it: the disabled ones too
// (a screen reader reads a window's disabled boxes as well).
enum class Check { Sizes = 1, Markers = 2, Names = 4, All = 7, DisabledNames = 8 };

inline Check operator|(Check a, Check b) { return Check(int(a) | int(b)); }

// The least size a layout owes a control: its minimum size hint, where the
// control was given no size of its own; an explicit minimum, or a maximum
// below the hint (a control made small on purpose, a fixed-size button), is
// what the control asked for instead.
inline QSize leastSize(const QWidget* w)
{
    QSize least = w->minimumSizeHint();
    if (!least.isValid())
        return least;
    least = least.boundedTo(w->maximumSize());
    if (w->minimumWidth() > 0)
        least.setWidth(w->minimumWidth());
    if (w->minimumHeight() > 0)
        least.setHeight(w->minimumHeight());
    if (w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
        least.setWidth(0);
    if (w->sizePolicy().verticalPolicy() == QSizePolicy::Ignored)
        least.setHeight(0);
    return least;
}

// A control below its least size, or flat: the fault, else empty.
inline QString sizeFault(const QWidget* w)
{
    const QSize hint = leastSize(w);
    const QSize size = w->size();
    if (size.height() <= 0 || size.width() <= 0)
        return QStringLiteral(" is %1 x %2").arg(size.width()).arg(size.height());
    if (hint.isValid() && (size.width() < hint.width() || size.height() < hint.height()))
        return QStringLiteral(" is %1 x %2, less than its minimum %3 x %4")
            .arg(size.width())
            .arg(size.height())
            .arg(hint.width())
            .arg(hint.height());
    return {};
}

// A caption on the screen that shows a mnemonic marker: the fault, else empty.
inline QString markerFault(const QWidget* w)
{
    QStringList shown;
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        const bool rich = l->textFormat() == Qt::RichText ||
                          (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
        if (!rich)
            shown << (l->buddy() ? shownCaption(l->text()) : l->text());
    } else if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        shown << shownCaption(b->text());
    } else if (auto* g = qobject_cast<const QGroupBox*>(w)) {
        shown << shownCaption(g->title());
    } else if (auto* t = qobject_cast<const QTabBar*>(w)) {
        for (int i = 0; i < t->count(); ++i)
            shown << shownCaption(t->tabText(i));
    }
    for (const QString& text : shown)
        if (showsMarker(text))
            return QStringLiteral(" shows \"%1\"").arg(text);
    return {};
}

// The window as the fault lines name it: its title, else its class.
inline QString windowLabel(const QWidget* window)
{
    return window->windowTitle().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                           : window->windowTitle();
}

// A grid beside a splitter's handle narrower than its first two shown
// columns (a list's code and name): the fault, else empty.
inline QString splitGridFault(const QAbstractItemView* grid)
{
    const auto* table = qobject_cast<const QTableView*>(grid);
    if (!table || !qobject_cast<const QSplitter*>(grid->parentWidget()) || !grid->model())
        return {};
    const QHeaderView* header = table->horizontalHeader();
    int columns = 0;
    for (int visual = 0, shown = 0; visual < header->count() && shown < 2; ++visual) {
        const int col = header->logicalIndex(visual);
        if (!header->isSectionHidden(col)) {
            columns += header->sectionSize(col);
            ++shown;
        }
    }
    if (grid->viewport()->width() >= columns)
        return {};
    return QStringLiteral(" shows %1 pixels of the %2 its first two columns need")
        .arg(grid->viewport()->width())
        .arg(columns);
}

// The faults of the window's visible controls, one line each (empty: none).
inline QStringList checkWindowControls(const QWidget* window, Check what = Check::All)
{
    const int rules = int(what);
    QStringList faults;
    const QString where = windowLabel(window);
    if (rules & int(Check::Sizes))
        for (const QAbstractItemView* grid : window->findChildren<QAbstractItemView*>())
            if (grid->isVisibleTo(window))
                if (const QString fault = splitGridFault(grid); !fault.isEmpty())
                    faults << where + QStringLiteral(": ") + widgetName(grid) + fault;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || isInnerPart(w) || !isControl(w))
            continue;
        const QString name = where + QStringLiteral(": ") + widgetName(w);
        QString fault;
        if ((rules & int(Check::Sizes)) && !(fault = sizeFault(w)).isEmpty())
            faults << name + fault;
        if ((rules & int(Check::Markers)) && !(fault = markerFault(w)).isEmpty())
            faults << name + fault;
        if ((rules & int(Check::Names)) && isInput(w) && (w->isEnabled() || (rules & int(Check::DisabledNames))) &&
            !hasUsefulName(w))
            faults << name + QStringLiteral(" has no accessible name");
    }
    return faults;
}

// A control that Tab reaches but that is neither an input of the kinds above
// nor a container: a drawn control of the program's own (a canvas, a sheet
// of keys), a tab bar, a slider. Its name is what a screen reader says.
inline bool isOtherFocusable(const QWidget* w)
{
    if (!(w->focusPolicy() & Qt::TabFocus) || isInput(w) || isInnerPart(w))
        return false;
    // Containers hand the focus on; the MDI window frame is the window's.
    if (qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QMdiSubWindow*>(w) ||
        qobject_cast<const QTabWidget*>(w) || qobject_cast<const QToolBar*>(w) || qobject_cast<const QLabel*>(w))
        return false;
    return true;
}

// The faults of a window beyond what shows at opening: on every page of its
// tabbed panes, each visible control's mnemonic markers and names (as
// checkWindowControls), every focusable control without a name, and every
// grid heading that shows "&". Each page is shown in turn, the pages shown
// at the start are shown again at the end. One line each, no repeats.
inline QStringList checkEveryPageAndHeading(QWidget* window)
{
    QStringList faults;
    const QString where = windowLabel(window);
    auto add = [&faults](const QString& fault) {
        if (!faults.contains(fault))
            faults << fault;
    };
    auto checkShown = [&] {
        for (const QString& fault : checkWindowControls(window, Check(int(Check::Markers) | int(Check::Names))))
            add(fault);
        for (const QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(window) || !w->isEnabled() || !isOtherFocusable(w))
                continue;
            const auto* tabs = qobject_cast<const QTabBar*>(w);
            if (tabs ? tabs->count() == 0 : !hasUsefulName(w))
                add(where + QStringLiteral(": ") + widgetName(w) + QStringLiteral(" has no accessible name"));
        }
        for (const QAbstractItemView* v : window->findChildren<QAbstractItemView*>()) {
            if (!v->isVisibleTo(window) || !v->model())
                continue;
            const QAbstractItemModel* m = v->model();
            for (int c = 0; c < m->columnCount(); ++c) {
                const QString heading = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                if (showsMarker(heading))
                    add(where + QStringLiteral(": ") + widgetName(v) + QStringLiteral(" heading shows \"%1\"").arg(heading));
            }
        }
    };
    checkShown();
    std::vector<std::pair<QTabWidget*, int>> start;
    for (QTabWidget* t : window->findChildren<QTabWidget*>())
        start.emplace_back(t, t->currentIndex());
    for (const auto& [t, first] : start) {
        if (!t->isVisibleTo(window))
            continue;
        for (int i = 0; i < t->count(); ++i) {
            if (i == first || !t->isTabEnabled(i) || !t->isTabVisible(i))
                continue;
            t->setCurrentIndex(i);
            QApplication::processEvents();
            checkShown();
        }
    }
    for (const auto& [t, first] : start)
        t->setCurrentIndex(first);
    QApplication::processEvents();
    return faults;
}

// The names of the inputs on a window's panels that show only for some of
// its states (the touch form's clerk, PLU and arrangement panels, one per kind
// of key selected): each panel hidden at the time, named "...Panel", is shown
// in turn beside what shows, its inputs checked, and hidden again. One line
// each, no repeats.
inline QStringList checkHiddenPanels(QWidget* window, bool disabledToo = false)
{
    QStringList faults;
    std::vector<QWidget*> panels;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->objectName().endsWith(QLatin1String("Panel")) && !w->isVisibleTo(window) && w->parentWidget() &&
            w->parentWidget()->isVisibleTo(window))
            panels.push_back(w);
    for (QWidget* panel : panels) {
        panel->show();
        QApplication::processEvents();
        for (const QWidget* w : panel->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(window) || isInnerPart(w) || !isInput(w) || (!w->isEnabled() && !disabledToo) ||
                hasUsefulName(w))
                continue;
            const QString fault = windowLabel(window) + QStringLiteral(": ") + widgetName(panel) + QStringLiteral(": ") +
                                  widgetName(w) + QStringLiteral(" has no accessible name");
            if (!faults.contains(fault))
                faults << fault;
        }
        panel->hide();
        QApplication::processEvents();
    }
    return faults;
}

// Every shown top-level window of the program is one a screen reader
// announces: a frame (a main window, a window of its own) or a dialog, never
// a panel or a filler. The faults, one line each.
inline QStringList checkTopLevels()
{
    QStringList faults;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog))
            continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        const QAccessible::Role role = iface ? iface->role() : QAccessible::NoRole;
        if (role != QAccessible::Window && role != QAccessible::Dialog)
            faults << windowLabel(w) + QStringLiteral(": a top-level window of role %1, not a frame or dialog").arg(int(role));
    }
    return faults;
}

// Where a widget is cut off by one of its parents up to top (a scroll area's
// viewport, its window, an MDI area's viewport): the parent, else null. A
// widget larger than a parent fills it.
inline const QWidget* clippedBy(const QWidget* w, const QWidget* top)
{
    QRect shown = w->rect();  // the part the parents so far show, in w's terms
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const QRect r(w->mapTo(p, shown.topLeft()), shown.size());
        const QRect in = r & p->rect();
        if (in.width() < std::min(r.width(), p->width()) || in.height() < std::min(r.height(), p->height()))
            return p;
        shown = QRect(w->mapFrom(p, in.topLeft()), in.size());
        if (p == top || p->isWindow())
            break;
    }
    return nullptr;
}

// The window's visible controls that lie, wholly or in part, outside it (or
// outside top, the MDI area's viewport a window lies in): cut off by a parent
// that is not a scroll area's viewport, where scrolling reaches the control.
// The faults, one line each.
inline QStringList controlsCutOff(const QWidget* window, const QWidget* top = nullptr)
{
    QStringList faults;
    const QString where = windowLabel(window);
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || isInnerPart(w) || !isControl(w))
            continue;
        // Up through the scroll areas it lies in, each of which must show.
        for (const QWidget* c = w; c;) {
            const QWidget* p = clippedBy(c, top ? top : window);
            const auto* scroll = p ? qobject_cast<const QAbstractScrollArea*>(p->parentWidget()) : nullptr;
            if (p && !(scroll && scroll->viewport() == p)) {
                const QRect r(c->mapTo(p, QPoint(0, 0)), c->size());
                faults << where + QStringLiteral(": %1 at %3,%4 %5 x %6 is cut off by %2 (%7 x %8)")
                                      .arg(widgetName(w), widgetName(p))
                                      .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                                      .arg(p->width()).arg(p->height());
                break;
            }
            c = scroll;
        }
    }
    return faults;
}

// The window's visible lists and grids that scroll on their own but are
// higher than the part of the window that shows them (a scroll area's view
// around them, the window, or top, the MDI area's viewport): wherever the
// outer scroll bar stands, a part of their rows and of their own scroll bar
// is out of view. The faults, one line each.
inline QStringList scrollingViewsCutOff(const QWidget* window, const QWidget* top = nullptr)
{
    QStringList faults;
    for (const QAbstractItemView* v : window->findChildren<QAbstractItemView*>()) {
        if (!v->isVisibleTo(window) || isInnerPart(v))
            continue;
        const QScrollBar* bar = v->verticalScrollBar();
        if (!bar || !bar->isVisible() || bar->maximum() <= bar->minimum())
            continue;
        // The first parent that cuts rows off, up to top.
        const QWidget* p = nullptr;
        QRect shown = v->rect();
        for (const QWidget* q = v->parentWidget(); q; q = q->parentWidget()) {
            const QRect r(v->mapTo(q, shown.topLeft()), shown.size());
            const QRect in = r & q->rect();
            if (!p && in.height() < r.height())
                p = q;
            shown = QRect(v->mapFrom(q, in.topLeft()), in.size());
            if (q == (top ? top : window) || q->isWindow())
                break;
        }
        if (p && v->height() > p->height()) {
            const QRect r(v->mapTo(p, QPoint(0, 0)), v->size());
            faults << windowLabel(window) + QStringLiteral(": %1 at %3,%4 %5 x %6 scrolls on its own inside %2 (%7 x %8)")
                                                .arg(widgetName(v), widgetName(p))
                                                .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                                                .arg(p->width()).arg(p->height());
        }
    }
    return faults;
}

// The mnemonic key of a caption (Alt and the letter after its "&"), or 0.
inline int mnemonicKey(const QString& caption)
{
    const QKeySequence seq = QKeySequence::mnemonic(caption);
    return seq.isEmpty() ? 0 : int(seq[0].key());
}

// The label that names a control (its buddy, or its focus proxy's), or null.
inline const QLabel* labelOf(const QWidget* w)
{
    for (const QLabel* l : w->window()->findChildren<QLabel*>())
        if (l->isVisible() && l->buddy() && (l->buddy() == w || l->buddy() == w->focusProxy() || l->buddy()->isAncestorOf(w)))
            return l;
    return nullptr;
}

// The key of the letter the label naming a control underlines (Alt and it
// reach the control); 0 when no shown label names it or it underlines none.
inline int labelKey(const QWidget* w)
{
    const QLabel* l = labelOf(w);
    return l ? mnemonicKey(l->text()) : 0;
}

// A control reached by Tab or a mnemonic that does not lie whole in the
// visible part of its window (inside top, the MDI area's viewport, as well),
// or whose label does not: the fault, else empty.
inline QString reachedOutOfView(const QWidget* w, const QWidget* top)
{
    const QString name = widgetName(w);
    for (const QWidget* c : {w, static_cast<const QWidget*>(labelOf(w))}) {
        if (!c)
            continue;
        if (const QWidget* p = clippedBy(c, top)) {
            const QRect r(c->mapTo(p, QPoint(0, 0)), c->size());
            return QStringLiteral("%1%2 at %4,%5 %6 x %7 is cut off by %3 (%8 x %9)")
                .arg(name, c == w ? QString() : QStringLiteral(", its label %1,").arg(widgetName(c)), widgetName(p))
                .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                .arg(p->width()).arg(p->height());
        }
    }
    return {};
}

// Alt and each visible label's mnemonic, pressed on the window, must move the
// focus to the label's input. Letters that two captions of the window (or the
// menu bar) share are passed over, and so are labels of buttons, which the key
// would click. checked counts the mnemonics tried. The faults, one line each.
inline QStringList checkMnemonics(QWidget* window, int* checked = nullptr,
                                  const std::function<void(QWidget* input)>& reached = {})
{
    QStringList faults;
    std::map<int, int> uses;
    auto count = [&](const QString& caption) {
        if (const int key = mnemonicKey(caption))
            ++uses[key];
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
            count(l->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            count(b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            count(g->title());
        else if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i)
                count(t->tabText(i));
    }
    if (auto* main = qobject_cast<QMainWindow*>(window->window()); main && main->menuBar())
        for (QAction* a : main->menuBar()->actions())
            count(a->text());
    const QString where = windowLabel(window);
    for (QLabel* l : window->findChildren<QLabel*>()) {
        QWidget* input = l->buddy();
        const int key = mnemonicKey(l->text());
        if (!input || !key || !l->isVisibleTo(window) || !l->isEnabled() || !input->isVisibleTo(window) ||
            !input->isEnabled() || uses[key] != 1 || qobject_cast<QAbstractButton*>(input))
            continue;
        if (checked)
            ++*checked;
        if (QApplication::activeWindow() != window->window()) {
            window->activateWindow();
            // A window that stays inactive shows as a focus fault below.
            static_cast<void>(QTest::qWaitFor([&] { return QApplication::activeWindow() == window->window(); }, 1000));
        }
        QTest::keyClick(window, Qt::Key(key), Qt::AltModifier);
        QWidget* focus = QApplication::focusWidget();
        if (reached && focus)
            reached(focus);
        if (focus != input && !(focus && input->isAncestorOf(focus)) && !(focus && focus->focusProxy() == input))
            faults << where + QStringLiteral(": ") + widgetName(l) + QStringLiteral(" leaves the focus on ") +
                          (focus ? widgetName(focus) : QStringLiteral("nothing")) + QStringLiteral(", not on ") +
                          widgetName(input);
    }
    return faults;
}

}  // namespace testing_support
