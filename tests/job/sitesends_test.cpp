// A multi-site job's sends as the registers get them: Send EDF All, the partial
// sends, Date & Time, the edits of the network and of one register, the retry
// of the registers still pending and the bitmaps through the network's PC server.
#include "sitejobfixture.h"

namespace jobtest {
namespace {
// SendEditedData appends the pending lines of the network's .sed to the .sed of each register,
// writes a job file with one line per register and hands it to siteJobFile. The test replaces that
// call, so the statuses it writes back decide which register files are deleted and which are kept
// for the next send.
TEST_F(SiteJobTest, SendingGivesEveryRegisterTheNetworksLinesAndRetriesOnlyTheFailedOnes)
{
    const QString sgp = site("3", "12", 3, "PCServe=0\r\n");
    initFiles_[150] = writeEdf(QStringLiteral("init150.edf"), kSource, 150);
    // The click is arranged before OpenJob, because the dialog comes up during that call and has
    // to be answered for it to go on.
    whenShown(QStringLiteral("EditContentSelectFrom"), [](QWidget* w) {
        w->findChild<QPushButton*>(QStringLiteral("NewBtn"))->click();
    });
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    writeEdf(QStringLiteral("shop/S003P012.sed"), {"0401:1/NEW"}, -1);
    // Register 2 has a pending line of its own, which makes the order of the merge visible: its
    // own line has to stay ahead of the one from the network.
    writeEdf(QStringLiteral("shop/S003P012E002.sed"), {"0406:1/R2"}, -1);
    writeEdf(QStringLiteral("shop/S003P012.seb"), {"pic.bmp"}, -1);

    // The site run: every line is seen; the second register fails the first time.
    std::vector<std::vector<std::string>> runs;
    // The counter drops only when a line of register 2 is met, because && skips the decrement for
    // the others. It goes from 1 to 0 on the first run, where the test 1 > 0 makes the line fail,
    // and from 0 to -1 on the second, where it passes.
    int failures = 1;
    job::CommCalls calls = jobs_->commCalls();
    calls.siteJobFile = [&](const QString& siteFile, const QString& jobFile, QWidget*) {
        EXPECT_EQ(siteFile, sgp);
        std::vector<std::string> lines;
        std::string out;
        for (const QByteArray& line : QByteArray::fromStdString(readFile(jobFile)).split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            // The line is recorded before its status is rewritten, so the checks below see the -1
            // the sender wrote.
            lines.push_back(line.trimmed().toStdString());
            QByteArray done = line.trimmed();
            const bool fail = done.startsWith("3,12,2,") && failures-- > 0;
            // The text after the status is part of the pattern, so a -1 elsewhere in the line, for
            // instance in the path, is left alone.
            done.replace(",-1,\"Send Preset Data\"", fail ? ",5,\"Send Preset Data\"" : ",0,\"Send Preset Data\"");
            out += done.toStdString() + "\r\n";
        }
        // The outcome of each register travels back in the job file itself, which is overwritten
        // with the new status fields. The return value covers the run as a whole and cannot tell
        // which register failed.
        QFile f(jobFile);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(out.data(), qint64(out.size()));
        runs.push_back(lines);
        // After the first run failures is 0 and there were three lines, so the result is 5. After
        // the second it is -1, so the result is 0.
        return failures < 0 ? 0 : (lines.size() > 1 ? 5 : 0);
    };
    jobs_->setCommCalls(calls);
    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::No);
    jobs_->SendEditedData(QString());

    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].size(), 3u);
    EXPECT_EQ(runs[0][0], "3,12,1,V,0,\"\",\"" + QFile::encodeName(job("S003P012E001.sed")).toStdString()
                              + "\",-1,\"Send Preset Data\",0,0");
    // Once its lines are in the files of the registers, the network's own send file has to go, or
    // the next send would append them again.
    EXPECT_FALSE(QFileInfo::exists(job("S003P012.sed")));
    EXPECT_FALSE(QFileInfo::exists(job("S003P012E001.sed")));
    EXPECT_FALSE(QFileInfo::exists(job("S003P012E003.sed")));
    // Register 2 ended with status 5, so its file is kept, and it already holds the merged data.
    // The retry needs nothing more from the network's file.
    EXPECT_EQ(readFile(job("S003P012E002.sed")), "0406:1/R2\r\n0401:1/NEW\r\n");
    EXPECT_FALSE(QFileInfo::exists(job("S003P012.seb"))) << "no PC server: the bitmap list goes";
    ASSERT_EQ(DialogService::requests().size(), 2u) << "the error and the retry question";
    EXPECT_EQ(DialogService::requests()[1].icon, QMessageBox::Question);

    // Sending again retries the register that failed, and only it.
    failures = 0;
    DialogService::clearScript();
    jobs_->SendEditedData(QString());
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(runs[1].size(), 1u);
    // rfind with start position 0 can match only at the beginning, so this is a starts-with check.
    // The tests below use the same form.
    EXPECT_TRUE(runs[1][0].rfind("3,12,2,V,", 0) == 0) << runs[1][0];
    EXPECT_FALSE(QFileInfo::exists(job("S003P012E002.sed")));
    EXPECT_TRUE(DialogService::requests().empty());
    EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("~zelm*")}, QDir::Files).isEmpty()) << "no job file is left";
}

TEST_F(SiteJobTest, SendEdfAllLeavesOutTheSkipCodesAndDateAndTimeGivesEveryRegisterATLine)
{
    ModelParams mp = kModel;
    // Parameter 1320 of the model holds the skip list of Send EDF All. 0101_Flag is cut to 0101,
    // so lines beginning with 0101: must not reach a register. The model is added before OpenJob
    // so that the job is opened with it.
    mp.params[1320] = "0101_Flag,9001_Plu";
    addModel(150, mp);
    const QString sgp = site("3", "12", 3, "PCServe=1\r\n");
    initFiles_[150] = writeEdf(QStringLiteral("init150.edf"), kSource, 150);
    whenShown(QStringLiteral("EditContentSelectFrom"), [](QWidget* w) {
        w->findChild<QPushButton*>(QStringLiteral("NewBtn"))->click();
    });
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    // A pending line for one register alone makes the send of pending data a run of its own, with
    // one line, ahead of the run with the whole EDFs.
    writeEdf(QStringLiteral("shop/S003P012E002.sed"), {"0406:1/R2"}, -1);

    // Every run is recorded with the data of the files its lines name; register 3
    // fails until the last run.
    struct Run { std::vector<std::string> lines; std::vector<std::string> data; };
    std::vector<Run> runs;
    bool failThird = true;
    job::CommCalls calls = jobs_->commCalls();
    calls.siteJobFile = [&](const QString& siteFile, const QString& jobFile, QWidget*) {
        EXPECT_EQ(siteFile, sgp);
        Run run;
        std::string out;
        int r = 0;
        for (const QByteArray& raw : QByteArray::fromStdString(readFile(jobFile)).split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.isEmpty())
                continue;
            run.lines.push_back(line.toStdString());
            // Splitting at commas is enough here as long as the temporary path contains none.
            // Field 6 is then the quoted file name, and taking it from 1 with two characters fewer
            // strips the quotes. For a T line the field is just two quotes, which gives an empty
            // name and no file to read.
            const QList<QByteArray> f = line.split(',');
            const QByteArray file = f.size() > 6 ? f[6].mid(1, f[6].size() - 2) : QByteArray();
            // The data is read during the run because the copies that the lines name are deleted
            // when the send ends.
            run.data.push_back(file.isEmpty() ? std::string() : readFile(QFile::decodeName(file)));
            const bool fail = line.startsWith("3,12,3,") && failThird;
            QByteArray done = line;
            done.replace(",-1,", fail ? ",5," : ",0,");
            out += done.toStdString() + "\r\n";
            if (fail)
                r = 5;
        }
        QFile f(jobFile);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(out.data(), qint64(out.size()));
        runs.push_back(run);
        return r;
    };
    jobs_->setCommCalls(calls);
    job::CommCommands commands(jobs_.get(), win_);

    DialogService::clearScript();
    // The answers are used in order: Ok closes the error box about register 3, then No declines
    // the retry question.
    DialogService::queueButton(QMessageBox::Ok);
    DialogService::queueButton(QMessageBox::No);
    commands.AComm_SendEDFAllExecute();
    // The pending data goes first (register 3 fails, No), then the whole EDFs.
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(runs[0].lines.size(), 1u);
    EXPECT_TRUE(runs[0].lines[0].rfind("3,12,2,V,", 0) == 0) << runs[0].lines[0];
    // Declining the retry concerns the run with the whole EDFs. The pending line of register 2
    // went through in the run before it, so its file is gone all the same.
    EXPECT_FALSE(QFileInfo::exists(job("S003P012E002.sed")));
    const Run& all = runs[1];
    ASSERT_EQ(all.lines.size(), 3u);
    for (int r = 0; r < 3; ++r) {
        EXPECT_TRUE(all.lines[size_t(r)].rfind("3,12," + std::to_string(r + 1) + ",V,0,\"\",\"", 0) == 0);
        // The copies are taken from the lines as written, so the status is still -1 here, register
        // 3 included.
        EXPECT_NE(all.lines[size_t(r)].find("\",-1,\"Send Preset Data\",0,0"), std::string::npos);
        // Each copy combines the register's own EDF with the network's, less the skip codes. That
        // is why lines must be present from both sources while 0101 and 9001 are absent from
        // either.
        const std::string& data = all.data[size_t(r)];
        EXPECT_EQ(data.find("0101:"), std::string::npos) << "skip code 0101: " << data;
        EXPECT_EQ(data.find("9001:"), std::string::npos) << "skip code 9001: " << data;
        EXPECT_EQ(data.find('\x1a'), std::string::npos) << "no trailer";
        EXPECT_NE(data.find("0201:1/K1"), std::string::npos) << "the register's own lines: " << data;
        EXPECT_NE(data.find("0401:1/KEY"), std::string::npos) << "the network's lines: " << data;
    }
    ASSERT_EQ(DialogService::requests().size(), 2u) << "the error and the retry question";
    // Every copy goes, the failed register's too: the next send makes its own.
    for (size_t r = 0; r < 3; ++r)
        EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(QByteArray::fromStdString(all.lines[r]).split(',')[6].mid(1).chopped(1))))
            << r;

    // Date and time: one T line per register; Yes retries only the failed one.
    runs.clear();
    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::Ok);
    DialogService::queueButton(QMessageBox::Yes);
    failThird = true;
    // The init-capture copies the present function before calls.siteJobFile is replaced. Capturing
    // calls by reference and calling its member would make the new function call itself without
    // end. Clearing failThird after the first run lets the retry succeed.
    calls.siteJobFile = [&, inner = calls.siteJobFile](const QString& s, const QString& j, QWidget* w) {
        const int r = inner(s, j, w);
        failThird = false;
        return r;
    };
    jobs_->setCommCalls(calls);
    commands.AComm_SetTimeDateExecute();
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(runs[0].lines.size(), 3u);
    // Setting the time needs no file, so both quoted fields are empty. The type letter T and the
    // description are what set this line apart from a preset send.
    EXPECT_EQ(runs[0].lines[1], "3,12,2,T,0,\"\",\"\",-1,\"Send Time & Date Data\",0,0");
    ASSERT_EQ(runs[1].lines.size(), 1u);
    EXPECT_TRUE(runs[1].lines[0].rfind("3,12,3,T,", 0) == 0) << runs[1].lines[0];
    EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("~zelm*")}, QDir::Files).isEmpty()) << "no job file is left";

    // The PC server switch of a site is the network's "PCServe".
    DialogService::clearScript();
    EXPECT_TRUE(commands.CheckUsePcSrver());
    // The section is numbered by position, network 1 of site 1, not by the IDs 3 and 12. The value
    // is changed in the site file while the job is open, and the next check has to see it without
    // the job being opened again.
    common::IniWriteString("PoSNetwork1-1", "PCServe", "0", sgp);
    EXPECT_FALSE(commands.CheckUsePcSrver());
    EXPECT_EQ(DialogService::requests().size(), 1u) << "the warning";
}

// A file that cannot be opened gives the same empty string as an empty file, so recorded data that
// is empty may also mean that the named file was missing.
std::string fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// A site run recorded with the data of the files its lines name; failing(line) gives the
// status a line ends with (0 done); the result is the last failing status.
struct SiteRun {
    std::vector<std::string> lines;
    std::vector<std::string> data;
};
// The result keeps a reference to runs, so that vector must outlive the installed call. The
// failing function is copied, so a later change of behaviour has to come through something it
// captures by reference.
std::function<int(const QString&, const QString&, QWidget*)> recordingRun(std::vector<SiteRun>& runs,
                                                                          std::function<int(const QByteArray&)> failing)
{
    return [&runs, failing](const QString&, const QString& jobFile, QWidget*) {
        SiteRun run;
        std::string out;
        int r = 0;
        for (const QByteArray& raw : QByteArray::fromStdString(fileBytes(jobFile)).split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.isEmpty())
                continue;
            run.lines.push_back(line.toStdString());
            const QList<QByteArray> f = line.split(',');
            // Field 6 is the quoted path and field 7 the status. Both positions hold only while
            // the path contains no comma. A line with fewer fields counts as having no file.
            const QByteArray file = f.size() > 6 ? f[6].mid(1, f[6].size() - 2) : QByteArray();
            run.data.push_back(file.isEmpty() ? std::string() : fileBytes(QFile::decodeName(file)));
            const int status = failing(line);
            // Rewriting one field and joining the rest again leaves the other text as it was, so
            // this works for V, G and T lines alike, whatever their description says.
            QList<QByteArray> done = f;  // the status field rewritten, as the site run does
            if (done.size() > 7)
                done[7] = QByteArray::number(status);
            out += done.join(',').toStdString() + "\r\n";
            if (status != 0)
                r = status;
        }
        QFile f(jobFile);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(out.data(), qint64(out.size()));
        runs.push_back(run);
        return r;
    };
}

TEST_F(SiteJobTest, PartialSendGivesEveryRegisterItsOwnSelectionWithTheNetworksLines)
{
    const QString sgp = site("3", "12", 3, "PCServe=0\r\n");
    initFiles_[150] = writeEdf(QStringLiteral("init150.edf"), kSource, 150);
    whenShown(QStringLiteral("EditContentSelectFrom"), [](QWidget* w) {
        w->findChild<QPushButton*>(QStringLiteral("NewBtn"))->click();
    });
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    // Each line belongs to a different kind of data, so a selection that takes too much shows up
    // at once in the recorded files. The registers differ too: register 2 has no PLU of its own
    // and is the one with a clerk.
    writeEdf(QStringLiteral("shop/S003P012.EDF"), {"0101:1/00", "9001:Pnet\tNET", "0601:1/R1", "6001:1/X"}, 150);
    // The lower-case pb is there for the sort. Compared byte by byte it would come after Pnet,
    // while ignoring case it comes before it, and the second is what the expected data asks for.
    writeEdf(QStringLiteral("shop/S003P012E001.EDF"), {"9001:pb\tB", "0611:1/R2", "0406:1/T1"}, 150);
    writeEdf(QStringLiteral("shop/S003P012E002.EDF"), {"0406:1/T2", "7001:1/ANNA"}, 150);
    writeEdf(QStringLiteral("shop/S003P012E003.EDF"), {"9001:Pa\tA"}, 150);
    const std::string pending = "0406:1/NOT SENT\r\n";
    writeEdf(QStringLiteral("shop/S003P012E001.sed"), {"0406:1/NOT SENT"}, -1);

    std::vector<SiteRun> runs;
    int failFor = 3;  // the register whose line fails once
    job::CommCalls calls = jobs_->commCalls();
    // The lambda resets failFor to 0 when it fails a line, so a register fails once and its retry
    // passes. Since failFor is captured by reference, the test can arm it again for a later send,
    // and 0 means that no line fails.
    calls.siteJobFile = recordingRun(runs, [&](const QByteArray& line) {
        if (failFor && line.startsWith("3,12," + QByteArray::number(failFor) + ",")) {
            failFor = 0;
            return 5;
        }
        return 0;
    });
    jobs_->setCommCalls(calls);
    job::CommCommands commands(jobs_.get(), win_);
    auto noTempFiles = [&] { return QDir(dir_.path()).entryList({QStringLiteral("~zelm*")}, QDir::Files).isEmpty(); };

    // PLUs: every register its own and the network's, sorted; register 3 fails, Yes sends it alone.
    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::Ok);
    DialogService::queueButton(QMessageBox::Yes);
    commands.AComm_SendEdfPLUExecute();
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(runs[0].lines.size(), 3u);
    // Register 1 gets pb before Pnet, register 2 just the line of the network, and register 3 Pa
    // before Pnet.
    const std::vector<std::string> plus = {"9001:pb\tB\r\n9001:Pnet\tNET\r\n", "9001:Pnet\tNET\r\n",
                                           "9001:Pa\tA\r\n9001:Pnet\tNET\r\n"};
    for (size_t r = 0; r < 3; ++r) {
        EXPECT_TRUE(runs[0].lines[r].rfind("3,12," + std::to_string(r + 1) + ",V,0,\"\",\"", 0) == 0) << runs[0].lines[r];
        EXPECT_NE(runs[0].lines[r].find("\",-1,\"Send Preset Data\",0,0"), std::string::npos);
        EXPECT_EQ(runs[0].data[r], plus[r]) << "register " << r + 1;
    }
    ASSERT_EQ(runs[1].lines.size(), 1u);
    EXPECT_TRUE(runs[1].lines[0].rfind("3,12,3,V,", 0) == 0) << runs[1].lines[0];
    // The retry must carry the same data as the failed line, so the selection file of register 3
    // has to be kept until the question has been answered.
    EXPECT_EQ(runs[1].data[0], plus[2]);
    EXPECT_EQ(DialogService::requests().size(), 2u) << "the error and the retry question";
    // The selection is emptied after the send, so that the clerk send further down does not start
    // with the PLUs still chosen.
    EXPECT_TRUE(commands.Selection().empty());
    EXPECT_TRUE(noTempFiles());
    EXPECT_EQ(readFile(job("S003P012E001.sed")), pending) << "a partial send leaves the pending data alone";

    // Clerks next: only the register that has one gets a line.
    runs.clear();
    DialogService::clearScript();
    // No button is queued, since a send that goes through asks nothing. The network and registers
    // 1 and 3 have no clerk line, so nothing is written for those two and they get no job line.
    commands.AComm_SendEdfClerkExecute();
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].lines.size(), 1u);
    EXPECT_TRUE(runs[0].lines[0].rfind("3,12,2,V,", 0) == 0) << runs[0].lines[0];
    EXPECT_EQ(runs[0].data[0], "7001:1/ANNA\r\n");

    // Rates are 0600-0699 only; register 2 fails and No drops its file as well.
    runs.clear();
    failFor = 2;
    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::Ok);
    DialogService::queueButton(QMessageBox::No);
    commands.AComm_SendEdfRateExecute();
    ASSERT_EQ(runs.size(), 1u);
    // The network's 0601 line goes to each register, so all three have something to send although
    // register 1 alone has a rate of its own.
    ASSERT_EQ(runs[0].data.size(), 3u);
    EXPECT_EQ(runs[0].data[0], "0611:1/R2\r\n0601:1/R1\r\n");
    EXPECT_EQ(runs[0].data[1], "0601:1/R1\r\n");
    EXPECT_TRUE(noTempFiles());

    // The customize dialog offers the categories of the network EDF's model and sends
    // the ticked one to every register.
    runs.clear();
    DialogService::clearScript();
    int offered = 0;
    // The handler runs while the dialog is open, so it must be in place before the command is
    // started. It picks the category by its text and not by its row, which keeps the test
    // independent of the order of the list.
    whenShown(QStringLiteral("SendEdfCustomizeForm"), [&](QWidget* w) {
        auto* list = w->findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
        offered = list->count();
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == QStringLiteral("PLU"))
                list->item(i)->setCheckState(Qt::Checked);
        w->findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
    });
    commands.AComm_SendEdfCustomizeExecute();
    EXPECT_GT(offered, 1);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].data.size(), 3u);
    EXPECT_EQ(runs[0].data[2], plus[2]);

    // A network EDF without record lines: the registers still send their own.
    runs.clear();
    writeEdf(QStringLiteral("shop/S003P012.EDF"), {}, 150);
    commands.AComm_SendEdfPLUExecute();
    ASSERT_EQ(runs.size(), 1u);
    // Register 2 has no PLU of its own and now gets none from the network, so it drops out. From
    // here the position in the run is not the register number: index 1 is register 3.
    ASSERT_EQ(runs[0].lines.size(), 2u);
    EXPECT_EQ(runs[0].data[0], "9001:pb\tB\r\n");
    EXPECT_EQ(runs[0].data[1], "9001:Pa\tA\r\n");
    EXPECT_TRUE(runs[0].lines[1].rfind("3,12,3,V,", 0) == 0) << runs[0].lines[1];
    EXPECT_TRUE(noTempFiles());
}

// Send EDF All of a site whose files changed under the open job: a register whose
// own EDF is gone or that the site file no longer holds is named, with its file and
// why, before anything goes; No sends nothing (not even the pending data), Yes sends
// the others, and the one named gets no line.
TEST_F(SiteJobTest, SendEdfAllNamesTheRegistersItCannotCarryBeforeAnythingGoes)
{
    const QString sgp = site("3", "12", 3, "PCServe=0\r\n");
    initFiles_[150] = writeEdf(QStringLiteral("init150.edf"), kSource, 150);
    whenShown(QStringLiteral("EditContentSelectFrom"), [](QWidget* w) {
        w->findChild<QPushButton*>(QStringLiteral("NewBtn"))->click();
    });
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    // The EDFs made by OpenJob are replaced by short ones, so the data of each copy can be
    // compared as a whole. The network's line is expected after the register's own.
    writeEdf(QStringLiteral("shop/S003P012.EDF"), {"0401:1/KEY"}, 150);
    for (int r = 1; r <= 3; ++r)
        writeEdf(QStringLiteral("shop/S003P012E00%1.EDF").arg(r), {"0406:1/TILL" + std::to_string(r)}, 150);
    writeEdf(QStringLiteral("shop/S003P012E001.sed"), {"0406:1/PENDING"}, -1);

    std::vector<SiteRun> runs;
    job::CommCalls calls = jobs_->commCalls();
    calls.siteJobFile = recordingRun(runs, [](const QByteArray&) { return 0; });
    jobs_->setCommCalls(calls);
    job::CommCommands commands(jobs_.get(), win_);
    QStringList said;
    // Only the status text of the signal is collected. An empty list later shows that the command
    // did not report a send.
    QObject::connect(&commands, &job::CommCommands::reported, [&](const QString& status, const QString&) { said << status; });
    // Everything recorded is cleared before the command runs, so each check below sees the outcome
    // of one send. The queued button answers the question about the registers that cannot go.
    const auto sendAll = [&](QMessageBox::StandardButton answer) {
        runs.clear();
        said.clear();
        DialogService::clearScript();
        DialogService::queueButton(answer);
        commands.AComm_SendEDFAllExecute();
    };
    const QString third = job("S003P012E003.EDF");
    // The file is moved away after OpenJob, so the open job still lists the register while its EDF
    // is missing. Moving it instead of deleting it lets the test put it back later.
    ASSERT_TRUE(QFile::rename(third, path(QStringLiteral("away.edf"))));
    const QString question = QStringLiteral("Register \"Bar\" cannot be sent: %1: No such file or directory\n\nSend the other registers?")
                                 .arg(third);

    // No: nothing goes, the pending data stay.
    sendAll(QMessageBox::No);
    EXPECT_TRUE(runs.empty());
    ASSERT_EQ(DialogService::requests().size(), 1u);
    EXPECT_EQ(DialogService::requests()[0].icon, QMessageBox::Question);
    EXPECT_EQ(DialogService::requests()[0].text, question);
    EXPECT_TRUE(said.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(job("S003P012E001.sed")));

    // Yes: the pending data of the registers that go, then the whole EDFs of the
    // first two registers. The third's pending lines wait for its own send.
    writeEdf(QStringLiteral("shop/S003P012E003.sed"), {"0406:1/PENDING3"}, -1);
    const std::string thirdPending = fileBytes(job("S003P012E003.sed"));
    sendAll(QMessageBox::Yes);
    // The box that ends the send names the register left out again.
    ASSERT_EQ(DialogService::requests().size(), 2u);
    EXPECT_EQ(DialogService::requests()[0].text, question);
    // section cuts the question at the blank line and keeps its first part, the sentence with the
    // register and the reason. The closing box repeats that sentence without asking again.
    EXPECT_EQ(DialogService::requests()[1].text, QStringLiteral("Preset data sent.\n\nThese registers were not sent:\n")
                                                     + question.section(QStringLiteral("\n\n"), 0, 0));
    // The first run carries the pending line of register 1, the second the whole EDFs of registers
    // 1 and 2. Register 3 is missing from both, although it has pending data.
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(runs[0].lines.size(), 1u);
    EXPECT_TRUE(runs[0].lines[0].rfind("3,12,1,V,", 0) == 0) << runs[0].lines[0];
    EXPECT_EQ(fileBytes(job("S003P012E003.sed")), thirdPending);
    // Removing the file leaves no pending data, so the next send has a single run with the whole
    // EDFs and the count of runs stays easy to check.
    QFile::remove(job("S003P012E003.sed"));
    ASSERT_EQ(runs[1].lines.size(), 2u);
    for (size_t r = 0; r < 2; ++r) {
        EXPECT_TRUE(runs[1].lines[r].rfind("3,12," + std::to_string(r + 1) + ",V,", 0) == 0) << runs[1].lines[r];
        EXPECT_EQ(runs[1].data[r], "0406:1/TILL" + std::to_string(r + 1) + "\r\n0401:1/KEY\r\n");
    }
    // The status message stays short. The registers left out are named in the box alone.
    EXPECT_EQ(said, QStringList{QStringLiteral("Preset data sent.")});

    // The file is back, but the second register went from the site file meanwhile.
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("away.edf")), third));
    QByteArray text = QByteArray::fromStdString(fileBytes(sgp));
    text.replace("EcrCount=3", "EcrCount=2");
    // The replaced text has to match the site file to the byte, line ends included, or the section
    // would stay. Lowering the count and renumbering the third section keeps the register sections
    // consecutive.
    text.replace("[ECR1-1-2]\r\nID=2\r\nName=Back\r\n\r\n", "");
    text.replace("[ECR1-1-3]", "[ECR1-1-2]");
    {
        QFile f(sgp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    sendAll(QMessageBox::Yes);
    const QString gone = QStringLiteral("Register \"Back\" (network ID 12, register ID 2) cannot be sent: the site file "
                                        "no longer holds it.");
    ASSERT_EQ(DialogService::requests().size(), 2u);
    EXPECT_EQ(DialogService::requests()[0].text, gone + QStringLiteral("\n\nSend the other registers?"));
    // The reason is a different one this time. The EDF of this register still exists, so the
    // sentence gives the two IDs that were looked for instead of a file.
    EXPECT_EQ(DialogService::requests()[1].text, QStringLiteral("Preset data sent.\n\nThese registers were not sent:\n") + gone);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].lines.size(), 2u);
    EXPECT_TRUE(runs[0].lines[0].rfind("3,12,1,V,", 0) == 0) << runs[0].lines[0];
    // Bar now stands second in the site file, but it is still the register with ID 3, and its data
    // still comes from the E003 file.
    EXPECT_TRUE(runs[0].lines[1].rfind("3,12,3,V,", 0) == 0) << runs[0].lines[1];
    EXPECT_EQ(runs[0].data[1], "0406:1/TILL3\r\n0401:1/KEY\r\n");

    // No register left to send: the error says which and why, and nothing goes.
    for (int r : {1, 3})
        QFile::remove(path(QStringLiteral("shop/S003P012E00%1.EDF").arg(r)));
    sendAll(QMessageBox::Yes);
    EXPECT_TRUE(runs.empty());
    // With nobody left to send to there is no choice to offer, so one error box takes the place of
    // the question and the queued Yes has nothing to answer.
    ASSERT_EQ(DialogService::requests().size(), 1u);
    EXPECT_EQ(DialogService::requests()[0].icon, QMessageBox::Critical);
    // Registers 1 and 3 have lost their EDFs and register 2 is still missing from the site file,
    // which makes three reasons in one text.
    EXPECT_EQ(DialogService::requests()[0].text.count(QStringLiteral("cannot be sent")), 3);
    EXPECT_TRUE(said.isEmpty());
    EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("~zelm*")}, QDir::Files).isEmpty()) << "no copy is left";
}

TEST_F(SiteJobTest, ARegisterWhoseSendFileCannotBeWrittenStopsTheSendAndTheNetworksLinesStay)
{
    const QString sgp = site("3", "12", 3, "PCServe=0\r\n");
    initFiles_[150] = writeEdf(QStringLiteral("init150.edf"), kSource, 150);
    whenShown(QStringLiteral("EditContentSelectFrom"), [](QWidget* w) {
        w->findChild<QPushButton*>(QStringLiteral("NewBtn"))->click();
    });
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    const std::string network = "9001:1/PLU NEW\r\n0406:1/CLERK\r\n";
    writeEdf(QStringLiteral("shop/S003P012.sed"), {"9001:1/PLU NEW", "0406:1/CLERK"}, -1);
    // Register 3 comes after the one that fails and already has a pending line. Its file must come
    // out of the stopped send unchanged.
    writeEdf(QStringLiteral("shop/S003P012E003.sed"), {"0406:1/R3"}, -1);
    // Register 2's send file cannot be appended to (here a folder of that name).
    ASSERT_TRUE(QDir().mkpath(job("S003P012E002.sed")));

    int siteRuns = 0;
    job::CommCalls calls = jobs_->commCalls();
    // The comma expression counts the call and then returns 0, so a run that did happen would be
    // seen in siteRuns and not as an error.
    calls.siteJobFile = [&](const QString&, const QString&, QWidget*) { return ++siteRuns, 0; };
    jobs_->setCommCalls(calls);
    DialogService::clearScript();
    jobs_->SendEditedData(QString());

    EXPECT_EQ(siteRuns, 0) << "no job is sent";
    // The lines are handed out to all registers or to none. If register 1 kept its copy while the
    // network's file stays pending, the next send would append the same lines to register 1 a
    // second time.
    EXPECT_EQ(readFile(job("S003P012.sed")), network) << "the network's lines stay pending";
    EXPECT_FALSE(QFileInfo::exists(job("S003P012E001.sed"))) << "register 1 was given the lines and they were taken back";
    EXPECT_EQ(readFile(job("S003P012E003.sed")), "0406:1/R3\r\n");
    ASSERT_EQ(DialogService::requests().size(), 1u);
    EXPECT_EQ(DialogService::requests()[0].icon, QMessageBox::Critical);
    // The text has to name the file that could not be written, since the user must clear the
    // obstacle before the send can work.
    EXPECT_TRUE(DialogService::requests()[0].text.contains(job("S003P012E002.sed")))
        << DialogService::requests()[0].text.toStdString();
    EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("~zelm*")}, QDir::Files).isEmpty()) << "no job file is left";

    // With the register's file writable again the next send gives every register the lines once.
    ASSERT_TRUE(QDir(job("S003P012E002.sed")).removeRecursively());
    std::vector<SiteRun> runs;
    calls.siteJobFile = recordingRun(runs, [](const QByteArray&) { return 0; });
    jobs_->setCommCalls(calls);
    DialogService::clearScript();
    jobs_->SendEditedData(QString());
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].data.size(), 3u);
    // Comparing the whole content shows that the lines arrived exactly once: a leftover from the
    // stopped send would make register 1 hold them twice.
    EXPECT_EQ(runs[0].data[0], network);
    EXPECT_EQ(runs[0].data[1], network);
    // The line that was already waiting stays in front and the network's lines follow it, in the
    // order they had there.
    EXPECT_EQ(runs[0].data[2], "0406:1/R3\r\n" + network);
    EXPECT_TRUE(DialogService::requests().empty());

    // A job file that cannot be written names itself; the registers keep the lines for the next send.
    writeEdf(QStringLiteral("shop/S003P012.sed"), {"9001:1/PLU NEW"}, -1);
    const std::vector<orvik::EdfListEntry>& list = orvik::jobState().EdfList;
    QString error;
    // The temporary directory itself is given as the job file, so it cannot be opened for writing.
    // The empty result tells the caller that there is no job. By then the lines are already in the
    // files of the registers and are left there, unlike in the case above.
    EXPECT_TRUE(orvik::WriteSendList(list, QFile::encodeName(dir_.path()).toStdString(), false, &error).empty());
    EXPECT_TRUE(error.startsWith(dir_.path() + QLatin1Char(':'))) << error.toStdString();
    EXPECT_EQ(readFile(job("S003P012E001.sed")), "9001:1/PLU NEW\r\n");
}


TEST_F(SiteJobTest, EditsOfTheNetworkAndOfOneRegisterGoIntoTheirEdfsAndReachTheRegisters)
{
    // Registers whose IDs are not their positions: files by position, job lines by ID.
    const QString sgp = site("3", "12", 3, "PCServe=0\r\n");
    // The registers get the IDs 21, 22 and 23 while their positions stay 1, 2 and 3, so mixing up
    // the two numbers would give a wrong file name or a wrong job line.
    for (int r = 1; r <= 3; ++r)
        common::IniWriteString("ECR1-1-" + std::to_string(r), "ID", std::to_string(20 + r), sgp);
    initFiles_[150] = writeEdf(QStringLiteral("init150.edf"), kSource, 150);
    whenShown(QStringLiteral("EditContentSelectFrom"), [](QWidget* w) {
        w->findChild<QPushButton*>(QStringLiteral("NewBtn"))->click();
    });
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    // What an editor leaves pending on the network's EDF and on register 2's.
    writeEdf(QStringLiteral("shop/S003P012.mod"), {"0401:1/NEWKEY"}, -1);
    writeEdf(QStringLiteral("shop/S003P012E002.mod"), {"0406:1/R2"}, -1);

    std::vector<SiteRun> runs;
    job::CommCalls calls = jobs_->commCalls();
    calls.siteJobFile = recordingRun(runs, [](const QByteArray&) { return 0; });
    jobs_->setCommCalls(calls);
    DialogService::clearScript();
    // One call takes the edits all the way: the .mod lines are merged into the EDF they belong to,
    // become lines to send, and are then handed to the registers. An edit of the network reaches
    // all three, an edit of register 2 just that one.
    EXPECT_EQ(jobs_->SendEditedData(QString()), 0);

    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].lines.size(), 3u);
    const std::vector<std::string> expected = {"0401:1/NEWKEY\r\n", "0406:1/R2\r\n0401:1/NEWKEY\r\n", "0401:1/NEWKEY\r\n"};
    for (size_t r = 0; r < 3; ++r) {
        // For r = 0 the line holds ID 21 and the file S003P012E001.sed. The position is padded
        // with zeros to three digits, and no ID appears in the name.
        EXPECT_EQ(runs[0].lines[r], "3,12," + std::to_string(r + 21) + ",V,0,\"\",\""
                                        + QFile::encodeName(job(QStringLiteral("S003P012E%1.sed").arg(r + 1, 3, 10, QLatin1Char('0')).toLatin1().constData())).toStdString()
                                        + "\",-1,\"Send Preset Data\",0,0");
        EXPECT_EQ(runs[0].data[r], expected[r]) << "register " << r + 1;
    }
    // The edits have to end up in the EDFs as well as in the send. Otherwise a later Send EDF All
    // would bring back the old values.
    EXPECT_NE(readFile(job("S003P012.EDF")).find("0401:1/NEWKEY\r\n"), std::string::npos);
    EXPECT_NE(readFile(job("S003P012E002.EDF")).find("0406:1/R2\r\n"), std::string::npos);
    EXPECT_EQ(readFile(job("S003P012E001.EDF")).find("0406:1/R2"), std::string::npos) << "register 1 keeps its own";
    EXPECT_TRUE(DialogService::requests().empty());
    // After a complete send neither the edit files nor the send files may remain, or the same
    // lines would go out again next time.
    for (const char* name : {"S003P012.sed", "S003P012E001.sed", "S003P012E002.sed", "S003P012E003.sed", "S003P012.mod",
                             "S003P012E002.mod"})
        EXPECT_FALSE(QFileInfo::exists(job(name))) << name;
}

TEST_F(SiteJobTest, ResultFourRunsTheStillPendingRegistersAgainAsGLinesForAModelOfTheList)
{
    // The two numbers belong together: a model of the list brings a second run and no box, any
    // other model leaves one run and ends in the error box and the retry question.
    struct Case {
        const char* name;
        const char* index;  // para.idx
        size_t runs;        // site runs
        size_t boxes;       // error box and question
    };
    // The network's model is 150. In the first case it has to be found although x is no number and
    // a remark follows the semicolon. In the second the list holds just 120 and 160.
    const Case cases[] = {
        {"model in the list", "T1: 120, x, 150 ; large registers\r\n", 2, 0},
        {"model not in the list", "T1:120,160\r\n", 1, 2},
    };
    const QString sgp = site("3", "12", 3, "PCServe=0\r\n");
    initFiles_[150] = writeEdf(QStringLiteral("init150.edf"), kSource, 150);
    whenShown(QStringLiteral("EditContentSelectFrom"), [](QWidget* w) {
        w->findChild<QPushButton*>(QStringLiteral("NewBtn"))->click();
    });
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    std::vector<SiteRun> runs;
    job::CommCalls calls = jobs_->commCalls();
    // The first run leaves register 2 at 4; the G line of the second run finishes.
    std::function<int(const QByteArray&)> status = [](const QByteArray& line) {
        return line.startsWith("3,12,2,V,") ? 4 : 0;
    };
    // recordingRun copies the function it is given. Wrapping status in a lambda that refers to it
    // lets the later assignment to status take effect; passing status itself would keep the first
    // behaviour.
    calls.siteJobFile = recordingRun(runs, [&](const QByteArray& line) { return status(line); });
    jobs_->setCommCalls(calls);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile idx(path(QStringLiteral("para/para.idx")));
        ASSERT_TRUE(idx.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The T0 line in front lists a different model, so the check also covers picking the right
        // line. The file is written anew for each case after the job was opened, and each send has
        // to go by its present content.
        idx.write(QByteArray("T0:101\r\n") + c.index);
        // Closing flushes the text to disk before SendEditedData looks at the list.
        idx.close();
        writeEdf(QStringLiteral("shop/S003P012.sed"), {"0401:1/NEW"}, -1);
        writeEdf(QStringLiteral("shop/S003P012E002.sed"), {"0406:1/R2"}, -1);
        runs.clear();
        DialogService::clearScript();
        // The answers are queued for both cases. Where the second run succeeds no box appears,
        // they are left over, and clearScript drops them in the next round.
        DialogService::queueButton(QMessageBox::Ok);
        DialogService::queueButton(QMessageBox::No);
        jobs_->SendEditedData(QString());
        ASSERT_EQ(runs.size(), c.runs);
        EXPECT_EQ(runs[0].lines.size(), 3u);
        EXPECT_EQ(DialogService::requests().size(), c.boxes);
        if (c.runs == 2) {
            ASSERT_EQ(runs[1].lines.size(), 1u);
            // The second run uses the same file and changes just the type letter from V to G.
            // Registers 1 and 3 finished in the first run and are not sent again.
            EXPECT_EQ(runs[1].lines[0], "3,12,2,G,0,\"\",\"" + QFile::encodeName(job("S003P012E002.sed")).toStdString()
                                            + "\",-1,\"Send Preset Data\",0,0");
            EXPECT_EQ(runs[1].data[0], "0406:1/R2\r\n0401:1/NEW\r\n");
            EXPECT_FALSE(QFileInfo::exists(job("S003P012E002.sed")));
        } else {
            EXPECT_EQ(readFile(job("S003P012E002.sed")), "0406:1/R2\r\n0401:1/NEW\r\n") << "kept for the next send";
        }
        EXPECT_FALSE(QFileInfo::exists(job("S003P012E001.sed")));
        EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("~zelm*")}, QDir::Files).isEmpty());
    }

    // Registers 2 and 3 at 4; the G run finishes 2 and fails 3: Yes runs only register 3's V line again.
    QFile idx(path(QStringLiteral("para/para.idx")));
    ASSERT_TRUE(idx.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The list now contains 150 once more, as the second case above had left it without that
    // model.
    idx.write("T1:150\r\n");
    idx.close();
    writeEdf(QStringLiteral("shop/S003P012E002.sed"), {"0406:1/R2"}, -1);
    writeEdf(QStringLiteral("shop/S003P012E003.sed"), {"0406:1/R3"}, -1);
    bool gFailed = false;
    // In the first run both V lines end with 4. In the second, the G line of register 2 gives 0
    // and that of register 3 gives 5 and sets gFailed. In the third, gFailed makes the V line of
    // register 3 give 0, so the retry ends the send.
    status = [&](const QByteArray& line) {
        if (line.startsWith("3,12,3,G,")) {
            gFailed = true;
            return 5;
        }
        return (line.startsWith("3,12,2,V,") || line.startsWith("3,12,3,V,")) && !gFailed ? 4 : 0;
    };
    runs.clear();
    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::Ok);
    DialogService::queueButton(QMessageBox::Yes);
    jobs_->SendEditedData(QString());
    ASSERT_EQ(runs.size(), 3u);
    // The network has no pending lines this time and neither has register 1, so it gets no line.
    EXPECT_EQ(runs[0].lines.size(), 2u);
    EXPECT_EQ(runs[1].lines.size(), 2u) << "the G lines";
    ASSERT_EQ(runs[2].lines.size(), 1u) << "register 2's V line went with its sent file";
    EXPECT_TRUE(runs[2].lines[0].rfind("3,12,3,V,", 0) == 0) << runs[2].lines[0];
    EXPECT_EQ(runs[2].data[0], "0406:1/R3\r\n");
    // The file of register 3 lasts through the runs with status 4 and 5 and goes after the third
    // one, when its line is done.
    EXPECT_FALSE(QFileInfo::exists(job("S003P012E003.sed")));
    EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("~zelm*")}, QDir::Files).isEmpty());
}

TEST_F(SiteJobTest, BitmapsGoToTheNetworksPcServerByTheSectionNumbers)
{
    const QString sgp = site("3", "12", 2, "PCServe=1\r\n");
    initFiles_[150] = writeEdf(QStringLiteral("init150.edf"), kSource, 150);
    whenShown(QStringLiteral("EditContentSelectFrom"), [](QWidget* w) {
        w->findChild<QPushButton*>(QStringLiteral("NewBtn"))->click();
    });
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    struct Call {
        QString list, settings;
        int site, network;
    };
    std::vector<Call> sent;
    // Each call takes the next result from the front, and an empty list means 0. A test can
    // therefore set up a failure followed by a success.
    std::vector<int> results;
    job::CommCalls calls = jobs_->commCalls();
    calls.putBmpFile = [&](const QString& list, const QString& settings, int s, int n, QWidget*) {
        sent.push_back({list, settings, s, n});
        const int r = results.empty() ? 0 : results.front();
        if (!results.empty())
            results.erase(results.begin());
        return r;
    };
    // The counter must stay at 0: with nothing but a bitmap list pending there is no line for a
    // register, so no site job may start.
    int siteRuns = 0;
    calls.siteJobFile = [&](const QString&, const QString&, QWidget*) { return ++siteRuns, 0; };
    jobs_->setCommCalls(calls);
    const QString seb = job("S003P012.seb");

    // A failure, Yes, then done: the list is sent twice and then deleted; no preset data, no site run.
    writeEdf(QStringLiteral("shop/S003P012.seb"), {"pic.bmp"}, -1);
    // The 5 brings the error box and the question. Yes sends the same list again, which takes the
    // 0, and only then may the list be deleted.
    results = {5, 0};
    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::Ok);
    DialogService::queueButton(QMessageBox::Yes);
    jobs_->SendEditedData(QString());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].list, seb);
    // The site file is passed as the settings, and the two position numbers checked next tell
    // which of its network sections is meant.
    EXPECT_EQ(sent[0].settings, sgp);
    EXPECT_EQ(sent[0].site, 1) << "the section's position, not the site ID 3";
    EXPECT_EQ(sent[0].network, 1) << "the section's position, not the network ID 12";
    EXPECT_FALSE(QFileInfo::exists(seb));
    EXPECT_EQ(siteRuns, 0);

    // Result 2 is shown without the question and keeps the list.
    sent.clear();
    writeEdf(QStringLiteral("shop/S003P012.seb"), {"pic.bmp"}, -1);
    // A single result and a single button are set, so a second attempt would show up in the count
    // of calls and a question in the count of boxes.
    results = {2};
    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::Ok);
    jobs_->SendEditedData(QString());
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(DialogService::requests().size(), 1u);
    // The list has to outlast a send that did not go through, so that the bitmaps can go with the
    // next one.
    EXPECT_TRUE(QFileInfo::exists(seb));
}

}  // namespace
}  // namespace jobtest
