// The look-up table family: the record codec and the window on sample copies.
#include "editorsfixture.h"

#include "app/core/charconv.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/lookuprecord.h"
#include "common/filelayer.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/tables/lookupform.h"

#include <QListWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <csignal>
#include <sys/resource.h>

#include <map>

using common::ui::DialogService;
using editors::TEditLookUpForm;
using namespace edtest;

namespace {

// Turns a field description such as "N16_16:F2_2:" and the order of the letters into the layout
// that the codec works with. A field that is described but missing from the order gets no column.
orvik::LookUpLayout layoutOf(int record, const std::string& layout, const std::string& order)
{
    std::vector<orvik::ParaField> items;
    orvik::ParseFieldLayout(layout, items);
    return orvik::LookUpLayout::Make(record, items, order);
}

}  // namespace

TEST(LookUpRecord, LinesReadAndWrittenBack)
{
    const orvik::CharMaps chars;
    orvik::LookUpNumbers numbers;
    struct Case {
        const char* name;
        int record;
        std::string layout, order, data;
        std::vector<std::string> cells;   // cells 1..
        std::string written;
    } cases[] = {
        {"name with a slash", 7004, "N16_16:F2_2:B3_10:", "NFB", "NA/B\tF80/01/\tB12/0/7/",
         {"A/B", "80", "01", "12", "0", "7"}, "NA/B\tF80/01/\tB12/0/7/"},
        {"combo ? shown as x", 7008, "N12_12:U2_6:", "NU", "NSET\tU12?\?/5/", {"SET", "12xx", "5"}, "NSET\tU12?\?/5/"},
        {"extra values dropped", 7008, "N12_12:U2_6:", "NU", "NSET\tU1/2/3/4/", {"SET", "1", "2"}, "NSET\tU1/2/"},
        {"field missing from 1105 kept", 7004, "N16_16:F1_2:B2_10:", "NB", "NX\tF80/\tB3/4/", {"X", "3", "4"},
         "NX\tF80/\tB3/4/"},
        {"unhandled letter kept", 7009, "N12_12:Z1_4:F3_2:", "NZF", "NDEST\tZ1234\tF01/02/03/", {"DEST", "01", "02", "03"},
         "NDEST\tZ1234\tF01/02/03/"},
        {"lower-case tag skipped", 7009, "N12_12:F1_2:", "NF", "NA\tx99\tF01/", {"A", "01"}, "NA\tF01/"},
        {"discount: Count columns, the first written", 8010, "N12_12:D3_5:", "ND", "NC\tD015", {"C", "0.15", "", ""},
         "NC\tD015"},
        {"percentage rate", 603, "N12_12:L5_6:F2_2:", "NLF", "NP\tL000550\tF00/00/", {"P", "5.50", "00", "00"},
         "NP\tL000550\tF00/00/"},
    };
    for (const Case& c : cases) {
        const orvik::LookUpLayout layout = layoutOf(c.record, c.layout, c.order);
        const orvik::LookUpRow row = orvik::ReadLookUpData(layout, c.data, numbers, chars);
        // Cell 0 is left out, so the expected lists start with the first column.
        EXPECT_EQ(std::vector<std::string>(row.Cells.begin() + 1, row.Cells.end()), c.cells) << c.name;
        // The row is written without an edit. Parts that have no cell, such as the Z field or the
        // B field missing from the order, must therefore have been carried along in the row from
        // reading.
        EXPECT_EQ(orvik::WriteLookUpData(layout, row, numbers, chars), c.written) << c.name;
    }
}

TEST(LookUpRecord, AmountsAndNewRows)
{
    const orvik::CharMaps chars;
    orvik::LookUpNumbers numbers;
    // A discount cell with a blank, the separator and 50; Count 5 gives four digits.
    EXPECT_EQ(orvik::LookUpDigits(" 1.50", 4, '.'), "0150");
    EXPECT_EQ(orvik::LookUpDigits("123456", 4, '.'), "123456");  // never cut
    // The percentage rate is capped at 100.
    orvik::LookUpLayout rate = layoutOf(603, "L5_6:", "L");
    orvik::LookUpRow row = orvik::ReadLookUpData(rate, "L000000", numbers, chars);
    // Unlimited, 250.00 would be written as 025000. The cap of 100.00 gives 010000.
    row.Cells[1] = "250.00";
    EXPECT_EQ(orvik::WriteLookUpData(rate, row, numbers, chars), "L010000");
    // Price decimals 3: the discount keeps them.
    numbers.DiscountDecimals = 3;
    orvik::LookUpLayout disc = layoutOf(8010, "D5_5:", "D");
    row = orvik::ReadLookUpData(disc, "D1500", numbers, chars);
    EXPECT_EQ(row.Cells[1], "1.500");
    EXPECT_EQ(orvik::WriteLookUpData(disc, row, numbers, chars), "D1500");
    // A new row: zeros, "00" flags, and zeros for a handled field without a column.
    orvik::LookUpLayout look = layoutOf(7004, "N16_16:F2_2:B3_10:", "NF");
    row = orvik::NewLookUpRow(look);
    row.Cells[1] = "Lookup Key  1";
    EXPECT_EQ(orvik::WriteLookUpData(look, row, numbers, chars), "NLookup Key  1\tF00/00/\tB0/0/0/");
}

namespace {

// Each test fits the parameter lines of a sample to the fields it needs, opens a job with known
// records and works the look-up window through its grid, editors and buttons. Results are mostly
// checked in the saved file and not just on the screen.
class LookUpTest : public EditorsFixture {
protected:
    // Puts the given records where the first line with the prefix stood and drops the others, so
    // that they keep their place in the job. An empty list simply removes the records.
    static std::vector<std::string> withLines(int model, const std::string& prefix, const std::vector<std::string>& lines)
    {
        std::vector<std::string> out;
        bool placed = false;
        for (const std::string& l : sampleLines(model)) {
            if (l.rfind(prefix, 0) == 0) {
                if (!placed)
                    out.insert(out.end(), lines.begin(), lines.end());
                placed = true;
                continue;
            }
            out.push_back(l);
        }
        // A sample without such lines gets the new ones at its end.
        if (!placed)
            out.insert(out.end(), lines.begin(), lines.end());
        return out;
    }
    void useSampleWith(int model, std::map<std::string, std::string> lines)
    {
        // The map is captured by value so that the edit function owns its keys and texts. A value
        // may contain a line break and so bring in a further parameter line.
        useSample(model, [lines](std::string& l) {
            for (const auto& [key, value] : lines)
                if (l.rfind(key, 0) == 0)
                    l = value.empty() ? ";" : value;
        });
    }
    TEditLookUpForm* openTable(const char* templ) { return qobject_cast<TEditLookUpForm*>(open(QString::fromLatin1(templ))); }
    controls::TStringGridEx* grid(TEditLookUpForm* w) { return child<controls::TStringGridEx>(w, "DataGrid"); }
    std::vector<std::string> column(TEditLookUpForm* w, int col)
    {
        std::vector<std::string> out;
        // Starts at 1 because row 0 holds the headings. The rows come in the order shown, which
        // after a sort is not the order of the numbers.
        for (int r = 1; r < grid(w)->RowCount(); ++r)
            out.push_back(grid(w)->CellBytes(col, r));
        return out;
    }
    void select(TEditLookUpForm* w, int col, int row)
    {
        // Focus first, then the handler, which works on the current row.
        grid(w)->FocusCell(col, row);
        grid(w)->OnClick();
    }
    void click(TEditLookUpForm* w, const char* button) { child<QToolButton>(w, button)->click(); }
};

TEST_F(LookUpTest, AddOnAnEmptyTableAndTheLimit)
{
    // The line added behind %1105 ends in 2, the number of rows at which the last add of this test
    // is refused.
    useSampleWith(101, {{"#7004,", "#7004,0,0,40,20,N16_16:F2_2:B10_6:"}, {"%1105,", "%1105,NFB\r\n%1204,0,2"}});
    const QString job = openSampleJob(101, withLines(101, "7004:", {}));
    TEditLookUpForm* w = openTable("AEdit_Lookup");
    ASSERT_NE(w, nullptr);
    // Without a row there is nothing to edit, so the grid stays disabled until the first add.
    EXPECT_FALSE(grid(w)->isEnabled());
    click(w, "AddBtn2");
    EXPECT_TRUE(grid(w)->isEnabled());
    EXPECT_EQ(column(w, 0), (std::vector<std::string>{"01"}));
    jobs_->File_Save();
    // The new row is complete at once: two flag bytes and ten zero codes, as F2 and B10 ask for.
    EXPECT_EQ(linesOf(job, "7004:"),
              (std::vector<std::string>{"7004:1/NLookup Key  1\tF00/00/\tB0/0/0/0/0/0/0/0/0/0/"}));
    click(w, "AddBtn2");
    // Cleared before the refused add, so that the one error box counted below can only come from
    // the steps after this.
    DialogService::clearScript();
    // Sorted by the name heading first: the limit still counts the highest number.
    grid(w)->SortByColumn(1, false);
    click(w, "AddBtn2");
    EXPECT_EQ(errorBoxes(), 1);
    EXPECT_EQ(int(column(w, 0).size()), 2);
}

TEST_F(LookUpTest, RowsKeepTheirNumbersThroughASortAndListsAreReplaced)
{
    useSampleWith(101, {{"#7004,", "#7004,0,0,40,20,N16_16:F2_2:B2_10:"}, {"%1105,", "%1105,NFB\r\n%1204,0,20"}});
    // The numbers have gaps and the names are out of order, so that row, number and name position
    // cannot be mistaken for one another.
    const QString job = openSampleJob(101, withLines(101, "7004:", {"7004:2/NBBB\tF00/00/\tB1/2/",
                                                                    "7004:5/NAAA\tF80/00/\tB3/4/",
                                                                    "7004:9/NCCC\tF00/01/\tB5/6/"}));
    TEditLookUpForm* w = openTable("AEdit_Lookup");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(column(w, 0), (std::vector<std::string>{"02", "05", "09"}));
    // After the sort AAA, number 5, stands in row 1. The edit below must reach record 5 and not
    // the first record of the file.
    grid(w)->SortByColumn(1, true);
    w->SetDataEdt(w->CurRow());
    select(w, 1, 1);
    auto* name = child<controls::TEcrNameEdit>(w, "NameEdt");
    EXPECT_EQ(name->Bytes(), "AAA");
    name->setFocus();
    // The cursor is set to the end so that the typed letter is appended, giving AAAA.
    name->end(false);
    QTest::keyClicks(name, QStringLiteral("A"));
    click(w, "AddBtn2");
    // The highest number, 9, plus one. Counting the rows would give 4.
    EXPECT_EQ(column(w, 0).back(), "10");
    jobs_->File_Save();
    // The file is in the order of the numbers, whatever the grid shows. Only record 5 and the new
    // one differ from what was opened.
    EXPECT_EQ(linesOf(job, "7004:"), (std::vector<std::string>{"7004:2/NBBB\tF00/00/\tB1/2/", "7004:5/NAAAA\tF80/00/\tB3/4/",
                                                                "7004:9/NCCC\tF00/01/\tB5/6/",
                                                                "7004:10/NLookup Key 10\tF00/00/\tB0/0/"}));
    // The name list has a no-choice line in front and the flag list has none, so the name at
    // position n belongs to the flags at n - 1. AAAA at 2 goes with "F80/00/" at 1.
    EXPECT_EQ(orvik::jobTables().Lists.LookUpPluNameList.items,
              (std::vector<std::string>{"----------", "BBB", "AAAA", "CCC", "Lookup Key 10"}));
    EXPECT_EQ(orvik::jobTables().Lists.LookUpPluFlagList.items,
              (std::vector<std::string>{"F00/00/", "F80/00/", "F00/01/", "F00/00/"}));
}

TEST_F(LookUpTest, FlagTextsFromTheParameterFileAndPlainBitsWithout)
{
    useSampleWith(101, {{"#7004,", "#7004,0,0,40,20,N16_16:F2_2:"}, {"%1105,", "%1105,NF"}});
    // A nine-line group per tab in the text file: a title and eight flag lines.
    const QString pad = path(QStringLiteral("para/S101.PAD"));
    std::string text;
    common::ReadFileBytes(pad, text);
    // In place of the sample's own section.
    if (const size_t own = text.find("#220\r\n"); own != std::string::npos)
        text.erase(own, text.find("#000\r\n", own) + 6 - own);
    text.append("#220\r\nLook-up flags 1\r\na,Single\r\nb,Multiple\r\n-\r\n-\r\n-\r\n-\r\n-\r\nh,Last\r\n"
                   "Look-up flags 2\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\n#000\r\n");
    // The texts must be in the file before the job is opened and the window built.
    ASSERT_TRUE(common::ReplaceFileAtomic(pad, text));
    const QString job = openSampleJob(101, withLines(101, "7004:", {"7004:1/NA\tFFF/00/"}));
    TEditLookUpForm* w = openTable("AEdit_Lookup");
    ASSERT_NE(w, nullptr);
    auto* flags = child<QListWidget>(w, "ClkFlag");
    // Loads the first flag byte, FF, into the eight items. Item 0 stands for the bit 80 and item 7
    // for the bit 01.
    w->DispFlagData(1);
    EXPECT_EQ(flags->item(0)->text(), QStringLiteral("a,Single"));
    EXPECT_EQ(flags->item(2)->text(), QStringLiteral("-."));
    EXPECT_EQ(flags->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(flags->item(2)->checkState(), Qt::Unchecked);  // no text: shown unchecked
    EXPECT_EQ(w->LoadedFlagTab(), 1);
    // A click writes the byte from the items: those without text count as clear.
    flags->item(1)->setCheckState(Qt::Unchecked);
    // Items 0 and 7 are left checked, so the byte is 80 + 01 = 81 in hex. The bits of the items
    // without text, set in the FF that was read, are gone after this edit.
    EXPECT_EQ(grid(w)->CellBytes(2, 1), "81");
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "7004:"), (std::vector<std::string>{"7004:1/NA\tF81/00/"}));
    // The first job is closed before the sample is changed to another model.
    jobs_->AFile_CloseExecute();

    // The condiment group has no text section: its items are plain bits.
    useSampleWith(203, {{"#8010,", "#8010,0,0,40,20,N12_12:F1_2:"}, {"%1105,", "%1105,NF"}});
    const QString other = openSampleJob(203, withLines(203, "8010:", {"8010:1/NC\tF01/"}), QStringLiteral("c.edf"));
    w = openTable("AEdit_Condiment");
    ASSERT_NE(w, nullptr);
    // The list is looked up again because it belongs to the new window.
    flags = child<QListWidget>(w, "ClkFlag");
    w->DispFlagData(1);
    EXPECT_EQ(flags->item(7)->checkState(), Qt::Checked);
    // Adds the bit 80 to the 01 that was read, which gives the 81 expected in the file.
    flags->item(0)->setCheckState(Qt::Checked);
    jobs_->File_Save();
    EXPECT_EQ(linesOf(other, "8010:"), (std::vector<std::string>{"8010:1/NC\tF81/"}));
}

TEST_F(LookUpTest, DeletingTheTableRemovesItsLinesFromTheJob)
{
    useSampleWith(101, {{"#7004,", "#7004,0,0,40,20,N16_16:F2_2:"}, {"%1105,", "%1105,NF"}});
    const QString job = openSampleJob(101, withLines(101, "7004:", {"7004:1/NA\tF00/00/", "7004:2/NB\tF00/00/"}));
    TEditLookUpForm* w = openTable("AEdit_Lookup");
    ASSERT_NE(w, nullptr);
    // The answer has to be queued before the click, which asks for confirmation before it deletes.
    DialogService::queueButton(QMessageBox::Yes);
    click(w, "DeleteBtn");
    EXPECT_TRUE(w->TableDeleted());
    // Only the heading row is left.
    EXPECT_EQ(grid(w)->RowCount(), 1);
    jobs_->File_Save();
    EXPECT_TRUE(linesOf(job, "7004:").empty());
    const std::string bytes = readFile(job);
    // The string is put together from two parts because a hex escape takes in every hex digit
    // after it, and the digits of "0101" would become part of the one character.
    EXPECT_EQ(bytes.substr(bytes.size() - 5), std::string("\x1A") + "0101");
    // Guards against a save that drops more than the deleted table.
    EXPECT_TRUE(linesOf(job, "0101:").size() > 0);
}

TEST_F(LookUpTest, AFailedRewriteAfterTheTableDeletionLeavesBothFilesAsTheyWere)
{
    useSampleWith(101, {{"#7004,", "#7004,0,0,40,20,N16_16:F2_2:"}, {"%1105,", "%1105,NF"}});
    const QString job = openSampleJob(101, withLines(101, "7004:", {"7004:1/NA\tF00/00/", "7004:2/NB\tF00/00/"}));
    const QString sed = path(QStringLiteral("job.sed"));
    const std::string sedBefore = "0101:1/00\r\n7004:1/NX\tF00/00/\r\n";
    // The .sed file has a record of the same table, so the deletion has to rewrite it as well as
    // the job file.
    ASSERT_TRUE(common::ReplaceFileAtomic(sed, sedBefore));
    const std::string edfBefore = readFile(job);
    // The limit set below is the old .sed size plus 32 bytes. The job file must be clearly larger
    // than that, or its rewrite would succeed and nothing would be tested.
    ASSERT_GT(edfBefore.size(), sedBefore.size() + 64);
    TEditLookUpForm* w = openTable("AEdit_Lookup");
    ASSERT_NE(w, nullptr);
    DialogService::queueButton(QMessageBox::Yes);
    click(w, "DeleteBtn");
    ASSERT_TRUE(w->TableDeleted());

    // Room for the .sed but not for the job file.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default, a write beyond the size limit ends the process with this signal. Ignored, it
    // lets the write fail with an error that the save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = rlim_t(sedBefore.size() + 32);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    jobs_->File_Save();
    QCoreApplication::processEvents();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Restored after the limit, so that no write can meet the default signal while the small limit
    // is still in force.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(errorBoxes(), 1);
    // Both files are compared byte for byte. The shorter .sed would have fitted under the limit,
    // so its old content shows that the two files are changed together or not at all.
    EXPECT_EQ(readFile(job), edfBefore);
    EXPECT_EQ(readFile(sed), sedBefore);
}

TEST_F(LookUpTest, AnEditedDiscountIsWrittenWithThePriceDecimals)
{
    useSampleWith(203, {{"#8010,", "#8010,0,0,40,20,N12_12:D5_5:"}, {"%1105,", "%1105,ND"}});
    openSampleJob(203, withLines(203, "8010:", {"8010:1/NC\tD0025"}));
    TEditLookUpForm* w = openTable("AEdit_Condiment");
    ASSERT_NE(w, nullptr);
    select(w, 1, 1);
    auto* discount = child<controls::TVornNumericEdit>(w, "DiscountEdit");
    EXPECT_EQ(discount->text(), QStringLiteral("0.25"));
    discount->setFocus();
    // Selected so that the typing replaces the old amount and is not added to it.
    discount->selectAll();
    QTest::keyClicks(discount, QStringLiteral("1.5"));
    EXPECT_TRUE(w->Modified());
    w->WriteModData();
    // The typed 1.5 is taken as 1.50 and written as 0150: two decimals and the four digits that
    // the record had.
    EXPECT_EQ(linesOf(path(QStringLiteral("job.mod")), "8010:"), (std::vector<std::string>{"8010:1/NC\tD0150"}));
}

TEST_F(LookUpTest, TheClassicSampleTableShowsItsPluListAndWritesItBackUnchanged)
{
    const std::vector<std::string> sample = sampleLines(101);
    std::vector<std::string> before;
    for (const std::string& l : sample)
        if (l.rfind("7004:", 0) == 0)
            before.push_back(l);
    // Without records the final comparison would be between two empty lists and would pass without
    // testing anything.
    ASSERT_FALSE(before.empty());
    const QString job = openSampleJob(101, sample);
    TEditLookUpForm* w = openTable("AEdit_Lookup");
    ASSERT_NE(w, nullptr);
    // The column of the PLU list is taken from the layout, since it depends on the fields of the
    // sample's parameter file. The list takes Count columns from there on.
    const orvik::LookUpField* b = w->Layout().Find('B');
    ASSERT_NE(b, nullptr);
    ASSERT_GE(b->Column, 1);
    EXPECT_EQ(grid(w)->Cells(b->Column, 0), QStringLiteral("#1"));
    // The last column of the list in the first row: an unused slot shows "0" and not an empty
    // cell.
    EXPECT_EQ(grid(w)->CellBytes(b->Column + b->Count - 1, 1), "0");
    EXPECT_EQ(w->DataRowCount(), int(before.size()));
    // The sample's flag texts: a title and eight lines a tab.
    select(w, 1, 1);
    w->DispFlagData(1);
    EXPECT_EQ(child<QListWidget>(w, "ClkFlag")->item(0)->text(), QStringLiteral("a,Single"));
    EXPECT_EQ(child<QListWidget>(w, "ClkFlag")->item(7)->text(), QStringLiteral("h,"));
    // The name's last blank taken and typed again: every line saved as it was read.
    auto* name = child<controls::TEcrNameEdit>(w, "NameEdt");
    name->setFocus();
    name->end(false);
    // Removing and retyping the blank leaves the name as it was but marks the window as modified.
    // The save then has an edit to deal with, and any difference in the lines would come from the
    // reading and writing itself.
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClicks(name, QStringLiteral(" "));
    ASSERT_TRUE(w->Modified());
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "7004:"), before);
}

}  // namespace
