// The keyboard editors' opening without a window on a job of 100,000 PLUs
// with its keyboard records: options, key names, one pass over the job, the
// sheet, default symbols and the default key tops from the assigned PLUs'
// names; beside a plain read of the same file's lines.

// Before any Qt header: Qt's keyword macros would take the key tables' names.
#include "editors/keyboard/core/keyboardjob.h"

#include "app/core/edffile.h"
#include "app/core/jobopen.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "tools/edfgen.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace {

struct BenchJob {
    QTemporaryDir dir;
    jobgen::EdfSpec spec;
    std::string edf;

    BenchJob(const char* base, int model, int plus)
    {
        spec.paraPath = std::string(ORVIK_SOURCE_DIR) + "/data/para/" + base + ".PAM";
        spec.model = model;
        spec.pluCount = plus;
        spec.recordsPerCode = 60;
        edf = QFile::encodeName(dir.path()).toStdString() + "/job.edf";
        jobgen::GenerateEdf(edf, spec);
    }

    void open() const
    {
        orvik::JobState& js = orvik::jobState();
        js.ParaPath = spec.paraPath;
        js.ModelCode = spec.model;
        js.EdfList = {{edf, {}}};
        js.DeriveJobPaths(edf);
        js.ProgramDir = std::string(ORVIK_SOURCE_DIR) + "/data/";
        orvik::jobTables().Clear();
        orvik::OpenJobTables();
    }
};

void openAs(benchmark::State& state, BenchJob& j, const char* className)
{
    j.open();
    for (auto _ : state) {
        auto job = keyboard::KeyboardJob::ofClass(className);
        keyboard::LayoutBoxes boxes;
        benchmark::DoNotOptimize(job->OpenJob(j.edf, boxes));
        benchmark::DoNotOptimize(job->Records.KeyRecList.lines.size());
    }
}

void BM_ClassicKeyboardOpen100k(benchmark::State& state)
{
    static BenchJob j("ORV101", 101, 100000);
    openAs(state, j, "TEditFlatKey");
}

void BM_LargeKeyboardOpen100k(benchmark::State& state)
{
    static BenchJob j("ORVK203", 203, 100000);
    openAs(state, j, "TEditFlatKeyKelv");
}

// The floor: the same file's lines read once, nothing placed.
void BM_PlainLineRead100k(benchmark::State& state)
{
    static BenchJob j("ORVK203", 203, 100000);
    for (auto _ : state) {
        orvik::EdfLines lines(j.edf);
        benchmark::DoNotOptimize(lines.size());
    }
}

}  // namespace

BENCHMARK(BM_ClassicKeyboardOpen100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeKeyboardOpen100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLineRead100k)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
