// The simulated register (simreg) as a child process of a test.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace linktest {

class SimRegister {
public:
    // Starts simreg with the given arguments (a store folder and a log file are
    // added) and waits for its pseudo-terminal.
    explicit SimRegister(const QStringList &args);
    ~SimRegister();
    SimRegister(const SimRegister &) = delete;
    SimRegister &operator=(const SimRegister &) = delete;

    bool started() const { return !pty_.isEmpty(); }
    QString ptyPath() const { return pty_; }
    QString storeDir() const { return store_.path(); }
    // Writes a file into the register's store.
    void putStoreFile(const QString &name, const QByteArray &bytes) const;
    QByteArray storeFile(const QString &name) const;

    // The byte strings the register received, as it framed them, in order.
    QByteArrayList received() const;
    // Every log line ("RX ...", "TX ...", "EV ...").
    QStringList log() const;
    // Waits (event loop) until the register has received n frames, up to ms.
    bool waitForReceived(int n, int ms) const;
    // Stops the register where it is (it neither reads nor answers) and lets
    // it go on, as a register busy for a while mid-transfer.
    void hold(bool on) const;

private:
    QProcess process_;
    QTemporaryDir store_;
    QString logPath_;
    QString pty_;
};

} // namespace linktest
