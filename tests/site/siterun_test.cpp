// The site run through the library's exports, with networks that need no register:
// the type-3 (network) link, letters that send nothing, and serial ports that cannot
// be opened.
#include "comm/hostwindow.h"
#include "tests/common/uiapp.h"
#include "comm/jobs/comsteps.h"
#include "comm/link/comdiag.h"
#include "comm/link/linkwindow.h"
#include "comm/services.h"
#include "comm/site/siterunner.h"
#include "comm/site/sitetree.h"
#include "comm/site/sitewidgets.h"
#include "donesite.h"
#include "simulator.h"
#include "sitefixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <limits>

#include <sys/stat.h>
#include <time.h>

using namespace varrow::site;
using st::crlf;

namespace {

class SiteRunTest : public st::SiteFileTest {
protected:
    void SetUp() override
    {
        st::SiteFileTest::SetUp();
        ASSERT_TRUE(testing_support::HostApplication());
        ASSERT_TRUE(lib.isValid());
        varrow::setLibraryFolder(lib.path());
        saved = varrow::jobs::jobTimings();
        varrow::jobs::jobTimings().siteJobPause = 0;
        varrow::jobs::jobTimings().siteDatePause = 0;
        qputenv("VARROW_SERIAL_DEVICES", "Com1=/nonexistent/tty1;Com2=/nonexistent/tty2");
    }
    void TearDown() override
    {
        EXPECT_EQ(QDir(lib.path()).entryList(QDir::Files), QStringList()) << "no temporary file is left";
        varrow::setLibraryFolder(QString());
        varrow::jobs::jobTimings() = saved;
        qunsetenv("VARROW_SERIAL_DEVICES");
    }

    QTemporaryDir lib;
    varrow::jobs::JobTimings saved;
};

// One network of classic registers of the given link type.
QByteArray network(int site, int net, int connectType, const QList<QByteArray> &ecrs, int model = 150)
{
    QByteArray out = st::savedNetwork(site, net, site, net, model, ecrs);
    out.replace("ConnectType=0", "ConnectType=" + QByteArray::number(connectType));
    if (connectType == 3)
        out.replace("FTP=\n", "FTP=1\n");
    return out;
}

QByteArray withoutJobs(int id) { return st::savedEcr(id, false, {}); }

TEST_F(SiteRunTest, ASiteWithoutJobLinesRunsNothingAndKeepsItsFile)
{
    const QByteArray original = crlf("[SiteGroup]\nSiteCount=1\n\n" + st::savedSite(1, 1, 1)
                                     + network(1, 1, 0, {withoutJobs(11), withoutJobs(12)}));
    site(original);
    // A port that opened would make the result 1 (the device does not exist).
    EXPECT_EQ(Site_Communication(native("site.sgp"), 0), VARROW_OK);
    EXPECT_EQ(siteBytes(), original);
    EXPECT_EQ(backupBytes(), original);
}

TEST_F(SiteRunTest, LettersThatSendNothingEndDoneOnANetworkLink)
{
    const QList<QByteArray> jobs = {"C,0,\"\",\"\",-1,\"Clear\",0,0", "K,3,\"\",\"\",5,\"Other\",0,0",
                                    "C,0,\"\",\"\",0,\"Was done\",0,0"};
    const QByteArray original = crlf("[SiteGroup]\nSiteCount=1\n\n" + st::savedSite(1, 1, 1)
                                     + network(1, 1, 3, {st::savedEcr(11, false, jobs), st::savedEcr(12, false, jobs)}));
    site(original);
    EXPECT_EQ(Site_Communication(native("site.sgp"), 0), VARROW_OK);
    QByteArray expected = original;
    expected.replace("\"\",-1,\"Clear\"", "\"\",0,\"Clear\"");
    expected.replace("\"\",5,\"Other\"", "\"\",0,\"Other\"");
    EXPECT_EQ(siteBytes().toStdString(), expected.toStdString());
}

TEST_F(SiteRunTest, ANetworkWhosePortFailsKeepsItsJobsAndTheNextNetworkRuns)
{
    const QByteArray job = "C,0,\"\",\"\",-1,\"Clear\",0,0";
    const QByteArray second = network(1, 2, 3, {st::savedEcr(21, false, {job})});
    const QByteArray original
        = crlf("[SiteGroup]\nSiteCount=1\n\n" + st::savedSite(1, 1, 2)
               + network(1, 1, 0, {st::savedEcr(11, false, {job}), st::savedEcr(12, false, {"T,0,\"\",\"\",4,\"Date\",0,0"})})
               + second);
    site(original);
    EXPECT_EQ(Site_Communication(native("site.sgp"), 0), VARROW_PORT_OPEN);
    QByteArray expected = original;
    const int net1 = expected.indexOf("[PoSNetwork1-1]");
    expected.replace(expected.indexOf("ErrorStatus=0", net1), 13, "ErrorStatus=1");
    const int ecr21 = expected.indexOf("[ECR1-2-1]");
    expected.replace(expected.indexOf("-1,\"Clear\"", ecr21), 10, "0,\"Clear\"");
    EXPECT_EQ(siteBytes().toStdString(), expected.toStdString());
}

// Each item of a run window's tree as "caption [image]", indented by its depth.
QByteArray runTreeText(const QTreeWidgetItem *item, int depth = 0)
{
    int image = -1;
    for (int i = 0; i < SiteImageCount; ++i)
        if (siteImage(i).cacheKey() == item->icon(0).cacheKey())
            image = i;
    QByteArray out = QByteArray(depth, ' ') + item->text(0).toUtf8() + " [" + QByteArray::number(image) + "]\n";
    for (int i = 0; i < item->childCount(); ++i)
        out += runTreeText(item->child(i), depth + 1);
    return out;
}

// Both trees of the run window as it closes.
class RunWindowTrees : public QObject {
public:
    QByteArray network, location;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *window = qobject_cast<varrow::link::LinkWindow *>(watched); window && event->type() == QEvent::Hide) {
            network = window->NetTree->topLevelItemCount() ? runTreeText(window->NetTree->topLevelItem(0)) : "";
            location = window->LocTree->topLevelItemCount() ? runTreeText(window->LocTree->topLevelItem(0)) : "";
        }
        return false;
    }
};

TEST_F(SiteRunTest, TheRunWindowShowsEveryJobWithItsCaptionAndOutcomeInBothViews)
{
    const QByteArray original = crlf(
        "[SiteGroup]\nSiteCount=1\n\n" + st::savedSite(1, 1, 2)
        + network(1, 1, 0, {st::savedEcr(11, false, {"C,0,\"\",\"\",-1,\"Clear\",0,0"}),
                            st::savedEcr(12, false, {"T,0,\"\",\"\",4,\"Date\",0,0"})})
        + network(1, 2, 3, {st::savedEcr(21, false, {"C,0,\"\",\"\",-1,\"Clear \"\"all\"\"\",0,0", "C,0,\"\",\"\",0,\"Was done\",0,0"})}));
    site(original);
    RunWindowTrees trees;
    qApp->installEventFilter(&trees);
    EXPECT_EQ(Site_Communication(native("site.sgp"), 0), VARROW_PORT_OPEN);
    qApp->removeEventFilter(&trees);
    // The port of the first network does not open: its jobs fail; the second network's run.
    EXPECT_EQ(trees.network.toStdString(), "Site1 [4]\n"
                                           " Net1 [9]\n"
                                           "  ECR11 [20]\n"
                                           "   Clear [24]\n"
                                           "  ECR12 [20]\n"
                                           "   Date [24]\n"
                                           " Net2 [8]\n"
                                           "  ECR21 [19]\n"
                                           "   Clear \"all\" [23]\n"
                                           "   Was done [23]\n");
    EXPECT_EQ(trees.location.toStdString(), "Site1 [4]\n"
                                            " Shop [14]\n"
                                            "  ECR11 [20]\n"
                                            "   Clear [24]\n"
                                            "  ECR12 [20]\n"
                                            "   Date [24]\n"
                                            "  ECR21 [19]\n"
                                            "   Clear \"all\" [23]\n"
                                            "   Was done [23]\n");
}

// A job changes its own images and its ancestors' and the file only when its line
// does: a queue four times as long costs about four times as much, not sixteen.
TEST_F(SiteRunTest, AQueueOfDoneJobsCostsTheSameForEveryJob)
{
    // The processor time the run's own thread spent (the window's painting helpers
    // and a busy machine's other work left out), the quickest of five runs of each
    // queue taken in turn so that both queues meet the same moments of the machine.
    const auto processorNs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    const QByteArray smallSite = st::doneJobsSite(500), largeSite = st::doneJobsSite(2000);
    const auto once = [&](const QByteArray &original, qint64 &best) {
        site(original);
        const qint64 start = processorNs();
        EXPECT_EQ(Site_Communication(native("site.sgp"), 0), VARROW_OK);
        best = std::min(best, processorNs() - start);
        // Every job was done already: the file is as it was.
        EXPECT_EQ(siteBytes(), original);
    };
    qint64 small = std::numeric_limits<qint64>::max(), large = small;
    for (int round = 0; round < 5; ++round) {
        once(smallSite, small);
        once(largeSite, large);
    }
    // About four times as long, seldom five on a busy machine; a cost growing with the
    // queue's length squared would take sixteen times as long.
    EXPECT_LT(large, 8 * small) << "500 jobs: " << small / 1000000 << " ms, 2,000 jobs: " << large / 1000000 << " ms";
}

TEST_F(SiteRunTest, DateAndTimeQueuesTheDateJobAndRunsIt)
{
    const QByteArray original = crlf("[SiteGroup]\nSiteCount=1\n\n" + st::savedSite(1, 1, 1)
                                     + network(1, 1, 1, {st::savedEcr(11, true, {}), st::savedEcr(12, false, {})}));
    site(original);
    EXPECT_EQ(Site_SetDateTime(native("site.sgp"), 0), VARROW_PORT_OPEN);
    QByteArray expected = original;
    expected.replace("ErrorStatus=0", "ErrorStatus=1");
    const int at = expected.indexOf("ComJobCount=0", expected.indexOf("[ECR1-1-1]"));
    expected.replace(at, 13, "ComJobCount=1\r\nComJob1=T,0,\"\",\"\",-1,\"Date && Time Set\",0,0");
    EXPECT_EQ(siteBytes().toStdString(), expected.toStdString());
    EXPECT_EQ(Site_SetDateTime(native("missing.sgp"), 0), VARROW_FILE_MISSING);
}

TEST_F(SiteRunTest, AJobFileGetsItsStatusesAndTheSiteFileComesBack)
{
    const QByteArray original
        = crlf("[SiteGroup]\nSiteCount=1\n\n" + st::savedSite(1, 1, 1)
               + network(1, 1, 3, {st::savedEcr(11, false, {"T,0,\"\",\"\",-1,\"Queued before\",0,0"}), withoutJobs(12)}));
    const QByteArray jobs = "1,1,11,C,0,\"\",\"\",-1,\"Clear it\",0,0\r\n"
                            " 1 , 1 , 12 , K,2,\"a b\",\"\",-1,\"Other \"\"one\"\"\",0,0\r\n"
                            "1,1,99,C,0,\"\",\"\",-1,\"No such register\",0,0\r\n"
                            "short,line\r\n";
    const QByteArray expectedJobs = "1,1,11,C,0,\"\",\"\",0,\"Clear it\",0,0\r\n"
                                    "1,1,12,K,2,\"a b\",\"\",0,\"Other \"\"one\"\"\",0,0\r\n"
                                    "1,1,99,C,0,\"\",\"\",-1,\"No such register\",0,0\r\n"
                                    "short,line\r\n";
    struct Case {
        const char *name;
        bool withBackup;
    };
    for (const Case c : {Case{"without a backup", false}, Case{"with a backup", true}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(path("site.~sg"));
        site(original);
        if (c.withBackup)
            st::writeAll(path("site.~sg"), "older\r\n");
        st::writeAll(path("jobs.txt"), jobs);
        EXPECT_EQ(Site_Communication_JobFile(native("site.sgp"), native("jobs.txt"), 0), VARROW_OK);
        EXPECT_EQ(st::readAll(path("jobs.txt")), expectedJobs);
        EXPECT_EQ(siteBytes(), original);
        EXPECT_EQ(hasBackup(), c.withBackup);
        if (c.withBackup) {
            EXPECT_EQ(backupBytes(), "older\r\n");
        }
    }
    EXPECT_EQ(Site_Communication_JobFile(native("site.sgp"), native("none.txt"), 0), VARROW_FILE_MISSING);
}

// Another program making its work files in the library's folder while a site run goes:
// each time the run lets events through, it takes every name the run had a file under
// and has freed since, as an orvik or a second host of the library may. The run removes
// each of its send files once, when its part has gone, and never a name it freed
// before: every file the other program made is there when the run has ended.
class OtherProgramsFiles : public QObject {
public:
    explicit OtherProgramsFiles(const QString &folder) : folder_(folder)
    {
        connect(&tick_, &QTimer::timeout, this, [this] {
            const QStringList now = QDir(folder_).entryList({QStringLiteral("~zelm*.tmp")}, QDir::Files);
            for (const QString &name : std::as_const(runs_)) {
                if (now.contains(name) || QFileInfo::exists(folder_ + QLatin1Char('/') + QString(name).replace(QStringLiteral(".tmp"), QStringLiteral("d.tmp"))))
                    continue;
                QFile f(folder_ + QLatin1Char('/') + name);
                if (f.open(QIODevice::NewOnly | QIODevice::WriteOnly)) {
                    f.write("another program's\r\n");
                    made << f.fileName();
                }
            }
            for (const QString &name : now)
                if (!made.contains(folder_ + QLatin1Char('/') + name))
                    runs_.insert(name);
        });
        tick_.start(2);
    }
    QStringList made;

private:
    QString folder_;
    QSet<QString> runs_;
    QTimer tick_;
};

TEST_F(SiteRunTest, TheRunLeavesAloneTheFilesAnotherProgramMakesUnderNamesItFreed)
{
    // The model files the conversion reads, as installed.
    ASSERT_TRUE(QFile::link(QStringLiteral(ORVIK_BIN_DIR "/para"), lib.path() + QStringLiteral("/para")));
    st::writeAll(path("job.edf"), "0406:1/ECR11\r\n0406:2/SECOND\r\n\x1A" "0150");
    const QByteArray send = "P,0,\"\",\"" + native("job.edf") + "\",-1,\"Preset\",0,0";
    QByteArray second = st::savedEcr(12, false, {send});
    second.replace("ID1=A", "ID1=B");
    site(crlf("[SiteGroup]\nSiteCount=1\n\n" + st::savedSite(1, 1, 1)
              + network(1, 1, 0, {st::savedEcr(11, false, {send, send}), second})));
    linktest::SimRegister sim({QStringLiteral("--family"), QStringLiteral("morv"), QStringLiteral("--ids"), QStringLiteral("AB")});
    ASSERT_TRUE(sim.started());
    qputenv("VARROW_SERIAL_DEVICES", "Com1=" + QFile::encodeName(sim.ptyPath()));
    QStringList made;
    {
        OtherProgramsFiles other(lib.path());
        EXPECT_EQ(Site_Communication(native("site.sgp"), 0), VARROW_OK);
        made = other.made;
    }
    EXPECT_EQ(siteBytes().count(",0,\"Preset\""), 3) << siteBytes().constData();
    EXPECT_FALSE(made.isEmpty()) << "the run freed no name while it went";
    QStringList gone;
    for (const QString &file : made) {
        if (!QFile::exists(file))
            gone << QFileInfo(file).fileName();
        QFile::remove(file);
    }
    EXPECT_EQ(gone.join(QStringLiteral(", ")).toStdString(), "") << "removed by the run";
}

TEST(SiteRunParts, JobItemCountCountsLinesWhoseFileFieldIsNoLinkNumber)
{
    struct Case {
        const char *file;
        int counted;
    };
    const Case cases[] = {{"1", 0}, {"6", 0}, {"12", 0}, {"0", 1}, {"5", 1}, {"13", 1}, {"x.dat", 1}, {"", 1}};
    for (const Case &c : cases) {
        SiteNode net;
        net.kind = NodeKind::Network;
        SiteNode *ecr = net.addChild(NodeKind::Register, "r", 0, 0);
        ecr->ecr = std::make_shared<TECRData>();
        ecr->ecr->Jobs = {QByteArray("S,0,\"\",\"") + c.file + "\",-1,\"\",0,0"};
        EXPECT_EQ(TComIfSite::JobItemCount(net), c.counted) << c.file;
    }
}

TEST(SiteRunParts, ReportHeaderNamesTheSiteFileRelativeOrWhole)
{
    const QByteArray one = ReportHeaderLine(3, 12, 2, 7, 150, "/data/sites/a.sgp", "/data/reports/x.txt", 1, 'X', 5, 0);
    EXPECT_TRUE(one.startsWith("#1,3,12,2,7,150,\"../sites/a.sgp\",\"")) << one.constData();
    EXPECT_TRUE(one.endsWith("\",X,5,0")) << one.constData();
    const QByteArray two = ReportHeaderLine(3, 12, 2, 7, 150, "/data/sites/a.sgp", "/data/reports/x.txt", 2, 'Z', 0, 2);
    EXPECT_TRUE(two.startsWith("#1,3,12,2,7,150,\"/data/sites/a.sgp\",\"")) << two.constData();
    EXPECT_TRUE(two.endsWith("\",Z,0,2")) << two.constData();
}

} // namespace
