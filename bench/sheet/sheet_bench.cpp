// The spreadsheet layer on 100,000 rows of 50 cells: writing the .xlsx,
// reading it whole and reading two columns of it, reading the same as CSV.
#include "common/sheet/sheet.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// Times writing and reading one generated table through the sheet layer. The cases share a
// temporary folder: the write case leaves the workbook there and the read cases reuse it, building
// it first when run alone. Both formats take their rows from the same generator, so their read
// times compare like with like.
constexpr int kRows = 100000;
constexpr int kColumns = 50;

// Column 0 is a 14-digit number unique to the row; the other texts repeat every 997 rows. Row
// 1000, column 7 gives "v3_7", since 1000 % 997 is 3.
std::vector<std::string> rowCells(int r)
{
    std::vector<std::string> cells(kColumns);
    for (int c = 0; c < kColumns; ++c)
        cells[std::size_t(c)] = c == 0 ? std::to_string(10000000000000LL + r) : "v" + std::to_string(r % 997) + "_" + std::to_string(c);
    return cells;
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString xlsxPath()
{
    return folder().filePath(QStringLiteral("bench.xlsx"));
}

QString csvPath()
{
    const QString path = folder().filePath(QStringLiteral("bench.csv"));
    if (!QFile::exists(path)) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        for (int r = 0; r < kRows; ++r) {
            std::string line;
            // An empty line marks the first cell, which works because no generated cell is empty.
            // None holds a comma or quote either, so the cells are joined unquoted.
            for (const auto& cell : rowCells(r))
                line += (line.empty() ? "" : ",") + cell;
            line += "\r\n";
            f.write(line.data(), qint64(line.size()));
        }
    }
    return path;
}

void writeXlsx()
{
    sheet::SheetWriter writer;
    if (!writer.open(xlsxPath()).ok())
        return;
    for (int r = 0; r < kRows; ++r)
        writer.addRow(rowCells(r));
    writer.close();
}

void BM_WriteXlsx(benchmark::State& state)
{
    // The time includes generating the row strings, not just the writer's work.
    for (auto _ : state)
        writeXlsx();
}
BENCHMARK(BM_WriteXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);

void readBench(benchmark::State& state, const QString& path, std::vector<int> columns)
{
    sheet::ReadRequest request;
    request.columns = std::move(columns);
    for (auto _ : state) {
        sheet::SheetTable table;
        const auto status = sheet::ReadSheet(path, request, table);
        // The row count is checked too, so a short read is reported as an error instead of a fast
        // time.
        if (!status.ok() || table.rowCount() != kRows)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(table.cell(kRows - 1, 0));
    }
}

void BM_ReadXlsxAll(benchmark::State& state)
{
    // Built before readBench starts its timed loop, so the writing stays out of the read time.
    if (!QFile::exists(xlsxPath()))
        writeXlsx();
    readBench(state, xlsxPath(), {});
}
BENCHMARK(BM_ReadXlsxAll)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReadXlsxTwoColumns(benchmark::State& state)
{
    if (!QFile::exists(xlsxPath()))
        writeXlsx();
    readBench(state, xlsxPath(), {0, 7});
}
BENCHMARK(BM_ReadXlsxTwoColumns)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReadCsvAll(benchmark::State& state)
{
    readBench(state, csvPath(), {});
}
BENCHMARK(BM_ReadCsvAll)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
