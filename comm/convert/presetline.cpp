#include "comm/convert/presetline.h"

#include "comm/convert/convutil.h"

namespace varrow::convert {

PresetLine parsePresetLine(std::string_view line)
{
    PresetLine rec;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        rec.data = line;
        return rec;
    }
    rec.code = int(toIntDef(line.substr(0, colon), 0));
    if (rec.code > 9000 || (rec.code >= 6500 && rec.code <= 6999)) {
        rec.data = line.substr(colon + 1);
        return rec;
    }
    size_t slash = line.find('/');
    if (slash == std::string_view::npos) {
        rec.data = line;
        return rec;
    }
    if (slash > colon)
        rec.recNo = int(toIntDef(line.substr(colon + 1, slash - colon - 1), 0));
    rec.data = line.substr(slash + 1);
    return rec;
}

} // namespace varrow::convert
