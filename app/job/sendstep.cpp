#include "app/job/sendstep.h"

#include "app/core/corefiles.h"
#include "app/core/jobstate.h"
#include "app/core/merge.h"
#include "comm/varrow.h"
#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/texttable.h"
#include "common/ui/dialogservice.h"
#include "common/ui/errorbox.h"

#include <QFile>
#include <QWidget>

namespace job {

namespace {

using common::ui::DialogService;
using orvik::corefiles::qpath;

QByteArray local(const QString& path) { return QFile::encodeName(path); }

intptr_t handle(QWidget* w) { return w ? intptr_t(w->winId()) : 0; }

}  // namespace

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
    return c;
}

bool AskRetry(QWidget* parent)
{
    const QString caption = common::DecodeText(orvik::jobState().BaseCaption);
    QString text = common::FormText(10, 902, 6);
    if (text.isEmpty())
        text = QStringLiteral("Do you want to retry ?");
    return DialogService::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void SendStep::SendPendingData()
{
    const orvik::JobState& st = orvik::jobState();
    SendBmpToPcServer(qpath(orvik::ChangeFileExt(st.EdfPath, ".seb")));
    SendPresetToEcr();
}

void SendStep::SendBmpToPcServer(const QString& sebFile)
{
    if (sebFile.isEmpty() || !QFile::exists(sebFile))
        return;
    const QString settings = qpath(orvik::jobState().PntPath);
    if (common::IniReadInt("Ports", "PCServer", 0, settings) == 0) {
        QFile::remove(sebFile);
        return;
    }
    for (;;) {
        const int r = calls_.putBmpFile(sebFile, settings, 0, 0, main_);
        if (r == 0) {
            QFile::remove(sebFile);
            return;
        }
        common::ui::ShowErrorCode(r, main_);
        if (r == 2 || !AskRetry(main_))
            return;
    }
}

int SendStep::SendPresetToEcr()
{
    const orvik::JobState& st = orvik::jobState();
    const QString sed = qpath(st.SedPath);
    if (!common::FileHasData(sed))
        return 0;
    const int r = calls_.putPreset(1, st.ModelCode, sed, qpath(st.PntPath), main_);
    if (r == 0)
        QFile::remove(sed);
    else
        common::ui::ShowErrorCode(r, main_);
    return r;
}

}  // namespace job
