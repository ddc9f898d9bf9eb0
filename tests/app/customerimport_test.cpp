// The Excel Import and Export of the customer window in the main window, on
// copies of the bundled samples: the file chosen in the real file dialog, the
// columns paired in the real matching dialog ("<<", OK), the questions and the
// closing report answered in the real message boxes, then File Save and the
// job read back.
#include "importwindows.h"
#include "textroutes.h"

#include "../common/recordchange.h"
#include "controls/ecrnameedit.h"
#include "controls/stringgridex.h"
#include "editors/masters/customerform.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace apptest {
namespace {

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
        // The spreadsheet program was given the headings with the blank that
        // sets them off in the grid (" Customer Name"); the export now writes
        // them without, and the files it wrote pair all the same.
        auto given = cells(fixture((stem + QStringLiteral("-export.xlsx")).toLatin1().constData()));
        ASSERT_FALSE(given.empty());
        for (std::string &h : given.front())
            h.erase(0, h.find_first_not_of(' ') == std::string::npos ? h.size() : h.find_first_not_of(' '));
        ASSERT_EQ(exported, given);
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
// customer's number) are read in the register's widths: the group as 03, the
// flags as the codes 01 and 10, the number as 00000004; the customers the
// sheet leaves as they were keep their records.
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
        replaceIn(c2, "\tG00\t", "\tG03\t");
        replaceIn(c3, "\tF00/00/", "\tF01/10/");
        std::string c4 = c3;
        replaceIn(c4, "R00000003\tNCUSTOMER 3", "R00000004\tNNEW" + std::string(7, ' '));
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
        {{"6501:R00000077", testing_support::LineChange::Holds("NADDED SEVENTYSEVEN")},
         {"6501:R00000001", testing_support::LineChange::Holds("NFIRST ")}}));
}

// A sheet with headings but no customer number below them: after the
// matching the import says that no customer row was found, and the job stays
// as it was.
TEST_F(CustomerImportWindows, ASheetWithoutACustomerRowSaysSo)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *w = openFromMenu(*f, "AEdit_CustomerFile");
    ASSERT_NE(w, nullptr);
    writeFile(QStringLiteral("none.csv"), "Number,\" Customer Name\"\r\n,NOBODY\r\n\r\n");
    // The question on the columns left unpaired, then the import's word.
    const QStringList texts = importFile(w, path(QStringLiteral("none.csv")));
    ASSERT_EQ(texts.size(), 2) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(texts[1], QStringLiteral("No customer row was found: no row below the headings of the first sheet holds a "
                                       "customer number. Nothing was imported."));
    EXPECT_EQ(qobject_cast<editors::TEditCustomerFileForm *>(w)->DataRowCount(), 3);
    f->action(QStringLiteral("AFile_Save"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(readFile(QStringLiteral("S.EDF")), shipped("ORVK210.EDF"));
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


// Steps the group of the customer numbered number one up in the pane, as a
// user does: the customer's row clicked, then Down in the group list (or Up
// in the group's spin box, where the job names no groups).
void stepGroup(job::EditorBase *w, const std::string &number)
{
    auto *grid = w->findChild<controls::TStringGridEx *>(QStringLiteral("DataGrid"));
    ASSERT_NE(grid, nullptr);
    int row = 0;
    for (int r = 1; r < grid->RowCount(); ++r)
        if (grid->CellBytes(1, r) == number)
            row = r;
    ASSERT_GT(row, 0);
    grid->setFocus();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->mapFrom(grid, grid->CellRect(1, row).center()));
    ASSERT_EQ(w->findChild<QLabel *>(QStringLiteral("TilNumberLb"))->text(), QString::fromStdString(number));
    if (auto *combo = w->findChild<QComboBox *>(QStringLiteral("CFGrpCb1")); combo && combo->isVisible()) {
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
    } else {
        auto *spin = w->findChild<QSpinBox *>(QStringLiteral("GrpEdt"));
        ASSERT_NE(spin, nullptr);
        ASSERT_TRUE(spin->isVisible());
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_Up);
    }
}

// Adds a customer as a user does: Add, the number and the name typed into
// the add dialog, Create.
void addCustomer(job::EditorBase *w, const QString &number, const QString &name)
{
    QTimer::singleShot(0, [=] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *add = qobject_cast<editors::TEditCustomerFileAddForm *>(top); add && add->isVisible()) {
                QTest::keyClicks(add->findChild<controls::TEcrNameEdit *>(QStringLiteral("NumberEdt")), number);
                QTest::keyClicks(add->findChild<controls::TEcrNameEdit *>(QStringLiteral("NameEdt")), name);
                QTest::mouseClick(add->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
                return;
            }
    });
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("NewBtn")), Qt::LeftButton);
}

// A customer number typed or imported as digits is the register's number in
// the sample's width: Add of 1 beside customer 00000001 is refused as a
// duplicate, 77 is added as 00000077 with its group as 00; a workbook whose
// number cells hold 1 and 3 (under the user's own headings, which "<<"
// pairs with the window's) updates those customers and adds none, and a
// group cell 0 or 1 gives G00 or G01.
TEST_F(CustomerImportWindows, NumbersTypedOrImportedAsDigitsAreTheRegistersNumbers)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    const std::string c1 = lines.Before().at("6501:R00000001"), c3 = lines.Before().at("6501:R00000003");
    job::EditorBase *w = openFromMenu(*f, "AEdit_CustomerFile");
    ASSERT_NE(w, nullptr);
    {
        AnyBox boxes;
        addCustomer(w, QStringLiteral("1"), QStringLiteral("DUP ONE"));
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Duplicate customer number. [1]")});
        addCustomer(w, QStringLiteral("77"), QStringLiteral("SEVENTYSEVEN"));
        EXPECT_EQ(boxes.texts.size(), 1);
    }
    EXPECT_TRUE(lines.Saved(
        [&] {
            f->action(QStringLiteral("AFile_Save"))->trigger();
            QApplication::processEvents();
        },
        {{"6501:R00000077", testing_support::LineChange::Is("NSEVENTYSEVEN" + std::string(12, ' ') + "\tA" +
                                                              std::string(24, ' ') + "\tA" + std::string(24, ' ') +
                                                              "\tG00\tS00\tF00/00/")}}));

    const testing_support::RecordChange imported(path(QStringLiteral("S.EDF")));
    EXPECT_EQ(importFile(w, fixture("cust210-numbercells.xlsx")), QStringList()) << "every column is paired: no question";
    EXPECT_EQ(qobject_cast<editors::TEditCustomerFileForm *>(w)->DataRowCount(), 2);
    std::string first = c1, third = c3;
    replaceIn(first, "NCUSTOMER 1     ", "NFIRST          ");
    replaceIn(third, "\tG00\t", "\tG01\t");
    EXPECT_TRUE(imported.Saved(
        [&] {
            f->action(QStringLiteral("AFile_Save"))->trigger();
            QApplication::processEvents();
        },
        {{"6501:R00000001", testing_support::LineChange::Is(first)},
         {"6501:R00000003", testing_support::LineChange::Is(third)}}));
}

// A workbook naming customers 2 and 3 only, imported into the sample's three:
// the grid shows those two, and customer 1 is still the job's. Add of number 1
// afterwards is refused as a duplicate, as without the import, and the save
// leaves customer 1's line byte-identical.
TEST_F(CustomerImportWindows, AddAfterAPartialImportRefusesACustomerTheImportLeftOut)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    job::EditorBase *w = openFromMenu(*f, "AEdit_CustomerFile");
    ASSERT_NE(w, nullptr);
    writeFile(QStringLiteral("two.csv"), "Number,\" Customer Name\"\r\n00000002,SECOND\r\n00000003,THIRD\r\n");
    importFile(w, path(QStringLiteral("two.csv")));
    ASSERT_EQ(qobject_cast<editors::TEditCustomerFileForm *>(w)->DataRowCount(), 2);
    {
        AnyBox boxes;
        addCustomer(w, QStringLiteral("1"), QStringLiteral("AFTER IMPORT"));
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Duplicate customer number. [1]")});
        addCustomer(w, QStringLiteral("00000001"), QStringLiteral("AFTER IMPORT"));
        EXPECT_EQ(boxes.texts.size(), 2);
    }
    EXPECT_EQ(qobject_cast<editors::TEditCustomerFileForm *>(w)->DataRowCount(), 2);
    EXPECT_TRUE(lines.Saved(
        [&] {
            f->action(QStringLiteral("AFile_Save"))->trigger();
            QApplication::processEvents();
        },
        {{"6501:R00000002", testing_support::LineChange::Holds("NSECOND ")},
         {"6501:R00000003", testing_support::LineChange::Holds("NTHIRD ")}}));
}

// A single-byte job whose customer names hold register codes outside the
// character map: a customer whose group alone is changed keeps its name's
// bytes, and the window's own export (headings without a leading blank)
// imported back leaves the job byte-identical.
TEST_F(CustomerImportWindows, FieldsNobodyChangedKeepTheirBytes)
{
    const std::string odd = "NCAF\x8B \xA1" + std::string(18, ' ');
    orvik::TMainForm *f = openSample("ORVK220.EDF", QStringLiteral("S.EDF"), {[&](std::string &bytes) {
                                         replaceIn(bytes, "NCUSTOMER 1" + std::string(14, ' '), odd);
                                         replaceIn(bytes, "NCUSTOMER 2" + std::string(14, ' '), odd);
                                     }, {}});
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string before = readFile(QStringLiteral("S.EDF"));
    job::EditorBase *w = openFromMenu(*f, "AEdit_CustomerFile");
    ASSERT_NE(w, nullptr);
    auto *grid = w->findChild<controls::TStringGridEx *>(QStringLiteral("DataGrid"));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->CellBytes(2, 1).find('?'), std::string::npos) << "the codes are outside the map";

    // The export and its import.
    const QString out = path(QStringLiteral("out.xlsx"));
    exportTo(w, out);
    const auto exported = cells(out);
    ASSERT_FALSE(exported.empty());
    for (const std::string &h : exported.front())
        EXPECT_TRUE(h.empty() || h.front() != ' ') << h;
    EXPECT_EQ(importFile(w, out), QStringList()) << "every column is paired: no question";
    f->action(QStringLiteral("AFile_Save"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(readFile(QStringLiteral("S.EDF")) == before) << "the export imported back changed the job";

    // The group of customer 2 changed in the pane.
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    stepGroup(w, "00000002");
    std::string second = lines.Before().at("6501:R00000002");
    replaceIn(second, "\tG00\t", "\tG01\t");
    ASSERT_NE(second.find(odd), std::string::npos);
    EXPECT_TRUE(lines.Saved(
        [&] {
            f->action(QStringLiteral("AFile_Save"))->trigger();
            QApplication::processEvents();
        },
        {{"6501:R00000002", testing_support::LineChange::Is(second)}}));
}

// A customer added on the classic sample (names and addresses filled with
// blanks to their widths, one flag value "F00" without a closing "/") and on
// the large one ("F00/00/"): the new record takes the form the job's records
// have. A customer whose group alone is changed keeps every other field's
// bytes, its flag field too.
TEST_F(CustomerImportWindows, NewCustomersTakeTheJobsFormAndEditsKeepUntouchedFields)
{
    struct Case { const char *sample; int number, name, address; const char *flags; };
    for (const Case &c : {Case{"ORV101.EDF", 6, 20, 16, "F00"}, Case{"ORVK210.EDF", 8, 24, 24, "F00/00/"}}) {
        SCOPED_TRACE(c.sample);
        orvik::TMainForm *f = openSample(c.sample, QStringLiteral("S.EDF"));
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
        job::EditorBase *w = openFromMenu(*f, "AEdit_CustomerFile");
        ASSERT_NE(w, nullptr);
        addCustomer(w, QStringLiteral("77"), QStringLiteral("NEW"));
        const std::string second = std::string("6501:R") + std::string(std::size_t(c.number - 1), '0') + "2";
        stepGroup(w, second.substr(6));
        std::string changed = lines.Before().at(second);
        replaceIn(changed, "\tG00\t", "\tG01\t");
        EXPECT_NE(changed.find(std::string("\t") + c.flags), std::string::npos) << changed;
        const std::string blanks(std::size_t(c.address), ' ');
        EXPECT_TRUE(lines.Saved(
            [&] {
                f->action(QStringLiteral("AFile_Save"))->trigger();
                QApplication::processEvents();
            },
            {{second, testing_support::LineChange::Is(changed)},
             {std::string("6501:R") + std::string(std::size_t(c.number - 2), '0') + "77",
              testing_support::LineChange::Is("NNEW" + std::string(std::size_t(c.name - 3), ' ') + "\tA" + blanks + "\tA" +
                                              blanks + "\tG00\tS00\t" + c.flags)}}));
        BoxAnswers no({QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
        QFile::remove(path(QStringLiteral("S.EDF")));
        QFile::remove(path(QStringLiteral("S.sed")));
    }
}

// A customer number as the user may give it: through the Add box (typed, pasted,
// an input method's full-width digits) and a sheet. Digits, also with blanks or
// hyphens between them, are the register's number in full width; a letter or a
// sign is refused with the word (the box beeps, Create says why, the import
// names the row); a number longer than the field is refused, unless the extra
// digits are zeros in front. What the save writes, the job sends.
TEST_F(CustomerImportWindows, ANumberIsTakenInTheFormTheSendTakesByEveryWayIn)
{
    useShiftJisWithShippedKanji();
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    job::EditorBase *w = openFromMenu(*f, "AEdit_CustomerFile");
    ASSERT_NE(w, nullptr);
    QLabel *word = f->statusPanel(2);
    struct Add {
        TextRoute route;
        const char *text, *shown;  // shown: what the box holds at Create
        bool refused;              // the box refused a character with the word
        const char *box;           // the message Create gives ("": none)
    };
    const std::string refusal = "A customer number is digits, blanks and hyphens between them aside, no more than the "
                                "number field holds. Not added: [";
    for (const Add &a : {Add{TextRoute::Typed, "C", "", true, ""}, Add{TextRoute::Pasted, "C", "", true, ""},
                         Add{TextRoute::Pasted, "+/", "", true, ""}, Add{TextRoute::Typed, "+/", "/", true, "/"},
                         Add{TextRoute::Typed, "1 2", "1 2", false, ""}, Add{TextRoute::Pasted, "12-34", "12-34", false, ""},
                         Add{TextRoute::Composed, "\xef\xbc\x95\xef\xbc\x96", "56", false, ""},
                         Add{TextRoute::Typed, "", "", false, ""}}) {
        SCOPED_TRACE(std::string(routeName(a.route)) + " \"" + a.text + "\"");
        DialogService::clearScript();
        QString shown, said;
        QTimer::singleShot(0, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *add = qobject_cast<editors::TEditCustomerFileAddForm *>(top); add && add->isVisible()) {
                    auto *number = add->findChild<controls::TEcrNameEdit *>(QStringLiteral("NumberEdt"));
                    number->setFocus();
                    enterText(number, a.route, QString::fromUtf8(a.text));
                    shown = number->text();
                    said = word->text();
                    QTest::keyClicks(add->findChild<controls::TEcrNameEdit *>(QStringLiteral("NameEdt")), QStringLiteral("N"));
                    QTest::mouseClick(add->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
                    return;
                }
        });
        AnyBox boxes;
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("NewBtn")), Qt::LeftButton);
        EXPECT_EQ(shown, QString::fromUtf8(a.shown));
        // A character refused on the way in: the beep, and the word until the next key.
        EXPECT_EQ(DialogService::beeps() > 0, a.refused);
        if (a.route != TextRoute::Typed) {
            EXPECT_EQ(said.contains(QLatin1String("only digits")), a.refused) << said.toStdString();
        }
        EXPECT_EQ(boxes.texts, *a.box ? QStringList{QString::fromStdString(refusal + a.box + "]")} : QStringList());
    }
    // The sheet: Shift-JIS, as the program's code page reads it.
    writeFile(QStringLiteral("numbers.csv"), "Number,Customer Name\r\nC,CEE\r\n+/,PLUS\r\n1 3,BLANK\r\n12-35,HYPHEN\r\n"
                                             ",EMPTY\r\n\x82\x56\x82\x57,WIDE\r\n123456789,LONG\r\n000000009,ZEROS\r\n");
    const QStringList said = importFile(w, path(QStringLiteral("numbers.csv")));
    ASSERT_EQ(said.size(), 2) << said.join(QLatin1Char('\n')).toStdString();  // the unpaired columns' question, the report
    EXPECT_TRUE(said[1].contains(QLatin1String("Customer number that is not digits: 2 (rows 2, 3)"))) << said[1].toStdString();
    EXPECT_TRUE(said[1].contains(QLatin1String("Customer number longer than the number field: 1 (rows 8)")))
        << said[1].toStdString();
    const auto customer = [](const char *name) { return testing_support::LineChange::Holds(std::string("N") + name + " "); };
    EXPECT_TRUE(lines.Saved(
        [&] {
            NoBoxes none;
            f->action(QStringLiteral("AFile_Save"))->trigger();
            QApplication::processEvents();
        },
        {{"6501:R00000012", customer("N")}, {"6501:R00001234", customer("N")}, {"6501:R00000056", customer("N")},
         {"6501:R00000013", customer("BLANK")}, {"6501:R00001235", customer("HYPHEN")},
         {"6501:R00000078", customer("WIDE")}, {"6501:R00000009", customer("ZEROS")}}));
    EXPECT_TRUE(testing_support::JobIsSendable(path(QStringLiteral("S.EDF"))));
}

}  // namespace
}  // namespace apptest
