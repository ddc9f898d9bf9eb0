// Keys through a real X server with a window manager, as a user types them:
// Alt and a letter that a control of the editor claims leave the menu bar
// alone, so that the next key stays in the editor. And the main window as the
// window manager frames it.
#include "realxwindows.h"

#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"
#include "editors/touch/core/touchcanvas.h"
#include "editors/touch/touchform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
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
// seen it): Alt+N and Alt+I (its Number and Key Sheet Image buttons), each
// followed by Down, twenty times: every time the button has the keyboard and
// its mode is chosen, no
// menu opens and the menu bar takes no key (the File menu opened with New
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
    QWidget *number = buttonWithText(k.editor, QLatin1String("&Number"));
    QWidget *image = buttonWithText(k.editor, QLatin1String("Key Sheet &Image"));
    ASSERT_TRUE(number && image);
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
        QWidget *target = n ? number : image;
        ASSERT_TRUE(RealX::keys({n ? QStringLiteral("alt+n") : QStringLiteral("alt+i")}));
        const bool reached = waitFor([&] { return QApplication::focusWidget() == target; });
        // The mode the letter names is chosen (Alt+N, which the Network menu
        // shares, only moved the focus).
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
            ADD_FAILURE() << "round " << round << (n ? " Alt+N" : " Alt+I") << ": reached " << reached << ", chosen "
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

}  // namespace
}  // namespace apptest
