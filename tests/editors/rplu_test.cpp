// The recyclable-PLU window on copies of sample 101, and its record codec.
#include "editorsfixture.h"

#include "app/core/charconv.h"
#include "app/core/jobtables.h"
#include "app/dialogs/pickupform.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/plu/rpluform.h"
#include "editors/plu/rplurecord.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using common::ui::DialogService;
using editors::RPluLayout;
using namespace edtest;

namespace {

// The layout is parsed with the plain variant here. The slash item then stands as a field of its
// own in the list handed to Make, next to the L field it belongs to.
RPluLayout layoutOf(const char* layout, const char* order)
{
    std::vector<orvik::ParaField> items;
    orvik::ParseFieldLayoutPlain(layout, items);
    return RPluLayout::Make(items, order);
}

// The list is taken by value, so the caller's lines stay as they are. A prefix with the slash,
// such as 7003:3/, removes one record, and 7003: alone removes the whole table.
std::vector<std::string> without(std::vector<std::string> lines, const std::string& prefix)
{
    std::erase_if(lines, [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    return lines;
}

class RPluTest : public EditorsFixture {
protected:
    editors::TEditRPluForm* openRPlu()
    {
        return qobject_cast<editors::TEditRPluForm*>(open(QStringLiteral("AEdit_RPlu")));
    }
    // Find gives null for a letter that has no column, so this may only be asked for letters in
    // the model's column order.
    int column(editors::TEditRPluForm* w, char letter) { return w->Layout().Find(letter)->Column; }
};

TEST(RPluRecord, ColumnsFollowOption1105)
{
    // L is missing from the order: its fields get no column and are not written.
    RPluLayout noL = layoutOf("N12_12:P3_6:L1_2:/1_2:F1_3:", "NFP");
    // The headings follow the order string and not the layout: F comes before the price here
    // although the layout has it last.
    EXPECT_EQ(noL.Headings, (std::vector<std::string>{"No.", "R.PLU Name", "F1", "Price"}));
    EXPECT_EQ(noL.Find('L'), nullptr);
    RPluLayout all = layoutOf("N12_12:P3_6:L1_2:/1_2:F2_3:U8_8:", "NPLFDBUI");
    EXPECT_EQ(all.Headings, (std::vector<std::string>{"No.", "R.PLU Name", "Price", "GA", "GB", "F1", "F2",
                                                     "Recyclable PLU Name for Display"}));
    // The second group has no entry of its own; its column is reached as the one after L.
    EXPECT_EQ(all.Find('/'), nullptr);
}

TEST(RPluRecord, FieldsReadAndWritten)
{
    orvik::CharMaps chars;
    const RPluLayout layout = layoutOf("N12_12:P3_6:L1_2:/1_2:F2_3:", "NPLF");
    const editors::RPluNumbers numbers{2, '.'};
    struct Case {
        const char* data;                // as read
        std::vector<std::string> cells;  // name, price, GA, GB, F1, F2
        const char* written;
    };
    const Case cases[] = {
        {"NWATER\tP000150\tL03/00\tF00/80/", {"WATER", "1.50", "03", "00", "00", "80"},
         "NWATER       \tP000150\tL03/00\tF00/80/"},
        // A name keeps its "/"; a field not in the layout is skipped.
        {"NA/B         \tX99\tP001234\tL01/02\tF0A/0B/", {"A/B         ", "12.34", "01", "02", "0A", "0B"},
         "NA/B         \tP001234\tL01/02\tF0A/0B/"},
        // A line without price and flags: the empty cells are written as zeros.
        {"NTEA", {"TEA", "", "", "", "", ""}, "NTEA         \tP000000\tL00/00\tF00/00/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        std::vector<std::string> cells;
        editors::ReadRPluData(layout, c.data, cells, chars, numbers);
        EXPECT_EQ(std::vector<std::string>(cells.begin() + 1, cells.end()), c.cells);
        // Writing works from the cells alone. Whatever got no cell in reading, such as X99, is
        // therefore gone from the line, and empty cells are filled with zeros to their width.
        EXPECT_EQ(editors::WriteRPluData(layout, cells, chars), c.written);
        // What is written reads back into the same cells (a price as shown).
        std::vector<std::string> again;
        editors::ReadRPluData(layout, c.written, again, chars, numbers);
        std::vector<std::string> expected = cells;
        // An empty price is written as 000000 and reads back as 0.00, so the expected cells are
        // brought to that form first. The same goes for the empty group and flag cells, which come
        // back as 00.
        if (expected[2].empty())
            expected[2] = "0.00";
        for (int i : {3, 4})
            if (expected[size_t(i)].empty())
                expected[size_t(i)] = "00";
        for (int i : {5, 6})
            if (expected[size_t(i)].empty())
                expected[size_t(i)] = "00";
        // Reading keeps the spaces of a name. WATER is read as five characters, but the written
        // line holds all twelve, and the second reading returns them.
        expected[1].resize(12, ' ');
        EXPECT_EQ(again, expected);
    }
}

TEST_F(RPluTest, RenamedPricedLinkedAndFlaggedRowIsSaved)
{
    // Both passes make the same edits and expect the same file. Only the second sorts the grid
    // before saving, so a result that depended on row order would show there.
    for (bool sortByName : {false, true}) {
        SCOPED_TRACE(sortByName);
        DialogService::clearScript();
        const QString job = openSampleJob(101, sampleLines(101));
        editors::TEditRPluForm* w = openRPlu();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("R.PLU (Recyclable PLU)"));
        ASSERT_EQ(w->DataRowCount(), 10);
        EXPECT_EQ(w->Grid()->Cells(0, 2), QStringLiteral("02"));
        EXPECT_EQ(w->Grid()->Cells(column(w, 'P'), 2), QStringLiteral("0.00"));

        w->Grid()->FocusCell(1, 2);
        ASSERT_EQ(w->CurRow(), 2);
        auto* name = child<controls::TEcrNameEdit>(w, "NameEdt");
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("WATER"));
        EXPECT_EQ(w->Grid()->Cells(column(w, 'N'), 2), QStringLiteral("WATER"));
        auto* price = child<controls::TVornNumericEdit>(w, "Price1Edt");
        price->setFocus();
        price->selectAll();
        QTest::keyClicks(price, QStringLiteral("1.50"));
        EXPECT_EQ(w->Grid()->Cells(column(w, 'P'), 2), QStringLiteral("1.50"));

        // Group A from row 4 of the pick-up list.
        QTimer::singleShot(0, [] {
            // This runs inside the event loop of the pick-up dialog, because the call below does
            // not return while the dialog is open. The global pointer is set only during that time
            // and is null again afterwards.
            ASSERT_NE(orvik::PickupForm, nullptr);
            // Rows count from 0 here, so 3 is the fourth row. The same 3 becomes the index in the
            // box and the 03 in the written L field.
            orvik::PickupForm->SetCurrentCell(3, 1);
            orvik::PickupForm->OkBtnClick();
        });
        w->GroupA_PickUpBtnClick();
        EXPECT_EQ(orvik::PickupForm, nullptr);
        EXPECT_EQ(child<QComboBox>(w, "GroupACb")->currentIndex(), 3);

        // Flag a. is the top bit.
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        auto* flags = child<QListWidget>(w, "ClkFlag");
        EXPECT_EQ(flags->item(0)->text(), QStringLiteral("a,Tax 1"));  // texts of the model's "#410"
        EXPECT_EQ(child<QLabel>(w, "FlagTitleLb")->text(), QStringLiteral("Group flag 1"));
        flags->item(0)->setCheckState(Qt::Checked);
        EXPECT_EQ(w->Grid()->Cells(column(w, 'F'), 2), QStringLiteral("80"));

        if (sortByName)
            w->Grid()->SortByColumn(column(w, 'N'), true);
        // Saving puts the changes into job.edf itself, so the lines are read from there and all
        // ten records are present, not just the edited one.
        jobs_->File_Save();
        EXPECT_EQ(errorBoxes(), 0);
        const std::vector<std::string> lines = linesOf(job, "7003:");
        ASSERT_EQ(lines.size(), 10u);
        // The edits come together in one line: the name filled to twelve characters, 1.50 as
        // 000150, group A as 03 beside an untouched 00, and the flag byte 80.
        EXPECT_EQ(lines[1], "7003:2/NWATER       \tP000150\tL03/00\tF80/");
        EXPECT_EQ(lines[0], "7003:1/NR.PLU 1     \tP000000\tL00/00\tF00/");
        // Record 10 stands last, so the lines are in the order of their numbers and not of their
        // text, where 10 would come before 2.
        EXPECT_EQ(lines[9].rfind("7003:10/", 0), 0u);
        // The main form's list is rebuilt as opening builds it.
        const auto& list = orvik::jobTables().Lists.RPluNameList.items;
        // Ten names and the row of dashes at index 0, so a record's number is also its index here.
        // The name comes with the filling of the saved line.
        ASSERT_EQ(list.size(), 11u);
        EXPECT_EQ(list[0], "----------");
        EXPECT_EQ(list[2], "WATER       ");
        EXPECT_FALSE(w->Modified());
        jobs_->AFile_CloseExecute();
        // The settings file is removed so that the second pass does not find the one the first
        // pass left.
        QFile::remove(path(QStringLiteral("job.ini")));
    }
}

TEST_F(RPluTest, RecordsKeepTheirNumbersAcrossAGap)
{
    openSampleJob(101, without(sampleLines(101), "7003:3/"));
    editors::TEditRPluForm* w = openRPlu();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->DataRowCount(), 9);
    // Row 3 shows record 4, so from here on row and record number differ by one.
    EXPECT_EQ(w->Grid()->Cells(0, 3), QStringLiteral("04"));
    // Nothing changed: nothing written.
    w->MarkModified();
    w->WriteModData();
    EXPECT_TRUE(linesOf(path(QStringLiteral("job.mod")), "7003:").empty());
    // The rows after the gap are written under their own numbers.
    auto rename = [&](int row, const QString& text) {
        w->Grid()->FocusCell(1, row);
        // A failed assertion leaves the lambda only, so a later rename would still run.
        ASSERT_EQ(w->CurRow(), row);
        auto* name = child<controls::TEcrNameEdit>(w, "NameEdt");
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, text);
    };
    rename(2, QStringLiteral("TWO"));
    rename(3, QStringLiteral("FOUR"));
    // Nine rows are left of ten records, so the last row is record 10.
    rename(9, QStringLiteral("TEN"));
    w->WriteModData();
    const std::vector<std::string> lines = linesOf(path(QStringLiteral("job.mod")), "7003:");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("7003:2/NTWO", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("7003:4/NFOUR", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("7003:10/NTEN", 0), 0u) << lines[2];
}

TEST_F(RPluTest, AJobWithoutRecyclablePlusOpensEmptyAndClosesQuietly)
{
    openSampleJob(101, without(sampleLines(101), "7003:"));
    editors::TEditRPluForm* w = openRPlu();
    ASSERT_NE(w, nullptr);
    // Unlike a rate table without its lines, this window is not filled from initial data. It stays
    // empty and unmodified, so closing asks nothing and writes no file.
    EXPECT_EQ(w->DataRowCount(), 0);
    EXPECT_FALSE(w->Modified());
    w->CloseBtnClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(windowCount(), 0);
    EXPECT_EQ(questions(), 0);
    EXPECT_EQ(errorBoxes(), 0);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("job.mod"))));
}

TEST_F(RPluTest, PickedRowsAndRefreshedGroupLists)
{
    openSampleJob(101, sampleLines(101));
    editors::TEditRPluForm* w = openRPlu();
    ASSERT_NE(w, nullptr);
    auto* groupB = child<QComboBox>(w, "GroupBCb");
    // The second group is the column after L, since asking the layout for the slash field gives
    // null.
    const int gb = column(w, 'L') + 1;
    struct Case {
        const char* row;
        int index;
        const char* cell;
    };
    // The picked row comes as quoted texts, and the first one counts from 1: "3" selects index 2,
    // and the cell takes that index as 02. Text that is no number and an empty row both fall back
    // to index 0.
    const Case cases[] = {
        {"\"3\",\"GROUP B 2\"", 2, "02"},
        {"\"x\",\"GROUP B 1\"", 0, "00"},  // not a number: the first row
        {"", 0, "00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        w->PickUpExecute(2, QString::fromLatin1(c.row));
        EXPECT_EQ(groupB->currentIndex(), c.index);
        EXPECT_EQ(w->Grid()->Cells(gb, 1), QString::fromLatin1(c.cell));
    }
    EXPECT_TRUE(w->Modified());

    // Activation takes the main form's current group names, keeping the choice.
    w->PickUpExecute(2, QStringLiteral("\"3\",\"\""));
    orvik::jobTables().Lists.GroupBNameList.items[2] = "RENAMED";
    // The window is already the active one, and activating it again would change nothing. Taking
    // the activation away first makes the next line a real change that refreshes the boxes.
    area_->setActiveSubWindow(nullptr);
    area_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    EXPECT_EQ(groupB->itemText(2), QStringLiteral("RENAMED"));
    EXPECT_EQ(groupB->currentIndex(), 2);
}

}  // namespace
