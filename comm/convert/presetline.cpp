/*
 * Splits a record line into code, record number and data without copying the text, so the line
 * must outlive the parsed result, whose number or key field then names the record in a fault.
 */
#include "comm/convert/presetline.h"

#include "comm/convert/convutil.h"

namespace varrow::convert {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

PresetLine parsePresetLine(std::string_view line)
{
    PresetLine rec;
    // A record line begins with four digits and its colon: read at once.
    const bool fourDigits = line.size() >= 5 && line[4] == ':' && isDigit(line[0]) && isDigit(line[1])
        && isDigit(line[2]) && isDigit(line[3]);
    size_t colon = fourDigits ? 4 : line.find(':');
    if (colon == std::string_view::npos) {
        rec.data = line;
        return rec;
    }
    rec.code = fourDigits ? (line[0] - '0') * 1000 + (line[1] - '0') * 100 + (line[2] - '0') * 10 + (line[3] - '0')
                          : int(toIntDef(line.substr(0, colon), 0));
    if (rec.code > 9000 || (rec.code >= 6500 && rec.code <= 6999)) {
        rec.data = line.substr(colon + 1);
        return rec;
    }
    // The slash is sought in the whole line: "0012:34/C1" gives code 12, record 34 and data "C1",
    // while a slash ahead of the colon leaves recNo at 0.
    size_t slash = line.find('/');
    if (slash == std::string_view::npos) {
        // Without a slash the data is the whole line, its code and colon included.
        rec.data = line;
        return rec;
    }
    if (slash > colon)
        rec.recNo = int(toIntDef(line.substr(colon + 1, slash - colon - 1), 0));
    rec.data = line.substr(slash + 1);
    return rec;
}

std::string recordNameOf(const PresetLine& rec)
{
    if (rec.recNo > 0)
        return std::to_string(rec.recNo);
    std::string_view data = rec.data;
    while (!data.empty()) {
        const size_t tab = data.find('\t');
        // After the last TAB, tab is npos and substr takes the whole rest as the final field.
        const std::string_view field = data.substr(0, tab);
        if (!field.empty() && (field.front() == 'R' || field.front() == 'V'))
            return std::string(field.substr(1));
        data = tab == std::string_view::npos ? std::string_view() : data.substr(tab + 1);
    }
    return {};
}

} // namespace varrow::convert
