// Work by keys in the editor windows and the main window: Tab goes through a
// window's controls in reading order, and the grid or tree with the focus
// shows it on its current cell.
#include "windowsize.h"

#include "../common/focusframe.h"

#include "controls/gridbase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace apptest {
namespace {

class TabFocus : public EditorWindowSize {};

std::string nameOf(const QWidget *w)
{
    if (!w)
        return "(none)";
    const auto *b = qobject_cast<const QAbstractButton *>(w);
    return w->objectName().toStdString() + (b && !b->text().isEmpty() ? " \"" + b->text().toStdString() + "\"" : "");
}

// Whether a lies wholly before b in reading order: above it, or beside it to
// its left.
bool readsBefore(const QRect &a, const QRect &b)
{
    if (a.bottom() < b.top())
        return true;
    const bool beside = a.top() <= b.bottom() && b.top() <= a.bottom();
    return beside && a.right() < b.left();
}

// From the focus each window opens with (its grid), Tab goes through the
// cells, then through the controls beside the grid in reading order, then the
// tool bar's buttons as the bar shows them, and back to the grid.
TEST_F(TabFocus, TheClerkAndPluWindowsTabInReadingOrder)
{
    struct Case {
        const char *sample;
        const char *templ;
        std::vector<std::string> names;  // the whole round, where given
    };
    const Case cases[] = {
        {"ORV101.EDF", "AEdit_Clerk",
         {"DataGrid", "qt_tabwidget_tabbar", "ClkNameEdt", "DbBtn", "SecretNoEdt", "ClkKeyEdt", "SendBtn", "SearchBtn",
          "HelpBtn", "CloseBtn"}},
        {"ORV101.EDF", "AEdit_PLU", {}},
        {"ORVK203.EDF", "AEdit_PLU", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.sample) + " " + c.templ);
        closeForm();
        orvik::TMainForm *f = openSample(c.sample);
        ASSERT_NE(f, nullptr);
        job::EditorBase *e = openFromMenu(*f, c.templ);
        ASSERT_NE(e, nullptr);
        QTest::qWait(50);
        QWidget *grid = e->DataGrid();
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), grid);
        // Tab goes from cell to cell in the PLU grids and leaves after the last.
        for (int i = 0; i < 5000 && QApplication::focusWidget() == grid; ++i)
            QTest::keyClick(grid, Qt::Key_Tab);
        std::vector<QWidget *> round{grid};
        for (QWidget *w = QApplication::focusWidget(); w && w != grid && round.size() < 80; w = QApplication::focusWidget()) {
            round.push_back(w);
            QTest::keyClick(w, Qt::Key_Tab);
        }
        ASSERT_EQ(QApplication::focusWidget(), grid) << "Tab comes back to the grid";
        std::vector<std::string> names;
        for (QWidget *w : round)
            names.push_back(nameOf(w));
        SCOPED_TRACE(::testing::PrintToString(names));
        // The tool bar's buttons last, in the bar's order.
        std::vector<QWidget *> bar;
        for (QToolBar *tb : e->findChildren<QToolBar *>())
            for (QAction *a : tb->actions())
                if (QWidget *b = tb->widgetForAction(a); b && b->isVisibleTo(e) && b->isEnabled() && (b->focusPolicy() & Qt::TabFocus))
                    bar.push_back(b);
        ASSERT_GE(bar.size(), 3u);
        ASSERT_GT(round.size(), bar.size() + 1);
        EXPECT_TRUE(std::equal(bar.begin(), bar.end(), round.end() - std::ptrdiff_t(bar.size())));
        // Between the grid and the tool bar: the window's other controls, each
        // not before the one before it.
        for (size_t i = 1; i + bar.size() < round.size(); ++i) {
            QWidget *w = round[i];
            EXPECT_TRUE(e->isAncestorOf(w)) << nameOf(w);
            EXPECT_TRUE(std::find(bar.begin(), bar.end(), w) == bar.end()) << nameOf(w) << " before the data";
            if (i >= 2) {
                QWidget *p = round[i - 1];
                const QRect a(p->mapTo(e, QPoint(0, 0)), p->size()), b(w->mapTo(e, QPoint(0, 0)), w->size());
                EXPECT_FALSE(readsBefore(b, a)) << nameOf(w) << " after " << nameOf(p);
            }
        }
        if (!c.names.empty()) {
            std::vector<std::string> objects;
            for (QWidget *w : round)
                objects.push_back(w->objectName().toStdString());
            EXPECT_EQ(objects, c.names);
        }
    }
}

// The grid of the Clerk and PLU windows draws a focus frame on its current
// cell while it has the focus, and none once it has left; the PLU window's
// current cell is a shown one from the opening.
TEST_F(TabFocus, TheGridsShowTheFocusOnTheirCurrentCell)
{
    for (const char *templ : {"AEdit_Clerk", "AEdit_PLU"}) {
        SCOPED_TRACE(templ);
        closeForm();
        orvik::TMainForm *f = openSample("ORV101.EDF");
        ASSERT_NE(f, nullptr);
        job::EditorBase *e = openFromMenu(*f, templ);
        ASSERT_NE(e, nullptr);
        QTest::qWait(50);
        auto *g = qobject_cast<controls::TCustomStringGrid *>(e->DataGrid());
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), g);
        // The current cell is a shown one from the opening.
        ASSERT_TRUE(g->currentIndex().isValid());
        EXPECT_FALSE(g->isColumnHidden(g->currentIndex().column()));
        const QRect cell = g->visualRect(g->currentIndex());
        ASSERT_FALSE(cell.isEmpty());
        const QImage focused = g->viewport()->grab().toImage();
        // The focus to the edit pane, by a click on one of its edits.
        QLineEdit *edit = nullptr;
        for (QLineEdit *l : e->findChildren<QLineEdit *>())
            if (!edit && l->isVisible() && l->isEnabled() && l->width() > 20)
                edit = l;
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, edit->height() / 2));
        QTest::qWait(20);
        ASSERT_EQ(QApplication::focusWidget(), edit);
        EXPECT_EQ(g->visualRect(g->currentIndex()), cell);
        const QImage unfocused = g->viewport()->grab().toImage();
        EXPECT_GE(testing_support::focusFrameShare(focused, unfocused, cell), 0.25);
    }

}

// The main window's job tree draws a focus frame on its current item while it
// has the focus (an item clicked), and none once it has gone to a window.
TEST_F(TabFocus, TheJobTreeShowsTheFocusOnItsCurrentItem)
{
    orvik::TMainForm *f = openSample("ORV101.EDF");
    ASSERT_NE(f, nullptr);
    QTreeWidget *tree = f->editMenuTree();
    QTest::qWait(50);
    const QList<QTreeWidgetItem *> hit = tree->findItems(QStringLiteral("Clerk/Cashier"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(hit.size(), 1);
    const QRect item = tree->visualItemRect(hit.front());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, item.center());
    QTest::qWait(20);
    ASSERT_EQ(QApplication::focusWidget(), tree);
    ASSERT_EQ(tree->currentItem(), hit.front());
    const QImage focused = tree->viewport()->grab().toImage();
    job::EditorBase *e = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(e, nullptr);
    QTest::qWait(50);
    ASSERT_NE(QApplication::focusWidget(), tree);
    ASSERT_EQ(tree->currentItem(), hit.front());
    const QImage unfocused = tree->viewport()->grab().toImage();
    EXPECT_GE(testing_support::focusFrameShare(focused, unfocused, item), 0.25);
}

}  // namespace
}  // namespace apptest
