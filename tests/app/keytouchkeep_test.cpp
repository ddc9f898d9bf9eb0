// The keyboard layout, touch and graphic-button windows, one case each: a
// map change, the look-up screens after a save, another program's caption
// in REG Mode, a close that keeps edits waiting, the touch table plan and
// the image links shown anew, a caption typed before a map change, the
// graphic buttons' links over the job as it stands, and a look-up screen
// opened again after another program changed it.
#include "keytouchstale.h"

#include "editors/touch/lkupscrcopyform.h"

#include "common/ui/dialogservice.h"
#include "editors/keyboard/keyimageform.h"

#include <QProcess>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace apptest {
namespace {


// The kanji sample under the Shift-JIS code page, PLU 1's and PLU 10's keys
// (and PLU 10's button) captioned with the register's kanji codes of entries
// 0 and 1 and "T1". In REG Mode another key's colour is changed and not
// saved; the kanji map's entry 0 becomes another kanji; the save changes
// that key's colour alone: the captions keep their bytes, and the window
// shows them through the new map.
TEST_F(KeyTouchStale, AKanjiMapChangeLeavesTouchCaptionsNobodyEditedAsTheJobHoldsThem)
{
    useShiftJisWithShippedKanji();
    const std::string kanji = nameOf("\xB0\xA1\xB0\xA2" "T1");
    orvik::TMainForm &f = freshJob("ORVK210.EDF", [&](std::string &bytes) {
        for (const auto &[from, to] : {std::pair<std::string, std::string>{"5101:13/O07E0\tB0000\tC0010\tN" + nameOf("PLU 1"),
                                                                           "5101:13/O07E0\tB0000\tC0010\tN" + kanji},
                                       {"5101:22/OF800\tBFFFF\tC0910\tN" + nameOf("COFFEE"), "5101:22/OF800\tBFFFF\tC0910\tN" + kanji},
                                       {"\tXCOFFEE``````````\r", "\tX" + kanji + "\r"}}) {
            const size_t at = bytes.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            bytes.replace(at, from.size(), to);
        }
    });
    auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(f, "AEdit_TouchREG"));
    ASSERT_NE(w, nullptr);
    Driver d = touchDriver(w);
    ASSERT_FALSE(d.keys.empty());
    ASSERT_TRUE(d.editOther(d.keys[0]));
    const Lines before = jobLines();
    ASSERT_EQ(before.at("5101:13"), "O07E0\tB0000\tC0010\tN" + kanji);

    const QString other = QString::fromUtf8("\xe6\xbc\xa2");   // a kanji the table holds nowhere
    withDialog("KanjiTableForm", [&] { f.action(QStringLiteral("AOption_Kanji"))->trigger(); }, [&](QDialog *dlg) {
        auto *grid = dlg->findChild<controls::TStrColGrid *>();
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->CellBytes(1, 2), "\x88\x9F");   // entry 0
        retypeMapCell(grid, 1, 2, other);
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
    });
    settle();
    // The window shows the job's bytes through the new map.
    const std::string shown = common::EncodeText(other + QString::fromUtf8("\xe5\x94\x96" "T1"));
    bool seen = false;
    for (int c = 1; c <= w->State().Cols; ++c)
        for (int r = 1; r <= w->State().Rows; ++r)
            if (const touch::TBtnData *k = w->State().KeyDataOfCell(c, r))
                seen = seen || k->Caption == shown;
    EXPECT_TRUE(seen) << "no key shows the caption through the new map";

    save(f);
    const Lines now = jobLines();
    const Lines got = differ(before, now);
    ASSERT_EQ(got.size(), 1u) << describe(got);
    auto fields = fieldsOf(before.at(got.begin()->first)), after = fieldsOf(got.begin()->second);
    EXPECT_NE(fields['O'], after['O']);
    fields.erase('O');
    after.erase('O');
    EXPECT_EQ(fields, after) << got.begin()->first;
    EXPECT_EQ(now.at("5101:13"), before.at("5101:13"));
    EXPECT_EQ(now.at("5101:22"), before.at("5101:22"));
    EXPECT_EQ(now.at("9011:R00000000000010"), before.at("9011:R00000000000010"));
}

// The Look Up Screen of the 203 sample with slot 2's caption waiting in the
// pending file: slot 1 renamed and saved, slot 2 shows the waiting caption,
// and its Large Font writes the mark over it. Then another program renames
// slot 1 and the window slot 3, saved with Yes to "changed on disk": slot 1
// shows the other program's caption, also after look-up screen 2 and back,
// and its Large Font marks that caption.
TEST_F(KeyTouchStale, TheLookUpScreenShowsTheJobAfterEverySaveAndMarksLargeFontAlone)
{
    const std::string waiting = "5107:2/OFFE0\tB0000\tC0110\tN" + nameOf("WAITING2") + "\r\n";
    QStringList boxes;
    orvik::TMainForm &f = freshJob("ORVK203.EDF", {}, {{QStringLiteral("mod"), waiting}}, &boxes);
    auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(f, "AEdit_TouchLookup2"));
    ASSERT_NE(w, nullptr);
    touch::TouchEditorState &st = w->State();
    const Cell one = slotCell(st, 0), two = slotCell(st, 1), three = slotCell(st, 2);
    ASSERT_NE(one.first, 0);
    ASSERT_NE(two.first, 0);
    ASSERT_NE(three.first, 0);
    auto captionAt = [&](Cell c) {
        const touch::TBtnData *b = st.KeyDataOfCell(c.first, c.second);
        return b ? b->Caption : std::string("none");
    };
    auto large = [&](Cell c) {
        TouchInput::clickCell(w, c.first, c.second);
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("LargeBtn")), Qt::LeftButton);
        QApplication::processEvents();
    };
    TouchInput::clickCell(w, one.first, one.second);
    TouchInput::typeCaption(w, QStringLiteral("PLU 1C"));
    save(f);
    EXPECT_EQ(captionAt(two), "WAITING2");
    large(two);
    save(f);
    Lines now = jobLines();
    EXPECT_EQ(now.at("5107:2"), "OFFE0\tB0000\tC0110\tN" + nameOf("WAITING2", true));
    EXPECT_EQ(now.at("5107:1"), "OFFE0\tB0000\tC0010\tN" + nameOf("PLU 1C"));

    changeOutside({{"5107:1", "OFFE0\tB0000\tC0010\tN" + nameOf("OTHER1")}});
    TouchInput::clickCell(w, three.first, three.second);
    TouchInput::typeCaption(w, QStringLiteral("PLU 3C"));
    {
        BoxAnswers yes({QMessageBox::Yes});
        f.action(QStringLiteral("AFile_Save"))->trigger();
        settle();
    }
    EXPECT_EQ(captionAt(one), "OTHER1");
    if (auto *screens = w->findChild<QComboBox *>(QStringLiteral("LkPluCb2")); screens && screens->count() > 1) {
        screens->setCurrentIndex(1);
        QApplication::processEvents();
        screens->setCurrentIndex(0);
        QApplication::processEvents();
        EXPECT_EQ(captionAt(one), "OTHER1");
    }
    large(one);
    save(f);
    now = jobLines();
    EXPECT_EQ(now.at("5107:1"), "OFFE0\tB0000\tC0010\tN" + nameOf("OTHER1", true));
    EXPECT_EQ(now.at("5107:3"), "OFFE0\tB0000\tC0210\tN" + nameOf("PLU 3C"));
}

// The Look Up Screen of the 203 sample: slots 4 and 5 captioned and saved
// (the layout file written), the window closed; another program renames
// both; the window opened again shows the job's captions, and a Copy of
// screen 1 onto screen 2, saved, writes the job's captions there. The
// window opened once more (from the layout file it wrote) shows them too.
TEST_F(KeyTouchStale, TheLookUpScreenOpenedAgainShowsAndCopiesTheCaptionsTheJobGotWhileItWasClosed)
{
    orvik::TMainForm &f = freshJob("ORVK203.EDF");
    auto open = [&] { return qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(f, "AEdit_TouchLookup2")); };
    touch::TEditTouchTovelForm *w = open();
    ASSERT_NE(w, nullptr);
    const Cell four = slotCell(w->State(), 3), five = slotCell(w->State(), 4);
    ASSERT_NE(four.first, 0);
    ASSERT_NE(five.first, 0);
    for (const auto &[c, text] : {std::pair{four, QStringLiteral("MINE4")}, std::pair{five, QStringLiteral("MINE5")}}) {
        TouchInput::clickCell(w, c.first, c.second);
        TouchInput::typeCaption(w, text);
    }
    save(f);
    ASSERT_FALSE(layoutFiles().empty());
    ASSERT_EQ(fieldsOf(jobLines().at("5107:4"))['N'], "N" + nameOf("MINE4"));
    closeEditors(f);
    Lines outside;
    for (const char *key : {"5107:4", "5107:5"}) {
        std::string line = jobLines().at(key);
        const std::string name = "N" + nameOf(key[5] == '4' ? "OUTSIDE4" : "OUTSIDE5");
        line.replace(line.find("\tN") + 1, name.size(), name);
        outside[key] = line;
    }
    changeOutside(outside);

    w = open();
    ASSERT_NE(w, nullptr);
    auto captionAt = [&](Cell c) {
        const touch::TBtnData *b = w->State().KeyDataOfCell(c.first, c.second);
        return b ? b->Caption : std::string("none");
    };
    EXPECT_EQ(captionAt(four), "OUTSIDE4");
    EXPECT_EQ(captionAt(five), "OUTSIDE5");
    bool copied = false;
    QTimer::singleShot(0, [&] {
        touch::TEditLkupScrCopyForm *d = w->CopyForm();
        if (!d)
            return;
        d->findChild<QComboBox *>(QStringLiteral("StLkupCb"))->setCurrentIndex(1);
        d->findChild<QComboBox *>(QStringLiteral("EdLkUpCb"))->setCurrentIndex(1);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
        copied = true;
    });
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("LkupScrCopyBtn")), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(copied);
    {
        // The job file changed since the job was opened: Yes to the question.
        BoxAnswers yes({QMessageBox::Yes});
        f.action(QStringLiteral("AFile_Save"))->trigger();
        settle();
    }
    const int perScreen = w->State().ScreenKeysPerScreen();
    const Lines now = jobLines();
    EXPECT_EQ(fieldsOf(now.at("5107:" + std::to_string(perScreen + 4)))['N'], "N" + nameOf("OUTSIDE4"));
    EXPECT_EQ(fieldsOf(now.at("5107:" + std::to_string(perScreen + 5)))['N'], "N" + nameOf("OUTSIDE5"));
    EXPECT_EQ(now.at("5107:4"), outside.at("5107:4"));
    EXPECT_EQ(now.at("5107:5"), outside.at("5107:5"));

    closeEditors(f);
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(captionAt(four), "OUTSIDE4");
    EXPECT_EQ(captionAt(five), "OUTSIDE5");
}

// X/Z1/Z2 Mode of the 203 sample: keys put on the cells of records 12 and 36
// and captioned, saved (the layout file written), the window closed;
// another program captions record 12 OUTX and blanks record 36. The window
// opened again shows OUTX and no key at record 36's cell; a font colour
// clicked there and a save change nothing of the job.
TEST_F(KeyTouchStale, XZ1Z2OpenedAgainShowsTheCaptionAndTheBlankKeyAnotherProgramWrote)
{
    orvik::TMainForm &f = freshJob("ORVK203.EDF");
    auto open = [&] { return qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(f, "AEdit_TouchXZ1Z2")); };
    touch::TEditTouchTovelForm *w = open();
    ASSERT_NE(w, nullptr);
    const touch::LayoutCell twelve = (*w->State().LayoutTablePtr)[11], thirtySix = (*w->State().LayoutTablePtr)[35];
    Driver d = touchDriver(w);
    d.place({twelve.col, twelve.row}, 1);
    d.place({thirtySix.col, thirtySix.row}, 2);
    d.edit({twelve.col, twelve.row}, QStringLiteral("MINEX"));
    d.edit({thirtySix.col, thirtySix.row}, QStringLiteral("MINEZ"));
    save(f);
    ASSERT_FALSE(layoutFiles().empty());
    Lines saved = jobLines();
    ASSERT_NE(fieldsOf(saved.at("5102:12"))['C'], "C0000");
    ASSERT_NE(fieldsOf(saved.at("5102:36"))['C'], "C0000");
    closeEditors(f);
    std::string x = saved.at("5102:12");
    x.replace(x.find("\tN") + 1, 17, "N" + nameOf("OUTX"));
    changeOutside({{"5102:12", x}, {"5102:36", "O0000\tB0000\tC0000\tN" + std::string(16, '`')}});

    w = open();
    ASSERT_NE(w, nullptr);
    d = touchDriver(w);
    EXPECT_EQ(d.shown({twelve.col, twelve.row}).substr(0, 4), "OUTX");
    EXPECT_EQ(d.shown({thirtySix.col, thirtySix.row}), "none");
    EXPECT_EQ(w->State().Cell(thirtySix.col, thirtySix.row).KeyNo, 0);
    const Lines before = jobLines();
    TouchInput::clickCell(w, thirtySix.col, thirtySix.row);
    if (auto *grid = w->findChild<editors::TColorGrid16 *>(QStringLiteral("ColorGrid")); grid && grid->isEnabled()) {
        QTest::mouseClick(grid, Qt::LeftButton, {}, colourCell(grid, 9));
        QApplication::processEvents();
    }
    {
        BoxAnswers yes({QMessageBox::Yes});
        f.action(QStringLiteral("AFile_Save"))->trigger();
        settle();
    }
    const Lines got = differ(before, jobLines());
    EXPECT_TRUE(got.empty()) << describe(got);
}

// REG Mode of the 203 sample, PLU 8's key captioned by another program: a
// short caption takes Large Font's mark on the field's last place and a
// second press takes it off; a caption one byte short of the field, which
// the key cannot show in large letters, and one that fills the field, which
// leaves no place for the mark, are not marked and the user is told why, at
// each press.
TEST_F(KeyTouchStale, LargeFontMarksACaptionTheKeyCanShowLargeAndSaysWhyNotOtherwise)
{
    for (const char *text : {"OUT8", "OUTSIDE8XYZABCD", "OUTSIDE8XYZABCDE"}) {
        const std::string caption = text;
        const bool fits = caption.size() < 8;
        SCOPED_TRACE(caption);
        orvik::TMainForm &f = freshJob("ORVK203.EDF", [&](std::string &bytes) {
            const std::string from = "5101:22/O07E0\tB0000\tC0710\tN" + nameOf("PLU 8");
            const size_t at = bytes.find(from);
            ASSERT_NE(at, std::string::npos);
            bytes.replace(at, from.size(), "5101:22/O07E0\tB0000\tC0710\tN" + caption);
        });
        auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(f, "AEdit_TouchREG"));
        ASSERT_NE(w, nullptr);
        const touch::LayoutCell plu8 = (*w->State().LayoutTablePtr)[21];   // record 22
        auto *large = w->findChild<QPushButton *>(QStringLiteral("LargeBtn"));
        ASSERT_NE(large, nullptr);
        TouchInput::clickCell(w, plu8.col, plu8.row);
        const Lines before = jobLines();
        for (int press = 1; press <= 2; ++press) {
            SCOPED_TRACE(press);
            QStringList said;
            {
                BoxAnswers ok({QMessageBox::Ok});
                QTest::mouseClick(large, Qt::LeftButton);
                settle();
                said = ok.texts;
            }
            EXPECT_EQ(large->isChecked(), fits && press == 1);
            save(f);
            std::string marked = caption;
            marked.resize(16, '`');
            marked.back() = '\xFF';
            if (!fits) {
                ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
                EXPECT_TRUE(said[0].contains(QString::fromStdString(caption))) << said[0].toStdString();
                EXPECT_EQ(jobLines(), before);
            } else {
                EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('|')).toStdString();
                EXPECT_EQ(jobLines().at("5101:22"), "O07E0\tB0000\tC0710\tN" + (press == 1 ? marked : nameOf(caption)));
            }
        }
    }
}

// The flat keyboard of the 101 sample: Void put on the key of record 52 and
// saved (the key layout file written), the window closed; another program
// makes that record No sale. The window opened again shows No sale, so too
// after the job is opened again, and File > Print prints No sale and no Void.
TEST_F(KeyTouchStale, TheKeyboardOpenedAgainShowsAndPrintsTheKeyTheJobGotWhileItWasClosed)
{
    orvik::TMainForm *f = &freshJob("ORV101.EDF");
    auto open = [&] { return qobject_cast<keyboard::TEditKeyForm *>(openFromMenu(*f, "AEdit_FlatKey")); };
    keyboard::TEditKeyForm *w = open();
    ASSERT_NE(w, nullptr);
    const keyboard::KeyboardJob &kb = w->Job();
    const auto positions = kb.family().setup(kb.kind(), kb.KeyboardType).positions;
    ASSERT_TRUE(positions);
    const keyboard::KeyPosition at = keyboard::RecordPosition(keyboard::PositionTable(*positions), 52);
    const int cs = w->View().scale.cellSize;
    QTest::mouseClick(w->EditKeyImageForm()->KeyCav(), Qt::LeftButton, {},
                      QPoint((at.col - 1) * cs + cs / 2, (at.row - 1) * cs + cs / 2));
    QApplication::processEvents();
    auto *names = w->findChild<controls::TStringGridEx *>(QStringLiteral("KeyNameGrid"));
    ASSERT_NE(names, nullptr);
    int voidRow = -1;
    for (int r = names->FixedRows(); r < names->RowCount() && voidRow < 0; ++r)
        for (int c = 0; c < names->ColCount(); ++c)
            if (names->Cells(c, r).contains(QStringLiteral("Void")))
                voidRow = r;
    ASSERT_GT(voidRow, 0);
    clickGridCell(names, 0, voidRow);
    QApplication::processEvents();
    save(*f);
    ASSERT_EQ(jobLines().at("0201:52"), "04");
    ASSERT_FALSE(layoutFiles().empty());
    closeEditors(*f);
    changeOutside({{"0201:52", "07"}});

    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Job().Sheet.at(at.col, at.row).KeyCode, 7);
    closeEditors(*f);
    {
        BoxAnswers no({QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
        settle();
    }
    ASSERT_EQ(f->jobs()->OpenJob(path(QStringLiteral("S.EDF"))), 0);
    settle();
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Job().Sheet.at(at.col, at.row).KeyCode, 7);

    // File > Print to a PDF file.
    const QString pdf = path(QStringLiteral("keys.pdf"));
    common::ui::PrintAnswer answer;
    answer.pdfFile = pdf;
    common::ui::DialogService::setScripted(true);
    common::ui::DialogService::queuePrint(answer);
    common::ui::DialogService::queueButton(QMessageBox::Retry);   // a paper the sheet does not fit
    f->action(QStringLiteral("APrint_Print"))->trigger();
    settle();
    common::ui::DialogService::clearScript();
    common::ui::DialogService::setScripted(false);
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(30000) || text.exitCode() != 0)
        GTEST_SKIP() << "pdftotext is not at hand";
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The key top's lines: "No" over "sale".
    EXPECT_TRUE(printed.contains(QStringLiteral("sale"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("Void"))) << printed.toStdString();
}

// REG Mode of the 203 sample holding an unsaved colour on one key; another
// program renames PLU 8's key and the clerk window's Close > Yes takes the
// change (Yes to "changed on disk"): the key shows the other program's
// caption, and its Large Font marks that caption alone.
TEST_F(KeyTouchStale, RegModeHoldingAnEditShowsAnotherProgramsCaptionAndMarksIt)
{
    orvik::TMainForm &f = freshJob("ORVK203.EDF");
    auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(f, "AEdit_TouchREG"));
    ASSERT_NE(w, nullptr);
    touch::TouchEditorState &st = w->State();
    ASSERT_NE(st.LayoutTablePtr, nullptr);
    const touch::LayoutCell plu8 = (*st.LayoutTablePtr)[21];   // record 22
    Driver d = touchDriver(w);
    ASSERT_FALSE(d.keys.empty());
    ASSERT_TRUE(d.editOther(d.keys[0]));
    changeOutside({{"5101:22", "O07E0\tB0000\tC0710\tN" + nameOf("OTHER8")}});
    job::EditorBase *clerk = openFromMenu(f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);
    if (controls::TEcrNameEdit *name = renameFirstClerk(clerk, QStringLiteral("CLK")))
        QTest::keyClick(name, Qt::Key_Tab);
    {
        BoxAnswers yes({QMessageBox::Yes, QMessageBox::Yes});
        qobject_cast<QMdiSubWindow *>(clerk->parentWidget())->close();
        settle();
    }
    const touch::TBtnData *shown = st.KeyDataOfCell(plu8.col, plu8.row);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Caption, "OTHER8");
    const Lines before = jobLines();
    TouchInput::clickCell(w, plu8.col, plu8.row);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("LargeBtn")), Qt::LeftButton);
    QApplication::processEvents();
    save(f);
    const Lines got = differ(before, jobLines());
    EXPECT_EQ(jobLines().at("5101:22"), "O07E0\tB0000\tC0710\tN" + nameOf("OTHER8", true));
    // The colour edit and the mark: two records, nothing else.
    EXPECT_EQ(got.size(), 2u) << describe(got);
}

// The flat keyboard of the 101 sample with an unsaved key: Close > Yes, and
// No to "changed on disk", keeps the window open, as No does after a save.
TEST_F(KeyTouchStale, TheKeyboardStaysOpenWhenItsCloseKeepsTheEditsWaiting)
{
    orvik::TMainForm &f = freshJob("ORV101.EDF");
    auto *w = qobject_cast<keyboard::TEditKeyForm *>(openFromMenu(f, "AEdit_FlatKey"));
    ASSERT_NE(w, nullptr);
    Driver d = keyboardDriver(w);
    ASSERT_FALSE(d.keys.empty());
    d.edit(d.keys[0], {});
    std::string clerk = jobLines().at("7001:1");
    clerk = "NOUTSIDE" + clerk.substr(std::min(clerk.find('\t'), clerk.size()));
    changeOutside({{"7001:1", clerk}});
    {
        BoxAnswers answers({QMessageBox::Yes, QMessageBox::No});
        qobject_cast<QMdiSubWindow *>(w->parentWidget())->close();
        settle();
        EXPECT_TRUE(answers.done());
    }
    EXPECT_EQ(windowOf<keyboard::TEditKeyForm>(f), w);
}

// The touch Table Plan of the 203 sample: table 1 of location 1 and of
// location 2 numbered and not saved; another program numbers table 3 of
// location 1, and another window's Close > Yes takes that change. The
// window shows location 2 as the user left it, both unsaved tables, and
// table 3 as the job now holds it; the save writes the two tables' T
// fields alone.
TEST_F(KeyTouchStale, TheTablePlanShownAnewKeepsItsUnsavedTablesOverTheJobAsItStands)
{
    orvik::TMainForm &f = freshJob("ORVK203.EDF");
    auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(f, "AEdit_TouchTablePlan"));
    ASSERT_NE(w, nullptr);
    touch::TouchEditorState &st = w->State();
    auto *table = w->findChild<QLineEdit *>(QStringLiteral("TableNumEdt"));
    auto *locations = w->findChild<QComboBox *>(QStringLiteral("KeyNameCb"));
    ASSERT_NE(table, nullptr);
    ASSERT_NE(locations, nullptr);
    ASSERT_GT(locations->count(), 1);
    auto number = [&](Cell c, const QString &text) {
        TouchInput::clickCell(w, c.first, c.second);
        table->setFocus();
        table->selectAll();
        QTest::keyClicks(table, text);
        QTest::keyClick(table, Qt::Key_Tab);
        QApplication::processEvents();
    };
    // The table number a cell's caption shows ("T" and the number last).
    auto caption = [&](Cell c) {
        const touch::TBtnData *b = st.NumToPKeyImgDat(c.first, c.second);
        const std::string text = b ? b->Caption : std::string();
        const size_t t = text.rfind('T');
        return t == std::string::npos ? std::string("none") : text.substr(t);
    };
    const Lines job = jobLines();
    const std::string first = "5105:" + std::to_string(st.TableRecordOfCell(1, 1, 0));
    const std::string second = "5105:" + std::to_string(st.TableRecordOfCell(1, 1, 1));
    const std::string third = "5105:" + std::to_string(st.TableRecordOfCell(3, 1, 0));
    auto location = [&](Qt::Key key) {
        locations->setFocus();
        QTest::keyClick(locations, key);
        QApplication::processEvents();
    };
    number({1, 1}, QStringLiteral("5"));
    location(Qt::Key_Down);
    ASSERT_EQ(st.LocationPage, 1);
    number({1, 1}, QStringLiteral("7"));
    ASSERT_EQ(caption({1, 1}), "T7");

    changeOutside({{third, "T9\tS0\tG0"}});
    ASSERT_TRUE(closeAnotherWindowWithYes(f));
    EXPECT_EQ(st.LocationPage, 1);
    EXPECT_EQ(locations->currentIndex(), 1);
    EXPECT_EQ(table->text(), QStringLiteral("7"));
    EXPECT_EQ(caption({1, 1}), "T7");
    location(Qt::Key_Up);
    EXPECT_EQ(caption({1, 1}), "T5");
    EXPECT_EQ(caption({3, 1}), "T9") << "table 3 shows the job's number";

    const Lines before = jobLines();
    save(f);
    const Lines got = differ(before, jobLines());
    // The T field alone: every other field as the job holds it.
    ASSERT_EQ(got.size(), 2u) << describe(got);
    for (const auto &[key, number] : {std::pair{first, "T5"}, std::pair{second, "T7"}}) {
        ASSERT_EQ(got.count(key), 1u) << key << describe(got);
        auto was = fieldsOf(before.at(key)), now = fieldsOf(got.at(key));
        EXPECT_EQ(now['T'], number) << key;
        for (const auto &[letter, field] : was) {
            if (letter != 'T') {
                EXPECT_EQ(now[letter], field) << key;
            }
        }
    }
    EXPECT_EQ(differ(job, jobLines()).size(), 4u) << "the clerk, the two tables and table 3";
}

// REG Mode of the 203 sample holding unsaved image links (a function key's
// and a PLU key's): another program renames a key and another window's
// Close > Yes takes it. The window shows the other program's caption and
// both links; the save writes the links alone (the function's E field, the
// PLU's g field), every other field as the job holds it.
TEST_F(KeyTouchStale, RegModeHoldingImageLinksIsShownAnewAndSavesTheLinksAlone)
{
    orvik::TMainForm &f = freshJob("ORVK203.EDF");
    auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(f, "AEdit_TouchREG"));
    ASSERT_NE(w, nullptr);
    touch::TouchEditorState &st = w->State();
    ASSERT_TRUE(orvik::jobState().PluGFieldUsed);
    // A function key with a record of its own, and a PLU key.
    const Cell func = imageFunctionKey(st);
    Cell plu{0, 0};
    for (int r = 1; r <= st.Rows; ++r)
        for (int c = 1; c <= st.Cols; ++c) {
            const int key = st.Cell(c, r).KeyNo;
            if (!plu.first && touch::IsKeySize(st.Cell(c, r).SizeCode) && st.KeyDataOfCell(c, r)
                && st.InRange(key, st.HardPluBase, st.HardPluCount) && !st.KeyDataOfCell(c, r)->SKey.empty())
                plu = {c, r};
        }
    ASSERT_NE(func.first, 0);
    ASSERT_NE(plu.first, 0);
    const std::string pluCode = st.KeyDataOfCell(plu.first, plu.second)->SKey;
    linkImage(w, func, 7);
    linkImage(w, plu, 8);
    ASSERT_EQ(st.KeyDataOfCell(func.first, func.second)->ImageNo, 7);

    const touch::LayoutCell plu8 = (*st.LayoutTablePtr)[21];   // record 22
    changeOutside({{"5101:22", "O07E0\tB0000\tC0710\tN" + nameOf("OTHER8")}});
    ASSERT_TRUE(closeAnotherWindowWithYes(f));
    ASSERT_NE(st.KeyDataOfCell(plu8.col, plu8.row), nullptr);
    EXPECT_EQ(st.KeyDataOfCell(plu8.col, plu8.row)->Caption, "OTHER8") << "the window was not shown anew";
    EXPECT_EQ(st.KeyDataOfCell(func.first, func.second)->ImageNo, 7);
    EXPECT_EQ(st.KeyDataOfCell(plu.first, plu.second)->ImageNo, 8);

    const Lines before = jobLines();
    save(f);
    const Lines got = differ(before, jobLines());
    ASSERT_EQ(got.size(), 2u) << describe(got);
    for (const auto &[key, line] : got) {
        auto was = fieldsOf(before.at(key)), now = fieldsOf(line);
        const char link = key.rfind("9010:", 0) == 0 ? 'g' : 'E';
        EXPECT_EQ(now[link], link == 'g' ? "g0008" : "E0700") << key;
        was.erase(link);
        now.erase(link);
        EXPECT_EQ(was, now) << key;
    }
    EXPECT_EQ(got.count("9010:R" + pluCode), 1u) << describe(got);
}

// REG Mode of the kanji sample under Shift-JIS: a key's caption typed with
// the kanji of map entry 0; the kanji map's entry 0 then retyped as another
// kanji, while the window also holds an image link; the other kanji typed
// on a second key. The save writes each caption with the bytes its text
// made when it was typed (entry 0's code both times), and the link; every
// other record line as the job held it.
TEST_F(KeyTouchStale, ACaptionKeepsTheBytesItsTextMadeWhenTypedThroughAMapChange)
{
    useShiftJisWithShippedKanji();
    orvik::TMainForm &f = freshJob("ORVK210.EDF");
    auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(f, "AEdit_TouchREG"));
    ASSERT_NE(w, nullptr);
    Driver d = touchDriver(w);
    ASSERT_TRUE(orvik::jobState().PluGFieldUsed);
    const Cell func = imageFunctionKey(w->State());
    ASSERT_NE(func.first, 0);
    // Two keys to caption besides the function key whose image is linked.
    d.keys.erase(std::remove(d.keys.begin(), d.keys.end(), func), d.keys.end());
    ASSERT_GE(d.keys.size(), 2u);
    const Lines before = jobLines();
    const QString entry0 = QString::fromUtf8("\xe4\xba\x9c");   // the table's entry 0 (B0A1)
    const QString other = QString::fromUtf8("\xe6\xbc\xa2");    // a kanji the table holds nowhere
    auto type = [&](Cell c, const QString &text) {
        TouchInput::clickCell(w, c.first, c.second);
        auto *cap = w->findChild<controls::TEcrNameEdit *>(QStringLiteral("BtnCapEdit"));
        ASSERT_NE(cap, nullptr);
        cap->setFocus();
        cap->selectAll();
        QTest::keyClick(cap, Qt::Key_Delete);
        enterText(cap, TextRoute::Typed, text);
        QApplication::processEvents();
    };
    type(d.keys[0], entry0 + QStringLiteral("K1"));
    linkImage(w, func, 4);
    withDialog("KanjiTableForm", [&] { f.action(QStringLiteral("AOption_Kanji"))->trigger(); }, [&](QDialog *dlg) {
        auto *grid = dlg->findChild<controls::TStrColGrid *>();
        ASSERT_NE(grid, nullptr);
        retypeMapCell(grid, 1, 2, other);
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
    });
    settle();
    type(d.keys[1], other + QStringLiteral("K2"));
    save(f);
    const Lines got = differ(before, jobLines());
    std::set<std::string> captions;
    for (const auto &[key, line] : got) {
        auto was = fieldsOf(before.at(key)), now = fieldsOf(line);
        if (now['N'] != was['N'])
            captions.insert(now['N']);
        was.erase('N'), now.erase('N'), was.erase('E'), now.erase('E');
        EXPECT_EQ(was, now) << key;
    }
    EXPECT_EQ(captions, (std::set<std::string>{"N" + nameOf("\xB0\xA1K1"), "N" + nameOf("\xB0\xA1K2")})) << describe(got);
    EXPECT_EQ(got.size(), 3u) << describe(got);
}

// The Graphic Button window of the 203 sample with PLU 3's deletion waiting
// in the pending file: image 5 clicked for PLU 3 is refused at once with a
// word naming PLU 3 (from the list and from the filtered list alike), its
// image stays and the save says nothing of it; the job keeps the deletion
// and the list then shows PLU 3 no more. PLU 2 given image 6, another
// program deletes PLU 2, Save: the link dropped is named, PLU 2 stays
// deleted and leaves the list.
TEST_F(KeyTouchStale, TheGraphicButtonWindowLaysItsLinksOverTheJobAsItStands)
{
    QStringList boxes;
    orvik::TMainForm &f = freshJob("ORVK203.EDF", {}, {{QStringLiteral("mod"), "9010:V00000000000030\r\n"}}, &boxes);
    auto *w = qobject_cast<editors::TEditGraphicButtonForm *>(openFromMenu(f, "AEdit_GraphicButton"));
    ASSERT_NE(w, nullptr);
    auto *plus = w->findChild<controls::TStringGridEx *>(QStringLiteral("PLULGrid"));
    ASSERT_NE(plus, nullptr);
    auto rowOf = [&](const QString &name) {
        for (int r = 1; r < plus->RowCount(); ++r)
            if (plus->Cells(0, r) == name)
                return r;
        return 0;
    };
    auto *images = w->findChild<controls::TStringGridEx *>(QStringLiteral("GBtnImgGrid"));
    ASSERT_NE(images, nullptr);
    auto pressImage = [&](int image) {
        const int columns = images->model()->columnCount();
        const QModelIndex at = images->model()->index(image / columns, image % columns);
        images->scrollTo(at);
        QTest::mouseClick(images->viewport(), Qt::LeftButton, {}, images->visualRect(at).center());
        QApplication::processEvents();
    };
    auto link = [&](const QString &name, int image) {
        const int row = rowOf(name);
        ASSERT_GT(row, 0) << name.toStdString();
        EditorWindows::clickCell(plus, row - 1);
        pressImage(image);
        ASSERT_EQ(plus->Cells(1, row), QString::asprintf("%04d", image));
    };
    const QString image3 = plus->Cells(1, rowOf(QStringLiteral("PLU 3")));
    {
        BoxAnswers ok({QMessageBox::Ok});
        EditorWindows::clickCell(plus, rowOf(QStringLiteral("PLU 3")) - 1);
        pressImage(5);
        ASSERT_EQ(ok.texts.size(), 1);
        EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("PLU 00000000000030"))) << ok.texts[0].toStdString();
        EXPECT_EQ(plus->Cells(1, rowOf(QStringLiteral("PLU 3"))), image3);
    }
    // The filtered list: the PLUs of category 0, PLU 3's.
    auto *filter = w->findChild<QCheckBox *>(QStringLiteral("SetCheckBox"));
    auto *byCategory = w->findChild<QRadioButton *>(QStringLiteral("PluCRoundBtn"));
    auto *category = w->findChild<QComboBox *>(QStringLiteral("PluCategoryCb"));
    auto *listed = w->findChild<controls::TStringGridEx *>(QStringLiteral("LinkPluGrid"));
    ASSERT_TRUE(filter && byCategory && category && listed);
    // A click on the box of a check box or radio button.
    auto tick = [](QAbstractButton *b) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        const bool radio = qobject_cast<QRadioButton *>(b) != nullptr;
        QTest::mouseClick(b, Qt::LeftButton, {},
                          b->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &opt, b).center());
    };
    auto listedRow = [&](const QString &name) {
        for (int r = 1; r < listed->RowCount(); ++r)
            if (listed->Cells(0, r) == name)
                return r;
        return 0;
    };
    tick(filter);
    tick(byCategory);
    category->setCurrentIndex(0);
    {
        const int row = listedRow(QStringLiteral("PLU 3"));
        ASSERT_GT(row, 0);
        BoxAnswers ok({QMessageBox::Ok});
        EditorWindows::clickCell(listed, row - 1);
        pressImage(5);
        EXPECT_EQ(ok.texts.size(), 1);
        EXPECT_EQ(listed->Cells(1, row), image3);
    }
    {
        NoBoxes none;
        save(f);
        settle();
        EXPECT_EQ(none.texts, QStringList());
    }
    // The filtered list shown through the save shows the job as it now stands.
    EXPECT_TRUE(listed->isVisible());
    EXPECT_EQ(listedRow(QStringLiteral("PLU 3")), 0);
    EXPECT_GT(listedRow(QStringLiteral("PLU 2")), 0);
    tick(filter);
    Lines now = jobLines();
    EXPECT_EQ(now.count("9010:R00000000000030"), 0u);
    EXPECT_EQ(rowOf(QStringLiteral("PLU 3")), 0);
    EXPECT_GT(rowOf(QStringLiteral("PLU 2")), 0);

    link(QStringLiteral("PLU 2"), 6);
    {
        std::string bytes = readFile(QStringLiteral("S.EDF"));
        const size_t at = bytes.find("9010:R00000000000020\t");
        ASSERT_NE(at, std::string::npos);
        bytes.erase(at, bytes.find("\r\n", at) + 2 - at);
        writeFile(QStringLiteral("S.EDF"), bytes);
        changeOutside({});
    }
    {
        BoxAnswers answers({QMessageBox::Ok});
        save(f);
        settle();
        EXPECT_TRUE(answers.done());
        EXPECT_TRUE(answers.texts.join(QLatin1Char('|')).contains(QStringLiteral("00000000000020")))
            << answers.texts.join(QLatin1Char('|')).toStdString();
    }
    now = jobLines();
    EXPECT_EQ(now.count("9010:R00000000000020"), 0u);
    EXPECT_EQ(rowOf(QStringLiteral("PLU 2")), 0);
}

} // namespace
} // namespace apptest
