// Byte and file helpers of the converter: hex pairs, lenient integers,
// line splitting, CR LF output, whole-file replace and work files.
#pragma once

#include "common/keycode.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varrow::convert {

// Integer of a text as the parameter and settings files write it: blanks
// around it, an optional sign, decimal digits or "$" and hex digits.
// Anything else gives def.
int64_t toIntDef(std::string_view text, int64_t def);

// Value of one hex digit (either case), -1 for any other character.
inline int hexNibble(unsigned char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Appends the byte as two upper-case hex digits.
inline void appendHexPair(std::string& out, uint8_t b)
{
    static const char digits[] = "0123456789ABCDEF";
    out += digits[b >> 4];
    out += digits[b & 15];
}

// Appends n as decimal digits, at least minDigits of them (leading zeros).
void appendDecimal(std::string& out, uint64_t n, int minDigits = 1);

std::string_view trimBlanks(std::string_view text);

// Leading blanks and control characters dropped, the text cut before its
// first ';', trailing blanks and control characters dropped.
std::string_view stripComment(std::string_view line);

// Splits file bytes into lines ending in CR LF, LF or CR. With stopAtEof the
// text ends at the first 0x1A byte (the trailer of a job file).
std::vector<std::string> splitLines(const std::string& bytes, bool stopAtEof);

// Fits a value to a field `width` characters wide (no limit when width is 0
// or less): a longer value fits only when it is a number (hex digits) whose
// extra characters are leading zeros, which are then dropped. False when the
// value does not fit.
bool fitNumberToWidth(std::string_view& value, int width);
// A key code (a PLU's or a customer's code, or the code a deletion names) as a
// field `width` wide takes it: only the characters a code of its kind holds
// (common/keycode.h: a PLU code's hex digits of either case, a customer's
// decimal digits), fitted as fitNumberToWidth fits them. False for any other
// character (a sign, a blank, another letter, a digit of another script): the
// register would read another code, or none.
bool fitKeyCode(common::KeyKind kind, std::string_view& value, int width);

// True when the last line of the bytes has no line end: the file was cut in
// the middle of a line. With stopAtEof a 0x1A byte (the trailer of a job file)
// ends the text, and a text with a trailer is whole.
bool lastLineCut(std::string_view bytes, bool stopAtEof);

bool fileExists(const std::string& path);

// A file's bytes mapped read-only (an empty file maps to no bytes).
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    bool open(const std::string& path);   // false when it cannot be read
    std::string_view bytes() const { return {data_, size_}; }

private:
    const char* data_ = nullptr;
    size_t size_ = 0;
    void* map_ = nullptr;
};

// Whole file as bytes; false when it cannot be read.
bool readFileBytes(const std::string& path, std::string& bytes);
// Appends bytes to a file, creating it when missing.
bool appendFileBytes(const std::string& path, const std::string& bytes);
// Writes the file whole through a temporary file in its own folder, then
// renames it over the original in one step (keeping the original's mode).
bool replaceFileBytes(const std::string& path, const std::string& bytes);

// Creates "~zelm" N ".tmp" (first N for which neither it nor "~zelm" N
// "d.tmp" exists) in folder, empty, with exclusive create; returns its path
// or an empty string.
std::string makeTempFile(const std::string& folder);

// Value of a key of a private-profile ini file (sections and keys ignoring
// case, first match, blanks and matching outer quotes dropped), cut to
// size - 1 characters; def when the file, section or key is missing.
std::string iniReadString(const std::string& file, std::string_view section,
                          std::string_view key, const std::string& def, int size);

// Case-insensitive (ASCII) three-way compare of two lines, as the register
// lists are sorted.
int compareTextNoCase(std::string_view a, std::string_view b);

// The first bytes of a line, folded to upper case once, as numbers that
// compare as compareTextNoCase compares those bytes; the rest of two lines is
// compared only when their keys tie.
struct FoldedKey {
    static constexpr size_t kBytes = 32;
    uint64_t words[kBytes / 8] = {};

    FoldedKey() = default;
    explicit FoldedKey(std::string_view line);
    // compareTextNoCase(a, b) < 0, with a's and b's keys made from them.
    static bool less(const FoldedKey& ka, std::string_view a, const FoldedKey& kb, std::string_view b);
};

// Sorts lines as compareTextNoCase orders them, equal lines keeping their
// order; each line's key is folded once, not per compare.
void sortLinesNoCase(std::vector<std::string>& lines);

} // namespace varrow::convert
