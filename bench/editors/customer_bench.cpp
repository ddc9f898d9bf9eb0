// Benchmarks of the customer file editor and its workbook exchange.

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
#include "editors/plu/pluwindowbase.h"
#include "editors/tables/lookupform.h"
#include "app/core/combopattern.h"
#include "app/core/joblists.h"
#include "app/core/jobtables.h"
#include "app/dialogs/pickupform.h"
#include "editors/touch/gbuttonform.h"
#include "controls/ecrnameedit.h"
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

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "benchjob.h"

namespace {

using benchjob::BenchJob;
using benchjob::OpenJob;
using benchjob::closeAll;

// The customer file on model 101 with room for 200,000 customers and 100,000
// in the job: the window opened, 1,000 customers added through AddData and
// written; the export of 100,000 customers; and the import of 100,000 rows
// from a CSV file and from an .xlsx workbook into an empty customer file.
constexpr int kCustomers = 100000;

// Builds the job on the first call and hands the same one to every later call, so files written
// into its folder and merges into its job file carry over from one benchmark to the next. The
// folder lasts until the program ends, when the static's QTemporaryDir goes.
BenchJob& customerJob()
{
    static BenchJob j(1000);
    // The initializer of this static runs once, after j is generated, and turns the plain job of
    // 1,000 PLUs into the customer job in two steps: a parameter file of its own, then the 6501
    // records.
    static const bool ready = [] {
        std::vector<std::string> para;
        common::ReadTextLines(QString::fromStdString(j.spec.paraPath), para);
        std::string text;
        for (std::string& l : para) {
            // rfind at position 0 tests the start of the line only. The room of 200,000 must stay
            // above kCustomers plus the 1,000 that BM_CustomerOpenAdd1000Save adds, 101,000 in
            // all.
            if (l.rfind("#6501,", 0) == 0)
                l = "#6501,9216,1,64,200000,R1_8:N1_24:A1_24:A1_24:G1_2:S1_2:F1_2:";
            text += l + "\r\n";
        }
        const QString copy = j.dir.filePath(QStringLiteral("CUST.PAM"));
        QFile f(copy);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(text.data(), qint64(text.size()));
        f.close();
        j.spec.paraPath = copy.toStdString();
        QList<QByteArray> lines;
        // Both %1 markers take the padded number: n = 42 gives "6501:R00000042", then "NCUSTOMER
        // 00000042". The line ends in \r alone because the \n comes back with the join below.
        for (int n = 1; n <= kCustomers; ++n)
            lines << QStringLiteral("6501:R%1\tNCUSTOMER %1\tASTREET %1\tATOWN\tG01\tS00\tF00/\r")
                         .arg(n, 8, 10, QLatin1Char('0'))
                         .toLatin1();
        // The block goes where its code belongs, before the first higher code.
        QFile edf(QString::fromStdString(j.edf));
        if (!edf.open(QIODevice::ReadOnly))
            return false;
        QList<QByteArray> out;
        bool placed = false;
        for (const QByteArray& line : edf.readAll().split('\n')) {
            // The generated job's own 6501 lines are dropped, which leaves exactly kCustomers of
            // them.
            if (line.startsWith("6501:"))
                continue;
            // A record starts with a four-digit code and a colon, as in "7001:". The size test
            // comes first, so that line[4] is not read on a shorter line.
            const bool record = line.size() >= 5 && line[4] == ':';
            // The block goes in once, before the first code above 6501 or before the line starting
            // with the 0x1A end mark, whichever comes first.
            if (!placed && ((record && line.left(4).toInt() > 6501) || line.startsWith('\x1A'))) {
                out << lines;
                placed = true;
            }
            out << line;
        }
        edf.close();
        // With neither a higher code nor an end mark in the file, the block goes last.
        if (!placed)
            out << lines;
        return edf.open(QIODevice::WriteOnly | QIODevice::Truncate) && edf.write(out.join('\n')) > 0;
    }();
    (void)ready;
    return j;
}

// Returns nullptr when the job has no customer entry or when the first of EditorWindows() is not
// the customer window. BM_CustomerOpenSaveOfAnotherWindow calls this with two other editors open,
// so it needs the newly opened window to stand first.
editors::TEditCustomerFileForm* openCustomers(OpenJob& job)
{
    job::TActionA* e = job.entry("AEdit_CustomerFile");
    if (!e)
        return nullptr;
    job.jobs->ExecuteEntry(e);
    return qobject_cast<editors::TEditCustomerFileForm*>(job.jobs->EditorWindows().value(0));
}

// The time covers opening the window, the 1,000 additions and the write; opening the job stays
// outside the loop.
void BM_CustomerOpenAdd1000Save(benchmark::State& state)
{
    OpenJob job(customerJob());
    common::ui::DialogService::setScripted(true);
    int rows = 0;
    for (auto _ : state) {
        editors::TEditCustomerFileForm* w = openCustomers(job);
        if (!w) {
            state.SkipWithError("no customer window");
            return;
        }
        for (int n = 0; n < 1000; ++n) {
            editors::CustomerEntry e;
            // "N0" to "N999" cannot meet a number of the job, which are all digits.
            e.Number = "N" + std::to_string(n);
            e.Name = "NEW";
            w->AddData(e);
        }
        w->WriteModData();
        // Read here because closeAll closes the window before the loop ends.
        rows = w->DataRowCount();
        state.PauseTiming();
        // The job is shared, so the written file is removed rather than left for the benchmarks
        // that follow.
        QFile::remove(w->ModFile());
        closeAll(job);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
// One fixed iteration: the figure is a single run, not an average.
BENCHMARK(BM_CustomerOpenAdd1000Save)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CustomerExport100k(benchmark::State& state)
{
    OpenJob job(customerJob());
    editors::TEditCustomerFileForm* w = openCustomers(job);
    if (!w) {
        state.SkipWithError("no customer window");
        return;
    }
    // The name differs from the import.xlsx of the import benchmark, which uses a file already
    // there and would otherwise read this export.
    const QString out = customerJob().dir.filePath(QStringLiteral("customers.xlsx"));
    for (auto _ : state)
        if (!w->ExportTo(out).ok())
            state.SkipWithError("export failed");
    state.counters["rows"] = w->DataRowCount();
    closeAll(job);
}
BENCHMARK(BM_CustomerExport100k)->Unit(benchmark::kMillisecond)->Iterations(1);

// Times reading the sheet and importing its rows; writing the input file and opening the window
// are left out. The window opens on customerJob(), which already holds kCustomers records.
void customerImport(benchmark::State& state, const char* name)
{
    OpenJob job(customerJob());
    common::ui::DialogService::setScripted(true);
    const QString file = customerJob().dir.filePath(QString::fromLatin1(name));
    // The input is written once into the shared job's folder and found there by later runs.
    if (!QFile::exists(file)) {
        if (file.endsWith(QLatin1String(".csv"))) {
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write("No,Name,Street\r\n");
            // The street is quoted because it holds a comma: n = 7 gives 7,NAME 7,"STREET 7,
            // TOWN", still three fields.
            for (int n = 1; n <= kCustomers; ++n)
                f.write(QStringLiteral("%1,NAME %1,\"STREET %1, TOWN\"\r\n").arg(n).toLatin1());
        } else {
            sheet::SheetWriter writer;
            writer.open(file);
            writer.addRow({"No", "Name", "Street"});
            for (int n = 1; n <= kCustomers; ++n)
                writer.addRow({std::to_string(n), "NAME " + std::to_string(n), "STREET " + std::to_string(n)});
            writer.close();
        }
    }
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        editors::TEditCustomerFileForm* w = openCustomers(job);
        if (!w) {
            state.SkipWithError("no customer window");
            return;
        }
        state.ResumeTiming();
        // Lives to the end of the loop body, past the last ResumeTiming, so its destruction counts
        // in the time.
        sheet::SheetTable table;
        if (!sheet::ReadSheet(file, {}, table).ok())
            state.SkipWithError("read failed");
        // At least three targets are needed: the first three are paired with sheet columns 0, 1
        // and 2.
        const std::vector<int> targets = w->ImportTargets();
        // Number, name and the first address line.
        w->ImportRows(table, 0, {{targets[0], 0}, {targets[1], 1}, {targets[2], 2}});
        rows = w->DataRowCount();
        state.PauseTiming();
        closeAll(job);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

void BM_CustomerImportCsv100k(benchmark::State& state) { customerImport(state, "customers.csv"); }
BENCHMARK(BM_CustomerImportCsv100k)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CustomerImportXlsx100k(benchmark::State& state) { customerImport(state, "import.xlsx"); }
BENCHMARK(BM_CustomerImportXlsx100k)->Unit(benchmark::kMillisecond)->Iterations(1);

// File > Save of one renamed PLU with the PLU window, Look Up PLU and (with
// argument 1) the customer file of 100,000 customers open, none of them
// changed, or (argument 2) one customer renamed in its window as well: the
// save's merge and every window shown anew after it, beside the system's
// sort of the job file (x_sort, the sort's best of three). The merges rename
// PLU 5 of the customer job.
void BM_CustomerOpenSaveOfAnotherWindow(benchmark::State& state)
{
    OpenJob job(customerJob());
    common::ui::DialogService::setScripted(true);
    auto* plu = benchjob::openWindow<editors::PluWindowBase>(state, job, "AEdit_PLU");
    if (!plu)
        return;
    job.jobs->ExecuteEntry(job.entry("AEdit_Lookup"));
    // Arguments 1 and 2 both open the customer window; 0 leaves the pointer null, and the row
    // counter at 0.
    editors::TEditCustomerFileForm* customers = state.range(0) ? openCustomers(job) : nullptr;
    if (state.range(0) && !customers) {
        state.SkipWithError("no customer window");
        return;
    }
    auto* customerName = customers ? customers->findChild<controls::TEcrNameEdit*>(QStringLiteral("NameEdt")) : nullptr;
    if (state.range(0) == 2) {
        // The loop calls OnChange itself, so a missing box or handler has to end the benchmark
        // here.
        if (!customerName || !customerName->OnChange) {
            state.SkipWithError("no customer name box");
            return;
        }
        customers->Grid()->FocusCell(1, 3);
        customers->SetDataEdt(3);
    }
    const int nameCol = plu->Table()->Context().ColumnOf('N');
    double wall = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The counter makes each name new, so every save has a real change to merge. It starts at
        // 1 again for the next argument, where the job still holds "RENAMED 5" from the fifth
        // round.
        plu->Table()->SetCell(nameCol, 5, "RENAMED " + std::to_string(++n));
        plu->Table()->SetEditStatusName(5);
        if (state.range(0) == 2) {
            customerName->setBytes("CUSTOMER RENAMED " + std::to_string(n));
            customerName->OnChange();
        }
        state.ResumeTiming();
        // Measured a second time by hand, since x_sort below needs the seconds inside this
        // function.
        const auto t0 = std::chrono::steady_clock::now();
        job.jobs->AFile_SaveExecute();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // Sorts the job file as the merges left it. The single quotes keep a path with spaces in one
    // piece for the shell.
    const std::string command = "LC_ALL=C sort --parallel=1 '" + customerJob().edf + "' > /dev/null";
    double sort = 0;
    for (int k = 0; k < 3; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0)
            break;
        const double once = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The first run is taken as it is; a minimum against the initial 0 would stay 0.
        sort = k == 0 ? once : std::min(sort, once);
    }
    state.counters["rows"] = customers ? customers->DataRowCount() : 0;
    state.counters["sort_s"] = sort;
    // Time of one save as a multiple of one sort: 2.8 s over 5 saves is 0.56 s each, and with a
    // best sort of 0.28 s that gives 2. When no sort succeeded the counter is 0, which avoids the
    // division.
    state.counters["x_sort"] = sort > 0 ? wall / double(state.iterations()) / sort : 0;
    closeAll(job);
}
BENCHMARK(BM_CustomerOpenSaveOfAnotherWindow)->ArgName("customers")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CustomerPlainSort(benchmark::State& state)
{
    // Calling customerJob() here keeps the building of the job out of the timed loop, which then
    // holds only the shell and its sort.
    const std::string command = "LC_ALL=C sort --parallel=1 '" + customerJob().edf + "' > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_CustomerPlainSort)->Unit(benchmark::kMillisecond);

}  // namespace
