// Help and the keyboard in the editor windows as a user meets them: F1 shows
// the page of the window the focus is in, the same page as its Help button.
// The keyboard core first: its names are Qt's keywords.
#include "editors/keyboard/core/keyboardjob.h"

#include "windowsize.h"

#include "app/helpform.h"
#include "app/helpsystem.h"
#include "common/ui/dialogservice.h"
#include "editors/keyboard/keyform.h"
#include "editors/keyboard/keyimageform.h"
#include "editors/touch/core/touchstate.h"
#include "editors/touch/touchform.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace apptest {
namespace {

class HelpKeys : public EditorWindowSize {
protected:
    void SetUp() override
    {
        EditorWindowSize::SetUp();
        if (IsSkipped())
            return;
        copyHelpPages(path(QStringLiteral("HELP/orvik")));
        previous_ = qInstallMessageHandler(&HelpKeys::noteMessage);
        messages().clear();
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous_);
        EditorWindowSize::TearDown();
    }
    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }
    static void noteMessage(QtMsgType, const QMessageLogContext &, const QString &text) { messages() << text; }

    // The page the help window shows now.
    QString shownPage() const
    {
        return form_ && form_->helpForm() ? QFileInfo(form_->helpForm()->CurrentPage()).fileName() : QString();
    }

    QtMessageHandler previous_ = nullptr;
};

// The editor's Help button.
QAbstractButton *helpButtonOf(QWidget *editor) { return editor->findChild<QAbstractButton *>(QStringLiteral("HelpBtn")); }

// F1 in the Tax Rate window's grid (101) and on the REG Mode touch window's
// panel (203): the window's page, the one its Help button shows, and no
// ambiguous key on the way.
TEST_F(HelpKeys, F1ShowsTheFocusedWindowsPage)
{
    struct Case {
        const char *sample;
        const char *templ;
        const char *page;
    } cases[] = {
        {"ORV101.EDF", "AEdit_Tax_Rate", "9.html"},
        {"ORVK203.EDF", "AEdit_TouchREG", "128.html"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.templ);
        orvik::TMainForm *f = openSample(c.sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        job::EditorBase *w = openFromMenu(*f, c.templ);
        ASSERT_NE(w, nullptr);
        QWidget *target = w->DataGrid();
        if (!target) {
            // The touch window: the list of key kinds on its panel.
            target = w->findChild<QWidget *>(QStringLiteral("KeyTypeList"));
        }
        ASSERT_NE(target, nullptr);
        QWidget *clickOn = qobject_cast<QAbstractScrollArea *>(target) ? qobject_cast<QAbstractScrollArea *>(target)->viewport() : target;
        QTest::mouseClick(clickOn, Qt::LeftButton, {}, QPoint(std::min(clickOn->width() / 2, 60), std::min(clickOn->height() / 2, 30)));
        QApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        ASSERT_TRUE(w->isAncestorOf(focus)) << focus->metaObject()->className();
        QTest::keyClick(focus, Qt::Key_F1);
        EXPECT_EQ(shownPage(), QLatin1String(c.page));
        // The Help button shows the same page.
        f->helpForm()->hide();
        f->action(QStringLiteral("AHelp_Contents"))->trigger();
        EXPECT_EQ(shownPage(), QLatin1String("index.html")) << "the menu's Contents";
        // The help window is announced as a window, its title read once.
        EXPECT_EQ(f->helpForm()->windowTitle(), QStringLiteral("Orvik Help"));
        EXPECT_EQ(testing_support::checkTopLevels().join(QLatin1Char('\n')).toStdString(), "");
        QAbstractButton *help = helpButtonOf(w);
        ASSERT_NE(help, nullptr);
        help->click();
        EXPECT_EQ(shownPage(), QLatin1String(c.page));
        closeEditors(*f);
    }
    for (const QString &m : messages())
        EXPECT_FALSE(m.contains(QLatin1String("Ambiguous"))) << m.toStdString();
}

// Every Edit entry of 101: F1 from the control the window opens with shows
// the page its Help button shows; F1 in the main window's tree, the contents.
TEST_F(HelpKeys, F1AndTheHelpButtonAgreeInEveryWindow)
{
    orvik::TMainForm *f = openSample("ORV101.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    QStringList shown;
    orvik::HelpSystem::instance().setViewer([&shown](const QString &file) {
        shown << QFileInfo(file).fileName();
        return true;
    });
    QStringList faults;
    int tried = 0;
    for (job::TActionA *e : f->jobs()->Entries()) {
        if (!e->isEnabled())
            continue;
        const QString entry = e->text().remove(QLatin1Char('&')) + QStringLiteral(" (") + e->SrcName + QLatin1Char(')');
        openEntry(*f, e);
        for (QMdiSubWindow *s : f->mdiArea()->subWindowList()) {
            auto *w = qobject_cast<job::EditorBase *>(s->widget());
            QAbstractButton *help = w ? helpButtonOf(w) : nullptr;
            if (!help)
                continue;
            f->mdiArea()->setActiveSubWindow(s);
            QApplication::processEvents();
            QWidget *focus = QApplication::focusWidget();
            if (!focus || !w->isAncestorOf(focus)) {
                faults << entry + QStringLiteral(": the focus is not in the window");
                continue;
            }
            shown.clear();
            QTest::keyClick(focus, Qt::Key_F1);
            help->click();
            ++tried;
            if (shown.size() != 2 || shown[0] != shown[1])
                faults << entry + QStringLiteral(": F1 and Help show ") + shown.join(QStringLiteral(", "));
        }
        closeEditors(*f);
    }
    EXPECT_GT(tried, 20);
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
    // The main window's own controls have their names: the tree of edit
    // windows, and every tool button, by its hint.
    EXPECT_EQ(testing_support::checkWindowControls(f, testing_support::Check::Names).join(QLatin1Char('\n')).toStdString(), "");
    for (QToolBar *bar : f->findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (QWidget *b = bar->widgetForAction(a); b && !a->isSeparator()) {
                EXPECT_EQ(b->accessibleName(), a->toolTip()) << a->objectName().toStdString();
            }
    shown.clear();
    f->editMenuTree()->setFocus();
    QTest::keyClick(f->editMenuTree(), Qt::Key_F1);
    EXPECT_EQ(shown, QStringList{QStringLiteral("index.html")});
    orvik::HelpSystem::instance().setViewer([f](const QString &file) { return f->helpForm()->ShowPage(file); });
    for (const QString &m : messages())
        EXPECT_FALSE(m.contains(QLatin1String("Ambiguous"))) << m.toStdString();
}

// The labels of the Clerk and PLU windows underline no letter of a menu
// title (the Clerk window's "Clerk/Cashier Name" underlined N, the Network
// menu's; the PLU window's N, C and H): each label's own letter, pressed
// twice from the grid, takes the focus to the label's input, the name box
// among them, and no menu opens.
TEST_F(HelpKeys, AnEditorsLabelsLeaveTheMenuLettersAndReachTheirInputs)
{
    struct Case {
        const char *sample;
        const char *templ;
        const char *name;   // the name box
        int least;          // the labels tried at least
    } cases[] = {
        {"ORVK203.EDF", "AEdit_Clerk", "ClkNameEdt", 2},
        {"ORVK203.EDF", "AEdit_PLU", "PluNameEdt", 4},
        {"ORV101.EDF", "AEdit_Clerk", "ClkNameEdt", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.sample) + " " + c.templ);
        orvik::TMainForm *f = openSample(c.sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        job::EditorBase *w = openFromMenu(*f, c.templ);
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
        QStringList menuLetters;
        for (QAction *a : f->menuBar()->actions())
            if (const int key = testing_support::mnemonicKey(a->text()))
                menuLetters << QKeySequence(key).toString();
        QWidget *name = w->findChild<QWidget *>(QLatin1String(c.name));
        ASSERT_NE(name, nullptr);
        int tried = 0;
        bool nameReached = false;
        for (QLabel *l : w->findChildren<QLabel *>()) {
            const int key = testing_support::mnemonicKey(l->text());
            if (!key || !l->buddy() || !l->isVisible() || !l->buddy()->isVisible() || !l->buddy()->isEnabled())
                continue;
            EXPECT_FALSE(menuLetters.contains(QKeySequence(key).toString())) << l->text().toStdString();
            // One label of the window for the letter (two would take turns).
            int claims = 0;
            for (QLabel *o : w->findChildren<QLabel *>())
                claims += o->isVisible() && o->buddy() && testing_support::mnemonicKey(o->text()) == key;
            if (claims != 1)
                continue;
            ++tried;
            w->DataGrid()->setFocus();
            for (int press = 1; press <= 2; ++press) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
                QApplication::processEvents();
                QWidget *focus = QApplication::focusWidget();
                const bool reached = focus && (focus == l->buddy() || l->buddy()->isAncestorOf(focus) ||
                                               focus->focusProxy() == l->buddy());
                EXPECT_TRUE(reached) << l->text().toStdString() << " press " << press << ": focus on "
                                     << (focus ? focus->metaObject()->className() : "nothing");
                nameReached = nameReached || (reached && l->buddy() == name);
                EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << l->text().toStdString() << " press " << press;
                if (QWidget *menu = QApplication::activePopupWidget())
                    menu->close();
            }
        }
        EXPECT_GE(tried, c.least);
        EXPECT_TRUE(nameReached) << "the name box's label was not tried";
        closeEditors(*f);
    }
}

// Keys as the X server gives them: Alt's own press carries the Alt modifier
// (the menu bar watches for it), the letter comes with Alt held, each to the
// widget with the focus at that moment.
void realKey(int key, Qt::KeyboardModifiers held, bool press)
{
    QWidget *to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr);
    const QString text = key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar(key).toLower()) : QString();
    QTest::simulateEvent(to, press, key, held, text, false, -1);
}
void realAltLetter(int key)
{
    realKey(Qt::Key_Alt, Qt::AltModifier, true);
    realKey(key, Qt::AltModifier, true);
    realKey(key, Qt::AltModifier, false);
    realKey(Qt::Key_Alt, Qt::NoModifier, false);
    QApplication::processEvents();
}

// Alt+N from the Clerk window's Name box (203) opens the Network menu through
// the states a user passes: a switch to the REG Mode window and back by a
// click, Alt pressed alone and a click back, the workspace's Ctrl+Tab there
// and back, a clerk key chosen on the touch canvas and Alt+N pressed in the
// REG Mode window (whose clerk panel showed "Clerk &Name"); three presses
// each time, each menu closed by Escape with the keyboard back where it was.
// F10, then N, opens it too.
TEST_F(HelpKeys, AltNOpensTheNetworkMenuFromTheNameBoxAndF10ThenNToo)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *touch = openFromMenu(*f, "AEdit_TouchREG");
    ASSERT_NE(touch, nullptr);
    job::EditorBase *clerk = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);
    QWidget *name = clerk->findChild<QWidget *>(QStringLiteral("ClkNameEdt"));
    ASSERT_TRUE(name && name->isVisible());
    QMenu *network = f->findChild<QMenu *>(QStringLiteral("Menu_Network"));
    ASSERT_NE(network, nullptr);
    auto clickOn = [](QWidget *w) {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(std::min(w->width() / 2, 20), std::min(w->height() / 2, 8)));
        QApplication::processEvents();
    };
    auto inName = [&] {
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == name || name->isAncestorOf(focus));
    };
    // Alt+N opens Network; Escape (as the platform hands it on: to the open
    // menu) closes it and gives the keyboard back to the window it was in.
    auto altNOpensNetwork = [&](QWidget *window, int press) {
        realAltLetter(Qt::Key_N);
        EXPECT_EQ(QApplication::activePopupWidget(), network) << "press " << press;
        QTest::simulateEvent(f->windowHandle(), true, Qt::Key_Escape, Qt::NoModifier, QString(), false, -1);
        QTest::simulateEvent(f->windowHandle(), false, Qt::Key_Escape, Qt::NoModifier, QString(), false, -1);
        QApplication::processEvents();
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
        EXPECT_TRUE(window->isAncestorOf(QApplication::focusWidget())) << "press " << press;
    };
    const std::vector<std::pair<const char *, std::function<void()>>> states = {
        {"clean", [] {}},
        {"after the REG Mode window", [&] { clickOn(touch->findChild<QWidget *>(QStringLiteral("KeyTypeList"))); }},
        {"after Alt alone",
         [&] {
             realKey(Qt::Key_Alt, Qt::AltModifier, true);
             realKey(Qt::Key_Alt, Qt::NoModifier, false);
             QApplication::processEvents();
         }},
        {"after Ctrl+Tab", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier); }},
        {"after a clerk key on the touch canvas and Alt+N there",
         [&] {
             // The sheet's first key made a clerk key and clicked (another
             // key first: a click on the chosen key changes nothing). The
             // touch panel's clerk name row shows, its box disabled.
             auto *t = qobject_cast<touch::TEditTouchTovelForm *>(touch);
             ASSERT_NE(t, nullptr);
             touch::TouchEditorState &st = t->State();
             ASSERT_GE(st.ClerkKeyCount, 1);
             st.Cell(1, 1) = {st.ClerkKeyBase, 0x11};
             QWidget *canvas = t->EditKeyImageForm()->KeyCav();
             QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(canvas->width() / 2, canvas->height() / 2));
             QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(8, 8));
             QApplication::processEvents();
             ASSERT_TRUE(t->findChild<QWidget *>(QStringLiteral("ClerkPanel"))->isVisible());
             QWidget *before = QApplication::focusWidget();
             ASSERT_TRUE(before && touch->isAncestorOf(before));
             for (int press = 1; press <= 3; ++press)
                 altNOpensNetwork(touch, press);
         }},
    };
    for (const auto &[what, before] : states) {
        SCOPED_TRACE(what);
        before();
        clickOn(name);
        ASSERT_TRUE(inName()) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        for (int press = 1; press <= 3; ++press) {
            altNOpensNetwork(clerk, press);
            EXPECT_TRUE(inName()) << "press " << press;
        }
    }
    // F10, then N (without Alt), opens Network too; Escape closes it and
    // gives the keyboard back to the box. (Alt pressed alone does the same
    // under X; the test platform's menu bar never takes Alt alone.)
    clickOn(name);
    ASSERT_TRUE(inName());
    realKey(Qt::Key_F10, Qt::NoModifier, true);
    realKey(Qt::Key_F10, Qt::NoModifier, false);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f->menuBar());
    realKey(Qt::Key_N, Qt::NoModifier, true);
    realKey(Qt::Key_N, Qt::NoModifier, false);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), network);
    // (Escape as the platform hands it on: to the open menu.)
    QTest::simulateEvent(f->windowHandle(), true, Qt::Key_Escape, Qt::NoModifier, QString(), false, -1);
    QTest::simulateEvent(f->windowHandle(), false, Qt::Key_Escape, Qt::NoModifier, QString(), false, -1);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(inName());
    if (QWidget *menu = QApplication::activePopupWidget())
        menu->close();
    closeEditors(*f);
}

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

// The library's help pages, put beside the test program while a case runs.
// Every process of the test program shares that folder: a case holds it
// alone (a lock on a file in it) from before it puts pages in until it has
// taken out the ones it put there.
class LibraryHelpPages {
public:
    explicit LibraryHelpPages(const QStringList &names = {})
    {
        QDir().mkpath(folder());
        lock_ = ::open(QFile::encodeName(folder() + QStringLiteral("/.pages.lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lock_ >= 0)
            while (::flock(lock_, LOCK_EX) != 0 && errno == EINTR) {
            }
        for (const QFileInfo &file : QDir(QStringLiteral(ORVIK_SOURCE_DIR "/data/varrowhelp")).entryInfoList(QDir::Files)) {
            if (!names.isEmpty() && !names.contains(file.fileName()))
                continue;
            const QString to = folder() + QLatin1Char('/') + file.fileName();
            if (!QFileInfo::exists(to) && QFile::copy(file.filePath(), to))
                made_ << to;
        }
    }
    ~LibraryHelpPages()
    {
        for (const QString &f : made_)
            QFile::remove(f);
        if (lock_ >= 0)
            ::close(lock_);
    }
    LibraryHelpPages(const LibraryHelpPages &) = delete;
    LibraryHelpPages &operator=(const LibraryHelpPages &) = delete;
    static QString folder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/HELP/varrow"); }

private:
    int lock_ = -1;
    QStringList made_;
};

// The key-image windows belong to their editor: a real click on a key of the
// drawn sheet (101) or the touch canvas (203), then F1, shows the page the
// editor's Help button shows, never the contents.
TEST_F(HelpKeys, F1InAKeyImageShowsItsEditorsPage)
{
    struct Case {
        const char *sample;
        const char *templ; // nullptr: the first keyboard layout entry
    } cases[] = {{"ORV101.EDF", nullptr}, {"ORVK203.EDF", "AEdit_TouchREG"}};
    QStringList shown;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sample);
        closeForm();
        orvik::TMainForm *f = openSample(c.sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        orvik::HelpSystem::instance().setViewer([&shown](const QString &file) {
            shown << QFileInfo(file).fileName();
            return true;
        });
        QString templ = c.templ ? QString::fromLatin1(c.templ) : QString();
        for (job::TActionA *e : f->jobs()->Entries())
            if (templ.isEmpty() && e->isEnabled() && e->SrcName.contains(QLatin1String("Key")) &&
                !e->SrcName.contains(QLatin1String("Touch")))
                templ = e->SrcName;
        job::EditorBase *editor = openFromMenu(*f, templ.toLatin1().constData());
        ASSERT_NE(editor, nullptr) << templ.toStdString();
        QTest::qWait(30);
        keyboard::TEditKeyImageForm *image = nullptr;
        if (auto *k = qobject_cast<keyboard::TEditKeyForm *>(editor))
            image = k->EditKeyImageForm();
        else if (auto *t = qobject_cast<touch::TEditTouchTovelForm *>(editor))
            image = t->EditKeyImageForm();
        ASSERT_NE(image, nullptr);
        QWidget *canvas = image->KeyCav();
        ASSERT_NE(canvas, nullptr);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(8, 8));
        QApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        shown.clear();
        QTest::keyClick(focus, Qt::Key_F1);
        QAbstractButton *help = helpButtonOf(editor);
        ASSERT_NE(help, nullptr);
        help->click();
        ASSERT_EQ(shown.size(), 2);
        EXPECT_NE(shown[0], QLatin1String("index.html")) << focus->metaObject()->className() << " " << focus->objectName().toStdString();
        EXPECT_EQ(shown[0], shown[1]) << "F1 on the canvas and the editor's Help button";
        closeEditors(*f);
    }
    orvik::HelpSystem::instance().setViewer(nullptr);
}

// F1 in the library's dialogs opened from orvik and in the PLU window's Add
// dialog: the dialog's own page, or the contents where it has none (the
// library's for its dialogs).
TEST_F(HelpKeys, F1InADialogShowsItsPageOrTheContents)
{
    const LibraryHelpPages pages;
    orvik::TMainForm *f = openSample("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    QStringList shown;
    orvik::HelpSystem::instance().setViewer([&shown](const QString &file) {
        shown << QFileInfo(file).dir().dirName() + QLatin1Char('/') + QFileInfo(file).fileName();
        return true;
    });
    struct Case {
        const char *action; // a main menu command, or "PluAdd" for the PLU window's Add button
        const char *page;   // folder/page
    } cases[] = {
        {"ALoc_CommSet", "varrow/index.html"},
        {"ALoc_TerminalAdrs", "varrow/index.html"},
        {"ALoc_Modem", "varrow/index.html"},
        {"ALoc_Option", "varrow/index.html"},
        {"AFile_New", "varrow/520.html"},
        {"PluAdd", "orvik/46.html"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        shown.clear();
        QString dialogTitle;
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            // The key goes to the dialog the user sees in front.
            if (QApplication::activeWindow() != modal) {
                modal->activateWindow();
                return;
            }
            answer.stop();
            dialogTitle = modal->windowTitle();
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && modal->isAncestorOf(focus) ? focus : modal, Qt::Key_F1);
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        answer.start();
        if (QLatin1String(c.action) == QLatin1String("PluAdd")) {
            job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
            ASSERT_NE(plu, nullptr);
            auto *add = plu->findChild<QAbstractButton *>(QStringLiteral("NewBtn"));
            ASSERT_NE(add, nullptr);
            QTest::mouseClick(add, Qt::LeftButton);
        } else {
            f->action(QString::fromLatin1(c.action))->trigger();
        }
        answer.stop();
        QApplication::processEvents();
        ASSERT_FALSE(dialogTitle.isEmpty()) << "no dialog came";
        ASSERT_EQ(shown.size(), 1) << dialogTitle.toStdString() << ": " << shown.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(shown[0], QLatin1String(c.page)) << dialogTitle.toStdString();
        closeEditors(*f);
    }
    orvik::HelpSystem::instance().setViewer(nullptr);
}

// Escape, the desktop's close key and the Close button close the help window.
TEST_F(HelpKeys, TheHelpWindowClosesByKeys)
{
    orvik::TMainForm &f = startForm();
    const std::vector<std::function<void(QWidget *)>> ways = {
        [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); },
        [](QWidget *w) { QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier); },
        [](QWidget *w) {
            if (auto *b = w->window()->findChild<QPushButton *>(QStringLiteral("CloseBtn")))
                QTest::mouseClick(b, Qt::LeftButton);
        },
    };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        SCOPED_TRACE(i);
        f.action(QStringLiteral("AHelp_Contents"))->trigger();
        orvik::THelpForm *help = f.helpForm();
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
        help->activateWindow();
        QApplication::processEvents();
        QWidget *browser = help->findChild<QWidget *>(QStringLiteral("HelpBrowser"));
        ASSERT_NE(browser, nullptr);
        browser->setFocus();
        ways[i](browser);
        QApplication::processEvents();
        EXPECT_FALSE(help->isVisible());
    }
}

// The communications library's Help button inside the program (File > New,
// the model choice's Help): the page shows in the program's help window, and
// nothing goes to the desktop's handler of the file.
TEST_F(HelpKeys, TheLibrarysHelpShowsInTheProgramsHelpWindow)
{
    // The library finds its pages beside the running program: the test
    // program's folder gets the model choice's page while the test runs.
    const LibraryHelpPages pages({QStringLiteral("520.html")});
    const QString page = LibraryHelpPages::folder() + QStringLiteral("/520.html");
    ASSERT_TRUE(QFileInfo::exists(page));
    orvik::TMainForm &f = startForm();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // Whatever would reach the desktop's handler of files lands here.
    QTextBrowser desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "setSource");
    QString shown;
    bool asked = false;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("SelMod") || !w->isVisible())
                continue;
            auto *help = w->findChild<QPushButton *>(QStringLiteral("HlpBtn"));
            if (!asked && help && help->isEnabled()) {
                asked = true;
                QTest::mouseClick(help, Qt::LeftButton);
                shown = f.helpForm()->isVisible() ? f.helpForm()->CurrentPage() : QString();
            }
            if (auto *cancel = w->findChild<QPushButton *>(QStringLiteral("CanBtn")))
                QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    answer.start();
    f.action(QStringLiteral("AFile_New"))->trigger();
    answer.stop();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_TRUE(asked) << "the model choice's Help button was not there to press";
    EXPECT_EQ(QFileInfo(shown).canonicalFilePath(), QFileInfo(page).canonicalFilePath());
    EXPECT_TRUE(desktop.source().isEmpty()) << desktop.source().toString().toStdString();
    EXPECT_TRUE(opened_.isEmpty());
}

// F1 in the Customer File window and in the Customer Group window, which share
// one page: the page is named for both, the customer file first (it opened on
// a page titled "Customer Groups" with the file's part near its end).
TEST_F(HelpKeys, F1InTheCustomerWindowsShowsAPageNamedForThem)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    for (const char *templ : {"AEdit_CustomerFile", "AEdit_CFileGroup"}) {
        SCOPED_TRACE(templ);
        job::EditorBase *w = openFromMenu(*f, templ);
        ASSERT_NE(w, nullptr);
        w->DataGrid()->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), w->DataGrid());
        QTest::keyClick(w->DataGrid(), Qt::Key_F1);
        ASSERT_NE(f->helpForm(), nullptr);
        EXPECT_EQ(shownPage(), QStringLiteral("5.html"));
        EXPECT_TRUE(f->helpForm()->windowTitle().contains(QStringLiteral("Customer File")))
            << f->helpForm()->windowTitle().toStdString();
        EXPECT_TRUE(f->helpForm()->windowTitle().contains(QStringLiteral("Customer Groups")))
            << f->helpForm()->windowTitle().toStdString();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        closeEditors(*f);
    }
}

}  // namespace
}  // namespace apptest
