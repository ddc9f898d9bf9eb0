/*
 * Turns an action name into an icon, painting most of them in code and taking a few from the
 * current widget style. The painted ones begin as a transparent 24-pixel square, on which small
 * helpers draw sheets, arrows, registers, windows, letters or triangles at fixed coordinates.
 * Helpers that take a painter leave their pen and brush set in it, so later drawing must choose
 * its own. Fonts and style come from QApplication, which has to exist before the first call.
 */
#include "toolicons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

namespace orvik {

namespace {

constexpr int kSize = 24;

QPixmap blank()
{
    QPixmap pm(kSize, kSize);
    // A new QPixmap has undefined contents, so it must be filled before anything is drawn.
    pm.fill(Qt::transparent);
    return pm;
}

// A sheet of paper with a folded corner.
void drawSheet(QPainter &p, QRectF r, const QColor &fill)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 5, r.top());
    path.lineTo(r.right(), r.top() + 5);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(fill);
    p.drawPath(path);
}

void drawArrow(QPainter &p, QPointF from, QPointF to, const QColor &color)
{
    p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    const QPointF d = to - from;
    // The floor of 1.0 prevents a division by zero when both points coincide.
    const double len = std::max(1.0, std::hypot(d.x(), d.y()));
    const QPointF u(d.x() / len, d.y() / len);
    // n is u turned by a quarter, so the barbs run 5 back and 4 to either side: an arrow from (0,
    // 0) to (10, 0) gets barbs ending at (5, 4) and (5, -4).
    const QPointF n(-u.y(), u.x());
    p.drawLine(to, to - u * 5 + n * 4);
    p.drawLine(to, to - u * 5 - n * 4);
}

// A small register: display, body and keys.
void drawRegister(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(QColor(50, 50, 50), 1));
    p.setBrush(QColor(200, 200, 210));
    p.drawRoundedRect(r, 2, 2);
    p.setBrush(QColor(40, 140, 60));
    p.drawRect(QRectF(r.left() + 2, r.top() + 2, r.width() - 4, 4));
    p.setBrush(QColor(90, 90, 110));
    // Columns spread with the width, but rows sit at fixed offsets: the second ends 8 + 3.5 + 2 =
    // 13.5 below the top, so a rectangle much lower than 14 would let keys fall outside the body.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            p.drawRect(QRectF(r.left() + 2.5 + x * (r.width() - 4) / 3, r.top() + 8 + y * 3.5, 2, 2));
}

QPixmap window3(int layout)
{
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 90), 1));
    auto win = [&](QRectF r) {
        p.setBrush(Qt::white);
        p.drawRect(r);
        p.setBrush(QColor(40, 80, 170));
        p.drawRect(QRectF(r.left(), r.top(), r.width(), 3));
    };
    // Later windows cover earlier ones, so the cascade is drawn from back to front, each shifted
    // by 3.5 and 4. Layout 1 stacks two windows; other values put two side by side.
    if (layout == 0) {
        win(QRectF(2, 2, 13, 11));
        win(QRectF(5.5, 6, 13, 11));
        win(QRectF(9, 10, 13, 11));
    } else if (layout == 1) {
        win(QRectF(3, 2, 18, 9));
        win(QRectF(3, 13, 18, 9));
    } else {
        win(QRectF(2, 3, 9, 18));
        win(QRectF(13, 3, 9, 18));
    }
    return pm;
}

QPixmap lettered(const QString &text, const QColor &fill, const QColor &ink)
{
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(fill.darker(160), 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1.5, 3.5, 21, 17), 3, 3);
    QFont f = QApplication::font();
    f.setBold(true);
    // Three characters such as S+S must fit the same 21-pixel box, so they get the smaller size.
    f.setPixelSize(text.size() > 2 ? 8 : 11);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(QRectF(1.5, 3.5, 21, 17), Qt::AlignCenter, text);
    return pm;
}

QPixmap transfer(bool toRegister, const QColor &sheet)
{
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawRegister(p, QRectF(12, 7, 11, 14));
    drawSheet(p, QRectF(1.5, 2.5, 9, 12), sheet);
    // Drawn last so that the arrow stays on top of the sheet. It runs below the sheet towards the
    // register, or from above the register back to the top of the sheet.
    if (toRegister)
        drawArrow(p, QPointF(5, 18), QPointF(11, 21), QColor(20, 110, 200));
    else
        drawArrow(p, QPointF(12, 4), QPointF(7, 1.5), QColor(200, 80, 20));
    return pm;
}

QPixmap move(int kind)
{
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 170));
    // y is the top of a triangle 7 high whichever way it points: tri(3, true) has its tip at 3 and
    // its base at 10, leaving one pixel before the second one at 11.
    auto tri = [&](double y, bool up) {
        QPolygonF t;
        if (up)
            t << QPointF(12, y) << QPointF(19, y + 7) << QPointF(5, y + 7);
        else
            t << QPointF(12, y + 7) << QPointF(19, y) << QPointF(5, y);
        p.drawPolygon(t);
    };
    switch (kind) {
    case 0: tri(3, true); tri(11, true); break;     // page up
    case 1: tri(8, true); break;                    // previous
    case 2: tri(8, false); break;                   // next
    default: tri(5, false); tri(13, false); break;  // page down
    }
    return pm;
}

// The picture depends on the active style, so these icons can look different between desktops.
QIcon standard(QStyle::StandardPixmap which) { return QApplication::style()->standardIcon(which); }

} // namespace

QIcon ToolIcon(const QString &name)
{
    if (name == QLatin1String("AFile_New")) {
        QPixmap pm = blank();
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // Edges on half pixels let the 1-wide pen cover whole pixels, from 5 to 6 on the left,
        // which keeps the lines sharp under antialiasing.
        drawSheet(p, QRectF(5.5, 2.5, 13, 19), Qt::white);
        return QIcon(pm);
    }
    if (name == QLatin1String("Orvik")) {
        QPixmap pm = blank();
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        drawRegister(p, QRectF(2.5, 3.5, 19, 17));
        return QIcon(pm);
    }
    if (name == QLatin1String("AFile_Open"))
        return standard(QStyle::SP_DirOpenIcon);
    if (name == QLatin1String("AFile_Save"))
        return standard(QStyle::SP_DialogSaveButton);
    if (name == QLatin1String("APrint_Print"))
        return lettered(QStringLiteral("P"), QColor(235, 235, 235), QColor(30, 30, 30));
    if (name == QLatin1String("APrint_Preview"))
        return standard(QStyle::SP_FileDialogContentsView);
    if (name == QLatin1String("ASearch_FindNew"))
        return lettered(QStringLiteral("?"), QColor(255, 240, 170), QColor(120, 80, 0));
    if (name == QLatin1String("EditCut1"))
        return lettered(QStringLiteral("X"), QColor(245, 245, 245), QColor(170, 30, 30));
    if (name == QLatin1String("EditCopy1"))
        return lettered(QStringLiteral("C"), QColor(245, 245, 245), QColor(30, 90, 170));
    if (name == QLatin1String("EditPaste1"))
        return lettered(QStringLiteral("V"), QColor(245, 245, 245), QColor(30, 130, 60));
    if (name == QLatin1String("WindowCascade1"))
        return QIcon(window3(0));
    if (name == QLatin1String("WindowTileHorizontal1"))
        return QIcon(window3(1));
    if (name == QLatin1String("WindowTileVertical1"))
        return QIcon(window3(2));
    // The sheet colour tells the two kinds of transfer apart and the arrow gives the direction:
    // the EDF pair shares pale yellow, the RAM pair pale blue.
    if (name == QLatin1String("AComm_GetEDF"))
        return QIcon(transfer(false, QColor(255, 255, 220)));
    if (name == QLatin1String("AComm_SendEDFAll"))
        return QIcon(transfer(true, QColor(255, 255, 220)));
    if (name == QLatin1String("AComm_GetRAM"))
        return QIcon(transfer(false, QColor(220, 235, 255)));
    if (name == QLatin1String("AComm_SendRAM"))
        return QIcon(transfer(true, QColor(220, 235, 255)));
    if (name == QLatin1String("AComm_SetTimeDate")) {
        QPixmap pm = blank();
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(40, 40, 40), 1.5));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
        // The long hand points straight up and the short one to the lower right, so the clock
        // reads about four.
        p.drawLine(QPointF(12, 12), QPointF(12, 6));
        p.drawLine(QPointF(12, 12), QPointF(16, 14));
        return QIcon(pm);
    }
    if (name == QLatin1String("AComm_SaveSendAll"))
        return lettered(QStringLiteral("S+S"), QColor(220, 240, 220), QColor(20, 100, 40));
    if (name == QLatin1String("AToolBar_DoubleChar"))
        return lettered(QStringLiteral("W"), QColor(230, 230, 255), QColor(40, 40, 150));
    if (name == QLatin1String("AToolBar_PgUp"))
        return QIcon(move(0));
    if (name == QLatin1String("AToolBar_Prev"))
        return QIcon(move(1));
    if (name == QLatin1String("AToolBar_Next"))
        return QIcon(move(2));
    if (name == QLatin1String("AToolBar_PgDn"))
        return QIcon(move(3));
    // An unrecognised name yields a null icon, which a caller can detect with isNull().
    return QIcon();
}

} // namespace orvik
