/*
 * Checks that waiting keeps the event loop running and ends on a condition or a deadline. Each
 * test calls app() first, since timers and queued calls need an application object.
 */
#include "common/wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

using namespace common;

namespace {

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "common_tests";
    static char* argv[] = {name, nullptr};
    // Made only if none exists yet, and never deleted, so it serves all tests.
    static QCoreApplication* instance =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return instance ? *instance : *QCoreApplication::instance();
}

}  // namespace

TEST(Wait, EventsRunDuringTheWait)
{
    app();
    int fired = 0;
    QTimer::singleShot(0, [&] { ++fired; });
    QTimer::singleShot(1, [&] { ++fired; });
    WaitMilliseconds(30);
    EXPECT_EQ(fired, 2);

    bool queued = false;
    QMetaObject::invokeMethod(&app(), [&] { queued = true; }, Qt::QueuedConnection);
    WaitMilliseconds(0);  // a zero wait still handles what is pending
    EXPECT_TRUE(queued);
}

TEST(Wait, UntilAConditionOrTheDeadline)
{
    app();
    bool done = false;
    QTimer::singleShot(5, [&] { done = true; });
    // The 60000 is only an upper limit; the timer ends the wait much sooner.
    EXPECT_TRUE(WaitUntil([&] { return done; }, 60000, 1));

    EXPECT_FALSE(WaitUntil([] { return false; }, 20, 5));
    int calls = 0;
    // Even with no time allowed the condition is tried, and once true not again.
    EXPECT_TRUE(WaitUntil([&] { return ++calls > 0; }, 0));
    EXPECT_EQ(calls, 1);
}
