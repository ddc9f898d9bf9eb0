/*
 * Checks how a form text is found by section, form and item: how one override line is parsed, how
 * a file's lines go before the built-in ones, and what the program's own table answers. The
 * TextTable tests share kTable and differ in the itext.txt, if any, that they put in a
 * TempProgramFolder. The last two tests reach further: one compares the texts written in the
 * project's sources with the table, the other runs the generator that turns a tab-separated file
 * into C++ source. Both rely on paths passed in as ORVIK_ macros.
 */
#include "common/texttable.h"
#include "tests/common/testfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>

using namespace common;
using testing_support::TempProgramFolder;

namespace {

// Longer than the 255 characters a lookup returns, so that the cut shows. It must stand before
// kTexts, which keeps a pointer into it.
const std::string kLong300(300, 'L');

// The rows ascend by section, form and item, the order the generator writes too. Item 7 of 10 902
// has a row without text, so that an override can be seen to fill it.
const BuiltInText kTexts[] = {
    {0, 1, 1, "&OK"},
    {10, 1, 2, "Orvik"},
    {10, 902, 6, "Do you want to retry ?"},
    {10, 902, 7, ""},
    {10, 903, 1, kLong300.c_str()},
};
const BuiltInTable kTable{kTexts, sizeof kTexts / sizeof kTexts[0]};

// Sets the modification time, so that a rewrite is seen even within one clock tick.
void touch(const QString& path, long seconds)
{
    // Access time first, modification time second. The nanoseconds are 0, so two calls with the
    // same seconds give equal times.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

}  // namespace

TEST(OverrideLine, Parsing)
{
    struct Case {
        const char* line;
        std::string expected;
    };
    // Every line is asked for 10, 902, 6. Numbers compare by value, so "010" is 10, and the text
    // is all that follows the third colon, further colons included. An empty result means either
    // no match or a match without text; the caller cannot tell them apart.
    const std::vector<Case> cases = {
        {"#10:902:6:Retry?", "Retry?"},
        {"#010:0902:006:Leading zeros", "Leading zeros"},
        {"#10:902:6:a:b::c", "a:b::c"},
        {"#10:902:6:", ""},
        {"#10:902:7:Other item", ""},
        {"#11:902:6:Other section", ""},
        {" #10:902:6:Not at the start", ""},
        {"10:902:6:No hash", ""},
        {"#10:902:6", ""},
        {"#10:902", ""},
        {"", ""},
        {"#+10: 902:6:Sign and blank", "Sign and blank"},
        {"#x:902:6:Bad number counts as 0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ParseFormTextLine(c.line, 10, 902, 6), c.expected);
    }
    // A number that cannot be read counts as 0, so the kind of line that failed for section 10
    // above does match section 0.
    EXPECT_EQ(ParseFormTextLine("#x:902:6:zero section", 0, 902, 6), "zero section");
    // 99999999999 does not fit 32 bits; it must give 0, not a wrapped or clamped value.
    EXPECT_EQ(ParseFormTextLine("#99999999999:1:1:overflow is 0", 0, 1, 1), "overflow is 0");
    EXPECT_EQ(ParseFormTextLine("#0:1:1:" + kLong300, 0, 1, 1), std::string(255, 'L'));
}

TEST(TextTable, BuiltInOnly)
{
    TempProgramFolder folder;
    // Nothing was written to the folder, so the path names no file and each answer comes from
    // kTable.
    const TextTable table(kTable, folder.file(QStringLiteral("itext.txt")));
    EXPECT_EQ(table.GetFormText(10, 902, 6), "Do you want to retry ?");
    EXPECT_EQ(table.GetFormText(0, 1, 1), "&OK");
    EXPECT_EQ(table.GetFormText(10, 902, 7), "");
    EXPECT_EQ(table.GetFormText(20, 1, 17), "");      // no built-in group
    EXPECT_EQ(table.GetFormText(10, 902, 99), "");    // item outside the group
    EXPECT_EQ(table.GetFormText(10, 903, 1), std::string(255, 'L'));
    EXPECT_EQ(TextTable().GetFormText(0, 1, 1), "");  // an empty table still answers
}

TEST(TextTable, OverrideFile)
{
    TempProgramFolder folder;
    // The line ends are mixed on purpose: CR LF, LF alone and CR alone must each end a line. Three
    // lines carry the key 10 902 6; the empty one is passed over, the next one wins and the third
    // is ignored.
    const QString path = folder.write(QStringLiteral("itext.txt"),
                                      "This line is a comment\r\n"
                                      "\r\n"
                                      "#10:902:006:\r\n"                 // empty: does not count
                                      "#10:902:006:Nochmal versuchen?\r\n"
                                      "#10:902:6:Second match\r\n"
                                      "#0:1:1:Text:with:colons\n"
                                      "#20:1:17:Only here\r"
                                      "#10:1:2:" + kLong300 + "\r\n"
                                      "#10:902:7:Fills an empty item\r\n");
    const TextTable table(kTable, path);
    EXPECT_EQ(table.GetFormText(10, 902, 6), "Nochmal versuchen?");
    EXPECT_EQ(table.GetFormText(0, 1, 1), "Text:with:colons");
    EXPECT_EQ(table.GetFormText(20, 1, 17), "Only here");
    EXPECT_EQ(table.GetFormText(10, 1, 2), std::string(255, 'L'));
    EXPECT_EQ(table.GetFormText(10, 902, 7), "Fills an empty item");
    EXPECT_EQ(table.ReadFormTextFile(path, 10, 902, 6), "Nochmal versuchen?");
    // The file has no line for 10 903 1, so this is the built-in text, cut from 300 to 255
    // characters as well.
    EXPECT_EQ(table.ReadFormTextFile(path, 10, 903, 1), std::string(255, 'L'));
}

TEST(TextTable, EmptyOverrideTextKeepsTheBuiltInText)
{
    TempProgramFolder folder;
    const QString path = folder.write(QStringLiteral("itext.txt"), "#10:902:6:\r\n#0:1:1:\r\n");
    const TextTable table(kTable, path);
    EXPECT_EQ(table.GetFormText(10, 902, 6), "Do you want to retry ?");
    EXPECT_EQ(table.GetFormText(0, 1, 1), "&OK");
    // Reading the file directly follows the same rule as the table's lookup: a matching line
    // without text falls back to the built-in one.
    EXPECT_EQ(table.ReadFormTextFile(path, 10, 902, 6), "Do you want to retry ?");
}

TEST(TextTable, ChangedFileCountsAtTheNextLookup)
{
    TempProgramFolder folder;
    const QString name = QStringLiteral("itext.txt");
    const TextTable table(kTable, folder.file(name));
    // Looking up before the file exists matters: the table must not go on believing that there is
    // no file.
    EXPECT_EQ(table.GetFormText(0, 1, 1), "&OK");

    folder.write(name, "#0:1:1:First\r\n");
    touch(folder.file(name), 1000);
    EXPECT_EQ(table.GetFormText(0, 1, 1), "First");

    // Same size, rewritten in place: the modification time tells.
    folder.write(name, "#0:1:1:Other\r\n");
    // "First" and "Other" have five letters each, so the file stays at 14 bytes and only the step
    // from 1000 to 2000 gives the change away.
    touch(folder.file(name), 2000);
    EXPECT_EQ(table.GetFormText(0, 1, 1), "Other");

    folder.write(name, "#0:1:1:A longer text\r\n");
    touch(folder.file(name), 2000);  // same time, other size
    EXPECT_EQ(table.GetFormText(0, 1, 1), "A longer text");

    QFile::remove(folder.file(name));
    // With the file gone the built-in text returns; the last text read from it must not linger.
    EXPECT_EQ(table.GetFormText(0, 1, 1), "&OK");
}

TEST(TextTable, UnreadableOverrideFallsBackToBuiltIn)
{
    TempProgramFolder folder;
    QDir(folder.path()).mkdir(QStringLiteral("itext.txt"));  // exists, cannot be read as a file
    const TextTable table(kTable, folder.file(QStringLiteral("itext.txt")));
    EXPECT_EQ(table.GetFormText(10, 902, 6), "Do you want to retry ?");
}

TEST(FormText, TheProgramsOwnTableAndFolder)
{
    // This test program carries orvik's built-in texts.
    TempProgramFolder folder;
    // No path is passed here: the override file is looked for in the program folder, which
    // TempProgramFolder has set and which is still empty.
    EXPECT_EQ(GetFormText(10, 902, 6), "Do you want to retry ?");
    EXPECT_EQ(GetFormText(0, 1, 22), "&Copy from PLU Name");
    EXPECT_EQ(GetFormText(10, 902, 1), "Save changes to \"");
    EXPECT_EQ(GetFormText(20, 1, 17), "Location");
    EXPECT_EQ(GetFormText(20, 1, 999), "");
    folder.write(QStringLiteral("itext.txt"), "#20:1:17:Rate 17\r\n");
    EXPECT_EQ(GetFormText(20, 1, 17), "Rate 17");
    EXPECT_EQ(FormText(20, 1, 17), QStringLiteral("Rate 17"));
}

// A text written in the code beside its number (tableText, text or textOr
// with section, form, item and the text; the contents dialog's text177 with
// the item of its form 10 177) is what shows only while the table lacks the
// line: the table's line wins. A text changed in the code alone never reaches
// the user, so each one the table holds is the table's line.
TEST(FormText, EveryTextTheCodeFallsBackOnIsTheTablesLine)
{
    // An empty program folder keeps any override file out, so the lines compared below are the
    // built-in ones.
    TempProgramFolder folder;
    // Matches one or more adjacent string literals up to a comma or closing bracket, as one group.
    const QString texts = QStringLiteral(R"re(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)[,)])re");
    const QRegularExpression call(QStringLiteral(R"re(\b(?:tableText|textOr|text)\(\s*(\d+),\s*(\d+),\s*(\d+),)re") + texts);
    // The two empty groups keep the numbering of the other pattern: the item is group 3 and the
    // literals group 4 in both.
    const QRegularExpression call177(QStringLiteral(R"re(\btext177\(\s*()()(\d+),)re") + texts);
    const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    // Turns a literal's source form into its characters: \n and \t are translated, and before any
    // other character the backslash is dropped, so \" gives a plain quote.
    auto unescape = [](const QString& s) {
        std::string out;
        const std::string in = s.toStdString();
        for (size_t i = 0; i < in.size(); ++i) {
            if (in[i] != '\\' || i + 1 == in.size()) {
                out += in[i];
                continue;
            }
            const char c = in[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        }
        return out;
    };
    int held = 0;
    for (const char* under : {"app", "editors", "controls", "common", "sizmet"}) {
        QDirIterator files(QStringLiteral(ORVIK_SOURCE_DIR "/") + QLatin1String(under),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QString source = QString::fromUtf8(file.readAll());
            for (const QRegularExpression* form : {&call, &call177})
                for (auto calls = form->globalMatch(source); calls.hasNext();) {
                    const QRegularExpressionMatch c = calls.next();
                    std::string text;
                    for (auto parts = literal.globalMatch(c.captured(4)); parts.hasNext();)
                        text += unescape(parts.next().captured(1));
                    const int section = form == &call ? c.captured(1).toInt() : 10;
                    const int number = form == &call ? c.captured(2).toInt() : 177;
                    const std::string line = GetFormText(uint16_t(section), number, c.captured(3).toInt());
                    // The table has no text for this number, so the one in the code is what shows
                    // and there is nothing to compare.
                    if (line.empty())
                        continue;
                    ++held;
                    EXPECT_EQ(line, text) << file.fileName().toStdString() << ": " << section << " " << number << " "
                                          << c.captured(3).toStdString();
                }
        }
    }
    // Without this the test would pass if the patterns or the source path matched nothing.
    EXPECT_GT(held, 100);
}

TEST(TextGenerator, EscapesBytesAndRejectsBadFiles)
{
    TempProgramFolder folder;
    // Runs the generator on the given text, hands back what it wrote and returns whether it
    // succeeded.
    auto run = [&](const std::string& tsv, QString& output) {
        const QString in = folder.write(QStringLiteral("in.tsv"), tsv);
        const QString out = folder.file(QStringLiteral("out.cpp"));
        // An earlier run's output must not be taken for this one's.
        QFile::remove(out);
        QProcess p;
        p.start(QStringLiteral(ORVIK_TEXTS_PYTHON), {QStringLiteral(ORVIK_TEXTS_GENERATOR), QStringLiteral("--output"), out, in});
        p.waitForFinished();
        output = QString::fromLatin1(folder.read(QStringLiteral("out.cpp")).c_str());
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    QString out;
    // Byte E9 is 351 in octal. The input's \t becomes a tab, written \011, a doubled backslash
    // stands for one, and the unknown \d keeps its backslash. The repeated row is accepted because
    // its text is the same.
    ASSERT_TRUE(run("# comment\n\n10\t1\t2\tCaf\xE9 \"q\" a\\tb \\\\ c\\d\r\n0\t1\t1\tsame\n0\t1\t1\tsame\n", out));
    EXPECT_TRUE(out.contains(QStringLiteral("{10, 1, 2, \"Caf\\351 \\\"q\\\" a\\011b \\\\ c\\\\d\"}"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("{0, 1, 1, \"same\"}")));
    EXPECT_LT(out.indexOf(QStringLiteral("{0, 1, 1,")), out.indexOf(QStringLiteral("{10, 1, 2,")));  // sorted

    EXPECT_FALSE(run("0\t1\t1\tone\n0\t1\t1\tanother\n", out));  // one key, two texts
    EXPECT_FALSE(run("0\t1\tx\ttext\n", out));                     // not a number
    EXPECT_FALSE(run("0\t1\t1\n", out));                           // no text column
    // The largest 16-bit section is 65535.
    EXPECT_FALSE(run("70000\t1\t1\ttext\n", out));                 // section beyond 16 bits
    EXPECT_FALSE(run("0\t1\t1\tCaf\xC3\xA9\n", out));              // saved as UTF-8
    EXPECT_TRUE(run("# nothing\n", out));
    // Comments alone are valid input and give an empty table, not an error.
    EXPECT_TRUE(out.contains(QStringLiteral("kTable{}")));
}
