// The keyboard editor's File Print: the print dialog, the paper checks, the
// print run with its progress dialog, copies on one page and the abort.
// The key core comes first: its symbol lines have a member Qt's keywords hide.
#include "editors/keyboard/core/keyboardjob.h"
#include "common/filelayer.h"

#include "editors/keyboard/keyform.h"

#include "common/ui/dialogservice.h"
#include "common/wait.h"
#include "editors/frame/editorframe.h"
#include "editors/keyboard/keyprint.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPainter>
#include <QPrinter>

namespace keyboard {

using common::ui::DialogService;
using editors::Text;

// Returns a reference to a function-local static, so a function assigned through it replaces the
// wait for every later print run.
std::function<void(unsigned)> &TEditKeyForm::PrintWait()
{
    static std::function<void(unsigned)> wait = [](unsigned ms) { common::WaitMilliseconds(ms); };
    return wait;
}

// A second call while printing_ is set is ignored; MakePrintData runs the event loop, so the
// command could otherwise start a print inside a print.
void TEditKeyForm::PrintKey()
{
    if (printing_ || !opened_)
        return;
    const KeyboardJob &kb = *job_;
    QPrinter printer(QPrinter::HighResolution);
    const bool landscape = PrintLandscape(int(kb.familyId()), kb.kind(), kb.KeyboardType, srtChBx_->isChecked());
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    common::ui::PrintRange range;
    range.minPage = range.maxPage = 1;
    if (!DialogService::print(this, printer, range))
        return;
    // The page size is read from the printer in there, after the dialog, so the paper chosen in it
    // is what gets checked.
    MakePrintData(printer, std::max(1, printer.copyCount()));
}

// The lambdas keep this and a raw pointer to the job, so the returned look must not outlive the
// form or its job.
KeyPrintLook TEditKeyForm::PrintLook()
{
    const KeyboardJob &kb = *job_;
    KeyPrintLook look;
    KeyboardJob *job = job_.get();
    look.line = [this](int code, int line) { return KeyLine(code, line, GroupOf(code)); };
    look.symbol = [job](int code) -> std::pair<std::string, std::string> {
        if (!job->Symbols.valid(code))
            return {};
        return {job->Symbols.text(code), job->Symbols.font(code)};
    };
    look.withSymbols = prSyChBx_->isChecked();
    look.symbolSize = kb.Settings.SymbolSize;
    look.symbolSpace = kb.Settings.SymbolSpace;
    // Red sits in the low byte: 0x0000FF gives QColor(255, 0, 0).
    const std::uint32_t c = kb.Settings.SymbolColor;
    look.symbolColor = QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    return look;
}

bool TEditKeyForm::MakePrintData(QPrinter &printer, int copies)
{
    const KeyboardJob &kb = *job_;
    const int family = int(kb.familyId());
    const bool sorted = srtChBx_->isChecked();
    PrintUnits u;
    u.dpiX = printer.logicalDpiX();
    u.dpiY = printer.logicalDpiY();
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The failures are worked out once. Each one asks its own question, and Retry goes on to the
    // next without measuring the paper again. Any other answer leaves before the painter or a flag
    // is touched.
    for (PaperTest t : PaperSizeFailures(family, kb.kind(), kb.KeyboardType, sorted, kb.Sheet.cols(), kb.Sheet.rows(),
                                         page.width(), page.height(), u)) {
        (void)t;
        const auto answer = DialogService::message(this, QMessageBox::Warning, windowTitle(),
                                                   Text({10, 901, 104, "Paper Size Error"}),
                                                   QMessageBox::Retry | QMessageBox::Cancel);
        if (answer != QMessageBox::Retry)
            return false;
    }
    printer.setDocName(Text({10, 102, 56, "Key Sheet Print"}));
    QPainter painter;
    if (!painter.begin(&printer)) {
        DialogService::error(this, QApplication::applicationName(), QStringLiteral("The printer cannot be opened."));
        return false;
    }
    // Cleared before the dialog appears, so an abort that arrives during processEvents below still
    // counts.
    printAborted_ = false;
    printing_ = true;
    // While the sheet is read for printing, nothing changes it.
    for (QWidget *w : {panel1_, keyListPanel_})
        w->setEnabled(false);
    TEditKeyPrintAbort::Show(*this, this, windowTitle());
    QCoreApplication::processEvents();

    const PrintRoutine r = PrintRoutineFor(family, kb.kind(), kb.KeyboardType, sorted);
    const int penWidth = std::max(1, u.x(0.004));
    const KeyPrintLook look = PrintLook();
    // Laid out once and used again for every copy; k.page is relative to the page the copy starts
    // on.
    const std::vector<PrintedKey> keys = PrintKeys(kb.Sheet, r, u, page.width(), page.height());

    int pageNow = 0;
    for (int copy = 1; copy <= copies && !printAborted_; ++copy) {
        if (r.layout != PrintLayoutKind::Sort)
            DrawOutline(painter, r.outline, u);
        const int base = pageNow;
        for (const PrintedKey &k : keys) {
            PrintWait()(1);
            // The flag is read straight after the wait, so an abort arriving in it stops before
            // this key is drawn. The break leaves only this copy; the condition of the outer loop
            // ends the rest.
            if (printAborted_)
                break;
            // Pages only go forward: with base 0 and pageNow 0, a key of page 2 calls newPage
            // twice. Keys are therefore expected in rising page order.
            while (base + k.page > pageNow) {
                printer.newPage();
                ++pageNow;
            }
            if (const TKeyCell *cell = kb.Sheet.cell(k.col, k.row))
                DrawPrintedKey(painter, *cell, k.x, k.y, penWidth, k.s, r.l, u, look);
        }
    }
    TEditKeyPrintAbort::Release();
    if (printAborted_) {
        // The job is dropped, not finished: a file it was writing goes too.
        printer.abort();
        PrintWait()(200);
        painter.end();
        // Removed only after painter.end(), when the painter has let go of the output.
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            common::RemoveWorkFile(printer.outputFileName());
        PrintWait()(200);
    } else {
        painter.end();
        DialogService::printSent(this, printer);
    }
    // Both flags are down before close() below, so whatever closing runs sees the print as over.
    printAborted_ = false;
    printing_ = false;
    panel1_->setEnabled(true);
    keyListPanel_->setEnabled(HasSheet());
    if (closeAfterPrint_) {
        closeAfterPrint_ = false;
        close();
    }
    // True after an abort as well; false means that the run never started.
    return true;
}

} // namespace keyboard
