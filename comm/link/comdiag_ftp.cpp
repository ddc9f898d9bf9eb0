// The link's FTP operations: NMFTP1 to the register, NMFTP2 to the PC server.
#include "comm/link/comdiag.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFtpLink, "varrow.link.ftp", QtWarningMsg)

namespace varrow::link {

FtpTimings &ftpTimings()
{
    static FtpTimings timings;
    return timings;
}

FtpClient &TComDiag::ftp1()
{
    if (!NMFTP1) {
        NMFTP1 = MakeFtpClient();
        NMFTP1->onSent = [this](qint64 bytes) { AdvanceGauge(int(bytes)); };
    }
    NMFTP1->stallTimeoutMs = ftpTimings().stallTimeout;
    return *NMFTP1;
}

FtpClient &TComDiag::ftp2()
{
    if (!NMFTP2) {
        NMFTP2 = MakeFtpClient();
        // The bitmap upload counts files, not bytes.
        NMFTP2->onSent = [this](qint64 bytes) {
            if (!BmpMode)
                AdvanceGauge(int(bytes));
        };
    }
    NMFTP2->stallTimeoutMs = ftpTimings().stallTimeout;
    return *NMFTP2;
}

void TComDiag::Timer2Timer() { FlipStatus1(); }

void TComDiag::SetTransferBlink(bool on)
{
    if (on)
        Timer2.start();
    else
        Timer2.stop();
}

void TComDiag::ftpFailed()
{
    if (Status != status::Abort)
        Status = status::FtpError;
}

// Tries to connect and log in, up to connectTries times, retryPause apart. Abort
// ends the series, also during the pause.
void TComDiag::ftpConnect(FtpClient &client, const FtpLogin &login)
{
    const FtpTimings &t = ftpTimings();
    for (int attempt = 1; attempt <= t.connectTries; ++attempt) {
        ClearStatus();
        if (Status == status::Abort)
            return;
        if (login.port <= 0 || !client.connect(login, t.connectTimeout))
            ftpFailed();
        if (Status == 0 || Status == status::Abort)
            return;
        if (attempt < t.connectTries) {
            WaitUntil([this] { return Status == status::Abort; }, t.retryPause);
            if (Status == status::Abort)
                return;
        }
    }
}

// One transfer with the status text flipping once a second; it ends by itself only
// when it stalls (FtpTimings::stallTimeout).
void TComDiag::ftpTransfer(const std::function<bool()> &transfer)
{
    SetTransferBlink(true);
    if (!transfer())
        ftpFailed();
    SetTransferBlink(false);
}

bool TComDiag::ftp1TimedOut() const { return NMFTP1 && NMFTP1->timedOut(); }

// The clean-up after a failed or cut transfer: a new connection (one try), op, and
// the disconnect. Status stays the transfer's; an Abort during the clean-up ends it
// and counts as the result.
bool TComDiag::ftpCleanUp(FtpClient &client, const FtpLogin &login, const std::function<bool()> &op)
{
    const int status = Status;
    client.disconnect();
    bool done = false;
    if (login.port > 0 && client.connect(login, ftpTimings().connectTimeout)) {
        SetTransferBlink(true);
        done = op();
        SetTransferBlink(false);
    }
    client.disconnect();
    if (Status != status::Abort)
        Status = status;
    return done;
}

void TComDiag::FtpConnect(const QString &host, const QByteArray &user, const QByteArray &password, const QString &port,
                          bool passive)
{
    ftpConnect(ftp1(), FtpLogin{host, FtpPortNumber(port), user, password, passive});
}

void TComDiag::FtpDisConnect()
{
    if (!ftp1().disconnect())
        ftpFailed();
}

void TComDiag::FtpFileGet(const QString &remote, const QString &local, const QString &host, const QByteArray &user,
                          const QByteArray &password, const QString &port, bool passive)
{
    FtpConnect(host, user, password, port, passive);
    FtpTimedOut = false;
    if (Status == 0) {
        ftpTransfer([&] { return ftp1().download(remote, local); });
        FtpTimedOut = ftp1TimedOut();
    }
    FtpDisConnect();
    if (Status == 0)
        Finished = true;
}

void TComDiag::FtpFilePut(const QString &local, const QString &remote, const QString &host, const QByteArray &user,
                          const QByteArray &password, const QString &port, bool passive)
{
    FtpConnect(host, user, password, port, passive);
    FtpTimedOut = false;
    if (Status == 0) {
        ftpTransfer([&] { return ftp1().upload(local, remote); });
        FtpTimedOut = ftp1TimedOut();
        // Part of the file may be on the register's server now: it is deleted.
        if (Status != 0) {
            const FtpLogin login{host, FtpPortNumber(port), user, password, passive};
            if (!ftpCleanUp(ftp1(), login, [&] { return ftp1().remove(remote, ftpTimings().connectTimeout); }))
                qCWarning(lcFtpLink) << "the cut upload" << remote << "could not be deleted from" << host;
        }
    }
    FtpDisConnect();
    if (Status == 0)
        Finished = true;
}

void TComDiag::PcFtpConnect(const QString &host, const QString &user, const QString &password)
{
    ftpConnect(ftp2(), FtpLogin{host, ftpTimings().pcServerPort, user.toLocal8Bit(), password.toLocal8Bit(), false});
}

void TComDiag::PcFtpDisConnect()
{
    if (!ftp2().disconnect())
        ftpFailed();
}

void TComDiag::PcFtpFileGet(const QString &remote, const QString &local, const QString &host, const QString &user,
                            const QString &password)
{
    RemoteFileMissing = false;
    PcFtpConnect(host, user, password);
    if (Status == 0) {
        ftpTransfer([&] { return ftp2().download(remote, local); });
        RemoteFileMissing = Status != 0 && ftp2().remoteFileMissing();
        PcFtpDisConnect();
    }
    if (Status == 0)
        Finished = true;
}

void TComDiag::PcFtpFilePut(const QString &local, const QString &remote, const QString &host, const QString &user,
                            const QString &password)
{
    PcFtpConnect(host, user, password);
    // A login the server refused never reached its file.
    PcPutReached = Status == 0;
    if (Status == 0)
        ftpTransfer([&] { return ftp2().upload(local, remote); });
    PcFtpDisConnect();
    if (Status == 0)
        Finished = true;
}

bool TComDiag::PcFtpRestore(const QString &local, const QString &remote, const QString &host, const QString &user,
                            const QString &password)
{
    const FtpLogin login{host, ftpTimings().pcServerPort, user.toLocal8Bit(), password.toLocal8Bit(), false};
    // The cut upload's bytes already on their way may still be arriving in the
    // server's file: it is deleted first, so that the queue goes into a new one.
    const bool done = ftpCleanUp(ftp2(), login, [&] {
        const bool removed = ftp2().remove(remote, ftpTimings().connectTimeout);
        return local.isEmpty() ? removed : ftp2().upload(local, remote);
    });
    if (!done)
        qCWarning(lcFtpLink) << "the PC server's" << remote << "could not be put back on" << host;
    return done;
}

void TComDiag::PcFtpFilePut_2(const QString &local, const QString &remote)
{
    if (Status != 0)
        return;
    if (!ftp2().upload(local, remote))
        ftpFailed();
    if (Status == 0)
        Finished = true;
}

bool TComDiag::PcFtpFileGet_2(const QString &remote, const QString &local)
{
    return Status == 0 && ftp2().download(remote, local);
}

} // namespace varrow::link
