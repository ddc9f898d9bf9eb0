// jobtool's PLU commands, run as a process.

#include "plutestutil.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace plutest;

namespace {

// exit stays -1 when the process fails to start or runs past the time limit. No test here expects
// that value, so such a run fails its check.
struct ToolRun {
    int exit = -1;
    std::string out;
};

ToolRun jobtool(const QStringList &args)
{
    QProcess p;
    p.start(QString(ORVIK_BIN_DIR) + "/jobtool", args);
    ToolRun r;
    if (!p.waitForFinished(30000))
        return r;
    r.exit = p.exitCode();
    r.out = p.readAllStandardOutput().toStdString();
    return r;
}

std::vector<std::string> pluLines(const std::string &path, const std::string &prefix)
{
    std::vector<std::string> out;
    // Matches are copied into strings of their own, because the EdfLines temporary ends with the
    // loop.
    for (std::string_view l : orvik::EdfLines(path))
        if (l.substr(0, prefix.size()) == prefix)
            out.emplace_back(l);
    return out;
}

} // namespace

// Text without a point counts in the smallest unit: with two decimals "1250" is 12.50 and "12" is
// 0.12, while "12.5" is 12.50. Exit 1 means the amount was refused (too many decimals or digits, a
// sign, a letter, a second point); exit 2 means a bad width, bad decimals or a missing argument.
TEST(PluTool, AmountCommand)
{
    struct Case { const char *width, *decimals, *text; int exit; const char *out; };
    for (const Case &c : {Case{"8", "2", "1250", 0, "    12.50\t00001250\n"}, Case{"8", "2", "12.5", 0, "    12.50\t00001250\n"},
                          Case{"8", "2", "12", 0, "     0.12\t00000012\n"}, Case{"8", "2", ".5", 0, "     0.50\t00000050\n"},
                          Case{"6", "2", "1.5", 0, "   1.50\t000150\n"}, Case{"8", "2", "12.345", 1, ""},
                          Case{"8", "2", "-5", 1, ""}, Case{"8", "2", "1a5", 1, ""}, Case{"8", "2", "1.2.3", 1, ""},
                          Case{"8", "2", "123456789", 1, ""}, Case{"x", "2", "1", 2, ""}, Case{"8", "9", "1", 2, ""}}) {
        // Width counts digits without the point, so width 8 prints nine columns before the TAB and
        // eight zero-filled digits after it.
        const ToolRun r = jobtool({"plu-amount", c.width, c.decimals, c.text});
        EXPECT_EQ(r.exit, c.exit) << c.text;
        EXPECT_EQ(r.out, c.out) << c.text;
    }
    EXPECT_EQ(jobtool({"plu-amount", "8", "2"}).exit, 2);
}

TEST(PluTool, ResaveWritesEveryPluAsTheEditorsSaveIt)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    for (int model : {203, 101, 150, 210, 220}) {
        const std::string edf = base + "/J" + std::to_string(model) + ".EDF";
        const std::string mod = base + "/J" + std::to_string(model) + ".mod";
        // The command works on a copy in the temporary directory. Nothing below makes sense
        // without that copy, hence ASSERT.
        ASSERT_TRUE(QFile::copy(QString::fromStdString(sampleEdf(model)), QString::fromStdString(edf)));
        const ToolRun r = jobtool({"plu-resave", QString::fromStdString(samplePara(model)), QString::fromStdString(edf),
                                   QString::fromStdString(mod)});
        EXPECT_EQ(r.exit, 0) << model;
        EXPECT_EQ(r.out, "10\n") << model;
        const std::string prefix = model >= 200 ? "9010:" : "9001:";
        // The samples' PLU lines are in the form the editors write.
        EXPECT_EQ(pluLines(mod, prefix), pluLines(edf, prefix)) << model;
    }
    // A second run appends; a file that cannot be written is an error.
    const std::string edf = base + "/J101.EDF";
    EXPECT_EQ(jobtool({"plu-resave", QString::fromStdString(samplePara(101)), QString::fromStdString(edf),
                       QString::fromStdString(base + "/J101.mod")}).exit, 0);
    // Ten lines from the loop above plus ten from this run.
    EXPECT_EQ(pluLines(base + "/J101.mod", "9001:").size(), 20u);
    EXPECT_EQ(jobtool({"plu-resave", QString::fromStdString(samplePara(101)), QString::fromStdString(edf),
                       QString::fromStdString(base + "/no/such/dir/J.mod")}).exit, 1);
    // An input that is missing gives 2, unlike the 1 for an output that cannot be written.
    EXPECT_EQ(jobtool({"plu-resave", QString::fromStdString(samplePara(101)), QString::fromStdString(base + "/missing.EDF"),
                       QString::fromStdString(base + "/x.mod")}).exit, 2);
}
