// Sends a 100,000-PLU large-register job (EDF to send data, then the sub file, its
// companion and the send file) to the simulated register over a pseudo-terminal.
// Reported: the frames the register received, the fixed pauses of the protocol
// (the pause after each of the two sub-file transfers, the settle time after each
// port close), the time beyond them, and the longest gap of the UI thread's event
// loop while the job ran (what Abort has to wait for at most). The conversion is
// also timed alone. The same job also goes by FTP to a local FTP server. A large
// register's preset data sent and received back give the time of a receive.
#include "comm/hostwindow.h"
#include "comm/jobform.h"
#include "comm/jobs/comsteps.h"
#include "comm/services.h"
#include "comm/varrow.h"
#include "common/ui/dialogservice.h"
#include "edfgen.h"
#include "ftpserver.h"
#include "simulator.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kPlus = 100000;
constexpr int kTransferPauseMs = 1500;
constexpr int kPortCloseMs = 500;
constexpr int kTransfers = 3;

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QString &name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), to + QLatin1Char('/') + name);
}

// The conversion alone, for the share of the link in the time beyond the waits.
qint64 conversionMs(const QString &edf, const QString &settings)
{
    QElapsedTimer convertClock;
    convertClock.start();
    const QString sub = varrow::makeTempFile(), send = varrow::makeTempFile();
    ecr_Convert_Preset_SendData(203, QFile::encodeName(edf).constData(), QFile::encodeName(send).constData(),
                                QFile::encodeName(sub).constData(), QFile::encodeName(settings).constData(), 0);
    const qint64 ms = convertClock.elapsed();
    for (const QString &file : {sub, send, varrow::companionName(sub)})
        QFile::remove(file);
    return ms;
}

// A 100,000-PLU job of model 203 in the library folder lib; empty when it could not be made.
QString generateJob(const QTemporaryDir &lib)
{
    jobgen::EdfSpec spec;
    spec.paraPath = lib.filePath("para/ORVK203.PAM").toStdString();
    spec.model = 203;
    spec.pluCount = kPlus;
    spec.recordsPerCode = 2;
    const QString edf = lib.filePath("big.edf");
    return jobgen::GenerateEdf(edf.toStdString(), spec) < kPlus ? QString() : edf;
}

// The library on a private copy of the bundled settings, scripted (no box
// waits for a user); false, with the run skipped, where it cannot start.
bool openLibrary(benchmark::State &state, const QTemporaryDir &lib, int transferPauseMs)
{
    if (!varrow::ensureApplication()) {
        state.SkipWithError("no application");
        return false;
    }
    copyTree(QStringLiteral(ORVIK_SOURCE_DIR "/data/para"), lib.filePath("para"));
    varrow::setLibraryFolder(lib.path());
    common::ui::DialogService::setScripted(true);
    varrow::TForm1::setTransferPause(transferPauseMs);
    return true;
}

// A job's communication settings on the first serial port; their file.
QString writePortSettings(const QTemporaryDir &lib)
{
    QFile settings(lib.filePath("job.pnt"));
    settings.open(QIODevice::WriteOnly);
    settings.write("[Ports]\r\nPORT=Com1\r\n");
    return settings.fileName();
}

void BM_PutPreset100kPlus(benchmark::State &state)
{
    QTemporaryDir lib;
    if (!openLibrary(state, lib, kTransferPauseMs))
        return;

    const QString edf = generateJob(lib);
    if (edf.isEmpty()) {
        state.SkipWithError("job generation failed");
        return;
    }
    const QString settings = writePortSettings(lib);

    for (auto _ : state) {
        linktest::SimRegister sim({QStringLiteral("--family"), QStringLiteral("kelv")});
        if (!sim.started()) {
            state.SkipWithError("simulated register did not start");
            return;
        }
        qputenv("VARROW_SERIAL_DEVICES", "Com1=" + QFile::encodeName(sim.ptyPath()));

        const qint64 convertMs = conversionMs(edf, settings);

        // The UI thread's responsiveness: the longest gap between ticks of a 20 ms timer.
        QElapsedTimer tick;
        qint64 longestGap = 0, longestGapAt = 0;
        QElapsedTimer since;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 gap = tick.restart();
            if (gap > longestGap) {
                longestGap = gap;
                longestGapAt = since.elapsed();
            }
        });
        tick.start();
        probe.start(20);

        QElapsedTimer clock;
        clock.start();
        since.start();
        const int rc = ecr_Put_Preset(1, 203, QFile::encodeName(edf).constData(),
                                      QFile::encodeName(settings).constData(), 0);
        const qint64 total = clock.elapsed();
        probe.stop();
        if (rc != VARROW_OK) {
            state.SkipWithError(("result " + std::to_string(rc)).c_str());
            return;
        }
        const qint64 fixed = 2 * kTransferPauseMs + kTransfers * kPortCloseMs;
        state.SetIterationTime(double(total) / 1000.0);
        state.counters["frames"] = double(sim.received().size());
        state.counters["total_ms"] = double(total);
        state.counters["fixed_waits_ms"] = double(fixed);
        state.counters["beyond_waits_ms"] = double(total - fixed);
        state.counters["conversion_ms"] = double(convertMs);
        state.counters["longest_ui_gap_ms"] = double(longestGap);
        state.counters["longest_ui_gap_end_ms"] = double(longestGapAt);
    }
    qunsetenv("VARROW_SERIAL_DEVICES");
    varrow::setLibraryFolder(QString());
}
BENCHMARK(BM_PutPreset100kPlus)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same job by FTP to a local FTP server (passive mode), without the pauses
// after the sub-file transfers: the time is the conversion and the uploads.
void BM_PutPreset100kPlusByFtp(benchmark::State &state)
{
    QTemporaryDir lib, servers;
    if (!openLibrary(state, lib, 0))
        return;
    const QString edf = generateJob(lib);
    if (edf.isEmpty()) {
        state.SkipWithError("job generation failed");
        return;
    }
    ftptest::FtpServer server(servers.filePath("ecr"), servers.filePath("ecr.log"), {QStringLiteral("A0001001:pw")});
    if (!server.started()) {
        state.SkipWithError("the FTP server did not start");
        return;
    }
    QFile settings(lib.filePath("job.pnt"));
    settings.open(QIODevice::WriteOnly);
    settings.write("[Ports]\r\nFTP=1\r\nPASV Mode=1\r\nIPAddress=127.0.0.1\r\nPortNo=" + QByteArray::number(server.port())
                   + "\r\n[TerminalAddress]\r\nID1=A\r\nID2=pw\r\n");
    settings.close();

    for (auto _ : state) {
        const qint64 convertMs = conversionMs(edf, settings.fileName());
        QElapsedTimer clock;
        clock.start();
        const int rc = ecr_Put_Preset(1, 203, QFile::encodeName(edf).constData(),
                                      QFile::encodeName(settings.fileName()).constData(), 0);
        const qint64 total = clock.elapsed();
        if (rc != VARROW_OK) {
            state.SkipWithError(("result " + std::to_string(rc)).c_str());
            return;
        }
        qint64 bytes = 0;
        const QStringList uploads = server.files();
        for (const QString &name : uploads)
            bytes += QFileInfo(server.root() + QLatin1Char('/') + name).size();

        state.SetIterationTime(double(total) / 1000.0);
        state.counters["uploaded_bytes"] = double(bytes);
        state.counters["uploads"] = double(uploads.size());
        state.counters["total_ms"] = double(total);
        state.counters["conversion_ms"] = double(convertMs);
    }
    varrow::TForm1::setTransferPause(kTransferPauseMs);
    varrow::setLibraryFolder(QString());
}
BENCHMARK(BM_PutPreset100kPlusByFtp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Preset data of a large register sent to the simulated register and received
// back (Get ECR Preset Data into a job file), on the serial line with the
// simulated register's frames of 200 bytes. Argument 0: the bundled sample
// job of model 203; any other: a generated job of that many PLUs. A receive
// waits 200 ms before each acknowledge, so its time follows the frames the
// register sends.
void BM_SendThenGetLarge(benchmark::State &state)
{
    QTemporaryDir lib;
    if (!openLibrary(state, lib, kTransferPauseMs))
        return;

    const int plus = int(state.range(0));
    QString edf = lib.filePath("job.edf");
    if (plus == 0) {
        QFile::copy(QStringLiteral(ORVIK_SOURCE_DIR "/data/InitData/ORVK203.EDF"), edf);
    } else {
        jobgen::EdfSpec spec;
        spec.paraPath = lib.filePath("para/ORVK203.PAM").toStdString();
        spec.model = 203;
        spec.pluCount = plus;
        if (jobgen::GenerateEdf(edf.toStdString(), spec) < plus)
            edf.clear();
    }
    if (edf.isEmpty() || !QFile::exists(edf)) {
        state.SkipWithError("no job to send");
        return;
    }
    const QString settings = writePortSettings(lib);
    const QByteArray pnt = QFile::encodeName(settings);

    for (auto _ : state) {
        linktest::SimRegister sim({QStringLiteral("--family"), QStringLiteral("kelv")});
        if (!sim.started()) {
            state.SkipWithError("simulated register did not start");
            return;
        }
        qputenv("VARROW_SERIAL_DEVICES", "Com1=" + QFile::encodeName(sim.ptyPath()));

        QElapsedTimer clock;
        clock.start();
        int rc = ecr_Put_Preset(1, 203, QFile::encodeName(edf).constData(), pnt.constData(), 0);
        const qint64 sendMs = clock.elapsed();
        if (rc != VARROW_OK) {
            state.SkipWithError(("send: result " + std::to_string(rc)).c_str());
            return;
        }
        // The register gives back what it was sent.
        const QByteArray held = sim.storeFile(QStringLiteral("received.txt"));
        sim.putStoreFile(QStringLiteral("data.txt"), held);
        const int sentFrames = int(sim.received().size());

        const QString got = lib.filePath("got.edf");
        clock.restart();
        rc = ecr_Get_Preset(1, 203, 9999, QFile::encodeName(got).constData(), pnt.constData(), 0);
        const qint64 getMs = clock.elapsed();
        if (rc != VARROW_OK) {
            state.SkipWithError(("get: result " + std::to_string(rc)).c_str());
            return;
        }
        state.SetIterationTime(double(getMs) / 1000.0);
        state.counters["send_ms"] = double(sendMs);
        state.counters["get_ms"] = double(getMs);
        state.counters["frames_received"] = double(int(sim.received().size()) - sentFrames);
        state.counters["data_bytes"] = double(held.size());
    }
    qunsetenv("VARROW_SERIAL_DEVICES");
    varrow::setLibraryFolder(QString());
}
BENCHMARK(BM_SendThenGetLarge)->Arg(0)->Arg(5000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
