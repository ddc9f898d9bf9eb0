/*
 * Runs the jobtool program as a child process and checks what a caller sees of it: exit code, both
 * output streams and the files it leaves. Tests write a job, its pending edits and sometimes a
 * send file into a scratch folder, run a command, then compare the files byte for byte. Exit code
 * 2 stands for refused arguments or input, 1 for work that failed with a status code on standard
 * output, 0 for success. Later tests damage the pending edits or kill the tool midway and require
 * the job to stay whole.
 */
#include "app/core/edffile.h"

#include "coretestutil.h"
#include "tests/common/otheruser.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>
#include <vector>

using coretest::Scratch;

namespace {

// The -1 stays when the tool does not start or does not end in time, so such a run cannot pass for
// one of the exit codes 0, 1 and 2 that the tests expect.
struct ToolRun {
    int exit = -1;
    std::string out;
    std::string err;
};

ToolRun jobtool(const QStringList &args, bool otherUser = false)
{
    QProcess p;
    // The change of user concerns the child, so it has to be set on the process object before
    // start.
    if (otherUser)
        testing_support::runChildAsOtherUser(p);
    // Arguments go as a list and no shell sees them, so a path with spaces arrives as one
    // argument.
    p.start(QString(ORVIK_BIN_DIR) + "/jobtool", args);
    ToolRun r;
    if (!p.waitForFinished(30000))
        return r;
    r.exit = p.exitCode();
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

} // namespace

TEST(JobTool, Commands)
{
    Scratch s;
    ToolRun r = jobtool({"parse-line", "0101:3/abc/def"});
    EXPECT_EQ(r.exit, 0);
    // Code, record number and text come out parted by tabs. Only the first slash ends the number;
    // the second stays in the text.
    EXPECT_EQ(r.out, "101\t3\tabc/def\n");
    r = jobtool({"parse-line", "9901:1/5"});
    // Code 9901 is split differently: the record number is 0 and the whole of 1/5 stays text.
    EXPECT_EQ(r.out, "9901\t0\t1/5\n");

    const std::string edf = s.write("j.edf", coretest::edf({"0101:1/00", "9001:R000010\tNA\tS1"}, 203));
    r = jobtool({"trailer", QString::fromStdString(edf)});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, "0\t203\n");
    r = jobtool({"trailer", QString::fromStdString(s.write("bad.edf", "0101:1/00\r\n"))});
    EXPECT_EQ(r.exit, 1);
    // A file without a trailer gives status 102 and model 0, and the tool turns any such failure
    // status into exit code 1.
    EXPECT_EQ(r.out, "102\t0\n");

    s.write("j.mod", "0101:1/11\r\n");
    r = jobtool({"merge", QString::fromStdString(edf), QString::fromStdString(s.path("j.mod")),
                 QString::fromStdString(s.path("j.sed"))});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, "0\n");
    // The S1 field of the PLU is gone although no pending edit names that PLU: a merge also
    // finishes the job file. The trailer keeps model 203.
    EXPECT_EQ(coretest::read(edf), coretest::edf({"0101:1/11", "9001:R000010\tNA"}, 203));

    r = jobtool({"finish", "150", QString::fromStdString(edf)});
    EXPECT_EQ(r.exit, 0);
    int model = 0;
    EXPECT_EQ(orvik::ReadEDFStatus(model, edf), 0);
    EXPECT_EQ(model, 150);

    r = jobtool({"error-text", "101"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, "Pam File is not found.\n");
    r = jobtool({"text", "10", "901", "102"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, "EDF File Error\n");
    // A code without a text of its own gets the general sentence with its number, while 902 below
    // prints just an empty line.
    r = jobtool({"error-text", "47"});
    EXPECT_EQ(r.out, "Other Error ... ERROR CODE [47]\n");
    r = jobtool({"error-text", "902"});
    EXPECT_EQ(r.out, "\n");

    for (const QStringList &bad : {QStringList{}, QStringList{"finish", "x", "y"}, QStringList{"trailer"},
                                   QStringList{"unknown"}, QStringList{"text", "1", "2"}})
        EXPECT_EQ(jobtool(bad).exit, 2) << bad.join(' ').toStdString();
}

TEST(JobTool, UnreadableJobFileIsAFileError)
{
    Scratch s;
    const std::string edf = s.write("locked.edf", coretest::edf({"0101:1/00"}, 203));
    const std::string mod = s.write("locked.mod", "0101:1/11\r\n");
    // Others may enter and read the folder, so the failure below can only come from the mode of
    // the job file itself.
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(s.dir()),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                          | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(edf), {}));
    {
        // Root reads a file whatever its mode, so the check has to run as somebody else. The block
        // limits that to the direct call; the child runs below switch user on their own.
        testing_support::AsOtherUser other;
        if (!other.ok())
            GTEST_SKIP() << "no user other than root to read as";
        // Starting from -1 shows that the failing call itself sets the model to 0.
        int model = -1;
        EXPECT_EQ(orvik::ReadEDFStatus(model, edf), 102);
        EXPECT_EQ(model, 0);
    }
    ToolRun r = jobtool({"trailer", QString::fromStdString(edf)}, true);
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out, "102\t0\n");
    r = jobtool({"merge", QString::fromStdString(edf), QString::fromStdString(mod), QString::fromStdString(s.path("locked.sed"))},
                true);
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out, "102\n");
    // It cannot be read: that is what the message says, not that it is read-only.
    EXPECT_NE(r.err.find("cannot read " + edf), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("read-only"), std::string::npos) << r.err;
    // The owner needs the read permission back before the comparison, or the test could not read
    // the file either when not run as root.
    QFile::setPermissions(QString::fromStdString(edf), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(coretest::read(edf), coretest::edf({"0101:1/00"}, 203));

    // The same for a send file nobody may read.
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(edf), QFile::ReadOwner | QFile::WriteOwner
                                                                      | QFile::ReadOther | QFile::ReadGroup));
    // The job is readable again, so this merge gets past it and the refusal has to name the send
    // file.
    const std::string sed = s.write("locked.sed", "0101:1/01\r\n");
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(sed), {}));
    r = jobtool({"merge", QString::fromStdString(edf), QString::fromStdString(mod), QString::fromStdString(sed)}, true);
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("cannot read " + sed), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("read-only"), std::string::npos) << r.err;
    QFile::setPermissions(QString::fromStdString(sed), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(coretest::read(sed), "0101:1/01\r\n");
    EXPECT_EQ(coretest::read(edf), coretest::edf({"0101:1/00"}, 203));
}

TEST(JobTool, RefusalsSayWhyAndLeaveTheJob)
{
    Scratch s;
    // The exact bytes are kept, so that each refusal can be checked to have left the job
    // unchanged.
    const std::string job = coretest::edf({"0101:1/00"}, 150);
    const std::string edf = s.write("j.edf", job);
    const QString q = QString::fromStdString(edf);
    const QString missing = QString::fromStdString(s.path("none.edf"));
    s.write("j.mod", "0101:1/11\r\n");
    const QString mod = QString::fromStdString(s.path("j.mod"));
    const QString sed = QString::fromStdString(s.path("j.sed"));

    // Models the four-digit trailer cannot hold, files that do not exist, and
    // test data asked of a file that is no parameter file (the text file
    // beside one, an empty file, none).
    const QString generated = QString::fromStdString(s.path("gen.edf"));
    const QString pad = QStringLiteral(ORVIK_BIN_DIR "/para/ORV101.PAD");
    const QString empty = QString::fromStdString(s.write("empty.pam", ""));
    // The last member is a piece of text that standard error must contain, not the whole message.
    struct Case {
        QStringList args;
        int exit;
        const char *err;
    };
    const std::vector<Case> refused = {
        {{"finish", "99999", q}, 2, "0 to 9999"},
        {{"finish", "10000", q}, 2, "0 to 9999"},
        {{"finish", "-5", q}, 2, "0 to 9999"},
        {{"finish", "150", missing}, 2, "File Not Found"},
        {{"merge", missing, mod, sed}, 2, "File Not Found"},
        {{"trailer", missing}, 2, "File Not Found"},
        {{"generate", pad, "101", "10", generated}, 2, "no parameter file"},
        {{"generate", empty, "101", "10", generated}, 2, "no parameter file"},
        {{"generate", QString::fromStdString(s.path("none.pam")), "101", "10", generated}, 2, "no parameter file"},
        // A million PLUs would need 7-digit codes in the 6-digit field of the model.
        {{"generate", QStringLiteral(ORVIK_BIN_DIR "/para/ORV101.PAM"), "101", "1000000", generated}, 2, "at most 999999"},
    };
    // The PAD file has to exist, otherwise its refusal would prove no more than the case of the
    // missing file does.
    ASSERT_TRUE(QFile::exists(pad));
    for (const Case &c : refused) {
        const ToolRun r = jobtool(c.args);
        EXPECT_EQ(r.exit, c.exit) << c.args.join(' ').toStdString();
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(coretest::read(edf), job);
    }
    // A refused command must not create the file it was asked to work on or to write.
    EXPECT_FALSE(coretest::exists(s.path("none.edf")));
    EXPECT_FALSE(coretest::exists(s.path("gen.edf")));
    // Both ends of the allowed range are accepted.
    EXPECT_EQ(jobtool({"finish", "0", q}).exit, 0);
    EXPECT_EQ(jobtool({"finish", "9999", q}).exit, 0);
    int model = -1;
    EXPECT_EQ(orvik::ReadEDFStatus(model, edf), 0);
    EXPECT_EQ(model, 9999);
    // The accepted finish calls changed the trailer to 9999; the read-only checks compare with the
    // original bytes, so the job is written anew.
    s.write("j.edf", job);

    // A read-only job: merge and finish fail with the text of their code.
    ASSERT_EQ(::chmod(edf.c_str(), 0444), 0);
    for (const QStringList &args : {QStringList{"merge", q, mod, sed}, QStringList{"finish", "150", q}}) {
        const ToolRun r = jobtool(args);
        EXPECT_EQ(r.exit, 1) << args.join(' ').toStdString();
        EXPECT_EQ(r.out, "102\n");
        EXPECT_NE(r.err.find("EDF File Error"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
    }
    EXPECT_EQ(coretest::read(edf), job);
    // The pending edits stay, so they can still be merged once the job is writable, and neither a
    // send file nor a backup appears.
    EXPECT_EQ(coretest::read(s.path("j.mod")), "0101:1/11\r\n");
    EXPECT_FALSE(coretest::exists(s.path("j.sed")));
    EXPECT_FALSE(coretest::exists(s.path("j.~ed")));
}

TEST(JobTool, MergeIntoAFileWithoutTrailerIsRefused)
{
    // Five record lines and no trailer: the model cannot be known, so nothing
    // is merged and no trailer is made up.
    Scratch s;
    const std::string job = coretest::edf({"0101:1/00", "0101:2/00", "0405:1/ONE", "0405:2/TWO", "9901:1/0"}, -1);
    const std::string edf = s.write("nt.edf", job);
    const std::string mod = s.write("nt.mod", "0101:1/XYZ\r\n");
    const ToolRun r = jobtool({"merge", QString::fromStdString(edf), QString::fromStdString(mod),
                               QString::fromStdString(s.path("nt.sed"))});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out, "102\n");
    EXPECT_NE(r.err.find("EDF File Error"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(edf + " has no job trailer"), std::string::npos) << r.err;
    EXPECT_EQ(coretest::read(edf), job);
    // The edit keeps waiting in the pending file; consuming it here would lose it, since the job
    // did not take it.
    EXPECT_EQ(coretest::read(mod), "0101:1/XYZ\r\n");
    EXPECT_FALSE(coretest::exists(s.path("nt.sed")));
    EXPECT_FALSE(coretest::exists(s.path("nt.~ed")));
}

TEST(JobTool, MergeLeavesOutPendingLinesThatAreNoRecordLines)
{
    // The five lines cover a replaced record, a replaced and a deleted PLU, and an added record
    // and PLU. The last holds the bytes E9 and 7F, which do not make a line damaged.
    const std::vector<std::string> records = {"0101:1/XYZ", "9001:R000020\tNB2", "9001:V000030", "0405:3/NEW",
                                              "9001:R000015\tNNEW\xE9\x7F"};
    // What a damaged disk leaves: 64 KB of random bytes (one line), control
    // characters inside record-like lines, lines without a record code.
    std::string noise(65536, '\0');
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(70);
    for (char &c : noise) {
        c = char(random() & 0xFF);
        // A line break inside the noise would split it into several lines and upset the count of 7
        // expected below.
        if (c == '\r' || c == '\n')
            c = '\x01';
    }
    // The length 12 is given because the text holds a NUL, at which a plain literal would end. The
    // literal after it is split since the digits 0101 would otherwise be read as part of the hex
    // escape.
    const std::vector<std::string> damaged = {noise, std::string("0101:2/AB\0CD", 12), "0405:1/NAME\x1A" "0101",
                                              "no colon here", "PLU:1/X", "0000:1/Z", "0101:4/\x1B[2J"};
    std::string mixed;
    // Damaged lines and records alternate, so each record follows a line to be left out. With
    // seven against five, the last two rounds add damaged lines only.
    for (size_t i = 0; i < records.size() || i < damaged.size(); ++i) {
        if (i < damaged.size())
            mixed += damaged[i] + "\r\n";
        if (i == 2)
            mixed += "\r\n";   // an empty line is passed over, not counted
        if (i < records.size())
            mixed += records[i] + "\r\n";
    }
    const std::string job = coretest::edf({"0101:1/00", "0101:2/00", "0405:1/A", "9001:R000010\tNA",
                                           "9001:R000020\tNB", "9001:R000030\tNC"}, 150);
    const std::string oldSed = "0101:2/01\r\n";
    // Both folders start from the same job and send file, so any difference in the results comes
    // from the pending lines.
    auto run = [&](Scratch &s, const std::string &pending) {
        s.write("j.edf", job);
        s.write("j.sed", oldSed);
        s.write("j.mod", pending);
        return jobtool({"merge", QString::fromStdString(s.path("j.edf")), QString::fromStdString(s.path("j.mod")),
                        QString::fromStdString(s.path("j.sed"))});
    };
    Scratch clean, dirty;
    std::string only;
    for (const std::string &r : records)
        only += r + "\r\n";
    // The run with the records alone sets the expected result; its standard error is empty, so the
    // message below stems from the damaged lines.
    const ToolRun reference = run(clean, only);
    ASSERT_EQ(reference.exit, 0);
    EXPECT_EQ(reference.err, "");
    const ToolRun r = run(dirty, mixed);
    // Left-out lines do not make the merge fail: they are counted on standard error and the exit
    // code stays 0.
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, "0\n");
    EXPECT_EQ(r.err, "Pending lines that were no record lines were left out of the job and the send file: 7\n");
    // The job and the send file hold exactly what the record lines alone make.
    EXPECT_EQ(coretest::read(dirty.path("j.edf")), coretest::read(clean.path("j.edf")));
    // The send file takes the records after its old bytes, in pending order, the deletion
    // included.
    EXPECT_EQ(coretest::read(dirty.path("j.sed")), oldSed + only);
    EXPECT_EQ(coretest::read(dirty.path("j.sed")), coretest::read(clean.path("j.sed")));
    EXPECT_FALSE(coretest::exists(dirty.path("j.mod")));
}

namespace {

// Hidden rewrite temporaries beside a job: "." NAME "." and six characters.
QStringList temporariesIn(const std::string &folder)
{
    QStringList out;
    // Without the Hidden filter, Qt leaves out names that begin with a dot, and the list would
    // always be empty.
    for (const QString &name : QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden))
        if (name.startsWith(QLatin1Char('.')))
            out << name;
    return out;
}

} // namespace

// Merges killed at moments spread over a whole merge: the job file is always
// the old or the new one, whole, and the next rewrite leaves no temporary.
TEST(JobTool, AKilledMergeLeavesTheJobWholeAndNoTemporary)
{
    const QString para = QStringLiteral(ORVIK_BIN_DIR "/para/ORV101.PAM");
    if (!QFile::exists(para))
        GTEST_SKIP() << "no sample parameter file";
    Scratch s;
    const std::string edf = s.path("big.edf"), mod = s.path("big.mod"), sed = s.path("big.sed");
    const QStringList mergeArgs = {"merge", QString::fromStdString(edf), QString::fromStdString(mod),
                                   QString::fromStdString(sed)};
    // A job of 100000 PLUs makes the merge last long enough for the kills to land at different
    // stages of it.
    ASSERT_EQ(jobtool({"generate", para, "101", "100000", QString::fromStdString(edf), QString::fromStdString(mod),
                       "10000"}).exit, 0);
    const std::string oldJob = coretest::read(edf), pending = coretest::read(mod);
    // Each round must begin from the same state: the job and its pending edits are put back, and
    // what an earlier merge made is removed.
    auto reset = [&] {
        s.write("big.edf", oldJob);
        s.write("big.mod", pending);
        QFile::remove(QString::fromStdString(sed));
        QFile::remove(QString::fromStdString(s.path("big.~ed")));
    };

    // One whole merge gives the new job and the time a merge takes here.
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(jobtool(mergeArgs).exit, 0);
    // The time covers the start of the process as well as the merge.
    const qint64 whole = clock.nsecsElapsed();
    const std::string newJob = coretest::read(edf);
    // If the two were equal, the check after each kill could not tell an old job from a new one.
    ASSERT_NE(newJob, oldJob);

    constexpr int kKills = 5;
    for (int k = 0; k < kKills; ++k) {
        reset();
        QProcess p;
        p.start(QString(ORVIK_BIN_DIR) + "/jobtool", mergeArgs);
        ASSERT_TRUE(p.waitForStarted(10000));
        // Five kills at sixths of the measured time: if a merge takes 600 ms, they come at 100,
        // 200, 300, 400 and 500 ms.
        const qint64 at = whole * (k + 1) / (kKills + 1);
        clock.restart();
        // Events are processed while waiting so that QProcess notices an early end; a plain sleep
        // would leave its state unchanged.
        while (clock.nsecsElapsed() < at && p.state() == QProcess::Running)
            QCoreApplication::processEvents();
        // On Unix this is SIGKILL, which the tool cannot catch, so no clean-up of its own can run.
        p.kill();
        ASSERT_TRUE(p.waitForFinished(10000));
        const std::string job = coretest::read(edf);
        EXPECT_TRUE(job == oldJob || job == newJob) << "kill " << k << ": " << job.size() << " bytes";

        // The next rewrite of the job's files finds no temporary of an earlier writer.
        if (coretest::exists(mod)) {
            EXPECT_EQ(jobtool(mergeArgs).exit, 0);
        } else {
            EXPECT_EQ(jobtool({"finish", "101", QString::fromStdString(edf)}).exit, 0);
        }
        EXPECT_EQ(temporariesIn(s.dir()), QStringList()) << "kill " << k;
    }
}
