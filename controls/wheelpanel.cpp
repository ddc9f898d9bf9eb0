#include "controls/wheelpanel.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>

namespace controls {
namespace {

constexpr const char *kPanelMark = "wheelScrollsPanel";

// The marked panel whose scrolled contents hold the widget, or null.
QAbstractScrollArea *panelOf(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(p);
            area && area->property(kPanelMark).toBool() && area->viewport()->isAncestorOf(w))
            return area;
    return nullptr;
}

bool wheelBox(QObject *o) { return qobject_cast<QComboBox *>(o) || qobject_cast<QAbstractSpinBox *>(o); }

class WheelFilter : public QObject {
public:
    using QObject::QObject;

private:
    // A scrolling key that a control of the panel left unused comes on to the
    // panel, which takes no keyboard of its own: it is spent there, so that
    // it neither scrolls the panel away from the control that has the
    // keyboard nor goes on to scroll the workspace.
    static bool unusedKey(QObject *watched, QKeyEvent *key)
    {
        auto *panel = qobject_cast<QAbstractScrollArea *>(watched);
        if (!panel || !panel->property(kPanelMark).toBool() || panel->hasFocus())
            return false;
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            key->accept();
            return true;
        default:
            return false;
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if (t == QEvent::KeyPress)
            return unusedKey(watched, static_cast<QKeyEvent *>(event));
        if ((t != QEvent::Wheel && t != QEvent::Polish) || !wheelBox(watched))
            return false;
        auto *box = static_cast<QWidget *>(watched);
        QAbstractScrollArea *panel = panelOf(box);
        if (!panel)
            return false;
        if (t == QEvent::Polish) {
            // The wheel gives such a box no keyboard of its own.
            if (box->focusPolicy() == Qt::WheelFocus)
                box->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (box->hasFocus())
            return false;
        QScrollBar *bar = panel->verticalScrollBar();
        if (bar->maximum() <= bar->minimum())
            bar = panel->horizontalScrollBar();
        QCoreApplication::sendEvent(bar, event);
        return true;
    }
};

}  // namespace

void WheelScrollsPanel(QAbstractScrollArea *panel)
{
    static QPointer<WheelFilter> filter;
    if (!filter && qApp) {
        filter = new WheelFilter(qApp);
        qApp->installEventFilter(filter);
    }
    panel->setProperty(kPanelMark, true);
}

}  // namespace controls
