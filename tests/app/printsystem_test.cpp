// Printing through a real print system: a private cupsd with a PDF queue, the
// main window's File menu, the system's print and page setup dialogs driven
// by clicks and keys, and the pages the queue wrote read back with poppler.
#include "editorwindows.h"
#include "privatecups.h"

#include "app/mainform.h"
#include "controls/gridprinter.h"
#include "controls/statusprogressbar.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionTitleBar>

namespace apptest {
namespace {

struct PdfPages {
    int count = 0;
    QSizeF size;          // of the first page, in points
    bool landscape = false;  // the first page's text runs across its long side
    QStringList texts;    // each page's text
};

QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

PdfPages readPdf(const QString &file)
{
    PdfPages out;
    const QString info = runTool(QStringLiteral("pdfinfo"), {file});
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    out.count = pages.hasMatch() ? pages.captured(1).toInt() : 0;
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    if (size.hasMatch())
        out.size = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    // A sheet printed in landscape holds its lines turned: the words are
    // taller than wide on a portrait sheet, or wider than tall on a landscape one.
    const QString words = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                                QStringLiteral("-l"), QStringLiteral("1"),
                                                                QStringLiteral("-bbox"), file, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        "xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([A-Za-z]{4,})<"));
    const QRegularExpressionMatch w = word.match(words);
    if (w.hasMatch()) {
        const bool turned = w.captured(4).toDouble() - w.captured(2).toDouble() >
                            w.captured(3).toDouble() - w.captured(1).toDouble();
        const bool wideSheet = out.size.width() > out.size.height();
        out.landscape = turned != wideSheet;
    }
    for (int n = 1; n <= out.count; ++n)
        out.texts << runTool(QStringLiteral("pdftotext"),
                             {QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"), QString::number(n),
                              QStringLiteral("-layout"), file, QStringLiteral("-")});
    return out;
}

// The share of a page's area that carries ink, from the page rendered in grey
// at low resolution: about 0 on a blank page, about 1 on a black one.
double inkShare(const QString &file, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-q"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-r"), QStringLiteral("40"),
                                         QStringLiteral("-gray"), file});
    p.waitForFinished(30000);
    QImage image;
    if (!image.loadFromData(p.readAllStandardOutput(), "PGM") || image.isNull())
        return -1;
    image = image.convertToFormat(QImage::Format_Grayscale8);
    qint64 ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            ink += line[x] < 160;
    }
    return double(ink) / (double(image.width()) * image.height());
}

// Every page of a printout holds what was drawn: not an empty and not a black sheet.
void expectEveryPageInked(const QString &file, int pages)
{
    for (int n = 1; n <= pages; ++n) {
        const double ink = inkShare(file, n);
        EXPECT_GT(ink, 0.005) << "page " << n << " is blank";
        EXPECT_LT(ink, 0.6) << "page " << n << " is black";
    }
}

// Runs drive() on the first modal dialog of class T that trigger() brings up.
template <class T>
bool onModal(const std::function<void()> &trigger, const std::function<void(T *)> &drive)
{
    bool seen = false;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *dlg = qobject_cast<T *>(QApplication::activeModalWidget());
        if (seen || !dlg || !dlg->isVisible())
            return;
        seen = true;
        timer.stop();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg));
        drive(dlg);
    });
    timer.start();
    trigger();
    return seen;
}

// Picks the item of a combo box by keys, as a user does with the keyboard.
void pickByKeys(QComboBox *combo, const QString &text)
{
    ASSERT_NE(combo, nullptr);
    ASSERT_GE(combo->findText(text), 0) << text.toStdString();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < combo->count() && combo->currentText() != text; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentText(), text);
}

// The page setup dialog's orientation (its radio button "portrait" or
// "landscape") chosen with a click, or the space key where the click did not take.
void chooseOrientation(QPageSetupDialog *dlg, const char *name)
{
    auto *radio = dlg->findChild<QRadioButton *>(QLatin1String(name));
    ASSERT_NE(radio, nullptr);
    QTest::mouseClick(radio, Qt::LeftButton);
    if (!radio->isChecked()) {
        radio->setFocus();
        QTest::keyClick(radio, Qt::Key_Space);
    }
    ASSERT_TRUE(radio->isChecked());
}

void clickOk(QDialog *dlg)
{
    QDialogButtonBox *box = dlg->findChild<QDialogButtonBox *>();
    ASSERT_NE(box, nullptr);
    QPushButton *ok = box->button(QDialogButtonBox::Ok);
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
}

// Notes every message box and answers it: Retry where it offers one (the key
// sheet's paper check, which the A4 sheet's margins fail), else its escape button.
class BoxNotes {
public:
    BoxNotes()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            if (QAbstractButton *retry = box->button(QMessageBox::Retry)) {
                QTest::mouseClick(retry, Qt::LeftButton);
                return;
            }
            texts << box->text();
            box->done(QMessageBox::Cancel);
        });
        timer_.start();
    }
    QStringList texts;  // of the boxes other than the paper check

private:
    QTimer timer_;
};

class PrintSystem : public EditorWindows {
protected:
    void SetUp() override
    {
        PrivateCups &cups = PrivateCups::instance();
        if (!cups.installed())
            GTEST_SKIP() << "no print system: " << cups.reason().toStdString();
        ASSERT_TRUE(cups.reason().isEmpty()) << cups.reason().toStdString();
        EditorWindows::SetUp();
        ASSERT_TRUE(cups.addQueue(kQueue));
        ASSERT_TRUE(cups.accept(kQueue, true));
        cups.clearOutput(kQueue);
    }
    PrivateCups &cups() { return PrivateCups::instance(); }

    // A generated ORV101 job of plus PLUs, open in a shown main window.
    orvik::TMainForm *openGenerated(int plus)
    {
        const QString name = path(QStringLiteral("GEN.EDF"));
        QProcess tool;
        tool.start(QStringLiteral(ORVIK_BIN_DIR "/jobtool"),
                   {QStringLiteral("generate"), QStringLiteral(ORVIK_BIN_DIR "/para/ORV101.PAM"), QStringLiteral("101"),
                    QString::number(plus), name});
        if (!tool.waitForFinished(60000) || tool.exitCode() != 0) {
            ADD_FAILURE() << "jobtool generate failed";
            return nullptr;
        }
        orvik::TMainForm &f = startForm();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        EXPECT_EQ(f.jobs()->OpenJob(name), 0);
        return &f;
    }

    // File > Print on the real print dialog: the pages field filled with
    // pages (empty: all pages), then Print.
    // On queue, picked in the dialog's printer list, when one is given.
    bool printFromMenu(orvik::TMainForm &f, const QString &pages = QString(), const QString &queue = QString())
    {
        return onModal<QPrintDialog>([&] { f.action("APrint_Print")->trigger(); }, [&](QPrintDialog *dlg) {
            auto *printers = dlg->findChild<QComboBox *>(QStringLiteral("printers"));
            ASSERT_NE(printers, nullptr);
            EXPECT_EQ(printers->currentText(), kQueue);
            if (!queue.isEmpty())
                pickByKeys(printers, queue);
            if (!pages.isEmpty())
                typePages(dlg, pages);
            clickOk(dlg);
        });
    }
    // The print dialog's Pages choice clicked and pages typed into its field.
    static void typePages(QPrintDialog *dlg, const QString &pages)
    {
        auto *radio = dlg->findChild<QRadioButton *>(QStringLiteral("pagesRadioButton"));
        auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("pagesLineEdit"));
        ASSERT_NE(radio, nullptr);
        ASSERT_NE(edit, nullptr);
        if (!radio->isVisible())
            if (QPushButton *more = dlg->findChild<QPushButton *>(QStringLiteral("collapseButton")))
                QTest::mouseClick(more, Qt::LeftButton);
        QTest::mouseClick(radio, Qt::LeftButton);
        ASSERT_TRUE(radio->isChecked());
        edit->clear();
        QTest::keyClicks(edit, pages);
    }

    static constexpr const char *kQueueName = "PDF";
    const QString kQueue = QString::fromLatin1(kQueueName);
};

// The page header's page text of each printed page: "n" of "n / N", or
// "(c,r)" of "(c,r) / N" where the grid is more than one page wide.
QStringList pageLabels(const PdfPages &pdf)
{
    QStringList out;
    static const QRegularExpression label(QStringLiteral("(\\(\\d+,\\d+\\)|\\d+) / \\d+"));
    for (const QString &text : pdf.texts) {
        const QRegularExpressionMatch m = label.match(text);
        out << (m.hasMatch() ? m.captured(1) : QStringLiteral("?"));
    }
    return out;
}

QString labelOf(int page, int across)
{
    if (across < 2)
        return QString::number(page);
    return QStringLiteral("(%1,%2)").arg((page - 1) % across + 1).arg((page - 1) / across + 1);
}

TEST_F(PrintSystem, PaperFromPrintSetupReachesThePrintoutAsPreviewed)
{
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("S.EDF"));
    ASSERT_NE(f, nullptr);
    ASSERT_NE(openFromMenu(*f, "AEdit_PLU"), nullptr);
    // File > Print Setup: US Letter, Landscape, OK.
    ASSERT_TRUE(onModal<QPageSetupDialog>([&] { f->action("APrint_Setup")->trigger(); }, [&](QPageSetupDialog *dlg) {
        pickByKeys(dlg->findChild<QComboBox *>(QStringLiteral("pageSizeCombo")), QStringLiteral("US Letter"));
        chooseOrientation(dlg, "landscape");
        clickOk(dlg);
    }));
    ASSERT_EQ(f->printer()->pageLayout().pageSize().id(), QPageSize::Letter);
    ASSERT_EQ(f->printer()->pageLayout().orientation(), QPageLayout::Landscape);
    // The preview's pages, on the page set up.
    int previewPages = 0;
    withDialog("PrintPreviewForm", [&] { f->action("APrint_Preview")->trigger(); },
               [&](QDialog *) { previewPages = f->gridPrint()->PageCount(); });
    ASSERT_GT(previewPages, 0);

    ASSERT_TRUE(printFromMenu(*f));
    const QString out = cups().waitForOutput(kQueue);
    ASSERT_FALSE(out.isEmpty()) << "nothing printed";
    const PdfPages pdf = readPdf(out);
    EXPECT_EQ(pdf.count, previewPages);
    // Letter, landscape (the system's filter may turn the page onto a portrait sheet)
    EXPECT_NEAR(std::min(pdf.size.width(), pdf.size.height()), 612, 1);
    EXPECT_NEAR(std::max(pdf.size.width(), pdf.size.height()), 792, 1);
    EXPECT_TRUE(pdf.landscape);
    // Print Setup still shows what the user chose.
    EXPECT_EQ(f->printer()->pageLayout().pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(f->printer()->pageLayout().orientation(), QPageLayout::Landscape);
}

TEST_F(PrintSystem, PagesFieldPrintsExactlyThePagesTyped)
{
    orvik::TMainForm *f = openGenerated(300);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(openFromMenu(*f, "AEdit_PLU"), nullptr);
    const struct {
        const char *typed;
        std::vector<int> pages;
    } cases[] = {{"3", {3}}, {"2-3", {2, 3}}, {"1,3", {1, 3}}, {"3,1", {1, 3}}, {"1-2,4", {1, 2, 4}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        cups().clearOutput(kQueue);
        NoBoxes boxes;
        ASSERT_TRUE(printFromMenu(*f, QString::fromLatin1(c.typed)));
        controls::TBrelSGridPrinter *gp = f->gridPrint();
        ASSERT_GE(gp->PageCount(), 4);
        const QString out = cups().waitForOutput(kQueue);
        ASSERT_FALSE(out.isEmpty()) << "nothing printed";
        QStringList expected;
        for (int n : c.pages)
            expected << labelOf(n, gp->PagesAcross());
        EXPECT_EQ(pageLabels(readPdf(out)), expected);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    }
}

// Pages that name no page of the printout (a span typed backwards, a page past
// the last): the dialog says so and stays open, and nothing is printed.
TEST_F(PrintSystem, PagesThatNameNoPageAreRefusedAndTheDialogStaysOpen)
{
    orvik::TMainForm *f = openGenerated(700);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(openFromMenu(*f, "AEdit_PLU"), nullptr);
    for (const char *typed : {"5-3", "5000", "2-x", "0"}) {
        SCOPED_TRACE(typed);
        cups().clearOutput(kQueue);
        BoxNotes boxes;
        bool keptOpen = false;
        ASSERT_TRUE(onModal<QPrintDialog>([&] { f->action("APrint_Print")->trigger(); }, [&](QPrintDialog *dlg) {
            typePages(dlg, QLatin1String(typed));
            clickOk(dlg);
            keptOpen = dlg->isVisible();
            QTest::keyClick(dlg, Qt::Key_Escape);
        }));
        const int pages = f->gridPrint()->PageCount();
        EXPECT_GE(pages, 6);
        EXPECT_LT(pages, 5000);
        EXPECT_TRUE(keptOpen);
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("The pages \"%1\" name no page of this printout: type pages "
                                                          "from 1 to %2, such as 1-3,5.")
                                               .arg(QLatin1String(typed))
                                               .arg(pages)});
        EXPECT_TRUE(cups().jobs().isEmpty()) << cups().jobs().toStdString();
        EXPECT_TRUE(cups().waitForOutput(kQueue).isEmpty()) << "nothing is printed";
    }
    // The same dialog prints a range once it is typed the right way round.
    BoxNotes boxes;
    ASSERT_TRUE(printFromMenu(*f, QStringLiteral("3-5")));
    const QString out = cups().waitForOutput(kQueue);
    ASSERT_FALSE(out.isEmpty());
    const int across = f->gridPrint()->PagesAcross();
    EXPECT_EQ(pageLabels(readPdf(out)), (QStringList{labelOf(3, across), labelOf(4, across), labelOf(5, across)}));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
}

// Print Setup opens on the paper and orientation in use, and OK changes only
// what the user changed: Letter stays when only the orientation is changed.
TEST_F(PrintSystem, PrintSetupShowsThePaperInUseAndKeepsWhatWasNotChanged)
{
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("S.EDF"));
    ASSERT_NE(f, nullptr);
    ASSERT_NE(openFromMenu(*f, "AEdit_PLU"), nullptr);
    const auto setup = [&](const std::function<void(QPageSetupDialog *)> &drive) {
        ASSERT_TRUE(onModal<QPageSetupDialog>([&] { f->action("APrint_Setup")->trigger(); }, drive));
    };
    setup([&](QPageSetupDialog *dlg) {
        pickByKeys(dlg->findChild<QComboBox *>(QStringLiteral("pageSizeCombo")), QStringLiteral("US Letter"));
        chooseOrientation(dlg, "landscape");
        clickOk(dlg);
    });
    // Opened again: Letter, landscape; portrait chosen, OK.
    setup([&](QPageSetupDialog *dlg) {
        auto *sizes = dlg->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
        ASSERT_NE(sizes, nullptr);
        EXPECT_EQ(sizes->currentText(), QStringLiteral("US Letter"));
        auto *landscape = dlg->findChild<QRadioButton *>(QStringLiteral("landscape"));
        ASSERT_NE(landscape, nullptr);
        EXPECT_TRUE(landscape->isChecked());
        chooseOrientation(dlg, "portrait");
        clickOk(dlg);
    });
    EXPECT_EQ(f->printer()->pageLayout().pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(f->printer()->pageLayout().orientation(), QPageLayout::Portrait);
    // Opened and left with OK unchanged: still Letter, portrait.
    setup([&](QPageSetupDialog *dlg) {
        EXPECT_EQ(dlg->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"))->currentText(), QStringLiteral("US Letter"));
        clickOk(dlg);
    });
    ASSERT_TRUE(printFromMenu(*f));
    const QString out = cups().waitForOutput(kQueue);
    ASSERT_FALSE(out.isEmpty()) << "nothing printed";
    const PdfPages pdf = readPdf(out);
    EXPECT_NEAR(pdf.size.width(), 612, 1);
    EXPECT_NEAR(pdf.size.height(), 792, 1);
    EXPECT_FALSE(pdf.landscape);
}

// Print Setup on a printer whose driver names its papers in its own words
// (the print filters' generic PDF printer, A4 its default): Letter and
// landscape chosen there are the pages the print system spools from the PLU
// window, from Print Preview's Print and from the Clerk window. Print Setup
// reopens on them, and a change of the orientation alone keeps Letter.
TEST_F(PrintSystem, ThePaperChosenInPrintSetupIsThePaperSpooled)
{
    const QString ppd = cups().genericPdfPpdOnA4();
    if (ppd.isEmpty())
        GTEST_SKIP() << "the print filters' generic PDF printer is not installed";
    const QString queue = QStringLiteral("GENERIC");
    ASSERT_TRUE(cups().addQueue(queue, ppd));
    ASSERT_TRUE(cups().accept(queue, true));
    const auto dropQueue = qScopeGuard([&] {
        cups().removeQueue(queue);
        cups().addQueue(kQueue);
    });
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("S.EDF"));
    ASSERT_NE(f, nullptr);
    ASSERT_NE(openFromMenu(*f, "AEdit_PLU"), nullptr);
    const auto setup = [&](const std::function<void(QPageSetupDialog *)> &drive) {
        ASSERT_TRUE(onModal<QPageSetupDialog>([&] { f->action("APrint_Setup")->trigger(); }, drive));
    };
    // The first page of what a print started by trigger spooled, the print
    // dialog answered with Print on the queue.
    const auto spooled = [&](const std::function<void()> &trigger) {
        cups().clearOutput(queue);
        BoxNotes boxes;
        EXPECT_TRUE(onModal<QPrintDialog>(trigger, [&](QPrintDialog *dlg) {
            EXPECT_EQ(dlg->findChild<QComboBox *>(QStringLiteral("printers"))->currentText(), queue);
            clickOk(dlg);
        }));
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
        const QString out = cups().waitForOutput(queue);
        EXPECT_FALSE(out.isEmpty()) << "nothing printed";
        return out.isEmpty() ? PdfPages() : readPdf(out);
    };
    // Letter (the sheet may come turned by the print system's filter).
    const auto expectLetter = [](const PdfPages &pdf, bool landscape) {
        EXPECT_NEAR(std::min(pdf.size.width(), pdf.size.height()), 612, 1);
        EXPECT_NEAR(std::max(pdf.size.width(), pdf.size.height()), 792, 1);
        EXPECT_EQ(pdf.landscape, landscape);
    };

    setup([&](QPageSetupDialog *dlg) {
        auto *sizes = dlg->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
        ASSERT_NE(sizes, nullptr);
        EXPECT_EQ(sizes->currentText(), QStringLiteral("A4"));
        pickByKeys(sizes, QStringLiteral("Letter"));
        chooseOrientation(dlg, "landscape");
        clickOk(dlg);
    });
    {
        SCOPED_TRACE("File > Print of the PLU window");
        expectLetter(spooled([&] { f->action("APrint_Print")->trigger(); }), true);
    }
    {
        SCOPED_TRACE("Print Preview's Print");
        withDialog("PrintPreviewForm", [&] { f->action("APrint_Preview")->trigger(); }, [&](QDialog *preview) {
            auto *print = preview->findChild<QPushButton *>(QStringLiteral("PrintBtn"));
            ASSERT_NE(print, nullptr);
            expectLetter(spooled([&] { QTest::mouseClick(print, Qt::LeftButton); }), true);
        });
    }
    // Reopened: Letter, landscape; portrait alone chosen.
    setup([&](QPageSetupDialog *dlg) {
        EXPECT_EQ(dlg->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"))->currentText(), QStringLiteral("Letter"));
        auto *landscape = dlg->findChild<QRadioButton *>(QStringLiteral("landscape"));
        ASSERT_NE(landscape, nullptr);
        EXPECT_TRUE(landscape->isChecked());
        chooseOrientation(dlg, "portrait");
        clickOk(dlg);
    });
    {
        SCOPED_TRACE("File > Print of the Clerk window");
        ASSERT_NE(openFromMenu(*f, "AEdit_Clerk"), nullptr);
        const PdfPages pdf = spooled([&] { f->action("APrint_Print")->trigger(); });
        EXPECT_NEAR(pdf.size.width(), 612, 1);
        EXPECT_NEAR(pdf.size.height(), 792, 1);
        EXPECT_FALSE(pdf.landscape);
    }
}

// The print dialog's Properties on queues whose default paper is A4, after
// Print Setup chose Letter on the Clerk window (File > Print of ORV101 at
// 1024 x 768): Properties opens on Letter, and only a paper picked there and
// taken with OK replaces it, for this print and the later ones (Print Setup
// reopens on it); Cancel there keeps Letter.
TEST_F(PrintSystem, PropertiesOpensOnThePaperInUseAndOnlyAPaperPickedThereReplacesIt)
{
    // The generic printer (its papers named in its own words, A5 among them), where installed.
    const QString genericPpd = cups().genericPdfPpdOnA4();
    const QString generic = QStringLiteral("GENERIC");
    if (!genericPpd.isEmpty()) {
        ASSERT_TRUE(cups().addQueue(generic, genericPpd));
        ASSERT_TRUE(cups().accept(generic, true));
    }
    const auto dropQueue = qScopeGuard([&] {
        if (!genericPpd.isEmpty()) {
            cups().removeQueue(generic);
            cups().addQueue(kQueue);
        }
    });
    const struct {
        QString queue;
        const char *letter;       // the queue's name of US Letter
        const char *pick;         // picked in Properties; null: OK without a change
        bool accept;              // Properties left with OK (else Cancel)
        double width, height;     // of the page spooled, in points
        const char *setupShows;   // Print Setup opened afterwards
    } cases[] = {
        {kQueue, "US Letter", nullptr, true, 612, 792, "US Letter"},
        {generic, "Letter", nullptr, true, 612, 792, "Letter"},
        {generic, "Letter", "A5", true, 420, 595, "A5"},
        {generic, "Letter", "A5", false, 612, 792, "Letter"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.queue.toStdString() + ": " + (c.pick ? c.pick : "no pick") + (c.accept ? ", OK" : ", Cancel"));
        if (c.queue == generic && genericPpd.isEmpty())
            continue;
        const QString name = QStringLiteral("S%1.EDF").arg(++n);
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        orvik::TMainForm *f = openSample("ORV101.EDF", name);
        ASSERT_NE(f, nullptr);
        f->resize(1024, 768);
        ASSERT_NE(openFromMenu(*f, "AEdit_Clerk"), nullptr);
        f->printer()->setPrinterName(c.queue);
        f->printer()->setPageSize(QPageSize(QPageSize::A4));
        // File > Print Setup: Letter, OK.
        ASSERT_TRUE(onModal<QPageSetupDialog>([&] { f->action("APrint_Setup")->trigger(); }, [&](QPageSetupDialog *dlg) {
            pickByKeys(dlg->findChild<QComboBox *>(QStringLiteral("pageSizeCombo")), QLatin1String(c.letter));
            clickOk(dlg);
        }));
        ASSERT_EQ(f->printer()->pageLayout().pageSize().id(), QPageSize::Letter);

        // File > Print, Properties: the Page tab shows Letter; then the case's choice.
        cups().clearOutput(c.queue);
        QString shownInProperties;
        bool propertiesSeen = false;
        QTimer properties;
        properties.setInterval(20);
        QObject::connect(&properties, &QTimer::timeout, [&] {
            auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible() || qstrcmp(dlg->metaObject()->className(), "QPrintPropertiesDialog") != 0)
                return;
            properties.stop();
            propertiesSeen = true;
            auto *sizes = dlg->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
            ASSERT_NE(sizes, nullptr);
            shownInProperties = sizes->currentText();
            if (c.pick)
                pickByKeys(sizes, QLatin1String(c.pick));
            QDialogButtonBox *box = nullptr;
            for (QDialogButtonBox *b : dlg->findChildren<QDialogButtonBox *>())
                if (b->parentWidget() == dlg)
                    box = b;
            ASSERT_NE(box, nullptr);
            QTest::mouseClick(box->button(c.accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        BoxNotes boxes;
        ASSERT_TRUE(onModal<QPrintDialog>([&] { f->action("APrint_Print")->trigger(); }, [&](QPrintDialog *dlg) {
            EXPECT_EQ(dlg->findChild<QComboBox *>(QStringLiteral("printers"))->currentText(), c.queue);
            auto *button = dlg->findChild<QPushButton *>(QStringLiteral("properties"));
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isVisible());
            properties.start();
            QTest::mouseClick(button, Qt::LeftButton);
            clickOk(dlg);
        }));
        EXPECT_TRUE(propertiesSeen);
        EXPECT_EQ(shownInProperties, QLatin1String(c.letter));
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
        const QString out = cups().waitForOutput(c.queue);
        ASSERT_FALSE(out.isEmpty()) << "nothing printed";
        const PdfPages pdf = readPdf(out);
        EXPECT_NEAR(pdf.size.width(), c.width, 1);
        EXPECT_NEAR(pdf.size.height(), c.height, 1);

        ASSERT_TRUE(onModal<QPageSetupDialog>([&] { f->action("APrint_Setup")->trigger(); }, [&](QPageSetupDialog *dlg) {
            EXPECT_EQ(dlg->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"))->currentText(),
                      QLatin1String(c.setupShows));
            clickOk(dlg);
        }));
    }
}

// Each printing window of the bundled samples, opened from the Edit menu and
// printed with File > Print: the queue gets every page, and each page shows
// what the window holds (not an empty or a black sheet).
TEST_F(PrintSystem, EachPrintingWindowPrintsItsPagesWithTheirContent)
{
    const struct {
        const char *sample, *editor;
        int pages;          // of a key sheet or touch layout; 0: the grid's own count
        const char *word;   // a text of the window that the first page holds
    } cases[] = {
        {"ORV101.EDF", "AEdit_PLU", 0, "PLU 1"},
        {"ORVK203.EDF", "AEdit_PLU", 0, "PLU Name for KP"},
        {"ORV101.EDF", "AEdit_Clerk", 0, "CLERK 1"},
        {"ORV101.EDF", "AEdit_FlatKey", 1, "----"},   // the sheet's keys hold no function yet
        {"ORVK203.EDF", "AEdit_TouchREG", 1, "SUBTOTAL"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.sample) + " " + c.editor);
        const QString name = QStringLiteral("%1-%2").arg(QLatin1String(c.editor), QLatin1String(c.sample));
        orvik::TMainForm *f = openSample(c.sample, name);
        ASSERT_NE(f, nullptr);
        ASSERT_NE(openFromMenu(*f, c.editor), nullptr);
        cups().clearOutput(kQueue);
        BoxNotes boxes;
        ASSERT_TRUE(printFromMenu(*f));
        const QString out = cups().waitForOutput(kQueue);
        ASSERT_FALSE(out.isEmpty()) << "nothing printed";
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
        const PdfPages pdf = readPdf(out);
        const int pages = c.pages ? c.pages : f->gridPrint()->PageCount();
        EXPECT_GT(pages, 0);
        EXPECT_EQ(pdf.count, pages);
        EXPECT_TRUE(pdf.texts.value(0).contains(QLatin1String(c.word))) << pdf.texts.value(0).left(400).toStdString();
        expectEveryPageInked(out, pdf.count);
        BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
    }
}

// The same windows through the system's PDF printer driver, whose queue turns
// the pages into PostScript and back: the file it writes has every page, of
// the size printed, each with its drawing. (Its text is drawn glyphs that
// poppler cannot read back, so the words are not compared.)
TEST_F(PrintSystem, TheSystemPdfDriverWritesEveryPageDrawn)
{
    if (const QString missing = PrivateCups::pdfDriverMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    // The driver's folder is shared with every other print system of the
    // machine: one test program at a time prints into it (the lock is in the
    // temporary folder the machine's test programs share, not the test's own).
    QLockFile lock(QFile::decodeName(qgetenv("ORVIK_TEST_SHARED_TMPDIR")) + QStringLiteral("/orvik-pdf-driver.lock"));
    lock.setStaleLockTime(0);
    ASSERT_TRUE(lock.tryLock(120000));
    const QString driverQueue = QStringLiteral("PDF2");
    ASSERT_TRUE(cups().addDriverQueue(driverQueue));
    const QDir folder(PrivateCups::pdfDriverFolder());
    ASSERT_TRUE(folder.exists()) << folder.path().toStdString();
    const struct {
        const char *sample, *editor;
        int pages;   // of a key sheet or touch layout; 0: the grid's own count
    } cases[] = {
        {"ORV101.EDF", "AEdit_PLU", 0},
        {"ORV101.EDF", "AEdit_FlatKey", 1},
        {"ORVK203.EDF", "AEdit_TouchREG", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.sample) + " " + c.editor);
        const QString name = QStringLiteral("%1-%2").arg(QLatin1String(c.editor), QLatin1String(c.sample));
        orvik::TMainForm *f = openSample(c.sample, name);
        ASSERT_NE(f, nullptr);
        ASSERT_NE(openFromMenu(*f, c.editor), nullptr);
        const QStringList before = folder.entryList(QDir::Files);
        BoxNotes boxes;
        ASSERT_TRUE(printFromMenu(*f, QString(), driverQueue));
        cups().waitForOutput(driverQueue, 60000);
        QStringList written = folder.entryList(QDir::Files);
        for (const QString &old : before)
            written.removeOne(old);
        const auto removeWritten = qScopeGuard([&] {
            for (const QString &file : written)
                QFile::remove(folder.filePath(file));
        });
        ASSERT_EQ(written.size(), 1) << written.join(QLatin1Char('|')).toStdString();
        const QString out = folder.filePath(written.front());
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
        const PdfPages pdf = readPdf(out);
        EXPECT_EQ(pdf.count, c.pages ? c.pages : f->gridPrint()->PageCount());
        EXPECT_NEAR(pdf.size.width(), 595, 1);
        EXPECT_NEAR(pdf.size.height(), 842, 1);
        expectEveryPageInked(out, pdf.count);
        BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
    }
    EXPECT_TRUE(cups().removeQueue(driverQueue));
}

// A queue that refuses jobs: the error box names the printer, nothing is
// written, and once the queue takes jobs again the next print goes through.
TEST_F(PrintSystem, RefusedJobGivesTheErrorBoxAndTheNextPrintWorks)
{
    const struct {
        const char *sample, *editor;
    } cases[] = {{"ORV101.EDF", "AEdit_PLU"}, {"ORV101.EDF", "AEdit_FlatKey"}, {"ORVK203.EDF", "AEdit_TouchREG"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.editor);
        orvik::TMainForm *f = openSample(c.sample, QStringLiteral("%1.EDF").arg(QLatin1String(c.editor)));
        ASSERT_NE(f, nullptr);
        ASSERT_NE(openFromMenu(*f, c.editor), nullptr);
        const std::string before = readFile(QStringLiteral("%1.EDF").arg(QLatin1String(c.editor)));
        for (const bool accepting : {false, true}) {
            SCOPED_TRACE(accepting ? "accepting" : "refusing");
            ASSERT_TRUE(cups().accept(kQueue, accepting));
            cups().clearOutput(kQueue);
            BoxNotes boxes;
            ASSERT_TRUE(printFromMenu(*f));
            const QString out = cups().waitForOutput(kQueue);
            if (accepting) {
                EXPECT_FALSE(out.isEmpty());
                EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
            } else {
                EXPECT_TRUE(out.isEmpty());
                EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("The document could not be sent to the printer PDF.")});
            }
        }
        EXPECT_EQ(readFile(QStringLiteral("%1.EDF").arg(QLatin1String(c.editor))), before);
        BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
    }
}

// With no printer installed, every Print says so and writes the pages to the
// PDF file the user names.
TEST_F(PrintSystem, WithoutPrinterThePagesGoToAPdfFile)
{
    ASSERT_TRUE(cups().removeQueue(kQueue));
    const struct {
        const char *sample, *editor;
        int pages;
    } cases[] = {{"ORV101.EDF", "AEdit_PLU", 2}, {"ORVK203.EDF", "AEdit_TouchREG", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.editor);
        orvik::TMainForm *f = openSample(c.sample, QStringLiteral("%1.EDF").arg(QLatin1String(c.editor)));
        ASSERT_NE(f, nullptr);
        ASSERT_NE(openFromMenu(*f, c.editor), nullptr);
        const QString pdf = path(QStringLiteral("%1-pages").arg(QLatin1String(c.editor)));
        QStringList texts;
        bool named = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal); box && box->isVisible()) {
                texts << box->text();
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            } else if (auto *dialog = qobject_cast<QPrintDialog *>(modal); dialog && dialog->isVisible()) {
                texts << QStringLiteral("(the print dialog)");
                dialog->reject();
            } else if (auto *files = qobject_cast<QFileDialog *>(modal); files && files->isVisible()) {
                auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                if (QWidget *popup = QApplication::activePopupWidget()) {   // the name completer's list
                    QTest::keyClick(popup, Qt::Key_Escape);
                } else if (!named) {
                    named = true;
                    name->setFocus();
                    QTest::keyClicks(name, pdf);
                } else if (QAbstractButton *save = files->findChild<QDialogButtonBox *>()->buttons().front();
                           save->isEnabled()) {
                    QTest::mouseClick(save, Qt::LeftButton);
                } else {
                    // The dialog still reads the folder: the name typed again once it knows it.
                    QTest::keyClick(name, Qt::Key_Backspace);
                    QTest::keyClicks(name, pdf.right(1));
                }
            }
        });
        timer.start();
        f->action("APrint_Print")->trigger();
        timer.stop();
        EXPECT_EQ(texts, QStringList{QStringLiteral("No printers are installed. The pages are written to a PDF file.")});
        EXPECT_TRUE(named);
        // The name without an ending gets ".pdf".
        ASSERT_TRUE(QFileInfo::exists(pdf + QStringLiteral(".pdf")));
        EXPECT_EQ(readPdf(pdf + QStringLiteral(".pdf")).count, c.pages);
        BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
    }
}

// Clicks the close button in the title bar of an MDI window, as the user does.
void clickCloseButton(QMdiSubWindow *sub)
{
    ASSERT_FALSE(sub->isMaximized());
    QStyleOptionTitleBar opt;
    opt.initFrom(sub);
    opt.subControls = QStyle::SC_All;
    opt.titleBarFlags = sub->windowFlags();
    opt.titleBarState = int(sub->windowState());
    const int border = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub);
    opt.rect = QRect(border, border, sub->width() - 2 * border, height);
    const QRect button = sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarCloseButton, sub);
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseMove(sub, button.center());   // the window marks the button it is over
    QTest::mouseClick(sub, Qt::LeftButton, {}, button.center());
}

// A grid print of thousands of pages: the status bar counts the pages while the
// window keeps painting; the printed window's close button does nothing; Esc stops the
// print and the print system is left with no job and no output.
TEST_F(PrintSystem, ALongGridPrintShowsItsProgressStopsOnEscAndKeepsItsWindowOpen)
{
    orvik::TMainForm *f = openGenerated(100000);
    ASSERT_NE(f, nullptr);
    // A main window of a laptop's screen, whose workspace holds the PLU window
    // whole, title bar buttons included.
    f->resize(1024, 740);
    QApplication::processEvents();
    job::EditorBase *editor = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(editor, nullptr);
    QWidget *grid = editor->DataGrid();
    ASSERT_NE(grid, nullptr);
    // The queue holds what it gets, so a job that reached it can be seen.
    ASSERT_TRUE(cups().enable(kQueue, false));

    // Paints of the status bar's panel while the pages are drawn.
    struct PaintCount : QObject {
        orvik::TMainForm *form = nullptr;
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && form->Printing())
                ++paints;
            return false;
        }
    } painted;
    painted.form = f;
    f->statusPanel(2)->installEventFilter(&painted);

    QStringList progress;
    int shownAtClose = -1;
    bool escSent = false;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!f->Printing())
            return;
        const QString text = f->statusPanel(2)->text();
        if (progress.isEmpty() || progress.last() != text)
            progress << text;
        if (progress.size() == 3 && shownAtClose < 0) {
            shownAtClose = f->statusProgressBar()->value();
            clickCloseButton(qobject_cast<QMdiSubWindow *>(editor->parentWidget()));
        } else if (progress.size() == 6 && !escSent) {
            escSent = true;
            QTest::keyClick(grid, Qt::Key_Escape);
        }
    });
    user.start();
    NoBoxes boxes;
    ASSERT_TRUE(printFromMenu(*f));
    user.stop();
    f->statusPanel(2)->removeEventFilter(&painted);

    const int pages = f->gridPrint()->PageCount();
    EXPECT_GT(pages, 2000);
    ASSERT_GE(progress.size(), 6) << progress.join(QLatin1Char('|')).toStdString();
    static const QRegularExpression form(QStringLiteral("^Printing page (\\d+) of (\\d+)\\. Esc stops the printing\\.$"));
    int last = 0;
    for (const QString &text : progress) {
        const QRegularExpressionMatch m = form.match(text);
        ASSERT_TRUE(m.hasMatch()) << text.toStdString();
        EXPECT_GT(m.captured(1).toInt(), last) << "the page count goes up";
        EXPECT_EQ(m.captured(2).toInt(), pages);
        last = m.captured(1).toInt();
    }
    EXPECT_LT(last, pages / 2) << "Esc stopped the print";
    EXPECT_GT(shownAtClose, 0) << "the status bar's progress bar counts the pages";
    EXPECT_GT(painted.paints, 0) << "the window was painted while printing";
    EXPECT_TRUE(escSent);
    EXPECT_EQ(f->statusPanel(2)->text(), QStringLiteral("The printing was stopped."));
    EXPECT_EQ(f->statusProgressBar()->value(), 0);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();

    // The window stayed open through the click; the print system got no job to keep.
    ASSERT_EQ(f->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(f->mdiArea()->subWindowList().front()->widget(), editor);
    EXPECT_TRUE(cups().jobs().isEmpty()) << cups().jobs().toStdString();
    ASSERT_TRUE(cups().enable(kQueue, true));
    EXPECT_TRUE(cups().waitForOutput(kQueue).isEmpty()) << "nothing of the stopped print is printed";

    // The next key the user presses takes the message away.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(f->statusPanel(2)->text(), QString());

    // Once the print is over, the same click closes the window.
    clickCloseButton(qobject_cast<QMdiSubWindow *>(editor->parentWidget()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f->mdiArea()->subWindowList().isEmpty(); }, 5000));
}

}  // namespace
}  // namespace apptest
