// A job opened read-only, because its folder takes no lock and no pending
// edits or because another orvik holds it: the open says so and why, and
// File > Save As puts the job as read, with the windows' edits, under a new
// name that becomes the open job, while the source's files stay as they were.
#include "otherorvik.h"

#include "comm/varrow.h"
#include "tests/common/otheruser.h"

#include <sys/stat.h>

namespace apptest {
namespace {

class ReadOnlySaveAs : public OtherOrvikWindows {
protected:
    // The first clerk renamed in the clerk window opened from the Edit menu.
    void renameClerk(orvik::TMainForm &f, const QString &name)
    {
        job::EditorBase *clerk = openFromMenu(f, "AEdit_Clerk");
        ASSERT_NE(clerk, nullptr);
        controls::TEcrNameEdit *edit = renameFirstClerk(clerk, name);
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    // File > Save As through the real dialog; the texts of the boxes that came up.
    QStringList saveAs(orvik::TMainForm &f, const QString &job)
    {
        EXPECT_TRUE(f.action(QStringLiteral("AFile_SaveAs"))->isEnabled());
        FileDialogAnswer name(job);
        NoBoxes none;
        f.action(QStringLiteral("AFile_SaveAs"))->trigger();
        EXPECT_TRUE(name.done());
        return none.texts;
    }
    // The saved copy holds the edit and the rest of the job, and is the open job.
    void expectOpenCopyWithEdit(orvik::TMainForm &f, const QString &copy, const std::string &source)
    {
        std::string saved;
        ASSERT_TRUE(common::ReadFileBytes(copy, saved));
        EXPECT_NE(saved.find("7001:1/NANNA"), std::string::npos);
        EXPECT_EQ(saved.find("7001:1/NCLERK 1"), std::string::npos);
        std::string rest = source;
        rest.erase(rest.find("7001:1/"), rest.find('\n', rest.find("7001:1/")) - rest.find("7001:1/"));
        std::string savedRest = saved;
        savedRest.erase(savedRest.find("7001:1/"),
                        savedRest.find('\n', savedRest.find("7001:1/")) - savedRest.find("7001:1/"));
        EXPECT_EQ(savedRest, rest);
        EXPECT_FALSE(QFile::exists(QFileInfo(copy).path() + QStringLiteral("/NEW.mod")));
        EXPECT_EQ(f.jobs()->EdfPath(), copy);
        EXPECT_FALSE(f.jobs()->JobReadOnly());
        EXPECT_TRUE(f.windowTitle().endsWith(copy)) << f.windowTitle().toStdString();
        EXPECT_TRUE(f.action(QStringLiteral("AFile_Save"))->isEnabled());
        // The copy converts as the job it came from does.
        const QString folder = QFileInfo(copy).path() + QLatin1Char('/');
        for (const char *name : {"conv.snd", "conv.tmp", "convd.tmp"})
            ASSERT_TRUE(common::ReplaceFileAtomic(folder + QLatin1String(name), {}));
        EXPECT_EQ(ecr_Convert_Preset_SendData(101, QFile::encodeName(copy).constData(),
                                              QFile::encodeName(folder + QStringLiteral("conv.snd")).constData(),
                                              QFile::encodeName(folder + QStringLiteral("conv.tmp")).constData(),
                                              QFile::encodeName(folder + QStringLiteral("NEW.pnt")).constData(), 0),
                  VARROW_OK);
    }
};

// The job in a folder the user may only read, its file writable or read-only
// (from a CD, or marked so): the copy Save As makes is a new file of the
// user's, with the mode the user's umask gives, and its edits are merged.
TEST_F(ReadOnlySaveAs, AJobInAFolderTheUserCannotWriteOpensReadOnlyAndIsSavedUnderANewName)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    for (const mode_t mode : {mode_t(0644), mode_t(0444)}) {
        SCOPED_TRACE(mode);
        // The job in a folder the user may only read; the user's own folder beside it.
        ::chmod(QFile::encodeName(path(QStringLiteral("shelf"))).constData(), 0755);
        QDir(path(QStringLiteral("shelf"))).removeRecursively();
        QDir(path(QStringLiteral("own"))).removeRecursively();
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("shelf")));
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("own")));
        writeFile(QStringLiteral("shelf/TWO.EDF"), sample);
        ::chmod(QFile::encodeName(path(QStringLiteral("shelf/TWO.EDF"))).constData(), mode);
        ::chmod(QFile::encodeName(path(QStringLiteral("shelf"))).constData(), 0555);
        ::chmod(QFile::encodeName(path(QStringLiteral("own"))).constData(), 0777);
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0755);
        const auto before = jobFilesIn(path(QStringLiteral("shelf")), {QString()});
        orvik::TMainForm &f = activeForm();
        {
            testing_support::AsOtherUser user;
            if (!user.ok())
                GTEST_SKIP() << "no user other than root to open the job as";
            // (The dialog folder the open keeps in the job's settings file may be
            // said to be lost as well.)
            const QStringList said =
                openFromFileMenu(f, path(QStringLiteral("shelf/TWO.EDF")), {QMessageBox::Ok, QMessageBox::Ok});
            ASSERT_GE(said.size(), 1);
            EXPECT_TRUE(said[0].startsWith(QStringLiteral("The job \"") + path(QStringLiteral("shelf/TWO.EDF"))
                                           + QStringLiteral("\" is opened read-only")))
                << said[0].toStdString();
            EXPECT_TRUE(said[0].contains(path(QStringLiteral("shelf")) + QStringLiteral(": Permission denied")))
                << said[0].toStdString();
            ASSERT_TRUE(f.jobs()->JobReadOnly());
            EXPECT_TRUE(f.windowTitle().endsWith(QStringLiteral("TWO.EDF (read-only)"))) << f.windowTitle().toStdString();
            EXPECT_FALSE(f.action(QStringLiteral("AFile_Save"))->isEnabled());
            renameClerk(f, QStringLiteral("ANNA"));
            EXPECT_EQ(saveAs(f, path(QStringLiteral("own/NEW.EDF"))), QStringList());
        }
        EXPECT_EQ(jobFilesIn(path(QStringLiteral("shelf")), {QString()}), before);
        expectOpenCopyWithEdit(f, path(QStringLiteral("own/NEW.EDF")), sample);
        // A new file of the user's.
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral("own/NEW.EDF"))).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, testing_support::modesApply() ? ::geteuid() : testing_support::kOtherUser);
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~common::CurrentUmask());
        BoxAnswers no({QMessageBox::No, QMessageBox::No});
        f.jobs()->AFile_CloseExecute();
    }
    ::chmod(QFile::encodeName(path(QStringLiteral("shelf"))).constData(), 0755);
}

TEST_F(ReadOnlySaveAs, AJobAnotherOrvikHoldsIsSavedUnderANewNameLeavingItsFilesAlone)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("TWO.EDF"), sample);
    ASSERT_TRUE(startOther(path(QStringLiteral("TWO.EDF"))));
    // The job's data (its settings file takes the dialog folders as before).
    const auto before = heldJobData(dir_.path());
    orvik::TMainForm &f = activeForm();
    const QStringList said = openFromFileMenu(f, path(QStringLiteral("TWO.EDF")), {QMessageBox::Yes});
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(QStringLiteral("is open in another orvik (process ")
                                 + QString::number(other_.processId())))
        << said[0].toStdString();
    ASSERT_TRUE(f.jobs()->JobReadOnly());
    renameClerk(f, QStringLiteral("ANNA"));
    // Save As over the held job itself is refused, with the way out named,
    // before anything asks whether to replace it.
    {
        FileDialogAnswer name(path(QStringLiteral("TWO.EDF")));
        BoxAnswers ok({QMessageBox::Ok});
        f.action(QStringLiteral("AFile_SaveAs"))->trigger();
        ASSERT_TRUE(ok.done());
        EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("File > Save As saves it under another name")))
            << ok.texts[0].toStdString();
        EXPECT_TRUE(f.jobs()->JobReadOnly());
    }
    EXPECT_EQ(saveAs(f, path(QStringLiteral("NEW.EDF"))), QStringList());
    EXPECT_EQ(heldJobData(dir_.path()), before);
    EXPECT_EQ(holder(), other_.processId());
    expectOpenCopyWithEdit(f, path(QStringLiteral("NEW.EDF")), sample);
}

// The orvik that holds the job has its edit waiting beside it (written as its
// save runs, its question about the job changed on disk still up, the edit
// perhaps never to be confirmed): a Save As of the job opened read-only here
// copies the job as its file holds it with this orvik's own edit, names the
// other orvik's waiting edit as left out, and leaves that edit to its orvik:
// neither the copy nor its send file holds it, the held job's files are as
// they were.
TEST_F(ReadOnlySaveAs, ASaveAsOfAJobAnotherOrvikHoldsLeavesThatOrviksWaitingEditOut)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("TWO.EDF"), sample);
    ASSERT_TRUE(startOther(path(QStringLiteral("TWO.EDF"))));
    // The other orvik's edit of clerk 2, waiting.
    const size_t at = sample.find("7001:2/N");
    ASSERT_NE(at, std::string::npos);
    std::string waiting = sample.substr(at, sample.find("\r\n", at) - at);
    waiting.replace(8, 8, "FOREIGN ");
    writeFile(QStringLiteral("TWO.mod"), waiting + "\r\n");
    const auto before = heldJobData(dir_.path());
    orvik::TMainForm &f = activeForm();
    ASSERT_EQ(openFromFileMenu(f, path(QStringLiteral("TWO.EDF")), {QMessageBox::Yes}).size(), 1);
    ASSERT_TRUE(f.jobs()->JobReadOnly());
    renameClerk(f, QStringLiteral("ANNA"));

    FileDialogAnswer name(path(QStringLiteral("NEW.EDF")));
    BoxAnswersThenClose ok({QMessageBox::Ok});
    f.action(QStringLiteral("AFile_SaveAs"))->trigger();
    ASSERT_TRUE(name.done());
    ASSERT_EQ(ok.texts.size(), 1) << ok.texts.join(QStringLiteral("\n---\n")).toStdString();
    EXPECT_EQ(ok.texts[0], QStringLiteral("The edits waiting in %1 are not in the copy: they are those of the orvik that "
                                          "holds the job, and only its File > Save puts them into the job.")
                               .arg(path(QStringLiteral("TWO.mod"))));
    for (const char *file : {"NEW.EDF", "NEW.sed"})
        EXPECT_EQ(readFile(QLatin1String(file)).find("FOREIGN"), std::string::npos) << file;
    EXPECT_EQ(heldJobData(dir_.path()), before);
    EXPECT_EQ(holder(), other_.processId());
    expectOpenCopyWithEdit(f, path(QStringLiteral("NEW.EDF")), sample);
}

} // namespace
} // namespace apptest
