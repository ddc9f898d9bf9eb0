// Register jobs when a path, a folder, a file or the register's answer is not
// what the job expects: long paths, data that cannot be kept, work files that
// cannot be made, refusals during a flash update, the date set of model 0.
#include "jobsfixture.h"

#include "comm/link/bytetransport.h"
#include "common/ui/errorbox.h"
#include "tests/common/otheruser.h"
#include "tests/faults/filefault.h"

#include <QDir>

#include <csignal>
#include <deque>
#include <functional>
#include <set>
#include <sys/resource.h>

using namespace regjobs;

namespace {


QByteArray reportLines(int n)
{
    QByteArray report;
    for (int i = 1; i <= n; ++i)
        report += "LINE " + QByteArray::number(i) + ",TOTAL," + QByteArray::number(i * 125) + "\r\n";
    return report;
}

// Frames of the PC that acknowledge a data frame of the register.
int acknowledgements(const QByteArrayList &frames, bool classic)
{
    int n = 0;
    for (const QByteArray &f : frames)
        if (classic ? f.startsWith('\x10') : (f.size() >= 4 && f[0] == '\x02' && f[3] == '\x06'))
            ++n;
    return n;
}

// A folder chain under base whose own path is between 210 and 250 bytes long.
QString deepFolder(const QString &base)
{
    QString deep = base;
    while (QFile::encodeName(deep).size() + 41 < 250)
        deep += QLatin1Char('/') + QString(40, QLatin1Char('d'));
    EXPECT_TRUE(QDir().mkpath(deep));
    return deep;
}

// A path in folder of exactly length bytes.
QString pathOfLength(const QString &folder, int length)
{
    const int name = length - int(QFile::encodeName(folder).size()) - 1;
    return folder + QLatin1Char('/') + QString(name - 4, QLatin1Char('r')) + QStringLiteral(".rep");
}

// Everyone may look into the folder; writable: everyone may write there, else nobody.
void openUp(const QString &path, bool writable)
{
    QFile::Permissions p = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                           QFile::ReadOther | QFile::ExeOther;
    if (writable)
        p |= QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    ASSERT_TRUE(QFile::setPermissions(path, p));
}

// An environment variable set for as long as it lives.
class EnvValue {
public:
    EnvValue(const char *name, const QByteArray &value) : name_(name), saved_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvValue()
    {
        if (had_)
            qputenv(name_, saved_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    QByteArray saved_;
    bool had_;
};

// Files of the process may grow to `bytes` while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_ {};
    void (*previous_)(int) = nullptr;
};

} // namespace

TEST_F(RegisterJobTest, LongPathsAreUsedWhole)
{
    const QString deep = deepFolder(work.path());
    const QString report = pathOfLength(deep, 272);
    const QString prefix = QFile::decodeName(QFile::encodeName(report).left(255));
    writeAll(prefix, "not the report");
    const QString data = pathOfLength(deep, 261);
    writeAll(data, "LINE 1\r\nLINE 2\r\n");
    for (const Series &s : kSeries) {
        SCOPED_TRACE(s.name);
        startRegister({"--family", s.family});
        sim->putStoreFile("report_X01.txt", reportLines(3));
        EXPECT_EQ(ecr_Get_Report(1, s.model, 1, 1, QFile::encodeName(report), settings(), 0), VARROW_OK);
        EXPECT_EQ(readAll(report), reportLines(3));
        EXPECT_EQ(readAll(prefix), "not the report");
        EXPECT_EQ(cmEcrCom(1, s.model, 'S', 90, QFile::encodeName(data), settings(), 0), VARROW_OK);
        EXPECT_EQ(sim->storeFile("received.txt"), "LINE 1\r\nLINE 2\r\n");
    }
}

TEST_F(RegisterJobTest, ReceivedDataThatCannotBeKeptIsNeverAcknowledged)
{
    for (const Series &s : kSeries) {
        for (int type : {1, 2}) {
            SCOPED_TRACE(std::string(s.name) + (type == 1 ? " X" : " Z"));
            startRegister({"--family", s.family, "--frame-size", "60"});
            sim->putStoreFile(type == 1 ? "report_X01.txt" : "report_Z01.txt", reportLines(12));
            // The report's folder does not exist: the file cannot even be emptied.
            EXPECT_EQ(ecr_Get_Report(1, s.model, type, 1, arg("nowhere/x.rep"), settings(), 0),
                      VARROW_RECEIVE_FILE_MISSING);
            EXPECT_EQ(acknowledgements(sim->received(), s.classic), 0);
            EXPECT_FALSE(QFile::exists(path("nowhere")));
        }
        // The file can be emptied but its first frame cannot be written.
        SCOPED_TRACE(std::string(s.name) + " full");
        startRegister({"--family", s.family, "--frame-size", "200"});
        sim->putStoreFile("report_Z01.txt", reportLines(12));
        int rc = -1;
        {
            // Room for the port's lock file, not for the report's first frame.
            FileSizeLimit limit(150);
            rc = ecr_Get_Report(1, s.model, 2, 1, arg("z.rep"), settings(), 0);
        }
        EXPECT_EQ(rc, VARROW_RECEIVE_FILE_MISSING);
        EXPECT_EQ(acknowledgements(sim->received(), s.classic), 0);
        EXPECT_FALSE(QFile::exists(path("z.rep")));
    }
}

TEST_F(RegisterJobTest, WorkFilesGoToTheTemporaryFolderOrTheJobEnds)
{
    const QByteArray image = ":0410000001020304E2\r\n:0410100005060708C2\r\n";
    QDir(work.path()).mkpath(QStringLiteral("tmp"));
    QDir(work.path()).mkpath(QStringLiteral("shut"));
    openUp(lib.path(), false);
    openUp(work.path(), true);
    openUp(path("tmp"), true);
    openUp(path("shut"), false);
    struct Reopen {
        QString lib, shut;
        ~Reopen()
        {
            openUp(lib, true);
            openUp(shut, true);
        }
    } reopen{lib.path(), path("shut")};
    struct Case {
        const char *tmp;
        int result;
        const char *why;
    } cases[] = {{"tmp", VARROW_OK, "the library's folder is shut: the user's temporary folder"},
                 {"shut", VARROW_RECEIVE_FILE_MISSING, "no folder for work files: the job ends"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        startRegister({"--family", "morv", "--frame-size", "40"});
        sim->putStoreFile("data.txt", image);
        ASSERT_TRUE(QFile::setPermissions(sim->ptyPath(), QFile::Permissions(0x6666)));
        writeAll(path("ram.hex"), "OLD");
        ASSERT_TRUE(QFile::setPermissions(path("ram.hex"), QFile::Permissions(0x6666)));
        writeAll(path("job.edf"), readAll(QFile::decodeName(initData(203))));
        EnvValue tmp("TMPDIR", QFile::encodeName(path(c.tmp)));
        int got = -1, put = -1;
        {
            testing_support::AsOtherUser other;
            if (!other.ok())
                GTEST_SKIP() << "no user other than root to run the job as";
            got = ecr_Get_RamData(1, 101, arg("ram.hex"), settings(), 0);
            if (c.result != VARROW_OK)
                put = ecr_Put_Preset(1, 203, arg("job.edf"), settings(), 0);
        }
        EXPECT_EQ(got, c.result);
        EXPECT_EQ(readAll(path("ram.hex")), c.result == VARROW_OK ? image : QByteArray("OLD"));
        if (c.result != VARROW_OK) {
            EXPECT_EQ(put, c.result);
            EXPECT_FALSE(QFile::exists(QStringLiteral("/d")));
        }
        EXPECT_TRUE(QDir(path("tmp")).entryList({QStringLiteral("~zelm*")}, QDir::Files).isEmpty());
        EXPECT_FALSE(tempFilesLeft());
    }
}

// Received data whose folder is gone by the time they came: the job ends
// with 31 and the data are kept in the user's data folder (the program's
// "Default Directory"), without one in the home folder; the property the
// error box shows names the file asked for, why, and the file kept.
TEST_F(RegisterJobTest, ReceivedDataTheirFolderCannotTakeAreKeptInTheUsersDataFolder)
{
    const QByteArray image = ":0410000001020304E2\r\n:0410100005060708C2\r\n";
    for (const char *folder : {"program", "data", "home"})
        ASSERT_TRUE(QDir(work.path()).mkpath(QLatin1String(folder)));
    common::SetProgramFolder(path("program"));
    EnvValue home("HOME", arg("home"));
    struct Case {
        const char *dataFolder, *kept;
    };
    for (const Case &c : {Case{"data", "data/ram (received).hex"}, Case{nullptr, "home/ram (received).hex"}}) {
        SCOPED_TRACE(c.kept);
        writeAll(path("program/orvik.ini"),
                 c.dataFolder ? "[Default Directory]\r\nPath=" + arg(c.dataFolder) + "/\r\n" : QByteArray());
        startRegister({"--family", "morv", "--frame-size", "40"});
        sim->putStoreFile("data.txt", image);
        EXPECT_EQ(ecr_Get_RamData(1, 101, arg("gone/ram.hex"), settings(), 0), VARROW_RECEIVE_FILE_MISSING);
        EXPECT_EQ(readAll(path(c.kept)), image);
        EXPECT_EQ(qApp->property(common::ui::kReceiveWriteFaultProperty).toStringList(),
                  QStringList({path("gone/ram.hex") + QStringLiteral(": No such file or directory"), path(c.kept),
                               QString()}));
        EXPECT_FALSE(tempFilesLeft());
    }
    common::SetProgramFolder(QString());
}


// A receive's file replaced whole: the RAM image (as it comes) and the job's
// EDF (the classic memory image converted, its settings file beside it). Each
// file call in the job's folder failed in turn (ENOSPC, EIO, a short write)
// ends the job with its status and every file as it was, or (a failure the
// replace survives) with the undisturbed result; no temporary is left. What
// came is not lost: a failed job keeps it whole in a file of its own beside
// the one asked for, and names both for the error box.
TEST_F(RegisterJobTest, ReceiveFailedAtEachFileCallKeepsTheOldFile)
{
    const QString convertData = QLatin1String(kConvertData);
    ASSERT_NO_FATAL_FAILURE(addClassicFixtureModel());
    QByteArray image;
    for (int i = 0; i < 20; ++i)
        image += ":10" + QByteArray::number(0x1000 + i * 16, 16).toUpper() + "00" + QByteArray(32, char('0' + i % 10)) + "5A\r\n";
    struct Case {
        const char *name;
        QByteArray stored;  // what the register sends
        const char *target, *kept;
        std::function<int32_t()> run;
    } cases[] = {
        {"RAM image", image, "ram.hex", "ram (received).hex",
         [&] { return ecr_Get_RamData(1, 101, arg("ram.hex"), settings(), 0); }},
        {"preset to the job's EDF", readAll(convertData + "classic.hex"), "job.edf", "job (received).edf",
         [&] { return ecr_Get_Preset(1, 42, 9999, arg("job.edf"), settings(), 0); }},
    };
    const QString folder = QFileInfo(path("job.pnt")).absoluteDir().canonicalPath();
    const std::string pattern = ",path=" + QFile::encodeName(folder).toStdString() + "/*";
    const QByteArray oldSettings = readAll(path("job.pnt"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        long hits = 0;
        std::string step;
        auto receive = [&](const std::string &spec) {
            startRegister({"--family", "morv", "--frame-size", "400"});
            sim->putStoreFile("data.txt", c.stored);
            writeAll(path(c.target), "OLD");
            writeAll(path("job.pnt"), oldSettings);
            if (filefault_arm(spec.c_str()) != 0)
                ADD_FAILURE() << spec;
            const int32_t got = c.run();
            hits = filefault_hits();
            step = filefault_fired() ? filefault_fired_step() : "";
            filefault_disarm();
            return got;
        };
        ASSERT_EQ(receive("step=any,do=none" + pattern), VARROW_OK);
        const long calls = hits;
        const QByteArray done = readAll(path(c.target));
        const QByteArray doneSettings = readAll(path("job.pnt"));
        ASSERT_NE(done, QByteArray("OLD"));
        ASSERT_GT(calls, 0);
        const char *actions[] = {"enospc", "eio", "short"};
        std::set<std::string> reported;
        for (long nth = 1; nth <= calls; ++nth) {
            const int32_t got = receive("step=any,nth=" + std::to_string(nth) + ",do=" + actions[nth % 3] + pattern);
            SCOPED_TRACE("call " + std::to_string(nth) + " at " + step + " -> " + std::to_string(got));
            EXPECT_EQ(readAll(path(c.target)), got == VARROW_OK ? done : QByteArray("OLD"));
            EXPECT_EQ(readAll(path("job.pnt")), got == VARROW_OK ? doneSettings : oldSettings);
            if (got != VARROW_OK)
                reported.insert(step);
            const QStringList fault = qApp->property(common::ui::kReceiveWriteFaultProperty).toStringList();
            if (got != VARROW_OK) {
                EXPECT_EQ(readAll(path(c.kept)), done);
                ASSERT_EQ(fault.size(), 3);
                EXPECT_TRUE(fault[0].startsWith(path(c.target))) << fault[0].toStdString();
                EXPECT_EQ(fault[1], path(c.kept));
            } else {
                EXPECT_FALSE(QFile::exists(path(c.kept)));
                EXPECT_EQ(fault, QStringList());
            }
            QFile::remove(path(c.kept));
            for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
                EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString() << " left behind";
            EXPECT_FALSE(tempFilesLeft());
        }
        for (const char *s : {"create", "write", "fsync", "rename"})
            EXPECT_TRUE(reported.count(s)) << "no reported failure at " << s;
    }
}

namespace {

// A line to a register that gives the same answer to every frame.
class AnsweringLine : public varrow::link::ByteTransport {
public:
    explicit AnsweringLine(QByteArray answer) : answer_(std::move(answer)) {}
    int writes = 0;
    bool open(const varrow::link::PortSettings &, QString *) override { return open_ = true; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    bool write(const QByteArray &) override
    {
        ++writes;
        QTimer::singleShot(1, this, [this] {
            in_ += answer_;
            emit dataReady();
        });
        return true;
    }
    qint64 bytesAvailable() const override { return in_.size(); }
    QByteArray read(qint64 maxBytes) override
    {
        const QByteArray out = in_.left(maxBytes);
        in_.remove(0, out.size());
        return out;
    }
    void purge() override { in_.clear(); }
    bool clearToSend() override { return true; }

private:
    QByteArray answer_;
    QByteArray in_;
    bool open_ = false;
};

} // namespace

TEST_F(RegisterJobTest, FlashTransferEndsOnEveryRefusal)
{
    writeAll(path("rom.bin"), QByteArray(3000, 'x'));
    struct Case {
        QByteArray answer;
        int status;
        const char *why;
    } cases[] = {{QByteArray("\x04\"", 2), 11, "line busy behind a network adapter"},
                 {QByteArray("\x04#", 2), 3, "the adapter's time-out"},
                 {QByteArray("\x04!", 2), 4, "busy"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        varrow::jobs::TComSteps steps(path("job.pnt"));
        auto line = std::make_unique<AnsweringLine>(c.answer);
        AnsweringLine *seen = line.get();
        steps.setTransport(std::move(line));
        ASSERT_TRUE(steps.PortOpen());
        steps.ModelCode = 101;
        steps.ConnectType = 2;
        steps.Tries = 3;
        steps.DataPath = path("rom.bin");
        steps.FlashRomSend();
        EXPECT_EQ(steps.Status, c.status);
        EXPECT_TRUE(steps.Finished);
        EXPECT_LE(seen->writes, 4) << "three tries of the first header and the end";
    }
}

TEST_F(RegisterJobTest, DateSetOfModelZeroFallsBackToTheLargeRegister)
{
    // The classic date frame meets a large register, which cannot answer it; after
    // the classic tries the job speaks the large register's frames.
    varrow::jobs::jobTimings().answerTimeout = 300;
    startRegister({"--family", "kelv"});
    EXPECT_EQ(ecr_SetDateTime(1, 0, settings(), 0), VARROW_OK);
    EXPECT_TRUE(sim->storeFile("clock.txt").startsWith("190,1,"));
    EXPECT_TRUE(sim->log().join(QLatin1Char(10)).contains("enquiry of the classic series ignored")) << sim->log().join(QLatin1Char(10)).toStdString();
}
