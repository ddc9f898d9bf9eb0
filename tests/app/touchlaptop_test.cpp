// The touch-screen layout windows on a small laptop's screen (1024 x 768) and
// on a large one: each panel and its key canvas lie inside the workspace side
// by side, and every control of the panel is inside the visible panel or
// scrolled into view when Tab reaches it; so too after the layout switch.
#include "windowsize.h"

#include "../common/windowcheck.h"

#include "editors/keyboard/keyimageform.h"
#include "editors/touch/touchform.h"

#include "common/ui/dialogservice.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace apptest {
namespace {

using common::ui::DialogService;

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
        int opened = 0, switched = 0;
        for (job::TActionA *e : f->jobs()->Entries()) {
            if (!e->isEnabled() || !e->SrcName.startsWith(QLatin1String("AEdit_Touch")))
                continue;
            auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(*f, e->SrcName.toLatin1().constData()));
            QTest::qWait(20);
            if (w) {
                ++opened;
                faults << touchWindowFaults(*f->mdiArea(), w);
                // The layout switch makes the other layout's canvas (the
                // Cashier Station's is wider): it lies beside the panel too.
                auto *layoutSwitch = w->findChild<QPushButton *>(QStringLiteral("CvtBtn"));
                if (layoutSwitch && layoutSwitch->isVisible()) {
                    ++switched;
                    DialogService::queueButton(QMessageBox::Ok);   // the look-up screen's warning
                    const QString before = layoutSwitch->text();
                    w->findChild<QScrollArea *>(QStringLiteral("PanelScroll"))->ensureWidgetVisible(layoutSwitch);
                    QTest::mouseClick(layoutSwitch, Qt::LeftButton);
                    QTest::qWait(20);
                    DialogService::clearScript();
                    for (const QString &t : touchWindowFaults(*f->mdiArea(), w))
                        faults << QStringLiteral("after \"%1\": ").arg(before) + t;
                }
            }
            closeEditors(*f);
        }
        EXPECT_GE(opened, 5);
        if (std::string(sample) == "ORVK203.EDF") {
            EXPECT_GE(switched, 1);
        }
        EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
    }
}


class PanelArrows : public EditorWindowSize {
protected:
    PanelArrows() { screen_ = QSize(1024, 768); }
};

// Clicks on the down arrow of a scrolled panel, the focus on one of its
// controls: the panel scrolls to its foot and stays there (each click passed
// the focus through the window's frame back to the control, which scrolled
// the panel back to it). The touch window's panel, a key chosen on the
// canvas, and the PLU window's pane, its name typed into.
TEST_F(PanelArrows, ThePanelsScrollBarArrowScrollsPastTheFocusedControl)
{
    auto scrollsToFoot = [](QScrollArea *scroll) {
        QScrollBar *bar = scroll->verticalScrollBar();
        EXPECT_GT(bar->maximum(), 0);
        const QPoint arrow(bar->width() / 2, bar->height() - 4);
        for (int i = 0; i < 100 && bar->value() < bar->maximum(); ++i)
            QTest::mouseClick(bar, Qt::LeftButton, {}, arrow);
        EXPECT_EQ(bar->value(), bar->maximum());
    };
    orvik::TMainForm *f = openSample("ORVK210.EDF");
    ASSERT_NE(f, nullptr);
    auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(*f, "AEdit_TouchREG"));
    ASSERT_NE(w, nullptr);
    QTest::qWait(20);
    QTest::mouseClick(w->EditKeyImageForm()->KeyCav(), Qt::LeftButton, {}, w->KeyImageCellRect(2, 1).center());
    QTest::qWait(10);
    ASSERT_TRUE(w->isAncestorOf(QApplication::focusWidget()));
    scrollsToFoot(w->findChild<QScrollArea *>(QStringLiteral("PanelScroll")));
    closeEditors(*f);

    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    qobject_cast<QMdiSubWindow *>(plu->parentWidget())->resize(700, 400);
    QTest::qWait(20);
    auto *name = plu->findChild<QLineEdit *>(QStringLiteral("PluNameEdt"));
    ASSERT_NE(name, nullptr);
    QTest::mouseClick(name, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), name);
    scrollsToFoot(plu->findChild<QScrollArea *>(QStringLiteral("PaneScroll")));
    closeEditors(*f);
}

INSTANTIATE_TEST_SUITE_P(Screens, TouchWindowRoom, ::testing::Values(QSize(1024, 768), QSize(1600, 1000)),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

} // namespace
} // namespace apptest
