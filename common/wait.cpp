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
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, 1 << 30));
}

}  // namespace

void WaitMilliseconds(unsigned ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_until(deadline);
        return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The steady clock decides; a timer that fires early only re-arms.
    for (int left = remainingMs(deadline); left > 0; left = remainingMs(deadline)) {
        timer.start(left);
        loop.exec();
    }
    QCoreApplication::processEvents();
}

bool WaitUntil(const std::function<bool()>& done, unsigned ms, unsigned pollMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    if (done())
        return true;
    const int step = int(std::max(1u, pollMs));
    if (!QCoreApplication::instance()) {
        while (Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(step, remainingMs(deadline))));
            if (done())
                return true;
        }
        return done();
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (int left = remainingMs(deadline); left > 0; left = remainingMs(deadline)) {
        timer.start(std::min(step, left));
        loop.exec();
        if (done())
            return true;
    }
    QCoreApplication::processEvents();
    return done();
}

}  // namespace common
