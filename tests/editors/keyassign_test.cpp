// The keyboard editor's key work: selection with the mouse on the key-image
// window, the shape buttons, arrangement steps in add mode, and the
// assignment panel's pages, change handlers, pick-ups and activation.
#include "keyassignfixture.h"

using keytest::KeyAssign;


// Each button click is followed by a save, and the result is read back from the layout file as
// lines such as X4Y5T21N1: column, row, shape. The final part checks the opposite case, a refused
// merge, in memory instead of in the file.
TEST_F(KeyAssign, ShapeButtonsOnAClassicStrokeSheetReachTheLayoutFile)
{
    TEditKeyForm *w = openClassic("AEdit_StrokeKey");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Job().stroke());
    const QString layout = QString::fromStdString(w->Job().LayoutPathOf(job_.toStdString()));
    // An old layout file could already hold the expected lines, so it goes first; what layoutHas
    // finds then comes from the saves below.
    QFile::remove(layout);
    w->SetEditMode(1);
    // The CRLF on both sides makes this a whole-line match: X4Y5T21N1 is not found inside
    // X4Y5T21N12. The first line of the file can't match, as no line break comes before it.
    auto layoutHas = [&](const char *line) {
        const std::string text = readFile(layout);
        return text.find(std::string("\r\n") + line + "\r\n") != std::string::npos;
    };

    // Pressing and releasing on the same cell selects that one cell, so the rectangle has equal
    // corners.
    drag(w, at(w, 4, 5), at(w, 4, 5));
    EXPECT_EQ(w->SelRect(), (CellRect{4, 5, 4, 5}));
    EXPECT_TRUE(find<QAbstractButton>(w, "T21Btn")->isEnabled());
    find<QAbstractButton>(w, "T21Btn")->click();
    EXPECT_TRUE(find<QAbstractButton>(w, "T21Btn")->isChecked());
    EXPECT_TRUE(w->Job().Modified);
    ASSERT_TRUE(jobs_->File_Save());
    EXPECT_TRUE(layoutHas("X4Y5T21N1")) << readFile(layout).substr(0, 1500);
    // The T21 key at (4, 5) also takes the cell to its right, which is written as T0 because it no
    // longer starts a key of its own.
    EXPECT_TRUE(layoutHas("X5Y5T0N1"));

    // The selection now starts from the covered cell, not from the one that holds T21. T10 must
    // still split the whole key, so both (4, 5) and (5, 5) come back as single cells.
    drag(w, at(w, 5, 5), at(w, 5, 5));
    find<QAbstractButton>(w, "T10Btn")->click();
    ASSERT_TRUE(jobs_->File_Save());
    EXPECT_TRUE(layoutHas("X4Y5T10N1"));
    EXPECT_TRUE(layoutHas("X5Y5T10N1"));

    // A merge reaching the outer ring changes nothing and shows the current shape again.
    drag(w, at(w, 2, 2), at(w, 2, 2));
    ASSERT_EQ(w->SelRect(), (CellRect{2, 2, 2, 2}));
    // A copy of the cell, not a reference, so the comparison after the click really sets the old
    // value against the new.
    const auto before = w->Job().Sheet.at(2, 2);
    // Cleared by hand so that the flag checked at the end can come from nothing but the refused
    // click.
    w->Job().Modified = false;
    find<QAbstractButton>(w, "T40Btn")->click();
    EXPECT_EQ(w->Job().Sheet.at(2, 2), before);
    EXPECT_EQ(w->Job().Sheet.at(1, 1).Shape, keyboard::ksOutside);
    // The click itself would leave T40 checked, so the form has to move the mark back to T10, the
    // shape the cell still has.
    EXPECT_FALSE(find<QAbstractButton>(w, "T40Btn")->isChecked());
    EXPECT_TRUE(find<QAbstractButton>(w, "T10Btn")->isChecked());
    EXPECT_FALSE(w->Job().Modified);
    w->close();
    QApplication::processEvents();
}

// In edit mode 1 a drag can take a block, while number mode, 0, works on one cell. Selections that
// are refused must leave the previous rectangle untouched, which is why the same {3, 3, 5, 6} is
// expected three times.
TEST_F(KeyAssign, DragsClicksAndBlocks)
{
    TEditKeyForm *w = openClassic("AEdit_StrokeKey");
    ASSERT_NE(w, nullptr);
    w->SetEditMode(1);
    // A block: pages hidden, shape buttons off, no double-width button.
    drag(w, at(w, 3, 3), at(w, 5, 6));
    // The rectangle reads left, top, right, bottom: columns 3 to 5 and rows 3 to 6.
    EXPECT_EQ(w->SelRect(), (CellRect{3, 3, 5, 6}));
    EXPECT_FALSE(find<QWidget>(w, "T10Btn")->isEnabled());
    EXPECT_FALSE(find<QWidget>(w, "DbBtn")->isEnabled());
    for (const char *page : {"PluPanel", "ClerkPanel", "MediaPanel", "ArrangePanel"})
        EXPECT_FALSE(find<QWidget>(w, page)->isVisibleTo(w)) << page;
    // Ending on the outer ring (beyond the sheet counts as its last cell): refused.
    const QPoint beyond(w->View().scale.cellSize * 40, w->View().scale.cellSize * 40);
    drag(w, at(w, 4, 4), beyond);
    // The press at (4, 4) must not have moved the selection either: a refused drag leaves the old
    // block, not a single cell at its start.
    EXPECT_EQ(w->SelRect(), (CellRect{3, 3, 5, 6}));
    // Number mode: a right click selects nothing, a left click selects on the press.
    w->SetEditMode(0);
    click(w, 6, 7, Qt::RightButton);
    EXPECT_EQ(w->SelRect(), (CellRect{3, 3, 5, 6}));
    // Press and release are sent separately so that the selection can be checked between them,
    // before any release could have caused it.
    QTest::mousePress(canvas(w), Qt::LeftButton, {}, at(w, 6, 7));
    EXPECT_EQ(w->SelRect(), (CellRect{6, 7, 6, 7}));
    QTest::mouseRelease(canvas(w), Qt::LeftButton, {}, at(w, 6, 7));
    EXPECT_TRUE(find<QWidget>(w, "DbBtn")->isEnabled());
    w->close();
    QApplication::processEvents();
}

// In add mode a click on a key appends that key as a step instead of selecting it. The steps end
// up in the 0207 record of the arrangement key as two digits each, three steps at most, with 00
// for an unused place.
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
    // The record 000000 counts as no steps, not as three steps with code 0.
    EXPECT_EQ(steps->count(), 0);
    find<QAbstractButton>(w, "AddBtn")->click();
    ASSERT_TRUE(w->AddMode());
    // Resets the beep count, so the numbers below belong to the clicks in add mode.
    DialogService::clearScript();
    click(w, 3, 2);
    click(w, 4, 2);
    EXPECT_EQ(steps->count(), 2);
    EXPECT_EQ(DialogService::beeps(), 0);
    // Key 20 is itself an arrangement key and can't be a step. The refusal beeps and uses up no
    // place: key 7 still fits as the third step.
    click(w, 7, 2);  // an arrangement key
    EXPECT_EQ(DialogService::beeps(), 1);
    click(w, 5, 2);
    EXPECT_EQ(steps->count(), 3);
    click(w, 6, 2);  // the list is full
    EXPECT_EQ(DialogService::beeps(), 2);
    // A step shows its code padded to three digits and then the key's name.
    EXPECT_EQ(steps->item(0)->text(), QStringLiteral("005 K5"));
    EXPECT_EQ(steps->item(2)->text(), QStringLiteral("007 K7"));
    // The page still shows key 21 while keys are added.
    EXPECT_TRUE(find<QWidget>(w, "ArrangePanel")->isVisibleTo(w));

    find<QAbstractButton>(w, "AddBtn")->click();
    EXPECT_FALSE(w->AddMode());
    // Del with nothing selected stores the steps again.
    steps->setCurrentRow(0, QItemSelectionModel::Clear);
    steps->clearSelection();
    // Without this the flag would still be set from the added steps and would not show that Del
    // stored anything.
    w->Job().Modified = false;
    find<QAbstractButton>(w, "DelBtn")->click();
    EXPECT_EQ(steps->count(), 3);
    EXPECT_TRUE(w->Job().Modified);
    ASSERT_TRUE(jobs_->File_Save());
    QApplication::processEvents();
    // Steps 5, 6 and 7 give 050607 in record 2, the second arrangement key. Record 1 keeps its
    // zeros, so the steps went to the right key.
    EXPECT_EQ(linesOf(job_, "0207:"), (std::vector<std::string>{"0207:1/000000", "0207:2/050607"}));
    // Deleting the selected middle step.
    steps->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    find<QAbstractButton>(w, "DelBtn")->click();
    EXPECT_EQ(steps->count(), 2);
    // Removing step 6 moves 7 up and fills the end with zeros: 050607 becomes 050700. The list
    // index is one less than the key number, so key 2 is at(1).
    EXPECT_EQ(w->Job().Records.Rec207List.at(1), "050700");
    w->Job().Modified = false;
    w->close();
    QApplication::processEvents();
}

// Key codes select the page, and the number within the group selects the record: code 12 is PLU
// key 3, stored at index 2 of Rec204List for menu level 1 and of Rec205List for level 2. The test
// changes values both through the combos and through PickUpExecute, then checks the saved file.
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
    // Qt emits activated for a choice by the user, not for setCurrentIndex, so the test has to
    // emit it for the form's handler to run.
    emit menu->activated(1);
    EXPECT_EQ(pluNo->currentText(), QStringLiteral("000020"));

    // A PLU chosen on level 2 is stored for level 2; only level 2's key top is reset.
    const keyboard::TKeyImgDat1 level1 = *w->Job().ClassicImages.at(12, 4, 0);
    const int plu5 = pluNo->findText(QStringLiteral("000050"));
    // findText returns -1 for a missing text, so this stops the test before a wrong row is chosen.
    ASSERT_GT(plu5, 0);
    pluNo->setCurrentIndex(plu5);
    emit pluNo->activated(plu5);
    EXPECT_EQ(w->Job().Records.Rec205List.at(2), "000050");
    EXPECT_EQ(w->Job().Records.Rec204List.at(2), "000030");
    EXPECT_EQ(*w->Job().ClassicImages.at(12, 4, 0), level1);
    // The name may stand on any of the seven key top lines, so they are joined and searched
    // together. The bar between them keeps a match from running across two lines.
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
    // Clerk numbers start at 1 and combo rows at 0, so the stored 03 is row 2.
    EXPECT_EQ(clerkNo->currentIndex(), 2);
    EXPECT_EQ(find<QComboBox>(w, "ClerkNameCb")->currentText().trimmed(), QStringLiteral("CLERK 3"));
    // The first argument says which pick-up the row belongs to: 1 PLU, 2 media, 3 clerk. The row
    // is quoted, comma-separated text. The clerk number is written with four digits even though
    // the record came in with two; the media number below keeps two.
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
    // The second field, the PLU code, decides. Row number 1 does not help an unknown code here,
    // and the next pick-up stores 000010 although its first field is 2. Both go to Rec205List
    // because the menu still stands on level 2.
    w->PickUpExecute(1, QStringLiteral("\"1\",\"999999\",\"X\""));
    EXPECT_EQ(DialogService::beeps(), 1);
    EXPECT_EQ(w->Job().Records.Rec205List.at(2), "000050");
    w->PickUpExecute(1, QStringLiteral("\"2\",\"000010\",\"PLU 1\""));
    EXPECT_EQ(w->Job().Records.Rec205List.at(2), "000010");

    ASSERT_TRUE(jobs_->File_Save());
    QApplication::processEvents();
    const auto m205 = linesOf(job_, "0205:3/");
    // Exactly one line must remain for the key: the new value replaces the seeded 000020 and is
    // not added beside it.
    ASSERT_EQ(m205.size(), 1u);
    EXPECT_EQ(m205[0], "0205:3/000010");
    EXPECT_EQ(linesOf(job_, "0305:2/"), std::vector<std::string>{"0305:2/0005"});
    w->close();
    QApplication::processEvents();
}

TEST_F(KeyAssign, KelvPluKeysWithoutMenuLevelsAndActivationTakesNewNames)
{
    // The change to the sample's %1208 line has to be in place before the job is opened below,
    // where PluNamesOnKeys is then expected to be false.
    useSample(220, [](std::string &l) {
        if (l.rfind("%1208,", 0) == 0)
            l = "%1299,0";
    });
    // A PLU whose code is the number of PLU key 7.
    std::vector<std::string> lines = sampleLines(220);
    // The loop runs over a second copy of the sample, since push_back into the vector being
    // iterated would invalidate the iterators. The new PLU takes the rest of its fields, from the
    // tab before nPLU on, from PLU 10.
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
    // Row by row, the first two cells of single shape are taken, so the test does not depend on
    // fixed positions in the sample's sheet.
    for (int row = 1; row <= w->Job().Sheet.rows() && keys.size() < 2; ++row)
        for (int col = 1; col <= w->Job().Sheet.cols() && keys.size() < 2; ++col)
            if (w->Job().Sheet.at(col, row).Shape == keyboard::ksSingle)
                keys.push_back({col, row});
    ASSERT_EQ(keys.size(), 2u);
    // PLU key 1 has the base code itself, so base + 6 is key 7. The clerk key's + 1 makes it clerk
    // key 2 in the same way.
    w->Job().Sheet.at(keys[0].col, keys[0].row).KeyCode = base + 6;
    w->Job().Sheet.at(keys[1].col, keys[1].row).KeyCode = w->Job().Ranges.ClerkKeyBase + 1;
    int width = 0;
    for (const auto &e : orvik::jobTables().PluParaList)
        if (e.Letter == 'R') {
            width = e.Width;
            break;
        }
    // The expected text is built from width - 1 zeros and a 7, so a width of 4 would give 0007. A
    // width of 0 would wrap around as an unsigned count.
    ASSERT_GT(width, 1);
    w->SetEditMode(0);
    // Without a fixed key type the PLU key switches the list to PLU keys.
    find<QAbstractButton>(w, "FixKeyCh")->click();
    click(w, keys[0].col, keys[0].row);
    auto *pluNo = find<QComboBox>(w, "PluNoCb");
    EXPECT_TRUE(find<QWidget>(w, "PluPanel")->isVisibleTo(w));
    // Here the PLU number follows from the key's own number, so it is shown but can't be chosen.
    EXPECT_FALSE(pluNo->isEnabled());
    EXPECT_FALSE(find<QWidget>(w, "MenuList")->isVisibleTo(w));
    EXPECT_EQ(pluNo->currentText().toStdString(), std::string(std::size_t(width) - 1, '0') + "7");
    EXPECT_EQ(find<QComboBox>(w, "PluNameCb")->currentText(), QStringLiteral("SEVEN"));
    EXPECT_EQ(find<QLineEdit>(w, "BaseKeyName")->text().isEmpty(), false);

    // Clerks renamed and added elsewhere: the next activation shows them.
    auto &clerks = orvik::jobTables().Lists.ClerkNameList.items;
    const int before = find<QComboBox>(w, "ClerkNameCb")->count();
    // Entry 0 of the table is not shown in the combo: entry 1 appears as its row 0, which is what
    // the check on RENAMED relies on.
    clerks[1] = "RENAMED";
    clerks.push_back("ADDED");
    QMdiArea *area = w->Host().MdiArea();
    ASSERT_NE(area, nullptr);
    // Activating a subwindow that is already active changes nothing, so the key image window is
    // activated first and the editor after it.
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

// PluPickUp does not return until its dialog is closed, so the dialog is driven by a zero timer
// set beforehand, which fires once the dialog's event loop runs.
TEST_F(KeyAssign, ThePluPickUpOpensOnTheKeysPluAndItsOkStoresTheRow)
{
    TEditKeyForm *w = openClassic("AEdit_FlatKey", {"0204:3/000030"});
    ASSERT_NE(w, nullptr);
    w->Job().Sheet.at(2, 2).KeyCode = 12;  // PLU key 3
    click(w, 2, 2);
    auto *pluNo = find<QComboBox>(w, "PluNoCb");
    ASSERT_EQ(pluNo->currentText(), QStringLiteral("000030"));
    // -1 can't equal the expected row, which is at least 0 even if findText fails, so a timer that
    // never reached the grid is noticed.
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
    // The pick-up is held as a pointer to a member function, so that one loop body can drive both
    // dialogs.
    struct Case { int col, row; void (TEditKeyForm::*pickUp)(); const char *stored; };
    for (const Case& c : {Case{3, 2, &TEditKeyForm::ClerkPickUp, "0004"}, Case{4, 2, &TEditKeyForm::MediaPickUp, "03"}}) {
        click(w, c.col, c.row);
        QString numberShown;
        QTimer::singleShot(0, [&] {
            orvik::TPickupForm *f = orvik::PickupForm;
            ASSERT_NE(f, nullptr);
            auto *grid = f->findChild<controls::TStringGridEx *>();
            ASSERT_NE(grid, nullptr);
            // With the heading in row 0, row 4 holds clerk 4 and row 3 holds media 3. The number
            // shown in column 0 is read to confirm this before the choice is stored.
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

// The parameter file has to be changed after useSample and before the job is opened. Steps are
// then added by clicks, and the saved 5121 record is compared as a whole.
TEST_F(KeyAssign, KelvMacroStepsAreStoredWithTheirCodes)
{
    useSample(220);
    // "#108" names the functions a macro step can hold: two of the "#101" keys.
    const QString pad = path(QStringLiteral("para/S220.PAD"));
    std::string text = readFile(pad);
    // The marker with its CRLF is six characters long, so from points at the first entry of the
    // section; everything up to the closing #000 is replaced.
    const std::size_t from = text.find("#108\r\n") + 6;
    text.replace(from, text.find("#000", from) - from, "$0103,Clear\r\n$0104,Void\r\n");
    // The macro key has a name of its own, by which the key name combo designates it.
    text.insert(text.find("#101\r\n") + 6, "$0400,Macro 1\r\n");
    {
        // The inner block ends the file object's life, which closes the file and writes out its
        // buffer before the job is opened.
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
    // The two beeps are for the PLU key and for code 16387 (0x4003), neither of which is in the
    // #108 section written above. Both leave the list at two steps.
    EXPECT_EQ(DialogService::beeps(), 2);
    auto *steps = find<QListWidget>(w, "ArgRgtLbx");
    ASSERT_EQ(steps->count(), 2);
    EXPECT_EQ(steps->item(0)->text(), QStringLiteral("Clear"));
    find<QAbstractButton>(w, "AddBtn")->click();
    ASSERT_TRUE(jobs_->File_Save());
    QApplication::processEvents();
    // Codes are written low byte first: 0x0103 becomes 0301 and 0x0104 becomes 0401. Unused steps
    // are filled with 0000/ up to ArrangeSteps, so the record keeps its full length.
    std::string want = "5121:1/M0301/0401/";
    for (int s = 2; s < r.ArrangeSteps; ++s)
        want += "0000/";
    EXPECT_EQ(linesOf(job_, "5121:1/"), std::vector<std::string>{want});
    w->close();
    QApplication::processEvents();
}

// The shipped large sample: no "#101" name is in "#108" and no key name list
// holds the macro key's code. Steps added with clicks are stored by the codes
// they were added with, and a step that "#108" does not name cuts nothing.
TEST_F(KeyAssign, KelvMacroStepsOfTheShippedNamesReachTheMacroRecord)
{
    struct Case {
        const char *name;
        std::vector<std::string> keys;  // 0213 lines of cells (17..19, 10)
        std::vector<std::string> shown;
        std::string stored;
    };
    // The 0213 records run from right to left here: 20 is column 19, 21 is column 18, and so on to
    // 23 at column 16. Their codes are low byte first too, so 0004 is 0x0400, the macro key.
    const Case cases[] = {
        {"two steps", {"0213:20/0004", "0213:21/0501", "0213:22/0301"}, {"Cash", "Clear"}, "M0501/0301/"},
        // (16, 10) holds Total, added between Cash and Clear with the list's focus on Cash.
        {"a middle step", {"0213:20/0004", "0213:21/0501", "0213:22/0301", "0213:23/0901"},
         {"Cash", "Total", "Clear"}, "M0501/0901/0301/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useSample(220);
        std::vector<std::string> lines = sampleLines(220);
        for (const std::string &x : c.keys) {
            // The slash is part of the prefix, so 0213:20/ would not remove a record such as
            // 0213:200/. The sample's own lines go first, leaving one line per record.
            const std::string record = x.substr(0, x.find('/') + 1);
            std::erase_if(lines, [&record](const std::string &l) { return l.rfind(record, 0) == 0; });
        }
        lines.insert(lines.end(), c.keys.begin(), c.keys.end());
        job_ = openSampleJob(220, lines);
        TEditKeyForm *w = openEntry("AEdit_FlatKey");
        ASSERT_NE(w, nullptr);
        const keyboard::KeyboardJob &kb = w->Job();
        // Confirms that record 20 really landed on the cell clicked below.
        ASSERT_EQ(kb.Sheet.at(19, 10).KeyCode, kb.Ranges.ArrangeKeyBase);
        // Checks the premise of the test against the loaded job: a negative index means that the
        // function list lacks the code.
        for (const auto &[code, name] : kb.KeyTypeCodes)
            ASSERT_LT(kb.FuncKeyList.indexOfCode(code), 0) << name;
        const std::vector<std::string> before = linesOf(job_, "5121:1/");
        click(w, 19, 10);
        ASSERT_TRUE(find<QWidget>(w, "ArrangePanel")->isVisibleTo(w));
        auto *steps = find<QListWidget>(w, "ArgRgtLbx");
        find<QAbstractButton>(w, "AddBtn")->click();
        ASSERT_TRUE(w->AddMode());
        DialogService::clearScript();
        click(w, 18, 10);
        click(w, 17, 10);
        if (c.keys.size() > 3) {
            // Row 0 is Cash, and the new step goes in after the current row, so Total lands
            // between Cash and Clear instead of at the end.
            steps->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
            click(w, 16, 10);
        }
        EXPECT_EQ(DialogService::beeps(), 0);
        std::vector<std::string> shown;
        for (int i = 0; i < steps->count(); ++i)
            shown.push_back(steps->item(i)->text().toStdString());
        EXPECT_EQ(shown, c.shown);
        find<QAbstractButton>(w, "AddBtn")->click();
        EXPECT_TRUE(w->Job().Modified);
        const int asked = questions();
        // The answer must be queued before close, which asks about the unsaved changes. Here it is
        // the Yes, not File_Save, that gets the steps into the file.
        DialogService::queueButton(QMessageBox::Yes);
        w->close();
        QApplication::processEvents();
        EXPECT_EQ(questions(), asked + 1);
        ASSERT_EQ(before.size(), 1u);
        std::string want = "5121:1/" + c.stored;
        // The old record gives the expected length: empty steps are added until the new line is as
        // long, so a record cut short would fail the comparison.
        while (want.size() < before[0].size())
            want += "0000/";
        EXPECT_EQ(linesOf(job_, "5121:1/"), std::vector<std::string>{want});
        // The next case loads the sample afresh, so this job is closed first.
        jobs_->File_Close();
        QApplication::processEvents();
    }
}
