#include "common/ui/dialogservice.h"

#include "common/texttable.h"

#include <algorithm>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <deque>
#include <optional>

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

QMessageBox::StandardButton DialogService::message(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                                   const QString& text, QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton)
{
    if (answeredHere()) {
        log(Kind::Message, icon, caption, text, {}, buttons);
        return takeNext(script().buttons).value_or(escapeButton(buttons));
    }
    QMessageBox box(icon, caption, text, buttons, ownerOf(parent));
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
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
    return QFileDialog::getOpenFileName(ownerOf(parent), caption, startPath, dialogFilter(filter), selectedFilter);
}

QStringList DialogService::openFileNames(QWidget* parent, const QString& caption, const QString& startPath,
                                         const QString& filter, QString* selectedFilter)
{
    if (answeredHere())
        return nextFiles(Kind::OpenFiles, caption, startPath, filter);
    return QFileDialog::getOpenFileNames(ownerOf(parent), caption, startPath, dialogFilter(filter), selectedFilter);
}

QString DialogService::saveFileName(QWidget* parent, const QString& caption, const QString& startPath,
                                    const QString& filter, QString* selectedFilter)
{
    if (answeredHere()) {
        const QStringList names = nextFiles(Kind::SaveFile, caption, startPath, filter);
        return names.isEmpty() ? QString() : names.front();
    }
    return QFileDialog::getSaveFileName(ownerOf(parent), caption, startPath, dialogFilter(filter), selectedFilter);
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
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, value, ownerOf(parent), caption);
    if (ok)
        value = chosen;
    return ok;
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

bool DialogService::print(QWidget* parent, QPrinter& printer, PrintRange& range)
{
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
        warning(parent, textOr(10, 241, 6, "Print"), textOr(10, 241, 7, "No printers are installed."));
    QPrintDialog dialog(&printer, ownerOf(parent));
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile);
    dialog.setMinMax(range.minPage, range.maxPage);
    dialog.setFromTo(range.fromPage, range.toPage);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    range.pageNumbers = dialog.printRange() == QAbstractPrintDialog::PageRange;
    if (range.pageNumbers) {
        range.fromPage = dialog.fromPage();
        range.toPage = dialog.toPage();
    }
    return true;
}

bool DialogService::printerSetup(QWidget* parent, QPrinter& printer)
{
    if (answeredHere()) {
        log(Kind::PrinterSetup, QMessageBox::NoIcon, {}, {}, {}, {});
        return takeNext(script().setups).value_or(false);
    }
    QPageSetupDialog dialog(&printer, ownerOf(parent));
    return dialog.exec() == QDialog::Accepted;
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

void Beep()
{
    ++script().beeps;
    if (!script().on)
        QApplication::beep();
}

}  // namespace common::ui
