// The touch editor's key-name list sorted by a click on its heading, on
// copies of the large-register sample in a main window of a 1600 x 1000
// screen: the heading press assigns nothing, and a row clicked afterwards
// takes the key, PLU or location whose text is in the row. What File Save
// writes is compared with the job line by line.
#include "touchwindows.h"

#include "../common/windowcheck.h"

#include "controls/numericedit.h"
#include "controls/stringgridex.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace apptest {
namespace {

using testing_support::LineChange;

class TouchSorted : public TouchSave {
protected:
    TouchSorted() { screen_ = QSize(1600, 1000); }

    // The anchor cell of the key whose caption reads text (grave accents and
    // blanks after it dropped); (0, 0) when none does.
    static QPoint keyCaptioned(touch::TEditTouchTovelForm *w, const std::string &text)
    {
        touch::TouchEditorState &st = w->State();
        for (int c = 1; c <= st.Cols; ++c)
            for (int r = 1; r <= st.Rows; ++r) {
                if (st.Cell(c, r).SizeCode == 0 || st.Cell(c, r).SizeCode == 255)
                    continue;
                const touch::TBtnData *b = st.NumToPKeyImgDat(c, r);
                if (!b)
                    continue;
                std::string cap = b->Caption;
                while (!cap.empty() && (cap.back() == '`' || cap.back() == ' '))
                    cap.pop_back();
                if (cap == text)
                    return {c, r};
            }
        return {};
    }
    // The job's line of the record whose data holds text: its "code:number".
    static std::string lineHolding(const testing_support::RecordChange &lines, const std::string &code,
                                   const std::string &text)
    {
        for (const auto &[key, data] : lines.Before())
            if (key.rfind(code + ":", 0) == 0 && data.find(text) != std::string::npos)
                return key;
        return {};
    }
    static void clickHeading(controls::TStringGridEx *grid, int col)
    {
        QHeaderView *h = grid->horizontalHeader();
        const int x = h->sectionViewportPosition(col) + std::min(h->sectionSize(col) / 2, 20);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
        QApplication::processEvents();
    }
    // Clicks the row whose cell in col reads text; false when no row does.
    static bool clickRow(controls::TStringGridEx *grid, int col, const QString &text)
    {
        for (int r = 1; r < grid->RowCount(); ++r) {
            if (grid->Cells(col, r) != text)
                continue;
            const QModelIndex at = grid->model()->index(r - 1, col);
            grid->scrollTo(at);
            QApplication::processEvents();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
            QApplication::processEvents();
            return true;
        }
        return false;
    }
    static QStringList column(const controls::TStringGridEx *grid, int col)
    {
        QStringList out;
        for (int r = 1; r < grid->RowCount(); ++r)
            out << grid->Cells(col, r);
        return out;
    }
};

// REG Mode: the key "PLU 9" chosen on the canvas, the list's heading clicked,
// File Save: the job as it was. Then the key "PLU 7" chosen and the row
// "Clear" of the sorted list clicked: that key alone becomes Clear.
TEST_F(TouchSorted, RegModeHeadingPressAssignsNothingAndASortedRowAssignsItsKey)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    touch::TEditTouchTovelForm *w = openTouch(*f, "AEdit_TouchREG");
    ASSERT_NE(w, nullptr);
    auto *grid = kid<controls::TStringGridEx>(w, "KeyNameGrid");
    const QPoint plu9 = keyCaptioned(w, "PLU 9");
    ASSERT_FALSE(plu9.isNull());
    clickCell(w, plu9.x(), plu9.y());
    const int key9 = w->State().Cell(plu9.x(), plu9.y()).KeyNo;
    const QStringList unsorted = column(grid, 0);
    clickHeading(grid, 0);
    ASSERT_NE(column(grid, 0), unsorted) << "the heading click sorts the list";
    EXPECT_EQ(w->State().Cell(plu9.x(), plu9.y()).KeyNo, key9);
    EXPECT_TRUE(lines.Saved([&] { save(*f); }));

    // The screen is written whole once (the Large Font button pressed on and
    // off), so that the job holds every line as the editor writes it; the
    // sample holds some in another form.
    const QPoint plu7 = keyCaptioned(w, "PLU 7");
    ASSERT_FALSE(plu7.isNull());
    clickCell(w, plu7.x(), plu7.y());
    auto *large = kid<QPushButton>(w, "LargeBtn");
    QTest::mouseClick(large, Qt::LeftButton);
    QTest::mouseClick(large, Qt::LeftButton);
    save(*f);
    const testing_support::RecordChange written(path(QStringLiteral("S.EDF")));
    const std::string line7 = lineHolding(written, "5101", "\tNPLU 7`");
    ASSERT_FALSE(line7.empty());
    ASSERT_TRUE(clickRow(grid, 0, QStringLiteral("Clear")));
    EXPECT_TRUE(written.Saved([&] { save(*f); }, {{line7, LineChange::Holds("\tC0301\tN")}}));
    EXPECT_NE(written.Now().at(line7), written.Before().at(line7));
}

// The main window filling the screen, REG Mode: the key "PLU 9" chosen on
// the canvas and the list's heading clicked leave the panel where it stood,
// its tool bar and the layout switch in view.
TEST_F(TouchSorted, AHeadingClickKeepsThePanelsToolBarInView)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    f->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->isMaximized(); }, 1000));
    QTest::qWait(50);
    touch::TEditTouchTovelForm *w = openTouch(*f, "AEdit_TouchREG");
    ASSERT_NE(w, nullptr);
    QTest::qWait(50);
    auto *grid = kid<controls::TStringGridEx>(w, "KeyNameGrid");
    const QPoint plu9 = keyCaptioned(w, "PLU 9");
    ASSERT_FALSE(plu9.isNull());
    clickCell(w, plu9.x(), plu9.y());
    QWidget *view = f->mdiArea()->viewport();
    auto *bar = kid<QWidget>(w, "ToolBar1");
    auto *layoutSwitch = kid<QPushButton>(w, "CvtBtn");
    ASSERT_TRUE(layoutSwitch->isVisible());
    EXPECT_EQ(testing_support::reachedOutOfView(bar, view).toStdString(), "");
    clickHeading(grid, 0);
    QTest::qWait(20);
    EXPECT_EQ(testing_support::reachedOutOfView(bar, view).toStdString(), "");
    EXPECT_EQ(testing_support::reachedOutOfView(layoutSwitch, view).toStdString(), "");
}

// A heading click is no letter typed into the list: the next click on Copy
// from PLU Name copies (a letter typed there would make it give the focus
// back to the list instead).
TEST_F(TouchSorted, AHeadingClickLeavesTheNextButtonClickItsAction)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    touch::TEditTouchTovelForm *w = openTouch(*f, "AEdit_TouchREG");
    ASSERT_NE(w, nullptr);
    auto *grid = kid<controls::TStringGridEx>(w, "KeyNameGrid");
    // The hard PLU key of PLU 10, captioned by that PLU's caption line.
    const QPoint coffee = keyCaptioned(w, "COFFEE");
    ASSERT_FALSE(coffee.isNull());
    clickCell(w, coffee.x(), coffee.y());
    auto *copy = kid<QPushButton>(w, "Plu_NameCopyBtn");
    ASSERT_TRUE(copy->isVisible() && copy->isEnabled());
    clickHeading(grid, 0);
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(kid<controls::TEcrNameEdit>(w, "BtnCapEdit")->text(), QStringLiteral("PLU 1"));
    BoxAnswers no({QMessageBox::No, QMessageBox::No});
    w->close();
    QApplication::processEvents();
}

// Look Up PLU: the heading "PLU Name" clicked leaves the selected position's
// PLU as it was; the row "PLU 10" of the sorted list puts that PLU (code 100)
// on the position, the item's other PLUs as they were.
TEST_F(TouchSorted, LookUpPluSortedByNameTakesThePluNamedInTheRow)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    touch::TEditTouchTovelForm *w = openTouch(*f, "AEdit_TouchLookup");
    ASSERT_NE(w, nullptr);
    touch::TouchEditorState &st = w->State();
    auto *grid = kid<controls::TStringGridEx>(w, "KeyNameGrid");
    // The look-up item's second position.
    int col = 0, row = 0;
    for (int c = 1; c <= st.Cols && !col; ++c)
        for (int r = 1; r <= st.Rows && !col; ++r)
            if (st.LookUpXYToCnt(c, r) == 1)
                col = c, row = r;
    ASSERT_GT(col, 0);
    clickCell(w, col, row);
    const std::string item = lineHolding(lines, "7004", "NLOOKUP 1\t");
    ASSERT_FALSE(item.empty());
    const std::string before = lines.Before().at(item);
    ASSERT_NE(before.find("U00000000000010/00000000000020/"), std::string::npos) << before;
    const QStringList unsorted = column(grid, 1);
    clickHeading(grid, 1);
    ASSERT_NE(column(grid, 1), unsorted) << "the heading click sorts the list";
    EXPECT_TRUE(lines.Saved([&] { save(*f); }));

    ASSERT_TRUE(clickRow(grid, 1, QStringLiteral("PLU 10")));
    // The code goes in as the list shows it, without its leading zeros.
    std::string after = before;
    after.replace(after.find("/00000000000020/"), 16, "/100/");
    EXPECT_TRUE(lines.Saved([&] { save(*f); }, {{item, LineChange::Is(after)}}));
}

// Table Plan: the location list sorted from the last name down; the row
// "LOCATION 4" shows location 4, and a table typed there is saved on that
// location's first table.
TEST_F(TouchSorted, TablePlanSortedRowShowsTheLocationNamedInIt)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    touch::TEditTouchTovelForm *w = openTouch(*f, "AEdit_TouchTablePlan");
    ASSERT_NE(w, nullptr);
    touch::TouchEditorState &st = w->State();
    auto *grid = kid<controls::TStringGridEx>(w, "KeyNameGrid");
    const QStringList unsorted = column(grid, 0);
    clickHeading(grid, 0);
    clickHeading(grid, 0);
    ASSERT_NE(column(grid, 0), unsorted) << "the heading clicks sort the list";
    EXPECT_TRUE(lines.Saved([&] { save(*f); }));

    ASSERT_TRUE(clickRow(grid, 0, QStringLiteral("LOCATION 4")));
    EXPECT_EQ(st.LocationPage, 3);
    EXPECT_EQ(kid<QComboBox>(w, "KeyNameCb")->currentText(), QStringLiteral("LOCATION 4"));
    // The first cell of the page, table 5.
    clickCell(w, 1, 1);
    auto *table = kid<controls::TVornNumericEdit>(w, "TableNumEdt");
    table->setFocus();
    table->selectAll();
    QTest::keyClicks(table, QStringLiteral("5"));
    QTest::keyClick(table, Qt::Key_Tab);
    const int record = st.TableRecordOfCell(1, 1, 3);
    ASSERT_GT(record, 0);
    // The plan's other records are written as the job held them; the table's
    // record takes the new number over the fields the job held.
    EXPECT_TRUE(lines.Saved([&] { save(*f); }, {{"5105:" + std::to_string(record), LineChange::Holds("T5\tS0\tG0")},
                                                 {"5105:*", LineChange::Any()}}));
    EXPECT_NE(lines.Now().at("5105:" + std::to_string(record)), lines.Before().at("5105:" + std::to_string(record)));
}

// Graphic Button: the function list sorted from the last name down; the row
// "Clear" chosen and No Link pressed unlinks that function's image alone.
TEST_F(TouchSorted, GraphicButtonSortedFunctionRowUnlinksThatFunction)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    job::EditorBase *w = openFromMenu(*f, "AEdit_GraphicButton");
    ASSERT_NE(w, nullptr);
    auto *pages = kid<QTabWidget>(w, "ListPageControl");
    auto *grid = kid<controls::TStringGridEx>(w, "FuncLGrid");
    const int page = pages->indexOf(grid->parentWidget());
    ASSERT_GE(page, 0);
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(page).center());
    ASSERT_TRUE(grid->isVisible());
    const QStringList unsorted = column(grid, 0);
    clickHeading(grid, 0);
    clickHeading(grid, 0);
    ASSERT_NE(column(grid, 0), unsorted) << "the heading clicks sort the list";
    ASSERT_NE(column(grid, 0).indexOf(QStringLiteral("Clear")), unsorted.indexOf(QStringLiteral("Clear")));
    ASSERT_TRUE(clickRow(grid, 0, QStringLiteral("Clear")));
    QTest::mouseClick(kid<QPushButton>(w, "NoLinkBtn"), Qt::LeftButton);
    const std::string clear = lineHolding(lines, "5161", "C0301\t");
    ASSERT_FALSE(clear.empty());
    EXPECT_TRUE(lines.Saved([&] { save(*f); }, {{clear, LineChange::Is("C0301\tE0000")}}));
}

}  // namespace
}  // namespace apptest
