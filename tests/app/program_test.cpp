// The program itself, started in a program folder of its own.
#include "common/inifile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The program runs from a private copy, so the orvik.ini it writes lands in the temporary folder.
// The test polls that file until Path holds the folder's own Data/ directory.
TEST(Program, StartsInItsFolderAndWritesTheDefaultDirectory)
{
    const QString bin = QStringLiteral(ORVIK_BIN_DIR);
    if (!QFileInfo::exists(bin + QStringLiteral("/orvik")))
        GTEST_SKIP() << "orvik is not built";
    // Declared before the process, so it is destroyed after it: QProcess ends a child still
    // running before the folder is removed, even when an ASSERT leaves the test early.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The library has to lie beside the program, which does not start without it (see
    // RefusesToStartWithoutItsLibrary).
    for (const char *file : {"orvik", "libvarrow.so"})
        ASSERT_TRUE(QFile::copy(bin + QLatin1Char('/') + QLatin1String(file), dir.filePath(QLatin1String(file))));
    QFile::setPermissions(dir.filePath(QStringLiteral("orvik")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess orvik;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    orvik.setProcessEnvironment(env);
    // Deliberately not the program's folder: a path built from the working directory would lack
    // the temporary folder's name and fail the comparison below.
    orvik.setWorkingDirectory(QDir::tempPath());
    // A job that does not exist opens nothing and shows nothing.
    orvik.start(dir.filePath(QStringLiteral("orvik")), {dir.filePath(QStringLiteral("no")), QStringLiteral(".edf")});
    ASSERT_TRUE(orvik.waitForStarted(10000));

    const QString ini = dir.filePath(QStringLiteral("orvik.ini"));
    // IniRead gives bytes, so the expected path is put into the file system's encoding too. The
    // closing slash is part of the value.
    const std::string expected = QFile::encodeName(dir.filePath(QStringLiteral("Data/"))).toStdString();
    QDeadlineTimer deadline(20000);
    std::string path;
    while (!deadline.hasExpired() && orvik.state() == QProcess::Running) {
        // A successful start says nothing about the file yet. A read that comes too early just
        // does not match and is tried again after 50 ms, for up to 20 seconds.
        path = common::IniRead("Default Directory", "Path", "", ini);
        if (path == expected)
            break;
        QThread::msleep(50);
    }
    EXPECT_EQ(orvik.state(), QProcess::Running);
    EXPECT_EQ(path, expected);
    orvik.kill();
    orvik.waitForFinished(5000);
}

TEST(Program, ReadsARelativeJobNameAgainstTheFolderItWasStartedFrom)
{
    const QString bin = QStringLiteral(ORVIK_BIN_DIR);
    if (!QFileInfo::exists(bin + QStringLiteral("/orvik")) || !QFileInfo::exists(bin + QStringLiteral("/InitData/ORV101.EDF")))
        GTEST_SKIP() << "orvik or its sample job is not built";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Program and job lie in sibling folders, so SHOP.EDF taken against the program's folder would
    // name a file that does not exist.
    const QString program = dir.filePath(QStringLiteral("program"));
    const QString work = dir.filePath(QStringLiteral("work"));
    // QFile::copy creates no folders, so para must exist before the files are copied into it.
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/para")) && QDir().mkpath(work));
    for (const char *file : {"orvik", "libvarrow.so"})
        ASSERT_TRUE(QFile::copy(bin + QLatin1Char('/') + QLatin1String(file), program + QLatin1Char('/') + QLatin1String(file)));
    QFile::setPermissions(program + QStringLiteral("/orvik"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // entryList returns bare file names, hence the folder put before the name on both sides.
    for (const QString &name : QDir(bin + QStringLiteral("/para")).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(bin + QStringLiteral("/para/") + name, program + QStringLiteral("/para/") + name));
    ASSERT_TRUE(QFile::copy(bin + QStringLiteral("/InitData/ORV101.EDF"), work + QStringLiteral("/SHOP.EDF")));

    QProcess orvik;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    orvik.setProcessEnvironment(env);
    orvik.setWorkingDirectory(work);
    orvik.start(program + QStringLiteral("/orvik"), {QStringLiteral("SHOP.EDF")});
    ASSERT_TRUE(orvik.waitForStarted(10000));

    // The job opened is the one of the start folder, kept under its absolute name.
    const QString ini = program + QStringLiteral("/orvik.ini");
    // With a temporary folder /tmp/x this is /tmp/x/work/SHOP.EDF, though the program is only
    // given SHOP.EDF.
    const std::string expected = QFile::encodeName(work + QStringLiteral("/SHOP.EDF")).toStdString();
    QDeadlineTimer deadline(20000);
    std::string recent;
    while (!deadline.hasExpired() && orvik.state() == QProcess::Running) {
        recent = common::IniRead("EdfFiles", "Item1", "", ini);
        // Any value ends the wait, not just the expected one, so a wrong path is reported at once
        // instead of after the full 20 seconds.
        if (!recent.empty())
            break;
        QThread::msleep(50);
    }
    EXPECT_EQ(recent, expected);
    // Checked without a wait of its own: this relies on SHOP.pnt being there by the time Item1 can
    // be read.
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/SHOP.pnt")));
    orvik.kill();
    orvik.waitForFinished(5000);
}

TEST(Program, RefusesToStartWithoutItsLibrary)
{
    const QString bin = QStringLiteral(ORVIK_BIN_DIR);
    if (!QFileInfo::exists(bin + QStringLiteral("/orvik")))
        GTEST_SKIP() << "orvik is not built";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Only the program is copied; libvarrow.so is left out on purpose.
    ASSERT_TRUE(QFile::copy(bin + QStringLiteral("/orvik"), dir.filePath(QStringLiteral("orvik"))));
    QFile::setPermissions(dir.filePath(QStringLiteral("orvik")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess orvik;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // An inherited search path could let the loader find the library elsewhere, and the program
    // would then start.
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    orvik.setProcessEnvironment(env);
    orvik.start(dir.filePath(QStringLiteral("orvik")), {});
    ASSERT_TRUE(orvik.waitForStarted(10000));
    ASSERT_TRUE(orvik.waitForFinished(20000));
    EXPECT_NE(orvik.exitCode(), 0);
    EXPECT_TRUE(orvik.readAllStandardError().contains("libvarrow.so"));
    // No settings file shows that the program ended before the point where the first test sees it
    // written.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("orvik.ini"))));
}

// orvik and sizmet where no display can be opened: no display named, an X
// display whose server has gone (a remote login's forward that ended), a stale
// Wayland socket, the X platform named for a display that has gone. Each
// program says which display it could not open and ends with status 1, where
// Qt used to end it with an abort.
TEST(Program, WithoutADisplayThatOpensSaysWhichAndEndsWithAnError)
{
    const QString bin = QStringLiteral(ORVIK_BIN_DIR);
    for (const char *program : {"orvik", "sizmet"})
        if (!QFileInfo::exists(bin + QLatin1Char('/') + QLatin1String(program)))
            GTEST_SKIP() << program << " is not built";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Passes over numbers whose socket file exists: if X90 and X91 are there, the display used is
    // :92.
    int unused = 90;
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused)))
        ++unused;
    const QString goneX = QStringLiteral(":%1").arg(unused);
    const struct {
        const char *name;
        // An empty string leaves that variable unset for the run.
        QString platform, display, wayland;
        // The middle of the message only; the program's name and the closing full stop are added
        // in the comparison.
        QString said;
    } hosts[] = {
        {"no display", {}, {}, {}, QStringLiteral("no display is named: neither DISPLAY nor WAYLAND_DISPLAY is set")},
        {"an X display that has gone", {}, goneX, {},
         QStringLiteral("the X display \"%1\" (DISPLAY) cannot be opened").arg(goneX)},
        {"a stale Wayland display", {}, {}, QStringLiteral("wayland-gone"),
         QStringLiteral("the Wayland display \"wayland-gone\" (WAYLAND_DISPLAY) does not answer")},
        {"the X platform named", QStringLiteral("xcb"), goneX, QStringLiteral("wayland-gone"),
         QStringLiteral("the X display \"%1\" (DISPLAY) cannot be opened").arg(goneX)},
    };
    for (const char *program : {"orvik", "sizmet"}) {
        for (const auto &host : hosts) {
            SCOPED_TRACE(std::string(program) + ", " + host.name);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Cleared first so that the row alone decides; a developer's real display would
            // otherwise be opened.
            for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
                env.remove(QLatin1String(name));
            // A bare Wayland display name is looked up in this folder, which holds no socket, so
            // wayland-gone cannot be reached.
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
            if (!host.platform.isEmpty())
                env.insert(QStringLiteral("QT_QPA_PLATFORM"), host.platform);
            if (!host.display.isEmpty())
                env.insert(QStringLiteral("DISPLAY"), host.display);
            if (!host.wayland.isEmpty())
                env.insert(QStringLiteral("WAYLAND_DISPLAY"), host.wayland);
            QProcess p;
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(dir.path());
            p.start(bin + QLatin1Char('/') + QLatin1String(program), {});
            ASSERT_TRUE(p.waitForStarted(10000));
            ASSERT_TRUE(p.waitForFinished(30000));
            // Tells an abort, which counts as CrashExit, from an orderly end; the exit code means
            // something only for the latter.
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 1);
            // The whole error output must match, apart from white space at its ends, so an extra
            // warning fails too. The first row expects "orvik: cannot start: no display is named:
            // neither DISPLAY nor WAYLAND_DISPLAY is set."
            EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardError()).trimmed().toStdString(),
                      (QLatin1String(program) + QStringLiteral(": cannot start: ") + host.said + QLatin1Char('.')).toStdString());
        }
    }
}

} // namespace
