// File Save of the large-register PLU window with every PLU renamed, on a
// generated 100,000-PLU job of model 203 that holds a caption line (9011) for
// every PLU and 40 look-up screens of 132 keys whose first 20 keys show the
// items of their look-up PLU: the pending edits alone, the whole save with
// the merge, and the system's sort of the same job file.
#include "app/job/jobcontroller.h"
#include "common/filelayer.h"
#include "editors/plu/plukelvform.h"
#include "editors/plu/pluwindowbase.h"
#include "tools/edfgen.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "benchjob.h"

namespace {

using benchjob::BenchJob;
using benchjob::OpenJob;

constexpr int kScreens = 40, kKeysPerScreen = 132, kItems = 20;

std::string sw4(int v)
{
    char s[8];
    std::snprintf(s, sizeof s, "%02X%02X", v & 0xFF, (v >> 8) & 0xFF);
    return s;
}

std::string caption(const std::string& name) { return name + std::string(16 - std::min<std::size_t>(16, name.size()), '`'); }

struct CaptionJob {
    BenchJob job{100000, 203};
    bool ok = false;

    CaptionJob()
    {
        std::vector<std::string> lines;
        if (!common::ReadTextLines(QFile::decodeName(QByteArray::fromStdString(job.edf)), lines, common::LineEnd::StopAtCtrlZ))
            return;
        std::ofstream out(job.edf, std::ios::binary | std::ios::trunc);
        bool lookUps = false, screens = false;
        for (const std::string& l : lines) {
            const std::string code = l.substr(0, 4);
            if (code == "7004") {
                if (!lookUps)
                    for (int s = 1; s <= kScreens; ++s) {
                        out << "7004:" << s << "/NLOOKUP " << s << "\tF00/\tU";
                        for (int k = 0; k < kItems; ++k)
                            out << jobgen::PluCode(job.spec, (s - 1) * kItems + k + 1) << '/';
                        out << "\r\n";
                    }
                lookUps = true;
                continue;
            }
            if (code == "5114" || code == "5107") {
                if (!screens)
                    for (int n = 1; n <= kScreens * kKeysPerScreen; ++n) {
                        const int k = (n - 1) % kKeysPerScreen;
                        out << "5114:" << n << "/H0000\tV0000\tI44\tW3E\tD0000\r\n";
                        out << "5107:" << n << '/'
                            << (k < kItems ? "OFFE0\tB0000\tC" + sw4(0x1000 + k) + "\tN" + caption("ITEM " + std::to_string(k))
                                           : "O0000\tB0000\tC0000\tN" + caption(""))
                            << (k == kKeysPerScreen - 1 ? "\tF00" : "") << "\r\n";
                    }
                screens = true;
                continue;
            }
            out << l << "\r\n";
        }
        for (long n = 1; n <= job.spec.pluCount; ++n)
            out << "9011:R" << jobgen::PluCode(job.spec, n) << "\tVF800\tWFFFF\tX" << caption("PLU") << "\r\n";
        out << "\x1A" << "0203";
        ok = bool(out) && lookUps && screens;
    }
};

CaptionJob& captionJob()
{
    static CaptionJob j;
    return j;
}

// Arg 0: the pending edits (.mod) alone; Arg 1: File Save, the merge into the
// job file and the send file included.
// Edit > PLU of the open job: its window, or null with the run marked skipped.
template <class W = editors::TEditPluKelvForm> W* openPluWindow(OpenJob& job, benchmark::State& state)
{
    job::TActionA* e = job.entry("AEdit_PLU");
    if (!e) {
        state.SkipWithError("no PLU entry");
        return nullptr;
    }
    job.jobs->ExecuteEntry(e);
    auto* w = qobject_cast<W*>(job.jobs->EditorWindows().empty() ? nullptr : job.jobs->EditorWindows().front());
    if (!w)
        state.SkipWithError("no PLU window");
    return w;
}

void BM_PluKelvCaptionSave100k(benchmark::State& state)
{
    CaptionJob& c = captionJob();
    if (!c.ok) {
        state.SkipWithError("no job");
        return;
    }
    OpenJob job(c.job);
    editors::TEditPluKelvForm* w = openPluWindow(job, state);
    if (!w)
        return;
    const bool merge = state.range(0) != 0;
    const QString edf = QString::fromStdString(c.job.edf);
    const QString mod = QString(edf).replace(QStringLiteral(".edf"), QStringLiteral(".mod"));
    const QString sed = QString(edf).replace(QStringLiteral(".edf"), QStringLiteral(".sed"));
    qint64 modBytes = 0;
    double sort = 0, wall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(mod);
        QFile::remove(sed);
        for (int r = 1; r <= w->Table()->PluCount(); ++r)
            w->Table()->SetEditStatusName(r);
        sort += benchjob::SortSeconds(c.job.edf);
        state.ResumeTiming();
        if (merge) {
            const auto t0 = std::chrono::steady_clock::now();
            job.jobs->File_Save();
            wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        } else {
            w->WriteModData();
            state.PauseTiming();
            modBytes = QFile(mod).size();
            state.ResumeTiming();
        }
    }
    state.counters["rows"] = w->Table()->PluCount();
    state.counters["sort_s"] = sort / double(state.iterations());
    if (merge)
        state.counters["x_sort"] = sort > 0 ? wall / sort : 0;
    if (!merge) {
        state.counters["modMB"] = double(modBytes) / 1e6;
        // The look-up keys written: every screen whole, once.
        std::vector<std::string> lines;
        common::ReadTextLines(mod, lines, common::LineEnd::StopAtCtrlZ);
        long keys = 0, captions = 0;
        for (const std::string& l : lines) {
            keys += l.rfind("5107:", 0) == 0;
            captions += l.rfind("9011:", 0) == 0;
        }
        state.counters["keyLines"] = double(keys);
        state.counters["captionLines"] = double(captions);
    }
    QFile::remove(mod);
    w->close();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_PluKelvCaptionSave100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The baseline: the system's sort over the same job file.
void BM_PluKelvCaptionSort100k(benchmark::State& state)
{
    CaptionJob& c = captionJob();
    const std::string command = "LC_ALL=C sort --parallel=1 '" + c.job.edf + "' > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
    state.counters["MB"] = double(QFile(QString::fromStdString(c.job.edf)).size()) / 1e6;
}
BENCHMARK(BM_PluKelvCaptionSort100k)->Unit(benchmark::kMillisecond);

// File Save in the PLU window of a 100,000-PLU job, from the window's write
// of the pending edits to the send file in place, each beside the one-thread
// sort of the same job timed in the same run ("x_sort": the times over the
// sorts; "x_sort_worst": the slowest save over the sort timed beside it):
//   0: every row changed, nothing waiting to be sent;
//   1: one PLU changed, nothing waiting;
//   2: one PLU changed with three whole imports of the job waiting in the send file;
//   3: every row's price changed, nothing waiting (a price list imported: the
//      job's code and name lists stay as they are).
// Each change in 0-2 is a name typed anew (a value the job does not hold yet:
// a row marked but as the job holds it writes nothing), so that 1 and 2 merge
// a one-line pending file.
void fileSave(benchmark::State& state, const BenchJob& plain, int kind, long page)
{
    benchjob::SetIniCodePage(plain, page);
    OpenJob job(plain);
    if (!benchjob::UseCodePage(state, page))
        return;
    auto* w = openPluWindow<editors::PluWindowBase>(job, state);
    if (!w)
        return;
    const QString edf = QString::fromStdString(plain.edf);
    const QString mod = QString(edf).replace(QStringLiteral(".edf"), QStringLiteral(".mod"));
    const QString sed = QString(edf).replace(QStringLiteral(".edf"), QStringLiteral(".sed"));
    std::string waiting;
    if (kind == 2) {
        std::vector<std::string> lines;
        common::ReadTextLines(edf, lines, common::LineEnd::StopAtCtrlZ);
        for (int i = 0; i < 3; ++i)
            for (const std::string& l : lines)
                if (l.rfind("9010:", 0) == 0)
                    waiting.append(l).append("\r\n");
    }
    double sort = 0, wall = 0, worst = 0;
    const int nameCol = w->Table()->Context().ColumnOf('N');
    const int priceCol = w->Table()->Context().ColumnOf('P');
    int saves = 0;
    qint64 modBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(mod);
        QFile::remove(sed);
        if (!waiting.empty()) {
            // On the disk already, as a send file waiting since earlier saves is.
            common::ReplaceFileAtomic(sed, waiting);
        }
        const std::string typed = "SAVED " + std::to_string(++saves);
        auto change = [&](int r) {
            w->Table()->SetCell(nameCol, r, typed);
            w->Table()->SetEditStatus(r);
        };
        if (kind == 0) {
            for (int r = 1; r <= w->Table()->PluCount(); ++r)
                change(r);
        } else if (kind == 3) {
            // A price other than the last save's, shown as the window shows
            // prices (two decimals, right-aligned in the cell's width).
            for (int r = 1; r <= w->Table()->PluCount(); ++r) {
                const std::size_t width = w->Table()->Store().Cell(priceCol, r).size();
                const int cents = (r * 7 + saves) % 100000 + 1;
                char digits[32];
                std::snprintf(digits, sizeof digits, "%d.%02d", cents / 100, cents % 100);
                std::string price(digits);
                if (price.size() < width)
                    price.insert(0, width - price.size(), ' ');
                w->Table()->SetCell(priceCol, r, price);
                w->Table()->SetEditStatus(r);
            }
        } else {
            change(w->Table()->PluCount() / 2);
        }
        const double sorted = benchjob::SortSeconds(plain.edf);
        sort += sorted;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        job.jobs->File_Save();
        const double saved = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        wall += saved;
        worst = std::max(worst, sorted > 0 ? saved / sorted : 0);
        state.PauseTiming();
        // What the merge took in: the send file past what waited.
        modBytes = QFile(sed).size() - qint64(waiting.size());
        state.ResumeTiming();
    }
    state.counters["rows"] = w->Table()->PluCount();
    state.counters["savedKB"] = double(modBytes) / 1e3;
    state.counters["sedMB"] = double(QFile(sed).size()) / 1e6;
    state.counters["sort_s"] = sort / double(state.iterations());
    state.counters["x_sort"] = sort > 0 ? wall / sort : 0;
    state.counters["x_sort_worst"] = worst;
    QFile::remove(mod);
    QFile::remove(sed);
    w->close();
    QCoreApplication::processEvents();
}
void BM_PluKelvFileSave100k(benchmark::State& state)
{
    static BenchJob plain(100000, 203);
    fileSave(state, plain, int(state.range(0)), 1252);
}
BENCHMARK(BM_PluKelvFileSave100k)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same File Save with every row changed on a 100,000-PLU job of the kanji
// model 210 whose names are kanji, under windows-1252 and under the
// double-byte code page 932.
void BM_PluKanjiFileSave100k(benchmark::State& state)
{
    static BenchJob kanji(100000, 210, true);
    fileSave(state, kanji, 0, state.range(0));
}
BENCHMARK(BM_PluKanjiFileSave100k)->ArgName("page")->Arg(1252)->Arg(932)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same File Save with every row changed in the classic PLU window on a
// 100,000-PLU job of model 101, under both code pages.
void BM_PluClassicFileSave100k(benchmark::State& state)
{
    static BenchJob classic(100000, 101);
    fileSave(state, classic, 0, state.range(0));
}
BENCHMARK(BM_PluClassicFileSave100k)->ArgName("page")->Arg(1252)->Arg(932)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
