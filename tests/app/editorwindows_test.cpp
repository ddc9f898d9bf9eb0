// The main window with the real editor windows over copies of the bundled
// samples: the move keys, and ending the program with edits pending. The
// questions are answered in the real message box.
#include "appfixture.h"

#include "app/core/jobstate.h"
#include "app/job/editorbase.h"
#include "app/job/jobcontroller.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "editors/editors.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <deque>
#include <memory>

namespace apptest {
namespace {

using common::ui::DialogService;

// Clicks the buttons given, one per message box, in the boxes as they come up.
class BoxAnswers {
public:
    explicit BoxAnswers(std::deque<QMessageBox::StandardButton> buttons) : buttons_(std::move(buttons))
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    QStringList texts;  // the texts of the boxes answered
    bool done() const { return buttons_.empty(); }

private:
    void tick()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || buttons_.empty() || !box->isVisible())
            return;
        QAbstractButton *b = box->button(buttons_.front());
        if (!b)
            return;
        buttons_.pop_front();
        texts << box->text();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    std::deque<QMessageBox::StandardButton> buttons_;
    QTimer timer_;
};

class EditorWindows : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        editors::RegisterEditors();
        DialogService::setScripted(false);   // the real message boxes
    }
    void TearDown() override
    {
        // Whatever is still open ends without saving.
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        DialogService::setScripted(true);
        AppFixture::TearDown();
    }

    // A copy of the bundled sample named name, open in a shown, active main window.
    orvik::TMainForm *openSample(const char *sample, const QString &name)
    {
        const QString src = QStringLiteral(ORVIK_BIN_DIR "/InitData/") + QLatin1String(sample);
        if (!QFileInfo::exists(src))
            return nullptr;
        EXPECT_TRUE(QFile::copy(src, path(name)));
        QFile::setPermissions(path(name), QFile::ReadOwner | QFile::WriteOwner);
        orvik::TMainForm &f = startForm();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        EXPECT_EQ(f.jobs()->OpenJob(path(name)), 0);
        return &f;
    }
    // Double-clicks the editor tree's entry of the template.
    job::EditorBase *openFromTree(orvik::TMainForm &f, const char *templ)
    {
        QTreeWidget *tree = f.editMenuTree();
        QTreeWidgetItem *hit = nullptr;
        std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *n) {
            // An entry node carries its TActionA one role past Qt::UserRole.
            auto *e = n->data(0, Qt::UserRole + 1).value<job::TActionA *>();
            if (!hit && e && e->SrcName == QLatin1String(templ))
                hit = n;
            for (int i = 0; i < n->childCount(); ++i)
                walk(n->child(i));
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i));
        EXPECT_NE(hit, nullptr) << templ;
        if (!hit)
            return nullptr;
        for (QTreeWidgetItem *p = hit->parent(); p; p = p->parent())
            p->setExpanded(true);
        tree->scrollToItem(hit);
        const QPoint at = tree->visualItemRect(hit).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        return activeEditor(f);
    }
    // Triggers the Edit menu's entry of the template.
    job::EditorBase *openFromMenu(orvik::TMainForm &f, const char *templ)
    {
        for (QAction *a : f.menu(QStringLiteral("Menu_Edit"))->actions())
            if (auto *e = qobject_cast<job::TActionA *>(a); e && e->SrcName == QLatin1String(templ)) {
                e->trigger();
                return activeEditor(f);
            }
        ADD_FAILURE() << templ << " not in the Edit menu";
        return nullptr;
    }
    static job::EditorBase *activeEditor(orvik::TMainForm &f)
    {
        QApplication::processEvents();
        QMdiSubWindow *s = f.findChild<QMdiArea *>()->activeSubWindow();
        return s ? qobject_cast<job::EditorBase *>(s->widget()) : nullptr;
    }
    // Clicks the row's first cell that shows.
    static void clickCell(QAbstractItemView *grid, int row)
    {
        QModelIndex at;
        for (int col = 0; col < grid->model()->columnCount() && !at.isValid(); ++col)
            if (!grid->visualRect(grid->model()->index(row, col)).isEmpty())
                at = grid->model()->index(row, col);
        ASSERT_TRUE(at.isValid());
        grid->scrollTo(at);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
    }
};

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
