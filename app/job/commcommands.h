// The Communications and Network menus of the main window on the road of a
// single-register job and with no job open: each command asks for its file,
// calls the library through the job controller's call table, shows a failure
// in the error box and remembers the dialog's folder in the settings file.
#pragma once

#include "app/core/sendreport.h"
#include "app/core/sendselect.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QWidget;

namespace job {

class JobController;
struct CommCalls;

class CommCommands : public QObject {
    Q_OBJECT
public:
    CommCommands(JobController* jobs, QWidget* mainWindow, QObject* parent = nullptr);

    // Connects the menu actions, looked up by name.
    void wire(const std::function<QAction*(const QString&)>& action);

    void AComm_GetEDFExecute();
    void AComm_SendEDFAllExecute();
    void AComm_GetRAMExecute();
    void AComm_SendRAMExecute();
    void AComm_CvtRamToEdfExecute();
    void AComm_SendSelectBmpExecute();
    void AComm_SetTimeDateExecute();
    void AComm_FlashRomUpdateExecute();
    void AComm_PrbFlashRomUpdateExecute();
    void ALoc_CommSetExecute();
    void ALoc_TerminalAdrsExecute();
    void ALoc_ModemExecute();
    void ALoc_OptionExecute();

    // Partial send: the selection, then an EDF chosen for it.
    void AComm_SendEdfPLUExecute();
    void AComm_SendEdfClerkExecute();
    void AComm_SendEdfGroupExecute();
    void AComm_SendEdfRateExecute();
    void AComm_SendEdfCustomizeExecute();
    void SendSelectEdfData();
    // The customize dialog for an EDF; on OK its categories are sent.
    void Comm_SendEdfCustomize(const QString& edfFile);
    // The selected lines of an EDF to the register (of a site job: every register
    // its own selection, whichever EDF was named).
    void SendEdfListData(const QString& edfFile);
    const orvik::SendSelection& Selection() const { return selection_; }

    // Update EDF: an EDF brought to the layout of a chosen model.
    void CvEdfFileClick();

    // True when the PC server is switched on for the job (else the warning).
    bool CheckUsePcSrver();

signals:
    // What a send or receive of the menu did, once the library reported
    // success; an empty text as each command starts. details: the whole list
    // of what a send left out, when it left out any.
    void reported(const QString& message, const QString& details = QString());

private:
    // The message of a send or receive that ended with 0.
    void done(int item, const char* text);
    // The message of a preset send the register took, naming what it left out.
    void sent(const orvik::SendTally& tally, const QStringList& leftOut = {});

    const CommCalls& calls() const;
    QString settings() const;
    // The model of a file's trailer, or asked when it has none; 0 when cancelled.
    int modelOf(const QString& file);
    // The settings dialogs of a job open read-only would write another
    // orvik's (or another user's) settings file: said, and true.
    bool refuseReadOnlySettings();
    // The "not available in this register" box, with the given icon.
    void refuse(bool asError);
    // Before a send of file (empty: of the open site job), when an open editor
    // of it holds unsaved edits: "Save changes first?". Yes saves the job, No
    // sends the file as it is; false for Cancel or a save that failed.
    bool saveEditsFirst(const QString& file);
    // The file a receive writes, chosen in the save dialog (with ext when the
    // name has none); a folder where it cannot be written is refused, named,
    // and the dialog comes again. Empty when the user cancels.
    QString receiveTarget(const char* key, const QString& filter, const char* ext);

    JobController* jobs_;
    QWidget* main_;
    orvik::SendSelection selection_;
    bool running_ = false;   // a command of the menus runs
};

}  // namespace job
