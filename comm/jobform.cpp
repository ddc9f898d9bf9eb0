#include "comm/jobform.h"

#include "comm/hooks.h"
#include "comm/hostwindow.h"
#include "comm/link/comdiag.h"
#include "comm/link/linkwindow.h"
#include "comm/services.h"
#include "comm/varrow.h"
#include "common/filelayer.h"
#include "common/ui/errorbox.h"
#include "common/wait.h"

#include <QFile>
#include <QMetaObject>
#include <QPushButton>
#include <QTabWidget>

namespace varrow {

TForm1 *Form1 = nullptr;

namespace {

unsigned &transferPause()
{
    static unsigned ms = 1500;
    return ms;
}

} // namespace

TForm1::Steps TForm1::defaultSteps()
{
    TForm1::Steps steps;
    steps.convert = [](int32_t model, const QString &edf, const QString &sendFile, const QString &subFile,
                       const QString &settings, intptr_t host) {
        return ecr_Convert_Preset_SendData(model, QFile::encodeName(edf).constData(), QFile::encodeName(sendFile).constData(),
                                           QFile::encodeName(subFile).constData(), QFile::encodeName(settings).constData(), host);
    };
    steps.command = [](int32_t port, int32_t model, char letter, int32_t sub, const QString &dataFile, const QString &settings,
                       intptr_t host) {
        return cmEcrCom(port, model, letter, sub, QFile::encodeName(dataFile).constData(), QFile::encodeName(settings).constData(),
                        host);
    };
    steps.convertHex = [](int32_t model, const QString &dataFile, const QString &edf, const QString &settings, intptr_t host) {
        return ecr_Convert_Hex_Preset(model, QFile::encodeName(dataFile).constData(), QFile::encodeName(edf).constData(),
                                      QFile::encodeName(settings).constData(), host);
    };
    return steps;
}

void TForm1::setTransferPause(unsigned ms) { transferPause() = ms; }

TForm1::TForm1(int jobNo, QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), JobNo(jobNo), steps_(defaultSteps())
{
    setObjectName(QStringLiteral("Form1"));
    // Never seen (it is one pixel and runs the job's windows), yet a screen
    // reader meets it: it is named by its job.
    const int item = jobNo == 2 || jobNo == 4 ? 15 : jobNo == 6 ? 21 : 13;
    setWindowTitle(formText(1, 3, item));
    setAccessibleName(windowTitle());
    FormCreate();
}

void TForm1::FormCreate()
{
    Busy = false;
    resize(1, 1);
}

void TForm1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The job starts after show() has returned, and the form closes itself after it.
    QMetaObject::invokeMethod(this, &TForm1::runJob, Qt::QueuedConnection);
}

void TForm1::runJob()
{
    repaint();
    try {
        StJob();
    } catch (...) {
        if (JobResult == 0)
            JobResult = VARROW_CONVERT_UNFINISHED;
    }
    QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
}

void TForm1::StJob()
{
    switch (JobNo) {
    case 1: PutEdfPresetJob(); break;
    case 2: putFlashJob(*this); break;
    case 3: PutPresetJob(); break;
    case 4: putPrbFlashJob(*this); break;
    case 5: PutMacAddJob(); break;
    case 6: PutBmpFileJob(); break;
    default: break;
    }
}

void TForm1::startJob()
{
    resize(0, 0);
    Busy = true;
}

void TForm1::PutEdfPresetJob()
{
    if (Busy)
        return;
    startJob();
    // The sub file A, its companion D and the send file B.
    const QString subFile = makeTempFile();
    const QString sendFile = makeTempFile();
    if (subFile.isEmpty() || sendFile.isEmpty()) {
        // No work files: nothing is made or sent.
        for (const QString &file : {subFile, sendFile})
            if (!file.isEmpty())
                common::RemoveWorkFile(file);
        JobResult = VARROW_RECEIVE_FILE_MISSING;
        return;
    }
    const QString companion = companionName(subFile);
    if (!QFile::exists(companion)) {
        QFile create(companion);
        create.open(QIODevice::WriteOnly);
    }
    bool taken = false;  // a file went to the register whole
    auto transfer = [&](int sub, const QString &file, bool pause) {
        common::ui::TakeAbortAfterJob();
        int32_t rc = steps_.command(Port, ModelCode, 'S', sub, file, SettingsPath, HostWnd);
        taken = taken || rc == VARROW_OK;
        // Abort clicked as the transfer's window closed, or in the pause after
        // it, stops the transfers still to come. After the last one it is left
        // for the command that runs this send to stop what it does next.
        if (rc == VARROW_OK && pause) {
            if (common::ui::TakeAbortAfterJob())
                rc = VARROW_ABORT;
            else
                rc = pauseBetweenTransfers();
        }
        return rc == VARROW_NO_DATA ? VARROW_OK : rc;
    };
    int32_t rc = steps_.convert(ModelCode, DataPath, sendFile, subFile, SettingsPath, HostWnd);
    if (rc == VARROW_OK)
        rc = transfer(90, subFile, true);
    if (rc == VARROW_OK)
        rc = transfer(91, companion, true);
    if (rc == VARROW_OK)
        rc = transfer(99, sendFile, false);
    // Stopped after a file went, whatever stopped it: the register holds it
    // without the rest.
    if (rc != VARROW_OK && taken)
        common::ui::NotePartialSend();
    for (const QString &file : {subFile, companion, sendFile})
        if (!file.isEmpty())
            common::RemoveWorkFile(file);
    JobResult = rc;
}

int32_t TForm1::pauseBetweenTransfers()
{
    const unsigned ms = transferPause();
    if (ms == 0)
        return VARROW_OK;
    // The register takes its time over a file before the next: the pause shows
    // in a job window of its own, whose Abort ends the send.
    HostWindowScope scope(HostWnd);
    link::TComDiag pause(SettingsPath);
    link::LinkWindow window(&pause);
    pause.SetStatus2(formText(1, 3, 13));
    window.DtlBtn->setEnabled(false);
    window.PageControl1->hide();
    window.setJob([&pause, ms] { pause.PauseUnlessAborted(int(ms)); });
    execOwned(window);
    return pause.Status == VARROW_ABORT ? VARROW_ABORT : VARROW_OK;
}

void TForm1::sendWithLetter(char letter)
{
    if (Busy)
        return;
    startJob();
    JobResult = steps_.command(Port, ModelCode, letter, 90, DataPath, SettingsPath, HostWnd);
}

void TForm1::PutPresetJob() { sendWithLetter('S'); }
void TForm1::PutMacAddJob() { sendWithLetter('M'); }
void TForm1::PutBmpFileJob() { sendWithLetter('B'); }

namespace {

// The converted job (edf) written over outFile; 30 when that cannot be done,
// as for a conversion that cannot write its job file.
int32_t placeConvertedJob(const QString &edf, const QString &outFile)
{
    std::string job;
    if (!common::ReadFileBytes(edf, job))
        return VARROW_CONVERT_UNFINISHED;
    QString fault;
    if (common::ReplaceFileAtomic(outFile, job, common::kModeShared, &fault))
        return VARROW_OK;
    keepReceivedData(outFile, job, fault);
    return VARROW_CONVERT_UNFINISHED;
}

} // namespace

int32_t receivePreset(int32_t port, int32_t model, int32_t sub, const QString &outFile, const QString &settings, intptr_t host,
                      bool raw, const TForm1::Steps &steps)
{
    if (raw)
        return steps.command(port, model, 'Q', sub, outFile, settings, host);
    // The register's data and the job converted from them are work files
    // until the job is written whole: a job file that cannot be written then
    // loses neither (the job is kept in another file).
    const QString temp = makeTempFile();
    if (temp.isEmpty())
        return VARROW_RECEIVE_FILE_MISSING;
    int32_t rc = steps.command(port, model, 'Q', sub, temp, settings, host);
    QString edf;
    if (rc == VARROW_OK) {
        edf = makeTempFile();
        rc = edf.isEmpty() ? VARROW_RECEIVE_FILE_MISSING : steps.convertHex(model, temp, edf, settings, host);
    }
    if (rc == VARROW_OK)
        rc = placeConvertedJob(edf, outFile);
    for (const QString &file : {temp, edf})
        if (!file.isEmpty())
            common::RemoveWorkFile(file);
    return rc;
}

int32_t runJobForm(int jobNo, int port, int model, const QString &settings, const QString &data, intptr_t host,
                   const TForm1::Steps *steps)
{
    HostWindowScope scope(host);
    TForm1 form(jobNo);
    if (steps)
        form.setSteps(*steps);
    form.Port = port;
    form.ModelCode = model;
    form.SettingsPath = settings;
    form.DataPath = data;
    form.HostWnd = host;
    struct Current {
        TForm1 *previous = Form1;
        ~Current() { Form1 = previous; }
    } current;
    Form1 = &form;
    execOwned(form);
    return form.JobResult;
}

} // namespace varrow
