// Byte text of the program's code page: what the codec does beyond the plain
// conversion of codepage.h.
#pragma once

#include <QString>

#include <string>

namespace common {

// The character shown for the byte 7F in a code page other than
// windows-1252: the register's double-width mark where the mark's own byte
// is no character of its own there (the lead bytes of GBK, BIG5, EUC-KR).
// None of these code pages has a byte for it, so no typed text is taken for it.
constexpr char16_t kDoubleWidthStandIn = 0x25CC;

// Characters the code page lacks are left out (a "?" of the text stays).
std::string EncodeTextDropping(const QString& text);

}  // namespace common
