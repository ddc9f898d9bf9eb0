// Faults of the line itself against the simulated register: noise inside good
// frames in both directions, lost bytes, a frame sent twice, a frame cut off
// and silence after it, the register hanging up mid-frame, silence in the
// middle of a send. Every job ends with 0 or a link status within its
// time-outs, closes the port, leaves no partial file, and sleeps while it
// waits. Seeded: the same faults strike on every run.
//
// ORVIK_LINK_SOAK=1 runs the soak instead (1,000 date sets and 100 preset
// receives at 1 % byte noise) and prints the counts per status.
#include "jobsfixture.h"

#include <QDir>
#include <QElapsedTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>

using namespace regjobs;

namespace {

struct Family {
    const char *name;
    int model;
    const char *family;
    bool classic;
};
// The classic register's memory image comes from the converter's fixtures (model 42).
const Family kFamilies[] = {{"classic", 42, "morv", true}, {"large", 203, "kelv", false}};

double cpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Descriptors of this process open on the device.
int openOn(const QString &device)
{
    int n = 0;
    const QByteArray want = QFile::encodeName(device);
    for (const QString &fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
        char target[512] = {};
        const QByteArray link = QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd);
        const ssize_t len = readlink(link.constData(), target, sizeof target - 1);
        if (len > 0 && want == QByteArray(target, int(len)))
            ++n;
    }
    return n;
}

// VARROW_PORT_OPEN: the line's device went away (the register hung up).
const std::set<int> kLinkStatuses = {VARROW_OK, VARROW_PORT_OPEN, VARROW_TIMEOUT, VARROW_ECR_BUSY, VARROW_COMM_ERROR};
const QByteArray kOldEdf = "0101:1/OLD\r\n";

struct Outcome {
    int status = -1;
    double wall = 0;  // seconds
    double cpu = 0;
    int portOpen = 0;
    bool exact = true;  // a receive that ended with 0 holds the register's data byte for byte
    int injected = 0;   // byte faults the register logged
};

class LinkFaults : public RegisterJobTest {
protected:
    void SetUp() override
    {
        RegisterJobTest::SetUp();
        varrow::jobs::JobTimings &t = varrow::jobs::jobTimings();
        t.pollDelay = 20;
        t.retryPause = 20;
        t.answerTimeout = 200;
        t.receiveTimeout = 400;
        const QString convertData = QLatin1String(kConvertData);
        ASSERT_NO_FATAL_FAILURE(addClassicFixtureModel());
        for (const Family &f : kFamilies) {
            preset_[f.model] = presetOf(f);
            writeAll(path("direct.txt"), preset_[f.model]);
            ASSERT_EQ(ecr_Convert_Hex_Preset(f.model, arg("direct.txt"), arg("direct.edf"), settings(), 0), VARROW_OK);
            direct_[f.model] = readAll(path("direct.edf"));
        }
        writeAll(path("send42.edf"), readAll(convertData + "classic.edf"));
    }

    // What the register sends for a preset receive.
    QByteArray presetOf(const Family &f)
    {
        if (f.classic)
            return readAll(QStringLiteral(ORVIK_SOURCE_DIR "/tests/convert/data/classic.hex"));
        const QString sub = path("conv.tmp");
        writeAll(sub, {});
        writeAll(varrow::companionName(sub), {});
        writeAll(path("conv.snd"), {});
        EXPECT_EQ(ecr_Convert_Preset_SendData(f.model, initData(f.model), arg("conv.snd"), QFile::encodeName(sub),
                                              settings(), 0),
                  VARROW_OK);
        return readAll(sub);
    }
    QByteArray sendEdf(const Family &f) { return f.classic ? arg("send42.edf") : initData(f.model); }

    // Starts the register with args and runs job, measuring it.
    Outcome run(const Family &f, QStringList args, const std::function<int()> &job)
    {
        args << "--family" << f.family << "--frame-size" << "60";
        startRegister(args);
        sim->putStoreFile("data.txt", preset_[f.model]);
        writeAll(path("job.edf"), kOldEdf);
        Outcome o;
        QElapsedTimer timer;
        timer.start();
        const double cpu0 = cpuSeconds();
        o.status = job();
        o.cpu = cpuSeconds() - cpu0;
        o.wall = double(timer.elapsed()) / 1000.0;
        o.portOpen = openOn(sim->ptyPath());
        if (qEnvironmentVariableIsSet("ORVIK_LINK_TRACE"))
            for (const QString &line : sim->log())
                std::printf("%s\n", qPrintable(line.left(200)));
        for (const QString &line : sim->log())
            if (line.startsWith(QLatin1String("EV noise")) || line.startsWith(QLatin1String("EV drop")))
                ++o.injected;
        return o;
    }
    int receive(const Family &f) { return ecr_Get_Preset(1, f.model, 9999, arg("job.edf"), settings(), 0); }

    // The checks every job passes; receive: the job was a preset receive into job.edf.
    void expectClean(const Outcome &o, bool receive, const Family &f, Outcome *result = nullptr)
    {
        // A receive may also end with the conversion's status: data the check
        // could not see spoiled, caught when the register data is read.
        const bool conversion = receive && o.status >= VARROW_CONVERT_UNFINISHED && o.status <= VARROW_RAM_FILE;
        EXPECT_TRUE(kLinkStatuses.count(o.status) || conversion) << "status " << o.status;
        if (conversion)
            std::printf("%s receive ended with the conversion's status %d\n", f.name, o.status);
        EXPECT_EQ(o.portOpen, 0) << "the port is closed";
        EXPECT_FALSE(tempFilesLeft());
        // Waiting is sleeping: the processor is not spun while the register is silent.
        EXPECT_LT(o.cpu, 0.5 * o.wall + 0.3) << o.cpu << " s of processor in " << o.wall << " s";
        const QByteArray edf = readAll(path("job.edf"));
        if (o.status != VARROW_OK || !receive) {
            EXPECT_EQ(edf, kOldEdf) << "a failed or other job leaves the EDF as it was";
        }
        if (result) {
            *result = o;
            result->exact = !receive || o.status != VARROW_OK || edf == direct_[f.model];
        }
    }

    std::map<int, QByteArray> preset_;
    std::map<int, QByteArray> direct_;
};

TEST_F(LinkFaults, EachLineFaultEndsWithAStatusAndNoPartialFile)
{
    for (const Family &f : kFamilies) {
        SCOPED_TRACE(f.name);
        auto receiveJob = [&] { return receive(f); };
        auto dateJob = [&] { return ecr_SetDateTime(1, f.model == 42 ? 101 : f.model, settings(), 0); };
        auto sendJob = [&] { return ecr_Put_Preset(1, f.model, sendEdf(f), settings(), 0); };
        Outcome o;

        // Noise and lost bytes in both directions, a few per job.
        for (const char *kind : {"--noise", "--drop"}) {
            for (const char *seed : {"3", "7"}) {
                SCOPED_TRACE(std::string(kind) + " seed " + seed);
                expectClean(run(f, {kind, "0.01", "--seed", seed}, receiveJob), true, f, &o);
                if (o.status == VARROW_OK && !o.exact)
                    std::printf("%s %s seed %s: a corrupted receive ended with 0 (not seen by the check)\n", f.name, kind, seed);
                expectClean(run(f, {kind, "0.02", "--seed", seed}, dateJob), false, f);
            }
        }
        // A frame sent twice: the large register's sequence numbers show it.
        SCOPED_TRACE("repeat@4");
        expectClean(run(f, {"--fault", "repeat@4"}, receiveJob), true, f, &o);
        if (!f.classic) {
            EXPECT_TRUE(o.exact);
        } else if (!o.exact) {
            std::printf("classic repeat@4: the repeated frame was kept twice (frames carry no sequence number)\n");
        }
        // A frame cut off, then nothing: the receive times out and keeps the old EDF.
        SCOPED_TRACE("cut@4");
        expectClean(run(f, {"--fault", "cut@4"}, receiveJob), true, f, &o);
        EXPECT_NE(o.status, VARROW_OK);
        // The register hangs up mid-frame.
        SCOPED_TRACE("hangup@4");
        expectClean(run(f, {"--fault", "hangup@4"}, receiveJob), true, f, &o);
        EXPECT_EQ(o.status, VARROW_PORT_OPEN);
        // Silence in the middle of a send.
        SCOPED_TRACE("silence@4-");
        expectClean(run(f, {"--fault", "silence@4-"}, sendJob), false, f, &o);
        EXPECT_EQ(o.status, VARROW_TIMEOUT);
    }
}

// The PC's acknowledge of a classic data frame spoiled on the way: the register
// waits, the PC times out and polls again, which starts its data file anew; the
// register must then send its data from the first frame. The receive ends with
// the whole data, or with the time-out once every attempt lost an acknowledge:
// never with frames missing.
TEST_F(LinkFaults, ASpoiledAcknowledgeLosesNoFrame)
{
    const Family &f = kFamilies[0];
    auto receiveJob = [&] { return receive(f); };
    struct Case {
        const char *fault;
        int status;
    };
    // The first frame's, a middle one's, two in separate attempts, and every one
    // from the second on (each attempt keeps only its first frame).
    const Case cases[] = {{"lostack@1", VARROW_OK},
                          {"lostack@3", VARROW_OK},
                          {"lostack@2,lostack@5", VARROW_OK},
                          {"lostack@2-", VARROW_TIMEOUT}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        QStringList args;
        for (const QString &fault : QString::fromLatin1(c.fault).split(QLatin1Char(',')))
            args << "--fault" << fault;
        Outcome o;
        expectClean(run(f, args, receiveJob), true, f, &o);
        EXPECT_EQ(o.status, c.status);
        EXPECT_TRUE(o.exact) << "a receive that ended with 0 holds every frame";
        const QStringList log = sim->log();
        EXPECT_TRUE(log.filter(QLatin1String("EV fault lostack")).size() > 0) << "the fault struck";
        if (c.status == VARROW_OK) {
            EXPECT_GT(log.filter(QLatin1String("EV poll again")).size(), 0) << "the PC polled again";
        }
    }
}

TEST_F(LinkFaults, SoakAtOnePercentNoise)
{
    const int dateSets = qEnvironmentVariableIntValue("ORVIK_LINK_SOAK") ? 1000 : 0;
    if (!dateSets)
        GTEST_SKIP() << "the soak runs by hand: ORVIK_LINK_SOAK=1";
    const int receives = 100;
    std::map<std::string, int> counts;  // "family job status" -> jobs
    int undetected = 0;
    int injected = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < dateSets + receives; ++i) {
        const Family &f = kFamilies[i % 2];
        const bool isReceive = i >= dateSets;
        const QString seed = QString::number(1000 + i);
        Outcome o;
        if (isReceive)
            expectClean(run(f, {"--noise", "0.01", "--seed", seed}, [&] { return receive(f); }), true, f, &o);
        else
            expectClean(run(f, {"--noise", "0.01", "--seed", seed},
                            [&] { return ecr_SetDateTime(1, f.model == 42 ? 101 : f.model, settings(), 0); }),
                        false, f, &o);
        ++counts[std::string(f.name) + (isReceive ? " receive" : " date set") + " status " + std::to_string(o.status)];
        undetected += o.exact ? 0 : 1;
        injected += o.injected;
    }
    for (const auto &[what, n] : counts)
        std::printf("%s: %d\n", what.c_str(), n);
    std::printf("byte faults injected: %d; receives ending with 0 but not byte for byte: %d; %.0f s\n", injected,
                undetected, double(timer.elapsed()) / 1000.0);
}

} // namespace
