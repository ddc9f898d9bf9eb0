// The contents of a look-up row: the shared PLU choice, the list shown from
// the cells and written back, combo code patterns and the range keypad.
#include "editorsfixture.h"

#include "app/core/combopattern.h"
#include "app/core/joblists.h"
#include "app/core/jobtables.h"
#include "app/dialogs/pickupform.h"
#include "common/ui/dialogservice.h"
#include "controls/multicolcombobox.h"
#include "controls/stringgridex.h"
#include "editors/tables/cbrangeform.h"
#include "editors/tables/choicemodels.h"
#include "editors/tables/lookupform.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <map>

using common::ui::DialogService;
using editors::TEditLookUpForm;
using namespace edtest;

// ---- the keypad and the patterns, without a window ----------------------------------

TEST(ComboRange, KeypadEntriesAndTheirExplanation)
{
    // One row per key sequence: the text it builds, the two explanation lines, and whether the
    // last key was accepted.
    struct Case {
        std::vector<std::string> keys;
        std::string entry, line1, line2;
        bool lastTaken;
    } cases[] = {
        {{"1", "2", "x", "x"}, "12xx", "PLU Code 1200 ", "- 1299", true},
        {{"1", "2", "x", "x", "5"}, "12xx", "", "", false},   // nothing after "xx"
        {{"0", "x", "x"}, "0xx", "PLU Code 001", "- 099", true},
        {{"1", "x", "000"}, "1x0", "PLU Code 100, 110, 120", " ... 170, 180, 190", true},
        {{"1", "x", "000", "7"}, "1x0", "", "", false},        // one digit after "x" ends it
        {{"x", "x"}, "xx", "PLU Code 1 - 99", "", true},
        {{"x"}, "x", "PLU Code 1 - 9", "", true},
        {{"4", "x"}, "4x", "PLU Code 40 ", "- 49", true},
        {{"0", "x"}, "0x", "PLU Code 01 ", "- 09", true},
        {{"1", "2", "3"}, "123", "PLU Code 123", "", true},
    };
    for (const Case& c : cases) {
        orvik::ComboRangeEntry e;
        bool taken = true;
        // Each press overwrites the flag, so only the answer to the last key is compared.
        for (const std::string& k : c.keys)
            taken = e.Press(k);
        EXPECT_EQ(e.Entry(), c.entry) << c.entry;
        EXPECT_EQ(e.Explanation().Line1, c.line1) << c.entry;
        EXPECT_EQ(e.Explanation().Line2, c.line2) << c.entry;
        EXPECT_EQ(taken, c.lastTaken) << c.entry;
    }
    // Sixteen digits: a further "0", "00" or "000" is dropped.
    orvik::ComboRangeEntry full;
    // Eight presses of a two-digit key reach the sixteen digits exactly.
    for (int i = 0; i < 8; ++i)
        full.Press("12");
    ASSERT_EQ(full.Entry().size(), 16u);
    for (const char* k : {"0", "00", "000"})
        EXPECT_FALSE(full.Press(k)) << k;
    EXPECT_EQ(full.Entry(), "1212121212121212");
    // Fifteen and "00": dropped too, "0" still fits.
    orvik::ComboRangeEntry fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen.Press("1");
    // Fifteen digits and two more would make seventeen. The key is refused as a whole and not cut
    // to one zero, so the following "0" still finds room.
    EXPECT_FALSE(fifteen.Press("00"));
    EXPECT_TRUE(fifteen.Press("0"));
    // A long "x" and digit pattern: the short form, the second line further left.
    orvik::ComboRangeEntry longer;
    // The pattern is 1234567x5. With 0 and 1 for the x it gives 123456705 and 123456715, with 8
    // and 9 the last two codes of the second line.
    for (const char* k : {"1", "2", "3", "4", "5", "6", "7", "x", "5"})
        longer.Press(k);
    EXPECT_EQ(longer.Explanation().Line3, "PLU Code ");
    EXPECT_EQ(longer.Explanation().Line1, "123456705, 123456715");
    EXPECT_EQ(longer.Explanation().Line2, " ... 123456785, 123456795");
    EXPECT_EQ(longer.Explanation().Line2Left, 10);
}

TEST(ComboRange, PatternSearch)
{
    orvik::PluCodeIndex index;
    // The position in this list is what Find returns below, so the order matters: "0123" is 0 and
    // "0125" is 1.
    index.Build({"0123", "0125", "1295", "0007"});
    struct Case {
        const char* pattern;
        bool found;
        const char* code;
        // The number of codes tried up to and including the hit. A miss counts every candidate, so
        // "9x" takes ten steps for 90 to 99.
        int steps;
    } cases[] = {
        {"12x", true, "0123", 4},      // 0120, 0121, 0122, 0123
        {"12x5", true, "1295", 10},    // 1205, 1215, ... 1295
        {"xx", true, "0007", 7},       // 0001 .. 0007
        {"0x", true, "0007", 7},
        {"9x", false, "", 10},
        {"125", true, "0125", 1},
        {"0", false, "", 0},           // code 0 is no PLU: nothing to try
        {"x7", true, "0007", 1},       // 0007 first, 0017 .. 0097 not needed
        {"x3", false, "", 10},
    };
    for (const Case& c : cases) {
        // The 4 is the width of the codes in the index. The pattern may be shorter, as "125" finds
        // "0125".
        const orvik::PatternMatch m = orvik::SearchPattern(c.pattern, 4, index);
        EXPECT_EQ(m.Found, c.found) << c.pattern;
        EXPECT_EQ(m.Code, c.code) << c.pattern;
        EXPECT_EQ(m.Steps, c.steps) << c.pattern;
    }
    EXPECT_EQ(index.Find("123"), 0);          // leading zeros do not count
    EXPECT_EQ(index.Find("000000125"), 1);
}

namespace {

class ContentsTest : public EditorsFixture {
protected:
    void SetUp() override
    {
        EditorsFixture::SetUp();
        // The dialog script is reached through static calls and so is not tied to one fixture
        // object. It is cleared so that a test does not see the requests of the one before.
        DialogService::clearScript();
    }
    // Sample 101 with these parameter lines replaced (key: line start).
    void classicWith(std::map<std::string, std::string> lines, const std::string& extra = {})
    {
        // Both arguments are captured by value, so the edit function does not depend on the
        // caller's temporaries. A line is replaced whole when it starts with a key, and the comma
        // in a key such as "#7004," keeps longer numbers from matching.
        useSample(101, [lines, extra](std::string& l) {
            for (const auto& [key, value] : lines)
                if (l.rfind(key, 0) == 0)
                    l = value;
            // The extra line is joined to the #7004 line with a line break, since the callback can
            // change a line but not insert one. This comes after the replacement, so it is added
            // to the new text.
            if (!extra.empty() && l.rfind("#7004,", 0) == 0)
                l += "\r\n" + extra;
        });
    }
    // The sample's lines without those starting with one of the drop prefixes, followed by the
    // added ones in the given order. Dropping "7004:" first keeps the sample's own records from
    // mixing with those of the test.
    static std::vector<std::string> lines(int model, const std::vector<std::string>& drop,
                                          const std::vector<std::string>& add)
    {
        std::vector<std::string> out;
        for (const std::string& l : sampleLines(model)) {
            bool dropped = false;
            for (const std::string& d : drop)
                dropped = dropped || l.rfind(d, 0) == 0;
            if (!dropped)
                out.push_back(l);
        }
        out.insert(out.end(), add.begin(), add.end());
        return out;
    }
    // Gives null when the window opened is of another class, which is why the tests assert the
    // result before using it.
    TEditLookUpForm* openTable(const char* templ) { return qobject_cast<TEditLookUpForm*>(open(QString::fromLatin1(templ))); }
    QListWidget* contents(TEditLookUpForm* w) { return child<QListWidget>(w, "ContentEdt"); }
    controls::TMultiColComboBox* box(TEditLookUpForm* w) { return child<controls::TMultiColComboBox>(w, "PluNameCb"); }
    void select(TEditLookUpForm* w, int row)
    {
        auto* g = child<controls::TStringGridEx>(w, "DataGrid");
        g->FocusCell(1, row);
        // The handler is called directly after the focus has moved, because it has to find the new
        // row as the current one.
        g->OnClick();
    }
    static QStringList texts(QListWidget* list)
    {
        QStringList out;
        // Trimmed, so the comparisons do not depend on blanks around an entry.
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text().trimmed();
        return out;
    }
    QString lastMessage() const
    {
        const auto& r = DialogService::requests();
        return r.empty() ? QString() : r.back().text;
    }
    QString mod() const { return path(QStringLiteral("job.mod")); }
};

TEST_F(ContentsTest, TheListShowsTheCellsAndWritesThemBack)
{
    // B5_6 gives each record five slots of six digits. This is the width in which changed codes
    // are written at the end of the test.
    classicWith({{"#7004,", "#7004,0,0,40,20,N12_12:F1_2:B5_6:"}, {"%1105,", "%1105,NFB"}});
    // The four records cover a zero between two codes, a code 99 that the job does not know, an
    // empty list and a full one.
    openSampleJob(101, lines(101, {"7004:"}, {"7004:1/NA\tF00/\tB10/0/20/0/0/", "7004:2/NB\tF00/\tB99/10/0/0/0/",
                                              "7004:3/NC\tF00/\tB0/0/0/0/0/", "7004:4/ND\tF00/\tB10/20/30/40/50/"}));
    TEditLookUpForm* w = openTable("AEdit_Lookup");
    ASSERT_NE(w, nullptr);
    // The shared choice: the no-PLU item, then every PLU of the job.
    ASSERT_EQ(box(w)->count(), int(orvik::jobTables().Lists.PluCodeList.items.size()) + 1);
    EXPECT_EQ(box(w)->itemText(0), QStringLiteral("----------"));
    EXPECT_EQ(box(w)->itemData(0, controls::TMultiColComboBox::LineRole).toString(),
              QStringLiteral("000000,----------"));

    select(w, 1);
    // The zero between the codes 10 and 20 is shown as a no-PLU line so that the later entry keeps
    // its place. The zeros after the last code are not shown.
    EXPECT_EQ(texts(contents(w)), (QStringList{"PLU 1", "----------", "PLU 2"}));
    EXPECT_FALSE(w->Modified());
    // Moving the first entry up moves nothing and still marks the window modified.
    contents(w)->setCurrentRow(0);
    w->UpBtnClick();
    EXPECT_TRUE(w->Modified());

    // An unknown code survives showing and moving.
    select(w, 2);
    // Code 99 looks the same as an empty slot in the list, but the saved record shows that the
    // number itself is kept.
    EXPECT_EQ(texts(contents(w)), (QStringList{"----------", "PLU 1"}));
    contents(w)->setCurrentRow(0);
    w->DownBtnClick();
    EXPECT_EQ(texts(contents(w)), (QStringList{"PLU 1", "----------"}));

    // A PLU chosen in the box is added at the end; a full list beeps.
    select(w, 3);
    EXPECT_EQ(contents(w)->count(), 0);
    // Item 0 is the no-PLU line, so index 2 is the second PLU of the job, code 20.
    box(w)->setCurrentIndex(2);
    w->AddBtnClick();
    EXPECT_EQ(texts(contents(w)), QStringList{"PLU 2"});
    select(w, 4);
    EXPECT_EQ(contents(w)->count(), 5);
    w->AddBtnClick();
    EXPECT_EQ(DialogService::beeps(), 1);
    EXPECT_EQ(contents(w)->count(), 5);
    // The no-PLU item is not added on a classic model.
    box(w)->setCurrentIndex(0);
    // One entry is deleted first to make room. The count staying at 4 then comes from the no-PLU
    // item being refused and not from a full list.
    contents(w)->setCurrentRow(0);
    w->DelBtnClick();
    w->AddBtnClick();
    EXPECT_EQ(contents(w)->count(), 4);

    // A record whose slots name what they named (record 1: the move moved
    // nothing) is not written; a slot that changed is written in the record's
    // width, a slot that did not keeps its text as read.
    w->WriteModData();
    // Record 4 lost its first code, so the others moved up one slot and the fifth became empty:
    // all five slots changed and have six digits. In record 2 only the first two slots swapped,
    // and the remaining zeros stay "0".
    EXPECT_EQ(linesOf(mod(), "7004:"), (std::vector<std::string>{
                                           "7004:2/NB\tF00/\tB000010/000099/0/0/0/",
                                           "7004:3/NC\tF00/\tB000020/0/0/0/0/", "7004:4/ND\tF00/\tB000020/000030/000040/000050/000000/"}));
}

TEST_F(ContentsTest, ComboPatternsAndTheRangeKeypad)
{
    // R2_4 makes the PLU codes four digits wide, and U10_4 gives a combo record ten pattern slots
    // of the same width.
    classicWith({{"#9001,", "#9001,0,2,38,1000,R2_4:N12_12:"}, {"%1105,", "%1105,NFU"}},
                "#7008,14000,1,40,20,N12_12:F1_2:U10_4:");
    openSampleJob(101, lines(101, {"9001:", "7008:"},
                             {"9001:R0123\tNAPPLE", "9001:R0125\tNPEAR", "7008:1/NSET A\tF00/\tU12?/0/0/0/0/0/0/0/0/0/",
                              "7008:2/NSET B\tF00/\tU0/0/0/0/0/0/0/0/0/0/"}));
    TEditLookUpForm* w = openTable("AEdit_Combo");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->PluCodeWidth(), 4);
    EXPECT_FALSE(child<QWidget>(w, "RangeBtn")->isHidden());
    select(w, 1);
    // The record holds "12?". It is shown with x for the open digit, filled up to four places, and
    // with the name of the first PLU that fits: 0120, 0121 and 0122 are missing, 0123 is APPLE.
    EXPECT_EQ(texts(contents(w)), QStringList{"012x   APPLE"});

    select(w, 2);
    w->RangeUpdata("12x");
    // An entry coming from the keypad is labelled with the code of the PLU found, unlike one read
    // from the record, which has the name.
    EXPECT_EQ(texts(contents(w)), QStringList{"012x   PLU 123"});
    // None of the codes 90 to 99 is in the job, so the user gets a message and the list keeps its
    // one entry.
    w->RangeUpdata("9x");
    EXPECT_EQ(lastMessage(), QStringLiteral("PLU not found"));
    EXPECT_EQ(contents(w)->count(), 1);
    // From the keypad: 1, 2, Range, 5 tries 1205, 1215, ... and finds none.
    QTimer::singleShot(0, [] {
        auto* pad = qobject_cast<editors::TEditCBRangeForm*>(QApplication::activeModalWidget());
        ASSERT_NE(pad, nullptr);
        for (const char* k : {"Btn1", "Btn2", "RngBtn", "Btn5"})
            pad->findChild<QPushButton*>(QString::fromLatin1(k))->click();
        EXPECT_EQ(pad->findChild<QLineEdit*>(QStringLiteral("CBRangeEdt"))->text(), QStringLiteral("12x5"));
        EXPECT_EQ(pad->findChild<QLabel*>(QStringLiteral("RngView"))->text(), QStringLiteral("PLU Code 1205, 1215, 1225"));
        pad->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    w->RangeBtnClick();
    EXPECT_EQ(lastMessage(), QStringLiteral("PLU not found"));
    // Cancel hands nothing back.
    const size_t asked = DialogService::requests().size();
    QTimer::singleShot(0, [] {
        auto* pad = qobject_cast<editors::TEditCBRangeForm*>(QApplication::activeModalWidget());
        ASSERT_NE(pad, nullptr);
        pad->findChild<QPushButton*>(QStringLiteral("Btn1"))->click();
        pad->findChild<QPushButton*>(QStringLiteral("CancleBtn"))->click();
    });
    w->RangeBtnClick();
    EXPECT_EQ(DialogService::requests().size(), asked);
    EXPECT_EQ(contents(w)->count(), 1);
    // The PLU from the box keeps its code as the pattern.
    box(w)->setCurrentIndex(2);
    w->AddBtnClick();
    EXPECT_EQ(texts(contents(w)), (QStringList{"012x   PLU 123", "0125   PEAR"}));
    // Two entries and eight more fill the ten slots. The same pattern may be entered repeatedly.
    for (int i = 0; i < 8; ++i)
        w->RangeUpdata("125");
    EXPECT_EQ(contents(w)->count(), 10);
    // No timer is waiting to close the keypad here, so the message has to come before a keypad is
    // opened. Otherwise the test would hang in it.
    w->RangeBtnClick();
    EXPECT_EQ(lastMessage(), QStringLiteral("Contents is Full"));

    w->WriteModData();
    const std::vector<std::string> saved = linesOf(mod(), "7008:");
    // Set A only shown: not written.
    ASSERT_EQ(saved.size(), 1u);
    // The patterns as the keypad filled them, to the code's four digits.
    EXPECT_EQ(saved[0], "7008:2/NSET B\tF00/\tU012?/0125/0125/0125/0125/0125/0125/0125/0125/0125/");
}

TEST_F(ContentsTest, TheSmallestPluForARangeOfAHundredAndTheLastCookingInstructionPicked)
{
    classicWith({{"#9001,", "#9001,0,2,38,1000,R2_4:N12_12:"}, {"%1105,", "%1105,NFU"}},
                "#7008,14000,1,40,20,N12_12:F1_2:U10_4:");
    openSampleJob(101, lines(101, {"9001:", "7008:"}, {"9001:R0007\tNSEVEN", "9001:R0300\tNOTHER",
                                                        "7008:1/NSET\tF00/\tU0/0/0/0/0/0/0/0/0/0/"}));
    TEditLookUpForm* w = openTable("AEdit_Combo");
    ASSERT_NE(w, nullptr);
    select(w, 1);
    // The range stands for 1 to 99. Code 7 is the smallest hit, and 300 lies outside, so it cannot
    // be taken by mistake.
    w->RangeUpdata("xx");
    EXPECT_EQ(texts(contents(w)), QStringList{"00xx   PLU 7"});
    // The answer is queued before the close, because the table has been changed without being
    // written.
    DialogService::queueButton(QMessageBox::No);
    jobs_->AFile_CloseExecute();

    // Cooking instruction groups: the numbers of the cooking list.
    useSample(203, [](std::string& l) {
        if (l.rfind("#8011,", 0) == 0)
            l = "#8011,105,0,20,20,N16_16:I3_4:";
        else if (l.rfind("%1105,", 0) == 0)
            l = "%1105,NI";
    });
    openSampleJob(203, lines(203, {"8011:"}, {"8011:1/NGRILL\tI2/0/0/"}), QStringLiteral("large.edf"));
    w = openTable("AEdit_CookingGroup");
    ASSERT_NE(w, nullptr);
    const std::vector<std::string>& cooking = orvik::jobTables().Lists.CookingList.items;
    // Record 1 names entry 2 of the list, so index 2 must exist before it is read.
    ASSERT_GT(cooking.size(), 2u);
    select(w, 1);
    EXPECT_EQ(texts(contents(w)), QStringList{QString::fromStdString(cooking[2]).trimmed()});
    const int last = int(cooking.size()) - 1;
    // PickUpBtnClick blocks while the dialog is open, so the pick is queued beforehand. PickupForm
    // is a global pointer, checked again after OK to prove that the dialog has not gone away.
    QTimer::singleShot(0, [last] {
        ASSERT_NE(orvik::PickupForm, nullptr);
        orvik::PickupForm->SetCurrentCell(last, 1);
        orvik::PickupForm->OkBtnClick();
        // The dialog stays open for further picks until it is closed.
        ASSERT_NE(orvik::PickupForm, nullptr);
        orvik::PickupForm->reject();
    });
    w->PickUpBtnClick();
    EXPECT_EQ(contents(w)->count(), 2);
    w->WriteModData();
    // The row picked is also the index in the cooking list. It goes into the second of the three
    // slots, behind the existing 2.
    EXPECT_EQ(linesOf(path(QStringLiteral("large.mod")), "8011:"),
              std::vector<std::string>{"8011:1/NGRILL\tI2/" + std::to_string(last) + "/0/"});
}

TEST_F(ContentsTest, TheSharedChoiceFollowsAReplacedList)
{
    useSample(101);
    openSampleJob(101, sampleLines(101));
    editors::JobChoiceModel& plus = editors::JobChoiceModel::Of(editors::ChoiceKind::Plu);
    // Puts one fixed row in front of the shared model, so row n here is row n - 1 of the PLU list.
    editors::ChoiceWithLead lead(plus, true, QStringLiteral("000000"), QStringLiteral("----------"), nullptr);
    // Watches the model's signals for as long as it lives and aborts on an inconsistent one. It
    // has to exist before the refresh that changes the row count.
    QAbstractItemModelTester tester(&lead, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int before = lead.rowCount();
    EXPECT_FALSE(plus.Refresh());   // nothing replaced since the last look
    orvik::DataLists& lists = orvik::jobTables().Lists;
    // Codes and names are replaced together before the refresh, so the model does not meet two
    // lists of different length.
    orvik::ReplaceJobList(lists.PluCodeList, {"000005", "000006"});
    orvik::ReplaceJobList(lists.PluNameList, {"FIVE", "SIX"});
    EXPECT_TRUE(plus.Refresh());
    EXPECT_EQ(lead.rowCount(), 3);
    // Guards against a sample that happens to have two PLUs, where the count of 3 would prove
    // nothing.
    EXPECT_NE(lead.rowCount(), before);
    EXPECT_EQ(lead.CodeText(2), QStringLiteral("000006"));
    EXPECT_EQ(lead.NameText(0), QStringLiteral("----------"));
    // Asked of the shared model itself, so the lead row is not counted, and "6" matches "000006".
    EXPECT_EQ(plus.FindCode("6"), 1);
}

}  // namespace
