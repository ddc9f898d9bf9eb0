/*
 * Picks the lines of a job's text by record code or code group and builds the data to send from
 * them, each line ended by CR LF. SelectSendEdfData keeps the PLU lines apart and sorted;
 * JoinSendEdfPieces relies on that order to merge two selections behind their other lines. The
 * category functions read codes and captions from the form text table and narrow them to given
 * codes.
 */
#include "app/core/sendselect.h"

#include "app/core/edffile.h"
#include "app/core/presetline.h"
#include "common/texttable.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace orvik {

namespace {

constexpr int kPluGroup = 90;
constexpr int kLookUpLayout = 5114;
constexpr int kLookUpPositions = 5107;

// Case-blind order of the bytes, by a table of the C library's lower case made once.
bool lessNoCase(std::string_view a, std::string_view b)
{
    // Bytes go through unsigned char, since a negative char would index outside the table. The
    // locale in force at the first call decides the table for good.
    static const auto lower = [] {
        std::array<unsigned char, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[std::size_t(c)] = static_cast<unsigned char>(std::tolower(c));
        return t;
    }();
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return lower[x] < lower[y];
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
    // This goes one way: 5114 chosen alone does not bring in 5107.
    if (contains(codes, kLookUpPositions) && !contains(codes, kLookUpLayout))
        codes.push_back(kLookUpLayout);

    const std::vector<std::string_view> lines = SplitLines(edf, true);
    SelectedEdfData out;
    for (const std::string_view line : lines) {
        const int code = ParsePresetLine(line).FileCode;
        const bool byCode = contains(codes, code);
        // A group is the code without its last two digits: 9001 and 9010 both fall in group 90.
        if (!byCode && !contains(selection.groups, code / 100))
            continue;
        if (code / 100 == kPluGroup) {
            out.plus.emplace_back(line);  // written last, sorted
            continue;
        }
        out.lines.append(line).append("\r\n");
    }
    // A job's PLU lines are mostly in order already.
    if (!std::is_sorted(out.plus.begin(), out.plus.end(), lessNoCase))
        std::stable_sort(out.plus.begin(), out.plus.end(), lessNoCase);
    return out;
}

void JoinSendEdfPieces(const SelectedEdfData& first, const SelectedEdfData& second,
                       std::vector<std::string_view>& pieces)
{
    // The pieces are views into first and second, which must outlive them.
    pieces.clear();
    // Two blocks of other lines, then a line and its CR LF for each PLU: three PLU lines make 8
    // pieces.
    pieces.reserve(2 + 2 * (first.plus.size() + second.plus.size()));
    pieces.push_back(first.lines);
    pieces.push_back(second.lines);
    auto a = first.plus.begin();
    auto b = second.plus.begin();
    while (a != first.plus.end() || b != second.plus.end()) {
        // On a tie the line of first goes ahead, and both lines are kept. A and C merged with b
        // give A, b, C.
        const bool takeB = a == first.plus.end() || (b != second.plus.end() && lessNoCase(*b, *a));
        pieces.push_back(takeB ? *b++ : *a++);
        pieces.push_back("\r\n");
    }
}

std::string JoinSendEdfData(const SelectedEdfData& first, const SelectedEdfData& second)
{
    std::vector<std::string_view> pieces;
    JoinSendEdfPieces(first, second, pieces);
    size_t size = 0;
    for (const std::string_view piece : pieces)
        size += piece.size();
    std::string out;
    out.reserve(size);
    for (const std::string_view piece : pieces)
        out.append(piece);
    return out;
}

std::string MakeSendEdfData(std::string_view edf, const SendSelection& selection)
{
    return JoinSendEdfData(SelectSendEdfData(edf, selection), {});
}

std::vector<SendCategory> SendEdfCategories()
{
    std::vector<SendCategory> out;
    // Item 100 holds the number of the last item, not how many there are: "103" has items 101 to
    // 103 read. Text that is no number leaves count 0 and the list empty.
    const std::string last = common::GetFormText(10, 12, 100);
    int count = 0;
    std::from_chars(last.data(), last.data() + last.size(), count);
    for (int item = 101; item <= count; ++item) {
        const std::string text = common::GetFormText(10, 12, item);
        const size_t comma = text.find(',');
        int code = 0;
        // The comma is tested first because the parse ends at it. "7003,R.PLU" gives code 7003 and
        // caption "R.PLU".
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
        // The result follows the order of paraCodes; a code with no category, or one already
        // listed, is passed over.
        const auto first = std::find_if(categories.begin(), categories.end(),
                                        [code](const SendCategory& c) { return c.code == code; });
        const bool listed = std::any_of(out.begin(), out.end(), [code](const SendCategory& c) { return c.code == code; });
        if (first != categories.end() && !listed)
            out.push_back(*first);
    }
    return out;
}

}  // namespace orvik
