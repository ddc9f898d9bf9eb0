// Opening a generated 100,000-PLU job through the job controller: trailer,
// parameter table, PLU field and decimal tables, job lists with the progress
// callback, table-plan fill, Edit menu and tree; then closing it.
#include "app/core/jobstate.h"
#include "app/job/jobcontroller.h"
#include "common/filelayer.h"
#include "common/ui/dialogservice.h"
#include "tools/edfgen.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

// Sets up what an open needs before any timing starts: a window with its widgets, a job controller
// whose hooks answer with fixed values, and a generated EDF in a temporary folder. openJob builds
// one of these per run, then opens and closes that same file on every pass, so generating the file
// is never part of the measured time.
struct Bench {
    QTemporaryDir dir;
    QMainWindow win;
    QMdiArea* area = new QMdiArea;
    QTreeWidget* tree = new QTreeWidget(&win);
    // Declared after the window and folder, so it is destroyed before the widgets it was given and
    // before the folder is removed.
    std::unique_ptr<job::JobController> jobs;
    QString edf;
    int model = 0;
    long progressCalls = 0;

    Bench(int modelCode, const char* paraName, int plus)
    {
        model = modelCode;
        const QString para = QStringLiteral(ORVIK_BIN_DIR "/para/") + QString::fromLatin1(paraName);
        common::SetProgramFolder(dir.path());
        orvik::jobState().PFormCreate(QFile::encodeName(dir.path()).toStdString());
        common::ui::DialogService::setScripted(true);
        // Gives the window ownership of the area, which was created without a parent.
        win.setCentralWidget(area);
        job::JobWidgets w{&win, area, win.menuBar()->addMenu(QStringLiteral("&Edit")), tree};
        jobs = std::make_unique<job::JobController>(w, dir.path());
        job::JobHooks hooks;
        hooks.paraFileName = [para](int) { return para; };
        hooks.modelSelect = [modelCode] { return modelCode; };
        hooks.progress = [this](int, int) { ++progressCalls; };
        jobs->setHooks(hooks);
        jobgen::EdfSpec spec;
        spec.paraPath = QFile::encodeName(para).toStdString();
        spec.model = modelCode;
        spec.pluCount = plus;
        edf = dir.path() + QStringLiteral("/big.edf");
        jobgen::GenerateEdf(QFile::encodeName(edf).toStdString(), spec);
    }
};

void openJob(benchmark::State& state, int model, const char* para)
{
    Bench b(model, para, int(state.range(0)));
    for (auto _ : state) {
        int r = b.jobs->OpenJob(b.edf);
        if (r != 0)
            state.SkipWithError("job did not open");
        state.PauseTiming();
        // Closing is untimed, but it has to happen on each pass so that the next open does not
        // start with this job still open.
        b.jobs->AFile_CloseExecute();
        state.ResumeTiming();
    }
    // The count adds up over all passes, so dividing gives calls per open.
    state.counters["progress_calls"] = double(b.progressCalls) / double(state.iterations());
    // Three passes over 100,000 PLUs count as 300,000 items, making the reported rate PLUs per
    // second.
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_OpenClassicJob(benchmark::State& state) { openJob(state, 101, "ORV101.PAM"); }
void BM_OpenLargeRegisterJob(benchmark::State& state) { openJob(state, 203, "ORVK203.PAM"); }

BENCHMARK(BM_OpenClassicJob)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLargeRegisterJob)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
