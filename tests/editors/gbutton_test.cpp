// The graphic-button image editor and the image picker on a copy of the
// large-register sample with the 64 x 33 image set: links and attributes
// saved as record lines, pictures loaded into slots and restored or listed
// for sending, the PLU filter, and the picker's choice for both callers.
#include "editorsfixture.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"
#include "editors/touch/btnimageform.h"
#include "editors/touch/gbuttonform.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>

using common::ui::DialogService;
using editors::TEditBtnImageForm;
using editors::TEditGraphicButtonForm;
using namespace edtest;

namespace {

std::string bmp(int w, int h, int bits, char fill = 'x')
{
    auto put = [](std::string& b, unsigned v, int n) {
        for (int i = 0; i < n; ++i)
            b += char(i < 4 ? (v >> (8 * i)) & 0xFF : 0);   // wider fields are zero-filled
    };
    const unsigned stride = unsigned(((w * bits) + 31) / 32) * 4;
    const unsigned palette = bits <= 8 ? (4u << bits) : 0;
    std::string b = "BM";
    put(b, 54 + palette + stride * unsigned(h), 4);
    put(b, 0, 4);
    put(b, 54 + palette, 4);
    put(b, 40, 4);
    put(b, unsigned(w), 4);
    put(b, unsigned(h), 4);
    put(b, 1, 2);
    put(b, unsigned(bits), 2);
    put(b, 0, 4);
    put(b, stride * unsigned(h), 4);
    put(b, 0, 16);
    for (unsigned i = 0; i < palette / 4; ++i)
        put(b, i * 0x010101u, 4);
    b += std::string(stride * unsigned(h), fill);
    return b;
}

class GButtonTest : public EditorsFixture {
protected:
    // The sample with the 64 x 33 set (1213 "2"); every 5160 line colour 92,
    // position 00; functions, look-up PLUs and PLU groups of our own.
    QString openJob()
    {
        useSample(203, [](std::string& l) {
            if (l.rfind("%1213,", 0) == 0)
                l = "%1213,2";
        });
        std::vector<std::string> lines;
        int plu = 0;
        for (std::string l : sampleLines(203)) {
            if (l.rfind("5160:", 0) == 0)
                l = l.substr(0, l.find('/') + 1) + "O92\tB00\tF00";
            // The first four function records hold the functions of the rows below.
            for (const auto& [record, code] : {std::pair{"5161:1/", "C0100"}, std::pair{"5161:2/", "C0200"},
                                                std::pair{"5161:3/", "C3412"}, std::pair{"5161:4/", "C0900"}})
                if (l.rfind(record, 0) == 0)
                    l = record + std::string(code) + l.substr(l.find('\t'));
            if (l.rfind("9010:", 0) == 0) {
                // Groups 0, 1, 2, 0, ...; kitchen printers "0A" on the second PLU.
                const std::string g = std::to_string(plu % 3);
                l.replace(l.find("\tL0000/"), 7, "\tL000" + g + "/");
                if (plu == 1)
                    l.replace(l.find("\tK00"), 4, "\tK0A");
                ++plu;
            }
            lines.push_back(l);
        }
        pluCount_ = plu;
        const QString job = openSampleJob(203, lines);
        orvik::DataLists& d = orvik::jobTables().Lists;
        d.GButtonFuncList4.items = {"Cash", "Check", "Void", "Check"};
        d.GButtonFuncList5.items = {"1", "2", "4660", "9"};
        d.GButtonFuncList1.items = {"0000", "0000", "0000", "0000"};
        d.LookUpPluNameList.items = {"----------", "L1", "L2", "L3", "L4", "L5", "L6"};
        d.GButtonFuncList2.items = {"0001", "0002", "0003", "0004", "0005", "0006"};
        folder_ = path(QStringLiteral("Bmp/Graphic Button Image"));
        QDir().mkpath(folder_);
        return job;
    }
    TEditGraphicButtonForm* openEditor()
    {
        auto* w = qobject_cast<TEditGraphicButtonForm*>(open(QStringLiteral("AEdit_GraphicButton")));
        EXPECT_NE(w, nullptr);
        if (w && w->parentWidget()) {
            w->parentWidget()->resize(1100, 700);
            QCoreApplication::processEvents();
        }
        return w;
    }
    void press(TEditGraphicButtonForm* w, int image, Qt::MouseButton b = Qt::LeftButton)
    {
        const int c = w->Columns();
        w->GBtnImgGridMouseDown(b, image % c, image / c);
        w->GBtnImgGridMouseUp(b, image % c, image / c);
    }
    void selectRow(TEditGraphicButtonForm* w, const char* grid, int row)
    {
        child<controls::TStringGridEx>(w, grid)->FocusCell(0, row);
    }
    QString slot(int n) const { return folder_ + QStringLiteral("/Volq_03_bmp%1.bmp").arg(n, 4, 10, QLatin1Char('0')); }
    QString tempSlot(int n) const
    {
        return folder_ + QStringLiteral("/temp/Volq_03_bmp%1.bmp").arg(n, 4, 10, QLatin1Char('0'));
    }
    void write(const QString& file, const std::string& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    std::vector<QString> errorTexts() const
    {
        std::vector<QString> out;
        for (const auto& r : DialogService::requests())
            if (r.kind == DialogService::Kind::Message && r.icon == QMessageBox::Critical) {
                EXPECT_EQ(r.caption, QStringLiteral("Error !"));
                out.push_back(r.text);
            }
        return out;
    }
    QString mod() const { return path(QStringLiteral("job.mod")); }
    QString seb() const { return path(QStringLiteral("job.seb")); }

    QString folder_;
    int pluCount_ = 0;
};

TEST_F(GButtonTest, LinksAndAttributesAreSavedInRecordOrder)
{
    openJob();
    TEditGraphicButtonForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(orvik::jobState().BtnEditorOpen);
    EXPECT_EQ(w->ImageCount, 491);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Graphic Button Form"));
    EXPECT_EQ(w->SelectedImage, 0);
    EXPECT_EQ(w->LinkRow, 0);
    EXPECT_FALSE(w->Modified());

    // Image 12 (no row chosen yet: only the cursor moves), then its position.
    press(w, 12);
    EXPECT_EQ(w->SelectedImage, 12);
    EXPECT_FALSE(w->Modified());
    w->PositionBtnClick();
    // Function row 3 (code 4660) to image 300.
    child<QTabWidget>(w, "ListPageControl")->setCurrentIndex(1);
    EXPECT_EQ(w->LinkRow, 1);
    selectRow(w, "FuncLGrid", 3);
    EXPECT_EQ(w->LinkRow, 3);
    press(w, 300);
    EXPECT_EQ(child<controls::TStringGridEx>(w, "FuncLGrid")->Cells(1, 3), QStringLiteral("0300"));
    // Look-up PLU row 5 to No Link.
    child<QTabWidget>(w, "ListPageControl")->setCurrentIndex(2);
    selectRow(w, "LkLGrid", 5);
    EXPECT_EQ(w->SelectedImage, 5);
    w->NoLinkBtnClick();
    EXPECT_TRUE(w->Modified());
    w->WriteModData();
    EXPECT_EQ(readFile(mod()), "5160:12/O92\tB00\tF01\r\n5161:3/C3412\tE2C01\r\n5162:5/C0000\tE0000\r\n");
    EXPECT_FALSE(w->Modified());
    // The main form's lists follow, so that a window opened later shows the links.
    EXPECT_EQ(orvik::jobTables().Lists.GButtonFuncList1.items[2], "0300");
    EXPECT_EQ(orvik::jobTables().Lists.GButtonFList.items[11], "01");

    // Of two functions named alike a change in either row changes the first.
    child<QTabWidget>(w, "ListPageControl")->setCurrentIndex(1);
    selectRow(w, "FuncLGrid", 4);
    press(w, 7);
    w->WriteModData();
    EXPECT_EQ(linesOf(mod(), "5161:").back(), "5161:2/C0200\tE0700");

    // A press on a blank cell after the last image links nothing.
    const int c = w->Columns();
    const int blank = ((491 / c) + 1) * c - 1;
    ASSERT_GT(blank, 491) << c;
    {
        w->GBtnImgGridMouseDown(Qt::LeftButton, blank % c, blank / c);
        EXPECT_FALSE(w->Modified());
    }
    w->CloseBtnClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(windowCount(), 0);
    EXPECT_FALSE(orvik::jobState().BtnEditorOpen);
}

// The model holds a colour and position record for images 1 to 50 only: an
// image after them is clicked, its controls are off and say why, and the save
// writes no record beyond the count.
TEST_F(GButtonTest, ImagesAfterTheLastRecordTakeNoColourOrPosition)
{
    openJob();
    TEditGraphicButtonForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    auto* grid = child<controls::TStringGridEx>(w, "GBtnImgGrid");
    auto* position = child<QPushButton>(w, "PositionBtn");
    auto click = [&](int image) {
        const int c = w->Columns();
        grid->FocusCell(image % c, image / c);
        QCoreApplication::processEvents();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(image % c, image / c).center());
        EXPECT_EQ(w->SelectedImage, image);
    };
    click(102);
    EXPECT_FALSE(position->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "ColorBtn")->isEnabled());
    EXPECT_EQ(position->toolTip(),
              QStringLiteral("Image 102 takes no colour or position: the model holds them for images 1 to 50."));
    QTest::mouseClick(position, Qt::LeftButton);
    click(50);
    EXPECT_TRUE(position->isEnabled());
    EXPECT_EQ(position->toolTip(), QString());
    QTest::mouseClick(position, Qt::LeftButton);
    w->WriteModData();
    EXPECT_EQ(readFile(mod()), "5160:50/O92\tB00\tF01\r\n");
}

TEST_F(GButtonTest, PluLinksWriteTheLineOfTheirCode)
{
    openJob();
    TEditGraphicButtonForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    selectRow(w, "PLULGrid", 2);
    press(w, 33);
    EXPECT_EQ(child<controls::TStringGridEx>(w, "PLULGrid")->Cells(1, 2), QStringLiteral("0033"));
    w->WriteModData();
    const std::vector<std::string> lines = linesOf(mod(), "9010:");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 20), "9010:R00000000000020");
    EXPECT_EQ(lines[0].substr(lines[0].size() - 6), "\tg0033");
    EXPECT_EQ(orvik::jobTables().Lists.PluGFieldList.items[1], "0033");
}

TEST_F(GButtonTest, PluFilter)
{
    openJob();
    TEditGraphicButtonForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    auto* link = child<controls::TStringGridEx>(w, "LinkPluGrid");
    auto* set = child<QCheckBox>(w, "SetCheckBox");
    set->click();
    EXPECT_TRUE(link->isHidden());   // no radio button checked yet
    EXPECT_TRUE(child<QRadioButton>(w, "PluGRoundBtn")->isEnabled());
    EXPECT_FALSE(child<QComboBox>(w, "PluGroupCb")->isEnabled());

    // "No Linked to Group" (the last entry) lists group 0: PLUs 1, 4, 7, ...
    auto* group = child<QComboBox>(w, "PluGroupCb");
    child<QRadioButton>(w, "PluGRoundBtn")->click();
    EXPECT_TRUE(group->isEnabled());
    group->setCurrentIndex(group->count() - 1);
    EXPECT_FALSE(link->isHidden());
    EXPECT_EQ(link->RowCount() - 1, (pluCount_ + 2) / 3);
    EXPECT_EQ(link->Cells(0, 2), QStringLiteral("PLU 4"));

    // Kitchen printers "0A" (the record's bit order) under printers 5 and 7.
    auto* kp = child<QComboBox>(w, "PluKPCb");
    ASSERT_GE(kp->count(), 8);
    child<QRadioButton>(w, "PluKRoundBtn")->click();
    EXPECT_FALSE(group->isEnabled());
    for (int t = 1; t <= 8 && t < kp->count(); ++t) {
        kp->setCurrentIndex(t - 1);
        const bool listed = link->Cells(0, 1) == QStringLiteral("PLU 2");
        EXPECT_EQ(listed, t == 5 || t == 7) << t;
    }

    // A filter without a match: one empty row; a press only moves the cursor
    // to "No Link", and No Link changes nothing.
    kp->setCurrentIndex(0);
    ASSERT_EQ(link->RowCount(), 2);
    EXPECT_EQ(link->Cells(0, 1), QString());
    link->FocusCell(0, 1);
    EXPECT_EQ(w->LinkRow, 1);
    press(w, 20);
    EXPECT_EQ(w->CurCol, 0);
    EXPECT_EQ(w->CurRow, 0);
    w->NoLinkBtnClick();
    EXPECT_FALSE(w->Modified());

    // A filtered row links the PLU of its name.
    group->setCurrentIndex(0);   // group 1: PLU 2, 5, ...
    child<QRadioButton>(w, "PluGRoundBtn")->click();
    ASSERT_EQ(link->Cells(0, 1), QStringLiteral("PLU 2"));
    link->FocusCell(0, 1);
    press(w, 9);
    EXPECT_EQ(child<controls::TStringGridEx>(w, "PLULGrid")->Cells(1, 2), QStringLiteral("0009"));
    set->click();
    EXPECT_TRUE(link->isHidden());
    DialogService::queueButton(QMessageBox::No);
    w->CloseBtnClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(windowCount(), 0);
    EXPECT_FALSE(QFile::exists(mod()));
}

TEST(GButtonFilter, RowsOfTheSharedPluFilter)
{
    touch::GButtonLinks l;
    l.Plu.Names = {"a", "b", "c", "d", "e"};
    l.PluGroupNos = {"0", "01", "2", "", "00"};
    l.PluCategoryNos = {"0", "1", "0", "x", "3"};
    l.PluKpNos = {"0A", "00", "80", "", "FF"};
    using Rows = std::vector<std::size_t>;
    auto rows = [&](char kind, int target) { return editors::GButtonFilterRows(l, kind, target); };
    // Group: "No Linked to Group" (the last of 4 entries) is group 0.
    EXPECT_EQ(rows('L', touch::FilterTarget('L', 3, 4)), (Rows{0, 4}));
    EXPECT_EQ(rows('L', touch::FilterTarget('L', 0, 4)), (Rows{1}));
    // Category by its index: the first name is category 0.
    EXPECT_EQ(rows('G', touch::FilterTarget('G', 0, 4)), (Rows{0, 2}));
    // Kitchen printers in the record's bit order: "0A" under printers 5 and 7.
    for (int t = 1; t <= 8; ++t) {
        const Rows r = rows('K', t);
        EXPECT_EQ(std::count(r.begin(), r.end(), 0u), (t == 5 || t == 7) ? 1 : 0) << t;
    }
    EXPECT_EQ(rows('K', touch::FilterTarget('K', 8, 9)), (Rows{1}));   // mask 0
    EXPECT_TRUE(rows('L', 7).empty());
    // Values past the last PLU are not listed.
    l.Plu.Names.resize(2);
    EXPECT_EQ(rows('K', 1), (Rows{}));
    EXPECT_EQ(rows('L', 1), (Rows{1}));
}

TEST_F(GButtonTest, PicturesLoadedIntoSlots)
{
    openJob();
    const std::string former = bmp(64, 33, 8, 'f');
    write(slot(7), former);
    write(path(QStringLiteral("x.bmp")), "This is a text file, not a picture.");
    write(path(QStringLiteral("wide.bmp")), bmp(65, 33, 8));
    write(path(QStringLiteral("deep.bmp")), bmp(64, 33, 24));
    write(path(QStringLiteral("short.bmp")), std::string("BM\x10\0\0\0\0\0\0\0", 10));
    const std::string four = bmp(64, 33, 4, 'n');
    write(path(QStringLiteral("four.bmp")), four);
    // A width field of -5, and a picture cut after 200 bytes.
    std::string negative = bmp(64, 33, 8);
    negative.replace(18, 4, std::string("\xFB\xFF\xFF\xFF", 4));
    write(path(QStringLiteral("negative.bmp")), negative);
    write(path(QStringLiteral("cut.bmp")), bmp(64, 33, 8).substr(0, 200));

    TEditGraphicButtonForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    for (const char* f : {"x.bmp", "wide.bmp", "deep.bmp", "short.bmp", "missing.bmp", "negative.bmp", "cut.bmp"}) {
        DialogService::queueFileName(path(QString::fromLatin1(f)));
        press(w, 7, Qt::RightButton);
    }
    EXPECT_EQ(errorTexts(), (std::vector<QString>{QStringLiteral("This file is not Bitmap file."),
                                                  QStringLiteral("Invalid file size."),
                                                  QStringLiteral("This file is not 256 color."),
                                                  QStringLiteral("This file is not Bitmap file."),
                                                  QStringLiteral("File not found"),
                                                  QStringLiteral("Invalid file size."),
                                                  QStringLiteral("Invalid file size.")}));
    EXPECT_FALSE(w->Modified());
    EXPECT_EQ(readFile(slot(7)), former);
    EXPECT_FALSE(w->Busy);

    DialogService::queueFileName(path(QStringLiteral("four.bmp")));
    press(w, 7, Qt::RightButton);
    EXPECT_TRUE(w->Modified());
    EXPECT_EQ(readFile(slot(7)), four);
    EXPECT_EQ(readFile(tempSlot(7)), former);
    // The dialog starts in the folder of the last chosen file next time.
    EXPECT_EQ(orvik::jobState().DialogFolder("OpenDialog", "GraphicBtn_Open"),
              QFile::encodeName(dir_.path()).toStdString() + "/");

    // A second load, then No: the original comes back, no .seb.
    DialogService::queueFileName(path(QStringLiteral("x.bmp")));   // refused: no change
    press(w, 7, Qt::RightButton);
    write(path(QStringLiteral("four2.bmp")), bmp(40, 20, 4, 'm'));
    DialogService::queueFileName(path(QStringLiteral("four2.bmp")));
    press(w, 7, Qt::RightButton);
    DialogService::queueFileName(path(QStringLiteral("four.bmp")));
    press(w, 9, Qt::RightButton);   // an empty slot
    EXPECT_TRUE(QFile::exists(slot(9)));
    DialogService::queueButton(QMessageBox::No);
    w->CloseBtnClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(windowCount(), 0);
    EXPECT_EQ(readFile(slot(7)), former);
    EXPECT_FALSE(QFile::exists(slot(9)));
    EXPECT_FALSE(QDir(folder_ + QStringLiteral("/temp")).exists());
    EXPECT_FALSE(QFile::exists(seb()));

    // Again, closed with Yes: the .seb lists both files, temp/ goes.
    w = openEditor();
    ASSERT_NE(w, nullptr);
    DialogService::queueFileName(path(QStringLiteral("four.bmp")));
    press(w, 7, Qt::RightButton);
    DialogService::queueFileName(path(QStringLiteral("four.bmp")));
    press(w, 9, Qt::RightButton);
    DialogService::queueButton(QMessageBox::Yes);
    w->CloseBtnClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(windowCount(), 0);
    EXPECT_EQ(readFile(slot(7)), four);
    EXPECT_EQ(readFile(seb()), (QFile::encodeName(QFileInfo(slot(7)).absoluteFilePath()) + "\r\n" +
                                QFile::encodeName(QFileInfo(slot(9)).absoluteFilePath()) + "\r\n")
                                   .toStdString());
    EXPECT_FALSE(QDir(folder_ + QStringLiteral("/temp")).exists());
}

TEST_F(GButtonTest, CreationErrorLeavesNoWindow)
{
    openJob();
    job::TActionA* e = entry(QStringLiteral("AEdit_GraphicButton"));
    ASSERT_NE(e, nullptr);
    const QString real = e->EdfName;
    e->EdfName = path(QStringLiteral("gone.edf"));
    jobs_->ExecuteEntry(e);
    EXPECT_EQ(windowCount(), 0);
    EXPECT_FALSE(e->isChecked());
    EXPECT_FALSE(orvik::jobState().BtnEditorOpen);
    EXPECT_EQ(errorBoxes(), 1);
    e->EdfName = real;
}

TEST_F(GButtonTest, PickerReturnsTheChosenNumberToItsCaller)
{
    openJob();
    orvik::JobState& st = orvik::jobState();
    st.BtnImageNo = 5;
    st.BtnImageNo2 = 77;
    {
        // Opening on 0 selects "No Link" with an empty label; Cancel returns 0.
        TEditBtnImageForm p(nullptr, 2, 0);
        EXPECT_EQ(p.windowTitle(), QStringLiteral("Graphic Button Image"));
        EXPECT_EQ(p.ImageCount, 491);
        EXPECT_EQ(p.CurCol, 0);
        EXPECT_EQ(p.CurRow, 0);
        EXPECT_TRUE(p.ImgNameLb()->text().isEmpty());
        EXPECT_EQ(st.BtnImageNo, 0);
        p.CancelBtnClick();
        EXPECT_EQ(st.BtnImageNo, 0);
        EXPECT_EQ(st.BtnImageNo2, 77);
    }
    {
        // A start image in the first row does not scroll; a later one is scrolled into view.
        TEditBtnImageForm first(nullptr, 2, 3);
        first.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(first.Grid()->TopRow(), 0);
        TEditBtnImageForm late(nullptr, 2, 480);
        late.show();
        QCoreApplication::processEvents();
        const int c = late.Columns();
        EXPECT_EQ(late.CurRow, 480 / c);
        EXPECT_GT(late.Grid()->TopRow(), 0);
        EXPECT_EQ(late.ImgNameLb()->text(), QStringLiteral("Image 480"));
        // A press after the last image changes nothing; a press on 12, then Link.
        const int blank = late.Grid()->RowCount() * c - 1;
        ASSERT_GT(blank, 491) << c;
        {
            late.GBtnImgGridMouseDown(blank % c, blank / c);
            EXPECT_EQ(late.ChosenImage, 480);
        }
        late.GBtnImgGridMouseDown(12 % c, 12 / c);
        EXPECT_EQ(late.ChosenImage, 12);
        // A resize keeps the chosen image selected in its new cell.
        late.resize(late.width() + 300, late.height());
        QCoreApplication::processEvents();
        EXPECT_NE(late.Columns(), c);
        EXPECT_EQ(late.CurCol + late.CurRow * late.Columns(), 12);
        late.LinkBtnClick();
        EXPECT_EQ(st.BtnImageNo, 12);
        EXPECT_EQ(st.BtnImageNo2, 77);
    }
    {
        // Caller 1 answers in BtnImageNo2; No Link gives 0.
        TEditBtnImageForm p(nullptr, 1, 8);
        p.NoLinkBtnClick();
        EXPECT_EQ(st.BtnImageNo2, 0);
        EXPECT_EQ(st.BtnImageNo, 12);
    }
}

}  // namespace
