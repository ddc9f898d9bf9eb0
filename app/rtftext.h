// A small reader that turns rich text (RTF) into plain text: paragraphs,
// line breaks, tabs, escaped characters and \'hh bytes are kept; fonts,
// colours, pictures and other destinations are dropped.
#pragma once

#include <string>
#include <string_view>

namespace orvik {

// The plain text of an RTF document as bytes of its code page (\uN characters
// outside it become '?'), lines ended with '\n'. Text that is not RTF is
// returned as it stands.
std::string RtfToText(std::string_view rtf);

} // namespace orvik
