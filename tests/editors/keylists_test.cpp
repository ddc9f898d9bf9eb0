// The keyboard editor's key name grid and its lists, layout files, key-top
// editing and character keys.
#include "keyassignfixture.h"
#include "controls/gridstoremodel.h"

#include <QAccessible>

using keytest::KeyAssign;

namespace {

// The sample's PLU lines replaced by count PLUs from its first line's fields,
// named by name(i) (i from 1).
std::vector<std::string> withPlus(std::vector<std::string> lines, const char *code, int count,
                                  const std::function<std::string(int)> &line)
{
    // rfind(code, 0) looks at position 0 alone, so it tests whether the line starts with the code.
    std::erase_if(lines, [code](const std::string &l) { return l.rfind(code, 0) == 0; });
    // The new lines go to the end of the list, after the records of other kinds, in the order 1 to
    // count.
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
    // The first PLU line of the sample serves as the pattern for the 500 new ones.
    for (const std::string &l : sampleLines(101))
        if (l.rfind("9001:", 0) == 0) {
            first = l;
            break;
        }
    ASSERT_FALSE(first.empty());
    // All that follows the name, from the "\tL" field on, is copied from the pattern, so the new
    // PLUs differ in code and name alone.
    const std::size_t tab = first.find("\tL");
    auto plu = [&](int i) {
        char code[16];
        // Codes are ten times the number, padded to six digits: PLU 3 is "000030" and PLU 500 is
        // "005000". A code can thus not be mistaken for a row number.
        std::snprintf(code, sizeof code, "%06d", i * 10);
        // 100, 200, 300, 400 and 500 become salads, five in all, which the search below counts on.
        // "soup" in small letters is there to be passed over.
        const std::string name = i == 250 ? "soup" : i % 100 == 0 ? "SALAD " + std::to_string(i) : "PLU " + std::to_string(i);
        return "9001:R" + std::string(code) + "\tN" + name + first.substr(tab);
    };
    job_ = openSampleJob(101, withPlus(sampleLines(101), "9001:", 500, plu));
    TEditKeyForm *w = openEntry("AEdit_FlatKey");
    ASSERT_NE(w, nullptr);
    const int base = w->Job().Ranges.PluKeyBase;
    keyboard::Cell key;
    // The loops don't stop at the first hit, so the last one wins: rows run from the bottom up and
    // columns to the right, which leaves the rightmost position of the topmost row that has one.
    for (int r = w->Job().Sheet.rows(); r >= 1; --r)
        for (int c = 1; c <= w->Job().Sheet.cols(); ++c)
            if (w->Job().Sheet.at(c, r).Shape != keyboard::ksOutside)
                key = {c, r};
    ASSERT_GT(key.col, 0);
    // The base code makes this the first PLU key, whose PLU is entry 0 of the level list read
    // below.
    w->Job().Sheet.at(key.col, key.row).KeyCode = base;
    w->SetEditMode(0);
    click(w, key.col, key.row);
    ASSERT_TRUE(find<QWidget>(w, "PluPanel")->isVisibleTo(w));
    auto *grid = find<controls::TStringGridEx>(w, "KeyNameGrid");
    find<QAbstractButton>(w, "PluListBtn")->click();
    ASSERT_EQ(w->GridListMode(), TEditKeyForm::ListMode::Plu);
    EXPECT_EQ(find<QAbstractButton>(w, "PluListBtn")->text(), QStringLiteral("Function Key"));
    // 500 PLUs, the heading row and the "----------" row.
    EXPECT_EQ(grid->RowCount(), 502);
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("----------"));
    EXPECT_EQ(grid->Cells(1, 0), QStringLiteral("PLU Name"));
    // A reference, so each later check reads what the grid has assigned by then.
    const keyboard::RecordList &level1 = *w->Job().menuList(0);
    // Programmatic moves (the opening) assigned nothing.
    EXPECT_FALSE(w->Job().Modified);

    // A click on a row, and the arrow keys, assign the row reached.
    grid->FocusCell(1, 4);
    // Row 0 is the heading and row 1 the "----------" row, so PLU n stands in row n + 1: row 4 is
    // PLU 3 with code 000030, and one row further down is PLU 4.
    EXPECT_EQ(level1.at(0), "000030");
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(level1.at(0), "000040");
    // Sorted by name, a row still assigns its own PLU.
    grid->SortByColumn(1, false);
    // After sorting, the row of a PLU no longer follows from its number, so it is looked up by
    // name; -1 means it was not found.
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
    // The search goes on from the focused row, so it starts at a known place, the top.
    grid->FocusCell(1, 1);
    QTest::keyClick(grid, Qt::Key_S);
    EXPECT_EQ(grid->Cells(1, grid->Row()).left(6), QStringLiteral("SALAD "));
    const int firstSalad = grid->Row();
    // The first press stopped at the first salad. Four more visit the others and the fifth wraps
    // round to where it began; if "soup" counted too, it would take six.
    for (int n = 0; n < 5; ++n)
        QTest::keyClick(grid, Qt::Key_S);
    EXPECT_EQ(grid->Row(), firstSalad);  // five salads: round to the first again
    // The move made by the letter search assigns as well, just as a click or an arrow key does.
    EXPECT_EQ(level1.at(0), std::string(grid->Store().Cell(0, firstSalad)));
    // The "----------" row stores no PLU, written 0.
    grid->SortByColumn(0, true);
    // Sorting may have moved the "----------" row, so it is searched for and not taken to be row
    // 1.
    for (int r = 1; r < grid->RowCount(); ++r)
        if (grid->Cells(0, r) == QStringLiteral("----------"))
            grid->FocusCell(0, r);
    // In memory the list keeps the dashes as they stand; the 0 appears when the line is written.
    EXPECT_EQ(level1.at(0), "----------");
    ASSERT_TRUE(jobs_->File_Save());
    EXPECT_EQ(linesOf(job_, "0204:1/"), std::vector<std::string>{"0204:1/0"});

    // The wheel scrolls without assigning.
    grid->FocusCell(1, 3);
    const std::string before = level1.at(0);
    // A wheel turn of -240 is two notches of 120 towards the user. It goes to the viewport, the
    // widget that receives wheel events in a scrolling view.
    QWheelEvent wheel(QPointF(20, 40), grid->viewport()->mapToGlobal(QPointF(20, 40)), QPoint(), QPoint(0, -240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &wheel);
    EXPECT_EQ(level1.at(0), before);
    // A letter typed in the grid leaves the next click on an edit mode working.
    QTest::keyClick(grid, Qt::Key_N);
    // The button is clicked with the grid still holding the letter typed before, and the mode has
    // to change on this one click.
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
    // The new function line goes inside the "#101" section, just before the "#000" that closes it:
    // the inner find starts the search for "#000" at that section.
    text.insert(text.find("#000", text.find("#101\r\n")), "258,FOO\r\n");
    {
        // The block ends the life of the QFile, which flushes and closes it before the sample job
        // is opened.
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
    // Printer masks of PLUs 1 to 4 as hexadecimal bytes. With printer t at bit 8 - t, 20 is
    // printer 3, 03 is printers 7 and 8, 2A is printers 3, 5 and 7, and 80 is printer 1.
    const char *kp[] = {"20", "03", "2A", "80"};
    auto plu = [&](int i) {
        std::string l = first;
        // Both strings are 15 characters long, so the field keeps its width. The code then ends in
        // the PLU's number, which the codes helper below reads from the last digit.
        l.replace(l.find("R00000000000010"), 15, "R0000000000000" + std::to_string(i));
        l.replace(l.find("\tK00"), 4, std::string("\tK") + kp[i - 1]);
        return l;
    };
    std::vector<std::string> lines = withPlus(sampleLines(220), "9010:", 4, plu);
    std::erase_if(lines, [](const std::string &l) { return l.rfind("0213:", 0) == 0; });
    // The first key line is there to stay as it is and the second to be changed, so the save can
    // be checked for touching one record alone.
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
    // The row is found by its text, since its place in the grid depends on the other functions of
    // the file.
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
    // 258 is 0x0102; with the low byte first it is written 02 01.
    EXPECT_EQ(linesOf(job_, "0213:2/"), std::vector<std::string>{"0213:2/0201"});

    // The kitchen-printer filter in the record's own bit order, printer t
    // bit 8 - t ("0A" is printers 5 and 7): item t is printer t, item 0
    // ("----------") every PLU.
    w->Job().Sheet.at(1, 1).KeyCode = w->Job().Ranges.PluKeyBase;
    find<QAbstractButton>(w, "FixKeyCh")->click();
    // The handler is called directly with a one-cell rectangle, which selects the key without
    // depending on pixel positions.
    w->KeyImgMsDown(CellRect{18, 11, 18, 11}, Qt::LeftButton);
    find<QListWidget>(w, "KeyTypeList")->setCurrentRow(1);
    // Setting the current row in code is no click, so the click handler is called after it.
    w->KeyTypeListClick();
    ASSERT_TRUE(find<QWidget>(w, "PluPanel")->isVisibleTo(w));
    find<QAbstractButton>(w, "PluListBtn")->click();
    EXPECT_EQ(find<QAbstractButton>(w, "PluListBtn")->text(), QStringLiteral("HARD PLU List"));
    ASSERT_TRUE(find<QWidget>(w, "SetBox")->isEnabled());
    find<QAbstractButton>(w, "SetBox")->click();
    find<QAbstractButton>(w, "KRoundBtn")->click();
    auto *kpCb = find<QComboBox>(w, "KPCb");
    ASSERT_TRUE(kpCb->isEnabled());
    // The item for no filter, eight printers and the last entry for no linked printer make at
    // least ten.
    ASSERT_GT(kpCb->count(), 9);
    auto codes = [&] {
        QStringList out;
        for (int r = 1; r < grid->RowCount(); ++r)
            out << grid->Cells(0, r).right(1);
        return out;
    };
    // Read together with the masks above: item 3 finds PLUs 1 (20) and 3 (2A), item 7 finds PLUs 2
    // (03) and 3 (2A), and item 1 finds PLU 4 (80) alone.
    const std::pair<int, QStringList> printers[] = {
        {0, {"1", "2", "3", "4"}}, {1, {"4"}}, {3, {"1", "3"}}, {5, {"3"}}, {7, {"2", "3"}}, {8, {"2"}}};
    for (const auto &[item, expected] : printers) {
        kpCb->setCurrentIndex(item);
        // QComboBox sends activated() for a choice of the user, not for setCurrentIndex(), so the
        // signal is emitted by hand.
        emit kpCb->activated(item);
        EXPECT_EQ(codes(), expected) << item;
    }
    // "No Linked To KP" (mask 0): nothing matches, one empty row that assigns nothing.
    kpCb->setCurrentIndex(kpCb->count() - 1);
    emit kpCb->activated(kpCb->currentIndex());
    // The heading and the one empty row.
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_TRUE(grid->Cells(0, 1).isEmpty());
    // Cleared so that the check after the next line sees the effect of that one move.
    w->Job().Modified = false;
    grid->FocusCell(0, 1);
    EXPECT_FALSE(w->Job().Modified);
    // Unticked: the whole list again (Kelv).
    find<QAbstractButton>(w, "SetBox")->click();
    EXPECT_EQ(w->GridListMode(), TEditKeyForm::ListMode::Plu);
    // Four PLUs, the heading and the "----------" row, which is missing from a filtered list.
    EXPECT_EQ(grid->RowCount(), 6);
    w->Job().Modified = false;
    w->close();
    QApplication::processEvents();
}

// The group filters read the PLU fields at the model's widths: four digits on
// a large sample ("L0012/", "G0003"), A/B groups of two on the classic one.
TEST_F(KeyAssign, GroupAndCategoryFiltersOfTheLargeAndTheClassicSample)
{
    // One row of the table drives the whole test for one model: how to make two PLUs stand out in
    // the file, and which buttons and boxes should find them again.
    struct Sample {
        int model;
        const char *record;
        const char *from;
        const char *to;   // PLUs 2 and 4
        const char *radio;
        const char *combo;
        int item;
        const char *other;   // the category (large) or group B (classic) filter of PLUs 2 and 4
        const char *otherCombo;
        int otherItem;
        // Column 0 means that no position is given and the test picks a key of the sheet itself.
        int keyCol, keyRow;
    };
    // The items match the fields written into the file: 12 for "L0012" and "L12", 3 for "G0003"
    // and "/03". The first filter reads one half and the second filter the other.
    const Sample samples[] = {
        {220, "9010:", "\tL0000/\tG0000", "\tL0012/\tG0003", "GRoundBtn", "GroupCb", 12, "CRoundBtn",
         "CategoryCb", 3, 18, 11},
        {101, "9001:", "\tL00/00", "\tL12/03", "GARoundBtn", "GroupACb", 12, "GBRoundBtn", "GroupBCb", 3, 0, 0},
    };
    for (const Sample &t : samples) {
        SCOPED_TRACE(t.model);
        useSample(t.model);
        std::vector<std::string> lines;
        int plu = 0;
        for (std::string l : sampleLines(t.model)) {
            // The counter goes up once for each PLU line, since && skips the right side on other
            // lines, and the second comparison sees the value already raised. After the loop it
            // holds the number of PLUs.
            if (l.rfind(t.record, 0) == 0 && (++plu == 2 || plu == 4)) {
                const std::size_t at = l.find(t.from);
                // A pattern missing from the sample stops the test, as the filters would otherwise
                // be tested on unchanged PLUs.
                ASSERT_NE(at, std::string::npos) << l;
                l.replace(at, std::strlen(t.from), t.to);
            }
            lines.push_back(l);
        }
        job_ = openSampleJob(t.model, lines);
        TEditKeyForm *w = openEntry("AEdit_FlatKey");
        ASSERT_NE(w, nullptr);
        w->SetEditMode(0);
        if (t.keyCol) {
            // A PLU key chosen through the key kind list, unfixed.
            find<QAbstractButton>(w, "FixKeyCh")->click();
            w->KeyImgMsDown(CellRect{t.keyCol, t.keyRow, t.keyCol, t.keyRow}, Qt::LeftButton);
            find<QListWidget>(w, "KeyTypeList")->setCurrentRow(1);
            w->KeyTypeListClick();
        } else {
            // The last key of the sheet made a PLU key.
            keyboard::Cell key;
            // Here both loops end at the first hit, so this is the leftmost position of the lowest
            // row that has one.
            for (int r = w->Job().Sheet.rows(); r >= 1 && !key.col; --r)
                for (int c = 1; c <= w->Job().Sheet.cols() && !key.col; ++c)
                    if (w->Job().Sheet.at(c, r).Shape != keyboard::ksOutside)
                        key = {c, r};
            ASSERT_GT(key.col, 0);
            w->Job().Sheet.at(key.col, key.row).KeyCode = w->Job().Ranges.PluKeyBase;
            click(w, key.col, key.row);
        }
        ASSERT_TRUE(find<QWidget>(w, "PluPanel")->isVisibleTo(w));
        find<QAbstractButton>(w, "PluListBtn")->click();
        ASSERT_EQ(w->GridListMode(), TEditKeyForm::ListMode::Plu);
        auto *grid = find<controls::TStringGridEx>(w, "KeyNameGrid");
        auto names = [&] {
            QStringList out;
            for (int r = 1; r < grid->RowCount(); ++r)
                out << grid->Cells(1, r).trimmed();   // classic names are blank-padded
            return out;
        };
        // Makes one filter choice as a user would: first the radio button, then the item, with
        // activated() emitted because setCurrentIndex() does not send it.
        auto choose = [&](const char *radio, const char *combo, int item) {
            find<QAbstractButton>(w, radio)->click();
            auto *cb = find<QComboBox>(w, combo);
            ASSERT_GT(cb->count(), item);
            cb->setCurrentIndex(item);
            emit cb->activated(item);
        };
        find<QAbstractButton>(w, "SetBox")->click();
        choose(t.radio, t.combo, t.item);
        EXPECT_EQ(names(), (QStringList{"PLU 2", "PLU 4"}));
        choose(t.radio, t.combo, 0);   // "----------": the PLUs of no group
        // Item 0 means "in no group" here, unlike the printer filter, where it lets all PLUs
        // through. PLUs 2 and 4 were given a group and drop out, which leaves two fewer than the
        // file holds.
        EXPECT_EQ(names().size(), plu - 2);
        choose(t.other, t.otherCombo, t.otherItem);
        // The first filter still stands at "no group", which PLUs 2 and 4 don't meet. Finding them
        // shows that choosing the other radio button replaces the first filter and doesn't add to
        // it.
        EXPECT_EQ(names(), (QStringList{"PLU 2", "PLU 4"}));
        w->Job().Modified = false;
        w->close();
        QApplication::processEvents();
    }
}

TEST_F(KeyAssign, OpenAndSaveAsLayoutFiles)
{
    TEditKeyForm *w = openClassic("AEdit_FlatKey");
    ASSERT_NE(w, nullptr);
    w->SetEditMode(1);
    // Requests and answers left from the opening are dropped, so the last request read below
    // belongs to this test.
    DialogService::clearScript();
    // A refused file (no key top stored) changes nothing: not the cells, not
    // the key tops, not the print boxes, and nothing is marked for the save.
    auto boxes = [w] {
        // The three boxes as a string of 0 and 1, such as "101", so one comparison covers them
        // all.
        std::string b;
        for (const char *name : {"PrSyChBx", "ChkBxUp", "ChkBxLow"})
            b += find<QCheckBox>(w, name)->isChecked() ? '1' : '0';
        return b;
    };
    // The layout as text covers cells and key tops at once and serves as the picture of the state
    // before.
    const std::string before = w->Job().KeyLayoutText({}, 101);
    const std::string boxesBefore = boxes();
    // Each of these holds at least one well-formed key position before the point where it fails. A
    // reader that applied lines as it went would leave those keys changed behind it.
    const char *refused[] = {
        "MODEL:101\r\nX1Y1T10N5\r\n",
        "MODEL:101\r\nS011\r\nX18Y10T10N7\r\n",
        // cut in its first key-top line
        "MODEL:101\r\nS100\r\nX2Y3T10N7\r\nX4Y4T21N9\r\nD7,1:5,A,B,C,Ari",
    };
    for (const char *bytes : refused) {
        SCOPED_TRACE(bytes);
        const QString bad = path(QStringLiteral("bad.klf"));
        {
            // Truncate matters, since the same file is written again for each case and a longer
            // one would leave its tail.
            QFile f(bad);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        // The queued name answers the file dialog that the button is about to open.
        DialogService::queueFileName(bad);
        QTest::mouseClick(find<QAbstractButton>(w, "OpnBtn"), Qt::LeftButton);
        // Without a request there would be no last one to read the message from.
        ASSERT_FALSE(DialogService::requests().empty());
        EXPECT_EQ(DialogService::requests().back().text, QStringLiteral("This key layout file is Error."));
        EXPECT_FALSE(w->Job().Modified);
        EXPECT_EQ(w->Job().KeyLayoutText({}, 101), before);
        EXPECT_EQ(boxes(), boxesBefore);
    }
    // A good one: applied, marked for the save.
    const QString good = path(QStringLiteral("good.klf"));
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The model number in the file is not the job's own 101 and the file is still taken. In
        // the D line the 5 is the length of the text "A,B,C", which may therefore hold commas
        // itself.
        f.write("MODEL:999\r\nS1\r\nX2Y3T10N7\r\nD7,1:5,A,B,C,Arial,6,1,1,0,0,1,0,16777215\r\nZ0\r\n");
    }
    DialogService::queueFileName(good);
    w->OpnBtnClick();
    EXPECT_TRUE(w->Job().Modified);
    EXPECT_TRUE(w->Job().KeysModified);
    EXPECT_EQ(w->Job().Sheet.at(2, 3).KeyCode, 7);
    // Save As writes the layout where asked; the folders are remembered.
    const QString out = path(QStringLiteral("out/copy.klf"));
    // The target folder doesn't exist yet and is made before the save is asked to write into it.
    QDir().mkpath(path(QStringLiteral("out")));
    DialogService::queueFileName(out);
    w->SavBtnClick();
    const std::string saved = readFile(out);
    EXPECT_NE(saved.find("X2Y3T10N7\r\n"), std::string::npos);
    // The line comes back exactly as it was read, commas in the text included.
    EXPECT_NE(saved.find("D7,1:5,A,B,C,Arial,6,1,1,0,0,1,0,16777215\r\n"), std::string::npos);
    // Opening and saving remember their folders apart, each ending in a slash; the two files lie
    // in different folders so that a mix-up shows.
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
    // Codes by position: (4, 4) is 6, (4, 5) is 7, (5, 4) is 8 and (5, 5) is 9, so each key of the
    // block has key tops of its own.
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
    // A drag that ends where it began selects one cell. It comes after the records are filled, as
    // the boxes show what the key holds when it is selected.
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
    // Each line reads key code, line number, text length, text, font and size. An empty text gives
    // "0,," and the two changed sizes, 10 and 2, must both be in the file.
    for (const char *d : {"D5,1:2,T1,Arial,6,", "D5,2:2,T2,Arial,6,", "D5,3:0,,Arial,10,", "D5,4:0,,Arial,2,"})
        EXPECT_NE(saved.find(d), std::string::npos) << d << saved.substr(saved.find("\r\nD5,"), 300);
    // 50 shows 42; letters are dropped.
    auto *size1 = find<QLineEdit>(w, "Size1");
    // The old number is selected first, so the typing replaces it and is not added to it.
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
    // The point lies far below the box, in the box's own coordinates, and the event is sent to
    // Line2: during a drag Qt keeps sending moves to the widget that took the press.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 200), QPointF(line2->mapToGlobal(QPoint(5, 200))), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(line2, &move);
    QTest::mouseRelease(line2, Qt::LeftButton, {}, QPoint(5, 200));
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(w->LineSelected(k), k >= 2) << k;
    // The range from the drag is cleared, so that the keyboard selection is judged alone.
    w->LineSelDel(true);
    clickLine(w, 3);
    QTest::keyClick(line3, Qt::Key_Down, Qt::ShiftModifier);
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(w->LineSelected(k), k == 3 || k == 4) << k;
    // Extending the selection moves the active line along with it.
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
    // The colour cells are 16 pixels wide and high, and adding 8 hits the middle of one. The left
    // button sets the text colour and the right one the background.
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(16 * 1 + 8, 16 * 2 + 8));   // red text
    QTest::mouseClick(grid, Qt::RightButton, {}, QPoint(16 * 3 + 8, 16 * 2 + 8));  // yellow band
    for (int k = 1; k <= 7; ++k) {
        const bool coloured = k == 1 || k == 3 || k == 5;
        // Red is in the low byte, so yellow is 0x00FFFF. The lines neither selected nor active
        // keep their white 0xFFFFFF.
        EXPECT_EQ(kb.ClassicImages.at(5, k, 0)->BackColor, coloured ? 0x00FFFFu : 0xFFFFFFu) << k;
    }
    EXPECT_EQ(kb.ClassicImages.at(5, 1, 0)->Color, 0x0000FFu);

    // A 2 x 2 block: font, background and alignment reach every key; texts do not.
    drag(w, at(w, 4, 4), at(w, 5, 5));
    ASSERT_EQ(w->SelRect(), (CellRect{4, 4, 5, 5}));
    // Selecting several keys selects all seven lines, which is why the commands below reach each
    // line without a click on one.
    for (int k = 1; k <= 7; ++k)
        EXPECT_TRUE(w->LineSelected(k));
    EXPECT_FALSE(find<QWidget>(w, "PreImg")->isVisibleTo(w));
    QFont times(QStringLiteral("Liberation Serif"));
    times.setBold(true);
    // The font dialog is answered with the family of this machine; the records must then hold the
    // layout file's name for it, Times New Roman.
    DialogService::queueFont(times);
    w->FntBtnClick();
    DialogService::queueColor(QColor(0, 0, 255));
    w->BGcBtnClick();
    find<QAbstractButton>(w, "RgtBtn")->click();
    // Typing with several keys selected must not change a text, or four different keys would end
    // up with the same one.
    QTest::keyClicks(find<QLineEdit>(w, "Line1"), QStringLiteral("X"));
    for (int code : {6, 7, 8, 9})
        for (int k = 1; k <= 7; ++k) {
            const keyboard::TKeyImgDat1 &l = *kb.ClassicImages.at(code, k, 0);
            EXPECT_EQ(l.FontName, "Times New Roman") << code << "/" << k;
            EXPECT_EQ(l.Style, keyboard::fsBold);
            // Pure blue in Qt's order becomes 0xFF0000 here, since blue is the high byte.
            EXPECT_EQ(l.BackColor, 0xFF0000u);
            EXPECT_EQ(l.Alignment, keyboard::KeyAlignment::Right);
            EXPECT_EQ(l.Text, k <= 2 ? "T" + std::to_string(k) : std::string());
        }
    // Key 5 lies outside the block and shows that the commands stop at the selection.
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
    // A visible mark is set, so the expected text can be read and does not depend on the settings.
    orvik::jobState().DoubleWidthChar = '_';
    w->SetEditMode(1);
    drag(w, at(w, 2, 2), at(w, 2, 2));
    ASSERT_TRUE(find<QWidget>(w, "DbBtn")->isEnabled());
    auto *line2 = find<QLineEdit>(w, "Line2");
    clickLine(w, 2);
    // The button works on the text selected in the active line box, so the line is clicked first
    // and its text selected after that.
    line2->selectAll();
    find<QAbstractButton>(w, "DbBtn")->click();
    // The mark follows each character but not the blank: A, B and C get one, and the space between
    // them stays single.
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
    // Gives the 47 character keys a line each with the same character, so one changed key stands
    // out among the others.
    for (int n = 1; n <= 47; ++n)
        chars.push_back("0210:" + std::to_string(n) + "/41");
    TEditKeyForm *w = openClassic("AEdit_FlatKey", chars);
    ASSERT_NE(w, nullptr);
    keyboard::KeyboardJob &kb = w->Job();
    ASSERT_EQ(kb.Sheet.at(12, 7).symbol(3), 0x41);
    // With the table file gone, its existence after the save proves that the save wrote it.
    QFile::remove(QString::fromStdString(orvik::jobState().EcmPath));
    w->SetEditMode(2);
    click(w, 12, 7);
    auto *grid = find<controls::TStrColGrid>(w, "DataGrid");
    // The row number in this grid is the character code itself, so the row for 'A' is 0x41.
    EXPECT_EQ(grid->Row(), 0x41);
    EXPECT_EQ(w->CharRow(), 0x41);
    kb.Modified = false;
    // A grey row takes no character.
    grid->FocusCell(1, 0x1F);
    // 0x1F is a control code, below the first printable character, and the key keeps what it had.
    EXPECT_EQ(kb.Sheet.at(12, 7).symbol(3), 0x41);
    EXPECT_FALSE(kb.Modified);
    grid->FocusCell(1, 0x5A);
    EXPECT_EQ(kb.Sheet.at(12, 7).symbol(3), 0x5A);
    EXPECT_EQ(find<QLineEdit>(w, "ChrAscEdit")->text(), QStringLiteral("Z"));
    EXPECT_TRUE(kb.Modified);
    ASSERT_TRUE(jobs_->File_Save());
    const auto lines = linesOf(job_, "0210:");
    ASSERT_EQ(lines.size(), 47u);
    // The key at (12, 7) belongs to the first of the 47 lines; the loop after this makes sure the
    // others are written back as they were.
    EXPECT_EQ(lines[0], "0210:1/5A");
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], "0210:" + std::to_string(i + 1) + "/41");
    // The save must not add lines of a second kind that the job did not have.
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
    // A fresh object loaded from the disk shows what was saved, not what the editor still holds in
    // memory.
    keyboard::SymbolData back;
    back.load(orvik::jobState().EcmPath, orvik::jobState().EcrCharTable, kb.family());
    EXPECT_EQ(back.text(0x41), "AB");
    auto *font = find<QComboBox>(w, "CharFontCb");
    font->setEditText(QStringLiteral("Courier New"));
    // setEditText() sends no textActivated(), so the signal that a user's Enter would send is
    // emitted here.
    emit font->textActivated(font->currentText());
    EXPECT_EQ(grid->Cells(3, 0x41), QStringLiteral("Courier New"));
    ASSERT_TRUE(jobs_->File_Save());
    back.load(orvik::jobState().EcmPath, orvik::jobState().EcrCharTable, kb.family());
    EXPECT_EQ(back.font(0x41), "Courier New");
    w->close();
    QApplication::processEvents();
}

namespace {

// Types text at the end of a line box as the keyboard does, one key event a
// character (also for characters beyond Latin-1).
void typeAtEnd(QLineEdit *box, const QString &text)
{
    // The click gives the box the focus as a user would; the End key then puts the cursor behind
    // the last character, wherever the click fell.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
    QTest::keyClick(box, Qt::Key_End);
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The text the character grid draws in a cell.
QString gridShows(controls::TStrColGrid *grid, int col, int row)
{
    // Repeats the steps of drawing a cell: caption and cell text are combined, then the cell's own
    // hook, if there is one, may replace the result. The parameter can be null, which leaves the
    // plain text.
    const controls::TSCGCellParam *param = grid->GetCellParam(col, row, false);
    QString text = controls::TStrColGrid::CombineCaption(param, grid->Cells(col, row));
    bool reset = true;
    if (param && param->OnOutCellText)
        param->OnOutCellText(grid, QRect(), col, row, param->Caption, text, reset);
    return text;
}

} // namespace

// In the Symbol and Wingdings fonts the boxes show the font's stand-ins; an
// edit stores the bytes they stand for, the characters not edited unchanged.
TEST_F(KeyAssign, SymbolFontTextsKeepTheirBytesWhenEdited)
{
    // Each case goes from the stored bytes to the text shown, adds typed characters and ends at
    // the bytes stored after it.
    struct Case {
        const char *font;
        std::string bytes;
        QString shown, typed;
        std::string stored;
    };
    const Case cases[] = {
        {"Symbol", "abc", QStringLiteral(u"αβχ"), QStringLiteral("d"), "abcd"},
        {"Symbol", "A\xAC", QStringLiteral(u"Α←"), QStringLiteral(u"δ→"), "A\xAC" "d\xAE"},
        {"Symbol", "\xE9z", QStringLiteral(u"éζ"), QStringLiteral("1"), "\xE9z1"},
        {"Wingdings", "\xF1x", QStringLiteral(u"⇧x"), QStringLiteral(u"⇩"), "\xF1x\xF2"},
        {"Wingdings", "\xF2\xE9", QStringLiteral(u"⇩é"), QStringLiteral("a"), "\xF2\xE9" "a"},
        {"Arial", "ab", QStringLiteral("ab"), QStringLiteral(u"é"), "ab\xE9"},
    };
    TEditKeyForm *w = openClassic("AEdit_StrokeKey");
    ASSERT_NE(w, nullptr);
    keyboard::KeyboardJob &kb = w->Job();
    kb.Sheet.at(4, 4).KeyCode = 3;
    w->SetEditMode(1);
    auto *line4 = find<QLineEdit>(w, "Line4");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.font + (" " + c.bytes));
        keyboard::TKeyImgDat1 &l = *kb.ClassicImages.at(3, 4, 0);
        l.Text = c.bytes;
        l.FontName = c.font;
        // The record was changed behind the window's back, so another key is selected first;
        // coming back to (4, 4) fills the boxes from the new values.
        drag(w, at(w, 5, 5), at(w, 5, 5));
        drag(w, at(w, 4, 4), at(w, 4, 4));
        ASSERT_EQ(w->SelRect(), (CellRect{4, 4, 4, 4}));
        EXPECT_EQ(line4->text(), c.shown);
        typeAtEnd(line4, c.typed);
        EXPECT_EQ(l.Text, c.stored);
        // The box must equal the stored bytes run through the sheet's own translation, so box and
        // sheet can't drift apart.
        EXPECT_EQ(line4->text(), keyboard::SheetText(c.font, c.stored));
    }
    // The layout file holds the bytes (each block of the key: code 3 is no PLU key).
    const QString layout = QString::fromStdString(kb.LayoutPathOf(job_.toStdString()));
    kb.ClassicImages.at(3, 4, 0)->Text = "abc";
    kb.ClassicImages.at(3, 4, 0)->FontName = "Symbol";
    drag(w, at(w, 5, 5), at(w, 5, 5));
    drag(w, at(w, 4, 4), at(w, 4, 4));
    typeAtEnd(line4, QStringLiteral("d"));
    // Closing a changed job asks whether to save, and the queued Yes answers it, so the close
    // itself writes the layout file.
    DialogService::queueButton(QMessageBox::Yes);
    w->close();
    QApplication::processEvents();
    const std::string saved = readFile(layout);
    std::size_t blocks = 0;
    for (std::size_t at = saved.find("\r\nD3,4:"); at != std::string::npos; at = saved.find("\r\nD3,4:", at + 1)) {
        EXPECT_EQ(saved.substr(at + 2, 19), "D3,4:4,abcd,Symbol,");
        ++blocks;
    }
    // If no block were found the loop would check nothing, so at least one is required.
    EXPECT_GE(blocks, 1u);
}

// A font chosen for a key top is stored under the face name the layout
// files know: the stand-ins of this machine give back their own names; a
// line whose shown family comes back unchanged keeps its name.
TEST_F(KeyAssign, KeyTopFontsAreStoredUnderTheFaceNamesOfTheLayoutFile)
{
    // The name the line has before, the family picked in the dialog, and the name that has to be
    // stored.
    struct Case {
        const char *before;
        QString chosen;
        std::string stored;
    };
    // DejaVu Sans appears with three results: on a Symbol or Wingdings line it is the family
    // already shown, so the name stays, while on an Arial line it is a real change and is stored
    // as picked.
    const Case cases[] = {
        {"Times New Roman", QStringLiteral("Liberation Sans"), "Arial"},
        {"Arial", QStringLiteral("Liberation Serif"), "Times New Roman"},
        {"Arial", QStringLiteral("IPAGothic"), std::string(keyboard::kGothicFontName)},
        {"Symbol", QStringLiteral("DejaVu Sans"), "Symbol"},
        {"Wingdings", QStringLiteral("DejaVu Sans"), "Wingdings"},
        {"Arial", QStringLiteral("DejaVu Sans"), "DejaVu Sans"},
        {"Arial", QStringLiteral("Courier 10 Pitch"), "Courier 10 Pitch"},
        {"Courier New", QStringLiteral("Courier New"), "Courier New"},   // the family the line shows
    };
    TEditKeyForm *w = openClassic("AEdit_FlatKey");
    ASSERT_NE(w, nullptr);
    keyboard::KeyboardJob &kb = w->Job();
    kb.Sheet.at(2, 2).KeyCode = 5;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before + (" " + c.chosen.toStdString()));
        keyboard::TKeyImgDat1 &l = *kb.ClassicImages.at(5, 2, 0);
        l.FontName = c.before;
        kb.ClassicImages.at(5, 3, 0)->FontName = "Wingdings";
        // Another key is selected in between, so the return to (2, 2) reads the font name just
        // set.
        drag(w, at(w, 3, 3), at(w, 3, 3));
        drag(w, at(w, 2, 2), at(w, 2, 2));
        clickLine(w, 2);
        DialogService::queueFont(QFont(c.chosen));
        QTest::mouseClick(find<QAbstractButton>(w, "FntBtn"), Qt::LeftButton);
        EXPECT_EQ(l.FontName, c.stored);
        EXPECT_EQ(kb.ClassicImages.at(5, 3, 0)->FontName, "Wingdings");   // a line not chosen
    }
    w->Job().Modified = false;
    w->close();
    QApplication::processEvents();
}

// A key-top line box holds 16 bytes of the code page: a double-byte
// character that would not fit whole is not taken.
TEST_F(KeyAssign, KeyTopLineBoxesHoldSixteenBytes)
{
    TEditKeyForm *w = openClassic("AEdit_FlatKey");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(common::SetCodePage(QStringLiteral("SHIFT_JIS")));
    // The destructor puts the code page back even when an ASSERT leaves the test early, so later
    // tests don't run under the Japanese one.
    struct Restore {
        ~Restore() { common::SetCodePage(QStringLiteral("windows-1252")); }
    } restore;
    keyboard::KeyboardJob &kb = w->Job();
    kb.Sheet.at(2, 2).KeyCode = 5;
    kb.ClassicImages.at(5, 3, 0)->Text.clear();
    w->SetEditMode(1);
    drag(w, at(w, 2, 2), at(w, 2, 2));
    auto *line3 = find<QLineEdit>(w, "Line3");
    // One byte for "A" and two for each of the eight characters would make 17. Seven fit and give
    // 15 bytes; the eighth would need bytes 16 and 17 and is left out whole.
    typeAtEnd(line3, QStringLiteral(u"A漢漢漢漢漢漢漢漢"));
    std::string want = "A";
    // 8A BF is the character in Shift-JIS.
    for (int i = 0; i < 7; ++i)
        want += "\x8A\xBF";
    EXPECT_EQ(kb.ClassicImages.at(5, 3, 0)->Text, want);
    EXPECT_EQ(line3->text(), QStringLiteral(u"A漢漢漢漢漢漢漢"));
    // One byte is still free after the refused character, and a single-byte letter takes it, which
    // makes 16.
    typeAtEnd(line3, QStringLiteral("B"));
    EXPECT_EQ(kb.ClassicImages.at(5, 3, 0)->Text, want + "B");
    kb.Modified = false;
    w->close();
    QApplication::processEvents();
}

// The character grid's Symbol column and the "Character Symbol" box show the
// same text (the font's stand-ins, as the sheet draws them); a symbol typed in
// the box keeps the bytes of the characters it did not touch.
TEST_F(KeyAssign, CharacterSymbolsShowAndStoreAsTheSheetDrawsThem)
{
    struct Case {
        int row;
        const char *font;
        QString shown, typed;
        std::string stored;
    };
    // The stored bytes keep their blanks, so the typed character comes after the trailing one: "
    // \xAC " and "a" give " \xAC a". The last case shows that é is stored as E9 next to an arrow
    // that keeps its byte.
    const Case cases[] = {
        {0x01, "Symbol", QStringLiteral(u" ← "), QStringLiteral("a"), " \xAC a"},
        {0x3B, "Symbol", QStringLiteral(u" φ "), QStringLiteral(u"γ"), " f g"},
        {0x03, "Wingdings", QStringLiteral(u"⇧ "), QStringLiteral(u"x⇩"), "\xF1 x\xF2"},
        {0x07, "Symbol", QStringLiteral(u" → "), QStringLiteral(u"é"), " \xAE \xE9"},
    };
    TEditKeyForm *w = openClassic("AEdit_FlatKey");
    ASSERT_NE(w, nullptr);
    keyboard::KeyboardJob &kb = w->Job();
    w->SetEditMode(2);
    auto *grid = find<controls::TStrColGrid>(w, "DataGrid");
    auto *symbol = find<QLineEdit>(w, "ChrSymEdit");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        // The expected texts hold for this font, so a table with another font in the row stops the
        // test.
        ASSERT_EQ(kb.Symbols.font(c.row), c.font);
        grid->FocusCell(1, c.row);
        EXPECT_EQ(symbol->text(), c.shown);
        EXPECT_EQ(gridShows(grid, 2, c.row), c.shown);
        // A screen reader hears the symbol as it is drawn, not the font's bytes.
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
        ASSERT_TRUE(table && table->tableInterface());
        // The accessible table counts from the first data row, so the heading rows are taken off
        // the grid's row number.
        QAccessibleInterface *cell = table->tableInterface()->cellAt(c.row - grid->Model()->HeaderRows(), 2);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name), c.shown.trimmed());
        typeAtEnd(symbol, c.typed);
        EXPECT_EQ(kb.Symbols.text(c.row), c.stored);
        EXPECT_EQ(gridShows(grid, 2, c.row), symbol->text());
    }
    kb.Modified = false;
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
    // The job has no 0210 lines, so the key has no record to take the character, and the move
    // leaves the job unmarked.
    EXPECT_NE(kb.Sheet.at(12, 7).symbol(3), 0x5A);
    EXPECT_FALSE(kb.Modified);
    // Marked by hand, so that the save has a reason to write and could add character lines if it
    // wanted to.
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
    // Writes both parameter files of the model under the same base name; each file closes at the
    // end of its pass, before the job is opened.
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
    // A key's code comes from two lines with the same number. 0217 holds 1F and its companion 0215
    // holds FF: the code is 31. With 01 and 0A it is 256 + 10 = 266, and with 02 and 05 it is 2 *
    // 256 + 5 = 517.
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
    // Focusing the row that already has the focus is no move and would assign nothing, so the
    // focus is first put on a different row.
    if (grid->Row() == xyz)
        grid->FocusCell(0, xyz == 1 ? 2 : 1);
    grid->FocusCell(0, xyz);
    EXPECT_EQ(sheet.at(12, 12).KeyCode, 31);
    ASSERT_TRUE(jobs_->File_Save());
    // The second key goes from 00 to 1F, which is 31, and the three others are written back
    // unchanged.
    EXPECT_EQ(linesOf(job_, "0217:"), (std::vector<std::string>{"0217:1/1F", "0217:2/1F", "0217:3/01", "0217:4/02"}));
    // A code below 256 needs no companion value, so the second key's line stays at FF.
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
    // The sample's own key lines are removed, so the two added below are the whole set and their
    // numbers are known.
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
        // The file gives one position, (18, 11), with code 258 and a matching key top. Its model
        // number differs from the job's 220 and doesn't keep it from being opened.
        f.write("MODEL:250\r\nS0\r\nX18Y11T10N258\r\nD258,1:3,FOO,Arial,6,0,0,0,0,1,0,16777215\r\nZ0\r\n");
    }
    DialogService::queueFileName(file);
    w->OpnBtnClick();
    EXPECT_EQ(w->Job().Sheet.at(18, 11).KeyCode, 258);
    // Loading a layout has to mark the keys as changed, just as an assignment from the grid does,
    // or the save would not rewrite the key records.
    EXPECT_TRUE(w->Job().KeysModified);
    ASSERT_TRUE(jobs_->File_Save());
    EXPECT_EQ(linesOf(job_, "0213:1/"), std::vector<std::string>{"0213:1/3412"});
    // The position named in the file is that of the second record, which goes from FFFF to 258
    // with the low byte first. The first record is not named and stays 3412.
    EXPECT_EQ(linesOf(job_, "0213:2/"), std::vector<std::string>{"0213:2/0201"});
    w->close();
    QApplication::processEvents();
}
