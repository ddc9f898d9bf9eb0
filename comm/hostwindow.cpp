#include "comm/hostwindow.h"

#include "comm/services.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace varrow {

namespace {

QPointer<QWidget> &currentOwner()
{
    static QPointer<QWidget> owner;
    return owner;
}

} // namespace

bool ensureApplication()
{
    applyCodePage();
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    if (QCoreApplication::instance())
        return false;  // a caller without widgets: no window can be shown
    // The caller has no Qt application of its own: make one that lives as long as
    // the process (the library never knows when the caller is done with it).
    static int argc = 1;
    static char name[] = "varrow";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    return true;
}

QWidget *findHostWidget(intptr_t host)
{
    if (host == 0 || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    return QWidget::find(WId(host));
}

HostWindowScope::HostWindowScope(intptr_t host) : previous_(currentOwner())
{
    ensureApplication();
    currentOwner() = findHostWidget(host);
}

HostWindowScope::~HostWindowScope() { currentOwner() = previous_; }

QWidget *HostWindowScope::owner() { return currentOwner().data(); }

int execOwned(QDialog &dialog)
{
    QWidget *owner = HostWindowScope::owner();
    if (owner)
        dialog.setParent(owner, dialog.windowFlags() | Qt::Dialog);
    struct Unparent {
        QDialog &dialog;
        bool parented;
        ~Unparent()
        {
            if (parented)
                dialog.setParent(nullptr, dialog.windowFlags());
        }
    } unparent{dialog, owner != nullptr};
    return dialog.exec();
}

} // namespace varrow
