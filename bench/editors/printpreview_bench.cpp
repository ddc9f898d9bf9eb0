// File > Print Preview of a PLU window holding 100,000 PLUs (models 101 and 203), in the real main
// window: from the menu action to the preview showing its first page. The
// floor, in the same run, is the grid printer's own work on the same grid:
// counting the pages and drawing the first one.
//
// The accessibility bridge: run the benchmark once as it is and once under a
// session bus with the bridge on and a listener registered, as
// bench/editors/preview_a11y.sh does; the "a11y" counter says which it was.

#include "app/core/jobstate.h"
#include "app/dialogs/printpreviewform.h"
#include "app/mainform.h"
#include "app/job/jobcontroller.h"
#include "common/filelayer.h"
#include "controls/gridprinter.h"
#include "editors/frame/editorframe.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include "benchjob.h"

namespace {

constexpr int kPlus = 100000;

double processSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

void waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void BM_PrintPreviewFromTheMenu(benchmark::State& state)
{
    static benchjob::BenchJob classic(kPlus, 101);
    static benchjob::BenchJob large(kPlus, 203);
    const benchjob::BenchJob& job = state.range(0) == 101 ? classic : large;
    common::SetProgramFolder(job.dir.path());
    orvik::jobState() = orvik::JobState();
    orvik::TMainForm form(job.dir.path());
    form.resize(1600, 1000);
    form.show();
    // A bridge that is on comes up with the first window.
    waitFor([] { return QAccessible::isActive(); }, 2000);
    if (form.jobs()->OpenJob(QString::fromStdString(job.edf)) != 0) {
        state.SkipWithError("the job did not open");
        return;
    }
    QAction* plu = nullptr;
    for (job::TActionA* e : form.jobs()->Entries())
        if (e->SrcName == QLatin1String("AEdit_PLU"))
            plu = e;
    if (!plu) {
        state.SkipWithError("no PLU entry");
        return;
    }
    plu->trigger();
    auto* w = qobject_cast<editors::EditorFrame*>(form.jobs()->EditorWindows().value(0));
    waitFor([&] { return w && w->DataGrid()->model()->rowCount() >= kPlus; }, 60000);
    if (!w) {
        state.SkipWithError("no PLU window");
        return;
    }
    QAction* preview = form.action(QStringLiteral("APrint_Preview"));
    double wall = 0, cpu = 0;
    int pages = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = processSeconds();
        double shown = 0, shownCpu = 0;
        // The preview is modal: it is closed the moment it shows.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<orvik::TPrintPreviewForm*>(QApplication::activeModalWidget());
            if (d && d->isVisible()) {
                shown = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                shownCpu = processSeconds() - c0;
                d->reject();
            }
        });
        poll.start(0);
        preview->trigger();
        poll.stop();
        if (shown == 0) {
            state.SkipWithError("no preview");
            return;
        }
        wall += shown;
        cpu += shownCpu;
        state.SetIterationTime(shown);
        pages = form.gridPrint()->PageCount();
    }
    // The floor: the grid printer alone on the same grid.
    QImage image;
    const auto f0 = std::chrono::steady_clock::now();
    const double fc0 = processSeconds();
    form.gridPrint()->PreviewFirstPage(&image);
    const double floorWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - f0).count();
    const double floorCpu = processSeconds() - fc0;
    const double n = double(state.iterations());
    state.counters["a11y"] = QAccessible::isActive() ? 1 : 0;
    state.counters["pages"] = pages;
    state.counters["cpu_ms"] = cpu / n * 1e3;
    state.counters["floor_ms"] = floorWall * 1e3;
    state.counters["floor_cpu_ms"] = floorCpu * 1e3;
    state.counters["x_floor"] = floorWall > 0 ? wall / n / floorWall : 0;
    state.counters["x_floor_cpu"] = floorCpu > 0 ? cpu / n / floorCpu : 0;
    form.close();
}
BENCHMARK(BM_PrintPreviewFromTheMenu)->Arg(101)->Arg(203)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
