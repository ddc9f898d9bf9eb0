// The key sheet ("Keyboard Layout") beside its key layout editor on the
// screens users have: it opens at its designed size, beside the editor where
// both fit and over the editor's right part where they do not, and a click
// on a key leaves it in front, so that no window covers a key.
// The keyboard core first: its names are Qt's keywords.
#include "editors/keyboard/core/keyboardjob.h"

#include "windowsize.h"

#include "app/job/editorbase.h"
#include "editors/keyboard/keyform.h"
#include "editors/keyboard/keyimageform.h"
#include "editors/keyboard/keysheetpainter.h"
#include "common/ui/dialogservice.h"
#include "controls/gridbase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QWheelEvent>

namespace apptest {
namespace {

enum class SheetScreen { Desk, Laptop, SmallLaptop, SmallLaptopScale2 };

class KeySheetPlacement : public WindowFixture, public ::testing::WithParamInterface<SheetScreen> {
protected:
    KeySheetPlacement()
    {
        switch (GetParam()) {
        case SheetScreen::Desk: break;
        case SheetScreen::Laptop: screen_ = QSize(1366, 768); break;
        case SheetScreen::SmallLaptop: screen_ = QSize(1024, 768); break;
        case SheetScreen::SmallLaptopScale2:
            screen_ = QSize(1024, 768);
            scale_ = 2;
            break;
        }
    }
    void SetUp() override
    {
        // The laptops' main window maximised, as its stored placement says.
        if (GetParam() != SheetScreen::Desk)
            writeFile(QStringLiteral("orvik.ini"),
                      "[TMainForm]\r\nLeft=40\r\nTop=30\r\nWidth=786\r\nHeight=551\r\nState=2\r\n");
        WindowFixture::SetUp();
    }
};

// The designed client of the key-image window.
constexpr QSize kDesignedClient(500, 437);

// The cells of the sheet's keys, in the area's viewport coordinates.
std::vector<std::pair<QPoint, QRect>> keyCellsInArea(const SheetAndEditor &k, QWidget *viewport)
{
    std::vector<std::pair<QPoint, QRect>> out;
    const keyboard::KeySheet &sheet = k.editor->Job().Sheet;
    const int cs = k.editor->View().scale.cellSize;
    QWidget *canvas = k.editor->EditKeyImageForm()->KeyCav();
    for (int r = 1; r <= sheet.rows(); ++r)
        for (int c = 1; c <= sheet.cols(); ++c) {
            const int shape = sheet.at(c, r).Shape;
            if (shape == keyboard::ksOutside || shape == keyboard::ksNoKey)
                continue;
            const QPoint at = canvas->mapTo(viewport, QPoint((c - 1) * cs, (r - 1) * cs));
            out.emplace_back(QPoint(c, r), QRect(at, QSize(cs, cs)));
        }
    return out;
}

// The windows in front of the sheet that cover one of its keys, one line each.
QStringList keysCovered(QMdiArea &area, const SheetAndEditor &k)
{
    QStringList faults;
    const QList<QMdiSubWindow *> order = area.subWindowList(QMdiArea::StackingOrder);
    const qsizetype sheetAt = order.indexOf(k.sheetSub);
    const QRect room(QPoint(0, 0), area.viewport()->size());
    for (const auto &[cell, rect] : keyCellsInArea(k, area.viewport())) {
        if (!room.contains(rect))
            faults << QStringLiteral("key %1,%2 lies outside the workspace").arg(cell.x()).arg(cell.y());
        for (qsizetype i = sheetAt + 1; i < order.size(); ++i)
            if (order[i]->isVisible() && order[i]->geometry().intersects(rect))
                faults << QStringLiteral("key %1,%2 is under \"%3\"").arg(cell.x()).arg(cell.y()).arg(order[i]->windowTitle());
    }
    return faults;
}

TEST_P(KeySheetPlacement, TheSheetOpensAtItsSizeAndAKeyClickLeavesItsKeysInSight)
{
    for (const char *sample : {"ORV101.EDF", "ORV150.EDF", "ORVK220.EDF"}) {
        SCOPED_TRACE(sample);
        closeForm();
        orvik::TMainForm *f = openSample(sample);
        ASSERT_NE(f, nullptr);
        QTest::qWait(50);
        QMdiArea *area = f->mdiArea();
        int opened = 0;
        for (job::TActionA *e : f->jobs()->Entries()) {
            if (!e->isEnabled() || !e->SrcName.contains(QLatin1String("Key")) || e->SrcName.contains(QLatin1String("Touch")))
                continue;
            SCOPED_TRACE(e->SrcName.toStdString());
            const SheetAndEditor k = openKeyboard(*f, e->SrcName.toLatin1().constData());
            ASSERT_NE(k.sheetSub, nullptr);
            ++opened;
            QTest::qWait(20);
            const keyboard::KeySheet &sheet = k.editor->Job().Sheet;
            ASSERT_FALSE(sheet.empty());
            // The sheet at the cell size its designed client gives, whole cells.
            const int cell = std::min(kDesignedClient.width() / sheet.cols(), kDesignedClient.height() / sheet.rows());
            const QSize designed(cell * sheet.cols(), cell * sheet.rows());
            const QSize room = area->viewport()->size();
            const QSize client = k.editor->EditKeyImageForm()->clientSize();
            const QSize frame = job::SubWindowFrame(k.sheetSub);
            if (designed.width() + frame.width() <= room.width() && designed.height() + frame.height() <= room.height()) {
                EXPECT_GE(client.width(), designed.width());
                EXPECT_GE(client.height(), designed.height());
            }
            EXPECT_TRUE(QRect(QPoint(0, 0), room).contains(k.sheetSub->geometry()));
            const QSize least = job::SubWindowMinimum(k.sheetSub);
            EXPECT_GE(k.sheetSub->width(), least.width());
            EXPECT_GE(k.editorSub->width(), job::SubWindowMinimum(k.editorSub).width());
            // Side by side wherever the two fit.
            if (k.editorSub->width() + k.sheetSub->width() <= room.width()) {
                EXPECT_FALSE(k.sheetSub->geometry().intersects(k.editorSub->geometry()));
            }
            EXPECT_EQ(keysCovered(*area, k).join(QLatin1Char('\n')).toStdString(), "") << "as opened";
            // The current cell is a key, not a grey place between keys.
            const int opensOn = sheet.at(k.editor->CurCol(), k.editor->CurRow()).Shape;
            EXPECT_TRUE(opensOn != keyboard::ksOutside && opensOn != keyboard::ksNoKey)
                << k.editor->CurCol() << "," << k.editor->CurRow();
            // Clicks on the first and the last key: each selects its key, the
            // editor is the active window, and no window covers a key.
            const auto keys = keyCellsInArea(k, area->viewport());
            ASSERT_FALSE(keys.empty());
            const int cs = k.editor->View().scale.cellSize;
            for (const QPoint key : {keys.front().first, keys.back().first}) {
                QTest::mouseClick(k.editor->EditKeyImageForm()->KeyCav(), Qt::LeftButton, {},
                                  QPoint((key.x() - 1) * cs + cs / 2, (key.y() - 1) * cs + cs / 2));
                QTest::qWait(20);
                EXPECT_EQ(QPoint(k.editor->CurCol(), k.editor->CurRow()), key);
                EXPECT_EQ(area->activeSubWindow(), k.editorSub);
                EXPECT_EQ(keysCovered(*area, k).join(QLatin1Char('\n')).toStdString(), "")
                    << "after a click on key " << key.x() << "," << key.y();
            }
            closeEditors(*f);
        }
        EXPECT_GT(opened, 0);
    }
}

// The code of the key at a sheet cell, and whether the key list names it.
bool listNames(const keyboard::KeyboardJob &kb, int code, bool typeFixed)
{
    if (kb.familyId() == keyboard::FamilyId::Vesh3)
        return kb.KeyNames.indexOfCode(code) >= 0;
    // The large family: the list of the code's key type, or the function
    // keys' while the list's type is fixed.
    if (typeFixed)
        return kb.FuncKeyList.indexOfCode(code) >= 0;
    const keyboard::KeyRanges &r = kb.Ranges;
    auto in = [code](int base, int count) { return code >= base && code < base + count; };
    const keyboard::KeyNameList &list = in(r.PluKeyBase, r.PluKeyCount)         ? kb.PluKeyList
                                        : in(r.LookUpKeyBase, r.LookUpKeyCount)   ? kb.LookUpKeyList
                                        : in(r.CookingKeyBase, r.CookingKeyCount) ? kb.CookingKeyList
                                                                                  : kb.FuncKeyList;
    return list.indexOfCode(code) >= 0;
}

void clickKey(const SheetAndEditor &k, QPoint cell)
{
    const int cs = k.editor->View().scale.cellSize;
    QTest::mouseClick(k.editor->EditKeyImageForm()->KeyCav(), Qt::LeftButton, {},
                      QPoint((cell.x() - 1) * cs + cs / 2, (cell.y() - 1) * cs + cs / 2));
    QTest::qWait(20);
}

void wheel(QWidget *viewport, int angle)
{
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &e);
    QApplication::processEvents();
}

class KeySheetOnALaptop : public WindowFixture {
protected:
    KeySheetOnALaptop() { screen_ = QSize(1366, 768); }
};

// 150 and 220: after a key the list names, a click on a key whose code the
// list lacks shows no name in the Key List box, no current row in the list
// and (220) no assigned key name; the wheel over the list scrolls it and
// changes neither the key nor the list's current row.
TEST_F(KeySheetOnALaptop, AKeyTheListLacksShowsNoNameAndTheWheelAssignsNothing)
{
    for (const char *sample : {"ORV150.EDF", "ORVK220.EDF"}) {
        SCOPED_TRACE(sample);
        closeForm();
        orvik::TMainForm *f = openSample(sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
        ASSERT_NE(k.sheetSub, nullptr);
        keyboard::KeyboardJob &kb = k.editor->Job();
        QPoint named(-1, -1), unnamed(-1, -1);
        // The large family's list follows the key's type once its type is no longer fixed.
        auto *fixed = k.editor->findChild<QCheckBox *>(QStringLiteral("FixKeyCh"));
        if (fixed && fixed->isChecked() && fixed->isVisible())
            QTest::mouseClick(fixed, Qt::LeftButton, {}, QPoint(6, fixed->height() / 2));
        const bool typeFixed = fixed && fixed->isChecked();
        for (const auto &[cell, rect] : keyCellsInArea(k, f->mdiArea()->viewport())) {
            const bool has = listNames(kb, kb.Sheet.at(cell.x(), cell.y()).KeyCode & 0xFFFF, typeFixed);
            if (has && named.x() < 0)
                named = cell;
            if (!has && unnamed.x() < 0)
                unnamed = cell;
        }
        ASSERT_GE(named.x(), 1) << "no key the list names";
        ASSERT_GE(unnamed.x(), 1) << "no key the list lacks";
        auto *box = k.editor->findChild<QComboBox *>(QStringLiteral("KeyNameCb"));
        auto *list = k.editor->findChild<controls::TCustomStringGrid *>(QStringLiteral("KeyNameGrid"));
        auto *assigned = k.editor->findChild<QLineEdit *>(QStringLiteral("BaseKeyName"));
        ASSERT_NE(box, nullptr);
        ASSERT_NE(list, nullptr);

        clickKey(k, named);
        ASSERT_EQ(QPoint(k.editor->CurCol(), k.editor->CurRow()), named);
        EXPECT_FALSE(box->currentText().isEmpty()) << "code " << std::hex << kb.Sheet.at(named.x(), named.y()).KeyCode
                                                    << " box " << std::dec << box->count();
        EXPECT_TRUE(list->HasCurrentCell());
        const int namedRow = list->Row();
        const int namedCode = kb.Sheet.at(named.x(), named.y()).KeyCode;
        wheel(list->viewport(), -120);
        wheel(list->viewport(), -120);
        EXPECT_EQ(list->Row(), namedRow) << "the wheel moved the current row";
        EXPECT_EQ(kb.Sheet.at(named.x(), named.y()).KeyCode, namedCode);

        clickKey(k, unnamed);
        ASSERT_EQ(QPoint(k.editor->CurCol(), k.editor->CurRow()), unnamed);
        EXPECT_EQ(box->currentIndex(), -1) << box->currentText().toStdString();
        EXPECT_FALSE(list->HasCurrentCell()) << "row " << list->Row() << " is drawn current";
        EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
        if (assigned && assigned->isVisible()) {
            EXPECT_TRUE(assigned->text().trimmed().isEmpty()) << assigned->text().toStdString();
        }
        const int unnamedCode = kb.Sheet.at(unnamed.x(), unnamed.y()).KeyCode;
        wheel(list->viewport(), -120);
        wheel(list->viewport(), 120);
        EXPECT_FALSE(list->HasCurrentCell());
        EXPECT_EQ(kb.Sheet.at(unnamed.x(), unnamed.y()).KeyCode, unnamedCode);
        EXPECT_EQ(box->currentIndex(), -1);
        closeEditors(*f);
    }
}

// 150 at 1366 x 768: the Clerk window opened over the sheet, then a click on
// the keyboard editor's title brings the sheet in front with its editor.
TEST_F(KeySheetOnALaptop, ActivatingTheKeyboardEditorBringsItsSheetInFront)
{
    orvik::TMainForm *f = openSample("ORV150.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.sheetSub, nullptr);
    QMdiArea *area = f->mdiArea();
    job::EditorBase *clerk = openFromEditMenu(*f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);
    auto *clerkSub = qobject_cast<QMdiSubWindow *>(clerk->parentWidget());
    ASSERT_NE(clerkSub, nullptr);
    clerkSub->move(k.sheetSub->geometry().center() - QPoint(clerkSub->width() / 2, 0));
    QTest::qWait(20);
    auto order = area->subWindowList(QMdiArea::StackingOrder);
    ASSERT_GT(order.indexOf(clerkSub), order.indexOf(k.sheetSub)) << "the clerk window is not over the sheet";
    // A real click on the editor's title bar.
    QTest::mouseClick(k.editorSub, Qt::LeftButton, {}, QPoint(k.editorSub->width() / 2, 6));
    QTest::qWait(20);
    ASSERT_EQ(area->activeSubWindow(), k.editorSub);
    order = area->subWindowList(QMdiArea::StackingOrder);
    EXPECT_GT(order.indexOf(k.sheetSub), order.indexOf(clerkSub));
    closeEditors(*f);
}

// The classic editors (101, 150): a click on the first PLU in the key list puts
// the PLU page below the list, which keeps room for its heading and some
// keys (it kept one and a half rows).
TEST_P(KeySheetPlacement, ChoosingAPluKeyLeavesTheKeyListItsRows)
{
    for (const char *sample : {"ORV101.EDF", "ORV150.EDF"}) {
        SCOPED_TRACE(sample);
        orvik::TMainForm *f = nullptr;
        const SheetAndEditor k = reopenWithFlatKeyboard(sample, f);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        ASSERT_NE(k.editor, nullptr);
        auto *list = k.editor->findChild<controls::TCustomStringGrid *>(QStringLiteral("KeyNameGrid"));
        ASSERT_NE(list, nullptr);
        // "PLU 1" (101), "PLU 001" (150).
        const QRegularExpression firstPlu(QStringLiteral("^PLU 0*1$"));
        int row = -1;
        for (int r = 0; r < list->RowCount() && row < 0; ++r)
            if (firstPlu.match(list->Cells(0, r)).hasMatch())
                row = r;
        ASSERT_GE(row, 0) << "no PLU 1 in the key list";
        const QModelIndex at = list->model()->index(row, 0);
        list->scrollTo(at);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(at).center());
        QTest::qWait(50);
        QWidget *page = k.editor->findChild<QWidget *>(QStringLiteral("PluPanel"));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->isVisible()) << "the PLU page did not come";
        EXPECT_GE(list->viewport()->height(), 8 * list->DefaultRowHeight());
        // The key was assigned: its editor closes without saving.
        common::ui::DialogService::queueButton(QMessageBox::No);
        EXPECT_EQ(closeEditors(*f), 0);
    }
}

// Window > Tile Vertically beside a classic (101) and a large (220) key
// editor: the sheet keeps its size and its cells, and the editor, closed and
// opened again, comes at the size it first opened at (not the tiled one).
TEST_P(KeySheetPlacement, TilingLeavesTheSheetAtItsSizeAndTheEditorAtItsDesignedOne)
{
    for (const char *sample : {"ORV101.EDF", "ORVK220.EDF"}) {
        SCOPED_TRACE(sample);
        orvik::TMainForm *f = nullptr;
        SheetAndEditor k = reopenWithFlatKeyboard(sample, f);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        ASSERT_NE(k.sheetSub, nullptr);
        QTest::qWait(50);
        const int cells = k.editor->View().scale.cellSize;
        const QSize sheet = k.sheetSub->size(), editor = k.editorSub->size();
        chooseFromWindowMenu(*f, "WindowTileVertical1");
        QTest::qWait(50);
        EXPECT_EQ(k.editor->View().scale.cellSize, cells);
        EXPECT_EQ(k.sheetSub->size(), sheet);
        // Beside each other where both fit the area, else each inside it.
        const QSize room = f->mdiArea()->viewport()->size();
        if (sheet.width() + job::SubWindowMinimum(k.editorSub).width() <= room.width())
            EXPECT_FALSE(k.sheetSub->geometry().intersects(k.editorSub->geometry()));
        else
            for (QMdiSubWindow *w : {k.sheetSub, k.editorSub})
                EXPECT_TRUE(QRect(QPoint(0, 0), room).intersects(w->geometry())) << w->windowTitle().toStdString();
        EXPECT_EQ(closeEditors(*f), 0);
        k = openKeyboard(*f, "AEdit_FlatKey");
        ASSERT_NE(k.sheetSub, nullptr);
        QTest::qWait(50);
        EXPECT_EQ(k.editorSub->size(), editor);
        EXPECT_EQ(k.editor->View().scale.cellSize, cells);
        closeEditors(*f);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, KeySheetPlacement,
                         ::testing::Values(SheetScreen::Desk, SheetScreen::Laptop, SheetScreen::SmallLaptop,
                                           SheetScreen::SmallLaptopScale2),
                         [](const ::testing::TestParamInfo<SheetScreen> &i) {
                             switch (i.param) {
                             case SheetScreen::Desk: return std::string("Desk1600x1000");
                             case SheetScreen::Laptop: return std::string("Laptop1366x768");
                             case SheetScreen::SmallLaptop: return std::string("Laptop1024x768");
                             case SheetScreen::SmallLaptopScale2: return std::string("Laptop1024x768Scale2");
                             }
                             return std::string();
                         });

}  // namespace
}  // namespace apptest
