#include "app/core/sendselect.h"

#include "app/core/edffile.h"
#include "app/core/presetline.h"
#include "common/texttable.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace orvik {

namespace {

constexpr int kPluGroup = 90;
constexpr int kLookUpLayout = 5114;
constexpr int kLookUpPositions = 5107;

bool lessNoCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

bool contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

SelectedEdfData SelectSendEdfData(std::string_view edf, const SendSelection& selection)
{
    // A 5107 category stands for the look-up screen's key records and their
    // positions: every line of either code, where the file has it (a job may
    // hold them interleaved or in two blocks).
    std::vector<int> codes = selection.codes;
    if (contains(codes, kLookUpPositions) && !contains(codes, kLookUpLayout))
        codes.push_back(kLookUpLayout);

    const std::vector<std::string_view> lines = SplitLines(edf, true);
    SelectedEdfData out;
    for (const std::string_view line : lines) {
        const int code = ParsePresetLine(line).FileCode;
        const bool byCode = contains(codes, code);
        if (!byCode && !contains(selection.groups, code / 100))
            continue;
        if (code / 100 == kPluGroup) {
            out.plus.emplace_back(line);  // written last, sorted
            continue;
        }
        out.lines.append(line).append("\r\n");
    }
    std::stable_sort(out.plus.begin(), out.plus.end(), lessNoCase);
    return out;
}

std::string JoinSendEdfData(const SelectedEdfData& first, const SelectedEdfData& second)
{
    size_t size = first.lines.size() + second.lines.size();
    for (const auto* list : {&first.plus, &second.plus})
        for (const std::string& line : *list)
            size += line.size() + 2;
    std::string out;
    out.reserve(size);
    out.append(first.lines).append(second.lines);
    auto a = first.plus.begin();
    auto b = second.plus.begin();
    while (a != first.plus.end() || b != second.plus.end()) {
        const bool takeB = a == first.plus.end() || (b != second.plus.end() && lessNoCase(*b, *a));
        out.append(takeB ? *b++ : *a++).append("\r\n");
    }
    return out;
}

std::string MakeSendEdfData(std::string_view edf, const SendSelection& selection)
{
    return JoinSendEdfData(SelectSendEdfData(edf, selection), {});
}

std::vector<SendCategory> SendEdfCategories()
{
    std::vector<SendCategory> out;
    const std::string last = common::GetFormText(10, 12, 100);
    int count = 0;
    std::from_chars(last.data(), last.data() + last.size(), count);
    for (int item = 101; item <= count; ++item) {
        const std::string text = common::GetFormText(10, 12, item);
        const size_t comma = text.find(',');
        int code = 0;
        if (comma == std::string::npos ||
            std::from_chars(text.data(), text.data() + comma, code).ec != std::errc() || code <= 0)
            continue;
        out.push_back({code, text.substr(comma + 1)});
    }
    return out;
}

std::vector<SendCategory> SendEdfCustomItems(const std::vector<std::string>& paraCodes,
                                             const std::vector<SendCategory>& categories)
{
    std::vector<SendCategory> out;
    for (const std::string& text : paraCodes) {
        int code = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), code).ec != std::errc())
            continue;
        const auto first = std::find_if(categories.begin(), categories.end(),
                                        [code](const SendCategory& c) { return c.code == code; });
        const bool listed = std::any_of(out.begin(), out.end(), [code](const SendCategory& c) { return c.code == code; });
        if (first != categories.end() && !listed)
            out.push_back(*first);
    }
    return out;
}

}  // namespace orvik
