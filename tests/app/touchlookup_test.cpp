// The look-up PLU and condiment group screens of the touch editor in the main
// window, on copies of the large-register sample: the item's flag pages and
// its name, driven with clicks and typed keys, then File Save and the job's
// 7004 and 8010 lines read back.
#include "editorwindows.h"
#include "../common/sendablejob.h"

#include "controls/ecrnameedit.h"
#include "editors/touch/touchform.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace apptest {
namespace {

// The look-up item line of the sample with its F value replaced.
void setFlags(std::string &bytes, const std::string &item, const std::string &flags)
{
    const std::string key = "\r\n7004:" + item + "/";
    const size_t line = bytes.find(key);
    ASSERT_NE(line, std::string::npos) << item;
    const size_t f = bytes.find("\tF", line);
    const size_t end = bytes.find('\t', f + 1);
    bytes.replace(f + 2, end - f - 2, flags);
}

class TouchLookUp : public EditorWindows {
protected:
    touch::TEditTouchTovelForm *openLookUp(orvik::TMainForm &f, const char *templ = "AEdit_TouchLookup")
    {
        auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(f, templ));
        EXPECT_NE(w, nullptr) << templ;
        return w;
    }
    template <typename T> static T *kid(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Chooses the look-up item by keys on the item selector, as a user stepping through it.
    static void chooseItem(touch::TEditTouchTovelForm *w, int index)
    {
        auto *items = kid<QComboBox>(w, "LkPLUCb");
        items->setFocus();
        while (items->currentIndex() < index)
            QTest::keyClick(items, Qt::Key_Down);
        while (items->currentIndex() > index)
            QTest::keyClick(items, Qt::Key_Up);
    }
    static void clickTab(QTabBar *bar, int index)
    {
        ASSERT_LT(index, bar->count());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(bar->currentIndex(), index);
    }
    static QTabBar *pageTabs(touch::TEditTouchTovelForm *w) { return kid<QTabWidget>(w, "LookUpTabs")->tabBar(); }
    static int pageIndex(touch::TEditTouchTovelForm *w, const char *page)
    {
        auto *tabs = kid<QTabWidget>(w, "LookUpTabs");
        return tabs->indexOf(kid<QWidget>(w, page));
    }
    static void tick(QListWidget *boxes, int row) { tickListRow(boxes, row); }
    static QString ticks(const QListWidget *boxes)
    {
        QString t;
        for (int i = 0; i < boxes->count(); ++i)
            t += boxes->item(i)->checkState() == Qt::Checked ? QLatin1Char('x') : QLatin1Char('.');
        return t;
    }
    // The job's line of the record and item after File Save.
    std::string saved(orvik::TMainForm &f, const std::string &record)
    {
        f.action(QStringLiteral("AFile_Save"))->trigger();
        QApplication::processEvents();
        const std::string bytes = readFile(QStringLiteral("S.EDF"));
        const size_t at = bytes.find("\r\n" + record);
        if (at == std::string::npos)
            return {};
        return bytes.substr(at + 2, bytes.find("\r\n", at + 2) - at - 2);
    }
    static std::string fieldsBefore(const std::string &line, char letter)
    {
        const size_t u = line.find(std::string("\t") + letter);
        return line.substr(0, u);
    }
};

TEST_F(TouchLookUp, LookingAtFlagPagesChangesNothingAndATickStoresOnlyItsBit)
{
    SampleEdits edits;
    edits.para = [](std::string &pam) {
        const size_t at = pam.find("#7004,");
        ASSERT_NE(at, std::string::npos);
        const size_t f = pam.find("F1_2", at);
        pam.replace(f, 4, "F5_2");
    };
    edits.job = [](std::string &bytes) { setFlags(bytes, "2", "81/42/00/00/00/"); };
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"), edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string before = readFile(QStringLiteral("S.EDF"));
    touch::TEditTouchTovelForm *w = openLookUp(*f);
    ASSERT_NE(w, nullptr);
    chooseItem(w, 1);
    ASSERT_EQ(w->State().LookUpItem, 1);
    clickTab(pageTabs(w), pageIndex(w, "Flag"));
    auto *flagTabs = kid<QTabBar>(w, "FlagPanel");
    auto *boxes = kid<QListWidget>(w, "ClkFlag");
    ASSERT_EQ(flagTabs->count(), 5);
    const std::vector<int32_t> flags{0x81, 0x42, 0, 0, 0};
    const char *shown[] = {"x......x", ".x....x.", "........", "........", "........"};
    for (int page : {1, 2, 3, 4, 0}) {
        SCOPED_TRACE(page);
        clickTab(flagTabs, page);
        EXPECT_EQ(ticks(boxes), QLatin1String(shown[page]));
        EXPECT_EQ(w->State().LookUpPluList.GetItem(1)->Flags, flags);
    }
    EXPECT_EQ(boxes->item(0)->text(), QStringLiteral("a,Single"));
    EXPECT_FALSE(w->State().Modified);
    // Nothing was changed: the save leaves the job as it was.
    f->action(QStringLiteral("AFile_Save"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(readFile(QStringLiteral("S.EDF")), before);

    // A tick on the third page stores its bit there and nothing else.
    clickTab(flagTabs, 2);
    tick(boxes, 2);
    EXPECT_TRUE(w->State().Modified);
    EXPECT_EQ(w->State().LookUpPluList.GetItem(1)->Flags, (std::vector<int32_t>{0x81, 0x42, 0x20, 0, 0}));
    EXPECT_EQ(fieldsBefore(saved(*f, "7004:2/"), 'U'), "7004:2/NLOOKUP 2\tF81/42/20/00/00/");
}

TEST_F(TouchLookUp, TheItemShownAtOpeningHasItsFlagsOnThePageAndAFirstTickKeepsThem)
{
    SampleEdits edits;
    edits.job = [](std::string &bytes) { setFlags(bytes, "1", "81/"); };
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"), edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    touch::TEditTouchTovelForm *w = openLookUp(*f);
    ASSERT_NE(w, nullptr);
    clickTab(pageTabs(w), pageIndex(w, "Flag"));
    auto *boxes = kid<QListWidget>(w, "ClkFlag");
    EXPECT_EQ(boxes->item(0)->text(), QStringLiteral("a,Single"));
    EXPECT_EQ(boxes->item(1)->text(), QStringLiteral("b,Multiple"));
    EXPECT_EQ(ticks(boxes), QStringLiteral("x......x"));
    EXPECT_EQ(kid<controls::TEcrNameEdit>(w, "CaptionEdt")->text(), QStringLiteral("LOOKUP 1"));
    tick(boxes, 1);
    EXPECT_EQ(fieldsBefore(saved(*f, "7004:1/"), 'U'), "7004:1/NLOOKUP 1\tFC1/");
}

TEST_F(TouchLookUp, AOneFlagLayoutShowsOneFlagTabAndWritesOneValue)
{
    // Item 3 was read with two values: the save keeps the first.
    SampleEdits edits;
    edits.job = [](std::string &bytes) { setFlags(bytes, "3", "01/02/"); };
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"), edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    touch::TEditTouchTovelForm *w = openLookUp(*f);
    ASSERT_NE(w, nullptr);
    QTabBar *pages = pageTabs(w);
    EXPECT_TRUE(pages->isTabVisible(pageIndex(w, "Setup")));
    EXPECT_TRUE(pages->isTabVisible(pageIndex(w, "Flag")));
    chooseItem(w, 1);
    clickTab(pages, pageIndex(w, "Flag"));
    auto *flagTabs = kid<QTabBar>(w, "FlagPanel");
    ASSERT_EQ(flagTabs->count(), 1);
    EXPECT_EQ(flagTabs->tabText(0), QStringLiteral("LUPF-1"));
    auto *boxes = kid<QListWidget>(w, "ClkFlag");
    tick(boxes, 0);
    tick(boxes, 6);
    chooseItem(w, 2);
    EXPECT_EQ(ticks(boxes), QStringLiteral(".......x"));
    tick(boxes, 7);
    EXPECT_EQ(fieldsBefore(saved(*f, "7004:2/"), 'U'), "7004:2/NLOOKUP 2\tF82/");
    EXPECT_EQ(fieldsBefore(saved(*f, "7004:3/"), 'U'), "7004:3/NLOOKUP 3\tF00/");
}

TEST_F(TouchLookUp, ItemNamesStopAtTheFieldWidth)
{
    struct Case {
        const char *templ, *record;
    };
    for (const Case &c : {Case{"AEdit_TouchLookup", "7004:2/"}, Case{"AEdit_TouchCondiment", "8010:2/"}}) {
        SCOPED_TRACE(c.templ);
        for (const char *ext : {"EDF", "mod", "sed", "ini"})
            QFile::remove(path(QStringLiteral("S.") + QLatin1String(ext)));
        orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        touch::TEditTouchTovelForm *w = openLookUp(*f, c.templ);
        ASSERT_NE(w, nullptr);
        chooseItem(w, 1);
        QTabBar *pages = pageTabs(w);
        clickTab(pages, pageIndex(w, "Setup"));
        EXPECT_EQ(kid<QTabBar>(w, "FlagPanel")->count(), 1);
        auto *name = kid<controls::TEcrNameEdit>(w, "CaptionEdt");
        QTest::mouseClick(name, Qt::LeftButton);
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX"));
        EXPECT_EQ(name->text(), QStringLiteral("ABCDEFGHIJKLMNOP"));
        EXPECT_EQ(fieldsBefore(saved(*f, c.record), 'F'), std::string(c.record) + "NABCDEFGHIJKLMNOP");
        BoxAnswers no({QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
        closeForm();
    }
}

// The large register's touch windows whose cashier station layout has no key
// grid: the window of the template opened from the Edit menu, and its switch button.
class CashierSwitch : public TouchLookUp {
protected:
    QPushButton *openWithSwitch(const char *templ)
    {
        orvik::TMainForm *f = openSample("ORVK220.EDF", QStringLiteral("S.EDF"));
        if (!f)
            return nullptr;
        w_ = openLookUp(*f, templ);
        auto *cvt = w_ ? kid<QPushButton>(w_, "CvtBtn") : nullptr;
        EXPECT_TRUE(cvt && cvt->isVisibleTo(w_)) << templ;
        return cvt;
    }
    touch::TEditTouchTovelForm *w_ = nullptr;
};

// The Look Up Screen, whose cashier station keys are not edited in the
// window: beside its switch a note says that the switch only shows the other
// layout and saves nothing of it, before and after a click.
TEST_F(CashierSwitch, TheSwitchOfAScreenWithoutKeysSaysItSavesNothing)
{
    QPushButton *cvt = openWithSwitch("AEdit_TouchLookup2");
    if (!cvt)
        GTEST_SKIP() << "no sample job in the program folder";
    auto *note = kid<QLabel>(w_, "CvtNoteLb");
    for (int click = 0; click < 2; ++click) {
        EXPECT_TRUE(note->isVisibleTo(w_));
        EXPECT_TRUE(note->text().contains(QStringLiteral("nothing of it is saved"))) << note->text().toStdString();
        EXPECT_EQ(cvt->accessibleDescription(), note->text());
        BoxAnswers ok({QMessageBox::Ok});
        QTest::mouseClick(cvt, Qt::LeftButton);
    }
}

// The large register's second look-up screen has no key grid of its own:
// switching it to the cashier station and back (the warning answered OK)
// scales the canvas as cells of one pixel, never without bound.
TEST_F(CashierSwitch, TheCashierStationSwitchOfAScreenWithoutCellsKeepsTheCanvasInBounds)
{
    QPushButton *cvt = openWithSwitch("AEdit_TouchLookup2");
    if (!cvt)
        GTEST_SKIP() << "no sample job in the program folder";
    touch::TEditTouchTovelForm *w = w_;
    for (bool cashier : {true, false, true}) {
        SCOPED_TRACE(cashier);
        BoxAnswers ok({QMessageBox::Ok});
        QTest::mouseClick(cvt, Qt::LeftButton);
        ASSERT_EQ(w->State().CsChosen, cashier);
        const touch::CanvasScale &s = w->Scale();
        EXPECT_TRUE(std::isfinite(s.scale));
        EXPECT_GE(std::min({s.cellW, s.cellH, s.margin}), 1);
        EXPECT_GE(std::min(s.strip, s.tabW), 0);
        ASSERT_NE(w->EditKeyImageForm(), nullptr);
        const QSize client = w->EditKeyImageForm()->clientSize();
        EXPECT_LE(s.clientWidth(), std::max(client.width(), 1));
        EXPECT_LE(s.clientHeight(), std::max(client.height(), 1));
    }
}

// The second look-up screen switched to the cashier station and back to the
// order taker gets three new keys in each column: their captions are as wide as
// the job's key record takes, so the saved job converts.
TEST_F(CashierSwitch, TheOrderTakersNewKeysFitTheKeyRecord)
{
    QPushButton *cvt = openWithSwitch("AEdit_TouchLookup2");
    if (!cvt)
        GTEST_SKIP() << "no sample job in the program folder";
    for (bool cashier : {true, false}) {
        BoxAnswers ok({QMessageBox::Ok});
        QTest::mouseClick(cvt, Qt::LeftButton);
        ASSERT_EQ(w_->State().CsChosen, cashier);
    }
    auto *f = qobject_cast<orvik::TMainForm *>(w_->window());
    ASSERT_NE(f, nullptr);
    f->action(QStringLiteral("AFile_Save"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(testing_support::JobIsSendable(QString::fromStdString(spath(QStringLiteral("S.EDF")))));
    const std::string bytes = readFile(QStringLiteral("S.EDF"));
    for (size_t at = bytes.find("\r\n5107:"); at != std::string::npos; at = bytes.find("\r\n5107:", at + 2)) {
        const std::string line = bytes.substr(at + 2, bytes.find("\r\n", at + 2) - at - 2);
        const size_t n = line.find("\tN");
        ASSERT_NE(n, std::string::npos) << line;
        EXPECT_LE(line.find('\t', n + 1) == std::string::npos ? line.size() - n - 2 : line.find('\t', n + 1) - n - 2, 16u)
            << line;
    }
}

// The second REG page of the large register switched to the cashier station
// has no key grid: a key name chosen by keys there assigns nothing (no key is
// selected) and leaves the window unchanged.
TEST_F(CashierSwitch, AKeyNameChosenWhereTheLayoutHasNoGridAssignsNothing)
{
    QPushButton *cvt = openWithSwitch("AEdit_TouchREG2");
    if (!cvt)
        GTEST_SKIP() << "no sample job in the program folder";
    touch::TEditTouchTovelForm *w = w_;
    QTest::mouseClick(cvt, Qt::LeftButton);
    ASSERT_TRUE(w->State().CsChosen);
    ASSERT_FALSE(w->State().SelInGrid()) << w->State().Cols << " x " << w->State().Rows;
    auto *names = kid<QComboBox>(w, "KeyNameCb");
    ASSERT_NE(names, nullptr);
    ASSERT_GT(names->count(), 1);
    names->setFocus();
    QTest::keyClick(names, Qt::Key_End);
    QTest::keyClick(names, Qt::Key_Home);
    EXPECT_FALSE(w->State().Modified);
    EXPECT_FALSE(w->State().ButtonsChanged);
}

}  // namespace
}  // namespace apptest
