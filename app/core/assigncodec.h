// The clerk assignment records (208 PLU or group-A, 209 large PLU) without a
// widget: the code width and the code of a record.
#pragma once

#include <string>
#include <string_view>

namespace orvik {

// Digits of an assigned code: the record's bytes when option 1215 is "1",
// else twice that.
int AssignCodeWidth(int recordBytes, std::string_view option1215);

// A record's data as the shown code: leading "0" removed, the rest
// left-padded with "0" to width; all zeros (no assignment) give "".
std::string ReadAssignCode(std::string_view data, int width);

// A shown code as record data (register text): "0" for no assignment.
std::string AssignData(const std::string& ecrCode);

} // namespace orvik
