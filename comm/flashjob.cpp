// The flash jobs of the job form: the update of a register's flash ROM from a
// ".s24" file (its image over the serial link) or a ".prb" file (a large-register
// send), and the conversion of a ".s24" file to ".prb".
#include "comm/flashjob.h"
#include "common/filelayer.h"

#include "comm/flashrom.h"
#include "comm/hooks.h"
#include "comm/hostwindow.h"
#include "comm/jobform.h"
#include "comm/services.h"
#include "comm/varrow.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace varrow {

namespace {

using common::ui::DialogService;

int32_t runFlashConversion(const TForm1 &form, int jobType, int kind, const QString &in, const QString &out)
{
    const QFileInfo info(in);
    if (!info.isFile())
        return VARROW_FILE_MISSING;
    if (info.size() == 0)
        return VARROW_FLASH_FILE_MISSING;
    ConvertRequest request;
    request.jobType = jobType;
    request.modelCode = kind;
    request.settingsPath = form.SettingsPath;
    request.inputPath = in;
    request.outputPath = out;
    request.caption = formText(1, 4, 1);
    request.statusLine1 = formText(1, 4, 2);
    request.statusLine2 = formText(1, 4, 7);
    request.closeBox = jobType != 3;
    return runConverter(request);
}

bool endsWithNoCase(const QString &path, const char *tail) { return path.endsWith(QLatin1String(tail), Qt::CaseInsensitive); }

// The settings of the serial flash update: the job's port and modem, the link fixed
// at 38400 baud, 8 data bits, 2 stop bits, even parity (none through a modem),
// check characters on, terminal address "A". Private: it may hold a password.
QString writeFlashSettings(const QString &jobSettings)
{
    const QString temp = makeTempFile();
    if (temp.isEmpty())
        return temp;
    QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    common::IniDocument job;
    job.load(jobSettings);
    common::IniDocument ini;
    ini.setValue("Ports", "PORT", job.readString("Ports", "PORT", "Com1"));
    ini.setValue("Ports", "BaudRate", "br38400");
    ini.setValue("Ports", "DataLen", "da8");
    ini.setValue("Ports", "Stop", "sb20");
    ini.setValue("Ports", "BCC", "1");
    for (const char *key : {"FTP", "IPAddress", "BranchNo", "MachineNo", "PCServer"})
        ini.setValue("Ports", key, job.readString("Ports", key, "0"));
    ini.setValue("Ports", "Host", job.readString("Ports", "HOST", "0"));
    ini.setValue("Ports", "UserName", job.readString("Ports", "UserName", "0"));
    ini.setValue("Ports", "Password", job.readString("Ports", "Password", "0"));
    ini.setValue("TerminalAddress", "ID1", "A");
    ini.setValue("TerminalAddress", "ID2", "");
    const std::string useModem = job.readString("Modem", "UseModem", "0");
    ini.setValue("Modem", "UseModem", useModem);
    ini.setValue("Ports", "Parity", useModem == "1" ? "paNone" : "paEven");
    ini.setValue("Modem", "TelNo", job.readString("Modem", "TelNo", ""));
    ini.setValue("Modem", "InitModem", job.readString("Modem", "InitModem", ""));
    if (!ini.save(temp)) {
        common::RemoveWorkFile(temp);
        return QString();
    }
    return temp;
}

int32_t command(const TForm1 &form, int model, char letter, int32_t sub, const QString &data, const QString &settings)
{
    return cmEcrCom(form.Port, model, letter, sub, QFile::encodeName(data).constData(),
                    QFile::encodeName(settings).constData(), form.HostWnd);
}

// The ".prb" file to write beside the flash file, or where the user chooses when
// one exists already; empty when the user cancels.
QString prbTarget(const QString &flashFile)
{
    const QFileInfo flash(flashFile);
    const QString target = flash.absolutePath() + QLatin1Char('/') + flash.completeBaseName() + QStringLiteral(".prb");
    if (!QFileInfo::exists(target))
        return target;
    const QString caption = QStringLiteral("Save As");
    const QString text = QDir::toNativeSeparators(target) + QLatin1Char(' ') + formText(1, 5, 17) + QLatin1Char('\n')
                         + formText(1, 5, 18);
    const auto answer = DialogService::message(HostWindowScope::owner(), QMessageBox::Warning, caption, text,
                                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return target;
    if (answer != QMessageBox::No)
        return QString();
    const QString chosen = DialogService::saveFileName(HostWindowScope::owner(), caption, target,
                                                       QStringLiteral("ECR PRB Flash ROM Data File(*.prb)|*.prb"));
    if (chosen.isEmpty())
        return QString();
    const QFileInfo info(chosen);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".prb");
}

} // namespace

int32_t MakeBinFile(const TForm1 &form, const QString &in, const QString &out)
{
    return runFlashConversion(form, 3, 0, in, out);
}

int32_t MakePrbFile(const TForm1 &form, int kind, const QString &in, const QString &out)
{
    return runFlashConversion(form, kind == 1 ? 5 : 6, kind, in, out);
}

void putFlashJob(TForm1 &form)
{
    const QString flash = form.DataPath;
    int32_t rc = VARROW_OK;
    if (endsWithNoCase(flash, ".prb")) {
        // A ".prb" goes as it is, as a large-register send with the job's own settings.
        form.JobResult = command(form, 200, 'S', 90, flash, form.SettingsPath);
        return;
    }
    const QString image = makeTempFile();
    if (image.isEmpty()) {
        form.JobResult = VARROW_RECEIVE_FILE_MISSING;
        return;
    }
    rc = MakeBinFile(form, flash, image);
    const int mode = flash.size() > 8 && endsWithNoCase(flash, ".s24.loc") ? 1 : 0;
    bool confirmed = false;
    uint32_t start = 0;
    if (rc == VARROW_OK) {
        TFlashRom dialog(mode);
        dialog.ImageSize = uint64_t(QFileInfo(image).size());
        confirmed = execQuestion(dialog) == QDialog::Accepted;
        start = dialog.StartAddress;
        form.ModelCode = dialog.ChosenModel;
    }
    if (rc == VARROW_OK && confirmed) {
        const QString settings = writeFlashSettings(form.SettingsPath);
        if (settings.isEmpty()) {
            rc = VARROW_RECEIVE_FILE_MISSING;
        } else {
            rc = command(form, 0, 'O', int32_t(start), image, settings);
            common::RemoveWorkFile(settings);
        }
    }
    common::RemoveWorkFile(image);
    form.JobResult = rc;
}

void putPrbFlashJob(TForm1 &form)
{
    const QString target = prbTarget(form.DataPath);
    if (target.isEmpty()) {
        form.JobResult = VARROW_OK;
        return;
    }
    // The conversion replaces the target whole, so a failed one leaves an
    // existing ".prb" as it was.
    form.JobResult = MakePrbFile(form, form.Port, form.DataPath, target);
}

} // namespace varrow
