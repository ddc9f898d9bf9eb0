#include "common/inifile.h"
#include "tests/common/otheruser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A program folder holds the programs, the library and the data beside them.
void expectProgramFolder(const QString &folder)
{
    for (const char *program : {"orvik", "sizmet"})
        EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + QLatin1String(program)).isExecutable()) << program;
    for (const char *file : {"libvarrow.so", "kanji.dat", "sizmet.ini", "para/para.idx", "HELP/orvik/index.html",
                             "HELP/varrow/style.css"})
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(file))) << file;
    EXPECT_FALSE(QDir(folder + QStringLiteral("/InitData")).isEmpty());
    EXPECT_FALSE(QDir(folder + QStringLiteral("/texts")).isEmpty());
}

// The names under a folder, relative to it.
QStringList treeOf(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next().mid(folder.size() + 1);
    names.sort();
    return names;
}

} // namespace

TEST(ProgramFolder, HoldsTheProgramAndItsData)
{
    expectProgramFolder(QStringLiteral(ORVIK_BIN_DIR));
}

// Installed for all users: the program folder as the build lays it out, a
// desktop entry and its icon; an ordinary user starts it on a job of his own
// and his settings go to his own folder, nothing into the program folder.
// The processes running the program file (the one a desktop launcher started).
QList<qint64> processesOf(const QString &program)
{
    QList<qint64> pids;
    const QString real = QFileInfo(program).canonicalFilePath();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && QFileInfo(QStringLiteral("/proc/") + entry + QStringLiteral("/exe")).symLinkTarget() == real)
            pids << pid;
    }
    return pids;
}

// The user's recent job once the program, started, has it open (empty after a minute).
std::string openedJob(const QString &settings, const std::function<bool()> &running)
{
    QElapsedTimer clock;
    clock.start();
    std::string recent;
    while (clock.elapsed() < 60000 && running()) {
        recent = common::IniRead("EdfFiles", "Item1", "", settings);
        if (!recent.empty())
            break;
        QThread::msleep(100);
    }
    return recent;
}

TEST(ProgramFolder, AnInstallLaysItOutAndTheProgramStartsFromIt)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ::chmod(QFile::encodeName(root.path()).constData(), 0755);
    // A prefix with a space in its name: the desktop entry still starts the program.
    const QString prefix = root.path() + QStringLiteral("/Shop Programs");
    QProcess install;
    install.start(QStringLiteral(ORVIK_CMAKE),
                  {QStringLiteral("--install"), QStringLiteral(ORVIK_BUILD_DIR), QStringLiteral("--prefix"), prefix});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const QString folder = prefix + QStringLiteral("/lib/orvik");
    expectProgramFolder(folder);
    QStringList built = treeOf(QStringLiteral(ORVIK_BIN_DIR));
    // The build's own tools and whatever runs left in build/bin are no part of it.
    for (const QString &name : treeOf(folder))
        EXPECT_TRUE(built.contains(name)) << name.toStdString();
    EXPECT_EQ(QFileInfo(prefix + QStringLiteral("/bin/orvik")).canonicalFilePath(),
              QFileInfo(folder + QStringLiteral("/orvik")).canonicalFilePath());
    EXPECT_TRUE(QFileInfo::exists(prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/orvik.svg")));
    const QString entryFile = prefix + QStringLiteral("/share/applications/orvik.desktop");
    QFile desktop(entryFile);
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"%1/orvik\" %f\n").arg(folder))) << entry.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("\nIcon=orvik\n"))) << entry.toStdString();

    // An ordinary user (not root) who may not write the folder starts it on a copy of a sample.
    QTemporaryDir user;
    ASSERT_TRUE(user.isValid());
    ::chmod(QFile::encodeName(user.path()).constData(), 0777);
    const QString home = user.path() + QStringLiteral("/home");
    QDir().mkpath(home + QStringLiteral("/jobs"));
    QDir().mkpath(user.path() + QStringLiteral("/run"));
    const QString job = home + QStringLiteral("/jobs/S.EDF");
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("/InitData/ORVK203.EDF"), job));
    QFile::setPermissions(job, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
    if (!testing_support::modesApply()) {
        for (const QString &own : {home, home + QStringLiteral("/jobs"), user.path() + QStringLiteral("/run"), job})
            ASSERT_EQ(::chown(QFile::encodeName(own).constData(), testing_support::kOtherUser, testing_support::kOtherGroup), 0);
    }
    ::chmod(QFile::encodeName(user.path() + QStringLiteral("/run")).constData(), 0700);
    const QStringList before = treeOf(folder);

    QProcess orvik;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), user.path() + QStringLiteral("/run"));
    orvik.setProcessEnvironment(env);
    orvik.setWorkingDirectory(home);
    testing_support::runChildAsOtherUser(orvik);
    orvik.start(prefix + QStringLiteral("/bin/orvik"), {job});
    ASSERT_TRUE(orvik.waitForStarted(10000));
    // The job opened: the user's own settings name it first in the recent list.
    const QString settings = home + QStringLiteral("/.config/orvik/orvik.ini");
    std::string recent = openedJob(settings, [&] { return orvik.state() == QProcess::Running; });
    const bool running = orvik.state() == QProcess::Running;
    orvik.kill();
    orvik.waitForFinished(10000);
    EXPECT_TRUE(running) << "orvik ended: " << orvik.readAllStandardError().toStdString();
    EXPECT_EQ(recent, QFile::encodeName(job).toStdString());
    EXPECT_EQ(treeOf(folder), before) << "nothing is written into the program folder";

    // The desktop's menu starts the program from the entry (GLib reads its
    // Exec line as the desktop does), on a job of the user's.
    if (const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio")); gio.isEmpty()) {
        ADD_FAILURE() << "gio (libglib2.0-bin) is not installed: the desktop entry cannot be started";
    } else {
        const QString second = home + QStringLiteral("/jobs/T.EDF");
        ASSERT_TRUE(QFile::copy(job, second));
        if (!testing_support::modesApply()) {
            ASSERT_EQ(::chown(QFile::encodeName(second).constData(), testing_support::kOtherUser, testing_support::kOtherGroup), 0);
        }
        QProcess launcher;
        launcher.setProcessEnvironment(env);
        launcher.setWorkingDirectory(home);
        testing_support::runChildAsOtherUser(launcher);
        launcher.start(gio, {QStringLiteral("launch"), entryFile, second});
        ASSERT_TRUE(launcher.waitForFinished(30000));
        EXPECT_EQ(launcher.exitCode(), 0) << launcher.readAllStandardError().toStdString();
        QFile::remove(settings);
        // The launcher's child becomes the program a moment after the launcher ends.
        QElapsedTimer started;
        started.start();
        while (processesOf(folder + QStringLiteral("/orvik")).isEmpty() && started.elapsed() < 20000)
            QThread::msleep(50);
        recent = openedJob(settings, [&] { return !processesOf(folder + QStringLiteral("/orvik")).isEmpty(); });
        for (const qint64 pid : processesOf(folder + QStringLiteral("/orvik")))
            ::kill(pid_t(pid), SIGKILL);
        EXPECT_EQ(recent, QFile::encodeName(second).toStdString()) << "the menu entry started no orvik on the job";
    }

    // The install's manifest lists every file it made, the menu entry and the
    // command as well: removing them leaves no file of the install.
    QFile manifest(QStringLiteral(ORVIK_BUILD_DIR "/install_manifest.txt"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    const QStringList listed = QString::fromLocal8Bit(manifest.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(listed.contains(entryFile));
    EXPECT_TRUE(listed.contains(prefix + QStringLiteral("/bin/orvik")));
    for (const QString &file : listed)
        QFile::remove(file);
    QStringList left;
    for (const QString &name : treeOf(prefix))
        if (!QFileInfo(prefix + QLatin1Char('/') + name).isDir() || QFileInfo(prefix + QLatin1Char('/') + name).isSymLink())
            left << name;
    EXPECT_EQ(left, QStringList()) << "left by an uninstall by the manifest";
}
