// Tax break-point tables: the table's changes and invariants, the two record
// layouts, and the windows of both register series on copies of the samples.
#include "editorsfixture.h"

#include "app/core/jobtables.h"
#include "app/core/taxtable.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/tables/taxform.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using common::ui::DialogService;
using orvik::TaxLimits;
using orvik::TaxTable;

namespace {

// Every invariant of a table; empty when all hold.
std::string broken(const TaxTable& t, int maxRows = 99)
{
    if (t.RowCount() < 2 || t.RowCount() > maxRows)
        return "row count " + std::to_string(t.RowCount());
    if (t.Row(0).Type != 'I')
        return "first row not I";
    if (t.Row(t.RowCount() - 1).Type != 'R')
        return "last row not R";
    bool regular = false;
    for (int i = 0; i < t.RowCount(); ++i) {
        const orvik::TaxRow& r = t.Row(i);
        // A break point is the previous one plus the row's own difference, counted from the
        // exemption for row 0: 10 + 14 = 24. A difference of 0 is allowed here, a negative one is
        // not.
        if (r.Diff < 0 || r.Break != t.PrevBreak(i) + r.Diff)
            return "break/difference of row " + std::to_string(i);
        if (r.Type == 'R')
            regular = true;
        else if (regular)
            return "I after R at row " + std::to_string(i);
        // The tax grows by one unit per row: with a first tax of 3 the rows carry 3, 4, 5.
        if (t.TaxAmount(i) != t.FirstTax() + i)
            return "tax amount";
    }
    // Callers compare the result with an empty string, so a failing test prints the first rule
    // that was broken.
    return {};
}

TaxTable table(int32_t exemption, int32_t firstTax, std::vector<int32_t> diffs, int irregular)
{
    TaxTable t;
    t.Build(exemption, firstTax, diffs, irregular);
    return t;
}

// Collects the upper limits in row order, so a whole table can be compared in one expectation.
std::vector<int32_t> breaks(const TaxTable& t)
{
    std::vector<int32_t> b;
    for (const orvik::TaxRow& r : t.Rows())
        b.push_back(r.Break);
    return b;
}

// Gives one letter per row, so "IRR" is one irregular row followed by two regular ones.
std::string types(const TaxTable& t)
{
    std::string s;
    for (const orvik::TaxRow& r : t.Rows())
        s += r.Type;
    return s;
}

// The table's own rules still apply with it, such as the order of break points and the cap of 99
// rows.
const TaxLimits kFree;   // no record limit

}  // namespace

// ---- the table -------------------------------------------------------------------------

TEST(TaxTableTest, AmountArithmeticOnTexts)
{
    EXPECT_EQ(orvik::IncStr("0.09", 2, '.'), "0.10");
    EXPECT_EQ(orvik::AddStr("1.00", "0.15", 2, '.'), "1.15");
    EXPECT_EQ(orvik::SubStr("0.10", "0.25", 2, '.'), "-0.15");
    // SubStrInt answers in units and not as text: 0.40 less 0.25 is 15.
    EXPECT_EQ(orvik::SubStrInt("0.40", "0.25", '.'), 15);
    // Text that is no number counts as 0 units.
    EXPECT_EQ(orvik::AmountUnits("abc", '.'), 0);
    EXPECT_EQ(orvik::AmountUnits("0.05", '.'), 5);
    // AmountUnits is not told the number of decimals, so a plain 5 is five units, exactly like
    // 0.05.
    EXPECT_EQ(orvik::AmountUnits("5", '.'), 5);
    EXPECT_EQ(orvik::AmountText(5, 0, '.'), "5");
    EXPECT_EQ(orvik::AmountText(5, 2, ','), "0,05");
}

TEST(TaxTableTest, EveryOperationKeepsTheInvariants)
{
    // All steps run on this one table, each starting from the result of the one before. Two
    // additions raise it from 3 to 5 rows and three deletions bring it down to 2, which is what
    // makes the last step a refusal.
    TaxTable t = table(10, 1, {14, 15, 14}, 1);
    ASSERT_EQ(broken(t), "");
    // A step returns whether it went as expected. SetType answers with a letter, so its steps
    // return true themselves, and the last step turns its result round because the deletion has to
    // be refused.
    const std::vector<std::pair<const char*, std::function<bool(TaxTable&)>>> steps = {
        {"add", [](TaxTable& x) { return x.Add(kFree); }},
        {"add", [](TaxTable& x) { return x.Add(kFree); }},
        {"irregular on row 4", [](TaxTable& x) { x.SetType(3, true); return true; }},
        {"regular on row 2", [](TaxTable& x) { x.SetType(1, false); return true; }},
        {"break point", [](TaxTable& x) { return x.SetBreak(2, 45, kFree); }},
        {"difference", [](TaxTable& x) { return x.SetDiff(0, 5, kFree); }},
        {"exemption", [](TaxTable& x) { return x.SetExemption(50, kFree); }},
        {"delete middle", [](TaxTable& x) { return x.Delete(2, kFree); }},
        {"delete last", [](TaxTable& x) { return x.Delete(x.RowCount() - 1, kFree); }},
        {"delete first", [](TaxTable& x) { return x.Delete(0, kFree); }},
        {"first tax", [](TaxTable& x) { return x.SetFirstTax(7, kFree); }},
        {"delete with two rows", [](TaxTable& x) { return !x.Delete(0, kFree); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(step(t));
        EXPECT_EQ(broken(t), "");
    }
    // Add stops at 99 break rows.
    while (t.Add(kFree)) {
    }
    EXPECT_EQ(t.RowCount(), 99);
    EXPECT_EQ(broken(t), "");
}

TEST(TaxTableTest, ExemptionMovesEveryBreakPointAndKeepsTheDifferences)
{
    // The break points are 24, 39, 39, 53; the zero difference makes two neighbours equal.
    TaxTable t = table(10, 1, {14, 15, 0, 14}, 2);
    const std::vector<int32_t> before = breaks(t);
    // The exemption goes from 10 to 35, so each break point must rise by 25 while the differences
    // stay.
    ASSERT_TRUE(t.SetExemption(35, kFree));
    for (int i = 0; i < t.RowCount(); ++i)
        EXPECT_EQ(t.Row(i).Break, before[size_t(i)] + 25) << i;
    EXPECT_EQ(t.Row(0).Diff, 14);
    // Rows 1 and 2 now both end at 64. Previous break plus one would put the lower limit of row 2
    // at 65, above its own break point, so Lower returns the break point itself.
    EXPECT_EQ(t.Row(2).Diff, 0);
    EXPECT_EQ(t.Lower(2), t.Row(2).Break);   // an empty range
    EXPECT_EQ(t.Lower(1), t.Row(0).Break + 1);
}

TEST(TaxTableTest, BreakPointsAndDifferencesAcceptedOrRefused)
{
    // Breaks 24, 39, 53 above exemption 10.
    struct Case {
        const char* name;
        bool diff;   // SetDiff, else SetBreak
        int row;
        int32_t value;
        // Refused cases list the starting values again, so the comparison also proves that a
        // refusal leaves the table alone.
        bool accepted;
        std::vector<int32_t> breaks;
        std::vector<int32_t> diffs;
    };
    // Moving one break point shifts the change into the next row's difference: 39 to 30 turns 15
    // and 14 into 6 and 23. A new difference works the same way, 14 to 20 leaving 9 for the row
    // after it. The last row has no successor, so it may grow freely: 500 - 39 = 461. Landing
    // exactly on a neighbour is accepted as a zero difference.
    const std::vector<Case> cases = {
        {"break inside", false, 1, 30, true, {24, 30, 53}, {14, 6, 23}},
        {"break on the next", false, 1, 53, true, {24, 53, 53}, {14, 29, 0}},
        {"break on the previous", false, 1, 24, true, {24, 24, 53}, {14, 0, 29}},
        {"break below the previous", false, 1, 23, false, {24, 39, 53}, {14, 15, 14}},
        {"break above the next", false, 1, 54, false, {24, 39, 53}, {14, 15, 14}},
        {"last row break anywhere above", false, 2, 500, true, {24, 39, 500}, {14, 15, 461}},
        {"first row below the exemption", false, 0, 9, false, {24, 39, 53}, {14, 15, 14}},
        {"difference: the next absorbs", true, 0, 20, true, {30, 39, 53}, {20, 9, 14}},
        {"difference zero", true, 1, 0, true, {24, 24, 53}, {14, 0, 29}},
        {"difference past the next", true, 0, 30, false, {24, 39, 53}, {14, 15, 14}},
        {"difference negative", true, 1, -1, false, {24, 39, 53}, {14, 15, 14}},
        {"difference on the last row", true, 2, 40, true, {24, 39, 79}, {14, 15, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh table, so no result depends on the order of the list.
        TaxTable t = table(10, 1, {14, 15, 14}, 1);
        EXPECT_EQ(c.diff ? t.SetDiff(c.row, c.value, kFree) : t.SetBreak(c.row, c.value, kFree), c.accepted);
        EXPECT_EQ(breaks(t), c.breaks);
        std::vector<int32_t> diffs;
        for (const orvik::TaxRow& r : t.Rows())
            diffs.push_back(r.Diff);
        EXPECT_EQ(diffs, c.diffs);
    }
}

TEST(TaxTableTest, PartTypeFollowsTheRuns)
{
    struct Case {
        const char* start;
        int row;
        bool irregular;
        // The type the row has after the call. A request that cannot be met returns the old type:
        // 'R' for the last row, 'I' for the first.
        char taken;
        const char* result;
    };
    const std::vector<Case> cases = {
        {"IRRR", 3, true, 'R', "IRRR"},    // irregular on the last row
        {"IIRR", 0, false, 'I', "IIRR"},   // regular on the first break row
        {"IRRR", 2, true, 'I', "IIIR"},    // the rows above follow
        {"IIIR", 1, false, 'R', "IRRR"},   // the rows below follow
        {"IIRR", 1, false, 'R', "IRRR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " row " + std::to_string(c.row));
        const std::string s = c.start;
        TaxTable t = table(10, 1, std::vector<int32_t>(s.size(), 5), int(s.find('R')));
        EXPECT_EQ(t.SetType(c.row, c.irregular), c.taken);
        EXPECT_EQ(types(t), c.result);
        EXPECT_EQ(broken(t), "");
    }
}

TEST(TaxTableTest, DeleteMergesTheRangeIntoTheNextRow)
{
    // Last row: the row above becomes R and current.
    TaxTable t = table(10, 3, {14, 15, 14}, 2);
    // Starts outside the table so that the expectation below can only hold if Delete sets it.
    int current = -1;
    ASSERT_TRUE(t.Delete(2, kFree, &current));
    EXPECT_EQ(current, 1);
    EXPECT_EQ(types(t), "IR");
    // Deleting the last row just drops its break point; nothing below could take over the range.
    EXPECT_EQ(breaks(t), (std::vector<int32_t>{24, 39}));

    // The first break row: the next takes its range and becomes I.
    t = table(10, 3, {14, 15, 14}, 1);
    ASSERT_TRUE(t.Delete(0, kFree, &current));
    EXPECT_EQ(current, 0);
    EXPECT_EQ(types(t), "IR");
    EXPECT_EQ(breaks(t), (std::vector<int32_t>{39, 53}));
    // The next row takes both ranges, 14 + 15 = 29, and its break point stays at 39.
    EXPECT_EQ(t.Row(0).Diff, 29);
    // The first tax stays 3, so the rows after a deleted one each carry one unit less than before.
    EXPECT_EQ(t.TaxAmount(0), 3);
    EXPECT_EQ(t.TaxAmount(1), 4);

    // A middle row; too few rows refused.
    t = table(10, 3, {14, 15, 14, 1}, 1);
    ASSERT_TRUE(t.Delete(1, kFree, &current));
    // Of 24, 39, 53, 54 only the 39 goes; the row ending at 53 now starts from 24, which gives 15
    // + 14 = 29.
    EXPECT_EQ(breaks(t), (std::vector<int32_t>{24, 53, 54}));
    EXPECT_EQ(t.Row(1).Diff, 29);
    ASSERT_TRUE(t.Delete(1, kFree));
    // After the second deletion two rows remain, the minimum, and no further one may go.
    EXPECT_FALSE(t.Delete(0, kFree));
    EXPECT_EQ(t.RowCount(), 2);
}

TEST(TaxTableTest, FirstTaxSwitchesTheTableOffAndOn)
{
    TaxTable t = table(10, 2, {14, 15}, 1);
    // A first tax of 0 means off.
    ASSERT_TRUE(t.SetFirstTax(0, kFree));
    EXPECT_FALSE(t.On());
    EXPECT_EQ(t.RowCount(), 2);   // the rows stay for switching on again
    ASSERT_TRUE(t.SetFirstTax(4, kFree));
    EXPECT_TRUE(t.On());
    EXPECT_EQ(t.TaxAmount(1), 5);
    // Negative amounts are refused; 0 is the lowest value taken.
    EXPECT_FALSE(t.SetFirstTax(-1, kFree));
}

// ---- record 701 ----------------------------------------------------------------

TEST(TaxTableTest, Record701ReadAndWritten)
{
    // The text starts with the first tax 0001; the exemption 0010 stands at character 22, and the
    // differences 14, 15, 14 follow from character 26 with two digits each. The unused places are
    // zeros.
    const TaxTable t = orvik::Decode701("0001000301000024020029001014151400000000");
    EXPECT_EQ(t.Exemption(), 10);
    EXPECT_EQ(t.FirstTax(), 1);
    EXPECT_EQ(types(t), "IRR");
    EXPECT_EQ(breaks(t), (std::vector<int32_t>{24, 39, 53}));
    // A range begins one unit above the previous break point, the first one above the exemption:
    // 10 + 1 = 11, then 24 + 1 = 25.
    EXPECT_EQ(t.Lower(0), 11);
    EXPECT_EQ(t.Lower(1), 25);
    EXPECT_EQ(t.Lower(2), 40);
    EXPECT_EQ(orvik::Encode701(t, 20), "0001000301000024020029001014151400000000");

    TaxTable moved = t;
    ASSERT_TRUE(moved.SetExemption(20, orvik::Limits701(20)));
    EXPECT_EQ(orvik::Encode701(moved, 20), "0001000301000034020029002014151400000000");

    // No regular rows: the default table, switched off.
    const TaxTable none = orvik::Decode701("0001000301000024000029001014151400000000");
    EXPECT_EQ(none, TaxTable::Default(10, 0));
    EXPECT_FALSE(none.On());
    // The default table has two rows with a difference of 2 each, counted from the exemption: 12
    // and 14. The differences in the record are not used.
    EXPECT_EQ(breaks(none), (std::vector<int32_t>{12, 14}));
    // A table that is off is written with its exemption alone; the remaining digits are zeros.
    EXPECT_EQ(orvik::Encode701(none, 20), "0000000000000000000000001000000000000000");

    // One I row and one R row.
    const std::string two = orvik::Encode701(table(10, 1, {14, 15}, 1), 20);
    EXPECT_EQ(two.substr(4, 2), "00");
    // Three counts are checked in turn: 02 rows in all, 01 of them I, and at character 16 the 01 R
    // row.
    EXPECT_EQ(two.substr(6, 2), "02");
    EXPECT_EQ(two.substr(8, 2), "01");
    EXPECT_EQ(two.substr(16, 2), "01");
    EXPECT_EQ(orvik::Decode701(two), table(10, 1, {14, 15}, 1));

    // Counts in hexadecimal: twelve rows, eleven of them irregular.
    const std::string twelve = orvik::Encode701(table(10, 1, std::vector<int32_t>(12, 5), 11), 60);
    EXPECT_EQ(twelve.substr(4, 6), "100C0B");
    EXPECT_EQ(orvik::Decode701(twelve), table(10, 1, std::vector<int32_t>(12, 5), 11));
}

// ---- records 5201 and 707 ------------------------------------------------------

TEST(TaxTableTest, Record5201ReadAndWritten)
{
    // Five B values are the exemption and four differences, so a table under these limits can hold
    // at most four rows.
    const TaxLimits limits = orvik::Limits5201(5);
    TaxTable t = table(10, 1, {14, 15, 14}, 1);
    EXPECT_EQ(orvik::Encode5201(t, 5), "B10/14/15/14/0/\tR2");
    EXPECT_EQ(orvik::Encode707(t), "1");
    ASSERT_TRUE(t.Add(limits));
    // The added row has the difference 14, like the last row before it, and fills the final place,
    // so the next Add is refused.
    EXPECT_EQ(orvik::Encode5201(t, 5), "B10/14/15/14/14/\tR2");
    EXPECT_FALSE(t.Add(limits));
    // The first tax is not part of this record; the reader is given it separately, as it travels
    // in record 707.
    EXPECT_EQ(orvik::Decode5201(orvik::Encode5201(t, 5), 1), t);

    const TaxTable two = orvik::Decode5201("B10/14/15/0/9/\tR2", 3);
    // Reading stops at the first 0, so the 9 behind it does not become a row.
    EXPECT_EQ(two, table(10, 3, {14, 15}, 1));

    // An exemption of 0 ends the list at once: the 14 and 15 are ignored and the default table is
    // returned, with the first tax passed in.
    EXPECT_EQ(orvik::Decode5201("B0/14/15/\tR2", 3), TaxTable::Default(0, 3));
    EXPECT_EQ(orvik::Decode5201("B10/14/\tR2", 3), TaxTable::Default(10, 3));   // no regular row
    // Off: the exemption, then zeros.
    TaxTable off = t;
    ASSERT_TRUE(off.SetFirstTax(0, limits));
    EXPECT_EQ(orvik::Encode5201(off, 5), "B10/0/0/0/0/\tR2");
    EXPECT_EQ(orvik::Encode707(off), "0");
}

TEST(TaxTableTest, FiveHundredthsInEveryField)
{
    // "0.05" with two decimals and "5" with none are the same five units.
    for (const auto& [text, decimals] : {std::pair{"0.05", 2}, {"5", 0}}) {
        SCOPED_TRACE(text);
        const int32_t v = orvik::AmountUnits(text, '.');
        ASSERT_EQ(v, 5);
        EXPECT_EQ(orvik::AmountText(v, decimals, '.'), text);
        // First tax, exemption and both differences are all five units, so the same amount has to
        // appear in each place of the records checked below.
        const TaxTable t = table(v, v, {v, v}, 1);
        const std::string data = orvik::Encode701(t, 20);
        EXPECT_EQ(data.substr(0, 4), "0005");
        EXPECT_EQ(data.substr(22, 4), "0005");
        EXPECT_EQ(data.substr(26, 2), "05");
        EXPECT_EQ(orvik::Encode5201(t, 3), "B5/5/5/\tR2");
        EXPECT_EQ(orvik::Encode707(t), "5");
    }
}

TEST(TaxTableTest, ValuesTheRecordCannotCarryAreRefused)
{
    // Thirteen of the 20 bytes come before the differences and each difference takes one, which
    // leaves seven. Of the four B values below, the exemption takes one and leaves three.
    const TaxLimits l701 = orvik::Limits701(20);   // room for 7 rows
    const TaxLimits l5201 = orvik::Limits5201(4);  // room for 3 rows
    // The break points start at 70, 130, 131. Moving the first to 11 would leave 119 for the
    // second row, and deleting it would leave 120, both above the two digits of record 701. In
    // record 5201 a zero would end the list on reading, so no change may produce one.
    const std::vector<std::pair<const char*, std::function<bool(TaxTable&)>>> cases = {
        {"701 difference typed above 99", [&](TaxTable& t) { return t.SetDiff(0, 100, l701); }},
        {"701 break point making a difference above 99",
         [&](TaxTable& t) { return t.SetBreak(2, t.Row(1).Break + 100, l701); }},
        {"701 break point leaving the next above 99",
         [&](TaxTable& t) { return t.SetBreak(0, t.PrevBreak(0) + 1, l701); }},
        {"701 delete leaving a difference above 99", [&](TaxTable& t) { return t.Delete(0, l701); }},
        {"5201 zero difference", [&](TaxTable& t) { return t.SetDiff(1, 0, l5201); }},
        {"5201 break point making the next zero", [&](TaxTable& t) { return t.SetBreak(0, t.Row(1).Break, l5201); }},
        {"5201 zero exemption", [&](TaxTable& t) { return t.SetExemption(0, l5201); }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        // Differences 60, 60, 1: the first two merged are 120.
        TaxTable t = table(10, 1, {60, 60, 1}, 1);
        const TaxTable before = t;
        EXPECT_FALSE(change(t));
        // The whole table is compared, so a refused change may not leave a break point or
        // difference half adjusted.
        EXPECT_EQ(t, before);
    }
    // Rows beyond the record's room.
    TaxTable t = table(10, 1, {5, 5}, 1);
    while (t.Add(l701)) {
    }
    EXPECT_EQ(t.RowCount(), 7);
    t = table(10, 1, {5, 5}, 1);
    while (t.Add(l5201)) {
    }
    EXPECT_EQ(t.RowCount(), 3);
    // Off, a zero exemption is fine; switching on with it is not.
    t = table(10, 1, {5, 5}, 1);
    // While the table is off no differences are written, so the zero exemption is accepted.
    // Switching on applies the rule again, is refused, and leaves the table off.
    ASSERT_TRUE(t.SetFirstTax(0, l5201));
    ASSERT_TRUE(t.SetExemption(0, l5201));
    EXPECT_FALSE(t.SetFirstTax(1, l5201));
    EXPECT_FALSE(t.On());
}

// ---- the windows -----------------------------------------------------------------------

namespace {

// The helpers put given tax lines into a sample job, open a tax window on it and work it by keys
// and clicks. Tests then compare whole grid rows, the recorded beeps and questions, and the lines
// in job.mod.
class TaxWindowTest : public edtest::EditorsFixture {
protected:
    // The block replaces the lines with the prefix at the place of the first; without a match it
    // goes in before the last line, so the text may not be empty. An empty block leaves the record
    // out of the job.
    static std::vector<std::string> replaced(std::vector<std::string> lines, const std::string& prefix,
                                             const std::vector<std::string>& block)
    {
        std::vector<std::string> out;
        bool placed = false;
        for (const std::string& l : lines) {
            if (l.rfind(prefix, 0) == 0) {
                if (!placed)
                    out.insert(out.end(), block.begin(), block.end());
                placed = true;
                continue;
            }
            out.push_back(l);
        }
        if (!placed)
            out.insert(out.end() - 1, block.begin(), block.end());
        return out;
    }
    // Classic model 101 with a 701 record of 20 bytes.
    void classicJob(const std::vector<std::string>& taxLines)
    {
        // The layout is changed before the job is opened. Its 20 bytes give the 40 digits seen in
        // the expected lines and room for seven break rows.
        useSample(101, [](std::string& l) {
            if (l.rfind("#0701,", 0) == 0)
                l = "#0701,4096,1,20,4,T2_2:D3_3:";
        });
        openSampleJob(101, replaced(sampleLines(101), "0701:", taxLines));
    }
    // Large-register model 203 with five B values.
    void largeJob(const std::vector<std::string>& taxLines, const std::vector<std::string>& firstTax)
    {
        useSample(203, [](std::string& l) {
            if (l.rfind("#5201,", 0) == 0)
                l = "#5201,76,0,120,4,B5_4:R1_2:";
        });
        // The two prefixes differ, so the inner and the outer replacement do not touch each
        // other's lines.
        openSampleJob(203, replaced(replaced(sampleLines(203), "0707:", firstTax), "5201:", taxLines));
    }
    editors::TEditTaxForm* openTax(const char* templ = "AEdit_Tax1")
    {
        // The cast gives null when no window opened or it has another class, so tests assert on
        // the result before using it.
        return qobject_cast<editors::TEditTaxForm*>(open(QString::fromLatin1(templ)));
    }
    controls::TVornNumericEdit* edit(editors::EditorFrame* f, const char* name)
    {
        return child<controls::TVornNumericEdit>(f, name);
    }
    // Types into an edit and presses Enter.
    void enter(editors::EditorFrame* f, const char* name, const QString& keys)
    {
        controls::TVornNumericEdit* e = edit(f, name);
        e->setFocus();
        // Without the selection the keys would be added to the amount already shown.
        e->selectAll();
        QTest::keyClicks(e, keys);
        QTest::keyClick(e, Qt::Key_Return);
    }
    void select(editors::TEditTaxForm* f, int row)
    {
        // Grid row 0 is the heading and row 1 the exemption, so break row 0 of the table stands in
        // grid row 2. The edits are then refreshed to show the chosen row.
        f->Grid()->FocusCell(0, row);
        f->DispUpdateEditValue();
    }
    static QStringList rowOf(editors::TEditTaxForm* f, int row)
    {
        // The six cells are the tax, the part type, the lower limit, a dash, the break point and
        // the difference.
        QStringList cells;
        for (int c = 0; c < 6; ++c)
            cells << f->Grid()->Cells(c, row);
        return cells;
    }
    static int deleteQuestions()
    {
        // Runs over all recorded requests, so the count keeps growing within a test: 1 after the
        // first question, 2 after the second.
        int n = 0;
        for (const auto& r : DialogService::requests())
            n += (r.kind == DialogService::Kind::Message && r.icon == QMessageBox::Question) ? 1 : 0;
        return n;
    }
    QString mod() const { return path(QStringLiteral("job.mod")); }
};

// Exemption 10, first tax 1 and differences 14, 15, 14: the break points 24, 39, 53 appear in the
// grid as 0.24, 0.39 and 0.53.
const char* const kClassicLine = "0701:1/0001000301000024020029001014151400000000";

TEST_F(TaxWindowTest, ClassicTableShownAndSwitchedOffAndOn)
{
    classicJob({kClassicLine});
    // The texts and the lengths of the edits below depend on two decimals.
    ASSERT_EQ(orvik::jobTables().Decimals[0].Decimals, 2);
    editors::TEditTaxForm* f = openTax();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Tax Table#-1"));
    EXPECT_EQ(f->Grid()->Cells(4, 0), QStringLiteral("B.Point"));
    // The exemption row carries no tax and has no difference, so its last cell is empty.
    EXPECT_EQ(rowOf(f, 1), (QStringList{"0.00", "I", "0.00", "-", "0.10", ""}));
    EXPECT_EQ(rowOf(f, 2), (QStringList{"0.01", "I", "0.11", "-", "0.24", "0.14"}));
    EXPECT_EQ(rowOf(f, 3), (QStringList{"0.02", "R", "0.25", "-", "0.39", "0.15"}));
    EXPECT_EQ(rowOf(f, 4), (QStringList{"0.03", "R", "0.40", "-", "0.53", "0.14"}));
    EXPECT_EQ(edit(f, "FastTaxEdt")->text(), QStringLiteral("0.01"));
    EXPECT_EQ(edit(f, "ExemptionEdt")->text(), QStringLiteral("0.10"));
    // Four digits and the separator; without decimals the edits take four characters.
    EXPECT_EQ(edit(f, "FastTaxEdt")->MaxLength(), 5);

    enter(f, "FastTaxEdt", QStringLiteral("0"));
    EXPECT_TRUE(f->Grid()->isHidden());
    EXPECT_FALSE(f->Grid()->isEnabled());
    for (const char* name : {"NewBtn", "DelBtn", "BreakEdt", "DiffEdt", "PartGroup"})
        EXPECT_FALSE(child<QWidget>(f, name)->isEnabled()) << name;
    // The exemption is still stored for a table that is off, so it remains editable.
    EXPECT_TRUE(edit(f, "ExemptionEdt")->isEnabled());
    f->WriteModData();
    EXPECT_EQ(linesOf(mod(), "0701:"),
              std::vector<std::string>{"0701:1/0000000000000000000000001000000000000000"});

    enter(f, "FastTaxEdt", QStringLiteral("0.01"));
    EXPECT_FALSE(f->Grid()->isHidden());
    EXPECT_TRUE(child<QWidget>(f, "NewBtn")->isEnabled());
    // The rows were kept while the grid was hidden, so switching on restores the same table and in
    // the end the same record.
    EXPECT_EQ(rowOf(f, 4), (QStringList{"0.03", "R", "0.40", "-", "0.53", "0.14"}));
    f->WriteModData();
    EXPECT_EQ(linesOf(mod(), "0701:").back(), kClassicLine);
}

TEST_F(TaxWindowTest, EnterInEachEditRunsItsChange)
{
    classicJob({kClassicLine});
    editors::TEditTaxForm* f = openTax();
    ASSERT_NE(f, nullptr);
    enter(f, "ExemptionEdt", QStringLiteral("0.20"));
    // Raising the exemption from 0.10 to 0.20 moves the later break points as well: 0.53 becomes
    // 0.63.
    EXPECT_EQ(rowOf(f, 1)[4], QStringLiteral("0.20"));
    EXPECT_EQ(rowOf(f, 4)[4], QStringLiteral("0.63"));
    select(f, 3);
    EXPECT_EQ(child<QLabel>(f, "TilNoLb")->text(), QStringLiteral("0.02"));
    enter(f, "BreakEdt", QStringLiteral("0.40"));
    // The row above ends at 0.34, so a break point of 0.40 leaves a difference of 0.06. The other
    // edit has to follow without being typed into.
    EXPECT_EQ(rowOf(f, 3), (QStringList{"0.02", "R", "0.35", "-", "0.40", "0.06"}));
    EXPECT_EQ(edit(f, "DiffEdt")->text(), QStringLiteral("0.06"));
    enter(f, "DiffEdt", QStringLiteral("0.10"));
    // 0.34 + 0.10 = 0.44, and the last row keeps its 0.63, which leaves 0.19 for it.
    EXPECT_EQ(rowOf(f, 3)[4], QStringLiteral("0.44"));
    EXPECT_EQ(rowOf(f, 4)[5], QStringLiteral("0.19"));
    EXPECT_EQ(edit(f, "BreakEdt")->text(), QStringLiteral("0.44"));
    child<QRadioButton>(f, "IrregularRb")->click();
    EXPECT_EQ(rowOf(f, 3)[1], QStringLiteral("I"));

    // Refusals: a beep, the table as it was.
    DialogService::clearScript();
    enter(f, "DiffEdt", QStringLiteral("1.00"));        // above 99 units
    enter(f, "BreakEdt", QStringLiteral("0.10"));       // below the previous break point
    EXPECT_EQ(DialogService::beeps(), 2);
    EXPECT_EQ(rowOf(f, 3)[4], QStringLiteral("0.44"));
    // The refused 1.00 does not stay in the edit; it shows the row's valid difference again.
    EXPECT_EQ(edit(f, "DiffEdt")->text(), QStringLiteral("0.10"));

    f->WriteModData();
    EXPECT_EQ(linesOf(mod(), "0701:"),
              std::vector<std::string>{"0701:1/0001010302000044010019002014101900000000"});
}

TEST_F(TaxWindowTest, DeleteAnsweredYesAndNo)
{
    classicJob({kClassicLine});
    editors::TEditTaxForm* f = openTax();
    ASSERT_NE(f, nullptr);
    DialogService::clearScript();
    select(f, 1);
    child<QPushButton>(f, "DelBtn")->click();   // the exemption row
    // The exemption is no break row, so it is refused with a beep before any question is asked.
    EXPECT_EQ(DialogService::beeps(), 1);
    EXPECT_EQ(deleteQuestions(), 0);

    select(f, 3);
    // The answer is queued before the click, because the question is put and answered while the
    // click is being handled.
    DialogService::queueButton(QMessageBox::No);
    child<QPushButton>(f, "DelBtn")->click();
    EXPECT_EQ(deleteQuestions(), 1);
    // Heading, exemption and three break rows.
    EXPECT_EQ(f->Grid()->RowCount(), 5);
    EXPECT_FALSE(f->Modified());

    DialogService::queueButton(QMessageBox::Yes);
    child<QPushButton>(f, "DelBtn")->click();
    EXPECT_EQ(deleteQuestions(), 2);
    ASSERT_EQ(f->Grid()->RowCount(), 4);
    // The next row moves up and takes over the deleted range, 15 + 14 = 29, so it now starts at
    // 0.25.
    EXPECT_EQ(rowOf(f, 3), (QStringList{"0.02", "R", "0.25", "-", "0.53", "0.29"}));
    EXPECT_EQ(f->CurRow(), 3);

    // Two break rows left: refused without a question.
    child<QPushButton>(f, "DelBtn")->click();
    EXPECT_EQ(deleteQuestions(), 2);
    EXPECT_EQ(DialogService::beeps(), 2);
    f->WriteModData();
    EXPECT_EQ(linesOf(mod(), "0701:"),
              std::vector<std::string>{"0701:1/0001000201000024010029001014290000000000"});
}

TEST_F(TaxWindowTest, UnchangedWritesNothingAndAMissingLineOpensTheDefault)
{
    classicJob({kClassicLine});
    editors::TEditTaxForm* f = openTax();
    ASSERT_NE(f, nullptr);
    // Closing an unchanged window may neither ask nor create the file.
    f->close();
    EXPECT_EQ(questions(), 0);
    EXPECT_FALSE(QFile::exists(mod()));
    jobs_->AFile_CloseExecute();

    // The job has a line for table 2 only. The window for table 1 therefore starts from the
    // default with first tax 0, which is off, and so its grid is hidden.
    classicJob({"0701:2/0001000301000024020029001014151400000000"});
    f = openTax();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Table(), TaxTable::Default(0, 0));
    EXPECT_TRUE(f->Grid()->isHidden());
    EXPECT_EQ(edit(f, "FastTaxEdt")->text(), QStringLiteral("0.00"));
    f->close();
    EXPECT_FALSE(QFile::exists(mod()));
}

TEST_F(TaxWindowTest, LargeRegisterTableWithItsFirstTaxLine)
{
    // Each table takes its first tax from the 707 line with its own number: table 1 starts at 1,
    // table 2 at 3.
    largeJob({"5201:1/B10/14/15/14/0/\tR2", "5201:2/B10/14/15/0/9/\tR2"}, {"0707:1/1", "0707:2/3"});
    ASSERT_EQ(orvik::jobTables().Decimals[0].Decimals, 2);
    editors::TEditTaxForm* f = openTax();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->RecordCode(), 5201);
    EXPECT_EQ(rowOf(f, 4), (QStringList{"0.03", "R", "0.40", "-", "0.53", "0.14"}));
    DialogService::clearScript();
    select(f, 3);
    enter(f, "DiffEdt", QStringLiteral("0"));   // the reader would stop there
    EXPECT_EQ(DialogService::beeps(), 1);
    EXPECT_FALSE(f->Modified());
    // The table is on, so a zero exemption is refused like the zero difference above.
    enter(f, "ExemptionEdt", QStringLiteral("0"));
    EXPECT_EQ(DialogService::beeps(), 2);
    EXPECT_FALSE(f->Modified());
    // Refused changes do not count as changes, so this write still creates no file.
    f->WriteModData();
    EXPECT_FALSE(QFile::exists(mod()));

    child<QPushButton>(f, "NewBtn")->click();
    // The new break row goes to the end and becomes the current one: heading, exemption and three
    // rows before it make it grid row 5.
    EXPECT_EQ(f->CurRow(), 5);
    child<QPushButton>(f, "NewBtn")->click();   // B holds four differences
    EXPECT_EQ(DialogService::beeps(), 3);
    f->WriteModData();
    // The table's record; the first tax line (0707:1) read and untouched is not written.
    EXPECT_EQ(linesOf(mod(), ""), std::vector<std::string>{"5201:1/B10/14/15/14/14/\tR2"});

    // Table 2: the 9 after the first 0 is never read.
    f = openTax("AEdit_Tax2");
    ASSERT_NE(f, nullptr);
    // The differences 14 and 15 come from the table's line and the 3 from 0707:2.
    EXPECT_EQ(f->Table(), table(10, 3, {14, 15}, 1));
}

TEST_F(TaxWindowTest, LargeRegisterWithoutATableLineTakesTheFirstTaxLine)
{
    largeJob({}, {"0707:1/5"});
    editors::TEditTaxForm* f = openTax();
    ASSERT_NE(f, nullptr);
    // Without a table line the default rows are used, but the first tax of 5 is not 0, so the
    // table is on and its grid is shown.
    EXPECT_EQ(f->Table(), TaxTable::Default(0, 5));
    EXPECT_FALSE(f->Grid()->isHidden());
    EXPECT_EQ(rowOf(f, 2)[0], QStringLiteral("0.05"));
}

TEST_F(TaxWindowTest, NoPriceDecimalsFourDigitsWithoutSeparator)
{
    classicJob({kClassicLine});
    // Overwritten after the job is opened and before the window is made, so that the window
    // formats its amounts without decimals.
    orvik::jobTables().Decimals[0].Decimals = 0;
    editors::TEditTaxForm* f = openTax();
    ASSERT_NE(f, nullptr);
    for (const char* name : {"FastTaxEdt", "ExemptionEdt", "BreakEdt", "DiffEdt"})
        EXPECT_EQ(edit(f, name)->MaxLength(), 4) << name;
    // The units are the same as in the two-decimal test: 24 here is 0.24 there.
    EXPECT_EQ(rowOf(f, 2), (QStringList{"1", "I", "11", "-", "24", "14"}));
    enter(f, "FastTaxEdt", QStringLiteral("5"));
    f->WriteModData();
    // A typed 5 is five units and goes in as 0005; the rest of the record is as it was read.
    EXPECT_EQ(linesOf(mod(), "0701:"),
              std::vector<std::string>{"0701:1/0005000301000024020029001014151400000000"});
}

TEST_F(TaxWindowTest, SamplesHoldARealTableOne)
{
    for (int model : {101, 203}) {
        SCOPED_TRACE(model);
        openSampleJob(model, sampleLines(model));
        editors::TEditTaxForm* f = openTax();
        ASSERT_NE(f, nullptr);
        // Both series store the table in different records, yet reading has to give the same one.
        EXPECT_EQ(f->Table(), table(10, 1, {14, 15, 14}, 1));
        EXPECT_EQ(f->Limits().MaxRows, model == 101 ? 99 : 19);
        f = openTax("AEdit_Tax2");
        ASSERT_NE(f, nullptr);
        // Table 2 of the samples is off, so a job can hold one active and one inactive table side
        // by side.
        EXPECT_FALSE(f->Table().On());
        // The job is closed before the next model's sample is opened in the same window.
        jobs_->AFile_CloseExecute();
    }
}

}  // namespace
