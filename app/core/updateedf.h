// Update EDF: an EDF brought to the record layout of another model by laying
// each of its record lines over the line at the same place among the lines of
// its code in that model's initial data.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// A line that cannot be laid over another (a code that is not a number, an
// empty line): the models do not match.
struct UpdateEdfError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One source line laid over one template line: the source's record prefix
// and values, the template's fields, widths and tail. nullopt when the two
// codes differ. Throws UpdateEdfError.
std::optional<std::string> EdfDataCompare(std::string_view templ, std::string_view source, bool keepButtonSize);

// The lines of the updated EDF from the template's and the source's lines
// (without trailers). Throws UpdateEdfError.
std::vector<std::string> MergeEdfUpdate(const std::vector<std::string>& templ, const std::vector<std::string>& source,
                                        bool keepButtonSize);

// The updated lines without the records the new model has no place for (a
// record code its parameter file does not describe, as the send conversion
// reads the code): the register could not take them and the send would
// refuse the job for them. Lines that are no record stay.
std::vector<std::string> KeepDescribedRecords(std::vector<std::string> lines,
                                              const std::function<bool(int code)>& described);

// Whether the source keeps its own touch-screen button sizes, from the old
// and new model's parameters 1213 and 1214 and the old model's 1220;
// current when 1220 is not "3".
bool KeepButtonSizeRule(const std::string& old1213, const std::string& new1213, const std::string& old1214,
                        const std::string& new1214, const std::string& old1220, bool current);

}  // namespace orvik
