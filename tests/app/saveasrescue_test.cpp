// A job whose own save fails keeps its edits all the same: File > Save As
// then puts the job as read, with the edits, under the new name, which
// becomes the open job, and the job's own files stay as they were (the
// pending edits the failed save wrote beside them go once the copy holds them). The file-fault library
// is linked into this program; it does nothing until a test arms it.
#include "editorwindows.h"

#include "tests/common/otheruser.h"

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "../faults/filefault.h"

namespace apptest {
namespace {

using SaveAsRescue = EditorWindows;

// The job's data beside it: its file, pending edits, send file and previous version.
std::map<QString, std::string> jobData(const QString &folder)
{
    return jobFilesIn(folder, {QStringLiteral("JOB.EDF"), QStringLiteral("JOB.mod"), QStringLiteral("JOB.sed"),
                               QStringLiteral("JOB.~ed")});
}

// Why the job's own save fails.
struct SaveFault {
    const char *name;
    const char *spec;          // a file fault armed while File > Save runs (empty: none)
    bool sticky;               // the job's folder, a group's, gets the sticky bit once the job is open (its
                               // file another member's)
    bool folderMoved;          // the job's folder is renamed once the job is open
    const char *reason;        // in the save's error box
};

TEST_F(SaveAsRescue, SaveAsTakesTheEditsWhenTheJobsOwnSaveFails)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    const SaveFault faults[] = {
        {"a full disk", "step=write,path=*/shop/.JOB.EDF.*,do=enospc", false, false, "No space left on device"},
        {"a sticky group folder", "", true, false, "Operation not permitted"},
        {"the job's folder renamed", "", false, true, "No such file or directory"},
    };
    for (const SaveFault &fault : faults) {
        SCOPED_TRACE(fault.name);
        closeForm();
        for (const char *folder : {"shop", "shop-moved", "home"}) {
            ::chmod(QFile::encodeName(path(QLatin1String(folder))).constData(), 0755);
            QDir(path(QLatin1String(folder))).removeRecursively();
        }
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("shop")));
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("home")));
        writeFile(QStringLiteral("shop/JOB.EDF"), sample);
        const QByteArray shop = QFile::encodeName(path(QStringLiteral("shop")));
        const QByteArray job = QFile::encodeName(path(QStringLiteral("shop/JOB.EDF")));
        std::optional<testing_support::AsOtherUser> user;
        if (fault.sticky) {
            // The group's folder: the group may make files.
            ASSERT_EQ(::chown(shop.constData(), 0, testing_support::kOtherGroup), 0);
            ASSERT_EQ(::chmod(shop.constData(), 02775), 0);
            ASSERT_EQ(::chown(job.constData(), testing_support::kOtherUser - 1, testing_support::kOtherGroup), 0);
            ASSERT_EQ(::chmod(job.constData(), 0664), 0);
            ::chmod(QFile::encodeName(path(QStringLiteral("home"))).constData(), 0777);
        }
        orvik::TMainForm &f = startForm();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        if (fault.sticky) {
            // The program's folder and settings are the user's too.
            for (const QString &own : {dir_.path(), path(QStringLiteral("orvik.ini"))})
                ASSERT_EQ(::chown(QFile::encodeName(own).constData(), testing_support::kOtherUser,
                                  testing_support::kOtherGroup),
                          0);
            user.emplace();
            if (!user->ok())
                GTEST_SKIP() << "no user other than root to act as";
        }
        {
            FileDialogAnswer name(path(QStringLiteral("shop/JOB.EDF")));
            NoBoxes none;
            f.action(QStringLiteral("AFile_Open"))->trigger();
            ASSERT_TRUE(name.done());
            EXPECT_EQ(none.texts.join(QLatin1Char('|')).toStdString(), "");
        }
        ASSERT_TRUE(f.jobs()->JobOpen());
        ASSERT_FALSE(f.jobs()->JobReadOnly());
        job::EditorBase *clerk = openFromMenu(f, "AEdit_Clerk");
        ASSERT_NE(clerk, nullptr);
        controls::TEcrNameEdit *edit = renameFirstClerk(clerk, QStringLiteral("RESCUED"));
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_Tab);
        QString moved = path(QStringLiteral("shop"));
        if (fault.folderMoved) {
            moved = path(QStringLiteral("shop-moved"));
            ASSERT_TRUE(QDir().rename(path(QStringLiteral("shop")), moved));
        }
        std::map<QString, std::string> shopBefore;
        if (fault.sticky) {
            // From now on each file stays its owner's.
            user.reset();
            ASSERT_EQ(::chmod(shop.constData(), 03775), 0);
            user.emplace();
            shopBefore = jobData(moved);
        }

        // File > Save fails and says why.
        {
            if (*fault.spec) {
                ASSERT_EQ(filefault_arm(fault.spec), 0);
            }
            BoxAnswers ok({QMessageBox::Ok});
            f.action(QStringLiteral("AFile_Save"))->trigger();
            const bool fired = filefault_fired() != 0;
            filefault_disarm();
            if (*fault.spec) {
                EXPECT_TRUE(fired) << "the fault was never met";
            }
            ASSERT_TRUE(ok.done());
            EXPECT_TRUE(ok.texts[0].contains(QLatin1String(fault.reason))) << ok.texts[0].toStdString();
            // The file once, with its reason.
            EXPECT_LE(ok.texts[0].count(QStringLiteral("JOB.")), 1) << ok.texts[0].toStdString();
            // A folder that keeps each file for its owner says so; every one names the way out.
            EXPECT_EQ(ok.texts[0].contains(QStringLiteral("keeps each file for its owner")), fault.sticky)
                << ok.texts[0].toStdString();
            EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("File > Save As saves it under another name")))
                << ok.texts[0].toStdString();
        }
        // File > Save As into the user's own folder: its save into the job
        // fails again (the disk is still full), shows why, and the copy
        // takes the edits.
        QStringList said;
        {
            if (*fault.spec) {
                ASSERT_EQ(filefault_arm(fault.spec), 0);
            }
            FileDialogAnswer name(path(QStringLiteral("home/RESCUE.EDF")));
            BoxAnswers ok({QMessageBox::Ok, QMessageBox::Ok});
            f.action(QStringLiteral("AFile_SaveAs"))->trigger();
            filefault_disarm();
            ASSERT_TRUE(name.done());
            QTest::qWait(200);
            said = ok.texts;
        }
        ASSERT_FALSE(said.isEmpty());
        EXPECT_TRUE(said[0].contains(QLatin1String(fault.reason))) << said[0].toStdString();
        EXPECT_TRUE(said[0].endsWith(QStringLiteral("\nSave As puts the changes into \"")
                                     + path(QStringLiteral("home/RESCUE.EDF")) + QStringLiteral("\" instead.")))
            << said[0].toStdString();
        // One way out: where the edits go.
        EXPECT_FALSE(said[0].contains(QStringLiteral("File > Save As"))) << said[0].toStdString();
        said.removeFirst();
        user.reset();
        const std::string copy = readFile(QStringLiteral("home/RESCUE.EDF"));
        EXPECT_NE(copy.find("7001:1/NRESCUED"), std::string::npos);
        EXPECT_EQ(copy.find("7001:1/NCLERK 1"), std::string::npos);
        EXPECT_EQ(f.jobs()->EdfPath(), path(QStringLiteral("home/RESCUE.EDF")));
        EXPECT_FALSE(f.jobs()->JobReadOnly());
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("home/RESCUE.mod"))));
        std::string source;
        ASSERT_TRUE(common::ReadFileBytes(moved + QStringLiteral("/JOB.EDF"), source));
        EXPECT_EQ(source, sample);
        if (fault.folderMoved) {
            // The job's file could not be read where it was: said, and the
            // copy holds what the windows held.
            ASSERT_EQ(said.size(), 1);
            EXPECT_TRUE(said[0].startsWith(QStringLiteral("The job file cannot be read any more:\n")
                                           + path(QStringLiteral("shop/JOB.EDF"))))
                << said[0].toStdString();
        } else {
            EXPECT_EQ(said, QStringList());
            // The rest of the job came along.
            EXPECT_NE(copy.find("7001:2/NCLERK 2"), std::string::npos);
            EXPECT_NE(copy.find("0101:1/"), std::string::npos);
        }
        if (fault.sticky) {
            // Nothing was written beside the other member's job.
            EXPECT_EQ(jobData(moved), shopBefore);
            EXPECT_FALSE(QFile::exists(moved + QStringLiteral("/JOB.mod")));
        } else if (!fault.folderMoved) {
            // The edit is in the copy "instead": nothing of it waits beside the source.
            EXPECT_FALSE(QFile::exists(moved + QStringLiteral("/JOB.mod")));
        }
        BoxAnswers no({QMessageBox::No, QMessageBox::No});
        f.jobs()->AFile_CloseExecute();
    }
}

// The open job's file replaced from outside by what is no job of its model
// (another model's job, a register's memory image, the job cut short) while a
// window holds an edit: File > Save says plainly that the file was replaced and
// where the edit waits, with no question about a change on disk and no Save As
// offered; File > Save As copies nothing, since it would copy what the file now
// holds, and says so. Once the job's file is put back, File > Save puts the
// edit into it.
TEST_F(SaveAsRescue, AJobFileReplacedByWhatIsNoJobOfItsModelIsNamedAndSaveAsCopiesNothing)
{
    const std::string sample = sampleBytes("ORV101.EDF"), other = sampleBytes("ORV150.EDF");
    if (sample.empty() || other.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    struct Case {
        const char *name;
        std::string bytes;   // what takes the job file's place
        QString reason;      // why the save is refused
    };
    const Case cases[] = {
        {"another model's job", other, QStringLiteral("the file is a job of model 150, not of model 101")},
        {"a memory image", ":1010000041424344454647484950515253545556FF\r\n:00000001FF\r\n\x1a" "0150",
         QStringLiteral("the file is a job of model 150, not of model 101")},
        {"the job cut short", sample.substr(0, sample.size() / 2),
         QStringLiteral("the file has no end mark giving model 101")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        closeForm();
        for (const auto &[name, bytes] : jobFilesIn(dir_.path(), {QStringLiteral("JOB."), QStringLiteral("RESCUE.")}))
            QFile::remove(path(name));
        writeFile(QStringLiteral("JOB.EDF"), sample);
        orvik::TMainForm &f = startForm();
        {
            FileDialogAnswer name(path(QStringLiteral("JOB.EDF")));
            NoBoxes none;
            f.action(QStringLiteral("AFile_Open"))->trigger();
            ASSERT_TRUE(name.done());
            EXPECT_EQ(none.texts, QStringList());
        }
        job::EditorBase *clerk = openFromMenu(f, "AEdit_Clerk");
        ASSERT_NE(clerk, nullptr);
        controls::TEcrNameEdit *edit = renameFirstClerk(clerk, QStringLiteral("RESCUED"));
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_Tab);
        // Another program puts its data in the job file's place.
        writeFile(QStringLiteral("JOB.EDF"), c.bytes);
        const QString mod = path(QStringLiteral("JOB.mod"));

        {
            BoxAnswersThenClose ok({QMessageBox::Ok});
            f.action(QStringLiteral("AFile_Save"))->trigger();
            ASSERT_EQ(ok.texts.size(), 1) << ok.texts.join(QStringLiteral("\n---\n")).toStdString();
            EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("\nThe job file was replaced or cut short: it no longer holds this job. "
                                                            "Your changes are kept in %1; the next File > Save puts "
                                                            "them into the job once its file holds the job again. "
                                                            "File > Save As would copy the file as it now is, so it "
                                                            "copies nothing.")
                                                 .arg(mod)))
                << ok.texts[0].toStdString();
            EXPECT_FALSE(ok.texts[0].contains(QStringLiteral("saves it under another name"))) << ok.texts[0].toStdString();
        }
        EXPECT_EQ(readFile(QStringLiteral("JOB.EDF")), c.bytes);
        EXPECT_NE(readFile(QStringLiteral("JOB.mod")).find("7001:1/NRESCUED"), std::string::npos);

        {
            FileDialogAnswer name(path(QStringLiteral("RESCUE.EDF")));
            BoxAnswersThenClose ok({QMessageBox::Ok});
            f.action(QStringLiteral("AFile_SaveAs"))->trigger();
            ASSERT_TRUE(name.done());
            // The save Save As makes first says it, as File > Save did.
            ASSERT_EQ(ok.texts.size(), 1) << ok.texts.join(QStringLiteral("\n---\n")).toStdString();
            EXPECT_TRUE(ok.texts[0].contains(c.reason)) << ok.texts[0].toStdString();
            EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("Your changes are kept in %1").arg(mod))) << ok.texts[0].toStdString();
            EXPECT_TRUE(ok.texts[0].endsWith(QStringLiteral("so it copies nothing."))) << ok.texts[0].toStdString();
        }
        EXPECT_TRUE(jobFilesIn(dir_.path(), {QStringLiteral("RESCUE.")}).empty());
        EXPECT_EQ(f.jobs()->EdfPath(), path(QStringLiteral("JOB.EDF")));
        EXPECT_EQ(readFile(QStringLiteral("JOB.EDF")), c.bytes);

        // The job put back: its save asks about the change on disk and takes the edit in.
        writeFile(QStringLiteral("JOB.EDF"), sample);
        {
            BoxAnswersThenClose yes({QMessageBox::Yes});
            f.action(QStringLiteral("AFile_Save"))->trigger();
            ASSERT_EQ(yes.texts.size(), 1) << yes.texts.join(QStringLiteral("\n---\n")).toStdString();
            EXPECT_TRUE(yes.texts[0].contains(QStringLiteral("has been changed on disk"))) << yes.texts[0].toStdString();
        }
        const std::string saved = readFile(QStringLiteral("JOB.EDF"));
        EXPECT_NE(saved.find("7001:1/NRESCUED"), std::string::npos);
        EXPECT_FALSE(QFile::exists(mod));
        EXPECT_EQ(testing_support::convertJob(path(QStringLiteral("JOB.EDF"))).result, 0);
    }
}

}  // namespace
}  // namespace apptest
