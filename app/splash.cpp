/*
 * Builds a frameless window from a picture with a version label laid over it, and hides it when a
 * dialog appears. The constructor loads a bitmap from the program directory or paints a
 * substitute, sizes the window to it and centres it on the primary screen. Last, it registers
 * itself as an application-wide event filter, through which it notices other windows being shown.
 */
#include "splash.h"

#include "common/filelayer.h"
#include "common/version.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace orvik {

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 225;

// The picture designed into the splash.
QPixmap designedPicture()
{
    QPixmap pm(kWidth, kHeight);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, kHeight);
    g.setColorAt(0, QColor(30, 60, 130));
    g.setColorAt(1, QColor(120, 160, 220));
    p.fillRect(pm.rect(), g);
    p.setPen(QColor(255, 255, 255, 60));
    // The first stripe starts one picture height left of the edge and so ends at (0, 0); starting
    // at x = 0 would leave the upper left triangle bare.
    for (int x = -kHeight; x < kWidth; x += 18)
        p.drawLine(x, kHeight, x + kHeight, 0);
    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(54);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 40, kWidth, 80), Qt::AlignCenter, QStringLiteral("Orvik"));
    QFont sub = title;
    sub.setPixelSize(14);
    sub.setBold(false);
    p.setFont(sub);
    p.drawText(QRect(0, 115, kWidth, 24), Qt::AlignCenter, QStringLiteral("ECR Preset Data Programming"));
    sub.setPixelSize(11);
    p.setFont(sub);
    p.drawText(QRect(12, kHeight - 24, kWidth - 24, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(common::OwnVersionString("CompanyName")));
    return pm;
}

} // namespace

TSplash::TSplash(const QString &programDir, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Splash"));
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("Image1"));
    QPixmap pm;
    QString file;
    if (common::FindPathNoCase(programDir, QStringLiteral("BMP/VERSION.BMP"), file))
        pm.load(file);
    // Null both when no file was found and when loading failed, so either case gets the painted
    // picture.
    if (pm.isNull())
        pm = designedPicture();
    picture_->setPixmap(pm);
    picture_->resize(pm.size());
    setFixedSize(pm.size());

    version_ = new QLabel(this);
    version_->setObjectName(QStringLiteral("VersionLb"));
    version_->setText(QStringLiteral("Version ") + QString::fromStdString(common::OwnVersionString("ProductVersion")));
    version_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    version_->adjustSize();
    // Needs both final sizes, hence the earlier setFixedSize and adjustSize: a window 360 wide and
    // a label 100 wide give x = 248.
    version_->move(width() - version_->width() - 12, height() - version_->height() - 8);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    // The splash stays on top while the main window starts, but a question
    // asked meanwhile (the job named on the command line is held by another
    // orvik, a site job's contents) would come up under it, its buttons hidden.
    qApp->installEventFilter(this);
}

bool TSplash::eventFilter(QObject *watched, QEvent *event)
{
    // Events of every kind of object arrive here, so isWidgetType must hold before the cast below.
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
        const auto *w = static_cast<QWidget *>(watched);
        // Child widgets fail isWindow, and an ordinary main window is neither modal nor a dialog,
        // so the splash stays up for those.
        if (w->isWindow() && (w->isModal() || w->windowType() == Qt::Dialog) && isVisible())
            hide();
    }
    // The base implementation returns false, so the event still reaches its target.
    return QWidget::eventFilter(watched, event);
}

QString TSplash::versionText() const { return version_->text(); }

} // namespace orvik
