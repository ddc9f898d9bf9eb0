// The rate and amount tables and the table plan on copies of the samples.
#include "editorsfixture.h"

#include "app/core/jobtables.h"
#include "common/codepage.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/tables/rateform.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QTest>

using common::ui::DialogService;
using namespace edtest;

namespace {

// Most tests here follow one path: change the sample's lines with replaced, open the job, open a
// window with openRate, pick a row with select, type into an edit and compare what WriteModData
// leaves in job.mod.
class RateTest : public EditorsFixture {
protected:
    // The sample's lines with the block of prefix replaced (dropped when empty).
    static std::vector<std::string> replaced(int model, const std::string& prefix, const std::vector<std::string>& block)
    {
        std::vector<std::string> out;
        bool placed = false;
        for (const std::string& l : sampleLines(model)) {
            if (l.rfind(prefix, 0) == 0) {
                // The block goes in where the first matching line stood, which keeps the records
                // in their place within the job. If no line has the prefix, the block is not added
                // at all.
                if (!placed)
                    out.insert(out.end(), block.begin(), block.end());
                placed = true;
                continue;
            }
            out.push_back(l);
        }
        return out;
    }
    // A window of another class gives null just as a missing one does, so every caller asserts
    // before using the result.
    editors::TEditRateForm* openRate(const char* templ)
    {
        return qobject_cast<editors::TEditRateForm*>(open(QString::fromLatin1(templ)));
    }
    // The old text is selected first, so the keys replace it. Sending real key events lets the
    // edit's limits and filters act after each character, which setting the text would not show in
    // the same way.
    void type(QWidget* w, const QString& keys)
    {
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->selectAll();
        QTest::keyClicks(w, keys);
    }
    // A failed assertion leaves only this helper and not the test that called it, so a caller goes
    // on with the wrong row and further failures may follow from the first.
    void select(editors::TEditRateForm* w, int row)
    {
        w->Grid()->FocusCell(1, row);
        ASSERT_EQ(w->CurRow(), row);
    }
    QString mod() const { return path(QStringLiteral("job.mod")); }
};

TEST_F(RateTest, WithoutItsLinesTheInitialDataFillsTheTableAndYesMergesThem)
{
    // With all 0502 lines gone the window fills its eight rows from the model's initial data.
    // Those rows are not in the job yet, so the window counts as modified before anything is
    // typed.
    const QString job = openSampleJob(101, replaced(101, "0502:", {}));
    editors::TEditRateForm* w = openRate("AEdit_MedaAmount");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), QStringLiteral("EditRateForm"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Preset Tender Amount / Media Amount"));
    EXPECT_EQ(w->Grid()->ColCount(), 2);
    EXPECT_EQ(w->Grid()->Cells(0, 0), QStringLiteral("No."));
    EXPECT_EQ(w->Grid()->Cells(1, 0), QStringLiteral("Value "));
    EXPECT_EQ(w->DataRowCount(), 8);
    EXPECT_EQ(w->Grid()->Cells(1, 1), QStringLiteral("0.00"));
    EXPECT_TRUE(child<controls::TVornNumericEdit>(w, "NameEdt")->isVisibleTo(w));
    EXPECT_FALSE(child<controls::TEcrNameEdit>(w, "RnameEdt")->isVisibleTo(w));
    EXPECT_TRUE(w->Modified());

    // The answer has to be queued before the close, because the question is asked during that
    // call.
    DialogService::queueButton(QMessageBox::Yes);
    w->CloseBtnClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(DialogService::requests().back().text, QStringLiteral("Save changes to \"job.edf\" ?"));
    EXPECT_EQ(windowCount(), 0);
    std::vector<std::string> init;
    for (const std::string& l : sampleLines(101))
        if (l.rfind("0502:", 0) == 0)
            init.push_back(l);
    // The initial data is expected to equal the lines that were taken out of the sample. The count
    // guards the comparison below, which would also hold between two empty lists.
    ASSERT_EQ(init.size(), 8u);
    // Answering Yes brings the lines into the job file itself, so job.edf is read here and not
    // job.mod.
    EXPECT_EQ(linesOf(job, "0502:"), init);
    EXPECT_EQ(errorBoxes(), 0);
}

TEST_F(RateTest, AnEditedRowIsWrittenUnderItsOwnNumberWhateverTheSort)
{
    openSampleJob(101, replaced(101, "0502:", {"0502:1/00000100", "0502:2/00000200", "0502:4/00000400"}));
    editors::TEditRateForm* w = openRate("AEdit_MedaAmount");
    ASSERT_NE(w, nullptr);
    // The window takes its decimals from the job's tables. The second check pins them to 2, since
    // the texts 1.00 and 12.50 below depend on it.
    ASSERT_EQ(w->ValueDecimals(), orvik::jobTables().Decimals[0].Decimals);
    ASSERT_EQ(w->ValueDecimals(), 2);
    EXPECT_EQ(w->ValueDigits(), 8);
    EXPECT_FALSE(w->Modified());
    // Writing an unmodified window must not even create the file.
    w->WriteModData();
    EXPECT_FALSE(QFile::exists(mod()));

    // Sorted downwards by the number: record 4 first, record 1 last.
    w->Grid()->SortByColumn(0, false);
    ASSERT_EQ(w->Grid()->Cells(0, 3), QStringLiteral("1"));
    // Before the sort, row 3 was record 4; now it is record 1. An edit that used the row as its
    // number would end up in 0502:3, a record the job does not have.
    select(w, 3);
    auto* value = child<controls::TVornNumericEdit>(w, "NameEdt");
    EXPECT_EQ(value->text(), QStringLiteral("1.00"));
    type(value, QStringLiteral("12.50"));
    EXPECT_EQ(w->Grid()->Cells(1, 3), QStringLiteral("12.50"));
    EXPECT_EQ(child<QLabel>(w, "TilNameLb")->text(), QStringLiteral("12.50"));
    EXPECT_TRUE(w->Modified());
    w->WriteModData();
    // Record 1 alone, under its number; records 2 and 4 untouched are not written.
    EXPECT_EQ(linesOf(mod(), ""), std::vector<std::string>{"0502:1/00001250"});
}

TEST_F(RateTest, RowNumbersTakeTheDigitsOfTheRecordCount)
{
    for (const int count : {99, 100, 1000}) {
        SCOPED_TRACE(count);
        useSample(101, [count](std::string& line) {
            // Only the record count in the model's line changes. The job keeps two records in each
            // pass, so the width of the numbers cannot come from the rows present.
            if (line.rfind("#0502,", 0) == 0)
                line = "#0502,3712,0,4," + std::to_string(count) + ",L8_99:";
        });
        openSampleJob(101, replaced(101, "0502:", {"0502:1/00000100", "0502:2/00000200"}));
        editors::TEditRateForm* w = openRate("AEdit_MedaAmount");
        ASSERT_NE(w, nullptr);
        // The width is the number of digits in the count: 99 gives 01, 100 gives 001 and 1000
        // gives 0001.
        const QString expected = QString::number(1).rightJustified(int(std::to_string(count).size()), QLatin1Char('0'));
        EXPECT_EQ(w->Grid()->Cells(0, 1), expected);
        EXPECT_EQ(child<QLabel>(w, "TilNoLb")->text(), expected);
        // The job is closed so that the next pass opens it anew with the changed model line.
        jobs_->AFile_CloseExecute();
    }
}

// The order number and the pay rates are records of the large-register models.
TEST_F(RateTest, TheOrderNumberStopsAt255)
{
    openSampleJob(203, replaced(203, "0309:", {"0309:1/0007"}));
    editors::TEditRateForm* w = openRate("AEdit_OrderNum");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Max Order Number"));
    select(w, 1);
    auto* value = child<controls::TVornNumericEdit>(w, "NameEdt");
    // This value has no decimals, and the leading zeros of 0007 are not shown.
    EXPECT_EQ(value->text(), QStringLiteral("7"));
    // 3 and 30 are within the range; the last 0 would make 300, and the edit puts in 255. The line
    // then gets its four digits back as 0255.
    type(value, QStringLiteral("300"));
    EXPECT_EQ(value->text(), QStringLiteral("255"));
    EXPECT_EQ(w->Grid()->Cells(1, 1), QStringLiteral("255"));
    w->WriteModData();
    EXPECT_EQ(linesOf(mod(), ""), std::vector<std::string>{"0309:1/0255"});
}

TEST_F(RateTest, AValueThatIsNoNumberLeavesTheWindowUsableAndItsLineAsRead)
{
    // The second line is neither a number nor of the usual length. It has to be shown as it
    // stands, without an error box, since the other rows must stay editable.
    openSampleJob(101, replaced(101, "0503:", {"0503:1/00000100", "0503:2/12A4", "0503:3/00000300"}));
    editors::TEditRateForm* w = openRate("AEdit_PlusAmount");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(errorBoxes(), 0);
    EXPECT_EQ(w->Grid()->Cells(1, 2), QStringLiteral("12A4"));
    select(w, 2);
    auto* value = child<controls::TVornNumericEdit>(w, "NameEdt");
    EXPECT_FALSE(value->ValueValid());
    // Loading the bad value must not leave the updating state switched on, even though the text
    // could not be taken as a number.
    EXPECT_FALSE(w->Updating());
    // Another row is edited; the bad line stays in the job as it was read.
    select(w, 3);
    // A typed 4 means 4.00, so the line gets 00000400. Record 2 must be missing from the output,
    // as writing it would turn a text that was only displayed into changed data.
    type(value, QStringLiteral("4"));
    EXPECT_TRUE(w->Modified());
    w->WriteModData();
    EXPECT_EQ(linesOf(mod(), ""), std::vector<std::string>{"0503:3/00000400"});
    // Once its value is typed, it is written as a number.
    select(w, 2);
    EXPECT_EQ(value->text(), QStringLiteral("12A4"));
    type(value, QStringLiteral("2"));
    ASSERT_TRUE(value->ValueValid());
    EXPECT_TRUE(w->Modified());
    // The expected line is built from what the edit shows after the typing, so this part does not
    // fix how the edit formats a single 2.
    const std::string typed = common::EncodeText(value->text());
    EXPECT_EQ(w->Grid()->CellBytes(1, 2), typed);
    w->WriteModData();
    std::string digits = orvik::FormatDecimalText(typed, 0);   // the digits without the separator
    // Fills the digits up to eight on the left; a text of 2.00 would give 200 and then 00000200.
    // The digits must not be longer than eight, because the subtraction is unsigned and would wrap
    // round.
    digits.insert(0, 8 - digits.size(), '0');
    EXPECT_EQ(linesOf(mod(), "0503:2/"), std::vector<std::string>{"0503:2/" + digits});
}

TEST_F(RateTest, PayRateNamesAreFilteredAndReachTheJobsList)
{
    // Both names are stored filled to 16 characters, which is also the edit's maximum length. The
    // value 00000975 is shown as 9.75.
    openSampleJob(203, replaced(203, "0611:", {"0611:1/NPAY 1           \tL00000975",
                                               "0611:2/NNIGHT           \tL00001200"}));
    editors::TEditRateForm* w = openRate("AEdit_PayRateTable");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Pay Rate Table"));
    ASSERT_EQ(w->Grid()->ColCount(), 3);
    EXPECT_EQ(w->Grid()->Cells(1, 0), QStringLiteral("Name"));
    EXPECT_EQ(w->Grid()->Cells(2, 1), QStringLiteral("9.75"));
    auto* name = child<controls::TEcrNameEdit>(w, "RnameEdt");
    ASSERT_TRUE(name->isVisibleTo(w));
    EXPECT_EQ(name->MaxLength(), 16);

    select(w, 1);
    DialogService::clearScript();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("DAY"));
    EXPECT_EQ(w->Grid()->Cells(1, 1), QStringLiteral("DAY"));
    EXPECT_EQ(DialogService::beeps(), 0);
    // A character the register lacks: a beep, the cell stays.
    QTest::keyClicks(name, QString(QChar(0x00A4)));
    EXPECT_EQ(DialogService::beeps(), 1);
    EXPECT_EQ(w->Grid()->Cells(1, 1), QStringLiteral("DAY"));

    w->WriteModData();
    // The renamed rate in the width the job keeps its names; rate 2 untouched is not written.
    EXPECT_EQ(linesOf(mod(), ""), std::vector<std::string>{"0611:1/NDAY             \tL00000975"});
    const orvik::NamedList& list = orvik::jobTables().Lists.PayRateNameList;
    // The list and the written line differ on purpose: the edited name stands here without
    // filling, although its line has all 16 characters, and the untouched name keeps its spaces.
    EXPECT_EQ(list.items, (std::vector<std::string>{"----------", "DAY", "NIGHT           "}));
}

namespace {

// The table plan is one flat list with 77 tables for each location. Location index and table
// number lead to a record by index * 77 + table, so the last of eight locations ends at 7 * 77 +
// 77 = 616.
class TablePlanTest : public RateTest {
protected:
    editors::TEditRateForm* openPlan() { return openRate("AEdit_TablePlan"); }
    // Types into one of the three table-plan edits on the row.
    void edit(editors::TEditRateForm* w, int row, const char* name, const QString& keys)
    {
        // The row is the position in the grid as it is sorted now, not the table number; after a
        // sort the two differ.
        select(w, row);
        type(child<controls::TVornNumericEdit>(w, name), keys);
    }
    void chooseLocation(editors::TEditRateForm* w, int index)
    {
        auto* box = child<QComboBox>(w, "TPlanLocCb");
        box->setCurrentIndex(index);
        // Qt sends the activated signal for a user's choice only, so the handler is called here
        // directly once the index is set.
        w->TPlanLocCbChange();
    }
    // The written lines that differ from "T0 S0 G0", and the count of all.
    static std::vector<std::string> changed(const std::vector<std::string>& lines)
    {
        std::vector<std::string> out;
        // The text after the slash is compared, so the record number plays no part. In a line
        // without a slash, find gives npos, adding 1 wraps to 0 and the whole line is compared.
        for (const std::string& l : lines)
            if (l.substr(l.find('/') + 1) != orvik::kPlanEmpty)
                out.push_back(l);
        return out;
    }
};

}  // namespace

TEST_F(TablePlanTest, AnEditInOneLocationIsWrittenWithAllLinesAfterSwitching)
{
    openSampleJob(203, sampleLines(203));
    editors::TEditRateForm* w = openPlan();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Table Plan"));
    EXPECT_EQ(child<QLabel>(w, "Namelb")->text(), QStringLiteral("Location"));
    EXPECT_FALSE(child<controls::TVornNumericEdit>(w, "NameEdt")->isVisibleTo(w));
    EXPECT_TRUE(child<QComboBox>(w, "TPlanLocCb")->isVisibleTo(w));
    EXPECT_EQ(w->Grid()->Cells(1, 0), QStringLiteral("TABLE PLAN"));
    EXPECT_EQ(w->Grid()->Cells(2, 0), QStringLiteral("SEAT PER TABLE"));
    EXPECT_EQ(w->Grid()->Cells(3, 0), QStringLiteral("GROUP"));
    // Twenty location names: eight locations have lines.
    auto* box = child<QComboBox>(w, "TPlanLocCb");
    ASSERT_EQ(box->count(), 8);
    EXPECT_EQ(box->itemText(1), QStringLiteral("LOCATION 2"));
    EXPECT_EQ(w->DataRowCount(), 77);
    // The number has three digits although a location shows 77 rows.
    EXPECT_EQ(w->Grid()->Cells(0, 5), QStringLiteral("005"));
    EXPECT_EQ(child<QLabel>(w, "TilNameLb")->text(), QStringLiteral("Table Plan 001"));

    chooseLocation(w, 1);
    edit(w, 5, "TPlanStEdt", QStringLiteral("4"));
    EXPECT_EQ(w->Grid()->Cells(2, 5), QStringLiteral("4"));
    EXPECT_TRUE(w->Modified());
    chooseLocation(w, 4);
    // Row 5 of another location must show its own 0. The 4 typed before belongs to location index
    // 1, and the window has to remember both the value and that it was modified.
    EXPECT_EQ(w->Grid()->Cells(2, 5), QStringLiteral("0"));
    EXPECT_TRUE(w->Modified());
    chooseLocation(w, 1);
    EXPECT_EQ(w->Grid()->Cells(2, 5), QStringLiteral("4"));
    chooseLocation(w, 4);

    // The edit of location 2 survives the switches; the job holds every
    // other line already, so it is the one line written.
    w->WriteModData();
    // Location index 1 and table 5 give record 1 * 77 + 5 = 82. Tables keep their numbers within
    // the location on screen, but the job counts through all of them.
    EXPECT_EQ(linesOf(mod(), ""), std::vector<std::string>{"0612:82/T0\tS4\tG0"});
}

TEST_F(TablePlanTest, GroupStopsAt31AndAnEditAfterASortFindsItsTable)
{
    openSampleJob(203, sampleLines(203));
    editors::TEditRateForm* w = openPlan();
    ASSERT_NE(w, nullptr);
    chooseLocation(w, 2);
    // 4 is allowed, and the following 0 would make 40, so the edit stops at 31.
    edit(w, 1, "TPlanGpEdt", QStringLiteral("40"));
    EXPECT_EQ(child<controls::TVornNumericEdit>(w, "TPlanGpEdt")->text(), QStringLiteral("31"));
    EXPECT_EQ(w->Grid()->Cells(3, 1), QStringLiteral("31"));

    // Sorted downwards: the first row is table 77.
    w->Grid()->SortByColumn(0, false);
    ASSERT_EQ(w->Grid()->Cells(0, 1), QStringLiteral("077"));
    edit(w, 1, "TPlanTblEdt", QStringLiteral("12"));
    // The list counts from 0: table 77 of location index 2 is entry 2 * 77 + 76 = 230, written as
    // record 231. Table 1 is entry 154 and record 155. Row 1 was used for both edits, with the
    // sort between them.
    EXPECT_EQ(w->TablePlanList()[2 * 77 + 76], "T12\tS0\tG0");
    EXPECT_EQ(w->TablePlanList()[2 * 77 + 0], "T0\tS0\tG31");

    w->WriteModData();
    EXPECT_EQ(changed(linesOf(mod(), "")),
              (std::vector<std::string>{"0612:155/T0\tS0\tG31", "0612:231/T12\tS0\tG0"}));
}

TEST_F(TablePlanTest, ACutFileAndMissingLocationsStillGiveAllLines)
{
    // No location lines: location 1 is shown and edited.
    std::vector<std::string> lines = replaced(203, "0416:", {});
    const QString job = openSampleJob(203, lines);
    // The file loses its last 16 table-plan lines after the job opened.
    std::erase_if(lines, [](const std::string& l) {
        // The prefix 0612: is five characters long, and atoi stops at the slash, so this compares
        // the record number alone. Numbers 601 to 616 are removed.
        return l.rfind("0612:", 0) == 0 && std::atoi(l.c_str() + 5) > 600;
    });
    // The file is rewritten while the job is open, so the window meets a file that is shorter than
    // the plan it has to show.
    writeEdf(QStringLiteral("job.edf"), lines, 203);
    ASSERT_EQ(linesOf(job, "0612:").size(), 600u);

    editors::TEditRateForm* w = openPlan();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(child<QComboBox>(w, "TPlanLocCb")->count(), 0);
    // With no location names the box is empty, yet the location must stay at 0 and not turn into
    // an invalid index, so that an edit of table 3 is record 3.
    EXPECT_EQ(w->Location(), 0);
    EXPECT_EQ(w->DataRowCount(), 77);
    // The list keeps its full length of 8 * 77 entries whatever the file holds; the entries
    // missing from the file count as empty ones.
    ASSERT_EQ(w->TablePlanList().size(), 616u);
    edit(w, 3, "TPlanTblEdt", QStringLiteral("7"));
    w->WriteModData();
    // The edited line, and the 16 lines the cut file lacks as the window shows them.
    const std::vector<std::string> written = linesOf(mod(), "");
    ASSERT_EQ(written.size(), 17u);
    EXPECT_EQ(written[0], "0612:3/T7\tS0\tG0");
    EXPECT_EQ(written[1], "0612:601/T0\tS0\tG0");
    EXPECT_EQ(written[16], "0612:616/T0\tS0\tG0");
    // A second edit writes that line alone: the job holds all lines now.
    edit(w, 4, "TPlanTblEdt", QStringLiteral("8"));
    w->WriteModData();
    const std::vector<std::string> again = linesOf(mod(), "");
    // The file still has the 17 lines of the first write, and the new one is added behind them.
    // That is why record 4 stands last, after record 616.
    ASSERT_EQ(again.size(), 18u);
    EXPECT_EQ(again.back(), "0612:4/T8\tS0\tG0");
}

TEST_F(RateTest, EveryRateWindowOpensOnTheSamplesWithItsValueColumn)
{
    for (const int model : {101, 203}) {
        SCOPED_TRACE(model);
        openSampleJob(model, sampleLines(model));
        int opened = 0;
        for (const editors::RateTableRow& row : editors::RateTableRows()) {
            // Record 612 is the table plan, whose lines have T, S and G but no L column to check.
            // Rows without a menu entry are tables that the opened model does not offer.
            if (row.Record == 612 || !entry(QString::fromLatin1(row.Action)))
                continue;
            // 203 edits its 603 in the look-up family's window.
            if (row.Record == 603 && model == 203)
                continue;
            SCOPED_TRACE(row.ClassName);
            editors::TEditRateForm* w = openRate(row.Action);
            ASSERT_NE(w, nullptr);
            ++opened;
            // The value column is looked up by its letter because its place varies: it is column 1
            // in the amount tables and column 2 where a name comes first.
            EXPECT_EQ(w->Grid()->Cells(w->Table().ColumnOf('L'), 0), QStringLiteral("Value "));
            EXPECT_GT(w->DataRowCount(), 0);
            // The samples hold the lines of these tables, so opening must change nothing, and the
            // close below needs no answer to a question.
            EXPECT_FALSE(w->Modified());
            EXPECT_EQ(errorBoxes(), 0);
            w->CloseBtnClick();
            QCoreApplication::processEvents();
        }
        // Without this lower limit the loop would also pass if nearly every row were skipped.
        EXPECT_GE(opened, 18);
        jobs_->AFile_CloseExecute();
    }
}

}  // namespace
