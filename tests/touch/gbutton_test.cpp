// Graphic-button images without a window: cell placement and grid shape,
// the picture checks, the lines a save appends and the replaced pictures
// kept safe until saved or dropped.
#include "editors/touch/core/gbutton.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace touch;

namespace {

// A BMP header of w x h at bits per pixel, followed by pad bytes of pixels.
// A complete bitmap: headers, palette and pixel rows.
std::string bmp(int w, int h, int bits)
{
    auto put = [](std::string &b, unsigned v, int n) {
        for (int i = 0; i < n; ++i)
            b += char(i < 4 ? (v >> (8 * i)) & 0xFF : 0);
    };
    const unsigned stride = unsigned(((std::max(w, 0) * bits) + 31) / 32) * 4;
    const unsigned palette = bits <= 8 ? (4u << bits) : 0;
    const unsigned pixels = stride * unsigned(std::max(h, 0));
    std::string b = "BM";
    put(b, 54 + palette + pixels, 4);
    put(b, 0, 4);
    put(b, 54 + palette, 4);
    put(b, 40, 4);
    put(b, unsigned(w), 4);
    put(b, unsigned(h), 4);
    put(b, 1, 2);
    put(b, unsigned(bits), 2);
    put(b, 0, 4);
    put(b, pixels, 4);
    put(b, 0, 16);
    b += std::string(palette + pixels, char(bits));
    return b;
}

std::string readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
}

void writeAll(const QString &path, const std::string &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), qint64(bytes.size()));
}

} // namespace

TEST(GButtonCore, GridShapeAndPlacement)
{
    EXPECT_EQ(ImageGridRows(363, 9), 41);
    EXPECT_EQ(ImageGridRows(363, 11), 34);   // the last row holds image 363 alone
    EXPECT_EQ(363 % 11, 0);
    EXPECT_EQ(ImageGridRows(0, 7), 1);       // only "No Link"
    EXPECT_EQ(ImageGridColumns(9 * 112 + 50, 104), 9);
    EXPECT_EQ(ImageGridColumns(10, 104), 1);

    // A 40 x 20 picture in a 64 x 33 slot, cell 72 x 41 at (144, 82).
    EXPECT_EQ(PlacePicture(144, 82, 72, 41, 40, 20, 64, 33, "01"), (PicturePos{144 + 16, 82 + 10}));
    EXPECT_EQ(PlacePicture(144, 82, 72, 41, 40, 20, 64, 33, "00"), (PicturePos{144 + 4, 82 + 10}));
    EXPECT_EQ(PlacePicture(144, 82, 72, 41, 40, 20, 64, 33, "x"), (PicturePos{144 + 4, 82 + 10}));
    // Full size (or larger) sits at the inset corner whatever the position.
    EXPECT_EQ(PlacePicture(0, 0, 72, 41, 64, 33, 64, 33, "01"), (PicturePos{4, 4}));
    EXPECT_EQ(PlacePicture(0, 0, 72, 41, 70, 40, 64, 33, "01"), (PicturePos{4, 4}));
    EXPECT_EQ(ImageNoText(7), "0007");
    EXPECT_EQ(ImageNoText(0), "0000");
}

TEST(GButtonCore, PictureChecks)
{
    struct Case {
        std::string bytes;
        BmpCheck want;
    };
    const Case cases[] = {
        {"just some text, not a picture at all", BmpCheck::NotBitmap},
        {"\xFF\xD8\xFF\xE0 JFIF with a .bmp name", BmpCheck::NotBitmap},
        {bmp(65, 33, 8), BmpCheck::BadSize},
        {bmp(64, 34, 8), BmpCheck::BadSize},
        {bmp(64, 33, 24), BmpCheck::NotColor256},
        {std::string("BM\0\0\0\0\0\0\0\0", 10), BmpCheck::NotBitmap},
        {bmp(64, 33, 8).substr(0, 28), BmpCheck::NotBitmap},
        {bmp(64, 33, 8), BmpCheck::Ok},
        {bmp(64, 33, 4), BmpCheck::Ok},
        {bmp(64, 33, 1), BmpCheck::Ok},
        {bmp(40, 20, 8), BmpCheck::Ok},
        {bmp(0, 33, 8), BmpCheck::BadSize},
        {bmp(-5, 33, 8), BmpCheck::BadSize},
        {bmp(64, 0, 8), BmpCheck::BadSize},
        {bmp(64, -33, 8), BmpCheck::BadSize},
        {bmp(64, 33, 8).substr(0, 200), BmpCheck::BadSize},
        {bmp(64, 33, 8).substr(0, 53), BmpCheck::NotBitmap},
        {bmp(64, 33, 8).substr(0, bmp(64, 33, 8).size() - 1), BmpCheck::BadSize},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckBmpHeader(c.bytes, 64, 33), c.want) << c.bytes.substr(0, 12);
    EXPECT_STREQ(BmpCheckMessage(BmpCheck::BadSize), "Invalid file size.");
    EXPECT_STREQ(BmpCheckMessage(BmpCheck::NotColor256), "This file is not 256 color.");
    EXPECT_STREQ(BmpCheckMessage(BmpCheck::NotBitmap), "This file is not Bitmap file.");
}

TEST(GButtonCore, SaveLinesInOrder)
{
    GButtonLinks l;
    l.ImageColors.assign(12, "92");
    l.ImageAligns.assign(12, "00");
    l.Func.Names = {"Cash", "Check", "Void", "Check"};
    l.Func.Images.assign(4, "0000");
    l.FuncCodes = {"1", "2", "4660", "9"};
    l.LookUp.Names = {"a", "b", "c", "d", "e"};
    l.LookUp.Images = {"0001", "0002", "0003", "0004", "0005"};
    l.Plu.Names = {"Tea", "Cake", "Soup"};
    l.Plu.Images = {"0000", "0000", "0000"};
    l.PluCodes = {"00000000000020", "00000000000010", "99"};

    // Changes in an order other than the save's.
    l.LinkLookUp(4, 0);
    l.LinkFunc(2, 300);
    l.TogglePosition(12);
    // The second "Check" row stands for the first.
    l.LinkFunc(l.FuncIndexByName("Check"), 5);
    l.LinkPlu(1, 17);
    l.LinkPlu(0, 3);
    l.LinkPlu(2, 4);   // no 9010 line has code 99
    l.SetImageColor(14, "1C");   // beyond the 5160 lines: position reads "00"
    EXPECT_EQ(l.ImageAlign(13), "00");
    EXPECT_EQ(l.ImageColor(13), "92");

    const std::vector<std::string> edf = {
        "0407:1/KP",
        "9010:R00000000000010\tNCake\tL01/\tG2\tK0A\tg0000",
        "9010:R00000000000020\tNTea\tL00/\tG0\tK00\tg0009",
        "9010:R00000000000010\tNCake again\tg0000",
    };
    size_t at = 0;
    int asked = 0;
    const std::string text = l.ModText([&](std::string_view &line) {
        ++asked;
        if (at >= edf.size())
            return false;
        line = edf[at++];
        return true;
    });
    EXPECT_EQ(text, "5160:12/O92\tB00\tF01\r\n"
                    "5160:14/O1C\tB00\tF00\r\n"
                    "5161:3/C3412\tE2C01\r\n"
                    "5161:2/C0200\tE0500\r\n"
                    "5162:5/C0000\tE0000\r\n"
                    // Image of the line's place among the 9010 lines, in order of first change.
                    "9010:R00000000000010\tNCake\tL01/\tG2\tK0A\tg0017\r\n"
                    "9010:R00000000000020\tNTea\tL00/\tG0\tK00\tg0003\r\n");
    l.ClearChanges();
    EXPECT_FALSE(l.Dirty());
    EXPECT_EQ(l.ModText(nullptr), "");
}

// The images after the model's last 5160 record take no colour or position:
// nothing of them is written, and the reason names the records' range.
TEST(GButtonCore, NoAttributeRecordBeyondTheCount)
{
    GButtonLinks l;
    l.AttrRecords = 50;
    for (int image : {1, 50, 51, 102}) {
        SCOPED_TRACE(image);
        l.SetImageColor(image, "FFE0");
        l.TogglePosition(image);
        EXPECT_EQ(l.HasAttrRecord(image), image <= 50);
        EXPECT_EQ(l.NoAttrReason(image).empty(), image <= 50);
    }
    EXPECT_EQ(l.NoAttrReason(102), "Image 102 takes no colour or position: the model holds them for images 1 to 50.");
    EXPECT_EQ(l.NoAttrReason(0), "");
    EXPECT_EQ(l.ModText(nullptr), "5160:1/OFFE0\tB00\tF01\r\n5160:50/OFFE0\tB00\tF01\r\n");
}

TEST(GButtonCore, ReplacedPicturesKeptSafe)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = QFile::encodeName(dir.path()).toStdString() + "/";
    const QString slot7 = dir.filePath(QStringLiteral("P0007.bmp"));
    const QString slot8 = dir.filePath(QStringLiteral("P0008.bmp"));
    writeAll(slot7, "original");
    writeAll(dir.filePath(QStringLiteral("one.bmp")), "first");
    writeAll(dir.filePath(QStringLiteral("two.bmp")), "second");
    const std::string one = folder + "one.bmp", two = folder + "two.bmp";

    // Two loads into a slot, then a discard: the original comes back.
    SlotPictures p(folder);
    std::string error;
    ASSERT_TRUE(p.Replace("P0007.bmp", one, error)) << error;
    EXPECT_EQ(readAll(slot7), "first");
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("temp/P0007.bmp"))), "original");
    ASSERT_TRUE(p.Replace("P0007.bmp", two, error)) << error;
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("temp/P0007.bmp"))), "original");
    // A slot without a file is remembered as one.
    ASSERT_TRUE(p.Replace("P0008.bmp", one, error)) << error;
    ASSERT_TRUE(p.Restore(error)) << error;
    EXPECT_EQ(readAll(slot7), "original");
    EXPECT_FALSE(QFile::exists(slot8));
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("temp"))).exists());
    EXPECT_FALSE(p.Pending());

    // Saved: both slots listed, the temp folder gone, the new pictures stay.
    ASSERT_TRUE(p.Replace("P0007.bmp", two, error));
    ASSERT_TRUE(p.Replace("P0008.bmp", one, error));
    const std::vector<std::string> sent = p.SentFiles();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], QFile::encodeName(slot7).toStdString());
    EXPECT_EQ(sent[1], QFile::encodeName(slot8).toStdString());
    ASSERT_TRUE(p.Commit(error));
    EXPECT_EQ(readAll(slot7), "second");
    EXPECT_EQ(readAll(slot8), "first");
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("temp"))).exists());

    // The former file cannot be kept (temp is a file): the slot is not replaced.
    writeAll(dir.filePath(QStringLiteral("temp")), "in the way");
    SlotPictures q(folder);
    EXPECT_FALSE(q.Replace("P0007.bmp", one, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readAll(slot7), "second");
    // A chosen file that cannot be read leaves the slot as it was.
    QFile::remove(dir.filePath(QStringLiteral("temp")));
    error.clear();
    EXPECT_FALSE(q.Replace("P0007.bmp", folder + "missing.bmp", error));
    EXPECT_EQ(readAll(slot7), "second");
    EXPECT_TRUE(q.Restore(error)) << error;
    EXPECT_EQ(readAll(slot7), "second");
}
