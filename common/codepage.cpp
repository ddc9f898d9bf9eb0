#include "common/codepage.h"
#include "common/charboundary.h"
#include "common/codetext.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace common {

namespace {

// windows-1252 0x80..0x9F; the five unassigned bytes map to the C1 controls.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::mutex codeMutex;
QString codePage = QStringLiteral("windows-1252");
bool builtIn1252 = true;

struct PageSetting {
    QString page;
    bool builtIn = true;  // windows-1252 by the own table
};

PageSetting currentPage()
{
    std::lock_guard lock(codeMutex);
    return {codePage, builtIn1252};
}

bool is1252(const QString& name)
{
    const QString n = name.trimmed().toLower();
    return n.isEmpty() || n == QLatin1String("windows-1252") || n == QLatin1String("cp1252")
           || n == QLatin1String("1252");
}

QByteArray iconvName(const QString& name)
{
    const QString n = name.trimmed();
    bool digits = false;
    n.toInt(&digits);
    return (digits ? QStringLiteral("CP") + n : n).toLatin1();
}

// Converts through iconv; a byte sequence it cannot convert becomes replacement.
// A UTF-8 input skips the whole character at fault, other input one byte.
std::string convert(const QByteArray& to, const QByteArray& from, std::string_view in, std::string_view replacement)
{
    iconv_t cd = ::iconv_open(to.constData(), from.constData());
    if (cd == iconv_t(-1))
        return {};
    std::string out;
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[4096];
    while (srcLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t rc = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, std::size_t(dst - buffer));
        if (rc == std::size_t(-1)) {
            if (errno == E2BIG)
                continue;
            // Invalid or incomplete input: replace one unit and go on.
            std::size_t unit = 1;
            if (from == "UTF-8") {
                const auto lead = static_cast<unsigned char>(*src);
                unit = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            }
            const std::size_t skip = std::min(unit, srcLeft);
            src += skip;
            srcLeft -= skip;
            out.append(replacement);
            ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    ::iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, std::size_t(dst - buffer));
    ::iconv_close(cd);
    return out;
}

}  // namespace

bool SetCodePage(const QString& name)
{
    if (is1252(name)) {
        std::lock_guard lock(codeMutex);
        codePage = QStringLiteral("windows-1252");
        builtIn1252 = true;
        return true;
    }
    iconv_t cd = ::iconv_open("UTF-8", iconvName(name).constData());
    if (cd == iconv_t(-1))
        return false;
    ::iconv_close(cd);
    std::lock_guard lock(codeMutex);
    codePage = name.trimmed();
    builtIn1252 = false;
    return true;
}

QString CodePage()
{
    std::lock_guard lock(codeMutex);
    return codePage;
}

QString DecodeText(std::string_view bytes)
{
    const PageSetting current = currentPage();
    if (current.builtIn) {
        QString text(qsizetype(bytes.size()), Qt::Uninitialized);
        QChar* out = text.data();
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            *out++ = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
        }
        return text;
    }
    const std::string utf8 = convert("UTF-8", iconvName(current.page), bytes, "\xEF\xBF\xBD");
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    if (bytes.find('\x7F') != std::string_view::npos)
        text.replace(QChar(0x7F), QChar(kDoubleWidthStandIn));
    return text;
}

Utf8Text::Utf8Text() : builtIn_(currentPage().builtIn) {}

std::size_t Utf8Text::encode(std::string_view bytes, std::string& out) const
{
    out.clear();
    if (!builtIn_) {
        const QString text = DecodeText(bytes);
        const QByteArray utf8 = text.toUtf8();
        out.assign(utf8.constData(), std::size_t(utf8.size()));
        return std::size_t(text.size());
    }
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
            continue;
        }
        const char16_t u = b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b);
        if (u < 0x800) {
            out.push_back(char(0xC0 | (u >> 6)));
        } else {
            out.push_back(char(0xE0 | (u >> 12)));
            out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
        }
        out.push_back(char(0x80 | (u & 0x3F)));
    }
    return bytes.size();
}

std::string EncodeText(const QString& text)
{
    const PageSetting current = currentPage();
    if (current.builtIn) {
        std::string out;
        out.reserve(std::size_t(text.size()));
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
                out.push_back(char(u));
                continue;
            }
            char mapped = '?';
            for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
                if (kCp1252High[i] == u) {
                    mapped = char(0x80 + i);
                    break;
                }
            }
            out.push_back(mapped);
        }
        return out;
    }
    QString own = text;
    if (own.contains(QChar(kDoubleWidthStandIn)))
        own.replace(QChar(kDoubleWidthStandIn), QChar(0x7F));
    const QByteArray utf8 = own.toUtf8();
    return convert(iconvName(current.page), "UTF-8", std::string_view(utf8.constData(), std::size_t(utf8.size())), "?");
}

std::string EncodeTextDropping(const QString& text)
{
    std::string bytes = EncodeText(text);
    if (std::count(bytes.begin(), bytes.end(), '?') == text.count(QLatin1Char('?')))
        return bytes;
    bytes.clear();
    for (qsizetype i = 0; i < text.size();) {
        // One character: a surrogate pair is one.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, n);
        i += n;
        const std::string one = EncodeText(ch);
        if (ch == QLatin1String("?") || one.find_first_not_of('?') != std::string::npos)
            bytes += one;
    }
    return bytes;
}

std::size_t CharBoundary(std::string_view bytes, std::size_t max)
{
    if (bytes.size() <= max)
        return bytes.size();
    const PageSetting current = currentPage();
    if (current.builtIn)
        return max;
    iconv_t cd = ::iconv_open("UTF-8", iconvName(current.page).constData());
    if (cd == iconv_t(-1))
        return max;
    // Converting the first max bytes stops at a character the end cuts in two.
    char* const begin = const_cast<char*>(bytes.data());
    char* src = begin;
    std::size_t srcLeft = max;
    std::size_t cut = max;
    char buffer[256];
    while (srcLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        if (::iconv(cd, &src, &srcLeft, &dst, &dstLeft) != std::size_t(-1))
            break;
        if (errno == E2BIG)
            continue;
        if (errno == EINVAL) {
            cut = std::size_t(src - begin);
            break;
        }
        // A byte the code page does not know: a character of its own.
        ++src;
        --srcLeft;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    ::iconv_close(cd);
    return cut;
}

}  // namespace common
