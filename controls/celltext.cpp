/*
 * Converts cell bytes to text and back through two function pointers, which start at the program's
 * code page and can be replaced at run time. It also holds a table-driven windows-1252 codec and
 * byte searches that fold ASCII letters only and work without decoding.
 */
#include "controls/celltext.h"

#include "common/codepage.h"

#include <algorithm>
#include <array>

namespace controls {

namespace {

// Bytes 0x80..0x9F of windows-1252; the rest of the code page is Latin-1.
// The five unassigned bytes map to the C1 controls, so every byte round-trips.
constexpr std::array<char16_t, 32> kHigh1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// By default the cells follow the program's code page.
QString programDecode(std::string_view bytes) { return common::DecodeText(bytes); }
std::string programEncode(const QString &text) { return common::EncodeText(text); }

CellDecoder g_decoder = &programDecode;
CellEncoder g_encoder = &programEncode;

char encode1252(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    // The table is searched backwards from character to byte: the euro sign, 0x20AC, stands at
    // index 0 and gives byte 0x80.
    for (std::size_t i = 0; i < kHigh1252.size(); ++i)
        if (kHigh1252[i] == u)
            return char(0x80 + i);
    return '?';
}

} // namespace

QString DecodeWindows1252(std::string_view bytes)
{
    // One character per byte, so the length is known beforehand and the loop fills every place
    // left uninitialized.
    QString out(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar *dst = out.data();
    for (unsigned char b : bytes)
        *dst++ = QChar(b >= 0x80 && b < 0xA0 ? kHigh1252[b - 0x80] : char16_t(b));
    return out;
}

std::string EncodeWindows1252(const QString &text)
{
    std::string out;
    out.reserve(std::size_t(text.size()));
    // Goes by UTF-16 unit: a character stored as a surrogate pair becomes two question marks.
    for (QChar c : text)
        out.push_back(encode1252(c.unicode()));
    return out;
}

QString DecodeCellText(std::string_view bytes) { return g_decoder(bytes); }
std::string EncodeCellText(const QString &text) { return g_encoder(text); }

void SetCellCodec(CellDecoder decoder, CellEncoder encoder)
{
    // Each null pointer restores its own direction only, so a caller replacing one codec by
    // another passes both.
    g_decoder = decoder ? decoder : &programDecode;
    g_encoder = encoder ? encoder : &programEncode;
}

QString CellCodecName()
{
    // The installed codec by its address; the program's by its code page.
    if (g_decoder != &programDecode)
        return QString::number(reinterpret_cast<quintptr>(g_decoder), 16);
    return common::CodePage();
}

bool CellCodecIsSingleByte()
{
    // The decoder alone decides. An installed decoder other than DecodeWindows1252 counts as not
    // single-byte, whatever it does.
    if (g_decoder == &DecodeWindows1252)
        return true;
    return g_decoder == &programDecode &&
           common::CodePage().compare(QLatin1String("windows-1252"), Qt::CaseInsensitive) == 0;
}

std::string FoldAsciiCopy(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = FoldAscii(c);
    return out;
}

bool ContainsBytes(std::string_view haystack, std::string_view needle, bool foldCase)
{
    // The standard searches find an empty needle at the start, so it is turned away here.
    if (needle.empty() || needle.size() > haystack.size())
        return false;
    if (!foldCase)
        return haystack.find(needle) != std::string_view::npos;
    // Bytes from 0x80 up must be equal, so accented letters still differ by case.
    const auto eq = [](char a, char b) { return FoldAscii(a) == FoldAscii(b); };
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(), eq) != haystack.end();
}

} // namespace controls
