// Keys through a real X server with a window manager, as a user types them:
// Alt and a letter that a control of the editor claims leave the menu bar
// alone, so that the next key stays in the editor.
#include "windowsize.h"
#include "realx.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace apptest {
namespace {

class RealXKeys : public WindowFixture {
protected:
    RealXKeys() { screen_ = QSize(1024, 768); }
    void SetUp() override
    {
        const QString why = RealX::start(screen_);
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        WindowFixture::SetUp();
    }
};

// Waits (up to a second) until done() holds, the events handled meanwhile.
bool waitFor(const std::function<bool()> &done)
{
    for (int i = 0; i < 100 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

// The classic flat keyboard editor: Alt+N and Alt+I (its Number and Key
// Sheet Image buttons), each followed by Down, twenty times: every time the
// button has the keyboard, no menu opens and the menu bar takes no key (the
// File menu opened with New chosen about every other time).
TEST_F(RealXKeys, AltAndAnEditorsLetterLeaveTheMenuBarAlone)
{
    orvik::TMainForm *f = openSample("ORV101.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.editor, nullptr);
    QWidget *number = nullptr, *image = nullptr;
    for (QAbstractButton *b : k.editor->findChildren<QAbstractButton *>()) {
        if (b->text() == QLatin1String("&Number"))
            number = b;
        if (b->text() == QLatin1String("Key Sheet &Image"))
            image = b;
    }
    ASSERT_TRUE(number && image);
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    k.editorSub->setFocus();
    QMenuBar *bar = f->menuBar();
    int faults = 0;
    for (int round = 0; round < 20; ++round) {
        const bool n = round % 2 == 0;
        QWidget *target = n ? number : image;
        ASSERT_TRUE(RealX::keys({n ? QStringLiteral("alt+n") : QStringLiteral("alt+i")}));
        const bool reached = waitFor([&] { return QApplication::focusWidget() == target; });
        ASSERT_TRUE(RealX::keys({QStringLiteral("Down")}));
        QTest::qWait(40);
        QWidget *focus = QApplication::focusWidget();
        const bool menuOpen = QApplication::activePopupWidget() != nullptr;
        const bool barTook = bar->activeAction() != nullptr || focus == bar;
        if (!reached || menuOpen || barTook || !(focus && k.editor->isAncestorOf(focus))) {
            ++faults;
            ADD_FAILURE() << "round " << round << (n ? " Alt+N" : " Alt+I") << ": reached " << reached << ", menu open "
                          << menuOpen << ", bar took the key " << barTook;
            // Back to the editor for the next round.
            for (int i = 0; i < 3 && (QApplication::activePopupWidget() || bar->activeAction()); ++i) {
                RealX::keys({QStringLiteral("Escape")});
                QTest::qWait(20);
            }
        }
    }
    EXPECT_EQ(faults, 0);
    closeEditors(*f);
}

}  // namespace
}  // namespace apptest
