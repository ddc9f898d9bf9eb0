// Printing a key sheet to scale: which outline and key layout serve a
// keyboard, where every key lands in device units (a pure function of the
// sheet, the sizes and the resolution), the paper checks, and the drawing
// of the outline and of one key on any QPainter (a printer, a PDF, an image).
#pragma once

#include "editors/keyboard/core/keyimage.h"
#include "editors/keyboard/core/keysheet.h"

#include <QColor>
#include <QRect>

#include <functional>
#include <string>
#include <vector>

class QPainter;

namespace keyboard {

// Inches to device units, truncated once per coordinate.
struct PrintUnits {
    double dpiX = 600, dpiY = 600;
    int x(double inches) const { return int(inches * dpiX); }
    int y(double inches) const { return int(inches * dpiY); }
};

enum class PrintOutline { None, Morv60, Morv40, Yant56, Fosk57, Wend5h, Kelv };
enum class PrintLayoutKind { None, NoSort, NoSortYant, NoSortFosk, Sort };

// One drawing routine: the plate outline and the key layout with its
// parameters (X0, Y0 in inches, or in device units for the packed layout).
struct PrintRoutine {
    PrintOutline outline = PrintOutline::None;
    PrintLayoutKind layout = PrintLayoutKind::None;
    double x0 = 0, y0 = 0;
    int border = 0;
    double pitch = 0, s = 0, l = 0;
};

// The routine of a family (0 classic, 1 Vesh3, 2 Kelv), stroke or flat kind,
// keyboard type and the "Sorted button" box; layout None draws nothing.
PrintRoutine PrintRoutineFor(int family, int kind, int keyboardType, bool sorted);
// Landscape when the box is not checked and the family's types ask for it.
bool PrintLandscape(int family, int kind, int keyboardType, bool sorted);

// The outer width and height of a key of that shape.
QSize KeyOuterSize(int shape, double s, double l, const PrintUnits &u);

// A key to draw: its cell, its anchor (bottom-right of a single key there),
// the small size it is drawn with and the page it lies on (from 0).
struct PrintedKey {
    int col = 0, row = 0;
    int x = 0, y = 0;
    double s = 0;
    int page = 0;
};
// The keys of a routine's layout in drawing order; the packed layout breaks
// pages on a page of pageW x pageH device units.
std::vector<PrintedKey> PrintKeys(const KeySheet &sheet, const PrintRoutine &r, const PrintUnits &u, int pageW,
                                  int pageH);
// The rectangle a key covers (its anchor moved by the shape), in device units.
QRect PrintedKeyRect(const KeySheet &sheet, const PrintedKey &k, double l, const PrintUnits &u);

// The paper checks: each failing test in order (height first); empty when
// the page is large enough or the sheet has no test.
enum class PaperTest { Height, Width };
std::vector<PaperTest> PaperSizeFailures(int family, int kind, int keyboardType, bool sorted, int sheetCols,
                                         int sheetRows, int pageW, int pageH, const PrintUnits &u);

// What a key's drawing needs besides the sheet.
struct KeyPrintLook {
    std::function<const TKeyImgDat1 *(int code, int line)> line;  // its group already chosen
    std::function<std::pair<std::string, std::string>(int code)> symbol;  // text, font name
    bool withSymbols = false;
    int symbolSize = 7, symbolSpace = 2;
    QColor symbolColor = Qt::black;
};

void DrawOutline(QPainter &p, PrintOutline outline, const PrintUnits &u);
// One key (frame drawn inward PenWidth thick, seven bands in 42nds of the
// inner height, the corner symbols; white inside the frame when the code has
// no key-top image); shapes 0 and 99 draw nothing.
void DrawPrintedKey(QPainter &p, const TKeyCell &cell, int x, int y, int penWidth, double s, double l,
                    const PrintUnits &u, const KeyPrintLook &look);

} // namespace keyboard
