// The name boxes under a real X server (its fonts and the style as a desktop
// has them): every name box of every Edit entry of the bundled samples shows
// its field's widest text whole, none of it scrolled out of view.
#include "realxwindows.h"

#include "../common/windowcheck.h"

#include "controls/ecrnameedit.h"
#include "editors/tables/timeform.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cmath>
#include <utility>

namespace apptest {
namespace {

// At the scale of the screen's pixels per point of the program.
class RealXNameWidth : public RealXWindows<>, public testing::WithParamInterface<qreal> {
protected:
    RealXNameWidth() { scale_ = GetParam(); }
};

// Where the edit's caret stands, as the edit last laid its text out.
int caretX(controls::TEcrNameEdit *e) { return e->inputMethodQuery(Qt::ImCursorRectangle).toRect().x(); }

// The first and the last column of an edit's image, inside its frame, where
// the text stands out of the background (-1, -1: none).
std::pair<int, int> inkColumns(const QImage &image)
{
    const int inset = int(std::ceil(2 * image.devicePixelRatio()));
    const int background = qGray(image.pixel(inset, inset));
    int first = -1, last = -1;
    for (int x = inset; x < image.width() - inset; ++x)
        for (int y = inset; y < image.height() - inset; ++y)
            if (std::abs(qGray(image.pixel(x, y)) - background) > 96) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// The edit's field's widest text with the caret at its end: the text is not
// scrolled (its start stands where the caret of the empty box does). Empty
// when it shows whole; else the fault.
QString scrolled(controls::TEcrNameEdit *e)
{
    const QString widest = e->WidestText(e->MaxLength());
    e->setBytes({});
    e->grab();
    const int start = caretX(e);
    e->setBytes(widest.toStdString());
    e->end(false);
    e->grab();   // lays the text out with the caret at its end
    e->setCursorPosition(0);   // the layout stays until the next paint
    const int shownFrom = caretX(e);
    if (shownFrom != start)
        return QStringLiteral("%1 wide scrolls %2 of the %3 pixels of %4 out of view")
            .arg(e->width()).arg(start - shownFrom).arg(e->fontMetrics().horizontalAdvance(widest)).arg(widest);
    // As painted on the screen's pixels, the caret at the start: the text's
    // ink as wide as in an edit with room to spare (give or take the pixel
    // that the text's place within a pixel may add), and short of the edge
    // where the edit cuts its text (a disabled edit's grey text is seen by
    // the scroll alone).
    if (!e->isEnabled())
        return {};
    e->home(false);
    QLineEdit roomy;
    roomy.setFont(e->font());
    roomy.setPalette(e->palette());
    roomy.resize(2 * e->width(), e->height());
    roomy.setText(widest);
    const QImage image = e->grab().toImage();
    const auto [first, last] = inkColumns(image);
    const auto [roomyFirst, roomyLast] = inkColumns(roomy.grab().toImage());
    QStyleOptionFrame frame;
    frame.initFrom(e);
    frame.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, e);
    const QRect contents =
        e->style()->subElementRect(QStyle::SE_LineEditContents, &frame, e).marginsRemoved(e->textMargins());
    const int edge = int(std::floor((contents.right() + 1) * image.devicePixelRatio())) - 1;
    if (last - first < roomyLast - roomyFirst - 1 || last >= edge)
        return QStringLiteral("%1 wide paints %2 of the %3 screen pixels of %4, up to pixel %5 of %6")
            .arg(e->width()).arg(last - first + 1).arg(roomyLast - roomyFirst + 1).arg(widest).arg(last).arg(edge);
    return {};
}

// Each name box of the window shown, as the window lays it out and at the
// least width it asks its layout for: its field's widest text shows whole.
// The faults.
QStringList namesScrolled(const QWidget *window)
{
    QStringList faults;
    for (auto *e : window->findChildren<controls::TEcrNameEdit *>()) {
        if (!e->isVisibleTo(window) || e->MaxLength() <= 0)
            continue;
        const std::string before = e->Bytes();
        const QSize laidOut = e->size();
        const int least = e->minimumWidth() > 0 ? e->minimumWidth() : e->minimumSizeHint().width();
        for (const int width : {laidOut.width(), least}) {
            e->resize(width, laidOut.height());
            if (const QString fault = scrolled(e); !fault.isEmpty()) {
                faults << testing_support::widgetName(e) + QStringLiteral(" ") + fault;
                break;
            }
        }
        e->resize(laidOut);
        e->setBytes(before);
    }
    return faults;
}

// The samples' Edit entries on a screen of 1024 x 768: many name boxes sit at
// the least width the name rule gives them (a customer's name of 24 W's in
// 268 pixels), where one pixel less scrolls the first W out of view.
TEST_P(RealXNameWidth, EveryNameBoxShowsItsWidestTextWhole)
{
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
    QStringList faults;
    int boxes = 0;
    for (const char *sample : {"ORV101.EDF", "ORV150.EDF", "ORVK203.EDF", "ORVK210.EDF", "ORVK220.EDF"}) {
        orvik::TMainForm *f = openSample(sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        QMdiArea *area = f->mdiArea();
        for (job::TActionA *e : f->jobs()->Entries()) {
            if (!e->isEnabled())
                continue;
            openEntry(*f, e);
            QTest::qWait(10);
            for (QMdiSubWindow *s : area->subWindowList()) {
                if (qobject_cast<editors::TEditTimeForm *>(s->widget()))
                    continue;   // its boxes hold times
                for (auto *n : s->widget()->findChildren<controls::TEcrNameEdit *>())
                    boxes += n->isVisibleTo(s->widget()) && n->MaxLength() > 0;
                for (const QString &fault : namesScrolled(s->widget()))
                    faults << QLatin1String(sample) + QStringLiteral(" ") + s->windowTitle() + QStringLiteral(": ") +
                                  fault;
            }
            closeEditors(*f);
        }
        closeForm();
    }
    EXPECT_GT(boxes, 20);
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
}

// A screen of 100 % and one of 125 %.
INSTANTIATE_TEST_SUITE_P(Scales, RealXNameWidth, testing::Values(1.0, 1.25),
                         [](const testing::TestParamInfo<qreal> &p) { return "Scale" + std::to_string(qRound(p.param * 100)); });

}  // namespace
}  // namespace apptest
