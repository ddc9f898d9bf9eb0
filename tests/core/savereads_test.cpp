// A save's read of the job file takes the lines a window read and still
// holds for the file's lines that equal them, instead of copying them
// again: the lines and the bytes it gives are the file's all the same.
#include "app/core/edffile.h"
#include "app/core/savereads.h"

#include "coretestutil.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace orvik;
using coretest::Scratch;

namespace {

// Lines a window holds: owned by what it hands over, as a window's read is.
struct HeldRead {
    std::string bytes;
    std::vector<std::string_view> lines;
};

std::shared_ptr<HeldRead> heldOf(const std::vector<std::string> &lines)
{
    auto held = std::make_shared<HeldRead>();
    std::size_t size = 0;
    for (const std::string &l : lines)
        size += l.size();
    held->bytes.reserve(size);
    for (const std::string &l : lines)
        held->bytes += l;
    std::size_t at = 0;
    for (const std::string &l : lines) {
        held->lines.emplace_back(held->bytes.data() + at, l.size());
        at += l.size();
    }
    return held;
}

// The job file read in a save that knows held, against the file's own bytes and lines.
// taken: how many of its lines are the held ones (at least, when atLeast).
void expectReadAsTheFile(const std::string &file, const std::vector<std::string> &heldLines, std::size_t taken,
                         bool atLeast = false)
{
    Scratch s;
    const std::string path = s.write("job.edf", file);
    const SaveReads save;
    std::shared_ptr<HeldRead> held = heldOf(heldLines);
    const std::weak_ptr<HeldRead> told = held;
    KnowJobLines(path, held, &held->lines);
    const std::shared_ptr<const JobFileText> text = ReadJobFile(path);
    ASSERT_NE(text, nullptr);
    // The read keeps the lines it took; being told of them does not.
    held.reset();
    EXPECT_EQ(told.expired(), text->heldOwner == nullptr);
    EXPECT_EQ(text->lines, SplitLines(file, true));
    EXPECT_EQ(text->Whole(), file);
    std::size_t fromHeld = 0;
    for (std::string_view line : text->lines)
        fromHeld += line.data() < text->bytes.data() || line.data() > text->bytes.data() + text->bytes.size() ? 1 : 0;
    if (atLeast)
        EXPECT_GE(fromHeld, taken);
    else
        EXPECT_EQ(fromHeld, taken);
    // A second read in the same save is the first.
    EXPECT_EQ(ReadJobFile(path), text);
}

} // namespace

TEST(JobFileRead, LinesAWindowHoldsStandForTheFilesEqualLines)
{
    const std::string tail = "\x1A" "0203";
    const std::vector<std::string> plus = {"9010:R0000000000001\tNTEA\tP000100", "9010:R0000000000002\tNCOFFEE\tP000150",
                                           "9010:R0000000000003\tNCAKE\tP000300", "9010:R0000000000004\tNBUN\tP000080"};
    const auto file = [&](const std::vector<std::string> &lines, const std::string &end = "\r\n") {
        std::string out;
        for (const std::string &l : lines)
            out += l + end;
        return out;
    };
    const std::string head = "1001:1/S01\r\n";
    std::string others;   // a block of another record's lines, many kilobytes long
    for (int i = 1; i <= 300; ++i)
        others += "8001:" + std::to_string(i) + "/NCUSTOMER " + std::to_string(i) + "\tT0123456789\r\n";
    struct Case {
        const char *what;
        std::string file;
        std::size_t taken;   // lines that are the held ones
        bool atLeast = false;
    };
    const Case cases[] = {
        {"every line as the window read it", head + file(plus) + tail, 4},
        {"a line another program changed", head + file({plus[0], "9010:R0000000000002\tNMILK\tP000150", plus[2], plus[3]}) + tail, 3},
        {"a line another program took away", head + file({plus[0], plus[2], plus[3]}) + tail, 3},
        {"a line another program added", head + file({plus[0], plus[1], "9010:R0000000000009\tNNEW", plus[2], plus[3]}) + tail, 4},
        {"a held line ended by LF or CR alone",
         head + plus[0] + "\n" + plus[1] + "\r" + plus[2] + "\r\n" + plus[3] + "\r\n" + tail, 2},
        {"a line that holds a held line and more", head + file({plus[0] + "\tX", plus[1], plus[2], plus[3]}) + tail, 3},
        {"the end mark inside a held line", head + plus[0] + "\r\n" + plus[1].substr(0, 10) + tail + plus[1].substr(10) + "\r\n" + file({plus[2], plus[3]}), 1},
        {"the end mark before the held lines", head + tail + "\r\n" + file(plus), 0},
        {"no end mark, the last line without its end", head + file({plus[0], plus[1], plus[2]}) + plus[3], 3},
        {"CR LF only", "\r\n\r\n" + file(plus) + "\r\n", 4},
        // A few held lines among many of other records may go as those do.
        {"another record's lines among them", others + file({plus[0], plus[1]}) + others + file({plus[2], plus[3]}) + tail, 2, true},
        {"an empty file", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectReadAsTheFile(c.file, plus, c.taken, c.atLeast);
    }
    // A job's block of PLU lines between blocks of other records: every line taken.
    std::vector<std::string> many;
    for (int i = 0; i < 300; ++i)
        many.push_back("9010:R" + std::to_string(1000000000000 + i) + "\tNPLU " + std::to_string(i) + "\tP000100");
    expectReadAsTheFile(others + file(many) + others + tail, many, many.size());
    // Lines changed one after another, more than are looked at past the last
    // found, and lines moved: the lines after them are found all the same.
    std::vector<std::string> eight, changed;
    for (int i = 0; i < 8; ++i)
        eight.push_back("9010:R000000000001" + std::to_string(i) + "\tNPLU " + std::to_string(i));
    changed = eight;
    for (int i = 1; i <= 5; ++i)
        changed[std::size_t(i)] += "\tP000001";
    expectReadAsTheFile(head + file(changed) + tail, eight, 3);
    expectReadAsTheFile(head + file({eight[7], eight[0], eight[1], eight[6], eight[2]}) + tail, eight, 5);
}

TEST(JobFileRead, ALargeFileOfMixedLinesReadsAsItsBytes)
{
    // Files larger than one piece of the read, lines of every ending, a line
    // longer than a piece, held lines changed, gone, added and out of order:
    // the lines and bytes as the file has them.
    std::mt19937 random(20261218);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::string> held;
        std::string file;
        const int count = 20000 + int(random() % 20000);
        for (int i = 0; i < count; ++i) {
            std::string line = "9010:R" + std::to_string(1000000 + i) + "\tN" + std::string(random() % 40, char('A' + i % 26));
            if (random() % 5000 == 0)
                line += std::string(std::size_t(300) << 10, 'L');
            held.push_back(line);
        }
        for (std::size_t i = 0; i < held.size(); ++i) {
            const unsigned pick = random() % 100;
            std::string line = held[i];
            if (pick == 0)
                continue;                      // gone
            if (pick == 1)
                line += "\tP000100";          // changed
            if (pick == 2 && i + 1 < held.size())
                line = held[i + 1];            // out of order
            if (pick == 3)
                file += "1001:" + std::to_string(i) + "/S01\r\n";   // another record among them
            const unsigned end = random() % 50;
            file += line + (end == 0 ? "\n" : end == 1 ? "\r" : "\r\n");
        }
        if (round % 3 == 0)
            file += "\x1A" "0203";
        else if (round % 3 == 1)
            file.insert(file.size() / 2, "\x1A");
        // Most lines are taken: all but those changed, ended otherwise or twice.
        expectReadAsTheFile(file, held, SplitLines(file, true).size() * 3 / 4, true);
    }
}

TEST(JobFileRead, AJobOfOneLineEndThroughoutReadsAsItsBytes)
{
    // Megabytes of lines ended by CR alone or LF alone, other records' and
    // then PLUs' (none taken: only lines ended by CR LF are), across many
    // pieces of the read: the file's lines and bytes.
    for (const char *end : {"\r", "\n"}) {
        SCOPED_TRACE(end[0] == '\r' ? "CR" : "LF");
        std::vector<std::string> held;
        std::string file;
        for (int i = 0; i < 200000; ++i)
            file += "8001:" + std::to_string(i) + "/NC" + end;
        for (int i = 0; i < 20000; ++i) {
            held.push_back("9010:R" + std::to_string(100000 + i) + "\tNPLU");
            file += held.back() + end;
        }
        expectReadAsTheFile(file + "\x1A" "0203", held, 0);
    }
}

TEST(JobFileRead, HeldLinesLetGoBeforeTheReadAreNotTaken)
{
    Scratch s;
    const std::string bytes = "9010:R1\tNTEA\r\n\x1A" "0203";
    const std::string path = s.write("job.edf", bytes);
    const SaveReads save;
    auto held = heldOf({"9010:R1\tNTEA"});
    KnowJobLines(path, held, &held->lines);
    held.reset();   // the window read the job anew
    const std::shared_ptr<const JobFileText> text = ReadJobFile(path);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->bytes, bytes);
    EXPECT_EQ(text->lines, SplitLines(bytes, true));
}

TEST(JobFileRead, WithoutASaveTheFileIsReadWhole)
{
    Scratch s;
    const std::string bytes = "9010:R1\tNTEA\r\n\x1A" "0203";
    const std::string path = s.write("job.edf", bytes);
    auto held = heldOf({"9010:R1\tNTEA"});
    KnowJobLines(path, held, &held->lines);   // no save: nothing known
    const std::shared_ptr<const JobFileText> text = ReadJobFile(path);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->bytes, bytes);
    EXPECT_TRUE(text->pieces.empty());
}
