/*
 * Blocks the caller for a time or until a condition holds, while Qt events go on being handled.
 * Both waits fix a deadline first, then run short event loops and measure what is left after each.
 * Without an application object there is no event loop to run in, so they sleep the thread
 * instead.
 */
#include "common/wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>

namespace common {

namespace {

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline)
{
    // Rounded up, so 0.3 ms left counts as 1 and a wait does not end before its deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, 1 << 30));
}

// An event loop that a timer quits; events are processed while it runs.
class TimedLoop {
public:
    TimedLoop()
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &loop_, &QEventLoop::quit);
    }
    void run(int ms)
    {
        timer_.start(ms);
        loop_.exec();
    }

private:
    QEventLoop loop_;
    QTimer timer_;
};

}  // namespace

void WaitMilliseconds(unsigned ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_until(deadline);
        return;
    }
    TimedLoop loop;
    // The steady clock decides; a timer that fires early only re-arms.
    for (int left = remainingMs(deadline); left > 0; left = remainingMs(deadline))
        loop.run(left);
    // With ms 0 the loop above never runs; this still gives pending events one pass.
    QCoreApplication::processEvents();
}

bool WaitUntil(const std::function<bool()>& done, unsigned ms, unsigned pollMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    if (done())
        return true;
    // A pollMs of 0 becomes 1, so that each round really waits.
    const int step = int(std::max(1u, pollMs));
    if (!QCoreApplication::instance()) {
        while (Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(step, remainingMs(deadline))));
            if (done())
                return true;
        }
        return done();
    }
    TimedLoop loop;
    for (int left = remainingMs(deadline); left > 0; left = remainingMs(deadline)) {
        // With ms 25 and pollMs 10 the rounds last about 10, 10 and 5.
        loop.run(std::min(step, left));
        if (done())
            return true;
    }
    QCoreApplication::processEvents();
    return done();
}

}  // namespace common
