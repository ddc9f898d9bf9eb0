// The keyboard editor's key work: selection with the mouse on the key-image
// window, the shape buttons, arrangement steps in add mode, and the
// assignment panel's pages, change handlers, pick-ups and activation.
#include "editors/keyboard/core/keyboardjob.h"

#include "editorsfixture.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/job/jobcontroller.h"
#include "app/dialogs/pickupform.h"
#include "controls/stringgridex.h"
#include "controls/strcolgrid.h"
#include "common/codepage.h"
#include "common/ui/dialogservice.h"
#include "editors/keyboard/keyform.h"
#include "editors/keyboard/keyimageform.h"
#include "editors/keyboard/keysheetpainter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

using common::ui::DialogService;
using keyboard::CellRect;
using keyboard::TEditKeyForm;

namespace {

class KeyAssign : public edtest::EditorsFixture {
protected:
    // The classic sample with a Morv60 keyboard (11 x 12 stroke sheet), PLU
    // keys 10..14, arrangement keys 20 and 21 of three steps, clerk keys 30
    // and 31, media keys 40 and 41, and "#101" names 000..049.
    TEditKeyForm *openClassic(const char *templ, const std::vector<std::string> &extra = {})
    {
        useSample(101, [](std::string &l) {
            if (l.rfind("%1200,", 0) == 0)
                l = "%1200,10,5";
            else if (l.rfind("%1201,", 0) == 0)
                l = "%1201,20\r\n%1202,30,2\r\n%1203,40,2";
            else if (l.rfind("%1220,", 0) == 0)
                l = "%1220,0";
            else if (l.rfind("#0207,", 0) == 0)
                l = "#0207,17792,1,3,2,K3_4:";
            else if (l.rfind("#0202,", 0) == 0)
                l = "#0202,16640,1,1,222,K1_2:";
            else if (l.rfind("#0210,", 0) == 0)
                l = "#0210,18048,1,1,47,K1_2:";
        });
        // Names 000..049 in "#101".
        const QString pad = path(QStringLiteral("para/S101.PAD"));
        std::string text = readFile(pad);
        const std::size_t from = text.find("#101\r\n") + 6;
        const std::size_t to = text.find("#000", from);
        std::string names;
        for (int code = 0; code < 50; ++code) {
            char line[32];
            std::snprintf(line, sizeof line, "%03d K%d\r\n", code, code);
            names += line;
        }
        text.replace(from, to - from, names);
        QFile f(pad);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), qint64(text.size()));
        f.close();

        std::vector<std::string> lines = sampleLines(101);
        std::vector<std::string> kept;
        for (const std::string &l : lines)
            if (l.rfind("0201:", 0) != 0 && l.rfind("0202:", 0) != 0 && l.rfind("0207:", 0) != 0
                && l.rfind("0210:", 0) != 0 && l.rfind("0211:", 0) != 0)
                kept.push_back(l);
        for (int n = 1; n <= 222; ++n)
            kept.push_back("0202:" + std::to_string(n) + "/01");
        for (int n = 1; n <= 120; ++n)
            kept.push_back("0201:" + std::to_string(n) + "/01");
        // The extra lines replace the sample's lines of the same records.
        for (const std::string &x : extra) {
            const std::string record = x.substr(0, x.find('/') + 1);
            std::erase_if(kept, [&record](const std::string &l) { return l.rfind(record, 0) == 0; });
        }
        kept.insert(kept.end(), extra.begin(), extra.end());
        job_ = openSampleJob(101, kept);
        return openEntry(templ);
    }
    TEditKeyForm *openEntry(const char *templ)
    {
        job::TActionA *e = entry(QString::fromLatin1(templ));
        EXPECT_NE(e, nullptr);
        if (!e)
            return nullptr;
        jobs_->ExecuteEntry(e);
        QApplication::processEvents();
        for (job::EditorBase *w : jobs_->EditorWindows())
            if (w->Action() == e)
                if (auto *k = qobject_cast<TEditKeyForm *>(w))
                    return k;
        return nullptr;
    }
    static QPoint at(TEditKeyForm *w, int col, int row)
    {
        const int cs = w->View().scale.cellSize;
        return QPoint((col - 1) * cs + cs / 2, (row - 1) * cs + cs / 2);
    }
    static QWidget *canvas(TEditKeyForm *w) { return w->EditKeyImageForm()->KeyCav(); }
    static void click(TEditKeyForm *w, int col, int row, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseClick(canvas(w), b, {}, at(w, col, row));
    }
    static void drag(TEditKeyForm *w, QPoint from, QPoint to, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(canvas(w), b, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(canvas(w)->mapToGlobal(to)), Qt::NoButton, b, {});
        QApplication::sendEvent(canvas(w), &move);
        QTest::mouseRelease(canvas(w), b, {}, to);
    }
    template <typename T> static T *find(TEditKeyForm *w, const char *name)
    {
        return w->findChild<T *>(QString::fromLatin1(name));
    }
    QString sibling(const char *ext) const
    {
        const QFileInfo fi(job_);
        return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QLatin1String(ext);
    }
    QString job_;
};

} // namespace

TEST_F(KeyAssign, ShapeButtonsOnAClassicStrokeSheetReachTheLayoutFile)
{
    TEditKeyForm *w = openClassic("AEdit_StrokeKey");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Job().stroke());
    const QString layout = QString::fromStdString(w->Job().LayoutPathOf(job_.toStdString()));
    QFile::remove(layout);
    w->SetEditMode(1);
    auto layoutHas = [&](const char *line) {
        const std::string text = readFile(layout);
        return text.find(std::string("\r\n") + line + "\r\n") != std::string::npos;
    };

    drag(w, at(w, 4, 5), at(w, 4, 5));
    EXPECT_EQ(w->SelRect(), (CellRect{4, 5, 4, 5}));
    EXPECT_TRUE(find<QAbstractButton>(w, "T21Btn")->isEnabled());
    find<QAbstractButton>(w, "T21Btn")->click();
    EXPECT_TRUE(find<QAbstractButton>(w, "T21Btn")->isChecked());
    EXPECT_TRUE(w->Job().Modified);
    ASSERT_TRUE(jobs_->File_Save());
    EXPECT_TRUE(layoutHas("X4Y5T21N1")) << readFile(layout).substr(0, 1500);
    EXPECT_TRUE(layoutHas("X5Y5T0N1"));

    drag(w, at(w, 5, 5), at(w, 5, 5));
    find<QAbstractButton>(w, "T10Btn")->click();
    ASSERT_TRUE(jobs_->File_Save());
    EXPECT_TRUE(layoutHas("X4Y5T10N1"));
    EXPECT_TRUE(layoutHas("X5Y5T10N1"));

    // A merge reaching the outer ring changes nothing and shows the current shape again.
    drag(w, at(w, 2, 2), at(w, 2, 2));
    ASSERT_EQ(w->SelRect(), (CellRect{2, 2, 2, 2}));
    const auto before = w->Job().Sheet.at(2, 2);
    w->Job().Modified = false;
    find<QAbstractButton>(w, "T40Btn")->click();
    EXPECT_EQ(w->Job().Sheet.at(2, 2), before);
    EXPECT_EQ(w->Job().Sheet.at(1, 1).Shape, keyboard::ksOutside);
    EXPECT_FALSE(find<QAbstractButton>(w, "T40Btn")->isChecked());
    EXPECT_TRUE(find<QAbstractButton>(w, "T10Btn")->isChecked());
    EXPECT_FALSE(w->Job().Modified);
    w->close();
    QApplication::processEvents();
}

TEST_F(KeyAssign, DragsClicksAndBlocks)
{
    TEditKeyForm *w = openClassic("AEdit_StrokeKey");
    ASSERT_NE(w, nullptr);
    w->SetEditMode(1);
    // A block: pages hidden, shape buttons off, no double-width button.
    drag(w, at(w, 3, 3), at(w, 5, 6));
    EXPECT_EQ(w->SelRect(), (CellRect{3, 3, 5, 6}));
    EXPECT_FALSE(find<QWidget>(w, "T10Btn")->isEnabled());
    EXPECT_FALSE(find<QWidget>(w, "DbBtn")->isEnabled());
    for (const char *page : {"PluPanel", "ClerkPanel", "MediaPanel", "ArrangePanel"})
        EXPECT_FALSE(find<QWidget>(w, page)->isVisibleTo(w)) << page;
    // Ending on the outer ring (beyond the sheet counts as its last cell): refused.
    const QPoint beyond(w->View().scale.cellSize * 40, w->View().scale.cellSize * 40);
    drag(w, at(w, 4, 4), beyond);
    EXPECT_EQ(w->SelRect(), (CellRect{3, 3, 5, 6}));
    // Number mode: a right click selects nothing, a left click selects on the press.
    w->SetEditMode(0);
    click(w, 6, 7, Qt::RightButton);
    EXPECT_EQ(w->SelRect(), (CellRect{3, 3, 5, 6}));
    QTest::mousePress(canvas(w), Qt::LeftButton, {}, at(w, 6, 7));
    EXPECT_EQ(w->SelRect(), (CellRect{6, 7, 6, 7}));
    QTest::mouseRelease(canvas(w), Qt::LeftButton, {}, at(w, 6, 7));
    EXPECT_TRUE(find<QWidget>(w, "DbBtn")->isEnabled());
    w->close();
    QApplication::processEvents();
}

TEST_F(KeyAssign, AddModeStoresTheArrangementSteps)
{
    TEditKeyForm *w = openClassic("AEdit_FlatKey", {"0207:1/000000", "0207:2/000000"});
    ASSERT_NE(w, nullptr);
    keyboard::KeySheet &sheet = w->Job().Sheet;
    // Key 21 (the second arrangement key) at (2, 2); keys 5, 6, 7, 8 and 20 beside it.
    sheet.at(2, 2).KeyCode = 21;
    sheet.at(3, 2).KeyCode = 5;
    sheet.at(4, 2).KeyCode = 6;
    sheet.at(5, 2).KeyCode = 7;
    sheet.at(6, 2).KeyCode = 8;
    sheet.at(7, 2).KeyCode = 20;
    click(w, 2, 2);
    ASSERT_TRUE(find<QWidget>(w, "ArrangePanel")->isVisibleTo(w));
    auto *steps = find<QListWidget>(w, "ArgRgtLbx");
    EXPECT_EQ(steps->count(), 0);
    find<QAbstractButton>(w, "AddBtn")->click();
    ASSERT_TRUE(w->AddMode());
    DialogService::clearScript();
    click(w, 3, 2);
    click(w, 4, 2);
    EXPECT_EQ(steps->count(), 2);
    EXPECT_EQ(DialogService::beeps(), 0);
    click(w, 7, 2);  // an arrangement key
    EXPECT_EQ(DialogService::beeps(), 1);
    click(w, 5, 2);
    EXPECT_EQ(steps->count(), 3);
    click(w, 6, 2);  // the list is full
    EXPECT_EQ(DialogService::beeps(), 2);
    EXPECT_EQ(steps->item(0)->text(), QStringLiteral("005 K5"));
    EXPECT_EQ(steps->item(2)->text(), QStringLiteral("007 K7"));
    // The page still shows key 21 while keys are added.
    EXPECT_TRUE(find<QWidget>(w, "ArrangePanel")->isVisibleTo(w));

    find<QAbstractButton>(w, "AddBtn")->click();
    EXPECT_FALSE(w->AddMode());
    // Del with nothing selected stores the steps again.
    steps->setCurrentRow(0, QItemSelectionModel::Clear);
    steps->clearSelection();
    w->Job().Modified = false;
    find<QAbstractButton>(w, "DelBtn")->click();
    EXPECT_EQ(steps->count(), 3);
    EXPECT_TRUE(w->Job().Modified);
    ASSERT_TRUE(jobs_->File_Save());
    QApplication::processEvents();
    EXPECT_EQ(linesOf(job_, "0207:"), (std::vector<std::string>{"0207:1/000000", "0207:2/050607"}));
    // Deleting the selected middle step.
    steps->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    find<QAbstractButton>(w, "DelBtn")->click();
    EXPECT_EQ(steps->count(), 2);
    EXPECT_EQ(w->Job().Records.Rec207List.at(1), "050700");
    w->Job().Modified = false;
    w->close();
    QApplication::processEvents();
}

TEST_F(KeyAssign, ThePagesFollowTheKeyAndTheChoicesAreStored)
{
    TEditKeyForm *w = openClassic("AEdit_FlatKey", {"0204:3/000030", "0205:3/000020", "0305:2/03", "0212:1/02"});
    ASSERT_NE(w, nullptr);
    keyboard::KeySheet &sheet = w->Job().Sheet;
    sheet.at(2, 2).KeyCode = 12;  // PLU key 3
    sheet.at(3, 2).KeyCode = 31;  // clerk key 2
    sheet.at(4, 2).KeyCode = 40;  // media key 1
    sheet.at(5, 2).KeyCode = 49;  // a function key
    auto *pluNo = find<QComboBox>(w, "PluNoCb");
    auto *menu = find<QComboBox>(w, "MenuCb");
    click(w, 2, 2);
    EXPECT_TRUE(find<QWidget>(w, "PluPanel")->isVisibleTo(w));
    EXPECT_EQ(pluNo->currentText(), QStringLiteral("000030"));
    EXPECT_EQ(find<QComboBox>(w, "PluNameCb")->currentText().trimmed(), QStringLiteral("PLU 3"));
    EXPECT_EQ(find<QLineEdit>(w, "PluCdNameEdt2")->text().trimmed(), QStringLiteral("000030 PLU 3"));
    // The second menu level shows its own PLU.
    menu->setCurrentIndex(1);
    emit menu->activated(1);
    EXPECT_EQ(pluNo->currentText(), QStringLiteral("000020"));

    // A PLU chosen on level 2 is stored for level 2; only level 2's key top is reset.
    const keyboard::TKeyImgDat1 level1 = *w->Job().ClassicImages.at(12, 4, 0);
    const int plu5 = pluNo->findText(QStringLiteral("000050"));
    ASSERT_GT(plu5, 0);
    pluNo->setCurrentIndex(plu5);
    emit pluNo->activated(plu5);
    EXPECT_EQ(w->Job().Records.Rec205List.at(2), "000050");
    EXPECT_EQ(w->Job().Records.Rec204List.at(2), "000030");
    EXPECT_EQ(*w->Job().ClassicImages.at(12, 4, 0), level1);
    std::string texts;
    for (int line = 1; line <= 7; ++line)
        texts += w->Job().ClassicImages.at(12, line, 1)->Text + "|";
    EXPECT_NE(texts.find("PLU"), std::string::npos) << texts;
    EXPECT_TRUE(w->Job().Modified);

    // Clerk key 2: number 3, the third clerk; a choice stored as hex.
    click(w, 3, 2);
    EXPECT_TRUE(find<QWidget>(w, "ClerkPanel")->isVisibleTo(w));
    EXPECT_FALSE(find<QWidget>(w, "PluPanel")->isVisibleTo(w));
    auto *clerkNo = find<QComboBox>(w, "ClerkNoCb");
    EXPECT_EQ(clerkNo->currentIndex(), 2);
    EXPECT_EQ(find<QComboBox>(w, "ClerkNameCb")->currentText().trimmed(), QStringLiteral("CLERK 3"));
    w->PickUpExecute(3, QStringLiteral("\"5\",\"CLERK 5\""));
    EXPECT_EQ(w->Job().Records.Rec305List.at(1), "0005");
    // Media key 1: media 2.
    click(w, 4, 2);
    EXPECT_TRUE(find<QWidget>(w, "MediaPanel")->isVisibleTo(w));
    EXPECT_EQ(find<QComboBox>(w, "MediaNameCb")->currentText().trimmed(), QStringLiteral("MEDIA 2"));
    w->PickUpExecute(2, QStringLiteral("\"4\",\"MEDIA 4\""));
    EXPECT_EQ(w->Job().Records.Rec212List.at(0), "04");
    // A function key hides every page.
    click(w, 5, 2);
    for (const char *page : {"PluPanel", "ClerkPanel", "MediaPanel", "ArrangePanel"})
        EXPECT_FALSE(find<QWidget>(w, page)->isVisibleTo(w)) << page;

    // The PLU pick-up: a code that is not there beeps and stores nothing.
    click(w, 2, 2);
    DialogService::clearScript();
    w->PickUpExecute(1, QStringLiteral("\"1\",\"999999\",\"X\""));
    EXPECT_EQ(DialogService::beeps(), 1);
    EXPECT_EQ(w->Job().Records.Rec205List.at(2), "000050");
    w->PickUpExecute(1, QStringLiteral("\"2\",\"000010\",\"PLU 1\""));
    EXPECT_EQ(w->Job().Records.Rec205List.at(2), "000010");

    ASSERT_TRUE(jobs_->File_Save());
    QApplication::processEvents();
    const auto m205 = linesOf(job_, "0205:3/");
    ASSERT_EQ(m205.size(), 1u);
    EXPECT_EQ(m205[0], "0205:3/000010");
    EXPECT_EQ(linesOf(job_, "0305:2/"), std::vector<std::string>{"0305:2/0005"});
    w->close();
    QApplication::processEvents();
}

TEST_F(KeyAssign, KelvPluKeysWithoutMenuLevelsAndActivationTakesNewNames)
{
    useSample(220, [](std::string &l) {
        if (l.rfind("%1208,", 0) == 0)
            l = "%1299,0";
    });
    // A PLU whose code is the number of PLU key 7.
    std::vector<std::string> lines = sampleLines(220);
    for (const std::string &l : sampleLines(220))
        if (l.rfind("9010:R00000000000010\t", 0) == 0)
            lines.push_back("9010:R00000000000007\tNSEVEN" + l.substr(l.find("\tnPLU")));
    job_ = openSampleJob(220, lines);
    TEditKeyForm *w = openEntry("AEdit_FlatKey");
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(w->Job().PluNamesOnKeys);
    const int base = w->Job().Ranges.PluKeyBase;
    // The first two key positions: PLU key 7 and a clerk key.
    std::vector<keyboard::Cell> keys;
    for (int row = 1; row <= w->Job().Sheet.rows() && keys.size() < 2; ++row)
        for (int col = 1; col <= w->Job().Sheet.cols() && keys.size() < 2; ++col)
            if (w->Job().Sheet.at(col, row).Shape == keyboard::ksSingle)
                keys.push_back({col, row});
    ASSERT_EQ(keys.size(), 2u);
    w->Job().Sheet.at(keys[0].col, keys[0].row).KeyCode = base + 6;
    w->Job().Sheet.at(keys[1].col, keys[1].row).KeyCode = w->Job().Ranges.ClerkKeyBase + 1;
    int width = 0;
    for (const auto &e : orvik::jobTables().PluParaList)
        if (e.Letter == 'R') {
            width = e.Width;
            break;
        }
    ASSERT_GT(width, 1);
    w->SetEditMode(0);
    // Without a fixed key type the PLU key switches the list to PLU keys.
    find<QAbstractButton>(w, "FixKeyCh")->click();
    click(w, keys[0].col, keys[0].row);
    auto *pluNo = find<QComboBox>(w, "PluNoCb");
    EXPECT_TRUE(find<QWidget>(w, "PluPanel")->isVisibleTo(w));
    EXPECT_FALSE(pluNo->isEnabled());
    EXPECT_FALSE(find<QWidget>(w, "MenuList")->isVisibleTo(w));
    EXPECT_EQ(pluNo->currentText().toStdString(), std::string(std::size_t(width) - 1, '0') + "7");
    EXPECT_EQ(find<QComboBox>(w, "PluNameCb")->currentText(), QStringLiteral("SEVEN"));
    EXPECT_EQ(find<QLineEdit>(w, "BaseKeyName")->text().isEmpty(), false);

    // Clerks renamed and added elsewhere: the next activation shows them.
    auto &clerks = orvik::jobTables().Lists.ClerkNameList.items;
    const int before = find<QComboBox>(w, "ClerkNameCb")->count();
    clerks[1] = "RENAMED";
    clerks.push_back("ADDED");
    QMdiArea *area = w->Host().MdiArea();
    ASSERT_NE(area, nullptr);
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->EditKeyImageForm()->parentWidget()));
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
    QApplication::processEvents();
    auto *names = find<QComboBox>(w, "ClerkNameCb");
    EXPECT_EQ(names->count(), before + 1);
    EXPECT_EQ(names->itemText(0), QStringLiteral("RENAMED"));
    EXPECT_EQ(find<QComboBox>(w, "ClerkNoCb")->count(), names->count());
    w->close();
    QApplication::processEvents();
}

TEST_F(KeyAssign, ThePluPickUpOpensOnTheKeysPluAndItsOkStoresTheRow)
{
    TEditKeyForm *w = openClassic("AEdit_FlatKey", {"0204:3/000030"});
    ASSERT_NE(w, nullptr);
    w->Job().Sheet.at(2, 2).KeyCode = 12;  // PLU key 3
    click(w, 2, 2);
    auto *pluNo = find<QComboBox>(w, "PluNoCb");
    ASSERT_EQ(pluNo->currentText(), QStringLiteral("000030"));
    int shownRow = -1;
    QTimer::singleShot(0, [&] {
        orvik::TPickupForm *f = orvik::PickupForm;
        ASSERT_NE(f, nullptr);
        auto *grid = f->findChild<controls::TStringGridEx *>();
        ASSERT_NE(grid, nullptr);
        shownRow = grid->Row();
        // The row of PLU 000050 chosen: its OK stores it.
        grid->FocusCell(1, pluNo->findText(QStringLiteral("000050")) + 1);
        f->OkBtnClick();
    });
    w->PluPickUp();
    EXPECT_EQ(shownRow, pluNo->findText(QStringLiteral("000030")) + 1);
    EXPECT_EQ(pluNo->currentText(), QStringLiteral("000050"));
    EXPECT_EQ(w->Job().Records.Rec204List.at(2), "000050");
    w->close();
    QApplication::processEvents();
}

TEST_F(KeyAssign, ClerkAndMediaPickUpsStoreTheNumberOfTheChosenRow)
{
    TEditKeyForm *w = openClassic("AEdit_FlatKey", {"0305:2/03", "0212:1/02"});
    ASSERT_NE(w, nullptr);
    w->Job().Sheet.at(3, 2).KeyCode = 31;  // clerk key 2
    w->Job().Sheet.at(4, 2).KeyCode = 40;  // media key 1
    struct Case { int col, row; void (TEditKeyForm::*pickUp)(); const char *stored; };
    for (const Case& c : {Case{3, 2, &TEditKeyForm::ClerkPickUp, "0004"}, Case{4, 2, &TEditKeyForm::MediaPickUp, "03"}}) {
        click(w, c.col, c.row);
        QString numberShown;
        QTimer::singleShot(0, [&] {
            orvik::TPickupForm *f = orvik::PickupForm;
            ASSERT_NE(f, nullptr);
            auto *grid = f->findChild<controls::TStringGridEx *>();
            ASSERT_NE(grid, nullptr);
            const int row = c.col == 3 ? 4 : 3;
            numberShown = grid->Cells(0, row);
            grid->FocusCell(1, row);
            f->OkBtnClick();
        });
        (w->*c.pickUp)();
        EXPECT_EQ(numberShown.toInt(), c.col == 3 ? 4 : 3) << c.stored;
    }
    EXPECT_EQ(w->Job().Records.Rec305List.at(1), "0004");
    EXPECT_EQ(w->Job().Records.Rec212List.at(0), "03");
    w->close();
    QApplication::processEvents();
}

TEST_F(KeyAssign, KelvMacroStepsAreStoredWithTheirCodes)
{
    useSample(220);
    // "#108" names the functions a macro step can hold: two of the "#101" keys.
    const QString pad = path(QStringLiteral("para/S220.PAD"));
    std::string text = readFile(pad);
    const std::size_t from = text.find("#108\r\n") + 6;
    text.replace(from, text.find("#000", from) - from, "$0103,Clear\r\n$0104,Void\r\n");
    // The macro key has a name of its own, by which the key name combo designates it.
    text.insert(text.find("#101\r\n") + 6, "$0400,Macro 1\r\n");
    {
        QFile f(pad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), qint64(text.size()));
    }
    job_ = openSampleJob(220, sampleLines(220));
    TEditKeyForm *w = openEntry("AEdit_FlatKey");
    ASSERT_NE(w, nullptr);
    const keyboard::KeyRanges &r = w->Job().Ranges;
    std::vector<keyboard::Cell> keys;
    for (int row = 1; row <= w->Job().Sheet.rows() && keys.size() < 5; ++row)
        for (int col = 1; col <= w->Job().Sheet.cols() && keys.size() < 5; ++col)
            if (w->Job().Sheet.at(col, row).Shape == keyboard::ksSingle)
                keys.push_back({col, row});
    ASSERT_EQ(keys.size(), 5u);
    const int codes[] = {r.ArrangeKeyBase, 0x0103, 0x0104, r.PluKeyBase, 0x4003};
    for (std::size_t i = 0; i < 5; ++i)
        w->Job().Sheet.at(keys[i].col, keys[i].row).KeyCode = codes[i];
    click(w, keys[0].col, keys[0].row);
    ASSERT_TRUE(find<QWidget>(w, "ArrangePanel")->isVisibleTo(w));
    find<QAbstractButton>(w, "AddBtn")->click();
    DialogService::clearScript();
    click(w, keys[1].col, keys[1].row);
    click(w, keys[2].col, keys[2].row);
    click(w, keys[3].col, keys[3].row);  // a PLU key
    click(w, keys[4].col, keys[4].row);  // the code 16387
    EXPECT_EQ(DialogService::beeps(), 2);
    auto *steps = find<QListWidget>(w, "ArgRgtLbx");
    ASSERT_EQ(steps->count(), 2);
    EXPECT_EQ(steps->item(0)->text(), QStringLiteral("Clear"));
    find<QAbstractButton>(w, "AddBtn")->click();
    ASSERT_TRUE(jobs_->File_Save());
    QApplication::processEvents();
    std::string want = "5121:1/M0301/0401/";
    for (int s = 2; s < r.ArrangeSteps; ++s)
        want += "0000/";
    EXPECT_EQ(linesOf(job_, "5121:1/"), std::vector<std::string>{want});
    w->close();
    QApplication::processEvents();
}

namespace {

// The sample's PLU lines replaced by count PLUs from its first line's fields,
// named by name(i) (i from 1).
std::vector<std::string> withPlus(std::vector<std::string> lines, const char *code, int count,
                                  const std::function<std::string(int)> &line)
{
    std::erase_if(lines, [code](const std::string &l) { return l.rfind(code, 0) == 0; });
    for (int i = 1; i <= count; ++i)
        lines.push_back(line(i));
    return lines;
}

} // namespace

TEST_F(KeyAssign, ThePluListAssignsTheRowTheUserMovesTo)
{
    // 500 PLUs: names "PLU n", every 100th "SALAD n", PLU 250 "soup".
    useSample(101);
    std::string first;
    for (const std::string &l : sampleLines(101))
        if (l.rfind("9001:", 0) == 0) {
            first = l;
            break;
        }
    ASSERT_FALSE(first.empty());
    const std::size_t tab = first.find("\tL");
    auto plu = [&](int i) {
        char code[16];
        std::snprintf(code, sizeof code, "%06d", i * 10);
        const std::string name = i == 250 ? "soup" : i % 100 == 0 ? "SALAD " + std::to_string(i) : "PLU " + std::to_string(i);
        return "9001:R" + std::string(code) + "\tN" + name + first.substr(tab);
    };
    job_ = openSampleJob(101, withPlus(sampleLines(101), "9001:", 500, plu));
    TEditKeyForm *w = openEntry("AEdit_FlatKey");
    ASSERT_NE(w, nullptr);
    const int base = w->Job().Ranges.PluKeyBase;
    keyboard::Cell key;
    for (int r = w->Job().Sheet.rows(); r >= 1; --r)
        for (int c = 1; c <= w->Job().Sheet.cols(); ++c)
            if (w->Job().Sheet.at(c, r).Shape != keyboard::ksOutside)
                key = {c, r};
    ASSERT_GT(key.col, 0);
    w->Job().Sheet.at(key.col, key.row).KeyCode = base;
    w->SetEditMode(0);
    click(w, key.col, key.row);
    ASSERT_TRUE(find<QWidget>(w, "PluPanel")->isVisibleTo(w));
    auto *grid = find<controls::TStringGridEx>(w, "KeyNameGrid");
    find<QAbstractButton>(w, "PluListBtn")->click();
    ASSERT_EQ(w->GridListMode(), TEditKeyForm::ListMode::Plu);
    EXPECT_EQ(find<QAbstractButton>(w, "PluListBtn")->text(), QStringLiteral("Function Key"));
    EXPECT_EQ(grid->RowCount(), 502);
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("----------"));
    EXPECT_EQ(grid->Cells(1, 0), QStringLiteral("PLU Name"));
    const keyboard::RecordList &level1 = *w->Job().menuList(0);
    // Programmatic moves (the opening) assigned nothing.
    EXPECT_FALSE(w->Job().Modified);

    // A click on a row, and the arrow keys, assign the row reached.
    grid->FocusCell(1, 4);
    EXPECT_EQ(level1.at(0), "000030");
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(level1.at(0), "000040");
    // Sorted by name, a row still assigns its own PLU.
    grid->SortByColumn(1, false);
    const int row = [&] {
        for (int r = 1; r < grid->RowCount(); ++r)
            if (grid->Cells(1, r) == QStringLiteral("PLU 7"))
                return r;
        return -1;
    }();
    ASSERT_GT(row, 0);
    grid->FocusCell(1, row);
    EXPECT_EQ(level1.at(0), "000070");
    // "S" finds the next name starting with S and wraps; "soup" is never found.
    grid->SortByColumn(1, true);
    grid->FocusCell(1, 1);
    QTest::keyClick(grid, Qt::Key_S);
    EXPECT_EQ(grid->Cells(1, grid->Row()).left(6), QStringLiteral("SALAD "));
    const int firstSalad = grid->Row();
    for (int n = 0; n < 5; ++n)
        QTest::keyClick(grid, Qt::Key_S);
    EXPECT_EQ(grid->Row(), firstSalad);  // five salads: round to the first again
    EXPECT_EQ(level1.at(0), std::string(grid->Store().Cell(0, firstSalad)));
    // The "----------" row stores no PLU, written 0.
    grid->SortByColumn(0, true);
    for (int r = 1; r < grid->RowCount(); ++r)
        if (grid->Cells(0, r) == QStringLiteral("----------"))
            grid->FocusCell(0, r);
    EXPECT_EQ(level1.at(0), "----------");
    ASSERT_TRUE(jobs_->File_Save());
    EXPECT_EQ(linesOf(job_, "0204:1/"), std::vector<std::string>{"0204:1/0"});

    // The wheel scrolls without assigning.
    grid->FocusCell(1, 3);
    const std::string before = level1.at(0);
    QWheelEvent wheel(QPointF(20, 40), grid->viewport()->mapToGlobal(QPointF(20, 40)), QPoint(), QPoint(0, -240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &wheel);
    EXPECT_EQ(level1.at(0), before);
    // A letter typed in the grid leaves the next click on an edit mode working.
    QTest::keyClick(grid, Qt::Key_N);
    find<QAbstractButton>(w, "DispGrpItem1")->click();
    EXPECT_EQ(w->EditMode(), 1);
    w->SetEditMode(0);

    // The same button closes the list.
    find<QAbstractButton>(w, "PluListBtn")->click();
    EXPECT_EQ(w->GridListMode(), TEditKeyForm::ListMode::Keys);
    EXPECT_EQ(find<QAbstractButton>(w, "PluListBtn")->text(), QStringLiteral("PLU List"));
    w->close();
    QApplication::processEvents();
}

TEST_F(KeyAssign, KelvKitchenPrinterFilterAndAKeyFunctionFromTheGrid)
{
    useSample(220);
    const QString pad = path(QStringLiteral("para/S220.PAD"));
    std::string text = readFile(pad);
    text.insert(text.find("#000", text.find("#101\r\n")), "258,FOO\r\n");
    {
        QFile f(pad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), qint64(text.size()));
    }
    std::string first;
    for (const std::string &l : sampleLines(220))
        if (l.rfind("9010:", 0) == 0) {
            first = l;
            break;
        }
    const char *kp[] = {"04", "03", "0C", "08"};
    auto plu = [&](int i) {
        std::string l = first;
        l.replace(l.find("R00000000000010"), 15, "R0000000000000" + std::to_string(i));
        l.replace(l.find("\tK00"), 4, std::string("\tK") + kp[i - 1]);
        return l;
    };
    std::vector<std::string> lines = withPlus(sampleLines(220), "9010:", 4, plu);
    std::erase_if(lines, [](const std::string &l) { return l.rfind("0213:", 0) == 0; });
    lines.push_back("0213:1/3412");
    lines.push_back("0213:2/FFFF");
    job_ = openSampleJob(220, lines);
    TEditKeyForm *w = openEntry("AEdit_FlatKey");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Job().Records.PluKpList.size(), 4u);

    // The key function: FOO from the grid onto (18, 11), written low byte first.
    w->SetEditMode(0);
    click(w, 18, 11);
    auto *grid = find<controls::TStringGridEx>(w, "KeyNameGrid");
    int foo = -1;
    for (int r = 1; r < grid->RowCount(); ++r)
        if (grid->Cells(0, r) == QStringLiteral("FOO"))
            foo = r;
    ASSERT_GT(foo, 0);
    grid->FocusCell(0, foo);
    EXPECT_EQ(w->Job().Sheet.at(18, 11).KeyCode, 258);
    EXPECT_TRUE(w->Job().KeysModified);
    ASSERT_TRUE(jobs_->File_Save());
    EXPECT_EQ(linesOf(job_, "0213:1/"), std::vector<std::string>{"0213:1/3412"});
    EXPECT_EQ(linesOf(job_, "0213:2/"), std::vector<std::string>{"0213:2/0201"});

    // The kitchen-printer filter on item 3: PLUs 1 and 3 (bit 2 of their K values).
    w->Job().Sheet.at(1, 1).KeyCode = w->Job().Ranges.PluKeyBase;
    find<QAbstractButton>(w, "FixKeyCh")->click();
    w->KeyImgMsDown(CellRect{18, 11, 18, 11}, Qt::LeftButton);
    find<QListWidget>(w, "KeyTypeList")->setCurrentRow(1);
    w->KeyTypeListClick();
    ASSERT_TRUE(find<QWidget>(w, "PluPanel")->isVisibleTo(w));
    find<QAbstractButton>(w, "PluListBtn")->click();
    EXPECT_EQ(find<QAbstractButton>(w, "PluListBtn")->text(), QStringLiteral("HARD PLU List"));
    ASSERT_TRUE(find<QWidget>(w, "SetBox")->isEnabled());
    find<QAbstractButton>(w, "SetBox")->click();
    find<QAbstractButton>(w, "KRoundBtn")->click();
    auto *kpCb = find<QComboBox>(w, "KPCb");
    ASSERT_TRUE(kpCb->isEnabled());
    ASSERT_GT(kpCb->count(), 3);
    kpCb->setCurrentIndex(3);
    emit kpCb->activated(3);
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("00000000000001"));
    EXPECT_EQ(grid->Cells(0, 2), QStringLiteral("00000000000003"));
    // Nothing matches: one empty row that assigns nothing.
    kpCb->setCurrentIndex(8 < kpCb->count() ? 8 : kpCb->count() - 2);
    emit kpCb->activated(kpCb->currentIndex());
    if (grid->RowCount() == 2 && grid->Cells(0, 1).isEmpty()) {
        w->Job().Modified = false;
        grid->FocusCell(0, 1);
        EXPECT_FALSE(w->Job().Modified);
    }
    // Unticked: the whole list again (Kelv).
    find<QAbstractButton>(w, "SetBox")->click();
    EXPECT_EQ(w->GridListMode(), TEditKeyForm::ListMode::Plu);
    EXPECT_EQ(grid->RowCount(), 6);
    w->Job().Modified = false;
    w->close();
    QApplication::processEvents();
}

TEST_F(KeyAssign, OpenAndSaveAsLayoutFiles)
{
    TEditKeyForm *w = openClassic("AEdit_FlatKey");
    ASSERT_NE(w, nullptr);
    DialogService::clearScript();
    // A file without key tops: error 103, nothing marked.
    const QString bad = path(QStringLiteral("bad.klf"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("MODEL:101\r\nX1Y1T10N5\r\n");
    }
    DialogService::queueFileName(bad);
    w->OpnBtnClick();
    ASSERT_FALSE(DialogService::requests().empty());
    EXPECT_EQ(DialogService::requests().back().text, QStringLiteral("This key layout file is Error."));
    EXPECT_FALSE(w->Job().Modified);
    // A good one: applied, marked for the save.
    const QString good = path(QStringLiteral("good.klf"));
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("MODEL:999\r\nS1\r\nX2Y3T10N7\r\nD7,1:5,A,B,C,Arial,6,1,1,0,0,1,0,16777215\r\nZ0\r\n");
    }
    DialogService::queueFileName(good);
    w->OpnBtnClick();
    EXPECT_TRUE(w->Job().Modified);
    EXPECT_TRUE(w->Job().KeysModified);
    EXPECT_EQ(w->Job().Sheet.at(2, 3).KeyCode, 7);
    // Save As writes the layout where asked; the folders are remembered.
    const QString out = path(QStringLiteral("out/copy.klf"));
    QDir().mkpath(path(QStringLiteral("out")));
    DialogService::queueFileName(out);
    w->SavBtnClick();
    const std::string saved = readFile(out);
    EXPECT_NE(saved.find("X2Y3T10N7\r\n"), std::string::npos);
    EXPECT_NE(saved.find("D7,1:5,A,B,C,Arial,6,1,1,0,0,1,0,16777215\r\n"), std::string::npos);
    EXPECT_EQ(orvik::jobState().DialogFolder("SaveDialog", "Edit_Key"), QFileInfo(out).absolutePath().toStdString() + "/");
    EXPECT_EQ(orvik::jobState().DialogFolder("OpenDialog", "Edit_Key"), QFileInfo(good).absolutePath().toStdString() + "/");
    w->Job().Modified = false;
    w->close();
    QApplication::processEvents();
}

namespace {

// Clicks on a key-top line box with the given modifiers.
void clickLine(TEditKeyForm *w, int line, Qt::KeyboardModifiers mods = {})
{
    auto *box = w->findChild<QLineEdit *>(QStringLiteral("Line%1").arg(line));
    QTest::mouseClick(box, Qt::LeftButton, mods, QPoint(5, 5));
}

} // namespace

TEST_F(KeyAssign, KeyTopSizesFontsColoursAndAlignmentReachTheSelection)
{
    TEditKeyForm *w = openClassic("AEdit_FlatKey");
    ASSERT_NE(w, nullptr);
    keyboard::KeyboardJob &kb = w->Job();
    // Key 5 on (2, 2) and a 2 x 2 block of keys 6 from (4, 4).
    kb.Sheet.at(2, 2).KeyCode = 5;
    for (int c = 4; c <= 5; ++c)
        for (int r = 4; r <= 5; ++r)
            kb.Sheet.at(c, r).KeyCode = 6 + (c - 4) * 2 + (r - 4);
    for (int code : {5, 6, 7, 8, 9})
        for (int k = 1; k <= 7; ++k) {
            keyboard::TKeyImgDat1 &l = *kb.ClassicImages.at(code, k, 0);
            l.Size = 6;
            l.Text = k <= 2 ? "T" + std::to_string(k) : std::string();
        }
    w->SetEditMode(1);
    drag(w, at(w, 2, 2), at(w, 2, 2));
    ASSERT_EQ(w->SelRect(), (CellRect{2, 2, 2, 2}));
    EXPECT_EQ(find<QLineEdit>(w, "Line1")->text(), QStringLiteral("T1"));
    auto *size3 = find<QLineEdit>(w, "Size3");
    EXPECT_EQ(size3->text(), QStringLiteral("6"));
    // 10 in Size3: line 4 (the first empty line) gives 4.
    size3->selectAll();
    QTest::keyClicks(size3, QStringLiteral("10"));
    std::vector<int> sizes;
    for (int k = 1; k <= 7; ++k)
        sizes.push_back(kb.ClassicImages.at(5, k, 0)->Size);
    EXPECT_EQ(sizes, (std::vector<int>{6, 6, 10, 2, 6, 6, 6}));
    EXPECT_EQ(find<QLineEdit>(w, "Size4")->text(), QStringLiteral("2"));
    // Save As writes them.
    const QString out = path(QStringLiteral("sizes.klf"));
    DialogService::queueFileName(out);
    w->SavBtnClick();
    const std::string saved = readFile(out);
    for (const char *d : {"D5,1:2,T1,Arial,6,", "D5,2:2,T2,Arial,6,", "D5,3:0,,Arial,10,", "D5,4:0,,Arial,2,"})
        EXPECT_NE(saved.find(d), std::string::npos) << d << saved.substr(saved.find("\r\nD5,"), 300);
    // 50 shows 42; letters are dropped.
    auto *size1 = find<QLineEdit>(w, "Size1");
    size1->selectAll();
    QTest::keyClicks(size1, QStringLiteral("50"));
    EXPECT_EQ(size1->text(), QStringLiteral("42"));
    EXPECT_EQ(kb.ClassicImages.at(5, 1, 0)->Size, 42);
    size1->selectAll();
    QTest::keyClicks(size1, QStringLiteral("9x"));
    EXPECT_EQ(size1->text(), QStringLiteral("9"));

    // A text typed reaches the single key.
    auto *line3 = find<QLineEdit>(w, "Line3");
    line3->selectAll();
    QTest::keyClicks(line3, QStringLiteral("NEW"));
    EXPECT_EQ(kb.ClassicImages.at(5, 3, 0)->Text, "NEW");

    // Line selection: a drag from Line2 past Line7 selects 2 to 7; Shift+Down in Line3 selects 3 and 4.
    auto *line2 = find<QLineEdit>(w, "Line2");
    QTest::mousePress(line2, Qt::LeftButton, {}, QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 200), QPointF(line2->mapToGlobal(QPoint(5, 200))), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(line2, &move);
    QTest::mouseRelease(line2, Qt::LeftButton, {}, QPoint(5, 200));
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(w->LineSelected(k), k >= 2) << k;
    w->LineSelDel(true);
    clickLine(w, 3);
    QTest::keyClick(line3, Qt::Key_Down, Qt::ShiftModifier);
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(w->LineSelected(k), k == 3 || k == 4) << k;
    EXPECT_EQ(w->ActiveLine(), 4);

    // The colour grid: no line focused changes nothing; line 3 focused with 1 and 5 selected colours 1, 3, 5.
    w->LineSelDel(true);
    clickLine(w, 1, Qt::ControlModifier);
    clickLine(w, 5, Qt::ControlModifier);
    clickLine(w, 3, Qt::ControlModifier);
    clickLine(w, 3, Qt::ControlModifier);  // focused, not selected
    ASSERT_EQ(w->ActiveLine(), 3);
    ASSERT_TRUE(w->LineSelected(1) && w->LineSelected(5) && !w->LineSelected(3));
    auto *grid = find<QWidget>(w, "ColorGrid");
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(16 * 1 + 8, 16 * 2 + 8));   // red text
    QTest::mouseClick(grid, Qt::RightButton, {}, QPoint(16 * 3 + 8, 16 * 2 + 8));  // yellow band
    for (int k = 1; k <= 7; ++k) {
        const bool coloured = k == 1 || k == 3 || k == 5;
        EXPECT_EQ(kb.ClassicImages.at(5, k, 0)->BackColor, coloured ? 0x00FFFFu : 0xFFFFFFu) << k;
    }
    EXPECT_EQ(kb.ClassicImages.at(5, 1, 0)->Color, 0x0000FFu);

    // A 2 x 2 block: font, background and alignment reach every key; texts do not.
    drag(w, at(w, 4, 4), at(w, 5, 5));
    ASSERT_EQ(w->SelRect(), (CellRect{4, 4, 5, 5}));
    for (int k = 1; k <= 7; ++k)
        EXPECT_TRUE(w->LineSelected(k));
    EXPECT_FALSE(find<QWidget>(w, "PreImg")->isVisibleTo(w));
    QFont times(QStringLiteral("Liberation Serif"));
    times.setBold(true);
    DialogService::queueFont(times);
    w->FntBtnClick();
    DialogService::queueColor(QColor(0, 0, 255));
    w->BGcBtnClick();
    find<QAbstractButton>(w, "RgtBtn")->click();
    QTest::keyClicks(find<QLineEdit>(w, "Line1"), QStringLiteral("X"));
    for (int code : {6, 7, 8, 9})
        for (int k = 1; k <= 7; ++k) {
            const keyboard::TKeyImgDat1 &l = *kb.ClassicImages.at(code, k, 0);
            EXPECT_EQ(l.FontName, "Liberation Serif") << code << "/" << k;
            EXPECT_EQ(l.Style, keyboard::fsBold);
            EXPECT_EQ(l.BackColor, 0xFF0000u);
            EXPECT_EQ(l.Alignment, keyboard::KeyAlignment::Right);
            EXPECT_EQ(l.Text, k <= 2 ? "T" + std::to_string(k) : std::string());
        }
    EXPECT_EQ(kb.ClassicImages.at(5, 1, 0)->FontName, "Arial");
    w->Job().Modified = false;
    w->close();
    QApplication::processEvents();
}

TEST_F(KeyAssign, DoubleWidthMarksTheSelectedText)
{
    TEditKeyForm *w = openClassic("AEdit_FlatKey");
    ASSERT_NE(w, nullptr);
    keyboard::KeyboardJob &kb = w->Job();
    kb.Sheet.at(2, 2).KeyCode = 5;
    kb.ClassicImages.at(5, 2, 0)->Text = "AB C";
    orvik::jobState().DoubleWidthChar = '_';
    w->SetEditMode(1);
    drag(w, at(w, 2, 2), at(w, 2, 2));
    ASSERT_TRUE(find<QWidget>(w, "DbBtn")->isEnabled());
    auto *line2 = find<QLineEdit>(w, "Line2");
    clickLine(w, 2);
    line2->selectAll();
    find<QAbstractButton>(w, "DbBtn")->click();
    EXPECT_EQ(kb.ClassicImages.at(5, 2, 0)->Text, "A_B_ C_");
    EXPECT_EQ(line2->text(), QStringLiteral("A_B_ C_"));
    EXPECT_TRUE(kb.Modified);
    kb.Modified = false;
    w->close();
    QApplication::processEvents();
}

TEST_F(KeyAssign, CharacterKeysFromTheCharacterGrid)
{
    std::vector<std::string> chars;
    for (int n = 1; n <= 47; ++n)
        chars.push_back("0210:" + std::to_string(n) + "/41");
    TEditKeyForm *w = openClassic("AEdit_FlatKey", chars);
    ASSERT_NE(w, nullptr);
    keyboard::KeyboardJob &kb = w->Job();
    ASSERT_EQ(kb.Sheet.at(12, 7).symbol(3), 0x41);
    QFile::remove(QString::fromStdString(orvik::jobState().EcmPath));
    w->SetEditMode(2);
    click(w, 12, 7);
    auto *grid = find<controls::TStrColGrid>(w, "DataGrid");
    EXPECT_EQ(grid->Row(), 0x41);
    EXPECT_EQ(w->CharRow(), 0x41);
    kb.Modified = false;
    // A grey row takes no character.
    grid->FocusCell(1, 0x1F);
    EXPECT_EQ(kb.Sheet.at(12, 7).symbol(3), 0x41);
    EXPECT_FALSE(kb.Modified);
    grid->FocusCell(1, 0x5A);
    EXPECT_EQ(kb.Sheet.at(12, 7).symbol(3), 0x5A);
    EXPECT_EQ(find<QLineEdit>(w, "ChrAscEdit")->text(), QStringLiteral("Z"));
    EXPECT_TRUE(kb.Modified);
    ASSERT_TRUE(jobs_->File_Save());
    const auto lines = linesOf(job_, "0210:");
    ASSERT_EQ(lines.size(), 47u);
    EXPECT_EQ(lines[0], "0210:1/5A");
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], "0210:" + std::to_string(i + 1) + "/41");
    EXPECT_TRUE(linesOf(job_, "0211:").empty());

    // A symbol typed for row 41 goes to the character table file; then a font for it.
    grid->FocusCell(1, 0x41);
    auto *symbol = find<QLineEdit>(w, "ChrSymEdit");
    symbol->selectAll();
    QTest::keyClicks(symbol, QStringLiteral("AB"));
    EXPECT_EQ(kb.Symbols.text(0x41), "AB");
    EXPECT_EQ(grid->Cells(2, 0x41), QStringLiteral("AB"));
    ASSERT_TRUE(jobs_->File_Save());
    const QString ecm = QString::fromStdString(orvik::jobState().EcmPath);
    ASSERT_TRUE(QFile::exists(ecm));
    keyboard::SymbolData back;
    back.load(orvik::jobState().EcmPath, orvik::jobState().EcrCharTable, kb.family());
    EXPECT_EQ(back.text(0x41), "AB");
    auto *font = find<QComboBox>(w, "CharFontCb");
    font->setEditText(QStringLiteral("Courier New"));
    emit font->textActivated(font->currentText());
    EXPECT_EQ(grid->Cells(3, 0x41), QStringLiteral("Courier New"));
    ASSERT_TRUE(jobs_->File_Save());
    back.load(orvik::jobState().EcmPath, orvik::jobState().EcrCharTable, kb.family());
    EXPECT_EQ(back.font(0x41), "Courier New");
    w->close();
    QApplication::processEvents();
}

TEST_F(KeyAssign, WithoutCharacterKeyLinesNoKeyTakesACharacter)
{
    TEditKeyForm *w = openClassic("AEdit_FlatKey");
    ASSERT_NE(w, nullptr);
    keyboard::KeyboardJob &kb = w->Job();
    w->SetEditMode(2);
    click(w, 12, 7);
    auto *grid = find<controls::TStrColGrid>(w, "DataGrid");
    grid->FocusCell(1, 0x5A);
    EXPECT_NE(kb.Sheet.at(12, 7).symbol(3), 0x5A);
    EXPECT_FALSE(kb.Modified);
    kb.Modified = true;
    ASSERT_TRUE(jobs_->File_Save());
    EXPECT_TRUE(linesOf(job_, "0210:").empty());
    EXPECT_TRUE(linesOf(job_, "0211:").empty());
    w->close();
    QApplication::processEvents();
}

TEST_F(KeyAssign, Vesh3KeysWithCompanionCodesAndAKeyFunctionFromTheGrid)
{
    const std::string pam = "#217,1,0,1,228,C1_2:\r\n#215,1,0,1,228,C1_2:\r\n#204,1,0,4,8,P1_4:\r\n"
                            "%1000,Small Vesh3\r\n%1150,SL:F5Pxxxxxx11,M1L\r\n%1200,257,200\r\n%1204,513,50\r\n"
                            "%1220,0\r\n%1221,1000\r\n%1230,1\r\n";
    const std::string pad = "#101\r\n31,XYZ\r\n#000\r\n#102\r\nPLU\r\n#000\r\n#103\r\nLU\r\n#000\r\n";
    for (const auto &[ext, text] : {std::pair<const char *, std::string>{".PAM", pam}, {".PAD", pad}}) {
        QFile f(path(QStringLiteral("para/S120")) + QLatin1String(ext));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
    }
    paraFiles_[120] = path(QStringLiteral("para/S120.PAM"));
    job_ = writeEdf(QStringLiteral("job.edf"),
                    {"0217:1/1F", "0217:2/00", "0217:3/01", "0217:4/02", "0215:1/FF", "0215:2/FF", "0215:3/0A",
                     "0215:4/05"},
                    120);
    ASSERT_EQ(jobs_->OpenJob(job_), 0);
    TEditKeyForm *w = openEntry("AEdit_FlatKey");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Job().familyId(), keyboard::FamilyId::Vesh3);
    const keyboard::KeySheet &sheet = w->Job().Sheet;
    EXPECT_EQ(sheet.at(12, 13).KeyCode, 31);
    EXPECT_EQ(sheet.at(12, 12).KeyCode, 0);
    EXPECT_EQ(sheet.at(12, 11).KeyCode, 266);
    EXPECT_EQ(sheet.at(12, 10).KeyCode, 517);
    EXPECT_EQ(keyboard::KeyCodeText(keyboard::SheetFamily::Vesh3, 31), QStringLiteral("031"));

    w->SetEditMode(0);
    click(w, 12, 12);
    auto *grid = find<controls::TStringGridEx>(w, "KeyNameGrid");
    int xyz = -1;
    for (int r = 1; r < grid->RowCount(); ++r)
        if (grid->Cells(0, r) == QStringLiteral("XYZ"))
            xyz = r;
    ASSERT_GT(xyz, 0);
    if (grid->Row() == xyz)
        grid->FocusCell(0, xyz == 1 ? 2 : 1);
    grid->FocusCell(0, xyz);
    EXPECT_EQ(sheet.at(12, 12).KeyCode, 31);
    ASSERT_TRUE(jobs_->File_Save());
    EXPECT_EQ(linesOf(job_, "0217:"), (std::vector<std::string>{"0217:1/1F", "0217:2/1F", "0217:3/01", "0217:4/02"}));
    EXPECT_EQ(linesOf(job_, "0215:"), (std::vector<std::string>{"0215:1/FF", "0215:2/FF", "0215:3/0A", "0215:4/05"}));
    w->close();
    QApplication::processEvents();
}

TEST_F(KeyAssign, KelvLayoutFileOpenedGivesTheKeyRecordsOfItsCells)
{
    useSample(220);
    const QString pad = path(QStringLiteral("para/S220.PAD"));
    std::string text = readFile(pad);
    text.insert(text.find("#000", text.find("#101\r\n")), "258,FOO\r\n");
    {
        QFile f(pad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), qint64(text.size()));
    }
    std::vector<std::string> lines = sampleLines(220);
    std::erase_if(lines, [](const std::string &l) { return l.rfind("0213:", 0) == 0; });
    lines.push_back("0213:1/3412");
    lines.push_back("0213:2/FFFF");
    job_ = openSampleJob(220, lines);
    TEditKeyForm *w = openEntry("AEdit_FlatKey");
    ASSERT_NE(w, nullptr);
    const QString file = path(QStringLiteral("foo.klf"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("MODEL:250\r\nS0\r\nX18Y11T10N258\r\nD258,1:3,FOO,Arial,6,0,0,0,0,1,0,16777215\r\nZ0\r\n");
    }
    DialogService::queueFileName(file);
    w->OpnBtnClick();
    EXPECT_EQ(w->Job().Sheet.at(18, 11).KeyCode, 258);
    EXPECT_TRUE(w->Job().KeysModified);
    ASSERT_TRUE(jobs_->File_Save());
    EXPECT_EQ(linesOf(job_, "0213:1/"), std::vector<std::string>{"0213:1/3412"});
    EXPECT_EQ(linesOf(job_, "0213:2/"), std::vector<std::string>{"0213:2/0201"});
    w->close();
    QApplication::processEvents();
}
