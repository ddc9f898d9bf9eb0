// Record lines of the EDF job file: "CCCC:N/data" for numbered records,
// "CCCC:data" for the codes above 9000 and 6500-6999, which carry no number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// One parsed record line.
struct TPresetDat {
    int FileCode = 0;   // record code (0 when the line has none)
    int RecNo = 0;      // record number, 0 for codes without one
    std::string Data;   // data part
};

// Parses one record line. Never fails: a malformed line keeps its bytes
// (code 0, or record number 0 with the whole line as data).
void ParsePresetLine(std::string_view line, TPresetDat &rec);
TPresetDat ParsePresetLine(std::string_view line);

// True for the codes that are written with a record number
// (all but those above 9000 and 6500-6999).
bool HasRecordNumber(int fileCode);

// "%4.4d:%d": the key a numbered record is found by.
std::string RecordKey(int fileCode, int recNo);

// The record code of a job line as the merge reads it: its first four
// characters as a decimal number, 1 when they are not one.
int LineCode(std::string_view line);

// The common layer's field and comment helpers, for the data core's callers.
// Value of the field with the tag letter in tagged record data (TAB-separated
// fields, each starting with its letter); empty when no field starts with it.
std::string GetFieldByLetter(char letter, std::string_view data);
inline std::string GetNameField(std::string_view data) { return GetFieldByLetter('N', data); }
inline std::string GetCodeField(std::string_view data) { return GetFieldByLetter('R', data); }
inline std::string GetFlagField(std::string_view data) { return GetFieldByLetter('F', data); }

// Leading blanks and control characters dropped, the text cut before its first
// ';', trailing blanks and control characters dropped.
std::string StripComment(std::string_view line);

// The values of one field body, split at '/': "a/b/" gives "a", "b"; an
// empty body gives none.
std::vector<std::string_view> SplitFieldValues(std::string_view text);

} // namespace orvik
