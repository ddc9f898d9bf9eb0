// The program's settings dialogs as a screen reader and the keyboard meet
// them (the font dialogs of the Options menu, Default Directory Setting, Comm
// Port Setting): every input named, Tab reaching each; and the addresses
// Comm Port Setting keeps in the job's settings file.
#include "editorwindows.h"

#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"
#include "controls/labelbuddies.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

#include <memory>

namespace apptest {
namespace {

using common::ui::DialogService;

class SettingsDialogs : public WindowFixture {
protected:
    // The name a screen reader reads for the input.
    static QString readerName(QWidget *w)
    {
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
        return i ? i->text(QAccessible::Name) : QString();
    }
    // The inputs of the dialog the keyboard can be on (a box shown for a
    // list it stands in for hands the keyboard to the list).
    static QList<QWidget *> inputsOf(QDialog *d)
    {
        QList<QWidget *> out;
        for (QWidget *w : d->findChildren<QWidget *>())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
                !qobject_cast<QComboBox *>(w->parentWidget()))
                out << w;
        return out;
    }
};

// Screen Font, Fixed Screen Font and Print Font: the font dialog names its
// font, style and size lists and its boxes, and Tab from its first input
// reaches every input, the Size box among them (the lists had no name and Tab
// never reached the Size box); a size typed there and Return keep it.
TEST_F(SettingsDialogs, TheFontDialogNamesEveryInputAndTabReachesEach)
{
    orvik::TMainForm *f = openSample("ORV101.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    struct Case {
        const char *action;
        orvik::FontSpec orvik::JobState::*font;
        int size;
    };
    for (const Case &c : {Case{"AOption_Font", &orvik::JobState::Font, 14},
                          Case{"AOption_FixedFont", &orvik::JobState::FixedFont, 13},
                          Case{"AOption_PrintFont", &orvik::JobState::PrintFont, 9}}) {
        SCOPED_TRACE(c.action);
        QAction *a = f->action(QLatin1String(c.action));
        a->setEnabled(true);
        QStringList unnamed, unreached;
        bool typed = false;
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            // The dialog closes whatever the checks find.
            const std::unique_ptr<QFontDialog, void (*)(QFontDialog *)> closing(d, [](QFontDialog *open) {
                if (open->isVisible())
                    open->reject();
            });
            ASSERT_TRUE(QTest::qWaitForWindowActive(d));
            ASSERT_TRUE(QTest::qWaitFor([d] { return d->isAncestorOf(QApplication::focusWidget()); }, 2000))
                << "the dialog opened without the keyboard";
            const QList<QWidget *> inputs = inputsOf(d);
            for (QWidget *w : inputs)
                if (readerName(w).trimmed().isEmpty())
                    unnamed << testing_support::widgetName(w);
            QSet<QWidget *> reached;
            QLineEdit *sizeBox = nullptr;
            for (int i = 0; i < 2 * inputs.size() && QApplication::focusWidget(); ++i) {
                QWidget *at = QApplication::focusWidget();
                reached.insert(at);
                if (auto *box = qobject_cast<QLineEdit *>(at); box && readerName(box) == QLatin1String("Size"))
                    sizeBox = box;
                QTest::keyClick(at, Qt::Key_Tab);
            }
            for (QWidget *w : inputs)
                if (!reached.contains(w))
                    unreached << testing_support::widgetName(w);
            ASSERT_NE(sizeBox, nullptr) << "Tab never reached the Size box";
            for (int i = 0; i < 2 * inputs.size() && QApplication::focusWidget() != sizeBox; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), sizeBox);
            QTest::keyClick(sizeBox, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(sizeBox, QString::number(c.size));
            QTest::keyClick(sizeBox, Qt::Key_Return);
            typed = !d->isVisible();
        });
        DialogService::setScripted(false);
        a->trigger();
        DialogService::setScripted(true);
        EXPECT_TRUE(unnamed.isEmpty()) << "unnamed: " << unnamed.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(unreached.isEmpty()) << "Tab never reached: " << unreached.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(typed) << "Return did not take the size";
        EXPECT_EQ((f->state().*c.font).size, c.size);
    }
}

// Default Directory Setting's path box and Comm Port Setting's Device box
// are named by their labels.
TEST_F(SettingsDialogs, ThePathAndDeviceBoxesAreNamedByTheirLabels)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    withDialog("DefDirectory", [&] { f->action(QStringLiteral("AOption_Directory"))->trigger(); }, [&](QDialog *d) {
        auto *box = d->findChild<QLineEdit *>(QStringLiteral("DirectoryEdit"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(readerName(box), QStringLiteral("Default Directory Path"));
    });
    withDialog("ComSet", [&] { f->action(QStringLiteral("ALoc_CommSet"))->trigger(); }, [&](QDialog *d) {
        auto *device = d->findChild<QComboBox *>(QStringLiteral("CbDevice"));
        ASSERT_TRUE(device && device->lineEdit());
        const QString label = controls::ShownCaption(d->findChild<QLabel *>(QStringLiteral("LbDevice"))->text());
        ASSERT_FALSE(label.isEmpty());
        EXPECT_EQ(readerName(device->lineEdit()), label);
        for (QWidget *w : inputsOf(d))
            EXPECT_FALSE(readerName(w).trimmed().isEmpty()) << testing_support::widgetName(w).toStdString();
    });
}

// Comm Port Setting of a large register's job, FTP and the PC server ticked:
// an IP address box holding no whole address (a leading zero, three or five
// parts, a part past 255) makes OK say so and stay, the settings file as it
// was; a whole address is kept, in either box.
TEST_F(SettingsDialogs, CommPortSettingRefusesAnAddressThatIsNoneWithAWord)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    struct Case {
        const char *box, *key, *text;
        bool whole;
    };
    const Case cases[] = {
        {"IpEdt", "IPAddress", "0.0.0.019", false},     {"IpEdt", "IPAddress", "10.0.0", false},
        {"IpEdt", "IPAddress", "10.0.0.256", false},    {"IpEdt", "IPAddress", "010.1.1.1", false},
        {"IpEdt", "IPAddress", "10.0.0.19", true},      {"IpEdt", "IPAddress", "0.0.0.0", true},
        {"HostIpEdt", "HOST", "192.168.01.2", false},   {"HostIpEdt", "HOST", "192.168.1.2", true},
    };
    const QString pnt = jobFolder() + QStringLiteral("/ORVK203.pnt");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.text);
        std::string before;
        common::ReadFileBytes(pnt, before);
        NoBoxes boxes;   // the library's own boxes, closed and read
        bool stayed = false;
        withDialog("ComSet", [&] { f->action(QStringLiteral("ALoc_CommSet"))->trigger(); }, [&](QDialog *d) {
            for (const char *tick : {"UseFtp", "PCSrvChk"}) {
                auto *box = d->findChild<QCheckBox *>(QLatin1String(tick));
                ASSERT_TRUE(box && box->isEnabled());
                if (!box->isChecked())
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            }
            auto *edit = d->findChild<QLineEdit *>(QLatin1String(c.box));
            ASSERT_TRUE(edit && edit->isEnabled());
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QLatin1String(c.text));
            ASSERT_EQ(edit->text(), QLatin1String(c.text)) << "the box refused the text as it was typed";
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
            stayed = d->isVisible();
            if (stayed) {
                EXPECT_EQ(d->focusWidget(), edit) << "the box refused is not where the keyboard goes back";
            }
        });
        std::string after;
        common::ReadFileBytes(pnt, after);
        if (c.whole) {
            EXPECT_FALSE(stayed);
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(common::IniRead("Ports", c.key, "", pnt), c.text);
        } else {
            EXPECT_TRUE(stayed);
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_TRUE(boxes.texts.front().contains(QLatin1String(c.text))) << boxes.texts.front().toStdString();
            EXPECT_TRUE(after == before) << "the settings file changed";
        }
    }
}

}  // namespace
}  // namespace apptest
