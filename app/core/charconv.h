// Conversion between the register's character codes and PC text: the built-in
// single-byte table of the model series with the job's .ecm over it, and the
// kanji table from the job's .kcm or "kanji.dat".
#pragma once

#include "common/ecrchartable.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orvik {

using common::kEcrCharTableSize;
using common::kEcrCharMarked;
using common::kEcrCharNone;
// The built-in table of a model's series (224 characters and a closing 0).
using common::BuiltInEcrCharTable;

// Every two-byte code: the most entries a kanji table can have.
constexpr int kMaxKanjiCount = 256 * 256;

class CharMaps {
public:
    // Parameter 1001: 1 kanji table, 99 double-byte text kept, other single byte.
    int KanjiMode = 0;
    // Byte i (0..223): PC character of register code 32 + i; byte 224 is 0.
    std::array<uint8_t, kEcrCharTableSize> EcrCharTable = BuiltInEcrCharTable(0);
    char DoubleWidthChar = '_';
    // Parameter 1240 (mode 1 only).
    int KanjiLeadMin = 0, KanjiLeadMax = 0, KanjiTrailMin = 0, KanjiTrailMax = 0, KanjiCount = 0;

    // Built-in table of model's series, then up to 225 bytes of fileName over it;
    // DoubleWidthChar follows byte 95 (register code 127). A file that cannot
    // be a map (cut short of its 224 entries, an entry below 32 other than the
    // two marks) is not laid over the table: the built-in table stays and
    // EcrFileFault says what is wrong with the file (empty when it was taken).
    void ReadEcrCharFile(const std::string &fileName, int model);
    std::string EcrFileFault;
    // What is wrong with bytes as a map file; empty when they can be one.
    static std::string EcrMapFault(std::string_view bytes);
    void LoadEcrCharTable(const std::string &fileName, int model) { ReadEcrCharFile(fileName, model); }
    // Reads "a,b,c,d,e" of parameter 1240 into the kanji ranges and count.
    void SetKanjiParams(std::string_view param1240);
    // Table of KanjiCount blanks, then fileName (or programDir/"kanji.dat"
    // when fileName is missing) over it. A file that cannot be the table (cut
    // short of its KanjiCount entries, a byte below 32 in an entry) is not
    // laid over it: "kanji.dat" is, and KanjiFileFault says what is wrong
    // with the file (empty when it was taken).
    void LoadKanjiTable(const std::string &fileName, const std::string &programDir);
    // The job's table file over the table (its first KanjiCount pairs); a
    // file that cannot be the table leaves it as it is and says why in
    // KanjiFileFault. False when nothing was laid over the table.
    bool ReadKanjiFile(const std::string &fileName);
    // The pairs of the program's own table file over the table (at most
    // KanjiCount; a shorter file replaces only its entries).
    void LayKanjiFile(const std::string &fileName);
    std::string KanjiFileFault;
    // What is wrong with bytes as a kanji table of count entries; empty when they can be one.
    static std::string KanjiMapFault(std::string_view bytes, int count);
    void FreeKanjiTable();
    // Keeps the table as the job's own kcmPath when the job has none and
    // programDir holds "kanji.dat": replaced whole through a temporary file, so
    // a failed write leaves no file (the job keeps the table it read). False
    // (error gets the reason) when the write failed.
    bool KeepKanjiFile(const std::string &kcmPath, const std::string &programDir,
                       std::string *error = nullptr) const;

    const std::string &KanjiTable() const { return kanji_; }
    // Both hold the same tables: a name reads and writes the same through either.
    bool SameMaps(const CharMaps &other) const;
    // Entry k as two bytes (blanks beyond the table).
    std::string KanjiEntry(int k) const;
    void SetKanjiEntry(int k, std::string_view twoBytes);

    std::string EcrToPcText(std::string_view data) const;
    std::string PcToEcrText(std::string_view text) const;
    // Drops what the register cannot print; caret moves by the change of length.
    // True when nothing was dropped.
    bool FilterEcrText(std::string &text, int &caretPos) const;

private:
    void layKanjiPairs(std::string_view bytes);
    int KanjiIndexOf(uint8_t c1, uint8_t c2) const;   // -1 when not in the table
    bool IsPrintable(uint8_t c) const;

    std::string kanji_;
    mutable std::unordered_map<uint16_t, int> kanjiIndex_;
    mutable bool kanjiIndexValid_ = false;
};

// Keeps the digits 0-9; caret moves by the change of length; true when nothing dropped.
bool FilterDigitText(std::string &text, int &caretPos);
// Repairs an hours-separator-minutes text while it is typed (caret is 0-based,
// the position before the character that was just typed over). A separator
// typed where the separator stands moves the caret past it; one typed after a
// single hour digit makes that digit the hour (1 and the separator give 01);
// a first digit above 2 typed into an emptied text is the hour (7 gives 07).
void FixTimeText(std::string &text, int &caretPos, char separator);

} // namespace orvik
