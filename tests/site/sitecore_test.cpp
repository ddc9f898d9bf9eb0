/*
 * Checks the site file code without a window: splitting and joining comma text, job lines, the ini
 * text held in memory, and the tree of sites, networks and registers. The text tests work on
 * literals alone, while the tree tests write a site file through the fixture, load it into a
 * SiteTree and compare nodes, images or the bytes saved. A loader's answer is tested apart from
 * what it loads, since it may fill the tree and still give false. Indices into the tree count from
 * zero, the numbers in section names from one.
 */
#include "comm/site/siteini.h"
#include "comm/site/sitetree.h"
#include "comm/site/treeops.h"
#include "common/inifile.h"
#include "sitefixture.h"

using namespace varrow::site;

namespace {

// One input line and the fields it must give. Both are bytes, so a row can hold values such as
// \x80\xff that are no valid UTF-8 and must come through unchanged.
struct SplitCase {
    QByteArray line;
    ByteList fields;
};

TEST(CommaText, SplitsByTheLineRules)
{
    // A blank line gives no field at all, and a trailing comma adds none: "a,b," gives two fields,
    // while ",a" gives an empty one first. A blank outside quotes separates like a comma, yet
    // blanks around a comma add nothing, so " a , b " gives two fields. Inside quotes a doubled
    // quote stands for one, and a quote left open takes the rest of the line.
    const SplitCase cases[] = {
        {"", {}},
        {"   ", {}},
        {"a,b", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b"}},
        {"a b", {"a", "b"}},
        {" a , b ", {"a", "b"}},
        {"\"x, y\",z", {"x, y", "z"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"open, to the end", {"open, to the end"}},
        {",a", {"", "a"}},
        {"\"\",\"\"", {"", ""}},
        {"caf\xe9,\x80\xff", {"caf\xe9", "\x80\xff"}},
    };
    // The line is added to the message because the row that failed could not be told from the loop
    // otherwise.
    for (const SplitCase &c : cases)
        EXPECT_EQ(splitCommaText(c.line), c.fields) << c.line.toStdString();
}

TEST(CommaText, JoinQuotesOnlyWhatNeedsIt)
{
    // A blank, a comma or a quote in a field calls for quotes, and a quote inside is doubled; a
    // plain word stays bare.
    EXPECT_EQ(joinCommaText({"1", "Main shop"}), QByteArray("1,\"Main shop\""));
    EXPECT_EQ(joinCommaText({"a,b", "q\"", "plain"}), QByteArray("\"a,b\",\"q\"\"\",plain"));
    // A single empty field needs its quotes, since an empty line splits into no fields. Between
    // two others the commas already show it, so the next case expects none.
    EXPECT_EQ(joinCommaText({""}), QByteArray("\"\""));
    EXPECT_EQ(joinCommaText({"a", "", "b"}), QByteArray("a,,b"));
    // Splitting must undo joining. The lists hold a blank, a comma, quotes, a tab and a byte above
    // 0x7F, so a character that the quoting misses shows up as a changed list.
    for (const ByteList &fields : {ByteList{"x y", "z,1", "\"q\""}, ByteList{"a", "b"}, ByteList{"\t", "caf\xe9"}})
        EXPECT_EQ(splitCommaText(joinCommaText(fields)), fields);
}

TEST(JobLine, ParseAndFormatAreInverses)
{
    // The caption holds both a comma and quotes: the line's "Send, ""now""" stands for Send,
    // "now". The empty third field is written as a pair of quotes, where joinCommaText would leave
    // an empty field between commas bare.
    const QByteArray line = "V,3,\"\",\"C:\\data\\send.sed\",-1,\"Send, \"\"now\"\"\",1,0";
    const TComJob job = ParseComJobLine(line);
    EXPECT_EQ(job.Cmd, 'V');
    EXPECT_EQ(job.Sub, 3);
    EXPECT_EQ(job.FileName, QByteArray("C:\\data\\send.sed"));
    EXPECT_EQ(job.Status, -1);
    EXPECT_EQ(job.Caption, QByteArray("Send, \"now\""));
    EXPECT_EQ(job.Append, 1);
    // Comparing the whole line also covers the third and the last field, which are not looked at
    // one by one above.
    EXPECT_EQ(FormatComJobLine(job), line);

    // Numbers that are none read as the table's values; other field counts give an empty job.
    const TComJob odd = ParseComJobLine("T,x,\"a\",\"b\",y,\"c\",z,w");
    // Text that is no number gives 0 for Sub and Append but -1 for Status, the status that the
    // tree shows as a waiting job.
    EXPECT_EQ(odd.Sub, 0);
    EXPECT_EQ(odd.Status, -1);
    EXPECT_EQ(odd.Append, 0);
    // With three fields instead of eight nothing is taken over, not even the T that could be read:
    // Cmd stays 0.
    const TComJob shortLine = ParseComJobLine("T,1,\"a\"");
    EXPECT_EQ(shortLine.Cmd, 0);
    EXPECT_TRUE(shortLine.Text.isEmpty());

    // A command that is no plain character is quoted and reads back the same.
    for (char c : {',', '"', ' '}) {
        TComJob j;
        j.Cmd = c;
        const QByteArray written = FormatComJobLine(j);
        // Eight fields show that the comma, quote or blank used as the command did not act as a
        // separator and shift the fields after it.
        EXPECT_EQ(splitCommaText(written).size(), 8) << written.toStdString();
        EXPECT_EQ(ParseComJobLine(written).Cmd, c);
    }
}

TEST(SiteIniText, MemoryIniRules)
{
    // The text brings together a key before the first section, a comment, blanks around the equals
    // sign, an empty value, a value with a second equals sign and a line without one.
    SiteIni ini("stray=1\n; note\n[One]\nA = 1\n\nb=\n[two]\nx=y=z\nbare\n");
    EXPECT_EQ(ini.readInt("ONE", "a", 0), 1);
    // An empty value counts as present when read as text, so the default "def" is not used; read
    // as a number, the same key gives its default.
    EXPECT_EQ(ini.readString("one", "B", "def"), QByteArray());
    EXPECT_EQ(ini.readInt("one", "b", 5), 5) << "an empty integer key gives the default";
    EXPECT_EQ(ini.readString("Two", "X", {}), QByteArray("y=z"));
    EXPECT_TRUE(ini.readBool("one", "a", false));
    ini.writeString("one", "NEW", "n");
    // Section and key are found without regard to case, and the line keeps its first spelling and
    // place: writing "a" in ONE changes A in [One].
    ini.writeInt("ONE", "a", -4);
    ini.writeString("Three", "k", "v");
    // Writing out drops the stray key and the comment but keeps "bare", although it has no equals
    // sign. NEW follows the last key of its section, Three becomes the last section, lines end in
    // CRLF and an empty line closes each section.
    EXPECT_EQ(ini.text(), QByteArray("[One]\r\nA=-4\r\nb=\r\nNEW=n\r\n\r\n[two]\r\nx=y=z\r\nbare\r\n\r\n[Three]\r\nk=v\r\n\r\n"));
}

TEST(SiteIniText, DeletingAKeyLeavesNoOlderDuplicate)
{
    // A section given twice reads as one; the second one's Location1 must not come
    // back as the value once the first is deleted (a save would else differ from the next).
    SiteIni ini("[Site1]\nLocationCount=0\nLocation1=1,\"Shop\"\n[Other]\nk=1\n[site1]\nLocation1=2,\"Old\"\nlocation1=3\n");
    // One call has to remove three lines: Location1 of the first section, and Location1 and
    // location1 of the second.
    ini.deleteKey("SITE1", "Location1");
    EXPECT_FALSE(ini.hasKey("Site1", "Location1"));
    // The second heading is gone too: both parts are written as one section at the place of the
    // first, ahead of [Other].
    EXPECT_EQ(ini.text(), QByteArray("[Site1]\r\nLocationCount=0\r\n\r\n[Other]\r\nk=1\r\n\r\n"));
}

TEST(SiteIniText, AKeyIndexLetGoIsMadeAgainWithTheSameAnswers)
{
    // The first of two lines of a key counts, before and after the index was let go;
    // a key written after keeps its place, a new one goes to the end.
    SiteIni ini("[ECR1-1-1]\nComJob1=first\ncomjob1=second\nComJob7=x\nComJobCount=1\n");
    // The first round ends by letting the index go, so the second asks the same questions of an
    // index that has to be made anew.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(ini.readString("ecr1-1-1", "COMJOB1", {}), QByteArray("first"));
        // The answer is the highest number behind the prefix and no count of keys: only the
        // numbers 1 and 7 occur. ComJobCount has no number there and does not disturb it.
        EXPECT_EQ(ini.numberedKeys("ECR1-1-1", "ComJob"), 7);
        std::string_view view;
        ASSERT_TRUE(ini.readView("ECR1-1-1", "ComJob7", view));
        EXPECT_EQ(view, "x");
        EXPECT_FALSE(ini.readView("ECR1-1-1", "ComJob2", view));
        ini.releaseIndex("ECR1-1-1");
    }
    // Only the first of the two lines changes, the one that reading finds. The second stays in the
    // text, unlike with deleteKey, which removes every line of the key.
    ini.writeString("ECR1-1-1", "comjob1", "changed");
    ini.releaseIndex("ECR1-1-1");
    ini.writeString("ECR1-1-1", "ComJob2", "new");
    EXPECT_EQ(ini.text(), QByteArray("[ECR1-1-1]\r\nComJob1=changed\r\ncomjob1=second\r\nComJob7=x\r\nComJobCount=1\r\n"
                                     "ComJob2=new\r\n\r\n"));
}

// Adds nothing to its base. The type of its own gives these tests a suite name, since gtest names
// a suite after the fixture class.
class SiteTreeTest : public st::SiteFileTest {};

TEST_F(SiteTreeTest, LoadGivesTheTablesDefaults)
{
    // Most keys are left out so that the values below come from the defaults. ComJobCount is 2
    // while the lines held are 1 and 5: job 2 has no line, and job 5 lies beyond the count.
    const QString file = site(
        "[SiteGroup]\nSiteCount=1\n[Site1]\nID=4\nPoSNetworkCount=3\n"
        "[PoSNetwork1-1]\nEcrCount=1\nModel=205\nConnectType=3\n"
        "[PoSNetwork1-2]\nModel=120\nConnectType=0\nEcrCount=x\n"
        "[PoSNetwork1-3]\nModel=120\nConnectType=3\nFTP=0\n"
        "[ECR1-1-1]\nComJobCount=2\nComJob1=T,0,\"\",\"\",-1,\"Date\",0,0\nComJob5=T,0,\"\",\"\",0,\"Far\",0,0\n");
    const QByteArray before = siteBytes();
    SiteTree tree;
    ASSERT_TRUE(LoadSiteTree(file, true, 3, tree));
    EXPECT_EQ(siteBytes(), before) << "a load never writes the file";
    EXPECT_FALSE(hasBackup());
    ASSERT_EQ(tree.roots.size(), 1u);
    const SiteNode &siteNode = *tree.roots[0];
    // A site without a name gets one from its ID padded to three digits, so 4 gives Site004; the
    // network below takes the name of its section instead.
    EXPECT_EQ(siteNode.site->Name, QByteArray("Site004"));
    // Without a LocationCount the site still gets one entry, so its list of locations is not
    // empty.
    EXPECT_EQ(siteNode.site->Locations, ByteList{"999,ERROR"});
    ASSERT_EQ(siteNode.children.size(), 3u);
    const TNetData &large = *siteNode.children[0]->net;
    EXPECT_EQ(large.ID, 1);
    EXPECT_EQ(large.Name, QByteArray("PoSNetwork1-1"));
    // The default master depends on the model: 1 for model 205 here, 62 for model 120 below.
    EXPECT_EQ(large.MasterID, 1);
    // A missing FTP key reads as 1 for model 205 on connection type 3 and as empty for model 120
    // on type 0. A 0 that is written in the file, as in the third network, is kept.
    EXPECT_EQ(large.FTP, QByteArray("1"));
    EXPECT_EQ(siteNode.children[1]->net->MasterID, 62);
    EXPECT_TRUE(siteNode.children[1]->net->FTP.isEmpty());
    EXPECT_TRUE(siteNode.children[1]->children.empty()) << "EcrCount that is no number reads 0";
    EXPECT_EQ(siteNode.children[2]->net->FTP, QByteArray("0"));
    const SiteNode &ecr = *siteNode.children[0]->children[0];
    EXPECT_EQ(ecr.ecr->Name, QByteArray("ECR1-1-1"));
    EXPECT_EQ(ecr.ecr->ID1, QByteArray("A"));
    EXPECT_TRUE(ecr.ecr->DefPortNo);
    // The count decides: two jobs, the second made without a line, and "Far" left out.
    ASSERT_EQ(ecr.jobs.size(), 2u);
    EXPECT_TRUE(ecr.children.empty()) << "a site run's jobs are marks, not nodes";
    EXPECT_EQ(ecr.jobs[0].image, ImgJobWaiting);
    EXPECT_EQ(ecr.jobs[0].caption(), QByteArray("Date"));
    EXPECT_EQ(ecr.jobs[1].image, ImgJobDone) << "a missing job line is a job without command, status 0";
    EXPECT_TRUE(ecr.jobs[1].caption().isEmpty());
}

TEST_F(SiteTreeTest, SitesWithoutRegistersLoadButGiveFalse)
{
    SiteTree none;
    // False here means that no register was found, not that the file could not be read.
    EXPECT_FALSE(LoadSiteTree(site("[SiteGroup]\nSiteCount=0\n"), false, 3, none));
    EXPECT_TRUE(none.empty());
    SiteTree two;
    EXPECT_FALSE(LoadSiteTree(site("[SiteGroup]\nSiteCount=1\n[Site1]\nPoSNetworkCount=1\n[PoSNetwork1-1]\n"), false, 3, two));
    // The answer is false although one site and one network were loaded, so a caller that wants
    // these nodes has to look at the tree itself.
    EXPECT_EQ(two.countAtLevel(0) + two.countAtLevel(1), 2);
    SiteTree missing;
    EXPECT_FALSE(LoadSiteTree(path("none.sgp"), false, 3, missing));
    // Asking for a file that does not exist must not create it.
    EXPECT_FALSE(QFileInfo::exists(path("none.sgp")));
}

TEST_F(SiteTreeTest, LocationViewPlacesRegistersByLocationId)
{
    // Register A belongs to location 2, B to location 7, which the site does not have, and C, of
    // the second network, to location 1.
    const QString file = site("[SiteGroup]\nSiteCount=1\n[Site1]\nID=1\nPoSNetworkCount=2\nLocationCount=2\n"
                              "Location1=1,\"North\"\nLocation2=2,\"South\"\n"
                              "[PoSNetwork1-1]\nID=8\nEcrCount=2\n[PoSNetwork1-2]\nID=9\nEcrCount=1\n"
                              "[ECR1-1-1]\nName=A\nLocationID=2\n[ECR1-1-2]\nName=B\nLocationID=7\n[ECR1-2-1]\nName=C\nLocationID=1\n");
    SiteTree byLocation;
    ASSERT_TRUE(LoadSiteTreeByLocation(file, false, 4, byLocation));
    const SiteNode &s = *byLocation.roots[0];
    ASSERT_EQ(s.children.size(), 2u);
    EXPECT_EQ(s.children[0]->text, QByteArray("North"));
    // B falls back to the first location because its 7 matches none; C joins it there from the
    // other network.
    ASSERT_EQ(s.children[0]->children.size(), 2u);
    EXPECT_EQ(s.children[0]->children[0]->text, QByteArray("B"));
    EXPECT_EQ(s.children[0]->children[1]->text, QByteArray("C"));
    // This view has no network level, so the register itself has to carry the ID of its network,
    // 9.
    EXPECT_EQ(s.children[0]->children[1]->ecr->NetworkID, 9);
    EXPECT_EQ(s.children[1]->children[0]->text, QByteArray("A"));

    // The location view built from the network view: the same places, the records shared.
    SiteTree network, built;
    ASSERT_TRUE(LoadSiteTree(file, false, 3, network));
    BuildLocationTree(network, built);
    const SiteNode &b = *built.roots[0];
    EXPECT_EQ(b.children[0]->children[0]->text, QByteArray("B"));
    // The pointers are compared, not the contents: both trees hold the same record, and a change
    // made through one is seen in the other.
    EXPECT_EQ(b.children[1]->children[0]->ecr.get(), network.roots[0]->children[0]->children[0]->ecr.get());
}

TEST_F(SiteTreeTest, SaveRenumbersAndErasesSurplusSections)
{
    // Three sites, of which the second will go. The third has to move to the sections numbered 2
    // and keep its own ID 3.
    const QString file = site("[SiteGroup]\nSiteCount=3\n"
                              "[Site1]\nID=1\nPoSNetworkCount=0\n[Site2]\nID=2\nPoSNetworkCount=1\n[Site3]\nID=3\nPoSNetworkCount=1\n"
                              "[PoSNetwork2-1]\nID=1\nEcrCount=1\nEdfFiles=two.edf\n[ECR2-1-1]\nName=Second\n"
                              "[PoSNetwork3-1]\nID=1\nEcrCount=1\nEdfFiles=a.edf,b.edf\n[ECR3-1-1]\nName=Third\nPerECREditContents=x\n");
    const QByteArray before = siteBytes();
    SiteTree tree;
    ASSERT_TRUE(LoadSiteTree(file, false, 3, tree));
    tree.roots.erase(tree.roots.begin() + 1);
    ASSERT_TRUE(SaveSiteTree(file, tree));
    SiteIni ini(siteBytes());
    EXPECT_EQ(ini.readInt("SiteGroup", "SiteCount", 0), 2);
    EXPECT_EQ(ini.readInt("Site2", "ID", 0), 3);
    EXPECT_EQ(ini.readString("ECR2-1-1", "Name", {}), QByteArray("Third"));
    // The sections of the old last number must be erased, or they would stay in the file beyond
    // the new SiteCount.
    EXPECT_FALSE(ini.hasSection("Site3"));
    EXPECT_FALSE(ini.hasSection("PoSNetwork3-1"));
    EXPECT_FALSE(ini.hasSection("ECR3-1-1"));
    // The main program's keys of a network go with the network, not with the number.
    EXPECT_EQ(ini.readString("PoSNetwork2-1", "EdfFiles", {}), QByteArray("a.edf,b.edf"));
    // This key stood in the register's section and, unlike EdfFiles in the network's, does not
    // move to the new number.
    EXPECT_FALSE(ini.hasKey("ECR2-1-1", "PerECREditContents"));
    EXPECT_EQ(backupBytes(), before);
}

TEST_F(SiteTreeTest, JobGroupsFoldWithTheirLastStatus)
{
    // V has Sub 3 and three S lines follow it; the T job stands outside the group.
    const ByteList queue = {"V,3,\"\",\"s.sed\",-1,\"Send\",0,0", "S,0,\"\",\"~1.tmp\",0,\"Send\",0,0",
                            "S,0,\"\",\"~2.tmp\",5,\"Send\",0,0", "S,0,\"\",\"~3.tmp\",-1,\"Send\",0,0",
                            "T,0,\"\",\"\",-1,\"Date\",0,0"};
    // The head's line stays with Sub set to 0. Of the statuses -1, 0, 5 and -1 it gets 5, since
    // the waiting job at the end does not replace an outcome.
    EXPECT_EQ(collapsedJobs(queue, 150), (ByteList{"V,0,\"\",\"s.sed\",5,\"Send\",0,0", queue[4]}));
    const ByteList allWaiting = {"G,1,\"\",\"f\",7,\"Flash\",0,0", "G,0,\"\",\"g\",-1,\"Flash\",0,0"};
    EXPECT_EQ(collapsedJobs(allWaiting, 150), ByteList{"G,0,\"\",\"f\",7,\"Flash\",0,0"});
    const ByteList largeP = {"P,2,\"\",\"p\",-1,\"Send\",0,0", "S,0,\"\",\"a\",0,\"Send\",0,0"};
    EXPECT_EQ(collapsedJobs(largeP, 250), largeP) << "P heads no group on a large register";
    EXPECT_EQ(collapsedJobs(largeP, 120).size(), 1);
}

TEST_F(SiteTreeTest, CheckImagesAndJobRollUp)
{
    const QString file = site("[SiteGroup]\nSiteCount=2\n[Site1]\nID=1\nPoSNetworkCount=1\n[Site2]\nID=2\nPoSNetworkCount=1\n"
                              "[PoSNetwork1-1]\nEcrCount=3\n[PoSNetwork2-1]\nEcrCount=1\n"
                              "[ECR1-1-1]\n[ECR1-1-2]\nChecked=1\n[ECR1-1-3]\n"
                              "[ECR2-1-1]\nComJobCount=3\nComJob1=T,0,\"\",\"\",0,\"a\",0,0\nComJob2=T,0,\"\",\"\",0,\"b\",0,0\n"
                              "ComJob3=T,0,\"\",\"\",5,\"c\",0,0\n");
    SiteTree tree;
    ASSERT_TRUE(LoadSiteTree(file, true, 3, tree));
    // 0, 5 and 15 are the first images of sites, networks and registers. With one of three
    // registers checked, site and network show their base plus 1, so 1 and 6. The checked register
    // shows 15 + 2 = 17, and 18 when selected.
    UpdateCheckImages(tree, 0, 5, 15);
    EXPECT_EQ(tree.roots[0]->image, 1);
    EXPECT_EQ(tree.roots[0]->children[0]->image, 6);
    EXPECT_EQ(tree.roots[0]->children[0]->children[1]->image, 17);
    EXPECT_EQ(tree.roots[0]->children[0]->children[1]->selectedImage, 18);
    SetEcrCheckedUnder(tree.roots[0].get(), true);
    UpdateCheckImages(tree, 0, 5, 15);
    EXPECT_EQ(tree.roots[0]->image, 2);
    EXPECT_EQ(tree.roots[0]->children[0]->image, 7);
    // Toggling a network whose registers are all checked clears them, which takes the site's image
    // from 2 back to 0.
    ToggleEcrChecked(tree.roots[0]->children[0].get());
    UpdateCheckImages(tree, 0, 5, 15);
    EXPECT_EQ(tree.roots[0]->image, 0);

    SiteNode &site2 = *tree.roots[1];
    // The third job failed with 5, and no job is waiting. The failure is the base plus 4 for site
    // and network, 4 and 9, but the base plus 5 for the register, 15 + 5 = 20.
    EXPECT_EQ(UpdateJobStatusImage(site2, 0, 5, 15), 4);
    EXPECT_EQ(site2.image, 4);
    EXPECT_EQ(site2.children[0]->image, 9);
    EXPECT_EQ(site2.children[0]->children[0]->image, 20);
    // One job waiting again outweighs the failure: site and network return to their bases 0 and 5,
    // and the register, with finished jobs beside the waiting one, shows 16.
    site2.children[0]->children[0]->jobs[0].image = ImgJobWaiting;
    EXPECT_EQ(UpdateJobStatusImage(site2, 0, 5, 15), 0);
    EXPECT_EQ(site2.image, 0);
    EXPECT_EQ(site2.children[0]->image, 5);
    EXPECT_EQ(site2.children[0]->children[0]->image, 16);
}

// A register still waiting does not stop the roll-up: the registers after it
// show their own outcome (a failed one its failure, a done one its success),
// whichever comes first; their network and site show "waiting" all the same.
TEST_F(SiteTreeTest, JobRollUpShowsEveryRegistersOutcome)
{
    // The first two rows hold the same statuses in swapped order, so a loop that ends at the first
    // waiting register fails one of them. Counted from 15, image 19 is a register that is done and
    // 20 one that failed.
    const struct {
        const char *first, *second;  // the status of each register's one job
        int firstImage, secondImage;  // a waiting register keeps its image, 15
    } cases[] = {
        {"-1", "5", 15, 20},
        {"5", "-1", 20, 15},
        {"-1", "0", 15, 19},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first) + ", " + c.second);
        const QString file = site(QStringLiteral("[SiteGroup]\nSiteCount=1\n[Site1]\nID=1\nPoSNetworkCount=1\n"
                                                 "[PoSNetwork1-1]\nEcrCount=2\n"
                                                 "[ECR1-1-1]\nComJobCount=1\nComJob1=T,0,\"\",\"\",%1,\"a\",0,0\n"
                                                 "[ECR1-1-2]\nComJobCount=1\nComJob1=T,0,\"\",\"\",%2,\"b\",0,0\n")
                                      .arg(QLatin1String(c.first), QLatin1String(c.second))
                                      .toLatin1());
        SiteTree tree;
        ASSERT_TRUE(LoadSiteTree(file, true, 3, tree));
        SiteNode &net = *tree.roots[0]->children[0];
        EXPECT_EQ(UpdateJobStatusImage(*tree.roots[0], 0, 5, 15), 0);
        EXPECT_EQ(tree.roots[0]->image, 0);
        EXPECT_EQ(net.image, 5);
        EXPECT_EQ(net.children[0]->image, c.firstImage);
        EXPECT_EQ(net.children[1]->image, c.secondImage);
    }
}

TEST_F(SiteTreeTest, CheckedListAndNetworkSettings)
{
    const QString file = site("[SiteGroup]\nSiteCount=1\n[Site1]\nID=7\nPoSNetworkCount=2\n"
                              "[PoSNetwork1-1]\nID=3\nEcrCount=2\nDataLen=da7\nPassword=secret\n[PoSNetwork1-2]\nID=4\nEcrCount=1\n"
                              "[ECR1-1-1]\nID=11\n[ECR1-1-2]\nID=12\nChecked=1\n[ECR1-2-1]\nID=13\nChecked=1\n");
    SiteTree tree;
    ASSERT_TRUE(LoadSiteTree(file, false, 3, tree));
    ASSERT_TRUE(WriteCheckedEcrList(path("sel.txt"), tree));
    // A line is made of the IDs of site, network and register as the file gives them, not of their
    // places: the second register of the first network is 7,3,12.
    EXPECT_EQ(st::readAll(path("sel.txt")), QByteArray("7,3,12\r\n7,4,13\r\n"));
    SetAllEcrChecked(tree, false);
    ASSERT_TRUE(WriteCheckedEcrList(path("sel.txt"), tree));
    // With nothing checked the file is emptied, so the lines of the earlier selection do not
    // remain.
    EXPECT_EQ(st::readAll(path("sel.txt")), QByteArray());

    // The file exists beforehand with a key that the network does not set, to show that writing
    // the settings keeps it.
    st::writeAll(path("net.pnt"), "[Ports]\r\nBCC=1\r\n");
    ASSERT_TRUE(WriteNetSettings(*tree.roots[0]->children[0], path("net.pnt")));
    common::IniDocument ini;
    ASSERT_TRUE(ini.load(path("net.pnt")));
    EXPECT_EQ(ini.readString("Ports", "DataLen"), "da7");
    EXPECT_EQ(ini.readString("Ports", "BCC"), "1");
    // The site file gives neither a connection type nor a modem string, so these two are the
    // network's defaults.
    EXPECT_EQ(ini.readString("Connect", "Type"), "0");
    EXPECT_EQ(ini.readString("Modem", "InitModem"), "AT&F\\Q0E0H1");
    EXPECT_FALSE(ini.bytes().find("secret") != std::string::npos) << "the PC-server login is not a link setting";
}

} // namespace
