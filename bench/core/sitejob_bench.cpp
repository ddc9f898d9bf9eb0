// A multi-site job of one network with 50 registers from a 100,000-PLU job of the
// large model: the split into the network's and the registers' EDFs (PLUs kept per
// register, or for the whole network), then the site job files of Send EDF All and
// of a partial PLU send for the 50 registers.

#include "app/core/edffile.h"
#include "app/core/sendselect.h"
#include "app/core/siteedf.h"
#include "app/core/sitesend.h"
#include "common/filelayer.h"
#include "tools/edfgen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kRegisters = 50;
constexpr int kPlus = 100000;
constexpr int kModel = 203;

struct BenchSite {
    QTemporaryDir dir;
    std::string sgp, source;
    std::vector<orvik::EdfListEntry> list;

    BenchSite()
    {
        common::SetProgramFolder(dir.path());  // the temporary files of the send
        const std::string base = QFile::encodeName(dir.path()).toStdString();
        sgp = base + "/shop.sgp";
        source = base + "/source.edf";
        jobgen::EdfSpec spec;
        spec.paraPath = std::string(ORVIK_SOURCE_DIR) + "/data/para/ORVK203.PAM";
        spec.model = kModel;
        spec.pluCount = kPlus;
        jobgen::GenerateEdf(source, spec);
        orvik::SiteNetwork net;
        net.siteId = 1;
        net.netId = 1;
        net.model = kModel;
        net.ecrCount = kRegisters;
        for (int r = 1; r <= kRegisters; ++r)
            net.ecrNames.push_back("ECR" + std::to_string(r));
        list = orvik::BuildSiteEdfList(net, "All ECR");
        orvik::PrefixJobFolder(sgp, list);
    }
    ~BenchSite() { common::SetProgramFolder(QString()); }

    // Removes the send's temporary files (copies and job file).
    void clearTemp() const
    {
        QDir d(dir.path());
        for (const QString& name : d.entryList({QStringLiteral("~zelm*")}, QDir::Files | QDir::Hidden))
            d.remove(name);
    }
    std::string jobFile() const { return QFile::encodeName(common::MakeTempFile()).toStdString(); }
};

// The per-register codes: the PLUs (arg 1) or the clerks only (arg 0, PLUs in the network's EDF).
std::vector<std::string> perEcr(int64_t plusPerRegister)
{
    return plusPerRegister ? std::vector<std::string>{"9010", "7001"} : std::vector<std::string>{"7001"};
}

void SiteSplitEdf(benchmark::State& state)
{
    BenchSite site;
    const std::vector<std::string> codes = perEcr(state.range(0));
    for (auto _ : state)
        orvik::SplitEdfFiles(site.sgp, site.source, kModel, codes, site.list);
    state.SetLabel(state.range(0) ? "PLUs per register" : "PLUs on the network");
}
BENCHMARK(SiteSplitEdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void SiteSendEdfAllPrepare(benchmark::State& state)
{
    BenchSite site;
    orvik::SplitEdfFiles(site.sgp, site.source, kModel, perEcr(state.range(0)), site.list);
    const std::vector<std::string> skip = {"0101", "0102", "0103", "0104"};
    size_t lines = 0;
    for (auto _ : state) {
        const std::string jobFile = site.jobFile();
        lines = orvik::WriteEdfAllList(site.list, skip, jobFile).size();
        state.PauseTiming();
        site.clearTemp();
        state.ResumeTiming();
    }
    state.counters["job_lines"] = double(lines);
    state.SetLabel(state.range(0) ? "PLUs per register" : "PLUs on the network");
}
BENCHMARK(SiteSendEdfAllPrepare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Seconds `cp` takes to copy the files into a folder of their own: the floor of
// writing the same bytes to the same number of files.
double cpSeconds(const std::set<std::string>& files, const QString& folder, double& megabytes)
{
    QDir().mkpath(folder);
    std::string command = "cp";
    megabytes = 0;
    for (const std::string& f : files) {
        command += " '" + f + "'";
        megabytes += double(QFileInfo(QString::fromStdString(f)).size()) / 1e6;
    }
    command += " '" + QFile::encodeName(folder).toStdString() + "/'";
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(std::system(command.c_str()));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    QDir(folder).removeRecursively();
    return seconds;
}

void SitePartialPluPrepare(benchmark::State& state)
{
    BenchSite site;
    orvik::SplitEdfFiles(site.sgp, site.source, kModel, perEcr(state.range(0)), site.list);
    const orvik::SendSelection plu{{90}, {}};
    size_t lines = 0;
    double seconds = 0, floor = 0, megabytes = 0;
    for (auto _ : state) {
        const std::string jobFile = site.jobFile();
        const auto t0 = std::chrono::steady_clock::now();
        const std::set<std::string> written = orvik::WritePartialSendList(site.list, plu, jobFile);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        lines = written.size();
        state.PauseTiming();
        floor += cpSeconds(written, site.dir.path() + QStringLiteral("/cp"), megabytes);
        site.clearTemp();
        state.ResumeTiming();
    }
    state.counters["job_lines"] = double(lines);
    state.counters["MB"] = megabytes;
    state.counters["cp_s"] = floor / double(state.iterations());
    state.counters["x_cp"] = seconds / floor;
    state.SetLabel(state.range(0) ? "PLUs per register" : "PLUs on the network");
}
BENCHMARK(SitePartialPluPrepare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
