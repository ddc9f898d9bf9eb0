// The touch-screen layout windows on a small laptop's screen (1024 x 768) and
// on a large one: each panel and its key canvas lie inside the workspace side
// by side, and every control of the panel is inside the visible panel or
// scrolled into view when Tab reaches it.
#include "windowsize.h"

#include "../common/windowcheck.h"

#include "editors/keyboard/keyimageform.h"
#include "editors/touch/touchform.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace apptest {
namespace {

class TouchWindowRoom : public EditorWindowSize, public ::testing::WithParamInterface<QSize> {
protected:
    TouchWindowRoom() { screen_ = GetParam(); }
};

// The faults of one touch window and its canvas as they opened.
QStringList touchWindowFaults(QMdiArea &area, touch::TEditTouchTovelForm *w)
{
    QStringList faults;
    auto *panel = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    keyboard::TEditKeyImageForm *image = w->EditKeyImageForm();
    auto *canvas = image ? qobject_cast<QMdiSubWindow *>(image->parentWidget()) : nullptr;
    const QString name = w->windowTitle();
    const QRect room(QPoint(0, 0), area.viewport()->size());
    for (QMdiSubWindow *s : {panel, canvas})
        if (s && !room.contains(s->geometry()))
            faults << QStringLiteral("%1: window \"%2\" %3,%4 %5 x %6 outside the area %7 x %8")
                          .arg(name, s->windowTitle())
                          .arg(s->x()).arg(s->y()).arg(s->width()).arg(s->height())
                          .arg(room.width()).arg(room.height());
    if (panel && canvas && panel->geometry().intersects(canvas->geometry()))
        faults << QStringLiteral("%1: the canvas %2,%3 %4 x %5 lies over the panel %6,%7 %8 x %9")
                      .arg(name)
                      .arg(canvas->x()).arg(canvas->y()).arg(canvas->width()).arg(canvas->height())
                      .arg(panel->x()).arg(panel->y()).arg(panel->width()).arg(panel->height());
    if (!panel)
        return faults;
    for (const QString &t : testing_support::checkWindowControls(panel, testing_support::Check::Sizes))
        faults << name + QStringLiteral(": ") + t;
    for (const QString &t : testing_support::controlsCutOff(panel, area.viewport()))
        faults << name + QStringLiteral(": ") + t;
    for (const QString &t : focusedControlsCutOff(area, panel))
        faults << name + QStringLiteral(": ") + t;
    return faults;
}

TEST_P(TouchWindowRoom, EveryTouchWindowLiesBesideItsCanvasWithEveryControlReached)
{
    for (const char *sample : {"ORVK203.EDF", "ORVK210.EDF"}) {
        SCOPED_TRACE(sample);
        closeForm();
        orvik::TMainForm *f = openSample(sample);
        ASSERT_NE(f, nullptr);
        QStringList faults;
        int opened = 0;
        for (job::TActionA *e : f->jobs()->Entries()) {
            if (!e->isEnabled() || !e->SrcName.startsWith(QLatin1String("AEdit_Touch")))
                continue;
            auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(*f, e->SrcName.toLatin1().constData()));
            QTest::qWait(20);
            if (w) {
                ++opened;
                faults << touchWindowFaults(*f->mdiArea(), w);
            }
            closeEditors(*f);
        }
        EXPECT_GE(opened, 5);
        EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TouchWindowRoom, ::testing::Values(QSize(1024, 768), QSize(1600, 1000)),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

} // namespace
} // namespace apptest
