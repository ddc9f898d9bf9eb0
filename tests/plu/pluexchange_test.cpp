// The PLU exchange with workbooks: export of the grid, import of sheet rows
// into the PLU table of both series.

#include "editors/plu/core/pluexchange.h"
#include "editors/plu/core/plutable.h"
#include "plutestutil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace plutest;

namespace {

// A table filled from the sample job of one model: 203 is a large register, 101 a classic one. The
// sample holds ten PLUs, 10 to 100 in steps of ten, named PLU 1, PLU 2 and so on. The counts of
// added PLUs below rest on this, so 20 and 30 are found while 25, 26 and 51 are new.
struct Job {
    explicit Job(int model, int capacity = 1000) : table(store, makeContext(model, capacity))
    {
        // EXPECT and not ASSERT, since a fatal assertion returns from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(table.ReadEdf(sampleEdf(model)));
    }
    static plu::PluContext makeContext(int model, int capacity)
    {
        plu::PluContext ctx = sampleContext(model);
        ctx.Capacity = capacity;
        return ctx;
    }
    const plu::PluContext& ctx() const { return table.Context(); }
    std::string code(int n) const
    {
        // Pads with zeros to the code width of the series: 20 becomes 00000000000020 on the large
        // register and 000020 on the classic one. The number must not have more digits than the
        // width, or the unsigned subtraction wraps.
        std::string s = std::to_string(n);
        return std::string(std::size_t(ctx().WidthOf('R')) - s.size(), '0') + s;
    }
    int row(int n) const { return table.RowOfCode(code(n)); }
    // The cell without the blanks that pad it.
    std::string cell(char letter, int n, int k = 0) const
    {
        std::string_view s = table.Store().Cell(ctx().ColumnOf(letter) + k, row(n));
        while (!s.empty() && s.front() == ' ')
            s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ')
            s.remove_suffix(1);
        return std::string(s);
    }
    std::string rawCell(char letter, int n) const { return std::string(table.Store().Cell(ctx().ColumnOf(letter), row(n))); }
    // The saved record line of PLU n.
    std::string line(int n)
    {
        // The save is built but never committed, so the marks stay and a test may ask for several
        // lines one after another.
        const auto save = table.BuildSave();
        // The closing tab makes the whole code match. A PLU the save writes no line for gives an
        // empty string, on which the searches in the tests fail.
        const std::string prefix = std::to_string(ctx().RecordCode()) + ":R" + code(n) + "\t";
        for (const auto& l : save.Lines)
            if (l.rfind(prefix, 0) == 0)
                return std::string(l);
        return {};
    }
    // Reads csv through the layer and imports it with the given pairs (grid
    // column of letter + k, sheet column).
    plu::ImportReport import(const std::string& csv, std::vector<std::tuple<char, int, int>> pairs)
    {
        // Each call writes the same file anew.
        const QString path = dir.filePath(QStringLiteral("in.csv"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(csv.data(), qint64(csv.size()));
        f.close();
        sheet::ReadRequest request;
        // The code is always read from the sheet's first column and so comes first in the rows
        // read, which is the 0 handed to ImportPlus.
        request.columns.push_back(0);
        std::vector<plu::ImportPair> p;
        for (auto [letter, k, source] : pairs) {
            // The pair names the column's place among those read, not its place in the sheet. The
            // size has to be taken before the push: the first pair gets 1, the next 2, whatever
            // sheet columns they come from.
            p.push_back({ctx().ColumnOf(letter) + k, int(request.columns.size())});
            request.columns.push_back(source);
        }
        sheet::SheetTable rows;
        EXPECT_TRUE(sheet::ReadSheet(path, request, rows).ok());
        return plu::ImportPlus(table, rows, 0, p);
    }
    // Must stay declared before the table, which is constructed over it; members are initialised
    // in the order of declaration.
    controls::GridStore store;
    plu::PluTable table;
    QTemporaryDir dir;
};

}  // namespace

// Blanks around a code and its leading zeros do not count towards the width, so eleven characters
// ending in 20 still fit six places. The letters keep their case, and a code of value zero is
// refused, as are signs, points and inner blanks.
TEST(PluExchange, ImportCodeMatchesByValueAndRefusesWhatCannotBeACode)
{
    struct Case {
        const char* text;
        int width;
        const char* code;
        plu::CodeFault fault;
    };
    const std::vector<Case> cases = {
        {"20", 6, "000020", plu::CodeFault::None},
        {"0020", 6, "000020", plu::CodeFault::None},
        {"00000000020", 6, "000020", plu::CodeFault::None},
        {" 12 ", 4, "0012", plu::CodeFault::None},
        {"123456789012345", 14, "", plu::CodeFault::TooLong},
        {"1234567", 6, "", plu::CodeFault::TooLong},
        {"0", 6, "", plu::CodeFault::Refused},
        // The characters the send takes in a PLU code: hex digits of either case.
        {"12a", 6, "00012a", plu::CodeFault::None},
        {"00C1", 14, "000000000000C1", plu::CodeFault::None},
        {"12x", 6, "", plu::CodeFault::Refused},
        {"1.5", 6, "", plu::CodeFault::Refused},
        {"12-34", 6, "", plu::CodeFault::Refused},
        {"1 2", 6, "", plu::CodeFault::Refused},
        {"+3", 6, "", plu::CodeFault::Refused},
    };
    for (const Case& c : cases) {
        plu::CodeFault fault;
        EXPECT_EQ(plu::ImportCode(c.text, c.width, fault), c.code) << c.text;
        // Checked for the good codes too, so ImportCode has to set None on success and not only
        // report failures.
        EXPECT_EQ(fault, c.fault) << c.text;
    }
}

TEST(PluExchange, FieldCodesOfTheGridColumns)
{
    Job large(203);
    const plu::PluContext& l = large.ctx();
    // Grid column 0 holds no field, so it has no field code.
    EXPECT_EQ(plu::FieldCodeOfColumn(l, 0), "");
    EXPECT_EQ(plu::FieldCodeOfColumn(l, l.ColumnOf('R')), "R");
    EXPECT_EQ(plu::FieldCodeOfColumn(l, l.ColumnOf('N')), "N");
    // A field that fills several columns has its columns numbered from 1: eight columns past the
    // first price is P9. A field of a single column has the bare letter.
    EXPECT_EQ(plu::FieldCodeOfColumn(l, l.ColumnOf('P')), "P1");
    EXPECT_EQ(plu::FieldCodeOfColumn(l, l.ColumnOf('P') + 8), "P9");
    EXPECT_EQ(plu::FieldCodeOfColumn(l, l.ColumnOf('F') + 1), "F2");
    EXPECT_EQ(plu::FieldCodeOfColumn(l, l.ColumnOf('L')), "L");
    EXPECT_EQ(plu::FieldCodeOfColumn(l, l.ColumnOf('S')), "S");
    // The same letter can be a single column on one series and a list on the other: L is plain on
    // the large register, while here its second column is L2.
    Job classic(101);
    EXPECT_EQ(plu::FieldCodeOfColumn(classic.ctx(), classic.ctx().ColumnOf('L') + 1), "L2");
    EXPECT_EQ(plu::FieldCodeOfColumn(classic.ctx(), classic.ctx().ColumnOf('P') + 1), "P2");
}

TEST(PluExchange, LargeStockImportAddsAndResetsUnpairedFields)
{
    Job job(203);
    // Values the import must reset.
    job.table.SetCell(job.ctx().ColumnOf('P'), job.row(20), "5.00");
    // PLUs 20 and 30 exist and 25 is added. Only the stock is paired, so the other fields of these
    // three go back to their initial values. The stock 1.2.3 cannot be read; it ends as an empty
    // cell and does not keep its PLU out.
    const auto report = job.import("PLU Code,Stock\r\n20,12.5\r\n30,+3\r\n25,1.2.3\r\n", {{'S', 0, 1}});
    EXPECT_EQ(report.Added, 1);
    EXPECT_EQ(report.Rows.size(), 3u);
    EXPECT_FALSE(report.AnyLeftOut());

    const std::string l20 = job.line(20);
    // The saved stock is the cell without its point: 12.5 is completed to 12.500 and written
    // S12500. A typed plus sign stays, so +3 gives S+3000.
    EXPECT_NE(l20.find("\tS12500\t"), std::string::npos) << l20;
    EXPECT_EQ(job.cell('N', 20), job.code(20));   // reset to the code
    EXPECT_EQ(job.cell('n', 20), job.code(20));
    // A name set back so is written to the key captions, as a typed one is.
    EXPECT_TRUE(plu::status::HasName(job.table.Status(job.row(20))));
    EXPECT_TRUE(plu::status::HasName(job.table.Status(job.row(30))));
    EXPECT_EQ(job.cell('P', 20), "0.00");
    EXPECT_NE(job.line(30).find("\tS+3000\t"), std::string::npos) << job.line(30);
    EXPECT_EQ(job.cell('S', 25), "");
    EXPECT_NE(job.line(25).find("\tS\t"), std::string::npos) << job.line(25);
    EXPECT_EQ(job.cell('N', 25), job.code(25));
    // PLUs absent from the sheet keep their values.
    EXPECT_EQ(job.cell('N', 10), "PLU 1");
}

TEST(PluExchange, QuotedNameLandsWhole)
{
    Job job(203);
    // The comma inside the quotes must not split the cell, or the price would no longer be in
    // sheet column 2.
    job.import("PLU Code,PLU Name,Std Prices 1\n10,\"Tea, green\",3.5\n", {{'N', 0, 1}, {'P', 0, 2}});
    EXPECT_EQ(job.cell('N', 10), "Tea, green");
    EXPECT_EQ(job.cell('P', 10), "3.50");
}

TEST(PluExchange, FullMemoryLeavesOutTheRestAndCodesAreReported)
{
    // Room for twelve with ten held: 51 and 52 take the last two places.
    Job job(203, 12);
    const auto report = job.import("PLU Code,PLU Name\n51,A\n52,B\n53,C\n20,D\n", {{'N', 0, 1}});
    EXPECT_EQ(report.Added, 2);
    EXPECT_EQ(report.LeftOutFull, 2);
    // Sheet rows are counted from 1 with the heading as row 1, so PLU 53 stands in row 4 and PLU
    // 20 in row 5.
    EXPECT_EQ(report.FullRows, (std::vector<int>{4, 5}));
    EXPECT_EQ(job.table.PluCount(), 12);
    EXPECT_EQ(job.rawCell('N', 51), "A");   // as typed: the save gives it the job's form
    EXPECT_EQ(job.cell('N', 52), "B");
    EXPECT_EQ(job.row(53), -1);
    // Once a new code has found the memory full, the rows after it are left out too, even one
    // whose PLU exists and needs no place.
    EXPECT_EQ(job.cell('N', 20), "PLU 2");

    Job other(203);
    // Six digits match the fourteen-digit code by value, so no PLU is added. The other two codes
    // fail for different reasons and are reported in separate lists.
    const auto r2 = other.import("PLU Code,PLU Name\n000020,X\n123456789012345,Y\nxyz,Z\n", {{'N', 0, 1}});
    EXPECT_EQ(other.cell('N', 20), "X");
    EXPECT_EQ(r2.CodeTooLong, 1);
    EXPECT_EQ(r2.CodeRefused, 1);
    EXPECT_EQ(r2.TooLongRows, (std::vector<int>{3}));
    EXPECT_EQ(r2.RefusedRows, (std::vector<int>{4}));
    EXPECT_EQ(r2.Added, 0);
}

TEST(PluExchange, ClassicPricesStockAndNames)
{
    Job job(101);
    // A price with a point is taken as it reads, so 12.5 becomes 12.50, while one without counts
    // in the last decimal place, so 12 becomes 0.12. The price 1a5 is refused and reported by its
    // sheet row.
    const auto report = job.import("PLU Code,1st Price\n20,12.5\n0030,12\n40,1a5\n", {{'P', 0, 1}});
    EXPECT_EQ(report.ValuesRefused, 1);
    EXPECT_EQ(report.ValueRows, (std::vector<int>{4}));
    EXPECT_EQ(job.cell('P', 20), "12.50");
    EXPECT_NE(job.line(20).find("\tP001250/"), std::string::npos) << job.line(20);
    EXPECT_EQ(job.cell('P', 30), "0.12");
    // Unpaired columns of imported rows reset, others left alone.
    EXPECT_EQ(job.cell('N', 20).substr(0, 6), job.code(20));
    // PLU 10 is not in the sheet, so its name still has the padding it was read with.
    EXPECT_EQ(job.rawCell('N', 10), "PLU 1       ");

    Job stock(101);
    // 123.4567 has a decimal too many and 80000 is above the highest stock of 79999.999; both
    // leave the stock empty, yet the names of these rows still land.
    stock.import("PLU Code,Stock,Name\n10,-12.5,A much longer name than fits\n20,123.4567,Tea\n30,80000,B\n",
                 {{'S', 0, 1}, {'N', 0, 2}});
    EXPECT_EQ(stock.cell('S', 10), "-12.500");
    EXPECT_EQ(stock.cell('S', 20), "");
    EXPECT_EQ(stock.cell('S', 30), "");
    const int nameWidth = stock.ctx().WidthOf('N');
    // A name too long for its field is cut at the field width, not refused.
    EXPECT_EQ(stock.rawCell('N', 10), std::string("A much longer name than fits").substr(0, std::size_t(nameWidth)));
    EXPECT_EQ(stock.rawCell('N', 20), "Tea");
}

TEST(PluExchange, FlagAndNumberCellsTheRegisterCannotReadAreRefusedAndReported)
{
    // F1, K, J1 and L cells: refused ones keep the PLU's value and are reported by sheet row.
    Job job(203);
    // None of these starting values is the initial one of its field, so a cell that was kept can
    // be told from one that was reset.
    for (int n : {20, 30, 40, 50})
        for (auto [letter, value] : {std::pair{'F', "5A"}, std::pair{'K', "03"}, std::pair{'J', "04"}, std::pair{'L', "0002"}})
            job.table.SetCell(job.ctx().ColumnOf(letter), job.row(n), value);
    // Flags take one or two hex digits: 7 becomes 07 and ff becomes FF, while 255 has three digits
    // and a blank has none. The group takes up to four digits, so 99999 and -1 are refused, but an
    // empty group cell is accepted and gives 0000.
    const auto report = job.import("PLU Code,F1,K,J1,Grp\n"
                                   "20,ZZ,255,-1,99999\n"
                                   "30,7,ff, 1 ,  12 \n"
                                   "40,255,7,G,-1\n"
                                   "50, , ,81,\n",
                                   {{'F', 0, 1}, {'K', 0, 2}, {'J', 0, 3}, {'L', 0, 4}});
    struct Cell { int plu; char letter; const char *value; };
    for (const Cell &c : {Cell{20, 'F', "5A"}, Cell{20, 'K', "03"}, Cell{20, 'J', "04"}, Cell{20, 'L', "0002"},
                          Cell{30, 'F', "07"}, Cell{30, 'K', "FF"}, Cell{30, 'J', "01"}, Cell{30, 'L', "0012"},
                          Cell{40, 'F', "5A"}, Cell{40, 'K', "07"}, Cell{40, 'J', "04"}, Cell{40, 'L', "0002"},
                          Cell{50, 'F', "5A"}, Cell{50, 'K', "03"}, Cell{50, 'J', "81"}, Cell{50, 'L', "0000"}})
        EXPECT_EQ(job.cell(c.letter, c.plu), c.value) << c.plu << " " << c.letter;
    EXPECT_EQ(report.ValuesRefused, 9);
    // One entry for each refused cell, pair by pair and not row by row: F1 in rows 2, 4 and 5, K
    // in 2 and 5, J1 in 2 and 4, the group in 2 and 4. A sheet row appears as often as it has
    // refused cells, nine in total.
    EXPECT_EQ(report.ValueRows, (std::vector<int>{2, 4, 5, 2, 5, 2, 4, 2, 4}));
    EXPECT_NE(job.line(30).find("\tF07/"), std::string::npos) << job.line(30);
}

TEST(PluExchange, NoPairAddsButResetsNothing)
{
    Job job(203);
    job.table.SetCell(job.ctx().ColumnOf('P'), job.row(20), "5.00");
    // Without pairs the unpaired fields are not reset, unlike an import with at least one pair:
    // PLU 20 keeps its price and 26 is only added.
    const auto report = job.import("PLU Code\n20\n26\n", {});
    EXPECT_EQ(report.Added, 1);
    EXPECT_EQ(job.cell('P', 20), "5.00");
}

TEST(PluExchange, ExportReadsBackThroughTheLayer)
{
    Job job(203);
    // Headings as the window gives them.
    for (int c = 1; c < job.ctx().ColumnCount; ++c)
        job.store.SetCell(c, 0, "H" + std::to_string(c));
    // A stock is set so that the empty stock column in the exported file cannot come from an empty
    // grid.
    job.table.SetCell(job.ctx().ColumnOf('S'), job.row(20), "+3.000");
    const QString path = job.dir.filePath(QStringLiteral("out.xlsx"));
    ASSERT_TRUE(plu::ExportPlus(job.table, path).ok());
    sheet::SheetTable rows;
    ASSERT_TRUE(sheet::ReadSheet(path, {}, rows).ok());
    ASSERT_EQ(rows.rowCount(), job.table.PluCount() + 1);
    EXPECT_EQ(rows.cell(0, 0), "H1");
    // The code has to come back as text; read as a number it would lose its leading zeros.
    EXPECT_EQ(rows.cell(1, 0), "00000000000010");
    // Grid column 0 is not exported, so each sheet column is one less than its grid column.
    const int stock = job.ctx().ColumnOf('S') - 1;
    EXPECT_EQ(rows.cell(0, stock), "H" + std::to_string(stock + 1));
    for (int r = 1; r < rows.rowCount(); ++r) {
        EXPECT_EQ(rows.cell(r, stock), "");
        for (int c = 0; c + 1 < job.ctx().ColumnCount; ++c)
            if (c != stock) {
                // Compared without trimming, so the blanks that pad a cell must survive the
                // workbook too.
                EXPECT_EQ(rows.cell(r, c), job.store.Cell(c + 1, r)) << r << "," << c;
            }
    }
}

TEST(PluExchange, ExportImportedAgainGivesEveryValueBack)
{
    Job job(203);
    for (int c = 1; c < job.ctx().ColumnCount; ++c)
        job.store.SetCell(c, 0, "H" + std::to_string(c));
    // Values of our own in a few fields.
    job.table.SetCell(job.ctx().ColumnOf('P') + 1, job.row(20), "12.50");
    job.table.SetCell(job.ctx().ColumnOf('F') + 2, job.row(30), "81");
    // A copy, because the import below writes into the same store and the values before it are
    // needed for the comparison.
    const controls::GridStore before = job.store;
    const QString path = job.dir.filePath(QStringLiteral("round.xlsx"));
    ASSERT_TRUE(plu::ExportPlus(job.table, path).ok());

    sheet::SheetTable rows;
    ASSERT_TRUE(sheet::ReadSheet(path, {}, rows).ok());
    std::vector<plu::ImportPair> pairs;
    const int stock = job.ctx().ColumnOf('S');
    // Starts at 2 because grid column 1 is the code, which goes in as source column 0. The stock
    // is left unpaired and uncompared, since the export writes it empty.
    for (int c = 2; c < job.ctx().ColumnCount; ++c)
        if (c != stock)
            pairs.push_back({c, c - 1});
    const plu::ImportReport report = plu::ImportPlus(job.table, rows, 0, pairs);
    EXPECT_FALSE(report.AnyLeftOut());
    // Every exported code has to find its own PLU again.
    EXPECT_EQ(report.Added, 0);
    // Blanks at either end are padding and no part of the value that has to survive the round
    // trip.
    auto trim = [](std::string_view s) {
        while (!s.empty() && s.back() == ' ')
            s.remove_suffix(1);
        while (!s.empty() && s.front() == ' ')
            s.remove_prefix(1);
        return std::string(s);
    };
    for (int r = 1; r < before.RowCount(); ++r)
        for (int c = 1; c < job.ctx().ColumnCount; ++c)
            if (c != stock) {
                EXPECT_EQ(trim(job.store.Cell(c, r)), trim(before.Cell(c, r))) << "row " << r << " col " << c;
            }
}
