// What the job's boxes promise, met by the next step: edits kept out of a
// job file changed on disk are asked about at File > Close; a failed save
// names Save As as the way out; a job open read-only has nothing written
// beside it. The file-fault library is linked into this program; it does
// nothing until a test arms it.
#include "otherorvik.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "../faults/filefault.h"

namespace apptest {
namespace {

const QString kWayOut = QStringLiteral("File > Save As saves it under another name.");

class HeldBack : public OtherOrvikWindows {
protected:
    // Another program changes the job file in place, keeping its size, and
    // puts its modification time back: clerk 2 renamed.
    std::string editInPlaceKeepingTheTime(const QString &name)
    {
        const QByteArray file = QFile::encodeName(path(name));
        struct stat st {};
        EXPECT_EQ(::stat(file.constData(), &st), 0);
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray bytes = f.readAll();
        const qsizetype at = bytes.indexOf("7001:2/NCLERK 2");
        EXPECT_GE(at, 0);
        f.seek(at);
        f.write("7001:2/NOUTSIDE");
        f.close();
        const timespec times[2] = {st.st_atim, st.st_mtim};
        EXPECT_EQ(::utimensat(AT_FDCWD, file.constData(), times, 0), 0);
        return readFile(name);
    }
};

// A save the user keeps out of a job file another program edited in place
// (its modification time put back): File > Close asks. Cancel keeps the job
// open, Yes puts the edit into the file, No drops it and leaves
// the file as it is on disk.
TEST_F(HeldBack, FileCloseAsksAboutEditsKeptOutOfAJobChangedOnDisk)
{
    for (const QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        QFile::remove(path(QStringLiteral("F.EDF")));
        QFile::remove(path(QStringLiteral("F.mod")));
        orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("F.EDF"));
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        ASSERT_NE(renameClerk(*f, QStringLiteral("HELDBACK")), nullptr);
        const std::string outside = editInPlaceKeepingTheTime(QStringLiteral("F.EDF"));
        {
            BoxAnswers no({QMessageBox::No});
            f->action(QStringLiteral("AFile_Save"))->trigger();
            ASSERT_TRUE(no.done());
            EXPECT_TRUE(no.texts[0].contains(QStringLiteral("has been changed on disk"))) << no.texts[0].toStdString();
        }
        EXPECT_EQ(readFile(QStringLiteral("F.EDF")), outside);
        EXPECT_NE(readFile(QStringLiteral("F.mod")).find("7001:1/NHELDBACK"), std::string::npos);
        {
            BoxAnswers cancel({QMessageBox::Cancel});
            f->jobs()->AFile_CloseExecute();
            ASSERT_TRUE(cancel.done());
            EXPECT_TRUE(cancel.texts[0].contains(path(QStringLiteral("F.mod")))) << cancel.texts[0].toStdString();
            EXPECT_TRUE(f->jobs()->JobOpen());
        }
        {
            BoxAnswers said({answer});
            f->jobs()->AFile_CloseExecute();
            ASSERT_TRUE(said.done());
        }
        EXPECT_FALSE(f->jobs()->JobOpen());
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("F.mod"))));
        // Yes saves the window as the user sees it (all its clerks) into the file.
        const std::string job = readFile(QStringLiteral("F.EDF"));
        if (answer == QMessageBox::Yes)
            EXPECT_NE(job.find("7001:1/NHELDBACK"), std::string::npos);
        else
            EXPECT_EQ(job, outside);
        // The next open has nothing waiting.
        NoBoxes none;
        EXPECT_EQ(f->jobs()->OpenJob(path(QStringLiteral("F.EDF"))), 0);
        QTest::qWait(10);
        EXPECT_EQ(none.texts, QStringList());
    }
}

// A full disk met by File > Save (the send file's append) and by a window
// closed with Yes (its pending edits): the box names the file, the reason
// and the way out; the edit stays (in the pending file, or in the window
// that stays open).
TEST_F(HeldBack, AFailedSaveNamesSaveAsAsTheWayOut)
{
    struct Case {
        const char *name;
        const char *spec;
        bool closeWindow;
        const char *file;
    } cases[] = {
        // An earlier save's lines wait in the send file: it is appended to.
        {"File > Save", "step=write,path=*/F.sed,do=enospc", false, "F.sed"},
        {"the window closed with Yes", "step=write,path=*/F.mod,do=enospc", true, "F.mod"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *ext : {".EDF", ".mod", ".sed", ".~ed"})
            QFile::remove(path(QStringLiteral("F") + QLatin1String(ext)));
        if (!c.closeWindow)
            writeFile(QStringLiteral("F.sed"), "7001:2/NWAITING\r\n");
        orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("F.EDF"));
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const std::string job = readFile(QStringLiteral("F.EDF"));
        job::EditorBase *clerk = renameClerk(*f, QStringLiteral("FULLDISK"));
        ASSERT_NE(clerk, nullptr);
        {
            ASSERT_EQ(filefault_arm(c.spec), 0);
            BoxAnswers boxes(c.closeWindow ? std::deque{QMessageBox::Yes, QMessageBox::Ok} : std::deque{QMessageBox::Ok});
            if (c.closeWindow)
                qobject_cast<QMdiSubWindow *>(clerk->parentWidget())->close();
            else
                f->action(QStringLiteral("AFile_Save"))->trigger();
            const bool fired = filefault_fired() != 0;
            filefault_disarm();
            ASSERT_TRUE(fired);
            ASSERT_TRUE(boxes.done());
            const QString &box = boxes.texts.back();
            EXPECT_TRUE(box.contains(path(QLatin1String(c.file)) + QStringLiteral(": No space left on device")))
                << box.toStdString();
            EXPECT_TRUE(box.contains(kWayOut)) << box.toStdString();
        }
        EXPECT_EQ(readFile(QStringLiteral("F.EDF")), job);
        if (c.closeWindow)
            EXPECT_EQ(activeEditor(*f), clerk);
        else
            EXPECT_NE(readFile(QStringLiteral("F.mod")).find("7001:1/NFULLDISK"), std::string::npos);
    }
}

// A job another orvik holds, opened read-only: every Edit window opened and
// closed, the job closed: nothing beside the job is written or made, its
// window places and dialog folders neither.
TEST_F(HeldBack, AJobOpenReadOnlyHasNothingWrittenBesideIt)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("TWO.EDF"), sample);
    ASSERT_TRUE(startOther(path(QStringLiteral("TWO.EDF"))));
    const auto before = heldJobFiles(dir_.path());
    orvik::TMainForm &f = activeForm();
    openFromFileMenu(f, path(QStringLiteral("TWO.EDF")), {QMessageBox::Yes});
    ASSERT_TRUE(f.jobs()->JobReadOnly());
    int opened = 0;
    for (job::TActionA *e : f.jobs()->Entries()) {
        if (!e->isEnabled())
            continue;
        NoBoxes boxes;
        openEditEntry(f, e);
        QTest::qWait(5);
        ++opened;
    }
    EXPECT_GT(opened, 10);
    renameClerk(f, QStringLiteral("ANNA"));
    {
        // Each window with changes asks; none is saved.
        BoxAnswers discard(std::deque<QMessageBox::StandardButton>(size_t(opened) + 1, QMessageBox::Discard));
        f.jobs()->AFile_CloseExecute();
    }
    EXPECT_FALSE(f.jobs()->JobOpen());
    const auto after = heldJobFiles(dir_.path());
    EXPECT_EQ(changedFiles(before, after), QStringList());
}

}  // namespace
}  // namespace apptest
