// Partial send data and Update EDF at 100,000 PLU lines, at two sizes each to
// show that the time grows linearly.
#include "app/core/sendselect.h"
#include "app/core/updateedf.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Times MakeSendEdfData and MergeEdfUpdate on PLU lines built by pluLine, whose width argument
// pads the name with backquotes. Each benchmark builds its input before the loop and reports its
// PLU count through SetComplexityN, from which the framework fits a linear curve over both sizes.
// With n = 1234 and width 0 a line holds R1234, "NPLU 1234" and P234.
std::string pluLine(int n, int width)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "9010:R%d\tNPLU %d%s\tP%d\tG1/0/0/0", n, n, std::string(std::size_t(width), '`').c_str(),
                  n % 1000);
    return buf;
}

void MakeSendEdfDataPlus(benchmark::State& state)
{
    const int plus = int(state.range(0));
    std::string edf;
    for (int i = 0; i < 200; ++i)
        edf += "0601:" + std::to_string(i) + "/5\r\n";
    // PLU lines go in from the highest number down, after 200 lines of another code.
    for (int i = plus; i > 0; --i)
        edf += pluLine(i, 0) + "\r\n";
    const orvik::SendSelection plu{{90}, {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(orvik::MakeSendEdfData(edf, plu));
    state.SetComplexityN(plus);
}
BENCHMARK(MakeSendEdfDataPlus)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void UpdateEdfPlus(benchmark::State& state)
{
    const int plus = int(state.range(0));
    // The template has PLUs 1 to 10000 with padded names and an extra X field, so the remaining
    // source PLUs have no counterpart in it.
    std::vector<std::string> templ, source;
    for (int i = 1; i <= 10000; ++i)
        templ.push_back(pluLine(i, 12) + "\tX0");
    templ.push_back("0101:1/F0\tG0");
    for (int i = 1; i <= plus; ++i)
        source.push_back(pluLine(i, 0));
    source.push_back("0101:1/F1");
    for (auto _ : state)
        benchmark::DoNotOptimize(orvik::MergeEdfUpdate(templ, source, false));
    state.SetComplexityN(plus);
}
BENCHMARK(UpdateEdfPlus)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
