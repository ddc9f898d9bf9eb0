#include "common/codepage.h"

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
