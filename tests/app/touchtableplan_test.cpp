// The table plan and the layout switch of the touch editor on copies of the
// large-register samples in a main window of a 1600 x 1000 screen: the
// location list offers the locations whose tables the model holds, the
// plan's last cell (its own key) shows no table numbers, and a look-up
// screen shown without a key grid keeps its keys through a layout switch.
// What File Save writes is compared with the job line by line.
#include "touchwindows.h"

#include "controls/numericedit.h"
#include "controls/stringgridex.h"

#include <QComboBox>
#include <QPushButton>

namespace apptest {
namespace {

using testing_support::LineChange;

class TouchTablePlan : public TouchSave {
protected:
    TouchTablePlan() { screen_ = QSize(1600, 1000); }
    static QString edits(touch::TEditTouchTovelForm *w)
    {
        QStringList out;
        for (const char *name : {"TableNumEdt", "SeatNumEdt", "GroupNumEdt"})
            out << kid<controls::TVornNumericEdit>(w, name)->text();
        return out.join(QLatin1Char('/'));
    }
    static void typeTable(touch::TEditTouchTovelForm *w, const QString &number)
    {
        auto *table = kid<controls::TVornNumericEdit>(w, "TableNumEdt");
        QTest::mouseClick(table, Qt::LeftButton);
        table->selectAll();
        QTest::keyClicks(table, number);
        QTest::keyClick(table, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // Clicks the location list's row of that name.
    static void chooseLocation(touch::TEditTouchTovelForm *w, const QString &name)
    {
        auto *grid = kid<controls::TStringGridEx>(w, "KeyNameGrid");
        for (int r = 1; r < grid->RowCount(); ++r)
            if (grid->Cells(0, r) == name) {
                const QModelIndex at = grid->model()->index(r - 1, 0);
                grid->scrollTo(at);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
                QApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no location " << name.toStdString();
    }
};

// 203 (eight locations of 131 tables) and 210 (eight of 77): the list names
// the eight, and a table typed on the first cell of the eighth location is
// saved on that location's first record; the last cell, the plan's CLEAR
// key, shows 0 in all three boxes and takes no table.
TEST_F(TouchTablePlan, TheLocationsListedHoldTablesAndTheLastCellShowsNoNumbers)
{
    for (const char *sample : {"ORVK203.EDF", "ORVK210.EDF"}) {
        SCOPED_TRACE(sample);
        orvik::TMainForm *f = openSample(sample, QStringLiteral("S.EDF"));
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
        touch::TEditTouchTovelForm *w = openTouch(*f, "AEdit_TouchTablePlan");
        ASSERT_NE(w, nullptr);
        touch::TouchEditorState &st = w->State();
        auto *grid = kid<controls::TStringGridEx>(w, "KeyNameGrid");
        QStringList listed;
        for (int r = 1; r < grid->RowCount(); ++r)
            listed << grid->Cells(0, r);
        EXPECT_EQ(listed.join(QLatin1Char('|')),
                  QStringLiteral("LOCATION 1|LOCATION 2|LOCATION 3|LOCATION 4|LOCATION 5|LOCATION 6|LOCATION 7|LOCATION 8"));
        EXPECT_EQ(kid<QComboBox>(w, "KeyNameCb")->count(), 8);

        // The last cell: its own key, no table.
        clickCell(w, st.Cols, st.Rows);
        ASSERT_EQ(st.SelCol, st.Cols);
        ASSERT_EQ(st.SelRow, st.Rows);
        EXPECT_EQ(edits(w), QStringLiteral("0/0/0"));
        typeTable(w, QStringLiteral("9"));
        EXPECT_EQ(edits(w), QStringLiteral("0/0/0"));

        // Location 8's first cell, table 9.
        chooseLocation(w, QStringLiteral("LOCATION 8"));
        ASSERT_EQ(st.LocationPage, 7);
        clickCell(w, 1, 1);
        typeTable(w, QStringLiteral("9"));
        EXPECT_EQ(kid<controls::TVornNumericEdit>(w, "TableNumEdt")->text(), QStringLiteral("9"));
        const int record = st.TableRecordOfCell(1, 1, 7);
        ASSERT_GT(record, 0);
        ASSERT_LE(record, st.TableRecordsHeld());
        // The writer writes the whole plan; the sample holds its lines without
        // the positions it adds.
        EXPECT_TRUE(lines.Saved([&] { save(*f); }, {{"5105:" + std::to_string(record), LineChange::Holds("T9\tS0\tG0")},
                                                     {"5105:*", LineChange::Any()}}));
        EXPECT_EQ(lines.Now().at("5105:" + std::to_string(record)).rfind("T9\tS0\tG0", 0), 0u);
        {
            BoxAnswers no({QMessageBox::No, QMessageBox::No});
            f->jobs()->AFile_CloseExecute();
        }
        closeForm();
        for (const QString &name : QDir(path(QString())).entryList({QStringLiteral("S.*")}, QDir::Files))
            QFile::remove(path(name));
    }
}

// 220's Look Up Screen shows no key grid: switched to the cashier station,
// saved, switched back to the order taker and saved, the job's lines stay as
// they were (no key the user never saw is converted).
TEST_F(TouchTablePlan, ALookUpScreenWithoutAKeyGridSwitchedAndBackKeepsItsLines)
{
    orvik::TMainForm *f = openSample("ORVK220.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    touch::TEditTouchTovelForm *w = openTouch(*f, "AEdit_TouchLookup2");
    ASSERT_NE(w, nullptr);
    touch::TouchEditorState &st = w->State();
    ASSERT_FALSE(st.SelInGrid()) << st.Cols << " x " << st.Rows;
    auto *cvt = kid<QPushButton>(w, "CvtBtn");
    ASSERT_TRUE(cvt->isVisible());
    for (bool cashier : {true, false}) {
        SCOPED_TRACE(cashier);
        {
            BoxAnswers ok({QMessageBox::Ok});
            QTest::mouseClick(cvt, Qt::LeftButton);
            QApplication::processEvents();
        }
        ASSERT_EQ(st.CsChosen, cashier);
        EXPECT_TRUE(lines.Saved([&] { save(*f); }));
    }
}

}  // namespace
}  // namespace apptest
