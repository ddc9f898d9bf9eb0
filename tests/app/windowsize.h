// A main window with the real editor windows over a copy of a bundled sample,
// on a 1600 x 1000 screen, and the ways a user opens and closes its windows.
#pragma once

#include "appfixture.h"
#include "editentry.h"

#include "../common/windowcheck.h"

#include "app/job/editorbase.h"
#include "app/job/jobcontroller.h"
#include "editors/editors.h"
#include "editors/keyboard/keyform.h"
#include "editors/keyboard/keyimageform.h"
#include "controls/gridbase.h"
#include "controls/labelbuddies.h"
#include "controls/stringgridex.h"
#include "common/ui/dialogservice.h"
#include "app/dialogs/plulistform.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QGuiApplication>
#include <QTimer>
#include <QScreen>
#include <QRegion>
#include <QTreeWidget>

#include <functional>

namespace apptest {

// The key sheet's frame and its editor's, both MDI children.
struct SheetAndEditor {
    keyboard::TEditKeyForm *editor = nullptr;
    QMdiSubWindow *editorSub = nullptr;
    QMdiSubWindow *sheetSub = nullptr;
};

inline SheetAndEditor openKeyboard(orvik::TMainForm &f, const char *templ)
{
    SheetAndEditor k;
    openFromEditMenu(f, templ);
    QTest::qWait(20);
    k.editor = f.mdiArea()->findChild<keyboard::TEditKeyForm *>();
    if (!k.editor)
        return k;
    k.editorSub = qobject_cast<QMdiSubWindow *>(k.editor->parentWidget());
    if (keyboard::TEditKeyImageForm *image = k.editor->EditKeyImageForm())
        k.sheetSub = qobject_cast<QMdiSubWindow *>(image->parentWidget());
    return k;
}

// The child of w of the given object name and type; null when none.
template <typename T>
T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

// Tab (or Shift+Tab) until the focus is on target; false when it never is.
inline bool tabTo(QWidget *target, bool back = false)
{
    for (int i = 0; i < 40; ++i) {
        if (QApplication::focusWidget() == target)
            return true;
        QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::processEvents();
    }
    return QApplication::focusWidget() == target;
}

// The program's help pages, copied into the folder target (the program folder's HELP/orvik).
inline void copyHelpPages(const QString &target)
{
    QDir().mkpath(target);
    for (const QFileInfo &file : QDir(QStringLiteral(ORVIK_SOURCE_DIR "/data/help")).entryInfoList(QDir::Files))
        QFile::copy(file.filePath(), target + QLatin1Char('/') + file.fileName());
}

// The button of w that shows the caption (whichever letter it underlines); null when none.
inline QAbstractButton *buttonShowing(QWidget *w, QLatin1String caption)
{
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        if (controls::ShownCaption(b->text()) == caption)
            return b;
    return nullptr;
}

class WindowFixture : public AppFixture {
protected:
    WindowFixture() { screen_ = QSize(1600, 1000); }
    void SetUp() override
    {
        AppFixture::SetUp();
        if (!IsSkipped())
            editors::RegisterEditors();
    }

    // The folder of the job copy.
    QString jobFolder() const { return path(QStringLiteral("job")); }

    // A copy of the bundled sample, open in a new, shown and active main window.
    orvik::TMainForm *openSample(const char *sample)
    {
        const QString src = QStringLiteral(ORVIK_BIN_DIR "/InitData/") + QLatin1String(sample);
        if (!QFileInfo::exists(src))
            return nullptr;
        QDir(jobFolder()).removeRecursively();
        QDir().mkpath(jobFolder());
        const QString job = jobFolder() + QLatin1Char('/') + QLatin1String(sample);
        EXPECT_TRUE(QFile::copy(src, job));
        QFile::setPermissions(job, QFile::ReadOwner | QFile::WriteOwner);
        orvik::TMainForm &f = startForm();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        EXPECT_EQ(f.jobs()->OpenJob(job), 0);
        return &f;
    }

    // A new main window over a copy of the sample (f, null when the sample is
    // missing) with its flat key layout open.
    SheetAndEditor reopenWithFlatKeyboard(const char *sample, orvik::TMainForm *&f)
    {
        closeForm();
        f = openSample(sample);
        return f ? openKeyboard(*f, "AEdit_FlatKey") : SheetAndEditor{};
    }

    static job::EditorBase *activeEditor(orvik::TMainForm &f) { return apptest::activeEditor(f); }
    static job::EditorBase *openFromMenu(orvik::TMainForm &f, const char *templ) { return openFromEditMenu(f, templ); }

    // Opens the entry as a user does (see openEditEntry).
    static void openEntry(orvik::TMainForm &f, job::TActionA *e)
    {
        openEditEntry(f, e);
        QApplication::processEvents();
    }

    // Closes every editor window through its frame's close (a key-image window
    // goes with its editor); the windows left open.
    static int closeEditors(orvik::TMainForm &f)
    {
        QMdiArea *area = f.mdiArea();
        for (int round = 0; round < 8 && !area->subWindowList().isEmpty(); ++round) {
            for (QMdiSubWindow *s : area->subWindowList()) {
                auto *ed = qobject_cast<job::EditorBase *>(s->widget());
                if (ed && !ed->ImageOwner() && ed->ClassName() != QLatin1String("TEditKeyImageForm")) {
                    s->close();
                    break;
                }
            }
            QApplication::processEvents();
        }
        // What the event loop does once the close has returned to it: the closed
        // windows go (otherwise every later Tab walks their widgets too).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return int(area->subWindowList().size());
    }
};

// The PLU import's column matching dialog, opened by the PLU window's Import
// button for a file of 45 headings (46 fields and headings, 1,020 pixels by
// its rows), stays on the screen with its frame and its lists scroll; Cancel
// closes it. Under a window manager the frame is the one it drew (the dialog
// is checked once the frame is there); without one there is none.
inline void matchingDialogFitsTheScreen(orvik::TMainForm &f, const QString &file)
{
    std::string csv = "PLU Code";
    for (int i = 2; i <= 45; ++i)
        csv += ",Heading " + std::to_string(i);
    csv += "\r\n10";
    for (int i = 2; i <= 45; ++i)
        csv += ",1";
    csv += "\r\n";
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(csv.data(), qint64(csv.size()));
    }
    job::EditorBase *e = apptest::activeEditor(f);
    ASSERT_NE(e, nullptr);
    auto *import = e->findChild<QAbstractButton *>(QStringLiteral("ImportBtn"));
    ASSERT_NE(import, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    bool shown = false;
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<orvik::TEditPluListForm *>(top); d && d->isVisible()) {
                shown = true;
                QTest::qWait(20);
                if (QGuiApplication::platformName() == QLatin1String("xcb")) {
                    for (int i = 0; i < 200 && (d->frameGeometry() == d->geometry() || !d->isActiveWindow()); ++i)
                        QTest::qWait(10);
                    EXPECT_NE(d->frameGeometry(), d->geometry()) << "the window manager framed the dialog";
                    QTest::qWait(100);
                }
                EXPECT_TRUE(screen.contains(d->frameGeometry())) << d->frameGeometry().y() << " + " << d->frameGeometry().height() << " on " << screen.height();
                EXPECT_GE(d->height(), std::min(600, screen.height()));
                controls::TCustomStringGrid *fields = d->PluDataGrid();
                EXPECT_GE(std::max(fields->RowCount(), d->TitleGrid()->RowCount()), 45);
                // Every field is reached by keys and scrolled into view (a
                // screen reader's bridge, when one listens, hands the keys on
                // in their turn).
                fields->setFocus();
                for (int r = 0; r < fields->RowCount(); ++r)
                    QTest::keyClick(fields, Qt::Key_Down);
                EXPECT_TRUE(QTest::qWaitFor([&] { return fields->Row() == fields->RowCount() - 1; }, 5000));
                QTest::qWait(10);
                EXPECT_EQ(fields->Row(), fields->RowCount() - 1);
                const QRect last = fields->CellRect(1, fields->RowCount() - 1), view = fields->viewport()->geometry();
                EXPECT_TRUE(last.top() >= view.top() && last.bottom() <= view.bottom()) << last.y() << " in " << view.y() << "+" << view.height();
                QTest::mouseClick(d->findChild<QAbstractButton *>(QStringLiteral("CancelBtn")), Qt::LeftButton);
                return;
            }
    });
    common::ui::DialogService::queueFileName(file);
    QTest::mouseClick(import, Qt::LeftButton);
    EXPECT_TRUE(shown);
}


// The editor windows opened through their Edit menu entries over sample copies.
class EditorWindowSize : public WindowFixture {
protected:
    // The column matching dialog of both PLU windows, on copies of 203 and 101.
    void matchingDialogsFitTheScreen();
    // The key layout windows of every sample: every control reached inside the workspace.
    void keyLayoutsReachable();
    // The large-register PLU windows: the pane and the list filter inside the
    // panel; roomy: the screen has room for the window's designed size.
    void largePluPanesFit(bool roomy);
    // Options > PLU Column Setting: on the screen, each list as wide as its columns.
    void columnSettingFitsTheScreen();
};

// A laptop's screen, 1366 x 768.
class LaptopWindowSize : public EditorWindowSize {
protected:
    LaptopWindowSize() { screen_ = QSize(1366, 768); }
};

// Tab through the window from the control with the focus, once round: each
// control that takes the focus must be shown whole inside the workspace (its
// scroll area scrolled to it), with its label. Tab walks a grid's cells before
// it leaves the grid: the round ends where it began, after a control other
// than the first. The faults, one line each, no repeats.
inline QStringList focusedControlsCutOff(QMdiArea &area, QMdiSubWindow *sub)
{
    QStringList faults;
    area.setActiveSubWindow(sub);
    QWidget *first = nullptr;
    bool left = false;
    for (int i = 0; i < 400; ++i) {
        QWidget *fw = QApplication::focusWidget();
        if (!fw || !sub->widget()->isAncestorOf(fw) || (left && fw == first))
            break;
        if (!first)
            first = fw;
        left = left || fw != first;
        QTest::qWait(1);
        const QString fault = testing_support::reachedOutOfView(fw, area.viewport());
        if (!fault.isEmpty() && !faults.contains(fault + QStringLiteral(" with the focus")))
            faults << fault + QStringLiteral(" with the focus");
        QTest::keyClick(fw, Qt::Key_Tab);
    }
    return faults;
}

// The part of w (a control of the MDI child sub) that shows: inside the
// area's viewport and under no window in front of sub. In the viewport's
// coordinates.
inline QRegion shownPart(QMdiArea &area, QMdiSubWindow *sub, QWidget *w)
{
    QRegion shown = QRegion(QRect(w->mapTo(area.viewport(), QPoint(0, 0)), w->size())) & area.viewport()->rect();
    const QList<QMdiSubWindow *> order = area.subWindowList(QMdiArea::StackingOrder);
    for (qsizetype i = order.indexOf(sub) + 1; i < order.size(); ++i)
        if (order[i]->isVisible())
            shown -= order[i]->geometry();
    return shown;
}

// The pixels of a region.
inline qint64 pixels(const QRegion &r)
{
    qint64 n = 0;
    for (const QRect &part : r)
        n += qint64(part.width()) * part.height();
    return n;
}

// The Window menu's entry chosen with a click, as a user does.
inline void chooseFromWindowMenu(orvik::TMainForm &f, const char *name)
{
    QMenu *menu = f.menu(QStringLiteral("Menu_Window"));
    menu->popup(f.mapToGlobal(QPoint(20, 20)));
    QTest::qWait(20);
    QAction *a = f.action(QString::fromLatin1(name));
    ASSERT_TRUE(menu->actions().contains(a)) << name;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    QTest::qWait(50);
    EXPECT_FALSE(menu->isVisible());
}

}  // namespace apptest
