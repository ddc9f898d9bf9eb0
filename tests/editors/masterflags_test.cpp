// The flag editors (system, ESF, report and program security flags) on
// copies of the sample models with a flag section of their own.
#include "editorsfixture.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/masterrecord.h"
#include "common/filelayer.h"
#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"
#include "editors/masters/flagform.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>

using common::ui::DialogService;
using editors::TEditFlagForm;
using namespace edtest;

namespace {

// Four groups of nine lines: a title, then the texts of bits a to h. The tests rely on their
// irregularities: the second title has text after a semicolon, the third group has no usable bit
// line, and the last line of the fourth is only a letter and a comma. A line added or removed
// shifts the groups after it.
const std::vector<std::string> kSection = {
    "Flag one",      "a,Print",       "b,Bit b",   "c,Bit c", "d,Bit d",   "e,Bit e", "f,Bit f", "g,Bit g", "h,Bit h",
    "PRINT;receipt", "a,Alpha",       "b,Beta",    "c receipt copy", "d,Delta", "e,Eps", "f,Phi", "g,Gamma", "h,Eta",
    "Hidden flag",   "a ",            "b ",        "c ",      "d ",        "e ",      "f ",      "X,no",    "h ",
    "Flag four",     "A text",        "b,Bit b",   "c,Bit c", "d,Bit d",   "e,Bit e", "f,Bit f", "g,Bit g", "h,",
};

TEST(MasterCore, FlagTableRowsTextsAndSearch)
{
    // 101 hides flag 3 (no valid bit line) but numbers on; 103 shows all.
    const std::vector<orvik::FlagRow> sys = orvik::FlagTableRows(kSection, true);
    // Four groups give three rows, and the third row is flag 4. Number, not the row's position,
    // ties a row to its record.
    ASSERT_EQ(sys.size(), 3u);
    EXPECT_EQ(sys[1].Number, 2);
    // The title ends at the semicolon. The text after it is still searched, as the first find case
    // below shows.
    EXPECT_EQ(sys[1].Title, "PRINT");
    EXPECT_EQ(sys[2].Number, 4);
    EXPECT_EQ(orvik::FlagTableRows(kSection, false).size(), 4u);

    // The last argument lowers the bit letter: "A text" is listed as "a text" when it is true and
    // stays as written when it is false.
    EXPECT_EQ(orvik::FlagTableTexts(kSection, 4, true).Items[0], "a text");
    EXPECT_EQ(orvik::FlagTableTexts(kSection, 4, false).Items[0], "A text");
    const orvik::FlagTexts four = orvik::FlagTableTexts(kSection, 4, true);
    EXPECT_FALSE(four.Tickable[7]);  // "h," alone
    EXPECT_TRUE(four.Tickable[1]);
    // Nine characters of title, two of line break and six of the first item make the 17 compared.
    EXPECT_EQ(four.Hint.substr(0, 17), "Flag four\r\na text");
    // A short group: eight empty items, none tickable.
    const orvik::FlagTexts shortGroup = orvik::FlagTableTexts({"T", "a,x"}, 1, true);
    EXPECT_EQ(shortGroup.Items[0], "");
    EXPECT_FALSE(shortGroup.Tickable[0]);

    // The flag numbers on show, without the hidden 3. The search takes and returns indexes into
    // this vector, so row 2 means flag 4.
    const std::vector<int> rows{1, 2, 4};
    int row = -1, pos = -1;
    // An item of -1 stands for the title and 0 to 7 for bits a to h. A position counts the title
    // as 0, so item k is position k + 1: "c receipt copy" is item 2 and position 3.
    struct Case {
        int current, item;
        const char* text;
        bool matchCase, forward;
        bool found;
        int row, pos;
    } cases[] = {
        {0, -1, "receipt", false, true, true, 1, 0},   // forward from no selection skips the title
        {1, -1, "receipt", false, true, true, 1, 3},   // after the title: bit c
        {1, 2, "receipt", false, true, false, 0, 0},   // no wrap-around
        {0, -1, "PRINT", true, true, true, 1, 0},      // match case skips "a,Print"
        {0, -1, "print", false, true, true, 0, 1},
        {1, -1, "bit h", false, false, true, 0, 8},    // backward from a title: the previous row's bit h
        {2, 0, "Flag four", false, false, true, 2, 0},
        {0, -1, "", false, true, false, 0, 0},         // an empty text finds nothing
        {2, -1, "eta", false, false, true, 1, 8},
    };
    for (const Case& c : cases) {
        const bool found = orvik::FlagTableFind(kSection, rows, c.current, c.item, c.text, c.matchCase, c.forward, row, pos);
        EXPECT_EQ(found, c.found) << c.text << " from " << c.current;
        // A case that expects no match has only filler in its row and position, so these are
        // compared just when a match was both expected and made.
        if (found && c.found) {
            EXPECT_EQ(row, c.row) << c.text;
            EXPECT_EQ(pos, c.pos) << c.text;
        }
    }
}

// Gives a test a job with known flag values and a pad with known flag texts. A test calls
// openFlags before it opens an editor, because the editor shows the records of the one beside the
// texts of the other.
class FlagEditorTest : public EditorsFixture {
protected:
    // Model 101 (or another sample) with its "#110" replaced by the fixture
    // section and the job holding lines as its 0101 block.
    QString openFlags(const std::vector<std::string>& lines, const QString& name = QStringLiteral("job.edf"),
                      int model = 101)
    {
        std::vector<std::string> job;
        bool placed = false;
        for (const std::string& l : sampleLines(model)) {
            // The first 0101 line gives way to the whole new block and the later ones are dropped,
            // so the block keeps its place in the job. The sample needs at least one such line for
            // the block to go in.
            if (l.rfind("0101:", 0) == 0) {
                if (!placed)
                    job.insert(job.end(), lines.begin(), lines.end());
                placed = true;
                continue;
            }
            job.push_back(l);
        }
        // The pad's path comes from the job state, so the job is opened before the path is worked
        // out.
        const QString file = openSampleJob(model, job, name);
        const QString pad = QString::fromStdString(orvik::PadPathOf(orvik::jobState().ParaPath));
        std::vector<std::string> padLines;
        common::ReadTextLines(pad, padLines);
        std::string text;
        bool skipping = false;
        for (const std::string& l : padLines) {
            // Inside the old section lines are dropped up to "#000", which is kept because it
            // closes the new section too.
            if (skipping) {
                if (l == "#000") {
                    skipping = false;
                    text += l + "\r\n";
                }
                continue;
            }
            text += l + "\r\n";
            if (l == "#110") {
                for (const std::string& s : kSection)
                    text += s + "\r\n";
                skipping = true;
            }
        }
        // Without the Text flag Qt writes the bytes as they are, so the CR LF pairs built above
        // reach the file unchanged.
        QFile f(pad);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), qint64(text.size()));
        f.close();
        // The pad was changed behind the cache's back. Without this an editor could still get the
        // sample's own section.
        orvik::ClearParaFileCache();
        return file;
    }
    // The cast gives null if another kind of window opens, so the tests assert the pointer before
    // they use it.
    TEditFlagForm* openSys() { return qobject_cast<TEditFlagForm*>(open(QStringLiteral("AEdit_Flag"))); }
    controls::TStringGridEx* grid(TEditFlagForm* w) { return child<controls::TStringGridEx>(w, "DataGrid"); }
    std::vector<std::string> column(TEditFlagForm* w, int col)
    {
        // Row 0 holds the headings, so the data is collected from row 1.
        std::vector<std::string> out;
        for (int r = 1; r < grid(w)->RowCount(); ++r)
            out.push_back(grid(w)->CellBytes(col, r));
        return out;
    }
    // OnClick is called by hand after the focus moves, so the editor takes up the row without a
    // mouse event.
    void select(TEditFlagForm* w, int r)
    {
        grid(w)->FocusCell(1, r);
        grid(w)->OnClick();
    }
    QListWidget* bits(TEditFlagForm* w) { return child<QListWidget>(w, "SysFlag"); }
    // Flag 3 has a value of its own, 55, though the grid hides it. A save that lost or reset
    // hidden flags would show up in the expected lines.
    const std::vector<std::string> lines_{"0101:1/0A", "0101:2/00", "0101:3/55", "0101:4/01"};
};

TEST_F(FlagEditorTest, TickingABitWritesEveryFlagAndTheSystemFlagList)
{
    const QString job = openFlags(lines_);
    TEditFlagForm* w = openSys();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("System Function Flag"));
    EXPECT_EQ(grid(w)->Cells(0, 0), QStringLiteral("SF"));
    EXPECT_EQ(child<QLabel>(w, "Label1")->text(), QStringLiteral("SF-"));
    EXPECT_EQ(column(w, 0), (std::vector<std::string>{"001", "002", "004"}));
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"0A", "00", "01"}));
    // 0A ticks e and g.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(bits(w)->item(k)->checkState() == Qt::Checked, k == 4 || k == 6) << k;
    EXPECT_FALSE(w->Modified());
    // Bit a is the highest of the byte, 80 in hexadecimal, so 0A becomes 8A.
    bits(w)->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(grid(w)->CellBytes(2, 1), "8A");
    EXPECT_TRUE(w->Modified());
    // A sort by title before the save still writes number order.
    grid(w)->SortByColumn(1, true);
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "0101:"),
              (std::vector<std::string>{"0101:1/8A", "0101:2/00", "0101:3/55", "0101:4/01"}));
    // The list holds the hidden flag's 55 as well, so its index is the flag number less one.
    EXPECT_EQ(orvik::jobTables().Lists.SysFlagList.items, (std::vector<std::string>{"8A", "00", "55", "01"}));
}

TEST_F(FlagEditorTest, LinesAreTakenByTheirNumbers)
{
    openFlags({"0101:4/01", "0101:3/55", "0101:2/00", "0101:1/0A"});
    TEditFlagForm* w = openSys();
    ASSERT_NE(w, nullptr);
    // The lines stand in reverse in the job, yet each value lands beside its own flag. Taking them
    // by position would show 01 first.
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"0A", "00", "01"}));
}

TEST_F(FlagEditorTest, FindNextRunsOverTheFlagTexts)
{
    openFlags(lines_);
    TEditFlagForm* w = openSys();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->FindNext(QStringLiteral("receipt"), false));
    EXPECT_EQ(w->CurRow(), 2);
    // A match in a title leaves no bit selected. That is how this step differs from the next one,
    // which stays on the same row but selects bit c.
    EXPECT_TRUE(bits(w)->selectedItems().isEmpty());
    // The match lies in "receipt", after the semicolon, while the label shows only the part before
    // it.
    EXPECT_EQ(child<QLabel>(w, "TilFlgNameLb")->text(), QStringLiteral("PRINT"));
    ASSERT_TRUE(w->FindNext(QStringLiteral("receipt"), false));
    EXPECT_EQ(w->CurRow(), 2);
    ASSERT_EQ(bits(w)->selectedItems().size(), 1);
    EXPECT_EQ(bits(w)->row(bits(w)->selectedItems().front()), 2);
    // The search does not wrap round, and a failed search leaves the row where it was.
    EXPECT_FALSE(w->FindNext(QStringLiteral("receipt"), false));
    EXPECT_EQ(w->CurRow(), 2);
    // Backward from bit c: the title of the same flag.
    ASSERT_TRUE(w->FindPrevius(QStringLiteral("print"), false));
    EXPECT_EQ(w->CurRow(), 2);
    EXPECT_TRUE(bits(w)->selectedItems().isEmpty());
}

TEST_F(FlagEditorTest, BitsWithoutTextKeepTheirValue)
{
    const QString job = openFlags({"0101:1/ZZ", "0101:2/00", "0101:3/55", "0101:4/01"});
    TEditFlagForm* w = openSys();
    ASSERT_NE(w, nullptr);
    select(w, 3);  // flag 4: bit h has only its letter and separator
    EXPECT_EQ(bits(w)->item(0)->text(), QStringLiteral("a text"));
    // The value 01 has bit h set, but with no text the item can be neither ticked nor shown as
    // ticked. Recomputing the value from the ticks must still keep that bit, so the cell stays 01.
    EXPECT_FALSE(bits(w)->item(7)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(bits(w)->item(7)->checkState(), Qt::Unchecked);
    w->SysFlagClickCheck();
    EXPECT_EQ(grid(w)->CellBytes(2, 3), "01");
    EXPECT_FALSE(w->Modified());
    // A value that is not hexadecimal ticks nothing and stays as read.
    select(w, 1);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(bits(w)->item(k)->checkState(), Qt::Unchecked);
    w->SysFlagClickCheck();
    EXPECT_EQ(grid(w)->CellBytes(2, 1), "ZZ");
    // ZZ counts as no bits set once a bit is ticked, so ticking b gives 40 alone.
    bits(w)->item(1)->setCheckState(Qt::Checked);
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "0101:"),
              (std::vector<std::string>{"0101:1/40", "0101:2/00", "0101:3/55", "0101:4/01"}));
}

// The security tables are records of the large-register models.
TEST_F(FlagEditorTest, ReportSecurityShowsEveryFlag)
{
    openFlags(lines_, QStringLiteral("job.edf"), 203);
    auto* w = qobject_cast<TEditFlagForm*>(open(QStringLiteral("AEdit_SecuRep")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Report Security"));
    EXPECT_EQ(grid(w)->Cells(0, 0), QStringLiteral("No."));
    EXPECT_EQ(child<QLabel>(w, "Label1")->text(), QStringLiteral("Number-"));
}

TEST_F(FlagEditorTest, AMissingPadGivesAnEmptyEditorThatWritesNothing)
{
    const QString job = openFlags(lines_);
    QFile::remove(QString::fromStdString(orvik::PadPathOf(orvik::jobState().ParaPath)));
    // The pad is gone from disk, and clearing the cache keeps its earlier contents from filling
    // the grid.
    orvik::ClearParaFileCache();
    TEditFlagForm* w = openSys();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->DataRowCount(), 0);
    EXPECT_FALSE(w->FindNext(QStringLiteral("a"), false));
    // Read after the editor has opened, so the comparison covers the save alone.
    const std::string before = readFile(job);
    jobs_->File_Save();
    EXPECT_EQ(readFile(job), before);
}

}  // namespace
