// The common layer on large inputs: ini lookups in a big settings file, text
// lookups with an override file, and line reading of a large job file.
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/texttable.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

// Measures settings lookups and writes, form text lookups and line reading on files made at run
// time. They all live in one temporary folder, created at the first scratch() call and deleted
// when the program ends. The ini and job files are made once and then reused, because the
// framework may call a benchmark function several times while it settles the iteration count.
// Files are made before the timed loops.
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// An ini file of `sections` sections with 50 keys each.
QString bigIni(int sections)
{
    const QString path = scratch().filePath(QStringLiteral("big%1.ini").arg(sections));
    // The name carries the section count, so each size has its own file. A reused file keeps what
    // BM_IniWriteKey changed in it, which is Key25 of Section100 and not the key that
    // BM_IniReadLastKey asks for.
    if (!QFile::exists(path)) {
        common::LineWriter out;
        for (int s = 0; s < sections; ++s) {
            out.writeLine("[Section" + std::to_string(s) + "]");
            for (int k = 0; k < 50; ++k)
                out.writeLine("Key" + std::to_string(k) + " = value " + std::to_string(s * 50 + k));
            out.writeLine("");
        }
        common::ReplaceFileAtomic(path, out.data());
    }
    return path;
}

void BM_IniReadLastKey(benchmark::State& state)
{
    const int sections = int(state.range(0));
    const QString path = bigIni(sections);
    // The letter case differs from what bigIni wrote, so a hit needs a match that ignores case.
    // With 10 sections the key sought is the last one, holding 9 * 50 + 49 = 499.
    const std::string section = "section" + std::to_string(sections - 1);
    std::string value;
    for (auto _ : state) {
        common::IniReadString(section, "KEY49", "", 256, path, value);
        benchmark::DoNotOptimize(value);
    }
    state.SetLabel(std::to_string(sections * 50) + " keys");
}
BENCHMARK(BM_IniReadLastKey)->Arg(10)->Arg(200);

void BM_IniWriteKey(benchmark::State& state)
{
    const QString path = bigIni(200);
    int n = 0;
    // Counting up makes each value differ from the one written just before it in this loop.
    for (auto _ : state)
        common::IniWriteString("Section100", "Key25", std::to_string(++n), path);
}
BENCHMARK(BM_IniWriteKey);

void BM_FormTextWithOverride(benchmark::State& state)
{
    // A translation file of 1500 lines, looked up as the windows do at creation.
    const QString path = scratch().filePath(QStringLiteral("itext.txt"));
    common::LineWriter out;
    for (int i = 1; i <= 1500; ++i)
        out.writeLine("#10:" + std::to_string(100 + i % 100) + ":" + std::to_string(i) + ":Translated " + std::to_string(i));
    common::ReplaceFileAtomic(path, out.data());
    common::SetProgramFolder(scratch().path());
    int item = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(common::GetFormText(10, 902, 1 + item % 14));
        ++item;
    }
    // The folder setting outlasts this function, so it is cleared for the benchmarks that run
    // later.
    common::SetProgramFolder({});
}
BENCHMARK(BM_FormTextWithOverride);

void BM_ReadJobLines(benchmark::State& state)
{
    // A job file of 100,000 PLU lines.
    const QString path = scratch().filePath(QStringLiteral("job.edf"));
    if (!QFile::exists(path)) {
        common::LineWriter out;
        for (int i = 1; i <= 100000; ++i)
            out.writeLine("0001:\tR" + std::to_string(1000000 + i) + "\tNItem " + std::to_string(i) + "\tP000150\tF01/02/03");
        // Two literals, because the hex escape would otherwise take in the digits that follow.
        out.write("\x1A" "0101");
        common::ReplaceFileAtomic(path, out.data());
    }
    for (auto _ : state) {
        common::LineReader reader(path, common::LineEnd::StopAtCtrlZ);
        std::string line;
        std::size_t count = 0;
        while (reader.readLine(line))
            ++count;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_ReadJobLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
