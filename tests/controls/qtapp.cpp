#include "qtapp.h"

QApplication &testApp()
{
    // Listing the tests runs without the test environment: stay off the screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "controls_tests";
    static char *argv[] = {name, nullptr};
    // Never destroyed: tearing it down after the test library's own statics
    // are gone crashes at exit.
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

namespace {
// Created before any test runs.
const bool created = (testApp(), true);
} // namespace
