// The window tests on the test program's own X server (realx.h): a screen of
// 1024 x 768 under a window manager, the test skipped where the server cannot
// be started.
#pragma once

#include "realx.h"
#include "windowsize.h"

#include <QSize>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace apptest {

template <class Base = WindowFixture>
class RealXWindows : public Base {
protected:
    RealXWindows() { this->screen_ = QSize(1024, 768); }
    void SetUp() override
    {
        const QString why = RealX::start(this->screen_);
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        Base::SetUp();
    }
};

// Waits (up to ms milliseconds) until done() holds, the events handled meanwhile.
inline bool waitFor(const std::function<bool()> &done, int ms = 2000)
{
    for (int i = 0; i < ms / 10 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

}  // namespace apptest
