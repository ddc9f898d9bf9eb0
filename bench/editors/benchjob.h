// The generated jobs the editor benchmarks open, and a main window stand-in
// with such a job open.
#pragma once

#include "app/core/jobstate.h"
#include "app/job/jobcontroller.h"
#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"
#include "tools/edfgen.h"

#include <QCoreApplication>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace benchjob {

struct BenchJob {
    QTemporaryDir dir;
    jobgen::EdfSpec spec;
    std::string edf;

    // kanji: PLU names of kanji in code page 932 (the kanji model 210's job),
    // with the program's kanji table in the job's folder (the program folder
    // of OpenJob), as an installed program has it.
    explicit BenchJob(int plus, int model = 101, bool kanji = false)
    {
        if (kanji)
            QFile::copy(QStringLiteral(ORVIK_SOURCE_DIR "/data/kanji.dat"), dir.filePath(QStringLiteral("kanji.dat")));
        spec.paraPath = std::string(ORVIK_SOURCE_DIR) + (model == 101   ? "/data/para/ORV101.PAM"
                                                       : model == 220 ? "/data/para/ORVK220.PAM"
                                                       : model == 210 ? "/data/para/ORVK210.PAM"
                                                                      : "/data/para/ORVK203.PAM");
        spec.model = model;
        spec.pluCount = plus;
        spec.kanjiNames = kanji;
        edf = QFile::encodeName(dir.path()).toStdString() + "/job.edf";
        jobgen::GenerateEdf(edf, spec);
    }
};

// A main window stand-in with the job open.
struct OpenJob {
    QMainWindow window;
    QMdiArea* area = new QMdiArea;
    std::unique_ptr<job::JobController> jobs;
    int result = -1;

    explicit OpenJob(const BenchJob& j) : OpenJob(j.dir, j.spec, j.edf) {}
    OpenJob(const QTemporaryDir& dir, const jobgen::EdfSpec& spec, const std::string& edf)
    {
        window.setCentralWidget(area);
        QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&Edit"));
        common::SetProgramFolder(dir.path());
        orvik::jobState().PFormCreate(QFile::encodeName(dir.path()).toStdString());
        job::JobWidgets w;
        w.mainWindow = &window;
        w.mdiArea = area;
        w.editMenu = menu;
        w.editTree = new QTreeWidget(&window);
        jobs = std::make_unique<job::JobController>(w, dir.path());
        job::JobHooks hooks;
        const QString para = QString::fromStdString(spec.paraPath);
        hooks.paraFileName = [para](int) { return para; };
        hooks.initDataFileName = [](int) { return QString(); };
        jobs->setHooks(hooks);
        result = jobs->OpenJob(QString::fromStdString(edf));
    }
    job::TActionA* entry(const char* templ) const
    {
        for (job::TActionA* e : jobs->Entries())
            if (e->SrcName == QLatin1String(templ))
                return e;
        return nullptr;
    }
};

// The code page named by a benchmark's argument, as the user sets it: in the
// program folder's orvik.ini, read when the job's folder opens (OpenJob), so
// that the job's character maps and the PLU window's rows are read under it.
inline void SetIniCodePage(const BenchJob& j, long page)
{
    common::IniWriteString("Option", "CodePage", page == 932 ? "932" : "windows-1252",
                           j.dir.filePath(QStringLiteral("orvik.ini")));
}

// The code page named by a benchmark's argument: 932 (double-byte, for kanji
// registers) or 1252 (windows-1252, the default).
inline bool UseCodePage(benchmark::State& state, long page)
{
    if (common::SetCodePage(page == 932 ? QStringLiteral("932") : QStringLiteral("windows-1252")))
        return true;
    state.SkipWithError("code page not available");
    return false;
}

// Seconds the system's sort takes over path on one thread (LC_ALL=C sort
// --parallel=1), the floor a whole-job step is held against; 0 when it fails.
inline double SortSeconds(const std::string& path)
{
    const std::string command = "LC_ALL=C sort --parallel=1 '" + path + "' > /dev/null";
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        return 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Closes every editor window, answering No to a save question.
inline void closeAll(OpenJob& job)
{
    common::ui::DialogService::queueButton(QMessageBox::No);
    for (QMdiSubWindow* s : job.area->subWindowList())
        s->close();
    QCoreApplication::processEvents();
}

// Opens and closes the window of the entry templ once per iteration; the
// benchmark is skipped when the job has no such entry.
inline void openAndClose(benchmark::State& state, OpenJob& job, const char* templ)
{
    job::TActionA* e = job.entry(templ);
    if (!e) {
        state.SkipWithError((std::string("no entry ") + templ + ", open: " + std::to_string(job.result)).c_str());
        return;
    }
    for (auto _ : state) {
        job.jobs->ExecuteEntry(e);
        for (QMdiSubWindow* s : job.area->subWindowList())
            s->close();
        QCoreApplication::processEvents();
    }
}

// The window the entry templ opens, as W; nullptr with the benchmark skipped
// when there is no such entry or window.
template <typename W> W* openWindow(benchmark::State& state, OpenJob& job, const char* templ)
{
    job::TActionA* e = job.entry(templ);
    if (!e) {
        state.SkipWithError((std::string("no entry ") + templ).c_str());
        return nullptr;
    }
    job.jobs->ExecuteEntry(e);
    auto* w = qobject_cast<W*>(job.jobs->EditorWindows().value(0));
    if (!w)
        state.SkipWithError((std::string("no window of ") + templ).c_str());
    return w;
}

} // namespace benchjob
