/*
 * Walks RTF source once from left to right and collects the readable characters in one string. A
 * stack of groups carries the settings that braces open and close: whether text is dropped, and
 * how many fallback characters follow a Unicode escape. Plain text, escaped bytes and words such
 * as \par go through one output routine that checks both, while a table of destinations decides
 * which words silence their group.
 */
#include "rtftext.h"

#include <cctype>
#include <vector>

namespace orvik {

namespace {

// Destinations whose text is not part of the document.
bool isSkippedDestination(std::string_view word)
{
    static constexpr std::string_view kSkipped[] = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "footer", "headerl", "headerr",
        "footerl", "footerr", "footnote", "object", "listtable", "listoverridetable", "rsidtbl",
        "generator", "xmlnstbl", "themedata", "colorschememapping", "datastore", "latentstyles",
        "filetbl", "revtbl", "pgdsctbl", "bkmkstart", "bkmkend", "field", "fldinst",
    };
    for (std::string_view s : kSkipped)
        if (word == s)
            return true;
    return false;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Settings in force inside one brace pair. A new group starts as a copy of the one around it, so
// skip reaches nested groups, and the closing brace brings the outer values back.
struct Group {
    bool skip = false;
    int unicodeSkip = 1;
};

} // namespace

std::string RtfToText(std::string_view rtf)
{
    if (rtf.substr(0, 5) != "{\\rtf")
        return std::string(rtf);
    std::string out;
    std::vector<Group> stack{Group{}};
    int pendingSkip = 0;   // characters still to drop after a \uN
    size_t i = 0;
    const size_t n = rtf.size();
    // Pending fallback characters are counted off before the skip test, and each call counts as
    // one, be it a letter, an escaped byte or the line end from \par.
    auto put = [&](char c) {
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!stack.back().skip)
            out += c;
    };
    while (i < n) {
        const char c = rtf[i];
        if (c == '{') {
            stack.push_back(stack.back());
            ++i;
            continue;
        }
        if (c == '}') {
            // The bottom entry is never popped, so stack.back() stays valid even with surplus
            // closing braces.
            if (stack.size() > 1)
                stack.pop_back();
            pendingSkip = 0;
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            put(c);
            ++i;
            continue;
        }
        // A control symbol or word.
        ++i;
        if (i >= n)
            break;
        const char s = rtf[i];
        if (s == '\\' || s == '{' || s == '}') {
            put(s);
            ++i;
            continue;
        }
        if (s == '\'') {
            const int hi = i + 1 < n ? hexValue(rtf[i + 1]) : -1;
            const int lo = i + 2 < n ? hexValue(rtf[i + 2]) : -1;
            // Both digits must be valid: \'e9 gives 14 * 16 + 9 = 233, passed on as that raw byte.
            // Otherwise only the quote is consumed and what follows is read as ordinary input.
            if (hi >= 0 && lo >= 0) {
                put(char(hi * 16 + lo));
                i += 3;
            } else {
                ++i;
            }
            continue;
        }
        if (s == '*') {
            stack.back().skip = true;   // an optional destination this reader does not know
            ++i;
            continue;
        }
        if (s == '~') {
            put(' ');
            ++i;
            continue;
        }
        if (s == '-' || s == '_') {
            if (s == '_')
                put('-');
            ++i;
            continue;
        }
        if (s == '\r' || s == '\n') {   // "\" at a line end is a paragraph
            // Of a CR LF pair only the CR is taken here; the LF is then dropped by the raw line
            // break test above, giving one line end.
            put('\n');
            ++i;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(s))) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < n && std::isalpha(static_cast<unsigned char>(rtf[i])))
            ++i;
        const std::string_view word = rtf.substr(start, i - start);
        bool hasParam = false;
        long param = 0;
        bool negative = false;
        if (i < n && rtf[i] == '-') {
            negative = true;
            ++i;
        }
        while (i < n && std::isdigit(static_cast<unsigned char>(rtf[i]))) {
            hasParam = true;
            param = param * 10 + (rtf[i] - '0');
            // Clamping at each digit keeps the product at or below 10000009, so a long run of
            // digits cannot overflow even a 32-bit long.
            if (param > 1000000)
                param = 1000000;
            ++i;
        }
        if (negative)
            param = -param;
        if (i < n && rtf[i] == ' ')
            ++i;   // the delimiter belongs to the word

        if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row") {
            put('\n');
        } else if (word == "tab" || word == "cell") {
            put('\t');
        } else if (word == "emdash" || word == "endash") {
            put('-');
        } else if (word == "lquote" || word == "rquote") {
            put('\'');
        } else if (word == "ldblquote" || word == "rdblquote") {
            put('"');
        } else if (word == "bullet") {
            put('*');
        } else if (word == "uc" && hasParam) {
            stack.back().unicodeSkip = int(std::max(0L, param));
        } else if (word == "u" && hasParam) {
            long code = param < 0 ? param + 65536 : param;
            if (pendingSkip == 0 && !stack.back().skip)
                out += code < 256 ? char(code) : '?';
            pendingSkip = stack.back().unicodeSkip;
        } else if (isSkippedDestination(word)) {
            stack.back().skip = true;
        }
    }
    return out;
}

} // namespace orvik
