// The pick-up list filled with 100,000 PLU rows up to the moment it shows, and
// the print preview's first page of a 100,000-row grid.
#include "app/dialogs/pickupform.h"
#include "controls/gridprinter.h"
#include "controls/stringgridex.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times two grid-heavy parts of the user interface, with kRows rows in each. Both benchmarks call
// app() first, since BENCHMARK_MAIN creates no QApplication and widgets need one. The test data is
// built before the timed loops, so the first figure covers creating, filling, showing and
// destroying the form, and the second covers PreviewFirstPage without the filling of the grid.
constexpr int kRows = 100000;

QApplication &app()
{
    // QApplication keeps a reference to argc and uses argv as long as it lives, so these are
    // static like the application itself.
    static int argc = 1;
    static char name[] = "app_bench";
    static char *argv[] = {name, nullptr};
    static QApplication a(argc, argv);
    return a;
}

void PickupShowsHundredThousandPlus(benchmark::State &state)
{
    app();
    QStringList codes, names;
    for (int i = 0; i < kRows; ++i) {
        // Codes are padded to 14 digits and lie seven apart: i = 2 gives 00000000000015, and none
        // repeats.
        codes << QStringLiteral("%1").arg(i * 7 + 1, 14, 10, QLatin1Char('0'));
        names << QStringLiteral("PLU item %1").arg(i);
    }
    for (auto _ : state) {
        std::unique_ptr<orvik::TPickupForm> f(orvik::TPickupForm::CreatePickup(nullptr, {}, {}, 1));
        f->SetColumnItems(3, names, controls::taLeftJustify);
        f->SetColumnItems(2, codes, controls::taRightJustify);
        f->SetColumnNumbers(1, controls::taRightJustify);
        f->SetColumnTitle(1, QStringLiteral("No"));
        f->SetColumnTitle(2, QStringLiteral("Code"));
        f->SetColumnTitle(3, QStringLiteral("Name"));
        f->SetCurrentCell(kRows / 2, 1);
        f->FitLastColumn();
        f->show();
        // Runs the events that show() left in the queue, so that their cost falls inside the
        // timing.
        QApplication::processEvents();
        benchmark::DoNotOptimize(f->DataGrid()->Row());
    }
}
BENCHMARK(PickupShowsHundredThousandPlus)->Unit(benchmark::kMillisecond)->Iterations(3);

void PreviewFirstPageOfHundredThousandRows(benchmark::State &state)
{
    app();
    controls::TStringGridEx grid;
    grid.setColCount(4);
    grid.setRowCount(kRows + 1);
    for (int r = 1; r <= kRows; ++r)
        for (int c = 0; c < 4; ++c)
            grid.setCells(c, r, QStringLiteral("%1-%2").arg(r).arg(c));
    controls::TBrelSGridPrinter printer;
    printer.TargetGrid = &grid;
    printer.TopMargin = 25;
    QImage image;
    for (auto _ : state) {
        printer.PreviewFirstPage(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["pages"] = printer.PageCount();
}
BENCHMARK(PreviewFirstPageOfHundredThousandRows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
