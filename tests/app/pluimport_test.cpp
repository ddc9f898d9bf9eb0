// The Excel Import of the PLU windows and of the customer window in the main
// window, on copies of the bundled samples: the file chosen in the real file dialog, the columns paired in the
// real matching dialog ("<<", OK), the questions and the closing report
// answered in the real message boxes, then File Save and the job read back.
#include "importwindows.h"
#include "gridinput.h"
#include "../common/recordchange.h"

#include "app/dialogs/plulistform.h"
#include "app/helpsystem.h"
#include "common/filelayer.h"
#include "common/sheet/sheet.h"
#include "controls/ecrnameedit.h"
#include "controls/statusprogressbar.h"
#include "editors/masters/customerform.h"

#include <QDir>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QProgressBar>
#include <QToolButton>

#include <sys/stat.h>

namespace apptest {
namespace {

// Presses F1 in the column dialog when it comes up, then Cancel.
class HelpKeyAnswer {
public:
    HelpKeyAnswer()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *d = qobject_cast<orvik::TEditPluListForm *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            if (QApplication::activeWindow() != d) {
                d->activateWindow();   // as the window system does when it shows
                return;
            }
            ++answered;
            QTest::keyClick(d, Qt::Key_F1);
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("CancelBtn")), Qt::LeftButton);
        });
        timer_.start();
    }
    int answered = 0;

private:
    QTimer timer_;
};


// Flag cells that are not one or two hexadecimal digits and group, KDS
// category and piece count cells with another character than digits (a
// sign among them) or more digits than the field holds are refused, named in the closing report, and the PLU keeps its value; the
// good cells of the same file are taken.
TEST_F(PluImportWindows, FlagAndGroupCellsTheRegisterCannotReadAreRefusedAndTheCellsKeepTheirValues)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"), {[](std::string &bytes) {
                                         // PLUs 20 and 40 with values of their own in F1, KP, ID1 and Grp.
                                         for (const char *code : {"00000000000020", "00000000000040"}) {
                                             const size_t at = bytes.find(std::string("\r\n9010:R") + code);
                                             ASSERT_NE(at, std::string::npos);
                                             const size_t end = bytes.find("\r\n", at + 2);
                                             std::string line = bytes.substr(at, end - at);
                                             replaceIn(line, "\tF00/", "\tF5A/");
                                             replaceIn(line, "\tK00", "\tK03");
                                             replaceIn(line, "\tJ00/", "\tJ04/");
                                             replaceIn(line, "\tL0000/", "\tL0002/");
                                             replaceIn(line, "\tA0000", "\tA0004");
                                             replaceIn(line, "\tY0000", "\tY0006");
                                             bytes.replace(at, end - at, line);
                                         }
                                     }, {}});
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    const QString csv = path(QStringLiteral("flags.csv"));
    writeFile(QStringLiteral("flags.csv"), "PLU Code,F1,KP,ID1,Grp,KDS Category,Piece Count\r\n"
                                           "20,ZZ,255,-1,99999,-7,+9\r\n"
                                           "30,7,ff, 1 ,  12 , 5 ,3\r\n"
                                           "40,255,7,G,-1,1X,-3\r\n");
    const QStringList texts = importFile(plu, csv);
    ASSERT_EQ(texts.size(), 2) << texts.join(QStringLiteral(" | ")).toStdString();
    const QString report = texts.back();
    EXPECT_TRUE(report.contains(QStringLiteral("Value refused: 11 (row 2: F1, KP, ID1, Grp, KDS Category, Piece Count; row 4: F1, ID1, Grp, KDS Category, Piece Count)")))
        << report.toStdString();

    const std::string l20 = savedLine(*f, "00000000000020");
    const std::string l30 = lineOf("00000000000030");
    const std::string l40 = lineOf("00000000000040");
    struct Case { const std::string &line; char letter; const char *value; };
    for (const Case &c : {Case{l20, 'F', "F5A/00/00/00/00/00/"}, Case{l20, 'K', "K03"}, Case{l20, 'J', "J04/00/00/00/"},
                          Case{l20, 'L', "L0002/"}, Case{l30, 'F', "F07/00/00/00/00/00/"}, Case{l30, 'K', "KFF"},
                          Case{l30, 'J', "J01/00/00/00/"}, Case{l30, 'L', "L0012/"}, Case{l40, 'F', "F5A/00/00/00/00/00/"},
                          Case{l40, 'K', "K07"}, Case{l40, 'J', "J04/00/00/00/"}, Case{l40, 'L', "L0002/"},
                          Case{l20, 'A', "A0004"}, Case{l20, 'Y', "Y0006"}, Case{l30, 'A', "A0005"}, Case{l30, 'Y', "Y0003"},
                          Case{l40, 'A', "A0004"}, Case{l40, 'Y', "Y0006"}})
        EXPECT_EQ(field(c.line, c.letter), c.value) << c.line;
}

// Cells whose value the workbook does not hold as the sheet shows it: a
// formula saved without its result leaves its row out, and so does a date in
// the price column; both are named by row and heading, and those PLUs keep
// their record lines byte for byte. A date in the name column is read as the
// sheet shows it.
TEST_F(PluImportWindows, FormulasWithoutResultsAndDatesInPriceColumnsLeaveTheirPluAsItWas)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string l10 = lineOf("00000000000010"), l20 = lineOf("00000000000020");
    ASSERT_FALSE(l10.empty());
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    const QStringList texts = importFile(plu, fixture("k203-unread.xlsx"));
    ASSERT_EQ(texts.size(), 2) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(texts[1].contains(QStringLiteral("Formula saved without its result: 2 (row 2: PLU Name, Std Prices 1)")))
        << texts[1].toStdString();
    EXPECT_TRUE(texts[1].contains(QStringLiteral("Date in a column of numbers or codes: 1 (row 3: Std Prices 1)")))
        << texts[1].toStdString();
    EXPECT_EQ(savedLine(*f, "00000000000010"), l10);
    EXPECT_EQ(lineOf("00000000000020"), l20);
    const std::string l30 = lineOf("00000000000030");
    EXPECT_EQ(field(l30, 'N').substr(0, 11), "N2026-12-14") << l30;
    EXPECT_EQ(field(l30, 'P').substr(0, 10), "P00000150/") << l30;
}

// Merged cells: the cells a merge covers hold nothing in the file, so a row
// with a paired cell under another's merge, or with its code under the code
// above, is left out and named; the rows around it come in. A hidden first
// sheet is passed over for the sheet the workbook shows.
TEST_F(PluImportWindows, MergedCellsLeaveTheirRowOutAndAHiddenFirstSheetIsPassedOver)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string l10 = lineOf("00000000000010");
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    QStringList texts = importFile(plu, fixture("k203-merged.xlsx"));
    ASSERT_EQ(texts.size(), 2) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(texts[1].contains(QStringLiteral("Cell merged with a neighbour: 2 (row 2: Std Prices 1; row 4: PLU Code)")))
        << texts[1].toStdString();
    EXPECT_EQ(savedLine(*f, "00000000000010"), l10);
    EXPECT_EQ(field(lineOf("00000000000020"), 'N').substr(0, 7), "NTWENTY") << lineOf("00000000000020");
    EXPECT_EQ(field(lineOf("00000000000020"), 'P').substr(0, 10), "P00000250/") << lineOf("00000000000020");
    EXPECT_EQ(field(lineOf("00000000000030"), 'N').substr(0, 7), "NTHIRTY") << lineOf("00000000000030");

    texts = importFile(plu, fixture("k210-hidden.xlsx"));
    EXPECT_EQ(texts.size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(field(savedLine(*f, "00000000000020"), 'N').substr(0, 6), "NSHOWN") << lineOf("00000000000020");
}

// Files the import cannot use are named before any column matching, each
// with what to do about it: a workbook saved with a password in the
// spreadsheet program (an .xls with RC4 encryption written by LibreOffice, an
// .xlsx kept as an encrypted package), a CSV written with ';' as separator, a
// workbook whose PLUs are on its second sheet. The job stays as it was.
TEST_F(PluImportWindows, FilesTheImportCannotUseAreNamedBeforeTheMatching)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    struct Case { QString file; const char *says, *hint; };
    for (const Case &c : {Case{fixture("protected.xls"), "protected by a password", "without a password"},
                          Case{QStringLiteral(ORVIK_TEST_DATA "/../../sheet/data/protected.xlsx"), "protected by a password",
                               "without a password"},
                          Case{fixture("k210-semicolon.csv"), "single column", "';' as separator"},
                          Case{fixture("k210-sheet2.xlsx"), "first sheet", "no column headings"}}) {
        const QStringList texts = importFile(plu, c.file, false);
        ASSERT_EQ(texts.size(), 1) << c.file.toStdString();
        EXPECT_TRUE(texts.front().startsWith(QStringLiteral("Excel Error\n"))) << texts.front().toStdString();
        EXPECT_TRUE(texts.front().contains(QLatin1String(c.says))) << texts.front().toStdString();
        EXPECT_TRUE(texts.front().contains(QLatin1String(c.hint))) << texts.front().toStdString();
        EXPECT_FALSE(texts.front().contains(QStringLiteral("damaged"))) << texts.front().toStdString();
    }
    f->action(QStringLiteral("AFile_Save"))->trigger();
    EXPECT_EQ(readFile(QStringLiteral("S.EDF")), shipped("ORVK210.EDF"));
}

// Sheets with headings but no PLU below them (nothing else, blank lines, rows
// without a code): after the matching the import says that no PLU row was
// found, and the job stays as it was.
TEST_F(PluImportWindows, ASheetWithoutAPluRowSaysSo)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    for (const std::string &csv : {std::string("PLU Code,PLU Name\r\n"),
                                   "PLU Code,PLU Name\r\n" + std::string(20000, '\n'),
                                   std::string("PLU Code,PLU Name\r\n,TEA\r\n,COFFEE\r\n")}) {
        writeFile(QStringLiteral("none.csv"), csv);
        // The question on the columns left unpaired, then the import's word.
        const QStringList texts = importFile(plu, path(QStringLiteral("none.csv")));
        ASSERT_EQ(texts.size(), 2) << texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(texts[1], QStringLiteral("No PLU row was found: no row below the headings of the first sheet holds a "
                                           "PLU code. Nothing was imported."))
            << csv.substr(0, 40);
    }
    f->action(QStringLiteral("AFile_Save"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(readFile(QStringLiteral("S.EDF")), shipped("ORVK210.EDF"));
}

// A PLU code as a sheet gives it: the characters the send takes in a code
// (hex digits of either case; full-width digits read as digits) come in as
// codes; a code with a sign, a blank or a hyphen leaves its row out, named.
// What the save writes, the job sends, and a later edit of such a PLU in the
// grid keeps its code.
TEST_F(PluImportWindows, ACodeIsTakenInTheFormTheSendTakes)
{
    useShiftJisWithShippedKanji();
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    writeFile(QStringLiteral("codes.csv"), "PLU Code,PLU Name\r\nC,CEE\r\n+/,PLUS\r\n1 2,BLANK\r\n12-34,HYPHEN\r\n,EMPTY\r\n"
                                           "\x82\x56\x82\x57,WIDE\r\n00b1,SMALL\r\n");
    const QStringList texts = importFile(plu, path(QStringLiteral("codes.csv")));
    ASSERT_EQ(texts.size(), 2) << texts.join(QStringLiteral(" | ")).toStdString();  // the unpaired columns, the report
    EXPECT_TRUE(texts[1].contains(QStringLiteral("No PLU code: 3 (rows 3, 4, 5)"))) << texts[1].toStdString();
    using testing_support::LineChange;
    EXPECT_TRUE(lines.Saved(
        [&] {
            NoBoxes none;
            f->action(QStringLiteral("AFile_Save"))->trigger();
            QApplication::processEvents();
        },
        {{"9010:R0000000000000C", LineChange::Holds("NCEE\t")}, {"9011:R0000000000000C", LineChange::Any()},
         {"9010:R00000000000078", LineChange::Holds("NWIDE\t")}, {"9011:R00000000000078", LineChange::Any()},
         {"9010:R000000000000b1", LineChange::Holds("NSMALL\t")}, {"9011:R000000000000b1", LineChange::Any()}}));
    EXPECT_TRUE(testing_support::JobIsSendable(path(QStringLiteral("S.EDF"))));
    // Renamed in the grid and saved again, such a PLU keeps its code.
    auto *grid = qobject_cast<controls::TStringGridEx *>(plu->DataGrid());
    ASSERT_NE(grid, nullptr);
    const int name = columnHeaded(grid, QStringLiteral("PLU Name")), row = rowHolding(grid, 1, QStringLiteral("000000000000b1"));
    ASSERT_GT(name, 0);
    ASSERT_GT(row, 0);
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    clickGridCell(grid, name, row);
    typeKeys(QStringLiteral("RENAMED"));
    pressKey(Qt::Key_Return);
    const testing_support::RecordChange renamed(path(QStringLiteral("S.EDF")));
    EXPECT_TRUE(renamed.Saved(
        [&] {
            NoBoxes none;
            f->action(QStringLiteral("AFile_Save"))->trigger();
            QApplication::processEvents();
        },
        {{"9010:R000000000000b1", LineChange::Holds("NRENAMED\t")}, {"9011:R000000000000b1", LineChange::Any()}}));
}

// The PLUs just exported, imported again unedited (the export itself and
// LibreOffice's resaves of it as .xlsx, .xls and CSV) with every column
// paired, then saved: the job stays byte-identical, captions and key texts
// included, in both series.
TEST_F(PluImportWindows, AnUneditedWorkbookImportedAndSavedLeavesTheJobByteIdentical)
{
    struct Case { const char *sample, *name; };
    int n = 0;
    for (const Case &c : {Case{"ORVK210.EDF", "k210-export.xlsx"}, Case{"ORVK210.EDF", "k210-resave.xlsx"},
                          Case{"ORVK210.EDF", "k210-resave.xls"}, Case{"ORVK210.EDF", "k210-resave.csv"},
                          Case{"ORV101.EDF", "c101-export.xlsx"}, Case{"ORV101.EDF", "c101-resave.xlsx"},
                          Case{"ORV101.EDF", "c101-resave.xls"}, Case{"ORV101.EDF", "c101-resave.csv"}}) {
        const char *name = c.name;
        const QString job = QStringLiteral("J%1.EDF").arg(++n);  // each case a job of its own
        orvik::TMainForm *f = openSample(c.sample, job);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(plu, nullptr);
        // Every column paired: no question, and nothing to report.
        const QStringList texts = importFile(plu, fixture(name));
        EXPECT_EQ(texts.size(), 0) << name << ": " << texts.join(QStringLiteral(" | ")).toStdString();
        f->action(QStringLiteral("AFile_Save"))->trigger();
        QApplication::processEvents();
        const std::string after = readFile(job);
        const std::string before = shipped(c.sample);
        EXPECT_TRUE(after == before) << name;
        if (after != before) {
            const std::vector<std::string> a = common::SplitLines(after), b = common::SplitLines(before);
            for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
                if (a[i] != b[i]) {
                    ADD_FAILURE() << name << " first changed line:\n" << b[i] << "\n" << a[i];
                    break;
                }
        }
        BoxAnswers no({QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
    }
}

// The 203 window's own export imported back, then the same export with one
// kitchen printer name changed: the first import leaves the job
// byte-identical, the second changes that field of that PLU and nothing else;
// its key caption (9011), which follows the PLU name, stays as read.
TEST_F(PluImportWindows, AKitchenPrinterNameImportedChangesThatFieldAndNotTheKeyCaption)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string before = readFile(QStringLiteral("S.EDF"));
    ASSERT_NE(before.find("\r\n9011:R00000000000010\tVF800\tWFFFF\tXCOFFEE"), std::string::npos);
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    const QString exported = path(QStringLiteral("plu.xlsx"));
    {
        FileDialogAnswer name(exported);
        QTest::mouseClick(plu->findChild<QToolButton *>(QStringLiteral("ExportBtn")), Qt::LeftButton);
        ASSERT_TRUE(name.done());
    }
    importFile(plu, exported);
    f->action(QStringLiteral("AFile_Save"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(readFile(QStringLiteral("S.EDF")) == before) << "the export imported back changed the job";

    // The export with PLU 10's kitchen printer name changed, every other cell as written.
    sheet::SheetTable table;
    ASSERT_TRUE(sheet::ReadSheet(exported, {}, table).ok());
    int kpColumn = -1, pluRow = -1;
    for (int c = 0; c < table.columnCount(); ++c)
        if (table.cell(0, c) == "PLU Name for KP")
            kpColumn = c;
    for (int r = 1; r < table.rowCount(); ++r)
        if (table.cell(r, 0) == "00000000000010")
            pluRow = r;
    ASSERT_GE(kpColumn, 0);
    ASSERT_GE(pluRow, 0);
    const QString edited = path(QStringLiteral("edited.xlsx"));
    {
        sheet::SheetWriter writer;
        ASSERT_TRUE(writer.open(edited).ok());
        for (int r = 0; r < table.rowCount(); ++r) {
            std::vector<std::string> cells;
            for (int c = 0; c < table.columnCount(); ++c)
                cells.emplace_back(r == pluRow && c == kpColumn ? std::string_view("HOT COFFEE") : table.cell(r, c));
            writer.addRow(cells);
        }
        ASSERT_TRUE(writer.close().ok());
    }
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    importFile(plu, edited);
    f->action(QStringLiteral("AFile_Save"))->trigger();
    QApplication::processEvents();
    const std::string line = lines.Before().at("9010:R00000000000010");
    std::string expected = line;
    replaceIn(expected, "\tnPLU 1\t", "\tnHOT COFFEE\t");   // a changed name takes the form the job keeps
    EXPECT_TRUE(lines.Changed({{"9010:R00000000000010", testing_support::LineChange::Is(expected)}}));
}

// A row with one value the register cannot take (a price 12.3.4) beside a new
// name, in a CSV file and in a workbook: the name comes in, the price keeps
// its value, and the report says so, naming the cell as not imported in a
// row that was (not the row as left out).
TEST_F(PluImportWindows, ARefusedCellIsReportedAsACellNotImportedAndTheRestOfItsRowComesIn)
{
    const std::vector<std::vector<std::string>> sheet = {{"PLU Code", "PLU Name", "Std Prices 1"},
                                                         {"50", "PARTIAL50", "12.3.4"}};
    for (const char *kind : {"csv", "xlsx"}) {
        SCOPED_TRACE(kind);
        orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const std::string before = lineOf("00000000000050");
        ASSERT_FALSE(before.empty());
        job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(plu, nullptr);
        const QString file = path(QStringLiteral("partial.") + QLatin1String(kind));
        if (std::string(kind) == "csv") {
            writeFile(QStringLiteral("partial.csv"), "PLU Code,PLU Name,Std Prices 1\r\n50,PARTIAL50,12.3.4\r\n");
        } else {
            sheet::SheetWriter writer;
            ASSERT_TRUE(writer.open(file).ok());
            for (const std::vector<std::string> &row : sheet)
                writer.addRow(row);
            ASSERT_TRUE(writer.close().ok());
        }
        const QStringList texts = importFile(plu, file);
        ASSERT_FALSE(texts.isEmpty());
        const QString report = texts.back();
        EXPECT_TRUE(report.startsWith(QStringLiteral("Some cells of the file were not imported; the other cells of their "
                                                     "rows were.\nValue refused: 1 (row 2: Std Prices 1)")))
            << report.toStdString();
        EXPECT_FALSE(report.contains(QStringLiteral("Some rows"))) << report.toStdString();
        const std::string after = savedLine(*f, "00000000000050");
        EXPECT_EQ(field(after, 'N').substr(0, 10), "NPARTIAL50") << after;
        EXPECT_EQ(field(after, 'P'), field(before, 'P')) << after;
        BoxAnswers no({QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
        QFile::remove(path(QStringLiteral("S.EDF")));
    }
}

// Cells LibreOffice keeps as numbers (typed 150, 1.5, 10, a formula, a stock
// number) are read in whole units, in .xlsx and .xls alike; a number with more decimals than the
// price has is refused; a text cell without a decimal separator keeps the
// register's reading (1250 gives 12.50) and the report names its row.
TEST_F(PluImportWindows, NumberCellsAreReadInWholeUnitsAndTextCellsAsTheRegisterKeysThem)
{
    for (const char *name : {"k210-numbers.xlsx", "k210-numbers.xls"}) {
        orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(plu, nullptr);
        const QStringList texts = importFile(plu, fixture(name));
        // Every column paired: the report and the note on number cells, no question.
        ASSERT_EQ(texts.size(), 2) << name << ": " << texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(texts[0].contains(QStringLiteral("Value refused: 1 (row 7: Std Prices 1)"))) << texts[0].toStdString();
        EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Cells stored as numbers were read in whole units")))
            << texts[1].toStdString();
        EXPECT_TRUE(texts[1].contains(QStringLiteral("Price cells without a decimal separator: 1 (row 6: Std Prices 1)")))
            << texts[1].toStdString();
        savedLine(*f, "00000000000010");
        struct Case { const char *code; const char *prices; };
        for (const Case &c : {Case{"00000000000010", "P00015000/"}, Case{"00000000000020", "P00000150/"},
                              Case{"00000000000030", "P00001050/"}, Case{"00000000000050", "P00001250/"},
                              Case{"00000000000060", "P00000000/"}, Case{"00000000000110", "P00001000/"}})
            EXPECT_EQ(field(lineOf(c.code), 'P').substr(0, 10), c.prices) << name << " " << lineOf(c.code);
        // The stock number goes with the save's send file.
        std::string sed;
        common::ReadFileBytes(path(QStringLiteral("S.sed")), sed);
        const size_t at = sed.find("9010:R00000000000040\t");
        ASSERT_NE(at, std::string::npos) << name;
        const std::string l40 = sed.substr(at, sed.find("\r\n", at) - at);
        EXPECT_EQ(field(l40, 'S'), "S12000") << name << " " << l40;
        BoxAnswers no({QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
        QFile::remove(path(QStringLiteral("S.EDF")));
        QFile::remove(path(QStringLiteral("S.sed")));
    }
}

// LibreOffice's UTF-8 CSV (no byte-order mark): the names beyond ASCII are
// read as UTF-8 and saved in the register's code page; the characters the
// code page cannot hold are named in a report with their rows, never left
// out without a word, also where none of a name's characters is left (a
// Greek name saved blank).
TEST_F(PluImportWindows, AUtf8CsvWithoutAMarkKeepsItsLettersAndNamesWhatCannotBeHeld)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    const QStringList texts = importFile(plu, fixture("k210-utf8.csv"));
    ASSERT_EQ(texts.size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();   // every column paired: no question
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Cells with characters left out: 2 (row 4: PLU Name; row 5: PLU Name)")))
        << texts[0].toStdString();
    const std::string l20 = savedLine(*f, "00000000000020");
    EXPECT_EQ(field(lineOf("00000000000040"), 'N'), "N") << lineOf("00000000000040");
    // In the register's character codes, in the form the job keeps its names
    // (the sample's are not padded), as a typed name is.
    EXPECT_EQ(field(l20, 'N'), "NK\x9Ese \x86\xA0\x95") << l20;
    EXPECT_EQ(field(lineOf("00000000000030"), 'N'), "N Sushi") << lineOf("00000000000030");
    // The key caption of the renamed PLU that had none: its colours as wide
    // as the job's other caption lines write them (four digits).
    const std::string bytes = readFile(QStringLiteral("S.EDF"));
    const std::string caption = apptest::lineOf(bytes, "9011:R00000000000040\t");
    EXPECT_EQ(caption.substr(0, caption.find("\tX")), "9011:R00000000000040\tVFFE0\tW0000") << caption;
}

// The same rows as .xls (BIFF8), .xlsx and CSV: a name losing one letter to
// the code page (Käse α), and names none of whose letters it holds (Greek,
// half-width kana). Whatever the kind of workbook, the report names every
// row whose name lost characters, and those names are saved blank.
TEST_F(PluImportWindows, EveryKindOfWorkbookNamesTheNamesThatLostCharacters)
{
    writeFile(QStringLiteral("k210-lost.csv"), "PLU Code,PLU Name\r\n"
                                               "00000000000010,TEA\r\n"
                                               "00000000000020,K\xC3\xA4se \xCE\xB1\r\n"
                                               "00000000000030,\xCE\x9A\xCE\xB1\xCF\x86\xCE\xAD\xCF\x82\r\n"
                                               "00000000000040,\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xBD\r\n");
    for (const QString &file : {fixture("k210-lost.xls"), fixture("k210-lost.xlsx"), path(QStringLiteral("k210-lost.csv"))}) {
        SCOPED_TRACE(file.toStdString());
        orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(plu, nullptr);
        const QStringList texts = importFile(plu, file);
        ASSERT_EQ(texts.size(), 2) << texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(texts[1].contains(
            QStringLiteral("Cells with characters left out: 3 (row 3: PLU Name; row 4: PLU Name; row 5: PLU Name)")))
            << texts[1].toStdString();
        const std::string l20 = savedLine(*f, "00000000000020");
        EXPECT_EQ(field(l20, 'N'), "NK\x9Ese") << l20;
        EXPECT_EQ(field(lineOf("00000000000030"), 'N'), "N") << lineOf("00000000000030");
        EXPECT_EQ(field(lineOf("00000000000040"), 'N'), "N") << lineOf("00000000000040");
        EXPECT_EQ(field(lineOf("00000000000010"), 'N'), "NTEA") << lineOf("00000000000010");
        BoxAnswers no({QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
        QFile::remove(path(QStringLiteral("S.EDF")));
        QFile::remove(path(QStringLiteral("S.sed")));
    }
}

// The notice of characters left out names what lost them, in the PLU and the
// customer windows alike: the code page setting on the kanji model under the
// shipped single-byte code page (A愛B saved as AB); the program's code page
// alone where no code page here holds the character (the snowman), on a
// single-byte model under windows-1252 and on the kanji model under 932; the
// job's kanji table and the Kanji Character Map under 932 where the table
// lacks the kanji (腕: the shipped table is a short sample); and the code page
// setting, one for every job, where a classic European job is open under 932
// (Ö). The setting is named in the file this run read it from: the program
// folder's own orvik.ini, a folder the user may write.
TEST_F(PluImportWindows, TheLostCharactersNoticeNamesWhatLostThem)
{
    const QString settings = path(QStringLiteral("orvik.ini"));
    const QString kanjiHint = QStringLiteral("set CodePage=932 in the [Option] section of ") + settings + QStringLiteral(" and");
    const QString codePage = QStringLiteral("Characters the program's code page");
    const QString table = QStringLiteral("Characters the job's kanji table lacks");
    const QString map = QStringLiteral("Options > Kanji Character Map");
    const QString setting = QStringLiteral("CodePage setting in [Option] of ") + settings + QStringLiteral(", one for every job");
    struct Case {
        const char *sample;
        bool shiftJis;
        const char *names;
        std::vector<QString> said, unsaid;
    };
    const Case cases[] = {
        {"ORVK210.EDF", false, "10,A\xE6\x84\x9B" "B\r\n20,x\xE2\x98\x83\r\n", {codePage, kanjiHint}, {table, setting}},
        {"ORVK203.EDF", false, "10,A\xE6\x84\x9B" "B\r\n20,x\xE2\x98\x83\r\n", {codePage}, {kanjiHint, table, setting}},
        {"ORVK210.EDF", true, "10,A\xE6\x84\x9B" "B\r\n20,x\xE2\x98\x83\r\n", {codePage}, {kanjiHint, table, setting}},
        {"ORVK210.EDF", true, "10,A\xE8\x85\x95" "B\r\n", {table, map}, {codePage, kanjiHint, setting}},
        {"ORV101.EDF", true, "1,K\xC3\x96SE\r\n", {codePage, setting}, {kanjiHint, table}},
    };
    for (const Case &c : cases) {
        // The cases under 932 come last: the code page holds for the program.
        if (c.shiftJis)
            useShiftJisWithShippedKanji();
        for (const char *window : {"AEdit_PLU", "AEdit_CustomerFile"}) {
            SCOPED_TRACE(std::string(window) + " " + c.sample + (c.shiftJis ? " under 932 " : " ") + c.names);
            orvik::TMainForm *f = openSample(c.sample, QStringLiteral("S.EDF"));
            if (!f)
                GTEST_SKIP() << "no sample job in the program folder";
            job::EditorBase *w = openFromMenu(*f, window);
            ASSERT_NE(w, nullptr);
            writeFile(QStringLiteral("kanji.csv"), std::string(window == std::string("AEdit_PLU") ? "PLU Code,PLU Name\r\n"
                                                                                                   : "Number,Customer Name\r\n") +
                                                       c.names);
            const QStringList texts = importFile(w, path(QStringLiteral("kanji.csv")));
            ASSERT_FALSE(texts.isEmpty());
            for (const QString &part : c.said)
                EXPECT_TRUE(texts.back().contains(part)) << part.toStdString() << " in " << texts.back().toStdString();
            for (const QString &part : c.unsaid)
                EXPECT_FALSE(texts.back().contains(part)) << part.toStdString() << " in " << texts.back().toStdString();
            BoxAnswers no({QMessageBox::No, QMessageBox::No});
            f->jobs()->AFile_CloseExecute();
            QFile::remove(path(QStringLiteral("S.EDF")));
            QFile::remove(path(QStringLiteral("S.sed")));
            // The window list of one model's job is not another's.
            QFile::remove(path(QStringLiteral("S.ini")));
        }
    }
}

// A classic European job whose names hold Ö and Ä (as windows-1252 wrote
// them), opened under 932, the one code page of every job: a sheet that
// gives a name the job holds keeps the job's name, though the code page could
// not read its Ö from the sheet; a name the sheet changes takes the sheet's
// text, the letter it lost named. Before, the second import of the same
// sheet saved the names without their letters.
TEST_F(PluImportWindows, AnImportUnderAnotherCodePageKeepsTheNamesTheSheetRepeats)
{
    useShiftJisWithShippedKanji();
    SampleEdits edits;
    edits.job = [](std::string &bytes) {
        replaceIn(bytes, "9001:R000010\tNPLU 1       ", "9001:R000010\tNK\xD6SE        ");
        replaceIn(bytes, "9001:R000020\tNPLU 2       ", "9001:R000020\tNM\xC4USE       ");
    };
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("S.EDF"), edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    writeFile(QStringLiteral("names.csv"),
              "PLU Code,PLU Name\r\n10,K\xC3\x96SE\r\n20,M\xC3\x84USE NEU\r\n30,TEA\r\n");
    const QStringList texts = importFile(plu, path(QStringLiteral("names.csv")));
    const QString said = texts.join(QStringLiteral(" | "));
    EXPECT_TRUE(said.contains(QStringLiteral("Names kept: 1 (row 2: PLU Name)"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Cells with characters left out: 1 (row 3: PLU Name)"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("CodePage setting"))) << said.toStdString();
    f->action(QStringLiteral("AFile_Save"))->trigger();
    QApplication::processEvents();
    const std::string bytes = readFile(QStringLiteral("S.EDF"));
    auto name = [&](const char *code) { return field(apptest::lineOf(bytes, std::string("9001:R") + code + "\t"), 'N'); };
    EXPECT_EQ(name("000010"), "NK\xD6SE        ");
    EXPECT_EQ(name("000020"), "NMUSE NEU    ");
    EXPECT_EQ(name("000030"), "NTEA         ");
}

// A sheet of more new PLUs than the memory has room for: the notice counts
// the rows left out and names the memory's size apart ("PLU memory is full:
// 20" read as the memory's size before).
TEST_F(PluImportWindows, TheRowsAFullMemoryLeavesOutAreCountedApartFromItsSize)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    // The sample holds 10 PLUs of the 500 its memory takes.
    std::string csv = "PLU Code,PLU Name\r\n";
    for (int i = 0; i < 510; ++i)
        csv += std::to_string(100000 + i) + ",N" + std::to_string(i) + "\r\n";
    writeFile(QStringLiteral("many.csv"), csv);
    const QStringList texts = importFile(plu, path(QStringLiteral("many.csv")));
    const QString said = texts.join(QStringLiteral(" | "));
    EXPECT_TRUE(said.contains(QStringLiteral("20 rows not imported: the PLU memory (500) is full (rows 492, 493,")))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("PLU memory is full:"))) << said.toStdString();
}

// A file of PLU codes and kitchen printer names only: the matching's
// question says what the import does with the columns left unpaired, and the
// save shows it does that: the PLU's name becomes its code (on its key
// caption too), its prices zero.
TEST_F(PluImportWindows, TheQuestionOnUnpairedColumnsSaysWhatTheImportDoes)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    writeFile(QStringLiteral("kp.csv"), "PLU Code,PLU Name for KP\r\n00000000000010,HOT\r\n");
    const QStringList texts = importFile(plu, path(QStringLiteral("kp.csv")));
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral("those columns of the imported PLUs will be initialized (PLU Name to "
                                                 "the PLU code, prices and other values to zero)")))
        << texts[0].toStdString();
    const std::string l10 = savedLine(*f, "00000000000010");
    EXPECT_EQ(field(l10, 'N').substr(0, 15), "N00000000000010") << l10;
    EXPECT_EQ(field(l10, 'P').substr(0, 10), "P00000000/") << l10;
    EXPECT_EQ(field(l10, 'n').substr(0, 4), "nHOT") << l10;
    // The key caption follows the name set back to the code.
    const std::string bytes = readFile(QStringLiteral("S.EDF"));
    const std::size_t caption = bytes.find("\r\n9011:R00000000000010\t");
    ASSERT_NE(caption, std::string::npos);
    const std::string captionLine = bytes.substr(caption + 2, bytes.find("\r\n", caption + 2) - caption - 2);
    EXPECT_NE(captionLine.find("\tX00000000000010"), std::string::npos) << captionLine;
}

// The window's own export imported back: "<<" pairs every column, and OK
// asks nothing about unpaired columns (nothing is initialized). A
// large-register and a classic sample.
TEST_F(PluImportWindows, AnImportWithEveryColumnPairedDoesNotAskAboutUnpairedColumns)
{
    int n = 0;
    for (const char *sample : {"ORVK203.EDF", "ORV101.EDF"}) {
        SCOPED_TRACE(sample);
        const QString job = QStringLiteral("P%1.EDF").arg(++n);
        orvik::TMainForm *f = openSample(sample, job);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(plu, nullptr);
        const QString exported = path(QStringLiteral("every%1.xlsx").arg(n));
        {
            FileDialogAnswer name(exported);
            QTest::mouseClick(plu->findChild<QToolButton *>(QStringLiteral("ExportBtn")), Qt::LeftButton);
            ASSERT_TRUE(name.done());
        }
        const QStringList texts = importFile(plu, exported);
        for (const QString &t : texts)
            EXPECT_FALSE(t.contains(QStringLiteral("columns are not selected"))) << t.toStdString();
        f->action(QStringLiteral("AFile_Save"))->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(readFile(job) == shipped(sample)) << "the export imported back changed the job";
        BoxAnswers no({QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
    }
}

// Under the Shift-JIS code page with the shipped kanji table, a name keeps the
// characters the register's table holds; what it lacks is left out, and every
// such cell is named in the report. The imported name is saved in the form
// the job keeps its names (the sample's are not padded), the form the same
// name takes when the input method types it into another PLU's name box.
TEST_F(PluImportWindows, KanjiTheRegisterLacksAreLeftOutAndTheNameTakesTheFormATypedOneTakes)
{
    useShiftJisWithShippedKanji();
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    const QStringList texts = importFile(plu, fixture("k210-kanji.xlsx"));
    ASSERT_EQ(texts.size(), 2) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(texts[1].contains(QStringLiteral("Cells with characters left out: 2 (row 3: PLU Name; row 4: PLU Name)")))
        << texts[1].toStdString();
    const std::string l10 = savedLine(*f, "00000000000010");
    const std::string name10 = field(l10, 'N');
    // 亜唖 in the register's kanji codes, then " AB".
    EXPECT_EQ(name10.size(), 8u) << l10;
    EXPECT_EQ(name10.substr(5, 3), " AB") << l10;
    EXPECT_EQ(field(lineOf("00000000000020"), 'N'), "N") << lineOf("00000000000020");
    EXPECT_EQ(field(lineOf("00000000000030"), 'N'), "N") << lineOf("00000000000030");

    // The same name committed by the input method into PLU 40's name box.
    auto *grid = qobject_cast<controls::TCustomStringGrid *>(plu->DataGrid());
    ASSERT_NE(grid, nullptr);
    const int name = columnHeaded(grid, QStringLiteral("PLU Name"));
    const QString typed = grid->Cells(name, rowHolding(grid, 1, QStringLiteral("00000000000010")));
    plu->activateWindow();
    clickGridCell(grid, name, rowHolding(grid, 1, QStringLiteral("00000000000040")));
    auto *box = plu->findChild<controls::TEcrNameEdit *>(QStringLiteral("PluNameEdt"));
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QInputMethodEvent commit;
    commit.setCommitString(typed);
    QApplication::sendEvent(box, &commit);
    QTest::keyClick(box, Qt::Key_Tab);
    ASSERT_EQ(box->text(), typed);
    EXPECT_EQ(field(savedLine(*f, "00000000000040"), 'N'), name10) << lineOf("00000000000040");
}

// Excel Export from the PLU window: the workbook is readable by the group and
// others as the job files are (mode 0644 under umask 022), not by its owner alone.
TEST_F(PluImportWindows, TheExportedWorkbookTakesTheUsualFileMode)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    const mode_t old = ::umask(022);
    const QString out = path(QStringLiteral("plu.xlsx"));
    {
        FileDialogAnswer name(out);
        QTest::mouseClick(plu->findChild<QToolButton *>(QStringLiteral("ExportBtn")), Qt::LeftButton);
        EXPECT_TRUE(name.done());
    }
    ::umask(old);
    ASSERT_TRUE(QFileInfo::exists(out));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(out).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// F1 in the column dialog opens its own page in each of its modes: the PLU
// column setting of the Options menu, the PLU window's Excel Import and the
// customer window's.
TEST_F(PluImportWindows, F1InTheColumnDialogShowsItsPageInEachMode)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    for (const char *page : {"148.html", "154.html", "5.html"})
        writeFile(QStringLiteral("HELP/orvik/") + QLatin1String(page), "<html/>");
    QStringList shown;
    orvik::HelpSystem::instance().setViewer([&shown](const QString &file) {
        shown << QFileInfo(file).fileName();
        return true;
    });
    openColumnDialogEachWay(*f, [](const std::function<void()> &open) {
        HelpKeyAnswer f1;
        open();
        EXPECT_EQ(f1.answered, 1);
    });
    orvik::HelpSystem::instance().setViewer(nullptr);
    EXPECT_EQ(shown, (QStringList{"148.html", "154.html", "5.html"}));
}

// A name cell with a character the job's code page cannot encode (windows-1252
// on the sample): dropped like a character the register lacks, never stored
// as "?", in the PLU line, its caption line and the look-up key's caption.
TEST_F(PluImportWindows, CharactersTheCodePageCannotEncodeAreDroppedFromImportedNames)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    const QString csv = path(QStringLiteral("names.csv"));
    writeFile(QStringLiteral("names.csv"), "PLU Code,PLU Name\r\n20,Caf\xC3\xA9 \xE4\xB8\xAD\r\n");
    importFile(plu, csv);
    const std::string l20 = savedLine(*f, "00000000000020");
    EXPECT_EQ(field(l20, 'N'), "NCaf") << l20;   // and the blank left before the dropped character
    EXPECT_EQ(field(l20, 'N').find('?'), std::string::npos) << l20;
    const std::string job = readFile(QStringLiteral("S.EDF"));
    for (const char *prefix : {"\r\n9011:R00000000000020", "\r\n5107:2/"}) {
        const size_t at = job.find(prefix);
        ASSERT_NE(at, std::string::npos) << prefix;
        const std::string l = job.substr(at + 2, job.find("\r\n", at + 2) - at - 2);
        EXPECT_NE(l.find("Caf"), std::string::npos) << l;
        EXPECT_EQ(l.find('?'), std::string::npos) << l;
    }
}

// ---- the customer window --------------------------------------------------------------------

// Watches the column dialog when it comes up: after its first show has
// settled, notes for two idle seconds every paint and timer event of the
// dialog's widgets and objects, then Cancel.
class IdleDialogWatch : public QObject, public DialogAnswer {
public:
    QStringList work;
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (dialog_ && (event->type() == QEvent::Paint || event->type() == QEvent::Timer))
            for (QObject *o = watched; o; o = o->parent())
                if (o == dialog_) {
                    // The first few are named; a loop would give thousands.
                    if (work.size() < 8)
                        work << QStringLiteral("%1 %2 (%3)")
                                    .arg(event->type() == QEvent::Paint ? QStringLiteral("paint") : QStringLiteral("timer"),
                                         QLatin1String(watched->metaObject()->className()), watched->objectName());
                    ++count;
                    break;
                }
        return false;
    }

private:
    void tick() override
    {
        auto *d = qobject_cast<orvik::TEditPluListForm *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        done_ = true;
        QTest::qWait(500);
        dialog_ = d;
        qApp->installEventFilter(this);
        QTest::qWait(2000);
        qApp->removeEventFilter(this);
        dialog_ = nullptr;
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("CancelBtn")), Qt::LeftButton);
    }
    QWidget *dialog_ = nullptr;
};

// The column dialog does no work while nobody touches it, in each of its
// modes: opened by Options > PLU Column Setting and by the Excel Import of the
// PLU and the customer windows, it gets no paint or timer event in two idle
// seconds after its first show.
TEST_F(PluImportWindows, TheColumnDialogIsIdleWhileNobodyTouchesIt)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    openColumnDialogEachWay(*f, [](const std::function<void()> &open) {
        IdleDialogWatch idle;
        open();
        EXPECT_TRUE(idle.done());
        EXPECT_EQ(idle.count, 0) << idle.work.join(QLatin1Char('\n')).toStdString();
    });
}

// Excel Import in the PLU and the Customer File windows of a shop's job takes
// seconds: the column dialog is off the screen and the main window given
// back before the work starts, and the status bar's progress moves while the
// file is read (the file open), not only while its rows go into the window.
TEST_F(PluImportWindows, TheColumnDialogLeavesAsTheImportStartsAndTheReadShowsItsProgress)
{
    struct Case {
        const char *entry;
        std::string csv;
    };
    std::string plus = "PLU Code,PLU Name\r\n", customers = "Number,\" Customer Name\"\r\n";
    // Enough rows for the file to be read in many pieces.
    for (int n = 0; n < 3000; ++n) {
        plus += std::to_string(10 * (1 + n % 10)) + ",IMPORTED " + std::to_string(n) + "\r\n";
        customers += "0000000" + std::to_string(1 + n % 3) + ",CUSTOMER " + std::to_string(n) + "\r\n";
    }
    const Case cases[] = {{"AEdit_PLU", plus}, {"AEdit_CustomerFile", customers}};
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        writeFile(QStringLiteral("rows.csv"), c.csv);
        const QString file = QFileInfo(path(QStringLiteral("rows.csv"))).canonicalFilePath();
        job::EditorBase *w = openFromMenu(*f, c.entry);
        ASSERT_NE(w, nullptr);
        // Whether this process holds the file open.
        auto fileOpen = [&file] {
            for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
                if (fd.symLinkTarget() == file)
                    return true;
            return false;
        };
        bool readShown = false, dialogShown = false, windowGiven = true;
        const QMetaObject::Connection watch =
            QObject::connect(f->statusProgressBar(), &QProgressBar::valueChanged, [&](int value) {
                for (QWidget *top : QApplication::topLevelWidgets())
                    dialogShown = dialogShown || (qobject_cast<orvik::TEditPluListForm *>(top) && top->isVisible());
                windowGiven = windowGiven && QApplication::activeWindow() == f;
                readShown = readShown || (value > 0 && fileOpen());
            });
        importFile(w, path(QStringLiteral("rows.csv")));
        QObject::disconnect(watch);
        EXPECT_FALSE(dialogShown);
        EXPECT_TRUE(windowGiven);
        EXPECT_TRUE(readShown) << "no progress while the file was read";
        EXPECT_EQ(f->statusProgressBar()->value(), 0);
    }
}

}  // namespace
}  // namespace apptest
