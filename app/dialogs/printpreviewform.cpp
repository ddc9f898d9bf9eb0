/*
 * Shows one page of a grid printer's layout as an image in a scroll box, with page turning,
 * scrolling, printing and printer setup around it. The printer draws into image_, and showImage
 * then copies that to the label, so a drawing call needs a showImage after it. Keys and buttons
 * for paging share two actions, whose enabled state decides whether a turn is allowed. The
 * constructor draws nothing: PreviewFirstPage has to be called for a first page. The printer is
 * borrowed, so its screen ratios are saved on opening, changed by fitPage and put back by the
 * destructor.
 */
#include "app/dialogs/printpreviewform.h"

#include "app/formtext.h"
#include "app/mainform.h"
#include "controls/gridprinter.h"
#include "controls/stringgridex.h"

#include <QAction>
#include <QApplication>
#include <QPrinter>
#include <QResizeEvent>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace orvik {

namespace {

// An empty lookup result gives way to the English fallback, so that no caption is left blank.
QString text(int section, int form, int item, const char *fallback)
{
    const QString t = FormText(section, form, item);
    return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

constexpr int kScrollStep = 30;
// Image1's place in the scroll box: its offset, and the room left round it.
constexpr int kImageLeft = 8, kImageTop = 16;
constexpr int kPanelHeight = 33;

// Runs a page action unless one is running already.
class BusyGuard {
public:
    // entered_ takes the flag's old value before the body sets it. With busy already true,
    // entered_ is false and the caller has to return.
    explicit BusyGuard(bool &busy) : busy_(busy), entered_(!busy) { busy_ = true; }
    ~BusyGuard()
    {
        // Only the guard that raised the flag lowers it; a refused inner guard leaves it up for
        // the action still running.
        if (entered_)
            busy_ = false;
    }
    bool entered() const { return entered_; }

private:
    bool &busy_;
    bool entered_;
};

} // namespace

// printer must not be null, as its ratios are read here, and it must outlive the form, as the
// destructor writes them back.
TPrintPreviewForm::TPrintPreviewForm(controls::TBrelSGridPrinter *printer, std::function<void()> print,
                                     std::function<void()> printerSetup, QWidget *parent)
    : QDialog(parent), printer_(printer), print_(std::move(print)), printerSetup_(std::move(printerSetup))
{
    setObjectName(QStringLiteral("PrintPreviewForm"));
    // Maximized where a window manager does it; without one the window takes
    // the screen's free area all the same, rather than its least size.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    savedRatioX_ = printer_->ScreenRatioX;
    savedRatioY_ = printer_->ScreenRatioY;
    if (TMainForm *main = MainForm())
        setFont(main->font());

    auto *panel1 = new QWidget(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFixedHeight(kPanelHeight);
    panel1->setMinimumWidth(619);
    auto button = [panel1](const char *name) {
        auto *b = new QPushButton(panel1);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(110, 25);
        // Without auto-default, Enter presses none of these buttons; without focus, they leave the
        // arrow keys to the scroll actions.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    printBtn_ = button("PrintBtn");
    nextBtn_ = button("NextBtn");
    previusBtn_ = button("PreviusBtn");
    previusBtn_->setLayoutDirection(Qt::RightToLeft);
    printSetup_ = button("PrintSetup");
    closeBtn_ = button("CloseBtn");
    auto *bar = new QHBoxLayout(panel1);
    bar->setContentsMargins(4, 4, 4, 4);
    for (QPushButton *b : {printBtn_, nextBtn_, previusBtn_, printSetup_, closeBtn_})
        bar->addWidget(b);
    bar->addStretch();

    scrollBox_ = new QScrollArea(this);
    scrollBox_->setObjectName(QStringLiteral("ScrollBox1"));
    scrollBox_->setBackgroundRole(QPalette::Dark);
    scrollBox_->setFocusPolicy(Qt::NoFocus);
    // The holder has no layout: the label sits at a fixed offset and showImage sizes both by hand,
    // which gives the scroll bars their range.
    auto *holder = new QWidget;
    image1_ = new QLabel(holder);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->move(kImageLeft, kImageTop);
    scrollBox_->setWidget(holder);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel1);
    layout->addWidget(scrollBox_, 1);

    nextPage_ = addPageAction("NextPage", QKeySequence(Qt::Key_PageDown), &TPrintPreviewForm::NextPageExecute);
    previusPage_ = addPageAction("PreviusPage", QKeySequence(Qt::Key_PageUp), &TPrintPreviewForm::PreviusPageExecute);
    addPageAction("UpPage", QKeySequence(Qt::Key_Up), &TPrintPreviewForm::UpPageExecute);
    addPageAction("DownPage", QKeySequence(Qt::Key_Down), &TPrintPreviewForm::DownPageExecute);
    addPageAction("RightPage", QKeySequence(Qt::Key_Right), &TPrintPreviewForm::RightPageExecute);
    addPageAction("LeftPage", QKeySequence(Qt::Key_Left), &TPrintPreviewForm::LeftPageExecute);
    // Both directions stay shut until PreviewFirstPage knows the page count.
    nextPage_->setEnabled(false);
    previusPage_->setEnabled(false);
    connect(nextBtn_, &QPushButton::clicked, nextPage_, &QAction::trigger);
    connect(previusBtn_, &QPushButton::clicked, previusPage_, &QAction::trigger);
    connect(nextPage_, &QAction::changed, nextBtn_, [this] { nextBtn_->setEnabled(nextPage_->isEnabled()); });
    connect(previusPage_, &QAction::changed, previusBtn_,
            [this] { previusBtn_->setEnabled(previusPage_->isEnabled()); });
    // The actions were disabled before their changed signals were connected, so the buttons have
    // to be disabled here themselves.
    nextBtn_->setEnabled(false);
    previusBtn_->setEnabled(false);
    connect(printBtn_, &QPushButton::clicked, this, &TPrintPreviewForm::PrintBtnClick);
    connect(printSetup_, &QPushButton::clicked, this, &TPrintPreviewForm::PrintSetupClick);
    connect(closeBtn_, &QPushButton::clicked, this, &TPrintPreviewForm::CloseBtnClick);
    SetCaption();
}

TPrintPreviewForm::~TPrintPreviewForm()
{
    // The grid printer is the main window's, shared by every preview.
    printer_->ScreenRatioX = savedRatioX_;
    printer_->ScreenRatioY = savedRatioY_;
}

// Takes the tighter of the two directions. A page of 8 x 11 inches at 96 dpi is 768 x 1056 pixels;
// in a room of 1000 x 792 the height gives 0.75, so the result is 750.
int TPrintPreviewForm::fitRatio() const
{
    const QPrinter *device = printer_->Printer();
    const QWidget *grid = printer_->TargetGrid;
    if (!device || !grid)
        return 1000;
    // The page at the screen's own size, and the room the scroll box gives it.
    const QSizeF inches = device->pageRect(QPrinter::Inch).size();
    const double width = inches.width() * grid->logicalDpiX(), height = inches.height() * grid->logicalDpiY();
    // (Taken from the window's size, which the scroll box fills below the
    // button panel, so that it is the same before the window is laid out.)
    const QSize room = size() - QSize(0, kPanelHeight) - QSize(2, 2) * scrollBox_->frameWidth()
                       - QSize(2 * kImageLeft, 2 * kImageTop);
    if (width <= 0 || height <= 0 || room.isEmpty())
        return 1000;
    // The 1.0 keeps a small page from being enlarged beyond its own size.
    const double ratio = std::min({1.0, room.width() / width, room.height() / height});
    // The cast rounds down, so the page does not outgrow the room. Below 100 the ratio is held at
    // 100, and the scroll bars serve what does not fit.
    return std::max(100, int(ratio * 1000));
}

bool TPrintPreviewForm::fitPage()
{
    const int ratio = fitRatio();
    if (ratio == printer_->ScreenRatioX && ratio == printer_->ScreenRatioY)
        return false;
    // One ratio for both directions keeps the page's proportions.
    printer_->ScreenRatioX = printer_->ScreenRatioY = ratio;
    return true;
}

void TPrintPreviewForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The page drawn again at the scale that shows it whole.
    // Not while a page is drawn: a print or a page action lets the events
    // of the window run meanwhile.
    if (busy_ || printing_)
        return;
    // fitPage stands first so that the scale is set even before there is an image; the redraw is
    // then left to PreviewFirstPage. An unchanged scale costs no redraw.
    if (fitPage() && !image_.isNull()) {
        printer_->PreviewPage(&image_, printer_->PageCol(), printer_->PageRow());
        showImage();
    }
}

QAction *TPrintPreviewForm::addPageAction(const char *name, const QKeySequence &key, void (TPrintPreviewForm::*slot)())
{
    auto *a = new QAction(this);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    // The key works wherever the focus is in the window, but only because addAction ties the
    // action to the form.
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    connect(a, &QAction::triggered, this, slot);
    return a;
}

void TPrintPreviewForm::SetCaption()
{
    setWindowTitle(text(10, 30, 1, "Print Preview"));
    printBtn_->setText(text(10, 30, 2, "&Print"));
    nextBtn_->setText(text(10, 30, 3, "&Next Page"));
    previusBtn_->setText(text(10, 30, 4, "P&revious Page"));
    printSetup_->setText(text(10, 30, 5, "Printer &Setup"));
    closeBtn_->setText(text(0, 1, 14, "&Close"));
}

void TPrintPreviewForm::showImage()
{
    image1_->setPixmap(QPixmap::fromImage(image_));
    image1_->resize(image_.size());
    // Twice the image offset in each direction, so the margin is equal on both sides: an image of
    // 600 x 800 gives a holder of 616 x 832.
    if (QWidget *holder = scrollBox_->widget())
        holder->resize(image_.width() + 16, image_.height() + 32);
}

void TPrintPreviewForm::PreviewFirstPage()
{
    // The scale has to be set before the page is drawn, as it decides the size of the drawing.
    fitPage();
    printer_->PreviewFirstPage(&image_);
    showImage();
    nextPage_->setEnabled(printer_->PageCount() >= 2);
    previusPage_->setEnabled(false);
}

// Takes no guard of its own, since its callers hold one already. DownPageExecute must call this
// and not NextPageExecute, whose guard would find busy_ set and refuse.
void TPrintPreviewForm::NextPageExe()
{
    if (nextPage_->isEnabled()) {
        // The return value becomes the new enabled state, so a false result shuts this direction
        // while the line below opens the other.
        nextPage_->setEnabled(printer_->GotoNextPage());
        previusPage_->setEnabled(true);
        showImage();
    }
}

void TPrintPreviewForm::PreviusPageExe()
{
    if (previusPage_->isEnabled()) {
        previusPage_->setEnabled(printer_->GotoPrevPage());
        nextPage_->setEnabled(true);
        showImage();
    }
}

void TPrintPreviewForm::NextPageExecute()
{
    BusyGuard guard(busy_);
    if (!guard.entered())
        return;
    // The new page is read from its top, wherever the last one was scrolled to.
    scrollBox_->verticalScrollBar()->setValue(0);
    NextPageExe();
}

void TPrintPreviewForm::PreviusPageExecute()
{
    BusyGuard guard(busy_);
    if (!guard.entered())
        return;
    scrollBox_->verticalScrollBar()->setValue(0);
    PreviusPageExe();
}

// Scrolls first and turns the page only when the bar could not move. With a maximum of 100 and the
// bar at 80, one press goes to 100 and the next turns the page. A page that fits whole has no
// scroll range, so the first press turns it.
void TPrintPreviewForm::DownPageExecute()
{
    BusyGuard guard(busy_);
    if (!guard.entered())
        return;
    QScrollBar *v = scrollBox_->verticalScrollBar();
    const int before = v->value();
    v->setValue(before + kScrollStep);
    if (v->value() == before && nextPage_->isEnabled()) {
        v->setValue(0);
        NextPageExe();
    }
}

void TPrintPreviewForm::UpPageExecute()
{
    BusyGuard guard(busy_);
    if (!guard.entered())
        return;
    QScrollBar *v = scrollBox_->verticalScrollBar();
    const int before = v->value();
    v->setValue(before - kScrollStep);
    if (v->value() == before && previusPage_->isEnabled()) {
        PreviusPageExe();
        // Going up enters the previous page at its bottom. The maximum is read after the turn,
        // because showImage may have resized the holder it depends on.
        v->setValue(v->maximum());
    }
}

// Sideways scrolling stops at the edge, where the bar clamps the value, and turns no page.
void TPrintPreviewForm::RightPageExecute()
{
    BusyGuard guard(busy_);
    if (guard.entered())
        scrollBox_->horizontalScrollBar()->setValue(scrollBox_->horizontalScrollBar()->value() + kScrollStep);
}

void TPrintPreviewForm::LeftPageExecute()
{
    BusyGuard guard(busy_);
    if (guard.entered())
        scrollBox_->horizontalScrollBar()->setValue(scrollBox_->horizontalScrollBar()->value() - kScrollStep);
}

void TPrintPreviewForm::PrintBtnClick()
{
    // Read before the command runs, as printing uses the same grid printer and may leave it on
    // another page.
    const int pageCol = printer_->PageCol(), pageRow = printer_->PageRow();
    // Keeps resizeEvent from redrawing the preview while the command lets events run.
    printing_ = true;
    if (print_)
        print_();
    printing_ = false;
    // Printing drew on the printer; the preview takes the grid printer back
    // and shows the page it was on.
    fitPage();
    printer_->PreviewPage(&image_, pageCol, pageRow);
    showImage();
}

void TPrintPreviewForm::PrintSetupClick()
{
    printing_ = true;
    if (printerSetup_)
        printerSetup_();
    printing_ = false;
    fitPage();
    printer_->PreviewFirstPage(&image_);
    showImage();
}

void TPrintPreviewForm::CloseBtnClick() { close(); }

} // namespace orvik
