#include "common/charboundary.h"
#include "common/codepage.h"
#include "common/codetext.h"
#include "common/textselection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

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

// Text of the bytes 00..7E goes without a converter only where the code page
// keeps them as they are: under SHIFT_JIS 5C is the yen sign and 7E the
// overline, under 932 they are the backslash and the tilde.
TEST(CodePage, PlainBytesKeepTheirPagesCharacters)
{
    struct Case {
        const char *page;
        std::string bytes;
        QString text;
    };
    const Case cases[] = {
        {"932", "C:\\a~1", QStringLiteral("C:\\a~1")},
        {"SHIFT_JIS", "C:\\a~1", QString::fromUtf8("C:\xC2\xA5" "a\xE2\x80\xBE" "1")},
        {"932", "AB\x93\xfa" "C", QString::fromUtf8("AB\xE6\x97\xA5" "C")},
        {"GBK", "x\x7f", QString(QLatin1Char('x')) + QChar(kDoubleWidthStandIn)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_TRUE(SetCodePage(QString::fromLatin1(c.page)));
        EXPECT_EQ(DecodeText(c.bytes), c.text);
        EXPECT_EQ(EncodeText(c.text), c.bytes);
        EXPECT_EQ(EncodeTextDropping(c.text), c.bytes);
    }
    ASSERT_TRUE(SetCodePage(QStringLiteral("windows-1252")));
}

// Conversions run on several threads at once (the sheet reader's), each with
// converters of its own, and a change of the code page reaches a thread that
// converted under the one before.
TEST(CodePage, ThreadsConvertAtOnceAndFollowAChangeOfPage)
{
    ASSERT_TRUE(SetCodePage(QStringLiteral("windows-1252")));
    const std::string sjis = "\x93\xfa\x96\x7b" "12";
    const QString kanji = QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC" "12");
    std::atomic<int> stage{0};
    QString before, after;
    std::thread late([&] {
        before = DecodeText(sjis);
        stage = 1;
        while (stage != 2)
            std::this_thread::yield();
        after = DecodeText(sjis);
    });
    while (stage != 1)
        std::this_thread::yield();
    ASSERT_TRUE(SetCodePage(QStringLiteral("932")));
    stage = 2;
    late.join();
    EXPECT_EQ(before, QString::fromUtf8("\u201C\u00FA\u2013{12"));  // windows-1252
    EXPECT_EQ(after, kanji);

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
                if (DecodeText(sjis) != kanji || EncodeText(kanji) != sjis
                    || CharBoundary(sjis, 1) != 0 || EncodeTextDropping(kanji + QChar(0x20AC)) != sjis)
                    ++wrong;
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
    ASSERT_TRUE(SetCodePage(QStringLiteral("windows-1252")));
}
