#include "app/core/updateedf.h"

#include "app/core/edffile.h"
#include "common/filelayer.h"
#include "tools/edfgen.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using orvik::EdfDataCompare;
using orvik::MergeEdfUpdate;

TEST(UpdateEdf, LinesLaidOverTheTemplate)
{
    struct Case {
        std::string templ, source;
        bool keep;
        std::string expected;
    };
    const std::string n12 = "N" + std::string(12, '`');
    const std::vector<Case> cases = {
        // Record prefixes of both forms stay the source's.
        {"9010:R1\tNxx\tP0", "9010:R77\tNab\tP5", false, "9010:R77\tNab\tP5"},
        {"0201:1/F0\tG0", "0201:3/F1\tG2", false, "0201:3/F1\tG2"},
        // Names padded with "`" to the template's width, never shortened.
        {"0405:1/" + n12 + "\tF0", "0405:2/NAB\tF1", false, "0405:2/NAB" + std::string(10, '`') + "\tF1"},
        {"0405:1/N``\tF0", "0405:2/NABCDE\tF1", false, "0405:2/NABCDE\tF1"},
        // The "/" rule and the template's tail.
        {"0101:1/F0/0/0/0\tG0", "0101:1/F1/1/1/1\tG1", false, "0101:1/F1/1/1/0\tG1"},
        {"0101:1/F0/0/0/0\tG0", "0101:1/F1/1\tG1", false, "0101:1/F1/0/0/0\tG1"},
        {"0101:1/F0000\tG0", "0101:1/F11\tG1", false, "0101:1/F1100\tG1"},
        // Further template fields follow; surplus source fields come out empty.
        {"0101:1/A0\tB0\tC0", "0101:1/A1", false, "0101:1/A1\tB0\tC0"},
        {"0101:1/A0\tB0", "0101:1/A1\tB1\tC1\tD1", false, "0101:1/A1\tB1\t\t"},
        // Button sizes by the keep rule.
        {"5110:1/H10\tV20\tNx", "5110:1/H99\tV88\tNy", false, "5110:1/H10\tV20\tNy"},
        {"5110:1/H10\tV20\tNx", "5110:1/H99\tV88\tNy", true, "5110:1/H99\tV88\tNy"},
        // An untagged template keeps the source's data in the plain form.
        {"0601:1/5", "0601:2/7", false, "0601:2/7"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> r = EdfDataCompare(c.templ, c.source, c.keep);
        ASSERT_TRUE(r.has_value()) << c.source;
        EXPECT_EQ(*r, c.expected) << c.source;
    }
    EXPECT_FALSE(EdfDataCompare("0101:1/A0\tB0", "0102:1/A1", false).has_value());
    EXPECT_THROW(EdfDataCompare("x101:1/A0\tB0", "0101:1/A1", false), orvik::UpdateEdfError);
}

TEST(UpdateEdf, GroupsByCodeWithTheTemplatesExtraLinesAndRecords)
{
    using Lines = std::vector<std::string>;
    // More source PLUs than template PLUs: the rest laid over the first template PLU.
    EXPECT_EQ(MergeEdfUpdate({"9010:R1\tNa`\tP0", "9010:R2\tNb`\tQ0", "0101:1/Z"}, {"9010:R5\tNx", "9010:R6\tNy",
                                                                                        "9010:R7\tNz"},
                             false),
              (Lines{"9010:R5\tNx`\tP0", "9010:R6\tNy`\tQ0", "9010:R7\tNz`\tP0", "0101:1/Z"}));
    // More template lines than source lines follow the merged ones; codes the
    // source lacks come after, the template's last line last.
    EXPECT_EQ(MergeEdfUpdate({"0601:1/0", "0601:2/0", "0601:3/0", "7001:1/C", "0999:1/END"}, {"0601:1/5", "0101:1/F"},
                             false),
              (Lines{"0601:1/5", "0601:2/0", "0601:3/0", "0101:1/F", "7001:1/C", "0999:1/END"}));
    // The template's last line takes part in its group; the source's single
    // last line is kept.
    EXPECT_EQ(MergeEdfUpdate({"0101:1/A0\tB0", "0405:1/N``\tF0"}, {"0405:1/NQ\tF1", "0101:1/A1"}, false),
              (Lines{"0405:1/NQ`\tF1", "0101:1/A1\tB0"}));
    // A 5107 line beyond the template's count without template sizes stays as it is.
    EXPECT_EQ(MergeEdfUpdate({"5107:1/O0\tC0"}, {"5107:1/O1\tC2", "5107:2/O3\tC4"}, false),
              (Lines{"5107:1/O1\tC2", "5107:2/O3\tC4"}));
    EXPECT_THROW(MergeEdfUpdate({"0101:1/A0\tB0"}, {"0101:1/A1", ""}, false), orvik::UpdateEdfError);
}

namespace {

using Lines = std::vector<std::string>;

Lines edfLines(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(common::ReadFileBytes(QString::fromStdString(path), bytes)) << path;
    Lines out;
    for (std::string_view line : orvik::SplitLines(bytes, true))
        out.emplace_back(line);
    return out;
}

std::string sample(const std::string& name)
{
    return std::string(ORVIK_SOURCE_DIR) + "/data/InitData/" + name + ".EDF";
}

// The record a line stands for: code and record number, or code and PLU code.
std::string recordOf(const std::string& line)
{
    const size_t colon = line.find(':');
    const std::string rest = line.substr(colon + 1);
    const size_t end = !rest.empty() && rest[0] == 'R' ? rest.find('\t') : rest.find('/');
    return line.substr(0, colon + 1 + end);
}

// Records of the merged lines that come more than once, and records of the
// source that are missing from them.
struct RecordCheck {
    std::vector<std::string> twice;
    std::vector<std::string> missing;
};

RecordCheck checkRecords(const Lines& merged, const Lines& source)
{
    std::map<std::string, int> seen;
    for (const std::string& line : merged)
        ++seen[recordOf(line)];
    RecordCheck check;
    for (const auto& [record, count] : seen)
        if (count > 1)
            check.twice.push_back(record);
    for (const std::string& line : source)
        if (!seen.contains(recordOf(line)))
            check.missing.push_back(recordOf(line));
    return check;
}

size_t countCode(const Lines& lines, const std::string& code)
{
    size_t n = 0;
    for (const std::string& line : lines)
        n += line.starts_with(code + ":");
    return n;
}

}  // namespace

// Every record comes out once: a template line is not appended for a record
// the source gave, laid over another template line or as a 5114 line's
// companion; a 5114 line takes only a following 5107 line along.
TEST(UpdateEdf, OneLinePerRecord)
{
    // The template keeps its 5107 lines apart from its 5114 lines (as the
    // large sample 220 does); the source pairs them.
    const Lines templ = {"5114:1/H0\tV0", "5114:2/H0\tV0", "0101:1/A", "5107:1/O0\tNx", "5107:2/O0\tNy", "0999:1/END"};
    const Lines pairs = {"5114:1/H1\tV1", "5107:1/O1\tNa", "5114:2/H2\tV2", "5107:2/O2\tNb", "0101:1/B"};
    Lines merged = MergeEdfUpdate(templ, pairs, false);
    EXPECT_EQ(countCode(merged, "5107"), 2u);
    EXPECT_EQ(countCode(merged, "5114"), 2u);
    RecordCheck check = checkRecords(merged, pairs);
    EXPECT_TRUE(check.twice.empty()) << check.twice.front();
    EXPECT_TRUE(check.missing.empty()) << check.missing.front();
    EXPECT_EQ(merged.back(), "0999:1/END");

    // A 5114 line followed by a line of another code goes alone: the 5121
    // line stays in its own group and is not given again by the template.
    const Lines withKeys = {"5114:1/H0\tV0", "5121:1/K0", "5121:2/K0", "0999:1/END"};
    const Lines lone = {"5114:1/H1\tV1", "5121:1/K1", "5121:2/K2"};
    merged = MergeEdfUpdate(withKeys, lone, false);
    EXPECT_EQ(merged, (Lines{"5114:1/H0\tV0", "5121:1/K1", "5121:2/K2", "0999:1/END"}));

    // A record the source gives on its own at another position.
    EXPECT_EQ(MergeEdfUpdate({"0601:1/0", "0601:2/0", "0601:3/0", "0999:1/END"}, {"0601:2/5", "0101:1/F"}, false),
              (Lines{"0601:2/5", "0601:3/0", "0101:1/F", "0999:1/END"}));
}

// The bundled samples updated to one another, as Update EDF calls the merge:
// no record twice, no source record lost; the classic pair and 210 to 203
// give as many lines as before.
TEST(UpdateEdf, BundledSamplesGiveEachRecordOnce)
{
    struct Case {
        const char* templ;
        const char* source;
        size_t lines; // 0: not fixed here
    } cases[] = {
        {"ORV150", "ORV101", 1842}, {"ORV101", "ORV150", 1842}, {"ORVK203", "ORVK210", 5906},
        {"ORVK220", "ORVK203", 0},  {"ORVK203", "ORVK220", 0},  {"ORVK220", "ORVK210", 0},
        {"ORVK210", "ORVK220", 0},
    };
    for (const Case& c : cases) {
        const Lines source = edfLines(sample(c.source));
        const Lines merged = MergeEdfUpdate(edfLines(sample(c.templ)), source, false);
        const RecordCheck check = checkRecords(merged, source);
        EXPECT_TRUE(check.twice.empty()) << c.source << " to " << c.templ << ": " << check.twice.front();
        EXPECT_TRUE(check.missing.empty()) << c.source << " to " << c.templ << ": " << check.missing.front();
        if (c.lines) {
            EXPECT_EQ(merged.size(), c.lines) << c.source << " to " << c.templ;
        }
    }
    // 203 to 220: the source's 264 key-text pairs, each once.
    const Lines merged = MergeEdfUpdate(edfLines(sample("ORVK220")), edfLines(sample("ORVK203")), false);
    EXPECT_EQ(countCode(merged, "5107"), 264u);
    EXPECT_EQ(countCode(merged, "5114"), 264u);
}

// A generated job whose 5114 lines have no 5107 companions (each followed by
// the next 5114 line or a 5120/5121 line) updated to the sample 220.
TEST(UpdateEdf, GeneratedJobKeepsItsGroups)
{
    QTemporaryDir dir;
    jobgen::EdfSpec spec;
    spec.paraPath = std::string(ORVIK_SOURCE_DIR) + "/data/para/ORVK203.PAM";
    spec.model = 203;
    spec.pluCount = 50;
    const std::string path = dir.path().toStdString() + "/gen.edf";
    ASSERT_GT(jobgen::GenerateEdf(path, spec), 0);
    const Lines source = edfLines(path);
    const Lines merged = MergeEdfUpdate(edfLines(sample("ORVK220")), source, false);
    const RecordCheck check = checkRecords(merged, source);
    EXPECT_TRUE(check.twice.empty()) << check.twice.front();
    EXPECT_TRUE(check.missing.empty()) << check.missing.front();
    EXPECT_EQ(countCode(merged, "5121"), std::max(countCode(source, "5121"), countCode(edfLines(sample("ORVK220")), "5121")));
}

TEST(UpdateEdf, KeepButtonSizeRule)
{
    struct Case {
        const char *old1213, *new1213, *old1214, *new1214, *old1220;
        bool current, expected;
    };
    for (const Case& c : {Case{"1", "1", "A", "A", "3", false, true}, Case{"1", "1", "A", "B", "3", true, false},
                          Case{"0", "0", "A", "B", "3", false, true}, Case{"", "2", "", "", "3", false, true},
                          Case{"1", "2", "", "", "3", true, false}, Case{"1", "2", "", "", "0", true, true}})
        EXPECT_EQ(orvik::KeepButtonSizeRule(c.old1213, c.new1213, c.old1214, c.new1214, c.old1220, c.current), c.expected)
            << c.old1213 << "/" << c.new1213 << "/" << c.old1220;
}

// Only records of a code the new model does not describe leave; the rest, and
// lines that are no record (no code, a code that is no number), stay in order.
TEST(UpdateEdf, KeepDescribedRecordsLeavesOutOnlyUndescribedRecords)
{
    const auto described = [](int code) { return code == 101 || code == 9010; };
    const Lines lines = {"0101:1/A1", "0201:1/00", "9010:R0001\tN1", "0202:1/K", "no record", "x1:1/A", ":1/A",
                         "0201:2/00", "9010:R0002\tN2"};
    EXPECT_EQ(orvik::KeepDescribedRecords(lines, described),
              (Lines{"0101:1/A1", "9010:R0001\tN1", "no record", "x1:1/A", ":1/A", "9010:R0002\tN2"}));
    EXPECT_EQ(orvik::KeepDescribedRecords(lines, [](int) { return true; }), lines);
}
