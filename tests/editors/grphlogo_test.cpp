// The graphic logo: the record lines of a picture, the one-bit BMP reader
// and writer, and the logo window on copies of the samples (BMP files in and
// out, the dialog folders, the switch between the upper and lower logo).
#include "editorsfixture.h"

#include "app/core/grphlogo.h"
#include "app/core/jobstate.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"
#include "editors/tables/grphlogoform.h"

#include <QDir>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QImage>
#include <QLabel>

#include <algorithm>

using common::ui::DialogService;
using editors::TEditGrphLogoForm;
using namespace edtest;

namespace {

// A BMP file of our own making: `bits` per pixel, rows bottom-up unless
// topDown, a two-colour palette (index 0 and 1) for one-bit files.
std::string makeBmp(int w, int h, int bits, bool topDown, const std::vector<std::pair<int, int>>& black,
                    unsigned pal0 = 0x000000, unsigned pal1 = 0xFFFFFF)
{
    // Appends the low n bytes of v, least significant byte first, so 62 in four bytes gives 3E 00
    // 00 00. The i < 4 test also keeps the shift below 32 bits, which would be undefined for a
    // 32-bit unsigned.
    auto put = [](std::string& b, unsigned v, int n) {
        for (int i = 0; i < n; ++i)
            b += char(i < 4 ? (v >> (8 * i)) & 0xFF : 0);   // wider fields are zero-filled
    };
    // BMP rows are padded to whole 32-bit words: 288 one-bit pixels give (288 + 31) / 32 = 9
    // words, 36 bytes; 288 pixels of 24 bits give 864 bytes.
    const unsigned stride = unsigned(((w * bits) + 31) / 32) * 4;
    // Only one-bit files get a palette, two entries of four bytes, so their pixels start at 54 + 8
    // = 62 and those of a 24-bit file at 54.
    const unsigned palette = bits == 1 ? 8 : 0;
    const unsigned offset = 54 + palette;
    std::string b = "BM";
    put(b, offset + stride * unsigned(h), 4);
    put(b, 0, 4);
    put(b, offset, 4);
    put(b, 40, 4);
    put(b, unsigned(w), 4);
    // A negative height marks a top-down file; the cast keeps its two's complement, so -144 is
    // stored as 0xFFFFFF70.
    put(b, unsigned(topDown ? -h : h), 4);
    put(b, 1, 2);
    put(b, unsigned(bits), 2);
    put(b, 0, 4);
    put(b, stride * unsigned(h), 4);
    put(b, 0, 16);
    if (bits == 1) {
        put(b, pal0, 4);
        put(b, pal1, 4);
    }
    // The background takes the index that is not black (1 of the usual palette).
    const bool blackIsOne = bits == 1 && pal1 == 0 && pal0 != 0;
    std::vector<std::string> rows(size_t(h), std::string(stride, blackIsOne ? '\0' : char(0xFF)));
    // The coordinates in black count from the top left whatever the file's row order; rows holds
    // the picture top-down until the last loop.
    for (auto [x, y] : black) {
        std::string& row = rows[size_t(y)];
        if (bits == 1) {
            auto c = (unsigned char)row[size_t(x / 8)];
            // Within a BMP byte the leftmost pixel is the highest bit: x = 10 is byte 1, mask
            // 0x20. The logo's record lines go the other way, with the leftmost pixel in bit 0, so
            // a reader has to reverse each byte.
            const auto bit = (unsigned char)(0x80 >> (x % 8));
            c = blackIsOne ? (c | bit) : (c & ~bit);
            row[size_t(x / 8)] = char(c);
        } else {
            // Clears every byte of the pixel: at 24 bits, x = 2 covers bytes 6 to 8. This holds
            // only for depths that are a multiple of 8.
            for (int k = 0; k < bits / 8; ++k)
                row[size_t(x * bits / 8 + k)] = 0;
        }
    }
    // A bottom-up file starts with the last picture row, so i = 0 takes row h - 1; a top-down file
    // takes the rows as they stand.
    for (int i = 0; i < h; ++i)
        b += rows[size_t(topDown ? i : h - 1 - i)];
    return b;
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper: the
// calling test is marked failed but runs on. An existing file is overwritten, so a test can put a
// second picture under the same name.
void writeBytes(const QString& file, const std::string& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), qint64(bytes.size()));
}

}  // namespace

TEST(GrphLogoCodec, RowDataPutsTheLeftmostPixelInBitZero)
{
    struct Case {
        int x;
        const char* first;
    };
    // Pixel x sets bit x % 8 of byte x / 8, written as two hex digits: x = 3 is 1 << 3 = 08, x = 7
    // is 80. A row of 288 pixels has 36 bytes, hence 72 digits.
    for (const Case& c : {Case{0, "01"}, Case{7, "80"}, Case{3, "08"}}) {
        orvik::LogoBitmap bmp(288, 144);
        bmp.setPixel(c.x, 0, true);
        const std::string row = orvik::LogoRowData(bmp, 0);
        ASSERT_EQ(row.size(), 72u);
        EXPECT_EQ(row.substr(0, 2), c.first);
        EXPECT_EQ(row.substr(2), std::string(70, '0'));
        EXPECT_EQ(orvik::LogoRowData(bmp, 1), std::string(72, '0'));
    }
}

TEST(GrphLogoCodec, SizesAndTheStreamOfLines)
{
    struct Size {
        int code, bits, w, h;
    };
    // The second number matters for code 3, which is 256 wide with 1 and 288 wide with 0. Code 7
    // gives the same 288 x 144 as code 1.
    for (const Size& s : {Size{1, 1, 288, 144}, Size{2, 0, 224, 112}, Size{3, 1, 256, 144}, Size{3, 0, 288, 144},
                          Size{7, 1, 288, 144}}) {
        // Both start at 0 for each case, so a size left unset by the call cannot pass on the value
        // of the case before.
        int w = 0, h = 0;
        orvik::GrphLogoSize(s.code, s.bits, w, h);
        EXPECT_EQ(w, s.w) << s.code << "/" << s.bits;
        EXPECT_EQ(h, s.h) << s.code << "/" << s.bits;
    }
    orvik::LogoBitmap small(256, 144);
    small.setPixel(255, 143, true);
    // The bottom right corner: 256 pixels are 32 bytes or 64 digits, and x = 255 is bit 7 of byte
    // 31, the last pair.
    EXPECT_EQ(orvik::LogoRowData(small, 143), std::string(62, '0') + "80");

    // One stream over the lines, whatever their lengths; a pair that is not
    // hexadecimal counts 0, a lone last digit is dropped, pixels past the end
    // are ignored.
    orvik::LogoBitmap bmp(16, 2);
    // The 16 x 2 bitmap takes four bytes. "01" is byte 0 and blackens (0, 0); "zz" is byte 1 and
    // counts 0, the 8 after it is dropped; "02" and "80" are bytes 2 and 3, so (1, 1) and (15, 1);
    // FFFF falls past the end.
    orvik::LogoStreamReader reader(bmp);
    reader.feed("01");
    reader.feed("zz8");
    reader.feed("0280FFFF");
    EXPECT_TRUE(bmp.pixel(0, 0));
    for (int x = 1; x < 16; ++x)
        EXPECT_FALSE(bmp.pixel(x, 0)) << x;
    EXPECT_TRUE(bmp.pixel(1, 1));
    EXPECT_TRUE(bmp.pixel(15, 1));
    // The total also proves that FFFF neither wrapped round to the first row nor blackened other
    // pixels of the second.
    EXPECT_EQ(std::count(bmp.Black.begin(), bmp.Black.end(), 1), 3);
}

TEST(GrphLogoCodec, BmpReaderAndWriter)
{
    orvik::LogoBitmap a, b;
    // Bottom-up and top-down files load alike; a palette with black at index 1 too.
    ASSERT_EQ(orvik::ReadMonoBmp(makeBmp(288, 144, 1, false, {{0, 0}, {287, 143}}), 288, 144, a),
              orvik::BmpReadResult::Ok);
    ASSERT_EQ(orvik::ReadMonoBmp(makeBmp(288, 144, 1, true, {{0, 0}, {287, 143}}), 288, 144, b),
              orvik::BmpReadResult::Ok);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a.pixel(0, 0));
    EXPECT_TRUE(a.pixel(287, 143));
    EXPECT_EQ(std::count(a.Black.begin(), a.Black.end(), 1), 2);
    // With white at index 0 and black at index 1 makeBmp inverts the stored bits, so the picture
    // is the same and the reader must go by the palette colour, not by the bit.
    ASSERT_EQ(orvik::ReadMonoBmp(makeBmp(288, 144, 1, true, {{0, 0}, {287, 143}}, 0xFFFFFF, 0), 288, 144, b),
              orvik::BmpReadResult::Ok);
    EXPECT_EQ(a, b);
    // A palette of two non-black colours has no black pixel at all.
    ASSERT_EQ(orvik::ReadMonoBmp(makeBmp(288, 144, 1, false, {{0, 0}}, 0x010101), 288, 144, b),
              orvik::BmpReadResult::Ok);
    // Pixel (0, 0) has index 0, here colour 010101: nearly black is not enough, only 000000
    // counts.
    EXPECT_EQ(std::count(b.Black.begin(), b.Black.end(), 1), 0);

    // What the writer gives, the reader reads back.
    const std::string written = orvik::WriteMonoBmp(a);
    // 62 bytes of headers and palette, then 144 rows of 36 bytes: 5246 in all.
    EXPECT_EQ(written.size(), 62u + 36u * 144u);
    ASSERT_EQ(orvik::ReadMonoBmp(written, 288, 144, b), orvik::BmpReadResult::Ok);
    EXPECT_EQ(a, b);

    struct Bad {
        const char* what;
        std::string bytes;
        orvik::BmpReadResult result;
    };
    // A complete BMP of the wrong depth or size is told apart from bytes that are no usable BMP.
    // The file cut to 500 bytes keeps its full header but has 438 of its 5184 pixel bytes, and
    // counts among the latter.
    const Bad bad[] = {
        {"24-bit", makeBmp(288, 144, 24, false, {}), orvik::BmpReadResult::WrongFormat},
        {"224 x 112", makeBmp(224, 112, 1, false, {}), orvik::BmpReadResult::WrongFormat},
        {"text", "just some text, not a picture", orvik::BmpReadResult::NotBitmap},
        {"cut short", makeBmp(288, 144, 1, false, {}).substr(0, 500), orvik::BmpReadResult::NotBitmap},
        {"empty", "", orvik::BmpReadResult::NotBitmap},
    };
    for (const Bad& c : bad)
        EXPECT_EQ(orvik::ReadMonoBmp(c.bytes, 288, 144, b), c.result) << c.what;
}

namespace {

// Each test first adapts the sample's definitions with useLogoSample, then opens a job whose logo
// rows come from withLogo, then opens the window. File dialogs and questions are answered from the
// DialogService queue, so an answer must be queued before the click that needs it.
class GrphLogoTest : public EditorsFixture {
protected:
    // Sample 203 with a 288 x 144 upper and lower logo.
    void useLogoSample(const char* option1215 = "1")
    {
        const std::string o = option1215;
        useSample(203, [o](std::string& l) {
            if (l.rfind("#0411,", 0) == 0)
                l = "#0411,15,0,36,144,T1_1:";
            else if (l.rfind("#0426,", 0) == 0)
                l = "#0426,56,0,36,144,T1_1:";
            else if (l.rfind("%1215,", 0) == 0)
                l = "%1215," + o;
        });
    }
    // Drops every line of the one logo and appends the given rows at the end, numbered from 1;
    // empty rows leave a job without that logo. The other logo's lines are untouched, so calls can
    // be nested to set both. Any code but 411 means 0426.
    static std::vector<std::string> withLogo(std::vector<std::string> lines, int code, const std::vector<std::string>& rows)
    {
        const std::string prefix = (code == 411 ? "0411:" : "0426:");
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) != 0)
                out.push_back(l);
        for (size_t i = 0; i < rows.size(); ++i)
            out.push_back(prefix + std::to_string(i + 1) + "/" + rows[i]);
        return out;
    }
    // Returns null when the window did not open or is of another class; callers must check with
    // ASSERT_NE before using it.
    TEditGrphLogoForm* openLogo()
    {
        auto* f = qobject_cast<TEditGrphLogoForm*>(open(QStringLiteral("AEdit_GrphLogo")));
        EXPECT_NE(f, nullptr);
        return f;
    }
    QString mod() const { return path(QStringLiteral("job.mod")); }
    // Searches the request log from its newest entry back, because the log also holds file
    // dialogs, questions and earlier errors. Empty when no error was shown.
    QString lastError() const
    {
        for (auto it = DialogService::requests().rbegin(); it != DialogService::requests().rend(); ++it)
            if (it->kind == DialogService::Kind::Message && it->icon == QMessageBox::Critical)
                return it->text;
        return {};
    }
    void load(TEditGrphLogoForm* f, const QString& file)
    {
        DialogService::queueFileName(file);
        f->OpnBtnClick();
    }
};

TEST_F(GrphLogoTest, LoadedBitmapIsWrittenRowByRow)
{
    useLogoSample();
    openSampleJob(203, withLogo(sampleLines(203), 411, {}));
    TEditGrphLogoForm* f = openLogo();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->LogoWidth(), 288);
    EXPECT_EQ(f->LogoHeight(), 144);
    EXPECT_EQ(f->LogoKind(), 1);
    EXPECT_FALSE(f->Modified());

    QDir().mkpath(path(QStringLiteral("pics")));
    const QString pic = path(QStringLiteral("pics/dot.bmp"));
    writeBytes(pic, makeBmp(288, 144, 1, false, {{0, 0}}));
    load(f, pic);
    EXPECT_TRUE(f->Modified());
    f->WriteModData();
    // The job holds no logo rows: every row of the loaded bitmap is written.
    const std::vector<std::string> lines = linesOf(mod(), "0411:");
    ASSERT_EQ(lines.size(), 144u);
    EXPECT_EQ(lines[0], "0411:1/01" + std::string(70, '0'));
    EXPECT_EQ(lines[1], "0411:2/" + std::string(72, '0'));
    EXPECT_EQ(lines[143], "0411:144/" + std::string(72, '0'));
    // A second bitmap then writes the rows it changes only.
    writeBytes(pic, makeBmp(288, 144, 1, false, {{0, 1}}));
    load(f, pic);
    f->WriteModData();
    // The .mod file grows with each save: the first 144 lines stay and two follow. Row 1 is
    // written because its dot went, row 2 because the new dot came.
    const std::vector<std::string> again = linesOf(mod(), "0411:");
    ASSERT_EQ(again.size(), 146u);
    EXPECT_EQ(again[144], "0411:1/" + std::string(72, '0'));
    EXPECT_EQ(again[145], "0411:2/01" + std::string(70, '0'));
    EXPECT_EQ(QDir::cleanPath(QString::fromStdString(common::IniRead(
                  "OpenDialog", "Edit_Grph_Logo", "", QString::fromStdString(orvik::jobState().PntPath)))),
              path(QStringLiteral("pics")));
}

TEST_F(GrphLogoTest, RefusedFilesKeepTheShownLogo)
{
    useLogoSample();
    std::vector<std::string> rows(144, std::string(72, '0'));
    // 80 is bit 7 of the first byte, so the job's logo starts with one black pixel at x = 7.
    rows[0] = "80" + std::string(70, '0');
    openSampleJob(203, withLogo(sampleLines(203), 411, rows));
    TEditGrphLogoForm* f = openLogo();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->LineCount(), 144);
    ASSERT_TRUE(f->Logo().pixel(7, 0));
    const orvik::LogoBitmap before = f->Logo();
    const QString pnt = QString::fromStdString(orvik::jobState().PntPath);

    struct Case {
        const char* file;
        std::string bytes;
        QString message;
        bool folderStored;
    };
    const QString sizeText = QStringLiteral("This BMP file is not \"Monochrome\" & [288 x 144] Size.");
    // The last column tells whether the folder is remembered despite the refusal: it is for a real
    // BMP of the wrong kind, not for a file that is no bitmap.
    const Case cases[] = {
        {"deep.bmp", makeBmp(288, 144, 24, false, {}), sizeText, true},
        {"small.bmp", makeBmp(224, 112, 1, false, {}), sizeText, true},
        {"notes.bmp", "this is a text file", QStringLiteral("notes.bmp is not a valid bitmap file."), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Without this, the folder stored by one case would still be there for the next, and
        // notes.bmp would seem to have stored its own.
        common::IniEraseSection("OpenDialog", pnt);
        const QString dir = path(QStringLiteral("in_%1").arg(QString::fromLatin1(c.file)));
        QDir().mkpath(dir);
        writeBytes(dir + QLatin1Char('/') + QLatin1String(c.file), c.bytes);
        // Messages add up over the loop, so each case checks for one more than before instead of a
        // fixed number.
        const int errors = errorBoxes();
        load(f, dir + QLatin1Char('/') + QLatin1String(c.file));
        EXPECT_EQ(errorBoxes(), errors + 1);
        EXPECT_EQ(lastError(), c.message);
        EXPECT_EQ(f->Logo(), before);
        EXPECT_FALSE(f->Modified());
        const std::string stored = common::IniRead("OpenDialog", "Edit_Grph_Logo", "", pnt);
        EXPECT_EQ(!stored.empty(), c.folderStored) << stored;
    }
}

TEST_F(GrphLogoTest, SavedBitmapReloadsToTheSameLines)
{
    useLogoSample();
    std::vector<std::string> rows(144, std::string(72, '0'));
    // C3 and A5 read the same in either bit order; the 01 at the start is what reveals a byte
    // mirrored on only one of the two ways. Different data in rows 0 and 77 reveals a picture
    // turned upside down.
    rows[0] = "01" + std::string(68, '0') + "C3";
    rows[77] = "A5" + std::string(70, 'F');
    openSampleJob(203, withLogo(sampleLines(203), 411, rows));
    TEditGrphLogoForm* f = openLogo();
    ASSERT_NE(f, nullptr);
    QDir().mkpath(path(QStringLiteral("out")));
    const QString pic = path(QStringLiteral("out/logo.bmp"));
    DialogService::queueFileName(pic);
    f->SavBtnClick();
    EXPECT_FALSE(f->Modified());   // saving a file leaves the job's edits alone
    EXPECT_EQ(QDir::cleanPath(QString::fromStdString(common::IniRead(
                  "SaveDialog", "Edit_Grph_Logo", "", QString::fromStdString(orvik::jobState().PntPath)))),
              path(QStringLiteral("out")));
    load(f, pic);
    // Loading marks the logo as modified even when the picture is the same; the comparison by row
    // comes only with the save.
    EXPECT_TRUE(f->Modified());
    // The bitmap reloads to the job's rows: the window shows them, and the
    // save finds no row changed.
    for (int y = 0; y < 144; ++y)
        EXPECT_EQ(orvik::LogoRowData(f->Logo(), y), rows[size_t(y)]) << y;
    f->WriteModData();
    EXPECT_TRUE(linesOf(mod(), "0411:").empty());
    EXPECT_FALSE(f->Modified());
}

TEST_F(GrphLogoTest, SaveThatCannotReplaceTheFileShowsTheErrorAndKeepsIt)
{
    useLogoSample();
    openSampleJob(203, withLogo(sampleLines(203), 411, {}));
    TEditGrphLogoForm* f = openLogo();
    ASSERT_NE(f, nullptr);
    // A folder where the bitmap should go: the save is refused whole.
    const QString target = path(QStringLiteral("out/logo.bmp"));
    // The subfolder makes the target a directory that is not empty, and shows afterwards that the
    // refused save removed nothing.
    QDir().mkpath(target + QStringLiteral("/keep"));
    const int errors = errorBoxes();
    DialogService::queueFileName(target);
    f->SavBtnClick();
    EXPECT_EQ(errorBoxes(), errors + 1);
    EXPECT_FALSE(lastError().isEmpty());
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/keep")).isDir());
    // The dialog folder is stored only after a successful save.
    EXPECT_TRUE(common::IniRead("SaveDialog", "Edit_Grph_Logo", "",
                                QString::fromStdString(orvik::jobState().PntPath)).empty());
}

TEST_F(GrphLogoTest, LowerLogoOnlyWhenOffered)
{
    useLogoSample("0");
    openSampleJob(203, withLogo(sampleLines(203), 411, {}));
    TEditGrphLogoForm* f = openLogo();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->LowerLogoChoice());
    // isVisibleTo asks whether the box would show once the form does, so the result does not
    // depend on the form being on screen.
    EXPECT_FALSE(child<QWidget>(f, "LogoTypRGBox")->isVisibleTo(f));
}

TEST_F(GrphLogoTest, SwitchingLogosAsksForPendingChanges)
{
    useLogoSample();
    // Each picture has one black pixel in row 0 that names its source: x = 0 the upper logo (01),
    // x = 1 the lower (02), x = 2 the loaded file (04).
    std::vector<std::string> upper(144, std::string(72, '0')), lower(144, std::string(72, '0'));
    upper[0] = "01" + std::string(70, '0');
    lower[0] = "02" + std::string(70, '0');
    openSampleJob(203, withLogo(withLogo(sampleLines(203), 411, upper), 426, lower));
    const QString pic = path(QStringLiteral("dot.bmp"));
    writeBytes(pic, makeBmp(288, 144, 1, false, {{2, 0}}));   // first byte 04

    struct Case {
        QMessageBox::StandardButton answer;
        int shownIndex;          // the logo shown after the answer
        const char* written;     // the first line written on the switch, "" none
    };
    const Case cases[] = {
        {QMessageBox::Yes, 1, "0411:1/04"},
        {QMessageBox::No, 1, ""},
        {QMessageBox::Cancel, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        // Lines saved by the case before would otherwise be counted in this one.
        QFile::remove(mod());
        TEditGrphLogoForm* f = openLogo();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->LowerLogoChoice());
        EXPECT_TRUE(f->Logo().pixel(0, 0));
        // Without changes the switch asks nothing.
        const int asked = questions();
        f->LogoTypRGBoxClick(1);
        EXPECT_EQ(questions(), asked);
        EXPECT_TRUE(f->Logo().pixel(1, 0));
        f->LogoTypRGBoxClick(0);
        EXPECT_TRUE(f->Logo().pixel(0, 0));

        load(f, pic);
        DialogService::queueButton(c.answer);
        f->LogoTypRGBoxClick(1);
        EXPECT_EQ(questions(), asked + 1);
        // The prefix "04" matches the lines of both logos, so a row saved under the wrong one
        // would be noticed too.
        const std::vector<std::string> lines = linesOf(mod(), "04");
        if (*c.written) {
            ASSERT_EQ(lines.size(), 1u);   // the one row the bitmap changed
            EXPECT_EQ(lines[0].substr(0, 9), c.written);
        } else {
            EXPECT_TRUE(lines.empty());
        }
        if (c.shownIndex == 1) {
            EXPECT_FALSE(f->Modified());
            EXPECT_TRUE(f->Logo().pixel(1, 0));    // the lower logo as the job holds it
            EXPECT_FALSE(f->Logo().pixel(2, 0));
            EXPECT_TRUE(child<QAbstractButton>(f, "LogoTypRGBox1")->isChecked());
        } else {
            // Cancel must undo the switch completely: the edit stays pending, and the button,
            // already on its way to the lower logo, is back on the upper.
            EXPECT_TRUE(f->Modified());
            EXPECT_TRUE(f->Logo().pixel(2, 0));    // the loaded picture stays
            EXPECT_TRUE(child<QAbstractButton>(f, "LogoTypRGBox0")->isChecked());
            // The change is still pending here, so closing the job asks again; this answer
            // discards it.
            DialogService::queueButton(QMessageBox::No);
        }
        jobs_->AFile_CloseExecute();
        // A fresh job for the next case, since Yes has changed the upper logo of this one.
        openSampleJob(203, withLogo(withLogo(sampleLines(203), 411, upper), 426, lower));
    }
}


// The sample's own upper logo as the window shows it: the picture's first
// row follows the first 0411 line bit by bit (bit 0 leftmost, set = black).
TEST_F(GrphLogoTest, TheSampleLogoAsPainted)
{
    const std::vector<std::string> sample = sampleLines(203);
    std::string first;
    for (const std::string& l : sample)
        if (l.rfind("0411:1/", 0) == 0)
            first = l.substr(7);
    // The loop below cuts 36 pairs of digits from this string; a missing or shorter first line
    // stops the test here.
    ASSERT_EQ(first.size(), 72u);
    openSampleJob(203, sample);
    TEditGrphLogoForm* f = openLogo();
    ASSERT_NE(f, nullptr);
    showLarge(f, 700, 420);
    auto* image = child<QLabel>(f, "Image1");
    ASSERT_NE(image, nullptr);
    const QImage logo = image->pixmap().toImage();
    ASSERT_EQ(logo.width(), 288);
    ASSERT_EQ(logo.height(), 144);
    int black = 0;
    for (int x = 0; x < 288; ++x) {
        // x = 9 reads digits 2 and 3, the second byte, and tests its bit 1.
        const int byte = std::stoi(first.substr(size_t(x / 8) * 2, 2), nullptr, 16);
        const bool set = (byte >> (x % 8)) & 1;
        black += set;
        EXPECT_EQ(logo.pixelColor(x, 0), set ? QColor(Qt::black) : QColor(Qt::white)) << x;
    }
    // Guards against an empty check: if the row had no black pixel, a blank white picture would
    // pass the loop.
    EXPECT_GT(black, 0);
    // A screenshot is written only when this variable names a folder; a normal run leaves no file.
    const QString dir = qEnvironmentVariable("ORVIK_SHOT_DIR");
    if (!dir.isEmpty())
        f->grab().save(QDir(dir).filePath(QStringLiteral("grphlogo-203.png")));
}

}  // namespace
