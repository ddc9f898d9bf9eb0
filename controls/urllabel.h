#pragma once
// TURLLabel: a label whose caption is a web or mail address; it changes colour
// while the pointer is over it or pressed, and a click opens the address.

#include <QLabel>
#include <QUrl>

#include <functional>

namespace controls {

class TURLLabel : public QLabel {
    Q_OBJECT
public:
    explicit TURLLabel(QWidget *parent = nullptr);

    bool HotTrack() const { return hotTrack_; }
    void setHotTrack(bool on);
    QColor HotColor() const { return hotColor_; }
    void setHotColor(const QColor &color);
    QColor PushedColor() const { return pushedColor_; }
    void setPushedColor(const QColor &color);
    QString Caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
    QColor FontColor() const;

    // The address a click opens: a caption beginning with "http://" as it is,
    // any other caption as "mailto:" and the caption.
    static QUrl AddressOf(const QString &caption);
    // Opens an address; the desktop's handler by default. Replaceable so that
    // a window test can see what would be opened.
    static std::function<bool(const QUrl &)> &Opener();

    std::function<void()> OnClick;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setFontColor(const QColor &color);
    void click();
    bool hotTrack_ = true;
    QColor hotColor_;
    QColor pushedColor_;
    QColor savedColor_;
    bool pressed_ = false;
};

} // namespace controls
