// The classic PLU window on generated jobs of model 101 with 10,000 and
// 100,000 PLUs: opened and closed, and File Save with every row changed
// (the .mod written, before the merge), beside the system's sort of the
// same job files.

#include "app/job/jobcontroller.h"
#include "editors/plu/pluclassicform.h"

#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "benchjob.h"

namespace {

using benchjob::BenchJob;
using benchjob::OpenJob;

// Both jobs are function-local statics, so the first call builds the two of them even when one
// size is asked for, and later calls reuse them. Any count other than 10000 gets the large job.
const BenchJob& classicJob(int plus)
{
    static BenchJob small(10000);
    static BenchJob large(100000);
    return plus == 10000 ? small : large;
}

void BM_PluClassicWindow(benchmark::State& state)
{
    const BenchJob& j = classicJob(int(state.range(0)));
    OpenJob job(j);
    benchjob::openAndClose(state, job, "AEdit_PLU");
}
BENCHMARK(BM_PluClassicWindow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PluClassicSaveAllRows(benchmark::State& state)
{
    const BenchJob& j = classicJob(int(state.range(0)));
    OpenJob job(j);
    auto* w = benchjob::openWindow<editors::TEditPluForm>(state, job, "AEdit_PLU");
    if (!w)
        return;
    // The pending edits land beside the job under the same base name, so x.edf gives x.mod.
    const QString mod = QString::fromStdString(j.edf).replace(QStringLiteral(".edf"), QStringLiteral(".mod"));
    for (auto _ : state) {
        // Untimed reset: each pass starts without a .mod and with rows 1 to PluCount() marked as
        // edited, so WriteModData alone is measured.
        state.PauseTiming();
        QFile::remove(mod);
        for (int r = 1; r <= w->Table()->PluCount(); ++r)
            w->Table()->SetEditStatus(r);
        state.ResumeTiming();
        w->WriteModData();
    }
    state.counters["rows"] = w->Table()->PluCount();
    // Read before the removal below; it is the size the last pass left.
    state.counters["modBytes"] = double(QFile(mod).size());
    QFile::remove(mod);
    w->close();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_PluClassicSaveAllRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PluClassicPlainSort(benchmark::State& state)
{
    // Byte order on one thread, output discarded. The sort runs in a child process, so wall time,
    // not the benchmark's own processor time, shows its cost.
    const std::string command = "LC_ALL=C sort --parallel=1 '" + classicJob(int(state.range(0))).edf + "' > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_PluClassicPlainSort)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
