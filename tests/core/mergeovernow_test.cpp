// A save's windows lay their edits over the job as the save first reads it;
// the merge comes later (after the save's question about a job changed on
// disk). Where another program changed the job in between, its changes stay
// in every field the edits leave alone, in the job and in the send file.
#include "app/core/heldpending.h"
#include "app/core/merge.h"
#include "app/core/savereads.h"

#include "coretestutil.h"

#include <gtest/gtest.h>

using namespace orvik;
using coretest::Scratch;

TEST(MergeOverNow, AnotherProgramsChangeSinceTheEditsWereLaidStaysWhereTheEditsDidNotChange)
{
    const std::vector<std::string> read = {"7001:1/NCLERK 1\tR0001\tK00", "7001:2/NCLERK 2\tR0002\tK00",
                                           "9001:R000010\tNPLU 1\tP000100", "9001:R000020\tNPLU 2\tP000200"};
    // The windows' lines: clerk 1 renamed, PLU 10 priced anew, each laid over the job as read.
    const std::vector<std::string> edits = {"7001:1/NANNA\tR0001\tK00", "9001:R000010\tNPLU 1\tP000150"};
    struct Case {
        const char *what;
        std::vector<std::string> theirs;   // the job as the other program left it
        std::vector<std::string> job, sent;
    };
    const Case cases[] = {
        {"the job left alone", read,
         {"7001:1/NANNA\tR0001\tK00", "7001:2/NCLERK 2\tR0002\tK00", "9001:R000010\tNPLU 1\tP000150",
          "9001:R000020\tNPLU 2\tP000200"},
         edits},
        {"other fields of the same records and another record changed",
         {"7001:1/NCLERK 1\tR0001\tK05", "7001:2/NBORIS\tR0002\tK00", "9001:R000010\tNTEA\tP000100",
          "9001:R000020\tNPLU 2\tP000200"},
         {"7001:1/NANNA\tR0001\tK05", "7001:2/NBORIS\tR0002\tK00", "9001:R000010\tNTEA\tP000150",
          "9001:R000020\tNPLU 2\tP000200"},
         {"7001:1/NANNA\tR0001\tK05", "9001:R000010\tNTEA\tP000150"}},
        {"the field the edit changed changed too: the edit's",
         {"7001:1/NBEN\tR0001\tK00", "7001:2/NCLERK 2\tR0002\tK00", "9001:R000010\tNPLU 1\tP000999",
          "9001:R000020\tNPLU 2\tP000200"},
         {"7001:1/NANNA\tR0001\tK00", "7001:2/NCLERK 2\tR0002\tK00", "9001:R000010\tNPLU 1\tP000150",
          "9001:R000020\tNPLU 2\tP000200"},
         edits},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        const auto lines = [](const std::vector<std::string> &v, int model) {
            std::string out;
            for (const std::string &l : v)
                out += l + "\r\n";
            return model < 0 ? out : out + "\x1A" "0101";
        };
        const std::string edf = s.write("job.edf", lines(read, 101)), mod = s.path("job.mod"), sed = s.path("job.sed");
        const SaveReads save;
        // The windows read the job and write their edits.
        ASSERT_NE(ReadJobFile(edf), nullptr);
        s.write("job.mod", lines(edits, -1));
        // The other program, while the save's question is up.
        s.write("job.edf", lines(c.theirs, 101));
        ASSERT_EQ(MergeModIntoJob(edf, mod, sed, 101), 0);
        EXPECT_EQ(coretest::read(edf), lines(c.job, 101));
        EXPECT_EQ(coretest::read(sed), lines(c.sent, -1));
        EXPECT_FALSE(coretest::exists(mod));
    }
}

// Edits a save held back (No to its question) wait in the pending file, laid
// over the job as that save read it; the merge that takes them in later (no
// save's reads about it: the close, or the next save's) lays them over the job
// as it stands by then. A record the job did not hold goes whole; a later
// save's line of a held record, laid over the held line, keeps the held base;
// a cut last line taken off the pending file keeps what is held of the rest.
TEST(MergeOverNow, EditsHeldBackKeepAnotherProgramsLaterChangeWhereTheyDidNotChange)
{
    const std::vector<std::string> read = {"7001:1/NCLERK 1\tR0001\tK00", "7001:2/NCLERK 2\tR0002\tK00"};
    const std::vector<std::string> held = {"7001:1/NANNA\tR0001\tK00", "7001:3/NNEW\tR0003\tK00"};
    const std::vector<std::string> theirs = {"7001:1/NCLERK 1\tR0001\tK07", "7001:2/NBORIS\tR0002\tK00",
                                             "7001:3/NOTHER\tR0003\tK09"};
    const auto lines = [](const std::vector<std::string> &v, int model) {
        std::string out;
        for (const std::string &l : v)
            out += l + "\r\n";
        return model < 0 ? out : out + "\x1A" "0101";
    };
    struct Case {
        const char *what;
        std::string more;    // written to the pending file after the hold
        bool laterSave;      // held again by a later save that read the job as the other program left it
        bool cut;            // the pending file's cut last line taken off before the merge
        std::vector<std::string> job;
    };
    const Case cases[] = {
        {"merged later", {}, false, false,
         {"7001:1/NANNA\tR0001\tK07", "7001:2/NBORIS\tR0002\tK00", "7001:3/NNEW\tR0003\tK00"}},
        {"a later save's line of the held record", "7001:1/NANNE\tR0001\tK00\r\n", true, false,
         {"7001:1/NANNE\tR0001\tK07", "7001:2/NBORIS\tR0002\tK00", "7001:3/NNEW\tR0003\tK00"}},
        {"a cut last line taken off", "7001:2/NBO", false, true,
         {"7001:1/NANNA\tR0001\tK07", "7001:2/NBORIS\tR0002\tK00", "7001:3/NNEW\tR0003\tK00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        const std::string edf = s.write("job.edf", lines(read, 101)), mod = s.path("job.mod"), sed = s.path("job.sed");
        {
            // The save the user answered No.
            const SaveReads save;
            const std::shared_ptr<const JobFileText> first = ReadJobFile(edf);
            ASSERT_NE(first, nullptr);
            s.write("job.mod", lines(held, -1));
        }   // no merge: the pending lines are held with what they were laid over
        s.write("job.edf", lines(theirs, 101));
        if (!c.more.empty())
            s.write("job.mod", lines(held, -1) + c.more);
        if (c.laterSave) {
            const SaveReads save;
            ASSERT_NE(ReadJobFile(edf), nullptr);
        }
        if (c.cut) {
            ASSERT_EQ(TakeCutPendingLine(mod), "7001:2/NBO");
        }
        ASSERT_EQ(MergeModIntoJob(edf, mod, sed, 101), 0);
        EXPECT_EQ(coretest::read(edf), lines(c.job, 101));
        EXPECT_FALSE(coretest::exists(mod));
        EXPECT_EQ(HeldPendingBases(mod), nullptr);
    }
}

// The user's later edit of a held record sets a field the held line changed
// back to what the job held when the line was held, after another program
// changed that field too: the user's last value is theirs to keep, as for any
// field both changed.
TEST(MergeOverNow, ALaterEditSettingAHeldFieldBackKeepsTheUsersValue)
{
    Scratch s;
    const std::string edf = s.write("job.edf", "7001:1/NCLERK 1\tR0001\tK00\r\n\x1A" "0101");
    const std::string mod = s.path("job.mod"), sed = s.path("job.sed");
    {
        // The save the user answered No: code 1 -> 42 waits.
        const SaveReads save;
        ASSERT_NE(ReadJobFile(edf), nullptr);
        s.write("job.mod", "7001:1/NCLERK 1\tR0042\tK00\r\n");
    }
    // Another program sets the code to 77 and the key to 7.
    s.write("job.edf", "7001:1/NCLERK 1\tR0077\tK07\r\n\x1A" "0101");
    {
        // A later save (answered No again): the user sets the code to 1.
        const SaveReads save;
        ASSERT_NE(ReadJobFile(edf), nullptr);
        s.write("job.mod", "7001:1/NCLERK 1\tR0042\tK00\r\n7001:1/NCLERK 1\tR0001\tK00\r\n");
    }
    ASSERT_EQ(MergeModIntoJob(edf, mod, sed, 101), 0);
    EXPECT_EQ(coretest::read(edf), "7001:1/NCLERK 1\tR0001\tK07\r\n\x1A" "0101");
}
