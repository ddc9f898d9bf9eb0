// Frames of the classic family (Morv): registers on a direct line.
#include "comm/link/frames.h"

#include "common/services.h"

#include <cstdio>

namespace varrow::link {

namespace {

QByteArray terminalAddress(const FrameParams &p, int flag)
{
    QByteArray id1 = p.id1, id2 = p.id2;
    // The case tells select from poll: ID1 "A" and ID2 "b1" give "aab1" for flag 1 and "AAB1" for
    // flag 0.
    if (flag != 0) {
        id1 = id1.toLower();
        id2 = id2.toLower();
    } else {
        id1 = id1.toUpper();
        id2 = id2.toUpper();
    }
    return id1 + id1 + id2;
}

QByteArray hex6(qint64 value)
{
    char buf[24];
    // Six digits are the minimum, not a limit; the buffer has room for all 16 digits of a 64-bit
    // value.
    std::snprintf(buf, sizeof buf, "%06llX", static_cast<unsigned long long>(value));
    return QByteArray(buf);
}

} // namespace


QByteArray FlashSelectionText(const FrameParams &p)
{
    // The sub code serves as start address and the end address is inclusive. Start 0x1000 with 256
    // bytes gives "001000" and "0010FF"; the bytes sum to 0x11F, so "E1" is appended.
    return MakeFlashSum(hex6(p.subCode) + hex6(p.subCode + p.dataFileSize - 1));
}

QByteArray MakeEnqMorv(const FrameParams &p, int flag)
{
    return EOT + terminalAddress(p, flag) + ENQ;
}


QByteArray TerminalAddressText(const FrameParams &p, int flag) { return terminalAddress(p, flag); }

QByteArray MakeAckMorv(int n) { return QByteArray(1, DLE) + (n != 0 ? '1' : '0'); }
QByteArray MakeNakMorv() { return QByteArray(1, NAK); }
QByteArray MakeEotMorv() { return QByteArray(1, EOT); }

QByteArray MakeSelectionMorv(const FrameParams &p)
{
    switch (p.command) {
    case 'O':
        return SOH + QByteArray("F-C") + STX + FlashSelectionText(p) + CR + ETB;
    case 'Q':
    case 'W':
        // The sub code is not used for these two jobs; the text is always "D00".
        return SOH + QByteArray("R-N") + STX + "D00" + CR + ETX;
    default:
        return SOH + QByteArray("R-N") + STX + p.command + SubCodeText(p.subCode) + CR + ETX;
    }
}

QByteArray MakeDataFrameMorv(const FrameParams &p, const QByteArray &block, bool first, bool last)
{
    QByteArray frame;
    // With the SOH in front, the check character of the first frame also covers the code and the
    // STX. In later frames it starts after the STX.
    if (first)
        frame = SOH + QByteArray(p.subCode == 99 ? "M-C" : "M-M");
    frame += STX + block + (last ? ETX : ETB);
    MakeBcc(p, frame);
    return frame;
}

QByteArray MakeDateDataMorv(const FrameParams &, int attempt, const QDateTime &now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    // The attempts step through four layouts: 0 has a four-digit year and the L line, 1 drops the
    // L line, 2 has a two-digit year with the L line, and any other value has a two-digit year
    // without it.
    const bool longYear = attempt == 0 || attempt == 1;
    QByteArray text = "D" + d.toString(longYear ? "yyyyMMdd" : "yyMMdd").toLatin1() + CR + "T"
                      + t.toString("HHmmss").toLatin1();
    // The L value is the year's place in the four-year cycle: 2024 gives "L0", 2023 gives "L3".
    if (attempt == 0 || attempt == 2)
        text += CR + QByteArray("L") + QByteArray::number((d.year() % 100) % 4);
    return SOH + QByteArray("D-T") + STX + text + CR + ETX;
}

// The bank byte of each record at address 0x8000 or above moves by one (up when
// sending, down when receiving) and the record's check byte is recomputed. The
// first record below 0x8000 ends the rewrite. A record that does not fit in the
// line, or holds a digit that is not an uppercase hex digit, leaves the rest of
// the line as it is.
QByteArray ModBankMorv(const QByteArray &line, int direction)
{
    QByteArray out = line;
    // Reads one byte from two digits and refuses positions past the end. The case test is needed
    // because HexPairValue also takes lower-case digits.
    auto byteAt = [&](int pos, int *value) {
        if (pos + 1 >= out.size())
            return false;
        const char hi = out[pos], lo = out[pos + 1];
        auto upperHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
        if (!upperHex(hi) || !upperHex(lo))
            return false;
        *value = HexPairValue(hi, lo);
        return true;
    };
    int pos = out.indexOf(':');
    while (pos >= 0 && pos < out.size() - 1) {
        int count = 0, hi = 0, lo = 0, bank = 0;
        const int p0 = pos + 1;
        if (!byteAt(p0, &count) || !byteAt(p0 + 2, &hi) || !byteAt(p0 + 4, &lo))
            return out;
        if (hi < 0x80)
            return out;
        if (!byteAt(p0 + 6, &bank))
            return out;
        const int dataAt = p0 + 8;
        const int checkAt = dataAt + 2 * count;
        // The old check byte is read only to prove that the record is complete; its value is not
        // compared.
        int check = 0;
        if (!byteAt(checkAt, &check))
            return out;
        unsigned sum = unsigned(count + hi + lo);
        for (int i = 0; i < count; ++i) {
            int v = 0;
            // All data bytes are read before anything is written, so a bad record stays whole
            // while earlier ones keep their new bank.
            if (!byteAt(dataAt + 2 * i, &v))
                return out;
            sum += unsigned(v);
        }
        // Adding 256 before the modulo keeps the result from going negative: 0 moved down becomes
        // 255, and 255 moved up becomes 0.
        bank = (bank + (direction == 1 ? 1 : direction == 2 ? -1 : 0) + 256) % 256;
        sum += unsigned(bank);
        const QByteArray bankText = HexByte(unsigned(bank));
        // When sending, ":01800000FF80" gets bank 01, the sum becomes 0x181 and the check byte 7F:
        // ":01800001FF7F".
        const QByteArray checkText = HexByte(common::SumComplement(sum));
        out[p0 + 6] = bankText[0];
        out[p0 + 7] = bankText[1];
        out[checkAt] = checkText[0];
        out[checkAt + 1] = checkText[1];
        // The search resumes behind the check byte, so line ends between records are skipped.
        pos = out.indexOf(':', checkAt + 2);
    }
    return out;
}

} // namespace varrow::link
