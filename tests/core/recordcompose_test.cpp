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
        {"a renamed record past ASCII takes the padding the job keeps",
         "7001:2/NCLERK 2\tR0002", "7001:2/NM\x81LLER\tR0002", "7001:2/NCLERK 2     \tR0002",
         "7001:2/NM\x81LLER      \tR0002"},
        {"a name longer than the padding is written whole",
         "7001:2/NCLERK 2\tR0002", "7001:2/NLONGERNAME12\tR0002", "7001:2/NCLERK 2     \tR0002",
         "7001:2/NLONGERNAME12\tR0002"},
        {"a text the window fills to its own places is not padded after its fill",
         "0424:1/ ```````````````````````````````", "0424:1/AB``````````````````````",
         "0424:1/                                ", "0424:1/AB``````````````````````"},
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
        {"a field the job does not keep goes as the window makes it",
         "8001:1/NFOOD\tF00/\tL02\tS", "8001:1/NFOOD2\tF00/\tL02\tS", "8001:1/NFOOD\tF00/\tL02",
         "8001:1/NFOOD2\tF00/\tL02\tS"},
        {"a job line without its letters lends nothing", "7001:1/NANN\tF01/", "7001:1/NANNA\tF01/",
         "7001:1/\tNDUP", "7001:1/NANNA\tF01/"},
        {"positional data the job's line is short of", "0101:1/00\t01\t02", "0101:1/00\t09\t02", "0101:1/05",
         "0101:1/05\t09\t02"},
        // A list of values in one field: each value the user left keeps the job's.
        {"a threshold over another program's other threshold", "5202:1/V00000000/00000000/",
         "5202:1/V00000000/00000700/", "5202:1/V00012345/00000000/", "5202:1/V00012345/00000700/"},
        {"a start time over another program's end time", "5302:3/T0000/0000/", "5302:3/T0930/0000/",
         "5302:3/T0000/1745/", "5302:3/T0930/1745/"},
        {"a value of a lettered list, the job's other list kept",
         "7001:1/NCLERK 1\tY00/00/00/00/\tP00/00/00/00/", "7001:1/NCLERK 1\tY00/00/05/00/\tP00/00/00/00/",
         "7001:1/NCLERK 1\tY03/00/00/00/\tP00/01/00/00/", "7001:1/NCLERK 1\tY03/00/05/00/\tP00/01/00/00/"},
        {"a PLU added to a look-up list another program changed",
         "7004:1/NLOOKUP 1\tF00/\tU00000000000010/00000000000020/00000000/00000000/",
         "7004:1/NLOOKUP 1\tF00/\tU00000000000010/00000000000020/00000000000040/00000000/",
         "7004:1/NLOOKUP 1\tF00/\tU00000000000010/00000000000099/00000000/00000000/",
         "7004:1/NLOOKUP 1\tF00/\tU00000000000010/00000000000099/00000000000040/00000000/"},
        {"a PLU's price level over another program's other level and flags",
         "9010:R0010\tNPLU 1\tP00000100/00000200/\tF00/00/", "9010:R0010\tNPLU 1\tP00000150/00000200/\tF00/00/",
         "9010:R0010\tNPLU 1\tP00000100/00000250/\tF00/04/", "9010:R0010\tNPLU 1\tP00000150/00000250/\tF00/04/"},
        {"a combo's wildcard code is a value",
         "7008:1/NCOMBO 1\tU0000000000002?/00000000/", "7008:1/NCOMBO 1\tU0000000000002?/00000000000050/",
         "7008:1/NCOMBO 1\tU0000000000003?/00000000/", "7008:1/NCOMBO 1\tU0000000000003?/00000000000050/"},
        {"a list of values without a letter", "0214:2/00/10/", "0214:2/05/10/", "0214:2/00/30/", "0214:2/05/30/"},
        {"the first and last of nine prices over the job's others, each as wide as mine makes it",
         "9010:R0010\tP00000001/00000002/00000003/00000004/00000005/00000006/00000007/00000008/00000009/",
         "9010:R0010\tP00000011/00000002/00000003/00000004/00000005/00000006/00000007/00000008/00000099/",
         "9010:R0010\tP1/2/3/4/5/6/7/8/9/", "9010:R0010\tP00000011/2/3/4/5/6/7/8/00000099/"},
        {"values apart in an open list, the job's empty value kept between them",
         "0214:2/00//10/20", "0214:2/05//10/25", "0214:2/00//30/20", "0214:2/05//30/25"},
        {"every value of a list changed", "5302:3/T0000/0000/", "5302:3/T0930/1745/", "5302:3/T0001/0002/",
         "5302:3/T0930/1745/"},
        {"a list the window writes in a form of its own: the changed value as it makes it",
         "5303:1/T0/0/0/0", "5303:1/T15/0/0/0", "5303:1/T0000/0000/0000/0022/", "5303:1/T15/0000/0000/0022/"},
        {"a list of another length in the job goes as the window has it", "5302:3/T0000/0000/", "5302:3/T0930/0000/",
         "5302:3/T0000/", "5302:3/T0930/0000/"},
        {"a name is one value, whatever it holds", "7001:1/NSALT/PEPPER\tR0001", "7001:1/NSALT/LEMON\tR0001",
         "7001:1/NHERB/PEPPER\tR0001", "7001:1/NSALT/LEMON\tR0001"},
        // A TAB after the last field is the line's form: the job's line keeps its own.
        {"a record renamed keeps the job's line end without a TAB",
         "7006:1/NOVERTIME 1\tJ0000\tT000000/000000/\tF00/", "7006:1/NLATE\tJ0000\tT000000/000000/\tF00/\t",
         "7006:1/NOVERTIME 1\tJ0000\tT000000/000000/\tF00/", "7006:1/NLATE\tJ0000\tT000000/000000/\tF00/"},
        {"and the one with a TAB", "7010:2/NSTOCK 2\tJ000000", "7010:2/NKILO\tJ000000\t", "7010:2/NSTOCK 2\tJ000000\t",
         "7010:2/NKILO\tJ000000\t"},
        {"a field between others changed, the job's first and last fields changed elsewhere",
         "9010:R0010\tNPLU\tP100/200/\tE5\tQ0000", "9010:R0010\tNPLU\tP100/300/\tE5\tQ0000",
         "9010:R0010\tNPLU X\tP100/200/\tE5\tQ1000", "9010:R0010\tNPLU X\tP100/300/\tE5\tQ1000"},
        {"a name between others takes the padding the job keeps",
         "9010:R0010\tAX\tNPLU 1\tL01", "9010:R0010\tAX\tNCAFE\tL01", "9010:R0010\tAX\tNPLU 1     \tL01",
         "9010:R0010\tAX\tNCAFE      \tL01"},
        {"positional data changed between others", "0101:1/00\t01\t02\t03", "0101:1/00\t09\t02\t03",
         "0101:1/05\t01\t02\t07", "0101:1/05\t09\t02\t07"},
        {"the job's line one field longer at the end", "9010:R0010\tNPLU\tE5", "9010:R0010\tNCAFE\tE5",
         "9010:R0010\tNPLU\tE5\tS", "9010:R0010\tNCAFE\tE5\tS"},
    };
    for (const Case &c : cases) {
        const std::optional<std::string_view> theirs = c.theirs ? std::optional<std::string_view>(*c.theirs) : std::nullopt;
        EXPECT_EQ(ComposeRecord(c.base, c.mine, theirs), c.written) << c.what;
    }
}

// The job as it stands: the job file with the waiting edits taken in.
// An edit noted as the user makes it (the fields it changed, from the
// record's line right before and right after it), laid over the job's line
// as it stands at the save or at a reading anew.
TEST(FieldEdits, AnEditIsItsChangedFieldsLaidOverTheJobsRecord)
{
    struct Case {
        const char *what;
        const char *before, *after, *theirs, *laid;
    };
    const Case cases[] = {
        {"a lettered field by its letter, another program's field kept",
         "7001:3/NCLERK 3     \tR0003", "7001:3/NCLERK 3     \tR0077", "7001:3/NOUTSIDE     \tR0003",
         "7001:3/NOUTSIDE     \tR0077"},
        {"a name the job pads takes its padding", "7001:3/NCLERK 3\tR0003", "7001:3/NTHIRD\tR0003",
         "7001:3/NCLERK 3     \tR0003", "7001:3/NTHIRD       \tR0003"},
        {"a name the job keeps unpadded stays unpadded", "7001:3/NCLERK 3\tR0003", "7001:3/NTHIRD\tR0003",
         "7001:3/NCLERK 3\tR0003", "7001:3/NTHIRD\tR0003"},
        {"a name the window pads goes unpadded where the job keeps it so", "7001:3/NCLERK 3         \tR0003",
         "7001:3/NTHIRD           \tR0003", "7001:3/NCLERK 3\tR0003", "7001:3/NTHIRD\tR0003"},
        {"a clerk name past ASCII the window pads goes unpadded where the job keeps it so",
         "7001:3/NCLERK 3         \tR0003", "7001:3/NM\x81LLER          \tR0003", "7001:3/NCLERK 3\tR0003",
         "7001:3/NM\x81LLER\tR0003"},
        {"a kanji clerk name the window pads goes unpadded where the job keeps it so",
         "7001:3/NCLERK 3         \tR0003", "7001:3/N\xB0\xA1\xB0\xA2            \tR0003", "7001:3/NCLERK 3\tR0003",
         "7001:3/N\xB0\xA1\xB0\xA2\tR0003"},
        {"a kanji name takes the padding the job keeps", "7001:3/NCLERK 3\tR0003", "7001:3/N\xB0\xA1\tR0003",
         "7001:3/NCLERK 3     \tR0003", "7001:3/N\xB0\xA1" "          \tR0003"},
        {"one text field by its place, whatever the job's other bytes", "0405:2/                ", "0405:2/ABC",
         "0405:2/X\x81              ", "0405:2/ABC             "},
        {"one text field starting with a letter is still told by its place", "0405:1/ABC             ",
         "0405:1/ABD             ", "0405:1/XYZ             ", "0405:1/ABD             "},
        {"the second A item", "6501:R1\tNC\tAONE\tATWO", "6501:R1\tNC\tAONE\tANEW", "6501:R1\tNC\tAX\tATWO",
         "6501:R1\tNC\tAX\tANEW"},
        {"a field the job's record lacks goes after its fields", "0612:3/T0\tS0", "0612:3/T0\tS4", "0612:3/T9",
         "0612:3/T9\tS4"},
        {"one value of a list, another program's other value kept", "5010:1/V00000/00000/00000/",
         "5010:1/V01000/00000/00000/", "5010:1/V00000/02000/00000/", "5010:1/V01000/02000/00000/"},
        {"a value of a lettered list by its letter and place", "7005:1/NGRACE 1\tT000000/000000/000000/000000/",
         "7005:1/NGRACE 1\tT001500/000000/000000/000000/", "7005:1/NGRACE 1\tT000000/000000/002230/000000/",
         "7005:1/NGRACE 1\tT001500/000000/002230/000000/"},
        {"a cooking instruction of its list", "8011:1/NCOOKING 1\tF00/\tI0000/0000/0000/",
         "8011:1/NCOOKING 1\tF00/\tI0000/0003/0000/", "8011:1/NCOOKING 1\tF00/\tI0007/0000/0000/",
         "8011:1/NCOOKING 1\tF00/\tI0007/0003/0000/"},
        {"a unit emptied stays one blank where the job keeps names without blanks", "7010:1/NKG\tJ001500",
         "7010:1/N \tJ001500\t", "7010:1/NKG\tJ001500", "7010:1/N \tJ001500"},
        {"a name changed where the window ends the line with a TAB", "7006:1/NOVERTIME 1\tJ0000\tF00/",
         "7006:1/NLATE\tJ0000\tF00/\t", "7006:1/NOVERTIME 1\tJ0003\tF00/", "7006:1/NLATE\tJ0003\tF00/"},
    };
    for (const Case &c : cases) {
        const std::optional<std::vector<FieldEdit>> edit = FieldsChanged(c.before, c.after);
        ASSERT_TRUE(edit) << c.what;
        EXPECT_EQ(edit->size(), 1u) << c.what;
        EXPECT_EQ(ComposeFields(c.after, *edit, std::string_view(c.theirs)), c.laid) << c.what;
    }
    // A list's changed values each on their own; a list of another length whole.
    const std::optional<std::vector<FieldEdit>> two = FieldsChanged("5303:1/T0/0/0/0", "5303:1/T15/0/0/9");
    ASSERT_TRUE(two);
    ASSERT_EQ(two->size(), 2u);
    EXPECT_EQ((*two)[0].Value, 0);
    EXPECT_EQ((*two)[0].Bytes, "T15");
    EXPECT_EQ((*two)[1].Value, 3);
    EXPECT_EQ((*two)[1].Was, "0");
    const std::optional<std::vector<FieldEdit>> longer = FieldsChanged("5302:1/T0000/", "5302:1/T0000/0100/");
    ASSERT_TRUE(longer);
    ASSERT_EQ(longer->size(), 1u);
    EXPECT_EQ((*longer)[0].Value, -1);
    // Nothing changed: nothing laid; the fields of another form: the record whole.
    EXPECT_EQ(FieldsChanged("0405:1/A", "0405:1/A")->size(), 0u);
    EXPECT_FALSE(FieldsChanged("0612:3/T0\tS0", "0612:3/T0"));
    EXPECT_FALSE(FieldsChanged("7001:3/NA\tR0003", "7001:3/NA\tK0003"));
    EXPECT_FALSE(FieldsChanged("", "7001:3/NA"));
}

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

// A record the job file holds twice: the window shows and the merge replaces
// one of its lines, not the last, so its edit is laid over none of them.
TEST(ComposeEdits, ARecordTheJobHoldsTwiceIsWrittenAsTheWindowMakesIt)
{
    coretest::Scratch s;
    const std::string edf = s.write("job.edf", coretest::edf({"7001:1/NANN\tF01/", "7001:1/C9\tNDUP\tF0A/",
                                                             "7001:2/NBOB\tF00/", "9010:R0010\tNPLU 10\tL00",
                                                             "9010:R0010\tNTWICE\tL09"},
                                                            101));
    const std::string mod = s.write("job.mod", coretest::edf({"7001:1/C9\tNDUP\tF0B/"}, -1));
    const std::vector<std::string> lines =
        ComposeEdits(edf, mod,
                     {{"7001:1/NANN\tF01/", "7001:1/NANNA\tF01/"},
                      {"7001:2/NBOB\tF00/", "7001:2/NBOBBY\tF00/"},
                      {"9010:R0010\tNPLU 10\tL00", "9010:R0010\tNPLU 10\tL05"}});
    EXPECT_EQ(lines, (std::vector<std::string>{"7001:1/NANNA\tF01/", "7001:2/NBOBBY\tF00/", "9010:R0010\tNPLU 10\tL05"}));
    const RecordsByKey job = JobRecordsAsTheyStand(edf, mod);
    EXPECT_EQ(job.count("7001:1/"), 0u);
    EXPECT_EQ(job.count("9010:R0010\t"), 0u);
    EXPECT_EQ(job.at("7001:2/"), "7001:2/NBOB\tF00/");
    // A record the pending file holds twice is a record edited twice: its last line stands.
    const std::string twice = s.write("twice.mod", coretest::edf({"7001:2/NB1\tF00/", "7001:2/NB2\tF00/"}, -1));
    EXPECT_EQ(JobRecordsAsTheyStand(edf, twice).at("7001:2/"), "7001:2/NB2\tF00/");
}

// The job as it stands: the job file's lines with the pending file's last
// line of each record over them; a cut last line is no edit.
TEST(JobRecordsAsTheyStand, TheJobStandsWithItsWaitingEditsAndNoCutLine)
{
    coretest::Scratch s;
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

// A waiting deletion ("CCCC:V" and the record's number) takes the record
// away, whatever tag letter its line has, until a later line brings it back;
// every reader of the job as it stands sees it so.
TEST(JobRecordsAsTheyStand, AWaitingDeletionTakesTheRecordAway)
{
    coretest::Scratch s;
    const std::string edf = s.write("job.edf", coretest::edf({"9011:R0001\tV01\tXCOFFEE", "9011:R0002\tV02\tXTEA",
                                                               "9011:R0003\tV03\tXMILK"}));
    const std::string mod = s.write("job.mod", "9011:V0001\r\n9011:V0002\r\n9011:R0002\tV02\tXBACK\r\n9011:V0003");
    const RecordsByKey job = JobRecordsAsTheyStand(edf, mod);
    EXPECT_EQ(job.count("9011:R0001\t"), 0u);
    EXPECT_EQ(job.at("9011:R0002\t"), "9011:R0002\tV02\tXBACK");
    EXPECT_EQ(job.at("9011:R0003\t"), "9011:R0003\tV03\tXMILK");   // its deletion was cut short
    EXPECT_EQ(job.size(), 2u);
    EXPECT_EQ(PendingRecords(mod).size(), 1u);
    const auto now = JobLinesNow(edf, mod, {"9011:R0001\tV01\tXTEA", "9011:R0002\tV02\tXTEA", "9011:R0003\tV09"});
    EXPECT_EQ(now, (std::vector<std::optional<std::string>>{std::nullopt, "9011:R0002\tV02\tXBACK",
                                                             "9011:R0003\tV03\tXMILK"}));
    // A CR without its LF ends a whole line.
    const std::string cr = s.write("cr.mod", "9011:R0003\tV03\tXCR\r");
    EXPECT_EQ(JobRecordsAsTheyStand(edf, cr).at("9011:R0003\t"), "9011:R0003\tV03\tXCR");
}

// What a save appends: only the records the user changed, each with the
// fields the user changed over the job's line; a changed list goes whole.
TEST(ChangedRecordLines, OnlyTheFieldsTheUserChangedGoOverTheJobsRecord)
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

// The fields a window's user changed, noted against the window's lines as it
// last showed the job, laid over the job's record as it stands when saved.
TEST(NotedEdits, LaysExactlyTheNotedFieldsOverTheJobAsItStands)
{
    struct Case {
        const char *what;
        const char *shown, *changed;   // the window's line before and after the user's change
        std::optional<const char *> job;   // the job's line at the save
        const char *written;               // "" when nothing is written
    };
    const Case cases[] = {
        {"a colour over a caption another program changed",
         "5101:3/O07E0\tB0000\tC0010\tNPLU 1```````````", "5101:3/OF800\tB0000\tC0010\tNPLU 1```````````",
         "5101:3/O07E0\tB0000\tC0010\tNOTHER````````````", "5101:3/OF800\tB0000\tC0010\tNOTHER````````````"},
        {"the large-font mark over a waiting caption",
         "5107:2/OFFE0\tB0000\tC0110\tNPLU 2```````````", "5107:2/OFFE0\tB0000\tC0110\tNPLU 2``````````\xFF",
         "5107:2/OFFE0\tB0000\tC0110\tNWAITING2````````", "5107:2/OFFE0\tB0000\tC0110\tNWAITING2```````\xFF"},
        {"the mark taken away keeps the job's caption",
         "5107:2/OFFE0\tB0000\tC0110\tNPLU 2``````````\xFF", "5107:2/OFFE0\tB0000\tC0110\tNPLU 2```````````",
         "5107:2/OFFE0\tB0000\tC0110\tNWAITING2```````\xFF", "5107:2/OFFE0\tB0000\tC0110\tNWAITING2````````"},
        {"a caption typed goes whole",
         "5107:2/OFFE0\tB0000\tC0110\tNPLU 2```````````", "5107:2/OFFE0\tB0000\tC0110\tNMINE``````````\xFF",
         "5107:2/OFFE0\tB0000\tC0110\tNWAITING2````````", "5107:2/OFFE0\tB0000\tC0110\tNMINE``````````\xFF"},
        {"a record of one field", "0201:4/1A", "0201:4/2B", "0201:4/1A", "0201:4/2B"},
        {"a record the job lacks goes as made", "", "5101:30/O07E0\tB0000\tC0010\tNNEW", std::nullopt,
         "5101:30/O07E0\tB0000\tC0010\tNNEW"},
        {"an edit the job already holds writes nothing",
         "9011:R0010\tVF800\tWFFFF\tXA", "9011:R0010\tVF800\tW0000\tXA", "9011:R0010\tV07E0\tW0000\tXB", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NotedEdits noted('\xFF', '`');
        noted.Note(c.shown, c.changed);
        RecordsByKey job;
        if (c.job)
            job = RecordLinesByKey(*c.job);
        EXPECT_EQ(noted.Compose(job), *c.written ? std::string(c.written) + "\r\n" : std::string());
    }
}

// Two notes of one record add up; a list the user changed goes whole, its
// other records as the job holds them; an unchanged window notes nothing.
TEST(NotedEdits, NotesAddUpAndAChangedListGoesWhole)
{
    NotedEdits noted('\xFF', '`');
    noted.Note("5101:1/O07E0\tB0000\tNA", "5101:1/OF800\tB0000\tNA");
    noted.Note("5101:1/OF800\tB0000\tNA", "5101:1/OF800\tBFFFF\tNA");
    noted.Note("5101:1/OF800\tBFFFF\tNA", "5101:1/OF800\tBFFFF\tNA");
    EXPECT_EQ(noted.Keys().size(), 1u);
    EXPECT_EQ(noted.Compose(RecordLinesByKey("5101:1/O07E0\tB0000\tNJOB")), "5101:1/OF800\tBFFFF\tNJOB\r\n");

    NotedEdits menus;
    const std::string made = "0214:1/10\r\n0214:2/20\r\n0214:3/30\r\n";
    menus.Note(made, "0214:1/10\r\n0214:2/22\r\n0214:3/30\r\n");
    EXPECT_EQ(menus.Compose(RecordLinesByKey("0214:1/11\r\n0214:2/20\r\n"), "0214:1/10\r\n0214:2/22\r\n0214:3/30\r\n",
                            [](int code) { return code == 214; }),
              "0214:1/11\r\n0214:2/22\r\n0214:3/30\r\n");

    NotedEdits none;
    none.Note(made, made);
    EXPECT_TRUE(none.empty());
}

// Edits of a list's values noted one after another, the window shown anew
// with another program's change between them: each save lays only the values
// the user changed, so a value another program changes again is never
// written back as the window last showed it.
TEST(FieldEdits, ValuesNotedOverSeveralEditsLayOnlyTheUsersValues)
{
    std::vector<FieldEdit> noted;
    AddFieldEdits(noted, *FieldsChanged("5202:1/V00000000/00000000/", "5202:1/V00000000/00000700/"));
    // Shown anew with the job's first threshold, then the second typed again.
    AddFieldEdits(noted, *FieldsChanged("5202:1/V00012345/00000700/", "5202:1/V00012345/00000800/"));
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_EQ(noted[0].Value, 1);
    EXPECT_EQ(noted[0].Was, "00000000");
    EXPECT_EQ(ComposeFields("5202:1/V00012345/00000800/", noted, std::string_view("5202:1/V00099999/00000000/")),
              "5202:1/V00099999/00000800/");

    // A value, then the field whole (its list grew): the field goes as the
    // user left it; a value after that goes into the field noted whole.
    std::vector<FieldEdit> grown;
    AddFieldEdits(grown, *FieldsChanged("5302:3/T0000/0000/", "5302:3/T0930/0000/"));
    AddFieldEdits(grown, *FieldsChanged("5302:3/T0930/0000/", "5302:3/T0930/0000/0100/"));
    AddFieldEdits(grown, *FieldsChanged("5302:3/T0930/0000/0100/", "5302:3/T0930/1800/0100/"));
    ASSERT_EQ(grown.size(), 1u);
    EXPECT_EQ(grown[0].Value, -1);
    EXPECT_EQ(grown[0].Was, "T0000/0000/");
    EXPECT_EQ(grown[0].Bytes, "T0930/1800/0100/");
    EXPECT_EQ(ComposeFields("5302:3/T0930/1800/0100/", grown, std::string_view("5302:3/T0000/1745/")),
              "5302:3/T0930/1800/0100/");
}

// A window that notes its lines (the touch and keyboard windows) lays a value
// of a list alone too.
TEST(NotedEdits, AValueOfAListGoesAloneOverTheJobsOtherValues)
{
    NotedEdits noted;
    noted.Note("7005:1/NGRACE 1\tT000000/000000/", "7005:1/NGRACE 1\tT001500/000000/");
    EXPECT_EQ(noted.Compose(RecordLinesByKey("7005:1/NGRACE 1\tT000000/002230/")), "7005:1/NGRACE 1\tT001500/002230/\r\n");
    // The list grew: the field goes whole.
    noted.Note("7005:1/NGRACE 1\tT001500/000000/", "7005:1/NGRACE 1\tT001500/000000/000100/");
    EXPECT_EQ(noted.Compose(RecordLinesByKey("7005:1/NGRACE 1\tT000000/002230/")),
              "7005:1/NGRACE 1\tT001500/000000/000100/\r\n");
}
