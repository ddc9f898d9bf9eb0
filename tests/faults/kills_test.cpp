// Kills during a save: the process dies (SIGKILL) at each file call in turn of
// jobtool's merge of a generated job, of the library's conversion to an EDF
// (through a plain host) and of a site-file save. Afterwards the job opens,
// the EDF holds the old or the merged bytes whole, the pending edits are in
// the .mod or merged, and a second save gives what an undisturbed one gives.
//
// ORVIK_KILL_PLUS / ORVIK_KILL_MOD size the generated job (by hand: 100000 and
// 10000); ORVIK_KILL_REAL=N adds N real SIGKILLs spread over the merge's time.
#include "faultfixture.h"

#include "app/core/edffile.h"
#include "app/core/merge.h"
#include "comm/site/sitetree.h"
#include "common/filelayer.h"

#include <QElapsedTimer>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <map>

using namespace faults;

namespace {

int envNumber(const char* name, int def)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : def;
}

struct Outcome {
    bool killed = false;
    int exitCode = -1;
    qint64 ms = 0;
};

// Runs a program with a fault spec (empty: none); killAfterMs >= 0 sends a
// real SIGKILL after that time.
Outcome runTool(const QString& program, const QStringList& args, const std::string& spec, int killAfterUs = -1)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FILEFAULT_PATH));
    if (!spec.empty())
        env.insert(QStringLiteral("FILEFAULT"), QString::fromStdString(spec));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    Outcome o;
    if (!p.waitForStarted())
        return o;
    if (killAfterUs >= 0) {
        const struct timespec t{killAfterUs / 1000000, (killAfterUs % 1000000) * 1000L};
        nanosleep(&t, nullptr);
        ::kill(pid_t(p.processId()), SIGKILL);
    }
    p.waitForFinished(-1);
    o.ms = timer.elapsed();
    o.killed = p.exitStatus() == QProcess::CrashExit;
    o.exitCode = p.exitCode();
    return o;
}

// What a .sed gives the register when sent: per record (code and key) the last line.
std::map<std::string, std::string> sentRecords(const std::string& sed)
{
    std::map<std::string, std::string> records;
    for (const std::string& line : common::SplitLines(sed)) {
        const int code = line.size() >= 4 ? std::atoi(line.substr(0, 4).c_str()) : 0;
        records[std::to_string(code) + "|" + orvik::PendingKey(code, line)] = line;
    }
    return records;
}

int temporariesIn(const QString& folder)
{
    int n = 0;
    for (const auto& [name, bytes] : snapshot(folder))
        n += isTemporary(name) ? 1 : 0;
    return n;
}

class KillDuringSave : public ::testing::Test {
protected:
    QString file(const char* name) const { return folder_ + QLatin1Char('/') + QLatin1String(name); }
    std::string native(const char* name) const { return QFile::encodeName(file(name)).toStdString(); }

    QTemporaryDir dir_;
    QString folder_ = nativeFolder(dir_);
};

TEST_F(KillDuringSave, JobtoolMerge)
{
    const int plus = envNumber("ORVIK_KILL_PLUS", 3000);
    const int modLines = envNumber("ORVIK_KILL_MOD", 300);
    const int realKills = envNumber("ORVIK_KILL_REAL", 0);
    const QString jobtool = QStringLiteral(JOBTOOL_PATH);
    QDir(folder_).mkdir(QStringLiteral("base"));
    const QString base = folder_ + QStringLiteral("/base");
    ASSERT_EQ(runTool(jobtool, {QStringLiteral("generate"), QStringLiteral(ORVIK_SOURCE_DIR "/data/para/ORV101.PAM"),
                                QStringLiteral("101"), QString::number(plus), base + QStringLiteral("/job.edf"),
                                base + QStringLiteral("/job.mod"), QString::number(modLines)},
                      {})
                  .exitCode,
              0);
    writeBytes(base + QStringLiteral("/job.sed"), "0101:1/00\r\n");
    const std::string oldEdf = readBytes(base + QStringLiteral("/job.edf"));
    const std::string oldMod = readBytes(base + QStringLiteral("/job.mod"));
    const std::string oldSed = readBytes(base + QStringLiteral("/job.sed"));
    const QString work = folder_ + QStringLiteral("/job");
    QDir(folder_).mkdir(QStringLiteral("job"));
    auto fresh = [&] {
        emptyFolder(work);
        writeBytes(work + QStringLiteral("/job.edf"), oldEdf);
        writeBytes(work + QStringLiteral("/job.mod"), oldMod);
        writeBytes(work + QStringLiteral("/job.sed"), oldSed);
    };
    const QStringList merge{QStringLiteral("merge"), work + QStringLiteral("/job.edf"), work + QStringLiteral("/job.mod"),
                            work + QStringLiteral("/job.sed")};
    fresh();
    const Outcome undisturbed = runTool(jobtool, merge, {});
    ASSERT_EQ(undisturbed.exitCode, 0);
    const std::string goodEdf = readBytes(work + QStringLiteral("/job.edf"));
    const auto goodRecords = sentRecords(readBytes(work + QStringLiteral("/job.sed")));
    ASSERT_NE(goodEdf, oldEdf);

    std::map<std::string, int> states;  // what the kills left, counted
    auto check = [&](const std::string& what) {
        SCOPED_TRACE(what);
        const std::string edf = readBytes(work + QStringLiteral("/job.edf"));
        const bool modLeft = QFile::exists(work + QStringLiteral("/job.mod"));
        EXPECT_TRUE(edf == oldEdf || edf == goodEdf) << "the EDF is neither old nor merged";
        int model = 0;
        EXPECT_EQ(orvik::ReadEDFStatus(model, QFile::encodeName(work + QStringLiteral("/job.edf")).toStdString()), 0);
        EXPECT_EQ(model, 101);
        if (modLeft)
            EXPECT_EQ(readBytes(work + QStringLiteral("/job.mod")), oldMod) << "the .mod is cut";
        else
            EXPECT_EQ(edf, goodEdf) << "the .mod is gone but not merged";
        ++states[std::string(edf == oldEdf ? "old EDF" : "merged EDF") + (modLeft ? ", .mod kept" : ", .mod gone")
                 + (temporariesIn(work) ? ", temporary left" : "")];
        // The second save finishes the job as an undisturbed one.
        if (modLeft) {
            EXPECT_EQ(runTool(jobtool, merge, {}).exitCode, 0);
        }
        EXPECT_EQ(readBytes(work + QStringLiteral("/job.edf")), goodEdf);
        EXPECT_FALSE(QFile::exists(work + QStringLiteral("/job.mod")));
        EXPECT_EQ(sentRecords(readBytes(work + QStringLiteral("/job.sed"))), goodRecords);
        if (modLeft) {
            EXPECT_EQ(temporariesIn(work), 0) << "the second save clears what the kill left";
        }
    };

    const std::string calls = ",path=" + work.toStdString() + "/*";
    int kills = 0;
    for (int nth = 1;; ++nth) {
        fresh();
        const Outcome o = runTool(jobtool, merge, "step=any,do=kill,nth=" + std::to_string(nth) + calls);
        if (!o.killed) {
            EXPECT_EQ(o.exitCode, 0);
            EXPECT_EQ(readBytes(work + QStringLiteral("/job.edf")), goodEdf);
            break;
        }
        ++kills;
        check("killed at file call " + std::to_string(nth));
        ASSERT_LT(nth, 100) << "the merge makes far fewer file calls";
    }
    EXPECT_GE(kills, 8);
    for (int i = 0; i < realKills; ++i) {
        fresh();
        const int at = int(undisturbed.ms * 1000 * (i + 1) / (realKills + 1));
        const Outcome o = runTool(jobtool, merge, {}, at);
        check("real SIGKILL after " + std::to_string(at) + " us" + (o.killed ? "" : " (finished first)"));
    }
    std::string summary = std::to_string(plus) + " PLUs, " + std::to_string(modLines) + " .mod lines, undisturbed merge "
        + std::to_string(undisturbed.ms) + " ms, " + std::to_string(kills) + " kill points;";
    for (const auto& [state, n] : states)
        summary += " " + state + ": " + std::to_string(n) + ";";
    RecordProperty("outcome", summary);
    std::printf("%s\n", summary.c_str());
}

TEST_F(KillDuringSave, ConversionWritingAnEdf)
{
    // The host loads a copy of the library with the converter's model index.
    QDir(folder_).mkpath(QStringLiteral("lib/para"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVIK_BIN_DIR "/libvarrow.so"), file("lib/libvarrow.so")));
    for (const char* name : {"para.idx", "classic.par"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVIK_TEST_DATA "/") + QLatin1String(name),
                                folder_ + QStringLiteral("/lib/para/") + QLatin1String(name)));
    QDir(folder_).mkdir(QStringLiteral("job"));
    const std::string oldEdf = "0101:1/OLD\r\n";
    writeBytes(file("job/job.pnt"), "[Font]\r\nSize=9\r\n");
    const QStringList convert{file("lib/libvarrow.so"), QStringLiteral("to-edf"), QStringLiteral("42"),
                              QStringLiteral(ORVIK_TEST_DATA "/classic.hex"), file("job/conv.edf"), file("job/job.pnt")};
    writeBytes(file("job/conv.edf"), oldEdf);
    ASSERT_EQ(runTool(QStringLiteral(FAULTHOST_PATH), convert, {}).exitCode, 0);
    const std::string goodEdf = readBytes(file("job/conv.edf"));
    ASSERT_NE(goodEdf, oldEdf);
    int kills = 0;
    for (int nth = 1;; ++nth) {
        writeBytes(file("job/conv.edf"), oldEdf);
        const Outcome o = runTool(QStringLiteral(FAULTHOST_PATH), convert,
                                  "step=any,do=kill,nth=" + std::to_string(nth) + ",path=" + folder_.toStdString() + "/job/*");
        const std::string edf = readBytes(file("job/conv.edf"));
        if (!o.killed) {
            EXPECT_EQ(edf, goodEdf);
            break;
        }
        ++kills;
        EXPECT_TRUE(edf == oldEdf || edf == goodEdf) << "killed at call " << nth;
        ASSERT_LT(nth, 100);
    }
    EXPECT_GE(kills, 4);
}

TEST_F(KillDuringSave, SiteFileSave)
{
    const std::string oldSite =
        "[SiteGroup]\r\nSiteCount=1\r\n[Site1]\r\nID=4\r\nPoSNetworkCount=1\r\n"
        "[PoSNetwork1-1]\r\nEcrCount=1\r\nModel=120\r\nConnectType=0\r\n"
        "[ECR1-1-1]\r\nComJobCount=1\r\nComJob1=T,0,\"\",\"\",-1,\"Date\",0,0\r\n";
    const std::string oldBackup = "an older backup\r\n";
    auto save = [&] {
        varrow::site::SiteTree tree;
        if (!varrow::site::LoadSiteTree(file("site.sgp"), true, 3, tree))
            return false;
        tree.roots[0]->site->Name = "Harbour";
        return varrow::site::SaveSiteTree(file("site.sgp"), tree);
    };
    writeBytes(file("site.sgp"), oldSite);
    writeBytes(file("site.~sg"), oldBackup);
    ASSERT_TRUE(save());
    const std::string goodSite = readBytes(file("site.sgp"));
    ASSERT_NE(goodSite, oldSite);
    int kills = 0;
    for (int nth = 1;; ++nth) {
        writeBytes(file("site.sgp"), oldSite);
        writeBytes(file("site.~sg"), oldBackup);
        const std::string spec = "step=any,do=kill,nth=" + std::to_string(nth) + ",path=" + folder_.toStdString() + "/*";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            filefault_arm(spec.c_str());
            ::_exit(save() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string site = readBytes(file("site.sgp"));
        const std::string backup = readBytes(file("site.~sg"));
        if (!WIFSIGNALED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(site, goodSite);
            break;
        }
        ++kills;
        SCOPED_TRACE("killed at call " + std::to_string(nth));
        EXPECT_TRUE(site == oldSite || site == goodSite);
        EXPECT_TRUE(backup == oldBackup || backup == oldSite);
        varrow::site::SiteTree tree;
        EXPECT_TRUE(varrow::site::LoadSiteTree(file("site.sgp"), true, 3, tree));
        // The next save clears a temporary the kill left.
        EXPECT_TRUE(save());
        EXPECT_EQ(readBytes(file("site.sgp")), goodSite);
        EXPECT_EQ(temporariesIn(folder_), 0);
        ASSERT_LT(nth, 100);
    }
    EXPECT_GE(kills, 4);
}

TEST_F(KillDuringSave, SiteJobFileRunLeavesTheSiteFileWhole)
{
    // A type-3 network of two registers; register 1 has a job queued of its own, and the
    // job file's line is for register 2, whose FTP port has no listener, so the run is
    // still trying to reach it when the host is killed.
    QDir(folder_).mkpath(QStringLiteral("lib"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVIK_BIN_DIR "/libvarrow.so"), file("lib/libvarrow.so")));
    // A port of 127.0.0.1 that was free a moment ago and has no listener now.
    int closedPort = 0;
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof addr;
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), size), 0);
        ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size), 0);
        closedPort = ntohs(addr.sin_port);
        ::close(fd);
    }
    std::string ecrs;
    for (int k = 1; k <= 2; ++k)
        ecrs += "[ECR1-1-" + std::to_string(k) + "]\r\nID=" + std::to_string(10 + k) + "\r\nName=ECR" + std::to_string(k)
            + "\r\nLocationID=1\r\nIRCID=" + std::to_string(k)
            + "\r\nID1=A\r\nID2=secret\r\nRetryCnt=3\r\nChecked=0\r\nIPAddress=127.0.0.1\r\nPortNo="
            + std::to_string(closedPort) + "\r\nDefPortNo=0\r\nPASVMode=1\r\n"
            + (k == 1 ? "ComJob1=X,1,\"\",\"" + native("own.rep") + "\",-1,\"Own report\",0,0\r\nComJobCount=1\r\n\r\n"
                      : "ComJobCount=0\r\n\r\n");
    const std::string site =
        "[SiteGroup]\r\nSiteCount=1\r\n\r\n[Site1]\r\nID=1\r\nName=Site1\r\nPoSNetworkCount=1\r\nLocationCount=1\r\n"
        "Location1=1,\"Shop\"\r\n\r\n[PoSNetwork1-1]\r\nID=2\r\nName=Net\r\nEcrCount=2\r\nModel=203\r\n"
        "ConnectType=3\r\nMasterID=62\r\nUseModem=0\r\nTelNo=\r\nInitModem=AT\r\nSetupModem=AT\r\nPORT=Com1\r\n"
        "BaudRate=br38400\r\nDataLen=da8\r\nParity=paNone\r\nStop=sb10\r\nSeparator=$2C\r\nFTP=1\r\nBranch=1\r\n"
        "PCServe=0\r\nHOST=0.0.0.0\r\nUserName=\r\nPassword=\r\nErrorStatus=0\r\n\r\n"
        + ecrs;
    const std::string backup = "an older backup\r\n";
    const std::string jobs = "1,2,12,X,1,\"\",\"" + native("k.rep") + "\",-1,\"Report\",0,0\r\n";
    writeBytes(file("k.sgp"), site);
    writeBytes(file("k.~sg"), backup);
    writeBytes(file("kjob.txt"), jobs);

    const Outcome o = runTool(QStringLiteral(FAULTHOST_PATH),
                              {file("lib/libvarrow.so"), QStringLiteral("site-jobfile"), file("k.sgp"), file("kjob.txt")},
                              {}, 4000000);
    ASSERT_TRUE(o.killed) << "the run ended before the kill (" << o.exitCode << ")";
    EXPECT_EQ(readBytes(file("k.sgp")), site) << "the user's site file is never written by a job-file run";
    EXPECT_EQ(readBytes(file("k.~sg")), backup);
    EXPECT_EQ(readBytes(file("kjob.txt")), jobs);
}

// A host without a display (no DISPLAY, no WAYLAND_DISPLAY, no platform named),
// one whose display cannot be opened (an X server or a Wayland socket that has
// gone), or one that names a platform without a screen (offscreen, minimal):
// the library makes its application there and the host lives on. A conversion runs as with a display; an
// export whose dialog waits for the user returns within seconds with what
// Cancel gives (no model chosen: 0; the register selection: 49; the flash
// update's address and model: 0, nothing sent).
TEST(HostWithoutDisplay, ConversionsRunAndQuestionsGetCancel)
{
    QTemporaryDir dir;
    const QString lib = dir.filePath(QStringLiteral("lib"));
    QDir(dir.path()).mkpath(QStringLiteral("lib/para"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVIK_BIN_DIR "/libvarrow.so"), lib + QStringLiteral("/libvarrow.so")));
    for (const char* name : {"para.idx", "classic.par"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVIK_TEST_DATA "/") + QLatin1String(name),
                                lib + QStringLiteral("/para/") + QLatin1String(name)));
    const QString pnt = dir.filePath(QStringLiteral("job.pnt"));
    writeBytes(pnt, "[Font]\r\nSize=9\r\n");
    const QString site = dir.filePath(QStringLiteral("s.sgp"));
    writeBytes(site, "[SiteGroup]\r\nSiteCount=1\r\n[Site1]\r\nID=1\r\nPoSNetworkCount=1\r\n"
                     "[PoSNetwork1-1]\r\nID=1\r\nEcrCount=2\r\nModel=150\r\n[ECR1-1-1]\r\nID=1\r\n[ECR1-1-2]\r\nID=2\r\n");
    // The flash update reads the sample models' flash ranges: a second copy
    // of the library with their parameter files.
    const QString flashLib = dir.filePath(QStringLiteral("flashlib"));
    QDir(dir.path()).mkpath(QStringLiteral("flashlib/para"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVIK_BIN_DIR "/libvarrow.so"), flashLib + QStringLiteral("/libvarrow.so")));
    for (const QFileInfo& entry : QDir(QStringLiteral(ORVIK_SOURCE_DIR "/data/para")).entryInfoList(QDir::Files))
        ASSERT_TRUE(QFile::copy(entry.filePath(), flashLib + QStringLiteral("/para/") + entry.fileName()));
    const QString flash = dir.filePath(QStringLiteral("rom.s24"));
    writeBytes(flash, "S20810000012345678D3\r\nS2061000049ABC8F\r\nS804000000FB\r\n");

    struct Run {
        int exitCode = -1;
        bool crashed = true;
        QByteArray out;
    };
    // A display number no X server serves here: a remote login's forward that has gone.
    int unused = 90;
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused)))
        ++unused;
    const QByteArray goneX = ":" + QByteArray::number(unused);
    const struct {
        const char* name;
        const char* platform;  // QT_QPA_PLATFORM of the host; null: none
        const char* display;   // DISPLAY
        const char* wayland;   // WAYLAND_DISPLAY, a socket in a runtime folder without it
    } hosts[] = {
        {"no display", nullptr, nullptr, nullptr},
        {"offscreen", "offscreen", nullptr, nullptr},
        {"minimal", "minimal", nullptr, nullptr},
        {"an X display that has gone", nullptr, goneX.constData(), nullptr},
        {"a stale Wayland display", nullptr, nullptr, "wayland-gone"},
    };
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            env.remove(QLatin1String(name));
        if (host.platform)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(host.platform));
        if (host.display)
            env.insert(QStringLiteral("DISPLAY"), QLatin1String(host.display));
        if (host.wayland) {
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), QLatin1String(host.wayland));
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        }
        auto run = [&](const QStringList& args, int waitMs, const QString& library) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(QStringLiteral(FAULTHOST_PATH), QStringList{library + QStringLiteral("/libvarrow.so")} + args);
            Run r;
            if (!p.waitForStarted())
                return r;
            if (!p.waitForFinished(waitMs)) {
                p.kill();
                p.waitForFinished();
                return r;
            }
            r.crashed = p.exitStatus() == QProcess::CrashExit;
            r.exitCode = p.exitCode();
            r.out = p.readAllStandardOutput().trimmed();
            return r;
        };

        const QString send = dir.filePath(QStringLiteral("out.snd"));
        const QString subFile = dir.filePath(QStringLiteral("out.sub"));
        writeBytes(send, "");
        writeBytes(subFile, "");
        Run r = run({QStringLiteral("to-send"), QStringLiteral("42"), QStringLiteral(ORVIK_TEST_DATA "/classic.edf"), send,
                     subFile, pnt},
                    60000, lib);
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, "0");
        EXPECT_EQ(readBytes(send), readBytes(QStringLiteral(ORVIK_TEST_DATA "/classic.edf.snd")));

        // The questions: each answered as Cancel within seconds, where a
        // dialog shown to nobody would wait for good.
        const struct {
            QStringList args;
            const char* result;
            QString library;
        } questions[] = {
            {{QStringLiteral("model-select")}, "0", lib},
            {{QStringLiteral("multi-select"), site, dir.filePath(QStringLiteral("sel.txt"))}, "49", lib},
            {{QStringLiteral("flash"), flash, pnt}, "0", flashLib},
        };
        for (const auto& q : questions) {
            SCOPED_TRACE(q.args.front().toStdString());
            r = run(q.args, 30000, q.library);
            EXPECT_FALSE(r.crashed) << "no answer within 30 s";
            EXPECT_EQ(r.out, q.result);
        }
    }
}

// A host with a Qt application of its own, made before its first call. On a
// platform without a screen (offscreen) its questions get the answer of Cancel
// within seconds, as a host without a display does, where the model choice
// used to wait for good; a conversion runs. A host with only a core
// application (no widgets) gets 30 from a conversion, and the library's log
// says why.
TEST(HostWithItsOwnApplication, OffscreenQuestionsGetCancelAndACoreApplicationIsNamed)
{
    QTemporaryDir dir;
    const QString lib = dir.filePath(QStringLiteral("lib"));
    QDir(dir.path()).mkpath(QStringLiteral("lib/para"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVIK_BIN_DIR "/libvarrow.so"), lib + QStringLiteral("/libvarrow.so")));
    for (const char* name : {"para.idx", "classic.par"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVIK_TEST_DATA "/") + QLatin1String(name),
                                lib + QStringLiteral("/para/") + QLatin1String(name)));
    const QString pnt = dir.filePath(QStringLiteral("job.pnt"));
    writeBytes(pnt, "[Font]\r\nSize=9\r\n");
    const QString send = dir.filePath(QStringLiteral("out.snd"));
    const QString subFile = dir.filePath(QStringLiteral("out.sub"));
    const QStringList toSend{QStringLiteral("to-send"), QStringLiteral("42"), QStringLiteral(ORVIK_TEST_DATA "/classic.edf"),
                             send, subFile, pnt};
    const struct {
        const char* name;
        const char* app;
        QStringList call;
        const char* result;
        const char* logged;  // a part of what the library's log says; null: nothing asked
    } cases[] = {
        {"offscreen application, the model choice", "gui", {QStringLiteral("model-select")}, "0", nullptr},
        {"offscreen application, a conversion", "gui", toSend, "0", nullptr},
        {"core application, a conversion", "core", toSend, "30", "QCoreApplication"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(send, "");
        writeBytes(subFile, "");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_LOGGING_RULES"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(APPHOST_PATH),
                QStringList{QLatin1String(c.app), lib + QStringLiteral("/libvarrow.so")} + c.call);
        ASSERT_TRUE(p.waitForStarted());
        const bool ended = p.waitForFinished(30000);
        if (!ended) {
            p.kill();
            p.waitForFinished();
        }
        EXPECT_TRUE(ended) << "no answer within 30 s";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.readAllStandardOutput().trimmed(), QByteArray(c.result));
        const QByteArray log = p.readAllStandardError();
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
        }
        if (c.call == toSend && QByteArray(c.result) == "0") {
            EXPECT_EQ(readBytes(send), readBytes(QStringLiteral(ORVIK_TEST_DATA "/classic.edf.snd")));
        }
    }
}

}  // namespace
