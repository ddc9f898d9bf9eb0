// What a screen reader hears as a user moves through the editor windows by
// keys: one focus report a move, naming the control and, in a grid, the cell.
// The keyboard core first: its names are Qt's keywords.
#include "editors/keyboard/core/keyboardjob.h"

#include "windowsize.h"
#include "screenreader.h"

#include "common/ui/dialogservice.h"
#include "controls/readerfocus.h"
#include "editors/keyboard/keyform.h"
#include "editors/keyboard/keyimageform.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QTableWidget>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

namespace apptest {
namespace {

class ReaderHeard : public EditorWindowSize {};

// What a screen reader hears of focus moves: each focus event's source.
struct HeardFocus {
    const QObject *object;
    QAccessible::Role role;
    QString name;
    QRect rect;
};
std::vector<HeardFocus> &heardFocus()
{
    static std::vector<HeardFocus> heard;
    return heard;
}
void hearFocus(QAccessibleEvent *event)
{
    if (event->type() != QAccessible::Focus)
        return;
    if (QAccessibleInterface *iface = event->accessibleInterface())
        heardFocus().push_back({event->object(), iface->role(), iface->text(QAccessible::Name), iface->rect()});
}
// While it lives a screen reader listens: the focus events the program
// passes on to the platform are heard.
class Listening {
public:
    Listening()
    {
        heardFocus().clear();
        QAccessible::installUpdateHandler(&hearFocus);
        controls::InstallReaderFocusFilter();
    }
    ~Listening()
    {
        QAccessible::installUpdateHandler(nullptr);
        controls::InstallReaderFocusFilter();
    }

private:
    ScreenReaderOn reader_;
};

// The focus events heard, one a line, for a failure's message.
std::string describeHeard()
{
    std::string out;
    for (const HeardFocus &h : heardFocus())
        out += std::string(h.object->metaObject()->className()) + " '" + h.name.toStdString() + "' role " +
               std::to_string(int(h.role)) + "\n";
    return out;
}

// The filter with no listener behind it, as a screen reader's bridge runs:
// each event goes on to the platform once. A table's rows removed above a
// row heading the reader knows leave that heading naming its own row (the
// table's headings moved twice when the change went through twice).
TEST_F(ReaderHeard, TheReaderFilterPassesATablesRowsRemovedOnce)
{
    ScreenReaderOn reader;
    QAccessible::installUpdateHandler(nullptr);
    controls::InstallReaderFocusFilter();
    ASSERT_TRUE(QAccessible::isActive());
    QTableWidget table(6, 2);
    QStringList rows;
    for (int r = 1; r <= 6; ++r)
        rows << QStringLiteral("R%1").arg(r);
    table.setVerticalHeaderLabels(rows);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&table);
    ASSERT_NE(iface, nullptr);
    // The heading of the fifth row: the children run row by row, a heading
    // row and a heading column first.
    const int columns = table.columnCount() + 1;
    QAccessibleInterface *heading = iface->child((4 + 1) * columns);
    ASSERT_NE(heading, nullptr);
    ASSERT_EQ(heading->role(), QAccessible::RowHeader);
    ASSERT_EQ(heading->text(QAccessible::Name), QStringLiteral("R5"));
    table.removeRow(1);
    EXPECT_EQ(heading->text(QAccessible::Name), QStringLiteral("R5"));
    table.insertRow(0);
    EXPECT_EQ(heading->text(QAccessible::Name), QStringLiteral("R5"));
    // The filter stays in place for the next event.
    EXPECT_NE(QAccessible::installUpdateHandler(nullptr), nullptr);
    controls::InstallReaderFocusFilter();
}

// The key sheet by keys, as a screen reader hears it (the classic and the
// large register's flat keyboards): Ctrl+Tab from the editor brings the sheet
// and its keyboard, heard as the key the editor shows; each arrow moves
// to the next key position, heard once by the key's number, its function and
// its place, and leaves the editor's key as it was; Return takes the key the
// keyboard is on (the Key List box names it). In the key sheet image mode
// Shift and the arrows spread a block, which Return takes.
TEST_F(ReaderHeard, TheKeySheetIsWorkedByKeysAndHeard)
{
    for (const char *sample : {"ORV101.EDF", "ORVK220.EDF"}) {
        SCOPED_TRACE(sample);
        orvik::TMainForm *f = openSample(sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const SheetAndEditor k = openKeyboard(*f, "AEdit_FlatKey");
        ASSERT_NE(k.sheetSub, nullptr);
        keyboard::TEditKeyForm &editor = *k.editor;
        QWidget *canvas = editor.EditKeyImageForm()->KeyCav();
        const QPoint start(editor.CurCol(), editor.CurRow());
        auto heardCell = [&](const QPoint &cell) {
            ASSERT_FALSE(heardFocus().empty());
            const HeardFocus &h = heardFocus().back();
            EXPECT_EQ(h.object, canvas) << describeHeard();
            EXPECT_EQ(h.role, QAccessible::ListItem);
            EXPECT_EQ(h.name, editor.KeyImageCellText(cell.x(), cell.y()));
            const int code = editor.Job().Sheet.at(cell.x(), cell.y()).KeyCode & 0xFFFF;
            EXPECT_TRUE(h.name.contains(editor.KeyFunctionName(code))) << h.name.toStdString();
            EXPECT_TRUE(h.name.contains(QStringLiteral("column %1, row %2").arg(cell.x()).arg(cell.y())))
                << h.name.toStdString();
            EXPECT_TRUE(QRect(canvas->mapToGlobal(QPoint(0, 0)), canvas->size()).contains(h.rect.center()));
        };
        QTest::qWait(20);  // what the opening still had to say
        {
            Listening reader;
            for (int i = 0; i < 4 && f->mdiArea()->activeSubWindow() != k.sheetSub; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
                QTest::qWait(20);
            }
            ASSERT_EQ(QApplication::focusWidget(), canvas);
            // Last the key (the editor's control may speak as it loses the keyboard);
            // the move between windows is told once it has settled.
            QTRY_VERIFY_WITH_TIMEOUT(!heardFocus().empty() && heardFocus().back().object == canvas, 5000);
            heardCell(start);
            heardFocus().clear();
            QTest::keyClick(canvas, Qt::Key_Right);
            QTest::qWait(1);
            const QPoint moved = editor.KeyImageCursor();
            EXPECT_EQ(moved.y(), start.y());
            EXPECT_GT(moved.x(), start.x());
            EXPECT_EQ(heardFocus().size(), 1u) << describeHeard();
            heardCell(moved);
            EXPECT_EQ(QPoint(editor.CurCol(), editor.CurRow()), start);
            QTest::keyClick(canvas, Qt::Key_Return);
            QTest::qWait(1);
            EXPECT_EQ(QPoint(editor.CurCol(), editor.CurRow()), moved);
            EXPECT_EQ(QApplication::focusWidget(), canvas);
        }
        if (editor.Job().familyId() == keyboard::FamilyId::Classic) {
            const int code = editor.Job().Sheet.at(editor.CurCol(), editor.CurRow()).KeyCode & 0xFFFF;
            EXPECT_EQ(editor.findChild<QComboBox *>(QStringLiteral("KeyNameCb"))->currentIndex(), code);
        } else {
            // A block of keys in the middle of the sheet.
            editor.SetEditMode(1);
            canvas->setFocus();
            for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right})
                QTest::keyClick(canvas, key);
            const QPoint corner = editor.KeyImageCursor();
            QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);
            const QPoint other = editor.KeyImageCursor();
            ASSERT_EQ(other, corner + QPoint(1, 1));
            QTest::keyClick(canvas, Qt::Key_Return);
            const keyboard::CellRect block = editor.SelRect();
            EXPECT_EQ(QRect(QPoint(block.Left, block.Top), QPoint(block.Right, block.Bottom)), QRect(corner, other));
        }
        closeEditors(*f);
        closeForm();
    }
}

// Opening a keyboard layout editor from the Edit menu (each family): a
// screen reader hears one focus move, to the control the editor opens in
// (eight came before the key list).
TEST_F(ReaderHeard, AKeyboardEditorOpensWithOneFocusReport)
{
    for (const char *sample : {"ORV101.EDF", "ORV150.EDF", "ORVK220.EDF"}) {
        SCOPED_TRACE(sample);
        orvik::TMainForm *f = openSample(sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        QTest::qWait(20);
        SheetAndEditor k;
        {
            Listening reader;
            k = openKeyboard(*f, "AEdit_FlatKey");
            QTest::qWait(50);
        }
        ASSERT_NE(k.editor, nullptr);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && k.editor->isAncestorOf(focus));
        EXPECT_EQ(heardFocus().size(), 1u) << describeHeard();
        if (!heardFocus().empty()) {
            EXPECT_EQ(heardFocus().back().object, focus) << describeHeard();
        }
        closeEditors(*f);
        closeForm();
    }
}

// The names a screen reader is told of: each NameChanged event's object and
// the name it has then.
std::vector<std::pair<const QObject *, QString>> &heardNames()
{
    static std::vector<std::pair<const QObject *, QString>> heard;
    return heard;
}
void hearNames(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::NameChanged)
        if (QAccessibleInterface *iface = event->accessibleInterface())
            heardNames().emplace_back(event->object(), iface->text(QAccessible::Name));
}

// Save As under another name: a screen reader is told that the main
// window's name changed, to the copy's (it kept the first job's name).
TEST_F(ReaderHeard, AReaderHearsTheMainWindowsNewNameAfterSaveAs)
{
    orvik::TMainForm *f = openSample("ORVK220.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    ScreenReaderOn reader;
    heardNames().clear();
    QAccessible::installUpdateHandler(&hearNames);
    controls::InstallReaderFocusFilter();
    common::ui::DialogService::queueFileName(jobFolder() + QStringLiteral("/COPY.EDF"));
    f->action(QStringLiteral("AFile_SaveAs"))->trigger();
    QTest::qWait(20);
    ASSERT_TRUE(f->windowTitle().contains(QStringLiteral("COPY.EDF"))) << f->windowTitle().toStdString();
    bool told = false;
    for (const auto &[object, name] : heardNames())
        told = told || (object == f && name.contains(QStringLiteral("COPY.EDF")));
    EXPECT_TRUE(told) << heardNames().size() << " names heard";
    QAccessible::installUpdateHandler(nullptr);
    controls::InstallReaderFocusFilter();
}

// A Tab into a grid (the Clerk window's on 101 and 203, from its Close button
// as the Tab order goes round; the Tax Rate window's, back from the control
// before it): a screen reader hears one focus move, to the grid's current
// cell, with its text and its place on the screen (before, the table and the
// window came first).
TEST_F(ReaderHeard, ATabIntoTheGridIsHeardOnceAsItsCurrentCell)
{
    struct Case {
        const char *sample;
        const char *templ;
        bool fromClose;  // else Shift+Tab out of the grid first
    } cases[] = {
        {"ORV101.EDF", "AEdit_Clerk", true},
        {"ORVK203.EDF", "AEdit_Clerk", true},
        {"ORV101.EDF", "AEdit_Tax_Rate", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.sample) + " " + c.templ);
        orvik::TMainForm *f = openSample(c.sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        job::EditorBase *w = openFromMenu(*f, c.templ);
        ASSERT_NE(w, nullptr);
        auto *grid = w->DataGrid();
        ASSERT_NE(grid, nullptr);
        QWidget *from = nullptr;
        if (c.fromClose) {
            from = w->findChild<QAbstractButton *>(QStringLiteral("CloseBtn"));
            ASSERT_NE(from, nullptr);
            from->setFocus(Qt::TabFocusReason);
        } else {
            grid->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
            from = QApplication::focusWidget();
            ASSERT_TRUE(from && from != grid && w->isAncestorOf(from));
        }
        QApplication::processEvents();
        {
            Listening reader;
            ASSERT_TRUE(QAccessible::isActive());
            QTest::keyClick(from, Qt::Key_Tab);
            QTest::qWait(20);
        }
        ASSERT_EQ(QApplication::focusWidget(), grid);
        ASSERT_EQ(heardFocus().size(), 1u) << describeHeard();
        const HeardFocus heard = heardFocus().front();
        EXPECT_EQ(heard.object, grid);
        EXPECT_EQ(heard.role, QAccessible::Cell);
        // The cell's text, and on a row's first cell the row's name after it.
        const QModelIndex at = grid->currentIndex();
        EXPECT_TRUE(heard.name.startsWith(at.data().toString())) << heard.name.toStdString();
        if (c.fromClose) {
            const QString rowName = at.siblingAtColumn(1).data().toString().trimmed();
            ASSERT_EQ(at.column(), 0);
            ASSERT_FALSE(rowName.isEmpty());
            EXPECT_TRUE(heard.name.endsWith(rowName)) << heard.name.toStdString();
        }
        EXPECT_FALSE(heard.rect.isEmpty());
        EXPECT_TRUE(QRect(grid->mapToGlobal(QPoint(0, 0)), grid->size()).contains(heard.rect.center()));
        closeEditors(*f);
        closeForm();
    }
}

// The PLU window opened from the Edit menu, its grid given the focus by Tab.
QAbstractItemView *pluGridWithFocus(orvik::TMainForm &f)
{
    job::EditorBase *w = openFromEditMenu(f, "AEdit_PLU");
    auto *grid = w ? qobject_cast<QAbstractItemView *>(w->DataGrid()) : nullptr;
    if (!grid)
        return nullptr;
    grid->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    return grid;
}

// In both PLU windows the cell the focus moves to tells a magnifier where it
// is: walking the row with Right, each current cell reports a rectangle that
// is not empty and lies on the grid.
TEST_F(ReaderHeard, ThePluWindowsCurrentCellReportsWhereItIs)
{
    for (const char *sample : {"ORV101.EDF", "ORVK203.EDF"}) {
        SCOPED_TRACE(sample);
        orvik::TMainForm *f = openSample(sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        QAbstractItemView *grid = pluGridWithFocus(*f);
        ASSERT_NE(grid, nullptr);
        const QRect onScreen(grid->mapToGlobal(QPoint(0, 0)), grid->size());
        for (int step = 0; step < 6; ++step) {
            const QModelIndex at = grid->currentIndex();
            QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
            ASSERT_TRUE(table && table->tableInterface());
            QAccessibleInterface *cell = table->tableInterface()->cellAt(at.row(), at.column());
            ASSERT_NE(cell, nullptr);
            EXPECT_FALSE(cell->rect().isEmpty()) << "column " << at.column();
            EXPECT_TRUE(onScreen.contains(cell->rect().center())) << "column " << at.column();
            QTest::keyClick(grid, Qt::Key_Right);
        }
        closeEditors(*f);
        closeForm();
    }
}

// A screen reader hears each move in the PLU grids once: Right sends one
// focus event, from the grid, for a cell with a place on the grid (the fixed
// columns' view sent a second one without a place).
TEST_F(ReaderHeard, AMoveInThePluGridsIsHeardOnceWithItsPlace)
{
    for (const char *sample : {"ORV101.EDF", "ORVK203.EDF"}) {
        SCOPED_TRACE(sample);
        orvik::TMainForm *f = openSample(sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        QAbstractItemView *grid = pluGridWithFocus(*f);
        ASSERT_NE(grid, nullptr);
        const QRect onScreen(grid->mapToGlobal(QPoint(0, 0)), grid->size());
        for (int step = 0; step < 4; ++step) {
            {
                Listening reader;
                QTest::keyClick(grid, Qt::Key_Right);
                QApplication::processEvents();
            }
            ASSERT_EQ(heardFocus().size(), 1u) << "step " << step;
            EXPECT_EQ(heardFocus()[0].object, grid) << "step " << step;
            EXPECT_FALSE(heardFocus()[0].rect.isEmpty()) << "step " << step;
            EXPECT_TRUE(onScreen.contains(heardFocus()[0].rect.center())) << "step " << step;
        }
        closeEditors(*f);
        closeForm();
    }
}

}  // namespace
}  // namespace apptest
