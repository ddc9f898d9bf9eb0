// Frames of the network family (Hobrin): registers behind a master register or
// the network adapter.
#include "comm/link/frames.h"

namespace varrow::link {


namespace {

QByteArray machine2(const FrameParams &p) { return DecimalPadded(p.machineNo, 2); }

} // namespace

// Machine 7 gives EOT "07" ENQ. There is no SOH or STX in it, so MakeBcc adds nothing for the
// classic ranges.
QByteArray MakeEnqHobrin(const FrameParams &p) { return EOT + machine2(p) + ENQ; }
QByteArray MakeAckHobrin(int n) { return QByteArray(1, DLE) + (n != 0 ? '1' : '0'); }
QByteArray MakeNakHobrin() { return QByteArray(1, NAK); }
QByteArray MakeEotHobrin() { return QByteArray(1, EOT); }

QByteArray MakeSelectionHobrin(const FrameParams &p)
{
    const QByteArray rn = SOH + QByteArray("R-N") + STX;
    switch (p.command) {
    case 'D':
    case 'Q':
    case 'W':
        // These three jobs ask with the fixed text "S00"; the sub code is not sent.
        return rn + "S00" + CR + ETX;
    case 'E':
    case 'F': {
        // Machine 7, sub code 5 and job text "ab" give EOT "07" SOH "FRP" ENQ STX "X05/ab" ETX.
        // Without job text the slash is left out as well.
        QByteArray frame = EOT + machine2(p) + SOH + "FRP" + ENQ + STX + "X" + SubCodeText(p.subCode);
        if (!p.jobText.isEmpty())
            frame += "/" + p.jobText;
        return frame + ETX;
    }
    case 'O':
        return SOH + QByteArray("F-C") + STX + FlashSelectionText(p) + CR + ETB;
    default:
        return rn + p.command + SubCodeText(p.subCode) + CR + ETX;
    }
}

QByteArray MakeDataHeaderHobrin(const FrameParams &p)
{
    QByteArray frame = SOH + QByteArray("R-N") + STX + "S" + DecimalPadded(p.subCode, 2) + CR + ETX;
    MakeBcc(p, frame);
    return frame;
}

QByteArray MakeDataFrameHobrin(const FrameParams &p, const QByteArray &block, bool last)
{
    // ETB closes a block that others follow, ETX the last one. The terminator must be in place
    // before MakeBcc runs, because the xor ends on it.
    QByteArray frame = STX + block + (last ? ETX : ETB);
    MakeBcc(p, frame);
    return frame;
}

QByteArray MakeDateDataHobrin(const FrameParams &, int, const QDateTime &) { return {}; }

QByteArray MakeFlashRequestHobrin(const FrameParams &p)
{
    // The xor starts after the SOH, so EOT and the machine number are not covered by the check
    // character.
    QByteArray frame = EOT + machine2(p) + SOH + "FRP" + ENQ + STX + "S" + DecimalPadded(p.subCode, 2) + ETX;
    MakeBcc(p, frame);
    return frame;
}

QByteArray MakeFlashDataHobrin(const FrameParams &p, const QByteArray &line)
{
    QByteArray frame = STX + QByteArray("S") + DecimalPadded(p.subCode, 2) + line + CR + ETX;
    MakeBcc(p, frame);
    return frame;
}

QByteArray ModHexHobrin(const QByteArray &line, int direction)
{
    // When sending, a line under 14 characters is dropped by returning an empty array:
    // ":00000001FF" has 11. Received lines pass at any length.
    if (direction == 1 && line.size() < 14)
        return {};
    return line;
}

} // namespace varrow::link
