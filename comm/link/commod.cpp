// Frame senders on the link state: enquiry, acknowledge, end, data and selection.
#include "comm/link/commod.h"

#include "common/inifile.h"

#include <QFileInfo>

namespace varrow::link {

namespace {

// A frame built from the link state; the sequence number the builder moves is kept.
template <typename Build>
QByteArray buildKeepingSeqNo(TComMod &link, Build build)
{
    // The builder works on a copy of the link state, so a sequence number it moves reaches the
    // next frame only through StoreParams.
    FrameParams p = link.Params();
    const QByteArray frame = build(p);
    link.StoreParams(p);
    return frame;
}

} // namespace

TComMod::TComMod(const QString &settingsPath, QObject *parent) : TComDiag(settingsPath, parent) {}

FrameParams TComMod::Params() const
{
    FrameParams p;
    p.modelCode = ModelCode;
    p.connectType = ConnectType;
    p.machineNo = MachineNo;
    p.command = Command;
    p.subCode = SubCode;
    p.useBcc = UseBcc;
    std::string id1, id2;
    // Without an entry in the settings file, ID1 falls back to A and ID2 to an empty text.
    common::IniReadString("TerminalAddress", "ID1", "A", 2, SettingsPath, id1);
    common::IniReadString("TerminalAddress", "ID2", "", 9, SettingsPath, id2);
    p.id1 = QByteArray::fromStdString(id1);
    p.id2 = QByteArray::fromStdString(id2);
    p.jobText = JobText;
    p.separator = Separator;
    p.dataFileSize = DataPath.isEmpty() ? 0 : QFileInfo(DataPath).size();
    p.seqNo = SeqNo;
    return p;
}

QByteArray TComMod::MakeEnq(int flag)
{
    return buildKeepingSeqNo(*this, [flag](FrameParams &p) { return varrow::link::MakeEnq(p, flag); });
}

QByteArray TComMod::MakeAck(int n)
{
    // The parameters are a throwaway copy: unlike MakeEnq or MakeEot, an acknowledge leaves SeqNo
    // as it was.
    FrameParams p = Params();
    return varrow::link::MakeAck(p, n);
}

QByteArray TComMod::MakeNak()
{
    FrameParams p = Params();
    return varrow::link::MakeNak(p);
}

QByteArray TComMod::MakeEot()
{
    return buildKeepingSeqNo(*this, [](FrameParams &p) { return varrow::link::MakeEot(p); });
}

QByteArray TComMod::MakeBcc(const QByteArray &frame) const
{
    QByteArray out = frame;
    varrow::link::MakeBcc(Params(), out);
    return out;
}

QByteArray TComMod::MakeSelection()
{
    return buildKeepingSeqNo(*this, [](FrameParams &p) { return varrow::link::MakeSelection(p); });
}

QByteArray TComMod::MakeDateData(int attempt)
{
    // The clock is read while the frame is built, so a frame built again for a later attempt
    // carries the later time.
    return buildKeepingSeqNo(*this, [attempt](FrameParams &p) {
        return varrow::link::MakeDateData(p, attempt, QDateTime::currentDateTime());
    });
}

// Only CommError is turned into Busy, so a time-out or an Abort keeps its own code.
void TComMod::SendEnq(int flag)
{
    SendAndAckChk(MakeEnq(flag), '0');
    // A register that refuses the enquiry with a single NAK is busy.
    if (Status == status::CommError && RxBuffer[0] == NAK)
        Status = status::Busy;
}

void TComMod::SendEnqWTime(int flag, int timeoutMs)
{
    SendAndAckChkWTime(MakeEnq(flag), '0', timeoutMs);
    if (Status == status::CommError && RxBuffer[0] == NAK)
        Status = status::Busy;
}

void TComMod::SendAck(int n) { SendString(MakeAck(n)); }
void TComMod::SendNak() { SendString(MakeNak()); }
void TComMod::SendEot() { SendString(MakeEot()); }

void TComMod::SendData(const QByteArray &frame) { SendAndAckChk(MakeBcc(frame), '1'); }

void TComMod::SendDataWTime(const QByteArray &frame, int timeoutMs)
{
    SendAndAckChkWTime(MakeBcc(frame), '1', timeoutMs);
}

// The steps run without checks between them: after a failed enquiry the data sender does nothing,
// yet the end frame is still written when clear-to-send is on. A time-out or Abort sets Finished,
// which rules out further attempts; other failures leave it false so that SendSelectionControll
// can try again.
void TComMod::SendSelection()
{
    if (Finished)
        return;
    SendEnq(1);
    SendData(MakeSelection());
    SendEot();
    if (Status == status::Timeout || Status == status::Abort)
        Finished = true;
}

// With Tries at 3, a refused first attempt is followed by a 1000 ms pause, a cleared Status and
// the whole exchange again; if the third fails too, its code stays in Status. Nothing is sent when
// Status or Finished is already set on entry.
void TComMod::SendSelectionControll()
{
    if (Status != 0 || Finished)
        return;
    for (int attempt = 1; attempt <= Tries; ++attempt) {
        if (!ClearStatus())
            return;
        SendSelection();
        if (Finished || Status == 0)
            return;
        PauseUnlessAborted(1000);
        if (Status == status::Abort)
            return;
    }
}

} // namespace varrow::link
