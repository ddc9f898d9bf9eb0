// Frame helpers shared by the three families: check characters, check sums,
// the family dispatch of the builders and the answer checks of the link.
#include "comm/link/frames.h"

#include "common/services.h"

#include <cstdio>

namespace varrow::link {

namespace {

bool isOneOf(char c, std::initializer_list<char> set)
{
    for (char s : set)
        if (c == s)
            return true;
    return false;
}

// Where the checked part of a classic frame starts: its first SOH or STX; -1 when none.
int checkStart(const QByteArray &frame)
{
    for (int i = 0; i < frame.size(); ++i)
        if (frame[i] == SOH || frame[i] == STX)
            return i;
    return -1;
}

} // namespace

Family FamilyOf(const FrameParams &p) { return FamilyOf(p.modelCode, p.connectType); }

QByteArray SubCodeText(int subCode)
{
    // Only the last two characters survive, so 7 gives "07", 42 goes through "042" to "42", and
    // 123 is cut to "23".
    const QByteArray text = "0" + QByteArray::number(subCode);
    return text.right(2);
}

QByteArray HexByte(unsigned value) { return QByteArray::fromStdString(common::ByteToHexText(std::uint8_t(value))); }

QByteArray DecimalPadded(int value, int width)
{
    char buf[32];
    // Width and precision are the same, so short values get leading zeros: 7 with width 2 gives
    // "07". Nothing is cut, unlike in SubCodeText: 123 with width 2 stays "123".
    std::snprintf(buf, sizeof buf, "%*.*d", width, width, value);
    return QByteArray(buf);
}

int HexPairValue(char hi, char lo) { return common::HexPairValue(hi, lo); }

// ---- check characters ----

char BccMorv(const QByteArray &frame, bool *found)
{
    const int start = checkStart(frame);
    if (found)
        *found = start >= 0;
    char bcc = 0;
    if (start < 0)
        return bcc;
    // The opening SOH or STX stays out of the xor and the terminator goes in: STX 'A' ETX gives
    // 0x41 ^ 0x03 = 0x42. Without a terminator the xor runs to the end of the frame.
    for (int i = start + 1; i < frame.size(); ++i) {
        bcc ^= frame[i];
        if (frame[i] == ETX || frame[i] == ETB)
            break;
    }
    return bcc;
}

void MakeBCCMorv(QByteArray &frame)
{
    bool found = false;
    const char bcc = BccMorv(frame, &found);
    // Enquiries and short answers hold no SOH or STX, so they leave here unchanged.
    if (found)
        frame.append(bcc);
}

void MakeBCCKelv(QByteArray &frame)
{
    // The opening control byte counts too: STX "01" ACK ETX gives 02 ^ 30 ^ 31 ^ 06 ^ 03 = 06
    // (hex).
    char bcc = 0;
    for (char c : frame)
        bcc ^= c;
    frame.append(bcc);
}

void MakeBcc(const FrameParams &p, QByteArray &frame)
{
    if (!p.useBcc)
        return;
    // The connect type plays no part: a Hobrin job outside 200 to 399 gets the Morv check
    // character. Codes 400 to 799 and negative codes match neither branch, and their frame stays
    // as it is.
    const int m = p.modelCode;
    if ((m >= 0 && m <= 199) || (m >= 800 && m <= 999))
        MakeBCCMorv(frame);
    else if (IsLargeRegister(m))
        MakeBCCKelv(frame);
}

bool CheckBccKelv(const QByteArray &frame, std::uint8_t seqNo)
{
    const int n = frame.size();
    if (n < 1)
        return false;
    char bcc = 0;
    for (int i = 0; i < n - 1; ++i)
        bcc ^= frame[i];
    if (bcc != frame[n - 1])
        return false;
    // MakeEnqKelv sets the number to 0, so an answer to an enquiry is judged by its check
    // character alone.
    if (seqNo == 0)
        return true;
    // The frame must carry the sequence number after an STX.
    for (int i = 0; i < n - 1; ++i) {
        if (frame[i] != STX)
            continue;
        // Both digits must lie before the check character. A later STX would have even fewer bytes
        // behind it, so the search can stop here.
        if (n - 2 - i < 2)
            return false;
        int value = HexPairValue(frame[i + 1], frame[i + 2]);
        // A pair that is not hex counts as 0. It cannot match, because seqNo is above 0 here, and
        // the search goes on to the next STX.
        if (value < 0)
            value = 0;
        if (value == seqNo)
            return true;
    }
    return false;
}

bool CheckBccMorv(const QByteArray &frame)
{
    const int start = checkStart(frame);
    // Short answers such as DLE '1' have no block start and carry no check character, so there is
    // nothing to compare.
    if (start < 0)
        return true;
    char bcc = 0;
    for (int i = start + 1; i < frame.size(); ++i) {
        bcc ^= frame[i];
        // The terminator is already in the xor when the next byte is compared, as in BccMorv: STX
        // 'A' ETX must be followed by 0x42. A frame that stops at its terminator fails, and so
        // does one that has no terminator.
        if (frame[i] == ETX || frame[i] == ETB)
            return i + 1 < frame.size() && frame[i + 1] == bcc;
    }
    return false;
}

// ---- family dispatch ----

QByteArray MakeEnq(FrameParams &p, int flag)
{
    // The model range wins over the connect type: model 250 with connect type 2 is Kelv. Morv
    // leaves the switch so that the function ends in a return for every value.
    switch (FamilyOf(p)) {
    case Family::Kelv: return MakeEnqKelv(p, flag);
    // The flag has no effect here, since this enquiry addresses the register by machine number
    // instead of terminal address.
    case Family::Hobrin: return MakeEnqHobrin(p);
    case Family::Morv: break;
    }
    return MakeEnqMorv(p, flag);
}

QByteArray MakeAck(FrameParams &p, int n)
{
    switch (FamilyOf(p)) {
    // Kelv acknowledges by sequence number, so n is not used.
    case Family::Kelv: return MakeAckKelv(p);
    case Family::Hobrin: return MakeAckHobrin(n);
    case Family::Morv: break;
    }
    return MakeAckMorv(n);
}

QByteArray MakeNak(FrameParams &p)
{
    switch (FamilyOf(p)) {
    case Family::Kelv: return MakeNakKelv(p);
    case Family::Hobrin: return MakeNakHobrin();
    case Family::Morv: break;
    }
    return MakeNakMorv();
}

QByteArray MakeEot(FrameParams &p)
{
    switch (FamilyOf(p)) {
    // This branch changes p: each call moves the sequence number on, even if the frame is never
    // sent.
    case Family::Kelv: return MakeEotKelv(p);
    case Family::Hobrin: return MakeEotHobrin();
    case Family::Morv: break;
    }
    return MakeEotMorv();
}

QByteArray MakeData(const QByteArray &text) { return text; }

QByteArray MakeSelection(FrameParams &p)
{
    // The connect type is not asked: model 100 with connect type 2 gets the Morv frame. The
    // network form comes only from calling MakeSelectionHobrin directly.
    return IsLargeRegister(p.modelCode) ? MakeSelectionKelv(p) : MakeSelectionMorv(p);
}

QByteArray MakeDateData(FrameParams &p, int attempt, const QDateTime &now)
{
    switch (FamilyOf(p)) {
    case Family::Kelv: return MakeDateDataKelv(p, attempt, now);
    // The Hobrin builder returns an empty array, so callers must be ready for a date frame without
    // bytes.
    case Family::Hobrin: return MakeDateDataHobrin(p, attempt, now);
    case Family::Morv: break;
    }
    return MakeDateDataMorv(p, attempt, now);
}

// ---- check sums and flash frames ----

QByteArray MakeFlashSum(const QByteArray &hexText)
{
    unsigned sum = 0;
    // Digits are taken in pairs; an odd last digit and pairs that are not hex add nothing to the
    // sum, but stay in the returned text.
    for (int i = 0; i + 1 < hexText.size(); i += 2) {
        const int v = HexPairValue(hexText[i], hexText[i + 1]);
        if (v > 0)
            sum += unsigned(v);
    }
    return hexText + HexByte(common::SumComplement(sum));
}

QByteArray MakeFlashSumBin(const QByteArray &bytes)
{
    // Here each raw byte counts as one value from 0 to 255, not each pair of digits: bytes 01 02
    // sum to 3 and get "FD" appended.
    unsigned sum = 0;
    for (char c : bytes)
        sum += static_cast<unsigned char>(c);
    return bytes + HexByte(common::SumComplement(sum));
}

QByteArray MakeFlashHeader(int blockNo, int length)
{
    char buf[16];
    // The masks hold each field to four digits, so the text fits the buffer. Block 8 with length
    // 256 gives "00080100", whose bytes sum to 9, and the result is "00080100F7".
    std::snprintf(buf, sizeof buf, "%04X%04X", unsigned(blockNo) & 0xFFFF, unsigned(length) & 0xFFFF);
    return MakeFlashSum(QByteArray(buf));
}

QByteArray MakeFlashData(const QByteArray &block) { return MakeFlashSumBin(block); }

// ---- bank byte ----

QByteArray BatchModBank(const FrameParams &p, const QByteArray &line, int direction)
{
    // Models 85 to 399 keep their lines untouched whatever the connect type; only the others reach
    // the two rewriters.
    if (p.modelCode >= 85 && p.modelCode <= 399)
        return line;
    return p.connectType != 0 ? ModHexHobrin(line, direction) : ModBankMorv(line, direction);
}

// ---- what the link accepts ----

bool IsFrameEnd(const char *buf, int count, int modelCode, int connectType)
{
    if (count <= 0)
        return false;
    // The terminator is looked for one byte before the end, because one more byte follows it: the
    // check character, or the digit after a DLE.
    const char beforeLast = count >= 2 ? buf[count - 2] : 0;
    if (IsLargeRegister(modelCode))
        return count >= 2 && beforeLast == ETX;
    if (connectType == 2) {
        // A lone EOT does not end the frame here, since a second byte may follow that tells the
        // reason; CheckAnswerHobrin reads it. Connect types 1 and 3 use the rule further down,
        // where a lone EOT is complete.
        if (count == 1)
            return buf[0] == NAK;
        return isOneOf(beforeLast, {ETX, EOT, DLE, ETB});
    }
    if (count == 1)
        return buf[0] == EOT || buf[0] == NAK;
    return isOneOf(beforeLast, {ETX, DLE, ETB});
}

int CheckAnswerMorv(const QByteArray &answer, char expected)
{
    // The numbers returned by the answer checks are those of namespace status: 5 is CommError, 4
    // is Busy.
    if (answer.isEmpty())
        return 5;
    if (answer[0] == EOT)
        return 4;
    // The second byte must be the expected digit, so DLE '0' is refused with CommError while '1'
    // is awaited.
    if ((answer[0] == ACK || answer[0] == DLE) && answer.size() >= 2 && answer[1] == expected)
        return 0;
    return 5;
}

int CheckAnswerHobrin(const QByteArray &answer, char expected)
{
    if (answer.isEmpty())
        return 5;
    if (answer[0] == EOT) {
        // The byte after EOT refines the status: '"' gives LineBusy (11), '#' gives Timeout (3),
        // and anything else or no byte gives Busy (4).
        const char next = answer.size() >= 2 ? answer[1] : 0;
        if (next == '"')
            return 11;
        if (next == '#')
            return 3;
        return 4;
    }
    if ((answer[0] == ACK || answer[0] == DLE) && answer.size() >= 2 && answer[1] == expected)
        return 0;
    return 5;
}

int CheckAnswerKelv(const QByteArray &answer, char expected, std::uint8_t seqNo)
{
    int result = CheckBccKelv(answer, seqNo) ? 0 : 5;
    // In STX hh ACK ETX the ACK stands at index 3, behind the two sequence digits. With '0'
    // expected it is looked for at index 1.
    const int at = expected == '0' ? 1 : 3;
    const char b = at < answer.size() ? answer[at] : 0;
    // EOT gives Busy even when the check character failed. Only an ACK lets the result of
    // CheckBccKelv stand.
    if (b == EOT)
        result = 4;
    else if (b != ACK)
        result = 5;
    return result;
}

} // namespace varrow::link
