// Partial send: the record lines of an EDF chosen by record group (code div
// 100) or by record code, in the order the register takes them, and the
// record categories the send-customize dialog offers for a model.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvik {

struct SendSelection {
    std::vector<int> groups;  // code / 100: 90 PLU records, 80 groups, 6 rates
    std::vector<int> codes;   // record codes; 5107 stands for every 5114 and 5107 line
    bool empty() const { return groups.empty() && codes.empty(); }
};

// The selected lines of an EDF's bytes (up to the end mark), each ended by
// CR LF: EDF order, except that the PLU lines (group 90) come last, sorted
// without regard to case. The code 5107 selects the lines of 5114 as well.
std::string MakeSendEdfData(std::string_view edf, const SendSelection& selection);

// The selected lines of an EDF in two parts: the lines in EDF order (each ended by
// CR LF) and the PLU lines, sorted, as views into the EDF's bytes: valid while
// those bytes are.
struct SelectedEdfData {
    std::string lines;
    std::vector<std::string_view> plus;
};
SelectedEdfData SelectSendEdfData(std::string_view edf, const SendSelection& selection);
// The send data of two EDFs' lines one after the other, as MakeSendEdfData makes it
// of their joined lines: the lines of first, those of second, then both PLU lists
// merged (first's line before an equal one of second).
std::string JoinSendEdfData(const SelectedEdfData& first, const SelectedEdfData& second);
// The same text as the pieces it is made of, in order, for a gathered write
// without a copy (views into first and second and their EDFs' bytes).
void JoinSendEdfPieces(const SelectedEdfData& first, const SelectedEdfData& second,
                       std::vector<std::string_view>& pieces);

// One category of the customize dialog.
struct SendCategory {
    int code;
    std::string caption;
};

// The category table of the built-in texts (10/12, items 101 up to item 100).
std::vector<SendCategory> SendEdfCategories();
// The categories of a model: for each record code of its parameter file, in
// the file's order, the first category of that code.
std::vector<SendCategory> SendEdfCustomItems(const std::vector<std::string>& paraCodes,
                                             const std::vector<SendCategory>& categories);

}  // namespace orvik
