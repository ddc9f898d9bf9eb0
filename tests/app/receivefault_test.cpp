// Get ECR Preset Data and Get ECR RAM Data whose file cannot be written once
// the register's data have come: a full disk (the file-fault library makes
// the write fail), the chosen file replaced by a folder, and its folder made
// read-only, both while the register sends. The box names the file and why,
// and the file the data were kept in; that file holds what a receive that
// could write gives, and the old job stays as it was.
#include "getedfwindows.h"

#include "../faults/faultfixture.h"
#include "tests/common/otheruser.h"

#include <QLabel>

#include <sys/stat.h>
#include <unistd.h>

namespace apptest {
namespace {

class ReceiveFaults : public GetEdfWindows {
protected:
    void TearDown() override
    {
        if (home_)
            qputenv("HOME", *home_);
        GetEdfWindows::TearDown();
    }
    // The command (action) receiving from the register into the file named;
    // the boxes that come up are answered in turn, their texts returned.
    // During the transfer, once the register has taken a few frames, meanwhile
    // runs.
    QStringList receive(const char *action, const QString &file, std::deque<QMessageBox::StandardButton> answers,
                        std::function<void()> meanwhile = {})
    {
        bool ran = false;
        const qsizetype before = framesTaken();
        // The register's log is read every 10 ms: its frames come far slower.
        QTimer during;
        during.setInterval(10);
        QObject::connect(&during, &QTimer::timeout, [&] {
            if (ran || framesTaken() < before + 3)
                return;
            ran = true;
            during.stop();
            meanwhile();
        });
        if (meanwhile)
            during.start();
        ModelAnswer choice(QStringLiteral("ORV-K203"));
        FileDialogAnswer name(file);
        BoxAnswers boxes(std::move(answers));
        activeForm().action(QLatin1String(action))->trigger();
        EXPECT_TRUE(choice.done());
        EXPECT_TRUE(name.done());
        EXPECT_TRUE(boxes.done()) << boxes.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ran, bool(meanwhile)) << "the transfer ended before it was looked at";
        return boxes.texts;
    }
    // The frames the register has taken, read as root (its log is root's)
    // also while the test acts as another user.
    qsizetype framesTaken() const
    {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (uid == 0 || ::seteuid(0) != 0)
            return sim_->received().size();
        const qsizetype n = sim_->received().size();
        (void)::seteuid(uid);
        (void)::setegid(gid);
        return n;
    }
    // The home folder of this test, for the library to keep what it cannot
    // write beside the file asked for.
    QString ownHome()
    {
        const QString home = path(QStringLiteral("home"));
        QDir().mkpath(home);
        if (!home_)
            home_ = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home));
        return home;
    }

    std::optional<QByteArray> home_;
};

struct Fault {
    const char *name;
    // Armed before the command: a file-fault spec for the job file's write.
    const char *spec;
    // What happens to the job's folder while the register sends.
    enum Meanwhile { Nothing, FileBecomesAFolder, FolderBecomesReadOnly } meanwhile;
    const char *reason;
    bool keptBeside;
};

// Both commands onto an existing file of the same name: a full disk, the
// file replaced by a folder, and the folder made read-only (as an ordinary
// user, root writes it all the same) while the register sends. The box names
// the file, why, and the file the data are kept in: beside the file where the
// folder takes it, else in the user's data folder; the kept file holds what
// the same receive gives into a file that can be written (with its trailer),
// the old file is as it was.
TEST_F(ReceiveFaults, AFileThatCannotBeWrittenAfterTheTransferKeepsTheDataAndSaysWhere)
{
    const std::string sample = sampleBytes("ORVK203.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_TRUE(registerHoldingClerks("ORVK203.EDF", 800));
    sim_->putStoreFile(QStringLiteral("ram.txt"), sim_->storeFile(QStringLiteral("data.txt")));
    onPort(QStringLiteral("orvik.ini"), "Com1");
    ::chmod(QFile::encodeName(sim_->ptyPath()).constData(), 0666);
    // The ordinary user's own folders: the test's, its settings and the job's.
    const QString shelf = path(QStringLiteral("shelf"));
    ASSERT_TRUE(QDir().mkpath(shelf));
    for (const QString &own : {dir_.path(), path(QStringLiteral("orvik.ini")), shelf})
        ASSERT_EQ(::chown(QFile::encodeName(own).constData(), testing_support::kOtherUser,
                          testing_support::kOtherGroup),
                  0);

    struct Command {
        const char *action, *ext;
    };
    for (const Command c : {Command{"AComm_GetEDF", ".EDF"}, Command{"AComm_GetRAM", ".hex"}}) {
        SCOPED_TRACE(c.action);
        const QString ext = QLatin1String(c.ext);
        // What the register's data give where they can be written.
        const QString reference = shelf + QStringLiteral("/REF") + ext;
        receive(c.action, reference, {});
        const std::string expected = faults::readBytes(reference);
        ASSERT_EQ(trailerModel(expected), 203);

        for (const Fault &fault :
             {Fault{"a full disk", "step=write,path=*/shelf/.GOT.*,do=enospc", Fault::Nothing,
                    "No space left on device", true},
              Fault{"the file replaced by a folder", "", Fault::FileBecomesAFolder, " is a folder", true},
              Fault{"the folder made read-only", "", Fault::FolderBecomesReadOnly, "Permission denied", false}}) {
            SCOPED_TRACE(fault.name);
            const QString job = shelf + QStringLiteral("/GOT") + ext;
            QDir(job).removeRecursively();
            QFile::remove(job);
            // The lock a read-only folder kept from going.
            QFile::remove(shelf + QStringLiteral("/GOT.lck"));
            const std::string old = sample + "the old job's last line\r\n";
            faults::writeBytes(job, old);
            const QString home = ownHome();
            std::optional<testing_support::AsOtherUser> user;
            if (fault.meanwhile == Fault::FolderBecomesReadOnly) {
                // The program's settings too: root's receives rewrote them as root's.
                for (const QString &own : {job, home, path(QStringLiteral("orvik.ini"))})
                    ASSERT_EQ(::chown(QFile::encodeName(own).constData(), testing_support::kOtherUser,
                                      testing_support::kOtherGroup),
                              0);
                user.emplace();
                if (!user->ok())
                    GTEST_SKIP() << "no user other than root to receive as";
            }
            std::optional<faults::Armed> armed;
            if (*fault.spec)
                armed.emplace(fault.spec);
            // The job's lock file, made before the folder turned read-only,
            // cannot go with the lock: said (an image has no lock).
            const bool lockLeft = fault.meanwhile == Fault::FolderBecomesReadOnly && ext == QLatin1String(".EDF");
            const QStringList said = receive(c.action, job,
                                             lockLeft ? std::deque{QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Ok}
                                                      : std::deque{QMessageBox::Yes, QMessageBox::Ok},
                                             [&] {
                if (fault.meanwhile == Fault::FileBecomesAFolder) {
                    QFile::remove(job);
                    QDir().mkpath(job + QStringLiteral("/inside"));
                } else if (fault.meanwhile == Fault::FolderBecomesReadOnly) {
                    ::chmod(QFile::encodeName(shelf).constData(), 0555);
                }
            });
            const bool fired = armed && filefault_fired();
            armed.reset();
            user.reset();
            ::chmod(QFile::encodeName(shelf).constData(), 0755);
            if (*fault.spec) {
                EXPECT_TRUE(fired) << "the fault was never met";
            }

            const QString kept = (fault.keptBeside ? shelf : home) + QStringLiteral("/GOT (received)") + ext;
            ASSERT_EQ(said.size(), lockLeft ? 3 : 2) << said.join(QLatin1Char('|')).toStdString();
            if (lockLeft) {
                EXPECT_TRUE(said[2].startsWith(QStringLiteral("The lock file \"") + shelf
                                               + QStringLiteral("/GOT.lck\" of the job could not be removed")))
                    << said[2].toStdString();
                // Once the folder can be written, this orvik takes its lock back.
                testing_support::AsOtherUser again;
                orvik::TMainForm &f = *form_;
                FileDialogAnswer name(job);
                NoBoxes none;
                f.action(QStringLiteral("AFile_Open"))->trigger();
                EXPECT_TRUE(name.done());
                EXPECT_EQ(none.texts.join(QLatin1Char('|')).toStdString(), "");
                EXPECT_TRUE(f.jobs()->JobOpen());
                EXPECT_FALSE(f.jobs()->JobReadOnly());
                BoxAnswers no({QMessageBox::No});
                f.jobs()->AFile_CloseExecute();
                EXPECT_FALSE(QFile::exists(shelf + QStringLiteral("/GOT.lck")));
            }
            EXPECT_TRUE(said[0].contains(QStringLiteral("GOT") + ext)) << said[0].toStdString();  // replace it?
            EXPECT_TRUE(said[1].startsWith(QStringLiteral("The received data could not be written:\n") + job))
                << said[1].toStdString();
            EXPECT_TRUE(said[1].contains(QLatin1String(fault.reason))) << said[1].toStdString();
            EXPECT_TRUE(said[1].endsWith(QStringLiteral("\nThey are kept in this file instead:\n") + kept))
                << said[1].toStdString();
            EXPECT_EQ(faults::readBytes(kept), expected);
            if (fault.meanwhile != Fault::FileBecomesAFolder) {
                EXPECT_EQ(faults::readBytes(job), old);
            }
            EXPECT_EQ(activeForm().statusPanel(2)->text(), QString());
            QFile::remove(kept);
        }
    }
}

// A receive puts the whole new file in place by one rename onto its name,
// the old one (a job with its side files) staying whole until then: Get ECR
// Preset Data (the register's lines, the old job's lines of the kinds the
// register cannot give back, the trailer), Get ECR RAM Data (the image and
// its trailer) and Convert RAM Data To EDF (the converted job). A failure at
// that write or that rename leaves the old files byte for byte and keeps the
// new data in another file, which the box names.
TEST_F(ReceiveFaults, GetEdfPutsTheWholeJobInPlaceInOneStepOrLeavesTheOldOneWhole)
{
    const std::string sample = sampleBytes("ORVK203.EDF");
    if (sample.empty() || sampleBytes("ORV150.EDF").empty())
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_TRUE(registerHoldingClerks("ORVK203.EDF"));
    sim_->putStoreFile(QStringLiteral("ram.txt"), sim_->storeFile(QStringLiteral("data.txt")));
    onPort(QStringLiteral("orvik.ini"), "Com1");
    ASSERT_TRUE(writeRamImage(sampleBytes("ORV150.EDF")));
    ownHome();
    struct Command {
        const char *action;
        const char *ext;  // of the file written
        int model;        // the trailer it ends with
        bool job;         // a job with side files, else a RAM image
    };
    struct Case {
        const char *name;
        const char *spec;    // %1: the file written
        const char *reason;  // empty: the receive goes through
    };
    for (const Command cmd : {Command{"AComm_GetEDF", "EDF", 203, true}, Command{"AComm_GetRAM", "hex", 203, false},
                              Command{"AComm_CvtRamToEdf", "EDF", 150, true}}) {
        SCOPED_TRACE(cmd.action);
        const QString file = QStringLiteral("GR.") + QLatin1String(cmd.ext);
        const QString kept = QStringLiteral("GR (received).") + QLatin1String(cmd.ext);
        for (const Case c : {Case{"nothing in the way", "step=rename,path=*/%1,do=none", ""},
                             Case{"the new file's write", "step=write,path=*/.%1.*,do=enospc", "No space left on device"},
                             Case{"its rename onto the old one", "step=rename,path=*/%1,do=eio", "Input/output error"}}) {
            SCOPED_TRACE(c.name);
            for (const auto &[name, bytes] : jobFilesIn(dir_.path(), {QStringLiteral("GR.")}))
                QFile::remove(path(name));
            QFile::remove(path(kept));
            if (cmd.job)
                writeJobWithSideFiles(QStringLiteral("GR"), sample, kPendingLargeClerk);
            else
                writeFile(file, sample);
            const auto before = jobFilesIn(dir_.path(), {QStringLiteral("GR.")});
            const std::deque answers =
                *c.reason ? std::deque{QMessageBox::Yes, QMessageBox::Ok} : std::deque{QMessageBox::Yes};
            QStringList said;
            long renames = 0;
            {
                faults::Armed armed(QString::fromLatin1(c.spec).arg(file).toStdString());
                ASSERT_TRUE(armed.ok());
                if (cmd.model == 150) {
                    FileNamesAnswer names({path(QStringLiteral("RAM.hex")), path(file)});
                    ModelAnswer choice(QStringLiteral("ORV-150"));
                    BoxAnswers boxes(answers);
                    activeForm().action(QLatin1String(cmd.action))->trigger();
                    EXPECT_TRUE(names.done());
                    EXPECT_TRUE(choice.done());
                    EXPECT_TRUE(boxes.done()) << boxes.texts.join(QLatin1Char('|')).toStdString();
                    said = boxes.texts;
                } else {
                    said = receive(cmd.action, path(file), answers);
                }
                renames = filefault_hits();
            }
            if (!*c.reason) {
                EXPECT_EQ(renames, 1);
                ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
                const std::string written = readFile(file);
                EXPECT_EQ(trailerModel(written), cmd.model);
                if (!cmd.job)
                    continue;
                EXPECT_NE(written.find("7001:1/NCLERK 1"), std::string::npos);
                if (cmd.model == 203) {
                    for (const char *keptKind : {"\r\n5123:", "\r\n7003:", "\r\n8002:"})
                        EXPECT_NE(written.find(keptKind), std::string::npos) << keptKind;
                }
                for (const char *side : {"GR.mod", "GR.sed", "GR.~ed"})
                    EXPECT_FALSE(QFile::exists(path(QLatin1String(side)))) << side;
                continue;
            }
            ASSERT_EQ(said.size(), 2) << said.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(said[1].startsWith(QStringLiteral("The received data could not be written:\n") + path(file)
                                           + QStringLiteral(": ") + QLatin1String(c.reason)))
                << said[1].toStdString();
            EXPECT_TRUE(said[1].endsWith(QStringLiteral("\nThey are kept in this file instead:\n") + path(kept)))
                << said[1].toStdString();
            EXPECT_EQ(trailerModel(readFile(kept)), cmd.model);
            EXPECT_EQ(changedFiles(before, jobFilesIn(dir_.path(), {QStringLiteral("GR.")})), QStringList());
            EXPECT_EQ(activeForm().statusPanel(2)->text(), QString());
        }
    }
}

} // namespace
} // namespace apptest
