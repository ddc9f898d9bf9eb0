// Editor windows on generated jobs of 100,000 PLUs: the recyclable-PLU
// window opened and closed (its read stops at the end of the 7003 block,
// before the PLUs), the table plan (which reads the whole file), against a
// plain sort of the same job file.

// The key core comes first: its symbol lines have a member Qt's keywords hide.
#include "editors/keyboard/core/keyboardjob.h"

#include "app/core/jobstate.h"
#include "editors/keyboard/keyform.h"
#include "app/job/jobcontroller.h"
#include "common/filelayer.h"
#include "common/ui/dialogservice.h"
#include "editors/editors.h"
#include "editors/frame/editorframe.h"
#include "editors/masters/customerform.h"
#include "common/sheet/sheet.h"
#include "editors/plu/plukelvform.h"
#include "editors/tables/lookupform.h"
#include "app/core/combopattern.h"
#include "app/core/joblists.h"
#include "app/core/jobtables.h"
#include "app/dialogs/pickupform.h"
#include "editors/touch/gbuttonform.h"
#include "controls/stringgridex.h"
#include "tools/edfgen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QRadioButton>
#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QFile>
#include <QMainWindow>
#include <QPrinter>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "benchjob.h"

namespace {

using benchjob::BenchJob;
using benchjob::OpenJob;
using benchjob::closeAll;

void BM_RPluWindow100k(benchmark::State& state)
{
    static BenchJob j(100000);
    OpenJob job(j);
    benchjob::openAndClose(state, job, "AEdit_RPlu");
}
BENCHMARK(BM_RPluWindow100k)->Unit(benchmark::kMillisecond);

// The table plan of a large-register job of 100,000 PLUs: the whole file is
// read once for the location names and the 616 table-plan lines.
void BM_TablePlanWindow100k(benchmark::State& state)
{
    static BenchJob j(100000, 203);
    OpenJob job(j);
    benchjob::openAndClose(state, job, "AEdit_TablePlan");
}
BENCHMARK(BM_TablePlanWindow100k)->Unit(benchmark::kMillisecond);

// The keyboard editor with its key-image window on 100,000-PLU jobs: the
// classic flat keyboard and the large register's.
void keyWindow(benchmark::State& state, const BenchJob& j)
{
    OpenJob job(j);
    job::TActionA* e = job.entry("AEdit_FlatKey");
    if (!e) {
        state.SkipWithError(("no flat-key entry, open: " + std::to_string(job.result)).c_str());
        return;
    }
    for (auto _ : state) {
        job.jobs->ExecuteEntry(e);
        for (QMdiSubWindow* s : job.area->subWindowList())
            if (s->widget() && s->widget()->objectName() != QLatin1String("TEditKeyImageForm"))
                s->close();
        QCoreApplication::processEvents();
    }
}
void BM_ClassicKeyWindow100k(benchmark::State& state)
{
    static BenchJob j(100000, 101);
    keyWindow(state, j);
}
BENCHMARK(BM_ClassicKeyWindow100k)->Unit(benchmark::kMillisecond);
void BM_LargeKeyWindow100k(benchmark::State& state)
{
    static BenchJob j(100000, 220);
    keyWindow(state, j);
}
BENCHMARK(BM_LargeKeyWindow100k)->Unit(benchmark::kMillisecond);

// The keyboard editor's key name grid on 100,000 PLUs: the PLU list opened
// (and closed again), and a group filter applied to it.
void BM_KeyPluList100k(benchmark::State& state)
{
    static BenchJob j(100000, 101);
    OpenJob job(j);
    job::TActionA* e = job.entry("AEdit_FlatKey");
    if (!e) {
        state.SkipWithError("no flat-key entry");
        return;
    }
    job.jobs->ExecuteEntry(e);
    keyboard::TEditKeyForm* w = nullptr;
    for (QMdiSubWindow* s : job.area->subWindowList())
        if (auto* k = qobject_cast<keyboard::TEditKeyForm*>(s->widget()))
            w = k;
    if (!w) {
        state.SkipWithError("no keyboard editor");
        return;
    }
    const bool filter = state.range(0) != 0;
    int rows = 0;
    for (auto _ : state) {
        w->PluListBtnClick();
        if (filter) {
            w->findChild<QCheckBox*>(QStringLiteral("SetBox"))->setChecked(true);
            w->SetBoxClick();
        }
        rows = w->findChild<controls::TStringGridEx*>(QStringLiteral("KeyNameGrid"))->RowCount();
        w->PluListBtnClick();
    }
    state.counters["rows"] = rows;
    w->Job().Modified = false;
    w->close();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_KeyPluList100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The large register's 19 x 11 flat key sheet with its key tops and symbols
// spooled to a PDF (the waits between keys left out).
void BM_KeySheetPrintPdf(benchmark::State& state)
{
    static BenchJob j(1000, 220);
    OpenJob job(j);
    job::TActionA* e = job.entry("AEdit_FlatKey");
    if (!e) {
        state.SkipWithError("no flat-key entry");
        return;
    }
    job.jobs->ExecuteEntry(e);
    keyboard::TEditKeyForm* w = nullptr;
    for (QMdiSubWindow* s : job.area->subWindowList())
        if (auto* k = qobject_cast<keyboard::TEditKeyForm*>(s->widget()))
            w = k;
    if (!w) {
        state.SkipWithError("no keyboard editor");
        return;
    }
    w->findChild<QCheckBox*>(QStringLiteral("PrSyChBx"))->setChecked(true);
    static int waits = 0;
    keyboard::TEditKeyForm::PrintWait() = [](unsigned) { ++waits; };
    const QString pdf = j.dir.path() + QStringLiteral("/keys.pdf");
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A3));
        printer.setPageOrientation(QPageLayout::Landscape);
        w->MakePrintData(printer, 1);
    }
    state.counters["bytes"] = double(QFile(pdf).size());
    state.counters["keys"] = double(waits) / double(state.iterations());
    w->Job().Modified = false;
    w->close();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_KeySheetPrintPdf)->Unit(benchmark::kMillisecond);

// The large-register PLU window on 100,000 PLUs of model 203: opened and
// closed, and File Save with one changed row and with every row changed
// (the .mod written, before the merge), beside the system's sort of the same
// job file.
const BenchJob& kelvJob()
{
    static BenchJob j(100000, 203);
    return j;
}

void BM_PluKelvWindow100k(benchmark::State& state)
{
    OpenJob job(kelvJob());
    benchjob::openAndClose(state, job, "AEdit_PLU");
}
BENCHMARK(BM_PluKelvWindow100k)->Unit(benchmark::kMillisecond);

void BM_PluKelvSave100k(benchmark::State& state)
{
    const BenchJob& j = kelvJob();
    OpenJob job(j);
    auto* w = benchjob::openWindow<editors::TEditPluKelvForm>(state, job, "AEdit_PLU");
    if (!w)
        return;
    const bool all = state.range(0) != 0;
    // Arg 2: every PLU renamed, so that each gets its 9011 caption line too.
    const bool renamed = state.range(0) == 2;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(QString::fromStdString(j.edf).replace(QStringLiteral(".edf"), QStringLiteral(".mod")));
        if (renamed)
            for (int r = 1; r <= w->Table()->PluCount(); ++r)
                w->Table()->SetEditStatusName(r);
        else if (all)
            for (int r = 1; r <= w->Table()->PluCount(); ++r)
                w->Table()->SetEditStatus(r);
        else
            w->Table()->SetEditStatusName(5000);
        state.ResumeTiming();
        w->WriteModData();
    }
    state.counters["rows"] = all ? w->Table()->PluCount() : 1;
    w->close();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_PluKelvSave100k)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// File Save of one renamed PLU on 100,000 PLUs with the save's merge, after
// which the open window shows the job as it stands (the PLUs whose lines
// changed read into their rows). A job of its own: the merges change it.
void BM_PluKelvSaveShown100k(benchmark::State& state)
{
    static BenchJob j(100000, 203);
    OpenJob job(j);
    auto* w = benchjob::openWindow<editors::TEditPluKelvForm>(state, job, "AEdit_PLU");
    if (!w)
        return;
    const int nameCol = w->Table()->Context().ColumnOf('N');
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w->Table()->SetCell(nameCol, 5000, "RENAMED " + std::to_string(++n));
        w->Table()->SetEditStatusName(5000);
        state.ResumeTiming();
        w->WriteModData();
        job.jobs->BuildSendFiles();
    }
    w->close();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_PluKelvSaveShown100k)->Unit(benchmark::kMillisecond);

void BM_PluKelvPlainSort100k(benchmark::State& state)
{
    const std::string command = "LC_ALL=C sort --parallel=1 '" + kelvJob().edf + "' > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
    state.counters["MB"] = double(QFile(QString::fromStdString(kelvJob().edf)).size()) / 1e6;
}
BENCHMARK(BM_PluKelvPlainSort100k)->Unit(benchmark::kMillisecond);

// The large-register PLU window on 100,000 PLUs of model 203 whose memory
// holds 200,000: the copy dialog opened (its code lists over every PLU) and
// closed; a 10,000-code range added; a range of 50,000 PLUs deleted.
struct PluRangeBench {
    QTemporaryDir dir;
    jobgen::EdfSpec spec;
    std::string edf;
    std::unique_ptr<OpenJob> job;
    editors::TEditPluKelvForm* w = nullptr;

    PluRangeBench()
    {
        QFile pam(QStringLiteral(ORVIK_SOURCE_DIR "/data/para/ORVK203.PAM"));
        pam.open(QIODevice::ReadOnly);
        QByteArray text = pam.readAll();
        text.replace("%2000,0_500", "%2000,0_200000");
        const QString para = dir.path() + QStringLiteral("/S203.PAM");
        QFile out(para);
        out.open(QIODevice::WriteOnly);
        out.write(text);
        out.close();
        spec.paraPath = QFile::encodeName(para).toStdString();
        spec.model = 203;
        spec.pluCount = 100000;
        edf = QFile::encodeName(dir.path()).toStdString() + "/job.edf";
        jobgen::GenerateEdf(edf, spec);
    }
    editors::TEditPluKelvForm* open()
    {
        job = std::make_unique<OpenJob>(dir, spec, edf);
        if (job::TActionA* e = job->entry("AEdit_PLU"))
            job->jobs->ExecuteEntry(e);
        w = job->jobs->EditorWindows().empty() ? nullptr
                                               : qobject_cast<editors::TEditPluKelvForm*>(job->jobs->EditorWindows().front());
        return w;
    }
    void close()
    {
        if (w) {
            common::ui::DialogService::queueButton(QMessageBox::No);
            w->close();
            QCoreApplication::processEvents();
        }
        w = nullptr;
        job.reset();
    }
};

void BM_PluKelvCopyDialog100k(benchmark::State& state)
{
    PluRangeBench b;
    if (!b.open()) {
        state.SkipWithError("no PLU window");
        return;
    }
    for (auto _ : state) {
        QTimer::singleShot(0, [] {
            if (QWidget* d = QApplication::activeModalWidget())
                static_cast<QDialog*>(d)->reject();
        });
        b.w->PluCopyBtnClick();
    }
    state.counters["plus"] = b.w->Table()->PluCount();
    b.close();
}
BENCHMARK(BM_PluKelvCopyDialog100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PluKelvAddDelete100k(benchmark::State& state)
{
    PluRangeBench b;
    const bool add = state.range(0) == 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!b.open()) {
            state.SkipWithError("no PLU window");
            return;
        }
        state.ResumeTiming();
        if (add)
            b.w->AddPluJob("1000001", "1010000", false);
        else
            b.w->DeletePluJob("10", "500000");
        state.PauseTiming();
        state.counters["plus after"] = b.w->Table()->PluCount();
        b.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PluKelvAddDelete100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// The list filter over 100,000 PLUs: group 0 shown (every PLU of the
// generated job matches) and every PLU shown again.
void BM_PluKelvFilter100k(benchmark::State& state)
{
    PluRangeBench b;
    if (!b.open()) {
        state.SkipWithError("no PLU window");
        return;
    }
    auto* box = b.w->findChild<QCheckBox*>(QStringLiteral("SetCheckBox"));
    const bool on = state.range(0) == 0;
    for (auto _ : state) {
        if (!on) {
            state.PauseTiming();
            box->click();
            state.ResumeTiming();
        }
        box->click();
        if (on) {
            state.PauseTiming();
            box->click();
            state.ResumeTiming();
        }
    }
    state.counters["shown"] = b.w->Table()->PluCount();
    b.close();
}
BENCHMARK(BM_PluKelvFilter100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Moves the lines of a code from record number `from` on behind the last PLU
// line of a generated job.
bool moveBehindPlus(const std::string& edf, const QByteArray& prefix, int from)
{
    QFile f(QString::fromStdString(edf));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = f.readAll();
    f.close();
    QList<QByteArray> before, moved, after;
    bool pluSeen = false;
    // PLU lines of either series
    auto isPlu = [](const QByteArray& line) { return line.startsWith("9001:") || line.startsWith("9010:"); };
    for (const QByteArray& line : all.split('\n')) {
        if (isPlu(line))
            pluSeen = true;
        if (line.startsWith(prefix) && line.mid(prefix.size()).split('/').value(0).toInt() >= from)
            moved << line;
        else if (!after.isEmpty() || (pluSeen && !isPlu(line)))
            after << line;
        else
            before << line;
    }
    if (moved.isEmpty() || !pluSeen || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write((before + moved + after).join('\n')) > 0;
}

// A table window on a job whose lines of one record stand before and after
// the PLU block, opened and closed per iteration.
void splitTableWindow(benchmark::State& state, const BenchJob& j, bool split, const char* templ, const char* what)
{
    if (!split) {
        state.SkipWithError("job file not rewritten");
        return;
    }
    OpenJob job(j);
    job::TActionA* e = job.entry(templ);
    if (!e) {
        state.SkipWithError((std::string("no ") + what + " entry, open: " + std::to_string(job.result)).c_str());
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        job.jobs->ExecuteEntry(e);
        if (auto* w = qobject_cast<editors::EditorFrame*>(job.jobs->EditorWindows().value(0)))
            rows = w->DataRowCount();
        for (QMdiSubWindow* s : job.area->subWindowList())
            s->close();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = rows;
}

// The supplementary-message table of a 100,000-PLU job whose lines stand
// before and after the PLU block: the window reads the whole file.
void BM_NameTableWindow100k(benchmark::State& state)
{
    static BenchJob j(100000);
    static const bool split = moveBehindPlus(j.edf, "0405:", 3);
    splitTableWindow(state, j, split, "AEdit_SuppMess", "supplementary-message");
}
BENCHMARK(BM_NameTableWindow100k)->Unit(benchmark::kMillisecond);

// The look-up PLU table of a 100,000-PLU classic job whose 7004 lines stand
// before and after the PLU block: the family reads the whole file.
void BM_LookUpWindow100k(benchmark::State& state)
{
    static BenchJob j(100000);
    static const bool split = moveBehindPlus(j.edf, "7004:", 3);
    splitTableWindow(state, j, split, "AEdit_Lookup", "look-up");
}
BENCHMARK(BM_LookUpWindow100k)->Unit(benchmark::kMillisecond);

// The clerk editor on a 100,000-PLU job (the read stops after the 7001
// block) and on a job of 1,000 clerks.
bool replaceBlock(const std::string& edf, const QByteArray& prefix, const QList<QByteArray>& lines)
{
    QFile f(QString::fromStdString(edf));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = f.readAll();
    f.close();
    QList<QByteArray> out;
    bool placed = false;
    for (const QByteArray& line : all.split('\n')) {
        if (line.startsWith(prefix)) {
            if (!placed)
                out << lines;
            placed = true;
            continue;
        }
        out << line;
    }
    if (!placed || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(out.join('\n')) > 0;
}

void masterWindow(benchmark::State& state, const BenchJob& j, const char* templ)
{
    OpenJob job(j);
    job::TActionA* e = job.entry(templ);
    if (!e) {
        state.SkipWithError(("no entry, open: " + std::to_string(job.result)).c_str());
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        job.jobs->ExecuteEntry(e);
        if (auto* w = qobject_cast<editors::EditorFrame*>(job.jobs->EditorWindows().value(0)))
            rows = w->DataRowCount();
        for (QMdiSubWindow* s : job.area->subWindowList())
            s->close();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = rows;
}

void BM_ClerkWindow100k(benchmark::State& state)
{
    static BenchJob j(100000);
    masterWindow(state, j, "AEdit_Clerk");
}
BENCHMARK(BM_ClerkWindow100k)->Unit(benchmark::kMillisecond);

void BM_ClerkWindow1000Clerks(benchmark::State& state)
{
    static BenchJob j(1000);
    static const bool rewritten = [] {
        QList<QByteArray> lines;
        for (int n = 1; n <= 1000; ++n)
            lines << QStringLiteral("7001:%1/NCLERK %2\tR%3\tK01\tJ0125\tF80/00/01/\r")
                         .arg(n)
                         .arg(n, 4, 10, QLatin1Char('0'))
                         .arg(n % 10000, 4, 10, QLatin1Char('0'))
                         .toLatin1();
        return replaceBlock(j.edf, "7001:", lines);
    }();
    if (!rewritten) {
        state.SkipWithError("job file not rewritten");
        return;
    }
    masterWindow(state, j, "AEdit_Clerk");
}
BENCHMARK(BM_ClerkWindow1000Clerks)->Unit(benchmark::kMillisecond);

// The graphic-button image editor on 100,000 PLUs of model 203 with the
// 559-image set (1213 "1", 1214 "2"), a picture in every slot: the window
// opened and closed, the group filter, File Save of 1,000 changed PLU links
// (the .mod written, before the merge) and a screenful of the image grid.
struct GButtonJob {
    QTemporaryDir dir;
    jobgen::EdfSpec spec;
    std::string edf;

    GButtonJob()
    {
        std::vector<std::string> lines;
        common::ReadTextLines(QStringLiteral(ORVIK_SOURCE_DIR "/data/para/ORVK203.PAM"), lines);
        std::string pam;
        for (std::string& l : lines) {
            if (l.rfind("%1213,", 0) == 0)
                l = "%1213,1";
            else if (l.rfind("%1214,", 0) == 0)
                l = "%1214,2";
            pam += l + "\r\n";
        }
        const QString para = dir.filePath(QStringLiteral("ORVK203.PAM"));
        QFile f(para);
        if (f.open(QIODevice::WriteOnly))
            f.write(pam.data(), qint64(pam.size()));
        f.close();
        spec.paraPath = QFile::encodeName(para).toStdString();
        spec.model = 203;
        spec.pluCount = 100000;
        edf = QFile::encodeName(dir.path()).toStdString() + "/job.edf";
        jobgen::GenerateEdf(edf, spec);
        const QString folder = dir.filePath(QStringLiteral("Bmp/Graphic Button Image"));
        QDir().mkpath(folder);
        QImage img(64, 58, QImage::Format_Indexed8);
        img.setColorCount(3);
        img.setColor(0, qRgb(255, 0, 255));
        img.setColor(1, qRgb(200, 30, 30));
        img.setColor(2, qRgb(20, 20, 160));
        for (int y = 0; y < 58; ++y)
            for (int x = 0; x < 64; ++x)
                img.setPixel(x, y, (x / 8 + y / 8) % 3);
        for (int n = 1; n <= 559; ++n)
            img.save(folder + QStringLiteral("/Yomb_10_bmp%1.bmp").arg(n, 4, 10, QLatin1Char('0')), "BMP");
    }
};

editors::TEditGraphicButtonForm* openGButton(OpenJob& job, benchmark::State& state)
{
    job::TActionA* e = job.entry("AEdit_GraphicButton");
    if (!e) {
        state.SkipWithError(("no graphic-button entry, open: " + std::to_string(job.result)).c_str());
        return nullptr;
    }
    job.jobs->ExecuteEntry(e);
    auto* w = qobject_cast<editors::TEditGraphicButtonForm*>(
        job.jobs->EditorWindows().empty() ? nullptr : job.jobs->EditorWindows().front());
    if (!w)
        state.SkipWithError("no graphic-button window");
    return w;
}

GButtonJob& gbuttonJob()
{
    static GButtonJob j;
    return j;
}

void BM_GButtonWindow100k(benchmark::State& state)
{
    GButtonJob& j = gbuttonJob();
    OpenJob job(j.dir, j.spec, j.edf);
    for (auto _ : state) {
        if (!openGButton(job, state))
            return;
        closeAll(job);
    }
}
BENCHMARK(BM_GButtonWindow100k)->Unit(benchmark::kMillisecond);

void BM_GButtonFilter100k(benchmark::State& state)
{
    GButtonJob& j = gbuttonJob();
    OpenJob job(j.dir, j.spec, j.edf);
    editors::TEditGraphicButtonForm* w = openGButton(job, state);
    if (!w)
        return;
    w->findChild<QCheckBox*>(QStringLiteral("SetCheckBox"))->click();
    auto* group = w->findChild<QComboBox*>(QStringLiteral("PluGroupCb"));
    w->findChild<QRadioButton*>(QStringLiteral("PluGRoundBtn"))->click();
    // "No Linked to Group": the 4-digit L values of the model read as group 0, so every PLU is listed.
    group->setCurrentIndex(group->count() - 1);
    for (auto _ : state)
        w->ApplyFilter();
    state.counters["rows"] = w->findChild<controls::TStringGridEx*>(QStringLiteral("LinkPluGrid"))->RowCount() - 1;
    closeAll(job);
}
BENCHMARK(BM_GButtonFilter100k)->Unit(benchmark::kMillisecond);

void BM_GButtonSave1000Links100k(benchmark::State& state)
{
    GButtonJob& j = gbuttonJob();
    OpenJob job(j.dir, j.spec, j.edf);
    editors::TEditGraphicButtonForm* w = openGButton(job, state);
    if (!w)
        return;
    const QString mod = QString::fromStdString(j.edf).replace(QStringLiteral(".edf"), QStringLiteral(".mod"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(mod);
        for (int i = 0; i < 1000; ++i)
            w->Links().LinkPlu(i * 97, 1 + i % 559);
        w->MarkModified();
        state.ResumeTiming();
        w->WriteModData();
    }
    state.counters["lines"] = common::CountFileLines(mod);
    QFile::remove(mod);
    closeAll(job);
}
BENCHMARK(BM_GButtonSave1000Links100k)->Unit(benchmark::kMillisecond);

void BM_GButtonGridScreenful(benchmark::State& state)
{
    GButtonJob& j = gbuttonJob();
    OpenJob job(j.dir, j.spec, j.edf);
    editors::TEditGraphicButtonForm* w = openGButton(job, state);
    if (!w)
        return;
    job.window.resize(1100, 800);
    job.window.show();
    w->parentWidget()->resize(1000, 700);
    QCoreApplication::processEvents();
    auto* grid = w->findChild<controls::TStringGridEx*>(QStringLiteral("GBtnImgGrid"));
    for (auto _ : state)
        grid->viewport()->repaint();
    state.counters["cells"] = grid->VisibleRowCount() * grid->ColCount();
    closeAll(job);
}
BENCHMARK(BM_GButtonGridScreenful)->Unit(benchmark::kMillisecond);

// The time and attendance editor on 10,000 records of a generated job.
void BM_AttendanceWindow10000(benchmark::State& state)
{
    static BenchJob j(1000, 220);
    static const bool rewritten = [] {
        QList<QByteArray> lines;
        for (int n = 1; n <= 10000; ++n)
            lines << QStringLiteral("5304:%1/C%2\tD240115\tE240115\tT080000\tU173000\tY%3/\tS00\r")
                         .arg(n)
                         .arg(n % 30 + 1)
                         .arg(n % 9 + 1)
                         .toLatin1();
        return replaceBlock(j.edf, "5304:", lines);
    }();
    if (!rewritten) {
        state.SkipWithError("job file not rewritten");
        return;
    }
    masterWindow(state, j, "AEdit_TimeAttend");
}
BENCHMARK(BM_AttendanceWindow10000)->Unit(benchmark::kMillisecond);

// The shared PLU choice on a 100,000-PLU classic job: the look-up table and
// the large-PLU assignment window activated in turn (choice boxes and
// contents refreshed), with the job's PLU list replaced before each round
// (Arg 1: the models rebuilt with their code index) or not (Arg 0).
void BM_ChoiceActivate100k(benchmark::State& state)
{
    static BenchJob j(100000);
    OpenJob job(j);
    job::TActionA* lookUp = job.entry("AEdit_Lookup");
    job::TActionA* assign = job.entry("AEdit_LargeAssign");
    if (!lookUp || !assign) {
        state.SkipWithError("no look-up or assignment entry");
        return;
    }
    job.jobs->ExecuteEntry(lookUp);
    job.jobs->ExecuteEntry(assign);
    const QList<QMdiSubWindow*> subs = job.area->subWindowList();
    if (subs.size() != 2) {
        state.SkipWithError("windows not open");
        return;
    }
    const bool replace = state.range(0) != 0;
    orvik::DataLists& lists = orvik::jobTables().Lists;
    for (auto _ : state) {
        state.PauseTiming();
        if (replace)
            orvik::ReplaceJobList(lists.PluNameList, lists.PluNameList.items);
        state.ResumeTiming();
        job.area->setActiveSubWindow(subs[0]);
        job.area->setActiveSubWindow(subs[1]);
    }
    state.counters["plus"] = double(lists.PluCodeList.items.size());
    for (QMdiSubWindow* s : subs)
        s->close();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_ChoiceActivate100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A range of a hundred codes of which none is a PLU: every step tried
// against the code index of 100,000 PLUs.
void BM_RangeSearch100Steps(benchmark::State& state)
{
    std::vector<std::string> codes;
    for (int n = 1; n <= 100000; ++n)
        codes.push_back(std::to_string(1000000 + n * 10));
    orvik::PluCodeIndex index;
    index.Build(codes);
    for (auto _ : state) {
        const orvik::PatternMatch m = orvik::SearchPattern("5xx", 7, index);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_RangeSearch100Steps)->Unit(benchmark::kMicrosecond);

// The pick-up dialog of the look-up table filled with 100,000 PLUs and shown.
void BM_PickupFill100k(benchmark::State& state)
{
    static BenchJob j(100000);
    OpenJob job(j);
    auto* w = benchjob::openWindow<editors::TEditLookUpForm>(state, job, "AEdit_Lookup");
    if (!w)
        return;
    for (auto _ : state) {
        QTimer::singleShot(0, [] {
            if (orvik::PickupForm)
                orvik::PickupForm->reject();
        });
        w->PickUpBtnClick();
    }
    w->close();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_PickupFill100k)->Unit(benchmark::kMillisecond);

// The system flag editor on a 100,000-PLU job: the EDF is read whole.
void BM_SysFlagWindow100k(benchmark::State& state)
{
    static BenchJob j(100000);
    masterWindow(state, j, "AEdit_Flag");
}
BENCHMARK(BM_SysFlagWindow100k)->Unit(benchmark::kMillisecond);

// The quantity discount table of a 100,000-PLU classic job whose 7002 lines
// stand before and after the PLU block: the window reads the whole file.
void BM_QtyDiscWindow100k(benchmark::State& state)
{
    static BenchJob j(100000);
    static const bool split = moveBehindPlus(j.edf, "7002:", 3);
    splitTableWindow(state, j, split, "AEdit_QtyDiscount", "quantity discount");
}
BENCHMARK(BM_QtyDiscWindow100k)->Unit(benchmark::kMillisecond);

// The mix-and-match table of a 100,000-PLU large-register job (model 203,
// 7007 only) whose lines stand before and after the PLU block.
void BM_MixMatchWindow100k(benchmark::State& state)
{
    static BenchJob j(100000, 203);
    static const bool split = moveBehindPlus(j.edf, "7007:", 3);
    splitTableWindow(state, j, split, "AEdit_MandM", "mix-and-match");
}
BENCHMARK(BM_MixMatchWindow100k)->Unit(benchmark::kMillisecond);

// The baseline: the system's sort over the same job file.
void BM_PlainSort100k(benchmark::State& state)
{
    static BenchJob j(100000);
    const std::string command = "LC_ALL=C sort --parallel=1 '" + j.edf + "' > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_PlainSort100k)->Unit(benchmark::kMillisecond);

}  // namespace


int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    common::ui::DialogService::setScripted(true);
    editors::RegisterEditors();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
