#pragma once
// Cell text of the controls: bytes in the program's code page, decoded only to
// show them. Sorting and searching work on the bytes.

#include <QColor>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace controls {

// Decodes code-page bytes to text for display, and encodes text typed by the
// user back to code-page bytes. By default this is the program's code page
// (common/codepage.h); another codec may be installed.
QString DecodeCellText(std::string_view bytes);
std::string EncodeCellText(const QString &text);

using CellDecoder = QString (*)(std::string_view);
using CellEncoder = std::string (*)(const QString &);
// Installs another codec; a null pointer restores the program's code page.
void SetCellCodec(CellDecoder decoder, CellEncoder encoder);
// True while every byte decodes to one character on its own (windows-1252).
bool CellCodecIsSingleByte();
// Names the decoding in use: the same name, the same text of any bytes.
QString CellCodecName();

// The windows-1252 conversions themselves (the unassigned bytes map to the C1
// controls, so every byte round-trips; characters outside the code page become '?').
QString DecodeWindows1252(std::string_view bytes);
std::string EncodeWindows1252(const QString &text);

// Lower-cases ASCII letters only; every other byte stays.
inline char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
std::string FoldAsciiCopy(std::string_view text);
// True when needle occurs in haystack; ASCII letters compared without case
// when foldCase is set. An empty needle never matches.
bool ContainsBytes(std::string_view haystack, std::string_view needle, bool foldCase);

// Colour values as the forms give them: 0x00BBGGRR (blue in the high byte).
QColor ColorFromTColor(std::uint32_t value);
std::uint32_t TColorFromColor(const QColor &color);

} // namespace controls
