// The touch panel of the large register by keys typed through a real X
// server with a window manager: the caption's buttons after keys in the key
// names grid, the letters they underline, and the Tab order beside the caption.
#include "realxwindows.h"

#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"
#include "editors/touch/core/touchstate.h"
#include "editors/touch/touchform.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace apptest {
namespace {

using common::ui::DialogService;

class RealXTouch : public RealXWindows<> {
protected:
    void TearDown() override
    {
        if (form_)
            closeEditors(*form_);
        RealXWindows::TearDown();
    }

    // The REG Mode touch window of a copy of ORVK203, the main window active.
    touch::TEditTouchTovelForm *openRegPanel()
    {
        orvik::TMainForm *f = openSample("ORVK203.EDF");
        if (!f)
            return nullptr;
        auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(*f, "AEdit_TouchREG"));
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        return w;
    }
    // The key names grid with the keyboard (a click on its current cell).
    static controls::TStringGridEx *gridWithKeyboard(touch::TEditTouchTovelForm *w)
    {
        auto *grid = w->findChild<controls::TStringGridEx *>(QStringLiteral("KeyNameGrid"));
        if (!grid)
            return nullptr;
        grid->setFocus(Qt::TabFocusReason);
        waitFor([&] { return QApplication::focusWidget() == grid; });
        return QApplication::focusWidget() == grid ? grid : nullptr;
    }
    // The colour dialogs asked for so far, by their titles.
    static QStringList colourDialogs()
    {
        QStringList out;
        for (const auto &r : DialogService::requests())
            if (r.kind == DialogService::Kind::Color)
                out << r.caption;
        return out;
    }
};

// A key in the key names grid (Down, a letter, Escape), then Shift+Tab to
// "Large Font" and Space: the selected key's font turns large, every time
// (the first press was swallowed and the keyboard jumped back to the grid).
// The same for a click on "Background Color", which asks for its colour.
TEST_F(RealXTouch, AButtonPressAfterKeysInTheNamesGridActs)
{
    touch::TEditTouchTovelForm *w = openRegPanel();
    if (!w)
        GTEST_SKIP() << "no sample job in the program folder";
    auto *large = w->findChild<QPushButton *>(QStringLiteral("LargeBtn"));
    auto *back = w->findChild<QPushButton *>(QStringLiteral("BackClrBtn"));
    ASSERT_TRUE(large && back);
    ASSERT_TRUE(large->isEnabled());
    touch::TouchEditorState &st = w->State();
    auto largeNow = [&] {
        const touch::TBtnData *b = st.NumToPKeyImgDat(st.SelCol, st.SelRow);
        return b && b->Large;
    };
    for (const char *key : {"Down", "p", "Escape"}) {
        SCOPED_TRACE(key);
        ASSERT_NE(gridWithKeyboard(w), nullptr);
        ASSERT_TRUE(RealX::keys({QLatin1String(key)}));
        for (int i = 0; i < 12 && QApplication::focusWidget() != large; ++i) {
            QWidget *before = QApplication::focusWidget();
            ASSERT_TRUE(RealX::keys({QStringLiteral("shift+Tab")}));
            waitFor([&] { return QApplication::focusWidget() != before; });
        }
        ASSERT_EQ(QApplication::focusWidget(), large);
        // The key the grid's key chose (a letter goes to the name it starts).
        const bool was = largeNow();
        ASSERT_TRUE(RealX::keys({QStringLiteral("space")}));
        EXPECT_TRUE(waitFor([&] { return largeNow() != was; })) << "the press did nothing";
        EXPECT_EQ(QApplication::focusWidget(), large);

        ASSERT_NE(gridWithKeyboard(w), nullptr);
        ASSERT_TRUE(RealX::keys({QLatin1String(key)}));
        DialogService::clearScript();
        DialogService::queueColor(std::nullopt);
        QTest::mouseClick(back, Qt::LeftButton);
        EXPECT_TRUE(waitFor([] { return !colourDialogs().isEmpty(); })) << "the click did nothing";
    }
}

// Alt and the letters of the colour buttons (the Font Color button
// underlined F, the File menu's letter; it underlines another now): each
// asks for its colour, titled without the letter's mark; no menu opens.
TEST_F(RealXTouch, TheColourButtonsLettersOpenTheirDialogs)
{
    touch::TEditTouchTovelForm *w = openRegPanel();
    if (!w)
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_NE(gridWithKeyboard(w), nullptr);
    for (const char *title : {"Font Color", "Background Color"}) {
        SCOPED_TRACE(title);
        QAbstractButton *button = buttonShowing(w, QLatin1String(title));
        ASSERT_NE(button, nullptr);
        const int key = testing_support::mnemonicKey(button->text());
        ASSERT_NE(key, 0);
        EXPECT_NE(key, Qt::Key_F) << "the File menu's letter";
        DialogService::clearScript();
        DialogService::queueColor(std::nullopt);
        ASSERT_TRUE(RealX::keys({QStringLiteral("alt+") + QKeySequence(key).toString().toLower()}));
        EXPECT_TRUE(waitFor([] { return !colourDialogs().isEmpty(); }));
        EXPECT_EQ(colourDialogs(), QStringList{QLatin1String(title)});
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        if (QApplication::activePopupWidget())
            RealX::keys({QStringLiteral("Escape"), QStringLiteral("Escape")});
    }
}

// Tab from the caption goes to "W" beside it, then on to "Large Font" below.
TEST_F(RealXTouch, TabFromTheCaptionGoesToTheButtonBesideIt)
{
    touch::TEditTouchTovelForm *w = openRegPanel();
    if (!w)
        GTEST_SKIP() << "no sample job in the program folder";
    QWidget *caption = w->findChild<QWidget *>(QStringLiteral("BtnCapEdit"));
    QWidget *wide = w->findChild<QWidget *>(QStringLiteral("DbBtn"));
    QWidget *large = w->findChild<QWidget *>(QStringLiteral("LargeBtn"));
    ASSERT_TRUE(caption && wide && large);
    ASSERT_TRUE(caption->isEnabled() && wide->isEnabled());
    caption->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == caption; }));
    ASSERT_TRUE(RealX::keys({QStringLiteral("Tab")}));
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == wide; }));
    ASSERT_TRUE(RealX::keys({QStringLiteral("Tab")}));
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == large; }));
}

}  // namespace
}  // namespace apptest
