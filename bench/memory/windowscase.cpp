// readermem's "windows" case: a shop's job of 100,000 kanji PLUs and 100,000
// customers (model 210, code page 932) held as a user holds it, the PLU, Look
// Up PLU and Customer File windows open through a save of a rename in each of
// the PLU and the customer windows, a range delete of half the PLUs and its
// save, the PLUs exported to a workbook and imported back from it, saved,
// and the customers exported. The job file is the input the rule counts.
#include "windowscase.h"

#include "bench/editors/namepricepairs.h"

#include "app/core/jobstate.h"
#include "app/job/jobcontroller.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/stringgridex.h"
#include "editors/editors.h"
#include "editors/frame/sheetexchange.h"
#include "editors/masters/customerform.h"
#include "editors/plu/core/pluexchange.h"
#include "editors/plu/pluwindowbase.h"
#include "tools/edfgen.h"
#include "tests/common/procstatus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>

namespace windowscase {

namespace {

constexpr int kPlus = 100000, kCustomers = 100000;

// The job's entry of an Edit menu template, run: the window it opens, or null.
// With READERMEM_STEPS set, the resident memory and its peak so far after
// each step, on the error stream: where the case's peak is reached.
void step(const char *what)
{
    static const bool on = qEnvironmentVariableIsSet("READERMEM_STEPS");
    if (!on)
        return;
    const long rss = testing_support::ProcessStatusKb("VmRSS:"), hwm = testing_support::ProcessStatusKb("VmHWM:");
    std::fprintf(stderr, "%-28s rss %7.1f MB  peak %7.1f MB\n", what, double(rss) / 1024, double(hwm) / 1024);
}

template <class W> W *open(job::JobController &jobs, const char *templ)
{
    for (job::TActionA *e : jobs.Entries())
        if (e->SrcName == QLatin1String(templ)) {
            jobs.ExecuteEntry(e);
            for (job::EditorBase *w : jobs.EditorWindows())
                if (auto *found = qobject_cast<W *>(w))
                    return found;
        }
    return nullptr;
}

} // namespace

std::unique_ptr<QApplication> MakeApplication()
{
    static int argc = 1;
    static char name[] = "readermem";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto app = std::make_unique<QApplication>(argc, argv);
    common::ui::DialogService::setScripted(true);
    editors::RegisterEditors();
    return app;
}

bool MakeJob(const std::string &dir, const std::string &dataDir, std::vector<std::string> &files)
{
    // The model's parameter file with room for the customers.
    std::vector<std::string> para;
    if (!common::ReadTextLines(QString::fromStdString(dataDir + "para/ORVK210.PAM"), para))
        return false;
    std::string text;
    for (std::string &l : para) {
        if (l.rfind("#6501,", 0) == 0)
            l = "#6501,90,0,80,200000,R8_8:N24_24:A24_24:A24_24:G1_2:S1_2:F2_2:";
        text += l + "\r\n";
    }
    const std::string paraPath = dir + "/ORVK210.PAM";
    if (!common::ReplaceFileAtomic(QString::fromStdString(paraPath), text))
        return false;
    jobgen::EdfSpec spec;
    spec.paraPath = paraPath;
    spec.model = 210;
    spec.pluCount = kPlus;
    spec.kanjiNames = true;
    const std::string edf = dir + "/job.edf";
    if (jobgen::GenerateEdf(edf, spec) < 0)
        return false;
    // The customers in their code's place, before the first higher code.
    std::vector<std::string> lines;
    if (!common::ReadTextLines(QString::fromStdString(edf), lines, common::LineEnd::StopAtCtrlZ))
        return false;
    std::ofstream out(edf, std::ios::binary | std::ios::trunc);
    bool placed = false;
    char line[160];
    for (const std::string &l : lines) {
        if (l.rfind("6501:", 0) == 0)
            continue;
        if (!placed && l.size() > 4 && l[4] == ':' && std::stoi(l.substr(0, 4)) > 6501) {
            for (int n = 1; n <= kCustomers; ++n) {
                std::snprintf(line, sizeof line, "6501:R%08d\tNCUSTOMER %-15d\tASTREET %-17d\tATOWN%-19s\tG01\tS00\tF00/\r\n",
                              n, n, n, "");
                out << line;
            }
            placed = true;
        }
        out << l << "\r\n";
    }
    out << "\x1A" << "0210";
    out.close();
    // The program folder is the job's: its settings read the job's kanji
    // under the double-byte code page, and its kanji table is there.
    common::IniWriteString("Option", "CodePage", "932", QString::fromStdString(dir + "/orvik.ini"));
    QFile::copy(QString::fromStdString(dataDir + "kanji.dat"), QString::fromStdString(dir + "/kanji.dat"));
    files = {edf, paraPath, dir};
    return bool(out) && placed;
}

int Run(const std::vector<std::string> &files)
{
    const QString dir = QString::fromStdString(files[2]);
    QMainWindow window;
    auto *area = new QMdiArea;
    window.setCentralWidget(area);
    QMenu *menu = window.menuBar()->addMenu(QStringLiteral("&Edit"));
    common::SetProgramFolder(dir);
    orvik::jobState().PFormCreate(QFile::encodeName(dir).toStdString());
    job::JobWidgets w;
    w.mainWindow = &window;
    w.mdiArea = area;
    w.editMenu = menu;
    w.editTree = new QTreeWidget(&window);
    job::JobController jobs(w, dir);
    job::JobHooks hooks;
    const QString para = QString::fromStdString(files[1]);
    hooks.paraFileName = [para](int) { return para; };
    hooks.initDataFileName = [](int) { return QString(); };
    jobs.setHooks(hooks);
    window.resize(1366, 768);
    window.show();
    if (jobs.OpenJob(QString::fromStdString(files[0])) != 0)
        return 3;
    step("job open");
    auto *plu = open<editors::PluWindowBase>(jobs, "AEdit_PLU");
    step("PLU window");
    if (!open<job::EditorBase>(jobs, "AEdit_Lookup"))
        return 3;
    step("Look Up PLU window");
    auto *customers = open<editors::TEditCustomerFileForm>(jobs, "AEdit_CustomerFile");
    if (!plu || !customers || plu->Table()->PluCount() < kPlus || customers->DataRowCount() < kCustomers)
        return 3;
    QCoreApplication::processEvents();
    step("Customer File window");
    if (qEnvironmentVariableIsSet("READERMEM_STEPS"))
        std::fprintf(stderr, "PLU cells %d x %d: %.1f MB; customer cells %d x %d: %.1f MB\n", plu->Table()->Store().ColCount(),
                     plu->Table()->Store().RowCount(), double(plu->Table()->MemoryUsage()) / 1048576,
                     customers->Grid()->Store().ColCount(), customers->Grid()->Store().RowCount(),
                     double(customers->Grid()->Store().MemoryUsage()) / 1048576);

    // A PLU and a customer renamed, saved.
    plu->Table()->SetCell(plu->Table()->Context().ColumnOf('N'), 5, "RENAMED");
    plu->Table()->SetEditStatusName(5);
    auto *name = customers->findChild<controls::TEcrNameEdit *>(QStringLiteral("NameEdt"));
    if (!name || !name->OnChange)
        return 3;
    customers->Grid()->FocusCell(1, 3);
    customers->SetDataEdt(3);
    name->setBytes("CUSTOMER RENAMED");
    name->OnChange();
    if (!jobs.File_Save())
        return 3;
    step("rename saved");
    // Half the PLUs deleted, saved.
    plu->DeletePluJob("10", "500000");
    step("range deleted");
    if (!jobs.File_Save())
        return 3;
    step("range delete saved");
    // The PLUs out to a workbook and back, the name and first price paired; saved.
    const QString book = dir + QStringLiteral("/plus.xlsx");
    if (!plu::ExportPlus(*plu->Table(), book).ok())
        return 3;
    step("PLUs exported");
    editors::ColumnMatcher() = [plu](QWidget *, const std::vector<std::string> &sources,
                                     const std::vector<std::string> &targets, int,
                                     const QString &) -> std::optional<std::vector<editors::ColumnPair>> {
        return NameAndFirstPricePairs(*plu->Table(), sources, targets);
    };
    common::ui::DialogService::queueFileName(book);
    auto *import = plu->findChild<QAbstractButton *>(QStringLiteral("ImportBtn"));
    if (!import)
        return 3;
    import->click();
    step("PLUs imported");
    if (!jobs.File_Save())
        return 3;
    step("import saved");
    // The customers out to a workbook.
    if (!customers->ExportTo(dir + QStringLiteral("/customers.xlsx")).ok())
        return 3;
    step("customers exported");
    // What the saves freed, handed back once no save has followed for a while.
    if (qEnvironmentVariableIsSet("READERMEM_STEPS")) {
        QEventLoop quiet;
        QTimer::singleShot(job::kGiveBackAfterMs + 1000, &quiet, &QEventLoop::quit);
        quiet.exec();
        step("quiet after the saves");
    }
    common::ui::DialogService::queueButton(QMessageBox::No);
    return 0;
}

} // namespace windowscase
