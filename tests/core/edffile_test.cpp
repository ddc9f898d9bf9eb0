#include "app/core/edffile.h"
#include "app/core/presetline.h"

#include "coretestutil.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

using namespace orvik;
using namespace std::string_literals;
using coretest::Scratch;

TEST(EdfTrailer, ReadEDFStatus)
{
    struct Case {
        const char *name;
        std::string bytes;
        int rc;
        int model;
    } cases[] = {
        {"normal", coretest::edf({"0101:1/00"}, 203), 0, 203},
        {"only a trailer", std::string("\x1A") + "0150", 0, 150},
        {"short digits", "0101:1/00\r\n\x1A" "12", 102, 0},
        {"three digits", "0101:1/00\r\n\x1A" "012", 102, 0},
        {"not a number", "0101:1/00\r\n\x1A" "02x3", 102, 0},
        {"a sign is no digit", "0101:1/00\r\n\x1A" "-020", 102, 0},
        {"no trailer", "0101:1/00\r\n", 102, 0},
        {"four bytes", "\x1A" "020", 102, 0},
        {"empty", "", 102, 0},
        {"text after the trailer", "0101:1/00\r\n\x1A" "0203\r\n", 0, 203},
        // Long files are read from their tail first; the answers stay those of the whole file.
        {"long", std::string(200000, 'x') + "\x1A" "0210", 0, 210},
        {"long, two marks", std::string(100000, 'x') + "\x1A" "0101" + std::string(100000, 'y') + "\x1A" "0203", 0, 203},
        {"long, mark before the tail", std::string(100000, 'x') + "\x1A" "0150" + std::string(70000, 'y'), 0, 150},
        {"long, bad digits in the tail", std::string(100000, 'x') + "\x1A" "0150" + std::string(70000, 'y') + "\x1A" "01z0", 102, 0},
        {"long, mark in the last four bytes", std::string(100000, 'x') + "\x1A" "02\x1A" "1", 102, 0},
        {"long, no mark", std::string(100000, 'x'), 102, 0},
    };
    Scratch s;
    for (const auto &c : cases) {
        const std::string path = s.write("t.edf", c.bytes);
        int model = -1;
        EXPECT_EQ(ReadEDFStatus(model, path), c.rc) << c.name;
        EXPECT_EQ(model, c.model) << c.name;
    }
    int model = -1;
    EXPECT_EQ(ReadEDFStatus(model, s.path("missing.edf")), 0);
    EXPECT_EQ(model, 0);
}

TEST(EdfFile, LinesStopAtTheEndMarkAndAcceptEveryLineEnd)
{
    Scratch s;
    const std::string path = s.write("a.edf", "0101:1/00\r\n0101:2/01\n0101:3/02\r0101:4/03\x1A" "0101");
    EdfLines lines(path);
    ASSERT_TRUE(lines.exists());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "0101:4/03");
    EXPECT_FALSE(EdfLines(s.path("none.edf")).exists());
}

// The line a register cannot take is named by its number as an editor counts
// lines, whatever the line ends; TAB is a field separator, what follows the
// end mark is no line.
TEST(EdfFile, TheFirstUnreadableLineIsNamedWithItsNumberAndWhy)
{
    const std::string longest(kLongestRecordLine - 7, 'A');
    struct Case {
        const char *name;
        std::string bytes;
        size_t number;
        const char *why;
    } cases[] = {
        {"readable, tabs and every line end", "0101:1/00\r\n7001:1/NA\tR1\n7001:2/NB\r7001:3/NC\r\n\x1A" "0101", 0, ""},
        {"a NUL", "0101:1/00\r\n0101:2/00\r\n7001:1/NA\0B\tR1\r\n"s + "\x1A" "0101", 3, "a NUL byte at character 10"},
        {"a NUL, lines ended by LF", "0101:1/00\n\n7001:1/\0\n"s, 3, "a NUL byte at character 8"},
        {"another control character", "0101:1/00\r\n\x8b\x03\xd7~\r\n", 2, "the control character 0x03 at character 2"},
        {"escape", "7001:1/N\x1b[0m\r\n", 1, "the control character 0x1B at character 9"},
        {"after the end mark", "0101:1/00\r\n\x1A" "0101\r\n\0\0\r\n"s, 0, ""},
        {"as long as a record line can be", "7001:1/" + longest + "\r\n", 0, ""},
        {"one character longer", "0101:1/00\r\n7001:1/" + longest + "A\r\n", 2,
         "65537 characters long; no record line is longer than 65536"},
        {"a megabyte", "7001:1/N" + std::string(1 << 20, '\0') + "\r\n", 1, "1048584 characters long"},
        {"empty", "", 0, ""},
    };
    for (const Case &c : cases) {
        const UnreadableLine bad = FirstUnreadableLineIn(c.bytes);
        EXPECT_EQ(bad.number, c.number) << c.name;
        EXPECT_NE(bad.why.find(c.why), std::string::npos) << c.name << ": " << bad.why;
    }
    // A file is read whole; a missing one has nothing to name.
    Scratch dir;
    EXPECT_EQ(FirstUnreadableLine(dir.path("J.EDF")).number, 0u);
    const std::string file = dir.write("J.EDF", "0101:1/00\r\n7001:1/N\0\r\n\x1A" "0101"s);
    EXPECT_EQ(FirstUnreadableLine(file).number, 2u);
}

TEST(EdfFile, FinishDropsTheSFieldAndWritesTheTrailer)
{
    Scratch s;
    const std::string path = s.write("f.edf", "8001:1/NAAA\tS5\tT1\r\n8001:2/NAAA\tS5\r\n"
                                              "9001:R000010\tNX\tS12\tF00/\r\n0101:1/\tS5\r\n\x1A" "0000");
    FinishEdfFile(203, path);
    EXPECT_EQ(coretest::read(path), coretest::edf({"8001:1/NAAA\tT1", "8001:2/NAAA", "9001:R000010\tNX\tF00/",
                                                   "0101:1/\tS5"}, 203));
    FinishEdfFile(101, s.path("missing.edf"));
    EXPECT_FALSE(coretest::exists(s.path("missing.edf")));
}

// A job file is written whole over the old one, each line with CR LF and the
// trailer after them: also where the lines run over the pieces a large file
// goes out in, and where the model is left out.
TEST(EdfFile, WriteGivesEveryLineAndTheTrailerOverTheOldFile)
{
    // Lines of changing length, so that the pieces end within lines.
    std::vector<std::string> large;
    for (int i = 0; i < 40000; ++i)
        large.push_back("9001:R" + std::to_string(100000 + i) + "\tN" + std::string(std::size_t(20 + i % 97), char('A' + i % 26)));
    struct Case {
        const char *name;
        std::vector<std::string> lines;
        int model;
    } cases[] = {
        {"a few lines", {"0101:1/00", "9001:R000010\tNX\tF00/"}, 203},
        {"no lines", {}, 150},
        {"no model", {"0101:1/00", ""}, -1},
        {"lines over several pieces", large, 210},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Scratch s;
        const std::string path = s.write("job.edf", std::string(3u << 20, 'z'));
        std::string expected;
        for (const std::string &l : c.lines)
            expected += l + "\r\n";
        if (c.model >= 0)
            expected += EdfTrailer(c.model);
        WriteEdfFile(path, std::vector<std::string_view>(c.lines.begin(), c.lines.end()), c.model);
        const std::string written = coretest::read(path);
        EXPECT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected);
    }
}

// The S field is found wherever it stands in a line, also across the blocks
// the search reads at once, next to other TABs and S letters.
TEST(EdfFile, FinishFindsTheSFieldAtEveryPlace)
{
    auto plain = [](const std::string &line) {
        const size_t from = line.find("\tS");
        if (from == std::string::npos)
            return line;
        const size_t to = line.find('\t', from + 1);
        return line.substr(0, from) + (to == std::string::npos ? std::string() : line.substr(to));
    };
    for (const char *code : {"9001:", "8001:"}) {
        for (size_t at = 0; at < 50; ++at) {
            for (const std::string &field : {std::string("\tS12"), std::string("\tS"), std::string("\tS1\tSx")}) {
                // TABs and S letters before the field, never a TAB and an S together.
                std::string line = code;
                for (size_t k = 0; k < at; ++k)
                    line += "\taS"[k % 3];
                for (const std::string &tail : {std::string(), std::string("\tT1"), std::string(20, 'y')}) {
                    const std::string whole = line + field + tail;
                    EXPECT_EQ(FinishEdfLine(whole), plain(whole)) << whole;
                }
                EXPECT_EQ(FinishEdfLine(line + "\t"), plain(line + "\t"));
            }
        }
    }
}

namespace {

std::vector<std::string> planNumbersAndOthers(const std::string &path, int &others)
{
    std::vector<std::string> plan;
    others = 0;
    EdfLines lines(path);
    for (auto line : lines) {
        const TPresetDat rec = ParsePresetLine(line);
        if (rec.FileCode == 612)
            plan.push_back(std::to_string(rec.RecNo));
        else
            ++others;
    }
    return plan;
}

void expectFullPlan(const std::vector<std::string> &plan)
{
    ASSERT_EQ(plan.size(), 616u);
    for (int i = 0; i < 616; ++i)
        ASSERT_EQ(plan[size_t(i)], std::to_string(i + 1));
}

} // namespace

TEST(TablePlanFill, FillsEveryNumberOnceInOrder)
{
    Scratch s;
    // 1..10 followed by 0701 lines: 11..616 go between them.
    std::string bytes;
    for (int i = 1; i <= 10; ++i)
        bytes += "0612:" + std::to_string(i) + "/T1\tS0\tG0\r\n";
    bytes += "0701:1/00\r\n0701:2/00\r\n\x1A" "0101";
    const std::string path = s.write("p.edf", bytes);
    FillTablePlan(path, 101);
    int others = 0;
    expectFullPlan(planNumbersAndOthers(path, others));
    EXPECT_EQ(others, 2);
    EdfLines lines(path);
    EXPECT_EQ(lines[0], "0612:1/T1\tS0\tG0");
    EXPECT_EQ(lines[10], "0612:11/T0\tS0\tG0");
    EXPECT_EQ(lines[616], "0701:1/00");
    int model = 0;
    EXPECT_EQ(ReadEDFStatus(model, path), 0);
    EXPECT_EQ(model, 101);
}

namespace {

// The default lines of the numbers from..to, skipping those in skip.
std::string defaultPlan(int from, int to, std::initializer_list<int> skip = {})
{
    std::string out;
    for (int n = from; n <= to; ++n)
        if (std::find(skip.begin(), skip.end(), n) == skip.end())
            out += "0612:" + std::to_string(n) + "/T0\tS0\tG0\r\n";
    return out;
}

} // namespace

TEST(TablePlanFill, InsertsOnlyTheMissingNumbersAndKeepsEveryLineWhereItWas)
{
    // Each case: the file, and what the fill makes of it (empty: not written).
    struct Case {
        const char *name;
        std::string bytes;
        std::string filled;
    };
    const std::string t = EdfTrailer(101);
    const std::vector<Case> cases = {
        // Repeated and out of order: every line stays, the missing numbers follow the last 612 line.
        {"gaps, repeats, out of order",
         "0101:1/00\r\n0612:5/T5\tS0\tG0\r\n0612:1/T1\tS0\tG0\r\n0612:5/T9\tS0\tG0\r\n0701:1/00\r\n0612:3/T3\tS0\tG0\r\n" + t,
         "0101:1/00\r\n0612:5/T5\tS0\tG0\r\n0612:1/T1\tS0\tG0\r\n0612:5/T9\tS0\tG0\r\n0701:1/00\r\n0612:3/T3\tS0\tG0\r\n"
             + defaultPlan(1, 616, {1, 3, 5}) + t},
        {"no plan at all", "0101:1/00\r\n0701:1/00\r\n" + t, "0101:1/00\r\n0701:1/00\r\n" + defaultPlan(1, 616) + t},
        {"nothing but a trailer", t, defaultPlan(1, 616) + t},
        // Line ends as they were; a last line without one gets one before the new lines.
        {"LF ends", "0101:1/00\n0612:2/T2\tS0\tG0\n0701:1/00\n" + t,
         "0101:1/00\n0612:2/T2\tS0\tG0\n" + defaultPlan(1, 616, {2}) + "0701:1/00\n" + t},
        {"last line meets the trailer", "0101:1/00\r\n0612:2/T2\tS0\tG0" + t,
         "0101:1/00\r\n0612:2/T2\tS0\tG0\r\n" + defaultPlan(1, 616, {2}) + t},
        // A number beyond 616 is a 612 line all the same: the new lines follow it.
        {"number beyond the plan", "0612:617/T7\tS0\tG0\r\n0101:1/00\r\n" + t,
         "0612:617/T7\tS0\tG0\r\n" + defaultPlan(1, 616) + "0101:1/00\r\n" + t},
        // The Part's fill writes the trailer: a file without one that gets lines gets it.
        {"no trailer", "0101:1/00\r\n", "0101:1/00\r\n" + defaultPlan(1, 616) + EdfTrailer(150)},
    };
    Scratch s;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = s.write("p.edf", c.bytes);
        FillTablePlan(path, 150);
        EXPECT_EQ(coretest::read(path), c.filled);
    }
}

TEST(TablePlanFill, CompleteJobFileGivesAFileWithoutTrailerItsFillAndTrailer)
{
    struct Case {
        const char *name;
        std::string bytes;
        bool fillPlan;
        std::string completed;
    };
    const std::string t = EdfTrailer(150);
    std::string plan = defaultPlan(1, 616);
    const std::vector<Case> cases = {
        {"whole plan, no trailer", "0101:1/00\r\n" + plan, true, "0101:1/00\r\n" + plan + t},
        {"model without a plan", "0101:1/00\r\n0405:1/A\r\n", false, "0101:1/00\r\n0405:1/A\r\n" + t},
        // A job cut inside its last line: the line stays as it was cut.
        {"cut short", "0101:1/00\r\n0612:1/T1\tS0\tG0\r\n0405:1/NA", true,
         "0101:1/00\r\n0612:1/T1\tS0\tG0\r\n" + defaultPlan(2, 616) + "0405:1/NA\r\n" + t},
        {"cut short, no plan", "0101:1/00\r\n0405:1/NA", false, "0101:1/00\r\n0405:1/NA\r\n" + t},
        // A broken trailer is no trailer: the lines end at its end mark.
        {"broken trailer", "0101:1/00\r\n\x1A" "12", false, "0101:1/00\r\n" + t},
        {"plain text", "Dear Sir,\nthis is a letter.\n", false, "Dear Sir,\nthis is a letter.\n" + t},
        {"empty", "", false, t},
    };
    Scratch s;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = s.write("c.edf", c.bytes);
        CompleteJobFile(path, 150, c.fillPlan);
        EXPECT_EQ(coretest::read(path), c.completed);
        // Complete, it is not written again.
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        CompleteJobFile(path, 150, c.fillPlan);
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
    // With its trailer a job file is left alone when only the trailer is asked for.
    const std::string job = s.write("j.edf", "0101:1/00\r\n" + EdfTrailer(101));
    CompleteJobFile(job, 150, false);
    EXPECT_EQ(coretest::read(job), "0101:1/00\r\n" + EdfTrailer(101));
}

TEST(TablePlanFill, AJobWithItsWholePlanIsNotRewritten)
{
    Scratch s;
    const std::string filled = s.write("f.edf", coretest::edf({"0101:1/00"}, 150));
    FillTablePlan(filled, 150);
    std::string lf = coretest::read(filled);
    // The same lines with LF ends, without a trailer, or read-only: nothing to add, nothing written.
    std::string lfOnly;
    for (char c : lf.substr(0, lf.find('\x1A')))
        if (c != '\r')
            lfOnly += c;
    struct Case {
        const char *name;
        std::string bytes;
        unsigned mode;
    };
    for (const Case &c : {Case{"crlf", lf, 0644}, Case{"lf", lfOnly + EdfTrailer(150), 0644}, Case{"no trailer", lfOnly, 0644},
                          Case{"read-only", lf, 0444}}) {
        const std::string path = s.write(std::string(c.name) + ".edf", c.bytes);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        EXPECT_NO_THROW(FillTablePlan(path, 150)) << c.name;
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(coretest::read(path), c.bytes) << c.name;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << c.name;
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << c.name;
    }

    // A read-only job that lacks records: the fill fails and leaves it whole.
    const std::string locked = s.write("locked.edf", coretest::edf({"0612:1/T1\tS0\tG0"}, 150));
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    EXPECT_THROW(FillTablePlan(locked, 150), EdfIoError);
    EXPECT_EQ(coretest::read(locked), coretest::edf({"0612:1/T1\tS0\tG0"}, 150));
}

TEST(EdfRecords, WholeKeyMatch)
{
    Scratch s;
    const std::string path = s.write("r.edf", coretest::edf({"0101:10/0A", "0101:1/7F", "9901:1/2", "0101:2/zz",
                                                             "0101:3/"}));
    EXPECT_EQ(ReadEdfRecordFrom(path, 101, 1), "7F");   // record 10 comes first, but is another record
    EXPECT_EQ(ReadEdfRecordFrom(path, 101, 10), "0A");
    EXPECT_EQ(ReadEdfRecordFrom(path, 9901, 1), "2");
    EXPECT_EQ(ReadEdfRecordFrom(path, 101, 4), "");
    EXPECT_EQ(ReadEdfRecordFrom(s.path("none"), 101, 1), "");

    // The record is found in the lines as they are split, wherever they end.
    struct Case {
        const char *name;
        std::string bytes;
        const char *data;   // of 9901:1
    } cases[] = {
        {"cr", "0101:1/00\r9901:1/5\r", "5"},
        {"lf, no end of line", "0101:1/00\n9901:1/5", "5"},
        {"first line", "9901:1/6\r\n", "6"},
        {"key alone", "9901:1\r\n9901:1/7\r\n", ""},
        {"inside a line", "0101:1/x9901:1/7\r\n", ""},
        {"record 10 first", "9901:10/1\r\n9901:1/8\r\n", "8"},
        {"record 10 between", "0101:1/0\r\n9901:10/1\r\n9901:1/8\r\n", "8"},
        {"cr before lf", "0101:1/0\n9901:10/1\r9901:1/9\r\n9901:1/8\r\n", "9"},
        {"behind the end mark", "0101:1/0\r\n\x1A" "9901:1/3\r\n", ""},
        {"end mark in the line", "9901:1/12\x1A" "34\r\n", "12"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadEdfRecordFrom(s.write("c.edf", c.bytes), 9901, 1), c.data) << c.name;
    // Lines around the ends of the pieces a large job is read in.
    for (int shift = -10; shift <= 10; ++shift) {
        const std::string filler(std::size_t(256 * 1024 + shift), 'x');
        const std::string big = s.write("big.edf", "0101:1/" + filler + "\r\n9901:1/42\r\n0101:2/" + filler + filler + "\n9901:2/43");
        EXPECT_EQ(ReadEdfRecordFrom(big, 9901, 1), "42") << shift;
        EXPECT_EQ(ReadEdfRecordFrom(big, 9901, 2), "43") << shift;
        EXPECT_EQ(ReadEdfRecordFrom(big, 101, 1), filler) << shift;
    }

    EXPECT_EQ(ReadSysFlagValueFrom(nullptr, path, 1), 0x7F);
    EXPECT_EQ(ReadSysFlagValueFrom(nullptr, path, 10), 0x0A);
    EXPECT_EQ(ReadSysFlagValueFrom(nullptr, path, 2), -1);   // not hexadecimal
    EXPECT_EQ(ReadSysFlagValueFrom(nullptr, path, 3), -1);   // empty
    EXPECT_EQ(ReadSysFlagValueFrom(nullptr, path, 4), 0);    // no such record
    EXPECT_EQ(ReadSysFlagValueFrom(nullptr, s.path("none"), 1), -1);

    const std::vector<std::string> list{"80", "0f", "xy"};
    EXPECT_EQ(ReadSysFlagValueFrom(&list, path, 1), 0x80);
    EXPECT_EQ(ReadSysFlagValueFrom(&list, path, 2), 0x0F);
    EXPECT_EQ(ReadSysFlagValueFrom(&list, path, 3), -1);
    EXPECT_EQ(ReadSysFlagValueFrom(&list, path, 4), 0);   // beyond the list
    EXPECT_EQ(ReadSysFlagValueFrom(&list, path, 0), 0);
}
