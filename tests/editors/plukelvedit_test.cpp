// Typing in the large-register PLU grid, pick-ups and the list filter, on copies of sample 203.
#include "editorsfixture.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/dialogs/pickupform.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/plu/core/plukeys.h"
#include "editors/plu/plukelvform.h"
#include "editors/touch/btnimageform.h"
#include "editors/touch/core/touchcodec.h"
#include "editors/touch/gbuttonpaint.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <QTimer>

#include <map>
#include <tuple>

using common::ui::DialogService;
using namespace edtest;

namespace {

class PluKelvEditTest : public EditorsFixture {
protected:
    editors::TEditPluKelvForm* openPlu()
    {
        return qobject_cast<editors::TEditPluKelvForm*>(open(QStringLiteral("AEdit_PLU")));
    }
    int col(char letter) const { return w_->Table()->Context().ColumnOf(letter); }
    std::string cell(char letter, int row, int k = 0) const { return w_->Grid()->CellBytes(col(letter) + k, row); }
    // Types text into a cell as the in-place editor hands it over.
    void type(char letter, int row, const std::string& text, int k = 0)
    {
        w_->Grid()->FocusCell(col(letter) + k, row);
        w_->Grid()->setCellBytes(col(letter) + k, row, text);
        w_->DataGridSetEditText(col(letter) + k, row);
    }
    // The same through real keys on the grid, or a paste into its cell editor.
    void keys(char letter, int row, const std::string& text, int k = 0)
    {
        typeIntoCell(w_->Grid(), col(letter) + k, row, text);
    }
    void paste(char letter, int row, const std::string& text, int k = 0)
    {
        pasteIntoCell(w_->Grid(), col(letter) + k, row, text);
    }
    std::string dot(std::string s) const
    {
        std::replace(s.begin(), s.end(), '.', w_->Table()->Context().Separator);
        return s;
    }
    static int number(const std::string& s) { return QString::fromStdString(s).trimmed().toInt(); }
    std::vector<std::string> shownCodes() const
    {
        std::vector<std::string> codes;
        for (int r = 1; r <= w_->Table()->PluCount(); ++r)
            codes.emplace_back(w_->Table()->Code(r));
        return codes;
    }
    static std::string code(int n) { return std::string(14 - std::to_string(n).size(), '0') + std::to_string(n); }
    editors::TEditPluKelvForm* w_ = nullptr;
};

TEST(PluKelvKeys, KeyRulesOfEachField)
{
    const orvik::PluParaEntry name{'N', 1, 4, 0}, condi{'C', 5, 4, 0}, flag{'F', 6, 2, 0};
    const orvik::PluParaEntry stock{'S', 3, 10, 0}, alert{'Z', 3, 10, 0}, price{'P', 7, 8, 3};
    const orvik::PluParaEntry group{'L', 1, 4, 0}, halo{'H', 1, 2, 0}, count{'Y', 1, 4, 0}, pound{'Q', 1, 4, 0};
    struct Case { const orvik::PluParaEntry* e; const char* cell; char key; bool editing; bool accepted; };
    for (const Case& c : {
             // A name takes every key (the cell's rule counts the field); a full
             // coded cell unchanged since it was entered takes its first key, once changed no more.
             Case{&name, "ABCD", 'X', false, true}, Case{&name, "ABCD", 'X', true, true}, Case{&name, "ABC", 'X', true, true},
             Case{&condi, "12", 'a', false, false}, Case{&condi, "12", '3', true, true}, Case{&condi, "1234", '\b', true, true},
             Case{&flag, "8", 'F', true, true}, Case{&flag, "80", '1', true, false},
             // A byte is hexadecimal digits; a number of a list, HALO and a count digits: no sign, no letter.
             Case{&flag, "8", 'G', true, false}, Case{&flag, "", '-', false, false}, Case{&flag, "8", 'a', true, true},
             Case{&group, "12", '-', true, false}, Case{&group, "12", 'X', false, false}, Case{&group, "12", '3', true, true},
             Case{&halo, "", '+', false, false}, Case{&halo, "9", '8', true, true},
             Case{&count, "", '-', false, false}, Case{&count, "12", '3', true, true},
             Case{&pound, "", '-', false, false}, Case{&pound, "", '.', false, true}, Case{&pound, "", '2', false, true},
             Case{&stock, "-5", '+', false, false}, Case{&stock, "5", '-', true, true}, Case{&stock, "1.234", '5', true, false},
             Case{&stock, "1.23", '4', true, true}, Case{&stock, "1.2", '.', true, false}, Case{&stock, "1", 'x', true, false},
             Case{&stock, "123456", '7', true, false}, Case{&stock, "-123456", '7', true, false}, Case{&stock, "-12345", '7', true, true},
             Case{&alert, "7999999", '9', true, false}, Case{&alert, "799999", '9', true, true}, Case{&alert, "1.234", '1', true, false},
             Case{&alert, "1", '+', true, false}, Case{&alert, "1", '.', true, true},
             // A price takes its decimal point once, and digits up to the field's width.
             Case{&price, "0.00", '1', false, true}, Case{&price, "0.00", '.', false, true},
             Case{&price, "12", '.', true, true}, Case{&price, "12.5", '.', true, false},
             Case{&price, "12.5", '0', true, true}, Case{&price, "1234567", '8', true, true},
             Case{&price, "12345678", '9', true, false}, Case{&price, "12", 'x', true, false},
             Case{&price, "12", '-', true, false}})
        EXPECT_EQ(plu::AcceptLargeCellKey(*c.e, c.cell, c.key, c.editing, '.'), c.accepted)
            << c.e->Letter << " '" << c.cell << "' + '" << c.key << "' editing " << c.editing;
}

TEST_F(PluKelvEditTest, CellRulesAsTable)
{
    openSampleJob(203, sampleLines(203));
    w_ = openPlu();
    ASSERT_NE(w_, nullptr);
    auto* groups = child<QComboBox>(w_, "GroupACb");
    auto* cook = child<QComboBox>(w_, "CookInstGrpCb");
    ASSERT_GE(groups->count(), 2);
    // A group beyond the list becomes the last group; a cooking group beyond its list the one selected.
    keys('L', 1, "9999");
    EXPECT_EQ(number(cell('L', 1)), groups->count() - 1);
    EXPECT_EQ(groups->currentIndex(), groups->count() - 1);
    w_->Grid()->FocusCell(col('N'), 1);
    EXPECT_EQ(w_->Table()->Status(1), "1");
    cook->setCurrentIndex(cook->count() > 1 ? 1 : 0);
    keys('I', 2, "9999");
    EXPECT_EQ(number(cell('I', 2)), cook->currentIndex());
    auto* condi2 = child<QComboBox>(w_, "CondiGrp2Cb");
    keys('C', 3, "0999", 1);
    EXPECT_EQ(number(cell('C', 3, 1)), condi2->currentIndex());
    // Stock 90000 and -90000 empty the cell; the alert edit follows 80000 and 79999.999.
    keys('S', 4, "90000");
    EXPECT_EQ(cell('S', 4), "");
    keys('S', 4, "-90000");
    EXPECT_EQ(cell('S', 4), "");
    auto* alert = child<controls::TVornNumericEdit>(w_, "StockAEdit");
    keys('Z', 5, "80000");
    EXPECT_EQ(cell('Z', 5), "");
    EXPECT_EQ(alert->Value(), 0.0);
    keys('Z', 5, dot("79999.999"));
    EXPECT_EQ(cell('Z', 5), dot("79999.999"));
    EXPECT_DOUBLE_EQ(alert->Value(), 79999.999);
    // HALO 99 stays in the cell.
    keys('H', 6, "99");
    EXPECT_EQ(cell('H', 6), "99");
    // A name into an unchanged row: "81"; after a stock change "C1".
    keys('N', 7, "NEW");
    EXPECT_EQ(w_->Table()->Status(7), "81");
    EXPECT_EQ(child<controls::TEcrNameEdit>(w_, "PluNameEdt")->Bytes(), "NEW");
    keys('S', 8, "5");
    EXPECT_EQ(w_->Table()->Status(8), "41");
    keys('N', 8, "NEWER");
    EXPECT_EQ(w_->Table()->Status(8), "C1");
    // A pasted 12.5 in a price shows 12.50 once the cell is left.
    paste('P', 9, dot("12.5"));
    w_->Grid()->FocusCell(col('N'), 9);
    EXPECT_EQ(cell('P', 9), dot("    12.50"));
    // Bad input: a group cell holding 1.5 reads 0, row and pane agree.
    paste('L', 10, dot("1.5"));
    EXPECT_EQ(number(cell('L', 10)), 0);
    EXPECT_EQ(groups->currentIndex(), 0);
    w_->Grid()->FocusCell(col('N'), 1);
    w_->Grid()->FocusCell(col('N'), 10);
    EXPECT_EQ(groups->currentIndex(), number(cell('L', 10)));
}

TEST_F(PluKelvEditTest, NameMarksWithOption1220One)
{
    useSample(203, [](std::string& l) {
        if (l == "%1220,3")
            l = "%1220,1";
    });
    openSampleJob(203, sampleLines(203));
    w_ = openPlu();
    ASSERT_NE(w_, nullptr);
    type('N', 2, "OTHER");
    EXPECT_EQ(w_->Table()->Status(2), "1");
}

TEST_F(PluKelvEditTest, PickUpsWriteTheirCells)
{
    openSampleJob(203, sampleLines(203));
    w_ = openPlu();
    ASSERT_NE(w_, nullptr);
    w_->Grid()->FocusCell(col('L'), 2);
    w_->Grid()->setCellBytes(col('L'), 2, "0001");
    // Row 1 of the pick-up list is item 0.
    w_->PickUpExecute(1, QStringLiteral("\"1\",\"----------\""));
    EXPECT_EQ(cell('L', 2), "0000");
    // A first cell that is no number picks item 0 too.
    w_->Grid()->setCellBytes(col('L'), 2, "0001");
    w_->PickUpExecute(1, QStringLiteral("\"x\",\"A\""));
    EXPECT_EQ(cell('L', 2), "0000");
    // A double click on condiment column 2 opens that condiment's pick-up; the chosen row lands in the cell.
    w_->Grid()->FocusCell(col('C') + 1, 3);
    const int count = child<QComboBox>(w_, "CondiGrp2Cb")->count();
    ASSERT_GE(count, 3);
    int kind = 0;
    QTimer::singleShot(0, [&kind] {
        ASSERT_NE(orvik::PickupForm, nullptr);
        kind = orvik::PickupForm->Kind();
        orvik::PickupForm->SetCurrentCell(2, 1);
        orvik::PickupForm->OkBtnClick();
    });
    w_->DataGridDblClick();
    EXPECT_EQ(kind, 12);
    EXPECT_EQ(cell('C', 3, 1), "0002");
    EXPECT_EQ(w_->Table()->Status(3), "1");
    EXPECT_EQ(child<QTabWidget>(w_, "PageControl1")->currentIndex(), 2);

    // The group's pick-up button: the chosen row's item lands in the cell.
    QTimer::singleShot(0, [] {
        ASSERT_NE(orvik::PickupForm, nullptr);
        orvik::PickupForm->SetCurrentCell(1, 1);
        orvik::PickupForm->OkBtnClick();
    });
    child<QToolButton>(w_, "Group_PickUpBtn")->click();
    EXPECT_EQ(cell('L', 3), "0001");

    // A page the user chose stays in front while cells are selected.
    child<QTabWidget>(w_, "PageControl1")->setCurrentIndex(7);
    w_->Grid()->FocusCell(col('N'), 4);
    EXPECT_EQ(child<QTabWidget>(w_, "PageControl1")->currentIndex(), 7);
}

TEST_F(PluKelvEditTest, ListFilterShowsMatchingPlusAndKeepsEdits)
{
    const QString job = openSampleJob(203, sampleLines(203));
    w_ = openPlu();
    ASSERT_NE(w_, nullptr);
    const orvik::DataLists& lists = orvik::jobTables().Lists;
    ASSERT_GE(lists.GroupAList2.items.size(), 4u);
    ASSERT_GE(lists.CategoryNameList.items.size(), 3u);
    ASSERT_GE(lists.KpNameList.items.size(), 2u);
    for (int row : {2, 4}) {
        w_->Grid()->setCellBytes(col('L'), row, "0003");
        w_->Grid()->setCellBytes(col('G'), row, "0002");
        w_->Grid()->setCellBytes(col('K'), row, "80");
        w_->Table()->SetEditStatus(row);
    }
    const std::vector<std::string> all = shownCodes();
    auto* box = child<QCheckBox>(w_, "SetCheckBox");
    auto choose = [&](const char* radio, const char* combo, int item) {
        child<QRadioButton>(w_, radio)->click();
        auto* c = child<QComboBox>(w_, combo);
        c->setCurrentIndex(item);
        emit c->activated(item);
    };
    box->click();
    ASSERT_TRUE(w_->Filtered());
    EXPECT_EQ(w_->Grid()->SortOps(), controls::soNon);
    EXPECT_FALSE(child<QWidget>(w_, "ExportBtn")->isEnabled());
    const std::vector<std::string> twenty40{code(20), code(40)};
    choose("PluGRoundBtn", "PluGroupCb", 3);
    EXPECT_EQ(shownCodes(), twenty40);
    choose("PluCRoundBtn", "PluCategoryCb", 2);
    EXPECT_EQ(shownCodes(), twenty40);
    choose("PluKRoundBtn", "PluKPCb", 1);
    EXPECT_EQ(shownCodes(), twenty40);
    choose("PluKRoundBtn", "PluKPCb", 0);
    EXPECT_EQ(shownCodes().size(), 8u);
    // A name changed while filtered; the main window's File Save writes every marked row.
    choose("PluGRoundBtn", "PluGroupCb", 3);
    w_->Grid()->FocusCell(col('N'), 2);
    auto* name = child<controls::TEcrNameEdit>(w_, "PluNameEdt");
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("FORTY"));
    EXPECT_EQ(w_->Table()->Code(2), code(40));
    // A value no PLU has: one blank, disabled row.
    choose("PluGRoundBtn", "PluGroupCb", 2);
    EXPECT_EQ(w_->Grid()->RowCount(), 2);
    EXPECT_EQ(w_->Grid()->Cells(1, 1), QStringLiteral(" "));
    EXPECT_FALSE(w_->Grid()->isEnabled());
    // The pane stays in its place, its pages disabled.
    EXPECT_TRUE(child<QWidget>(w_, "PageControl1")->isVisibleTo(w_));
    EXPECT_FALSE(child<QWidget>(w_, "PageControl1")->isEnabled());
    // The title names no PLU while none is listed, and the shown one again after.
    EXPECT_EQ(child<QLabel>(w_, "TilNoLb")->text(), QString());
    EXPECT_EQ(child<QLabel>(w_, "TilNameLb")->text(), QString());
    choose("PluGRoundBtn", "PluGroupCb", 3);
    EXPECT_EQ(child<QLabel>(w_, "TilNoLb")->text(), QString::fromLatin1(w_->Table()->Code(w_->CurRow()).data(), qsizetype(w_->Table()->Code(w_->CurRow()).size())));
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "9010:R" + code(20)).front().find("\tL0003/\t") != std::string::npos, true);
    EXPECT_NE(linesOf(job, "9010:R" + code(40)).front().find("\tNFORTY\t"), std::string::npos);
    // The filter as it was after the save.
    EXPECT_TRUE(w_->Filtered());
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(shownCodes(), twenty40);
    // Unticked: every PLU in the order of the last full copy, the edit kept.
    box->click();
    EXPECT_FALSE(w_->Filtered());
    EXPECT_EQ(shownCodes(), all);
    EXPECT_EQ(w_->Grid()->CellBytes(col('N'), 4), "FORTY");
    EXPECT_EQ(w_->Grid()->SortOps(), controls::soBoth);
    EXPECT_TRUE(w_->Grid()->isEnabled());
}

TEST_F(PluKelvEditTest, FilterFindsItsColumnUnderTranslatedHeadings)
{
    QFile itext(path(QStringLiteral("itext.txt")));
    ASSERT_TRUE(itext.open(QIODevice::WriteOnly));
    itext.write("#10:149:42:Gruppe\r\n#10:149:55:Kategorie\r\n#10:149:54:Drucker\r\n");
    itext.close();
    openSampleJob(203, sampleLines(203));
    w_ = openPlu();
    ASSERT_NE(w_, nullptr);
    EXPECT_EQ(w_->Grid()->Cells(col('L'), 0), QStringLiteral("Gruppe"));
    for (int row : {2, 4}) {
        w_->Grid()->setCellBytes(col('L'), row, "0003");
        w_->Grid()->setCellBytes(col('K'), row, "80");
    }
    child<QCheckBox>(w_, "SetCheckBox")->click();
    for (auto [radio, combo, item] : {std::tuple{"PluGRoundBtn", "PluGroupCb", 3}, std::tuple{"PluKRoundBtn", "PluKPCb", 1}}) {
        child<QRadioButton>(w_, radio)->click();
        auto* c = child<QComboBox>(w_, combo);
        c->setCurrentIndex(item);
        emit c->activated(item);
        EXPECT_EQ(shownCodes(), (std::vector<std::string>{code(20), code(40)})) << radio;
    }
    itext.remove();
}

TEST_F(PluKelvEditTest, GraphicButtonNumberAndPicker)
{
    openSampleJob(203, sampleLines(203));
    w_ = openPlu();
    ASSERT_NE(w_, nullptr);
    ASSERT_EQ(w_->ImageSet().count, 491);
    w_->Grid()->FocusCell(col('N'), 2);
    auto* number = child<QSpinBox>(w_, "GBtnEBox");
    auto* name = child<QLabel>(w_, "ImgNameLb");
    number->setValue(1);
    EXPECT_EQ(cell('g', 2), "0001");
    EXPECT_EQ(w_->Table()->Status(2), "1");
    EXPECT_EQ(name->text(), QStringLiteral("Image 0001"));
    // Above the model's highest image: 0000; image 0 blanks the preview's name.
    number->setValue(999);
    EXPECT_EQ(number->value(), 0);
    EXPECT_EQ(cell('g', 2), "0000");
    EXPECT_TRUE(name->text().isEmpty());
    // The picker (caller 2): a picked image lands in the g cell; No Link gives 0.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<editors::TEditBtnImageForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Caller, 2);
        d->GBtnImgGridMouseDown(2 % d->Columns(), 2 / d->Columns());
        d->LinkBtnClick();
    });
    w_->Grid()->FocusCell(col('N'), 3);
    w_->GBtnImgPBtnClick();
    EXPECT_EQ(cell('g', 3), "0002");
    EXPECT_EQ(w_->Table()->Status(3), "1");
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<editors::TEditBtnImageForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->NoLinkBtnClick();
    });
    w_->GBtnImgPBtnClick();
    EXPECT_EQ(cell('g', 3), "0000");
}

TEST_F(PluKelvEditTest, ImageColourAndPositionReachTheSave)
{
    const QString job = openSampleJob(203, sampleLines(203));
    w_ = openPlu();
    ASSERT_NE(w_, nullptr);
    auto* number = child<QSpinBox>(w_, "GBtnEBox");
    // A PLU taking image 3 writes that image's line with the colour and position it has.
    w_->Grid()->FocusCell(col('N'), 2);
    number->setValue(3);
    // Image 1: its position switched three times is "01"; image 2: the background
    // colour of the grid's right click (a left click chooses nothing here).
    w_->Grid()->FocusCell(col('N'), 3);
    number->setValue(1);
    auto* align = child<QPushButton>(w_, "PositionBtn");
    align->click();
    align->click();
    align->click();
    number->setValue(2);
    auto* grid = child<editors::TColorGrid16>(w_, "BtnColorGrid");
    const std::string before = w_->ImageAttrs().ImageColor(2);
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(grid->width() * 7 / 16, grid->height() / 4));
    EXPECT_EQ(w_->ImageAttrs().ImageColor(2), before);
    QTest::mouseClick(grid, Qt::RightButton, {}, QPoint(grid->width() * 9 / 16, grid->height() * 3 / 4));
    ASSERT_EQ(grid->BackgroundIndex(), 12);
    const QColor c = editors::TColorGrid16::ColorAt(12);
    const touch::ColorRef ref = touch::ColorRef(c.red()) | (touch::ColorRef(c.green()) << 8) |
                                (touch::ColorRef(c.blue()) << 16);
    const std::string hex =
        touch::ColorToEcrHex(ref, common::EcrColorDepthFromParam(orvik::GetParaText(1213)));
    EXPECT_EQ(w_->ImageAttrs().ImageColor(2), hex);
    EXPECT_TRUE(w_->HasChanges());
    jobs_->File_Save();
    EXPECT_FALSE(w_->HasChanges());
    const std::string o1 = orvik::jobTables().Lists.GButtonOList.items.at(0);
    const std::string o3 = orvik::jobTables().Lists.GButtonOList.items.at(2);
    EXPECT_EQ(linesOf(job, "5160:1/"), std::vector<std::string>{"5160:1/O" + o1 + "\tB00\tF01"});
    EXPECT_EQ(linesOf(job, "5160:2/").front().substr(0, 9 + hex.size()), "5160:2/O" + hex + "\t");
    EXPECT_EQ(linesOf(job, "5160:3/"), std::vector<std::string>{"5160:3/O" + o3 + "\tB00\tF00"});
    EXPECT_EQ(orvik::jobTables().Lists.GButtonFList.items.at(0), "01");
    EXPECT_EQ(orvik::jobTables().Lists.GButtonOList.items.at(1), hex);
    // A change of the image only (the row already saved) still asks for a save.
    align->click();
    EXPECT_TRUE(w_->HasChanges());
    // Background Color: the dialog's colour as a code; a cancelled dialog changes nothing.
    common::ui::DialogService::queueColor(c);
    number->setValue(5);
    child<QPushButton>(w_, "ColorBtn")->click();
    EXPECT_EQ(w_->ImageAttrs().ImageColor(5), hex);
    number->setValue(4);
    const std::string four = w_->ImageAttrs().ImageColor(4);
    common::ui::DialogService::queueColor(std::nullopt);
    child<QPushButton>(w_, "ColorBtn")->click();
    EXPECT_EQ(w_->ImageAttrs().ImageColor(4), four);
}

TEST_F(PluKelvEditTest, PreviewColoursAndTheColourControls)
{
    // Image 2 holds a 16-bit colour code (option 1213 "5"), image 3 one that is no hexadecimal.
    std::vector<std::string> lines = sampleLines(203);
    for (std::string& l : lines) {
        if (l.rfind("5160:2/", 0) == 0)
            l = "5160:2/O8410\tB00\tF00";
        if (l.rfind("5160:3/", 0) == 0)
            l = "5160:3/OXYZ\tB00\tF00";
    }
    openSampleJob(203, lines);
    w_ = openPlu();
    ASSERT_NE(w_, nullptr);
    auto* number = child<QSpinBox>(w_, "GBtnEBox");
    auto* preview = child<QLabel>(w_, "PreGBtnImg");
    auto* colorBtn = child<QPushButton>(w_, "ColorBtn");
    const std::vector<QWidget*> controls = {colorBtn, child<QWidget>(w_, "PositionBtn"), child<QWidget>(w_, "BtnColorGrid")};
    auto centre = [&] {
        const QImage img = preview->pixmap().toImage();
        return img.pixelColor(img.width() / 2, img.height() / 2);
    };
    w_->Grid()->FocusCell(col('N'), 2);

    // No picture files: each preview is the button's background alone; a code that is no
    // hexadecimal is drawn as colour 146.
    std::map<int, QColor> drawn;
    for (int n : {1, 2, 3}) {
        number->setValue(n);
        drawn[n] = centre();
        for (QWidget* c : controls)
            EXPECT_TRUE(c->isEnabled()) << n;
    }
    const auto depth = common::EcrColorDepthFromParam(orvik::GetParaText(1213));
    const touch::ColorRef c146 = touch::EcrCodeToColor(146, depth);
    EXPECT_EQ(drawn[3], QColor(int(c146 & 0xFF), int((c146 >> 8) & 0xFF), int((c146 >> 16) & 0xFF)));
    EXPECT_NE(drawn[2], drawn[1]);

    // Background Color answered with the colour it starts from keeps the code as it was.
    for (int n : {1, 2}) {
        number->setValue(n);
        colorBtn->click();   // cancelled: the request shows the starting colour
        ASSERT_EQ(DialogService::requests().back().kind, DialogService::Kind::Color);
        DialogService::queueColor(QColor(DialogService::requests().back().text));
        colorBtn->click();
        EXPECT_EQ(w_->ImageAttrs().ImageColor(n), n == 1 ? "92" : "8410");
    }

    // Image 0: the colour controls are off and the preview shows the button face.
    number->setValue(0);
    for (QWidget* c : controls)
        EXPECT_FALSE(c->isEnabled());
    EXPECT_TRUE(child<QLabel>(w_, "ImgNameLb")->text().isEmpty());
    EXPECT_EQ(centre(), preview->palette().button().color());

    // The key 0 on the number gives image 0 whatever was there.
    number->setValue(2);
    EXPECT_TRUE(colorBtn->isEnabled());
    number->setFocus();
    QTest::keyClick(number, Qt::Key_0);
    EXPECT_EQ(number->value(), 0);
    EXPECT_EQ(cell('g', 2), "0000");
    EXPECT_FALSE(colorBtn->isEnabled());
}

}  // namespace
