// A real X server of the test program's own, with a window manager: Xvfb on
// a display it chooses itself (-displayfd), openbox on it, and xdotool for
// keys that come through the server as a user's do. Started before the
// program's QApplication (which then runs on it); both end with the program.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace apptest {

class RealX {
public:
    // Starts the server and the window manager for a screen of the size
    // (once a program). Empty: running; else why not (the test skips).
    static QString start(QSize screen)
    {
        RealX &x = self();
        if (x.started_)
            return x.failure_;
        x.started_ = true;
        x.failure_ = x.run(screen);
        return x.failure_;
    }
    // Keys as xdotool names them ("alt+n", "Down"), through the server.
    static bool keys(const QStringList &names)
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (tool.isEmpty())
            return false;
        QProcess p;
        p.setProcessEnvironment(self().env_);
        p.start(tool, QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("10")} + names);
        return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // The window manager ends (the server then ends with the program).
    static void stopWindowManager()
    {
        RealX &x = self();
        if (x.wm_ > 0) {
            ::kill(x.wm_, SIGTERM);
            ::waitpid(x.wm_, nullptr, 0);
            x.wm_ = 0;
        }
    }

private:
    static RealX &self()
    {
        static RealX x;
        return x;
    }
    ~RealX() { stopWindowManager(); }

    QString run(QSize screen)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox.isEmpty())
            return QStringLiteral("needs Xvfb and openbox (./test.sh installs them)");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            return QStringLiteral("needs xdotool (./test.sh installs it)");
        int fds[2];
        if (::pipe(fds) != 0)
            return QStringLiteral("no pipe for the X server's display");
        const QByteArray size = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()).toLatin1();
        const QByteArray program = QFile::encodeName(xvfb);
        const pid_t server = ::fork();
        if (server == 0) {
            // The display number is written to descriptor 3; the server ends
            // once its last client has gone.
            ::close(fds[0]);
            if (fds[1] != 3) {
                ::dup2(fds[1], 3);
                ::close(fds[1]);
            }
            const int devnull = ::open("/dev/null", O_RDWR);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            ::setpgid(0, 0);   // keys typed at the terminal stay with the tests
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::execl(program.constData(), "Xvfb", "-displayfd", "3", "-screen", "0", size.constData(), "-nolisten",
                    "tcp", "-terminate", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        if (server < 0) {
            ::close(fds[0]);
            return QStringLiteral("the X server could not be started");
        }
        QByteArray number;
        QElapsedTimer waited;
        waited.start();
        while (!number.endsWith('\n') && waited.elapsed() < 10000) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0)
                continue;
            char c;
            if (::read(fds[0], &c, 1) != 1)
                break;
            number += c;
        }
        ::close(fds[0]);
        if (!number.endsWith('\n'))
            return QStringLiteral("the X server gave no display");
        const QByteArray display = ':' + number.trimmed();
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));

        // The window manager, ready once its start-up command has run.
        const QString ready = QDir::temp().filePath(QStringLiteral("orvik-wm-%1").arg(qint64(::getpid())));
        QFile::remove(ready);
        const QByteArray manager = QFile::encodeName(openbox);
        const QByteArray startup = "touch " + QFile::encodeName(ready);
        wm_ = ::fork();
        if (wm_ == 0) {
            const int devnull = ::open("/dev/null", O_RDWR);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);   // it goes with the tests, and the server with it
            ::execl(manager.constData(), "openbox", "--sm-disable", "--startup", startup.constData(),
                    static_cast<char *>(nullptr));
            ::_exit(127);
        }
        waited.restart();
        while (!QFile::exists(ready) && waited.elapsed() < 10000)
            QThread::msleep(20);
        const bool up = QFile::exists(ready);
        QFile::remove(ready);
        if (!up)
            return QStringLiteral("the window manager did not start");
        return {};
    }

    bool started_ = false;
    QString failure_;
    pid_t wm_ = 0;
    QProcessEnvironment env_;
};

}  // namespace apptest
