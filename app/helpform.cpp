#include "helpform.h"

#include "app/core/helppages.h"
#include "app/helpsystem.h"
#include "common/inifile.h"
#include "common/ui/keysuntilactive.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace orvik {

namespace {

constexpr int kFileRole = Qt::UserRole;

// The help window is a window of its own: a screen reader announces it as a
// frame, as it does the main window.
QAccessibleInterface *helpWindowAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(THelpForm::staticMetaObject.className()) && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

THelpForm::THelpForm(QWidget *home, const QString &iniPath) : QWidget(home, Qt::Window), home_(home), iniPath_(iniPath)
{
    static const bool accessible = (QAccessible::installFactory(&helpWindowAccessible), true);
    (void)accessible;
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(tr("Orvik Help"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    contentsBtn_ = new QPushButton(tr("&Contents"), this);
    contentsBtn_->setObjectName(QStringLiteral("ContentsBtn"));
    indexBtn_ = new QPushButton(tr("&Index"), this);
    indexBtn_->setObjectName(QStringLiteral("IndexBtn"));
    backBtn_ = new QPushButton(tr("&Back"), this);
    backBtn_->setObjectName(QStringLiteral("BackBtn"));
    forwardBtn_ = new QPushButton(tr("&Forward"), this);
    forwardBtn_->setObjectName(QStringLiteral("ForwardBtn"));
    backBtn_->setEnabled(false);
    forwardBtn_->setEnabled(false);

    auto *searchLb = new QLabel(tr("&Search:"), this);
    searchEdit_ = new QLineEdit(this);
    searchEdit_->setObjectName(QStringLiteral("SearchEdit"));
    searchLb->setBuddy(searchEdit_);
    searchBtn_ = new QPushButton(tr("&Find"), this);
    searchBtn_->setObjectName(QStringLiteral("SearchBtn"));
    hits_ = new QListWidget(this);
    hits_->setObjectName(QStringLiteral("SearchHits"));
    hits_->setAccessibleName(tr("Pages found"));

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    browser_->setAccessibleName(tr("Help page"));
    browser_->setOpenExternalLinks(false);
    browser_->setOpenLinks(true);

    auto *closeBtn = new QPushButton(tr("C&lose"), this);
    closeBtn->setObjectName(QStringLiteral("CloseBtn"));

    auto *bar = new QHBoxLayout;
    for (QPushButton *b : {contentsBtn_, indexBtn_, backBtn_, forwardBtn_})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(closeBtn);

    auto *side = new QWidget(this);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(searchLb);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(searchEdit_, 1);
    searchRow->addWidget(searchBtn_);
    sideLayout->addLayout(searchRow);
    sideLayout->addWidget(hits_, 1);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(side);
    split->addWidget(browser_);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 560});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    // The window closes by its button, Escape or the desktop's close key.
    connect(closeBtn, &QPushButton::clicked, this, &QWidget::close);
    QList<QKeySequence> closeKeys{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::Close))
        if (!closeKeys.contains(key))
            closeKeys << key;
    auto *closeKey = new QShortcut(this);
    closeKey->setKeys(closeKeys);
    closeKey->setContext(Qt::WindowShortcut);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
    connect(contentsBtn_, &QPushButton::clicked, this, [] { HelpSystem::instance().showContents(); });
    connect(indexBtn_, &QPushButton::clicked, this, [] { HelpSystem::instance().showIndex(); });
    connect(backBtn_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forwardBtn_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, backBtn_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forwardBtn_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        setWindowTitle(title.isEmpty() || title == tr("Orvik Help") ? tr("Orvik Help") : tr("Orvik Help - %1").arg(title));
    });
    connect(searchEdit_, &QLineEdit::returnPressed, this, [this] { Search(searchEdit_->text()); });
    connect(searchBtn_, &QPushButton::clicked, this, [this] { Search(searchEdit_->text()); });
    connect(hits_, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        browser_->setSource(QUrl::fromLocalFile(QDir(folder()).filePath(item->data(kFileRole).toString())));
    });
    connect(hits_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { emit hits_->itemActivated(item); });

    resize(780, 560);
    RestorePlacement();
}

THelpForm::~THelpForm()
{
    if (modal_)
        modal_->removeEventFilter(this);
}

QString THelpForm::folder() const { return HelpSystem::instance().pagesFolder(); }

bool THelpForm::ShowPage(const QString &file)
{
    if (!QFileInfo::exists(file))
        return false;
    const QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    if (browser_->source() == url)
        browser_->reload();
    else
        browser_->setSource(url);
    ComeToFront();
    return true;
}

QString THelpForm::CurrentPage() const { return browser_->source().toLocalFile(); }

void THelpForm::Search(const QString &query)
{
    if (!pages_ || pagesFolder_ != folder()) {
        pagesFolder_ = folder();
        pages_ = std::make_unique<HelpPages>(pagesFolder_);
    }
    searchEdit_->setText(query);
    hits_->clear();
    for (const HelpPages::Page *page : pages_->Search(query)) {
        auto *item = new QListWidgetItem(page->title, hits_);
        item->setData(kFileRole, page->file);
    }
    if (hits_->count() == 0 && !query.trimmed().isEmpty())
        hits_->addItem(tr("No page holds these words."));
}

QStringList THelpForm::SearchHits() const
{
    QStringList out;
    for (int i = 0; i < hits_->count(); ++i)
        if (const QString file = hits_->item(i)->data(kFileRole).toString(); !file.isEmpty())
            out << file;
    return out;
}

// The placement g moved (and cut, where larger) into the available part of
// the screen it lies on, else of the window's own screen: a placement kept on
// a larger screen, or one since taken away, opens in sight.
QRect THelpForm::FittedToScreen(const QRect &g) const
{
    const QScreen *screen = QGuiApplication::screenAt(g.center());
    if (!screen)
        screen = home_ && home_->screen() ? home_->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return g;
    // The frame's room, once the window has one.
    const QMargins margins = windowHandle() && isVisible() ? windowHandle()->frameMargins() : QMargins();
    const QRect room = screen->availableGeometry().marginsRemoved(margins);
    const QSize size = g.size().boundedTo(room.size()).expandedTo(minimumSizeHint().boundedTo(room.size()));
    const int left = std::clamp(g.left(), room.left(), std::max(room.left(), room.right() + 1 - size.width()));
    const int top = std::clamp(g.top(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
    return QRect(QPoint(left, top), size);
}

void THelpForm::ComeToFront()
{
    // Shown again: where it was closed, inside the screen as it is now.
    if (!isVisible() && !isMinimized())
        setGeometry(FittedToScreen(geometry()));
    // A window shown over a modal dialog would be blocked by it: while one
    // is open the help window belongs to that dialog.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != this && modal != modal_)
        StayUsableOver(modal);
    if (isMinimized())
        showNormal();
    const bool hidden = !isVisible();
    show();
    // Its frame counts once the window has one: under a window manager that
    // is after the frame comes (PlaceOnceFramed), here only where it came at
    // once.
    if (hidden && !isMaximized()) {
        setGeometry(FittedToScreen(geometry()));
        placing_ = true;
        placeTries_ = 0;
        PlaceOnceFramed();
    }
    raise();
    activateWindow();
    // F1 and what is typed straight after it (a word to search).
    common::ui::TakeKeysUntilActive(this);
}

void THelpForm::StayUsableOver(QWidget *modal)
{
    const QRect placed = geometry();
    if (modal_)
        modal_->removeEventFilter(this);
    modal_ = modal;
    setParent(modal, Qt::Window);
    modal->installEventFilter(this);
    setGeometry(placed);
}

bool THelpForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == modal_ && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
        // The dialog goes away: the help window goes back to its home, as it was.
        const bool shown = isVisible();
        const QRect placed = geometry();
        modal_->removeEventFilter(this);
        modal_ = nullptr;
        setParent(home_, Qt::Window);
        setGeometry(placed);
        if (shown)
            show();
    }
    return QWidget::eventFilter(watched, event);
}

void THelpForm::PlaceOnceFramed()
{
    // The window manager frames the shown window a moment later, and tells
    // no event of it where the window keeps its place: looked at a few times
    // a second until the frame is there (never, where nothing frames it), the
    // window placed inside the screen with it, once.
    if (!placing_ || !isVisible() || isMaximized() || ++placeTries_ > 40)
        return;
    if (frameGeometry() == geometry()) {
        QTimer::singleShot(50, this, [this] { PlaceOnceFramed(); });
        return;
    }
    placing_ = false;
    const QScreen *shownOn = screen();
    if (!shownOn || !shownOn->availableGeometry().contains(frameGeometry()))
        setGeometry(FittedToScreen(geometry()));
}

void THelpForm::hideEvent(QHideEvent *event)
{
    placing_ = false;
    QWidget::hideEvent(event);
    if (!modal_ || !modal_->isVisible())
        SavePlacement();
}

void THelpForm::SavePlacement() const
{
    if (iniPath_.isEmpty())
        return;
    common::IniDocument ini;
    ini.load(iniPath_);
    const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
    ini.setValue("THelpForm", "Left", std::to_string(g.x()));
    ini.setValue("THelpForm", "Top", std::to_string(g.y()));
    ini.setValue("THelpForm", "Width", std::to_string(g.width()));
    ini.setValue("THelpForm", "Height", std::to_string(g.height()));
    ini.save(iniPath_);
}

void THelpForm::RestorePlacement()
{
    common::IniDocument ini;
    if (iniPath_.isEmpty() || !ini.load(iniPath_) || !ini.value("THelpForm", "Width"))
        return;
    auto num = [&](const char *key, int def) {
        bool ok = false;
        const int v = QString::fromStdString(ini.readString("THelpForm", key)).toInt(&ok);
        return ok ? v : def;
    };
    const QRect g(num("Left", x()), num("Top", y()), num("Width", width()), num("Height", height()));
    if (g.width() > 100 && g.height() > 100)
        setGeometry(FittedToScreen(g));
}

} // namespace orvik
