// The two character map editors write their files byte for byte.
#include "appfixture.h"

#include "app/core/charconv.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/dialogs/asciitableform.h"
#include "app/dialogs/kanjitableform.h"
#include "common/ui/dialogservice.h"
#include "controls/strcolgrid.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QFileInfo>

namespace apptest {
namespace {

using common::ui::DialogService;
using orvik::TAsciiTableForm;
using orvik::TKanjiTableForm;

// Navy is expected where the table byte is the mark. Grey is expected on cells with no character
// of their own: those whose byte is none, the double-width cell, and the kanji cells outside the
// 95 entries.
const QColor kNavy(0, 0, 128);
const QColor kGrey(128, 128, 128);

// Puts text into a cell as the user does: Enter on the cell (which switches
// editing on where the editor allows it), then the grid's own cell editor.
void typeInto(controls::TStrColGrid *grid, int col, int row, const QString &text)
{
    // An ASSERT in this helper ends only the helper, not the test that called it, so a cell that
    // cannot be reached shows up as a failure here and the calling test still runs on.
    ASSERT_TRUE(grid->FocusCell(col, row));
    QTest::keyClick(grid, Qt::Key_Return);
    grid->setEditorMode(true);
    QWidget *editor = grid->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(qobject_cast<QPlainTextEdit *>(editor), nullptr);
    // A cell that holds a character takes no key until it is emptied.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    for (QChar ch : text) {
        // The character travels as the text of the key event with no key code, so é is sent the
        // same way as a plain letter.
        QTest::sendKeyEvent(QTest::Press, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    QTest::keyClick(editor, Qt::Key_Return);
}

// Gives the tests a job in the fixture's own directory. The kanji tests build on it, since their
// table needs the same open job and paths.
class CharMapTest : public AppFixture {
protected:
    void openJob(int model)
    {
        orvik::JobState &s = orvik::jobState();
        s.PFormCreate(QFile::encodeName(dir_.path()).toStdString());
        // The paths come before the read below, which takes EcmPath from the state. The test
        // without a job leaves out everything from here on, and its map goes to ascii.dat.
        s.DeriveJobPaths(spath(QStringLiteral("job.edf")));
        s.JobOpen = true;
        s.ModelCode = model;
        orvik::jobTables().Chars.ReadEcrCharFile(s.EcmPath, model);
    }
};

TEST_F(CharMapTest, GridShowsTheTableWithItsMarks)
{
    openJob(100);
    TAsciiTableForm form;
    controls::TStrColGrid *g = form.grid();
    EXPECT_EQ(g->Cells(1, 0), QStringLiteral("20"));
    EXPECT_EQ(g->Cells(14, 0), QStringLiteral("F0"));
    EXPECT_EQ(g->Cells(0, 16), QStringLiteral("F"));
    const auto &table = orvik::jobTables().Chars.EcrCharTable;
    for (int c = 1; c <= 14; ++c)
        for (int r = 1; r <= 16; ++r) {
            const uint8_t b = table[size_t(TAsciiTableForm::TableIndex(c, r))];
            const QColor colour = g->GetCellColor(c, r);
            // Tested before the byte, because this cell is grey whatever the table holds for it.
            if (c == TAsciiTableForm::kDoubleWidthCol && r == TAsciiTableForm::kDoubleWidthRow) {
                EXPECT_EQ(colour, kGrey);
            } else if (b == orvik::kEcrCharMarked) {
                EXPECT_EQ(colour, kNavy) << c << "," << r;
            } else if (b == orvik::kEcrCharNone) {
                EXPECT_EQ(colour, kGrey) << c << "," << r;
            }
            // Bytes below 32 are marks, not characters, so their cells must read as empty.
            EXPECT_EQ(g->CellBytes(c, r), b >= 32 ? std::string(1, char(b)) : std::string()) << c << "," << r;
        }
    // Register code 127 is edited through the double-width field.
    EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("DwChar"))->text(), QStringLiteral("_"));
}

TEST_F(CharMapTest, SingleByteMapIsWrittenToTheJobEcmAndReadBack)
{
    openJob(100);
    // Copied before any edit and then changed byte by byte alongside the grid, so the comparison
    // at the end also catches a byte that changed without being edited.
    std::string expected(orvik::jobTables().Chars.EcrCharTable.begin(), orvik::jobTables().Chars.EcrCharTable.end());
    {
        TAsciiTableForm form;
        controls::TStrColGrid *g = form.grid();
        // A character typed into an empty marked (navy) cell; an emptied
        // ordinary cell is written as the mark, as it shows (never its old
        // character, which would come back at the next open).
        int navyCol = 0, navyRow = 0, plainCol = 3, plainRow = 2;
        // Column 0 holds the row labels, so 0 can stand for not found. The break leaves only the
        // inner loop; the outer one stops on navyCol.
        for (int c = 14; c >= 1 && !navyCol; --c)
            for (int r = 16; r >= 1; --r)
                if (g->GetCellColor(c, r) == kNavy) {
                    navyCol = c;
                    navyRow = r;
                    break;
                }
        ASSERT_NE(navyCol, 0);
        typeInto(g, navyCol, navyRow, QStringLiteral("\u00e9"));
        // The file keeps one byte for each cell, so the é typed as Unicode has to arrive as E9.
        expected[size_t(TAsciiTableForm::TableIndex(navyCol, navyRow))] = '\xe9';
        g->setCellBytes(plainCol, plainRow, std::string());
        expected[size_t(TAsciiTableForm::TableIndex(plainCol, plainRow))] = '\x01';
        form.findChild<QLineEdit *>(QStringLiteral("DwChar"))->setText(QStringLiteral("~"));
        // Index 95 is register code 127: the table starts at code 32, the 20 hex heading of column
        // 1, and 127 - 32 = 95.
        expected[95] = '~';
        EXPECT_EQ(g->Cells(TAsciiTableForm::kDoubleWidthCol, TAsciiTableForm::kDoubleWidthRow), QStringLiteral("~"));
        // exec() blocks in its own event loop, so the click is queued first and runs once that
        // loop turns.
        QTimer::singleShot(0, &form, [&] { form.findChild<QPushButton *>(QStringLiteral("OkBtn"))->click(); });
        EXPECT_EQ(form.exec(), QDialog::Accepted);
    }
    const std::string written = readFile(QStringLiteral("job.ecm"));
    // The grid has 14 x 16 = 224 cells and the table is one byte longer, so the whole table must
    // be written, not just what the grid shows.
    ASSERT_EQ(written.size(), 225u);
    EXPECT_EQ(written, expected);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("ascii.dat"))));

    // The job's map follows the file.
    TAsciiTableForm::ReloadJobTable(orvik::jobState());
    // The map and the double-width character are each held twice, in the job tables and in the job
    // state, and a reload has to bring both copies into line with the file.
    EXPECT_EQ(std::string(orvik::jobTables().Chars.EcrCharTable.begin(), orvik::jobTables().Chars.EcrCharTable.end()),
              expected);
    EXPECT_EQ(orvik::jobTables().Chars.DoubleWidthChar, '~');
    EXPECT_EQ(orvik::jobState().EcrCharTable, expected);
    EXPECT_EQ(orvik::jobState().DoubleWidthChar, '~');
}

TEST_F(CharMapTest, SingleByteMapWithoutJobGoesToAsciiDat)
{
    orvik::jobState().PFormCreate(QFile::encodeName(dir_.path()).toStdString());
    {
        TAsciiTableForm form;
        EXPECT_TRUE(form.OkBtnClick());
    }
    EXPECT_EQ(readFile(QStringLiteral("ascii.dat")).size(), 225u);

    // Cancel writes nothing.
    QFile::remove(path(QStringLiteral("ascii.dat")));
    TAsciiTableForm form;
    QTimer::singleShot(0, &form, [&] { form.findChild<QPushButton *>(QStringLiteral("CanBtn"))->click(); });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    // The file written by OK above was removed, so only a write by Cancel could have brought it
    // back.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("ascii.dat"))));
}

TEST(KanjiCells, EntryOfEachCell)
{
    // Entries run down the columns, ten to a column, from the second cell: (col - 1) * 10 + row -
    // 2. So column 2, row 1 gives 10 + 1 - 2 = 9, and column 10, row 6 gives 94, the last of a
    // page. Headings, the first cell and the cells after 94 give -1.
    const struct {
        int col, row, entry;
    } cases[] = {{1, 1, -1}, {1, 2, 0}, {1, 10, 8}, {2, 1, 9}, {10, 6, 94}, {10, 7, -1}, {10, 10, -1}, {0, 3, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(TKanjiTableForm::CellEntry(c.col, c.row), c.entry) << c.col << "," << c.row;
}

class KanjiMapTest : public CharMapTest {
protected:
    void SetUp() override
    {
        CharMapTest::SetUp();
        openJob(100);
        orvik::CharMaps &maps = orvik::jobTables().Chars;
        maps.KanjiMode = 1;
        maps.SetKanjiParams("129,130,64,158,190");   // two pages of 95
        // "kanji.dat": entry k holds 'K' and the letter of k mod 26.
        std::string dat;
        // 95 is not a multiple of 26, so the pages differ: entry 0 is "Ka" but entry 95, in the
        // same cell of the second page, is "Kr".
        for (int k = 0; k < 190; ++k)
            dat += std::string{'K', char('a' + k % 26)};
        writeFile(QStringLiteral("kanji.dat"), dat);
        kanjiDat_ = dat;
        maps.LoadKanjiTable(orvik::jobState().KcmPath, orvik::jobState().ProgramDir);
    }
    std::string kanjiDat_;
};

TEST_F(KanjiMapTest, PagesEditsAndTheKcmFile)
{
    ASSERT_EQ(orvik::jobTables().Chars.KanjiTable(), kanjiDat_);
    std::string expected = kanjiDat_;
    {
        TKanjiTableForm form;
        controls::TStrColGrid *g = form.grid();
        EXPECT_EQ(g->CellBytes(1, 2), "Ka");
        // Column 2, row 1 is entry 9, and at two bytes an entry it starts at byte 18.
        EXPECT_EQ(g->CellBytes(2, 1), kanjiDat_.substr(18, 2));
        EXPECT_EQ(g->GetCellColor(1, 1), kGrey);
        EXPECT_EQ(g->GetCellColor(10, 8), kGrey);

        // The page field keeps to the pages there are.
        form.pageChange()->setValue(7);
        // Pages count from 0, so the second and last is 1. It begins at entry 95, byte 190.
        EXPECT_EQ(form.page(), 1);
        EXPECT_EQ(g->CellBytes(1, 2), kanjiDat_.substr(190, 2));

        typeInto(g, 10, 6, QStringLiteral("X"));            // one character and a blank
        // Entry 94 of the second page is byte (95 + 94) * 2 = 378, the last pair of the 380. Each
        // replacement is two bytes for two, so the later offsets stay true.
        expected.replace(size_t(95 + 94) * 2, 2, "X ");
        // Once a cell holds a character it takes no further key: the rest of
        // what is typed is refused, as typed into a cell that was not emptied.
        typeInto(g, 2, 1, QStringLiteral("QR"));
        expected.replace(size_t(95 + 9) * 2, 2, "Q ");
        typeInto(g, 1, 2, QStringLiteral("LONG"));
        expected.replace(size_t(95 + 0) * 2, 2, "L ");
        QTimer::singleShot(0, &form, [&] { form.findChild<QPushButton *>(QStringLiteral("OkBtn"))->click(); });
        EXPECT_EQ(form.exec(), QDialog::Accepted);
    }
    EXPECT_EQ(readFile(QStringLiteral("job.kcm")), expected);

    // Cancel puts the file's table back.
    {
        TKanjiTableForm form;
        typeInto(form.grid(), 1, 2, QStringLiteral("ZZ"));
        // An edit reaches the shared table at once, before OK, which is why Cancel has something
        // to undo.
        EXPECT_EQ(orvik::jobTables().Chars.KanjiEntry(0), "Z ");
        QTimer::singleShot(0, &form, [&] { form.findChild<QPushButton *>(QStringLiteral("CanBtn"))->click(); });
        EXPECT_EQ(form.exec(), QDialog::Rejected);
    }
    EXPECT_EQ(orvik::jobTables().Chars.KanjiTable(), expected);
    EXPECT_EQ(readFile(QStringLiteral("job.kcm")), expected);
}

TEST_F(KanjiMapTest, ReloadFromKanjiDatAsksFirst)
{
    // Filled with stars so that any entry tells whether the table came from this file or from
    // kanji.dat.
    writeFile(QStringLiteral("job.kcm"), std::string(380, '*'));
    orvik::jobTables().Chars.ReadKanjiFile(orvik::jobState().KcmPath);
    TKanjiTableForm form;
    // Leaves the first page, so that the return to page 0 after the reload can be seen.
    form.ShowPage(1);

    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::Cancel);
    form.RelBtnClick();
    // Must stop the test on failure, since the next lines index the first request.
    ASSERT_EQ(DialogService::requests().size(), 1u);
    EXPECT_EQ(DialogService::requests()[0].caption, QStringLiteral("ECR Kanji Character Map"));
    EXPECT_EQ(DialogService::requests()[0].text,
              QStringLiteral("Kcm file is overwritten by Kanji.dat file.\nIs it all right ?"));
    EXPECT_EQ(orvik::jobTables().Chars.KanjiEntry(0), "**");
    EXPECT_EQ(form.page(), 1);

    DialogService::queueButton(QMessageBox::Ok);
    form.RelBtnClick();
    EXPECT_EQ(orvik::jobTables().Chars.KanjiTable(), kanjiDat_);
    EXPECT_EQ(form.page(), 0);
    // The cursor goes to row 2 because the first cell of the grid holds no entry; entry 0 is just
    // below it.
    EXPECT_EQ(form.grid()->Col(), 1);
    EXPECT_EQ(form.grid()->Row(), 2);
    EXPECT_EQ(readFile(QStringLiteral("job.kcm")), std::string(380, '*'));   // written only by OK
}

} // namespace
} // namespace apptest
