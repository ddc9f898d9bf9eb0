// The quantity discount and mix-and-match tables: the record codec without a
// window, then the window on copies of the classic sample.
#include "editorsfixture.h"

#include "app/core/charconv.h"
#include "app/core/jobtables.h"
#include "app/core/qtydisccodec.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/tables/qtydiscform.h"

#include <QListWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <map>

using common::ui::DialogService;
using editors::TEditQtyDiscountForm;
using namespace edtest;

namespace {

// The two strings play separate parts. The layout string fixes the order of the fields inside a
// line and the order string fixes the order of the columns: N4_4:Q4_4: with "QN" reads NXY, Q12
// into the cells 12, XY and still writes N before Q.
orvik::QtyDiscLayout qtyLayoutOf(const std::string& layout, const std::string& order)
{
    std::vector<orvik::ParaField> items;
    orvik::ParseFieldLayout(layout, items);
    return orvik::QtyDiscLayout::Make(items, order);
}

}  // namespace

TEST(QtyDiscRecord, LinesReadAndWrittenBack)
{
    const orvik::CharMaps chars;
    // The cells leave out cell 0, which holds no field of the line. The decimals are used for
    // reading only: 150 with 2 becomes 1.50, and writing needs just the cell text and the
    // separator to get back to 00000150.
    struct Case {
        const char* name;
        std::string layout, order, data;
        int decimals;
        std::vector<std::string> cells;
        std::string written;
    } cases[] = {
        {"name right-filled", "N8_8:K1_2:", "NK", "NAB\tK3", 2, {"AB", "3"}, "NAB      \tK3"},
        {"flag value of three digits keeps its last two", "F3_3:", "F", "F100/2/A5/", 2, {"00", "2", "A5"},
         "F00/2/A5/"},
        {"amount left-filled to Width", "D8_8:", "D", "D150", 2, {"1.50"}, "D00000150"},
        {"price decimals 3", "D4_4:", "D", "D1500", 3, {"1.500"}, "D1500"},
        {"type and quantity unchanged", "K1_2:Q4_4:", "KQ", "K3\tQ0004", 2, {"3", "0004"}, "K3\tQ0004"},
        {"column order by the option", "N4_4:Q4_4:", "QN", "NXY\tQ12", 2, {"12", "XY"}, "NXY  \tQ12"},
        {"a letter without column kept", "N4_4:Z1_2:Q4_4:", "NQ", "NAB\tZ77\tQ1", 2, {"AB", "1"}, "NAB  \tZ77\tQ1"},
    };
    for (const Case& c : cases) {
        // Each line is read into a row and written from that same row, so the row has to carry
        // more than its cells. Z77 has no column in the order "NQ" and gets no cell, yet it must
        // come back in its place between N and Q.
        const orvik::QtyDiscLayout layout = qtyLayoutOf(c.layout, c.order);
        const orvik::QtyDiscRow row = orvik::ReadQtyDiscData(layout, c.data, c.decimals, '.', chars);
        // The comparison starts at the second cell because the data text has no record number to
        // put in the first one.
        EXPECT_EQ(std::vector<std::string>(row.Cells.begin() + 1, row.Cells.end()), c.cells) << c.name;
        EXPECT_EQ(orvik::WriteQtyDiscData(layout, row, '.', chars), c.written) << c.name;
    }
}

TEST(QtyDiscRecord, PercentageAndTypeLimit)
{
    // In bits the first digits 6 and E are 0110 and 1110, which agree in the last three, while 2
    // is 0010 and 7 is 0111. A text of one digit is refused even when that digit is 6.
    for (const auto& [byte, percent] : std::vector<std::pair<const char*, bool>>{
             {"60", true}, {"E0", true}, {"20", false}, {"70", false}, {"6", false}})
        EXPECT_EQ(orvik::IsPercentageFlag(byte), percent) << byte;
    // The digits stay and the separator moves one place to the left, so nothing is rounded and the
    // text gains a decimal. When no digit would be left in front, a zero is put there, as in 5.00
    // to 0.500.
    EXPECT_EQ(orvik::PercentageText("5.00", '.'), "0.500");
    EXPECT_EQ(orvik::PercentageText("12.50", '.'), "1.250");
    EXPECT_EQ(orvik::PercentageText("0.05", '.'), "0.005");
    EXPECT_EQ(orvik::PercentageText("500", '.'), "500");   // no separator: as it is
    // The arguments are the typed type, the width to fill and the highest type allowed. 12 is
    // above 11 and becomes the limit itself; a value within the limit, such as 3 under 6, is only
    // filled up to the width.
    EXPECT_EQ(orvik::LimitedType("12", 2, "11"), "11");
    EXPECT_EQ(orvik::LimitedType("7", 1, "6"), "6");
    EXPECT_EQ(orvik::LimitedType("3", 2, "6"), "03");
    EXPECT_EQ(orvik::LimitedType("9", 2, "6"), "06");     // the limit left-filled as the type is
    EXPECT_EQ(orvik::LimitedType("9", 1, ""), "9");       // no limit given
    EXPECT_EQ(orvik::LimitedType("9", 2, ""), "09");      // still left-filled
    // The order string is the same in both calls and the answers differ, so it is the order of the
    // fields in the line that counts, not the order of the columns.
    EXPECT_TRUE(qtyLayoutOf("N8_8:F3_3:D8_8:", "NFD").FlagsBeforeAmount());
    EXPECT_FALSE(qtyLayoutOf("N8_8:D8_8:F3_3:", "NFD").FlagsBeforeAmount());
}

namespace {

class QtyDiscTest : public EditorsFixture {
protected:
    // The dialog script is reached through static calls and so outlives a single test. It is
    // cleared here so that answers or counts from an earlier test do not reach the next one.
    void SetUp() override
    {
        EditorsFixture::SetUp();
        DialogService::clearScript();
    }
    // Replaces whole lines of the classic model, so each value has to repeat its key at the front.
    // The tests call this before openSampleJob. The lambda holds copies of both arguments and does
    // not depend on the caller's objects.
    void classicWith(std::map<std::string, std::string> lines, const std::string& extra = {})
    {
        useSample(101, [lines, extra](std::string& l) {
            for (const auto& [key, value] : lines)
                if (l.rfind(key, 0) == 0)
                    l = value;
            // The callback can change a line but not add one, so the extra line is joined in front
            // of the %1000 line with a line break inside the same string.
            if (!extra.empty() && l.rfind("%1000,", 0) == 0)
                l = extra + "\r\n" + l;
        });
    }
    // Returns the sample's job lines without those that start with a prefix in drop, followed by
    // the lines in add. The added lines go to the end whatever their record number. An empty
    // prefix would match every line and drop them all; two empty lists give the sample unchanged.
    static std::vector<std::string> lines(const std::vector<std::string>& drop, const std::vector<std::string>& add)
    {
        std::vector<std::string> out;
        for (const std::string& l : sampleLines(101)) {
            bool dropped = false;
            for (const std::string& d : drop)
                dropped = dropped || l.rfind(d, 0) == 0;
            if (!dropped)
                out.push_back(l);
        }
        out.insert(out.end(), add.begin(), add.end());
        return out;
    }
    // The cast gives null when the window is of another class as well as when there is none, so
    // callers assert on the result before they use it.
    TEditQtyDiscountForm* openTable(const char* templ)
    {
        return qobject_cast<TEditQtyDiscountForm*>(open(QString::fromLatin1(templ)));
    }
    void select(TEditQtyDiscountForm* w, int row)
    {
        // Row 0 holds the headings, so row 1 is the first record. No mouse event takes place here,
        // therefore the grid's click handler is called directly once the focus has moved.
        auto* g = child<controls::TStringGridEx>(w, "DataGrid");
        g->FocusCell(1, row);
        g->OnClick();
    }
    QString mod() const { return path(QStringLiteral("job.mod")); }
};

TEST_F(QtyDiscTest, PercentageFormAndRowsUnderTheirNumbers)
{
    // The layout has F ahead of D, the arrangement for which FlagsBeforeAmount holds. The column
    // order in option 1106 is set to match.
    classicWith({{"#7002,", "#7002,13056,1,24,10,N8_8:F3_3:D8_8:"}, {"%1106,", "%1106,NFD"}});
    // Records 1 and 2 hold the same amount and differ in the third flag byte, 60 against 20, so a
    // different price text can only come from the flag. Number 3 is left out to make row and
    // record numbers part ways.
    openSampleJob(101, lines({"7002:"}, {"7002:1/NPCT\tF00/00/60/\tD00000500", "7002:2/NAMT\tF00/00/20/\tD00000500",
                                          "7002:4/NBIG\tF00/00/00/\tD00000100"}));
    TEditQtyDiscountForm* w = openTable("AEdit_QtyDiscount");
    ASSERT_NE(w, nullptr);
    const char sep = common::SystemDecimalSeparator();
    select(w, 1);
    EXPECT_TRUE(w->PercentShown());
    // The amount 500 is 5.00 with two decimals, and the percentage form moves the separator to
    // give 0.500. Row 2 below shows the same digits as 5.00.
    EXPECT_EQ(child<controls::TVornNumericEdit>(w, "Price1Edt")->text(), QStringLiteral("0") + QChar(sep) + QStringLiteral("500"));
    auto* name = child<controls::TEcrNameEdit>(w, "NameEdt");
    name->setFocus();
    // Puts the cursor at the end without selecting, so the typed X is added to PCT and does not
    // replace it.
    name->end(false);
    QTest::keyClicks(name, QStringLiteral("X"));
    select(w, 2);
    EXPECT_FALSE(w->PercentShown());
    EXPECT_EQ(child<controls::TVornNumericEdit>(w, "Price1Edt")->text(), QStringLiteral("5") + QChar(sep) + QStringLiteral("00"));
    // Sorted by the name first: every row under its own number.
    w->Grid()->SortByColumn(1, true);
    // By name the rows now stand as AMT, BIG, PCTX, which puts the edited record last in the grid.
    // Writing by row position would give it a wrong number.
    w->WriteModData();
    // The edited row under its own number, its name unpadded as the job keeps
    // its names; the untouched ones (4 after the gap among them) are not written.
    EXPECT_EQ(linesOf(mod(), "7002:"), std::vector<std::string>{"7002:1/NPCTX\tF00/00/60/\tD00000500"});
    // The list is packed: record 4 follows record 2 directly, at index 3, and the missing number 3
    // leaves no empty item. Index 0 is the row of dashes.
    EXPECT_EQ(orvik::jobTables().Lists.QtyDiscNameList.items,
              (std::vector<std::string>{"----------", "PCTX", "AMT", "BIG"}));
}

TEST_F(QtyDiscTest, MixAndMatchTypeLimitAndAdd)
{
    // Three settings work together here: option 1109 gives the columns N, K, Q, D, F, option 1210
    // ends the record numbers at 10, and the +8040 line lets the type go up to 11.
    classicWith({{"#7002,", "#7007,13056,1,24,10,N12_12:K1_2:Q2_4:D3_6:F3_9:"}, {"%1109,", "%1109,NKQDF"},
                 {"%1210,", "%1210,10"}},
                "+8040");
    openSampleJob(101, lines({"7002:"}, {"7007:9/NSET 9\tK1\tQ0001\tD000100\tF00/00/00/"}));
    TEditQtyDiscountForm* w = openTable("AEdit_MandM");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->TypeLimit11());
    select(w, 1);
    auto* type = child<controls::TVornNumericEdit>(w, "TypeEdt");
    type->setFocus();
    type->selectAll();
    // The keys arrive one at a time. After the 1 the value is within the limit, and the 2 would
    // make it 12, so the edit falls back to 11.
    QTest::keyClicks(type, QStringLiteral("12"));
    EXPECT_EQ(type->text(), QStringLiteral("11"));
    // The new record takes the number after the highest one in use, 9 + 1 = 10, and not the row
    // count plus one, which would be 2.
    child<QToolButton>(w, "AddBtn")->click();
    ASSERT_EQ(w->DataRowCount(), 2);
    controls::TStringGridEx* g = w->Grid();
    EXPECT_EQ(g->Cells(0, 2), QStringLiteral("10"));
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("MULTISAVE 10"));
    // Column 5 is the first flag byte, after N, K, Q and D. A new row gets zeros in its cells, not
    // empty texts.
    EXPECT_EQ(g->Cells(5, 2), QStringLiteral("00"));
    child<QToolButton>(w, "AddBtn")->click();   // 11 is beyond option 1210
    EXPECT_EQ(errorBoxes(), 1);
    w->WriteModData();
    const std::vector<std::string> saved = linesOf(mod(), "7007:");
    ASSERT_EQ(saved.size(), 2u);
    // The type changed; the name untouched keeps the job's form.
    EXPECT_EQ(saved[0], "7007:9/NSET 9\tK11\tQ0001\tD000100\tF00/00/00/");
    // The new record is written in full, with zeros in the fields nobody typed. Its name is
    // exactly the twelve characters of N12_12, so no filling shows.
    EXPECT_EQ(saved[1], "7007:10/NMULTISAVE 10\tK0\tQ0000\tD000000\tF00/00/00/");
}

// The large samples have the mix-and-match table only: 210 with its "+8040"
// line (types up to 11), 203 with the type limit of option 1380; the flag
// tabs take the groups of ".PAD" #510.
TEST_F(QtyDiscTest, TheLargeSamplesOpenTheMixAndMatchTable)
{
    openSampleJob(210, sampleLines(210), QStringLiteral("k210.edf"));
    // The sample has no quantity discount table, so the menu must offer no entry for it, not an
    // entry that opens an empty window.
    EXPECT_EQ(entry(QStringLiteral("AEdit_QtyDiscount")), nullptr);
    TEditQtyDiscountForm* w = openTable("AEdit_MandM");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->TypeLimit11());
    ASSERT_EQ(w->DataRowCount(), 20);
    controls::TStringGridEx* g = w->Grid();
    QStringList headings;
    for (int c = 0; c < g->ColCount(); ++c)
        headings << g->Cells(c, 0);
    // The single letter F in the column order spreads into one column for each flag byte, so the
    // last of the three flag columns is number 7.
    EXPECT_EQ(headings, (QStringList{"No.", "Table Name", "Table Type", "Factor", "Discount Amount", "F1", "F2", "F3"}));

    select(w, 2);
    auto* type = child<controls::TVornNumericEdit>(w, "TypeEdt");
    type->setFocus();
    type->selectAll();
    QTest::keyClicks(type, QStringLiteral("1"));
    EXPECT_EQ(type->text(), QStringLiteral("1"));   // a second digit can follow
    // The cell is filled to two digits at once while the edit keeps the bare 1; filling the edit
    // as well would leave no room for the second digit.
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("01"));
    QTest::keyClicks(type, QStringLiteral("2"));
    EXPECT_EQ(type->text(), QStringLiteral("11"));

    // One group of eight bit lines per tab.
    auto* tabs = child<QTabBar>(w, "ClerkFlag");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("QDF-3"));
    auto* flags = child<QListWidget>(w, "ClkFlag");
    EXPECT_EQ(flags->item(0)->text(), QStringLiteral("a,Tax 1"));
    EXPECT_EQ(flags->item(7)->text(), QStringLiteral("h,Single item"));
    tabs->setCurrentIndex(1);
    EXPECT_EQ(flags->item(7)->text(), QStringLiteral("h,Inactive"));
    tabs->setCurrentIndex(2);
    EXPECT_EQ(flags->item(1)->text(), QStringLiteral("b,Discount form 4"));
    // Line a is bit 80, so b is 40 and c is 20, together 60 in the third flag column.
    // IsPercentageFlag accepts that byte, which makes it the value to try on a window that must
    // not show a percentage.
    flags->item(1)->setCheckState(Qt::Checked);
    flags->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(g->Cells(7, 2), QStringLiteral("60"));
    EXPECT_FALSE(w->PercentShown());   // the percentage form is the quantity discount's
    w->WriteModData();
    const std::vector<std::string> saved = linesOf(path(QStringLiteral("k210.mod")), "7007:");
    // Table 2 alone, its untouched name as the job holds it; table 1 untouched is not written.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], "7007:2/NMIX 2\tK11\tQ0000\tD00000000\tF00/00/60/");
    // The first job is closed before the second opens. From here the window and its edits are
    // looked up again, and the grid is read through w because g still points to the grid of the
    // first window.
    jobs_->AFile_CloseExecute();

    openSampleJob(203, sampleLines(203), QStringLiteral("k203.edf"));
    w = openTable("AEdit_MandM");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->TypeLimit11());
    select(w, 1);
    type = child<controls::TVornNumericEdit>(w, "TypeEdt");
    type->setFocus();
    type->selectAll();
    // Unlike the 1 typed above, a single 9 is already over the limit, so it is replaced at once
    // without waiting for a second digit.
    QTest::keyClicks(type, QStringLiteral("9"));
    // The limit in the field's two digits (K1_2).
    EXPECT_EQ(type->text(), QStringLiteral("06"));
    EXPECT_EQ(w->Grid()->Cells(2, 1), QStringLiteral("06"));
}

// Option 1109 orders the columns; the line keeps the layout's order.
TEST_F(QtyDiscTest, MixAndMatchColumnsFollowOption1109)
{
    // With FDQKN the three flag bytes take columns 1 to 3, then D is 4, Q is 5, K is 6 and N is 7.
    // The cell numbers used below rest on this order.
    useSample(220, [](std::string& l) {
        if (l.rfind("%1109,", 0) == 0)
            l = "%1109,FDQKN";
    });
    openSampleJob(220, sampleLines(220));
    TEditQtyDiscountForm* w = openTable("AEdit_MandM");
    ASSERT_NE(w, nullptr);
    controls::TStringGridEx* g = w->Grid();
    QStringList headings;
    for (int c = 0; c < g->ColCount(); ++c)
        headings << g->Cells(c, 0);
    EXPECT_EQ(headings, (QStringList{"No.", "F1", "F2", "F3", "Discount Amount", "Factor", "Table Type", "Table Name"}));
    EXPECT_EQ(g->Cells(7, 3), QStringLiteral("MIX 3"));
    select(w, 3);
    auto* qty = child<controls::TVornNumericEdit>(w, "Qty1Edt");
    qty->setFocus();
    qty->selectAll();
    QTest::keyClicks(qty, QStringLiteral("12"));
    EXPECT_EQ(g->Cells(5, 3), QStringLiteral("0012"));
    w->WriteModData();
    // The slash belongs to the prefix; without it the numbers from 30 on would match too.
    const std::vector<std::string> saved = linesOf(mod(), "7007:3/");
    ASSERT_EQ(saved.size(), 1u);
    // In the layout's order; the untouched name as the job holds it.
    EXPECT_EQ(saved[0], "7007:3/NMIX 3\tK00\tQ0012\tD00000000\tF00/00/00/");
}

// With price decimals 3 (system flag 5) an edited amount keeps them.
TEST_F(QtyDiscTest, AnEditedPriceKeepsThePriceDecimals)
{
    std::vector<std::string> job = lines({}, {});
    // The flag is changed in the job's lines before the job is opened, so the window finds it in
    // place. Should the sample lack this line, the expected 0.000 below would fail.
    for (std::string& l : job)
        if (l.rfind("0101:5/", 0) == 0)
            l = "0101:5/03";
    openSampleJob(101, job);
    TEditQtyDiscountForm* w = openTable("AEdit_QtyDiscount");
    ASSERT_NE(w, nullptr);
    const QChar sep = QChar(common::SystemDecimalSeparator());
    select(w, 1);
    auto* price = child<controls::TVornNumericEdit>(w, "Price1Edt");
    EXPECT_EQ(price->text(), QStringLiteral("0") + sep + QStringLiteral("000"));
    price->setFocus();
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("1") + sep + QStringLiteral("500"));
    EXPECT_EQ(w->Grid()->Cells(4, 1), QStringLiteral("1") + sep + QStringLiteral("500"));
    w->WriteModData();
    const std::vector<std::string> saved = linesOf(mod(), "7002:1/");
    ASSERT_EQ(saved.size(), 1u);
    // The text 1.500 loses its separator and is filled to six digits, 001500. Read with two
    // decimals the same digits would mean 15.00, so display and writing must agree on three.
    EXPECT_EQ(saved[0], "7002:1/NQTY DISC 1  \tK00\tQ0000\tD001500\tF00/00/00/");
}

}  // namespace
