// The touch-screen editor window on a generated large-register job of
// 100,000 PLUs: the REG window opened with its key-image window and closed,
// a full redraw of its 11 x 12 canvas, and its key-name grid's PLU list, a
// group filter and a letter search from the top to the last row.

#include "app/core/jobstate.h"
#include "app/job/jobcontroller.h"
#include "common/filelayer.h"
#include "common/ui/dialogservice.h"
#include "editors/editors.h"
#include "editors/keyboard/keyimageform.h"
#include "editors/touch/touchform.h"
#include "app/core/jobtables.h"
#include "controls/stringgridex.h"
#include "tools/edfgen.h"

#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

struct BenchJob {
    QTemporaryDir dir;
    jobgen::EdfSpec spec;
    std::string edf;

    explicit BenchJob(int plus)
    {
        spec.paraPath = std::string(ORVIK_SOURCE_DIR) + "/data/para/ORVK203.PAM";
        spec.model = 203;
        spec.pluCount = plus;
        edf = QFile::encodeName(dir.path()).toStdString() + "/job.edf";
        jobgen::GenerateEdf(edf, spec);
    }
};

struct OpenJob {
    QMainWindow window;
    QMdiArea *area = new QMdiArea;
    std::unique_ptr<job::JobController> jobs;
    int result = -1;

    explicit OpenJob(const BenchJob &j)
    {
        editors::RegisterEditors();
        window.setCentralWidget(area);
        QMenu *menu = window.menuBar()->addMenu(QStringLiteral("&Edit"));
        common::SetProgramFolder(j.dir.path());
        orvik::jobState().PFormCreate(QFile::encodeName(j.dir.path()).toStdString());
        job::JobWidgets w;
        w.mainWindow = &window;
        w.mdiArea = area;
        w.editMenu = menu;
        w.editTree = new QTreeWidget(&window);
        jobs = std::make_unique<job::JobController>(w, j.dir.path());
        job::JobHooks hooks;
        const QString para = QString::fromStdString(j.spec.paraPath);
        hooks.paraFileName = [para](int) { return para; };
        hooks.initDataFileName = [](int) { return QString(); };
        jobs->setHooks(hooks);
        window.resize(1200, 900);
        window.show();
        result = jobs->OpenJob(QString::fromStdString(j.edf));
    }
    job::TActionA *entry(const char *templ) const
    {
        for (job::TActionA *e : jobs->Entries())
            if (e->SrcName == QLatin1String(templ))
                return e;
        return nullptr;
    }
    touch::TEditTouchTovelForm *touchWindow() const
    {
        for (job::EditorBase *w : jobs->EditorWindows())
            if (auto *t = qobject_cast<touch::TEditTouchTovelForm *>(w))
                return t;
        return nullptr;
    }
};

void BM_TouchRegWindow100k(benchmark::State &state)
{
    static BenchJob j(100000);
    OpenJob job(j);
    job::TActionA *e = job.entry("AEdit_TouchREG");
    if (!e) {
        state.SkipWithError(("no REG touch entry, open: " + std::to_string(job.result)).c_str());
        return;
    }
    for (auto _ : state) {
        job.jobs->ExecuteEntry(e);
        touch::TEditTouchTovelForm *f = job.touchWindow();
        if (!f) {
            state.SkipWithError("the REG window did not open");
            return;
        }
        f->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (job.touchWindow()) {
            state.SkipWithError(("the REG window stays open, modified " + std::to_string(f->State().Modified) + " keyrec " + std::to_string(f->State().KeyLineCount)).c_str());
            return;
        }
    }
}
BENCHMARK(BM_TouchRegWindow100k)->Unit(benchmark::kMillisecond);

// Every key of the 11 x 12 order-taker REG screen painted at 900 x 900.
void BM_TouchCanvasRedraw11x12(benchmark::State &state)
{
    static BenchJob j(1000);
    OpenJob job(j);
    job::TActionA *e = job.entry("AEdit_TouchREG");
    if (e)
        job.jobs->ExecuteEntry(e);
    touch::TEditTouchTovelForm *f = job.touchWindow();
    if (!f || f->State().Cols != 11 || f->State().Rows != 12) {
        state.SkipWithError("no 11 x 12 REG window");
        return;
    }
    // A full screen of 1 x 1 keys with captions and colours (the generated
    // job holds no screen records).
    touch::TouchEditorState &st = f->State();
    const int n = st.FuncBtnList.BtnDataCount();
    if (n == 0) {
        state.SkipWithError("no function keys");
        return;
    }
    for (int c = 1; c <= 11; ++c)
        for (int r = 1; r <= 12; ++r) {
            const int i = ((c - 1) * 12 + r - 1) % n;
            touch::TBtnData *b = st.FuncBtnList.BtnDataItem(i);
            if (b->Caption.empty())
                b->Caption = "KEY " + std::to_string(i);
            b->BackColor = 0x800000u + uint32_t(i * 37 % 256);
            b->FontColor = 0xFFFFFF;
            st.Cell(c, r) = {b->Code, 0x11};
        }
    f->KeyImgReSize(900, 900);
    int keys = 0;
    for (int c = 1; c <= 11; ++c)
        for (int r = 1; r <= 12; ++r)
            keys += touch::IsKeySize(f->State().Cell(c, r).SizeCode) ? 1 : 0;
    state.counters["keys"] = keys;
    QImage canvas(f->Scale().clientWidth(), f->Scale().clientHeight(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&canvas);
        f->PaintKeyImage(p, canvas.rect());
    }
    f->close();
}
BENCHMARK(BM_TouchCanvasRedraw11x12)->Unit(benchmark::kMillisecond);

// The REG window of the 100,000-PLU job with its PLU list on the key-name
// grid; the last PLU's name begins with "Z" (every other one with "I").
struct PluListWindow {
    OpenJob job;
    touch::TEditTouchTovelForm *f = nullptr;
    controls::TStringGridEx *grid = nullptr;

    explicit PluListWindow(const BenchJob &j) : job(j)
    {
        auto &names = orvik::jobTables().Lists.PluNameList.items;
        if (!names.empty())
            names.back() = "ZUCCHINI";
        if (job::TActionA *e = job.entry("AEdit_TouchREG"))
            job.jobs->ExecuteEntry(e);
        f = job.touchWindow();
        if (f)
            grid = f->findChild<controls::TStringGridEx *>(QStringLiteral("KeyNameGrid"));
    }
    ~PluListWindow()
    {
        if (f)
            f->close();
    }
};

// The PLU list switched on: every PLU of the job written into the grid's row
// store, the view reset, the columns sized; then one paint of the grid.
void BM_TouchPluList100k(benchmark::State &state)
{
    static BenchJob j(100000);
    PluListWindow w(j);
    if (!w.grid) {
        state.SkipWithError("no REG window");
        return;
    }
    for (auto _ : state) {
        w.f->PluListBtnClick();
        w.grid->repaint();
        state.PauseTiming();
        state.counters["rows"] = w.grid->RowCount() - 1;
        w.f->PluListBtnClick();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TouchPluList100k)->Unit(benchmark::kMillisecond);

// "Show PLUs with" group 1 (10,000 of the 100,000 PLUs) applied to the PLU list.
void BM_TouchPluGroupFilter100k(benchmark::State &state)
{
    static BenchJob j(100000);
    PluListWindow w(j);
    if (!w.grid) {
        state.SkipWithError("no REG window");
        return;
    }
    // The generator writes group n mod 10 in a 4-digit field, read at its width.
    const auto &groups = w.f->State().PluGroupList;
    if (std::count(groups.begin(), groups.end(), "0001") != 10000) {
        state.SkipWithError("the job's groups are not read as the generator wrote them");
        return;
    }
    w.f->PluListBtnClick();
    auto *setBox = w.f->findChild<QCheckBox *>(QStringLiteral("SetBox"));
    setBox->setChecked(true);
    w.f->SetBoxClick();
    for (auto _ : state) {
        w.f->GroupCbChange();
        w.grid->repaint();
    }
    state.counters["rows"] = w.grid->RowCount() - 1;
}
BENCHMARK(BM_TouchPluGroupFilter100k)->Unit(benchmark::kMillisecond);

// A letter typed on the first row of the full PLU list finds the only name
// beginning with it in the last row (a pass over all 100,000 rows), moves the
// grid there and scrolls it into view.
void BM_TouchPluLetterSearch100k(benchmark::State &state)
{
    static BenchJob j(100000);
    PluListWindow w(j);
    if (!w.grid) {
        state.SkipWithError("no REG window");
        return;
    }
    w.f->PluListBtnClick();
    const int last = w.grid->RowCount() - 1;
    for (auto _ : state) {
        state.PauseTiming();
        w.grid->FocusCell(0, 1);
        state.ResumeTiming();
        w.f->KeyNameGridKeyDown(Qt::Key_Z, Qt::NoModifier);
        w.grid->repaint();
        if (w.grid->Row() != last) {
            state.SkipWithError("the search did not reach the last row");
            return;
        }
    }
    state.counters["rows"] = last;
}
BENCHMARK(BM_TouchPluLetterSearch100k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    common::ui::DialogService::setScripted(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
