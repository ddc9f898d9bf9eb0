// The key-image window and the key sheet drawing.
#include "editorsfixture.h"

#include "../common/uiapp.h"

#include "app/core/jobstate.h"
#include "app/job/jobcontroller.h"
#include "editors/keyboard/keyimageform.h"
#include "editors/keyboard/keyprintabort.h"
#include "editors/keyboard/keysheetpainter.h"

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace keyboard;

namespace {

// An editor window that owns a key-image window and records what reaches it.
class TestOwner : public job::EditorBase, public KeyImageClient {
public:
    TestOwner(job::EditorHost &host, job::TActionA *entry)
        : job::EditorBase(host, *job::FindEditorClass("TEditFlatKey"), entry)
    {
    }
    void WriteModData() override {}
    void KeyImgReSize(int w, int h) override { sizes.push_back({w, h}); }
    void KeyImageMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, QPoint at) override { downs.push_back(at); }
    void KeyImageMouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, QPoint at) override { moves.push_back(at); }
    void KeyImageMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, QPoint at) override { ups.push_back(at); }
    void PaintKeyImage(QPainter &p, const QRect &exposed) override
    {
        // The counter lets a test compare its value before and after a grab, which shows that the
        // window asked the owner to paint.
        ++paints;
        // The colour is the owner's own, so a green pixel in a grab can be traced back to this
        // call.
        p.fillRect(exposed, Qt::green);
    }
    job::EditorBase *KeyImageEditor() override { return this; }

    std::vector<QSize> sizes;
    std::vector<QPoint> downs, moves, ups;
    int paints = 0;
};

class KeyImageWindow : public edtest::EditorsFixture {
protected:
    void SetUp() override
    {
        EditorsFixture::SetUp();
        openJob(250, {{213, 1150}, {{1220, "2"}}});
    }
};

TEST_F(KeyImageWindow, EachWindowServesOnlyItsOwner)
{
    job::TActionA *entry = this->entry(QStringLiteral("AEdit_FlatKey"));
    ASSERT_NE(entry, nullptr);
    // Both owners share the host and the opening action, so the windows differ in the owner passed
    // to Create, and an event that lands in the wrong vectors shows a mix-up between them.
    TestOwner one(*jobs_, entry), two(*jobs_, entry);
    TEditKeyImageForm *w1 = TEditKeyImageForm::Create(*jobs_, one, entry, entry->EdfName, QStringLiteral("Keyboard Layout"));
    TEditKeyImageForm *w2 = TEditKeyImageForm::Create(*jobs_, two, entry, entry->EdfName, QStringLiteral("Touch Screen Layout"));
    ASSERT_TRUE(w1 && w2);
    EXPECT_EQ(w1->clientSize(), QSize(500, 437));
    EXPECT_EQ(w1->EdfFile(), entry->EdfName);

    // Nothing is forwarded before the owner's set-up has ended.
    QTest::mouseClick(w1->KeyCav(), Qt::LeftButton, {}, QPoint(5, 5));
    // This size differs from the 500 x 437 the window starts with and from the 320 x 240 set
    // later, so each setClientSize is a real change of size.
    w1->setClientSize(QSize(300, 200));
    EXPECT_TRUE(one.downs.empty() && one.sizes.empty());

    w1->SetupFinished();
    w2->SetupFinished();
    // The same kind of call that was swallowed above must now arrive, because SetupFinished has
    // opened the way to the owner.
    w1->setClientSize(QSize(320, 240));
    QApplication::processEvents();
    ASSERT_FALSE(one.sizes.empty());
    // The last entry is compared, not the whole list, since several resize events may arrive on
    // the way to the final size.
    EXPECT_EQ(one.sizes.back(), QSize(320, 240));
    EXPECT_TRUE(two.sizes.empty());

    QTest::mousePress(w2->KeyCav(), Qt::LeftButton, {}, QPoint(10, 12));
    QTest::mouseMove(w2->KeyCav(), QPoint(40, 30));
    // Built by hand so that the left button is given as held during the move, which makes it a
    // drag. The changed button is NoButton, since a move is caused by none.
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 50), QPointF(60, 50), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w2->KeyCav(), &move);
    QTest::mouseRelease(w2->KeyCav(), Qt::LeftButton, {}, QPoint(60, 50));
    EXPECT_EQ(two.downs, (std::vector<QPoint>{QPoint(10, 12)}));
    // The number of moves isn't fixed here, because two are sent in different ways; the press and
    // the release must each arrive exactly once, at their own point.
    EXPECT_FALSE(two.moves.empty());
    EXPECT_EQ(two.ups, (std::vector<QPoint>{QPoint(60, 50)}));
    EXPECT_TRUE(one.downs.empty() && one.ups.empty());

    const int before = one.paints;
    // grab() renders the widget at once, without waiting for a paint event, so the counter can be
    // read on the next line.
    const QImage shot = w1->KeyCav()->grab().toImage();
    EXPECT_GT(one.paints, before);
    EXPECT_EQ(shot.pixelColor(3, 3), QColor(Qt::green));

    // A close request minimises; the window stays in the MDI area.
    QMdiSubWindow *sub1 = qobject_cast<QMdiSubWindow *>(w1->parentWidget());
    ASSERT_NE(sub1, nullptr);
    // This goes to the MDI frame around the form, as its close button would, and not to the form
    // itself.
    sub1->close();
    QApplication::processEvents();
    EXPECT_TRUE(area_->subWindowList().contains(sub1));
    EXPECT_TRUE(sub1->isMinimized());

    // Releasing the second window leaves the first working.
    w2->Release();
    QApplication::processEvents();
    // processEvents() doesn't carry out a deleteLater() asked for outside an event loop. Sending
    // the DeferredDelete events by hand makes such a deletion happen now, before the first window
    // is used again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseClick(w1->KeyCav(), Qt::LeftButton, {}, QPoint(7, 8));
    EXPECT_EQ(one.downs.back(), QPoint(7, 8));
    // The owners are locals of this test and the windows call back into them, so each window is
    // released before its owner goes out of scope.
    w1->Release();
}

TEST_F(KeyImageWindow, PlacementKeptInTheJobIni)
{
    job::TActionA *entry = this->entry(QStringLiteral("AEdit_FlatKey"));
    TestOwner one(*jobs_, entry);
    TEditKeyImageForm *w = TEditKeyImageForm::Create(*jobs_, one, entry, entry->EdfName, QStringLiteral("Keyboard Layout"));
    QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    // The place differs from the one a new window gets, and 333 x 222 is below the designed size,
    // so one call tests both the part that is kept and the part that is not.
    sub->setGeometry(30, 40, 333, 222);
    w->Release();
    // Pending deletions are finished first, so the first window is gone before the second one is
    // created for the same owner.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::string ini = readFile(QFile::decodeName(QByteArray::fromStdString(orvik::jobState().EdfIniPath)));
    EXPECT_NE(ini.find("[TEditKeyImageForm]"), std::string::npos);
    // The place is kept; a size below the designed 500 x 437 client is not,
    // so that the sheet never reopens smaller than designed.
    TEditKeyImageForm *again = TEditKeyImageForm::Create(*jobs_, one, entry, entry->EdfName, QStringLiteral("Keyboard Layout"));
    auto *againSub = qobject_cast<QMdiSubWindow *>(again->parentWidget());
    // Geometry of a sub-window includes its frame, so the frame's extent is added to the 500 x 437
    // client before comparing.
    EXPECT_EQ(againSub->geometry(), QRect(QPoint(30, 40), QSize(500, 437) + job::SubWindowFrame(againSub)));
    again->Release();
}

TEST_F(KeyImageWindow, OpenerBringsForwardTheWindowOfItsEditor)
{
    job::TActionA *flat = this->entry(QStringLiteral("AEdit_FlatKey"));
    ASSERT_NE(flat, nullptr);
    // A second action with the same file name: neither file nor form class can then tell the two
    // windows apart, which leaves the editor's own action to decide. The MDI area is its parent
    // and deletes it.
    auto *other = new job::TActionA(area_);
    other->EdfName = flat->EdfName;
    TestOwner a(*jobs_, other), b(*jobs_, flat);
    TEditKeyImageForm *wa = TEditKeyImageForm::Create(*jobs_, a, other, flat->EdfName, QStringLiteral("A"));
    TEditKeyImageForm *wb = TEditKeyImageForm::Create(*jobs_, b, flat, flat->EdfName, QStringLiteral("B"));
    // Window A is brought to the front first. B was created last and might be active already, and
    // the check below would then pass without ShowMDIChild doing anything.
    area_->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(wa->parentWidget()));
    jobs_->ShowMDIChild(flat, QStringLiteral("TEditKeyImageForm"));
    EXPECT_EQ(area_->activeSubWindow(), wb->parentWidget());
    wa->Release();
    wb->Release();
}

TEST(KeySheetScale, CellSizeGapAndSnap)
{
    struct Case {
        int cols, rows;
        bool stroke;
        int cell, gap, size;
    };
    // The cell is the smaller of width / columns and height / rows, rounded down: for 17 x 10, 500
    // / 17 = 29 and 437 / 10 = 43 give 29. The key loses the gap on both sides: 29 - 2 * 1 = 27,
    // and for the single cell 437 - 2 * 25 = 387.
    const Case cases[] = {{19, 11, false, 26, 0, 26}, {17, 10, true, 29, 1, 27}, {40, 20, true, 12, 0, 12},
                          {1, 1, true, 437, 25, 387}};
    for (const Case &c : cases) {
        const SheetScale s = ScaleSheet(500, 437, c.cols, c.rows, c.stroke);
        EXPECT_EQ(s.cellSize, c.cell) << c.cols << "x" << c.rows;
        EXPECT_EQ(s.keyGap, c.gap);
        EXPECT_EQ(s.keySize, c.size);
    }
    const SheetScale flat = ScaleSheet(500, 437, 19, 11, false);
    // Rounding down leaves a rest that no cell uses: 19 * 26 = 494 of the 500 pixels across.
    EXPECT_EQ(QSize(flat.cellSize * 19, flat.cellSize * 11), QSize(494, 286));
    const SheetScale stroke = ScaleSheet(500, 437, 17, 10, true);
    EXPECT_EQ(QSize(stroke.cellSize * 17, stroke.cellSize * 10), QSize(493, 290));
    // An area of no size must give a cell of 0, not a negative or minimal one.
    EXPECT_EQ(ScaleSheet(0, 0, 5, 5, false).cellSize, 0);
    EXPECT_EQ(KeyCodeText(SheetFamily::Classic, 7), "007");
    EXPECT_EQ(KeyCodeText(SheetFamily::Vesh3, 255), "255");
    // The Kelv family writes codes as four hexadecimal digits, the two families above as three
    // decimal ones, so 255 reads "00FF" here and "255" there.
    EXPECT_EQ(KeyCodeText(SheetFamily::Kelv, 7), "0007");
    EXPECT_EQ(KeyCodeText(SheetFamily::Kelv, 255), "00FF");
}

namespace {

QImage paint(const SheetView &view, const KeySheet &sheet, const QRect &selection = QRect())
{
    testing_support::uiApp();   // fonts need the application
    QImage img(view.scale.cellSize * sheet.cols(), view.scale.cellSize * sheet.rows(), QImage::Format_RGB32);
    // Magenta is none of the colours the tests expect, so a pixel the painter left untouched fails
    // the comparison.
    img.fill(Qt::magenta);
    QPainter p(&img);
    PaintSheet(p, view, sheet);
    // The default argument is a null rectangle and paints no mark, which gives the bare picture.
    if (!selection.isNull())
        PaintSelection(p, view, selection);
    return img;
}

KeySheet sampleSheet()
{
    KeySheet sheet(SheetSize{4, 3});
    for (int c = 1; c <= 4; ++c)
        for (int r = 1; r <= 3; ++r) {
            sheet.at(c, r).Shape = ksSingle;
            // The code tells the position, column 1 row 2 being 12, so a key-top callback can pick
            // a cell by its code. Columns and rows count from 1.
            sheet.at(c, r).KeyCode = c * 10 + r;
            sheet.at(c, r).Symbols.fill(0);
        }
    sheet.at(4, 3).Shape = ksNoKey;        // blank
    sheet.at(4, 2).Shape = ksOutside;      // no position
    sheet.at(2, 3).Shape = ksDoubleRight;  // 2 x 1 over column 3
    // Column 3 is covered by the double key that starts in column 2, so the cell holds no key of
    // its own.
    sheet.at(3, 3).Shape = ksNoKey;
    return sheet;
}

} // namespace

TEST(KeySheetDrawing, FramesFacesAndBlanks)
{
    KeySheet sheet = sampleSheet();
    SheetView flat;
    flat.scale = {40, 1, 38};
    const QImage f = paint(flat, sheet);
    EXPECT_EQ(f.pixelColor(0, 0), QColor(Qt::black));          // outline of (1, 1)
    // A cell of 40 pixels covers 0 to 39, so this is the right edge of the first key.
    EXPECT_EQ(f.pixelColor(39, 20), QColor(Qt::black));
    EXPECT_EQ(f.pixelColor(3, 3), QColor(Qt::white));          // face
    // Pixel to cell: 150 / 40 = 3 and 100 / 40 = 2, counted from 0, which is column 4, row 3. One
    // row higher, y = 60 falls in row 2.
    EXPECT_EQ(f.pixelColor(150, 100), kSheetGrey);             // blank cell
    EXPECT_EQ(f.pixelColor(150, 60), kSheetGrey);              // outside position: canvas
    // x = 79 is the last pixel of column 2. A single key would have its black edge there; the
    // double key runs on to x = 119.
    EXPECT_EQ(f.pixelColor(79, 84), QColor(Qt::white));        // the double key spans the cell border
    EXPECT_EQ(f.pixelColor(119, 100), QColor(Qt::black));      // its right edge

    SheetView stroke = flat;
    stroke.stroke = true;
    stroke.scale = ScaleSheet(160, 120, 4, 3, true);            // 40, gap 2
    // The pixel positions below hold for this gap, so a different scale stops the test here.
    ASSERT_EQ(stroke.scale.keyGap, 2);
    const QImage s = paint(stroke, sheet);
    EXPECT_EQ(s.pixelColor(20, 0), QColor(Qt::white));         // rim: white top
    EXPECT_EQ(s.pixelColor(0, 20), QColor(Qt::white));         // and left
    EXPECT_EQ(s.pixelColor(39, 20), QColor(Qt::black));        // black right
    EXPECT_EQ(s.pixelColor(20, 39), QColor(Qt::black));        // and bottom
    EXPECT_EQ(s.pixelColor(5, 5), kSheetSilver);               // silver face

    // Character mode: 255 on a flat sheet is silver.
    sheet.at(1, 1).symbol(3) = kEmptySymbol;
    SheetView chars = flat;
    chars.mode = SheetMode::Character;
    const QImage c = paint(chars, sheet);
    EXPECT_EQ(c.pixelColor(5, 5), kSheetSilver);
    // The neighbour's symbol is 0, not the empty one, and keeps its white face.
    EXPECT_EQ(c.pixelColor(45, 5), QColor(Qt::white));
}

TEST(KeySheetDrawing, KeyTopBandsInTheirColours)
{
    KeySheet sheet = sampleSheet();
    // Key-top lines are numbered 1 to 7, so the arrays have eight places and element 0 stays
    // unused.
    TKeyImgDat1 lines[8];
    const std::uint32_t backs[8] = {0, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x808000};
    for (int i = 1; i <= 7; ++i) {
        lines[i].BackColor = backs[i];
        lines[i].Size = 6;
    }
    TKeyImgDat1 half[8];
    for (int i = 1; i <= 7; ++i) {
        half[i].BackColor = 0x00FF00;
        half[i].Size = 3;   // 21 of 42: the upper half only
    }
    SheetView view;
    view.scale = {42, 0, 42};
    view.mode = SheetMode::KeyTop;
    // The lambda refers to the two local arrays, which outlive the paint call below. It returns
    // null for a code that has no key tops.
    view.keyTops = [&](int code, int line, int) -> const TKeyImgDat1 * {
        if (code == 11)
            return &lines[line];
        if (code == 12)
            return &half[line];
        return nullptr;
    };
    const QImage img = paint(view, sheet);
    // Band i of cell (1, 1) starts at (FH + 1) * 6 * (i - 1) div 42.
    EXPECT_EQ(img.pixelColor(20, 3), QColor(255, 0, 0));       // line 1: 0x0000FF is red
    EXPECT_EQ(img.pixelColor(20, 9), QColor(0, 255, 0));       // line 2
    EXPECT_EQ(img.pixelColor(20, 15), QColor(0, 0, 255));      // line 3
    // Cell (1, 2): green down to the middle, the canvas below.
    EXPECT_EQ(img.pixelColor(20, 42 + 10), QColor(0, 255, 0));
    // The seven lines of 3 add up to 21, so the bands end at half of the 42-pixel cell, and y = 35
    // lies below them.
    EXPECT_EQ(img.pixelColor(20, 42 + 35), kSheetGrey);
    // A code without key tops: a white face.
    EXPECT_EQ(img.pixelColor(60, 20), QColor(Qt::white));
}

TEST(KeySheetDrawing, SelectionMarkLeavesNoTrace)
{
    const KeySheet sheet = sampleSheet();
    SheetView view;
    view.scale = ScaleSheet(160, 120, 4, 3, true);
    view.stroke = true;
    const QImage bare = paint(view, sheet);
    const QImage a = paint(view, sheet, QRect(QPoint(1, 1), QPoint(1, 1)));
    const QImage b = paint(view, sheet, QRect(QPoint(3, 1), QPoint(4, 1)));
    const QRect ra = SelectionRect(view, QRect(QPoint(1, 1), QPoint(1, 1)));
    const QRect rb = SelectionRect(view, QRect(QPoint(3, 1), QPoint(4, 1)));
    int outside = 0, marked = 0;
    for (int y = 0; y < bare.height(); ++y)
        for (int x = 0; x < bare.width(); ++x) {
            const bool inA = ra.contains(x, y), inB = rb.contains(x, y);
            // The two pictures may differ inside either mark and nowhere else; a difference
            // outside both would be a trace left by one of them.
            if (a.pixel(x, y) != b.pixel(x, y) && !inA && !inB)
                ++outside;
            // Counts pixels the mark really changed. Without it the test would also pass if no
            // mark were drawn.
            if (a.pixel(x, y) != bare.pixel(x, y))
                ++marked;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(marked, 0);
    EXPECT_EQ(paint(view, sheet, QRect(QPoint(1, 1), QPoint(1, 1))), a);   // back again: the same picture
    // With cells of 40 and a gap of 2 the face covers 2 to 37, so the mark runs from 1 to 38.
    EXPECT_EQ(ra, QRect(QPoint(1, 1), QPoint(38, 38)));                      // one pixel outside the face
}

namespace {

class AbortCounter : public PrintAbortClient {
public:
    void AbortPrint() override { ++aborts; }
    int aborts = 0;
};

} // namespace

TEST(KeyPrintAbort, AbortAndEscapeEachCallTheOwnerOnce)
{
    testing_support::uiApp();
    AbortCounter owner;
    QWidget main;
    main.show();
    TEditKeyPrintAbort *d = TEditKeyPrintAbort::Show(owner, &main, QStringLiteral("Print"));
    ASSERT_EQ(TEditKeyPrintAbort::Current(), d);
    // The dialog must not block the main window, which is checked again below through isEnabled().
    EXPECT_FALSE(d->isModal());
    EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(d->size(), QSize(273, 80));
    d->findChild<QPushButton *>(QStringLiteral("AbortBtn"))->click();
    EXPECT_EQ(owner.aborts, 1);
    // The same dialog takes the key after the button was clicked, so an abort leaves it open;
    // Release() is what ends it.
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_EQ(owner.aborts, 2);
    EXPECT_TRUE(main.isEnabled());
    TEditKeyPrintAbort::Release();
    EXPECT_EQ(TEditKeyPrintAbort::Current(), nullptr);
}

} // namespace
