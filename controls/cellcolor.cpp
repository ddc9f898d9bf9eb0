// Colour values of the forms (0x00BBGGRR). Kept apart from the cell text
// conversions so that command-line tools using those do not pull in Qt Gui.
#include "controls/celltext.h"

namespace controls {

QColor ColorFromTColor(std::uint32_t value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

std::uint32_t TColorFromColor(const QColor &color)
{
    return std::uint32_t(color.red()) | (std::uint32_t(color.green()) << 8) | (std::uint32_t(color.blue()) << 16);
}

} // namespace controls
