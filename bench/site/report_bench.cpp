// A 100,000-line PLU report linked against a 100,000-PLU EDF.
#include "comm/site/reportlink.h"
#include "common/filelayer.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

using namespace varrow::site::report;

namespace {

void writeText(const QString &path, const std::string &text) { common::ReplaceFileAtomic(path, text); }

// Writes the whole input of a run into one temporary folder: the parameter file, the site file,
// the EDF under site/ and the report. The path strings point into dir, which removes the folder
// when it is destroyed, so the Fixture must outlive the links that use it.
struct Fixture {
    QTemporaryDir dir;
    std::string site, report, output, para;

    explicit Fixture(int plus)
    {
        const QString root = dir.path();
        QDir().mkpath(root + "/site");
        para = (root + "/p210.par").toStdString();
        writeText(root + "/p210.par", "+5:0,1,0,5,5,0:PLU\r\n@05,D,0,13:9101\r\n");
        writeText(root + "/site.sgp", "[SiteGroup]\r\nSiteCount=1\r\n[Site1]\r\nID=1\r\nPoSNetworkCount=1\r\n"
                                      "[PoSNetwork1-1]\r\nID=1\r\nModel=210\r\nSeparator=$2C\r\nEdfFiles=plu.edf\r\n"
                                      "[ECR1-1-1]\r\nID=1\r\nName=Till\r\n");
        std::string edf, rep = "#1,1,1,1,1,210,\"site.sgp\",\"stamp\",X,5,0\r\n";
        edf.reserve(size_t(plus) * 40);
        rep.reserve(size_t(plus) * 30);
        char line[96];
        // Both files carry n as the same 14 digits, so each report line has a PLU to link to: n =
        // 50 gives 05,00000000000050,1,150.
        for (int n = 1; n <= plus; ++n) {
            std::snprintf(line, sizeof line, "9010:R%014d\tNItem %d\r\n", n, n);
            edf += line;
            std::snprintf(line, sizeof line, "05,%014d,%d,%d\r\n", n, n % 50 + 1, n * 3);
            rep += line;
        }
        writeText(root + "/site/plu.edf", edf);
        writeText(root + "/in.txt", rep);
        site = (root + "/site.sgp").toStdString();
        report = (root + "/in.txt").toStdString();
        output = (root + "/out.txt").toStdString();
    }
};

void BM_LinkPluReport(benchmark::State &state)
{
    Fixture f(int(state.range(0)));
    LinkServices services;
    services.findParaFile = [&f](int) { return f.para; };
    services.tempFolder = f.dir.path().toStdString();
    for (auto _ : state) {
        // Built anew in each pass, so the time covers construction as well as run().
        ReportLink link(f.site, f.output, services);
        benchmark::DoNotOptimize(link.run(f.report));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LinkPluReport)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
