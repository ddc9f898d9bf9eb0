/*
 * Checks how a grid is split into pages and what reaches the page, the preview image and the PDF.
 * A fixture fills a grid with a heading row and labelled cells and ties a printer to it at a fixed
 * dpi, so that page breaks can be worked out by hand. CalcPages or a print call brings the page
 * counts up to date; the callbacks record pages and cells in the order they are drawn.
 */
#include "controls/gridprinter.h"
#include "controls/stringgridex.h"
#include "qtapp.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace controls;

namespace {

// A grid whose rows and columns come out at known sizes in printer dots:
// a 96-dpi grid on a 600-dpi A4 page.
struct PrintFixture {
    // The printer keeps a pointer to the grid, so the grid is declared first and destroyed last.
    TStringGridEx grid;
    TBrelSGridPrinter printer;
    PrintFixture(int cols, int rows, int colWidth, int rowHeight)
    {
        grid.setColCount(cols);
        grid.setRowCount(rows);
        grid.setDefaultRowHeight(rowHeight);
        grid.setDefaultColWidth(colWidth);
        for (int c = 0; c < cols; ++c) {
            grid.setCells(c, 0, QStringLiteral("H%1").arg(c));
            for (int r = 1; r < rows; ++r)
                grid.setCells(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
        }
        printer.TargetGrid = &grid;
        // With 96 dpi for the grid and 600 for the page, a pixel is 6.25 dots whatever the
        // display: 96 pixels give 600.
        printer.setGridDpi(96, 96);
        printer.MojiLeft = 0;
    }
};

// Counts page objects by searching the raw bytes, which works as long as they are not inside a
// compressed stream. A file that can't be opened gives -1, which matches no expected count.
int pdfPageCount(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = f.readAll();
    int count = 0;
    // The page tree's "/Type /Pages" starts with the same 11 bytes, so a twelfth is looked at to
    // leave it out.
    for (qsizetype at = data.indexOf("/Type /Page"); at >= 0; at = data.indexOf("/Type /Page", at + 1))
        if (data.mid(at, 12) != "/Type /Pages")
            ++count;
    return count;
}

} // namespace

TEST(TBrelSGridPrinter, NothingWithoutATargetGrid)
{
    TBrelSGridPrinter p;
    p.CalcPages();
    EXPECT_EQ(p.PageCount(), 0);
    QImage img;
    p.PreviewFirstPage(&img);
    EXPECT_TRUE(img.isNull());
    EXPECT_FALSE(p.GotoNextPage());
    EXPECT_FALSE(p.PrintToPdf(QStringLiteral("/nonexistent/x.pdf")));
}

TEST(TBrelSGridPrinter, PagesAcrossAndDown)
{
    // Printable height: 7015 - 2 x 236 = 6543 dots; a row of 96 pixels is 600
    // dots, so the heading and 9 data rows fit a page.
    PrintFixture f(3, 28, 96, 96);
    f.printer.CalcPages();
    EXPECT_EQ(f.printer.PagesDown(), 3);
    EXPECT_EQ(f.printer.PagesAcross(), 1);
    EXPECT_EQ(f.printer.RowBreaks().starts, (std::vector<int>{1, 10, 19}));
    // Columns of 480 pixels (3000 dots) against 4724 printable dots: one per page.
    PrintFixture wide(3, 5, 480, 20);
    wide.printer.CalcPages();
    EXPECT_EQ(wide.printer.PagesAcross(), 3);
    EXPECT_EQ(wide.printer.PageCount(), 3);
    // A hidden column takes no room.
    wide.grid.setColWidths(1, -1);
    wide.printer.CalcPages();
    EXPECT_EQ(wide.printer.PagesAcross(), 2);
    // Without the fixed area the heading row is just the first row.
    f.printer.setDrawFixedArea(false);
    // No CalcPages comes before this, so the breaks must follow the changed setting by themselves;
    // ten rows of 600 dots now fit a page.
    EXPECT_EQ(f.printer.RowBreaks().starts, (std::vector<int>{0, 10, 20}));
}

TEST(TBrelSGridPrinter, PrintsRangesToPdfWithPageHeaders)
{
    QTemporaryDir dir;
    PrintFixture f(3, 19, 480, 96);
    std::vector<std::pair<int, int>> drawn;
    QStringList headers;
    // Appends to the lists by reference, so a list must be cleared before a later print is judged
    // from its start. With one page across, the header leaves out the page column.
    f.printer.OnBeginPage = [&](TBrelSGridPrinter *p) {
        drawn.emplace_back(p->PageCol(), p->PageRow());
        headers << (p->PagesAcross() < 2 ? QStringLiteral("%1 / %2").arg(p->PageRow()).arg(p->PageCount())
                                         : QStringLiteral("(%1,%2) / %3").arg(p->PageCol()).arg(p->PageRow()).arg(p->PageCount()));
        EXPECT_NE(p->Canvas(), nullptr);
        EXPECT_GT(p->MmToFontSize(8), 0);
        p->Canvas()->drawText(p->MmToPixelX(10), p->MmToPixelY(10), QStringLiteral("Header"));
    };
    const QString all = dir.filePath(QStringLiteral("all.pdf"));
    ASSERT_TRUE(f.printer.PrintToPdf(all));
    EXPECT_EQ(f.printer.PagesAcross(), 3);
    EXPECT_EQ(f.printer.PagesDown(), 2);
    EXPECT_EQ(pdfPageCount(all), 6);
    EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}));
    EXPECT_EQ(headers[1], QStringLiteral("(2,1) / 6"));

    drawn.clear();
    const QString range = dir.filePath(QStringLiteral("range.pdf"));
    // Pages count from 1, across before down: with 3 across, page 3 is column 3 of row 1 and page
    // 4 is column 1 of row 2.
    ASSERT_TRUE(f.printer.PrintToPdf(range, 3, 4));
    EXPECT_EQ(pdfPageCount(range), 2);
    EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{{3, 1}, {1, 2}}));

    PrintFixture tall(2, 41, 96, 96);
    tall.printer.OnBeginPage = f.printer.OnBeginPage;
    headers.clear();
    ASSERT_TRUE(tall.printer.PrintToPdf(dir.filePath(QStringLiteral("tall.pdf"))));
    EXPECT_EQ(tall.printer.PageCount(), 5);
    EXPECT_EQ(headers[1], QStringLiteral("2 / 5"));
}

TEST(TBrelSGridPrinter, PreviewIsThePageAtScreenScale)
{
    PrintFixture f(3, 21, 96, 96);
    QImage img;
    f.printer.PreviewFirstPage(&img);
    const int dpi = f.grid.logicalDpiX();
    EXPECT_EQ(img.width(), int(std::trunc(4960 * (dpi / 600.0))));
    EXPECT_EQ(f.printer.PageCol(), 1);
    EXPECT_EQ(f.printer.PageRow(), 1);
    // The result tells whether a further page follows in that direction, not whether the call
    // moved: 20 data rows make 3 pages, and the step onto page 3 already returns false.
    EXPECT_TRUE(f.printer.GotoNextPage());
    EXPECT_EQ(f.printer.PageRow(), 2);
    EXPECT_FALSE(f.printer.GotoNextPage());
    EXPECT_FALSE(f.printer.GotoNextPage());
    EXPECT_EQ(f.printer.PageRow(), 3);
    EXPECT_TRUE(f.printer.GotoPrevPage());
    EXPECT_FALSE(f.printer.GotoPrevPage());
    EXPECT_EQ(f.printer.PageRow(), 1);
    EXPECT_FALSE(f.printer.GotoPrevPage());
    // Something was drawn: not every pixel is white.
    bool ink = false;
    for (int y = 0; y < img.height() && !ink; ++y)
        for (int x = 0; x < img.width() && !ink; ++x)
            ink = img.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(ink);
}

TEST(TBrelSGridPrinter, AnExactlyFullLastPageIsTheLast)
{
    // Without margins the page is 7015 dots high: the heading and four rows of
    // 1403 dots fill it exactly, twice.
    PrintFixture f(2, 9, 100, 1403);
    // At 600 dpi a pixel is one dot, so no rounding disturbs the exact fit of 5 x 1403 = 7015.
    f.printer.setGridDpi(600, 600);
    f.printer.TopMargin = f.printer.BottomMargin = 0;
    f.printer.CalcPages();
    EXPECT_EQ(f.printer.RowBreaks().starts, (std::vector<int>{1, 5}));
    EXPECT_EQ(f.printer.PagesDown(), 2);
}

TEST(TBrelSGridPrinter, OwnerDrawnCellsReplaceTheCellDrawing)
{
    QTemporaryDir dir;
    PrintFixture f(3, 4, 96, 24);
    std::vector<std::pair<int, int>> cells;
    f.printer.OnDrawCell = [&](int col, int row, const QRect &rect) {
        cells.emplace_back(col, row);
        EXPECT_EQ(rect.width(), 1200); // 96 pixels on the 1200-dpi PDF page
    };
    // The 4 rows and 3 columns fit one page, so the heading is not repeated and 12 calls are
    // expected.
    ASSERT_TRUE(f.printer.PrintToPdf(dir.filePath(QStringLiteral("cells.pdf"))));
    EXPECT_EQ(cells.size(), 12u); // every cell, the heading row once
    EXPECT_EQ(cells.front(), std::make_pair(0, 0));
    EXPECT_EQ(cells.back(), std::make_pair(2, 3));
}
