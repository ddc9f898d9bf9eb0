// The pick-up list: filling, the row handed back, the window that receives it, keys and find.
#include "../common/uiapp.h"

#include "app/core/jobstate.h"
#include "app/dialogs/pickupform.h"
#include "app/job/editorbase.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"
#include "controls/commatext.h"
#include "controls/stringgridex.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using common::ui::DialogService;
using orvik::TPickupForm;

// One recorded pick. The receiver is kept as class and EDF together, so a test can tell two
// windows of the same class apart.
struct Pick {
    QString window;  // class and EDF of the receiving window
    int kind;
    QString row;
};

// An editor window under a real class name that records what it is handed.
class RecordingEditor : public job::EditorBase {
public:
    using job::EditorBase::EditorBase;
    // Shared by every RecordingEditor, so a row that lands in the wrong window is recorded too. It
    // outlives the windows, and SetUp must empty it or the size checks would count picks of an
    // earlier test.
    static inline std::vector<Pick> picks;
    void WriteModData() override {}
    void PickUpExecute(int kind, const QString &row) override
    {
        picks.push_back({ClassName() + QLatin1Char('@') + EdfFile(), kind, row});
    }
};

// The host side: an MDI area and windows placed into it on given EDFs.
class TestHost : public job::EditorHost {
public:
    // The area already exists here, since member initializers run before this body.
    // setCentralWidget hands it to main, which deletes it, so TestHost needs no destructor.
    TestHost()
    {
        main.setCentralWidget(area);
        main.resize(800, 600);
        main.show();
    }
    RecordingEditor *open(const char *className, const QString &edf)
    {
        // The result of FindEditorClass is dereferenced unchecked, so className must be a name it
        // finds.
        auto *e = new RecordingEditor(*this, *job::FindEditorClass(className), nullptr);
        // Both halves of the window's identity, class and EDF, are set before it joins the MDI
        // area.
        SetEditorEdf(*e, edf);
        area->addSubWindow(e)->show();
        return e;
    }
    job::TActionA *SearchEditAction(const QString &, const QString &) const override { return nullptr; }
    void OpenMDI() override {}
    void CloseMDI() override {}
    QMdiArea *MdiArea() const override { return area; }
    int ModelCode() const override { return 150; }
    QString EdfPath() const override { return {}; }
    bool HasRecordCode(int) const override { return true; }
    void SetBtnEditorOpen(bool) override {}
    bool BtnEditorOpen() const override { return false; }
    void EditorClosed(job::EditorBase &) override {}

    QMainWindow main;
    QMdiArea *area = new QMdiArea;
};

// Each test starts from the same global state: scripted dialogs, an empty pick record and a
// default job state. A test that sets the job's path, as the placement test does, therefore
// doesn't affect the next one.
class PickupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::uiApp();
        DialogService::setScripted(true);
        DialogService::clearScript();
        RecordingEditor::picks.clear();
        orvik::jobState() = orvik::JobState();
    }
    void TearDown() override
    {
        DialogService::clearScript();
        DialogService::setScripted(false);
    }
    // A dialog of three columns (No, Code, Name) over the given names.
    std::unique_ptr<TPickupForm> make(QWidget *owner, const QString &edf, const QString &cls, int kind,
                                      const QStringList &codes, const QStringList &names)
    {
        // Columns are numbered from 1 in the form's setters but from 0 in the grid, so the names
        // given to column 3 are read back from grid column 2. SetColumnNumbers gets no row count,
        // so it follows the calls that supply the items.
        std::unique_ptr<TPickupForm> f(TPickupForm::CreatePickup(owner, edf, cls, kind));
        f->SetColumnItems(3, names, controls::taLeftJustify);
        f->SetColumnItems(2, codes, controls::taRightJustify);
        f->SetColumnNumbers(1, controls::taRightJustify);
        f->SetColumnTitle(1, QStringLiteral("No"));
        f->SetColumnTitle(2, QStringLiteral("Code"));
        f->SetColumnTitle(3, QStringLiteral("Name"));
        return f;
    }
};

TEST_F(PickupTest, NumberColumnIsPaddedToTheDigitsOfTheLastRow)
{
    struct Case {
        int rows;
        const char *first, *last;
    };
    // The padding width changes between 9 and 10 rows: nine rows give "1" to "9", ten give "01" to
    // "10", and a thousand start at "0001".
    for (const Case &c : {Case{9, "1", "9"}, Case{10, "01", "10"}, Case{1000, "0001", "1000"}, Case{1, "1", "1"}}) {
        QStringList items;
        // Multiples of 7 keep the items distinct from the row numbers: in the ten-row case the
        // last row is numbered 10 but holds 63.
        for (int i = 0; i < c.rows; ++i)
            items << QString::number(i * 7);
        std::unique_ptr<TPickupForm> f(TPickupForm::CreatePickup(nullptr, {}, {}, 0));
        f->SetColumnItems(2, items, controls::taLeftJustify);
        f->SetColumnNumbers(1, controls::taRightJustify);
        controls::TStringGridEx *g = f->DataGrid();
        EXPECT_EQ(g->ColCount(), 2) << c.rows;
        // One row more than the items, for the title row 0.
        EXPECT_EQ(g->RowCount(), c.rows + 1) << c.rows;
        EXPECT_EQ(g->Cells(0, 1), QString::fromLatin1(c.first)) << c.rows;
        EXPECT_EQ(g->Cells(0, c.rows), QString::fromLatin1(c.last)) << c.rows;
        EXPECT_EQ(g->Cells(1, c.rows), items.back()) << c.rows;
        EXPECT_EQ(g->GridColumns()[0]->Alignment(), controls::taRightJustify);
    }
}

TEST_F(PickupTest, SetCurrentCellClampsIndexAndColumn)
{
    auto f = make(nullptr, {}, {}, 0, {"10", "20", "30"}, {"A", "B", "C"});
    controls::TStringGridEx *g = f->DataGrid();
    struct Case {
        int index, col, row, gridCol;
    };
    // The index counts items from 0 and the column from 1; the grid has a title row and counts
    // columns from 0. So {1, 3} lands on row 2, column 2. Out of range goes to the nearest end:
    // index -1 to row 1, index 99 to row 3, column 9 to grid column 2 and column -4 to 0.
    for (const Case &c : {Case{-1, 2, 1, 1}, Case{1, 3, 2, 2}, Case{99, 1, 3, 0}, Case{0, 9, 1, 2}, Case{2, -4, 3, 0}}) {
        f->SetCurrentCell(c.index, c.col);
        EXPECT_EQ(g->Row(), c.row) << c.index << "," << c.col;
        EXPECT_EQ(g->Col(), c.gridCol) << c.index << "," << c.col;
    }
}

TEST_F(PickupTest, RowTextQuotesEveryCellAndSplitsBack)
{
    // The first row has a leading zero, quotes and a comma inside a cell, the second an empty
    // name. The empty cell must still be written as "", or splitting would give two fields instead
    // of three.
    auto f = make(nullptr, {}, {}, 0, {"0105", "7"}, {QStringLiteral("Tea \"green\", hot"), QString()});
    EXPECT_EQ(f->RowText(1), QStringLiteral("\"1\",\"0105\",\"Tea \"\"green\"\", hot\""));
    EXPECT_EQ(controls::SplitCommaText(f->RowText(1)),
              (QStringList{"1", "0105", QStringLiteral("Tea \"green\", hot")}));
    EXPECT_EQ(f->RowText(2), QStringLiteral("\"2\",\"7\",\"\""));
    EXPECT_EQ(controls::SplitCommaText(f->RowText(2)), (QStringList{"2", "7", ""}));
}

TEST_F(PickupTest, TheRowReachesTheWindowOfItsClassAndEdf)
{
    // Three windows are open and one matches. The second differs only in its EDF and the third
    // only in its class, so a single pick shows that both are compared.
    TestHost host;
    RecordingEditor *a = host.open("TEditPluForm", QStringLiteral("/job/site1.edf"));
    host.open("TEditPluForm", QStringLiteral("/job/site2.edf"));
    host.open("TEditLookUp", QStringLiteral("/job/site1.edf"));
    auto f = make(a, QStringLiteral("/job/site1.edf"), QStringLiteral("TEditPluForm"), 4, {"11", "22"}, {"X", "Y"});
    EXPECT_EQ(orvik::PickupForm, f.get());
    f->show();
    // Index 1 is the second item, hence the row numbered 2 with 22 and Y below.
    f->SetCurrentCell(1, 1);
    f->OkBtnClick();
    ASSERT_EQ(RecordingEditor::picks.size(), 1u);
    EXPECT_EQ(RecordingEditor::picks[0].window, QStringLiteral("TEditPluForm@/job/site1.edf"));
    EXPECT_EQ(RecordingEditor::picks[0].kind, 4);
    EXPECT_EQ(RecordingEditor::picks[0].row, QStringLiteral("\"2\",\"22\",\"Y\""));
    EXPECT_TRUE(f->isVisible());  // the editor closes it, the dialog does not

    // Enter in the grid picks as well; the EDF is compared exactly.
    f->DataGrid()->setFocus();
    QTest::keyClick(f->DataGrid(), Qt::Key_Return);
    EXPECT_EQ(RecordingEditor::picks.size(), 2u);
    auto other = make(a, QStringLiteral("/JOB/site1.edf"), QStringLiteral("TEditPluForm"), 4, {"11"}, {"X"});
    other->SetCurrentCell(0, 1);
    other->OkBtnClick();
    EXPECT_EQ(RecordingEditor::picks.size(), 2u);
    // The first dialog f is still alive here, yet the global pointer becomes null: it doesn't fall
    // back to an earlier dialog.
    other.reset();
    EXPECT_EQ(orvik::PickupForm, nullptr);
}

TEST_F(PickupTest, NothingIsPickedOutsideTheTableOrOnTheTitleRow)
{
    TestHost host;
    // A window of a class the pick-up table does not name.
    RecordingEditor *touch = host.open("TEditTouchTovelReg2", QStringLiteral("/job/a.edf"));
    // Class and EDF match the open window exactly, so a missing window can't be the reason that
    // nothing is picked.
    auto f = make(touch, QStringLiteral("/job/a.edf"), QStringLiteral("TEditTouchTovelReg2"), 1, {"1"}, {"A"});
    f->show();
    f->SetCurrentCell(0, 1);
    f->OkBtnClick();
    EXPECT_TRUE(RecordingEditor::picks.empty());
    EXPECT_TRUE(f->isVisible());

    // A double click on the title row refits the columns and picks nothing.
    RecordingEditor *plu = host.open("TEditPluForm", QStringLiteral("/job/a.edf"));
    auto g = make(plu, QStringLiteral("/job/a.edf"), QStringLiteral("TEditPluForm"), 1, {"1", "2"}, {"A", "B"});
    g->show();
    // The clicks below are aimed by section and cell positions, which need the window laid out on
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(g.get()));
    g->SetCurrentCell(0, 1);
    controls::TStringGridEx *grid = g->DataGrid();
    QHeaderView *heading = grid->horizontalHeader();
    QTest::mouseDClick(heading->viewport(), Qt::LeftButton, {}, QPoint(heading->sectionViewportPosition(1) + 3, 3));
    EXPECT_TRUE(RecordingEditor::picks.empty());
    EXPECT_TRUE(g->isVisible());
    // A line stands before the first column and after each one, so three columns count four lines.
    int sum = grid->GridLineWidth();
    for (int c = 0; c < grid->ColCount(); ++c)
        sum += grid->ColWidths(c) + grid->GridLineWidth();
    EXPECT_EQ(sum, grid->viewport()->width());  // the last column ends at the right edge
    // A double click on a data row picks it.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->mapFrom(grid, grid->CellRect(1, 2).center()));
    ASSERT_EQ(RecordingEditor::picks.size(), 1u);
    EXPECT_EQ(RecordingEditor::picks[0].row, QStringLiteral("\"2\",\"2\",\"B\""));
}

TEST_F(PickupTest, KeysMoveTheFocusBetweenGridAndFindBox)
{
    auto f = make(nullptr, {}, {}, 0, {"1", "2"}, {"A", "B"});
    f->show();
    // A widget reports focus only in the active window, so without this the hasFocus checks would
    // fail.
    QApplication::setActiveWindow(f.get());
    controls::TStringGridEx *grid = f->DataGrid();
    grid->setFocus();
    // A digit or an Alt combination leaves the focus in the grid; a plain letter moves it to the
    // find box.
    QTest::keyClick(grid, Qt::Key_5);
    EXPECT_TRUE(grid->hasFocus());
    QTest::keyClick(grid, Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(grid->hasFocus());
    QTest::keyClick(grid, Qt::Key_K);
    EXPECT_TRUE(f->FindEdt()->hasFocus());
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp}) {
        // The previous key left the focus in the grid, so each pass has to start from the find box
        // again.
        f->FindEdt()->setFocus();
        QTest::keyClick(f->FindEdt(), key);
        EXPECT_TRUE(grid->hasFocus()) << key;
    }
    QTest::keyClick(f->FindNextBtn(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(f->FindEdt()->hasFocus());
}

TEST_F(PickupTest, FindMovesToTheMatchOrBeepsAndStays)
{
    auto f = make(nullptr, {}, {}, 0, {"10", "20", "30", "40"}, {"Apple", "Pear", "apricot", "Plum"});
    f->show();
    QApplication::setActiveWindow(f.get());
    controls::TStringGridEx *grid = f->DataGrid();
    // Row 1, "Apple", matches "AP" itself. Reaching row 3, "apricot", shows that the search starts
    // after the current row.
    f->SetCurrentCell(0, 3);
    f->FindEdt()->setText(QStringLiteral("AP"));
    f->FindEdt()->setFocus();
    QTest::keyClick(f->FindEdt(), Qt::Key_Return);  // Find Next, not case-sensitive
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(DialogService::beeps(), 0);
    QTest::keyClick(f->FindEdt(), Qt::Key_F3);
    EXPECT_EQ(grid->Row(), 3);  // nothing after row 3
    EXPECT_EQ(DialogService::beeps(), 1);
    // Backwards from row 3 the search passes "Pear" and stops at "Apple".
    QTest::keyClick(f->FindEdt(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(grid->Row(), 1);
    f->FindEdt()->setText(QStringLiteral("kiwi"));
    f->AFindPrevExecute();
    EXPECT_EQ(grid->Row(), 1);
    // The count is cumulative: one beep from the failed F3, one from this search.
    EXPECT_EQ(DialogService::beeps(), 2);
}

TEST_F(PickupTest, PlacementGoesToTheJobsIni)
{
    QTemporaryDir dir;
    // Set before the dialog is made; the .ini checked below has the job's name and folder,
    // shop.edf giving shop.ini.
    orvik::jobState().EdfPath = (dir.path() + QStringLiteral("/shop.edf")).toStdString();
    const QString ini = dir.path() + QStringLiteral("/shop.ini");
    {
        auto f = make(nullptr, {}, {}, 0, {"1"}, {"A"});
        f->show();
        f->resize(400, 300);
        // Leaving without a pick must still keep the size.
        f->reject();
    }
    // The default 0 differs from the expected size, so a missing entry fails the check.
    EXPECT_EQ(common::IniReadInt("TPickupForm", "Width", 0, ini), 400);
    EXPECT_EQ(common::IniReadInt("TPickupForm", "Height", 0, ini), 300);
    // The first dialog is already destroyed, so the new one can't take its size from it.
    auto g = make(nullptr, {}, {}, 0, {"1"}, {"A"});
    g->show();
    EXPECT_EQ(g->size(), QSize(400, 300));
}

} // namespace
