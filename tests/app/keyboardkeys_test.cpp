// The keyboard layout editors by keys alone, on a 1024 x 768 screen: the
// key types of the large register chosen with the arrows, the key sheet
// worked by keys and heard by a screen reader, the Key List box at opening,
// and the sheet beside (or over) its editor.
// The keyboard core first: its names are Qt's keywords.
#include "editors/keyboard/core/keyboardjob.h"

#include "windowsize.h"

#include "../common/recordchange.h"

#include "app/dialogs/pickupform.h"
#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"
#include "editors/keyboard/core/keypositions.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QStyle>
#include <QTest>

#include <functional>
#include <string>

namespace apptest {
namespace {

using testing_support::LineChange;
using testing_support::RecordChange;

class KeyboardKeys : public WindowFixture {
protected:
    KeyboardKeys() { screen_ = QSize(1024, 768); }
};

// The record number whose key stands at a cell of the editor's sheet, 0 for none.
int recordAt(const keyboard::TEditKeyForm &editor, int col, int row)
{
    const keyboard::KeyboardJob &kb = editor.Job();
    const auto positions = kb.family().setup(kb.kind(), kb.KeyboardType).positions;
    if (!positions)
        return 0;
    const keyboard::KeyPositionTable &table = keyboard::PositionTable(*positions);
    for (int n = 1; n <= keyboard::kPositionEntries; ++n) {
        const keyboard::KeyPosition p = keyboard::RecordPosition(table, n);
        if (p.col == col && p.row == row)
            return n;
    }
    return 0;
}

// The large register's flat keyboard: Shift+Tab from the key list to the
// key types, Down to "Hard PLU Key" (the PLU keys' names and the PLU page
// show at once, as after a click), Tab and Down in the key list make the
// current key PLU key 2, Tab to "PLU List" and Space, Shift+Tab back and
// Down give it the first PLU; Ctrl+S writes both lines. Down and Up in the
// menu levels' list show the next level and the first again. The key type
// combo under the list is no stop of Tab.
TEST_F(KeyboardKeys, ALargeRegistersPluKeyIsProgrammedByKeysAlone)
{
    orvik::TMainForm *f = openSample("ORVK220.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const RecordChange lines(jobFolder() + QStringLiteral("/ORVK220.EDF"));
    const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.editor, nullptr);
    keyboard::TEditKeyForm &editor = *k.editor;
    auto *types = child<QListWidget>(&editor, "KeyTypeList");
    auto *grid = child<controls::TStringGridEx>(&editor, "KeyNameGrid");
    QWidget *pluPage = child<QWidget>(&editor, "PluPanel");
    auto *pluList = child<QAbstractButton>(&editor, "PluListBtn");
    ASSERT_TRUE(types && grid && pluPage && pluList);
    EXPECT_FALSE(child<QComboBox>(&editor, "KeyTypeCb")->isVisibleTo(&editor));
    const int col = editor.CurCol(), row = editor.CurRow();
    const int record = recordAt(editor, col, row);
    ASSERT_GT(record, 0);
    const keyboard::KeyRanges &ranges = editor.Job().Ranges;

    grid->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tabTo(types, true));
    QTest::keyClick(types, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(types->currentRow(), 1);
    EXPECT_TRUE(pluPage->isVisible());
    EXPECT_EQ(grid->Cells(0, 0), types->item(1)->text());
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("PLU 001"));
    // The menu levels likewise: Down in their list shows level 2 at once, Up level 1.
    auto *levels = child<QListWidget>(&editor, "MenuList");
    auto *level = child<QComboBox>(&editor, "MenuCb");
    ASSERT_TRUE(levels && level && levels->isVisible());
    ASSERT_TRUE(tabTo(levels));
    QTest::keyClick(levels, Qt::Key_Down);
    EXPECT_EQ(level->currentIndex(), 1);
    QTest::keyClick(levels, Qt::Key_Up);
    EXPECT_EQ(level->currentIndex(), 0);

    ASSERT_TRUE(tabTo(grid, true));
    QTest::keyClick(grid, Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_EQ(editor.Job().Sheet.at(col, row).KeyCode, ranges.PluKeyBase + 1);
    EXPECT_TRUE(pluPage->isVisible());

    ASSERT_TRUE(tabTo(pluList));
    QTest::keyClick(pluList, Qt::Key_Space);
    QApplication::processEvents();
    ASSERT_EQ(editor.GridListMode(), keyboard::TEditKeyForm::ListMode::Plu);
    const std::string plu = grid->Cells(0, 2).toStdString();
    ASSERT_FALSE(plu.empty());
    ASSERT_TRUE(tabTo(grid, true));
    QTest::keyClick(grid, Qt::Key_Down);
    QApplication::processEvents();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    // Key code $1001, low byte first; the PLU on menu level 1 of PLU key 2.
    EXPECT_TRUE(lines.Changed({{"0213:" + std::to_string(record), LineChange::Is("0110")},
                               {"0214:2", LineChange::Is(plu)}}));
    closeEditors(*f);
}

// The key list's row that is current, its text, or "" for none; and whether
// any row is drawn selected.
QString currentKeyRow(controls::TStringGridEx *grid)
{
    const QModelIndex at = grid->currentIndex();
    return at.isValid() ? at.data().toString() : QString();
}
bool anyRowSelected(controls::TStringGridEx *grid) { return grid->selectionModel()->hasSelection(); }

// At opening the Key List box and the key list name the function of the
// key the editor opens on: the classic family's first key made "PLU 1" by a
// click in the list and saved (it read "000 ----" until a key was clicked);
// the Vesh3 family's first key, which has no function, leaves the box empty
// and no row of the list current or drawn selected (its first row was).
// The large register's flat keyboard: a function given to the key by its
// Pickup (Return on a row of the pickup list) shows in the Assigned Key box
// at once, as one chosen from the list does (it kept the old function's name
// until another key was clicked).
TEST_F(KeyboardKeys, ThePickedFunctionShowsInTheAssignedKeyBox)
{
    orvik::TMainForm *f = openSample("ORVK220.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.editor, nullptr);
    auto *box = child<QComboBox>(k.editor, "KeyNameCb");
    auto *assigned = child<QLineEdit>(k.editor, "BaseKeyName");
    auto *pickup = child<QAbstractButton>(k.editor, "KeyCb_PickUpBtn");
    ASSERT_TRUE(box && assigned && pickup);
    ASSERT_TRUE(pickup->isVisible() && pickup->isEnabled());
    for (int step : {3, 5}) {
        SCOPED_TRACE(step);
        const QString before = assigned->text();
        const int chosen = std::max(box->currentIndex(), 0) + step;
        ASSERT_LT(chosen, box->count());
        // Return on the row of the list entry, once the pickup list shows.
        bool picked = false;
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            orvik::TPickupForm *p = orvik::PickupForm;
            if (picked || !p || !p->isVisible())
                return;
            auto *list = p->findChild<controls::TStringGridEx *>(QStringLiteral("DataGrid"));
            if (!list)
                return;
            picked = true;
            list->setFocus();
            list->GotoCell(1, chosen + 1);
            QTest::keyClick(list, Qt::Key_Return);
        });
        answer.start();
        QTest::mouseClick(pickup, Qt::LeftButton);
        answer.stop();
        ASSERT_TRUE(picked);
        ASSERT_EQ(box->currentIndex(), chosen);
        EXPECT_NE(assigned->text(), before);
        EXPECT_FALSE(assigned->text().isEmpty());
        EXPECT_TRUE(box->currentText().endsWith(assigned->text()))
            << box->currentText().toStdString() << " / " << assigned->text().toStdString();
    }
    common::ui::DialogService::queueButton(QMessageBox::No);
    closeEditors(*f);
}

TEST_F(KeyboardKeys, TheKeyListNamesTheFirstKeyAtOpening)
{
    orvik::TMainForm *f = openSample("ORV101.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.editor, nullptr);
    auto *grid = child<controls::TStringGridEx>(k.editor, "KeyNameGrid");
    auto *box = child<QComboBox>(k.editor, "KeyNameCb");
    int row = 0;
    for (int r = 1; r < grid->RowCount(); ++r)
        if (grid->Cells(0, r) == QStringLiteral("PLU 1"))
            row = r;
    ASSERT_GT(row, 0);
    const QPoint first(k.editor->CurCol(), k.editor->CurRow());
    const QModelIndex plu1 = grid->model()->index(row - 1, 0);
    grid->scrollTo(plu1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(plu1).center());
    ASSERT_EQ(k.editor->Job().Sheet.at(first.x(), first.y()).KeyCode, 16);
    common::ui::DialogService::queueButton(QMessageBox::Yes);
    closeEditors(*f);
    k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.editor, nullptr);
    ASSERT_EQ(QPoint(k.editor->CurCol(), k.editor->CurRow()), first);
    ASSERT_EQ(k.editor->Job().Sheet.at(first.x(), first.y()).KeyCode, 16);
    box = child<QComboBox>(k.editor, "KeyNameCb");
    grid = child<controls::TStringGridEx>(k.editor, "KeyNameGrid");
    EXPECT_EQ(box->currentText(), QStringLiteral("016 PLU 1"));
    EXPECT_EQ(currentKeyRow(grid), QStringLiteral("PLU 1"));
    // In the key sheet image mode each key-top line's size box and its up
    // and down arrows are read by names of their own (the reader said one
    // name twice).
    k.editor->SetEditMode(1);
    for (int line = 1; line <= 7; ++line) {
        QWidget *size = k.editor->findChild<QWidget *>(QStringLiteral("Size%1").arg(line));
        QWidget *arrows = k.editor->findChild<QWidget *>(QStringLiteral("UpDown%1").arg(line));
        ASSERT_TRUE(size && arrows);
        EXPECT_NE(QAccessible::queryAccessibleInterface(size)->text(QAccessible::Name),
                  QAccessible::queryAccessibleInterface(arrows)->text(QAccessible::Name));
    }
    k.editor->SetEditMode(0);
    closeEditors(*f);

    closeForm();
    f = openSample("ORV150.EDF");
    ASSERT_NE(f, nullptr);
    k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.editor, nullptr);
    QApplication::processEvents();
    ASSERT_EQ(k.editor->Job().Sheet.at(k.editor->CurCol(), k.editor->CurRow()).KeyCode, 0);
    grid = child<controls::TStringGridEx>(k.editor, "KeyNameGrid");
    EXPECT_EQ(child<QComboBox>(k.editor, "KeyNameCb")->currentText(), QString());
    EXPECT_EQ(currentKeyRow(grid), QString());
    EXPECT_FALSE(anyRowSelected(grid));
    // Nor is the first row drawn in the highlight colour.
    const QImage shown = grid->viewport()->grab().toImage();
    const QPoint firstRow = grid->visualRect(grid->model()->index(0, 0)).center();
    EXPECT_NE(shown.pixelColor(firstRow * shown.devicePixelRatio()), grid->palette().color(QPalette::Highlight));
    closeEditors(*f);
}

// The sheet and its editor on the screens users have, the main window
// maximised.
struct SheetScreen {
    QSize screen;
    const char *sample;
};

class SheetOverItsEditor : public WindowFixture, public ::testing::WithParamInterface<SheetScreen> {
protected:
    SheetOverItsEditor() { screen_ = GetParam().screen; }
    void SetUp() override
    {
        writeFile(QStringLiteral("orvik.ini"), "[TMainForm]\r\nLeft=40\r\nTop=30\r\nWidth=786\r\nHeight=551\r\nState=2\r\n");
        WindowFixture::SetUp();
    }
};

// The sheet's first key, in the workspace's coordinates.
QRect firstKeyInArea(const SheetAndEditor &k, QWidget *viewport)
{
    const keyboard::KeySheet &sheet = k.editor->Job().Sheet;
    const int cs = k.editor->View().scale.cellSize;
    QWidget *canvas = k.editor->EditKeyImageForm()->KeyCav();
    for (int r = 1; r <= sheet.rows(); ++r)
        for (int c = 1; c <= sheet.cols(); ++c) {
            const int shape = sheet.at(c, r).Shape;
            if (shape != keyboard::ksOutside && shape != keyboard::ksNoKey)
                return QRect(canvas->mapTo(viewport, QPoint((c - 1) * cs, (r - 1) * cs)), QSize(cs, cs));
        }
    return {};
}

// The sheet lies over its editor whenever the editor is the active window:
// as opened, after a click on a key, after clicks on the editor's title bar
// once the sheet was the active window (the editor covered all but the
// sheet's last columns), on the title of the editor already active too. Where the two do not fit side by side the
// editor's list of key types and its name box stay clear of the sheet, and
// the list of names keeps more than half of each row clear; after
// Window > Tile Vertically the sheet lies in the workspace (it lay wholly
// past its right edge).
TEST_P(SheetOverItsEditor, TheFirstKeyIsOnTopAndTheEditorsListsStayClear)
{
    orvik::TMainForm *f = openSample(GetParam().sample);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    QTest::qWait(50);
    // Another window opened before, as tiling finds them on a working day.
    ASSERT_NE(openFromMenu(*f, "AEdit_Clerk"), nullptr);
    const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
    ASSERT_NE(k.sheetSub, nullptr);
    QTest::qWait(20);
    QMdiArea *area = f->mdiArea();
    QWidget *viewport = area->viewport();
    auto firstKeyOnTop = [&](const char *when) {
        const QRect key = firstKeyInArea(k, viewport);
        ASSERT_TRUE(key.isValid());
        QWidget *hit = viewport->childAt(key.center());
        EXPECT_TRUE(hit && k.sheetSub->isAncestorOf(hit))
            << when << ": " << (hit ? testing_support::widgetName(hit).toStdString() : std::string("nothing"));
    };
    firstKeyOnTop("as opened");
    EXPECT_EQ(area->activeSubWindow(), k.editorSub);
    const QRect key = firstKeyInArea(k, viewport);
    QWidget *canvas = k.editor->EditKeyImageForm()->KeyCav();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->mapFrom(viewport, key.center()));
    QTest::qWait(20);
    EXPECT_EQ(area->activeSubWindow(), k.editorSub);
    firstKeyOnTop("after a click on the key");
    const int title = k.editorSub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, k.editorSub);
    // The sheet's own title makes it the active window first.
    QTest::mouseClick(k.sheetSub, Qt::LeftButton, {}, QPoint(k.sheetSub->width() / 3, title / 2));
    QTest::qWait(20);
    EXPECT_EQ(area->activeSubWindow(), k.sheetSub);
    for (int click = 1; click <= 2; ++click) {
        QTest::mouseClick(k.editorSub, Qt::LeftButton, {}, QPoint(k.editorSub->width() / 3, title / 2));
        QTest::qWait(20);
        EXPECT_EQ(area->activeSubWindow(), k.editorSub);
        firstKeyOnTop(click == 1 ? "after a click on the editor's title" : "after another click on the title");
    }
    if (k.sheetSub->geometry().intersects(k.editorSub->geometry())) {
        auto shown = [&](const char *name) {
            auto *w = k.editor->findChild<QWidget *>(QString::fromLatin1(name));
            return w && w->isVisible() ? QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()) : QRect();
        };
        for (const char *name : {"KeyTypeList", "KeyNameCb"})
            EXPECT_FALSE(shown(name).intersects(k.sheetSub->geometry())) << name << " is under the sheet";
        // The list of names: where the two cannot both be whole, every row
        // keeps more than half its width (its names) clear of the sheet.
        const QRect names = shown("KeyNameGrid");
        EXPECT_LT((names & k.sheetSub->geometry()).width(), names.width() / 2) << "the list of names is under the sheet";
    }
    chooseFromWindowMenu(*f, "WindowTileVertical1");
    QTest::qWait(20);
    EXPECT_TRUE(QRect(QPoint(0, 0), viewport->size()).contains(firstKeyInArea(k, viewport)))
        << "the sheet at " << k.sheetSub->x() << " in a workspace " << viewport->width() << " wide";
    closeEditors(*f);
}

INSTANTIATE_TEST_SUITE_P(Screens, SheetOverItsEditor,
                         ::testing::Values(SheetScreen{QSize(1366, 768), "ORV101.EDF"},
                                           SheetScreen{QSize(1366, 768), "ORV150.EDF"},
                                           SheetScreen{QSize(1024, 768), "ORVK220.EDF"},
                                           SheetScreen{QSize(1024, 768), "ORV101.EDF"}),
                         [](const ::testing::TestParamInfo<SheetScreen> &i) {
                             const std::string sample(i.param.sample);
                             return sample.substr(0, sample.find('.')) + "_" +
                                    std::to_string(i.param.screen.width());
                         });

}  // namespace
}  // namespace apptest
