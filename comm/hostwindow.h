// The host-window rule: the caller's window (its winId) owns the library's dialogs
// while they run. The library uses the caller's QApplication and makes one only
// when the caller has none, in the first export that needs a window.
#pragma once

#include <QPointer>

#include <cstdint>

class QDialog;
class QWidget;

namespace varrow {

// True when a QApplication exists afterwards (it is created when there is none:
// off screen when there is no display that opens and the environment names no platform;
// nobody can answer its questions then, nor under a platform the environment
// names that has no screen, offscreen or minimal).
// False on any thread other than the one the application lives on (the caller's
// own application, or the one the library made on the thread of the first call):
// the call is refused at once and the library's log ("varrow.host") says why.
// A host of its own QApplication on a platform without a screen (offscreen,
// minimal) gets the answer of Cancel to every question too, unless it sets
// this application property to true before its first call: its own program
// answers the windows (a test driving them).
bool ensureApplication();
inline constexpr char kOffscreenAnswered[] = "varrowOffscreenAnswered";
// True when an application exists and lives on another thread than the caller's.
bool offApplicationThread();
// True when the library made its application where no user sees a window.
bool nobodyCanAnswer();

// The caller's widget for a winId (nullptr for 0 or an unknown window).
QWidget *findHostWidget(intptr_t host);

// The owner of the library's dialogs and message boxes for as long as the scope
// lives; the previous owner (normally none) comes back when it ends.
class HostWindowScope {
public:
    explicit HostWindowScope(intptr_t host);
    ~HostWindowScope();
    HostWindowScope(const HostWindowScope &) = delete;
    HostWindowScope &operator=(const HostWindowScope &) = delete;

    static QWidget *owner();  // the current owner window, nullptr when none

private:
    QPointer<QWidget> previous_;
};

// Shows a dialog modally as a window of the current owner and returns its result;
// the dialog is parented to the owner only for the run.
int execOwned(QDialog &dialog);
// As execOwned for a dialog that waits for the user's answer; Rejected at once
// when nobody can answer (an off-screen application).
int execQuestion(QDialog &dialog);

} // namespace varrow
