// Typing and pasting into the editor windows as a user does: a click on the
// cell or edit, keys to the widget that has the focus, the edit's own context
// menu, and File > Save; and the main window's commands around an edit.
#include "editorwindows.h"
#include "gridinput.h"
#include "../common/recordchange.h"

#include "controls/numericedit.h"
#include "controls/stringgridex.h"

#include <QClipboard>

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QWindow>

namespace apptest {
namespace {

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

// The classic PLU window's link PLU code (L.PLU) is a PLU code: only digits
// go into its cell, a sign or letter typed among them refused (the cell took
// the minus of a number, and the save wrote B000-12, which the send refuses),
// a paste that holds one refused whole; so the save writes links the send takes.
TEST_F(EditorInput, ALinkPluCodeCellTakesDigitsOnly)
{
    controls::TStringGridEx *grid = openPluGrid("ORV101.EDF", QStringLiteral("C.EDF"));
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("C.EDF")));
    const int col = columnHeaded(grid, QStringLiteral("L.PLU"));
    ASSERT_GT(col, 0);
    for (const char *code : {"000080", "000090"}) {
        const int row = rowHolding(grid, 1, QLatin1String(code));
        ASSERT_GT(row, 0);
        clickGridCell(grid, col, row);
        if (code == std::string("000080")) {
            typeKeys(QStringLiteral("-1X2"));
        } else {
            pressKey(Qt::Key_F2);
            for (const char *text : {"-34", "34"}) {
                QApplication::clipboard()->setText(QLatin1String(text));
                pressKey(Qt::Key_A, Qt::ControlModifier);
                pressKey(Qt::Key_V, Qt::ControlModifier);
            }
        }
        pressKey(Qt::Key_Return);
    }
    NoBoxes none;
    form_->action(QStringLiteral("AFile_Save"))->trigger();
    EXPECT_EQ(none.texts, QStringList());
    EXPECT_TRUE(lines.Changed({{"9001:R000080", testing_support::LineChange::Holds("\tB000012")},
                               {"9001:R000090", testing_support::LineChange::Holds("\tB000034")}}));
    EXPECT_TRUE(testing_support::JobIsSendable(path(QStringLiteral("C.EDF"))));
}

// The PLU windows' number columns hold what their fields hold: the links to
// a group, message, category, table or list, HALO, a count digits only, a
// flag, kitchen printer or KDS byte hexadecimal digits; a sign or another
// letter typed (or pasted) among them is refused, so the save writes numbers
// the register reads as the window shows them (the classic window wrote
// L-1/00, M0-2 and H-5, the large one L00-0/ and F-G/, which the send passed
// on as they stood).
TEST_F(EditorInput, ThePluGridsNumberColumnsTakeNoSign)
{
    struct Case {
        const char *code, *heading, *keys;
        bool paste;   // a paste of keys, refused whole, then of keys without their first
    };
    struct Window {
        const char *sample, *job, *prefix;
        std::vector<Case> cases;
        // Per PLU the fields the save writes.
        std::map<std::string, std::vector<std::string>> saved;
    };
    const Window windows[] = {
        {"ORV101.EDF", "C.EDF", "9001:R",
         {{"000080", "GA", "-1X2", false}, {"000080", "GB", "+-3", false}, {"000080", "LM", "-2", false},
          {"000080", "HL", "-5", false},   {"000080", "F1", "-G8", false}, {"000080", "RP", "-1", false},
          {"000080", "QD", "-1", false},   {"000090", "GA", "-4", true},   {"000090", "F2", "-C1", true},
          {"000090", "HL", "-7", true}},
         {{"000080", {"\tL12/03\tM002\tP000000/000000\tF08/00/00/00/\tH05\tO001\tT001\t"}},
          {"000090", {"\tL04/00\tM000\tP000000/000000\tF00/C1/00/00/\tH07\t"}}}},
        {"ORVK210.EDF", "K.EDF", "9010:R",
         {{"00000000000020", "Grp", "-1X2", false}, {"00000000000020", "Cat", "-3", false},
          {"00000000000020", "HL", "-5", false}, {"00000000000020", "F1", "-G8", false},
          {"00000000000020", "KP", "-X1", false}, {"00000000000020", "ID1", "+2", false},
          {"00000000000020", "KDS Category", "-7", false}, {"00000000000020", "Ck", "-1", false},
          {"00000000000020", "Mix & Match Table", "-1", false}, {"00000000000020", "Piece Count", "-9", false},
          {"00000000000030", "HL", "-6", true}, {"00000000000030", "F2", "-A0", true}},
         {{"00000000000020",
           {"\tL0012/", "\tG0003\t", "\tH05\tF08/00/00/00/00/00/\tK01\tJ02/00/00/00/\tA0007\t", "\tI0001\tT0001\t",
            "\tY0009\t"}},
          {"00000000000030", {"\tH06\tF00/A0/00/00/00/00/\t"}}}},
    };
    for (const Window &w : windows) {
        SCOPED_TRACE(w.sample);
        controls::TStringGridEx *grid = openPluGrid(w.sample, QLatin1String(w.job));
        if (!grid)
            GTEST_SKIP() << "no sample job in the program folder";
        const testing_support::RecordChange lines(path(QLatin1String(w.job)));
        for (const Case &c : w.cases) {
            SCOPED_TRACE(std::string(c.code) + " " + c.heading);
            const int col = columnHeaded(grid, QLatin1String(c.heading));
            ASSERT_GT(col, 0);
            const int row = rowHolding(grid, 1, QLatin1String(c.code));
            ASSERT_GT(row, 0);
            clickGridCell(grid, col, row);
            if (c.paste) {
                pressKey(Qt::Key_F2);
                for (const char *text : {c.keys, c.keys + 1}) {
                    QApplication::clipboard()->setText(QLatin1String(text));
                    pressKey(Qt::Key_A, Qt::ControlModifier);
                    pressKey(Qt::Key_V, Qt::ControlModifier);
                }
            } else {
                typeKeys(QLatin1String(c.keys));
            }
            pressKey(Qt::Key_Return);
        }
        NoBoxes none;
        form_->action(QStringLiteral("AFile_Save"))->trigger();
        EXPECT_EQ(none.texts, QStringList());
        std::map<std::string, testing_support::LineChange> expected;
        for (const auto &[code, parts] : w.saved)
            expected[w.prefix + code] = {"holds each of the fields",
                                         [parts](const std::string &data) {
                                             return std::all_of(parts.begin(), parts.end(), [&](const std::string &p) {
                                                 return data.find(p) != std::string::npos;
                                             });
                                         }};
        EXPECT_TRUE(lines.Changed(expected));
    }
}

// A PLU linked to a look-up key (the flag option 1311 names) whose link is
// beyond the job's look-up keys: a number typed into its L.PLU cell beyond
// them takes the first key, as the list shows nothing chosen; before, the
// cell took "-1" and the save wrote a link the send refuses.
TEST_F(EditorInput, ALookUpKeyNumberBeyondTheListTakesItsFirstKey)
{
    SampleEdits edits;
    edits.job = [](std::string &bytes) {
        const std::string from = "9001:R000080\tNPLU 8       \tL00/00\tM000\tP000000/000000\tF00/00/00/00/";
        const std::size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, from.size(), "9001:R000080\tNPLU 8       \tL00/00\tM000\tP000000/000000\tF00/00/00/01/");
        const std::size_t b = bytes.find("\tB000000", at);
        ASSERT_NE(b, std::string::npos);
        bytes.replace(b, 8, "\tB000050");
    };
    edits.para = [](std::string &pam) { pam.insert(pam.find("%1180,"), "%1311,4Pxxxxxxx1\r\n"); };
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("C.EDF"), edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("C.EDF")));
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    f->mdiArea()->activeSubWindow()->showMaximized();
    QApplication::processEvents();
    auto *grid = qobject_cast<controls::TStringGridEx *>(plu->DataGrid());
    const int col = columnHeaded(grid, QStringLiteral("L.PLU")), row = rowHolding(grid, 1, QStringLiteral("000080"));
    ASSERT_GT(col, 0);
    ASSERT_GT(row, 0);
    clickGridCell(grid, col, row);
    pressKey(Qt::Key_F2);
    QApplication::clipboard()->setText(QStringLiteral("99"));
    pressKey(Qt::Key_A, Qt::ControlModifier);
    pressKey(Qt::Key_V, Qt::ControlModifier);
    pressKey(Qt::Key_Return);
    NoBoxes none;
    form_->action(QStringLiteral("AFile_Save"))->trigger();
    EXPECT_EQ(none.texts, QStringList());
    EXPECT_TRUE(lines.Changed({{"9001:R000080", testing_support::LineChange::Holds("\tB000000")}}));
    EXPECT_TRUE(testing_support::JobIsSendable(path(QStringLiteral("C.EDF"))));
}

// A click on the cell that is already current, then keys at once, as a user
// who clicks a cell, looks, clicks it again and types: the keys land in that
// cell as after a click on another cell, and the save changes that PLU's
// line only, in both PLU windows.
TEST_F(EditorInput, KeysTypedRightAfterASecondClickOnTheCurrentCellLandInIt)
{
    struct Case {
        const char *sample, *job, *heading, *code, *key, *saved;
    };
    for (const Case &c : {Case{"ORVK210.EDF", "K.EDF", "Std Prices 1", "00000000000020", "9010:R00000000000020",
                               "\tP00000056/00000000/"},
                          Case{"ORV101.EDF", "C.EDF", "1st Price", "000020", "9001:R000020", "\tP000056/000000"}}) {
        SCOPED_TRACE(c.sample);
        controls::TStringGridEx *grid = openPluGrid(c.sample, QLatin1String(c.job));
        if (!grid)
            GTEST_SKIP() << "no sample job in the program folder";
        const testing_support::RecordChange lines(path(QLatin1String(c.job)));
        const int col = columnHeaded(grid, QLatin1String(c.heading));
        const int row = rowHolding(grid, 1, QLatin1String(c.code));
        ASSERT_GT(col, 0);
        ASSERT_GT(row, 0);
        clickGridCell(grid, col, row);
        ASSERT_EQ(grid->Col(), col);
        ASSERT_EQ(grid->Row(), row);
        // Long enough after the first click not to make a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        clickGridCell(grid, col, row);
        typeKeys(QStringLiteral("56"));
        pressKey(Qt::Key_Return);
        EXPECT_EQ(grid->Cells(col, row).trimmed().toStdString(), "0.56");
        // Nothing is typed later by an editor that opens after the keys.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        EXPECT_EQ(grid->InplaceEditor(), nullptr);
        NoBoxes none;
        form_->action(QStringLiteral("AFile_Save"))->trigger();
        EXPECT_EQ(none.texts, QStringList());
        EXPECT_TRUE(lines.Changed({{c.key, testing_support::LineChange::Holds(c.saved)}}));
    }
}

// Each shown column of both PLU windows, maximised, is at least as wide as
// its heading and its widest value drawn in the grid's fonts (the cell's
// insets counted), and a drag on a heading's border widens its column.
TEST_F(EditorInput, PluColumnsShowTheirHeadingsAndValuesAndWidenByDrag)
{
    for (const char *sample : {"ORVK210.EDF", "ORV101.EDF"}) {
        SCOPED_TRACE(sample);
        controls::TStringGridEx *grid = openPluGrid(sample, QStringLiteral("W") + QLatin1String(sample));
        if (!grid)
            GTEST_SKIP() << "no sample job in the program folder";
        ASSERT_GT(grid->RowCount(), 1);
        for (int col = 1; col < grid->ColCount(); ++col) {
            if (grid->ColWidths(col) <= 0)
                continue;
            const controls::TGridColumn *column = grid->GridColumns().GetItem(col);
            ASSERT_NE(column, nullptr);
            const QString heading = grid->Cells(col, 0);
            const int headingWidth = QFontMetrics(column->FixCellFont()).horizontalAdvance(heading) + 6;
            const QFontMetrics values(column->Font());
            int widest = 0, widestRow = 1;
            for (int row = 1; row < grid->RowCount(); ++row)
                if (const int w = values.horizontalAdvance(grid->Cells(col, row)); w > widest) {
                    widest = w;
                    widestRow = row;
                }
            EXPECT_GE(grid->ColWidths(col), headingWidth) << heading.toStdString();
            EXPECT_GE(grid->ColWidths(col), widest + 4)
                << heading.toStdString() << ": " << grid->Cells(col, widestRow).toStdString();
        }
        // The right border of the first scrolling column's heading, dragged 40 pixels on.
        const int col = grid->FixedCols();
        QHeaderView *header = grid->horizontalHeader();
        ASSERT_EQ(header->sectionResizeMode(col), QHeaderView::Interactive);
        const int before = grid->ColWidths(col);
        const int y = header->height() / 2;
        const QPoint border(header->sectionViewportPosition(col) + header->sectionSize(col) - 1, y);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, border);
        QTest::mouseMove(header->viewport(), border + QPoint(20, 0));
        QTest::mouseMove(header->viewport(), border + QPoint(40, 0));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, border + QPoint(40, 0));
        EXPECT_EQ(grid->ColWidths(col), before + 40);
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

// The edit's text selected with a click and Ctrl+A, a right click on the
// edit, and the entry of its context menu whose text starts with entry clicked.
void chooseFromContextMenu(QLineEdit *edit, const QString &entry)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QWindow *window = edit->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window, Qt::RightButton, {}, edit->mapTo(edit->window(), edit->rect().center()));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction *hit = nullptr;
    for (QAction *a : menu->actions())
        if (a->isVisible() && a->text().startsWith(entry))
            hit = a;
    ASSERT_NE(hit, nullptr) << entry.toStdString();
    ASSERT_TRUE(hit->isEnabled());
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(hit).center());
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

void pasteFromContextMenu(QLineEdit *edit, const QString &text)
{
    QApplication::clipboard()->setText(text);
    chooseFromContextMenu(edit, QStringLiteral("&Paste"));
}

// The same text with Ctrl+V.
void pasteWithCtrlV(QLineEdit *edit, const QString &text)
{
    QApplication::clipboard()->setText(text);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

// The field of a record's data that starts with letter, up to the next tab.
std::string fieldOf(const std::string &line, char letter)
{
    for (std::size_t at = line.find('/'); at != std::string::npos && at + 1 < line.size(); at = line.find('\t', at)) {
        ++at;
        if (line[at] == letter)
            return line.substr(at, line.find('\t', at) - at);
    }
    return {};
}

// A text pasted from the edit's context menu meets the rules Ctrl+V meets: the
// table number, the adjustment rate and the GST threshold each end as the same
// text pasted with Ctrl+V into the next row or field ends, and no record holds
// what the record cannot carry.
TEST_F(EditorInput, ContextMenuPasteKeepsTheNumericRules)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plan = openFromMenu(*f, "AEdit_TablePlan");
    ASSERT_NE(plan, nullptr);
    auto *planGrid = qobject_cast<controls::TStringGridEx *>(plan->DataGrid());
    auto *table = plan->findChild<controls::TVornNumericEdit *>(QStringLiteral("TPlanTblEdt"));
    ASSERT_NE(table, nullptr);
    clickGridCell(planGrid, 0, 3);
    pasteFromContextMenu(table, QStringLiteral("12345"));
    const QString byMenu = table->text();
    clickGridCell(planGrid, 0, 4);
    pasteWithCtrlV(table, QStringLiteral("12345"));
    EXPECT_EQ(byMenu.toStdString(), table->text().toStdString());

    job::EditorBase *rate = openFromMenu(*f, "AEdit_AjstRate");
    ASSERT_NE(rate, nullptr);
    auto *rateGrid = qobject_cast<controls::TStringGridEx *>(rate->DataGrid());
    auto *value = rate->findChild<controls::TVornNumericEdit *>(QStringLiteral("NameEdt"));
    ASSERT_NE(value, nullptr);
    clickGridCell(rateGrid, 0, 1);
    pasteFromContextMenu(value, QStringLiteral("-5"));
    clickGridCell(rateGrid, 0, 2);
    pasteWithCtrlV(value, QStringLiteral("-5"));

    job::EditorBase *gst = openFromMenu(*f, "AEdit_Tax_Gst");
    ASSERT_NE(gst, nullptr);
    auto *val1 = gst->findChild<controls::TVornNumericEdit *>(QStringLiteral("Val1"));
    auto *val2 = gst->findChild<controls::TVornNumericEdit *>(QStringLiteral("Val2"));
    ASSERT_NE(val1, nullptr);
    ASSERT_NE(val2, nullptr);
    for (const QString &text : {QStringLiteral("1e3"), QStringLiteral("-12.5")}) {
        pasteFromContextMenu(val1, text);
        pasteWithCtrlV(val2, text);
        EXPECT_EQ(val1->text().toStdString(), val2->text().toStdString()) << text.toStdString();
    }
    // Delete and Cut leave what the Delete key leaves: a zero, not an empty box.
    chooseFromContextMenu(val2, QStringLiteral("Delete"));
    EXPECT_EQ(val2->text().toStdString(), "0.00");
    pasteWithCtrlV(val2, QStringLiteral("12"));
    chooseFromContextMenu(val2, QStringLiteral("Cu&t"));
    EXPECT_EQ(val2->text().toStdString(), "0.00");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "12.00");
    pasteWithCtrlV(val2, QStringLiteral("12.5"));

    {
        NoBoxes none;
        f->action(QStringLiteral("AFile_Save"))->trigger();
        EXPECT_EQ(none.texts, QStringList());
    }
    const std::string job = readFile(QStringLiteral("S.EDF"));
    const std::string plan3 = lineOf(job, "0612:3/"), plan4 = lineOf(job, "0612:4/");
    EXPECT_EQ(fieldOf(plan3, 'T'), fieldOf(plan4, 'T')) << plan3 << " / " << plan4;
    EXPECT_EQ(plan3.find("12345"), std::string::npos) << plan3;
    const std::string rate1 = lineOf(job, "0604:1/"), rate2 = lineOf(job, "0604:2/");
    EXPECT_EQ(rate1.substr(7), rate2.substr(7)) << rate1 << " / " << rate2;
    EXPECT_EQ(rate1.find('-'), std::string::npos) << rate1;
    const std::string gstLine = lineOf(job, "5202:1/");
    const auto slash = gstLine.find('/', 8);
    ASSERT_NE(slash, std::string::npos) << gstLine;
    EXPECT_EQ(gstLine.substr(8, slash - 8), gstLine.substr(slash + 1, slash - 8)) << gstLine;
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
