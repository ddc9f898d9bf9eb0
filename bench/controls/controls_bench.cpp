// The editing grid at the size of a large PLU file: 100,000 rows by 45 columns.

#include "controls/gridprinter.h"
#include "controls/gridstoremodel.h"
#include "controls/stringgridex.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace controls;

namespace {

// Measures filling, sorting, searching, column sizing and print layout of the editing grid. The
// two fill benchmarks build a fresh grid in each pass, while the others share the one from
// filledGrid(), so the row order and sort options left by one are what the next one finds. Cell
// texts come from sampleRows(), prepared ahead so that formatting them is not timed. The program
// has its own main because a QApplication must exist before the first grid is made.
constexpr int kRows = 100000;
constexpr int kCols = 45;

// A cell as a PLU editor fills it: codes, names, prices, flags.
std::string cellText(int col, int row)
{
    char buf[64];
    // The column modulo 5 picks the kind of text, so the 45 columns hold nine of each kind.
    switch (col % 5) {
    case 0: std::snprintf(buf, sizeof buf, "%014d", (row * 7919) % 100000000); break;
    case 1: std::snprintf(buf, sizeof buf, "Item name %d %c", row, 'A' + row % 26); break;
    // Row 250 gives 250.50, and row 1000 gives 0.00.
    case 2: std::snprintf(buf, sizeof buf, "%d.%02d", row % 1000, row % 100); break;
    case 3: std::snprintf(buf, sizeof buf, "%02X", row % 256); break;
    default: std::snprintf(buf, sizeof buf, "%d", row % 97); break;
    }
    return buf;
}

// Texts of 1,000 sample rows, made once so that the fill measures the grid.
const std::vector<std::vector<std::string>> &sampleRows()
{
    static const std::vector<std::vector<std::string>> rows = [] {
        std::vector<std::vector<std::string>> out(1000, std::vector<std::string>(kCols));
        for (int r = 0; r < 1000; ++r)
            for (int c = 0; c < kCols; ++c)
                out[std::size_t(r)][std::size_t(c)] = cellText(c, r + 1);
        return out;
    }();
    return rows;
}

// Fills row 0 with headings and rows 1 to kRows with data. With lock set, the display stays locked
// from before the resizing until the last cell is in, so a return added in between would have to
// unlock it.
void fill(TStringGridEx &grid, bool lock = true)
{
    const auto &samples = sampleRows();
    if (lock)
        grid.LockDisplay();
    grid.setColCount(kCols);
    grid.setRowCount(kRows + 1);
    for (int c = 0; c < kCols; ++c)
        grid.setCells(c, 0, QStringLiteral("Field %1").arg(c));
    char code[16];
    for (int r = 1; r <= kRows; ++r) {
        // The sample rows repeat every 1,000 rows. Entry 1 was made for row 2, so column 1 of grid
        // row 1 reads "Item name 2 C".
        const auto &sample = samples[std::size_t(r % 1000)];
        for (int c = 0; c < kCols; ++c) {
            // 7919 has no common factor with 100000000, so the remainders differ in every row.
            // They are not in ascending order either: row 12628 gives 100001132, which wraps to
            // 1132. The largest product, 791900000, still fits in an int.
            if (c == 0) {
                // Unique codes in the first column.
                std::snprintf(code, sizeof code, "%014d", (r * 7919) % 100000000);
                grid.setCellBytes(c, r, code);
            } else {
                grid.setCellBytes(c, r, sample[std::size_t(c)]);
            }
        }
    }
    if (lock)
        grid.UnlockDisplay();
}

// Builds the shared grid at the first call, which the callers make ahead of their timed loops.
// Changes a benchmark makes to it stay for the rest of the run.
TStringGridEx &filledGrid()
{
    static std::unique_ptr<TStringGridEx> grid = [] {
        auto g = std::make_unique<TStringGridEx>();
        g->resize(800, 600);
        fill(*g);
        return g;
    }();
    return *grid;
}

void BM_Fill(benchmark::State &state)
{
    // Builds the samples now; otherwise the first timed pass would pay for them.
    sampleRows();
    for (auto _ : state) {
        TStringGridEx grid;
        fill(grid);
        state.counters["store_MB"] = double(grid.Store().MemoryUsage()) / (1024 * 1024);
    }
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same fill by an owner that does not lock the display, on a shown grid.
void BM_FillUnlocked(benchmark::State &state)
{
    sampleRows();
    for (auto _ : state) {
        TStringGridEx grid;
        grid.resize(800, 600);
        grid.show();
        fill(grid, false);
    }
}
BENCHMARK(BM_FillUnlocked)->Unit(benchmark::kMillisecond)->Iterations(1);

// The direction flips after each pass, so a pass does not sort rows that already stand in the
// order it asks for. Column 1 has 1,000 different texts with 100 rows each, whereas the codes in
// column 0 are all different.
void BM_SortByColumn(benchmark::State &state)
{
    TStringGridEx &grid = filledGrid();
    bool ascending = true;
    for (auto _ : state) {
        grid.SortByColumn(int(state.range(0)), ascending);
        ascending = !ascending;
    }
}
BENCHMARK(BM_SortByColumn)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_SortNumeric(benchmark::State &state)
{
    TStringGridEx &grid = filledGrid();
    grid.SortOptions().SortStyle = ssNumeric;
    bool ascending = true;
    for (auto _ : state) {
        grid.SortByColumn(2, ascending);
        ascending = !ascending;
    }
    // The grid is shared, so a numeric style left in place would change any later sort.
    grid.SortOptions().SortStyle = ssExtended;
}
BENCHMARK(BM_SortNumeric)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_SearchNothing(benchmark::State &state)
{
    TStringGridEx &grid = filledGrid();
    for (auto _ : state) {
        // Goes back to the first data row so that each pass searches from the same place. The text
        // occurs in no cell, so no match can end the search early.
        grid.GotoCell(0, 1);
        benchmark::DoNotOptimize(grid.SearchNext(QStringLiteral("no such text"), state.range(0) != 0));
    }
}
BENCHMARK(BM_SearchNothing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AutoSizeColumns(benchmark::State &state)
{
    TStringGridEx &grid = filledGrid();
    for (auto _ : state)
        grid.AutoSizeColumns();
}
BENCHMARK(BM_AutoSizeColumns)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrinterPageLayout(benchmark::State &state)
{
    TStringGridEx &grid = filledGrid();
    TBrelSGridPrinter printer;
    printer.TargetGrid = &grid;
    for (auto _ : state) {
        printer.CalcPages();
        benchmark::DoNotOptimize(printer.PageCount());
    }
    state.counters["pages"] = printer.PageCount();
}
BENCHMARK(BM_PrinterPageLayout)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PreviewLastPage(benchmark::State &state)
{
    TStringGridEx &grid = filledGrid();
    TBrelSGridPrinter printer;
    printer.TargetGrid = &grid;
    QImage image;
    for (auto _ : state) {
        printer.PreviewFirstPage(&image);
        benchmark::DoNotOptimize(printer.GotoNextPage());
    }
}
BENCHMARK(BM_PreviewLastPage)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Lets the program run without a display, while a platform already chosen in the environment
    // is kept. It has to come before QApplication, which reads the variable when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes its own options out of argc and argv first, and the benchmark library then parses
    // what is left.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
