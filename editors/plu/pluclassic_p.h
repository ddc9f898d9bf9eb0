// Small helpers shared by the files of the classic PLU window.
#pragma once

#include "common/codepage.h"
#include "editors/plu/pluwindowparts.h"

#include <QString>

#include <string>
#include <string_view>

namespace editors::classic_detail {

using pluparts::FromBytes;
using pluparts::NumberOf;
using pluparts::ZeroPadded;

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


}  // namespace editors::classic_detail
