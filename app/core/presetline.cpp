/*
 * Splits job-file lines into code, record number and data, with small helpers for keys and field
 * values. The code is read first because it decides whether a slash ends a record number or
 * belongs to the data. SplitFieldValues returns views into the caller's text, which must outlive
 * them.
 */
#include "presetline.h"

#include "common/services.h"

#include <cstdio>

namespace orvik {

namespace {

// A decimal number as the record lines hold it (optional sign, digits, nothing else).
bool toInt(std::string_view text, int &value)
{
    const std::optional<int> number = common::DecimalValue(text);
    if (number)
        value = *number;
    return number.has_value();
}

} // namespace

bool HasRecordNumber(int fileCode)
{
    return !(fileCode > 9000 || (fileCode >= 6500 && fileCode <= 6999));
}

void ParsePresetLine(std::string_view line, TPresetDat &rec)
{
    rec.FileCode = 0;
    rec.RecNo = 0;
    const size_t colon = line.find(':');
    // Code 0 counts as a numbered one, so a line without a readable code still goes on to the
    // slash search.
    if (colon == std::string_view::npos || !toInt(line.substr(0, colon), rec.FileCode))
        rec.FileCode = 0;
    if (!HasRecordNumber(rec.FileCode)) {
        // Such a code was read from before a colon, so colon is a real position here, and slashes
        // stay in the data.
        rec.Data.assign(line.substr(colon + 1));
        return;
    }
    const size_t slash = line.find('/');
    // "0612:5" ends here with code 612, record number 0 and the data "0612:5".
    if (slash == std::string_view::npos) {
        rec.Data.assign(line);
        return;
    }
    // The record number lies between the colon and the slash.
    if (colon != std::string_view::npos && colon < slash) {
        if (!toInt(line.substr(colon + 1, slash - colon - 1), rec.RecNo))
            rec.RecNo = 0;
    }
    rec.Data.assign(line.substr(slash + 1));
}

TPresetDat ParsePresetLine(std::string_view line)
{
    TPresetDat rec;
    ParsePresetLine(line, rec);
    return rec;
}

std::string RecordKey(int fileCode, int recNo)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%4.4d:%d", fileCode, recNo);
    return buf;
}

int LineCode(std::string_view line)
{
    int code = 0;
    if (line.size() < 4 || !toInt(line.substr(0, 4), code))
        return 1;
    return code;
}

std::string GetFieldByLetter(char letter, std::string_view data)
{
    return common::GetFieldByLetter(letter, data);
}

std::string StripComment(std::string_view line)
{
    return common::StripComment(line);
}

std::vector<std::string_view> SplitFieldValues(std::string_view text)
{
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const size_t slash = text.find('/');
        // An empty value between slashes is kept, so positions hold: "a//b" gives "a", "" and "b".
        out.push_back(text.substr(0, slash));
        if (slash == std::string_view::npos)
            break;
        text.remove_prefix(slash + 1);
    }
    return out;
}

} // namespace orvik
