// Communications > Update EDF onto the name of an existing job, through the
// real menu action, file dialogs, model choice and message boxes, on copies
// of the bundled samples: the job replaced takes none of its pending edits,
// send list or previous version into the output, and a job another orvik
// holds is not replaced at all.
#include "replacedjob.h"

#include <QLockFile>

namespace apptest {
namespace {

class UpdateEdfWindows : public ReplacedJobWindows {
protected:
    // Update EDF from source to output with the model (a part of its caption
    // in the model choice; empty: no model choice expected); the boxes that
    // come up are answered in turn, the texts of those answered returned.
    QStringList updateEdf(orvik::TMainForm &f, const QString &source, const QString &output, const QString &model,
                          std::deque<QMessageBox::StandardButton> answers, std::function<void()> atModelChoice = {})
    {
        FileNamesAnswer names({path(source), path(output)});
        ModelAnswer choice(model, std::move(atModelChoice));
        BoxAnswers boxes(std::move(answers));
        f.action(QStringLiteral("AComm_UpdateEdf"))->trigger();
        EXPECT_TRUE(names.done());
        EXPECT_EQ(choice.done(), !model.isEmpty());
        return boxes.texts;
    }
};

const char *updateAnswerName(QMessageBox::StandardButton answer)
{
    return answer == QMessageBox::Cancel ? "Cancel" : answer == QMessageBox::No ? "No" : "Yes";
}

// The open job, its first clerk renamed, converted onto another job that has
// an edit pending: Cancel at the open job's question writes nothing; No and
// Yes close it and the output holds the open job's data as saved, laid over
// the new model, and nothing of the replaced job's pending edits, also once
// opened and saved.
TEST_F(UpdateEdfWindows, UpdateEdfOntoAJobWithPendingEditsLeavesNoneOfThemInTheOutput)
{
    const std::string init101 = sampleBytes("ORV101.EDF"), init150 = sampleBytes("ORV150.EDF");
    if (init101.empty() || init150.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    const QStringList jobs{QStringLiteral("S."), QStringLiteral("OTHER.")};
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(updateAnswerName(answer));
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        for (const auto &[name, bytes] : jobFilesIn(dir_.path(), jobs))
            QFile::remove(path(name));
        writeJobWithSideFiles(QStringLiteral("OTHER"), init150);
        writeFile(QStringLiteral("OTHER.ini"), "[Other]\r\nKept=1\r\n");
        writeFile(QStringLiteral("OTHER.klf"), "the replaced job's key layout");
        writeFile(QStringLiteral("OTHER.tlr"), "the replaced job's touch layout");
        controls::TEcrNameEdit *edit = openWithFirstClerkRenamed("ORV101.EDF", QStringLiteral("S.EDF"),
                                                                 QStringLiteral("ANNA"));
        ASSERT_NE(edit, nullptr);
        orvik::TMainForm *f = form_.get();
        const auto other = jobFilesIn(dir_.path(), {QStringLiteral("OTHER.")});

        // After Cancel no box says the update was done.
        const QStringList boxes = updateEdf(*f, QStringLiteral("S.EDF"), QStringLiteral("OTHER.EDF"),
                                            QStringLiteral("ORV-150"), {QMessageBox::Yes, answer, QMessageBox::Ok});
        ASSERT_EQ(boxes.size(), answer == QMessageBox::Cancel ? 2 : 3);
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("OTHER.EDF"))) << boxes[0].toStdString();   // replace it?
        EXPECT_EQ(boxes[1], QStringLiteral("Save changes to \"S.EDF\" ?"));

        if (answer == QMessageBox::Cancel) {
            EXPECT_EQ(changedFiles(other, jobFilesIn(dir_.path(), {QStringLiteral("OTHER.")})), QStringList());
            EXPECT_FALSE(QFile::exists(path(QStringLiteral("S.~oe"))));
            EXPECT_EQ(readFile(QStringLiteral("S.EDF")), init101);
            EXPECT_TRUE(f->jobs()->JobOpen());
            EXPECT_EQ(edit->text(), QStringLiteral("ANNA"));
            continue;
        }
        EXPECT_EQ(boxes[2], QStringLiteral("Update EDF was completed."));
        EXPECT_FALSE(f->jobs()->JobOpen());
        // The source as saved, kept as it was read.
        const std::string saved = readFile(QStringLiteral("S.EDF"));
        EXPECT_EQ(saved.find("7001:1/NANNA") != std::string::npos, answer == QMessageBox::Yes);
        EXPECT_EQ(readFile(QStringLiteral("S.~oe")), saved);
        // The output: the new model's, the replaced job's pending edits gone
        // with its send list, previous version and layouts (they describe its
        // data, which are gone); its window list stays.
        const std::string output = readFile(QStringLiteral("OTHER.EDF"));
        EXPECT_EQ(trailerModel(output), 150);
        EXPECT_EQ(output.find("FOREIGN"), std::string::npos);
        for (const char *side : {"OTHER.mod", "OTHER.sed", "OTHER.~ed", "OTHER.klf", "OTHER.tlr"})
            EXPECT_FALSE(QFile::exists(path(QLatin1String(side)))) << side;
        EXPECT_NE(readFile(QStringLiteral("OTHER.ini")).find("Kept=1"), std::string::npos);

        EXPECT_EQ(firstClerkAfterOpening(*f, QStringLiteral("OTHER.EDF")),
                  answer == QMessageBox::Yes ? QStringLiteral("ANNA") : QStringLiteral("CLERK 1"));
        EXPECT_EQ(readFile(QStringLiteral("OTHER.EDF")), output);
        EXPECT_EQ(testing_support::convertJob(path(QStringLiteral("OTHER.EDF"))).result, 0);
    }
}

// The open job, its first clerk renamed and not saved, as the output of an
// update from another job: the user is told first that the update replaces the
// open job's data. No there leaves the job open with the edit and its file as it
// was; Yes replaces it with the other job's data, as said, without asking to
// save an edit that cannot be kept.
TEST_F(UpdateEdfWindows, UpdateEdfOntoTheOpenJobSaysFirstThatItReplacesTheJobsData)
{
    const std::string init150 = sampleBytes("ORV150.EDF");
    if (init150.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("OTHER.EDF"), init150);
    controls::TEcrNameEdit *edit =
        openWithFirstClerkRenamed("ORV101.EDF", QStringLiteral("S.EDF"), QStringLiteral("ANNA"));
    ASSERT_NE(edit, nullptr);
    orvik::TMainForm *f = form_.get();
    const std::string job = readFile(QStringLiteral("S.EDF"));
    const QString said = QStringLiteral("\"%1\" is the open job: Update EDF replaces its data with those of \"%2\".")
                             .arg(path(QStringLiteral("S.EDF")), path(QStringLiteral("OTHER.EDF")));
    {
        // Any box beyond the two is closed and noted, so that a test of a
        // program that asks something else goes on to say so.
        FileNamesAnswer names({path(QStringLiteral("OTHER.EDF")), path(QStringLiteral("S.EDF"))});
        ModelAnswer choice(QStringLiteral("ORV-150"));
        BoxAnswersThenClose answers({QMessageBox::Yes, QMessageBox::No});
        f->action(QStringLiteral("AComm_UpdateEdf"))->trigger();
        const QStringList boxes = answers.texts;
        ASSERT_EQ(boxes.size(), 2) << boxes.join(QStringLiteral("\n---\n")).toStdString();
        EXPECT_TRUE(boxes[1].startsWith(said)) << boxes[1].toStdString();
        EXPECT_TRUE(f->jobs()->JobOpen());
        EXPECT_EQ(edit->text(), QStringLiteral("ANNA"));
        EXPECT_EQ(readFile(QStringLiteral("S.EDF")), job);
    }
    const QStringList boxes =
        updateEdf(*f, QStringLiteral("OTHER.EDF"), QStringLiteral("S.EDF"), QStringLiteral("ORV-150"),
                  {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Ok});
    ASSERT_EQ(boxes.size(), 3) << boxes.join(QStringLiteral("\n---\n")).toStdString();
    EXPECT_TRUE(boxes[1].startsWith(said)) << boxes[1].toStdString();
    EXPECT_TRUE(boxes[1].endsWith(QStringLiteral("Replace the open job?"))) << boxes[1].toStdString();
    EXPECT_EQ(boxes[2], QStringLiteral("Update EDF was completed."));
    EXPECT_EQ(readFile(QStringLiteral("S.EDF")), init150);
}

// The output named as the source: converted to another model it replaces the
// job, whose side files go but for its layouts, kept for the data converted; copied for the same model nothing is replaced and
// the job's pending edits, send list and previous version stay its own.
TEST_F(UpdateEdfWindows, UpdateEdfOntoItsOwnSourceKeepsTheSideFilesOnlyWhenNothingChanges)
{
    const std::string init101 = sampleBytes("ORV101.EDF");
    if (init101.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    orvik::TMainForm &f = activeForm();
    const QStringList sides{QStringLiteral("S.mod"), QStringLiteral("S.sed"), QStringLiteral("S.~ed")};
    struct Case {
        const char *model;
        int code;
    };
    for (const Case &c : {Case{"ORV-100", 101}, Case{"ORV-150", 150}}) {
        SCOPED_TRACE(c.model);
        for (const auto &[name, bytes] : jobFilesIn(dir_.path(), {QStringLiteral("S.")}))
            QFile::remove(path(name));
        writeJobWithSideFiles(QStringLiteral("S"), init101);
        writeFile(QStringLiteral("S.klf"), "the job's key layout");
        const auto before = jobFilesIn(dir_.path(), {QStringLiteral("S.")});

        const QStringList boxes = updateEdf(f, QStringLiteral("S.EDF"), QStringLiteral("S.EDF"),
                                            QLatin1String(c.model), {QMessageBox::Yes, QMessageBox::Ok});
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[1], QStringLiteral("Update EDF was completed."));
        EXPECT_EQ(readFile(QStringLiteral("S.~oe")), init101);
        const std::string output = readFile(QStringLiteral("S.EDF"));
        EXPECT_EQ(trailerModel(output), c.code);
        if (c.code == 101) {
            EXPECT_EQ(changedFiles(before, jobFilesIn(dir_.path(), {QStringLiteral("S.")})),
                      QStringList{QStringLiteral("S.~oe")});
            continue;
        }
        EXPECT_NE(output.find("7001:1/NCLERK 1"), std::string::npos);
        // The old model's records the new one does not describe stay in the original only.
        EXPECT_EQ(output.find("\r\n0201:"), std::string::npos);
        EXPECT_NE(init101.find("\r\n0201:"), std::string::npos);
        for (const QString &side : sides)
            EXPECT_FALSE(QFile::exists(path(side))) << side.toStdString();
        EXPECT_EQ(readFile(QStringLiteral("S.klf")), "the job's key layout") << "kept for the data it converts";
        EXPECT_EQ(firstClerkAfterOpening(f, QStringLiteral("S.EDF")), QStringLiteral("CLERK 1"));
        EXPECT_EQ(testing_support::convertJob(path(QStringLiteral("S.EDF"))).result, 0);
        BoxAnswers no({QMessageBox::No});
        f.jobs()->AFile_CloseExecute();
    }
}

// A pending-edit file of the job to replace that cannot be removed (a folder
// stands in its place): Update EDF names it and stops; the job is as it was.
TEST_F(UpdateEdfWindows, UpdateEdfStopsWithTheFileNamedWhenTheReplacedJobsPendingEditsCannotGo)
{
    const std::string init101 = sampleBytes("ORV101.EDF"), init150 = sampleBytes("ORV150.EDF");
    if (init101.empty() || init150.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("SRC.EDF"), init101);
    writeFile(QStringLiteral("OTHER.EDF"), init150);
    writeFile(QStringLiteral("OTHER.sed"), kPendingClerk);
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("OTHER.mod/inside")));
    orvik::TMainForm &f = activeForm();
    const auto before = jobFilesIn(dir_.path(), {QStringLiteral("OTHER.")});

    const QStringList boxes = updateEdf(f, QStringLiteral("SRC.EDF"), QStringLiteral("OTHER.EDF"),
                                        QStringLiteral("ORV-150"), {QMessageBox::Yes, QMessageBox::Ok});
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].contains(path(QStringLiteral("OTHER.mod")))) << boxes[1].toStdString();
    EXPECT_EQ(changedFiles(before, jobFilesIn(dir_.path(), {QStringLiteral("OTHER.")})), QStringList());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("OTHER.mod"))).isDir());
}

// A job another orvik holds: Update EDF onto it says so, with the message
// Save As gives, before the model is asked for, and writes nothing.
TEST_F(UpdateEdfWindows, UpdateEdfOntoAJobAnotherOrvikHoldsWritesNothingAndSaysWhy)
{
    const std::string init101 = sampleBytes("ORV101.EDF"), init150 = sampleBytes("ORV150.EDF");
    if (init101.empty() || init150.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("SRC.EDF"), init101);
    writeJobWithSideFiles(QStringLiteral("TWO"), init150);
    ASSERT_TRUE(startOther(path(QStringLiteral("TWO.EDF"))));
    const auto before = heldJobData(dir_.path());
    const QString pid = QString::number(other_.processId());
    orvik::TMainForm &f = activeForm();

    const QStringList boxes = updateEdf(f, QStringLiteral("SRC.EDF"), QStringLiteral("TWO.EDF"), QString(),
                                        {QMessageBox::Yes, QMessageBox::Ok});
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("The job \"") + path(QStringLiteral("TWO.EDF"))
                                    + QStringLiteral("\" is open in another orvik (process ") + pid))
        << boxes[1].toStdString();
    EXPECT_TRUE(boxes[1].endsWith(QStringLiteral("): it cannot be replaced."))) << boxes[1].toStdString();
    EXPECT_EQ(changedFiles(before, heldJobData(dir_.path())), QStringList());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("SRC.~oe"))));
    EXPECT_EQ(readFile(QStringLiteral("SRC.EDF")), init101);
    EXPECT_EQ(holder(), other_.processId());
}

// The job Update EDF replaces stays held by this orvik from the check until
// the output is written: while the model is chosen, its lock names this orvik
// and a second orvik started on the job does not take it. So also when the
// output is the open job, which closes first.
TEST_F(UpdateEdfWindows, UpdateEdfHoldsTheReplacedJobUntilTheOutputIsWritten)
{
    const std::string init101 = sampleBytes("ORV101.EDF"), init150 = sampleBytes("ORV150.EDF");
    if (init101.empty() || init150.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "the open job" : "a job of the folder");
        endOther();
        writeFile(QStringLiteral("SRC.EDF"), init101);
        writeJobWithSideFiles(QStringLiteral("TWO"), init150);
        orvik::TMainForm &f = activeForm();
        if (open) {
            FileDialogAnswer name(path(QStringLiteral("TWO.EDF")));
            BoxAnswers waiting({QMessageBox::Ok});   // its pending edits wait for the next save
            f.action(QStringLiteral("AFile_Open"))->trigger();
            ASSERT_TRUE(f.jobs()->JobOpen());
            EXPECT_TRUE(waiting.done());
        }
        bool lockFree = true, otherTookIt = true;
        qint64 heldBy = 0;
        const QStringList boxes = updateEdf(f, QStringLiteral("SRC.EDF"), QStringLiteral("TWO.EDF"), QStringLiteral("ORV-150"),
                                            open ? std::deque<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Ok}
                                                 : std::deque<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::Ok},
                                            [&] {
                                                QLockFile probe(path(QStringLiteral("TWO.lck")));
                                                lockFree = probe.tryLock(0);
                                                probe.unlock();
                                                heldBy = holder();
                                                otherTookIt = launchOther(path(QStringLiteral("TWO.EDF")))
                                                              && otherTakesTheJob(3000);
                                            });
        EXPECT_FALSE(lockFree);
        EXPECT_EQ(heldBy, QCoreApplication::applicationPid());
        EXPECT_FALSE(otherTookIt);
        // Over the open job, the edits waiting beside it are named before they go.
        ASSERT_EQ(boxes.size(), open ? 3 : 2) << boxes.join(QStringLiteral("\n---\n")).toStdString();
        if (open) {
            EXPECT_TRUE(boxes[1].endsWith(QStringLiteral(" The edits waiting in %1 for the next save go as well.\nReplace the "
                                                         "open job?")
                                              .arg(path(QStringLiteral("TWO.mod")))))
                << boxes[1].toStdString();
        }
        EXPECT_EQ(boxes.back(), QStringLiteral("Update EDF was completed."));
        EXPECT_EQ(trailerModel(readFile(QStringLiteral("TWO.EDF"))), 150);
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("TWO.mod"))));
        EXPECT_FALSE(f.jobs()->JobOpen());
    }
}

// A site file is no job: Update EDF onto one says so before the model is
// asked for and leaves it, and the source, as they were.
TEST_F(UpdateEdfWindows, UpdateEdfOntoASiteFileWritesNothingAndSaysWhy)
{
    const std::string init101 = sampleBytes("ORV101.EDF");
    if (init101.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string site = "[Site]\r\nSiteCount=0\r\n";
    writeFile(QStringLiteral("SRC.EDF"), init101);
    writeFile(QStringLiteral("SITE.sgp"), site);
    orvik::TMainForm &f = activeForm();

    const QStringList boxes = updateEdf(f, QStringLiteral("SRC.EDF"), QStringLiteral("SITE.sgp"), QString(),
                                        {QMessageBox::Yes, QMessageBox::Ok});
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1], QStringLiteral("A job cannot be saved as a site file."));
    EXPECT_EQ(readFile(QStringLiteral("SITE.sgp")), site);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("SRC.~oe"))));
    EXPECT_EQ(readFile(QStringLiteral("SRC.EDF")), init101);
}

} // namespace
} // namespace apptest
