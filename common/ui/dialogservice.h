// Every message box, file, folder, font and colour dialog goes through here.
// Tests switch on scripted mode and queue the answers; every request is logged.
#pragma once

#include <QColor>
#include <QFont>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QPrinter;
class QWidget;

namespace common::ui {

// The page numbers of the print dialog: the range offered (min, max) and
// the range chosen (from, to); pageNumbers is false for "all pages". With
// pageNumbers, pages holds the chosen pages in order, each once (a list, a
// span, odd or even pages): the program draws exactly these, and the print
// system is not asked to select pages again.
struct PrintRange {
    int fromPage = 0, toPage = 0, minPage = 0, maxPage = 0;
    bool pageNumbers = false;
    std::vector<int> pages{};
};

// A scripted answer of the print dialog: the chosen range, and a PDF file
// the printer writes to (empty: the printer as it is set up), and the copies.
struct PrintAnswer {
    bool pageNumbers = false;
    int fromPage = 0, toPage = 0;
    QString pdfFile;
    int copies = 1;
};

class DialogService {
public:
    enum class Kind { Message, OpenFile, OpenFiles, SaveFile, Folder, Font, Color, Print, PrinterSetup };

    // One request as it was made (kept in scripted mode).
    struct Request {
        Kind kind = Kind::Message;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString caption;
        QString text;  // message text, or the start folder / file of a file dialog
        QString filter;
        QMessageBox::StandardButtons buttons;
        PrintRange range;  // the print dialog's pages as offered
    };

    // Message boxes: the button chosen. Parent may be null.
    static QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon,
                                               const QString& caption, const QString& text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static void error(QWidget* parent, const QString& caption, const QString& text);
    static void information(QWidget* parent, const QString& caption, const QString& text);
    static void warning(QWidget* parent, const QString& caption, const QString& text);
    static QMessageBox::StandardButton question(QWidget* parent, const QString& caption, const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // File dialogs: the chosen name(s), empty when cancelled. startPath is a
    // folder or a file; selectedFilter (in/out) may be null.
    static QString openFileName(QWidget* parent, const QString& caption, const QString& startPath,
                                const QString& filter, QString* selectedFilter = nullptr);
    static QStringList openFileNames(QWidget* parent, const QString& caption, const QString& startPath,
                                     const QString& filter, QString* selectedFilter = nullptr);
    static QString saveFileName(QWidget* parent, const QString& caption, const QString& startPath,
                                const QString& filter, QString* selectedFilter = nullptr);
    static QString folder(QWidget* parent, const QString& caption, const QString& startFolder);
    // Font and colour: false when cancelled (value unchanged).
    static bool font(QWidget* parent, const QString& caption, QFont& value);
    static bool color(QWidget* parent, const QString& caption, QColor& value);

    // The print dialog for printer with page numbers from range (minPage to
    // maxPage, fromPage to toPage preset); false when cancelled. On OK the
    // range holds the choice. The page layout of the printer set up before
    // stays unless the user changes the paper in the dialog. Without an
    // installed printer it says so and asks for a PDF file the pages go to.
    static bool print(QWidget* parent, QPrinter& printer, PrintRange& range);
    // The folder where the file dialog of a print to a PDF file (no print
    // system) starts; empty: the user's documents folder.
    static void setPdfFolder(const QString& folder);
    // After a print job has ended on printer: false, with the error box
    // naming the printer, when the print system did not take the document.
    static bool printSent(QWidget* parent, const QPrinter& printer);
    // After a print job that the user stopped has ended on printer: the pages
    // drawn so far go nowhere. The print system's job of the document is
    // cancelled; a PDF file begun for it is removed.
    static void printAborted(const QPrinter& printer);
    // The printer setup dialog; false when cancelled.
    static bool printerSetup(QWidget* parent, QPrinter& printer);

    // A filter of the form "Text files|*.txt;*.tx1|All|*.*" as the file
    // dialogs take it ("Text files (*.txt *.tx1);;All (*.*)"); other filters unchanged.
    static QString dialogFilter(const QString& filter);

    // ---- Scripted answers -------------------------------------------------
    // In scripted mode no dialog is shown: each request takes the next queued
    // answer of its kind; with none queued a message gets its escape button
    // (Cancel, No, Abort or else the one button) and a file, folder, font or
    // colour request is cancelled.
    static void setScripted(bool on);
    static bool scripted();
    // Nobody is there to answer (an application made off screen): outside
    // scripted mode every request gets the answer of Cancel at once, as a
    // scripted one with nothing queued, and nothing is logged.
    static void setUnattended(bool on);
    static void queueButton(QMessageBox::StandardButton button);
    static void queueFileName(const QString& name);  // an empty name cancels
    static void queueFileNames(const QStringList& names);
    static void queueFolder(const QString& folder);   // an empty folder cancels
    static void queueFont(const std::optional<QFont>& font);   // nullopt cancels
    static void queueColor(const std::optional<QColor>& color);
    static void queuePrint(const std::optional<PrintAnswer>& answer);  // nullopt cancels
    static void queuePrinterSetup(bool accept);
    static const std::vector<Request>& requests();
    static int beeps();         // beeps since the last clearScript
    static void clearScript();  // drops queued answers, the request log and the beep count
};

// The warning beep of every control and window; counted, and silent in scripted mode.
void Beep();

// Why a control refused a text whole.
enum class Refusal {
    Unheld,      // a character the register (or the code page) cannot hold
    TooLong,     // longer than the field holds
    NotDigits,   // a character other than a digit where only digits go
    NotNumber,   // a text that reads as no number
    InTable,     // a character a cell of the table already stands for
};
// The beep of a refused text, with its reason handed to the notice (the
// main window shows it in its status bar).
void Refuse(Refusal why);
// Sets the notice; the one set before comes back.
std::function<void(Refusal why)> SetRefusalNotice(std::function<void(Refusal why)> notice);
// The sentence that tells the user why a text was refused.
QString RefusalWord(Refusal why);

// From now on (once an application), whenever a dialog or a question closes
// the window that opened it has the keyboard again: the nearest of its owners
// that still shows, else the window that had the keyboard when it opened. A
// question owned by a dialog that closes right after it would otherwise leave
// no window with the keyboard under a window manager.
void KeepKeyboardWithOpeners();

}  // namespace common::ui
