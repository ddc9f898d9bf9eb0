// TComMod: the frame senders on top of the link (TComDiag).
//
// The frames themselves are the pure builders of frames.h; this class fills their
// FrameParams from the link state (the terminal address is read from the settings
// file's [TerminalAddress] section every time an enquiry is built), sends them and
// keeps SeqNo. The register job steps (Ct...) derive from this class.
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
