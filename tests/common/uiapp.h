// The one QApplication of a widget test program.
#pragma once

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
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

// The program's QApplication on one screen of the given size, under the
// offscreen platform. The screen is set when the application is made, so only
// the first call of a test program chooses it (CTest runs each case in a
// program of its own); returns false when the screen is another size.
inline bool uiAppOnScreen(QSize size)
{
    if (!QCoreApplication::instance()) {
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (platform.isEmpty() || platform == "offscreen") {
            const QString config = QDir::temp().filePath(
                QStringLiteral("orvik-screen-%1.json").arg(qint64(getpid())));
            QFile f(config);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                f.write(QStringLiteral("{\"screens\": [{\"name\": \"Screen\", \"x\": 0, \"y\": 0, "
                                       "\"width\": %1, \"height\": %2, \"logicalDpi\": 96}]}")
                            .arg(size.width())
                            .arg(size.height())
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
    return screen && screen->size() == size;
}

}  // namespace testing_support
