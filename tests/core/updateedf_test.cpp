#include "app/core/updateedf.h"

#include <gtest/gtest.h>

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
