// A large sheet's cells read on several threads, in pieces cut at row starts:
// what the reading gives must be what one parser gives, whatever the sheet.
// The tests cut small sheets at every row.
#include "common/sheet/sheet.h"
#include "common/sheet/sheetsink.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using sheet::ReadRequest;
using sheet::SheetTable;
using sheet::detail::XlsxThreads;

struct Read {
    sheet::SheetStatus status;
    SheetTable table;
    int pieces = 0;
};

Read readXlsx(const QString& path, const ReadRequest& request, bool inPieces)
{
    XlsxThreads threads;
    threads.pieceBytes = 1;  // a cut at every row
    threads.minimumBytes = inPieces ? 0 : std::numeric_limits<std::size_t>::max();
    threads.workers = 2;
    sheet::detail::CellSink sink(request);
    Read read;
    read.status = sheet::detail::ReadXlsx(path, sink, &threads);
    if (read.status.ok())
        sink.finish(read.table);
    read.pieces = threads.pieces;
    return read;
}

// Reads path both ways with every column and with a few in another order;
// the pieces the reading in pieces took with every column.
int expectSameReading(const QString& path)
{
    int pieces = -1;
    for (const ReadRequest& request : {ReadRequest{}, ReadRequest{{3, 0, 0}, -1, {}}}) {
        const Read one = readXlsx(path, request, false);
        const Read split = readXlsx(path, request, true);
        const std::string where = path.toStdString() + " with " + std::to_string(request.columns.size()) + " columns";
        EXPECT_EQ(split.status.error, one.status.error) << where;
        EXPECT_EQ(split.status.text, one.status.text) << where;
        const SheetTable& a = one.table;
        const SheetTable& b = split.table;
        EXPECT_EQ(b.rowCount(), a.rowCount()) << where;
        EXPECT_EQ(b.columnCount(), a.columnCount()) << where;
        for (int r = 0; r < a.rowCount(); ++r)
            for (int c = 0; c < a.columnCount(); ++c)
                EXPECT_TRUE(b.cell(r, c) == a.cell(r, c) && b.isNumber(r, c) == a.isNumber(r, c) &&
                            b.lostCharacters(r, c) == a.lostCharacters(r, c) &&
                            b.withoutStoredResult(r, c) == a.withoutStoredResult(r, c) &&
                            b.isDate(r, c) == a.isDate(r, c) && b.mergedAway(r, c) == a.mergedAway(r, c))
                    << where << " cell " << r << "," << c << ": " << a.cell(r, c) << " / " << b.cell(r, c);
        if (request.columns.empty())
            pieces = split.pieces;
    }
    return pieces;
}

TEST(XlsxPieces, EveryWorkbookFixtureReadsAsOneParserReadsIt)
{
    int split = 0;
    for (const char* folder : {ORVIK_TEST_DATA, ORVIK_TEST_DATA "/../../app/data/spreadsheet"}) {
        const QDir dir(QString::fromUtf8(folder));
        for (const QString& name : dir.entryList({QStringLiteral("*.xlsx")}, QDir::Files)) {
            if (expectSameReading(dir.filePath(name)) > 2)
                ++split;
        }
    }
    // Most fixtures are cut in several pieces (not all left to one parser).
    EXPECT_GE(split, 15);
}

// Workbooks made of the plain fixture with another first sheet.
class XlsxPiecesSheets : public ::testing::Test {
protected:
    QString workbook(const std::string& sheetData, const std::string& front = {}, const std::string& back = {})
    {
        const QString path = dir_.filePath(QStringLiteral("w%1.xlsx").arg(++count_));
        EXPECT_TRUE(QFile::copy(QStringLiteral(ORVIK_TEST_DATA "/plain.xlsx"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        xml_ = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)" "\n"
               R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
               front + "<sheetData>" + sheetData + "</sheetData>" + back + "</worksheet>";
        int error = 0;
        zip_t* zip = zip_open(QFile::encodeName(path).constData(), 0, &error);
        EXPECT_NE(zip, nullptr);
        zip_source_t* source = zip_source_buffer(zip, xml_.data(), xml_.size(), 0);
        EXPECT_GE(zip_file_add(zip, "xl/worksheets/sheet1.xml", source, ZIP_FL_OVERWRITE), 0);
        EXPECT_EQ(zip_close(zip), 0);
        return path;
    }

private:
    QTemporaryDir dir_;
    std::string xml_;
    int count_ = 0;
};

std::string row(int r, const std::string& cells, const std::string& attributes = {})
{
    return "<row r=\"" + std::to_string(r) + "\"" + attributes + ">" + cells + "</row>";
}

std::string text(const char* ref, const std::string& value)
{
    return std::string("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + value + "</t></is></c>";
}

TEST_F(XlsxPiecesSheets, PiecesStandOrTheSheetIsLeftToOneParser)
{
    const std::string rows = row(1, text("A1", "Code") + text("D1", "Price")) +
                             row(2, text("A2", "0010") + "<c r=\"D2\"><v>12.5</v></c>", " spans=\"1:4\"") +
                             "\n  " + row(4, "<c r=\"B4\" t=\"b\"><v>1</v></c><c r=\"C4\"><f>A1</f></c>") +
                             row(5, text("A5", "caf&#233; &lt;row r=&quot;9&quot;&gt;") + text("E5", "x"));
    const std::string merged = R"(<mergeCells count="1"><mergeCell ref="A4:B5"/></mergeCells>)";
    struct Case {
        const char* what;
        std::string sheetData, front, back;
        bool split;  // whether the pieces stand (else one parser reads the sheet)
    };
    const std::vector<Case> cases = {
        {"rows of every kind of cell, merged cells behind", rows, {}, merged, true},
        {"cells without references", row(1, "<c t=\"inlineStr\"><is><t>a</t></is></c><c><v>2</v></c>") + row(3, "<c><v>3</v></c>"), {}, {}, true},
        // Counted on from the row before, which another piece holds.
        {"a row without its number", "<row r=\"1\"/><row r=\"2\"/><row><c><v>6</v></c></row>" + row(5, text("A5", "x")), {}, {}, false},
        {"a comment between rows", row(1, text("A1", "a")) + "<!-- <row r=\"7\"> -->" + row(2, text("A2", "b")), {}, {}, false},
        {"a CDATA section holding a row", row(1, text("A1", "a")) + row(2, "<c r=\"A2\" t=\"inlineStr\"><is><t><![CDATA[</t></is></c></row><row r=\"8\"><c r=\"A8\">]]></t></is></c>"), {}, {}, false},
        {"a processing instruction", row(1, text("A1", "a")) + "<?x <row r=\"3\">?>" + row(2, text("A2", "b")), {}, {}, false},
        {"a cell element before the rows", rows, "<c r=\"A1\"/>", {}, false},
        {"bad XML in the last row", rows + "<row r=\"6\"><c r=\"A6\"><v>1</c></row>", {}, {}, false},
        {"rows out of order", rows + row(3, text("A3", "late")), {}, {}, false},
        {"a bad row number", rows + "<row r=\"x\"/>", {}, {}, false},
        {"rows with a namespace prefix", rows + "<x:row xmlns:x=\"urn:x\" r=\"6\"><x:c r=\"A6\"><x:v>1</x:v></x:c></x:row>" + row(7, text("A7", "a")), {}, {}, true},
        // The reading of a few columns passes over runs of the other columns' cells.
        {"runs of cells in columns not read", row(1, text("A1", "a") + text("B1", "b") + text("C1", "c") + text("D1", "d") + text("E1", "e") + text("F1", "f")) +
                                                 row(2, text("B2", "b") + text("C2", "c") + text("G2", "g")) +
                                                 row(3, text("A3", "a") + "<c r=\"B3\"><v>2</v></c>" + text("C3", "") + text("E3", "e")),
         {}, {}, true},
        {"a run of cells not read that goes back", row(1, text("A1", "a")) + row(2, text("A2", "a") + text("C2", "c") + text("E2", "e") + text("B2", "b")), {}, {}, false},
        {"a run of cells not read that starts behind a cell read", row(1, text("A1", "a")) + row(2, text("D2", "d") + text("C2", "c") + text("E2", "e")), {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int pieces = expectSameReading(workbook(c.sheetData, c.front, c.back));
        if (c.split)
            EXPECT_GT(pieces, 1);
        else
            EXPECT_EQ(pieces, 0);
    }
}

// A sheet packed with a long run of blanks between its rows (a few hundred
// KB that inflate to any size): a run beyond what any cell holds ends the read
// as damaged, in the headings' read and the whole read alike, instead of
// inflating all of it; a shorter run between rows is read as usual, rows after
// it included, in pieces and by one parser.
TEST_F(XlsxPiecesSheets, ALongRunWithoutAnyCellEndsTheReadAsDamaged)
{
    const std::string head = row(1, text("A1", "PLU Code") + text("B1", "PLU Name"));
    const std::string last = row(2, text("A2", "10") + text("B2", "TEA"));
    {
        SCOPED_TRACE("80 MB of blanks");
        const QString path = workbook(head + std::string(std::size_t(80) << 20, ' ') + last);
        for (const ReadRequest& request : {ReadRequest{{}, 1, {}}, ReadRequest{}}) {
            SheetTable table;
            const sheet::SheetStatus status = sheet::ReadSheet(path, request, table);
            EXPECT_EQ(status.error, sheet::SheetError::Damaged) << status.text;
            EXPECT_NE(status.text.find("MB without a cell"), std::string::npos) << status.text;
        }
    }
    {
        SCOPED_TRACE("8 MB of blanks");
        const QString path = workbook(head + std::string(std::size_t(8) << 20, ' ') + last);
        SheetTable table;
        ASSERT_TRUE(sheet::ReadSheet(path, {}, table).ok());
        ASSERT_EQ(table.rowCount(), 2);
        EXPECT_EQ(table.cell(1, 1), "TEA");
        for (bool inPieces : {false, true}) {
            const Read read = readXlsx(path, {}, inPieces);
            ASSERT_TRUE(read.status.ok()) << read.status.text;
            EXPECT_EQ(read.table.cell(1, 0), "10");
        }
    }
}

// A sheet of real size, past the size from which the reading goes in pieces,
// read with the reading's own piece size: the first growth of a piece's
// buffer and every later one keep what was inflated before.
TEST_F(XlsxPiecesSheets, ASheetOfSeveralMegabytesReadsInPiecesAsOneParserReadsIt)
{
    constexpr int kRows = 40000;
    std::string rows = row(1, text("A1", "Code") + text("B1", "Name") + text("C1", "Price"));
    for (int r = 2; r <= kRows; ++r) {
        const std::string n = std::to_string(r);
        rows += row(r, text(("A" + n).c_str(), std::string(6 - std::min<std::size_t>(6, n.size()), '0') + n) +
                           text(("B" + n).c_str(), "ITEM " + n + " with a longer name") + "<c r=\"C" + n + "\"><v>" +
                           std::to_string(r % 1000) + ".25</v></c>");
    }
    ASSERT_GT(rows.size(), sheet::detail::XlsxThreads().minimumBytes);
    const QString path = workbook(rows);

    sheet::detail::XlsxThreads threads;
    threads.workers = 2;
    sheet::detail::CellSink sink{ReadRequest{}};
    ASSERT_TRUE(sheet::detail::ReadXlsx(path, sink, &threads).ok());
    SheetTable split;
    sink.finish(split);
    EXPECT_GT(threads.pieces, 2);

    const Read one = readXlsx(path, ReadRequest{}, false);
    ASSERT_TRUE(one.status.ok());
    ASSERT_EQ(split.rowCount(), kRows);
    ASSERT_EQ(split.rowCount(), one.table.rowCount());
    ASSERT_EQ(split.columnCount(), one.table.columnCount());
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < split.columnCount(); ++c)
            ASSERT_EQ(split.cell(r, c), one.table.cell(r, c)) << "cell " << r << "," << c;
    EXPECT_EQ(split.cell(kRows - 1, 1), "ITEM " + std::to_string(kRows) + " with a longer name");
}

}  // namespace
