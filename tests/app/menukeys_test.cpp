// The main window's menus and window keys, as the X server and a screen
// reader hand the keys on: a menu opened by Alt and its letter stays open
// until the user closes it, one Escape closes it and gives the keyboard back,
// and Ctrl+F4 closes the active window.
// The keyboard core first: its names are Qt's keywords.
#include "editors/keyboard/core/keyboardjob.h"

#include "windowsize.h"

#include "common/ui/dialogservice.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <QTest>
#include <QWindow>

#include <deque>
#include <map>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace apptest {
namespace {

// A key as the platform gets it from the X server, to the main window: the
// shortcuts are tried when it goes down, then the window gets the event.
void platformKey(QWindow *window, int key, Qt::KeyboardModifiers held, bool press)
{
    const QString text = key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar(key).toLower()) : QString();
    QTest::simulateEvent(window, press, key, held, text, false, -1);
}

// A screen reader's bridge as it runs while a reader listens: every key press
// and release the window gets is held back and handed on later, once the
// reader has seen it; the shortcuts the platform tried meanwhile have run.
class ReaderHoldsKeys : public QObject {
public:
    ReaderHoldsKeys() { qApp->installEventFilter(this); }
    ~ReaderHoldsKeys() override { qApp->removeEventFilter(this); }
    // The held keys handed on, in the order they came.
    void handOn()
    {
        qApp->removeEventFilter(this);
        while (!held_.empty()) {
            auto [to, event] = std::move(held_.front());
            held_.pop_front();
            if (to)
                QCoreApplication::sendEvent(to, event.get());
        }
        QApplication::processEvents();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !event->spontaneous() ||
            !watched->isWindowType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        held_.emplace_back(watched, std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->text(),
                                                                 key->isAutoRepeat(), key->count()));
        return true;
    }

private:
    std::deque<std::pair<QPointer<QObject>, std::unique_ptr<QKeyEvent>>> held_;
};

// Alt and a letter, each pressed and let go at once, while a reader listens
// (Alt let go last, or first as a quick hand often does); no letter: Alt
// alone. The X server gives each key the modifiers held before it.
void quickAltLetter(QWindow *window, int key, bool altLetGoFirst = false)
{
    ReaderHoldsKeys reader;
    platformKey(window, Qt::Key_Alt, Qt::NoModifier, true);
    if (key)
        platformKey(window, key, Qt::AltModifier, true);
    if (altLetGoFirst)
        platformKey(window, Qt::Key_Alt, Qt::AltModifier, false);
    if (key)
        platformKey(window, key, altLetGoFirst ? Qt::NoModifier : Qt::AltModifier, false);
    if (!altLetGoFirst)
        platformKey(window, Qt::Key_Alt, Qt::AltModifier, false);
    reader.handOn();
}

void platformClick(QWindow *window, int key)
{
    platformKey(window, key, Qt::NoModifier, true);
    platformKey(window, key, Qt::NoModifier, false);
    QApplication::processEvents();
}

QString focusName()
{
    const QWidget *w = QApplication::focusWidget();
    return w ? testing_support::widgetName(w) : QStringLiteral("nothing");
}

class MenuKeys : public WindowFixture {
protected:
    MenuKeys() { screen_ = QSize(1024, 768); }
};

// Alt+E, quick, with a reader's bridge between the keys and the window (the
// late press of Alt reached the menu Alt+E had opened and closed it, and the
// next keys went into the editor): four times each in the Clerk/Cashier
// window, after a dialog closed, after Ctrl+Tab, in the keyboard layout and
// the PLU windows. The Edit menu stays open each time; one Escape closes it
// and the keyboard is back where it was. Alt pressed anew in an open menu
// still closes it.
TEST_F(MenuKeys, AMenuOpenedByAQuickAltAndLetterStaysOpen)
{
    orvik::TMainForm *f = openSample("ORVK220.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    const SheetAndEditor keys = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(keys.editor, nullptr);
    job::EditorBase *clerk = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);
    QMenu *edit = f->findChild<QMenu *>(QStringLiteral("Menu_Edit"));
    ASSERT_NE(edit, nullptr);
    QWindow *window = f->windowHandle();
    ASSERT_NE(window, nullptr);
    auto inWindow = [&](job::EditorBase *editor, QWidget *control) {
        f->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(editor->parentWidget()));
        control->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    };
    const std::vector<std::pair<const char *, std::function<void()>>> states = {
        {"the Clerk/Cashier window", [&] { inWindow(clerk, clerk->DataGrid()); }},
        {"after a dialog closed",
         [&] {
             withDialog("FormVerInfo", [&] { f->action(QStringLiteral("AHelp_About"))->trigger(); }, [](QDialog *) {});
             // The window manager gives the main window back its activation.
             f->activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(f));
         }},
        {"after Ctrl+Tab",
         [&] {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
             QApplication::processEvents();
         }},
        {"the keyboard layout window",
         [&] { inWindow(keys.editor, keys.editor->findChild<QWidget *>(QStringLiteral("KeyNameGrid"))); }},
        {"the PLU window", [&] { inWindow(plu, plu->DataGrid()); }},
    };
    int presses = 0;
    for (const auto &[what, before] : states) {
        SCOPED_TRACE(what);
        before();
        for (int press = 1; press <= 4; ++press, ++presses) {
            QPointer<QWidget> had = QApplication::focusWidget();
            ASSERT_TRUE(had && had != f->menuBar() && f->isAncestorOf(had)) << focusName().toStdString();
            quickAltLetter(window, Qt::Key_E);
            EXPECT_EQ(QApplication::activePopupWidget(), edit) << "press " << press << ", focus on " << focusName().toStdString();
            platformClick(window, Qt::Key_Escape);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "press " << press;
            EXPECT_EQ(QApplication::focusWidget(), had.data()) << "press " << press << ", focus on " << focusName().toStdString();
            if (QWidget *menu = QApplication::activePopupWidget())
                menu->close();
        }
    }
    EXPECT_EQ(presses, 20);
    // Alt pressed alone in the open menu closes it, as it always did.
    inWindow(clerk, clerk->DataGrid());
    quickAltLetter(window, Qt::Key_E);
    ASSERT_EQ(QApplication::activePopupWidget(), edit);
    platformKey(window, Qt::Key_Alt, Qt::AltModifier, true);
    platformKey(window, Qt::Key_Alt, Qt::NoModifier, false);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    if (QWidget *menu = QApplication::activePopupWidget())
        menu->close();
    closeEditors(*f);
}

// Alt and a letter of the flat keyboard editor (its Number and Key Sheet
// Image buttons), quick, while a reader
// listens, then Down, twenty times, Alt let go last or first: the button
// has the keyboard, no menu opens, the bar takes no key (the late press of
// Alt armed the bar anew and its release left the bar waiting, so that Down
// opened the File menu at New). Alt alone still takes the bar to the File
// menu.
TEST_F(MenuKeys, AltAndAnEditorsLetterLeaveTheMenuBarAloneWhileAReaderListens)
{
    orvik::TMainForm *f = openSample("ORV101.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.editor, nullptr);
    QAbstractButton *number = buttonShowing(k.editor, QLatin1String("Number"));
    QAbstractButton *image = buttonShowing(k.editor, QLatin1String("Key Sheet Image"));
    ASSERT_TRUE(number && image);
    const int numberKey = testing_support::mnemonicKey(number->text());
    const int imageKey = testing_support::mnemonicKey(image->text());
    ASSERT_TRUE(numberKey && imageKey);
    QWindow *window = f->windowHandle();
    QMenuBar *bar = f->menuBar();
    k.editor->findChild<QWidget *>(QStringLiteral("KeyNameGrid"))->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    int faults = 0;
    for (int round = 0; round < 20; ++round) {
        const bool n = round % 2 == 0;
        const bool altFirst = round % 4 >= 2;
        QAbstractButton *target = n ? number : image;
        quickAltLetter(window, n ? numberKey : imageKey, altFirst);
        const bool reached = QApplication::focusWidget() == target;
        // The button's click drawn whole before the next key, as a hand's
        // next key comes (a letter again meanwhile does nothing).
        for (int i = 0; i < 50 && target->isDown(); ++i)
            QTest::qWait(5);
        platformClick(window, Qt::Key_Down);
        QWidget *focus = QApplication::focusWidget();
        const bool menuOpen = QApplication::activePopupWidget() != nullptr;
        const bool barTook = bar->activeAction() != nullptr || focus == bar;
        if (!reached || menuOpen || barTook || !(focus && k.editor->isAncestorOf(focus))) {
            ++faults;
            ADD_FAILURE() << "round " << round << (n ? " Number" : " Key Sheet Image") << (altFirst ? ", Alt let go first" : "")
                          << ": reached " << reached << ", menu open " << menuOpen << ", bar took the key " << barTook
                          << ", focus on " << focusName().toStdString();
            for (int i = 0; i < 3 && (QApplication::activePopupWidget() || bar->activeAction()); ++i)
                platformClick(window, Qt::Key_Escape);
            number->setFocus(Qt::MouseFocusReason);
        }
    }
    EXPECT_EQ(faults, 0);
    quickAltLetter(window, 0);
    platformClick(window, Qt::Key_Down);
    EXPECT_EQ(QApplication::activePopupWidget(), f->findChild<QMenu *>(QStringLiteral("Menu_File")));
    if (QWidget *menu = QApplication::activePopupWidget())
        menu->close();
    closeEditors(*f);
}

// Alt pressed and let go alone in the Clerk window: the menu bar has the
// keyboard and shows it, its first title marked (it waited for a letter with
// nothing drawn); Escape takes the mark away and gives the keyboard back.
TEST_F(MenuKeys, AltAloneMarksTheMenuBarsFirstTitle)
{
    orvik::TMainForm *f = openSample("ORVK220.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *clerk = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);
    QWindow *window = f->windowHandle();
    QMenuBar *bar = f->menuBar();
    clerk->DataGrid()->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QAction *first = bar->actions().front();
    const QRect title = bar->actionGeometry(first);
    const QImage before = bar->grab(title).toImage();
    platformKey(window, Qt::Key_Alt, Qt::NoModifier, true);
    platformKey(window, Qt::Key_Alt, Qt::AltModifier, false);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), bar) << focusName().toStdString();
    EXPECT_EQ(bar->activeAction(), first);
    EXPECT_NE(bar->grab(title).toImage(), before) << "the title looks as before";
    platformClick(window, Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), clerk->DataGrid()) << focusName().toStdString();
    EXPECT_EQ(bar->grab(title).toImage(), before);
    closeEditors(*f);
}

// The controls of an editor window (shown labels, buttons, group titles and
// tabs) that underline a letter a menu title of the bar underlines, one line
// each.
QStringList controlsOnMenuLetters(QWidget *window, QMenuBar *bar)
{
    QString menuLetters;
    for (QAction *a : bar->actions())
        if (const int key = testing_support::mnemonicKey(a->text()))
            menuLetters += QKeySequence(key).toString().toLower();
    QStringList out;
    auto check = [&](const QString &caption, const QString &what) {
        if (const int key = testing_support::mnemonicKey(caption);
            key && menuLetters.contains(QKeySequence(key).toString().toLower()))
            out << QStringLiteral("%1 \"%2\"").arg(what, caption);
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (auto *l = qobject_cast<QLabel *>(w))
            check(l->text(), QStringLiteral("label"));
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            check(b->text(), QStringLiteral("button ") + b->objectName());
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            check(g->title(), QStringLiteral("group"));
        else if (auto *t = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < t->count(); ++i)
                check(t->tabText(i), QStringLiteral("tab"));
    }
    return out;
}

// Every Edit window of the five samples: no control underlines a letter of a
// menu title, and Alt+N, Alt+C and Alt+H (which went to the PLU, Clerk and
// Customer windows' fields), typed from the window's first control, open the
// Network, Communications and Help menus; one Escape closes the menu and the
// keyboard is back in the window.
TEST_F(MenuKeys, EveryMenuLetterOpensItsMenuFromEveryEditWindow)
{
    QStringList faults;
    int tried = 0;
    for (const char *sample : {"ORV101.EDF", "ORV150.EDF", "ORVK203.EDF", "ORVK210.EDF", "ORVK220.EDF"}) {
        orvik::TMainForm *f = openSample(sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        QWindow *window = f->windowHandle();
        // The letters the windows' controls took before: Network,
        // Communications and Help.
        std::vector<std::pair<int, QMenu *>> menus;
        for (QAction *a : f->menuBar()->actions())
            if (const int key = testing_support::mnemonicKey(a->text());
                (key == Qt::Key_N || key == Qt::Key_C || key == Qt::Key_H) && a->menu() && a->isEnabled())
                menus.emplace_back(key, a->menu());
        ASSERT_EQ(menus.size(), 3u);
        for (job::TActionA *e : f->jobs()->Entries()) {
            if (!e->isEnabled())
                continue;
            openEntry(*f, e);
            for (QMdiSubWindow *s : f->mdiArea()->subWindowList()) {
                auto *editor = qobject_cast<job::EditorBase *>(s->widget());
                if (!editor)
                    continue;
                const QString place = QLatin1String(sample) + QStringLiteral(" / ") + s->windowTitle();
                for (const QString &c : controlsOnMenuLetters(editor, f->menuBar()))
                    faults << place + QStringLiteral(": ") + c + QStringLiteral(" underlines a menu's letter");
                for (const auto &[key, menu] : menus) {
                    f->mdiArea()->setActiveSubWindow(s);
                    editor->nextInFocusChain()->setFocus(Qt::TabFocusReason);
                    if (!editor->isAncestorOf(QApplication::focusWidget()))
                        editor->setFocus(Qt::TabFocusReason);
                    QApplication::processEvents();
                    ++tried;
                    platformKey(window, Qt::Key_Alt, Qt::NoModifier, true);
                    platformKey(window, key, Qt::AltModifier, true);
                    platformKey(window, key, Qt::AltModifier, false);
                    platformKey(window, Qt::Key_Alt, Qt::AltModifier, false);
                    QApplication::processEvents();
                    const QString what = place + QStringLiteral(": Alt+") + QKeySequence(key).toString();
                    QWidget *popup = QApplication::activePopupWidget();
                    if (popup != menu)
                        faults << what + QStringLiteral(" opened ") +
                                      (popup ? popup->objectName() : QStringLiteral("no menu")) +
                                      QStringLiteral(", the focus on ") + focusName();
                    if (popup)
                        platformClick(window, Qt::Key_Escape);
                    QApplication::processEvents();
                    if (QWidget *left = QApplication::activePopupWidget()) {
                        faults << what + QStringLiteral(": Escape left a menu open");
                        left->close();
                    }
                    if (!editor->isAncestorOf(QApplication::focusWidget()))
                        faults << what + QStringLiteral(": after Escape the focus is on ") + focusName();
                }
            }
            for (int i = 0; i < 8; ++i)
                common::ui::DialogService::queueButton(QMessageBox::No);
            closeEditors(*f);
            common::ui::DialogService::clearScript();
        }
        for (int i = 0; i < 8; ++i)
            common::ui::DialogService::queueButton(QMessageBox::No);
        f->jobs()->AFile_CloseExecute();
        common::ui::DialogService::clearScript();
    }
    EXPECT_GT(tried, 400);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n"
                                  << faults.mid(0, 60).join(QLatin1Char('\n')).toStdString();
}

// F10, then a menu's letter, then Escape: the menu closes and the keyboard
// is back in the control at once (the bar kept it unmarked, and the next key
// went to the bar); a command chosen from the menu gives it back as well.
TEST_F(MenuKeys, F10ALetterAndOneEscapeGiveTheKeyboardBack)
{
    orvik::TMainForm *f = openSample("ORVK220.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *clerk = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);
    QWindow *window = f->windowHandle();
    QMenu *network = f->findChild<QMenu *>(QStringLiteral("Menu_Network"));
    ASSERT_NE(network, nullptr);
    for (const int letter : {Qt::Key_N, Qt::Key_E}) {
        clerk->DataGrid()->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        QWidget *had = QApplication::focusWidget();
        platformClick(window, Qt::Key_F10);
        EXPECT_EQ(QApplication::focusWidget(), f->menuBar());
        platformClick(window, letter);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        if (letter == Qt::Key_N) {
            EXPECT_EQ(QApplication::activePopupWidget(), network);
        }
        platformClick(window, Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), had) << focusName().toStdString();
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
    }
    closeEditors(*f);
}

// The accessible item of action in the menu bar's menus, as a reader walks
// to it: the bar's title, its menu, the command.
QAccessibleInterface *accessibleItem(QMenuBar *bar, QAction *action)
{
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(bar);
    std::vector<QAccessibleInterface *> open{root};
    while (!open.empty()) {
        QAccessibleInterface *i = open.back();
        open.pop_back();
        if (!i)
            continue;
        if (i->object() == action)
            return i;
        for (int c = 0; c < i->childCount(); ++c)
            open.push_back(i->child(c));
    }
    return nullptr;
}

// A command a screen reader runs (the item's press action, its menu opened
// by the reader's show-menu action or closed) leaves the keys as they were:
// F10 and a menu's letter open that menu, one Escape gives the keyboard back.
TEST_F(MenuKeys, F10OpensTheMenusAfterACommandAReaderRan)
{
    orvik::TMainForm *f = openSample("ORVK220.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *clerk = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);
    QWindow *window = f->windowHandle();
    QMenu *network = f->findChild<QMenu *>(QStringLiteral("Menu_Network"));
    QMenu *windows = f->findChild<QMenu *>(QStringLiteral("Menu_Window"));
    QAction *cascade = f->findChild<QAction *>(QStringLiteral("WindowCascade1"));
    ASSERT_TRUE(network && windows && cascade);
    for (const bool menuShown : {false, true, false}) {
        SCOPED_TRACE(menuShown ? "the menu shown first" : "the menus closed");
        clerk->DataGrid()->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        QWidget *had = QApplication::focusWidget();
        bool ran = false;
        QMetaObject::Connection c = QObject::connect(cascade, &QAction::triggered, [&] { ran = true; });
        if (menuShown) {
            QAccessibleInterface *title = accessibleItem(f->menuBar(), windows->menuAction());
            ASSERT_TRUE(title && title->actionInterface());
            title->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
            QApplication::processEvents();
        }
        QAccessibleInterface *item = accessibleItem(f->menuBar(), cascade);
        ASSERT_TRUE(item && item->actionInterface());
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QApplication::processEvents();
        QObject::disconnect(c);
        EXPECT_TRUE(ran);
        // The menus closed as after a click: none is left to hold the keys.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        platformClick(window, Qt::Key_F10);
        EXPECT_EQ(QApplication::focusWidget(), f->menuBar()) << focusName().toStdString();
        platformClick(window, Qt::Key_N);
        EXPECT_EQ(QApplication::activePopupWidget(), network);
        platformClick(window, Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), had) << focusName().toStdString();
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
    }
    closeEditors(*f);
}

// Ctrl+F4 closes the active window of the workspace as its frame's Close
// does: the unedited Clerk/Cashier window at once, the edited one after the
// save question (No leaves the job as it was); the PLU window behind stays.
TEST_F(MenuKeys, CtrlF4ClosesTheActiveWindowWithTheSaveQuestion)
{
    using common::ui::DialogService;
    orvik::TMainForm *f = openSample("ORVK220.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    QPointer<job::EditorBase> plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_TRUE(plu);
    const QString jobFile = jobFolder() + QStringLiteral("/ORVK220.EDF");
    auto bytes = [&jobFile] {
        QFile file(jobFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited" : "unedited");
        QPointer<job::EditorBase> clerk = openFromMenu(*f, "AEdit_Clerk");
        ASSERT_TRUE(clerk);
        DialogService::clearScript();
        if (edited) {
            auto *name = clerk->findChild<QLineEdit *>(QStringLiteral("ClkNameEdt"));
            ASSERT_TRUE(name && name->isVisible());
            name->setFocus(Qt::MouseFocusReason);
            QTest::keyClicks(name, QStringLiteral("X"));
            DialogService::queueButton(QMessageBox::No);
        } else {
            clerk->DataGrid()->setFocus(Qt::MouseFocusReason);
        }
        ASSERT_EQ(f->mdiArea()->activeSubWindow(), clerk->parentWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
        QTest::qWait(20);
        EXPECT_FALSE(clerk) << "the window stays open";
        EXPECT_EQ(DialogService::requests().size(), edited ? 1u : 0u);
        EXPECT_TRUE(plu);
    }
    EXPECT_EQ(bytes(), before);
    closeEditors(*f);
}

}  // namespace
}  // namespace apptest
