// Text table: every caption, hint and message is looked up by (section, form,
// item). The first matching line of the override file "itext.txt" with a
// non-empty text wins, else the built-in table of the binary. Texts are bytes
// in the program's code page, at most 255 of them.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace common {

constexpr std::size_t kMaxFormText = 255;

// One built-in text; the build generates sorted arrays of these from the
// tab-separated files under data/texts/<binary>/.
struct BuiltInText {
    std::uint16_t section;
    std::int32_t form;
    std::int32_t item;
    const char* text;
};

struct BuiltInTable {
    const BuiltInText* entries = nullptr;
    std::size_t count = 0;  // entries sorted by (section, form, item)
};

// The text of an override line for the key, or empty when the line is not one
// ("#" section ":" form ":" item ":" text); the text is cut to 255 bytes.
std::string ParseFormTextLine(std::string_view line, std::uint16_t section, std::int32_t form,
                              std::int32_t item);

// A built-in table with its override file. The parsed override file is kept
// only while the file is unchanged (checked at every lookup), so an edited
// file takes effect at the next lookup.
class TextTable {
public:
    TextTable();
    TextTable(BuiltInTable builtIn, QString overridePath);
    ~TextTable();
    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;

    void setBuiltIn(BuiltInTable builtIn);
    void setOverridePath(const QString& path);
    QString overridePath() const;

    std::string GetFormText(std::uint16_t section, std::int32_t form, std::int32_t item) const;
    std::string GetBuiltInText(std::uint16_t section, std::int32_t form, std::int32_t item) const;
    // The first non-empty text of fileName for the key, else the built-in text.
    std::string ReadFormTextFile(const QString& fileName, std::uint16_t section, std::int32_t form,
                                 std::int32_t item) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The binary's own table: the built-in texts the build linked into it, with
// "itext.txt" of the program folder as override. The generated table source
// registers itself; a binary without one has an empty built-in table.
void RegisterBuiltInTexts(BuiltInTable table);
TextTable& FormTextTable();

std::string GetFormText(std::uint16_t section, std::int32_t form, std::int32_t item);
// The same text decoded for a widget (through the program's code page).
QString FormText(std::uint16_t section, std::int32_t form, std::int32_t item);

}  // namespace common
