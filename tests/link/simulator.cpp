#include "simulator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <signal.h>

#include <cstdio>

namespace linktest {

SimRegister::SimRegister(const QStringList &args)
{
    logPath_ = QDir(store_.path()).filePath(QStringLiteral("simreg.log"));
    QStringList all = args;
    all << QStringLiteral("--store") << store_.path() << QStringLiteral("--log") << logPath_;
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(SIMREG_PATH), all);
    // Waits for the pseudo-terminal line (or the end of simreg), not for a
    // time: a loaded machine may take seconds to start a process. The bound
    // only keeps a simreg that never answers from holding the test forever.
    if (!process_.waitForStarted(60000))
        return;
    QDeadlineTimer deadline(60000);
    while (!process_.canReadLine() && process_.state() == QProcess::Running && !deadline.hasExpired())
        process_.waitForReadyRead(1000);
    const QByteArray line = process_.readLine();
    if (line.startsWith("PTY "))
        pty_ = QString::fromLocal8Bit(line.mid(4).trimmed());
}

SimRegister::~SimRegister()
{
    if (process_.state() == QProcess::NotRunning) {
        // Ended before its test let it go: its line may since be another
        // process's, so what was sent after went astray. Say so where the
        // test's output shows it.
        if (!pty_.isEmpty()) {
            const QStringList lines = log();
            std::fprintf(stderr, "simreg on %s ended by itself (%s %d); its last log line: %s\n", qPrintable(pty_),
                         process_.exitStatus() == QProcess::CrashExit ? "signal" : "exit code", process_.exitCode(),
                         lines.isEmpty() ? "none" : qPrintable(lines.last()));
        }
        return;
    }
    process_.closeWriteChannel();
    if (!process_.waitForFinished(2000)) {
        process_.terminate();
        if (!process_.waitForFinished(2000))
            process_.kill();
        process_.waitForFinished(1000);
    }
}

void SimRegister::putStoreFile(const QString &name, const QByteArray &bytes) const
{
    QFile f(QDir(store_.path()).filePath(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray SimRegister::storeFile(const QString &name) const
{
    QFile f(QDir(store_.path()).filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList SimRegister::log() const
{
    QFile f(logPath_);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArrayList SimRegister::received() const
{
    QByteArrayList frames;
    for (const QString &line : log())
        if (line.startsWith(QLatin1String("RX ")))
            frames << QByteArray::fromHex(line.mid(3).toLatin1().replace(' ', ""));
    return frames;
}

bool SimRegister::waitForReceived(int n, int ms) const
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (received().size() >= n)
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return received().size() >= n;
}

void SimRegister::hold(bool on) const
{
    if (process_.state() == QProcess::Running)
        ::kill(pid_t(process_.processId()), on ? SIGSTOP : SIGCONT);
}

} // namespace linktest
