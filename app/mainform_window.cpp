#include "mainform.h"

#include "app/core/corefiles.h"
#include "common/inifile.h"
#include "app/job/editorbase.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <tuple>
#include <vector>

// The main window's stored placement and layout, and the Window menu.

namespace orvik {

namespace {

std::string str(int v) { return std::to_string(v); }

using corefiles::qpath;

QString escapeAmpersands(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

} // namespace

QRect TMainForm::fittedToScreen(const QRect &g) const
{
    const QScreen *screen = QGuiApplication::screenAt(g.center());
    if (!screen)
        screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return g;
    // The frame's room, once the window has one.
    const QMargins margins = windowHandle() && isVisible() ? windowHandle()->frameMargins() : QMargins();
    const QRect room = screen->availableGeometry().marginsRemoved(margins);
    const QSize size = g.size().boundedTo(room.size()).expandedTo(minimumSize());
    const int left = std::clamp(g.left(), room.left(), std::max(room.left(), room.right() + 1 - size.width()));
    const int top = std::clamp(g.top(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
    return QRect(QPoint(left, top), size);
}

void TMainForm::placeFitted(const QRect &g)
{
    setGeometry(fittedToScreen(g));
    // Fitted again with its frame once the window is shown and the window
    // manager has framed it (a moment after the show: until then the frame
    // counts for nothing, and a window as tall as the screen would have its
    // title bar above it). Without a window manager no frame comes: the
    // window stays as fitted after a second.
    if (!fitTimer_) {
        fitTimer_ = new QTimer(this);
        fitTimer_->setSingleShot(true);
        connect(fitTimer_, &QTimer::timeout, this, [this] {
            if (isMaximized() || isMinimized() || isFullScreen())
                return;
            const bool framed = isVisible() && windowHandle() && !windowHandle()->frameMargins().isNull();
            if (!framed && --fitTries_ > 0) {
                fitTimer_->start(50);
                return;
            }
            if (isVisible())
                setGeometry(fittedToScreen(geometry()));
        });
    }
    fitTries_ = 20;
    fitTimer_->start(0);
}

// ---- window state -----------------------------------------------------------------------

void TMainForm::FormPlacement1SavePlacement(const QString &iniPath)
{
    if (iniPath.isEmpty())
        return;
    common::IniDocument ini;
    ini.load(iniPath);
    const QRect g = normalGeometry();
    ini.setValue("TMainForm", "Left", str(g.x()));
    ini.setValue("TMainForm", "Top", str(g.y()));
    ini.setValue("TMainForm", "Width", str(g.width()));
    ini.setValue("TMainForm", "Height", str(g.height()));
    ini.setValue("TMainForm", "State", isMaximized() ? "2" : isMinimized() ? "1" : "0");
    ini.save(iniPath);
}

void TMainForm::FormPlacement1RestorePlacement(const QString &iniPath)
{
    common::IniDocument ini;
    if (iniPath.isEmpty() || !ini.load(iniPath) || !ini.value("TMainForm", "Width"))
        return;
    auto num = [&](const char *key, int def) {
        bool ok = false;
        const int v = QString::fromStdString(ini.readString("TMainForm", key)).toInt(&ok);
        return ok ? v : def;
    };
    const QRect g(num("Left", x()), num("Top", y()), num("Width", width()), num("Height", height()));
    const bool maximized = num("State", 0) == 2;
    // A window the user maximised stays so when the job opened was left
    // maximised too: a geometry set on a maximised window lays its contents
    // out at that size inside the maximised frame, the rest unpainted.
    if (maximized && isMaximized())
        return;
    if (!maximized && isMaximized())
        showNormal();
    // The same geometry as saved: the window without its frame, in its
    // normal (not maximized) state, fitted into the screen's available area
    // (a placement stored on a larger screen, or by another user).
    if (g.width() > 100 && g.height() > 100)
        placeFitted(g);
    if (maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainForm::SaveFormStorage()
{
    const QString ini = qpath(state().ProgramIni);
    common::IniDocument doc;
    doc.load(ini);
    doc.setValue("TMainForm", "Panel1.Width", str(panel1_->width()));
    doc.setValue("TMainForm", "Split.Left", str(split_->sizes().value(0)));
    for (QToolBar *bar : toolBars_) {
        const std::string key = bar->objectName().toStdString();
        doc.setValue("TMainForm", key + ".Top", str(bar->y()));
        doc.setValue("TMainForm", key + ".Left", str(bar->x()));
    }
    doc.save(ini);
}

void TMainForm::RestoreFormStorage()
{
    common::IniDocument doc;
    if (!doc.load(qpath(state().ProgramIni)))
        return;
    auto num = [&](const std::string &key, int def) {
        bool ok = false;
        const int v = QString::fromStdString(doc.readString("TMainForm", key)).toInt(&ok);
        return ok ? v : def;
    };
    const int width = num("Panel1.Width", -1);
    if (width > 0)
        split_->setSizes({width, std::max(1, split_->sizes().value(1))});
    // Tool bars in rows by their stored top, left to right within a row.
    struct Place { int top, left; QToolBar *bar; };
    std::vector<Place> places;
    for (QToolBar *bar : toolBars_) {
        const std::string key = bar->objectName().toStdString();
        if (!doc.value("TMainForm", key + ".Top"))
            return;   // never stored: the bars keep their first arrangement
        places.push_back({num(key + ".Top", 0), num(key + ".Left", bar->x()), bar});
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const Place &a, const Place &b) { return std::tie(a.top, a.left) < std::tie(b.top, b.left); });
    for (QToolBar *bar : toolBars_)
        removeToolBar(bar);
    int row = places.empty() ? 0 : places.front().top;
    for (const Place &p : places) {
        if (p.top > row) {
            addToolBarBreak(Qt::TopToolBarArea);
            row = p.top;
        }
        addToolBar(Qt::TopToolBarArea, p.bar);
        p.bar->show();
    }
}

// ---- Window menu ---------------------------------------------------------------------------

// A window's size as the last Tile gave it, and the size it had before.
constexpr const char *kTiledSize = "orvikTiledSize";
constexpr const char *kSizeBeforeTile = "orvikSizeBeforeTile";

// The least size a window may be given: what its controls need.
static QSize leastSize(const QMdiSubWindow *w)
{
    return w->minimumSize().expandedTo(job::SubWindowMinimum(w));
}

// A key sheet keeps its size when the windows are arranged: its cells are as
// large as its window lets them be, and a tiled part would shrink its keys
// below what their texts need.
static bool keepsItsSize(const QMdiSubWindow *w)
{
    const auto *editor = qobject_cast<const job::EditorBase *>(w->widget());
    return editor && editor->ImageOwner();
}

// Side by side in the rectangle (left to right), each at least its least
// size: equal parts of the width, a window that needs more keeping its least
// width, every one as high as the rectangle. Empty when they do not fit.
static std::vector<QRect> sideBySide(const std::vector<QSize> &least, const QRect &in)
{
    int needed = 0;
    for (const QSize &l : least) {
        if (l.height() > in.height())
            return {};
        needed += l.width();
    }
    if (least.empty() || needed > in.width())
        return {};
    const std::size_t n = least.size();
    std::vector<bool> kept(n, false);
    int share = 0;
    for (bool changed = true; changed;) {
        changed = false;
        int room = in.width(), sharing = 0;
        for (std::size_t i = 0; i < n; ++i)
            kept[i] ? room -= least[i].width() : ++sharing;
        if (sharing == 0)
            break;
        share = room / sharing;
        for (std::size_t i = 0; i < n; ++i)
            if (!kept[i] && least[i].width() > share)
                kept[i] = changed = true;
    }
    std::vector<QRect> placed;
    int x = in.left();
    for (std::size_t i = 0; i < n; ++i) {
        const int width = kept[i] ? least[i].width() : share;
        placed.emplace_back(x, in.top(), width, in.height());
        x += width;
    }
    return placed;
}

// Where the key sheets (sheets, at their own sizes) and the other windows
// (least sizes) do not fit side by side in one row of the area, the sheets
// stand side by side at its corner and the others use the room that is left:
// all beside the sheets, or all below them, or some beside and the rest below.
// The places of the sheets, then of the others, in their order; empty when no
// such arrangement fits.
static std::vector<QRect> aroundTheSheets(const std::vector<QSize> &sheets, const std::vector<QSize> &others,
                                          const QSize &area)
{
    int sheetsWidth = 0, sheetsHeight = 0;
    for (const QSize &s : sheets) {
        sheetsWidth += s.width();
        sheetsHeight = std::max(sheetsHeight, s.height());
    }
    if (sheets.empty() || others.empty() || others.size() > 16 || sheetsWidth > area.width() || sheetsHeight > area.height())
        return {};
    const std::size_t n = others.size();
    const QRect beside(sheetsWidth, 0, area.width() - sheetsWidth, area.height());
    const QRect below(0, sheetsHeight, area.width(), area.height() - sheetsHeight);
    const QRect underSheets(0, sheetsHeight, sheetsWidth, area.height() - sheetsHeight);
    // Each choice a mask of the windows that go below: none, all, then the mixes.
    std::vector<unsigned> choices{0, (1u << n) - 1};
    for (unsigned mask = 1; n < 8 && mask + 1 < (1u << n); ++mask)
        choices.push_back(mask);
    for (unsigned mask : choices) {
        if (n >= 8 && mask != 0 && mask != (1u << n) - 1)
            continue;
        std::vector<QSize> top, bottom;
        for (std::size_t i = 0; i < n; ++i)
            ((mask >> i) & 1u ? bottom : top).push_back(others[i]);
        std::vector<QRect> a = top.empty() ? std::vector<QRect>{} : sideBySide(top, beside);
        std::vector<QRect> b = bottom.empty() ? std::vector<QRect>{} : sideBySide(bottom, top.empty() ? below : underSheets);
        if ((!top.empty() && a.empty()) || (!bottom.empty() && b.empty()))
            continue;
        std::vector<QRect> placed;
        int x = 0;
        for (const QSize &s : sheets) {
            placed.emplace_back(QPoint(x, 0), s);
            x += s.width();
        }
        std::size_t ai = 0, bi = 0;
        for (std::size_t i = 0; i < n; ++i)
            placed.push_back((mask >> i) & 1u ? b[bi++] : a[ai++]);
        return placed;
    }
    return {};
}

// The largest rectangle of the area that none of the rectangles taken
// meets (empty where they leave none).
static QRect largestFreeRect(const QRect &area, const std::vector<QRect> &taken)
{
    std::vector<int> xs{area.left(), area.right() + 1}, ys{area.top(), area.bottom() + 1};
    for (const QRect &t : taken) {
        xs.push_back(std::clamp(t.left(), area.left(), area.right() + 1));
        xs.push_back(std::clamp(t.right() + 1, area.left(), area.right() + 1));
        ys.push_back(std::clamp(t.top(), area.top(), area.bottom() + 1));
        ys.push_back(std::clamp(t.bottom() + 1, area.top(), area.bottom() + 1));
    }
    for (std::vector<int> *v : {&xs, &ys}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    QRect best;
    for (size_t a = 0; a < xs.size(); ++a)
        for (size_t b = a + 1; b < xs.size(); ++b)
            for (size_t c = 0; c < ys.size(); ++c)
                for (size_t d = c + 1; d < ys.size(); ++d) {
                    const QRect r(QPoint(xs[a], ys[c]), QPoint(xs[b] - 1, ys[d] - 1));
                    if (qint64(r.width()) * r.height() <= qint64(best.width()) * best.height())
                        continue;
                    if (std::none_of(taken.begin(), taken.end(), [&](const QRect &t) { return t.intersects(r); }))
                        best = r;
                }
    return best;
}

// The visible, not minimized windows side by side in equal parts of the area:
// one above the other (stacked) or next to each other. A window whose least
// size is more than its part takes that size and the others share the rest;
// where even the least sizes do not fit, the windows follow each other past
// the area's edge and its scroll bars reach them. A key sheet takes its own
// size as its part. A window that shows nothing to work with is left out.
namespace {
// The pixels where the windows lie over each other inside the area.
qint64 overlapOf(const QList<QMdiSubWindow *> &wins, const QRect &area)
{
    qint64 over = 0;
    for (qsizetype i = 0; i < wins.size(); ++i)
        for (qsizetype j = i + 1; j < wins.size(); ++j) {
            const QRect both = wins[i]->geometry() & wins[j]->geometry() & area;
            over += qint64(both.width()) * both.height();
        }
    return over;
}
} // namespace

// Where a key sheet (which keeps its size) and the other windows cannot lie
// the way asked without overlapping (a small screen), they lie the other way
// round if they overlap less so.
void TMainForm::tileWindows(bool stacked)
{
    if (!tileOneWay(stacked))
        return;
    QList<QMdiSubWindow *> wins;
    for (QMdiSubWindow *w : mdi_->subWindowList())
        if (!w->isMinimized() && w->isVisible() && !(w->widget() && w->widget()->property(job::kTiledAside).toBool()))
            wins << w;
    if (std::none_of(wins.begin(), wins.end(), keepsItsSize))
        return;
    const QRect area = mdi_->viewport()->rect();
    const qint64 asked = overlapOf(wins, area);
    tileOneWay(!stacked);
    if (overlapOf(wins, area) >= asked)
        tileOneWay(stacked);
}

bool TMainForm::tileOneWay(bool stacked)
{
    QList<QMdiSubWindow *> wins, aside;
    for (QMdiSubWindow *w : mdi_->subWindowList())
        if (!w->isMinimized() && w->isVisible())
            (w->widget() && w->widget()->property(job::kTiledAside).toBool() ? aside : wins) << w;
    // A window with nothing to work with takes no part and goes behind.
    for (QMdiSubWindow *w : aside)
        w->lower();
    if (wins.isEmpty())
        return false;
    for (QMdiSubWindow *w : wins) {
        w->showNormal();
        // The size it had before any Tile, for Cascade to give back.
        if (w->size() != w->property(kTiledSize).toSize())
            w->setProperty(kSizeBeforeTile, w->size());
    }
    const QRect area = mdi_->viewport()->rect();
    // Where the windows' least lengths do not fit the area, the key sheets go
    // first, so that they lie in the area and the windows past its edge are
    // the ones whose controls scroll into view.
    int needed = 0;
    for (QMdiSubWindow *w : wins) {
        const QSize s = keepsItsSize(w) ? w->size() : leastSize(w);
        needed += stacked ? s.height() : s.width();
    }
    if (needed > (stacked ? area.height() : area.width()))
        std::stable_partition(wins.begin(), wins.end(), keepsItsSize);
    // Around the sheets: the windows one above the other, else (where that
    // does not fit) side by side, rather than over each other and the sheets.
    if (needed > (stacked ? area.height() : area.width()) &&
        (tileAroundTheSheets(wins, stacked) || tileAroundTheSheets(wins, !stacked)))
        return false;
    const int n = int(wins.size());
    const int across = stacked ? area.width() : area.height();
    std::vector<QSize> least;
    std::vector<bool> ownSize;
    for (QMdiSubWindow *w : wins) {
        ownSize.push_back(keepsItsSize(w));
        least.push_back(ownSize.back() ? w->size() : leastSize(w));
    }
    auto along = [stacked](const QSize &s) { return stacked ? s.height() : s.width(); };
    // The windows that need more than an equal part keep their least length.
    std::vector<bool> kept(ownSize);
    int share = 0;
    for (bool changed = true; changed;) {
        changed = false;
        int room = stacked ? area.height() : area.width(), sharing = 0;
        for (int i = 0; i < n; ++i) {
            if (kept[std::size_t(i)])
                room -= along(least[std::size_t(i)]);
            else
                ++sharing;
        }
        if (sharing == 0)
            break;
        share = std::max(0, room) / sharing;
        for (int i = 0; i < n; ++i)
            if (!kept[std::size_t(i)] && along(least[std::size_t(i)]) > share)
                kept[std::size_t(i)] = changed = true;
    }
    std::vector<int> lengths, starts;
    int total = 0;
    for (int i = 0; i < n; ++i) {
        lengths.push_back(kept[std::size_t(i)] ? along(least[std::size_t(i)]) : share);
        starts.push_back(total);
        total += lengths.back();
    }
    // Where even the least lengths do not fit, the windows overlap: each one
    // starts as far along as its share of the room allows and ends inside the
    // area (a window longer than the area starts at its edge), so that every
    // window lies in view and the one chosen comes whole to the front.
    const int room = stacked ? area.height() : area.width();
    if (total > room && n > 1) {
        const int lastStart = starts.back();
        const int end = std::max(0, room - lengths.back());
        for (int i = 0; i < n; ++i) {
            const int spread = lastStart > 0 ? int(qint64(starts[std::size_t(i)]) * end / lastStart) : 0;
            starts[std::size_t(i)] = std::clamp(spread, 0, std::max(0, room - lengths[std::size_t(i)]));
        }
    }
    for (int i = 0; i < n; ++i) {
        const QSize l = least[std::size_t(i)];
        const int length = lengths[std::size_t(i)];
        QSize size = stacked ? QSize(std::max(across, l.width()), length) : QSize(length, std::max(across, l.height()));
        if (ownSize[std::size_t(i)])
            size = l;
        const int at = starts[std::size_t(i)];
        wins[i]->setGeometry(QRect(stacked ? QPoint(0, at) : QPoint(at, 0), size));
    }
    for (QMdiSubWindow *w : wins)
        w->setProperty(kTiledSize, w->size());
    // The active window in front, whole where it fits.
    if (QMdiSubWindow *active = mdi_->activeSubWindow()) {
        active->raise();
        scrollIntoView(active);
    }
    // Where the windows overlap, each key sheet goes where it opens beside
    // its editor (a lower corner, clear of the editor's lists where it can
    // be), and the two stay in front, so that no window hides the keys or
    // the lists they are assigned from.
    if (total > room)
        for (QMdiSubWindow *sheet : wins) {
            if (!keepsItsSize(sheet))
                continue;
            auto *owner = qobject_cast<const job::EditorBase *>(sheet->widget())->ImageOwner();
            QMdiSubWindow *editor = owner ? qobject_cast<QMdiSubWindow *>(owner->parentWidget()) : nullptr;
            if (editor && wins.contains(editor)) {
                // The editor the sheet goes in front of reaches from the
                // area's top to its bottom: where the windows were spread
                // one below the other, no band above it is left empty while
                // the sheet covers its lower part.
                editor->setGeometry(editor->x(), 0, editor->width(),
                                    std::max(area.height(), leastSize(editor).height()));
                job::PlaceBeside(sheet, editor);
                editor->setProperty(kTiledSize, editor->size());
                editor->raise();
            }
            sheet->raise();
        }
    if (total > room)
        tileBesideTheSheets(wins);
    return total > room;
}

// After the key sheets and their editors took their places over each other:
// the other windows share the largest part of the area neither covers, side
// by side or one above the other, where their least sizes fit there, rather
// than lying under the sheets and editors (where they do not fit, they stay
// as the windows were spread).
void TMainForm::tileBesideTheSheets(const QList<QMdiSubWindow *> &wins)
{
    std::vector<QRect> taken;
    QList<QMdiSubWindow *> others;
    for (QMdiSubWindow *w : wins) {
        if (keepsItsSize(w)) {
            taken.push_back(w->geometry());
            continue;
        }
        const bool editor = std::any_of(wins.begin(), wins.end(), [w](QMdiSubWindow *sheet) {
            const auto *image = keepsItsSize(sheet) ? qobject_cast<const job::EditorBase *>(sheet->widget()) : nullptr;
            return image && image->ImageOwner() && image->ImageOwner()->parentWidget() == w;
        });
        if (editor)
            taken.push_back(w->geometry());
        else
            others << w;
    }
    const QRect area = mdi_->viewport()->rect();
    const QRect room = largestFreeRect(area, taken);
    if (others.isEmpty() || taken.empty() || room.isEmpty())
        return;
    std::vector<QSize> least;
    for (QMdiSubWindow *w : others)
        least.push_back(leastSize(w));
    std::vector<QRect> placed = sideBySide(least, room);
    if (placed.empty()) {
        std::vector<QSize> turned;
        for (const QSize &l : least)
            turned.push_back(l.transposed());
        for (const QRect &r : sideBySide(turned, QRect(room.topLeft().transposed(), room.size().transposed())))
            placed.emplace_back(r.topLeft().transposed(), r.size().transposed());
    }
    if (placed.empty())
        return;
    for (qsizetype i = 0; i < others.size(); ++i) {
        others[i]->setGeometry(placed[size_t(i)]);
        others[i]->setProperty(kTiledSize, others[i]->size());
    }
}

// The windows (key sheets first) arranged around the sheets where that fits
// (see aroundTheSheets), the one above the other (stacked) as the mirror of
// side by side; false, nothing moved, where it does not.
bool TMainForm::tileAroundTheSheets(const QList<QMdiSubWindow *> &wins, bool stacked)
{
    auto turned = [stacked](QSize s) { return stacked ? s.transposed() : s; };
    std::vector<QSize> sheets, others;
    for (QMdiSubWindow *w : wins)
        keepsItsSize(w) ? sheets.push_back(turned(w->size())) : others.push_back(turned(leastSize(w)));
    const std::vector<QRect> placed = aroundTheSheets(sheets, others, turned(mdi_->viewport()->size()));
    if (placed.empty())
        return false;
    std::size_t sheet = 0, other = sheets.size();
    for (QMdiSubWindow *w : wins) {
        const QRect r = placed[keepsItsSize(w) ? sheet++ : other++];
        w->setGeometry(stacked ? QRect(r.topLeft().transposed(), r.size().transposed()) : r);
        w->setProperty(kTiledSize, w->size());
    }
    if (QMdiSubWindow *active = mdi_->activeSubWindow()) {
        active->raise();
        scrollIntoView(active);
    }
    return true;
}

// Each visible window one title bar down and right of the one before, the
// front window last. A window keeps its size, cut only where it would leave
// the area and never below its least size; where the next would start too
// near the area's edge, the steps begin again at its corner.
void TMainForm::cascadeWindows()
{
    const int step = std::max(8, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    const QSize room = mdi_->viewport()->size();
    int i = 0;
    for (QMdiSubWindow *w : mdi_->subWindowList(QMdiArea::StackingOrder)) {
        if (w->isMinimized() || !w->isVisible())
            continue;
        w->showNormal();
        // A window as Tile left it gets back the size it had before.
        if (const QSize before = w->property(kSizeBeforeTile).toSize();
            before.isValid() && w->size() == w->property(kTiledSize).toSize())
            w->resize(before);
        w->setProperty(kTiledSize, QVariant());
        auto sized = [&](QPoint at) {
            return w->size().boundedTo(QSize(room.width() - at.x(), room.height() - at.y())).expandedTo(leastSize(w));
        };
        QPoint at(i * step, i * step);
        if (i > 0 && (at.y() + 2 * step > room.height() || at.x() + 2 * step > room.width())) {
            i = 0;
            at = QPoint(0, 0);
        }
        // A window whose least size is more than the room its step leaves
        // moves back until it ends at the area's edge (at its corner, where
        // it is larger than the area).
        const QSize size = sized(at);
        at = QPoint(std::clamp(room.width() - size.width(), 0, at.x()), std::clamp(room.height() - size.height(), 0, at.y()));
        w->setGeometry(QRect(at, size));
        ++i;
    }
}

// A window whose title bar lies outside the area (placed past its edge, or
// the area scrolled away from it) comes into view as it becomes the active
// one: the area scrolls until the window's top left corner is in view, and
// as much of the window as the area holds.
void TMainForm::scrollIntoView(QMdiSubWindow *w)
{
    if (!w || w->isMinimized() || w->isMaximized())
        return;
    const QSize view = mdi_->viewport()->size();
    const QRect g = w->geometry();
    if (QRect(QPoint(0, 0), view).contains(g.topLeft()))
        return;
    // How far the contents move back (negative) or on along one axis.
    auto shift = [](int start, int length, int room) {
        if (start < 0)
            return start;
        if (start + length > room)
            return std::min(start, start + length - room);
        return 0;
    };
    const int dx = shift(g.x(), g.width(), view.width());
    const int dy = shift(g.y(), g.height(), view.height());
    // The scroll bars' range follows the windows' bounds; beyond it the
    // windows move themselves.
    QScrollBar *h = mdi_->horizontalScrollBar(), *v = mdi_->verticalScrollBar();
    const int hx = std::clamp(h->value() + dx, h->minimum(), h->maximum()) - h->value();
    const int vy = std::clamp(v->value() + dy, v->minimum(), v->maximum()) - v->value();
    h->setValue(h->value() + hx);
    v->setValue(v->value() + vy);
    if (dx != hx || dy != vy)
        for (QMdiSubWindow *s : mdi_->subWindowList())
            if (!s->isMinimized() && !s->isMaximized())
                s->move(s->pos() - QPoint(dx - hx, dy - vy));
}

void TMainForm::tileHorizontally()
{
    tileWindows(true);
}

void TMainForm::tileVertically()
{
    tileWindows(false);
}

void TMainForm::arrangeIcons()
{
    // Minimized windows in a row along the bottom of the area.
    const QRect area = mdi_->viewport()->rect();
    int x = 0;
    for (QMdiSubWindow *w : mdi_->subWindowList()) {
        if (!w->isMinimized())
            continue;
        const QSize s = w->size();
        if (x + s.width() > area.width())
            x = 0;
        w->move(x, area.height() - s.height());
        x += s.width();
    }
}

void TMainForm::minimizeAll()
{
    for (QMdiSubWindow *w : mdi_->subWindowList())
        w->showMinimized();
}

void TMainForm::updateWindowMenu()
{
    for (QAction *a : windowListActions_) {
        windowMenu_->removeAction(a);
        a->deleteLater();
    }
    windowListActions_.clear();
    const QList<QMdiSubWindow *> wins = mdi_->subWindowList();
    if (wins.isEmpty())
        return;
    windowListActions_ << windowMenu_->addSeparator();
    int n = 1;
    for (QMdiSubWindow *w : wins) {
        QAction *a = windowMenu_->addAction(QStringLiteral("&%1 %2").arg(n++).arg(escapeAmpersands(w->windowTitle())));
        a->setCheckable(true);
        a->setChecked(w == mdi_->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, w] {
            // A minimised window comes back at its size.
            if (w->isMinimized())
                w->showNormal();
            mdi_->setActiveSubWindow(w);
        });
        windowListActions_ << a;
    }
}

} // namespace orvik
