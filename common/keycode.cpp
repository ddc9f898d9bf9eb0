/*
 * Maps record codes to a key kind and reduces typed text to a bare key code, folding full-width
 * forms to ASCII before the per-kind character rules apply.
 */
#include "common/keycode.h"

#include <algorithm>

namespace common {

std::optional<KeyKind> KeyKindOfRecord(int code)
{
    switch (code) {
    case 9001:
    case 9010:
    case 9011: return KeyKind::Plu;
    case 6501: return KeyKind::Customer;
    default: return std::nullopt;
    }
}

bool KeyCodeChar(KeyKind kind, char c)
{
    if (c >= '0' && c <= '9')
        return true;
    return kind == KeyKind::Plu && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'));
}

bool KeyCodeChars(KeyKind kind, std::string_view code)
{
    // True for an empty code as well; KeyCodeTaken refuses that case itself.
    return std::all_of(code.begin(), code.end(), [kind](char c) { return KeyCodeChar(kind, c); });
}

bool KeyCodeSeparator(char c)
{
    switch (c) {
    case ' ': case '#': case '$': case '%': case '&': case '\'': case '*': case '-': case '.':
    case '/': case ':': case '<': case '>': case '?': case '@': case '\x7f':
        return true;
    default:
        return false;
    }
}

std::optional<std::string> KeyCodeTaken(KeyKind kind, const QString& typed)
{
    std::string code;
    code.reserve(std::size_t(typed.size()));
    for (const QChar ch : typed) {
        char16_t u = ch.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)  // a full-width form of an ASCII character
            u = char16_t(u - 0xFEE0);
        else if (u == 0x3000)  // the ideographic space
            u = u' ';
        // Must precede the narrowing to char: U+0130 would lose its high byte and pass as the
        // digit 0.
        if (u >= 0x80)
            return std::nullopt;
        const char c = char(u);
        // Typed 12-34 gives 1234 for a customer, but is refused below for a Plu.
        if (kind == KeyKind::Customer && KeyCodeSeparator(c))
            continue;
        if (!KeyCodeChar(kind, c))
            return std::nullopt;
        code += c;
    }
    // Reached by empty input, or by a customer entry of separators alone.
    if (code.empty())
        return std::nullopt;
    return code;
}

}  // namespace common
