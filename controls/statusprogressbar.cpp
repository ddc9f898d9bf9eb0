/*
 * Keeps a progress bar lying over one panel of a status bar: setStatusBar() and setPanelIndex()
 * store their values and then run place(), which moves the bar into the status bar, or back to the
 * widget it was constructed with when there is none.
 */
#include "controls/statusprogressbar.h"

#include <QStatusBar>

namespace controls {

TStatusProgressBar::TStatusProgressBar(QWidget *parent) : QProgressBar(parent), formParent_(parent)
{
    setTextVisible(false);
    setRange(0, 100);
    // The bar shows no text, so that a screen reader has only this to say.
    setAccessibleName(QStringLiteral("Progress"));
}

QRect TStatusProgressBar::PanelPlacement(const QList<int> &panelWidths, int index, int barWidth, int barHeight)
{
    const int count = int(panelWidths.size());
    index = std::clamp(index, 0, std::max(count - 1, 0));
    int left = 0;
    if (index > 0) {
        left = 2;
        for (int i = 0; i < index; ++i)
            left += panelWidths[i];
    }
    // With widths 100, 50 and 80, panel 1 starts at 2 + 100 = 102 and is 50 - 2 = 48 wide, while
    // panel 2 starts at 152 and its own width is not used.
    int width;
    if (index >= count - 1)
        width = barWidth - left;
    else if (index == 0)
        width = panelWidths[0];
    else
        width = panelWidths[index] - 2;
    return QRect(left, 2, std::max(width, 0), std::max(barHeight - 2, 0));
}

void TStatusProgressBar::setStatusBar(QStatusBar *bar, const QList<int> &panelWidths)
{
    const bool changed = bar != statusBar_;
    statusBar_ = bar;
    panelWidths_ = panelWidths;
    if (changed)
        panelIndex_ = 0;
    place();
}

void TStatusProgressBar::setPanelIndex(int index)
{
    panelIndex_ = std::max(index, 0);
    place();
}

void TStatusProgressBar::place()
{
    if (!statusBar_) {
        if (formParent_ && parentWidget() != formParent_)
            setParent(formParent_);
        return;
    }
    if (parentWidget() != statusBar_)
        setParent(statusBar_);
    setGeometry(PanelPlacement(panelWidths_, panelIndex_, statusBar_->width(), statusBar_->height()));
    // setParent() hides a widget, so it has to be shown again.
    show();
    raise();
}

} // namespace controls
