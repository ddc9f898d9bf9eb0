// The keyboard and the mouse wheel where a window gave them to the wrong
// place: the focus after Save As, the wheel over a scrolled panel's list
// box, and the menu letters beside the character-key mode's boxes.
// The keyboard core first: its names are Qt's keywords.
#include "editors/keyboard/core/keyboardjob.h"

#include "editorwindows.h"
#include "gridinput.h"
#include "windowsize.h"

#include "common/ui/dialogservice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

#include <functional>

namespace apptest {
namespace {

class EditorKeys : public WindowFixture {};

// An event filter or handler looks at an event's type before it takes the
// event for one of a kind; an event of a type none of them knows, sent to
// every widget of every editor window of a classic and a large sample,
// passes them all untouched (the sanitizer build stops at a cast that comes
// first).
TEST_F(EditorKeys, EveryWidgetOfEveryWindowTakesAnEventOfATypeNoHandlerKnows)
{
    static const auto unknown = QEvent::Type(QEvent::registerEventType());
    for (const char *sample : {"ORV101.EDF", "ORVK203.EDF"}) {
        SCOPED_TRACE(sample);
        orvik::TMainForm *f = openSample(sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        int widgets = 0;
        for (job::TActionA *e : f->jobs()->Entries()) {
            if (!e->isEnabled())
                continue;
            openEntry(*f, e);
            for (QMdiSubWindow *s : f->mdiArea()->subWindowList()) {
                QList<QWidget *> all = s->findChildren<QWidget *>();
                all.prepend(s);
                for (const QPointer<QWidget> w : all) {
                    if (!w)
                        continue;
                    QEvent event(unknown);
                    QCoreApplication::sendEvent(w, &event);
                    ++widgets;
                }
            }
            closeEditors(*f);
        }
        EXPECT_GT(widgets, 1000);
    }
}

// Save As with an editor open and its grid holding the keyboard: the copy
// is saved and the keyboard is in the main window again: on the grid of the
// copy's Clerk window where it is open, else on the Edit tree (nothing had
// it until Tab).
TEST_F(EditorKeys, SaveAsLeavesTheKeyboardInTheWindow)
{
    orvik::TMainForm *f = openSample("ORVK220.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *clerk = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);
    const QString kind = clerk->ClassName();
    clerk->DataGrid()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), clerk->DataGrid());
    common::ui::DialogService::queueFileName(jobFolder() + QStringLiteral("/COPY.EDF"));
    f->action(QStringLiteral("AFile_SaveAs"))->trigger();
    QTest::qWait(20);
    ASSERT_TRUE(f->windowTitle().contains(QStringLiteral("COPY.EDF"))) << f->windowTitle().toStdString();
    QWidget *focus = QApplication::focusWidget();
    job::EditorBase *active = activeEditor(*f);
    if (active && active->ClassName() == kind)
        EXPECT_EQ(focus, active->DataGrid());
    else
        EXPECT_EQ(focus, f->editMenuTree()) << (focus ? focus->metaObject()->className() : "nothing");
    closeEditors(*f);
}

// File Open, File New and a recent file, each from the Clerk window with the
// keyboard on its grid: the old job's windows go with it, the Edit tree of
// the new job has the keyboard in the active main window, and Down moves its
// item at once.
TEST_F(EditorKeys, OpenNewAndARecentFileGiveTheKeyboardToTheEditTree)
{
    orvik::TMainForm *f = openSample("ORV150.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const QString other = jobFolder() + QStringLiteral("/OTHER.EDF");
    ASSERT_TRUE(QFile::copy(jobFolder() + QStringLiteral("/ORV150.EDF"), other));
    const std::vector<JobChangeCommand> cases =
        jobChangeCommands(*f, other, jobFolder() + QStringLiteral("/NEW.EDF"), QStringLiteral("ORV-150"),
                          [&] { f->action(QStringLiteral("AFile_Open"))->trigger(); });
    for (const JobChangeCommand &c : cases) {
        SCOPED_TRACE(c.what);
        job::EditorBase *clerk = openFromMenu(*f, "AEdit_Clerk");
        ASSERT_NE(clerk, nullptr);
        clerk->DataGrid()->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), clerk->DataGrid());
        const QString kind = clerk->ClassName();
        const QString title = f->windowTitle();
        c.act();
        QTest::qWait(50);
        ASSERT_NE(f->windowTitle().toStdString(), title.toStdString());
        // The job's own Clerk window, where the job brings it back, else the tree.
        QTreeWidget *tree = f->editMenuTree();
        QWidget *focus = QApplication::focusWidget();
        job::EditorBase *active = activeEditor(*f);
        EXPECT_TRUE(f->isActiveWindow());
        if (active && active->ClassName() == kind && focus == active->DataGrid()) {
            const int row = active->DataGrid()->currentIndex().row();
            pressKey(Qt::Key_Down);
            EXPECT_NE(active->DataGrid()->currentIndex().row(), row);
        } else {
            EXPECT_EQ(focus, tree) << (focus ? focus->metaObject()->className() : "nothing");
            QTreeWidgetItem *item = tree->currentItem();
            pressKey(Qt::Key_Down);
            EXPECT_NE(tree->currentItem(), item);
        }
        closeEditors(*f);
    }
}

// A wheel turn over the PLU box of the large register's flat keyboard (its
// PLU page with menu levels, the window smaller than its controls): the
// panel scrolls and the key keeps its PLU; once the box has the keyboard
// the wheel changes it.
TEST_F(EditorKeys, TheWheelScrollsThePanelPastAListBox)
{
    orvik::TMainForm *f = openSample("ORVK220.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.editor, nullptr);
    auto *types = k.editor->findChild<QListWidget *>(QStringLiteral("KeyTypeList"));
    ASSERT_NE(types, nullptr);
    types->setCurrentRow(1);   // the hard PLU keys: their PLU page shows
    QApplication::processEvents();
    auto *plu = k.editor->findChild<QComboBox *>(QStringLiteral("PluNoCb"));
    auto *scroll = k.editor->findChild<QScrollArea *>(QStringLiteral("WorkspaceScroll"));
    ASSERT_TRUE(plu && scroll);
    ASSERT_TRUE(plu->isVisible());
    ASSERT_GT(plu->count(), 2);
    k.editorSub->resize(k.editorSub->width(), 300);
    QApplication::processEvents();
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    scroll->ensureWidgetVisible(plu);
    QApplication::processEvents();
    k.editor->findChild<QWidget *>(QStringLiteral("KeyNameGrid"))->setFocus();
    const int index = plu->currentIndex();
    const int scrolled = bar->value();
    auto turn = [&](int steps) {
        const QPointF at(plu->width() / 2.0, plu->height() / 2.0);
        QWheelEvent wheel(at, plu->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(plu, &wheel);
        QApplication::processEvents();
    };
    turn(1);
    EXPECT_EQ(plu->currentIndex(), index);
    EXPECT_NE(bar->value(), scrolled);
    plu->setFocus();
    turn(1);
    EXPECT_NE(plu->currentIndex(), index);
    common::ui::DialogService::queueButton(QMessageBox::No);
    closeEditors(*f);
}

// The classic flat keyboard's character-key mode: Alt+F and Alt+E open the
// File and Edit menus (they went to the Print(F) and Print(E) boxes).
TEST_F(EditorKeys, TheCharacterKeyModeLeavesAltFAndAltEToTheMenus)
{
    orvik::TMainForm *f = openSample("ORV101.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.editor, nullptr);
    k.editor->SetEditMode(2);
    QApplication::processEvents();
    ASSERT_EQ(k.editor->EditMode(), 2);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && k.editor->isAncestorOf(focus));
    for (const auto &[key, menu] : {std::pair{Qt::Key_F, "Menu_File"}, std::pair{Qt::Key_E, "Menu_Edit"}}) {
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        QApplication::processEvents();
        QWidget *popup = QApplication::activePopupWidget();
        EXPECT_TRUE(popup && popup->objectName() == QLatin1String(menu))
            << menu << ": " << (popup ? popup->objectName().toStdString() : std::string("no menu"));
        if (popup) {
            QTest::keyClick(popup, Qt::Key_Escape);
            QApplication::processEvents();
        }
        f->menuBar()->setActiveAction(nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    for (QCheckBox *box : k.editor->findChildren<QCheckBox *>())
        if (box->objectName() == QLatin1String("ChkBxUp") || box->objectName() == QLatin1String("ChkBxLow")) {
            EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
        }
    closeEditors(*f);
}

}  // namespace
}  // namespace apptest
