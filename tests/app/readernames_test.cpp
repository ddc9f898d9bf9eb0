// What a screen reader says for an input: the window check's rule (the name
// the input's accessible interface gives, never its content; a label beside
// it it is the buddy of), the panels shown only for some keys, and the names
// the program gives on the windows where the reader found none.
#include "windowsize.h"

#include "../common/windowcheck.h"

#include "app/job/editorbase.h"
#include "controls/labelbuddies.h"

#include <QAccessible>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QStatusBar>

namespace apptest {
namespace {

using testing_support::hasUsefulName;

// The names of the labels an input is labelled by, as the reader gets them.
QStringList labelsOf(QWidget *w)
{
    QStringList out;
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w))
        for (const auto &[label, relation] : iface->relations(QAccessible::Label))
            out << label->text(QAccessible::Name);
    return out;
}

class ReaderNames : public WindowFixture {};

TEST_F(ReaderNames, ContentNamesNothingAndHiddenPanelsAreVisited)
{
    QWidget window;
    auto *grid = new QGridLayout(&window);
    auto *textOnly = new QComboBox;
    textOnly->addItem(QStringLiteral("LEVEL 1"));
    auto *nameOnly = new QComboBox;  // the platform's reader says "LEVEL 1"
    nameOnly->addItem(QStringLiteral("LEVEL 1"));
    nameOnly->setAccessibleName(QStringLiteral("Level"));
    auto *labelled = new QComboBox;
    labelled->addItem(QStringLiteral("LEVEL 1"));
    auto *label = new QLabel(QStringLiteral("&Level"));
    label->setBuddy(labelled);
    auto *edit = new QLineEdit(QStringLiteral("PLU 001"));
    auto *namedEdit = new QLineEdit(QStringLiteral("PLU 001"));
    namedEdit->setAccessibleName(QStringLiteral("PLU name"));
    auto *list = new QListWidget;  // a list takes no name from its label
    auto *listLabel = new QLabel(QStringLiteral("&Kitchen Printer"));
    listLabel->setBuddy(list);
    grid->addWidget(textOnly, 0, 0);
    grid->addWidget(nameOnly, 1, 0);
    grid->addWidget(label, 2, 0);
    grid->addWidget(labelled, 2, 1);
    grid->addWidget(edit, 3, 0);
    grid->addWidget(namedEdit, 4, 0);
    grid->addWidget(listLabel, 5, 0);
    grid->addWidget(list, 5, 1);
    // A panel shown for one kind of key only, with a combo of no name.
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("ClerkPanel"));
    auto *inPanel = new QComboBox(panel);
    inPanel->setObjectName(QStringLiteral("ClerkNoCb"));
    inPanel->addItem(QStringLiteral("0001"));
    (new QVBoxLayout(panel))->addWidget(inPanel);
    grid->addWidget(panel, 6, 0);
    panel->hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const struct {
        QWidget *input;
        bool named;
        const char *what;
    } cases[] = {
        {textOnly, false, "a combo with its current text only"},
        {nameOnly, false, "a combo with an accessible name its reader does not say"},
        {labelled, true, "a combo with a buddy label beside it"},
        {edit, false, "a box with its content only"},
        {namedEdit, true, "a box with an accessible name"},
        {list, false, "a list with a buddy label only"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hasUsefulName(c.input), c.named) << c.what;

    const QStringList faults = testing_support::checkHiddenPanels(&window);
    ASSERT_EQ(faults.size(), 1) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults[0].contains(QLatin1String("ClerkNoCb"))) << faults[0].toStdString();
    EXPECT_FALSE(panel->isVisible());

    // The program's naming: each input named as its reader reads it, and
    // once only however often it runs.
    controls::NameInputsForReader(&window);
    controls::NameInputsForReader(&window);
    EXPECT_TRUE(hasUsefulName(nameOnly));
    EXPECT_EQ(labelsOf(nameOnly), QStringList{QStringLiteral("Level")});
    EXPECT_EQ(labelsOf(labelled), QStringList{QStringLiteral("Level")});
    EXPECT_TRUE(hasUsefulName(list));
    EXPECT_EQ(list->accessibleName(), QStringLiteral("Kitchen Printer"));
    EXPECT_FALSE(hasUsefulName(textOnly));  // nothing to name it by
}

TEST_F(ReaderNames, LabelsWithAMnemonicNameTheInputAfterThem)
{
    QWidget window;
    auto *grid = new QGridLayout(&window);
    auto *right = new QLabel(QStringLiteral("Clerk &Code"));
    auto *code = new QComboBox;
    auto *above = new QLabel(QStringLiteral("Clerk &Name"));
    auto *name = new QComboBox;
    auto *plain = new QLabel(QStringLiteral("Assigned PLU"));
    auto *other = new QComboBox;
    grid->addWidget(right, 0, 0);
    grid->addWidget(code, 0, 1);
    grid->addWidget(above, 1, 0);
    grid->addWidget(name, 2, 0);
    grid->addWidget(plain, 3, 0);
    grid->addWidget(other, 3, 1);
    controls::BuddyLayoutLabels(&window);
    EXPECT_EQ(right->buddy(), code);
    EXPECT_EQ(above->buddy(), name);
    EXPECT_EQ(plain->buddy(), nullptr);  // a caption without a mnemonic is no input's label
    EXPECT_EQ(labelsOf(code), QStringList{QStringLiteral("Clerk Code")});
}

// The inputs the reader found unnamed, in the windows a user opens.
TEST_F(ReaderNames, MenuLevelTouchPanelsAndProgressBar)
{
    orvik::TMainForm *f = openSample("ORV101.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    auto *progress = f->statusBar()->findChild<QProgressBar *>();
    ASSERT_NE(progress, nullptr);
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(progress);
    EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("Progress"));

    job::EditorBase *level = openFromMenu(*f, "AEdit_MuLv");
    ASSERT_NE(level, nullptr);
    auto *combo = level->findChild<QComboBox *>(QStringLiteral("DataCb"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(labelsOf(combo), QStringList{QStringLiteral("Level")});
    closeEditors(*f);
    closeForm();

    f = openSample("ORVK203.EDF");
    ASSERT_NE(f, nullptr);
    job::EditorBase *touch = openFromMenu(*f, "AEdit_TouchREG");
    ASSERT_NE(touch, nullptr);
    const struct {
        const char *combo;
        const char *label;
    } panels[] = {{"ClerkNoCb", "Clerk Code"}, {"ClerkNameCb", "Clerk Name"}, {"PluNoCb", "PLU Code"},
                  {"PluNameCb", "PLU Name"}, {"KeyTypeCb", "Key type"}, {"KeyNameCb", "Key name"}};
    for (const auto &p : panels) {
        auto *cb = touch->findChild<QComboBox *>(QLatin1String(p.combo));
        ASSERT_NE(cb, nullptr) << p.combo;
        EXPECT_EQ(labelsOf(cb), QStringList{QLatin1String(p.label)}) << p.combo;
    }
    EXPECT_EQ(testing_support::checkHiddenPanels(touch)
                  .join(QLatin1Char('\n'))
                  .toStdString(),
              "");
    closeEditors(*f);
}

} // namespace
} // namespace apptest
