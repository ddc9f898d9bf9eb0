// Drawing of a key sheet on any QPainter (the key-image window, a QImage in
// tests, a print preview): square cells scaled to the window, each key drawn
// from its anchor cell as a flat outlined square or a raised cap over the
// cells its shape covers, showing its code, its key-top image or its
// character key. Nothing here reads a widget: the edit mode, menu level and
// box states come in a SheetView, key tops and symbol texts through lookups.
#pragma once

#include "editors/keyboard/core/keyimage.h"
#include "editors/keyboard/core/keysheet.h"

#include <QColor>
#include <QFont>
#include <QRect>

#include <functional>
#include <string>

class QPainter;

namespace keyboard {

enum class SheetFamily { Classic, Vesh3, Kelv };
enum class SheetMode { Code = 0, KeyTop = 1, Character = 2 };

// Cell size, gap and face of a sheet in a client area.
struct SheetScale {
    int cellSize = 1;
    int keyGap = 0;
    int keySize = 1;
};
// CellSize = min(W div cols, H div rows) (0 counts as 1); KeyGap = CellSize div 32
// on flat sheets, div 17 on stroke sheets; KeySize = CellSize - 2 * KeyGap.
SheetScale ScaleSheet(int width, int height, int cols, int rows, bool stroke);

// Key-top lines of a code in a menu group; nullptr when the code has none.
using KeyTopLookup = std::function<const TKeyImgDat1 *(int keyCode, int line, int group)>;
// Text and font name of a symbol or character code (empty text: none).
struct SymbolText {
    std::string text;
    std::string font;
};
using SymbolLookup = std::function<SymbolText(int code)>;

struct SheetView {
    SheetFamily family = SheetFamily::Classic;
    bool stroke = false;
    SheetScale scale;
    SheetMode mode = SheetMode::Code;
    int menuGroup = 0;              // MenuCb: the group of the PLU keys' key tops
    int pluKeyBase = 0, pluKeyCount = 0;
    bool withSymbols = false;       // "With Character Symbol"
    bool upperBox = false;          // slot 3 printed
    bool lowerBox = false;          // slot 4 printed
    bool upperKey = true;           // character mode shows slot 3, else slot 4
    int symbolSize = 10, symbolSpace = 2;   // in 42nds of a one-cell face
    QColor symbolColor = Qt::black;
    KeyTopLookup keyTops;
    SymbolLookup symbols;
};

// The colours of the sheet.
inline const QColor kSheetGrey(128, 128, 128);
inline const QColor kSheetSilver(192, 192, 192);

// Pixel box of the key anchored at (col, row) with shape: the union of the
// cells it covers (inclusive corners in the QRect sense).
QRect KeyBox(int col, int row, int shape, int cellSize);
// The face: the box shrunk by the gap on every side.
QRect KeyFace(const QRect &box, int keyGap);

// One cell: nothing for an outside position; grey for a blank cell when
// eraseBlank; the frame or rim when drawFrame; then the face by the mode.
void PaintKey(QPainter &p, const SheetView &view, const KeySheet &sheet, int col, int row, bool drawFrame,
              bool eraseBlank);
// The whole sheet (grey canvas first), or the keys meeting exposed when given.
void PaintSheet(QPainter &p, const SheetView &view, const KeySheet &sheet, const QRect &exposed = QRect());
// The selection mark of a cell rectangle (left/top = first column/row,
// right/bottom = last), drawn over the keys as a dotted black-and-white
// rectangle one pixel outside the faces of its first and last cells.
QRect SelectionRect(const SheetView &view, const QRect &cells);
void PaintSelection(QPainter &p, const SheetView &view, const QRect &cells);

// The code a key shows in code mode: Kelv hexadecimal of at least 4 digits,
// the others decimal of at least 3.
QString KeyCodeText(SheetFamily family, int code);

// The font a stored font name stands for on this system: "Arial" Liberation
// Sans, "Times New Roman" Liberation Serif, "System" DejaVu Sans, the Gothic
// name IPAGothic, others as named; the pixel height set.
QFont SheetFont(const std::string &name, int pixelHeight, int style = 0);
// The name a layout file keeps for a family chosen on this machine: the
// reverse of SheetFont (Liberation Sans is Arial, Liberation Serif Times New
// Roman, IPAGothic the Gothic face of kanji mode, DejaVu Sans keeps a System,
// Symbol or Wingdings name the line had); any other family as it is.
std::string SheetFontName(const QString &family, const std::string &lineName);
// Text in a symbol font shown with its glyph map ("Symbol": Latin letters as
// Greek ones, $AC and $AE arrows; "Wingdings": $F1 and $F2 arrows); other
// fonts decode the bytes in the program's code page.
QString SheetText(const std::string &fontName, const std::string &bytes);
// The bytes a text shown by SheetText stands for: in a symbol font each
// stand-in goes back to its byte and any other character below 256 is that
// byte (what the font shows for it); other fonts encode in the code page.
std::string SheetBytes(const std::string &fontName, const QString &shown);
// Characters of shown that its bytes lost (each kept as "?"): a character the
// font's bytes and the code page cannot hold.
bool SheetLoses(const QString &shown, const std::string &bytes);

} // namespace keyboard
