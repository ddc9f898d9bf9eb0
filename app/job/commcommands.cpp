#include "app/job/commcommands.h"

#include "app/core/corefiles.h"
#include "app/core/edffile.h"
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
#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/sendrules.h"
#include "common/texttable.h"
#include "common/ui/dialogservice.h"
#include "common/ui/errorbox.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

namespace job {

namespace {

using common::ui::DialogService;
using orvik::corefiles::qpath;

constexpr int kModelNotHere = 201;
constexpr int kNoTrailer = 102;
constexpr int kNothingToSend = 39;   // "No data in a file to be sent"

QString text(int section, int form, int item, const char* fallback)
{
    const QString t = common::FormText(uint16_t(section), form, item);
    return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

std::string bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString edfFilter()
{
    return text(10, 2, 1, "ECR Data File(*.EDF)|*.edf|Varnel ECR Preset Data File(*.LED)|*.led|Site Group File(*.SGP)|*.sgp");
}
QString hexFilter() { return text(10, 2, 2, "ECR RAM Data File(*.HEX)|*.hex"); }

// A saved name without extension takes the dialog's default one.
QString withExt(const QString& name, const char* ext)
{
    return QFileInfo(name).suffix().isEmpty() ? name + QLatin1String(ext) : name;
}

bool isLargeSeries(int model) { return model >= 200 && model <= 399; }

// The key and touch layout files kept beside an EDF belong to the content a
// received or converted EDF replaces.
void deleteLayoutFiles(const QString& edf)
{
    for (const char* ext : {".klf", ".kls", ".tlr", ".tr2", ".tll", ".tlx", ".tls"}) {
        const QString side = qpath(orvik::ChangeFileExt(bytes(edf), ext));
        if (QFile::exists(side))
            QFile::remove(side);
    }
}

// The trailer of a received file; a failure to write it is shown.
bool finish(int model, const QString& file, QWidget* parent)
{
    try {
        orvik::FinishEdfFile(model, bytes(file));
        return true;
    } catch (const std::exception&) {
        common::ui::ShowErrorCode(kNoTrailer, parent);
        return false;
    }
}

// A receive whose file could not be written: the data the library kept in
// another file get the trailer the chosen file would have had, so that the
// kept file opens as the job (or image) received; then the result is shown.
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

// The folder a dialog starts in, and storing the chosen file's folder.
QString startFolder(const char* section, const char* key)
{
    return qpath(orvik::jobState().DialogFolder(section, key));
}
void storeFolder(const char* section, const char* key, const QString& file)
{
    orvik::jobState().StoreDialogFolder(section, key, bytes(file));
}
// The folder a Send ECR Preset Data dialog starts in: the one remembered for
// it, else the open job's folder, where the job to send is.
QString sendStartFolder(const char* section, const char* key)
{
    const orvik::JobState& st = orvik::jobState();
    const std::string stored = common::IniRead(section, key, "", qpath(st.PntPath));
    if ((stored.empty() || !QFileInfo(qpath(stored)).isDir()) && st.JobOpen && !st.EdfPath.empty())
        return QFileInfo(qpath(st.EdfPath)).absolutePath() + QLatin1Char('/');
    return startFolder(section, key);
}

// Why a received file cannot be put at file: "folder: reason" when its folder
// takes no new file, the file's own reason when it is there and cannot be
// replaced; empty when it can be written.
QString receiveTargetRefusal(const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(errno)));
    QString why;
    if (QFileInfo::exists(file) && !common::CanReplaceFile(file, &why))
        return why;
    return {};
}

// The record code of a job line, 0 for a line without one.
int jobLineCode(std::string_view line)
{
    return line.find(':') == std::string_view::npos ? 0 : int(orvik::ParsePresetLine(line).FileCode);
}

// A receive that replaced a job: the old job's lines of the kinds the send
// never carries (the register cannot give them back) go into the received
// job, each kind in its place by code, unless the register gave that kind.
void keepUncarriedLines(int model, const std::string& oldJob, const QString& file)
{
    std::map<int, std::vector<std::string>> kept;
    for (const std::string& line : common::SplitLines(oldJob)) {
        if (!line.empty() && line[0] == '\x1a')
            break;
        const int code = jobLineCode(line);
        if (code > 0 && !common::SendCarriesRecord(model, code))
            kept[code].push_back(line);
    }
    std::string received;
    if (kept.empty() || !orvik::corefiles::readAll(bytes(file), received))
        return;
    std::vector<std::string> lines = common::SplitLines(received);
    const auto tail = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return !l.empty() && l[0] == '\x1a'; });
    std::vector<std::string> out(lines.begin(), tail);
    for (const std::string& line : out)
        kept.erase(jobLineCode(line));
    if (kept.empty())
        return;
    for (const auto& [code, block] : kept) {
        auto at = std::find_if(out.begin(), out.end(), [code = code](const std::string& l) { return jobLineCode(l) > code; });
        out.insert(at, block.begin(), block.end());
    }
    std::string text;
    for (const std::string& line : out)
        text += line + "\r\n";
    for (auto l = tail; l != lines.end(); ++l)
        text += *l + (l + 1 == lines.end() ? "" : "\r\n");
    orvik::corefiles::replaceAll(bytes(file), text);
}

// A receive is to write the job file of that name. A site file and a job
// another orvik holds are refused (said); the open job of that name is closed
// first, its question answered. The job's lock is held from the check until
// the received file is in place, so that no other orvik opens the job while
// it is received. Not ready: nothing is to be received.
class Replacing {
public:
    explicit Replacing(JobController& jobs) : jobs_(jobs) {}
    // The open job that stays open gets its lock back.
    ~Replacing() { jobs_.giveBackJobLock(std::move(lock)); }
    Replacing(const Replacing&) = delete;
    Replacing& operator=(const Replacing&) = delete;
    bool ready = false;
    std::unique_ptr<QLockFile> lock;

private:
    JobController& jobs_;
};
void readyToReplace(JobController& jobs, const QString& file, Replacing& r)
{
    bool refused = false;
    if (jobs.refuseSiteFile(file))
        return;
    r.lock = jobs.holdJobToReplace(file, refused);
    if (refused)
        return;
    const orvik::JobState& st = orvik::jobState();
    const QString target = QFileInfo(file).canonicalFilePath();
    if (st.JobOpen && !target.isEmpty() && QFileInfo(qpath(st.EdfPath)).canonicalFilePath() == target)
        jobs.AFile_CloseExecute();
    r.ready = !st.JobOpen || target.isEmpty() || QFileInfo(qpath(st.EdfPath)).canonicalFilePath() != target;
}

// The job a receive writes over, as it was before: whether there was one,
// and its bytes where they could be read.
struct ReplacedJob {
    bool existed = false;
    std::optional<std::string> bytes;
};
ReplacedJob replacedJob(const QString& file)
{
    ReplacedJob old;
    old.existed = QFileInfo::exists(file);
    if (std::string b; old.existed && common::ReadFileBytes(file, b))
        old.bytes = std::move(b);
    return old;
}

// A receive wrote over a job: its pending edits, send list and previous
// version would be laid over the received data, so they go. One that cannot
// go is named, and the old job is put back in the place of what came, so
// that the two are never mixed; false then.
bool dropReplacedJobFiles(JobController& jobs, const QString& file, const ReplacedJob& old)
{
    if (!old.existed || jobs.removeReplacedJobFiles(file))
        return true;
    if (old.bytes)
        common::ReplaceFileAtomic(file, *old.bytes);
    return false;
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
            // The message of an earlier command goes as the next one starts.
            connect(a, &QAction::triggered, this, [this] { emit reported(QString()); });
            connect(a, &QAction::triggered, this, handler);
        }
}

void CommCommands::done(int item, const char* fallback) { emit reported(text(10, 242, item, fallback)); }

void CommCommands::sent(const orvik::SendTally& tally)
{
    const SendMessage message = ShowSendReport(main_, tally);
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
    bool unsaved = false;
    for (const EditorBase* e : jobs_->EditorWindows())
        if (e->HasUnsavedEdits() && (sent.isEmpty() || QFileInfo(e->EdfFile()).canonicalFilePath() == sent))
            unsaved = true;
    if (!unsaved)
        return true;
    const QString name = QFileInfo(file.isEmpty() ? qpath(st.EdfPath) : file).fileName();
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
    QString start = startFolder("SaveDialog", key);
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
        const ReplacedJob old = replacedJob(file);
        const int r = calls().getPreset(1, model, 9999, file, link, main_);
        if (r != 0) {
            showReceiveFailure(r, model, main_);
        } else if (dropReplacedJobFiles(*jobs_, file, old)) {
            keepUncarriedLines(model, old.bytes.value_or(std::string()), file);
            if (finish(model, file, main_)) {
                deleteLayoutFiles(file);
                done(1, "Preset data received.");
            }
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
            sent(step.tally());
        return;
    }
    const QString file = DialogService::openFileName(main_, QString(), sendStartFolder("OpenDialog", "Comm_Send_Edf"),
                                                     edfFilter());
    if (file.isEmpty() || !saveEditsFirst(file))
        return;
    // The open job's pending edits go first when the file sent is that job.
    if (st.JobOpen && QFileInfo(file).canonicalFilePath() == QFileInfo(qpath(st.EdfPath)).canonicalFilePath() &&
        QFile::exists(qpath(orvik::ChangeFileExt(bytes(file), ".sed"))))
        SendStep(calls(), main_).SendPresetToEcr();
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
        if (tally.nothingCarried() || showResult(calls().putPreset(1, model, file, settings(), main_), main_))
            sent(tally);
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
    const int r = calls().getRamData(1, model, file, settings(), main_);
    if (r != 0)
        showReceiveFailure(r, model, main_);
    else if (finish(model, file, main_))
        done(3, "RAM data received.");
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
                const ReplacedJob old = replacedJob(edf);
                const int r = calls().convertHexPreset(model, image, edf, link, main_);
                if (r != 0)
                    common::ui::ShowErrorCode(r, main_);
                else if (dropReplacedJobFiles(*jobs_, edf, old) && finish(model, edf, main_))
                    deleteLayoutFiles(edf);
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
        const QString file = st.JobOpen ? qpath(orvik::ChangeFileExt(st.EdfIniPath, ".pnt")) : qpath(st.ProgramIni);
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
    const QString temp = common::MakeTempFile({}, false, &error);
    if (temp.isEmpty()) {
        DialogService::error(main_, common::ui::ErrorBoxCaption(), error);
        return;
    }
    const QString list = qpath(orvik::ChangeFileExt(bytes(temp), ".seb"));
    QFile::remove(list);
    QFile::rename(temp, list);
    QFile out(list);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QFile::remove(temp);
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
    QFile::remove(list);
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

void CommCommands::ALoc_CommSetExecute() { calls().setCommPort(settings(), orvik::jobState().ModelCode, main_); }
void CommCommands::ALoc_TerminalAdrsExecute() { calls().setID(settings(), main_); }
void CommCommands::ALoc_ModemExecute() { calls().setModem(settings(), main_); }
void CommCommands::ALoc_OptionExecute() { calls().setOption(settings(), main_); }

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
            sent(step.tally());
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
            sent(step.tally());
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
    const QString temp = common::MakeTempFile({}, false, &error);
    if (temp.isEmpty() || !common::ReplaceFileAtomic(temp, data, common::kModePrivate, &error)) {
        if (!temp.isEmpty())
            QFile::remove(temp);
        DialogService::error(main_, common::ui::ErrorBoxCaption(), error);
        return;
    }
    r = calls().putPreset(1, model, temp, settings(), main_);
    QFile::remove(temp);
    if (showResult(r, main_))
        sent(tally);
}

// ---- Update EDF ---------------------------------------------------------------------

void CommCommands::CvEdfFileClick()
{
    const QString source =
        DialogService::openFileName(main_, QString(), startFolder("OpenDialog", "File_Cvt_Edf"), edfFilter());
    if (source.isEmpty())
        return;
    QString output = DialogService::saveFileName(main_, QString(), startFolder("SaveDialog", "File_Cvt_Edf"), edfFilter());
    if (output.isEmpty()) {
        storeFolder("OpenDialog", "File_Cvt_Edf", source);
        return;
    }
    output = withExt(output, ".edf");
    // Neither a site file nor a job another orvik holds is replaced; the
    // output's lock is held until the output is written.
    if (jobs_->refuseSiteFile(output))
        return;
    Replacing target(*jobs_);
    bool refused = false;
    target.lock = jobs_->holdJobToReplace(output, refused);
    if (refused)
        return;
    const int newModel = jobs_->SelectModel();
    if (newModel <= 0)
        return;
    // The new model's parameters come from its own file; the open job's stay.
    const std::string newPara = bytes(jobs_->ParaFileName(newModel));
    const std::string new1213 = orvik::GetParaTextFrom(newPara, 1213);
    const std::string new1214 = orvik::GetParaTextFrom(newPara, 1214);
    const QString templ = jobs_->InitDataFileFor(newModel);
    if (templ.isEmpty() || !QFile::exists(templ))
        return;
    // Cancel at the open job's question leaves it open and nothing written:
    // the output may be that job.
    jobs_->AFile_CloseExecute();
    if (jobs_->JobOpen())
        return;

    orvik::JobState& st = orvik::jobState();
    int oldModel = 0;
    orvik::ReadEDFStatus(oldModel, bytes(source));
    const std::string oldPara = bytes(jobs_->ParaFileName(oldModel));
    st.KeepButtonSize = orvik::KeepButtonSizeRule(orvik::GetParaTextFrom(oldPara, 1213), new1213,
                                                  orvik::GetParaTextFrom(oldPara, 1214), new1214,
                                                  orvik::GetParaTextFrom(oldPara, 1220), st.KeepButtonSize);
    std::string sourceBytes;
    if (!common::ReadFileBytes(source, sourceBytes)) {
        common::ui::ShowErrorCode(46, main_);
        return;
    }
    std::vector<std::string> merged;
    if (oldModel != newModel) {
        std::string templBytes;
        common::ReadFileBytes(templ, templBytes);
        auto lines = [](const std::string& b) {
            std::vector<std::string> out;
            for (std::string_view l : orvik::SplitLines(b, true))
                out.emplace_back(l);
            return out;
        };
        try {
            merged = orvik::MergeEdfUpdate(lines(templBytes), lines(sourceBytes), st.KeepButtonSize);
        } catch (const std::exception&) {
            common::ui::ShowErrorCode(50, main_);
            return;
        }
    }
    // The original is kept before the output may replace it.
    const QString backup = qpath(orvik::ChangeFileExt(bytes(source), ".~oe"));
    if (!common::ReplaceFileAtomic(backup, sourceBytes)) {
        // Without the backup the output may not replace the original.
        common::ui::ShowErrorCode(46, main_);
        return;
    }
    // A job the output replaces goes whole: its pending edits, send list and
    // previous version would be laid over the new data. The source copied
    // onto itself replaces nothing.
    const bool unchanged = oldModel == newModel
                           && QFileInfo(output).canonicalFilePath() == QFileInfo(source).canonicalFilePath();
    if (QFileInfo::exists(output) && !unchanged && !jobs_->removeReplacedJobFiles(output))
        return;
    bool written = true;
    if (oldModel == newModel) {
        written = common::ReplaceFileAtomic(output, sourceBytes);
    } else {
        try {
            std::vector<std::string_view> views(merged.begin(), merged.end());
            orvik::WriteEdfFile(bytes(output), views, newModel);
        } catch (const std::exception&) {
            written = false;
        }
    }
    if (!written) {
        common::ui::ShowErrorCode(46, main_);
        return;
    }
    DialogService::message(main_, QMessageBox::Warning, QFileInfo(output).fileName(),
                           text(10, 1, 178, "Update EDF was completed."), QMessageBox::Ok);
    storeFolder("SaveDialog", "File_Cvt_Edf", output);
    storeFolder("OpenDialog", "File_Cvt_Edf", source);
}

}  // namespace job
