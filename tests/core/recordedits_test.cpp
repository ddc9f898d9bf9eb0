#include "app/core/recordedits.h"

#include "coretestutil.h"

#include <gtest/gtest.h>

using namespace orvik;
using coretest::Scratch;

// The job as it stands: the job file's lines with the pending file's last
// line of each record over them; a cut last line is no edit.
TEST(RecordEdits, TheJobStandsWithItsWaitingEditsAndNoCutLine)
{
    Scratch s;
    const std::string edf = s.write("job.edf", coretest::edf({"5101:1/OFF\tBFF\tNONE", "5101:2/O00\tB00\tNTWO",
                                                               "9011:R0001\tV01\tXCOFFEE"}));
    const std::string mod = s.write("job.mod", "5101:2/O00\tB00\tNFIRST\r\n5101:2/O00\tB00\tNSECOND\r\n"
                                               "9011:R0002\tV02\tXTEA\r\n5101:1/OFF\tBFF\tNCUT");
    const RecordsByKey job = JobRecordsAsTheyStand(edf, mod);
    EXPECT_EQ(job.at("5101:1/"), "5101:1/OFF\tBFF\tNONE");
    EXPECT_EQ(job.at("5101:2/"), "5101:2/O00\tB00\tNSECOND");
    EXPECT_EQ(job.at("9011:R0001\t"), "9011:R0001\tV01\tXCOFFEE");
    EXPECT_EQ(job.at("9011:R0002\t"), "9011:R0002\tV02\tXTEA");
    EXPECT_EQ(job.size(), 4u);
    EXPECT_TRUE(JobRecordsAsTheyStand(s.path("none.edf"), mod).size() == 2u);
}

// What a save appends: only the records the user changed, each with the
// fields the user changed over the job's line; a changed list goes whole.
TEST(RecordEdits, OnlyTheFieldsTheUserChangedGoOverTheJobsRecord)
{
    const RecordsByKey base = RecordLinesByKey("5101:1/OFF\tBFF\tC0101\tNONE\r\n"
                                               "5101:2/O00\tB00\tC0102\tNTWO\r\n"
                                               "0201:1/0A\r\n0201:2/0B\r\n"
                                               "0214:1/5\r\n0214:2/6\r\n0214:3/7\r\n");
    const RecordsByKey job = RecordLinesByKey("5101:1/OFF\tBFF\tC0101\tNWAITING\r\n"
                                              "5101:2/O11\tB00\tC0102\tNTWO\tD1\r\n"
                                              "0201:1/0A\r\n0201:2/0C\r\n"
                                              "0214:1/5\r\n0214:2/9\r\n");
    const auto lists = [](int code) { return code == 214; };
    struct Case {
        const char *name;
        std::string made;
        std::string written;
    } cases[] = {
        {"nothing changed", "5101:1/OFF\tBFF\tC0101\tNONE\r\n0201:2/0B\r\n0214:2/6\r\n", ""},
        // The caption that waited stays; the colour the user picked goes in.
        {"another field of a record that waits", "5101:1/O22\tBFF\tC0101\tNONE\r\n",
         "5101:1/O22\tBFF\tC0101\tNWAITING\r\n"},
        // Another program's colour and extra field stay.
        {"a field another program left", "5101:2/O00\tB00\tC0102\tNNEW\r\n",
         "5101:2/O11\tB00\tC0102\tNNEW\tD1\r\n"},
        {"a record of one field", "0201:1/0D\r\n0201:2/0B\r\n", "0201:1/0D\r\n"},
        {"a new record", "0201:3/0E\r\n", "0201:3/0E\r\n"},
        // The list goes whole: its other records as the job holds them, one
        // the job lacks as made.
        {"a list changed", "0214:1/8\r\n0214:2/6\r\n0214:3/7\r\n", "0214:1/8\r\n0214:2/9\r\n0214:3/7\r\n"},
        {"fields made in another order", "5101:2/B00\tO00\tC0102\tNTWO\r\n", "5101:2/B00\tO00\tC0102\tNTWO\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChangedRecordLines(c.made, base, job, lists), c.written) << c.name;
}
