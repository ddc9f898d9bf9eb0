#pragma once
// TStatusProgressBar: a progress bar that places itself over one panel of a
// status bar. The panels are the widths the window gives its status bar.

#include <QList>
#include <QProgressBar>

class QStatusBar;

namespace controls {

class TStatusProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TStatusProgressBar(QWidget *parent = nullptr);

    QStatusBar *StatusBar() const { return statusBar_; }
    // Panel widths in pixels, left to right (the last panel takes the rest).
    void setStatusBar(QStatusBar *bar, const QList<int> &panelWidths);
    int PanelIndex() const { return panelIndex_; }
    void setPanelIndex(int index);
    // The rectangle of the bar over panel index of a status bar of the given size.
    static QRect PanelPlacement(const QList<int> &panelWidths, int index, int barWidth, int barHeight);

    int Min() const { return minimum(); }
    void setMin(int value) { setMinimum(value); }
    int Max() const { return maximum(); }
    void setMax(int value) { setMaximum(value); }
    int Position() const { return value(); }
    void setPosition(int value) { setValue(value); }

private:
    void place();
    QStatusBar *statusBar_ = nullptr;
    QList<int> panelWidths_;
    int panelIndex_ = 0;
    QWidget *formParent_ = nullptr;
};

} // namespace controls
