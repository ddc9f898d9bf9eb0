/*
 * Passes plain keys typed into the opening window on to a newly shown one that is not active yet.
 * TakeKeysUntilActive installs an application-wide event filter, owned by the new window, which
 * removes itself on activation, on hiding or after two seconds.
 */
#include "common/ui/keysuntilactive.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace common::ui {

namespace {

class KeysUntilActive : public QObject {
public:
    KeysUntilActive(QWidget *window, QWidget *from) : QObject(window), window_(window), from_(from)
    {
        setObjectName(QStringLiteral("KeysUntilActive"));
        qApp->installEventFilter(this);
        // The timer is bound to this object, so it lapses if the window is destroyed first.
        QTimer::singleShot(2000, this, [this] { deleteLater(); });
    }
    ~KeysUntilActive() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!window_ || !from_)
            return false;
        if (watched == window_ && (event->type() == QEvent::WindowActivate || event->type() == QEvent::Hide)) {
            deleteLater();
            return false;
        }
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !watched->isWidgetType())
            return false;
        auto *to = static_cast<QWidget *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        // Shift is not in the mask, so capitals are passed on.
        if (to->window() != from_ || window_->isActiveWindow() || !window_->isVisible() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                       key->nativeModifiers(), key->text(), key->isAutoRepeat(), ushort(key->count()));
        // The copy meets this filter again, but its target is not in from_, so it goes through.
        QApplication::sendEvent(window_->focusWidget() ? window_->focusWidget() : window_.data(), &copy);
        return true;
    }

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> from_;
};

}  // namespace

void TakeKeysUntilActive(QWidget *window)
{
    // The window must be shown before the call, or nothing is installed.
    if (!window || !window->isVisible() || window->isActiveWindow() || !window->parentWidget())
        return;
    // A second filter would be pointless; the first keeps its own two seconds.
    if (window->findChild<KeysUntilActive *>(QStringLiteral("KeysUntilActive"), Qt::FindDirectChildrenOnly))
        return;
    new KeysUntilActive(window, window->parentWidget()->window());
}

}  // namespace common::ui
