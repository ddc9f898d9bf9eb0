// The window of a register job: status panel, status line, gauge, Abort and Details.
#include "comm/link/linkwindow.h"

#include "comm/link/comdiag.h"
#include "common/texttable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <tuple>

namespace varrow::link {

namespace {

// Builds the window around a TComDiag, whose signals fill the status lines, the gauge and the
// animation label, while Abort goes back to it. The first show queues runJob(), which runs the job
// to its end and then queues accept(), so the window closes by itself. started_ and running_
// decide what a request to close does meanwhile. The window keeps a plain pointer to the link, so
// the link has to outlive it.
constexpr int kClosedHeight = 102;
constexpr int kOpenHeight = 416;

QString detailsText() { return common::FormText(0, 1, 16); }

QTreeWidget *makeTree(const char *name)
{
    auto *tree = new QTreeWidget;
    tree->setObjectName(QLatin1String(name));
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setIconSize(QSize(20, 20));
    return tree;
}

} // namespace

LinkWindow::LinkWindow(TComDiag *link, QWidget *parent) : QDialog(parent), link_(link)
{
    setObjectName(QStringLiteral("TComDiag"));
    // CustomizeWindowHint drops the default title bar buttons and leaves just the title.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(common::FormText(1, 3, 1));
    QFont f = font();
    f.setFamily(link->FontName);
    f.setPointSize(link->FontSize);
    setFont(f);

    auto *panel1 = new QWidget;
    panel1->setObjectName(QStringLiteral("Panel1"));
    // The panel is exactly as high as the closed window, so opening the details adds 416 - 102 =
    // 314 pixels below it, less the layout's spacing.
    panel1->setFixedHeight(kClosedHeight);
    auto *panel4 = new QWidget;
    panel4->setObjectName(QStringLiteral("Panel4"));
    auto *panel3 = new QWidget;
    panel3->setObjectName(QStringLiteral("Panel3"));
    panel3->setFixedWidth(136);

    LbSts1 = new QLabel;
    LbSts1->setObjectName(QStringLiteral("LbSts1"));
    LbSts1->setAutoFillBackground(true);
    LbSts1->setFixedHeight(29);
    LbSts1->setAlignment(Qt::AlignCenter);
    LbSts1->setStyleSheet(QStringLiteral("background: navy; color: yellow; font-weight: bold;"));
    QFont f1 = f;
    f1.setPointSize(f.pointSize() + 4);
    f1.setBold(true);
    LbSts1->setFont(f1);
    // The signal connected below brings only later changes, so the current text is fetched here.
    LbSts1->setText(link->Status1Text());

    LbSts2 = new QLabel;
    LbSts2->setObjectName(QStringLiteral("LbSts2"));
    LbSts2->setAlignment(Qt::AlignCenter);
    LbSts2->setWordWrap(true);
    // Plain text keeps markup characters in a status message from being interpreted.
    LbSts2->setTextFormat(Qt::PlainText);
    LbSts2->setFixedHeight(36);

    Panel2 = new QWidget;
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Gauge1 = new QProgressBar;
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setAccessibleName(QStringLiteral("Progress"));
    auto *p2 = new QHBoxLayout(Panel2);
    p2->setContentsMargins(2, 2, 2, 2);
    p2->addWidget(Gauge1);
    Panel2->hide();
    Animate1 = new QLabel;
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->hide();

    auto *v4 = new QVBoxLayout(panel4);
    v4->setContentsMargins(4, 4, 4, 4);
    v4->addWidget(LbSts1);
    v4->addWidget(LbSts2);
    v4->addWidget(Panel2);
    v4->addWidget(Animate1);
    v4->addStretch();

    AbtBtn = new QPushButton(common::FormText(0, 1, 3));
    AbtBtn->setObjectName(QStringLiteral("AbtBtn"));
    DtlBtn = new QPushButton(detailsText() + QStringLiteral(" >>"));
    DtlBtn->setObjectName(QStringLiteral("DtlBtn"));
    auto *v3 = new QVBoxLayout(panel3);
    v3->addWidget(AbtBtn);
    v3->addWidget(DtlBtn);
    v3->addStretch();

    auto *h1 = new QHBoxLayout(panel1);
    h1->setContentsMargins(0, 0, 0, 0);
    h1->addWidget(panel4, 1);
    h1->addWidget(panel3);

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    NetTree = makeTree("NetTree");
    LocTree = makeTree("LocTree");
    // The widgets are created without a parent; adding them to layouts and tabs makes them
    // children that are deleted with the window.
    for (auto [tree, sheet, caption] : {std::tuple{NetTree, "TabSheet1", "PoS Network"},
                                        std::tuple{LocTree, "TabSheet2", "Location"}}) {
        auto *page = new QWidget;
        page->setObjectName(QLatin1String(sheet));
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(tree);
        PageControl1->addTab(page, QLatin1String(caption));
    }
    PageControl1->hide();

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(panel1);
    root->addWidget(PageControl1, 1);
    setFixedWidth(500);
    resize(500, kClosedHeight);

    connect(AbtBtn, &QPushButton::clicked, link_, &TComDiag::AbtBtnClick);
    connect(DtlBtn, &QPushButton::clicked, this, &LinkWindow::DtlBtnClick);
    connect(link_, &TComDiag::status1Changed, LbSts1, &QLabel::setText);
    connect(link_, &TComDiag::status2Changed, LbSts2, &QLabel::setText);
    // The window as context object ends this connection when the window is destroyed, as the
    // lambda uses its widgets.
    connect(link_, &TComDiag::gaugeShown, this, [this](int maximum) {
        Panel2->show();
        Gauge1->show();
        // A maximum of 0 would turn QProgressBar into a busy indicator without a value, so it is
        // at least 1.
        Gauge1->setMaximum(std::max(maximum, 1));
        Gauge1->setValue(0);
    });
    connect(link_, &TComDiag::gaugeChanged, this,
            [this](int value) { Gauge1->setValue(std::min(value, Gauge1->maximum())); });
    connect(link_, &TComDiag::animationShown, this, [this](int resource) {
        // 0 hides the label; a number other than 150 and 151 shows it empty.
        Animate1->setVisible(resource != 0);
        Animate1->setText(resource == 151 ? QStringLiteral("<<<") : resource == 150 ? QStringLiteral(">>>")
                                                                                    : QString());
    });
}

void LinkWindow::DtlBtnClick()
{
    // The open state is kept in the link, not here. The constructor builds the window closed,
    // which matches a flag of false.
    if (link_->DetailShown) {
        // Hidden before the resize, because visible pages count towards the window's minimum
        // height.
        PageControl1->hide();
        resize(width(), kClosedHeight);
        DtlBtn->setText(detailsText() + QStringLiteral(" >>"));
    } else {
        PageControl1->show();
        resize(width(), kOpenHeight);
        DtlBtn->setText(QStringLiteral("<< ") + detailsText());
    }
    link_->DetailShown = !link_->DetailShown;
}

void LinkWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once, but the job must run once. The queued call lets the
    // show event finish before the job starts.
    if (!started_) {
        started_ = true;
        QMetaObject::invokeMethod(this, &LinkWindow::runJob, Qt::QueuedConnection);
    }
}

void LinkWindow::runJob()
{
    running_ = true;
    if (job_)
        job_();
    running_ = false;
    // Queued so that runJob() has returned before the dialog ends.
    QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
}

void LinkWindow::reject()
{
    // Escape or the window's close button while a job runs is an Abort; the
    // window closes when the job returns.
    if (running_)
        link_->AbtBtnClick();
    else if (!started_)
        QDialog::reject();
}

} // namespace varrow::link
