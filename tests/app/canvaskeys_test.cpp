// The touch layout canvas and the Screen Color list by keys alone: the
// canvas works as the keyboard editor's key sheet does (the arrows move over
// the keys, Return chooses one, a screen reader hears each key), and Enter
// on a colour row opens its colour dialog as a double click does.
// The keyboard core first: its names are Qt's keywords.
#include "editors/keyboard/core/keyboardjob.h"
#include "editors/keyboard/core/keyedit.h"

#include "windowsize.h"
#include "screenreader.h"

#include "common/codepage.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/stringgridex.h"
#include "editors/touch/core/touchcanvas.h"
#include "editors/touch/touchform.h"

#include <QAccessible>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace apptest {
namespace {

class CanvasKeys : public WindowFixture {};

// The REG Mode touch window of the large register: Ctrl+Tab from the panel
// brings the canvas and its keyboard, heard as the selected key; Right and
// Down move to other keys, each heard once by its number and place, and
// leave the selected key as it was; Return selects the key the keyboard is
// on: the panel shows its caption, and the keyboard stays on the canvas
// (the selected key stayed on the first one whatever was pressed). The
// reader hears which key the panel edits: the selected key "being edited",
// a key an arrow reaches with how to edit it, and its kept names follow the
// key Return selects (a caption typed next went to another key than the
// one last heard).
TEST_F(CanvasKeys, TheTouchCanvasIsWorkedByKeysAndHeard)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(*f, "AEdit_TouchREG"));
    ASSERT_NE(w, nullptr);
    QWidget *canvas = w->EditKeyImageForm()->KeyCav();
    auto *canvasSub = qobject_cast<QMdiSubWindow *>(w->EditKeyImageForm()->parentWidget());
    ASSERT_NE(canvasSub, nullptr);
    touch::TouchEditorState &st = w->State();
    const QPoint start(st.SelCol, st.SelRow);
    QTest::qWait(20);
    CachingReader reader;
    for (int i = 0; i < 4 && f->mdiArea()->activeSubWindow() != canvasSub; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QTest::qWait(10);
    }
    ASSERT_EQ(QApplication::focusWidget(), canvas);
    EXPECT_EQ(reader.lastFocus(), w->KeyImageCellText(start.x(), start.y()));
    EXPECT_TRUE(reader.lastFocus().contains(QStringLiteral("column %1, row %2").arg(start.x()).arg(start.y())))
        << reader.lastFocus().toStdString();
    EXPECT_TRUE(reader.lastFocus().endsWith(QLatin1String(", being edited"))) << reader.lastFocus().toStdString();

    QPoint at = start;
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down}) {
        QTest::keyClick(canvas, key);
        QTest::qWait(1);
        const QPoint moved = w->KeyImageCursor();
        EXPECT_NE(moved, at);
        if (key == Qt::Key_Right)
            EXPECT_GT(moved.x(), at.x());
        else
            EXPECT_GT(moved.y(), at.y());
        EXPECT_TRUE(touch::IsKeySize(st.Cell(moved.x(), moved.y()).SizeCode));
        EXPECT_EQ(reader.lastFocus(), w->KeyImageCellText(moved.x(), moved.y()));
        EXPECT_TRUE(reader.lastFocus().startsWith(QStringLiteral("Key %1,").arg(st.Cell(moved.x(), moved.y()).KeyNo)))
            << reader.lastFocus().toStdString();
        EXPECT_EQ(QPoint(st.SelCol, st.SelRow), start);
        EXPECT_TRUE(reader.lastFocus().endsWith(QLatin1String(", Space edits it"))) << reader.lastFocus().toStdString();
        at = moved;
    }
    QTest::keyClick(canvas, Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_EQ(QPoint(st.SelCol, st.SelRow), at);
    QAccessibleInterface *cells = QAccessible::queryAccessibleInterface(canvas);
    ASSERT_NE(cells, nullptr);
    const int cols = w->KeyImageGrid().width();
    auto heard = [&](QPoint p) { return reader.say(cells->child((p.y() - 1) * cols + p.x() - 1)); };
    EXPECT_TRUE(heard(at).endsWith(QLatin1String(", being edited"))) << heard(at).toStdString();
    EXPECT_TRUE(heard(start).endsWith(QLatin1String(", Space edits it"))) << heard(start).toStdString();
    EXPECT_EQ(QApplication::focusWidget(), canvas);
    auto *caption = w->findChild<controls::TEcrNameEdit *>(QStringLiteral("BtnCapEdit"));
    ASSERT_NE(caption, nullptr);
    const touch::TBtnData *key = st.KeyDataOfCell(at.x(), at.y());
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(caption->text().trimmed(), common::DecodeText(key->Caption).trimmed());
    // The arrows stop at the edge of the layout.
    common::ui::DialogService::clearScript();
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(canvas, Qt::Key_Left);
    EXPECT_EQ(w->KeyImageCursor().y(), at.y());
    EXPECT_GT(common::ui::DialogService::beeps(), 0);
    closeEditors(*f);
}

// Screen Color: Enter on a colour row asks for its colour (the dialog's
// answer scripted), and the row takes the colour chosen, as after a double
// click on it.
TEST_F(CanvasKeys, EnterOnAScreenColorRowOpensItsColourDialog)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *w = openFromMenu(*f, "AEdit_DispColor");
    ASSERT_NE(w, nullptr);
    auto *grid = qobject_cast<controls::TCustomStringGrid *>(w->DataGrid());
    ASSERT_NE(grid, nullptr);
    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid, Qt::Key_Down);
    const int row = grid->Row();
    ASSERT_GE(row, 1);
    const QString before = grid->Cells(1, row);
    common::ui::DialogService::clearScript();
    common::ui::DialogService::queueColor(QColor(255, 0, 255));
    QTest::keyClick(grid, Qt::Key_Return);
    QApplication::processEvents();
    int asked = 0;
    for (const auto &r : common::ui::DialogService::requests())
        asked += r.kind == common::ui::DialogService::Kind::Color;
    EXPECT_EQ(asked, 1);
    EXPECT_NE(grid->Cells(1, row), before);
    EXPECT_TRUE(w->HasUnsavedEdits());
    closeEditors(*f);
}

// The key sheet of each keyboard family: from a key that covers the cell
// beside it (a double or a quad key), the arrow towards that cell goes on to
// the next key, never to the covered cell (a double key was heard as two keys).
TEST_F(CanvasKeys, ALargeKeyIsOneStopOfTheArrows)
{
    int tried = 0;
    for (const auto &[sample, templ] : {std::pair{"ORV101.EDF", "AEdit_FlatKey"}, {"ORV101.EDF", "AEdit_StrokeKey"},
                                        {"ORV150.EDF", "AEdit_FlatKey"}, {"ORV150.EDF", "AEdit_StrokeKey"},
                                        {"ORVK220.EDF", "AEdit_FlatKey"}, {"ORVK203.EDF", "AEdit_FlatKey"}}) {
        SCOPED_TRACE(std::string(sample) + " " + templ);
        orvik::TMainForm *f = openSample(sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const SheetAndEditor k = openKeyboard(*f, templ);
        if (!k.sheetSub) {
            closeEditors(*f);
            closeForm();
            continue;
        }
        keyboard::TEditKeyForm &editor = *k.editor;
        const keyboard::KeySheet &sheet = editor.Job().Sheet;
        // The first key that covers the cell right of it or below it.
        QPoint key;
        Qt::Key arrow = Qt::Key_Right;
        for (int r = 1; r <= sheet.rows() && key.isNull(); ++r)
            for (int c = 1; c <= sheet.cols() && key.isNull(); ++c)
                for (const keyboard::Cell &covered : keyboard::CoveredCells(sheet.at(c, r).Shape, c, r))
                    if (covered.col == c + 1 && covered.row == r) {
                        key = QPoint(c, r);
                        arrow = Qt::Key_Right;
                    } else if (key.isNull() && covered.col == c && covered.row == r + 1) {
                        key = QPoint(c, r);
                        arrow = Qt::Key_Down;
                    }
        if (key.isNull()) {
            closeEditors(*f);
            closeForm();
            continue;
        }
        ++tried;
        // The key chosen by a click, then the sheet by Ctrl+Tab.
        QWidget *canvas = editor.EditKeyImageForm()->KeyCav();
        const QRect cell = editor.KeyImageCellRect(key.x(), key.y());
        QTest::mouseClick(canvas, Qt::LeftButton, {}, cell.center());
        QTest::qWait(10);
        ASSERT_EQ(QPoint(editor.CurCol(), editor.CurRow()), key);
        for (int i = 0; i < 4 && QApplication::focusWidget() != canvas; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
            QTest::qWait(10);
        }
        ASSERT_EQ(QApplication::focusWidget(), canvas);
        ASSERT_EQ(editor.KeyImageCursor(), key);
        QTest::keyClick(canvas, arrow);
        const QPoint moved = editor.KeyImageCursor();
        for (const keyboard::Cell &covered : keyboard::CoveredCells(sheet.at(key.x(), key.y()).Shape, key.x(), key.y()))
            EXPECT_NE(moved, QPoint(covered.col, covered.row)) << "the arrow stopped on the key's own cell";
        closeEditors(*f);
        closeForm();
    }
    if (tried == 0)
        GTEST_SKIP() << "no sample sheet has a key larger than one cell";
}

}  // namespace
}  // namespace apptest
