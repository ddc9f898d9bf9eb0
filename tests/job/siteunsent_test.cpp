// Send EDF All of a site job through libvarrow.so's site run, against simulated
// registers that each answer their own terminal address and keep what they were
// sent: a register whose job file cannot be sent, or that the site file no longer
// holds, gets nothing and is named; the others get their own jobs; no copy is left.
#include "sitejobfixture.h"

#include "common/filelayer.h"
#include "../common/askedboxes.h"
#include "../common/tillsite.h"
#include "../site/sitefixture.h"
#include "simulator.h"

#include <QMessageBox>

#include <functional>
#include <memory>

namespace jobtest {
namespace {

class SiteUnsent : public SiteJobTest {
protected:
    void SetUp() override
    {
        SiteJobTest::SetUp();
        // The network's setting records, as the model's initial data hold them.
        std::string init;
        ASSERT_TRUE(common::ReadFileBytes(QStringLiteral(ORVIK_BIN_DIR "/InitData/ORV150.EDF"), init));
        for (const std::string& line : common::SplitLines(init))
            if (line.rfind("0101:", 0) == 0 && network_.size() < 6)
                network_.push_back(line);
        ASSERT_FALSE(network_.empty());
    }
    void TearDown() override
    {
        sim_.reset();
        qunsetenv("VARROW_SERIAL_DEVICES");
        SiteJobTest::TearDown();
    }

    void writeSite(const std::vector<int>& ids) const
    {
        QFile f(path(QStringLiteral("south.sgp")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(testing_support::TillSiteText(ids));
    }
    QString edf(int ecr) const { return path(testing_support::TillJobFile(ecr)); }
    // The site of count registers open as a job, each register's job file holding its own name,
    // and the registers on the line. beforeOpen runs on the files before the open.
    void openSite(int count, const std::function<void()>& beforeOpen = {})
    {
        std::vector<int> ids;
        for (int id = 1; id <= count; ++id)
            ids.push_back(id);
        writeSite(ids);
        QDir().mkpath(path(QStringLiteral("south")));
        writeEdf(QStringLiteral("south/S009P008.EDF"), network_, 150);
        for (int id = 1; id <= count; ++id)
            writeEdf(QStringLiteral("south/S009P008E00%1.EDF").arg(id), {"0406:1/" + ownName(id)}, 150);
        if (beforeOpen)
            beforeOpen();
        ASSERT_EQ(jobs_->OpenJob(path(QStringLiteral("south.sgp"))), 0);
        ASSERT_TRUE(orvik::jobState().MultiSiteJob);
        ASSERT_EQ(orvik::jobState().EdfList.size(), size_t(count) + 1);
        const QString letters = QStringLiteral("ABCD").left(count);
        sim_ = std::make_unique<linktest::SimRegister>(
            QStringList{QStringLiteral("--family"), QStringLiteral("morv"), QStringLiteral("--ids"), letters});
        ASSERT_TRUE(sim_->started());
        qputenv("VARROW_SERIAL_DEVICES", "Com1=" + QFile::encodeName(sim_->ptyPath()));
        commands_ = std::make_unique<job::CommCommands>(jobs_.get(), win_);
        QObject::connect(commands_.get(), &job::CommCommands::reported,
                         [this](const QString& status, const QString&) {
                             if (!status.isEmpty())
                                 said_ << status;
                         });
        // The command as the menu gives it.
        sendAll_ = new QAction(QStringLiteral("All"), win_);
        commands_->wire([this](const QString& name) { return name == QLatin1String("AComm_SendEDFAll") ? sendAll_ : nullptr; });
    }
    static std::string ownName(int id) { return "OWN-REG-" + std::to_string(id); }
    // The name as the register keeps it: in its records' hex digits.
    static QByteArray ownNameKept(int id) { return QByteArray::fromStdString(ownName(id)).toHex().toUpper(); }
    QByteArray stored(int id) const
    {
        return sim_->storeFile(QString(QLatin1Char(char('A' + id - 1))) + QStringLiteral("/received.txt"));
    }
    // Register id holds what it was sent: its own name and the network's records, no other register's.
    void expectOwnJob(int id, int count) const
    {
        const QByteArray got = stored(id);
        EXPECT_TRUE(got.contains(ownNameKept(id))) << id << ": " << got.constData();
        for (int other = 1; other <= count; ++other)
            if (other != id) {
                EXPECT_FALSE(got.contains(ownNameKept(other))) << id << " got " << other;
            }
    }
    QStringList copiesLeft() const
    {
        QStringList left;
        for (const QString& folder : {dir_.path(), QDir::tempPath()})
            for (const QString& name : QDir(folder).entryList({QStringLiteral("~zelm*")}, QDir::Files | QDir::Hidden))
                left << folder + QLatin1Char('/') + name;
        return left;
    }
    // The texts of the message boxes asked for since the script was cleared.
    static QStringList boxes() { return testing_support::AskedBoxTexts(); }

    std::vector<std::string> network_;
    std::unique_ptr<linktest::SimRegister> sim_;
    std::unique_ptr<job::CommCommands> commands_;
    QAction* sendAll_ = nullptr;
    QStringList said_;
};

// The third register's job file cut short (its end mark lost) before the site is
// opened: the open says what is wrong and what Yes would keep where; No leaves the file
// as it is, and Send All leaves that register out, naming it: it never stores the first
// register's data as its own. Yes keeps the file aside and copies the first register's.
TEST_F(SiteUnsent, ARegisterJobFileCutBeforeTheOpenIsNamedAndLeftOutUnlessTheUserCopies)
{
    std::string whole;
    const auto cutThird = [&] {
        whole = readFile(edf(3));
        QFile f(edf(3));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(whole.data(), qint64(whole.size() - 5));
    };
    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::No);
    openSite(3, cutThird);
    const std::string cut = whole.substr(0, whole.size() - 5);
    const QString why = edf(3) + QStringLiteral(": the file has no end mark giving the network's model 150.");
    const QString asked = QStringLiteral("Register \"Till Three\" cannot use its job file: %1\n\n"
                                         "Yes: the file is kept as %2.bak and the job file of \"Till One\" is copied in its "
                                         "place.\nNo: the file stays as it is, and sends leave \"Till Three\" out until it "
                                         "is mended.")
                              .arg(why, edf(3));
    EXPECT_EQ(boxes(), QStringList{asked});
    EXPECT_EQ(readFile(edf(3)), cut);
    EXPECT_FALSE(QFileInfo::exists(edf(3) + QStringLiteral(".bak")));

    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::Yes);
    sendAll_->trigger();
    // The box that ends the send names the register left out again.
    EXPECT_EQ(boxes(), (QStringList{QStringLiteral("Register \"Till Three\" cannot be sent: %1\n\nSend the other registers?").arg(why),
                                    QStringLiteral("Preset data sent.\n\nThese registers were not sent:\n"
                                                   "Register \"Till Three\" cannot be sent: %1")
                                        .arg(why)}));
    expectOwnJob(1, 3);
    expectOwnJob(2, 3);
    EXPECT_TRUE(stored(3).isEmpty()) << stored(3).constData();
    EXPECT_EQ(readFile(edf(3)), cut);
    EXPECT_EQ(copiesLeft(), QStringList());

    // Opened again, Yes: the cut file is kept where the box said, the first register's copied.
    jobs_->AFile_CloseExecute();
    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::Yes);
    ASSERT_EQ(jobs_->OpenJob(path(QStringLiteral("south.sgp"))), 0);
    EXPECT_EQ(boxes(), QStringList{asked});
    EXPECT_EQ(readFile(edf(3) + QStringLiteral(".bak")), cut);
    EXPECT_EQ(readFile(edf(3)), readFile(edf(1)));
}

// Two registers' job files, replaced while the job is open: the third's by an empty
// file (a failed copy), the fourth's by a job of another model. The question names
// each with why; Yes sends the first two registers their own jobs, the others get
// nothing and their files stay as they are.
TEST_F(SiteUnsent, AnEmptyJobFileOrOneOfAnotherModelIsNamedAndItsRegisterGetsNothing)
{
    openSite(4);
    std::string other;
    ASSERT_TRUE(common::ReadFileBytes(QStringLiteral(ORVIK_BIN_DIR "/InitData/ORVK203.EDF"), other));
    const std::string replaced[] = {std::string(), other};
    for (int r = 0; r < 2; ++r) {
        QFile f(edf(3 + r));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(replaced[r].data(), qint64(replaced[r].size()));
    }
    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::Yes);
    sendAll_->trigger();

    const QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 2) << shown.join(QStringLiteral("\n---\n")).toStdString();
    const QString named = QStringLiteral("Register \"Till Three\" cannot be sent: %1: the file is empty.\n"
                                          "Register \"Till Four\" cannot be sent: %2: the file is a job of model 203, not of "
                                          "the network's model 150.")
                               .arg(edf(3), edf(4));
    EXPECT_EQ(shown[0], named + QStringLiteral("\n\nSend the other registers?"));
    EXPECT_EQ(shown[1], QStringLiteral("Preset data sent.\n\nThese registers were not sent:\n") + named);
    expectOwnJob(1, 4);
    expectOwnJob(2, 4);
    EXPECT_TRUE(stored(3).isEmpty()) << stored(3).constData();
    EXPECT_TRUE(stored(4).isEmpty()) << stored(4).constData();
    EXPECT_EQ(said_, QStringList{QStringLiteral("Preset data sent.")});
    EXPECT_EQ(copiesLeft(), QStringList());
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(readFile(edf(3 + r)), replaced[r]) << "the file is left as it is";

    // A job file without its end mark cannot say its model: it is named as well.
    writeEdf(QStringLiteral("south/S009P008E003.EDF"), {"0406:1/" + ownName(3)}, -1);
    const std::vector<orvik::UnsentRegister> unsent =
        orvik::UnsendableRegisters(orvik::jobState().EdfList, orvik::jobState().SgpPath, 150);
    ASSERT_EQ(unsent.size(), 2u);
    EXPECT_EQ(unsent[0].error, edf(3) + QStringLiteral(": the file has no end mark giving the network's model 150."));
}

// The network's own job file, replaced while the job is open by an empty file (a failed
// copy) or by a job of another model: neither Send EDF All nor a partial send sends
// anything; the box names the file and why, and no register gets a line.
TEST_F(SiteUnsent, AnEmptyOrForeignNetworkJobFileSendsNothing)
{
    openSite(2);
    std::string other;
    ASSERT_TRUE(common::ReadFileBytes(QStringLiteral(ORVIK_BIN_DIR "/InitData/ORVK203.EDF"), other));
    const struct {
        std::string bytes;
        QString why;
    } cases[] = {{std::string(), QStringLiteral("the file is empty.")},
                 {other, QStringLiteral("the file is a job of model 203, not of the network's model 150.")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why.toStdString());
        QFile f(edf(0));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes.data(), qint64(c.bytes.size()));
        f.close();
        const QString box = QStringLiteral("The network's job file cannot be sent: %1: %2\nNothing was sent.").arg(edf(0), c.why);
        DialogService::clearScript();
        sendAll_->trigger();
        EXPECT_EQ(boxes(), QStringList{box});
        DialogService::clearScript();
        commands_->AComm_SendEdfPLUExecute();
        EXPECT_EQ(boxes(), QStringList{box});
        EXPECT_EQ(readFile(edf(0)), c.bytes) << "the file is left as it is";
    }
    EXPECT_TRUE(stored(1).isEmpty()) << stored(1).constData();
    EXPECT_TRUE(stored(2).isEmpty()) << stored(2).constData();
    EXPECT_FALSE(said_.contains(QStringLiteral("Preset data sent."))) << said_.join(',').toStdString();
    EXPECT_EQ(copiesLeft(), QStringList());
}

// A partial send (the PLUs) chooses its registers as Send EDF All does: the register
// whose job file is of another model is named first and gets no line on Yes; No sends
// nothing.
TEST_F(SiteUnsent, APartialSendNamesTheRegisterItCannotCarryAndLeavesItOut)
{
    openSite(3);
    for (int id = 1; id <= 3; ++id)
        writeEdf(QStringLiteral("south/S009P008E00%1.EDF").arg(id), {"9001:P" + std::to_string(id) + "\tPLU"}, id == 2 ? 203 : 150);
    std::vector<QByteArray> lines;
    job::CommCalls calls = jobs_->commCalls();
    calls.siteJobFile = [&](const QString&, const QString& jobFile, QWidget*) {
        QFile f(jobFile);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray done;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty()) {
                lines.push_back(line.trimmed());
                done += line.trimmed().replace(",-1,", ",0,") + "\r\n";
            }
        f.resize(0);
        f.write(done);
        return 0;
    };
    jobs_->setCommCalls(calls);
    const QString question = QStringLiteral("Register \"Till Two\" cannot be sent: %1: the file is a job of model 203, not of "
                                            "the network's model 150.\n\nSend the other registers?")
                                 .arg(edf(2));
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        lines.clear();
        DialogService::clearScript();
        DialogService::queueButton(answer);
        commands_->AComm_SendEdfPLUExecute();
        if (answer == QMessageBox::No) {
            EXPECT_EQ(boxes(), QStringList{question});
            EXPECT_TRUE(lines.empty());
            continue;
        }
        // The box that ends the send names the register left out again.
        EXPECT_EQ(boxes(), (QStringList{question, QStringLiteral("Preset data sent.\n\nThese registers were not sent:\n")
                                                      + question.section(QStringLiteral("\n\n"), 0, 0)}));
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(lines[0].startsWith("9,8,1,V,")) << lines[0].constData();
        EXPECT_TRUE(lines[1].startsWith("9,8,3,V,")) << lines[1].constData();
    }
    EXPECT_EQ(copiesLeft(), QStringList());
}

// Four registers, one job file moved away; while "Send the other registers?" is up,
// another program deletes two registers from the site file. Yes: the site file is
// read again as the run starts, the one register left goes, and the two deleted
// are named; no "Preset data sent.".
TEST_F(SiteUnsent, RegistersDeletedWhileTheQuestionIsUpAreNamedAndNotCounted)
{
    openSite(4);
    ASSERT_TRUE(QFile::rename(edf(1), path(QStringLiteral("away.edf"))));
    DialogService::clearScript();
    DialogService::setScripted(false);
    QString question;
    QTimer::singleShot(0, [&] {
        QTimer* poll = new QTimer(win_);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll->deleteLater();
            question = box->text();
            // The site editor of another program deletes Till Two and Till Three and saves.
            writeSite({1, 4});
            DialogService::setScripted(true);
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        poll->start(10);
    });
    sendAll_->trigger();
    DialogService::setScripted(true);

    EXPECT_EQ(question, QStringLiteral("Register \"Till One\" cannot be sent: %1: No such file or directory\n\n"
                                       "Send the other registers?")
                            .arg(edf(1)));
    const QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("These registers were not sent:\n"
                                       "Register \"Till Two\" (network ID 8, register ID 2) cannot be sent: the site file no "
                                       "longer holds it.\n"
                                       "Register \"Till Three\" (network ID 8, register ID 3) cannot be sent: the site file "
                                       "no longer holds it."));
    EXPECT_TRUE(stored(1).isEmpty());
    EXPECT_TRUE(stored(2).isEmpty());
    EXPECT_TRUE(stored(3).isEmpty());
    expectOwnJob(4, 4);
    EXPECT_FALSE(said_.contains(QStringLiteral("Preset data sent."))) << said_.join(',').toStdString();
    EXPECT_EQ(copiesLeft(), QStringList());
}

// The site file moved away while "Send the other registers?" is up: Yes finds it gone,
// names it and sends nothing, once (no retry question about a file it does not name).
TEST_F(SiteUnsent, TheSiteFileMovedAwayWhileTheQuestionIsUpIsNamedAndNothingIsSent)
{
    openSite(3);
    ASSERT_TRUE(QFile::rename(edf(1), path(QStringLiteral("away.edf"))));
    DialogService::clearScript();
    DialogService::setScripted(false);
    bool defaultNo = false;
    QTimer::singleShot(0, [&] {
        QTimer* poll = new QTimer(win_);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll->deleteLater();
            defaultNo = box->defaultButton() == box->button(QMessageBox::No);
            ASSERT_TRUE(QFile::rename(path(QStringLiteral("south.sgp")), path(QStringLiteral("moved.sgp"))));
            DialogService::setScripted(true);
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        poll->start(10);
    });
    sendAll_->trigger();
    DialogService::setScripted(true);

    EXPECT_TRUE(defaultNo) << "No is the default";
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("The site file cannot be read: %1: No such file or directory\n"
                                                  "Nothing was sent.")
                                       .arg(path(QStringLiteral("south.sgp")))});
    for (int id = 1; id <= 3; ++id)
        EXPECT_TRUE(stored(id).isEmpty()) << id;
    EXPECT_FALSE(said_.contains(QStringLiteral("Preset data sent."))) << said_.join(',').toStdString();
    EXPECT_EQ(copiesLeft(), QStringList());
}

// The site file changes after the check, as the run reads it: the run leaves the line
// of the register it no longer holds unread; that register is named, no copy is left.
TEST_F(SiteUnsent, ARegisterTheRunDoesNotReachIsNamedAndItsCopyGoes)
{
    openSite(2);
    job::CommCalls calls = jobs_->commCalls();
    const auto run = calls.siteJobFile;
    calls.siteJobFile = [&](const QString& siteFile, const QString& jobFile, QWidget* host) {
        writeSite({1});
        return run(siteFile, jobFile, host);
    };
    jobs_->setCommCalls(calls);
    DialogService::clearScript();
    sendAll_->trigger();

    const QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("These registers were not sent:\nRegister \"Till Two\" (network ID 8, register ID 2): "
                                       "the site run did not reach it (the site file no longer held it, or it takes none of the records sent)."));
    expectOwnJob(1, 2);
    EXPECT_TRUE(stored(2).isEmpty());
    EXPECT_FALSE(said_.contains(QStringLiteral("Preset data sent."))) << said_.join(',').toStdString();
    EXPECT_EQ(copiesLeft(), QStringList());
}

// Send EDF All of a site that stops: a register whose job the conversion refuses
// (a PLU line with no data in the middle of Till Two's job), the run's Abort clicked
// once Till One has its data, Abort clicked as the run of the pending edits shows.
// One box ends the command and names every register that got nothing, and why;
// "Preset data sent." is never said; after an Abort no data frame reaches a register
// and no later run starts.
TEST_F(SiteUnsent, ASiteSendThatStopsNamesEveryRegisterThatGotNothingInOneBox)
{
    enum class Stop { Refused, AbortInTheRun, AbortInTillTwosData, AbortInThePendingRun };
    const struct {
        Stop stop;
        const char* name;
    } cases[] = {{Stop::Refused, "a refused conversion of Till Two"},
                 {Stop::AbortInTheRun, "Abort once Till One has its data"},
                 {Stop::AbortInTillTwosData, "Abort once Till Two has part of its data"},
                 {Stop::AbortInThePendingRun, "Abort as the pending edits' run shows"}};
    // Till Two's job in the last but one case: its name and 400 PLUs, many blocks.
    std::vector<std::string> longJob{"0406:1/" + ownName(2)};
    std::string init;
    ASSERT_TRUE(common::ReadFileBytes(QStringLiteral(ORVIK_BIN_DIR "/InitData/ORV150.EDF"), init));
    for (const std::string& line : common::SplitLines(init))
        if (line.rfind("9001:", 0) == 0 && longJob.size() <= 400)
            longJob.push_back(line);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (jobs_->JobOpen())
            jobs_->AFile_CloseExecute();
        sim_.reset();
        said_.clear();
        openSite(3, [&] {
            if (c.stop == Stop::Refused)
                writeEdf(QStringLiteral("south/S009P008E002.EDF"), {"0406:1/" + ownName(2), "9001:", "9001:P2\tPLU"}, 150);
            if (c.stop == Stop::AbortInThePendingRun)
                writeEdf(QStringLiteral("south/S009P008E001.sed"), {"0406:1/PENDING-1"}, -1);
            if (c.stop == Stop::AbortInTillTwosData)
                writeEdf(QStringLiteral("south/S009P008E002.EDF"), longJob, 150);
        });
        qsizetype framesAtClick = -1;
        int clicks = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (clicks > 0 || c.stop == Stop::Refused)
                return;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() != QLatin1String("TComDiag") || !w->isVisible())
                    continue;
                if (c.stop == Stop::AbortInTheRun && stored(1).isEmpty())
                    continue;
                if (c.stop == Stop::AbortInTillTwosData && stored(2).isEmpty())
                    continue;
                ++clicks;
                framesAtClick = sim_->received().size();
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("AbtBtn")), Qt::LeftButton);
                return;
            }
        });
        poll.start(5);
        DialogService::clearScript();
        sendAll_->trigger();
        poll.stop();

        const QStringList shown = boxes();
        ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral("\n---\n")).toStdString();
        const QString two = QStringLiteral("Register \"Till Two\" (network ID 8, register ID 2) ");
        const QString three = QStringLiteral("Register \"Till Three\" (network ID 8, register ID 3) ");
        if (c.stop == Stop::Refused) {
            EXPECT_TRUE(shown[0].startsWith(QStringLiteral("ECR Preset Data File Error"))) << shown[0].toStdString();
            EXPECT_TRUE(shown[0].endsWith(two + QStringLiteral("failed with error 37."))) << shown[0].toStdString();
            expectOwnJob(1, 3);
            expectOwnJob(3, 3);
            EXPECT_TRUE(stored(2).isEmpty()) << stored(2).constData();
        } else {
            EXPECT_EQ(clicks, 1);
            EXPECT_EQ(shown[0].section(QLatin1Char('\n'), 0, 0), QStringLiteral("Communication Abort"));
            if (c.stop == Stop::AbortInTheRun) {
                EXPECT_TRUE(shown[0].contains(two)) << shown[0].toStdString();
                EXPECT_TRUE(shown[0].contains(three + QStringLiteral("was not sent: the send was stopped first.")))
                    << shown[0].toStdString();
            }
            // What was on its way has arrived by now; the end frame of a session carries no data.
            QTest::qWait(300);
            const QByteArrayList frames = sim_->received();
            qsizetype after = 0;
            for (qsizetype i = framesAtClick; i < frames.size(); ++i)
                after += frames[i] == "\x04" ? 0 : 1;
            EXPECT_LE(after, 1) << "data frames after the click";
            EXPECT_TRUE(stored(3).isEmpty()) << stored(3).constData();
            // The register the Abort cut off in mid-send: its line says it may hold part
            // of its data; only its line says so.
            const QString part = QStringLiteral("The register may now hold part of the data sent. A complete send puts it right.");
            if (c.stop == Stop::AbortInTillTwosData) {
                expectOwnJob(1, 3);
                EXPECT_FALSE(stored(2).isEmpty());
                EXPECT_TRUE(shown[0].contains(two + QStringLiteral("failed with error 2. ") + part)) << shown[0].toStdString();
                EXPECT_EQ(shown[0].count(part), 1) << shown[0].toStdString();
                EXPECT_TRUE(shown[0].contains(three + QStringLiteral("was not sent: the send was stopped first.")))
                    << shown[0].toStdString();
            }
            if (c.stop == Stop::AbortInThePendingRun) {
                for (int id = 1; id <= 3; ++id)
                    EXPECT_TRUE(stored(id).isEmpty()) << id << ": " << stored(id).constData();
            }
        }
        EXPECT_FALSE(said_.contains(QStringLiteral("Preset data sent."))) << said_.join(',').toStdString();
        EXPECT_EQ(copiesLeft(), QStringList());
    }
}

// The counts table through orvik's open and Send All: a site whose count of sites,
// networks, registers, locations or a register's queued jobs is one low, negative,
// blank or letters opens with every register of its network; Send All sends each
// register its own job, names none as left out and says "Preset data sent."; the
// site file and its backup keep every numbered section and key.
TEST_F(SiteUnsent, ACountBelowTheItemsHeldSendsEveryRegisterAndKeepsEveryLine)
{
    const QList<st::HeldCount> counts{{"SiteGroup", "SiteCount", 1},
                                      {"Site1", "PoSNetworkCount", 1},
                                      {"PoSNetwork1-1", "EcrCount", 3},
                                      {"Site1", "LocationCount", 2},
                                      {"ECR1-1-1", "ComJobCount", 2}};
    for (const st::DamagedCount& c : st::damagedCounts(counts)) {
        SCOPED_TRACE((QByteArray(c.key) + "=" + c.value).toStdString());
        if (jobs_->JobOpen())
            jobs_->AFile_CloseExecute();
        sim_.reset();
        said_.clear();
        QByteArray original;
        openSite(3, [&] {
            QByteArray text = testing_support::TillSiteText({1, 2, 3});
            text.replace("LocationCount=1\r\nLocation1=1,\"Shop\"\r\n",
                         "LocationCount=2\r\nLocation1=1,\"Shop\"\r\nLocation2=2,Cellar\r\n");
            text.replace("ID1=A\r\n", "ID1=A\r\nComJob1=" + st::kQueuedReport
                                           + "\r\nComJob2=Z,1,\"\",\"z2.txt\",0,\"Z2 Report\",0,0\r\nComJobCount=2\r\n");
            original = st::withCount(c, text);
            QFile::remove(path(QStringLiteral("south.~sg")));
            QFile f(path(QStringLiteral("south.sgp")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(original);
        });
        DialogService::clearScript();
        sendAll_->trigger();
        EXPECT_EQ(boxes(), QStringList());
        EXPECT_TRUE(said_.contains(QStringLiteral("Preset data sent."))) << said_.join(',').toStdString();
        for (int id = 1; id <= 3; ++id)
            expectOwnJob(id, 3);
        for (const char* name : {"south.sgp", "south.~sg"}) {
            if (!QFile::exists(path(QLatin1String(name))))
                continue;
            SCOPED_TRACE(name);
            st::expectEveryLine(original, st::readAll(path(QLatin1String(name))),
                                [&c](const QByteArray& line) { return line.startsWith(QByteArray(c.key) + '='); });
        }
        EXPECT_EQ(copiesLeft(), QStringList());
    }
}

}  // namespace
}  // namespace jobtest
