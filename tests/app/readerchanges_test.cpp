// What a screen reader that keeps the names it read hears after a change:
// the key sheet's key given a function, the key-name list filled with
// another key type's names, the help window showing another page. The
// reader visited each before the change; afterwards it hears what the
// screen shows.
// The keyboard core first: its names are Qt's keywords.
#include "editors/keyboard/core/keyboardjob.h"

#include "windowsize.h"
#include "screenreader.h"

#include "app/helpform.h"
#include "controls/stringgridex.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QTest>

namespace apptest {
namespace {

class ReaderChanges : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped())
            return;
        copyHelpPages(path(QStringLiteral("HELP/orvik")));
    }
};

// Ctrl+Tab until the window is the active one.
bool ctrlTabTo(orvik::TMainForm &f, QMdiSubWindow *sub)
{
    for (int i = 0; i < 6 && f.mdiArea()->activeSubWindow() != sub; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QTest::qWait(10);
    }
    return f.mdiArea()->activeSubWindow() == sub;
}

// The large register's key sheet: the reader hears a key with no function,
// the key is chosen with Return and given a hard PLU key by keys in the
// editor; back on the sheet the key is heard with its new function (it was
// heard as "no function" still).
TEST_F(ReaderChanges, AKeyGivenAFunctionIsHeardWithIt)
{
    orvik::TMainForm *f = openSample("ORVK220.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.sheetSub, nullptr);
    keyboard::TEditKeyForm &editor = *k.editor;
    QWidget *canvas = editor.EditKeyImageForm()->KeyCav();
    QTest::qWait(20);
    CachingReader reader;
    ASSERT_TRUE(ctrlTabTo(*f, k.sheetSub));
    ASSERT_EQ(QApplication::focusWidget(), canvas);
    const QString none = editor.KeyFunctionName(0);
    // Right along the row, then down, to a key with no function.
    for (int step = 0; step < 60 && !reader.lastFocus().contains(none); ++step) {
        QTest::keyClick(canvas, step % 12 == 11 ? Qt::Key_Down : Qt::Key_Right);
        QTest::qWait(1);
    }
    ASSERT_TRUE(reader.lastFocus().contains(none)) << reader.lastFocus().toStdString();
    const QPoint key = editor.KeyImageCursor();
    QTest::keyClick(canvas, Qt::Key_Return);
    QTest::qWait(1);
    ASSERT_EQ(QPoint(editor.CurCol(), editor.CurRow()), key);

    // In the editor: the hard PLU keys' type, then the first of them.
    ASSERT_TRUE(ctrlTabTo(*f, k.editorSub));
    auto *types = child<QListWidget>(&editor, "KeyTypeList");
    auto *grid = child<controls::TStringGridEx>(&editor, "KeyNameGrid");
    ASSERT_TRUE(types && grid);
    grid->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tabTo(types, true));
    QTest::keyClick(types, Qt::Key_Down);
    ASSERT_TRUE(tabTo(grid, true));
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::qWait(1);
    ASSERT_NE(editor.Job().Sheet.at(key.x(), key.y()).KeyCode, 0);

    ASSERT_TRUE(ctrlTabTo(*f, k.sheetSub));
    QTest::qWait(1);
    ASSERT_EQ(editor.KeyImageCursor(), key);
    const QString shown = editor.KeyImageCellText(key.x(), key.y());
    EXPECT_FALSE(shown.contains(none));
    EXPECT_EQ(reader.lastFocus(), shown);
    closeEditors(*f);
}

// The key-name list: the reader hears a row, the key type list shows
// another type's names, and back in the list the row is heard with the name
// it shows (it was heard with the other type's name).
TEST_F(ReaderChanges, TheKeyNameListsRowsAreHeardWithTheNamesShown)
{
    orvik::TMainForm *f = openSample("ORVK220.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.editor, nullptr);
    auto *types = child<QListWidget>(k.editor, "KeyTypeList");
    auto *grid = child<controls::TStringGridEx>(k.editor, "KeyNameGrid");
    ASSERT_TRUE(types && grid);
    QTest::qWait(20);
    CachingReader reader;
    grid->setFocus(Qt::TabFocusReason);
    QTest::qWait(1);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    auto toRow = [&](int row) {
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        for (int r = 1; r < row; ++r)
            QTest::keyClick(grid, Qt::Key_Down);
        QTest::qWait(1);
    };
    // The reader visits a row, then every other key type's list shows there.
    auto rowCell = [&] {
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
        return QAccessible::uniqueId(table->tableInterface()->cellAt(3, 0));
    };
    toRow(4);
    ASSERT_TRUE(reader.lastFocus().startsWith(grid->currentIndex().data().toString()));
    int kept = 0;
    for (int type = types->currentRow() + 1; type < types->count(); ++type) {
        const QAccessible::Id was = rowCell();
        ASSERT_TRUE(tabTo(types, true));
        QTest::keyClick(types, Qt::Key_Down);
        QTest::qWait(1);
        ASSERT_EQ(types->currentRow(), type);
        ASSERT_TRUE(tabTo(grid));
        toRow(4);
        kept += rowCell() == was;
        const QString shown = grid->currentIndex().data().toString();
        EXPECT_TRUE(reader.lastFocus().startsWith(shown))
            << "type " << type << ": heard " << reader.lastFocus().toStdString() << " for " << shown.toStdString();
    }
    // The row stayed the same object for the reader at least once.
    EXPECT_GT(kept, 0);
    closeEditors(*f);
}

// F1 in the Clerk window shows its page, the reader reads the help window;
// F1 in the keyboard editor shows the editor's page, and the reader hears
// the help window's new title (it heard the Clerk page's).
TEST_F(ReaderChanges, TheHelpWindowIsHeardWithItsPagesTitle)
{
    orvik::TMainForm *f = openSample("ORVK220.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *clerk = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);
    CachingReader reader;
    clerk->DataGrid()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), clerk->DataGrid());
    QTest::keyClick(clerk->DataGrid(), Qt::Key_F1);
    orvik::THelpForm *help = f->helpForm();
    ASSERT_NE(help, nullptr);
    QTest::qWait(1);
    const QString first = help->windowTitle();
    EXPECT_EQ(reader.say(help), first);
    // Back to the main window, as by a click on it.
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.editor, nullptr);
    auto *types = child<QListWidget>(k.editor, "KeyTypeList");
    ASSERT_NE(types, nullptr);
    f->mdiArea()->setActiveSubWindow(k.editorSub);
    types->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), types);
    QTest::keyClick(types, Qt::Key_F1);
    QTest::qWait(1);
    ASSERT_NE(help->windowTitle(), first);
    EXPECT_EQ(reader.say(help), help->windowTitle());
    closeEditors(*f);
}

class ReaderChangesOnALaptop : public ReaderChanges {
protected:
    ReaderChangesOnALaptop() { screen_ = QSize(1024, 768); }
};

// At 1024 x 768, where the key sheet lies over the large register's editor:
// Ctrl+Tab to the sheet and back is heard once each way, as the key and as
// the editor's control (it was heard two or three times).
TEST_F(ReaderChangesOnALaptop, SwitchingToAndFromTheKeySheetIsHeardOnce)
{
    orvik::TMainForm *f = openSample("ORVK220.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.sheetSub, nullptr);
    QWidget *canvas = k.editor->EditKeyImageForm()->KeyCav();
    QTest::qWait(20);
    CachingReader reader;
    for (int round = 0; round < 2; ++round) {
        reader.takeFocusReports();
        ASSERT_TRUE(ctrlTabTo(*f, k.sheetSub));
        QTest::qWait(20);
        ASSERT_EQ(QApplication::focusWidget(), canvas);
        QStringList heard = reader.takeFocusReports();
        EXPECT_EQ(heard.size(), 1) << "to the sheet: " << heard.join(QStringLiteral(" | ")).toStdString();
        ASSERT_TRUE(ctrlTabTo(*f, k.editorSub));
        QTest::qWait(20);
        heard = reader.takeFocusReports();
        EXPECT_EQ(heard.size(), 1) << "to the editor: " << heard.join(QStringLiteral(" | ")).toStdString();
    }
    closeEditors(*f);
}

}  // namespace
}  // namespace apptest
