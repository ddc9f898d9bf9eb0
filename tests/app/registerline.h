// The main window on a serial line to the simulated register (simreg on a
// pseudo-terminal), sending and receiving through libvarrow.so's own exports,
// on copies of the bundled samples.
#pragma once

#include "editorwindows.h"

#include "../common/askedboxes.h"
#include "common/inifile.h"
#include "simulator.h"

#include <memory>

namespace apptest {

class RegisterLine : public EditorWindows {
protected:
    void TearDown() override
    {
        sim_.reset();
        qunsetenv("VARROW_SERIAL_DEVICES");
        EditorWindows::TearDown();
    }
    // The simulated register of the family on the job's serial port Com1.
    void startRegister(const char *family, const QStringList &more = {})
    {
        sim_.reset();
        sim_ = std::make_unique<linktest::SimRegister>(QStringList{QStringLiteral("--family"), QLatin1String(family)} + more);
        EXPECT_TRUE(sim_->started());
        qputenv("VARROW_SERIAL_DEVICES", "Com1=" + QFile::encodeName(sim_->ptyPath()));
    }
    // The sample open in the main window, its settings file on the serial line
    // to the simulated register of the family.
    orvik::TMainForm *openOnRegister(const char *sample, const char *family, const QStringList &more = {})
    {
        orvik::TMainForm *f = openSample(sample, QStringLiteral("S.EDF"));
        if (!f)
            return nullptr;
        const QString settings = path(QStringLiteral("S.pnt"));
        common::IniWriteString("Ports", "Port", "Com1", settings);
        common::IniWriteString("Ports", "FTP", "0", settings);
        common::IniWriteString("Ports", "PCServer", "0", settings);
        startRegister(family, more);
        return f;
    }
    // Everything the register has been sent so far.
    QByteArray received() const { return sim_->storeFile(QStringLiteral("received.txt")); }
    // A command of the Communications menu on the open job, the file chosen in
    // the (scripted) dialog; the texts of the message boxes it showed.
    QStringList sendFromMenu(orvik::TMainForm &f, const char *action)
    {
        DialogService::setScripted(true);
        DialogService::clearScript();
        DialogService::queueFileName(path(QStringLiteral("S.EDF")));
        f.action(QLatin1String(action))->trigger();
        const QStringList shown = testing_support::AskedBoxTexts();
        DialogService::setScripted(false);
        return shown;
    }
    // Communications > Send ECR Preset Data > All of the open job; the boxes shown.
    QStringList sendAll(orvik::TMainForm &f) { return sendFromMenu(f, "AComm_SendEDFAll"); }

    std::unique_ptr<linktest::SimRegister> sim_;
};

}  // namespace apptest
