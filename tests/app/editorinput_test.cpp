// Typing and pasting into the editor windows as a user does: a click on the
// cell or edit, keys to the widget that has the focus, the edit's own context
// menu, and File > Save; and the main window's commands around an edit.
#include "editorwindows.h"

#include "controls/stringgridex.h"


#include <QHeaderView>
#include <QScrollBar>

namespace apptest {
namespace {

// The grid's column whose heading reads heading, -1 when none does.
int columnHeaded(controls::TCustomStringGrid *grid, const QString &heading)
{
    for (int col = 0; col < grid->ColCount(); ++col)
        if (grid->Cells(col, 0).trimmed() == heading)
            return col;
    return -1;
}

// The grid's row whose cell in col reads text, -1 when none does.
int rowHolding(controls::TCustomStringGrid *grid, int col, const QString &text)
{
    for (int row = 1; row < grid->RowCount(); ++row)
        if (grid->Cells(col, row) == text)
            return row;
    return -1;
}

// Clicks the cell as the user does, after scrolling it into view.
void clickGridCell(controls::TCustomStringGrid *grid, int col, int row)
{
    grid->scrollTo(grid->model()->index(row - grid->FixedRows(), col));
    QApplication::processEvents();
    const QRect r = grid->CellRect(col, row);
    ASSERT_FALSE(r.isEmpty()) << col << "," << row;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->mapFrom(grid, r.center()));
}

// Keys to whatever has the focus, one at a time, as the keyboard sends them.
void typeKeys(const QString &text)
{
    for (const QChar c : text) {
        QWidget *w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, c.toLatin1());
    }
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers mods = {})
{
    QWidget *w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, key, mods);
}

// The job file's record line that starts with prefix.
std::string lineOf(const std::string &bytes, const std::string &prefix)
{
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        if (bytes.compare(at, prefix.size(), prefix) == 0)
            return bytes.substr(at, end - at);
        at = end + 1;
    }
    return {};
}

class EditorInput : public EditorWindows {
protected:
    EditorInput() { screen_ = QSize(1600, 1000); }
    // The PLU window of the sample, maximised as the user does.
    controls::TStringGridEx *openPluGrid(const char *sample, const QString &name)
    {
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        orvik::TMainForm *f = openSample(sample, name);
        if (!f)
            return nullptr;
        job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
        if (!plu)
            return nullptr;
        f->mdiArea()->activeSubWindow()->showMaximized();
        QApplication::processEvents();
        return qobject_cast<controls::TStringGridEx *>(plu->DataGrid());
    }
};

// A click on a price cell of PLU 20, 1 2, Enter, Tab: the cell takes the price
// (0.12 with two decimals), Enter and Tab each move one cell on, and File >
// Save writes the price into the job.
TEST_F(EditorInput, APriceTypedIntoEitherPluGridIsSaved)
{
    struct Case {
        const char *sample, *job, *heading, *code, *prefix, *saved;
    };
    for (const Case &c : {Case{"ORVK210.EDF", "K.EDF", "Std Prices 1", "00000000000020", "9010:R00000000000020\t",
                               "\tP00000012/00000000/"},
                          Case{"ORV101.EDF", "C.EDF", "1st Price", "000020", "9001:R000020\t", "\tP000012/000000"}}) {
        SCOPED_TRACE(c.sample);
        controls::TStringGridEx *grid = openPluGrid(c.sample, QLatin1String(c.job));
        if (!grid)
            GTEST_SKIP() << "no sample job in the program folder";
        const int col = columnHeaded(grid, QLatin1String(c.heading));
        ASSERT_GT(col, 0);
        const int row = rowHolding(grid, 1, QLatin1String(c.code));
        ASSERT_GT(row, 0);
        clickGridCell(grid, col, row);
        ASSERT_EQ(grid->Col(), col);
        ASSERT_EQ(grid->Row(), row);
        typeKeys(QStringLiteral("12"));
        pressKey(Qt::Key_Return);
        EXPECT_EQ(grid->Col(), col + 1);
        pressKey(Qt::Key_Tab);
        EXPECT_EQ(grid->Col(), col + 2);
        EXPECT_EQ(grid->Row(), row);
        EXPECT_EQ(grid->Cells(col, row).trimmed().toStdString(), "0.12");
        NoBoxes none;
        form_->action(QStringLiteral("AFile_Save"))->trigger();
        EXPECT_EQ(none.texts, QStringList());
        const std::string line = lineOf(readFile(QLatin1String(c.job)), c.prefix);
        EXPECT_NE(line.find(c.saved), std::string::npos) << line;
    }
}

// Ctrl+S with the cell editor still open over a typed price saves that price,
// in both PLU windows.
TEST_F(EditorInput, SaveWithTheCellEditorOpenWritesTheTypedPrice)
{
    struct Case {
        const char *sample, *job, *heading, *code, *prefix, *saved;
    };
    for (const Case &c : {Case{"ORVK210.EDF", "K.EDF", "Std Prices 1", "00000000000020", "9010:R00000000000020\t",
                               "\tP00000034/00000000/"},
                          Case{"ORV101.EDF", "C.EDF", "1st Price", "000020", "9001:R000020\t", "\tP000034/000000"}}) {
        SCOPED_TRACE(c.sample);
        controls::TStringGridEx *grid = openPluGrid(c.sample, QLatin1String(c.job));
        if (!grid)
            GTEST_SKIP() << "no sample job in the program folder";
        const int col = columnHeaded(grid, QLatin1String(c.heading));
        const int row = rowHolding(grid, 1, QLatin1String(c.code));
        ASSERT_GT(col, 0);
        ASSERT_GT(row, 0);
        clickGridCell(grid, col, row);
        typeKeys(QStringLiteral("34"));
        ASSERT_NE(grid->InplaceEditor(), nullptr);
        ASSERT_EQ(QApplication::focusWidget(), grid->InplaceEditor());
        NoBoxes none;
        pressKey(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(none.texts, QStringList());
        const std::string line = lineOf(readFile(QLatin1String(c.job)), c.prefix);
        EXPECT_NE(line.find(c.saved), std::string::npos) << line;
    }
}

// Save & Send All has no command: with an editor open and an edit pending it
// stays disabled in the menu and on the tool bar, and Ctrl+Alt+S changes nothing.
TEST_F(EditorInput, SaveAndSendAllStaysDisabledWithAnEditorOpen)
{
    controls::TStringGridEx *grid = openPluGrid("ORVK210.EDF", QStringLiteral("K.EDF"));
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string before = readFile(QStringLiteral("K.EDF"));
    QAction *all = form_->action(QStringLiteral("AComm_SaveSendAll"));
    EXPECT_FALSE(all->isEnabled());
    EXPECT_TRUE(form_->action(QStringLiteral("APrint_Print"))->isEnabled());
    clickGridCell(grid, columnHeaded(grid, QStringLiteral("Std Prices 1")), 1);
    typeKeys(QStringLiteral("5"));
    pressKey(Qt::Key_Return);
    EXPECT_FALSE(all->isEnabled());
    NoBoxes none;
    pressKey(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(none.texts, QStringList());
    EXPECT_EQ(readFile(QStringLiteral("K.EDF")), before);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("K.mod"))));
}

}  // namespace
}  // namespace apptest
