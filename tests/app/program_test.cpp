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

TEST(Program, StartsInItsFolderAndWritesTheDefaultDirectory)
{
    const QString bin = QStringLiteral(ORVIK_BIN_DIR);
    if (!QFileInfo::exists(bin + QStringLiteral("/orvik")))
        GTEST_SKIP() << "orvik is not built";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *file : {"orvik", "libvarrow.so"})
        ASSERT_TRUE(QFile::copy(bin + QLatin1Char('/') + QLatin1String(file), dir.filePath(QLatin1String(file))));
    QFile::setPermissions(dir.filePath(QStringLiteral("orvik")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess orvik;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    orvik.setProcessEnvironment(env);
    orvik.setWorkingDirectory(QDir::tempPath());
    // A job that does not exist opens nothing and shows nothing.
    orvik.start(dir.filePath(QStringLiteral("orvik")), {dir.filePath(QStringLiteral("no")), QStringLiteral(".edf")});
    ASSERT_TRUE(orvik.waitForStarted(10000));

    const QString ini = dir.filePath(QStringLiteral("orvik.ini"));
    const std::string expected = QFile::encodeName(dir.filePath(QStringLiteral("Data/"))).toStdString();
    QDeadlineTimer deadline(20000);
    std::string path;
    while (!deadline.hasExpired() && orvik.state() == QProcess::Running) {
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
    const QString program = dir.filePath(QStringLiteral("program"));
    const QString work = dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/para")) && QDir().mkpath(work));
    for (const char *file : {"orvik", "libvarrow.so"})
        ASSERT_TRUE(QFile::copy(bin + QLatin1Char('/') + QLatin1String(file), program + QLatin1Char('/') + QLatin1String(file)));
    QFile::setPermissions(program + QStringLiteral("/orvik"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
    const std::string expected = QFile::encodeName(work + QStringLiteral("/SHOP.EDF")).toStdString();
    QDeadlineTimer deadline(20000);
    std::string recent;
    while (!deadline.hasExpired() && orvik.state() == QProcess::Running) {
        recent = common::IniRead("EdfFiles", "Item1", "", ini);
        if (!recent.empty())
            break;
        QThread::msleep(50);
    }
    EXPECT_EQ(recent, expected);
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
    ASSERT_TRUE(QFile::copy(bin + QStringLiteral("/orvik"), dir.filePath(QStringLiteral("orvik"))));
    QFile::setPermissions(dir.filePath(QStringLiteral("orvik")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess orvik;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    orvik.setProcessEnvironment(env);
    orvik.start(dir.filePath(QStringLiteral("orvik")), {});
    ASSERT_TRUE(orvik.waitForStarted(10000));
    ASSERT_TRUE(orvik.waitForFinished(20000));
    EXPECT_NE(orvik.exitCode(), 0);
    EXPECT_TRUE(orvik.readAllStandardError().contains("libvarrow.so"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("orvik.ini"))));
}

} // namespace
