/*
 * Checks the dialog service both with scripted answers and with real boxes on the screen. In
 * scripted mode a test queues answers, makes the calls a window would make, and compares what
 * comes back and what the request log kept. The mode, the queued answers, the log and the beep
 * count are static and shared, so the fixture resets them around its tests. Two tests turn the
 * script off and answer through a timer, because a modal call returns only once its box is closed.
 */
#include "common/ui/dialogservice.h"
#include "tests/common/uiapp.h"

#include "tests/common/testfolder.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QAbstractButton>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

using common::ui::DialogService;
using Button = QMessageBox::StandardButton;

class DialogServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object comes first: Qt allows no widget, screen or font work before it
        // exists.
        testing_support::uiApp();
        DialogService::setScripted(true);
        DialogService::clearScript();
    }
    void TearDown() override
    {
        // Runs after a failed ASSERT too, so answers left in a queue never reach the next test.
        // Turning the mode off again also suits the tests that already did so themselves.
        DialogService::clearScript();
        DialogService::setScripted(false);
    }
};

TEST_F(DialogServiceTest, QueuedButtonsInOrderThenTheEscapeButton)
{
    DialogService::queueButton(QMessageBox::Yes);
    DialogService::queueButton(QMessageBox::Retry);
    EXPECT_EQ(DialogService::question(nullptr, QStringLiteral("Cap"), QStringLiteral("Sure?")), QMessageBox::Yes);
    EXPECT_EQ(DialogService::message(nullptr, QMessageBox::Warning, QStringLiteral("Cap"), QStringLiteral("Again?"),
                                     QMessageBox::Retry | QMessageBox::Cancel),
              QMessageBox::Retry);

    struct Case {
        QMessageBox::StandardButtons offered;
        Button expected;
    };
    // Both queued answers are used up by now, so each call falls back to the button Escape would
    // press: Cancel before No, No before Yes, a lone Ok as itself, Abort beside Retry and Ignore,
    // and Yes where only Yes and YesToAll are offered.
    for (const Case& c : std::vector<Case>{{QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
                                           {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel},
                                           {QMessageBox::Ok, QMessageBox::Ok},
                                           {QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Abort},
                                           {QMessageBox::Yes | QMessageBox::YesToAll, QMessageBox::Yes}}) {
        EXPECT_EQ(DialogService::message(nullptr, QMessageBox::Question, {}, {}, c.offered), c.expected);
    }

    const auto& log = DialogService::requests();
    // Two answered calls and five unanswered ones make seven: a call is logged whether or not an
    // answer was queued. ASSERT stops here on a shorter log, before the indexes below would run
    // past its end.
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[0].kind, DialogService::Kind::Message);
    EXPECT_EQ(log[0].icon, QMessageBox::Question);
    EXPECT_EQ(log[0].text, QStringLiteral("Sure?"));
    // The call to question() named no buttons; the log shows the pair it offers by itself.
    EXPECT_EQ(log[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(log[1].icon, QMessageBox::Warning);
    EXPECT_EQ(log[1].caption, QStringLiteral("Cap"));
}

TEST_F(DialogServiceTest, FileFolderFontAndColourAnswers)
{
    // Open and save take their names from the same queue in the order of the calls: a.edf goes to
    // the open, the empty name to the save, the list to openFileNames and b.edf to the second
    // save.
    DialogService::queueFileName(QStringLiteral("/tmp/a.edf"));
    DialogService::queueFileName(QString());  // cancels
    DialogService::queueFileNames({QStringLiteral("/x/1"), QStringLiteral("/x/2")});
    DialogService::queueFileName(QStringLiteral("/tmp/b.edf"));
    EXPECT_EQ(DialogService::openFileName(nullptr, QStringLiteral("Open"), QStringLiteral("/tmp"),
                                          QStringLiteral("EDF File|*.edf")),
              QStringLiteral("/tmp/a.edf"));
    EXPECT_EQ(DialogService::saveFileName(nullptr, QStringLiteral("Save"), {}, {}), QString());
    EXPECT_EQ(DialogService::openFileNames(nullptr, {}, {}, {}), (QStringList{QStringLiteral("/x/1"), QStringLiteral("/x/2")}));
    EXPECT_EQ(DialogService::saveFileName(nullptr, {}, {}, {}), QStringLiteral("/tmp/b.edf"));
    EXPECT_EQ(DialogService::openFileName(nullptr, {}, {}, {}), QString());  // nothing queued

    DialogService::queueFolder(QStringLiteral("/data"));
    EXPECT_EQ(DialogService::folder(nullptr, {}, {}), QStringLiteral("/data"));
    EXPECT_EQ(DialogService::folder(nullptr, {}, {}), QString());

    QFont font(QStringLiteral("Sans"), 9);
    DialogService::queueFont(QFont(QStringLiteral("Serif"), 14));
    // An empty optional cancels, as the empty file name does. The caller's font must then stay as
    // the first answer left it, at 14 points.
    DialogService::queueFont(std::nullopt);
    EXPECT_TRUE(DialogService::font(nullptr, {}, font));
    EXPECT_EQ(font.pointSize(), 14);
    EXPECT_FALSE(DialogService::font(nullptr, {}, font));
    EXPECT_EQ(font.pointSize(), 14);

    QColor colour(Qt::red);
    DialogService::queueColor(QColor(Qt::blue));
    EXPECT_TRUE(DialogService::color(nullptr, {}, colour));
    EXPECT_EQ(colour, QColor(Qt::blue));
    // Only one colour was queued, so this call cancels for want of an answer and must leave the
    // blue in place.
    EXPECT_FALSE(DialogService::color(nullptr, {}, colour));
    EXPECT_EQ(colour, QColor(Qt::blue));

    const auto& log = DialogService::requests();
    ASSERT_GE(log.size(), 1u);
    EXPECT_EQ(log[0].kind, DialogService::Kind::OpenFile);
    // For a file dialog the logged text is the folder it was told to start in.
    EXPECT_EQ(log[0].text, QStringLiteral("/tmp"));
    EXPECT_EQ(log[0].filter, QStringLiteral("EDF File|*.edf"));
}

TEST(DialogFilter, PipeSeparatedFiltersBecomeDialogFilters)
{
    // The input alternates name and pattern between pipes. Qt wants each pattern in brackets after
    // its name, ";;" between filters and a space between patterns, so "*.txt;*.csv" becomes
    // "(*.txt *.csv)". A text without a pipe passes unchanged.
    EXPECT_EQ(DialogService::dialogFilter(QStringLiteral("EDF File(*.edf)|*.edf|All Files|*.*")),
              QStringLiteral("EDF File(*.edf) (*.edf);;All Files (*.*)"));
    EXPECT_EQ(DialogService::dialogFilter(QStringLiteral("Text|*.txt;*.csv")), QStringLiteral("Text (*.txt *.csv)"));
    EXPECT_EQ(DialogService::dialogFilter(QStringLiteral("Text (*.txt)")), QStringLiteral("Text (*.txt)"));
}

TEST_F(DialogServiceTest, BeepsAreCountedAndClearedWithTheScript)
{
    EXPECT_EQ(DialogService::beeps(), 0);
    common::ui::Beep();
    common::ui::Beep();
    EXPECT_EQ(DialogService::beeps(), 2);
    EXPECT_TRUE(DialogService::requests().empty());  // a beep is no dialog
    DialogService::clearScript();
    EXPECT_EQ(DialogService::beeps(), 0);
}

TEST_F(DialogServiceTest, PrintAndPrinterSetupAnswers)
{
    QPrinter printer(QPrinter::HighResolution);
    common::ui::PrintRange range{1, 7, 1, 7, false};
    // Pages 2 to 3 of the 7 offered, written to a file: the answer changes both the caller's range
    // and the printer.
    DialogService::queuePrint(common::ui::PrintAnswer{true, 2, 3, QStringLiteral("/tmp/out.pdf")});
    DialogService::queuePrint(std::nullopt);
    DialogService::queuePrint(common::ui::PrintAnswer{});
    DialogService::queuePrinterSetup(true);

    EXPECT_TRUE(DialogService::print(nullptr, printer, range));
    EXPECT_TRUE(range.pageNumbers);
    EXPECT_EQ(range.fromPage, 2);
    EXPECT_EQ(range.toPage, 3);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), QStringLiteral("/tmp/out.pdf"));

    // A fresh range, so that pages 2 to 3 of the first answer cannot show through in the checks
    // below.
    common::ui::PrintRange second{1, 4, 1, 4, false};
    EXPECT_FALSE(DialogService::print(nullptr, printer, second));  // cancelled
    EXPECT_TRUE(DialogService::print(nullptr, printer, second));   // all pages
    EXPECT_FALSE(second.pageNumbers);
    EXPECT_FALSE(DialogService::print(nullptr, printer, second));  // nothing queued cancels
    EXPECT_TRUE(DialogService::printerSetup(nullptr, printer));
    EXPECT_FALSE(DialogService::printerSetup(nullptr, printer));

    const auto& log = DialogService::requests();
    // Four print calls and two setup calls, the cancelled ones included, so the first setup is at
    // index 4.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0].kind, DialogService::Kind::Print);
    EXPECT_EQ(log[0].range.minPage, 1);
    EXPECT_EQ(log[0].range.maxPage, 7);
    EXPECT_EQ(log[1].range.maxPage, 4);
    EXPECT_EQ(log[4].kind, DialogService::Kind::PrinterSetup);
}

TEST_F(DialogServiceTest, NoPrinterWarningTakesItsWordsFromTheTextTable)
{
    // The warning comes up only where no printer is installed, so the test has nothing to see
    // elsewhere.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this system has a printer";
    testing_support::TempProgramFolder folder;
    DialogService::setScripted(false);
    QPrinter printer;
    // The built-in words, then those of an itext.txt that replaces them.
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "itext.txt" : "built-in");
        // The line ending in 6 holds the caption and the one ending in 7 the text. The file is
        // written after the first pass has shown the built-in words, so the second pass also
        // proves that those are not kept.
        if (replaced)
            folder.write(QStringLiteral("itext.txt"), "#10:241:6:Drucken\r\n#10:241:7:Kein Drucker eingerichtet.\r\n");
        QString caption, text;
        bool printDialog = false, fileDialog = false;
        QTimer timer;
        // The timer repeats because two boxes come in turn, the warning and then the file dialog.
        // Its ticks run inside each box's own event loop; a tick with no modal window open matches
        // no cast and does nothing.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                caption = box->windowTitle();
                text = box->text();
                box->accept();
            } else if (auto *dialog = qobject_cast<QPrintDialog *>(modal)) {
                // Not expected, but closed all the same: left open it would block the test instead
                // of failing it.
                printDialog = true;
                dialog->reject();
            } else if (auto *files = qobject_cast<QFileDialog *>(modal)) {
                fileDialog = true;   // where the pages would go; cancelled here
                files->reject();
            }
        });
        timer.start(20);
        common::ui::PrintRange range{1, 1, 1, 1, false};
        // False because the file dialog was cancelled, although the warning before it was
        // accepted.
        EXPECT_FALSE(DialogService::print(nullptr, printer, range));
        EXPECT_FALSE(printDialog);
        EXPECT_TRUE(fileDialog);
        EXPECT_EQ(caption, replaced ? QStringLiteral("Drucken") : QStringLiteral("Print"));
        EXPECT_EQ(text, replaced ? QStringLiteral("Kein Drucker eingerichtet.")
                                 : QStringLiteral("No printers are installed. The pages are written to a PDF file."));
    }
}

// A box whose text is a long list (the kinds a send left out, the registers it could
// not carry) stays on the screen, its button on it: the text scrolls inside it down
// to its last line. A short text is shown as it is.
TEST_F(DialogServiceTest, ALongTextScrollsInsideABoxThatFitsTheScreen)
{
    DialogService::setScripted(false);
    QStringList lines;
    for (int i = 1; i <= 90; ++i)
        lines << QStringLiteral("Record kind %1 of a list the register takes no such records of").arg(i);
    // The room left beside panels and task bars, which is less than the whole screen.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool isLong : {true, false}) {
        SCOPED_TRACE(isLong ? "long" : "short");
        const QString text = isLong ? lines.join(QLatin1Char('\n')) : lines.front();
        QSize size;
        QScrollArea *area = nullptr;
        int scrollMax = -1, lastLine = -1, areaBottom = -1;
        // Set before the call below, which blocks; the shot fires inside the box's event loop,
        // once the box is up.
        QTimer::singleShot(50, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // The frame counts too, so a title bar pushed off the screen would fail the test.
            size = box->frameGeometry().size();
            area = box->findChild<QScrollArea *>();
            if (area) {
                // The last line is reached by scrolling to the end.
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                scrollMax = area->verticalScrollBar()->maximum();
                auto *label = qobject_cast<QLabel *>(area->widget());
                // The label's bottom edge as seen after scrolling. A label 1800 high in a view 600
                // high scrolls by 1200, which puts its end at 1800 - 1200 = 600, the bottom of the
                // view.
                lastLine = label ? label->mapTo(area, QPoint(0, label->height())).y() : -1;
                areaBottom = area->viewport()->height();
            }
            // Ends the modal call. The figures were copied out before this, and afterwards the
            // area's pointer is only compared with null, never followed.
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(DialogService::message(nullptr, QMessageBox::Information, QStringLiteral("Orvik"), text, QMessageBox::Ok),
                  QMessageBox::Ok);
        EXPECT_LE(size.height(), room.height());
        EXPECT_LE(size.width(), room.width());
        // The short text must get no scroll area at all, not merely one with nothing to scroll.
        EXPECT_EQ(area != nullptr, isLong);
        if (isLong) {
            EXPECT_GT(scrollMax, 0);
            EXPECT_LE(lastLine, areaBottom + 1) << "the last line shows at the end";
        }
    }
}
