// A site's register whose job file the send check refuses (cut short before
// the open or while the site is open, or a job of another model), edited in
// its own window: neither File > Save nor the window's Send writes into that
// file; the box names it and why, and the next Send All names the register
// and sends it nothing. A second orvik that opens the site read-only names
// the damage and writes nothing into the site's folder. Through the main
// window, the sends through libvarrow.so to simulated registers.
#include "otherorvik.h"

#include "editentry.h"
#include "simulator.h"
#include "../common/askedboxes.h"

#include "app/core/edffile.h"
#include "common/filelayer.h"

namespace apptest {
namespace {

class SiteSave : public OtherOrvikWindows {
protected:
    void SetUp() override
    {
        OtherOrvikWindows::SetUp();
        DialogService::setScripted(true);
        DialogService::clearScript();
    }
    void TearDown() override
    {
        DialogService::setScripted(true);
        DialogService::clearScript();
        if (form_ && form_->jobs()->JobOpen())
            form_->jobs()->AFile_CloseExecute();
        sim_.reset();
        qunsetenv("VARROW_SERIAL_DEVICES");
        OtherOrvikWindows::TearDown();
    }

    static constexpr const char *kNames[] = {"Till One", "Till Two", "Till Three"};

    QString edf(int ecr) const
    {
        return path(ecr == 0 ? QStringLiteral("south/S009P008.EDF") : QStringLiteral("south/S009P008E00%1.EDF").arg(ecr));
    }
    // Register k's name for its first clerk, as its job file holds it (the
    // sample's field width).
    static std::string ownName(int k) { return "TILL-" + std::to_string(k) + "      "; }
    // The name as the register stores it.
    static QByteArray ownNameKept(int k) { return "N" + QByteArray::fromStdString(ownName(k)); }
    // A site of model 150 on Com1 with three registers keeping their clerks of
    // their own: the network's job file holds the sample without its clerks,
    // each register's the clerks, its first one named after the register.
    bool writeSite()
    {
        const std::string sample = sampleBytes("ORV150.EDF");
        if (sample.empty())
            return false;
        QByteArray ecrs;
        QByteArray files = "S009P008.EDF";
        for (int k = 1; k <= 3; ++k) {
            files += ",S009P008E00" + QByteArray::number(k) + ".EDF";
            ecrs += "[ECR1-1-" + QByteArray::number(k) + "]\r\nID=" + QByteArray::number(k) + "\r\nName=" + kNames[k - 1]
                + "\r\nLocationID=1\r\nID1=" + QByteArray(1, char('A' + k - 1)) + "\r\n\r\n";
        }
        writeFile(QStringLiteral("south.sgp"),
                  ("[SiteGroup]\r\nSiteCount=1\r\n\r\n[Site1]\r\nID=9\r\nName=South\r\nPoSNetworkCount=1\r\nLocationCount=1\r\n"
                   "Location1=1,\"Shop\"\r\n\r\n[PoSNetwork1-1]\r\nID=8\r\nName=South Net\r\nModel=150\r\nConnectType=0\r\n"
                   "PORT=Com1\r\nBaudRate=br38400\r\nPCServe=0\r\nPerECREditContents=7001\r\nEcrCount=3\r\nEdfFiles="
                   + files + "\r\n\r\n" + ecrs)
                      .toStdString());
        std::string network, clerks;
        for (std::string_view line : common::SplitLines(sample)) {
            if (line.empty() || line[0] == '\x1a')
                continue;
            (line.rfind("7001:", 0) == 0 ? clerks : network) += std::string(line) + "\r\n";
        }
        QDir(dir_.path()).mkpath(QStringLiteral("south"));
        writeFile(QStringLiteral("south/S009P008.EDF"), network + orvik::EdfTrailer(150));
        for (int k = 1; k <= 3; ++k) {
            std::string own = clerks;
            const size_t at = own.find("7001:1/N");
            if (at == std::string::npos)
                return false;
            own.replace(at + 8, 12, ownName(k));
            writeFile(QStringLiteral("south/S009P008E00%1.EDF").arg(k), own + orvik::EdfTrailer(150));
        }
        return true;
    }
    // The register's job file cut short: its end mark gone.
    void cut(int k)
    {
        std::string bytes = readFile(QStringLiteral("south/S009P008E00%1.EDF").arg(k));
        bytes.resize(bytes.size() - 5);
        writeFile(QStringLiteral("south/S009P008E00%1.EDF").arg(k), bytes);
    }
    // The simulated registers A, B, C on Com1.
    void startRegisters()
    {
        sim_ = std::make_unique<linktest::SimRegister>(
            QStringList{QStringLiteral("--family"), QStringLiteral("morv"), QStringLiteral("--ids"), QStringLiteral("ABC")});
        ASSERT_TRUE(sim_->started());
        qputenv("VARROW_SERIAL_DEVICES", "Com1=" + QFile::encodeName(sim_->ptyPath()));
    }
    QByteArray stored(int k) const
    {
        return sim_->storeFile(QString(QLatin1Char(char('A' + k - 1))) + QStringLiteral("/received.txt"));
    }
    // The register's clerk window, opened from its Edit entry.
    job::EditorBase *openClerks(orvik::TMainForm &f, int k)
    {
        for (job::TActionA *e : f.jobs()->Entries())
            if (e->SrcName == QLatin1String("AEdit_Clerk") && e->EdfName == edf(k)) {
                openEditEntry(f, e);
                return activeEditor(f);
            }
        ADD_FAILURE() << "no clerk entry for register " << k;
        return nullptr;
    }
    // Register k's clerk window with its first clerk renamed EDITED, not saved.
    job::EditorBase *editFirstClerk(orvik::TMainForm &f, int k)
    {
        job::EditorBase *clerks = openClerks(f, k);
        controls::TEcrNameEdit *name = clerks ? renameFirstClerk(clerks, QStringLiteral("EDITED")) : nullptr;
        if (!name) {
            ADD_FAILURE() << "no clerk name to edit for register " << k;
            return nullptr;
        }
        QTest::keyClick(name, Qt::Key_Tab);
        return clerks;
    }
    // The texts of the message boxes asked for since the script was cleared.
    static QStringList boxes() { return testing_support::AskedBoxTexts(); }

    std::unique_ptr<linktest::SimRegister> sim_;
};

// The table: how the third register's job file came to be unsendable (an end mark
// giving model 0 too: the save asks the send check itself), and how
// the edit of its clerk is saved (Ctrl+S, or the window's Send).
TEST_F(SiteSave, ASaveIntoARegisterFileTheSendCheckRefusesWritesNothingAndSendAllLeavesItOut)
{
    enum class Damage { CutBeforeOpen, CutWhileOpen, OtherModel, ModelZero };
    struct Case {
        const char *name;
        Damage damage;
        bool sendButton;
    };
    const Case cases[] = {
        {"cut before the open, No; Ctrl+S", Damage::CutBeforeOpen, false},
        {"cut before the open, No; the window's Send", Damage::CutBeforeOpen, true},
        {"cut while open, Yes to changed on disk; Ctrl+S", Damage::CutWhileOpen, false},
        {"cut while open, Yes to changed on disk; the window's Send", Damage::CutWhileOpen, true},
        {"a job of another model, No; Ctrl+S", Damage::OtherModel, false},
        {"a job of another model, No; the window's Send", Damage::OtherModel, true},
        {"an end mark giving model 0, No; Ctrl+S", Damage::ModelZero, false},
        {"an end mark giving model 0, No; the window's Send", Damage::ModelZero, true},
    };
    const std::string other = sampleBytes("ORVK203.EDF");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (form_ && form_->jobs()->JobOpen())
            form_->jobs()->AFile_CloseExecute();
        QDir(path(QStringLiteral("south"))).removeRecursively();
        if (!writeSite() || other.empty())
            GTEST_SKIP() << "no sample job in the program folder";
        if (c.damage == Damage::CutBeforeOpen)
            cut(3);
        if (c.damage == Damage::OtherModel)
            writeFile(QStringLiteral("south/S009P008E003.EDF"), other);
        if (c.damage == Damage::ModelZero) {
            std::string bytes = readFile(QStringLiteral("south/S009P008E003.EDF"));
            ASSERT_TRUE(bytes.ends_with(orvik::EdfTrailer(150)));
            bytes.replace(bytes.size() - 5, 5, orvik::EdfTrailer(0));
            writeFile(QStringLiteral("south/S009P008E003.EDF"), bytes);
        }
        orvik::TMainForm &f = activeForm();
        DialogService::clearScript();
        DialogService::queueButton(QMessageBox::No);   // the register's file stays as it is
        ASSERT_EQ(f.jobs()->OpenJob(path(QStringLiteral("south.sgp"))), 0);
        ASSERT_TRUE(f.jobs()->JobOpen());
        if (c.damage != Damage::CutWhileOpen) {
            ASSERT_EQ(boxes().size(), 1) << boxes().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(boxes()[0].startsWith(QStringLiteral("Register \"Till Three\" cannot use its job file:")))
                << boxes()[0].toStdString();
        }
        startRegisters();
        job::EditorBase *clerks = editFirstClerk(f, 3);
        ASSERT_NE(clerks, nullptr);
        if (c.damage == Damage::CutWhileOpen) {
            QTest::qWait(20);
            cut(3);
        }
        const std::string before = readFile(QStringLiteral("south/S009P008E003.EDF"));

        DialogService::clearScript();
        if (c.damage == Damage::CutWhileOpen)
            DialogService::queueButton(QMessageBox::Yes);   // "changed on disk": into it all the same
        DialogService::queueButton(QMessageBox::Ok);
        if (c.sendButton) {
            auto *send = clerks->findChild<QAbstractButton *>(QStringLiteral("SendBtn"));
            ASSERT_NE(send, nullptr);
            QTest::mouseClick(send, Qt::LeftButton);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        }
        const QStringList said = boxes();
        EXPECT_EQ(readFile(QStringLiteral("south/S009P008E003.EDF")), before);
        // A box names the file and what is wrong with it.
        const QString named = edf(3) + (c.damage == Damage::OtherModel
                                            ? QStringLiteral(": the file is a job of model 203, not of model 150")
                                            : QStringLiteral(": the file has no end mark giving model 150"));
        EXPECT_TRUE(said.join(QLatin1Char('\n')).contains(named)) << said.join(QStringLiteral("\n---\n")).toStdString();
        EXPECT_TRUE(said.join(QLatin1Char('\n'))
                        .contains(QStringLiteral("The edits for register \"Till Three\" wait in %1. Sends leave the "
                                                 "register out")
                                      .arg(path(QStringLiteral("south/S009P008E003.mod")))))
            << said.join(QStringLiteral("\n---\n")).toStdString();
        // The edit waits for the file to be mended.
        EXPECT_NE(readFile(QStringLiteral("south/S009P008E003.mod")).find("7001:1/NEDITED"), std::string::npos);
        EXPECT_TRUE(stored(3).isEmpty()) << stored(3).constData();

        // Send All names the register and sends it nothing; the others get their own.
        DialogService::clearScript();
        DialogService::queueButton(QMessageBox::Yes);   // send the other registers
        f.action(QStringLiteral("AComm_SendEDFAll"))->trigger();
        const QStringList all = boxes();
        EXPECT_TRUE(all.join(QLatin1Char('\n')).contains(QStringLiteral("Register \"Till Three\" cannot be sent: ") + edf(3)))
            << all.join(QStringLiteral("\n---\n")).toStdString();
        EXPECT_TRUE(stored(3).isEmpty()) << stored(3).constData();
        EXPECT_TRUE(stored(1).contains(ownNameKept(1))) << all.join(QStringLiteral("\n---\n")).toStdString();
        EXPECT_TRUE(stored(2).contains(ownNameKept(2)));
        EXPECT_FALSE(stored(1).contains(ownNameKept(3)) || stored(2).contains(ownNameKept(3)));
        EXPECT_EQ(readFile(QStringLiteral("south/S009P008E003.EDF")), before);
        DialogService::clearScript();
        f.jobs()->AFile_CloseExecute();
        sim_.reset();
    }
}

// An unsaved edit in a register's window: Send All of the site asks to save it
// first, naming that register's job file (not the network's). Cancel sends nothing.
TEST_F(SiteSave, ASiteSendAsksToSaveTheFileWhoseWindowHoldsTheEdit)
{
    if (!writeSite())
        GTEST_SKIP() << "no sample job in the program folder";
    orvik::TMainForm &f = activeForm();
    ASSERT_EQ(f.jobs()->OpenJob(path(QStringLiteral("south.sgp"))), 0);
    startRegisters();
    ASSERT_NE(editFirstClerk(f, 2), nullptr);
    const auto site = jobFilesIn(path(QStringLiteral("south")), {QString()});
    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::Cancel);
    f.action(QStringLiteral("AComm_SendEDFAll"))->trigger();
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("The open windows hold changes to \"S009P008E002.EDF\" that are not "
                                                  "saved. Save changes first?")});
    EXPECT_TRUE(sim_->received().isEmpty());
    EXPECT_EQ(changedFiles(site, jobFilesIn(path(QStringLiteral("south")), {QString()})), QStringList());
    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::No);   // the edit is dropped
    f.jobs()->AFile_CloseExecute();
}

// One orvik holds the site; a second opens it read-only while the third
// register's job file is cut: it names the file and what is wrong, asks
// nothing about replacing it, and writes nothing into the site's folder.
TEST_F(SiteSave, AReadOnlyOpenOfASiteNamesTheDamageAndWritesNothingIntoItsFolder)
{
    if (!writeSite())
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_TRUE(launchOther(path(QStringLiteral("south.sgp"))));
    QDeadlineTimer deadline(30000);
    const QString lock = path(QStringLiteral("south.lck"));
    while (!deadline.hasExpired() && other_.state() == QProcess::Running) {
        QLockFile held(lock);
        qint64 pid = 0;
        QString host, app;
        if (QFile::exists(lock) && held.getLockInfo(&pid, &host, &app) && pid == other_.processId())
            break;
        QThread::msleep(100);
    }
    ASSERT_EQ(other_.state(), QProcess::Running);
    QThread::msleep(500);
    cut(3);
    const auto site = jobFilesIn(path(QStringLiteral("south")), {QString()});
    const std::string siteFile = readFile(QStringLiteral("south.sgp"));
    orvik::TMainForm &f = activeForm();
    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::Yes);   // open read-only
    DialogService::queueButton(QMessageBox::Yes);   // whatever comes next
    DialogService::queueButton(QMessageBox::Yes);
    f.jobs()->OpenJob(path(QStringLiteral("south.sgp")));
    ASSERT_TRUE(f.jobs()->JobOpen());
    EXPECT_TRUE(f.jobs()->JobReadOnly());
    const QStringList said = boxes();
    ASSERT_GE(said.size(), 2) << said.join(QStringLiteral("\n---\n")).toStdString();
    EXPECT_TRUE(said[1].contains(QStringLiteral("Register \"Till Three\" cannot use its job file: ") + edf(3)
                                 + QStringLiteral(": the file has no end mark"))
                && said[1].contains(QStringLiteral("The job is open read-only: these files stay as they are")))
        << said.join(QStringLiteral("\n---\n")).toStdString();
    f.jobs()->AFile_CloseExecute();
    EXPECT_EQ(changedFiles(site, jobFilesIn(path(QStringLiteral("south")), {QString()})), QStringList());
    EXPECT_EQ(readFile(QStringLiteral("south.sgp")), siteFile);
}

}  // namespace
}  // namespace apptest
