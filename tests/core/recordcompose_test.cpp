#include "app/core/recordcompose.h"

#include "coretestutil.h"

#include <gtest/gtest.h>

using namespace orvik;

// What a save writes of a record: the fields its window changed (mine against
// base) over the record as the job holds it now (theirs).
TEST(ComposeRecord, LaysTheChangedFieldsOverTheJobsRecord)
{
    struct Case {
        const char *what;
        const char *base, *mine;
        std::optional<const char *> theirs;
        const char *written;
    };
    const Case cases[] = {
        {"a waiting name kept under another field's edit",
         "7001:1/NCLERK 1     \tR0001\tK00", "7001:1/NCLERK 1     \tR0077\tK00",
         "7001:1/NFULLDISK    \tR0001\tK00", "7001:1/NFULLDISK    \tR0077\tK00"},
        {"another program's field kept, the user's taken",
         "8001:5/NGROUP A 5   \tF00/00/\tL00", "8001:5/NGROUP A 5   \tF00/00/\tL03",
         "8001:5/NOTHER       \tF00/00/\tL00", "8001:5/NOTHER       \tF00/00/\tL03"},
        {"a renamed record takes the padding the job keeps",
         "7001:2/NCLERK 2\tR0002", "7001:2/NSECOND2\tR0002", "7001:2/NCLERK 2     \tR0002",
         "7001:2/NSECOND2     \tR0002"},
        {"a name longer than the padding is written whole",
         "7001:2/NCLERK 2\tR0002", "7001:2/NLONGERNAME12\tR0002", "7001:2/NCLERK 2     \tR0002",
         "7001:2/NLONGERNAME12\tR0002"},
        {"both changed the same field: the user's save wins",
         "7001:3/NCLERK 3\tR0003", "7001:3/NMINE\tR0003", "7001:3/NTHEIRS\tR0003", "7001:3/NMINE\tR0003"},
        {"several A items matched in their order",
         "6501:R000001\tNCUST 1\tAADDR 1\tAADDR 2", "6501:R000001\tNCUST 1\tAADDR 1\tANEW 2",
         "6501:R000001\tNCUST 1\tAOTHER 1\tAADDR 2", "6501:R000001\tNCUST 1\tAOTHER 1\tANEW 2"},
        {"a field the job lacks goes after the one before it in the window",
         "9010:R0010\tNPLU\tL0000/", "9010:R0010\tNPLU\tS5\tL0000/", "9010:R0010\tNPLU 10\tL0000/",
         "9010:R0010\tNPLU 10\tS5\tL0000/"},
        {"positional data by place",
         "0101:1/00\t01\t02", "0101:1/00\t09\t02", "0101:1/05\t01\t02", "0101:1/05\t09\t02"},
        {"a record the job no longer holds is written as the window has it",
         "7001:4/NCLERK 4\tR0004", "7001:4/NX\tR0004", std::nullopt, "7001:4/NX\tR0004"},
        {"a record the window made is written whole", "", "7001:9/NNEW\tR0009", "7001:9/NOLD\tR0001\tK00",
         "7001:9/NNEW\tR0009"},
        {"untouched: the job's line", "7001:5/NA\tR1", "7001:5/NA\tR1", "7001:5/NB\tR2", "7001:5/NB\tR2"},
    };
    for (const Case &c : cases) {
        const std::optional<std::string_view> theirs = c.theirs ? std::optional<std::string_view>(*c.theirs) : std::nullopt;
        EXPECT_EQ(ComposeRecord(c.base, c.mine, theirs), c.written) << c.what;
    }
}

// The job as it stands: the job file with the waiting edits taken in.
TEST(ComposeEdits, ComposesOverTheJobFileWithItsWaitingEdits)
{
    coretest::Scratch s;
    const std::string edf = s.write("job.edf", coretest::edf({"7001:1/NCLERK 1     \tR0001", "7001:2/NCLERK 2     \tR0002",
                                                             "9010:R0010\tNPLU 10\tL00", "9010:R0020\tNPLU 20\tL00"},
                                                            101));
    const std::string mod = s.write("job.mod", coretest::edf({"7001:1/NFULLDISK    \tR0001", "9010:R0020"}, -1));
    const std::vector<std::string> lines = ComposeEdits(
        edf, mod,
        {{"7001:1/NCLERK 1\tR0001", "7001:1/NCLERK 1\tR0077"},        // the waiting name stays
         {"7001:2/NCLERK 2\tR0002", "7001:2/NCLERK 2\tR0002"},        // untouched: not written
         {"9010:R0010\tNPLU 10\tL00", "9010:R0010\tNPLU 10\tL00"},    // untouched
         {"9010:R0020\tNPLU 20\tL00", "9010:R0020\tNPLU 20\tL05"},    // deleted while waiting: written whole
         {"7001:2/NCLERK 2\tR0002", "7001:2/NCLERK 2\tR0002"}});
    EXPECT_EQ(lines, (std::vector<std::string>{"7001:1/NFULLDISK    \tR0077", "9010:R0020\tNPLU 20\tL05"}));
    EXPECT_EQ(RecordKeyOf("9010:R0020\tNPLU"), "9010:R0020");
    EXPECT_EQ(RecordKeyOf("9010:R0020"), "9010:R0020");
    EXPECT_EQ(RecordKeyOf("7001:12/NX"), "7001:12");
    EXPECT_EQ(RecordKeyOf("not a record"), "");
}
