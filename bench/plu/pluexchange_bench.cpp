// The PLU exchange with workbooks on a generated large-register job of
// 100,000 PLUs: export of the grid to an .xlsx workbook, import of 100,000
// sheet rows with two paired columns into the job's PLUs and into an empty
// table (every row a new PLU); beside the system's sort of the same job file.
// The import also runs on a job of the kanji model 210 whose names are kanji,
// under windows-1252 and under the double-byte code page 932.

#include "app/core/charconv.h"
#include "app/core/paratable.h"
#include "common/codepage.h"
#include "common/sheet/sheet.h"
#include "editors/plu/core/pluexchange.h"
#include "editors/plu/core/plutable.h"
#include "tools/edfgen.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include <sys/resource.h>
#include <string>

namespace {

constexpr int kPlus = 100000;

struct BenchJob {
    QTemporaryDir dir;
    jobgen::EdfSpec spec;
    std::string edf;
    orvik::CharMaps chars;
    plu::PluContext ctx;

    explicit BenchJob(int model = 203)
    {
        spec.paraPath = std::string(ORVIK_SOURCE_DIR) + (model == 210 ? "/data/para/ORVK210.PAM" : "/data/para/ORVK203.PAM");
        spec.model = model;
        spec.pluCount = kPlus;
        spec.recordsPerCode = 2;
        spec.kanjiNames = model == 210;
        edf = QFile::encodeName(dir.path()).toStdString() + "/job.edf";
        jobgen::GenerateEdf(edf, spec);
        chars.ReadEcrCharFile("", model);
        if (model == 210) {
            // The kanji model's table, as the job's opening loads it (its
            // parameter 1240 and the program's kanji.dat).
            chars.KanjiMode = 1;
            chars.SetKanjiParams("176,177,161,254,188");
            chars.LoadKanjiTable("", ORVIK_SOURCE_DIR "/data/");
        }
        orvik::ParaTable table{};
        orvik::LoadParaTable(spec.paraPath, table);
        orvik::MakePluParaList(table, ctx.Fields);
        ctx.series = plu::Series::Large;
        ctx.Chars = &chars;
        ctx.Capacity = 1000000;
        ctx.NameMarks = true;
        plu::AssignColumns(ctx, {});
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

BenchJob& job()
{
    static BenchJob j;
    return j;
}

BenchJob& kanjiJob()
{
    static BenchJob j(210);
    return j;
}

struct Loaded {
    controls::GridStore store;
    plu::PluTable table;
    explicit Loaded(bool read = true, BenchJob& j = job()) : table(store, j.ctx)
    {
        if (read)
            table.ReadEdf(j.edf);
        for (int c = 1; c < j.ctx.ColumnCount; ++c)
            store.SetCell(c, 0, "Heading " + std::to_string(c));
    }
};

// The system's sort of the job file, timed beside each step in the same run.
double sortSeconds(const BenchJob& j = job())
{
    const std::string command = "LC_ALL=C sort --parallel=1 '" + j.edf + "' > /dev/null";
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        return 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void besideSort(benchmark::State& state, double wall, double sort)
{
    state.counters["sort_s"] = sort / double(state.iterations());
    state.counters["x_sort"] = sort > 0 ? wall / sort : 0;
}

void BM_ExportLarge(benchmark::State& state)
{
    Loaded l;
    double wall = 0, sort = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sort += sortSeconds();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const sheet::SheetStatus s = plu::ExportPlus(l.table, job().path("export.xlsx"));
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!s.ok())
            state.SkipWithError(s.text.c_str());
    }
    besideSort(state, wall, sort);
    state.counters["plus"] = l.table.PluCount();
    state.counters["columns"] = job().ctx.ColumnCount - 1;
    state.counters["bytes"] = double(QFileInfo(job().path("export.xlsx")).size());
}
BENCHMARK(BM_ExportLarge)->Unit(benchmark::kMillisecond)->Iterations(1);

const QString& exportedFile()
{
    static const QString file = [] {
        const QString f = job().path("export.xlsx");
        if (!QFile::exists(f)) {
            Loaded l;
            plu::ExportPlus(l.table, f);
        }
        return f;
    }();
    return file;
}

// The workbook read back whole, every column, as the import's matching reads it.
void BM_ReadBack(benchmark::State& state)
{
    const QString& file = exportedFile();
    for (auto _ : state) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        sheet::SheetTable rows;
        if (!sheet::ReadSheet(file, {}, rows).ok())
            state.SkipWithError("read failed");
        getrusage(RUSAGE_SELF, &after);
        state.counters["rows"] = double(rows.rowCount());
        state.counters["faults"] = double(after.ru_minflt - before.ru_minflt);
    }
}
BENCHMARK(BM_ReadBack)->Unit(benchmark::kMillisecond)->Iterations(1);

// The export read back with the code, the name and the first price paired.
void importBench(benchmark::State& state, bool intoJob)
{
    const QString& file = exportedFile();
    const plu::PluContext& ctx = job().ctx;
    double wall = 0, sort = 0, read = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Loaded l(intoJob);
        sort += sortSeconds();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        sheet::ReadRequest request;
        request.columns = {ctx.ColumnOf('R') - 1, ctx.ColumnOf('N') - 1, ctx.ColumnOf('P') - 1};
        sheet::SheetTable rows;
        if (!sheet::ReadSheet(file, request, rows).ok())
            state.SkipWithError("read failed");
        read += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const plu::ImportReport r =
            plu::ImportPlus(l.table, rows, 0, {{ctx.ColumnOf('N'), 1}, {ctx.ColumnOf('P'), 2}});
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.counters["rows"] = double(r.Rows.size());
        state.counters["added"] = r.Added;
    }
    besideSort(state, wall, sort);
    // The workbook's reading alone; the rest is the import into the table.
    state.counters["read_s"] = read / double(state.iterations());
}

void BM_ImportIntoJob(benchmark::State& state) { importBench(state, true); }
BENCHMARK(BM_ImportIntoJob)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportAllNew(benchmark::State& state) { importBench(state, false); }
BENCHMARK(BM_ImportAllNew)->Unit(benchmark::kMillisecond)->Iterations(1);

// The technician's round trip without an edit: the export read back whole,
// every column paired, imported into the job, and the save's lines built. No
// PLU is marked, so the save appends no line ("saveLines" 0) and the job's
// file stays as it is.
void BM_ImportUneditedEveryColumn(benchmark::State& state)
{
    const QString& file = exportedFile();
    const plu::PluContext& ctx = job().ctx;
    for (auto _ : state) {
        state.PauseTiming();
        Loaded l;
        state.ResumeTiming();
        sheet::SheetTable rows;
        if (!sheet::ReadSheet(file, {}, rows).ok())
            state.SkipWithError("read failed");
        std::vector<plu::ImportPair> pairs;
        for (int c = 1; c < ctx.ColumnCount; ++c)
            if (c != ctx.ColumnOf('R'))
                pairs.push_back({c, c - 1});
        const plu::ImportReport r = plu::ImportPlus(l.table, rows, ctx.ColumnOf('R') - 1, pairs);
        const plu::PluTable::SaveLines save = l.table.BuildSave();
        state.counters["rows"] = double(r.Rows.size());
        state.counters["saveLines"] = double(save.Lines.size());
    }
}
BENCHMARK(BM_ImportUneditedEveryColumn)->Unit(benchmark::kMillisecond)->Iterations(1);

// The import of the kanji job's export with the code, the name and the first
// price paired, under the code page of the argument (932 or 1252): the
// workbook is the export made under the same code page.
void BM_ImportKanji(benchmark::State& state)
{
    const bool kanjiPage = state.range(0) == 932;
    if (!common::SetCodePage(kanjiPage ? QStringLiteral("932") : QStringLiteral("windows-1252"))) {
        state.SkipWithError("code page not available");
        return;
    }
    BenchJob& j = kanjiJob();
    const QString file = j.path(kanjiPage ? "kanji932.xlsx" : "kanji1252.xlsx");
    if (!QFile::exists(file)) {
        Loaded l(true, j);
        plu::ExportPlus(l.table, file);
    }
    const plu::PluContext& ctx = j.ctx;
    double wall = 0, sort = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Loaded l(true, j);
        sort += sortSeconds(j);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        sheet::ReadRequest request;
        request.columns = {ctx.ColumnOf('R') - 1, ctx.ColumnOf('N') - 1, ctx.ColumnOf('P') - 1};
        sheet::SheetTable rows;
        if (!sheet::ReadSheet(file, request, rows).ok())
            state.SkipWithError("read failed");
        const plu::ImportReport r =
            plu::ImportPlus(l.table, rows, 0, {{ctx.ColumnOf('N'), 1}, {ctx.ColumnOf('P'), 2}});
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.counters["rows"] = double(r.Rows.size());
    }
    besideSort(state, wall, sort);
    common::SetCodePage(QStringLiteral("windows-1252"));
}
BENCHMARK(BM_ImportKanji)->ArgName("page")->Arg(1252)->Arg(932)->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline: the system's sort over the same job file.
void BM_PlainSort(benchmark::State& state)
{
    const std::string command = "LC_ALL=C sort --parallel=1 '" + job().edf + "' > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_PlainSort)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
