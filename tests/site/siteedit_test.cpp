// The site configuration window driven through its objectNames: opening, the pages
// of sites, networks and registers, adding and deleting with their refusals, OK
// and Cancel, and the link actions (its inputs: siteeditinput_test.cpp).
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

// A missing file and a file whose network holds no register open alike: as one fresh site with one
// location. Nothing of the file's own site, which has ID 5, is shown.
TEST_F(SiteEditTest, AFileWithoutRegistersOpensAsANewSiteAndOkLeavesItUnsaved)
{
    // site.sgp is written in both rounds. In the first the window is opened on none.sgp, which
    // does not exist, and site.sgp only shows that nothing else was touched.
    for (const char *name : {"none.sgp", "site.sgp"}) {
        SCOPED_TRACE(name);
        site(st::crlf("[SiteGroup]\nSiteCount=1\n\n" + st::savedSite(1, 5, 1) + st::savedNetwork(1, 1, 5, 1, 150, {})));
        const QByteArray before = siteBytes();
        auto f = open(name);
        ASSERT_EQ(f->Tree().roots.size(), 1u);
        EXPECT_EQ(f->SiteTree->topLevelItem(0)->text(0), QStringLiteral("Site001"));
        EXPECT_EQ(f->SiteTree->topLevelItem(0)->childCount(), 0);
        EXPECT_EQ(f->Tree().roots[0]->site->Locations, ByteList{"001,\"Location-001-001\""});
        EXPECT_TRUE(f->Pnl_Site->isVisible());
        EXPECT_EQ(f->Sit_LocGrid->Cells(1, 1), QStringLiteral("Location-001-001"));
        EXPECT_EQ(f->Sit_NameEdt->text(), QStringLiteral("Site001"));
        // The only site cannot be deleted.
        EXPECT_FALSE(f->SiteDelBtn->isEnabled());
        EXPECT_FALSE(f->Modified);

        DialogService::clearScript();
        // The answer is queued before the click, since the question is asked and answered while
        // the click is still being handled.
        DialogService::queueButton(QMessageBox::No);
        f->OkBtn->click();
        EXPECT_TRUE(f->isVisible()) << "No goes on editing";
        DialogService::queueButton(QMessageBox::Yes);
        f->OkBtn->click();
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(messages().last(), QStringLiteral("Setting is not completed. Do you want to quit?\nThen, additional data will be cancelled."));
        // Leaving with Yes neither creates the missing file nor rewrites the one that exists, and
        // makes no backup.
        EXPECT_EQ(QFileInfo::exists(path("none.sgp")), false);
        EXPECT_EQ(siteBytes(), before);
        EXPECT_FALSE(hasBackup());
    }
}

// The site tree draws a focus frame on its current item while it has the
// focus (the item clicked), and none once a click has put it in an edit.
TEST_F(SiteEditTest, TheSiteTreeShowsTheFocusOnItsCurrentItem)
{
    site(oneNetwork(200, 1, {1, 2}));
    auto f = open();
    // A widget gets the keyboard focus only in the active window, so the test waits for that
    // before it clicks.
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    QTreeWidgetItem *item = f->SiteTree->topLevelItem(0);
    ASSERT_NE(item, nullptr);
    const QRect rect = f->SiteTree->visualItemRect(item);
    QTest::mouseClick(f->SiteTree->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::qWait(20);
    ASSERT_EQ(QApplication::focusWidget(), f->SiteTree);
    ASSERT_EQ(f->SiteTree->currentItem(), item);
    // Both pictures are taken with the same item current; between them only the focus moves from
    // the tree to the name edit.
    const QImage focused = f->SiteTree->viewport()->grab().toImage();
    ASSERT_TRUE(f->Sit_NameEdt->isVisible());
    QTest::mouseClick(f->Sit_NameEdt, Qt::LeftButton, {}, QPoint(10, f->Sit_NameEdt->height() / 2));
    QTest::qWait(20);
    ASSERT_EQ(QApplication::focusWidget(), f->Sit_NameEdt);
    const QImage unfocused = f->SiteTree->viewport()->grab().toImage();
    // The pictures are compared within the item's rectangle, so the caret and frame of the edit
    // play no part.
    EXPECT_GE(testing_support::focusFrameShare(focused, unfocused, rect), 0.25);
}

TEST_F(SiteEditTest, ANewNetworkAndRegisterAreSavedWithTheirDefaults)
{
    // The file does not exist yet, so the window starts from its fresh site and OK has to create
    // the file.
    auto f = open("new.sgp");
    // Set up before NetAddBtn is clicked: the model dialog is modal, and the click does not return
    // until something has closed it.
    vt::whenShown(QStringLiteral("SelMod"), [](QWidget *w) {
        auto *tree = vt::part<QTreeWidget>(w, "TreeView1");
        const QList<QTreeWidgetItem *> hits = tree->findItems(QStringLiteral("Model 200"), Qt::MatchExactly | Qt::MatchRecursive);
        if (hits.isEmpty()) {
            ADD_FAILURE() << "no model 200";
            // Without the model the dialog is still closed, or the click on NetAddBtn would not
            // come back and the test would hang instead of failing.
            vt::part<QPushButton>(w, "CanBtn")->click();
            return;
        }
        tree->setCurrentItem(hits.front());
        vt::part<QPushButton>(w, "OkBtn")->click();
    });
    f->NetAddBtn->click();
    ASSERT_EQ(f->Tree().roots[0]->children.size(), 1u);
    const TNetData &net = *f->Tree().roots[0]->children[0]->net;
    EXPECT_EQ(net.Model, 200);
    // The user chose nothing but the model; the connection type and the separator come with it.
    EXPECT_EQ(net.ConnectType, 1);
    EXPECT_EQ(net.Separator, "$2C");
    EXPECT_EQ(net.Name, "PoS Network 001-001");
    EXPECT_TRUE(f->Net_ConType1->isChecked());
    EXPECT_TRUE(f->Pnl_PoS->isVisible());
    f->EcrAddBtn->click();
    f->EcrAddBtn->click();
    ASSERT_EQ(f->Tree().roots[0]->children[0]->children.size(), 2u);
    // The second register gets the next number in its name and the next letter as its address, 002
    // and B. Its page shows them at once because adding a register also selects it.
    EXPECT_EQ(f->ECR_NameEdt->text(), QStringLiteral("ECR 001-002"));
    EXPECT_EQ(f->ECR_ID1Edt->text(), QStringLiteral("B"));
    f->OkBtn->click();
    EXPECT_FALSE(f->isVisible());
    const QByteArray saved = st::readAll(path("new.sgp"));
    EXPECT_TRUE(saved.contains("[SiteGroup]\r\nSiteCount=1\r\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("[PoSNetwork1-1]\r\nID=1\r\nName=PoS Network 001-001\r\nEcrCount=2\r\nModel=200\r\nConnectType=1\r\nMasterID=1\r\n"))
        << "the master of a large-model network is its first register when none has its ID";
    EXPECT_TRUE(saved.contains("InitModem=AT&F&K0X3E0H1\r\nSetupModem=AT&F&D0&K0S0=2E0Q1&W\r\n"));
    EXPECT_TRUE(saved.contains("[ECR1-1-2]\r\nID=2\r\nName=ECR 001-002\r\nLocationID=1\r\nIRCID=2\r\nID1=B\r\n"));
    // A site with a network and registers is complete, so OK saves it without a question.
    EXPECT_TRUE(DialogService::requests().empty());
}

// The window keeps the size it opened with while the user walks it: the
// first showing of the site, network and register pages and of each tab of
// their page controls grows it by nothing.
TEST_F(SiteEditTest, TheWindowKeepsItsSizeAsEachPageIsFirstShown)
{
    site(oneNetwork(150, 0, {1, 2}));
    auto f = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    QApplication::processEvents();
    // Taken once the window is exposed and its pending events are handled, so that the first
    // layout does not count as growth.
    const QSize opened = f->size();
    for (QTreeWidgetItemIterator it(f->SiteTree); *it; ++it) {
        const QString item = (*it)->text(0);
        SCOPED_TRACE(item.toStdString());
        const QRect row = f->SiteTree->visualItemRect(*it);
        // An empty rectangle would mean a row that is not laid out, for example under a collapsed
        // parent, and the click would go elsewhere.
        ASSERT_FALSE(row.isEmpty());
        QTest::mouseClick(f->SiteTree->viewport(), Qt::LeftButton, {}, row.center());
        QApplication::processEvents();
        EXPECT_EQ(f->SiteTree->currentItem(), *it);
        EXPECT_EQ(f->size(), opened);
        for (QTabWidget *pages : f->Panel1->findChildren<QTabWidget *>()) {
            // Page controls of the pages not shown are passed over, since a user could not click
            // their tabs.
            if (!pages->isVisible())
                continue;
            for (int tab = 0; tab < pages->count(); ++tab) {
                // A disabled tab ignores the click, so the check of the current index would fail
                // for no reason of size.
                if (!pages->isTabEnabled(tab) || !pages->isTabVisible(tab))
                    continue;
                QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(tab).center());
                QApplication::processEvents();
                EXPECT_EQ(pages->currentIndex(), tab);
                EXPECT_EQ(f->size(), opened) << pages->tabText(tab).toStdString();
            }
        }
    }
}

TEST_F(SiteEditTest, OkSavesTheEditsAndKeepsTheQueues)
{
    QByteArray original = oneNetwork(150, 0, {1, 2});
    // Puts one waiting job into the first register. The pattern takes in the next heading, so the
    // second register's count is left alone.
    original.replace("ComJobCount=0\r\n[ECR1-1-2]", "ComJob1=T,0,\"\",\"\",-1,\"Date\",0,0\r\nComJobCount=1\r\n[ECR1-1-2]");
    site(original);
    auto f = open();
    select(*f, "ECR2");
    EXPECT_TRUE(f->Pnl_ECR->isVisible());
    f->ECR_NameEdt->setText(QStringLiteral("Till 2"));
    // The new name appears in the tree and on the page label with the edit, before OK is clicked.
    EXPECT_EQ(f->SiteTree->currentItem()->text(0), QStringLiteral("Till 2"));
    EXPECT_EQ(f->ECR_Label->text(), QStringLiteral("Till 2"));
    f->OkBtn->click();
    EXPECT_FALSE(f->isVisible());
    QByteArray expected = original;
    expected.replace("Name=ECR2", "Name=Till 2");
    // The whole file is compared: beyond the one Name line nothing may change, neither the waiting
    // job nor the order of the keys. The conversion to std::string makes a failure print readable
    // text.
    EXPECT_EQ(siteBytes().toStdString(), expected.toStdString());
    EXPECT_EQ(backupBytes(), original);
}

TEST_F(SiteEditTest, ACountBelowTheSectionsHeldShowsAndSavesEveryRegister)
{
    for (const st::DamagedCount &c : st::damagedCounts()) {
        // Each case sets one count key lower than the number of sections that the file really
        // holds.
        SCOPED_TRACE((QByteArray(c.key) + "=" + c.value).toStdString());
        const QByteArray original = st::withCount(c);
        site(original);
        // The second round opens what the first one saved. After the first save the backup is
        // still the damaged file, so only from the second on is it checked like the site file.
        for (int round = 1; round <= 2; ++round) {
            auto f = open();
            // ECR12 is missing from the list because the first round renames it to Till 12.
            for (const char *name : {"ECR11", "ECR13", "ECR21", "ECR31", "ECR32"})
                EXPECT_EQ(f->SiteTree->findItems(QLatin1String(name), Qt::MatchExactly | Qt::MatchRecursive).size(), 1) << name;
            if (round == 1) {
                select(*f, "ECR12");
                f->ECR_NameEdt->selectAll();
                QTest::keyClicks(f->ECR_NameEdt, QStringLiteral("Till 12"));
            }
            QTest::mouseClick(f->OkBtn, Qt::LeftButton);
            EXPECT_FALSE(f->isVisible());
            // The file, and from the second save on its backup, hold every line.
            for (const QByteArray &text : round == 1 ? QList<QByteArray>{siteBytes()} : QList<QByteArray>{siteBytes(), backupBytes()}) {
                // Two kinds of line may differ from the original: the name that was typed over,
                // and the count, which is checked on its own below.
                st::expectEveryLine(original, text, [&c](const QByteArray &line) {
                    return line == "Name=ECR12" || line.startsWith(QByteArray(c.key) + '=');
                });
                const auto after = st::sectionLines(text);
                EXPECT_TRUE(after["ECR1-1-2"].contains("Name=Till 12"));
                // Saving writes the number of sections held, so the count is right again in the
                // file.
                EXPECT_TRUE(after[c.section].contains(QByteArray(c.key) + '=' + QByteArray::number(c.held)));
            }
        }
        EXPECT_TRUE(DialogService::requests().empty());
    }
}

TEST_F(SiteEditTest, TheModelDecidesTheConnectionTypeShown)
{
    // Types 1 and 2 depend on the size of the model: 120 saved with 1 is shown as 2, and 250 saved
    // with 2 as 1. Types 0 and 3 stay as they were saved.
    struct Case {
        int model, saved, shown;
    } cases[] = {{120, 1, 2}, {250, 2, 1}, {150, 0, 0}, {200, 3, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        site(oneNetwork(c.model, c.saved, {1}));
        auto f = open();
        select(*f, "Net1");
        QRadioButton *radios[] = {f->Net_ConType0, f->Net_ConType1, f->Net_ConType2, f->Net_ConType3};
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(radios[t]->isChecked(), t == c.shown) << t;
        // Selecting the network changes the record as well, not just the radio buttons, although
        // Modified stays false.
        EXPECT_EQ(f->Tree().roots[0]->children[0]->net->ConnectType, c.shown);
        EXPECT_EQ(f->Net_ConType1->isEnabled(), largeModel(c.model));
        EXPECT_EQ(f->Net_ConType2->isEnabled(), !largeModel(c.model));
        // The FTP server group can be used on connection type 3 alone.
        EXPECT_EQ(f->FtpSrvGrp->isEnabled(), c.shown == 3);
        EXPECT_FALSE(f->Modified) << "filling the page changes nothing";
    }
}

TEST_F(SiteEditTest, NewRegistersTakeTheNextMachineNumberAndLetter)
{
    QList<int> ids;
    // The 61 registers use up the range of machine numbers, whose maximum is 61. The next register
    // still gets ID 62, but its machine number starts again at 1.
    for (int id = 1; id <= 61; ++id)
        ids << id;
    site(oneNetwork(120, 2, ids));
    auto f = open();
    select(*f, "ECR61");
    f->EcrAddBtn->click();
    const TECRData &added = *f->Tree().roots[0]->children[0]->children.back()->ecr;
    EXPECT_EQ(added.ID, 62);
    EXPECT_EQ(added.IRCID, 1);
    EXPECT_EQ(f->Ecr_EcrIDEdt->value(), 1);
    EXPECT_EQ(f->Ecr_EcrIDEdt->maximum(), 61);

    // The letter follows that of the last register: after Z, the next one added gets A.
    f->ECR_ID1Edt->setText(QStringLiteral("Z"));
    f->EcrAddBtn->click();
    EXPECT_EQ(f->Tree().roots[0]->children[0]->children.back()->ecr->ID1, "A");
    EXPECT_TRUE(f->Modified);
}

TEST_F(SiteEditTest, RefusedDeletionsChangeNothing)
{
    // Model 200 on connection type 1 with register 1 as its master: the case in which the master
    // may not be deleted.
    site(oneNetwork(200, 1, {1, 2}, 1));
    auto f = open();
    // A location in use, and the first location.
    f->Tree().roots[0]->children[0]->children[1]->ecr->LocationID = 2;
    select(*f, "Site1");
    // Row 0 is the heading, so row 2 is the second location, "Bar".
    f->Sit_LocGrid->setRow(2);
    f->Sit_LocDelBtn->click();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("\"Bar\" cannot be deleted while ECRs are associated.")});
    EXPECT_EQ(f->Tree().roots[0]->site->Locations.size(), 2);
    // The first location stays as well, which the unchanged size of the list shows.
    f->Sit_LocGrid->setRow(1);
    f->Sit_LocDelBtn->click();
    EXPECT_EQ(f->Tree().roots[0]->site->Locations.size(), 2);
    f->Sit_LocAddBtn->click();
    EXPECT_EQ(f->Tree().roots[0]->site->Locations.last(), "003,\"Location-001-003\"");
    // Three locations and the heading make four rows.
    EXPECT_EQ(f->Sit_LocGrid->RowCount(), 4);
    // No row is chosen here: adding leaves the new location current, so this click removes that
    // one again, which no register uses.
    f->Sit_LocDelBtn->click();
    EXPECT_EQ(f->Tree().roots[0]->site->Locations.size(), 2);
    EXPECT_FALSE(f->SiteDelBtn->isEnabled());

    // The master of a type-1 network, then another master.
    DialogService::clearScript();
    select(*f, "ECR1");
    f->EcrDelBtn->click();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("This ECR is Master ECR. Please change Master ECR.")});
    EXPECT_EQ(f->Tree().roots[0]->children[0]->children.size(), 2u);
    select(*f, "Net1");
    EXPECT_EQ(f->Net_MasterECRCb->currentText(), QStringLiteral("ECR1"));
    // The site's only network cannot be deleted, and the only site cannot either.
    EXPECT_FALSE(f->NetDelBtn->isEnabled());
    // The list is in the order of the registers, so index 1 is the second one, and choosing it
    // puts its ID 2 into the network at once.
    f->Net_MasterECRCb->setCurrentIndex(1);
    EXPECT_EQ(f->Tree().roots[0]->children[0]->net->MasterID, 2);
    select(*f, "ECR1");
    f->EcrDelBtn->click();
    EXPECT_EQ(f->Tree().roots[0]->children[0]->children.size(), 1u);
    // Still the one message from the refusal: once another register is the master, ECR1 is deleted
    // without a word.
    EXPECT_EQ(messages().size(), 1);
}

TEST_F(SiteEditTest, OkAsksWhenAnFtpNetworkHasNeitherFtpNorAServer)
{
    QByteArray text = oneNetwork(250, 3, {1});
    // FTP set to 0, with no server given, is the state that OK asks about; the connection type
    // alone would not call for the question.
    text.replace("FTP=\r\n", "FTP=0\r\n");
    site(text);
    auto f = open();
    DialogService::queueButton(QMessageBox::No);
    f->OkBtn->click();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("FTP comm. Setting is not completed. Do you want to quit?\nThen, additional data will be cancelled.")});
    // The answer No keeps the window open and saves nothing.
    EXPECT_EQ(siteBytes(), text);
    select(*f, "Net1");
    f->FtpComChk->setChecked(true);
    EXPECT_EQ(f->Tree().roots[0]->children[0]->net->FTP, "1");
    // No answer is queued for this click: with FTP checked the network counts as complete, and OK
    // saves it without asking.
    f->OkBtn->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(siteBytes().contains("FTP=1\r\n"));
}

TEST_F(SiteEditTest, CancelAsksOnlyAfterMarkedChanges)
{
    site(oneNetwork(200, 3, {1}));
    {
        auto f = open();
        select(*f, "ECR1");
        // These FTP settings of a register go into its record but do not mark the window as
        // changed, so Cancel drops them without asking. The name of the site in the second part
        // does mark it.
        f->ECR_PortChk->setChecked(false);
        f->PortEdt->setText(QStringLiteral("2121"));
        f->ECR_PASVChk->setChecked(true);
        EXPECT_EQ(f->Tree().roots[0]->children[0]->children[0]->ecr->PortNo, "2121");
        f->CanBtn->click();
        EXPECT_FALSE(f->isVisible());
        EXPECT_TRUE(DialogService::requests().empty());
    }
    {
        auto f = open();
        select(*f, "Site1");
        f->Sit_NameEdt->setText(QStringLiteral("Main"));
        // The same button is tried with both answers: No leaves the window open with the edit, Yes
        // closes it.
        DialogService::queueButton(QMessageBox::No);
        f->CanBtn->click();
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(messages(), QStringList{QStringLiteral("Setting has been changed. Do you want to quit ?")});
        DialogService::queueButton(QMessageBox::Yes);
        f->CanBtn->click();
        EXPECT_FALSE(f->isVisible());
    }
    // Neither part saved anything, whether Cancel asked or not.
    EXPECT_EQ(siteBytes(), oneNetwork(200, 3, {1}));
}

// Escape and the window's close button (what the title bar's X sends) are
// the Cancel button: they ask after a change, No goes on editing, Yes closes
// the window and leaves the site file as it was.
TEST_F(SiteEditTest, EscapeAndTheCloseButtonAskAsCancelDoes)
{
    // Each way of closing is a function, so the same steps and checks run for both and their
    // behaviour cannot drift apart.
    const struct {
        const char *way;
        std::function<void(TEdit_SiteForm &)> close;
    } ways[] = {
        {"Escape", [](TEdit_SiteForm &f) { QTest::keyClick(f.Sit_NameEdt, Qt::Key_Escape); }},
        {"close button", [](TEdit_SiteForm &f) { f.close(); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        site(oneNetwork(200, 3, {1}));
        DialogService::clearScript();
        bool ran = false;
        // Registered before Site_Control is called, because that call shows the window and returns
        // only after it has closed.
        vt::whenShown(QStringLiteral("Edit_SiteForm"), [&](QWidget *w) {
            auto *f = static_cast<TEdit_SiteForm *>(w);
            ran = true;
            select(*f, "Site1");
            QTest::keyClicks(f->Sit_NameEdt, QStringLiteral("X"));
            DialogService::queueButton(QMessageBox::No);
            way.close(*f);
            EXPECT_TRUE(f->isVisible()) << "No goes on editing";
            EXPECT_EQ(messages(), QStringList{QStringLiteral("Setting has been changed. Do you want to quit ?")});
            EXPECT_EQ(f->Sit_NameEdt->text(), QStringLiteral("Site1X"));
            DialogService::queueButton(QMessageBox::Yes);
            way.close(*f);
            EXPECT_FALSE(f->isVisible());
        });
        EXPECT_EQ(Site_Control(native("site.sgp"), 0), 0);
        // Were the window not shown, the checks inside the handler would not run and the test
        // would pass without them.
        ASSERT_TRUE(ran);
        // One question for No and one for Yes; more would mean that a single way of closing asks
        // twice.
        EXPECT_EQ(messages().size(), 2);
        EXPECT_EQ(siteBytes(), oneNetwork(200, 3, {1}));

        // Without a change it closes at once.
        DialogService::clearScript();
        // No answer is queued this time, as a window without a change has nothing to ask.
        vt::whenShown(QStringLiteral("Edit_SiteForm"), [&](QWidget *w) {
            way.close(*static_cast<TEdit_SiteForm *>(w));
        });
        EXPECT_EQ(Site_Control(native("site.sgp"), 0), 0);
        EXPECT_TRUE(messages().isEmpty());
    }
}

// The main program's keys of a network (its EDF files, one per register, and the
// kinds kept per register) belong to the network: deleting a register takes its
// name out of the list, deleting a network takes its keys with it, and the network
// that moves up keeps its own.
TEST_F(SiteEditTest, DeletionsTakeTheMainProgramsKeysWithTheirNetworkAndRegister)
{
    // Gives a saved register its own name and address. The replacements need the name ECR followed
    // by the ID and the address A that savedEcr writes.
    const auto ecr = [](int id, const char *name, const char *address) {
        QByteArray keys = st::savedEcr(id, false, {});
        keys.replace("Name=ECR" + QByteArray::number(id), QByteArray("Name=") + name);
        keys.replace("ID1=A", QByteArray("ID1=") + address);
        return keys;
    };
    // Network 7 is in the first section and network 8 in the second, so deleting the first makes
    // network 8 move up by one.
    QByteArray netA = st::savedNetwork(1, 1, 9, 7, 101, {ecr(1, "North Till", "A")});
    netA.replace("Name=Net1", "Name=South Net A");
    // The pattern ends in a plain line feed, so it has to be applied before st::crlf converts the
    // finished text.
    netA.replace("ErrorStatus=0\n", "ErrorStatus=0\nEdfFiles=S009P007.EDF,S009P007E001.EDF\nPerECREditContents=0406\n");
    QByteArray netB = st::savedNetwork(1, 2, 9, 8, 101, {ecr(1, "Till One", "A"), ecr(2, "Till Two", "B"), ecr(3, "Till Three", "C")});
    netB.replace("Name=Net2", "Name=South Net B");
    // The list holds one file for the network and one for each of its three registers, E001 to
    // E003.
    netB.replace("ErrorStatus=0\n",
                 "ErrorStatus=0\nEdfFiles=S009P008.EDF,S009P008E001.EDF,S009P008E002.EDF,S009P008E003.EDF\nPerECREditContents=0406,0401\n");
    const QByteArray head = "[SiteGroup]\nSiteCount=1\n\n";
    site(st::crlf(head + st::savedSite(1, 9, 2) + netA + netB));

    bool ran = false;
    vt::whenShown(QStringLiteral("Edit_SiteForm"), [&](QWidget *w) {
        auto *f = static_cast<TEdit_SiteForm *>(w);
        ran = true;
        const auto click = [f](const char *text) {
            const QList<QTreeWidgetItem *> items = f->SiteTree->findItems(QLatin1String(text), Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(items.size(), 1) << text;
            f->SiteTree->scrollToItem(items.front());
            QTest::mouseClick(f->SiteTree->viewport(), Qt::LeftButton, {}, f->SiteTree->visualItemRect(items.front()).center());
        };
        // An item under a collapsed parent has no rectangle to click, so the whole tree is opened
        // first.
        f->SiteTree->expandAll();
        // One of the three registers of network 8 goes, then the only register of network 7, and
        // then network 7 itself.
        click("Till One");
        QTest::mouseClick(f->EcrDelBtn, Qt::LeftButton);
        click("North Till");
        QTest::mouseClick(f->EcrDelBtn, Qt::LeftButton);
        click("South Net A");
        QTest::mouseClick(f->NetDelBtn, Qt::LeftButton);
        QTest::mouseClick(f->OkBtn, Qt::LeftButton);
    });
    EXPECT_EQ(Site_Control(native("site.sgp"), 0), 0);
    ASSERT_TRUE(ran);
    // Nothing asks or refuses along the way: none of these registers is protected as a master, and
    // OK finds the site complete.
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();

    // Network 8 is now the first section, with its own keys and without Till One's file.
    QByteArray moved = st::savedNetwork(1, 1, 9, 8, 101, {ecr(2, "Till Two", "B"), ecr(3, "Till Three", "C")});
    // savedNetwork names a network after its place, which is now 1, so it is Name=Net1 that is
    // replaced by the name network 8 brings with it.
    moved.replace("Name=Net1", "Name=South Net B");
    // Till One's E001 is out of the list. The other two files keep their numbers, so E002 and E003
    // do not move up, and PerECREditContents is unchanged.
    moved.replace("ErrorStatus=0\n", "ErrorStatus=0\nEdfFiles=S009P008.EDF,S009P008E002.EDF,S009P008E003.EDF\nPerECREditContents=0406,0401\n");
    EXPECT_EQ(siteBytes(), st::crlf(head + st::savedSite(1, 9, 1) + moved));
}

TEST_F(SiteEditTest, CtrlUpAndDownMoveThroughTheTreeFromAnyControl)
{
    site(oneNetwork(150, 0, {1, 2}));
    auto f = open();
    select(*f, "ECR1");
    f->activateWindow();
    f->ECR_NameEdt->setFocus();
    // The key goes to the name edit, not to the tree, yet the tree's current item moves.
    QTest::keyClick(f->ECR_NameEdt, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(f->SiteTree->currentItem()->text(0), QStringLiteral("ECR2"));
    // Up twice leads from ECR2 over ECR1 to their network, so the step passes from registers to
    // the level above.
    QTest::keyClick(f->ECR_NameEdt, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(f->ECR_NameEdt, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(f->SiteTree->currentItem()->text(0), QStringLiteral("Net1"));
    EXPECT_TRUE(f->Pnl_PoS->isVisible());
    // The help number follows the page shown; 20 belongs to the network page on its first sheet.
    EXPECT_EQ(f->HelpContext, 20);
}

TEST_F(SiteEditTest, ThePortDialogChangesTheNetworkWithoutMarkingIt)
{
    site(oneNetwork(150, 0, {1}));
    auto f = open();
    select(*f, "Net1");
    // The port dialog is modal, so what to do in it is set up before the button opens it.
    vt::whenShown(QStringLiteral("ComSet"), [](QWidget *w) {
        vt::part<QComboBox>(w, "CbBps")->setCurrentIndex(2);
        vt::part<QPushButton>(w, "OkBtn")->click();
    });
    f->Net_CommBtn->click();
    // The rate at index 2 goes straight into the network's record. Modified stays false, so Cancel
    // closes the window without asking and the new rate is dropped.
    EXPECT_EQ(f->Tree().roots[0]->children[0]->net->BaudRate, "br9600");
    EXPECT_FALSE(f->Modified);
    f->CanBtn->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(DialogService::requests().empty());

    // On a port that does not open the modem setup says so.
    site(oneNetwork(150, 0, {1}));
    auto m = open();
    select(*m, "Net1");
    // The setup button depends on the modem check box. The click lands 6 pixels from the left
    // edge, on the box itself.
    if (!m->Net_ModemSetBtn->isEnabled())
        QTest::mouseClick(m->Net_UseModem, Qt::LeftButton, {}, QPoint(6, m->Net_UseModem->height() / 2));
    ASSERT_TRUE(m->Net_ModemSetBtn->isEnabled());
    QTest::mouseClick(m->Net_ModemSetBtn, Qt::LeftButton);
    ASSERT_EQ(DialogService::requests().size(), 1u);
    EXPECT_EQ(DialogService::requests()[0].icon, QMessageBox::Critical);
    // The message names the port, the device that SetUp gave for Com1, and the reason.
    EXPECT_EQ(DialogService::requests()[0].text,
              QStringLiteral("CommPort Error\nCom1 (/nonexistent/tty1): the device does not exist"));
    DialogService::clearScript();

    // The modem setup sends nothing for an FTP network.
    site(oneNetwork(200, 3, {1}));
    auto g = open();
    select(*g, "Net1");
    // The handler is called directly, so the result does not depend on the button being enabled or
    // its sheet being shown.
    g->Net_ModemSetBtnClick();
    EXPECT_TRUE(DialogService::requests().empty());
}

TEST_F(SiteEditTest, TheStatusCheckNamesEveryRegister)
{
    const QByteArray original = oneNetwork(150, 0, {1, 2});
    site(original);
    auto f = open();
    select(*f, "Net1");
    // Renamed in the tree alone, so the message below shows that the names come from the tree and
    // not from the saved file.
    f->Tree().roots[0]->children[0]->children[1]->ecr->Name = "Back";
    QTest::mouseClick(f->Net_StsChkBtn, Qt::LeftButton);
    ASSERT_EQ(DialogService::requests().size(), 1u);
    EXPECT_EQ(DialogService::requests()[0].caption, QStringLiteral("ECR Status Check"));
    EXPECT_EQ(DialogService::requests()[0].icon, QMessageBox::Critical);
    // Each register is listed even though the port did not open and none was asked; "No Check"
    // tells this apart from a register that answered badly.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Communication Port Error\n"
                                                     "Com1 (/nonexistent/tty1): the device does not exist\n"
                                                     "ECR1 ..... No Check\nBack ..... No Check\n")})
        << "the port does not open: no register was checked";
    // A status check only reads: the site file stays as it was and no backup is made.
    EXPECT_EQ(siteBytes(), original);
    EXPECT_FALSE(hasBackup());

    const SiteNode &net = *f->Tree().roots[0]->children[0];
    // The third field is the register's ID and the eighth its status: 0 gives OK, 3 gives NG. ID 9
    // belongs to no register of the network and the last line has too few fields, so both are left
    // out of the text.
    const QList<QByteArray> lines = {"1,1,1,X,1,\"\",\"r.txt\",0,\"ECR Status Check\",1,1",
                                     "1,1,2,X,1,\"\",\"r.txt\",3,\"ECR Status Check\",1,1",
                                     "1,1,9,X,1,\"\",\"r.txt\",0,\"ECR Status Check\",1,1", "short,line"};
    EXPECT_EQ(TEdit_SiteForm::statusCheckText(3, lines, net),
              QStringLiteral("ECR Time-Out Error\nECR1 ..... OK\nBack ..... NG\n"));
    // Without result lines only the heading for the code is given, and no register is listed.
    EXPECT_EQ(TEdit_SiteForm::statusCheckText(11, {}, net), QStringLiteral("IRC Line Busy\n"));
}

TEST_F(SiteEditTest, SiteControlShowsTheWindowAndAnswersZero)
{
    site(oneNetwork(150, 0, {1}));
    vt::whenShown(QStringLiteral("Edit_SiteForm"), [](QWidget *w) {
        vt::part<QLineEdit>(w, "Sit_NameEdt")->setText(QStringLiteral("Renamed"));
        // The renamed site marks a change, so Cancel will ask; the Yes has to be waiting before
        // the click.
        DialogService::queueButton(QMessageBox::Yes);
        vt::part<QPushButton>(w, "CanBtn")->click();
    });
    // The answer is 0 even though the user cancelled, so the caller cannot tell from it whether
    // the file was saved.
    EXPECT_EQ(Site_Control(native("site.sgp"), 0), 0);
    EXPECT_EQ(siteBytes(), oneNetwork(150, 0, {1}));
}

// Through the site control as the user opens it: the network's status check and
// its modem setup on a port whose device does not exist name the device and why.
TEST_F(SiteEditTest, ThroughTheSiteControlAPortThatDoesNotOpenIsNamedWithItsDevice)
{
    site(oneNetwork(150, 0, {1}));
    bool ran = false;
    vt::whenShown(QStringLiteral("Edit_SiteForm"), [&](QWidget *w) {
        auto *f = static_cast<TEdit_SiteForm *>(w);
        ran = true;
        // Shows the pages that hold the control, the outermost first.
        const auto showPage = [](QWidget *control) {
            // Walks up from the control and notes, for each tab widget on the way, the page that
            // holds it. Prepending puts the outermost first, since the tabs of an inner one can be
            // clicked only when its page is shown.
            QList<QPair<QTabWidget *, int>> pages;
            for (QWidget *p = control->parentWidget(); p; p = p->parentWidget())
                if (auto *tabs = qobject_cast<QTabWidget *>(p))
                    for (int i = 0; i < tabs->count(); ++i)
                        if (tabs->widget(i)->isAncestorOf(control))
                            pages.prepend({tabs, i});
            for (const auto &[tabs, i] : pages)
                if (tabs->currentIndex() != i)
                    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
        };
        const QList<QTreeWidgetItem *> nets = f->SiteTree->findItems(QStringLiteral("Net1"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(nets.size(), 1);
        f->SiteTree->scrollToItem(nets.front());
        QTest::mouseClick(f->SiteTree->viewport(), Qt::LeftButton, {}, f->SiteTree->visualItemRect(nets.front()).center());
        // Both buttons lie on sheets that may be hidden, and a click sent to a hidden button would
        // prove nothing about what the user can do.
        showPage(f->Net_StsChkBtn);
        ASSERT_TRUE(f->Net_StsChkBtn->isVisible());
        QTest::mouseClick(f->Net_StsChkBtn, Qt::LeftButton);
        showPage(f->Net_UseModem);
        // Clicked only when it is off, as a second click would switch the modem off again.
        if (!f->Net_UseModem->isChecked())
            QTest::mouseClick(f->Net_UseModem, Qt::LeftButton, {}, QPoint(6, f->Net_UseModem->height() / 2));
        showPage(f->Net_ModemSetBtn);
        ASSERT_TRUE(f->Net_ModemSetBtn->isVisible());
        QTest::mouseClick(f->Net_ModemSetBtn, Qt::LeftButton);
        // Queued in case Cancel asks; without a change it simply stays unused.
        DialogService::queueButton(QMessageBox::Yes);
        QTest::mouseClick(vt::part<QPushButton>(w, "CanBtn"), Qt::LeftButton);
    });
    Site_Control(native("site.sgp"), 0);
    ASSERT_TRUE(ran);
    const QStringList shown = messages();
    // At least two, because the question from Cancel may follow as a third.
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("Communication Port Error\nCom1 (/nonexistent/tty1): the device does not exist\n"
                                       "ECR1 ..... No Check\n"));
    EXPECT_EQ(shown[1], QStringLiteral("CommPort Error\nCom1 (/nonexistent/tty1): the device does not exist"));
}

// The location grid as the user sees it, opened through the site control: the
// heading names both columns and each location row shows its ID and name, at
// the window's opening size and made wider.
TEST_F(SiteEditTest, TheLocationGridDrawsItsHeadingsAndLocations)
{
    // The one location is written without quotes, and the button adds a second, which makes three
    // rows with the heading.
    site(st::crlf("[SiteGroup]\nSiteCount=1\n\n" + st::savedSite(1, 1, 1, {"001,Front"}) +
                  st::savedNetwork(1, 1, 1, 1, 150, {st::savedEcr(1, false, {})})));
    // Faults are collected and compared once at the end, so one run reports every bad cell at both
    // widths.
    QStringList faults;
    bool ran = false;
    vt::whenShown(QStringLiteral("Edit_SiteForm"), [&](QWidget *w) {
        auto *f = static_cast<TEdit_SiteForm *>(w);
        ran = true;
        const QList<QTreeWidgetItem *> sites = f->SiteTree->findItems(QStringLiteral("Site1"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(sites.size(), 1);
        QTest::mouseClick(f->SiteTree->viewport(), Qt::LeftButton, {}, f->SiteTree->visualItemRect(sites.front()).center());
        QTest::mouseClick(f->Sit_LocAddBtn, Qt::LeftButton);
        controls::TStrColGrid *grid = f->Sit_LocGrid;
        ASSERT_TRUE(grid->isVisible());
        ASSERT_EQ(grid->RowCount(), 3);
        EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("ID"));
        EXPECT_EQ(grid->Cells(1, 0), QStringLiteral("Location Name"));
        EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("001"));
        EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("Front"));
        // Each cell's drawn text: the pixels inside the cell (its border left
        // out) that differ clearly from its background spread about as wide
        // as its text.
        const auto check = [&](const QString &size) {
            // Lets pending layout and painting finish before the picture is taken.
            QApplication::processEvents();
            const QImage shot = grid->grab().toImage();
            const QFontMetrics fm(grid->font());
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 2; ++col) {
                    // Two pixels are cut off each side to leave out the border, and the rest is
                    // limited to the picture so that no pixel outside is read.
                    const QRect r = grid->CellRect(col, row).adjusted(2, 2, -2, -2).intersected(shot.rect());
                    // The cell's bottom left pixel serves as its background colour.
                    const QColor bg = shot.pixelColor(r.left(), r.bottom());
                    // These starting values mean that nothing was found: if right is still -1
                    // after the scan, the drawn width counts as 0.
                    int left = INT_MAX, right = -1;
                    for (int y = r.top(); y <= r.bottom(); ++y)
                        for (int x = r.left(); x <= r.right(); ++x) {
                            const QColor c = shot.pixelColor(x, y);
                            // The three colour differences are added up, at most 765. Above 150 a
                            // pixel counts as text, so faint smoothing at the edges of letters
                            // does not widen it.
                            if (std::abs(c.red() - bg.red()) + std::abs(c.green() - bg.green()) +
                                    std::abs(c.blue() - bg.blue()) > 150) {
                                left = std::min(left, x);
                                right = std::max(right, x);
                            }
                        }
                    const QString text = grid->Cells(col, row);
                    const int drawn = right < 0 ? 0 : right - left + 1, wanted = fm.horizontalAdvance(text);
                    // A text of 40 pixels may be drawn 20 to 42 wide. Less means that it is cut
                    // off or missing, more that something else is drawn in the cell.
                    if (drawn < wanted / 2 || drawn > wanted + 2)
                        faults << QStringLiteral("%1: cell %2,%3 \"%4\" drawn %5 px wide, its text %6 px")
                                      .arg(size).arg(col).arg(row).arg(text).arg(drawn).arg(wanted);
                }
            // The name column ends at the grid's client edge.
            const QHeaderView *heading = grid->horizontalHeader();
            // The end of the second column must meet the edge of the viewport exactly, so there is
            // neither a gap on the right nor a part that has to be scrolled to.
            const int end = heading->sectionViewportPosition(1) + heading->sectionSize(1);
            if (end != grid->viewport()->width())
                faults << size + QStringLiteral(": the name column ends at %1, the client area at %2").arg(end).arg(grid->viewport()->width());
        };
        check(QStringLiteral("opening size"));
        // The splitter's handle dragged 100 px to the left widens the page.
        const int before = grid->width();
        // Handle 0 of a QSplitter stays hidden; handle 1 is the one between the first two parts.
        QSplitterHandle *handle = vt::part<QSplitter>(w, "Splitter1")->handle(1);
        const QPoint grip(handle->width() / 2, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip - QPoint(50, 0));
        QTest::mouseMove(handle, grip - QPoint(100, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(100, 0));
        QApplication::processEvents();
        // Half of the 100 pixels is enough, as the point is only that the grid grew clearly before
        // it is checked again.
        EXPECT_GE(grid->width(), before + 50);
        check(QStringLiteral("page widened"));
        // The added location is a change, so Cancel asks and the window closes on Yes.
        DialogService::queueButton(QMessageBox::Yes);
        QTest::mouseClick(vt::part<QPushButton>(w, "CanBtn"), Qt::LeftButton);
    });
    Site_Control(native("site.sgp"), 0);
    ASSERT_TRUE(ran);
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
}

// Every Help button of the library's dialogs, clicked as the user does: with
// the pages the program folder ships, each is enabled and shows its own page
// (the site editor's per page and network sheet); in a program folder without
// them, each is disabled.
TEST_F(SiteEditTest, EveryLibraryDialogsHelpShowsItsPage)
{
    site(oneNetwork(150, 0, {1, 2}));
    QStringList shown;
    // Instead of opening a page this notes its folder and file name, so the result does not depend
    // on where the program folder lies.
    varrow::setHelpOpener([&shown](const QString &page) {
        shown << QFileInfo(page).dir().dirName() + QLatin1Char('/') + QFileInfo(page).fileName();
    });
    QTemporaryDir bare;
    struct Case {
        QString folder;
        bool pages;
    };
    // The same dialogs run twice: with the shipped pages, and with an empty folder that has none.
    for (const Case &c : {Case{QStringLiteral(ORVIK_BIN_DIR), true}, Case{bare.path(), false}}) {
        SCOPED_TRACE(c.folder.toStdString());
        common::SetProgramFolder(c.folder);
        shown.clear();
        QStringList enabled, disabled;
        // Notes whether the dialog's Help is enabled, and clicks it when it is.
        const auto help = [&](QWidget *dialog, const QString &where) {
            auto *button = vt::part<QPushButton>(dialog, "HlpBtn");
            if (!button)
                return;
            (button->isEnabled() ? enabled : disabled) << where;
            // The click is sent in either case. A disabled button takes none, so with the empty
            // folder the list of pages has to stay empty.
            QTest::mouseClick(button, Qt::LeftButton);
        };
        // Here and for each dialog below, the handler is set up first and the call that shows the
        // dialog comes after, since that call returns only once the handler has clicked Cancel.
        vt::whenShown(QStringLiteral("Edit_SiteForm"), [&](QWidget *w) {
            auto *f = static_cast<TEdit_SiteForm *>(w);
            const auto click = [f](const char *node) {
                const QList<QTreeWidgetItem *> items = f->SiteTree->findItems(QLatin1String(node), Qt::MatchExactly | Qt::MatchRecursive);
                ASSERT_EQ(items.size(), 1) << node;
                f->SiteTree->scrollToItem(items.front());
                QTest::mouseClick(f->SiteTree->viewport(), Qt::LeftButton, {}, f->SiteTree->visualItemRect(items.front()).center());
            };
            click("Site1");
            help(w, QStringLiteral("site"));
            click("Net1");
            QTabBar *sheets = f->Net_PageControl1->tabBar();
            // The help button is the same on all three sheets, but each must lead to a page of its
            // own: 20, 11 and 12.
            for (int sheet = 0; sheet < 3; ++sheet) {
                QTest::mouseClick(sheets, Qt::LeftButton, {}, sheets->tabRect(sheet).center());
                help(w, QStringLiteral("network sheet ") + sheets->tabText(sheet));
            }
            click("ECR1");
            help(w, QStringLiteral("register"));
            QTest::mouseClick(f->CanBtn, Qt::LeftButton);
        });
        Site_Control(native("site.sgp"), 0);
        vt::whenShown(QStringLiteral("Edit_SiteSelect"), [&](QWidget *w) {
            help(w, QStringLiteral("site selection"));
            QTest::mouseClick(vt::part<QPushButton>(w, "CanBtn"), Qt::LeftButton);
        });
        char buf[256] = {};
        // The buffer and its size are passed because the call needs a place for its answer; the
        // test cancels and does not look at it.
        Site_Select(native("site.sgp"), 3, buf, int32_t(sizeof buf), 0);
        vt::whenShown(QStringLiteral("Edit_SiteMultiSelect"), [&](QWidget *w) {
            help(w, QStringLiteral("register selection"));
            QTest::mouseClick(vt::part<QPushButton>(w, "CanBtn"), Qt::LeftButton);
        });
        Site_MultiSelect(native("site.sgp"), native("sel.txt"), 0);
        vt::whenShown(QStringLiteral("OptionValue"), [&](QWidget *w) {
            help(w, QStringLiteral("report option"));
            QTest::mouseClick(vt::part<QPushButton>(w, "CanBtn"), Qt::LeftButton);
        });
        SetReportOption(native("report.pnt"), 0);
        vt::whenShown(QStringLiteral("SelMod"), [&](QWidget *w) {
            help(w, QStringLiteral("model select"));
            QTest::mouseClick(vt::part<QPushButton>(w, "CanBtn"), Qt::LeftButton);
        });
        ecr_ModelSelect(0);

        // The dialogs in the order they are opened. Joined into one text, a button that is
        // missing, listed twice or in the wrong list shows up in the message.
        const QString all = QStringLiteral("site, network sheet Setup, network sheet Modem, network sheet Port, register, "
                                           "site selection, register selection, report option, model select");
        EXPECT_EQ(enabled.join(QStringLiteral(", ")).toStdString(), (c.pages ? all : QString()).toStdString());
        EXPECT_EQ(disabled.join(QStringLiteral(", ")).toStdString(), (c.pages ? QString() : all).toStdString());
        // Nine pages for the nine places above, in the same order: the site page gives 19, the
        // register page 21 and the model selection 520.
        EXPECT_EQ(shown.join(QLatin1Char(' ')).toStdString(),
                  c.pages ? "varrow/19.html varrow/20.html varrow/11.html varrow/12.html varrow/21.html "
                            "varrow/125.html varrow/18.html varrow/50.html varrow/520.html"
                          : "");
    }
    // The program folder is a setting of the whole process, and the fixture's TearDown does not
    // reset it.
    common::SetProgramFolder(QString());
    // The opener holds a reference to the local list, so it must be taken out before the test
    // returns.
    varrow::setHelpOpener(nullptr);
    // Walking through the dialogs and cancelling each one leaves the site file unchanged.
    EXPECT_EQ(siteBytes(), oneNetwork(150, 0, {1, 2}));
}

} // namespace
