// The screen colour window on copies of the samples: codes and mirror lines
// in the 8-bit mode, codes and colour patterns in the 16-bit mode, the two
// views and their mock-up, fewer records than items.
#include "editorsfixture.h"

#include "app/core/dispcolor.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"
#include "controls/strcolgrid.h"
#include "editors/tables/dispcolorform.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QCoreApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QLabel>
#include <QTest>

using common::ui::DialogService;
using editors::TEditDispColorForm;
using namespace edtest;

namespace {

class DispColorTest : public EditorsFixture {
protected:
    // A classic sample (8-bit) whose 1001 descriptor has the given layout and
    // record size, with colour item names in "#810" (and "#820" when given).
    void useClassic(const std::string& layout, int recBytes = 1, const std::string& extra820 = {})
    {
        useSample(101, [&](std::string& l) {
            if (l.rfind("#0903,", 0) == 0)
                l += "\r\n#1001,54,0," + std::to_string(recBytes) + ",20," + layout;
        });
        writeNames(101, extra820);
    }
    void writeNames(int model, const std::string& extra820)
    {
        const QString pad = path(QStringLiteral("para/S%1.PAD").arg(model));
        QFile f(pad);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        QByteArray names = "#810\r\n";
        for (int i = 1; i <= 15; ++i)
            names += "Colour " + QByteArray::number(i) + "\r\n";
        names += "#000\r\n";
        if (!extra820.empty())
            names += "#820\r\n" + QByteArray::fromStdString(extra820) + "#000\r\n";
        const int at = text.indexOf("#810\r\n");
        ASSERT_GE(at, 0);
        text.replace(at, text.indexOf("#000\r\n", at) + 6 - at, names);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    static std::vector<std::string> withColours(std::vector<std::string> lines, const std::vector<std::string>& codes)
    {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind("1001:", 0) != 0)
                out.push_back(l);
        for (size_t i = 0; i < codes.size(); ++i)
            out.push_back("1001:" + std::to_string(i + 1) + "/" + codes[i]);
        return out;
    }
    static std::vector<std::string> codes(int n, const std::string& code)
    {
        return std::vector<std::string>(size_t(n), code);
    }
    TEditDispColorForm* openColours()
    {
        auto* f = qobject_cast<TEditDispColorForm*>(open(QStringLiteral("AEdit_DispColor")));
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(errorBoxes(), 0);
        QCoreApplication::processEvents();   // children added to the shown window appear
        return f;
    }
    controls::TStrColGrid* grid(TEditDispColorForm* f) { return child<controls::TStrColGrid>(f, "DataGrid"); }
    QLabel* el(TEditDispColorForm* f, const char* name) { return child<QLabel>(f, name); }
    static QColor textOf(QWidget* w) { return w->palette().color(QPalette::WindowText); }
    void choose(TEditDispColorForm* f, int row, const QColor& c)
    {
        DialogService::queueColor(c);
        f->ChangColor(row);
    }
    QString mod() const { return path(QStringLiteral("job.mod")); }
    QString ini() const { return path(QStringLiteral("job.ini")); }
};

TEST_F(DispColorTest, EightBitCodesAndTheirMirrorIntoTheSystemFlags)
{
    useClassic("H1_2:45");
    std::vector<std::string> c = codes(15, "00");
    c[2] = "7";
    c[3] = "1A3";
    openSampleJob(101, withColours(sampleLines(101), c));
    TEditDispColorForm* f = openColours();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Depth(), common::EcrColorDepth::Bits8);
    controls::TStrColGrid* g = grid(f);
    EXPECT_EQ(g->RowCount(), 8);   // heading and items 1-7
    EXPECT_EQ(g->Cells(0, 1), QStringLiteral("Colour 1"));
    EXPECT_EQ(g->Cells(1, 3), QStringLiteral("07"));
    EXPECT_FALSE(f->Modified());

    choose(f, 1, QColor(100, 150, 200));
    choose(f, 2, Qt::white);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("52"));
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("FF"));
    // The swatch shows the register's colour of the code, not the one chosen.
    EXPECT_EQ(g->GetCellColor(2, 1), QColor(74, 148, 170));
    f->WriteModData();
    const std::vector<std::string> main = linesOf(mod(), "1001:");
    const std::vector<std::string> mirror = linesOf(mod(), "0101:");
    // Only the items changed, and their mirror lines; the untouched items
    // (3 and 4 read as 7 and 1A3) and their mirror lines are not written.
    EXPECT_EQ(main, (std::vector<std::string>{"1001:1/52", "1001:2/FF"}));
    EXPECT_EQ(mirror, (std::vector<std::string>{"0101:45/52", "0101:46/FF"}));
    EXPECT_FALSE(f->Modified());

    // A later change of item 4 writes its line and its mirror only.
    choose(f, 4, Qt::white);
    f->WriteModData();
    EXPECT_EQ(linesOf(mod(), "1001:"), (std::vector<std::string>{"1001:1/52", "1001:2/FF", "1001:4/FF"}));
    EXPECT_EQ(linesOf(mod(), "0101:"), (std::vector<std::string>{"0101:45/52", "0101:46/FF", "0101:48/FF"}));
}

TEST_F(DispColorTest, MirrorOnlyWithANumberAfterTheLayoutColon)
{
    struct Case {
        const char* layout;
        bool mirrored;
    };
    for (const Case& tc : {Case{"H1_2:", false}, Case{"H1_2", false}, Case{"H1_2:0", false}, Case{"H1_2:101", true}}) {
        SCOPED_TRACE(tc.layout);
        useClassic(tc.layout);
        openSampleJob(101, withColours(sampleLines(101), codes(15, "00")));
        TEditDispColorForm* f = openColours();
        ASSERT_NE(f, nullptr);
        choose(f, 1, Qt::white);
        f->WriteModData();
        EXPECT_EQ(linesOf(mod(), "1001:"), std::vector<std::string>{"1001:1/FF"});
        const std::vector<std::string> mirror = linesOf(mod(), "0101:");
        EXPECT_EQ(mirror.empty(), !tc.mirrored);
        if (tc.mirrored) {
            EXPECT_EQ(mirror, std::vector<std::string>{"0101:101/FF"});
        }
        jobs_->AFile_CloseExecute();
        QFile::remove(mod());
    }
}

TEST_F(DispColorTest, MonochromePreviewShowsGreyLevels)
{
    useClassic("H1_2:");
    openSampleJob(101, withColours(sampleLines(101), codes(15, "00")));
    TEditDispColorForm* f = openColours();
    ASSERT_NE(f, nullptr);
    choose(f, 1, QColor(100, 150, 200));   // code 52: RGB(74, 148, 170)
    EXPECT_EQ(textOf(el(f, "TextCl")), QColor(74, 148, 170));
    EXPECT_EQ(textOf(el(f, "TextPrice")), QColor(74, 148, 170));
    f->SetColorRgIndex(1);
    EXPECT_EQ(textOf(el(f, "TextCl")), QColor(128, 128, 128));
    choose(f, 4, Qt::red);                 // code E0: RGB(255, 0, 0), grey 76
    EXPECT_EQ(textOf(el(f, "CrCl")), QColor(76, 76, 76));
    f->SetColorRgIndex(0);
    EXPECT_EQ(textOf(el(f, "CrCl")), QColor(255, 0, 0));
}

TEST_F(DispColorTest, CursorTextTurnsInverseOnItsOwnColour)
{
    useClassic("H1_2:");
    openSampleJob(101, withColours(sampleLines(101), codes(15, "00")));
    TEditDispColorForm* f = openColours();
    ASSERT_NE(f, nullptr);
    choose(f, 7, Qt::white);   // seat line and cursor text
    choose(f, 3, Qt::white);   // cursor bar
    QLabel* cur = el(f, "CurCl");
    EXPECT_EQ(cur->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(textOf(cur), QColor(Qt::black));
    EXPECT_EQ(textOf(el(f, "SheetCl")), QColor(Qt::white));
}

TEST_F(DispColorTest, SixteenBitCodesAndColourPatterns)
{
    useSample(203, [](std::string& l) {
        if (l.rfind("#1001,", 0) == 0)
            l = "#1001,54,0,4,32,H2_4:";
    });
    writeNames(203, {});
    const QString job = openSampleJob(203, withColours(sampleLines(203), codes(16, "0000")));
    TEditDispColorForm* f = openColours();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Depth(), common::EcrColorDepth::Bits16);
    EXPECT_FALSE(child<QWidget>(f, "ColorRg1")->isEnabled());
    // Without a saved pattern the defaults are shown: item 1 blue (ff0000).
    EXPECT_EQ(grid(f)->GetCellColor(2, 1), QColor(0, 0, 255));
    struct Case {
        int row;
        QColor colour;
        const char* code;
        const char* key;
        const char* pattern;
    };
    const Case cases[] = {
        {1, QColor(255, 0, 0), "F800", "TextColor", "0000FF"},
        {2, QColor(0, 255, 0), "07E0", "BackColor", "00FF00"},
        {3, QColor(0, 0, 255), "001F", "CursorColor", "FF0000"},
        {4, QColor(255, 255, 255), "FFFF", "CorrectColor", "FFFFFF"},
        {5, QColor(10, 20, 30), "08A3", "TransColor", "1E140A"},
    };
    for (const Case& c : cases) {
        choose(f, c.row, c.colour);
        EXPECT_EQ(grid(f)->Cells(1, c.row), QString::fromLatin1(c.code));
        EXPECT_EQ(grid(f)->GetCellColor(2, c.row), c.colour);   // the chosen colour itself
    }
    f->WriteModData();
    // The five items changed, in their order; the other eleven not written.
    const std::vector<std::string> lines = linesOf(mod(), "1001:");
    ASSERT_EQ(lines.size(), 5u);
    for (const Case& c : cases) {
        EXPECT_EQ(lines[size_t(c.row - 1)], "1001:" + std::to_string(c.row) + "/" + c.code);
        EXPECT_EQ(common::IniRead("ColorPattern", c.key, "", ini()), c.pattern);
    }
    EXPECT_EQ(common::IniRead("ColorPattern", "PreviousColor", "", ini()), "FFFF00");
    EXPECT_TRUE(linesOf(mod(), "0101:").empty());

    // The pattern is rewritten on a save without changes too, and shown again.
    common::IniWriteString("ColorPattern", "TextColor", "00FF00", ini());
    f->WriteModData();
    EXPECT_EQ(common::IniRead("ColorPattern", "TextColor", "", ini()), "0000FF");
    jobs_->AFile_CloseExecute();
    ASSERT_EQ(jobs_->OpenJob(job), 0);
    f = openColours();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(grid(f)->GetCellColor(2, 1), QColor(255, 0, 0));
    EXPECT_EQ(grid(f)->GetCellColor(2, 5), QColor(10, 20, 30));
}

TEST_F(DispColorTest, TablePlanViewListsItsItemsAndItsLabelsEditThem)
{
    useClassic("H1_2:");
    openSampleJob(101, withColours(sampleLines(101), codes(15, "00")));
    TEditDispColorForm* f = openColours();
    ASSERT_NE(f, nullptr);
    child<QComboBox>(f, "Sel_Text_Color")->setCurrentIndex(1);
    controls::TStrColGrid* g = grid(f);
    ASSERT_EQ(g->RowCount(), 9);
    EXPECT_EQ(g->Cells(0, 1), QStringLiteral("Colour 8"));
    EXPECT_EQ(g->Cells(0, 8), QStringLiteral("Colour 15"));
    QLabel* tp3 = el(f, "TPLabel3");
    EXPECT_TRUE(tp3->isVisibleTo(f));
    EXPECT_EQ(tp3->text(), QStringLiteral("Colour 10"));
    EXPECT_FALSE(el(f, "TextCl")->isVisibleTo(f));
    EXPECT_EQ(el(f, "TotalPanel")->text(), QStringLiteral("--MORE--"));

    DialogService::queueColor(QColor(Qt::white));
    QTest::mouseDClick(tp3, Qt::LeftButton);
    EXPECT_EQ(g->Cells(1, 3), QStringLiteral("FF"));
    EXPECT_EQ(textOf(tp3), QColor(Qt::white));
    f->WriteModData();
    // Item 10 alone; item 3 untouched is not written.
    EXPECT_EQ(linesOf(mod(), "1001:"), std::vector<std::string>{"1001:10/FF"});

    // Back in the register-mode view, a double-click on the cooking line edits item 6.
    child<QComboBox>(f, "Sel_Text_Color")->setCurrentIndex(0);
    DialogService::queueColor(QColor(Qt::white));
    QTest::mouseDClick(el(f, "CookCl"), Qt::LeftButton);
    EXPECT_EQ(g->Cells(1, 6), QStringLiteral("FF"));
}

TEST_F(DispColorTest, FewerRecordsThanItemsAndACancelledDialog)
{
    useClassic("H1_2:");
    openSampleJob(101, withColours(sampleLines(101), codes(10, "1C")));
    TEditDispColorForm* f = openColours();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ListedRows(), 7);
    child<QComboBox>(f, "Sel_Text_Color")->setCurrentIndex(1);
    EXPECT_EQ(f->ListedRows(), 3);   // items 8-10
    // Labels of missing items take the item line's colour; a double-click does nothing.
    EXPECT_EQ(textOf(el(f, "TPLabel5")), textOf(el(f, "TextCl")));
    DialogService::queueColor(std::nullopt);
    f->ChangColor(2);
    EXPECT_TRUE(f->Modified());
    EXPECT_EQ(grid(f)->Cells(1, 2), QStringLiteral("1C"));
    // A cancelled dialog changed no item: the save writes nothing.
    f->WriteModData();
    EXPECT_TRUE(linesOf(mod(), "1001:").empty());
    EXPECT_FALSE(f->Modified());
    // A chosen colour for an item the job holds writes that record alone.
    DialogService::queueColor(QColor(Qt::white));
    f->ChangColor(3);
    f->WriteModData();
    EXPECT_EQ(linesOf(mod(), "1001:"), std::vector<std::string>{"1001:10/FF"});
}

namespace {

// With ORVIK_SHOT_DIR set, the picture is kept there for a look.
void keepShot(const QImage& image, const char* name)
{
    const QString dir = qEnvironmentVariable("ORVIK_SHOT_DIR");
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(QString::fromLatin1(name)));
}


}  // namespace

// The samples' own colours as painted: each swatch of the list shows the
// colour of its code (8-bit sample 150 with its system-flag mirror; the
// 16-bit sample 203 with the pattern defaults), in both views and in
// monochrome.
TEST_F(DispColorTest, TheSamplesAsPainted)
{
    openSampleJob(150, sampleLines(150));
    TEditDispColorForm* f = openColours();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->Depth(), common::EcrColorDepth::Bits8);
    showLarge(f, 960, 600);
    controls::TStrColGrid* g = grid(f);
    ASSERT_GT(f->ListedRows(), 0);
    auto swatchesMatch = [&] {
        const QImage shot = g->grab().toImage();
        for (int row = 1; row <= f->ListedRows(); ++row) {
            const QRect cell = g->CellRect(2, row);
            ASSERT_TRUE(shot.rect().contains(cell.center())) << "row " << row;
            const common::RgbColor c = common::EcrColorToRgb(g->Cells(1, row).toInt(nullptr, 16), common::EcrColorDepth::Bits8);
            EXPECT_EQ(shot.pixelColor(cell.center()), QColor(c.r, c.g, c.b)) << "row " << row << " code "
                                                                             << g->Cells(1, row).toStdString();
        }
    };
    swatchesMatch();
    keepShot(f->grab().toImage(), "dispcolor-8bit-colour.png");
    f->SetColorRgIndex(1);
    QCoreApplication::processEvents();
    // Monochrome: the mock-up turns grey, the list keeps the codes' colours.
    const QColor text = textOf(el(f, "TextCl"));
    EXPECT_TRUE(text.red() == text.green() && text.green() == text.blue());
    swatchesMatch();
    keepShot(f->grab().toImage(), "dispcolor-8bit-mono.png");
    f->SetColorRgIndex(0);
    child<QComboBox>(f, "Sel_Text_Color")->setCurrentIndex(1);
    QCoreApplication::processEvents();
    swatchesMatch();
    keepShot(f->grab().toImage(), "dispcolor-8bit-tableplan.png");
    jobs_->AFile_CloseExecute();

    openSampleJob(203, sampleLines(203), QStringLiteral("large.edf"));
    f = openColours();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->Depth(), common::EcrColorDepth::Bits16);
    showLarge(f, 960, 600);
    const QImage shot = grid(f)->grab().toImage();
    // No pattern saved yet: item 1 shows the default blue.
    EXPECT_EQ(shot.pixelColor(grid(f)->CellRect(2, 1).center()), QColor(0, 0, 255));
    keepShot(f->grab().toImage(), "dispcolor-16bit.png");
    child<QComboBox>(f, "Sel_Text_Color")->setCurrentIndex(1);
    QCoreApplication::processEvents();
    keepShot(f->grab().toImage(), "dispcolor-16bit-tableplan.png");
}

}  // namespace
