// TComMod: the frame senders on top of the link (TComDiag).
//
// The frames themselves are the pure builders of frames.h; this class fills their
// FrameParams from the link state (the terminal address is read from the settings
// file's [TerminalAddress] section every time an enquiry is built), sends them and
// keeps SeqNo.
//
// Building register jobs on it (a class derived from TComMod holds the Ct... steps):
//  - Fill the job fields (ModelCode, ConnectType, Command, SubCode, MachineNo,
//    DataPath, ...), set Status := 0 and Finished := false, then run a step.
//  - Every sender leaves its outcome in Status (0, 2 Abort, 3 no answer, 4 refused,
//    5 bad answer or check, 11 adapter line busy) and does nothing while Status or
//    Finished is set on entry; SendString still writes when clear-to-send is on.
//  - Selection and date frames go through SendData (which adds the check
//    character); data frames from frames.h carry theirs: send them with
//    SendAndAckChk(frame, '1'). The answer time-out follows the family
//    (AnswerTimeout()); SendAndAckChkWTime/SendEnqWTime take the caller's.
//  - Receiving: DataRcv() waits for one frame (ReceiveTimeout, 30000 ms); the frame
//    is Frame() (RxBuffer, FrameLength bytes); PortError tells of a line error since.
//    Take the Kelv sequence number from the frame into SeqNo before SendAck(1).
//  - Pauses between step attempts: WaitMilliseconds (an event loop, not a sleep);
//    check Status == 2 after each.
//  - Progress: SetStatus2, FlipStatus1 (BlinkText1/BlinkText2), ShowGauge,
//    AdvanceGauge, ShowAnimation (150 sending, 151 receiving); a LinkWindow shows them.
//  - The window: LinkWindow window(&job, host); window.setJob([&] { ... });
//    window.exec(); the job runs once the window is visible, the window closes
//    itself when it returns, and its Abort button calls AbtBtnClick().
//  - The port: PortOpen() before (false: Status 1), ConnectModem() when the job
//    starts, PortClose() after (it hangs up a connected modem).
//
// Tests: tests/link/simulator.h starts the simulated register (tests/link/simreg,
// options in its source's head comment) on a pseudo-terminal; point the link at it
// with VARROW_SERIAL_DEVICES="Com1=<pty>".
#pragma once

#include "comm/link/comdiag.h"

namespace varrow::link {

class TComMod : public TComDiag {
    Q_OBJECT
public:
    explicit TComMod(const QString &settingsPath = QString(), QObject *parent = nullptr);

    // FrameParams from the link state (terminal address from the settings file,
    // data file size from DataPath). After building, StoreParams() keeps SeqNo.
    FrameParams Params() const;
    void StoreParams(const FrameParams &p) { SeqNo = p.seqNo; }

    // Builders on the link state (each keeps SeqNo).
    QByteArray MakeEnq(int flag);
    QByteArray MakeAck(int n);
    QByteArray MakeNak();
    QByteArray MakeEot();
    QByteArray MakeBcc(const QByteArray &frame) const;
    QByteArray MakeSelection();         // Kelv for 200-399, else Morv
    QByteArray MakeDateData(int attempt);

    // Senders.
    void SendEnq(int flag);                       // expects '0'; a one-byte NAK answer gives 4
    void SendEnqWTime(int flag, int timeoutMs);
    void SendAck(int n);                          // written, no answer awaited
    void SendNak();
    void SendEot();
    void SendData(const QByteArray &frame);       // MakeBcc, then expects '1'
    void SendDataWTime(const QByteArray &frame, int timeoutMs);
    void SendSelection();                         // enquiry, selection, end frame
    void SendSelectionControll();                 // SendSelection up to Tries times, 1000 ms apart
};

} // namespace varrow::link
