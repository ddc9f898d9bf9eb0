// A job folder two users share (a group folder, umask 002): each user's save
// leaves files the other may write, and a save goes through over a side file
// the other user made, as long as the folder lets this user replace it.
#include "jobfixture.h"

#include "common/filelayer.h"
#include "tests/common/otheruser.h"

#include <QFile>

#include <sys/stat.h>

using namespace jobtest;

namespace {

unsigned sharedModeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0;
}

// The folder of the fixture, open to everybody (a folder a group shares).
void shareFolder(const QString& dir) { ::chmod(QFile::encodeName(dir).constData(), 0777); }

}  // namespace

TEST_F(JobFixture, SavesInAFolderAGroupSharesStayWritableForTheGroup)
{
    shareFolder(dir_.path());
    addModel(150, {{101, 405, 9001, 5001}, {}});
    const QString edf = path(QStringLiteral("job.edf"));
    const QString mod = path(QStringLiteral("job.mod"));
    const QString sed = path(QStringLiteral("job.sed"));
    {
        testing_support::AsOtherUser userA;
        if (!userA.ok())
            GTEST_SKIP() << "cannot act as another user";
        const mode_t old = ::umask(002);
        writeEdf(QStringLiteral("job.edf"), {"0101:1/101", "0405:1/405", "9001:R9001\tNITEM", "5001:1/5001"}, 150);
        ASSERT_TRUE(common::AppendFileBytes(mod, "0101:1/EDITED\r\n"));
        ASSERT_EQ(jobs_->OpenJob(edf), 0);
        jobs_->File_Save();
        jobs_->AFile_CloseExecute();
        ::umask(old);
        EXPECT_EQ(errorBoxes(), 0);
    }
    for (const char* name : {"job.edf", "job.sed", "job.~ed"})
        EXPECT_EQ(sharedModeOf(path(QLatin1String(name))), 0664u) << name;

    // The send file now is another user's, not writable for this one (as a
    // save under umask 022 leaves it): the next save still goes through.
    ASSERT_EQ(::chown(QFile::encodeName(sed).constData(), 0, 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(sed).constData(), 0644), 0);
    const std::string sentBefore = readFile(sed);
    {
        testing_support::AsOtherUser userB;
        ASSERT_TRUE(common::AppendFileBytes(mod, "0101:1/AGAIN\r\n"));
        ASSERT_EQ(jobs_->OpenJob(edf), 0);
        jobs_->File_Save();
        jobs_->AFile_CloseExecute();
        EXPECT_EQ(errorBoxes(), 0);
    }
    EXPECT_EQ(readFile(sed), sentBefore + "0101:1/AGAIN\r\n");
    EXPECT_NE(readFile(edf).find("0101:1/AGAIN"), std::string::npos);
    EXPECT_FALSE(QFile::exists(mod));
}
