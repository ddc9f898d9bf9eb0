#include "common/codepage.h"
#include "common/codetext.h"
#include "common/textselection.h"

#include <gtest/gtest.h>

using namespace common;

TEST(CodePage, Windows1252BothWays)
{
    ASSERT_TRUE(SetCodePage(QStringLiteral("windows-1252")));
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(char(b));
    const QString text = DecodeText(all);
    ASSERT_EQ(text.size(), 255);
    EXPECT_EQ(text.at(0x80 - 1), QChar(0x20AC));  // euro sign
    EXPECT_EQ(text.at(0xE9 - 1), QChar(0xE9));
    EXPECT_EQ(EncodeText(text), all);
    EXPECT_EQ(EncodeText(QStringLiteral("a\u4E2Db")), "a?b");
}

TEST(CodePage, OtherPagesThroughIconv)
{
    ASSERT_TRUE(SetCodePage(QStringLiteral("932")));
    const std::string sjis = "\x93\xfa\x96\x7b";  // two kanji
    EXPECT_EQ(DecodeText(sjis), QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC"));
    EXPECT_EQ(EncodeText(QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC")), sjis);
    EXPECT_EQ(EncodeText(QString::fromUtf8("x\xE2\x82\xACy")), "x?y");  // no euro sign in that page
    EXPECT_FALSE(SetCodePage(QStringLiteral("no-such-page")));
    EXPECT_EQ(CodePage(), QStringLiteral("932"));
    ASSERT_TRUE(SetCodePage(QString()));
    EXPECT_EQ(CodePage(), QStringLiteral("windows-1252"));
}

// Text taken from a sheet: a character the code page cannot hold is left
// out, never turned into "?"; a "?" of the text stays.
TEST(CodePage, EncodingDropsWhatThePageLacks)
{
    struct Case {
        const char *page;
        QString text;
        std::string bytes;
    };
    const Case cases[] = {
        {"windows-1252", QString::fromUtf8("Caf\xc3\xa9 \xe4\xb8\xad?"), "Caf\xE9 ?"},
        {"windows-1252", QString::fromUtf8("A\xf0\x9f\x98\x80" "B"), "AB"},   // a pair of surrogates is one character
        {"EUC-KR", QString::fromUtf8("\xe4\xb8\xad\xe6\xb1\x89"), "\xF1\xE9"},   // no simplified 汉 in EUC-KR
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_TRUE(common::SetCodePage(QString::fromLatin1(c.page)));
        EXPECT_EQ(common::EncodeTextDropping(c.text), c.bytes);
    }
    common::SetCodePage(QStringLiteral("windows-1252"));
}

// A selection of a box's text as the bytes it covers: its first byte and each
// character whole (a double-byte character two bytes, a surrogate pair two
// units); a start inside a pair moves to the pair.
TEST(CodePage, SelectionAsBytes)
{
    using common::SelectedChar;
    ASSERT_TRUE(common::SetCodePage(QStringLiteral("GBK")));
    const QString text = QString::fromUtf8("AB\xe6\xb1\x89\xe5\xad\x97");   // AB汉字
    auto bytesOf = [](const common::SelectedBytes &s) {
        std::vector<std::pair<int, int>> out;
        for (const SelectedChar &c : s.chars)
            out.emplace_back(c.units, c.bytes);
        return out;
    };
    using Chars = std::vector<std::pair<int, int>>;
    struct Case {
        int start, length;
        int byteStart;
        Chars chars;
    };
    const Case cases[] = {
        {0, 1, 0, {{1, 1}}},                 // before the double-byte characters
        {2, 1, 2, {{1, 2}}},                 // on the first
        {3, 1, 4, {{1, 2}}},                 // after it
        {1, 3, 1, {{1, 1}, {1, 2}, {1, 2}}},
        {4, 3, 6, {}},                       // past the end: nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        const common::SelectedBytes s = common::SelectionBytes(text, c.start, c.length);
        EXPECT_EQ(s.start, c.byteStart);
        EXPECT_EQ(bytesOf(s), c.chars);
    }
    EXPECT_EQ(common::SelectionBytes(text, 1, 3).length(), 5);
    ASSERT_TRUE(common::SetCodePage(QStringLiteral("windows-1252")));
    const QString pair = QString::fromUtf8("A\xf0\x9f\x98\x80" "B");
    const common::SelectedBytes s = common::SelectionBytes(pair, 2, 2);
    EXPECT_EQ(s.start, 1);
    EXPECT_EQ(bytesOf(s), (Chars{{2, int(common::EncodeText(pair.mid(1, 2)).size())}, {1, 1}}));
    // Through an encoder of its own (a symbol font's glyph map): one byte a character.
    const common::SelectedBytes own =
        common::SelectionBytes(text, 2, 2, [](const QString &part) { return std::string(std::size_t(part.size()), 'x'); });
    EXPECT_EQ(own.start, 2);
    EXPECT_EQ(bytesOf(own), (Chars{{1, 1}, {1, 1}}));
}
