// The touch-screen layout editor window on the sample jobs: the nine
// variants, set-up failures, closing and saving, the canvas and the mouse,
// the preview and printing.
#include "touchfixture.h"

#include <QInputMethodEvent>
#include <QPaintEngine>
#include <QScrollArea>
#include <QScrollBar>

#include <climits>

using touchtest::TouchEditor;


// Drives the touch-screen layout editor through its menu entries, mouse, buttons and queued dialog
// answers, then checks window state, painted pixels and files on disk. A test opens a sample job,
// runs an entry to get the panel, and reaches the edited keys, the canvas scale and the separate
// key-image window through that panel. Dialog answers must be queued before the call that asks for
// them, and events are processed after a close before windows are counted. The last part adds a
// paint device that records drawn text, so captions can be compared as characters instead of
// pixels.
TEST_F(TouchEditor, EachVariantOpensWithItsCaptionHelpAndKeyImageWindow)
{
    openSample(210);
    struct Case {
        const char *templ, *cls, *caption;
        int help;
    };
    const Case cases[] = {
        {"AEdit_TouchREG", "TEditTouchTovelReg", "Touch Screen Layout (REG Mode)", 128},
        {"AEdit_TouchXZ1Z2", "TEditTouchTovelXZ1Z2", "Touch Screen Layout (X, Z1, Z2 Mode)", 129},
        {"AEdit_TouchSignOn", "TEditTouchTovelSignOn", "Touch Screen Layout (Sign On Screen)", 130},
        {"AEdit_TouchCondiment", "TEditTouchTovelCondiment", "Condiment Group", 111},
        {"AEdit_TouchLookup", "TEditTouchTovelLookUp", "Look Up PLU", 114},
        {"AEdit_TouchREG2", "TEditTouchTovelReg2", "Touch Screen Layout (Reg mode 2nd page)", 128},
        {"AEdit_TouchTablePlan", "TEditTouchTovelTablePlan", "Table Plan", 142},
        {"AEdit_TouchLookup2", "TEditTouchTovelLookUp2", "Touch Screen Layout (Look Up Screen)", 144},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cls);
        TEditTouchTovelForm *f = openTouch(QString::fromLatin1(c.templ));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->objectName(), QLatin1String(c.cls));
        EXPECT_EQ(f->windowTitle(), QLatin1String(c.caption));
        EXPECT_EQ(f->property("helpContext").toInt(), c.help);
        ASSERT_NE(f->EditKeyImageForm(), nullptr);
        EXPECT_EQ(f->EditKeyImageForm()->windowTitle(), QStringLiteral("Touch Screen Layout"));
        // The Window menu tells the panel from its canvas.
        EXPECT_NE(f->windowTitle(), f->EditKeyImageForm()->windowTitle());
        EXPECT_EQ(f->EditKeyImageForm()->ImageOwner(), f);
        EXPECT_EQ(keyImageWindows(), 1);
        for (const char *name : {"SendBtn", "HelpBtn", "CloseBtn", "PreImg", "GImgNameLb", "GPosBtn", "GBtnImgPBtn",
                                 "LkPluCb2", "CvtBtn"})
            EXPECT_NE(f->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
        // The combo box exists in each of these variants but is shown in the second look-up screen
        // only. isVisibleTo asks whether it would show if the panel did, so the answer does not
        // depend on the panel being on screen.
        EXPECT_EQ(f->findChild<QWidget *>(QStringLiteral("LkPluCb2"))->isVisibleTo(f),
                  std::string_view(c.cls) == "TEditTouchTovelLookUp2");
        EXPECT_FALSE(orvik::jobState().EditorCreating);
        EXPECT_TRUE(f->Action()->isChecked());
        f->close();
        QApplication::processEvents();
        EXPECT_EQ(current(), nullptr);
        EXPECT_EQ(keyImageWindows(), 0);
    }
    EXPECT_EQ(errorBoxes(), 0);
    EXPECT_EQ(questions(), 0);   // nothing was changed: no question
}

TEST_F(TouchEditor, ColourScreenOfATwoLayoutModel)
{
    openSample(203);
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchColor"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->objectName(), QStringLiteral("TEditTouchColor"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Color"));
    EXPECT_EQ(f->property("helpContext").toInt(), 142);
    EXPECT_EQ(f->State().Cols, 11);
    EXPECT_EQ(keyImageWindows(), 1);
    EXPECT_EQ(errorBoxes(), 0);
}

TEST_F(TouchEditor, TwoLayoutCaptionsRegisterNameAndTheLayoutRebuild)
{
    openSample(203);
    job::TActionA *e = entry(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(e, nullptr);
    // The register name is set before the entry is run because the caption checked next ends with
    // it.
    e->EcrName = QStringLiteral("Shop 2");
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("REG Mode - Order Taker - Shop 2"));
    EXPECT_EQ(f->State().MaxKeys, 132);
    // A QPointer turns null when its object is destroyed, so it can show that Rebuild really
    // deleted the old window. A plain pointer would only dangle.
    QPointer<keyboard::TEditKeyImageForm> before = f->EditKeyImageForm();

    // The layout choice is set before Rebuild; the caption, key record and row count checked
    // afterwards are those of the cashier station.
    f->State().CsChosen = true;
    ASSERT_TRUE(f->Rebuild());
    QApplication::processEvents();
    // processEvents called outside a running event loop can leave deferred deletes pending, so
    // they are sent here by hand. Without this the old key-image window could still exist at the
    // next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(before.isNull());   // the old key-image window went, a new one came
    ASSERT_NE(f->EditKeyImageForm(), nullptr);
    EXPECT_EQ(keyImageWindows(), 1);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("REG Mode - Cashier Station"));
    EXPECT_EQ(f->State().KeyRecord, 5131);
    EXPECT_EQ(f->State().Rows, 9);
    // The cashier-station canvas is 17 cells high: 8 of them the tab strip.
    f->KeyImgReSize(600, 600);
    EXPECT_EQ(f->Scale().canvasRows(), 17);
    // The window shrinks to whole cells instead of keeping the 600 x 600 asked for: 11 columns
    // wide, and 9 grid rows plus 8 strip rows high.
    EXPECT_EQ(f->EditKeyImageForm()->clientSize(),
              QSize(f->Scale().cellW * 11, f->Scale().cellH * 17));

    // A press in the strip selects a tab; the preview shows that screen's colours.
    const touch::CanvasScale &s = f->Scale();
    // One tab width plus half of another is the middle of the second tab, and half the strip
    // height keeps the point clear of the grid.
    const QPoint onTab2(s.tabW + s.tabW / 2, s.strip / 2);
    click(f, onTab2, onTab2);
    EXPECT_EQ(f->State().ScreenTab, 2);
    // With a tab selected no grid key is: the selection's top is -1 and even cell (1, 1) gives no
    // key data.
    EXPECT_EQ(f->State().KeySel.top, -1);
    EXPECT_EQ(f->State().NumToPKeyImgDat(1, 1), nullptr);
    QWidget *pre = f->findChild<QWidget *>(QStringLiteral("PreImg"));
    const QImage shot = pre->grab().toImage();
    const touch::ColorRef back = f->State().ScreenBackColor[2];
    // A ColorRef holds red in its lowest byte, then green, then blue, so 0x804000 means red 0,
    // green 64, blue 128. The pixel is taken near the corner to keep away from text in the middle.
    EXPECT_EQ(shot.pixelColor(3, 3), QColor(int(back & 0xFF), int((back >> 8) & 0xFF), int((back >> 16) & 0xFF)));
    // A drag from the strip into the grid starts at grid row 1.
    click(f, QPoint(5, s.strip / 2), centre(f, 2, 3));
    EXPECT_EQ(f->State().ScreenTab, -1);
    EXPECT_EQ(f->State().KeySel.top, 1);
    EXPECT_EQ(f->State().KeySel.bottom, 3);
    EXPECT_EQ(f->State().KeySel.right, 2);
}

TEST_F(TouchEditor, ColourScreenWithoutItsRecordGivesError34AndNoWindow)
{
    // rfind with position 0 is a prefix test. The record number changes from 5105 to 5199 while
    // substr(5) keeps the line from its comma onwards, so the job still opens but lacks the record
    // this screen needs.
    useSample(203, [](std::string &l) {
        if (l.rfind("#5105,", 0) == 0)
            l = "#5199" + l.substr(5);
    });
    openSample(203);
    job::TActionA *e = entry(QStringLiteral("AEdit_TouchColor"));
    ASSERT_NE(e, nullptr);
    jobs_->ExecuteEntry(e);
    QApplication::processEvents();
    EXPECT_EQ(current(), nullptr);
    EXPECT_EQ(keyImageWindows(), 0);
    EXPECT_EQ(errorBoxes(), 1);
    EXPECT_FALSE(e->isChecked());
}

TEST_F(TouchEditor, AJobThatCannotBeReadLeavesNoWindowAndNoFile)
{
    openSample(210);
    const std::string before = readFile(job_);
    ASSERT_TRUE(QFile::rename(job_, job_ + QStringLiteral(".away")));
    ASSERT_TRUE(QDir().mkdir(job_));   // a folder where the job was: it cannot be read
    // The flag is noted before the attempt, since a failed opening has to leave it at whatever
    // value it had.
    const bool flag = orvik::jobState().BtnEditorOpen;
    job::TActionA *e = entry(QStringLiteral("AEdit_TouchREG"));
    jobs_->ExecuteEntry(e);
    QApplication::processEvents();
    EXPECT_EQ(current(), nullptr);
    EXPECT_EQ(keyImageWindows(), 0);
    EXPECT_EQ(windowCount(), 0);
    EXPECT_EQ(errorBoxes(), 1);
    EXPECT_FALSE(e->isChecked());
    EXPECT_FALSE(orvik::jobState().EditorCreating);
    EXPECT_EQ(orvik::jobState().BtnEditorOpen, flag);
    EXPECT_FALSE(QFile::exists(sibling(".mod")));
    // The folder has to go first: QFile::rename does not overwrite an existing name, so the job
    // could not be moved back while the folder stands there.
    QDir().rmdir(job_);
    ASSERT_TRUE(QFile::rename(job_ + QStringLiteral(".away"), job_));
    EXPECT_EQ(readFile(job_), before);
}

TEST_F(TouchEditor, ClosingAsksOnlyWhenModifiedAndYesNoCancelDoWhatTheySay)
{
    openSample(210);
    const std::string before = readFile(job_);
    // Edits the key data directly, bypassing the panel's controls, so it must also raise the
    // change flags itself. Without Modified, closing would ask nothing and the three answers could
    // not be tried.
    auto modify = [this](TEditTouchTovelForm *f) {
        auto [c, r] = someKey(f);
        EXPECT_GT(c, 0);
        touch::TBtnData *b = f->State().KeyDataOfCell(c, r);
        b->Caption = "NEWCAP";
        b->Used = true;
        f->State().Modified = f->State().ButtonsChanged = true;
    };

    // Cancel keeps the window, and it redraws and sizes as before.
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    modify(f);
    // The question comes up inside close(), so its answer has to be waiting beforehand. The same
    // order holds for No and Yes below.
    DialogService::queueButton(QMessageBox::Cancel);
    f->close();
    QApplication::processEvents();
    EXPECT_EQ(current(), f);
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(DialogService::requests().back().caption, f->windowTitle());
    EXPECT_TRUE(DialogService::requests().back().text.contains(QStringLiteral("\"job.edf\"")));
    f->KeyImgReSize(600, 600);
    // Six columns of 84 pixels give 504 and thirteen rows of 46 give 598, the same size as for an
    // editor that was never asked to close.
    EXPECT_EQ(f->EditKeyImageForm()->clientSize(), QSize(504, 598));

    // No: the job stays as it was.
    DialogService::queueButton(QMessageBox::No);
    f->close();
    QApplication::processEvents();
    EXPECT_EQ(current(), nullptr);
    EXPECT_EQ(readFile(job_), before);
    // A .mod file may remain after No as long as it is empty; only one with content fails here.
    EXPECT_FALSE(QFile::exists(sibling(".mod")) && QFileInfo(sibling(".mod")).size() > 0);

    // Yes: the records are written and merged into the job.
    f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    // The earlier change went with the window closed by No, so the newly opened editor has to be
    // modified again.
    modify(f);
    DialogService::queueButton(QMessageBox::Yes);
    f->close();
    QApplication::processEvents();
    EXPECT_EQ(current(), nullptr);
    const std::string after = readFile(job_);
    EXPECT_NE(after, before);
    EXPECT_NE(after.find("NEWCAP"), std::string::npos);
    EXPECT_TRUE(QFile::exists(sibling(".sed")));
    EXPECT_EQ(errorBoxes(), 0);
}

TEST_F(TouchEditor, OpenEditorsReopenWithTheJobAndFindTheirEntries)
{
    openSample(203);
    for (const char *templ : {"AEdit_TouchREG", "AEdit_TouchLookup2", "AEdit_TouchColor"}) {
        SCOPED_TRACE(templ);
        TEditTouchTovelForm *f = openTouch(QString::fromLatin1(templ));
        ASSERT_NE(f, nullptr);
        // The class name is copied now because closing the job takes the window with it. After the
        // job is opened again, both the window and its entry are looked up afresh instead of
        // reusing old pointers.
        const QString cls = f->objectName();
        // The job is closed while the editor is still open; that is what makes OpenJob bring the
        // editor back without its entry being run.
        jobs_->AFile_CloseExecute();
        QApplication::processEvents();
        ASSERT_EQ(jobs_->OpenJob(job_), 0);
        QApplication::processEvents();
        f = current();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->objectName(), cls);
        EXPECT_TRUE(entry(QString::fromLatin1(templ))->isChecked());
        EXPECT_EQ(f->Action(), entry(QString::fromLatin1(templ)));
        EXPECT_EQ(keyImageWindows(), 1);
        f->close();
        QApplication::processEvents();
    }
}

TEST_F(TouchEditor, CanvasScaleSelectionByDragAndButtons)
{
    openSample(210);
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    // One scale serves both directions, and cells are then whole pixels, so the canvas ends up a
    // little smaller than the space offered.
    EXPECT_NEAR(f->Scale().scale, 600.0 / 481.0, 1e-9);
    EXPECT_EQ(f->Scale().cellW, 84);
    EXPECT_EQ(f->Scale().cellH, 46);
    EXPECT_EQ(f->EditKeyImageForm()->clientSize(), QSize(504, 598));

    // A drag either way selects the same rectangle.
    click(f, centre(f, 4, 6), centre(f, 1, 2));
    const auto back = f->State().KeySel;
    EXPECT_EQ(std::tuple(back.left, back.top, back.right, back.bottom), std::tuple(1, 2, 4, 6));
    // The current cell is the top left corner of the rectangle, even though this drag began at the
    // bottom right.
    EXPECT_EQ(std::pair(f->State().SelCol, f->State().SelRow), std::pair(1, 2));
    click(f, centre(f, 1, 2), centre(f, 4, 6));
    const auto fwd = f->State().KeySel;
    EXPECT_EQ(std::tuple(fwd.left, fwd.top, fwd.right, fwd.bottom), std::tuple(1, 2, 4, 6));
    // A right-button release keeps the selection.
    click(f, centre(f, 5, 10), centre(f, 6, 12), Qt::RightButton);
    const auto kept = f->State().KeySel;
    EXPECT_EQ(std::tuple(kept.left, kept.top, kept.right, kept.bottom), std::tuple(1, 2, 4, 6));
    EXPECT_FALSE(f->Dragging());
    // A single key: the preview shows it.
    auto [c, r] = someKey(f);
    click(f, centre(f, c, r), centre(f, c, r));
    EXPECT_TRUE(f->State().KeySel.single());
    EXPECT_TRUE(f->findChild<QWidget *>(QStringLiteral("PreImg"))->isVisibleTo(f));
    const touch::ColorRef bc = f->State().KeyDataOfCell(c, r)->BackColor;
    const QColor colour(int(bc & 0xFF), int((bc >> 8) & 0xFF), int((bc >> 16) & 0xFF));
    // Gives the part of an area whose pixels match the key colour exactly. QRect's bottom() and
    // right() are the last pixels inside, hence the <= in both loops. The limits of 0.3 and 0.5
    // used below leave room for whatever else is painted on the key.
    auto share = [&](const QImage &img, const QRect &area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += img.pixelColor(x, y) == colour ? 1 : 0;
        return double(n) / (area.width() * area.height());
    };
    const QImage pre = f->findChild<QWidget *>(QStringLiteral("PreImg"))->grab().toImage();
    EXPECT_GT(share(pre, pre.rect()), 0.3);
    // The canvas paints the key in its colour.
    const QImage canvas = f->EditKeyImageForm()->KeyCav()->grab().toImage();
    // The size code is passed along so that a key covering several cells is measured as a whole,
    // not just by its own cell.
    const touch::PixRect kr = touch::KeyRect(f->Scale(), c, r, f->State().Cell(c, r).SizeCode);
    EXPECT_GT(share(canvas, QRect(kr.left, kr.top, kr.width(), kr.height())), 0.5);
}

TEST_F(TouchEditor, LookUpScreenDragPastTheLastItemKeepsTheSelection)
{
    openSample(210);
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchLookup"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    touch::TouchEditorState &st = f->State();
    const touch::TLookUpPLUData *item = st.LookUpPluList.GetItem(st.LookUpItem);
    ASSERT_NE(item, nullptr);
    const int count = int(item->Items.size());
    click(f, centre(f, 1, 1), centre(f, 2, 1));
    const auto first = st.KeySel;
    EXPECT_EQ(std::tuple(first.left, first.top, first.right, first.bottom), std::tuple(1, 1, 2, 1));
    // A cell whose place lies at or past the item count.
    int row = 0;
    // Finds the first row whose last column falls outside the item list; setting row ends the
    // loop. Places count from 0, so with 10 items the first one outside is place 10.
    for (int r = 1; r <= st.Rows && !row; ++r)
        if (st.LookUpXYToCnt(st.Cols, r) >= count)
            row = r;
    ASSERT_GT(row, 0);
    // The drag starts on a valid cell and ends on an empty place. It is refused as a whole, not
    // cut down to the valid cells, so the earlier selection of (1, 1) to (2, 1) stays.
    click(f, centre(f, 1, 1), centre(f, st.Cols, row));
    const auto kept = st.KeySel;
    EXPECT_EQ(std::tuple(kept.left, kept.top, kept.right, kept.bottom), std::tuple(1, 1, 2, 1));
}

TEST_F(TouchEditor, EachKeyImageWindowAnswersOnlyItsOwner)
{
    openSample(210);
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    keyboard::TEditKeyImageForm *img = f->EditKeyImageForm();
    QWidget *cav = img->KeyCav();
    f->KeyImgReSize(600, 600);
    // The press and release go straight to the canvas widget, so the selection can only change if
    // the key-image window passes them on to its owner.
    QTest::mousePress(cav, Qt::LeftButton, {}, centre(f, 2, 3));
    QTest::mouseRelease(cav, Qt::LeftButton, {}, centre(f, 2, 3));
    EXPECT_EQ(std::pair(f->State().SelCol, f->State().SelRow), std::pair(2, 3));
    // Here the window itself is resized and KeyImgReSize is not called. A cell width below 84
    // shows that the editor rescaled in answer to its own window.
    img->setClientSize(QSize(300, 300));
    QApplication::processEvents();
    EXPECT_LT(f->Scale().cellW, 84);
}

TEST_F(TouchEditor, PrintsTheSheetToPdfAndAbortStopsBeforeTheNextCopy)
{
    openSample(210);
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    int waits = 0;
    // The wait function is shared by the whole class, so the old one is kept and put back below.
    // The replacement refers to a local counter and must not outlive this test.
    auto saved = TEditTouchTovelForm::PrintWait();
    TEditTouchTovelForm::PrintWait() = [&](unsigned ms) {
        EXPECT_EQ(ms, 200u);
        ++waits;
    };
    int copies = 0;
    // Runs inside PrintBtn after each copy, which is the moment the abort window must exist. The
    // last number received stays in copies.
    QObject::connect(f, &TEditTouchTovelForm::copyPrinted, f, [&](int n) {
        copies = n;
        EXPECT_NE(keyboard::TEditKeyPrintAbort::Current(), nullptr);
    });
    const QString pdf = path(QStringLiteral("sheet.pdf"));
    common::ui::PrintAnswer a;
    a.pdfFile = pdf;
    a.copies = 2;
    DialogService::queuePrint(a);
    f->PrintBtn();
    EXPECT_EQ(copies, 2);
    // An undisturbed print never waits; the aborted run below waits twice, 200 ms each time.
    EXPECT_EQ(waits, 0);
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    EXPECT_EQ(keyboard::TEditKeyPrintAbort::Current(), nullptr);

    // Abort during the first copy: no second copy, the job dropped.
    const QString pdf2 = path(QStringLiteral("aborted.pdf"));
    a.pdfFile = pdf2;
    a.copies = 3;
    DialogService::queuePrint(a);
    copies = 0;
    // The first connection is still live and slots run in the order they were connected, so the
    // copy number is recorded before the abort. Stopping after copy 1 of 3 therefore leaves copies
    // at 1.
    QObject::connect(f, &TEditTouchTovelForm::copyPrinted, f, [&](int) { f->AbortPrint(); });
    f->PrintBtn();
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(waits, 2);
    EXPECT_FALSE(QFile::exists(pdf2));
    // The abort mark is cleared once the run ends; if it stayed set, it could stop the next print.
    EXPECT_FALSE(f->PrintAborted());
    EXPECT_EQ(keyboard::TEditKeyPrintAbort::Current(), nullptr);
    TEditTouchTovelForm::PrintWait() = saved;

    // A cancelled dialog prints nothing.
    DialogService::queuePrint(std::nullopt);
    copies = 0;
    f->PrintBtn();
    EXPECT_EQ(copies, 0);
}

// Pictures of the editor for looking at (under Xvfb): run with
// ORVIK_TOUCH_SHOTS=<folder> and QT_QPA_PLATFORM=xcb. Skipped otherwise.
TEST_F(TouchEditor, Screenshots)
{
    const QString folder = qEnvironmentVariable("ORVIK_TOUCH_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "ORVIK_TOUCH_SHOTS not set";
    auto shoot = [&](const QString &name) {
        // Pending repaints and layout changes are handled first, otherwise the picture could show
        // the previous state.
        QApplication::processEvents();
        win_->grab().save(folder + QLatin1Char('/') + name);
    };
    auto place = [&](TEditTouchTovelForm *f, QSize image) {
        // Both forms sit inside MDI sub-windows, so the parents are what gets moved. The panel
        // takes the left 330 pixels and the key image starts at 335, which keeps them from
        // overlapping.
        auto *sub = qobject_cast<QMdiSubWindow *>(f->parentWidget());
        auto *isub = qobject_cast<QMdiSubWindow *>(f->EditKeyImageForm()->parentWidget());
        sub->setGeometry(0, 0, 330, 830);
        isub->move(335, 0);
        f->EditKeyImageForm()->setClientSize(image);
        QApplication::processEvents();
    };
    win_->resize(1280, 860);

    // REG screen of the 6 x 13 model, with an image key the test makes.
    openSample(210);
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    touch::TouchEditorState &st = f->State();
    const QString images = path(QStringLiteral("images/"));
    QDir().mkpath(images);
    QImage pic(64, 33, QImage::Format_RGB32);
    pic.fill(QColor(255, 0, 255));
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is saved.
        QPainter p(&pic);
        p.setBrush(QColor(230, 120, 20));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect(18, 2, 28, 28));
        p.setBrush(QColor(40, 150, 40));
        p.drawRect(30, 0, 4, 6);
    }
    // The file name is the prefix, the image number in four digits and the extension set below, so
    // image number 1 leads to this file. The width and height given there match the 64 x 33
    // picture.
    pic.save(images + QStringLiteral("Volq_03_bmp0001.bmp"));
    st.GButtonOptions[8] = true;
    st.ImageFolder = images.toStdString();
    st.ImagePrefix = "Volq_03_bmp";
    st.ImageExt = ".bmp";
    st.ImageWidth = 64;
    st.ImageHeight = 33;
    st.ImageBackList = {"FF"};
    st.ImageAlignList = {"01"};
    // An empty 1 x 1 key gets the picture.
    for (int c = st.Cols; c >= 1; --c)
        for (int r = st.Rows; r >= 1; --r)
            if (st.Cell(c, r).SizeCode == 0x11)
                if (touch::TBtnData *b = st.KeyDataOfCell(c, r); b && b->ImageNo == 0) {
                    b->ImageNo = 1;
                    // The break leaves only the row loop; setting c to 0 ends the column loop as
                    // well, so just one key gets the picture. The search runs from the bottom
                    // right corner backwards.
                    c = r = 0;
                    break;
                }
    place(f, QSize(600, 700));
    f->KeyImgReSize(600, 700);
    click(f, centre(f, 2, 2), centre(f, 2, 2));
    shoot(QStringLiteral("touch-reg-large.png"));
    place(f, QSize(420, 480));
    f->KeyImgReSize(420, 480);
    click(f, centre(f, 1, 3), centre(f, 2, 5));
    shoot(QStringLiteral("touch-reg-small.png"));
    f->close();
    QApplication::processEvents();
    jobs_->AFile_CloseExecute();

    // The cashier-station REG screen of the two-layout model with its tabs.
    openSample(203);
    f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    f->State().CsChosen = true;
    ASSERT_TRUE(f->Rebuild());
    {
        // The sample keeps no cashier-station keys: lay out a few function keys.
        touch::TouchEditorState &cs = f->State();
        const std::pair<touch::ColorRef, touch::ColorRef> screens[] = {
            {0xFFFFFF, 0x804000}, {0x000000, 0x40C0FF}, {0xFFFFFF, 0x008000}};
        for (int n = 1; n <= 3; ++n) {
            // The screen colours are numbered from 1 and the local table from 0, hence n - 1. Each
            // pair holds the font colour first and the background second.
            cs.ScreenFontColor[size_t(n)] = screens[n - 1].first;
            cs.ScreenBackColor[size_t(n)] = screens[n - 1].second;
        }
        std::vector<int> codes;
        // Collects up to twelve functions that have a caption. Fewer will do, since the codes are
        // reused in turn below, but none at all would make the remainder a division by zero.
        for (int i = 0; i < cs.FuncBtnList.BtnDataCount() && codes.size() < 12; ++i)
            if (const touch::TBtnData *b = cs.FuncBtnList.BtnDataItem(i); b && !b->Caption.empty())
                codes.push_back(b->Code);
        ASSERT_FALSE(codes.empty());
        struct Key {
            int col, row, w, h;
        };
        // Column and row name a key's bottom left cell, and its height counts upwards: {1, 9, 2,
        // 4} covers columns 1 to 2 and rows 6 to 9.
        const Key keys[] = {{1, 2, 2, 2}, {3, 1, 1, 1}, {4, 1, 1, 1}, {3, 2, 2, 1}, {5, 3, 1, 3}, {6, 1, 3, 1},
                            {9, 3, 3, 3}, {1, 5, 1, 1}, {2, 5, 1, 1}, {1, 9, 2, 4}, {3, 9, 3, 2}, {6, 9, 1, 1}};
        for (size_t i = 0; i < std::size(keys); ++i) {
            const Key &k = keys[i];
            const int code = codes[i % codes.size()];
            for (int c = k.col; c < k.col + k.w; ++c)
                for (int r = k.row - k.h + 1; r <= k.row; ++r)
                    cs.Cell(c, r) = {code, 0};
            // Only the bottom left cell carries the size, width in the high four bits and height
            // in the low four: 2 x 4 gives 36, or 0x24. The loop above has just written 0 to this
            // cell too, so the size must come after it.
            cs.Cell(k.col, k.row) = {code, uint8_t(16 * k.w + k.h)};
        }
    }
    place(f, QSize(900, 820));
    f->KeyImgReSize(900, 820);
    click(f, centre(f, 3, 2), centre(f, 3, 2));
    shoot(QStringLiteral("touch-cs-large.png"));
    place(f, QSize(560, 520));
    f->KeyImgReSize(560, 520);
    const QPoint tab(f->Scale().tabW * 3 / 2, f->Scale().strip / 2);
    click(f, tab, tab);
    shoot(QStringLiteral("touch-cs-small.png"));
    f->close();
    QApplication::processEvents();
    jobs_->AFile_CloseExecute();

    // The PLU list on the key-name grid of a hard PLU key, whole and by group.
    openSample(210);
    f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    touch::TouchEditorState &reg = f->State();
    // Places a 1 x 1 hard PLU key in the first cell by hand, so the click below selects a key that
    // the PLU list applies to.
    reg.Cell(1, 1) = {reg.HardPluBase, 0x11};
    place(f, QSize(600, 700));
    f->KeyImgReSize(600, 700);
    click(f, centre(f, 1, 1), centre(f, 1, 1));
    f->PluListBtnClick();
    // The panel scrolled to its foot, where the filters and the grid are.
    auto toFoot = [&] {
        // The scroll range is only right once the panel has been laid out again, so events are
        // handled before the maximum is read.
        QApplication::processEvents();
        for (QScrollArea *a : f->findChildren<QScrollArea *>())
            a->verticalScrollBar()->setValue(a->verticalScrollBar()->maximum());
    };
    toFoot();
    shoot(QStringLiteral("touch-plu-list.png"));
    f->findChild<QCheckBox *>(QStringLiteral("SetBox"))->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly. The same goes for the
    // group combo below, where setCurrentIndex does not emit activated.
    f->SetBoxClick();
    auto *groups = f->findChild<QComboBox *>(QStringLiteral("GroupCb"));
    groups->setCurrentIndex(groups->count() - 1);   // "No Linked to Group"
    f->GroupCbChange();
    toFoot();
    shoot(QStringLiteral("touch-plu-list-group.png"));
    f->close();
}

// ---- the selectors and the key panel --------------------------------------------------------------

namespace {

// A paint device that keeps the texts drawn on it, as the painter hands them over.
class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : size_(size) {}
    QPaintEngine *paintEngine() const override { return &engine_; }
    QStringList texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        // The painter asks for these values before it draws. A fixed 96 dpi keeps font sizes
        // independent of the screen, and a quarter of the pixel size is roughly the millimetres at
        // that resolution.
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() / 4;
        case PdmHeightMM: return size_.height() / 4;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    struct Engine : QPaintEngine {
        // Claiming every feature keeps QPainter from emulating drawing steps the engine lacks, so
        // text arrives as text items.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        // Pictures and shapes are accepted and dropped. Text that a widget first painted into a
        // pixmap would be lost here too, so only text drawn directly is recorded.
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath &) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override { texts << item.text(); }
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;
    };
    QSize size_;
    // paintEngine() is const but must return an engine the painter can change, so this member is
    // mutable.
    mutable Engine engine_;
};

} // namespace

// A kanji caption of a kanji-mode-1 model typed into the caption edit is drawn
// on the canvas and in the preview as the edit shows it: whole double-byte
// characters of the code page, never a replacement mark for each byte.
TEST_F(TouchEditor, KanjiCaptionsAreDrawnAsTheCaptionEditShowsThem)
{
    ASSERT_TRUE(common::SetCodePage(QStringLiteral("SHIFT_JIS")));
    // Puts the code page back when the test ends, also when a failed ASSERT returns early;
    // otherwise later tests would run with the Japanese one.
    struct Restore {
        ~Restore() { common::SetCodePage(QStringLiteral("windows-1252")); }
    } restore;
    // The program folder's kanji table, as shipped.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVIK_BIN_DIR "/kanji.dat"), path(QStringLiteral("kanji.dat"))));
    openSample(210);
    ASSERT_EQ(orvik::jobState().KanjiMode, 1);
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    edtest::showLarge(f, 1000, 760);
    auto [c, r] = someKey(f);
    ASSERT_GT(c, 0);
    QWidget *canvas = f->EditKeyImageForm()->KeyCav();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, centre(f, c, r));
    QApplication::processEvents();
    ASSERT_TRUE(f->State().KeySel.single());
    auto *cap = f->findChild<controls::TEcrNameEdit *>(QStringLiteral("BtnCapEdit"));
    ASSERT_NE(cap, nullptr);
    cap->setFocus();
    cap->selectAll();
    QTest::keyClick(cap, Qt::Key_Delete);
    // The kanji come from the input method, as a Japanese keyboard gives them.
    QInputMethodEvent kanji;
    kanji.setCommitString(QStringLiteral(u"亜唖"));
    QApplication::sendEvent(cap, &kanji);
    QTest::keyClicks(cap, QStringLiteral("AB"));
    QApplication::processEvents();
    // Checked before any drawing: if the edit itself had lost a character, the comparison with the
    // canvas and preview would say nothing.
    ASSERT_EQ(cap->text(), QStringLiteral(u"亜唖AB"));

    QWidget *preview = f->findChild<QWidget *>(QStringLiteral("PreImg"));
    ASSERT_NE(preview, nullptr);
    for (QWidget *w : {canvas, preview}) {
        SCOPED_TRACE(w->objectName().toStdString());
        TextRecorder rec(w->size());
        // Draws the widget straight into the recorder instead of into an image, so the strings its
        // paint code passes on can be read back.
        w->render(&rec);
        // The painter may split one caption into several text items, for example kanji apart from
        // Latin letters. The pieces are joined and each kanji is looked for on its own.
        const QString drawn = rec.texts().join(QString());
        EXPECT_FALSE(drawn.contains(QChar::ReplacementCharacter)) << drawn.toStdString();
        EXPECT_TRUE(drawn.contains(QStringLiteral(u"亜"))) << drawn.toStdString();
        EXPECT_TRUE(drawn.contains(QStringLiteral(u"唖"))) << drawn.toStdString();
    }
    // Typing the caption marked the layout as modified; with the mark cleared, closing the editor
    // afterwards raises no question.
    f->State().Modified = false;
}
