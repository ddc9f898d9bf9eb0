// The PLU windows' copy and add dialogs and edit pane in the main window, on
// copies of the bundled samples: opened from their buttons, driven with
// clicks and typed keys, then File Save and the job read back.
#include "gridinput.h"
#include "pluwindowinput.h"
#include "../common/recordchange.h"
#include "../common/windowcheck.h"

#include "app/dialogs/pickupform.h"
#include "common/inifile.h"
#include "controls/ecrnameedit.h"
#include "controls/stringgridex.h"
#include "editors/plu/pludialogs.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <sstream>

namespace apptest {
namespace {

class PluDialogWindows : public EditorWindows {
protected:
    void blockCopyOnto1000(job::EditorBase *plu);
    // The lines of the job's bytes that start with prefix.
    static std::vector<std::string> linesWith(const std::string &bytes, const std::string &prefix)
    {
        std::vector<std::string> out;
        std::istringstream in(bytes);
        for (std::string l; std::getline(in, l);)
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        return out;
    }
};

// Delete, Range of PLUs, from a list sorted by name: the two PLUs picked
// stand next to each other in the list, but the deletion takes every code
// between theirs. The question names the codes, how many PLUs go and how
// many of them the list shows elsewhere; No keeps the dialog and every PLU,
// Yes deletes exactly those.
TEST_F(PluDialogWindows, TheRangeDeleteQuestionNamesTheCodesAndTheCount)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    auto *grid = qobject_cast<controls::TStringGridEx *>(plu->DataGrid());
    ASSERT_NE(grid, nullptr);
    const int name = columnHeaded(grid, QStringLiteral("PLU Name"));
    ASSERT_GT(name, 0);
    clickHeading(grid, name);
    // The first two PLUs of the name order whose codes lie apart.
    std::vector<std::string> codes;
    for (int row = 1; row < grid->RowCount(); ++row)
        codes.push_back(grid->Cells(1, row).toStdString());
    ASSERT_GE(codes.size(), 3u);
    const std::string a = std::min(codes[0], codes[1]), b = std::max(codes[0], codes[1]);
    const auto between = std::count_if(codes.begin(), codes.end(),
                                       [&](const std::string &c) { return c >= a && c <= b; });
    ASSERT_GT(between, 2) << "the first two names lie next to each other in code order";
    const std::string before = readFile(QStringLiteral("S.EDF"));
    QStringList asked;
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        fromButton<editors::TEditPluCopyForm>(plu, "DelBtn", [&](editors::TEditPluCopyForm *d) {
            clickButton(kid<QRadioButton>(d, "RngRadio"));
            chooseEntry(kid<QComboBox>(d, "PluStCb"), 0);
            chooseEntry(kid<QComboBox>(d, "PluEdCb"), 1);
            BoxAnswers box({answer});
            QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
            EXPECT_TRUE(box.done());
            asked << box.texts;
            EXPECT_EQ(d->isVisible(), answer == QMessageBox::No);
        });
    }
    ASSERT_EQ(asked.size(), 2);
    // Of them, all but the two chosen stand elsewhere in the name order.
    const QString expected = QStringLiteral("PLU codes %1 to %2: %3 PLUs\n%4 of them are listed elsewhere than between "
                                            "the two PLUs chosen.")
                                 .arg(QString::fromStdString(a), QString::fromStdString(b))
                                 .arg(between)
                                 .arg(between - 2);
    for (const QString &q : asked) {
        EXPECT_TRUE(q.startsWith(QStringLiteral("Do you delete ?"))) << q.toStdString();
        EXPECT_TRUE(q.endsWith(expected)) << q.toStdString();
    }
    f->action(QStringLiteral("AFile_Save"))->trigger();
    QApplication::processEvents();
    const std::string after = readFile(QStringLiteral("S.EDF"));
    for (const std::string &code : codes) {
        const bool gone = code >= a && code <= b;
        EXPECT_EQ(after.find("\r\n9010:R" + code + "\t") == std::string::npos, gone) << code;
        EXPECT_NE(before.find("\r\n9010:R" + code + "\t"), std::string::npos) << code;
    }
    BoxAnswers no({QMessageBox::No, QMessageBox::No});
    f->jobs()->AFile_CloseExecute();
}

TEST_F(PluDialogWindows, ABlockStartTheCodeWidthWouldCutOrThatReachesIntoTheRangeIsRefused)
{
    // PLUs 10 to 60, Block Copy of a price; typed starts: longer than the code width with
    // its last digits inside the range, and one whose block reaches into the range.
    struct Case {
        const char *sample, *field, *end, *longStart;
    };
    for (const Case &c : {Case{"ORVK203.EDF", "Std Prices 1", "00000000000060", "100000000000015"},
                          Case{"ORV101.EDF", "GA", "000060", "1000015"}}) {
        SCOPED_TRACE(c.sample);
        const QString name = QStringLiteral("S") + QLatin1String(c.sample);
        orvik::TMainForm *f = openSample(c.sample, name);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const std::string before = readFile(name);
        job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(plu, nullptr);
        QStringList refusals;
        fromButton<editors::TEditPluCopyForm>(plu, "PluCopyBtn", [&](editors::TEditPluCopyForm *d) {
            clickButton(kid<QRadioButton>(d, "RngRadio"));
            chooseEntry(kid<QComboBox>(d, "PluStCb"), 0);
            chooseEntry(kid<QComboBox>(d, "PluEdCb"), 5);
            ASSERT_TRUE(kid<QComboBox>(d, "PluEdCb")->currentText().startsWith(QLatin1String(c.end)));
            clickButton(kid<QCheckBox>(d, "BlockCopyCh"));
            tickField(d, QString::fromLatin1(c.field));
            auto *start = kid<QComboBox>(d, "CopyStCb");
            ASSERT_TRUE(start->isVisible());
            for (const QString &typed : {QString::fromLatin1(c.longStart), QStringLiteral("5")}) {
                typeInto(start->lineEdit(), typed);
                ASSERT_EQ(start->currentText(), typed);
                BoxAnswers ok({QMessageBox::Ok});
                QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
                EXPECT_TRUE(ok.done()) << typed.toStdString();
                refusals += ok.texts;
                ASSERT_TRUE(d->isVisible()) << typed.toStdString();
            }
        });
        ASSERT_EQ(refusals.size(), 2);
        for (const QString &t : refusals)
            EXPECT_TRUE(t.contains(QStringLiteral("outside the range"))) << t.toStdString();
        f->action(QStringLiteral("AFile_Save"))->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(readFile(name) == before);
        BoxAnswers no({QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
    }
}


// PLU Copy, Range of PLUs from the first to the last PLU, Block Copy onto
// 1000 with PLU Name ticked (the window's current column since its opening,
// so ticked already), Copy.
void PluDialogWindows::blockCopyOnto1000(job::EditorBase *plu)
{
    fromButton<editors::TEditPluCopyForm>(plu, "PluCopyBtn", [&](editors::TEditPluCopyForm *d) {
        clickButton(kid<QRadioButton>(d, "RngRadio"));
        auto *to = kid<QComboBox>(d, "PluEdCb");
        chooseEntry(kid<QComboBox>(d, "PluStCb"), 0);
        chooseEntry(to, to->count() - 1);
        clickButton(kid<QCheckBox>(d, "BlockCopyCh"));
        ASSERT_TRUE(fieldTicked(d, QStringLiteral("PLU Name")));
        typeInto(kid<QComboBox>(d, "CopyStCb")->lineEdit(), QStringLiteral("1000"));
        QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
    });
}

std::string code14(int n)
{
    const std::string s = std::to_string(n);
    return std::string(14 - s.size(), '0') + s;
}

// Both PLU windows open with the current cell on the name column (the first
// shown after the fixed code column), and PLU Copy opened at once starts
// with that field ticked and no other.
TEST_F(PluDialogWindows, PluCopyRightAfterTheOpeningStartsWithTheNameTicked)
{
    for (const char *sample : {"ORVK203.EDF", "ORV101.EDF"}) {
        SCOPED_TRACE(sample);
        orvik::TMainForm *f = openSample(sample, QStringLiteral("S") + QLatin1String(sample));
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(plu, nullptr);
        auto *g = qobject_cast<controls::TStringGridEx *>(plu->DataGrid());
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->Row(), 1);
        EXPECT_EQ(g->Col(), g->FixedCols());
        const QString heading = g->Cells(g->Col(), 0).trimmed();
        EXPECT_FALSE(heading.isEmpty());
        fromButton<editors::TEditPluCopyForm>(plu, "PluCopyBtn", [&](editors::TEditPluCopyForm *d) {
            auto *checks = kid<controls::TStringGridEx>(d, "PluCopyDataGrid");
            QStringList ticked;
            for (int c = 0; c + 1 < checks->ColCount(); c += 2)
                for (int r = 1; r < checks->RowCount(); ++r)
                    if (checks->Cells(c, r) == QStringLiteral("2"))
                        ticked << checks->Cells(c + 1, r).trimmed();
            EXPECT_EQ(ticked, QStringList{heading});
        });
        BoxAnswers no({QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
    }
}

// PLU Copy with every field unticked says that no field is ticked and stays
// open for one to be ticked; the job is not touched.
TEST_F(PluDialogWindows, PluCopyWithNoFieldTickedSaysSo)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    const std::string before = readFile(QStringLiteral("S.EDF"));
    fromButton<editors::TEditPluCopyForm>(plu, "PluCopyBtn", [&](editors::TEditPluCopyForm *d) {
        auto *checks = kid<controls::TStringGridEx>(d, "PluCopyDataGrid");
        for (int c = 0; c + 1 < checks->ColCount(); c += 2)
            for (int r = 1; r < checks->RowCount(); ++r)
                if (checks->Cells(c, r) == QStringLiteral("2")) {
                    QTest::mouseClick(checks->viewport(), Qt::LeftButton, {},
                                      checks->viewport()->mapFrom(checks, checks->CellRect(c, r).center()));
                    EXPECT_NE(checks->Cells(c, r), QStringLiteral("2"));
                }
        BoxAnswers ok({QMessageBox::Ok});
        QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(ok.done());
        ASSERT_EQ(ok.texts.size(), 1);
        EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("No field is ticked"))) << ok.texts[0].toStdString();
        EXPECT_TRUE(d->isVisible());
    });
    BoxAnswers no({QMessageBox::No});
    f->jobs()->AFile_CloseExecute();
    EXPECT_TRUE(no.texts.isEmpty()) << no.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(readFile(QStringLiteral("S.EDF")), before);
}

TEST_F(PluDialogWindows, BlockCopyMakesOneNewPluPerSource)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("K.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    const std::string job = readFile(QStringLiteral("K.EDF"));
    ASSERT_EQ(linesWith(job, "9010:R").size(), 10u);
    {
        NoBoxes none;
        blockCopyOnto1000(plu);
        EXPECT_EQ(none.texts, QStringList());
    }
    f->action(QStringLiteral("AFile_Save"))->trigger();
    // PLUs 10 ... 100 onto 1000 ... 1009: ten new PLUs with their names and
    // captions, nothing more.
    const std::string saved = readFile(QStringLiteral("K.EDF"));
    ASSERT_EQ(linesWith(saved, "9010:R").size(), 20u);
    for (int i = 0; i < 10; ++i) {
        const std::vector<std::string> l = linesWith(saved, "9010:R" + code14(1000 + i) + "\t");
        ASSERT_EQ(l.size(), 1u) << 1000 + i;
        EXPECT_NE(l[0].find("\tNPLU " + std::to_string(i + 1) + "\t"), std::string::npos) << l[0];
        EXPECT_EQ(linesWith(saved, "9011:R" + code14(1000 + i) + "\t").size(), 1u) << 1000 + i;
    }
    EXPECT_EQ(linesWith(saved, "9011:R").size(), linesWith(job, "9011:R").size() + 10);
}

TEST_F(PluDialogWindows, BlockCopyThatDoesNotFitThePluMemoryChangesNothing)
{
    // Room for 19 PLUs, 10 held: the ten new PLUs are one too many.
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("K.EDF"),
                                     {{}, [](std::string &pam) {
                                          const size_t at = pam.find("%2000,0_500");
                                          ASSERT_NE(at, std::string::npos);
                                          pam.replace(at, 11, "%2000,0_19");
                                      }});
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    const std::string job = readFile(QStringLiteral("K.EDF"));
    {
        BoxAnswers ok({QMessageBox::Ok});
        blockCopyOnto1000(plu);
        ASSERT_TRUE(ok.done());
        EXPECT_EQ(ok.texts, QStringList{QStringLiteral("PLU memory is full.")});
    }
    EXPECT_EQ(plu->DataGrid()->model()->rowCount(), 10);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("K.mod"))));
    f->action(QStringLiteral("AFile_Save"))->trigger();
    EXPECT_EQ(readFile(QStringLiteral("K.EDF")), job);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("K.mod"))));
}

TEST_F(PluDialogWindows, SinglePluAddsOnePluWhateverTheHiddenEndCodeHolds)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("K.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    fromButton<editors::TEditPluAddForm>(plu, "NewBtn", [&](editors::TEditPluAddForm *d) {
        // Range of PLUs, 500 to 510, then back to Single PLU: the end field
        // hides still holding 510; Create adds 500 alone.
        clickButton(kid<QRadioButton>(d, "RngRadio"));
        typeInto(kid<QLineEdit>(d, "PluCdSt"), QStringLiteral("500"));
        typeInto(kid<QLineEdit>(d, "PluCdEd"), QStringLiteral("510"));
        clickButton(kid<QRadioButton>(d, "SngRadio"));
        ASSERT_FALSE(kid<QLineEdit>(d, "PluCdEd")->isVisible());
        QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
        // The range mode still adds its range.
        clickButton(kid<QRadioButton>(d, "RngRadio"));
        typeInto(kid<QLineEdit>(d, "PluCdSt"), QStringLiteral("600"));
        typeInto(kid<QLineEdit>(d, "PluCdEd"), QStringLiteral("602"));
        QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
    });
    f->action(QStringLiteral("AFile_Save"))->trigger();
    const std::string saved = readFile(QStringLiteral("K.EDF"));
    EXPECT_EQ(linesWith(saved, "9010:R").size(), 14u);
    for (int n : {500, 600, 601, 602})
        EXPECT_EQ(linesWith(saved, "9010:R" + code14(n) + "\t").size(), 1u) << n;
    for (int n = 501; n <= 510; ++n)
        EXPECT_TRUE(linesWith(saved, "9010:R" + code14(n) + "\t").empty()) << n;
}

// Ranges of PLUs added below the grid's rows: the grid shows the last one
// added (after the second range it stayed where the first had ended), and the
// fixed PLU Code column beside it scrolls with the rows (it stayed at the
// top, so each row read the code of another PLU). Before the second range the
// user pages up a little: the Code column, whose room had not grown yet,
// pulled the grid back to the foot of the first range.
TEST_F(PluDialogWindows, TheCodeColumnScrollsWithTheRowsARangeAdded)
{
    // The large PLU window and the classic one.
    for (const char *sample : {"ORVK220.EDF", "ORV101.EDF"}) {
        SCOPED_TRACE(sample);
        orvik::TMainForm *f = openSample(sample, QStringLiteral("K") + QLatin1String(sample));
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(plu, nullptr);
        QAbstractItemView *grid = plu->DataGrid();
        auto *codes = grid->findChild<QTableView *>(QStringLiteral("FixedColumns"));
        ASSERT_NE(codes, nullptr);
        for (auto [from, to] : {std::pair{"200", "600"}, std::pair{"700", "750"}}) {
            SCOPED_TRACE(to);
            QTest::keyClick(grid, Qt::Key_PageUp);
            fromButton<editors::TEditPluAddForm>(plu, "NewBtn", [&](editors::TEditPluAddForm *d) {
                clickButton(kid<QRadioButton>(d, "RngRadio"));
                typeInto(kid<QLineEdit>(d, "PluCdSt"), QString::fromLatin1(from));
                typeInto(kid<QLineEdit>(d, "PluCdEd"), QString::fromLatin1(to));
                QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
            });
            QTest::qWait(20);
            const QModelIndex current = grid->currentIndex();
            ASSERT_EQ(grid->model()->data(current.siblingAtColumn(1)).toString().toInt(), std::atoi(to));
            const QRect row = grid->visualRect(current);
            ASSERT_TRUE(grid->viewport()->rect().contains(row.center())) << "the row added last is not in view";
            const QPoint besideRow = codes->viewport()->mapFromGlobal(grid->viewport()->mapToGlobal(row.center()));
            EXPECT_EQ(codes->indexAt(QPoint(4, besideRow.y())).row(), current.row());
        }
        BoxAnswers no({QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
    }
}

TEST_F(PluDialogWindows, ANameWithCodesTheCharacterTableLacksKeepsItsBytesWhenThePriceIsSaved)
{
    // PLU 20 named "Caf", 0xE9, " cr", 0xE8, "me": codes the window shows as "?".
    const std::string name = "Caf\xE9 cr\xE8me";
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("K.EDF"), {[&](std::string &bytes) {
                                         const size_t at = bytes.find("9010:R00000000000020\tNPLU 2\t");
                                         ASSERT_NE(at, std::string::npos);
                                         bytes.replace(at + 22, 5, name);
                                     }, {}});
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    clickCell(plu->DataGrid(), 1);
    auto *price = kid<QWidget>(plu, "PriceEdt11");
    ASSERT_NE(price, nullptr);
    for (QWidget *w = price->parentWidget(); w; w = w->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(w))
            for (int page = 0; page < tabs->count(); ++page)
                if (tabs->widget(page)->isAncestorOf(price) && tabs->currentIndex() != page)
                    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
    ASSERT_TRUE(price->isVisible());
    QTest::mouseClick(price, Qt::LeftButton);
    QTest::keyClick(price, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(price, QStringLiteral("5"));
    QTest::keyClick(price, Qt::Key_Return);
    clickCell(plu->DataGrid(), 2);
    f->action(QStringLiteral("AFile_Save"))->trigger();
    const std::vector<std::string> l = linesWith(readFile(QStringLiteral("K.EDF")), "9010:R00000000000020\t");
    ASSERT_EQ(l.size(), 1u);
    EXPECT_NE(l[0].find("\tN" + name + "\t"), std::string::npos) << l[0];
    EXPECT_NE(l[0].find("\tP00000500/"), std::string::npos) << l[0];
}

TEST_F(PluDialogWindows, ACharacterTheCodePageLacksIsRefusedInThePluName)
{
    for (const char *sample : {"ORVK210.EDF", "ORV101.EDF"}) {
        SCOPED_TRACE(sample);
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        const QString name = QStringLiteral("C") + QLatin1String(sample);
        orvik::TMainForm *f = openSample(sample, name);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const std::string job = readFile(name);
        job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(plu, nullptr);
        clickCell(plu->DataGrid(), 0);
        auto *edit = kid<controls::TEcrNameEdit>(plu, "PluNameEdt");
        ASSERT_NE(edit, nullptr);
        for (QWidget *w = edit->parentWidget(); w; w = w->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(w))
                for (int page = 0; page < tabs->count(); ++page)
                    if (tabs->widget(page)->isAncestorOf(edit) && tabs->currentIndex() != page)
                        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
        ASSERT_TRUE(edit->isVisible());
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_End);
        const QString before = edit->text();
        const int beeps = DialogService::beeps();
        // The key of a character the code page has no byte for.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x4E2D)));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(QChar(0x4E2D)));
        QApplication::sendEvent(edit, &release);
        EXPECT_EQ(edit->text(), before);
        EXPECT_EQ(DialogService::beeps(), beeps + 1);
        clickCell(plu->DataGrid(), 1);
        f->action(QStringLiteral("AFile_Save"))->trigger();
        EXPECT_EQ(readFile(name), job);
    }
}

// PLU Copy and Add: the controls of the mode chosen show whatever chooses it,
// with their captions; the field list shows every title whole, and every
// code field has a name a screen reader says.
TEST_F(PluDialogWindows, TheModeButtonsShowTheirControlsWhateverChecksThem)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    std::string endCode;
    fromButton<editors::TEditPluCopyForm>(plu, "PluCopyBtn", [&](editors::TEditPluCopyForm *d) {
        // Every field title of the list shows whole in its column.
        auto *checks = kid<controls::TStringGridEx>(d, "PluCopyDataGrid");
        for (int c = 1; c < checks->ColCount(); c += 2)
            for (int r = 1; r < checks->RowCount(); ++r)
                EXPECT_LE(checks->ColumnWidthFor(c, checks->Cells(c, r)), checks->columnWidth(c))
                    << checks->Cells(c, r).toStdString();
        auto *sng = kid<QRadioButton>(d, "SngRadio");
        auto *rng = kid<QRadioButton>(d, "RngRadio");
        auto *end = kid<QComboBox>(d, "PluEdCb");
        auto *block = kid<QCheckBox>(d, "BlockCopyCh");
        clickButton(sng);
        ASSERT_TRUE(sng->hasFocus());
        ASSERT_FALSE(end->isVisible());
        // Range by the arrow key: the end code, Block Copy and the range captions show.
        QTest::keyClick(sng, Qt::Key_Down);
        ASSERT_TRUE(rng->isChecked());
        EXPECT_TRUE(end->isVisible());
        EXPECT_TRUE(block->isVisible());
        EXPECT_EQ(kid<QLabel>(d, "PluLbSt")->text(), QStringLiteral("Copy Start PLU Code"));
        EXPECT_EQ(kid<QLabel>(d, "PluLbEd")->text(), QStringLiteral("Copy End PLU Code"));
        // Block Copy through its accessibility action: the copy start shows.
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(block);
        ASSERT_TRUE(a && a->actionInterface());
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        ASSERT_TRUE(block->isChecked());
        EXPECT_TRUE(kid<QComboBox>(d, "CopyStCb")->isVisible());
        EXPECT_FALSE(sng->isEnabled());
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        ASSERT_FALSE(block->isChecked());
        EXPECT_FALSE(kid<QComboBox>(d, "CopyStCb")->isVisible());
        EXPECT_TRUE(sng->isEnabled());
        // The end the user chose is the one the copy takes.
        chooseEntry(end, 2);
        QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
        EXPECT_FALSE(d->isVisible());
        endCode = d->EndCode;
    });
    EXPECT_EQ(endCode, "00000000000030");

    fromButton<editors::TEditPluAddForm>(plu, "NewBtn", [&](editors::TEditPluAddForm *d) {
        auto *sng = kid<QRadioButton>(d, "SngRadio");
        clickButton(sng);
        ASSERT_FALSE(kid<QLineEdit>(d, "PluCdEd")->isVisible());
        EXPECT_EQ(testing_support::checkWindowControls(d, testing_support::Check::Names).join(QLatin1Char('\n')).toStdString(),
                  "");
        QTest::keyClick(sng, Qt::Key_Down);
        ASSERT_TRUE(kid<QRadioButton>(d, "RngRadio")->isChecked());
        EXPECT_TRUE(kid<QLineEdit>(d, "PluCdEd")->isVisible());
        EXPECT_TRUE(kid<QLabel>(d, "PluLbEd")->isVisible());
        EXPECT_EQ(testing_support::checkWindowControls(d, testing_support::Check::Names).join(QLatin1Char('\n')).toStdString(),
                  "");
        QTest::keyClick(kid<QRadioButton>(d, "RngRadio"), Qt::Key_Up);
        ASSERT_TRUE(sng->isChecked());
        EXPECT_FALSE(kid<QLineEdit>(d, "PluCdEd")->isVisible());
    });
}

TEST_F(PluDialogWindows, TheEditPaneShowsOnlyTheControlsOfTheChosenFields)
{
    // The column setting as the job's .ini keeps it: name and standard prices, then every field.
    const char *setup[] = {"PluNameEdt", "PluNameLb", "DbBtn", "PluNameEdt2", "PluNameLb2", "DbBtn2", "GroupACb",
                           "GroupLb", "Group_PickUpBtn", "CatCb", "CatLb", "Category_PickUpBtn", "HALOEdt", "HALOLb",
                           "Mpwedt", "MpwLb", "PceCntEdt", "PceCntLb"};
    const char *elsewhere[] = {"PriceEdt21", "CookInstGrpCb", "CondiGrp1Cb", "CondiLimEd1", "ExtPriceEdt", "MDisCb",
                               "KpFlagEdt", "KDSCategoryEdt", "KDSIdEdt", "StockRCb", "StockEdit", "StockAEdit", "PluFlag",
                               "GBtnEBox"};
    for (const char *list : {"RNP1", ""}) {
        SCOPED_TRACE(list);
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        const QString name = QStringLiteral("V%1").arg(int(std::string(list).size()));
        common::IniWriteString("ColumnSetting", "ColumnList", list, path(name + QStringLiteral(".ini")));
        orvik::TMainForm *f = openSample("ORVK210.EDF", name + QStringLiteral(".EDF"));
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(plu, nullptr);
        auto *pages = kid<QTabWidget>(plu, "PageControl1");
        ASSERT_NE(pages, nullptr);
        const bool all = *list == 0;
        QStringList tabs;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->isTabVisible(i))
                tabs << pages->widget(i)->objectName();
        EXPECT_EQ(tabs, all ? QStringList({"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4", "TabSheet5", "TabSheet6",
                                           "TabSheet7", "TabSheet8", "TabSheet9"})
                            : QStringList({"TabSheet1", "TabSheet2", "TabSheet6"}));
        // The Setup page as the user brings it to the front.
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(0).center());
        ASSERT_EQ(pages->currentIndex(), 0);
        for (const char *control : setup) {
            auto *w = kid<QWidget>(plu, control);
            ASSERT_NE(w, nullptr);
            const bool name = QByteArray(control).startsWith("PluName") && !QByteArray(control).endsWith('2');
            EXPECT_EQ(w->isVisible(), all || name || QByteArray(control) == "DbBtn") << control;
        }
        for (const char *control : {"PriceEdt11", "PriceEdt13", "PriceEdt21"}) {
            auto *w = kid<QWidget>(plu, control);
            EXPECT_EQ(w->isVisibleTo(pages->widget(1)), all || QByteArray(control)[8] == '1') << control;
        }
        if (all)
            for (const char *control : elsewhere) {
                auto *w = kid<QWidget>(plu, control);
                ASSERT_NE(w, nullptr);
                QWidget *page = w;
                while (page && page->parentWidget() && !page->objectName().startsWith(QLatin1String("TabSheet")))
                    page = page->parentWidget();
                EXPECT_TRUE(w->isVisibleTo(page)) << control;
            }
    }
}

// Every name of the pick-up list fits its column, and the last column reaches the grid's right edge:
// at the opening size, and after the dialog is made wider and narrower.
void expectNamesReadable(orvik::TPickupForm *d, int nameCol)
{
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    QApplication::processEvents();
    controls::TStringGridEx *grid = d->DataGrid();
    ASSERT_GT(grid->RowCount(), 1);
    const QFontMetrics fm(grid->font());
    const auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        for (int r = 1; r < grid->RowCount(); ++r) {
            const QString name = grid->Cells(nameCol, r);
            EXPECT_LE(fm.horizontalAdvance(name), grid->ColWidths(nameCol)) << "row " << r << " " << name.toStdString();
        }
        int sum = grid->GridLineWidth();
        for (int c = 0; c < grid->ColCount(); ++c)
            sum += grid->ColWidths(c) + grid->GridLineWidth();
        EXPECT_GE(sum, grid->viewport()->width());
        EXPECT_GT(grid->viewport()->width(), 100);
    };
    check("opened");
    const QSize opened = d->size();
    d->resize(opened.width() + 120, opened.height());
    QApplication::processEvents();
    check("wider");
    d->resize(opened);
    QApplication::processEvents();
    check("narrower again");
}

TEST_F(PluDialogWindows, PickUpListsShowEveryNameWhole)
{
    {
        SCOPED_TRACE("large register: PLU window, Group pick-up and cooking group contents");
        orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(plu, nullptr);
        bool seen = false;
        fromButton<orvik::TPickupForm>(plu, "Group_PickUpBtn", [&](orvik::TPickupForm *d) {
            seen = true;
            expectNamesReadable(d, 1);
        });
        EXPECT_TRUE(seen);
        job::EditorBase *cooking = openFromMenu(*f, "AEdit_CookingGroup");
        ASSERT_NE(cooking, nullptr);
        clickCell(cooking->DataGrid(), 0);
        seen = false;
        fromButton<orvik::TPickupForm>(cooking, "PickUpBtn", [&](orvik::TPickupForm *d) {
            seen = true;
            expectNamesReadable(d, 1);
        });
        EXPECT_TRUE(seen);
        BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
    }
    SCOPED_TRACE("classic register: Clerk PLU/Group-A Assignment pick-up");
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("C.EDF"));
    ASSERT_NE(f, nullptr);
    job::EditorBase *assign = openFromMenu(*f, "AEdit_PluAssign");
    ASSERT_NE(assign, nullptr);
    bool seen = false;
    fromButton<orvik::TPickupForm>(assign, "PickUpBtn", [&](orvik::TPickupForm *d) {
        seen = true;
        expectNamesReadable(d, 2);
    });
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

// "PLU Name for Display" is offered only where the PLU line has a field for
// it: not in the classic pane of the classic sample, whose PLU lines have
// none; on the large-register sample a display name typed reaches the PLU's
// line, and no other line changes (the key caption shows the PLU name, not
// this one).
TEST_F(PluDialogWindows, TheDisplayNameIsOfferedOnlyWhereThePluLineHoldsIt)
{
    {
        orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("C.EDF"));
        ASSERT_NE(f, nullptr);
        job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(plu, nullptr);
        auto *name = kid<QWidget>(plu, "PluNameEdt");
        auto *display = kid<QWidget>(plu, "PluNameEdt2");
        ASSERT_TRUE(name && display);
        QWidget *page = name;
        while (page->parentWidget() && !qobject_cast<QStackedWidget *>(page->parentWidget()))
            page = page->parentWidget();
        EXPECT_TRUE(name->isVisibleTo(page));
        EXPECT_FALSE(display->isVisibleTo(page));
        EXPECT_FALSE(kid<QWidget>(plu, "PluNameDpLb")->isVisibleTo(page));
        plu->close();
        QApplication::processEvents();
        BoxAnswers no({QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
    }
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("L.EDF"));
    ASSERT_NE(f, nullptr);
    const testing_support::RecordChange lines(path(QStringLiteral("L.EDF")));
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    auto *display = kid<controls::TEcrNameEdit>(plu, "PluNameEdt2");
    ASSERT_NE(display, nullptr);
    // PLU 40, which has no touch caption line of its own.
    EditorWindows::clickCell(plu->DataGrid(), 3);
    ASSERT_EQ(display->Bytes(), "PLU 4");
    QTest::mouseClick(display, Qt::LeftButton);
    QTest::keyClick(display, Qt::Key_End);
    QTest::keyClick(display, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(display, QStringLiteral("SHOWN"));
    EditorWindows::clickCell(plu->DataGrid(), 0);
    EXPECT_TRUE(lines.Saved([&] { f->action(QStringLiteral("AFile_Save"))->trigger(); },
                            {{"9010:R00000000000040", testing_support::LineChange::Holds("\tnSHOWN")}}));
    plu->close();
    QApplication::processEvents();
}

} // namespace
} // namespace apptest
