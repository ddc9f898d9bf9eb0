// The test FTP server (ftpserver.py) as a child process on 127.0.0.1.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace ftptest {

// Starts the server script in its constructor and blocks until it prints its port or fails, so
// callers check started() before using port(). The script's standard output serves only that
// handshake; later checks go through the disk, where the log and the served folder are read afresh
// on each call. The destructor ends the process.
class FtpServer {
public:
    // users: "name:password"; port 0 picks a free port.
    FtpServer(const QString &root, const QString &logFile, const QStringList &users, int port = 0,
              const QStringList &extra = {})
        : root_(root), log_(logFile)
    {
        // Whatever root holds is deleted, so pass a folder kept for the test alone.
        QDir(root).removeRecursively();
        QDir().mkpath(root);
        QFile::remove(logFile);
        QStringList args{QStringLiteral(FTP_SERVER_SCRIPT), QStringLiteral("--root"), root, QStringLiteral("--log"),
                         logFile, QStringLiteral("--port"), QString::number(port)};
        for (const QString &user : users)
            args << QStringLiteral("--user") << user;
        args << extra;
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(QStringLiteral(FTP_TEST_PYTHON), args);
        // On this return port_ stays 0 and error_ stays empty, so started() is the test for
        // failure.
        if (!process_.waitForStarted(10000))
            return;
        QByteArray line;
        // A read may bring only part of the line, so pieces are joined until a newline. The 10
        // seconds apply to each wait, not to the whole loop.
        while (!line.contains('\n') && process_.state() == QProcess::Running && process_.waitForReadyRead(10000))
            line += process_.readAllStandardOutput();
        // "PORT 2121\n" gives 2121; text that is no number gives 0, which counts as not started.
        if (line.startsWith("PORT "))
            port_ = line.mid(5).trimmed().toInt();
        else
            error_ = QString::fromLocal8Bit(line + process_.readAllStandardError());
    }
    ~FtpServer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }
    FtpServer(const FtpServer &) = delete;
    FtpServer &operator=(const FtpServer &) = delete;

    bool started() const { return port_ > 0; }
    // The server process, to stop (SIGSTOP), resume or kill it in the middle of a transfer.
    qint64 pid() const { return process_.processId(); }
    int port() const { return port_; }
    QString error() const { return error_; }
    QString root() const { return root_; }

    QByteArray log() const
    {
        QFile f(log_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QList<QByteArray> logLines() const
    {
        QList<QByteArray> lines = log().split('\n');
        // Splitting "A\nB\n" leaves an empty last item, and an empty or unreadable log gives one
        // empty item; both are dropped.
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // Log lines that begin with prefix (e.g. "LOGIN", "REFUSED", "RECEIVED").
    QList<QByteArray> events(const QByteArray &prefix) const
    {
        QList<QByteArray> out;
        // The added space keeps "LOGIN" from matching a line such as "LOGINS x".
        for (const QByteArray &line : logLines())
            if (line.startsWith(prefix + ' ') || line == prefix)
                out << line;
        return out;
    }
    QByteArray file(const QString &name) const
    {
        // A missing file and an empty one both give an empty array; files() tells them apart.
        QFile f(root_ + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList files() const { return QDir(root_).entryList(QDir::Files, QDir::Name); }

private:
    QString root_, log_;
    QProcess process_;
    int port_ = 0;
    QString error_;
};

} // namespace ftptest
