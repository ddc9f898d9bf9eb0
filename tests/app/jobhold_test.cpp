// Two orvik on one job: a second orvik, started on a copy of a bundled
// sample as a user starts it, holds the job; the window under test opens it
// through the real File > Open and answers the real boxes.
#include "otherorvik.h"

#include "app/splash.h"
#include "comm/varrow.h"
#include "tests/common/filelocks.h"

#include <QMessageBox>
#include <QTimer>

#include <sys/stat.h>

namespace apptest {
namespace {

class HeldJobWindows : public OtherOrvikWindows {
protected:
    // Another program changes the job file: the first from becomes to.
    void otherProgramChanges(const QString &job, const std::string &from, const std::string &to)
    {
        std::string bytes = readFile(job);
        const size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        bytes.replace(at, from.size(), to);
        writeFile(job, bytes);
    }
    QStringList openJob(orvik::TMainForm &f, std::deque<QMessageBox::StandardButton> answers)
    {
        const size_t asked = answers.size();
        const QStringList texts = openFromFileMenu(f, path(QStringLiteral("TWO.EDF")), std::move(answers));
        EXPECT_EQ(size_t(texts.size()), asked);
        return texts;
    }
    // File > Open of the job asks nothing and opens it to be saved.
    void expectOpensWritable(orvik::TMainForm &f, const QString &job)
    {
        {
            NoBoxes none;
            FileDialogAnswer name(path(job));
            f.action(QStringLiteral("AFile_Open"))->trigger();
            ASSERT_TRUE(name.done());
            EXPECT_EQ(none.texts, QStringList());
        }
        ASSERT_TRUE(f.jobs()->JobOpen());
        EXPECT_FALSE(f.jobs()->JobReadOnly());
        EXPECT_TRUE(f.action(QStringLiteral("AFile_Save"))->isEnabled());
    }
};

TEST_F(HeldJobWindows, AJobAnotherOrvikHoldsOpensReadOnlyOrNotAtAllAndIsTakenOverOnceThatOneIsGone)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("TWO.EDF"), sample);
    ASSERT_TRUE(startOther(path(QStringLiteral("TWO.EDF"))));
    const auto before = heldJobData(dir_.path());
    const QString pid = QString::number(other_.processId());
    orvik::TMainForm &f = activeForm();

    // Not at all: nothing opens, nothing is written.
    QStringList boxes = openJob(f, {QMessageBox::No});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("The job \"") + path(QStringLiteral("TWO.EDF"))
                                    + QStringLiteral("\" is open in another orvik (process ") + pid))
        << boxes[0].toStdString();
    EXPECT_FALSE(f.jobs()->JobOpen());
    EXPECT_EQ(changedFiles(before, heldJobData(dir_.path())), QStringList());

    // Read-only: no Save or send (Save As only, under another name); the edit
    // is discarded on closing.
    boxes = openJob(f, {QMessageBox::Yes});
    ASSERT_EQ(boxes.size(), 1);
    ASSERT_TRUE(f.jobs()->JobOpen());
    EXPECT_TRUE(f.jobs()->JobReadOnly());
    EXPECT_TRUE(f.windowTitle().endsWith(QStringLiteral("TWO.EDF (read-only)"))) << f.windowTitle().toStdString();
    for (const char *name : {"AFile_Save", "Menu_SendEdf"})
        EXPECT_FALSE(f.action(QLatin1String(name))->isEnabled()) << name;
    EXPECT_TRUE(f.action(QStringLiteral("AFile_SaveAs"))->isEnabled());
    job::EditorBase *clerk = openFromMenu(f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);
    auto *send = clerk->findChild<QAbstractButton *>(QStringLiteral("SendBtn"));
    ASSERT_NE(send, nullptr);
    EXPECT_FALSE(send->isEnabled());
    ASSERT_NE(renameFirstClerk(clerk, QStringLiteral("ANNA")), nullptr);
    {
        BoxAnswers discard({QMessageBox::Discard});
        clerk->parentWidget()->close();
        ASSERT_TRUE(discard.done());
        EXPECT_TRUE(discard.texts.front().startsWith(QStringLiteral("The job is open read-only")));
    }
    EXPECT_TRUE(f.jobs()->EditorWindows().isEmpty());
    // File > New cannot replace it either.
    {
        ModelAnswer model(QStringLiteral("ORV-100 Classic"));
        FileDialogAnswer name(path(QStringLiteral("TWO.EDF")));
        BoxAnswers yes({QMessageBox::Yes, QMessageBox::Ok});
        f.action(QStringLiteral("AFile_New"))->trigger();
        ASSERT_TRUE(yes.done());
        EXPECT_TRUE(yes.texts[1].contains(QStringLiteral("is open in another orvik (process ") + pid))
            << yes.texts[1].toStdString();
    }
    f.jobs()->AFile_CloseExecute();
    EXPECT_FALSE(f.jobs()->JobOpen());
    EXPECT_EQ(changedFiles(before, heldJobData(dir_.path())), QStringList());
    EXPECT_EQ(holder(), other_.processId());

    // The other orvik dies: its lock is left, and taken over without a word.
    other_.kill();
    ASSERT_TRUE(other_.waitForFinished(5000));
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("TWO.lck"))));
    expectOpensWritable(f, QStringLiteral("TWO.EDF"));
    EXPECT_EQ(holder(), QCoreApplication::applicationPid());
}

// A job another orvik holds, open read-only here: a window closed with an
// edit asks Discard or Cancel, and Discard's access key answers it, with Alt
// as with the letter alone (it had none: only a click discarded). The window
// goes, and nothing is written.
TEST_F(HeldJobWindows, TheReadOnlyQuestionsDiscardHasAnAccessKey)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("TWO.EDF"), sample);
    ASSERT_TRUE(startOther(path(QStringLiteral("TWO.EDF"))));
    const auto before = heldJobData(dir_.path());
    orvik::TMainForm &f = activeForm();
    ASSERT_EQ(openJob(f, {QMessageBox::Yes}).size(), 1);
    ASSERT_TRUE(f.jobs()->JobReadOnly());
    for (const Qt::KeyboardModifier with : {Qt::AltModifier, Qt::NoModifier}) {
        SCOPED_TRACE(with == Qt::AltModifier ? "Alt+D" : "D");
        job::EditorBase *clerk = openFromMenu(f, "AEdit_Clerk");
        ASSERT_NE(clerk, nullptr);
        ASSERT_NE(renameFirstClerk(clerk, QStringLiteral("ANNA")), nullptr);
        QString asked;
        bool stayed = false;
        // The key typed into the box once it is up; a box the key leaves is
        // closed with Escape (Cancel), so that the test goes on.
        QTimer::singleShot(0, [&] {
            QMessageBox *box = nullptr;
            for (int i = 0; i < 400 && !(box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())); ++i)
                QTest::qWait(5);
            if (!box)
                return;
            asked = box->text();
            // Typed once the box has the keyboard, into its control that has it.
            auto inBox = [box] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == box; };
            for (int i = 0; i < 400 && !inBox(); ++i)
                QTest::qWait(5);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, with);
            QTest::qWait(300);
            if (box == QApplication::activeModalWidget()) {
                stayed = true;
                box->reject();
            }
        });
        QPointer<QWidget> window(clerk->parentWidget());
        window->close();
        QApplication::processEvents();
        EXPECT_TRUE(asked.startsWith(QStringLiteral("The job is open read-only"))) << asked.toStdString();
        EXPECT_FALSE(stayed);
        EXPECT_TRUE(!window || !window->isVisible());
        if (window && window->isVisible()) {
            BoxAnswers discard({QMessageBox::Discard});
            window->close();
        }
        EXPECT_TRUE(f.jobs()->EditorWindows().isEmpty());
    }
    f.jobs()->AFile_CloseExecute();
    EXPECT_EQ(changedFiles(before, heldJobData(dir_.path())), QStringList());
}

// The other orvik ends while this one asks whether to open its job
// read-only: Yes opens the job to be saved, since nobody holds it any more.
TEST_F(HeldJobWindows, AJobLetGoWhileTheReadOnlyQuestionIsUpOpensToBeSaved)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("TWO.EDF"), sample);
    ASSERT_TRUE(startOther(path(QStringLiteral("TWO.EDF"))));
    orvik::TMainForm &f = activeForm();
    {
        FileDialogAnswer name(path(QStringLiteral("TWO.EDF")));
        AnswerWhileAsked yes(QStringLiteral("The job \"") + path(QStringLiteral("TWO.EDF")), QMessageBox::Yes, [this] {
            other_.kill();
            other_.waitForFinished(5000);
        });
        f.action(QStringLiteral("AFile_Open"))->trigger();
        ASSERT_TRUE(yes.done());
    }
    ASSERT_TRUE(f.jobs()->JobOpen());
    EXPECT_FALSE(f.jobs()->JobReadOnly());
    EXPECT_TRUE(f.action(QStringLiteral("AFile_Save"))->isEnabled());
    EXPECT_EQ(holder(), QCoreApplication::applicationPid());
}

// The program's start as main() runs it, with the job named on the command
// line held by the other orvik: the read-only question is asked while the
// splash is still up, and the splash, which stays on top, must not hide the
// question or its buttons.
TEST_F(HeldJobWindows, TheQuestionOfAJobNamedOnTheCommandLineIsNotHiddenUnderTheSplash)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("TWO.EDF"), sample);
    ASSERT_TRUE(startOther(path(QStringLiteral("TWO.EDF"))));
    orvik::TSplash splash(dir_.path());
    splash.show();
    orvik::TMainForm &f = startForm();
    EXPECT_TRUE(splash.isVisible()) << "the splash stands while the main window starts";
    QRect question, splashSeen;
    AnswerWhileAsked yes(QStringLiteral("The job \"") + path(QStringLiteral("TWO.EDF")), QMessageBox::Yes, [&] {
        QWidget *box = QApplication::activeModalWidget();
        question = box->frameGeometry();
        if (splash.isVisible())
            splashSeen = splash.frameGeometry();
    });
    f.jobs()->StartUpOpen({path(QStringLiteral("TWO.EDF"))}, dir_.path());
    ASSERT_TRUE(yes.done());
    EXPECT_FALSE(splashSeen.intersects(question))
        << "the splash at " << splashSeen.x() << "," << splashSeen.y() << " " << splashSeen.width() << " x "
        << splashSeen.height() << " lies over the question at " << question.x() << "," << question.y() << " "
        << question.width() << " x " << question.height();
    EXPECT_TRUE(f.jobs()->JobReadOnly());
}

// A job open read-only because another orvik holds it: the Network menu's
// settings dialogs say whose settings file it is and leave it as it is.
TEST_F(HeldJobWindows, TheSettingsOfAJobAnotherOrvikHoldsAreNotChangedHere)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("TWO.EDF"), sample);
    ASSERT_TRUE(startOther(path(QStringLiteral("TWO.EDF"))));
    orvik::TMainForm &f = activeForm();
    ASSERT_EQ(openJob(f, {QMessageBox::Yes}).size(), 1);
    ASSERT_TRUE(f.jobs()->JobReadOnly());
    const std::string settings = readFile(QStringLiteral("TWO.pnt"));
    for (const char *name : {"ALoc_CommSet", "ALoc_TerminalAdrs", "ALoc_Modem", "ALoc_Option"}) {
        SCOPED_TRACE(name);
        // A settings dialog that comes up all the same is closed unchanged.
        QTimer dialogs;
        bool dialogShown = false;
        QObject::connect(&dialogs, &QTimer::timeout, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (d && !qobject_cast<QMessageBox *>(d)) {
                dialogShown = true;
                d->reject();
            }
        });
        dialogs.start(50);
        BoxAnswers ok({QMessageBox::Ok});
        f.action(QLatin1String(name))->trigger();
        EXPECT_FALSE(dialogShown);
        ASSERT_TRUE(ok.done());
        EXPECT_EQ(ok.texts[0], QStringLiteral("The job is open read-only: its communication settings \"")
                                   + path(QStringLiteral("TWO.pnt")) + QStringLiteral("\" (the file of ")
                                   + QFileInfo(path(QStringLiteral("TWO.pnt"))).owner()
                                   + QStringLiteral(") are not changed here."));
    }
    EXPECT_EQ(readFile(QStringLiteral("TWO.pnt")), settings);
}

// The job file rewritten behind the program's back (another orvik saving
// clerk 2): Save asks first; No leaves that file as it is with the edit
// waiting, Yes merges the edit into it.
TEST_F(HeldJobWindows, SaveAsksFirstWhenTheJobFileChangedOnDiskSinceItWasRead)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    controls::TEcrNameEdit *edit = openWithFirstClerkRenamed("ORV101.EDF", QStringLiteral("TWO.EDF"),
                                                             QStringLiteral("ANNA"));
    ASSERT_NE(edit, nullptr);
    orvik::TMainForm *f = form_.get();
    job::EditorBase *clerk = f->jobs()->EditorWindows().front();

    std::string theirs = readFile(QStringLiteral("TWO.EDF"));
    const size_t at = theirs.find("7001:2/NCLERK 2");
    ASSERT_NE(at, std::string::npos);
    theirs.replace(at, 15, "7001:2/NBORIS  ");
    writeFile(QStringLiteral("TWO.EDF"), theirs);

    const QString question = QStringLiteral("The job file \"") + path(QStringLiteral("TWO.EDF"))
                             + QStringLiteral("\" has been changed on disk since it was read here");
    {
        BoxAnswers no({QMessageBox::No});
        f->action(QStringLiteral("AFile_Save"))->trigger();
        ASSERT_TRUE(no.done());
        EXPECT_TRUE(no.texts.front().startsWith(question)) << no.texts.front().toStdString();
    }
    EXPECT_EQ(readFile(QStringLiteral("TWO.EDF")), theirs);
    EXPECT_NE(readFile(QStringLiteral("TWO.mod")).find("7001:1/NANNA"), std::string::npos);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("TWO.sed"))));
    {
        BoxAnswers yes({QMessageBox::Yes});
        f->action(QStringLiteral("AFile_Save"))->trigger();
        ASSERT_TRUE(yes.done());
        EXPECT_TRUE(yes.texts.front().startsWith(question)) << yes.texts.front().toStdString();
    }
    EXPECT_NE(readFile(QStringLiteral("TWO.EDF")).find("7001:1/NANNA"), std::string::npos);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("TWO.mod"))));
    EXPECT_EQ(readFile(QStringLiteral("TWO.~ed")), theirs);
    // The file is now as this program wrote it: the next save asks nothing.
    renameFirstClerk(clerk, QStringLiteral("ANNE"));
    QTest::keyClick(edit, Qt::Key_Tab);
    {
        NoBoxes none;
        f->action(QStringLiteral("AFile_Save"))->trigger();
        EXPECT_EQ(none.texts, QStringList());
    }
    EXPECT_NE(readFile(QStringLiteral("TWO.EDF")).find("7001:1/NANNE"), std::string::npos);
    for (const char *name : {"conv.snd", "conv.tmp", "convd.tmp"})
        writeFile(QLatin1String(name), {});
    EXPECT_EQ(ecr_Convert_Preset_SendData(101, spath(QStringLiteral("TWO.EDF")).c_str(),
                                          spath(QStringLiteral("conv.snd")).c_str(),
                                          spath(QStringLiteral("conv.tmp")).c_str(),
                                          spath(QStringLiteral("TWO.pnt")).c_str(), 0),
              VARROW_OK);
}

// The same question while another program goes on: it changes the job again
// while the question is up (clerk 1's K field, clerk 2's name). Asked by File
// > Save, or by the window's own save (its Close button, Yes to save its
// changes). Yes merges the edit made before; No holds it, and File > Save
// merges it after the other program changed the job once more. The clerk's
// rename lands, and every other field keeps what the other program wrote last,
// in the job and in the send file (before, the save's line written over the
// job as it was when the save began took the other program's K field back).
TEST_F(HeldJobWindows, AChangeMadeWhileTheSavesQuestionIsUpStaysBesideTheEdit)
{
    if (sampleBytes("ORV101.EDF").empty())
        GTEST_SKIP() << "no sample job in the program folder";
    const struct {
        const char *what;
        bool closeButton;                     // the window's own save, else File > Save
        QMessageBox::StandardButton answer;   // to the changed-on-disk question
        const char *job;
    } routes[] = {
        {"File > Save, Yes", false, QMessageBox::Yes, "SAVE.EDF"},
        {"the Close button, Yes", true, QMessageBox::Yes, "YES.EDF"},
        {"the Close button, No, then File > Save", true, QMessageBox::No, "NO.EDF"},
    };
    for (const auto &r : routes) {
        SCOPED_TRACE(r.what);
        const QString job = QLatin1String(r.job);
        ASSERT_NE(openWithFirstClerkRenamed("ORV101.EDF", job, QStringLiteral("ANNA")), nullptr);
        orvik::TMainForm *f = form_.get();
        job::EditorBase *clerk = f->jobs()->EditorWindows().front();
        const auto change = [&](const std::string &from, const std::string &to) { otherProgramChanges(job, from, to); };
        change("7001:2/NCLERK 2     ", "7001:2/NBORIS       ");
        QStringList asked;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !box->button(QMessageBox::Yes))
                return;
            asked << box->text();
            QMessageBox::StandardButton click = QMessageBox::Yes;
            if (box->text().contains(QStringLiteral("has been changed on disk"))) {
                change("7001:1/NCLERK 1     \tR0001\tK00", "7001:1/NCLERK 1     \tR0001\tK07");
                change("7001:2/NBORIS       ", "7001:2/NBORISLAV    ");
                click = r.answer;
            }
            QTest::mouseClick(box->button(click), Qt::LeftButton);
        });
        answer.start(20);
        if (r.closeButton) {
            auto *close = clerk->findChild<QAbstractButton *>(QStringLiteral("CloseBtn"));
            ASSERT_NE(close, nullptr);
            QTest::mouseClick(close, Qt::LeftButton);
        } else {
            f->action(QStringLiteral("AFile_Save"))->trigger();
        }
        QTest::qWait(50);
        answer.stop();
        ASSERT_EQ(asked.size(), r.closeButton ? 2 : 1) << asked.join(QLatin1Char('|')).toStdString();
        if (r.closeButton) {
            EXPECT_TRUE(asked.front().startsWith(QStringLiteral("Save changes to"))) << asked.front().toStdString();
        }
        EXPECT_TRUE(asked.back().contains(QStringLiteral("has been changed on disk"))) << asked.back().toStdString();
        if (r.answer == QMessageBox::No) {
            change("7001:2/NBORISLAV    ", "7001:2/NBORISLAVA   ");
            BoxAnswers yes({QMessageBox::Yes});
            f->action(QStringLiteral("AFile_Save"))->trigger();
            ASSERT_TRUE(yes.done());
        }
        const std::string saved = readFile(job);
        const std::string landed = "7001:1/NANNA        \tR0001\tK07\t";
        const size_t at = saved.find("7001:1/");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(saved.substr(at, landed.size()), landed);
        EXPECT_NE(saved.find(r.answer == QMessageBox::No ? "7001:2/NBORISLAVA   \tR0002" : "7001:2/NBORISLAV    \tR0002"),
                  std::string::npos);
        EXPECT_NE(readFile(QFileInfo(job).completeBaseName() + QStringLiteral(".sed")).find(landed), std::string::npos);
        EXPECT_FALSE(QFile::exists(path(QFileInfo(job).completeBaseName() + QStringLiteral(".mod"))));
        closeForm();
    }
}

// Edits held back with No wait in the pending file, laid over the job as the
// save read it. Another program then changes the same clerk's K field and the
// other clerk's name; the edits go in later by each way they can: the next
// File > Save (Yes to its question), File > Close (Yes to save them) and Save
// As. The rename lands, and the other program's later values stay, in the job
// and in its send file (before, the held line took the K field back).
TEST_F(HeldJobWindows, AChangeMadeAfterASaveAnsweredNoStaysBesideTheHeldEdit)
{
    if (sampleBytes("ORV101.EDF").empty())
        GTEST_SKIP() << "no sample job in the program folder";
    enum class Then { Save, Close, SaveAs };
    const struct {
        const char *what;
        Then then;
        const char *job, *into;
    } routes[] = {
        {"File > Save", Then::Save, "SAVE.EDF", "SAVE"},
        {"File > Close", Then::Close, "CLOSE.EDF", "CLOSE"},
        {"File > Save As", Then::SaveAs, "ASIS.EDF", "COPY"},
    };
    for (const auto &r : routes) {
        SCOPED_TRACE(r.what);
        const QString job = QLatin1String(r.job);
        ASSERT_NE(openWithFirstClerkRenamed("ORV101.EDF", job, QStringLiteral("ANNA")), nullptr);
        orvik::TMainForm *f = form_.get();
        const auto change = [&](const std::string &from, const std::string &to) { otherProgramChanges(job, from, to); };
        change("7001:2/NCLERK 2     ", "7001:2/NBORIS       ");
        {
            BoxAnswers no({QMessageBox::No});
            f->action(QStringLiteral("AFile_Save"))->trigger();
            ASSERT_TRUE(no.done());
            EXPECT_TRUE(no.texts.front().contains(QStringLiteral("has been changed on disk")));
        }
        const QString mod = QFileInfo(job).completeBaseName() + QStringLiteral(".mod");
        ASSERT_NE(readFile(mod).find("7001:1/NANNA        \tR0001\tK00\t"), std::string::npos) << readFile(mod);
        // The other program goes on.
        change("7001:1/NCLERK 1     \tR0001\tK00", "7001:1/NCLERK 1     \tR0001\tK07");
        change("7001:2/NBORIS       ", "7001:2/NBORISLAV    ");
        const QString into = QLatin1String(r.into) + QStringLiteral(".EDF");
        QStringList asked;
        if (r.then == Then::Save) {
            BoxAnswers yes({QMessageBox::Yes});
            f->action(QStringLiteral("AFile_Save"))->trigger();
            ASSERT_TRUE(yes.done());
            asked = yes.texts;
        } else if (r.then == Then::Close) {
            BoxAnswers yes({QMessageBox::Yes});
            f->action(QStringLiteral("AFile_Close"))->trigger();
            ASSERT_TRUE(yes.done());
            asked = yes.texts;
            EXPECT_FALSE(f->jobs()->JobOpen());
        } else {
            NoBoxes none;
            FileDialogAnswer name(path(into));
            f->action(QStringLiteral("AFile_SaveAs"))->trigger();
            ASSERT_TRUE(name.done());
            asked = none.texts;
            EXPECT_EQ(f->jobs()->EdfPath(), path(into));
        }
        for (const QString &text : asked)
            SCOPED_TRACE(text.toStdString());
        const std::string saved = readFile(into);
        const size_t clerk = saved.find("7001:1/");
        ASSERT_NE(clerk, std::string::npos);
        const std::string landed = "7001:1/NANNA        \tR0001\tK07\t";
        EXPECT_EQ(saved.substr(clerk, landed.size()), landed);
        EXPECT_NE(saved.find("7001:2/NBORISLAV    \tR0002"), std::string::npos);
        const std::string sent = readFile(QLatin1String(r.into) + QStringLiteral(".sed"));
        EXPECT_NE(sent.find(landed), std::string::npos) << sent;
        EXPECT_FALSE(QFile::exists(path(QLatin1String(r.into) + QStringLiteral(".mod"))));
        EXPECT_FALSE(QFile::exists(path(mod)));
        closeForm();
    }
}

// A job reached through a symbolic link (to the file, or to its folder) is the
// job another orvik holds: it opens read-only only, as the job itself does,
// and the other orvik's lock is the only one made.
TEST_F(HeldJobWindows, AJobOpenedThroughASymbolicLinkIsHeldByTheLockOfItsRealFile)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("TWO.EDF"), sample);
    ASSERT_TRUE(QFile::link(path(QStringLiteral("TWO.EDF")), path(QStringLiteral("LINK.EDF"))));
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("elsewhere")));
    ASSERT_TRUE(QFile::link(dir_.path(), path(QStringLiteral("elsewhere/shop"))));
    ASSERT_TRUE(startOther(path(QStringLiteral("TWO.EDF"))));
    const QString pid = QString::number(other_.processId());
    orvik::TMainForm &f = activeForm();
    for (const QString &job : {path(QStringLiteral("LINK.EDF")), path(QStringLiteral("elsewhere/shop/TWO.EDF"))}) {
        SCOPED_TRACE(job.toStdString());
        FileDialogAnswer name(job);
        BoxAnswers yes({QMessageBox::Yes});
        f.action(QStringLiteral("AFile_Open"))->trigger();
        ASSERT_TRUE(yes.done()) << "opened with no question";
        EXPECT_TRUE(yes.texts[0].contains(QStringLiteral("is open in another orvik (process ") + pid))
            << yes.texts[0].toStdString();
        ASSERT_TRUE(f.jobs()->JobOpen());
        EXPECT_TRUE(f.jobs()->JobReadOnly());
        EXPECT_FALSE(f.action(QStringLiteral("AFile_Save"))->isEnabled());
        f.jobs()->AFile_CloseExecute();
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("LINK.lck"))));
    EXPECT_EQ(holder(), other_.processId());
}

// A lock left by another computer that stopped without closing the job (on a
// shared folder): it never goes stale by itself. The question names the lock
// file and the computer; No leaves the read-only question as for a running
// orvik, Yes (that computer no longer uses the job) takes the lock over and
// opens the job to be saved.
TEST_F(HeldJobWindows, ALockLeftByAnotherComputerIsTakenOverOnceTheUserSaysItNoLongerUsesTheJob)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("TWO.EDF"), sample);
    const std::string leftLock = "4711\norvik\nshop-pc-2\n";
    writeFile(QStringLiteral("TWO.lck"), leftLock);
    const QString question = QStringLiteral("The job \"") + path(QStringLiteral("TWO.EDF"))
                             + QStringLiteral("\" is held by orvik (process 4711 on shop-pc-2): its lock file is \"")
                             + path(QStringLiteral("TWO.lck")) + QLatin1Char('"');
    orvik::TMainForm &f = activeForm();

    // No, then No to the read-only question: nothing opens, the lock stays.
    QStringList boxes = openJob(f, {QMessageBox::No, QMessageBox::No});
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].startsWith(question)) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].contains(QStringLiteral("Open it read-only?"))) << boxes[1].toStdString();
    EXPECT_FALSE(f.jobs()->JobOpen());
    EXPECT_EQ(readFile(QStringLiteral("TWO.lck")), leftLock);

    // Yes: the lock is this orvik's and the job is saved as any other.
    boxes = openJob(f, {QMessageBox::Yes});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(question)) << boxes[0].toStdString();
    ASSERT_TRUE(f.jobs()->JobOpen());
    EXPECT_FALSE(f.jobs()->JobReadOnly());
    EXPECT_EQ(holder(), QCoreApplication::applicationPid());
    job::EditorBase *clerk = openFromMenu(f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);
    controls::TEcrNameEdit *edit = renameFirstClerk(clerk, QStringLiteral("ANNA"));
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_Tab);
    {
        NoBoxes none;
        f.action(QStringLiteral("AFile_Save"))->trigger();
        EXPECT_EQ(none.texts, QStringList());
    }
    EXPECT_NE(readFile(QStringLiteral("TWO.EDF")).find("7001:1/NANNA"), std::string::npos);
}

// The program's own lock in its folder is no job's: a job kept there under
// the program's name opens as any other, with the temporary files cleaned at
// the start as before.
TEST_F(HeldJobWindows, AJobNamedAfterTheProgramInItsFolderOpensAsAnyOther)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("orvik.EDF"), sample);
    writeFile(QStringLiteral("~zelm7.tmp"), "left over");
    orvik::TMainForm &f = activeForm();
    f.StartUpOpen({}, dir_.path());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("~zelm7.tmp"))));
    expectOpensWritable(f, QStringLiteral("orvik.EDF"));
}

using testing_support::holdsFileLock;

// A temporary file a running orvik sends from stays when another orvik
// starts on the same program folder, also once the one that ran there first
// has ended.
TEST_F(HeldJobWindows, ATemporaryFileInUseStaysWhileOtherOrviksStartAndEndOnTheProgramFolder)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("TWO.EDF"), sample);
    const QString lock = path(QStringLiteral("orvik-instance.lock"));
    // The first orvik on the folder.
    ASSERT_TRUE(startOther(path(QStringLiteral("TWO.EDF")), dir_.path()));
    QTRY_VERIFY_WITH_TIMEOUT(holdsFileLock(other_.processId(), lock), 30000);
    // This one starts beside it and sends from a temporary file of the folder.
    orvik::TMainForm &f = activeForm();
    f.StartUpOpen({}, dir_.path());
    const QString temp = common::MakeTempFile(dir_.path());
    ASSERT_FALSE(temp.isEmpty());
    ASSERT_TRUE(QFile::exists(temp));
    // The first ends; a third starts while this one still sends.
    other_.kill();
    ASSERT_TRUE(other_.waitForFinished(10000));
    ASSERT_TRUE(startOther(path(QStringLiteral("TWO.EDF")), dir_.path()));
    QTRY_VERIFY_WITH_TIMEOUT(holdsFileLock(other_.processId(), lock), 30000);
    EXPECT_TRUE(QFile::exists(temp)) << temp.toStdString();
}

} // namespace
} // namespace apptest
