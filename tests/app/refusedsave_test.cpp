// A save that does not reach the job (a disk that fills as the send file is
// written, No to "changed on disk") leaves the job as it is on disk, and
// File > Save As then puts the edits into the copy alone: nothing of them
// waits beside the old job. The file-fault library is linked into this
// program; it does nothing until a test arms it.
#include "otherorvik.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "../faults/filefault.h"

namespace apptest {
namespace {

class RefusedSave : public OtherOrvikWindows {
protected:
    // The folder's files but the job's lock, with their bytes.
    static std::map<QString, std::string> folderFiles(const QString &folder)
    {
        std::map<QString, std::string> out = jobFilesIn(folder, {QString()});
        for (auto it = out.begin(); it != out.end();)
            it = it->first.endsWith(QStringLiteral(".lck")) ? out.erase(it) : std::next(it);
        return out;
    }
    static bool sameInode(const QString &a, const QString &b)
    {
        struct stat x {}, y {};
        return ::stat(QFile::encodeName(a).constData(), &x) == 0 && ::stat(QFile::encodeName(b).constData(), &y) == 0
               && x.st_ino == y.st_ino && x.st_dev == y.st_dev;
    }
};

// The disk of the job's folder fills as the save writes the send file (an
// earlier save's lines wait in it): the job file, written already, goes back
// to what it was without taking any room (its previous version, a second name
// of the old file, takes its place), and the send file is as it was. Save As into another folder, the disk still full,
// puts the edits into the copy; the job's folder is as it was at the open but
// for the previous version, which is the job itself.
TEST_F(RefusedSave, ADiskThatFillsAtTheSendFileLeavesTheJobAndSaveAsLeavesItsFolder)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("shop")));
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("home")));
    const std::string waiting = "7001:2/NWAITING\r\n";
    writeFile(QStringLiteral("shop/F.sed"), waiting);
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("shop/F.EDF"));
    ASSERT_NE(f, nullptr);
    const QString shop = path(QStringLiteral("shop"));
    const std::string job = readFile(QStringLiteral("shop/F.EDF"));
    const auto atOpen = folderFiles(shop);
    ASSERT_NE(renameClerk(*f, QStringLiteral("FULLDISK")), nullptr);
    const std::string full = "step=write,path=*/shop/F.sed,do=full,disk=" + shop.toStdString() + "/*";
    {
        ASSERT_EQ(filefault_arm(full.c_str()), 0);
        BoxAnswers ok({QMessageBox::Ok});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        const bool fired = filefault_fired() != 0;
        ASSERT_TRUE(fired);
        ASSERT_TRUE(ok.done());
        EXPECT_TRUE(ok.texts[0].contains(path(QStringLiteral("shop/F.sed")) + QStringLiteral(": No space left on device")))
            << ok.texts[0].toStdString();
    }
    // The disk stays full.
    EXPECT_EQ(readFile(QStringLiteral("shop/F.EDF")), job);
    EXPECT_EQ(readFile(QStringLiteral("shop/F.~ed")), job);
    EXPECT_TRUE(sameInode(path(QStringLiteral("shop/F.EDF")), path(QStringLiteral("shop/F.~ed"))));
    EXPECT_EQ(readFile(QStringLiteral("shop/F.sed")), waiting);
    EXPECT_NE(readFile(QStringLiteral("shop/F.mod")).find("7001:1/NFULLDISK"), std::string::npos);

    {
        FileDialogAnswer name(path(QStringLiteral("home/G.EDF")));
        BoxAnswers ok({QMessageBox::Ok, QMessageBox::Ok});
        f->action(QStringLiteral("AFile_SaveAs"))->trigger();
        ASSERT_TRUE(name.done());
        QTest::qWait(200);
        filefault_disarm();
        ASSERT_FALSE(ok.texts.isEmpty());
        // The save into the job fails again; the copy takes the edits, as the box says.
        EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("No space left on device"))) << ok.texts[0].toStdString();
        EXPECT_TRUE(ok.texts[0].endsWith(QStringLiteral("\nSave As puts the changes into \"")
                                         + path(QStringLiteral("home/G.EDF")) + QStringLiteral("\" instead.")))
            << ok.texts[0].toStdString();
    }
    filefault_disarm();
    EXPECT_EQ(f->jobs()->EdfPath(), path(QStringLiteral("home/G.EDF")));
    const std::string copy = readFile(QStringLiteral("home/G.EDF"));
    EXPECT_NE(copy.find("7001:1/NFULLDISK"), std::string::npos);
    EXPECT_EQ(copy.find("7001:1/NCLERK 1"), std::string::npos);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("home/G.mod"))));
    // The job's folder as at the open, with the job's previous version beside it.
    auto after = folderFiles(shop);
    EXPECT_EQ(after[QStringLiteral("F.~ed")], job);
    after.erase(QStringLiteral("F.~ed"));
    EXPECT_EQ(changedFiles(atOpen, after), QStringList());

    // The old job opens with nothing waiting and as it was.
    BoxAnswers no({QMessageBox::No, QMessageBox::No});
    f->jobs()->AFile_CloseExecute();
    NoBoxes none;
    EXPECT_EQ(f->jobs()->OpenJob(path(QStringLiteral("shop/F.EDF"))), 0);
    QTest::qWait(10);
    EXPECT_EQ(none.texts, QStringList());
    EXPECT_EQ(readFile(QStringLiteral("shop/F.EDF")), job);
}

// Another program edits the job in place (clerk 5); the user renames clerk 1
// and keeps the edit out of it with No; Save As then asks about the job it
// copies, naming both files, and No again puts the edit into the copy alone.
// Both jobs opened again: the old one as the other program left it, nothing
// waiting beside it; the copy with the edit.
TEST_F(RefusedSave, SaveAsAfterNoToChangedOnDiskLeavesTheOldJobAsItIsOnDisk)
{
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("G.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *clerk = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);
    // Outside orvik: clerk 5's name changed in place.
    std::string outside = readFile(QStringLiteral("G.EDF"));
    const size_t at = outside.find("7001:5/NCLERK 5");
    ASSERT_NE(at, std::string::npos);
    outside.replace(at, 15, "7001:5/NOUTSIDE");
    QTest::qWait(20);
    writeFile(QStringLiteral("G.EDF"), outside);
    // Clerk 1 renamed in the window.
    controls::TEcrNameEdit *edit = renameFirstClerk(clerk, QStringLiteral("RENAMED"));
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_Tab);
    {
        BoxAnswers no({QMessageBox::No});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(no.done());
        EXPECT_TRUE(no.texts[0].contains(QStringLiteral("has been changed on disk"))) << no.texts[0].toStdString();
    }
    EXPECT_EQ(readFile(QStringLiteral("G.EDF")), outside);
    {
        FileDialogAnswer name(path(QStringLiteral("H.EDF")));
        BoxAnswers no({QMessageBox::No});
        f->action(QStringLiteral("AFile_SaveAs"))->trigger();
        ASSERT_TRUE(name.done());
        ASSERT_TRUE(no.done());
        // The question names the job it is about and where the edits go on No.
        EXPECT_TRUE(no.texts[0].contains(QStringLiteral("Save As first saves your changes into \"%1\", then copies it to \"%2\"")
                                             .arg(path(QStringLiteral("G.EDF")), path(QStringLiteral("H.EDF")))))
            << no.texts[0].toStdString();
        EXPECT_TRUE(no.texts[0].contains(QStringLiteral("No leaves it as it is on disk; the copy \"%1\" takes them.")
                                             .arg(path(QStringLiteral("H.EDF")))))
            << no.texts[0].toStdString();
    }
    EXPECT_EQ(f->jobs()->EdfPath(), path(QStringLiteral("H.EDF")));
    EXPECT_EQ(readFile(QStringLiteral("G.EDF")), outside);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("G.mod"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("G.sed"))));

    // Both opened again: nothing is said to be waiting, and each holds what it should.
    for (const char *name : {"G.EDF", "H.EDF"}) {
        SCOPED_TRACE(name);
        BoxAnswers no({QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
        NoBoxes none;
        EXPECT_EQ(f->jobs()->OpenJob(path(QLatin1String(name))), 0);
        QTest::qWait(10);
        EXPECT_EQ(none.texts, QStringList());
    }
    EXPECT_EQ(readFile(QStringLiteral("G.EDF")), outside);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("G.mod"))));
    const std::string copy = readFile(QStringLiteral("H.EDF"));
    EXPECT_NE(copy.find("7001:1/NRENAMED"), std::string::npos);
}

}  // namespace
}  // namespace apptest
