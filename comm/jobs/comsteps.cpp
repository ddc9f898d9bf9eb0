// The register job steps: clear request, data send, report and data receive,
// flash update and date set, over the serial link.
#include "comm/jobs/comsteps.h"

#include "comm/services.h"
#include "comm/varrow.h"
#include "common/filelayer.h"
#include "common/texttable.h"
#include "common/ui/errorbox.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>

#include <string>
#include <vector>

namespace varrow::jobs {

using namespace varrow::link;

namespace {

constexpr int kMorvBlockLimit = 500;  // characters of lines in one classic data frame
constexpr int kKelvBlockLimit = 230;  // the same for the large-register series
constexpr int kFlashBlockSize = 1024;

QString jobText(int item) { return common::FormText(1, 3, item); }

// A CR that no LF follows in the frame gets one after it.
void addByte(QByteArray &text, const QByteArray &frame, int i)
{
    const char c = frame[i];
    text += c;
    if (c == CR && (i + 1 >= frame.size() || frame[i + 1] != LF))
        text += LF;
}

} // namespace

JobTimings &jobTimings()
{
    static JobTimings timings;
    return timings;
}

// ---- report reformatting ----

QByteArray ReformatReportMorv(const QByteArray &text, char command, int subCode)
{
    if ((command != 'X' && command != 'Z') || subCode != 79 || text.isEmpty())
        return text;
    QByteArray key;
    if (text[0] == '6') {
        key += text[0];
        if (text.size() > 1)
            key += text[1];
        if (text.size() > 4)
            key += text[4];
    } else if (text[0] == 'E') {
        key += text[0];
        if (text.size() > 3)
            key += text[3];
    }
    if (key == "60/" || key == "61/" || key == "E/")
        return text;
    QByteArray out(1, ' ');
    out.reserve(text.size() * 2);
    for (int i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == LF && i != text.size() - 1)
            out += ' ';
    }
    return out;
}

QByteArray ReformatReportKelv(const QByteArray &text, char command, int subCode)
{
    if ((command != 'X' && command != 'Z') || subCode != 99 || text.isEmpty())
        return text;
    if (text.contains("D1,") || text.startsWith("E1,"))
        return text;
    QByteArray out;
    int from = 0;
    if (text.contains("X99") || text.contains("Z99")) {
        const int at = int(text.indexOf("99"));
        out = text.left(at + 2) + ' ';
        from = at + 2;
    } else {
        out = " ";
    }
    const int n = int(text.size());
    for (int i = from; i < n; ++i) {
        out += text[i];
        if (text[i] != LF || i == n - 1)
            continue;
        const bool entryLine = text[i + 1] == 'E' && ((i + 2 < n && text[i + 2] == '1') || (i + 3 < n && text[i + 3] == ','));
        if (!entryLine)
            out += ' ';
    }
    return out;
}

// ---- the steps ----

TComSteps::TComSteps(const QString &settingsPath, QObject *parent) : TComMod(settingsPath, parent)
{
    ReceiveTimeout = jobTimings().receiveTimeout;
}

int TComSteps::AnswerTimeout() const
{
    const int ms = jobTimings().answerTimeout;
    return ms > 0 ? ms : TComMod::AnswerTimeout();
}

void TComSteps::Pause(int ms) { PauseUnlessAborted(ms); }

// Up to Tries attempts, each from status 0, until one succeeds or finishes the
// step; a pause between them, which Abort cuts short and ends the series.
void TComSteps::retryWhileFailing(const std::function<void()> &attempt)
{
    for (int n = 1; n <= Tries; ++n) {
        if (!ClearStatus())
            break;
        attempt();
        if (Finished || Status == 0)
            break;
        Pause(jobTimings().retryPause);
        if (Aborted())
            break;
    }
}

// ---- clear request ----

void TComSteps::CtClearRequest() { SendSelectionControll(); }

void TComSteps::SendClearRequest()
{
    if (!IsLargeRegister(ModelCode))
        return;
    const char saved = Command;
    Command = 'C';
    CtClearRequest();
    Command = saved;
    Pause(jobTimings().clearPause);
}

// ---- sending ----

void TComSteps::CtDataSend()
{
    if (Finished)
        return;
    retryWhileFailing([this] {
        if (UseFtp || UsePcServer) {
            SendDataFile();
        } else {
            SendEnq(1);
            SendDataFile();
            if (Status == status::Busy)
                SendClearRequest();
            else
                SendEot();
        }
    });
    Finished = true;
}

void TComSteps::SendDataFile()
{
    if (Command == 'M' || IsLargeRegister(ModelCode))
        SendDataFileKelv();
    else if (ConnectType != 0)
        SendDataFileHobrin();
    else
        SendDataFileMorv();
}

void TComSteps::SendDataFileMorv()
{
    if (Status != 0 || !QFileInfo(DataPath).isFile())
        return;
    sendBlocks(false);
}

void TComSteps::SendDataFileKelv()
{
    if (UseFtp || UsePcServer) {
        SendDataFileKelvFtp();
        return;
    }
    if (Status != 0 || !QFileInfo(DataPath).isFile())
        return;
    sendBlocks(true);
}

// The lines of the data file in frames: classic lines end with CR (an empty line
// adds nothing), large-register lines with CR LF; MAC address lines are joined as
// they are. A line longer than the limit goes alone into its frame.
void TComSteps::sendBlocks(bool kelv, bool hobrin)
{
    std::vector<std::string> lines;
    if (!common::ReadTextLines(DataPath, lines, sendTextEnd()))
        return;
    const bool mac = kelv && Command == 'M';
    const int limit = kelv ? kKelvBlockLimit : kMorvBlockLimit;
    FrameParams p = Params();
    size_t next = 0;
    bool first = true;
    // A data frame went on the line: answered or not, the register may have
    // taken it (its answer can be lost or late), and holds it in part then.
    bool taken = false;
    while (next < lines.size() && !Finished && Status == 0) {
        QByteArray block;
        int count = 0;
        while (next < lines.size()) {
            QByteArray line = QByteArray::fromStdString(lines[next]);
            if (!kelv && SubCode == 99)
                line = BatchModBank(p, line, 1);
            if (kelv && !mac)
                line += "\r\n";
            else if (!kelv && !line.isEmpty())
                line += CR;
            if (count > 0 && block.size() + line.size() > limit)
                break;
            block += line;
            ++count;
            ++next;
        }
        const bool last = next >= lines.size();
        p.seqNo = SeqNo;
        QByteArray frame;
        if (mac)
            frame = MakeMacFrameKelv(block);
        else if (kelv)
            frame = MakeDataFrameKelv(p, block, first);
        else if (hobrin)
            frame = MakeDataFrameHobrin(p, block, last);
        else
            frame = MakeDataFrameMorv(p, block, first, last);
        StoreParams(p);
        first = false;
        const int written = FramesWritten;
        SendAndAckChk(frame, '1');
        taken = taken || FramesWritten != written;
        if (Status == 0) {
            AdvanceGauge(count);
            continue;
        }
        // Stopped once data went to the register, whatever stopped it (Abort, no
        // answer, a bad answer, busy): it may hold part of the send.
        if (taken)
            common::ui::NotePartialSend();
        if (Status == status::Abort || Status == status::Timeout || Status == status::CommError
            || (kelv && Status == status::Busy)) {
            if (Aborted())
                WaitMilliseconds(jobTimings().abortPause);
            Finished = true;
        }
    }
}

common::LineEnd TComSteps::sendTextEnd() const
{
    return Command == 'S' && SubCode == 99 ? common::LineEnd::StopAtCtrlZ : common::LineEnd::StopAtEof;
}

// Behind a network adapter: a header frame with the sub-command first (also for an
// empty file), then the classic data frames without their heading.
void TComSteps::SendDataFileHobrin()
{
    if (Status != 0 || !QFileInfo(DataPath).isFile())
        return;
    FrameParams p = Params();
    SendAndAckChk(MakeDataHeaderHobrin(p), '1');
    if (Status == 0) {
        sendBlocks(false, true);
        return;
    }
    if (Status == status::Abort || Status == status::Timeout || Status == status::CommError)
        Finished = true;
}

// ---- receiving ----

void TComSteps::CtReportReceive()
{
    if (IsLargeRegister(ModelCode))
        CtReportReceiveKelv();
    else if (ConnectType != 0)
        CtReportReceiveHobrin();
    else
        CtReportReceiveMorv();
    Finished = true;
    if (Status != 0 && !ReportByFtp())
        common::RemoveWorkFile(DataPath);
}

bool TComSteps::ReportByFtp() const { return IsLargeRegister(ModelCode) && (UseFtp || UsePcServer); }

void TComSteps::CtReportReceiveMorv()
{
    SendClearRequest();
    SendSelectionControll();
    if (Status != 0 || Finished)
        return;
    // The register prepares its data; Abort during the wait ends the step.
    Pause(jobTimings().pollDelay);
    if (Aborted())
        return;
    for (int attempt = 1; attempt <= Tries; ++attempt) {
        if (!ClearStatus())
            break;
        SendString(MakeEnq(0));
        SendPoll_DataRcv();
        if (Finished)
            break;
        Pause(jobTimings().retryPause);
        if (Aborted())
            break;
    }
}

void TComSteps::CtReportReceiveKelv()
{
    if (UseFtp) {
        ReportReceiveKelvFtp();
        return;
    }
    if (UsePcServer) {
        Status = VARROW_FTP_RECEIVE_REFUSED;
        return;
    }
    // The poll enquiry of the family (MakeEnq(0)) is the large-register one here.
    CtReportReceiveMorv();
}

// Behind a network adapter the register sends its data right after the request:
// the report request alone for 'F' and 'E', else the enquiry and the selection.
void TComSteps::CtReportReceiveHobrin()
{
    if (Finished || Status != 0)
        return;
    for (int attempt = 1; attempt <= Tries; ++attempt) {
        if (!ClearStatus())
            break;
        const FrameParams p = Params();
        if (Command == 'F' || Command == 'E') {
            SendString(MakeBcc(MakeSelectionHobrin(p)));
            SendPoll_DataRcv();
        } else {
            SendEnq(1);
            if (Status == 0) {
                SendString(MakeBcc(MakeSelectionHobrin(p)));
                SendPoll_DataRcv();
            }
        }
        if (Finished)
            break;
        Pause(jobTimings().retryPause);
        if (Aborted())
            break;
    }
}

void TComSteps::SendPoll_DataRcv()
{
    if (Finished)
        return;
    {
        QFile empty(DataPath);
        if (!empty.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            receiveFileFailed();
            return;
        }
    }
    for (;;) {
        DataRcv();
        // Abort, a broken exchange or a line whose device went away: nothing more comes.
        if (Status == status::Abort || Status == status::CommError || LineGone) {
            Finished = true;
            return;
        }
        if (Status == status::Timeout)
            return;
        const int r = Check_SaveRcvData();
        // Data that could not be kept is never acknowledged: the register must not
        // take it as delivered (a Z report would clear its totals).
        if (Status == VARROW_RECEIVE_FILE_MISSING)
            return;
        if (r == FrameSaved) {
            Pause(jobTimings().ackDelay);
            SendAck(1);
        } else if (r == FrameEnd) {
            if (Status != status::Timeout)
                Finished = true;
            return;
        } else {
            Pause(jobTimings().ackDelay);
            SendNak();
        }
        PortError = false;
        if (Status == status::Timeout)
            return;
    }
}

int TComSteps::saveFrameMorv(const QByteArray &frame, QByteArray &text)
{
    if (!CheckBccMorv(frame))
        return FrameRefused;
    bool inText = false;
    for (int i = 0; i < frame.size(); ++i) {
        const char c = frame[i];
        if (!inText) {
            if (c == STX) {
                inText = true;
            } else if (c == EOT) {
                if (family() == Family::Hobrin && i + 1 < frame.size()) {
                    if (frame[i + 1] == '"')
                        Status = status::LineBusy;
                    else if (frame[i + 1] == '#')
                        Status = status::Timeout;
                }
                return FrameEnd;
            }
            continue;
        }
        if (c == ETX || c == ETB)
            return FrameSaved;
        addByte(text, frame, i);
    }
    return FrameIncomplete;
}

int TComSteps::saveFrameKelv(const QByteArray &frame, QByteArray &text)
{
    const int stx = int(frame.indexOf(STX));
    if (stx >= 0 && stx + 2 < frame.size()) {
        const int value = HexPairValue(frame[stx + 1], frame[stx + 2]);
        SeqNo = std::uint8_t(value < 0 ? 0 : value);
    }
    if (!CheckBccKelv(frame))
        return FrameRefused;
    if (stx < 0 || stx + 2 >= frame.size())
        return FrameIncomplete;
    int i = stx + 3;
    if (i < frame.size() && frame[i] == EOT)
        return FrameEnd;
    for (; i < frame.size(); ++i) {
        if (frame[i] == ETX)
            return FrameSaved;
        addByte(text, frame, i);
    }
    return FrameIncomplete;
}

int TComSteps::Check_SaveRcvData()
{
    const QByteArray frame = Frame();
    FrameLength = 0;
    if (PortError) {
        PortError = false;
        return FrameRefused;
    }
    if (Finished || Status != 0)
        return FrameIncomplete;
    QByteArray text;
    const bool kelv = family() == Family::Kelv;
    const int r = kelv ? saveFrameKelv(frame, text) : saveFrameMorv(frame, text);
    // Only a whole frame is kept: a refused or cut frame comes again after the NAK.
    if (r != FrameSaved || text.isEmpty())
        return r;
    text = kelv ? ReformatReportKelv(text, Command, SubCode) : ReformatReportMorv(text, Command, SubCode);
    if (!common::AppendFileBytes(DataPath, std::string_view(text.constData(), size_t(text.size())))) {
        receiveFileFailed();
        return FrameRefused;
    }
    return r;
}

void TComSteps::receiveFileFailed()
{
    Status = VARROW_RECEIVE_FILE_MISSING;
    Finished = true;
}

void TComSteps::CtDataReceive()
{
    const QString target = DataPath;
    const QString temp = makeTempFile();
    if (temp.isEmpty()) {
        // Nowhere to receive into: the user's file stays as it is.
        receiveFileFailed();
        return;
    }
    DataPath = temp;
    CtReportReceive();
    // A receive that failed has removed its file already, unless it came by FTP:
    // removed once only, as its name may be another program's file a moment later.
    const bool tempLeft = Status == 0 || ReportByFtp();
    if (Status == 0) {
        SetStatus1(BlinkText1);
        SetStatus2(jobText(22));
        const bool cursor = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
        if (cursor)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        const FrameParams p = Params();
        common::LineWriter out;
        common::LineReader in(DataPath);
        std::string line;
        while (in.readLine(line)) {
            const QByteArray restored = BatchModBank(p, QByteArray::fromStdString(line), 2);
            if (!restored.isEmpty())
                out.writeLine(std::string_view(restored.constData(), size_t(restored.size())));
        }
        // Data that came and cannot go where they were asked for are kept in
        // another file, and said, rather than lost with the transfer.
        QString fault;
        if (!common::ReplaceFileAtomic(target, out.data(), common::kModeShared, &fault)) {
            Status = VARROW_RECEIVE_FILE_MISSING;
            keepReceivedData(target, out.data(), fault);
        }
        if (cursor)
            QApplication::restoreOverrideCursor();
    }
    if (tempLeft)
        common::RemoveWorkFile(DataPath);
    DataPath = target;
}

// ---- flash ----

void TComSteps::CtFlashUpdate()
{
    if (UseFtp || UsePcServer) {
        SendDataFileKelv();
        Finished = true;
        return;
    }
    if (!Finished) {
        retryWhileFailing([this] {
            UseBcc = false;
            SendEnqWTime(1, jobTimings().flashSelectTimeout);
            SendDataWTime(MakeSelection(), jobTimings().flashSelectTimeout);
            if (Status == status::Timeout || Status == status::Abort)
                Finished = true;
            if (!Finished)
                FlashRomSend();
        });
    }
    Finished = true;
}

// The flash image in blocks of 1024 bytes, each a header frame and a data frame.
// A refused block (EOT) ends the transfer with status 4: it cannot progress.
void TComSteps::FlashRomSend()
{
    if (Status != 0)
        return;
    QFile file(DataPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray image = file.readAll();
    file.close();
    int blockNo = 1;
    qsizetype pos = 0;
    // A bad answer (5) sends the frame again; any other failure ends the transfer
    // with its status, so nothing spins on an answer that cannot change.
    auto ends = [this] {
        if (Status == status::Abort)
            WaitMilliseconds(jobTimings().abortPause);
        if (Status != 0 && Status != status::CommError)
            Finished = true;
        return Finished;
    };
    while (pos < image.size() && !Finished) {
        const int length = int(std::min<qsizetype>(kFlashBlockSize, image.size() - pos));
        SendAndAckChk(MakeFlashHeader(blockNo, length), '1');
        if (Status == status::CommError) {
            ClearStatus();
            continue;
        }
        if (ends())
            break;
        SendAndAckChk(MakeFlashData(image.mid(pos, length)), '1');
        if (Status == 0) {
            AdvanceGauge(length);
            pos += length;
            ++blockNo;
        } else if (Status == status::CommError) {
            ClearStatus();
        } else if (ends()) {
            break;
        }
    }
    SendString(MakeEot());
}

void TComSteps::CtFlashDataSend()
{
    if (!Finished) {
        retryWhileFailing([this] {
            if (ConnectType != 0 && !IsLargeRegister(ModelCode))
                FlashSendDataFileHobrin();
        });
    }
    Finished = true;
}

// Flash download behind a network adapter, line by line: the request frame
// (answered '0'), the line's data frame ('1'), the end frame after every attempt.
// A bad answer (5) sends the line again without limit; other failures up to Tries
// times, after which the step ends with that failure.
void TComSteps::FlashSendDataFileHobrin()
{
    if (Status != 0 || !QFileInfo(DataPath).isFile())
        return;
    std::vector<std::string> all;
    if (!common::ReadTextLines(DataPath, all))
        return;
    std::vector<QByteArray> lines;
    for (const std::string &line : all)
        if (!line.empty())
            lines.push_back(QByteArray::fromStdString(line));
    size_t next = 0;
    int retries = 0;
    while (next < lines.size() && !Finished) {
        FrameParams p = Params();
        SendAndAckChk(MakeFlashRequestHobrin(p), '0');
        if (Status == 0)
            SendAndAckChk(MakeFlashDataHobrin(p, lines[next]), '1');
        if (Status == 0) {
            AdvanceGauge(1);
            ++next;
            retries = 0;
        }
        const int outcome = Status;
        if (outcome != status::Abort)
            ClearStatus();
        SendString(MakeEot());
        Pause(jobTimings().flashLinePause);
        if (outcome == status::Abort) {
            Status = status::Abort;
            Finished = true;
            WaitMilliseconds(jobTimings().flashLinePause);
        } else if (outcome != 0 && outcome != status::CommError && ++retries >= Tries) {
            Status = outcome;
            Finished = true;
        }
    }
}

// ---- date and time ----

void TComSteps::CtDateSet()
{
    if (UseFtp || UsePcServer)
        CtDateSetKelv();
    else if (ModelCode == 0)
        CtDateSetMulti();
    else if (IsLargeRegister(ModelCode))
        CtDateSetKelv();
    else if (ConnectType != 0)
        CtDateSetHobrin();
    else
        CtDateSetMorv();
}

void TComSteps::DateTimeSend(int attempt)
{
    // Nothing goes out once Abort is clicked.
    if (Finished || Aborted())
        return;
    SendEnq(1);
    SendData(MakeDateData(attempt));
    SendEot();
    if (Status == status::Abort || Status == status::Timeout || Status == status::Busy)
        Finished = true;
}

// Attempt 0, then attempts 1 to 3 while the register refuses: the classic series
// offers the four date formats in turn; the large register has one.
void TComSteps::CtDateSetMorv()
{
    DateTimeSend(0);
    for (int attempt = 1; attempt <= 3 && !Finished; ++attempt) {
        if (Status == 0)
            continue;
        if (!ClearStatus())
            break;
        Pause(jobTimings().retryPause);
        DateTimeSend(attempt);
    }
    Finished = true;
}

void TComSteps::CtDateSetKelv()
{
    if (UseFtp || UsePcServer) {
        DateSetKelvFtp();
        Finished = true;
        return;
    }
    CtDateSetMorv();
}

void TComSteps::CtDateSetMulti()
{
    const int saved = ModelCode;
    ModelCode = 1;
    CtDateSetMorv();
    ModelCode = 201;
    if (Status == status::Timeout) {
        Finished = false;
        if (ClearStatus()) {
            Pause(jobTimings().dateSeriesPause);
            CtDateSetKelv();
        }
    }
    ModelCode = saved;
    Finished = true;
}

void TComSteps::CtDateSetHobrin() { Finished = true; }

} // namespace varrow::jobs
