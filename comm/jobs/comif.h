// TComIF: the job window's link. cmEcrCom fills its link state, shows the link
// window, and the window runs RunShown(): modem, ComJob, modem hang-up.
#pragma once

#include "comm/jobs/comsteps.h"

namespace common {
class IniDocument;
}

namespace varrow::jobs {

// Job numbers of the command letters; 0 for a letter that starts no job.
int JobNumberOf(char letter);

// The link settings of a settings file's [Ports] section: the PC server, branch,
// machine and whether the job goes by FTP; ReadFtpSettings adds the register's FTP
// address, port, mode and login ([TerminalAddress]).
void ReadPortsSettings(link::TComDiag &job, const common::IniDocument &ini);
void ReadFtpSettings(link::TComDiag &job, const common::IniDocument &ini);

class TComIF : public TComSteps {
    Q_OBJECT
public:
    explicit TComIF(const QString &settingsPath = QString(), QObject *parent = nullptr);

    // What runs once the window is visible: the modem when the settings ask for
    // one, the job when it connected, then the hang-up. Status is the outcome.
    void RunShown();
    // The dispatch loop: one job entry by JobNo.
    void ComJob();

    // Job entries.
    void GetReport();
    void DataSend();
    void DataReceive();
    void FlashDownload();
    void ClearRequest();
    void FlashUpdate();
    void HobrinCheck();
    void DateSet();
    void BmpSend();

private:
    enum class Show { Sending, Receiving, Gauge };
    // Status texts, animation or gauge of an entry; Tries := 3.
    void prepare(int captionItem, int activityItem, Show show, int gaugeMaximum = 0);
    // Status 32 and Finished when the data file is missing.
    bool dataFileMissing();
};

} // namespace varrow::jobs
