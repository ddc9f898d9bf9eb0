#include "app/job/editorbase.h"

#include "app/helpsystem.h"
#include "controls/stringgridex.h"
#include "controls/wheelpanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>

#include <algorithm>

namespace job {

EditorBase::EditorBase(EditorHost& host, const EditorClass& cls, TActionA* entry, QWidget* parent)
    : QWidget(parent), host_(host), cls_(cls), entry_(entry)
{
    setObjectName(QString::fromLatin1(cls.name));
    if (entry_)
        edfFile_ = entry_->EdfName;
}

EditorBase::~EditorBase() = default;

void EditorBase::RetargetEdfFile(const QString& edf)
{
    edfFile_ = edf;
    EdfFileRetargeted();
}

QString EditorBase::ClassName() const
{
    return QString::fromLatin1(cls_.name);
}

bool EditorBase::FindNext(const QString& text, bool matchCase)
{
    auto* grid = qobject_cast<controls::TStringGridEx*>(DataGrid());
    return grid && grid->SearchNext(text, matchCase);
}

bool EditorBase::FindPrevius(const QString& text, bool matchCase)
{
    auto* grid = qobject_cast<controls::TStringGridEx*>(DataGrid());
    return grid && grid->SearchPrev(text, matchCase);
}

void EditorBase::HelpBtnClick()
{
    const int context = property("helpContext").toInt();
    if (context > 0)
        orvik::ShowHelpContext(context);
    else
        orvik::ShowHelpContents();
}

void EditorBase::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && !closedNotified_) {
        closedNotified_ = true;
        host_.EditorClosed(*this);
    }
}

QSize SubWindowFrame(const QMdiSubWindow* sub)
{
    const QMargins m = sub->contentsMargins();
    QSize frame(m.left() + m.right(), m.top() + m.bottom());
    if (const QLayout* l = sub->layout()) {
        const QMargins lm = l->contentsMargins();
        frame += QSize(lm.left() + lm.right(), lm.top() + lm.bottom());
    }
    return frame;
}

QSize SubWindowMinimum(const QMdiSubWindow* sub)
{
    // Layouts still to be redone (controls shown, hidden or changed) first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QSize least(0, 0);
    if (const QWidget* w = sub->widget()) {
        if (w->layout())
            w->layout()->activate();
        least = w->minimumSizeHint().expandedTo(w->minimumSize()).expandedTo(QSize(0, 0)) + SubWindowFrame(sub);
    }
    // The frame's own least size (the title bar's buttons) counts as well;
    // while the child is maximised or minimised its hint is not the frame's.
    if (!sub->isMaximized() && !sub->isMinimized())
        least = least.expandedTo(sub->minimumSizeHint());
    return least;
}

namespace {

// Keeps an MDI child's minimum size at its widget's least size as the widget
// changes its controls (another mode, another page), so that no control is
// ever squeezed below its own least size.
class MinimumFollower : public QObject {
public:
    explicit MinimumFollower(QMdiSubWindow* sub) : QObject(sub), sub_(sub), floor_(sub->minimumSize())
    {
        setObjectName(QStringLiteral("MinimumFollower"));
        sub->installEventFilter(this);
        if (sub->widget())
            sub->widget()->installEventFilter(this);
    }
    void follow()
    {
        if (sub_->isMaximized() || sub_->isMinimized())
            return;
        QWidget* w = sub_->widget();
        // A window of fixed size is fixed at no less than its controls need.
        if (w && w->minimumSize() == w->maximumSize() && w->layout()) {
            const QSize fixed = w->minimumSize().expandedTo(w->layout()->totalMinimumSize());
            if (fixed != w->minimumSize())
                w->setFixedSize(fixed);
        }
        const QSize least = SubWindowMinimum(sub_).expandedTo(floor_);
        if (least == sub_->minimumSize())
            return;
        const QRect before = sub_->geometry();
        sub_->setMinimumSize(least);
        KeepInsideArea(sub_, before);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::WindowStateChange:
            if (!busy_) {
                busy_ = true;
                QMetaObject::invokeMethod(this, [this] {
                    busy_ = false;
                    follow();
                }, Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMdiSubWindow* sub_;
    QSize floor_;  // a minimum the window was given before
    bool busy_ = false;
};

}  // namespace

void PlaceSubWindow(QMdiSubWindow* sub, QRect g)
{
    if (!sub)
        return;
    const bool maximised = sub->isMaximized();
    if (maximised)
        sub->showNormal();
    // What the window's controls still have to lay out (new texts, fonts,
    // polish) is done first, so that their least sizes are final.
    sub->ensurePolished();
    // The least sizes the frame and the widget cached while the window opened
    // (with the controls of its first state) are asked again.
    if (QWidget* w = sub->widget(); w && w->layout()) {
        w->layout()->invalidate();
        w->updateGeometry();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (sub->layout())
        sub->layout()->activate();
    // A least size the window was designed with gives way to a smaller
    // workspace (a small screen, or one at 200 %), down to what its controls
    // need: the window opens inside the workspace. A window of fixed size
    // keeps it.
    if (QWidget* w = sub->widget(); w && sub->mdiArea() && w->minimumSize() != w->maximumSize()) {
        const QSize room = sub->mdiArea()->viewport()->size() - SubWindowFrame(sub);
        const QSize controls = w->minimumSizeHint().expandedTo(QSize(0, 0));
        const QSize designed = w->minimumSize();
        const QSize fitted(std::max(std::min(designed.width(), room.width()), controls.width()),
                           std::max(std::min(designed.height(), room.height()), controls.height()));
        if (fitted.width() < designed.width() || fitted.height() < designed.height())
            w->setMinimumSize(fitted.boundedTo(designed));
    }
    auto* follower = sub->findChild<MinimumFollower*>(QStringLiteral("MinimumFollower"), Qt::FindDirectChildrenOnly);
    if (!follower)
        follower = new MinimumFollower(sub);
    follower->follow();
    const QSize least = sub->minimumSize();
    QSize size = g.size().expandedTo(least);
    QPoint at = g.topLeft();
    if (QMdiArea* area = sub->mdiArea()) {
        const QSize room = area->viewport()->size();
        size = size.boundedTo(room).expandedTo(least);
        at.setX(std::max(0, std::min(at.x(), room.width() - size.width())));
        at.setY(std::max(0, std::min(at.y(), room.height() - size.height())));
    }
    sub->setGeometry(QRect(at, size));
    if (maximised)
        sub->showMaximized();
}

void KeepInsideArea(QMdiSubWindow* sub, const QRect& before)
{
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area || sub->isMaximized() || sub->isMinimized() || sub->size() == before.size())
        return;
    const QRect room(QPoint(0, 0), area->viewport()->size());
    const QRect g = sub->geometry();
    if (!room.contains(before) || room.contains(g))
        return;
    sub->move(std::max(0, std::min(g.x(), room.width() - g.width())), std::max(0, std::min(g.y(), room.height() - g.height())));
}

void PlaceBeside(QMdiSubWindow* sub, QMdiSubWindow* beside)
{
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area || !beside || sub->isMaximized() || beside->isMaximized())
        return;
    const QRect room(QPoint(0, 0), area->viewport()->size());
    QRect e = beside->geometry();
    const QSize s = sub->size();
    auto within = [](int at, int length, int roomLength) { return std::max(0, std::min(at, roomLength - length)); };
    const int top = within(e.top(), s.height(), room.height());
    if (e.right() + 1 + s.width() <= room.width()) {
        sub->move(e.right() + 1, top);
    } else if (e.left() - s.width() >= 0) {
        sub->move(e.left() - s.width(), top);
    } else if (e.width() + s.width() <= room.width() && !beside->isMinimized()) {
        // The two fit side by side: the editor moves left as far as needed.
        beside->move(room.width() - s.width() - e.width(), e.top());
        sub->move(room.width() - s.width(), top);
    } else if (const int narrowed = room.width() - s.width();
               !beside->isMinimized() && narrowed >= SubWindowMinimum(beside).expandedTo(beside->minimumSize()).width()) {
        // They fit side by side once the editor gives up width down to what
        // its controls need: the editor at the left edge, the sheet beside it.
        beside->setGeometry(0, e.top(), narrowed, e.height());
        sub->move(narrowed, top);
    } else if (e.bottom() + 1 + s.height() <= room.height()) {
        sub->move(within(e.left(), s.width(), room.width()), e.bottom() + 1);
    } else if (const int rest = room.width() - e.width();
               sub->widget() && sub->widget()->property("fitsBeside").toBool() && !beside->isMinimized()
               && rest >= std::max(sub->minimumWidth(), 240)) {
        // A sheet that scales its drawing to its window (its widget has the
        // property "fitsBeside", a touch canvas) is narrowed to the room
        // beside the editor, the editor at the left edge.
        beside->move(0, e.top());
        sub->setGeometry(e.width(), top, rest, s.height());
    } else {
        // No room for both: the sheet keeps its size in a lower corner of the
        // area, in front of one side of the editor (the editor at the other
        // edge), so that every key is seen. The side is the one where the
        // sheet covers least of the controls the editor keeps clear of it
        // (its property "keepClearOfSheet" names them: its lists of key types
        // and names, its panels of character keys), the right one when both
        // cover as much.
        const bool moves = !beside->isMinimized();
        const int sheetTop = std::max(0, room.height() - s.height());
        auto editorLeft = [&](bool sheetRight) { return !moves ? e.left() : sheetRight ? 0 : std::max(0, room.width() - e.width()); };
        auto sheetRect = [&](bool sheetRight) {
            return QRect(QPoint(sheetRight ? std::max(0, room.width() - s.width()) : 0, sheetTop), s);
        };
        auto covered = [&](bool sheetRight) {
            qint64 area = 0;
            QWidget* editor = beside->widget();
            if (!editor)
                return area;
            for (const QString& name : editor->property("keepClearOfSheet").toStringList()) {
                const QWidget* w = editor->findChild<QWidget*>(name);
                if (!w || !w->isVisible())
                    continue;
                const QRect at(w->mapTo(beside, QPoint(0, 0)) + QPoint(editorLeft(sheetRight), e.top()), w->size());
                const QRect under = at & sheetRect(sheetRight);
                area += qint64(under.width()) * under.height();
            }
            return area;
        };
        // Where the editor, given up width down to what its controls need,
        // has none of those controls under the sheet (the controls move away
        // from the sheet's side with its narrower panel) and needs no more
        // scrolling to show them, it is narrowed.
        if (moves) {
            // How far the editor's panels scroll down.
            auto scrolls = [beside] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                int most = 0;
                for (const WorkspaceScrollArea* a : beside->findChildren<WorkspaceScrollArea*>())
                    most = std::max(most, a->verticalScrollBar()->maximum());
                return most;
            };
            const QSize wide = e.size();
            const int scrolled = scrolls();
            const int least = SubWindowMinimum(beside).expandedTo(beside->minimumSize()).width();
            if (const int width = std::max(least, room.width() - s.width()); width < e.width()) {
                beside->resize(width, e.height());
                e = beside->geometry();
                if (std::min(covered(true), covered(false)) > 0 || scrolls() > scrolled) {
                    beside->resize(wide);
                    e = beside->geometry();
                }
            }
        }
        const bool right = covered(true) <= covered(false);
        if (moves)
            beside->move(editorLeft(right), e.top());
        sub->move(sheetRect(right).topLeft());
        sub->raise();
    }
}

namespace {

// The reason of the focus change the application made last (its focus-in
// event comes before the focusChanged signal the scroll areas follow).
Qt::FocusReason lastFocusReason = Qt::OtherFocusReason;

class FocusReasonWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn)
            lastFocusReason = static_cast<QFocusEvent*>(e)->reason();
        return QObject::eventFilter(watched, e);
    }
};

void watchFocusReasons()
{
    static QPointer<QCoreApplication> watched;
    if (!QCoreApplication::instance() || watched == QCoreApplication::instance())
        return;
    watched = QCoreApplication::instance();
    watched->installEventFilter(new FocusReasonWatch(watched));
}

} // namespace

WorkspaceScrollArea::WorkspaceScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("WorkspaceScroll"));
    controls::WheelScrollsPanel(this);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // A control that takes the focus (by Tab, a mnemonic or the program) is
    // scrolled into view.
    watchFocusReasons();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // A click on a part of the window that takes no focus (this scroll
        // bar's arrows, a label) passes the focus through the window's frame
        // back to the control that had it: the view stays where it was
        // scrolled to.
        if (old && old->isAncestorOf(this))
            return;
        // The whole control, not only its text cursor; the top left of one
        // larger than the view. A control clicked where it shows stays where
        // it is: the place clicked does not move away under the mouse (a
        // list's heading clicked at the view's foot would push the window's
        // tool bar out of view).
        if (now && widget() && widget()->isAncestorOf(now)) {
            const QRect r(now->mapTo(widget(), QPoint(0, 0)), now->size());
            const bool clicked = lastFocusReason == Qt::MouseFocusReason;
            auto fit = [clicked](QScrollBar* bar, int start, int length, int view) {
                const bool shows = start < bar->value() + view && start + length > bar->value();
                if (clicked && shows)
                    return;
                if (length > view || start < bar->value())
                    bar->setValue(start);
                else if (start + length > bar->value() + view)
                    bar->setValue(start + length - view);
            };
            fit(verticalScrollBar(), r.top(), r.height(), viewport()->height());
            fit(horizontalScrollBar(), r.left(), r.width(), viewport()->width());
        }
    });
}

QSize WorkspaceScrollArea::fitted(QSize content) const
{
    const QMdiSubWindow* sub = nullptr;
    const QMdiArea* area = nullptr;
    for (const QWidget* p = parentWidget(); p && !area; p = p->parentWidget()) {
        if (!sub)
            sub = qobject_cast<const QMdiSubWindow*>(p);
        area = qobject_cast<const QMdiArea*>(p);
    }
    if (!sub || !area || !sub->widget() || sub->isMinimized())
        return content;
    // The room the area leaves for this part of the window: the area less the
    // window's frame and the window's other parts (its tool bar).
    const QSize others = (sub->widget()->size() - size()).expandedTo(QSize(0, 0));
    const QSize room = area->viewport()->size() - SubWindowFrame(sub) - others;
    if (room.width() <= 0 || room.height() <= 0)
        return content;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    QSize want = content;
    if (content.height() > room.height())
        want.rwidth() += bar;
    if (want.width() > room.width())
        want.rheight() += bar;
    return want.boundedTo(room);
}

QSize WorkspaceScrollArea::minimumSizeHint() const
{
    const QWidget* w = widget();
    if (!w)
        return QScrollArea::minimumSizeHint();
    const int f = 2 * frameWidth();
    return fitted(w->minimumSizeHint().expandedTo(w->minimumSize()) + QSize(f, f));
}

QSize WorkspaceScrollArea::sizeHint() const
{
    const QWidget* w = widget();
    if (!w)
        return QScrollArea::sizeHint();
    // The whole controls: the window is cut to the workspace where it opens.
    const int f = 2 * frameWidth();
    return w->sizeHint().expandedTo(w->minimumSizeHint()).expandedTo(w->minimumSize()) + QSize(f, f);
}

bool WorkspaceScrollArea::event(QEvent* e)
{
    if (e->type() == QEvent::Show || e->type() == QEvent::ParentChange) {
        // The window's frame and the area's viewport, whose sizes cap the
        // hints, are watched.
        QWidget* sub = nullptr;
        QWidget* viewport = nullptr;
        for (QWidget* p = parentWidget(); p && !viewport; p = p->parentWidget()) {
            if (!sub && qobject_cast<QMdiSubWindow*>(p))
                sub = p;
            if (auto* area = qobject_cast<QMdiArea*>(p))
                viewport = area->viewport();
        }
        if (viewport != watched_ || sub != frame_) {
            for (QWidget* w : {watched_.data(), frame_.data()})
                if (w)
                    w->removeEventFilter(this);
            watched_ = viewport;
            frame_ = sub;
            for (QWidget* w : {viewport, sub})
                if (w)
                    w->installEventFilter(this);
            updateGeometry();
        }
    }
    return QScrollArea::event(e);
}

bool WorkspaceScrollArea::eventFilter(QObject* watched, QEvent* e)
{
    // The area's size, the window's or the controls' least size changed: the
    // window's layout asks again.
    if (watched == widget() && e->type() == QEvent::LayoutRequest) {
        if (QLayout* l = widget()->layout())
            l->activate();
        updateGeometry();
    } else if ((watched == watched_ || watched == frame_) &&
               (e->type() == QEvent::Resize || e->type() == QEvent::WindowStateChange)) {
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, e);
}

namespace {
bool onToolBarOf(const QWidget* editor, const QWidget* w)
{
    for (const QWidget* p = w; p && p != editor; p = p->parentWidget())
        if (qobject_cast<const QToolBar*>(p))
            return true;
    return false;
}
}  // namespace

void ToolBarsLastInTabOrder(QWidget* editor)
{
    if (!editor)
        return;
    // The last of the editor's other widgets in the window's focus chain.
    QWidget* last = nullptr;
    for (QWidget* w = editor->nextInFocusChain(); w && w != editor; w = w->nextInFocusChain())
        if (editor->isAncestorOf(w) && !onToolBarOf(editor, w))
            last = w;
    if (!last)
        return;
    for (QToolBar* bar : editor->findChildren<QToolBar*>()) {
        for (QAction* a : bar->actions()) {
            QWidget* b = bar->widgetForAction(a);
            if (!b || !(b->focusPolicy() & Qt::TabFocus))
                continue;
            QWidget::setTabOrder(last, b);
            last = b;
        }
    }
}

void FocusFirstDataControl(QWidget* editor)
{
    if (!editor)
        return;
    // The control the editor chose, unless it is one of its tool bar's buttons
    // (Send, Help, Close), where a key meant for the window would press it.
    QWidget* current = editor->focusWidget();
    if (current && current != editor && !onToolBarOf(editor, current) && current->isVisible() &&
        current->isEnabled()) {
        current->setFocus(Qt::OtherFocusReason);
        return;
    }
    // An input first; a window whose inputs are all disabled, its first other
    // control (an option button).
    for (bool buttons : {false, true})
        for (QWidget* w = editor->nextInFocusChain(); w && w != editor; w = w->nextInFocusChain()) {
            if (!editor->isAncestorOf(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) ||
                onToolBarOf(editor, w) || (!buttons && qobject_cast<QAbstractButton*>(w)))
                continue;
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
}

}  // namespace job
