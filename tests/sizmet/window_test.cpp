/*
 * Drives the real TForm1 window through key presses, clicks, pastes and signals, and checks the
 * texts that its controls show. The fixture writes an ini file, builds the window on it and finds
 * controls by object name; message boxes are scripted, so they are recorded as requests that a
 * test can count afterwards. With the default model a record takes 10 bytes and eight fields start
 * at 1, so the expected totals start from 80 of 1000 bytes. Tests that count boxes or beeps more
 * than once clear the script in between.
 */
#include "common/ui/dialogservice.h"
#include "plannerfixture.h"
#include "sizmet/spinedit.h"
#include "sizmet/tform1.h"
#include "tests/common/uiapp.h"
#include "../app/textnet.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using common::ui::DialogService;
using plannertest::Model;
using sizmet::SpinEdit;
using sizmet::TForm1;

namespace {

// Holds one window at a time together with the folder of its ini file. Scripted dialogs are
// switched on before a window exists and off only after it is gone, because a real modal box would
// block the test.
class PlannerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A platform chosen from outside is kept. Qt reads this variable when the application
        // object is built, so it is set before uiApp() is called.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        testing_support::uiApp();
        DialogService::setScripted(true);
        DialogService::clearScript();
    }
    void TearDown() override
    {
        // The window goes first, while dialogs are still scripted, so a box asked for during its
        // destruction cannot wait for a user.
        form.reset();
        DialogService::clearScript();
        DialogService::setScripted(false);
    }

    TForm1& open(const std::vector<Model>& models)
    {
        return open(plannertest::iniText(models));
    }
    // A second call in the same test replaces the window, and pointers got from child() before it
    // are then dangling; fetch the controls again after each open().
    TForm1& open(const std::string& ini)
    {
        form = std::make_unique<TForm1>(folder.write(QStringLiteral("sizmet.ini"), ini));
        form->show();
        // Key focus needs an active window, and the tests that leave a field with Tab depend on
        // the field really losing focus.
        QApplication::setActiveWindow(form.get());
        return *form;
    }
    // Finds a control by its object name and type. A missing one is reported with its name and
    // returned as null; ASSERT_NE cannot be used here because it returns without a value.
    template <typename T>
    T* child(const char* name)
    {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The user selects the field's text and types over it.
    void typeInto(SpinEdit* spin, const QString& text)
    {
        // With everything selected the first key replaces the old text. The keys arrive one by
        // one, so the field handles each intermediate number: "94" is first 9, then 94.
        spin->setFocus(Qt::MouseFocusReason);
        spin->selectAll();
        QTest::keyClicks(spin, text);
    }
    // Error boxes shown so far, as "caption: text".
    std::vector<std::string> errorBoxes() const
    {
        // Only messages with the critical icon count, in the order they were asked for; other
        // requests in the script are passed over.
        std::vector<std::string> boxes;
        for (const DialogService::Request& r : DialogService::requests()) {
            if (r.kind == DialogService::Kind::Message && r.icon == QMessageBox::Critical)
                boxes.push_back((r.caption + ": " + r.text).toStdString());
        }
        return boxes;
    }

    // Declared before the window, so it is destroyed after it and the ini file's folder outlives
    // the form.
    plannertest::IniFolder folder;
    std::unique_ptr<TForm1> form;
};

TEST_F(PlannerWindow, LayoutNamesAndTexts)
{
    // Long numbers everywhere: 2 GB of one-byte records.
    Model model;
    // Eight counts of 1 at one byte each use 8 bytes, which leaves 1999999992 and makes the
    // highest count 1999999993. These ten-digit figures are the widest texts the labels are
    // measured with below.
    model.size.fill(1);
    model.max.fill(2147483647);
    model.standardEnd = model.end = 2000000000;
    TForm1& w = open({model});
    EXPECT_EQ(w.windowTitle(), "Sizmet");
    EXPECT_EQ(w.size(), QSize(746, 519));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(w.font().pointSize(), 8);

    EXPECT_EQ(child<QComboBox>("ComboModel")->currentText(), "TEST");
    EXPECT_EQ(child<QComboBox>("Combboards")->currentText(), "Standard");
    EXPECT_EQ(child<SpinEdit>("spinClerks")->text(), "1");
    EXPECT_EQ(child<SpinEdit>("spinTPlanTable")->text(), "0");
    EXPECT_EQ(child<QLabel>("lblMaxClerks")->text(), "1999999992 / 1999999993");
    EXPECT_EQ(child<QLabel>("lblTotalValue")->text(), "8 out of 2000000000 bytes used  ( 1999999992 )");
    EXPECT_EQ(child<QPushButton>("Resetbutton")->text(), "All Reset");
    EXPECT_EQ(child<QPushButton>("volmarbutton")->text(), "Volmar Not Used");
    QPushButton* tcp = child<QPushButton>("TPlanButton");
    EXPECT_EQ(tcp->text(), "TCP Function Not Used");
    EXPECT_EQ(tcp->toolTip().split('\n').size(), 5);
    EXPECT_EQ(tcp->toolTipDuration(), 10000);
    QProgressBar* gauge = child<QProgressBar>("guageAll");
    EXPECT_EQ(gauge->maximum(), 2000000000);
    EXPECT_EQ(gauge->value(), 8);
    EXPECT_FALSE(child<QLabel>("lblVolmar")->isVisible());
    EXPECT_FALSE(child<QLabel>("lblTcp")->isVisible());

    // Every name label and its field; every text fits its control.
    int named = 0;
    for (QLabel* label : w.findChildren<QLabel*>()) {
        // A label with a buddy names an input control; labels that only show figures have none and
        // are not counted.
        if (label->buddy())
            ++named;
        if (!label->text().isEmpty()) {
            // The size hint is the width the text needs in the current font, so a hint wider than
            // the label would mean a cut text.
            EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
        }
    }
    EXPECT_EQ(named, 13 + 2);
    for (QPushButton* button : w.findChildren<QPushButton*>())
        EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
    EXPECT_EQ(w.findChildren<SpinEdit*>().size(), 13);
    // One digit and three: a longer text is refused whole, typed or pasted.
    typeInto(child<SpinEdit>("spinTPlanLoc"), "12");
    EXPECT_EQ(child<SpinEdit>("spinTPlanLoc")->text(), "1");
    SpinEdit* table = child<SpinEdit>("spinTPlanTable");
    // The first three digits are taken one by one and the fourth is refused, which leaves 123.
    typeInto(table, "1234");
    EXPECT_EQ(table->text(), "123");
    // A paste arrives as one text, so it is refused as a whole: the field keeps 123 and does not
    // take the first three digits, 456.
    QApplication::clipboard()->setText(QStringLiteral("4567"));
    table->selectAll();
    QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(table->text(), "123");
}

// Every count field by each route a user's tools send text (keys, a paste,
// an input method's preedit then commit, the accessibility interface's set
// and insert): full-width digits read as the digits, a text with another
// character or one longer than the field refused whole (the field keeps its
// count), and the totals follow what the field shows.
TEST_F(PlannerWindow, EveryCountFieldTakesFullWidthDigitsAndRefusesOtherTextWhole)
{
    open({Model {}});
    QStringList faults;
    for (apptest::TextRoute route : apptest::kRoutes)
        for (int round = 0; round < 4; ++round) {
            DialogService::clearScript();
            // Adds a text to the list for each fault instead of failing at once, so the comparison
            // after the loops reports the faults of all routes and rounds together.
            apptest::driveInputs(form.get(), route, round, QStringLiteral("planner"), faults);
        }
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");

    // 50 PLUs committed in full-width digits count as 50 typed.
    open({Model {}});
    // Fetched after the second open(), since the first window and its fields no longer exist.
    SpinEdit* plus = child<SpinEdit>("spinPLUs");
    plus->setFocus();
    plus->selectAll();
    apptest::enterText(plus, apptest::TextRoute::Composed, QStringLiteral("\uff15\uff10"));
    EXPECT_EQ(plus->text(), "50");
    // Going from 1 to 50 PLUs adds 49 records of 10 bytes: 80 + 490 = 570.
    EXPECT_EQ(child<QLabel>("lblTotalValue")->text(), "570 out of 1000 bytes used  ( 430 )");
    // Set without a key (the accessibility interface): the same.
    SpinEdit* bills = child<SpinEdit>("spinCustomerBill");
    // Setting the inner line edit passes by the key handling of the spin field, so the digits must
    // be converted and counted on the text change itself.
    bills->findChild<QLineEdit*>()->setText(QStringLiteral("\uff11\uff10"));
    EXPECT_EQ(bills->text(), "10");
    DialogService::clearScript();
    // A refused text gives a beep and leaves the count at 10. The script is cleared just before,
    // so the one beep counted comes from this text.
    bills->findChild<QLineEdit*>()->setText(QStringLiteral("1x"));
    EXPECT_EQ(bills->text(), "10");
    EXPECT_EQ(DialogService::beeps(), 1);
}

// The 9 is accepted, then 94 is above the limit of 93: one box appears and the field is set to 93,
// the highest count that fits. That adds 92 * 10 bytes to the 80 and fills all 1000, hence 0 / 93.
TEST_F(PlannerWindow, CountAboveTheMaximumIsRefused)
{
    open({Model {}});
    SpinEdit* clerks = child<SpinEdit>("spinClerks");
    ASSERT_EQ(child<QLabel>("lblMaxClerks")->text(), "92 / 93");
    typeInto(clerks, "94");
    EXPECT_EQ(errorBoxes(), (std::vector<std::string> {"Sizmet: Not Accepted."}));
    EXPECT_EQ(clerks->text(), "93");
    EXPECT_EQ(child<QLabel>("lblMaxClerks")->text(), "0 / 93");
    // The memory is full now: each digit typed into another field is refused.
    DialogService::clearScript();
    // Going from 1 to 5 would need 40 bytes and none are free, so the field returns to 1; the
    // second digit fares the same, which makes two boxes.
    typeInto(child<SpinEdit>("spinPLUs"), "50");
    EXPECT_EQ(errorBoxes().size(), 2u);
    EXPECT_EQ(child<SpinEdit>("spinPLUs")->text(), "1");
}

TEST_F(PlannerWindow, ClearedFieldIsSetWhenLeft)
{
    open({Model {}});
    // Two fields with different lowest counts. PLUs start at 1, so 50 of them add 490 bytes to the
    // 80; customer bills start at 0 and add the full 500.
    for (const auto& [name, total] : {std::pair {"spinPLUs", "570 out of 1000 bytes used  ( 430 )"},
                                      std::pair {"spinCustomerBill", "580 out of 1000 bytes used  ( 420 )"}}) {
        SpinEdit* spin = child<SpinEdit>(name);
        typeInto(spin, "50");
        ASSERT_EQ(child<QLabel>("lblTotalValue")->text(), total) << name;
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(spin, Qt::Key_Backspace);
        // While it has the focus the field may stay empty, so that the user can type a new number.
        EXPECT_EQ(spin->text(), "");
        QTest::keyClick(spin, Qt::Key_Tab);
        EXPECT_FALSE(spin->hasFocus());
        // Leaving the empty field puts in its lowest count, 1 or 0, and the total returns to the
        // 80 bytes of the start without a message.
        EXPECT_EQ(spin->text(), std::string(name) == "spinPLUs" ? "1" : "0");
        EXPECT_EQ(child<QLabel>("lblTotalValue")->text(), "80 out of 1000 bytes used  ( 920 )") << name;
    }
    EXPECT_TRUE(errorBoxes().empty());
}

// The floor of 1 is not the field's minimum(), which stays 0 throughout. Typed counts step down
// only as far as 1, All Reset brings back 0, and after one step up from 0 a step down leaves 1.
TEST_F(PlannerWindow, TimeAttendanceStopsAtOneUntilAllReset)
{
    open({Model {}});
    SpinEdit* spin = child<SpinEdit>("spinAttendance");
    EXPECT_EQ(spin->minimum(), 0);
    typeInto(spin, "5");
    // Four steps lead from 5 to 1; the other four must change nothing. One record then makes the
    // total 80 + 10 = 90.
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(spin, Qt::Key_Down);
    EXPECT_EQ(spin->text(), "1");
    EXPECT_EQ(child<QLabel>("lblTotalValue")->text(), "90 out of 1000 bytes used  ( 910 )");
    QTest::mouseClick(child<QPushButton>("Resetbutton"), Qt::LeftButton);
    EXPECT_EQ(spin->text(), "0");
    EXPECT_EQ(spin->minimum(), 0);
    // Up from 0 and down again reaches 0, once; then 1 is the floor again.
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::keyClick(spin, Qt::Key_Down);
    EXPECT_EQ(spin->text(), "1");
    EXPECT_TRUE(errorBoxes().empty());
}

// The Volmar reserve takes 65536 bytes and the TCP reserve 262144. While TCP is on, only its own
// reserve is counted, 80 + 262144 = 262224, and Volmar is disabled but keeps its setting.
// Switching TCP off brings Volmar's bytes back: 80 + 65536 = 65616.
TEST_F(PlannerWindow, TcpReserveDisablesVolmar)
{
    Model model;
    // The default 1000 bytes could hold neither reserve, and a refusal would show an error box.
    model.standardEnd = model.end = 1000000;
    open({model});
    QPushButton* volmar = child<QPushButton>("volmarbutton");
    QPushButton* tcp = child<QPushButton>("TPlanButton");
    QTest::mouseClick(volmar, Qt::LeftButton);
    EXPECT_EQ(volmar->text(), "Volmar Used");
    EXPECT_TRUE(child<QLabel>("lblVolmar")->isVisible());
    QTest::mouseClick(tcp, Qt::LeftButton);
    EXPECT_EQ(tcp->text(), "TCP Function Used");
    EXPECT_FALSE(volmar->isEnabled());
    EXPECT_FALSE(child<QLabel>("lblVolmar")->isEnabled());
    EXPECT_TRUE(child<QLabel>("lblTcp")->isVisible());
    EXPECT_EQ(child<QLabel>("lblTotalValue")->text(), "262224 out of 1000000 bytes used  ( 737776 )");
    QTest::mouseClick(tcp, Qt::LeftButton);
    EXPECT_TRUE(volmar->isEnabled());
    EXPECT_EQ(volmar->text(), "Volmar Used");
    EXPECT_FALSE(child<QLabel>("lblTcp")->isVisible());
    EXPECT_EQ(child<QLabel>("lblTotalValue")->text(), "65616 out of 1000000 bytes used  ( 934384 )");
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(PlannerWindow, ModelListDropsDownAtMostFifteenRows)
{
    std::vector<Model> models(20, Model {});
    for (int i = 0; i < 20; ++i)
        models[std::size_t(i)].name = "MODEL " + std::to_string(i + 1);
    open(models);
    QComboBox* combo = child<QComboBox>("ComboModel");
    EXPECT_EQ(combo->count(), 20);
    EXPECT_EQ(combo->maxVisibleItems(), 15);
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    // Whole rows that fit in the open list. The division rounds down, so a view a few pixels short
    // of 15 rows gives 14, which is accepted below.
    const int rows = view->viewport()->height() / view->sizeHintForRow(0);
    EXPECT_LE(rows, 15);
    EXPECT_GE(rows, 14);
    combo->hidePopup();
    // Choosing an entry, also the current one, runs the model change.
    child<SpinEdit>("spinPLUs")->setText("7");
    // QComboBox sends activated only for a choice by the user, not for setCurrentIndex, so the
    // tests send it themselves. Choosing the current model again must put the 7 back to 1.
    emit combo->activated(0);
    EXPECT_EQ(child<SpinEdit>("spinPLUs")->text(), "1");
    combo->setCurrentIndex(4);
    emit combo->activated(4);
    // A model change also returns the board list to its first entry.
    EXPECT_EQ(child<QComboBox>("Combboards")->currentIndex(), 0);
    EXPECT_EQ(form->planner().modelIndex(), 4);
}

TEST_F(PlannerWindow, ConfigurationErrorShowsOneBoxAndTheWindowGoesOn)
{
    Model good;
    Model bad;
    bad.name = "BAD";
    // The window opens on the first model without a box; the bad value is met only when the second
    // model is chosen.
    bad.override["GAP_TYPE"] = "zero";
    open({good, bad});
    QComboBox* combo = child<QComboBox>("ComboModel");
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    const std::vector<std::string> boxes = errorBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Sizmet: ", 0), 0u);
    // The text must lead the user to the faulty entry: section, key and the value found there.
    EXPECT_NE(boxes[0].find("[BAD], key GAP_TYPE holds \"zero\""), std::string::npos) << boxes[0];
    EXPECT_TRUE(form->isVisible());
    // Going back to a good model must make the window count again: 3 PLUs instead of 1 add 20
    // bytes to the 80. The number of boxes stays at one, so nothing here repeats the error.
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    typeInto(child<SpinEdit>("spinPLUs"), "3");
    EXPECT_EQ(child<QLabel>("lblTotalValue")->text(), "100 out of 1000 bytes used  ( 900 )");
    EXPECT_EQ(errorBoxes().size(), 1u);

    // A file that breaks at start-up: one box, then a window that still answers.
    DialogService::clearScript();
    // Without a readable number of models the list stays empty. The click and the key after it
    // then reach a window that has no model loaded, and it must still be there afterwards.
    open("[Model]\r\nNumber=ten\r\n");
    EXPECT_EQ(errorBoxes().size(), 1u);
    EXPECT_EQ(child<QComboBox>("ComboModel")->count(), 0);
    QTest::mouseClick(child<QPushButton>("volmarbutton"), Qt::LeftButton);
    typeInto(child<SpinEdit>("spinClerks"), "2");
    EXPECT_TRUE(form->isVisible());
}

}  // namespace
