// The sizes the windows open at on a 1600 x 1000 screen: the main window at its
// first start and from its stored placement, and the editor windows opened
// through their Edit menu entries over copies of the bundled samples.
// The keyboard core first: its names are Qt's keywords.
#include "editors/keyboard/core/keyboardjob.h"
#include "editors/keyboard/keysheetpainter.h"
#include "controls/stringgridex.h"

#include "windowsize.h"

#include "../common/windowcheck.h"

#include "app/job/editorbase.h"
#include "app/job/jobcontroller.h"
#include "editors/editors.h"
#include "editors/keyboard/keyform.h"
#include "editors/keyboard/keyimageform.h"
#include "editors/masters/customerform.h"
#include "app/dialogs/plulistform.h"
#include "common/ui/dialogservice.h"
#include "controls/gridbase.h"

#include <QPushButton>
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <QLabel>
#include <QApplication>
#include <QMdiArea>
#include <QScrollArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>

#include <map>
#include <set>
#include <vector>

namespace apptest {
namespace {

class MainWindowSize : public AppFixture {
protected:
    MainWindowSize() { screen_ = QSize(1600, 1000); }
};

TEST_F(MainWindowSize, FirstStartTakesEightyPercentOfTheScreenCentred)
{
    orvik::TMainForm &f = startForm();
    EXPECT_EQ(f.size(), QSize(1280, 800));
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((f.frameGeometry().center() - centre).manhattanLength(), 16);
}

TEST_F(MainWindowSize, AStoredPlacementIsRestoredAsItWas)
{
    writeFile(QStringLiteral("orvik.ini"), "[TMainForm]\r\nLeft=40\r\nTop=30\r\nWidth=900\r\nHeight=640\r\nState=0\r\n");
    orvik::TMainForm &f = startForm();
    EXPECT_EQ(f.geometry(), QRect(40, 30, 900, 640));
}

class SmallScreen : public AppFixture {
protected:
    SmallScreen() { screen_ = QSize(800, 600); }
};

TEST_F(SmallScreen, FirstStartKeepsTheDesignedSizeAsTheLeast)
{
    orvik::TMainForm &f = startForm();
    EXPECT_EQ(f.size(), QSize(786, 551));
}

// A screen of 800 x 500 points (1600 x 1000 pixels at 200 %) with no stored
// placement: the first placement fits the main window into the available
// area, as a stored one is, so its menu bar and status bar are on the screen
// and its menus open with a click; a job opened without a placement of its
// own leaves it there.
class HalfScreen : public WindowFixture {
protected:
    HalfScreen()
    {
        screen_ = QSize(800, 500);
        scale_ = 2;
    }
    static QString faultOf(const char *what, const QWidget *w)
    {
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect r = w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
        if (room.contains(r))
            return {};
        return QStringLiteral("%1 at %2,%3 %4 x %5 outside %6 x %7\n")
            .arg(QLatin1String(what))
            .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
            .arg(room.width()).arg(room.height());
    }
};

TEST_F(HalfScreen, FirstPlacementLiesInsideTheAvailableArea)
{
    orvik::TMainForm &f = startForm();
    QTest::qWait(20);
    QString faults = faultOf("window", &f) + faultOf("menu bar", f.menuBar()) + faultOf("status bar", f.statusBar());
    EXPECT_EQ(faults.toStdString(), "");
    if (!openSample("ORVK203.EDF"))
        GTEST_SKIP() << "no sample job in the program folder";
    orvik::TMainForm &g = *form_;
    QTest::qWait(20);
    faults = faultOf("window", &g) + faultOf("menu bar", g.menuBar()) + faultOf("status bar", g.statusBar());
    EXPECT_EQ(faults.toStdString(), "");
    // The Edit menu opens from a click on its title.
    QMenu *edit = g.menu(QStringLiteral("Menu_Edit"));
    ASSERT_NE(edit, nullptr);
    const QRect title = g.menuBar()->actionGeometry(edit->menuAction());
    QTest::mouseClick(g.menuBar(), Qt::LeftButton, {}, title.center());
    QTest::qWait(20);
    EXPECT_TRUE(edit->isVisible());
    edit->close();
}

// The PLU windows, opened from the Edit menu on that screen, lie inside the
// workspace (their designed least height was taller than it), and no less
// than their controls need.
TEST_F(HalfScreen, ThePluWindowsOpenInsideTheWorkspace)
{
    for (const char *sample : {"ORVK203.EDF", "ORV101.EDF"}) {
        SCOPED_TRACE(sample);
        orvik::TMainForm *f = openSample(sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        job::EditorBase *e = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(e, nullptr);
        QTest::qWait(20);
        auto *sub = qobject_cast<QMdiSubWindow *>(e->parentWidget());
        ASSERT_NE(sub, nullptr);
        const QRect room(QPoint(0, 0), f->mdiArea()->viewport()->size());
        EXPECT_TRUE(room.contains(sub->geometry()))
            << sub->geometry().height() << " high at " << sub->y() << " in a workspace " << room.height() << " high";
        const QSize least = job::SubWindowMinimum(sub);
        EXPECT_GE(sub->height(), least.height());
        EXPECT_GE(sub->width(), least.width());
    }
}

// The client each window is designed with (the Part's pixels); every window
// opens at least at that size, or the MDI area's, and at least at what its
// controls need.
struct Designed {
    const char *sample;
    const char *templ;
    QSize client;  // empty: none designed, the controls' least size holds
};

TEST_F(EditorWindowSize, WindowsOpenAtTheirDesignedSizeWithTheirControlsShowing)
{
    const Designed cases[] = {
        {"ORVK203.EDF", "AEdit_DispColor", {630, 355}},
        {"ORVK203.EDF", "AEdit_GrphLogo", {360, 300}},
        {"ORVK203.EDF", "AEdit_PLU", {759, 684}},
        {"ORVK203.EDF", "AEdit_Media", {560, 360}},
        {"ORVK203.EDF", "AEdit_Tax1", {560, 360}},
        {"ORVK203.EDF", "AEdit_TouchREG", {}},
        {"ORVK203.EDF", "AEdit_GraphicButton", {925, 705}},
        {"ORVK210.EDF", "AEdit_PluModifier", {179, 236}},
        {"ORV101.EDF", "AEdit_RPlu", {560, 360}},
        {"ORV101.EDF", "AEdit_PLU", {756, 530}},
    };
    QString open;
    for (const Designed &c : cases) {
        SCOPED_TRACE(std::string(c.sample) + " " + c.templ);
        if (open != QLatin1String(c.sample)) {
            closeForm();
            ASSERT_NE(openSample(c.sample), nullptr);
            open = QLatin1String(c.sample);
        }
        orvik::TMainForm &f = *form_;
        QMdiArea *area = f.mdiArea();
        job::EditorBase *e = openFromMenu(f, c.templ);
        ASSERT_NE(e, nullptr);
        QMdiSubWindow *sub = area->activeSubWindow();
        ASSERT_EQ(sub->widget(), e);
        QTest::qWait(20);
        const QSize room = area->viewport()->size();
        const QSize frame = sub->size() - e->size();
        if (c.client.isValid()) {
            EXPECT_GE(e->width(), std::min(c.client.width(), room.width() - frame.width()));
        }
        if (c.client.isValid()) {
            EXPECT_GE(e->height(), std::min(c.client.height(), room.height() - frame.height()));
        }
        EXPECT_GE(e->width(), e->minimumSizeHint().width());
        EXPECT_GE(e->height(), e->minimumSizeHint().height());
        EXPECT_TRUE(QRect(QPoint(0, 0), room).contains(sub->geometry()));
        const QStringList faults = testing_support::checkWindowControls(sub, testing_support::Check::Sizes);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        closeEditors(f);
    }
}

// The touch window opens at the size its panel needs: the caption, the colour
// grid and the size buttons show without scrolling where the room allows.
TEST_F(EditorWindowSize, TheTouchPanelOpensWithItsCaptionColourAndSizeControlsShowing)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF");
    ASSERT_NE(f, nullptr);
    for (const char *templ : {"AEdit_TouchREG", "AEdit_TouchLookup"}) {
        SCOPED_TRACE(templ);
        job::EditorBase *e = openFromMenu(*f, templ);
        ASSERT_NE(e, nullptr);
        QTest::qWait(20);
        auto *scroll = e->findChild<QScrollArea *>(QStringLiteral("PanelScroll"));
        ASSERT_NE(scroll, nullptr);
        const QSize room = f->mdiArea()->viewport()->size();
        QMdiSubWindow *sub = f->mdiArea()->activeSubWindow();
        const QSize frame = sub->size() - e->size();
        const QSize need = scroll->widget()->sizeHint();
        EXPECT_GE(e->height(), std::min(need.height(), room.height() - frame.height()));
        EXPECT_GE(scroll->viewport()->width(), std::min(need.width(), room.width() - frame.width())) << e->width() << "x" << e->height() << " sub " << sub->width() << " scroll " << scroll->width();
        for (const char *name : {"BtnCapEdit", "ColorGrid", "T11Btn"}) {
            auto *w = e->findChild<QWidget *>(QLatin1String(name));
            ASSERT_NE(w, nullptr) << name;
            if (!w->isVisibleTo(e))
                continue;
            const QRect at(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(at)) << name << " lies outside the shown panel";
        }
        closeEditors(*f);
    }
}

TEST_F(EditorWindowSize, AWindowOpenedWhileAnotherIsMaximisedRestoresToItsOpeningSize)
{
    orvik::TMainForm *f = openSample("ORV101.EDF");
    ASSERT_NE(f, nullptr);
    QMdiArea *area = f->mdiArea();
    // The sizes the windows open at on their own.
    auto openedSizes = [&] {
        std::map<QString, QSize> sizes;
        openFromMenu(*f, "AEdit_FlatKey");
        QTest::qWait(20);
        for (QMdiSubWindow *s : area->subWindowList())
            sizes[s->widget()->objectName()] = s->size();
        closeEditors(*f);
        openFromMenu(*f, "AEdit_Tax1");
        QTest::qWait(20);
        sizes[area->activeSubWindow()->widget()->objectName()] = area->activeSubWindow()->size();
        closeEditors(*f);
        return sizes;
    };
    const std::map<QString, QSize> alone = openedSizes();
    ASSERT_EQ(alone.size(), 3u);   // the flat keyboard, its key sheet and the tax table

    // The PLU window maximised; the others open maximised in turn.
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    QMdiSubWindow *pluSub = area->activeSubWindow();
    const QPoint title(pluSub->width() / 2, pluSub->contentsMargins().top() / 2);
    QTest::mouseMove(pluSub, title);
    QTest::mouseDClick(pluSub, Qt::LeftButton, {}, title);
    QTest::qWait(20);
    ASSERT_TRUE(pluSub->isMaximized());
    openFromMenu(*f, "AEdit_FlatKey");
    openFromMenu(*f, "AEdit_Tax1");
    QTest::qWait(20);
    ASSERT_TRUE(area->activeSubWindow()->isMaximized());
    // Each window in turn comes forward maximised (the area shows one
    // maximised window at a time) and is restored.
    for (QMdiSubWindow *s : area->subWindowList()) {
        const QString name = s->widget()->objectName();
        if (!alone.count(name))
            continue;
        SCOPED_TRACE(name.toStdString());
        area->setActiveSubWindow(s);
        // Restore a maximised window as its system menu does.
        if (s->isMaximized()) {
            QAction *restore = nullptr;
            for (QAction *a : s->systemMenu()->actions())
                if (a->isEnabled() && a->text().remove(QLatin1Char('&')) == QLatin1String("Restore"))
                    restore = a;
            ASSERT_NE(restore, nullptr);
            restore->trigger();
            QTest::qWait(20);
        }
        EXPECT_FALSE(s->isMaximized());
        EXPECT_EQ(s->size(), alone.at(name));
    }
}

// The PLU windows show each tab's caption whole, at their opening size and
// maximised: where the pane is narrower than its tabs they scroll, and each
// tab, reached by the arrow keys on the tab bar, shows its caption whole
// between the scroll arrows, and a click on it brings its page.
TEST_F(EditorWindowSize, ThePluWindowsShowTheirTabCaptionsWhole)
{
    for (const char *sample : {"ORV101.EDF", "ORVK203.EDF", "ORVK210.EDF", "ORVK220.EDF"}) {
        SCOPED_TRACE(sample);
        closeForm();
        orvik::TMainForm *f = openSample(sample);
        ASSERT_NE(f, nullptr);
        job::EditorBase *e = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(e, nullptr);
        QMdiSubWindow *sub = f->mdiArea()->activeSubWindow();
        auto *tabs = e->findChild<QTabWidget *>();
        ASSERT_NE(tabs, nullptr);
        QTabBar *bar = tabs->tabBar();
        for (bool maximised : {false, true}) {
            SCOPED_TRACE(maximised ? "maximised" : "opening size");
            if (maximised) {
                // Maximise as the window's system menu does.
                QAction *maximise = nullptr;
                for (QAction *a : sub->systemMenu()->actions())
                    if (a->isEnabled() && a->text().remove(QLatin1Char('&')) == QLatin1String("Maximize"))
                        maximise = a;
                ASSERT_NE(maximise, nullptr);
                maximise->trigger();
                QTest::qWait(20);
                ASSERT_TRUE(sub->isMaximized());
            }
            QTest::qWait(20);
            int shown = 0;
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->isTabVisible(i))
                    continue;
                if (shown++ == 0) {
                    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                } else {
                    QTest::keyClick(bar, Qt::Key_Right);
                    QTest::qWait(10);
                }
                const QString caption = bar->tabText(i);
                SCOPED_TRACE(caption.toStdString());
                EXPECT_EQ(tabs->currentIndex(), i);
                QRect room = bar->rect();
                for (QAbstractButton *arrow : bar->findChildren<QAbstractButton *>())
                    if (arrow->isVisible())
                        room.setRight(std::min(room.right(), arrow->x() - 1));
                const QRect r = bar->tabRect(i);
                EXPECT_GE(r.width(), bar->fontMetrics().horizontalAdvance(QString(caption).remove(QLatin1Char('&'))));
                EXPECT_TRUE(room.contains(r)) << r.x() << "+" << r.width() << " in " << room.width();
                QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
                EXPECT_EQ(tabs->currentIndex(), i);
            }
            EXPECT_GE(shown, 4);
        }
        closeEditors(*f);
    }
}

// The touch key-image window reopens at the size it was closed with: its
// client snapped to whole cells is a size the snapping keeps.
TEST_F(EditorWindowSize, TheTouchKeyImageWindowReopensAtTheSizeItClosedWith)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF");
    ASSERT_NE(f, nullptr);
    QMdiArea *area = f->mdiArea();
    std::vector<QSize> sizes;
    for (int round = 0; round < 7; ++round) {
        job::EditorBase *e = openFromMenu(*f, "AEdit_TouchSignOn");
        ASSERT_NE(e, nullptr);
        QTest::qWait(20);
        keyboard::TEditKeyImageForm *image = area->findChild<keyboard::TEditKeyImageForm *>();
        ASSERT_NE(image, nullptr);
        sizes.push_back(image->parentWidget()->size());
        auto *close = e->findChild<QAbstractButton *>(QStringLiteral("CloseBtn"));
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        QTest::qWait(20);
        ASSERT_TRUE(area->subWindowList().isEmpty());
    }
    for (std::size_t i = 1; i < sizes.size(); ++i)
        EXPECT_EQ(sizes[i], sizes[0]) << "opening " << i + 1;
}

// Labels show their captions without the "&" and Alt with the marked letter
// moves the focus to the input the label names: in the windows and the dialog
// whose labels showed the marker.
TEST_F(EditorWindowSize, MnemonicsOfTheLabelsReachTheirInputs)
{
    struct Case {
        const char *sample;
        const char *templ;
        int least;  // the mnemonics the window has at least
    } cases[] = {
        {"ORVK203.EDF", "AEdit_PLU", 3},        {"ORVK210.EDF", "AEdit_PLU", 3},
        {"ORVK220.EDF", "AEdit_PLU", 3},        {"ORVK203.EDF", "AEdit_CustomerFile", 2},
        // (101's PLU lines have no display name: its row is not shown.)
        {"ORVK203.EDF", "AEdit_TouchLookup", 0}, {"ORV101.EDF", "AEdit_PLU", 3},
    };
    QString open;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.sample) + " " + c.templ);
        if (open != QLatin1String(c.sample)) {
            closeForm();
            ASSERT_NE(openSample(c.sample), nullptr);
            open = QLatin1String(c.sample);
        }
        orvik::TMainForm &f = *form_;
        ASSERT_NE(openFromMenu(f, c.templ), nullptr);
        QTest::qWait(20);
        QMdiSubWindow *sub = f.mdiArea()->activeSubWindow();
        int checked = 0;
        QStringList faults = testing_support::checkWindowControls(sub, testing_support::Check::Markers);
        faults += testing_support::checkMnemonics(sub, &checked);
        EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_GE(checked, c.least);
        // The PLU window's pick-up buttons are named for what they pick, after
        // their combo's label.
        for (QAbstractButton *b : sub->findChildren<QAbstractButton *>())
            if (QLatin1String(c.templ) == QLatin1String("AEdit_PLU") && b->text() == QLatin1String("...") &&
                b->isVisibleTo(sub)) {
                EXPECT_TRUE(b->accessibleName().startsWith(QLatin1String("Pick ")) && b->accessibleName().size() > 6)
                    << b->objectName().toStdString() << " \"" << b->accessibleName().toStdString() << "\"";
            }
        if (QLatin1String(c.templ) == QLatin1String("AEdit_PLU") && QLatin1String(c.sample) == QLatin1String("ORV101.EDF")) {
            EXPECT_EQ(sub->findChild<QAbstractButton *>(QStringLiteral("GroupA_PickUpBtn"))->accessibleName(),
                      QStringLiteral("Pick Link To Group-A"));
        }
        closeEditors(f);
    }
}

// The customer file's Add dialog: its labels name and reach their inputs.
TEST_F(EditorWindowSize, TheCustomerAddDialogsMnemonicsReachTheirInputs)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(openFromMenu(*f, "AEdit_CustomerFile"), nullptr);
    QMdiSubWindow *sub = f->mdiArea()->activeSubWindow();
    QStringList faults;
    int checked = 0;
    bool shown = false;
    editors::TEditCustomerFileAddForm::ExecHook = [&](editors::TEditCustomerFileAddForm &d) {
        shown = true;
        QTimer::singleShot(0, &d, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            faults += testing_support::checkWindowControls(&d);
            faults += testing_support::checkMnemonics(&d, &checked);
            // Create and Cancel each have a letter of their own.
            const QString create = d.findChild<QPushButton *>(QStringLiteral("OkBtn"))->text();
            const QString cancel = d.findChild<QPushButton *>(QStringLiteral("CanBtn"))->text();
            EXPECT_NE(create.at(create.indexOf(QLatin1Char('&')) + 1).toUpper(),
                      cancel.at(cancel.indexOf(QLatin1Char('&')) + 1).toUpper())
                << create.toStdString() << " / " << cancel.toStdString();
            d.reject();
        });
        d.exec();
    };
    QTest::mouseClick(sub->findChild<QAbstractButton *>(QStringLiteral("NewBtn")), Qt::LeftButton);
    editors::TEditCustomerFileAddForm::ExecHook = nullptr;
    EXPECT_TRUE(shown);
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_GE(checked, 3);
}

TEST_F(EditorWindowSize, TheClassicKeyboardWindowShowsTheControlsOfEveryMode)
{
    orvik::TMainForm *f = openSample("ORV101.EDF");
    ASSERT_NE(f, nullptr);
    openFromMenu(*f, "AEdit_FlatKey");
    keyboard::TEditKeyForm *w = f->mdiArea()->findChild<keyboard::TEditKeyForm *>();
    ASSERT_NE(w, nullptr);
    QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    auto sizeFaults = [&] {
        QTest::qWait(20);
        return testing_support::checkWindowControls(sub, testing_support::Check::Sizes).join(QLatin1Char('\n')).toStdString();
    };
    // A PLU key of the sheet clicked in number mode: its PLU panel with the
    // PLU filters, and the PLU list. (The sample's classic key names do not
    // name codes, so the key is made a PLU key on the sheet itself.)
    keyboard::KeyboardJob &kb = w->Job();
    keyboard::Cell key{0, 0};
    for (int r = 1; r <= kb.Sheet.rows() && key.col == 0; ++r)
        for (int c = 1; c <= kb.Sheet.cols() && key.col == 0; ++c)
            if (kb.Sheet.at(c, r).Shape != keyboard::ksOutside)
                key = {c, r};
    ASSERT_GT(key.col, 0);
    kb.Sheet.at(key.col, key.row).KeyCode = kb.Ranges.PluKeyBase;
    const int cell = w->View().scale.cellSize;
    QWidget *canvas = w->EditKeyImageForm()->KeyCav();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint((key.col - 1) * cell + cell / 2, (key.row - 1) * cell + cell / 2));
    ASSERT_TRUE(w->findChild<QWidget *>(QStringLiteral("PluPanel"))->isVisibleTo(w));
    EXPECT_EQ(sizeFaults(), "");
    auto *pluList = w->findChild<QAbstractButton *>(QStringLiteral("PluListBtn"));
    QTest::mouseClick(pluList, Qt::LeftButton);
    ASSERT_TRUE(w->findChild<QWidget *>(QStringLiteral("MenuBox"))->isVisibleTo(w));
    EXPECT_EQ(sizeFaults(), "");
    for (QComboBox *cb : w->findChild<QWidget *>(QStringLiteral("MenuBox"))->findChildren<QComboBox *>())
        if (cb->isVisibleTo(w)) {
            EXPECT_GE(cb->height(), cb->minimumSizeHint().height()) << cb->objectName().toStdString();
        }

    // Key sheet image: the seven key-top lines; character keys: the grid.
    for (const char *mode : {"DispGrpItem1", "DispGrpItem2", "DispGrpItem0"}) {
        SCOPED_TRACE(mode);
        QTest::mouseClick(w->findChild<QAbstractButton *>(QString::fromLatin1(mode)), Qt::LeftButton);
        EXPECT_EQ(sizeFaults(), "");
        EXPECT_TRUE(QRect(QPoint(0, 0), f->mdiArea()->viewport()->size()).contains(sub->geometry()) ||
                    sub->size() == sub->minimumSize());
    }
    QTest::mouseClick(w->findChild<QAbstractButton *>(QStringLiteral("DispGrpItem1")), Qt::LeftButton);
    QTest::qWait(20);
    for (int k = 1; k <= 7; ++k) {
        auto *line = w->findChild<QLineEdit *>(QStringLiteral("Line%1").arg(k));
        ASSERT_NE(line, nullptr);
        EXPECT_GE(line->height(), line->minimumSizeHint().height()) << k;
    }
}


}  // namespace

void EditorWindowSize::matchingDialogsFitTheScreen()
{
    for (const char *sample : {"ORVK203.EDF", "ORV101.EDF"}) {
        SCOPED_TRACE(sample);
        closeForm();
        orvik::TMainForm *f = openSample(sample);
        ASSERT_NE(f, nullptr);
        ASSERT_NE(openFromMenu(*f, "AEdit_PLU"), nullptr);
        matchingDialogFitsTheScreen(*f, path(QStringLiteral("many.csv")));
    }
}

namespace {

TEST_F(EditorWindowSize, TheColumnMatchingDialogStaysOnTheScreen)
{
    matchingDialogsFitTheScreen();
}

TEST_F(LaptopWindowSize, TheColumnMatchingDialogStaysOnTheScreen)
{
    matchingDialogsFitTheScreen();
}


// Whether the focus is on one of the tool bar's buttons (Send, Help, Close).
bool focusOnToolBar()
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (qobject_cast<QToolBar *>(w))
            return true;
    return false;
}

// The key sheet opens beside its editor inside the area where the two fit,
// else in front of the editor's right part (a grey window of a keyboard
// without a sheet behind it), and a click on a key makes the
// editor the active window without covering the sheet, its focus on a data
// control and not on Send.
TEST_F(EditorWindowSize, TheKeySheetOpensBesideItsEditorAndAKeyClickLeavesItUncovered)
{
    for (const char *sample : {"ORV101.EDF", "ORVK203.EDF"}) {
        SCOPED_TRACE(sample);
        closeForm();
        orvik::TMainForm *f = openSample(sample);
        ASSERT_NE(f, nullptr);
        const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
        ASSERT_NE(k.editor, nullptr);
        ASSERT_NE(k.editorSub, nullptr);
        ASSERT_NE(k.sheetSub, nullptr);
        QTest::qWait(200);
        const QRect room(QPoint(0, 0), f->mdiArea()->viewport()->size());
        EXPECT_TRUE(room.contains(k.sheetSub->geometry())) << k.sheetSub->x() << "," << k.sheetSub->y();
        EXPECT_TRUE(room.contains(k.editorSub->geometry().topLeft()));
        // Beside it where the two fit, else in front of its right part.
        const bool fit = k.editorSub->width() + k.sheetSub->width() <= room.width();
        // A keyboard without a sheet has nothing in its grey window to work
        // with: that window stays behind its editor.
        const bool noSheet = k.sheetSub->widget()->property(job::kTiledAside).toBool();
        EXPECT_EQ(f->mdiArea()->subWindowList(QMdiArea::StackingOrder).constLast(), noSheet ? k.editorSub : k.sheetSub);
        EXPECT_TRUE(!fit || !k.sheetSub->geometry().intersects(k.editorSub->geometry()))
            << "sheet " << k.sheetSub->geometry().x() << "," << k.sheetSub->geometry().y() << " " << k.sheetSub->width() << "x" << k.sheetSub->height()
            << " editor " << k.editorSub->geometry().x() << "," << k.editorSub->geometry().y() << " " << k.editorSub->width() << "x" << k.editorSub->height()
            << " room " << room.width() << "x" << room.height();
        EXPECT_TRUE(k.editor->isAncestorOf(QApplication::focusWidget())) << QApplication::focusWidget()->windowTitle().toStdString() << " / " << QApplication::focusWidget()->metaObject()->className();
        EXPECT_FALSE(focusOnToolBar()) << QApplication::focusWidget()->objectName().toStdString();

        // A key clicked on the sheet (where the model's sheet has keys).
        keyboard::KeyboardJob &kb = k.editor->Job();
        keyboard::Cell key{0, 0};
        for (int r = 1; r <= kb.Sheet.rows() && key.col == 0; ++r)
            for (int c = 1; c <= kb.Sheet.cols() && key.col == 0; ++c)
                if (kb.Sheet.at(c, r).Shape != keyboard::ksOutside && kb.Sheet.at(c, r).Shape != keyboard::ksNoKey)
                    key = {c, r};
        if (key.col == 0)
            continue;
        const int cell = k.editor->View().scale.cellSize;
        QTest::mouseClick(k.editor->EditKeyImageForm()->KeyCav(), Qt::LeftButton, {},
                          QPoint((key.col - 1) * cell + cell / 2, (key.row - 1) * cell + cell / 2));
        QTest::qWait(20);
        EXPECT_EQ(f->mdiArea()->activeSubWindow(), k.editorSub);
        EXPECT_EQ(f->mdiArea()->subWindowList(QMdiArea::StackingOrder).constLast(), noSheet ? k.editorSub : k.sheetSub);
        EXPECT_TRUE(!fit || !k.sheetSub->geometry().intersects(k.editorSub->geometry()));
        EXPECT_TRUE(k.editor->isAncestorOf(QApplication::focusWidget()));
        EXPECT_FALSE(focusOnToolBar());
    }
}

// On a first start the editor tree panel widens from its 160-pixel floor to
// the job's widest caption, but never past a sixth of the main window, where
// the workspace would lose the room an editor and its key sheet need side by
// side: a name cut there is wider than that. A width the user drags the
// splitter to stays when the next job opens.
TEST_F(EditorWindowSize, TheEditorTreeOpensWideEnoughForItsNames)
{
    for (const char *sample : {"ORV101.EDF", "ORV150.EDF", "ORVK203.EDF", "ORVK210.EDF", "ORVK220.EDF"}) {
        SCOPED_TRACE(sample);
        closeForm();
        QFile::remove(path(QStringLiteral("orvik.ini")));   // a first start
        orvik::TMainForm *f = openSample(sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        QTest::qWait(20);
        QTreeWidget *tree = f->editMenuTree();
        tree->expandAll();
        QApplication::processEvents();
        const int panel = f->treePanel()->width();
        const int around = panel - tree->viewport()->width();
        EXPECT_GE(panel, 160);
        EXPECT_LE(panel, std::max(160, f->width() / 6));
        QStringList cut, shownWhole;
        int widest = 0;
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int row = 0; row < tree->model()->rowCount(parent); ++row) {
                const QModelIndex index = tree->model()->index(row, 0, parent);
                const int needs = tree->visualRect(index).left() + tree->sizeHintForIndex(index).width();
                widest = std::max(widest, needs);
                if (needs > tree->viewport()->width()) {
                    // Cut only where the panel could not hold it within a sixth.
                    if (needs + around <= f->width() / 6)
                        cut << index.data().toString();
                }
                walk(index);
            }
        };
        walk(QModelIndex());
        EXPECT_EQ(cut.join(QStringLiteral(" | ")).toStdString(), "") << "cut at a tree panel of " << panel;
        if (widest + around > 160) {
            EXPECT_GT(panel, 160) << "the panel stays at its floor";
        }
        const int room = f->mdiArea()->viewport()->width();
        EXPECT_GE(room, f->width() * 5 / 6 - 20) << "the workspace gave its room to the tree";
    }

    // The user narrows the tree by dragging the splitter; the next job keeps it.
    orvik::TMainForm *f = form_.get();
    QSplitterHandle *handle = f->split()->handle(1);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip - QPoint(10, 0));
    QTest::mouseMove(handle, grip - QPoint(25, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(25, 0));
    QApplication::processEvents();
    const int chosen = f->treePanel()->width();
    const QString job = jobFolder() + QStringLiteral("/ORVK220.EDF");
    f->action(QStringLiteral("AFile_Close"))->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(f->jobs()->JobOpen());
    ASSERT_EQ(f->jobs()->OpenJob(job), 0);
    QApplication::processEvents();
    EXPECT_EQ(f->treePanel()->width(), chosen);
}

// The user drags the key sheet window's bottom-right corner to a size between
// whole cells, smaller and then larger again: once the drag is over, the
// window's client is the sheet again, at the cell size the new size holds.
TEST_F(EditorWindowSize, TheKeySheetSnapsToItsCellsAfterTheUserResizesIt)
{
    for (const char *sample : {"ORV101.EDF", "ORV150.EDF", "ORVK220.EDF"}) {
        SCOPED_TRACE(sample);
        closeForm();
        orvik::TMainForm *f = openSample(sample);
        ASSERT_NE(f, nullptr);
        const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
        ASSERT_NE(k.sheetSub, nullptr);
        keyboard::TEditKeyImageForm *image = k.editor->EditKeyImageForm();
        const keyboard::KeyboardJob &kb = k.editor->Job();
        ASSERT_FALSE(kb.Sheet.empty());
        auto sheet = [&] {
            const int cell = k.editor->View().scale.cellSize;
            return QSize(cell * kb.Sheet.cols(), cell * kb.Sheet.rows());
        };
        QTest::qWait(300);
        EXPECT_EQ(image->clientSize(), sheet()) << "at opening";
        for (int grow : {-1, 1}) {
            SCOPED_TRACE(grow);
            // The user brings the sheet forward by its title bar.
            QTest::mouseClick(k.sheetSub, Qt::LeftButton, {}, QPoint(k.sheetSub->width() / 2, 8));
            QTest::qWait(20);
            const int before = k.editor->View().scale.cellSize;
            // Past the next cell size by half a cell, so the dragged client
            // lies between whole cells.
            const QPoint by(grow * (kb.Sheet.cols() + before / 2), grow * (kb.Sheet.rows() + before / 2));
            const QSize frameBefore = k.sheetSub->size();
            const QPoint corner(k.sheetSub->width() - 2, k.sheetSub->height() - 2);
            // The pointer comes over the corner, where the frame offers its
            // resize, then drags it.
            QTest::mouseMove(k.sheetSub, corner - QPoint(3, 3));
            QTest::mouseMove(k.sheetSub, corner);
            QTest::mousePress(k.sheetSub, Qt::LeftButton, {}, corner);
            for (int step = 1; step <= 4; ++step) {
                QTest::mouseMove(k.sheetSub, corner + by * step / 4);
                QTest::qWait(10);
            }
            QTest::mouseRelease(k.sheetSub, Qt::LeftButton, {}, corner + by);
            // The frame finds its resize corner again a moment after a resize.
            QTest::qWait(300);
            if (grow > 0) {
                EXPECT_GT(k.sheetSub->width(), frameBefore.width()) << "the drag resized the frame";
            } else {
                EXPECT_LT(k.sheetSub->width(), frameBefore.width()) << "the drag resized the frame";
            }
            EXPECT_EQ(image->clientSize(), sheet()) << k.sheetSub->width() << "x" << k.sheetSub->height();
            if (grow > 0) {
                EXPECT_GT(k.editor->View().scale.cellSize, before);
            } else {
                EXPECT_LT(k.editor->View().scale.cellSize, before);
            }
        }
    }
}

// Each editor opens with the focus on a data control, never on Send.
TEST_F(EditorWindowSize, EditorsOpenWithTheFocusOffTheirToolBar)
{
    const std::pair<const char *, const char *> cases[] = {
        {"ORVK203.EDF", "AEdit_Clerk"}, {"ORVK203.EDF", "AEdit_PLU"}, {"ORVK203.EDF", "AEdit_FlatKey"},
        {"ORV101.EDF", "AEdit_PLU"},    {"ORV101.EDF", "AEdit_FlatKey"}, {"ORV101.EDF", "AEdit_Clerk"},
    };
    QString open;
    for (const auto &[sample, templ] : cases) {
        SCOPED_TRACE(std::string(sample) + " " + templ);
        if (open != QLatin1String(sample)) {
            closeForm();
            ASSERT_NE(openSample(sample), nullptr);
            open = QLatin1String(sample);
        }
        job::EditorBase *e = openFromMenu(*form_, templ);
        ASSERT_NE(e, nullptr);
        QTest::qWait(20);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(e->isAncestorOf(focus)) << focus->objectName().toStdString() << " " << focus->metaObject()->className() << " in " << (focus->parentWidget() ? focus->parentWidget()->objectName().toStdString() : "") << " " << (focus->window() ? focus->window()->objectName().toStdString() : "");
        EXPECT_FALSE(focusOnToolBar()) << focus->objectName().toStdString();
        closeEditors(*form_);
    }
}

// A minimised window chosen in the Window menu's list comes back.
TEST_F(EditorWindowSize, AMinimisedWindowChosenInTheWindowListComesBack)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(openFromMenu(*f, "AEdit_PLU"), nullptr);
    const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.sheetSub, nullptr);
    QTest::qWait(50);
    QMdiArea *area = f->mdiArea();
    // Minimize All, then the PLU window chosen by its number in the Window menu.
    f->action("WindowMinimizeAll1")->trigger();
    QTest::qWait(20);
    QMenu *menu = f->menu(QStringLiteral("Menu_Window"));
    menu->popup(f->mapToGlobal(QPoint(20, 20)));
    QTest::qWait(20);
    QAction *chosen = nullptr;
    for (QAction *a : menu->actions())
        if (a->text().contains(QLatin1String("PLU")))
            chosen = a;
    ASSERT_NE(chosen, nullptr);
    const QString digit = chosen->text().mid(1, 1);
    QTest::keyClick(menu, digit.at(0).toLatin1());
    QTest::qWait(50);
    QMdiSubWindow *active = area->activeSubWindow();
    ASSERT_NE(active, nullptr);
    EXPECT_TRUE(active->windowTitle().contains(QLatin1String("PLU")));
    EXPECT_FALSE(active->isMinimized());
    EXPECT_GE(active->height(), active->widget()->minimumSizeHint().height());
}

}  // namespace
}  // namespace apptest

