// Control bytes of the register link and the framing families.
#pragma once

namespace varrow::link {

inline constexpr char SOH = 0x01;
inline constexpr char STX = 0x02;
inline constexpr char ETX = 0x03;
inline constexpr char EOT = 0x04;
inline constexpr char ENQ = 0x05;
inline constexpr char ACK = 0x06;
inline constexpr char LF = 0x0A;
inline constexpr char CR = 0x0D;
inline constexpr char DLE = 0x10;
inline constexpr char NAK = 0x15;
inline constexpr char ETB = 0x17;

// The three framing families of the link.
//  Morv:   classic registers on a direct line;
//  Kelv:   the large-register series (model codes 200 to 399);
//  Hobrin: registers behind a network (master register or network adapter).
enum class Family { Morv, Kelv, Hobrin };

inline bool IsLargeRegister(int modelCode) { return modelCode >= 200 && modelCode <= 399; }

// The family of a job: model 200-399 Kelv, else a connect type other than 0 Hobrin, else Morv.
inline Family FamilyOf(int modelCode, int connectType)
{
    if (IsLargeRegister(modelCode))
        return Family::Kelv;
    return connectType != 0 ? Family::Hobrin : Family::Morv;
}

// Link status codes the link itself sets (the full table lives in comm/varrow.h).
namespace status {
inline constexpr int Ok = 0;
inline constexpr int PortOpen = 1;
inline constexpr int Abort = 2;
inline constexpr int Timeout = 3;
inline constexpr int Busy = 4;
inline constexpr int CommError = 5;
inline constexpr int ModemBusy = 6;
inline constexpr int ModemNoCarrier = 7;
inline constexpr int ModemNoAnswer = 8;
inline constexpr int ModemError = 9;
inline constexpr int LineBusy = 11;
inline constexpr int FtpError = 13;
} // namespace status

} // namespace varrow::link
