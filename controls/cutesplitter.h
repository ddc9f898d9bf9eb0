#pragma once
// TCuteSplitter: a splitter with a band in the middle of its handle. Dragging
// resizes the neighbouring widget as usual; a click on the band collapses that
// widget to MinSize and a second click restores its size.

#include <QSplitter>
#include <QSplitterHandle>

#include <functional>

namespace controls {

enum TCuteBandType { cbtNormal, cbtNetscape, cbtJust, cbtOrangeLED, cbtGreenLED, cbtBlueLED };
// Which side of the handle the resized widget lies on, as the form aligns the splitter.
enum TSplitterAlign { alLeft, alRight, alTop, alBottom };

class TCuteSplitter;

class TCuteSplitterHandle : public QSplitterHandle {
    Q_OBJECT
public:
    TCuteSplitterHandle(Qt::Orientation orientation, TCuteSplitter *parent);
    QRect BandRect() const;
    bool Hot() const { return hot_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    TCuteSplitter *splitter() const;
    void setHot(bool hot);
    bool hot_ = false;
    bool pressOnBand_ = false;
    QPoint pressPos_;
    Qt::CursorShape savedCursor_ = Qt::SplitHCursor;
};

class TCuteSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit TCuteSplitter(Qt::Orientation orientation, QWidget *parent = nullptr);

    TCuteBandType BandType() const { return bandType_; }
    void setBandType(TCuteBandType type);
    bool BandVisible() const { return bandVisible_; }
    void setBandVisible(bool visible);
    int BandWidth() const { return bandWidth_; }
    void setBandWidth(int width);
    int MinSize() const { return minSize_; }
    void setMinSize(int size) { minSize_ = size; }
    TSplitterAlign Align() const { return align_; }
    void setAlign(TSplitterAlign align) { align_ = align; }
    QColor Color() const { return color_; }
    void setColor(const QColor &color);
    // The width of the handle (the splitter's own thickness), default 7.
    void setSplitterWidth(int width) { setHandleWidth(width); }

    // The widget the splitter resizes and its size across the splitter.
    QWidget *Neighbour() const;
    int NeighbourSize() const;
    // What a click on the band does: collapse to MinSize or restore.
    void ClickBand();

    std::function<void()> OnClick;
    std::function<void(Qt::KeyboardModifiers shift, int x, int y)> OnMouseEnter;
    std::function<void(Qt::KeyboardModifiers shift, int x, int y)> OnMouseLeave;

protected:
    QSplitterHandle *createHandle() override;

private:
    friend class TCuteSplitterHandle;
    void setNeighbourSize(int size);
    TCuteBandType bandType_ = cbtNormal;
    bool bandVisible_ = true;
    int bandWidth_ = 118;
    int minSize_ = 1;
    int restoreSize_ = 0;
    TSplitterAlign align_ = alLeft;
    QColor color_;
};

} // namespace controls
