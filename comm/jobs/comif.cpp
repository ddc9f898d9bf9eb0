// The job window's dispatch and its job entries.
#include "comm/jobs/comif.h"

#include "comm/varrow.h"
#include "common/filelayer.h"
#include "common/texttable.h"

#include <QFile>
#include <QFileInfo>

namespace varrow::jobs {

namespace {

struct LetterJob {
    char letter;
    int jobNo;
};

// 'I' dials the modem and does nothing more (job 1 has no entry).
constexpr LetterJob kLetterJobs[] = {
    {'I', 1}, {'F', 2}, {'X', 2}, {'Z', 2}, {'M', 3}, {'S', 3}, {'D', 4}, {'Q', 4},
    {'G', 6}, {'C', 7}, {'O', 8}, {'N', 9}, {'T', 10}, {'B', 11},
};

QString jobText(int item) { return common::FormText(1, 3, item); }

} // namespace

int JobNumberOf(char letter)
{
    for (const LetterJob &entry : kLetterJobs)
        if (entry.letter == letter)
            return entry.jobNo;
    return 0;
}

TComIF::TComIF(const QString &settingsPath, QObject *parent) : TComSteps(settingsPath, parent) {}

void TComIF::RunShown()
{
    const int kept = Status;
    // An Abort clicked before the job began ends it here, before the modem dials.
    ClearStatus();
    if (Status == 0)
        ConnectModem();
    if (Status == 0) {
        Status = kept;
        ComJob();
    }
    const int result = Status;
    DisConnectModem();
    // Abort clicked while the modem hangs up: the job's data all went, so the job
    // keeps its result; the click stays for what the caller runs next.
    if (result == 0 && Status == link::status::Abort)
        Status = 0;
}

void TComIF::ComJob()
{
    Finished = false;
    ClearStatus();
    while (!Finished && Status == 0) {
        ProcessMessages();
        switch (JobNo) {
        case 2:
        case 5: GetReport(); break;
        case 3: DataSend(); break;
        case 4: DataReceive(); break;
        case 6: FlashDownload(); break;
        case 7: ClearRequest(); break;
        case 8: FlashUpdate(); break;
        case 9: HobrinCheck(); break;
        case 10: DateSet(); break;
        case 11: BmpSend(); break;
        default: Finished = true; break;
        }
    }
}

void TComIF::prepare(int captionItem, int activityItem, Show show, int gaugeMaximum)
{
    SetStatus2(jobText(captionItem));
    BlinkText1 = jobText(2);
    BlinkText2 = jobText(activityItem);
    if (show == Show::Gauge)
        ShowGauge(gaugeMaximum);
    else
        ShowAnimation(show == Show::Receiving ? 151 : 150);
    Tries = 3;
    ProcessMessages();
}

bool TComIF::dataFileMissing()
{
    if (QFileInfo(DataPath).isFile())
        return false;
    Status = VARROW_SEND_FILE_MISSING;
    Finished = true;
    return true;
}

void TComIF::GetReport()
{
    prepare(12, 4, Show::Receiving);
    const bool byFtp = ReportByFtp();
    if (!byFtp && QFileInfo::exists(DataPath)) {
        QFile file(DataPath);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    // A report that did not come whole is removed by the receive itself (once:
    // its name may be another program's file a moment later).
    CtReportReceive();
    Finished = true;
}

void TComIF::DataSend()
{
    prepare(13, 3, Show::Gauge, common::CountFileLines(DataPath));
    if (dataFileMissing())
        return;
    CtDataSend();
    Finished = true;
}

void TComIF::DataReceive()
{
    prepare(14, 4, Show::Receiving);
    CtDataReceive();
    // 31: the data went to no file, and the user's file was never touched.
    if (Status != 0 && Status != VARROW_RECEIVE_FILE_MISSING)
        common::RemoveWorkFile(DataPath);
    Finished = true;
}

void TComIF::FlashDownload()
{
    prepare(15, 3, Show::Gauge, common::CountFileLines(DataPath));
    if (dataFileMissing())
        return;
    CtFlashDataSend();
    Finished = true;
}

void TComIF::ClearRequest()
{
    prepare(17, 3, Show::Sending);
    if (link::IsLargeRegister(ModelCode))
        CtClearRequest();
    Finished = true;
}

void TComIF::FlashUpdate()
{
    prepare(18, 3, Show::Gauge, int(QFileInfo(DataPath).size()));
    if (dataFileMissing())
        return;
    // The serial flash update speaks the classic enquiry, selection and checks.
    const int model = ModelCode;
    ModelCode = 0;
    CtFlashUpdate();
    ModelCode = model;
}

void TComIF::HobrinCheck()
{
    // The adapter check applies only to a register behind a network adapter,
    // which a job of cmEcrCom never addresses.
    prepare(19, 3, Show::Sending);
    Finished = true;
}

void TComIF::DateSet()
{
    prepare(20, 3, Show::Sending);
    CtDateSet();
}

void TComIF::BmpSend()
{
    prepare(21, 3, Show::Sending);
    CtBmpSend();
    Finished = true;
}

} // namespace varrow::jobs
