// The key sheet gallery: flat and stroke sheets of sample keys in the three
// edit modes, painted as the keyboard editors paint them. With "--shot FILE"
// it saves a picture of its window and exits.
#include "editors/keyboard/keysheetpainter.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

using namespace keyboard;

namespace {

// Builds a sheet whose cells are addressed from 1, column first. The fill loop makes every cell a
// single key, so the special shapes must be set after it. The fixed cells (4, 2), (2, rows) and
// (3, rows) need a sheet of at least four columns and two rows.
KeySheet gallerySheet(int cols, int rows, bool stroke)
{
    KeySheet sheet(SheetSize{cols, rows});
    int code = 1;
    for (int c = 1; c <= cols; ++c)
        for (int r = 1; r <= rows; ++r) {
            TKeyCell &k = sheet.at(c, r);
            k.Shape = ksSingle;
            k.KeyCode = code++;
            // Cell (1, 1) gets 1 + 2 % 5 = 3 in the first slot and 'A' + 4 = 'E' in the third.
            k.Symbols = {std::uint8_t(1 + (c + r) % 5), 0, std::uint8_t('A' + (c * 3 + r) % 26), kEmptySymbol};
        }
    if (stroke)
        for (int c = 1; c <= cols; ++c)
            sheet.at(c, 1).Shape = ksOutside;
    // The cells next to and below a larger key are marked as holding no key. On the 8 by 5 sheet
    // the quad key at (7, 4) takes (8, 4), (7, 5) and (8, 5) with it.
    sheet.at(2, rows).Shape = ksDoubleRight;
    sheet.at(3, rows).Shape = ksNoKey;
    sheet.at(cols - 1, rows - 1).Shape = ksQuadRightUnder;
    sheet.at(cols, rows - 1).Shape = ksNoKey;
    sheet.at(cols - 1, rows).Shape = ksNoKey;
    sheet.at(cols, rows).Shape = ksNoKey;
    sheet.at(4, 2).Shape = ksNoKey;
    return sheet;
}

class SheetWidget : public QWidget {
public:
    SheetWidget(bool stroke, SheetMode mode)
        : stroke_(stroke), mode_(mode), sheet_(gallerySheet(8, 5, stroke))
    {
        setMinimumSize(8 * 40, 5 * 40);
        for (int i = 1; i <= 7; ++i) {
            lines_[i].Text = i == 2 ? "COFFEE" : i == 4 ? "1.50" : "";
            lines_[i].FontName = "Arial";
            lines_[i].BackColor = i <= 3 ? 0xE0FFFF : 0xFFFFFF;
            lines_[i].Color = i == 4 ? 0x0000C0 : 0x000000;
            lines_[i].Style = i == 2 ? fsBold : 0;
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        SheetView v;
        v.family = stroke_ ? SheetFamily::Kelv : SheetFamily::Classic;
        v.stroke = stroke_;
        v.mode = mode_;
        // Worked out anew at each paint, so the sheet follows the widget when the window is
        // resized.
        v.scale = ScaleSheet(width(), height(), sheet_.cols(), sheet_.rows(), stroke_);
        v.withSymbols = true;
        v.upperBox = true;
        // Codes divisible by three give null, which shows keys without a key top beside keys with
        // one.
        v.keyTops = [this](int code, int line, int) -> const TKeyImgDat1 * { return code % 3 ? &lines_[line] : nullptr; };
        v.symbols = [](int code) -> SymbolText {
            if (code >= 1 && code <= 5)
                return {std::string(1, "abSfp"[code - 1]), "Symbol"};
            return {std::string(1, char(code)), "System"};
        };
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        PaintSheet(p, v, sheet_);
        // Painted after the sheet so that it lies on top. Both corners belong to the QRect, so it
        // spans two by two cells.
        PaintSelection(p, v, QRect(QPoint(2, 2), QPoint(3, 3)));
    }

private:
    bool stroke_;
    SheetMode mode_;
    KeySheet sheet_;
    TKeyImgDat1 lines_[8];
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Key sheet gallery"));
    auto *grid = new QGridLayout(&window);
    const char *modes[] = {"Number", "Key Sheet Image", "Assign Character Key"};
    // The loop index is cast to SheetMode, so the captions must stand in the order of that enum.
    for (int m = 0; m < 3; ++m)
        for (int s = 0; s < 2; ++s) {
            grid->addWidget(new QLabel(QStringLiteral("%1, %2").arg(s ? "Stroke (Kelv)" : "Flat (classic)", modes[m])),
                            m * 2, s);
            grid->addWidget(new SheetWidget(s == 1, SheetMode(m)), m * 2 + 1, s);
        }
    window.resize(760, 760);
    window.show();
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--shot")) {
        const QString file = QString::fromLocal8Bit(argv[2]);
        // The timer fires only once exec() runs, which leaves time for the first paint. The file
        // name is captured by value because its block has ended by then.
        QTimer::singleShot(300, [&window, &app, file] {
            window.grab().save(file);
            app.quit();
        });
    }
    return app.exec();
}
