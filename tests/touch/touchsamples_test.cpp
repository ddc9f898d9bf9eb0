// The touch-screen editor's state on copies of the bundled large-register
// samples (203: two layouts, order taker 11 x 12; 210: 6 x 13): what a save
// writes besides the edit, what opening writes, and the layout file beside the
// job.
#include "touchfixture.h"

#include "app/core/merge.h"
#include "app/core/presetline.h"
#include "editors/touch/core/touchcanvas.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>

using namespace touch;

namespace {

const char *baseOf(int model) { return model == 203 ? "ORVK203" : "ORVK210"; }

// A copy of the sample's job (and, when changed, of its parameter files) in a
// scratch folder, opened as the job lifecycle opens one.
class SampleJob {
public:
    explicit SampleJob(int model, const std::function<void(std::string &)> &jobEdit = {},
                       const std::function<void(std::string &)> &paraEdit = {})
        : model_(model)
    {
        const std::string bin = ORVIK_BIN_DIR;
        std::string job = coretest::read(bin + "/InitData/" + baseOf(model) + ".EDF");
        EXPECT_FALSE(job.empty());
        if (jobEdit)
            jobEdit(job);
        edfPath = scratch.write("JOB.EDF", job);
        paraPath = bin + "/para/" + baseOf(model) + ".PAM";
        if (paraEdit) {
            std::string pam = coretest::read(paraPath);
            paraEdit(pam);
            scratch.write("TM.PAD", coretest::read(bin + "/para/" + baseOf(model) + ".PAD"));
            paraPath = scratch.write("TM.PAM", pam);
        }
        open();
    }
    void open()
    {
        coretest::openJobTables(scratch, model_, paraPath, edfPath);
        orvik::jobState().ProgramDir = std::string(ORVIK_BIN_DIR) + "/";
    }
    std::string edf() const { return coretest::read(edfPath); }
    std::string modPath() const { return scratch.path("JOB.mod"); }
    std::string mod() const { return coretest::read(modPath()); }
    // Merges the pending edits into the job as File Save does.
    void merge() const
    {
        ASSERT_EQ(orvik::MergeModIntoJob(edfPath, modPath(), scratch.path("JOB.sed"), model_), 0);
    }

    coretest::Scratch scratch;
    std::string edfPath, paraPath;

private:
    int model_;
};

// Record lines of a text by "code:number" (or the whole head for codes above 9000).
std::map<std::string, std::string> records(const std::string &text)
{
    std::map<std::string, std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string l = text.substr(start, end - start);
        start = end + 2;
        const size_t slash = l.find('/');
        if (l.size() > 5 && l[4] == ':' && slash != std::string::npos)
            out[l.substr(0, slash)] = l.substr(slash + 1);
        else if (l.rfind("9011:R", 0) == 0)
            out[l.substr(0, l.find('\t'))] = l;
    }
    return out;
}

std::vector<int> numbersOf(const std::string &text, const std::string &code)
{
    std::vector<int> out;
    for (const auto &[k, v] : records(text))
        if (k.rfind(code + ":", 0) == 0)
            out.push_back(std::stoi(k.substr(code.size() + 1)));
    return out;
}

int highest(const std::vector<int> &v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// The caption filler the writer appends (grave accents) left out.
std::string withoutFiller(std::string s)
{
    std::erase(s, '\x60');
    return s;
}

void typeCaption(TouchEditorState &st, int col, int row, const std::string &text)
{
    st.SelectCells(col, row, col, row);
    ASSERT_NE(st.NumToPKeyImgDat(col, row), nullptr) << col << "," << row;
    int caret = int(text.size());
    bool beeped = false;
    st.BtnCapEditChange(text, caret, beeped);
}

} // namespace

// Opening look-up screen 2 writes nothing; the screens the job lacks come with
// the first save the user asks for, never beyond the model's record counts.
TEST(TouchSamples, LookUpScreenCompletionWaitsForASaveAndStaysInsideTheRecordCount)
{
    struct Case {
        int model;
        int extraLookUps;   // look-up PLUs added to the sample's twenty
        int held;           // records the descriptor holds
    };
    for (const Case &c : {Case{210, 0, 1560}, Case{203, 0, 2640}, Case{210, 20, 1560}, Case{203, 20, 2640}}) {
        SCOPED_TRACE(testing::Message() << c.model << " + " << c.extraLookUps);
        SampleJob job(c.model, [&](std::string &bytes) {
            std::string more;
            for (int i = 21; i <= 20 + c.extraLookUps; ++i)
                more += "7004:" + std::to_string(i) + "/NMORE " + std::to_string(i) + "\tF00\tU10\r\n";
            const size_t at = bytes.find("7004:1/");
            bytes.insert(at, more);   // record numbers place them; the order of lines does not matter
        });
        const std::string before = job.edf();
        {
            TouchEditorState st(LookUp2);
            ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
            EXPECT_EQ(st.LookUpPluList.Count(), 20 + c.extraLookUps);
            EXPECT_EQ(int(st.ScreenKeyLines.size()), c.held);
            EXPECT_FALSE(st.Modified);
            EXPECT_EQ(job.edf(), before);
            EXPECT_FALSE(coretest::exists(job.modPath()));
            // The close without an edit writes nothing.
            st.WriteModData();
            EXPECT_FALSE(coretest::exists(job.modPath()));
        }
        // An edit saved brings the completed screens with it.
        TouchEditorState st(LookUp2);
        ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
        EXPECT_EQ(job.edf(), before);
        typeCaption(st, 1, st.Rows, "EDITED");
        st.WriteModData();
        const std::string mod = job.mod();
        const std::vector<int> keys = numbersOf(mod, "5107"), pos = numbersOf(mod, "5114");
        EXPECT_EQ(highest(keys), c.held);
        EXPECT_EQ(highest(pos), c.held);
        // The completed screens and the shown screen stored.
        const size_t made = size_t(c.held) - numbersOf(before, "5107").size();
        EXPECT_GE(keys.size(), made + 1);
        EXPECT_LE(keys.size(), made + size_t(st.ScreenKeysPerScreen()));
        EXPECT_NE(mod.find("EDITED"), std::string::npos);
        job.merge();
        // Opened again, the job holds every screen and nothing is made.
        TouchEditorState again(LookUp2);
        ASSERT_EQ(again.Setup(job.edfPath), SetupOk);
        EXPECT_EQ(int(again.ScreenKeyLines.size()), c.held);
        EXPECT_EQ(std::count(again.ScreenChangeMarks.begin(), again.ScreenChangeMarks.end(), "1"), 0);
        EXPECT_EQ(again.LkupScreensHeld(), c.held / again.ScreenKeysPerScreen());
    }
}

// The layout file beside the job is read at every set-up; a save writes only
// the screen stored, so what the job got since (a PLU renamed) stays.
TEST(TouchSamples, ReadingTheLookUpLayoutFileKeepsWhatTheJobGotSince)
{
    SampleJob job(210);
    {
        TouchEditorState st(LookUp2);
        ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
        typeCaption(st, 2, 2, "AB");
        st.WriteModData();
    }
    ASSERT_TRUE(coretest::exists(job.scratch.path("JOB.tll")));
    job.merge();
    // The PLU editor renames a key of screen 5.
    std::string bytes = job.edf();
    const size_t at = bytes.find("\r\n5107:320/");
    ASSERT_NE(at, std::string::npos);
    const size_t n = bytes.find("\tN", at);
    bytes.replace(n + 2, 7, "RENAMED");
    job.scratch.write("JOB.EDF", bytes);
    const std::string renamed = records(bytes)["5107:320"];

    TouchEditorState st(LookUp2);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    EXPECT_EQ(std::count(st.ScreenChangeMarks.begin(), st.ScreenChangeMarks.end(), "1"), 0);
    typeCaption(st, 1, 13, "YY");
    st.WriteModData();
    const std::vector<int> keys = numbersOf(job.mod(), "5107");
    ASSERT_FALSE(keys.empty());
    EXPECT_LE(highest(keys), 78);   // screen 1 only
    job.merge();
    EXPECT_EQ(records(job.edf())["5107:320"], renamed);
}

// Every blank key of a look-up screen is its own key: a caption typed on one
// reaches that key alone, and the others are written as they were read.
TEST(TouchSamples, ACaptionOnOneBlankLookUpKeyChangesThatKeyAlone)
{
    for (int model : {210, 203}) {
        SCOPED_TRACE(model);
        SampleJob job(model);
        const auto before = records(job.edf());
        TouchEditorState st(LookUp2);
        ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
        // A blank key of the shown screen.
        int col = 0, row = 0;
        for (int c = st.Cols; c >= 1 && !col; --c)
            for (int r = 1; r <= st.Rows && !col; ++r)
                if (IsKeySize(st.Cell(c, r).SizeCode) && st.Cell(c, r).KeyNo == 0)
                    col = c, row = r;
        ASSERT_GT(col, 0);
        const int slot = st.LkupSlotOfCell(col, row) + 1;
        typeCaption(st, col, row, "AB");
        EXPECT_EQ(st.KeyDataOfCell(col, row)->Caption, "AB");
        st.WriteModData();
        const auto mod = records(job.mod());
        int blanks = 0;
        for (int n = 1; n <= st.ScreenKeysPerScreen(); ++n) {
            const std::string key = "5107:" + std::to_string(n);
            if (n == slot) {
                ASSERT_EQ(mod.count(key), 1u);
                EXPECT_NE(mod.at(key).find("\tNAB\x60"), std::string::npos) << mod.at(key);
                continue;
            }
            if (!mod.count(key))
                continue;
            blanks += before.at(key).find("C0000") != std::string::npos;
            EXPECT_EQ(mod.at(key), before.at(key)) << key;
            EXPECT_EQ(mod.at("5114:" + std::to_string(n)), before.at("5114:" + std::to_string(n))) << n;
        }
        EXPECT_GT(blanks, 10);
    }
}

// One caption edit saved on the REG screen: every key record, look-up key and
// PLU button the edit did not reach is written as the job holds it (colours in
// the digits their fields declare; the caption filler allowed), and the hard
// PLU keys without a 9011 line keep their own captions and colours.
TEST(TouchSamples, OneEditSavedKeepsEveryRecordItDidNotReach)
{
    for (int model : {210, 203}) {
        SCOPED_TRACE(model);
        SampleJob job(model);
        const auto before = records(job.edf());
        TouchEditorState st(Reg);
        ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
        // "PLU 5" (hard PLU key 5, no such PLU in the job) shows its own line's caption and colours.
        const TBtnData *plu5 = st.NumToPKeyImgDatScreen(st.HardPluBase + 4);
        ASSERT_NE(plu5, nullptr);
        EXPECT_EQ(plu5->Caption, "PLU 5");
        EXPECT_EQ(ColorToEcrCode(plu5->BackColor, st.ColorDepth), 0x07E0);
        // PLU 10 takes its 9011 line, as before.
        EXPECT_EQ(st.NumToPKeyImgDatScreen(st.HardPluBase + 9)->Caption, "COFFEE");

        typeCaption(st, st.Cols - 1, st.Rows, "HELLO");   // CASH
        st.WriteModData();
        const auto mod = records(job.mod());
        int keyLines = 0;
        for (const auto &[key, data] : mod) {
            SCOPED_TRACE(key);
            if (data.find("HELLO") != std::string::npos) {
                EXPECT_EQ(key.substr(0, 5), "5101:");
                continue;
            }
            ASSERT_EQ(before.count(key), 1u);
            // PLU 10's key shows its PLU's 9011 line and is written so.
            if (data.find("\tC" + Sw4(st.HardPluBase + 9)) != std::string::npos) {
                EXPECT_EQ(withoutFiller(data), "OF800\tBFFFF\tC" + Sw4(st.HardPluBase + 9) + "\tNCOFFEE");
                continue;
            }
            EXPECT_EQ(withoutFiller(data), withoutFiller(before.at(key)));
            keyLines += key.rfind("5101:", 0) == 0;
        }
        EXPECT_GE(keyLines, 10);
        EXPECT_GE(std::count_if(mod.begin(), mod.end(), [](const auto &e) { return e.first.rfind("5122:", 0) == 0; }),
                  20);
    }
}

// The table plan writes no table record above the model's count, and a cell
// whose record would lie beyond it takes no table number.
TEST(TouchSamples, TablePlanWritesNoTableBeyondTheCount)
{
    struct Case {
        int model;
        int count;   // 5105 records the parameter file gives
    };
    for (const Case &c : {Case{203, 616}, Case{210, 616}}) {
        SCOPED_TRACE(c.model);
        SampleJob job(c.model, {}, [&](std::string &pam) {
            const size_t at = pam.find("#5105,");
            const size_t end = pam.find(",T", at);
            const size_t comma = pam.rfind(',', end - 1);
            pam.replace(comma + 1, end - comma - 1, std::to_string(c.count));
        });
        TouchEditorState st(TablePlan);
        ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
        EXPECT_EQ(st.TableRecordsHeld(), c.count);
        const int perPage = st.Layout.cols * st.Layout.rows - 1;
        st.SelectCells(2, 2, 2, 2);
        EXPECT_EQ(st.TableNumEdtChange("5"), "5");
        st.SeatNumEdtChange("4");
        st.GroupNumEdtChange("3");
        // The last page that holds a table record, and the first that does not.
        const int lastPage = (c.count - 1) / perPage;
        st.LocationPage = lastPage;
        st.SelectCells(1, 1, 1, 1);
        EXPECT_EQ(st.TableNumEdtChange("9"), "9");
        if (lastPage < 7) {
            st.LocationPage = 7;
            st.SelectCells(1, 1, 1, 1);
            EXPECT_EQ(st.TableNumEdtChange("8"), "0");
        }
        st.LocationPage = 0;
        st.WriteModData();
        const std::string mod = job.mod();
        EXPECT_EQ(highest(numbersOf(mod, "5105")), c.count);
        EXPECT_EQ(numbersOf(mod, "5105").size(), size_t(c.count));
        const auto recs = records(mod);
        const int cell22 = st.TableRecordOfCell(2, 2, 0);
        EXPECT_EQ(recs.at("5105:" + std::to_string(cell22)).substr(0, 8), "T5\tS4\tG3");
        EXPECT_EQ(recs.at("5105:" + std::to_string(lastPage * perPage + 1)).substr(0, 2), "T9");
        EXPECT_EQ(mod.find("T8\t"), std::string::npos);
    }
}

// An image linked to a function key changes the image field of the function's
// record only; the record is found by the code it holds, also when a record
// before it holds a code the key-name lists do not know.
TEST(TouchSamples, ImageLinkOfAFunctionKeyKeepsTheRecordsFunction)
{
    SampleJob job(203, [](std::string &bytes) {
        const size_t at = bytes.find("\r\n5161:3/C");
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at + 10, 4, "7777");   // a function the lists do not hold
    });
    const auto before = records(job.edf());
    TouchEditorState st(Reg);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    // A function key of the screen whose record comes after the changed one.
    int col = 0, row = 0, record = 0;
    for (int c = 1; c <= st.Cols && !col; ++c)
        for (int r = 1; r <= st.Rows && !col; ++r) {
            const int key = st.Cell(c, r).KeyNo;
            if (!IsKeySize(st.Cell(c, r).SizeCode) || key <= 255 || st.InRange(key, st.HardPluBase, st.HardPluCount))
                continue;
            for (int n = 4; n <= 40 && !col; ++n) {
                const auto it = before.find("5161:" + std::to_string(n));
                if (it != before.end() && it->second.substr(0, 5) == "C" + Sw4(key))
                    col = c, row = r, record = n;
            }
        }
    ASSERT_GT(col, 0);
    st.LinkImage(col, row, 12);
    st.WriteModData();
    const auto mod = records(job.mod());
    const std::string key = "5161:" + std::to_string(record);
    ASSERT_EQ(mod.count(key), 1u);
    EXPECT_EQ(mod.at(key), before.at(key).substr(0, 5) + "\tE0C00");
    for (const auto &[k, data] : mod)
        if (k.rfind("5161:", 0) == 0) {
            EXPECT_EQ(data.substr(0, 5), before.at(k).substr(0, 5)) << k;
        }
}

// The layout file of a REG screen, opened by the Open button, carries its
// design to another copy of the job: a larger key and the cells it covers
// come back as saved.
TEST(TouchSamples, LayoutFileRoundTripReproducesTheSavedGrid)
{
    for (int model : {210, 203}) {
        SCOPED_TRACE(model);
        SampleJob first(model);
        TouchEditorState st(Reg);
        ASSERT_EQ(st.Setup(first.edfPath), SetupOk);
        ASSERT_TRUE(st.SelectCells(3, 6, 3, 6));
        ASSERT_TRUE(st.AssignKey(0x0105));
        ASSERT_TRUE(st.SizeButton(2, 2));
        st.WriteModData();
        const std::string layout = coretest::read(first.scratch.path("JOB.tlr"));
        ASSERT_NE(layout.find("X03Y06T$22N$0105"), std::string::npos);

        SampleJob second(model);
        second.scratch.write("design.tlr", layout);
        TouchEditorState again(Reg);
        ASSERT_EQ(again.Setup(second.edfPath), SetupOk);
        ASSERT_EQ(again.OpenBtnFile(second.scratch.path("design.tlr"), true), 0);
        again.Modified = again.ButtonsChanged = again.PositionsChanged = true;
        EXPECT_EQ(again.CellLines(), st.CellLines());
        EXPECT_EQ(again.Cell(4, 5).SizeCode, 0);
        // A further edit saved writes the larger key with no key inside it.
        ASSERT_TRUE(again.SelectCells(1, 1, 1, 1));
        ASSERT_TRUE(again.SizeButton(1, 1));
        again.WriteModData();
        EXPECT_EQ(again.CellLines(), st.CellLines());
        const auto pos = records(second.mod());
        for (const auto &[k, data] : pos)
            if (k.rfind("5110:", 0) == 0 || k.rfind("5141:", 0) == 0) {
                const LayoutCell lc = (*again.LayoutTablePtr)[size_t(std::stoi(k.substr(5)) - 1)];
                if ((lc.col == 4 && (lc.row == 5 || lc.row == 6)) || (lc.col == 3 && lc.row == 5)) {
                    EXPECT_NE(data.find("\tI00\tW00"), std::string::npos) << k << " " << data;
                }
            }
    }
}

// Each sample's own REG layout, saved and opened again, places every key:
// none is left as kept.
TEST(TouchSamples, ALayoutFileJustSavedPlacesEveryKey)
{
    for (int model : {210, 203}) {
        SCOPED_TRACE(model);
        SampleJob job(model);
        TouchEditorState st(Reg);
        ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
        const auto before = st.CellLines();
        st.SaveBtnFile(job.scratch.path("again.tlr"));
        ASSERT_EQ(st.OpenBtnFile(job.scratch.path("again.tlr")), 0);
        for (const auto &[c, r] : st.KeptByOpen)
            ADD_FAILURE() << "kept " << c << "," << r << " " << st.CellLines()[size_t((c - 1) * st.Rows + r - 1)];
        EXPECT_EQ(st.CellLines(), before);
    }
}

// Cell lines of a layout file pass the size buttons' checks, and its captions
// the caption edit's.
TEST(TouchSamples, LayoutFileLinesThatDoNotFitAreIgnored)
{
    SampleJob job(210);
    TouchEditorState fresh(Reg);
    ASSERT_EQ(fresh.Setup(job.edfPath), SetupOk);
    const std::string longCaption(38, 'W');
    struct Case {
        const char *what;
        std::string line;
    };
    const std::vector<Case> misfits{
        {"anchored too high", "X01Y02T$14N$0104"},
        {"too wide", "X06Y13T$22N$0105"},
        {"a size the model has not", "X01Y13T$36N$0104"},
        {"over a locked cell", "X02Y04T$12N$0104"},
    };
    for (const Case &c : misfits) {
        SCOPED_TRACE(c.what);
        job.scratch.write("misfit.tlr", "MODEL:210\r\nCATEGORY:0\r\n" + c.line + "\r\n");
        TouchEditorState st(Reg);
        ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
        st.Cell(2, 3).SizeCode = 255;
        const auto before = st.CellLines();
        EXPECT_EQ(st.OpenBtnFile(job.scratch.path("misfit.tlr")), 0);
        EXPECT_EQ(st.CellLines(), before);
    }
    // A fitting line is taken; a long caption is cut to 16 and loses the large mark.
    job.scratch.write("fits.tlr", "MODEL:210\r\nCATEGORY:0\r\nX02Y04T$12N$0104\r\nFC$0105\tS\tN" + longCaption
                                      + "\tL1\tF$00000000\tB$00FFFFFF\r\n");
    TouchEditorState st(Reg);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    EXPECT_EQ(st.OpenBtnFile(job.scratch.path("fits.tlr")), 0);
    EXPECT_EQ(st.Cell(2, 4).SizeCode, 0x12);
    EXPECT_EQ(st.Cell(2, 4).KeyNo, 0x0104);
    const TBtnData *cash = st.FuncBtnList.BtnDataItem(st.FuncBtnList.IndexOfCode(0x0105));
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(cash->Caption, std::string(16, 'W'));
    EXPECT_FALSE(cash->Large);
}

// A locked cell of a layout file stays locked, so that no key grows over it;
// a covered-cell line counts only under a key the file placed.
TEST(TouchSamples, LayoutFileLockedAndCoveredCells)
{
    SampleJob job(210);
    struct Case {
        const char *what;
        std::vector<std::string> lines;
        std::map<std::pair<int, int>, std::pair<int, int>> cells;   // (col, row) -> (size, key); others as before
    };
    const std::vector<Case> cases{
        {"a locked cell", {"X02Y05T$FFN$0102"}, {{{2, 5}, {255, 0x0102}}}},
        {"covered cells under a key that does not fit",
         {"X01Y01T$22N$0104", "X01Y02T$00N$0000", "X02Y01T$00N$0000", "X02Y02T$00N$0000"},
         {}},
        {"a covered cell under no key", {"X05Y05T$00N$0000"}, {}},
        {"covered cell above the key placed (read before it)", {"X02Y03T$00N$0000", "X02Y04T$12N$0104"},
         {{{2, 3}, {0, 0}}, {{2, 4}, {0x12, 0x0104}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = "MODEL:210\r\nCATEGORY:0\r\n";
        for (const std::string &l : c.lines)
            text += l + "\r\n";
        job.scratch.write("cells.tlr", text);
        TouchEditorState st(Reg);
        ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
        std::vector<std::pair<int, int>> before;
        for (int col = 1; col <= st.Cols; ++col)
            for (int row = 1; row <= st.Rows; ++row)
                before.emplace_back(st.Cell(col, row).SizeCode, st.Cell(col, row).KeyNo);
        ASSERT_EQ(st.OpenBtnFile(job.scratch.path("cells.tlr")), 0);
        size_t i = 0;
        for (int col = 1; col <= st.Cols; ++col)
            for (int row = 1; row <= st.Rows; ++row, ++i) {
                const auto want = c.cells.count({col, row}) ? c.cells.at({col, row}) : before[i];
                EXPECT_EQ(std::make_pair(int(st.Cell(col, row).SizeCode), st.Cell(col, row).KeyNo), want)
                    << col << "," << row;
            }
    }
    // The lock read from the file holds against a key grown over it.
    job.scratch.write("cells.tlr", "MODEL:210\r\nCATEGORY:0\r\nX02Y05T$FFN$0102\r\n");
    TouchEditorState st(Reg);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    ASSERT_EQ(st.OpenBtnFile(job.scratch.path("cells.tlr"), true), 0);
    ASSERT_EQ(st.Cell(2, 5).SizeCode, 255);
    const int left = st.Cell(1, 5).SizeCode;
    ASSERT_TRUE(st.SelectCells(1, 5, 1, 5));
    st.SizeButton(2, 1);
    EXPECT_EQ(st.Cell(1, 5).SizeCode, left);
    EXPECT_EQ(st.Cell(2, 5).SizeCode, 255);
}

// The REG screen saved with its layout file; then another program recaptions
// one key and blanks another in the job. Set up again, the screen shows both
// as the job holds them and writes its file again to agree; the font colour
// the file gave the first key, finer than the register's colours, stays where
// the register codes the job's colour alike. Set up once more, the file is
// left as it is; on a read-only job the screen shows the job and the file
// stays as it was.
TEST(TouchSamples, TheJobsRecordsRuleOverTheLayoutFileBesideIt)
{
    SampleJob job(210);
    std::pair<int, int> a{0, 0}, b{0, 0};
    int recordA = 0, recordB = 0;
    const ColorRef fine = 0x00010101;
    {
        TouchEditorState st(Reg);
        ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
        ASSERT_EQ(ColorToEcrHex(fine, st.ColorDepth), ColorToEcrHex(0, st.ColorDepth));
        // Two function keys with buttons of their own.
        for (int n = 1; n <= kLayoutEntries && !recordB; ++n) {
            const LayoutCell lc = (*st.LayoutTablePtr)[size_t(n - 1)];
            if (lc.col < 1 || lc.col > st.Cols || lc.row < 1 || lc.row > st.Rows)
                continue;
            const int key = st.Cell(lc.col, lc.row).KeyNo;
            if (!IsKeySize(st.Cell(lc.col, lc.row).SizeCode) || key <= 255 || st.InRange(key, st.HardPluBase, st.HardPluCount)
                || !st.NumToPKeyImgDat(lc.col, lc.row) || (recordA && st.Cell(a.first, a.second).KeyNo == key))
                continue;
            (recordA ? b : a) = {lc.col, lc.row};
            (recordA ? recordB : recordA) = n;
        }
        ASSERT_GT(recordB, 0);
        typeCaption(st, a.first, a.second, "MINE1");
        st.NumToPKeyImgDat(a.first, a.second)->FontColor = fine;
        typeCaption(st, b.first, b.second, "MINE2");
        st.WriteModData();
        job.merge();
    }
    const std::string saved = coretest::read(job.scratch.path("JOB.tlr"));
    ASSERT_NE(saved.find("NMINE1"), std::string::npos);
    std::string edf = job.edf();
    auto rewrite = [&](int n, const std::function<void(std::string &)> &change) {
        const std::string head = "\r\n5101:" + std::to_string(n) + "/";
        const size_t at = edf.find(head);
        ASSERT_NE(at, std::string::npos) << head;
        const size_t from = at + head.size(), end = edf.find("\r\n", from);
        std::string data = edf.substr(from, end - from);
        change(data);
        edf.replace(from, end - from, data);
    };
    rewrite(recordA, [](std::string &data) { data.replace(data.find("\tNMINE1") + 2, 6, "OTHER1"); });
    rewrite(recordB, [](std::string &data) { data.replace(data.find("\tC") + 2, 4, "0000"); });
    job.scratch.write("JOB.EDF", edf);
    job.open();

    auto expectTheJob = [&](TouchEditorState &st) {
        const TBtnData *shown = st.NumToPKeyImgDat(a.first, a.second);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->Caption, "OTHER1");
        EXPECT_EQ(shown->FontColor, fine);
        EXPECT_EQ(st.Cell(b.first, b.second).KeyNo, 0);
        EXPECT_FALSE(st.Modified);
    };
    {
        TouchEditorState st(Reg);
        ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
        expectTheJob(st);
    }
    const std::string agreed = coretest::read(job.scratch.path("JOB.tlr"));
    EXPECT_EQ(agreed.find("NMINE1"), std::string::npos);
    EXPECT_NE(agreed.find("NOTHER1"), std::string::npos);
    {
        TouchEditorState st(Reg);
        ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
        expectTheJob(st);
        EXPECT_EQ(coretest::read(job.scratch.path("JOB.tlr")), agreed);
    }
    job.scratch.write("JOB.tlr", saved);
    orvik::jobState().ReadOnly = true;
    {
        TouchEditorState st(Reg);
        ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
        expectTheJob(st);
    }
    orvik::jobState().ReadOnly = false;
    EXPECT_EQ(coretest::read(job.scratch.path("JOB.tlr")), saved);
}

// A PLU renamed in the PLU editor after a layout file was written keeps its
// new name on its hard PLU key when the touch editor saves again: the PLU's
// caption line in the job rules over the file's older line of that PLU.
TEST(TouchSamples, APluRenamedSinceTheLayoutFileKeepsItsNameOnItsKey)
{
    SampleJob job(210);
    {
        TouchEditorState st(Reg);
        ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
        typeCaption(st, 5, 13, "A");
        st.WriteModData();
        job.merge();
    }
    const std::string layout = coretest::read(job.scratch.path("JOB.tlr"));
    ASSERT_NE(layout.find("S00000000000010\tNCOFFEE"), std::string::npos) << layout;
    // The PLU editor's rename: the PLU's 9011 line takes the new name.
    std::string edf = job.edf();
    const size_t at = edf.find("9011:R00000000000010\t");
    ASSERT_NE(at, std::string::npos);
    const size_t x = edf.find("\tX", at), end = edf.find("\r\n", at);
    edf.replace(x + 2, end - x - 2, "RENAMED" + std::string(9, '\x60'));
    job.scratch.write("JOB.EDF", edf);
    job.open();

    TouchEditorState st(Reg);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    typeCaption(st, 3, 13, "B");
    st.WriteModData();
    const auto mod = records(job.mod());
    ASSERT_TRUE(mod.count("5101:22"));
    EXPECT_NE(mod.at("5101:22").find("\tNRENAMED"), std::string::npos) << mod.at("5101:22");
    EXPECT_EQ(coretest::read(job.scratch.path("JOB.tlr")).find("NCOFFEE"), std::string::npos);
}

// A save whose records cannot be appended leaves the layout file as it was.
TEST(TouchSamples, FailedAppendKeepsThePreviousLayoutFile)
{
    SampleJob job(210);
    TouchEditorState st(Reg);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    typeCaption(st, st.Cols - 1, st.Rows, "PAY");
    st.WriteModData();
    const std::string layout = coretest::read(job.scratch.path("JOB.tlr"));
    ASSERT_FALSE(layout.empty());
    QFile::remove(QString::fromStdString(job.modPath()));
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(job.modPath())));

    ASSERT_TRUE(st.SelectCells(3, 3, 3, 3));
    ASSERT_TRUE(st.AssignKey(0x0101));
    ASSERT_TRUE(st.SizeButton(2, 2));
    EXPECT_THROW(st.WriteModData(), std::runtime_error);
    EXPECT_EQ(coretest::read(job.scratch.path("JOB.tlr")), layout);
    EXPECT_TRUE(st.Modified);   // the edits wait for the next save

    // Without a previous file none is left.
    SampleJob other(210);
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(other.modPath())));
    TouchEditorState o(Reg);
    ASSERT_EQ(o.Setup(other.edfPath), SetupOk);
    ASSERT_TRUE(o.SelectCells(3, 3, 3, 3));
    ASSERT_TRUE(o.SizeButton(2, 2));
    EXPECT_THROW(o.WriteModData(), std::runtime_error);
    EXPECT_FALSE(coretest::exists(other.scratch.path("JOB.tlr")));
}

// Selections and sizes stay inside the grid.
TEST(TouchSamples, CellsBeyondTheGridAreRefused)
{
    SampleJob job(210);
    TouchEditorState st(Reg);
    ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
    ASSERT_EQ(st.Rows, 13);
    const auto before = st.CellLines();
    EXPECT_FALSE(st.SelectCells(1, 20, 1, 20));
    EXPECT_FALSE(st.SelectCells(0, 1, 2, 2));
    EXPECT_FALSE(st.SelectCells(1, 1, 7, 1));
    EXPECT_EQ(st.KeySel.left, 1);
    EXPECT_EQ(st.KeySel.top, 1);
    // The state's selection set past the grid by a caller: no size is taken.
    st.SelCol = 1;
    st.SelRow = 20;
    EXPECT_FALSE(st.BtnSizeChange(1, 2));
    st.SelCol = 6;
    st.SelRow = 13;
    EXPECT_FALSE(st.BtnSizeChange(2, 1));
    EXPECT_EQ(st.CellLines(), before);
}

// A PLU renamed in the PLU editor after Look Up Screen wrote its layout file
// keeps its new name on its look-up key of the shown screen at the next save:
// the job's caption of a look-up item rules over the file's older one.
TEST(TouchSamples, ALookUpItemRenamedSinceTheLayoutFileKeepsItsName)
{
    for (int model : {203, 210}) {
        SCOPED_TRACE(model);
        SampleJob job(model);
        {
            TouchEditorState st(LookUp2);
            ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
            typeCaption(st, 2, 2, "AB");
            st.WriteModData();
        }
        ASSERT_TRUE(coretest::exists(job.scratch.path("JOB.tll")));
        job.merge();
        // The PLU editor's rename of PLU 10, the first item of look-up PLU 1.
        std::string bytes = job.edf();
        const size_t at = bytes.find("5107:1/");
        ASSERT_NE(at, std::string::npos);
        const size_t n = bytes.find("\tNPLU 1", at);
        ASSERT_NE(n, std::string::npos);
        bytes.replace(n + 2, 5, "NEWNM");
        job.scratch.write("JOB.EDF", bytes);

        TouchEditorState st(LookUp2);
        ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
        int col = 0, row = 0;   // a blank key of the shown screen, not the first one captioned
        for (int c = st.Cols; c >= 1 && !col; --c)
            for (int r = 1; r <= st.Rows && !col; ++r)
                if (st.Cell(c, r).SizeCode == 0x11 && st.Cell(c, r).KeyNo == 0 && std::pair(c, r) != std::pair(2, 2))
                    col = c, row = r;
        ASSERT_GT(col, 0);
        typeCaption(st, col, row, "YY");
        st.WriteModData();
        const auto mod = records(job.mod());
        ASSERT_TRUE(mod.count("5107:1"));
        EXPECT_NE(mod.at("5107:1").find("\tNNEWNM"), std::string::npos) << mod.at("5107:1");
        EXPECT_EQ(coretest::read(job.scratch.path("JOB.tll")).find("NPLU 1`"), std::string::npos);
    }
}

namespace {

// The key rectangles of the 5110 lines of a text (x, y, width, height; the
// empty ones left out).
std::vector<std::array<int, 4>> keyRectangles(const std::string &text)
{
    std::vector<std::array<int, 4>> out;
    for (const auto &[k, data] : records(text))
        if (k.rfind("5110:", 0) == 0) {
            const std::array<int, 4> r{ReadSw4(TaggedField(data, 'H')), ReadSw4(TaggedField(data, 'V')),
                                       HexValue(TaggedField(data, 'I'), 0), HexValue(TaggedField(data, 'W'), 0)};
            if (r[2] > 0 && r[3] > 0)
                out.push_back(r);
        }
    return out;
}

} // namespace

// A REG layout file saved on the 11 x 12 model and opened on the 6 x 13 one:
// with its MODEL line it is refused (116) and nothing changes; without one,
// the lines outside the grid are refused rather than moved onto its edge, and
// no key overlaps another: what is saved holds disjoint key rectangles inside
// the screen, and the layout the editor writes then reads back the same.
TEST(TouchSamples, ALayoutFileOfAnotherModelLeavesNoOverlappingKeys)
{
    SampleJob big(203);
    std::string layout;
    {
        TouchEditorState st(Reg);
        ASSERT_EQ(st.Setup(big.edfPath), SetupOk);
        ASSERT_EQ(st.Cols, 11);
        st.SaveBtnFile(big.scratch.path("x203.tlr"));
        layout = coretest::read(big.scratch.path("x203.tlr"));
        ASSERT_EQ(layout.rfind("MODEL:203\r\n", 0), 0u);
    }
    struct Case {
        const char *what;
        std::string file;
        int result;
    };
    const Case cases[] = {
        {"as saved", layout, 116},
        {"without its MODEL line", layout.substr(layout.find("\r\n") + 2), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SampleJob job(210);
        job.scratch.write("x203.tlr", c.file);
        TouchEditorState st(Reg);
        ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
        ASSERT_EQ(st.Cols, 6);
        ASSERT_EQ(st.Rows, 13);
        const auto before = st.CellLines();
        EXPECT_EQ(st.OpenBtnFile(job.scratch.path("x203.tlr"), true), c.result);
        if (c.result != 0) {
            EXPECT_EQ(st.CellLines(), before);
            continue;
        }
        // Every cell under one key at most, every key inside the grid.
        std::map<std::pair<int, int>, int> owners;
        for (int col = 1; col <= st.Cols; ++col)
            for (int row = 1; row <= st.Rows; ++row)
                if (const int code = st.Cell(col, row).SizeCode; st.IsSize(code)) {
                    EXPECT_LE(col + (code >> 4) - 1, st.Cols) << col << "," << row;
                    EXPECT_GE(row - (code & 15) + 1, 1) << col << "," << row;
                    for (int i = col; i < col + (code >> 4); ++i)
                        for (int j = row - (code & 15) + 1; j <= row; ++j)
                            EXPECT_EQ(++owners[std::pair(i, j)], 1) << i << "," << j << " (key at " << col << "," << row << ")";
                }
        st.Modified = st.ButtonsChanged = st.PositionsChanged = true;
        st.WriteModData();
        job.merge();
        // The layout the editor then wrote, read over the job again, is the same.
        {
            TouchEditorState again(Reg);
            ASSERT_EQ(again.Setup(job.edfPath), SetupOk);
            EXPECT_EQ(again.CellLines(), st.CellLines());
        }
        const auto keys = keyRectangles(job.edf());
        ASSERT_FALSE(keys.empty());
        const int right = st.OriginX + int(st.Cols * st.CellWidth), top = st.OriginY + int(st.Rows * st.CellHeight);
        for (size_t a = 0; a < keys.size(); ++a) {
            const auto &p = keys[a];
            EXPECT_TRUE(p[0] >= st.OriginX && p[1] >= st.OriginY && p[0] + p[2] <= right + 1 && p[1] + p[3] <= top + 1)
                << p[0] << "," << p[1] << " " << p[2] << "x" << p[3];
            for (size_t b = a + 1; b < keys.size(); ++b) {
                const auto &q = keys[b];
                EXPECT_FALSE(p[0] < q[0] + q[2] && q[0] < p[0] + p[2] && p[1] < q[1] + q[3] && q[1] < p[1] + p[3])
                    << p[0] << "," << p[1] << " " << p[2] << "x" << p[3] << " and " << q[0] << "," << q[1] << " "
                    << q[2] << "x" << q[3];
            }
        }
        EXPECT_FALSE(st.KeptByOpen.empty());   // the 6 x 13 keys the file has no line for
    }
}

// The two layouts of one REG screen share their look-up key and PLU buttons
// (one record each): a large-font mark set or cleared on the cashier-station
// layout is what the order-taker layout reads from its section of the layout
// file (and of the other REG page's), so opening either again without an edit
// writes neither file, and each section stays where it was.
TEST(TouchSamples, ASharedButtonSavedOnOneLayoutOpensUnchangedOnTheOther)
{
    struct Row {
        int screen;
        bool large;
    };
    for (const Row row : {Row{Reg, true}, Row{Reg, false}, Row{Reg2, true}, Row{Reg2, false}}) {
        SCOPED_TRACE(std::to_string(row.screen) + (row.large ? " large" : " not large"));
        SampleJob job(203);
        const std::string own = job.scratch.path(std::string("JOB") + TouchEditorState::LayoutExtension(row.screen));
        const std::string sibling =
            job.scratch.path(std::string("JOB") + TouchEditorState::LayoutExtension(row.screen == Reg ? Reg2 : Reg));
        // Both REG pages have their layout file (each written by its own save).
        for (int screen : {Reg2, Reg}) {
            TouchEditorState st(screen);
            ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
            st.SaveBtnFile(job.scratch.path(std::string("JOB") + TouchEditorState::LayoutExtension(screen)));
        }
        // The cell of a look-up key on a layout's grid, placed on its first
        // key when the grid does not show it.
        auto lookUpKey = [](TouchEditorState &st, int code) -> std::pair<int, int> {
            std::pair<int, int> first{0, 0};
            for (int c = 1; c <= st.Cols; ++c)
                for (int r = 1; r <= st.Rows; ++r) {
                    if (!IsKeySize(st.Cell(c, r).SizeCode))
                        continue;
                    if (st.Cell(c, r).KeyNo == code)
                        return {c, r};
                    if (first.first == 0)
                        first = {c, r};
                }
            if (first.first == 0 || !st.SelectCells(first.first, first.second, first.first, first.second)
                || !st.AssignKey(code))
                return {0, 0};
            return first;
        };
        auto open = [&](TouchEditorState &st, bool cashier) {
            st.CsChosen = cashier;
            st.LayoutSwitching = cashier;
            ASSERT_EQ(st.Setup(job.edfPath), SetupOk);
            st.LayoutSwitching = false;
        };
        int code = 0;
        {
            // The order taker: a caption of its own, and the mark the other way.
            TouchEditorState ot(row.screen);
            open(ot, false);
            code = ot.LookUpKeyBase + 4;
            ASSERT_GT(ot.LookUpKeyCount, 4);
            const auto [c, r] = lookUpKey(ot, code);
            ASSERT_GT(c, 0);
            ASSERT_NE(ot.NumToPKeyImgDat(c, r), nullptr);
            typeCaption(ot, c, r, "ITEM 6");
            if (!row.large) {
                ASSERT_TRUE(ot.LargeBtnClick());
            }
            ot.WriteModData();
            job.merge();
        }
        {
            TouchEditorState cs(row.screen);
            open(cs, true);
            const auto [c, r] = lookUpKey(cs, code);
            ASSERT_GT(c, 0);
            cs.SelectCells(c, r, c, r);
            TBtnData *b = cs.NumToPKeyImgDat(c, r);
            ASSERT_NE(b, nullptr);
            ASSERT_EQ(b->Large, !row.large);
            ASSERT_TRUE(cs.LargeBtnClick());
            ASSERT_EQ(b->Large, row.large);
            cs.WriteModData();
            job.merge();
        }
        const std::string saved = coretest::read(own), savedSibling = coretest::read(sibling);
        ASSERT_NE(saved.find("[CS]"), std::string::npos);
        ASSERT_NE(saved.find("[OT]"), std::string::npos);
        // Each section of either file marks the key as the job's record does.
        char head[16];
        std::snprintf(head, sizeof head, "LC$%4.4X\t", unsigned(code));
        for (const std::string *text : {&saved, &savedSibling})
            for (size_t at = text->find(head); at != std::string::npos; at = text->find(head, at + 1)) {
                const std::string l = text->substr(at, text->find("\r\n", at) - at);
                EXPECT_NE(l.find(row.large ? "\tL1\t" : "\tL0\t"), std::string::npos) << l;
            }
        EXPECT_LT(saved.find("[OT]"), saved.find("[CS]"));   // where the first save put it
        for (bool cashier : {false, true}) {
            SCOPED_TRACE(cashier ? "cashier station" : "order taker");
            TouchEditorState st(row.screen);
            open(st, cashier);
            const TBtnData *b = st.LookUpKeyBtnList.BtnDataItem(st.LookUpKeyBtnList.IndexOfCode(code));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->Large, row.large);
            // (Compared whole; the files are too long to print.)
            EXPECT_TRUE(coretest::read(own) == saved) << "the layout file was written again";
            EXPECT_TRUE(coretest::read(sibling) == savedSibling) << "the other REG page's file was written again";
        }
    }
}
