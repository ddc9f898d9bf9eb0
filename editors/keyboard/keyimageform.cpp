#include "keyimageform.h"

#include "app/core/jobstate.h"
#include "common/inifile.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace keyboard {

// The canvas: paints through the owner and forwards its mouse and key events.
class KeyCanvas : public QWidget {
public:
    explicit KeyCanvas(TEditKeyImageForm &form)
        : QWidget(&form), form_(form)
    {
        setObjectName(QStringLiteral("KeyCav"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(false);   // moves only while a button is held
        setAccessibleName(form.windowTitle());
        // A screen reader hears the cell the keyboard is on, not the canvas.
        setProperty("readerReportsItem", true);
    }
    // The owner's grid of cells, while it forwards (empty: none).
    QSize grid() const { return form_.forwarding() ? form_.owner_->KeyImageGrid() : QSize(); }
    KeyImageClient *owner() const { return form_.forwarding() ? form_.owner_ : nullptr; }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (form_.forwarding() && form_.owner_->KeyImageKeyPress(e->key(), e->modifiers()))
            e->accept();
        else
            QWidget::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent *e) override
    {
        QWidget::focusInEvent(e);
        if (form_.forwarding())
            form_.owner_->KeyImageFocus(true);
        // After the canvas's own focus report, which the reader is spared.
        QMetaObject::invokeMethod(this, [this] { form_.announceCursor(); }, Qt::QueuedConnection);
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        QWidget::focusOutEvent(e);
        if (form_.forwarding())
            form_.owner_->KeyImageFocus(false);
    }
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        if (form_.forwarding())
            form_.owner_->PaintKeyImage(p, event->rect());
        else
            p.fillRect(event->rect(), palette().window());
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        if (form_.forwarding())
            form_.owner_->KeyImageMouseDown(e->button(), e->modifiers(), e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (form_.forwarding())
            form_.owner_->KeyImageMouseMove(e->buttons(), e->modifiers(), e->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (form_.forwarding())
            form_.owner_->KeyImageMouseUp(e->button(), e->modifiers(), e->position().toPoint());
    }
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        update();  // the whole client, not only the part that grew
        if (form_.forwarding())
            form_.owner_->KeyImgReSize(width(), height());
    }

private:
    TEditKeyImageForm &form_;
};

namespace {

// One cell of the canvas's grid, as a screen reader sees it: its owner's
// words for it, its place on the screen, and whether the keyboard is on it
// and it is chosen.
class KeyCellAccessible : public QAccessibleInterface {
public:
    KeyCellAccessible(KeyCanvas *canvas, int index) : canvas_(canvas), index_(index) {}

    bool isValid() const override { return canvas_ && index_ < count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return canvas_ ? canvas_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(canvas_.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        KeyImageClient *o = owner();
        if (!o || t != QAccessible::Name)
            return {};
        heard_ = o->KeyImageCellText(col(), row());
        read_ = true;
        return heard_;
    }
    // The name a reader read last differs from the cell's name now.
    bool renamed() const
    {
        KeyImageClient *o = owner();
        return read_ && o && o->KeyImageCellText(col(), row()) != heard_;
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        KeyImageClient *o = owner();
        if (!o)
            return {};
        const QRect r = o->KeyImageCellRect(col(), row());
        return QRect(canvas_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.focusable = true;
        s.selectable = true;
        KeyImageClient *o = owner();
        if (!o || !canvas_->isVisible())
            s.invisible = true;
        if (o && o->KeyImageCursor() == QPoint(col(), row()) && canvas_->hasFocus())
            s.focused = true;
        if (o && o->KeyImageCellChosen(col(), row()))
            s.selected = true;
        return s;
    }
    int index() const { return index_; }

private:
    KeyImageClient *owner() const { return canvas_ ? canvas_->owner() : nullptr; }
    int count() const
    {
        const QSize g = canvas_ ? canvas_->grid() : QSize();
        return g.isEmpty() ? 0 : g.width() * g.height();
    }
    int cols() const { return std::max(1, canvas_->grid().width()); }
    int col() const { return index_ % cols() + 1; }
    int row() const { return index_ / cols() + 1; }

    QPointer<KeyCanvas> canvas_;
    int index_;
    mutable QString heard_;
    mutable bool read_ = false;
};

// The canvas: a list of its owner's cells, row by row, the one the
// keyboard is on the focused one.
class KeyCanvasAccessible : public QAccessibleWidget {
public:
    explicit KeyCanvasAccessible(KeyCanvas *canvas) : QAccessibleWidget(canvas, QAccessible::List) {}
    ~KeyCanvasAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(cells_))
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override
    {
        const QSize g = canvas()->grid();
        return g.isEmpty() ? 0 : g.width() * g.height();
    }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (const auto it = cells_.constFind(index); it != cells_.constEnd())
            return QAccessible::accessibleInterface(*it);
        auto *cell = new KeyCellAccessible(canvas(), index);
        cells_.insert(index, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = cells_.constBegin(); it != cells_.constEnd(); ++it)
            if (QAccessible::accessibleInterface(*it) == child)
                return it.key();
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        KeyImageClient *o = canvas()->owner();
        const QSize g = canvas()->grid();
        if (!o || g.isEmpty())
            return nullptr;
        const QPoint at = canvas()->mapFromGlobal(QPoint(x, y));
        for (int r = 1; r <= g.height(); ++r)
            for (int c = 1; c <= g.width(); ++c)
                if (o->KeyImageCellRect(c, r).contains(at))
                    return child((r - 1) * g.width() + c - 1);
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const int i = cursorIndex();
        return canvas()->hasFocus() && i >= 0 ? child(i) : nullptr;
    }
    int cursorIndex() const
    {
        KeyImageClient *o = canvas()->owner();
        const QSize g = canvas()->grid();
        const QPoint at = o ? o->KeyImageCursor() : QPoint();
        if (g.isEmpty() || at.x() < 1 || at.y() < 1 || at.x() > g.width() || at.y() > g.height())
            return -1;
        return (at.y() - 1) * g.width() + at.x() - 1;
    }

    // A reader keeps the names it read: each cell it read whose name changed
    // since (a key given another function) is told anew.
    void tellRenamedCells()
    {
        for (auto it = cells_.constBegin(); it != cells_.constEnd(); ++it) {
            auto *cell = static_cast<KeyCellAccessible *>(QAccessible::accessibleInterface(*it));
            if (!cell || !cell->isValid() || !cell->renamed())
                continue;
            QAccessibleEvent changed(widget(), QAccessible::NameChanged);
            changed.setChild(it.key());
            QAccessible::updateAccessibility(&changed);
            cell->text(QAccessible::Name);   // what the reader hears now
        }
    }

private:
    KeyCanvas *canvas() const { return static_cast<KeyCanvas *>(widget()); }
    mutable QHash<int, QAccessible::Id> cells_;
};

QAccessibleInterface *canvasAccessible(const QString &, QObject *object)
{
    if (auto *canvas = dynamic_cast<KeyCanvas *>(object))
        return new KeyCanvasAccessible(canvas);
    return nullptr;
}

} // namespace

TEditKeyImageForm::TEditKeyImageForm(job::EditorHost &host, const job::EditorClass &cls, KeyImageClient &owner,
                                     job::TActionA *entry)
    : job::EditorBase(host, cls, entry), owner_(&owner)
{
    setObjectName(QStringLiteral("TEditKeyImageForm"));
    static const bool factory = (QAccessible::installFactory(&canvasAccessible), true);
    static_cast<void>(factory);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    canvas_ = new KeyCanvas(*this);
    canvas_->setMinimumSize(1, 1);
    layout->addWidget(canvas_);
}

TEditKeyImageForm::~TEditKeyImageForm() = default;

TEditKeyImageForm *TEditKeyImageForm::Create(job::EditorHost &host, KeyImageClient &owner, job::TActionA *entry,
                                             const QString &edfFile, const QString &caption)
{
    const job::EditorClass *cls = job::FindEditorClass("TEditKeyImageForm");
    if (!cls)
        return nullptr;
    auto *form = new TEditKeyImageForm(host, *cls, owner, entry);
    form->setEdfFile(edfFile);
    form->setWindowTitle(caption);
    form->canvas_->setAccessibleName(caption);
    QMdiArea *area = host.MdiArea();
    if (area) {
        QMdiSubWindow *sub = area->addSubWindow(form);
        sub->setWindowFlags(sub->windowFlags() & ~Qt::WindowMaximizeButtonHint);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setMinimumSize(50, 50);
        sub->installEventFilter(form);
        form->sub_ = sub;
        sub->show();
        // The designed 500 x 437 client where the area puts it, or the stored
        // placement; also as the normal size when the area shows its windows
        // maximised. A stored size below the designed one is not kept: the
        // owner fits the window to whole cells of its sheet, so each opening
        // at a smaller size (another editor's sheet) would shrink it further.
        const QSize designed = QSize(500, 437) + job::SubWindowFrame(sub);
        QRect g(sub->isMaximized() ? QPoint(0, 0) : sub->pos(), designed);
        form->restorePlacement(g);
        g.setSize(g.size().expandedTo(designed));
        job::PlaceSubWindow(sub, g);
    } else {
        form->resize(500, 437);
        form->show();
    }
    return form;
}

job::EditorBase *TEditKeyImageForm::ImageOwner() const { return owner_ ? owner_->KeyImageEditor() : nullptr; }

QWidget *TEditKeyImageForm::KeyCav() const { return canvas_; }

QSize TEditKeyImageForm::clientSize() const { return canvas_->size(); }

void TEditKeyImageForm::setClientSize(const QSize &size)
{
    const QSize target = size.expandedTo(QSize(1, 1));
    if (!sub_) {
        resize(target);
        return;
    }
    // The MDI frame around the window and the margins around the canvas.
    const QSize around = sub_->size() - sub_->widget()->size() + (this->size() - canvas_->size());
    sub_->resize(target + around);
}

void TEditKeyImageForm::updateCanvas(const QRect &rect)
{
    canvas_->update(rect);
    queueNameCheck();
}

void TEditKeyImageForm::updateCanvas()
{
    canvas_->update();
    queueNameCheck();
}

void TEditKeyImageForm::queueNameCheck()
{
    // The owner redraws what changed: once the change is whole, the reader
    // hears the new names of the keys it read.
    if (nameCheckQueued_ || !QAccessible::isActive())
        return;
    nameCheckQueued_ = true;
    QMetaObject::invokeMethod(this, [this] {
        nameCheckQueued_ = false;
        if (!forwarding() || !QAccessible::isActive())
            return;
        if (auto *iface = dynamic_cast<KeyCanvasAccessible *>(QAccessible::queryAccessibleInterface(canvas_)))
            iface->tellRenamedCells();
    }, Qt::QueuedConnection);
}

void TEditKeyImageForm::SetupFinished()
{
    ready_ = true;
    // The canvas takes the keyboard where its owner has cells to visit.
    canvas_->setFocusPolicy(owner_->KeyImageGrid().isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    canvas_->update();
}

void TEditKeyImageForm::announceCursor()
{
    if (!QAccessible::isActive() || !forwarding() || !canvas_->hasFocus())
        return;
    auto *iface = dynamic_cast<KeyCanvasAccessible *>(QAccessible::queryAccessibleInterface(canvas_));
    const int i = iface ? iface->cursorIndex() : -1;
    if (i < 0)
        return;
    QAccessibleEvent event(canvas_, QAccessible::Focus);
    event.setChild(i);
    QAccessible::updateAccessibility(&event);
}

void TEditKeyImageForm::announceChosen()
{
    if (!QAccessible::isActive() || !forwarding())
        return;
    auto *iface = dynamic_cast<KeyCanvasAccessible *>(QAccessible::queryAccessibleInterface(canvas_));
    const int i = iface ? iface->cursorIndex() : -1;
    if (i < 0)
        return;
    QAccessible::State selected;
    selected.selected = true;
    QAccessibleStateChangeEvent event(canvas_, selected);
    event.setChild(i);
    QAccessible::updateAccessibility(&event);
}

void TEditKeyImageForm::Release()
{
    if (releasing_)
        return;
    releasing_ = true;
    savePlacement();
    if (sub_) {
        sub_->removeEventFilter(this);
        sub_->close();
    } else {
        close();
        deleteLater();
    }
}

bool TEditKeyImageForm::eventFilter(QObject *watched, QEvent *event)
{
    // A close request from the frame minimises the window; only its owner closes it.
    // (The event type first: the frame's own destruction sends events while it is no
    // longer a QMdiSubWindow, and the pointer may not be looked at then.)
    if (event->type() == QEvent::Close && !releasing_ && watched == sub_) {
        event->ignore();
        sub_->showMinimized();
        return true;
    }
    // Moved, resized, tiled or shown again: the whole client is painted anew.
    const QEvent::Type t = event->type();
    if ((t == QEvent::Move || t == QEvent::Resize || t == QEvent::WindowStateChange || t == QEvent::Show)
        && !releasing_ && watched == sub_ && canvas_)
        canvas_->update();
    return job::EditorBase::eventFilter(watched, event);
}

namespace {

QString iniPath() { return QFile::decodeName(QByteArray::fromStdString(orvik::jobState().EdfIniPath)); }

} // namespace

void TEditKeyImageForm::restorePlacement(QRect &g) const
{
    if (iniPath().isEmpty())
        return;
    common::IniDocument ini;
    if (!ini.load(iniPath()) || !ini.hasSection("TEditKeyImageForm"))
        return;
    auto number = [&](const char *key) {
        bool ok = false;
        const int n = QString::fromStdString(ini.readString("TEditKeyImageForm", key)).toInt(&ok);
        return ok ? n : -1;
    };
    const int l = number("Left"), t = number("Top"), w = number("Width"), h = number("Height");
    if (w >= 50 && h >= 50)
        g = QRect(std::max(l, 0), std::max(t, 0), w, h);
}

void TEditKeyImageForm::savePlacement() const
{
    // A job open read-only gets nothing written beside it, its window places neither.
    if (!sub_ || iniPath().isEmpty() || orvik::jobState().ReadOnly)
        return;
    common::IniDocument ini;
    ini.load(iniPath());
    const QRect g = sub_->isMinimized() ? sub_->normalGeometry() : sub_->geometry();
    if (!g.isValid())
        return;
    ini.setValue("TEditKeyImageForm", "Left", std::to_string(g.x()));
    ini.setValue("TEditKeyImageForm", "Top", std::to_string(g.y()));
    ini.setValue("TEditKeyImageForm", "Width", std::to_string(g.width()));
    ini.setValue("TEditKeyImageForm", "Height", std::to_string(g.height()));
    ini.save(iniPath());
}

void TEditKeyImageForm::HelpBtnClick()
{
    job::EditorBase *editor = owner_ ? owner_->KeyImageEditor() : nullptr;
    if (editor && editor != this)
        editor->HelpBtnClick();
    else
        EditorBase::HelpBtnClick();
}

} // namespace keyboard
