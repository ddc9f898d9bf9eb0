#include "app/job/commcommands.h"
#include "app/job/commcommands_p.h"

#include "app/core/corefiles.h"
#include "app/core/edffile.h"
#include "app/core/jobfamily.h"
#include "app/core/jobstate.h"
#include "app/core/merge.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"
#include "app/core/presetline.h"
#include "app/core/sitesend.h"
#include "app/core/updateedf.h"
#include "app/dialogs/sendedfcustomizeform.h"
#include "app/job/editorbase.h"
#include "app/job/jobcontroller.h"
#include "app/job/sendstep.h"
#include "comm/varrow.h"
#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/sendrules.h"
#include "common/texttable.h"
#include "common/ui/dialogservice.h"
#include "common/ui/errorbox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>

namespace job {

namespace {

constexpr int kModelNotHere = 201;
constexpr int kNoTrailer = 102;
constexpr int kNothingToSend = 39;   // "No data in a file to be sent"

QString hexFilter() { return text(10, 2, 2, "ECR RAM Data File(*.HEX)|*.hex"); }

bool isLargeSeries(int model) { return model >= 200 && model <= 399; }

// A receive whose data could not be written anywhere: the data the library
// kept in another file get the trailer the chosen file would have had, so
// that the kept file opens as the job (or image) received; then the result
// is shown.
void showReceiveFailure(int r, int model, QWidget* parent)
{
    const QString kept = common::ui::ReceivedDataKeptIn();
    if (!kept.isEmpty()) {
        try {
            orvik::FinishEdfFile(model, bytes(kept));
        } catch (const std::exception&) {
            // The data are there all the same; the box names the file.
        }
    }
    common::ui::ShowErrorCode(r, parent);
}

// The folder a dialog starts in.
QString startFolder(const char* section, const char* key)
{
    return qpath(orvik::jobState().DialogFolder(section, key));
}
// The folder a Send ECR Preset Data dialog starts in: the one remembered for
// it, else the open job's folder, where the job to send is.
QString sendStartFolder(const char* section, const char* key)
{
    const orvik::JobState& st = orvik::jobState();
    const std::string jobFolder =
        st.JobOpen && !st.EdfPath.empty() ? bytes(QFileInfo(qpath(st.EdfPath)).absolutePath()) : std::string();
    return qpath(st.DialogFolder(section, key, jobFolder));
}

// The record code of a job line, 0 for a line without one.
int jobLineCode(std::string_view line)
{
    return line.find(':') == std::string_view::npos ? 0 : int(orvik::ParsePresetLine(line).FileCode);
}

// The lines of a received job with the old job's lines of the kinds the send
// never carries (the register cannot give them back), each kind in its place
// by code, unless the register gave that kind.
std::vector<std::string> withUncarriedLines(int model, const std::string& oldJob, std::vector<std::string> received)
{
    std::map<int, std::vector<std::string>> kept;
    for (const std::string& line : common::SplitLines(oldJob)) {
        if (!line.empty() && line[0] == '\x1a')
            break;
        const int code = jobLineCode(line);
        if (code > 0 && !common::SendCarriesRecord(model, code))
            kept[code].push_back(line);
    }
    for (const std::string& line : received)
        kept.erase(jobLineCode(line));
    for (const auto& [code, block] : kept) {
        auto at = std::find_if(received.begin(), received.end(),
                               [code = code](const std::string& l) { return jobLineCode(l) > code; });
        received.insert(at, block.begin(), block.end());
    }
    return received;
}

// A received or converted job's lines as its file holds them: the S fields
// of the PLU and group lines dropped, the trailer of the model after them.
std::string finishedJob(int model, const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        orvik::AppendFinishedLine(out, line);
    return out + orvik::EdfTrailer(model);
}

// The lines of what the library wrote, up to its end mark, whole: a byte of a
// name that cannot stand in a job line became a blank, and the user is told of
// how many records (the library's count and the lines changed here).
std::vector<std::string> receivedLines(const std::string& data)
{
    size_t changed = 0;
    std::vector<std::string> lines = orvik::ReceivedJobLines(data, &changed);
    qlonglong blanked = qlonglong(changed);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        blanked += app->property(common::ui::kBlankedNamesProperty).toLongLong();
        app->setProperty(common::ui::kBlankedNamesProperty, QVariant());
    }
    if (blanked > 0)
        DialogService::message(QApplication::activeWindow(), QMessageBox::Information, common::ui::ErrorBoxCaption(),
                               common::ui::BlankedNamesText(blanked), QMessageBox::Ok);
    return lines;
}

// The file a receive's data go into first: a work file of the program's,
// removed when the command ends. The received file is put in its place
// whole, in one step, only once it is complete.
class WorkFile {
public:
    WorkFile() { path_ = common::MakeTempFile({}, &error_); }
    ~WorkFile()
    {
        if (!path_.isEmpty())
            common::RemoveWorkFile(path_);
    }
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;
    const QString& path() const { return path_; }
    const QString& error() const { return error_; }

private:
    QString path_, error_;
};

// The data of a receive into work: those the library wrote there (r 0), or
// those it kept in another file when it could not write there (that file is
// named in kept). False when no data came.
bool receivedData(int r, const WorkFile& work, std::string& data, QString& kept)
{
    kept.clear();
    if (r == 0)
        return common::ReadFileBytes(work.path(), data);
    if ((r == VARROW_CONVERT_UNFINISHED || r == VARROW_RECEIVE_FILE_MISSING)
        && !common::ui::ReceivedDataKeptIn().isEmpty() && common::ReadFileBytes(common::ui::ReceivedDataKeptIn(), data)) {
        kept = common::ui::ReceivedDataKeptIn();
        return true;
    }
    return false;
}

// The received data could not be put at file (why): they are kept in a new
// file beside it, or in the user's data folder or home folder, and the box
// says where; the old file stays as it was.
void keepReceived(const QString& file, const std::string& data, const QString& why, QWidget* parent)
{
    const orvik::JobState& st = orvik::jobState();
    QStringList folders;
    const QString dataFolder = QFile::decodeName(common::IniRead("Default Directory", "Path", "", qpath(st.ProgramIni)).c_str());
    if (!dataFolder.isEmpty() && QFileInfo(dataFolder).isDir())
        folders << dataFolder;
    folders << QDir::homePath();
    QString keptWhy;
    const QString kept = common::KeepAsNewFile(file, data, QStringLiteral("received"), folders, &keptWhy);
    common::ui::NoteReceiveWriteFault(why, kept, keptWhy);
    common::ui::ShowErrorCode(VARROW_CONVERT_UNFINISHED, parent);
}

// Before received data take file's place: what replaces the open job says so
// first (said, naming it, else the receives' own sentence).
void readyToReplace(JobController& jobs, const QString& file, Replacing& r, const QString& said = {})
{
    bool refused = false;
    if (jobs.refuseSiteFile(file))
        return;
    r.lock = jobs.holdJobToReplace(file, refused);
    r.file = file;
    if (refused)
        return;
    const orvik::JobState& st = orvik::jobState();
    const QString target = QFileInfo(file).canonicalFilePath();
    if (st.JobOpen && !target.isEmpty() && QFileInfo(qpath(st.EdfPath)).canonicalFilePath() == target) {
        // Said first: the received data replace the job and every edit of it; the
        // windows then close without asking to save what cannot be kept.
        const QString question = said.isEmpty() ? text(10, 241, 156, "\"%1\" is the open job: the data received replace its data. "
                                                                     "The job's edits, saved or not, are not in the result.")
                                                : said;
        if (!jobs.AskToReplaceOpenJob(question.arg(QDir::toNativeSeparators(qpath(st.EdfPath)))))
            return;
        jobs.CloseDroppingEdits();
        if (!st.JobOpen)
            r.closed = file;
    }
    r.ready = !st.JobOpen || target.isEmpty() || QFileInfo(qpath(st.EdfPath)).canonicalFilePath() != target;
}

// A file a received RAM image takes the place of a job at: the open job's, or
// a name of the job files (a site file's is refused as a job's would be). An
// image under any other name (.hex) is no job and shares nothing with the job
// of its stem.
bool namesJob(const QString& file)
{
    const orvik::JobState& st = orvik::jobState();
    const QString target = QFileInfo(file).canonicalFilePath();
    if (st.JobOpen && !target.isEmpty() && QFileInfo(qpath(st.EdfPath)).canonicalFilePath() == target)
        return true;
    const QString ext = QFileInfo(file).suffix().toLower();
    return ext == QLatin1String("edf") || ext == QLatin1String("led") || ext == QLatin1String("sgp");
}

// What a receive (result r) wrote into work goes to file in one step: a job
// finished with its trailer (and, where keepKinds, with the old job's lines
// of the kinds the register cannot give back), the old job's side files that
// are not the new data's going with it; an image with its trailer, in a job's
// place (isJob) with that job's side files going as they go for a job. A receive
// that brought no data shows its result; data that cannot be put at file are
// kept in another file and the box says where, the old file staying as it
// was. True once the file is in place.
bool placeReceived(JobController& jobs, int r, const WorkFile& work, const QString& file, int model, bool isJob,
                   bool keepKinds, QWidget* parent)
{
    std::string data;
    QString keptByLibrary;
    if (!receivedData(r, work, data, keptByLibrary)) {
        showReceiveFailure(r, model, parent);
        return false;
    }
    const std::vector<std::string> lines = receivedLines(data);
    std::string old;
    if (keepKinds)
        common::ReadFileBytes(file, old);
    const std::string whole = finishedJob(model, keepKinds ? withUncarriedLines(model, old, lines) : lines);
    QString why;
    const bool placed = isJob ? jobs.placeJobFile(file, whole, orvik::JobChange::NewData, receivedFileMode(file), why)
                              : common::ReplaceFileAtomic(file, whole, common::kModeShared, &why);
    // The file the library kept the data in (its work file could not be
    // written) is no longer needed, or another takes its place.
    if (!keptByLibrary.isEmpty())
        common::RemoveWorkFile(keptByLibrary);
    common::ui::ClearConversionDetails();
    if (!placed) {
        keepReceived(file, finishedJob(model, lines), why, parent);
        return false;
    }
    return true;
}

// The result of a send that stopped after an earlier part of the command went,
// with the sentence that the register may hold part of the data sent.
void showStoppedAfterPart(int r, QWidget* parent)
{
    constexpr int kLastLinkResult = 13;  // a link result the error box adds the sentence to
    if (r >= 1 && r <= kLastLinkResult) {
        common::ui::NotePartialSend();
        common::ui::ShowErrorCode(r, parent);
    } else {
        common::ui::ShowErrorCode(r, parent, {common::FormText(10, 903, 23)});
    }
}

// True for 0; any other result is shown.
bool showResult(int r, QWidget* parent)
{
    if (r != 0)
        common::ui::ShowErrorCode(r, parent);
    return r == 0;
}

}  // namespace

CommCommands::CommCommands(JobController* jobs, QWidget* mainWindow, QObject* parent)
    : QObject(parent), jobs_(jobs), main_(mainWindow)
{
}

void CommCommands::wire(const std::function<QAction*(const QString&)>& action)
{
    const std::pair<const char*, void (CommCommands::*)()> handlers[] = {
        {"AComm_GetEDF", &CommCommands::AComm_GetEDFExecute},
        {"AComm_SendEDFAll", &CommCommands::AComm_SendEDFAllExecute},
        {"AComm_GetRAM", &CommCommands::AComm_GetRAMExecute},
        {"AComm_SendRAM", &CommCommands::AComm_SendRAMExecute},
        {"AComm_CvtRamToEdf", &CommCommands::AComm_CvtRamToEdfExecute},
        {"AComm_SendSelectBmp", &CommCommands::AComm_SendSelectBmpExecute},
        {"AComm_SetTimeDate", &CommCommands::AComm_SetTimeDateExecute},
        {"AComm_FlashRomUpdate", &CommCommands::AComm_FlashRomUpdateExecute},
        {"AComm_PrbFlashRomUpdate", &CommCommands::AComm_PrbFlashRomUpdateExecute},
        {"ALoc_CommSet", &CommCommands::ALoc_CommSetExecute},
        {"ALoc_TerminalAdrs", &CommCommands::ALoc_TerminalAdrsExecute},
        {"ALoc_Modem", &CommCommands::ALoc_ModemExecute},
        {"ALoc_Option", &CommCommands::ALoc_OptionExecute},
        {"AComm_SendEdfPLU", &CommCommands::AComm_SendEdfPLUExecute},
        {"AComm_SendEdfClerk", &CommCommands::AComm_SendEdfClerkExecute},
        {"AComm_SendEdfGroup", &CommCommands::AComm_SendEdfGroupExecute},
        {"AComm_SendEdfRate", &CommCommands::AComm_SendEdfRateExecute},
        {"AComm_SendEdfCustomize", &CommCommands::AComm_SendEdfCustomizeExecute},
        {"AComm_UpdateEdf", &CommCommands::CvEdfFileClick},
    };
    for (const auto& [name, handler] : handlers)
        if (QAction* a = action(QLatin1String(name))) {
            connect(a, &QAction::triggered, this, [this, handler = handler] {
                // The library's jobs wait with events running: a command the
                // user starts meanwhile would run inside this one, and this
                // one's result would come after it. It is refused with a beep.
                if (running_) {
                    common::ui::Beep();
                    return;
                }
                running_ = true;
                struct Done {
                    bool& running;
                    ~Done() { running = false; }
                } done{running_};
                // The message of an earlier command goes as the next one starts,
                // and so does an Abort clicked as its last window closed.
                emit reported(QString());
                common::ui::TakeAbortAfterJob();
                (this->*handler)();
            });
        }
}

void CommCommands::done(int item, const char* fallback) { emit reported(text(10, 242, item, fallback)); }

void CommCommands::sent(const orvik::SendTally& tally, const QStringList& leftOut)
{
    const SendMessage message = ShowSendReport(main_, tally, leftOut);
    emit reported(message.status, message.details);
}

const CommCalls& CommCommands::calls() const { return jobs_->commCalls(); }

QString CommCommands::settings() const { return qpath(orvik::jobState().PntPath); }

int CommCommands::modelOf(const QString& file)
{
    int model = 0;
    if (orvik::ReadEDFStatus(model, bytes(file)) == kNoTrailer)
        model = jobs_->SelectModel();
    return model;
}

void CommCommands::refuse(bool asError)
{
    DialogService::message(main_, asError ? QMessageBox::Critical : QMessageBox::Warning, text(10, 1, 2, "Orvik"),
                           text(10, 901, 111, "This function is not available in this ECR."), QMessageBox::Ok);
}

bool CommCommands::saveEditsFirst(const QString& file)
{
    const orvik::JobState& st = orvik::jobState();
    if (!st.JobOpen)
        return true;
    const QString sent = file.isEmpty() ? QString() : QFileInfo(file).canonicalFilePath();
    // The files whose windows hold the edits: of a site, the network's or a register's.
    QStringList names;
    for (const EditorBase* e : jobs_->EditorWindows())
        if (e->HasUnsavedEdits() && (sent.isEmpty() || QFileInfo(e->EdfFile()).canonicalFilePath() == sent)) {
            const QString name = QFileInfo(e->EdfFile().isEmpty() ? qpath(st.EdfPath) : e->EdfFile()).fileName();
            if (!names.contains(name))
                names << name;
        }
    if (names.isEmpty())
        return true;
    const QString name = file.isEmpty() ? names.join(QStringLiteral("\", \"")) : QFileInfo(file).fileName();
    const auto answer = DialogService::question(
        main_, text(10, 1, 2, "Orvik"),
        text(10, 242, 7, "The open windows hold changes to \"%1\" that are not saved. Save changes first?").arg(name),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        return jobs_->File_Save();
    return answer == QMessageBox::No;
}

QString CommCommands::receiveTarget(const char* key, const QString& filter, const char* ext)
{
    // A receive runs for minutes: a place its file cannot be written is
    // refused before the first frame, and the dialog comes again.
    QString start = jobStartFolder("SaveDialog", key);
    for (;;) {
        QString file = DialogService::saveFileName(main_, QString(), start, filter);
        if (file.isEmpty())
            return file;
        file = withExt(file, ext);
        const QString refused = receiveTargetRefusal(file);
        if (refused.isEmpty())
            return file;
        DialogService::error(main_, text(10, 1, 2, "Orvik"),
                             text(10, 242, 8, "The received data cannot be written there:\n%1\nChoose a folder you "
                                              "may write.")
                                 .arg(refused));
        start = QFileInfo(file).absolutePath();
    }
}

// ---- Preset data ----------------------------------------------------------------

void CommCommands::AComm_GetEDFExecute()
{
    int model = jobs_->SelectModel();
    if (model == kModelNotHere) {
        refuse(false);
        model = 0;
    }
    if (model <= 0)
        return;
    const QString file = receiveTarget("Comm_Get_Edf", edfFilter(), ".edf");
    if (file.isEmpty())
        return;
    // The link settings are the open job's, also when that job is the one
    // replaced and closes first.
    const QString link = settings();
    Replacing target(*jobs_);
    readyToReplace(*jobs_, file, target);
    if (target.ready) {
        WorkFile work;
        if (work.path().isEmpty())
            DialogService::error(main_, common::ui::ErrorBoxCaption(), work.error());
        else if ((target.placed = placeReceived(*jobs_, calls().getPreset(1, model, 9999, work.path(), link, main_), work,
                                                file, model, true, true, main_))) {
            target.reopenPlaced();
            done(1, "Preset data received.");
        }
    }
    storeFolder("SaveDialog", "Comm_Get_Edf", file);
}

void CommCommands::AComm_SendEDFAllExecute()
{
    const orvik::JobState& st = orvik::jobState();
    if (st.JobOpen && st.MultiSiteJob) {
        SendStep step(calls(), main_);
        if (saveEditsFirst({}) && step.SendEdfAllToSites(orvik::SendSkipCodes(orvik::GetParaText(1320))))
            sent(step.tally(), step.leftOut());
        return;
    }
    const QString file = DialogService::openFileName(main_, QString(), sendStartFolder("OpenDialog", "Comm_Send_Edf"),
                                                     edfFilter());
    if (file.isEmpty() || !saveEditsFirst(file))
        return;
    // The open job's pending edits go first when the file sent is that job;
    // a job open read-only has its send file left as it is (the job holds
    // what it carries).
    // A first part that did not go (Abort, time-out, busy) ends the command with its
    // error: nothing more goes to the register.
    bool pendingWent = false;
    if (st.JobOpen && !st.ReadOnly
        && QFileInfo(file).canonicalFilePath() == QFileInfo(qpath(st.EdfPath)).canonicalFilePath() &&
        QFile::exists(qpath(orvik::SideFilePath(bytes(file), orvik::JobFileRole::SendData)))) {
        SendStep pending(calls(), main_);
        const bool failed = pending.SendPresetToEcr() != 0;
        pendingWent = !failed && !pending.tally().nothingCarried();
        // Abort clicked as the pending edits' last window closed: they went, the job does not.
        const bool stopped = pendingWent && common::ui::TakeAbortAfterJob();
        if (stopped)
            showStoppedAfterPart(VARROW_ABORT, main_);
        if (failed || stopped) {
            storeFolder("OpenDialog", "Comm_Send_Edf", file);
            return;
        }
    }
    int model = modelOf(file);
    if (model == kModelNotHere) {
        refuse(false);
        model = 0;
    }
    if (model > 0) {
        // A file of only records this register takes no send of goes nowhere.
        std::string job;
        orvik::corefiles::readAll(bytes(file), job);
        orvik::SendTally tally;
        tally.add(model, job);
        if (tally.nothingCarried()) {
            sent(tally);
        } else if (const int r = calls().putPreset(1, model, file, settings(), main_); r == 0) {
            sent(tally);
        } else if (pendingWent) {
            // The pending edits went, the job did not: the register holds part of what was sent.
            showStoppedAfterPart(r, main_);
        } else {
            showResult(r, main_);
        }
    }
    storeFolder("OpenDialog", "Comm_Send_Edf", file);
}

// ---- RAM image ------------------------------------------------------------------

void CommCommands::AComm_GetRAMExecute()
{
    const int model = jobs_->SelectModel();
    if (model <= 0)
        return;
    const QString file = receiveTarget("Comm_Get_Hex", hexFilter(), ".hex");
    if (file.isEmpty())
        return;
    // An image under a job's name replaces that job as a received job would:
    // not one another orvik holds, not a site file, the open one only once the
    // user agrees (its windows then close); the job's edits waiting beside it go
    // with it, so that no later save lays them over the image. The link is the
    // open job's, also when that job is the one replaced.
    const QString link = settings();
    const bool overJob = namesJob(file);
    Replacing target(*jobs_);
    if (overJob)
        readyToReplace(*jobs_, file, target,
                       text(10, 241, 171, "\"%1\" is the open job: the register's memory image received takes its "
                                          "place, and the file is then no job. The job's edits, saved or not, are "
                                          "not in the image."));
    else
        target.ready = true;
    if (target.ready) {
        WorkFile work;
        if (work.path().isEmpty())
            DialogService::error(main_, common::ui::ErrorBoxCaption(), work.error());
        else if ((target.placed = placeReceived(*jobs_, calls().getRamData(1, model, work.path(), link, main_), work, file,
                                                model, overJob, false, main_)))
            done(3, "RAM data received.");
    }
    storeFolder("SaveDialog", "Comm_Get_Hex", file);
}

void CommCommands::AComm_SendRAMExecute()
{
    const QString file = DialogService::openFileName(main_, QString(), startFolder("OpenDialog", "Comm_Send_Hex"),
                                                     hexFilter());
    if (file.isEmpty())
        return;
    const int model = modelOf(file);
    if (model > 0 && showResult(calls().putRamData(1, model, file, settings(), main_), main_))
        done(4, "RAM data sent.");
    storeFolder("OpenDialog", "Comm_Send_Hex", file);
}

void CommCommands::AComm_CvtRamToEdfExecute()
{
    const QString image = DialogService::openFileName(main_, QString(),
                                                      startFolder("OpenDialog", "Comm_Cvt_RamToEdf"), hexFilter());
    if (image.isEmpty())
        return;
    int model = modelOf(image);
    if (isLargeSeries(model)) {
        refuse(true);
        model = 0;
    }
    if (model > 0) {
        QString edf = DialogService::saveFileName(main_, QString(), startFolder("SaveDialog", "Comm_Cvt_RamToEdf"),
                                                  edfFilter());
        if (!edf.isEmpty()) {
            edf = withExt(edf, ".edf");
            const QString link = settings();
            Replacing target(*jobs_);
            readyToReplace(*jobs_, edf, target);
            if (target.ready) {
                WorkFile work;
                if (work.path().isEmpty())
                    DialogService::error(main_, common::ui::ErrorBoxCaption(), work.error());
                else if ((target.placed = placeReceived(*jobs_, calls().convertHexPreset(model, image, work.path(), link, main_),
                                                        work, edf, model, true, false, main_)))
                    target.reopenPlaced();
            }
            storeFolder("SaveDialog", "Comm_Cvt_RamToEdf", edf);
        }
    }
    storeFolder("OpenDialog", "Comm_Cvt_RamToEdf", image);
}

// ---- Bitmaps --------------------------------------------------------------------

bool CommCommands::CheckUsePcSrver()
{
    const orvik::JobState& st = orvik::jobState();
    int value = 0;
    if (st.JobOpen && st.MultiSiteJob) {
        // The network the job was opened from, by the position of its section.
        const std::string section =
            "PosNetwork" + std::to_string(st.SiteSectionNo) + "-" + std::to_string(st.NetSectionNo);
        value = common::IniReadInt(section, "PCServe", 0, qpath(st.SgpPath));
    } else {
        const QString file = st.JobOpen ? qpath(orvik::SideFilePath(st.EdfIniPath, orvik::JobFileRole::Settings)) : qpath(st.ProgramIni);
        value = common::IniReadInt("Ports", "PCServer", 0, file);
    }
    if (value == 1)
        return true;
    DialogService::message(main_, QMessageBox::Warning, QStringLiteral("WARNING"),
                           text(10, 901, 51,
                                "\"Place BMP files\" is not available.  Check \"Use PC Server\" in Comm Port Setting."),
                           QMessageBox::Ok);
    return false;
}

void CommCommands::AComm_SendSelectBmpExecute()
{
    if (!CheckUsePcSrver())
        return;
    // The pictures of a job usually lie beside it; without a job, the data folder.
    const orvik::JobState& st = orvik::jobState();
    const QString start = st.JobOpen && !st.EdfPath.empty() ? QFileInfo(qpath(st.EdfPath)).absolutePath()
                                                            : qpath(st.DefaultDir);
    const QStringList files =
        DialogService::openFileNames(main_, QString(), start, QStringLiteral("BMP File(*.BMP)|*.bmp"));
    if (files.isEmpty())
        return;
    QString error;
    const QString temp = common::MakeTempFile({}, &error);
    if (temp.isEmpty()) {
        DialogService::error(main_, common::ui::ErrorBoxCaption(), error);
        return;
    }
    // The list takes the temporary file's name with the list's ending. The temporary
    // file stays until the list is gone: while this program holds that name, no other
    // program working in the folder makes a list of the same name.
    const QString list = qpath(orvik::SideFilePath(bytes(temp), orvik::JobFileRole::BitmapList));
    struct Held {
        const QString &temp, &list;
        ~Held()
        {
            QFile::remove(list);
            common::RemoveWorkFile(temp);
        }
    } held{temp, list};
    QFile out(list);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        DialogService::error(main_, common::ui::ErrorBoxCaption(),
                             QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(list), out.errorString()));
        return;
    }
    for (const QString& f : files) {
        const QFileInfo info(f);
        if (info.exists() && info.suffix().toUpper() == QLatin1String("BMP"))
            out.write(QFile::encodeName(info.absoluteFilePath()) + "\r\n");
    }
    out.close();
    // Titled as the program's other boxes (the main window's base caption).
    if (DialogService::question(main_, common::ui::ErrorBoxCaption(), text(10, 902, 12, "Are you sure ?"),
                                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        SendStep(calls(), main_).SendBmpToPcServer(list);
}

// ---- Date and time, flash ROM -------------------------------------------------------

void CommCommands::AComm_SetTimeDateExecute()
{
    const orvik::JobState& st = orvik::jobState();
    if (st.JobOpen && st.MultiSiteJob) {
        if (SendStep(calls(), main_).SetDateTimeOfSites())
            done(5, "Date and time set.");
        return;
    }
    int model = st.JobOpen ? st.ModelCode : 0;
    if (model == 0 && common::IniRead("Ports", "FTP", "0", settings()) == "1")
        model = 200;
    if (showResult(calls().setDateTime(1, model, settings(), main_), main_))
        done(5, "Date and time set.");
}

void CommCommands::AComm_FlashRomUpdateExecute()
{
    std::string value = common::IniRead("Ports", "FTP", "0", settings());
    if (value == "0")
        value = common::IniRead("Ports", "PCServer", "0", settings());
    const QString filter =
        value == "1" ? text(10, 2, 4, "ECR PRB Flash ROM Data File(*.prb)|*.prb")
                     : text(10, 2, 3,
                            "ECR Flash ROM Data File(*.s24)|*.s24|ECR PRB Flash ROM Data File(*.prb)|*.prb|"
                            "ECR Local Text Data File(*.s24.loc)|*.s24.loc");
    const QString file = DialogService::openFileName(main_, QString(), startFolder("OpenDialog", "Comm_FlashRom"), filter);
    if (file.isEmpty())
        return;
    if (showResult(calls().putFlashRom(1, file, settings(), main_), main_))
        done(6, "Flash ROM data sent.");
    storeFolder("OpenDialog", "Comm_FlashRom", file);
}

void CommCommands::AComm_PrbFlashRomUpdateExecute()
{
    const QString file = DialogService::openFileName(main_, QString(), startFolder("OpenDialog", "Comm_PrbFlashRom"),
                                                     QStringLiteral("ECR Flash ROM Data File(*.s24)|*.s24"));
    if (file.isEmpty())
        return;
    showResult(calls().prbFlashRom(1, file, settings(), main_), main_);
    storeFolder("OpenDialog", "Comm_PrbFlashRom", file);
}

// ---- Network menu -------------------------------------------------------------------

bool CommCommands::refuseReadOnlySettings()
{
    const orvik::JobState& st = orvik::jobState();
    if (!st.JobOpen || !st.ReadOnly)
        return false;
    // The settings file is the job's, kept by whoever holds the job.
    const QFileInfo pnt(settings());
    const QString owner = pnt.exists() ? pnt.owner() : QString();
    const QString file = QDir::toNativeSeparators(pnt.filePath());
    DialogService::information(
        main_, text(10, 1, 2, "Orvik"),
        owner.isEmpty()
            ? text(10, 242, 21, "The job is open read-only: its communication settings \"%1\" are not changed here.")
                  .arg(file)
            : text(10, 242, 20, "The job is open read-only: its communication settings \"%1\" (the file of %2) are "
                                "not changed here.")
                  .arg(file, owner));
    return true;
}

void CommCommands::ALoc_CommSetExecute()
{
    if (!refuseReadOnlySettings())
        calls().setCommPort(settings(), orvik::jobState().ModelCode, main_);
}
void CommCommands::ALoc_TerminalAdrsExecute()
{
    if (!refuseReadOnlySettings())
        calls().setID(settings(), main_);
}
void CommCommands::ALoc_ModemExecute()
{
    if (!refuseReadOnlySettings())
        calls().setModem(settings(), main_);
}
void CommCommands::ALoc_OptionExecute()
{
    if (!refuseReadOnlySettings())
        calls().setOption(settings(), main_);
}

// ---- Partial send -----------------------------------------------------------------

void CommCommands::AComm_SendEdfPLUExecute()
{
    selection_.groups.push_back(90);
    SendSelectEdfData();
}

void CommCommands::AComm_SendEdfClerkExecute()
{
    selection_.codes.push_back(7001);
    SendSelectEdfData();
}

void CommCommands::AComm_SendEdfGroupExecute()
{
    selection_.groups.push_back(80);
    SendSelectEdfData();
}

void CommCommands::AComm_SendEdfRateExecute()
{
    selection_.groups.push_back(6);
    SendSelectEdfData();
}

void CommCommands::SendSelectEdfData()
{
    const orvik::JobState& st = orvik::jobState();
    if (!selection_.empty() && st.JobOpen && st.MultiSiteJob) {
        SendStep step(calls(), main_);
        if (saveEditsFirst({}) && step.SendSelectionToSites(selection_))
            sent(step.tally(), step.leftOut());
    } else if (!selection_.empty()) {
        const QString file =
            DialogService::openFileName(main_, QString(), sendStartFolder("OpenDialog", "Send_Sel_Edf"), edfFilter());
        if (!file.isEmpty()) {
            SendEdfListData(file);
            storeFolder("OpenDialog", "Send_Sel_Edf", file);
        }
    }
    selection_ = {};
}

void CommCommands::AComm_SendEdfCustomizeExecute()
{
    const orvik::JobState& st = orvik::jobState();
    if (st.JobOpen && st.MultiSiteJob) {
        // The network's EDF gives the model and the categories for every register.
        if (!st.EdfList.empty())
            Comm_SendEdfCustomize(qpath(st.EdfList[0].path));
        return;
    }
    const QString file = DialogService::openFileName(main_, QString(),
                                                     sendStartFolder("OpenDialog", "Comm_SendEdfCustomize"), edfFilter());
    if (file.isEmpty())
        return;
    int model = 0;
    if (orvik::ReadEDFStatus(model, bytes(file)) == kNoTrailer)
        model = jobs_->SelectModel();
    if (model == kModelNotHere)
        refuse(true);
    else if (model > 0)
        Comm_SendEdfCustomize(file);
    storeFolder("OpenDialog", "Comm_SendEdfCustomize", file);
}

void CommCommands::Comm_SendEdfCustomize(const QString& edfFile)
{
    orvik::TSendEdfCustomizeForm form(edfFile, [this](int model) { return jobs_->ParaFileName(model); }, main_);
    if (form.exec() == QDialog::Accepted) {
        selection_.codes = form.Chosen();
        if (!selection_.empty())
            SendEdfListData(edfFile);
    }
    selection_ = {};
}

void CommCommands::SendEdfListData(const QString& edfFile)
{
    const orvik::JobState& st = orvik::jobState();
    if (st.JobOpen && st.MultiSiteJob) {
        // Every register of the network, whichever file the selection was made for.
        SendStep step(calls(), main_);
        if (!selection_.empty() && saveEditsFirst({}) && step.SendSelectionToSites(selection_))
            sent(step.tally(), step.leftOut());
        return;
    }
    if (!saveEditsFirst(edfFile))
        return;
    int model = 0;
    int r = orvik::ReadEDFStatus(model, bytes(edfFile));
    if (r == kNoTrailer) {
        model = jobs_->SelectModel();
        if (model > 0)
            r = 0;
    }
    if (model == kModelNotHere) {
        refuse(true);
        return;
    }
    if (model <= 0) {
        showResult(r, main_);
        return;
    }
    std::string edf;
    if (!common::ReadFileBytes(edfFile, edf)) {
        common::ui::ShowErrorCode(46, main_);  // file not found
        return;
    }
    const std::string data = orvik::MakeSendEdfData(edf, selection_);
    if (data.empty()) {
        // The file holds no line of what was chosen: said, rather than a silent send of nothing.
        common::ui::ShowErrorCode(kNothingToSend, main_);
        return;
    }
    orvik::SendTally tally;
    tally.add(model, data);
    if (tally.nothingCarried()) {
        sent(tally);
        return;
    }
    QString error;
    const QString temp = common::MakeTempFile({}, &error);
    if (temp.isEmpty() || !common::ReplaceFileAtomic(temp, data, common::kModePrivate, &error)) {
        if (!temp.isEmpty())
            common::RemoveWorkFile(temp);
        DialogService::error(main_, common::ui::ErrorBoxCaption(), error);
        return;
    }
    r = calls().putPreset(1, model, temp, settings(), main_);
    common::RemoveWorkFile(temp);
    if (showResult(r, main_))
        sent(tally);
}

}  // namespace job
