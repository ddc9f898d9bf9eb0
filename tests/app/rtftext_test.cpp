/*
 * Runs a table of RTF snippets through the converter and compares each result with the expected
 * plain text.
 */
#include "app/rtftext.h"

#include <gtest/gtest.h>

namespace {

TEST(RtfToText, Table)
{
    struct Case {
        const char *rtf;
        const char *text;
    };
    const Case cases[] = {
        {"{\\rtf1\\ansi Hello\\par World}", "Hello\nWorld"},
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}\\f0\\fs20 Text}", "Text"},
        {"{\\rtf1 a\\tab b\\line c}", "a\tb\nc"},
        {"{\\rtf1 caf\\'e9 \\{x\\} \\\\}", "caf\xe9 {x} \\"},
        {"{\\rtf1\\uc1 \\u233?t\\u8364?}", "\xe9t?"},
        {"{\\rtf1{\\*\\generator Writer;}Body}", "Body"},
        {"{\\rtf1 {\\b bold} plain}", "bold plain"},
        {"{\\rtf1 broken\\'", "broken"},
        {"plain text, not rich", "plain text, not rich"},
        {"{\\rtf1 line\r\nbreaks\r\n ignored}", "linebreaks ignored"},
    };
    // EXPECT_EQ lets later rows run after a mismatch; the streamed input identifies the failing
    // row.
    for (const Case &c : cases)
        EXPECT_EQ(orvik::RtfToText(c.rtf), c.text) << c.rtf;
}

} // namespace
