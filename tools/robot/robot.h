// The robot: a hurried, curious user with a seed. It drives a window with
// random keys, clicks, double clicks, the wheel and resizes, with the
// clipboard empty, holding text, an image or a megabyte of text; answers the
// modal dialogs and menus its input opens (a few random events into each,
// then Escape / Cancel; file and print dialogs at once), and notes every
// event. When the program ends in a crash or a sanitizer report, or an event
// goes unanswered for the hang limit, it prints its seed, the window and its
// last 50 events, so that the run can be replayed exactly.
// Its watch lasts as long as the robot, between its events too (the test's
// own steps: opening the next window, a save, a close): a dialog or menu
// that stays up unanswered, or a thread that stops running events (a wait on
// a process or a lock), for the wait limit ends the program with the same
// report, the dialog and the stack of the wait.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <thread>

class QPoint;
class QTimer;
class QWidget;

namespace robot {

// A double click as a user's hand makes it: press, release, the second press
// (Qt's double click event) and its release. QTest's own double click sends
// only the double click event, which leaves the button held down: a spin box
// then steps on by itself whenever events are processed.
void doubleClick(QWidget *target, Qt::MouseButton button, const QPoint &at);

class Robot : public QObject {
public:
    // hangMs: the longest an event may go unanswered; replay: the command
    // that runs the same input again, printed with a failure; waitMs: the
    // longest a dialog may stay up unanswered, or the program's thread run
    // no event, outside the robot's events (default: 12 times hangMs, at
    // least a minute).
    Robot(std::uint64_t seed, QString replay, int hangMs = 5000, int waitMs = 0);
    ~Robot() override;

    // Sends count random events to the widgets of window (named name in the
    // reports), resizing through frame when given; stops early when the
    // window goes. seed starts this window's own sequence.
    void drive(QWidget *window, QWidget *frame, const QString &name, std::uint64_t seed, int count);
    // Runs open(), which opens a modal dialog (named name), and drives that
    // dialog with count random events before closing it.
    void driveDialog(const QString &name, std::uint64_t seed, int count, const std::function<void()> &open);

    // The modal dialogs and menus that came up, one line each, as answered.
    const QStringList &dialogs() const { return dialogs_; }
    int events() const { return events_; }
    // The report of a failure: why, the seed, the window and the last events.
    QString report(const QString &why) const;

    // A stable seed of a text (a window's name) mixed into a base seed.
    static std::uint64_t mix(std::uint64_t seed, const QString &text);

private:
    void oneEvent(QWidget *window, QWidget *frame);
    void key(QWidget *window);
    void click(QWidget *window);
    void wheel(QWidget *window);
    void resize(QWidget *frame);
    void clipboard();
    // Runs what the window's last events set going (a click a timer gives
    // later) while the robot still answers the dialogs it opens.
    void settle();
    // The modal dialogs and popup menus: driven a little, then closed.
    void tick();
    void schedule();   // the next tick (one pending at a time)
    void note(const QString &event);
    void begin();
    void end();
    // The watch between events: every beat notes that events run, and how
    // long the dialog or menu up now has been up without the robot at it.
    void beat();
    [[noreturn]] void fail(const QString &why, const QString &stack);
    QWidget *pick(QWidget *window);

    std::mt19937_64 rng_;
    std::uint64_t seed_ = 0;
    QString replay_;
    QString window_;
    std::deque<QString> last_;
    int events_ = 0;
    QStringList dialogs_;
    std::map<QWidget *, int> modalEvents_;   // events sent into each open modal dialog
    int dialogBudget_ = -1;                  // events for the next modal (-1: a few, at random)
    bool running_ = false;
    int depth_ = 0;
    int generation_ = 0;

    // The watchdog: an event that has run longer than the hang limit ends
    // the program with the report.
    std::atomic<std::int64_t> busySince_{0};
    // Since when the outermost event runs: the dialogs it opens may keep
    // coming (each answered, a next one up), which the hang limit, renewed
    // by every answer, does not see.
    std::atomic<std::int64_t> outerSince_{0};
    std::atomic<bool> stop_{false};
    int hangMs_;
    int waitMs_;
    std::atomic<std::int64_t> lastBeat_{0};
    QPointer<QWidget> waiting_;          // the dialog or menu up, not driven
    std::int64_t waitingSince_ = 0;
    QTimer *beats_ = nullptr;
    std::thread watchdog_;
};

}  // namespace robot
