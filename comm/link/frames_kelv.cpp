// Frames of the large-register family (Kelv): sequence-numbered frames with a
// check character over the whole frame.
#include "comm/link/frames.h"

namespace varrow::link {


namespace {

QByteArray seq(const FrameParams &p) { return HexByte(p.seqNo); }
QByteArray machine3(const FrameParams &p) { return DecimalPadded(p.machineNo, 3); }

QByteArray withBcc(const FrameParams &p, QByteArray frame)
{
    // For models outside 200 to 399 MakeBcc would pick another rule or none, so these builders
    // rely on a large-register model code.
    MakeBcc(p, frame);
    return frame;
}

} // namespace

QByteArray MakeEnqKelv(FrameParams &p, int flag)
{
    // Numbering restarts with each enquiry, so the next selection frame carries "01".
    p.seqNo = 0;
    return withBcc(p, ENQ + TerminalAddressText(p, flag) + EOT);
}

// Acknowledge and NAK repeat the current number without moving it on; the frames the PC starts
// itself advance it first.
QByteArray MakeAckKelv(const FrameParams &p) { return withBcc(p, STX + seq(p) + ACK + ETX); }
QByteArray MakeNakKelv(const FrameParams &p) { return withBcc(p, STX + seq(p) + NAK + ETX); }

QByteArray MakeEotKelv(FrameParams &p)
{
    // The number moves before seq() reads it, and wraps from 255 to 0, so it always fits two hex
    // digits.
    ++p.seqNo;
    return withBcc(p, STX + seq(p) + EOT + ETX);
}

QByteArray MakeSelectionKelv(FrameParams &p)
{
    // The number advances before the command is looked at, so a call that returns an empty array
    // uses one up too.
    ++p.seqNo;
    const QByteArray hh = seq(p);
    const QByteArray tail = QByteArray(1, CR) + LF + ETX;
    const bool viaMaster = p.connectType == 1;
    // Only a direct line and a master register have selection frames here; connect types 2 and 3
    // get an empty array.
    if (p.connectType != 0 && !viaMaster)
        return {};
    auto head = [](const char *code) { return SOH + QByteArray(code) + STX; };
    switch (p.command) {
    case 'C':
        return head("C-A") + hh + tail;
    case 'D':
        return head("M-D") + hh + tail;
    case 'F':
        // Behind a master register the frame must name its target: machine 12 with sub code 5
        // sends "012X05" after the sequence digits. The direct form carries neither.
        if (viaMaster)
            return head("I-F") + hh + machine3(p) + "X" + SubCodeText(p.subCode) + tail;
        return head("F-R") + hh + tail;
    case 'O':
        // The flash selection is the one frame here without sequence digits, and it ends in CR ETB
        // instead of CR LF ETX.
        return head("F-C") + FlashSelectionText(p) + CR + ETB;
    case 'Q':
    case 'W':
        // The sub code goes out without padding: 7 is sent as "7", not "07".
        return head("S-B") + hh + QByteArray::number(p.subCode) + tail;
    case 'X':
    case 'Z':
        if (viaMaster)
            return head("I-R") + hh + machine3(p) + p.command + SubCodeText(p.subCode) + tail;
        return head("L-R") + hh + p.command + SubCodeText(p.subCode) + tail;
    default:
        return {};
    }
}

QByteArray MakeDataFrameKelv(FrameParams &p, const QByteArray &block, bool first)
{
    ++p.seqNo;
    const bool viaMaster = p.connectType == 1;
    QByteArray frame;
    // Only the first frame opens with SOH and a code; the following ones begin at STX.
    if (first) {
        const char *code = p.subCode == 91 ? (viaMaster ? "D-I" : "D-P")
                           : p.subCode == 99 ? "M-L"
                                             : (viaMaster ? "P-I" : "P-L");
        frame = SOH + QByteArray(code);
    }
    frame += STX + seq(p);
    // The machine number goes into the first frame only: sequence 2 and machine 12 give SOH "P-I"
    // STX "02012" before the block. Sub code 99 uses "M-L" on both connections and never carries
    // it.
    if (first && viaMaster && p.subCode != 99)
        frame += machine3(p);
    frame += block + ETX;
    return withBcc(p, frame);
}

QByteArray MakeMacFrameKelv(const QByteArray &block)
{
    // The block is summed as hex digit pairs. Without FrameParams there is neither a sequence
    // number nor a check character in this frame.
    return SOH + QByteArray("MAC") + STX + MakeFlashSum(block) + CR + ETX;
}

QByteArray MakeDateDataKelv(FrameParams &p, int, const QDateTime &now)
{
    ++p.seqNo;
    const QByteArray d = now.toString("yyMMddHHmmss").toLatin1();
    const char c = p.separator;
    // With ',' as separator, 5 March 2024 14:07:09 becomes "190,1,240305140709". The attempt
    // number makes no difference in this family.
    const QByteArray record = QByteArray("190") + c + "1" + c + d + CR + LF + ETX;
    if (p.connectType == 1)
        return SOH + QByteArray("P-I") + STX + seq(p) + machine3(p) + record;
    return SOH + QByteArray("P-L") + STX + seq(p) + record;
}

} // namespace varrow::link
