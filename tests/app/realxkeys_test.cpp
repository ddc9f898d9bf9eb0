// Keys through a real X server with a window manager, as a user types them:
// Alt and a letter that a control of the editor claims leave the menu bar
// alone, so that the next key stays in the editor. And the main window and the
// column matching dialog as the window manager frames them.
#include "realxwindows.h"

#include "app/dialogs/editfindform.h"
#include "app/helpform.h"
#include "app/helpsystem.h"

#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/stringgridex.h"
#include "editors/touch/core/touchcanvas.h"
#include "editors/touch/touchform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace apptest {
namespace {

using RealXKeys = RealXWindows<>;

// A key press or release that a screen reader's bridge held back and hands
// on to the window now (the X server's own come to it as spontaneous).
class HandedOnKeys : public QObject {
public:
    HandedOnKeys() { qApp->installEventFilter(this); }
    ~HandedOnKeys() override { qApp->removeEventFilter(this); }
    int count = 0;
    int lastKey = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && !event->spontaneous() &&
            watched->isWindowType()) {
            ++count;
            lastKey = event->type() == QEvent::KeyRelease ? static_cast<QKeyEvent *>(event)->key() : 0;
        }
        return false;
    }
};

// The classic flat keyboard editor while a screen reader listens (the
// program's bridge then holds each key back until the reader's registry has
// seen it): Alt and the letters of its Number and Key Sheet Image buttons,
// each followed by Down, twenty times: every time the button has the keyboard
// and its mode is chosen, no menu opens and the menu bar takes no key (the
// File menu opened with New
// chosen about every other time: the held Alt press, handed on after the
// letter, armed the bar anew, and its release left the bar waiting).
TEST_F(RealXKeys, AltAndAnEditorsLetterLeaveTheMenuBarAlone)
{
    if (!RealX::readerBus().isEmpty())
        GTEST_SKIP() << RealX::readerBus().toStdString();
    orvik::TMainForm *f = openSample("ORV101.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.editor, nullptr);
    QAbstractButton *number = buttonShowing(k.editor, QLatin1String("Number"));
    QAbstractButton *image = buttonShowing(k.editor, QLatin1String("Key Sheet Image"));
    ASSERT_TRUE(number && image);
    // Their letters, as xdotool names the keys ("alt+u").
    auto altKey = [](const QAbstractButton *b) {
        return QStringLiteral("alt+") + QKeySequence(testing_support::mnemonicKey(b->text())).toString().toLower();
    };
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    k.editorSub->setFocus();
    const QString listening = RealX::readerListens();
    ASSERT_TRUE(listening.isEmpty()) << listening.toStdString();
    HandedOnKeys handedOn;
    QMenuBar *bar = f->menuBar();
    int faults = 0;
    for (int round = 0; round < 20; ++round) {
        const bool n = round % 2 == 0;
        QAbstractButton *target = n ? number : image;
        ASSERT_TRUE(RealX::keys({altKey(n ? number : image)}));
        const bool reached = waitFor([&] { return QApplication::focusWidget() == target; });
        // The mode the letter names is chosen.
        const bool chosen = waitFor([&] { return static_cast<QAbstractButton *>(target)->isChecked(); });
        ASSERT_TRUE(RealX::keys({QStringLiteral("Down")}));
        // Until the reader has let the last key go.
        waitFor([&] { return handedOn.lastKey == Qt::Key_Down; });
        handedOn.lastKey = 0;
        QTest::qWait(25);
        QWidget *focus = QApplication::focusWidget();
        const bool menuOpen = QApplication::activePopupWidget() != nullptr;
        const bool barTook = bar->activeAction() != nullptr || focus == bar;
        if (!reached || !chosen || menuOpen || barTook || !(focus && k.editor->isAncestorOf(focus))) {
            ++faults;
            ADD_FAILURE() << "round " << round << " " << altKey(target).toStdString() << ": reached " << reached << ", chosen "
                          << chosen << ", menu open " << menuOpen << ", bar took the key " << barTook;
            // Back to the editor for the next round.
            for (int i = 0; i < 3 && (QApplication::activePopupWidget() || bar->activeAction()); ++i) {
                RealX::keys({QStringLiteral("Escape")});
                waitFor([&] { return handedOn.lastKey == Qt::Key_Escape; });
            }
        }
    }
    EXPECT_EQ(faults, 0);
    // The bridge held the keys back for the reader.
    EXPECT_GT(handedOn.count, 0);
    closeEditors(*f);
}

// Letters typed at once after Ctrl+F or F1, before the window manager has
// given the keyboard to the Find or Help window, go to that window, not
// into the PLU list's current cell (before, they renamed the PLU): Find the
// first time and again after a click back into the list (its text then the
// letters alone), and Help.
TEST_F(RealXKeys, LettersTypedAtOnceAfterCtrlFOrF1GoToTheWindowTheyOpen)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    auto *grid = qobject_cast<controls::TStringGridEx *>(plu->DataGrid());
    ASSERT_NE(grid, nullptr);
    const auto topLevel = [](const char *name) -> QWidget * {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                return w;
        return nullptr;
    };
    // F1 shows the program's own help window, as it does for a user.
    copyHelpPages(path(QStringLiteral("HELP/orvik")));
    orvik::HelpSystem::instance().setViewer([f](const QString &file) { return f->helpForm()->ShowPage(file); });
    struct Case {
        const char *what, *opener, *window;
    };
    for (const Case &c : {Case{"first Find", "ctrl+f", "EditFindForm"}, Case{"Find again", "ctrl+f", "EditFindForm"},
                          Case{"Help", "F1", "HelpForm"}}) {
        SCOPED_TRACE(c.what);
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(grid->Col(), grid->Row()).center());
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == grid; }));
        const int col = grid->Col(), row = grid->Row();
        const QString name = grid->Cells(col, row);
        ASSERT_TRUE(RealX::keys({QLatin1String(c.opener), QStringLiteral("I"), QStringLiteral("T"),
                                 QStringLiteral("E"), QStringLiteral("M")}));
        QWidget *opened = nullptr;
        ASSERT_TRUE(waitFor([&] { return (opened = topLevel(c.window)) && QApplication::activeWindow() == opened; }));
        QTest::qWait(50);
        if (auto *find = qobject_cast<orvik::TEditFindForm *>(opened)) {
            EXPECT_EQ(find->Text(), QStringLiteral("ITEM"));
        }
        EXPECT_EQ(grid->Cells(col, row), name);
        EXPECT_FALSE(grid->EditorMode());
        opened->close();
    }
    orvik::HelpSystem::instance().setViewer(nullptr);
    closeEditors(*f);
}

// The REG Mode touch window of a register with the touch layouts, by keys
// typed through the server: Ctrl+Tab to the canvas, Right, Down and Return
// select another key than the one the window opened on, and the keyboard
// stays on the canvas.
TEST_F(RealXKeys, TheTouchCanvasChoosesAKeyByKeys)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(*f, "AEdit_TouchREG"));
    ASSERT_NE(w, nullptr);
    QWidget *canvas = w->EditKeyImageForm()->KeyCav();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    const touch::TouchEditorState &st = w->State();
    const QPoint start(st.SelCol, st.SelRow);
    for (int i = 0; i < 4 && QApplication::focusWidget() != canvas; ++i) {
        ASSERT_TRUE(RealX::keys({QStringLiteral("ctrl+Tab")}));
        waitFor([&] { return QApplication::focusWidget() == canvas; });
    }
    ASSERT_EQ(QApplication::focusWidget(), canvas);
    ASSERT_TRUE(RealX::keys({QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Return")}));
    EXPECT_TRUE(waitFor([&] { return QPoint(st.SelCol, st.SelRow) != start; }));
    const QPoint chosen(st.SelCol, st.SelRow);
    EXPECT_GT(chosen.x(), start.x());
    EXPECT_GT(chosen.y(), start.y());
    EXPECT_TRUE(touch::IsKeySize(st.Cell(chosen.x(), chosen.y()).SizeCode));
    EXPECT_EQ(QApplication::focusWidget(), canvas);
    closeEditors(*f);
}

// Screen Color by keys typed through the server: Down to a colour row and
// Return ask for its colour once (the dialog's answer scripted).
TEST_F(RealXKeys, ReturnOnAScreenColorRowAsksForItsColour)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *w = openFromMenu(*f, "AEdit_DispColor");
    ASSERT_NE(w, nullptr);
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    QWidget *grid = w->DataGrid();
    grid->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == grid; }));
    common::ui::DialogService::clearScript();
    common::ui::DialogService::queueColor(QColor(255, 0, 255));
    ASSERT_TRUE(RealX::keys({QStringLiteral("Down"), QStringLiteral("Return")}));
    auto asked = [] {
        int n = 0;
        for (const auto &r : common::ui::DialogService::requests())
            n += r.kind == common::ui::DialogService::Kind::Color;
        return n;
    };
    EXPECT_TRUE(waitFor([&] { return asked() > 0; }));
    EXPECT_EQ(asked(), 1);
    EXPECT_TRUE(w->HasUnsavedEdits());
    closeEditors(*f);
}

// A stored placement as large as the screen (the window's size on a first
// start on a screen smaller than its designed size, as at 200 %): once the
// window manager has framed the window, the frame with its title bar lies
// inside the screen's available area.
TEST_F(RealXKeys, TheMainWindowsFrameLiesInsideTheScreen)
{
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    writeFile(QStringLiteral("orvik.ini"), QStringLiteral("[TMainForm]\r\nLeft=%1\r\nTop=%2\r\nWidth=%3\r\nHeight=%4\r\nState=0\r\n")
                                               .arg(avail.x()).arg(avail.y()).arg(avail.width()).arg(avail.height())
                                               .toStdString());
    orvik::TMainForm &f = startForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    ASSERT_TRUE(waitFor([&] { return !f.windowHandle()->frameMargins().isNull(); })) << "no frame came";
    const bool inside = waitFor([&] { return avail.contains(f.frameGeometry()); });
    const QRect r = f.frameGeometry();
    EXPECT_TRUE(inside) << "frame at " << r.x() << "," << r.y() << " " << r.width() << " x " << r.height() << " in "
                        << avail.width() << " x " << avail.height();
}

// The PLU import's column matching dialog for a file of many headings, on a
// screen 768 pixels high under the window manager, over a main window as
// placed and maximised: the dialog with the frame the manager drew stays on
// the screen (its height allowed for a frame as tall as the main window's,
// which a maximised window draws without its borders, and the dialog's bottom
// edge ran off the screen).
TEST_F(RealXKeys, TheColumnMatchingDialogWithItsFrameStaysOnTheScreen)
{
    for (const char *sample : {"ORVK210.EDF", "ORV101.EDF"})
        for (const bool maximised : {false, true}) {
            SCOPED_TRACE(std::string(sample) + (maximised ? ", maximised" : ""));
            closeForm();
            orvik::TMainForm *f = openSample(sample);
            if (!f)
                GTEST_SKIP() << "no sample job in the program folder";
            if (maximised) {
                f->showMaximized();
                EXPECT_TRUE(waitFor([&] { return f->isMaximized() && f->frameGeometry().height() >= screen_.height() - 4; }));
            }
            ASSERT_NE(openFromMenu(*f, "AEdit_PLU"), nullptr);
            matchingDialogFitsTheScreen(*f, path(QStringLiteral("many.csv")));
        }
}

// Options > ECR Character Map on the large sample, keys typed through the
// server into its Double width character box: a character of the code page
// that no cell holds (y with diaeresis, thorn) is taken typed, over the
// selected mark and into the emptied box alike, as it is pasted; a letter a
// cell holds is refused with the word that says so. Escape leaves the map.
TEST_F(RealXKeys, TheDoubleWidthBoxTakesATypedCharacterOfTheCodePage)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    auto *status = f->findChild<QLabel *>(QStringLiteral("StatusPanel2"));
    ASSERT_NE(status, nullptr);
    const std::string ecm = readFile(QStringLiteral("job/ORVK203.ecm"));
    const QString y = QString::fromUtf8("\xc3\xbf"), thorn = QString::fromUtf8("\xc3\xbe");
    QStringList seen;
    QString word;
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        for (int i = 0; i < 500 && !(d && d->isActiveWindow()); ++i) {
            QTest::qWait(10);
            d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        }
        if (!d)
            return;
        ran = true;
        auto *box = d->findChild<controls::TEcrNameEdit *>(QStringLiteral("DwChar"));
        // Keys that reach the box with no key and no character: xdotool's
        // spare key read by the program after it was mapped back (the tool's
        // race, not the box's answer); such a character is typed again.
        struct BlankKeys : QObject {
            int count = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::KeyPress) {
                    auto *k = static_cast<QKeyEvent *>(e);
                    count += k->key() == 0 && k->text().isEmpty();
                }
                return false;
            }
        } blank;
        if (box)
            box->installEventFilter(&blank);
        if (box && RealX::click(box->mapToGlobal(box->rect().center())) && QTest::qWaitFor([&] { return box->hasFocus(); }, 5000)) {
            const auto typed = [&](const QStringList &keys, const QString &text, const QString &expect) {
                for (int attempt = 0; attempt < 3; ++attempt) {
                    const int blanks = blank.count;
                    RealX::keys(keys);
                    if (!text.isEmpty())
                        RealX::type(text);
                    (void)QTest::qWaitFor([&] { return box->text() == expect; }, 5000);
                    if (box->text() == expect || blank.count == blanks)
                        break;
                }
                seen << box->text();
            };
            typed({QStringLiteral("ctrl+a")}, y, y);
            typed({QStringLiteral("End"), QStringLiteral("BackSpace")}, {}, {});
            typed({QStringLiteral("ctrl+a")}, y, y);   // into the emptied box: no selection
            typed({QStringLiteral("ctrl+a")}, thorn, thorn);
            status->clear();
            RealX::keys({QStringLiteral("ctrl+a")});
            RealX::type(QStringLiteral("A"));
            (void)QTest::qWaitFor([&] { return !status->text().isEmpty(); }, 5000);
            seen << box->text();
            word = status->text();
        }
        RealX::keys({QStringLiteral("Escape")});
    });
    f->action(QStringLiteral("AOption_Ascii"))->trigger();
    ASSERT_TRUE(ran) << "the character map opened";
    EXPECT_EQ(seen, (QStringList{y, QString(), y, thorn, thorn}));
    EXPECT_TRUE(word.contains(QLatin1String("a cell of the table already holds the character"))) << word.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("job/ORVK203.ecm")), ecm);
}

}  // namespace
}  // namespace apptest
