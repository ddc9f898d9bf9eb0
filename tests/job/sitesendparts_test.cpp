// The parts a multi-site send is made of: the skip codes of the send, the job
// lines of the site file's queue and their clean-up, the model lists.
#include "app/core/siteedf.h"
#include "app/core/sitesend.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jobtest {
namespace {

TEST(SiteSendParts, SkipCodesAreTheTextBeforeTheUnderscoreOfEveryEntry)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(orvik::SendSkipCodes(""), V{});
    EXPECT_EQ(orvik::SendSkipCodes("0101_Flag,5001_Tax name"), (V{"0101", "5001"}));
    EXPECT_EQ(orvik::SendSkipCodes("0101,5001_X"), (V{"0101", "5001"})) << "an entry without underscore is a code";
    // The first underscore ends the code, so 0101_A_B gives 0101. The empty entry between the two
    // commas yields no code, and 6001_ still yields 6001 though no text follows.
    EXPECT_EQ(orvik::SendSkipCodes("0101_A_B,,6001_"), (V{"0101", "6001"}));
}

TEST(SiteSendParts, JobLinesQuotePathsAndCleanDeletesOnlyWhatWasWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    orvik::EdfListEntry e;
    e.data.SiteId = 300;
    e.data.NetworkId = 12;
    e.data.EcrNo = 1;
    e.data.EcrId = 2;
    // The third field is EcrId 2, not EcrNo 1. Quotes inside the path are doubled, so the comma
    // after "b" stays within the quoted field. The -1 is the status of a line that has not run
    // yet.
    EXPECT_EQ(orvik::SiteSendLine(e, "/a \"b\",c.sed", 'G'), "300,12,2,G,0,\"\",\"/a \"\"b\"\",c.sed\",-1,\"Send Preset Data\",0,0");

    const std::string mine = QFile::encodeName(dir.filePath(QStringLiteral("mine.sed"))).toStdString();
    const std::string other = QFile::encodeName(dir.filePath(QStringLiteral("other.sed"))).toStdString();
    const std::string jobFile = QFile::encodeName(dir.filePath(QStringLiteral("job.txt"))).toStdString();
    for (const std::string& p : {mine, other}) {
        QFile f(QString::fromStdString(p));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x\r\n");
    }
    // This line has status 5 while the other two have 0. It must survive the clean-up unchanged,
    // even though it names the same file as the finished first line.
    const std::string kept = "1,1,3,V,0,\"\",\"" + mine + "\",5,\"Send Preset Data\",0,0";
    {
        // The block closes the file, so the buffered text is on disk before CleanJobFile reads it.
        QFile f(QString::fromStdString(jobFile));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::string text = "1,1,1,V,0,\"\",\"" + mine + "\",0,\"Send Preset Data\",0,0\r\n1,1,2,V,0,\"\",\"" + other
            + "\",0,\"Send Preset Data\",0,0\r\n" + kept + "\r\n";
        f.write(text.data(), qint64(text.size()));
    }
    // The canonical path has to be taken while the file exists, because Qt returns an empty string
    // for a missing one.
    EXPECT_TRUE(orvik::CleanJobFile(jobFile, {QFileInfo(QString::fromStdString(mine)).canonicalFilePath().toStdString()}));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(mine)));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(other))) << "a file the job file names but orvik did not write stays";
    QFile back(QString::fromStdString(jobFile));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll().toStdString(), kept + "\r\n");
    EXPECT_TRUE(orvik::ModelListHas("150, 200", 200));
    // 20 is a number, but it must not match as the beginning of 200.
    EXPECT_FALSE(orvik::ModelListHas("abc,150x, 20", 200)) << "items that are no number are skipped";
}

}  // namespace
}  // namespace jobtest
