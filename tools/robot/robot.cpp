/*
 * Sends seeded random input to a window's widgets and ends the process with a replayable report
 * when the program crashes or stops responding. Each event is noted before it is sent, so the
 * ready report already names the event that brings a crash. A chain of short timers runs inside
 * whatever event loop is active and answers the dialogs and menus the input opens, so events nest
 * and a depth count tells the outermost from the inner ones. The program's thread stamps atomic
 * times as events start, end and beat, and a second thread compares them with the limits. Because
 * the random draws decide the whole sequence, adding, removing or reordering a draw changes what
 * an existing seed replays.
 */
#include "robot.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrintDialog>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

// Weak, so the address is null when no sanitizer runtime is linked; the constructor tests it
// before calling.
extern "C" void __sanitizer_set_death_callback(void (*)(void)) __attribute__((weak));

namespace robot {
namespace {

// The report a crash prints, kept up to date after each event (a signal
// handler may only write what is ready).
char g_report[32768];
// Zero means there is nothing to print, which is the case before the first event and after the
// robot is gone.
std::size_t g_reportSize = 0;

// Runs inside signal handlers and sanitizer callbacks, so it does no more than write static bytes:
// no allocation, no Qt, no stdio.
void writeReport()
{
    if (g_reportSize > 0) {
        // The minus one in the write leaves out the terminating zero of the array.
        const char head[] = "\n=== robot: the program ends ===\n";
        (void)!::write(2, head, sizeof head - 1);
        (void)!::write(2, g_report, g_reportSize);
    }
}

void onFatalSignal(int sig)
{
    // The default action is put back before the signal is raised again, so the process still ends
    // by that signal and its parent sees the true cause. Without the reset the handler would be
    // entered again.
    writeReport();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// The stack of the program's thread, taken by the thread itself on a signal
// the watch sends it while it waits (a handler may only note addresses).
pthread_t g_mainThread;
void *g_stack[64];
// Minus one means no stack has been taken yet. The watchdog sets it before sending the signal and
// polls until it is zero or more.
std::atomic<int> g_stackDepth{-1};

void onStackSignal(int)
{
    // The frames are filled in before the depth is stored, so a reader that sees a depth also
    // finds the addresses complete.
    g_stackDepth = ::backtrace(g_stack, 64);
}

// The frames as lines, the C++ names readable.
QString stackText(void *const *frames, int depth)
{
    QString out;
    char **lines = ::backtrace_symbols(frames, depth);
    if (!lines)
        return out;
    for (int i = 0; i < depth; ++i) {
        std::string line = lines[i];
        // A symbol line looks like "./app(_ZN1A1fEv+0x1f) [address]". Here open is 5 and plus is
        // 15, so the nine characters between them are demangled and the line becomes
        // "./app(A::f()+0x1f) [address]". A frame without a name, "./app(+0x1f)", has plus right
        // after open and stays as it is.
        const auto open = line.find('('), plus = line.find('+', open == std::string::npos ? 0 : open);
        if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
            int status = 0;
            char *name = abi::__cxa_demangle(line.substr(open + 1, plus - open - 1).c_str(), nullptr, nullptr, &status);
            // A name the demangler rejects leaves the line unchanged.
            if (status == 0 && name)
                line = line.substr(0, open + 1) + name + line.substr(plus);
            std::free(name);
        }
        out += QStringLiteral("    ") + QString::fromStdString(line) + QLatin1Char('\n');
    }
    // backtrace_symbols returns a single block that holds the strings too, so one free releases
    // everything.
    std::free(lines);
    return out;
}

// The stack where the calling thread is now.
QString stackHere()
{
    // For a caller already on the program's thread, as beat() is; the watchdog has to ask by
    // signal instead.
    void *frames[64];
    return stackText(frames, ::backtrace(frames, 64));
}

std::int64_t nowMs()
{
    // The steady clock keeps a change of the system time from looking like a long wait. Only
    // differences between two readings have a meaning.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Gives, for example, QPushButton okButton "OK", with the button text cut to 20 characters. The
// event methods call it before sending, because the widget may no longer exist afterwards.
QString describe(const QWidget *w)
{
    if (!w)
        return QStringLiteral("(none)");
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QLatin1Char(' ') + w->objectName();
    if (auto *b = qobject_cast<const QAbstractButton *>(w); b && !b->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(b->text().left(20));
    return name;
}

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char *name;
};

// key() draws an index modulo the length of this table, so adding or moving an entry changes the
// keys that an old seed presses.
const Key kKeys[] = {
    {Qt::Key_V, Qt::ControlModifier, "Ctrl+V"},   {Qt::Key_C, Qt::ControlModifier, "Ctrl+C"},
    {Qt::Key_X, Qt::ControlModifier, "Ctrl+X"},   {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
    {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"},   {Qt::Key_Delete, {}, "Delete"},
    {Qt::Key_Backspace, {}, "Backspace"},         {Qt::Key_F2, {}, "F2"},
    {Qt::Key_Escape, {}, "Escape"},               {Qt::Key_Return, {}, "Return"},
    {Qt::Key_Tab, {}, "Tab"},                     {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"},
    {Qt::Key_Left, {}, "Left"},                   {Qt::Key_Right, {}, "Right"},
    {Qt::Key_Up, {}, "Up"},                       {Qt::Key_Down, {}, "Down"},
    {Qt::Key_Home, {}, "Home"},                   {Qt::Key_End, {}, "End"},
    {Qt::Key_PageUp, {}, "PageUp"},               {Qt::Key_PageDown, {}, "PageDown"},
    {Qt::Key_F1, {}, "F1"},                       {Qt::Key_Space, {}, "Space"},
};

// Characters typed: letters, digits, signs, and kanji and kana the Japanese
// code pages hold (others meet them as characters they cannot take).
const QString kTyped = QStringLiteral("abcxyzABCXYZ0123456789.,-+/ ") + QString::fromUtf8("漢字カナ円");

}  // namespace

void doubleClick(QWidget *target, Qt::MouseButton button, const QPoint &at)
{
    // The first click may close and delete the widget, so the pointer is tested again before each
    // further step.
    QPointer<QWidget> t(target);
    QTest::mouseClick(target, button, {}, at);
    if (t)
        QTest::mouseDClick(t, button, {}, at);
    if (t)
        QTest::mouseRelease(t, button, {}, at);
}

// Must be constructed on the thread that runs the event loop: that thread is recorded as the one
// whose stack is taken, and the beat timer lives on it. The signal handlers and report buffers
// belong to the whole process, not to one object.
Robot::Robot(std::uint64_t seed, QString replay, int hangMs, int waitMs)
    : seed_(seed), replay_(std::move(replay)), hangMs_(hangMs), waitMs_(waitMs > 0 ? waitMs : std::max(60000, 12 * hangMs))
{
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(sig, onFatalSignal);
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(writeReport);
    // The undefined-behaviour checks end the program through a runtime of
    // their own, with a death callback of its own.
    using SetDeathCallback = void (*)(void (*)(void));
    // RTLD_NOLOAD yields a handle only when the library is already in the process, so a build
    // without these checks does not pull it in.
    if (void *ubsan = ::dlopen("libubsan.so.1", RTLD_NOLOAD | RTLD_LAZY))
        if (auto set = reinterpret_cast<SetDeathCallback>(::dlsym(ubsan, "__sanitizer_set_death_callback")))
            set(writeReport);
    // The stack of a wait is taken by the waiting thread itself.
    g_mainThread = ::pthread_self();
    {
        void *warm[1];
        ::backtrace(warm, 1);   // loads what backtrace needs before any signal
        struct sigaction act {};
        act.sa_handler = onStackSignal;
        // System calls the signal interrupts are resumed where the system allows it, so taking a
        // stack disturbs the waiting code as little as possible.
        act.sa_flags = SA_RESTART;
        sigemptyset(&act.sa_mask);
        ::sigaction(SIGUSR2, &act, nullptr);
    }
    // Set before the watchdog starts: a beat time of zero would look like a very long silence.
    lastBeat_ = nowMs();
    beats_ = new QTimer(this);
    connect(beats_, &QTimer::timeout, this, [this] { beat(); });
    beats_->start(100);
    watchdog_ = std::thread([this] {
        while (!stop_) {
            // The poll interval adds to the limits: with a hang limit of 5000 ms, a hang is
            // noticed at about 5000 to 5200 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // Each time is copied once so that the test and the subtraction use the same value,
            // and the clock is read last so that no stamp is later than now. A zero in since or
            // outer means that no event runs.
            const std::int64_t since = busySince_, outer = outerSince_, beat = lastBeat_, now = nowMs();
            QString why;
            if (since != 0 && now - since > hangMs_)
                why = QStringLiteral("an event unanswered for %1 ms").arg(hangMs_);
            else if (outer != 0 && now - outer > waitMs_)
                why = QStringLiteral("an event not through after %1 ms: the dialogs it opens keep coming").arg(waitMs_);
            else if (now - beat > waitMs_)
                why = QStringLiteral("the program's thread ran no event for %1 ms (a wait outside the robot's events)")
                          .arg(waitMs_);
            if (why.isEmpty())
                continue;
            // Cleared before the signal is sent, so an older depth cannot pass for the answer.
            g_stackDepth = -1;
            QString stack;
            if (::pthread_kill(g_mainThread, SIGUSR2) == 0) {
                // Waits at most 100 times 10 ms, about a second. A thread that does not take the
                // signal by then gets a report without a stack.
                for (int i = 0; i < 100 && g_stackDepth < 0; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (g_stackDepth >= 0)
                    stack = stackText(g_stack, g_stackDepth);
            }
            fail(why, stack);
        }
    });
}

Robot::~Robot()
{
    // The order matters: the timer goes first so that no further beat runs, then the thread is
    // told to stop and joined, which can take one sleep of 200 ms. The thread uses this object,
    // and destroying a joinable std::thread would terminate the program.
    delete beats_;
    stop_ = true;
    watchdog_.join();
    g_reportSize = 0;
}

std::uint64_t Robot::mix(std::uint64_t seed, const QString &text)
{
    // Depends on nothing but the seed and the text, so a window gets the same sequence on every
    // run. Each UTF-16 unit is mixed in before the multiplication, so the order of characters
    // counts; overflow wraps, as unsigned arithmetic does. An empty text still returns a value
    // different from the seed.
    std::uint64_t h = seed ^ 0x9e3779b97f4a7c15ull;
    for (QChar c : text)
        h = (h ^ c.unicode()) * 0x100000001b3ull;
    return h;
}

QString Robot::report(const QString &why) const
{
    QString out = QStringLiteral("robot: %1\n  seed %2, window %3, after %4 events\n  replay: %5\n  last events:\n")
                      .arg(why)
                      .arg(seed_)
                      .arg(window_)
                      .arg(events_)
                      .arg(replay_);
    for (const QString &e : last_)
        out += QStringLiteral("    ") + e + QLatin1Char('\n');
    return out;
}

void Robot::fail(const QString &why, const QString &stack)
{
    QString text = report(why);
    text += stack.isEmpty() ? QStringLiteral("  (no stack of the program's thread)\n")
                            : QStringLiteral("  the program's thread:\n") + stack;
    const QByteArray bytes = text.toLocal8Bit();
    (void)!::write(2, bytes.constData(), std::size_t(bytes.size()));
    // Leaves without destructors or exit handlers. The watchdog may be the caller while the
    // program's thread is stuck, and an orderly exit could then wait for that thread forever.
    std::_Exit(3);
}

void Robot::beat()
{
    const std::int64_t now = nowMs();
    // Stamped before anything else, and also from the loop of an open dialog, since the timer
    // fires there too. An open dialog therefore does not count as a silent thread.
    lastBeat_ = now;
    // While the robot drives a window its ticks answer what comes up; its
    // events have their own limit.
    QWidget *up = running_ || depth_ > 0 ? nullptr : QApplication::activePopupWidget();
    // A popup is looked for first because it can be open over a modal dialog, and then it is what
    // waits for an answer.
    if (!up && !running_ && depth_ == 0)
        up = QApplication::activeModalWidget();
    if (!up || !up->isVisible()) {
        waiting_ = nullptr;
        return;
    }
    // A widget seen for the first time starts its own clock, so several dialogs in a row do not
    // add up. waiting_ turns null when its widget is deleted, so a new dialog at the same address
    // is not taken for the old one.
    if (up != waiting_) {
        waiting_ = up;
        waitingSince_ = now;
        return;
    }
    if (now - waitingSince_ <= waitMs_)
        return;
    QString what = describe(up);
    if (!up->windowTitle().isEmpty())
        what += QStringLiteral(" \"%1\"").arg(up->windowTitle());
    if (auto *box = qobject_cast<QMessageBox *>(up))
        what += QStringLiteral(": ") + box->text();
    fail(QStringLiteral("%1 up for %2 ms with nobody at it (outside the robot's events): %3")
             .arg(qobject_cast<QMenu *>(up) ? QStringLiteral("a menu") : QStringLiteral("a dialog"))
             .arg(waitMs_)
             .arg(what),
         stackHere());
}

void Robot::note(const QString &event)
{
    ++events_;
    last_.push_back(QStringLiteral("%1 %2").arg(events_).arg(event));
    // After event 51 the list holds events 2 to 51.
    while (last_.size() > 50)
        last_.pop_front();
    const QByteArray text = report(QStringLiteral("the program ended")).toLocal8Bit();
    g_reportSize = 0;
    // The copy is limited to the buffer's 32768 bytes; a longer text is cut there.
    std::memcpy(g_report, text.constData(), std::min(sizeof g_report, std::size_t(text.size())));
    g_reportSize = std::min(sizeof g_report, std::size_t(text.size()));
}

void Robot::begin()
{
    // Calls nest when an event opens a dialog whose loop runs tick(). If the outer event starts at
    // 0 ms and a key goes to its dialog at 4000 ms, the hang limit counts from 4000 while
    // outerSince_ stays at 0 for the longer limit.
    if (depth_++ == 0)
        outerSince_ = nowMs();
    busySince_ = nowMs();
}

void Robot::end()
{
    // What the event queued is run while the event still counts as running, so a hang in it falls
    // under the hang limit. Each begin() needs its end(), or the depth never returns to zero.
    QApplication::processEvents();
    --depth_;
    // An outer event still runs (a dialog's own loop): it answered this one.
    busySince_ = depth_ > 0 ? nowMs() : 0;
    if (depth_ == 0)
        outerSince_ = 0;
}

void Robot::drive(QWidget *window, QWidget *frame, const QString &name, std::uint64_t seed, int count)
{
    rng_.seed(seed);
    seed_ = seed;
    window_ = name;
    // An event may delete the window or its frame; the guarded pointers turn null and the loop
    // stops or resizing is left out.
    QPointer<QWidget> w(window), f(frame);
    // Set before schedule(), since a timer that fires while this is false does nothing and the
    // chain of ticks would end.
    running_ = true;
    schedule();
    for (int i = 0; i < count && w && w->isVisible(); ++i)
        oneEvent(w, f);
    // Comes before running_ is cleared, so that ticks still answer a dialog that opens late.
    settle();
    running_ = false;
    // What is still up is closed before the next window.
    for (int round = 0; round < 10 && (QApplication::activeModalWidget() || QApplication::activePopupWidget()); ++round) {
        // Closing one dialog can reveal or open another, hence the repeated rounds; their limit of
        // ten keeps a dialog that refuses to close from looping forever.
        if (QWidget *p = QApplication::activePopupWidget())
            p->close();
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->reject();
        QApplication::processEvents();
    }
}

namespace {

// A button whose click is still to come: an animated click (a mnemonic's
// letter, a shortcut) holds it down until its timer clicks it.
bool aClickIsPending()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *b = qobject_cast<QAbstractButton *>(w); b && b->isDown() && b->isVisible())
            return true;
    return false;
}

}  // namespace

void Robot::settle()
{
    // What the last events set going comes within the robot's run, however
    // long the machine takes to get there: a click that a timer gives later
    // opens its dialog here, where the ticks answer it, never in the test's
    // next step. A button held down by a click still to come (it is pressed
    // until the click) is waited for; an event queued for now is run.
    const std::int64_t since = nowMs();
    for (;;) {
        // Each round is an event of its own, so waiting for a held button does not use up the hang
        // limit. The loop has its own bound: after waitMs_ it returns even if a button is still
        // down.
        begin();
        QApplication::processEvents();
        end();
        if (!aClickIsPending() || nowMs() - since > waitMs_)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void Robot::driveDialog(const QString &name, std::uint64_t seed, int count, const std::function<void()> &open)
{
    rng_.seed(seed);
    seed_ = seed;
    window_ = name;
    running_ = true;
    dialogBudget_ = count;
    // Must come before open(), which normally does not return until the dialog is closed; the tick
    // that drives and closes it then runs in the dialog's loop.
    schedule();
    note(QStringLiteral("open ") + name);
    begin();
    open();
    end();
    // If no modal dialog came up, the count was not used and must not pass to a later, unrelated
    // dialog.
    dialogBudget_ = -1;
    running_ = false;
}

void Robot::oneEvent(QWidget *window, QWidget *frame)
{
    // Out of 100 rolls, 55 are keys, 30 clicks, 7 wheel turns, 4 clipboard changes and 4 resizes.
    // Without a frame the last 4 become keys.
    const int roll = int(rng_() % 100);
    if (roll < 55)
        key(window);
    else if (roll < 85)
        click(window);
    else if (roll < 92)
        wheel(window);
    else if (roll < 96)
        clipboard();
    else if (frame)
        resize(frame);
    else
        key(window);
}

QWidget *Robot::pick(QWidget *window)
{
    // Widgets of 2 pixels or less are left out, and menus are left to tick(). With no candidate
    // the window itself is the target.
    QList<QWidget *> shown;
    for (QWidget *c : window->findChildren<QWidget *>())
        if (c->isVisible() && c->width() > 2 && c->height() > 2 && !qobject_cast<QMenu *>(c))
            shown << c;
    if (shown.isEmpty())
        return window;
    return shown[int(rng_() % std::uint64_t(shown.size()))];
}

void Robot::key(QWidget *window)
{
    // The focus widget is kept when it lies in this window, so successive keys reach the same
    // field as real typing would. Focus elsewhere leads to a random widget.
    QWidget *target = QApplication::focusWidget();
    if (!target || !(target == window || window->isAncestorOf(target)))
        target = pick(window);
    // 40 in 100 type a character, 5 press Alt with a letter, as for a mnemonic, and 55 take a key
    // from the table.
    const int roll = int(rng_() % 100);
    if (roll < 40) {
        const QChar c = kTyped[int(rng_() % std::uint64_t(kTyped.size()))];
        note(QStringLiteral("type '%1' -> %2").arg(c).arg(describe(target)));
        begin();
        // keyClick takes a single char, so characters beyond ASCII are sent as event text with an
        // unknown key code.
        if (c.unicode() < 128)
            QTest::keyClick(target, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        end();
    } else if (roll < 45) {
        const char letter = char('A' + rng_() % 26);
        note(QStringLiteral("Alt+%1 -> %2").arg(QLatin1Char(letter)).arg(describe(target)));
        begin();
        // For the letter C the offset is 2, which gives Qt::Key_C.
        QTest::keyClick(target, Qt::Key(Qt::Key_A + (letter - 'A')), Qt::AltModifier);
        end();
    } else {
        const Key &k = kKeys[rng_() % (sizeof kKeys / sizeof kKeys[0])];
        note(QStringLiteral("%1 -> %2").arg(QLatin1String(k.name)).arg(describe(target)));
        begin();
        QTest::keyClick(target, k.key, k.mods);
        end();
    }
}

void Robot::click(QWidget *window)
{
    QWidget *target = pick(window);
    // A scroll area shows its content in the viewport, so half of the clicks on an area go there
    // and the rest to the area itself. The extra draw is made for scroll areas only.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(target); area && rng_() % 2)
        target = area->viewport();
    // A width of 80 gives x from 0 to 79. The minimum of 1 avoids a modulo by zero for a widget
    // without size.
    const QPoint at(int(rng_() % std::uint64_t(std::max(1, target->width()))),
                    int(rng_() % std::uint64_t(std::max(1, target->height()))));
    // Rolls 0 to 54 are a single left click, 55 to 74 a double left click and 75 to 99 a single
    // right click, so a double click is never a right one.
    const int roll = int(rng_() % 100);
    const Qt::MouseButton button = roll < 75 ? Qt::LeftButton : Qt::RightButton;
    const bool twice = roll >= 55 && roll < 75;
    note(QStringLiteral("%1 %2 at %3,%4 on %5")
             .arg(twice ? QStringLiteral("double click") : QStringLiteral("click"))
             .arg(button == Qt::LeftButton ? QStringLiteral("left") : QStringLiteral("right"))
             .arg(at.x())
             .arg(at.y())
             .arg(describe(target)));
    begin();
    if (twice)
        doubleClick(target, button, at);
    else
        QTest::mouseClick(target, button, {}, at);
    end();
}

void Robot::wheel(QWidget *window)
{
    QWidget *target = pick(window);
    const QPoint at(target->width() / 2, target->height() / 2);
    // 120 is one notch of a usual wheel in Qt's units; a positive value turns it away from the
    // user.
    const int delta = rng_() % 2 ? 120 : -120;
    note(QStringLiteral("wheel %1 on %2").arg(delta).arg(describe(target)));
    QWheelEvent ev(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    begin();
    QApplication::sendEvent(target, &ev);
    end();
}

void Robot::resize(QWidget *frame)
{
    const QSize room = frame->parentWidget() ? frame->parentWidget()->size() : QSize(1200, 800);
    // In a room of 1200 x 800 the width is 200 to 1199 and the height 150 to 799. A room smaller
    // than the minimum gives exactly 200 or 150.
    const QSize size(200 + int(rng_() % std::uint64_t(std::max(1, room.width() - 200))),
                     150 + int(rng_() % std::uint64_t(std::max(1, room.height() - 150))));
    note(QStringLiteral("resize to %1 x %2").arg(size.width()).arg(size.height()));
    begin();
    // A maximized or minimized subwindow is restored first, so that the new size applies to its
    // normal state.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(frame); sub && (sub->isMaximized() || sub->isMinimized()))
        sub->showNormal();
    frame->resize(size);
    end();
}

void Robot::clipboard()
{
    QClipboard *board = QApplication::clipboard();
    switch (rng_() % 4) {
    case 0:
        note(QStringLiteral("clipboard empty"));
        board->clear();
        break;
    case 1:
        note(QStringLiteral("clipboard text"));
        board->setText(QStringLiteral("Robot 12.5"));
        break;
    case 2: {
        note(QStringLiteral("clipboard image"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        board->setImage(image);
        break;
    }
    default:
        note(QStringLiteral("clipboard 1 MB text"));
        // 1 << 20 is 1048576 characters.
        board->setText(QString(1 << 20, QLatin1Char('M')));
        break;
    }
}

void Robot::schedule()
{
    // Each call makes earlier timers stale. If a finished run leaves timer 7 pending and the next
    // run schedules 8, timer 7 finds the numbers unequal and does nothing, although running_ is
    // true again; otherwise two chains would run side by side.
    const int generation = ++generation_;
    QTimer::singleShot(10, this, [this, generation] {
        if (running_ && generation == generation_)
            tick();
    });
}

void Robot::tick()
{
    // The next tick first: a dialog this one opens runs a loop of its own,
    // in which that tick answers it.
    schedule();
    // A popup is handled before the modal dialog, and a tick does one thing only, so the dialog
    // under the popup waits for the next tick.
    if (QWidget *popup = QApplication::activePopupWidget()) {
        note(QStringLiteral("menu %1 closed").arg(describe(popup)));
        dialogs_ << QStringLiteral("%1: menu closed").arg(window_);
        popup->close();
        return;
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    // The stored number counts down the events still to be sent. A dialog that is hidden and shown
    // again without being destroyed keeps its entry, so once its count is used up it is closed at
    // the next tick.
    auto it = modalEvents_.find(modal);
    if (it == modalEvents_.end()) {
        // The count from driveDialog() goes to the first new modal dialog; one without a given
        // count gets 0 to 11 events.
        const int budget = dialogBudget_ >= 0 ? dialogBudget_ : int(rng_() % 12);
        dialogBudget_ = -1;
        it = modalEvents_.emplace(modal, budget).first;
        // The entry goes with the dialog, so a later one allocated at the same address gets a
        // count of its own.
        connect(modal, &QObject::destroyed, this, [this, modal] { modalEvents_.erase(modal); });
        note(QStringLiteral("dialog %1 \"%2\"").arg(describe(modal), modal->windowTitle()));
    }
    // File and print dialogs are never browsed: they could point elsewhere.
    const bool browses = qobject_cast<QFileDialog *>(modal) || qobject_cast<QPrintDialog *>(modal);
    if (it->second > 0 && !browses) {
        // Counted before the event is sent: the event may destroy the dialog, which erases this
        // entry, or start a nested tick that reads it.
        --it->second;
        // 55 in 100 are keys, 35 clicks and 10 wheel turns; the clipboard and the size are left
        // alone inside dialogs.
        const int roll = int(rng_() % 100);
        if (roll < 55)
            key(modal);
        else if (roll < 90)
            click(modal);
        else
            wheel(modal);
        return;
    }
    // Both records are written while the dialog surely exists, since closing it may delete it.
    note(QStringLiteral("dialog %1 closed").arg(describe(modal)));
    dialogs_ << QStringLiteral("%1: %2 \"%3\" closed").arg(window_, describe(modal), modal->windowTitle());
    // Rejecting gives the caller the Cancel result. A dialog that stays up all the same is met
    // again by the next tick, with no events left, and is rejected again.
    if (auto *d = qobject_cast<QDialog *>(modal))
        d->reject();
    else
        modal->close();
}

}  // namespace robot
