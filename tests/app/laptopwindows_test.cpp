// Windows on laptop screens of 768 lines, where they do not all fit: the
// Window menu's Cascade and Tile, the PLU grids' move keys, and the key layout
// windows' controls scrolling inside the workspace.
// The keyboard core first: its names are Qt's keywords.
#include "editors/keyboard/core/keyboardjob.h"
#include "editors/keyboard/keysheetpainter.h"
#include "controls/stringgridex.h"

#include "windowsize.h"

#include "app/dialogs/plulistform.h"

#include "../common/windowcheck.h"

#include "editors/keyboard/keyform.h"
#include "editors/keyboard/keyimageform.h"
#include "controls/gridbase.h"
#include "controls/labelbuddies.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <map>
#include <set>
#include <string_view>
#include <vector>

namespace apptest {
namespace {

// A small laptop's screen, 1024 x 768, where the windows do not all fit.
class SmallLaptopWindowSize : public EditorWindowSize {
protected:
    SmallLaptopWindowSize() { screen_ = QSize(1024, 768); }
};

// Window > Cascade and the two Tile entries move and size the windows but
// give none less than its controls need: the key sheet is not made a strip,
// tiled windows do not overlap, and no control is squeezed below its least
// size. Cascade leaves every title bar inside the area, the front window in
// front (an active keyboard editor with its sheet over it).
TEST_F(SmallLaptopWindowSize, CascadeAndTileGiveNoWindowLessThanItsControlsNeed)
{
    struct Case {
        const char *sample;
        bool plu;  // the PLU window open as well
    };
    for (const Case &c : {Case{"ORVK203.EDF", true}, Case{"ORV101.EDF", false}}) {
        SCOPED_TRACE(c.sample);
        closeForm();
        orvik::TMainForm *f = openSample(c.sample);
        ASSERT_NE(f, nullptr);
        if (c.plu) {
            ASSERT_NE(openFromMenu(*f, "AEdit_PLU"), nullptr);
        }
        const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
        ASSERT_NE(k.sheetSub, nullptr);
        QTest::qWait(50);
        QMdiArea *area = f->mdiArea();
        const QList<QMdiSubWindow *> wins = area->subWindowList();
        ASSERT_EQ(wins.size(), c.plu ? 3 : 2);
        auto atLeastTheirLeastSize = [&] {
            for (QMdiSubWindow *w : wins) {
                SCOPED_TRACE(w->windowTitle().toStdString());
                const QSize least = job::SubWindowMinimum(w);
                EXPECT_GE(w->width(), least.width());
                EXPECT_GE(w->height(), least.height());
                const QStringList faults = testing_support::checkWindowControls(w, testing_support::Check::Sizes);
                EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
            }
        };
        for (const char *tile : {"WindowTileHorizontal1", "WindowTileVertical1"}) {
            SCOPED_TRACE(tile);
            chooseFromWindowMenu(*f, tile);
            atLeastTheirLeastSize();
            // Side by side where their least sizes fit, else overlapping,
            // each whole inside the area.
            const QRect room(QPoint(0, 0), area->viewport()->size());
            int along = 0;
            for (QMdiSubWindow *w : wins) {
                // The key sheet keeps its own size.
                const QSize least = w == k.sheetSub ? w->size() : job::SubWindowMinimum(w);
                along += std::string_view(tile) == "WindowTileVertical1" ? least.width() : least.height();
            }
            const bool fit = along <= (std::string_view(tile) == "WindowTileVertical1" ? room.width() : room.height());
            for (QMdiSubWindow *a : wins) {
                if (a->width() <= room.width() && a->height() <= room.height()) {
                    EXPECT_TRUE(room.contains(a->geometry())) << a->windowTitle().toStdString();
                }
                for (QMdiSubWindow *b : wins)
                    EXPECT_TRUE(!fit || a == b || !a->geometry().intersects(b->geometry()))
                        << a->windowTitle().toStdString() << " over " << b->windowTitle().toStdString();
            }
        }
        // Cascade from the editor in front, with the sheet at the size the
        // last tiling gave it.
        area->setActiveSubWindow(k.editorSub);
        k.editorSub->raise();  // as a click on its title bar does (its sheet then comes over it)
        const QSize sheetBefore = k.sheetSub->size();
        chooseFromWindowMenu(*f, "WindowCascade1");
        atLeastTheirLeastSize();
        const QRect room(QPoint(0, 0), area->viewport()->size());
        for (QMdiSubWindow *w : wins)
            EXPECT_TRUE(room.contains(w->geometry().topLeft() + QPoint(w->width() / 2, 4))) << w->windowTitle().toStdString();
        // The front window in front: the active editor, and its sheet over it
        // (a grey sheet of a keyboard type without keys stays behind it).
        const QList<QMdiSubWindow *> order = area->subWindowList(QMdiArea::StackingOrder);
        ASSERT_GE(order.size(), 2);
        if (k.sheetSub->widget()->property(job::kTiledAside).toBool()) {
            EXPECT_EQ(order.constLast(), k.editorSub);
        } else {
            EXPECT_EQ(order.constLast(), k.sheetSub);
            EXPECT_EQ(order.at(order.size() - 2), k.editorSub);
        }
        const QRect sheet = k.sheetSub->geometry();
        EXPECT_GE(sheet.width(), std::min(sheetBefore.width(), room.width() - sheet.x()));
        // The sheet then snaps to its whole key rows, which may take part of a row off.
        EXPECT_GE(sheet.height(), std::min(sheetBefore.height(), room.height() - sheet.y()) * 85 / 100);
        std::set<int> tops;
        for (QMdiSubWindow *w : wins)
            tops.insert(w->y());
        EXPECT_EQ(int(tops.size()), int(wins.size())) << "each title bar below the one before";
    }
}

// Both PLU windows on a small laptop, made taller than the workspace, which
// then has scroll bars: with the focus the window opens with (the grid),
// Down and Up and the move commands (Ctrl+Down, Ctrl+Up) move the current PLU,
// whose name the edit pane shows, and never scroll the workspace; a move past
// the last PLU stays there.
TEST_F(SmallLaptopWindowSize, UpAndDownInThePluGridsMoveThePluNotTheWorkspace)
{
    for (const char *sample : {"ORV101.EDF", "ORVK203.EDF"}) {
        SCOPED_TRACE(sample);
        closeForm();
        orvik::TMainForm *f = openSample(sample);
        ASSERT_NE(f, nullptr);
        job::EditorBase *e = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(e, nullptr);
        QTest::qWait(50);
        auto *g = qobject_cast<controls::TCustomStringGrid *>(e->DataGrid());
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), g);
        auto *nameLabel = e->findChild<QLabel *>(QStringLiteral("PluNameLb"));
        ASSERT_NE(nameLabel, nullptr);
        auto *name = qobject_cast<QLineEdit *>(nameLabel->buddy());
        ASSERT_NE(name, nullptr);
        // The window opens inside the workspace; made taller than it, as a
        // user may, the workspace scrolls.
        QMdiSubWindow *sub = f->mdiArea()->activeSubWindow();
        ASSERT_NE(sub, nullptr);
        sub->resize(sub->width(), f->mdiArea()->viewport()->height() + 120);
        QTest::qWait(20);
        ASSERT_EQ(QApplication::focusWidget(), g);
        QScrollBar *workspace = f->mdiArea()->verticalScrollBar();
        ASSERT_GT(workspace->maximum(), 0) << "the window is taller than the workspace";
        workspace->setValue(0);
        const int last = g->RowCount() - 1;
        ASSERT_GE(last, 3);
        // The grid's PLU code column and the names the rows hold.
        auto codeOf = [&](int row) { return g->model()->index(row - 1, 1).data().toString(); };
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            int row;  // the current row after the key
        };
        const Step steps[] = {
            {Qt::Key_Down, Qt::NoModifier, 2},      {Qt::Key_Down, Qt::NoModifier, 3},
            {Qt::Key_Up, Qt::NoModifier, 2},        {Qt::Key_Down, Qt::ControlModifier, 3},
            {Qt::Key_Up, Qt::ControlModifier, 2},   {Qt::Key_End, Qt::ControlModifier, last},
            {Qt::Key_Down, Qt::NoModifier, last},   {Qt::Key_Home, Qt::ControlModifier, 1},
            {Qt::Key_Up, Qt::NoModifier, 1},
        };
        std::map<QString, QString> names;  // PLU code -> name shown
        for (const Step &st : steps) {
            SCOPED_TRACE(std::to_string(st.key) + (st.mods ? " with Ctrl" : ""));
            QTest::keyClick(QApplication::focusWidget(), st.key, st.mods);
            QTest::qWait(10);
            EXPECT_EQ(g->Row(), st.row);
            EXPECT_FALSE(g->isColumnHidden(g->Col()));
            EXPECT_EQ(workspace->value(), 0);
            EXPECT_EQ(g->model()->index(g->Row() - 1, 1).data().toString(), codeOf(st.row));
            // The pane shows the current PLU: one name per code, the grid's.
            const QString code = codeOf(st.row);
            if (names.count(code)) {
                EXPECT_EQ(name->text(), names[code]);
            }
            names[code] = name->text();
        }
        QSet<QString> distinct;
        for (const auto &n : names)
            distinct.insert(n.second);
        EXPECT_GT(distinct.size(), 1) << "the pane follows the PLU";
    }
}

// The large-register PLU windows on the desk's and the laptops' screens: the
// grid beside the pane shows the PLU code and name whole when the window
// opens, and the cell Right moves to is shown, not left under the frozen
// code or behind the pane; where the screen has room for both, the name stays
// in view beside the code (on 1024 x 768 the pane takes that room, and the
// name scrolls away). The window opens as wide as the workspace, the grid
// having more columns than it shows (at 1366 x 768 it opened at its designed
// 765 pixels in a workspace of 900, three columns shown).
struct PluRoom {
    const char *sample;
    int width, height;
};

std::ostream &operator<<(std::ostream &out, const PluRoom &r)
{
    return out << r.sample << " " << r.width << "x" << r.height;
}

class PluGridRoom : public EditorWindowSize, public ::testing::WithParamInterface<PluRoom> {
protected:
    PluGridRoom() { screen_ = QSize(GetParam().width, GetParam().height); }
};

TEST_P(PluGridRoom, TheGridShowsCodeNameAndTheCurrentCell)
{
    orvik::TMainForm *f = openSample(GetParam().sample);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *e = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(e, nullptr);
    QTest::qWait(50);
    auto *g = qobject_cast<controls::TCustomStringGrid *>(e->DataGrid());
    ASSERT_NE(g, nullptr);
    const QRect view(g->viewport()->mapTo(g, QPoint(0, 0)), g->viewport()->size());
    ASSERT_EQ(g->Cells(1, 0).trimmed(), QStringLiteral("PLU Code"));
    int frozen = 0;
    for (int col : {1, 2}) {
        SCOPED_TRACE(g->Cells(col, 0).toStdString());
        const QRect cell = g->CellRect(col, 1);
        EXPECT_TRUE(view.contains(cell)) << cell.x() << "+" << cell.width() << " in " << view.x() << "+" << view.width();
        frozen += cell.width();
    }
    // A window that opens no wider than the workspace, and as wide as it
    // where the grid's columns do not all show.
    const QRect window = f->mdiArea()->activeSubWindow()->geometry();
    EXPECT_LE(window.right(), f->mdiArea()->viewport()->width()) << window.x() << "+" << window.width();
    if (g->horizontalScrollBar()->maximum() > 0) {
        EXPECT_EQ(window.width(), f->mdiArea()->viewport()->width()) << "the grid scrolls " << g->horizontalScrollBar()->maximum();
    }
    ASSERT_EQ(QApplication::focusWidget(), g);
    for (int step = 1; step <= 4; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::qWait(10);
        SCOPED_TRACE(g->Cells(g->Col(), 0).toStdString());
        const QRect cell = g->CellRect(g->Col(), g->Row());
        EXPECT_TRUE(view.contains(cell)) << cell.x() << "+" << cell.width() << " in " << view.x() << "+" << view.width();
        if (g->Col() >= 3) {
            const int kept = GetParam().width > 1024 ? frozen : g->CellRect(1, 1).width();
            EXPECT_GE(cell.left(), view.left() + kept)
                << "under the code and name; scrolled " << g->horizontalScrollBar()->value() << " of "
                << g->horizontalScrollBar()->maximum() << ", view " << view.x() << "+" << view.width();
        }
    }
    EXPECT_GE(g->Col(), 5);
}

INSTANTIATE_TEST_SUITE_P(Screens, PluGridRoom,
                         ::testing::Values(PluRoom{"ORVK203.EDF", 1024, 768}, PluRoom{"ORVK203.EDF", 1366, 768},
                                           PluRoom{"ORVK203.EDF", 1600, 1000}, PluRoom{"ORVK210.EDF", 1024, 768},
                                           PluRoom{"ORVK210.EDF", 1366, 768}, PluRoom{"ORVK210.EDF", 1600, 1000}),
                         [](const ::testing::TestParamInfo<PluRoom> &info) {
                             const std::string s(info.param.sample);
                             return s.substr(0, s.find('.')) + "_" + std::to_string(info.param.width);
                         });

// The key layout windows on a screen of 768 lines: for every mode and every
// kind of key clicked on the sheet, the window lies inside the workspace, no
// control is below its least size, and every control Tab reaches is shown
// inside the workspace when it has the focus.
void keyLayoutControlsReachable(orvik::TMainForm &f, const SheetAndEditor &k, QStringList &faults)
{
    QMdiArea *area = f.mdiArea();
    const QString name = k.editorSub->windowTitle();
    QSet<QString> seen;
    auto check = [&](const QString &step) {
        QApplication::processEvents();
        // The visible inputs name the state.
        QString shown;
        for (QWidget *w : k.editor->findChildren<QWidget *>())
            if (w->isVisible() && testing_support::isInput(w))
                shown += w->objectName() + QLatin1Char(' ');
        if (seen.contains(shown))
            return;
        seen.insert(shown);
        const QRect room(QPoint(0, 0), area->viewport()->size());
        for (QMdiSubWindow *s : {k.editorSub, k.sheetSub}) {
            if (s && !room.contains(s->geometry()))
                faults << QStringLiteral("%1 %2: window \"%3\" %4,%5 %6 x %7 outside the area %8 x %9")
                              .arg(name, step, s->windowTitle())
                              .arg(s->x()).arg(s->y()).arg(s->width()).arg(s->height())
                              .arg(room.width()).arg(room.height());
        }
        for (const QString &t : testing_support::checkWindowControls(k.editorSub, testing_support::Check::Sizes))
            faults << name + QLatin1Char(' ') + step + QStringLiteral(": ") + t;
        for (const QString &t : focusedControlsCutOff(*area, k.editorSub))
            faults << name + QLatin1Char(' ') + step + QStringLiteral(": ") + t;
    };
    for (int mode = 0; mode < 3; ++mode) {
        auto *b = k.editor->findChild<QAbstractButton *>(QStringLiteral("DispGrpItem%1").arg(mode));
        if (!b || !b->isEnabled())
            continue;
        QTest::mouseClick(b, Qt::LeftButton);
        const QString step = QStringLiteral("mode %1").arg(mode);
        check(step);
        if (mode == 2 || !k.editor->EditKeyImageForm())
            continue;
        keyboard::KeyboardJob &kb = k.editor->Job();
        const int cell = k.editor->View().scale.cellSize;
        for (int r = 1; r <= kb.Sheet.rows(); ++r)
            for (int c = 1; c <= kb.Sheet.cols(); ++c)
                if (kb.Sheet.at(c, r).Shape != keyboard::ksOutside && kb.Sheet.at(c, r).Shape != keyboard::ksNoKey) {
                    QTest::mouseClick(k.editor->EditKeyImageForm()->KeyCav(), Qt::LeftButton, {},
                                      QPoint((c - 1) * cell + cell / 2, (r - 1) * cell + cell / 2));
                    check(step + QStringLiteral(" key %1,%2").arg(c).arg(r));
                }
    }
}

}  // namespace

void EditorWindowSize::keyLayoutsReachable()
{
    for (const char *sample : {"ORV101.EDF", "ORV150.EDF", "ORVK203.EDF", "ORVK210.EDF", "ORVK220.EDF"}) {
        SCOPED_TRACE(sample);
        closeForm();
        orvik::TMainForm *f = openSample(sample);
        ASSERT_NE(f, nullptr);
        QStringList faults;
        for (job::TActionA *e : f->jobs()->Entries()) {
            if (!e->isEnabled() || !e->SrcName.contains(QLatin1String("Key")) || e->SrcName.contains(QLatin1String("Touch")))
                continue;
            const SheetAndEditor k = openKeyboard(*f, e->SrcName.toLatin1().constData());
            if (k.editor)
                keyLayoutControlsReachable(*f, k, faults);
            closeEditors(*f);
        }
        EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
    }
}

namespace {

TEST_F(SmallLaptopWindowSize, EveryControlOfTheKeyLayoutWindowsIsReachedInsideTheWorkspace)
{
    keyLayoutsReachable();
}

// In every Edit window of the samples that opens with a scrolled panel on
// the small laptop's screen, Up, Down, Page Up and Page Down in a line edit of
// the panel (which moves nothing there) leave the panel where it was: the
// edit with the keyboard stays in view.
TEST_F(SmallLaptopWindowSize, KeysALineEditLeavesUnusedDoNotScrollItsPanel)
{
    int tried = 0;
    for (const char *sample : {"ORV101.EDF", "ORVK203.EDF"}) {
        SCOPED_TRACE(sample);
        closeForm();
        orvik::TMainForm *f = openSample(sample);
        ASSERT_NE(f, nullptr);
        QStringList faults;
        for (job::TActionA *e : f->jobs()->Entries()) {
            if (!e->isEnabled())
                continue;
            openEntry(*f, e);
            QMdiSubWindow *sub = f->mdiArea()->activeSubWindow();
            for (auto *panel : sub ? sub->findChildren<QAbstractScrollArea *>() : QList<QAbstractScrollArea *>()) {
                if (!panel->property("wheelScrollsPanel").toBool() || !panel->isVisible() ||
                    panel->verticalScrollBar()->maximum() <= 0)
                    continue;
                QLineEdit *edit = nullptr;
                for (QLineEdit *l : panel->viewport()->findChildren<QLineEdit *>())
                    if (!edit && l->isVisible() && l->isEnabled() && !l->isReadOnly() &&
                        !qobject_cast<QAbstractSpinBox *>(l->parentWidget()) && !qobject_cast<QComboBox *>(l->parentWidget()))
                        edit = l;
                if (!edit)
                    continue;
                ++tried;
                edit->setFocus(Qt::TabFocusReason);
                QApplication::processEvents();
                const int at = panel->verticalScrollBar()->value();
                for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_PageUp}) {
                    QTest::keyClick(QApplication::focusWidget(), key);
                    if (panel->verticalScrollBar()->value() != at) {
                        faults << e->text().remove(QLatin1Char('&')) + QStringLiteral(": ") +
                                      testing_support::widgetName(edit) +
                                      QStringLiteral(": a key scrolled its panel from %1 to %2")
                                          .arg(at)
                                          .arg(panel->verticalScrollBar()->value());
                        break;
                    }
                }
            }
            closeEditors(*f);
        }
        EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
    }
    EXPECT_GT(tried, 0) << "no window opened with a scrolled panel";
}

TEST_F(LaptopWindowSize, EveryControlOfTheKeyLayoutWindowsIsReachedInsideTheWorkspace)
{
    keyLayoutsReachable();
}

}  // namespace

// The large-register PLU windows at their opening size and maximised: where
// the screen has room for the window's designed size, the pane needs no
// sideways scroll and the copy, import and export buttons lie in view at the
// pane's top (at opening, unscrolled); where it has not, the pane still gets
// its width at opening, and the divider dragged as far as it goes leaves the
// grid the PLU code and name whole. Once "Show PLUs with" is ticked, the list filter's
// choices and the buttons, scrolled to, lie whole in view. On the kanji models (210, 220)
// Alt and its label's letter reach the name edit, which shows what is typed with its label and W
// button in view, and a screen reader names both name edits by their labels.
void EditorWindowSize::largePluPanesFit(bool roomy)
{
    for (const char *sample : {"ORVK203.EDF", "ORVK210.EDF", "ORVK220.EDF"}) {
        SCOPED_TRACE(sample);
        closeForm();
        orvik::TMainForm *f = openSample(sample);
        ASSERT_NE(f, nullptr);
        job::EditorBase *e = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(e, nullptr);
        QTest::qWait(50);
        QMdiSubWindow *sub = f->mdiArea()->activeSubWindow();
        const QWidget *top = f->mdiArea()->viewport();
        auto *scroll = e->findChild<QScrollArea *>(QStringLiteral("PaneScroll"));
        auto *panel5 = e->findChild<QWidget *>(QStringLiteral("Panel5"));
        ASSERT_NE(scroll, nullptr);
        ASSERT_NE(panel5, nullptr);
        auto *filter = e->findChild<QAbstractButton *>(QStringLiteral("SetCheckBox"));
        ASSERT_NE(filter, nullptr);
        for (bool maximised : {false, true}) {
            SCOPED_TRACE(maximised ? "maximised" : "opening size");
            if (maximised) {
                sub->showMaximized();
                QTest::qWait(20);
            }
            scroll->verticalScrollBar()->setValue(0);
            // On a busy machine the window's layout passes may not all have
            // run yet; the pane settles at its final width.
            (void)QTest::qWaitFor([&] { return scroll->horizontalScrollBar()->maximum() == 0; }, 2000);
            if (roomy) {
                EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0)
                << "pane " << scroll->widget()->width() << " in a view of " << scroll->viewport()->width();
                for (const char *name : {"PluCopyBtn", "ImportBtn", "ExportBtn"}) {
                    auto *b = e->findChild<QWidget *>(QLatin1String(name));
                    ASSERT_NE(b, nullptr) << name;
                    // The pane laid out anew after the filter's choices folded away.
                    for (int wait = 0; wait < 50 && testing_support::clippedBy(b, top); ++wait) {
                        QTest::qWait(10);
                        scroll->verticalScrollBar()->setValue(0);
                    }
                    if (const QWidget *p = testing_support::clippedBy(b, top))
                        ADD_FAILURE() << name << " is cut off by " << testing_support::widgetName(p).toStdString()
                                      << " at the pane's top";
                }
            } else if (!maximised) {
                EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0)
                    << "pane " << scroll->widget()->width() << " in a view of " << scroll->viewport()->width();
                // The divider dragged to the left as far as it goes.
                auto *splitter = e->findChild<QSplitter *>(QStringLiteral("Splitter1"));
                ASSERT_NE(splitter, nullptr);
                QSplitterHandle *handle = splitter->handle(1);
                const QPoint grip(handle->width() / 2, handle->height() / 2);
                QTest::mousePress(handle, Qt::LeftButton, {}, grip);
                for (int dx = 50; dx <= 600; dx += 50)
                    QTest::mouseMove(handle, grip - QPoint(dx, 0));
                QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(600, 0));
                QTest::qWait(20);
                EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0)
                    << "pane " << scroll->widget()->width() << " in a view of " << scroll->viewport()->width();
                auto *g = qobject_cast<controls::TCustomStringGrid *>(e->DataGrid());
                ASSERT_NE(g, nullptr);
                const QRect view(g->viewport()->mapTo(g, QPoint(0, 0)), g->viewport()->size());
                for (int col : {1, 2})
                    EXPECT_TRUE(view.contains(g->CellRect(col, 1))) << g->Cells(col, 0).toStdString();
            }
            // The choices show once the filter is ticked; the pages' tab row
            // that showed whole before the click stays so.
            scroll->ensureWidgetVisible(filter, 0, 0);
            const QTabBar *tabs = e->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->tabBar();
            const bool tabsShown = !testing_support::clippedBy(tabs, top);
            QTest::mouseClick(filter, Qt::LeftButton, {}, QPoint(8, filter->height() / 2));
            ASSERT_TRUE(filter->isChecked());
            QTest::qWait(20);
            if (tabsShown) {
                EXPECT_EQ(testing_support::reachedOutOfView(tabs, top).toStdString(), "") << "after the filter's tick";
            }
            int shown = 0;
            for (QWidget *w : panel5->findChildren<QWidget *>()) {
                if (!w->isVisible() || !testing_support::isControl(w))
                    continue;
                ++shown;
                scroll->ensureWidgetVisible(w, 0, 0);
                if (const QWidget *p = testing_support::clippedBy(w, top))
                    ADD_FAILURE() << testing_support::widgetName(w).toStdString() << " is cut off by "
                                  << testing_support::widgetName(p).toStdString();
            }
            EXPECT_GE(shown, 10);  // the check box, three choices of two, three buttons
            scroll->ensureWidgetVisible(filter, 0, 0);
            QTest::mouseClick(filter, Qt::LeftButton, {}, QPoint(8, filter->height() / 2));
            ASSERT_FALSE(filter->isChecked());
        }
        sub->showNormal();
        QTest::qWait(20);
        if (QLatin1String(sample) == QLatin1String("ORVK203.EDF"))
            continue;
        auto *g = qobject_cast<controls::TCustomStringGrid *>(e->DataGrid());
        ASSERT_NE(g, nullptr);
        g->setFocus();
        QTest::keyClick(g, Qt::Key_Down);
        auto *name = e->findChild<QLineEdit *>(QStringLiteral("PluNameEdt"));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(testing_support::labelKey(name), 0);
        QTest::keyClick(e, Qt::Key(testing_support::labelKey(name)), Qt::AltModifier);
        ASSERT_EQ(QApplication::focusWidget(), name);
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("ABC"));
        QTest::qWait(10);
        EXPECT_TRUE(name->text().startsWith(QStringLiteral("ABC"))) << name->text().toStdString();
        for (const char *edit : {"PluNameEdt", "PluNameEdt2"}) {
            auto *w = e->findChild<QWidget *>(QLatin1String(edit));
            ASSERT_NE(w, nullptr) << edit;
            const QLabel *label = testing_support::labelOf(w);
            ASSERT_NE(label, nullptr) << edit;
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(iface, nullptr);
            EXPECT_EQ(iface->text(QAccessible::Name), controls::ShownCaption(label->text())) << edit;
        }
        if (roomy) {
            EXPECT_EQ(testing_support::reachedOutOfView(name, top).toStdString(), "");
            auto *w = e->findChild<QWidget *>(QStringLiteral("DbBtn"));
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(testing_support::clippedBy(w, top), nullptr);
        }
    }
}

// Options > PLU Column Setting on the large-register sample: the dialog lies
// on the screen, and each list is as wide as its shown columns, so that the
// longest field names show whole (no horizontal scroll bar).
void EditorWindowSize::columnSettingFitsTheScreen()
{
    orvik::TMainForm *f = openSample("ORVK203.EDF");
    ASSERT_NE(f, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    withDialog("EditPluListForm", [&] { f->action(QStringLiteral("AOption_Column"))->trigger(); }, [&](QDialog *d) {
        QTest::qWait(20);
        // With the title bar a window manager gives it (none where the
        // platform draws no frames).
        const int bar = std::max(d->frameGeometry().height() - d->height(),
                                 d->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, d));
        EXPECT_TRUE(screen.contains(d->frameGeometry()));
        EXPECT_LE(d->height() + bar, screen.height()) << d->height() << " + " << bar << " on " << screen.height();
        auto *form = qobject_cast<orvik::TEditPluListForm *>(d);
        ASSERT_NE(form, nullptr);
        for (controls::TStringGridEx *g : {form->PluDataGrid(), form->TitleGrid()}) {
            EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0)
                << g->objectName().toStdString() << " " << g->viewport()->width() << " wide";
            // Every name, the longest too, whole in its column.
            const int col = g == form->PluDataGrid() ? 1 : 0;
            for (int row = 0; row < g->RowCount(); ++row)
                EXPECT_GE(g->ColWidths(col), g->ColumnWidthFor(col, g->Cells(col, row))) << g->Cells(col, row).toStdString();
        }
    });
}

namespace {

// A kanji register's job under the single-byte code page: the status bar's
// word of the setting is whole in its panel of the main window as it opens
// on the screen, the whole note in the panel's tip.
void codePageWordFits(orvik::TMainForm *f, int screenWidth)
{
    ASSERT_NE(f, nullptr);
    QApplication::processEvents();
    EXPECT_LE(f->frameGeometry().width(), screenWidth);
    QLabel *panel = f->statusPanel(2);
    ASSERT_TRUE(panel->text().contains(QLatin1String("CodePage=932"))) << panel->text().toStdString();
    EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->text()), panel->contentsRect().width())
        << panel->text().toStdString() << " in " << panel->contentsRect().width() << " px";
    EXPECT_TRUE(panel->toolTip().contains(QLatin1String("[Option]"))) << panel->toolTip().toStdString();
}

TEST_F(SmallLaptopWindowSize, TheCodePageWordFitsTheStatusBar)
{
    codePageWordFits(openSample("ORVK210.EDF"), 1024);
}

TEST_F(LaptopWindowSize, TheCodePageWordFitsTheStatusBar)
{
    codePageWordFits(openSample("ORVK210.EDF"), 1366);
}

TEST_F(LaptopWindowSize, TheLargePluPanesFitTheirPanel)
{
    largePluPanesFit(true);
}

TEST_F(SmallLaptopWindowSize, TheLargePluPanesFitTheirPanel)
{
    largePluPanesFit(false);
}

TEST_F(EditorWindowSize, TheLargePluPanesFitTheirPanel)
{
    largePluPanesFit(true);
}

// A name edit the pane was scrolled past comes into view whole with its
// label when its mnemonic gives it the keyboard, however far the pane was
// scrolled before: the scroll to a focused control once showed only its
// text cursor, the box's top and its label cut off above the view.
TEST_F(LaptopWindowSize, AnEditThePaneWasScrolledPastShowsWholeWhenItTakesTheKeyboard)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF");
    ASSERT_NE(f, nullptr);
    job::EditorBase *e = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(e, nullptr);
    QTest::qWait(50);
    auto *scroll = e->findChild<QScrollArea *>(QStringLiteral("PaneScroll"));
    ASSERT_NE(scroll, nullptr);
    auto *name = e->findChild<QLineEdit *>(QStringLiteral("PluNameEdt"));
    ASSERT_NE(name, nullptr);
    auto *g = qobject_cast<controls::TCustomStringGrid *>(e->DataGrid());
    ASSERT_NE(g, nullptr);
    const QWidget *top = f->mdiArea()->viewport();
    // Shorter than the pane, so that it scrolls: the name edit at the top of
    // the view, one, three and ten pixels and the whole way past it.
    QMdiSubWindow *sub = f->mdiArea()->activeSubWindow();
    sub->resize(sub->width(), 420);
    QTest::qWait(20);
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const int at = name->mapTo(scroll->widget(), QPoint(0, 0)).y();
    for (int past : {0, 1, 3, 10, bar->maximum() - at}) {
        SCOPED_TRACE(past);
        g->setFocus();
        bar->setValue(at + past);
        QTest::keyClick(e, Qt::Key(testing_support::labelKey(name)), Qt::AltModifier);
        ASSERT_EQ(QApplication::focusWidget(), name);
        EXPECT_EQ(testing_support::reachedOutOfView(name, top).toStdString(), "");
    }
}

TEST_F(SmallLaptopWindowSize, ThePluColumnSettingFitsTheScreen)
{
    columnSettingFitsTheScreen();
}

TEST_F(LaptopWindowSize, ThePluColumnSettingFitsTheScreen)
{
    columnSettingFitsTheScreen();
}

TEST_F(EditorWindowSize, ThePluColumnSettingFitsTheScreen)
{
    columnSettingFitsTheScreen();
}

}  // namespace
}  // namespace apptest
