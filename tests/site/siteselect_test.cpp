/*
 * Runs the site selection exports against small site files written by the tests, and checks the
 * return value, the answer in the buffer or list file, and what became of the site file and its
 * backup. An export does not return while its dialog is open, so a test that expects one first
 * registers a callback with vt::whenShown. The callback works the controls and has to close the
 * dialog, and only then do the checks after the export call run. The last part opens both dialogs
 * on a small screen and gathers layout and accessibility faults.
 */
#include "comm/hostwindow.h"
#include "tests/common/uiapp.h"
#include "comm/site/siteini.h"
#include "comm/site/siteselect.h"
#include "comm/site/sitewidgets.h"
#include "dialogdriver.h"
#include "sitefixture.h"
#include "../common/uiapp.h"
#include "../common/windowcheck.h"
#include "../app/screenreader.h"

#include <QAccessible>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace varrow::site;

namespace {

class SiteSelectTest : public st::SiteFileTest {
protected:
    void SetUp() override
    {
        st::SiteFileTest::SetUp();
        // The exports may open widgets, so an application has to be there before any of them is
        // called. A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(testing_support::HostApplication());
    }
    // The answer of an export with a roomy buffer.
    std::pair<int32_t, QByteArray> select(bool section, int kind, const char *file = "site.sgp")
    {
        char buf[256];
        // The fill leaves no zero byte in the buffer, so reading it back as a string depends on
        // the export writing its own terminator, also when it answers 1 with an empty string.
        std::memset(buf, 'x', sizeof buf);
        const QByteArray name = native(file);
        // The length passed is one less than the buffer because the terminator comes on top of it:
        // 255 characters and a zero byte fill the 256 bytes exactly.
        const int32_t rc = section ? Site_Select_Section(name, kind, buf, 255, 0) : Site_Select(name, kind, buf, 255, 0);
        return {rc, QByteArray(buf)};
    }
};

// One site, one network, one location, one register with one job: every kind has
// exactly one candidate.
const QByteArray kOneOfEach = "[SiteGroup]\nSiteCount=1\n[Site1]\nID=7\nPoSNetworkCount=1\nLocationCount=1\nLocation1=005,\"North\"\n"
                              "[PoSNetwork1-1]\nID=3\nEcrCount=1\n"
                              "[ECR1-1-1]\nID=11\nLocationID=5\nComJobCount=1\nComJob1=T,0,\"\",\"\",-1,\"Date\",0,0\n";

TEST_F(SiteSelectTest, OneCandidateIsTakenWithoutADialog)
{
    site(kOneOfEach);
    struct Case {
        int kind;
        const char *ids;
        const char *section;
    };
    // The ids go from the site inwards: 7 is the site, 3 the network, 11 the register, and the
    // last 1 of kinds 5 and 6 the job. Kind 2 answers "7,1" although the location line carries
    // 005, so its second number is not that id. Section answers stop at the section holding the
    // item: a location lies in Site1, a job in its register's section.
    const Case cases[] = {
        {0, "7", "Site1"},          {1, "7,3", "PoSNetwork1-1"},         {2, "7,1", "Site1"},
        {3, "7,3,11", "ECR1-1-1"},  {4, "7,3,11", "ECR1-1-1"},           {5, "7,3,11,1", "ECR1-1-1"},
        {6, "7,3,11,1", "ECR1-1-1"},
    };
    // No callback is registered here, so a dialog that opened would have nobody to close it.
    for (const Case &c : cases) {
        EXPECT_EQ(select(false, c.kind), std::make_pair(0, QByteArray(c.ids))) << c.kind;
        EXPECT_EQ(select(true, c.kind), std::make_pair(0, QByteArray(c.section))) << c.kind;
    }
    // A kind past the known ones is answered with 1 and an empty string, like a kind without
    // candidates.
    EXPECT_EQ(select(false, 7), std::make_pair(1, QByteArray()));
    // Selecting only reads: the file keeps its bytes and no backup appears.
    EXPECT_EQ(siteBytes(), kOneOfEach);
    EXPECT_FALSE(hasBackup());
}

TEST_F(SiteSelectTest, KindsWithoutCandidatesAndMissingFiles)
{
    // The only network sits in the first site and holds no register, so kinds that need a register
    // or a job find nothing.
    const QByteArray text = "[SiteGroup]\nSiteCount=2\n[Site1]\nID=1\nPoSNetworkCount=1\n[Site2]\nID=2\n[PoSNetwork1-1]\nID=4\n";
    site(text);
    EXPECT_EQ(select(false, 1), std::make_pair(0, QByteArray("1,4"))) << "the one network, though the last site has none";
    for (int kind : {3, 4, 5, 6, 9})
        EXPECT_EQ(select(false, kind), std::make_pair(1, QByteArray())) << kind;
    EXPECT_EQ(siteBytes(), text);
    // Site_Select answers a missing file with the same 1 as an empty choice, while
    // Site_MultiSelect has a code of its own for it. Neither may create the site file by trying to
    // read it.
    EXPECT_EQ(select(false, 0, "none.sgp"), std::make_pair(1, QByteArray()));
    EXPECT_EQ(Site_MultiSelect(native("none.sgp"), native("sel.txt"), 0), VARROW_FILE_MISSING);
    EXPECT_FALSE(QFileInfo::exists(path("none.sgp")));
    EXPECT_FALSE(QFileInfo::exists(path("sel.txt")));
    EXPECT_FALSE(hasBackup());
}

TEST_F(SiteSelectTest, BufferLengthsNeverWritePastTheBuffer)
{
    site(kOneOfEach);
    const QByteArray full = "7,3,11,1";
    // The length counts characters without the terminator, so at most len + 1 bytes may change.
    // With len 3 the answer is "7,3", the zero byte is buf[3] and buf[4] must still be 'x'. Length
    // 0 gives an empty string, and a shortened answer still returns 0. The longest round, 8, looks
    // at buf[9], well inside the buffer.
    for (int len = 0; len <= full.size(); ++len) {
        char buf[32];
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(Site_Select(native("site.sgp"), 5, buf, len, 0), 0);
        EXPECT_EQ(QByteArray(buf), full.left(len)) << len;
        EXPECT_EQ(buf[len + 1], 'x') << len;
    }
}

TEST_F(SiteSelectTest, DialogTakesOnlyAnItemOfTheKind)
{
    // Two registers make the choice ambiguous, which is what brings up the dialog for kind 3.
    site("[SiteGroup]\nSiteCount=1\n[Site1]\nID=7\nPoSNetworkCount=1\n[PoSNetwork1-1]\nID=3\nEcrCount=2\n"
         "[ECR1-1-1]\nID=11\nName=Front\n[ECR1-1-2]\nID=12\nName=Back\n");
    vt::whenShown(QStringLiteral("Edit_SiteSelect"), [](QWidget *w) {
        auto *d = qobject_cast<TEdit_SiteSelect *>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Select ECR"));
        EXPECT_FALSE(d->HlpBtn->isEnabled());
        QTreeWidget *tree = d->SiteTree;
        // OK on an item of the wrong kind must leave the dialog open, so the same callback can go
        // on to pick a register.
        d->SiteTree->setCurrentItem(tree->topLevelItem(0));
        d->OkBtn->click();
        EXPECT_TRUE(d->isVisible()) << "a site is no register";
        // The tree nests site, network, register, so the first register is two levels below the
        // top item.
        QTreeWidgetItem *front = tree->topLevelItem(0)->child(0)->child(0);
        EXPECT_EQ(front->text(0), QStringLiteral("Front"));
        tree->setCurrentItem(front);
        d->OkBtn->click();
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(select(false, 3), std::make_pair(0, QByteArray("7,3,11")));
}

// Registers 11 and 13 start ticked and 12 does not, so the network starts partly ticked. None of
// the three names a location, yet the tests below find them all under Shop.
const QByteArray kTicks = "[SiteGroup]\nSiteCount=1\n[Site1]\nID=7\nPoSNetworkCount=1\nLocationCount=1\nLocation1=1,\"Shop\"\n"
                          "[PoSNetwork1-1]\nID=3\nEcrCount=3\n"
                          "[ECR1-1-1]\nID=11\nChecked=1\n[ECR1-1-2]\nID=12\nChecked=0\n[ECR1-1-3]\nID=13\nChecked=1\n";

TEST_F(SiteSelectTest, MultiSelectAllIncludeAndOk)
{
    site(kTicks);
    vt::whenShown(QStringLiteral("Edit_SiteMultiSelect"), [](QWidget *w) {
        auto *d = qobject_cast<TEdit_SiteMultiSelect *>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Select ECR"));
        EXPECT_EQ(d->SitePage->tabText(1), QStringLiteral("Location"));
        EXPECT_GE(d->Panel1->minimumHeight(), 282);
        QTreeWidgetItem *net = d->SiteNetworkTree->topLevelItem(0)->child(0);
        EXPECT_EQ(nodeOf(net)->image, 6) << "some registers ticked";
        // Only register 12 changes here, which takes the network from its partly ticked image to
        // the fully ticked one, and the site with it.
        d->AllIncludeBtn->click();
        EXPECT_EQ(nodeOf(net)->image, 7);
        EXPECT_EQ(nodeOf(d->SiteNetworkTree->topLevelItem(0))->image, 2);
        d->OkBtn->click();
    });
    EXPECT_EQ(Site_MultiSelect(native("site.sgp"), native("sel.txt"), 0), VARROW_OK);
    // The list file has one line for each ticked register: site id, network id, register id. The
    // same ticks are also saved to the site file, and the backup holds the file from before that
    // save.
    EXPECT_EQ(st::readAll(path("sel.txt")), QByteArray("7,3,11\r\n7,3,12\r\n7,3,13\r\n"));
    const varrow::site::SiteIni ini(siteBytes());
    EXPECT_TRUE(ini.readBool("ECR1-1-2", "Checked", false));
    EXPECT_EQ(backupBytes(), kTicks);
}

// The ticks of registers 11, 12, 13 go from 1,0,1 to 0,1,0 by the click on the network, to 0,0,0
// by Space on 12, and to 0,0,1 by Include in the location view. The list file therefore ends with
// 13 alone.
TEST_F(SiteSelectTest, ClickFlipsEachRegisterAndViewsShareTicks)
{
    site(kTicks);
    vt::whenShown(QStringLiteral("Edit_SiteMultiSelect"), [](QWidget *w) {
        auto *d = qobject_cast<TEdit_SiteMultiSelect *>(w);
        ASSERT_NE(d, nullptr);
        QTreeWidget *tree = d->SiteNetworkTree;
        QTreeWidgetItem *net = tree->topLevelItem(0)->child(0);
        // A click on a network flips each register on its own instead of giving them all one
        // value. Image 15 is an unticked register, 17 a ticked one.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(net).center());
        EXPECT_EQ(tree->currentItem(), net);
        EXPECT_EQ(nodeOf(net->child(0))->image, 15);
        EXPECT_EQ(nodeOf(net->child(1))->image, 17);
        EXPECT_EQ(nodeOf(net->child(2))->image, 15);
        // Space on the selected register flips it back; the location view shows the same ticks.
        tree->setCurrentItem(net->child(1));
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Space);
        d->SitePage->setCurrentIndex(1);
        QTreeWidgetItem *shop = d->SiteLocationTree->topLevelItem(0)->child(0);
        EXPECT_EQ(nodeOf(shop)->image, 10) << "nothing ticked";
        // The third register under Shop is 13, the same one as in the network view. Ticking it
        // here and finding it in the list file shows that both views work on one set of ticks.
        d->SiteLocationTree->setCurrentItem(shop->child(2));
        d->IncludeBtn->click();
        EXPECT_EQ(nodeOf(shop)->image, 11);
        d->OkBtn->click();
    });
    EXPECT_EQ(Site_MultiSelect(native("site.sgp"), native("sel.txt"), 0), VARROW_OK);
    EXPECT_EQ(st::readAll(path("sel.txt")), QByteArray("7,3,13\r\n"));
}

// A screen reader on the multi-selection: a ticked register's row is read as
// checked, a network or site as checked when all its registers are; Space on
// the current register flips its tick, and the reader is told.
TEST_F(SiteSelectTest, TheTicksAreCheckStatesForAReaderAndTheirChangeIsTold)
{
    site(kTicks);
    apptest::ScreenReaderOn reader;
    // The update handler is a plain function pointer, so its lambda cannot capture and the list
    // has to be static. Being static it outlives the test, hence the clear before use.
    static QList<QAccessible::State> told;
    told.clear();
    QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
        if (event->type() == QAccessible::StateChanged)
            told << static_cast<QAccessibleStateChangeEvent *>(event)->changedStates();
    });
    vt::whenShown(QStringLiteral("Edit_SiteMultiSelect"), [](QWidget *w) {
        auto *d = qobject_cast<TEdit_SiteMultiSelect *>(w);
        ASSERT_NE(d, nullptr);
        QTreeWidget *tree = d->SiteNetworkTree;
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(tree);
        ASSERT_NE(view, nullptr);
        // Asking for a state has a side effect: it makes the item current, because the view's
        // focusChild is the cell of the current item. The order of the checks below relies on
        // this.
        const auto stateOf = [&](QTreeWidgetItem *item) {
            tree->setCurrentItem(item);
            QAccessibleInterface *cell = view->focusChild();
            EXPECT_NE(cell, nullptr);
            if (!cell)
                return std::string("none");
            // (The item cells of this Qt give a reader "checked" alone, not
            // "checkable" or a mixed state.)
            return std::string(cell->state().checked ? "checked" : "not checked");
        };
        // A partly ticked network or site says how much of it is included.
        const auto description = [&](QTreeWidgetItem *item) {
            tree->setCurrentItem(item);
            QAccessibleInterface *cell = view->focusChild();
            return cell ? cell->text(QAccessible::Description) : QStringLiteral("none");
        };
        QTreeWidgetItem *net = tree->topLevelItem(0)->child(0);
        EXPECT_EQ(stateOf(tree->topLevelItem(0)), "not checked");
        EXPECT_EQ(stateOf(net), "not checked");
        EXPECT_EQ(description(net), QStringLiteral("2 of 3 included"));
        EXPECT_EQ(description(tree->topLevelItem(0)), QStringLiteral("2 of 3 included"));
        EXPECT_EQ(stateOf(net->child(0)), "checked");
        EXPECT_EQ(stateOf(net->child(1)), "not checked");
        tree->setFocus();
        told.clear();
        // Register 12 is current because the last stateOf call was for it, so Space flips its
        // tick. The list was cleared just before so that the first entry belongs to this key
        // press.
        QTest::keyClick(tree, Qt::Key_Space);
        EXPECT_EQ(stateOf(net->child(1)), "checked");
        ASSERT_FALSE(told.isEmpty());
        // changedStates marks which states changed, not their new values: this says that the
        // checked state changed, and the next checks read what it became.
        EXPECT_TRUE(told.front().checked);
        // With 12 ticked all three registers are in, so the network and the site above it now read
        // as checked too.
        EXPECT_EQ(stateOf(net), "checked");
        EXPECT_EQ(stateOf(tree->topLevelItem(0)), "checked");
        EXPECT_EQ(description(net), QStringLiteral("3 of 3 included"));
        d->SitePage->setCurrentIndex(1);
        QTreeWidgetItem *shop = d->SiteLocationTree->topLevelItem(0)->child(0);
        QAccessibleInterface *locations = QAccessible::queryAccessibleInterface(d->SiteLocationTree);
        ASSERT_NE(locations, nullptr);
        d->SiteLocationTree->setCurrentItem(shop);
        ASSERT_NE(locations->focusChild(), nullptr);
        EXPECT_EQ(locations->focusChild()->text(QAccessible::Description), QStringLiteral("3 of 3 included"));
        d->CanBtn->click();
    });
    EXPECT_EQ(Site_MultiSelect(native("site.sgp"), native("sel.txt"), 0), VARROW_MULTISELECT_CANCELLED);
    // The handler is global to the process and has to be taken out again, or later tests would go
    // on adding to the list.
    QAccessible::installUpdateHandler(nullptr);
}

// The counts table through Select ECR: with any count of the site file one low,
// negative, blank or letters, every register of the file is listed and taken by
// All Include, in both views; the save of the ticks keeps every line of the file,
// and the backup is the file as it was.
TEST_F(SiteSelectTest, ACountBelowTheItemsHeldListsAndKeepsEveryOne)
{
    for (const st::DamagedCount &c : st::damagedCounts()) {
        SCOPED_TRACE((QByteArray(c.key) + "=" + c.value).toStdString());
        // All registers start unticked, so a full list file can only come from All Include.
        const QByteArray original = st::withCount(c).replace("Checked=1", "Checked=0");
        // Each round must make its own backup; one left from the round before would hold that
        // round's file.
        QFile::remove(path("site.~sg"));
        site(original);
        int registers = 0, locations = 0;
        // Capturing by reference is sound here because the callback runs inside the export call
        // below, while the counters are still alive.
        vt::whenShown(QStringLiteral("Edit_SiteMultiSelect"), [&](QWidget *w) {
            auto *d = qobject_cast<TEdit_SiteMultiSelect *>(w);
            ASSERT_NE(d, nullptr);
            for (QTreeWidgetItemIterator it(d->SiteNetworkTree); *it; ++it)
                registers += nodeOf(*it) && nodeOf(*it)->kind == NodeKind::Register;
            // Locations are the direct children of the site items, so the count is summed over the
            // sites.
            for (int i = 0; i < d->SiteLocationTree->topLevelItemCount(); ++i)
                locations += d->SiteLocationTree->topLevelItem(i)->childCount();
            d->AllIncludeBtn->click();
            d->OkBtn->click();
        });
        EXPECT_EQ(Site_MultiSelect(native("site.sgp"), native("sel.txt"), 0), VARROW_OK);
        EXPECT_EQ(registers, 6);
        EXPECT_EQ(locations, 3);
        EXPECT_EQ(st::readAll(path("sel.txt")), QByteArray("1,1,11\r\n1,1,12\r\n1,1,13\r\n1,2,21\r\n2,1,31\r\n2,1,32\r\n"));
        // Two kinds of line may differ after the save: the ticks, which All Include turns on, and
        // the damaged count itself.
        st::expectEveryLine(original, siteBytes(), [&c](const QByteArray &line) {
            return line == "Checked=0" || line.startsWith(QByteArray(c.key) + '=');
        });
        // The save also puts the count right: the damaged value gives way to the number of items
        // the file holds.
        EXPECT_TRUE(st::sectionLines(siteBytes())[c.section].contains(QByteArray(c.key) + '=' + QByteArray::number(c.held)));
        EXPECT_EQ(backupBytes(), original);
    }
}

TEST_F(SiteSelectTest, CancelAndTheCloseBoxChangeNothing)
{
    site(kTicks);
    // The list file exists beforehand, so the test can tell that cancelling neither rewrites nor
    // removes it.
    st::writeAll(path("sel.txt"), "old\r\n");
    for (bool closeBox : {false, true}) {
        vt::whenShown(QStringLiteral("Edit_SiteMultiSelect"), [closeBox](QWidget *w) {
            auto *d = qobject_cast<TEdit_SiteMultiSelect *>(w);
            ASSERT_NE(d, nullptr);
            // The ticks are changed before leaving, so a save on the way out would show in the
            // site file.
            d->AllExcludeBtn->click();
            if (closeBox)
                d->close();
            else
                d->CanBtn->click();
        });
        EXPECT_EQ(Site_MultiSelect(native("site.sgp"), native("sel.txt"), 0), VARROW_MULTISELECT_CANCELLED);
        EXPECT_EQ(siteBytes(), kTicks);
        EXPECT_EQ(st::readAll(path("sel.txt")), QByteArray("old\r\n"));
        EXPECT_FALSE(hasBackup());
    }
}

TEST(SiteImages, TheStripHasEveryIndex)
{
    // This test has no fixture to do it, and pixmaps need an application.
    ASSERT_TRUE(testing_support::HostApplication());
    for (int i = 0; i < SiteImageCount; ++i)
        EXPECT_FALSE(siteImage(i).pixmap(20, 20).isNull()) << i;
    // The valid indexes run from 0 to SiteImageCount - 1; the first one past the end gives a null
    // icon.
    EXPECT_TRUE(siteImage(SiteImageCount).isNull());
}

} // namespace

namespace {

// The selection dialogs on a laptop's 1024 x 768 screen.
class SiteSelectOnALaptop : public SiteSelectTest {
protected:
    void SetUp() override
    {
        // The screen has to be settled before the base SetUp asks for the host application.
        // GTEST_SKIP returns at once, so on any other screen the base SetUp is not reached.
        if (!testing_support::uiAppOnScreen(QSize(1024, 768)))
            GTEST_SKIP() << "needs a program of its own with a 1024 x 768 screen (run it alone)";
        SiteSelectTest::SetUp();
    }
};

// Both selection dialogs, opened through their exports: on the screen, every
// control inside at no less than its least size, no mnemonic marker, every
// input named, each label's mnemonic reaching its input.
TEST_F(SiteSelectOnALaptop, BothDialogsFitTheScreenAndPassTheWindowCheck)
{
    site(kTicks);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Faults are gathered rather than failed one by one, so a single run lists those of both
    // dialogs. The shown counter covers the case of a dialog that never opened, which would leave
    // this list empty as well.
    QStringList faults;
    int shown = 0;
    auto check = [&](QWidget *w) {
        ++shown;
        w->activateWindow();
        // An inactive window shows as a mnemonic fault below.
        static_cast<void>(QTest::qWaitForWindowActive(w));
        // Lets pending layout and paint events run before anything is measured.
        QTest::qWait(20);
        const QString where = w->objectName() + QStringLiteral(": ");
        // frameGeometry includes the window's frame and title bar, so these have to fit the
        // available area too.
        if (!screen.contains(w->frameGeometry()))
            faults << where + QStringLiteral("%1 x %2, off the screen").arg(w->frameGeometry().width()).arg(w->frameGeometry().height());
        for (const QString &fault : testing_support::checkWindowControls(w, testing_support::Check::All | testing_support::Check::DisabledNames) + testing_support::controlsCutOff(w) +
                                        testing_support::checkMnemonics(w))
            faults << where + fault;
        // The multiple choice's second page, by a click on its tab.
        if (auto *pages = w->findChild<QTabWidget *>()) {
            // Controls on a page that is not showing cannot be judged, so the second page is
            // brought up by a real click and checked again.
            QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(1).center());
            QTest::qWait(20);
            EXPECT_EQ(pages->currentIndex(), 1);
            for (const QString &fault : testing_support::checkWindowControls(w, testing_support::Check::All | testing_support::Check::DisabledNames) + testing_support::controlsCutOff(w))
                faults << where + pages->tabText(1) + QStringLiteral(": ") + fault;
        }
        // Closes the dialog so that the waiting export returns. Its result is of no interest,
        // which is why the calls below ignore it.
        static_cast<QDialog *>(w)->reject();
    };
    vt::whenShown(QStringLiteral("Edit_SiteSelect"), check);
    select(false, 3);
    vt::whenShown(QStringLiteral("Edit_SiteMultiSelect"), check);
    Site_MultiSelect(native("site.sgp"), native("sel.txt"), 0);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
}

} // namespace
