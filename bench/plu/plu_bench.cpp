// The PLU table on a generated large-register job of 100,000 PLUs with every
// field: reading, a heading sort, the list filter on and off, adding 10,000,
// deleting 50,000, copying one column onto every PLU and the save's lines;
// beside the system's sort of the same job file and the merge of the saved
// pending edits. The table's memory is reported as a counter.

#include "app/core/charconv.h"
#include "app/core/joblists.h"
#include "app/core/merge.h"
#include "app/core/paratable.h"
#include "common/filelayer.h"
#include "editors/plu/core/plutable.h"
#include "tools/edfgen.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace {

constexpr int kPlus = 100000;

struct BenchJob {
    QTemporaryDir dir;
    jobgen::EdfSpec spec;
    std::string edf;
    orvik::CharMaps chars;
    plu::PluContext ctx;

    BenchJob()
    {
        spec.paraPath = std::string(ORVIK_SOURCE_DIR) + "/data/para/ORVK203.PAM";
        spec.model = 203;
        spec.pluCount = kPlus;
        spec.recordsPerCode = 2;
        edf = QFile::encodeName(dir.path()).toStdString() + "/job.edf";
        jobgen::GenerateEdf(edf, spec);
        chars.ReadEcrCharFile("", 203);
        orvik::ParaTable table{};
        orvik::LoadParaTable(spec.paraPath, table);
        orvik::MakePluParaList(table, ctx.Fields);
        ctx.series = plu::Series::Large;
        ctx.Chars = &chars;
        ctx.Capacity = 1000000;
        ctx.NameMarks = true;
        plu::AssignColumns(ctx, {});
    }
    std::string path(const char *name) const { return QFile::encodeName(dir.path()).toStdString() + "/" + name; }
};

BenchJob &job()
{
    static BenchJob j;
    return j;
}

struct Loaded {
    controls::GridStore store;
    plu::PluTable table;
    Loaded() : table(store, job().ctx) { table.ReadEdf(job().edf); }
};

void BM_Read(benchmark::State &state)
{
    for (auto _ : state) {
        Loaded l;
        state.counters["plus"] = l.table.PluCount();
        state.counters["MB"] = double(l.table.MemoryUsage()) / 1e6;
    }
}
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);

void BM_SortByName(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Loaded l;
        state.ResumeTiming();
        l.table.Sort(job().ctx.ColumnOf('N'), controls::SortSpec{controls::ssNormal, false, true, '.'});
    }
}
BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond);

void BM_FilterOnAndOff(benchmark::State &state)
{
    Loaded l;
    const int col = job().ctx.ColumnOf('L');
    for (auto _ : state) {
        l.table.ApplyFilter([col](const controls::GridStore &s, int r) { return s.Cell(col, r) == "0003"; });
        l.table.ClearFilter();
    }
}
BENCHMARK(BM_FilterOnAndOff)->Unit(benchmark::kMillisecond);

void BM_Add10000(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Loaded l;
        state.ResumeTiming();
        benchmark::DoNotOptimize(l.table.Add("2000001", "2010000", false, 1));
    }
}
BENCHMARK(BM_Add10000)->Unit(benchmark::kMillisecond);

void BM_Delete50000(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Loaded l;
        state.ResumeTiming();
        benchmark::DoNotOptimize(l.table.Delete("1", "500000"));
    }
}
BENCHMARK(BM_Delete50000)->Unit(benchmark::kMillisecond);

void BM_CopyOneColumnOnto100000(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Loaded l;
        std::string pattern(std::size_t(job().ctx.ColumnCount - 1), '1');
        pattern[std::size_t(job().ctx.ColumnOf('H') - 1)] = '2';
        state.ResumeTiming();
        benchmark::DoNotOptimize(l.table.Copy("1", "99999999", "", pattern, 1));
    }
}
BENCHMARK(BM_CopyOneColumnOnto100000)->Unit(benchmark::kMillisecond);

// Seconds the system's sort takes over the job file, measured once: the floor
// the block copy is held against in the same run.
double sortSeconds()
{
    static const double seconds = [] {
        const std::string command = "LC_ALL=C sort --parallel=1 '" + job().edf + "' > /dev/null";
        double best = 1e9;
        for (int i = 0; i < 3; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(std::system(command.c_str()));
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return best;
    }();
    return seconds;
}

// A block copy of the names of the first N PLUs (codes 10, 20, ...) onto new
// consecutive codes from 5000001: N targets made and written. Its time grows
// with N, not N squared; x_sort is its time over the sort of the job file.
void BM_BlockCopyNames(benchmark::State &state)
{
    const int sources = int(state.range(0));
    const std::string last = std::to_string(sources * job().spec.pluStep);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Loaded l;
        std::string pattern(std::size_t(job().ctx.ColumnCount - 1), '1');
        pattern[std::size_t(job().ctx.ColumnOf('N') - 1)] = '2';
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const int written = l.table.Copy("1", last, "5000001", pattern, 1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (written != sources)
            state.SkipWithError("the copy wrote a different number of targets");
    }
    state.counters["sources"] = sources;
    state.counters["x_sort"] = seconds / double(state.iterations()) / sortSeconds();
}
BENCHMARK(BM_BlockCopyNames)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SaveLinesOneRow(benchmark::State &state)
{
    Loaded l;
    for (auto _ : state) {
        l.table.SetEditStatusName(5000);
        const auto save = l.table.BuildSave();
        l.table.CommitSave(save);
    }
}
BENCHMARK(BM_SaveLinesOneRow)->Unit(benchmark::kMillisecond);

// Every row written and appended to a fresh .mod, then (apart) merged.
void BM_SaveLinesAllRows(benchmark::State &state)
{
    Loaded l;
    const std::string mod = job().path("all.mod");
    for (auto _ : state) {
        state.PauseTiming();
        for (int r = 1; r <= l.table.PluCount(); ++r)
            l.table.SetEditStatus(r);
        QFile::remove(QString::fromStdString(mod));
        state.ResumeTiming();
        const auto save = l.table.BuildSave();
        std::string bytes;
        for (std::string_view line : save.Lines)
            bytes.append(line).append("\r\n");
        common::AppendFileBytes(QString::fromStdString(mod), bytes);
        l.table.CommitSave(save);
    }
}
BENCHMARK(BM_SaveLinesAllRows)->Unit(benchmark::kMillisecond);

void BM_MergeSavedMod(benchmark::State &state)
{
    const std::string mod = job().path("all.mod");
    for (auto _ : state) {
        state.PauseTiming();
        const std::string edf = job().path("merge.edf"), sed = job().path("merge.sed"), m = job().path("merge.mod");
        QFile::remove(QString::fromStdString(edf));
        QFile::remove(QString::fromStdString(m));
        QFile::copy(QString::fromStdString(job().edf), QString::fromStdString(edf));
        QFile::copy(QString::fromStdString(mod), QString::fromStdString(m));
        state.ResumeTiming();
        benchmark::DoNotOptimize(orvik::MergeModIntoJob(edf, m, sed, 203));
    }
}
BENCHMARK(BM_MergeSavedMod)->Unit(benchmark::kMillisecond);

// The baseline: the system's sort over the same job file.
void BM_PlainSort(benchmark::State &state)
{
    const std::string command = "LC_ALL=C sort --parallel=1 '" + job().edf + "' > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_PlainSort)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
