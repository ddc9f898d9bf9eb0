// The touch editor's panel on a small touch model: sizes, captions, colours,
// selectors, pick-ups, look-up screens, table-plan numbers, the layout switch
// and the key-name grid.
#include "app/core/recordcompose.h"
#include "touchfixture.h"

using touchtest::TouchEditor;

using touchtest::TouchPanel;
using touchtest::kKey1;
using touchtest::kPos1;

TEST_F(TouchPanel, SizeButtonWritesThePositionAndARefusedSizeKeepsTheButton)
{
    model250({kKey1, kPos1});
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    EXPECT_EQ(f->State().Cell(1, 13).KeyNo, 0x0102);
    EXPECT_EQ(f->State().Cell(1, 13).SizeCode, 0x11);

    // (1, 2): a 2 x 3 key does not fit above row 1.
    select(f, 1, 2);
    kid<QToolButton>(f, "T23Btn")->click();
    EXPECT_EQ(f->PressedSize(), 0x11);
    EXPECT_TRUE(kid<QToolButton>(f, "T11Btn")->isChecked());
    EXPECT_FALSE(f->State().Modified);

    select(f, 1, 13);
    EXPECT_EQ(f->PressedSize(), 0x11);
    kid<QToolButton>(f, "T23Btn")->click();
    EXPECT_EQ(f->State().Cell(1, 13).SizeCode, 0x23);
    EXPECT_EQ(f->PressedSize(), 0x23);
    EXPECT_TRUE(f->State().Modified);
    f->WriteModData();
    const auto pos = linesOf(sibling(".mod"), "5110:");
    ASSERT_EQ(pos.size(), 1u);
    EXPECT_EQ(pos[0], "5110:1/HE900\tV0100\tI88\tW6F\tD0000");
    // The key's own record is no edit: it is not written.
    EXPECT_TRUE(linesOf(sibling(".mod"), "5101:").empty());
}

TEST_F(TouchPanel, CaptionLargeFontAndALayoutFileOfAnotherScreen)
{
    const std::string key2 = "5101:2/O92\tB00\tC0301\tN" + name("ABC", 12, true);
    model250({kKey1, kPos1, key2, "5110:2/HE900\tV0100\tI44\tW25\tD0000"});
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    auto *cap = kid<controls::TEcrNameEdit>(f, "BtnCapEdit");
    auto *large = kid<QPushButton>(f, "LargeBtn");
    ASSERT_NE(cap, nullptr);
    select(f, 1, 12);
    EXPECT_EQ(f->State().Cell(1, 12).KeyNo, 0x0103);
    EXPECT_EQ(cap->Bytes(), "ABC");
    EXPECT_TRUE(large->isChecked());
    select(f, 1, 13);
    EXPECT_EQ(cap->Bytes(), "ABC");
    EXPECT_FALSE(large->isChecked());

    // "ABD" for key 258; 259 keeps its name and large mark.
    cap->setFocus();
    cap->selectAll();
    QTest::keyClicks(cap, QStringLiteral("ABD"));
    EXPECT_EQ(f->State().KeyDataOfCell(1, 13)->Caption, "ABD");
    EXPECT_TRUE(f->State().Modified);
    f->WriteModData();
    // Only the key renamed is written; 259 keeps the job's line.
    const auto keys = linesOf(sibling(".mod"), "5101:");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], "5101:1/O92\tB00\tC0201\tN" + name("ABD", 13, false));

    // The large font button toggles the flag of the selected key.
    large->click();
    EXPECT_TRUE(f->State().KeyDataOfCell(1, 13)->Large);
    f->State().Modified = false;
    f->close();
    QApplication::processEvents();

    // The REG layout file opened in the sign-on editor: 48, then 116; nothing changes.
    ASSERT_TRUE(QFile::exists(sibling(".tlr")));
    TEditTouchTovelForm *s = openTouch(QStringLiteral("AEdit_TouchSignOn"));
    ASSERT_NE(s, nullptr);
    const auto before = s->State().KeyGrid;
    DialogService::queueFileName(sibling(".tlr"));
    const int boxes = errorBoxes();
    kid<QToolButton>(s, "OpnBtn")->click();
    EXPECT_EQ(errorBoxes(), boxes + 2);
    const auto &req = DialogService::requests();
    ASSERT_GE(req.size(), 2u);
    EXPECT_TRUE(req[req.size() - 2].text.contains(QStringLiteral("48"))) << req[req.size() - 2].text.toStdString();
    EXPECT_TRUE(req.back().text.contains(QStringLiteral("Touch Screen Layout File Error")))
        << req.back().text.toStdString();
    EXPECT_FALSE(s->State().Modified);
    EXPECT_EQ(s->State().KeyGrid.size(), before.size());
}

TEST_F(TouchPanel, SizeButtonsPerModelAndScreen)
{
    struct Case {
        const char *name;
        std::map<int, std::string> params;
        const char *templ;
        std::vector<int> enabled;   // empty: every button disabled
        bool hidden = false;
    };
    const std::vector<int> all = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x21, 0x22, 0x23,
                                  0x24, 0x25, 0x26, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36};
    const Case cases[] = {
        {"default", {}, "AEdit_TouchREG", all},
        {"big caption", {{1207, "26"}}, "AEdit_TouchREG", {0x11, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23, 0x24}},
        {"11 x 12", {{1214, "2"}}, "AEdit_TouchREG", {0x11, 0x12, 0x13, 0x21, 0x22, 0x31}},
        {"two layouts", {{1214, "1"}}, "AEdit_TouchREG", {0x11, 0x12, 0x13, 0x21, 0x22, 0x31}},
        {"table plan without 1215", {}, "AEdit_TouchTablePlan", {}},
        {"colour screen", {{1214, "1"}}, "AEdit_TouchColor", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model250({kKey1, kPos1}, c.params);
        TEditTouchTovelForm *f = openTouch(QString::fromLatin1(c.templ));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(kid<QWidget>(f, "BtnSizePnl")->isVisibleTo(f), !c.hidden);
        if (!c.hidden)
            for (int code : all) {
                const QString n = QStringLiteral("T%1%2Btn").arg(code / 16).arg(code % 16);
                EXPECT_EQ(kid<QToolButton>(f, n.toLatin1().constData())->isEnabled(),
                          std::find(c.enabled.begin(), c.enabled.end(), code) != c.enabled.end())
                    << n.toStdString();
            }
        f->close();
        QApplication::processEvents();
        jobs_->AFile_CloseExecute();
        QApplication::processEvents();
    }
    // Without ".PAD" the key-type boxes are empty.
    model250({kKey1, kPos1}, {}, false);
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(kid<QComboBox>(f, "KeyTypeCb")->count(), 0);
    EXPECT_EQ(kid<QListWidget>(f, "KeyTypeList")->count(), 0);
}

TEST_F(TouchPanel, KeyTypeFollowsTheCellUnlessFixedAndANameAssignsTheKey)
{
    // A hard PLU key (4096) at (2, 13).
    model250({kKey1, kPos1, "5101:14/O92\tB00\tC0010\tNPLUKEY" + std::string(10, '\x60'),
              "5110:14/HE900\tV0100\tI44\tW25\tD0000"});
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    auto *typeCb = kid<QComboBox>(f, "KeyTypeCb");
    auto *nameCb = kid<QComboBox>(f, "KeyNameCb");
    auto *fix = kid<QCheckBox>(f, "FixKeyCh");
    ASSERT_EQ(typeCb->count(), 4);
    EXPECT_TRUE(fix->isChecked());
    const int row = [&] {
        for (int r = 1; r <= 13; ++r)
            if (f->State().Cell(2, r).KeyNo == 4096)
                return r;
        return 0;
    }();
    ASSERT_GT(row, 0);
    select(f, 2, row);
    EXPECT_EQ(typeCb->currentIndex(), 0);   // fixed: the type stays
    fix->setChecked(false);
    select(f, 2, row);
    EXPECT_EQ(typeCb->currentIndex(), 1);
    EXPECT_EQ(kid<QListWidget>(f, "KeyTypeList")->currentRow(), 1);
    EXPECT_TRUE(kid<QWidget>(f, "PluPanel")->isVisibleTo(f));

    // Choosing a function key's name writes its code into the cell.
    select(f, 1, 13);
    typeCb->setCurrentIndex(0);
    f->KeyTypeCbChange();
    const int item = nameCb->findText(QStringLiteral("Func B"));
    ASSERT_GE(item, 0);
    f->State().Modified = false;
    nameCb->setCurrentIndex(item);
    f->KeyNameCbChange();
    EXPECT_EQ(f->State().Cell(1, 13).KeyNo, 259);
    EXPECT_TRUE(f->State().Modified);
    EXPECT_TRUE(f->State().ButtonsChanged);
}

TEST_F(TouchPanel, FontColourGoesThroughTheRegisterPalette)
{
    model250({kKey1, kPos1});
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    select(f, 1, 13);
    DialogService::queueColor(QColor(250, 10, 130));
    kid<QPushButton>(f, "FontClrBtn")->click();
    touch::TouchEditorState &st = f->State();
    const touch::ColorRef want = touch::EcrCodeToColor(
        touch::ColorToEcrCode(0x820AFA, st.ColorDepth), st.ColorDepth);
    EXPECT_EQ(st.KeyDataOfCell(1, 13)->FontColor, want);
    EXPECT_NE(want, touch::ColorRef(0x820AFA));   // the 8-bit palette changes it
    EXPECT_TRUE(st.Modified);
    EXPECT_TRUE(st.ButtonsChanged);
}

// ---- pick-ups, look-up items, table-plan numbers, activation ----------------------------------------

TEST_F(TouchPanel, TablePlanNumbersBuildTheCaptionAndTheSaveWritesEveryTable)
{
    model250({kKey1, kPos1});
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchTablePlan"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    select(f, 1, 1);
    auto *table = kid<controls::TVornNumericEdit>(f, "TableNumEdt");
    auto *seat = kid<controls::TVornNumericEdit>(f, "SeatNumEdt");
    auto *group = kid<controls::TVornNumericEdit>(f, "GroupNumEdt");
    ASSERT_NE(table, nullptr);
    auto caption = [&] { return f->State().NumToPKeyImgDat(1, 1)->Caption; };
    table->setText(QStringLiteral("5"));
    EXPECT_EQ(caption(), "C0    G0      T5");
    seat->setText(QStringLiteral("12"));
    group->setText(QStringLiteral("45"));
    EXPECT_EQ(group->text(), QStringLiteral("31"));
    table->setText(QStringLiteral("123"));
    EXPECT_EQ(caption(), "C12  G31    T123");
    EXPECT_TRUE(f->State().Modified);
    EXPECT_TRUE(f->State().TablesChanged);
    f->WriteModData();
    const auto lines = linesOf(sibling(".mod"), "5105:");
    ASSERT_EQ(lines.size(), 616u);
    EXPECT_EQ(lines[0], "5105:1/T123\tS12\tG31");
    for (size_t i = 1; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], "5105:" + std::to_string(i + 1) + "/T0\tS0\tG0");
    // The numbers come back into the edits for the selected cell.
    select(f, 2, 1);
    select(f, 1, 1);
    EXPECT_EQ(std::tuple(table->text(), seat->text(), group->text()),
              std::tuple(QStringLiteral("123"), QStringLiteral("12"), QStringLiteral("31")));
    // Table 0: no table, seat and group back to 0.
    table->setText(QStringLiteral("0"));
    EXPECT_EQ(caption(), "");
    EXPECT_EQ(std::pair(seat->text(), group->text()), std::pair(QStringLiteral("0"), QStringLiteral("0")));
    // The page key's cell: every edit goes back to 0, no key changes.
    const int cols = f->State().Cols, rows = f->State().Rows;
    select(f, cols, rows);
    const std::string before = f->State().NumToPKeyImgDat(cols, rows) ? f->State().NumToPKeyImgDat(cols, rows)->Caption
                                                                      : std::string();
    for (auto *e : {table, seat, group}) {
        e->setText(QStringLiteral("7"));
        EXPECT_EQ(e->text(), QStringLiteral("0"));
    }
    if (const touch::TBtnData *b = f->State().NumToPKeyImgDat(cols, rows)) {
        EXPECT_EQ(b->Caption, before);
    }
}

TEST_F(TouchPanel, PickUpsAddMacroStepsChooseKeysClerksAndRefuseUnknownPlus)
{
    // A macro key (1024) at (1, 13), a clerk key (1280) at (1, 12).
    model250({"5101:1/O92\tB00\tC0004\tNMACRO" + std::string(11, '\x60'), kPos1,
              "5101:2/O92\tB00\tC0005\tNCLERK" + std::string(11, '\x60'), "5110:2/HE900\tV0100\tI44\tW25\tD0000"});
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    ASSERT_EQ(f->State().Cell(1, 13).KeyNo, 1024);
    select(f, 1, 13);
    EXPECT_TRUE(kid<QWidget>(f, "ArrangePanel")->isVisibleTo(f));
    auto *steps = kid<QListWidget>(f, "ArgRgtLbx");
    const int beeps = DialogService::beeps();
    // The same macro picked twice: two steps.
    f->PickUpExecute(1, QStringLiteral("\"1\",\"0001\",\"Macro one\""));
    f->PickUpExecute(1, QStringLiteral("\"1\",\"0001\",\"Macro one\""));
    EXPECT_EQ(steps->count(), 2);
    EXPECT_EQ(f->State().MacroKeyList.at(0).substr(0, 11), "M0100/0100/");
    EXPECT_TRUE(f->State().MacroKeysChanged);
    // Unknown numbers, 0 and 255 are refused with a beep.
    f->PickUpExecute(1, QStringLiteral("\"9\",\"0009\",\"Nothing\""));
    EXPECT_EQ(steps->count(), 2);
    EXPECT_EQ(DialogService::beeps(), beeps + 1);
    // A full macro refuses one more.
    while (steps->count() < f->State().MacroSteps)
        f->AddMacro(2);
    f->AddMacro(1);
    EXPECT_EQ(steps->count(), f->State().MacroSteps);
    EXPECT_EQ(DialogService::beeps(), beeps + 2);
    // Delete released on the list removes the selected steps.
    steps->clearSelection();
    steps->item(0)->setSelected(true);
    QTest::keyRelease(steps, Qt::Key_Delete);
    EXPECT_EQ(steps->count(), f->State().MacroSteps - 1);

    // A key-name pick through the dialog: the entry is chosen and the dialog closes.
    select(f, 1, 12);
    f->State().Modified = false;
    auto *names = kid<QComboBox>(f, "KeyNameCb");
    QTimer::singleShot(0, [&] {
        orvik::TPickupForm *p = orvik::PickupForm;
        ASSERT_NE(p, nullptr);
        auto *grid = p->findChild<controls::TStringGridEx *>();
        grid->FocusCell(1, names->findText(QStringLiteral("Func B")) + 1);
        p->OkBtnClick();
    });
    QStringList shown;
    for (int i = 0; i < names->count(); ++i)
        shown << names->itemText(i);
    kid<QPushButton>(f, "BtnCb_PickUpBtn")->click();
    EXPECT_EQ(orvik::PickupForm, nullptr);
    EXPECT_EQ(names->currentText(), QStringLiteral("Func B")) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f->State().Cell(1, 12).KeyNo, 259);
    EXPECT_TRUE(f->State().Modified);

    // A PLU code that is not in the list beeps and keeps the dialog open.
    const int before = DialogService::beeps();
    f->PickUpExecute(4, QStringLiteral("\"1\",\"99999\",\"Nobody\""));
    EXPECT_EQ(DialogService::beeps(), before + 1);
}

TEST_F(TouchPanel, LookUpScreenItemsNamesAndFlags)
{
    openSample(210);
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchLookup"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    touch::TouchEditorState &st = f->State();
    const touch::TLookUpPLUData *item = st.LookUpPluList.GetItem(st.LookUpItem);
    ASSERT_NE(item, nullptr);
    auto *noCb = kid<QComboBox>(f, "LkPLUNoCb");
    ASSERT_GT(noCb->count(), 2);
    // Cells (1, 9) to (3, 13) of the A6 table hold no PLU: nothing is stored there.
    if (!orvik::TestFlagCondition(st.LookUpCondition) && !st.LookUpPageSpec.empty())
        GTEST_SKIP() << "the sample's look-up screen uses the B table";
    const auto items = item->Items;
    // (The canvas refuses such a selection; the panel is asked directly.)
    st.SelCol = 2;
    st.SelRow = 10;
    noCb->setCurrentIndex(2);
    f->LkPluNoCbChange();
    EXPECT_EQ(item->Items, items);
    // A cell with a place: the PLU is stored there.
    select(f, 1, 1);
    noCb->setCurrentIndex(2);
    f->LkPluNoCbChange();
    EXPECT_EQ(st.PadPluCode(item->Items.at(0)), st.PadPluCode(noCb->currentText().toStdString()));
    EXPECT_TRUE(st.Modified);

    // The flag byte round trip: box 1 is bit 7 (the sample's layout has one flag: one page).
    auto *flags = kid<QListWidget>(f, "ClkFlag");
    auto *pages = kid<QTabBar>(f, "FlagPanel");
    ASSERT_EQ(pages->count(), 1);
    for (int b = 0; b < 8; ++b)
        flags->item(b)->setCheckState(b == 0 || b == 7 ? Qt::Checked : Qt::Unchecked);
    EXPECT_EQ(item->Flags.at(0), 0x81);
    f->DispFlagData(1);
    EXPECT_EQ(flags->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(flags->item(1)->checkState(), Qt::Unchecked);

    // A typed character the register lacks is dropped with a beep; the name is the filtered text.
    auto *name = kid<controls::TEcrNameEdit>(f, "CaptionEdt");
    const int beeps = DialogService::beeps();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("AB"));
    // A character the register lacks.
    QString lacking;
    for (int b = 0x21; b <= 0xFF && lacking.isEmpty(); ++b) {
        std::string t(1, char(b));
        int caret = 1;
        if (!orvik::FilterEcrText(t, caret))
            lacking = common::DecodeText(std::string(1, char(b)));
    }
    ASSERT_FALSE(lacking.isEmpty());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, lacking);
    QApplication::sendEvent(name, &key);
    EXPECT_EQ(item->Name, "AB");
    EXPECT_GE(DialogService::beeps(), beeps + 1);
}

TEST_F(TouchPanel, ActivationShowsListChangesKeepingTheSelectedPlu)
{
    model250({"5101:14/O92\tB00\tC0010\tNPLUKEY" + std::string(10, '\x60'), "5110:14/HE900\tV0100\tI44\tW25\tD0000",
              "9010:R0000000000001\tNFIRST\tL01\tG01\tK00", "9010:R0000000000002\tNSECOND\tL01\tG01\tK00"},
             {{1208, ""}});
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    auto *names = kid<QComboBox>(f, "PluNameCb");
    const int second = names->findText(QStringLiteral("SECOND"));
    ASSERT_GT(second, 0);
    names->setCurrentIndex(second);
    auto &list = orvik::jobTables().Lists.PluNameList.items;
    auto it = std::find(list.begin(), list.end(), std::string("SECOND"));
    ASSERT_NE(it, list.end());
    *it = "RENAMED";
    f->FormActivate();
    EXPECT_EQ(names->currentIndex(), second);
    EXPECT_EQ(names->currentText(), QStringLiteral("RENAMED"));
}

TEST_F(TouchPanel, LookUpScreenTwoSwitchesScreensAndCopiesTheShownOne)
{
    openSample(210);
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchLookup2"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    auto *screens = kid<QComboBox>(f, "LkPluCb2");
    ASSERT_GE(screens->count(), 3);
    touch::TouchEditorState &st = f->State();
    const size_t n = size_t(st.ScreenKeysPerScreen());

    // Switching: the shown screen is stored (when changed), the chosen one loaded.
    screens->setCurrentIndex(1);
    f->LkPluCb2Change();
    EXPECT_EQ(st.CurLkupScreen, 1);
    EXPECT_EQ(st.LkupPluKeyList.BtnDataCount(), 2);   // look-up 2 names two PLUs of the job

    // Screen 2 (index 1) shown: an item key and a function key in its first two slots.
    if (st.ScreenKeyLines.size() < 3 * n) {
        st.ScreenKeyLines.resize(3 * n);
        st.ScreenPosLines.resize(3 * n);
        st.ScreenChangeMarks.resize(3 * n, "0");
    }
    const std::string item = "O0C\tB00\tC0510\tN" + name("ITEM", 12, false);
    const std::string keep = "O1C\tBFF\tC0301\tN" + name("KEEP", 12, true);
    st.ScreenKeyLines[n] = item;
    st.ScreenKeyLines[n + 1] = keep;
    st.ScreenPosLines[n] = "HE900\tV0100\tI44\tW25\tD0000";
    st.ScreenPosLines[n + 1] = "HE900\tV2500\tI44\tW25\tD0000";
    st.ButtonsChanged = false;
    bool dialogSeen = false;
    QTimer::singleShot(0, [&] {
        touch::TEditLkupScrCopyForm *d = f->CopyForm();
        ASSERT_NE(d, nullptr);
        dialogSeen = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Look Up Screen Copy"));
        auto *from = d->findChild<QComboBox *>(QStringLiteral("StLkupCb"));
        auto *to = d->findChild<QComboBox *>(QStringLiteral("EdLkUpCb"));
        ASSERT_GE(from->count(), 3);
        EXPECT_EQ(from->itemText(0), QStringLiteral("LOOKUP 1"));
        from->setCurrentIndex(2);   // screen 3 ...
        to->setCurrentIndex(0);     // ... to screen 1
        d->findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
    });
    kid<QPushButton>(f, "LkupScrCopyBtn")->click();
    EXPECT_TRUE(dialogSeen);
    const std::string blank = "O92\tB00\tC1D00\tN" + std::string(16, '\x60');
    for (size_t t : {size_t(0), size_t(2)}) {
        EXPECT_EQ(st.ScreenKeyLines[t * n], blank) << t;
        EXPECT_EQ(st.ScreenKeyLines[t * n + 1], keep) << t;
        EXPECT_EQ(st.ScreenPosLines[t * n + 1], "HE900\tV2500\tI44\tW25\tD0000") << t;
        EXPECT_EQ(st.ScreenChangeMarks[t * n], "1");
    }
    EXPECT_EQ(st.ScreenKeyLines[n], item);   // the shown screen is never overwritten
    EXPECT_TRUE(st.Modified);

    // File Save writes the copied slots.
    st.ButtonsChanged = false;   // the shown screen's own keys stay as they are
    f->WriteModData();
    const auto lines = linesOf(sibling(".mod"), "5107:");
    auto has = [&](const std::string &l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(has("5107:1/" + blank));
    EXPECT_TRUE(has("5107:" + std::to_string(2 * n + 2) + "/" + keep));
}

TEST_F(TouchPanel, LookUpScreenTwoOfKindCashierStationOpensOnThatLayout)
{
    openSample(203);
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchLookup2"));
    ASSERT_NE(f, nullptr);
    touch::TouchEditorState &st = f->State();
    ASSERT_TRUE(st.TwoLayoutModel);
    EXPECT_FALSE(st.CsChosen);
    auto *screens = kid<QComboBox>(f, "LkPluCb2");
    ASSERT_GE(screens->count(), 2);
    if (st.ScreenKindList.size() < 2)
        st.ScreenKindList.resize(2, "00");
    st.ScreenKindList[1] = "01";
    screens->setCurrentIndex(1);
    f->LkPluCb2Change();
    EXPECT_TRUE(f->State().CsChosen);
    EXPECT_EQ(f->State().Rows, 9);
    EXPECT_EQ(f->State().CurLkupScreen, 1);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Look Up Screen - Cashier Station"));
    EXPECT_EQ(kid<QComboBox>(f, "LkPluCb2")->currentIndex(), 1);
    EXPECT_EQ(keyImageWindows(), 1);
}

// ---- the layout switch ------------------------------------------------------------------------------

TEST_F(TouchPanel, LayoutSwitchOfLookUpScreenTwoConvertsTheShownScreen)
{
    openSample(203);
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchLookup2"));
    ASSERT_NE(f, nullptr);
    touch::TouchEditorState &st = f->State();
    ASSERT_TRUE(st.TwoLayoutModel);
    ASSERT_FALSE(st.CsChosen);
    EXPECT_TRUE(kid<QPushButton>(f, "CvtBtn")->isVisibleTo(f));
    // Screen 1: column c, slot j (from the bottom) holds key 0x0100 + 16 c + j, 62 high; one key 64 high.
    const int s = st.CurLkupScreen;
    const size_t base = size_t(s) * 132;
    if (st.ScreenKeyLines.size() < base + 132) {
        st.ScreenKeyLines.resize(base + 132);
        st.ScreenPosLines.resize(base + 132);
        st.ScreenChangeMarks.resize(base + 132, "0");
    }
    // Colours as the sample's 5107 fields declare them (four digits), as a stored screen writes them.
    auto keyText = [](int col, int j) {
        return "O001C\tB0000\tC" + touch::Sw4(0x0100 + 16 * col + j) + "\tN" + std::string(16, '\x60');
    };
    for (int col = 0; col < 11; ++col)
        for (int j = 0; j < 12; ++j) {
            st.ScreenKeyLines[base + size_t(col * 12 + j)] = keyText(col, j);
            st.ScreenPosLines[base + size_t(col * 12 + j)] = "H1501\tV1900\tI44\tW3E\tD0000";
        }
    st.ScreenPosLines[base + 1] = "H1501\tV1900\tI44\tW40\tD0000";
    st.ButtonsChanged = false;

    // To the cashier station: the warning with OK and Cancel; Cancel changes nothing.
    DialogService::queueButton(QMessageBox::Cancel);
    kid<QPushButton>(f, "CvtBtn")->click();
    EXPECT_FALSE(f->State().CsChosen);
    EXPECT_EQ(st.ScreenKeyLines[base + 11], keyText(0, 11));
    DialogService::queueButton(QMessageBox::Ok);
    kid<QPushButton>(f, "CvtBtn")->click();
    QApplication::processEvents();
    touch::TouchEditorState &cs = f->State();
    EXPECT_TRUE(cs.CsChosen);
    EXPECT_TRUE(DialogService::requests().back().text.contains(QStringLiteral("Are you sure ?")));
    for (int col = 0; col < 11; ++col)
        for (int j = 0; j < 9; ++j)
            ASSERT_EQ(cs.ScreenKeyLines[base + size_t(col * 9 + j)], keyText(col, j)) << col << " " << j;
    EXPECT_EQ(cs.ScreenPosLines[base], "H1501\tV1900\tI44\tW29\tD0000");   // 62 -> 41
    EXPECT_EQ(cs.ScreenPosLines[base + 1], "H1501\tV1900\tI44\tW29\tD0000");   // 64 rounded down first
    EXPECT_EQ(cs.ScreenKindList.at(size_t(s)), "01");
    EXPECT_EQ(cs.ScreenChangeMarks[base + 131], "1");
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Look Up Screen - Cashier Station"));
    EXPECT_EQ(kid<QPushButton>(f, "CvtBtn")->text(), QStringLiteral("Edit Order Taker"));

    // And back: each column gets its nine keys and three blank keys on top.
    const int questionsBefore = questions();
    kid<QPushButton>(f, "CvtBtn")->click();
    QApplication::processEvents();
    touch::TouchEditorState &ot = f->State();
    EXPECT_FALSE(ot.CsChosen);
    EXPECT_EQ(questions(), questionsBefore);   // no question this way
    for (int col = 0; col < 11; ++col) {
        for (int j = 0; j < 9; ++j)
            ASSERT_EQ(ot.ScreenKeyLines[base + size_t(col * 12 + j)], keyText(col, j)) << col << " " << j;
        for (int j = 9; j < 12; ++j) {
            const std::string &k = ot.ScreenKeyLines[base + size_t(col * 12 + j)];
            // The blank caption as wide as the model's captions (16 here), as the key record takes it.
            EXPECT_TRUE(k.ends_with("\tC2800\tN" + std::string(ot.BigCaptionModel ? 26 : 16, '\x60'))) << k;
            EXPECT_EQ(ot.ScreenPosLines[base + size_t(col * 12 + j)],
                      "H" + touch::Sw4(277 + 68 * col) + "\tV" + touch::Sw4(25 + 62 * j) + "\tI44\tW3E\tD0000");
        }
    }
    // (The shown screen was stored from the grid before converting back: its places are the grid's now.)
    EXPECT_NE(ot.ScreenPosLines[base].find("\tW3E\t"), std::string::npos) << ot.ScreenPosLines[base];   // 41 -> 62
    EXPECT_TRUE(ot.Modified);
    // After the save the job holds the converted slots (a slot the job
    // already held so is not written again).
    ot.ButtonsChanged = false;
    f->WriteModData();
    const orvik::RecordsByKey job = orvik::JobRecordsAsTheyStand(QFile::encodeName(job_).toStdString(),
                                                                 QFile::encodeName(sibling(".mod")).toStdString());
    const std::string slot = "5114:" + std::to_string(base + 10) + "/";
    ASSERT_TRUE(job.count(slot));
    EXPECT_EQ(job.at(slot), slot + "H" + touch::Sw4(277) + "\tV" + touch::Sw4(25 + 62 * 9) + "\tI44\tW3E\tD0000");
}

TEST_F(TouchPanel, LayoutSwitchOfAModifiedRegScreenAsksTheSaveQuestion)
{
    openSample(203);
    const std::string before = readFile(job_);
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    auto modify = [&] {
        auto [c, r] = someKey(f);
        if (c == 0) {   // the sample keeps no cashier-station keys: place one
            touch::TouchEditorState &st = f->State();
            ASSERT_GT(st.FuncBtnList.BtnDataCount(), 0);
            st.Cell(1, 1) = {st.FuncBtnList.BtnDataItem(0)->Code, 0x11};
            c = r = 1;
        }
        f->State().KeyDataOfCell(c, r)->Caption = "SWITCHED";
        f->State().KeyDataOfCell(c, r)->Used = true;
        f->State().Modified = f->State().ButtonsChanged = true;
    };
    modify();
    DialogService::queueButton(QMessageBox::Cancel);
    kid<QPushButton>(f, "CvtBtn")->click();
    EXPECT_FALSE(f->State().CsChosen);
    EXPECT_TRUE(f->State().Modified);
    EXPECT_EQ(readFile(job_), before);

    DialogService::queueButton(QMessageBox::No);
    kid<QPushButton>(f, "CvtBtn")->click();
    QApplication::processEvents();
    EXPECT_TRUE(f->State().CsChosen);
    EXPECT_EQ(f->State().KeyRecord, 5131);
    EXPECT_EQ(f->State().PosRecord, 5141);
    EXPECT_FALSE(f->State().Modified);
    EXPECT_EQ(readFile(job_), before);

    modify();
    DialogService::queueButton(QMessageBox::Yes);
    kid<QPushButton>(f, "CvtBtn")->click();
    QApplication::processEvents();
    EXPECT_FALSE(f->State().CsChosen);
    EXPECT_EQ(f->State().KeyRecord, 5101);
    EXPECT_NE(readFile(job_).find("SWITCHED"), std::string::npos);
}

TEST_F(TouchPanel, ColourGridLeftClickFontRightClickBackground)
{
    model250({kKey1, kPos1});
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    select(f, 1, 13);
    auto *grid = kid<editors::TColorGrid16>(f, "ColorGrid");
    ASSERT_NE(grid, nullptr);
    touch::TouchEditorState &st = f->State();
    auto palette = [&](const QColor &c) {
        const touch::ColorRef r = touch::ColorRef(c.red()) | touch::ColorRef(c.green()) << 8 | touch::ColorRef(c.blue()) << 16;
        return touch::EcrCodeToColor(touch::ColorToEcrCode(r, st.ColorDepth), st.ColorDepth);
    };
    const QSize cell(grid->width() / 8, grid->height() / 2);
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(cell.width() * 2 + 2, 2));
    EXPECT_EQ(st.KeyDataOfCell(1, 13)->FontColor, palette(grid->ForegroundColor()));
    QTest::mouseClick(grid, Qt::RightButton, {}, QPoint(cell.width() * 4 + 2, cell.height() + 2));
    EXPECT_EQ(st.KeyDataOfCell(1, 13)->BackColor, palette(grid->BackgroundColor()));
    EXPECT_TRUE(st.Modified);
    EXPECT_TRUE(st.ButtonsChanged);
}

TEST_F(TouchPanel, KeyNameGridClickAssignsTheKeyButNotFromTheHeadingOrAWheel)
{
    model250({kKey1, kPos1});
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    select(f, 1, 13);
    auto *grid = kid<controls::TStringGridEx>(f, "KeyNameGrid");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->Cells(0, 2), QStringLiteral("Func B"));
    f->State().Modified = false;
    grid->FocusCell(0, 2);
    EXPECT_EQ(f->State().Cell(1, 13).KeyNo, 259);
    EXPECT_TRUE(f->State().Modified);
    // A wheel scroll: the row moves, nothing is assigned.
    QWheelEvent wheel(QPointF(5, 30), grid->mapToGlobal(QPointF(5, 30)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &wheel);
    grid->FocusCell(0, 1);
    EXPECT_EQ(f->State().Cell(1, 13).KeyNo, 259);
}

// One function for two keys in a row: a click on the name the grid already
// highlights assigns it to the second key as well.
TEST_F(TouchPanel, AClickOnTheHighlightedNameAssignsItToTheNextKeyToo)
{
    model250({kKey1, kPos1, "5101:2/O92\tB00\tC0501\tN" + name("DEF", 13, false),
              "5110:2/HE900\tV0100\tI44\tW25\tD0000"});
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    auto *grid = kid<controls::TStringGridEx>(f, "KeyNameGrid");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->Cells(0, 2), QStringLiteral("Func B"));
    auto clickName = [&](int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row - 1, 0)).center());
    };
    select(f, 1, 13);
    clickName(2);
    EXPECT_EQ(f->State().Cell(1, 13).KeyNo, 259);
    select(f, 1, 12);
    ASSERT_EQ(f->State().Cell(1, 12).KeyNo, 0x0105);
    clickName(2);
    EXPECT_EQ(f->State().Cell(1, 12).KeyNo, 259);
    EXPECT_EQ(f->State().Cell(1, 13).KeyNo, 259);
}

TEST_F(TouchPanel, LetterSearchMovesToTheNextNameAndMarksTheGridWhileItsKeyIsHandled)
{
    model250({kKey1, kPos1});
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    select(f, 1, 13);
    auto *grid = kid<controls::TStringGridEx>(f, "KeyNameGrid");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->RowCount(), 3);
    ASSERT_EQ(grid->Cells(0, 0), QStringLiteral("Function Key"));
    ASSERT_EQ(grid->Cells(0, 2), QStringLiteral("Func B"));
    grid->setFocus();
    grid->FocusCell(0, 1);
    const int keyBefore = f->State().Cell(1, 13).KeyNo;
    // Alt held: no search and no mark, so the accelerators work.
    QTest::keyClick(grid, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_FALSE(f->GridLetterTyped());
    EXPECT_EQ(f->State().Cell(1, 13).KeyNo, keyBefore);
    // A plain letter moves to the next row below that begins with it, which
    // assigns it; the grid is marked while the key is handled.
    f->State().Modified = false;
    QTest::keyClick(grid, Qt::Key_F);
    EXPECT_TRUE(f->GridLetterTyped());
    QApplication::processEvents();
    EXPECT_FALSE(f->GridLetterTyped());
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(f->State().Cell(1, 13).KeyNo, 259);
    EXPECT_TRUE(f->State().Modified);
    // Nothing below: the search starts again at the heading, which matches but is
    // no row to select; the grid stays.
    QTest::keyClick(grid, Qt::Key_F);
    EXPECT_EQ(grid->Row(), 2);
    // A letter no name begins with leaves the grid where it is.
    QTest::keyClick(grid, Qt::Key_Q);
    EXPECT_EQ(grid->Row(), 2);
    // Arrows and Escape leave no mark.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Escape}) {
        QTest::keyClick(grid, key);
        EXPECT_FALSE(f->GridLetterTyped()) << key;
    }
}

TEST_F(TouchPanel, AddModeShowsTheMacroListAndItsRowsBecomeSteps)
{
    model250({"5101:1/O92\tB00\tC0004\tNMACRO" + std::string(11, '\x60'), kPos1, kKey1.substr(0, 5) + "2" +
              kKey1.substr(6), "5110:2/HE900\tV0100\tI44\tW25\tD0000"});
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    select(f, 1, 13);
    auto *grid = kid<controls::TStringGridEx>(f, "KeyNameGrid");
    auto *add = kid<QPushButton>(f, "AddBtn");
    auto *list = kid<QPushButton>(f, "MacroListBtn");
    auto *steps = kid<QListWidget>(f, "ArgRgtLbx");
    EXPECT_FALSE(add->isEnabled());
    list->click();
    EXPECT_TRUE(f->MacroListMode());
    EXPECT_EQ(list->text(), QStringLiteral("Function Button"));
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("Macro List"));
    EXPECT_EQ(grid->Cells(0, 2), QStringLiteral("Macro two"));
    // Without Add mode a row adds nothing; with it, each click one step.
    grid->FocusCell(0, 2);
    EXPECT_EQ(steps->count(), 0);
    add->click();
    EXPECT_TRUE(f->State().AddMode);
    grid->FocusCell(0, 1);
    grid->FocusCell(0, 2);
    EXPECT_EQ(steps->count(), 2);
    EXPECT_EQ(steps->item(1)->text(), QStringLiteral("Macro two"));
    // A key without the arrangement panel switches the macro list off.
    click(f, centre(f, 1, 12), centre(f, 1, 12));
    EXPECT_FALSE(f->MacroListMode());
    EXPECT_EQ(list->text(), QStringLiteral("Macro List"));
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("Function Key"));
}

TEST_F(TouchPanel, ClerkListModeChoosesTheClerkOfAClerkKey)
{
    openSample(210);
    TEditTouchTovelForm *f = openTouch(QStringLiteral("AEdit_TouchREG"));
    ASSERT_NE(f, nullptr);
    f->KeyImgReSize(600, 600);
    touch::TouchEditorState &st = f->State();
    if (st.ClerkKeyCount < 1 || kid<QComboBox>(f, "ClerkNameCb")->count() < 2)
        GTEST_SKIP() << "the sample has no clerk keys";
    st.Cell(1, 1) = {st.ClerkKeyBase, 0x11};
    select(f, 1, 1);
    EXPECT_TRUE(kid<QWidget>(f, "ClerkPanel")->isVisibleTo(f));
    auto *btn = kid<QPushButton>(f, "ClerkListBtn");
    auto *grid = kid<controls::TStringGridEx>(f, "KeyNameGrid");
    btn->click();
    EXPECT_TRUE(f->ClerkListMode());
    EXPECT_EQ(btn->text(), QStringLiteral("Function Button"));
    EXPECT_EQ(grid->Cells(1, 0), QStringLiteral("Clerk/Cashier Name"));
    st.ClerkKeysChanged = false;
    grid->FocusCell(1, 2);
    EXPECT_EQ(kid<QComboBox>(f, "ClerkNameCb")->currentIndex(), 1);
    EXPECT_TRUE(st.ClerkKeysChanged);
    EXPECT_TRUE(st.Modified);
    btn->click();
    EXPECT_FALSE(f->ClerkListMode());
    EXPECT_EQ(btn->text(), QStringLiteral("Clerk List"));
}
