#include "app/core/edffile.h"
#include "app/core/jobfamily.h"
#include "app/core/merge.h"

#include "coretestutil.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace orvik;
using coretest::Scratch;

class Merge : public ::testing::Test {
protected:
    Scratch s;
    std::string edfPath, modPath, sedPath, backupPath;

    void job(std::initializer_list<std::string> lines, int model = 101)
    {
        edfPath = s.write("job.edf", coretest::edf(lines, model));
        modPath = s.path("job.mod");
        sedPath = s.path("job.sed");
        backupPath = s.path("job.~ed");
    }
    void mod(std::initializer_list<std::string> lines) { s.write("job.mod", coretest::edf(lines, -1)); }
    int merge(int model = 101) { return MergeModIntoJob(edfPath, modPath, sedPath, model); }
    std::string result() const { return coretest::read(edfPath); }
};

TEST_F(Merge, EmptyOrMissingModChangesNothing)
{
    job({"0101:1/00"});
    const std::string before = result();
    EXPECT_EQ(merge(), 0);
    s.write("job.mod", "");
    EXPECT_EQ(merge(), 0);
    EXPECT_EQ(result(), before);
    EXPECT_FALSE(coretest::exists(backupPath));
    EXPECT_FALSE(coretest::exists(sedPath));
}

TEST_F(Merge, ReplacesInPlaceKeepsBackupAndAppendsSend)
{
    job({"0101:1/00", "0101:3/00", "0101:30/00", "0612:1/T0\tS0\tG0"});
    const std::string before = result();
    s.write("job.sed", "0405:1/OLD\r\n");
    mod({"0101:3/11", "0612:1/T1\tS0\tG0", "0101:3/22"});
    EXPECT_EQ(merge(), 0);
    EXPECT_EQ(result(), coretest::edf({"0101:1/00", "0101:3/22", "0101:30/00", "0612:1/T1\tS0\tG0"}));
    EXPECT_EQ(coretest::read(backupPath), before);
    EXPECT_EQ(coretest::read(sedPath), "0405:1/OLD\r\n0101:3/11\r\n0612:1/T1\tS0\tG0\r\n0101:3/22\r\n");
    EXPECT_FALSE(coretest::exists(modPath));
}

TEST_F(Merge, PluEditsReplaceDeleteAndInsertByNumber)
{
    job({"0101:1/00", "9001:R000010\tNA", "9001:R000020\tNB", "9001:R000030\tNC", "9901:1/0"});
    mod({"9001:R000020\tNB2", "9001:V000030", "9001:V000099", "9001:R000015\tNNEW15", "9001:R000012\tNNEW12",
         "9001:R000040\tNNEW40", "9001:R000005\tNNEW5"});
    EXPECT_EQ(merge(), 0);
    EXPECT_EQ(result(), coretest::edf({"0101:1/00", "9001:R000005\tNNEW5", "9001:R000010\tNA", "9001:R000012\tNNEW12",
                                       "9001:R000015\tNNEW15", "9001:R000020\tNB2", "9001:R000040\tNNEW40",
                                       "9901:1/0"}));
    // The deletion of a PLU the job does not have still goes to the send file.
    EXPECT_NE(coretest::read(sedPath).find("9001:V000099\r\n"), std::string::npos);
}

TEST_F(Merge, NewRecordsOnceLastWinsAndAddThenDeleteInsertsNothing)
{
    job({"9010:R00000000000010\tNA", "9010:R00000000000030\tNC"}, 203);
    mod({"9010:R00000000000020\tNFIRST", "9010:R00000000000020\tNSECOND", "9010:R00000000000025\tNGONE",
         "9010:V00000000000025", "9010:V00000000000040", "9010:R00000000000040\tNBACK"});
    EXPECT_EQ(merge(203), 0);
    EXPECT_EQ(result(), coretest::edf({"9010:R00000000000010\tNA", "9010:R00000000000020\tNSECOND",
                                       "9010:R00000000000030\tNC", "9010:R00000000000040\tNBACK"}, 203));
}

TEST_F(Merge, RecordsGoIntoTheirOwnCodesBlock)
{
    job({"0101:1/00", "0101:2/00", "0101:4/00", "0101:10/00", "0405:1/A", "6501:R000001\tNX", "6501:R000002\tNY"});
    mod({"0405:2/B", "0101:3/33", "0101:12/CC", "0701:1/77", "6501:V000001", "6501:R000003\tNZ", "0101:9/99"});
    EXPECT_EQ(merge(), 0);
    EXPECT_EQ(result(), coretest::edf({"0101:1/00", "0101:2/00", "0101:3/33", "0101:4/00", "0101:9/99",
                                       "0101:10/00", "0101:12/CC", "0405:1/A", "0405:2/B", "6501:R000002\tNY",
                                       "6501:R000003\tNZ", "0701:1/77"}));
}

// A look-up key's two lines (its position, 5114, then its text, 5107) go
// in pairs in record order: new keys after the job's last pair, keys between
// the job's own in their places, and a code's lines split by another code's
// keep their new records after the code's last line.
TEST_F(Merge, NewLookUpKeysFollowTheLastPairInRecordOrder)
{
    job({"5101:1/A", "5114:1/H1", "5107:1/N1", "5114:2/H2", "5107:2/N2", "5114:4/H4", "5107:4/N4", "5160:1/O92",
         "9010:R00000000000010\tNA"}, 203);
    mod({"5107:6/N6", "5114:6/H6", "5114:5/H5", "5107:5/N5", "5107:3/N3", "5114:3/H3", "5107:2/NTWO"});
    EXPECT_EQ(merge(203), 0);
    EXPECT_EQ(result(), coretest::edf({"5101:1/A", "5114:1/H1", "5107:1/N1", "5114:2/H2", "5107:2/NTWO", "5114:3/H3",
                                       "5107:3/N3", "5114:4/H4", "5107:4/N4", "5114:5/H5", "5107:5/N5", "5114:6/H6",
                                       "5107:6/N6", "5160:1/O92", "9010:R00000000000010\tNA"}, 203));

    job({"0101:1/00", "0101:2/00", "0405:1/A", "0101:5/00", "0701:1/77"});
    mod({"0101:3/33", "0101:9/99"});
    EXPECT_EQ(merge(), 0);
    EXPECT_EQ(result(), coretest::edf({"0101:1/00", "0101:2/00", "0405:1/A", "0101:3/33", "0101:5/00", "0101:9/99",
                                       "0701:1/77"}));
}

TEST_F(Merge, FinishesTheJobFile)
{
    job({"9001:R000010\tNA\tS5\tF00/", "8001:1/NG\tS1"}, 0);
    mod({"9001:R000011\tNB\tS7"});
    EXPECT_EQ(merge(150), 0);
    EXPECT_EQ(result(), coretest::edf({"9001:R000010\tNA\tF00/", "9001:R000011\tNB", "8001:1/NG"}, 150));
}

TEST_F(Merge, AStockValueGoesToTheSendFileOnlyAndTheJobKeepsItsFieldEmpty)
{
    // The job's own lines stay as they are; what the save brings is kept without its stock value.
    job({"9010:R00000000000010\tNA\tV0000\tS0000000000\tZ0000", "9010:R00000000000020\tNB\tS+3000",
         "9011:R00000000000010\tVFC\tW00\tXA"}, 203);
    mod({"9010:R00000000000010\tNA\tV0000\tS+5000\tZ0000", "9010:R00000000000015\tNNEW\tS-7500",
         "9010:R00000000000020\tNB2\tS", "9010:R00000000000030\tNC\tZ0001\tS=12000"});
    EXPECT_EQ(merge(203), 0);
    EXPECT_EQ(result(), coretest::edf({"9010:R00000000000010\tNA\tV0000\tS\tZ0000", "9010:R00000000000015\tNNEW\tS",
                                       "9010:R00000000000020\tNB2\tS", "9010:R00000000000030\tNC\tZ0001\tS",
                                       "9011:R00000000000010\tVFC\tW00\tXA"},
                                      203));
    EXPECT_EQ(coretest::read(sedPath),
              "9010:R00000000000010\tNA\tV0000\tS+5000\tZ0000\r\n9010:R00000000000015\tNNEW\tS-7500\r\n"
              "9010:R00000000000020\tNB2\tS\r\n9010:R00000000000030\tNC\tZ0001\tS=12000\r\n");
}

TEST_F(Merge, FailureRestoresTheJob)
{
    job({"0101:1/00", "9001:R000010\tNA"});
    const std::string before = result();
    mod({"0101:1/FF", "9001:V000010"});
    const std::string modBefore = coretest::read(modPath);
    // The send file cannot be written: a folder stands in its place.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(sedPath)));
    EXPECT_EQ(merge(), kMergeFailed);
    EXPECT_EQ(result(), before);
    EXPECT_EQ(coretest::read(modPath), modBefore);
    EXPECT_EQ(BuildSendFiles({edfPath}, 101), kMergeFailed);
    EXPECT_EQ(result(), before);
}

TEST_F(Merge, FailureAfterTheJobWasWrittenPutsItBack)
{
    // The new job file fits under the size limit, the longer send file does
    // not: one already past it, one that the append takes past it part-way.
    for (const size_t sendBytes : {size_t(6000), size_t(3000)}) {
        SCOPED_TRACE(sendBytes);
        job({"0101:1/00", "9001:R000010\tNA"});
        const std::string before = result();
        s.write("job.sed", std::string(sendBytes, 's'));
        mod({"0101:1/FF", "9001:V000010", "9001:R000020\tN" + std::string(1500, 'n')});
        const std::string modBefore = coretest::read(modPath);
        struct rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const int rc = merge();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(rc, kMergeFailed);
        EXPECT_EQ(result(), before);
        EXPECT_EQ(coretest::read(modPath), modBefore);
        EXPECT_EQ(coretest::read(sedPath), std::string(sendBytes, 's'));
    }
}

namespace {
// The bytes this process has read and written so far ("rchar", "wchar").
std::pair<long long, long long> ioBytes()
{
    long long read = -1, written = -1;
    if (FILE *f = std::fopen("/proc/self/io", "r")) {
        char name[32];
        long long value = 0;
        while (std::fscanf(f, "%31s %lld", name, &value) == 2) {
            if (std::string(name) == "rchar:")
                read = value;
            else if (std::string(name) == "wchar:")
                written = value;
        }
        std::fclose(f);
    }
    return {read, written};
}
} // namespace

// A save of one line while much waits to be sent: the merge reads the pending
// line and the job, writes the job and the line, and never touches the bytes
// the send file holds.
TEST_F(Merge, OneLineIntoALargeSendFileReadsAndWritesOnlyTheLineAndTheJob)
{
    std::initializer_list<std::string> lines = {"0101:1/00", "0101:2/00", "9001:R000010\tNA", "9001:R000020\tNB"};
    job(lines);
    const long long jobBytes = (long long)result().size();
    // 64 MB waiting to be sent (a sparse file: the disk holds none of it).
    constexpr long long kWaiting = 64ll << 20;
    s.write("job.sed", "0405:1/OLD\r\n");
    ASSERT_EQ(::truncate(sedPath.c_str(), kWaiting), 0);
    const std::string line = "9001:R000010\tNNEW";
    mod({line});
    const auto [read0, written0] = ioBytes();
    ASSERT_GE(read0, 0) << "no /proc/self/io";
    ASSERT_EQ(merge(), 0);
    const auto [read1, written1] = ioBytes();
    const long long slack = 64 << 10;
    EXPECT_LT(read1 - read0, jobBytes + (long long)line.size() + 2 + slack);
    EXPECT_LT(written1 - written0, 2 * jobBytes + (long long)line.size() + 2 + slack);
    // The line went after the bytes that were there.
    EXPECT_EQ(QFileInfo(QString::fromStdString(sedPath)).size(), kWaiting + (long long)line.size() + 2);
    QFile sed(QString::fromStdString(sedPath));
    ASSERT_TRUE(sed.open(QIODevice::ReadOnly));
    EXPECT_EQ(sed.read(12).toStdString(), "0405:1/OLD\r\n");
    ASSERT_TRUE(sed.seek(kWaiting - 1));
    EXPECT_EQ(sed.readAll().toStdString(), std::string(1, '\0') + line + "\r\n");
    EXPECT_EQ(result(), coretest::edf({"0101:1/00", "0101:2/00", line, "9001:R000020\tNB"}));
}

TEST_F(Merge, ReadOnlyJobIsLeftAsItWas)
{
    // The owner's write bit decides, for root as for anybody.
    for (const char *locked : {"job.edf"}) {
        job({"0101:1/00"});
        s.write("job.sed", "0101:1/01\r\n");
        s.write("job.~ed", "old backup");
        mod({"0101:1/FF"});
        ASSERT_EQ(::chmod(s.path(locked).c_str(), 0444), 0);
        std::map<std::string, std::pair<std::string, ino_t>> before;
        for (const char *f : {"job.edf", "job.sed", "job.mod", "job.~ed"}) {
            struct stat st {};
            ::stat(s.path(f).c_str(), &st);
            before[f] = {coretest::read(s.path(f)), st.st_ino};
        }
        MergeReport report;
        EXPECT_EQ(MergeModIntoJob(edfPath, modPath, sedPath, 101, {}, &report), kMergeFailed) << locked;
        EXPECT_EQ(report.error, s.path(locked) + " is read-only");
        for (const auto &[f, was] : before) {
            struct stat st {};
            ::stat(s.path(f).c_str(), &st);
            EXPECT_EQ(coretest::read(s.path(f)), was.first) << locked << ": " << f;
            EXPECT_EQ(st.st_ino, was.second) << locked << ": " << f;
        }
        ::chmod(s.path(locked).c_str(), 0644);
    }
}

// The send file and the previous version are rebuilt by every save: marked
// read-only they are replaced all the same (the folder decides, not their
// mode), by root in place or by an ordinary user through a new file.
TEST_F(Merge, ASendFileOrPreviousVersionMarkedReadOnlyIsRebuilt)
{
    for (const bool ordinary : {false, true}) {
        for (const char *locked : {"job.sed", "job.~ed"}) {
            SCOPED_TRACE(std::string(locked) + (ordinary ? " (an ordinary user)" : ""));
            if (ordinary && ::geteuid() != 0)
                continue;   // already one
            job({"0101:1/00", "0101:2/00"});
            s.write("job.sed", "0101:1/01\r\n");
            s.write("job.~ed", "old backup");
            mod({"0101:2/FF"});
            const std::string was = coretest::read(edfPath);
            ASSERT_EQ(::chmod(s.path(locked).c_str(), 0444), 0);
            if (ordinary) {
                ASSERT_EQ(::chmod(s.dir().c_str(), 0777), 0);
                for (const char *f : {"job.edf", "job.sed", "job.mod", "job.~ed"})
                    ASSERT_EQ(::chown(s.path(f).c_str(), 65534, 65534), 0);
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                        ::_exit(3);
                    ::_exit(MergeModIntoJob(edfPath, modPath, sedPath, 101));
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFEXITED(status));
                EXPECT_EQ(WEXITSTATUS(status), 0);
            } else {
                MergeReport report;
                EXPECT_EQ(MergeModIntoJob(edfPath, modPath, sedPath, 101, {}, &report), 0) << report.error;
            }
            EXPECT_EQ(result(), coretest::edf({"0101:1/00", "0101:2/FF"}));
            EXPECT_EQ(coretest::read(sedPath), "0101:1/01\r\n0101:2/FF\r\n");
            EXPECT_EQ(coretest::read(s.path("job.~ed")), was);
            EXPECT_FALSE(coretest::exists(modPath));
            for (const char *f : {"job.edf", "job.sed", "job.mod", "job.~ed"})
                ::chmod(s.path(f).c_str(), 0644);
        }
    }
}

// A folder a group shares with the sticky bit: another user's save of a job
// whose files are the first user's cannot replace them, and is refused; it
// leaves no hidden second name of the job file behind (one the saving user
// could not remove either).
TEST_F(Merge, ASaveRefusedInAStickyFolderLeavesNoHiddenFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make the files of another user";
    ASSERT_EQ(::chmod(s.dir().c_str(), 01777), 0);
    job({"0101:1/00"});
    s.write("job.~ed", "the version before");
    mod({"0101:1/FF"});
    std::map<std::string, std::string> before;
    for (const char *f : {"job.edf", "job.mod", "job.~ed"}) {
        ASSERT_EQ(::chmod(s.path(f).c_str(), 0666), 0);
        before[f] = coretest::read(s.path(f));
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        ::_exit(MergeModIntoJob(edfPath, modPath, sedPath, 101) == kMergeFailed ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3) << "no such user";
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the save was not refused";
    EXPECT_EQ(QDir(QString::fromStdString(s.dir())).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{QStringLiteral("job.edf"), QStringLiteral("job.mod"), QStringLiteral("job.~ed")}));
    for (const auto &[f, bytes] : before)
        EXPECT_EQ(coretest::read(s.path(f)), bytes) << f;
}

TEST_F(Merge, VanishedJobFileIsAFailureThatWritesNothing)
{
    // The job file was moved away while its edits were pending: the edits are
    // not made into a job of their own, they wait for the file to come back.
    job({"0101:1/00", "9001:R000010\tNA"});
    const std::string before = result();
    mod({"0101:1/FF", "9001:R000020\tNB"});
    const std::string pending = coretest::read(modPath);
    ASSERT_EQ(::rename(edfPath.c_str(), s.path("moved.edf").c_str()), 0);
    for (const bool throughTheList : {false, true}) {
        SCOPED_TRACE(throughTheList ? "BuildSendFiles" : "MergeModIntoJob");
        MergeReport report;
        const int rc = throughTheList ? BuildSendFiles({edfPath}, 101, {}, &report)
                                      : MergeModIntoJob(edfPath, modPath, sedPath, 101, {}, &report);
        EXPECT_EQ(rc, kMergeFailed);
        EXPECT_NE(report.error.find(edfPath), std::string::npos) << report.error;
        EXPECT_NE(report.error.find("File Not Found"), std::string::npos) << report.error;
        for (const std::string &made : {edfPath, sedPath, backupPath})
            EXPECT_FALSE(coretest::exists(made)) << made;
        EXPECT_EQ(coretest::read(modPath), pending);
    }
    // Back in its place, the same edits go in.
    ASSERT_EQ(::rename(s.path("moved.edf").c_str(), edfPath.c_str()), 0);
    EXPECT_EQ(merge(), 0);
    EXPECT_EQ(result(), coretest::edf({"0101:1/FF", "9001:R000010\tNA", "9001:R000020\tNB"}));
    EXPECT_EQ(coretest::read(backupPath), before);
}

TEST_F(Merge, BuildSendFilesMergesEveryJobWithPendingEdits)
{
    const std::string net = s.write("net.edf", coretest::edf({"0101:1/00"}));
    const std::string reg = s.write("reg1.edf", coretest::edf({"0101:1/00"}));
    const std::string idle = s.write("reg2.edf", coretest::edf({"0101:1/00"}));
    s.write("net.mod", "0101:1/01\r\n");
    s.write("reg1.mod", "0101:1/02\r\n");
    s.write("reg2.mod", "");
    EXPECT_EQ(BuildSendFiles({net, reg, idle, s.path("missing.edf")}, 101), 0);
    EXPECT_EQ(ReadEdfRecordFrom(net, 101, 1), "01");
    EXPECT_EQ(ReadEdfRecordFrom(reg, 101, 1), "02");
    EXPECT_EQ(ReadEdfRecordFrom(idle, 101, 1), "00");
    EXPECT_TRUE(coretest::exists(s.path("reg1.sed")));
    EXPECT_FALSE(coretest::exists(s.path("reg2.sed")));
    EXPECT_FALSE(coretest::exists(s.path("reg2.~ed")));
}

TEST(MergeKeys, PendingKeys)
{
    EXPECT_EQ(PendingKey(9001, "9001:R000010\tNA"), "9001:R000010\t");
    EXPECT_EQ(PendingKey(9001, "9001:V000010"), "000010");
    EXPECT_EQ(PendingKey(6501, "6501:V17"), "17");
    EXPECT_EQ(PendingKey(101, "0101:3/00"), "0101:3/");
    EXPECT_EQ(PendingKey(9902, "9902:abc"), "");
    EXPECT_EQ(ChangeFileExt("/a.b/job.edf", ".mod"), "/a.b/job.mod");
    EXPECT_EQ(ChangeFileExt("/a.b/job", ".sed"), "/a.b/job.sed");
}

// A window that writes all its rows writes back a damaged line of the job
// (a NUL in it) as it read it: that is no lost edit and goes unsaid; a line
// with a NUL the job does not hold is counted as left out. Neither reaches
// the job or the send file; the edit beside them does.
TEST_F(Merge, AJobsOwnDamagedLineWrittenBackUnchangedIsNoLineLeftOut)
{
    using namespace std::string_literals;
    const std::string damaged = "7001:3/NCLE\0K 3\tR0003"s;
    job({"0101:1/00", damaged, "7001:1/NCLERK 1\tR0001"});
    struct Case {
        const char *name;
        std::string other;   // the pending line beside the edit
        long long leftOut;
    } cases[] = {
        {"the job's own line", damaged, 0},
        {"a line the job does not hold", "7001:3/NCL\0ERK 3\tR0003"s, 1},
    };
    const std::string before = result();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s.write("job.edf", before);
        std::remove(sedPath.c_str());
        mod({"7001:1/NANNA\tR0001", c.other});
        MergeReport report;
        EXPECT_EQ(MergeModIntoJob(edfPath, modPath, sedPath, 101, {}, &report), 0) << report.error;
        EXPECT_EQ(report.leftOut, c.leftOut);
        EXPECT_EQ(result(), coretest::edf({"0101:1/00", damaged, "7001:1/NANNA\tR0001"}));
        EXPECT_EQ(coretest::read(sedPath), "7001:1/NANNA\tR0001\r\n");
    }
}

// A pending file whose last line was cut short by a write that did not
// finish (a crash, a power cut, a full disk): cut at any byte of that line,
// the line is left out and named, never merged or queued; the whole lines
// before it are merged as ever.
TEST_F(Merge, ALastLineCutShortIsLeftOutAndNamed)
{
    const std::string plu = "9010:R00000000000030\tNPLU X\tnPLU 3\tL0000/\tG0000\tP00000000/0000\tS12";
    for (const size_t at : {size_t(1), size_t(5), size_t(21), size_t(60), plu.size() - 1}) {
        SCOPED_TRACE(at);
        job({"0101:1/00", "9010:R00000000000030\tNPLU 30\tnPLU 3\tL0000/\tG0000\tP00000000/0000"});
        const std::string before = result();
        std::remove(sedPath.c_str());
        std::remove(backupPath.c_str());
        // Nothing but the cut line: nothing is written, the line is named.
        s.write("job.mod", plu.substr(0, at));
        MergeReport report;
        EXPECT_EQ(MergeModIntoJob(edfPath, modPath, sedPath, 101, {}, &report), 0);
        EXPECT_EQ(result(), before);
        EXPECT_FALSE(coretest::exists(sedPath));
        EXPECT_FALSE(coretest::exists(backupPath));
        EXPECT_FALSE(coretest::exists(modPath));
        EXPECT_EQ(report.cutLines, std::vector<std::string>{plu.substr(0, at)});
        EXPECT_EQ(report.leftOut, 0);

        // After whole lines: those are merged and queued, the cut one is not.
        s.write("job.mod", "0101:1/11\r\n" + plu.substr(0, at));
        MergeReport after;
        EXPECT_EQ(MergeModIntoJob(edfPath, modPath, sedPath, 101, {}, &after), 0);
        EXPECT_EQ(result(), coretest::edf({"0101:1/11",
                                           "9010:R00000000000030\tNPLU 30\tnPLU 3\tL0000/\tG0000\tP00000000/0000"}));
        EXPECT_EQ(coretest::read(sedPath), "0101:1/11\r\n");
        EXPECT_EQ(after.cutLines, std::vector<std::string>{plu.substr(0, at)});
    }
    // A line whose LF alone is missing has all its bytes: it is merged.
    job({"0101:1/00"});
    s.write("job.mod", "0101:1/22\r");
    MergeReport whole;
    EXPECT_EQ(MergeModIntoJob(edfPath, modPath, sedPath, 101, {}, &whole), 0);
    EXPECT_EQ(result(), coretest::edf({"0101:1/22"}));
    EXPECT_TRUE(whole.cutLines.empty());
}

// With nothing waiting to be sent, the send file made is the pending lines
// with CR LF, whatever else the pending file held: its bytes as they are
// where they are just that (the pending file then becomes the send file),
// else the lines taken from them. A send file there already, even empty, is
// appended to.
TEST_F(Merge, WithNothingWaitingTheSendFileIsThePendingLinesAlone)
{
    const std::string sent = "0101:1/11\r\n0101:3/22\r\n";
    struct Case {
        const char *what;
        std::string pending;
        long long leftOut;
        const char *sedBefore;   // null: none
    };
    const Case cases[] = {
        {"the lines, CR LF", sent, 0, nullptr},
        {"LF alone", "0101:1/11\n0101:3/22\n", 0, nullptr},
        {"CR alone", "0101:1/11\r0101:3/22\r", 0, nullptr},
        {"a line that is no record", "0101:1/11\r\nGARBAGE\r\n0101:3/22\r\n", 1, nullptr},
        {"an empty line", "0101:1/11\r\n\r\n0101:3/22\r\n", 0, nullptr},
        {"a control byte", "0101:1/11\r\n0101:2/2\x01" "2\r\n0101:3/22\r\n", 1, nullptr},
        {"a send file there, empty", sent, 0, ""},
        {"a send file there", sent, 0, "0405:1/OLD\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        job({"0101:1/00", "0101:2/00", "0101:3/00"});
        std::remove(sedPath.c_str());
        if (c.sedBefore)
            s.write("job.sed", c.sedBefore);
        s.write("job.mod", c.pending);
        MergeReport report;
        EXPECT_EQ(MergeModIntoJob(edfPath, modPath, sedPath, 101, {}, &report), 0);
        EXPECT_EQ(result(), coretest::edf({"0101:1/11", "0101:2/00", "0101:3/22"}));
        EXPECT_EQ(coretest::read(sedPath), std::string(c.sedBefore ? c.sedBefore : "") + sent);
        EXPECT_EQ(report.leftOut, c.leftOut);
        EXPECT_FALSE(coretest::exists(modPath));
        struct stat st {};
        ASSERT_EQ(::stat(sedPath.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, NewJobFileMode(JobFileRole::SendData));
    }
}

// Before edits are appended to a pending file a cut write left, the cut line
// goes, so that no edit is joined to it.
TEST_F(Merge, TakingTheCutLineOffLeavesTheWholeLines)
{
    job({"0101:1/00"});
    EXPECT_EQ(TakeCutPendingLine(modPath), "");   // no file
    s.write("job.mod", "0101:1/11\r\n0101:2/2");
    EXPECT_EQ(TakeCutPendingLine(modPath), "0101:2/2");
    EXPECT_EQ(coretest::read(modPath), "0101:1/11\r\n");
    EXPECT_EQ(TakeCutPendingLine(modPath), "");
    EXPECT_EQ(coretest::read(modPath), "0101:1/11\r\n");
    s.write("job.mod", "0101:3/3");
    EXPECT_EQ(TakeCutPendingLine(modPath), "0101:3/3");
    EXPECT_FALSE(coretest::exists(modPath));
}

// A window that writes every record it shows, some of them as the job holds
// them, while edits wait in the pending file: each line it writes as the job
// holds a record whose edit waits is left out (and told); edited lines, new
// records and records without a waiting edit are written as given.
TEST_F(Merge, AWindowsRecordsLeftAloneKeepTheEditsThatWait)
{
    job({"0101:1/00", "0101:2/00", "0101:3/00", "9010:R0010\tNA\tP100", "7001:1/NONE\tR0001"});
    const std::string window = "0101:1/00\r\n0101:2/05\r\n0101:3/00\r\n0101:4/00\r\n9010:R0010\tNA\tP100\r\n"
                               "7001:1/NONE\tR0001\r\n";
    struct Case {
        const char *name;
        std::string pending;
        std::string written;
        std::vector<std::pair<std::string, std::string>> kept;
    } cases[] = {
        {"nothing waits", "", window, {}},
        {"edits of records 1 and 2 wait", "0101:1/11\r\n0101:2/22\r\n",
         "0101:2/05\r\n0101:3/00\r\n0101:4/00\r\n9010:R0010\tNA\tP100\r\n7001:1/NONE\tR0001\r\n",
         {{"0101:1/00", "0101:1/11"}}},
        {"the last edit of a record is the one told", "0101:3/11\r\n0101:3/33\r\n",
         "0101:1/00\r\n0101:2/05\r\n0101:4/00\r\n9010:R0010\tNA\tP100\r\n7001:1/NONE\tR0001\r\n",
         {{"0101:3/00", "0101:3/33"}}},
        {"a record the job lacks and one waiting as the window writes it", "0101:4/44\r\n0101:1/00\r\n", window, {}},
        {"a PLU and a clerk by their keys", "9010:R0010\tNB\tP100\r\n7001:1/NTWO\tR0001\r\n",
         "0101:1/00\r\n0101:2/05\r\n0101:3/00\r\n0101:4/00\r\n",
         {{"9010:R0010\tNA\tP100", "9010:R0010\tNB\tP100"}, {"7001:1/NONE\tR0001", "7001:1/NTWO\tR0001"}}},
        {"a write cut short is no edit", "0101:1/1", window, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s.write("job.mod", c.pending);
        std::vector<KeptPendingEdit> kept;
        EXPECT_EQ(KeepPendingEdits(edfPath, modPath, window, &kept), c.written);
        std::vector<std::pair<std::string, std::string>> told;
        for (const KeptPendingEdit &k : kept)
            told.emplace_back(k.written, k.pending);
        EXPECT_EQ(told, c.kept);
    }
    // Merged after the window's lines, the waiting edits hold.
    s.write("job.mod", "0101:1/11\r\n");
    const std::string lines = KeepPendingEdits(edfPath, modPath, window);
    FILE *f = std::fopen(modPath.c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::fwrite(lines.data(), 1, lines.size(), f);
    std::fclose(f);
    EXPECT_EQ(merge(), 0);
    EXPECT_EQ(result(), coretest::edf({"0101:1/11", "0101:2/05", "0101:3/00", "0101:4/00", "9010:R0010\tNA\tP100",
                                       "7001:1/NONE\tR0001"}));
}

// The new job file does not fit under the size limit, twice: the previous
// version stays the job file under a second name, never a copy that takes
// the room the save needs.
TEST_F(Merge, ASecondFailedSaveKeepsThePreviousVersionAsASecondName)
{
    job({"0101:1/00", "9001:R000010\tN" + std::string(1500, 'a')});
    const std::string before = result();
    mod({"9001:R000020\tN" + std::string(1500, 'b')});
    auto inode = [](const std::string &p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = before.size() + 100;   // room for a copy of the job, not for the job with the new PLU
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const int rc = merge();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(rc, kMergeFailed);
        EXPECT_EQ(result(), before);
        EXPECT_EQ(inode(backupPath), inode(edfPath));
    }
    std::signal(SIGXFSZ, oldHandler);
}
