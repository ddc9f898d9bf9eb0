// Frame builders and checkers of the register link, as pure byte functions.
//
// Every frame is a QByteArray of raw bytes; nothing here touches a port, a file or
// a clock (the date frames take the time as an argument). The only state the
// builders change is FrameParams::seqNo, the Kelv sequence number.
//
// Family dispatch: MakeEnq/MakeAck/MakeNak/MakeEot/MakeDateData choose by
// FamilyOf(modelCode, connectType); MakeBcc chooses by model code range alone;
// MakeSelection uses Kelv for models 200-399 and Morv for every other model.
#pragma once

#include "comm/link/controlbytes.h"

#include <QByteArray>
#include <QDateTime>
#include <cstdint>

namespace varrow::link {

// What the builders read of the link state.
struct FrameParams {
    int modelCode = 0;
    int connectType = 0;       // 0 direct, 1 master register, 2 network adapter, 3 TCP/FTP
    int machineNo = 0;
    char command = 0;          // job letter
    int subCode = 0;
    bool useBcc = true;        // check characters are appended only while set
    QByteArray id1 = "A";      // terminal address, at most 1 byte ([TerminalAddress] ID1)
    QByteArray id2;            // at most 8 bytes ([TerminalAddress] ID2)
    QByteArray jobText;        // extra text of a site job line (Hobrin 'E'/'F')
    char separator = ',';      // value separator of large-register data
    qint64 dataFileSize = 0;   // size of the data file in bytes (flash 'O' selection)
    std::uint8_t seqNo = 0;    // Kelv sequence number (in/out)
};

Family FamilyOf(const FrameParams &p);

// --- small helpers ---------------------------------------------------------
QByteArray SubCodeText(int subCode);                 // "0"+subCode, last two characters
QByteArray HexByte(unsigned value);                  // two uppercase hex digits
QByteArray DecimalPadded(int value, int width);      // "%<width>.<width>d"
int HexPairValue(char hi, char lo);                  // -1 when not both hex digits (any case)
QByteArray TerminalAddressText(const FrameParams &p, int flag);  // ID1 ID1 ID2, case by flag
QByteArray FlashSelectionText(const FrameParams &p); // start/end address (6 hex digits each) + sum

// --- enquiry, acknowledge, NAK, end --------------------------------------------
// flag 1: select (lower-case terminal address); flag 0: poll (upper case).
QByteArray MakeEnqMorv(const FrameParams &p, int flag);
QByteArray MakeEnqKelv(FrameParams &p, int flag);    // seqNo := 0; check character
QByteArray MakeEnqHobrin(const FrameParams &p);
QByteArray MakeEnq(FrameParams &p, int flag);

QByteArray MakeAckMorv(int n);                       // DLE '1' (n != 0) or DLE '0'
QByteArray MakeAckKelv(const FrameParams &p);        // STX hh ACK ETX + check character
QByteArray MakeAckHobrin(int n);
QByteArray MakeAck(FrameParams &p, int n);

QByteArray MakeNakMorv();
QByteArray MakeNakKelv(const FrameParams &p);
QByteArray MakeNakHobrin();
QByteArray MakeNak(FrameParams &p);

QByteArray MakeEotMorv();
QByteArray MakeEotKelv(FrameParams &p);              // seqNo + 1
QByteArray MakeEotHobrin();
QByteArray MakeEot(FrameParams &p);

QByteArray MakeData(const QByteArray &text);         // copies the text unchanged

// --- check characters -------------------------------------------------------------
char BccMorv(const QByteArray &frame, bool *found);  // xor after first SOH/STX to ETX/ETB
void MakeBCCMorv(QByteArray &frame);
void MakeBCCKelv(QByteArray &frame);                 // xor of all bytes
void MakeBcc(const FrameParams &p, QByteArray &frame);

// The Kelv answer check: xor of all bytes but the last equals the last; with
// seqNo > 0 the frame must also carry seqNo after an STX.
bool CheckBccKelv(const QByteArray &frame, std::uint8_t seqNo);
// The Morv/Hobrin receive check: the byte after the first ETX/ETB (after the first
// SOH/STX) equals the xor of the bytes from after that SOH/STX up to the terminator.
// A frame without SOH/STX passes.
bool CheckBccMorv(const QByteArray &frame);

// --- selection frames ----------------------------------------------------------------
QByteArray MakeSelectionMorv(const FrameParams &p);
QByteArray MakeSelectionKelv(FrameParams &p);        // seqNo + 1
QByteArray MakeSelectionHobrin(const FrameParams &p);
QByteArray MakeSelection(FrameParams &p);            // Kelv for 200-399, else Morv

// --- data frames the PC sends ---------------------------------------------------------
// block: the lines of the frame, each already terminated (CR for Morv/Hobrin, CR LF for Kelv).
// Data frames carry their check character already: send them with SendAndAckChk(frame, '1'),
// not SendData (which adds one). Selection and date frames go through SendData.
QByteArray MakeDataFrameMorv(const FrameParams &p, const QByteArray &block, bool first, bool last);
QByteArray MakeDataHeaderHobrin(const FrameParams &p);
QByteArray MakeDataFrameHobrin(const FrameParams &p, const QByteArray &block, bool last);
QByteArray MakeDataFrameKelv(FrameParams &p, const QByteArray &block, bool first);  // seqNo + 1
QByteArray MakeMacFrameKelv(const QByteArray &block);

// --- date and time ----------------------------------------------------------------------
QByteArray MakeDateDataMorv(const FrameParams &p, int attempt, const QDateTime &now);
QByteArray MakeDateDataKelv(FrameParams &p, int attempt, const QDateTime &now);  // seqNo + 1
QByteArray MakeDateDataHobrin(const FrameParams &p, int attempt, const QDateTime &now);
QByteArray MakeDateData(FrameParams &p, int attempt, const QDateTime &now);

// --- check sums and flash frames --------------------------------------------------------
QByteArray MakeFlashSum(const QByteArray &hexText);     // text + two's complement as 2 hex digits
QByteArray MakeFlashSumBin(const QByteArray &bytes);    // bytes + two's complement of their sum as 2 hex digits
QByteArray MakeFlashHeader(int blockNo, int length);    // 4+4 hex digits + sum
QByteArray MakeFlashData(const QByteArray &block);      // raw bytes + sum
QByteArray MakeFlashRequestHobrin(const FrameParams &p);
QByteArray MakeFlashDataHobrin(const FrameParams &p, const QByteArray &line);

// --- bank byte of classic hex lines ---------------------------------------------------
// direction 1 when sending, 2 when receiving.
QByteArray ModBankMorv(const QByteArray &line, int direction);
QByteArray ModHexHobrin(const QByteArray &line, int direction);
QByteArray BatchModBank(const FrameParams &p, const QByteArray &line, int direction);

// --- what the link accepts ------------------------------------------------------------
// Frame end test of the data event over the collected bytes.
bool IsFrameEnd(const char *buf, int count, int modelCode, int connectType);
// Answer checks of the send-and-check loop; the result is a link status (0 success).
int CheckAnswerMorv(const QByteArray &answer, char expected);
int CheckAnswerHobrin(const QByteArray &answer, char expected);
int CheckAnswerKelv(const QByteArray &answer, char expected, std::uint8_t seqNo);

} // namespace varrow::link
