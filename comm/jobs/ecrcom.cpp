// cmEcrCom's body: a command letter becomes one register job in the link window.
#include "comm/hooks.h"
#include "comm/hostwindow.h"
#include "comm/jobs/comif.h"
#include "comm/link/linkwindow.h"
#include "comm/varrow.h"
#include "common/inifile.h"
#include "common/ui/errorbox.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

namespace varrow {

namespace {

bool needsDataFile(char letter) { return letter == 'B' || letter == 'G' || letter == 'O' || letter == 'S'; }

QString text(const common::IniDocument &ini, const char *section, const char *key, const char *def)
{
    return QString::fromLocal8Bit(ini.readString(section, key, def));
}

int machineNumber(const common::IniDocument &ini)
{
    bool ok = false;
    const int value = QByteArray::fromStdString(ini.readString("Ports", "MachineNo", "1")).trimmed().toInt(&ok);
    return ok ? value : 1;
}

// Shows the link window modally; the job runs once it is visible, and then
// (serial line) the port closes, a connected modem hanging up, while the window
// still shows: every wait of the job is one of the window's, and no command of
// the host runs in the middle of it. An exception of the job stops at the event
// loop; the job then counts as not finished.
void showJobWindow(jobs::TComIF &job, const std::function<void()> &afterJob = {})
{
    link::LinkWindow window(&job);
    window.DtlBtn->setEnabled(false);
    window.PageControl1->hide();
    bool failed = false;
    int ended = VARROW_ABORT;  // the job's result as the job itself ended
    window.setJob([&job, &failed, &ended, &afterJob] {
        try {
            job.RunShown();
            ended = job.Status;
        } catch (...) {
            failed = true;
        }
        if (afterJob)
            afterJob();
    });
    execOwned(window);
    if (failed)
        job.Status = VARROW_CONVERT_UNFINISHED;
    // Abort clicked once the job itself had ended (while the modem hung up, the port
    // rested or the window closed): the job's data went whole, and the click stops
    // what the caller runs next instead.
    if (!failed && ended == VARROW_OK && (job.Status == VARROW_ABORT || job.AbortClicked())) {
        job.Status = VARROW_OK;
        common::ui::NoteAbortAfterJob();
    }
}

} // namespace

namespace jobs {

void ReadPortsSettings(link::TComDiag &job, const common::IniDocument &ini)
{
    job.UsePcServer = ini.readString("Ports", "PCServer", "0") == "1";
    job.PcHost = text(ini, "Ports", "HOST", "0.0.0.0");
    job.PcUserName = text(ini, "Ports", "UserName", "");
    job.PcPassword = text(ini, "Ports", "Password", "");
    job.BranchNo = text(ini, "Ports", "BranchNo", "1");
    job.MachineNo = machineNumber(ini);
    job.UseFtp = ini.readString("Ports", "FTP", "0") == "1";
}

void ReadFtpSettings(link::TComDiag &job, const common::IniDocument &ini)
{
    job.PortNo = text(ini, "Ports", "PortNo", "21");
    job.Passive = ini.readString("Ports", "PASV Mode", "0") == "1";
    job.IPAddress = text(ini, "Ports", "IPAddress", "0.0.0.0");
    job.BranchNo = text(ini, "Ports", "BranchNo", "1");
    job.MachineNo = machineNumber(ini);
    job.ID1 = QByteArray::fromStdString(ini.readString("TerminalAddress", "ID1", "A"));
    job.ID2 = QByteArray::fromStdString(ini.readString("TerminalAddress", "ID2", ""));
}

} // namespace jobs

int32_t runEcrCommand(int32_t port, int32_t model, int32_t command, int32_t sub, const QString &dataFile,
                      const QString &settingsFile, intptr_t host)
{
    const char letter = char(command & 0xFF);
    const int jobNo = jobs::JobNumberOf(letter);
    if (jobNo == 0)
        return VARROW_OK;
    // Paths are used whole, however long.
    const QString &data = dataFile;
    const QString &settings = settingsFile;
    if (needsDataFile(letter)) {
        const QFileInfo info(data);
        if (!info.isFile())
            return VARROW_SEND_FILE_MISSING;
        if (info.size() == 0)
            return VARROW_NO_DATA;
    }
    // The arguments hold: now the job needs the application and the caller's window.
    HostWindowScope scope(host);
    if (!ensureApplication())
        return offApplicationThread() ? VARROW_PORT_OPEN : VARROW_CONVERT_UNFINISHED;

    jobs::TComIF job(settings);
    job.Status = VARROW_ABORT;
    job.UseFtp = false;
    job.JobNo = jobNo;
    job.Command = letter;
    job.SubCode = sub;
    job.DataPath = data;
    job.MachineNo = port;
    job.ModelCode = model;

    common::IniDocument ini;
    ini.load(settings);
    jobs::ReadPortsSettings(job, ini);

    if ((!job.UseFtp && !job.UsePcServer) || !link::IsLargeRegister(model)) {
        if (!job.PortOpen())
            return job.Status;
        // Closed in the window; here only when the window never ran its job.
        struct ClosePort {
            jobs::TComIF &job;
            bool closed = false;
            ~ClosePort()
            {
                if (!closed)
                    job.PortClose();
            }
        } closePort{job};
        showJobWindow(job, [&closePort] {
            closePort.closed = true;
            closePort.job.PortClose();
        });
    } else {
        jobs::ReadFtpSettings(job, ini);
        showJobWindow(job);
    }
    return job.Status;
}

} // namespace varrow
