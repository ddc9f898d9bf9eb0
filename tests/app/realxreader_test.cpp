// A screen reader listening on the accessibility bus of a real X server with
// a window manager, while keys typed through the server switch a list to
// another page: every row of the list is heard by the name it shows; and
// after another job opens, the next key moves a control of the new job; a
// window whose grid a reader's client walked over the bus closes at once.
#include "editors/keyboard/core/keyboardjob.h"

#include "editorwindows.h"
#include "realxwindows.h"
#include "screenreader.h"

#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"
#include "controls/gridbase.h"
#include "tools/edfgen.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenuBar>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

namespace apptest {
namespace {

class RealXReader : public RealXWindows<> {
protected:
    // The objects a reader's client walks.
    static constexpr int kWalked = 8000;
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
    // The frame is active (as a reader's bus reports it too), the keyboard
    // is on a control of the job's that is not the menu bar, and one Down
    // moves that control: the grid of an editor window of the kind (the
    // window the job brings back), else the Edit tree. Then the reader hears
    // the item it moved to.
    static void oneDownMovesTheJobsControl(orvik::TMainForm *f, CachingReader &reader, const QString &kind)
    {
        ASSERT_TRUE(waitFor([&] { return f->isActiveWindow(); }, 4000))
            << "the frame is not active; popup "
            << (QApplication::activePopupWidget() ? QApplication::activePopupWidget()->metaObject()->className() : "none")
            << ", active window "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none")
            << ", focus window " << (QGuiApplication::focusWindow() ? "some" : "none");
        QAccessibleInterface *frame = QAccessible::queryAccessibleInterface(f);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->state().active) << "the frame is not ACTIVE on the bus";
        QTest::qWait(50);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        ASSERT_NE(focus, f->menuBar()) << "the menu bar holds the keyboard";
        EXPECT_EQ(f->menuBar()->activeAction(), nullptr);
        job::EditorBase *active = activeEditor(*f);
        if (active && active->ClassName() == kind && focus == active->DataGrid()) {
            QAbstractItemView *grid = active->DataGrid();
            const int row = grid->currentIndex().row();
            ASSERT_TRUE(RealX::keys({QStringLiteral("Down")}));
            ASSERT_TRUE(waitFor([&] { return grid->currentIndex().row() == row + 1; })) << "one Down did not move the grid";
            return;
        }
        QTreeWidget *tree = f->editMenuTree();
        ASSERT_EQ(focus, tree) << focus->metaObject()->className() << " " << focus->objectName().toStdString();
        QTreeWidgetItem *item = tree->currentItem();
        ASSERT_TRUE(RealX::keys({QStringLiteral("Down")}));
        ASSERT_TRUE(waitFor([&] { return tree->currentItem() && tree->currentItem() != item; }))
            << "one Down did not move the tree";
        QTest::qWait(20);
        EXPECT_TRUE(reader.lastFocus().startsWith(tree->currentItem()->text(0)))
            << "heard \"" << reader.lastFocus().toStdString() << "\" on \"" << tree->currentItem()->text(0).toStdString()
            << "\"";
    }
    // The Clerk window of the open job with the keyboard on its grid; its kind.
    static QString clerkGridHasTheKeyboard(orvik::TMainForm *f)
    {
        job::EditorBase *clerk = openFromMenu(*f, "AEdit_Clerk");
        if (!clerk)
            return {};
        f->activateWindow();
        if (!QTest::qWaitForWindowActive(f))
            return {};
        clerk->DataGrid()->setFocus(Qt::TabFocusReason);
        if (!waitFor([&] { return QApplication::focusWidget() == clerk->DataGrid(); }))
            return {};
        return clerk->ClassName();
    }
    // Ctrl+O, and the job's path typed into the file dialog with Return, as
    // a user opens a job; back once the main window shows the job. (The
    // dialog runs its own loop inside the key's handling: it is answered from
    // a timer, once it has the keyboard.)
    // A file dialog's completion list (a window of its own) on the screen.
    static bool completionListShown()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<QAbstractItemView *>(top) && top->isVisible() && top->windowType() == Qt::Popup)
                return true;
        return false;
    }
    // listed: whether the name box's completion list was up as Return was typed;
    // its list must be gone with the dialog.
    static bool openByTypedPath(orvik::TMainForm *f, const QString &path, bool *listed = nullptr)
    {
        const QString title = f->windowTitle();
        common::ui::DialogService::setScripted(false);
        bool typed = false, answered = false;
        QTimer answer;
        answer.setInterval(50);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *name = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
            if (answered || !name || !dialog->isActiveWindow() || QApplication::focusWidget() != name)
                return;
            answered = true;
            typed = RealX::type(path) && waitFor([&] { return name->text() == path; });
            if (listed)
                *listed = completionListShown();
            typed = typed && RealX::keys({QStringLiteral("Return")});
            if (!typed)
                dialog->reject();
        });
        answer.start();
        RealX::keys({QStringLiteral("ctrl+o")});
        waitFor([&] { return answered && !QApplication::activeModalWidget(); }, 10000);
        answer.stop();
        const bool opened = typed && waitFor([&] { return f->windowTitle() != title; }, 10000);
        common::ui::DialogService::setScripted(true);
        EXPECT_FALSE(completionListShown()) << "the file dialog's completion list stayed on the screen";
        return opened;
    }
    // A copy of the open sample's file alone (no window list beside it).
    QString jobCopy(const QString &sample, const QString &name) const
    {
        const QString copy = jobFolder() + QLatin1Char('/') + name;
        return QFile::copy(jobFolder() + QLatin1Char('/') + sample, copy) ? copy : QString();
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

// From the Clerk grid of a sample, File Open with the path of a job that has
// no window list typed into the file dialog; from the Clerk grid of a new job
// the same; and from the Clerk grid a recent file chosen by its digit
// (Alt+F, 2): each time the frame is active, the keyboard on the new job's
// control (not the menu bar) and the first Down moves it.
TEST_F(RealXReader, AfterATypedOpenOrARecentFilesDigitTheFrameIsActiveAndOneDownMoves)
{
    CachingReader reader;
    orvik::TMainForm *f = openSample("ORV150.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const QString first = jobCopy(QStringLiteral("ORV150.EDF"), QStringLiteral("FIRST.EDF"));
    const QString second = jobCopy(QStringLiteral("ORV150.EDF"), QStringLiteral("SECOND.EDF"));
    ASSERT_FALSE(first.isEmpty() || second.isEmpty());
    {
        SCOPED_TRACE("File Open typed, from a sample");
        const QString kind = clerkGridHasTheKeyboard(f);
        ASSERT_FALSE(kind.isEmpty());
        bool listed = false;
        ASSERT_TRUE(openByTypedPath(f, first, &listed));
        std::printf("the completion list was %s as Return was typed\n", listed ? "up" : "not up");
        oneDownMovesTheJobsControl(f, reader, kind);
    }
    {
        SCOPED_TRACE("File Open typed, from a new job");
        ModelAnswer answer(QStringLiteral("ORV-150"));
        common::ui::DialogService::queueFileName(jobFolder() + QStringLiteral("/NEW.EDF"));
        f->action(QStringLiteral("AFile_New"))->trigger();
        ASSERT_TRUE(answer.done());
        ASSERT_TRUE(f->windowTitle().contains(QStringLiteral("NEW"), Qt::CaseInsensitive));
        const QString kind = clerkGridHasTheKeyboard(f);
        ASSERT_FALSE(kind.isEmpty());
        ASSERT_TRUE(openByTypedPath(f, second));
        oneDownMovesTheJobsControl(f, reader, kind);
    }
    {
        SCOPED_TRACE("a recent file by its digit");
        const QString kind = clerkGridHasTheKeyboard(f);
        ASSERT_FALSE(kind.isEmpty());
        QAction *item = f->action(QStringLiteral("AFile_Item2"));
        ASSERT_TRUE(item && item->isVisible());
        const QString title = f->windowTitle();
        ASSERT_TRUE(RealX::keys({QStringLiteral("alt+f")}));
        ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        ASSERT_TRUE(RealX::keys({QStringLiteral("2")}));
        ASSERT_TRUE(waitFor([&] { return f->windowTitle() != title; }, 10000));
        oneDownMovesTheJobsControl(f, reader, kind);
    }
}

// The last editor window closed by Ctrl+F4, and by its Close button: the
// Edit tree takes the keyboard, the reader hears a focus naming its item,
// and Down moves the tree.
TEST_F(RealXReader, ClosingTheLastEditorWindowGivesTheKeyboardToTheTree)
{
    CachingReader reader;
    orvik::TMainForm *f = openSample("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    QTreeWidget *tree = f->editMenuTree();
    for (const char *how : {"Ctrl+F4", "its Close"}) {
        SCOPED_TRACE(how);
        const QString kind = clerkGridHasTheKeyboard(f);
        ASSERT_FALSE(kind.isEmpty());
        ASSERT_EQ(f->mdiArea()->subWindowList().size(), 1);
        reader.takeFocusReports();
        if (QLatin1String(how) == QLatin1String("Ctrl+F4")) {
            ASSERT_TRUE(RealX::keys({QStringLiteral("ctrl+F4")}));
        } else {
            auto *close = activeEditor(*f)->findChild<QAbstractButton *>(QStringLiteral("CloseBtn"));
            ASSERT_TRUE(close && close->isVisible());
            ASSERT_TRUE(RealX::click(close->mapToGlobal(close->rect().center())));
        }
        ASSERT_TRUE(waitFor([&] { return f->mdiArea()->subWindowList().isEmpty(); }));
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == tree; }))
            << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        ASSERT_NE(tree->currentItem(), nullptr);
        QTest::qWait(30);
        const QStringList heard = reader.takeFocusReports();
        EXPECT_TRUE(!heard.isEmpty() && heard.back().startsWith(tree->currentItem()->text(0)))
            << "heard \"" << heard.join(QStringLiteral("\", \"")).toStdString() << "\" on \""
            << tree->currentItem()->text(0).toStdString() << "\"";
        QTreeWidgetItem *item = tree->currentItem();
        ASSERT_TRUE(RealX::keys({QStringLiteral("Down")}));
        ASSERT_TRUE(waitFor([&] { return tree->currentItem() != item; })) << "Down did not move the tree";
    }
}

// A screen reader's client in a process of its own walks the program's
// objects depth-first over the bus while a job of 3,000 PLUs has a window of
// a large grid open, thousands of the grid's cells among them; then, where
// the grid takes a name, a PLU is renamed (Ctrl+Home, Right where the code
// is not fixed, F2, the name, Return) and Ctrl+O opens another job, Yes to save: the rename is saved,
// the window closes and the next job's title shows within seconds. The PLU
// windows of the large and the classic registers (47 and 17 columns: the
// grids wider than sixteen columns whose rows run to thousands).
TEST_F(RealXReader, AGridAReaderWalkedClosesAtOnceWhenTheNextJobOpens)
{
    struct Case {
        const char *sample;
        int model;
        const char *window;
        QStringList toName;       // the keys from the grid to its first PLU's name
        const char *nameColumn;   // that column's heading; null: nothing typed
        const char *savedLine;    // what the save writes for the first PLU
    };
    const Case cases[] = {
        {"ORVK210", 210, "AEdit_PLU", {"ctrl+Home", "Right"}, "PLU Name for KP", "9010:R00000000000010\tNITEM 1\tnWALKED\t"},
        {"ORV101", 101, "AEdit_PLU", {"ctrl+Home"}, "PLU Name", "9001:R000010\tNWALKED\t"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.sample) + " " + c.window);
        closeForm();
        orvik::TMainForm *f = openSample((std::string(c.sample) + ".EDF").c_str());
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        jobgen::EdfSpec spec;
        spec.paraPath = std::string(ORVIK_BIN_DIR "/para/") + c.sample + ".PAM";
        spec.model = c.model;
        spec.pluCount = 3000;
        const QString big = jobFolder() + QStringLiteral("/BIG.EDF");
        QFile::remove(big);
        ASSERT_GT(jobgen::GenerateEdf(big.toStdString(), spec), 0);
        ASSERT_EQ(f->jobs()->OpenJob(big), 0);
        job::EditorBase *w = openFromMenu(*f, c.window);
        ASSERT_NE(w, nullptr);
        QAbstractItemView *grid = w->DataGrid();
        ASSERT_NE(grid, nullptr);
        ASSERT_GE(grid->model()->rowCount(), 3000);
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        grid->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == grid; }));

        // The program answers the client from its event loop, as it runs for a user.
        QProcess walker;
        QEventLoop loop;
        QObject::connect(&walker, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        QElapsedTimer walking;
        walking.start();
        walker.start(QStringLiteral(READERWALK_PATH), {RealX::readerBusAddress(), QString::number(kWalked)});
        ASSERT_TRUE(walker.waitForStarted());
        loop.exec();
        ASSERT_EQ(walker.state(), QProcess::NotRunning) << "the walk did not end";
        const QString walked = QString::fromLocal8Bit(walker.readAllStandardOutput()).trimmed();
        std::printf("%s %s: the reader's client met %s in %lld ms\n", c.sample, c.window, qPrintable(walked),
                    walking.elapsed());
        const QRegularExpressionMatch met = QRegularExpression(QStringLiteral("(\\d+) cells")).match(walked);
        ASSERT_TRUE(met.hasMatch()) << walked.toStdString() << " " << walker.readAllStandardError().toStdString();
        EXPECT_GE(met.captured(1).toInt(), kWalked / 2) << "the walk met few of the grid's cells";

        if (c.nameColumn) {
            ASSERT_TRUE(RealX::keys(c.toName + QStringList{QStringLiteral("F2")}));
            auto editing = [&] {
                return QApplication::focusWidget() != grid && grid->isAncestorOf(QApplication::focusWidget());
            };
            ASSERT_TRUE(waitFor(editing)) << "F2 began no edit";
            const QModelIndex cell = grid->currentIndex();
            ASSERT_EQ(cell.row(), 0);
            ASSERT_EQ(grid->model()->headerData(cell.column(), Qt::Horizontal).toString(),
                      QLatin1String(c.nameColumn));
            ASSERT_TRUE(RealX::type(QStringLiteral("WALKED")));
            ASSERT_TRUE(RealX::keys({QStringLiteral("Return")}));
            ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == grid; }));
            ASSERT_EQ(cell.data().toString(), QStringLiteral("WALKED"));
            common::ui::DialogService::queueButton(QMessageBox::Yes);
        }

        const QString other = jobFolder() + QLatin1Char('/') + QLatin1String(c.sample) + QStringLiteral(".EDF");
        common::ui::DialogService::queueFileName(other);
        const QString title = f->windowTitle();
        QElapsedTimer closing;
        closing.start();
        ASSERT_TRUE(RealX::keys({QStringLiteral("ctrl+o")}));
        ASSERT_TRUE(waitFor([&] { return f->windowTitle() != title; }, 10000));
        const qint64 took = closing.elapsed();
        std::printf("%s %s: the next job's title showed %lld ms after Ctrl+O\n", c.sample, c.window, took);
        EXPECT_LT(took, 5000) << "the next job took " << took << " ms to open";
        EXPECT_TRUE(f->windowTitle().contains(QLatin1String(c.sample))) << f->windowTitle().toStdString();
        if (c.savedLine) {
            EXPECT_NE(readFile(QStringLiteral("job/BIG.EDF")).find(c.savedLine), std::string::npos)
                << "the renamed PLU was not saved";
        }
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace apptest
