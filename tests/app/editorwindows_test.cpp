// The main window with the real editor windows over copies of the bundled
// samples: the move keys, and ending the program with edits pending. The
// questions are answered in the real message box.
#include "editorwindows.h"

#include "controls/ecrnameedit.h"

namespace apptest {
namespace {

TEST_F(EditorWindows, CtrlHomeAndCtrlEndMoveTheGridOfThePluAndClerkWindows)
{
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromTree(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    QAbstractItemView *pluGrid = plu->DataGrid();
    ASSERT_NE(pluGrid, nullptr);
    const int pluRows = pluGrid->model()->rowCount();
    ASSERT_GT(pluRows, 3);

    clickCell(pluGrid, 2);
    ASSERT_EQ(pluGrid->currentIndex().row(), 2);
    QTest::keyClick(pluGrid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(pluGrid->currentIndex().row(), pluRows - 1);
    QTest::keyClick(pluGrid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(pluGrid->currentIndex().row(), 0);

    // With the focus on the tree the keys move the active window's grid.
    f->editMenuTree()->setFocus();
    QTest::keyClick(f->editMenuTree(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(pluGrid->currentIndex().row(), pluRows - 1);
    QTest::keyClick(f->editMenuTree(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(pluGrid->currentIndex().row(), 0);

    job::EditorBase *clerk = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);
    ASSERT_NE(clerk, plu);
    QAbstractItemView *clerkGrid = clerk->DataGrid();
    ASSERT_NE(clerkGrid, nullptr);
    const int clerkRows = clerkGrid->model()->rowCount();
    ASSERT_GT(clerkRows, 3);
    clickCell(clerkGrid, 1);
    QTest::keyClick(clerkGrid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(clerkGrid->currentIndex().row(), clerkRows - 1);
    QTest::keyClick(clerkGrid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(clerkGrid->currentIndex().row(), 0);
    f->editMenuTree()->setFocus();
    QTest::keyClick(f->editMenuTree(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(clerkGrid->currentIndex().row(), clerkRows - 1);

    // The other move keys go on as they did: one row down, one up.
    clickCell(clerkGrid, 2);
    QTest::keyClick(clerkGrid, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(clerkGrid->currentIndex().row(), 3);
    QTest::keyClick(clerkGrid, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(clerkGrid->currentIndex().row(), 2);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->jobs()->JobOpen());
}

// Types over the first clerk's name with key events; the name field.
controls::TEcrNameEdit *renameFirstClerk(job::EditorBase *clerk, const QString &name)
{
    auto *edit = clerk->findChild<controls::TEcrNameEdit *>(QStringLiteral("ClkNameEdt"));
    if (!edit)
        return nullptr;
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, name);
    return edit;
}

TEST_F(EditorWindows, ExitAnsweredCancelKeepsTheProgramTheJobAndTheEdit)
{
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string before = readFile(QStringLiteral("S.EDF"));
    job::EditorBase *clerk = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);
    controls::TEcrNameEdit *edit = renameFirstClerk(clerk, QStringLiteral("ANNA"));
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->text(), QStringLiteral("ANNA"));

    BoxAnswers cancel({QMessageBox::Cancel});
    f->action(QStringLiteral("AFile_Exit"))->trigger();
    ASSERT_TRUE(cancel.done());
    EXPECT_EQ(cancel.texts, QStringList{QStringLiteral("Save changes to \"S.EDF\" ?")});
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->jobs()->JobOpen());
    ASSERT_EQ(f->jobs()->EditorWindows().size(), 1);
    EXPECT_EQ(f->jobs()->EditorWindows().front(), clerk);
    EXPECT_EQ(edit->text(), QStringLiteral("ANNA"));
    EXPECT_EQ(readFile(QStringLiteral("S.EDF")), before);

    // The window manager's close button takes the same way.
    BoxAnswers again({QMessageBox::Cancel});
    f->close();
    ASSERT_TRUE(again.done());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("ANNA"));
}

TEST_F(EditorWindows, ExitAnsweredYesOrNoEndsTheProgram)
{
    for (const QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        QFile::remove(path(QStringLiteral("S.EDF")));
        QFile::remove(path(QStringLiteral("S.mod")));
        QFile::remove(path(QStringLiteral("S.sed")));
        orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("S.EDF"));
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const std::string before = readFile(QStringLiteral("S.EDF"));
        ASSERT_NE(renameFirstClerk(openFromMenu(*f, "AEdit_Clerk"), QStringLiteral("ANNA")), nullptr);
        BoxAnswers boxes({answer});
        f->action(QStringLiteral("AFile_Exit"))->trigger();
        ASSERT_TRUE(boxes.done());
        EXPECT_FALSE(f->isVisible());
        EXPECT_FALSE(orvik::jobState().JobOpen);
        const std::string after = readFile(QStringLiteral("S.EDF"));
        if (answer == QMessageBox::Yes) {
            EXPECT_NE(after.find("ANNA"), std::string::npos);
        } else {
            EXPECT_EQ(after, before);
            EXPECT_FALSE(QFile::exists(path(QStringLiteral("S.mod"))));
        }
        closeForm();
    }
}

} // namespace
} // namespace apptest
