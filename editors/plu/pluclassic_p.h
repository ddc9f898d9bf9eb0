// Small helpers shared by the files of the classic PLU window.
#pragma once

#include "common/codepage.h"

#include <QString>

#include <string>
#include <string_view>

namespace editors::classic_detail {

// The pages of the edit pane.
enum Page { Setup, Price, Flag, Other, Information };

inline int pageOf(char letter)
{
    switch (letter) {
    case 'L': case 'M': case 'N': case 'U': return Setup;
    case 'H': case 'P': case 'S': return Price;
    case 'F': return Flag;
    case 'B': case 'O': case 'T': return Other;
    default: return -1;
    }
}

inline int numberOf(std::string_view text)
{
    std::string t(text);
    t.erase(0, t.find_first_not_of(' '));
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    const auto v = common::DecimalValue(t, false);
    return v ? *v : 0;
}

inline std::string padded(std::string s, int width)
{
    if (int(s.size()) < width)
        s.insert(0, std::size_t(width) - s.size(), '0');
    return s;
}

inline QString fromBytes(std::string_view b) { return common::DecodeText(std::string(b)); }

}  // namespace editors::classic_detail
