// Printing the touch layout: one page with every key drawn as on the canvas,
// at the largest scale that fits, with the print-progress dialog.
#include "editors/touch/touchform.h"
#include "common/filelayer.h"

#include "common/ui/dialogservice.h"
#include "common/wait.h"
#include "editors/frame/editorframe.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPrinter>

namespace touch {

using common::ui::DialogService;
using editors::Text;

// Prints the touch layout on one page per copy. PrintBtn asks for the printer and the copies,
// MakePrintData opens the painter and loops over the copies while the abort dialog is up, and
// Print_KumbTovel draws the keys at the scale PrintLayout found for the page. AbortPrint only sets
// a flag, which the loop reads between copies; it is cleared before the job and after it.
// PrintWait returns its wait function by reference, so a caller can replace it for later jobs.
std::function<void(unsigned)> &TEditTouchTovelForm::PrintWait()
{
    static std::function<void(unsigned)> wait = [](unsigned ms) { common::WaitMilliseconds(ms); };
    return wait;
}

void TEditTouchTovelForm::PrintBtn()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Portrait);
    common::ui::PrintRange range;
    range.minPage = range.maxPage = 1;
    if (!DialogService::print(this, printer, range))
        return;
    // At least 1 is passed, so the loop in MakePrintData draws one page even if the printer
    // reports no copy count.
    MakePrintData(printer, std::max(1, printer.copyCount()));
}

void TEditTouchTovelForm::MakePrintData(QPrinter &printer, int copies)
{
    printer.setDocName(Text({10, 102, 56, "Key Sheet Print"}));
    printer.setFullPage(true);   // the page has no margin
    printAborted_ = false;
    QPainter painter;
    if (!painter.begin(&printer)) {
        DialogService::error(this, QApplication::applicationName(),
                             QStringLiteral("The printer cannot be opened."));
        return;
    }
    keyboard::TEditKeyPrintAbort::Show(*this, this, windowTitle());
    QCoreApplication::processEvents();
    for (int copy = 1; copy <= copies && !printAborted_; ++copy) {
        // painter.begin has already opened the first page, so a new one is needed only from the
        // second copy on.
        if (copy > 1)
            printer.newPage();
        const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
        Print_KumbTovel(painter, page.width(), page.height());
        emit copyPrinted(copy);
        // Pending events run here so that an abort can set printAborted_ before the loop tests it.
        // A copy already being drawn is finished first.
        QCoreApplication::processEvents();
    }
    keyboard::TEditKeyPrintAbort::Release();
    if (printAborted_) {
        // The job is dropped, not finished: a file it was writing goes too.
        printer.abort();
        PrintWait()(200);
        painter.end();
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            common::RemoveWorkFile(printer.outputFileName());
        PrintWait()(200);
    } else {
        painter.end();
        DialogService::printSent(this, printer);
    }
    printAborted_ = false;
}

void TEditTouchTovelForm::Print_KumbTovel(QPainter &painter, int pageW, int pageH)
{
    const TouchEditorState &st = *st_;
    const PrintSheet sheet = PrintLayout(st.KeyGrid, st.Cols, st.Rows, st.CellWidth, st.CellHeight, pageW, pageH);
    for (const PrintedKey &k : sheet.keys)
        DspBtn(painter, k.col, k.row, k.rect, sheet.scale, k.w, k.h);
}

void TEditTouchTovelForm::AbortPrint() { printAborted_ = true; }

} // namespace touch
