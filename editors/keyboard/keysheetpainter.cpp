/*
 * Draws the key sheet and converts its fonts and texts between stored and shown form. ScaleSheet
 * fits the sheet into the space available, and the resulting SheetScale in the SheetView governs
 * all later pixel work. PaintSheet lays the background and calls PaintKey for the keys in the
 * exposed area; PaintKey works out the key's geometry and then draws the frame and the face for
 * the view's mode. PaintSelection draws its mark over that and so has to come after it. Columns
 * and rows count from 1, and nothing is kept between calls.
 */
#include "keysheetpainter.h"

#include "common/codepage.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace keyboard {

namespace {

QColor fromColorRef(std::uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// Point sizes of the drawing as pixels at the usual 96 dots an inch.
int pointsToPixels(int points) { return std::max(1, points * 96 / 72); }

// The b fields describe the whole box, the f fields the face inside the gap. br and bb are the
// last pixels of the box, but fr and fb lie one past the last pixel of the face. The widths and
// heights are one less than the number of pixels.
struct Geometry {
    QRect box;    // inclusive pixels
    int bl, bt, br, bb, bw, bh;
    int fl, ft, fr, fb, fw, fh;
};

// A single key at column 1 with cellSize 34 and keyGap 2 has its box from 0 to 33, fl 2, fr 32 and
// fw 29, so its face fills the 30 pixels from 2 to 31.
Geometry geometryOf(int col, int row, int shape, const SheetScale &s)
{
    Geometry g;
    g.box = KeyBox(col, row, shape, s.cellSize);
    g.bl = g.box.left();
    g.bt = g.box.top();
    g.br = g.box.right();
    g.bb = g.box.bottom();
    g.bw = g.br - g.bl;
    g.bh = g.bb - g.bt;
    g.fl = g.bl + s.keyGap;
    g.ft = g.bt + s.keyGap;
    g.fr = g.br - s.keyGap + 1;
    g.fb = g.bb - s.keyGap + 1;
    g.fw = g.fr - g.fl - 1;
    g.fh = g.fb - g.ft - 1;
    return g;
}

// The face as the drawing fills it: FL..FR-1 by FT..FB-1, outlined in black.
void paintFace(QPainter &p, const Geometry &g, const QColor &brush)
{
    // A gap that eats up the whole box leaves no face to draw.
    if (g.fr <= g.fl || g.fb <= g.ft)
        return;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(brush);
    p.drawRect(QRect(g.fl, g.ft, g.fr - g.fl - 1, g.fb - g.ft - 1));
}

// Centres the text on the box but clips it to the face, so a text that is too wide loses about the
// same on both sides and never covers the frame. The save and restore drop the clip again.
void drawCentred(QPainter &p, const Geometry &g, const QString &text, const QFont &font, const QColor &colour)
{
    p.setFont(font);
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(text), h = fm.height();
    const int x = g.bl + (g.bw - w) / 2, y = g.bt + (g.bh - h) / 2;
    p.save();
    p.setClipRect(QRect(g.fl, g.ft, std::max(0, g.fr - g.fl), std::max(0, g.fb - g.ft)));
    p.setPen(colour);
    p.drawText(QRect(x, y, w + 1, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    p.restore();
}

} // namespace

// Kelv codes take four hexadecimal digits, 26 giving 001A; the others take at least three decimal
// digits, 7 giving 007. The width is a minimum, so longer decimal codes are not cut.
QString KeyCodeText(SheetFamily family, int code)
{
    if (family == SheetFamily::Kelv)
        return QStringLiteral("%1").arg(unsigned(code) & 0xFFFFu, 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0'));
}

namespace {

void paintKeyTop(QPainter &p, const SheetView &view, const TKeyCell &cell, const Geometry &g)
{
    const int k = cell.KeyCode;
    // Only codes in the PLU range follow the chosen menu group; other keys read their lines from
    // group 0.
    const int group = k >= view.pluKeyBase && k < view.pluKeyBase + view.pluKeyCount ? view.menuGroup : 0;
    const bool any = view.keyTops && view.keyTops(k, 1, group) != nullptr;
    if (!any) {
        // A code without a key-top image shows a white face without text.
        paintFace(p, g, Qt::white);
        return;
    }
    // The bands in 64 bits, kept on the face: no stored size can overflow them.
    long long a = 0;
    // Turns a running sum of line sizes into a y position: on a face 30 pixels high, half the
    // total gives ft + 15. Since each edge comes from the sum and not from added-up heights,
    // rounding does not pile up and neighbouring bands meet. Sums beyond the total stop at the
    // lower edge, which leaves later bands empty.
    const auto bandEdge = [&g](long long shares) {
        return int(std::clamp<long long>(g.ft + (g.fh + 1LL) * shares / kKeyTopSizeTotal, g.ft, g.ft + g.fh + 1LL));
    };
    for (int i = 1; i <= kKeyTopLines; ++i) {
        const TKeyImgDat1 *line = view.keyTops(k, i, group);
        if (!line)
            continue;
        const int top = bandEdge(a);
        // Added before the test for an empty band, so a line too thin to be seen still moves the
        // next one down. A missing line adds nothing.
        a += line->Size;
        const int bottom = bandEdge(a);
        const QRect band(g.fl, top, std::max(0, g.fr - g.fl), std::max(0, bottom - top));
        if (band.isEmpty())
            continue;
        p.fillRect(band, fromColorRef(line->BackColor));
        const QFont font = SheetFont(line->FontName, bottom - top, line->Style);
        const QString text = SheetText(line->FontName, line->Text);
        const int w = QFontMetrics(font).horizontalAdvance(text);
        int x = g.fl;
        if (line->Alignment == KeyAlignment::Right)
            x = g.fr - w;
        else if (line->Alignment == KeyAlignment::Centre)
            x = g.fl + (g.fw - w) / 2;
        // The clip keeps a long text inside its own band, and the restore removes it before the
        // next line.
        p.save();
        p.setClipRect(band);
        p.setFont(font);
        p.setPen(fromColorRef(line->Color));
        p.drawText(QRect(x, top, w + 1, bottom - top), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        p.restore();
    }
    if (!view.withSymbols || !view.symbols)
        return;
    // Spacing and size are stored as shares of kKeyTopSizeTotal, like the line heights, and scale
    // with the key.
    const int sp = view.symbolSpace * view.scale.keySize / kKeyTopSizeTotal;
    const int sz = view.symbolSize * view.scale.keySize / kKeyTopSizeTotal;
    for (int slot = 1; slot <= kSymbolSlots; ++slot) {
        const int v = cell.symbol(slot);
        if (v == 0 || (slot == 3 && !view.upperBox) || (slot == 4 && !view.lowerBox))
            continue;
        const SymbolText s = view.symbols(v);
        if (s.text.empty())
            continue;
        const QFont font = SheetFont(s.font, sz);
        const QString text = SheetText(s.font, s.text);
        const int w = QFontMetrics(font).horizontalAdvance(text);
        // Slots 1 and 2 stand on the left, 3 and 4 on the right; odd slots are in the upper row
        // and even ones right below. Slot 4 is thus the second symbol on the right.
        const int x = slot <= 2 ? g.fl + sp : g.fr - sp - w;
        const int y = slot % 2 == 1 ? g.ft + sp : g.ft + sp + sz;
        p.setFont(font);
        p.setPen(view.symbolColor);
        p.drawText(QRect(x, y, w + 1, std::max(1, sz)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
}

} // namespace

// 800 by 600 pixels for 20 columns and 10 rows give cells of min(40, 60) = 40. With stroke the gap
// is 40 / 34 * 2, cut to 2, and the key 36; without it the gap is 1 and the key 38. Inputs below 1
// count as 1, which keeps the divisions valid, but cellSize can still become 0 in a very small
// space.
SheetScale ScaleSheet(int width, int height, int cols, int rows, bool stroke)
{
    SheetScale s;
    width = std::max(width, 1);
    height = std::max(height, 1);
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    s.cellSize = std::min(width / cols, height / rows);
    const int m = stroke ? 2 : 1;
    s.keyGap = int(std::trunc(double(s.cellSize) / double(2 * m + 30) * m));
    s.keySize = s.cellSize - 2 * s.keyGap;
    return s;
}

// The anchor cell is given and the shape says which way the key grows from it. ksQuadLeftUpper at
// column 3, row 3 with cells of 10 covers columns and rows 2 to 3, so pixels 10 to 29 both ways.
QRect KeyBox(int col, int row, int shape, int cellSize)
{
    int c0 = col, c1 = col, r0 = row, r1 = row;
    switch (shape) {
    case ksDoubleLeft: c0 = col - 1; break;
    case ksDoubleRight: c1 = col + 1; break;
    case ksDoubleUpper: r0 = row - 1; break;
    case ksDoubleLower: r1 = row + 1; break;
    case ksQuadLeftUpper: c0 = col - 1; r0 = row - 1; break;
    case ksQuadRightUpper: c1 = col + 1; r0 = row - 1; break;
    case ksQuadRightUnder: c1 = col + 1; r1 = row + 1; break;
    case ksQuadLeftUnder: c0 = col - 1; r1 = row + 1; break;
    default: break;
    }
    return QRect(QPoint(cellSize * (c0 - 1), cellSize * (r0 - 1)), QPoint(cellSize * c1 - 1, cellSize * r1 - 1));
}

QRect KeyFace(const QRect &box, int keyGap) { return box.adjusted(keyGap, keyGap, -keyGap, -keyGap); }

// Draws one key within its own save and restore. Outside cells draw nothing. A blank cell is
// filled with grey only when eraseBlank is set, which a caller needs when an older key may still
// be showing there.
void PaintKey(QPainter &p, const SheetView &view, const KeySheet &sheet, int col, int row, bool drawFrame, bool eraseBlank)
{
    const TKeyCell *cell = sheet.cell(col, row);
    if (!cell || cell->Shape == ksOutside)
        return;
    const Geometry g = geometryOf(col, row, cell->Shape, view.scale);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    if (cell->Shape == ksNoKey) {
        if (eraseBlank)
            p.fillRect(g.box, kSheetGrey);
        p.restore();
        return;
    }
    if (drawFrame) {
        if (!view.stroke) {
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::NoBrush);
            // bw and bh are one less than the pixel counts, so the outline falls exactly on the
            // last pixels of the box.
            p.drawRect(QRect(g.bl, g.bt, g.bw, g.bh));
        } else {
            // A raised edge as wide as the gap: each pass draws a ring one pixel further in, light
            // at the top and left, dark at the right and bottom. Black comes second and so takes
            // the corner pixels the lines share.
            for (int j = 0; j < view.scale.keyGap; ++j) {
                p.setPen(QPen(Qt::white, 1));
                p.drawLine(g.br - j, g.bt + j, g.bl + j, g.bt + j);
                p.drawLine(g.bl + j, g.bt + j, g.bl + j, g.bb - j);
                p.setPen(QPen(Qt::black, 1));
                p.drawLine(g.br - j, g.bt + j, g.br - j, g.bb - j);
                p.drawLine(g.br - j, g.bb - j, g.bl + j, g.bb - j);
            }
        }
    }
    switch (view.mode) {
    case SheetMode::Code: {
        paintFace(p, g, view.stroke ? kSheetSilver : QColor(Qt::white));
        // Kelv codes have four digits instead of three, so their text is made smaller to fit.
        const int div = view.family == SheetFamily::Kelv ? 4 : 3;
        QFont font = SheetFont("Arial", pointsToPixels(std::max(1, std::min(g.fw, g.fh) / div)));
        drawCentred(p, g, KeyCodeText(view.family, cell->KeyCode), font, Qt::black);
        break;
    }
    case SheetMode::KeyTop:
        paintKeyTop(p, view, *cell, g);
        break;
    case SheetMode::Character: {
        const int v = view.upperKey ? cell->symbol(3) : cell->symbol(4);
        // An empty slot gets a face of its own colour, while value 0 keeps the ordinary face;
        // neither gets a text.
        const QColor brush = v == kEmptySymbol ? (view.stroke ? kSheetGrey : kSheetSilver)
                                               : (view.stroke ? kSheetSilver : QColor(Qt::white));
        paintFace(p, g, brush);
        if (v != 0 && v != kEmptySymbol && view.symbols) {
            const SymbolText s = view.symbols(v);
            const int px = pointsToPixels(std::max(1, std::min(g.fw, g.fh) / 3));
            drawCentred(p, g, SheetText(s.font, s.text), SheetFont(s.font, px), Qt::black);
        }
        break;
    }
    }
    p.restore();
}

void PaintSheet(QPainter &p, const SheetView &view, const KeySheet &sheet, const QRect &exposed)
{
    const int cs = view.scale.cellSize;
    const QRect all(0, 0, cs * sheet.cols(), cs * sheet.rows());
    // A null rectangle asks for the whole sheet.
    const QRect area = exposed.isNull() ? all : exposed.intersected(all);
    p.fillRect(area, kSheetGrey);
    for (int c = 1; c <= sheet.cols(); ++c)
        for (int r = 1; r <= sheet.rows(); ++r) {
            const TKeyCell *cell = sheet.cell(c, r);
            if (!cell || cell->Shape == ksOutside || cell->Shape == ksNoKey)
                continue;
            // Tested with the box of the full shape, so a large key is repainted even when its
            // anchor cell lies outside the exposed area.
            if (!exposed.isNull() && !KeyBox(c, r, cell->Shape, cs).intersects(area))
                continue;
            // Blank cells are skipped above and need no erasing, as the whole area has just been
            // filled with grey.
            PaintKey(p, view, sheet, c, r, true, false);
        }
}

QRect SelectionRect(const SheetView &view, const QRect &cells)
{
    const SheetScale &s = view.scale;
    // One pixel less than the gap, which puts the mark just outside the face. With cells of 34 and
    // keys of 30, o is 1 and cell 1 is marked from 1 to 32 around a face from 2 to 31.
    const int o = (s.cellSize - s.keySize) / 2 - 1;
    const int x1 = (cells.left() - 1) * s.cellSize + o, y1 = (cells.top() - 1) * s.cellSize + o;
    const int x2 = (cells.right() - 1) * s.cellSize + o + s.keySize + 2;
    const int y2 = (cells.bottom() - 1) * s.cellSize + o + s.keySize + 2;
    return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
}

void PaintSelection(QPainter &p, const SheetView &view, const QRect &cells)
{
    const QRect r = SelectionRect(view, cells);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    const QRect outline(r.topLeft(), r.size() - QSize(1, 1));
    // White under black dots: plain on white, silver and grey faces alike.
    p.setPen(QPen(Qt::white, 1, Qt::SolidLine));
    p.drawRect(outline);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(outline);
    p.restore();
}

// The way back from SheetFont, from the family on screen to the name that is stored. Both must be
// changed together, or a font would be stored under its substitute's name.
std::string SheetFontName(const QString &family, const std::string &lineName)
{
    if (family == QLatin1String("Liberation Sans"))
        return "Arial";
    if (family == QLatin1String("Liberation Serif"))
        return "Times New Roman";
    if (family == QLatin1String("IPAGothic"))
        return std::string(kGothicFontName);
    // Three stored names share this family, so the line's previous name decides which one is
    // meant; with any other previous name the family itself is stored.
    if (family == QLatin1String("DejaVu Sans") &&
        (lineName == "System" || lineName == "Symbol" || lineName == "Wingdings"))
        return lineName;
    return common::EncodeText(family);
}

QFont SheetFont(const std::string &name, int pixelHeight, int style)
{
    QString family;
    if (name == "Arial")
        family = QStringLiteral("Liberation Sans");
    else if (name == "Times New Roman")
        family = QStringLiteral("Liberation Serif");
    else if (name == "System" || name == "Symbol" || name == "Wingdings")
        family = QStringLiteral("DejaVu Sans");
    else if (name == kGothicFontName)
        family = QStringLiteral("IPAGothic");
    else
        family = common::DecodeText(name);
    QFont f(family);
    // Qt accepts only pixel sizes above zero, and a thin band or small key can ask for 0.
    f.setPixelSize(std::max(1, pixelHeight));
    f.setBold(style & fsBold);
    f.setItalic(style & fsItalic);
    f.setUnderline(style & fsUnderline);
    f.setStrikeOut(style & fsStrikeOut);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

namespace {

// Indexed by the distance from A or a, so each table needs its 26 entries in this order: C, at
// index 2, shows as chi.
const char16_t kSymbolUpper[] = u"ΑΒΧΔΕΦΓΗΙϑΚΛΜΝΟΠΘΡΣΤΥςΩΞΨΖ";
const char16_t kSymbolLower[] = u"αβχδεφγηιϕκλμνοπθρστυϖωξψζ";

// The stand-in of a byte in a symbol font; the byte itself when it has none.
char16_t symbolStandIn(bool symbol, unsigned char c)
{
    if (symbol) {
        if (c >= 'A' && c <= 'Z')
            return kSymbolUpper[c - 'A'];
        if (c >= 'a' && c <= 'z')
            return kSymbolLower[c - 'a'];
        // 0xAC becomes U+2190 and 0xAF becomes U+2193.
        if (c >= 0xAC && c <= 0xAF)
            return char16_t(0x2190 + (c - 0xAC));  // the four arrows
        return c;
    }
    if (c == 0xF1)
        return 0x21E7;
    if (c == 0xF2)
        return 0x21E9;
    return c;
}

bool symbolFont(const std::string &fontName) { return fontName == "Symbol" || fontName == "Wingdings"; }

} // namespace

QString SheetText(const std::string &fontName, const std::string &bytes)
{
    if (!symbolFont(fontName))
        return common::DecodeText(bytes);
    const bool symbol = fontName == "Symbol";
    QString out;
    // One character comes out for each byte, so positions in the shown text match those in the
    // stored one.
    for (unsigned char c : bytes)
        out += QChar(symbolStandIn(symbol, c));
    return out;
}

std::string SheetBytes(const std::string &fontName, const QString &shown)
{
    if (!symbolFont(fontName))
        return common::EncodeText(shown);
    const bool symbol = fontName == "Symbol";
    std::string out;
    for (const QChar ch : shown) {
        const char16_t u = ch.unicode();
        int byte = -1;
        for (int c = 0x20; c < 0x100 && byte < 0; ++c)
            if (c != u && symbolStandIn(symbol, (unsigned char)c) == u)
                byte = c;
        if (byte < 0 && u < 0x100)
            byte = u;
        if (byte >= 0)
            out += char(byte);
        else
            out += common::EncodeText(QString(ch));
    }
    return out;
}

bool SheetLoses(const QString &shown, const std::string &bytes)
{
    // Counts on the encoder writing a question mark for what it cannot express: one in the shown
    // text against two in the bytes means that a character was lost. The bytes must be the encoded
    // form of this same text.
    return std::count(bytes.begin(), bytes.end(), '?') != shown.count(QLatin1Char('?'));
}

} // namespace keyboard
