/*
 * Turns the raw bytes of a register record into tagged EDF text. buildTaggedRecord walks the
 * layout entries and the bytes side by side; for each entry buildValue picks the format by record
 * kind and letter, and the value is then fitted if wanted and appended to the line. A position
 * advances by each entry's bytes even when it yields no text, so the layout must describe the
 * record without gaps. Amounts go through signedAmount, the one step that reports a bad value.
 */
#include "comm/convert/valuetext.h"

#include "comm/convert/convutil.h"

namespace varrow::convert {

namespace {

bool isUpperOrBackslash(char c)
{
    return (c >= 'A' && c <= 'Z') || c == '\\';
}

bool isLower(char c)
{
    return c >= 'a' && c <= 'z';
}

void appendHexBytes(std::string& out, const uint8_t* b, size_t n)
{
    for (size_t k = 0; k < n; ++k)
        appendHexPair(out, b[k]);
}

// Each byte gets its slash, the last one too: bytes 12 34 (hex) become "12/34/".
void appendHexSlashes(std::string& out, const uint8_t* b, size_t n)
{
    for (size_t k = 0; k < n; ++k) {
        appendHexPair(out, b[k]);
        out += '/';
    }
}

// Bytes as characters; every byte below 32 as a blank: such a byte cannot stand in
// a job line (LF and CR would end it, 0x1A would end the job, TAB would split the
// field). True when a byte other than zero (the field's usual fill) was made a blank.
bool appendChars(std::string& out, const uint8_t* b, size_t n)
{
    bool changed = false;
    for (size_t k = 0; k < n; ++k) {
        const bool blank = b[k] < 32;
        changed = changed || (blank && b[k] != 0);
        out += blank ? ' ' : char(b[k]);
    }
    return changed;
}

void appendTwoDigitBytes(std::string& out, const uint8_t* b, size_t n)
{
    for (size_t k = 0; k < n; ++k)
        appendDecimal(out, b[k], 2);
}

// Values of `width` bytes each, as hex without leading zeros, each with "/".
void appendCountedValues(std::string& out, const uint8_t* b, size_t n, int width)
{
    // With width 2 the hex bytes 00 12 00 00 become "12/0/": a value of zeros keeps one "0". When
    // n is no multiple of the width, the last value is made of the bytes that remain.
    size_t w = width > 0 ? size_t(width) : 0;
    for (size_t k = 0; k < n; k += w) {
        std::string hex;
        appendHexBytes(hex, b + k, w < n - k ? w : n - k);
        size_t nz = hex.find_first_not_of('0');
        out += nz == std::string::npos ? (hex.empty() ? std::string() : std::string("0")) : hex.substr(nz);
        out += '/';
        // A zero width would leave k where it is and loop forever, so one pass has to do.
        if (w == 0)
            break;
    }
}

void appendLittleEndian(std::string& out, const uint8_t* b, size_t n, int width)
{
    // The lowest byte comes first: hex 2C 01 gives 0x012C, which is 300. Bytes after the eighth
    // are ignored, as they have no room in 64 bits.
    uint64_t value = 0;
    for (size_t k = 0; k < n && k < 8; ++k)
        value |= uint64_t(b[k]) << (8 * k);
    appendDecimal(out, value, width);
}

void appendAmount(std::string& out, const uint8_t* b, size_t n, int* result)
{
    std::string digits;
    appendHexBytes(digits, b, n);
    out += signedAmount(digits, result);
}

// Builds the value of one entry by the rules of its letter; false when the
// letter has no rule (its bytes are consumed without a value).
bool buildValue(Rules rules, char letter, const LayoutEntry& entry, const uint8_t* b, size_t n,
                std::string& out, int* result, bool& blanked)
{
    if (!isUpperOrBackslash(letter))
        return false;
    // A letter has a meaning only within its record kind: M is text in Media and List, a
    // little-endian number in Plu and plain hex in Key. Upper-case letters without a case of their
    // own fall back to hex.
    switch (rules) {
    case Rules::Media:
        switch (letter) {
        case 'F': appendHexSlashes(out, b, n); return true;
        case 'M': case 'N': case 'U': blanked = appendChars(out, b, n); return true;
        case 'S': appendAmount(out, b, n, result); return true;
        default: appendHexBytes(out, b, n); return true;
        }
    case Rules::List:
        switch (letter) {
        case 'B': appendCountedValues(out, b, n, entry.width); return true;
        case 'F': appendHexSlashes(out, b, n); return true;
        case 'K': case 'L': appendTwoDigitBytes(out, b, n); return true;
        case 'M': case 'N': case 'U': blanked = appendChars(out, b, n); return true;
        case 'S': appendAmount(out, b, n, result); return true;
        default: appendHexBytes(out, b, n); return true;
        }
    case Rules::Key:
        switch (letter) {
        case 'A': case 'N': case 'R': blanked = appendChars(out, b, n); return true;
        default: appendHexBytes(out, b, n); return true;
        }
    case Rules::Plu:
        switch (letter) {
        case 'F': appendHexSlashes(out, b, n); return true;
        case 'L': appendTwoDigitBytes(out, b, n); return true;
        case 'N': case 'U': blanked = appendChars(out, b, n); return true;
        case 'O': case 'T': case 'M': appendLittleEndian(out, b, n, entry.width); return true;
        case 'S': appendAmount(out, b, n, result); return true;
        default: appendHexBytes(out, b, n); return true;
        }
    }
    return false;
}

} // namespace

std::string fitText(const std::string& text, int width)
{
    size_t w = width > 0 ? size_t(width) : 0;
    if (text.size() <= w)
        return text;
    // "ABCDEF" at width 3 gives "CDE": the start is 6 - 1 - 3 = 2. The check above ensures the
    // text is longer than w, so the subtraction cannot go below zero.
    return text.substr(text.size() - 1 - w, w);
}

std::string signedAmount(std::string digits, int* result)
{
    // The top bit of the first hex digit is the sign, so 8 to F mean negative. Masking with 7
    // leaves the magnitude: "80012345" becomes "00012345" and the result is "-12.345".
    bool negative = !digits.empty() && digits[0] > '7';
    if (negative) {
        int nibble = hexNibble(uint8_t(digits[0]));
        digits[0] = "0123456789ABCDEF"[(nibble < 0 ? 0 : nibble) & 7];
    }
    bool readable = !digits.empty();
    for (char c : digits)
        readable = readable && c >= '0' && c <= '9';
    std::string intPart, frac;
    if (!readable) {
        // An earlier fault in *result is kept; a bad value is recorded just while the result is
        // still ResultOk.
        if (result && *result == ResultOk)
            *result = ResultBadValue;
        intPart = "0";
        frac = "000";
    } else {
        size_t split = digits.size() > 3 ? digits.size() - 3 : 0;
        intPart = digits.substr(0, split);
        frac = digits.substr(split);
        // Leading zeros go, but an integer part of zeros, or an empty one, still shows a single
        // "0".
        size_t nz = intPart.find_first_not_of('0');
        intPart = nz == std::string::npos ? std::string("0") : intPart.substr(nz);
        frac.resize(3, '0');
    }
    return (negative ? "-" : "") + intPart + "." + frac;
}

void buildTaggedRecord(Rules rules, const std::vector<LayoutEntry>& entries, const uint8_t* rec,
                       size_t size, bool fit, std::string& line, std::string* key, int* result, bool* blanked)
{
    size_t pos = 0;
    // A layout that opens with "/" has no field to continue; the slash then has no rule and its
    // bytes are passed over without a value.
    char previous = '/';
    for (size_t i = 0; i < entries.size() && pos < size; ++i) {
        const LayoutEntry& entry = entries[i];
        const char letter = entry.letter;
        // A "/" entry continues the field before it, by that field's rules.
        const char rule = letter == '/' ? previous : letter;
        // Storing the rule, not the letter, lets several "/" entries in a row continue the same
        // field.
        previous = rule;
        if (!isLower(letter))
            line += letter;
        size_t n = entry.count > 0 ? size_t(entry.count) : 0;
        // For this letter count is a number of values, not of bytes: 5 values of width 2 take 10
        // bytes.
        if (rules == Rules::List && rule == 'B')
            n *= entry.width > 0 ? size_t(entry.width) : 0;
        // A record shorter than its layout gives the last entry what is left. The loop condition
        // keeps pos below size, so the difference cannot wrap.
        if (n > size - pos)
            n = size - pos;
        std::string value;
        bool changed = false;
        buildValue(rules, rule, entry, rec + pos, n, value, result, changed);
        if (changed && blanked)
            *blanked = true;
        pos += n;
        if (fit)
            value = fitText(value, entry.width);
        line += value;
        // The key is the fitted value, the same text that goes into the line.
        if (rule == 'R' && key)
            *key = value;
        // A filler entry writes no TAB because the field before it has already written one; a
        // following "/" belongs to the same field, so none is put before it.
        if (!isLower(letter) && i + 1 < entries.size() && entries[i + 1].letter != '/')
            line += '\t';
    }
}

} // namespace varrow::convert
