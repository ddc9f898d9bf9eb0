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

// The register's bytes as UTF-8 under the code page in force when it was made,
// for writers that take many texts in a row. The same bytes as
// DecodeText(bytes).toUtf8(); windows-1252 goes by the own table without a
// QString in between.
class Utf8Text {
public:
    Utf8Text();
    // Replaces out with the text and returns its length in UTF-16 units.
    std::size_t encode(std::string_view bytes, std::string& out) const;

private:
    bool builtIn_ = true;
};

}  // namespace common
