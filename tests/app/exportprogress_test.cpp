// The Excel Export of the PLU and the Customer File windows as a user starts
// it (the window's button, a name typed into the file dialog): the status
// bar's progress counts the rows and then the packing of the workbook, which
// takes most of the time on a shop's job, and is at rest once the file is in
// place; the file dialog is off the screen and the main window given back
// before such work starts, so too for File > Save As.
#include "plulistwindows.h"

#include "common/sheet/sheet.h"
#include "controls/statusprogressbar.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QAbstractButton>

#include <algorithm>

namespace apptest {
namespace {

// Each value the status bar's progress takes while an export or a copy runs,
// and whether a workbook was being packed then (its temporary file, the only
// one beside the target, written to).
struct ProgressWatch {
    explicit ProgressWatch(controls::TStatusProgressBar *bar, const QString &folder) : bar_(bar)
    {
        watch_ = QObject::connect(bar, &QProgressBar::valueChanged, [this, folder](int value) {
            bool packing = false;
            for (const QFileInfo &f : QDir(folder).entryInfoList({QStringLiteral("~sheet*.tmp")}, QDir::Files | QDir::Hidden))
                packing = packing || f.size() > 0;
            EXPECT_TRUE(bar_->isVisible());
            // The file dialog is off the screen and the main window given back.
            for (QWidget *top : QApplication::topLevelWidgets())
                dialogShown = dialogShown || (qobject_cast<QFileDialog *>(top) && top->isVisible());
            windowGiven = windowGiven && QApplication::activeWindow() == bar_->window();
            seen.emplace_back(value, packing);
        });
    }
    ~ProgressWatch() { QObject::disconnect(watch_); }
    // The values told while the workbook was packed, in order.
    std::vector<int> packed() const
    {
        std::vector<int> out;
        for (const auto &[value, packing] : seen)
            if (packing && value > 0)
                out.push_back(value);
        return out;
    }
    std::vector<std::pair<int, bool>> seen;
    bool dialogShown = false, windowGiven = true;

private:
    controls::TStatusProgressBar *bar_;
    QMetaObject::Connection watch_;
};

void exportFrom(job::EditorBase *w, const QString &file)
{
    FileDialogAnswer name(file);
    NoBoxes none;
    auto *button = w->findChild<QAbstractButton *>(QStringLiteral("ExportBtn"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(name.done());
    EXPECT_EQ(none.texts, QStringList());
}

// Each value told is more than the one before (a bar that never goes back),
// the last before the rest is the bar's end, and the bar is at rest afterwards.
void expectCountedToTheEnd(const ProgressWatch &watch, const controls::TStatusProgressBar *bar)
{
    EXPECT_FALSE(watch.dialogShown) << "the file dialog stays while the export runs";
    EXPECT_TRUE(watch.windowGiven) << "the main window is not given back while the export runs";
    ASSERT_GE(watch.seen.size(), 2u);
    EXPECT_TRUE(std::is_sorted(watch.seen.begin(), watch.seen.end() - 1,
                               [](const auto &a, const auto &b) { return a.first < b.first; }))
        << "the bar goes back within the export";
    EXPECT_EQ(watch.seen[watch.seen.size() - 2].first, bar->maximum());
    EXPECT_EQ(watch.seen.back().first, 0);
    EXPECT_EQ(bar->value(), 0);
}

// A 30,000-PLU job: the bar moves while the rows are written and again,
// step by step, while the workbook is packed; the workbook holds every PLU.
TEST_F(PluRangeWindows, AnExportShowsItsProgressWhileTheWorkbookIsPacked)
{
    controls::TStringGridEx *grid = openGenerated(QStringLiteral("X.EDF"), false, 30000);
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    activate();
    const QString folder = path(QStringLiteral("out"));
    QDir().mkpath(folder);
    controls::TStatusProgressBar *bar = form_->statusProgressBar();
    ProgressWatch watch(bar, folder);
    exportFrom(plu_, folder + QStringLiteral("/plu.xlsx"));
    const std::vector<int> packed = watch.packed();
    EXPECT_GE(packed.size(), 2u) << "no progress while the workbook was packed";
    EXPECT_TRUE(std::any_of(watch.seen.begin(), watch.seen.end(), [&](const auto &s) {
        return !s.second && s.first > 0 && (packed.empty() || s.first < packed.front());
    })) << "no progress while the rows were written";
    expectCountedToTheEnd(watch, bar);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plu.xlsx")});
    sheet::SheetTable table;
    ASSERT_TRUE(sheet::ReadSheet(folder + QStringLiteral("/plu.xlsx"), {}, table).ok());
    EXPECT_EQ(table.rowCount(), 30001);
}

// The Customer File window's export of the bundled sample's customers counts
// on the same bar; the workbook holds them under their headings.
TEST_F(PluRangeWindows, ACustomerExportShowsItsProgress)
{
    if (!openPlu("ORVK203.EDF", QStringLiteral("C.EDF")))
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *customers = openFromMenu(*form_, "AEdit_CustomerFile");
    ASSERT_NE(customers, nullptr);
    auto *grid = qobject_cast<controls::TStringGridEx *>(customers->DataGrid());
    ASSERT_NE(grid, nullptr);
    clickGridCell(grid, 1, 1);
    const QString folder = path(QStringLiteral("cust"));
    QDir().mkpath(folder);
    controls::TStatusProgressBar *bar = form_->statusProgressBar();
    ProgressWatch watch(bar, folder);
    exportFrom(customers, folder + QStringLiteral("/customers.xlsx"));
    expectCountedToTheEnd(watch, bar);
    sheet::SheetTable table;
    ASSERT_TRUE(sheet::ReadSheet(folder + QStringLiteral("/customers.xlsx"), {}, table).ok());
    ASSERT_EQ(table.rowCount(), 4);
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(table.cell(r, 1).substr(0, 10), "CUSTOMER " + std::to_string(r));
    // The keys go on to the list, as after the PLU window's export.
    pressKey(Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2) << "Down after the export did not reach the customer list";
}

// File > Save As of a job: its file dialog is off the screen and the main
// window given back while the copy's progress runs, as after the export's.
TEST_F(PluRangeWindows, SaveAsGivesTheWindowBackBeforeTheCopyRuns)
{
    if (!openGenerated(QStringLiteral("A.EDF"), false, 30000))
        GTEST_SKIP() << "no sample job in the program folder";
    activate();
    controls::TStatusProgressBar *bar = form_->statusProgressBar();
    ProgressWatch watch(bar, path(QString()));
    {
        FileDialogAnswer name(path(QStringLiteral("B.EDF")));
        NoBoxes none;
        form_->action(QStringLiteral("AFile_SaveAs"))->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(name.done());
        EXPECT_EQ(none.texts, QStringList());
    }
    ASSERT_FALSE(watch.seen.empty()) << "no progress while the copy was written";
    EXPECT_FALSE(watch.dialogShown) << "the file dialog stays while the copy runs";
    EXPECT_TRUE(watch.windowGiven) << "the main window is not given back while the copy runs";
    // The copy is the job as it was, now the open one.
    EXPECT_TRUE(readFile(QStringLiteral("B.EDF")) == readFile(QStringLiteral("A.EDF")));
    EXPECT_EQ(bar->value(), 0);
}

}  // namespace
}  // namespace apptest
