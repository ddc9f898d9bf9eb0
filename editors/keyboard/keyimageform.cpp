#include "keyimageform.h"

#include "app/core/jobstate.h"
#include "common/inifile.h"

#include <QCloseEvent>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace keyboard {

// The canvas: paints through the owner and forwards its mouse events.
class KeyCanvas : public QWidget {
public:
    explicit KeyCanvas(TEditKeyImageForm &form)
        : QWidget(&form), form_(form)
    {
        setObjectName(QStringLiteral("KeyCav"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(false);   // moves only while a button is held
        setAccessibleName(form.windowTitle());
    }

protected:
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

TEditKeyImageForm::TEditKeyImageForm(job::EditorHost &host, const job::EditorClass &cls, KeyImageClient &owner,
                                     job::TActionA *entry)
    : job::EditorBase(host, cls, entry), owner_(&owner)
{
    setObjectName(QStringLiteral("TEditKeyImageForm"));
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

void TEditKeyImageForm::updateCanvas(const QRect &rect) { canvas_->update(rect); }

void TEditKeyImageForm::updateCanvas() { canvas_->update(); }

void TEditKeyImageForm::SetupFinished()
{
    ready_ = true;
    canvas_->update();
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
    if (!sub_ || iniPath().isEmpty())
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
