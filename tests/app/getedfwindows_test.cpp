// Communications > Get ECR Preset Data and Convert RAM Data To EDF onto the
// name of an existing job, through the real menu actions, file dialogs, model
// choice and message boxes, from the simulated register on a pseudo-terminal:
// the received job takes none of the replaced job's pending edits, send list
// or previous version; the open job of that name closes first; a job another
// orvik holds is not replaced; a receive that fails leaves the old job whole.
#include "getedfwindows.h"

#include "tests/common/otheruser.h"

#include <QLabel>

#include <sys/stat.h>

namespace apptest {
namespace {

// The large sample's job with an edit pending, its send list, previous
// version, a key layout and a window list: Get EDF over it leaves the
// register's data with the job's own uncarried lines, and nothing of the
// pending edit, also once opened and saved; the job stays sendable.
TEST_F(GetEdfWindows, GetEdfOntoAJobWithPendingEditsLeavesNoneOfThemInTheJob)
{
    const std::string sample = sampleBytes("ORVK203.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_TRUE(registerHoldingClerks("ORVK203.EDF"));
    onPort(QStringLiteral("orvik.ini"), "Com1");
    writeJobWithSideFiles(QStringLiteral("RCV"), sample, kPendingLargeClerk);
    writeFile(QStringLiteral("RCV.klf"), "a key layout of the old job");
    writeFile(QStringLiteral("RCV.ini"), "[Other]\r\nKept=1\r\n");
    orvik::TMainForm &f = activeForm();

    const QStringList boxes = getEdf(f, QStringLiteral("RCV.EDF"), {QMessageBox::Yes});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("RCV.EDF"))) << boxes[0].toStdString();   // replace it?
    EXPECT_EQ(f.statusPanel(2)->text(), QStringLiteral("Preset data received."));
    const std::string received = readFile(QStringLiteral("RCV.EDF"));
    EXPECT_EQ(trailerModel(received), 203);
    EXPECT_NE(received.find("7001:1/NCLERK 1\t"), std::string::npos);
    EXPECT_EQ(received.find("FOREIGN"), std::string::npos);
    EXPECT_NE(received.find("\r\n5123:"), std::string::npos);   // the old job's, the register gives none
    for (const char *side : {"RCV.mod", "RCV.sed", "RCV.~ed", "RCV.klf"})
        EXPECT_FALSE(QFile::exists(path(QLatin1String(side)))) << side;
    EXPECT_NE(readFile(QStringLiteral("RCV.ini")).find("Kept=1"), std::string::npos);

    EXPECT_EQ(firstClerkAfterOpening(f, QStringLiteral("RCV.EDF")), QStringLiteral("CLERK 1"));
    EXPECT_EQ(readFile(QStringLiteral("RCV.EDF")).find("FOREIGN"), std::string::npos);
    EXPECT_EQ(testing_support::convertJob(path(QStringLiteral("RCV.EDF"))).result, 0);
}

const char *getAnswerName(QMessageBox::StandardButton answer)
{
    return answer == QMessageBox::Cancel ? "Cancel" : answer == QMessageBox::No ? "No" : "Yes";
}

// A memory image of a large register, as its RAM receive gives it.
QByteArray ramImage()
{
    QByteArray image;
    for (int i = 0; i < 12; ++i)
        image += ":10" + QByteArray::number(0x1000 + i * 16, 16).toUpper() + "00" + QByteArray(32, char('0' + i % 10)) + "5A\r\n";
    return image;
}

// Every command of the Communications menu that writes a file the user names,
// onto the open job, its first clerk renamed and not saved (the Network menu's
// commands write only the job's settings file, never a file the user names):
// before anything is received, converted or written the user is told that the
// new data replace the job and its edits. No leaves every file of the job as
// it was, the register unasked and the job open with its edit; Yes closes the
// job without asking to save an edit that cannot be kept, and the file then
// holds what the command made, with nothing of the job's edits: a job received
// or converted opens again in its place (Update EDF leaves it closed), a
// memory image leaves no job open, and a File > Save after it writes nothing.
TEST_F(GetEdfWindows, EveryCommandWritingANamedFileOntoTheOpenJobAsksFirstAndNoLeavesItWhole)
{
    if (sampleBytes("ORVK203.EDF").empty() || sampleBytes("ORV150.EDF").empty() || sampleBytes("ORV101.EDF").empty())
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_TRUE(writeRamImage(sampleBytes("ORV150.EDF")));
    writeFile(QStringLiteral("SRC.EDF"), sampleBytes("ORV101.EDF"));
    const QString received = QStringLiteral("\"%1\" is the open job: the data received replace its data. The job's "
                                            "edits, saved or not, are not in the result.");
    struct Command {
        const char *action, *sample;
        QStringList names;        // typed into the file dialogs in turn (the open job RCV.EDF last)
        const char *model;        // picked in the model choice
        QString question;         // the open job's question, %1 the job, %2 the source
        bool register_;           // the register is asked
        int trailer;              // the model the file's end mark gives after Yes
        const char *firstClerk;   // its first clerk then (nullptr: no job, a memory image)
        bool reopens;             // the job opens again
        QString said;             // what the command says it did
    };
    const Command commands[] = {
        {"AComm_GetEDF", "ORVK203.EDF", {QStringLiteral("RCV.EDF")}, "ORV-K203", received, true, 203, "CLERK 1", true,
         QStringLiteral("Preset data received.")},
        {"AComm_GetRAM", "ORV150.EDF", {QStringLiteral("RCV.EDF")}, "ORV-K203",
         QStringLiteral("\"%1\" is the open job: the register's memory image received takes its place, and the file is "
                        "then no job. The job's edits, saved or not, are not in the image."),
         true, 203, nullptr, false, QStringLiteral("RAM data received.")},
        {"AComm_CvtRamToEdf", "ORV150.EDF", {QStringLiteral("RAM.hex"), QStringLiteral("RCV.EDF")}, "ORV-150", received,
         false, 150, "CLERK 1", true, QString()},
        {"AComm_UpdateEdf", "ORV150.EDF", {QStringLiteral("SRC.EDF"), QStringLiteral("RCV.EDF")}, "ORV-150",
         QStringLiteral("\"%1\" is the open job: Update EDF replaces its data with those of \"%2\". The job's edits, "
                        "saved or not, are not in the result."),
         false, 150, "CLERK 1", false, QString()},
    };
    const QStringList data{QStringLiteral("RCV.EDF"), QStringLiteral("RCV.mod"), QStringLiteral("RCV.sed"),
                           QStringLiteral("RCV.~ed")};
    for (const Command &c : commands) {
        for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
            SCOPED_TRACE(std::string(c.action) + " " + getAnswerName(answer));
            if (form_ && form_->jobs()->JobOpen()) {
                BoxAnswers no({QMessageBox::No, QMessageBox::No});
                form_->jobs()->AFile_CloseExecute();
            }
            for (const auto &[name, bytes] : jobFilesIn(dir_.path(), {QStringLiteral("RCV.")}))
                QFile::remove(path(name));
            sim_.reset();
            if (c.register_) {
                ASSERT_TRUE(registerHoldingClerks("ORVK203.EDF"));
                sim_->putStoreFile(QStringLiteral("ram.txt"), ramImage());
            }
            controls::TEcrNameEdit *edit = openWithFirstClerkRenamed(c.sample, QStringLiteral("RCV.EDF"), QStringLiteral("ANNA"));
            ASSERT_NE(edit, nullptr);
            onPort(QStringLiteral("RCV.pnt"), "Com1");
            orvik::TMainForm *f = form_.get();
            const auto before = jobFilesIn(dir_.path(), data);

            QStringList names;
            for (const QString &name : c.names)
                names << path(name);
            FileNamesAnswer files(names);
            ModelAnswer choice(QLatin1String(c.model));
            // Yes to replacing the file the save dialog names, then the open job's question.
            std::deque<QMessageBox::StandardButton> answers{QMessageBox::Yes, answer};
            if (answer == QMessageBox::Yes && QLatin1String(c.action) == QLatin1String("AComm_UpdateEdf"))
                answers.push_back(QMessageBox::Ok);
            BoxAnswersThenClose boxes(answers);
            f->action(QLatin1String(c.action))->trigger();
            ASSERT_TRUE(files.done());
            EXPECT_TRUE(choice.done());
            ASSERT_GE(boxes.texts.size(), 2) << boxes.texts.join(QStringLiteral("\n---\n")).toStdString();
            EXPECT_EQ(boxes.texts[1], c.question.arg(path(QStringLiteral("RCV.EDF")), path(QStringLiteral("SRC.EDF")))
                                          + QStringLiteral("\nReplace the open job?"));
            if (answer == QMessageBox::No) {
                EXPECT_EQ(boxes.texts.size(), 2) << boxes.texts.join(QStringLiteral("\n---\n")).toStdString();
                EXPECT_FALSE(registerAsked());
                EXPECT_EQ(changedFiles(before, jobFilesIn(dir_.path(), data)), QStringList());
                EXPECT_TRUE(f->jobs()->JobOpen());
                EXPECT_EQ(edit->text(), QStringLiteral("ANNA"));
                continue;
            }
            EXPECT_EQ(boxes.texts.size(), int(answers.size())) << boxes.texts.join(QStringLiteral("\n---\n")).toStdString();
            EXPECT_EQ(registerAsked(), c.register_);
            EXPECT_EQ(f->statusPanel(2)->text(), c.said);
            const std::string file = readFile(QStringLiteral("RCV.EDF"));
            EXPECT_EQ(trailerModel(file), c.trailer);
            EXPECT_EQ(file.find("ANNA"), std::string::npos);
            for (const char *side : {"RCV.mod", "RCV.sed", "RCV.~ed"})
                EXPECT_FALSE(QFile::exists(path(QLatin1String(side)))) << side;
            EXPECT_EQ(f->jobs()->JobOpen(), c.reopens);
            if (c.reopens) {
                EXPECT_EQ(f->jobs()->EdfPath(), path(QStringLiteral("RCV.EDF")));
                EXPECT_TRUE(f->windowTitle().endsWith(path(QStringLiteral("RCV.EDF")))) << f->windowTitle().toStdString();
            }
            // A save after it has nothing to write, a job open or not.
            {
                NoBoxes none;
                f->action(QStringLiteral("AFile_Save"))->trigger();
                EXPECT_EQ(none.texts, QStringList());
            }
            EXPECT_EQ(readFile(QStringLiteral("RCV.EDF")), file);
            EXPECT_FALSE(QFile::exists(path(QStringLiteral("RCV.mod"))));
            if (!c.firstClerk) {
                // The register's image, whole, and no job line beside it.
                EXPECT_EQ(file, ramImage().toStdString() + "\x1a" "0203");
                continue;
            }
            EXPECT_EQ(firstClerkAfterOpening(*f, QStringLiteral("RCV.EDF")), QLatin1String(c.firstClerk));
            EXPECT_EQ(testing_support::convertJob(path(QStringLiteral("RCV.EDF"))).result, 0);
        }
    }
}

// Get EDF (and Get ECR RAM Data) onto the open job, its first clerk renamed,
// Yes to replacing the job, over the job's own link that leads nowhere: the
// receive fails, the job file is not replaced, and the job closed for the
// receive is open again as its file holds it; Save then writes nothing.
TEST_F(GetEdfWindows, AGetEdfOntoTheOpenJobThatFailsLeavesTheJobOpen)
{
    if (sampleBytes("ORVK203.EDF").empty())
        GTEST_SKIP() << "no sample job in the program folder";
    for (const char *action : {"AComm_GetEDF", "AComm_GetRAM"}) {
        SCOPED_TRACE(action);
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        for (const auto &[name, bytes] : jobFilesIn(dir_.path(), {QStringLiteral("RCV.")}))
            QFile::remove(path(name));
        ASSERT_TRUE(registerHoldingClerks("ORVK203.EDF"));
        onPort(QStringLiteral("orvik.ini"), "Com1");
        controls::TEcrNameEdit *edit = openWithFirstClerkRenamed("ORVK203.EDF", QStringLiteral("RCV.EDF"), QStringLiteral("ANNA"));
        ASSERT_NE(edit, nullptr);
        onPort(QStringLiteral("RCV.pnt"), "Com2");
        orvik::TMainForm *f = form_.get();

        const std::string saved = readFile(QStringLiteral("RCV.EDF"));
        const QStringList boxes = getEdf(*f, QStringLiteral("RCV.EDF"), {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Ok},
                                         action);
        ASSERT_EQ(boxes.size(), 3) << boxes.join(QStringLiteral("\n---\n")).toStdString();
        EXPECT_TRUE(boxes[1].endsWith(QStringLiteral("Replace the open job?"))) << boxes[1].toStdString();
        EXPECT_TRUE(boxes[2].contains(QStringLiteral("/nonexistent/tty-of-the-get-test"))) << boxes[2].toStdString();
        EXPECT_FALSE(registerAsked());
        EXPECT_EQ(f->statusPanel(2)->text(), QString());
        EXPECT_EQ(readFile(QStringLiteral("RCV.EDF")), saved);
        EXPECT_EQ(saved.find("ANNA"), std::string::npos);
        ASSERT_TRUE(f->jobs()->JobOpen());
        EXPECT_EQ(QFile::decodeName(QByteArray::fromStdString(orvik::jobState().EdfPath)), path(QStringLiteral("RCV.EDF")));
        job::EditorBase *clerk = openFromMenu(*f, "AEdit_Clerk");
        auto *name = clerk ? clerk->findChild<controls::TEcrNameEdit *>(QStringLiteral("ClkNameEdt")) : nullptr;
        ASSERT_NE(name, nullptr);
        EXPECT_NE(name->text().trimmed(), QStringLiteral("ANNA"));
        NoBoxes none;
        f->action(QStringLiteral("AFile_Save"))->trigger();
        EXPECT_EQ(none.texts, QStringList());
        EXPECT_EQ(readFile(QStringLiteral("RCV.EDF")), saved);
    }
}

// The job Get EDF replaces stays held by this orvik while the register sends
// it: held mid-transfer, its lock names this orvik and a second orvik started
// on the job does not take it. So also when the job replaced is the open one,
// which closes first.
TEST_F(GetEdfWindows, GetEdfHoldsTheReplacedJobUntilTheReceivedFileIsInPlace)
{
    const std::string sample = sampleBytes("ORVK203.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "the open job" : "a job of the folder");
        endOther();
        ASSERT_TRUE(registerHoldingClerks("ORVK203.EDF", 200));
        onPort(QStringLiteral("orvik.ini"), "Com1");
        writeJobWithSideFiles(QStringLiteral("TWO"), sample, kPendingLargeClerk);
        orvik::TMainForm &f = activeForm();
        if (open) {
            FileDialogAnswer name(path(QStringLiteral("TWO.EDF")));
            BoxAnswers waiting({QMessageBox::Ok});   // its pending edits wait for the next save
            f.action(QStringLiteral("AFile_Open"))->trigger();
            ASSERT_TRUE(f.jobs()->JobOpen());
            EXPECT_TRUE(waiting.done());
            onPort(QStringLiteral("TWO.pnt"), "Com1");
        }
        const auto watched = watchMidTransfer(QStringLiteral("TWO.EDF"));

        // Over the open job, Yes as well to replacing it and its waiting edits.
        const QStringList boxes = getEdf(f, QStringLiteral("TWO.EDF"),
                                         open ? std::deque<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::Yes}
                                              : std::deque<QMessageBox::StandardButton>{QMessageBox::Yes});
        ASSERT_TRUE(watched->seen);
        EXPECT_FALSE(watched->lockFree);
        EXPECT_EQ(watched->holder, QCoreApplication::applicationPid());
        EXPECT_FALSE(watched->otherTookIt);
        EXPECT_EQ(f.statusPanel(2)->text(), QStringLiteral("Preset data received.")) << boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_NE(readFile(QStringLiteral("TWO.EDF")).find("7001:1/NCLERK 1\t"), std::string::npos);
        // The open job replaced opens again, holding what was received.
        EXPECT_EQ(f.jobs()->JobOpen(), open);
    }
}

// A job another orvik holds: every command of the menu that writes a file the
// user names says so when that job is named, with the message New and Save As
// give, asks the register for nothing and writes nothing; the job's files are
// as they were and the other orvik still holds it.
TEST_F(GetEdfWindows, EveryCommandWritingANamedFileOntoAJobAnotherOrvikHoldsWritesNothingAndSaysWhy)
{
    const std::string sample = sampleBytes("ORVK203.EDF");
    if (sample.empty() || sampleBytes("ORV150.EDF").empty())
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_TRUE(registerHoldingClerks("ORVK203.EDF"));
    sim_->putStoreFile(QStringLiteral("ram.txt"), ramImage());
    ASSERT_TRUE(writeRamImage(sampleBytes("ORV150.EDF")));
    writeFile(QStringLiteral("SRC.EDF"), sampleBytes("ORV150.EDF"));
    onPort(QStringLiteral("orvik.ini"), "Com1");
    writeJobWithSideFiles(QStringLiteral("TWO"), sample, kPendingLargeClerk);
    ASSERT_TRUE(startOther(path(QStringLiteral("TWO.EDF"))));
    const auto before = heldJobData(dir_.path());
    orvik::TMainForm &f = activeForm();
    struct Command {
        const char *action;
        QStringList names;  // typed into the file dialogs in turn (the held job last)
        const char *model;  // picked in the model choice (nullptr: refused before it)
    };
    const Command commands[] = {
        {"AComm_GetEDF", {QStringLiteral("TWO.EDF")}, "ORV-K203"},
        {"AComm_GetRAM", {QStringLiteral("TWO.EDF")}, "ORV-K203"},
        {"AComm_CvtRamToEdf", {QStringLiteral("RAM.hex"), QStringLiteral("TWO.EDF")}, "ORV-150"},
        {"AComm_UpdateEdf", {QStringLiteral("SRC.EDF"), QStringLiteral("TWO.EDF")}, nullptr},
    };
    for (const Command &c : commands) {
        SCOPED_TRACE(c.action);
        QStringList names;
        for (const QString &name : c.names)
            names << path(name);
        FileNamesAnswer files(names);
        ModelAnswer choice(c.model ? QLatin1String(c.model) : QString());
        BoxAnswersThenClose boxes({QMessageBox::Yes, QMessageBox::Ok});
        f.action(QLatin1String(c.action))->trigger();
        ASSERT_TRUE(files.done());
        EXPECT_EQ(choice.done(), c.model != nullptr);
        ASSERT_EQ(boxes.texts.size(), 2) << boxes.texts.join(QStringLiteral("\n---\n")).toStdString();
        EXPECT_TRUE(boxes.texts[1].startsWith(QStringLiteral("The job \"") + path(QStringLiteral("TWO.EDF"))
                                              + QStringLiteral("\" is open in another orvik (process ")
                                              + QString::number(other_.processId())))
            << boxes.texts[1].toStdString();
        EXPECT_TRUE(boxes.texts[1].endsWith(QStringLiteral("): it cannot be replaced."))) << boxes.texts[1].toStdString();
        EXPECT_FALSE(registerAsked());
        EXPECT_EQ(changedFiles(before, heldJobData(dir_.path())), QStringList());
        EXPECT_EQ(holder(), other_.processId());
        EXPECT_EQ(f.statusPanel(2)->text(), QString());
    }
}

// A receive that fails leaves the old job with every side file as it was:
// the port does not open; the register's data come, but the job's pending
// edits cannot go (a folder stands in their place), which is said, naming
// it, and the old job is put back.
TEST_F(GetEdfWindows, AGetEdfThatFailsLeavesTheOldJobAndItsSideFiles)
{
    const std::string sample = sampleBytes("ORVK203.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_TRUE(registerHoldingClerks("ORVK203.EDF"));
    orvik::TMainForm &f = activeForm();
    struct Case {
        const char *port;
        bool modIsFolder;
        const char *says;
    };
    for (const Case &c : {Case{"Com2", false, "/nonexistent/tty-of-the-get-test"},
                          Case{"Com1", true, "RCV.mod"}}) {
        SCOPED_TRACE(c.port);
        for (const auto &[name, bytes] : jobFilesIn(dir_.path(), {QStringLiteral("RCV.")}))
            QFile::remove(path(name));
        QDir(path(QStringLiteral("RCV.mod"))).removeRecursively();
        onPort(QStringLiteral("orvik.ini"), c.port);
        writeJobWithSideFiles(QStringLiteral("RCV"), sample, kPendingLargeClerk);
        writeFile(QStringLiteral("RCV.klf"), "a key layout of the old job");
        if (c.modIsFolder) {
            QFile::remove(path(QStringLiteral("RCV.mod")));
            ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("RCV.mod/inside")));
        }
        const auto before = jobFilesIn(dir_.path(), {QStringLiteral("RCV.")});

        const QStringList boxes = getEdf(f, QStringLiteral("RCV.EDF"), {QMessageBox::Yes, QMessageBox::Ok});
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_TRUE(boxes[1].contains(QLatin1String(c.says))) << boxes[1].toStdString();
        EXPECT_EQ(changedFiles(before, jobFilesIn(dir_.path(), {QStringLiteral("RCV.")})), QStringList());
        EXPECT_EQ(f.statusPanel(2)->text(), QString());
    }
}

// Convert RAM Data To EDF of a classic register's memory: onto a job with an
// edit pending the job takes none of it; onto a job another orvik holds
// nothing is converted and the message says why.
TEST_F(GetEdfWindows, ConvertRamToEdfReplacesNoHeldJobAndLeavesNoPendingEdits)
{
    const std::string sample = sampleBytes("ORV150.EDF");
    if (sample.empty() || !writeRamImage(sample))
        GTEST_SKIP() << "no sample job in the program folder";
    orvik::TMainForm &f = activeForm();

    struct Case {
        const char *job;
        bool held;
    };
    for (const Case &c : {Case{"RCV", false}, Case{"TWO", true}}) {
        SCOPED_TRACE(c.job);
        const QString job = QLatin1String(c.job);
        writeJobWithSideFiles(job, sample);
        if (c.held) {
            ASSERT_TRUE(startOther(path(QStringLiteral("TWO.EDF"))));
        }
        const auto before = jobFilesIn(dir_.path(), {job + QStringLiteral(".EDF"), job + QStringLiteral(".mod"),
                                                     job + QStringLiteral(".sed"), job + QStringLiteral(".~ed")});

        FileNamesAnswer names({path(QStringLiteral("RAM.hex")), path(job + QStringLiteral(".EDF"))});
        ModelAnswer choice(QStringLiteral("ORV-150"));
        BoxAnswers boxes(c.held ? std::deque{QMessageBox::Yes, QMessageBox::Ok} : std::deque{QMessageBox::Yes});
        f.action(QStringLiteral("AComm_CvtRamToEdf"))->trigger();
        EXPECT_TRUE(names.done());
        EXPECT_TRUE(choice.done());
        ASSERT_TRUE(boxes.done()) << boxes.texts.join(QLatin1Char('|')).toStdString();
        if (c.held) {
            EXPECT_TRUE(boxes.texts[1].endsWith(QStringLiteral("): it cannot be replaced."))) << boxes.texts[1].toStdString();
            EXPECT_EQ(changedFiles(before, heldJobData(dir_.path())), QStringList());
            EXPECT_EQ(holder(), other_.processId());
            continue;
        }
        const std::string converted = readFile(job + QStringLiteral(".EDF"));
        EXPECT_EQ(trailerModel(converted), 150);
        EXPECT_NE(converted.find("7001:1/NCLERK 1"), std::string::npos);
        EXPECT_EQ(converted.find("FOREIGN"), std::string::npos);
        for (const char *ext : {".mod", ".sed", ".~ed"})
            EXPECT_FALSE(QFile::exists(path(job + QLatin1String(ext)))) << ext;
        EXPECT_EQ(firstClerkAfterOpening(f, job + QStringLiteral(".EDF")), QStringLiteral("CLERK 1"));
        EXPECT_EQ(testing_support::convertJob(path(job + QStringLiteral(".EDF"))).result, 0);
        BoxAnswers no({QMessageBox::No});
        f.jobs()->AFile_CloseExecute();
    }
}

// Convert RAM Data To EDF onto the open job: the job closes first, and its
// lock stays this orvik's while the register's memory is converted; a second
// orvik started on the job then does not take it. The edits waiting beside the
// job, which the open promised to the next save, are named before they go.
TEST_F(GetEdfWindows, ConvertRamToEdfHoldsTheOpenJobItReplacesUntilTheNewFileIsInPlace)
{
    const std::string sample = sampleBytes("ORV150.EDF");
    if (sample.empty() || !writeRamImage(sample))
        GTEST_SKIP() << "no sample job in the program folder";
    writeJobWithSideFiles(QStringLiteral("TWO"), sample);
    orvik::TMainForm &f = activeForm();
    {
        FileDialogAnswer name(path(QStringLiteral("TWO.EDF")));
        BoxAnswers waiting({QMessageBox::Ok});   // its pending edits wait for the next save
        f.action(QStringLiteral("AFile_Open"))->trigger();
        EXPECT_TRUE(waiting.done());
    }
    ASSERT_TRUE(f.jobs()->JobOpen());
    const auto watched = watchWhile(QStringLiteral("TWO.EDF"), [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("SParaMessBx") && w->isVisible())
                return true;
        return false;
    });

    FileNamesAnswer names({path(QStringLiteral("RAM.hex")), path(QStringLiteral("TWO.EDF"))});
    ModelAnswer choice(QStringLiteral("ORV-150"));
    BoxAnswers boxes({QMessageBox::Yes, QMessageBox::Yes});
    f.action(QStringLiteral("AComm_CvtRamToEdf"))->trigger();
    ASSERT_TRUE(boxes.done()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[1], QStringLiteral("\"%1\" is the open job: the data received replace its data. The job's edits, "
                                             "saved or not, are not in the result. The edits waiting in %2 for the next "
                                             "save go as well.\nReplace the open job?")
                                  .arg(path(QStringLiteral("TWO.EDF")), path(QStringLiteral("TWO.mod"))));
    ASSERT_TRUE(watched->seen) << "no conversion window was seen";
    EXPECT_FALSE(watched->lockFree);
    EXPECT_EQ(watched->holder, QCoreApplication::applicationPid());
    EXPECT_FALSE(watched->otherTookIt);
    // Open again, as the converted job.
    EXPECT_TRUE(f.jobs()->JobOpen());
    EXPECT_EQ(f.jobs()->EdfPath(), path(QStringLiteral("TWO.EDF")));
    EXPECT_EQ(trailerModel(readFile(QStringLiteral("TWO.EDF"))), 150);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("TWO.mod"))));
}

// A site file is no job: Get EDF onto one says so, asks the register for
// nothing and leaves the site file as it was.
TEST_F(GetEdfWindows, GetEdfOntoASiteFileReceivesNothingAndSaysWhy)
{
    const std::string site = "[Site]\r\nSiteCount=0\r\n";
    writeFile(QStringLiteral("SITE.sgp"), site);
    orvik::TMainForm &f = activeForm();

    const QStringList boxes = getEdf(f, QStringLiteral("SITE.sgp"), {QMessageBox::Yes, QMessageBox::Ok});
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1], QStringLiteral("A job cannot be saved as a site file."));
    EXPECT_EQ(readFile(QStringLiteral("SITE.sgp")), site);
}

// Cancels the file dialog that comes up once the answer before it is done.
class FileDialogCancel : public DialogAnswer {
public:
    explicit FileDialogCancel(const DialogAnswer &after) : after_(after) {}

private:
    void tick() override
    {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (done_ || !after_.done() || !dlg || !dlg->isVisible())
            return;
        done_ = true;
        dlg->reject();
    }
    const DialogAnswer &after_;
};

// Get ECR Preset Data and Get ECR RAM Data into a folder the user may not
// write: the folder is refused, named, before the register is asked for
// anything, and the file dialog comes again (cancelled here).
TEST_F(GetEdfWindows, AGetIntoAFolderTheUserCannotWriteIsRefusedBeforeTheTransfer)
{
    if (sampleBytes("ORVK203.EDF").empty())
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_TRUE(registerHoldingClerks("ORVK203.EDF"));
    // The user's own serial device: only the refusal keeps the register unasked.
    ::chmod(QFile::encodeName(sim_->ptyPath()).constData(), 0666);
    onPort(QStringLiteral("orvik.ini"), "Com1");
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("shelf")));
    ::chmod(QFile::encodeName(path(QStringLiteral("shelf"))).constData(), 0555);
    ::chmod(QFile::encodeName(dir_.path()).constData(), 0755);
    ::chmod(QFile::encodeName(path(QStringLiteral("orvik.ini"))).constData(), 0644);
    orvik::TMainForm &f = activeForm();
    struct Case {
        const char *action, *file;
    };
    for (const Case c : {Case{"AComm_GetEDF", "shelf/GOT.EDF"}, Case{"AComm_GetRAM", "shelf/GOT.hex"}}) {
        SCOPED_TRACE(c.action);
        QStringList said;
        bool again = false;
        {
            testing_support::AsOtherUser user;
            if (!user.ok())
                GTEST_SKIP() << "no user other than root to receive as";
            ModelAnswer choice(QStringLiteral("ORV-K203"));
            FileDialogAnswer name(path(QLatin1String(c.file)));
            BoxAnswers boxes({QMessageBox::Ok});
            FileDialogCancel cancel(name);
            f.action(QLatin1String(c.action))->trigger();
            EXPECT_TRUE(choice.done());
            EXPECT_TRUE(name.done());
            said = boxes.texts;
            again = cancel.done();
        }
        ASSERT_EQ(said.size(), 1);
        EXPECT_EQ(said[0], QStringLiteral("The received data cannot be written there:\n%1: Permission denied\n"
                                          "Choose a folder you may write.")
                               .arg(path(QStringLiteral("shelf"))));
        EXPECT_TRUE(again) << "the file dialog did not come again";
        EXPECT_FALSE(registerAsked());
        EXPECT_EQ(filesIn(path(QStringLiteral("shelf"))), QStringList());
    }
    ::chmod(QFile::encodeName(path(QStringLiteral("shelf"))).constData(), 0755);
}

} // namespace
} // namespace apptest
