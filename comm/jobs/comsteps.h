// TComSteps: the register job steps (Ct...) on top of the frame senders.
//
// Each step runs one kind of exchange with a register from beginning to end in
// the family of the job (classic Morv or large-register Kelv on the serial link),
// with its retries and pauses, and leaves its outcome in Status (0 or a result
// code of comm/varrow.h) and its data in DataPath. The job window (TComIF) runs
// one step per job; a site runner can run the same steps per queued job.
//
// The FTP and PC-server routes (comsteps_ftp.cpp) serve the large-register
// series. The network-adapter (Hobrin) variants are virtual: this class sends
// nothing for them, and a derived class supplies them.
#pragma once

#include "comm/link/commod.h"
#include "common/filelayer.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace varrow::jobs {

// The pauses and time-outs of the job steps, in milliseconds. One set for the
// whole library; the defaults are the register protocol's.
struct JobTimings {
    int pollDelay = 2000;         // after a receive's selection, before the first poll
    int ackDelay = 200;           // before the acknowledge of a received frame
    int retryPause = 1000;        // between the attempts of a step
    int abortPause = 300;         // after Abort inside a transfer
    int clearPause = 300;         // after the clear request before a large-register receive
    int dateSeriesPause = 500;    // date set, model 0: before the large-register try
    int receiveTimeout = 30000;   // one received frame
    int flashSelectTimeout = 60000;  // flash update: enquiry and selection answer
    int answerTimeout = 0;        // the answer to one frame; 0: the family's own
    int flashLinePause = 150;     // flash download behind the adapter: after each line
    int siteDatePause = 500;      // site run: after a date set
    int siteJobPause = 2000;      // site run: after any other job that ran
};
JobTimings &jobTimings();

// Text of one received frame and what the frame was.
enum SaveResult { FrameSaved = 0, FrameEnd = 1, FrameRefused = 2, FrameIncomplete = 99 };

// Reformats the text of one report frame (X or Z report, report number 79 on the
// classic series, 99 on the large-register series); other texts come back as they are.
QByteArray ReformatReportMorv(const QByteArray &text, char command, int subCode);
QByteArray ReformatReportKelv(const QByteArray &text, char command, int subCode);

class TComSteps : public link::TComMod {
    Q_OBJECT
public:
    explicit TComSteps(const QString &settingsPath = QString(), QObject *parent = nullptr);

    // ---- clear request ----
    void CtClearRequest();
    void SendClearRequest();

    // ---- sending ----
    void CtDataSend();
    void SendDataFile();
    void SendDataFileMorv();
    void SendDataFileKelv();
    virtual void SendDataFileHobrin();
    virtual void SendDataFileKelvFtp();

    // ---- receiving ----
    void CtReportReceive();
    void CtReportReceiveMorv();
    void CtReportReceiveKelv();
    virtual void CtReportReceiveHobrin();
    virtual void ReportReceiveKelvFtp();
    void SendPoll_DataRcv();
    int Check_SaveRcvData();
    void CtDataReceive();

    // ---- flash ----
    void CtFlashUpdate();
    void FlashRomSend();
    void CtFlashDataSend();
    virtual void FlashSendDataFileHobrin();

    // ---- date and time ----
    void CtDateSet();
    void DateTimeSend(int attempt);
    void CtDateSetMorv();
    void CtDateSetKelv();
    void CtDateSetMulti();
    virtual void CtDateSetHobrin();
    virtual void DateSetKelvFtp();

    // ---- bitmaps to the PC server ----
    virtual void CtBmpSend();

    // ---- FTP names and logins ----
    QString BranchDigits() const;     // BranchNo 0..9999 in four digits (else 1)
    QString MachineDigits() const;    // MachineNo in three digits
    QByteArray LongFtpUser() const;   // ID1, branch, machine
    QString PcServerName() const;     // "UPD" branch "." machine
    QString ReportName() const;       // letter, number, "_", branch, machine, ".REP"

    int AnswerTimeout() const override;

protected:
    // Waits ms milliseconds with the window live; ends early on Abort.
    void Pause(int ms);
    bool Aborted() const { return Status == link::status::Abort; }
    // Received data could not be written: the job ends with 31.
    void receiveFileFailed();
    // A large register's report comes by FTP (or is refused without contact): it lands
    // in a temporary file and replaces the data file only when the fetch succeeded, so a
    // failed one leaves the caller's file as it was.
    bool ReportByFtp() const;

private:
    void sendToRegisterFtp();
    void sendThroughPcServer();
    void restorePcServerQueue(const QString &name, const std::string *queue);
    void retryWhileFailing(const std::function<void()> &attempt);
    int saveFrameMorv(const QByteArray &frame, QByteArray &text);
    int saveFrameKelv(const QByteArray &frame, QByteArray &text);
    void sendBlocks(bool kelv, bool hobrin = false);
    // Where the text of the data file ends for a send: the final send ('S' 99:
    // a RAM image or the send file) is text that ends at a job file's trailer
    // mark, so an image received and finished as a job file goes back without it.
    common::LineEnd sendTextEnd() const;
};

} // namespace varrow::jobs
