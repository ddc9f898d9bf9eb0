#pragma once
// TBrelSGridPrinter: prints a TStringGridEx page by page (pages across and
// down, fixed rows and columns repeated, margins in millimetres), or draws one
// page of it on an image for a print preview.

#include "controls/gridpagelayout.h"

#include <QFont>
#include <QImage>
#include <QObject>
#include <QRect>

#include <functional>
#include <vector>

class QPainter;
class QPrinter;

namespace controls {

class TStringGridEx;

class TBrelSGridPrinter : public QObject {
    Q_OBJECT
public:
    explicit TBrelSGridPrinter(QObject *parent = nullptr);
    ~TBrelSGridPrinter() override;

    TStringGridEx *TargetGrid = nullptr;
    int LeftMargin = 10, TopMargin = 10, RightMargin = 5, BottomMargin = 10; // mm
    int MojiLeft = 2, MojiTop = 2;                                           // grid pixels
    int ScreenRatioX = 1000, ScreenRatioY = 1000;                            // per mille
    int NormalGridWidth() const { return normalGridWidth_; }
    void setNormalGridWidth(int dots) { if (dots >= 0) normalGridWidth_ = dots; }
    int FixedGridWidth() const { return fixedGridWidth_; }
    void setFixedGridWidth(int dots) { if (dots >= 0) fixedGridWidth_ = dots; }
    bool DrawFixedArea() const { return drawFixedArea_; }
    void setDrawFixedArea(bool on);

    // The printer whose page size and resolution the layout uses, and on which
    // Print draws. Without one, a default A4 page at 600 dpi is assumed.
    void setPrinter(QPrinter *printer) { printer_ = printer; }
    QPrinter *Printer() const { return printer_; }
    // The dots per inch of the grid's screen (default: the grid's logical dpi).
    void setGridDpi(int dpiX, int dpiY) { gridDpiX_ = dpiX; gridDpiY_ = dpiY; }

    std::function<void(TBrelSGridPrinter *sender)> OnBeginPage;
    std::function<void(TBrelSGridPrinter *sender)> OnEndPage;
    std::function<void(int col, int row, const QRect &rect)> OnDrawCell;

    // State read by the owner while a page is drawn.
    QPainter *Canvas() const { return canvas_; }
    int PrintWidth() const { return printWidth_; }
    int PrintHeight() const { return printHeight_; }
    int PageCol() const { return pageCol_; }
    int PageRow() const { return pageRow_; }
    int PagesAcross() const { return colBreaks_.Count(); }
    int PagesDown() const { return rowBreaks_.Count(); }
    int PageCount() const { return PagesAcross() * PagesDown(); }
    const PageBreaks &RowBreaks() const { return rowBreaks_; }
    const PageBreaks &ColBreaks() const { return colBreaks_; }

    // Open and close the print job on the printer (the owner's bracket around
    // Print and PrintPages); without them, Print opens and closes its own.
    bool BeginDoc();
    void EndDoc();

    void CalcPages();
    // Both begin the print job on the printer when none is active and end it
    // again; with a painter already active on the printer they draw on it.
    void Print();
    void PrintPages(int fromPage, int toPage);
    // The pages of the numbers given (1 is the first page), in that order.
    void PrintPageList(const std::vector<int> &pageNumbers);
    // Stops a running Print, PrintPages or PrintPageList before its next page and
    // tells the printer to abort (e.g. from OnBeginPage); Aborted() says whether
    // the last print run stopped so. Each print run starts with it cleared.
    void Abort() { abortRequested_ = true; }
    bool Aborted() const { return aborted_; }
    // Prints to a PDF file (used by the preview's export and by the tests).
    bool PrintToPdf(const QString &fileName, int fromPage = 0, int toPage = 0);
    void PreviewFirstPage(QImage *image);
    // Draws one page (page 1 when there is no such page) for the preview again,
    // e.g. after printing has used the printer's resolution.
    void PreviewPage(QImage *image, int pageCol, int pageRow);
    bool GotoNextPage();
    bool GotoPrevPage();
    void ClearPage();
    int MmToPixelX(int mm) const;
    int MmToPixelY(int mm) const;
    int MmToFontSize(int mm) const;

private:
    void readDevice();
    void drawPage(int pageCol, int pageRow);
    void drawRow(int row, double &y, int firstCol, int lastCol, bool fixedRow);
    void drawCell(int col, int row, double &x, double y, double h, bool fixedCell);
    void resetCanvas();
    bool printRange(const std::vector<PagePos> &pages);
    void drawPreview();

    QPrinter *printer_ = nullptr;
    int normalGridWidth_ = 1, fixedGridWidth_ = 4;
    bool drawFixedArea_ = true;
    int gridDpiX_ = 0, gridDpiY_ = 0;
    double printerDpiX_ = 600, printerDpiY_ = 600;
    double pageWidthDots_ = 0, pageHeightDots_ = 0;
    double dotRatioX_ = 1, dotRatioY_ = 1;
    int leftDots_ = 0, topDots_ = 0, rightDots_ = 0, bottomDots_ = 0;
    int printableWidth_ = 0, printableHeight_ = 0;
    double scaleX_ = 1, scaleY_ = 1;
    int printWidth_ = 0, printHeight_ = 0;
    int pageCol_ = 1, pageRow_ = 1;
    int mojiLeftPx_ = 0, mojiTopPx_ = 0;
    PageBreaks rowBreaks_, colBreaks_;
    bool abortRequested_ = false, aborted_ = false;
    QPainter *canvas_ = nullptr;
    QPainter *docPainter_ = nullptr;
    QImage *preview_ = nullptr;
    QRect pageRect_;
    QFont canvasFont_;
};

} // namespace controls
