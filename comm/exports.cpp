// The 35 C exports of libvarrow.so: argument checks first, then the work inside a
// guard that turns any C++ exception into a result code.
#include "comm/varrow.h"
#include "common/filelayer.h"

#include "comm/comset.h"
#include "comm/hooks.h"
#include "comm/hostwindow.h"
#include "comm/jobform.h"
#include "comm/selmod.h"
#include "comm/services.h"
#include "comm/settingdialogs.h"
#include "common/ui/errorbox.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

using namespace varrow;

namespace {

// Null and empty names are turned away before any path is built, and a folder does not count as a
// file.
bool exists(const char *s) { return s && *s && QFileInfo(argPath(s)).isFile(); }
// Copies the text, so the result does not depend on the caller's buffer; null becomes an empty
// array.
QByteArray bytes(const char *s) { return s ? QByteArray(s) : QByteArray(); }
// Models 200 to 399 take another path for preset data: a different job number when sending and a
// flag set when receiving.
bool largeModel(int32_t model) { return model >= 200 && model <= 399; }

// An EDF whose text ends before its first byte: zero bytes, or the end-of-text
// byte of the trailer first.
bool edfEmpty(const char *s)
{
    QFile file(argPath(s));
    // A file that cannot be opened is not reported as empty; that fault is left to the conversion
    // itself.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char first = 0;
    return file.read(&first, 1) != 1 || first == '\x1A';
}

// An exception must not leave an extern "C" function, as a C caller has no way to catch it. The
// exports with another failure value, such as 0 or an empty text, have a catch of their own
// instead.
template <typename F>
int32_t guarded(F &&work)
{
    try {
        return work();
    } catch (...) {
        return VARROW_CONVERT_UNFINISHED;
    }
}

// Copies at most len bytes of text and a zero into buf. The result is 0 when the
// text is not empty, else 1.
int32_t copyResult(const QByteArray &text, char *buf, int32_t len)
{
    // The callers have already refused a null buf and a negative len. The closing zero comes on
    // top of len, so buf needs len + 1 bytes: with len 8 a longer text writes 8 characters and the
    // zero at buf[8]. A text cut short still returns 0.
    const size_t n = std::min<size_t>(size_t(len), size_t(text.size()));
    std::memcpy(buf, text.constData(), n);
    buf[n] = '\0';
    return text.isEmpty() ? 1 : 0;
}

// The scope is made before the application and the dialog and so outlives the dialog. The exports
// that use this return nothing, so a missing application or an exception just ends the call.
template <typename Dialog, typename... Args>
void runSettingsDialog(intptr_t host, Args &&...args)
{
    try {
        HostWindowScope scope(host);
        if (!ensureApplication())
            return;
        Dialog dialog(nullptr, std::forward<Args>(args)...);
        execQuestion(dialog);
    } catch (...) {
    }
}

// Takes the request by value because it fills in the caption and the first status line. A
// statusLine2 set by the caller stays as it is.
int32_t convertFrame(ConvertRequest request, intptr_t host)
{
    HostWindowScope scope(host);
    if (!ensureApplication())
        return VARROW_CONVERT_UNFINISHED;
    request.caption = formText(1, 4, 1);
    request.statusLine1 = formText(1, 4, 2);
    return runConverter(request);
}

int32_t jobForm(int jobNo, int32_t port, int32_t model, const char *settings, const char *data, intptr_t host)
{
    // When there is no application, the result tells two cases apart: a call from outside the
    // application's thread gives VARROW_PORT_OPEN, any other failure VARROW_CONVERT_UNFINISHED.
    if (!ensureApplication())
        return offApplicationThread() ? VARROW_PORT_OPEN : VARROW_CONVERT_UNFINISHED;
    return runJobForm(jobNo, port, model, argPath(settings), argPath(data), host);
}

// A missing site file, no application and an empty choice look alike to the caller: the text is
// empty, and copyResult makes that a 1.
QByteArray selectSite(const char *site, int32_t kind, int32_t mode, intptr_t host)
{
    if (!exists(site))
        return {};
    HostWindowScope scope(host);
    if (!ensureApplication())
        return {};
    return selectSiteItem(argPath(site), kind, mode, host);
}

} // namespace

extern "C" {

void SetCommPort(const char *settings, int32_t model, intptr_t host) { runSettingsDialog<TComSet>(host, argPath(settings), int(model)); }
void SetID(const char *settings, intptr_t host) { runSettingsDialog<TSetTermAdd>(host, argPath(settings)); }
void SetModem(const char *settings, intptr_t host) { runSettingsDialog<TModemSet>(host, argPath(settings)); }
void SetOption(const char *settings, intptr_t host) { runSettingsDialog<TSetOption>(host, argPath(settings)); }
void SetReportOption(const char *settings, intptr_t host) { runSettingsDialog<TOptionValue>(host, argPath(settings)); }

int32_t Who_Dll(void) { return 2; }

// Like the other exports that go through cmEcrCom, it needs no guard of its own, because cmEcrCom
// has one. The 'T' command takes no data file, hence the empty name.
int32_t ecr_SetDateTime(int32_t port, int32_t model, const char *settings, intptr_t host)
{
    return cmEcrCom(port, model, 'T', 0, "", settings, host);
}

int32_t ecr_Get_RamData(int32_t port, int32_t model, const char *ram_file, const char *settings, intptr_t host)
{
    // Cleared first, so details of an earlier conversion cannot be taken for those of this call.
    common::ui::ClearConversionDetails();
    return cmEcrCom(port, model, 'D', 0, ram_file, settings, host);
}

int32_t ecr_Put_RamData(int32_t port, int32_t model, const char *ram_file, const char *settings, intptr_t host)
{
    // Checked before the command starts, so a missing file gets its own result code.
    if (!exists(ram_file))
        return VARROW_SEND_FILE_MISSING;
    return cmEcrCom(port, model, 'S', 99, ram_file, settings, host);
}

int32_t ecr_Get_PresetData(int32_t port, int32_t model, int32_t sub, const char *out_file, const char *settings, intptr_t host)
{
    common::ui::ClearConversionDetails();
    // The last argument is true for models 200 to 399; ecr_Get_Preset makes the same call with
    // false for every model.
    return guarded([&] { return receivePreset(port, model, sub, argPath(out_file), argPath(settings), host, largeModel(model)); });
}

int32_t ecr_Put_PresetData(int32_t port, int32_t model, const char *data_file, const char *settings, intptr_t host)
{
    common::ui::ClearConversionDetails();
    // Job 3 serves models 200 to 399 and job 1 the others, while ecr_Put_Preset uses job 1
    // whatever the model.
    return guarded([&] { return jobForm(largeModel(model) ? 3 : 1, port, model, settings, data_file, host); });
}

int32_t ecr_Get_Preset(int32_t port, int32_t model, int32_t sub, const char *edf_file, const char *settings, intptr_t host)
{
    common::ui::ClearConversionDetails();
    return guarded([&] { return receivePreset(port, model, sub, argPath(edf_file), argPath(settings), host, false); });
}

int32_t ecr_Put_Preset(int32_t port, int32_t model, const char *edf_file, const char *settings, intptr_t host)
{
    common::ui::ClearConversionDetails();
    return guarded([&] { return jobForm(1, port, model, settings, edf_file, host); });
}

int32_t ecr_Convert_Hex_Preset(int32_t model, const char *data_file, const char *edf_file, const char *settings, intptr_t host)
{
    common::ui::ClearConversionDetails();
    // Stands outside the guard and ahead of convertFrame, so a missing input is reported without
    // making an application or a window.
    if (!exists(data_file))
        return VARROW_RECEIVE_FILE_MISSING;
    return guarded([&] {
        ConvertRequest request;
        request.jobType = 1;
        request.modelCode = model;
        request.settingsPath = argPath(settings);
        request.inputPath = argPath(data_file);
        request.outputPath = argPath(edf_file);
        return convertFrame(request, host);
    });
}

int32_t ecr_Convert_Preset_SendData(int32_t model, const char *edf_file, const char *send_file, const char *sub_file,
                                    const char *settings, intptr_t host)
{
    common::ui::ClearConversionDetails();
    // This has to come before the test for an empty file, since edfEmpty answers false for a file
    // it cannot open.
    if (!exists(edf_file))
        return VARROW_EDF_MISSING;
    if (edfEmpty(edf_file))
        return VARROW_EDF_EMPTY;
    return guarded([&] {
        ConvertRequest request;
        request.jobType = 2;
        request.modelCode = model;
        request.settingsPath = argPath(settings);
        request.inputPath = argPath(edf_file);
        request.outputPath = argPath(send_file);
        request.subPath = argPath(sub_file);
        request.statusLine2 = formText(1, 4, 3);
        return convertFrame(request, host);
    });
}

int32_t ecr_Get_Report(int32_t port, int32_t model, int32_t type, int32_t sub, const char *report_file, const char *settings,
                       intptr_t host)
{
    // Type 1 is X, 2 is Z and 3 is F. The range check must stay ahead of the lookup, which uses
    // type - 1 as its index.
    static const char kLetters[] = {'X', 'Z', 'F'};
    if (type < 1 || type > 3)
        return VARROW_REPORT_TYPE;
    // A report number is 0 to 99: a negative one would put "X-1" on the line.
    if (sub < 0 || sub > 99)
        return VARROW_REPORT_NUMBER;
    return cmEcrCom(port, model, kLetters[type - 1], sub, report_file, settings, host);
}

int32_t ecr_ModelSelect(intptr_t host)
{
    try {
        HostWindowScope scope(host);
        if (!ensureApplication())
            return 0;
        TSelMod dialog;
        // A dialog closed without accepting still returns the model it holds as chosen; 0 is
        // returned when, in addition, nobody could have answered.
        if (execQuestion(dialog) != QDialog::Accepted && nobodyCanAnswer())
            return 0;
        return dialog.chosen().modelCode;
    } catch (...) {
        return 0;
    }
}

int32_t ecr_Get_ParaFileName(int32_t model, char *buf, int32_t len)
{
    // Checked ahead of the try block, because the catch branch writes to buf too. After an
    // exception the caller finds an empty string and gets 1, the same as when no file name was
    // found.
    if (!buf || len < 0)
        return 1;
    try {
        return copyResult(FindParaFile(model), buf, len);
    } catch (...) {
        return copyResult({}, buf, len);
    }
}

int32_t ecr_Get_InitDataFileName(int32_t model, char *buf, int32_t len)
{
    if (!buf || len < 0)
        return 1;
    try {
        return copyResult(FindInitDataFile(model), buf, len);
    } catch (...) {
        return copyResult({}, buf, len);
    }
}

int32_t ecr_Put_FlashRom(int32_t port, const char *flash_file, const char *settings, intptr_t host)
{
    // The flash job gets no model from the caller, so 0 is passed in its place.
    return guarded([&] { return jobForm(2, port, 0, settings, flash_file, host); });
}

int32_t Site_Control(const char *site_file, intptr_t host)
{
    try {
        HostWindowScope scope(host);
        if (!ensureApplication())
            return 0;
        return siteControl(argPath(site_file), host);
    } catch (...) {
        // Here a failure is 0, not one of the result codes that guarded() gives.
        return 0;
    }
}

int32_t Site_Select(const char *site_file, int32_t kind, char *buf, int32_t len, intptr_t host)
{
    if (!buf || len < 0)
        return 1;
    try {
        // Mode 0 here and mode 1 in Site_Select_Section are the one difference between the two
        // exports.
        return copyResult(selectSite(site_file, kind, 0, host), buf, len);
    } catch (...) {
        return copyResult({}, buf, len);
    }
}

int32_t Site_Select_Section(const char *site_file, int32_t kind, char *buf, int32_t len, intptr_t host)
{
    if (!buf || len < 0)
        return 1;
    try {
        return copyResult(selectSite(site_file, kind, 1, host), buf, len);
    } catch (...) {
        return copyResult({}, buf, len);
    }
}

int32_t Site_MultiSelect(const char *site_file, const char *selection_file, intptr_t host)
{
    return guarded([&] {
        HostWindowScope scope(host);
        return siteMultiSelect(argPath(site_file), argPath(selection_file), host);
    });
}

int32_t Site_SetDateTime(const char *site_file, intptr_t host)
{
    if (!exists(site_file))
        return VARROW_FILE_MISSING;
    return guarded([&] {
        // First stores a "T" job for the site file, without append or header, then runs the
        // communication if storing succeeded. The inner export has its own guard, so an exception
        // there arrives as rc and stops the second step.
        int32_t rc = Site_ComJobData_Set(site_file, "T", 0, "", "", "Date && Time Set", 0, 0, host);
        if (rc == VARROW_OK)
            rc = runSiteCommunication(argPath(site_file), host);
        return rc;
    });
}

int32_t Site_Communication(const char *site_file, intptr_t host)
{
    common::ui::ClearConversionDetails();
    if (!exists(site_file))
        return VARROW_FILE_MISSING;
    return guarded([&] { return runSiteCommunication(argPath(site_file), host); });
}

int32_t Site_Communication_JobFile(const char *site_file, const char *job_file, intptr_t host)
{
    common::ui::ClearConversionDetails();
    // Both files must exist, and the result does not tell which one is missing.
    if (!exists(site_file) || !exists(job_file))
        return VARROW_FILE_MISSING;
    return guarded([&] { return runSiteJobFile(argPath(site_file), argPath(job_file), host); });
}

int32_t Site_ComJobData_Set(const char *site_file, const char *command, int32_t sub, const char *text, const char *data_file,
                            const char *caption, int32_t append, int32_t header, intptr_t host)
{
    return guarded([&] {
        // A null command, text or caption becomes an empty one in bytes().
        return siteComJobDataSet(argPath(site_file), bytes(command), sub, bytes(text), argPath(data_file), bytes(caption),
                                 append, header, host);
    });
}

int32_t Site_ComJobData_Clear(const char *site_file, intptr_t host)
{
    return guarded([&] { return siteComJobDataClear(argPath(site_file), host); });
}

int32_t Site_ItemCount(const char *site_file, int32_t kind, intptr_t host)
{
    try {
        return siteItemCount(argPath(site_file), kind, host);
    } catch (...) {
        // An exception gives 0, which the caller cannot tell from a file without items.
        return 0;
    }
}

int32_t Site_ReportLinkSgp(const char *report_file, const char *out_file, const char *site_group_file, intptr_t host)
{
    if (!exists(report_file))
        return VARROW_RECEIVE_FILE_MISSING;
    return guarded([&] {
        ConvertRequest request;
        request.jobType = 4;
        request.modelCode = 0;
        // The site group file travels in the settings field of the request; this conversion has no
        // settings file of its own and uses model 0.
        request.settingsPath = argPath(site_group_file);
        request.inputPath = argPath(report_file);
        request.outputPath = argPath(out_file);
        return convertFrame(request, host);
    });
}

// The date, RAM and report exports all end here, each with its command letter: T, D, S, or X, Z
// and F for reports.
int32_t cmEcrCom(int32_t port, int32_t model, int32_t command, int32_t sub, const char *data_file, const char *settings,
                 intptr_t host)
{
    // The job checks its letter and data file before it makes the application.
    return guarded([&] { return runEcrCommand(port, model, command, sub, argPath(data_file), argPath(settings), host); });
}

int32_t ecr_Prb_FlashRom(int32_t kind, const char *flash_file, const char *settings, intptr_t host)
{
    // The check looks at the name alone, without regard to case, so "ROM.S24" passes; whether the
    // file exists is not tested here.
    if (QFileInfo(argPath(flash_file)).suffix().compare(QLatin1String("s24"), Qt::CaseInsensitive) != 0)
        return VARROW_FLASH_FILE;
    // kind takes the place of the port number in this job, and the model is 0.
    return guarded([&] { return jobForm(4, kind, 0, settings, flash_file, host); });
}

int32_t ecr_Put_MacAdd(int32_t port, int32_t model, const char *data_file, const char *settings, intptr_t host)
{
    return guarded([&] { return jobForm(5, port, model, settings, data_file, host); });
}

// Sends with the caller's settings when site is 0. For any other site a temporary settings file is
// made, used for this one job and removed again.
int32_t Put_BmpFile_To_PC_Server(const char *list_file, const char *settings, int32_t site, int32_t network, intptr_t host)
{
    return guarded([&] {
        HostWindowScope scope(host);
        QString temp;
        QByteArray settingsName = bytes(settings);
        if (site != 0) {
            temp = makePcServerSettings(argPath(settings), site, network);
            // An empty name means the temporary file could not be made, so the job is not started
            // with the wrong settings.
            if (temp.isEmpty())
                return int32_t(VARROW_RECEIVE_FILE_MISSING);
            // jobForm takes its paths as bytes, so the temporary name is encoded back.
            // settingsName holds these bytes until the job has returned.
            settingsName = QFile::encodeName(temp);
        }
        // The destructor removes the file however the lambda is left, by return or by exception,
        // and it runs after jobForm has finished with it. With site 0 the path is empty and the
        // caller's own settings file is not touched.
        struct RemoveTemp {
            QString path;
            ~RemoveTemp()
            {
                if (!path.isEmpty())
                    common::RemoveWorkFile(path);
            }
        } removeTemp{temp};
        // Port 1 and model 200 are fixed for this job; the caller supplies the list file and the
        // settings.
        return jobForm(6, 1, 200, settingsName.constData(), list_file, host);
    });
}

} // extern "C"
