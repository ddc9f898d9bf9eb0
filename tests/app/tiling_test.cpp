// Window > Tile and Cascade on laptop screens where the windows do not all
// fit side by side: every window lies in the workspace, and each one Ctrl+Tab
// chooses comes whole into view.
#include "windowsize.h"

#include "app/job/editorbase.h"
#include "editors/keyboard/keyimageform.h"
#include "common/ui/dialogservice.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <map>
#include <string>

namespace apptest {
namespace {

class Tiling : public EditorWindowSize, public ::testing::WithParamInterface<QSize> {
protected:
    Tiling() { screen_ = GetParam(); }
};

// The window lies in the area: its title bar inside, the whole window where
// it is no larger than the area. The fault, else empty.
QString outsideFault(const QMdiSubWindow *w, const QRect &room)
{
    const QRect g = w->geometry();
    const bool fits = g.width() <= room.width() && g.height() <= room.height();
    if (room.contains(g.topLeft() + QPoint(4, 4)) && (!fits || room.contains(g)))
        return {};
    return QStringLiteral("\"%1\" at %2,%3 %4 x %5 in an area of %6 x %7")
        .arg(w->windowTitle())
        .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
        .arg(room.width()).arg(room.height());
}

// ORVK220 with its Flat Keyboard (the key sheet and its editor), the Clerk
// window and the PLU window open: after each Tile every window lies in the
// workspace, and Ctrl+Tab round the windows brings each one whole into view.
TEST_P(Tiling, TiledWindowsLieInTheWorkspaceAndCtrlTabShowsEach)
{
    orvik::TMainForm *f = openSample("ORVK220.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.sheetSub, nullptr);
    ASSERT_NE(openFromMenu(*f, "AEdit_Clerk"), nullptr);
    ASSERT_NE(openFromMenu(*f, "AEdit_PLU"), nullptr);
    QMdiArea *area = f->mdiArea();
    ASSERT_EQ(area->subWindowList().size(), 4);
    for (const char *tile : {"WindowTileVertical1", "WindowTileHorizontal1"}) {
        SCOPED_TRACE(tile);
        chooseFromWindowMenu(*f, tile);
        const QRect room(QPoint(0, 0), area->viewport()->size());
        for (QMdiSubWindow *w : area->subWindowList())
            EXPECT_EQ(outsideFault(w, room).toStdString(), "");
        for (int i = 0; i < 4; ++i) {
            QMdiSubWindow *before = area->activeSubWindow();
            QWidget *focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
            QTest::qWait(20);
            QMdiSubWindow *now = area->activeSubWindow();
            ASSERT_NE(now, nullptr);
            EXPECT_NE(now, before);
            EXPECT_EQ(outsideFault(now, room).toStdString(), "");
        }
    }
    for (int i = 0; i < 4; ++i)
        common::ui::DialogService::queueButton(QMessageBox::No);
    closeEditors(*f);
}

// ORVK203's Flat Keyboard, whose keyboard type has no key sheet (its key
// image window is grey), opens with the grey window behind the editor; with
// the Clerk window: Tile leaves the grey window
// out and behind the others, the editor and the Clerk window share the area
// side by side, and the grey window stays behind as the editor is chosen
// again (it took a part and stood over the editors' title bars).
TEST_P(Tiling, AKeyImageWindowWithoutASheetIsLeftOutAndStaysBehind)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.sheetSub, nullptr);
    ASSERT_FALSE(k.editor->HasSheet());
    QMdiArea *area = f->mdiArea();
    // It opens behind its editor (it opened in front and stayed there).
    QTest::qWait(20);
    EXPECT_EQ(area->activeSubWindow(), k.editorSub);
    EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).front(), k.sheetSub);
    ASSERT_NE(openFromMenu(*f, "AEdit_Clerk"), nullptr);
    ASSERT_EQ(area->subWindowList().size(), 3);
    for (const char *tile : {"WindowTileVertical1", "WindowTileHorizontal1"}) {
        SCOPED_TRACE(tile);
        chooseFromWindowMenu(*f, tile);
        QList<QMdiSubWindow *> others = area->subWindowList();
        others.removeAll(k.sheetSub);
        ASSERT_EQ(others.size(), 2);
        // The two share the area as two windows alone do: one at its corner,
        // the other right after it, or ending at the area's edge where their
        // least sizes do not fit side by side.
        const bool stacked = QLatin1String(tile) == QLatin1String("WindowTileHorizontal1");
        const QRect room(QPoint(0, 0), area->viewport()->size());
        std::sort(others.begin(), others.end(), [stacked](QMdiSubWindow *a, QMdiSubWindow *b) {
            return stacked ? a->y() < b->y() : a->x() < b->x();
        });
        const QRect a = others[0]->geometry(), b = others[1]->geometry();
        EXPECT_EQ(a.topLeft(), QPoint(0, 0));
        const int next = stacked ? std::min(a.height(), room.height() - b.height())
                                 : std::min(a.width(), room.width() - b.width());
        EXPECT_EQ(stacked ? b.y() : b.x(), std::max(0, next));
        for (QMdiSubWindow *w : others)
            EXPECT_EQ(outsideFault(w, room).toStdString(), "");
        EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).front(), k.sheetSub);
        // The editor chosen with a click on its title bar.
        QTest::mouseClick(k.editorSub, Qt::LeftButton, {}, QPoint(k.editorSub->width() / 2, 8));
        QTest::qWait(20);
        EXPECT_EQ(area->activeSubWindow(), k.editorSub);
        EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).front(), k.sheetSub);
    }
    common::ui::DialogService::queueButton(QMessageBox::No);
    closeEditors(*f);
}

// The classic PLU window and the Clerk window, Tile Vertically, then
// Cascade: the PLU window gets back the size it had, and its pane shows the
// PLU name box whole beside its label, as before the Tile (it kept the
// narrow tiled size, the box cut to a letter).
TEST_P(Tiling, CascadeAfterTileGivesThePluPaneItsRoomBack)
{
    orvik::TMainForm *f = openSample("ORV101.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    auto *sub = qobject_cast<QMdiSubWindow *>(plu->parentWidget());
    ASSERT_NE(openFromMenu(*f, "AEdit_Clerk"), nullptr);
    auto *name = plu->findChild<QWidget *>(QStringLiteral("PluNameEdt"));
    auto *pane = plu->findChild<QScrollArea *>(QStringLiteral("PaneScroll"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(pane, nullptr);
    // The box's part that shows in the pane's view.
    auto shown = [&] {
        QApplication::processEvents();
        const QRect box(name->mapTo(pane->viewport(), QPoint(0, 0)), name->size());
        return box.intersected(pane->viewport()->rect()).width();
    };
    const QSize opened = sub->size();
    const int before = shown();
    ASSERT_EQ(before, name->width());
    chooseFromWindowMenu(*f, "WindowTileVertical1");
    ASSERT_LT(sub->width(), opened.width());
    chooseFromWindowMenu(*f, "WindowCascade1");
    EXPECT_EQ(sub->size(), opened);
    EXPECT_EQ(shown(), name->width());
    EXPECT_EQ(pane->horizontalScrollBar()->value(), 0);
    common::ui::DialogService::queueButton(QMessageBox::No);
    common::ui::DialogService::queueButton(QMessageBox::No);
    closeEditors(*f);
}

// Cascade of 30 windows: the later ones, begun again at the area's corner,
// lie in the workspace as the first ones do.
TEST_P(Tiling, CascadeOfThirtyWindowsKeepsEachInTheWorkspace)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    QMdiArea *area = f->mdiArea();
    for (job::TActionA *e : f->jobs()->Entries()) {
        if (area->subWindowList().size() >= 30)
            break;
        if (e->isEnabled() && !e->isChecked())
            openEntry(*f, e);
    }
    ASSERT_GE(area->subWindowList().size(), 30);
    chooseFromWindowMenu(*f, "WindowCascade1");
    const QRect room(QPoint(0, 0), area->viewport()->size());
    for (QMdiSubWindow *w : area->subWindowList())
        EXPECT_EQ(outsideFault(w, room).toStdString(), "");
    for (int i = 0; i < 40; ++i)
        common::ui::DialogService::queueButton(QMessageBox::No);
    closeEditors(*f);
    common::ui::DialogService::clearScript();
}

// On a 1600 x 1000 screen: a keyboard editor (its key sheet and its window)
// and the Clerk window, of a classic and of a large register's sample, after
// each Tile: no window overlaps another and each lies in the workspace (they
// went in one row past the area's edge, over each other, while most of the
// room beside or below the key sheet stayed empty).
using RoomyTiling = EditorWindowSize;

TEST_F(RoomyTiling, AKeyboardEditorAndOneMoreWindowUseTheRoomThereIs)
{
    for (const char *sample : {"ORV101.EDF", "ORVK220.EDF"}) {
        SCOPED_TRACE(sample);
        closeForm();
        orvik::TMainForm *f = openSample(sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
        ASSERT_NE(k.sheetSub, nullptr);
        ASSERT_NE(openFromMenu(*f, "AEdit_Clerk"), nullptr);
        QMdiArea *area = f->mdiArea();
        ASSERT_EQ(area->subWindowList().size(), 3);
        for (const char *tile : {"WindowTileVertical1", "WindowTileHorizontal1"}) {
            SCOPED_TRACE(tile);
            chooseFromWindowMenu(*f, tile);
            const QRect room(QPoint(0, 0), area->viewport()->size());
            const QList<QMdiSubWindow *> wins = area->subWindowList();
            for (QMdiSubWindow *w : wins) {
                EXPECT_EQ(outsideFault(w, room).toStdString(), "");
                EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->windowTitle().toStdString();
                EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->windowTitle().toStdString();
                for (QMdiSubWindow *other : wins) {
                    if (other != w) {
                        EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                            << w->windowTitle().toStdString() << " over " << other->windowTitle().toStdString();
                    }
                }
            }
        }
        common::ui::DialogService::queueButton(QMessageBox::No);
        closeEditors(*f);
    }
}

// The classic (101) and a large (220) Flat Keyboard with the Clerk window, in
// a main window at its first size: as the editor opens, and after each Tile,
// the key sheet shows whole (before Tile Horizontally hid it under the other
// two windows at 1024 x 768), and the editor's key list shows: whole where
// the sheet and the editor's least size fit side by side (at 1366 x 768 the
// sheet covered its left part on opening), else a quarter of it at least.
TEST_P(Tiling, TheKeySheetAndTheKeyListShowOnOpeningAndAfterTile)
{
    for (const char *sample : {"ORV101.EDF", "ORVK220.EDF"}) {
        SCOPED_TRACE(sample);
        closeForm();
        orvik::TMainForm *f = openSample(sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
        ASSERT_NE(k.sheetSub, nullptr);
        QMdiArea *area = f->mdiArea();
        auto *list = k.editor->findChild<QWidget *>(QStringLiteral("KeyNameGrid"));
        QWidget *canvas = k.editor->EditKeyImageForm()->KeyCav();
        ASSERT_NE(list, nullptr);
        const bool roomy = k.sheetSub->width() + job::SubWindowMinimum(k.editorSub).width() <= area->viewport()->width();
        auto check = [&](const char *when) {
            SCOPED_TRACE(when);
            QTest::qWait(20);
            const QRegion keys = shownPart(*area, k.sheetSub, canvas);
            EXPECT_EQ(pixels(keys), qint64(canvas->width()) * canvas->height());
            const qint64 whole = qint64(list->width()) * list->height();
            const qint64 shown = pixels(shownPart(*area, k.editorSub, list));
            if (roomy)
                EXPECT_EQ(shown, whole);
            else
                EXPECT_GE(shown * 4, whole) << shown << " of " << whole;
        };
        check("opened");
        ASSERT_NE(openFromMenu(*f, "AEdit_Clerk"), nullptr);
        for (const char *tile : {"WindowTileHorizontal1", "WindowTileVertical1"}) {
            chooseFromWindowMenu(*f, tile);
            check(tile);
            const QRect room(QPoint(0, 0), area->viewport()->size());
            for (QMdiSubWindow *w : area->subWindowList())
                EXPECT_EQ(outsideFault(w, room).toStdString(), "");
        }
        common::ui::DialogService::queueButton(QMessageBox::No);
        closeEditors(*f);
    }
}

// The large register's Flat Keyboard (its key sheet and its editor) alone:
// where the sheet and the editor's least size fit neither one above the
// other nor side by side, Tile Horizontally leaves no more of the editor
// under the sheet than Tile Vertically does (at 1024 x 768 the sheet lay over
// most of the editor while the upper part of the area stayed empty).
TEST_P(Tiling, EitherTileLeavesAsLittleOfTheEditorUnderTheSheet)
{
    orvik::TMainForm *f = openSample("ORVK220.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.sheetSub, nullptr);
    QMdiArea *area = f->mdiArea();
    std::map<std::string, qint64> hidden;
    for (const char *tile : {"WindowTileHorizontal1", "WindowTileVertical1"}) {
        chooseFromWindowMenu(*f, tile);
        QTest::qWait(20);
        const QRect room(QPoint(0, 0), area->viewport()->size());
        hidden[tile] = pixels(QRegion(k.sheetSub->geometry() & k.editorSub->geometry() & room));
        for (QMdiSubWindow *w : area->subWindowList())
            EXPECT_EQ(outsideFault(w, room).toStdString(), "") << tile;
    }
    EXPECT_LE(hidden["WindowTileHorizontal1"], hidden["WindowTileVertical1"]);
    EXPECT_LE(hidden["WindowTileVertical1"], hidden["WindowTileHorizontal1"]);
    common::ui::DialogService::queueButton(QMessageBox::No);
    closeEditors(*f);
}

// The large register's Flat Keyboard (its key sheet and its editor) and the
// Clerk window, which fit the area neither one above the other nor side by
// side: after each Tile the windows leave no part of the area empty (at
// 1024 x 768 Tile Horizontally left a band above the editor empty while the
// sheet lay over most of it), and the sheet's keys show whole.
TEST_P(Tiling, WhereTheWindowsOverlapTheyLeaveNoPartOfTheAreaEmpty)
{
    orvik::TMainForm *f = openSample("ORVK220.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.sheetSub, nullptr);
    ASSERT_NE(openFromMenu(*f, "AEdit_Clerk"), nullptr);
    QMdiArea *area = f->mdiArea();
    QWidget *canvas = k.editor->EditKeyImageForm()->KeyCav();
    for (const char *tile : {"WindowTileHorizontal1", "WindowTileVertical1"}) {
        SCOPED_TRACE(tile);
        chooseFromWindowMenu(*f, tile);
        QTest::qWait(20);
        const QRect room(QPoint(0, 0), area->viewport()->size());
        QRegion covered;
        for (QMdiSubWindow *w : area->subWindowList())
            covered += w->geometry() & room;
        const QRegion empty = QRegion(room) - covered;
        EXPECT_EQ(pixels(empty), 0) << "empty from " << empty.boundingRect().y() << " to " << empty.boundingRect().bottom()
                                    << " of " << room.height();
        EXPECT_EQ(pixels(shownPart(*area, k.sheetSub, canvas)), qint64(canvas->width()) * canvas->height());
    }
    for (int i = 0; i < 2; ++i)
        common::ui::DialogService::queueButton(QMessageBox::No);
    closeEditors(*f);
}

INSTANTIATE_TEST_SUITE_P(Laptops, Tiling, ::testing::Values(QSize(1024, 768), QSize(1366, 768)),
                         [](const ::testing::TestParamInfo<QSize> &i) {
                             return "Screen" + std::to_string(i.param.width()) + "x" + std::to_string(i.param.height());
                         });

}  // namespace
}  // namespace apptest
