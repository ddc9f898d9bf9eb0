// A screen reader listening on the accessibility bus of a real X server with
// a window manager, while keys typed through the server switch a list to
// another page: every row of the list is heard by the name it shows; and
// after another job opens, the next key moves a control of the new job.
#include "editors/keyboard/core/keyboardjob.h"

#include "editorwindows.h"
#include "realxwindows.h"
#include "screenreader.h"

#include "controls/stringgridex.h"
#include "controls/gridbase.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace apptest {
namespace {

class RealXReader : public RealXWindows<> {
protected:
    void SetUp() override
    {
        RealXWindows::SetUp();
        if (IsSkipped())
            return;
        if (!RealX::readerBus().isEmpty())
            GTEST_SKIP() << RealX::readerBus().toStdString();
        const QString listening = RealX::readerListens();
        ASSERT_TRUE(listening.isEmpty()) << listening.toStdString();
    }
    void TearDown() override
    {
        if (form_)
            closeEditors(*form_);
        WindowFixture::TearDown();
    }
    // Keys through the server, then the focus on target (Tab until it is).
    static bool tabThroughTo(QWidget *target)
    {
        for (int i = 0; i < 12 && QApplication::focusWidget() != target; ++i) {
            QWidget *before = QApplication::focusWidget();
            if (!RealX::keys({QStringLiteral("Tab")}))
                return false;
            waitFor([&] { return QApplication::focusWidget() != before; });
        }
        return QApplication::focusWidget() == target;
    }
    // What the reader heard of each row of the grid's first column as the
    // focus walks down to the last row (Ctrl+Home first), against what the
    // rows show; the rows heard otherwise, one line each.
    static QStringList rowsHeardOtherwise(CachingReader &reader, controls::TCustomStringGrid *grid)
    {
        QStringList faults;
        RealX::keys({QStringLiteral("ctrl+Home")});
        QTest::qWait(20);
        for (int row = 0; row < grid->model()->rowCount() && row < 12; ++row) {
            if (row > 0) {
                RealX::keys({QStringLiteral("Down")});
                waitFor([&] { return grid->currentIndex().row() == row; });
                QTest::qWait(10);
            }
            const QString shown = grid->currentIndex().data().toString();
            if (!reader.lastFocus().startsWith(shown))
                faults << QStringLiteral("row %1 shows \"%2\", heard \"%3\"").arg(row + 1).arg(shown, reader.lastFocus());
        }
        return faults;
    }
};

// The large register's flat keyboard: Down in the Key List ("Hard PLU Key"),
// then Tab to the key names grid: its rows are heard as they show ("PLU 001",
// where "PLU" of the list before was heard).
TEST_F(RealXReader, TheKeyNamesAreHeardAsTheyShowAfterTheKeyListMoves)
{
    CachingReader reader;
    orvik::TMainForm *f = openSample("ORVK220.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.editor, nullptr);
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    auto *types = child<QListWidget>(k.editor, "KeyTypeList");
    auto *grid = child<controls::TStringGridEx>(k.editor, "KeyNameGrid");
    ASSERT_TRUE(types && grid);
    f->mdiArea()->setActiveSubWindow(k.editorSub);
    types->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == types; }));
    const int type = types->currentRow();
    ASSERT_TRUE(RealX::keys({QStringLiteral("Down")}));
    ASSERT_TRUE(waitFor([&] { return types->currentRow() == type + 1; }));
    ASSERT_TRUE(tabThroughTo(grid));
    QTest::qWait(20);
    const QString shown = grid->currentIndex().data().toString();
    EXPECT_TRUE(reader.lastFocus().startsWith(shown)) << "heard \"" << reader.lastFocus().toStdString()
                                                      << "\" on \"" << shown.toStdString() << "\"";
    const QStringList faults = rowsHeardOtherwise(reader, grid);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// Screen Color of ORVK210: Down in the page box ("Table Plan Text Color"),
// Tab to the colour list: its rows are heard as they show ("Table vacant",
// where "Item text" of the other page was heard).
TEST_F(RealXReader, TheColourRowsAreHeardAsTheyShowAfterThePageSwitch)
{
    CachingReader reader;
    orvik::TMainForm *f = openSample("ORVK210.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *w = openFromMenu(*f, "AEdit_DispColor");
    ASSERT_NE(w, nullptr);
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    auto *pages = child<QComboBox>(w, "Sel_Text_Color");
    auto *grid = child<controls::TCustomStringGrid>(w, "DataGrid");
    ASSERT_TRUE(pages && grid);
    ASSERT_TRUE(pages->isEnabled());
    pages->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == pages; }));
    ASSERT_TRUE(RealX::keys({QStringLiteral("Down")}));
    ASSERT_TRUE(waitFor([&] { return pages->currentIndex() == 1; }));
    ASSERT_TRUE(tabThroughTo(grid));
    QTest::qWait(20);
    const QString shown = grid->currentIndex().data().toString();
    EXPECT_TRUE(reader.lastFocus().startsWith(shown)) << "heard \"" << reader.lastFocus().toStdString()
                                                      << "\" on \"" << shown.toStdString() << "\"";
    const QStringList faults = rowsHeardOtherwise(reader, grid);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// From the Clerk window with the keyboard on its grid, File Open (Ctrl+O
// through the server), File New and a recent-file item: the keyboard is in
// the new job's window, on its Edit tree (or on the grid of the Clerk window
// the job brings back), so that Down moves that control's item at once and
// the reader hears the item it moves to.
TEST_F(RealXReader, AfterOpenNewOrARecentFileTheNextKeyMovesTheNewJobsControl)
{
    CachingReader reader;
    orvik::TMainForm *f = openSample("ORV150.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const QString other = jobFolder() + QStringLiteral("/OTHER.EDF");
    ASSERT_TRUE(QFile::copy(jobFolder() + QStringLiteral("/ORV150.EDF"), other));
    const std::vector<JobChangeCommand> cases =
        jobChangeCommands(*f, other, jobFolder() + QStringLiteral("/NEW.EDF"), QStringLiteral("ORV-150"),
                          [&] { ASSERT_TRUE(RealX::keys({QStringLiteral("ctrl+o")})); });
    for (const JobChangeCommand &c : cases) {
        SCOPED_TRACE(c.what);
        job::EditorBase *clerk = openFromMenu(*f, "AEdit_Clerk");
        ASSERT_NE(clerk, nullptr);
        const QString kind = clerk->ClassName();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        clerk->DataGrid()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == clerk->DataGrid(); }));
        const QString title = f->windowTitle();
        c.act();
        ASSERT_TRUE(waitFor([&] { return f->windowTitle() != title; }));
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() && f->isActiveWindow(); }));
        QTest::qWait(50);
        job::EditorBase *active = activeEditor(*f);
        QTreeWidget *tree = f->editMenuTree();
        if (active && active->ClassName() == kind && QApplication::focusWidget() == active->DataGrid()) {
            QAbstractItemView *grid = active->DataGrid();
            const int row = grid->currentIndex().row();
            ASSERT_TRUE(RealX::keys({QStringLiteral("Down")}));
            ASSERT_TRUE(waitFor([&] { return grid->currentIndex().row() != row; }));
            QTest::qWait(20);
            EXPECT_TRUE(reader.lastFocus().startsWith(grid->currentIndex().data().toString()))
                << "heard \"" << reader.lastFocus().toStdString() << "\"";
        } else {
            ASSERT_EQ(QApplication::focusWidget(), tree);
            QTreeWidgetItem *item = tree->currentItem();
            ASSERT_TRUE(RealX::keys({QStringLiteral("Down")}));
            ASSERT_TRUE(waitFor([&] { return tree->currentItem() && tree->currentItem() != item; }));
            QTest::qWait(20);
            EXPECT_TRUE(reader.lastFocus().startsWith(tree->currentItem()->text(0)))
                << "heard \"" << reader.lastFocus().toStdString() << "\" on \""
                << tree->currentItem()->text(0).toStdString() << "\"";
        }
        closeEditors(*f);
    }
}

}  // namespace
}  // namespace apptest
