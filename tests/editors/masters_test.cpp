// The master record core on fixture strings and the clerk editor on copies
// of the sample models.
#include "editorsfixture.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/masterrecord.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/masters/clerkform.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QTabBar>
#include <QTest>

#include <map>

using common::ui::DialogService;
using editors::TEditClerkForm;
using editors::TEditScodeForm;
using namespace edtest;

namespace {

// ---- the core ------------------------------------------------------------------

const std::vector<orvik::MasterLetter>& clerkLetters() { return TEditClerkForm::ClerkLetters(); }

// The fields must already have been through MasterColumnPlan when a test expects cells, since that
// call fills in the Extra numbers that tell which fields have a column.
orvik::MasterLine readLine(const std::string& line, const std::vector<orvik::ParaField>& fields)
{
    return orvik::ReadMasterLine(orvik::ParsePresetLine(line), fields, clerkLetters(), {});
}

TEST(MasterCore, ColumnPlanFollowsTheOptionAndMergesRepeatedLetters)
{
    // The layout names F twice, with five and four values; the parser joins them into one field at
    // the place of the first F. So five entries give four fields, and F holds nine values.
    std::vector<orvik::ParaField> fields;
    orvik::ParseFieldLayout("N1_8:F5_2:R1_4:F4_2:K1_2:", fields);
    ASSERT_EQ(fields.size(), 4u);
    // K is not named by the option: no column. Q is not in the layout.
    const std::vector<orvik::MasterColumn> plan = orvik::MasterColumnPlan(fields, "RQNF", clerkLetters());
    // One column for R, one for N and nine for F make eleven. Q is skipped because the layout
    // lacks it, and K because the option lacks it.
    ASSERT_EQ(plan.size(), 11u);
    EXPECT_EQ(plan[0].Letter, 'R');
    // Value 0 marks the column of a single-valued field; the columns of a field with several
    // values count from 1.
    EXPECT_EQ(plan[0].Value, 0);
    EXPECT_EQ(plan[0].Heading, "Code");
    EXPECT_EQ(plan[0].Align, 2);
    EXPECT_EQ(plan[1].Letter, 'N');
    // R and N take the plan's first two places, so value v of F stands at v + 1: value 1 at index
    // 2 and value 9 at index 10.
    for (int v = 1; v <= 9; ++v) {
        EXPECT_EQ(plan[size_t(v) + 1].Letter, 'F');
        EXPECT_EQ(plan[size_t(v) + 1].Value, v);
    }
    // MasterColumnPlan also writes into the fields it is given. Extra is the grid column of a
    // field's first value, one more than its index in the plan because grid column 0 holds the
    // record number; -1 means no column.
    EXPECT_EQ(fields[0].Extra, 2);   // N
    EXPECT_EQ(fields[1].Extra, 3);   // F: nine columns from 3
    EXPECT_EQ(fields[2].Extra, 1);   // R
    EXPECT_EQ(fields[3].Extra, -1);  // K
    EXPECT_TRUE(orvik::MasterColumnPlan(fields, "", clerkLetters()).empty());
}

TEST(MasterCore, ClerkCodecs)
{
    const orvik::MasterCodecContext ctx;
    // The three members are the letter, the number of values and the width of one written value,
    // as in the layout entries J1_4 and N1_8.
    const orvik::ParaField w4{'J', 1, 4}, w8{'N', 1, 8};
    const orvik::MasterLetter& j = *orvik::FindMasterLetter(clerkLetters(), 'J');
    const orvik::MasterLetter& n = *orvik::FindMasterLetter(clerkLetters(), 'N');
    // The file holds the digits without a point. With two decimals 1250 reads as 12.50, and 0005
    // as 0.05 with the zero before the point put back.
    EXPECT_EQ(orvik::MasterCellFromValue(j, w4, "1250", ctx), "12.50");
    EXPECT_EQ(orvik::MasterValueFromCell(j, w4, "12.50", ctx), "1250");
    EXPECT_EQ(orvik::MasterCellFromValue(j, w4, "0005", ctx), "0.05");
    // Writing pads a name to the field's width, here with five blanks, while reading leaves the
    // blanks in the cell. A padded cell therefore survives the round trip unchanged.
    EXPECT_EQ(orvik::MasterValueFromCell(n, w8, "BOB", ctx), "BOB     ");
    EXPECT_EQ(orvik::MasterCellFromValue(n, w8, "BOB     ", ctx), "BOB     ");
    EXPECT_EQ(orvik::ZeroPadDigits("123", 6), "000123");
    // Padding only lengthens: seven digits asked for at six stay as they are and are not cut.
    EXPECT_EQ(orvik::ZeroPadDigits("1234567", 6), "1234567");
    // Levels stop at 8, and the number as a whole is compared, so 12 becomes 8 too. An empty text
    // stays empty and does not turn into 0.
    struct Level {
        const char* typed;
        const char* kept;
    } levels[] = {{"9", "8"}, {"8", "8"}, {"0", "0"}, {"12", "8"}, {"", ""}};
    for (const Level& l : levels)
        EXPECT_EQ(orvik::ClampLevelText(l.typed), l.kept) << l.typed;
    // Flag values come out as two upper case hex digits. A single digit gets a leading zero; an
    // empty or non-hex text becomes 00.
    struct Flag {
        const char* read;
        const char* shown;
    } flags[] = {{"8a", "8A"}, {"5", "05"}, {"", "00"}, {"ZZ", "00"}, {"0A", "0A"}};
    for (const Flag& f : flags)
        EXPECT_EQ(orvik::NormalizeFlagValue(f.read), f.shown) << f.read;
}

TEST(MasterCore, DigitsLimitIsTheLargestValueTheWrittenDigitsHold)
{
    using orvik::MasterCodec;
    orvik::MasterCodecContext ctx;
    ctx.PriceDecimals = 2;
    // The limit is as many nines as the width has digits, with the point set by the decimals:
    // width 7 with 6 decimals gives 9.999999. In the spec with -1 one digit of the width is not
    // used, so width 7 with 3 decimals gives 999.999. CountDecimals takes the decimals from the
    // field's count, so Z3_6 also gives 999.999. Price takes them from the context.
    struct Case {
        orvik::MasterLetter spec;
        orvik::ParaField field;
        const char* limit;  // "" : none
    } cases[] = {
        {{'J', MasterCodec::Decimals, false, 6}, {'J', 1, 6}, "0.999999"},
        {{'J', MasterCodec::Decimals, false, 6}, {'J', 1, 7}, "9.999999"},
        {{'J', MasterCodec::Decimals, false, 4}, {'J', 4, 8}, "9999.9999"},
        {{'J', MasterCodec::Decimals, false, 3, -1}, {'J', 1, 7}, "999.999"},
        {{'J', MasterCodec::Decimals, false, 2}, {'J', 1, 4}, "99.99"},
        {{'P', MasterCodec::Price}, {'P', 1, 8}, "999999.99"},
        {{'Z', MasterCodec::CountDecimals}, {'Z', 3, 6}, "999.999"},
        {{'H', MasterCodec::AsRead}, {'H', 1, 2}, ""},
    };
    for (const Case& c : cases) {
        const std::optional<double> limit = orvik::MasterDigitsLimit(c.spec, c.field, ctx);
        // An empty limit stands for a codec without one, here AsRead. The loop goes on to the next
        // case because there is no number to convert or write back.
        if (!*c.limit) {
            EXPECT_FALSE(limit.has_value()) << c.field.Letter;
            continue;
        }
        ASSERT_TRUE(limit.has_value()) << c.limit;
        // The edit compares with the value its text reads as.
        EXPECT_EQ(*limit, QString::fromLatin1(c.limit).toDouble()) << c.limit;
        // Written, it keeps every digit.
        std::string nines(c.limit);
        // Dropping everything but the nines removes the point and the zero in 0.999999, leaving
        // the digits the file should hold: six nines for a width of six.
        std::erase_if(nines, [](char c) { return c != '9'; });
        EXPECT_EQ(orvik::MasterValueFromCell(c.spec, c.field, c.limit, ctx), nines) << c.limit;
    }
}

TEST(MasterCore, LinesReadAndWrittenBackInPlace)
{
    std::vector<orvik::ParaField> fields;
    orvik::ParseFieldLayout("R1_4:X1_3:N1_8:J1_4:F2_2:K1_2:", fields);
    // The returned plan is not needed here. The call is made for the Extra numbers it sets in the
    // fields, which decide whether a field is kept in cells or as raw text.
    orvik::MasterColumnPlan(fields, "RNJF", clerkLetters());
    // X is a letter the clerk editor does not know, K has no column; both
    // keep their text; the surplus flag value is dropped.
    const orvik::MasterLine line = readLine("7001:3/R0007\tX123\tNANN     \tJ1250\tF80/01/7F/\tK05", fields);
    EXPECT_EQ(line.RecNo, 3);
    // Values is indexed by the field's place in the layout, not by its column: 3 is J and 4 is F,
    // with X at 1 and N at 2.
    EXPECT_EQ(line.Values[3], (std::vector<std::string>{"12.50"}));
    EXPECT_EQ(line.Values[4], (std::vector<std::string>{"80", "01"}));
    // J goes back from 12.50 to 1250 and each flag value is followed by a slash. The third value
    // 7F is gone because F2_2 holds two.
    EXPECT_EQ(orvik::WriteMasterData(fields, clerkLetters(), line, {}),
              "R0007\tX123\tNANN     \tJ1250\tF80/01/\tK05");
    // A field the line lacks is written from its (empty) cells when it has a
    // column and left out when it has none.
    const orvik::MasterLine shortLine = readLine("7001:1/R0001", fields);
    // The line gives only R. N, J and F have columns, so they appear as eight blanks, as 0000 and
    // as two empty flag values; X and K have none and are left out.
    EXPECT_EQ(orvik::WriteMasterData(fields, clerkLetters(), shortLine, {}), "R0001\tN        \tJ0000\tF//");
    // By position, the tags are not compared.
    const orvik::MasterLine byPos = orvik::ReadMasterLineByPosition(orvik::ParsePresetLine("7001:1/Q0009\tZ456"),
                                                                     fields, clerkLetters(), {});
    // Q0009 lands in the first field although that is R, and Z456 in the second, which is X. Only
    // the leading tag character is taken off; X is an unknown letter, so its text goes to Raw.
    EXPECT_EQ(byPos.Values[0], (std::vector<std::string>{"0009"}));
    EXPECT_EQ(byPos.Raw[1], "456");
    // The block number is padded to four digits, the record number is not padded.
    EXPECT_EQ(orvik::MasterRecordLine(101, 12, "0A"), "0101:12/0A");
}

// A row whose values are as its line gave them is written as read (a name
// the editor would pad, a letter it does not know, the order of the line);
// a changed value, a surplus value or a repeated letter gives the editor's
// own form.
TEST(MasterCore, AnUntouchedRowIsWrittenAsRead)
{
    std::vector<orvik::ParaField> fields;
    orvik::ParseFieldLayout("N1_8:R1_4:J1_4:F2_2:", fields);
    // Called for the columns it assigns to the fields; without them the four letters would count
    // as fields without a column.
    orvik::MasterColumnPlan(fields, "NRJF", clerkLetters());
    struct Case {
        const char* line;
        bool asRead;
    };
    // The second line has R before N and an unknown X9, yet counts as read because no known value
    // differs. The third has one flag value too many and the fourth splits F over two entries, so
    // both must be rebuilt.
    for (const Case& c : {Case{"7001:1/NANN\tR0007\tJ1250\tF80/01/", true},
                          Case{"7001:1/R0007\tNANN\tX9\tJ1250\tF80/01/", true},
                          Case{"7001:1/NANN\tR0007\tJ1250\tF80/01/7F/", false},
                          Case{"7001:1/NANN\tR0007\tJ1250\tF80/\tF01/", false}}) {
        SCOPED_TRACE(c.line);
        const orvik::MasterLine line = readLine(c.line, fields);
        EXPECT_EQ(orvik::MasterRowAsRead(fields, clerkLetters(), line), c.asRead);
        if (c.asRead) {
            // Seven characters are skipped: the block number, the colon, the one-digit record
            // number and the slash.
            EXPECT_EQ(line.Data, std::string(c.line).substr(7));
        }
    }
    orvik::MasterLine line = readLine("7001:1/NANN\tR0007\tJ1250\tF80/01/", fields);
    // The first index is the field, here N, the second the value within it.
    line.Values[0][0] = "ANNA";
    EXPECT_FALSE(orvik::MasterRowAsRead(fields, clerkLetters(), line));
    // A changed name takes the editor's form and is padded to eight characters, while the
    // untouched J and F come out with their old text.
    EXPECT_EQ(orvik::WriteMasterData(fields, clerkLetters(), line, {}), "NANNA    \tR0007\tJ1250\tF80/01/");
    // A change of another field of the row leaves the name's bytes as read:
    // not padded, and a name read padded stays padded.
    for (const char *name : {"NANN", "NANN     "}) {
        line = readLine(std::string("7001:1/") + name + "\tR0007\tJ1250\tF80/01/", fields);
        // Only R is changed, so the row as a whole is no longer as read and is put together field
        // by field. N must still give back its own bytes, with or without the padding.
        line.Values[1][0] = "0008";
        EXPECT_EQ(orvik::WriteMasterData(fields, clerkLetters(), line, {}), std::string(name) + "\tR0008\tJ1250\tF80/01/");
    }
    // An override of a field the line did not have, or of another text, is a change.
    line = readLine("7001:1/NANN\tR0007\tJ1250\tF80/01/", fields);
    // There is one override for each field, in layout order; entries left at their default change
    // nothing. Index 2 is J, and the override carries the written form 1250, not the cell text
    // 12.50.
    std::vector<orvik::MasterFieldOverride> overrides(fields.size());
    overrides[2] = {orvik::MasterFieldOverride::Text, "1250"};
    EXPECT_TRUE(orvik::MasterRowAsRead(fields, clerkLetters(), line, &overrides));
    overrides[2].Value = "0000";
    EXPECT_FALSE(orvik::MasterRowAsRead(fields, clerkLetters(), line, &overrides));
}

TEST(MasterCore, FlagTextsAndTheByteRule)
{
    // No .PAD or no section: "a." to "h.", none tickable.
    const orvik::FlagTexts none = orvik::MasterFlagTexts({}, 1);
    EXPECT_FALSE(none.Found);
    EXPECT_EQ(none.Items[0], "a.");
    EXPECT_EQ(none.Items[7], "h.");
    // With no item tickable, a flag byte cannot be changed through the list; RebuildFlagByte then
    // takes every bit from the old value.
    EXPECT_EQ(std::count(none.Tickable.begin(), none.Tickable.end(), true), 0);

    // A group is a title line followed by eight item lines, so the second group starts nine lines
    // after the first. The text after the semicolon is no part of the title.
    const std::vector<std::string> section{"Flag one ; comment", "a,Manager", "B,Training", "c", "d   ",
                                           "e,Void", "", "g,No sale", "h,Cash",
                                           "Flag two", "a,x"};
    const orvik::FlagTexts one = orvik::MasterFlagTexts(section, 1);
    EXPECT_TRUE(one.Found);
    EXPECT_EQ(one.Title, "Flag one");
    EXPECT_EQ(one.Items[0], "a,Manager");
    // The letter has to be lower case: B,Training is replaced by the placeholder for its place,
    // just as the empty line for f is.
    EXPECT_EQ(one.Items[1], "b.");  // not starting with a..h: an unused bit
    EXPECT_EQ(one.Items[2], "c");
    EXPECT_EQ(one.Items[3], "d");
    EXPECT_EQ(one.Items[5], "f.");
    // c and d keep their letter as the item but have no text after it, so they are as untickable
    // as the placeholders b. and f.
    EXPECT_EQ(one.Tickable, (std::array<bool, 8>{true, false, false, false, true, false, true, true}));
    // The hint is built from the items as shown, placeholders and trimmed texts included, and
    // every line ends in CR LF, the last one too.
    EXPECT_EQ(one.Hint, "Flag one\r\na,Manager\r\nb.\r\nc\r\nd\r\ne,Void\r\nf.\r\ng,No sale\r\nh,Cash\r\n");
    // A short group: the missing lines are untickable items.
    const orvik::FlagTexts two = orvik::MasterFlagTexts(section, 2);
    // The second group has only one item line before the section ends. The rest are filled up with
    // placeholders, and the group still counts.
    EXPECT_EQ(two.Items[0], "a,x");
    EXPECT_EQ(two.Items[1], "b.");
    EXPECT_FALSE(orvik::MasterFlagTexts(section, 3).Found);
    // With the third argument set, an upper case A at the start is still not accepted.
    EXPECT_EQ(orvik::MasterFlagTexts({"T", "A text"}, 1, true).Items[0], "a.");

    // Byte 81, bit h without text: ticking b gives C1 (h kept).
    std::array<bool, 8> tickable{true, true, true, true, true, true, true, false};
    // Bit a is 80 and bit h is 01. The ticks on a and b give C0; h is untickable, so its tick
    // state is ignored and its 01 comes from the old byte, which makes C1. With a unticked the
    // same sum is 40 plus 01.
    std::array<bool, 8> checked{true, true, false, false, false, false, false, false};
    EXPECT_EQ(orvik::RebuildFlagByte(0x81, checked, tickable), 0xC1);
    checked[0] = false;
    EXPECT_EQ(orvik::RebuildFlagByte(0x81, checked, tickable), 0x41);
    EXPECT_EQ(orvik::FlagByteOf("8A"), 0x8A);
    // Text that is not hex, or empty, reads as 0 and raises no error.
    EXPECT_EQ(orvik::FlagByteOf("G1"), 0);
    EXPECT_EQ(orvik::FlagByteOf(""), 0);
    // A value of two bytes shows its low byte; a new low byte keeps the width and the high byte.
    EXPECT_EQ(orvik::FlagByteOf("1234"), 0x34);
    EXPECT_EQ(orvik::FlagByteOf("00C1"), 0xC1);
    EXPECT_EQ(orvik::WithFlagByte("1234", 0xB4), "12B4");
    EXPECT_EQ(orvik::WithFlagByte("0000", 0x80), "0080");
    EXPECT_EQ(orvik::WithFlagByte("8A", 0x0A), "0A");
    // An unreadable or empty value has no high part worth keeping, so the new byte replaces it as
    // two digits.
    EXPECT_EQ(orvik::WithFlagByte("G1", 0x40), "40");
    EXPECT_EQ(orvik::WithFlagByte("", 0x01), "01");
    // The position in the list is the record number. Place 0 is the dashed entry for no choice,
    // and the missing record 3 leaves an empty string so that D stays at 4.
    EXPECT_EQ(orvik::NameListByRecord({{1, "A"}, {2, "B"}, {4, "D"}}),
              (std::vector<std::string>{"----------", "A", "B", "", "D"}));
}

// ---- the clerk editor ------------------------------------------------------------

class ClerkTest : public EditorsFixture {
protected:
    void TearDown() override
    {
        // The hook set by answerPrompts is static and captures this fixture, so it has to be gone
        // before the fixture is destroyed and the next test runs.
        TEditScodeForm::ExecHook = nullptr;
        EditorsFixture::TearDown();
    }
    // The sample model 101 with the clerk descriptor and column order given,
    // the job holding lines as its clerk block.
    QString openClerks(const std::string& layout, const std::string& order, const std::vector<std::string>& lines,
                       int count = 10)
    {
        // A compare at position 0 tests how the line begins. The descriptor line gets the record
        // count and the field layout, the other line the letters that become columns, in their
        // order.
        useSample(101, [&](std::string& l) {
            if (l.rfind("#7001,", 0) == 0)
                l = "#7001,12416,1,32," + std::to_string(count) + "," + layout;
            else if (l.rfind("%1102,", 0) == 0)
                l = "%1102," + order;
        });
        std::vector<std::string> job;
        bool placed = false;
        // The given lines take the place of the first clerk line of the sample and its other clerk
        // lines are dropped. An empty list thus removes the block. Everything else in the sample
        // job stays in its order.
        for (const std::string& l : sampleLines(101)) {
            if (l.rfind("7001:", 0) == 0) {
                if (!placed)
                    job.insert(job.end(), lines.begin(), lines.end());
                placed = true;
                continue;
            }
            job.push_back(l);
        }
        // A sample without clerk lines gets them at the end of the job.
        if (!placed)
            job.insert(job.end(), lines.begin(), lines.end());
        return openSampleJob(101, job);
    }
    QString openStandard()
    {
        // Clerk 1 holds code 0007 and flag bytes 80 and 01, clerk 2 holds code 0012 and no flags.
        // The tests below rely on these values.
        return openClerks("R1_4:N1_8:J1_4:F2_2:", "RNJF",
                          {"7001:1/R0007\tNANN     \tJ1250\tF80/01/", "7001:2/R0012\tNBOB     \tJ0000\tF00/00/"});
    }
    // The cast gives null when no window opened or it is of another type, so the callers check the
    // result before using it.
    TEditClerkForm* openClerk() { return qobject_cast<TEditClerkForm*>(open(QStringLiteral("AEdit_Clerk"))); }
    controls::TStringGridEx* grid(TEditClerkForm* w) { return child<controls::TStringGridEx>(w, "DataGrid"); }
    std::vector<std::string> column(TEditClerkForm* w, int col)
    {
        // Row 0 holds the headings, so the values start at row 1 and the result is in the order
        // shown, not in record order.
        std::vector<std::string> out;
        for (int r = 1; r < grid(w)->RowCount(); ++r)
            out.push_back(grid(w)->CellBytes(col, r));
        return out;
    }
    void select(TEditClerkForm* w, int row)
    {
        // The click handler is called by hand after the focus has moved, as a mouse click on the
        // row would do.
        grid(w)->FocusCell(1, row);
        grid(w)->OnClick();
    }
    void typeInto(QLineEdit* e, const QString& keys)
    {
        // Selecting everything first makes the keys replace the old text. The keys go through the
        // widget's own input checks, which setText would bypass.
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, keys);
    }
    // Answers the secret code prompt with the codes given (an empty
    // optional cancels).
    void answerPrompts(std::vector<std::optional<QString>> answers)
    {
        // The hook runs long after this function has returned, so the answers live in a shared
        // object that the lambda keeps alive.
        auto queue = std::make_shared<std::vector<std::optional<QString>>>(std::move(answers));
        // The prompt count restarts with each script, while shownCodes_ goes on collecting through
        // the whole test.
        prompts_ = 0;
        TEditScodeForm::ExecHook = [this, queue](TEditScodeForm& f) {
            ++prompts_;
            shownCodes_.push_back(f.ScodeEnt()->text());
            if (queue->empty() || !queue->front()) {
                // An empty optional is used up and cancels. When the answers have run out, any
                // further prompt is cancelled as well, so a prompt that keeps coming back cannot
                // loop without end.
                if (!queue->empty())
                    queue->erase(queue->begin());
                f.CbtnClick();
                return;
            }
            f.ScodeEnt()->setText(*queue->front());
            queue->erase(queue->begin());
            f.OkbtnClick();
        };
    }
    int errorMessages(const QString& text) const
    {
        // Every recorded request is looked at, so the result is a running total and not the number
        // since the last call.
        int n = 0;
        for (const auto& r : DialogService::requests())
            n += r.kind == DialogService::Kind::Message && r.text == text ? 1 : 0;
        return n;
    }
    // Cuts off the last four characters, so the job's name must end in a dot and three letters.
    QString modPath(const QString& job) const { return job.left(job.size() - 4) + QStringLiteral(".mod"); }

    int prompts_ = 0;
    QStringList shownCodes_;
};

TEST_F(ClerkTest, SortRenameAndSaveWritesEveryRowInRecordOrder)
{
    const QString job = openStandard();
    TEditClerkForm* w = openClerk();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Clerk/Cashier"));
    // The record number, R, N, J and the two flag values make six columns, numbered 0 to 5.
    EXPECT_EQ(grid(w)->ColCount(), 6);
    QStringList headings;
    for (int c = 0; c < 6; ++c)
        headings << grid(w)->Cells(c, 0);
    EXPECT_EQ(headings, (QStringList{"No.", "Code", "Clerk/Cashier Name", "Rate", "F1", "F2"}));
    EXPECT_EQ(column(w, 0), (std::vector<std::string>{"01", "02"}));
    EXPECT_EQ(column(w, 3), (std::vector<std::string>{"12.50", "0.00"}));
    EXPECT_EQ(child<QLabel>(w, "TilClkNoLb")->text(), QStringLiteral("01"));
    EXPECT_EQ(child<QLabel>(w, "Label1")->text(), QStringLiteral("Clerk/Cashier#-"));
    // The edits show the value without leading zeros, while the grid cell keeps all four digits of
    // the code.
    EXPECT_EQ(child<controls::TVornNumericEdit>(w, "SecretNoEdt")->text(), QStringLiteral("7"));
    EXPECT_EQ(child<controls::TVornNumericEdit>(w, "ComRateEdt")->text(), QStringLiteral("12.50"));
    // The layout has no C field, so the card number edit has nothing to show and is hidden.
    EXPECT_TRUE(child<QWidget>(w, "ClkCrdEdt")->isHidden());
    // Row 1's flag byte 80 ticks a (Manager, from "#310").
    auto* flags = child<QListWidget>(w, "ClkFlag");
    EXPECT_EQ(flags->item(0)->text(), QStringLiteral("a,Manager"));
    EXPECT_EQ(flags->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(child<QTabBar>(w, "ClerkFlag")->count(), 2);

    // Sorted by name descending: BOB first; renamed BOBBY.
    grid(w)->SortByColumn(2, false);
    // Sorting puts another clerk under the current row number, so the edits are loaded again for
    // that row before anything is typed.
    w->SetDataEdt(w->CurRow());
    select(w, 1);
    // The record number moves with its clerk: grid row 1 is now record 2, and the rename has to
    // reach that record.
    ASSERT_EQ(grid(w)->CellBytes(0, 1), "02");
    typeInto(child<controls::TEcrNameEdit>(w, "ClkNameEdt"), QStringLiteral("BOBBY"));
    EXPECT_EQ(child<QLabel>(w, "TilClkNameLb")->text(), QStringLiteral("BOBBY"));
    EXPECT_TRUE(w->Modified());
    jobs_->File_Save();
    // The file is in record order although the grid is sorted by name. BOBBY is padded to eight
    // characters, and clerk 1 is unchanged.
    EXPECT_EQ(linesOf(job, "7001:"), (std::vector<std::string>{"7001:1/R0007\tNANN     \tJ1250\tF80/01/",
                                                               "7001:2/R0012\tNBOBBY   \tJ0000\tF00/00/"}));
    const orvik::DataLists& lists = orvik::jobTables().Lists;
    // Saving also rebuilds the lists other editors choose from. The new name stands there without
    // the padding it has in the file.
    EXPECT_EQ(lists.ClerkCodeList.items, (std::vector<std::string>{"----------", "0007", "0012"}));
    EXPECT_EQ(lists.ClerkNameList.items.back(), "BOBBY");
    EXPECT_EQ(lists.ClerkNameList.items.size(), 3u);
    EXPECT_FALSE(w->Modified());
}

TEST_F(ClerkTest, CloseWithNoLeavesEveryFileAndCancelKeepsTheWindow)
{
    const QString job = openStandard();
    TEditClerkForm* w = openClerk();
    ASSERT_NE(w, nullptr);
    // Kept before any edit, to show at the end that answering No left the job byte for byte the
    // same.
    const std::string edf = readFile(job);
    select(w, 2);
    typeInto(child<controls::TEcrNameEdit>(w, "ClkNameEdt"), QStringLiteral("BOBBY"));

    DialogService::queueButton(QMessageBox::Cancel);
    w->CloseBtnClick();
    // Pending events are handled before the windows are counted, so that a close that finishes in
    // the event loop is seen.
    QCoreApplication::processEvents();
    EXPECT_EQ(windowCount(), 1);
    EXPECT_EQ(grid(w)->CellBytes(2, 2), "BOBBY");
    EXPECT_EQ(questions(), 1);

    DialogService::queueButton(QMessageBox::No);
    w->CloseBtnClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(windowCount(), 0);
    EXPECT_EQ(readFile(job), edf);
    EXPECT_FALSE(QFile::exists(modPath(job)));
    const QString sed = job.left(job.size() - 4) + QStringLiteral(".sed");
    // A leftover .sed file is accepted as long as it is empty.
    EXPECT_FALSE(QFile::exists(sed) && !readFile(sed).empty());
}

TEST_F(ClerkTest, SecretCodePromptRefusesCodesOtherClerksHold)
{
    const QString job = openStandard();
    TEditClerkForm* w = openClerk();
    ASSERT_NE(w, nullptr);
    select(w, 2);
    const QString duplicate = QStringLiteral("Duplicate Clerk/Cashier Secret Code.");

    // 7 (clerk 1's 0007): the message and the prompt again, showing 12;
    // then cancelled.
    answerPrompts({QStringLiteral("7"), std::nullopt});
    w->SecretNoEdtDblClick();
    EXPECT_EQ(prompts_, 2);
    // The second prompt shows the row's own 12 again and not the refused 7.
    EXPECT_EQ(shownCodes_, (QStringList{"12", "12"}));
    EXPECT_EQ(errorMessages(duplicate), 1);
    EXPECT_FALSE(w->Modified());

    // Its own code changes nothing.
    answerPrompts({QStringLiteral("12")});
    w->SecretNoEdtDblClick();
    EXPECT_FALSE(w->Modified());
    EXPECT_EQ(grid(w)->CellBytes(1, 2), "0012");

    // An empty code is refused: the prompt again with the current code.
    answerPrompts({QString(), QStringLiteral("13")});
    w->SecretNoEdtDblClick();
    EXPECT_EQ(prompts_, 2);
    EXPECT_EQ(grid(w)->CellBytes(1, 2), "0013");
    EXPECT_TRUE(w->Modified());
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "7001:").at(1), "7001:2/R0013\tNBOB     \tJ0000\tF00/00/");

    // Typed into the edit and left: refused alike, the row's code back.
    auto* edit = child<controls::TVornNumericEdit>(w, "SecretNoEdt");
    // The text reaches the grid cell as soon as it is set, duplicate or not. The check comes only
    // in CommitEdits, which then puts back the last accepted code, 0013.
    edit->setText(QStringLiteral("7"));
    EXPECT_EQ(grid(w)->CellBytes(1, 2), "0007");
    w->CommitEdits();
    EXPECT_EQ(errorMessages(duplicate), 2);
    EXPECT_EQ(grid(w)->CellBytes(1, 2), "0013");
    EXPECT_EQ(edit->text(), QStringLiteral("13"));
    // A free code typed stays.
    edit->setText(QStringLiteral("44"));
    // Moving to another row commits the pending edit, here without a message because no other
    // clerk has 0044.
    select(w, 1);
    EXPECT_EQ(grid(w)->CellBytes(1, 2), "0044");
    EXPECT_EQ(errorMessages(duplicate), 2);
    // A duplicate typed and then saved right away never reaches the file.
    select(w, 2);
    // File_Save has to commit the open edit before it writes; the refused 7 then gives way to
    // 0044, the code accepted before.
    edit->setText(QStringLiteral("7"));
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "7001:").at(1), "7001:2/R0044\tNBOB     \tJ0000\tF00/00/");
}

TEST_F(ClerkTest, SecurityLevelsAreCappedAndCardNumbersPadded)
{
    const QString job = openClerks("R1_4:N1_8:E1_1:C1_6:", "RNEC", {"7001:1/R0001\tNA       \tE1\tC000001"});
    TEditClerkForm* w = openClerk();
    ASSERT_NE(w, nullptr);
    auto* level = child<controls::TVornNumericEdit>(w, "RepSecuEdt");
    auto* card = child<QLineEdit>(w, "ClkCrdEdt");
    ASSERT_FALSE(level->isHidden());
    typeInto(level, QStringLiteral("9"));
    EXPECT_EQ(level->text(), QStringLiteral("8"));
    // Clears what was recorded so far, so that the beep count belongs to the card number alone.
    DialogService::clearScript();
    typeInto(card, QStringLiteral("12x3"));
    // The x is refused with one beep and the digits around it are kept. The edit shows 123; only
    // the written value is filled up to six digits.
    EXPECT_EQ(DialogService::beeps(), 1);
    EXPECT_EQ(card->text(), QStringLiteral("123"));
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "7001:"), (std::vector<std::string>{"7001:1/R0001\tNA       \tE8\tC000123"}));
}

TEST_F(ClerkTest, RecordNumbersTravelWithTheirRows)
{
    // The line of block 0000 ends the first clerk block, so record 5 after it belongs to a second
    // one that the editor does not load.
    const QString job = openClerks("R1_4:N1_8:", "RN",
                                   {"7001:1/R0001\tNA       ", "7001:2/R0002\tNB       ", "7001:4/R0004\tND       ",
                                    "0000:1/X", "7001:5/R0005\tNE       "});
    TEditClerkForm* w = openClerk();
    ASSERT_NE(w, nullptr);
    // Only the first block; numbers as read.
    EXPECT_EQ(column(w, 0), (std::vector<std::string>{"01", "02", "04"}));
    // Grid row 3 is record 4, because record 3 is missing. Writing by row number would put the
    // name in the wrong record.
    select(w, 3);
    typeInto(child<controls::TEcrNameEdit>(w, "ClkNameEdt"), QStringLiteral("DAN"));
    jobs_->File_Save();
    // The saved job still has the gap at 3, and record 5 of the second block is passed through
    // untouched.
    EXPECT_EQ(linesOf(job, "7001:"),
              (std::vector<std::string>{"7001:1/R0001\tNA       ", "7001:2/R0002\tNB       ", "7001:4/R0004\tNDAN     ",
                                        "7001:5/R0005\tNE       "}));
    // Place 3 stays empty to keep the positions equal to the record numbers. Names that were not
    // edited keep their blanks, and the clerk of the second block is not listed.
    EXPECT_EQ(orvik::jobTables().Lists.ClerkNameList.items,
              (std::vector<std::string>{"----------", "A       ", "B       ", "", "DAN"}));
}

TEST_F(ClerkTest, FlagTicksKeepBitsWithoutTextAndOnlyRealChangesCount)
{
    const QString job = openStandard();
    TEditClerkForm* w = openClerk();
    ASSERT_NE(w, nullptr);
    auto* flags = child<QListWidget>(w, "ClkFlag");
    // Tab 2 of row 1 holds 01 (bit h).
    child<QTabBar>(w, "ClerkFlag")->setCurrentIndex(1);
    // The tab bar counts from 0, FlagTab from 1.
    EXPECT_EQ(w->FlagTab(), 2);
    EXPECT_EQ(flags->item(7)->checkState(), Qt::Checked);
    // Item 1 is bit b, 40. Added to the 01 already there it gives 41, in column 5, the second flag
    // value.
    flags->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(grid(w)->CellBytes(5, 1), "41");
    EXPECT_TRUE(w->Modified());
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "7001:").at(0), "7001:1/R0007\tNANN     \tJ1250\tF80/41/");
}

TEST_F(ClerkTest, UntickableItemsKeepTheirBits)
{
    // Without the ".PAD" the items are "a." to "h." and cannot be ticked.
    const QString job = openStandard();
    // The .PAD file has to go after the job is opened, which sets ParaPath, and before the editor
    // reads its texts.
    QFile::remove(QString::fromStdString(orvik::PadPathOf(orvik::jobState().ParaPath)));
    TEditClerkForm* w = openClerk();
    ASSERT_NE(w, nullptr);
    auto* flags = child<QListWidget>(w, "ClkFlag");
    EXPECT_EQ(flags->item(0)->text(), QStringLiteral("a."));
    EXPECT_EQ(flags->item(0)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(flags->item(0)->flags() & Qt::ItemIsUserCheckable);
    // Run without any tick having changed: a is unticked but untickable, so its bit comes from the
    // old byte, 80 stays 80 and nothing counts as modified.
    w->FlagClickCheck();
    EXPECT_EQ(grid(w)->CellBytes(4, 1), "80");
    EXPECT_FALSE(w->Modified());
}

TEST_F(ClerkTest, BadInput)
{
    // No clerk lines: an empty editor that writes nothing.
    const QString job = openClerks("R1_4:N1_8:", "RN", {});
    TEditClerkForm* w = openClerk();
    ASSERT_NE(w, nullptr);
    // Only the heading row is there, and with no clerk to edit the pane is disabled, so the keys
    // typed next have no effect.
    EXPECT_EQ(grid(w)->RowCount(), 1);
    EXPECT_FALSE(child<QWidget>(w, "EditPane")->isEnabled());
    typeInto(child<controls::TEcrNameEdit>(w, "ClkNameEdt"), QStringLiteral("X"));
    EXPECT_FALSE(w->Modified());
    const std::string edf = readFile(job);
    jobs_->File_Save();
    EXPECT_EQ(readFile(job), edf);
    EXPECT_FALSE(QFile::exists(modPath(job)));
    // The first job is closed so that the second part starts without a clerk window and
    // windowCount can be 0.
    jobs_->AFile_CloseExecute();

    // A missing descriptor: error 34 and no window.
    useSample(101, [](std::string& l) {
        // The descriptor line is replaced and not removed, so the other lines of the sample keep
        // their places.
        if (l.rfind("#7001,", 0) == 0)
            l = ";";
    });
    openSampleJob(101, sampleLines(101), QStringLiteral("nodesc.edf"));
    DialogService::clearScript();
    job::TActionA* e = entry(QStringLiteral("AEdit_Clerk"));
    if (e) {
        jobs_->ExecuteEntry(e);
        EXPECT_EQ(errorBoxes(), 1);
        EXPECT_EQ(windowCount(), 0);
    }
}

TEST_F(ClerkTest, AnUnwritableModFileKeepsTheEdits)
{
    const QString job = openStandard();
    TEditClerkForm* w = openClerk();
    ASSERT_NE(w, nullptr);
    select(w, 2);
    typeInto(child<controls::TEcrNameEdit>(w, "ClkNameEdt"), QStringLiteral("BOBBY"));
    // A directory at that path makes opening the file for writing fail, whatever rights the user
    // running the test has.
    ASSERT_TRUE(QDir().mkdir(modPath(job)));  // a folder where the file goes
    DialogService::clearScript();
    // Yes asks for the save on closing. As that save fails, the window must stay open and
    // modified, or the edit would be lost.
    DialogService::queueButton(QMessageBox::Yes);
    w->CloseBtnClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(errorBoxes(), 1);
    EXPECT_EQ(windowCount(), 1);
    EXPECT_TRUE(w->Modified());
    EXPECT_EQ(grid(w)->CellBytes(2, 2), "BOBBY");
    // With the folder gone the same path can be written, and the edit still held in the grid goes
    // out on the second try.
    QDir().rmdir(modPath(job));
    w->WriteModData();
    // The kept edit, and only it: clerk 1 was never touched.
    EXPECT_EQ(linesOf(modPath(job), "7001:"), (std::vector<std::string>{"7001:2/R0012\tNBOBBY   \tJ0000\tF00/00/"}));
}

TEST_F(ClerkTest, ComboBoxesFollowTheJobLists)
{
    // Four job codes, two pay rates and four grace periods. The combo boxes beyond a field's count
    // are hidden, as PayRate3 is here.
    const QString job = openClerks("R1_4:N1_8:Y4_2:P2_2:G4_2:", "RNYPG",
                                   {"7001:1/R0001\tNA       \tY01/02/09/00/\tP01/00/\tG00/01/00/00/"});
    orvik::DataLists& lists = orvik::jobTables().Lists;
    // The lists are set after the job is open and before the editor is. The position is the number
    // stored in the clerk's field, so 01 shows COOK.
    lists.JobCodeNameList.items = {"----------", "COOK", "WAITER", "BAR"};
    lists.JobCodeNameList.made = true;
    lists.PayRateNameList.items = {"----------", "DAY"};
    lists.PayRateNameList.made = true;
    lists.GracePeriodNameList.made = false;
    TEditClerkForm* w = openClerk();
    ASSERT_NE(w, nullptr);
    auto* jc1 = child<QComboBox>(w, "JobCode1");
    auto* jc3 = child<QComboBox>(w, "JobCode3");
    EXPECT_FALSE(child<QComboBox>(w, "JobCode4")->isHidden());
    EXPECT_EQ(jc1->currentText(), QStringLiteral("COOK"));
    // The list ends at 3, so 09 selects nothing. The stored value must survive this, and the saved
    // line below still has it.
    EXPECT_EQ(jc3->currentIndex(), -1);  // 9 is beyond the list
    EXPECT_TRUE(child<QComboBox>(w, "PayRate3")->isHidden());
    EXPECT_EQ(child<QComboBox>(w, "GraceP1")->count(), 0);  // list not made
    jc1->setCurrentIndex(3);
    // Choosing writes the list position as plain 3, without a leading zero. The saved line takes
    // it as it is, while the three values beside it keep their two digits.
    EXPECT_EQ(column(w, 3), (std::vector<std::string>{"3"}));
    lists.JobCodeNameList.items.push_back("CHEF");
    // Loading the row again also refills the boxes from the job lists, so the entry added while
    // the window is open appears as the fifth.
    w->SetDataEdt(1);
    EXPECT_EQ(jc1->count(), 5);
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "7001:"), (std::vector<std::string>{"7001:1/R0001\tNA       \tY3/02/09/00/\tP01/00/\tG00/01/00/00/"}));
}

TEST_F(ClerkTest, SearchButtonOpensTheMainWindowsFindDialog)
{
    openStandard();
    int finds = 0;
    auto* find = new QAction(win_);
    // The button reaches the action by this object name under the main window, so the name has to
    // match exactly.
    find->setObjectName(QStringLiteral("ASearch_FindNew"));
    QObject::connect(find, &QAction::triggered, [&finds] { ++finds; });
    TEditClerkForm* w = openClerk();
    ASSERT_NE(w, nullptr);
    child<QToolButton>(w, "SearchBtn")->click();
    EXPECT_EQ(finds, 1);
    EXPECT_EQ(child<QToolButton>(w, "SearchBtn")->text(), QStringLiteral("Search"));
}

}  // namespace
