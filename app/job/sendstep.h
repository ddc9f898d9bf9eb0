// The library calls of the send and communications commands, as one table
// that tests replace, and the send step of a single-register job: bitmaps to
// the PC server, then the pending preset data to the register.
#pragma once

#include "app/core/sendreport.h"
#include "app/core/sendselect.h"
#include "app/core/sitesend.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <set>
#include <string>
#include <vector>

class QWidget;

namespace job {

// Each entry is one export of the library; paths are passed as the program's
// file names, the window as the owner of the library's dialogs.
struct CommCalls {
    std::function<int(int port, int model, int sub, const QString& edf, const QString& settings, QWidget* host)> getPreset;
    std::function<int(int port, int model, const QString& edf, const QString& settings, QWidget* host)> putPreset;
    std::function<int(int port, int model, const QString& image, const QString& settings, QWidget* host)> getRamData;
    std::function<int(int port, int model, const QString& image, const QString& settings, QWidget* host)> putRamData;
    std::function<int(int model, const QString& image, const QString& edf, const QString& settings, QWidget* host)>
        convertHexPreset;
    std::function<int(int port, int model, const QString& settings, QWidget* host)> setDateTime;
    std::function<int(int port, const QString& flashFile, const QString& settings, QWidget* host)> putFlashRom;
    std::function<int(int kind, const QString& flashFile, const QString& settings, QWidget* host)> prbFlashRom;
    std::function<int(const QString& list, const QString& settings, int site, int network, QWidget* host)> putBmpFile;
    std::function<void(const QString& settings, int model, QWidget* host)> setCommPort;
    std::function<void(const QString& settings, QWidget* host)> setID;
    std::function<void(const QString& settings, QWidget* host)> setModem;
    std::function<void(const QString& settings, QWidget* host)> setOption;
    std::function<int(const QString& siteFile, const QString& jobFile, QWidget* host)> siteJobFile;

    // The library's exports.
    static CommCalls Exports();
};

// The send step of the open job (one register, or the registers of a site's network).
class SendStep {
public:
    SendStep(const CommCalls& calls, QWidget* mainWindow) : calls_(calls), main_(mainWindow) {}

    // The bitmaps of the job's bitmap list, then its send file; true when the
    // register (every register of the network) took the pending data.
    bool SendPendingData();
    // The bitmap list to the PC server when the job's settings switch it on
    // (else the list is deleted); a failure may be retried.
    void SendBmpToPcServer(const QString& sebFile);
    // The job's send file to the register; deleted when sent, or unsent when it
    // holds no line the register takes (tally() says so). 0 or the result.
    int SendPresetToEcr();
    // A multi-site job's pending data to every register of its network through a
    // site job file; the send file of a register that finished is deleted. False when a
    // file could not be written (its error shown; nothing sent). taken, when given,
    // says whether the last run ended with 0.
    bool SendJobToSites(bool* taken = nullptr, const std::set<size_t>& leaveOut = {});
    // Send EDF All of a site: the pending data first, then a copy of every EDF without
    // the lines of the skip codes (the network's lines in every register's copy).
    // Registers whose own EDF cannot be sent (it cannot be read, is empty or is another
    // model's job) or that the site file no longer holds are named first; the others go
    // only on Yes. The site file is read again as the run starts: a register left out
    // then, or one the run did not reach, is named when the send ends (false). True when
    // the run of the copies ended with 0. No copy is left.
    bool SendEdfAllToSites(const std::vector<std::string>& skipCodes);
    // Partial send of a site: the selected lines of every register's EDF, with the
    // network's, to that register; the files are deleted when the run ends. The
    // registers are chosen as for Send EDF All. True when the run ended with 0.
    bool SendSelectionToSites(const orvik::SendSelection& selection);
    // Date and time to every register of the site's network; true when the run ended with 0.
    bool SetDateTimeOfSites();

    // The record lines of the last preset send, carried or not. A send whose
    // lines the register takes none of goes nowhere: its files are deleted
    // and the send counts as done.
    const orvik::SendTally& tally() const { return tally_; }
    // The registers the user left out at "Send the other registers?", one line each
    // (as the question named them), for the box that ends the send.
    const QStringList& leftOut() const { return leftOut_; }

private:
    // Names the registers a send cannot carry, with the reason; true when the user
    // wants the others sent (asked only when others are left).
    bool sendOthersOf(const std::vector<orvik::UnsentRegister>& unsent);
    // The registers a send of the EDFs leaves out (leftOut, entries of the EDF list):
    // those whose own EDF cannot be sent or that the site file no longer holds, named
    // and asked about, then those the site file read again no longer lets go (their
    // lines in notSent). False when nothing is to go (No, or no register left).
    bool chooseRegisters(std::set<size_t>& leftOut, QStringList& notSent);
    // A line for each register a send cannot carry, with the reason.
    static QStringList unsentLines(const std::vector<orvik::UnsentRegister>& unsent);
    // The registers a run did not send, under their heading, in a warning box.
    void showNotSent(const QStringList& lines);
    // Tallies the files written for a site run; true when the register takes
    // none of their lines, the files then deleted.
    bool nothingToCarry(const std::set<std::string>& written);
    // Runs the site job file until it is empty, the run succeeds or the retry is refused;
    // the finished lines and the files of written go after every run. afterRun may run
    // more and return the result to judge. The job file is deleted.
    // The result of the last run (0 when there was nothing to run); kNotReached when it
    // ended with 0 but left lines unread (their registers no longer in the site file).
    // Those registers are named: in notReached when given, else in a warning box.
    int runSiteJob(const QString& jobFile, const std::set<std::string>& written,
                   const std::function<int(int)>& afterRun = {}, QStringList* notReached = nullptr);
    static constexpr int kNotReached = -1;
    // A new temporary job file; empty, with the file error shown, when none can be made.
    QString newJobFile();
    // A line for each register whose job line failed in the job file's run; when the
    // send was stopped, the one the Abort cut off adds that it may hold part of its data.
    QStringList failedRegisterLines(const QString& jobFile, bool stopped = false) const;
    // A line for each register whose job line the run left unread, in the text
    // kUnrunText ("not reached") or, after an Abort, kStoppedText (the send was
    // stopped before it came to them).
    static constexpr int kUnrunText = 27, kStoppedText = 31;
    QStringList unrunRegisterLines(const QString& jobFile, int text) const;
    // Whether running the same lines again may end otherwise: a result of the link
    // (port, time-out, busy, a bad answer, modem, adapter, FTP) may; a job file the
    // conversion refused is refused again.
    static bool retryMayHelp(int result);
    static constexpr int kLastLinkResult = 13;
    // The name of the job's register of these IDs (empty when none).
    static QString registerName(int siteId, int netId, int ecrId);
    // True when the job file was written whole (error empty); else it is deleted and
    // the error shown.
    bool jobFileWritten(const QString& jobFile, const QString& error);
    // Runs a site job file just written (unless it carries nothing), removes the
    // register copies it names and names the registers it did not reach. Whether
    // every register took its data.
    bool runWrittenSiteJob(const QString& jobFile, const std::set<std::string>& written, const QString& error,
                           QStringList& notSent);
    // The file error (it names the file) in an error box.
    void showFileError(const QString& error);

    const CommCalls& calls_;
    QWidget* main_;
    orvik::SendTally tally_;
    bool aborted_ = false;  // the last site run was stopped with Abort
    QStringList leftOut_;
};

// What a preset send the register took reports: the status line and the
// whole list of the kinds it left out (empty when every line went), that
// list also shown in a box, as a warning when nothing went. Registers of a site
// left out of the send (leftOut, one line each) are named again in that box, as a
// warning, after the status.
struct SendMessage {
    QString status;
    QString details;
};
SendMessage ShowSendReport(QWidget* parent, const orvik::SendTally& tally, const QStringList& leftOut = {});

// The retry question after a failed transfer: true for Yes.
bool AskRetry(QWidget* parent);

}  // namespace job
