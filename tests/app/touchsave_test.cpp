// The touch-screen layout editor in the main window, on copies of the bundled
// large-register samples, opened from the Edit menu at its opening size and
// driven with clicks and typed keys: what opening, closing and File Save leave
// in the job's files.
#include "touchwindows.h"

#include "controls/ecrnameedit.h"
#include "controls/stringgridex.h"
#include "editors/keyboard/keyimageform.h"
#include "editors/touch/touchform.h"
#include "editors/touch/core/touchcanvas.h"
#include "editors/touch/gbuttonpaint.h"
#include "editors/touch/gbuttonform.h"
#include "common/ui/dialogservice.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QImage>
#include <QBuffer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QLabel>
#include <QToolButton>
#include <QFileInfo>

#include <map>

namespace apptest {

// Look Up Screen opened on an untouched sample and closed: nothing asked,
// nothing written, the job byte for byte as it was, also after File Save.
// A caption typed on one blank key and saved reaches that key alone, and the
// screens the job lacked come with that save.
TEST_F(TouchSave, LookUpScreenOpeningWritesNothingAndABlankKeyCaptionStaysOnItsKey)
{
    for (const char *sample : {"ORVK203.EDF", "ORVK210.EDF"}) {
        SCOPED_TRACE(sample);
        orvik::TMainForm *f = openSample(sample, QStringLiteral("S.EDF"));
        ASSERT_NE(f, nullptr);
        const std::string before = readFile(QStringLiteral("S.EDF"));
        touch::TEditTouchTovelForm *w = openTouch(*f, "AEdit_TouchLookup2");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(readFile(QStringLiteral("S.EDF")), before);
        {
            NoBoxes boxes;
            w->close();
            QApplication::processEvents();
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
        }
        save(*f);
        EXPECT_EQ(readFile(QStringLiteral("S.EDF")), before);
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("S.tll"))));
        EXPECT_FALSE(QFileInfo(path(QStringLiteral("S.mod"))).size() > 0);
        EXPECT_FALSE(QFileInfo(path(QStringLiteral("S.sed"))).size() > 0);

        // A blank key of the first screen gets a caption.
        const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
        w = openTouch(*f, "AEdit_TouchLookup2");
        ASSERT_NE(w, nullptr);
        touch::TouchEditorState &st = w->State();
        int col = 0, row = 0;
        for (int c = st.Cols; c >= 1 && !col; --c)
            for (int r = 1; r <= st.Rows && !col; ++r)
                if (st.Cell(c, r).SizeCode == 0x11 && st.Cell(c, r).KeyNo == 0)
                    col = c, row = r;
        ASSERT_GT(col, 0);
        const int slot = st.LkupSlotOfCell(col, row) + 1;
        const int perScreen = st.ScreenKeysPerScreen(), held = st.LkupRecordsHeld();
        clickCell(w, col, row);
        ASSERT_EQ(st.SelCol, col);
        ASSERT_EQ(st.SelRow, row);
        typeCaption(w, QStringLiteral("AB"));
        // The key's line, and the screens after the first that the job lacked.
        std::map<std::string, testing_support::LineChange> expected{
            {"5107:" + std::to_string(slot), testing_support::LineChange::Holds("\tNAB\x60")}};
        for (int n = perScreen + 1; n <= held; ++n)
            for (const char *code : {"5107:", "5114:"})
                expected[code + std::to_string(n)] = testing_support::LineChange::Any();
        EXPECT_TRUE(lines.Saved([&] { save(*f); }, expected));
        const auto now = testing_support::recordLines(readFile(QStringLiteral("S.EDF")));
        ASSERT_EQ(now.count("5107:" + std::to_string(held)), 1u);
        EXPECT_EQ(now.count("5107:" + std::to_string(held + 1)), 0u);
        {
            BoxAnswers no({QMessageBox::No, QMessageBox::No});
            f->jobs()->AFile_CloseExecute();
        }
        closeForm();
        for (const char *ext : {"EDF", "mod", "sed", "tll", "~tl", "~ed", "ini"})
            QFile::remove(path(QStringLiteral("S.") + QLatin1String(ext)));
    }
}

// The "Assigned Key" label names the key of the selected cell: after a click
// on a cell and after a key chosen in the key-name grid.
TEST_F(TouchSave, AssignedKeyNamesTheKeyJustAssigned)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    ASSERT_NE(f, nullptr);
    touch::TEditTouchTovelForm *w = openTouch(*f, "AEdit_TouchREG");
    ASSERT_NE(w, nullptr);
    touch::TouchEditorState &st = w->State();
    auto *label = kid<QLabel>(w, "BaseKeyName");
    auto *grid = kid<controls::TStringGridEx>(w, "KeyNameGrid");
    // A hard PLU key first, then an empty cell.
    int pluCol = 0, pluRow = 0, emptyCol = 0, emptyRow = 0;
    for (int c = 1; c <= st.Cols; ++c)
        for (int r = 1; r <= st.Rows; ++r) {
            const touch::TTouchCell &cell = st.Cell(c, r);
            if (cell.SizeCode != 0x11)
                continue;
            if (!pluCol && st.InRange(cell.KeyNo, st.HardPluBase, st.HardPluCount))
                pluCol = c, pluRow = r;
            if (!emptyCol && cell.KeyNo == 0)
                emptyCol = c, emptyRow = r;
        }
    ASSERT_GT(pluCol, 0);
    ASSERT_GT(emptyCol, 0);
    clickCell(w, pluCol, pluRow);
    const QString pluName = label->text();
    EXPECT_FALSE(pluName.isEmpty());
    clickCell(w, emptyCol, emptyRow);
    EXPECT_NE(label->text(), pluName);

    // "Void" chosen in the grid of function keys.
    int voidRow = -1;
    for (int r = 1; r < grid->RowCount() && voidRow < 0; ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            if (grid->Cells(c, r) == QStringLiteral("Void"))
                voidRow = r;
    ASSERT_GT(voidRow, 0);
    // The heading row is the view's header: the row's model index is one less.
    const QModelIndex index = grid->model()->index(voidRow - 1, 0);
    ASSERT_EQ(grid->model()->data(index).toString(), QStringLiteral("Void"));
    grid->scrollTo(index);
    const QPoint at = grid->visualRect(index).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    EXPECT_EQ(st.Cell(emptyCol, emptyRow).KeyNo, 0x0104);
    EXPECT_EQ(label->text(), QStringLiteral("Void"));
    // A click on another cell and back: each names its own key.
    clickCell(w, pluCol, pluRow);
    EXPECT_EQ(label->text(), pluName);
    clickCell(w, emptyCol, emptyRow);
    EXPECT_EQ(label->text(), QStringLiteral("Void"));
    BoxAnswers no({QMessageBox::No, QMessageBox::No});
    w->close();
    QApplication::processEvents();
}

// Tab into the key name grid chooses nothing: the chosen key keeps its
// function, and the window closes without a question.
TEST_F(TouchSave, TabIntoTheKeyNameGridAssignsNothing)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    ASSERT_NE(f, nullptr);
    const std::string before = readFile(QStringLiteral("S.EDF"));
    touch::TEditTouchTovelForm *w = openTouch(*f, "AEdit_TouchREG");
    ASSERT_NE(w, nullptr);
    touch::TouchEditorState &st = w->State();
    auto *grid = kid<controls::TStringGridEx>(w, "KeyNameGrid");
    int col = 0, row = 0;
    for (int c = 1; c <= st.Cols && !col; ++c)
        for (int r = 1; r <= st.Rows && !col; ++r)
            if (st.Cell(c, r).SizeCode == 0x11 && st.InRange(st.Cell(c, r).KeyNo, st.HardPluBase, st.HardPluCount))
                col = c, row = r;
    ASSERT_GT(col, 0);
    clickCell(w, col, row);
    const int key = st.Cell(col, row).KeyNo;
    f->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
    kid<controls::TEcrNameEdit>(w, "BtnCapEdit")->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 80 && QApplication::focusWidget() != grid; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    QApplication::processEvents();
    EXPECT_EQ(st.Cell(col, row).KeyNo, key);
    {
        NoBoxes boxes;
        w->close();
        QApplication::processEvents();
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    }
    save(*f);
    EXPECT_TRUE(readFile(QStringLiteral("S.EDF")) == before) << "the job changed";
}

// Save As writes a name typed without an extension with the screen's, and
// keeps a typed one.
TEST_F(TouchSave, SaveAsAddsTheScreensExtensionToANameWithoutOne)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    ASSERT_NE(f, nullptr);
    touch::TEditTouchTovelForm *w = openTouch(*f, "AEdit_TouchREG");
    ASSERT_NE(w, nullptr);
    auto *saveAs = kid<QToolButton>(w, "SavBtn");
    DialogService::setScripted(true);
    DialogService::queueFileName(path(QStringLiteral("reg")));
    QTest::mouseClick(saveAs, Qt::LeftButton);
    DialogService::queueFileName(path(QStringLiteral("mine.lay")));
    QTest::mouseClick(saveAs, Qt::LeftButton);
    DialogService::setScripted(false);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("reg.tlr"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("reg"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("mine.lay"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("mine.lay.tlr"))));
    EXPECT_EQ(readFile(QStringLiteral("reg.tlr")).rfind("MODEL:210\r\nCATEGORY:0\r\n", 0), 0u);
    w->close();
    QApplication::processEvents();
}

// A REG layout saved by Save As and opened again by Open: nothing is said
// about keys the file leaves out, for the file holds every key of the screen.
TEST_F(TouchSave, ALayoutJustSavedOpensWithoutANotice)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    ASSERT_NE(f, nullptr);
    touch::TEditTouchTovelForm *w = openTouch(*f, "AEdit_TouchREG");
    ASSERT_NE(w, nullptr);
    DialogService::setScripted(true);
    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("reg.tlr")));
    QTest::mouseClick(kid<QToolButton>(w, "SavBtn"), Qt::LeftButton);
    DialogService::queueFileName(path(QStringLiteral("reg.tlr")));
    QTest::mouseClick(kid<QToolButton>(w, "OpnBtn"), Qt::LeftButton);
    QStringList said;
    for (const DialogService::Request &r : DialogService::requests())
        if (r.kind == DialogService::Kind::Message)
            said << r.text;
    EXPECT_EQ(said.join(QLatin1Char('\n')).toStdString(), "");
    DialogService::queueButton(QMessageBox::No);
    w->close();
    QApplication::processEvents();
    DialogService::setScripted(false);
}

// One touch editor at a time: another touch variant asked for from the Edit
// menu says so and names the open one; nothing else changes.
TEST_F(TouchSave, AnotherTouchVariantSaysWhichEditorIsOpen)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    ASSERT_NE(f, nullptr);
    touch::TEditTouchTovelForm *w = openTouch(*f, "AEdit_TouchREG");
    ASSERT_NE(w, nullptr);
    const int windows = int(f->mdiArea()->subWindowList().size());
    BoxAnswers ok({QMessageBox::Ok});
    openFromMenu(*f, "AEdit_TouchLookup2");
    QApplication::processEvents();
    EXPECT_TRUE(ok.done());
    ASSERT_EQ(ok.texts.size(), 1);
    EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("open one at a time"))) << ok.texts[0].toStdString();
    EXPECT_TRUE(ok.texts[0].contains(w->windowTitle())) << ok.texts[0].toStdString();
    EXPECT_EQ(int(f->mdiArea()->subWindowList().size()), windows);
    for (QMdiSubWindow *sub : f->mdiArea()->subWindowList())
        EXPECT_NE(sub->widget()->objectName(), QStringLiteral("TEditTouchTovelLookUp2"));
    w->close();
    QApplication::processEvents();
}

// The REG screen shows a hard PLU key that no 9011 line names (PLU 5 of the
// sample) in its own line's colour, and File Save after an edit elsewhere
// writes its line as the job holds it.
TEST_F(TouchSave, HardPluKeysShowAndKeepTheirOwnLines)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    ASSERT_NE(f, nullptr);
    const auto before = testing_support::recordLines(readFile(QStringLiteral("S.EDF")));
    touch::TEditTouchTovelForm *w = openTouch(*f, "AEdit_TouchREG");
    ASSERT_NE(w, nullptr);
    touch::TouchEditorState &st = w->State();
    int col = 0, row = 0;
    for (int c = 1; c <= st.Cols && !col; ++c)
        for (int r = 1; r <= st.Rows && !col; ++r)
            if (st.Cell(c, r).KeyNo == st.HardPluBase + 4 && st.Cell(c, r).SizeCode == 0x11)
                col = c, row = r;
    ASSERT_GT(col, 0);
    const touch::ColorRef green = touch::EcrCodeToColor(0x07E0, st.ColorDepth);
    const QColor want(int(green & 0xFF), int((green >> 8) & 0xFF), int((green >> 16) & 0xFF));
    QApplication::processEvents();
    const QImage shot = w->EditKeyImageForm()->KeyCav()->grab().toImage();
    const touch::CanvasScale &s = w->Scale();
    const QRect cell((col - 1) * s.cellW, s.strip + (row - 1) * s.cellH, s.cellW, s.cellH);
    int hits = 0;
    for (int y = cell.top(); y < cell.bottom(); y += 2)
        for (int x = cell.left(); x < cell.right(); x += 2)
            hits += shot.pixelColor(x, y) == want;
    EXPECT_GT(hits, s.cellW * s.cellH / 16) << "PLU 5 is not drawn in its own colour";

    // An edit of the CASH key, File Save: PLU 5's line stays.
    clickCell(w, st.Cols - 1, st.Rows);
    typeCaption(w, QStringLiteral("PAY"));
    save(*f);
    const auto now = testing_support::recordLines(readFile(QStringLiteral("S.EDF")));
    int plu5 = 0;
    for (const auto &[k, v] : before)
        if (k.rfind("5101:", 0) == 0 && v.find("\tC" + touch::Sw4(st.HardPluBase + 4) + "\t") != std::string::npos) {
            ++plu5;
            std::string kept = now.at(k), was = v;
            std::erase(kept, '\x60');
            std::erase(was, '\x60');
            EXPECT_EQ(kept, was) << k;
        }
    EXPECT_GE(plu5, 1);
    w->close();
    QApplication::processEvents();
}

// A PLU renamed in the PLU window keeps its new name on the touch key that
// shows its caption: REG Mode saved once (the layout file then holds PLU 1's
// key with its caption COFFEE), PLU 1 renamed RENAMED in the PLU window and
// saved (its caption line takes the new name), REG Mode saved again after an
// edit elsewhere: the key's line says RENAMED, no key line says COFFEE.
TEST_F(TouchSave, APluRenamedInThePluWindowKeepsItsNewNameOnItsKey)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    ASSERT_NE(f, nullptr);
    touch::TEditTouchTovelForm *w = openTouch(*f, "AEdit_TouchREG");
    ASSERT_NE(w, nullptr);
    clickCell(w, 5, 13);
    typeCaption(w, QStringLiteral("A"));
    save(*f);
    w->close();
    QApplication::processEvents();
    ASSERT_NE(readFile(QStringLiteral("S.tlr")).find("S00000000000010\tNCOFFEE"), std::string::npos);

    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    auto *name = kid<controls::TEcrNameEdit>(plu, "PluNameEdt");
    ASSERT_NE(name, nullptr);
    EditorWindows::clickCell(plu->DataGrid(), 0);
    ASSERT_EQ(name->Bytes(), "PLU 1");
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClick(name, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(name, QStringLiteral("RENAMED"));
    EditorWindows::clickCell(plu->DataGrid(), 1);
    save(*f);
    plu->close();
    QApplication::processEvents();
    ASSERT_NE(readFile(QStringLiteral("S.EDF")).find("9011:R00000000000010\tVF800\tWFFFF\tXRENAMED"), std::string::npos);

    w = openTouch(*f, "AEdit_TouchREG");
    ASSERT_NE(w, nullptr);
    clickCell(w, 3, 13);
    typeCaption(w, QStringLiteral("B"));
    save(*f);
    int renamed = 0;
    for (const auto &[k, v] : testing_support::recordLines(readFile(QStringLiteral("S.EDF"))))
        if (k.rfind("5101:", 0) == 0) {
            EXPECT_EQ(v.find("\tNCOFFEE"), std::string::npos) << k << " " << v;
            renamed += v.find("\tNRENAMED") != std::string::npos;
        }
    EXPECT_EQ(renamed, 1);
    w->close();
    QApplication::processEvents();
}

// A PLU renamed in the PLU window reaches the look-up key that Look Up Screen
// shows it on: PLU 40 is the first item of look-up PLU 2, on look-up screen 2
// of both samples (132 keys a screen on the two-layout model, 78 on the
// 6 x 13 one). The samples' look-up key count agrees with their layouts, so
// the job opens without a word; a count that does not is named at the open.
TEST_F(TouchSave, PluWindowAndLookUpScreenFindTheSameKeyOnScreen2)
{
    for (const char *sample : {"ORVK203.EDF", "ORVK210.EDF"}) {
        SCOPED_TRACE(sample);
        orvik::TMainForm *f = nullptr;
        {
            NoBoxes boxes;
            f = openSample(sample, QStringLiteral("S.EDF"));
            ASSERT_NE(f, nullptr);
            QApplication::processEvents();
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
        }
        job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(plu, nullptr);
        EditorWindows::clickCell(plu->DataGrid(), 3);
        auto *name = kid<controls::TEcrNameEdit>(plu, "PluNameEdt");
        ASSERT_NE(name, nullptr);
        ASSERT_EQ(name->Bytes(), "PLU 4");
        QTest::mouseClick(name, Qt::LeftButton);
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClick(name, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(name, QStringLiteral("TEA40"));
        EditorWindows::clickCell(plu->DataGrid(), 0);
        save(*f);
        plu->close();
        QApplication::processEvents();

        touch::TEditTouchTovelForm *w = openTouch(*f, "AEdit_TouchLookup2");
        ASSERT_NE(w, nullptr);
        touch::TouchEditorState &st = w->State();
        auto *screens = kid<QComboBox>(w, "LkPluCb2");
        ASSERT_NE(screens, nullptr);
        QTest::mouseClick(screens, Qt::LeftButton);
        if (QWidget *popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
        QTest::keyClick(screens, Qt::Key_Down);
        QApplication::processEvents();
        ASSERT_EQ(st.CurLkupScreen, 1);
        // The key of the look-up PLU's first item.
        int col = 0, row = 0;
        for (int c = 1; c <= st.Cols && !col; ++c)
            for (int r = 1; r <= st.Rows && !col; ++r)
                if (st.Cell(c, r).KeyNo == 0x1000 && st.Cell(c, r).SizeCode != 0)
                    col = c, row = r;
        ASSERT_GT(col, 0);
        const touch::TBtnData *key = st.KeyDataOfCell(col, row);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->Caption, "TEA40");
        const std::string record = "5107:" + std::to_string(st.ScreenKeysPerScreen() + st.LkupSlotOfCell(col, row) + 1);
        const auto now = testing_support::recordLines(readFile(QStringLiteral("S.EDF")));
        ASSERT_EQ(now.count(record), 1u) << record;
        EXPECT_NE(now.at(record).find("\tNTEA40\x60"), std::string::npos) << record << " " << now.at(record);
        w->close();
        QApplication::processEvents();
        {
            BoxAnswers no({QMessageBox::No, QMessageBox::No});
            f->jobs()->AFile_CloseExecute();
        }
        closeForm();
        for (const char *ext : {"EDF", "mod", "sed", "tll", "~tl", "~ed", "ini"})
            QFile::remove(path(QStringLiteral("S.") + QLatin1String(ext)));
    }

    // Option 1204 counting 20 look-up keys on the 6 x 13 model: one warning at the open, with both numbers.
    SampleEdits edits;
    edits.para = [](std::string &pam) {
        const size_t at = pam.find("%1204,1536,78");
        ASSERT_NE(at, std::string::npos);
        pam.replace(at, 13, "%1204,1536,20");
    };
    BoxAnswers ok({QMessageBox::Ok, QMessageBox::Ok});
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("W.EDF"), edits);
    ASSERT_NE(f, nullptr);
    QTest::qWait(100);
    ASSERT_EQ(ok.texts.size(), 1) << ok.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("(20)"))) << ok.texts[0].toStdString();
    EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("(78)"))) << ok.texts[0].toStdString();
}

// Graphic Button on a sample whose third function record holds a code the
// parameter file names no function for: the Function tab shows each function
// with its own record's image, and a link writes the image into that record,
// its function as read; the third record stays as it was.
TEST_F(TouchSave, GraphicButtonFunctionLinksReachTheRecordOfTheirFunction)
{
    SampleEdits edits;
    edits.job = [](std::string &bytes) {
        const size_t at = bytes.find("5161:3/C0301");
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, 12, "5161:3/C0C01");
    };
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"), edits);
    ASSERT_NE(f, nullptr);
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    job::EditorBase *w = openFromMenu(*f, "AEdit_GraphicButton");
    ASSERT_NE(w, nullptr);
    auto *pages = kid<QTabWidget>(w, "ListPageControl");
    ASSERT_NE(pages, nullptr);
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(1).center());
    ASSERT_EQ(pages->currentIndex(), 1);
    auto *funcs = kid<controls::TStringGridEx>(w, "FuncLGrid");
    ASSERT_NE(funcs, nullptr);
    // PLU, Group, Void, ...: "Void" is the fourth record's function.
    int voidRow = 0;
    for (int r = 1; r < funcs->RowCount() && !voidRow; ++r)
        if (funcs->Cells(0, r) == QStringLiteral("Void"))
            voidRow = r;
    ASSERT_GT(voidRow, 0);
    EXPECT_EQ(funcs->Cells(1, voidRow), QStringLiteral("0004"));
    // The heading is the view's header: grid row r is the model's row r - 1.
    EditorWindows::clickCell(funcs, voidRow - 1);
    // Image 12 clicked in the image grid.
    auto *images = kid<controls::TStringGridEx>(w, "GBtnImgGrid");
    ASSERT_NE(images, nullptr);
    const int columns = images->model()->columnCount();
    ASSERT_GT(columns, 0);
    const QModelIndex twelve = images->model()->index(12 / columns, 12 % columns);
    images->scrollTo(twelve);
    QTest::mouseClick(images->viewport(), Qt::LeftButton, {}, images->visualRect(twelve).center());
    QApplication::processEvents();
    EXPECT_EQ(funcs->Cells(1, voidRow), QStringLiteral("0012"));
    EXPECT_TRUE(lines.Saved([&] { save(*f); }, {{"5161:4", testing_support::LineChange::Is("C0401\tE0C00")}}));
    w->close();
    QApplication::processEvents();
}

namespace {

// An 8-bit picture of the graphic-button slots' size.
QByteArray slotPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_Indexed8);
    img.setColorCount(256);
    for (int i = 0; i < 256; ++i)
        img.setColor(i, qRgb(i, 255 - i, (i * 7) & 0xFF));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, uint((x + y) & 0xFF));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return bytes;
}

} // namespace

class GraphicButtonSave : public TouchSave {
protected:
    editors::TEditGraphicButtonForm *openGButton(orvik::TMainForm &f)
    {
        auto *w = qobject_cast<editors::TEditGraphicButtonForm *>(openFromMenu(f, "AEdit_GraphicButton"));
        EXPECT_NE(w, nullptr);
        return w;
    }
    // A press of a mouse button on image n of the image grid.
    static void pressImage(editors::TEditGraphicButtonForm *w, int n, Qt::MouseButton b = Qt::LeftButton)
    {
        auto *images = w->findChild<controls::TStringGridEx *>(QStringLiteral("GBtnImgGrid"));
        ASSERT_NE(images, nullptr);
        const int columns = images->model()->columnCount();
        ASSERT_GT(columns, 0);
        const QModelIndex at = images->model()->index(n / columns, n % columns);
        images->scrollTo(at);
        QTest::mouseClick(images->viewport(), b, {}, images->visualRect(at).center());
        QApplication::processEvents();
    }
    static void showPage(editors::TEditGraphicButtonForm *w, int page)
    {
        auto *pages = w->findChild<QTabWidget *>(QStringLiteral("ListPageControl"));
        ASSERT_NE(pages, nullptr);
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(page).center());
        ASSERT_EQ(pages->currentIndex(), page);
    }
    // A right press on a colour of the colour grid (its background colour).
    static void pickBackground(editors::TEditGraphicButtonForm *w, int index)
    {
        auto *grid = w->findChild<editors::TColorGrid16 *>(QStringLiteral("BtnColorGrid"));
        ASSERT_NE(grid, nullptr);
        for (int y = 0; y < grid->height(); ++y)
            for (int x = 0; x < grid->width(); ++x)
                if (grid->IndexAt(QPoint(x, y)) == index) {
                    QTest::mouseClick(grid, Qt::RightButton, {}, QPoint(x + 2, y + 2));
                    QApplication::processEvents();
                    return;
                }
        FAIL() << "colour " << index << " not in the grid";
    }
    // The picture file for the image slots of the open editor.
    QString pictureFile(editors::TEditGraphicButtonForm *w)
    {
        const QString file = path(QStringLiteral("pic.bmp"));
        writeFile(QStringLiteral("pic.bmp"), slotPicture(w->ImageWidth, w->ImageHeight).toStdString());
        return file;
    }
};

// One edit of each touch screen variant and of the graphic-button window,
// saved through File Save on a copy of each large sample: the job still
// converts into send data (result 0), a background colour of an image among them.
TEST_F(GraphicButtonSave, OneEditOfEachTouchWindowSavedStaysSendable)
{
    const char *variants[] = {"AEdit_TouchREG",     "AEdit_TouchREG2",  "AEdit_TouchTablePlan",
                              "AEdit_TouchXZ1Z2",   "AEdit_TouchSignOn", "AEdit_TouchCondiment",
                              "AEdit_TouchLookup",  "AEdit_TouchLookup2", "AEdit_TouchColor"};
    enum class GEdit { Colour, Position, Picture, Link };
    std::vector<std::string> unreached;   // variants where none of the edits tried took
    for (const char *sample : {"ORVK203.EDF", "ORVK210.EDF", "ORVK220.EDF"}) {
        int reached = 0;
        for (const char *templ : variants) {
            SCOPED_TRACE(std::string(sample) + " " + templ);
            orvik::TMainForm *f = openSample(sample, QStringLiteral("S.EDF"));
            ASSERT_NE(f, nullptr);
            if (!editMenuEntry(*f, templ)) {
                closeForm();
                QFile::remove(path(QStringLiteral("S.EDF")));
                continue;
            }
            const std::string before = readFile(QStringLiteral("S.EDF"));
            touch::TEditTouchTovelForm *w = openTouch(*f, templ);
            ASSERT_NE(w, nullptr);
            touch::TouchEditorState &st = w->State();
            int col = 0, row = 0;
            for (int c = 1; c <= st.Cols && !col; ++c)
                for (int r = 1; r <= st.Rows && !col; ++r)
                    if (touch::IsKeySize(st.Cell(c, r).SizeCode) && st.KeyDataOfCell(c, r))
                        col = c, row = r;
            // The edit a user makes first: a caption typed on a key, else a
            // colour picked for it, else the first key of the list put in a cell.
            auto *cap = w->findChild<controls::TEcrNameEdit *>(QStringLiteral("BtnCapEdit"));
            auto *colours = w->findChild<QWidget *>(QStringLiteral("ColorGrid"));
            auto *names = w->findChild<QComboBox *>(QStringLiteral("KeyNameCb"));
            if (col > 0) {
                clickCell(w, col, row);
                if (cap && cap->isVisible() && cap->isEnabled())
                    typeCaption(w, QStringLiteral("Z1"));
                if (!st.Modified && colours && colours->isVisible() && colours->isEnabled())
                    QTest::mouseClick(colours, Qt::LeftButton, {}, QPoint(colours->width() / 3, colours->height() / 4));
            }
            auto *table = w->findChild<QLineEdit *>(QStringLiteral("TableNumEdt"));
            if (!st.Modified && col > 0 && table && table->isVisible() && table->isEnabled()) {
                table->setFocus();
                table->selectAll();
                QTest::keyClicks(table, QStringLiteral("5"));
            }
            if (!st.Modified && names && names->isVisible() && names->isEnabled()) {
                clickCell(w, 1, st.Rows);
                names->setFocus();
                QTest::keyClick(names, Qt::Key_Down);
            }
            QApplication::processEvents();
            if (st.Modified) {
                save(*f);
                EXPECT_TRUE(readFile(QStringLiteral("S.EDF")) != before) << "the save changed nothing";
                EXPECT_TRUE(testing_support::JobIsSendable(path(QStringLiteral("S.EDF"))));
                ++reached;
            } else {
                unreached.push_back(std::string(sample) + " " + templ);
            }
            w->State().Modified = false;
            w->close();
            QApplication::processEvents();
            closeForm();
            QFile::remove(path(QStringLiteral("S.EDF")));
            for (const char *ext : {".mod", ".sed", ".ini", ".tlr", ".tlx", ".tls", ".tr2", ".tll", ".pnt"})
                QFile::remove(path(QStringLiteral("S") + QLatin1String(ext)));
        }
        // The touch screens of model 220 (a keyboard register) hold no cells, so
        // none of these edits can be made there: its windows only open and close.
        if (std::string_view(sample) != "ORVK220.EDF") {
            EXPECT_GE(reached, 2) << sample;
        }

        for (GEdit edit : {GEdit::Colour, GEdit::Position, GEdit::Picture, GEdit::Link}) {
            SCOPED_TRACE(std::string(sample) + " graphic button " + std::to_string(int(edit)));
            orvik::TMainForm *f = openSample(sample, QStringLiteral("S.EDF"));
            ASSERT_NE(f, nullptr);
            const std::string before = readFile(QStringLiteral("S.EDF"));
            editors::TEditGraphicButtonForm *w = openGButton(*f);
            ASSERT_NE(w, nullptr);
            switch (edit) {
            case GEdit::Colour:
                pressImage(w, 1);
                pickBackground(w, 11);
                break;
            case GEdit::Position:
                pressImage(w, 1);
                QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("PositionBtn")), Qt::LeftButton);
                break;
            case GEdit::Picture:
                DialogService::setScripted(true);
                DialogService::queueFileName(pictureFile(w));
                pressImage(w, 13, Qt::RightButton);
                DialogService::setScripted(false);
                break;
            case GEdit::Link:
                showPage(w, 0);
                EditorWindows::clickCell(w->findChild<controls::TStringGridEx *>(QStringLiteral("PLULGrid")), 0);
                pressImage(w, 13);
                break;
            }
            ASSERT_TRUE(w->Modified());
            save(*f);
            if (edit != GEdit::Picture) {
                EXPECT_TRUE(readFile(QStringLiteral("S.EDF")) != before) << "the save changed nothing";
            }
            const testing_support::JobConversion c = testing_support::convertJob(path(QStringLiteral("S.EDF")));
            EXPECT_EQ(c.result, 0) << c.detail;
            w->close();
            QApplication::processEvents();
            {
                BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
                f->jobs()->AFile_CloseExecute();
            }
            closeForm();
            QFile::remove(path(QStringLiteral("S.EDF")));
            for (const char *ext : {".mod", ".sed", ".ini", ".seb", ".pnt"})
                QFile::remove(path(QStringLiteral("S") + QLatin1String(ext)));
        }
    }
    for (const std::string &u : unreached)
        EXPECT_EQ(u.rfind("ORVK220.EDF", 0), 0u) << u << ": no edit took";
}

// On a program folder as it is shipped (no image folder) a picture goes into
// an image slot: the folder is made, the file is there, the send list names it
// and the PLU linked to the image carries its number.
TEST_F(GraphicButtonSave, APictureGoesIntoASlotOfAProgramFolderWithoutImageFolder)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    ASSERT_NE(f, nullptr);
    ASSERT_FALSE(QFileInfo::exists(path(QStringLiteral("Bmp"))));
    editors::TEditGraphicButtonForm *w = openGButton(*f);
    ASSERT_NE(w, nullptr);
    const QByteArray picture = slotPicture(w->ImageWidth, w->ImageHeight);
    const QString chosen = pictureFile(w);
    {
        NoBoxes boxes;
        DialogService::setScripted(true);
        DialogService::queueFileName(chosen);
        pressImage(w, 13, Qt::RightButton);
        DialogService::setScripted(false);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    }
    const QString slot = QString::fromStdString(w->ImageFolder) + QString::fromStdString(w->ImagePrefix)
                         + QStringLiteral("0013.bmp");
    EXPECT_EQ(QFileInfo(slot).absolutePath(), QFileInfo(path(QStringLiteral("Bmp/Graphic Button Image/x"))).absolutePath());
    EXPECT_EQ(readFile(QStringLiteral("Bmp/Graphic Button Image/") + QFileInfo(slot).fileName()), picture.toStdString());
    // The first PLU linked to the image.
    showPage(w, 0);
    EditorWindows::clickCell(w->findChild<controls::TStringGridEx *>(QStringLiteral("PLULGrid")), 0);
    pressImage(w, 13);
    save(*f);
    {
        BoxAnswers yes({QMessageBox::Yes});
        w->close();
        QApplication::processEvents();
    }
    EXPECT_NE(readFile(QStringLiteral("S.seb")).find(QFile::encodeName(QFileInfo(slot).absoluteFilePath()).toStdString()),
              std::string::npos)
        << readFile(QStringLiteral("S.seb"));
    EXPECT_NE(readFile(QStringLiteral("S.EDF")).find("\tg0013\r\n"), std::string::npos) << "no 9010 line links image 13";
}

// An image link asked for a function that no record of the job holds cannot
// be kept: the user is told so, and nothing changes.
TEST_F(GraphicButtonSave, ALinkOnAFunctionNoRecordHoldsIsRefusedWithAMessage)
{
    // The third function record holds another function: the third function
    // has no record of its own.
    SampleEdits edits;
    edits.job = [](std::string &bytes) {
        const size_t at = bytes.find("5161:3/C0301");
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, 12, "5161:3/C0C01");
    };
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"), edits);
    ASSERT_NE(f, nullptr);
    editors::TEditGraphicButtonForm *w = openGButton(*f);
    ASSERT_NE(w, nullptr);
    showPage(w, 1);
    auto *funcs = w->findChild<controls::TStringGridEx *>(QStringLiteral("FuncLGrid"));
    ASSERT_NE(funcs, nullptr);
    int row = 0;
    QString name;
    for (int r = 1; r < funcs->RowCount() && !row; ++r) {
        const int i = w->Links().FuncIndexByName(funcs->CellBytes(0, r));
        if (w->Links().FuncRecordOfRow(i) < 0)
            row = r, name = funcs->Cells(0, r);
    }
    ASSERT_GT(row, 0) << "every function of the sample has a record";
    const QString image = funcs->Cells(1, row);
    EditorWindows::clickCell(funcs, row - 1);
    NoBoxes boxes;
    pressImage(w, 12);
    QTest::qWait(100);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.front().contains(name)) << boxes.texts.front().toStdString();
    EXPECT_EQ(funcs->Cells(1, row), image);
    EXPECT_FALSE(w->Modified());
    w->close();
    QApplication::processEvents();
}

} // namespace apptest
