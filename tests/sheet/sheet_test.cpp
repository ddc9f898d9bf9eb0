#include "common/codepage.h"
#include "common/sheet/sheet.h"
#include "common/sheet/sheetsink.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

using sheet::ReadRequest;
using sheet::ReadSheet;
using sheet::SheetError;
using sheet::SheetTable;
using Rows = std::vector<std::vector<std::string>>;

QString fixture(const char* name)
{
    return QStringLiteral(ORVIK_TEST_DATA "/") + QString::fromLatin1(name);
}

Rows rowsOf(const SheetTable& t)
{
    Rows rows;
    for (int r = 0; r < t.rowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < t.columnCount(); ++c)
            row.emplace_back(t.cell(r, c));
        rows.push_back(row);
    }
    return rows;
}

Rows readAll(const QString& path, ReadRequest request = {})
{
    SheetTable t;
    const auto status = ReadSheet(path, request, t);
    EXPECT_TRUE(status.ok()) << path.toStdString() << ": " << status.text;
    return rowsOf(t);
}

class SheetTest : public ::testing::Test {
protected:
    QString write(const QString& name, const std::string& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes.data(), qint64(bytes.size()));
        return path;
    }
    QTemporaryDir dir_;
};

TEST(SheetNumberText, ShortestFormWithoutExponentInOrdinaryRanges)
{
    const std::vector<std::pair<double, std::string>> cases = {
        {12, "12"},          {12.5, "12.5"},      {-0.001, "-0.001"},      {0.1, "0.1"},
        {0, "0"},            {-0.0, "0"},         {1234567890123, "1234567890123"},
        {1e-5, "0.00001"},   {1e20, "1e+20"},     {0.1 + 0.2, "0.30000000000000004"},
        {99999999999999, "99999999999999"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(sheet::NumberText(value), text) << value;
}

TEST_F(SheetTest, CsvQuotingAndLineEnds)
{
    struct Case {
        const char* name;
        std::string bytes;
        Rows rows;
    };
    const std::vector<Case> cases = {
        {"plain", "a,b,c\r\n1,2,3\r\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
        {"comma in quotes", "\"Tea, green\",5\n", {{"Tea, green", "5"}}},
        {"doubled quotes", "\"say \"\"hi\"\"\",x\n", {{"say \"hi\"", "x"}}},
        {"line break in quotes", "\"two\r\nlines\",x\r\ny,z\r\n", {{"two\r\nlines", "x"}, {"y", "z"}}},
        {"LF ends", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        {"CR ends", "a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
        {"no last line end", "a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"short lines", "a,b,c\n1\n,,3\n", {{"a", "b", "c"}, {"1", "", ""}, {"", "", "3"}}},
        {"empty lines kept inside, dropped at the end", "a\n\nb\n\n\n", {{"a"}, {""}, {"b"}}},
        {"empty quoted field", "\"\",x\n", {{"", "x"}}},
        {"quote inside an unquoted field", "5\"x,y\n", {{"5\"x", "y"}}},
        {"code page bytes as they stand", "caf\xE9,1\n", {{"caf\xE9", "1"}}},
        {"UTF-8 mark", "\xEF\xBB\xBF" "caf\xC3\xA9,\"\xE2\x82\xAC\"\n", {{"caf\xE9", "\x80"}}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        const QString path = write(QStringLiteral("case.CSV"), c.bytes);
        EXPECT_EQ(readAll(path), c.rows) << c.name;
    }
}

// A file named .csv that is not text is refused as a whole, also when only
// its headings are asked for and the byte lies beyond them; text with TABs,
// quoted line breaks and code page bytes reads.
TEST_F(SheetTest, CsvThatIsNotTextIsRefused)
{
    std::string late = "Number,Name\n";
    late += std::string(size_t(1) << 17, 'x');  // past the first read
    late += std::string("\0", 1);
    struct Case {
        const char* name;
        std::string bytes;
        bool text;
    };
    const std::vector<Case> cases = {
        {"NUL byte", std::string("a,b\n1,\0\n", 9), false},
        {"NUL in quotes", std::string("\"a\0\",b\n", 7), false},
        {"binary start", std::string("PK\x03\x04\x14\0\x06\0", 8), false},
        {"control byte", "a,b\n1,\x01\n", false},
        {"end-of-file mark", "a,b\n1,2\n\x1A", false},
        {"form feed", "a\x0C,b\n", false},
        {"NUL beyond the headings", late, false},
        {"TAB in a field", "a\tb,c\n", true},
        {"quoted line breaks", "\"x\r\ny\",\"z\rw\"\n", true},
        {"code page bytes", "caf\xE9,\x80\xFF\n", true},
    };
    for (const Case& c : cases) {
        const QString path = write(QStringLiteral("junk.csv"), c.bytes);
        for (int maxRows : {-1, 1}) {
            SheetTable t;
            t.appendRow({"stale"});
            ReadRequest request;
            request.maxRows = maxRows;
            const auto status = ReadSheet(path, request, t);
            EXPECT_EQ(status.ok(), c.text) << c.name << " " << maxRows;
            if (c.text) {
                EXPECT_EQ(t.rowCount(), 1) << c.name;
                continue;
            }
            EXPECT_EQ(status.error, SheetError::Foreign) << c.name;
            EXPECT_FALSE(status.text.empty());
            EXPECT_EQ(t.rowCount(), 0) << c.name;
        }
    }
}

TEST_F(SheetTest, KeptColumnsAndRowLimit)
{
    const QString path = write(QStringLiteral("k.csv"), "a,b,c,d\n1,2,3,4\n,,,x\n\n");
    ReadRequest request;
    request.columns = {2, 0, 7};
    SheetTable t;
    ASSERT_TRUE(ReadSheet(path, request, t).ok());
    EXPECT_EQ(t.columnCount(), 3);
    // The third row has a value only in a column not kept: it stays in the used range.
    EXPECT_EQ(rowsOf(t), (Rows{{"c", "a", ""}, {"3", "1", ""}, {"", "", ""}}));

    request = {};
    request.maxRows = 1;
    EXPECT_EQ(readAll(path, request), (Rows{{"a", "b", "c", "d"}}));

    // The same through the workbook readers.
    request.columns = {3, 0};
    request.maxRows = -1;
    EXPECT_EQ(readAll(fixture("plain.xlsx"), request),
              (Rows{{"Price", "PLU Code"}, {"12.5", "0010"}, {"12", "20"}, {"", ""}, {"1234567890123", "30.25"}}));
    EXPECT_EQ(readAll(fixture("plain.xls"), request),
              (Rows{{"Price", "PLU Code"}, {"12.5", "0010"}, {"12", "20"}, {"", ""}, {"1234567890123", "30.25"}}));
}

TEST_F(SheetTest, WorkbookFixturesReadAsText)
{
    const Rows expected = {
        {"PLU Code", "", "PLU Name", "Price", "", ""},
        {"0010", "1", "Tea, green", "12.5", "", ""},
        {"20", "", "Caf\xE9", "12", "", ""},
        {"", "", "", "", "", ""},
        {"30.25", "-0.001", "", "1234567890123", "", ""},
    };
    Rows xlsx = expected;
    xlsx[1][5] = "TRUE";
    EXPECT_EQ(readAll(fixture("plain.xlsx")), xlsx);
    Rows xls = expected;
    for (auto& row : xls)
        row.resize(4);
    // The reader is chosen by the extension ignoring case.
    const QString upper = dir_.filePath(QStringLiteral("PLAIN.XLS"));
    ASSERT_TRUE(QFile::copy(fixture("plain.xls"), upper));
    EXPECT_EQ(readAll(upper), xls);

    // Shared, rich and inline strings, a cached formula value, a boolean, the
    // first sheet of the workbook's list rather than sheet1.xml, empty cells
    // with a style only.
    EXPECT_EQ(readAll(fixture("handmade.xlsx")),
              (Rows{{"Code", "", "Rice & more", "", ""},
                    {"00042", "2", "x<y", "TRUE", "inline \xFC"},
                    {"", "", "", "", ""},
                    {"0.0015", "0.1", "", "", ""}}));
}

// An .xls whose sheet claims the largest size the format allows (65536 rows of
// 256 columns) around its few cells: read as the same table as the plain file,
// in the time its cells take, not the size it claims.
TEST_F(SheetTest, AnXlsClaimingAHugeSheetIsReadByItsCells)
{
    QFile plain(fixture("plain.xls"));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    std::string bytes = plain.readAll().toStdString();
    // The first DIMENSIONS record: first row, last row + 1 (32 bits each), first
    // column, last column + 1.
    const std::size_t at = bytes.find(std::string("\x00\x02\x0e\x00", 4));
    ASSERT_NE(at, std::string::npos);
    const unsigned char claimed[] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bytes.replace(at + 4, sizeof claimed, reinterpret_cast<const char*>(claimed), sizeof claimed);
    const QString wide = write(QStringLiteral("wide.xls"), bytes);

    const std::clock_t start = std::clock();
    const Rows read = readAll(wide);
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    EXPECT_EQ(read, readAll(fixture("plain.xls")));
    EXPECT_LT(seconds, 0.5) << "processor time";
    ReadRequest some;
    some.columns = {2, 0};
    some.maxRows = 2;
    EXPECT_EQ(readAll(wide, some), (Rows{{"PLU Name", "PLU Code"}, {"Tea, green", "0010"}}));
}

// LibreOffice saved one sheet as .xls and as .xlsx: formula cells giving numbers
// (a calculation, a reference to another formula), texts in one-byte and in
// two-byte characters, an error and a truth value. Both read the same grid with
// the same marks, the formulas by the results stored with them.
TEST(SheetFormulas, AnXlsReadsTheStoredResultsOfItsFormulasAsTheXlsxOfTheSameSheet)
{
    const QString stem = QStringLiteral(ORVIK_TEST_DATA "/../../app/data/spreadsheet/k210-formulas");
    SheetTable xls, xlsx;
    ASSERT_TRUE(ReadSheet(stem + QStringLiteral(".xls"), {}, xls).ok());
    ASSERT_TRUE(ReadSheet(stem + QStringLiteral(".xlsx"), {}, xlsx).ok());
    ASSERT_EQ(rowsOf(xls), rowsOf(xlsx));
    for (int r = 0; r < xls.rowCount(); ++r)
        for (int c = 0; c < xls.columnCount(); ++c) {
            EXPECT_EQ(xls.isNumber(r, c), xlsx.isNumber(r, c)) << r << "," << c;
            EXPECT_EQ(xls.lostCharacters(r, c), xlsx.lostCharacters(r, c)) << r << "," << c;
        }

    const int price = 5, name = 1;  // "Std Prices 1", "PLU Name"
    struct Case {
        int row, column;
        std::string text;
        bool number, lost;
    };
    for (const Case& c : {Case{1, price, "10.5", true, false}, Case{2, price, "21", true, false},
                          Case{3, price, "1250", false, false}, Case{4, price, "#DIV/0!", false, false},
                          Case{5, name, "Tea Cup", false, false}, Case{6, name, "K\xE4se", false, false},
                          Case{7, name, " Sushi", false, true}, Case{8, name, "TRUE", false, false}}) {
        EXPECT_EQ(xls.cell(c.row, c.column), c.text) << c.row;
        EXPECT_EQ(xls.isNumber(c.row, c.column), c.number) << c.row;
        EXPECT_EQ(xls.lostCharacters(c.row, c.column), c.lost) << c.row;
    }
}

TEST_F(SheetTest, BadFilesGiveAnErrorAndNoRows)
{
    const QString csvAsXlsx = write(QStringLiteral("csv.xlsx"), "a,b\n");
    const QString empty = write(QStringLiteral("empty.xlsx"), "");
    const QString text = write(QStringLiteral("note.txt"), "a,b\n");
    const std::vector<std::pair<QString, SheetError>> cases = {
        {fixture("damaged.xlsx"), SheetError::Damaged},
        {fixture("protected.xlsx"), SheetError::Protected},
        {fixture("protected.xls"), SheetError::Protected},
        // Damaged .xls files the .xls library reads past its buffers: sectors
        // shifted by four missing bytes, and a directory without the workbook.
        {fixture("shifted-sectors.xls"), SheetError::Damaged},
        {fixture("no-workbook-stream.xls"), SheetError::Damaged},
        {fixture("text.xls"), SheetError::Foreign},
        {csvAsXlsx, SheetError::Foreign},
        {empty, SheetError::Foreign},
        {dir_.filePath(QStringLiteral("gone.csv")), SheetError::Missing},
        {dir_.filePath(QStringLiteral("gone.xlsx")), SheetError::Missing},
        {text, SheetError::Unsupported},
    };
    for (const auto& [path, error] : cases) {
        SheetTable t;
        t.appendRow({"stale"});
        const auto status = ReadSheet(path, {}, t);
        EXPECT_EQ(status.error, error) << path.toStdString() << ": " << status.text;
        EXPECT_FALSE(status.text.empty());
        EXPECT_EQ(t.rowCount(), 0);
    }
}

TEST_F(SheetTest, WrittenWorkbookReadsBackThroughLayerAndOpenpyxl)
{
    const Rows rows = {
        {"PLU Code", "PLU Name", "", "Price"},
        {"00000000000010", "Tea, green", "", "12.50"},
        {"0020", "caf\xE9 \x80", "x", ""},
        {},
        {"30", "\"quoted\"", "", "-1"},
    };
    const QString path = dir_.filePath(QStringLiteral("out.xlsx"));
    {
        sheet::SheetWriter writer;
        ASSERT_TRUE(writer.open(path).ok());
        for (const auto& row : rows)
            writer.addRow(row);
        const auto status = writer.close();
        ASSERT_TRUE(status.ok()) << status.text;
    }
    // Only the workbook is left in the folder.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.xlsx")});

    Rows expected = rows;
    expected[3] = {"", "", "", ""};
    EXPECT_EQ(readAll(path), expected);

    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "no python3";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                 "for row in ws.iter_rows():\n"
                                 "    print('|'.join('' if c.value is None else '%s:%s' % (c.data_type, c.value) for c in row))\n"),
                  path});
    ASSERT_TRUE(python.waitForFinished(60000));
    if (python.exitCode() != 0 && python.readAllStandardError().contains("No module named"))
        GTEST_SKIP() << "no python3-openpyxl";
    ASSERT_EQ(python.exitCode(), 0);
    const QString out = QString::fromUtf8(python.readAllStandardOutput());
    EXPECT_EQ(out.toStdString(),
              "s:PLU Code|s:PLU Name||s:Price\n"
              "s:00000000000010|s:Tea, green||s:12.50\n"
              "s:0020|s:caf\u00e9 \u20ac|s:x|\n"
              "|||\n"
              "s:30|s:\"quoted\"||s:-1\n");
}

TEST_F(SheetTest, FailedWriteLeavesTheOldFile)
{
    const QString path = write(QStringLiteral("keep.xlsx"), "old");
    {
        sheet::SheetWriter writer;
        ASSERT_TRUE(writer.open(path).ok());
        writer.addRow({"new"});
        // Dropped without close: nothing replaces the file.
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 1);

    sheet::SheetWriter writer;
    EXPECT_EQ(writer.open(dir_.filePath(QStringLiteral("no/such/folder/x.xlsx"))).error, SheetError::WriteFailed);
}

// A writer told how many rows come tells its progress on the caller's thread:
// the rows as the first half of one count, the packing of the workbook as the
// second (told as the packed file grows, never its end before it is done),
// never going back; the workbook holds every row.
TEST_F(SheetTest, ProgressCountsTheRowsThenThePackingToTheEnd)
{
    constexpr std::size_t kRows = 60000;
    const QString path = dir_.filePath(QStringLiteral("progress.xlsx"));
    std::vector<std::pair<std::size_t, std::size_t>> told;
    bool elsewhere = false;
    const std::thread::id caller = std::this_thread::get_id();
    std::size_t toldBeforeClose = 0;
    {
        sheet::SheetWriter writer;
        ASSERT_TRUE(writer.open(path, kRows, [&](std::size_t done, std::size_t total) {
                              elsewhere = elsewhere || std::this_thread::get_id() != caller;
                              told.emplace_back(done, total);
                          }).ok());
        std::vector<std::string> row(8);
        for (std::size_t r = 0; r < kRows; ++r) {
            for (std::size_t c = 0; c < row.size(); ++c)
                row[c] = "cell " + std::to_string(r * 31 + c * 7);
            writer.addRow(row);
        }
        toldBeforeClose = told.size();
        const auto status = writer.close();
        ASSERT_TRUE(status.ok()) << status.text;
    }
    EXPECT_FALSE(elsewhere) << "progress told on another thread";
    ASSERT_GE(told.size(), 3u);
    const std::size_t total = told.front().second;
    for (const auto &[done, all] : told)
        EXPECT_EQ(all, total);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end())) << "progress goes back";
    EXPECT_EQ(told.back().first, total);
    // The rows' half told by the time the last row is in; the packing's told
    // after it, between the half and the end.
    ASSERT_GT(toldBeforeClose, 0u);
    EXPECT_EQ(told[toldBeforeClose - 1].first, total / 2);
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&](const auto &t) { return t.first > total / 2 && t.first < total; }))
        << "nothing told while the workbook was packed";
    sheet::SheetTable t;
    ASSERT_TRUE(sheet::ReadSheet(path, {}, t).ok());
    ASSERT_EQ(t.rowCount(), int(kRows));
    EXPECT_EQ(t.cell(int(kRows) - 1, 7), "cell " + std::to_string((kRows - 1) * 31 + 7 * 7));
}

// Cells a workbook does not hold as the sheet shows them (fixtures written by
// python3-openpyxl, see tests/app/data/spreadsheet/README): a formula saved
// without its result is marked and empty, a date or time cell gives the text
// its number format shows and is marked, a plain number stays a number; a
// hidden first sheet is passed over for the first sheet shown.
TEST_F(SheetTest, FormulasWithoutResultsDatesAndHiddenSheets)
{
    const QString dir = QStringLiteral(ORVIK_TEST_DATA "/../../app/data/spreadsheet/");
    SheetTable t;
    ASSERT_TRUE(ReadSheet(dir + QStringLiteral("k203-unread.xlsx"), {}, t).ok());
    EXPECT_EQ(rowsOf(t), (Rows{{"PLU Code", "PLU Name", "Std Prices 1"},
                               {"00000000000010", "", ""},
                               {"00000000000020", "2026-12-14 9:30", "2026-12-14"},
                               {"00000000000030", "2026-12-14", "1.5"}}));
    EXPECT_TRUE(t.withoutStoredResult(1, 1));
    EXPECT_TRUE(t.withoutStoredResult(1, 2));
    EXPECT_FALSE(t.withoutStoredResult(2, 1));
    EXPECT_TRUE(t.isDate(2, 1));
    EXPECT_TRUE(t.isDate(2, 2));
    EXPECT_FALSE(t.isNumber(2, 2));
    EXPECT_TRUE(t.isNumber(3, 2));
    EXPECT_FALSE(t.isDate(3, 2));
    EXPECT_FALSE(t.isDate(3, 0));

    EXPECT_EQ(readAll(dir + QStringLiteral("k210-hidden.xlsx")), (Rows{{"PLU Code", "PLU Name"}, {"00000000000020", "SHOWN"}}));
}

TEST(SheetDates, TheTextADateFormatShows)
{
    struct Case {
        double serial;
        const char* format;
        const char* shown;
    } cases[] = {
        {46370, "yyyy-mm-dd", "2026-12-14"},
        {46370.395833333336, "yyyy-mm-dd h:mm:ss", "2026-12-14 9:30:00"},
        {46370, "d mmm yyyy", "14 Dec 2026"},
        {46370, "dddd, mmmm d", "Monday, December 14"},
        {46370, "m/d/yy", "12/14/26"},
        {0.75, "h:mm AM/PM", "6:00 PM"},
        {1.5, "[h]:mm", "36:00"},
        {46370, "\"on \"dd.mm.yyyy", "on 14.12.2026"},
        {1, "yyyy-mm-dd", "1900-01-01"},
        {61, "yyyy-mm-dd", "1900-03-01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sheet::detail::DateCellText(c.serial, c.format), c.shown) << c.format;
    EXPECT_EQ(sheet::detail::DateCellText(0, "yyyy-mm-dd", true), "1904-01-01");
    for (const char* f : {"yyyy-mm-dd", "h:mm", "[h]:mm:ss", "d-mmm", "[$-409]mmmm d"})
        EXPECT_TRUE(sheet::detail::IsDateFormat(f)) << f;
    for (const char* f : {"General", "0.00", "#,##0", "\"day\" 0", "[Red]0.0", "0.00_);(0.00)"})
        EXPECT_FALSE(sheet::detail::IsDateFormat(f)) << f;
    EXPECT_EQ(sheet::detail::BuiltinDateFormat(14), "m/d/yyyy");
    EXPECT_EQ(sheet::detail::BuiltinDateFormat(2), "");
}

// The cells a merge covers, but its first, are marked merged away; the
// kept-columns read maps them to its own columns.
TEST_F(SheetTest, MergedCellsAreMarkedMergedAway)
{
    const QString file = QStringLiteral(ORVIK_TEST_DATA "/../../app/data/spreadsheet/k203-merged.xlsx");
    SheetTable t;
    ASSERT_TRUE(ReadSheet(file, {}, t).ok());
    EXPECT_TRUE(t.mergedAway(1, 2));
    EXPECT_FALSE(t.mergedAway(1, 1));
    EXPECT_TRUE(t.mergedAway(3, 0));
    EXPECT_FALSE(t.mergedAway(2, 0));
    ReadRequest request;
    request.columns = {2, 0};
    ASSERT_TRUE(ReadSheet(file, request, t).ok());
    EXPECT_TRUE(t.mergedAway(1, 0));
    EXPECT_TRUE(t.mergedAway(3, 1));
    EXPECT_FALSE(t.mergedAway(3, 0));
}

}  // namespace
