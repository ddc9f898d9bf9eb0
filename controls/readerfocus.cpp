// A focus move can send a screen reader several focus reports: an MDI
// window that takes the focus passes it on to its control at once, yet its
// own report comes after the control's; a grid is reported as a table
// before it reports its current cell. The reader would read the table, the
// window, then the cell. The filter keeps the report of the control that
// holds the focus.
#include "controls/readerfocus.h"

#include "controls/gridbase.h"

#include <QAccessible>
#include <QApplication>
#include <QTimer>
#include <QMdiSubWindow>
#include <QPointer>

#include <utility>

namespace controls {
namespace {

QAccessible::UpdateHandler nextHandler = nullptr;

// The MDI child a widget is in, or null.
QMdiSubWindow *subWindowOf(QObject *object)
{
    for (auto *w = qobject_cast<QWidget *>(object); w; w = w->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w))
            return sub;
    return nullptr;
}

bool redundantFocus(const QAccessibleEvent *event)
{
    if (event->type() != QAccessible::Focus || event->child() >= 0)
        return false;
    // A window that passed the focus on to one of its controls.
    if (auto *window = qobject_cast<QMdiSubWindow *>(event->object()))
        return !window->hasFocus() && window->isAncestorOf(QApplication::focusWidget());
    // A grid with a current cell reports that cell itself, once it is shown.
    if (auto *grid = qobject_cast<TCustomStringGrid *>(event->object()))
        return grid->hasFocus() && grid->currentIndex().isValid();
    // A control of an MDI child that does not hold the focus: the windows
    // report their controls as they are raised and activated while the
    // focus moves between them (Ctrl+Tab), and the reader hears only where
    // it lands.
    if (auto *w = qobject_cast<QWidget *>(event->object());
        w && !qobject_cast<QMdiSubWindow *>(w) && !w->hasFocus() && subWindowOf(w))
        return true;
    // So does a control that reports the item the keyboard is on (a sheet
    // of keys).
    if (auto *w = qobject_cast<QWidget *>(event->object()); w && w->property("readerReportsItem").toBool())
        return w->hasFocus();
    return false;
}

void filterEvent(QAccessibleEvent *event);

// A table's model change reaches the handler once the accessibility layer
// has applied it to the table's cells; passed through the layer again it
// would be applied twice, and inserted or removed rows or columns move the
// table's heading cells twice.
bool appliedTwiceHarms(const QAccessibleEvent *event)
{
    if (event->type() != QAccessible::TableModelChanged)
        return false;
    const auto kind = static_cast<const QAccessibleTableModelChangeEvent *>(event)->modelChangeType();
    return kind != QAccessibleTableModelChangeEvent::ModelReset && kind != QAccessibleTableModelChangeEvent::DataChanged;
}

// The focus reports held back while a window opens: the last one.
int holds = 0;
QPointer<QObject> heldObject;
int heldChild = -1;

QPointer<QMdiSubWindow> lastReportedWindow;

void filterEvent(QAccessibleEvent *event)
{
    if (redundantFocus(event))
        return;
    // The focus goes to another window (Ctrl+Tab, a window raising its
    // companion): the windows pass it on while they are raised and
    // activated, and the reader hears once where it lands.
    if (event->type() == QAccessible::Focus && holds == 0) {
        QMdiSubWindow *sub = subWindowOf(event->object());
        if (sub && lastReportedWindow && sub != lastReportedWindow) {
            lastReportedWindow = sub;
            HoldReaderFocus();
            QTimer::singleShot(0, qApp, [] { ReleaseReaderFocus(); });
        } else if (sub) {
            lastReportedWindow = sub;
        }
    }
    if (holds > 0 && event->type() == QAccessible::Focus) {
        if (QMdiSubWindow *sub = subWindowOf(event->object()))
            lastReportedWindow = sub;
        heldObject = event->object();
        heldChild = event->child();
        return;
    }
    // A grid's cell the reader hears of (the focus on it, its selection, its
    // new name): the grid tells the reader of its row's new names once the
    // rows are filled anew.
    if (event->child() >= 0 && event->type() != QAccessible::TableModelChanged)
        if (auto *grid = qobject_cast<TCustomStringGrid *>(event->object()))
            grid->ReaderToldOfChild(event->child());
    if (nextHandler) {
        nextHandler(event);
        return;
    }
    // The platform's bridge: the layer hands the event to it while no
    // handler is installed, so the filter steps aside for the one event.
    // (The bridge of this platform does nothing with a table's inserted or
    // removed rows and columns, which are not passed again.)
    if (appliedTwiceHarms(event))
        return;
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&filterEvent);
}

}  // namespace

// A window's new title (a job saved under another name, another record in
// an editor's title) is told to a screen reader, which keeps the name it
// read first otherwise: the platform reports no title change by itself.
class TitleWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowTitleChange && QAccessible::isActive() && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w)) {
                QAccessibleEvent changed(w, QAccessible::NameChanged);
                QAccessible::updateAccessibility(&changed);
            }
        }
        return false;
    }
};

void HoldReaderFocus() { ++holds; }

void ReleaseReaderFocus()
{
    if (holds == 0 || --holds > 0)
        return;
    QPointer<QObject> object = std::exchange(heldObject, nullptr);
    const int child = std::exchange(heldChild, -1);
    // Where the focus is now: the last report, when its control still has it.
    auto *w = qobject_cast<QWidget *>(object.data());
    if (!w || QApplication::focusWidget() != w || !QAccessible::isActive())
        return;
    QAccessibleEvent focus(w, QAccessible::Focus);
    focus.setChild(child);
    QAccessible::updateAccessibility(&focus);
}

void InstallReaderFocusFilter()
{
    static QPointer<QObject> titles;
    if (!titles && qApp) {
        titles = new TitleWatch(qApp);
        qApp->installEventFilter(titles);
    }
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&filterEvent);
    if (previous != &filterEvent)
        nextHandler = previous;
}

}  // namespace controls
