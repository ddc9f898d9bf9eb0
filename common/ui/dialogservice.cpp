#include "common/ui/dialogservice.h"
#include "common/ui/takennotice.h"
#include "common/ui/savename.h"
#include "common/ui/fontdialog.h"

#include "common/texttable.h"

#include <algorithm>
#include <QApplication>
#include <QChildEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QAbstractItemView>
#include <QCompleter>
#include <QWindow>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPrintEngine>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QScrollBar>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeView>

#include <deque>
#include <map>
#include <dlfcn.h>
#include <optional>
#include <utility>

namespace common::ui {

namespace {

struct Script {
    bool on = false;
    bool unattended = false;
    std::deque<QMessageBox::StandardButton> buttons;
    std::deque<QStringList> files;  // one entry per file request; empty cancels
    std::deque<QString> folders;
    std::deque<std::optional<QFont>> fonts;
    std::deque<std::optional<QColor>> colors;
    std::deque<std::optional<PrintAnswer>> prints;
    std::deque<bool> setups;
    std::vector<DialogService::Request> requests;
    int beeps = 0;
};

Script& script()
{
    static Script s;
    return s;
}

QWidget* ownerOf(QWidget* parent)
{
    if (parent)
        return parent;
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeWindow() : nullptr;
}

void log(DialogService::Kind kind, QMessageBox::Icon icon, const QString& caption, const QString& text,
         const QString& filter, QMessageBox::StandardButtons buttons)
{
    if (!script().on)
        return;
    script().requests.push_back({kind, icon, caption, text, filter, buttons, {}});
}

QMessageBox::StandardButton escapeButton(QMessageBox::StandardButtons buttons)
{
    for (const auto b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Abort, QMessageBox::Close,
                         QMessageBox::Ok}) {
        if (buttons.testFlag(b))
            return b;
    }
    for (int bit = 0; bit < 32; ++bit) {
        const auto b = QMessageBox::StandardButton(1u << bit);
        if (buttons.testFlag(b))
            return b;
    }
    return QMessageBox::NoButton;
}

// Scripted, or nobody to answer: the answer comes from the queues (Cancel when empty).
bool answeredHere() { return script().on || script().unattended; }

// The next scripted answer of a queue; nullopt when none is left.
template <class T>
std::optional<T> takeNext(std::deque<T>& queue)
{
    if (queue.empty())
        return std::nullopt;
    T answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}

// The next scripted font or colour into value; false when none is left or it cancels.
template <class T>
bool takeChosen(std::deque<std::optional<T>>& queue, T& value)
{
    const std::optional<std::optional<T>> answer = takeNext(queue);
    if (!answer || !*answer)
        return false;
    value = **answer;
    return true;
}

// The next scripted file answer; empty list cancels.
QStringList nextFiles(DialogService::Kind kind, const QString& caption, const QString& start, const QString& filter)
{
    log(kind, QMessageBox::NoIcon, caption, start, filter, {});
    return takeNext(script().files).value_or(QStringList());
}

// A text of the text table, or the built-in words when it has none.
QString textOr(std::uint16_t section, int form, int item, const char* fallback)
{
    const QString text = FormText(section, form, item);
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

// The print support's own options for the print system, as name and value pairs.
constexpr auto kSystemOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The pages the print dialog chose, taken into range: each once, in order, odd
// or even ones only where the dialog's page set says so. The print system is
// then asked for no page selection of its own, since the program draws only
// these pages.
bool takePages(QPrinter& printer, PrintRange& range)
{
    QStringList options = printer.printEngine() ? printer.printEngine()->property(kSystemOptions).toStringList()
                                                : QStringList();
    QString pageSet;
    QStringList kept;
    for (qsizetype i = 0; i + 1 < options.size(); i += 2) {
        if (options[i] == QLatin1String("page-set"))
            pageSet = options[i + 1];
        else if (options[i] != QLatin1String("page-ranges"))
            kept << options[i] << options[i + 1];
    }
    if (kept.size() != options.size() && printer.printEngine())
        printer.printEngine()->setProperty(kSystemOptions, kept);
    std::vector<int> pages;
    if (printer.printRange() == QPrinter::PageRange) {
        // The dialog turns the set round for a range from an even page, for a
        // print system that counts the pages it is sent.
        if (!pageSet.isEmpty() && printer.fromPage() % 2 == 0)
            pageSet = pageSet == QLatin1String("odd") ? QStringLiteral("even") : QStringLiteral("odd");
        for (const QPageRanges::Range& r : printer.pageRanges().toRangeList())
            for (int n = std::max(r.from, range.minPage); n <= std::min(r.to, range.maxPage); ++n)
                pages.push_back(n);
    } else if (!pageSet.isEmpty()) {
        for (int n = range.minPage; n <= range.maxPage; ++n)
            pages.push_back(n);
    } else {
        range.pageNumbers = false;
        return true;
    }
    if (!pageSet.isEmpty()) {
        const int keep = pageSet == QLatin1String("odd") ? 1 : 0;
        pages.erase(std::remove_if(pages.begin(), pages.end(), [keep](int n) { return n % 2 != keep; }), pages.end());
    }
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    if (pages.empty())
        return false;
    range.pageNumbers = true;
    range.pages = pages;
    range.fromPage = pages.front();
    range.toPage = pages.back();
    return true;
}

// The pages typed in the print dialog's field, within first..last: numbers
// and spans ("2-4") separated by commas. Empty when the text cannot be read
// (a span that runs backwards among them) or names no page of the range.
std::vector<int> typedPages(const QString& text, int first, int last)
{
    std::vector<int> pages;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QStringList ends = part.split(QLatin1Char('-'));
        if (ends.size() > 2)
            return {};
        bool ok = false, okTo = false;
        const int from = ends.front().trimmed().toInt(&ok);
        const int to = ends.size() == 2 ? ends.back().trimmed().toInt(&okTo) : from;
        if (!ok || (ends.size() == 2 && !okTo) || from < 1 || to < from)
            return {};
        for (int n = std::max(from, first); n <= std::min(to, last); ++n)
            pages.push_back(n);
    }
    return pages;
}

// The system's print dialog, which keeps itself open on pages that name no
// page of the printout: it says so, where the dialog alone would print every
// page or none.
class CheckedPrintDialog : public QPrintDialog {
public:
    CheckedPrintDialog(QPrinter* printer, QWidget* parent, int first, int last)
        : QPrintDialog(printer, parent), first_(first), last_(last)
    {
    }
    void accept() override
    {
        auto* chosen = findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
        auto* field = findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
        if (chosen && field && chosen->isChecked() && typedPages(field->text(), first_, last_).empty()) {
            DialogService::warning(this, textOr(10, 241, 6, "Print"),
                                   textOr(10, 241, 12, "The pages \"%1\" name no page of this printout: type pages "
                                                       "from 1 to %2, such as 1-3,5.")
                                       .arg(field->text().trimmed(), QString::number(last_)));
            field->setFocus();
            field->selectAll();
            return;
        }
        QPrintDialog::accept();
    }

private:
    int first_, last_;
};

QString& pdfFolder()
{
    static QString folder;
    return folder;
}

// No printer installed: the user is told so, and the pages go to a PDF file.
bool printToFile(QWidget* parent, QPrinter& printer, PrintRange& range)
{
    DialogService::warning(parent, textOr(10, 241, 6, "Print"),
                           textOr(10, 241, 7, "No printers are installed. The pages are written to a PDF file."));
    QString start = pdfFolder();
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(start).isDir())
        start = QDir::homePath();
    QString name = DialogService::saveFileName(parent, textOr(10, 241, 6, "Print"), start,
                                               QStringLiteral("PDF files|*.pdf"));
    if (name.isEmpty())
        return false;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(name);
    range.pageNumbers = false;
    return true;
}

// The paper and orientation a page setup (the printer setup dialog, or the
// print dialog's Properties) shows: its paper list and orientation buttons
// set to them, where the list holds that paper.
void showPaper(QWidget* setup, const QPageSize& size, QPageLayout::Orientation orientation)
{
    if (auto* sizes = setup->findChild<QComboBox*>(QStringLiteral("pageSizeCombo")))
        for (int i = 0; i < sizes->count(); ++i)
            if (const QPageSize item = sizes->itemData(i).value<QPageSize>(); item.isValid() && item.isEquivalentTo(size)) {
                sizes->setCurrentIndex(i);
                break;
            }
    const bool landscape = orientation == QPageLayout::Landscape;
    if (auto* turn = setup->findChild<QRadioButton*>(landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")))
        turn->setChecked(true);
}

// The paper a page setup shows (invalid when it has no paper list) and its orientation.
QPageSize shownPaper(QWidget* setup)
{
    const auto* sizes = setup->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    const QPageSize size = sizes ? sizes->currentData().value<QPageSize>() : QPageSize();
    if (!size.isValid())
        return size;
    // A driver may describe a paper in terms of its own: the standard paper of that size.
    const QPageSize::PageSizeId id = QPageSize::id(size.sizePoints(), QPageSize::FuzzyMatch);
    return id != QPageSize::Custom ? QPageSize(id) : size;
}

QPageLayout::Orientation shownOrientation(QWidget* setup, QPageLayout::Orientation otherwise)
{
    if (const auto* turn = setup->findChild<QRadioButton*>(QStringLiteral("landscape")))
        return turn->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return otherwise;
}

// Watches a print dialog for its Properties dialog, which the print support
// opens on the print system's default paper: it is shown the paper and
// orientation in use instead, and what it shows when the user leaves it with
// OK becomes the choice. Cancel there leaves the choice as it was.
class PropertiesWatch : public QObject {
public:
    PropertiesWatch(QDialog& printDialog, const QPageLayout& inUse)
        : dialog_(printDialog), size_(inUse.pageSize()), orientation_(inUse.orientation())
    {
        dialog_.installEventFilter(this);
    }
    ~PropertiesWatch() override { dialog_.removeEventFilter(this); }
    // The paper and orientation taken in Properties; chosen() false when none was.
    bool chosen() const { return chosen_; }
    const QPageSize& size() const { return size_; }
    QPageLayout::Orientation orientation() const { return orientation_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &dialog_ && event->type() == QEvent::ChildAdded) {
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
                child->installEventFilter(this);
        } else if (watched != &dialog_ && event->type() == QEvent::Show) {
            auto* properties = qobject_cast<QDialog*>(watched);
            if (properties && properties->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"))) {
                showPaper(properties, size_, orientation_);
                connect(properties, &QDialog::finished, this, [this, properties](int result) {
                    if (result != QDialog::Accepted)
                        return;
                    if (const QPageSize size = shownPaper(properties); size.isValid())
                        size_ = size;
                    orientation_ = shownOrientation(properties, orientation_);
                    chosen_ = true;
                }, Qt::SingleShotConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog& dialog_;
    QPageSize size_;
    QPageLayout::Orientation orientation_;
    bool chosen_ = false;
};

}  // namespace

QString DialogService::dialogFilter(const QString& filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + patterns.trimmed() + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

namespace {

// The size the Open and Save As dialogs open at: room for the places beside a
// file's name, size, type and date; never more than the screen shows.
constexpr QSize kFileDialogSize(880, 520);

// A file dialog of the given mode; the chosen files (none when cancelled).
// The file list's size, type and date columns are as wide as what they show
// and the name takes the rest, so that none is cut short.
QStringList runFileDialog(QWidget* parent, const QString& caption, const QString& startPath, const QString& filter,
                          QString* selectedFilter, QFileDialog::FileMode mode, QFileDialog::AcceptMode accept,
                          bool confirmOverwrite = true)
{
    QFileDialog dlg(ownerOf(parent), caption, startPath, DialogService::dialogFilter(filter));
    dlg.setFileMode(mode);
    dlg.setAcceptMode(accept);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    if (selectedFilter && !selectedFilter->isEmpty())
        dlg.selectNameFilter(*selectedFilter);
    if (auto* files = dlg.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = files->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        QSize size = kFileDialogSize;
        const QScreen* screen = dlg.parentWidget() ? dlg.parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            // The window frame and a little of the desktop around it.
            const QSize room = screen->availableGeometry().size() - QSize(24, 48);
            size = size.boundedTo(room).expandedTo(dlg.minimumSizeHint());
        }
        dlg.resize(size);
    }
    const int answer = dlg.exec();
    // The name box's completion list is a window of its own that Enter on a
    // name typed whole leaves open: it would stay on the screen after the
    // dialog, and while it is open the program takes no window's activation
    // (the main window would stay inactive, its next key lost).
    for (QCompleter* completer : dlg.findChildren<QCompleter*>())
        if (QAbstractItemView* list = completer->popup(); list && list->isVisible())
            list->hide();
    // An activation the window manager gave meanwhile (the dialog gone, the
    // window under it focused) went unheard while the list was open: the
    // window it went to is the active one now.
    if (const QWindow* focus = QGuiApplication::focusWindow(); focus && !QApplication::activePopupWidget())
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == focus && top->isVisible() && top != &dlg && QApplication::activeWindow() != top) {
                QApplication::setActiveWindow(top);
                break;
            }
    if (answer != QDialog::Accepted)
        return {};
    if (selectedFilter)
        *selectedFilter = dlg.selectedNameFilter();
    // What the name was asked for (an export, a copy of the job, an open)
    // follows at once and may take a while: the dialog leaves the screen and
    // the window under it, its status bar's progress included, is shown and
    // active again first.
    const QStringList names = dlg.selectedFiles();
    dlg.hide();
    QGuiApplication::sync();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return names;
}

}  // namespace

namespace {

// A text taller than the screen leaves room for (a list of files, of registers, of
// record kinds) scrolls inside the box, so that the box and its buttons stay on the
// screen. The box's own label moves into a scroll area of a fixed size in its place.
void fitLongText(QMessageBox& box)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    QScreen* screen = box.parentWidget() ? box.parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!label || !grid || !screen || grid->indexOf(label) < 0)
        return;
    const QRect room = screen->availableGeometry();
    // Wider than the width up to which the box leaves its text unwrapped (half the
    // screen, at most 500), so that the text wraps inside the area.
    const int width = std::min(room.width() / 2, 500) + 40;
    const int maxHeight = room.height() * 3 / 5;
    const bool wrap = label->wordWrap();
    label->setWordWrap(true);
    const int needed = label->heightForWidth(width);
    label->setWordWrap(wrap);
    if (needed <= maxHeight)
        return;
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    grid->removeWidget(label);
    // A box that asks keeps its question (the text's last paragraph) in view under the
    // scrolled text, beside the buttons that answer it.
    QLabel* question = nullptr;
    const QString text = label->text();
    const qsizetype last = text.lastIndexOf(QStringLiteral("\n\n"));
    if (box.buttons().size() > 1 && last > 0 && text.size() - last < 400) {
        question = new QLabel(text.mid(last + 2), &box);
        question->setObjectName(QStringLiteral("MessageQuestion"));
        question->setTextFormat(label->textFormat());
        question->setWordWrap(true);
        question->setTextInteractionFlags(label->textInteractionFlags());
        label->setText(text.left(last));
    }
    auto* area = new QScrollArea(&box);
    area->setObjectName(QStringLiteral("MessageTextArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setWidgetResizable(true);
    area->setWidget(label);
    area->setFixedSize(width + area->verticalScrollBar()->sizeHint().width(), maxHeight);
    if (question) {
        auto* both = new QWidget(&box);
        auto* column2 = new QVBoxLayout(both);
        column2->setContentsMargins(0, 0, 0, 0);
        column2->addWidget(area);
        column2->addWidget(question);
        grid->addWidget(both, row, column, rows, columns);
        return;
    }
    grid->addWidget(area, row, column, rows, columns);
}

}  // namespace

QMessageBox::StandardButton DialogService::message(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                                   const QString& text, QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton)
{
    if (answeredHere()) {
        log(Kind::Message, icon, caption, text, {}, buttons);
        return takeNext(script().buttons).value_or(escapeButton(buttons));
    }
    QMessageBox box(icon, caption, text, buttons, ownerOf(parent));
    // Discard comes without an access key of its own: its first letter,
    // which none of the other buttons uses.
    if (QAbstractButton* discard = box.button(QMessageBox::Discard); discard && !discard->text().contains(QLatin1Char('&')))
        discard->setText(QLatin1Char('&') + discard->text());
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    fitLongText(box);
    return QMessageBox::StandardButton(box.exec());
}

void DialogService::error(QWidget* parent, const QString& caption, const QString& text)
{
    message(parent, QMessageBox::Critical, caption, text, QMessageBox::Ok);
}

void DialogService::information(QWidget* parent, const QString& caption, const QString& text)
{
    message(parent, QMessageBox::Information, caption, text, QMessageBox::Ok);
}

void DialogService::warning(QWidget* parent, const QString& caption, const QString& text)
{
    message(parent, QMessageBox::Warning, caption, text, QMessageBox::Ok);
}

QMessageBox::StandardButton DialogService::question(QWidget* parent, const QString& caption, const QString& text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    return message(parent, QMessageBox::Question, caption, text, buttons, defaultButton);
}

QString DialogService::openFileName(QWidget* parent, const QString& caption, const QString& startPath,
                                    const QString& filter, QString* selectedFilter)
{
    if (answeredHere()) {
        const QStringList names = nextFiles(Kind::OpenFile, caption, startPath, filter);
        return names.isEmpty() ? QString() : names.front();
    }
    return runFileDialog(parent, caption, startPath, filter, selectedFilter, QFileDialog::ExistingFile,
                         QFileDialog::AcceptOpen)
        .value(0);
}

QStringList DialogService::openFileNames(QWidget* parent, const QString& caption, const QString& startPath,
                                         const QString& filter, QString* selectedFilter)
{
    if (answeredHere())
        return nextFiles(Kind::OpenFiles, caption, startPath, filter);
    return runFileDialog(parent, caption, startPath, filter, selectedFilter, QFileDialog::ExistingFiles,
                         QFileDialog::AcceptOpen);
}

QString DialogService::saveFileName(QWidget* parent, const QString& caption, const QString& startPath,
                                    const QString& filter, QString* selectedFilter)
{
    if (answeredHere()) {
        const QStringList names = nextFiles(Kind::SaveFile, caption, startPath, filter);
        return names.isEmpty() ? QString() : names.front();
    }
    return runFileDialog(parent, caption, startPath, filter, selectedFilter, QFileDialog::AnyFile,
                         QFileDialog::AcceptSave)
        .value(0);
}

QString SaveFileNameUnconfirmed(QWidget* parent, const QString& caption, const QString& startPath, const QString& filter)
{
    if (answeredHere()) {
        const QStringList names = nextFiles(DialogService::Kind::SaveFile, caption, startPath, filter);
        return names.isEmpty() ? QString() : names.front();
    }
    return runFileDialog(parent, caption, startPath, filter, nullptr, QFileDialog::AnyFile, QFileDialog::AcceptSave, false)
        .value(0);
}

QString DialogService::folder(QWidget* parent, const QString& caption, const QString& startFolder)
{
    if (answeredHere()) {
        log(Kind::Folder, QMessageBox::NoIcon, caption, startFolder, {}, {});
        return takeNext(script().folders).value_or(QString());
    }
    return QFileDialog::getExistingDirectory(ownerOf(parent), caption, startFolder);
}

bool DialogService::font(QWidget* parent, const QString& caption, QFont& value)
{
    if (answeredHere()) {
        log(Kind::Font, QMessageBox::NoIcon, caption, value.toString(), {}, {});
        return takeChosen(script().fonts, value);
    }
    QFontDialog dialog(value, ownerOf(parent));
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    ReadableFontDialog(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.selectedFont();
    return true;
}

bool DialogService::color(QWidget* parent, const QString& caption, QColor& value)
{
    if (answeredHere()) {
        log(Kind::Color, QMessageBox::NoIcon, caption, value.name(), {}, {});
        return takeChosen(script().colors, value);
    }
    const QColor chosen = QColorDialog::getColor(value, ownerOf(parent), caption);
    if (!chosen.isValid())
        return false;
    value = chosen;
    return true;
}

void DialogService::setPdfFolder(const QString& folder) { pdfFolder() = folder; }

bool DialogService::print(QWidget* parent, QPrinter& printer, PrintRange& range)
{
    range.pages.clear();
    if (answeredHere()) {
        log(Kind::Print, QMessageBox::NoIcon, {}, {}, {}, {});
        if (script().on)
            script().requests.back().range = range;
        std::deque<std::optional<PrintAnswer>>& queue = script().prints;
        const bool accepted = !queue.empty() && queue.front().has_value();
        const PrintAnswer a = accepted ? *queue.front() : PrintAnswer();
        if (!queue.empty())
            queue.pop_front();
        if (!accepted)
            return false;
        range.pageNumbers = a.pageNumbers;
        if (a.pageNumbers) {
            range.fromPage = a.fromPage;
            range.toPage = a.toPage;
            for (int n = std::max(a.fromPage, range.minPage); n <= std::min(a.toPage, range.maxPage); ++n)
                range.pages.push_back(n);
        }
        if (!a.pdfFile.isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(a.pdfFile);
        }
        printer.setCopyCount(std::max(1, a.copies));
        printer.setPrintRange(a.pageNumbers ? QPrinter::PageRange : QPrinter::AllPages);
        if (a.pageNumbers)
            printer.setFromTo(range.fromPage, range.toPage);
        return true;
    }
    if (QPrinterInfo::availablePrinters().isEmpty())
        return printToFile(parent, printer, range);
    const QPageLayout layout = printer.pageLayout();
    CheckedPrintDialog dialog(&printer, ownerOf(parent), range.minPage, range.maxPage);
    // Properties (the printer's paper and options) is offered, as in the system's print dialog.
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile
                      | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setMinMax(range.minPage, range.maxPage);
    dialog.setFromTo(range.fromPage, range.toPage);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    // The dialog gives its printer the print system's default paper whether
    // or not the user looks at it: the paper in use stays unless the user
    // takes another one in Properties.
    const PropertiesWatch properties(dialog, layout);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printer.setPageLayout(layout);
    if (properties.chosen()) {
        printer.setPageSize(properties.size());
        printer.setPageOrientation(properties.orientation());
    }
    return takePages(printer, range);
}

bool DialogService::printSent(QWidget* parent, const QPrinter& printer)
{
    if (printer.outputFormat() != QPrinter::NativeFormat || answeredHere())
        return true;
    // The print system's own account of the last request, which ending the
    // job on the printer made (the print support does not pass it on).
    using LastError = int (*)();
    void* cups = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!cups)
        return true;
    const auto lastError = reinterpret_cast<LastError>(dlsym(cups, "cupsLastError"));
    const int status = lastError ? lastError() : 0;
    dlclose(cups);
    constexpr int kFirstError = 0x0400;  // the status codes below it are successes
    if (status < kFirstError)
        return true;
    error(parent, textOr(10, 241, 6, "Print"),
          textOr(10, 241, 8, "The document could not be sent to the printer %1.").arg(printer.printerName()));
    return false;
}

void DialogService::printAborted(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        if (!printer.outputFileName().isEmpty())
            QFile::remove(printer.outputFileName());
        return;
    }
    if (printer.outputFormat() != QPrinter::NativeFormat || answeredHere())
        return;
    // The print support hands the document to the print system when it ends,
    // stopped or not: the newest active job of this document is cancelled.
    struct Job {   // the print system's job record
        int id;
        char *dest, *title, *user, *format;
        int state, size, priority;
        time_t completed, created, processing;
    };
    using GetJobs = int (*)(Job**, const char*, int, int);
    using FreeJobs = void (*)(int, Job*);
    using CancelJob = int (*)(const char*, int);
    void* cups = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!cups)
        return;
    const auto getJobs = reinterpret_cast<GetJobs>(dlsym(cups, "cupsGetJobs"));
    const auto freeJobs = reinterpret_cast<FreeJobs>(dlsym(cups, "cupsFreeJobs"));
    const auto cancelJob = reinterpret_cast<CancelJob>(dlsym(cups, "cupsCancelJob"));
    if (getJobs && freeJobs && cancelJob) {
        const QByteArray name = printer.printerName().toLocal8Bit();
        const QByteArray title = printer.docName().toLocal8Bit();
        Job* jobs = nullptr;
        const int count = getJobs(&jobs, name.constData(), 1, 0);   // this user's active jobs
        int newest = 0;
        for (int i = 0; i < count; ++i)
            if (jobs[i].title && title == jobs[i].title)
                newest = std::max(newest, jobs[i].id);
        if (count > 0)
            freeJobs(count, jobs);
        if (newest > 0)
            cancelJob(name.constData(), newest);
    }
    dlclose(cups);
}

bool DialogService::printerSetup(QWidget* parent, QPrinter& printer)
{
    if (answeredHere()) {
        log(Kind::PrinterSetup, QMessageBox::NoIcon, {}, {}, {}, {});
        return takeNext(script().setups).value_or(false);
    }
    // The dialog starts from the print system's default paper: it is shown the
    // paper and orientation in use, so that OK changes only what the user changed.
    const QPageLayout inUse = printer.pageLayout();
    QPageSetupDialog dialog(&printer, ownerOf(parent));
    showPaper(&dialog, inUse.pageSize(), inUse.orientation());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The dialog's own setup may keep the print system's default paper when
    // the driver describes the paper chosen in terms of its own: the paper
    // and orientation shown at OK are what the printer gets.
    if (const QPageSize chosen = shownPaper(&dialog); chosen.isValid())
        printer.setPageSize(chosen);
    printer.setPageOrientation(shownOrientation(&dialog, inUse.orientation()));
    return true;
}

void DialogService::setScripted(bool on) { script().on = on; }
void DialogService::setUnattended(bool on) { script().unattended = on; }
bool DialogService::scripted() { return script().on; }
void DialogService::queueButton(QMessageBox::StandardButton button) { script().buttons.push_back(button); }

void DialogService::queueFileName(const QString& name)
{
    script().files.push_back(name.isEmpty() ? QStringList() : QStringList{name});
}

void DialogService::queueFileNames(const QStringList& names) { script().files.push_back(names); }
void DialogService::queueFolder(const QString& folder) { script().folders.push_back(folder); }
void DialogService::queueFont(const std::optional<QFont>& font) { script().fonts.push_back(font); }
void DialogService::queueColor(const std::optional<QColor>& color) { script().colors.push_back(color); }
void DialogService::queuePrint(const std::optional<PrintAnswer>& answer) { script().prints.push_back(answer); }
void DialogService::queuePrinterSetup(bool accept) { script().setups.push_back(accept); }
const std::vector<DialogService::Request>& DialogService::requests() { return script().requests; }
int DialogService::beeps() { return script().beeps; }

void DialogService::clearScript()
{
    Script& s = script();
    s.buttons.clear();
    s.files.clear();
    s.folders.clear();
    s.fonts.clear();
    s.colors.clear();
    s.prints.clear();
    s.setups.clear();
    s.requests.clear();
    s.beeps = 0;
}

namespace {

// Watches the dialogs of the application as they open and close (see
// KeepKeyboardWithOpeners).
class DialogReturn : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || (!qobject_cast<QDialog*>(w) && !w->isModal()))
            return false;
        if (type == QEvent::Show) {
            // The window that has the keyboard as it opens.
            QWidget* active = QApplication::activeWindow();
            openedFrom_[w] = active != w ? active : nullptr;
            return false;
        }
        // Its owners from the nearest out, then the window it was opened from;
        // which of them still shows is known once the closing is through (a
        // dialog often closes its owner right after).
        std::vector<QPointer<QWidget>> openers;
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            openers.emplace_back(p->window());
        if (const auto from = openedFrom_.find(w); from != openedFrom_.end()) {
            openers.push_back(from->second);
            openedFrom_.erase(from);
        }
        QPointer<QWidget> closed(w);
        QMetaObject::invokeMethod(this, [closed, openers] { giveBack(closed, openers); }, Qt::QueuedConnection);
        return false;
    }

private:
    std::map<QObject*, QPointer<QWidget>> openedFrom_;   // each dialog that shows: the window it was opened from

    static void giveBack(const QPointer<QWidget>& closed, const std::vector<QPointer<QWidget>>& openers)
    {
        // Shown again meanwhile, or another dialog came up: it keeps the keyboard.
        if (closed && closed->isVisible())
            return;
        QWidget* opener = nullptr;
        for (const QPointer<QWidget>& o : openers)
            if (o && o->isVisible()) {
                opener = o;
                break;
            }
        if (!opener)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != opener)
            return;
        // The keyboard is with another window that shows (the user went there).
        QWidget* active = QApplication::activeWindow();
        if (active == opener || (active && active->isVisible() && active != closed))
            return;
        opener->activateWindow();
    }
};

}  // namespace

void KeepKeyboardWithOpeners()
{
    static QPointer<DialogReturn> watch;
    if (watch || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    watch = new DialogReturn(qApp);
    qApp->installEventFilter(watch);
}

void Beep()
{
    ++script().beeps;
    if (!script().on)
        QApplication::beep();
}

namespace {
std::function<void(Refusal)> &refusalNotice()
{
    static std::function<void(Refusal)> notice;
    return notice;
}
}  // namespace

void Refuse(Refusal why)
{
    Beep();
    if (refusalNotice())
        refusalNotice()(why);
}

std::function<void(Refusal why)> SetRefusalNotice(std::function<void(Refusal why)> notice)
{
    return std::exchange(refusalNotice(), std::move(notice));
}

QString RefusalWord(Refusal why)
{
    switch (why) {
    case Refusal::TooLong: return QStringLiteral("Not taken: the text is longer than the field holds.");
    case Refusal::NotDigits: return QStringLiteral("Not taken: only digits go here.");
    case Refusal::NotNumber: return QStringLiteral("Not taken: the text is no number.");
    case Refusal::InTable: return QStringLiteral("Not taken: a cell of the table already holds the character.");
    case Refusal::Unheld: break;
    }
    return QStringLiteral("Not taken: the register cannot hold a character of the text.");
}

namespace {
std::function<void()> &takenNotice()
{
    static std::function<void()> notice;
    return notice;
}
}  // namespace

void Taken()
{
    if (takenNotice())
        takenNotice()();
}

std::function<void()> SetTakenNotice(std::function<void()> notice) { return std::exchange(takenNotice(), std::move(notice)); }

}  // namespace common::ui
