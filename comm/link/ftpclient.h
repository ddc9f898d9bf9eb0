// FtpClient: one FTP connection of the link (to the register or to the PC server).
//
// The link calls it on the UI thread. Each operation blocks its caller but not
// the window: the work runs on a worker thread while the UI thread waits in an
// event loop, so Abort (cancel()) reaches a running transfer within a second.
//
//     auto ftp = MakeFtpClient();
//     ftp->onSent = [&](qint64 n) { gauge += n; };      // on the UI thread
//     if (ftp->connect(login, 5000) && ftp->upload(local, "UPDdata.snd")) ...
//     ftp->disconnect();
//
// Transfers are binary; passive mode uses PASV, active mode PORT (EPSV and EPRT
// are never tried). A download creates its local file only when it succeeds.
// Passwords never reach a log: the debug dump of category "varrow.ftp" masks
// the PASS command.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace varrow::link {

struct FtpLogin {
    QString host;
    int port = 21;
    QByteArray user;
    QByteArray password;
    bool passive = false;
};

class FtpClient {
public:
    virtual ~FtpClient() = default;

    // Connects and logs in; timeoutMs bounds the connection and the login.
    virtual bool connect(const FtpLogin &login, int timeoutMs) = 0;
    // Logs out and closes the connection; true when nothing failed.
    virtual bool disconnect() = 0;
    virtual bool isConnected() const = 0;
    // Transfers over the open connection: no limit on their length, but one during
    // which no byte moves (and the server says nothing) for stallTimeoutMs fails.
    virtual bool download(const QString &remoteName, const QString &localFile) = 0;
    virtual bool upload(const QString &localFile, const QString &remoteName) = 0;
    // Deletes a file on the server over the open connection (DELE), within timeoutMs.
    virtual bool remove(const QString &remoteName, int timeoutMs) = 0;
    // True when the last download failed because the server has no such file
    // (its "file not found" answer, 550), not for any other failure.
    virtual bool remoteFileMissing() const = 0;
    // True when the last download or upload ended because nothing moved for
    // stallTimeoutMs (the server went silent).
    virtual bool timedOut() const = 0;
    // Ends the running operation (any thread); it then fails.
    virtual void cancel() = 0;

    int stallTimeoutMs = 60000;

    // Bytes sent since the last report, called on the caller's thread.
    std::function<void(qint64 bytes)> onSent;
};

std::unique_ptr<FtpClient> MakeFtpClient();

// The register's FTP port as the settings file gives it: a decimal number from 1
// to 65535; 0 for anything else.
int FtpPortNumber(const QString &text);

} // namespace varrow::link
