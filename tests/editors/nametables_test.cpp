// The name and message tables on copies of the sample models.
#include "editorsfixture.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/codepage.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/stringgridex.h"
#include "editors/tables/nameform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QToolButton>

#include <map>

using common::ui::DialogService;
using editors::TEditNameForm;
using namespace edtest;

namespace {

// The tests share one course: withLines or useSampleWith prepares a sample, openSampleJob opens
// it, openTable brings up a table window, select, type and click edit it, and linesOf compares the
// job's lines after File_Save. The helpers that take a window use it unchecked, which is why a
// test asserts the openTable result before it goes on.
class NameTableTest : public EditorsFixture {
protected:
    // Sample lines with every line of the code replaced by lines, put where
    // the code's block stood (or at the end).
    static std::vector<std::string> withLines(int model, const std::string& prefix, const std::vector<std::string>& lines)
    {
        std::vector<std::string> out;
        bool placed = false;
        for (const std::string& l : sampleLines(model)) {
            // A match at position 0 is a starts-with test, so the same text further along a line
            // does not count.
            if (l.rfind(prefix, 0) == 0) {
                // The replacement goes in once, at the first matching line; later matching lines
                // are just dropped, so a scattered block ends up in one place. With an empty list
                // the code disappears from the job.
                if (!placed)
                    out.insert(out.end(), lines.begin(), lines.end());
                placed = true;
                continue;
            }
            out.push_back(l);
        }
        if (!placed)
            out.insert(out.end(), lines.begin(), lines.end());
        return out;
    }
    // The sample's parameter file with lines starting with a key replaced
    // (an empty value removes the parameter).
    void useSampleWith(int model, std::map<std::string, std::string> lines)
    {
        useSample(model, [lines](std::string& l) {
            // Keys are tried in sorted order and a line already replaced is still tested against
            // the later ones, so a replacement must not begin with a later key. A removed
            // parameter leaves a line holding just ";", because the callback can change a line's
            // text but not take the line out.
            for (const auto& [key, value] : lines)
                if (l.rfind(key, 0) == 0)
                    l = value.empty() ? ";" : value;
        });
    }
    // The cast gives null when the window opened is of another type, and the caller's assertion
    // then stops the test.
    TEditNameForm* openTable(const char* templ) { return qobject_cast<TEditNameForm*>(open(QString::fromLatin1(templ))); }
    controls::TStringGridEx* grid(TEditNameForm* w) { return child<controls::TStringGridEx>(w, "DataGrid"); }
    controls::TEcrNameEdit* nameEdt(TEditNameForm* w) { return child<controls::TEcrNameEdit>(w, "NameEdt"); }
    std::vector<std::string> column(TEditNameForm* w, int col)
    {
        std::vector<std::string> out;
        // Row 0 holds the headings, so a table without records has a RowCount of 1 and gives an
        // empty vector.
        for (int r = 1; r < grid(w)->RowCount(); ++r)
            out.push_back(grid(w)->CellBytes(col, r));
        return out;
    }
    // Selects a cell as a click does.
    void select(TEditNameForm* w, int col, int row)
    {
        // The cell has to be current before OnClick runs, as the handler is called directly and no
        // mouse event carries a position.
        grid(w)->FocusCell(col, row);
        grid(w)->OnClick();
    }
    // Replaces the edit's text by typing.
    void type(controls::TEcrNameEdit* e, const QString& keys, bool replace = true)
    {
        e->setFocus();
        // With the text selected, the first key replaces it; otherwise the caret goes to the end
        // without a selection and the keys append. The keys arrive one by one, so the edit's
        // checks run per character as for a user.
        if (replace)
            e->selectAll();
        else
            e->end(false);
        QTest::keyClicks(e, keys);
    }
    void click(TEditNameForm* w, const char* button) { child<QToolButton>(w, button)->click(); }
};

TEST_F(NameTableTest, ScatteredLinesAreReadAndAlignedToTheRecordBytes)
{
    // This parameter line goes with the 12-byte texts expected below. Tests that keep the sample's
    // own line for this code expect 16 bytes instead.
    useSampleWith(101, {{"#0405,", "#0405,2080,0,12,2,N12_12:"}});
    std::vector<std::string> lines = withLines(101, "0405:", {});
    // One record stands near the top and the other at the very end, so the table is right only if
    // the whole job is searched for the code.
    lines.insert(lines.begin() + 3, "0405:1/AB");
    lines.push_back("0405:2/CD");
    const QString job = openSampleJob(101, lines);
    TEditNameForm* w = openTable("AEdit_SuppMess");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Supplementary Message"));
    EXPECT_EQ(column(w, 0), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"AB", "CD"}));
    // Reading alone must not mark the table as changed, or closing an untouched window would ask
    // about saving.
    EXPECT_FALSE(w->Modified());
    EXPECT_EQ(nameEdt(w)->MaxLength(), 12);

    // AB leaves 10 of the 12 bytes free: 5 blanks on either side when centred, 10 in front when
    // right-aligned, 10 behind when left-aligned. The cases run on the same row one after another,
    // so blanks from the previous alignment must be taken off first. Left comes last because the
    // list check after the loop expects that form.
    struct Case {
        const char* button;
        std::string saved;
        int alignment;
    } cases[] = {
        {"CenBtn", "0405:1/     AB     ", 2},
        {"RgtBtn", "0405:1/          AB", 3},
        {"LefBtn", "0405:1/AB          ", 1},
    };
    for (const Case& c : cases) {
        select(w, 1, 1);
        click(w, c.button);
        EXPECT_EQ(w->RowAlignment(1), c.alignment) << c.button;
        jobs_->File_Save();
        // Record 2 was not edited and keeps its unpadded text; padding applies to the row that was
        // changed.
        EXPECT_EQ(linesOf(job, "0405:"), (std::vector<std::string>{c.saved, "0405:2/CD"})) << c.button;
    }
    // The alignment lives only in the window; the list names the messages as
    // the saved lines do.
    EXPECT_EQ(linesOf(job, "0405:").size(), 2u);
    const orvik::NamedList& list = orvik::jobTables().Lists.SuppMessList;
    EXPECT_EQ(list.items, (std::vector<std::string>{"----------", "AB          ", "CD"}));
}

TEST_F(NameTableTest, RowsAreWrittenUnderTheNumbersTheyWereReadWith)
{
    const QString job = openSampleJob(101, withLines(101, "0405:", {"0405:1/ONE", "0405:2/TWO", "0405:5/FIVE"}));
    TEditNameForm* w = openTable("AEdit_SuppMess");
    ASSERT_NE(w, nullptr);
    // The numbers have two digits here, and one digit in the test that replaces the parameter
    // line. The gap between 2 and 5 shows that numbers come from the lines and not from the row
    // position.
    EXPECT_EQ(column(w, 0), (std::vector<std::string>{"01", "02", "05"}));
    // Sorted by the text first: the numbers travel with their rows.
    grid(w)->SortByColumn(1, true);
    // The sort was made on the grid directly, so the edit is loaded again for the row now under
    // the cursor.
    w->SetDataEdt(w->CurRow());
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"FIVE", "ONE", "TWO"}));
    select(w, 1, 1);
    EXPECT_EQ(nameEdt(w)->Bytes(), "FIVE");
    type(nameEdt(w), QStringLiteral("X"), false);
    jobs_->File_Save();
    // Row 1 held record 5 after the sort, so the typed X must land in 0405:5, and the lines still
    // go out in number order. FIVEX has 5 bytes and gets 11 blanks to reach 16.
    EXPECT_EQ(linesOf(job, "0405:"), (std::vector<std::string>{"0405:1/ONE", "0405:2/TWO", "0405:5/FIVEX" + std::string(11, ' ')}));
}

TEST_F(NameTableTest, DoubleWidthMarksFollowEveryCharacterButBlanks)
{
    useSampleWith(101, {{"#0405,", "#0405,2080,0,12,2,N12_12:"}});
    const QString job = openSampleJob(101, withLines(101, "0405:", {"0405:1/AB C", "0405:2/CD"}));
    orvik::CharMaps& chars = orvik::jobTables().Chars;
    // Table entry 95 is what the saved line shows as byte 7F, that is 95 + 32. Both fields are set
    // after the job is opened and before the window is, so the window works with them from the
    // start.
    chars.EcrCharTable[95] = '~';
    chars.DoubleWidthChar = '~';
    TEditNameForm* w = openTable("AEdit_SuppMess");
    ASSERT_NE(w, nullptr);
    select(w, 1, 1);
    // Four characters cover the whole of "AB C", including the blank that must stay unmarked.
    nameEdt(w)->setSelection(0, 4);
    click(w, "DbBtn");
    // Three marks are added to four characters, which makes 7 bytes; the saved line adds 5 blanks
    // to fill the 12.
    EXPECT_EQ(grid(w)->CellBytes(1, 1), "A~B~ C~");
    jobs_->File_Save();
    // The literal is split after 7F because B is a hex digit and would otherwise be read as part
    // of the escape.
    EXPECT_EQ(linesOf(job, "0405:"), (std::vector<std::string>{"0405:1/A\x7F" "B\x7F C\x7F     ", "0405:2/CD"}));
}

TEST_F(NameTableTest, KanjiTableModeFillsTwoColumnsFromConsecutiveLines)
{
    // Row n is made of records 2n-1 and 2n: records 1 and 2 give A and a, records 3 and 4 give B
    // and b.
    const QString job = openSampleJob(210, withLines(210, "0401:", {"0401:1/A", "0401:2/a", "0401:3/B", "0401:4/b"}));
    // The paired layout depends on this mode, which comes with the sample of model 210, so it is
    // checked before the window is opened.
    ASSERT_EQ(orvik::jobTables().Chars.KanjiMode, 1);
    TEditNameForm* w = openTable("AEdit_KySyName");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->TableKind(), TEditNameForm::Kind::KanjiPair);
    EXPECT_EQ(grid(w)->Cells(2, 0), QStringLiteral("Data for Display"));
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"a", "b"}));
    select(w, 2, 2);
    EXPECT_EQ(w->EditCol(), 2);
    EXPECT_EQ(nameEdt(w)->Bytes(), "b");
    type(nameEdt(w), QStringLiteral("b"), false);
    jobs_->File_Save();
    // Column 2 of row 2 is record 2 * 2 = 4. Its partner, record 3, stays as read, and bb gets 14
    // blanks to reach 16 bytes.
    EXPECT_EQ(linesOf(job, "0401:"), (std::vector<std::string>{"0401:1/A", "0401:2/a", "0401:3/B", "0401:4/bb" + std::string(14, ' ')}));
}

// The lists a save hands the other windows read as the saved job reads: the
// classic numbered category list and the kitchen printers keep "----------"
// first (entry n names record n), the category names stay plain, and a typed
// name is padded to the record as its saved line is.
TEST_F(NameTableTest, SavedNamesReplaceTheJobLists)
{
    openSampleJob(101, withLines(101, "0415:", {"0415:1/MEAT", "0415:2/FISH", "0415:3/VEG"}));
    TEditNameForm* w = openTable("AEdit_Category");
    ASSERT_NE(w, nullptr);
    select(w, 1, 3);
    type(nameEdt(w), QStringLiteral("FRUIT"));
    jobs_->File_Save();
    // FRUIT has 5 bytes and the record 12, hence 7 blanks. The names that were not edited stay
    // unpadded in both lists.
    const std::string fruit = "FRUIT" + std::string(7, ' ');
    // The shown number starts at 00, so entry n carries n - 1: the third category is "02 - ".
    EXPECT_EQ(orvik::jobTables().Lists.CategoryList.items,
              (std::vector<std::string>{"----------", "00 - MEAT", "01 - FISH", "02 - " + fruit}));
    EXPECT_EQ(orvik::jobTables().Lists.CategoryNameList.items, (std::vector<std::string>{"MEAT", "FISH", fruit}));

    jobs_->AFile_CloseExecute();
    openSampleJob(101, withLines(101, "0407:", {"0407:1/KP1", "0407:2/KP2"}), QStringLiteral("kp.edf"));
    w = openTable("AEdit_KcPrName");
    ASSERT_NE(w, nullptr);
    select(w, 1, 2);
    type(nameEdt(w), QStringLiteral("BAR"));
    jobs_->File_Save();
    // BAR is padded with 9 blanks to 12 bytes, while KP1 was not touched and keeps its 3.
    EXPECT_EQ(orvik::jobTables().Lists.KpNameList.items,
              (std::vector<std::string>{"----------", "KP1", "BAR" + std::string(9, ' ')}));
}

TEST_F(NameTableTest, CharactersTheRegisterLacksAreDroppedWithABeep)
{
    const QString job = openSampleJob(101, withLines(101, "0405:", {"0405:1/AB"}));
    TEditNameForm* w = openTable("AEdit_SuppMess");
    ASSERT_NE(w, nullptr);
    // A character the register cannot print.
    QString lacking;
    // The character is searched for and not fixed, since what can be printed depends on the
    // character tables in use. Each candidate is encoded to the current code page, and the first
    // one the filter refuses is taken. The filter gets its own text and caret as variables because
    // it may change them.
    for (ushort u = 0xA0; u <= 0xFF && lacking.isEmpty(); ++u) {
        std::string t = common::EncodeText(QString(QChar(u)));
        int caret = 1;
        if (!orvik::FilterEcrText(t, caret))
            lacking = QString(QChar(u));
    }
    ASSERT_FALSE(lacking.isEmpty());
    select(w, 1, 1);
    // Cleared right before typing, so that the one beep counted belongs to the refused character.
    DialogService::clearScript();
    type(nameEdt(w), lacking, false);
    EXPECT_EQ(DialogService::beeps(), 1);
    EXPECT_EQ(nameEdt(w)->Bytes(), "AB");
    EXPECT_EQ(grid(w)->CellBytes(1, 1), "AB");
    // A refused key leaves the text as it was, so the table must not count as changed either.
    EXPECT_FALSE(w->Modified());
    type(nameEdt(w), QStringLiteral("C"), false);
    EXPECT_EQ(grid(w)->CellBytes(1, 1), "ABC");
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "0405:"), (std::vector<std::string>{"0405:1/ABC" + std::string(13, ' ')}));
}

TEST_F(NameTableTest, DoubleByteModeBackspaceRemovesMarkAndBlankTogether)
{
    // The code page is set before the job is opened, so reading and typing both use it, and the
    // last line of the test puts windows-1252 back for the tests that follow.
    ASSERT_TRUE(common::SetCodePage(QStringLiteral("CP949")));
    openSampleJob(101, withLines(101, "0405:", {"0405:1/"}));
    orvik::jobTables().Chars.KanjiMode = 99;
    TEditNameForm* w = openTable("AEdit_SuppMess");
    ASSERT_NE(w, nullptr);
    controls::TEcrNameEdit* e = nameEdt(w);
    select(w, 1, 1);
    const QString kanji = QString::fromUtf8("\xea\xb0\x80");  // B0 A1 in this code page
    e->setFocus();
    e->end(false);
    // The key events are built by hand with key code 0 and the character as their text, because
    // the double-byte character has no key of its own.
    for (QChar c : kanji + QStringLiteral("_")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &press);
    }
    // The underscore brings a blank with it, so the cell holds 2 + 1 + 1 bytes. One Backspace must
    // then take the last two and leave the double-byte character whole.
    EXPECT_EQ(grid(w)->CellBytes(1, 1), "\xB0\xA1_ ");
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(grid(w)->CellBytes(1, 1), "\xB0\xA1");
    common::SetCodePage(QStringLiteral("windows-1252"));
}

TEST_F(NameTableTest, InitialDataStandsInForAMissingTable)
{
    {
        openSampleJob(101, withLines(101, "0405:", {}));
        TEditNameForm* w = openTable("AEdit_SuppMess");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(int(column(w, 1).size()), 20);  // the sample's initial data
        // The rows come from the initial data and not from the job, so the table counts as changed
        // although nothing was typed.
        EXPECT_TRUE(w->Modified());
        // The answer is queued before close, since the question is asked and answered inside that
        // call.
        DialogService::queueButton(QMessageBox::No);
        w->close();
        EXPECT_EQ(questions(), 1);
        jobs_->AFile_CloseExecute();
    }
    {
        // The initial data of model 101 now points to a file that does not exist, so neither
        // source has rows. This must follow the first block, which needs the sample's initial
        // data.
        initFiles_[101] = path(QStringLiteral("missing.EDF"));
        openSampleJob(101, withLines(101, "0405:", {}), QStringLiteral("other.edf"));
        TEditNameForm* w = openTable("AEdit_SuppMess");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(grid(w)->RowCount(), 1);
        type(nameEdt(w), QStringLiteral("X"));  // nothing to edit, nothing breaks
        EXPECT_EQ(grid(w)->RowCount(), 1);
    }
}

// ---- the records with formats of their own ----------------------------------

// The time zones and the user names are records of the large-register models.
TEST_F(NameTableTest, TimeZonesShowOneOrTwoTimesAndAreWrittenWithoutSeparators)
{
    // Record 1 has three digits and one time: 830 is read as 08:30 and the second column stays
    // empty. Record 2 has two times parted by a comma.
    const QString job = openSampleJob(203, withLines(203, "0708:", {"0708:1/830", "0708:2/0900,1730"}));
    TEditNameForm* w = openTable("AEdit_TimeZone");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(grid(w)->ColCount(), 3);
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"08:30", "09:00"}));
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"", "17:30"}));
    EXPECT_TRUE(child<controls::TEcrNameEdit>(w, "Name2Edt")->isVisibleTo(w));
    EXPECT_FALSE(child<QToolButton>(w, "CenBtn")->isVisibleTo(w));
    select(w, 1, 1);
    controls::TEcrNameEdit* e = nameEdt(w);
    e->setFocus();
    // The caret is put at the start so that the digits are typed over the hours.
    e->setCursorPosition(0);
    QTest::keyClicks(e, QStringLiteral("25"));
    // Hour 25 is past the limit, and the whole time becomes 24:00, so the old 30 minutes are gone
    // as well.
    EXPECT_EQ(grid(w)->CellBytes(1, 1), "24:00");
    jobs_->File_Save();
    // The colon is not written, and a record with one time gets no comma. Row 1 therefore reads
    // 2400.
    EXPECT_EQ(linesOf(job, "0708:"), (std::vector<std::string>{"0708:1/2400", "0708:2/0900,1730"}));
}

TEST_F(NameTableTest, ScreenSaverMessageIsPaddedWithGraveAccents)
{
    const QString job = openSampleJob(101, withLines(101, "0424:", {"0424:1/HELL"}));
    TEditNameForm* w = openTable("AEdit_ScrMess");
    ASSERT_NE(w, nullptr);
    select(w, 1, 1);
    type(nameEdt(w), QStringLiteral("O  "), false);
    jobs_->File_Save();
    // The two typed blanks at the end count as padding too: HELLO takes 5 of the 24 places and the
    // other 19 become grave accents.
    EXPECT_EQ(linesOf(job, "0424:"), (std::vector<std::string>{"0424:1/HELLO" + std::string(19, '`')}));
}

// The message stands in its 24 places on every model, also where the record
// has 32 bytes: centred and right-aligned within those 24.
TEST_F(NameTableTest, ScreenSaverMessageIsAlignedWithinItsTwentyFourPlaces)
{
    for (int model : {101, 210}) {
        SCOPED_TRACE(model);
        const QString job = openSampleJob(model, withLines(model, "0424:", {"0424:1/HELLO"}));
        TEditNameForm* w = openTable("AEdit_ScrMess");
        ASSERT_NE(w, nullptr);
        // HELLO leaves 19 of the 24 places free. Centred, 9 go in front and the odd one goes
        // behind, which makes 10. Places in front are real blanks and places behind are grave
        // accents, so the right-aligned form has no accents.
        struct Case {
            const char* button;
            std::string saved;
        } cases[] = {
            {"CenBtn", "0424:1/" + std::string(9, ' ') + "HELLO" + std::string(10, '`')},
            {"RgtBtn", "0424:1/" + std::string(19, ' ') + "HELLO"},
            {"LefBtn", "0424:1/HELLO" + std::string(19, '`')},
        };
        for (const Case& c : cases) {
            select(w, 1, 1);
            click(w, c.button);
            jobs_->File_Save();
            EXPECT_EQ(linesOf(job, "0424:"), (std::vector<std::string>{c.saved})) << c.button;
        }
        // The job is closed before the next model's sample is opened.
        jobs_->AFile_CloseExecute();
    }
}

TEST_F(NameTableTest, BarcodeNumbersAreWrittenAsHexPairsAndReadBack)
{
    // Without this parameter the window is not in hex mode, so the edit takes digits and the
    // record holds their character codes.
    useSampleWith(101, {{"%1410,", ""}});
    const QString job = openSampleJob(101, withLines(101, "0425:", {"0425:1/0000000000000000", "0425:2/3939"}));
    TEditNameForm* w = openTable("AEdit_ClkIBtnBCode");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->HexMode());
    EXPECT_EQ(grid(w)->Cells(1, 0), QStringLiteral("Barcode Number"));
    // 39 is the hex code of the digit 9, so 3939 reads as 99, while a record of zeros reads as an
    // empty number.
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"", "99"}));
    EXPECT_FALSE(child<QToolButton>(w, "DbBtn")->isVisibleTo(w));
    select(w, 1, 1);
    type(nameEdt(w), QStringLiteral("1A2B3"));  // letters refused
    EXPECT_EQ(nameEdt(w)->Bytes(), "123");
    jobs_->File_Save();
    // The unchanged row keeps its bytes.
    EXPECT_EQ(linesOf(job, "0425:"), (std::vector<std::string>{"0425:1/3132330000000000", "0425:2/3939"}));

    jobs_->AFile_CloseExecute();
    ASSERT_EQ(jobs_->OpenJob(job), 0);
    // Opening the job again brings its table window back, so the window is taken from the list and
    // not opened anew. value(0) gives null when the list is empty, which the assertion catches.
    w = qobject_cast<TEditNameForm*>(jobs_->EditorWindows().value(0));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(grid(w)->CellBytes(1, 1), "123");
    select(w, 1, 1);
    type(nameEdt(w), QStringLiteral("4"), false);
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "0425:").at(0), "0425:1/3132333400000000");
    // Four digits are there already, so 5 to 8 fill the 8 places that 16 hex digits can hold.
    type(nameEdt(w), QStringLiteral("56789"), false);
    EXPECT_EQ(nameEdt(w)->Bytes(), "12345678");  // the ninth digit is refused
}

TEST_F(NameTableTest, UserNamesAndMaskedPasswords)
{
    {
        const QString job = openSampleJob(203, withLines(203, "0422:", {}));
        TEditNameForm* w = openTable("AEdit_UName");
        ASSERT_NE(w, nullptr);
        // With no lines for the code the table still offers one empty row to type in, and that row
        // does not count as a change.
        EXPECT_EQ(column(w, 0), (std::vector<std::string>{"01"}));
        EXPECT_EQ(column(w, 1), (std::vector<std::string>{""}));
        EXPECT_FALSE(w->Modified());
        EXPECT_EQ(grid(w)->Cells(1, 0), QStringLiteral("User Name"));
        EXPECT_EQ(grid(w)->Cells(2, 0), QStringLiteral("Password"));
        select(w, 1, 1);
        type(nameEdt(w), QStringLiteral("BOB"));
        select(w, 2, 1);
        // The same edit serves both columns, so its echo mode has to follow the selected column,
        // and it goes back to normal for the name further down.
        EXPECT_EQ(nameEdt(w)->echoMode(), QLineEdit::Password);
        type(nameEdt(w), QStringLiteral("X1"));
        EXPECT_EQ(grid(w)->Cells(2, 1), QStringLiteral("**"));
        jobs_->File_Save();
        // The name and the password are both written with a leading N and parted by a tab, without
        // padding.
        EXPECT_EQ(linesOf(job, "0422:"), (std::vector<std::string>{"0422:1/NBOB\tNX1"}));
        select(w, 1, 1);
        EXPECT_EQ(nameEdt(w)->echoMode(), QLineEdit::Normal);
        jobs_->AFile_CloseExecute();
    }
    {
        const QString job = openSampleJob(203, withLines(203, "0422:", {"0422:1/NANN\tNP1", "0422:2/NBEN\tNP2"}),
                                          QStringLiteral("two.edf"));
        TEditNameForm* w = openTable("AEdit_UName");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(column(w, 1), (std::vector<std::string>{"ANN", "BEN"}));
        EXPECT_EQ(column(w, 2), (std::vector<std::string>{"**", "**"}));
        select(w, 2, 2);
        // The grid holds just the stars, so the real password has to be read from the edit.
        EXPECT_EQ(nameEdt(w)->Bytes(), "P2");
        type(nameEdt(w), QStringLiteral("Q"), false);
        jobs_->File_Save();
        EXPECT_EQ(linesOf(job, "0422:"), (std::vector<std::string>{"0422:1/NANN\tNP1", "0422:2/NBEN\tNP2Q"}));
    }
}

TEST_F(NameTableTest, HexModeNumberIsPaddedWhenTheSelectionLeavesItsRow)
{
    // The replacement contains a line break, so one sample line becomes two and the %1410
    // parameter is set ahead of %1421.
    useSampleWith(101, {{"%1421,", "%1410,F20Pxxxxxxxx\r\n%1421,0"}});
    const QString job = openSampleJob(101, withLines(101, "0425:", {"0425:1/00", "0425:2/3939"}));
    TEditNameForm* w = openTable("AEdit_ClkIBtnBCode");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->HexMode());
    select(w, 1, 1);
    type(nameEdt(w), QStringLiteral("AB12"));
    EXPECT_EQ(grid(w)->CellBytes(1, 1), "AB12");  // not padded while the row is being edited
    select(w, 1, 2);
    // AB12 gets 12 zeros to make 16 digits, and this happens when row 2 is selected. Padding while
    // typing would fill the record and leave no room for further digits.
    EXPECT_EQ(grid(w)->CellBytes(1, 1), "AB12000000000000");
    EXPECT_EQ(grid(w)->CellBytes(1, 2), "3939");  // the row entered is left as it is
    jobs_->File_Save();
    // The untouched row keeps its bytes.
    EXPECT_EQ(linesOf(job, "0425:"), (std::vector<std::string>{"0425:1/AB12000000000000", "0425:2/3939"}));
}

}  // namespace
