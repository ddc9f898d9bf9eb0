#include "comm/hostwindow.h"
#include "tests/common/uiapp.h"
#include "comm/services.h"
#include "comm/site/reportlists.h"
#include "comm/site/reportnames.h"
#include "comm/site/siterunner.h"
#include "common/ui/dialogservice.h"
#include "sitefixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <clocale>
#include <sys/stat.h>
#include <unistd.h>

using st::crlf;
using DS = common::ui::DialogService;

namespace {

// A library folder with a model index of one large-register model (210) and one
// classic model (150), and a site of two networks, one of each.
class ReportLinkTest : public st::SiteFileTest {
protected:
    void SetUp() override
    {
        st::SiteFileTest::SetUp();
        ASSERT_TRUE(testing_support::HostApplication());
        varrow::setLibraryFolder(dir.path());
        DS::setScripted(true);
        DS::clearScript();
        QDir().mkpath(path("para"));
        QDir().mkpath(path("site"));
        st::writeAll(path("para/para.idx"), "#210:Large:x:y:p210.par:i.dat\r\n#150:Classic:x:y:p150.par:i.dat\r\n");
        st::writeAll(path("para/p210.par"),
                     "; large register\r\n%1001,0\r\n%1400,F1P1xxxxxxx\r\n"
                     "+7:0,1,0,1,1,0:Financial\r\n+9:0,3,0,2,2,0:Two periods\r\n+5:0,1,0,5,5,0:PLU\r\n"
                     "#9010,1,2,3,4,R6_6:N20_20\r\n"
                     "@01,D,0,13:101\r\n@02,D,0,13:1301\r\n@05,D,0,13:9101\r\n@06,D,0,13:+,103,1301,265\r\n"
                     "@07,X,0,13:231:4,1401:2\r\n@08,Z,0,13:102\r\n@09,D,1,0:101\r\n@09,D,1,1:102\r\n"
                     "@10,D,0,13:6400\r\n@20,D,0,13:7000:3\r\n@$15,D,0,13:323:0\r\n@$16,D,0,13:324:0\r\n@$13,C,0,13:103\r\n@$13,D,1,13:102\r\n@$13,D,0,13:101\r\n@$0B,D,0,13:1102\r\n@12,D,0,13:2101\r\n"
                     "&1301,1,0,Special Dept\tx\r\n&1301,2,0,No tab here\r\n&1301,3,1,ignored\tx\r\n");
        st::writeAll(path("para/p150.par"),
                     "+1:0,1,0,1,1,0:Fin\r\n+2:0,3,0,2,2,0:Two\r\n"
                     "@01,A,0,13:101\r\n@02,A,0,13:1301\r\n@03,A,0,13:9101\r\n@04,A,0,13:1304\r\n@05,A,0,13:5003\r\n"
                     "@06,A,0,13:225\r\n@10,A,0,13:9201\r\n@11,A,0,13:6502\r\n@07,A,0,13:5017\r\n@08,A,0,13:9901\r\n@09,A,0,13:5018\r\n");
        writeSite("[PoSNetwork1-2]\nID=4\nName=Back\nModel=150\nSeparator=$2F\nEdfFiles=back.edf\nEcrCount=1\n");
        st::writeAll(path("site/front.edf"), "8003:1/NFood\tR1\r\n8003:2/NDrink\r\n0401:1/From 0401\r\n"
                                             "9010:R000123\tNApple\r\n9010:R000456\tNPear\tV1\r\n7010:1/J08000\tNRate 8\r\n"
                                             "101:1/80\r\n\x1A" "0210");
        st::writeAll(path("site/back.edf"), "8003:1/NBread\r\n9001:R0042\tNMilk\r\n7001:1/NAnna\tJ1250\r\n");
    }
    void TearDown() override
    {
        varrow::setLibraryFolder(QString());
        DS::clearScript();
    }
    void writeSite(const QByteArray &extra, const QByteArray &options = {})
    {
        st::writeAll(path("site.sgp"),
                     crlf("[SiteGroup]\nSiteCount=1\n[Site1]\nID=1\nName=Shop\nPoSNetworkCount=2\nLocationCount=1\nLocation1=1,\"Main\"\n"
                          "[PoSNetwork1-1]\nID=2\nName=Front\nModel=210\nSeparator=$2C\nEdfFiles=front.edf\nEcrCount=2\n"
                          "[ECR1-1-1]\nID=3\nName=Till 1\nIRCID=7\n[ECR1-1-2]\nID=6\nName=Till 3\nIRCID=7\n"
                          "[ECR1-2-1]\nID=5\nName=Till 2\nIRCID=9\n"
                          + extra + options));
    }
    int32_t link(const char *report, const char *output = "out.txt", const char *siteFile = "site.sgp")
    {
        return Site_ReportLinkSgp(native(report), native(output), siteFile ? native(siteFile).constData() : "", 0);
    }
    // The report text written to in.txt and linked into output.
    int32_t linkText(const QByteArray &report, const char *output = "out.txt")
    {
        st::writeAll(path("in.txt"), report);
        return link("in.txt", output);
    }
    QByteArray output(const char *name = "out.txt") const { return st::readAll(path(name)); }
    bool tempLeft() const { return !QDir(dir.path()).entryList({QStringLiteral("~zelm*")}, QDir::Files).isEmpty(); }
};

const QByteArray kLargeHeader = "#1,1,2,1,3,210,\"site.sgp\",\"2026/12/12 10:00\",X,1,0";
const QByteArray kClassicHeader = "#1,1,4,1,5,150,\"site.sgp\",\"2026/12/12 10:05\",X,1,0";

TEST_F(ReportLinkTest, LargeRegisterValuesAsSentWithTheirNames)
{
    st::writeAll(path("in.txt"), crlf(kLargeHeader + "\n# a comment line\n%1,2,3,1,1,\"1\",\"kept\",1,\"\",\"\",\"\",\"\"\n"
                                      "01,0001234\n02,1,100,200\n02,2,5,6\n02,3,7,8\n02,4,9,10\n"
                                      "06,2,7,8\n06,3,55\n99,1,2\n"));
    ASSERT_EQ(link("in.txt"), 0);
    EXPECT_EQ(output(), crlf(kLargeHeader + "\n# a comment line\n%1,2,3,1,1,\"1\",\"kept\",1,\"\",\"\",\"\",\"\"\n"
                             "%1,2,3,1,1,\"1\",\"Grand total 1\",1,\"0001234\",\"\",\"\",\"\"\n"
                             "%1,2,3,13,1,\"1\",\"Special Dept\",1,\"200\",\"100\",\"\",\"\"\n"
                             "%1,2,3,13,1,\"2\",\"Drink\",1,\"6\",\"5\",\"\",\"\"\n"
                             "%1,2,3,13,1,\"3\",\"From 0401\",1,\"8\",\"7\",\"\",\"\"\n"
                             "%1,2,3,13,1,\"4\",\"Main Group - 4\",1,\"10\",\"9\",\"\",\"\"\n"
                             "%1,2,3,13,1,\"7\",\"Main Group - 7\",1,\"0\",\"8\",\"\",\"\"\n"
                             "%1,2,3,2,65,\"1\",\"Rounding Error\",1,\"55\",\"\",\"\",\"\"\n"))
        << output().toStdString();
    EXPECT_FALSE(tempLeft());
}

TEST_F(ReportLinkTest, TwoPeriodsAndPluItems)
{
    // Report Z 2 has two periods; PLU items come with their price level and rate.
    const QByteArray header = "#1,1,2,1,3,210,\"site.sgp\",\"stamp\",Z,2,0";
    st::writeAll(path("in.txt"), crlf(header + "\n02,1,100,200,300,400\n05,123,3,450\n"));
    ASSERT_EQ(link("in.txt"), 0);
    EXPECT_EQ(output(), crlf(header + "\n"
                             "%1,2,3,13,1,\"1\",\"Special Dept\",1,\"200\",\"100\",\"\",\"\"\n"
                             "%1,2,3,13,1,\"1\",\"Special Dept\",1,\"400\",\"300\",\"\",\"\"\n"
                             "%1,2,3,91,1,\"000123\",\"Apple\",1,\"450\",\"3\",\"\",\"PLU Price Level 1\"\n"
                             "%1,2,3,91,1,\"000123\",\"Apple\",1,\"0\",\"0\",\"\",\"PLU Price Level 2\"\n"));
}

TEST_F(ReportLinkTest, ClassicReadersWithZeroSuppression)
{
    st::writeAll(path("in.txt"), crlf(kClassicHeader + "\n010001234\n0100000000\nX01020012345/3\n030042/12345/1500\n"
                                      "041/1500\n041/-1500\n05000150/2\n051/0/0\n06000\n"));
    ASSERT_EQ(link("in.txt"), 0);
    EXPECT_EQ(output(), crlf(kClassicHeader + "\n"
                             "%1,4,5,1,1,\"1\",\"Grand total 1\",1,\"12.34\",\"\",\"\",\"\"\n"
                             "%1,4,5,13,1,\"0012345\",\"Main Group - 12345\",1,\"0.03\",\"0\",\"\",\"\"\n"
                             "%1,4,5,91,1,\"0042\",\"Milk\",1,\"123.45\",\"1.500\",\"\",\"PLU Price Level 1\"\n"
                             "%1,4,5,13,4,\"1\",\"Group-A - 1\",1,\"\",\"-1.500\",\"\",\"\"\n"
                             "%1,4,5,13,4,\"1\",\"Group-A - 1\",1,\"\",\"1.500\",\"\",\"\"\n"
                             "%1,4,5,50,3,\"000150\",\"Clerk 150\",1,\"-0.02\",\"0\",\"\",\"Void\"\n"))
        << output().toStdString();
}

TEST_F(ReportLinkTest, ClerkLinksZonesClockTimesAndPassThrough)
{
    st::writeAll(path("in.txt"), crlf(kLargeHeader + "\n0A,7,0,5,3,2\n0A,FF,1,1\n0B,3,10,20,30\n0C,97,1,2,3,x\n"
                                      + kClassicHeader + "\n075,0251230,1234\n075,0451230,12\n095,001230\n"
                                      "08hello/x\n0860ab/zz\n"));
    // The separator of the first stamped header (",") stays for the classic register too.
    ASSERT_EQ(link("in.txt"), 0);
    EXPECT_EQ(output(), crlf(kLargeHeader + "\n"
                             "%1,2,3,64,2,\"7\",\"Clerk 7\",1,\"2\",\"3\",\"\",\"PLU Code 2\"\n"
                             "%1,2,3,11,2,\"03\",\"02:00 - 02:59\",1,\"20\",\"10\",\"30\",\"\"\n"
                             "%1,2,3,21,1,\"97\",\"\",1,\"1\",\"2\",\"3\",\"x,\"\n"
                             + kClassicHeader + "\n"
                             "%1,4,5,50,17,\"5\",\"Clerk 5\",1,\"\",\"\",\"\",\"\"\"Till 2\"\",\"\"25/12:30\"\",\"\"--/--:--\"\"\"\n"
                             "%1,4,5,50,17,\"5\",\"Clerk 5\",1,\"\",\"\",\"\",\"\"\"Till 2\"\",\"\"*05/12:30\"\",\"\"--/--:--\"\"\"\n"
                             "%1,4,5,50,18,\"5\",\"Clerk 5\",1,\"\",\"\",\"\",\"\"\"Till 2\"\",\"\"12:30\"\"\"\n"
                             "%1,4,5,99,1,\"1\",\"hello/x\",1,\"\",\"\",\"\",\"\"\n"))
        << output().toStdString();
}

TEST_F(ReportLinkTest, ServersCountersAndSignedQuantities)
{
    st::writeAll(path("in.txt"), crlf(kLargeHeader + "\n14,5,10,20\n15,9,a,b,4\n15,0,a,b,0\n16,0,a,b,0\n"
                                      + kClassicHeader + "\n0A42,1500\n0Bx,250,7,12\n"));
    ASSERT_EQ(link("in.txt"), 0);
    EXPECT_EQ(output(), crlf(kLargeHeader + "\n"
                             "%1,2,3,70,5,\"3\",\"Major Group - 3\",1,\"20\",\"10\",\"\",\"04:00 - 04:59\"\n"
                             "%1,2,3,3,23,\"0\",\"a,b,4\",1,\"Clerk 9\",\"Clerk 4\",\"9\",\"\"\n"
                             "%1,2,3,3,23,\"0\",\"a,b,0\",1,\"No Server\",\"\",\"0\",\"\"\n"
                             "%1,2,3,3,24,\"0\",\"a,b,0\",1,\"Clerk 0\",\"\",\"0\",\"\"\n"
                             + kClassicHeader + "\n"
                             "%1,4,5,92,1,\"0042\",\"Milk\",1,\"\",\"-1.500\",\"\",\"\"\n"
                             "%1,4,5,65,2,\"12\",\"2250,7,12\",1,\"2.50\",\"7\",\"12\",\"Clerk 12\"\n"))
        << output().toStdString();
}

TEST_F(ReportLinkTest, RegisterReportFileGetsItsHeader)
{
    // Both registers of the first network have machine number 7: the first is taken.
    st::writeAll(path("till.REP"), crlf("FF,x,X01,2026/12/12,10:30\nFF,a,b,c,7\n01,0000500\n"));
    ASSERT_EQ(link("till.REP"), 0);
    EXPECT_EQ(output(), crlf("#1,1,2,0,3,210,\"" + QFile::encodeName(path("site.sgp")) + "\",\"2026/12/12 10:30\",X,1,3\n"
                             "%1,2,3,1,1,\"1\",\"Grand total 1\",1,\"0000500\",\"\",\"\",\"\"\n"))
        << output().toStdString();
    EXPECT_FALSE(tempLeft());

    // A register of a classic network is never found by its machine number.
    st::writeAll(path("till.rep"), crlf("FF,x,X01,d,t\nFF,a,b,c,9\n01,0000500\n"));
    EXPECT_EQ(link("till.rep"), 202);
}

TEST_F(ReportLinkTest, EveryErrorDeletesTheOutput)
{
    struct Case {
        const char *name;
        QByteArray text;
        const char *siteFile;
        int32_t result;
    };
    const Case cases[] = {
        {"a.rep", "XX,1,X01,d,t\nFF,a,b,c,7\n", "site.sgp", 200},
        {"b.rep", "FF,1,Xab,d,t\nFF,a,b,c,seven\n", "site.sgp", 200},
        {"c.rep", "FF,1,X01,d,t\nFF,a,b,c,77\n", "site.sgp", 202},
        {"d.rep", "FF,1,X01,d,t\nFF,a,b,c,7\n", nullptr, 203},
        {"e.txt", "#1,x,2,1,3,210,\"site.sgp\",\"s\",X,1,0\n", "site.sgp", 200},
        {"f.txt", "#1,1,2,1,3,210,\"none.sgp\",\"s\",X,1,0\n", "site.sgp", 203},
        {"g.txt", "#1,1,2,1,3,210,\"empty.sgp\",\"s\",X,1,0\n", "site.sgp", 104},
        {"h.txt", "#1,1,2,1,99,210,\"site.sgp\",\"s\",X,1,0\n", "site.sgp", 206},
        {"i.txt", kLargeHeader.left(kLargeHeader.indexOf(",X,")) + "\n01,5\nabc\n", "site.sgp", 1},
        {"j.txt", "#1,1,2,1,3,210,\"site.sgp\",\"s\"\n0101,5\nQ0101,5\n", "site.sgp", 200},
        // A header cut short (no line end) may name another register or report.
        {"k.txt", "#1,1,2,1,3,210,\"site.sgp\",\"s\",X,1,0\n01,5\n#1,1,2,1,3,2", "site.sgp", 200},
        {"l.txt", "#1,1,2,1,3,210,\"site.sgp\",\"2026/12", "site.sgp", 200},
    };
    st::writeAll(path("empty.sgp"), "[SiteGroup]\r\nSiteCount=1\r\n[Site1]\r\nID=1\r\n");
    for (const Case &c : cases) {
        st::writeAll(path(c.name), crlf(c.text));
        const QByteArray report = st::readAll(path(c.name));
        // An older output is deleted (it would be read as this report's); where there
        // was none, none is made; the report stays.
        st::writeAll(path("out.txt"), "older output\r\n");
        EXPECT_EQ(link(c.name, "out.txt", c.siteFile), c.result) << c.name << " " << output().toStdString();
        EXPECT_FALSE(QFileInfo::exists(path("out.txt"))) << c.name;
        EXPECT_EQ(st::readAll(path(c.name)), report) << c.name;
        EXPECT_EQ(link(c.name, "new.txt", c.siteFile), c.result) << c.name;
        EXPECT_FALSE(QFileInfo::exists(path("new.txt"))) << c.name;
        EXPECT_FALSE(tempLeft()) << c.name;
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList())
            << c.name << ": no temporary file beside the output";
    }
    EXPECT_EQ(link("missing.txt"), 31);

    // A report named as its own output is never deleted, whatever the result.
    st::writeAll(path("self.txt"), crlf("#1,1,2,1,3,210,\"none.sgp\",\"s\",X,1,0\n01,5\n"));
    const QByteArray self = st::readAll(path("self.txt"));
    EXPECT_EQ(link("self.txt", "self.txt"), 203);
    EXPECT_EQ(st::readAll(path("self.txt")), self);
}

TEST_F(ReportLinkTest, OutputNamedLikeItsInputReplacesItWithTheLinkedReport)
{
    st::writeAll(path("in.txt"), crlf(kLargeHeader + "\n01,0001234\n02,2,5,6\n"));
    ASSERT_EQ(link("in.txt", "expected.txt"), 0);
    st::writeAll(path("same.txt"), crlf(kLargeHeader + "\n01,0001234\n02,2,5,6\n"));
    ::chmod(QFile::encodeName(path("same.txt")).constData(), 0640);
    ASSERT_EQ(link("same.txt", "same.txt"), 0);
    EXPECT_EQ(output("same.txt"), output("expected.txt"));
    EXPECT_EQ(QFileInfo(path("same.txt")).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                  | QFileDevice::ReadGroup)
        << "the output keeps its permissions";
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());

    // A register's report file linked onto itself gets its header too.
    st::writeAll(path("till.REP"), crlf("FF,x,X01,2026/12/12,10:30\nFF,a,b,c,7\n01,0000500\n"));
    ASSERT_EQ(link("till.REP", "till.REP"), 0);
    EXPECT_TRUE(output("till.REP").startsWith("#1,1,2,0,3,210,")) << output("till.REP").toStdString();
    EXPECT_FALSE(tempLeft());
}

TEST_F(ReportLinkTest, ALinkThatGivesNoLineLeavesItsInputAndDeletesAnOlderOutput)
{
    // No "#" header, so nothing links; an empty report links nothing either: both fail
    // (an empty output would read as an empty report). The report is neither deleted
    // nor changed, whether it is its own output or not; an older output is deleted: it
    // would be read as this report's.
    const QByteArray report = crlf("FF,1,X01,2024/01/02,10:20\n1,2,3,4,7\n03,1,2,300\n");
    for (const QByteArray &text : {report, QByteArray()})
        for (const char *siteFile : {"site.sgp", static_cast<const char *>(nullptr)}) {
            SCOPED_TRACE(std::string(siteFile ? siteFile : "no site file") + (text.isEmpty() ? ", empty report" : ""));
            st::writeAll(path("same.txt"), text);
            EXPECT_EQ(link("same.txt", "same.txt", siteFile), 200);
            EXPECT_EQ(output("same.txt"), text);

            st::writeAll(path("out.txt"), "older output\r\n");
            EXPECT_EQ(link("same.txt", "out.txt", siteFile), 200);
            EXPECT_EQ(output("same.txt"), text);
            EXPECT_FALSE(QFileInfo::exists(path("out.txt")));
            EXPECT_EQ(link("same.txt", "new.txt", siteFile), 200);
            EXPECT_FALSE(QFileInfo::exists(path("new.txt")));
            EXPECT_FALSE(tempLeft());
            EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());
        }
}

// A report the link cannot read fails with 200 and leaves no output (an older one
// goes); one that only an editor's byte-order mark sets apart links as without it.
TEST_F(ReportLinkTest, AReportOfNoLineTheLinkTakesFailsAndAByteOrderMarkIsSkipped)
{
    const QByteArray good = crlf(kLargeHeader + "\n01,0001234\n02,2,5,6\n");
    ASSERT_EQ(linkText(good, "expected.txt"), 0);
    const QByteArray expected = output("expected.txt");
    ASSERT_TRUE(expected.contains("Grand total 1")) << expected.toStdString();

    // Marked as UTF-8: the same output, also for a register's report file.
    EXPECT_EQ(linkText("\xEF\xBB\xBF" + good), 0);
    EXPECT_EQ(output(), expected);
    st::writeAll(path("till.REP"), "\xEF\xBB\xBF" + crlf("FF,x,X01,2026/12/12,10:30\nFF,a,b,c,7\n01,0000500\n"));
    EXPECT_EQ(link("till.REP"), 0);
    EXPECT_TRUE(output().startsWith("#1,1,2,0,3,210,")) << output().toStdString();

    QByteArray utf16 = "\xFF\xFE";
    for (const char c : good) {
        utf16 += c;
        utf16 += '\0';
    }
    QByteArray noise;
    quint32 seed = 149;
    for (int i = 0; i < 4096; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise += char(seed >> 16);
    }
    noise[0] = 'Q';  // not a header by chance
    struct Case {
        const char *name;
        QByteArray text;
    };
    const Case cases[] = {
        {"UTF-16", utf16},
        {"5,000 NULs", QByteArray(5000, '\0')},
        {"random bytes", noise},
        {"data lines without a header", crlf("01,0001234\n02,2,5,6\n")},
        {"a header of # alone", crlf("#\n01,0001234\n02,2,5,6\n")},
        {"a comment, then data lines", crlf("# made by hand\n01,0001234\n")},
        {"blank lines only", crlf("\n\n\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        st::writeAll(path("out.txt"), "older output\r\n");
        EXPECT_EQ(linkText(c.text), 200);
        EXPECT_FALSE(QFileInfo::exists(path("out.txt")));
        EXPECT_FALSE(tempLeft());
    }
}

TEST_F(ReportLinkTest, HeadersWhosePathsHoldCommasOrQuotesReadBack)
{
    // The site file in a folder whose name holds a comma, then one with a quote: the
    // headers the link writes for a register's file, and those the site run writes,
    // read back.
    for (const char *folder : {"shop, north", "shop \"north\""}) {
        SCOPED_TRACE(folder);
        const QString sub = path(folder);
        ASSERT_TRUE(QDir().mkpath(sub + QStringLiteral("/s")));
        ASSERT_TRUE(QFile::copy(path("site.sgp"), sub + QStringLiteral("/s.sgp")));
        ASSERT_TRUE(QFile::copy(path("site/front.edf"), sub + QStringLiteral("/s/front.edf")));
        const QByteArray site = QFile::encodeName(sub + QStringLiteral("/s.sgp"));
        const QByteArray rep = QFile::encodeName(path("till.rep"));
        const QByteArray out = QFile::encodeName(path("out.txt"));
        st::writeAll(path("till.rep"), crlf("FF,x,X01,2026/12/12,10:30\nFF,a,b,c,7\n01,0000500\n"));
        ASSERT_EQ(Site_ReportLinkSgp(rep.constData(), out.constData(), site.constData(), 0), 0);
        EXPECT_TRUE(output().contains("\"Grand total 1\",1,\"0000500\"")) << output().toStdString();
        // The linked output links again: its header names the site file as written.
        const QByteArray again = QFile::encodeName(path("again.txt"));
        ASSERT_EQ(Site_ReportLinkSgp(out.constData(), again.constData(), site.constData(), 0), 0);
        EXPECT_EQ(output("again.txt"), output());

        for (int header : {1, 2}) {
            const QByteArray line = varrow::site::ReportHeaderLine(1, 2, 1, 3, 210, sub + QStringLiteral("/s.sgp"),
                                                                   path("x.txt"), header, 'X', 1, 3);
            st::writeAll(path("x.txt"), line + "\r\n01,7\r\n");
            ASSERT_EQ(link("x.txt"), 0) << line.constData();
            EXPECT_TRUE(output().contains("\"Grand total 1\",1,\"7\"")) << line.constData();
        }
    }
}

TEST_F(ReportLinkTest, LinkingIsRepeatableAndItsOutputLinksToItself)
{
    st::writeAll(path("in.txt"), crlf(kLargeHeader + "\n01,0001234\n02,2,5,6\n" + kClassicHeader + "\n010001234\n"));
    ASSERT_EQ(link("in.txt", "one.txt"), 0);
    ASSERT_EQ(link("in.txt", "one.txt"), 0);
    ASSERT_EQ(link("in.txt", "two.txt"), 0);
    EXPECT_EQ(output("one.txt"), output("two.txt"));
    ASSERT_EQ(link("one.txt", "three.txt"), 0);
    EXPECT_EQ(output("three.txt"), output("one.txt"));

    // The EDF changed between two runs changes the names.
    st::writeAll(path("site/front.edf"), "8003:1/NFood\r\n8003:2/NJuice\r\n");
    ASSERT_EQ(link("in.txt", "four.txt"), 0);
    EXPECT_TRUE(output("four.txt").contains("\"Juice\""));
    EXPECT_FALSE(output("one.txt").contains("\"Juice\""));
}

TEST_F(ReportLinkTest, SeparatorOfTheFirstStampedHeaderStays)
{
    // The classic network's "/" is not taken: the first header with a stamp chose ",".
    const QByteArray classicUnstamped = "#1,1,4,1,5,150,\"site.sgp\",\"\",X,1,0";
    st::writeAll(path("in.txt"), crlf(classicUnstamped + "\n" + kLargeHeader + "\n" + kClassicHeader + "\n0100012,34\n"));
    ASSERT_EQ(link("in.txt"), 0);
    EXPECT_TRUE(output().endsWith(crlf("%1,4,5,1,1,\"1\",\"Grand total 1\",1,\"0.12\",\"\",\"\",\"\"\n"))) << output().toStdString();
}

TEST_F(ReportLinkTest, EightFieldHeadersKeepTheReportAndInlineHeadersSetIt)
{
    // Report 7 (X 1) lists item 07 with the "t:s" calls: the counter comes from the data.
    st::writeAll(path("in.txt"), crlf("#1,1,2,1,3,210,\"site.sgp\",\"s\",X,1,0\n#1,1,2,1,3,210,\"site.sgp\",\"s\"\n07,12,99\n"));
    ASSERT_EQ(link("in.txt"), 0);
    EXPECT_TRUE(output().endsWith(crlf("%1,2,3,2,31,\"4\",\"Till 1\",1,\"\",\"12\",\"\",\"\"\n"
                                       "%1,2,3,14,1,\"2\",\"Tax Sales 2\",1,\"99\",\"\",\"\",\"\"\n")))
        << output().toStdString();

    // Without a known report the first data line names it (Z 01, report source 1), and
    // the contents' source filter then picks the line for source 1.
    st::writeAll(path("in2.txt"), crlf("#1,1,2,1,3,210,\"site.sgp\",\"s\"\nabcZ0108,7\n09,5\n"));
    ASSERT_EQ(link("in2.txt"), 0);
    EXPECT_TRUE(output().endsWith(crlf("%1,2,3,1,2,\"1\",\"Grand total 2\",1,\"7\",\"\",\"\",\"\"\n"
                                       "%1,2,3,1,2,\"1\",\"Grand total 2\",1,\"5\",\"\",\"\",\"\"\n")))
        << output().toStdString();
    // With the header's source 0 the other contents line serves item 09.
    st::writeAll(path("in3.txt"), crlf(kLargeHeader + "\n09,5\n"));
    ASSERT_EQ(link("in3.txt"), 0);
    EXPECT_TRUE(output().endsWith(crlf("%1,2,3,1,1,\"1\",\"Grand total 1\",1,\"5\",\"\",\"\",\"\"\n")));
}

TEST_F(ReportLinkTest, ContentsFollowLetterAndPeriod)
{
    // Item 13: Z and F only, then period 1 only (X 1 is a one-period report), then any.
    const QByteArray z = "#1,1,2,1,3,210,\"site.sgp\",\"s\",Z,2,0";
    st::writeAll(path("in.txt"), crlf(kLargeHeader + "\n13,5\n" + z + "\n13,6,0\n"));
    ASSERT_EQ(link("in.txt"), 0);
    EXPECT_EQ(output(), crlf(kLargeHeader + "\n%1,2,3,1,2,\"1\",\"Grand total 2\",1,\"5\",\"\",\"\",\"\"\n"
                             + z + "\n%1,2,3,1,3,\"1\",\"Training grand total\",3,\"6\",\"\",\"\",\"\"\n"))
        << output().toStdString();
}

TEST_F(ReportLinkTest, RelativeSiteFileFromTheOutputsFolder)
{
    QDir().mkpath(path("elsewhere"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path("elsewhere")));
    st::writeAll(path("in.txt"), crlf(kLargeHeader + "\n01,7\n"));
    const int32_t rc = link("in.txt");
    QDir::setCurrent(before);
    ASSERT_EQ(rc, 0);
    EXPECT_TRUE(output().contains("\"Grand total 1\",1,\"7\""));
}

TEST_F(ReportLinkTest, MissingEdfNamesFromTheTextsAndTellsOnlyWhenAsked)
{
    QFile::remove(path("site/front.edf"));
    st::writeAll(path("in.txt"), crlf(kLargeHeader + "\n02,2,5,6\n"));
    ASSERT_EQ(link("in.txt"), 0);
    EXPECT_TRUE(output().contains("\"Main Group - 2\""));
    EXPECT_TRUE(DS::requests().empty());

    writeSite("[PoSNetwork1-2]\nID=4\nModel=150\nEcrCount=1\n", "[Value_Options]\nNoEdfErr_Display=1\n");
    ASSERT_EQ(link("in.txt"), 0);
    ASSERT_EQ(DS::requests().size(), 1u);
    EXPECT_EQ(DS::requests()[0].text, QStringLiteral("EDF File not found. Default data is used."));
    EXPECT_TRUE(DS::requests()[0].caption.isEmpty());
}

// A report whose writing was cut short ends in a part of a line: a cut PLU code or
// amount would link as an item the report does not hold. The last line without its
// line end is left out and named; the rest links.
TEST_F(ReportLinkTest, AReportsLastLineCutShortIsLeftOutAndNamed)
{
    const QByteArray rep = "#1,1,2,0,3,210,\"" + QFile::encodeName(path("site.sgp")) + "\",\"2026/12/12 10:30\",X,1,3";
    struct Case {
        const char *name, *file;
        QByteArray input, output, cut;  // cut: the line named, empty when none is
    };
    const Case cases[] = {
        {"classic PLU code cut", "in.txt", crlf(kClassicHeader + "\n030042/12345/1500\n") + "0300",
         crlf(kClassicHeader + "\n%1,4,5,91,1,\"0042\",\"Milk\",1,\"123.45\",\"1.500\",\"\",\"PLU Price Level 1\"\n"), "0300"},
        {"large amount cut", "in.txt", crlf(kLargeHeader + "\n01,0001234\n") + "01,00012",
         crlf(kLargeHeader + "\n%1,2,3,1,1,\"1\",\"Grand total 1\",1,\"0001234\",\"\",\"\",\"\"\n"), "01,00012"},
        {"register report file", "till.rep", crlf("FF,x,X01,2026/12/12,10:30\nFF,a,b,c,7\n01,0000500\n") + "01,00",
         crlf(rep + "\n%1,2,3,1,1,\"1\",\"Grand total 1\",1,\"0000500\",\"\",\"\",\"\"\n"), "01,00"},
        {"whole, with the end mark", "in.txt", crlf(kLargeHeader + "\n01,0001234\n") + "\x1a",
         crlf(kLargeHeader + "\n%1,2,3,1,1,\"1\",\"Grand total 1\",1,\"0001234\",\"\",\"\",\"\"\n"), ""},
        // A last header that lacks only its line end still names its register and report.
        {"whole last header without its line end", "in.txt", crlf(kLargeHeader + "\n01,0001234\n") + kLargeHeader,
         crlf(kLargeHeader + "\n%1,2,3,1,1,\"1\",\"Grand total 1\",1,\"0001234\",\"\",\"\",\"\"\n" + kLargeHeader + "\n"), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path("out.txt"));
        DS::clearScript();
        st::writeAll(path(c.file), c.input);
        ASSERT_EQ(link(c.file), 0);
        EXPECT_EQ(output(), c.output) << output().toStdString();
        if (c.cut.isEmpty()) {
            EXPECT_TRUE(DS::requests().empty());
            continue;
        }
        ASSERT_EQ(DS::requests().size(), 1u);
        EXPECT_EQ(DS::requests()[0].icon, QMessageBox::Warning);
        EXPECT_EQ(DS::requests()[0].text, QStringLiteral("The report's last line has no line end (the report was cut short); "
                                                         "it was left out:\n")
                                              + QLatin1String(c.cut));
        EXPECT_FALSE(tempLeft());
    }

    // A last header cut within its fields names no sure register or report: nothing is linked.
    for (const QByteArray &cutHeader : {kLargeHeader.left(kLargeHeader.lastIndexOf(',')), kLargeHeader.left(kLargeHeader.indexOf("\",") + 4)}) {
        SCOPED_TRACE(cutHeader.toStdString());
        DS::clearScript();
        st::writeAll(path("in.txt"), crlf(kLargeHeader + "\n01,0001234\n") + cutHeader);
        EXPECT_EQ(link("in.txt"), 200);
        EXPECT_FALSE(QFileInfo::exists(path("out.txt")));
    }

    // A register report file cut within its two header lines names no sure register.
    st::writeAll(path("till.rep"), crlf("FF,x,X01,2026/12/12,10:30\n") + "FF,a,b,c,");
    EXPECT_EQ(link("till.rep"), 200);
}

// Names of the register's EDF in its own codes: a code the character map marks as
// having no character comes out as "?", never as the map's mark byte.
TEST_F(ReportLinkTest, NamesWithCodesTheMapMarksComeOutAsQuestionMarks)
{
    // Classic map: "=" (61) is a marked code, "!" (33) one without a character.
    st::writeAll(path("site/back.edf"), "9001:R0042\tNM=ilk!\r\n");
    st::writeAll(path("in.txt"), crlf(kClassicHeader + "\n030042/12345/1500\n"));
    ASSERT_EQ(link("in.txt"), 0);
    EXPECT_TRUE(output().contains(",\"0042\",\"M?ilk?\",")) << output().toStdString();
}

TEST_F(ReportLinkTest, DecimalCommaLocaleChangesNothing)
{
    const char *old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    const bool haveComma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr || std::setlocale(LC_ALL, "de_DE") != nullptr;
    st::writeAll(path("in.txt"), crlf(kClassicHeader + "\n010001234\n"));
    const int32_t rc = link("in.txt");
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_EQ(rc, 0);
    EXPECT_TRUE(output().contains("\"12.34\"")) << (haveComma ? "with" : "without") << " a decimal-comma locale";
}

TEST(ReportLists, FieldReadersAndFlagConditions)
{
    using namespace varrow::site::report;
    std::string data = "12345/5//100/-0150";
    EXPECT_EQ(NextAmountField(data, '/'), "123.45");
    EXPECT_EQ(NextQuantityField(data, '/'), "0.005");
    EXPECT_EQ(NextAmountField(data, '/'), "0");
    EXPECT_EQ(NextAmountField(data, '/'), "1.00");
    EXPECT_EQ(NextCountField(data, '/'), "-0150");
    EXPECT_EQ(NextField(data, '/'), "0");
    std::string zeros = "000";
    EXPECT_EQ(NextAmountField(zeros, '/'), "0.00");
    EXPECT_TRUE(TestParaFlagCondition("F3P1xxxxxx0", {"00", "00", "80"}));
    EXPECT_FALSE(TestParaFlagCondition("F3P1xxxxxx0", {"00", "00", "81"}));
    EXPECT_FALSE(TestParaFlagCondition("F3", {"00", "00", "80"}));

    CharMaps maps;
    maps.LoadEcrMap(150, {});
    EXPECT_EQ(maps.EcrTextToPc(std::string("A\x01\x1f", 3), 0), "A??");
}

// Register text to PC text where the text ends inside a character: only pairs that
// lie wholly within the text are read as pairs; a lead byte left alone at the end is
// no character ("?"), whatever the map gives its code. Marked codes are "?" too.
TEST(ReportLists, RegisterTextEndingInHalfACharacter)
{
    using namespace varrow::site::report;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A map that gives every code itself, and a double-byte map of lead 0x81-0x82, trail 0x40-0x41.
    std::string identity;
    for (int c = 32; c < 256; ++c)
        identity += char(c);
    const QString ecm = dir.filePath(QStringLiteral("job.ecm")), kcm = dir.filePath(QStringLiteral("job.kcm"));
    st::writeAll(ecm, QByteArray::fromStdString(identity));
    st::writeAll(kcm, "abcdefgh");
    CharMaps maps;
    maps.LoadEcrMap(150, ecm.toStdString());
    struct Case {
        const char *name;
        std::string text;
        int mode;
        bool kanji;
        std::string pc;
        const char *ranges = "129,130,64,65,4";
    } cases[] = {
        {"double-byte text, lead byte at the end", "AB\xb0", 99, false, "AB?"},
        {"double-byte text, whole pair", "A\xb0\xa1", 99, false, "A\xb0\xa1"},
        {"double-byte text, lone byte below the leads", "A\x9f", 99, false, "A\x9f"},
        {"kanji map, lead byte at the end", "X\x81", 0, true, "X?"},
        {"kanji map, whole pair", "\x82\x41", 0, true, "gh"},
        {"kanji map, pair and the double-width mark cut off", "\x81\x40\x7f", 0, true, "ab\x7f"},
        // Ranges no register gives: a pair the table does not reach.
        {"kanji map of ranges beyond an int's products", "\x81\x40", 0, true, "??", "9,13077130,64,2147483647,4"},
        {"kanji map of ranges far below a byte", "\x81\x40", 0, true, "??", "-2147483648,255,-2147483647,255,4"},
    };
    for (const Case &c : cases) {
        if (c.kanji)
            maps.LoadKanjiMap(kcm.toStdString(), c.ranges, dir.path().toStdString());
        else
            maps.LoadKanjiMap(std::string(), "0,0,0,0,0", std::string());
        EXPECT_EQ(maps.EcrTextToPc(c.text, c.mode), c.pc) << c.name;
    }
    // The built-in map of each series: marked codes and codes without a character.
    maps.LoadKanjiMap(std::string(), "0,0,0,0,0", std::string());
    maps.LoadEcrMap(150, {});
    EXPECT_EQ(maps.EcrTextToPc("A=!\xa0", 0), "A???");
    maps.LoadEcrMap(210, {});
    EXPECT_EQ(maps.EcrTextToPc("A`\x84", 0), "A??");
    // A damaged map beside the job (all zero bytes, cut short) is not laid
    // over the built-in one: the names still read.
    for (const std::string &damaged : {std::string(225, '\0'), identity.substr(0, 100)}) {
        st::writeAll(ecm, QByteArray::fromStdString(damaged));
        maps.LoadEcrMap(150, ecm.toStdString());
        EXPECT_EQ(maps.EcrTextToPc("PLU 1", 0), "PLU 1") << damaged.size();
    }
}

} // namespace

namespace {

using namespace varrow::site::report;

TEST(ReportNames, ListsZonesAndFallbacks)
{
    ASSERT_TRUE(testing_support::HostApplication());
    NameLists names;
    names.ZoneStarts = {"0000", "0600", "1200", "1800"};
    names.PluCodes = {"000123"};
    names.PluNames = {"Apple"};
    names.pluIndex = {{"000123", 0}};
    names.PluRateRefs = {"0", "1"};
    names.RateNames = {"8.000 Food"};
    ModelPara para;
    para.names[{1301, 1}] = ParaName{0, ""};
    NameContext ctx;
    ctx.names = &names;
    ctx.para = &para;
    struct Case {
        int type;
        const char *number;
        const char *name;
    };
    const Case cases[] = {
        {1102, "4", "18:00 - 23:59"},      {1102, "1", "00:00 - 05:59"},  {229, "1", "Adjustment 1"},
        {229, "3", "Adjustment 3"},        {229, "4", ""},                {7010, "1", ""},
        {7010, "2", "8.000 Food"},         {9101, "000123", "Apple"},     {9101, "123", "PLU Code 123"},
        {2002, "0123", "PLU 0123"},        {1301, "1", "Main Group - 1"}, {5000, "x", "Clerk 1"},
        {101, "1", "Grand total 1"},       {9999, "1", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetReportItemName(ctx, c.type, c.number), c.name) << c.type << " " << c.number;

    names.ZoneStarts = {"2400", "0600"};
    EXPECT_EQ(GetReportItemName(ctx, 1102, "1"), "00:00 - 00:59") << "the next entry is the zone itself, no time";
    names.ZoneStarts = {"0600", "2400"};
    EXPECT_EQ(GetReportItemName(ctx, 1102, "2"), "00:00 - 05:59");
    names.ZoneStarts = {"0600", "99"};
    EXPECT_EQ(GetReportItemName(ctx, 1102, "1"), "06:00 - 06:59");
    // Two times per entry (code 2 between them): the first unless the flag condition says the second.
    names.ZoneStarts = {std::string("0600\x02" "0700"), std::string("1200\x02" "1300")};
    EXPECT_EQ(GetReportItemName(ctx, 2101, "1"), "06:00 - 12:00");
    ctx.zoneSecondTime = true;
    EXPECT_EQ(GetReportItemName(ctx, 2101, "2"), "13:00 - 07:00");
    EXPECT_EQ(GetReportItemName(ctx, 2101, "3"), "02:00 - 02:59");
}

} // namespace
