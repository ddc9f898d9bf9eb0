// File > New onto the name of an existing job, through the real menu action,
// model choice, file dialog and message boxes, on copies of the bundled
// samples: the open job is closed first, its question answered, and the job
// replaced takes none of its pending edits, send list or previous version
// into the new one.
#include "editorwindows.h"

#include "comm/varrow.h"

namespace apptest {
namespace {

// The changed files but the open job's settings: closing it stores its window
// placement in its .ini before the question, and New the folder chosen in
// its .pnt, whatever the answer.
QStringList changedJobData(const std::map<QString, std::string> &before, const std::map<QString, std::string> &after,
                           const QString &openJob)
{
    QStringList out = changedFiles(before, after);
    out.removeAll(openJob + QStringLiteral(".ini"));
    out.removeAll(openJob + QStringLiteral(".pnt"));
    return out;
}

const char *answerName(QMessageBox::StandardButton answer)
{
    return answer == QMessageBox::Cancel ? "Cancel" : answer == QMessageBox::No ? "No" : "Yes";
}

class NewJobWindows : public EditorWindows {
protected:
    // Ends the job left open by the case before and removes the files of
    // the names given.
    void freshFolder(const QStringList &prefixes)
    {
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        for (const auto &[name, bytes] : jobFilesIn(dir_.path(), prefixes))
            QFile::remove(path(name));
    }
    // File > New with the model (a part of its caption in the model choice)
    // and the file name typed into the save dialog; the boxes that come up
    // are answered in turn, their texts returned.
    QStringList fileNew(orvik::TMainForm &f, const QString &model, const QString &name,
                        std::deque<QMessageBox::StandardButton> answers)
    {
        ModelAnswer choice(model);
        FileDialogAnswer file(path(name));
        BoxAnswers boxes(std::move(answers));
        f.action(QStringLiteral("AFile_New"))->trigger();
        EXPECT_TRUE(choice.done());
        EXPECT_TRUE(file.done());
        EXPECT_TRUE(boxes.done());
        return boxes.texts;
    }
    // A saved job stays sendable: the library converts it (a name in the folder).
    void expectSendable(int model, const QString &edf)
    {
        for (const char *name : {"conv.snd", "conv.tmp", "convd.tmp"})
            writeFile(QLatin1String(name), {});
        EXPECT_EQ(ecr_Convert_Preset_SendData(model, spath(edf).c_str(), spath(QStringLiteral("conv.snd")).c_str(),
                                              spath(QStringLiteral("conv.tmp")).c_str(),
                                              spath(QFileInfo(edf).completeBaseName() + QStringLiteral(".pnt")).c_str(), 0),
                  VARROW_OK);
    }
    // File > Save with nothing edited writes nothing and asks nothing.
    void saveUnedited(orvik::TMainForm &f)
    {
        NoBoxes none;
        f.action(QStringLiteral("AFile_Save"))->trigger();
        EXPECT_EQ(none.texts, QStringList());
    }
};

// The file dialog in which a plain name is typed, with the folder it showed.
class PlainNameAnswer : public DialogAnswer {
public:
    explicit PlainNameAnswer(QString name) : name_(std::move(name)) {}
    QString shown;

private:
    void tick() override
    {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        auto *edit = dlg && dlg->isVisible() ? dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!edit)
            return;
        done_ = true;
        shown = dlg->directory().absolutePath();
        edit->setText(name_);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QString name_;
};

// A program folder the user may write (a copy of the built one) started for
// the first time: its data folder, Data, is made, and File > New proposes it,
// so that a job given a plain name lands there, not among the program's files;
// the settings keep it as the default directory.
TEST_F(NewJobWindows, AWritableProgramFolderMakesItsDataFolderAndNewProposesIt)
{
    if (sampleBytes("ORV101.EDF").empty())
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_FALSE(QFileInfo::exists(path(QStringLiteral("Data"))));
    orvik::TMainForm &f = startForm();
    ModelAnswer choice(QStringLiteral("ORV-100 Classic"));
    PlainNameAnswer name(QStringLiteral("FIRST"));
    NoBoxes none;
    f.action(QStringLiteral("AFile_New"))->trigger();
    ASSERT_TRUE(choice.done());
    ASSERT_TRUE(name.done());
    EXPECT_EQ(none.texts, QStringList());
    EXPECT_EQ(name.shown.toStdString(), QDir(path(QStringLiteral("Data"))).canonicalPath().toStdString());
    EXPECT_EQ(f.jobs()->EdfPath().toStdString(), path(QStringLiteral("Data/FIRST.edf")).toStdString());
    EXPECT_TRUE(readFile(QStringLiteral("Data/FIRST.edf")) == sampleBytes("ORV101.EDF"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("FIRST.edf"))));
    EXPECT_EQ(ini("Default Directory", "Path"), spath(QStringLiteral("Data/")));
}

// The open job's own name: Cancel at its question leaves every file of the
// job as it was and the job open with the edit; No and Yes close it, and only
// then is it replaced by the new model's initial data.
TEST_F(NewJobWindows, NewOntoTheOpenJobReplacesItOnlyOnceItIsClosed)
{
    const std::string init101 = sampleBytes("ORV101.EDF");
    if (init101.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    const QStringList job{QStringLiteral("SE.")};
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answerName(answer));
        freshFolder(job);
        controls::TEcrNameEdit *edit = openWithFirstClerkRenamed("ORV150.EDF", QStringLiteral("SE.EDF"),
                                                                 QStringLiteral("KEEPME"));
        ASSERT_NE(edit, nullptr);
        orvik::TMainForm *f = form_.get();
        job::EditorBase *clerk = f->jobs()->EditorWindows().front();
        const auto before = jobFilesIn(dir_.path(), job);

        const QStringList boxes = fileNew(*f, QStringLiteral("ORV-100 Classic"), QStringLiteral("SE.EDF"),
                                          {QMessageBox::Yes, answer});
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("SE.EDF"))) << boxes[0].toStdString();   // replace it?
        EXPECT_EQ(boxes[1], QStringLiteral("Save changes to \"SE.EDF\" ?"));

        if (answer == QMessageBox::Cancel) {
            EXPECT_EQ(changedJobData(before, jobFilesIn(dir_.path(), job), QStringLiteral("SE")), QStringList());
            EXPECT_TRUE(f->jobs()->JobOpen());
            EXPECT_EQ(f->jobs()->ModelCode(), 150);
            EXPECT_EQ(f->jobs()->EdfPath(), path(QStringLiteral("SE.EDF")));
            ASSERT_EQ(f->jobs()->EditorWindows().size(), 1);
            EXPECT_EQ(f->jobs()->EditorWindows().front(), clerk);
            EXPECT_EQ(edit->text(), QStringLiteral("KEEPME"));
            continue;
        }
        ASSERT_TRUE(f->jobs()->JobOpen());
        EXPECT_EQ(f->jobs()->ModelCode(), 101);
        EXPECT_EQ(f->jobs()->EdfPath(), path(QStringLiteral("SE.EDF")));
        EXPECT_EQ(readFile(QStringLiteral("SE.EDF")), init101);
        for (const char *side : {"SE.mod", "SE.sed", "SE.~ed"})
            EXPECT_FALSE(QFile::exists(path(QLatin1String(side)))) << side;
        saveUnedited(*f);
        EXPECT_EQ(readFile(QStringLiteral("SE.EDF")), init101);
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("SE.sed"))));
        expectSendable(101, QStringLiteral("SE.EDF"));
    }
}

// Another job with an edit pending, a send list and a previous version: the
// new job of another model holds its own initial data and nothing of them,
// also after a save; the open job's question decides only about the open job.
TEST_F(NewJobWindows, NewOntoAnotherJobTakesNoneOfItsPendingEditsSendListOrPreviousVersion)
{
    const std::string init101 = sampleBytes("ORV101.EDF"), init220 = sampleBytes("ORVK220.EDF");
    if (init101.empty() || init220.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    const QStringList jobs{QStringLiteral("S."), QStringLiteral("OTHER.")};
    std::string clerks;
    for (int n = 1; n <= 20; ++n)
        clerks += "7001:" + std::to_string(n) + "/NCLERK " + std::to_string(n) + "\r\n";
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answerName(answer));
        freshFolder(jobs);
        writeFile(QStringLiteral("OTHER.EDF"), init101);
        writeFile(QStringLiteral("OTHER.mod"), "7001:1/NFOREIGN\r\n");
        writeFile(QStringLiteral("OTHER.sed"), clerks);
        writeFile(QStringLiteral("OTHER.~ed"), "the job before its last save");
        writeFile(QStringLiteral("OTHER.ini"), "[Other]\r\nKept=1\r\n");
        controls::TEcrNameEdit *edit = openWithFirstClerkRenamed("ORV101.EDF", QStringLiteral("S.EDF"),
                                                                 QStringLiteral("ANNA"));
        ASSERT_NE(edit, nullptr);
        orvik::TMainForm *f = form_.get();
        const auto before = jobFilesIn(dir_.path(), jobs);

        const QStringList boxes = fileNew(*f, QStringLiteral("ORV-K220 Keyboard"), QStringLiteral("OTHER.EDF"),
                                          {QMessageBox::Yes, answer});
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[1], QStringLiteral("Save changes to \"S.EDF\" ?"));

        if (answer == QMessageBox::Cancel) {
            EXPECT_EQ(changedJobData(before, jobFilesIn(dir_.path(), jobs), QStringLiteral("S")), QStringList());
            EXPECT_TRUE(f->jobs()->JobOpen());
            EXPECT_EQ(f->jobs()->EdfPath(), path(QStringLiteral("S.EDF")));
            EXPECT_EQ(edit->text(), QStringLiteral("ANNA"));
            continue;
        }
        // The open job: saved on Yes, as it was on No.
        const auto now = jobFilesIn(dir_.path(), {QStringLiteral("S.")});
        ASSERT_TRUE(now.count(QStringLiteral("S.EDF")));
        const std::string &saved = now.at(QStringLiteral("S.EDF"));
        EXPECT_FALSE(now.count(QStringLiteral("S.mod")));
        if (answer == QMessageBox::Yes) {
            EXPECT_NE(saved.find("7001:1/NANNA"), std::string::npos);
            ASSERT_TRUE(now.count(QStringLiteral("S.sed")));
            EXPECT_NE(now.at(QStringLiteral("S.sed")).find("7001:1/NANNA"), std::string::npos);
        } else {
            EXPECT_EQ(saved, before.at(QStringLiteral("S.EDF")));
            EXPECT_FALSE(now.count(QStringLiteral("S.sed")));
        }
        // The new job: the 220's initial data, its own files only.
        ASSERT_TRUE(f->jobs()->JobOpen());
        EXPECT_EQ(f->jobs()->ModelCode(), 220);
        EXPECT_EQ(f->jobs()->EdfPath(), path(QStringLiteral("OTHER.EDF")));
        EXPECT_EQ(readFile(QStringLiteral("OTHER.EDF")), init220);
        for (const char *side : {"OTHER.mod", "OTHER.sed", "OTHER.~ed"})
            EXPECT_FALSE(QFile::exists(path(QLatin1String(side)))) << side;
        EXPECT_NE(readFile(QStringLiteral("OTHER.ini")).find("Kept=1"), std::string::npos);
        saveUnedited(*f);
        EXPECT_EQ(readFile(QStringLiteral("OTHER.EDF")), init220);
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("OTHER.sed"))));
        expectSendable(220, QStringLiteral("OTHER.EDF"));
    }
}

// A pending-edit file of the job to replace that cannot be removed (a folder
// stands in its place): New names it and stops; the job is as it was.
TEST_F(NewJobWindows, NewStopsWithTheFileNamedWhenTheReplacedJobsPendingEditsCannotGo)
{
    const std::string init101 = sampleBytes("ORV101.EDF");
    if (init101.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("OTHER.EDF"), init101);
    writeFile(QStringLiteral("OTHER.sed"), "7001:1/NCLERK 1\r\n");
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("OTHER.mod/inside")));
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("S.EDF"));
    ASSERT_NE(f, nullptr);
    const auto before = jobFilesIn(dir_.path(), {QStringLiteral("OTHER.")});

    const QStringList boxes = fileNew(*f, QStringLiteral("ORV-K220 Keyboard"), QStringLiteral("OTHER.EDF"),
                                      {QMessageBox::Yes, QMessageBox::Ok});
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].contains(path(QStringLiteral("OTHER.mod")))) << boxes[1].toStdString();
    EXPECT_EQ(changedFiles(before, jobFilesIn(dir_.path(), {QStringLiteral("OTHER.")})), QStringList());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("OTHER.mod"))).isDir());
    EXPECT_FALSE(f->jobs()->JobOpen());
}

} // namespace
} // namespace apptest
