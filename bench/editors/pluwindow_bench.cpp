// Edit > PLU on generated jobs of 100,000 PLUs, classic (model 101), large
// register (model 203) and kanji (model 210, kanji names): from the menu
// action to a grid holding every row, beside the system's sort of the same job
// file on one thread. Each run prints processor and wall time; the ratio to
// the sort is a counter. The first paint runs under both code pages (windows-1252 and the
// double-byte 932), and so does the Excel Import of the window's own export.

#include "app/job/jobcontroller.h"
#include "common/filelayer.h"
#include "common/ui/dialogservice.h"
#include "editors/frame/editorframe.h"
#include "editors/frame/sheetexchange.h"
#include "editors/plu/core/pluexchange.h"
#include "editors/plu/pluwindowbase.h"

#include <QAbstractButton>

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>

#include <sys/resource.h>
#include <string>
#include <vector>

#include "benchjob.h"
#include "namepricepairs.h"

namespace {

using benchjob::BenchJob;
using benchjob::OpenJob;

constexpr int kPlus = 100000;

const BenchJob& pluJob(int model)
{
    static BenchJob classic(kPlus, 101);
    static BenchJob large(kPlus, 203);
    if (model == 210) {
        static BenchJob kanji(kPlus, 210, true);
        return kanji;
    }
    return model == 101 ? classic : large;
}

double processSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

long minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

void BM_PluWindowOpen(benchmark::State& state)
{
    const BenchJob& j = pluJob(int(state.range(0)));
    OpenJob job(j);
    job::TActionA* e = job.entry("AEdit_PLU");
    if (!e) {
        state.SkipWithError("no PLU entry");
        return;
    }
    double wall = 0, cpu = 0, faults = 0;
    int rows = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = processSeconds();
        const long f0 = minorFaults();
        e->trigger();
        auto* w = qobject_cast<editors::EditorFrame*>(job.jobs->EditorWindows().value(0));
        while (w && w->DataGrid()->model()->rowCount() < kPlus)
            QCoreApplication::processEvents();
        cpu += processSeconds() - c0;
        faults += double(minorFaults() - f0);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!w) {
            state.SkipWithError("no PLU window");
            return;
        }
        rows = w->DataGrid()->model()->rowCount();
        state.PauseTiming();
        benchjob::closeAll(job);
        state.ResumeTiming();
    }
    const double sort = benchjob::SortSeconds(j.edf);
    const double n = double(state.iterations());
    state.counters["rows"] = rows;
    state.counters["cpu_s"] = cpu / n;
    state.counters["faults"] = faults / n;
    state.counters["sort_s"] = sort;
    state.counters["x_sort"] = sort > 0 ? wall / n / sort : 0;
}
BENCHMARK(BM_PluWindowOpen)->Arg(101)->Arg(203)->Unit(benchmark::kMillisecond)->Iterations(3);

// Sees the first paint of an item view's viewport once its model holds rows.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !painted)
            if (auto* view = qobject_cast<QAbstractItemView*>(obj->parent()))
                if (view->viewport() == obj && view->model() && view->model()->rowCount() > 0 && view->window()->isVisible())
                    painted = true;
        return false;
    }
};

// The job's PLU entry, its main window shown at 1366 x 768 under the run's
// code page (the second argument); null, the run skipped, where either fails.
job::TActionA* shownPluEntry(benchmark::State& state, OpenJob& job)
{
    if (!benchjob::UseCodePage(state, state.range(1)))
        return nullptr;
    job::TActionA* e = job.entry("AEdit_PLU");
    if (!e) {
        state.SkipWithError("no PLU entry");
        return nullptr;
    }
    job.window.resize(1366, 768);
    job.window.show();
    QCoreApplication::processEvents();
    return e;
}

// Edit > PLU in a shown main window of 1366 x 768 to the grid's first paint
// with the job's rows (the pane filled and painted), beside the sort of the
// same job timed in the same run (one thread; x_sort_worst: the slowest
// paint over the sort timed after it). Arguments: the model and the code page.
void BM_PluWindowFirstPaint(benchmark::State& state)
{
    const BenchJob& j = pluJob(int(state.range(0)));
    benchjob::SetIniCodePage(j, state.range(1));
    OpenJob job(j);
    job::TActionA* e = shownPluEntry(state, job);
    if (!e)
        return;
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    double wall = 0, sort = 0, worst = 0;
    int rows = 0;
    for (auto _ : state) {
        watch.painted = false;
        const auto t0 = std::chrono::steady_clock::now();
        e->trigger();
        auto* w = qobject_cast<editors::EditorFrame*>(job.jobs->EditorWindows().value(0));
        while (w && !watch.painted)
            QCoreApplication::processEvents();
        const double painted = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        wall += painted;
        if (!w) {
            state.SkipWithError("no PLU window");
            break;
        }
        rows = w->DataGrid()->model()->rowCount();
        if (rows < kPlus)
            state.SkipWithError("rows missing after the import");
        state.PauseTiming();
        benchjob::closeAll(job);
        const double sorted = benchjob::SortSeconds(j.edf);
        sort += sorted;
        worst = std::max(worst, sorted > 0 ? painted / sorted : 0);
        state.ResumeTiming();
    }
    qApp->removeEventFilter(&watch);
    const double n = double(state.iterations());
    state.counters["rows"] = rows;
    state.counters["sort_s"] = sort / n;
    state.counters["x_sort"] = sort > 0 ? wall / sort : 0;
    state.counters["x_sort_worst"] = worst;
}
BENCHMARK(BM_PluWindowFirstPaint)
    ->ArgNames({"model", "page"})
    ->Args({101, 1252})
    ->Args({101, 932})
    ->Args({203, 1252})
    ->Args({210, 1252})
    ->Args({210, 932})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Excel Import in the PLU window of a shown main window, from the OK of the
// column matching (the PLU code, the name and the first price paired) to the
// grid's first paint after the import, the after-run boxes answered; the
// workbook is the window's own export of the job made under the same code
// page. Each run opens the job's window afresh and the job's sort is timed
// beside it. Arguments: the model and the code page.
void BM_PluWindowImport(benchmark::State& state)
{
    const BenchJob& j = pluJob(int(state.range(0)));
    benchjob::SetIniCodePage(j, state.range(1));
    OpenJob job(j);
    job::TActionA* e = shownPluEntry(state, job);
    if (!e)
        return;
    auto openWindow = [&]() -> editors::PluWindowBase* {
        e->trigger();
        auto* w = qobject_cast<editors::PluWindowBase*>(job.jobs->EditorWindows().value(0));
        while (w && w->DataGrid()->model()->rowCount() < kPlus)
            QCoreApplication::processEvents();
        return w;
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plus%1.xlsx").arg(state.range(1)));
    {
        editors::PluWindowBase* w = openWindow();
        if (!w || !plu::ExportPlus(*w->Table(), file).ok()) {
            state.SkipWithError("no export");
            return;
        }
        benchjob::closeAll(job);
    }
    std::chrono::steady_clock::time_point ok;
    editors::PluWindowBase* current = nullptr;
    editors::ImportMatcher matcher = editors::ColumnMatcher();
    editors::ColumnMatcher() = [&ok, &current](QWidget*, const std::vector<std::string>& sources,
                                               const std::vector<std::string>& targets, int,
                                               const QString&) -> std::optional<std::vector<editors::ColumnPair>> {
        // Each target with the heading its grid column exports under.
        const std::vector<editors::ColumnPair> pairs = NameAndFirstPricePairs(*current->Table(), sources, targets);
        ok = std::chrono::steady_clock::now();
        return pairs;
    };
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    double wall = 0, sort = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        editors::PluWindowBase* w = current = openWindow();
        auto* button = w ? w->findChild<QAbstractButton*>(QStringLiteral("ImportBtn")) : nullptr;
        if (!button) {
            state.SkipWithError("no PLU window or no import button");
            break;
        }
        common::ui::DialogService::queueFileName(file);
        state.ResumeTiming();
        button->click();
        watch.painted = false;
        while (!watch.painted)
            QCoreApplication::processEvents();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - ok).count();
        rows = w->DataGrid()->model()->rowCount();
        if (rows < kPlus)
            state.SkipWithError("rows missing after the import");
        state.PauseTiming();
        benchjob::closeAll(job);
        sort += benchjob::SortSeconds(j.edf);
        state.ResumeTiming();
    }
    qApp->removeEventFilter(&watch);
    editors::ColumnMatcher() = matcher;
    common::ui::DialogService::clearScript();
    const double n = double(state.iterations());
    state.counters["rows"] = rows;
    state.counters["sort_s"] = sort / n;
    state.counters["x_sort"] = sort > 0 ? wall / sort : 0;
}
BENCHMARK(BM_PluWindowImport)
    ->ArgNames({"model", "page"})
    ->Args({203, 1252})
    ->Args({210, 1252})
    ->Args({210, 932})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The large-register PLU window of the 100,000-PLU job shown anew after
// another program added a PLU (and, the next time, took it away again), as
// another window's save shows every window the job: the time of the window's
// ShowJobAsItStands beside the sort of the same job. Argument: 0 with no
// edit held (the job read whole), 1 with one PLU's name typed and not saved
// (the job read whole and the edit laid over it).
void BM_PluKelvShownAnew100k(benchmark::State& state)
{
    const BenchJob& j = pluJob(203);
    OpenJob job(j);
    job::TActionA* e = job.entry("AEdit_PLU");
    if (!e) {
        state.SkipWithError("no PLU entry");
        return;
    }
    e->trigger();
    auto* w = qobject_cast<editors::PluWindowBase*>(job.jobs->EditorWindows().value(0));
    while (w && w->DataGrid()->model()->rowCount() < kPlus)
        QCoreApplication::processEvents();
    if (!w) {
        state.SkipWithError("no PLU window");
        return;
    }
    plu::PluTable& table = *w->Table();
    if (state.range(0) == 1) {
        const int row = table.PluCount() / 2;
        table.SetCell(table.Context().ColumnOf('N'), row, "HELD");
        table.SetEditStatus(row);
    }
    const QString edf = QString::fromStdString(j.edf);
    std::string was, added;
    common::ReadFileBytes(edf, was);
    // A PLU between the first two, its code 5 past the first's.
    const std::size_t first = was.find("\n9010:R");
    const std::size_t end = was.find("\r\n", first + 1);
    std::string line = was.substr(first + 1, end - first - 1);
    line[line.find('\t') - 1] = '5';
    added = was;
    added.insert(end + 2, line + "\r\n");
    double wall = 0, sort = 0;
    bool more = true;
    for (auto _ : state) {
        state.PauseTiming();
        common::ReplaceFileAtomic(edf, more ? added : was);
        more = !more;
        sort += benchjob::SortSeconds(j.edf);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        w->ShowJobAsItStands();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    if (state.range(0) == 1 && !table.HasChanges())
        state.SkipWithError("the edit was lost");
    state.counters["rows"] = table.PluCount();
    state.counters["sort_s"] = sort / double(state.iterations());
    state.counters["x_sort"] = sort > 0 ? wall / sort : 0;
    common::ReplaceFileAtomic(edf, was);
    benchjob::closeAll(job);
}
BENCHMARK(BM_PluKelvShownAnew100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
