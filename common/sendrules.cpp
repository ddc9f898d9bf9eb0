/*
 * Decides from a model number and a record code whether a send carries a record, and counts a
 * job's lines by that answer. The model picks a family, the family picks a table of code ranges,
 * and a code found in no range has the kind None, which means not carried. Both counters walk the
 * job through eachRecordLine, so they agree on what a record line is. The tables are constant and
 * nothing is kept between calls.
 */
#include "common/sendrules.h"

#include <cstddef>

namespace common {

namespace {

bool classicModel(int model) { return (model >= 0 && model < 200) || (model >= 800 && model < 1000); }
bool largeModel(int model) { return model >= 200 && model < 400; }

// The record code of a job line ("dddd:..."), 0 when the line has none.
int lineCode(std::string_view line)
{
    // At most five digits may stand before the colon, which also keeps the sum well inside an int.
    // Leading zeros fall away, so "0411:" gives 411; "0000:" gives 0 and is passed over like a
    // line without a code.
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

template <typename Kind>
struct KindRange {
    int first;
    int last;
    Kind kind;
};

template <typename Kind, size_t N>
Kind kindOf(const KindRange<Kind> (&ranges)[N], int code)
{
    // The first match wins: in the large table 411 meets its own HexPairs entry before the range 1
    // to 609 could make it Untagged, while 412 falls through to that range.
    for (const KindRange<Kind>& r : ranges) {
        if (code >= r.first && code <= r.last)
            return r.kind;
    }
    return Kind::None;
}

// No two ranges here overlap, so their order is free. A gap means not carried: 803 lies between
// two Hex entries and gets None.
const KindRange<ClassicSend> kClassicKinds[] = {
    {101, 102, ClassicSend::Hex}, {199, 199, ClassicSend::Hex}, {201, 212, ClassicSend::Hex},
    {215, 218, ClassicSend::Hex}, {301, 307, ClassicSend::Hex}, {411, 411, ClassicSend::Hex},
    {426, 426, ClassicSend::Hex}, {501, 505, ClassicSend::Hex}, {601, 610, ClassicSend::Hex},
    {701, 703, ClassicSend::Hex}, {801, 802, ClassicSend::Hex}, {804, 804, ClassicSend::Hex},
    {903, 903, ClassicSend::Hex}, {1001, 1001, ClassicSend::Hex},
    {401, 410, ClassicSend::Chars}, {412, 413, ClassicSend::Chars}, {421, 421, ClassicSend::Chars},
    {423, 423, ClassicSend::Chars},
    {5001, 5001, ClassicSend::Media},
    {6501, 6501, ClassicSend::LookUp}, {7001, 7004, ClassicSend::List}, {8001, 8003, ClassicSend::List},
    {9001, 9001, ClassicSend::Plu},
    {9002, 9002, ClassicSend::Model}, {9901, 9902, ClassicSend::Model},
};

// Earlier ranges win, so the special codes come first.
const KindRange<LargeSend> kLargeKinds[] = {
    {411, 411, LargeSend::HexPairs}, {426, 426, LargeSend::HexPairs},
    {416, 416, LargeSend::ListOrUntagged}, {603, 603, LargeSend::ListOrUntagged},
    {422, 422, LargeSend::Media}, {5001, 5001, LargeSend::Media}, {5010, 5010, LargeSend::Media},
    {610, 610, LargeSend::Tare}, {611, 611, LargeSend::List}, {612, 612, LargeSend::Key},
    {1, 609, LargeSend::Untagged}, {613, 4999, LargeSend::Untagged},
    {5201, 5202, LargeSend::Table}, {5301, 5305, LargeSend::Table}, {5401, 5401, LargeSend::Table},
    {7001, 7001, LargeSend::List}, {7004, 7010, LargeSend::List}, {8001, 8001, LargeSend::List},
    {8003, 8003, LargeSend::List}, {8010, 8012, LargeSend::List},
    {5101, 5106, LargeSend::Key}, {5110, 5113, LargeSend::Key}, {5120, 5122, LargeSend::Key},
    {5131, 5133, LargeSend::Key}, {5141, 5143, LargeSend::Key}, {5160, 5165, LargeSend::Key},
    {5107, 5107, LargeSend::KeyText}, {5114, 5114, LargeSend::KeyText},
    {9010, 9010, LargeSend::Plu}, {9011, 9011, LargeSend::PluLink}, {6501, 6501, LargeSend::LookUp},
};

} // namespace

ClassicSend ClassicSendOf(int code) { return kindOf(kClassicKinds, code); }

LargeSend LargeSendOf(int code) { return kindOf(kLargeKinds, code); }

bool SendCarriesRecord(int model, int code)
{
    if (classicModel(model))
        return ClassicSendOf(code) != ClassicSend::None;
    if (largeModel(model))
        return LargeSendOf(code) != LargeSend::None;
    // Reached by models 400 to 799, from 1000 up and below 0; nothing is counted as uncarried for
    // them.
    return true;
}

namespace {

// Calls take(code, carried) for every record line of the job.
template <typename Take>
void eachRecordLine(int model, std::string_view job, Take take)
{
    while (!job.empty()) {
        const size_t end = job.find('\n');
        const std::string_view line = job.substr(0, end);
        // The rest becomes empty when no newline is left, so a last line without one is still read
        // and the loop ends.
        job = end == std::string_view::npos ? std::string_view() : job.substr(end + 1);
        if (const int code = lineCode(line); code > 0)
            take(code, SendCarriesRecord(model, code));
    }
}

} // namespace

std::map<int, int> UncarriedRecordCounts(int model, std::string_view job)
{
    std::map<int, int> counts;
    eachRecordLine(model, job, [&](int code, bool carried) {
        if (!carried)
            ++counts[code];
    });
    return counts;
}

int CarriedRecordLines(int model, std::string_view job)
{
    int n = 0;
    eachRecordLine(model, job, [&](int, bool carried) { n += carried ? 1 : 0; });
    return n;
}

} // namespace common
