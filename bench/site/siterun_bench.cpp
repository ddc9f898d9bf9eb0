// The site run over generated sites of done jobs, in its window (offscreen), and the
// clear of every queue of a large site file: the time per job and per megabyte.
#include "comm/hostwindow.h"
#include "comm/jobs/comsteps.h"
#include "comm/services.h"
#include "comm/varrow.h"
#include "common/filelayer.h"
#include "donesite.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    common::ReplaceFileAtomic(path, std::string_view(bytes.constData(), size_t(bytes.size())));
}

// The library as a host program without a window of its own runs it: offscreen.
struct Library {
    QTemporaryDir lib;
    Library()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        varrow::ensureApplication();
        varrow::setLibraryFolder(lib.path());
        varrow::jobs::jobTimings().siteJobPause = 0;
    }
    ~Library() { varrow::setLibraryFolder(QString()); }
};

void BM_SiteRunOfDoneJobs(benchmark::State &state)
{
    Library library;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("site.sgp"));
    const QByteArray native = QFile::encodeName(file);
    const QByteArray original = st::doneJobsSite(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        writeFile(file, original);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Site_Communication(native.constData(), 0));
    }
    // Seconds per job.
    state.counters["per_job"] = benchmark::Counter(double(state.range(0)),
                                                   benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SiteRunOfDoneJobs)->Arg(500)->Arg(2000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One register of one network whose queue holds the jobs: the section the clear empties.
QByteArray queuedSite(int jobs)
{
    QByteArray out = "[SiteGroup]\r\nSiteCount=1\r\n\r\n[Site1]\r\nID=1\r\nPoSNetworkCount=1\r\n\r\n"
                     "[PoSNetwork1-1]\r\nID=1\r\nEcrCount=1\r\nModel=150\r\n\r\n[ECR1-1-1]\r\nID=1\r\nComJobCount="
        + QByteArray::number(jobs) + "\r\n";
    out.reserve(qsizetype(jobs) * 80);
    for (int n = 1; n <= jobs; ++n)
        out += "ComJob" + QByteArray::number(n) + "=V,0,\"\",\"/var/orvik/south/S009P008E002.sed\",-1,\"Send Preset Data\",0,0\r\n";
    return out;
}

void BM_ClearQueue(benchmark::State &state)
{
    Library library;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("queue.sgp"));
    const QByteArray native = QFile::encodeName(file);
    const QByteArray original = queuedSite(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        writeFile(file, original);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Site_ComJobData_Clear(native.constData(), 0));
    }
    state.counters["MB"] = double(original.size()) / 1e6;
    // Seconds per megabyte.
    state.counters["per_MB"] = benchmark::Counter(double(original.size()) / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClearQueue)->Arg(125000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
