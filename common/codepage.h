// The one codec between byte text (files, register data) and widget text.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace common {

// Chooses the code page ("windows-1252" by default; other names through iconv).
// False when the name is unknown (the code page stays as it was).
bool SetCodePage(const QString& name);
QString CodePage();

QString DecodeText(std::string_view bytes);
// Characters the code page lacks become "?".
std::string EncodeText(const QString& text);

}  // namespace common
