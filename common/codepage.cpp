#include "common/codepage.h"
#include "common/charboundary.h"
#include "common/codetext.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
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

// Widget text's own form, as iconv names it.
constexpr const char* kUtf16 = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";

struct PageSetting {
    QString page = QStringLiteral("windows-1252");
    QByteArray iconv;      // iconv's name of the page (empty: windows-1252 by the own table)
    bool builtIn = true;
    // The bytes 00..7E are those characters both ways (and no byte below 80
    // starts a character of two): such text needs no converter.
    bool asciiSame = false;
};

std::mutex codeMutex;
PageSetting setting;
// Counts the changes of the code page, so that each thread sees a change
// without taking the lock for every text.
std::atomic<unsigned> generation{0};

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

// Whether each of the bytes 00..7E alone decodes to the same character, and
// that character encodes back to the byte.
bool asciiSameIn(const QByteArray& page)
{
    iconv_t in = ::iconv_open(kUtf16, page.constData());
    iconv_t out = ::iconv_open(page.constData(), kUtf16);
    bool same = in != iconv_t(-1) && out != iconv_t(-1);
    for (int b = 0; same && b < 0x7F; ++b) {
        char byte = char(b);
        char16_t unit = 0;
        char* src = &byte;
        std::size_t srcLeft = 1;
        char* dst = reinterpret_cast<char*>(&unit);
        std::size_t dstLeft = sizeof unit;
        ::iconv(in, nullptr, nullptr, nullptr, nullptr);
        same = ::iconv(in, &src, &srcLeft, &dst, &dstLeft) != std::size_t(-1) && srcLeft == 0 && dstLeft == 0
               && unit == char16_t(b);
        char back[8];
        src = reinterpret_cast<char*>(&unit);
        srcLeft = sizeof unit;
        dst = back;
        dstLeft = sizeof back;
        ::iconv(out, nullptr, nullptr, nullptr, nullptr);
        same = same && ::iconv(out, &src, &srcLeft, &dst, &dstLeft) != std::size_t(-1)
               && ::iconv(out, nullptr, nullptr, &dst, &dstLeft) != std::size_t(-1) && dst == back + 1
               && back[0] == char(b);
    }
    if (in != iconv_t(-1))
        ::iconv_close(in);
    if (out != iconv_t(-1))
        ::iconv_close(out);
    return same;
}

// The code page as this thread last saw it, with its two converters kept
// open: opening one costs far more than converting a cell's text, and a
// converter serves one thread at a time (the sheet reader converts on
// several). Each use starts from the converter's initial state.
class ThreadCodec {
public:
    ~ThreadCodec() { closeAll(); }

    const PageSetting& page()
    {
        const unsigned now = generation.load(std::memory_order_acquire);
        if (now != seen_) {
            closeAll();
            std::lock_guard lock(codeMutex);
            page_ = setting;
            seen_ = generation.load(std::memory_order_relaxed);
        }
        return page_;
    }
    // From the page's bytes to UTF-16; nullptr when iconv has no converter.
    iconv_t decoder() { return ready(decoder_, kUtf16, page().iconv.constData()); }
    // From UTF-16 to the page's bytes.
    iconv_t encoder() { return ready(encoder_, page().iconv.constData(), kUtf16); }

    // Scratch room for a conversion's output, kept between conversions.
    std::string buffer;

private:
    static iconv_t ready(iconv_t& cd, const char* to, const char* from)
    {
        if (cd == iconv_t(-1))
            cd = ::iconv_open(to, from);
        if (cd == iconv_t(-1))
            return nullptr;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        return cd;
    }
    void closeAll()
    {
        for (iconv_t* cd : {&decoder_, &encoder_})
            if (*cd != iconv_t(-1)) {
                ::iconv_close(*cd);
                *cd = iconv_t(-1);
            }
    }

    unsigned seen_ = ~0u;
    PageSetting page_;
    iconv_t decoder_ = iconv_t(-1);
    iconv_t encoder_ = iconv_t(-1);
};

ThreadCodec& codec()
{
    thread_local ThreadCodec own;
    return own;
}

enum class From { PageBytes, Utf16 };

// Converts in through cd into out (replaced); input cd cannot convert becomes
// replacement: for page bytes one byte at a time, for UTF-16 a whole
// character (a pair of surrogates is one).
void convert(iconv_t cd, From from, std::string_view in, std::string_view replacement, std::string& out)
{
    out.resize(std::max<std::size_t>(in.size() * 2, 64));
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::size_t used = 0;
    auto room = [&] {
        if (out.size() - used < 16)
            out.resize(out.size() * 2);
    };
    bool flushed = false;
    while (!flushed) {
        room();
        char* dst = out.data() + used;
        std::size_t dstLeft = out.size() - used;
        // With the input done, the converter's own state is written out.
        const std::size_t rc = srcLeft > 0 ? ::iconv(cd, &src, &srcLeft, &dst, &dstLeft)
                                           : ::iconv(cd, nullptr, nullptr, &dst, &dstLeft);
        used = std::size_t(dst - out.data());
        if (rc != std::size_t(-1)) {
            flushed = srcLeft == 0;
            continue;
        }
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // Invalid or incomplete input: replace one unit and go on.
        std::size_t unit = 1;
        if (from == From::Utf16) {
            unit = 2;
            char16_t first = 0, second = 0;
            std::memcpy(&first, src, std::min<std::size_t>(2, srcLeft));
            if (srcLeft >= 4)
                std::memcpy(&second, src + 2, 2);
            if (QChar::isHighSurrogate(first) && QChar::isLowSurrogate(second))
                unit = 4;
        }
        const std::size_t skip = std::min(unit, srcLeft);
        src += skip;
        srcLeft -= skip;
        if (!replacement.empty()) {
            out.resize(std::max(out.size(), used + replacement.size() + 16));
            std::memcpy(out.data() + used, replacement.data(), replacement.size());
            used += replacement.size();
        }
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
}

bool below7F(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x7F; });
}

bool below7F(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x7F; });
}

std::string encode1252(const QString& text, bool dropping)
{
    std::string out;
    out.reserve(std::size_t(text.size()));
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.push_back(char(u));
            continue;
        }
        const auto at = std::find(kCp1252High.begin(), kCp1252High.end(), u);
        if (at != kCp1252High.end())
            out.push_back(char(0x80 + (at - kCp1252High.begin())));
        else if (!dropping)
            out.push_back('?');
    }
    return out;
}

// The text in the code page; what the page lacks becomes "?" or, dropping,
// is left out.
std::string encode(const QString& text, bool dropping)
{
    ThreadCodec& own = codec();
    const PageSetting& current = own.page();
    if (current.builtIn)
        return encode1252(text, dropping);
    if (current.asciiSame && below7F(text))
        return text.toStdString();
    QString mine = text;
    if (mine.contains(QChar(kDoubleWidthStandIn)))
        mine.replace(QChar(kDoubleWidthStandIn), QChar(0x7F));
    iconv_t cd = own.encoder();
    if (!cd)
        return {};
    std::string out;
    convert(cd, From::Utf16,
            std::string_view(reinterpret_cast<const char*>(mine.utf16()), std::size_t(mine.size()) * 2),
            dropping ? std::string_view() : std::string_view("?"), out);
    return out;
}

}  // namespace

bool SetCodePage(const QString& name)
{
    PageSetting next;
    if (!is1252(name)) {
        next.page = name.trimmed();
        next.iconv = iconvName(name);
        next.builtIn = false;
        iconv_t cd = ::iconv_open(kUtf16, next.iconv.constData());
        if (cd == iconv_t(-1))
            return false;
        ::iconv_close(cd);
        next.asciiSame = asciiSameIn(next.iconv);
    }
    std::lock_guard lock(codeMutex);
    setting = next;
    generation.fetch_add(1, std::memory_order_release);
    return true;
}

QString CodePage()
{
    std::lock_guard lock(codeMutex);
    return setting.page;
}

QString DecodeText(std::string_view bytes)
{
    ThreadCodec& own = codec();
    const PageSetting& current = own.page();
    if (current.builtIn) {
        QString text(qsizetype(bytes.size()), Qt::Uninitialized);
        QChar* out = text.data();
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            *out++ = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
        }
        return text;
    }
    if (current.asciiSame && below7F(bytes))
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    iconv_t cd = own.decoder();
    if (!cd)
        return {};
    static constexpr char16_t kReplacement = 0xFFFD;
    convert(cd, From::PageBytes, bytes,
            std::string_view(reinterpret_cast<const char*>(&kReplacement), sizeof kReplacement), own.buffer);
    QString text(reinterpret_cast<const QChar*>(own.buffer.data()), qsizetype(own.buffer.size() / 2));
    if (bytes.find('\x7F') != std::string_view::npos)
        text.replace(QChar(0x7F), QChar(kDoubleWidthStandIn));
    return text;
}

Utf8Text::Utf8Text() : builtIn_(codec().page().builtIn) {}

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
    return encode(text, false);
}

std::string EncodeTextDropping(const QString& text)
{
    return encode(text, true);
}

std::size_t CharBoundary(std::string_view bytes, std::size_t max)
{
    if (bytes.size() <= max)
        return bytes.size();
    ThreadCodec& own = codec();
    const PageSetting& current = own.page();
    if (current.builtIn || (current.asciiSame && below7F(bytes.substr(0, max))))
        return max;
    iconv_t cd = own.decoder();
    if (!cd)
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
    return cut;
}

}  // namespace common
