// A real X server of the test program's own, with a window manager: Xvfb on
// a display it chooses itself (-displayfd), openbox on it, and xdotool for
// keys that come through the server as a user's do. Started before the
// program's QApplication (which then runs on it); both end with the program.
// Beside them a session bus of the program's own with the accessibility bus
// on it, as a desktop where a screen reader can run has: the program's
// accessibility bridge joins it, and once a reader listens, it holds each key
// press and release back until the bus's registry has reported it.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QObject>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <tuple>
#include <vector>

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
    // Empty when the program's session and accessibility buses run; else why
    // not (a test that needs them skips).
    static QString readerBus() { return self().readerFailure_; }
    // A screen reader's listener on the accessibility bus, asking for focus
    // events, for the rest of the program (once its QApplication runs).
    // Empty when it listens; else why not.
    static QString readerListens()
    {
        if (!readerBus().isEmpty())
            return readerBus();
        const QString address = readerBusAddress();
        if (address.isEmpty())
            return QStringLiteral("no accessibility bus");
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("orvik-reader"));
        const QString registry = QStringLiteral("org.a11y.atspi.Registry");
        QDBusMessage listen = QDBusMessage::createMethodCall(registry, QStringLiteral("/org/a11y/atspi/registry"),
                                                             registry, QStringLiteral("RegisterEvent"));
        listen << QStringLiteral("focus:") << QStringList() << QString();
        if (!bus.isConnected() || bus.call(listen).type() == QDBusMessage::ErrorMessage)
            return QStringLiteral("the accessibility registry took no listener");
        return {};
    }
    // The accessibility bus's address, as a reader's client asks the session
    // bus for it; empty when there is none.
    static QString readerBusAddress()
    {
        if (!readerBus().isEmpty())
            return {};
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                          QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        const QDBusReply<QString> address = QDBusConnection::sessionBus().call(ask);
        return address.isValid() ? address.value() : QString();
    }
    // Keys as xdotool names them ("alt+n", "Down"), through the server; back
    // once the program has been handed the release of the last of them, as a
    // user's next key or click comes after the program has the one before (a
    // key the program never gets, one for another program's window, ends the
    // wait after a few seconds).
    static bool keys(const QStringList &names)
    {
        KeyReleases &seen = releases();
        const qint64 before = seen.count;
        if (!xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("10")} + names))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (seen.count - before < names.size() && waited.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::msleep(1);
        }
        self().lastKeysArrived_ = seen.count - before >= names.size();
        // What handling the last key posted runs before the next input, as the
        // program's event loop runs it before a user's next key or click comes.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return true;
    }
    // Whether the program was handed every key of the last keys() call.
    static bool lastKeysArrived() { return self().lastKeysArrived_; }
    // Where the server's keyboard focus is, for a failure's message: the
    // window's id and, when it is one of the program's, its object name.
    static QString keyboardFocus()
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (tool.isEmpty())
            return QStringLiteral("no xdotool");
        QProcess p;
        p.setProcessEnvironment(self().env_);
        p.start(tool, {QStringLiteral("getwindowfocus")});
        if (!p.waitForFinished(5000))
            return QStringLiteral("unknown");
        const QString id = QString::fromLatin1(p.readAllStandardOutput()).trimmed();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->internalWinId() && QString::number(top->internalWinId()) == id)
                return id + QLatin1Char(' ') + top->objectName() + (top->isVisible() ? QString() : QStringLiteral(" (hidden)"));
        return id + QStringLiteral(" (no window of the program's)");
    }
    // A click of the left mouse button at the point of the screen, through the server.
    static bool click(QPoint global)
    {
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                        QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
    }
    // Text typed through the server. A character no key of the keyboard map
    // gives (past ASCII) is typed on a spare key that xdotool maps for it and
    // maps back soon after: the program reads the map anew when it handles
    // the server's word of the change, so for such a text the program's events
    // are handled while xdotool types, as a user's running program does, and
    // the keys go slower (else the key would come with no character at all).
    static bool type(const QString &text)
    {
        const bool beyondAscii = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x7F; });
        return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(beyondAscii ? 100 : 5), text},
                       beyondAscii);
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
    // The key releases the program has been handed, each counted once however
    // far up the widgets it goes.
    class KeyReleases : public QObject {
    public:
        qint64 count = 0;

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() != QEvent::KeyRelease)
                return false;
            const auto *key = static_cast<const QKeyEvent *>(event);
            const auto stamp = std::make_tuple(key->timestamp(), key->key(), key->nativeScanCode());
            if (!key->isAutoRepeat() && stamp != last_) {
                last_ = stamp;
                ++count;
            }
            return false;
        }

    private:
        std::tuple<quint64, int, quint32> last_{};
    };
    static KeyReleases &releases()
    {
        static KeyReleases *seen = [] {
            auto *filter = new KeyReleases;
            QCoreApplication::instance()->installEventFilter(filter);
            return filter;
        }();
        return *seen;
    }

    // xdotool with the arguments, on the server; true when it did its work.
    // The program's events are handled meanwhile when asked.
    static bool xdotool(const QStringList &args, bool handleEvents = false)
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (tool.isEmpty())
            return false;
        QProcess p;
        p.setProcessEnvironment(self().env_);
        p.start(tool, args);
        bool finished = false;
        if (handleEvents) {
            QElapsedTimer waited;
            waited.start();
            while (!(finished = p.waitForFinished(5)) && waited.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        } else {
            finished = p.waitForFinished(5000);
        }
        return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    static RealX &self()
    {
        static RealX x;
        return x;
    }
    ~RealX()
    {
        for (pid_t &p : buses_)
            if (p > 0) {
                ::kill(p, SIGTERM);
                ::waitpid(p, nullptr, 0);
                p = 0;
            }
        if (!runtime_.isEmpty())
            QDir(runtime_).removeRecursively();
        stopWindowManager();
    }

    // A child process of the program's own group, ended with the program:
    // its output to nothing, descriptor 3 the given one (or none), the
    // environment given.
    static pid_t spawn(const QByteArray &program, const std::vector<QByteArray> &args, int fd3,
                       const std::vector<QByteArray> &env)
    {
        std::vector<char *> argv{const_cast<char *>(program.constData())};
        for (const QByteArray &a : args)
            argv.push_back(const_cast<char *>(a.constData()));
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (const QByteArray &e : env)
            envp.push_back(const_cast<char *>(e.constData()));
        envp.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (fd3 >= 0 && fd3 != 3) {
                ::dup2(fd3, 3);
                ::close(fd3);
            }
            const int devnull = ::open("/dev/null", O_RDWR);
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        return pid;
    }

    // A line a child writes to the pipe (up to 10 s), without its newline.
    static QByteArray readLine(int fd)
    {
        QByteArray line;
        QElapsedTimer waited;
        waited.start();
        while (!line.endsWith('\n') && waited.elapsed() < 10000) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0)
                continue;
            char c;
            if (::read(fd, &c, 1) != 1)
                break;
            line += c;
        }
        return line.endsWith('\n') ? line.trimmed() : QByteArray();
    }

    // The session bus (dbus-daemon) and the accessibility bus (its launcher,
    // which starts the accessibility registry); the program's bridge always on.
    QString startReaderBus(const QByteArray &display)
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        QString launcher;
        for (const char *at : {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"})
            if (QFile::exists(QLatin1String(at)))
                launcher = QLatin1String(at);
        if (daemon.isEmpty() || launcher.isEmpty())
            return QStringLiteral("needs dbus-daemon and at-spi2-core (./test.sh installs them)");
        QByteArray runtime = QFile::encodeName(QDir::temp().filePath(QStringLiteral("orvik-bus-XXXXXX")));
        if (!::mkdtemp(runtime.data()))
            return QStringLiteral("no folder for the buses");
        runtime_ = QFile::decodeName(runtime);
        int fds[2];
        if (::pipe(fds) != 0)
            return QStringLiteral("no pipe for the session bus's address");
        const std::vector<QByteArray> env{"PATH=/usr/bin:/bin", "DISPLAY=" + display, "HOME=" + runtime,
                                          "XDG_RUNTIME_DIR=" + runtime};
        buses_[0] = spawn(QFile::encodeName(daemon), {"--session", "--nofork", "--print-address=3"}, fds[1], env);
        ::close(fds[1]);
        const QByteArray address = readLine(fds[0]);
        ::close(fds[0]);
        if (address.isEmpty())
            return QStringLiteral("the session bus did not start");
        std::vector<QByteArray> launcherEnv = env;
        launcherEnv.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
        buses_[1] = spawn(QFile::encodeName(launcher), {"--launch-immediately"}, -1, launcherEnv);
        // Ready once its bus's socket is there.
        const QString sockets = runtime_ + QStringLiteral("/at-spi");
        auto ready = [&sockets] { return !QDir(sockets).entryList(QDir::System | QDir::Files).isEmpty(); };
        QElapsedTimer waited;
        waited.start();
        while (!ready() && waited.elapsed() < 10000)
            QThread::msleep(20);
        if (!ready())
            return QStringLiteral("the accessibility bus did not start");
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        return {};
    }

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
        readerFailure_ = startReaderBus(display);
        return {};
    }

    bool started_ = false;
    bool lastKeysArrived_ = true;
    QString failure_;
    QString readerFailure_ = QStringLiteral("no X server");
    QString runtime_;
    pid_t buses_[2] = {0, 0};
    pid_t wm_ = 0;
    QProcessEnvironment env_;
};

}  // namespace apptest
