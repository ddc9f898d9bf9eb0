// The large-register jobs by FTP, through the exports, against a real FTP server
// on 127.0.0.1: the register's server and the PC server, each on a free port.
#include "comm/link/comdiag.h"
#include "common/ui/errorbox.h"
#include "tests/common/uiapp.h"
#include "ftpserver.h"
#include "jobsfixture.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <map>
#include <mutex>

using namespace regjobs;
using ftptest::FtpServer;

namespace {

constexpr int kModel = 203;  // a large register of the sample models

using Snapshot = std::map<QString, QByteArray>;

// Keyed by bare name and read from the top level only, so files in a subfolder such as BMP take no
// part in a comparison. Hidden files are listed too, so a dot file left behind shows up as a
// difference.
Snapshot snapshot(const QString &folder)
{
    Snapshot files;
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        files[name] = readAll(dir.filePath(name));
    return files;
}

// Files anywhere below folder whose names say they are upload copies or temporary files.
QStringList leftovers(const QString &folder)
{
    QStringList found;
    // The two patterns cover upload names (UPD...) and temporary names (~zelm...). The search goes
    // through subfolders because a stray file may lie beside the copied InitData or para files
    // rather than at the top.
    QDirIterator it(folder, {QStringLiteral("UPD*"), QStringLiteral("~zelm*")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// Reduces the server's log to its login outcomes, in order, as one string such as "REFUSED
// A0001001;LOGIN A;". One comparison then checks the number, the order and the user of the tries
// together, and a failure prints readably.
std::string logins(const FtpServer &server)
{
    QByteArray out;
    for (const QByteArray &line : server.logLines())
        if (line.startsWith("LOGIN ") || line.startsWith("REFUSED "))
            out += line + ';';
    return out.toStdString();
}

// Ends each item with the same semicolon as logins(), so pieces can be joined with + and compared
// with its result: repeated("REFUSED A", 2) gives "REFUSED A;REFUSED A;".
QByteArray repeated(const QByteArray &line, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += line + ';';
    return out;
}

// Fixture that points the process-wide state the jobs depend on (library folder, current folder,
// HOME, pauses, dialogs) at temporary folders and short values, and resets the folders and pauses
// afterwards. A test may change the timing structures freely, because TearDown replaces them
// whole.
class FtpJobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works with a missing
        // application object or a temporary folder that could not be made.
        ASSERT_TRUE(testing_support::HostApplication());
        ASSERT_TRUE(lib.isValid() && work.isValid() && servers.isValid() && cwd.isValid() && home.isValid());
        copyTree(QStringLiteral(ORVIK_SOURCE_DIR "/data/para"), lib.filePath("para"));
        copyTree(QStringLiteral(ORVIK_SOURCE_DIR "/data/InitData"), lib.filePath("InitData"));
        varrow::setLibraryFolder(lib.path());
        // Dialogs are scripted because nobody is there to answer them; clearing the script keeps
        // answers set by an earlier test from being used here.
        common::ui::DialogService::setScripted(true);
        common::ui::DialogService::clearScript();
        // Several tests go through five refused logins or a second user, so the pauses between
        // tries are cut to 20 to keep those runs quick. Tests that need other values set them
        // after this.
        varrow::jobs::jobTimings().retryPause = 20;
        varrow::link::ftpTimings().retryPause = 20;
        varrow::TForm1::setTransferPause(20);
        savedCwd = QDir::currentPath();
        // The current folder is an empty one that no test writes to on purpose. A job that used a
        // relative file name would leave its file here, where expectClean() finds it.
        QDir::setCurrent(cwd.path());
        savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
    }
    void TearDown() override
    {
        // Must come before the fixture is destroyed: the temporary folders are removed with its
        // members, and the process should not stand in a folder that is being deleted.
        QDir::setCurrent(savedCwd);
        qputenv("HOME", savedHome);
        // Assigning a newly built structure resets each field to its default, including
        // pcServerPort, the stall and connect times and the site pauses that single tests change.
        varrow::jobs::jobTimings() = varrow::jobs::JobTimings();
        varrow::link::ftpTimings() = varrow::link::FtpTimings();
        // The pause in force before SetUp is not saved; each test of this fixture leaves 1500
        // behind, whatever was set before it.
        varrow::TForm1::setTransferPause(1500);
        varrow::setLibraryFolder(QString());
    }

    // Builds a server whose root folder and log both lie under servers and take their names from
    // name. Starting the same name twice in one test therefore uses the same two paths again. Port
    // 0 means a free port, so the settings file can be written only after the start, with the
    // number from port(). Callers check started() before anything else.
    std::unique_ptr<FtpServer> startServer(const char *name, const QStringList &users, int port = 0,
                                           const QStringList &extra = {})
    {
        return std::make_unique<FtpServer>(servers.filePath(QLatin1String(name)),
                                           servers.filePath(QLatin1String(name) + QStringLiteral(".log")), users, port,
                                           extra);
    }
    // The register's server with the users of the login tests.
    std::unique_ptr<FtpServer> startRegister(const QStringList &users = {QStringLiteral("A0001001:secret"),
                                                                         QStringLiteral("A:secret")},
                                             const QStringList &extra = {})
    {
        return startServer("ecr", users, 0, extra);
    }

    // [Ports] for FTP to the register at port, then extra lines.
    void writeFtpSettings(int port, const QByteArray &extra = {}, const QByteArray &address = "BranchNo=1\r\nMachineNo=1\r\n")
    {
        // With the default address, ID1=A, branch 1 and machine 1 make the user A0001001, and ID2
        // is the password. The extra text follows while [Ports] is still the open section, so
        // plain lines such as PASV Mode=1 count as port settings; text that opens another section
        // must go back to [Ports] itself if more port lines are to follow.
        writeAll(path("job.pnt"), "[Ports]\r\nPORT=Com1\r\nFTP=1\r\nIPAddress=127.0.0.1\r\nPortNo=" + QByteArray::number(port)
                                      + "\r\n" + address + extra
                                      + "[TerminalAddress]\r\nID1=A\r\nID2=secret\r\n");
    }
    void writePcSettings(const QByteArray &ports)
    {
        // The user name and password must match the pc:pcpw account that START_PC_SERVER creates.
        // The ports text lands inside [Ports], which lets a test add FTP=1 with a register address
        // and so have both ways configured at once.
        writeAll(path("job.pnt"), "[Ports]\r\nPORT=Com1\r\nPCServer=1\r\nHOST=127.0.0.1\r\nUserName=pc\r\nPassword=pcpw\r\n"
                                      "BranchNo=1\r\nMachineNo=1\r\n"
                                      + ports + "[TerminalAddress]\r\nID1=A\r\nID2=secret\r\n");
    }

    // The caller's folder holds what it held plus the outputs named; nothing is
    // left in the library's folder, the current folder or the home folder.
    void expectClean(const Snapshot &before, const QStringList &outputs = {})
    {
        // An output is erased from both sides because it may be a new file or may replace an older
        // one, as x.rep does in the login test. Its content is therefore not checked here, and the
        // test has to compare it itself. Anything else added, removed or altered in the caller's
        // folder fails the comparison.
        Snapshot after = snapshot(work.path());
        for (const QString &name : outputs)
            after.erase(name);
        Snapshot expected = before;
        for (const QString &name : outputs)
            expected.erase(name);
        EXPECT_EQ(after, expected) << "the caller's folder changed";
        EXPECT_EQ(leftovers(lib.path()), QStringList()) << "left in the library's folder";
        EXPECT_EQ(leftovers(home.path()), QStringList()) << "left in the home folder";
        EXPECT_EQ(QDir(cwd.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "written into the current folder";
    }

    QString path(const char *name) const { return work.filePath(QLatin1String(name)); }
    // The exports take file names as bytes, so the path is given in the encoding the file system
    // uses.
    QByteArray arg(const char *name) const { return QFile::encodeName(path(name)); }
    QByteArray settings() const { return arg("job.pnt"); }

    // Five separate folders, so that a stray file tells where it came from: the library's data,
    // the caller's files, the servers' roots and logs, the current folder and HOME. They are
    // deleted with the fixture, after TearDown has run.
    QTemporaryDir lib, work, servers, cwd, home;
    QString savedCwd;
    QByteArray savedHome;
};

// The PC server of the test: a server of its own on a free port, where the
// library looks for the PC server.
#define START_PC_SERVER(var, ...)                                                                             \
    auto var = startServer("pc", {QStringLiteral("pc:pcpw")}, 0, ##__VA_ARGS__);                              \
    ASSERT_TRUE(var->started()) << var->error().toStdString();                                                \
    varrow::link::ftpTimings().pcServerPort = var->port()

TEST_F(FtpJobs, SendGoesToTheRegisterUnderItsUploadName)
{
    auto server = startRegister();
    ASSERT_TRUE(server->started()) << server->error().toStdString();
    // The empty line in the middle would be lost if the send filtered its data as the whole-data
    // fetch does, so comparing these bytes shows that an upload passes through unaltered.
    const QByteArray data = "100,1,PLU ONE\r\n\r\n100,2,PLU TWO\r\n";
    // Active and passive mode against one running server. Each case names the command that must
    // appear and the one that must not, so a fallback from one mode to the other would also fail.
    struct Case {
        const char *ports;
        const char *mode;
        const char *otherMode;
    } cases[] = {{"", "CMD PORT ", "CMD PASV"}, {"PASV Mode=1\r\n", "CMD PASV", "CMD PORT "}};
    for (const Case &c : cases) {
        writeFtpSettings(server->port(), c.ports);
        writeAll(path("data.snd"), data);
        const Snapshot before = snapshot(work.path());
        // The copy from the first round is removed, so the second case cannot pass on a file that
        // the first one uploaded.
        QFile::remove(server->root() + QStringLiteral("/UPDdata.snd"));
        // The log keeps growing over both cases. Looking only at the lines from here on keeps the
        // PORT command of the first case from failing the otherMode check of the second.
        const int logStart = int(server->logLines().size());

        EXPECT_EQ(ecr_Put_PresetData(1, kModel, arg("data.snd"), settings(), 0), VARROW_OK) << c.mode;
        EXPECT_EQ(server->file(QStringLiteral("UPDdata.snd")), data) << "the bytes arrive as they are";
        const QByteArray log = server->logLines().mid(logStart).join('\n');
        EXPECT_TRUE(log.contains("LOGIN A0001001")) << "ID1, the branch in four digits, the machine in three";
        EXPECT_FALSE(log.contains("REFUSED"));
        EXPECT_TRUE(log.contains(c.mode)) << log.constData();
        EXPECT_FALSE(log.contains(c.otherMode)) << log.constData();
        EXPECT_FALSE(log.contains("EPSV") || log.contains("EPRT"));
        EXPECT_TRUE(log.contains("CMD TYPE I")) << "binary transfers";
        EXPECT_TRUE(log.contains("CMD STOR UPDdata.snd")) << "the remote name carries no folder";
        expectClean(before);
    }
}

TEST_F(FtpJobs, PresetSendUploadsTheListFileThenItsCompanionThenTheSendFile)
{
    auto server = startRegister();
    ASSERT_TRUE(server->started()) << server->error().toStdString();
    writeFtpSettings(server->port(), "PASV Mode=1\r\n");
    QFile::copy(lib.filePath("InitData/ORVK203.EDF"), path("job.edf"));

    // What the conversion makes of the EDF, in a folder of its own.
    QTemporaryDir conv;
    // The same EDF is converted once directly, to learn which bytes the send should upload. The
    // temporary names of the real send are not known beforehand, so the uploads are matched by
    // content and position, not by name.
    const QByteArray send = QFile::encodeName(conv.filePath("send.tmp"));
    const QByteArray sub = QFile::encodeName(conv.filePath("sub.tmp"));
    ASSERT_EQ(ecr_Convert_Preset_SendData(kModel, arg("job.edf"), send, sub, settings(), 0), VARROW_OK);
    const QByteArray subBytes = readAll(conv.filePath("sub.tmp"));
    // The conversion is given only sub.tmp and puts the companion beside it with a d before the
    // extension. It may be absent or empty, which the code below allows for.
    const QByteArray companionBytes = readAll(conv.filePath("subd.tmp"));
    const QByteArray sendBytes = readAll(conv.filePath("send.tmp"));
    // Without this check an empty list file would simply drop out of the expected uploads, and the
    // order of list file, companion and send file would hardly be tested.
    ASSERT_FALSE(subBytes.isEmpty());

    const Snapshot before = snapshot(work.path());
    EXPECT_EQ(ecr_Put_Preset(1, kModel, arg("job.edf"), settings(), 0), VARROW_OK);

    const QList<QByteArray> received = server->events("RECEIVED");
    QList<QByteArray> expected;
    // The order of this list is the order being tested: list file, companion, send file. Empty
    // ones are left out, as no upload is expected for them.
    for (const QByteArray &bytes : {subBytes, companionBytes, sendBytes})
        if (!bytes.isEmpty())
            expected << bytes;
    ASSERT_EQ(received.size(), expected.size()) << server->log().constData();
    for (int i = 0; i < received.size(); ++i) {
        // A RECEIVED line carries the file name as its second word; that name is used to fetch the
        // stored bytes from the server.
        const QByteArray name = received[i].split(' ').value(1);
        EXPECT_TRUE(name.startsWith("UPD~zelm")) << name.constData();
        EXPECT_EQ(server->file(QString::fromLatin1(name)), expected[i]) << "upload " << i;
    }
    if (!companionBytes.isEmpty()) {
        EXPECT_TRUE(received[1].contains("d.tmp")) << "the companion follows its list file";
    }
    EXPECT_TRUE(server->log().contains("CMD PASV"));
    EXPECT_FALSE(server->log().contains("CMD PORT "));
    expectClean(before);
}

TEST_F(FtpJobs, LoginFallsBackToTheTerminalIdAlone)
{
    const QByteArray longUser = "A0001001", shortUser = "A";
    // Each case gives the accounts the server accepts and the exact login sequence that must
    // follow. With only A known, the log has to read five times "REFUSED A0001001;" and then
    // "LOGIN A;"; with no account at all, five refusals for each user, ten in total.
    struct Case {
        QStringList users;
        int result;
        std::string logins;
        const char *why;
    } cases[] = {
        {{QStringLiteral("A:secret")}, VARROW_OK, (repeated("REFUSED " + longUser, 5) + "LOGIN A;").toStdString(),
         "the long user refused five times, then ID1 accepted"},
        {{}, VARROW_FTP_ERROR, (repeated("REFUSED " + longUser, 5) + repeated("REFUSED " + shortUser, 5)).toStdString(),
         "both refused"},
    };
    for (const Case &c : cases) {
        // A send: the caller's file stays as it was.
        {
            auto server = startRegister(c.users);
            ASSERT_TRUE(server->started()) << server->error().toStdString();
            writeFtpSettings(server->port());
            writeAll(path("data.snd"), "1,2,3\r\n");
            const Snapshot before = snapshot(work.path());
            EXPECT_EQ(ecr_Put_PresetData(1, kModel, arg("data.snd"), settings(), 0), c.result) << c.why;
            EXPECT_EQ(logins(*server), c.logins) << c.why << "\n" << server->log().constData();
            // Ties the two outcomes together: the uploaded file exists exactly when the send
            // succeeded, so a refused login must leave nothing on the server.
            EXPECT_EQ(server->file(QStringLiteral("UPDdata.snd")).isEmpty(), c.result != VARROW_OK) << c.why;
            expectClean(before);
        }
        // A report: a failed one leaves the data file as it was.
        {
            auto server = startRegister(c.users);
            ASSERT_TRUE(server->started());
            writeFtpSettings(server->port());
            writeAll(server->root() + QStringLiteral("/X01_0001001.REP"), "line\r\n");
            // The older content makes the failure visible: after an error the file must still read
            // "old", and only a completed fetch may replace it.
            writeAll(path("x.rep"), "old");
            const Snapshot before = snapshot(work.path());
            EXPECT_EQ(ecr_Get_Report(1, kModel, 1, 1, arg("x.rep"), settings(), 0), c.result) << c.why;
            EXPECT_EQ(logins(*server), c.logins) << c.why << "\n" << server->log().constData();
            EXPECT_EQ(readAll(path("x.rep")), c.result == VARROW_OK ? "line\r\n" : "old") << c.why;
            expectClean(before, {QStringLiteral("x.rep")});
        }
    }
}

TEST_F(FtpJobs, ReportFetchedByFtpLosesTheRegistersOwnLines)
{
    auto server = startRegister({QStringLiteral("A0012007:secret")});
    ASSERT_TRUE(server->started()) << server->error().toStdString();
    writeFtpSettings(server->port(), {}, "BranchNo=12\r\nMachineNo=7\r\n");
    // Traced through the filter: "FF HEADER", "@@MARK" and the bare "FF" go, "SALES FF 10" stays
    // because its FF is not at the start, and both empty lines stay. "TOTAL,12" ends in a lone LF
    // here and comes out with CR LF.
    const QByteArray report = "FF HEADER\r\nSALES FF 10\r\n\r\n@@MARK\r\nTOTAL,12\nFF\r\n\r\n";
    // The name is built from the call and the settings: arguments 2 and 3 give Z03, branch 12
    // becomes 0012 and machine 7 becomes 007. The port argument 5 does not appear in it. In the
    // other tests arguments 1 and 55 give X55 in the same way.
    const QString remote = QStringLiteral("Z03_0012007.REP");
    writeAll(server->root() + QLatin1Char('/') + remote, report);
    const Snapshot before = snapshot(work.path());

    EXPECT_EQ(ecr_Get_Report(5, kModel, 2, 3, arg("z.rep"), settings(), 0), VARROW_OK);
    EXPECT_EQ(readAll(path("z.rep")), "SALES FF 10\r\n\r\nTOTAL,12\r\n\r\n")
        << "lines beginning with FF or @@ go; FF later in a line and empty lines stay";
    EXPECT_EQ(server->file(remote), report) << "the register's file is untouched";
    EXPECT_EQ(server->events("LOGIN"), QList<QByteArray>{"LOGIN A0012007"});
    expectClean(before, {QStringLiteral("z.rep")});
}

TEST_F(FtpJobs, WholeDataFetchedAsReportX90WithoutEmptyLines)
{
    auto server = startRegister();
    ASSERT_TRUE(server->started()) << server->error().toStdString();
    writeFtpSettings(server->port());
    // Unlike an ordinary report, the whole data loses its empty lines as well as the FF and @@
    // lines, so only the two data lines remain of the six stored here.
    writeAll(server->root() + QStringLiteral("/X90_0001001.REP"), "FF START\r\n100,1,A\r\n\r\n@@\r\n100,2,B\r\n\r\n");
    const Snapshot before = snapshot(work.path());
    EXPECT_EQ(ecr_Get_PresetData(1, kModel, 9999, arg("raw.txt"), settings(), 0), VARROW_OK);
    EXPECT_EQ(readAll(path("raw.txt")), "100,1,A\r\n100,2,B\r\n");
    EXPECT_TRUE(server->log().contains("CMD RETR X90_0001001.REP"));
    expectClean(before, {QStringLiteral("raw.txt")});
}

TEST_F(FtpJobs, FailedReportFetchLeavesAnOlderReportOfTheSameName)
{
    // Two ways for a fetch to fail after a login that worked. In both the link goes on to the
    // short user, so each user logs in once; a login that succeeded is not repeated five times as
    // a refused one is.
    struct Case {
        const char *name;
        QStringList extra;
        bool withReport;
        int result;
        std::string logins;
    } cases[] = {
        {"missing report", {}, false, VARROW_FTP_ERROR, "LOGIN A0001001;LOGIN A;"},
        {"connection dropped mid-download", {QStringLiteral("--drop-after"), QStringLiteral("700")}, true,
         VARROW_FTP_ERROR, "LOGIN A0001001;LOGIN A;"},
    };
    for (const Case &c : cases) {
        auto server = startRegister({QStringLiteral("A0001001:secret"), QStringLiteral("A:secret")}, c.extra);
        ASSERT_TRUE(server->started()) << server->error().toStdString();
        writeFtpSettings(server->port());
        // The report is 1502 bytes long and the server drops the connection after 700, so part of
        // it has already arrived when the fetch fails. That part must not reach x.rep.
        if (c.withReport)
            writeAll(server->root() + QStringLiteral("/X55_0001001.REP"), QByteArray(1500, 'x') + "\r\n");
        writeAll(path("x.rep"), "YESTERDAY REPORT\r\n");
        const Snapshot before = snapshot(work.path());
        EXPECT_EQ(ecr_Get_Report(1, kModel, 1, 55, arg("x.rep"), settings(), 0), c.result) << c.name;
        EXPECT_EQ(readAll(path("x.rep")), "YESTERDAY REPORT\r\n") << c.name;
        EXPECT_EQ(logins(*server), c.logins) << c.name << ": one login per user\n" << server->log().constData();
        // No output is named, so x.rep itself belongs to the comparison and has to be unchanged.
        expectClean(before);
    }
}

TEST_F(FtpJobs, ReceiveThroughThePcServerAloneIsRefusedWithoutContact)
{
    auto server = startRegister();
    ASSERT_TRUE(server->started());
    // The address and port of the running register server are given although FTP=0, so a job that
    // tried it anyway would succeed in connecting and leave a log line. The empty log below is
    // what shows that the refusal came first.
    writeAll(path("job.pnt"), "[Ports]\r\nFTP=0\r\nPCServer=1\r\nHOST=127.0.0.1\r\nIPAddress=127.0.0.1\r\nPortNo="
                                  + QByteArray::number(server->port()) + "\r\n");
    writeAll(path("x.rep"), "older report");
    EXPECT_EQ(ecr_Get_Report(1, kModel, 1, 1, arg("x.rep"), settings(), 0), VARROW_FTP_RECEIVE_REFUSED);
    EXPECT_EQ(ecr_Get_PresetData(1, kModel, 9999, arg("raw.txt"), settings(), 0), VARROW_FTP_RECEIVE_REFUSED);
    EXPECT_TRUE(server->log().isEmpty());
    EXPECT_EQ(readAll(path("x.rep")), "older report") << "a refused fetch leaves the older report";
    EXPECT_FALSE(QFile::exists(path("raw.txt")));
}

TEST_F(FtpJobs, DateSetByFtpUploadsOneLine)
{
    auto server = startRegister();
    ASSERT_TRUE(server->started()) << server->error().toStdString();
    // The extra text opens [Other] for the separator and then returns to [Ports]. $3B is the
    // semicolon, which is why the uploaded line is expected as 190;1; and not with commas.
    writeFtpSettings(server->port(), "[Other]\r\nSeparator=$3B\r\n[Ports]\r\n");
    const Snapshot before = snapshot(work.path());
    EXPECT_EQ(ecr_SetDateTime(1, kModel, settings(), 0), VARROW_OK);
    const QStringList files = server->files();
    // Has to be a fatal check, since files[0] is read next; it also shows that the date goes up as
    // a single file.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("UPD~zelm"))) << files[0].toStdString();
    const QString line = QString::fromLatin1(server->file(files[0]));
    // Twelve digits are required after the second semicolon, but they are not compared with the
    // clock, so the test does not depend on when it runs.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^190;1;\\d{12}\\r\\n$")).match(line).hasMatch()) << line.toStdString();
    expectClean(before);
}

TEST_F(FtpJobs, PcServerKeepsOneFilePerRegisterAndAppends)
{
    START_PC_SERVER(pc);
    const Snapshot none;
    // The steps build on each other and cannot be reordered: serverAfter is the whole file after
    // the step, not just what the step added. The data "3,C" ends in a lone LF and is stored with
    // CR LF. In the last step the register's address points to port 1, where the FTP try fails and
    // the send turns to the PC server.
    struct Step {
        const char *ports;
        QByteArray data;
        QByteArray serverAfter;
        const char *why;
    } steps[] = {
        {"", "1,A\r\n2,B\r\n", "1,A\r\n2,B\r\n", "a first send creates the server's file"},
        {"", "3,C\n", "1,A\r\n2,B\r\n3,C\r\n", "a second one appends after what the server had"},
        {"FTP=1\r\nIPAddress=127.0.0.1\r\nPortNo=1\r\n", "4,D\r\n", "1,A\r\n2,B\r\n3,C\r\n4,D\r\n",
         "FTP to the register failed: the PC server takes the data"},
    };
    for (const Step &s : steps) {
        writePcSettings(s.ports);
        writeAll(path("data.snd"), s.data);
        const Snapshot before = snapshot(work.path());
        EXPECT_EQ(ecr_Put_PresetData(1, kModel, arg("data.snd"), settings(), 0), VARROW_OK) << s.why;
        // The server's file is named after the register, not after data.snd: branch 1 in four
        // digits, then machine 1 in three digits as the extension.
        EXPECT_EQ(pc->file(QStringLiteral("UPD0001.001")), s.serverAfter) << s.why;
        expectClean(before);
    }
    EXPECT_FALSE(pc->log().contains("CMD PASV")) << "the PC server is always reached in active mode";
}

TEST_F(FtpJobs, PcServerDownloadThatFailsUploadsNothingAndKeepsTheServersLines)
{
    // Only the server's "no such file" answer means it holds nothing (the first step
    // of PcServerKeepsOneFilePerRegisterAndAppends); any other failed download must not
    // lead to an upload that would replace the lines the server still holds.
    const QByteArray waiting = "OLD LINE ONE\r\nOLD LINE TWO\r\n";
    // The event is the log entry that shows the intended failure really took place. Without it a
    // case could pass because the job had failed earlier, for example at the login.
    struct Case {
        const char *name;
        QStringList extra;
        const char *event;
    } cases[] = {
        {"download cut after 10 bytes", {QStringLiteral("--drop-after"), QStringLiteral("10")}, "INCOMPLETE-SENT"},
        {"download answered 451",
         {QStringLiteral("--retr-answer"), QStringLiteral("451 Requested action aborted.")},
         "CMD RETR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        START_PC_SERVER(pc, c.extra);
        // The waiting file holds 28 bytes, so the cut after 10 falls inside its first line and
        // leaves the job with a fragment that must not be taken for the whole queue.
        writeAll(pc->root() + QStringLiteral("/UPD0001.001"), waiting);
        writePcSettings("FTP=0\r\n");
        writeAll(path("data.snd"), "NEW\r\n");
        const Snapshot before = snapshot(work.path());
        EXPECT_EQ(ecr_Put_PresetData(1, kModel, arg("data.snd"), settings(), 0), VARROW_FTP_ERROR);
        EXPECT_EQ(pc->file(QStringLiteral("UPD0001.001")), waiting);
        EXPECT_FALSE(pc->events(c.event).isEmpty()) << pc->log().constData();
        // Both kinds of entry are checked because an upload that began and broke off would already
        // have damaged the waiting lines.
        EXPECT_TRUE(pc->events("RECEIVED").isEmpty() && pc->events("INCOMPLETE-RECEIVED").isEmpty())
            << "nothing uploaded\n" << pc->log().constData();
        expectClean(before);
    }
}

TEST_F(FtpJobs, BitmapsGoToThePcServer)
{
    START_PC_SERVER(pc);
    QDir().mkpath(path("BMP"));
    // The length is given explicitly because the data contains a zero byte, at which a plain
    // string literal would end.
    writeAll(path("BMP/one.bmp"), QByteArray("BM\x01\x02\x00\xff", 6));
    writeAll(path("BMP/two.bmp"), QByteArray(3000, '\x7f'));
    // gone.bmp is listed between the two others but never created. The call still has to return
    // VARROW_OK and send the file that follows it, so a missing bitmap is passed over.
    writeAll(path("list.seb"),
             QFile::encodeName(path("BMP/one.bmp")) + "\r\n" + QFile::encodeName(path("BMP/gone.bmp")) + "\r\n"
                 + QFile::encodeName(path("BMP/two.bmp")) + "\r\n");
    // The section for site 2 and network 3. The second case passes these numbers to the call,
    // while the first passes 0 and 0 and takes the PC server from [Ports] of job.pnt.
    writeAll(path("site.sit"), "[posnetwork2-3]\r\nPCServe=1\r\nHOST=127.0.0.1\r\nUserName=pc\r\nPassword=pcpw\r\n");
    writePcSettings({});
    struct Case {
        const char *settings;
        int site, network;
    } cases[] = {{"job.pnt", 0, 0}, {"site.sit", 2, 3}};
    for (const Case &c : cases) {
        // Empties the server's root between the cases, so that the second one has to upload both
        // bitmaps itself.
        for (const QString &name : pc->files())
            QFile::remove(pc->root() + QLatin1Char('/') + name);
        const Snapshot before = snapshot(work.path());
        EXPECT_EQ(Put_BmpFile_To_PC_Server(arg("list.seb"), arg(c.settings), c.site, c.network, 0), VARROW_OK)
            << c.settings;
        EXPECT_EQ(pc->files(), (QStringList{QStringLiteral("one.bmp"), QStringLiteral("two.bmp")})) << c.settings;
        EXPECT_EQ(pc->file(QStringLiteral("one.bmp")), readAll(path("BMP/one.bmp")));
        EXPECT_EQ(pc->file(QStringLiteral("two.bmp")), readAll(path("BMP/two.bmp")));
        expectClean(before);
    }
    // Each call sends two files, so two logins over both cases mean that the files of one call
    // share a session.
    EXPECT_EQ(pc->events("LOGIN").size(), 2) << "one connection per call";
}

// The PC server drops the session in the middle of the second bitmap's upload (its
// file cut to 100 bytes): the server is left with no cut bitmap (the older one of
// that name put back, or none where there was none), and the files that went are
// named for the error box.
TEST_F(FtpJobs, ABitmapUploadCutMidwayLeavesNoCutBitmapAndNamesWhatWent)
{
    QDir().mkpath(path("BMP"));
    QByteArray logo1 = "BM" + QByteArray(6196, '\x11'), logo2 = "BM" + QByteArray(6196, '\x22');
    writeAll(path("BMP/logo1.bmp"), logo1);
    writeAll(path("BMP/logo2.bmp"), logo2);
    writeAll(path("list.seb"), QFile::encodeName(path("BMP/logo1.bmp")) + "\r\n" + QFile::encodeName(path("BMP/logo2.bmp")) + "\r\n");
    const QByteArray older = "BM an older logo2";
    for (const bool withOlder : {true, false}) {
        SCOPED_TRACE(withOlder ? "an older logo2.bmp on the server" : "no logo2.bmp on the server");
        // The option reads as upload number and byte count: the first bitmap goes through whole
        // and the second, 6198 bytes long, is cut at 100.
        START_PC_SERVER(pc, QStringList{QStringLiteral("--drop-stor"), QStringLiteral("2:100")});
        if (withOlder)
            writeAll(pc->root() + QStringLiteral("/logo2.bmp"), older);
        writePcSettings({});
        const Snapshot before = snapshot(work.path());
        // A leftover value is planted so that a call which only added to the list, or left it
        // alone, would fail the comparison with logo1.bmp below.
        qApp->setProperty(common::ui::kFilesSentProperty, QStringList{QStringLiteral("from an earlier call")});
        EXPECT_EQ(Put_BmpFile_To_PC_Server(arg("list.seb"), settings(), 0, 0, 0), VARROW_FTP_ERROR);
        EXPECT_FALSE(pc->events("DROPPED").isEmpty()) << pc->log().constData();
        EXPECT_EQ(pc->file(QStringLiteral("logo1.bmp")), logo1);
        EXPECT_EQ(pc->files(), withOlder ? QStringList({QStringLiteral("logo1.bmp"), QStringLiteral("logo2.bmp")})
                                         : QStringList({QStringLiteral("logo1.bmp")}))
            << pc->log().constData();
        if (withOlder) {
            EXPECT_EQ(pc->file(QStringLiteral("logo2.bmp")), older);
        }
        // Only the bitmap that arrived whole is named; logo2.bmp is missing from the list even
        // where an older copy of it is back on the server.
        EXPECT_EQ(qApp->property(common::ui::kFilesSentProperty).toStringList(), QStringList{QStringLiteral("logo1.bmp")});
        expectClean(before);
    }
    // A call that sends all its files leaves no names behind.
    START_PC_SERVER(pc);
    writePcSettings({});
    EXPECT_EQ(Put_BmpFile_To_PC_Server(arg("list.seb"), settings(), 0, 0, 0), VARROW_OK);
    EXPECT_EQ(pc->file(QStringLiteral("logo2.bmp")), logo2);
    // The last failing pass left a list in this property, so an empty value here shows that the
    // successful call removed it.
    EXPECT_TRUE(qApp->property(common::ui::kFilesSentProperty).isNull());
}

// A PC server that lets the queue's download log in and refuses every login after it:
// the upload never reached the server's file, so nothing is put back and no copy of the
// queue is left; the result is the FTP error, not "could not be put back".
TEST_F(FtpJobs, APcServerRefusingTheUploadsLoginKeepsItsQueueAndLeavesNoCopy)
{
    // With 2 the first login is accepted and each one from the second on is refused. The queue can
    // thus be downloaded, but the upload never gets a session.
    START_PC_SERVER(pc, QStringList{QStringLiteral("--refuse-login"), QStringLiteral("2")});
    const QByteArray queued = "OLD LINE ONE\r\nOLD LINE TWO\r\n";
    writeAll(pc->root() + QStringLiteral("/UPD0001.001"), queued);
    writePcSettings("FTP=0\r\n");
    writeAll(path("data.snd"), "NEW\r\n");
    const Snapshot before = snapshot(work.path());
    EXPECT_EQ(ecr_Put_PresetData(1, kModel, arg("data.snd"), settings(), 0), VARROW_FTP_ERROR);
    EXPECT_EQ(pc->file(QStringLiteral("UPD0001.001")), queued);
    EXPECT_FALSE(pc->events("REFUSED").isEmpty()) << pc->log().constData();
    // Neither command may appear: with nothing uploaded, a delete or a put-back could only
    // endanger the queue that is still whole on the server.
    EXPECT_TRUE(pc->events("CMD DELE").isEmpty() && pc->events("CMD STOR").isEmpty()) << pc->log().constData();
    expectClean(before);
}

TEST_F(FtpJobs, AbortCancelsARunningTransfer)
{
    // 400 KB at 40 KB a second: ten seconds unless Abort cuts it short.
    auto server = startRegister({QStringLiteral("A0001001:secret")}, {QStringLiteral("--throttle"), QStringLiteral("40000")});
    ASSERT_TRUE(server->started()) << server->error().toStdString();
    writeFtpSettings(server->port());
    QByteArray big;
    // The running number makes each line different, and the loop ends on the size, so the report
    // is a little over 400000 bytes.
    for (int i = 0; big.size() < 400000; ++i)
        big += "100," + QByteArray::number(i) + ",REPORT LINE FOR THE ABORT TEST\r\n";
    writeAll(server->root() + QStringLiteral("/X01_0001001.REP"), big);
    const Snapshot before = snapshot(work.path());

    QElapsedTimer sinceClick;
    // Abort waits until the server has logged the RETR command, so it meets a transfer under way
    // and not the login. The clock is started in the same step, just before the go-ahead is given.
    AbortWhen abort([&] {
        if (!server->log().contains("CMD RETR"))
            return false;
        sinceClick.start();
        return true;
    });
    EXPECT_EQ(ecr_Get_Report(1, kModel, 1, 1, arg("x.rep"), settings(), 0), VARROW_ABORT);
    // The value -1 stands for a click that never came, since a clock that was not started has no
    // meaningful elapsed time.
    const qint64 afterClickMs = sinceClick.isValid() ? sinceClick.elapsed() : -1;
    EXPECT_TRUE(abort.clicked);
    RecordProperty("ms_from_abort_to_result", std::to_string(afterClickMs));
    // The server is a process of its own and may log the broken transfer after the call has
    // returned, so the test waits for the entry up to five seconds instead of reading the log
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server->events("INCOMPLETE-SENT").isEmpty(); }, 5000))
        << "the transfer was cut short\n" << server->log().constData();
    EXPECT_TRUE(server->events("SENT").isEmpty());
    EXPECT_EQ(server->events("LOGIN").size(), 1) << "no second login after Abort";
    EXPECT_FALSE(QFile::exists(path("x.rep")));
    expectClean(before);
}

TEST_F(FtpJobs, PasswordsStayOutOfTheDebugDump)
{
    auto server = startRegister();
    ASSERT_TRUE(server->started()) << server->error().toStdString();
    writeFtpSettings(server->port());
    writeAll(path("data.snd"), "1\r\n");

    // The message handler is a plain function pointer, so its lambda can capture nothing and
    // reaches these only because they are static. The mutex covers messages that come from other
    // threads. Being static, the list also outlives a test run and must be cleared first.
    static std::mutex mutex;
    static QStringList messages;
    messages.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("varrow.ftp.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        std::lock_guard<std::mutex> lock(mutex);
        messages << text;
    });
    const int rc = ecr_Put_PresetData(1, kModel, arg("data.snd"), settings(), 0);
    // The former handler and filter go back before the checks, so that neither stays in force for
    // later tests whatever the checks find.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    EXPECT_EQ(rc, VARROW_OK);
    const QString all = messages.join(QLatin1Char('\n'));
    // Without this line the search for the password would prove nothing: an empty dump does not
    // contain it either.
    EXPECT_TRUE(all.contains(QStringLiteral("USER A0001001"))) << "the dump is on";
    EXPECT_TRUE(all.contains(QStringLiteral("PASS ****")));
    EXPECT_FALSE(all.contains(QStringLiteral("secret")));
}

TEST_F(FtpJobs, FlashPrbGoesAsALargeRegisterSend)
{
    auto server = startRegister({QStringLiteral("A0001005:secret")});
    ASSERT_TRUE(server->started()) << server->error().toStdString();
    writeFtpSettings(server->port(), {}, "BranchNo=1\r\nMachineNo=5\r\n");
    // The literal is split before AB because a hex escape takes in all hex digits that follow it,
    // and A and B would otherwise become part of \x19. The bytes that are not text must arrive
    // unchanged, like the rest.
    const QByteArray prb = "9,1,\x1B\x93\x10\x19\x19" "AB\r\n9,3,4660\r\n";
    writeAll(path("fw.prb"), prb);
    const Snapshot before = snapshot(work.path());
    EXPECT_EQ(ecr_Put_FlashRom(7, arg("fw.prb"), settings(), 0), VARROW_OK);
    EXPECT_EQ(server->file(QStringLiteral("UPDfw.prb")), prb);
    EXPECT_EQ(server->events("LOGIN"), QList<QByteArray>{"LOGIN A0001005"}) << "the machine number of the settings, not the port";
    expectClean(before);
}

TEST_F(FtpJobs, ASiteNetworkOfTypeThreeSetsTheDateByFtp)
{
    auto server = startRegister();
    ASSERT_TRUE(server->started()) << server->error().toStdString();
    varrow::jobs::jobTimings().siteJobPause = 0;
    varrow::jobs::jobTimings().siteDatePause = 0;
    // A site file with one site, one network and one register holding a single date job. The job's
    // fourth field is -1 before the run, and the network's separator $3B is again the semicolon
    // seen in the uploaded line.
    const QByteArray original
        = "[SiteGroup]\r\nSiteCount=1\r\n\r\n[Site1]\r\nID=1\r\nName=Site1\r\nPoSNetworkCount=1\r\nLocationCount=1\r\n"
          "Location1=1,\"Shop\"\r\n\r\n[PoSNetwork1-1]\r\nID=2\r\nName=Net\r\nEcrCount=1\r\nModel="
        + QByteArray::number(kModel)
        + "\r\nConnectType=3\r\nMasterID=62\r\nUseModem=0\r\nTelNo=\r\nInitModem=AT\r\nSetupModem=AT\r\nPORT=Com1\r\n"
          "BaudRate=br38400\r\nDataLen=da8\r\nParity=paNone\r\nStop=sb10\r\nSeparator=$3B\r\nFTP=1\r\nBranch=1\r\n"
          "PCServe=0\r\nHOST=0.0.0.0\r\nUserName=\r\nPassword=\r\nErrorStatus=0\r\n\r\n"
          "[ECR1-1-1]\r\nID=3\r\nName=ECR1\r\nLocationID=1\r\nIRCID=1\r\nID1=A\r\nID2=secret\r\nRetryCnt=3\r\nChecked=0\r\n"
          "IPAddress=127.0.0.1\r\nPortNo="
        + QByteArray::number(server->port())
        + "\r\nDefPortNo=0\r\nPASVMode=1\r\nComJob1=T,0,\"\",\"\",-1,\"Date\",0,0\r\nComJobCount=1\r\n\r\n";
    writeAll(path("site.sgp"), original);
    EXPECT_EQ(Site_Communication(arg("site.sgp"), 0), VARROW_OK);
    // The expected file is the original with only the job's result changed from -1 to 0. Comparing
    // the whole text also shows that the run writes back all other sections and keys as they were.
    QByteArray expected = original;
    expected.replace("-1,\"Date\"", "0,\"Date\"");
    EXPECT_EQ(readAll(path("site.sgp")), expected);
    const QStringList files = server->files();
    ASSERT_EQ(files.size(), 1);
    const QString line = QString::fromLatin1(server->file(files[0]));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^190;1;\\d{12}\\r\\n$")).match(line).hasMatch()) << line.toStdString();
    EXPECT_TRUE(QDir(lib.path()).entryList({QStringLiteral("~zelm*")}, QDir::Files).isEmpty());
}

namespace {

// Lines "<prefix> nnnnnn ..." of about 20 bytes each, CR LF ended.
QByteArray numberedLines(const char *prefix, int count)
{
    // The six-digit number keeps all lines of one prefix equally long and makes each unique, so a
    // lost, repeated or misplaced line shows in a comparison. "100,PLU LINE " gives 21 bytes a
    // line, so 30000 lines make 630000 bytes.
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += prefix + QByteArray::number(i).rightJustified(6, '0') + "\r\n";
    return out;
}

} // namespace

TEST_F(FtpJobs, AnUploadCutByAbortIsDeletedFromTheRegister)
{
    // 600 KB at 60 KB a second: ten seconds unless Abort cuts it short.
    auto server = startRegister({QStringLiteral("A0001001:secret")}, {QStringLiteral("--throttle"), QStringLiteral("60000")});
    ASSERT_TRUE(server->started()) << server->error().toStdString();
    writeFtpSettings(server->port());
    writeAll(path("big.snd"), numberedLines("100,PLU LINE ", 30000));
    const Snapshot before = snapshot(work.path());
    // The click waits for the STOR command, since only an upload that has begun leaves something
    // on the register that needs deleting.
    AbortWhen abort([&] { return server->log().contains("CMD STOR UPDbig.snd"); });
    EXPECT_EQ(ecr_Put_PresetData(1, kModel, arg("big.snd"), settings(), 0), VARROW_ABORT);
    EXPECT_TRUE(abort.clicked);
    EXPECT_TRUE(server->log().contains("CMD DELE UPDbig.snd")) << server->log().constData();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server->files().contains(QStringLiteral("UPDbig.snd")); }, 5000))
        << "the part that arrived is gone";
    expectClean(before);
}

TEST_F(FtpJobs, AnAbortedPcServerUploadPutsTheServersQueueBackAndARetryAddsEachLineOnce)
{
    // 100 KB of new lines: the server holds the upload after 60 KB until the send
    // has ended, so that Abort always comes in the middle of it; the rest of the
    // cut upload then arrives (at 40 KB a second) after the queue was put back.
    const QString release = servers.filePath(QStringLiteral("release"));
    START_PC_SERVER(pc, QStringList{QStringLiteral("--throttle"), QStringLiteral("40000"), QStringLiteral("--hold"),
                                    QStringLiteral("60000:") + release});
    const QString name = QStringLiteral("UPD0001.001");
    const QByteArray queued = numberedLines("QUEUED LINE ", 2000);
    const QByteArray fresh = numberedLines("100,NEW LINE ", 5000);
    writePcSettings({});
    writeAll(path("new.snd"), fresh);
    struct Case {
        const char *name;
        bool withQueue;
    };
    for (const Case c : {Case{"a queue waiting", true}, Case{"no queue waiting", false}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(pc->root() + QLatin1Char('/') + name);
        // The release file of the previous round has to go, or the server would not hold the
        // upload of this one and Abort might come too late.
        QFile::remove(release);
        if (c.withQueue)
            writeAll(pc->root() + QLatin1Char('/') + name, queued);
        const Snapshot before = snapshot(work.path());
        const int logStart = int(pc->logLines().size());
        AbortWhen abort([&] {
            const QList<QByteArray> lines = pc->logLines().mid(logStart);
            // Only lines of this round are searched; the HELD entry of the first case would
            // otherwise set off the click at once in the second.
            return std::any_of(lines.begin(), lines.end(), [](const QByteArray &line) { return line.startsWith("HELD "); });
        });
        EXPECT_EQ(ecr_Put_PresetData(1, kModel, arg("new.snd"), settings(), 0), VARROW_ABORT);
        EXPECT_TRUE(abort.clicked);
        // Lets the server go on. It is written only after the call has returned, so the rest of
        // the cut upload can reach the server later than the restored queue. The file then stays,
        // so the retry below is not held.
        writeAll(release, {});
        // The server reads on what was already sent of the cut upload: once it has
        // all of it (and the queue put back), the queue is what the server holds.
        const auto ended = [&] {
            // Counts finished and broken uploads of this name alike, because the cut one may be
            // logged either way. With a queue there are two, the cut upload and the put-back;
            // without one there is only the cut upload, as the file is deleted instead.
            int uploads = 0;
            for (const QByteArray &line : pc->logLines().mid(logStart))
                uploads += line.startsWith("RECEIVED " + name.toLatin1()) || line.startsWith("INCOMPLETE-RECEIVED " + name.toLatin1());
            return uploads == (c.withQueue ? 2 : 1);
        };
        EXPECT_TRUE(QTest::qWaitFor(ended, 60000)) << pc->log().constData();
        EXPECT_EQ(pc->file(name), c.withQueue ? queued : QByteArray());
        // Checked apart from the content, because file() alone would not tell an empty file from
        // none: without a queue nothing of that name may remain.
        EXPECT_EQ(pc->files().contains(name), c.withQueue) << pc->log().constData();
        expectClean(before);

        // The retry uses the unchanged data file. Had the abort left some of the new lines in the
        // queue, they would now stand in it twice.
        EXPECT_EQ(ecr_Put_PresetData(1, kModel, arg("new.snd"), settings(), 0), VARROW_OK);
        EXPECT_EQ(pc->file(name), (c.withQueue ? queued : QByteArray()) + fresh) << "each line once";
        expectClean(before);
    }
}

TEST_F(FtpJobs, APcServerThatGoesAwayMidUploadLeavesItsQueueBesideTheDataFile)
{
    START_PC_SERVER(pc, QStringList{QStringLiteral("--throttle"), QStringLiteral("40000")});
    const QString name = QStringLiteral("UPD0001.001");
    const QByteArray queued = numberedLines("QUEUED LINE ", 200);
    writeAll(pc->root() + QLatin1Char('/') + name, queued);
    writePcSettings({});
    writeAll(path("new.snd"), numberedLines("100,NEW LINE ", 5000));
    // Occupies the name under which the queue would be kept. The rescued copy must therefore take
    // the next free one, UPD0001.001.1, and expectClean() checks that this older file is
    // untouched.
    writeAll(path(name.toLatin1().constData()), "an older file of that name stays");
    const Snapshot before = snapshot(work.path());
    QTimer killer;
    QObject::connect(&killer, &QTimer::timeout, [&] {
        // The timer can fire only while the export below processes events, so the server is killed
        // during the call. By the time of STOR the queue has been downloaded, and the upload of
        // about 109000 bytes at 40000 a second leaves ample time to hit it.
        if (pc->log().contains("CMD STOR")) {
            killer.stop();
            ::kill(pid_t(pc->pid()), SIGKILL);
        }
    });
    killer.start(20);
    EXPECT_EQ(ecr_Put_PresetData(1, kModel, arg("new.snd"), settings(), 0), VARROW_FTP_QUEUE_NOT_RESTORED);
    // With the server gone there is nowhere to put the queue back, so the only whole copy is the
    // one kept here. It must equal the queue without the new lines, which the caller still has in
    // new.snd.
    EXPECT_EQ(readAll(path("UPD0001.001.1")), queued) << "the queue as it was downloaded";
    expectClean(before, {QStringLiteral("UPD0001.001.1")});
    EXPECT_STREQ(varrow_result_text(VARROW_FTP_QUEUE_NOT_RESTORED),
                 "FTP Communication Error. The PC server's waiting data could not be put back; they are kept beside the "
                 "data file.");
}

TEST_F(FtpJobs, AStalledTransferEndsWithAnFtpErrorAndASlowOneGoesOn)
{
    // The stall time is what the test measures. The connect time and the single try are kept small
    // because further sessions to a stopped server would otherwise add their own waits to the
    // result.
    varrow::link::ftpTimings().stallTimeout = 2000;
    varrow::link::ftpTimings().connectTimeout = 1000;
    varrow::link::ftpTimings().connectTries = 1;
    // 4.2 MB, which at 200000 bytes a second would take about 21 seconds, so the transfer is still
    // running when the server is stopped.
    writeAll(path("big.snd"), numberedLines("100,PLU LINE ", 200000));
    struct Case {
        const char *name;
        bool upload;
        const char *command;
    };
    for (const Case c : {Case{"send", true, "CMD STOR"}, Case{"report", false, "CMD RETR"}}) {
        SCOPED_TRACE(c.name);
        // The server stops answering in the middle of the transfer, its connections left open.
        auto server = startRegister({QStringLiteral("A0001001:secret")}, {QStringLiteral("--throttle"), QStringLiteral("200000")});
        ASSERT_TRUE(server->started()) << server->error().toStdString();
        writeFtpSettings(server->port());
        // The report case downloads the same bytes that the send case uploads, so both directions
        // are stalled at the same size and speed.
        writeAll(server->root() + QStringLiteral("/X01_0001001.REP"), readAll(path("big.snd")));
        const Snapshot before = snapshot(work.path());
        bool stopped = false;
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            if (server->log().contains(c.command)) {
                stopper.stop();
                // The short delay lets some data flow after the command, so the stall falls inside
                // the transfer and not at its start. The flag tells a real stop from a job that
                // ended for some other reason.
                QTimer::singleShot(300, [&] {
                    ::kill(pid_t(server->pid()), SIGSTOP);
                    stopped = true;
                });
            }
        });
        stopper.start(20);
        QElapsedTimer clock;
        clock.start();
        const int result = c.upload ? ecr_Put_PresetData(1, kModel, arg("big.snd"), settings(), 0)
                                    : ecr_Get_Report(1, kModel, 1, 1, arg("x.rep"), settings(), 0);
        const qint64 ms = clock.elapsed();
        ::kill(pid_t(server->pid()), SIGCONT);
        EXPECT_TRUE(stopped);
        EXPECT_EQ(result, VARROW_FTP_ERROR);
        // The limit lies below the 21 seconds of the whole transfer, so the call must have ended
        // through the stall time.
        EXPECT_LT(ms, 20000) << "the stall ends the job by itself";
        RecordProperty(std::string("ms_") + c.name, std::to_string(ms));
        expectClean(before);
    }

    // A report of 100 KB at 15 KB a second takes several times the stall time: it goes
    // on. (A slow upload cannot show this here: the local server's socket takes the whole
    // file at once and reads it slowly, so the sender sees nothing move while it waits.)
    auto server = startRegister({QStringLiteral("A0001001:secret")}, {QStringLiteral("--throttle"), QStringLiteral("15000")});
    ASSERT_TRUE(server->started()) << server->error().toStdString();
    writeFtpSettings(server->port());
    const QByteArray slow = numberedLines("100,REPORT LINE ", 4000);
    writeAll(server->root() + QStringLiteral("/X01_0001001.REP"), slow);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(ecr_Get_Report(1, kModel, 1, 1, arg("x.rep"), settings(), 0), VARROW_OK);
    // 96000 bytes at 15000 a second take about 6.4 seconds. More than 4000 ms means the transfer
    // outlasted the stall time of 2000 twice over and still succeeded, so the limit applies to
    // silence and not to total length.
    EXPECT_GT(clock.elapsed(), 4000);
    EXPECT_EQ(readAll(path("x.rep")), slow);
}

// A send whose upload stalls: after the time-out, one new session deletes what
// arrived, and the register is not asked again under the short user, whose
// connection tries would each wait for a server that has stopped answering.
TEST_F(FtpJobs, AStalledUploadIsFollowedByOneDeleteAndNoSecondLogin)
{
    // Five connection tries are allowed on purpose: if the link did ask again under the short
    // user, the account exists and the login would show in the log.
    varrow::link::ftpTimings().stallTimeout = 1000;
    varrow::link::ftpTimings().connectTimeout = 2000;
    varrow::link::ftpTimings().connectTries = 5;
    varrow::link::ftpTimings().retryPause = 100;
    // 8 MB: more than the socket buffers take, so the stall stops the transfer itself.
    writeAll(path("big.snd"), numberedLines("100,PLU LINE ", 400000));
    auto server = startRegister({QStringLiteral("A0001001:secret"), QStringLiteral("A:secret")},
                                {QStringLiteral("--stall"), QStringLiteral("data:100000")});
    ASSERT_TRUE(server->started()) << server->error().toStdString();
    writeFtpSettings(server->port());
    const Snapshot before = snapshot(work.path());
    EXPECT_EQ(ecr_Put_PresetData(1, kModel, arg("big.snd"), settings(), 0), VARROW_FTP_ERROR);
    // The logins and deletes once the session went silent.
    QList<QByteArray> after;
    // The first login comes before the stall and is not collected. From the STALLED line on, the
    // log must hold exactly one login and one delete, in that order.
    bool silent = false;
    for (const QByteArray &line : server->logLines()) {
        silent = silent || line.startsWith("STALLED data");
        if (silent && (line.startsWith("LOGIN") || line.startsWith("CMD DELE")))
            after << line;
    }
    EXPECT_TRUE(silent) << server->log().constData();
    EXPECT_EQ(after, (QList<QByteArray>{"LOGIN A0001001", "CMD DELE UPDbig.snd"})) << server->log().constData();
    expectClean(before);
}

// A site run of three registers, each behind its own server, whose second server
// stops answering during the upload: its session goes silent at STOR, in the middle
// of the file or in place of the final reply, or the whole server process stops
// right after STOR. An upload counts only once the server has confirmed it, so the
// run gives the FTP error every time, that register's job stays queued with it and
// the two others end done. (tools/ftpstall_check.sh repeats this many times.)
TEST_F(FtpJobs, ASiteRunWhoseRegisterStallsDuringTheUploadKeepsThatJobEveryTime)
{
    varrow::link::ftpTimings().stallTimeout = 1000;
    varrow::link::ftpTimings().connectTimeout = 1000;
    varrow::link::ftpTimings().connectTries = 1;
    varrow::jobs::jobTimings().siteJobPause = 0;
    varrow::jobs::jobTimings().siteDatePause = 0;
    // 8 MB: more than the sender's socket buffers take, so a server that stops reading
    // stalls the transfer itself rather than only the final reply.
    const QByteArray list = numberedLines("100,PLU LINE ", 400000);
    writeAll(path("list.snd"), list);
    // The result field after the file name starts at -1; the run replaces it, and the checks at
    // the end read it from there.
    const QByteArray job = "S,0,\"\",\"" + arg("list.snd") + "\",-1,\"Send\",0,0";
    // The stalling register takes only the long login, so the link's second try (with
    // the terminal id alone) is refused at once instead of waiting out a second stall.
    const QStringList users{QStringLiteral("A0001001:secret"), QStringLiteral("A:secret")};
    const QString upload = QStringLiteral("UPDlist.snd");

    // The first three words are handed to the server as its stall point; 262144 bytes is well
    // inside the 8.4 MB list. "process" is no server option: that case stops the whole process
    // with a signal instead.
    for (const char *stall : {"stor", "data:262144", "reply", "process"}) {
        SCOPED_TRACE(stall);
        const bool wholeProcess = QByteArray(stall) == "process";
        // This array hides the fixture's folder of the same name inside the loop; startServer()
        // still uses the folder.
        std::unique_ptr<FtpServer> servers[3];
        QByteArray site = "[SiteGroup]\r\nSiteCount=1\r\n\r\n[Site1]\r\nID=1\r\nName=Site1\r\nPoSNetworkCount=1\r\n"
                          "LocationCount=1\r\nLocation1=1,\"Shop\"\r\n\r\n[PoSNetwork1-1]\r\nID=2\r\nName=Net\r\n"
                          "EcrCount=3\r\nModel="
            + QByteArray::number(kModel)
            + "\r\nConnectType=3\r\nMasterID=62\r\nUseModem=0\r\nTelNo=\r\nInitModem=AT\r\nSetupModem=AT\r\n"
              "PORT=Com1\r\nBaudRate=br38400\r\nDataLen=da8\r\nParity=paNone\r\nStop=sb10\r\nSeparator=$3B\r\n"
              "FTP=1\r\nBranch=1\r\nPCServe=0\r\nHOST=0.0.0.0\r\nUserName=\r\nPassword=\r\nErrorStatus=0\r\n\r\n";
        for (int k = 0; k < 3; ++k) {
            const QByteArray name = "ecr" + QByteArray::number(k + 1);
            // Only the middle register misbehaves, so the run has to get past a failure with one
            // job done before it and one still to do. In the process case it is started like the
            // others and stopped later.
            const bool silent = k == 1 && !wholeProcess;
            servers[k] = startServer(name.constData(), k == 1 ? users.mid(0, 1) : users, 0,
                                     silent ? QStringList{QStringLiteral("--stall"), QLatin1String(stall)} : QStringList());
            ASSERT_TRUE(servers[k]->started()) << servers[k]->error().toStdString();
            // One section per register: numbers 1 to 3 in the section name, IDs 3 to 5, and each
            // with the port of its own server. The login parts are the same for all three, so the
            // port alone decides which server a job reaches.
            site += "[ECR1-1-" + QByteArray::number(k + 1) + "]\r\nID=" + QByteArray::number(3 + k) + "\r\nName=ECR"
                + QByteArray::number(k + 1)
                + "\r\nLocationID=1\r\nIRCID=1\r\nID1=A\r\nID2=secret\r\nRetryCnt=3\r\nChecked=0\r\n"
                  "IPAddress=127.0.0.1\r\nPortNo="
                + QByteArray::number(servers[k]->port())
                + "\r\nDefPortNo=0\r\nPASVMode=1\r\nComJob1=" + job + "\r\nComJobCount=1\r\n\r\n";
        }
        const FtpServer &stalled = *servers[1];
        writeAll(path("site.sgp"), site);
        bool stopped = false;
        QTimer stopper;
        if (wholeProcess) {
            QObject::connect(&stopper, &QTimer::timeout, [&] {
                // Compares whole log lines, so only the STOR of this very file sets off the stop.
                // The 5 ms interval keeps the time between the command and the stop short.
                if (stalled.logLines().contains("CMD STOR " + upload.toLatin1())) {
                    stopper.stop();
                    ::kill(pid_t(stalled.pid()), SIGSTOP);
                    stopped = true;
                }
            });
            stopper.start(5);
        }
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(Site_Communication(arg("site.sgp"), 0), VARROW_FTP_ERROR);
        RecordProperty(std::string("ms_") + stall, std::to_string(clock.elapsed()));
        stopper.stop();
        if (wholeProcess) {
            ::kill(pid_t(stalled.pid()), SIGCONT);
            EXPECT_TRUE(stopped);
        } else {
            EXPECT_FALSE(stalled.events("STALLED").isEmpty()) << stalled.log().constData();
        }

        QList<QByteArray> jobs;
        // The run writes its results back into the site file, so the three job lines are read from
        // there, in register order.
        for (const QByteArray &line : readAll(path("site.sgp")).split('\n'))
            if (line.startsWith("ComJob1="))
                jobs << line.trimmed();
        ASSERT_EQ(jobs.size(), 3);
        EXPECT_TRUE(jobs[0].endsWith(",0,\"Send\",0,0")) << jobs[0].constData();
        // The middle job's field goes from -1 to 13 while its neighbours go to 0, so one
        // register's failure neither marks the others nor keeps the third from running.
        EXPECT_TRUE(jobs[1].endsWith(",13,\"Send\",0,0")) << "the job stays queued: " << jobs[1].constData();
        EXPECT_TRUE(jobs[2].endsWith(",0,\"Send\",0,0")) << jobs[2].constData();
        // Tests the beginning only, which allows the server's file to hold more after the list;
        // the list itself must be there complete.
        for (int k : {0, 2})
            EXPECT_TRUE(servers[k]->file(upload).startsWith(list)) << "register " << k + 1;
        // Left out for the process case: while it was stopped, that server could answer no new
        // session, so no delete could be carried out during the run.
        if (!wholeProcess) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !stalled.files().contains(upload); }, 5000))
                << "what reached the silent register is deleted again";
        }
    }
}

} // namespace
