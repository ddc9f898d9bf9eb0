/*
 * Prints a string grid over as many pages as it needs, or draws one page of it into an image as a
 * preview. CalcPages measures the grid in printer dots and sets the page breaks; drawPage then
 * walks the rows and cells of one page and paints them through canvas_, which is set only while
 * pages are drawn. scaleX_ and scaleY_ turn printer dots into canvas pixels. The print methods and
 * PreviewPage set both to 1 and run CalcPages before they draw, while the Goto methods reuse the
 * layout and scale of the last preview.
 */
#include "controls/gridprinter.h"

#include "controls/stringgridex.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace controls {

namespace {

int trunc(double v) { return int(std::trunc(v)); }

constexpr double kMmPerInch = 25.4;

} // namespace

TBrelSGridPrinter::TBrelSGridPrinter(QObject *parent) : QObject(parent) { CalcPages(); }

TBrelSGridPrinter::~TBrelSGridPrinter() { EndDoc(); }

// The breaks depend on this switch: repeated fixed rows and columns take their space from every
// page, so the layout is worked out again at once.
void TBrelSGridPrinter::setDrawFixedArea(bool on)
{
    drawFixedArea_ = on;
    CalcPages();
}

void TBrelSGridPrinter::readDevice()
{
    if (printer_) {
        printerDpiX_ = printerDpiY_ = printer_->resolution();
        const QRectF page = printer_->pageRect(QPrinter::DevicePixel);
        pageWidthDots_ = page.width();
        pageHeightDots_ = page.height();
    } else {
        // Without a printer the layout assumes A4 at 600 dpi, which gives 4960 by 7015 dots.
        printerDpiX_ = printerDpiY_ = 600;
        pageWidthDots_ = trunc(210 / kMmPerInch * 600);
        pageHeightDots_ = trunc(297 / kMmPerInch * 600);
    }
    double gx = gridDpiX_, gy = gridDpiY_;
    if (gx <= 0)
        gx = TargetGrid ? TargetGrid->logicalDpiX() : 96;
    if (gy <= 0)
        gy = TargetGrid ? TargetGrid->logicalDpiY() : 96;
    // Printer dots per grid pixel: a 600 dpi printer and a 96 dpi grid give 6.25, so a row 20
    // pixels high takes 125 dots.
    dotRatioX_ = printerDpiX_ / gx;
    dotRatioY_ = printerDpiY_ / gy;
}

void TBrelSGridPrinter::CalcPages()
{
    if (!TargetGrid) {
        rowBreaks_ = {};
        colBreaks_ = {};
        return;
    }
    try {
        readDevice();
        leftDots_ = trunc(LeftMargin / kMmPerInch * printerDpiX_);
        rightDots_ = trunc(RightMargin / kMmPerInch * printerDpiX_);
        topDots_ = trunc(TopMargin / kMmPerInch * printerDpiY_);
        bottomDots_ = trunc(BottomMargin / kMmPerInch * printerDpiY_);
        printableWidth_ = int(pageWidthDots_) - leftDots_ - rightDots_;
        printableHeight_ = int(pageHeightDots_) - topDots_ - bottomDots_;
        printWidth_ = trunc(printableWidth_ * scaleX_);
        printHeight_ = trunc(printableHeight_ * scaleY_);

        const TStringGridEx &g = *TargetGrid;
        std::vector<int> heights(std::size_t(g.RowCount()));
        for (int r = 0; r < g.RowCount(); ++r)
            heights[std::size_t(r)] = trunc(g.RowHeights(r) * dotRatioY_);
        std::vector<int> widths(std::size_t(g.ColCount()));
        for (int c = 0; c < g.ColCount(); ++c) {
            const int w = g.ColWidths(c);
            // The text margin is added on both sides, as drawCell does when it paints; the two
            // must agree or columns would run past the page. A hidden column gets no margin and
            // stays at 0.
            widths[std::size_t(c)] = w <= 0 ? 0 : trunc((w + 2 * MojiLeft) * dotRatioX_);
        }
        // Breaks are computed in unscaled printer dots, so the zoom of a preview does not change
        // which rows and columns share a page.
        rowBreaks_ = ComputePageBreaks(heights, g.FixedRows(), drawFixedArea_, printableHeight_);
        colBreaks_ = ComputePageBreaks(widths, g.FixedCols(), drawFixedArea_, printableWidth_);
    } catch (...) {
        // An error leaves the earlier layout.
    }
}

void TBrelSGridPrinter::resetCanvas()
{
    canvas_->setPen(QPen(Qt::black, 1));
    canvas_->setBrush(Qt::NoBrush);
    QFont f = TargetGrid->font();
    // Only a preview shrinks or enlarges the font: 10 points at a ScreenRatioY of 750 become 7. A
    // font sized in pixels reports no positive point size and is left as it is.
    if (scaleY_ != 1 && f.pointSizeF() > 0)
        f.setPointSizeF(std::trunc(f.pointSizeF() * ScreenRatioY / 1000.0));
    canvas_->setFont(f);
}

void TBrelSGridPrinter::drawPage(int pageCol, int pageRow)
{
    if (!TargetGrid || !canvas_)
        return;
    const TStringGridEx &g = *TargetGrid;
    if (pageRow < 1 || pageRow > PagesDown() || pageCol < 1 || pageCol > PagesAcross())
        return;
    try {
        mojiLeftPx_ = trunc(MojiLeft * dotRatioX_ * scaleX_);
        mojiTopPx_ = trunc(MojiTop * dotRatioY_ * scaleY_);
        pageCol_ = pageCol;
        pageRow_ = pageRow;
        // Worked out again here because CalcPages ran while the scale was still 1; the page
        // handlers then see the size that fits the canvas.
        printWidth_ = trunc(printableWidth_ * scaleX_);
        printHeight_ = trunc(printableHeight_ * scaleY_);
        resetCanvas();
        if (OnBeginPage)
            OnBeginPage(this);
        // The handler may have changed pen, brush or font for its heading; the cells must start
        // from the defaults again.
        resetCanvas();

        const int firstRow = rowBreaks_.starts[std::size_t(pageRow - 1)];
        const int lastRow = rowBreaks_.LastOf(pageRow - 1, g.RowCount());
        const int firstCol = colBreaks_.starts[std::size_t(pageCol - 1)];
        const int lastCol = colBreaks_.LastOf(pageCol - 1, g.ColCount());
        double y = topDots_ * scaleY_;
        if (drawFixedArea_)
            for (int r = 0; r < g.FixedRows() && r < g.RowCount(); ++r)
                drawRow(r, y, firstCol, lastCol, true);
        // Rows below FixedRows turn up in this loop only when the fixed area is not repeated,
        // since the breaks then start at row 0. They still get the look of fixed cells.
        for (int r = firstRow; r <= lastRow; ++r)
            drawRow(r, y, firstCol, lastCol, r < g.FixedRows());
        if (OnEndPage)
            OnEndPage(this);
    } catch (...) {
        // A failure ends the page quietly.
    }
}

void TBrelSGridPrinter::drawRow(int row, double &y, int firstCol, int lastCol, bool fixedRow)
{
    const TStringGridEx &g = *TargetGrid;
    const double h = g.RowHeights(row) * dotRatioY_ * scaleY_;
    double x = leftDots_ * scaleX_;
    if (drawFixedArea_)
        for (int c = 0; c < g.FixedCols() && c < g.ColCount(); ++c)
            drawCell(c, row, x, y, h, true);
    for (int c = firstCol; c <= lastCol; ++c)
        drawCell(c, row, x, y, h, fixedRow || c < g.FixedCols());
    // The position stays a fraction and is cut to whole pixels only when a cell is drawn, so
    // rounding errors do not add up down the page.
    y += h;
}

void TBrelSGridPrinter::drawCell(int col, int row, double &x, double y, double h, bool fixedCell)
{
    const TStringGridEx &g = *TargetGrid;
    const int colWidth = g.ColWidths(col);
    const double w = colWidth <= 0 ? 0 : colWidth * dotRatioX_ * scaleX_ + 2 * mojiLeftPx_;
    // QRect includes its bottom right corner, hence the 1 taken off on both axes.
    const QRect rect(QPoint(trunc(x), trunc(y)), QPoint(trunc(x) + trunc(w) - 1, trunc(y + h) - 1));
    if (OnDrawCell) {
        OnDrawCell(col, row, rect);
        // The handler replaces all drawing of the cell, frame included, but x must still advance
        // or the next cell would land on this one.
        x += w;
        return;
    }
    QPainter &p = *canvas_;
    if (colWidth > 0) {
        const QString text = g.Cells(col, row);
        const QFontMetrics fm(p.font(), p.device());
        const int textWidth = fm.horizontalAdvance(text);
        const TGridColumn *column = g.GridColumns().GetItem(col);
        const TAlignment align = column ? column->Alignment() : taLeftJustify;
        double pos = x;
        // The free space goes to the left of the text: a width of 100, margins of 4 and a text of
        // 52 leave 40, so right alignment shifts by 40 and centring by 20. A text too wide gives a
        // negative shift, and the clip then cuts off its beginning.
        if (align == taRightJustify)
            pos += trunc(w - (2 * mojiLeftPx_ + textWidth));
        else if (align == taCenter)
            pos += trunc((w - (2 * mojiLeftPx_ + textWidth)) / 2);
        p.save();
        p.setClipRect(rect);
        p.drawText(QPointF(trunc(pos) + mojiLeftPx_, rect.top() + mojiTopPx_ + fm.ascent()), text);
        p.restore();
    }
    const QPen saved = p.pen();
    if (fixedCell) {
        const int pw = trunc(fixedGridWidth_ * scaleX_);
        if (pw >= 1) {
            p.setPen(QPen(Qt::black, pw));
            p.drawRect(QRect(QPoint(trunc(x), trunc(y)), QPoint(trunc(x + w), trunc(y + h))));
        } else {
            // Where the frame would be thinner than one pixel, a fixed cell gets a line along its
            // bottom edge instead, so the heading stays set off in a small preview.
            const int lw = std::max(trunc(8 * scaleX_), 1);
            p.setPen(QPen(Qt::black, lw));
            p.drawLine(QPointF(trunc(x), trunc(y + h)), QPointF(trunc(x + w + 1), trunc(y + h)));
        }
    } else {
        const int pw = trunc(normalGridWidth_ * scaleX_);
        // A pen of width 0 would still draw a hairline in Qt, so the frame has to be skipped here.
        if (pw > 0) {
            p.setPen(QPen(Qt::black, pw));
            p.drawRect(QRect(QPoint(trunc(x), trunc(y)), QPoint(trunc(x + w), trunc(y + h))));
        }
    }
    p.setPen(saved);
    x += w;
}

bool TBrelSGridPrinter::BeginDoc()
{
    // An open document is kept, so a caller can call BeginDoc, print, and call EndDoc itself.
    if (docPainter_)
        return true;
    if (!printer_)
        return false;
    docPainter_ = new QPainter;
    if (!docPainter_->begin(printer_)) {
        // A painter that failed to start is dropped, so that a docPainter_ that is set means an
        // open document.
        delete docPainter_;
        docPainter_ = nullptr;
        return false;
    }
    return true;
}

void TBrelSGridPrinter::EndDoc()
{
    if (!docPainter_)
        return;
    docPainter_->end();
    delete docPainter_;
    docPainter_ = nullptr;
}

bool TBrelSGridPrinter::printRange(const std::vector<PagePos> &pages)
{
    if (!TargetGrid || !printer_)
        return false;
    // Only a document opened here is closed here; one the caller began stays open.
    const bool ownDoc = !docPainter_;
    if (ownDoc && !BeginDoc())
        return false;
    bool ok = true;
    abortRequested_ = aborted_ = false;
    try {
        canvas_ = docPainter_;
        bool first = true;
        for (const PagePos &pos : pages) {
            // An abort is noticed between pages, so the page being drawn is finished first. A
            // request made during the last page still counts, through the check after the loop.
            if (abortRequested_)
                break;
            if (!first)
                printer_->newPage();
            first = false;
            drawPage(pos.col, pos.row);
        }
        if (abortRequested_) {
            aborted_ = true;
            ok = false;
            printer_->abort();
        }
    } catch (...) {
        ok = false; // printing stops quietly
    }
    // Outside the try block, so that a failure also clears the canvas and closes the document.
    canvas_ = nullptr;
    if (ownDoc)
        EndDoc();
    return ok;
}

void TBrelSGridPrinter::Print()
{
    if (!TargetGrid)
        return;
    // An earlier preview leaves its own scale behind, which would shrink the printed page.
    scaleX_ = scaleY_ = 1;
    CalcPages();
    std::vector<PagePos> pages;
    for (int r = 1; r <= PagesDown(); ++r)
        for (int c = 1; c <= PagesAcross(); ++c)
            pages.push_back({c, r});
    printRange(pages);
}

void TBrelSGridPrinter::PrintPages(int fromPage, int toPage)
{
    if (!TargetGrid)
        return;
    scaleX_ = scaleY_ = 1;
    CalcPages();
    std::vector<PagePos> pages;
    // The range is cut to the pages that exist: 0 to 99 on a grid of 4 pages prints 1 to 4.
    for (int n = std::max(fromPage, 1); n <= std::min(toPage, PageCount()); ++n)
        pages.push_back(PageNumberToPos(n, PagesAcross()));
    printRange(pages);
}

void TBrelSGridPrinter::PrintPageList(const std::vector<int> &pageNumbers)
{
    if (!TargetGrid)
        return;
    scaleX_ = scaleY_ = 1;
    CalcPages();
    std::vector<PagePos> pages;
    // Numbers outside the layout are skipped; the order given and any repeats are kept.
    for (int n : pageNumbers)
        if (n >= 1 && n <= PageCount())
            pages.push_back(PageNumberToPos(n, PagesAcross()));
    printRange(pages);
}

bool TBrelSGridPrinter::PrintToPdf(const QString &fileName, int fromPage, int toPage)
{
    if (!TargetGrid)
        return false;
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(fileName);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // The page then covers the whole sheet, so the margins count from the paper's edge.
    pdf.setFullPage(true);
    QPrinter *saved = printer_;
    QPainter *savedDoc = docPainter_;
    printer_ = &pdf;
    // A document already open on the real printer is set aside, which makes printRange open and
    // close one of its own for the PDF. Both pointers must be put back before pdf goes out of
    // scope.
    docPainter_ = nullptr;
    if (fromPage > 0)
        PrintPages(fromPage, toPage);
    else
        Print();
    EndDoc();
    printer_ = saved;
    docPainter_ = savedDoc;
    return true;
}

void TBrelSGridPrinter::drawPreview()
{
    if (!preview_ || preview_->isNull())
        return;
    QPainter painter(preview_);
    canvas_ = &painter;
    // The image still holds the previous page, or nothing defined when it is new, so it is painted
    // white first.
    ClearPage();
    drawPage(pageCol_, pageRow_);
    canvas_ = nullptr;
}

void TBrelSGridPrinter::PreviewFirstPage(QImage *image) { PreviewPage(image, 1, 1); }

void TBrelSGridPrinter::PreviewPage(QImage *image, int pageCol, int pageRow)
{
    if (!TargetGrid || !image)
        return;
    try {
        scaleX_ = scaleY_ = 1;
        CalcPages();
        const int screenX = TargetGrid->logicalDpiX(), screenY = TargetGrid->logicalDpiY();
        const int dpiX = trunc(screenX * ScreenRatioX / 1000.0);
        const int dpiY = trunc(screenY * ScreenRatioY / 1000.0);
        // The ratios are in thousandths of the screen's size: at 96 dpi, 1000 gives 96 / 600 =
        // 0.16 on a 600 dpi printer, and a page of 4960 dots becomes 793 pixels wide.
        scaleX_ = dpiX / printerDpiX_;
        scaleY_ = dpiY / printerDpiY_;
        const QSize size(trunc(pageWidthDots_ * scaleX_), trunc(pageHeightDots_ * scaleY_));
        if (size.isEmpty())
            return;
        QImage fresh(size, QImage::Format_RGB32);
        // The image carries the plain screen resolution, not the zoomed one; resetCanvas applies
        // the zoom to the font, and doing both would count it twice.
        fresh.setDotsPerMeterX(int(screenX / 0.0254));
        fresh.setDotsPerMeterY(int(screenY / 0.0254));
        *image = fresh;
        // The caller keeps ownership, and the image must outlive later calls of GotoNextPage and
        // GotoPrevPage, which draw into it again.
        preview_ = image;
        pageRect_ = QRect(QPoint(0, 0), size);
        const bool onPage = pageRow >= 1 && pageRow <= PagesDown() && pageCol >= 1 && pageCol <= PagesAcross();
        pageCol_ = onPage ? pageCol : 1;
        pageRow_ = onPage ? pageRow : 1;
        drawPreview();
    } catch (...) {
    }
}

bool TBrelSGridPrinter::GotoNextPage()
{
    if (!TargetGrid || !preview_)
        return false;
    int c = pageCol_ + 1, r = pageRow_;
    if (c > PagesAcross()) {
        c = 1;
        ++r;
    }
    if (r > PagesDown())
        return false;
    pageCol_ = c;
    pageRow_ = r;
    drawPreview();
    // Tells whether a further page follows, not whether one was drawn. With 2 by 2 pages, going
    // from column 2, row 1 to column 1, row 2 returns true; reaching the last page draws it and
    // returns false.
    return r < PagesDown() || c < PagesAcross();
}

bool TBrelSGridPrinter::GotoPrevPage()
{
    if (!TargetGrid || !preview_)
        return false;
    int c = pageCol_ - 1, r = pageRow_;
    if (c < 1) {
        c = PagesAcross();
        --r;
    }
    if (r < 1)
        return false;
    pageCol_ = c;
    pageRow_ = r;
    drawPreview();
    // False on reaching the first page, although that page has just been drawn.
    return r > 1 || c > 1;
}

void TBrelSGridPrinter::ClearPage()
{
    if (!canvas_)
        return;
    canvas_->fillRect(pageRect_, Qt::white);
    canvas_->setBrush(Qt::NoBrush);
}

// Converts a length only, without adding the page margin: 10 mm at 600 dpi is 236 pixels in print
// and 37 at a scale of 0.16.
int TBrelSGridPrinter::MmToPixelX(int mm) const { return trunc(mm / kMmPerInch * printerDpiX_ * scaleX_); }

int TBrelSGridPrinter::MmToPixelY(int mm) const { return trunc(mm / kMmPerInch * printerDpiY_ * scaleY_); }

int TBrelSGridPrinter::MmToFontSize(int mm) const
{
    if (!canvas_ || !canvas_->device())
        return -1;
    const QFont f = canvas_->font();
    const QFontMetrics fm(f, canvas_->device());
    const double h = std::abs(fm.size(Qt::TextSingleLine, QStringLiteral("XX")).height());
    const double d = canvas_->device()->logicalDpiY();
    if (h <= 0 || d <= 0 || f.pointSizeF() <= 0)
        return -1;
    const double factor = scaleY_ != 1 ? ScreenRatioY / 1000.0 : 1.0;
    // Scales the current point size by wanted height over line height, both in inches. A 10 point
    // font 16 pixels high at 96 dpi, asked for 5 mm, gives 0.197 / 0.167 * 10, cut to 11.
    return trunc(factor * mm / kMmPerInch / (h / d) * f.pointSizeF());
}

} // namespace controls
