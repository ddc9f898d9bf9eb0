// TComDiag: the register link and its state.
//
// One TComDiag runs one register job on the UI thread. It owns the byte transport
// (the serial port unless a test sets another), the answer timer Timer1, the
// receive buffer and the status of the job. Every wait is an event loop that runs
// until its condition holds or its deadline passes, so the window stays live and
// AbtBtnClick() (status 2) ends every loop at its next check.
//
// The window that shows a job (LinkWindow, linkwindow.h) only displays what this
// class reports through its signals and calls AbtBtnClick(); all link logic lives
// here, without a widget.
//
// Typical use by a job (see TComMod for the frame senders):
//     TComMod link(pntPath);           // reads [Font] and [Other] of the settings file
//     link.ModelCode = 250; link.Command = 'Q'; ...
//     if (!link.PortOpen()) return link.Status;   // 1
//     link.SendEnq(1); ...             // Status: 0 or a result code of comm/varrow.h
//     link.PortClose();
#pragma once

#include "comm/link/bytetransport.h"
#include "comm/link/controlbytes.h"
#include "comm/link/frames.h"
#include "comm/link/ftpclient.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class QEventLoop;

namespace varrow::link {

// Reads the [Ports] settings of the serial link from a settings file (.pnt):
// PORT "Com1".."Com8" exactly (else port 1), BaudRate "br38400".."br600" (else
// 38400), DataLen "da7" (else 8), Parity "paOdd"/"paEven" (else none), Stop "sb20"
// (else 1), BCC "0" clears the check character (anything else keeps it).
PortSettings ReadPortSettings(const QString &settingsPath);

// Connecting and logging in by FTP: each try bounded by connectTimeout, up to
// connectTries tries, retryPause apart; transfers end after stallTimeout without
// progress. One set for the whole library.
struct FtpTimings {
    int connectTimeout = 5000;
    int connectTries = 5;
    int retryPause = 1000;
    // A transfer during which no byte moves this long ends with 13 (whole seconds).
    int stallTimeout = 60000;
    // The PC server's FTP port (a test's own server listens on a free one).
    int pcServerPort = 21;
};
FtpTimings &ftpTimings();

// The network adapter's connection check: the clear-to-send wait of each try, the
// answer polls and their spacing, the pause after a ready answer. One set for the
// whole library.
struct AdapterTimings {
    int ctsTimeout = 3500;
    int polls = 35;
    int pollInterval = 100;
    int readyPause = 300;
};
AdapterTimings &adapterTimings();

class TComDiag : public QObject {
    Q_OBJECT
public:
    static constexpr int ReadBufferSize = 4096;

    // FormCreate: reads [Font] and [Other] "Separator" of settingsPath.
    explicit TComDiag(const QString &settingsPath = QString(), QObject *parent = nullptr);
    ~TComDiag() override;

    // ---- link state (filled by the job window or the site runner before a job) ----
    bool DetailShown = false;
    bool ModemConnected = false;
    QByteArray RxBuffer;          // ReadBufferSize bytes; the last frame from index 0
    QByteArray ChunkBuffer;       // one read of the data event
    int FrameLength = 0;          // length of the last complete frame; 0 while none
    bool PortError = false;
    bool LineGone = false;        // the port's device went away since PortOpen: every wait ends with 1
    QString BlinkText1, BlinkText2;
    bool TimedOut = false;
    bool Finished = false;
    int RxCount = 0;              // bytes collected since the last frame end
    int FramesWritten = 0;        // frames put on the line by SendString, answered or not
    int Tries = 3;
    int JobNo = 0;
    int MachineNo = 0;
    int AdapterNo = 0;
    QString BranchNo;
    QString IPAddress;
    QByteArray ID1, ID2;          // FTP login; the serial frames read [TerminalAddress] themselves
    bool UseFtp = false;
    QString PortNo;
    bool Passive = false;
    bool UsePcServer = false;
    QString PcHost, PcUserName, PcPassword;
    int ModelCode = 0;
    char Command = 0;
    int SubCode = 0;
    int ConnectType = 0;
    QByteArray JobText;
    QString DataPath;
    QString SettingsPath;
    std::uint8_t SeqNo = 0;
    bool UseBcc = true;
    bool BmpMode = false;
    bool RemoteFileMissing = false;  // the last PcFtpFileGet failed only for want of the file
    bool FtpTimedOut = false;        // the last transfer of FtpFilePut or FtpFileGet stalled
    bool PcPutReached = false;       // the last PcFtpFilePut logged in (the server's file may have changed)
    int Status = 0;
    char Separator = ',';

    // Font of the window from [Font] (for the window to use).
    QString FontName = QStringLiteral("MS Sans Serif");
    int FontSize = 8;

    // ---- medium ----
    // Replaces the serial port (tests: an in-memory or pty transport). Takes ownership.
    void setTransport(std::unique_ptr<ByteTransport> transport);
    ByteTransport *transport() const { return transport_.get(); }
    // Replaces the line state read before every write (tests: clear-to-send held off).
    // Not owned; nullptr returns to the transport's own line state.
    void setLineState(LineState *lineState) { lineState_ = lineState; }

    // ---- link operations ----
    // The line rests 500 ms after a close; after an aborted job's close the
    // next PortOpen waits for what is left of it (the user's input held back
    // meanwhile), so that the aborted job ends at once.
    bool PortOpen();                                   // false and Status 1 when it fails
    bool PortClose();                                  // hangs up a modem; always true
    void SendString(const QByteArray &frame);          // writes once clear-to-send is on
    void SendAndAckChk(const QByteArray &frame, char expected);
    void SendAndAckChkWTime(const QByteArray &frame, char expected, int timeoutMs);
    void SendAndAckChkMorv(const QByteArray &frame, char expected, int timeoutMs);
    void SendAndAckChkHobrin(const QByteArray &frame, char expected, int timeoutMs);
    void SendAndAckChkKelv(const QByteArray &frame, char expected, int timeoutMs);
    void DataRcv();                                    // one frame, 30000 ms
    bool CheckBccKelv(const QByteArray &frame) const;  // with the current SeqNo
    // Answer time-out of the job's family (ms).
    virtual int AnswerTimeout() const;
    Family family() const { return FamilyOf(ModelCode, ConnectType); }
    // The frame last received (FrameLength bytes of RxBuffer).
    QByteArray Frame() const { return RxBuffer.left(FrameLength); }

    bool ConnectModem();
    // Asks the network adapter (ConnectType 2, classic models) whether the line to it is
    // free: true at once for other links; else false with Status 0 (ready), 2, 10 (no
    // answer), 11 (busy) or 12 (refused).
    bool HobrinConnectCheck();
    bool DisConnectModem();
    bool SendDisConnectModemCommand();

    // ---- FTP: NMFTP1 to the register, NMFTP2 to the PC server ----
    // Any failure of connect, transfer or disconnect gives Status 13 unless it is 2.
    // port: the register's FTP port as text (a decimal number).
    void FtpConnect(const QString &host, const QByteArray &user, const QByteArray &password, const QString &port,
                    bool passive);
    void FtpDisConnect();
    // Connect, download remote into local (created only when the download
    // succeeds), disconnect; Finished when Status stays 0.
    void FtpFileGet(const QString &remote, const QString &local, const QString &host, const QByteArray &user,
                    const QByteArray &password, const QString &port, bool passive);
    // Connect, upload local under the name remote (no folder), disconnect. An upload
    // that fails or is cut is deleted from the server (over a new connection).
    void FtpFilePut(const QString &local, const QString &remote, const QString &host, const QByteArray &user,
                    const QByteArray &password, const QString &port, bool passive);
    // The PC server: port 21, always active mode.
    void PcFtpConnect(const QString &host, const QString &user, const QString &password);
    void PcFtpDisConnect();
    void PcFtpFileGet(const QString &remote, const QString &local, const QString &host, const QString &user,
                      const QString &password);
    void PcFtpFilePut(const QString &local, const QString &remote, const QString &host, const QString &user,
                      const QString &password);
    // After an upload of remote that was cut or failed: puts the server's file back as
    // local holds it, or deletes it when local is empty. One connection try; Status
    // stays as it was unless Abort is clicked meanwhile. True when it was done.
    bool PcFtpRestore(const QString &local, const QString &remote, const QString &host, const QString &user,
                      const QString &password);
    // Uploads over the connection PcFtpConnect opened (only while Status is 0).
    void PcFtpFilePut_2(const QString &local, const QString &remote);
    // Downloads over that connection; true when remote was fetched into local. Status
    // is left as it was (a server without the file is no failure).
    bool PcFtpFileGet_2(const QString &remote, const QString &local);
    // Timer2 on or off: the upper status text flips once a second.
    void SetTransferBlink(bool on);

    // ---- events ----
    void Comm1Data();
    void Comm1Error();
    void Comm1Gone();
    void Timer1Timer();
    void Timer2Timer();   // flips the upper status text while an FTP transfer runs
    // Status := 2; every wait ends at its next check and FTP transfers are cancelled.
    // The click stands until the job ends: ClearStatus() keeps it.
    void AbtBtnClick();
    // Status := 0 at the start of a job or of an attempt, unless Abort was clicked:
    // then 2, however early the click came (before the first frame, between tries),
    // and false: no attempt starts after an Abort.
    bool ClearStatus()
    {
        Status = abortClicked_ ? status::Abort : 0;
        return Status == 0;
    }
    bool AbortClicked() const { return abortClicked_; }

    // ---- waits (event loops; none sleeps the thread) ----
    // Runs the event loop for ms milliseconds.
    void WaitMilliseconds(int ms);
    // The same, cut short by Abort or a line whose device went away.
    void PauseUnlessAborted(int ms);
    // Runs the event loop until done() holds (true) or ms pass (false); ms < 0: no limit.
    // pollMs > 0 also re-checks done() that often (conditions without an event).
    bool WaitUntil(const std::function<bool()> &done, int ms, int pollMs = 0);
    // Processes pending events once.
    void ProcessMessages();

    // ---- status display (the window connects to the signals) ----
    QString Status1Text() const { return status1_; }
    QString Status2Text() const { return status2_; }
    void SetStatus1(const QString &text);
    void SetStatus2(const QString &text);
    void FlipStatus1();            // alternate BlinkText1 / BlinkText2
    void ShowGauge(int maximum);   // shows Panel2 and Gauge1 at 0
    void AdvanceGauge(int by);
    void ShowAnimation(int resource);  // 150 sending, 151 receiving, 0 hides it
    int GaugeValue() const { return gaugeValue_; }

    // Number of 100 ms polls while dialling before status 9 (600 s).
    int DialPolls = 6000;
    // Time-out of DataRcv (ms).
    int ReceiveTimeout = 30000;

    // Every frame written goes through here (also for the hex dump at debug level).
    bool WriteBytes(const QByteArray &bytes);

signals:
    void status1Changed(const QString &text);
    void status2Changed(const QString &text);
    void gaugeShown(int maximum);
    void gaugeChanged(int value);
    void animationShown(int resource);
    void aborted();

protected:
    // Current bytes collected (complete frame or partial bytes), for modem answers.
    QByteArray ReceivedBytes() const;
    bool ClearToSend();

private:
    void wake();
    void ensureTransport();

    FtpClient &ftp1();
    FtpClient &ftp2();
    void ftpFailed();   // Status 13 unless the job was aborted
    void ftpConnect(FtpClient &client, const FtpLogin &login);
    void ftpTransfer(const std::function<bool()> &transfer);
    // Whether the last transfer of NMFTP1 ended for want of a moving byte.
    bool ftp1TimedOut() const;
    bool ftpCleanUp(FtpClient &client, const FtpLogin &login, const std::function<bool()> &op);

    std::unique_ptr<ByteTransport> transport_;
    LineState *lineState_ = nullptr;
    QTimer Timer1;
    QTimer Timer2;
    std::unique_ptr<FtpClient> NMFTP1, NMFTP2;
    QEventLoop *loop_ = nullptr;
    bool abortClicked_ = false;
    bool talkingToModem_ = false;   // the hang-up reads the modem's answers whatever the job's status
    QString status1_, status2_;
    int gaugeValue_ = 0;
};

} // namespace varrow::link
