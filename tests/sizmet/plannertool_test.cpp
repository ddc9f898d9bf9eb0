/*
 * Runs the plannertool program as a child process and checks its exit code and its printed text.
 * Each test writes one or more ini files into a folder, passes the path first and the actions
 * after it, and compares the output with tab-separated lines. Three exit codes are expected: 0 for
 * a finished run, 2 for bad arguments and 3 for a configuration error. A run holds no state for
 * the next one, so each call starts again from the ini file.
 */
#include "plannerfixture.h"

#include <QDir>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

using plannertest::Model;

namespace {

// The exit value stays -1 unless the tool ended by itself, so a run that did not start, hung or
// crashed matches none of the expected codes 0, 2 and 3.
struct ToolRun {
    int exit = -1;
    std::string out;
};

ToolRun plannertool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(ORVIK_BIN_DIR "/plannertool"), args);
    ToolRun r;
    // False after 30 seconds and also when the program could not be started. The result then keeps
    // -1 and an empty output, and the QProcess destructor ends a child that is still running.
    if (!p.waitForFinished(30000))
        return r;
    // exitCode() has a meaning only after a normal exit, so a crash is mapped to -1.
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    return r;
}

// Ends every line with a newline, the last one too, so a comparison with the whole output also
// catches a missing or an extra line at the end.
std::string lines(std::initializer_list<std::string> list)
{
    std::string s;
    for (const std::string& line : list)
        s += line + "\n";
    return s;
}

}  // namespace

TEST(PlannerTool, PrintsTheWindowAfterTheActions)
{
    plannertest::IniFolder folder;
    const QString ini = folder.write({Model {}}, QStringLiteral("planner.ini"));
    ToolRun r = plannertool({ini});
    EXPECT_EQ(r.exit, 0);
    // A field's line is its name, its count, then how many more fit and the highest count. Eight
    // counts of 1 at 10 bytes each use 80 of 1000 bytes; the 920 left take 92 more, so the highest
    // is 92 + 1 = 93. spinLook and spinTPlanLoc stop earlier, at limits of their own, 78 and 8.
    EXPECT_EQ(r.out, lines({"model\tTEST", "board\tStandard", "spinClerks\t1\t92 / 93", "spinPLUs\t1\t92 / 93",
                            "spinHeaders\t1\t92 / 93", "spinLines\t1\t92 / 93", "spinEJF\t1\t92 / 93",
                            "spinLook\t1\t77 / 78", "spinAttendance\t0\t92 / 92", "spinCustomerBill\t0\t92 / 92",
                            "spinCustomerFile\t0\t92 / 92", "spinCondiment\t1\t92 / 93",
                            "spinMixAndMatch\t1\t92 / 93", "spinTPlanLoc\t0\t8 / 8", "spinTPlanTable\t0\t92 / 92",
                            "volmarbutton\tVolmar Not Used\tenabled", "TPlanButton\tTCP Function Not Used",
                            "total\t80 out of 1000 bytes used  ( 920 )", "gauge\t80\t1000"}));

    // A refused count, a board, a refused reserve and a cut text: the
    // messages come at the moment they are shown, the state once at the end.
    r = plannertool({ini, "spinClerks=94", "board=1", "volmar", "spinTPlanLoc=12"});
    EXPECT_EQ(r.exit, 0);
    // The refused 94 leaves spinClerks at 93, its highest count on the first board. Board 1 then
    // has 2000 bytes, which raises the limit to 93 + 97 = 190. The second message belongs to
    // volmar, and spinTPlanLoc keeps only the 1 of "12".
    EXPECT_EQ(r.out, lines({"message\tNot Accepted.", "message\tNot Accepted.", "model\tTEST", "board\tBoard 1",
                            "spinClerks\t93\t97 / 190", "spinPLUs\t1\t97 / 98", "spinHeaders\t1\t97 / 98",
                            "spinLines\t1\t97 / 98", "spinEJF\t1\t97 / 98", "spinLook\t1\t77 / 78",
                            "spinAttendance\t0\t97 / 97", "spinCustomerBill\t0\t97 / 97",
                            "spinCustomerFile\t0\t97 / 97", "spinCondiment\t1\t97 / 98",
                            "spinMixAndMatch\t1\t97 / 98", "spinTPlanLoc\t1\t7 / 8", "spinTPlanTable\t0\t97 / 97",
                            "volmarbutton\tVolmar Not Used\tenabled", "TPlanButton\tTCP Function Not Used",
                            "total\t1020 out of 2000 bytes used  ( 980 )", "gauge\t1020\t2000"}));
}

TEST(PlannerTool, ActionsAsTheWindowHandlesThem)
{
    Model model;
    // Enough memory for both reserves; with the default 1000 bytes they would be refused.
    model.standardEnd = model.end = 1000000;
    Model named;
    // One byte above ASCII in the name shows that the tool prints it as the ini file holds it, not
    // as UTF-8. The space after C9 also ends the hex escape.
    named.name = "CAF\xC9 200";
    plannertest::IniFolder folder;
    const QString ini = folder.write({model, named});
    const std::string before = plannertest::iniText({model, named});

    // One run of the tool: the actions go in order after the ini path, and each expected text is
    // the beginning of an output line, so the changing figures after it can be left out.
    struct Case {
        QStringList actions;
        std::vector<std::string> expected;  // lines that must appear
    };
    // With both reserves on, the total is 80 + 262144 = 262224. In the second case the second
    // volmar meets a disabled button and changes nothing, so after tcp is switched off it still
    // reads as used. An empty value puts spinAttendance back to 0, and choosing the same model or
    // board twice is accepted.
    const Case cases[] = {
        {{"volmar", "tcp"}, {"volmarbutton\tVolmar Used\tdisabled", "TPlanButton\tTCP Function Used",
                             "total\t262224 out of 1000000 bytes used  ( 737776 )"}},
        {{"volmar", "tcp", "volmar", "tcp"}, {"volmarbutton\tVolmar Used\tenabled"}},
        {{"spinAttendance=5", "spinAttendance="}, {"spinAttendance\t0\t"}},
        {{"spinPLUs=200", "reset"}, {"spinPLUs\t1\t"}},
        {{"model=1"}, {"model\tCAF\xC9 200", "total\t80 out of 1000 bytes used  ( 920 )"}},
        {{"model=0", "model=0", "board=2", "board=2"}, {"board\tBoard 2"}},
    };
    for (const Case& c : cases) {
        const ToolRun r = plannertool(QStringList {ini} + c.actions);
        EXPECT_EQ(r.exit, 0) << c.actions.join(' ').toStdString();
        // The newline put before both texts ties the match to the start of a line, the first line
        // of the output included.
        for (const std::string& line : c.expected)
            EXPECT_NE(("\n" + r.out).find("\n" + line), std::string::npos) << c.actions.join(' ').toStdString() << "\n" << r.out;
    }

    // Bad arguments.
    for (const QStringList& bad : {QStringList {}, QStringList {ini, "frobnicate"}, QStringList {ini, "model=2"},
                                   QStringList {ini, "board=3"}, QStringList {ini, "model=x"},
                                   QStringList {ini, "board=-1"}, QStringList {ini, "spinNothing=1"},
                                   QStringList {ini, "model=1", "board=0", "board=3"}})
        EXPECT_EQ(plannertool(bad).exit, 2) << bad.join(' ').toStdString();

    // The tool writes nothing: the file and the folder are as they were.
    QFile f(ini);
    // Read as raw bytes, so a change of line ends alone would show as well.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList {"sizmet.ini"});
}

TEST(PlannerTool, ConfigurationErrorEndsTheRun)
{
    Model good;
    Model bad;
    bad.name = "BAD";
    // Two numbers where one is expected. The error belongs to the second model only, so the run
    // goes well until that model is chosen.
    bad.override["EJF_SIZE"] = "1 2";
    plannertest::IniFolder folder;
    const QString ini = folder.write({good, bad});

    // The first action gives the message and model=1 the error. The two actions after it must not
    // run: a second refused 94 would add a third line. The state is not printed either.
    ToolRun r = plannertool({ini, "spinClerks=94", "model=1", "model=0", "spinClerks=94"});
    EXPECT_EQ(r.exit, 3);
    // rfind with position 0 can match only at the start of the text, so this tests a prefix.
    ASSERT_EQ(r.out.rfind("message\tNot Accepted.\nconfig error\t", 0), 0u) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;

    r = plannertool({folder.path() + "/missing.ini", "reset"});
    EXPECT_EQ(r.exit, 3);
    EXPECT_EQ(r.out.rfind("config error\t", 0), 0u);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);

    // A number with a letter behind it is an error, not read as 4, and the message must quote the
    // value.
    const QString noNumber = folder.write(QStringLiteral("n.ini"), "[Model]\r\nNumber=4x\r\n");
    r = plannertool({noNumber});
    EXPECT_EQ(r.exit, 3);
    EXPECT_NE(r.out.find("4x"), std::string::npos);
}
