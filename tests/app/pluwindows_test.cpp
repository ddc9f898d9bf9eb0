// What both PLU windows do alike, run once for a classic and once for a
// large-register sample: opened from Edit > PLU in the main window, driven
// with clicks and keys, and the job file compared before and after.
#include "editorwindows.h"
#include "gridinput.h"

#include "controls/stringgridex.h"

#include <QToolButton>

namespace apptest {
namespace {

struct PluSample {
    const char *sample, *job;
    const char *code;        // PLU 20's code as the grid shows it
    const char *record;      // the start of its record line
    const char *price;       // the heading of the first price
    const char *priceBefore, *priceTyped;  // the price field before and after 34 typed
};

std::ostream &operator<<(std::ostream &out, const PluSample &s) { return out << s.sample; }

class PluWindows : public EditorWindows, public ::testing::WithParamInterface<PluSample> {
protected:
    PluWindows() { screen_ = QSize(1600, 1000); }
    // The PLU window of the sample, maximised as the user does; nullptr without the sample.
    controls::TStringGridEx *openPlu()
    {
        orvik::TMainForm *f = openSample(GetParam().sample, QLatin1String(GetParam().job));
        if (!f)
            return nullptr;
        plu_ = openFromMenu(*f, "AEdit_PLU");
        EXPECT_NE(plu_, nullptr);
        if (!plu_)
            return nullptr;
        f->mdiArea()->activeSubWindow()->showMaximized();
        QApplication::processEvents();
        return qobject_cast<controls::TStringGridEx *>(plu_->DataGrid());
    }
    std::string jobBytes() const { return readFile(QLatin1String(GetParam().job)); }
    // The job as it was with PLU 20's line changed from before to after.
    std::string withPlu20(std::string job, const std::string &before, const std::string &after) const
    {
        const std::size_t line = job.find(std::string("\n") + GetParam().record);
        EXPECT_NE(line, std::string::npos);
        const std::size_t at = job.find(before, line);
        EXPECT_LT(at, job.find('\n', line + 1));
        return job.replace(at, before.size(), after);
    }
    // Clicks the cell of PLU 20 under the heading and types text into it.
    void typeIntoPlu20(controls::TStringGridEx *grid, const char *heading, const QString &text)
    {
        const int col = columnHeaded(grid, QLatin1String(heading));
        const int row = rowHolding(grid, 1, QLatin1String(GetParam().code));
        ASSERT_GT(col, 0) << heading;
        ASSERT_GT(row, 0);
        clickGridCell(grid, col, row);
        typeKeys(text);
        // The cell editor is still open over the typed text.
        ASSERT_NE(grid->InplaceEditor(), nullptr);
        ASSERT_EQ(QApplication::focusWidget(), grid->InplaceEditor());
    }
    job::EditorBase *plu_ = nullptr;
};

// File > Save with the cell editor still open counts the cell as left: the
// typed price and the HALO (padded to its two digits) reach the job, and
// nothing else of it changes.
TEST_P(PluWindows, SaveFinishesTheCellBeingTyped)
{
    controls::TStringGridEx *grid = openPlu();
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    struct Cell {
        const char *heading, *typed;
        std::string before, after;
    };
    for (const Cell &c : {Cell{GetParam().price, "34", GetParam().priceBefore, GetParam().priceTyped},
                          Cell{"HL", "7", "\tH00\t", "\tH07\t"}}) {
        SCOPED_TRACE(c.heading);
        const std::string before = jobBytes();
        typeIntoPlu20(grid, c.heading, QLatin1String(c.typed));
        NoBoxes none;
        form_->action(QStringLiteral("AFile_Save"))->trigger();
        EXPECT_EQ(none.texts, QStringList());
        EXPECT_EQ(jobBytes(), withPlu20(before, c.before, c.after));
    }
}

// Closing the window with the cell editor still open asks to save the typed
// price, and Yes writes it.
TEST_P(PluWindows, CloseAsksToSaveTheCellBeingTyped)
{
    controls::TStringGridEx *grid = openPlu();
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string before = jobBytes();
    typeIntoPlu20(grid, GetParam().price, QStringLiteral("34"));
    {
        BoxAnswers yes({QMessageBox::Yes});
        auto *close = plu_->findChild<QToolButton *>(QStringLiteral("CloseBtn"));
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(yes.done());
        ASSERT_EQ(yes.texts.size(), 1);
        EXPECT_TRUE(yes.texts[0].startsWith(QStringLiteral("Save changes"))) << yes.texts[0].toStdString();
    }
    EXPECT_EQ(activeEditor(*form_), nullptr);
    EXPECT_EQ(jobBytes(), withPlu20(before, GetParam().priceBefore, GetParam().priceTyped));
}

INSTANTIATE_TEST_SUITE_P(
    Samples, PluWindows,
    ::testing::Values(PluSample{"ORV101.EDF", "C.EDF", "000020", "9001:R000020\t", "1st Price", "\tP000000/000000",
                                "\tP000034/000000"},
                      PluSample{"ORVK203.EDF", "K.EDF", "00000000000020", "9010:R00000000000020\t", "Std Prices 1",
                                "\tP00000000/00000000/", "\tP00000034/00000000/"}),
    [](const ::testing::TestParamInfo<PluSample> &info) {
        return std::string(info.param.sample).substr(0, std::string(info.param.sample).find('.'));
    });

}  // namespace
}  // namespace apptest
