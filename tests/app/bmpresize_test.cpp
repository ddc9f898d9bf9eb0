// The BMP resize tool: its numbers, its bitmap writer and the dialog driven with
// scripted file answers and test-made bitmaps.
#include "appfixture.h"

#include "app/dialogs/bmpfileresizeform.h"
#include "app/dialogs/bmpresize.h"
#include "app/helpsystem.h"
#include "common/ui/dialogservice.h"
#include "tests/common/otheruser.h"
#include "tests/common/windowcheck.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QtEndian>

namespace apptest {
namespace {

using common::ui::DialogService;
namespace br = orvik::bmpresize;

// What the header of a bitmap file says.
struct BmpHeader {
    QByteArray magic;
    // The zeros stay when the file cannot be opened or is too short, so a missing file fails the
    // size checks instead of stopping the test.
    int width = 0, height = 0, bits = 0, colours = 0;
    qint64 size = 0;
};

BmpHeader readHeader(const QString &path)
{
    QFile f(path);
    BmpHeader h;
    if (!f.open(QIODevice::ReadOnly))
        return h;
    const QByteArray b = f.readAll();
    // A file header of 14 bytes and an info header of 40 make 54. Below, width and height are read
    // at offsets 18 and 22, bits per pixel at 28 and the palette's colour count at 46, all
    // little-endian whatever the machine.
    if (b.size() < 54)
        return h;
    h.magic = b.left(2);
    h.width = qFromLittleEndian<qint32>(b.constData() + 18);
    h.height = qFromLittleEndian<qint32>(b.constData() + 22);
    h.bits = qFromLittleEndian<quint16>(b.constData() + 28);
    h.colours = qFromLittleEndian<qint32>(b.constData() + 46);
    // The real length of the file, not the length its header states.
    h.size = b.size();
    return h;
}

// A 24-bit bitmap of size with a few bands of colour.
QString makeBitmap(const QString &path, QSize size, int colours = 200)
{
    // The hue grows from left to right and the brightness from top to bottom. With a width of 64
    // and 200 colours, the last column has hue 63 * 200 / 64 = 196.
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, QColor::fromHsv((x * colours / std::max(1, size.width())) % 360, 200, 100 + y % 100));
    EXPECT_TRUE(image.save(path, "BMP"));
    return path;
}

// The label must exist in the dialog, as the result of the search is used without a check.
QString text(QWidget *dlg, const char *name) { return dlg->findChild<QLabel *>(QLatin1String(name))->text(); }

TEST(BmpResize, DisplayFitTargetFitAndSelection)
{
    // The longer side fills the 592-pixel square and the shorter one is centred. For 64 x 33 the
    // height is 592 * 33 / 64 = 305, cut from 305.25, and the offset (592 - 305) / 2 = 143. A 10 x
    // 10 source shows that small pictures are enlarged.
    struct Fit {
        QSize source, display;
        QPoint offset;
    } fits[] = {{{1184, 888}, {592, 444}, {0, 74}},
                {{64, 33}, {592, 305}, {0, 143}},
                {{300, 600}, {296, 592}, {148, 0}},
                {{592, 592}, {592, 592}, {0, 0}},
                {{10, 10}, {592, 592}, {0, 0}}};
    for (const Fit &f : fits) {
        const br::DisplayFit d = br::FitDisplay(f.source);
        EXPECT_EQ(d.size, f.display) << f.source.width() << "x" << f.source.height();
        EXPECT_EQ(d.offset, f.offset) << f.source.width() << "x" << f.source.height();
    }
    // The scales relate the source to the whole square, not to the fitted picture: 1184 / 592 = 2
    // and 888 / 592 = 1.5, whereas the fitted height of 444 would give 2 for both.
    EXPECT_DOUBLE_EQ(br::FitDisplay({1184, 888}).scaleX, 2.0);
    EXPECT_DOUBLE_EQ(br::FitDisplay({1184, 888}).scaleY, 1.5);

    // The shorter side is cut, not rounded: 104 * 33 / 64 = 53.6 gives 53. A tall source is bound
    // by the height instead: 33 * 100 / 200 = 16.5 gives 16.
    EXPECT_EQ(br::FitTarget(64, 33, {104, 55}), QSize(104, 53));
    EXPECT_EQ(br::FitTarget(200, 100, {64, 33}), QSize(64, 32));
    EXPECT_EQ(br::FitTarget(100, 200, {64, 33}), QSize(16, 33));
    EXPECT_EQ(br::FitTarget(128, 66, {64, 33}), QSize(64, 33));

    const QSize display(592, 305);
    // A drag may end above or left of its start, so the corners are sorted. Points beyond the
    // display are pulled to its edge: x = 700 becomes 592 and y = -9 becomes 0.
    EXPECT_EQ(br::OrderSelection({100, 50}, {20, 10}, display), (br::Selection{20, 10, 100, 50}));
    EXPECT_EQ(br::OrderSelection({100, 50}, {700, -9}, display), (br::Selection{100, 0, 592, 50}));

    // Trimming with ratio: the whole display keeps the source's ratio; an empty selection is the whole display.
    const QRect whole(0, 0, 592, 305);
    br::ResizeOutcome r = br::ComputeResize(br::TrimRatio, {64, 33}, {104, 55}, whole, br::Selection::of(whole));
    EXPECT_EQ(r.newSize, QSize(104, 53));
    EXPECT_TRUE(r.trimming);
    // Left and right are both 5, so this selection has no width and counts as empty despite its
    // height.
    r = br::ComputeResize(br::TrimFree, {64, 33}, {104, 55}, whole, br::Selection{5, 5, 5, 40});
    EXPECT_EQ(r.source, whole);
    EXPECT_EQ(r.newSize, QSize(104, 55));
}

TEST(BmpResize, EightBitFileWithAFullPalette)
{
    QTemporaryDir dir;
    // Up to 16 colours the picture repeats shades of red; above that, each pixel gets a colour of
    // its own. The 5000 just picks that second branch: 37 x 11 pixels give 407 colours, more than
    // the 256 a palette holds.
    struct Case {
        int colours;
        const char *why;
    } cases[] = {{2, "two colours"}, {16, "sixteen colours: still 8 bits"}, {5000, "more colours than a palette holds"}};
    for (const Case &c : cases) {
        QImage image(37, 11, QImage::Format_RGB32);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 37; ++x)
                image.setPixel(x, y, c.colours <= 16 ? qRgb(255 * ((x + y) % c.colours) / c.colours, 0, 0)
                                                     : qRgb(x * 7, y * 23, (x * y) % 256));
        const QString file = dir.filePath(QStringLiteral("c%1.bmp").arg(c.colours));
        ASSERT_TRUE(br::WriteBmp8(image, file)) << c.why;
        const BmpHeader h = readHeader(file);
        EXPECT_EQ(h.magic, "BM") << c.why;
        EXPECT_EQ(h.width, 37) << c.why;
        EXPECT_EQ(h.height, 11) << c.why;
        EXPECT_EQ(h.bits, 8) << c.why;
        // The palette is written with all 256 entries even when the picture uses two colours.
        EXPECT_EQ(h.colours, 256) << c.why;
        // The headers take 54 bytes and the palette 256 * 4 = 1024. Each row of 37 one-byte pixels
        // is padded to a multiple of four, 40, so eleven rows take 440 and the file 1518 bytes.
        EXPECT_EQ(h.size, 54 + 1024 + 40 * 11) << c.why;
        // The file reads back with the picture's colours (exactly when there are few).
        const QImage back(file, "BMP");
        ASSERT_FALSE(back.isNull()) << c.why;
        // With more than 256 colours some must be merged, so an exact comparison makes sense for
        // the small cases alone.
        if (c.colours <= 16) {
            EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), image) << c.why;
        }
    }
}

// Holds the dialog over a running main form. The helpers work it as a user would, through its
// buttons, labels and mouse events, with file dialogs answered from the script.
class BmpResizeTool : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        startForm();
        dlg = std::make_unique<orvik::TBMPFileResizeForm>();
        dlg->show();
        // Drops whatever the start of the form and dialog recorded, so that a test counts its own
        // requests.
        DialogService::clearScript();
    }
    void TearDown() override
    {
        // The dialog goes first, while the main form and the program folder it was opened over
        // still exist.
        dlg.reset();
        AppFixture::TearDown();
    }
    void upload(const QString &file)
    {
        // The answer must be queued before the click, because the file dialog asks for it while
        // the click is handled.
        DialogService::queueFileName(file);
        dlg->UploadBtn->click();
    }
    // Points are relative to OImage and may lie outside it, which is how the tests reach the
    // clamping of a selection.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(dlg->OImage, Qt::LeftButton, {}, from);
        QTest::mouseMove(dlg->OImage, to);
        QTest::mouseRelease(dlg->OImage, Qt::LeftButton, {}, to);
    }
    QString newSize() const { return text(dlg.get(), "NWidthLb") + "x" + text(dlg.get(), "NHeightLb"); }
    int messages() const
    {
        int n = 0;
        // Adds one for each message box; requests for file names are in the same list but are not
        // counted.
        for (const auto &r : DialogService::requests())
            n += r.kind == DialogService::Kind::Message;
        return n;
    }
    std::unique_ptr<orvik::TBMPFileResizeForm> dlg;
};

TEST_F(BmpResizeTool, StartStateAndLayout)
{
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Resize BMP File"));
    EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize());
    EXPECT_EQ(dlg->DisplayArea->size(), QSize(592, 592));
    EXPECT_GE(dlg->RightPanel->width(), 239);
    // Model 1 is chosen at the start, which is where the 104 x 55 below comes from. The preview is
    // twice that, 208 x 110.
    EXPECT_EQ(dlg->ModelGroup->checkedId(), 1);
    EXPECT_EQ(dlg->ModeGroup->checkedId(), 0);
    EXPECT_FALSE(dlg->ModeRGBox->isEnabled());
    EXPECT_FALSE(dlg->SaveBtn->isEnabled());
    EXPECT_FALSE(dlg->ClearBtn->isEnabled());
    EXPECT_TRUE(dlg->UploadBtn->isEnabled());
    EXPECT_EQ(newSize(), QStringLiteral("104x55"));
    EXPECT_EQ(dlg->NewImage->size(), QSize(104, 55));
    EXPECT_EQ(dlg->PreImage->size(), QSize(208, 110));
    // Help context 148 with the program's own help file, else 50.
    const QString savedHelp = orvik::HelpSystem::instance().helpFile();
    for (const char *help : {"orvik.chm", "other.chm"}) {
        orvik::HelpSystem::instance().setHelpFile(path(QLatin1String(help)));
        orvik::TBMPFileResizeForm other;
        EXPECT_EQ(other.helpContext(), QLatin1String(help) == QLatin1String("orvik.chm") ? 148 : 50) << help;
    }
    // The help file belongs to the shared HelpSystem, so the former name is put back for the tests
    // that follow.
    orvik::HelpSystem::instance().setHelpFile(savedHelp);
    // Without an image a model change only redraws the frames.
    dlg->ModelGroup->button(0)->click();
    EXPECT_EQ(dlg->NewImage->size(), QSize(64, 58));
    EXPECT_EQ(dlg->PreImage->size(), QSize(128, 116));
}

TEST_F(BmpResizeTool, UploadFitsAndSaveWritesEightBits)
{
    const QString big = makeBitmap(path(QStringLiteral("big.bmp")), {1184, 888});
    upload(big);
    EXPECT_EQ(text(dlg.get(), "OWidthLb"), QStringLiteral("1184"));
    EXPECT_EQ(text(dlg.get(), "OHeightLb"), QStringLiteral("888"));
    // The fitted height is 444, so the image starts (592 - 444) / 2 = 74 pixels down the square
    // display area.
    EXPECT_EQ(dlg->OImage->geometry(), QRect(0, 74, 592, 444));
    EXPECT_TRUE(dlg->unsaved());
    EXPECT_FALSE(dlg->UploadBtn->isEnabled());
    // path() of an empty name already ends in a slash. Cutting it and adding one shows that the
    // stored folder ends in exactly one.
    EXPECT_EQ(ini("OpenDialog", "BMP_Upload"), spath(QString()).substr(0, spath(QString()).size() - 1) + "/");
    dlg->ClearBtn->click();
    EXPECT_FALSE(dlg->imageLoaded());
    EXPECT_TRUE(dlg->UploadBtn->isEnabled());
    EXPECT_TRUE(text(dlg.get(), "OWidthLb").isEmpty());

    QDir(dir_.path()).mkpath(QStringLiteral("out"));
    const QString small = makeBitmap(path(QStringLiteral("small.bmp")), {64, 33});
    upload(small);
    // The display size follows the source alone; the new size still fills model 1's frame of 104 x
    // 55 until a ratio mode is chosen.
    EXPECT_EQ(dlg->displayRect().size(), QSize(592, 305));
    EXPECT_EQ(newSize(), QStringLiteral("104x55"));
    dlg->ModeGroup->button(br::ResizeRatio)->click();
    EXPECT_EQ(newSize(), QStringLiteral("104x53"));
    EXPECT_EQ(dlg->NewImage->size(), QSize(104, 55)) << "the result sits in the model's frame";
    // The name is given without a suffix, and the header is then read from ratio.bmp: saving has
    // to add the suffix itself.
    DialogService::queueFileName(path(QStringLiteral("out/ratio")));
    dlg->SaveBtn->click();
    BmpHeader h = readHeader(path(QStringLiteral("out/ratio.bmp")));
    EXPECT_EQ(h.magic, "BM");
    EXPECT_EQ(QSize(h.width, h.height), QSize(104, 53));
    EXPECT_EQ(h.bits, 8);
    EXPECT_EQ(h.colours, 256);
    EXPECT_FALSE(dlg->unsaved());
    EXPECT_EQ(ini("SaveDialog", "BMP_Save"), spath(QStringLiteral("out")) + "/");
    // The save dialog starts in the stored folder.
    DialogService::queueFileName(path(QStringLiteral("out/free.bmp")));
    dlg->ModelGroup->button(0)->click();
    dlg->ModeGroup->button(br::ResizeFree)->click();
    EXPECT_EQ(newSize(), QStringLiteral("64x58"));
    EXPECT_FALSE(dlg->unsaved()) << "a model change after Save leaves nothing to ask";
    dlg->SaveBtn->click();
    // The last request is the save dialog just answered; its text is the folder it opened in, the
    // one stored by the save before.
    EXPECT_EQ(DialogService::requests().back().text, path(QStringLiteral("out")) + "/");
    h = readHeader(path(QStringLiteral("out/free.bmp")));
    EXPECT_EQ(QSize(h.width, h.height), QSize(64, 58));
    EXPECT_EQ(h.bits, 8);
    // Closing asks nothing now.
    DialogService::clearScript();
    // The script was cleared just before, so a question here would be the one message counted
    // below.
    dlg->CloseBtn->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(messages(), 0);
}

// The size under "New Size" is the size of the file Save writes, for each
// model chosen before the upload or after it, right after the upload and
// after a resize type is chosen.
TEST_F(BmpResizeTool, TheSizeShownIsTheSizeSaved)
{
    QDir(dir_.path()).mkpath(QStringLiteral("out"));
    const QString source = makeBitmap(path(QStringLiteral("source.bmp")), {200, 120});
    // The source has a ratio of 5 to 3, so either side can be the limit. In 64 x 33 the height is:
    // 33 * 200 / 120 = 55 wide. In 64 x 58 the width is: 64 * 120 / 200 = 38.4, cut to 38 high.
    const struct {
        int model;
        bool beforeUpload;
        QSize uploaded;  // the size shown and saved right after the upload
        int mode;        // then this resize type
        QSize resized;
    } cases[] = {
        {2, true, {64, 33}, br::ResizeRatio, {55, 33}},
        {0, true, {64, 58}, br::ResizeRatio, {64, 38}},
        {1, true, {104, 55}, br::ResizeRatio, {91, 55}},
        {0, false, {64, 58}, br::ResizeFree, {64, 58}},
    };
    // A click on a radio button's circle.
    auto choose = [](QAbstractButton *b) {
        // The style is asked where it draws the circle, since its place differs from one style to
        // another.
        QStyleOptionButton o;
        o.initFrom(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &o, b).center());
    };
    int n = 0;
    // Compares three sizes: the expected one, the one on the labels and the one in the saved
    // file's header. Counting n up gives each save a new file, so an old file cannot stand in for
    // a failed save.
    auto shownIsSaved = [&](QSize expected, const std::string &why) {
        const QString shown = newSize();
        EXPECT_EQ(shown, QStringLiteral("%1x%2").arg(expected.width()).arg(expected.height())) << why;
        const QString file = path(QStringLiteral("out/%1.bmp").arg(++n));
        DialogService::queueFileName(file);
        QTest::mouseClick(dlg->SaveBtn, Qt::LeftButton);
        const BmpHeader h = readHeader(file);
        EXPECT_EQ(QStringLiteral("%1x%2").arg(h.width).arg(h.height), shown) << why;
    };
    for (const auto &c : cases) {
        const std::string why = "model " + std::to_string(c.model) + (c.beforeUpload ? " before" : " after") + " the upload";
        // In the first round nothing is loaded and the disabled button ignores the click. Later
        // rounds need it, because Upload is disabled while an image is loaded. They also expect
        // the full frame size right after the upload, so the ratio mode of the round before must
        // not carry over.
        QTest::mouseClick(dlg->ClearBtn, Qt::LeftButton);
        if (c.beforeUpload)
            choose(dlg->ModelGroup->button(c.model));
        upload(source);
        if (!c.beforeUpload)
            choose(dlg->ModelGroup->button(c.model));
        // Shows that the click on the circle really hit, before any size is blamed on the wrong
        // model.
        ASSERT_EQ(dlg->ModelGroup->checkedId(), c.model) << why;
        shownIsSaved(c.uploaded, why);
        choose(dlg->ModeGroup->button(c.mode));
        ASSERT_EQ(dlg->ModeGroup->checkedId(), c.mode) << why;
        shownIsSaved(c.resized, why + ", resize type " + std::to_string(c.mode));
    }
}

TEST_F(BmpResizeTool, TrimmingSelectsWithTheMouse)
{
    upload(makeBitmap(path(QStringLiteral("big.bmp")), {1184, 888}));
    // Model 2 has a frame of 64 x 33. The whole 1184 x 888 source is bound by its height: 33 *
    // 1184 / 888 = 44.
    dlg->ModelGroup->button(2)->click();
    dlg->ModeGroup->button(br::TrimRatio)->click();
    EXPECT_EQ(newSize(), QStringLiteral("44x33")) << "the whole display keeps the source's ratio";
    // The selection is 200 x 100, so now the width is the limit: 64 * 100 / 200 = 32 high.
    drag({100, 50}, {300, 150});
    EXPECT_EQ(dlg->selection(), (br::Selection{100, 50, 300, 150}));
    EXPECT_EQ(newSize(), QStringLiteral("64x32"));
    // Dragged up and to the left; the stored corners are sorted and the source becomes 80 x 40 at
    // (20, 10).
    drag({100, 50}, {20, 10});
    EXPECT_EQ(dlg->selection(), (br::Selection{20, 10, 100, 50}));
    EXPECT_EQ(dlg->sourceRect(), QRect(20, 10, 80, 40));
    // The end is pulled back to the fitted picture, 592 x 444, and not to the 592-pixel square
    // around it.
    drag({100, 50}, {700, 600});
    EXPECT_EQ(dlg->selection(), (br::Selection{100, 50, 592, 444}));
    // A click: the whole display is the source again.
    drag({30, 30}, {30, 30});
    EXPECT_EQ(dlg->sourceRect(), dlg->displayRect());
    EXPECT_EQ(dlg->selection(), br::Selection::of(dlg->displayRect()));
    // Without trimming the mouse selects nothing.
    dlg->ModeGroup->button(br::ResizeFree)->click();
    // The same kind of drag outside a trimming mode must leave the source whole, so the size stays
    // the full frame.
    drag({10, 10}, {200, 200});
    EXPECT_EQ(dlg->sourceRect(), dlg->displayRect());
    EXPECT_EQ(newSize(), QStringLiteral("64x33"));
}

TEST_F(BmpResizeTool, CloseAsksWhileTheResultIsUnsaved)
{
    upload(makeBitmap(path(QStringLiteral("small.bmp")), {64, 33}));
    dlg->ModeGroup->button(br::ResizeRatio)->click();
    // Cancel keeps the dialog and its state, from the button and from the close box.
    for (int route = 0; route < 2; ++route) {
        // Also empties the recorded requests, so each route has to produce exactly one message of
        // its own.
        DialogService::clearScript();
        DialogService::queueButton(QMessageBox::Cancel);
        if (route == 0)
            dlg->CloseBtn->click();
        else
            dlg->close();
        ASSERT_EQ(messages(), 1);
        const auto &ask = DialogService::requests().back();
        EXPECT_EQ(ask.text, QStringLiteral("Image Save ?"));
        EXPECT_EQ(ask.caption, QStringLiteral("Resize BMP File"));
        EXPECT_EQ(ask.icon, QMessageBox::Question);
        EXPECT_EQ(ask.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_TRUE(dlg->unsaved());
        // The ratio result, 104 * 33 / 64 = 53 high, is still shown, so Cancel has not reset the
        // mode or the picture.
        EXPECT_EQ(newSize(), QStringLiteral("104x53"));
    }
    // No closes without writing.
    DialogService::queueButton(QMessageBox::No);
    dlg->CloseBtn->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("*.bmp")}).contains(QStringLiteral("small.bmp")));
    // The uploaded small.bmp is the single bitmap in the folder, so answering No wrote nothing.
    EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral("*.bmp")}).size(), 1);

    // Yes saves and closes, also when the save dialog is cancelled.
    dlg->show();
    // The same dialog object is shown again after closing. Clear comes first because Upload is
    // disabled while an image is loaded.
    dlg->ClearBtn->click();
    upload(makeBitmap(path(QStringLiteral("other.bmp")), {64, 33}));
    ASSERT_TRUE(dlg->unsaved());
    DialogService::queueButton(QMessageBox::Yes);
    // The two answers are of different kinds: the button goes to the question and the file name to
    // the save dialog that follows it.
    DialogService::queueFileName(path(QStringLiteral("kept.bmp")));
    dlg->CloseBtn->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(readHeader(path(QStringLiteral("kept.bmp"))).bits, 8);
}

TEST_F(BmpResizeTool, BadInputLeavesTheToolReady)
{
    writeFile(QStringLiteral("text.bmp"), "just some text\r\n");
    QFile real(makeBitmap(path(QStringLiteral("real.bmp")), {64, 33}));
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    // The broken files are cut or changed copies of this good one, so each differs from a readable
    // bitmap in one known way.
    const QByteArray whole = real.readAll();
    real.close();
    // 40 bytes end inside the headers, which need 54.
    writeFile(QStringLiteral("cut.bmp"), whole.left(40).toStdString());
    // Headers whole but rows missing, and headers claiming 4000 x 4000 over the same few rows.
    writeFile(QStringLiteral("half.bmp"), whole.left(whole.size() / 2).toStdString());
    QByteArray claims = whole;
    // Offsets 18 and 22 are the width and height that readHeader() reads; the pixel data stays
    // that of a 64 x 33 picture.
    qToLittleEndian<qint32>(4000, claims.data() + 18);
    qToLittleEndian<qint32>(4000, claims.data() + 22);
    writeFile(QStringLiteral("claims.bmp"), claims.toStdString());
    // A header size with its top bit set, which the decoder reads as the short
    // header: 16-bit width and height claiming 18234 x 73 over a few bytes.
    writeFile(QStringLiteral("short.bmp"), QByteArray::fromBase64("Qk2WCQAAADAhAP3+///8////OkdJAAEAAQAGAAADABQAAAA=").toStdString());
    for (const char *bad : {"text.bmp", "cut.bmp", "half.bmp", "claims.bmp", "short.bmp"}) {
        DialogService::clearScript();
        upload(path(QLatin1String(bad)));
        // Clearing the script in each round makes the count belong to this file: one message,
        // neither silence nor a second box.
        ASSERT_EQ(messages(), 1) << bad;
        EXPECT_EQ(DialogService::requests().back().text, QStringLiteral("This file is not Bitmap file.")) << bad;
        EXPECT_EQ(DialogService::requests().back().caption, QStringLiteral("Error !")) << bad;
        EXPECT_EQ(DialogService::requests().back().icon, QMessageBox::Critical) << bad;
        EXPECT_FALSE(dlg->imageLoaded()) << bad;
        EXPECT_TRUE(dlg->UploadBtn->isEnabled()) << bad;
    }
    // A good file must still load after five refusals, which shows that none of them left the tool
    // stuck.
    upload(path(QStringLiteral("real.bmp")));
    EXPECT_TRUE(dlg->imageLoaded());

    // A save that cannot be written shows its error and keeps the result unsaved.
    QDir(dir_.path()).mkpath(QStringLiteral("shut"));
    // Read and enter rights without write, so that no new file can be created in this folder.
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("shut")), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                                         QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // Other users need to enter the program folder to reach the one inside it; otherwise the save
    // would fail for a different reason than the one tested.
    QFile::setPermissions(dir_.path(), QFile::Permissions(0x7755));
    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("shut/new.bmp")));
    {
        // File permissions do not stop root, so the save runs as another user. The block ends that
        // before the permissions are changed back, which needs the owner's rights.
        testing_support::AsOtherUser other;
        if (!other.ok())
            GTEST_SKIP() << "no user other than root to save as";
        dlg->SaveBtn->click();
    }
    // Gives the owner full rights again, so that the temporary folder can be removed.
    QFile::setPermissions(path(QStringLiteral("shut")), QFile::Permissions(0x7700));
    EXPECT_EQ(messages(), 1);
    EXPECT_EQ(DialogService::requests().back().icon, QMessageBox::Critical);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("shut/new.bmp"))));
    EXPECT_TRUE(dlg->unsaved());
}

TEST_F(AppFixture, BmpResizeEntryOpensTheToolModally)
{
    orvik::TMainForm &f = startForm();
    EXPECT_TRUE(f.action("AOption_BMP")->isEnabled());
    // Triggering the action blocks until the dialog closes, so the checks run from withDialog()'s
    // timer. The click on Close ends the dialog, and with no image loaded there is nothing to ask.
    withDialog("BMPFileResizeForm", [&] { f.action("AOption_BMP")->trigger(); }, [](QDialog *dlg) {
        EXPECT_TRUE(dlg->isModal());
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Resize BMP File"));
        dlg->findChild<QPushButton *>(QStringLiteral("CloseBtn"))->click();
    });
}

// The tool opened from its menu entry shows every model name and resize type
// whole, each inside its group, and a click on a model shows that model's size.
TEST_F(AppFixture, BmpResizeToolShowsItsModelNamesAndResizeTypesWhole)
{
    orvik::TMainForm &f = startForm();
    withDialog("BMPFileResizeForm", [&] { f.action("AOption_BMP")->trigger(); }, [](QDialog *dlg) {
        // Lets the pending layout and paint events run, so that the sizes measured below are
        // final.
        QTest::qWait(20);
        const QRect inside(QPoint(0, 0), dlg->size());
        for (const char *group : {"ModelSelRGBox", "ModeRGBox"}) {
            SCOPED_TRACE(group);
            auto *box = dlg->findChild<QGroupBox *>(QLatin1String(group));
            ASSERT_NE(box, nullptr);
            // The group may sit inside other panels, so its corner is first mapped to the dialog's
            // coordinates.
            EXPECT_TRUE(inside.contains(QRect(box->mapTo(dlg, QPoint(0, 0)), box->size())));
            const QRect contents = box->contentsRect();
            const QList<QRadioButton *> radios = box->findChildren<QRadioButton *>();
            EXPECT_GE(radios.size(), 3);
            for (QRadioButton *r : radios) {
                SCOPED_TRACE(r->text().toStdString());
                // sizeHint() is what the style needs for circle and caption in the current font; a
                // smaller button would cut its text.
                const QSize needs = r->sizeHint();
                EXPECT_GE(r->width(), needs.width()) << "the caption is cut";
                EXPECT_GE(r->height(), needs.height()) << "squeezed";
                // A button's geometry is relative to its parent, so this comparison holds for
                // buttons placed directly in the group box.
                EXPECT_TRUE(contents.contains(r->geometry()))
                    << r->x() << "," << r->y() << " " << r->width() << "x" << r->height() << " in " << contents.width()
                    << "x" << contents.height();
            }
        }
        const QStringList faults = testing_support::checkWindowControls(dlg, testing_support::Check::Sizes);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        // Each model chosen with the mouse frames its size.
        auto *frame = dlg->findChild<QWidget *>(QStringLiteral("NewImage"));
        ASSERT_NE(frame, nullptr);
        for (int i = 0; i < br::kModelCount; ++i) {
            auto *r = dlg->findChild<QRadioButton *>(QStringLiteral("ModelRBtn%1").arg(i));
            ASSERT_NE(r, nullptr);
            // Eight pixels in from the left at half height falls on the circle, so the click does
            // not depend on the length of the caption.
            QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(8, r->height() / 2));
            EXPECT_TRUE(r->isChecked());
            // The expected size comes from the model table itself, so a model added there is
            // covered without a change here.
            EXPECT_EQ(frame->size(), br::ModelAt(i).size);
        }
        dlg->findChild<QPushButton *>(QStringLiteral("CloseBtn"))->click();
    });
}

} // namespace
} // namespace apptest
