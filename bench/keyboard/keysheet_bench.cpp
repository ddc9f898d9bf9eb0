// Painting a whole 19 x 11 key sheet in key-top mode with symbols, as a
// resize or a change of the menu level repaints it.
#include "editors/keyboard/keysheetpainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace keyboard;

namespace {

void BM_PaintSheet19x11KeyTops(benchmark::State &state)
{
    KeySheet sheet(SheetSize{19, 11});
    for (int c = 1; c <= 19; ++c)
        for (int r = 1; r <= 11; ++r) {
            sheet.at(c, r).Shape = ksSingle;
            // Codes run from 12 at column 1, row 1 to 220 at column 19, row 11, and no two keys
            // share one.
            sheet.at(c, r).KeyCode = c * 11 + r;
            sheet.at(c, r).Symbols = {1, 2, 3, 4};
        }
    // Entry 0 stays default; the lambda below hands out pointers into this array, so a line index
    // must stay within 0 to 7.
    TKeyImgDat1 lines[8];
    for (int i = 1; i <= 7; ++i) {
        lines[i].Text = "LINE " + std::to_string(i);
        lines[i].FontName = "Arial";
    }
    SheetView v;
    v.mode = SheetMode::KeyTop;
    v.scale = ScaleSheet(1000, 600, 19, 11, false);
    v.withSymbols = v.upperBox = v.lowerBox = true;
    v.keyTops = [&](int, int line, int) { return &lines[line]; };
    // Symbols 1 to 4 set on each key come out as the letters B to E.
    v.symbols = [](int code) { return SymbolText{std::string(1, char('A' + code)), "Symbol"}; };
    // Allocated once outside the timed loop, at the scaled cell size times the sheet's columns and
    // rows.
    QImage img(v.scale.cellSize * 19, v.scale.cellSize * 11, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&img);
        PaintSheet(p, v, sheet);
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_PaintSheet19x11KeyTops)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this must come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
