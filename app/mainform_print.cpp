// Printing and previewing the active editor window: the grid printer with its
// page header for the grid editors, the editors' own printing for keyboards
// and touch screens, the print and printer setup dialogs. The wiring of the
// Print, Search, Communications and Network actions lives here too.
#include "mainform.h"

#include "app/core/corefiles.h"
#include "app/dialogs/editfindform.h"
#include "app/dialogs/printpreviewform.h"
#include "app/formtext.h"
#include "app/job/commcommands.h"
#include "app/job/jobcontroller.h"
#include "common/codepage.h"
#include "common/ui/dialogservice.h"
#include "controls/statusprogressbar.h"
#include "controls/gridprinter.h"
#include "controls/stringgridex.h"

#include <QLabel>
#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrinter>
#include <QTimer>

namespace orvik {

namespace {

// The editor window in use, or null.
job::EditorBase *activeEditor(const job::JobController *jobs)
{
    return jobState().JobOpen && jobs ? jobs->ActiveEditor() : nullptr;
}

// The caption the active window shows (its MDI frame's title).
QString windowCaption(const job::EditorBase *editor)
{
    const QWidget *frame = editor->parentWidget();
    const QString title = frame ? frame->windowTitle() : QString();
    return title.isEmpty() ? editor->windowTitle() : title;
}

// Clears a status panel's text at the user's next key, click, drop or input
// method's text, unless something else has been written there meanwhile; one
// watch a panel is enough: a newer one takes over. A refused input's word
// also goes when the keyboard moves to another control, and it is watched for
// from after the event under way (the refused key or paste that put it there,
// which may still go on to the parents).
class ClearOnNextInput : public QObject {
public:
    ClearOnNextInput(QLabel *panel, bool refusal) : QObject(panel), panel_(panel), text_(panel->text())
    {
        for (QObject *child : panel->children())
            if (auto *older = dynamic_cast<ClearOnNextInput *>(child); older && older != this)
                older->stop();
        if (!refusal) {
            qApp->installEventFilter(this);
            return;
        }
        QTimer::singleShot(0, this, [this] {
            if (stopped_)
                return;
            armed_ = true;
            qApp->installEventFilter(this);
            connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
                // A window that gets the keyboard back (from no control or
                // to none) moves it nowhere.
                if (old && now && old != now)
                    clear();
            });
        });
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        const bool input = e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress
                           || e->type() == QEvent::Drop
                           || (e->type() == QEvent::InputMethod
                               && !static_cast<QInputMethodEvent *>(e)->commitString().isEmpty());
        if (input)
            clear();
        return false;
    }
    // A control took a change: the word of a refusal made before it goes (not
    // one the same input made, which is not armed yet).
    void taken()
    {
        if (armed_)
            clear();
    }

private:
    void clear()
    {
        if (!stopped_ && panel_->text() == text_) {
            panel_->clear();
            if (panel_->toolTip() == text_)
                panel_->setToolTip(QString());
        }
        stop();
    }
    void stop()
    {
        stopped_ = true;
        qApp->removeEventFilter(this);
        disconnect(qApp, nullptr, this, nullptr);
        deleteLater();
    }

    bool stopped_ = false;
    bool armed_ = false;
    QLabel *panel_;
    QString text_;
};

} // namespace

// A grid print under way. Between pages the window keeps painting while the
// user's input waits, except Esc, which stops the print; the printed editor
// and the main window refuse to close meanwhile.
class TMainForm::PrintRun : public QObject {
public:
    PrintRun(QWidget *editor, QWidget *mainWindow, int pages)
        : pages(pages), editor_(editor), frame_(editor->parentWidget()), main_(mainWindow)
    {
        qApp->installEventFilter(this);
    }
    ~PrintRun() override { qApp->removeEventFilter(this); }

    const int pages;
    int drawn = 0;
    bool stopRequested = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                stopRequested = true;
            return true;
        case QEvent::ShortcutOverride:
            event->accept();   // taken here: no shortcut runs while printing
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::InputMethod:
            return true;
        case QEvent::Close:
            if (watched == editor_ || watched == frame_ || watched == main_) {
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> editor_, frame_, main_;
};

void TMainForm::wireSearchAndPrint()
{
    state().FindFormCreated = false;
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    gridPrint_ = new controls::TBrelSGridPrinter(this);
    gridPrint_->setObjectName(QStringLiteral("GridPrint"));
    gridPrint_->MojiTop = 5;
    gridPrint_->MojiLeft = 5;
    gridPrint_->TopMargin = 25;
    gridPrint_->setNormalGridWidth(0);
    gridPrint_->setFixedGridWidth(0);
    gridPrint_->setPrinter(printer_.get());
    gridPrint_->OnBeginPage = [this](controls::TBrelSGridPrinter *sender) { GridPrintBeginPage(sender); };

    auto on = [this](const char *name, void (TMainForm::*handler)()) {
        connect(action(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    on("APrint_Setup", &TMainForm::File_PrintSetup);
    on("APrint_Preview", &TMainForm::File_PrintPreview);
    on("APrint_Print", &TMainForm::File_Print);
    on("ASearch_FindNew", &TMainForm::Search_FindNew);
    on("ASearch_FindNext", &TMainForm::Search_FindNext);
    on("ASearch_FindPrevius", &TMainForm::Search_FindPrevius);
    comm_ = new job::CommCommands(jobs_, this, this);
    comm_->wire([this](const QString &name) { return action(name); });
    // The status bar's free panel says what a send or receive did; its tip
    // holds the whole list of what a send left out.
    connect(comm_, &job::CommCommands::reported, this, &TMainForm::showSendReport);
    connect(jobs_, &job::JobController::sendReported, this, &TMainForm::showSendReport);
    // The find dialog goes out of sight with the last editor window.
    connect(jobs_, &job::JobController::editingCommandsEnabled, this, [this](bool on) {
        if (!on && findForm_)
            findForm_->hide();
    });
}

void TMainForm::clearOnNextInput(QLabel *panel, bool refusal) { new ClearOnNextInput(panel, refusal); }

void TMainForm::clearRefusalWhenTaken(QLabel *panel)
{
    for (QObject *child : panel->children())
        if (auto *watch = dynamic_cast<ClearOnNextInput *>(child))
            watch->taken();
}

void TMainForm::showSendReport(const QString &message, const QString &details)
{
    statusPanel(2)->setText(message);
    statusPanel(2)->setToolTip(details.isEmpty() ? message : details);
}

void TMainForm::applyPrintFont(QWidget *grid) const
{
    if (grid->font().fixedPitch())
        return;
    const QFont print = toQFont(jobState().PrintFont);
    QFont f = grid->font();
    f.setFamily(print.family());
    f.setPointSize(print.pointSize());
    f.setBold(print.bold());
    f.setItalic(print.italic());
    f.setUnderline(print.underline());
    f.setStrikeOut(print.strikeOut());
    grid->setFont(f);
}

void TMainForm::showPdfFault()
{
    if (printer_->outputFormat() != QPrinter::PdfFormat || printer_->outputFileName().isEmpty())
        return;
    // The print support does not say why the file could not be made; an
    // open for appending asks the file system, and leaves no new file behind.
    const QString name = printer_->outputFileName();
    const bool existed = QFileInfo::exists(name);
    QFile probe(name);
    QString reason = QStringLiteral("The file cannot be written.");
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
        reason = probe.errorString();
    else if (!existed)
        probe.remove();
    common::ui::DialogService::error(this, FormText(10, 241, 6).isEmpty() ? QStringLiteral("Print") : FormText(10, 241, 6),
                                     QStringLiteral("The PDF file %1 cannot be made: %2")
                                         .arg(QDir::toNativeSeparators(name), reason));
}

void TMainForm::File_PrintSetup()
{
    if (printRun_)
        return;
    common::ui::DialogService::printerSetup(this, *printer_);
}

void TMainForm::File_PrintPreview()
{
    if (printRun_)
        return;
    job::EditorBase *editor = activeEditor(jobs_);
    if (!editor || !(editor->Class().tables & job::TblPreview))
        return;
    auto *grid = qobject_cast<controls::TStringGridEx *>(editor->DataGrid());
    if (!grid)
        return;
    gridPrint_->TargetGrid = grid;
    applyPrintFont(grid);
    state().PrintTitle = common::EncodeText(windowCaption(editor));
    TPrintPreviewForm preview(gridPrint_, [this] { File_Print(); }, [this] { File_PrintSetup(); }, this);
    preview.PreviewFirstPage();
    preview.exec();
}

void TMainForm::File_Print()
{
    if (printRun_)
        return;
    job::EditorBase *editor = activeEditor(jobs_);
    if (!editor)
        return;
    const uint32_t tables = editor->Class().tables;
    if (!(tables & job::TblPrintGrid)) {
        // Keyboards and touch screens print themselves: the first such window from the front.
        uint32_t kind = 0;
        if (tables & (job::TblPrintKey | job::TblKeySearch))
            kind = job::TblPrintKey;
        else if (tables & job::TblPrintBtn)
            kind = job::TblPrintBtn;
        if (!kind)
            return;
        for (job::EditorBase *e : jobs_->EditorWindows()) {
            if (!(e->Class().tables & kind))
                continue;
            if (kind == job::TblPrintKey)
                e->PrintKey();
            else
                e->PrintBtn();
            return;
        }
        return;
    }
    auto *grid = qobject_cast<controls::TStringGridEx *>(editor->DataGrid());
    if (!grid)
        return;
    gridPrint_->TargetGrid = grid;
    gridPrint_->CalcPages();
    common::ui::PrintRange range{1, gridPrint_->PageCount(), 1, gridPrint_->PageCount(), false};
    // Without a print system the pages go to a PDF file, offered in the job's folder.
    common::ui::DialogService::setPdfFolder(QFileInfo(corefiles::qpath(state().EdfPath)).absolutePath());
    if (!common::ui::DialogService::print(this, *printer_, range))
        return;
    applyPrintFont(grid);
    const QString caption = windowCaption(editor);
    state().PrintTitle = common::EncodeText(caption);
    printer_->setDocName(QFileInfo(corefiles::qpath(state().EdfPath)).fileName() + QStringLiteral(" - ") + caption);
    if (!gridPrint_->BeginDoc()) {
        showPdfFault();
        return;
    }
    QLabel *panel = statusPanel(2);
    const QString panelText = panel->text();
    {
        PrintRun run(editor, this, range.pageNumbers ? int(range.pages.size()) : gridPrint_->PageCount());
        printRun_ = &run;
        progress_->setRange(0, std::max(run.pages, 1));
        progress_->setValue(0);
        if (range.pageNumbers)
            gridPrint_->PrintPageList(range.pages);
        else
            gridPrint_->Print();
        printRun_ = nullptr;
    }
    progress_->setValue(0);
    const bool stopped = gridPrint_->Aborted();
    gridPrint_->EndDoc();
    if (stopped) {
        common::ui::DialogService::printAborted(*printer_);
        const QString text = FormText(10, 241, 11);
        panel->setText(text.isEmpty() ? QStringLiteral("The printing was stopped.") : text);
        clearOnNextInput(panel, false);
        return;
    }
    panel->setText(panelText);
    common::ui::DialogService::printSent(this, *printer_);
}

QString TMainForm::PrintPageText(const controls::TBrelSGridPrinter &printer)
{
    if (printer.PagesAcross() < 2)
        return QStringLiteral("%1 / %2").arg(printer.PageRow()).arg(printer.PageCount());
    return QStringLiteral("(%1,%2) / %3").arg(printer.PageCol()).arg(printer.PageRow()).arg(printer.PageCount());
}

void TMainForm::GridPrintBeginPage(controls::TBrelSGridPrinter *sender)
{
    if (printRun_ && sender == gridPrint_) {
        // The progress, then what the user did meanwhile: painting, and Esc.
        ++printRun_->drawn;
        progress_->setValue(printRun_->drawn);
        const QString text = FormText(10, 241, 10);
        statusPanel(2)->setText((text.isEmpty() ? QStringLiteral("Printing page %1 of %2. Esc stops the printing.") : text)
                                    .arg(printRun_->drawn)
                                    .arg(printRun_->pages));
        QCoreApplication::processEvents();
        if (printRun_->stopRequested)
            sender->Abort();
    }
    QPainter *canvas = sender ? sender->Canvas() : nullptr;
    if (!canvas)
        return;
    const int x = sender->MmToPixelX(10);
    const int y = sender->MmToPixelY(10);
    const int width = sender->PrintWidth();
    QFont font = toQFont(state().PrintFont);
    auto sized = [&](int mm) {
        canvas->setFont(font);
        const int size = sender->MmToFontSize(mm);
        if (size > 0)
            font.setPointSize(size);
        canvas->setFont(font);
        return QFontMetrics(font, canvas->device());
    };
    const auto unbounded = [](int left, int top) { return QRect(left, top, 1 << 20, 1 << 20); };

    sized(8);
    canvas->drawText(unbounded(x, y), Qt::AlignLeft | Qt::AlignTop, common::DecodeText(state().PrintTitle));

    const QFontMetrics small = sized(4);
    const QString date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    canvas->drawText(QRect(0, y, width, small.height()), Qt::AlignRight | Qt::AlignTop, date);
    const int pageTop = y + small.height();
    canvas->drawText(QRect(0, pageTop, width, small.height()), Qt::AlignRight | Qt::AlignTop, PrintPageText(*sender));
}

} // namespace orvik
