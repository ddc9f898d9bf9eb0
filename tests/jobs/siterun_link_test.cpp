// The site run against the simulated register: a classic network on the serial link
// and networks behind a network adapter.
#include "app/core/merge.h"
#include "app/core/siteedf.h"
#include "app/core/sitesend.h"
#include "comm/jobs/comsteps.h"
#include "comm/link/comdiag.h"
#include "comm/link/linkwindow.h"
#include "comm/site/siteedit.h"
#include "common/ui/errorbox.h"
#include "jobsfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTimer>

using namespace regjobs;

namespace {

class SiteRunLink : public RegisterJobTest {
protected:
    void SetUp() override
    {
        RegisterJobTest::SetUp();
        varrow::jobs::JobTimings &t = varrow::jobs::jobTimings();
        t.siteJobPause = 0;
        t.siteDatePause = 0;
        t.flashLinePause = 0;
        savedAdapter = varrow::link::adapterTimings();
        varrow::link::adapterTimings() = {200, 5, 20, 0};
    }
    void TearDown() override
    {
        varrow::link::adapterTimings() = savedAdapter;
        RegisterJobTest::TearDown();
    }

    // A site of one network of model 150 on port Com1 whose registers hold these jobs.
    QByteArray siteText(int connectType, int masterID, const QList<QList<QByteArray>> &ecrJobs, int model = 150) const
    {
        QByteArray out = "[SiteGroup]\r\nSiteCount=1\r\n\r\n[Site1]\r\nID=1\r\nName=Site1\r\nPoSNetworkCount=1\r\n"
                         "LocationCount=1\r\nLocation1=1,\"Shop\"\r\n\r\n[PoSNetwork1-1]\r\nID=4\r\nName=Net\r\nEcrCount="
            + QByteArray::number(ecrJobs.size()) + "\r\nModel=" + QByteArray::number(model) + "\r\nConnectType=" + QByteArray::number(connectType)
            + "\r\nMasterID=" + QByteArray::number(masterID)
            + "\r\nUseModem=0\r\nTelNo=\r\nInitModem=AT\r\nSetupModem=AT\r\nPORT=Com1\r\nBaudRate=br38400\r\n"
              "DataLen=da8\r\nParity=paNone\r\nStop=sb10\r\nSeparator=$2C\r\nFTP=\r\nBranch=1\r\nPCServe=0\r\n"
              "HOST=0.0.0.0\r\nUserName=\r\nPassword=\r\nErrorStatus=0\r\n\r\n";
        for (int k = 0; k < ecrJobs.size(); ++k) {
            out += "[ECR1-1-" + QByteArray::number(k + 1) + "]\r\nID=" + QByteArray::number(11 + k) + "\r\nName=ECR"
                + QByteArray::number(k + 1)
                + "\r\nLocationID=1\r\nIRCID=1\r\nID1=A\r\nID2=\r\nRetryCnt=3\r\nChecked=0\r\nIPAddress=0.0.0.0\r\n"
                  "PortNo=21\r\nDefPortNo=1\r\nPASVMode=0\r\n";
            for (int n = 0; n < ecrJobs[k].size(); ++n)
                out += "ComJob" + QByteArray::number(n + 1) + "=" + ecrJobs[k][n] + "\r\n";
            out += "ComJobCount=" + QByteArray::number(ecrJobs[k].size()) + "\r\n\r\n";
        }
        return out;
    }

    varrow::link::AdapterTimings savedAdapter;
};

TEST_F(SiteRunLink, AdapterRefusalsAreTheNetworksErrorAndTheJobsWait)
{
    struct Case {
        const char *answer;
        int masterID;
        int32_t result;
    };
    const Case cases[] = {
        {"busy", 62, 11}, {"refused", 62, 12}, {"dle0", 62, 12}, {"silent", 62, 10}, {"ready", 61, 10},
    };
    const QByteArray job = "T,0,\"\",\"\",-1,\"Date\",0,0";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        startRegister({"--family", "morv", "--adapter", "62", "--adapter-answer", c.answer});
        const QByteArray original = siteText(2, c.masterID, {{job}, {job}});
        writeAll(path("site.sgp"), original);
        EXPECT_EQ(Site_Communication(arg("site.sgp"), 0), c.result);
        QByteArray expected = original;
        expected.replace("ErrorStatus=0", "ErrorStatus=" + QByteArray::number(c.result));
        EXPECT_EQ(readAll(path("site.sgp")), expected);
        const QByteArray check = QByteArray(1, 0x04) + QByteArray::number(c.masterID) + QByteArray(1, 0x05);
        EXPECT_TRUE(sim->received().contains(check));
        EXPECT_FALSE(tempFilesLeft());
    }
}

// A run of 40 registers in the run window at its opening size: as each
// register's job runs, its row is the current one of both trees, and inside
// the viewport of the tree that shows; register 30 is seen so.
TEST_F(SiteRunLink, TheRegisterOnTheLineIsTheCurrentRowOfBothTreesAndInView)
{
    startRegister({"--family", "morv", "--adapter", "62"});
    const QByteArray job = "T,0,\"\",\"\",-1,\"Date\",0,0";
    QList<QList<QByteArray>> jobs;
    for (int k = 0; k < 40; ++k)
        jobs << QList<QByteArray>{job};
    writeAll(path("site.sgp"), siteText(2, 62, jobs));
    QSet<QString> inView;
    QStringList faults;
    // Looked at each time the run lets events through: a register's job may
    // take less than a millisecond where the disk is fast (or the folder in
    // memory), and a watch on a clock then misses registers.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *net = w->isVisible() ? w->findChild<QTreeWidget *>(QStringLiteral("NetTree")) : nullptr;
            auto *loc = net ? w->findChild<QTreeWidget *>(QStringLiteral("LocTree")) : nullptr;
            if (!net || !loc || !net->currentItem())
                continue;
            // The job's row, under its register's.
            const auto registerOf = [](QTreeWidgetItem *row) {
                return row && row->parent() && row->childCount() == 0 ? row->parent()->text(0) : QString();
            };
            const QString name = registerOf(net->currentItem());
            if (name.isEmpty() || registerOf(loc->currentItem()) != name) {
                faults << QStringLiteral("%1 current in the network tree, %2 in the location tree")
                              .arg(name, registerOf(loc->currentItem()));
                continue;
            }
            QTreeWidget *shown = net->isVisible() ? net : loc;
            if (shown->viewport()->rect().contains(shown->visualItemRect(shown->currentItem())))
                inView.insert(name);
            else
                faults << name + QStringLiteral(" out of view");
        }
    });
    watch.start();
    EXPECT_EQ(Site_Communication(arg("site.sgp"), 0), VARROW_OK);
    watch.stop();
    EXPECT_TRUE(inView.contains(QStringLiteral("ECR30"))) << inView.size();
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SiteRunLink, AReadyAdapterLetsTheDateJobsEndDone)
{
    // The error an earlier run recorded (a busy modem, a busy adapter) goes once the link is made.
    for (const QByteArray &before : {QByteArray("0"), QByteArray("6"), QByteArray("11")}) {
        SCOPED_TRACE(before.constData());
        startRegister({"--family", "morv", "--adapter", "62"});
        const QByteArray job = "T,0,\"\",\"\",-1,\"Date\",0,0";
        QByteArray original = siteText(2, 62, {{job}, {job}});
        original.replace("ErrorStatus=0", "ErrorStatus=" + before);
        writeAll(path("site.sgp"), original);
        EXPECT_EQ(Site_Communication(arg("site.sgp"), 0), VARROW_OK);
        QByteArray expected = original;
        expected.replace("-1,\"Date\"", "0,\"Date\"");
        expected.replace("ErrorStatus=" + before, "ErrorStatus=0");
        EXPECT_EQ(readAll(path("site.sgp")), expected);
        EXPECT_FALSE(tempFilesLeft());
    }
}

TEST_F(SiteRunLink, AClassicNetworkRunsDateAndAppendedReportsWithTheirHeader)
{
    startRegister({"--family", "morv", "--frame-size", "60"});
    const QByteArray report = "LINE 1,TOTAL,125\r\nLINE 2,TOTAL,250\r\n";
    sim->putStoreFile("report_X01.txt", report);
    writeAll(path("rep.txt"), "before\r\n");
    const QByteArray reportJob = "X,1,\"\",\"" + arg("rep.txt") + "\",-1,\"Report\",1,2";
    const QByteArray original = siteText(0, 62, {{"T,0,\"\",\"\",-1,\"Date\",0,0", reportJob}, {reportJob}});
    writeAll(path("site.sgp"), original);
    EXPECT_EQ(Site_Communication(arg("site.sgp"), 0), VARROW_OK);
    QByteArray expected = original;
    expected.replace("-1,\"Date\"", "0,\"Date\"");
    expected.replace("-1,\"Report\"", "0,\"Report\"");
    EXPECT_EQ(readAll(path("site.sgp")), expected);
    EXPECT_FALSE(sim->storeFile("clock.txt").isEmpty());

    const QList<QByteArray> lines = readAll(path("rep.txt")).split('\n');
    ASSERT_EQ(lines.size(), 8) << readAll(path("rep.txt")).constData();
    EXPECT_EQ(lines[0], "before\r");
    for (int n : {1, 4}) {
        const QByteArray ecr = n == 1 ? "11" : "12";
        EXPECT_TRUE(lines[n].startsWith("#1,1,4,1," + ecr + ",150,\"" + arg("site.sgp") + "\",\"")) << lines[n].constData();
        EXPECT_TRUE(lines[n].endsWith("\",X,1,0\r")) << lines[n].constData();
        EXPECT_EQ(lines[n + 1] + '\n' + lines[n + 2] + '\n', report);
    }
    EXPECT_FALSE(tempFilesLeft());
}

TEST_F(SiteRunLink, AnEdfSendBecomesItsSendFilesAndAbortStopsTheWalk)
{
    // The classic sample's setting records (its tagged records do not convert).
    const QByteArray data = readAll(QFile::decodeName(initData(101)));
    const int end = int(data.indexOf('\x1a'));
    QByteArray edf;
    for (const QByteArray &line : data.left(end).split('\n'))
        if (line.size() > 4 && line.left(4).toInt() < 6500)
            edf += line.trimmed() + "\r\n";
    writeAll(path("classic.edf"), edf + data.mid(end));

    startRegister({"--family", "morv"});
    ASSERT_EQ(ecr_Put_Preset(1, 101, arg("classic.edf"), settings(), 0), VARROW_OK);
    const QByteArray sent = sim->storeFile("received.txt");
    ASSERT_FALSE(sent.isEmpty());
    QFile::remove(sim->storeDir() + "/received.txt");

    const QByteArray original = siteText(0, 62, {{"V,0,\"\",\"" + arg("classic.edf") + "\",-1,\"Send\",0,0"}}, 101);
    writeAll(path("site.sgp"), original);
    EXPECT_EQ(Site_Communication(arg("site.sgp"), 0), VARROW_OK);
    QByteArray expected = original;
    expected.replace("-1,\"Send\"", "0,\"Send\"");
    EXPECT_EQ(readAll(path("site.sgp")), expected);
    EXPECT_EQ(sim->storeFile("received.txt"), sent);
    EXPECT_FALSE(tempFilesLeft());

    // Abort during the first job: its line records 2, the jobs after it keep theirs.
    startRegister({"--family", "morv", "--fault", "silence@*"});
    const QByteArray date = "T,0,\"\",\"\",-1,\"Date\",0,0";
    const QByteArray aborted = siteText(0, 62, {{"X,1,\"\",\"" + arg("x.rep") + "\",-1,\"Report\",0,0", date}, {date}});
    writeAll(path("site.sgp"), aborted);
    QTimer clicker;
    clicker.setInterval(50);
    QObject::connect(&clicker, &QTimer::timeout, [&clicker] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<varrow::link::LinkWindow *>(w); window && window->isVisible()) {
                clicker.stop();
                QTimer::singleShot(200, window->AbtBtn, &QPushButton::click);
            }
    });
    clicker.start();
    EXPECT_EQ(Site_Communication(arg("site.sgp"), 0), VARROW_ABORT);
    expected = aborted;
    expected.replace("-1,\"Report\"", "2,\"Report\"");
    EXPECT_EQ(readAll(path("site.sgp")), expected);
    EXPECT_FALSE(QFile::exists(path("x.rep")));
    EXPECT_FALSE(tempFilesLeft());
}

TEST_F(SiteRunLink, TheRunsResultIsItsFirstFailedJobThoughLaterJobsSucceed)
{
    const QByteArray send = "S,91,\"\",\"" + arg("gone.snd") + "\",-1,\"Send\",0,0";
    const QByteArray date = "T,0,\"\",\"\",-1,\"Date\",0,0";
    struct Case {
        const char *name;
        QList<QList<QByteArray>> jobs;
    };
    const Case cases[] = {
        {"the failed job first, then one that succeeds", {{send, date}}},
        {"the failed job last", {{date, send}}},
        {"the failed register first, then one whose job succeeds", {{send}, {date}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startRegister({"--family", "morv"});
        const QByteArray original = siteText(0, 62, c.jobs);
        QByteArray expected = original;
        expected.replace("-1,\"Send\"", "32,\"Send\"");
        expected.replace("-1,\"Date\"", "0,\"Date\"");
        writeAll(path("site.sgp"), original);
        EXPECT_EQ(Site_Communication(arg("site.sgp"), 0), VARROW_SEND_FILE_MISSING);
        EXPECT_EQ(readAll(path("site.sgp")), expected);

        // The same jobs from a job file: the result and the lines' statuses.
        writeAll(path("site.sgp"), siteText(0, 62, QList<QList<QByteArray>>(c.jobs.size())));
        QByteArray lines, expectedLines;
        for (int k = 0; k < c.jobs.size(); ++k)
            for (const QByteArray &job : c.jobs[k])
                lines += "1,4," + QByteArray::number(11 + k) + "," + job + "\r\n";
        expectedLines = lines;
        expectedLines.replace("-1,\"Send\"", "32,\"Send\"");
        expectedLines.replace("-1,\"Date\"", "0,\"Date\"");
        writeAll(path("jobs.txt"), lines);
        EXPECT_EQ(Site_Communication_JobFile(arg("site.sgp"), arg("jobs.txt"), 0), VARROW_SEND_FILE_MISSING);
        EXPECT_EQ(readAll(path("jobs.txt")), expectedLines);
        EXPECT_FALSE(tempFilesLeft());
    }
}

TEST_F(SiteRunLink, ALineWhoseDeviceGoesAwayEndsTheJobAtOnceAndTheNetworksOtherJobsWait)
{
    // The register hangs up (its end of the line closes) in its first answer.
    startRegister({"--family", "morv", "--fault", "hangup@1"});
    const QByteArray report = "X,1,\"\",\"" + arg("rep.txt") + "\",-1,\"Report\",0,0";
    const QByteArray date = "T,0,\"\",\"\",-1,\"Date\",0,0";
    const QByteArray original = siteText(0, 62, {{report, date}, {date}});
    writeAll(path("site.sgp"), original);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Site_Communication(arg("site.sgp"), 0), VARROW_PORT_OPEN);
    // No time-out is waited out: one receive time-out is 2 s here.
    EXPECT_LT(clock.elapsed(), 1500);
    QByteArray expected = original;
    expected.replace("-1,\"Report\"", "1,\"Report\"");
    expected.replace("ErrorStatus=0", "ErrorStatus=1");
    EXPECT_EQ(readAll(path("site.sgp")), expected);
    EXPECT_TRUE(sim->log().join('\n').contains(QStringLiteral("hang up")));
    EXPECT_FALSE(tempFilesLeft());
    // What the error box of the caller shows under the text of 1.
    EXPECT_EQ(common::ui::TakePortFault(), QStringLiteral("Com1 (%1): the device went away").arg(sim->ptyPath()));
}

TEST_F(SiteRunLink, TheSendFilesOfANetworkThatCannotBeReachedGo)
{
    const QByteArray data = readAll(QFile::decodeName(initData(101)));
    const int end = int(data.indexOf('\x1a'));
    QByteArray edf;
    for (const QByteArray &line : data.left(end).split('\n'))
        if (line.size() > 4 && line.left(4).toInt() < 6500)
            edf += line.trimmed() + "\r\n";
    writeAll(path("classic.edf"), edf + data.mid(end));

    // The network's port leads to no device: the V line's send files were made before
    // the walk and never sent.
    qputenv("VARROW_SERIAL_DEVICES", "Com1=/nonexistent/tty1");
    const QByteArray original = siteText(0, 62, {{"V,0,\"\",\"" + arg("classic.edf") + "\",-1,\"Send\",0,0"}}, 101);
    writeAll(path("site.sgp"), original);
    EXPECT_EQ(Site_Communication(arg("site.sgp"), 0), VARROW_PORT_OPEN);
    EXPECT_EQ(common::ui::TakePortFault(), QStringLiteral("Com1 (/nonexistent/tty1): the device does not exist"));
    QByteArray expected = original;
    expected.replace("ErrorStatus=0", "ErrorStatus=1");
    EXPECT_EQ(readAll(path("site.sgp")), expected);
    EXPECT_FALSE(tempFilesLeft()) << QDir(lib.path()).entryList({QStringLiteral("~zelm*")}, QDir::Files).join(' ').toStdString();
}

TEST_F(SiteRunLink, TheMainProgramsSendFilesReachEveryRegisterByItsId)
{
    // The classic sample's setting records, shared out as pending data of the network and
    // of two registers whose IDs (11, 12) are not their positions.
    const QByteArray data = readAll(QFile::decodeName(initData(101)));
    QList<QByteArray> lines;
    for (const QByteArray &line : data.left(data.indexOf('\x1a')).split('\n'))
        if (line.size() > 4 && line.left(4).toInt() < 6500)
            lines << line.trimmed();
    ASSERT_GE(lines.size(), 7);
    const QByteArray network = lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n";
    const QByteArray own[2] = {lines[3] + "\r\n" + lines[4] + "\r\n", lines[5] + "\r\n" + lines[6] + "\r\n"};

    // What each register takes from a send of its own lines and the network's.
    startRegister({"--family", "morv"});
    QByteArray expected;
    for (const QByteArray &mine : own) {
        writeAll(path("alone.edf"), mine + network);
        ASSERT_EQ(ecr_Put_Preset(1, 101, arg("alone.edf"), settings(), 0), VARROW_OK);
        expected += sim->storeFile("received.txt");
        QFile::remove(sim->storeDir() + "/received.txt");
    }
    ASSERT_FALSE(expected.isEmpty());

    const QByteArray site = siteText(0, 62, {{}, {}}, 101);
    writeAll(path("shop.sgp"), site);
    common::IniDocument ini;
    ASSERT_TRUE(ini.load(path("shop.sgp")));
    orvik::SiteNetwork net;
    ASSERT_TRUE(orvik::ReadSiteNetwork(ini, "PoSNetwork1-1", net));
    std::vector<orvik::EdfListEntry> list = orvik::BuildSiteEdfList(net, "All ECR");
    orvik::PrefixJobFolder(arg("shop.sgp").toStdString(), list);
    ASSERT_EQ(list.size(), 3u);
    QDir().mkpath(path("shop"));
    auto sed = [&](size_t i) { return QFile::decodeName(QByteArray::fromStdString(orvik::ChangeFileExt(list[i].path, ".sed"))); };
    writeAll(sed(0), network);
    writeAll(sed(1), own[0]);
    writeAll(sed(2), own[1]);

    const std::set<std::string> written = orvik::WriteSendList(list, arg("jobs.txt").toStdString(), false);
    EXPECT_TRUE(readAll(path("jobs.txt")).startsWith("1,4,11,V,0,\"\",\"" + QFile::encodeName(sed(1)) + "\",-1,"))
        << readAll(path("jobs.txt")).constData();
    EXPECT_EQ(Site_Communication_JobFile(arg("shop.sgp"), arg("jobs.txt"), 0), VARROW_OK);
    EXPECT_EQ(sim->storeFile("received.txt"), expected);
    EXPECT_FALSE(orvik::CleanJobFile(arg("jobs.txt").toStdString(), written)) << "every line finished";
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(QFile::exists(sed(i))) << i;
    EXPECT_EQ(readAll(path("shop.sgp")), site);
    EXPECT_FALSE(tempFilesLeft());
}

TEST_F(SiteRunLink, BehindTheAdapterEverySendFileGoesWithItsHeaderFrame)
{
    const QByteArray data = readAll(QFile::decodeName(initData(101)));
    const int end = int(data.indexOf('\x1a'));
    QByteArray edf;
    for (const QByteArray &line : data.left(end).split('\n'))
        if (line.size() > 4 && line.left(4).toInt() < 6500)
            edf += line.trimmed() + "\r\n";
    writeAll(path("classic.edf"), edf + data.mid(end));
    writeAll(path("empty.snd"), "");

    startRegister({"--family", "morv", "--adapter", "62", "--terminal", "1"});
    const QByteArray original = siteText(2, 62,
                                         {{"V,0,\"\",\"" + arg("classic.edf") + "\",-1,\"Send\",0,0",
                                           "S,7,\"\",\"" + arg("empty.snd") + "\",-1,\"Empty\",0,0"}},
                                         101);
    writeAll(path("site.sgp"), original);
    EXPECT_EQ(Site_Communication(arg("site.sgp"), 0), VARROW_OK);
    QByteArray expected = original;
    expected.replace("-1,\"Send\"", "0,\"Send\"");
    // An empty file is checked as such (39) before the walk, and still sent: its header alone.
    expected.replace("-1,\"Empty\"", "0,\"Empty\"");
    EXPECT_EQ(readAll(path("site.sgp")), expected);
    EXPECT_FALSE(sim->storeFile("received.txt").isEmpty());

    // The headers name the sub-commands: the generated lines' and the empty file's.
    QByteArrayList headers;
    for (const QByteArray &frame : sim->received()) {
        if (frame.startsWith("\x01R-N\x02S"))
            headers.append(frame.mid(6, 2));
        EXPECT_FALSE(frame.startsWith("\x01M-")) << "data frames go without the classic heading";
    }
    EXPECT_EQ(headers.join(' '), "99 07");
    EXPECT_FALSE(tempFilesLeft());
}

TEST_F(SiteRunLink, AFlashDownloadBehindTheAdapterGoesLineByLine)
{
    const QByteArray data = readAll(QFile::decodeName(initData(101)));
    const int end = int(data.indexOf('\x1a'));
    QByteArray edf;
    for (const QByteArray &line : data.left(end).split('\n'))
        if (line.size() > 4 && line.left(4).toInt() < 6500)
            edf += line.trimmed() + "\r\n";
    writeAll(path("classic.edf"), edf + data.mid(end));

    startRegister({"--family", "morv", "--adapter", "62", "--terminal", "1"});
    const QByteArray original
        = siteText(2, 62, {{"G,0,\"\",\"" + arg("classic.edf") + "\",-1,\"Flash\",0,0"}}, 101);
    writeAll(path("site.sgp"), original);
    EXPECT_EQ(Site_Communication(arg("site.sgp"), 0), VARROW_OK);
    QByteArray expected = original;
    expected.replace("-1,\"Flash\"", "0,\"Flash\"");
    EXPECT_EQ(readAll(path("site.sgp")), expected);

    // One request, one data frame and one end frame per line, each line under its sub-command.
    const QList<QByteArray> lines = sim->storeFile("received.txt").split('\n');
    ASSERT_GT(lines.size(), 2);
    for (int n = 0; n + 1 < lines.size(); ++n)
        EXPECT_TRUE(lines[n].startsWith("S91") && lines[n].endsWith('\r')) << lines[n].constData();
    EXPECT_EQ(sim->log().filter("flash download request").size(), lines.size() - 1);
    EXPECT_FALSE(tempFilesLeft());

    // A register that never answers: the download gives up with the failure, not with 0.
    varrow::jobs::jobTimings().answerTimeout = 50;
    startRegister({"--family", "morv", "--adapter", "62", "--terminal", "1", "--fault", "silence@*"});
    writeAll(path("site.sgp"), original);
    EXPECT_EQ(Site_Communication(arg("site.sgp"), 0), VARROW_TIMEOUT);
    expected = original;
    expected.replace("-1,\"Flash\"", "3,\"Flash\"");
    EXPECT_EQ(readAll(path("site.sgp")), expected);
    EXPECT_TRUE(sim->storeFile("received.txt").isEmpty());
    EXPECT_FALSE(tempFilesLeft());
}

TEST_F(SiteRunLink, ReportsBehindTheAdapter)
{
    startRegister({"--family", "morv", "--adapter", "62", "--terminal", "1", "--frame-size", "40"});
    const QByteArray report = "LINE 1,TOTAL,125\r\nLINE 2,TOTAL,250\r\nLINE 3,TOTAL,375\r\n";
    sim->putStoreFile("report_X01.txt", report);
    sim->putStoreFile("report_F03.txt", "FLASH\r\n" + report);
    const QByteArray original = siteText(2, 62,
                                         {{"X,1,\"\",\"" + arg("x.rep") + "\",-1,\"X report\",0,0",
                                           "F,3,\"12 \",\"" + arg("f.rep") + "\",-1,\"F report\",0,0"}});
    writeAll(path("site.sgp"), original);
    EXPECT_EQ(Site_Communication(arg("site.sgp"), 0), VARROW_OK);
    QByteArray expected = original;
    expected.replace("-1,\"X report\"", "0,\"X report\"");
    expected.replace("-1,\"F report\"", "0,\"F report\"");
    EXPECT_EQ(readAll(path("site.sgp")), expected);
    EXPECT_EQ(readAll(path("x.rep")), report);
    EXPECT_EQ(readAll(path("f.rep")), "FLASH\r\n" + report);
    // The flash report's request carries the job text without its trailing blank.
    EXPECT_EQ(sim->log().filter("flash report request X03/12").size(), 1);
    EXPECT_FALSE(tempFilesLeft());
}

TEST_F(SiteRunLink, AReportForTheReportLinkIsConvertedAfterTheWalk)
{
    writeAll(lib.filePath("para/p42.par"), "+1:0,1,0,1,1,0:Fin\r\n@01,A,0,13:101\r\n@02,A,0,13:1301\r\n"
                                           "@03,A,0,13:9101\r\n@04,A,0,13:1304\r\n@05,A,0,13:5003\r\n");
    QFile index(lib.filePath("para/para.idx"));
    ASSERT_TRUE(index.open(QIODevice::Append));
    index.write("#42:C:TEST:STD:p42.par:none.dat\r\n");
    index.close();
    QDir().mkpath(path("site"));
    writeAll(path("site/back.edf"), "8003:1/NBread\r\n9001:R0042\tNMilk\r\n7001:1/NAnna\tJ1250\r\n");

    startRegister({"--family", "morv"});
    sim->putStoreFile("report_X01.txt", "010001234\r\nX01020012345/3\r\n030042/12345/1500\r\n05000150/2\r\n");
    QByteArray original = siteText(0, 62, {{"H,1,\"\",\"" + arg("linked.txt") + "\",-1,\"Linked\",0,1",
                                            "X,1,\"\",\"" + arg("plain.txt") + "\",-1,\"Plain\",0,0"}},
                                   42);
    original.replace("[ECR1-1-1]\r\nID=11", "[ECR1-1-1]\r\nID=5");
    original.replace("EcrCount=1\r\n", "EcrCount=1\r\nEdfFiles=back.edf\r\n");
    original.replace("Separator=$2C", "Separator=$2F");
    writeAll(path("site.sgp"), original);
    EXPECT_EQ(Site_Communication(arg("site.sgp"), 0), VARROW_OK);

    const QByteArray linked = readAll(path("linked.txt"));
    const QByteArray header = linked.left(linked.indexOf("\r\n"));
    EXPECT_TRUE(header.startsWith("#1,1,4,1,5,42,\"site.sgp\",\"") && header.endsWith(",X,1,0")) << header.constData();
    EXPECT_EQ(linked, header + "\r\n"
                          "%1,4,5,1,1,\"1\",\"Grand total 1\",1,\"12.34\",\"\",\"\",\"\"\r\n"
                          "%1,4,5,13,1,\"0012345\",\"Main Group - 12345\",1,\"0.03\",\"0\",\"\",\"\"\r\n"
                          "%1,4,5,91,1,\"0042\",\"Milk\",1,\"123.45\",\"1.500\",\"\",\"PLU Price Level 1\"\r\n"
                          "%1,4,5,50,3,\"000150\",\"Clerk 150\",1,\"-0.02\",\"0\",\"\",\"Void\"\r\n")
        << linked.constData();
    // The plain report stays as received.
    EXPECT_EQ(readAll(path("plain.txt")), "010001234\r\nX01020012345/3\r\n030042/12345/1500\r\n05000150/2\r\n");
    QByteArray expected = original;
    expected.replace("-1,\"Linked\"", "0,\"Linked\"");
    expected.replace("-1,\"Plain\"", "0,\"Plain\"");
    EXPECT_EQ(readAll(path("site.sgp")), expected);
    EXPECT_FALSE(tempFilesLeft());
}

TEST_F(SiteRunLink, ReceivedRegisterDataBecomesEdfLinesAndMissingFilesStopTheirJobs)
{
    // The classic register's memory image and its parameter file come from the
    // converter's fixtures (model 42 added to the model index).
    const QString convertData = QLatin1String(kConvertData);
    ASSERT_NO_FATAL_FAILURE(addClassicFixtureModel());
    const QByteArray image = readAll(convertData + "classic.hex");
    writeAll(path("direct.txt"), image);
    ASSERT_EQ(ecr_Convert_Hex_Preset(42, arg("direct.txt"), arg("direct.edf"), settings(), 0), VARROW_OK);

    startRegister({"--family", "morv", "--frame-size", "120"});
    sim->putStoreFile("data.txt", image);
    const QByteArray original = siteText(0, 62,
                                         {{"W,9999,\"\",\"" + arg("got.edf") + "\",-1,\"Get\",0,0",
                                           "S,0,\"\",\"" + arg("none.snd") + "\",-1,\"Send\",0,0",
                                           "V,0,\"\",\"" + arg("none.edf") + "\",-1,\"Group\",0,0"}},
                                         42);
    writeAll(path("site.sgp"), original);
    EXPECT_EQ(Site_Communication(arg("site.sgp"), 0), VARROW_SEND_FILE_MISSING);
    QByteArray expected = original;
    expected.replace("9999,\"\"", "0,\"\"");
    expected.replace("-1,\"Get\"", "0,\"Get\"");
    expected.replace("-1,\"Send\"", "32,\"Send\"");
    expected.replace("-1,\"Group\"", "32,\"Group\"");
    EXPECT_EQ(readAll(path("site.sgp")), expected);
    EXPECT_EQ(readAll(path("got.edf")), readAll(path("direct.edf")));
    EXPECT_FALSE(tempFilesLeft());
}

// Register data the conversion refuses (a memory image of a record the parameter
// file cannot read): the received bytes stay beside the job's file, as received, the
// line says why, and the run does not end with 0; the same from a job file of three
// such receives.
TEST_F(SiteRunLink, ReceivedRegisterDataThatDoNotConvertAreKeptAndTheRunFails)
{
    const QString convertData = QLatin1String(kConvertData);
    ASSERT_NO_FATAL_FAILURE(addClassicFixtureModel());
    const QByteArray image = readAll(convertData + "err44.hex");
    writeAll(path("direct.txt"), image);
    const int refused = ecr_Convert_Hex_Preset(42, arg("direct.txt"), arg("direct.edf"), settings(), 0);
    ASSERT_NE(refused, VARROW_OK);

    startRegister({"--family", "morv", "--frame-size", "120"});
    sim->putStoreFile("data.txt", image);
    const QByteArray original = siteText(0, 62,
                                         {{"W,9999,\"\",\"" + arg("got.edf") + "\",-1,\"Get\",0,0",
                                           "T,0,\"\",\"\",-1,\"Date\",0,0"}},
                                         42);
    writeAll(path("site.sgp"), original);
    EXPECT_EQ(Site_Communication(arg("site.sgp"), 0), refused);
    QByteArray expected = original;
    expected.replace("9999,\"\"", "0,\"\"");
    expected.replace("-1,\"Get\"", QByteArray::number(refused) + ",\"Get\"");
    expected.replace("-1,\"Date\"", "0,\"Date\"");
    EXPECT_EQ(readAll(path("site.sgp")), expected);
    EXPECT_FALSE(QFileInfo::exists(path("got.edf")));
    EXPECT_EQ(readAll(path("got (received).edf")), image);
    EXPECT_FALSE(tempFilesLeft());

    // Three receives from a job file: each kept under a name of its own, each line
    // with its status, and the call's result not 0.
    writeAll(path("site.sgp"), siteText(0, 62, {{}}, 42));
    QByteArray lines, expectedLines;
    for (const char *name : {"r1.edf", "r2.edf", "r3.edf"})
        lines += "1,4,11,W,0,\"\",\"" + arg(name) + "\",-1,\"Receive\",0,0\r\n";
    expectedLines = lines;
    expectedLines.replace("-1,\"Receive\"", QByteArray::number(refused) + ",\"Receive\"");
    writeAll(path("jobs.txt"), lines);
    EXPECT_EQ(Site_Communication_JobFile(arg("site.sgp"), arg("jobs.txt"), 0), refused);
    EXPECT_EQ(readAll(path("jobs.txt")).toStdString(), expectedLines.toStdString());
    for (const char *name : {"r1", "r2", "r3"}) {
        EXPECT_FALSE(QFileInfo::exists(path((std::string(name) + ".edf").c_str()))) << name;
        EXPECT_EQ(readAll(path((std::string(name) + " (received).edf").c_str())), image) << name;
    }
    EXPECT_FALSE(tempFilesLeft());
}

// A report received with its header and not appended is the folder's own file, as
// readable as any other file the run writes there (a site folder shared by a group).
TEST_F(SiteRunLink, AReportWithItsHeaderHasTheFoldersUsualMode)
{
    startRegister({"--family", "morv"});
    sim->putStoreFile("report_X01.txt", "LINE 1,TOTAL,125\r\n");
    writeAll(path("usual.txt"), "");
    const QFileDevice::Permissions usual = QFileInfo(path("usual.txt")).permissions();
    const QByteArray original = siteText(0, 62, {{"X,1,\"\",\"" + arg("raw.txt") + "\",-1,\"Report\",0,1"}});
    writeAll(path("site.sgp"), original);
    EXPECT_EQ(Site_Communication(arg("site.sgp"), 0), VARROW_OK);
    EXPECT_TRUE(readAll(path("raw.txt")).startsWith("#1,1,4,1,11,150,")) << readAll(path("raw.txt")).constData();
    EXPECT_EQ(QFileInfo(path("raw.txt")).permissions(), usual);
    EXPECT_FALSE(tempFilesLeft());
}

} // namespace

namespace {

// The site editor deletes a register of one network and the other network whole:
// the network that moves up opens in the main program with its own files, and a send
// of all its data gives every register its own name.
TEST_F(SiteRunLink, AfterTheSiteEditorsDeletionsEveryRegisterReceivesItsOwnData)
{
    const QByteArray netKeys = "Model=101\r\nConnectType=0\r\nMasterID=62\r\nPORT=Com1\r\nBaudRate=br38400\r\nPCServe=0\r\n";
    // One simulated register answers every address: the order of what it receives tells the registers apart.
    const auto ecr = [](int k, int n, const char *name, const char *address) {
        return "[ECR1-" + QByteArray::number(k) + "-" + QByteArray::number(n) + "]\r\nID=" + QByteArray::number(n) + "\r\nName=" + name
            + "\r\nLocationID=1\r\nID1=" + address + "\r\n\r\n";
    };
    const QByteArray site = "[SiteGroup]\r\nSiteCount=1\r\n\r\n[Site1]\r\nID=9\r\nName=South\r\nPoSNetworkCount=2\r\nLocationCount=1\r\n"
                            "Location1=1,\"Shop\"\r\n\r\n[PoSNetwork1-1]\r\nID=7\r\nName=South Net A\r\nEcrCount=1\r\n"
        + netKeys + "EdfFiles=S009P007.EDF,S009P007E001.EDF\r\nPerECREditContents=0406\r\n\r\n" + ecr(1, 1, "North Till", "A")
        + "[PoSNetwork1-2]\r\nID=8\r\nName=South Net B\r\nEcrCount=3\r\n" + netKeys
        + "EdfFiles=S009P008.EDF,S009P008E001.EDF,S009P008E002.EDF,S009P008E003.EDF\r\nPerECREditContents=0406\r\n\r\n"
        + ecr(2, 1, "Till One", "A") + ecr(2, 2, "Till Two", "A") + ecr(2, 3, "Till Three", "A");
    writeAll(path("south.sgp"), site);

    // Each network's job as the main program split it: the network's setting records,
    // each register's name of its own.
    const QByteArray data = readAll(QFile::decodeName(initData(101)));
    QList<QByteArray> lines;
    for (const QByteArray &line : data.left(data.indexOf('\x1a')).split('\n'))
        if (line.size() > 4 && line.left(4).toInt() < 6500 && !line.startsWith("0406"))
            lines << line.trimmed();
    ASSERT_GE(lines.size(), 4);
    const QByteArray networkB = lines[0] + "\r\n" + lines[1] + "\r\n";
    const auto edf = [](const QByteArray &records) { return records + "\x1a" "0101"; };
    QDir().mkpath(path("south"));
    writeAll(path("south/S009P007.EDF"), edf(lines[2] + "\r\n" + lines[3] + "\r\n"));
    writeAll(path("south/S009P007E001.EDF"), edf("0406:1/NORTH-REG\r\n"));
    writeAll(path("south/S009P008.EDF"), edf(networkB));
    const QByteArray own[3] = {"0406:1/ONE-REG\r\n", "0406:1/TWO-REG\r\n", "0406:1/THREE-REG\r\n"};
    for (int r = 0; r < 3; ++r)
        writeAll(path("south/S009P008E00" + QByteArray::number(r + 1) + ".EDF"), edf(own[r]));

    {
        varrow::site::TEdit_SiteForm form(nullptr, path("south.sgp"));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QTreeWidget *tree = form.SiteTree;
        tree->expandAll();
        const auto click = [tree](const char *text) {
            const QList<QTreeWidgetItem *> items = tree->findItems(QLatin1String(text), Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(items.size(), 1) << text;
            tree->scrollToItem(items.front());
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(items.front()).center());
        };
        click("Till One");
        QTest::mouseClick(form.EcrDelBtn, Qt::LeftButton);
        click("North Till");
        QTest::mouseClick(form.EcrDelBtn, Qt::LeftButton);
        click("South Net A");
        QTest::mouseClick(form.NetDelBtn, Qt::LeftButton);
        QTest::mouseClick(form.OkBtn, Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_TRUE(common::ui::DialogService::requests().empty());

    // Network 8 is the first section now, with its own keys; network 7's went with it.
    common::IniDocument ini;
    ASSERT_TRUE(ini.load(path("south.sgp")));
    EXPECT_EQ(ini.readString("PoSNetwork1-1", "ID"), "8");
    EXPECT_EQ(ini.readString("PoSNetwork1-1", "EdfFiles"), "S009P008.EDF,S009P008E002.EDF,S009P008E003.EDF");
    EXPECT_EQ(ini.readString("PoSNetwork1-1", "PerECREditContents"), "0406");
    EXPECT_FALSE(ini.hasSection("PoSNetwork1-2"));

    // The job the main program opens for it: register ID 2 is Till Two with its own file.
    orvik::SiteNetwork net;
    ASSERT_TRUE(orvik::ReadSiteNetwork(ini, "PoSNetwork1-1", net));
    std::vector<std::string> beyond;
    std::vector<orvik::EdfListEntry> list = orvik::ReadSiteEdfList(net, "All ECR", {}, &beyond);
    EXPECT_TRUE(beyond.empty());
    orvik::PrefixJobFolder(arg("south.sgp").toStdString(), list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].data.NetworkId, 8);
    EXPECT_EQ(readAll(QFile::decodeName(QByteArray::fromStdString(list[0].path))), edf(networkB));
    for (size_t r = 1; r < 3; ++r) {
        EXPECT_EQ(list[r].data.EcrId, int(r) + 1);
        EXPECT_EQ(list[r].data.Name, r == 1 ? "Till Two" : "Till Three");
        EXPECT_EQ(readAll(QFile::decodeName(QByteArray::fromStdString(list[r].path))), edf(own[r])) << r;
    }

    // Send EDF All through the simulated registers: each gets what a send of its own
    // name and the network's records gives.
    startRegister({"--family", "morv"});
    QByteArray expected;
    for (int r = 1; r < 3; ++r) {
        writeAll(path("alone.edf"), own[r] + networkB);
        ASSERT_EQ(ecr_Put_Preset(1, 101, arg("alone.edf"), settings(), 0), VARROW_OK);
        expected += sim->storeFile("received.txt");
        QFile::remove(sim->storeDir() + "/received.txt");
    }
    ASSERT_FALSE(expected.isEmpty());
    const std::set<std::string> written = orvik::WriteEdfAllList(list, {}, arg("jobs.txt").toStdString());
    EXPECT_EQ(written.size(), 2u);
    EXPECT_EQ(Site_Communication_JobFile(arg("south.sgp"), arg("jobs.txt"), 0), VARROW_OK);
    const QByteArray received = sim->storeFile("received.txt");
    EXPECT_EQ(received, expected);
    EXPECT_EQ(received.count("ONE-REG"), 0);
    EXPECT_FALSE(tempFilesLeft());
}

// Send EDF All of a site whose files moved meanwhile, against registers that each
// answer their own terminal address and keep what they were sent: a register whose
// own EDF is gone, and then one the site file no longer holds, are named and get
// nothing; the others get their own job with the network's records.
TEST_F(SiteRunLink, ARegisterWithoutItsEdfOrItsPlaceInTheSiteGetsNothingAndIsNamed)
{
    const QByteArray letters = "ABC";
    const char *names[] = {"Till One", "Till Two", "Till Three"};
    const auto ecr = [&](int k, int id) {
        return "[ECR1-1-" + QByteArray::number(k) + "]\r\nID=" + QByteArray::number(id) + "\r\nName=" + names[id - 1]
            + "\r\nLocationID=1\r\nID1=" + letters.mid(id - 1, 1) + "\r\n\r\n";
    };
    const QByteArray head = "[SiteGroup]\r\nSiteCount=1\r\n\r\n[Site1]\r\nID=9\r\nName=South\r\nPoSNetworkCount=1\r\nLocationCount=1\r\n"
                            "Location1=1,\"Shop\"\r\n\r\n[PoSNetwork1-1]\r\nID=8\r\nName=South Net\r\nModel=101\r\nConnectType=0\r\n"
                            "PORT=Com1\r\nBaudRate=br38400\r\nPCServe=0\r\nPerECREditContents=0406\r\n";
    writeAll(path("south.sgp"), head + "EcrCount=3\r\nEdfFiles=S009P008.EDF,S009P008E001.EDF,S009P008E002.EDF,S009P008E003.EDF\r\n\r\n"
                                    + ecr(1, 1) + ecr(2, 2) + ecr(3, 3));

    // The network's setting records, and each register's own name.
    const QByteArray data = readAll(QFile::decodeName(initData(101)));
    QList<QByteArray> lines;
    for (const QByteArray &line : data.left(data.indexOf('\x1a')).split('\n'))
        if (line.size() > 4 && line.left(4).toInt() < 6500 && !line.startsWith("0406"))
            lines << line.trimmed();
    ASSERT_GE(lines.size(), 2);
    const QByteArray network = lines[0] + "\r\n" + lines[1] + "\r\n";
    const QByteArray own[3] = {"0406:1/ONE-REG\r\n", "0406:1/TWO-REG\r\n", "0406:1/THREE-REG\r\n"};
    const auto edf = [](const QByteArray &records) { return records + "\x1a" "0101"; };
    QDir().mkpath(path("south"));
    writeAll(path("south/S009P008.EDF"), edf(network));
    for (int r = 0; r < 3; ++r)
        writeAll(path("south/S009P008E00" + QByteArray::number(r + 1) + ".EDF"), edf(own[r]));

    // Three registers on the line; what a send of its own name and the network's
    // records gives each, by its address.
    startRegister({"--family", "morv", "--ids", QString::fromLatin1(letters)});
    const auto stored = [&](int r) { return sim->storeFile(QLatin1Char(letters[r]) + QStringLiteral("/received.txt")); };
    QByteArray expected[3];
    for (int r = 0; r < 3; ++r) {
        writeSettings("[TerminalAddress]\r\nID1=" + letters.mid(r, 1) + "\r\n");
        writeAll(path("alone.edf"), own[r] + network);
        ASSERT_EQ(ecr_Put_Preset(1, 101, arg("alone.edf"), settings(), 0), VARROW_OK);
        expected[r] = stored(r);
        ASSERT_FALSE(expected[r].isEmpty());
        QFile::remove(sim->storeDir() + QLatin1Char('/') + QLatin1Char(letters[r]) + "/received.txt");
    }

    const auto jobList = [&] {
        common::IniDocument ini;
        EXPECT_TRUE(ini.load(path("south.sgp")));
        orvik::SiteNetwork net;
        EXPECT_TRUE(orvik::ReadSiteNetwork(ini, "PoSNetwork1-1", net));
        std::vector<orvik::EdfListEntry> list = orvik::ReadSiteEdfList(net, "All ECR");
        orvik::PrefixJobFolder(arg("south.sgp").toStdString(), list);
        return list;
    };
    const auto send = [&](const std::vector<orvik::EdfListEntry> &list, const std::set<size_t> &leftOut) {
        QFile::remove(path("jobs.txt"));
        QString error;
        const std::set<std::string> written = orvik::WriteEdfAllList(list, {}, arg("jobs.txt").toStdString(), &error, leftOut);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(Site_Communication_JobFile(arg("south.sgp"), arg("jobs.txt"), 0), VARROW_OK);
        EXPECT_FALSE(orvik::CleanJobFile(arg("jobs.txt").toStdString(), written)) << "every line ran and finished";
    };

    // The third register's EDF moved away: it is named with its file, and a send that
    // did not leave it out stops before anything is written.
    const std::vector<orvik::EdfListEntry> list = jobList();
    ASSERT_EQ(list.size(), 4u);
    ASSERT_TRUE(QFile::rename(path("south/S009P008E003.EDF"), path("S009P008E003.EDF")));
    std::vector<orvik::UnsentRegister> unsent = orvik::UnsendableRegisters(list, arg("south.sgp").toStdString(), 101);
    ASSERT_EQ(unsent.size(), 1u);
    EXPECT_EQ(unsent[0].entry, 3u);
    EXPECT_TRUE(unsent[0].inSite);
    EXPECT_EQ(unsent[0].error, path("south/S009P008E003.EDF") + QStringLiteral(": No such file or directory"));
    QString error;
    EXPECT_TRUE(orvik::WriteEdfAllList(list, {}, arg("jobs.txt").toStdString(), &error).empty());
    EXPECT_EQ(error, unsent[0].error);
    EXPECT_FALSE(QFile::exists(path("jobs.txt")));
    EXPECT_FALSE(tempFilesLeft());

    send(list, {3});
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(stored(r), expected[r]) << letters[r];
    EXPECT_TRUE(stored(2).isEmpty()) << "the register without its EDF gets nothing: " << stored(2).constData();

    // Back in place, but the second register went from the site file meanwhile (another
    // program's site editor): the site's registers are numbered anew without it.
    ASSERT_TRUE(QFile::rename(path("S009P008E003.EDF"), path("south/S009P008E003.EDF")));
    writeAll(path("south.sgp"), head + "EcrCount=2\r\nEdfFiles=S009P008.EDF,S009P008E001.EDF,S009P008E003.EDF\r\n\r\n"
                                    + ecr(1, 1) + ecr(2, 3));
    unsent = orvik::UnsendableRegisters(list, arg("south.sgp").toStdString(), 101);
    ASSERT_EQ(unsent.size(), 1u);
    EXPECT_EQ(unsent[0].entry, 2u);
    EXPECT_FALSE(unsent[0].inSite);
    for (int r = 0; r < 3; ++r)
        QFile::remove(sim->storeDir() + QLatin1Char('/') + QLatin1Char(letters[r]) + "/received.txt");
    send(list, {2});
    EXPECT_EQ(stored(0), expected[0]);
    EXPECT_TRUE(stored(1).isEmpty()) << stored(1).constData();
    EXPECT_EQ(stored(2), expected[2]);
    EXPECT_FALSE(tempFilesLeft());
}

} // namespace

namespace {

// Another program's save of a site file while a run works on it: as Site
// Configuration's OK writes it, whole, through a new file renamed over it.
void saveMeanwhile(const QString &file, const QByteArray &text)
{
    ASSERT_TRUE(common::ReplaceFileAtomic(file, std::string_view(text.constData(), size_t(text.size()))));
}

TEST_F(SiteRunLink, AChangeSavedDuringTheRunStaysWithTheRunsStatuses)
{
    // A register that takes its time over each transmission, as a real one does:
    // a run in memory on a fast machine was over before the watch below saw it.
    startRegister({"--family", "morv", "--answer-delay", "20"});
    const QByteArray date = "T,0,\"\",\"\",-1,\"Date\",0,0";
    const QByteArray original = siteText(0, 62, {{date}, {date}, {date}});
    writeAll(path("site.sgp"), original);
    // Once the first register's job is done and saved, the file gets a fourth register,
    // a new name for the third and a job queued behind the third's.
    const QByteArray added = "[ECR1-1-4]\r\nID=14\r\nName=Till 004\r\nLocationID=1\r\nIRCID=1\r\nID1=A\r\nID2=\r\nRetryCnt=3\r\n"
                             "Checked=0\r\nIPAddress=10.1.1.4\r\nPortNo=21\r\nDefPortNo=1\r\nPASVMode=0\r\nComJobCount=0\r\n\r\n";
    const QByteArray queued = "C,0,\"\",\"\",-1,\"Queued meanwhile\",0,0";
    bool changed = false, thirdWaiting = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QByteArray now = readAll(path("site.sgp"));
        if (changed || !now.contains("0,\"Date\""))
            return;
        changed = true;
        thirdWaiting = now.indexOf("-1,\"Date\"", now.indexOf("[ECR1-1-3]")) > 0;
        now.replace("EcrCount=3", "EcrCount=4");
        now.replace("Name=ECR3", "Name=Till 003");
        const qsizetype third = now.indexOf("[ECR1-1-3]");
        now.replace(now.indexOf("ComJobCount=1", third), 13, "ComJob2=" + queued + "\r\nComJobCount=2");
        saveMeanwhile(path("site.sgp"), now + added);
        watch.stop();
    });
    watch.start();
    EXPECT_EQ(Site_Communication(arg("site.sgp"), 0), VARROW_OK);
    ASSERT_TRUE(changed);
    EXPECT_TRUE(thirdWaiting) << "the change came while the run still had jobs to do";

    QByteArray expected = original;
    expected.replace("-1,\"Date\"", "0,\"Date\"");
    expected.replace("EcrCount=3", "EcrCount=4");
    expected.replace("Name=ECR3", "Name=Till 003");
    const qsizetype third = expected.indexOf("[ECR1-1-3]");
    expected.replace(expected.indexOf("ComJobCount=1", third), 13, "ComJob2=" + queued + "\r\nComJobCount=2");
    expected += added;
    EXPECT_EQ(readAll(path("site.sgp")).toStdString(), expected.toStdString());
    // The backup is the file as it was before the run's last save: with the change.
    const QByteArray backup = readAll(path("site.~sg"));
    EXPECT_TRUE(backup.contains("Name=Till 003") && backup.contains("[ECR1-1-4]")) << backup.constData();
    // A site file without a password: its backup is as readable as the file is.
    EXPECT_EQ(QFileInfo(path("site.~sg")).permissions(), QFileInfo(path("site.sgp")).permissions());
    EXPECT_FALSE(tempFilesLeft());
}

TEST_F(SiteRunLink, AReportTheLinkRefusesIsKeptAsReceived)
{
    // A site ID the report link takes for none (-1): the link refuses the report's header.
    startRegister({"--family", "morv"});
    const QByteArray report = "010001234\r\nX01020012345/3\r\n030042/12345/1500\r\n05000150/2\r\n";
    sim->putStoreFile("report_Z01.txt", report);
    QByteArray original = siteText(0, 62, {{"J,1,\"\",\"" + arg("linked.txt") + "\",-1,\"Linked\",0,1"}}, 101);
    original.replace("[Site1]\r\nID=1", "[Site1]\r\nID=-1");
    writeAll(path("site.sgp"), original);
    Site_Communication(arg("site.sgp"), 0);
    QByteArray expected = original;
    expected.replace("-1,\"Linked\"", "200,\"Linked\"");
    EXPECT_EQ(readAll(path("site.sgp")), expected);
    // The report, which the register has cleared, is there as it came (with the header
    // the run gave it), under the job's name.
    const QByteArray kept = readAll(path("linked.txt"));
    EXPECT_TRUE(kept.startsWith("#1,-1,4,1,11,101,") && kept.endsWith("\r\n" + report)) << kept.constData();
    EXPECT_FALSE(tempFilesLeft());
}

} // namespace
