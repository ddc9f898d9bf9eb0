// A job whose files the user cannot replace (another member's in a folder a
// group shares with the sticky bit, or marked read-only) opens read-only
// before anything is written beside it; pending edits an earlier save left
// are said at the open; a layout saved alone leaves no empty pending file; an
// Edit entry whose job file has gone says so.
#include "otherorvik.h"

#include "tests/common/otheruser.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QListView>

#include <pwd.h>
#include <sys/stat.h>

namespace apptest {
namespace {

class SharedJobFiles : public OtherOrvikWindows {
protected:
    // A file of a folder as a user sees it in a listing.
    struct Entry {
        std::string bytes;
        uid_t owner = 0;
        mode_t mode = 0;
        bool operator==(const Entry &) const = default;
    };
    static std::map<QString, Entry> listing(const QString &folder)
    {
        std::map<QString, Entry> out;
        for (const QString &name : filesIn(folder)) {
            Entry &e = out[name];
            common::ReadFileBytes(folder + QLatin1Char('/') + name, e.bytes);
            struct stat st {};
            ::stat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &st);
            e.owner = st.st_uid;
            e.mode = st.st_mode & 07777;
        }
        return out;
    }
    // The first clerk renamed in the clerk window opened from the Edit menu.
    void renameClerk(orvik::TMainForm &f, const QString &name)
    {
        job::EditorBase *clerk = openFromMenu(f, "AEdit_Clerk");
        ASSERT_NE(clerk, nullptr);
        controls::TEcrNameEdit *edit = renameFirstClerk(clerk, name);
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    // The texts of the boxes that came up while the action ran.
    static QStringList run(orvik::TMainForm &f, const char *action)
    {
        NoBoxes none;
        f.action(QLatin1String(action))->trigger();
        QTest::qWait(50);
        return none.texts;
    }
    // File > Save As through the real dialog; the texts of the boxes that came up.
    static QStringList saveAs(orvik::TMainForm &f, const QString &job)
    {
        FileDialogAnswer name(job);
        NoBoxes none;
        f.action(QStringLiteral("AFile_SaveAs"))->trigger();
        EXPECT_TRUE(name.done());
        return none.texts;
    }
    static void expectReadOnlyOpen(orvik::TMainForm &f, const QString &said, const QString &job, const QString &why)
    {
        EXPECT_TRUE(said.startsWith(QStringLiteral("The job \"") + job + QStringLiteral("\" is opened read-only")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(why)) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("File > Save As saves your changes under another name.")))
            << said.toStdString();
        EXPECT_TRUE(f.jobs()->JobReadOnly());
        EXPECT_TRUE(f.windowTitle().endsWith(QStringLiteral(" (read-only)"))) << f.windowTitle().toStdString();
        EXPECT_FALSE(f.action(QStringLiteral("AFile_Save"))->isEnabled());
    }
    // The window that holds widget.
    static QMdiSubWindow *windowOf(orvik::TMainForm &f, QWidget *widget)
    {
        for (QMdiSubWindow *sub : f.mdiArea()->subWindowList())
            if (sub->widget() == widget || sub->widget()->isAncestorOf(widget))
                return sub;
        return nullptr;
    }
    // A folder of a third user that the group shares, the first member's
    // job in it; the program folder and its settings both members' (the
    // form is made first: it writes its settings there).
    struct GroupFolder {
        QString shop, job;
        uid_t owner = testing_support::kOtherUser - 1, second = testing_support::kOtherUser,
              keeper = testing_support::kOtherUser - 2;
    };
    GroupFolder groupFolder(const std::string &sample, mode_t mode)
    {
        GroupFolder g;
        const gid_t group = testing_support::kOtherGroup;
        EXPECT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("shop")));
        g.shop = path(QStringLiteral("shop"));
        g.job = path(QStringLiteral("shop/cafe.EDF"));
        writeFile(QStringLiteral("shop/cafe.EDF"), sample);
        EXPECT_EQ(::chown(QFile::encodeName(g.shop).constData(), g.keeper, group), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(g.shop).constData(), mode), 0);
        EXPECT_EQ(::chown(QFile::encodeName(g.job).constData(), g.owner, group), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(g.job).constData(), 0664), 0);
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0777);
        for (const QString &name : filesIn(dir_.path()))
            ::chmod(QFile::encodeName(path(name)).constData(), 0666);
        return g;
    }
    // The record line of the job that starts with head.
    static std::string lineOf(const std::string &job, const std::string &head)
    {
        const size_t at = job.find("\n" + head);
        if (at == std::string::npos)
            return {};
        return job.substr(at + 1, job.find_first_of("\r\n", at + 1) - at - 1);
    }
};

// A folder of a third user that the group shares with the sticky bit: the
// second member's open of the first member's job is read-only and says why;
// the edit goes to the second member's own folder with Save As, and nothing
// of the second member's is left beside the job. The owner's save then
// succeeds and takes no line of that edit.
TEST_F(SharedJobFiles, AnotherMembersJobInAStickyGroupFolderOpensReadOnlyAndItsOwnersSaveTakesNoLineOfIt)
{
    if (testing_support::modesApply())
        GTEST_SKIP() << "needs root to act as two users";
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    const uid_t owner = testing_support::kOtherUser - 1, second = testing_support::kOtherUser,
                keeper = testing_support::kOtherUser - 2;
    const gid_t group = testing_support::kOtherGroup;
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("shop")));
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("home")));
    const QString shop = path(QStringLiteral("shop")), job = path(QStringLiteral("shop/cafe.EDF"));
    writeFile(QStringLiteral("shop/cafe.EDF"), sample);
    ASSERT_EQ(::chown(QFile::encodeName(shop).constData(), keeper, group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shop).constData(), 03775), 0);
    ASSERT_EQ(::chown(QFile::encodeName(job).constData(), owner, group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(job).constData(), 0664), 0);
    ASSERT_EQ(::chown(QFile::encodeName(path(QStringLiteral("home"))).constData(), second, group), 0);
    orvik::TMainForm &f = activeForm();
    // The program folder and its settings are both users'.
    ::chmod(QFile::encodeName(dir_.path()).constData(), 0777);
    for (const QString &name : filesIn(dir_.path()))
        ::chmod(QFile::encodeName(path(name)).constData(), 0666);
    const auto before = listing(shop);
    {
        testing_support::AsOtherUser user(second);
        ASSERT_TRUE(user.ok());
        const QStringList said = openFromFileMenu(f, job, {QMessageBox::Ok});
        ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
        expectReadOnlyOpen(f, said[0], job, job + QStringLiteral(": Operation not permitted\nThe folder ") + shop
                                                + QStringLiteral(" keeps each file for its owner"));
        renameClerk(f, QStringLiteral("BSTICKY"));
        EXPECT_EQ(saveAs(f, path(QStringLiteral("home/B.EDF"))), QStringList());
        EXPECT_NE(readFile(QStringLiteral("home/B.EDF")).find("7001:1/NBSTICKY"), std::string::npos);
        EXPECT_EQ(run(f, "AFile_Close"), QStringList());
        ASSERT_FALSE(f.jobs()->JobOpen());
    }
    EXPECT_TRUE(listing(shop) == before) << filesIn(shop).join(QLatin1Char(' ')).toStdString();
    {
        testing_support::AsOtherUser user(owner);
        ASSERT_TRUE(user.ok());
        EXPECT_EQ(openFromFileMenu(f, job, {}), QStringList());
        ASSERT_TRUE(f.jobs()->JobOpen());
        ASSERT_FALSE(f.jobs()->JobReadOnly());
        renameClerk(f, QStringLiteral("A1"));
        EXPECT_EQ(run(f, "AFile_Save"), QStringList());
        EXPECT_EQ(run(f, "AFile_Close"), QStringList());
    }
    const std::string saved = readFile(QStringLiteral("shop/cafe.EDF"));
    const std::string sent = readFile(QStringLiteral("shop/cafe.sed"));
    EXPECT_TRUE(lineOf(saved, "7001:1/").starts_with("7001:1/NA1 ")) << lineOf(saved, "7001:1/");
    EXPECT_NE(sent.find("7001:1/NA1"), std::string::npos);
    for (const std::string &file : {saved, sent})
        EXPECT_EQ(file.find("BSTICKY"), std::string::npos);
    // Every file beside the job is its owner's.
    for (const auto &[name, entry] : listing(shop))
        EXPECT_EQ(entry.owner, owner) << name.toStdString();
}

// The group's folder is given the sticky bit while the second member has the
// first member's job open: Save is refused, and so is every other write of
// the window's edits beside the job, before anything is written: the clerk
// window's Send button and the window closed with Yes. The edit stays in the
// window; nothing of the second member's is left in the folder, and the
// owner's next open is not read-only and takes no line of it.
TEST_F(SharedJobFiles, AFolderMadeStickyAfterTheOpenRefusesAWindowsWriteAsItRefusesSave)
{
    if (testing_support::modesApply())
        GTEST_SKIP() << "needs root to act as two users";
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    orvik::TMainForm &f = activeForm();
    const GroupFolder g = groupFolder(sample, 02775);
    const QString stickyWhy = g.job + QStringLiteral(": Operation not permitted\nThe folder ") + g.shop
                              + QStringLiteral(" keeps each file for its owner");
    {
        testing_support::AsOtherUser user(g.second);
        ASSERT_TRUE(user.ok());
        EXPECT_EQ(openFromFileMenu(f, g.job, {}), QStringList());
        ASSERT_TRUE(f.jobs()->JobOpen());
        ASSERT_FALSE(f.jobs()->JobReadOnly());
        job::EditorBase *clerk = openFromMenu(f, "AEdit_Clerk");
        ASSERT_NE(clerk, nullptr);
        controls::TEcrNameEdit *edit = renameFirstClerk(clerk, QStringLiteral("BSTICKY"));
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_Tab);
        // The folder's keeper sets the sticky bit now.
        ASSERT_EQ(::seteuid(0), 0);
        const int made = ::chmod(QFile::encodeName(g.shop).constData(), 03775);
        ASSERT_EQ(::seteuid(g.second), 0);
        ASSERT_EQ(made, 0);
        const auto before = listing(g.shop);

        QStringList said = run(f, "AFile_Save");
        ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(said[0].contains(stickyWhy)) << said[0].toStdString();
        EXPECT_TRUE(listing(g.shop) == before);

        auto *send = clerk->findChild<QAbstractButton *>(QStringLiteral("SendBtn"));
        ASSERT_NE(send, nullptr);
        ASSERT_TRUE(send->isEnabled());
        {
            NoBoxes none;
            QTest::mouseClick(send, Qt::LeftButton);
            QTest::qWait(50);
            said = none.texts;
        }
        ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(said[0].contains(stickyWhy)) << said[0].toStdString();
        EXPECT_TRUE(said[0].contains(QStringLiteral("File > Save As saves it under another name."))) << said[0].toStdString();
        EXPECT_TRUE(listing(g.shop) == before) << filesIn(g.shop).join(QLatin1Char(' ')).toStdString();

        QMdiSubWindow *window = windowOf(f, clerk);
        ASSERT_NE(window, nullptr);
        {
            BoxAnswers answers({QMessageBox::Yes, QMessageBox::Ok});
            window->close();
            QTest::qWait(50);
            ASSERT_TRUE(answers.done());
            said = answers.texts;
        }
        ASSERT_EQ(said.size(), 2) << said.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(said[1].contains(stickyWhy)) << said[1].toStdString();
        EXPECT_TRUE(listing(g.shop) == before) << filesIn(g.shop).join(QLatin1Char(' ')).toStdString();
        // The window stays with the edit; File > Close asks about it once more.
        ASSERT_EQ(f.mdiArea()->subWindowList().size(), 1);
        EXPECT_EQ(edit->text().trimmed(), QStringLiteral("BSTICKY"));
        {
            BoxAnswers discard({QMessageBox::No});
            f.action(QStringLiteral("AFile_Close"))->trigger();
            QTest::qWait(50);
            EXPECT_TRUE(discard.done());
        }
        ASSERT_FALSE(f.jobs()->JobOpen());
    }
    {
        testing_support::AsOtherUser user(g.owner);
        ASSERT_TRUE(user.ok());
        EXPECT_EQ(openFromFileMenu(f, g.job, {}), QStringList());
        ASSERT_TRUE(f.jobs()->JobOpen());
        EXPECT_FALSE(f.jobs()->JobReadOnly());
        EXPECT_EQ(run(f, "AFile_Close"), QStringList());
    }
    EXPECT_EQ(readFile(QStringLiteral("shop/cafe.EDF")), sample);
    for (const auto &[name, entry] : listing(g.shop))
        EXPECT_EQ(entry.bytes.find("BSTICKY"), std::string::npos) << name.toStdString();
}

// Edits another member left in the job's pending file of a sticky group
// folder: the owner's open is read-only and names the file as the other
// user's edits, and what frees the job.
TEST_F(SharedJobFiles, AnotherMembersPendingFileIsNamedAsTheirsWhenTheOwnerOpensTheJob)
{
    if (testing_support::modesApply())
        GTEST_SKIP() << "needs root to act as two users";
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    orvik::TMainForm &f = activeForm();
    const GroupFolder g = groupFolder(sample, 03775);
    const QString mod = path(QStringLiteral("shop/cafe.mod"));
    writeFile(QStringLiteral("shop/cafe.mod"), lineOf(sample, "7001:1/").replace(7, 8, "NBSTICKY") + "\r\n");
    ASSERT_EQ(::chown(QFile::encodeName(mod).constData(), g.second, testing_support::kOtherGroup), 0);
    const auto before = listing(g.shop);
    {
        testing_support::AsOtherUser user(g.owner);
        ASSERT_TRUE(user.ok());
        const QStringList said = openFromFileMenu(f, g.job, {QMessageBox::Ok});
        ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
        const struct passwd *pw = ::getpwuid(g.second);
        const QString name = pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("user %1").arg(g.second);
        expectReadOnlyOpen(f, said[0], g.job,
                           mod + QStringLiteral(": Operation not permitted\nThe folder ") + g.shop
                               + QStringLiteral(" keeps each file for its owner"));
        EXPECT_TRUE(said[0].contains(QStringLiteral("It holds edits another user (") + name
                                     + QStringLiteral(") saved from a window of this job")))
            << said[0].toStdString();
        EXPECT_EQ(run(f, "AFile_Close"), QStringList());
    }
    EXPECT_TRUE(listing(g.shop) == before);
}

// The send file and the job's previous version are rebuilt by every save:
// marked read-only in the user's own folder, they make the job neither
// read-only nor unsaveable. The next save changes only the edited record,
// appends the edit to the send file and keeps the job as it was as the
// previous version.
TEST_F(SharedJobFiles, ASendFileOrPreviousVersionMarkedReadOnlyIsRebuiltByTheNextSave)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    orvik::TMainForm &f = activeForm();
    // As an ordinary user: root writes any file in place.
    const uid_t me = testing_support::kOtherUser;
    ::chmod(QFile::encodeName(dir_.path()).constData(), 0777);
    for (const QString &name : filesIn(dir_.path()))
        ::chmod(QFile::encodeName(path(name)).constData(), 0666);
    for (const char *marked : {"sed", "~ed"}) {
        SCOPED_TRACE(marked);
        const QString folder = QLatin1String(marked) == QLatin1String("sed") ? QStringLiteral("own-sed")
                                                                                : QStringLiteral("own-previous");
        ASSERT_TRUE(QDir(dir_.path()).mkpath(folder));
        writeFile(folder + QStringLiteral("/JOB.EDF"), sample);
        if (!testing_support::modesApply()) {
            ASSERT_EQ(::chown(QFile::encodeName(path(folder)).constData(), me, testing_support::kOtherGroup), 0);
            ASSERT_EQ(::chown(QFile::encodeName(path(folder + QStringLiteral("/JOB.EDF"))).constData(), me,
                              testing_support::kOtherGroup),
                      0);
        }
        testing_support::AsOtherUser user(me);
        ASSERT_TRUE(user.ok());
        const QString job = path(folder + QStringLiteral("/JOB.EDF"));
        EXPECT_EQ(openFromFileMenu(f, job, {}), QStringList());
        renameClerk(f, QStringLiteral("FIRST"));
        EXPECT_EQ(run(f, "AFile_Save"), QStringList());
        EXPECT_EQ(run(f, "AFile_Close"), QStringList());
        const QString file = folder + QStringLiteral("/JOB.") + QLatin1String(marked);
        ASSERT_TRUE(QFile::exists(path(file)));
        ASSERT_EQ(::chmod(QFile::encodeName(path(file)).constData(), 0444), 0);
        const std::string edf = readFile(folder + QStringLiteral("/JOB.EDF"));
        const std::string sent = readFile(folder + QStringLiteral("/JOB.sed"));

        EXPECT_EQ(openFromFileMenu(f, job, {}), QStringList());
        ASSERT_TRUE(f.jobs()->JobOpen());
        EXPECT_FALSE(f.jobs()->JobReadOnly());
        renameClerk(f, QStringLiteral("SECOND"));
        EXPECT_EQ(run(f, "AFile_Save"), QStringList());
        EXPECT_EQ(run(f, "AFile_Close"), QStringList());
        const std::string saved = readFile(folder + QStringLiteral("/JOB.EDF"));
        const std::string clerk = lineOf(saved, "7001:1/");
        EXPECT_TRUE(clerk.starts_with("7001:1/NSECOND ")) << clerk;
        std::string expected = edf;
        expected.replace(expected.find(lineOf(edf, "7001:1/")), lineOf(edf, "7001:1/").size(), clerk);
        EXPECT_EQ(saved, expected);
        const std::string sentNow = readFile(folder + QStringLiteral("/JOB.sed"));
        EXPECT_TRUE(sentNow.starts_with(sent));
        EXPECT_NE(sentNow.find(clerk, sent.size()), std::string::npos);
        EXPECT_EQ(readFile(folder + QStringLiteral("/JOB.~ed")), edf);
        EXPECT_FALSE(QFile::exists(path(folder + QStringLiteral("/JOB.mod"))));
    }
}

// A job file marked read-only in the user's own folder: read-only from the
// open, with the read-only words; Save As keeps the edit, and the job's
// folder gets nothing of the job's beside it.
TEST_F(SharedJobFiles, AJobFileMarkedReadOnlyInTheUsersOwnFolderOpensReadOnlyAndSaveAsKeepsTheEdit)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("JOB.EDF"), sample);
    const QString job = path(QStringLiteral("JOB.EDF"));
    ASSERT_EQ(::chmod(QFile::encodeName(job).constData(), 0444), 0);
    orvik::TMainForm &f = activeForm();
    const auto before = jobFilesIn(dir_.path(), {QStringLiteral("JOB.")});
    const QStringList said = openFromFileMenu(f, job, {QMessageBox::Ok});
    ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
    expectReadOnlyOpen(f, said[0], job, job + QStringLiteral(" is read-only"));
    renameClerk(f, QStringLiteral("ANNA"));
    EXPECT_EQ(saveAs(f, path(QStringLiteral("NEW.EDF"))), QStringList());
    EXPECT_EQ(f.jobs()->EdfPath(), path(QStringLiteral("NEW.EDF")));
    EXPECT_FALSE(f.jobs()->JobReadOnly());
    const std::string copy = readFile(QStringLiteral("NEW.EDF"));
    EXPECT_TRUE(lineOf(copy, "7001:1/").starts_with("7001:1/NANNA ")) << lineOf(copy, "7001:1/");
    EXPECT_EQ(jobFilesIn(dir_.path(), {QStringLiteral("JOB.")}), before);
}

// A save that failed left its edits in the pending file: the open says they
// wait, and the next save puts them into the job.
TEST_F(SharedJobFiles, EditsAnEarlierSaveLeftAreSaidAtTheOpenAndGoInWithTheNextSave)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("JOB.EDF"), sample);
    const std::string waiting = lineOf(sample, "7001:1/").replace(7, 8, "NWAITING");
    writeFile(QStringLiteral("JOB.mod"), waiting + "\r\n");
    orvik::TMainForm &f = activeForm();
    const QStringList said = openFromFileMenu(f, path(QStringLiteral("JOB.EDF")), {QMessageBox::Ok});
    ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("are waiting in:\n") + path(QStringLiteral("JOB.mod")) + QLatin1Char('\n')))
        << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("saved with the next File > Save"))) << said[0].toStdString();
    ASSERT_FALSE(f.jobs()->JobReadOnly());
    EXPECT_EQ(run(f, "AFile_Save"), QStringList());
    EXPECT_EQ(lineOf(readFile(QStringLiteral("JOB.EDF")), "7001:1/"), waiting);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("JOB.mod"))));
    // Opened again, nothing waits.
    EXPECT_EQ(run(f, "AFile_Close"), QStringList());
    EXPECT_EQ(openFromFileMenu(f, path(QStringLiteral("JOB.EDF")), {}), QStringList());
}

// The keyboard layout editor's print setting is the layout's alone: closed
// with Yes, its save writes the layout and no empty pending file.
TEST_F(SharedJobFiles, AKeyboardLayoutSavedWithoutRecordLinesLeavesNoPendingFile)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("JOB.EDF"), sample);
    orvik::TMainForm &f = activeForm();
    EXPECT_EQ(openFromFileMenu(f, path(QStringLiteral("JOB.EDF")), {}), QStringList());
    openFromMenu(f, "AEdit_FlatKey");
    QTest::qWait(20);
    auto *print = f.mdiArea()->findChild<QCheckBox *>(QStringLiteral("PrSyChBx"));
    ASSERT_NE(print, nullptr);
    ASSERT_TRUE(print->isVisible());
    QTest::mouseClick(print, Qt::LeftButton, {}, QPoint(8, print->height() / 2));
    QMdiSubWindow *editor = nullptr;
    for (QMdiSubWindow *sub : f.mdiArea()->subWindowList())
        if (sub->widget()->isAncestorOf(print))
            editor = sub;
    ASSERT_NE(editor, nullptr);
    {
        BoxAnswers yes({QMessageBox::Yes});
        editor->close();
        QTest::qWait(50);
        ASSERT_TRUE(yes.done());
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("JOB.mod"))));
    EXPECT_EQ(readFile(QStringLiteral("JOB.EDF")), sample);
    // Save As carries no pending file either.
    EXPECT_EQ(saveAs(f, path(QStringLiteral("NEW.EDF"))), QStringList());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("NEW.mod"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("JOB.mod"))));
}

// The open job's file renamed while it is open: its Edit entries open no
// empty window; they say the file is not found, as a save does.
TEST_F(SharedJobFiles, AnEditEntryWhoseJobFileHasGoneSaysSoAndOpensNoWindow)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("JOB.EDF"), sample);
    orvik::TMainForm &f = activeForm();
    EXPECT_EQ(openFromFileMenu(f, path(QStringLiteral("JOB.EDF")), {}), QStringList());
    // Renamed behind the program's back (the Open dialog's F2 does it so).
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("JOB.EDF")), path(QStringLiteral("MOVED.EDF"))));
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("MOVED.EDF"))));
    ASSERT_FALSE(QFile::exists(path(QStringLiteral("JOB.EDF"))));
    {
        BoxAnswers ok({QMessageBox::Ok});
        openFromMenu(f, "AEdit_Clerk");
        QTest::qWait(50);
        ASSERT_TRUE(ok.done());
        EXPECT_TRUE(ok.texts[0].contains(path(QStringLiteral("JOB.EDF")) + QStringLiteral(": File Not Found")))
            << ok.texts[0].toStdString();
    }
    EXPECT_TRUE(f.mdiArea()->subWindowList().isEmpty());
    // Back in its place, the entry opens its window.
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("MOVED.EDF")), path(QStringLiteral("JOB.EDF"))));
    EXPECT_NE(openFromMenu(f, "AEdit_Clerk"), nullptr);
}

}  // namespace
}  // namespace apptest
