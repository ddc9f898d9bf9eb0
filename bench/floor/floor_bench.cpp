// The core paths against the system's sort of the same file, in one run:
//  - the merge of a 10,000-line pending-edit file (5,000 changes, 4,000 new
//    PLUs, 1,000 deletions) into a 100,000-PLU job, as the whole "jobtool
//    merge" process (its fsyncs included);
//  - the same merge on jobs that hold one key on many lines (40,000 and
//    80,000 lines), whose time should double, not quadruple;
//  - the conversion export on a 100,000-PLU large-register job, called once
//    from a plain C host that has no application, and from a host that has
//    its application and window already (as orvik calls it).
// Each case is timed as the median of several runs; the closing table gives
// the ratios to the sort and checksums of every output, to compare runs.
#include "tools/edfgen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

const std::string kBin = ORVIK_BIN_DIR;
const std::string kBench = std::string(ORVIK_BIN_DIR) + "/../bench";

std::string readAll(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

void writeAll(const std::string &path, const std::string &bytes)
{
    QFile::remove(QString::fromStdString(path));
    QFile f(QString::fromStdString(path));
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes.data(), qint64(bytes.size()));
}

// FNV-1a over a file's bytes ("missing" when there is none).
std::string checksum(const std::string &path)
{
    if (!QFile::exists(QString::fromStdString(path)))
        return "missing";
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : readAll(path))
        h = (h ^ c) * 1099511628211ull;
    char out[20];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// Processor seconds (user and system) of the last process runProcess ran.
double lastCpuSeconds = 0;

// Runs a program to its end; the whole process's seconds (-1 on failure).
double runProcess(const std::vector<std::string> &args, const std::string &stdoutFile = "/dev/null")
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    lastCpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

struct Data {
    QTemporaryDir dir;
    std::string base;
    std::string classicEdf, classicMod, largeEdf, settings;
    std::map<int, std::pair<std::string, std::string>> repeated;   // lines -> EDF, .mod bytes

    std::string path(const std::string &name) const { return base + "/" + name; }

    Data()
    {
        base = QFile::encodeName(dir.path()).toStdString();
        jobgen::EdfSpec classic;
        classic.paraPath = kBin + "/para/ORV101.PAM";
        classic.model = 101;
        classic.pluCount = 100000;
        jobgen::GenerateEdf(path("classic.pristine"), classic);
        jobgen::ModSpec mod;
        mod.lines = 10000;
        mod.replacePercent = 50;
        mod.insertPercent = 40;
        jobgen::GenerateMod(path("classic.modpristine"), classic, mod);
        classicEdf = readAll(path("classic.pristine"));
        classicMod = readAll(path("classic.modpristine"));

        jobgen::EdfSpec large;
        large.paraPath = kBin + "/para/ORVK203.PAM";
        large.model = 203;
        large.pluCount = 100000;
        jobgen::GenerateEdf(path("large.edf"), large);
        settings = path("settings.pnt");
        writeAll(settings, "[Ports]\r\nFTP=0\r\nPCServer=0\r\n");

        for (int lines : {40000, 80000}) {
            // One record line repeated (a hand-edited or concatenated job) and a
            // pending-edit file that changes and deletes that key again and again.
            std::string edf, pending;
            for (int i = 0; i < lines / 2; ++i)
                edf += "0101:1/" + std::to_string(i % 100) + "\r\n";
            for (int i = 0; i < lines / 2; ++i)
                edf += "9001:R000010\tNPLU " + std::to_string(i % 100) + "\r\n";
            edf += "\x1a" "0101";
            for (int i = 0; i < lines / 4; ++i) {
                pending += "0101:1/" + std::to_string(i % 7) + "\r\n";
                pending += (i % 2) ? "9001:V000010\r\n" : "9001:R000010\tNNEW " + std::to_string(i) + "\r\n";
            }
            repeated[lines] = {edf, pending};
        }
    }
};

Data &data()
{
    static Data d;
    return d;
}

std::map<std::string, std::string> &checksums()
{
    static std::map<std::string, std::string> sums;
    return sums;
}

void sortCase(benchmark::State &state, const std::string &file)
{
    for (auto _ : state) {
        const double s = runProcess({"/usr/bin/env", "LC_ALL=C", "sort", "--parallel=1", file, "-o", data().path("sorted.out")});
        if (s < 0)
            state.SkipWithError("sort failed");
        state.SetIterationTime(s);
        state.counters["cpu_ms"] = lastCpuSeconds * 1e3;
    }
}

void mergeCase(benchmark::State &state, const std::string &edf, const std::string &mod, const std::string &name)
{
    Data &d = data();
    const std::string job = d.path(name + ".edf"), pending = d.path(name + ".mod"), sed = d.path(name + ".sed");
    for (auto _ : state) {
        writeAll(job, edf);
        writeAll(pending, mod);
        QFile::remove(QString::fromStdString(sed));
        const double s = runProcess({kBin + "/jobtool", "merge", job, pending, sed});
        if (s < 0)
            state.SkipWithError("merge failed");
        state.SetIterationTime(s);
        state.counters["cpu_ms"] = lastCpuSeconds * 1e3;
    }
    checksums()[name + ".edf"] = checksum(job);
    checksums()[name + ".sed"] = checksum(sed);
    checksums()[name + ".~ed"] = checksum(d.path(name + ".~ed"));
}

// The export's call as the host timed it.
void convertCase(benchmark::State &state, const std::string &host, const std::string &name)
{
    Data &d = data();
    const std::string send = d.path(name + ".snd"), sub = d.path(name + ".lst");
    for (auto _ : state) {
        for (const std::string &f : {send, sub, d.path(name + "d.lst")})
            QFile::remove(QString::fromStdString(f));
        const std::string out = d.path(name + ".time");
        if (runProcess({kBench + "/" + host, "203", d.path("large.edf"), send, sub, d.settings}, out) < 0) {
            state.SkipWithError("conversion failed");
            break;
        }
        state.SetIterationTime(std::atof(readAll(out).substr(readAll(out).find(' ') + 1).c_str()));
        state.counters["cpu_ms"] = lastCpuSeconds * 1e3;
    }
    checksums()[name + ".lst"] = checksum(sub);
    checksums()[name + "d.lst"] = checksum(d.path(name + "d.lst"));
}

void BM_SortClassic(benchmark::State &state) { sortCase(state, data().path("classic.pristine")); }
void BM_MergeProcess(benchmark::State &state) { mergeCase(state, data().classicEdf, data().classicMod, "classic"); }
void BM_SortLarge(benchmark::State &state) { sortCase(state, data().path("large.edf")); }
void BM_ConvertPlainHost(benchmark::State &state) { convertCase(state, "convhost", "plain"); }
void BM_ConvertAppHost(benchmark::State &state) { convertCase(state, "convapphost", "app"); }
void BM_MergeRepeated(benchmark::State &state)
{
    const auto &job = data().repeated[int(state.range(0))];
    mergeCase(state, job.first, job.second, "repeated" + std::to_string(state.range(0)));
}

constexpr int kRuns = 7;

BENCHMARK(BM_SortClassic)->UseManualTime()->Iterations(1)->Repetitions(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeProcess)->UseManualTime()->Iterations(1)->Repetitions(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortLarge)->UseManualTime()->Iterations(1)->Repetitions(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertPlainHost)->UseManualTime()->Iterations(1)->Repetitions(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertAppHost)->UseManualTime()->Iterations(1)->Repetitions(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeRepeated)->Arg(40000)->Arg(80000)->UseManualTime()->Iterations(1)->Repetitions(kRuns)
    ->Unit(benchmark::kMillisecond);

// Keeps the medians for the closing table.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                const std::string name = run.run_name.function_name
                    + (run.run_name.args.empty() ? std::string() : "/" + run.run_name.args);
                medians[name] = run.GetAdjustedRealTime();
                const auto cpu = run.counters.find("cpu_ms");
                if (cpu != run.counters.end())
                    cpuMedians[name] = cpu->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
    std::map<std::string, double> cpuMedians;   // whole process, user and system
};

// The wall-time ratio, and the processor-time ratio of the whole processes,
// which a loaded machine changes less; the limit is judged on the latter
// where both sides have it.
void printRatio(const MedianReporter &r, const char *what, const std::string &a, const std::string &b, double limit)
{
    const auto ia = r.medians.find(a), ib = r.medians.find(b);
    if (ia == r.medians.end() || ib == r.medians.end() || ib->second <= 0)
        return;
    const double ratio = ia->second / ib->second;
    const auto ca = r.cpuMedians.find(a), cb = r.cpuMedians.find(b);
    const bool haveCpu = ca != r.cpuMedians.end() && cb != r.cpuMedians.end() && cb->second > 0;
    const double cpuRatio = haveCpu ? ca->second / cb->second : ratio;
    std::printf("%-44s %8.1f ms / %8.1f ms = %5.2f  (wall)\n", what, ia->second, ib->second, ratio);
    if (haveCpu)
        std::printf("%-44s %8.1f ms / %8.1f ms = %5.2f  (processor time of the whole processes)\n", "", ca->second,
                    cb->second, cpuRatio);
    std::printf("%-44s at most %.1f: %s\n", "", limit, cpuRatio <= limit ? "yes" : "NO");
}

} // namespace

int main(int argc, char **argv)
{
    // The library's dialog needs a platform; without a display it draws offscreen.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A loaded machine stretches wall-clock times; the processor times beside
    // them change less.
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("\nLoad average at the end: %.1f %.1f %.1f (%ld processors)\n", load[0], load[1], load[2],
                    sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("\nMedians against LC_ALL=C sort --parallel=1 of the same file:\n");
    printRatio(reporter, "jobtool merge / sort (classic job)", "BM_MergeProcess", "BM_SortClassic", 1.5);
    printRatio(reporter, "export, plain host / sort (large job)", "BM_ConvertPlainHost", "BM_SortLarge", 1.0);
    printRatio(reporter, "export, host with application / sort", "BM_ConvertAppHost", "BM_SortLarge", 1.0);
    printRatio(reporter, "repeated keys: merge of 80,000 / 40,000", "BM_MergeRepeated/80000", "BM_MergeRepeated/40000",
               2.5);
    std::printf("\nChecksums of the outputs:\n");
    for (const auto &[name, sum] : checksums())
        std::printf("  %-18s %s\n", name.c_str(), sum.c_str());
    benchmark::Shutdown();
    return 0;
}
