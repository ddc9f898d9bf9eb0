// The inputs of the site configuration window: the terminal-address and
// address edits, the location grid's names, the pages' input names and
// mnemonics, and every input by every text route, saved by OK.
#include "comm/dialogkit.h"
#include "tests/common/uiapp.h"
#include "comm/hostwindow.h"
#include "comm/jobs/comsteps.h"
#include "comm/services.h"
#include "comm/site/siteedit.h"
#include "comm/site/siteeditrules.h"
#include "comm/site/sitetree.h"
#include "common/filelayer.h"
#include "dialogdriver.h"
#include "../common/focusframe.h"
#include "../common/windowcheck.h"
#include "siteedit.h"
#include "sitefixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "controls/strcolgrid.h"
#include "common/codepage.h"
#include "../app/textnet.h"

#include <QTreeWidgetItemIterator>

#include <climits>
#include <functional>

using common::ui::DialogService;
using namespace varrow::site;

namespace {

using st::oneNetwork;
using st::SiteEditTest;

TEST_F(SiteEditTest, TerminalAddressAndAddressEditsKeepOnlyWhatTheyMayHold)
{
    site(oneNetwork(200, 3, {1}));
    auto f = open();
    select(*f, "ECR1");
    const TECRData &ecr = *f->Tree().roots[0]->children[0]->children[0]->ecr;
    f->ECR_ID1Edt->selectAll();
    DialogService::clearScript();
    QTest::keyClicks(f->ECR_ID1Edt, QStringLiteral("7"));
    EXPECT_EQ(f->ECR_ID1Edt->text(), QStringLiteral("A")) << "a digit is refused whole";
    EXPECT_EQ(ecr.ID1, "A");
    EXPECT_EQ(DialogService::beeps(), 1);
    QTest::keyClicks(f->ECR_ID1Edt, QStringLiteral("q"));
    EXPECT_EQ(ecr.ID1, "Q");
    QTest::keyClicks(f->ECR_ID2Edt, QStringLiteral("a-1"));
    EXPECT_EQ(f->ECR_ID2Edt->text(), QStringLiteral("A1"));
    EXPECT_EQ(ecr.ID2, "A1");

    // Keys: the one a group cannot hold is refused. A text set whole (a
    // paste, the accessibility interface): refused whole with a beep unless
    // it is an address; full-width digits and points read as ASCII.
    f->IpAddEdt->setText(QString());
    f->IpAddEdt->setFocus();
    QTest::keyClicks(f->IpAddEdt, QStringLiteral("192.168.0.1234"));
    EXPECT_EQ(f->IpAddEdt->text(), QStringLiteral("192.168.0.123"));
    EXPECT_EQ(ecr.IPAddress, "192.168.0.123");
    struct Case {
        const char *set, *kept;
        int beeps;
    } cases[] = {{"1.2.3.4.5", "192.168.0.123", 1},
                 {"1234567890123456", "192.168.0.123", 1},
                 {"10.0.0.x7", "192.168.0.123", 1},
                 {"\xef\xbc\x91\xef\xbc\x90\xef\xbc\x8e\xef\xbc\x90\xe3\x80\x82\xef\xbc\x97", "10.0.7", 0},
                 {"1.2.3.4.", "1.2.3.4.", 0}};
    for (const Case &c : cases) {
        DialogService::clearScript();
        f->IpAddEdt->setText(QString::fromUtf8(c.set));
        EXPECT_EQ(f->IpAddEdt->text(), QLatin1String(c.kept)) << c.set;
        EXPECT_EQ(ecr.IPAddress, c.kept) << c.set;
        EXPECT_EQ(DialogService::beeps(), c.beeps) << c.set;
    }
    int caret = 9;
    EXPECT_EQ(varrow::filterIpText(QStringLiteral("1.2.3.4.5"), caret), QStringLiteral("1.2.3.4")) << "the port dialog's filter as it was";
}

// A click on the location name that is already current, then a name typed at
// once: the name lands in that cell as after a click on another cell, and OK
// writes it and nothing else.
TEST_F(SiteEditTest, ALocationNameTypedRightAfterASecondClickOnItsCellIsSaved)
{
    QByteArray text = oneNetwork(200, 3, {1}, 1);
    text.replace("FTP=\r\n", "FTP=1\r\n");   // as OK writes it
    site(text);
    const QByteArray before = siteBytes();
    ASSERT_TRUE(before.contains("Location2=2,\"Bar\"\r\n"));
    auto f = open();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    select(*f, "Site1");
    controls::TStrColGrid *grid = f->Sit_LocGrid;
    ASSERT_TRUE(grid->isVisible());
    const auto click = [grid] {
        const QRect r = grid->CellRect(1, 2);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->mapFrom(grid, r.center()));
    };
    click();
    ASSERT_EQ(grid->Row(), 2);
    ASSERT_EQ(grid->Col(), 1);
    // Long enough after the first click not to make a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    click();
    for (const char key : std::string("Cellar"))
        QTest::keyClick(QApplication::focusWidget(), key);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid->Cells(1, 2), QStringLiteral("Cellar"));
    f->OkBtn->click();
    EXPECT_FALSE(f->isVisible());
    QByteArray expected = before;
    expected.replace("Location2=2,\"Bar\"\r\n", "Location2=2,Cellar\r\n");
    EXPECT_EQ(siteBytes().toStdString(), expected.toStdString());
}

// Every page as the user opens it through the site control: no caption shows
// a mnemonic marker, every input has a name, the controls have their room,
// and Alt with a label's letter moves the focus to its input (the register's
// IP address on an FTP network).
TEST_F(SiteEditTest, EveryPageNamesItsInputsAndItsMnemonicsReachThem)
{
    site(oneNetwork(200, 3, {1}));
    QStringList faults;
    int checked = 0;
    vt::whenShown(QStringLiteral("Edit_SiteForm"), [&](QWidget *w) {
        auto *f = static_cast<TEdit_SiteForm *>(w);
        f->activateWindow();
        // An inactive window or sizes that never settle show as faults below.
        static_cast<void>(QTest::qWaitForWindowActive(f));
        for (const char *node : {"Site1", "Net1", "ECR1"}) {
            select(*f, node);
            // The window takes the page's least size once its layout has run.
            static_cast<void>(QTest::qWaitFor(
                [&] { return testing_support::checkWindowControls(f, testing_support::Check::Sizes).isEmpty(); }, 2000));
            for (const QString &fault : testing_support::checkWindowControls(f, testing_support::Check::All | testing_support::Check::DisabledNames) + testing_support::checkMnemonics(f, &checked))
                faults << QLatin1String(node) + QStringLiteral(": ") + fault;
        }
        DialogService::queueButton(QMessageBox::No);
        vt::part<QPushButton>(w, "CanBtn")->click();
    });
    Site_Control(native("site.sgp"), 0);
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_GE(checked, 1);
}

// Every input of every page of the site editor (the site with its location
// grid, an FTP network and a modem network, a register of each), found by
// walking the pages, given by each of the five routes a full-width digit (or
// a text of its kind), a character the code page lacks, a text longer than
// the field and a character no code page holds, under code page 932: each
// input takes it whole, narrows it to ASCII or refuses it whole (no box
// shows a character it cannot keep); after OK the editor opened again shows
// what each input showed, so the site file holds what the boxes showed.
TEST_F(SiteEditTest, EveryInputTakesRefusesOrNarrowsItsTextAndOkSavesWhatItShows)
{
    ASSERT_TRUE(common::SetCodePage(QStringLiteral("SHIFT_JIS")));
    struct Restore {
        ~Restore() { common::SetCodePage(QStringLiteral("windows-1252")); }
    } restore;
    QByteArray ftp = st::savedNetwork(1, 1, 1, 1, 200, {st::savedEcr(1, false, {})});
    ftp.replace("ConnectType=0", "ConnectType=3").replace("FTP=\n", "FTP=1\n").replace("PCServe=0", "PCServe=1");
    QByteArray modem = st::savedNetwork(1, 2, 1, 2, 150, {st::savedEcr(2, false, {})});
    modem.replace("ConnectType=0", "ConnectType=2").replace("UseModem=0", "UseModem=1");
    const QByteArray text =
        st::crlf("[SiteGroup]\nSiteCount=1\n\n" + st::savedSite(1, 1, 2, {"1,\"Shop\"", "2,\"Bar\""}) + ftp + modem);
    // The pages of the tree's nodes in tree order (a name edit renames its node).
    auto nodes = [](TEdit_SiteForm &f) {
        QList<QTreeWidgetItem *> out;
        for (QTreeWidgetItemIterator it(f.SiteTree); *it; ++it)
            out << *it;
        return out;
    };
    auto page = [](TEdit_SiteForm &f) -> QWidget * {
        for (QWidget *p : {f.Pnl_Site, f.Pnl_PoS, f.Pnl_ECR})
            if (p->isVisible())
                return p;
        return nullptr;
    };
    QStringList faults;
    for (apptest::TextRoute route : apptest::kRoutes)
        for (int round = 0; round < 4; ++round) {
            site(text);
            DialogService::clearScript();
            std::map<QString, QString> before, after;
            {
                auto f = open();
                f->activateWindow();
                const QList<QTreeWidgetItem *> items = nodes(*f);
                ASSERT_EQ(items.size(), 5);
                for (int n = 0; n < items.size(); ++n) {
                    f->SiteTree->setCurrentItem(nodes(*f)[n]);
                    QWidget *p = page(*f);
                    ASSERT_NE(p, nullptr);
                    const QString where = QStringLiteral("node %1 (%2)").arg(n).arg(p->objectName());
                    std::map<QString, QString> shown;
                    apptest::driveInputs(p, route, round, where, faults, &shown);
                    for (const auto &[key, value] : shown)
                        before[where + QLatin1Char(' ') + key] = value;
                    if (p != f->Pnl_Site)
                        continue;
                    // The first location's name, opened for typing as a user does.
                    controls::TStrColGrid *grid = f->Sit_LocGrid;
                    const QRect r = grid->CellRect(1, 1);
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->mapFrom(grid, r.center()));
                    QTest::keyClick(grid, Qt::Key_F2);
                    QWidget *cell = QApplication::focusWidget();
                    ASSERT_NE(cell, nullptr);
                    const QString was = grid->Cells(1, 1);
                    const QString given = apptest::roundText(f->Sit_NameEdt, apptest::Kind::Name, round);
                    QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
                    apptest::enterText(cell, route, given);
                    if (QApplication::focusWidget() == cell)
                        QTest::keyClick(cell, Qt::Key_Return);
                    const QString now = grid->Cells(1, 1);
                    if (now.contains(QStringLiteral("\U0001F370")) || now.count(QLatin1Char('?')) > was.count(QLatin1Char('?')))
                        faults << QStringLiteral("location 1 (%1, \"%2\"): shows \"%3\"")
                                      .arg(QLatin1String(apptest::routeName(route)), given, now);
                    before[QStringLiteral("location 1")] = now;
                }
                DialogService::queueButton(QMessageBox::Yes);
                DialogService::queueButton(QMessageBox::Yes);
                f->OkBtn->click();
                EXPECT_FALSE(f->isVisible()) << apptest::routeName(route) << " round " << round;
            }
            auto f = open();
            const QList<QTreeWidgetItem *> items = nodes(*f);
            ASSERT_EQ(items.size(), 5);
            for (int n = 0; n < items.size(); ++n) {
                f->SiteTree->setCurrentItem(nodes(*f)[n]);
                QWidget *p = page(*f);
                for (const auto &[key, input] : apptest::allInputsOf(p))
                    after[QStringLiteral("node %1 (%2) ").arg(n).arg(p->objectName()) + key] = apptest::shown(input);
            }
            after[QStringLiteral("location 1")] = f->Sit_LocGrid->Cells(1, 1);
            for (const auto &[key, value] : before)
                if (after[key] != value)
                    faults << QStringLiteral("%1 (%2 round %3): showed \"%4\", the saved site shows \"%5\"")
                                  .arg(key, QLatin1String(apptest::routeName(route)))
                                  .arg(round)
                                  .arg(value, after[key]);
            f->close();
        }
    faults.removeDuplicates();
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
}

} // namespace
