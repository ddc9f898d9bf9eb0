// The model's parameter file ('#' record descriptors, '%' numbered parameters)
// and its ".PAD" companion (numbered text sections "#nnn" ... "#000").
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// One record descriptor: "#code,p2,p3,bytes,count,layout".
struct TParaDat {
    int32_t Code = 0;
    int32_t Param2 = 0;
    uint8_t Param3 = 0;
    int32_t RecCount = 0;   // fifth number of the line
    int32_t RecBytes = 0;   // fourth number of the line
    std::string Layout;     // field-layout text, e.g. "N16_0:P6_2:"
};

// One numbered parameter: "%number,text".
struct TPadDat {
    int32_t Number = 0;
    std::string Text;
};

constexpr int kParaTableSize = 256;
// Filled from index 0 in file order; the first entry with Code 0 ends it.
using ParaTable = std::array<TParaDat, kParaTableSize>;

// One field of a field-layout text.
struct ParaField {
    char Letter = ' ';
    int32_t Count = 0;
    int32_t Width = 0;
    int32_t Extra = 0;   // left to the caller (grid column ...)
};

// Line parsers. Dat.Code / Dat.Number is 0 when the line is not of that kind.
void ParseParaLine(std::string_view line, int &error, TParaDat &dat);
void ParsePadLine(std::string_view line, int &error, TPadDat &dat);

// Clears every Code of the table, then stores the file's descriptors in order
// (at most 256; further ones are ignored). 0, or 101 when the file is missing.
int LoadParaTable(const std::string &fileName, ParaTable &table);
// Record codes of the descriptors as decimal text, each once, in file order.
int LoadParaNumbers(const std::string &fileName, std::vector<std::string> &list);

// Text of the first parameter line with that number; empty when none or no file.
std::string GetParaTextFrom(const std::string &fileName, int number);
// Code as decimal text when the file has a descriptor with it, else empty.
std::string FindParaCode(const std::string &fileName, int code);
// Index of the first entry with that code among all 256; -1 when none.
int FindParaIndex(const ParaTable &table, int code);

// The keys one look-up screen of a touch layout holds, by option 1214:
// 132 on the two-layout ("1") and 11 x 12 ("2") models, 78 on the others.
int TouchLookUpScreenKeys(std::string_view option1214);
// On a model with look-up screens (record 5107) whose option 1204 is set:
// the number after the "," of option 1204 when it is not the keys a look-up
// screen of the layout holds (TouchLookUpScreenKeys), else -1. The PLU
// editor's caption pass and the touch editor then number the keys apart.
int TouchLookUpKeysMismatch(const ParaTable &para, std::string_view option1204, std::string_view option1214);
// Descriptor with that code, walking from index 0 up to the end entry; nullptr when none.
const TParaDat *FindParaDat(const ParaTable &table, int code);

// Lines of the ".PAD" section opened by the line `header` (e.g. "#101") up to
// "#000"; empty when the file or the section is missing.
std::vector<std::string> ReadPadSection(const std::string &padPath, std::string_view header);
// The parameter file's path with the extension ".PAD" (found ignoring case).
std::string PadPathOf(const std::string &paraPath);

// Drops the cached parsed files (the cache is keyed by path, file time and size,
// so a changed file is read again anyway).
void ClearParaFileCache();

// Reads system flag n of the open job (see ReadSysFlagValue).
using SysFlagReader = std::function<int(int n)>;

// Flag condition: "F" digits selects a system flag, "P" and eight characters
// of 0/1/x test it. False without "P" or after "F0".
bool TestFlagCondition(std::string_view condition, const SysFlagReader &readFlag);
// The bit field the first pattern selects, as a number; 0 without "P" or after "F0".
int ParaOptionBits(std::string_view text, const SysFlagReader &readFlag);
// Mask of the first pattern ("x" 0, others 1); 0 without "P".
int ParaOptionMask(std::string_view text);

// Parses a field-layout text; a repeated letter keeps its first place, adds its
// count and takes the new width. 0, or 38 when a field has no "_".
int ParseFieldLayout(std::string_view layout, std::vector<ParaField> &list);
// The same scan keeping a repeated letter as an item of its own. A field
// without "_" is added with Count and Width 0 and ends the scan (38).
int ParseFieldLayoutPlain(std::string_view layout, std::vector<ParaField> &list);
// ParseFieldLayout of the table entry with that code; 34 when there is none.
int MakeParaFieldList(const ParaTable &table, int code, std::vector<ParaField> &list);

// Binary digits read four at a time (lengths 4..39); other lengths give def.
int BinStrToIntDef(std::string_view text, int def);

// "#nnn" model index text (numbered line "T" number ":" text) of para.idx.
std::string GetParaIdxTextFrom(const std::string &paraIdxPath, int number);

} // namespace orvik
