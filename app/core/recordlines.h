// The record lines of a job file as text: what a line is, its code, its
// fields. Shared by the record compose and the reading of the job's lines.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace orvik::recordlines {

inline bool isRecordLine(std::string_view line)
{
    if (line.size() < 5 || line[4] != ':')
        return false;
    return std::all_of(line.begin(), line.begin() + 4, [](char c) { return c >= '0' && c <= '9'; });
}

inline bool isTaggedCode(std::string_view line)
{
    const std::string_view code = line.substr(0, 4);
    return code == "6501" || code == "9001" || code == "9010" || code == "9011";
}

// A tagged record's deletion: its key and no field ("9010:V0001").
inline bool isDeletion(std::string_view line) { return isTaggedCode(line) && line.find('\t') == std::string_view::npos; }

// The pieces of text between its separators, every one kept (an empty text
// is one empty piece, a closing separator leaves an empty last piece).
inline std::vector<std::string_view> splitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> out;
    while (true) {
        const size_t at = text.find(separator);
        out.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            break;
        text.remove_prefix(at + 1);
    }
    return out;
}

// The TAB-separated fields of rest; one empty field of an empty rest.
inline std::vector<std::string_view> tabFields(std::string_view rest) { return splitAt(rest, '\t'); }

inline int codeOf(std::string_view line)
{
    return (line[0] - '0') * 1000 + (line[1] - '0') * 100 + (line[2] - '0') * 10 + (line[3] - '0');
}

template <typename F> void eachLine(std::string_view text, F f)
{
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        f(line);
        at = next;
    }
}

} // namespace orvik::recordlines
