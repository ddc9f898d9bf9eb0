/*
 * Drives a Planner the way its window would: build an ini text from Model values, write it to a
 * temporary folder, let FormCreate read it, then type counts, pick boards or models and press
 * buttons. Errors and refusals arrive through two callbacks that append to one event list, and
 * takeEvents empties it so that a later check sees only new entries. The fixture's default model
 * has records of 10 bytes in a memory of 1000, so the expected labels, totals and gauge values can
 * be worked out by hand. Larger memories are set where a reserve or a high count has to fit.
 */
#include "plannerfixture.h"
#include "common/filelayer.h"
#include "sizmet/planner.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using namespace sizmet;
using plannertest::Model;

namespace {

// A planner over a fixture ini file, recording what the window would show
// as messages: "message" for "Not Accepted.", "config: <text>" for errors.
struct PlannerRun {
    // The argument's type picks the meaning: Models are turned into ini text, a std::string is the
    // text itself, and a QString is the path of a file that is used as it is, without writing
    // anything.
    explicit PlannerRun(const std::vector<Model>& models) : PlannerRun(plannertest::iniText(models)) {}
    explicit PlannerRun(const std::string& ini)
    {
        path = folder.write(QStringLiteral("sizmet.ini"), ini);
        start();
    }
    explicit PlannerRun(const QString& missing) : path(missing) { start(); }

    void start()
    {
        // The callbacks are set before FormCreate because that call reads the file and may report
        // an error at once. They hold this, so a PlannerRun has to stay where it was built.
        planner = std::make_unique<Planner>(path);
        planner->onNotAccepted = [this] { events.push_back("message"); };
        planner->onConfigError = [this](const QString& text) { events.push_back("config: " + text.toStdString()); };
        planner->FormCreate();
    }
    // The user types text into field k in one change and leaves the field.
    void type(int k, const std::string& text)
    {
        // Both calls are needed: an emptied field stays empty after editText and gets its value
        // only in spinExit.
        planner->editText(k, text);
        planner->spinExit(k);
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> t;
        for (int k = 0; k < kItemCount; ++k)
            t.push_back(planner->field(k).text);
        return t;
    }
    // Hands over the recorded events and leaves the list empty in one step.
    std::vector<std::string> takeEvents() { return std::exchange(events, {}); }

    // Declared before the planner, so it is destroyed after it and the ini file exists for as long
    // as the planner does.
    plannertest::IniFolder folder;
    QString path;
    std::unique_ptr<Planner> planner;
    std::vector<std::string> events;
};

// One text per item in the order of the Item values. Eight of them are "1", which gives 8 * 10 =
// 80 bytes with the default record size.
const std::vector<std::string> kStartTexts = {"1", "1", "1", "1", "1", "1", "0", "0", "0", "1", "1", "0", "0"};

}  // namespace

TEST(Planner, StartsWithTheFirstModelAndBoard)
{
    Model second;
    second.name = "SECOND";
    PlannerRun run({Model {}, second});
    const Planner& p = *run.planner;
    EXPECT_TRUE(run.events.empty());
    EXPECT_EQ(p.modelList(), (std::vector<std::string> {"TEST", "SECOND"}));
    EXPECT_EQ(p.modelIndex(), 0);
    EXPECT_EQ(p.boardList(), (std::vector<std::string> {"Standard", "Board 1", "Board 2"}));
    EXPECT_EQ(p.boardIndex(), 0);
    EXPECT_EQ(run.texts(), kStartTexts);
    // Eight records of 10 bytes: 920 bytes, 92 records of any kind, are free.
    EXPECT_EQ(p.field(Clerks).label, "92 / 93");
    // A label reads "how many more / largest count". Clerks can reach 1 + 920 / 10 = 93, so 92
    // more; Look stops at the register's 78 with one already counted, so 77 more. For items that
    // start at 0 both numbers are the same.
    EXPECT_EQ(p.field(Look).label, "77 / 78");
    EXPECT_EQ(p.field(Attendance).label, "92 / 92");
    EXPECT_EQ(p.field(TPlanLoc).label, "8 / 8");
    EXPECT_EQ(p.field(Clerks).maximum, 93);
    EXPECT_EQ(p.field(Attendance).minimum, 0);
    EXPECT_EQ(p.totalText(), "80 out of 1000 bytes used  ( 920 )");
    EXPECT_EQ(p.gauge(), (GaugeValues {80, 1000}));
    EXPECT_EQ(p.volmarButton().caption, "Volmar Not Used");
    EXPECT_TRUE(p.volmarButton().enabled);
    EXPECT_FALSE(p.volmarButton().labelVisible);
    EXPECT_EQ(p.tcpButton().caption, "TCP Function Not Used");
}

TEST(Planner, ModelListShowsAtMostFifteenRows)
{
    // One model, one below the limit, the limit itself and far above it: the rows are the smaller
    // of the model count and 15.
    for (const auto& [models, rows] : std::vector<std::pair<int, int>> {{1, 1}, {14, 14}, {15, 15}, {40, 15}}) {
        std::vector<Model> list(std::size_t(models), Model {});
        for (int i = 0; i < models; ++i)
            list[std::size_t(i)].name = "M" + std::to_string(i);
        PlannerRun run(list);
        EXPECT_EQ(run.planner->dropDownCount(), rows) << models;
    }
}

TEST(Planner, TypedCounts)
{
    struct Case {
        Item item;
        std::string typed;
        std::string shown;
        // Events of either kind are counted. Cutting a count down to the maximum gives one, while
        // raising it to the lowest count gives none.
        int messages;
    };
    const Case cases[] = {
        {Clerks, "93", "93", 0},
        {Look, "79", "78", 1},  // memory is left, but the register allows 78
        {Clerks, "94", "93", 1},  // one above the largest count
        {Clerks, "99999999999999999999999", "93", 1},
        {Clerks, "0", "1", 0},    // below the lowest count
        {Clerks, "abc", "1", 0},  // no integer: counts as 0
        {Clerks, "", "1", 0},     // left empty
        {Attendance, "", "0", 0},
        {Attendance, "92", "92", 0},
        {TPlanLoc, "12", "1", 0},  // the field takes one character
        {TPlanTable, "1234", "92", 1},  // cut to "123", above 92
        {TPlanTable, "091", "091", 0},  // the text stays as typed
    };
    for (const Case& c : cases) {
        // Each case gets a fresh planner, because an accepted count would change the free memory
        // and with it the maximums of the next case.
        PlannerRun run({Model {}});
        run.type(c.item, c.typed);
        EXPECT_EQ(run.planner->field(c.item).text, c.shown) << c.typed;
        EXPECT_EQ(int(run.takeEvents().size()), c.messages) << c.typed;
    }
}

TEST(Planner, AcceptedCountsAreSummedAtOnce)
{
    PlannerRun run({Model {}});
    run.type(PLUs, "50");
    const Planner& p = *run.planner;
    // The other seven records take 70 bytes and 50 PLUs take 500. The 430 bytes left hold 43 more
    // records, so PLUs may reach 50 + 43 = 93 and Clerks 1 + 43 = 44.
    EXPECT_EQ(p.totalText(), "570 out of 1000 bytes used  ( 430 )");
    EXPECT_EQ(p.field(PLUs).label, "43 / 93");
    EXPECT_EQ(p.field(Clerks).label, "43 / 44");
    EXPECT_EQ(p.gauge(), (GaugeValues {570, 1000}));
    EXPECT_TRUE(run.events.empty());
}

TEST(Planner, EmptyFieldTakesItsValueWhenLeft)
{
    PlannerRun run({Model {}});
    Planner& p = *run.planner;
    run.type(Attendance, "5");
    EXPECT_EQ(p.field(Attendance).minimum, 1);  // no way below 1 with the arrows
    // Leaving it empty still gives 0, the value of an empty field.
    p.editText(Attendance, "");
    EXPECT_EQ(p.field(Attendance).text, "");
    // Still the start's 80 bytes plus 5 * 10 for the five records typed before.
    EXPECT_EQ(p.totalText(), "130 out of 1000 bytes used  ( 870 )");  // nothing recalculated yet
    p.spinExit(Attendance);
    EXPECT_EQ(p.field(Attendance).text, "0");
    EXPECT_EQ(p.totalText(), "80 out of 1000 bytes used  ( 920 )");
    // The lower bound went up with the count of 5 and does not come down when the field returns to
    // 0; only the reset below brings it back.
    EXPECT_EQ(p.field(Attendance).minimum, 1);
    p.ResetbuttonClick();
    EXPECT_EQ(p.field(Attendance).minimum, 0);
    EXPECT_TRUE(run.events.empty());
}

TEST(Planner, AllResetRestoresStartAndReadsTheFileAgain)
{
    Model model;
    // Room for the Volmar reserve of 65536 bytes, which would not fit into the default 1000.
    model.standardEnd = model.end = 400000;
    PlannerRun run({model});
    Planner& p = *run.planner;
    p.chooseBoard(2);
    p.volmarbuttonClick();
    run.type(Attendance, "7");
    // Types the number after the slash, which is the largest count, so PLUs is filled to its limit
    // without a message. The + 2 skips the slash and the space.
    run.type(PLUs, p.field(PLUs).label.substr(p.field(PLUs).label.find('/') + 2));
    ASSERT_TRUE(run.takeEvents().empty());

    // The new size shows that the reset reads the file again: 20 + 7 * 10 = 90 bytes, where the
    // old sizes would give 80. The write goes to sizmet.ini, the same name PlannerRun used, and so
    // replaces the file the planner knows.
    model.size[Clerks] = 20;
    run.folder.write({model});
    p.ResetbuttonClick();
    EXPECT_TRUE(run.events.empty());
    EXPECT_EQ(run.texts(), kStartTexts);
    EXPECT_EQ(p.boardIndex(), 0);
    EXPECT_FALSE(p.memory().volmarUsed);
    EXPECT_EQ(p.volmarButton().caption, "Volmar Not Used");
    EXPECT_EQ(p.memory().itemSize[Clerks], 20);
    EXPECT_EQ(p.totalText(), "90 out of 400000 bytes used  ( 399910 )");
}

TEST(Planner, ModelChangeStartsFromStartValues)
{
    Model large;
    large.standardEnd = large.end = 1000000;
    Model small;
    small.name = "SMALL";
    // Still above the 92 records that fit into 920 free bytes, so the memory decides the label
    // below. The 20000 typed for the large model is beyond both.
    small.max[Attendance] = 100;
    PlannerRun run({large, small});
    Planner& p = *run.planner;
    run.type(PLUs, "30000");
    run.type(Attendance, "20000");
    run.type(CustomerBill, "100");
    p.chooseBoard(1);
    ASSERT_TRUE(run.takeEvents().empty());
    // The start values go in as one change: no count is checked against the
    // new model while the others still hold the old model's counts.
    p.chooseModel(1);
    EXPECT_TRUE(run.events.empty());
    EXPECT_EQ(run.texts(), kStartTexts);
    EXPECT_EQ(p.boardIndex(), 0);
    EXPECT_EQ(p.field(Attendance).label, "92 / 92");
    EXPECT_EQ(p.totalText(), "80 out of 1000 bytes used  ( 920 )");
}

TEST(Planner, SmallerBoardCutsCountsDown)
{
    PlannerRun run({Model {}});
    Planner& p = *run.planner;
    p.chooseBoard(1);
    run.type(Attendance, "3");
    run.type(PLUs, "189");  // the most that fits with board 2
    ASSERT_TRUE(run.takeEvents().empty());
    // No record lies across the end of the standard memory at 1000. Records are moved back to 990,
    // which leaves a gap of 10 bytes. The total is 70 for the seven other start records, 30 for
    // Attendance and 1890 for PLUs, plus the gap: 2000.
    ASSERT_EQ(p.memory().gapBytes, 10);
    ASSERT_EQ(p.totalText(), "2000 out of 2000 bytes used  ( 0 )");
    // Back to the standard memory: clerks keep their count, PLUs take what
    // is left beside the others, and nothing asks the user.
    p.chooseBoard(0);
    EXPECT_TRUE(run.events.empty());
    EXPECT_EQ(p.field(Clerks).text, "1");
    // Without a second board there is no gap: 1000 - 70 - 30 = 900 bytes, which is 90 PLUs.
    EXPECT_EQ(p.field(PLUs).text, "90");
    EXPECT_EQ(p.field(Attendance).text, "3");
    EXPECT_EQ(p.field(PLUs).label, "0 / 90");
    EXPECT_EQ(p.totalText(), "1000 out of 1000 bytes used  ( 0 )");
    EXPECT_EQ(p.gauge(), (GaugeValues {1000, 1000}));
}

TEST(Planner, TcpReserveReplacesVolmar)
{
    Model model;
    model.standardEnd = model.end = 1000000;
    PlannerRun run({model});
    Planner& p = *run.planner;
    p.volmarbuttonClick();
    EXPECT_EQ(p.volmarButton().caption, "Volmar Used");
    EXPECT_TRUE(p.volmarButton().labelVisible);
    // The reserve counts as used: 80 + 65536 = 65616.
    EXPECT_EQ(p.totalText(), "65616 out of 1000000 bytes used  ( 934384 )");
    p.TPlanButtonClick();
    EXPECT_EQ(p.tcpButton().caption, "TCP Function Used");
    EXPECT_TRUE(p.tcpButton().labelVisible);
    EXPECT_FALSE(p.volmarButton().enabled);
    EXPECT_FALSE(p.volmarButton().labelEnabled);
    // 80 + 262144: the Volmar bytes are not added on top while the TCP reserve is on.
    EXPECT_EQ(p.totalText(), "262224 out of 1000000 bytes used  ( 737776 )");
    // A disabled button does nothing.
    p.volmarbuttonClick();
    // The Volmar choice is kept under the TCP reserve, so switching TCP off brings its 65536 bytes
    // back without another press.
    EXPECT_TRUE(p.memory().volmarUsed);
    p.TPlanButtonClick();
    EXPECT_TRUE(p.volmarButton().enabled);
    EXPECT_EQ(p.volmarButton().caption, "Volmar Used");
    EXPECT_EQ(p.totalText(), "65616 out of 1000000 bytes used  ( 934384 )");
    EXPECT_TRUE(run.events.empty());
}

TEST(Planner, ReserveThatDoesNotFitIsRefused)
{
    Model model;
    model.standardEnd = model.end = 300000;
    PlannerRun run({model});
    Planner& p = *run.planner;
    run.type(PLUs, "5000");  // 50000 bytes: Volmar fits, TCP does not
    p.TPlanButtonClick();
    // 5000 PLUs and seven other records use 50070 bytes, which leaves 249930, less than the 262144
    // needed.
    EXPECT_EQ(run.takeEvents(), (std::vector<std::string> {"message"}));
    EXPECT_FALSE(p.memory().tcpUsed);
    EXPECT_EQ(p.tcpButton().caption, "TCP Function Not Used");
    p.volmarbuttonClick();
    EXPECT_TRUE(p.memory().volmarUsed);
    // 250070 bytes of records and the 65536 reserved come to 315606, above 300000, so the count is
    // what gets refused.
    run.type(PLUs, "25000");
    EXPECT_EQ(run.takeEvents(), (std::vector<std::string> {"message"}));
    p.volmarbuttonClick();  // off is always allowed
    // With the reserve off the same 250070 bytes fit without a message. The single event checked
    // below therefore comes from the button, which is now the side that is refused.
    run.type(PLUs, "25000");
    p.volmarbuttonClick();
    EXPECT_EQ(run.takeEvents(), (std::vector<std::string> {"message"}));
    EXPECT_FALSE(p.memory().volmarUsed);
    EXPECT_FALSE(p.volmarButton().labelVisible);
}

TEST(Planner, ItemOfNoSize)
{
    Model model;
    model.size[Clerks] = 0;
    PlannerRun run({model});
    Planner& p = *run.planner;
    // Nothing is divided by a size of 0: the limit is the register's own 255, with one already
    // counted.
    EXPECT_EQ(p.field(Clerks).label, "254 / 255");
    run.type(Clerks, "255");
    p.chooseBoard(2);
    p.chooseBoard(0);
    EXPECT_EQ(p.field(Clerks).text, "255");
    // Only the seven other records count, 7 * 10, and going to a larger board and back has cut
    // nothing from the 255 clerks.
    EXPECT_EQ(p.totalText(), "70 out of 1000 bytes used  ( 930 )");
    EXPECT_TRUE(run.events.empty());
}

TEST(Planner, ConfigurationErrors)
{
    struct Case {
        const char* name;
        std::string key, value;  // value "" drops the key
        std::string says;
        // List rows after the failed start. The model list is filled once Number has been read,
        // but the board list stays empty even when the error is in a size, well after the board
        // keys.
        std::size_t models, boards;
    };
    const Case cases[] = {
        {"no model number", "Number", "", "section [Model], key Number is missing", 0, 0},
        {"model number not a number", "Number", "1x", "key Number holds \"1x\"", 0, 0},
        {"no board number", "MemoryNum", "", "section [TEST], key MemoryNum is missing", 1, 0},
        {"board number not a number", "MemoryNum", "two", "key MemoryNum holds \"two\"", 1, 0},
        {"size with a unit", "CLERK_SIZE", "10k", "key CLERK_SIZE holds \"10k\"", 1, 0},
        {"maximum with decimals", "PLUDEFAULT_MAX", "5000.5", "key PLUDEFAULT_MAX holds \"5000.5\"", 1, 0},
        {"empty end address", "EndAddress", "\"\"", "key EndAddress is missing or empty", 1, 0},
        {"no gap type", "GAP_TYPE", "", "key GAP_TYPE is missing", 1, 0},
    };
    for (const Case& c : cases) {
        Model model;
        // Differs from the default 10, so the GAP_TYPE case can tell that this size came from the
        // file.
        model.size[Clerks] = 12;
        std::string ini;
        if (c.key == "Number") {
            // Number stands in the [Model] section, which the override map does not reach, so it
            // is passed separately. To drop it, the text is first built with the real count of 1,
            // and then that line's 10 characters, line end included, are cut out.
            ini = plannertest::iniText({model}, c.value.empty() ? "" : c.value);
            if (c.value.empty())
                ini.replace(ini.find("Number=1\r\n"), 10, "");
        } else {
            model.override[c.key] = c.value;
            ini = plannertest::iniText({model});
        }
        PlannerRun run(ini);
        const std::vector<std::string> events = run.takeEvents();
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_NE(events[0].find("config: "), std::string::npos) << c.name;
        EXPECT_NE(events[0].find(run.path.toStdString()), std::string::npos) << c.name << events[0];
        EXPECT_NE(events[0].find(c.says), std::string::npos) << c.name << ": " << events[0];
        EXPECT_EQ(run.planner->modelList().size(), c.models) << c.name;
        EXPECT_EQ(run.planner->boardList().size(), c.boards) << c.name;
        // The rest of the start is skipped: no sums, the start texts as laid out.
        EXPECT_EQ(run.planner->totalText(), "") << c.name;
        EXPECT_EQ(run.texts(), kStartTexts) << c.name;
        // The values read before the error are kept; the window goes on working.
        if (c.key == "GAP_TYPE") {
            EXPECT_EQ(run.planner->memory().itemSize[Clerks], 12);
        }
        // Typing reads no file: no second configuration message.
        run.type(PLUs, "5");
        // Whether the typed count is accepted is left open here; only a "config: " entry fails the
        // check.
        for (const std::string& e : run.takeEvents())
            EXPECT_EQ(e, "message") << c.name;
    }
}

TEST(Planner, MissingFile)
{
    plannertest::IniFolder folder;
    // A QString, so it is taken as a path; the folder exists but holds no such file.
    PlannerRun run(folder.path() + "/none.ini");
    ASSERT_EQ(run.events.size(), 1u);
    EXPECT_NE(run.events[0].find("none.ini is missing"), std::string::npos) << run.events[0];
    EXPECT_TRUE(run.planner->modelList().empty());
}

TEST(Planner, ErrorOnModelChangeLeavesTheWindowUsable)
{
    Model good;
    Model bad;
    bad.name = "BAD";
    bad.override["LOOK_SIZE"] = "ten";
    bad.size[Clerks] = 30;
    PlannerRun run({good, bad});
    Planner& p = *run.planner;
    // A count other than the start value, so that it shows whether the failed change touched the
    // fields.
    run.type(PLUs, "11");
    p.chooseModel(1);
    ASSERT_EQ(run.events.size(), 1u);
    EXPECT_NE(run.events[0].find("[BAD], key LOOK_SIZE holds \"ten\""), std::string::npos);
    // Reading stopped: the sizes before LOOK_SIZE are the bad model's, the
    // counts and lists are those of before.
    EXPECT_EQ(p.memory().itemSize[Clerks], 30);
    EXPECT_EQ(p.field(PLUs).text, "11");
    EXPECT_EQ(p.boardList().size(), 3u);
    run.takeEvents();
    p.ResetbuttonClick();
    // The bad model is still chosen, so reading again stops at the same key and reports once more.
    EXPECT_EQ(run.takeEvents().size(), 1u);
    p.chooseModel(0);
    EXPECT_TRUE(run.events.empty());
    EXPECT_EQ(p.totalText(), "80 out of 1000 bytes used  ( 920 )");
    // The file gone at All Reset: the same kind of message.
    QFile::remove(run.path);
    p.ResetbuttonClick();
    ASSERT_EQ(run.events.size(), 1u);
    EXPECT_NE(run.events[0].find("is missing"), std::string::npos);
}

TEST(Planner, IniNameIgnoresLetterCaseBesideTheProgram)
{
    plannertest::IniFolder folder;
    // The letter case differs from the sizmet.ini of the other tests, which matters on file
    // systems that tell the two apart. The default constructor gets no path, so the file has to be
    // found through the program folder.
    folder.write(QStringLiteral("SizMet.INI"), plannertest::iniText({Model {}}));
    common::SetProgramFolder(folder.path());
    Planner p;
    std::vector<QString> errors;
    p.onConfigError = [&](const QString& text) { errors.push_back(text); };
    p.FormCreate();
    // Reset before the checks, since the setting would otherwise outlive the temporary folder and
    // reach later tests.
    common::SetProgramFolder({});
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(p.modelList(), (std::vector<std::string> {"TEST"}));
}
