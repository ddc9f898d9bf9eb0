// The Excel Import of the PLU windows and of the customer window in the main
// window, on copies of the bundled samples: the file chosen in the real file dialog, the columns paired in the
// real matching dialog ("<<", OK), the questions and the closing report
// answered in the real message boxes, then File Save and the job read back.
#include "pluwindowinput.h"
#include "../common/recordchange.h"

#include "app/dialogs/plulistform.h"
#include "app/helpsystem.h"
#include "common/filelayer.h"
#include "common/sheet/sheet.h"
#include "editors/masters/customerform.h"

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

class PluImportWindows : public EditorWindows {
protected:
    // The column dialog opened each way a user reaches it on the open job:
    // Options > PLU Column Setting, then the Excel Import of the PLU and the
    // customer windows with a two-column CSV typed into the file dialog.
    // around(open) watches one opening: it sets up, calls open(), checks.
    void openColumnDialogEachWay(orvik::TMainForm &f, const std::function<void(const std::function<void()> &open)> &around)
    {
        writeFile(QStringLiteral("cols.csv"), "PLU Code,Customer Code\r\n20,1\r\n");
        {
            SCOPED_TRACE("AOption_Column");
            around([&] { f.action(QStringLiteral("AOption_Column"))->trigger(); });
        }
        for (const char *editor : {"AEdit_PLU", "AEdit_CustomerFile"}) {
            SCOPED_TRACE(editor);
            job::EditorBase *w = openFromMenu(f, editor);
            ASSERT_NE(w, nullptr);
            QAbstractButton *button = w->findChild<QAbstractButton *>(QStringLiteral("ImportBtn"));
            ASSERT_NE(button, nullptr);
            FileDialogAnswer name(path(QStringLiteral("cols.csv")));
            AnyBox boxes;
            around([&] { QTest::mouseClick(button, Qt::LeftButton); });
            EXPECT_TRUE(name.done());
        }
    }
    // Excel Import of file in the PLU window: the button clicked, the file
    // typed into the file dialog, every column paired by "<<"; the texts of
    // the message boxes that came up, the matching question first.
    QStringList importFile(job::EditorBase *plu, const QString &file, bool matched = true)
    {
        auto *button = plu->findChild<QAbstractButton *>(QStringLiteral("ImportBtn"));
        EXPECT_NE(button, nullptr);
        if (!button)
            return {};
        FileDialogAnswer name(file);
        MatchingAnswer matching;
        AnyBox boxes;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(name.done());
        EXPECT_EQ(matching.done(), matched) << file.toStdString();
        return boxes.texts;
    }
    // The job's 9010 line of the PLU code after File Save.
    std::string savedLine(orvik::TMainForm &f, const std::string &code)
    {
        f.action(QStringLiteral("AFile_Save"))->trigger();
        QApplication::processEvents();
        return lineOf(code);
    }
    std::string lineOf(const std::string &code) const
    {
        const std::string bytes = readFile(QStringLiteral("S.EDF"));
        const std::string prefix = "\r\n9010:R" + code + "\t";
        const size_t at = bytes.find(prefix);
        return at == std::string::npos ? std::string() : bytes.substr(at + 2, bytes.find("\r\n", at + 2) - at - 2);
    }
    // The field of the record line that starts with letter (after the first TAB).
    static std::string field(const std::string &line, char letter)
    {
        size_t at = line.find('\t');
        while (at != std::string::npos) {
            const size_t end = line.find('\t', at + 1);
            const std::string f = line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
            if (!f.empty() && f[0] == letter)
                return f;
            at = end;
        }
        return {};
    }
    // A fixture written by a spreadsheet program (see data/spreadsheet/README).
    static QString fixture(const char *name) { return QStringLiteral(ORVIK_TEST_DATA "/spreadsheet/") + QLatin1String(name); }
    // The sample's bytes as shipped.
    static std::string shipped(const char *sample)
    {
        std::string bytes;
        common::ReadFileBytes(QStringLiteral(ORVIK_BIN_DIR "/InitData/") + QLatin1String(sample), bytes);
        return bytes;
    }
    static void replaceIn(std::string &bytes, const std::string &from, const std::string &to)
    {
        const size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        bytes.replace(at, from.size(), to);
    }
};

// Flag cells that are not one or two hexadecimal digits and group cells with
// another character than digits or more digits than the field holds are
// refused, named in the closing report, and the PLU keeps its value; the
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
                                             bytes.replace(at, end - at, line);
                                         }
                                     }, {}});
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    const QString csv = path(QStringLiteral("flags.csv"));
    writeFile(QStringLiteral("flags.csv"), "PLU Code,F1,KP,ID1,Grp\r\n"
                                           "20,ZZ,255,-1,99999\r\n"
                                           "30,7,ff, 1 ,  12 \r\n"
                                           "40,255,7,G,-1\r\n");
    const QStringList texts = importFile(plu, csv);
    ASSERT_EQ(texts.size(), 2) << texts.join(QStringLiteral(" | ")).toStdString();
    const QString report = texts.back();
    EXPECT_TRUE(report.contains(QStringLiteral("Value refused: 7 (row 2: F1, KP, ID1, Grp; row 4: F1, ID1, Grp)")))
        << report.toStdString();

    const std::string l20 = savedLine(*f, "00000000000020");
    const std::string l30 = lineOf("00000000000030");
    const std::string l40 = lineOf("00000000000040");
    struct Case { const std::string &line; char letter; const char *value; };
    for (const Case &c : {Case{l20, 'F', "F5A/00/00/00/00/00/"}, Case{l20, 'K', "K03"}, Case{l20, 'J', "J04/00/00/00/"},
                          Case{l20, 'L', "L0002/"}, Case{l30, 'F', "F07/00/00/00/00/00/"}, Case{l30, 'K', "KFF"},
                          Case{l30, 'J', "J01/00/00/00/"}, Case{l30, 'L', "L0012/"}, Case{l40, 'F', "F5A/00/00/00/00/00/"},
                          Case{l40, 'K', "K07"}, Case{l40, 'J', "J04/00/00/00/"}, Case{l40, 'L', "L0002/"}})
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
        const QStringList texts = importFile(plu, fixture(name));
        EXPECT_EQ(texts.size(), 1) << name << ": " << texts.join(QStringLiteral(" | ")).toStdString();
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
        ASSERT_EQ(texts.size(), 3) << name << ": " << texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(texts[1].contains(QStringLiteral("Value refused: 1 (row 7: Std Prices 1)"))) << texts[1].toStdString();
        EXPECT_TRUE(texts[2].startsWith(QStringLiteral("Cells stored as numbers were read in whole units")))
            << texts[2].toStdString();
        EXPECT_TRUE(texts[2].contains(QStringLiteral("Price cells without a decimal separator: 1 (row 6: Std Prices 1)")))
            << texts[2].toStdString();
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
// out without a word.
TEST_F(PluImportWindows, AUtf8CsvWithoutAMarkKeepsItsLettersAndNamesWhatCannotBeHeld)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    const QStringList texts = importFile(plu, fixture("k210-utf8.csv"));
    ASSERT_EQ(texts.size(), 2) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(texts[1].contains(QStringLiteral("Cells with characters left out: 1 (row 4: PLU Name)"))) << texts[1].toStdString();
    const std::string l20 = savedLine(*f, "00000000000020");
    // In the register's character codes, padded to the field as a renamed PLU's name is.
    EXPECT_EQ(field(l20, 'N'), "NK\x9Ese \x86\xA0\x95        ") << l20;
    EXPECT_EQ(field(lineOf("00000000000030"), 'N'), "N Sushi          ") << lineOf("00000000000030");
}

// Under the Shift-JIS code page with the shipped kanji table, a name keeps the
// characters the register's table holds; what it lacks is left out before the
// name is padded to its field, and every such cell is named in the report.
TEST_F(PluImportWindows, KanjiTheRegisterLacksAreLeftOutBeforePaddingAndNamed)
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
    // 亜唖 in the register's kanji codes, then " AB", padded to the field.
    ASSERT_GT(name10.size(), 8u) << l10;
    EXPECT_EQ(name10.substr(5, 3), " AB") << l10;
    const std::size_t width = name10.size() - 1;
    EXPECT_EQ(field(lineOf("00000000000020"), 'N'), "N" + std::string(width, ' ')) << lineOf("00000000000020");
    EXPECT_EQ(field(lineOf("00000000000030"), 'N'), "N" + std::string(width, ' ')) << lineOf("00000000000030");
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
    EXPECT_EQ(field(l20, 'N').rfind("NCaf ", 0), 0u) << l20;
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

class CustomerImportWindows : public PluImportWindows {
protected:
    void SetUp() override
    {
        PluImportWindows::SetUp();
        orvik::HelpSystem::instance().setOpener([](const QUrl &) { return true; });  // the exported workbook "opened"
    }
    void TearDown() override
    {
        orvik::HelpSystem::instance().setOpener(nullptr);
        PluImportWindows::TearDown();
    }
    // Excel Export of the customer window: the button clicked, the file named in the file dialog.
    void exportTo(job::EditorBase *w, const QString &file)
    {
        FileDialogAnswer name(file);
        QTest::mouseClick(w->findChild<QAbstractButton *>(QStringLiteral("ExportBtn")), Qt::LeftButton);
        EXPECT_TRUE(name.done());
    }
    // The sheet's cells, row by row.
    static std::vector<std::vector<std::string>> cells(const QString &file)
    {
        sheet::SheetTable t;
        EXPECT_TRUE(sheet::ReadSheet(file, {}, t).ok()) << file.toStdString();
        std::vector<std::vector<std::string>> out;
        for (int r = 0; r < t.rowCount(); ++r) {
            out.emplace_back();
            for (int c = 0; c < t.columnCount(); ++c)
                out.back().emplace_back(t.cell(r, c));
        }
        return out;
    }
    // The job's customer lines.
    std::vector<std::string> customerLines(const QString &job) const
    {
        std::vector<std::string> out;
        for (const std::string &l : common::SplitLines(readFile(job)))
            if (l.rfind("6501:", 0) == 0)
                out.push_back(l);
        return out;
    }
};

// The customers exported from the customer window, opened and saved again
// by LibreOffice as .xlsx, .xls and CSV, and imported back with every column
// paired ("<<"): numbers with their leading zeros, names and addresses with
// their blanks, group and flag codes come back as they were; no customer is
// marked changed, and File Save leaves the job byte-identical (the classic
// series' single flag kept as "F00", not rewritten "F00/").
TEST_F(CustomerImportWindows, AnUneditedExportResavedByTheSpreadsheetProgramChangesNothing)
{
    struct Case { const char *sample, *stem; };
    int n = 0;
    for (const Case &c : {Case{"ORVK210.EDF", "cust210"}, Case{"ORV101.EDF", "cust101"}}) {
        SCOPED_TRACE(c.sample);
        const QString job = QStringLiteral("C%1.EDF").arg(++n);
        orvik::TMainForm *f = openSample(c.sample, job);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        job::EditorBase *w = openFromMenu(*f, "AEdit_CustomerFile");
        ASSERT_NE(w, nullptr);
        // The window's export still gives what the spreadsheet program was given.
        const QString out = path(QStringLiteral("out%1.xlsx").arg(n));
        exportTo(w, out);
        const QString stem = QLatin1String(c.stem);
        const auto exported = cells(out);
        ASSERT_EQ(exported, cells(fixture((stem + QStringLiteral("-export.xlsx")).toLatin1().constData())));
        for (const char *kind : {"", "-resave.xlsx", "-resave.xls", "-resave.csv"}) {
            const QString file = *kind ? fixture((stem + QLatin1String(kind)).toLatin1().constData()) : out;
            SCOPED_TRACE(file.toStdString());
            const QStringList texts = importFile(w, file);
            EXPECT_EQ(texts, QStringList()) << "every column is paired: no question";
            EXPECT_FALSE(qobject_cast<editors::TEditCustomerFileForm *>(w)->HasChanges());
            // What the window shows exports to the same cells again.
            const QString again = path(QStringLiteral("again%1%2.xlsx").arg(n).arg(QLatin1String(kind)));
            exportTo(w, again);
            EXPECT_EQ(cells(again), exported);
        }
        f->action(QStringLiteral("AFile_Save"))->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(readFile(job) == shipped(c.sample));
        BoxAnswers no({QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
    }
}

// Cells typed as numbers in LibreOffice (a group 3, flags 1 and 10, a new
// customer's number) are read as the program shows them: the group as 3, the
// flags as the codes 01 and 10, the number as 4; the customers the sheet
// leaves as they were keep their records.
TEST_F(CustomerImportWindows, NumbersTypedInTheSpreadsheetProgramComeInAsShown)
{
    for (const char *name : {"cust210-numbers.xlsx", "cust210-numbers.xls"}) {
        SCOPED_TRACE(name);
        orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const std::vector<std::string> before = customerLines(QStringLiteral("S.EDF"));
        ASSERT_EQ(before.size(), 3u);
        job::EditorBase *w = openFromMenu(*f, "AEdit_CustomerFile");
        ASSERT_NE(w, nullptr);
        const QStringList texts = importFile(w, fixture(name));
        EXPECT_EQ(texts, QStringList()) << "every column is paired: no question";
        f->action(QStringLiteral("AFile_Save"))->trigger();
        QApplication::processEvents();
        std::string c2 = before[1], c3 = before[2];
        replaceIn(c2, "\tG00\t", "\tG3\t");
        replaceIn(c3, "\tF00/00/", "\tF01/10/");
        std::string c4 = c3;
        replaceIn(c4, "R00000003\tNCUSTOMER 3", "R4\tNNEW" + std::string(7, ' '));
        std::vector<std::string> after = customerLines(QStringLiteral("S.EDF"));
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, (std::vector<std::string>{before[0], c2, c3, c4}));
        BoxAnswers no({QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
        QFile::remove(path(QStringLiteral("S.EDF")));
    }
}

// Cells the register cannot take are named after the import, each by its row
// and heading: group and flag cells it cannot read are refused and the
// customer keeps its value (a group "1A" or of three digits, a flag "ZZ" or of
// three digits; a flag "0a" is taken as 0A); texts that lose characters, to
// the code page (中) or to the register's character set (é on this series),
// are taken without them.
TEST_F(CustomerImportWindows, RefusedValuesAndLostCharactersAreNamedByRowAndHeading)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::vector<std::string> before = customerLines(QStringLiteral("S.EDF"));
    ASSERT_EQ(before.size(), 3u);
    job::EditorBase *w = openFromMenu(*f, "AEdit_CustomerFile");
    ASSERT_NE(w, nullptr);
    writeFile(QStringLiteral("c.csv"), "Number,\" Customer Name\",\" Address 1\",\" Address 2\",Group,F1,F2\r\n"
                                       "00000001,Caf\xC3\xA9 \xE4\xB8\xAD,ADDRESS 2,ADDRESS 3,00,00,00\r\n"
                                       "00000002,CUSTOMER 2,Rue \xC3\xA9,ADDRESS 3,1A,ZZ,5\r\n"
                                       "00000003,CUSTOMER 3,ADDRESS 2,ADDRESS 3,123,100,0a\r\n");
    const QStringList texts = importFile(w, path(QStringLiteral("c.csv")));
    ASSERT_EQ(texts.size(), 2) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Value refused: 4 (row 3: Group, F1; row 4: Group, F1)")))
        << texts[0].toStdString();
    // The customers of those cells came in all the same.
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Some cells of the file were not imported"))) << texts[0].toStdString();
    EXPECT_FALSE(texts[0].contains(QStringLiteral("Some rows"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].contains(QStringLiteral("Cells with characters left out: 2 (row 2: Customer Name; row 3: Address 1)")))
        << texts[1].toStdString();
    f->action(QStringLiteral("AFile_Save"))->trigger();
    QApplication::processEvents();
    std::string c1 = before[0], c2 = before[1], c3 = before[2];
    replaceIn(c1, "NCUSTOMER 1" + std::string(14, ' '), "NCaf" + std::string(21, ' '));
    replaceIn(c2, "AADDRESS 2" + std::string(15, ' '), "ARue" + std::string(21, ' '));
    replaceIn(c2, "\tF00/00/", "\tF00/05/");
    replaceIn(c3, "\tF00/00/", "\tF00/0A/");
    EXPECT_EQ(customerLines(QStringLiteral("S.EDF")), (std::vector<std::string>{c1, c2, c3}));
}

// The same cells in the customer import: the customer with a formula saved
// without its result and the one with a date as its group are left out and
// named, and keep their lines; a date in the name column comes in as shown.
TEST_F(CustomerImportWindows, FormulasWithoutResultsAndDatesInCodeColumnsLeaveTheirCustomerAsItWas)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::vector<std::string> before = customerLines(QStringLiteral("S.EDF"));
    ASSERT_EQ(before.size(), 3u);
    job::EditorBase *w = openFromMenu(*f, "AEdit_CustomerFile");
    ASSERT_NE(w, nullptr);
    const QStringList texts = importFile(w, fixture("cust203-unread.xlsx"));
    ASSERT_EQ(texts.size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Formula saved without its result: 1 (row 2: Customer Name)")))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Date in a column of numbers or codes: 1 (row 3: Group)")))
        << texts[0].toStdString();
    f->action(QStringLiteral("AFile_Save"))->trigger();
    QApplication::processEvents();
    std::string c3 = before[2];
    replaceIn(c3, "NCUSTOMER 3" + std::string(14, ' '), "N14 Dec 2026" + std::string(13, ' '));
    EXPECT_EQ(customerLines(QStringLiteral("S.EDF")), (std::vector<std::string>{before[0], before[1], c3}));
}

// A job holding the register's 200 customers: an import that brings two of
// them back with new names and three new numbers keeps the capacity. The
// existing customers are updated, the new numbers are refused as "memory is
// full" with their rows, the job still holds 200 customers, and Add refuses
// another one afterwards.
TEST_F(CustomerImportWindows, AnImportIntoAFullCustomerFileUpdatesAndRefusesTheNewNumbers)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"), {[](std::string &bytes) {
                                         const std::string first = "6501:R00000001\t";
                                         const size_t at = bytes.find(first);
                                         ASSERT_NE(at, std::string::npos);
                                         const size_t end = bytes.find("6501:R00000003");
                                         const size_t lineEnd = bytes.find("\r\n", end) + 2;
                                         std::string lines;
                                         for (int n = 1; n <= 200; ++n) {
                                             char number[16];
                                             std::snprintf(number, sizeof number, "%08d", n);
                                             lines += std::string("6501:R") + number + "\tNCUSTOMER " +
                                                      std::to_string(n) + std::string(15 - std::to_string(n).size(), ' ') +
                                                      "\tAADDRESS 2" + std::string(15, ' ') + "\tAADDRESS 3" +
                                                      std::string(15, ' ') + "\tG00\tS00\tF00/00/\r\n";
                                         }
                                         bytes.replace(at, lineEnd - at, lines);
                                     }, {}});
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_EQ(customerLines(QStringLiteral("S.EDF")).size(), 200u);
    job::EditorBase *w = openFromMenu(*f, "AEdit_CustomerFile");
    ASSERT_NE(w, nullptr);
    writeFile(QStringLiteral("c.csv"), "Number,\" Customer Name\"\r\n"
                                       "00000201,NEW 1\r\n"
                                       "00000005,FIVE\r\n"
                                       "00000202,NEW 2\r\n"
                                       "00000150,ONE FIFTY\r\n"
                                       "00000203,NEW 3\r\n");
    const QStringList texts = importFile(w, path(QStringLiteral("c.csv")));
    ASSERT_EQ(texts.size(), 2) << texts.join(QStringLiteral(" | ")).toStdString();
    // The addresses, group and flags are left unpaired: the matching asks first.
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral("those columns will be initialized (blank or zero)"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].contains(QStringLiteral("Customer file memory is full: 3 (rows 2, 4, 6)"))) << texts[1].toStdString();
    {
        AnyBox boxes;
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("NewBtn")), Qt::LeftButton);
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts.front().contains(QStringLiteral("Customer file memory is full."))) << boxes.texts.front().toStdString();
    }
    f->action(QStringLiteral("AFile_Save"))->trigger();
    QApplication::processEvents();
    const std::vector<std::string> after = customerLines(QStringLiteral("S.EDF"));
    EXPECT_EQ(after.size(), 200u);
    std::string names;
    for (const std::string &l : after)
        if (l.rfind("6501:R00000005\t", 0) == 0 || l.rfind("6501:R00000150\t", 0) == 0 ||
            l.rfind("6501:R00000201", 0) == 0 || l.rfind("6501:R00000202", 0) == 0 || l.rfind("6501:R00000203", 0) == 0)
            names += l.substr(6, l.find('\t', 16) - 6) + ";";
    EXPECT_EQ(names, "00000005\tNFIVE" + std::string(20, ' ') + ";00000150\tNONE FIFTY" + std::string(15, ' ') + ";");
    std::string sed;
    common::ReadFileBytes(path(QStringLiteral("S.sed")), sed);
    EXPECT_EQ(sed.find("6501:R0000020"), std::string::npos);
}

// 200 customers whose status bytes (which no export carries) are 00, 01 and
// 02: the window's export, an import of two of them (number and name), then
// the export imported back with three names changed, and File Save. The
// customers the first file left in the job come back with their lines as
// the job holds them: every customer line stays byte-identical but the three
// renamed ones, and the job converts.
TEST_F(CustomerImportWindows, APartialImportThenTheExportBackChangesOnlyTheRenamedCustomers)
{
    auto number = [](int n) {
        char text[16];
        std::snprintf(text, sizeof text, "%08d", n);
        return std::string(text);
    };
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"), {[&](std::string &bytes) {
                                         const size_t at = bytes.find("6501:R00000001\t");
                                         ASSERT_NE(at, std::string::npos);
                                         const size_t end = bytes.find("\r\n", bytes.find("6501:R00000003")) + 2;
                                         std::string lines;
                                         for (int n = 1; n <= 200; ++n) {
                                             const std::string no = std::to_string(n);
                                             lines += "6501:R" + number(n) + "\tNCUSTOMER " + no +
                                                      std::string(15 - no.size(), ' ') + "\tAADDRESS " + no +
                                                      std::string(16 - no.size(), ' ') + "\tAFLOOR " + no +
                                                      std::string(18 - no.size(), ' ') + "\tG0" + std::to_string(n % 10) +
                                                      "\tS0" + std::to_string(n % 3) + "\tF0" + std::to_string(n % 7) +
                                                      "/00/\r\n";
                                         }
                                         bytes.replace(at, end - at, lines);
                                     }, {}});
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    job::EditorBase *w = openFromMenu(*f, "AEdit_CustomerFile");
    ASSERT_NE(w, nullptr);
    const QString exported = path(QStringLiteral("all.xlsx"));
    exportTo(w, exported);
    std::vector<std::vector<std::string>> sheet = cells(exported);
    ASSERT_EQ(sheet.size(), 201u);

    writeFile(QStringLiteral("two.csv"), "Number,\" Customer Name\"\r\n" + number(7) + ",CUSTOMER 7\r\n" + number(8) +
                                             ",CUSTOMER 8\r\n");
    importFile(w, path(QStringLiteral("two.csv")));
    ASSERT_EQ(qobject_cast<editors::TEditCustomerFileForm *>(w)->DataRowCount(), 2);

    // The export with customers 10, 100 and 150 renamed, as a workbook.
    std::map<std::string, testing_support::LineChange> renamed;
    for (int n : {10, 100, 150}) {
        std::vector<std::string> &row = sheet[size_t(n)];
        ASSERT_EQ(row[0], number(n));
        row[1] = "RENAMED " + std::to_string(n);
        std::string line = lines.Before().at("6501:R" + number(n));
        line.replace(0, line.find('\t'), "NRENAMED " + std::to_string(n) + std::string(24 - 8 - std::to_string(n).size(), ' '));
        renamed.emplace("6501:R" + number(n), testing_support::LineChange::Is(line));
    }
    const QString changed = path(QStringLiteral("changed.xlsx"));
    {
        sheet::SheetWriter writer;
        ASSERT_TRUE(writer.open(changed).ok());
        for (const std::vector<std::string> &row : sheet)
            writer.addRow(row);
        ASSERT_TRUE(writer.close().ok());
    }
    EXPECT_EQ(importFile(w, changed), QStringList()) << "every column is paired: no question";
    EXPECT_EQ(qobject_cast<editors::TEditCustomerFileForm *>(w)->DataRowCount(), 200);
    EXPECT_TRUE(lines.Saved(
        [&] {
            f->action(QStringLiteral("AFile_Save"))->trigger();
            QApplication::processEvents();
        },
        renamed));
}

// A customer added and not saved yet, then an import of a file that does not
// name it: it stays in the window and reaches the job at the save.
TEST_F(CustomerImportWindows, ACustomerAddedBeforeAnImportThatDoesNotNameItIsSaved)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    ASSERT_TRUE(lines.Before().count("6501:R00000001"));
    job::EditorBase *w = openFromMenu(*f, "AEdit_CustomerFile");
    ASSERT_NE(w, nullptr);
    QTimer::singleShot(0, [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *add = qobject_cast<editors::TEditCustomerFileAddForm *>(top); add && add->isVisible()) {
                QTest::keyClicks(add->findChild<controls::TEcrNameEdit *>(QStringLiteral("NumberEdt")), QStringLiteral("77"));
                QTest::keyClicks(add->findChild<controls::TEcrNameEdit *>(QStringLiteral("NameEdt")),
                                 QStringLiteral("ADDED SEVENTYSEVEN"));
                QTest::mouseClick(add->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
                return;
            }
    });
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("NewBtn")), Qt::LeftButton);
    writeFile(QStringLiteral("one.csv"), "Number,\" Customer Name\"\r\n00000001,FIRST\r\n");
    importFile(w, path(QStringLiteral("one.csv")));
    EXPECT_EQ(qobject_cast<editors::TEditCustomerFileForm *>(w)->DataRowCount(), 2);
    EXPECT_TRUE(lines.Saved(
        [&] {
            f->action(QStringLiteral("AFile_Save"))->trigger();
            QApplication::processEvents();
        },
        {{"6501:R77", testing_support::LineChange::Holds("NADDED SEVENTYSEVEN")},
         {"6501:R00000001", testing_support::LineChange::Holds("NFIRST ")}}));
}

// A customer CSV saved in Shift-JIS, imported under the shipped settings
// (windows-1252): the file is not text of that code page, so it is refused
// with the encoding it reads in, and the job keeps its customers.
TEST_F(CustomerImportWindows, AShiftJisCsvUnderASingleByteCodePageIsRefusedNamingItsEncoding)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *w = openFromMenu(*f, "AEdit_CustomerFile");
    ASSERT_NE(w, nullptr);
    // 00000004, 山田 太郎, ﾔﾏﾀﾞ, 東京都 港区 in Shift-JIS.
    writeFile(QStringLiteral("sjis.csv"), "Number,\" Customer Name\",\" Address 1\",\" Address 2\"\r\n"
                                          "00000004,\x8E\x52\x93\x63 \x91\xBE\x98\x59,\xD4\xCF\xC0\xDE,"
                                          "\x93\x8C\x8B\x9E\x93\x73 \x8D\x60\x8B\xE6\r\n");
    const QStringList texts = importFile(w, path(QStringLiteral("sjis.csv")), false);
    ASSERT_EQ(texts.size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(texts.front(), QStringLiteral("Excel Error\nThe file is neither UTF-8 text nor text of the program's code page "
                                            "(windows-1252): it reads as Shift-JIS, code page 932. Save it as a UTF-8 CSV "
                                            "file and import it again."));
    f->action(QStringLiteral("AFile_Save"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(readFile(QStringLiteral("S.EDF")), shipped("ORVK210.EDF"));
}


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

}  // namespace
}  // namespace apptest
