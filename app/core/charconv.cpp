#include "charconv.h"

#include "corefiles.h"

#include "common/charboundary.h"
#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/services.h"

#include <algorithm>
#include <cstdio>

namespace orvik {

namespace {

constexpr uint8_t kDoubleWidthCode = 127;

uint8_t byteAt(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

// The two-byte character at i copied as it stands (wide character mode); the
// double-width mark `from` and a blank behind it become `to` and a blank.
// Returns the bytes taken.
size_t appendWidePair(std::string &out, std::string_view text, size_t i, char from, char to)
{
    out.append(text.substr(i, 2));
    if (i + 3 < text.size() && text[i + 2] == from && text[i + 3] == ' ') {
        out += to;
        out += ' ';
        return 4;
    }
    return 2;
}

// The kanji at i written as `code`; the double-width mark `from` behind it
// becomes `to` followed by a blank. A blank after the mark is that blank;
// toRegister adds one when it is missing (the register form is kanji, mark,
// blank), otherwise the mark stands alone and the next byte is read on its
// own. Returns the bytes taken.
size_t appendKanji(std::string &out, std::string_view text, size_t i, std::string_view code, char from, char to,
                   bool toRegister)
{
    const size_t n = text.size();
    out += code;
    if (i + 2 < n && text[i + 2] == from) {
        out += to;
        if (i + 3 < n && text[i + 3] == ' ') {
            out += ' ';
            return 4;
        }
        if (toRegister)
            out += ' ';
        return 3;
    }
    return 2;
}

} // namespace


std::string CharMaps::EcrMapFault(std::string_view bytes) { return common::EcrMapFault(bytes); }

void CharMaps::ReadEcrCharFile(const std::string &fileName, int model)
{
    EcrCharTable = BuiltInEcrCharTable(model);
    EcrFileFault.clear();
    std::string bytes;
    if (!fileName.empty() && corefiles::exists(fileName) && corefiles::readAll(fileName, bytes)) {
        // A damaged map laid over the table would turn every name into "?"
        // and the next save of any field of a record would write them so.
        EcrFileFault = EcrMapFault(bytes);
        if (EcrFileFault.empty())
            std::copy_n(reinterpret_cast<const uint8_t *>(bytes.data()), kEcrCharTableSize - 1, EcrCharTable.begin());
    }
    // The mark's byte stands for itself where the code page reads it as one
    // character that gives the byte back; otherwise (a lead byte of a
    // double-byte code page) the PC text holds the byte 7F, which the code
    // page shows as its stand-in.
    const char own = char(EcrCharTable[kDoubleWidthCode - 32]);
    const QString shown = common::DecodeText(std::string_view(&own, 1));
    const bool single = shown.size() == 1 && common::EncodeText(shown) == std::string(1, own);
    DoubleWidthChar = single ? own : char(kDoubleWidthCode);
}

bool CharMaps::SameMaps(const CharMaps &other) const
{
    return KanjiMode == other.KanjiMode && EcrCharTable == other.EcrCharTable
           && DoubleWidthChar == other.DoubleWidthChar && KanjiLeadMin == other.KanjiLeadMin
           && KanjiLeadMax == other.KanjiLeadMax && KanjiTrailMin == other.KanjiTrailMin
           && KanjiTrailMax == other.KanjiTrailMax && kanji_ == other.kanji_;
}

void CharMaps::SetKanjiParams(std::string_view param1240)
{
    int values[5] = {0, 0, 0, 0, 0};
    size_t i = 0;
    while (i < 5) {
        const size_t comma = param1240.find(',');
        std::string_view item = param1240.substr(0, comma);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        values[i++] = common::DecimalValue(item, false).value_or(0);
        if (comma == std::string_view::npos)
            break;
        param1240.remove_prefix(comma + 1);
    }
    // The ranges are of byte codes: a value past 0..255 from a damaged file
    // would only overflow the code arithmetic.
    KanjiLeadMin = std::clamp(values[0], 0, 255);
    KanjiLeadMax = std::clamp(values[1], 0, 255);
    KanjiTrailMin = std::clamp(values[2], 0, 255);
    KanjiTrailMax = std::clamp(values[3], 0, 255);
    // No more entries than there are two-byte codes: a larger count from the
    // parameter file would only allocate blanks nothing can address.
    KanjiCount = std::clamp(values[4], 0, kMaxKanjiCount);
    kanjiIndexValid_ = false;
}

std::string CharMaps::KanjiMapFault(std::string_view bytes, int count)
{
    // Every entry of the table, two bytes each: a shorter file would leave the
    // entries past its end blank, and every name using them would turn blank.
    const size_t need = size_t(std::max(count, 0)) * 2;
    if (bytes.size() < need)
        return "it holds " + std::to_string(bytes.size()) + " bytes where the table of " + std::to_string(count)
               + " entries holds " + std::to_string(need);
    for (size_t i = 0; i < need; ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if (b < 32) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "entry %zu holds the byte %02X, which is no character", i / 2, unsigned(b));
            return buf;
        }
    }
    return {};
}

void CharMaps::LoadKanjiTable(const std::string &fileName, const std::string &programDir)
{
    KanjiFileFault.clear();
    if (kanji_.size() != size_t(KanjiCount) * 2)
        kanji_.assign(size_t(KanjiCount) * 2, ' ');
    // A damaged table laid over the names would show them blank, and the
    // next save of any of them would write the blanks: the program's own
    // table stands in for it.
    if (corefiles::exists(fileName) && ReadKanjiFile(fileName))
        return;
    const std::string fault = KanjiFileFault;
    LayKanjiFile(corefiles::bytesPath(common::ResolvePathNoCase(corefiles::qpath(programDir), QStringLiteral("kanji.dat"))));
    KanjiFileFault = fault;
}

bool CharMaps::ReadKanjiFile(const std::string &fileName)
{
    KanjiFileFault.clear();
    std::string bytes;
    if (fileName.empty() || !corefiles::readAll(fileName, bytes))
        return false;
    KanjiFileFault = KanjiMapFault(bytes, KanjiCount);
    if (!KanjiFileFault.empty())
        return false;
    layKanjiPairs(bytes);
    return true;
}

void CharMaps::LayKanjiFile(const std::string &fileName)
{
    std::string bytes;
    if (!fileName.empty() && corefiles::readAll(fileName, bytes))
        layKanjiPairs(bytes);
}

void CharMaps::layKanjiPairs(std::string_view bytes)
{
    const size_t pairs = std::min(bytes.size() / 2, size_t(std::max(KanjiCount, 0)));
    if (kanji_.size() < pairs * 2)
        kanji_.resize(size_t(KanjiCount) * 2, ' ');
    std::copy_n(bytes.data(), pairs * 2, kanji_.begin());
    kanjiIndexValid_ = false;
}

bool CharMaps::KeepKanjiFile(const std::string &kcmPath, const std::string &programDir, std::string *error) const
{
    if (kanji_.empty() || kcmPath.empty() || corefiles::exists(kcmPath))
        return true;
    QString found;
    if (!common::FindPathNoCase(corefiles::qpath(programDir), QStringLiteral("kanji.dat"), found))
        return true;
    QString why;
    if (common::ReplaceFileAtomic(corefiles::qpath(kcmPath), kanji_, common::kModeShared, &why))
        return true;
    if (error)
        *error = why.toStdString();
    return false;
}

void CharMaps::FreeKanjiTable()
{
    kanji_.clear();
    kanji_.shrink_to_fit();
    kanjiIndexValid_ = false;
}

std::string CharMaps::KanjiEntry(int k) const
{
    if (k < 0 || size_t(k) * 2 + 2 > kanji_.size())
        return "  ";
    return kanji_.substr(size_t(k) * 2, 2);
}

void CharMaps::SetKanjiEntry(int k, std::string_view twoBytes)
{
    if (k < 0 || size_t(k) * 2 + 2 > kanji_.size())
        return;
    kanji_[size_t(k) * 2] = twoBytes.size() > 0 ? twoBytes[0] : ' ';
    kanji_[size_t(k) * 2 + 1] = twoBytes.size() > 1 ? twoBytes[1] : ' ';
    kanjiIndexValid_ = false;
}

int CharMaps::KanjiIndexOf(uint8_t c1, uint8_t c2) const
{
    if (!kanjiIndexValid_) {
        kanjiIndex_.clear();
        kanjiIndex_.reserve(kanji_.size() / 2);
        for (size_t k = 0; k + 1 < kanji_.size(); k += 2) {
            const uint16_t key = uint16_t(byteAt(kanji_, k) << 8 | byteAt(kanji_, k + 1));
            kanjiIndex_.emplace(key, int(k / 2));   // the first entry wins
        }
        kanjiIndexValid_ = true;
    }
    auto it = kanjiIndex_.find(uint16_t(c1 << 8 | c2));
    return it == kanjiIndex_.end() ? -1 : it->second;
}

bool CharMaps::IsPrintable(uint8_t c) const
{
    if (c < 32)
        return false;
    if (c == uint8_t(DoubleWidthChar))
        return true;
    for (size_t i = 0; i + 1 < kEcrCharTableSize; ++i) {
        if (EcrCharTable[i] == c)
            return true;
    }
    return false;
}

std::string CharMaps::EcrToPcText(std::string_view data) const
{
    std::string out;
    out.reserve(data.size());
    const size_t n = data.size();
    const int span = KanjiTrailMax - KanjiTrailMin + 1;
    size_t i = 0;
    while (i < n) {
        const uint8_t c = byteAt(data, i);
        const bool hasNext = i + 1 < n;
        const uint8_t next = hasNext ? byteAt(data, i + 1) : 0;
        if (KanjiMode == 99 && hasNext && c > 0xA3 && next > 0x3F) {
            i += appendWidePair(out, data, i, char(kDoubleWidthCode), DoubleWidthChar);
            continue;
        }
        if (KanjiMode == 1 && hasNext && c >= KanjiLeadMin && c <= KanjiLeadMax && next >= KanjiTrailMin
            && next <= KanjiTrailMax && span > 0) {
            const int k = (c - KanjiLeadMin) * span + (next - KanjiTrailMin);
            const std::string pc = k < KanjiCount && size_t(k) * 2 + 2 <= kanji_.size() ? KanjiEntry(k) : "?";
            i += appendKanji(out, data, i, pc, char(kDoubleWidthCode), DoubleWidthChar, false);
            continue;
        }
        if (c < 32) {
            out += '?';
        } else if (c == kDoubleWidthCode) {
            out += DoubleWidthChar;
        } else {
            const uint8_t pc = EcrCharTable[size_t(c - 32)];
            out += pc < 32 ? '?' : char(pc);
        }
        if (hasNext && next == kDoubleWidthCode) {
            out += DoubleWidthChar;
            i += 2;
        } else {
            i += 1;
        }
    }
    return out;
}

std::string CharMaps::PcToEcrText(std::string_view text) const
{
    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    const int span = KanjiTrailMax - KanjiTrailMin + 1;
    size_t i = 0;
    while (i < n) {
        const uint8_t c = byteAt(text, i);
        const bool hasNext = i + 1 < n;
        const uint8_t next = hasNext ? byteAt(text, i + 1) : 0;
        if (KanjiMode == 99 && hasNext && c > 0xA3 && next > 0x3F) {
            i += appendWidePair(out, text, i, DoubleWidthChar, char(kDoubleWidthCode));
            continue;
        }
        if (KanjiMode == 1 && c >= 0x80 && hasNext && span > 0) {
            const int k = KanjiIndexOf(c, next);
            if (k >= 0) {
                const std::string code{char(KanjiLeadMin + k / span), char(KanjiTrailMin + k % span)};
                i += appendKanji(out, text, i, code, DoubleWidthChar, char(kDoubleWidthCode), true);
                continue;
            }
        }
        char code = '?';
        if (c >= 32) {
            for (size_t e = 0; e + 1 < kEcrCharTableSize; ++e) {
                if (EcrCharTable[e] == c) {
                    code = char(32 + e);
                    break;
                }
            }
            if (code == '?' && c == uint8_t(DoubleWidthChar))
                code = char(kDoubleWidthCode);
        }
        out += code;
        if (hasNext && text[i + 1] == DoubleWidthChar) {
            out += char(kDoubleWidthCode);
            i += 2;
        } else {
            i += 1;
        }
    }
    return out;
}

bool CharMaps::FilterEcrText(std::string &text, int &caretPos) const
{
    if (KanjiMode == 99)
        return true;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = byteAt(text, i);
        if (c >= 0x80 && i + 1 < text.size()) {
            if (KanjiMode == 1 && KanjiIndexOf(c, byteAt(text, i + 1)) >= 0) {
                out += text.substr(i, 2);
                ++i;
                continue;
            }
            // A double-byte character of the code page that the register
            // lacks (not in the kanji table, or no kanji table at all) goes
            // whole: its trail byte alone would be a character the user
            // never typed.
            if (common::CharBoundary(text.substr(i, 2), 1) == 0) {
                ++i;
                continue;
            }
        }
        if (IsPrintable(c))
            out += char(c);
    }
    const bool unchanged = out.size() == text.size();
    caretPos = std::max(0, caretPos + int(out.size()) - int(text.size()));
    text = std::move(out);
    return unchanged;
}

bool FilterDigitText(std::string &text, int &caretPos)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c >= '0' && c <= '9')
            out += c;
    }
    const bool unchanged = out.size() == text.size();
    caretPos = std::max(0, caretPos + int(out.size()) - int(text.size()));
    text = std::move(out);
    return unchanged;
}

void FixTimeText(std::string &text, int &caretPos, char separator)
{
    auto number = [](std::string_view s) {
        int v = 0;
        for (char c : s) {
            if (c < '0' || c > '9')
                return 0;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    bool stepped = false;
    if (caretPos >= 1 && size_t(caretPos) <= text.size() && text[size_t(caretPos) - 1] == separator
        && std::count(text.begin(), text.end(), separator) > 1) {
        // The separator typed: it is not a character of the time. Where the
        // separator stands (just behind the caret or just before it, when
        // the caret has stepped over it already) the caret goes past it, and
        // nothing is typed over.
        text.erase(size_t(--caretPos), 1);
        if (size_t(caretPos) < text.size() && text[size_t(caretPos)] == separator) {
            ++caretPos;
        } else if (caretPos == 1 && text[0] >= '0' && text[0] <= '9') {
            // Typed after one hour digit: that digit is the hour (1 and the
            // separator are 01, not the tens of an hour typed next), and the
            // caret goes on to the minutes.
            const size_t sep = text.find(separator);
            text = std::string{'0', text[0], separator} + (sep == std::string::npos ? std::string() : text.substr(sep + 1));
            caretPos = 3;
        }
        stepped = true;
    } else if (caretPos >= 0 && size_t(caretPos) < text.size()) {
        text.erase(size_t(caretPos), 1);
    }
    if (!stepped && caretPos == 2 && text.size() >= 5)
        caretPos = 3;
    const bool afterTens = !stepped && caretPos == 4;   // the minutes' tens digit was just typed
    caretPos = std::clamp(caretPos, 0, 4);
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    std::string_view hoursText, minutesText;
    const size_t sep = text.find(separator);
    if (sep == std::string::npos) {
        if (text.size() == 1 && text[0] > '2' && text[0] <= '9') {
            // No hour begins with this digit: it is the hour itself (7 is
            // 07, not 70 and so 24), and the caret goes on to the minutes.
            text.insert(text.begin(), '0');
            caretPos = 3;
        } else if (text.size() <= 1) {
            text += '0';
        }
        hoursText = std::string_view(text).substr(0, 2);
        minutesText = std::string_view(text).substr(std::min(text.size(), size_t(2)));
    } else {
        hoursText = std::string_view(text).substr(0, sep);
        minutesText = std::string_view(text).substr(sep + 1);
    }
    std::string minutes(minutesText.substr(0, 2));
    if (minutes.size() == 1)
        minutes += '0';
    int h = std::min(number(hoursText.substr(0, std::min(hoursText.size(), size_t(9)))), 24);
    const int typedMinutes = number(minutes);
    int m = std::min(typedMinutes, 59);
    if (h == 24)
        m = 0;
    // A tens digit of the minutes above 5 makes 59 at once; the caret then
    // leaves the units, so the next digit cannot turn the 59 into a minute
    // nobody typed (08:7 and 5 give 08:59, not 08:55).
    else if (typedMinutes > 59 && afterTens)
        caretPos = 5;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%c%02d", h, separator, m);
    text = buf;
}

} // namespace orvik
