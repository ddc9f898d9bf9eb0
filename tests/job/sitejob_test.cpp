// A register network of a site file opened as a multi-site job: the contents
// dialog driven by objectName, the split into the network's and the registers'
// EDFs, opening again without the dialog, and the site files that name no job.
#include "sitejobfixture.h"

#include "app/helpsystem.h"

#include <QAccessible>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace jobtest {
namespace {

TEST_F(SiteJobTest, TheContentsDialogSplitsTheChosenEdfAndTheJobOpensWithoutItAgain)
{
    const QString sgp = site();
    const QString source = writeEdf(QStringLiteral("source.edf"), kSource, 150);
    DialogService::queueFileName(source);
    whenShown(QStringLiteral("EditContentSelectFrom"), [](QWidget* w) {
        auto* net = w->findChild<QListWidget*>(QStringLiteral("NetList"));
        auto* ecr = w->findChild<QListWidget*>(QStringLiteral("EcrList"));
        // A screen reader reads each list by its caption.
        for (auto [list, caption] : {std::pair{net, "Per PoS Network Edit Contents"}, std::pair{ecr, "Per ECR Edit Contents"}}) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(list);
            ASSERT_NE(a, nullptr);
            EXPECT_TRUE(a->text(QAccessible::Name).startsWith(QLatin1String(caption))) << a->text(QAccessible::Name).toStdString();
        }
        selectCodes(net, {QStringLiteral("0101")});
        w->findChild<QPushButton*>(QStringLiteral("MoveBtn"))->click();
        EXPECT_EQ(ecr->count(), 0) << "a network-only kind stays";
        selectCodes(net, {QStringLiteral("0201"), QStringLiteral("0406")});
        w->findChild<QPushButton*>(QStringLiteral("MoveBtn"))->click();
        EXPECT_EQ(ecr->count(), 2) << "a kind with companions and a plain kind move";
        w->findChild<QPushButton*>(QStringLiteral("OpenBtn"))->click();
    });
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    ASSERT_EQ(DialogService::requests().size(), 2u);
    EXPECT_EQ(DialogService::requests()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(DialogService::requests()[0].text.endsWith(QStringLiteral("\" is only for PoS network edit only.")));

    EXPECT_EQ(readFile(job("S003P012.EDF")), "0101:1/00\r\n0401:1/KEY\r\n9001:1/PLU\r\n\x1A" "0150");
    const std::string first = "0201:1/K1\r\n0202:1/K2\r\n0406:1/TILL\r\n\x1A" "0150";
    EXPECT_EQ(readFile(job("S003P012E001.EDF")), first);
    EXPECT_EQ(readFile(job("S003P012E002.EDF")), first);
    EXPECT_EQ(readFile(job("S003P012E003.EDF")), first);
    EXPECT_EQ(key("EdfFiles"), "S003P012.EDF,S003P012E001.EDF,S003P012E002.EDF,S003P012E003.EDF");
    const std::string contents = key("PerECREditContents");
    EXPECT_TRUE(contents.find("0201,0202,0308") != std::string::npos && contents.find("0406") != std::string::npos) << contents;

    orvik::JobState& st = orvik::jobState();
    EXPECT_TRUE(st.JobOpen);
    EXPECT_TRUE(st.MultiSiteJob);
    EXPECT_EQ(QFile::decodeName(QByteArray::fromStdString(st.SgpPath)), sgp);
    ASSERT_EQ(st.EdfList.size(), 4u);
    EXPECT_EQ(st.EdfList[0].data.Name, "All ECR");
    EXPECT_EQ(st.EdfList[2].data.Name, "Back");
    EXPECT_EQ(st.EdfList[2].data.EcrNo, 2);
    EXPECT_EQ(st.EdfList[2].data.SiteId, 3);
    EXPECT_EQ(st.EdfList[2].data.NetworkId, 12);
    EXPECT_EQ(treeRoots(), (QStringList{QStringLiteral("All ECR"), QStringLiteral("Front"), QStringLiteral("Back"), QStringLiteral("Bar")}));

    // Again: no dialog; a deleted register file comes back from the first register's.
    jobs_->AFile_CloseExecute();
    ASSERT_TRUE(QFile::remove(job("S003P012E003.EDF")));
    DialogService::clearScript();
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    ASSERT_EQ(DialogService::requests().size(), 1u);
    EXPECT_EQ(DialogService::requests()[0].icon, QMessageBox::Information);
    EXPECT_EQ(DialogService::requests()[0].text,
              QStringLiteral("\"Bar\" data is not found.\r\nEDF is copied from EDF of \"Front\"."));
    EXPECT_EQ(readFile(job("S003P012E003.EDF")), first);

    // A register file of another model is replaced only when the user says so, and
    // kept aside first: No (Escape) leaves it; Yes keeps it under a name no file has.
    jobs_->AFile_CloseExecute();
    const std::string mine = readFile(writeEdf(QStringLiteral("shop/S003P012E002.EDF"), {"0201:1/MINE"}, 151));
    writeEdf(QStringLiteral("shop/S003P012E002.EDF.bak"), {"0201:1/OLDER"}, 150);
    const std::string older = readFile(job("S003P012E002.EDF.bak"));
    DialogService::clearScript();
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    ASSERT_EQ(DialogService::requests().size(), 1u);
    EXPECT_EQ(DialogService::requests()[0].text,
              QStringLiteral("Register \"Back\" cannot use its job file: %1: the file is a job of model 151, not of the "
                             "network's model 150.\n\nYes: the file is kept as %1.bak2 and the job file of \"Front\" is "
                             "copied in its place.\nNo: the file stays as it is, and sends leave \"Back\" out until it is "
                             "mended.")
                  .arg(job("S003P012E002.EDF")));
    EXPECT_EQ(readFile(job("S003P012E002.EDF")), mine);
    jobs_->AFile_CloseExecute();
    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::Yes);
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    EXPECT_EQ(readFile(job("S003P012E002.EDF")), first);
    EXPECT_EQ(readFile(job("S003P012E002.EDF.bak2")), mine);
    EXPECT_EQ(readFile(job("S003P012E002.EDF.bak")), older);
}

TEST_F(SiteJobTest, ANetworkEdfOfAnotherModelBringsTheDialogBackAndFileNewRewritesEveryFile)
{
    const QString sgp = site("3", "12", 2, "EdfFiles=S003P012.EDF,S003P012E001.EDF,S003P012E002.EDF\r\nPerECREditContents=\r\n");
    QDir().mkpath(path(QStringLiteral("shop")));
    writeEdf(QStringLiteral("shop/S003P012.EDF"), {"0101:1/OLD"}, 151);
    initFiles_[150] = writeEdf(QStringLiteral("init150.edf"), kSource, 150);
    whenShown(QStringLiteral("EditContentSelectFrom"), [](QWidget* w) {
        w->findChild<QPushButton*>(QStringLiteral("NewBtn"))->click();
    });
    DialogService::queueButton(QMessageBox::Yes);
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    std::string all;
    for (const std::string& l : kSource)
        all += l + "\r\n";
    EXPECT_EQ(readFile(job("S003P012.EDF")), all + "\x1A" "0150");
    EXPECT_EQ(readFile(job("S003P012.EDF.bak")), std::string("0101:1/OLD\r\n\x1A" "0151"));
    EXPECT_EQ(readFile(job("S003P012E002.EDF")), std::string("\x1A" "0150"));
    EXPECT_EQ(key("PerECREditContents"), "");
    jobs_->AFile_CloseExecute();

    // A cancelled dialog opens nothing.
    writeEdf(QStringLiteral("shop/S003P012.EDF"), {"0101:1/OLD"}, 151);
    whenShown(QStringLiteral("EditContentSelectFrom"), [](QWidget* w) {
        w->findChild<QPushButton*>(QStringLiteral("CanBtn"))->click();
    });
    DialogService::clearScript();
    EXPECT_EQ(jobs_->OpenJob(sgp), 902);
    EXPECT_FALSE(orvik::jobState().JobOpen);
    EXPECT_TRUE(DialogService::requests().empty());
}

// A network added after another was deleted may get its ID, and so the names of the
// files the deleted one left in the job folder. File New asks before it writes over
// files the site file does not name as the network's: No leaves them and the site
// file as they were and opens nothing; Yes makes the new job.
TEST_F(SiteJobTest, FileNewOverFilesTheSiteFileDoesNotNameAsksFirst)
{
    const QString sgp = site("3", "12", 2);
    const std::string siteBefore = readFile(sgp);
    QDir().mkpath(path(QStringLiteral("shop")));
    const std::string left = readFile(writeEdf(QStringLiteral("shop/S003P012.EDF"), {"0401:1/OLD NETWORK"}, 150));
    const std::string leftEcr = readFile(writeEdf(QStringLiteral("shop/S003P012E002.EDF"), {"0406:1/OLD TILL"}, 150));
    initFiles_[150] = writeEdf(QStringLiteral("init150.edf"), kSource, 150);
    const auto fileNew = [] {
        whenShown(QStringLiteral("EditContentSelectFrom"), [](QWidget* w) {
            w->findChild<QPushButton*>(QStringLiteral("NewBtn"))->click();
        });
    };

    fileNew();
    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::No);
    EXPECT_EQ(jobs_->OpenJob(sgp), 902);
    EXPECT_FALSE(orvik::jobState().JobOpen);
    ASSERT_EQ(DialogService::requests().size(), 1u);
    EXPECT_EQ(DialogService::requests()[0].icon, QMessageBox::Question);
    EXPECT_EQ(DialogService::requests()[0].text,
              QStringLiteral("File New writes this network's job files anew. These files hold data and would be "
                             "replaced:\n%1 (kept as S003P012.EDF.bak), which the site file does not name (a deleted "
                             "network may have left it)\n%2 (kept as S003P012E002.EDF.bak), which the site file does not "
                             "name (a deleted network may have left it)\n\nReplace them? Each is first kept under the name "
                             "given; No leaves every file as it is.")
                  .arg(job("S003P012.EDF"), job("S003P012E002.EDF")));
    EXPECT_EQ(readFile(job("S003P012.EDF")), left);
    EXPECT_EQ(readFile(job("S003P012E002.EDF")), leftEcr);
    EXPECT_FALSE(QFileInfo::exists(job("S003P012E001.EDF")));
    EXPECT_EQ(readFile(sgp), siteBefore);

    fileNew();
    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::Yes);
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    EXPECT_EQ(DialogService::requests().size(), 1u);
    EXPECT_EQ(key("EdfFiles"), "S003P012.EDF,S003P012E001.EDF,S003P012E002.EDF");
    EXPECT_EQ(readFile(job("S003P012E002.EDF")), std::string("\x1A" "0150"));
    EXPECT_EQ(readFile(job("S003P012.EDF")).find("OLD NETWORK"), std::string::npos);
    jobs_->AFile_CloseExecute();

    // The files are the network's own now: opening them again asks nothing.
    DialogService::clearScript();
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    EXPECT_TRUE(DialogService::requests().empty());
}

// Use EDF with an EDF of another model is refused and the dialog stays open:
// its records would go to the network's registers under this model's layout.
// An EDF of the network's own model is then taken.
TEST_F(SiteJobTest, UseEdfOfAnotherModelIsRefusedWithTheDialogLeftOpen)
{
    const QString sgp = site();
    const QString other = writeEdf(QStringLiteral("other.edf"), {"0201:1/K1", "0406:1/OTHER"}, 151);
    const QString own = writeEdf(QStringLiteral("source.edf"), kSource, 150);
    DialogService::queueFileName(other);
    DialogService::queueFileName(own);
    bool openAfterRefusal = false;
    whenShown(QStringLiteral("EditContentSelectFrom"), [&openAfterRefusal](QWidget* w) {
        w->findChild<QPushButton*>(QStringLiteral("OpenBtn"))->click();
        openAfterRefusal = w->isVisible();
        w->findChild<QPushButton*>(QStringLiteral("OpenBtn"))->click();
    });
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    EXPECT_TRUE(openAfterRefusal);
    QStringList errors;
    for (const auto& r : DialogService::requests())
        if (r.icon == QMessageBox::Critical)
            errors << r.text;
    EXPECT_EQ(errors, QStringList{QStringLiteral(
                          "\"other.edf\" is not an EDF of this network's model. Choose an EDF of the same model, or New.")});
    std::string all;
    for (const std::string& l : kSource)
        all += l + "\r\n";
    EXPECT_EQ(readFile(job("S003P012.EDF")), all + "\x1A" "0150");
}

TEST_F(SiteJobTest, StoredNamesAreBareNamesInTheJobFolderAndFollowTheRegisterCount)
{
    // A name with a folder part or an absolute path is replaced by its standard name;
    // names beyond the register count are dropped, missing ones added.
    const QString outside = path(QStringLiteral("outside.edf"));
    writeEdf(QStringLiteral("outside.edf"), {"0101:1/KEEP"}, 150);
    const QByteArray names = "EdfFiles=NET.EDF,../outside.edf," + QFile::encodeName(outside) + "\r\nPerECREditContents=0406\r\n";
    const QString sgp = site("3", "12", 3, names);
    QDir().mkpath(path(QStringLiteral("shop")));
    writeEdf(QStringLiteral("shop/NET.EDF"), {"0101:1/00"}, 150);
    writeEdf(QStringLiteral("shop/S003P012E001.EDF"), {"0406:1/A"}, 150);
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    EXPECT_EQ(key("EdfFiles"), "NET.EDF,S003P012E001.EDF,S003P012E002.EDF,S003P012E003.EDF");
    EXPECT_EQ(readFile(outside), std::string("0101:1/KEEP\r\n\x1A" "0150"));
    EXPECT_EQ(readFile(job("S003P012E003.EDF")), std::string("0406:1/A\r\n\x1A" "0150"));
    EXPECT_EQ(DialogService::requests().size(), 2u) << "one notice per register copied";
}

TEST_F(SiteJobTest, NetworksWithoutIdsOrRegistersOpenNothingAndIDsAbove255StayWhole)
{
    struct Case {
        QByteArray siteId, netId;
        int ecrs;
    } cases[] = {{"", "12", 2}, {"3", "0", 2}, {"3", "12", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.siteId.toStdString() + "/" + c.netId.toStdString() + "/" + std::to_string(c.ecrs));
        const QString sgp = site(c.siteId, c.netId, c.ecrs, "EdfFiles=KEEP.EDF\r\n");
        DialogService::clearScript();
        EXPECT_EQ(jobs_->OpenJob(sgp), 902);
        EXPECT_FALSE(orvik::jobState().JobOpen);
        ASSERT_EQ(DialogService::requests().size(), 1u);
        EXPECT_EQ(DialogService::requests()[0].icon, QMessageBox::Critical);
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("shop"))));
        EXPECT_EQ(key("EdfFiles"), "KEEP.EDF");
    }

    // A stated register count far past the file's sections opens the registers there are.
    QByteArray absurd;
    {
        QFile f(site("3", "12", 1));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        absurd = f.readAll().replace("EcrCount=1", "EcrCount=2000000000");
    }
    common::IniDocument ini(absurd.toStdString());
    orvik::SiteNetwork net;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(orvik::ReadSiteNetwork(ini, "PoSNetwork1-1", net));
    EXPECT_EQ(net.ecrCount, 1);
    EXPECT_EQ(orvik::BuildSiteEdfList(net, "All").size(), 2u);
    EXPECT_LT(clock.elapsed(), 1000);

    const QString sgp = site("300", "12", 1);
    initFiles_[150] = writeEdf(QStringLiteral("init150.edf"), kSource, 150);
    whenShown(QStringLiteral("EditContentSelectFrom"), [](QWidget* w) {
        w->findChild<QPushButton*>(QStringLiteral("NewBtn"))->click();
    });
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    EXPECT_TRUE(QFileInfo::exists(job("S300P012.EDF")));
    EXPECT_TRUE(QFileInfo::exists(job("S300P012E001.EDF")));
    EXPECT_EQ(orvik::jobState().EdfList[1].data.SiteId, 300);
}

}  // namespace
}  // namespace jobtest

namespace jobtest {
namespace {

// The box after a failed site run names each register whose line failed, by
// its name and its network and register IDs, before the retry question.
TEST_F(SiteJobTest, TheErrorBoxNamesTheRegistersThatFailed)
{
    const QString sgp = site("3", "12", 3, "PCServe=0\r\n");
    initFiles_[150] = writeEdf(QStringLiteral("init150.edf"), kSource, 150);
    whenShown(QStringLiteral("EditContentSelectFrom"), [](QWidget* w) {
        w->findChild<QPushButton*>(QStringLiteral("NewBtn"))->click();
    });
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    writeEdf(QStringLiteral("shop/S003P012.sed"), {"0401:1/NEW"}, -1);
    job::CommCalls calls = jobs_->commCalls();
    calls.siteJobFile = [&](const QString&, const QString& jobFile, QWidget*) {
        std::string out;
        for (const QByteArray& line : QByteArray::fromStdString(readFile(jobFile)).split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            QByteArray done = line.trimmed();
            const bool fail = done.startsWith("3,12,2,") || done.startsWith("3,12,3,");
            done.replace(",-1,\"Send Preset Data\"", fail ? ",13,\"Send Preset Data\"" : ",0,\"Send Preset Data\"");
            out += done.toStdString() + "\r\n";
        }
        QFile f(jobFile);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(out.data(), qint64(out.size()));
        return 13;
    };
    jobs_->setCommCalls(calls);
    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::Ok);
    DialogService::queueButton(QMessageBox::No);
    jobs_->SendEditedData(QString());

    ASSERT_EQ(DialogService::requests().size(), 2u) << "the error and the retry question";
    EXPECT_EQ(DialogService::requests()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(DialogService::requests()[0].text,
              QStringLiteral("FTP Communication Error\n"
                             "Register \"Back\" (network ID 12, register ID 2) failed with error 13.\n"
                             "Register \"Bar\" (network ID 12, register ID 3) failed with error 13."));
    EXPECT_EQ(DialogService::requests()[1].icon, QMessageBox::Question);
}

// A stored list the network's registers do not account for is not taken as it stands:
// the names of another network give way to the network's own, names past the register
// count are named to the user, and a new register takes no file a deleted one left.
TEST_F(SiteJobTest, AStoredListOfAnotherNetworkOrBeyondTheRegistersIsNotTakenSilently)
{
    QDir().mkpath(path(QStringLiteral("shop")));
    const std::vector<std::string> mine = {"0406:1/MINE"};
    // Another network's files, ready to open: the contents dialog comes, nothing is taken.
    writeEdf(QStringLiteral("shop/S003P007.EDF"), {"0101:1/00"}, 150);
    writeEdf(QStringLiteral("shop/S003P007E001.EDF"), {"0406:1/OTHER"}, 150);
    QString sgp = site("3", "12", 1, "EdfFiles=S003P007.EDF,S003P007E001.EDF\r\nPerECREditContents=0406\r\n");
    bool shown = false;
    whenShown(QStringLiteral("EditContentSelectFrom"), [&shown](QWidget* w) {
        shown = true;
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CanBtn")), Qt::LeftButton);
    });
    DialogService::clearScript();
    EXPECT_EQ(jobs_->OpenJob(sgp), 902);
    EXPECT_TRUE(shown) << "network 7's files are not network 12's";
    EXPECT_EQ(key("EdfFiles"), "S003P007.EDF,S003P007E001.EDF");

    // Three names for two registers: the job opens from the first two and says so.
    for (int r = 1; r <= 3; ++r)
        writeEdf(QStringLiteral("shop/S003P012E00%1.EDF").arg(r), {"0406:1/R" + std::to_string(r)}, 150);
    writeEdf(QStringLiteral("shop/S003P012.EDF"), {"0101:1/00"}, 150);
    sgp = site("3", "12", 2, "EdfFiles=S003P012.EDF,S003P012E001.EDF,S003P012E002.EDF,S003P012E003.EDF\r\nPerECREditContents=0406\r\n");
    DialogService::clearScript();
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    ASSERT_EQ(DialogService::requests().size(), 1u);
    EXPECT_EQ(DialogService::requests()[0].icon, QMessageBox::Information);
    EXPECT_EQ(DialogService::requests()[0].text,
              QStringLiteral("The PoS network has 2 ECR(s) but its EDF list names more: S003P012E003.EDF is not used. "
                             "Check that each ECR holds its own data before sending."));
    EXPECT_EQ(orvik::jobState().EdfList.size(), 3u);
    jobs_->AFile_CloseExecute();

    // A register past the stored names does not take the file a deleted register left.
    sgp = site("3", "12", 3, "EdfFiles=S003P012.EDF,S003P012E001.EDF,S003P012E002.EDF\r\nPerECREditContents=0406\r\n");
    DialogService::clearScript();
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    EXPECT_EQ(key("EdfFiles"), "S003P012.EDF,S003P012E001.EDF,S003P012E002.EDF,S003P012E004.EDF");
    EXPECT_EQ(readFile(job("S003P012E004.EDF")), std::string("0406:1/R1\r\n\x1A" "0150"));
    EXPECT_EQ(readFile(job("S003P012E003.EDF")), std::string("0406:1/R3\r\n\x1A" "0150"));
    ASSERT_EQ(DialogService::requests().size(), 1u) << "the new register's copy is named";
    EXPECT_EQ(DialogService::requests()[0].text, QStringLiteral("\"Bar\" data is not found.\r\nEDF is copied from EDF of \"Front\"."));
}

// A file that holds no register network (random bytes named .sgp) opened as a
// job says so, naming the file, and opens nothing.
TEST_F(SiteJobTest, AFileWithoutAnyNetworkSaysSo)
{
    QByteArray noise(50 * 1024, '\0');
    QRandomGenerator random(71);
    for (char& c : noise)
        c = char(random.bounded(256));
    const QString sgp = path(QStringLiteral("noise.sgp"));
    {
        QFile f(sgp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(noise);
    }
    DialogService::clearScript();
    EXPECT_EQ(jobs_->OpenJob(sgp), 902);
    EXPECT_FALSE(orvik::jobState().JobOpen);
    ASSERT_EQ(DialogService::requests().size(), 1u);
    EXPECT_EQ(DialogService::requests()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(DialogService::requests()[0].text,
              QStringLiteral("\"%1\" holds no PoS network.").arg(QDir::toNativeSeparators(sgp)));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("noise"))));
}

// The stored names go into the site file only with the job: Cancel in the
// contents dialog leaves "EdfFiles" as it was, names outside the job folder too.
// Use EDF starts beside the site file while no folder is remembered for it;
// once an EDF was used, in that EDF's folder, until that folder is gone.
TEST_F(SiteJobTest, UseEdfStartsInTheSiteFilesFolderUntilAFolderIsRemembered)
{
    const QString sgp = site();
    QDir().mkpath(path(QStringLiteral("edfs")));
    const QString source = writeEdf(QStringLiteral("edfs/source.edf"), kSource, 150);
    ASSERT_NE(QDir::cleanPath(QFile::decodeName(QByteArray::fromStdString(orvik::jobState().DefaultDir))), QDir::cleanPath(dir_.path()));
    // Opens the network through Use EDF with source; the folder its dialog started in.
    const auto useEdfStart = [&]() -> std::string {
        DialogService::clearScript();
        DialogService::queueFileName(source);
        DialogService::queueButton(QMessageBox::Yes);  // the files that hold data may be replaced
        whenShown(QStringLiteral("EditContentSelectFrom"), [](QWidget* w) {
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("OpenBtn")), Qt::LeftButton);
        });
        EXPECT_EQ(jobs_->OpenJob(sgp), 0);
        jobs_->AFile_CloseExecute();
        // The network's job file of another model brings the dialog back next time.
        writeEdf(QStringLiteral("shop/S003P012.EDF"), {"0101:1/OLD"}, 151);
        for (const auto& r : DialogService::requests())
            if (r.kind == DialogService::Kind::OpenFile)
                return QDir::cleanPath(r.text).toStdString();
        return "(no file dialog)";
    };
    EXPECT_EQ(useEdfStart(), QDir::cleanPath(dir_.path()).toStdString()) << "beside the site file";
    EXPECT_EQ(useEdfStart(), path(QStringLiteral("edfs")).toStdString()) << "the remembered folder";
    QDir().mkpath(path(QStringLiteral("copies")));
    ASSERT_TRUE(QFile::rename(source, path(QStringLiteral("copies/source.edf"))));
    ASSERT_TRUE(QDir(path(QStringLiteral("edfs"))).removeRecursively());
    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("copies/source.edf")));
    DialogService::queueButton(QMessageBox::Yes);
    whenShown(QStringLiteral("EditContentSelectFrom"), [](QWidget* w) {
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("OpenBtn")), Qt::LeftButton);
    });
    EXPECT_EQ(jobs_->OpenJob(sgp), 0);
    ASSERT_FALSE(DialogService::requests().empty());
    EXPECT_EQ(QDir::cleanPath(DialogService::requests().front().text).toStdString(), QDir::cleanPath(dir_.path()).toStdString())
        << "a remembered folder since deleted gives the site file's folder again";
}

// Both lists of the contents dialog show every caption whole, without a
// sideways scroll bar, also the longest, once it is moved to the registers'
// list; the dialog stays on the screen.
TEST_F(SiteJobTest, TheContentsDialogShowsEveryCaptionWholeInBothLists)
{
    addModel(150, {{101, 201, 202, 401, 406, 602, 9001}, {}});
    const QString sgp = site();
    QStringList faults;
    bool shown = false;
    whenShown(QStringLiteral("EditContentSelectFrom"), [&](QWidget* w) {
        shown = true;
        auto* net = w->findChild<QListWidget*>(QStringLiteral("NetList"));
        auto* ecr = w->findChild<QListWidget*>(QStringLiteral("EcrList"));
        // Each caption of list against the room its list gives it.
        const auto check = [&](QListWidget* list) {
            QApplication::processEvents();
            if (list->horizontalScrollBar()->isVisible())
                faults << list->objectName() + QStringLiteral(": sideways scroll bar");
            for (int i = 0; i < list->count(); ++i) {
                const QString text = list->item(i)->text();
                const int need = list->fontMetrics().horizontalAdvance(text);
                const QRect cell = list->visualItemRect(list->item(i));
                if (cell.left() + need > list->viewport()->width())
                    faults << QStringLiteral("%1: \"%2\" needs %3, has %4")
                                  .arg(list->objectName(), text)
                                  .arg(need)
                                  .arg(list->viewport()->width() - cell.left());
            }
        };
        bool longest = false;
        for (int i = 0; i < net->count(); ++i)
            longest |= net->item(i)->text() == QStringLiteral("Cheque Cashing / Currency Exchange Charge Rate");
        EXPECT_TRUE(longest) << "the long caption is offered";
        check(net);
        selectCodes(net, {QStringLiteral("0602"), QStringLiteral("0201")});
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("MoveBtn")), Qt::LeftButton);
        EXPECT_EQ(ecr->count(), 2);
        check(ecr);
        const QRect screen = w->screen()->availableGeometry();
        if (!screen.contains(w->frameGeometry()))
            faults << QStringLiteral("the dialog at %1,%2 %3 x %4 leaves the screen")
                          .arg(w->x())
                          .arg(w->y())
                          .arg(w->width())
                          .arg(w->height());
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CanBtn")), Qt::LeftButton);
    });
    EXPECT_EQ(jobs_->OpenJob(sgp), 902);
    EXPECT_TRUE(shown);
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(SiteJobTest, CancelInTheContentsDialogLeavesTheStoredNames)
{
    const QByteArray stored = "../outside.edf," + QFile::encodeName(path(QStringLiteral("elsewhere.edf")));
    const QString sgp = site("3", "12", 3, "EdfFiles=" + stored + "\r\nPerECREditContents=0406\r\n");
    const QByteArray before = QByteArray::fromStdString(readFile(sgp));
    bool shown = false;
    whenShown(QStringLiteral("EditContentSelectFrom"), [&shown](QWidget* w) {
        shown = true;
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CanBtn")), Qt::LeftButton);
    });
    DialogService::clearScript();
    EXPECT_EQ(jobs_->OpenJob(sgp), 902);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(orvik::jobState().JobOpen);
    EXPECT_EQ(key("EdfFiles"), stored.toStdString());
    EXPECT_EQ(QByteArray::fromStdString(readFile(sgp)), before);
}

// F1 in the contents dialog, wherever its keyboard is, shows the dialog's own
// page, as its Help button does (it showed the contents).
TEST_F(SiteJobTest, F1InTheContentsDialogShowsItsOwnPage)
{
    const QString sgp = site();
    QDir().mkpath(path(QStringLiteral("HELP/orvik")));
    for (const char *page : {"index.html", "125.html"}) {
        QFile file(path(QStringLiteral("HELP/orvik/") + QLatin1String(page)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html/>");
    }
    orvik::HelpSystem &help = orvik::HelpSystem::instance();
    const QString helpFile = help.helpFile();
    help.setHelpFile(path(QStringLiteral("orvik.chm")));
    QStringList shown;
    help.setViewer([&shown](const QString &file) {
        shown << QFileInfo(file).fileName();
        return true;
    });
    whenShown(QStringLiteral("EditContentSelectFrom"), [](QWidget *w) {
        // The keys go to the dialog in front, as the window system gives it them.
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        for (const char *name : {"NetList", "MoveBtn"}) {
            auto *at = w->findChild<QWidget *>(QLatin1String(name));
            at->setFocus();
            QTest::keyClick(at, Qt::Key_F1);
        }
        w->findChild<QPushButton *>(QStringLiteral("HlpBtn"))->click();
        w->findChild<QPushButton *>(QStringLiteral("CanBtn"))->click();
    });
    EXPECT_EQ(jobs_->OpenJob(sgp), 902);
    help.setViewer(nullptr);
    help.setHelpFile(helpFile);
    EXPECT_EQ(shown, QStringList(3, QStringLiteral("125.html")));
}

}  // namespace
}  // namespace jobtest
