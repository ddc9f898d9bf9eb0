#include "comm/hostwindow.h"

#include "comm/services.h"
#include "common/ui/dialogservice.h"
#include "common/ui/displayprobe.h"

#include <QApplication>
#include <QDialog>
#include <QLoggingCategory>
#include <QThread>
#include <QWidget>

#include <utility>

Q_LOGGING_CATEGORY(lcHost, "varrow.host", QtWarningMsg)

namespace varrow {

namespace {

QPointer<QWidget> &currentOwner()
{
    static QPointer<QWidget> owner;
    return owner;
}

// Set when the library made its application off screen: nobody sees a window.
bool &nobodyToAsk()
{
    static bool none = false;
    return none;
}

enum class Screen {
    Named,    // the environment names the platform: Qt's choice
    X,        // an X display opens: Qt's choice (X, or Wayland first in a Wayland session)
    Wayland,  // only a Wayland display answers
    None,     // no display, or only ones that cannot be opened
};

// A display named by DISPLAY or WAYLAND_DISPLAY whose server has gone is no
// display either: Qt would end the process when it cannot open it.
Screen screen()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return Screen::Named;
    if (common::ui::xDisplayOpens())
        return Screen::X;
    if (common::ui::waylandDisplayAnswers())
        return Screen::Wayland;
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qCInfo(lcHost) << "the display named by the environment cannot be opened: windows are made off screen";
    return Screen::None;
}

} // namespace

bool offApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->thread() != QThread::currentThread();
}

bool ensureApplication()
{
    if (offApplicationThread()) {
        // The windows, timers and ports of a job only run on the thread whose
        // event loop the application drives; elsewhere they would wait for good.
        qCWarning(lcHost) << "called from a thread other than the application's: the job is not started";
        return false;
    }
    applyCodePage();
    if (auto *own = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // The host's own application on a platform without a screen: nobody
        // answers a question there, unless the host drives the windows itself.
        static bool looked = false;
        if (!looked) {
            looked = true;
            const QString platform = QGuiApplication::platformName();
            if ((platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
                && !own->property(kOffscreenAnswered).toBool()) {
                qCInfo(lcHost) << "the host's application has no screen (" << platform
                               << "): questions get the answer of Cancel";
                nobodyToAsk() = true;
                common::ui::DialogService::setUnattended(true);
            }
        }
        return true;
    }
    if (QCoreApplication::instance()) {
        // A caller without widgets: no window can be shown, and every call
        // that needs one is refused.
        static bool said = false;
        if (!std::exchange(said, true))
            qCWarning(lcHost) << "the host's application is a QCoreApplication, without widgets: the calls that need a "
                                 "window (conversions, register jobs, dialogs) are not run";
        return false;
    }
    // The caller has no Qt application of its own: make one that lives as long as
    // the process (the library never knows when the caller is done with it).
    static int argc = 1;
    static char name[] = "varrow";
    static char platform[] = "-platform";
    static char offscreen[] = "offscreen";
    // Off screen should the Wayland platform not start after all.
    static char wayland[] = "wayland;offscreen";
    static char *argv[] = {name, nullptr, nullptr, nullptr};
    const Screen found = screen();
    if (found == Screen::Wayland) {
        argv[1] = platform;
        argv[2] = wayland;
        argc = 3;
    }
    if (found == Screen::None) {
        // A host without a display (a service, a remote shell): the windows
        // are made off screen, where the jobs run as usual; a question gets
        // the answer of Cancel.
        argv[1] = platform;
        argv[2] = offscreen;
        argc = 3;
        nobodyToAsk() = true;
        common::ui::DialogService::setUnattended(true);
    }
    new QApplication(argc, argv);
    // A host that names a platform without a screen (offscreen, minimal),
    // or whose Wayland platform did not start, has nobody before its windows
    // either.
    if (const QString platform = QGuiApplication::platformName();
        !nobodyToAsk() && (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))) {
        nobodyToAsk() = true;
        common::ui::DialogService::setUnattended(true);
    }
    return true;
}

bool nobodyCanAnswer() { return nobodyToAsk(); }

QWidget *findHostWidget(intptr_t host)
{
    if (host == 0 || !qobject_cast<QApplication *>(QCoreApplication::instance()) || offApplicationThread())
        return nullptr;
    return QWidget::find(WId(host));
}

HostWindowScope::HostWindowScope(intptr_t host) : previous_(currentOwner())
{
    if (!offApplicationThread())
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

int execQuestion(QDialog &dialog)
{
    if (nobodyToAsk())
        return QDialog::Rejected;
    return execOwned(dialog);
}

} // namespace varrow
