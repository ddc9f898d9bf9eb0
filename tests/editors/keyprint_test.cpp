// Printing key sheets: where every key lands at a given resolution, the
// bands of a key, and the print run to PDF with its paper check, abort and
// a close while printing.
#include "editors/keyboard/core/keyboardjob.h"

#include "editorsfixture.h"

#include "app/core/jobstate.h"
#include "app/job/jobcontroller.h"
#include "common/ui/dialogservice.h"
#include "common/wait.h"
#include "editors/keyboard/keyform.h"
#include "editors/keyboard/keyprint.h"
#include "editors/keyboard/keyprintabort.h"
#include "editors/keyboard/keysheetpainter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

#include <gtest/gtest.h>

using common::ui::DialogService;
using namespace keyboard;

namespace {

KeySheet singles(int cols, int rows, bool ring)
{
    KeySheet s({cols, rows});
    for (int c = 1; c <= cols; ++c)
        for (int r = 1; r <= rows; ++r)
            s.at(c, r).Shape = ring && (c == 1 || r == 1 || c == cols || r == rows) ? ksOutside : ksSingle;
    return s;
}

} // namespace

TEST(KeyPrintLayout, FlatSheetsFollowTheFormulasAtEachResolution)
{
    struct Case {
        int family, kind, type;
        double x0, y0, pitch, s;
    };
    const Case cases[] = {
        {0, 0, 0, 0.266, 0.04, 0.63, 0.63},    // classic flat Morv60
        {2, 0, 2, 0.266, 0.226, 0.61, 0.571},  // Kelv flat type 2
        {1, 0, 6, 0.17, 0.21, 0.61, 0.609},    // Vesh3 Wend5h
    };
    for (const PrintUnits u : {PrintUnits{600, 300}, PrintUnits{96, 144}}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "family " << c.family << " type " << c.type << " dpi " << u.dpiX);
            const KeySheet sheet = singles(12, 13, false);
            const PrintRoutine r = PrintRoutineFor(c.family, c.kind, c.type, false);
            const auto keys = PrintKeys(sheet, r, u, 100000, 100000);
            ASSERT_EQ(keys.size(), 12u * 13u);
            for (const PrintedKey &k : keys) {
                const int x = u.x(c.x0) + u.x(c.s) + u.x(c.pitch * (k.col - 1));
                const int y = u.y(c.y0) + u.y(c.s) + u.y(c.pitch * (k.row - 1));
                ASSERT_EQ(k.x, x);
                ASSERT_EQ(k.y, y);
                EXPECT_EQ(PrintedKeyRect(sheet, k, r.l, u), QRect(QPoint(x - u.x(c.s), y - u.y(c.s)), QPoint(x, y)));
            }
        }
    }
}

TEST(KeyPrintLayout, StrokeSheetsUnsortedLeaveTheRingAndSortedPackByShape)
{
    const PrintUnits u{300, 200};
    KeySheet sheet = singles(7, 6, true);
    sheet.at(3, 3).Shape = ksDoubleRight;
    sheet.at(4, 3).Shape = ksNoKey;
    const PrintRoutine unsorted = PrintRoutineFor(0, 1, 0, false);
    const auto keys = PrintKeys(sheet, unsorted, u, 100000, 100000);
    ASSERT_EQ(keys.size(), 5u * 4u);
    EXPECT_EQ(keys.front().col, 2);
    EXPECT_EQ(keys.front().x, u.x(0.266) + u.x(0.508));
    EXPECT_EQ(keys.front().y, u.y(0.04) + u.y(0.508));
    // The double key reaches into its neighbour's cell.
    for (const PrintedKey &k : keys)
        if (k.col == 3 && k.row == 3) {
            EXPECT_EQ(PrintedKeyRect(sheet, k, 1.256, u).right(), k.x + u.x(1.256 - 0.508));
        }

    // Packed: the 18 single keys from (10, 10) left to right, then the double key; pages break.
    const PrintRoutine sorted = PrintRoutineFor(0, 1, 0, true);
    const int w = u.x(0.508), h = u.y(0.508);
    const int pageW = 10 + 5 * w + 2, pageH = 10 + 2 * h + 2;  // five keys a row, two rows a page
    const auto packed = PrintKeys(sheet, sorted, u, pageW, pageH);
    ASSERT_EQ(packed.size(), 19u);
    EXPECT_EQ(packed[0].x, 10 + w);
    EXPECT_EQ(packed[0].y, 10 + h);
    EXPECT_EQ(packed[1].x, 10 + 2 * w);
    EXPECT_EQ(packed[4].page, 0);
    EXPECT_EQ(packed[10].page, 1);  // the third row on the next page, from the top
    EXPECT_EQ(packed[10].y, 10 + h);
    const PrintedKey &dbl = packed.back();
    EXPECT_EQ(dbl.col, 3);
    EXPECT_EQ(PrintedKeyRect(sheet, dbl, 1.256, u).width() - 1, u.x(1.256));
}

TEST(KeyPrintLayout, BandsFollowTheSizesAndShapeZeroPrintsNothing)
{
    const PrintUnits u{200, 200};
    QImage img(400, 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    TKeyImgDat1 lines[8];
    lines[1].Size = 21;
    lines[1].BackColor = 0x000000;  // black band over the upper half
    for (int n = 2; n <= 7; ++n)
        lines[n].Size = n == 2 ? 21 : 0;
    KeyPrintLook look;
    look.line = [&](int, int n) { return &lines[n]; };
    TKeyCell cell;
    cell.Shape = ksSingle;
    {
        QPainter p(&img);
        DrawPrintedKey(p, cell, 300, 300, 2, 1.0, 2.0, u, look);
        TKeyCell none;
        none.Shape = ksNoKey;
        DrawPrintedKey(p, none, 100, 100, 2, 0.4, 0.8, u, look);
    }
    // Outer key 200 x 200 from (100, 100) to (300, 300); inner 196 high from y 102.
    EXPECT_EQ(img.pixelColor(200, 150), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(200, 250), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(200, 100), QColor(Qt::black));  // the frame
    EXPECT_EQ(img.pixelColor(20, 20), QColor(Qt::white));    // shape 0: nothing
}

TEST(KeyPrintLayout, PaperChecks)
{
    const PrintUnits u{100, 100};
    // Classic flat type 1 on A4 portrait (8.27 in wide): the width fails.
    EXPECT_EQ(PaperSizeFailures(0, 0, 1, true, 18, 10, 827, 1169, u), std::vector<PaperTest>{PaperTest::Width});
    EXPECT_TRUE(PaperSizeFailures(0, 0, 1, false, 18, 10, 1169, 827, u).empty());
    // A page exactly as large as the threshold passes.
    EXPECT_TRUE(PaperSizeFailures(2, 0, 2, false, 19, 11, 1210, 720, u).empty());
    EXPECT_EQ(PaperSizeFailures(2, 0, 2, false, 19, 11, 1209, 719, u).size(), 2u);
    // Vesh3 type 6 flat has no test.
    EXPECT_TRUE(PaperSizeFailures(1, 0, 6, false, 19, 8, 10, 10, u).empty());
    // Stroke unsorted: (rows - 2) x 0.748 in.
    EXPECT_EQ(PaperSizeFailures(0, 1, 0, false, 11, 12, 2000, 700, u), std::vector<PaperTest>{PaperTest::Height});
}

namespace {

class KeyPrintRun : public edtest::EditorsFixture {
protected:
    void TearDown() override
    {
        TEditKeyForm::PrintWait() = [](unsigned ms) { common::WaitMilliseconds(ms); };
        EditorsFixture::TearDown();
    }
    TEditKeyForm *openFlat()
    {
        openSampleJob(101, sampleLines(101));
        job::TActionA *e = entry(QStringLiteral("AEdit_FlatKey"));
        jobs_->ExecuteEntry(e);
        QApplication::processEvents();
        for (job::EditorBase *w : jobs_->EditorWindows())
            if (auto *k = qobject_cast<TEditKeyForm *>(w))
                return k;
        return nullptr;
    }
};

// Sizes of any stored value (a layout file of another program, a damaged
// one) draw and print inside the key: the band sums cannot overflow.
TEST_F(KeyPrintRun, StoredSizesOfAnyValueStayInsideTheKey)
{
    const std::int32_t extremes[][7] = {
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, 99999, -5, 42},
        {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
    };
    for (const auto &sizes : extremes) {
        TKeyImgDat1 lines[8];
        for (int n = 1; n <= 7; ++n) {
            lines[n].Size = sizes[n - 1];
            lines[n].Text = "W";
            lines[n].BackColor = 0x000000;
            lines[n].Color = 0x0000FF;
        }
        // Printed: a key of 200 x 200 from (100, 100) to (300, 300).
        QImage printed(400, 400, QImage::Format_RGB32);
        printed.fill(Qt::white);
        KeyPrintLook look;
        look.line = [&](int, int n) { return &lines[n]; };
        TKeyCell cell;
        cell.Shape = ksSingle;
        cell.KeyCode = 5;
        {
            QPainter p(&printed);
            DrawPrintedKey(p, cell, 300, 300, 2, 1.0, 2.0, PrintUnits{200, 200}, look);
        }
        // Drawn: one key of a 3 x 3 sheet in key-top mode, the middle cell.
        KeySheet sheet({3, 3});
        sheet.at(2, 2) = cell;
        SheetView view;
        view.mode = SheetMode::KeyTop;
        view.scale = ScaleSheet(300, 300, 3, 3, false);
        view.keyTops = [&](int, int n, int) { return &lines[n]; };
        QImage drawn(300, 300, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter p(&drawn);
            PaintKey(p, view, sheet, 2, 2, true, false);
        }
        const QRect box = KeyBox(2, 2, ksSingle, view.scale.cellSize);
        for (int x = 0; x < 400; x += 7)
            for (int y = 0; y < 400; y += 7) {
                if (!QRect(QPoint(100, 100), QPoint(300, 300)).contains(x, y)) {
                    ASSERT_EQ(printed.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
                }
                if (x < 300 && y < 300 && !box.contains(x, y)) {
                    ASSERT_EQ(drawn.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
                }
            }
    }
}

TEST_F(KeyPrintRun, PaperSizeErrorCancelRetryAndAbort)
{
    TEditKeyForm *w = openFlat();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Job().KeyboardType, 1);
    TEditKeyForm::PrintWait() = [](unsigned) {};
    // Sorted box checked: portrait A4, too narrow for the type-1 sheet.
    w->findChild<QCheckBox *>(QStringLiteral("SrtChBx"))->setEnabled(true);
    w->findChild<QCheckBox *>(QStringLiteral("SrtChBx"))->setChecked(true);
    const QString pdf = path(QStringLiteral("keys.pdf"));
    common::ui::PrintAnswer answer;
    answer.pdfFile = pdf;
    DialogService::queuePrint(answer);
    DialogService::queueButton(QMessageBox::Cancel);
    w->PrintKey();
    ASSERT_FALSE(DialogService::requests().empty());
    EXPECT_EQ(DialogService::requests().back().text, QStringLiteral("Paper Size Error"));
    EXPECT_FALSE(QFile::exists(pdf));
    DialogService::queuePrint(answer);
    DialogService::queueButton(QMessageBox::Retry);
    w->PrintKey();
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_GT(QFile(pdf).size(), 1000);
    EXPECT_EQ(TEditKeyPrintAbort::Current(), nullptr);
    QFile::remove(pdf);

    // Abort pressed in the progress dialog: the run stops, the document is dropped, the dialog goes.
    int keys = 0;
    TEditKeyForm::PrintWait() = [&keys](unsigned ms) {
        if (ms == 1 && ++keys == 5)
            if (TEditKeyPrintAbort *d = TEditKeyPrintAbort::Current())
                d->findChild<QPushButton *>()->click();
    };
    DialogService::queuePrint(answer);
    DialogService::queueButton(QMessageBox::Retry);
    w->PrintKey();
    EXPECT_EQ(keys, 5);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(TEditKeyPrintAbort::Current(), nullptr);
    EXPECT_FALSE(w->Printing());
    EXPECT_TRUE(w->isEnabled());

    // Closing the editor during a print aborts the print first, then closes.
    keys = 0;
    TEditKeyForm::PrintWait() = [&keys, w](unsigned ms) {
        if (ms == 1 && ++keys == 3)
            w->close();
    };
    DialogService::queuePrint(answer);
    DialogService::queueButton(QMessageBox::Retry);
    w->PrintKey();
    QApplication::processEvents();
    EXPECT_EQ(keys, 3);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(jobs_->EditorWindows().empty() || !jobs_->EditorWindows().contains(w));
}

TEST_F(KeyPrintRun, TwoCopiesOnOnePage)
{
    TEditKeyForm *w = openFlat();
    ASSERT_NE(w, nullptr);
    TEditKeyForm::PrintWait() = [](unsigned) {};
    const QString pdf = path(QStringLiteral("copies.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A3));
    printer.setPageOrientation(QPageLayout::Landscape);
    ASSERT_TRUE(w->MakePrintData(printer, 2));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.count("/Type /Page\n"), 1);
    EXPECT_TRUE(DialogService::requests().empty() || DialogService::requests().back().text != QStringLiteral("Paper Size Error"));
}

// The large-register and the second classic family's sheets print on a dark
// plate: a key whose code has no key-top image is white inside its frame,
// as the sheet shows it, not filled with the plate.
TEST_F(KeyPrintRun, KeysWithoutKeyTopsPrintWhiteInsideTheirFrames)
{
    for (int model : {220, 150}) {
        SCOPED_TRACE(model);
        useSample(model);
        openSampleJob(model, sampleLines(model));
        jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_FlatKey")));
        QApplication::processEvents();
        TEditKeyForm *w = nullptr;
        for (job::EditorBase *e : jobs_->EditorWindows())
            if (!w)
                w = qobject_cast<TEditKeyForm *>(e);
        ASSERT_NE(w, nullptr);
        const KeyboardJob &kb = w->Job();
        // The page as File Print draws it, at 100 dots an inch.
        const PrintUnits u{100, 100};
        const PrintRoutine r = PrintRoutineFor(int(kb.familyId()), kb.kind(), kb.KeyboardType, false);
        QImage page(1400, 1000, QImage::Format_RGB32);
        page.fill(Qt::white);
        const KeyPrintLook look = w->PrintLook();
        const std::vector<PrintedKey> keys = PrintKeys(kb.Sheet, r, u, page.width(), page.height());
        {
            QPainter p(&page);
            DrawOutline(p, r.outline, u);
            for (const PrintedKey &k : keys)
                DrawPrintedKey(p, kb.Sheet.at(k.col, k.row), k.x, k.y, 1, k.s, r.l, u, look);
        }
        int bare = 0, dark = 0;
        for (const PrintedKey &k : keys) {
            const QRect key = PrintedKeyRect(kb.Sheet, k, r.l, u);
            if (key.isEmpty() || look.line(kb.Sheet.at(k.col, k.row).KeyCode & 0xFFFF, 1))
                continue;
            ++bare;
            EXPECT_EQ(page.pixelColor(key.center()), QColor(Qt::white)) << k.col << "," << k.row;
            EXPECT_EQ(page.pixelColor(key.left() + 2, key.top() + 2), QColor(Qt::white)) << k.col << "," << k.row;
            EXPECT_EQ(page.pixelColor(key.left(), key.center().y()), QColor(Qt::black)) << k.col << "," << k.row;
            // The plate just outside the key stays as the outline drew it.
            dark += page.pixelColor(key.left() - 1, key.center().y()) != QColor(Qt::white) ? 1 : 0;
        }
        EXPECT_GT(bare, 0);
        EXPECT_GT(dark, 0);
        w->Job().Modified = false;
        w->close();
        QApplication::processEvents();
        jobs_->File_Close();
        QApplication::processEvents();
    }
}

} // namespace
