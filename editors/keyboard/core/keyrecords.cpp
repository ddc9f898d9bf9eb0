/*
 * Extracts PLU filter values from the tab-separated data text of a line: a field is located by its
 * tab and letter, then cut to at most two characters.
 */
#include "editors/keyboard/core/keyrecords.h"

namespace keyboard {

namespace {

// The text after "<TAB><letter>", or nullopt.
std::optional<std::string_view> fieldAfter(std::string_view data, char letter)
{
    const char tag[] = {'\t', letter};
    const std::size_t at = data.find(std::string_view(tag, 2));
    if (at == std::string_view::npos)
        return std::nullopt;
    return data.substr(at + 2);
}

std::string valueOf(std::string_view field, char sep)
{
    // The text runs on to the end of the line, so a separator in second place is what marks a
    // one-character value.
    if (field.size() >= 2 && field[1] == sep)
        return std::string(field.substr(0, 1));
    return std::string(field.substr(0, 2));
}

}  // namespace

std::optional<std::string> PluFilterValue(std::string_view data, char letter, char sep)
{
    const std::optional<std::string_view> field = fieldAfter(data, letter);
    if (!field)
        return std::nullopt;
    return valueOf(*field, sep);
}

std::optional<std::pair<std::string, std::string>> PluGroupValues(std::string_view data)
{
    const std::optional<std::string_view> field = fieldAfter(data, 'L');
    if (!field)
        return std::nullopt;
    const std::string first = valueOf(*field, '/');
    // For L1/23 the first value is 1, the slash is dropped and the second is 23; L12 alone gives
    // 12 and an empty second value.
    std::string_view rest = field->substr(first.size());
    if (!rest.empty() && rest.front() == '/')
        rest.remove_prefix(1);
    return std::pair {first, valueOf(rest, '\t')};
}

}  // namespace keyboard
