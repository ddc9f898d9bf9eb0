/*
 * Draws a splitter handle with a clickable band and turns mouse events on it into collapsing or
 * restoring the widget beside it. The splitter holds the settings and creates the handles; a
 * handle keeps only its hover and press state and reads the rest from its splitter at each paint.
 * A click on the band goes from the handle to ClickBand, which resizes through setNeighbourSize
 * and then repaints the handles, so that their arrows turn round.
 */
#include "controls/cutesplitter.h"

#include "controls/celltext.h"
#include "controls/gridtypes.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <numeric>

namespace controls {

TCuteSplitterHandle::TCuteSplitterHandle(Qt::Orientation orientation, TCuteSplitter *parent)
    : QSplitterHandle(orientation, parent)
{
    // Without tracking, moves arrive only while a button is held, and the band could not light up
    // under a passing mouse.
    setMouseTracking(true);
}

// The cast holds because the constructor accepts only a TCuteSplitter as parent.
TCuteSplitter *TCuteSplitterHandle::splitter() const { return static_cast<TCuteSplitter *>(QSplitterHandle::splitter()); }

QRect TCuteSplitterHandle::BandRect() const
{
    // BandWidth is the length along the bar, not its thickness. On a bar 318 pixels high, a band
    // of 118 starts at 100; a band longer than the bar covers all of it.
    const int band = splitter()->BandWidth();
    if (orientation() == Qt::Horizontal) {
        // A vertical bar: the band runs down the middle.
        if (band >= height())
            return rect();
        return QRect(0, (height() - band) / 2, width(), band);
    }
    const int w = std::min(band, width());
    return QRect(band < width() ? (width() - band) / 2 : 0, 0, w, height());
}

void TCuteSplitterHandle::setHot(bool hot)
{
    // Mouse moves call this again and again; only a real change touches the cursor and repaints.
    if (hot == hot_)
        return;
    hot_ = hot;
    if (hot) {
        // The arrow is not saved, so leaving the band brings back the splitter's own resize
        // cursor.
        if (cursor().shape() != Qt::ArrowCursor)
            savedCursor_ = cursor().shape();
        setCursor(Qt::ArrowCursor);
    } else {
        setCursor(savedCursor_);
    }
    update();
}

void TCuteSplitterHandle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    TCuteSplitter *s = splitter();
    p.fillRect(rect(), s->Color());
    if (!s->BandVisible())
        return;
    const QPalette &pal = palette();
    QRect band = BandRect();
    const QColor shadow = pal.color(QPalette::Dark), light = pal.color(QPalette::Light);
    p.setPen(shadow);
    p.drawLine(band.bottomLeft(), band.topLeft());
    p.drawLine(band.topLeft(), band.topRight());
    // The light lines go one pixel inside the dark ones. The band keeps this smaller top left
    // corner for all the drawing below.
    band.adjust(1, 1, 0, 0);
    p.setPen(light);
    p.drawLine(band.topLeft(), band.topRight());
    p.drawLine(band.topLeft(), band.bottomLeft());
    p.setPen(shadow);
    p.drawLine(band.bottomLeft(), band.bottomRight());
    p.drawLine(band.topRight(), band.bottomRight());
    const QRect inside = band.adjusted(1, 1, -1, -1);
    p.fillRect(inside, s->BandType() == cbtNetscape && hot_ ? ColorFromTColor(16763087) : s->Color());

    QColor arrow;
    switch (s->BandType()) {
    case cbtNormal: arrow = hot_ ? pal.color(QPalette::Highlight) : pal.color(QPalette::ButtonText); break;
    case cbtNetscape: arrow = ColorFromTColor(6303791); break;
    case cbtJust: arrow = shadow; break;
    case cbtOrangeLED: arrow = ColorFromTColor(hot_ ? 4227327 : 419739); break;
    case cbtGreenLED: arrow = ColorFromTColor(hot_ ? 65280 : 32768); break;
    case cbtBlueLED: arrow = ColorFromTColor(hot_ ? 16776960 : 8388608); break;
    }
    // A horizontal splitter sets its widgets side by side, so its bar stands upright. From here
    // on, positions run along the bar and are turned into x and y only when drawn.
    const bool vertical = orientation() == Qt::Horizontal;
    // The same test as in ClickBand, so the arrows show what the next click will do.
    const bool collapsed = s->NeighbourSize() == s->MinSize();
    const bool firstSide = s->Align() == alLeft || s->Align() == alTop;
    int start = vertical ? band.top() : band.left();
    int end = vertical ? band.bottom() : band.right();
    const int across = vertical ? band.left() : band.top();
    p.setPen(Qt::NoPen);
    p.setBrush(arrow);
    auto triangle = [&](int a, bool pointForward) {
        // Points along the bar at a, a+2, a+4; "forward" is right or down.
        QPolygon poly;
        if (vertical)
            poly = pointForward ? QPolygon({QPoint(across + 1, a), QPoint(across + 3, a + 2), QPoint(across + 1, a + 4)})
                                : QPolygon({QPoint(across + 2, a), QPoint(across, a + 2), QPoint(across + 2, a + 4)});
        else
            poly = pointForward ? QPolygon({QPoint(a, across + 1), QPoint(a + 2, across + 3), QPoint(a + 4, across + 1)})
                                : QPolygon({QPoint(a, across + 2), QPoint(a + 2, across), QPoint(a + 4, across + 2)});
        p.drawPolygon(poly);
    };
    const int length = s->BandWidth();
    // The arrows are drawn only if the band has room: the first above 13 pixels, the second above
    // 24. Each takes 10 pixels from the space for the marks.
    if (length > 13) {
        // The arrow points the way the handle will move. For alLeft it points left while the
        // neighbour is open and right once it is collapsed; for alRight it is the reverse.
        triangle(start + 4, firstSide == collapsed);
        start += 10;
    }
    if (length > 24) {
        triangle(end - 9, firstSide == collapsed);
        end -= 10;
    }
    const int remaining = end - start;
    if (remaining - 7 < 0)
        return;
    // One mark every 3 pixels, with a margin at both ends. A band of 118 drawn in full from 0 has
    // start 11 and end 107 here, so 96 pixels remain and give 31 marks, at 14 to 104.
    const int marks = (remaining - 6) / 3 + 1;
    for (int i = 0; i < marks; ++i) {
        const int pos = start + 3 * i + 3;
        if (pos + 1 > end)
            break;
        // Takes the position along the bar first, so the cases below serve both orientations.
        auto dot = [&](int along, int acrossPos, const QColor &c) {
            p.setPen(c);
            p.drawPoint(vertical ? QPoint(acrossPos, along) : QPoint(along, acrossPos));
        };
        switch (s->BandType()) {
        case cbtNetscape:
            dot(pos, 3, Qt::white);
            dot(pos + 1, 4, ColorFromTColor(6303791));
            break;
        case cbtJust:
            dot(pos, 3, light);
            dot(pos + 1, 4, shadow);
            break;
        case cbtNormal:
            dot(pos, 3, light);
            dot(pos, 4, shadow);
            break;
        default:
            p.fillRect(vertical ? QRect(3, pos, 2, 2) : QRect(pos, 3, 2, 2), arrow);
            break;
        }
    }
}

void TCuteSplitterHandle::mouseMoveEvent(QMouseEvent *event)
{
    QSplitterHandle::mouseMoveEvent(event);
    // While the left button is down the hover state stays as it was, so a drag does not make the
    // band flicker.
    if (splitter()->BandVisible() && !(event->buttons() & Qt::LeftButton))
        setHot(BandRect().contains(event->position().toPoint()));
}

void TCuteSplitterHandle::mousePressEvent(QMouseEvent *event)
{
    // Noted at the press, because a release on the band counts only if the press was on it too.
    pressOnBand_ = splitter()->BandVisible() && BandRect().contains(event->position().toPoint());
    pressPos_ = event->position().toPoint();
    QSplitterHandle::mousePressEvent(event);
}

void TCuteSplitterHandle::mouseReleaseEvent(QMouseEvent *event)
{
    QSplitterHandle::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    const bool click = (pos - pressPos_).manhattanLength() < QApplication::startDragDistance();
    TCuteSplitter *s = splitter();
    // ClickBand calls OnClick itself; the other branch is for clicks off the band, so one click
    // reports once.
    if (click && pressOnBand_ && BandRect().contains(pos)) {
        s->ClickBand();
    } else if (click && s->OnClick) {
        Guarded([&] { s->OnClick(); });
    }
    pressOnBand_ = false;
    update();
}

void TCuteSplitterHandle::enterEvent(QEnterEvent *event)
{
    QSplitterHandle::enterEvent(event);
    TCuteSplitter *s = splitter();
    if (s->OnMouseEnter) {
        const QPoint p = event->position().toPoint();
        Guarded([&] { s->OnMouseEnter(QApplication::keyboardModifiers(), p.x(), p.y()); });
    }
}

void TCuteSplitterHandle::leaveEvent(QEvent *event)
{
    QSplitterHandle::leaveEvent(event);
    TCuteSplitter *s = splitter();
    if (s->OnMouseLeave) {
        // A leave event carries no position, so the cursor's is asked for and mapped to the
        // handle.
        const QPoint p = mapFromGlobal(QCursor::pos());
        Guarded([&] { s->OnMouseLeave(QApplication::keyboardModifiers(), p.x(), p.y()); });
    }
    setHot(false);
}

// ---------------------------------------------------------------------------

TCuteSplitter::TCuteSplitter(Qt::Orientation orientation, QWidget *parent) : QSplitter(orientation, parent)
{
    setHandleWidth(7);
    // Keeps a drag from squeezing a widget to nothing; it stops at the widget's minimum size.
    setChildrenCollapsible(false);
    color_ = palette().color(QPalette::Button);
}

// QSplitter calls this for each widget it takes in and owns the handle returned.
QSplitterHandle *TCuteSplitter::createHandle() { return new TCuteSplitterHandle(orientation(), this); }

void TCuteSplitter::setBandType(TCuteBandType type)
{
    bandType_ = type;
    // Qt keeps one handle per widget, the first of them hidden, so count() covers them all.
    for (int i = 0; i < count(); ++i)
        handle(i)->update();
}

void TCuteSplitter::setBandVisible(bool visible)
{
    bandVisible_ = visible;
    for (int i = 0; i < count(); ++i)
        handle(i)->update();
}

void TCuteSplitter::setBandWidth(int width)
{
    bandWidth_ = std::clamp(width, 0, 65535);
    for (int i = 0; i < count(); ++i)
        handle(i)->update();
}

void TCuteSplitter::setColor(const QColor &color)
{
    color_ = color;
    for (int i = 0; i < count(); ++i)
        handle(i)->update();
}

QWidget *TCuteSplitter::Neighbour() const
{
    // With fewer than two widgets there is no visible handle and nothing to resize against.
    if (count() < 2)
        return nullptr;
    return (align_ == alLeft || align_ == alTop) ? widget(0) : widget(count() - 1);
}

int TCuteSplitter::NeighbourSize() const
{
    const QList<int> s = sizes();
    if (s.size() < 2)
        return 0;
    return (align_ == alLeft || align_ == alTop) ? s.first() : s.last();
}

// Moves space between the neighbour and the widget next to it, leaving the total unchanged: sizes
// 200 and 600 with a new size of 1 become 1 and 799. Further widgets keep theirs.
void TCuteSplitter::setNeighbourSize(int size)
{
    QList<int> s = sizes();
    if (s.size() < 2)
        return;
    const int total = std::accumulate(s.begin(), s.end(), 0);
    const bool first = align_ == alLeft || align_ == alTop;
    const int index = first ? 0 : int(s.size()) - 1;
    const int other = first ? 1 : int(s.size()) - 2;
    size = std::clamp(size, 0, total);
    // Must come before the next line, which overwrites the old size this difference needs.
    s[other] += s[index] - size;
    s[index] = size;
    // The neighbour may become as small as MinSize: an explicit minimum along the
    // splitter, since without one the splitter keeps the minimum the neighbour's
    // layout asks for its contents (a tree of entries: some 77 pixels).
    if (QWidget *w = widget(index)) {
        // Qt treats a minimum of 0 as not set and would go back to the layout's minimum, hence at
        // least 1.
        const int least = std::max(1, minSize_);
        if (orientation() == Qt::Horizontal)
            w->setMinimumWidth(least);
        else
            w->setMinimumHeight(least);
    }
    // Comes after the new minimum, since setSizes does not go below the minimum in force.
    setSizes(s);
}

void TCuteSplitter::ClickBand()
{
    if (Neighbour()) {
        const int current = NeighbourSize();
        // MinSize is both the target and the sign of being collapsed. From 200 with MinSize 1, the
        // first click stores 200 and sets 1; the next finds 1 and sets 200 again.
        if (current != minSize_) {
            restoreSize_ = current;
            setNeighbourSize(minSize_);
        } else {
            setNeighbourSize(restoreSize_);
        }
    }
    // Called after the resize, so a handler that asks for NeighbourSize gets the new one. It runs
    // even when there is no neighbour.
    if (OnClick)
        Guarded([&] { OnClick(); });
    for (int i = 0; i < count(); ++i)
        handle(i)->update();
}

} // namespace controls
