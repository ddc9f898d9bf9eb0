/*
 * Shows a caption as a link by repainting the label's own text colour as the pointer enters,
 * presses and leaves. The palette's WindowText is the only place the current colour lives, so
 * savedColor_ holds the resting colour while a hot or pushed one covers it. A left press and
 * release inside the label ends in click(), which runs the owner's handler and then hands the
 * address to the shared opener.
 */
#include "controls/urllabel.h"

#include "controls/gridtypes.h"

#include <QDesktopServices>
#include <QMouseEvent>

namespace controls {

TURLLabel::TURLLabel(QWidget *parent) : QLabel(parent), hotColor_(0, 255, 255), pushedColor_(255, 0, 0)
{
    setCursor(Qt::PointingHandCursor);
}

QColor TURLLabel::FontColor() const { return palette().color(QPalette::WindowText); }

void TURLLabel::setFontColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
    update();
}

void TURLLabel::setHotTrack(bool on)
{
    hotTrack_ = on;
    update();
}

void TURLLabel::setHotColor(const QColor &color)
{
    hotColor_ = color;
    update();
}

void TURLLabel::setPushedColor(const QColor &color)
{
    pushedColor_ = color;
    update();
}

QUrl TURLLabel::AddressOf(const QString &caption)
{
    if (caption.startsWith(QLatin1String("http://"), Qt::CaseSensitive))
        return QUrl(caption);
    return QUrl(QStringLiteral("mailto:") + caption);
}

// One function object serves all labels: assigning through the reference redirects each of them,
// and an empty function makes click() open nothing.
std::function<bool(const QUrl &)> &TURLLabel::Opener()
{
    static std::function<bool(const QUrl &)> opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

void TURLLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    if (!hotTrack_)
        return;
    // Read before the next line overwrites the palette, or the resting colour would be lost.
    savedColor_ = FontColor();
    setFontColor(hotColor_);
}

void TURLLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    // savedColor_ stays invalid until a first tracked enter or press.
    if (hotTrack_ && savedColor_.isValid())
        setFontColor(savedColor_);
}

void TURLLabel::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    pressed_ = true;
    if (hotTrack_) {
        if (!savedColor_.isValid())
            savedColor_ = FontColor();
        setFontColor(pushedColor_);
    }
}

void TURLLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // Qt sends the release to the pressed widget even when the pointer has left it, so dragging
    // off cancels the click.
    const bool inside = rect().contains(event->position().toPoint());
    if (hotTrack_)
        setFontColor(inside ? hotColor_ : savedColor_);
    if (pressed_ && inside && event->button() == Qt::LeftButton)
        click();
    pressed_ = false;
}

void TURLLabel::click()
{
    if (OnClick)
        Guarded([&] { OnClick(); });
    // Only the address itself goes out, through the desktop's URL handler.
    if (const QUrl url = AddressOf(text()); url.isValid() && Opener())
        Opener()(url);
}

} // namespace controls
