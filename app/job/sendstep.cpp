/*
 * Sends a job's data to the registers, to one directly or to those of a multi-site job through a
 * run over a temporary job file. For a site run the records are written out and counted in a
 * shared tally, the library works through the job file, and the same file is then read back to
 * learn which registers failed or were not reached. Failures go into a box with a retry question
 * where a retry may help, and the work files are removed once they are no longer needed. The
 * library is called through a table of functions, and the global job state supplies paths, model
 * and register list. The full and the selected send first settle which registers must be left out,
 * before anything goes.
 */
#include "app/job/sendstep.h"

#include "app/core/corefiles.h"
#include "app/core/jobfamily.h"
#include "app/core/jobstate.h"
#include "app/core/merge.h"
#include "app/core/sitesend.h"
#include "comm/varrow.h"
#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/texttable.h"
#include "common/ui/dialogservice.h"
#include "common/ui/errorbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <cerrno>

namespace job {

namespace {

using common::ui::DialogService;
using orvik::corefiles::qpath;

// The library takes 8-bit paths. The returned array is a temporary that lives until the end of the
// full expression, so constData() on it holds for the call it is passed to, but must not be kept
// in a pointer.
QByteArray local(const QString& path) { return QFile::encodeName(path); }

// No widget gives 0. winId() creates the native window when the widget has none yet.
intptr_t handle(QWidget* w) { return w ? intptr_t(w->winId()) : 0; }

// The site file a site run reads: when it has gone (moved, deleted) or cannot be read,
// the box names it and nothing is sent.
bool siteFileReadable(QWidget* main)
{
    const orvik::JobState& st = orvik::jobState();
    const QString site = QFile::decodeName(QByteArray::fromStdString(st.SgpPath));
    QString why;
    // A path that exists without being a file, such as a folder, gets the system's text for
    // EISDIR, a missing one that for ENOENT.
    if (!QFileInfo(site).isFile())
        why = QStringLiteral("%1: %2").arg(site, qt_error_string(QFileInfo::exists(site) ? EISDIR : ENOENT));
    else
        why = common::UnreadableFileReason(site);
    if (why.isEmpty())
        return true;
    DialogService::error(main, common::DecodeText(st.BaseCaption),
                         common::FormText(10, 903, 30).arg(QDir::toNativeSeparators(why)));
    return false;
}

}  // namespace

// Each entry turns Qt paths and the host widget into what the library function takes and its
// result into an int. The lambdas capture nothing, so the table can be copied and outlive this
// call.
CommCalls CommCalls::Exports()
{
    CommCalls c;
    c.getPreset = [](int port, int model, int sub, const QString& edf, const QString& settings, QWidget* host) {
        return int(ecr_Get_Preset(port, model, sub, local(edf).constData(), local(settings).constData(), handle(host)));
    };
    c.putPreset = [](int port, int model, const QString& edf, const QString& settings, QWidget* host) {
        return int(ecr_Put_Preset(port, model, local(edf).constData(), local(settings).constData(), handle(host)));
    };
    c.getRamData = [](int port, int model, const QString& image, const QString& settings, QWidget* host) {
        return int(ecr_Get_RamData(port, model, local(image).constData(), local(settings).constData(), handle(host)));
    };
    c.putRamData = [](int port, int model, const QString& image, const QString& settings, QWidget* host) {
        return int(ecr_Put_RamData(port, model, local(image).constData(), local(settings).constData(), handle(host)));
    };
    c.convertHexPreset = [](int model, const QString& image, const QString& edf, const QString& settings,
                            QWidget* host) {
        return int(ecr_Convert_Hex_Preset(model, local(image).constData(), local(edf).constData(),
                                          local(settings).constData(), handle(host)));
    };
    c.setDateTime = [](int port, int model, const QString& settings, QWidget* host) {
        return int(ecr_SetDateTime(port, model, local(settings).constData(), handle(host)));
    };
    c.putFlashRom = [](int port, const QString& file, const QString& settings, QWidget* host) {
        return int(ecr_Put_FlashRom(port, local(file).constData(), local(settings).constData(), handle(host)));
    };
    c.prbFlashRom = [](int kind, const QString& file, const QString& settings, QWidget* host) {
        return int(ecr_Prb_FlashRom(kind, local(file).constData(), local(settings).constData(), handle(host)));
    };
    c.putBmpFile = [](const QString& list, const QString& settings, int site, int network, QWidget* host) {
        return int(Put_BmpFile_To_PC_Server(local(list).constData(), local(settings).constData(), site, network,
                                            handle(host)));
    };
    c.setCommPort = [](const QString& settings, int model, QWidget* host) {
        SetCommPort(local(settings).constData(), model, handle(host));
    };
    c.setID = [](const QString& settings, QWidget* host) { SetID(local(settings).constData(), handle(host)); };
    c.setModem = [](const QString& settings, QWidget* host) { SetModem(local(settings).constData(), handle(host)); };
    c.setOption = [](const QString& settings, QWidget* host) { SetOption(local(settings).constData(), handle(host)); };
    c.siteJobFile = [](const QString& siteFile, const QString& jobFile, QWidget* host) {
        return int(Site_Communication_JobFile(local(siteFile).constData(), local(jobFile).constData(), handle(host)));
    };
    return c;
}

// Shows the outcome and returns status and details to the caller. The left-out registers are added
// to the box alone: the returned message does not hold them.
SendMessage ShowSendReport(QWidget* parent, const orvik::SendTally& tally, const QStringList& leftOut)
{
    QString sent = common::FormText(10, 242, 2);
    if (sent.isEmpty())
        sent = QStringLiteral("Preset data sent.");
    const orvik::SendReportText report = orvik::SendReport(tally, sent.toStdString());
    const SendMessage message{QString::fromStdString(report.status), QString::fromStdString(report.details)};
    QString shown = message.details;
    // A report without details normally opens no box. With registers left out there must be one,
    // so the status stands in as its first paragraph, followed by a blank line, the heading and
    // the names.
    if (!leftOut.isEmpty())
        shown = (shown.isEmpty() ? message.status : shown) + QStringLiteral("\n\n") + common::FormText(10, 903, 28)
                + QLatin1Char('\n') + leftOut.join(QLatin1Char('\n'));
    if (!shown.isEmpty()) {
        QString caption = common::FormText(10, 1, 2);
        if (caption.isEmpty())
            caption = QStringLiteral("Orvik");
        DialogService::message(parent,
                               tally.nothingCarried() || !leftOut.isEmpty() ? QMessageBox::Warning : QMessageBox::Information,
                               caption, shown, QMessageBox::Ok);
    }
    return message;
}

bool AskRetry(QWidget* parent)
{
    const QString caption = common::DecodeText(orvik::jobState().BaseCaption);
    QString text = common::FormText(10, 902, 6);
    if (text.isEmpty())
        text = QStringLiteral("Do you want to retry ?");
    return DialogService::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// True when the pending data went. The bitmaps go first and their outcome does not change the
// result. For a multi-site job both values count, as SendJobToSites returns true for a run that
// failed and tells that through taken.
bool SendStep::SendPendingData()
{
    const orvik::JobState& st = orvik::jobState();
    SendBmpToPcServer(qpath(orvik::SideFilePath(st.EdfPath, orvik::JobFileRole::BitmapList)));
    if (!st.MultiSiteJob)
        return SendPresetToEcr() == 0;
    bool taken = false;
    return SendJobToSites(&taken) && taken;
}

void SendStep::SendBmpToPcServer(const QString& sebFile)
{
    if (sebFile.isEmpty() || !QFile::exists(sebFile))
        return;
    const orvik::JobState& st = orvik::jobState();
    // A site's network is named by the position of its section, the numbers the library
    // reads the PC server settings by.
    const int site = st.MultiSiteJob ? st.SiteSectionNo : 0;
    const int network = st.MultiSiteJob ? st.NetSectionNo : 0;
    const QString settings = qpath(st.MultiSiteJob ? st.SgpPath : st.PntPath);
    // For site 2 and network 1 the key is PCServe in section PosNetwork2-1 of the site file. A
    // single-site job reads PCServer in section Ports of its own settings file. A missing key
    // reads as 0, no server.
    const bool server = st.MultiSiteJob
        ? common::IniReadInt("PosNetwork" + std::to_string(site) + "-" + std::to_string(network), "PCServe", 0, settings) != 0
        : common::IniReadInt("Ports", "PCServer", 0, settings) != 0;
    // With no server to take the bitmaps the list is dropped, so it does not wait as pending.
    if (!server) {
        common::RemoveWorkFile(sebFile);
        return;
    }
    for (;;) {
        const int r = calls_.putBmpFile(sebFile, settings, site, network, main_);
        if (r == 0) {
            common::RemoveWorkFile(sebFile);
            return;
        }
        common::ui::ShowErrorCode(r, main_);
        // Result 2 ends the loop without a question. Here and after a No the list stays on disk,
        // and the next SendPendingData finds it again.
        if (r == 2 || !AskRetry(main_))
            return;
    }
}

// Returns 0 when the data went or there was nothing to send, otherwise the library's result. After
// a failure the pending file stays for a later send.
int SendStep::SendPresetToEcr()
{
    const orvik::JobState& st = orvik::jobState();
    const QString sed = qpath(st.SedPath);
    if (!common::FileHasData(sed))
        return 0;
    std::string pending;
    common::ReadFileBytes(sed, pending);
    // Counted before the call, because a successful send removes the file. The tally therefore
    // tells what was offered, not whether it arrived.
    tally_.add(st.ModelCode, pending);
    if (tally_.nothingCarried()) {
        // The register takes none of these lines, now or later.
        common::RemoveWorkFile(sed);
        return 0;
    }
    const int r = calls_.putPreset(1, st.ModelCode, sed, qpath(st.PntPath), main_);
    if (r == 0)
        common::RemoveWorkFile(sed);
    else
        common::ui::ShowErrorCode(r, main_);
    return r;
}

// Runs the job file until it succeeds, is aborted, fails in a way a retry cannot mend, or the user
// declines. Takes over the file and removes it in the end. Returns 0 only when no failure is left
// and no line was left unread. An empty file calls nothing and gives 0.
int SendStep::runSiteJob(const QString& jobFile, const std::set<std::string>& written,
                         const std::function<int(int)>& afterRun, QStringList* notReached)
{
    const QString siteFile = qpath(orvik::jobState().SgpPath);
    const std::string a = QFile::encodeName(jobFile).toStdString();
    int r = 0;
    aborted_ = false;
    while (common::FileHasData(jobFile)) {
        r = calls_.siteJobFile(siteFile, jobFile, main_);
        orvik::CleanJobFile(a, written);
        // This must come before the failed registers are read: the follow-up may run a second file
        // and drop lines from this one, and its result replaces that of the first run.
        if (afterRun)
            r = afterRun(r);
        // A register that failed fails the run, whatever the run returned.
        const std::vector<orvik::FailedRegister> failed = orvik::FailedRegisters(a);
        // A run that returned 0 while one line holds status 5 counts as 5. With several failed
        // lines the first decides, and so also decides whether a retry is offered.
        if (r == 0 && !failed.empty())
            r = failed.front().status;
        if (r == 0)
            break;
        if (r == VARROW_ABORT) {
            // Abort stops the send: one box names every register that did not get its
            // data, those the run never came to among them; nothing more runs.
            // The register on the line when it stopped may hold part of its data: its line
            // says so (its first part may have gone whole before the part that stopped).
            aborted_ = true;
            common::ui::ClearPartialSend();
            common::ui::ShowErrorCode(r, main_, failedRegisterLines(jobFile, true) + unrunRegisterLines(jobFile, kStoppedText));
            break;
        }
        common::ui::ShowErrorCode(r, main_, failedRegisterLines(jobFile));
        // The register's data go the same way again: only a failure of the line may
        // pass on a retry.
        if (!retryMayHelp(r) || !AskRetry(main_))
            break;
    }
    // A line the run left unread went to no register (the site file no longer held
    // it when the run read it, or the register takes none of its records): it is
    // named, and the run did not send everything.
    QStringList missed = aborted_ ? QStringList() : unrunRegisterLines(jobFile, kUnrunText);
    // The unread lines had to be collected above, as they exist only in this file. After an abort
    // the list is empty because the abort box has already named them.
    common::RemoveWorkFile(jobFile);
    if (missed.isEmpty())
        return r;
    // A caller that passes a list shows these names itself, together with others it has gathered,
    // so the user gets one box instead of two.
    if (notReached)
        *notReached << missed;
    else
        showNotSent(missed);
    // A run that returned 0 but missed a register must not pass for success, so 0 becomes
    // kNotReached. A real failure keeps its own code.
    return r == 0 ? kNotReached : r;
}

// Site, network and register number are compared together, as register 1 of network 1 and register
// 1 of network 2 are different entries. Entries with EcrNo 0 or less are passed over. With no
// match the name is empty and the line still shows the numbers.
QString SendStep::registerName(int siteId, int netId, int ecrId)
{
    for (const orvik::EdfListEntry& e : orvik::jobState().EdfList)
        if (e.data.EcrNo > 0 && e.data.SiteId == siteId && e.data.NetworkId == netId && e.data.EcrId == ecrId)
            return common::DecodeText(e.data.Name);
    return {};
}

QStringList SendStep::failedRegisterLines(const QString& jobFile, bool stopped) const
{
    QStringList lines;
    const QString format = common::FormText(10, 903, 3);
    for (const orvik::FailedRegister& failed : orvik::FailedRegisters(QFile::encodeName(jobFile).toStdString())) {
        // The values go in through one arg() call, so a register name that itself contains
        // something like %2 is not filled in a second time.
        lines << format.arg(registerName(failed.siteId, failed.netId, failed.ecrId), QString::number(failed.netId),
                            QString::number(failed.ecrId), QString::number(failed.status));
        if (stopped && failed.status == VARROW_ABORT)
            lines.last() += QLatin1Char(' ') + common::FormText(10, 903, 23);
    }
    return lines;
}

// The caller picks the wording by text number: stopped by an abort, or left unread by a finished
// run. These lines carry no status, unlike those of failedRegisterLines.
QStringList SendStep::unrunRegisterLines(const QString& jobFile, int text) const
{
    QStringList lines;
    const QString format = common::FormText(10, 903, text);
    for (const orvik::FailedRegister& unrun : orvik::UnrunRegisters(QFile::encodeName(jobFile).toStdString()))
        lines << format.arg(registerName(unrun.siteId, unrun.netId, unrun.ecrId), QString::number(unrun.netId),
                            QString::number(unrun.ecrId));
    return lines;
}

// Accepts 1 up to and including kLastLinkResult. Zero, negative codes and anything higher are not
// offered again.
bool SendStep::retryMayHelp(int result) { return result >= 1 && result <= kLastLinkResult; }

void SendStep::showNotSent(const QStringList& lines)
{
    DialogService::warning(main_, common::DecodeText(orvik::jobState().BaseCaption),
                           common::FormText(10, 903, 28) + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
}

// An empty result means the error box has already been shown, so callers just give up.
QString SendStep::newJobFile()
{
    QString error;
    const QString file = common::MakeTempFile({}, &error);
    if (file.isEmpty())
        showFileError(error);
    return file;
}

// On an error the job file is removed and the error shown, leaving the caller nothing to clean up
// but its return. An empty error text means success.
bool SendStep::jobFileWritten(const QString& jobFile, const QString& error)
{
    if (error.isEmpty())
        return true;
    common::RemoveWorkFile(jobFile);
    showFileError(error);
    return false;
}

void SendStep::showFileError(const QString& error)
{
    DialogService::error(main_, common::ui::ErrorBoxCaption(), error);
}

// The return value tells whether the job file could be made and written; taken tells whether the
// data went. A failed or aborted run thus returns true with taken false. When false is returned
// taken is left untouched, so the caller must set it beforehand. It may be null.
bool SendStep::SendJobToSites(bool* taken, const std::set<size_t>& leaveOut)
{
    const orvik::JobState& st = orvik::jobState();
    const QString first = newJobFile();
    if (first.isEmpty())
        return false;
    QString error;
    const std::set<std::string> written =
        orvik::WriteSendList(st.EdfList, QFile::encodeName(first).toStdString(), false, &error, leaveOut);
    if (!jobFileWritten(first, error))
        return false;
    // The copies are already gone when this is true, leaving the job file to remove. Nothing
    // remains to be sent, which counts as taken.
    if (nothingToCarry(written)) {
        common::RemoveWorkFile(first);
        if (taken)
            *taken = true;
        return true;
    }
    // The follow-up runs inside runSiteJob, while this frame still exists, so capturing by
    // reference holds. It acts only on result 4 for a model found in the list. If the second file
    // cannot be made or written, 4 is passed back and the first run's failure still gets reported.
    const int result = runSiteJob(first, written, [&](int r) {
        if (r != 4 || !orvik::ModelListHas(orvik::GetParaIdxText(st.ProgramDir, 1), st.ModelCode))
            return r;
        const QString second = newJobFile();
        if (second.isEmpty())
            return r;
        const std::string b = QFile::encodeName(second).toStdString();
        QString secondError;
        const std::set<std::string> again = orvik::WriteSendList(st.EdfList, b, true, &secondError, leaveOut);
        if (!jobFileWritten(second, secondError))
            return r;
        // An empty second file runs nothing and leaves r at 4. Otherwise the second run's result
        // takes its place, so a 0 here can turn the whole send into a success, provided no failed
        // line remains in the first file.
        if (common::FileHasData(second)) {
            r = calls_.siteJobFile(qpath(st.SgpPath), second, main_);
            orvik::CleanJobFile(b, again);
            // A retry runs the first file again: without the lines the second run has sent.
            orvik::DropSentLines(QFile::encodeName(first).toStdString());
        }
        common::RemoveWorkFile(second);
        return r;
    });
    if (taken)
        *taken = result == 0;
    return true;
}

// The entry numbers index the job's register list directly, so that list must not change between
// the check that produced them and this call.
QStringList SendStep::unsentLines(const std::vector<orvik::UnsentRegister>& unsent)
{
    const orvik::JobState& st = orvik::jobState();
    QStringList lines;
    for (const orvik::UnsentRegister& u : unsent) {
        const orvik::TEcrData& d = st.EdfList[u.entry].data;
        const QString name = common::DecodeText(d.Name);
        lines << (u.inSite ? common::FormText(10, 903, 20).arg(name, u.error)
                           : common::FormText(10, 903, 21).arg(name, QString::number(d.NetworkId), QString::number(d.EcrId)));
    }
    return lines;
}

bool SendStep::sendOthersOf(const std::vector<orvik::UnsentRegister>& unsent)
{
    const orvik::JobState& st = orvik::jobState();
    QStringList lines = unsentLines(unsent);
    const QString caption = common::DecodeText(st.BaseCaption);
    // The list's first entry holds the network's records and is not counted as a register, hence
    // the 1. With 4 entries, 3 unsendable ones leave nobody to send to and get an error box; with
    // 2 the question is asked.
    if (unsent.size() + 1 >= st.EdfList.size()) {
        DialogService::error(main_, caption, lines.join(QLatin1Char('\n')));
        return false;
    }
    lines << QString() << common::FormText(10, 903, 22);
    // No is the default button, so a hasty Enter sends nothing.
    return DialogService::question(main_, caption, lines.join(QLatin1Char('\n')), QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::No)
        == QMessageBox::Yes;
}

// Settles who takes part. On true leftOut holds the list positions to skip, and notSent names just
// those that dropped out after the user had agreed. On false a box has told the reason and the
// caller must send nothing.
bool SendStep::chooseRegisters(std::set<size_t>& leftOut, QStringList& notSent)
{
    const orvik::JobState& st = orvik::jobState();
    if (!siteFileReadable(main_))
        return false;
    // Every register gets the network's records: without them nothing goes.
    QString why;
    if (!st.EdfList.empty() && !orvik::SendableJobFile(st.EdfList.front().path, st.ModelCode, &why)) {
        DialogService::error(main_, common::DecodeText(st.BaseCaption), common::FormText(10, 903, 29).arg(why));
        return false;
    }
    // A register whose own records cannot go is named before anything goes: the
    // others go only when the user says so.
    const std::vector<orvik::UnsentRegister> unsent = orvik::UnsendableRegisters(st.EdfList, st.SgpPath, st.ModelCode);
    for (const orvik::UnsentRegister& u : unsent)
        leftOut.insert(u.entry);
    if (unsent.empty())
        return true;
    if (!sendOthersOf(unsent) || !siteFileReadable(main_))
        return false;
    leftOut_ = unsentLines(unsent);
    // While the question was up the site's files may have changed (another program's
    // site editor, a copy): they are read again as the run starts, and a register
    // that cannot go now is left out as well and named when the run ends.
    std::vector<orvik::UnsentRegister> late;
    // insert() reports true only for a position not yet in the set. If 2 was left out before and
    // the second check finds 2 and 3, late gets 3 alone. A register that has become sendable
    // meanwhile stays out, as the user agreed to.
    for (const orvik::UnsentRegister& u : orvik::UnsendableRegisters(st.EdfList, st.SgpPath, st.ModelCode))
        if (leftOut.insert(u.entry).second)
            late.push_back(u);
    notSent = unsentLines(late);
    // The same count as in sendOthersOf, made again because the late ones may have taken the last
    // register away.
    if (leftOut.size() + 1 >= st.EdfList.size()) {
        showNotSent(notSent);
        return false;
    }
    return true;
}

// Two runs in a row: the pending data, then the full files. A pending run that fails without an
// abort does not stop the second, whose copies hold the pending lines too; that is why the tally
// starts again between them, or those lines would count twice.
bool SendStep::SendEdfAllToSites(const std::vector<std::string>& skipCodes)
{
    const orvik::JobState& st = orvik::jobState();
    std::set<size_t> leftOut;
    QStringList notSent;
    if (!chooseRegisters(leftOut, notSent))
        return false;
    // Abort in the pending data's run ends the command.
    if (!SendJobToSites(nullptr, leftOut) || aborted_)
        return false;
    // The pending lines are in the copies again.
    tally_ = {};
    const QString jobFile = newJobFile();
    if (jobFile.isEmpty())
        return false;
    QString error;
    const std::set<std::string> written =
        orvik::WriteEdfAllList(st.EdfList, skipCodes, QFile::encodeName(jobFile).toStdString(), &error, leftOut);
    return runWrittenSiteJob(jobFile, written, error, notSent);
}

// Unlike the full send, this does not run the pending data first and leaves the tally as it
// stands.
bool SendStep::SendSelectionToSites(const orvik::SendSelection& selection)
{
    std::set<size_t> leftOut;
    QStringList notSent;
    if (!chooseRegisters(leftOut, notSent))
        return false;
    const QString jobFile = newJobFile();
    if (jobFile.isEmpty())
        return false;
    QString error;
    const std::set<std::string> written = orvik::WritePartialSendList(
        orvik::jobState().EdfList, selection, QFile::encodeName(jobFile).toStdString(), &error, leftOut);
    return runWrittenSiteJob(jobFile, written, error, notSent);
}

// Finishes a send whose job file has been written, and removes both that file and the copies.
// notSent comes in with the registers that dropped out late, and runSiteJob adds those it did not
// reach.
bool SendStep::runWrittenSiteJob(const QString& jobFile, const std::set<std::string>& written,
                                 const QString& error, QStringList& notSent)
{
    if (!jobFileWritten(jobFile, error))
        return false;
    int r = 0;
    if (nothingToCarry(written))
        common::RemoveWorkFile(jobFile);
    else
        r = runSiteJob(jobFile, written, {}, &notSent);
    // The copies are made anew by every send: with the job file gone no line names
    // those of the registers that failed.
    for (const std::string& file : written)
        common::RemoveWorkFile(qpath(file));
    // A named register makes the send incomplete even when the run returned 0.
    if (!notSent.isEmpty()) {
        showNotSent(notSent);
        return false;
    }
    return r == 0;
}

// More than a test: it adds the contents of the copies to the tally, so call it once per written
// list. The answer rests on the whole tally, including what earlier steps have added. On true the
// copies are deleted; on false they stay, because the run needs them.
bool SendStep::nothingToCarry(const std::set<std::string>& written)
{
    const int model = orvik::jobState().ModelCode;
    for (const std::string& file : written) {
        std::string bytes;
        common::ReadFileBytes(qpath(file), bytes);
        tally_.add(model, bytes);
    }
    if (!tally_.nothingCarried())
        return false;
    for (const std::string& file : written)
        common::RemoveWorkFile(qpath(file));
    return true;
}

bool SendStep::SetDateTimeOfSites()
{
    const QString jobFile = newJobFile();
    if (jobFile.isEmpty())
        return false;
    QString error;
    orvik::WriteTimeList(orvik::jobState().EdfList, QFile::encodeName(jobFile).toStdString(), &error);
    // The && keeps the run from starting on a file that was not fully written and is already
    // removed. No copies belong to a time list, so the written set is empty and the tally is not
    // touched.
    return jobFileWritten(jobFile, error) && runSiteJob(jobFile, {}) == 0;
}

}  // namespace job
