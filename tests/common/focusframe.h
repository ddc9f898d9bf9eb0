// Whether a cell or item draws a focus frame a user can see: its border
// pixels with the focus against the same pixels after the focus left.
#pragma once

#include <QImage>
#include <QRect>

#include <cstdlib>

namespace testing_support {

// The pixels along rect's border (within two of its edges, in the grabs'
// terms) that the focus changes clearly, as a share of the border's length:
// a style's faint shade of the selection does not count; a dotted frame
// gives about a half.
inline double focusFrameShare(const QImage &focused, const QImage &unfocused, const QRect &rect)
{
    int changed = 0;
    const QRect r = rect & focused.rect() & unfocused.rect();
    const int border = r.isEmpty() ? 0 : 2 * (r.width() + r.height());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            if (y > r.top() + 1 && y < r.bottom() - 1 && x > r.left() + 1 && x < r.right() - 1)
                continue;
            const QRgb a = focused.pixel(x, y), b = unfocused.pixel(x, y);
            const int d = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            if (d >= 150)
                ++changed;
        }
    return border ? double(changed) / border : 0.0;
}

}  // namespace testing_support
