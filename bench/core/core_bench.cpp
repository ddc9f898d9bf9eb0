// Large jobs: opening a 100,000-PLU job (trailer, descriptor table, PLU field
// table, decimal table, character maps, name lists) and merging a 10,000-line
// pending-edit file into it, against a plain sort of the same file.

#include "app/core/edffile.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/merge.h"
#include "tools/edfgen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

struct BenchJob {
    QTemporaryDir dir;
    jobgen::EdfSpec spec;
    std::string edf, mod, pristine;

    explicit BenchJob(int plus)
    {
        spec.paraPath = std::string(ORVIK_SOURCE_DIR) + "/data/para/ORV101.PAM";
        spec.model = 101;
        spec.pluCount = plus;
        const std::string base = QFile::encodeName(dir.path()).toStdString();
        edf = base + "/job.edf";
        mod = base + "/job.mod";
        pristine = base + "/pristine.edf";
        jobgen::GenerateEdf(pristine, spec);
        QFile::copy(QString::fromStdString(pristine), QString::fromStdString(edf));
    }
};

BenchJob &job()
{
    static BenchJob j(100000);
    return j;
}

// What opening a job builds: parameter table, character maps and the lists.
void loadJobLists()
{
    orvik::jobTables().Clear();
    orvik::LoadJobParaTable();
    orvik::LoadJobCharMaps();
    orvik::MakeJobPluParaList();
    orvik::MakeJobPunctuationList();
    orvik::MakeJobDataLists();
}

void BM_OpenAndList(benchmark::State &state)
{
    BenchJob &j = job();
    orvik::JobState &js = orvik::jobState();
    js.ParaPath = j.spec.paraPath;
    js.EdfPath = j.edf;
    for (auto _ : state) {
        int model = 0;
        orvik::ReadEDFStatus(model, j.edf);
        js.ModelCode = model;
        loadJobLists();
        benchmark::DoNotOptimize(orvik::jobTables().Lists.PluNameList.items.size());
    }
    state.counters["plus"] = double(orvik::jobTables().Lists.PluNameList.items.size());
}
BENCHMARK(BM_OpenAndList)->Unit(benchmark::kMillisecond);

void BM_Merge10kModLines(benchmark::State &state)
{
    BenchJob &j = job();
    jobgen::ModSpec spec;
    spec.lines = 10000;
    const std::string sed = j.edf.substr(0, j.edf.size() - 4) + ".sed";
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(QString::fromStdString(j.edf));
        QFile::copy(QString::fromStdString(j.pristine), QString::fromStdString(j.edf));
        QFile::remove(QString::fromStdString(sed));
        jobgen::GenerateMod(j.mod, j.spec, spec);
        state.ResumeTiming();
        benchmark::DoNotOptimize(orvik::MergeModIntoJob(j.edf, j.mod, sed, 101));
    }
}
BENCHMARK(BM_Merge10kModLines)->Unit(benchmark::kMillisecond);

// The baseline: the system's sort over the same job file.
void BM_PlainSort(benchmark::State &state)
{
    BenchJob &j = job();
    const std::string command = "LC_ALL=C sort --parallel=1 '" + j.pristine + "' > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_PlainSort)->Unit(benchmark::kMillisecond);

// Near-linear check: open-and-list at a tenth of the size.
void BM_OpenAndList10k(benchmark::State &state)
{
    static BenchJob small(10000);
    orvik::JobState &js = orvik::jobState();
    for (auto _ : state) {
        js.ParaPath = small.spec.paraPath;
        js.EdfPath = small.edf;
        loadJobLists();
    }
}
BENCHMARK(BM_OpenAndList10k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
