/*
 * Converts clerk assignment codes between zero-padded display text and record text; no step checks
 * that the characters are digits.
 */
#include "app/core/assigncodec.h"

namespace orvik {

int AssignCodeWidth(int recordBytes, std::string_view option1215)
{
    return option1215 == "1" ? recordBytes : 2 * recordBytes;
}

std::string ReadAssignCode(std::string_view data, int width)
{
    const size_t first = data.find_first_not_of('0');
    if (first == std::string_view::npos)
        return {};
    std::string s(data.substr(first));
    // Longer codes are never cut: "00123" at width 2 gives "123".
    if (int(s.size()) < width)
        s.insert(0, size_t(width) - s.size(), '0');
    return s;
}

std::string AssignData(const std::string& ecrCode)
{
    return ecrCode.empty() ? std::string("0") : ecrCode;
}

} // namespace orvik
