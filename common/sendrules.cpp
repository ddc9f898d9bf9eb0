#include "common/sendrules.h"

#include <initializer_list>
#include <utility>

namespace common {

namespace {

bool inRanges(int code, std::initializer_list<std::pair<int, int>> ranges)
{
    for (const auto& [first, last] : ranges)
        if (code >= first && code <= last)
            return true;
    return false;
}

bool classicModel(int model) { return (model >= 0 && model < 200) || (model >= 800 && model < 1000); }
bool largeModel(int model) { return model >= 200 && model < 400; }

// The record code of a job line ("dddd:..."), 0 when the line has none.
int lineCode(std::string_view line)
{
    const size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos || colon > 5)
        return 0;
    int code = 0;
    for (size_t i = 0; i < colon; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return 0;
        code = code * 10 + (line[i] - '0');
    }
    return code;
}

} // namespace

bool SendCarriesRecord(int model, int code)
{
    if (classicModel(model))
        return inRanges(code, {{101, 102}, {199, 199}, {201, 212}, {215, 218}, {301, 307}, {401, 413},
                               {421, 421}, {423, 423}, {426, 426}, {501, 505}, {601, 610}, {701, 703},
                               {801, 802}, {804, 804}, {903, 903}, {1001, 1001}, {5001, 5001}, {6501, 6501},
                               {7001, 7004}, {8001, 8003}, {9001, 9001},
                               // the PLU code ranges and the RAM option describe the model itself
                               {9002, 9002}, {9901, 9902}});
    if (largeModel(model))
        return inRanges(code, {{1, 4999}, {5001, 5001}, {5010, 5010}, {5101, 5107}, {5110, 5114}, {5120, 5122},
                               {5131, 5133}, {5141, 5143}, {5160, 5165}, {5201, 5202}, {5301, 5305},
                               {5401, 5401}, {6501, 6501}, {7001, 7001}, {7004, 7010}, {8001, 8001},
                               {8003, 8003}, {8010, 8012}, {9010, 9011}});
    return true;
}

std::map<int, int> UncarriedRecordCounts(int model, std::string_view job)
{
    std::map<int, int> counts;
    while (!job.empty()) {
        const size_t end = job.find('\n');
        const std::string_view line = job.substr(0, end);
        job = end == std::string_view::npos ? std::string_view() : job.substr(end + 1);
        const int code = lineCode(line);
        if (code > 0 && !SendCarriesRecord(model, code))
            ++counts[code];
    }
    return counts;
}

std::string UncarriedRecordText(const std::map<int, int>& counts)
{
    std::string out;
    for (const auto& [code, count] : counts) {
        if (!out.empty())
            out += ", ";
        std::string digits = std::to_string(code);
        out += std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits + " (" + std::to_string(count)
               + (count == 1 ? " line)" : " lines)");
    }
    return out;
}

} // namespace common
