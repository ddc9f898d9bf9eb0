// The PLU windows under a real X server with a window manager, on the
// laptops' and the desk's screens: the width a window opens at, and its grid
// after a Screen Font chosen in the font dialog as a user chooses it. The
// keyboard windows with their key sheets, opened, switched to another edit
// mode and tiled with another window; the touch and keyboard panels scrolled
// to their foot.
#include "realxwindows.h"

#include "controls/stringgridex.h"
#include "editors/keyboard/keyform.h"
#include "editors/keyboard/keyimageform.h"
#include "common/ui/dialogservice.h"
#include "app/core/jobfamily.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QAbstractItemView>
#include <QFontDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

namespace apptest {
namespace {

using common::ui::DialogService;

class RealXScreens : public RealXWindows<>, public testing::WithParamInterface<QSize> {
protected:
    RealXScreens() { screen_ = GetParam(); }
    // A new main window over a copy of the sample (f) with its PLU window
    // open from the Edit menu: the window's grid, null where it did not open.
    controls::TStringGridEx *openPluGrid(const char *sample, orvik::TMainForm *&f)
    {
        closeForm();
        f = openSample(sample);
        job::EditorBase *e = f ? openFromMenu(*f, "AEdit_PLU") : nullptr;
        return e ? qobject_cast<controls::TStringGridEx *>(e->DataGrid()) : nullptr;
    }
};

// The PLU windows of a classic and the large registers: where the grid has
// more columns than the designed width shows, the window opens as wide as
// the workspace (at 1366 x 768 it opened 765 pixels wide in a workspace of
// 900, three columns shown).
TEST_P(RealXScreens, ThePluWindowOpensAsWideAsTheWorkspaceItsColumnsNeed)
{
    for (const char *sample : {"ORV101.EDF", "ORVK203.EDF", "ORVK210.EDF"}) {
        SCOPED_TRACE(sample);
        orvik::TMainForm *f = nullptr;
        controls::TStringGridEx *g = openPluGrid(sample, f);
        ASSERT_NE(g, nullptr);
        QTest::qWait(50);
        const QMdiSubWindow *sub = f->mdiArea()->activeSubWindow();
        const int room = f->mdiArea()->viewport()->width();
        EXPECT_LE(sub->geometry().right(), room);
        if (g->horizontalScrollBar()->maximum() > 0) {
            EXPECT_EQ(sub->width(), room) << "the grid scrolls " << g->horizontalScrollBar()->maximum();
        }
        DialogService::queueButton(QMessageBox::No);
        closeEditors(*f);
    }
}

// Options > Font with a PLU window open, 16 typed into the font dialog's size
// box and Return, through the server: every text of the grid's first rows
// fits its column at once, without the window opened again (the codes read
// "000000..." and the names were cut).
TEST_P(RealXScreens, ThePluGridsColumnsFollowAScreenFontChosenInTheFontDialog)
{
    for (const char *sample : {"ORV101.EDF", "ORVK203.EDF", "ORVK210.EDF"}) {
        SCOPED_TRACE(sample);
        orvik::TMainForm *f = nullptr;
        controls::TStringGridEx *g = openPluGrid(sample, f);
        ASSERT_NE(g, nullptr);
        // The window as the user meets it, its opening done.
        QTest::qWait(500);
        bool typed = false;
        QTimer::singleShot(300, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QFontDialog *>(top); d && d->isVisible()) {
                    // The family, style and size boxes, in that order.
                    const auto boxes = d->findChildren<QLineEdit *>();
                    if (boxes.size() < 3)
                        return;
                    QTest::qWait(100);
                    boxes[2]->setFocus();
                    boxes[2]->selectAll();
                    typed = RealX::type(QStringLiteral("16")) && RealX::keys({QStringLiteral("Return")});
                }
        });
        DialogService::setScripted(false);
        f->action(QStringLiteral("AOption_Font"))->trigger();
        DialogService::setScripted(true);
        ASSERT_TRUE(typed) << "no font dialog";
        QTest::qWait(100);
        ASSERT_EQ(f->state().Font.size, 16);
        QStringList cut;
        const QAbstractItemModel *m = g->model();
        auto *fixed = g->findChild<QTableView *>(QStringLiteral("FixedColumns"));
        for (int c = 0; c < m->columnCount(); ++c) {
            if (g->isColumnHidden(c) || g->ColWidths(c) <= 0)
                continue;
            // The fixed columns show in a view of their own over the grid.
            const int width = c < g->FixedCols() && fixed ? fixed->columnWidth(c) : g->columnWidth(c);
            for (int r = 0; r < std::min(m->rowCount(), 30); ++r) {
                // The text in the font it is drawn in, 2 pixels in from both
                // sides of the cell, the grid line beside it.
                const QModelIndex at = m->index(r, c);
                const QString shown = at.data(Qt::DisplayRole).toString();
                const QVariant drawn = at.data(Qt::FontRole);
                const QFont font = drawn.isValid() ? drawn.value<QFont>() : g->font();
                const int need = QFontMetrics(font).horizontalAdvance(shown) + 4 + g->GridLineWidth();
                if (!shown.isEmpty() && width < need) {
                    cut << QStringLiteral("column %1: \"%2\" needs %3 px of %4").arg(c).arg(shown).arg(need).arg(width);
                    break;
                }
            }
        }
        EXPECT_EQ(cut.join(QLatin1Char('\n')).toStdString(), "");
        DialogService::queueButton(QMessageBox::No);
        closeEditors(*f);
    }
}

// The controls of an editor a window in front of it covers (buttons, boxes,
// lists and grids that show), each named with the window over it.
QStringList controlsCovered(QMdiArea &area, QMdiSubWindow *editor)
{
    QStringList out;
    const QList<QMdiSubWindow *> order = area.subWindowList(QMdiArea::StackingOrder);
    for (QWidget *w : editor->widget()->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w)
            || qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractItemView *>(w);
        if (!control || !w->isVisible() || w->visibleRegion().isEmpty())
            continue;
        // The part of it the editor's own scrolling shows.
        const QRect shown = w->visibleRegion().boundingRect().translated(w->mapTo(area.viewport(), QPoint(0, 0)));
        for (qsizetype i = order.indexOf(editor) + 1; i < order.size(); ++i)
            if (order[i]->isVisible() && order[i]->geometry().intersects(shown))
                out << QStringLiteral("%1 \"%2\" under \"%3\"")
                           .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), order[i]->windowTitle());
    }
    return out;
}

// The keyboard windows in a main window the user maximised: the ORVK220
// stroke and flat keyboards as they open, the ORV101 flat keyboard switched
// to Assign Character Key with a click: the key sheet covers no control of
// its editor (at 1024 x 768 it covered the function list, and the character
// key panel). Then the Clerk window, and each Tile: every window shows at
// least as much as its least size holds (at 1024 x 768 Tile Horizontally laid
// the Clerk window wholly under the other two, the area's upper left empty).
TEST_P(RealXScreens, KeySheetsLeaveTheirEditorsControlsAndTileShowsEveryWindow)
{
    struct Case {
        const char *sample, *entry;
        bool characters;
    };
    for (const Case &c : {Case{"ORVK220.EDF", "AEdit_StrokeKey", false}, Case{"ORVK220.EDF", "AEdit_FlatKey", false},
                          Case{"ORV101.EDF", "AEdit_FlatKey", true}}) {
        SCOPED_TRACE(std::string(c.sample) + " " + c.entry);
        closeForm();
        orvik::TMainForm *f = openSample(c.sample);
        ASSERT_NE(f, nullptr);
        f->showMaximized();
        QMdiArea *area = f->mdiArea();
        ASSERT_TRUE(waitFor([&] { return area->viewport()->height() > screen_.height() * 3 / 4; }));
        const SheetAndEditor k = openKeyboard(*f, c.entry);
        ASSERT_NE(k.sheetSub, nullptr);
        QTest::qWait(50);
        EXPECT_EQ(controlsCovered(*area, k.editorSub).join(QLatin1Char('\n')).toStdString(), "") << "opened";
        if (c.characters) {
            auto *mode = k.editor->findChild<QAbstractButton *>(QStringLiteral("DispGrpItem2"));
            ASSERT_NE(mode, nullptr);
            QTest::mouseClick(mode, Qt::LeftButton);
            QTest::qWait(100);
            EXPECT_EQ(controlsCovered(*area, k.editorSub).join(QLatin1Char('\n')).toStdString(), "")
                << "Assign Character Key";
        }
        ASSERT_NE(openFromMenu(*f, "AEdit_Clerk"), nullptr);
        for (const char *tile : {"WindowTileHorizontal1", "WindowTileVertical1"}) {
            SCOPED_TRACE(tile);
            chooseFromWindowMenu(*f, tile);
            QTest::qWait(50);
            for (QMdiSubWindow *w : area->subWindowList()) {
                const QSize least = w->minimumSize().expandedTo(job::SubWindowMinimum(w));
                EXPECT_GE(pixels(shownPart(*area, w, w)), qint64(least.width()) * least.height())
                    << w->windowTitle().toStdString() << " at " << w->x() << "," << w->y();
            }
        }
        DialogService::queueButton(QMessageBox::No);
        closeEditors(*f);
    }
}

// The Look Up Screen's panel (ORVK203) and the flat keyboard's (ORVK220), in
// a workspace lower than their controls, scrolled with the scroll bar's
// arrow to their foot (the Look Up Screen's Copy): the Send, Print, Help and
// Close row stays whole in view (it scrolled away with the panel).
TEST_P(RealXScreens, ThePanelsScrolledToTheirFootKeepTheirSendAndCloseRow)
{
    struct Case {
        const char *sample, *entry;
    };
    for (const Case &c : {Case{"ORVK203.EDF", "AEdit_TouchLookup2"}, Case{"ORVK220.EDF", "AEdit_FlatKey"}}) {
        SCOPED_TRACE(c.entry);
        closeForm();
        orvik::TMainForm *f = openSample(c.sample);
        ASSERT_NE(f, nullptr);
        // A workspace 320 pixels high.
        QMdiArea *area = f->mdiArea();
        f->resize(f->width(), f->height() - area->viewport()->height() + 320);
        ASSERT_TRUE(waitFor([&] { return area->viewport()->height() <= 320; }));
        job::EditorBase *w = openFromMenu(*f, c.entry);
        ASSERT_NE(w, nullptr);
        QTest::qWait(50);
        QScrollArea *scroll = nullptr;
        for (auto *s : w->findChildren<QScrollArea *>())
            if (s->verticalScrollBar()->maximum() > 0)
                scroll = s;
        ASSERT_NE(scroll, nullptr) << "the panel does not scroll";
        QScrollBar *bar = scroll->verticalScrollBar();
        for (int i = 0; i < 200 && bar->value() < bar->maximum(); ++i)
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 4));
        ASSERT_EQ(bar->value(), bar->maximum());
        // The part of a control its window shows (each of its parents cuts it,
        // the scrolled panel's viewport among them).
        auto shownInWindow = [w](QWidget *c) {
            QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
            for (QWidget *up = c->parentWidget(); up && up != w; up = up->parentWidget())
                r &= QRect(up->mapTo(w, QPoint(0, 0)), up->size());
            return r & w->rect();
        };
        if (auto *copy = w->findChild<QWidget *>(QStringLiteral("LkupScrCopyBtn"))) {
            EXPECT_EQ(shownInWindow(copy).size(), copy->size()) << "Copy is not reached";
        }
        for (const char *name : {"SendBtn", "HelpBtn", "CloseBtn"}) {
            auto *button = w->findChild<QWidget *>(QLatin1String(name));
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(shownInWindow(button).size(), button->size()) << name;
        }
        DialogService::queueButton(QMessageBox::No);
        closeEditors(*f);
    }
}

// A job opened from File > Open in a main window the user maximised: a job
// left maximised keeps the window maximised and its contents fill it (they
// were laid out at the job's stored size inside the maximised frame, the
// rest unpainted); a job left in a normal window brings the window back to
// the size stored with the job.
TEST_P(RealXScreens, AJobOpenedInAMaximisedWindowFillsItOrTakesItsStoredSize)
{
    for (const int state : {2, 0}) {
        SCOPED_TRACE(state);
        closeForm();
        orvik::TMainForm *f = openSample("ORV101.EDF");
        ASSERT_NE(f, nullptr);
        f->showMaximized();
        QMdiArea *area = f->mdiArea();
        ASSERT_TRUE(waitFor([&] { return f->isMaximized() && area->viewport()->height() > screen_.height() * 3 / 4; }));
        const QString next = jobFolder() + QStringLiteral("/NEXT.EDF");
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVIK_BIN_DIR "/InitData/ORVK203.EDF"), next));
        QFile::setPermissions(next, QFile::ReadOwner | QFile::WriteOwner);
        writeFile(QStringLiteral("job/NEXT") + QLatin1String(orvik::SideFileExt(orvik::JobFileRole::WindowList)),
                  "[TMainForm]\r\nLeft=40\r\nTop=30\r\nWidth=700\r\nHeight=500\r\nState=" + std::to_string(state) + "\r\n");
        DialogService::queueFileName(next);
        f->action(QStringLiteral("AFile_Open"))->trigger();
        ASSERT_TRUE(f->windowTitle().contains(QStringLiteral("NEXT")));
        if (state == 2) {
            QTest::qWait(300);
            EXPECT_TRUE(waitFor([&] {
                return f->isMaximized() && f->width() >= screen_.width() - 16
                       && area->viewport()->height() > screen_.height() * 3 / 4;
            })) << f->width() << "x" << f->height();
        } else {
            EXPECT_TRUE(waitFor([&] { return !f->isMaximized() && f->width() == 700 && f->height() == 500; }))
                << f->width() << "x" << f->height();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, RealXScreens, ::testing::Values(QSize(1024, 768), QSize(1366, 768), QSize(1600, 1000)),
                         [](const ::testing::TestParamInfo<QSize> &i) {
                             return "Screen" + std::to_string(i.param.width()) + "x" + std::to_string(i.param.height());
                         });

}  // namespace
}  // namespace apptest
