// The one QApplication of a widget test program.
#pragma once

#include "comm/hostwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QSize>

#include <unistd.h>

namespace testing_support {

inline QApplication& uiApp()
{
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* made = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!made)
            made = new QApplication(argc, argv);
        // The tests answer the library's windows themselves, off screen.
        made->setProperty(varrow::kOffscreenAnswered, true);
        return made;
    }();
    return *app;
}

// The application of a test that drives the library's windows, made by the
// test program as a host with windows of its own makes it (an application the
// library made under a platform without a screen, as the offscreen one of the
// tests, would be one whose questions nobody answers). True when the library
// takes it.
bool HostApplication();

// The program's QApplication on one screen of the given size, under the
// offscreen platform. The screen is set when the application is made, so only
// the first call of a test program chooses it (CTest runs each case in a
// program of its own); returns false when the screen is another size. A scale
// above 1 makes the screen that many times the pixels, seen by the program at
// the given size (as a desk's screen at 200 %).
inline bool uiAppOnScreen(QSize size, qreal scale = 1)
{
    if (!QCoreApplication::instance()) {
        if (scale != 1)
            qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (platform.isEmpty() || platform == "offscreen") {
            const QString config = QDir::temp().filePath(
                QStringLiteral("orvik-screen-%1.json").arg(qint64(getpid())));
            QFile f(config);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                f.write(QStringLiteral("{\"screens\": [{\"name\": \"Screen\", \"x\": 0, \"y\": 0, "
                                       "\"width\": %1, \"height\": %2, \"logicalDpi\": 96}]}")
                            .arg(qRound(size.width() * scale))
                            .arg(qRound(size.height() * scale))
                            .toUtf8());
                f.close();
                qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
            }
        }
    }
    const bool made = !QCoreApplication::instance();
    uiApp();
    if (made)
        QFile::remove(QDir::temp().filePath(QStringLiteral("orvik-screen-%1.json").arg(qint64(getpid()))));
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->size() == size && qFuzzyCompare(screen->devicePixelRatio(), scale);
}

inline bool HostApplication()
{
    uiApp();
    return varrow::ensureApplication();
}

}  // namespace testing_support
