// The settings dialogs, opened through their exports with scripted answers; the
// settings file is compared key by key before and after.
#include "comm/comset.h"
#include "comm/services.h"
#include "comm/settingdialogs.h"
#include "comm/varrow.h"
#include "common/codepage.h"
#include "common/filelayer.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "dialogdriver.h"
#include "../common/otheruser.h"
#include "../common/uiapp.h"
#include "../common/windowcheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QAccessible>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using vt::Keys;
using DS = common::ui::DialogService;

namespace {

// Gives the job's settings file in two forms: pnt() for the tests' own reads and writes, pntName()
// as the bytes the exports take. The file does not exist until a test writes it or a dialog saves
// it, so a test can prove that nothing was written by its absence.
class SettingsTest : public vt::LibraryTest {
protected:
    QString pnt() const { return path("job.pnt"); }
    QByteArray pntName() const { return nativePath("job.pnt"); }
};

// Registers what to do with the dialog of the given object name once it appears. It must come
// before the export that opens the dialog, since the export blocks until the dialog is closed.
template <typename Dialog>
void whenDialog(const char *name, std::function<void(Dialog *)> act)
{
    vt::whenShown(QLatin1String(name), [act](QWidget *w) {
        auto *dialog = qobject_cast<Dialog *>(w);
        if (!dialog) {
            ADD_FAILURE() << "wrong window class";
            // Closes even a window of the wrong class, so the test fails with a message instead of
            // hanging in the export.
            w->close();
            return;
        }
        act(dialog);
        // Closes a dialog the script left open, either on purpose or because a failed ASSERT ended
        // the script early.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// DataLen is fixed at da8 because the dialog keeps its data bits box disabled. The order of the
// pairs is the order in which the dialog writes them to a new file, and comparisons of Keys depend
// on it.
Keys serialKeys(const char *port, const char *speed, const char *parity, const char *stop)
{
    return {{"PORT", port}, {"BaudRate", speed}, {"DataLen", "da8"}, {"Parity", parity}, {"Stop", stop}};
}

// Takes its first list by value, so the caller's list stays as it was.
Keys join(Keys a, const Keys &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(SettingsTest, ComSetWritesEveryPortKeyOnOk)
{
    whenDialog<varrow::TComSet>("ComSet", [](varrow::TComSet *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Communication Port Setting"));
        EXPECT_EQ(d->PasswordEdt->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(d->CbBits->isEnabled());
        EXPECT_TRUE(d->UseFtp->isEnabled());
        EXPECT_FALSE(d->UseFtp->isChecked());
        EXPECT_FALSE(d->IpEdt->isEnabled());
        // The indexes chosen here come back as names in the file: 2 and 2 as Com3 and br9600, 1
        // and 1 as paOdd and sb20.
        d->CbPorts->setCurrentIndex(2);
        d->CbBps->setCurrentIndex(2);
        d->CbParity->setCurrentIndex(1);
        d->CbStop->setCurrentIndex(1);
        // Has to be clicked before the FTP inputs are used, because they are disabled until FTP is
        // chosen.
        d->UseFtp->click();
        EXPECT_TRUE(d->IpEdt->isEnabled());
        EXPECT_FALSE(d->CbPorts->isEnabled()) << "the serial group is off while FTP is chosen";
        EXPECT_FALSE(d->PortEdt->isEnabled()) << "the default port is kept while PortChk is checked";
        d->IpEdt->setText(QStringLiteral("10.1.2.3"));
        // Unchecking the default port frees the port edit. The state is saved as DefPortNo=0 next
        // to the typed PortNo.
        d->PortChk->click();
        EXPECT_TRUE(d->PortEdt->isEnabled());
        d->PortEdt->setText(QStringLiteral("2121"));
        d->PASVmodeChk->click();
        d->PCSrvChk->click();
        EXPECT_TRUE(d->HostIpEdt->isEnabled());
        d->HostIpEdt->setText(QStringLiteral("192.168.1.20"));
        d->BranchEdt->setText(QStringLiteral("12"));
        d->MachineEdt->setText(QStringLiteral("7"));
        d->UserNameEdt->setText(QStringLiteral("clerk"));
        d->PasswordEdt->setText(QStringLiteral("s3cret"));
        d->OkBtn->click();
    });
    // The script above runs inside this call. The temporary byte array that holds the file name
    // lives until the call ends, so the pointer stays valid throughout.
    SetCommPort(pntName().constData(), 250, 0);
    // The whole section is compared, so a missing key, an extra one or a change in the order fails
    // the test.
    EXPECT_EQ(vt::sectionOf(pnt(), "Ports"),
              join(serialKeys("Com3", "br9600", "paOdd", "sb20"),
                   Keys{{"FTP", "1"}, {"IPAddress", "10.1.2.3"}, {"BranchNo", "12"}, {"MachineNo", "7"}, {"PortNo", "2121"},
                        {"DefPortNo", "0"}, {"PASV Mode", "1"}, {"PCServer", "1"}, {"HOST", "192.168.1.20"},
                        {"UserName", "clerk"}, {"Password", "s3cret"}}));
    struct stat st {};
    ASSERT_EQ(stat(pntName().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a new settings file holding a password is private";
}

// Tab goes through the dialog as it reads, row by row: the device under the
// port comes next after it, and the FTP rows in their order on the screen
// (the inputs that are off are passed over).
TEST_F(SettingsTest, ComSetTabOrderFollowsTheScreen)
{
    whenDialog<varrow::TComSet>("ComSet", [](varrow::TComSet *d) {
        // Focus and Tab work only in the active window, so the test waits for activation before it
        // sends a key.
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        // Puts the focus on one input, presses Tab the given number of times and records the name
        // of the input reached after each press.
        auto round = [d](QWidget *from, int steps) {
            QStringList names;
            from->setFocus(Qt::TabFocusReason);
            for (int i = 0; i < steps; ++i) {
                // Each key goes to the widget that has the focus now, not to the one the round
                // started from. Otherwise Tab would not walk on.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QWidget *f = QApplication::focusWidget();
                // A combo box's own line edit stands for the combo box.
                while (f && f->parentWidget() && qobject_cast<QComboBox *>(f->parentWidget()))
                    f = f->parentWidget();
                names << (f ? f->objectName() : QStringLiteral("(none)"));
            }
            (void)d;
            return names;
        };
        // CbBits is absent from the list because it is disabled, and Tab passes over it from
        // CbParity to CbStop or before.
        EXPECT_EQ(round(d->CbPorts, 5), (QStringList{"CbDevice", "CbBps", "CbParity", "CbStop", "UseFtp"}));
        // These three clicks enable the FTP inputs, the port edit and the PC server inputs, which
        // the second round would otherwise skip.
        d->UseFtp->click();
        d->PortChk->click();
        d->PCSrvChk->click();
        EXPECT_EQ(round(d->UseFtp, 11), (QStringList{"IpEdt", "PortEdt", "PortChk", "PASVmodeChk", "PCSrvChk",
                                                     "HostIpEdt", "BranchEdt", "MachineEdt", "UserNameEdt",
                                                     "PasswordEdt", "OkBtn"}));
        EXPECT_EQ(d->PortLbl->buddy(), d->PortEdt) << "the FTP port's edit is named by its label";
    });
    SetCommPort(pntName().constData(), 250, 0);
}

// The device of the chosen port: shown beside the port as it is mapped (orvik.ini
// of the library's folder, else /dev/ttyS<n-1>), offered from the system's serial
// devices, typed for an adapter the list lacks and kept per port while the port
// changes; OK stores it in orvik.ini and the settings file keeps its COM number. A
// device the environment variable names is shown but not offered for change.
TEST_F(SettingsTest, ComSetShowsAndStoresTheDeviceOfThePort)
{
    // The variable takes precedence over orvik.ini, so it is cleared for the first half of the
    // test and put back at the end.
    const QByteArray savedEnv = qgetenv("VARROW_SERIAL_DEVICES");
    qunsetenv("VARROW_SERIAL_DEVICES");
    const QString programIni = path("orvik.ini");
    ASSERT_TRUE(common::IniWriteString("SerialDevices", "Com2", "/dev/ttyUSB3", programIni));
    const std::string com1Before = common::IniRead("SerialDevices", "Com1", "<none>", programIni);
    whenDialog<varrow::TComSet>("ComSet", [](varrow::TComSet *d) {
        EXPECT_EQ(d->LbDevice->buddy(), d->CbDevice);
        EXPECT_EQ(d->CbDevice->currentText(), QStringLiteral("/dev/ttyS0"));
        QStringList offered, system;
        for (int i = 0; i < d->CbDevice->count(); ++i)
            offered << d->CbDevice->itemText(i);
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
            system << info.systemLocation();
        // The system may list a device twice and in any order. Sorting and removing duplicates
        // brings the expected list into the form the combo box offers.
        system.sort();
        system.removeDuplicates();
        EXPECT_EQ(offered, system);
        d->CbPorts->setCurrentIndex(1);
        EXPECT_EQ(d->CbDevice->currentText(), QStringLiteral("/dev/ttyUSB3"));
        EXPECT_TRUE(d->CbDevice->isEnabled());
        // Selects the mapped device first, so the typed name replaces it instead of being added to
        // it.
        d->CbDevice->lineEdit()->selectAll();
        QTest::keyClicks(d->CbDevice->lineEdit(), QStringLiteral("/dev/ttyACM0"));
        // Leaving the port and coming back shows that the typed device is kept for Com2 and does
        // not spill over to Com1.
        d->CbPorts->setCurrentIndex(0);
        EXPECT_EQ(d->CbDevice->currentText(), QStringLiteral("/dev/ttyS0"));
        d->CbPorts->setCurrentIndex(1);
        EXPECT_EQ(d->CbDevice->currentText(), QStringLiteral("/dev/ttyACM0"));
        d->OkBtn->click();
    });
    SetCommPort(pntName().constData(), 250, 0);
    EXPECT_EQ(common::IniRead("SerialDevices", "Com2", "<none>", programIni), "/dev/ttyACM0");
    EXPECT_EQ(common::IniRead("SerialDevices", "Com1", "<none>", programIni), com1Before) << "a port not changed keeps its entry";
    EXPECT_EQ(common::IniRead("Ports", "PORT", "<none>", pnt()), "Com2");

    // The settings file names Com2 since the OK above, so the dialog opens on the very port this
    // variable maps.
    qputenv("VARROW_SERIAL_DEVICES", "Com2=/dev/pts/9");
    whenDialog<varrow::TComSet>("ComSet", [](varrow::TComSet *d) {
        EXPECT_EQ(d->CbPorts->currentIndex(), 1);
        EXPECT_EQ(d->CbDevice->currentText(), QStringLiteral("/dev/pts/9"));
        EXPECT_FALSE(d->CbDevice->isEnabled());
        d->CbPorts->setCurrentIndex(2);
        // Com3 has no entry in the variable or in orvik.ini, so the rule with n-1 applies and
        // gives ttyS2, open to change.
        EXPECT_EQ(d->CbDevice->currentText(), QStringLiteral("/dev/ttyS2"));
        EXPECT_TRUE(d->CbDevice->isEnabled());
    });
    SetCommPort(pntName().constData(), 250, 0);
    // A null value means the variable was not set at all, which differs from set but empty, so it
    // is removed rather than set to an empty text.
    if (savedEnv.isNull())
        qunsetenv("VARROW_SERIAL_DEVICES");
    else
        qputenv("VARROW_SERIAL_DEVICES", savedEnv);
}

// Model 150 has no FTP: the file asks for FTP and PC server, yet both are shown off with their
// group disabled. OK writes the two switches as 0 but keeps the stored address, so it is not lost
// to a model that can use it.
TEST_F(SettingsTest, ComSetForAClassicModelTurnsFtpOff)
{
    vt::writeBytes(pnt(), "[Ports]\r\nPORT=Com2\r\nFTP=1\r\nPCServer=1\r\nIPAddress=10.0.0.5\r\n[Other]\r\nSeparator=$3B\r\n");
    whenDialog<varrow::TComSet>("ComSet", [](varrow::TComSet *d) {
        EXPECT_FALSE(d->UseFtp->isChecked());
        EXPECT_FALSE(d->PCSrvChk->isChecked());
        EXPECT_FALSE(d->FtpGrp->isEnabled());
        EXPECT_FALSE(d->UseFtp->isEnabled());
        EXPECT_TRUE(d->CbPorts->isEnabled());
        EXPECT_EQ(d->CbPorts->currentIndex(), 1);
        d->OkBtn->click();
    });
    SetCommPort(pntName().constData(), 150, 0);
    const Keys ports = vt::sectionOf(pnt(), "Ports");
    auto value = [&](const char *key) {
        for (const auto &kv : ports)
            if (kv.first == key)
                return kv.second;
        // The lambda's return type is deduced from the first return as std::string, so the
        // fallback has to be a std::string as well. Its text also makes a missing key differ from
        // an empty value.
        return std::string("(missing)");
    };
    EXPECT_EQ(value("FTP"), "0");
    EXPECT_EQ(value("PCServer"), "0");
    EXPECT_EQ(value("IPAddress"), "10.0.0.5");
    EXPECT_EQ(vt::sectionOf(pnt(), "Other"), (Keys{{"Separator", "$3B"}})) << "other sections stay as they were";
}

TEST_F(SettingsTest, ComSetModelZeroOffersFtpAndCancelWritesNothing)
{
    // DefPortNo=0 is what leaves the port edit open and showing 990. With the default port kept,
    // the edit would be disabled.
    const QByteArray before = "[Ports]\r\nFTP=1\r\nDefPortNo=0\r\nPortNo=990\r\nBaudRate=br1200\r\n";
    vt::writeBytes(pnt(), before);
    whenDialog<varrow::TComSet>("ComSet", [](varrow::TComSet *d) {
        EXPECT_TRUE(d->FtpGrp->isEnabled());
        EXPECT_TRUE(d->UseFtp->isChecked());
        EXPECT_TRUE(d->IpEdt->isEnabled());
        EXPECT_TRUE(d->PortEdt->isEnabled());
        EXPECT_EQ(d->PortEdt->text(), QStringLiteral("990"));
        EXPECT_EQ(d->CbBps->currentIndex(), 5);
        // Filling the inputs from the file must not count as a change, or Cancel would ask
        // although the user did nothing.
        EXPECT_FALSE(d->modified());
        d->CanBtn->click();
        EXPECT_FALSE(d->isVisible()) << "an unchanged dialog closes at once";
    });
    SetCommPort(pntName().constData(), 0, 0);
    // Compares raw bytes, so even a save that added only the default keys would be noticed.
    EXPECT_EQ(vt::fileBytes(pnt()), before);
    EXPECT_TRUE(DS::requests().empty());
}

TEST_F(SettingsTest, ComSetAsksBeforeCancellingAChange)
{
    const QByteArray before = "[Ports]\r\nBaudRate=br9600\r\n";
    vt::writeBytes(pnt(), before);
    whenDialog<varrow::TComSet>("ComSet", [](varrow::TComSet *d) {
        d->CbBps->setCurrentIndex(0);
        // The answer is queued before the click, because the question is asked and answered while
        // the click is still being handled.
        DS::queueButton(QMessageBox::No);
        d->CanBtn->click();
        EXPECT_TRUE(d->isVisible()) << "No keeps the dialog open";
        DS::queueButton(QMessageBox::Yes);
        d->CanBtn->click();
        EXPECT_FALSE(d->isVisible());
    });
    SetCommPort(pntName().constData(), 250, 0);
    EXPECT_EQ(vt::fileBytes(pnt()), before);
    // One question for each of the two clicks on Cancel: the first was answered No, the second
    // Yes.
    ASSERT_EQ(DS::requests().size(), 2u);
    EXPECT_EQ(DS::requests()[0].text, QStringLiteral("Setting has been changed. Do you want to quit ?"));
    EXPECT_EQ(DS::requests()[0].icon, QMessageBox::Question);
}

TEST_F(SettingsTest, ComSetSiteFileKeepsTheResourceFtpValues)
{
    vt::writeBytes(pnt(), "[Ports]\r\nSiteCom=1\r\nFTP=1\r\nIPAddress=10.0.0.9\r\nPORT=com2\r\nParity=paMark\r\nStop=sb15\r\n");
    whenDialog<varrow::TComSet>("ComSet", [](varrow::TComSet *d) {
        EXPECT_FALSE(d->UseFtp->isChecked());
        EXPECT_FALSE(d->UseFtp->isEnabled());
        // "com2" matches no entry, so the first port is taken and saved as Com1. The parity and
        // stop values the dialog does not offer end up as paNone and sb10 in the same way.
        EXPECT_EQ(d->CbPorts->currentIndex(), 0) << "letter case of PORT matters";
        EXPECT_EQ(d->CbParity->currentIndex(), 2);
        d->OkBtn->click();
    });
    SetCommPort(pntName().constData(), 250, 0);
    // Keys already in the file keep their places; the others follow in writing order.
    const Keys expected = {{"SiteCom", "1"},     {"FTP", "0"},      {"IPAddress", "0.0.0.0"}, {"PORT", "Com1"},
                           {"Parity", "paNone"}, {"Stop", "sb10"},  {"BaudRate", "br38400"}, {"DataLen", "da8"},
                           {"BranchNo", "1"},    {"MachineNo", "0"}, {"PortNo", "21"},        {"DefPortNo", "1"},
                           {"PASV Mode", "0"},   {"PCServer", "0"}, {"HOST", "0.0.0.0"},     {"UserName", ""},
                           {"Password", ""}};
    EXPECT_EQ(vt::sectionOf(pnt(), "Ports"), expected);
}

TEST_F(SettingsTest, ComSetAddressEditsTakeOnlyAnAddress)
{
    whenDialog<varrow::TComSet>("ComSet", [](varrow::TComSet *d) {
        d->UseFtp->click();
        // The edit starts with an address in it, so it is emptied before typing.
        d->IpEdt->clear();
        // Typed key by key, each character is judged alone: the final 4 would make the last group
        // 1234 and is refused, while the rest stays.
        QTest::keyClicks(d->IpEdt, QStringLiteral("192.168.0.1234"));
        EXPECT_EQ(d->IpEdt->text(), QStringLiteral("192.168.0.123"));
        d->PCSrvChk->click();
        // A text set whole is refused whole; full-width digits read as ASCII.
        d->HostIpEdt->setText(QStringLiteral("1a2b3"));
        EXPECT_EQ(d->HostIpEdt->text(), QStringLiteral("0.0.0.0"));
        d->HostIpEdt->setText(QStringLiteral("\uff11\uff10\uff0e\uff11"));
        EXPECT_EQ(d->HostIpEdt->text(), QStringLiteral("10.1"));
    });
    SetCommPort(pntName().constData(), 250, 0);
    EXPECT_FALSE(QFile::exists(pnt())) << "closing without OK writes nothing";
}

TEST_F(SettingsTest, TerminalAddress)
{
    whenDialog<varrow::TSetTermAdd>("SetTermAdd", [](varrow::TSetTermAdd *d) {
        // No settings file exists yet, so the boxes show the defaults: A for ID1 and nothing for
        // ID2.
        EXPECT_EQ(d->EdID1->text(), QStringLiteral("A"));
        EXPECT_EQ(d->EdID2->text(), QString());
        d->EdID1->clear();
        // Lower-case keys are raised to capitals as they are typed, and the file receives the
        // capitals.
        QTest::keyClicks(d->EdID1, QStringLiteral("b"));
        QTest::keyClicks(d->EdID2, QStringLiteral("12ab"));
        EXPECT_EQ(d->EdID1->text(), QStringLiteral("B"));
        EXPECT_EQ(d->EdID2->text(), QStringLiteral("12AB"));
        d->OkBtn->click();
    });
    SetID(pntName().constData(), 0);
    EXPECT_EQ(vt::sectionOf(pnt(), "TerminalAddress"), (Keys{{"ID1", "B"}, {"ID2", "12AB"}}));
}

// A file that holds a digit in ID1 shows it; OK says what is wrong and keeps
// the dialog open.
TEST_F(SettingsTest, TerminalAddressRefusesADigitInId1)
{
    vt::writeBytes(pnt(), "[TerminalAddress]\r\nID1=1\r\nID2=\r\n");
    const QByteArray before = vt::fileBytes(pnt());
    whenDialog<varrow::TSetTermAdd>("SetTermAdd", [](varrow::TSetTermAdd *d) {
        // A value loaded from the file is shown even though the box would refuse the same digit
        // when set later. OK is therefore the place that has to check it.
        EXPECT_EQ(d->EdID1->text(), QStringLiteral("1"));
        d->OkBtn->click();
        EXPECT_TRUE(d->isVisible());
        // A failed ASSERT leaves only this script, after which whenDialog still closes the dialog.
        ASSERT_EQ(DS::requests().size(), 1u);
        EXPECT_EQ(DS::requests()[0].text, QStringLiteral("Please check terminal address setting ID1, 2."));
        EXPECT_EQ(DS::requests()[0].icon, QMessageBox::Critical);
        d->CanBtn->click();
    });
    SetID(pntName().constData(), 0);
    EXPECT_EQ(vt::fileBytes(pnt()), before);
}

// Text that reaches the boxes without a key (the accessibility interface, a
// paste): a lower-case letter is raised, a text the box cannot hold (a digit
// in ID1, ten characters in ID2, a sign) is refused whole with a beep; the
// boxes take no input method.
TEST_F(SettingsTest, TerminalAddressTakesCapitalsWholeOrNothing)
{
    whenDialog<varrow::TSetTermAdd>("SetTermAdd", [](varrow::TSetTermAdd *d) {
        EXPECT_FALSE(d->EdID1->testAttribute(Qt::WA_InputMethodEnabled));
        EXPECT_FALSE(d->EdID2->testAttribute(Qt::WA_InputMethodEnabled));
        // Starts the count afresh, so the 3 beeps below belong to the three refused texts that
        // follow.
        DS::clearScript();
        d->EdID1->setText(QStringLiteral("1"));
        // The refused text leaves the earlier content in place: the box still holds A, not an
        // empty text.
        EXPECT_EQ(d->EdID1->text(), QStringLiteral("A"));
        d->EdID2->setText(QStringLiteral("abcdefgh12"));
        EXPECT_EQ(d->EdID2->text(), QString());
        d->EdID2->setText(QStringLiteral("ab-1"));
        EXPECT_EQ(d->EdID2->text(), QString());
        EXPECT_EQ(DS::beeps(), 3);
        d->EdID1->setText(QStringLiteral("c"));
        d->EdID2->setText(QStringLiteral("ab12"));
        // Still 3, so raising letters to capitals is not treated as a refusal.
        EXPECT_EQ(DS::beeps(), 3);
        d->OkBtn->click();
    });
    SetID(pntName().constData(), 0);
    EXPECT_EQ(vt::sectionOf(pnt(), "TerminalAddress"), (Keys{{"ID1", "C"}, {"ID2", "AB12"}}));
}

// The word a box of the dialog refused the last text with ("" when none).
QString refusalWord(QWidget *dialog)
{
    auto *line = dialog->findChild<QLabel *>(QStringLiteral("RefusalWord"));
    // A missing line and a hidden one both count as no refusal, whatever text a hidden line still
    // holds.
    return line && line->isVisible() ? line->text() : QString();
}

// A text the input method commits at the caret of a box that has the keyboard.
void commitAtEnd(controls::TEcrNameEdit *box, const QString &text)
{
    box->setFocus();
    // Moves the caret to the end without selecting, so the committed text is added to the content
    // instead of replacing it.
    box->end(false);
    // An input method shows its text as a preedit before it commits it, so the box goes through
    // both steps in that order.
    QInputMethodEvent preedit(text, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(text.size()), 1, QVariant())});
    QApplication::sendEvent(box, &preedit);
    // This event carries no preedit text, which ends the composition. Only its commit string is
    // meant to enter the box.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

// The terminal address boxes tell the input method (as the platform's input
// context asks the box with the keyboard) that they take none, and hint Latin
// capitals; a text either box refuses, typed or set through the accessibility
// interface, is said in the dialog's own line, which the next text taken
// clears.
TEST_F(SettingsTest, TerminalAddressTakesNoInputMethodAndSaysWhyItRefuses)
{
    whenDialog<varrow::TSetTermAdd>("SetTermAdd", [](varrow::TSetTermAdd *d) {
        for (controls::TEcrNameEdit *box : {d->EdID1, d->EdID2}) {
            box->setFocus();
            // Asks for both properties in one event, with the box focused, as a platform input
            // context would.
            QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImHints);
            QApplication::sendEvent(box, &query);
            EXPECT_FALSE(query.value(Qt::ImEnabled).toBool()) << box->objectName().toStdString();
            EXPECT_TRUE(Qt::InputMethodHints(query.value(Qt::ImHints).toInt()) & Qt::ImhLatinOnly)
                << box->objectName().toStdString();
        }
        using common::ui::Refusal;
        using common::ui::RefusalWord;
        // Sets the value through the accessibility interface, a way into the box that passes no
        // key event. The ASSERT leaves only this lambda, not the script around it.
        auto accessibleSet = [](QWidget *box, const QString &text) {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(box);
            ASSERT_NE(a, nullptr);
            a->setText(QAccessible::Value, text);
        };
        accessibleSet(d->EdID2, QStringLiteral("ABCDEFGHIJ"));
        EXPECT_EQ(d->EdID2->text(), QString());
        EXPECT_EQ(refusalWord(d), RefusalWord(Refusal::TooLong));
        accessibleSet(d->EdID2, QStringLiteral("AB12"));
        EXPECT_EQ(d->EdID2->text(), QStringLiteral("AB12"));
        EXPECT_EQ(refusalWord(d), QString());
        d->EdID1->setFocus();
        // With the whole content selected an accepted character would replace it, so the A that
        // remains shows that a refused key does not delete the selection either.
        d->EdID1->selectAll();
        QTest::keyClicks(d->EdID1, QStringLiteral("-"));
        EXPECT_EQ(d->EdID1->text(), QStringLiteral("A"));
        EXPECT_EQ(refusalWord(d), RefusalWord(Refusal::Unheld));
        accessibleSet(d->EdID1, QStringLiteral("ABCDEFGHIJ"));
        EXPECT_EQ(d->EdID1->text(), QStringLiteral("A"));
        // The word follows the latest refusal: TooLong takes the place of the Unheld left by the
        // typed sign.
        EXPECT_EQ(refusalWord(d), RefusalWord(Refusal::TooLong));
        d->OkBtn->click();
    });
    SetID(pntName().constData(), 0);
    EXPECT_EQ(vt::sectionOf(pnt(), "TerminalAddress"), (Keys{{"ID1", "A"}, {"ID2", "AB12"}}));
}

// The input method's text after an address a box holds: an ideographic
// point and full-width digits read as ASCII; what makes no address (a fifth
// group) is refused whole, with the word in the dialog's line.
TEST_F(SettingsTest, AnAddressTakesTheInputMethodsTextNarrowedOrSaysWhyNot)
{
    whenDialog<varrow::TComSet>("ComSet", [](varrow::TComSet *d) {
        d->UseFtp->click();
        d->IpEdt->setText(QStringLiteral("192.168"));
        // The point, digit and point are narrowed and added to "192.168", which gives "192.168.1."
        // with its last group still open.
        commitAtEnd(d->IpEdt, QStringLiteral(u"\u3002\uff11\u3002"));
        EXPECT_EQ(d->IpEdt->text(), QStringLiteral("192.168.1."));
        EXPECT_EQ(refusalWord(d), QString());
        commitAtEnd(d->IpEdt, QStringLiteral(u"\uff12"));
        EXPECT_EQ(d->IpEdt->text(), QStringLiteral("192.168.1.2"));
        // The address has its four groups by now, so another point would start a fifth. The digit
        // after it is dropped too, because the text is refused as a whole.
        commitAtEnd(d->IpEdt, QStringLiteral(u"\u3002\uff11"));
        EXPECT_EQ(d->IpEdt->text(), QStringLiteral("192.168.1.2"));
        EXPECT_FALSE(refusalWord(d).isEmpty());
        // An accepted text clears the word: 5 is added to the last group, which becomes 25.
        commitAtEnd(d->IpEdt, QStringLiteral(u"\uff15"));
        EXPECT_EQ(d->IpEdt->text(), QStringLiteral("192.168.1.25"));
        EXPECT_EQ(refusalWord(d), QString());
    });
    SetCommPort(pntName().constData(), 250, 0);
}

// Once the library tells its refusals, a box of the host's main window that
// refuses a text leaves that window as it was: no line is laid in it (the
// host's status bar says the word), nothing sits loose over its menu bar.
TEST_F(SettingsTest, ARefusalInTheHostsMainWindowAddsNothingToIt)
{
    // Opening and closing one library dialog first brings the library to the point where it
    // reports refusals. Without it the direct call below would not test that reporting.
    whenDialog<varrow::TSetTermAdd>("SetTermAdd", [](varrow::TSetTermAdd *d) { d->OkBtn->click(); });
    SetID(pntName().constData(), 0);
    QMainWindow window;
    auto *box = new QLineEdit(&window);
    window.setCentralWidget(box);
    window.show();
    QApplication::setActiveWindow(&window);
    box->setFocus();
    // The refusal concerns the box that has the focus, so the test is worthless unless this box
    // has it.
    ASSERT_EQ(QApplication::focusWidget(), box);
    // The list is taken after the window is shown and the box focused, so widgets made by those
    // steps are not mistaken for something the refusal added.
    const QList<QWidget *> before = window.findChildren<QWidget *>();
    common::ui::Refuse(common::ui::Refusal::Unheld);
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("RefusalWord")), nullptr);
    EXPECT_EQ(window.findChildren<QWidget *>(), before);
}

TEST_F(SettingsTest, TerminalAddressMayBeEmpty)
{
    // Starts from filled values, so the empty ones in the result must come from the dialog and not
    // from a new file.
    vt::writeBytes(pnt(), "[TerminalAddress]\r\nID1=C\r\nID2=99\r\n");
    whenDialog<varrow::TSetTermAdd>("SetTermAdd", [](varrow::TSetTermAdd *d) {
        d->EdID1->clear();
        d->EdID2->clear();
        d->OkBtn->click();
    });
    SetID(pntName().constData(), 0);
    // Both keys stay in the section with empty values; they are not removed.
    EXPECT_EQ(vt::sectionOf(pnt(), "TerminalAddress"), (Keys{{"ID1", ""}, {"ID2", ""}}));
    EXPECT_TRUE(varrow::TSetTermAdd::validAddress(QString(), QString()));
    // The check itself does not raise letters: "a" is refused here, although a box turns the same
    // key into A before the check sees it.
    EXPECT_FALSE(varrow::TSetTermAdd::validAddress(QStringLiteral("a"), QString()));
    EXPECT_FALSE(varrow::TSetTermAdd::validAddress(QStringLiteral("A"), QStringLiteral("1-2")));
}

TEST_F(SettingsTest, Modem)
{
    whenDialog<varrow::TModemSet>("ModemSet", [](varrow::TModemSet *d) {
        EXPECT_FALSE(d->Net_UseModem->isChecked());
        // The telephone number and the set-up button depend on the modem switch, which is off when
        // the file does not exist.
        EXPECT_FALSE(d->Net_TelNoEdt->isEnabled());
        EXPECT_FALSE(d->Net_ModemSetBtn->isEnabled());
        EXPECT_EQ(d->Net_ModemInitEdt->text(), QStringLiteral("AT&F&K0X3E0H1"));
        EXPECT_EQ(d->Net_ModemSetupEdt->text(), QStringLiteral("AT&F&D0&K0S0=2E0Q1&W"));
        d->Net_UseModem->click();
        EXPECT_TRUE(d->Net_TelNoEdt->isEnabled());
        EXPECT_TRUE(d->Net_ModemSetBtn->isEnabled());
        // The blank inside the number is kept and reaches the file unchanged.
        d->Net_TelNoEdt->setText(QStringLiteral("0123 456"));
        d->OkBtn->click();
    });
    SetModem(pntName().constData(), 0);
    // All four keys are written, also the two command texts the script never touched, so the
    // defaults become part of the file.
    EXPECT_EQ(vt::sectionOf(pnt(), "Modem"), (Keys{{"UseModem", "1"},
                                                   {"TelNo", "0123 456"},
                                                   {"InitModem", "AT&F&K0X3E0H1"},
                                                   {"SetupModem", "AT&F&D0&K0S0=2E0Q1&W"}}));
}

// Under code page 932 an input method in full-width mode commits full-width
// digits into the FTP port and the telephone number: the boxes show them as
// ASCII and the settings file keeps ASCII (not double-byte codes a link reads
// as port 0 or a modem dials); a kanji in the telephone number is refused.
TEST_F(SettingsTest, FullWidthPortAndTelephoneDigitsAreKeptAsAscii)
{
    ASSERT_TRUE(common::SetCodePage(QStringLiteral("SHIFT_JIS")));
    // Sets the code page back in its destructor, so the later tests get it even when an ASSERT
    // leaves this one early.
    struct Restore {
        ~Restore() { common::SetCodePage(QStringLiteral("windows-1252")); }
    } restore;
    auto commit = [](QWidget *w, const QString &text) {
        w->setFocus();
        // Ctrl+A selects the content, so the committed text replaces what the box held.
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QInputMethodEvent preedit(text, {});
        QApplication::sendEvent(w, &preedit);
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(w, &event);
    };
    whenDialog<varrow::TComSet>("ComSet", [&](varrow::TComSet *d) {
        d->UseFtp->click();
        d->PortChk->click();
        ASSERT_TRUE(d->PortEdt->isEnabled());
        commit(d->PortEdt, QStringLiteral("\uff12\uff11\uff12\uff11"));
        EXPECT_EQ(d->PortEdt->text(), QStringLiteral("2121"));
        // Two kinds of wide point are mixed here, the full-width one and the ideographic one, and
        // both become an ASCII point.
        commit(d->IpEdt, QStringLiteral("\uff11\uff10\uff0e\uff11\u3002\uff12\uff0e\uff13"));
        EXPECT_EQ(d->IpEdt->text(), QStringLiteral("10.1.2.3"));
        d->OkBtn->click();
    });
    SetCommPort(pntName().constData(), 250, 0);
    const Keys ports = vt::sectionOf(pnt(), "Ports");
    // Looks for single pairs instead of comparing the section, because the other keys do not
    // matter to this test.
    EXPECT_NE(std::find(ports.begin(), ports.end(), std::pair<std::string, std::string>{"PortNo", "2121"}), ports.end());
    EXPECT_NE(std::find(ports.begin(), ports.end(), std::pair<std::string, std::string>{"IPAddress", "10.1.2.3"}), ports.end());

    whenDialog<varrow::TModemSet>("ModemSet", [&](varrow::TModemSet *d) {
        d->Net_UseModem->click();
        commit(d->Net_TelNoEdt, QStringLiteral("\uff10\uff13\uff11\uff12"));
        EXPECT_EQ(d->Net_TelNoEdt->text(), QStringLiteral("0312"));
        // Clears the beep count, so the one beep checked below comes from the refused kanji.
        DS::clearScript();
        commit(d->Net_TelNoEdt, QStringLiteral("\u5c71\u7530"));
        // The old number was selected when the kanji arrived, so its survival shows that the
        // refusal came before anything was deleted.
        EXPECT_EQ(d->Net_TelNoEdt->text(), QStringLiteral("0312"));
        EXPECT_EQ(DS::beeps(), 1);
        d->OkBtn->click();
    });
    SetModem(pntName().constData(), 0);
    const Keys modem = vt::sectionOf(pnt(), "Modem");
    EXPECT_NE(std::find(modem.begin(), modem.end(), std::pair<std::string, std::string>{"TelNo", "0312"}), modem.end());
}

TEST_F(SettingsTest, ModemSetOnAPortThatDoesNotOpenNamesTheDeviceAndTheReason)
{
    // The modem dialog takes its port from the [Ports] section of the same file. UseModem=1
    // enables the set-up button from the start.
    vt::writeBytes(pnt(), "[Ports]\r\nPORT=Com3\r\n[Modem]\r\nUseModem=1\r\n");
    // Maps the port to a path that does not exist, so opening it fails in the same way on any
    // machine.
    qputenv("VARROW_SERIAL_DEVICES", "Com3=/nonexistent/modem-line");
    whenDialog<varrow::TModemSet>("ModemSet", [](varrow::TModemSet *d) {
        ASSERT_TRUE(d->Net_ModemSetBtn->isEnabled());
        QTest::mouseClick(d->Net_ModemSetBtn, Qt::LeftButton);
        d->CanBtn->click();
    });
    SetModem(pntName().constData(), 0);
    qunsetenv("VARROW_SERIAL_DEVICES");
    // One message and no more: it names the port, the device it is mapped to and the reason, and
    // closing the dialog adds no question.
    ASSERT_EQ(DS::requests().size(), 1u);
    EXPECT_EQ(DS::requests()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(DS::requests()[0].text,
              QStringLiteral("CommPort Error\nCom3 (/nonexistent/modem-line): the device does not exist"));
}

TEST_F(SettingsTest, ModemCancelWritesNothing)
{
    const QByteArray before = "[Modem]\r\nUseModem=1\r\nTelNo=555\r\n";
    vt::writeBytes(pnt(), before);
    whenDialog<varrow::TModemSet>("ModemSet", [](varrow::TModemSet *d) {
        EXPECT_TRUE(d->Net_UseModem->isChecked());
        EXPECT_EQ(d->Net_TelNoEdt->text(), QStringLiteral("555"));
        d->Net_TelNoEdt->setText(QStringLiteral("777"));
        d->CanBtn->click();
    });
    SetModem(pntName().constData(), 0);
    // A save would show in the bytes, either as 777 or as the two command keys this file lacks.
    EXPECT_EQ(vt::fileBytes(pnt()), before);
}

TEST_F(SettingsTest, NetworkOptionSeparator)
{
    whenDialog<varrow::TSetOption>("SetOption", [](varrow::TSetOption *d) {
        // 44 is the comma, used when the file names no separator.
        EXPECT_EQ(d->EdtSeparator->value(), 44);
        d->EdtSeparator->setValue(10);
        d->OkBtn->click();
    });
    SetOption(pntName().constData(), 0);
    // Saved as a dollar sign and at least two hexadecimal digits, so 10 becomes $0A and not $A.
    EXPECT_EQ(vt::sectionOf(pnt(), "Other"), (Keys{{"Separator", "$0A"}}));

    // A dollar sign marks hexadecimal in either letter case, so $3b is 3 * 16 + 11 = 59, while a
    // bare 59 is read as decimal. Text that is no number, or no text, gives the default 44.
    struct Case {
        const char *text;
        int value;
    } reads[] = {{"$2C", 44}, {"$3b", 59}, {"zz", 44}, {"", 44}, {"59", 59}};
    for (const Case &c : reads)
        EXPECT_EQ(varrow::TSetOption::parseSeparator(c.text), c.value) << c.text;
    EXPECT_EQ(varrow::TSetOption::formatSeparator(44), "$2C");
    // Two digits are a minimum, not a limit: 300 is 1 * 256 + 2 * 16 + 12, and no digit is cut
    // off.
    EXPECT_EQ(varrow::TSetOption::formatSeparator(300), "$12C");
}

TEST_F(SettingsTest, NetworkOptionCancelWritesNothing)
{
    whenDialog<varrow::TSetOption>("SetOption", [](varrow::TSetOption *d) {
        d->EdtSeparator->setValue(10);
        d->CanBtn->click();
    });
    SetOption(pntName().constData(), 0);
    // Cancel does not even create the file, although the value was changed.
    EXPECT_FALSE(QFile::exists(pnt()));
}

TEST_F(SettingsTest, ReportValueOptions)
{
    // The dialog takes its own font size from this section. OK writes the value options alone and
    // has to leave the section as it is.
    vt::writeBytes(pnt(), "[Font]\r\nSize=10\r\n");
    whenDialog<varrow::TOptionValue>("OptionValue", [](varrow::TOptionValue *d) {
        EXPECT_EQ(d->ValueEdt->value(), 2);
        EXPECT_EQ(d->QtyEdt->value(), 3);
        EXPECT_EQ(d->CountEdt->value(), 0);
        EXPECT_EQ(d->PersonsEdt->value(), 0);
        EXPECT_FALSE(d->ErrMessCkBx->isChecked());
        EXPECT_EQ(d->font().pointSize(), 10);
        d->ValueEdt->setValue(4);
        d->PersonsEdt->setValue(1);
        d->ErrMessCkBx->click();
        d->OkBtn->click();
    });
    SetReportOption(pntName().constData(), 0);
    // The stored names differ from those of the inputs: PersonsEdt is saved as Cover_NoOfDecimal
    // and ErrMessCkBx as NoEdfErr_Display.
    EXPECT_EQ(vt::sectionOf(pnt(), "Value_Options"), (Keys{{"Value_NoOfDecimal", "4"},
                                                           {"Qty_NoOfDecimal", "3"},
                                                           {"Count_NoOfDecimal", "0"},
                                                           {"Cover_NoOfDecimal", "1"},
                                                           {"NoEdfErr_Display", "1"}}));
    EXPECT_EQ(vt::sectionOf(pnt(), "Font"), (Keys{{"Size", "10"}}));
}

TEST_F(SettingsTest, ReportValueHelpFollowsItsHelpPage)
{
    // The help button opens HELP/varrow/<context>.html beside the program: enabled only when it is there.
    common::SetProgramFolder(dir.path());
    struct Case {
        bool page;
        // The row without a page has to come first, because the page written for the second row
        // stays in the folder.
        const char *why;
    } cases[] = {{false, "no page"}, {true, "the context's page"}};
    for (const Case &c : cases) {
        if (c.page) {
            QDir(dir.path()).mkpath(QStringLiteral("HELP/varrow"));
            vt::writeBytes(path("HELP/varrow/50.html"), "<html></html>");
        }
        // Starts as the opposite of the expected value, so the check also fails when the dialog
        // never appears and the script does not run.
        bool enabled = !c.page;
        whenDialog<varrow::TOptionValue>("OptionValue", [&enabled](varrow::TOptionValue *d) {
            enabled = d->HlpBtn->isEnabled();
            d->CanBtn->click();
        });
        SetReportOption(pntName().constData(), 0);
        EXPECT_EQ(enabled, c.page) << c.why;
    }
    // The program folder is a setting of the whole process, so it is reset for the tests that
    // follow.
    common::SetProgramFolder(QString());
}

// A job's settings file another user keeps to himself, in the folder a
// group shares: OK in a dialog that could not read it refuses with the reason
// and leaves the file as its owner wrote it.
TEST_F(SettingsTest, OkOnASettingsFileThatCannotBeReadRefusesAndLeavesItAlone)
{
    struct Case {
        const char *name;
        std::function<void(const char *)> open;
    };
    const Case cases[] = {
        {"SetTermAdd", [](const char *f) { SetID(f, 0); }},
        {"ModemSet", [](const char *f) { SetModem(f, 0); }},
        {"SetOption", [](const char *f) { SetOption(f, 0); }},
        {"OptionValue", [](const char *f) { SetReportOption(f, 0); }},
    };
    const QByteArray folder = QFile::encodeName(dir.path());
    // Changing the owner and group needs the rights of root; without them the test stops here.
    ASSERT_EQ(::chown(folder.constData(), 0, testing_support::kOtherGroup), 0);
    // The group may write in the folder, so only the file's own mode stands between the other user
    // and its content. The leading 2 passes the folder's group on to new files.
    ASSERT_EQ(::chmod(folder.constData(), 02775), 0);
    const QByteArray theirs = "[Ports]\r\nPORT=Com2\r\n[TerminalAddress]\r\nID1=B\r\nID2=7\r\n"
                              "[Modem]\r\nUseModem=1\r\nTelNo=5550000\r\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each dialog, so every row starts from the same content even if the one
        // before it failed.
        vt::writeBytes(pnt(), theirs);
        ASSERT_EQ(::chmod(pntName().constData(), 0600), 0);
        // Taken after the mode is set and before the dialog opens, so any difference found later
        // comes from the dialog.
        struct stat before {};
        ASSERT_EQ(::stat(pntName().constData(), &before), 0);
        DS::clearScript();
        bool refused = false;
        vt::whenShown(QLatin1String(c.name), [&](QWidget *w) {
            auto *ok = w->findChild<QPushButton *>(QStringLiteral("OkBtn"));
            ASSERT_NE(ok, nullptr);
            QTest::mouseClick(ok, Qt::LeftButton);
            // Still visible after OK means that the dialog refused to save. The flag is checked
            // after the export, where a failure belongs to the row.
            refused = w->isVisible();
            // The export cannot return while the refusing dialog is open.
            w->close();
        });
        {
            // The other identity lasts only to the end of this block. The checks after it run as
            // the first user again, who can read the file.
            testing_support::AsOtherUser user;
            // AT_EACCESS asks for the effective user, the one that decides whether a file can be
            // opened; a plain access call would ask for the real one. If this user can read the
            // file, there is nothing to refuse and the test is skipped.
            if (!user.ok() || ::faccessat(AT_FDCWD, pntName().constData(), R_OK, AT_EACCESS) == 0)
                GTEST_SKIP() << "no user who may not read the file";
            c.open(pntName().constData());
        }
        EXPECT_TRUE(refused) << "OK closed the dialog";
        ASSERT_EQ(DS::requests().size(), 1u);
        EXPECT_EQ(DS::requests()[0].icon, QMessageBox::Critical);
        EXPECT_EQ(DS::requests()[0].text,
                  QStringLiteral("The settings cannot be saved: the settings file cannot be read.\n%1: Permission denied")
                      .arg(pnt()));
        EXPECT_EQ(vt::fileBytes(pnt()), theirs);
        struct stat after {};
        ASSERT_EQ(::stat(pntName().constData(), &after), 0);
        // A save that writes a new file and renames it over the old one would change the inode
        // even with equal content, and could change the owner as well.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
}

TEST_F(SettingsTest, ModemSetupWindowHasItsCaption)
{
    // Reads the caption from the text table directly, without opening the window.
    EXPECT_EQ(varrow::formText(1, 3, 35), QStringLiteral("Modem Setup"));
}

// The settings dialogs on a laptop's 1024 x 768 screen.
class SettingsOnALaptop : public SettingsTest {
protected:
    void SetUp() override
    {
        // The screen size has to be settled when the application is created, so a run that already
        // has another screen skips these tests. The skip leaves before the base set-up, and the
        // test body does not run.
        if (!testing_support::uiAppOnScreen(QSize(1024, 768)))
            GTEST_SKIP() << "needs a program of its own with a 1024 x 768 screen (run it alone)";
        SettingsTest::SetUp();
    }
};

// Each settings dialog the library shows, and its model choice, opened through
// its export as a host opens it: it lies on the screen, shows every control
// inside it at no less than its least size, shows no mnemonic marker, names
// every input, and Alt with a label's letter moves the focus to its input.
TEST_F(SettingsOnALaptop, EveryDialogFitsTheScreenAndPassesTheWindowCheck)
{
    struct Case {
        const char *name;   // the dialog's object name
        const char *state;  // what the case shows
        const char *pnt;    // the settings file's text
        std::function<void(const char *)> open;
    };
    const Case cases[] = {
        {"ComSet", "FTP on", "[Ports]\r\nFTP=1\r\nPCServer=1\r\n", [](const char *f) { SetCommPort(f, 0, 0); }},
        {"ComSet", "a classic model", "[Ports]\r\nPORT=Com2\r\n", [](const char *f) { SetCommPort(f, 150, 0); }},
        {"SetTermAdd", "", "", [](const char *f) { SetID(f, 0); }},
        {"ModemSet", "", "", [](const char *f) { SetModem(f, 0); }},
        {"SetOption", "", "", [](const char *f) { SetOption(f, 0); }},
        {"OptionValue", "", "", [](const char *f) { SetReportOption(f, 0); }},
        {"SelMod", "", "", [](const char *) { ecr_ModelSelect(0); }},
    };
    // The available area leaves out panels and docks, so a dialog hidden partly behind one counts
    // as off the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Summed over all dialogs and checked at the end, so the mnemonic check cannot pass merely
    // because it found no mnemonic to try.
    int mnemonics = 0;
    for (const Case &c : cases) {
        const QString where = QLatin1String(c.name) + (*c.state ? QStringLiteral(" (%1)").arg(QLatin1String(c.state))
                                                                : QString());
        SCOPED_TRACE(where.toStdString());
        vt::writeBytes(pnt(), c.pnt);
        // Faults are collected as text instead of asserted one by one, so one run lists everything
        // that is wrong with a dialog.
        QStringList faults;
        // Proves that the script ran. Without it an export that opened no dialog would leave the
        // fault list empty and pass.
        bool shown = false;
        vt::whenShown(QLatin1String(c.name), [&](QWidget *w) {
            shown = true;
            w->activateWindow();
            // An inactive window shows as a mnemonic fault below.
            static_cast<void>(QTest::qWaitForWindowActive(w));
            QTest::qWait(20);
            // The frame includes the title bar and the borders, so these have to fit on the screen
            // too, not just the content.
            if (!screen.contains(w->frameGeometry()))
                faults << QStringLiteral("at %1,%2 %3 x %4, off the screen")
                              .arg(w->frameGeometry().x())
                              .arg(w->frameGeometry().y())
                              .arg(w->frameGeometry().width())
                              .arg(w->frameGeometry().height());
            faults << testing_support::checkWindowControls(w, testing_support::Check::All | testing_support::Check::DisabledNames) << testing_support::controlsCutOff(w)
                   << testing_support::checkMnemonics(w, &mnemonics);
            static_cast<QDialog *>(w)->reject();
        });
        // The script refers to local variables of this round, which is sound because the dialog
        // runs and closes within this call.
        c.open(pntName().constData());
        EXPECT_TRUE(shown);
        // Comparing the joined text with an empty one makes a failure print the faults themselves,
        // one to a line.
        EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
    }
    EXPECT_GT(mnemonics, 5);
}

} // namespace
