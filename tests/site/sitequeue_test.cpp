/*
 * These tests run the queue calls on real files: a test writes a site text as site.sgp into the
 * fixture's temporary directory, calls a function by path, and then reads back the bytes of the
 * site file and often of its backup, site.~sg. Most expected texts are built from the fixture's
 * writers, which use the saver's key order, so that a byte comparison shows just the change under
 * test. Where the call also fills in missing keys or repairs counts, the tests instead compare
 * section by section or read single keys through SiteIni. The remaining checks cover file modes,
 * time and memory limits, and the job file that passes jobs into a site and their outcome back.
 */
#include "comm/site/siteini.h"
#include "comm/site/sitequeue.h"
#include "sitefixture.h"
#include "../common/peakmemory.h"

#include <QElapsedTimer>
#include <QMap>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace varrow::site;
using st::crlf;

namespace {

class SiteQueueTest : public st::SiteFileTest {};

// The doubled ampersand is part of the stored caption: the expected files hold it unchanged, so
// nothing on the way to the file may collapse it.
const char *const kDate = "Date && Time Set";

// Keys already in a section keep their place, the missing ones follow in the saver's order, and
// the queue lines come last. Register 2 has no Checked key, gets Checked=0 and so receives no job,
// only ComJobCount=0. The site has no location lines and is given Location1=999,ERROR.
TEST_F(SiteQueueTest, FewKeysGetEveryDefaultInTheSaversOrder)
{
    // The text has LF line ends, a line before the first section and a comment; the save drops the
    // last two and writes CR LF. The byte 0xE9 before a line end is not valid UTF-8, so it
    // survives only if names are handled as raw bytes.
    const QByteArray original = "junk before\n[SiteGroup]\nSiteCount=1\n\n; a comment\n[Site1]\nName=Caf\xe9\nID=7\nPoSNetworkCount=1\n"
                                "[PoSNetwork1-1]\nID=3\nEcrCount=2\nEdfFiles=net.edf,r1.edf\nModel=150\n"
                                "[ECR1-1-1]\nID=11\nChecked=1\n[ECR1-1-2]\nID=12\nPerECREditContents=1010\n";
    const QString file = site(original);
    // Mode 0640, which the check at the end expects to find again after the save.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_EQ(Site_ComJobData_Set(native("site.sgp"), "T", 0, "", "", kDate, 0, 0, 0), VARROW_OK);
    EXPECT_EQ(siteBytes(), crlf("[SiteGroup]\nSiteCount=1\n\n"
                                "[Site1]\nName=Caf\xe9\nID=7\nPoSNetworkCount=1\nLocationCount=1\nLocation1=999,ERROR\n\n"
                                "[PoSNetwork1-1]\nID=3\nEcrCount=2\nEdfFiles=net.edf,r1.edf\nModel=150\nName=PoSNetwork1-1\n"
                                "ConnectType=0\nMasterID=62\nUseModem=0\nTelNo=\nInitModem=AT&F\\Q0E0H1\nSetupModem=AT&F&D0\\Q0S0=2Q1&W\n"
                                "PORT=Com1\nBaudRate=br38400\nDataLen=da8\nParity=paNone\nStop=sb10\nSeparator=$2C\nFTP=\nBranch=1\n"
                                "PCServe=0\nHOST=0.0.0.0\nUserName=\nPassword=\nErrorStatus=0\n\n"
                                "[ECR1-1-1]\nID=11\nChecked=1\nName=ECR1-1-1\nLocationID=1\nIRCID=1\nID1=A\nID2=\nRetryCnt=3\n"
                                "IPAddress=0.0.0.0\nPortNo=21\nDefPortNo=1\nPASVMode=0\n"
                                "ComJob1=T,0,\"\",\"\",-1,\"Date && Time Set\",0,0\nComJobCount=1\n\n"
                                "[ECR1-1-2]\nID=12\nPerECREditContents=1010\nName=ECR1-1-2\nLocationID=1\nIRCID=1\nID1=A\nID2=\n"
                                "RetryCnt=3\nChecked=0\nIPAddress=0.0.0.0\nPortNo=21\nDefPortNo=1\nPASVMode=0\nComJobCount=0\n\n"));
    // The backup holds the file as it was before the call, with its LF ends, the junk line and the
    // comment, not the normalised text.
    EXPECT_EQ(backupBytes(), original);
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "a save keeps the file's mode";
}

// One site with one network of five registers, each with one finished job in its queue. The
// numbers in checked are positions 1 to 5, not register IDs: position 5 of site 2 has the ID 25.
QByteArray fiveRegisters(int siteIndex, const QList<int> &checked)
{
    QList<QByteArray> ecrs;
    for (int k = 1; k <= 5; ++k)
        ecrs.append(st::savedEcr(siteIndex * 10 + k, checked.contains(k), {"T,0,\"\",\"\",0,\"Old\",0,0"}));
    return st::savedSite(siteIndex, siteIndex, 1) + st::savedNetwork(siteIndex, 1, siteIndex, 1, 150, ecrs);
}

TEST_F(SiteQueueTest, CheckedRegistersGetTheJobAndTheTextsAreQuoted)
{
    const QByteArray original = crlf("[SiteGroup]\nSiteCount=2\n\n" + fiveRegisters(1, {2}) + fiveRegisters(2, {5}));
    site(original);
    // Of "Pq" only the P is stored. The -1 in the expected line comes from none of the arguments:
    // it is the status of a job that has not run. The 2 and 1 end the line, and the last argument,
    // 0, does not appear in it.
    ASSERT_EQ(Site_ComJobData_Set(native("site.sgp"), "Pq", -5, "a,b \"q\"", "x y.dat", "", 2, 1, 0), VARROW_OK);
    const QByteArray job = "P,-5,\"a,b \"\"q\"\"\",\"x y.dat\",-1,\"\",2,1";
    QByteArray expected = original;
    for (const char *section : {"[ECR1-1-2]", "[ECR2-1-5]"}) {
        // The search starts at the section's header because the other registers hold the same
        // line. It is repeated for each section since the first replacement moves everything
        // behind it. The 15 bytes are "ComJobCount=1" and its CR LF.
        const int at = expected.indexOf("ComJobCount=1", expected.indexOf(section));
        // The count keeps its place; the new key goes to the end of the section.
        expected.replace(at, 15, "ComJobCount=2\r\nComJob2=" + job + "\r\n");
    }
    EXPECT_EQ(siteBytes(), expected);
    EXPECT_EQ(backupBytes(), original);
}

// A job is one comma-separated line, so a command that starts with a separator, quote, blank or
// line break, or a line break in another text, could change the fields or add keys. Commas and
// quotes inside the other texts are fine, as they are quoted.
TEST_F(SiteQueueTest, ValuesThatWouldAddFieldsOrLinesAreRefused)
{
    const QByteArray original = crlf("[SiteGroup]\nSiteCount=1\n\n" + fiveRegisters(1, {1, 2}));
    site(original);
    struct Case {
        const char *command, *text, *file, *caption;
        int32_t result;
    };
    const Case cases[] = {
        {",", "", "", "", VARROW_SGP_FILE},        {"\"T", "", "", "", VARROW_SGP_FILE},
        {"", "", "", "", VARROW_SGP_FILE},         {" T", "", "", "", VARROW_SGP_FILE},
        {"\r\nT", "", "", "", VARROW_SGP_FILE},    {"T", "a\r\nComJobCount=9", "", "", VARROW_SGP_FILE},
        {"T", "", "f\n.dat", "", VARROW_SGP_FILE}, {"T", "", "", "cap\r", VARROW_SGP_FILE},
    };
    // The refusal has to come before anything is written: after each case the site file is byte
    // for byte the same and no backup exists.
    for (const Case &c : cases) {
        EXPECT_EQ(Site_ComJobData_Set(native("site.sgp"), c.command, 0, c.text, c.file, c.caption, 0, 0, 0), c.result)
            << c.command << "|" << c.text << "|" << c.file << "|" << c.caption;
        EXPECT_EQ(siteBytes(), original);
        EXPECT_FALSE(hasBackup());
    }
    // A command longer than one character is stored as its first letter, nothing more.
    ASSERT_EQ(Site_ComJobData_Set(native("site.sgp"), "X,9,\"\",\"\",0", 1, "", "", "c", 0, 0, 0), VARROW_OK);
    // The job number is the argument 1, not the 9 inside the command text, which shows that the
    // rest of the command is cut off. Register 2 is checked as well and also reaches two jobs.
    const SiteIni ini(siteBytes());
    EXPECT_EQ(ini.readString("ECR1-1-1", "ComJob2", {}), QByteArray("X,1,\"\",\"\",-1,\"c\",0,0"));
    EXPECT_EQ(ini.readInt("ECR1-1-2", "ComJobCount", 0), 2);
}

TEST_F(SiteQueueTest, NoSiteFileNoRegistersOrMissingFile)
{
    // The text has a checked register but no [SiteGroup] section. That section is what makes it a
    // site file, so the call refuses it instead of queueing the job.
    const QByteArray notSite = crlf("[Ports]\nPORT=Com1\n[ECR1-1-1]\nChecked=1\n");
    site(notSite);
    EXPECT_EQ(Site_ComJobData_Set(native("site.sgp"), "T", 0, "", "", kDate, 0, 0, 0), VARROW_SGP_FILE);
    EXPECT_EQ(siteBytes(), notSite);
    EXPECT_FALSE(hasBackup());

    // A site file without registers is no error: both calls return VARROW_OK but save nothing, so
    // the text keeps its LF ends, gets no defaults and leaves no backup.
    const QByteArray noRegisters = "[SiteGroup]\nSiteCount=1\n[Site1]\nID=1\nPoSNetworkCount=1\n[PoSNetwork1-1]\nEcrCount=0\n";
    site(noRegisters);
    EXPECT_EQ(Site_ComJobData_Set(native("site.sgp"), "T", 0, "", "", kDate, 0, 0, 0), VARROW_OK);
    EXPECT_EQ(Site_ComJobData_Clear(native("site.sgp"), 0), VARROW_OK);
    EXPECT_EQ(siteBytes(), noRegisters);
    EXPECT_FALSE(hasBackup());

    // Site_ItemCount returns a number of items and not a result code, so a missing file is simply
    // 0 there. None of the calls may create the file or a backup of it.
    EXPECT_EQ(Site_ComJobData_Set(native("none.sgp"), "T", 0, "", "", kDate, 0, 0, 0), VARROW_FILE_MISSING);
    EXPECT_EQ(Site_ComJobData_Clear(native("none.sgp"), 0), VARROW_FILE_MISSING);
    EXPECT_EQ(Site_ItemCount(native("none.sgp"), 0, 0), 0);
    EXPECT_FALSE(QFileInfo::exists(path("none.sgp")));
    EXPECT_FALSE(QFileInfo::exists(path("none.~sg")));
}

TEST_F(SiteQueueTest, ARefusedSaveWritesNoBackup)
{
    // A read-only site file: the set and the clear are refused and neither the file nor
    // its backup is written, whether a backup was there or not.
    const QByteArray original = crlf("[SiteGroup]\nSiteCount=1\n\n" + fiveRegisters(1, {3}));
    for (const bool withBackup : {false, true}) {
        SCOPED_TRACE(withBackup ? "with a backup" : "without a backup");
        const QString file = site(original);
        // Both passes use the same directory, so a backup from the pass before has to go first.
        QFile::remove(path("site.~sg"));
        if (withBackup)
            st::writeAll(path("site.~sg"), "older\r\n");
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        EXPECT_EQ(Site_ComJobData_Set(native("site.sgp"), "T", 0, "", "", "cap", 0, 0, 0), VARROW_SGP_FILE);
        EXPECT_EQ(Site_ComJobData_Clear(native("site.sgp"), 0), VARROW_SGP_FILE);
        EXPECT_EQ(siteBytes(), original);
        EXPECT_EQ(hasBackup(), withBackup);
        if (withBackup) {
            EXPECT_EQ(backupBytes(), "older\r\n");
        }
        // Makes the file writable again, since site() opens it for writing in the next pass.
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    }
}

TEST_F(SiteQueueTest, ClearEmptiesEveryQueueAndResetsErrors)
{
    // Only register 3 is checked, yet all five queues are expected to be emptied: unlike Set,
    // Clear does not look at Checked.
    QByteArray original = crlf("[SiteGroup]\nSiteCount=1\n\n" + fiveRegisters(1, {3}));
    original.replace("ErrorStatus=0", "ErrorStatus=13");
    site(original);
    ASSERT_EQ(Site_ComJobData_Clear(native("site.sgp"), 0), VARROW_OK);
    QByteArray expected = original;
    expected.replace("ErrorStatus=13", "ErrorStatus=0");
    // The replacement works on all five registers at once. It takes out the job line and leaves
    // the count key in its place, with 0.
    expected.replace("ComJob1=T,0,\"\",\"\",0,\"Old\",0,0\r\nComJobCount=1", "ComJobCount=0");
    EXPECT_EQ(siteBytes(), expected);
    EXPECT_EQ(backupBytes(), original);
}

TEST_F(SiteQueueTest, SectionsAndKeysBeyondALowCountStayForeignKeysStay)
{
    // Each kind of count is too low or absent. LocationCount=1 has three locations below it,
    // ComJobCount=1 has ComJob3 even behind the count line, and the bare sections at the end go
    // past SiteCount, PoSNetworkCount and EcrCount, all 1. Site2 and PoSNetwork1-2 have no count
    // key at all.
    const QByteArray original = crlf(
        "[SiteGroup]\nSiteCount=1\n\n"
        + st::savedSite(1, 1, 1, {"1,A", "2,B"}).replace("LocationCount=2", "LocationCount=1").replace("Location2=2,B\n", "Location2=2,B\nLocation3=3,C\n")
        + st::savedNetwork(1, 1, 1, 1, 150, {st::savedEcr(1, true, {"T,0,\"\",\"\",0,\"a\",0,0", "T,0,\"\",\"\",0,\"b\",0,0"})})
              .replace("ErrorStatus=0\n", "ErrorStatus=0\nEdfFiles=n.edf\nPerECREditContents=11\n")
              .replace("ComJobCount=2\n", "ComJobCount=1\nComJob3=T,0,\"\",\"\",0,\"c\",0,0\n")
        + "[ECR1-1-2]\nID=2\n\n[PoSNetwork1-2]\nID=2\n\n[ECR1-2-1]\nID=3\n\n[Site2]\nID=2\n\n[PoSNetwork2-1]\nID=1\n\n"
          "[ECR2-1-1]\nID=1\n\n[Other]\nKeep=1\n\n");
    site(original);
    ASSERT_EQ(Site_ComJobData_Set(native("site.sgp"), "F", 1, "", "f1.txt", "F1 Report", 1, 0, 0), VARROW_OK);
    // The sections and keys numbered on from the counts are the file's registers,
    // networks, sites, locations and queued jobs: read, and written back with the
    // counts that reach them; the new job goes behind the queued ones.
    const QByteArray text = siteBytes();
    const SiteIni ini(text);
    for (const char *section : {"ECR1-1-2", "PoSNetwork1-2", "ECR1-2-1", "Site2", "PoSNetwork2-1", "ECR2-1-1"})
        EXPECT_TRUE(ini.hasSection(section)) << section;
    EXPECT_EQ(ini.readInt("SiteGroup", "SiteCount", 0), 2);
    EXPECT_EQ(ini.readInt("Site1", "PoSNetworkCount", 0), 2);
    EXPECT_EQ(ini.readInt("PoSNetwork1-1", "EcrCount", 0), 2);
    EXPECT_EQ(ini.readInt("Site1", "LocationCount", 0), 3);
    EXPECT_EQ(ini.readString("Site1", "Location3", {}), QByteArray("3,C"));
    // Three queued jobs were found under a count of one, so the new job becomes ComJob4 and the
    // count 4. Numbering it from the old count would have overwritten ComJob2.
    EXPECT_EQ(ini.readInt("ECR1-1-1", "ComJobCount", 0), 4);
    EXPECT_EQ(ini.readString("ECR1-1-1", "ComJob2", {}), QByteArray("T,0,\"\",\"\",0,\"b\",0,0"));
    EXPECT_EQ(ini.readString("ECR1-1-1", "ComJob3", {}), QByteArray("T,0,\"\",\"\",0,\"c\",0,0"));
    EXPECT_TRUE(ini.readString("ECR1-1-1", "ComJob4", {}).startsWith("F,")) << ini.readString("ECR1-1-1", "ComJob4", {}).constData();
    EXPECT_EQ(ini.readInt("ECR1-2-1", "ID", 0), 3);
    // These two sections had no count; theirs comes from PoSNetwork2-1 and ECR1-2-1, the sections
    // numbered under them.
    EXPECT_EQ(ini.readInt("Site2", "PoSNetworkCount", 0), 1);
    EXPECT_EQ(ini.readInt("PoSNetwork1-2", "EcrCount", 0), 1);
    EXPECT_EQ(ini.readString("PoSNetwork1-1", "EdfFiles", {}), QByteArray("n.edf"));
    EXPECT_EQ(ini.readString("Other", "Keep", {}), QByteArray("1"));
    EXPECT_TRUE(text.endsWith(crlf("[Other]\nKeep=1\n\n")));
}

TEST_F(SiteQueueTest, ItemCountPerKindNeverWritesTheFile)
{
    // By kind: 0 gives the two sites, 1 the 2 + 1 networks, 3 the 2 + 0 + 1 registers and 4 the
    // jobs, 3 + 1, where the gap ComJob2 counts as a place in the queue. Kind 2 is Location1,
    // Location2 and the one of site 2; Location7 does not follow on from the count of three and is
    // not in the sum. Other kinds give 0.
    const QByteArray text = "[SiteGroup]\nSiteCount=2\n[Site1]\nID=1\nPoSNetworkCount=2\nLocationCount=3\n"
                            "Location1=1,A\nLocation2=2,B\nLocation7=7,C\n"
                            "[Site2]\nID=2\nPoSNetworkCount=1\n"
                            "[PoSNetwork1-1]\nEcrCount=2\n[PoSNetwork1-2]\nEcrCount=0\n[PoSNetwork2-1]\nEcrCount=1\n"
                            "[ECR1-1-1]\nComJobCount=2\nComJob1=\nComJob3=\n[ECR1-1-2]\n[ECR2-1-1]\nComJobCount=1\nComJob1=\n";
    site(text);
    // ComJob3 follows the count of two (ComJob2 a gap in it) and is read too;
    // Location3, in the count, is a gap below Location7 and no location (site 2,
    // without location lines, has the table's one).
    const std::pair<int, int> counts[] = {{0, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 4}, {5, 0}, {7, 0}, {-1, 0}};
    for (auto [kind, count] : counts)
        EXPECT_EQ(Site_ItemCount(native("site.sgp"), kind, 0), count) << kind;
    EXPECT_EQ(siteBytes(), text);
    EXPECT_FALSE(hasBackup());

    // The first text names a site and a network count but has no network section, and the second
    // has no [SiteGroup]. Both give 0 for all five kinds, so even Site1 is not counted.
    for (const QByteArray &other : {QByteArray("[SiteGroup]\nSiteCount=1\n[Site1]\nPoSNetworkCount=1\n"),
                                    QByteArray("[Ports]\nPORT=Com2\n")}) {
        site(other);
        for (int kind = 0; kind <= 4; ++kind)
            EXPECT_EQ(Site_ItemCount(native("site.sgp"), kind, 0), 0) << kind;
        EXPECT_EQ(siteBytes(), other);
        EXPECT_FALSE(hasBackup());
    }
}

// Peak memory of the process so far, in kB.
long peakKb()
{
    rusage use {};
    getrusage(RUSAGE_SELF, &use);
    // On Linux ru_maxrss is in kilobytes. It is a high-water mark that never falls, so the
    // difference of two readings shows only growth beyond the earlier peak.
    return use.ru_maxrss;
}

TEST_F(SiteQueueTest, AbsurdCountsGiveTheItemsTheFileHoldsInBoundedTimeAndMemory)
{
    // The counts ask for up to two billion items, and the expected numbers come from what the text
    // holds. EcrCount=2000000000 with ECR1-1-9 as the highest section gives nine registers, and
    // LocationCount=50000000 with only Location1 gives one location. The text with header and key
    // on one line has no section to read, and EcrCount=-5 still finds the one register.
    struct Case {
        QByteArray text;
        int sites, networks, locations, registers;
    } cases[] = {
        {"[SiteGroup]\nSiteCount=2000000000\n", 0, 0, 0, 0},
        {"[SiteGroup] SiteCount=99999999", 0, 0, 0, 0},
        {"[SiteGroup]\nSiteCount=2000000000\n[Site1]\nID=1\nPoSNetworkCount=1\n[PoSNetwork1-1]\nEcrCount=1\n[ECR1-1-1]\n", 1, 1, 1, 1},
        {"[SiteGroup]\nSiteCount=1\n[Site1]\nID=1\nLocationCount=50000000\nLocation1=1,A\nPoSNetworkCount=1\n"
         "[PoSNetwork1-1]\nEcrCount=2000000000\n[ECR1-1-1]\nComJobCount=2000000000\n[ECR1-1-9]\n",
         1, 1, 1, 9},
        {"[SiteGroup]\nSiteCount=1\n[Site1]\nID=1\nPoSNetworkCount=2000000000\n[PoSNetwork1-1]\nEcrCount=1\n[ECR1-1-1]\n", 1, 1, 1, 1},
        {"[SiteGroup]\nSiteCount=1\n[Site1]\nID=1\nPoSNetworkCount=1\n[PoSNetwork1-1]\nEcrCount=-5\n[ECR1-1-1]\n", 1, 1, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        site(c.text);
        const long before = peakKb();
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(Site_ItemCount(native("site.sgp"), 0, 0), c.sites);
        EXPECT_EQ(Site_ItemCount(native("site.sgp"), 1, 0), c.networks);
        EXPECT_EQ(Site_ItemCount(native("site.sgp"), 2, 0), c.locations);
        EXPECT_EQ(Site_ItemCount(native("site.sgp"), 3, 0), c.registers);
        // One case has ComJobCount=2000000000 but no ComJob line, so there is nothing queued.
        EXPECT_EQ(Site_ItemCount(native("site.sgp"), 4, 0), 0);
        // The report link reads the same site file by another route. It is expected to fail here;
        // what matters is that it returns within the same limits of time and memory.
        st::writeAll(path("till.rep"), crlf("FF,x,X01,2026/12/12,10:30\nFF,a,b,c,7\n01,0000500\n"));
        EXPECT_NE(Site_ReportLinkSgp(native("till.rep"), native("out.txt"), native("site.sgp"), 0), VARROW_OK);
        // The second covers the five counts and the report link together.
        EXPECT_LT(clock.elapsed(), 1000);
        // The memory limit, 20 MB of growth, is checked only where this constant holds; the time
        // limit applies either way.
        if (testing_support::kPeakMemoryIsTheProgramsOwn) {
            EXPECT_LT(peakKb() - before, 20 * 1024);
        }
    }

    // Within the bound a count still reaches past the sections there are: the
    // missing ones read with their defaults, as in a file written by hand.
    site("[SiteGroup]\nSiteCount=2\n[Site1]\nID=1\nPoSNetworkCount=1\n[PoSNetwork1-1]\nEcrCount=2\n[ECR1-1-2]\n[Site9]\n");
    // Site2 has no section but lies within the count of two, so it counts as a site, though it
    // adds no register. Site9 does not follow on from the count and does not raise it.
    EXPECT_EQ(Site_ItemCount(native("site.sgp"), 0, 0), 2);
    EXPECT_EQ(Site_ItemCount(native("site.sgp"), 3, 0), 2) << "ECR1-1-2 holds the count of network 1-1 to two";
    // A section numbered far beyond what the text could describe counts no further than the text is long.
    site("[SiteGroup]\nSiteCount=1\n[Site1]\nID=1\nPoSNetworkCount=1\n[PoSNetwork1-1]\nEcrCount=2000000000\n[ECR1-1-1999999999]\n");
    // The text is 111 bytes long, so a count held to its length stays below 200. The exact limit
    // is left open on purpose of the check, which only needs it to be small and more than one.
    const int registers = Site_ItemCount(native("site.sgp"), 3, 0);
    EXPECT_GT(registers, 1);
    EXPECT_LT(registers, 200);
}

using st::sectionLines;

TEST_F(SiteQueueTest, AGapInTheNumberingOfSectionsReadsWithDefaultsAndEveryNumberedItemIsWrittenBack)
{
    const QByteArray ecr1 = st::savedEcr(11, true, {"X,1,\"\",\"\",-1,\"Keep 11\",0,0"});
    const QByteArray ecr3 = st::savedEcr(13, true, {"X,1,\"\",\"\",-1,\"Keep 13\",0,0"});
    // For the register case savedNetwork gets an empty entry, so that the third register is
    // numbered ECR1-1-3 and EcrCount is 3; taking out the bare [ECR1-1-2] header then leaves the
    // gap. The other two cases write items 1 and 3 under a count of three.
    struct Case {
        const char *gap;
        QByteArray text;
        int kind, count;            // Site_ItemCount of the kind with the gap
        const char *filledSection;  // the section the gap's item is written as
    } cases[] = {
        {"site", "[SiteGroup]\nSiteCount=3\n\n" + st::savedSite(1, 1, 1) + st::savedNetwork(1, 1, 1, 1, 150, {ecr1})
                     + st::savedSite(3, 3, 1) + st::savedNetwork(3, 1, 3, 1, 150, {ecr3}),
         0, 3, "Site2"},
        {"network", "[SiteGroup]\nSiteCount=1\n\n" + st::savedSite(1, 1, 3) + st::savedNetwork(1, 1, 1, 1, 150, {ecr1})
                        + st::savedNetwork(1, 3, 1, 3, 150, {ecr3}),
         1, 3, "PoSNetwork1-2"},
        {"register", "[SiteGroup]\nSiteCount=1\n\n" + st::savedSite(1, 1, 1)
                         + st::savedNetwork(1, 1, 1, 1, 150, {ecr1, "", ecr3}).replace("[ECR1-1-2]\n\n", ""),
         3, 3, "ECR1-1-2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gap);
        const QByteArray original = crlf(c.text);
        site(original);
        EXPECT_EQ(Site_ItemCount(native("site.sgp"), c.kind, 0), c.count);
        // Clear is used to force a save: it rewrites the file without adding lines of its own, so
        // all but the queue lines can be compared with the original.
        ASSERT_EQ(Site_ComJobData_Clear(native("site.sgp"), 0), VARROW_OK);
        const auto before = sectionLines(original), after = sectionLines(siteBytes());
        for (auto it = before.begin(); it != before.end(); ++it) {
            ASSERT_TRUE(after.contains(it.key())) << it.key().toStdString() << " is gone";
            for (const QByteArray &line : it.value()) {
                // The prefix also covers ComJobCount, which Clear sets to 0.
                if (line.startsWith("ComJob"))
                    continue;
                EXPECT_TRUE(after[it.key()].contains(line)) << it.key().toStdString() << ": " << line.toStdString();
            }
        }
        EXPECT_TRUE(after.contains(c.filledSection)) << "the gap is written back with its defaults";
        // Before the save the gap was only implied by the count; now it is a section of its own,
        // and the total must not grow because of it.
        EXPECT_EQ(Site_ItemCount(native("site.sgp"), c.kind, 0), c.count) << "and reads the same after the save";
    }
}

// A site whose location lines skip a number (Location2 missing below Location3)
// and whose checked register's queued jobs skip one (ComJob2): every queue call,
// and the save of a site run, keeps each gap as the file has it; nothing is
// made of it (no "999,ERROR" location, no empty job line), the lines keep their
// numbers and only what the call changes is written. The gap reads as no
// location, and as a job of nothing in the queue.
TEST_F(SiteQueueTest, AGapInTheNumberingOfLocationsOrQueuedJobsStaysAsTheFileHasIt)
{
    const QByteArray old = "T,0,\"\",\"\",-1,\"Old\",0,0", kept = "X,1,\"\",\"\",-1,\"Keep me\",0,0";
    // The writers turn an empty entry into "Location2=" or "ComJob2=", and removing that line
    // leaves the gap while the counts stay at 3. Register 12 is not checked and has no queue, so
    // it has to stay untouched in all the cases.
    const QByteArray original = crlf(
        "[SiteGroup]\nSiteCount=1\n\n"
        + st::savedSite(1, 1, 1, {"1,\"Shop\"", "", "3,\"Back\""}).replace("Location2=\n", "")
        + st::savedNetwork(1, 1, 1, 1, 150,
                           {st::savedEcr(11, true, {old, "", kept}).replace("ComJob2=\n", ""), st::savedEcr(12, false, {})}));
    const QByteArray queued = "T,0,\"\",\"\",-1,\"" + QByteArray(kDate) + "\",0,0";
    // original with the first register's queue lines replaced by jobs, its count
    // set to count and added lines after it.
    const auto withQueue = [&original](const QByteArray &jobs, int count, const QByteArray &added = {}) {
        QByteArray text = original;
        // The part replaced runs from ComJob1 through the line end of ComJobCount=3, which is what
        // the + 2 takes in. jobs and added are given with LF, and crlf() brings them to the file's
        // line ends; empty jobs leave just the count line.
        const qsizetype from = text.indexOf("ComJob1=", text.indexOf("[ECR1-1-1]"));
        const qsizetype to = text.indexOf("\r\n", text.indexOf("ComJobCount=3", from)) + 2;
        text.replace(from, to - from, crlf(jobs + "ComJobCount=" + QByteArray::number(count) + "\n" + added));
        return text;
    };
    struct Case {
        const char *call;
        std::function<void()> run;
        QByteArray expected;
    } cases[] = {
        {"Site_ItemCount", [this] {
             // The two kinds treat a gap differently: the missing Location2 is not counted, while
             // the missing ComJob2 keeps its place in the queue and makes three.
             EXPECT_EQ(Site_ItemCount(native("site.sgp"), 2, 0), 2);
             EXPECT_EQ(Site_ItemCount(native("site.sgp"), 4, 0), 3);
         },
         original},
        // The new job goes behind the queue, under the number after it (a new key
        // goes to the end of its section).
        {"Site_ComJobData_Set", [this] {
             ASSERT_EQ(Site_ComJobData_Set(native("site.sgp"), "T", 0, "", "", kDate, 0, 0, 0), VARROW_OK);
         },
         withQueue("ComJob1=" + old + "\nComJob3=" + kept + "\n", 4, "ComJob4=" + queued + "\n")},
        // Every line read goes, the one beyond the gap too.
        {"Site_ComJobData_Clear", [this] { ASSERT_EQ(Site_ComJobData_Clear(native("site.sgp"), 0), VARROW_OK); },
         withQueue({}, 0)},
        {"AddJobFileToSite", [this, &queued] {
             // A line of the job file starts with the IDs of site, network and register, here 1, 1
             // and 11, followed by the job as it stands behind ComJobN=. The 11 is the ID key of
             // ECR1-1-1, not its position.
             st::writeAll(path("jobs.txt"), "1,1,11," + queued + "\r\n");
             ASSERT_EQ(AddJobFileToSite(path("site.sgp"), path("jobs.txt")), VARROW_OK);
         },
         withQueue("ComJob1=" + old + "\nComJob3=" + kept + "\n", 4, "ComJob4=" + queued + "\n")},
        {"UpdateJobFileFromSite", [this, &kept] {
             // The job is still queued with status -1, so its line is written back the same, and
             // the site file is only read.
             st::writeAll(path("jobs.txt"), "1,1,11," + kept + "\r\n");
             ASSERT_EQ(UpdateJobFileFromSite(path("site.sgp"), path("jobs.txt")), VARROW_OK);
             EXPECT_EQ(st::readAll(path("jobs.txt")), "1,1,11," + kept + "\r\n");
         },
         original},
        // A run that finished the first job saves its status, nothing more.
        {"SaveSiteQueues", [this] {
             SiteTree tree;
             ASSERT_TRUE(LoadSiteTree(path("site.sgp"), true, 3, tree));
             // The levels of the tree are site, network and register, so this is ECR1-1-1. Its
             // Jobs list has the gap as an entry, which keeps index n on ComJob n+1; dropping it
             // would give ComJob3 the wrong number on the save.
             TECRData &ecr = *tree.roots[0]->children[0]->children[0]->ecr;
             ASSERT_EQ(ecr.Jobs.size(), 3);
             EXPECT_EQ(ParseComJobLine(ecr.Jobs[1]).Status, 0) << "the gap reads as a job of nothing";
             TComJob done = ParseComJobLine(ecr.Jobs[0]);
             done.Status = 0;
             ecr.Jobs.set(0, FormatComJobLine(done));
             ASSERT_TRUE(SaveSiteQueues(path("site.sgp"), tree, {}));
         },
         withQueue("ComJob1=T,0,\"\",\"\",0,\"Old\",0,0\nComJob3=" + kept + "\n", 3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        // Each case starts from the original file, so the order of the cases does not matter.
        site(original);
        c.run();
        // An ASSERT inside run() only leaves that lambda, so this comparison is still made after
        // one fails. As std::string, a mismatch is printed as readable text.
        EXPECT_EQ(siteBytes().toStdString(), c.expected.toStdString());
    }
}

// Every section of the original is in the text with its lines (the count that was
// wrong aside; the queues' lines too where cleared, else every queued line is still
// queued in its section); the count now counts what the file holds (count, when 0 or more).
void expectEverySection(const QByteArray &original, const QByteArray &text, const st::DamagedCount &c, int count,
                        bool cleared = false)
{
    const auto before = sectionLines(original), after = sectionLines(text);
    // Gives the queued jobs without their keys, so a job counts as kept even when its number has
    // changed.
    const auto jobs = [](const QList<QByteArray> &lines) {
        QList<QByteArray> out;
        for (const QByteArray &line : lines)
            if (line.startsWith("ComJob") && !line.startsWith("ComJobCount"))
                out.append(line.mid(line.indexOf('=') + 1));
        return out;
    };
    // Queue lines are left to the loop below. The '=' makes the key match in full, and the key is
    // passed over in all sections, not only in the damaged one.
    st::expectEveryLine(original, text, [&c](const QByteArray &line) {
        return line.startsWith("ComJob") || line.startsWith(QByteArray(c.key) + '=');
    });
    for (auto it = before.begin(); it != before.end() && !cleared; ++it) {
        const QList<QByteArray> queued = jobs(after.value(it.key()));
        for (const QByteArray &job : jobs(it.value())) {
            EXPECT_TRUE(queued.contains(job)) << it.key().toStdString() << ": " << job.toStdString() << " is gone";
        }
    }
    // A negative count skips this check, for a backup that still holds the damaged value.
    if (count >= 0) {
        EXPECT_TRUE(after[c.section].contains(QByteArray(c.key) + '=' + QByteArray::number(count)))
            << c.section << ": " << after[c.section].join(' ').toStdString();
    }
}

// The table of every count of the site file (sites, networks, registers, locations,
// queued jobs) made one low, negative, blank or letters: Set and Clear, each twice,
// keep every numbered section and key, in the file and in its backup.
TEST_F(SiteQueueTest, ACountBelowTheSectionsHeldLosesNoneOfThemAtTheQueueCalls)
{
    // Five counts with four wrong values each make twenty cases.
    for (const st::DamagedCount &c : st::damagedCounts()) {
        SCOPED_TRACE((QByteArray(c.key) + "=" + c.value).toStdString());
        // Only this count moves with the calls: ECR1-1-1 holds two jobs, so it is 3 after the
        // first Set and 4 after the second, while the other counts settle at the number held.
        const bool jobs = QByteArray(c.key) == "ComJobCount";
        const QByteArray original = st::withCount(c);
        QFile::remove(path("site.~sg"));
        site(original);
        // The sites hold 3 + 1 + 2 registers and 2 + 1 locations, and these totals must already be
        // right while the count is still wrong, before any save has repaired it.
        EXPECT_EQ(Site_ItemCount(native("site.sgp"), 3, 0), 6);
        EXPECT_EQ(Site_ItemCount(native("site.sgp"), 2, 0), 3);
        for (int call = 1; call <= 2; ++call) {
            ASSERT_EQ(Site_ComJobData_Set(native("site.sgp"), "T", 0, "", "", kDate, 0, 0, 0), VARROW_OK);
            expectEverySection(original, siteBytes(), c, jobs ? c.held + call : c.held);
            // The backup: the file as the call found it, the count as it was at first.
            expectEverySection(original, backupBytes(), c, call == 1 ? -1 : jobs ? c.held + 1 : c.held);
        }
        const SiteIni ini(siteBytes());
        // Two Sets add two jobs behind those held: ECR1-1-1 ends with four and the others with
        // three. ComJob1 is still the old job and the last number is the new one, so nothing was
        // overwritten or put in front.
        for (const char *ecr : {"ECR1-1-1", "ECR1-1-3", "ECR1-2-1", "ECR2-1-2"}) {
            const int held = QByteArray(ecr) == "ECR1-1-1" ? 2 : 1;  // its queued report besides
            EXPECT_EQ(ini.readInt(ecr, "ComJobCount", 0), held + 2) << ecr;
            EXPECT_TRUE(ini.readString(ecr, "ComJob1", {}).contains("Queued")) << ecr;
            EXPECT_TRUE(ini.readString(ecr, "ComJob" + QByteArray::number(held + 2), {}).contains(kDate)) << ecr;
        }
        EXPECT_EQ(ini.readString("ECR1-1-1", "ComJob2", {}), st::kQueuedReport);

        QFile::remove(path("site.~sg"));
        // Clear gets the damaged file again, not the one Set has already put right.
        site(original);
        for (int call = 1; call <= 2; ++call) {
            ASSERT_EQ(Site_ComJobData_Clear(native("site.sgp"), 0), VARROW_OK);
            expectEverySection(original, siteBytes(), c, jobs ? 0 : c.held, true);
            // The backup: the file as the call found it, the count as it was at first.
            expectEverySection(original, backupBytes(), c, call == 1 ? -1 : jobs ? 0 : c.held, call == 2);
        }
        EXPECT_EQ(Site_ItemCount(native("site.sgp"), 3, 0), 6);
        EXPECT_EQ(Site_ItemCount(native("site.sgp"), 2, 0), 3);
        EXPECT_EQ(Site_ItemCount(native("site.sgp"), 4, 0), 0);
    }
}

TEST_F(SiteQueueTest, TheBackupIsReadableAsTheFileIsUnlessTheFileHoldsAPassword)
{
    struct stat info {};
    const QString backup = path("site.~sg");
    for (const bool password : {false, true}) {
        SCOPED_TRACE(password ? "with a password" : "without");
        QByteArray text = crlf("[SiteGroup]\nSiteCount=1\n\n" + fiveRegisters(1, {1}));
        if (password)
            text.replace("Password=\r\n", "Password=secret\r\n");
        const QString file = site(text);
        // An older backup of another mode takes the mode the file decides.
        st::writeAll(backup, "old");
        // Mode 0660 is neither of the two results expected below, so a backup that just kept its
        // old mode would fail.
        ASSERT_TRUE(QFile::setPermissions(backup, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup));
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        ASSERT_EQ(Site_ComJobData_Clear(native("site.sgp"), 0), VARROW_OK);
        EXPECT_EQ(backupBytes(), text);
        ASSERT_EQ(stat(QFile::encodeName(backup).constData(), &info), 0);
        // The file is 0644 in both passes. The backup takes that mode, but with a password in the
        // text it is cut to the owner alone, 0600.
        EXPECT_EQ(info.st_mode & 0777, password ? 0600u : 0644u);
        ASSERT_EQ(stat(QFile::encodeName(file).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0644u) << "the file keeps its mode";
    }
}

TEST_F(SiteQueueTest, JobFileRoundTrip)
{
    // The network is PoSNetwork1-1 but has the ID 3, so a lookup by position instead of ID would
    // not find it. Neither register is checked, and jobs from a job file are queued all the same.
    site(crlf("[SiteGroup]\nSiteCount=1\n\n"
              + st::savedSite(1, 1, 1)
              + st::savedNetwork(1, 1, 1, 3, 150, {st::savedEcr(11, false, {}), st::savedEcr(12, false, {})})));
    const QByteArray lines[] = {
        "1,3,11,V,0,\"\",\"/tmp/a.sed\",-1,\"Send Preset Data\",0,0",
        " 1 , 3 , 12 , \"G\" , 0 , \"a,b\" , \"f\" , -1 , \"Cap, x\" , 0 , 0 , extra",
        "2,1,5,V,0,\"\",\"\",-1,\"\",0,0",
        "1,3,11,X",
        "1,3,-11,V,0,\"\",\"\",-1,\"\",0,0",
        "1,3,11,,0,\"\",\"\",-1,\"\",0,0",
        "1,3,11,X,4,\"\",\"\",-1,\"\",0,0",
    };
    QByteArray jobFile;
    for (const QByteArray &line : lines)
        jobFile += line + "\n";
    st::writeAll(path("jobs.txt"), jobFile);
    ASSERT_EQ(AddJobFileToSite(path("site.sgp"), path("jobs.txt")), 0);
    {
        const SiteIni ini(siteBytes());
        EXPECT_EQ(ini.readInt("ECR1-1-1", "ComJobCount", 0), 2);
        EXPECT_EQ(ini.readString("ECR1-1-1", "ComJob1", {}), QByteArray("V,0,\"\",\"/tmp/a.sed\",-1,\"Send Preset Data\",0,0"));
        EXPECT_EQ(ini.readString("ECR1-1-1", "ComJob2", {}), QByteArray("X,4,\"\",\"\",-1,\"\",0,0"));
        EXPECT_EQ(ini.readString("ECR1-1-2", "ComJob1", {}), QByteArray("G,0,\"a,b\",\"f\",-1,\"Cap, x\",0,0"));
    }
    // The run finished the first job; the others did not run.
    QByteArray ran = siteBytes();
    // Stands in for a run by editing the file: the first job gets status 0. The second job of
    // register 11 gets another command, so the last line of the job file no longer has a match in
    // the queue.
    ran.replace("\"/tmp/a.sed\",-1", "\"/tmp/a.sed\",0");
    ran.replace("ComJob2=X,4,\"\",\"\",-1", "ComJob2=Q,4,\"\",\"\",-1");
    st::writeAll(path("site.sgp"), ran);
    ASSERT_EQ(UpdateJobFileFromSite(path("site.sgp"), path("jobs.txt")), 0);
    // Lines matched in the queue are rewritten in the saver's form with the job's present status,
    // so the second loses its blanks and extra field though its status is still -1. Lines without
    // a match keep their text, the last one included. The whole file now ends its lines with CR
    // LF.
    const QByteArray expected = crlf("1,3,11,V,0,\"\",\"/tmp/a.sed\",0,\"Send Preset Data\",0,0\n"
                                     "1,3,12,G,0,\"a,b\",\"f\",-1,\"Cap, x\",0,0\n"
                                     + lines[2] + "\n" + lines[3] + "\n" + lines[4] + "\n" + lines[5] + "\n" + lines[6] + "\n");
    EXPECT_EQ(st::readAll(path("jobs.txt")), expected);
}

} // namespace
