#include "jobfixture.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/job/commcommands.h"
#include "app/job/editorbase.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"
#include "tests/common/otheruser.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMdiArea>
#include <QMenu>
#include <QTreeWidget>

#include <deque>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string_view>

using common::ui::DialogService;
using namespace jobtest;

namespace {
const ModelParams kClassic{{101, 405, 9001, 5001}, {}};

// Everyone may look into the folder (an ordinary user meets the file modes there).
// writable: everyone may write there, else nobody.
void openFolder(const QString& dir, bool writable)
{
    QFile::Permissions p = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                           QFile::ReadOther | QFile::ExeOther;
    if (writable)
        p |= QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    ASSERT_TRUE(QFile::setPermissions(dir, p));
}
}

TEST_F(JobFixture, OpenSetsStateMenuAndForcesFtpOffBelow200)
{
    QString pnt = path(QStringLiteral("job.pnt"));
    common::IniWriteString("Ports", "FTP", "1", pnt);
    common::IniWriteString("Ports", "PCServer", "1", pnt);
    QString edf = openJob(150, kClassic);
    const orvik::JobState& st = orvik::jobState();
    EXPECT_TRUE(st.JobOpen);
    EXPECT_EQ(st.ModelCode, 150);
    EXPECT_EQ(QFile::decodeName(st.ParaPath.c_str()), paraFiles_[150]);
    EXPECT_TRUE(editMenu_->isEnabled());
    ASSERT_EQ(tree_->topLevelItemCount(), 1);
    EXPECT_EQ(tree_->topLevelItem(0)->text(0), QStringLiteral("job.edf"));
    // FTP and the PC server serve the large-register series only.
    EXPECT_EQ(common::IniRead("Ports", "FTP", "", pnt), "0");
    EXPECT_EQ(common::IniRead("Ports", "PCServer", "", pnt), "0");
    EXPECT_EQ(errorBoxes(), 0);
}

TEST_F(JobFixture, LargeRegisterJobKeepsFtpSettings)
{
    QString pnt = path(QStringLiteral("job.pnt"));
    common::IniWriteString("Ports", "FTP", "1", pnt);
    common::IniWriteString("Ports", "PCServer", "1", pnt);
    openJob(250, {{101, 9010}, {}});
    EXPECT_EQ(common::IniRead("Ports", "FTP", "", pnt), "1");
    EXPECT_EQ(common::IniRead("Ports", "PCServer", "", pnt), "1");
}

TEST_F(JobFixture, MissingTrailerAsksForTheModel)
{
    addModel(150, kClassic);
    QString edf = writeEdf(QStringLiteral("notrailer.edf"), {"0101:1/00"}, -1);
    const std::string bytes = readFile(edf);
    // The user is told why first, and opens it with a model.
    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::Yes);
    modelAnswers_ = {150};
    EXPECT_EQ(jobs_->OpenJob(edf), 0);
    ASSERT_EQ(DialogService::requests().size(), 1u);
    EXPECT_EQ(DialogService::requests().front().icon, QMessageBox::Question);
    EXPECT_TRUE(DialogService::requests().front().text.contains(edf));
    EXPECT_EQ(modelQuestions_, 1);
    EXPECT_EQ(orvik::jobState().ModelCode, 150);
    EXPECT_TRUE(orvik::jobState().JobOpen);
    EXPECT_EQ(readFile(edf), bytes);   // written by the first save, not by the open

    // Cancelling either question leaves no job and shows nothing more.
    for (const bool atTheModel : {false, true}) {
        jobs_->AFile_CloseExecute();
        DialogService::clearScript();
        modelQuestions_ = 0;
        modelAnswers_ = {0};
        if (atTheModel)
            DialogService::queueButton(QMessageBox::Yes);
        EXPECT_EQ(jobs_->OpenJob(edf), 904);
        EXPECT_EQ(modelQuestions_, atTheModel ? 1 : 0);
        EXPECT_FALSE(orvik::jobState().JobOpen);
        EXPECT_EQ(orvik::jobState().ModelCode, 0);
        EXPECT_EQ(errorBoxes(), 0);
        EXPECT_EQ(readFile(edf), bytes);
    }
}

TEST_F(JobFixture, BadJobShowsTheErrorAndLeavesNoJobOpen)
{
    openJob(150, kClassic, QStringLiteral("good.edf"));
    struct Case { const char* name; int expect; };
    // A missing EDF (model 0 has no parameter file) and a model whose parameter file is missing.
    QString missing = path(QStringLiteral("missing.edf"));
    QString orphan = writeEdf(QStringLiteral("orphan.edf"), {"0101:1/00"}, 177);
    for (const QString& file : {missing, orphan}) {
        ASSERT_EQ(jobs_->OpenJob(path(QStringLiteral("good.edf"))), 0);
        DialogService::clearScript();
        EXPECT_EQ(jobs_->OpenJob(file), 101) << file.toStdString();
        ASSERT_EQ(DialogService::requests().size(), 1u);
        EXPECT_EQ(DialogService::requests()[0].text.toStdString(), common::ErrorCodeText(101));
        const orvik::JobState& st = orvik::jobState();
        EXPECT_FALSE(st.JobOpen);
        EXPECT_TRUE(st.EdfList.empty());
        EXPECT_EQ(st.PntPath, st.ProgramIni);
        EXPECT_EQ(tree_->topLevelItemCount(), 0);
        EXPECT_FALSE(tree_->isEnabled());
        EXPECT_FALSE(editMenu_->isEnabled());
    }
    // A job file that cannot be read as one.
    QDir(dir_.path()).mkpath(QStringLiteral("folder.edf"));
    DialogService::clearScript();
    EXPECT_NE(jobs_->OpenJob(path(QStringLiteral("folder.edf"))), 0);
    EXPECT_FALSE(orvik::jobState().JobOpen);
    EXPECT_EQ(errorBoxes(), 1);
    // A parameter file without the decimal parameter does not open either.
    addModel(151, {{101}, {{1150, ""}}});
    QFile f(paraFiles_[151]);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#0101,0,0,20,50,N16_0:\r\n");
    f.close();
    QString nodec = writeEdf(QStringLiteral("nodec.edf"), {"0101:1/00"}, 151);
    EXPECT_EQ(jobs_->OpenJob(nodec), 101);
    EXPECT_FALSE(orvik::jobState().JobOpen);
}

TEST_F(JobFixture, ASiteFileWithoutAChosenNetworkOpensNothingAndIsNeverSavedOver)
{
    // A file that holds no network says so, and opens nothing.
    QString sgp = writeEdf(QStringLiteral("site.sgp"), {"[Site1]"}, -1);
    const QString noNetwork = QStringLiteral("\"%1\" holds no PoS network.").arg(QDir::toNativeSeparators(sgp));
    EXPECT_EQ(jobs_->OpenJob(sgp), 902);
    EXPECT_FALSE(orvik::jobState().JobOpen);
    EXPECT_FALSE(orvik::jobState().MultiSiteJob);
    ASSERT_EQ(DialogService::requests().size(), 1u);
    EXPECT_EQ(DialogService::requests()[0].text, noNetwork);
    // The command line takes the same route.
    DialogService::clearScript();
    jobs_->StartUpOpen({sgp});
    ASSERT_EQ(DialogService::requests().size(), 1u);
    EXPECT_EQ(DialogService::requests()[0].text, noNetwork);
    EXPECT_FALSE(orvik::jobState().JobOpen);
    // Save As onto a site file name copies nothing and keeps the job open.
    QString edf = openJob(150, kClassic);
    DialogService::clearScript();
    EXPECT_NE(jobs_->SaveJobAs(path(QStringLiteral("copy.sgp"))), 0);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("copy.sgp"))));
    EXPECT_TRUE(orvik::jobState().JobOpen);
    EXPECT_EQ(DialogService::requests().size(), 1u);
}

TEST_F(JobFixture, FileNewCopiesInitialDataAndOpens)
{
    addModel(150, kClassic);
    QString init = writeEdf(QStringLiteral("init150.edf"), {"0101:1/00", "0405:1/HELLO"}, 150);
    initFiles_[150] = init;
    modelAnswers_ = {150};
    QDir(dir_.path()).mkpath(QStringLiteral("jobs"));
    DialogService::queueFileName(path(QStringLiteral("jobs/new")));
    bool column = false;
    QObject::connect(jobs_.get(), &job::JobController::columnOptionEnabled, [&](bool on) { column = on; });
    jobs_->AFile_NewExecute();
    QString made = path(QStringLiteral("jobs/new.edf"));
    EXPECT_TRUE(orvik::jobState().JobOpen);
    EXPECT_EQ(QFile::decodeName(orvik::jobState().EdfPath.c_str()), made);
    EXPECT_NE(readFile(made).find("0405:1/HELLO"), std::string::npos);
    EXPECT_TRUE(column);
}

TEST_F(JobFixture, FileNewFailures)
{
    // Model 201 is refused with a message; a cancelled choice does nothing.
    modelAnswers_ = {201};
    jobs_->AFile_NewExecute();
    ASSERT_EQ(DialogService::requests().size(), 1u);
    EXPECT_EQ(DialogService::requests()[0].icon, QMessageBox::Critical);
    modelAnswers_ = {0};
    jobs_->AFile_NewExecute();
    EXPECT_EQ(DialogService::requests().size(), 1u);

    // A model without initial data: the open fails, the error shows, no EDF stays.
    addModel(150, kClassic);
    modelAnswers_ = {150};
    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("empty.edf")));
    jobs_->AFile_NewExecute();
    EXPECT_FALSE(orvik::jobState().JobOpen);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("empty.edf"))));
    EXPECT_EQ(errorBoxes(), 1);

    // Over an existing job the same model has nothing to put in its place:
    // the job stays as it was and is not opened as if it were new.
    writeEdf(QStringLiteral("kept.edf"), {"0101:1/00", "0405:1/MINE"}, 150);
    const std::string kept = readFile(path(QStringLiteral("kept.edf")));
    modelAnswers_ = {150};
    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("kept.edf")));
    jobs_->AFile_NewExecute();
    EXPECT_FALSE(orvik::jobState().JobOpen);
    EXPECT_EQ(readFile(path(QStringLiteral("kept.edf"))), kept);
    EXPECT_EQ(errorBoxes(), 1);
}

TEST_F(JobFixture, CommandLineJoinsArgumentsAndCleansTempFiles)
{
    addModel(150, kClassic);
    writeEdf(QStringLiteral("a.edf"), {"0101:1/00"}, 150);
    for (const char* t : {"~zelm1.tmp", "~zelm12.tmp", "keep.tmp"}) {
        QFile f(path(QString::fromLatin1(t)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    jobs_->StartUpOpen({path(QStringLiteral("a")), QStringLiteral(".edf"), QString(), QStringLiteral("x")});
    EXPECT_TRUE(orvik::jobState().JobOpen);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("~zelm1.tmp"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("~zelm12.tmp"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("keep.tmp"))));
}

TEST_F(JobFixture, RelativeJobNamesAreReadAgainstTheStartFolder)
{
    addModel(150, kClassic);
    // The same name in the program folder and in the folder the program was started from.
    QDir(dir_.path()).mkpath(QStringLiteral("work/sub"));
    writeEdf(QStringLiteral("a.edf"), {"0101:1/PROGRAM"}, 150);
    writeEdf(QStringLiteral("work/a.edf"), {"0101:1/WORK"}, 150);
    writeEdf(QStringLiteral("work/sub/b.edf"), {"0101:1/SUB"}, 150);
    struct Case {
        QStringList args;
        QString start;
        QString opened;
    };
    const QString work = path(QStringLiteral("work"));
    for (const Case& c : {Case{{QStringLiteral("a.edf")}, work, path(QStringLiteral("work/a.edf"))},
                          Case{{QStringLiteral("./sub/../a"), QStringLiteral(".edf")}, work, path(QStringLiteral("work/a.edf"))},
                          Case{{QStringLiteral("sub/b.edf")}, work, path(QStringLiteral("work/sub/b.edf"))},
                          Case{{path(QStringLiteral("a.edf"))}, work, path(QStringLiteral("a.edf"))},
                          Case{{QStringLiteral("a.edf")}, QString(), path(QStringLiteral("a.edf"))}}) {
        jobs_->StartUpOpen(c.args, c.start);
        ASSERT_TRUE(orvik::jobState().JobOpen) << c.args.join(QString()).toStdString();
        // Every part of the job sees the one absolute spelling.
        EXPECT_EQ(QFile::decodeName(orvik::jobState().EdfPath.c_str()), c.opened);
        EXPECT_EQ(QFile::decodeName(orvik::jobState().EdfIniPath.c_str()),
                  c.opened.left(c.opened.size() - 4) + QStringLiteral(".ini"));
        ASSERT_FALSE(jobs_->Entries().isEmpty());
        EXPECT_EQ(jobs_->Entries().front()->EdfName, c.opened);
        jobs_->AFile_CloseExecute();
    }
    // A name that is not there, relative to the start folder, opens nothing.
    jobs_->StartUpOpen({QStringLiteral("sub/a.edf")}, work);
    EXPECT_FALSE(orvik::jobState().JobOpen);
    EXPECT_EQ(errorBoxes(), 0);
}

TEST_F(JobFixture, AFailedOrCancelledOpenLeavesNoFileBesideTheJob)
{
    // A kanji model, so that a successful open would also keep the program's kanji map.
    QFile dat(path(QStringLiteral("kanji.dat")));
    ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
    dat.write("\x88\x9f\x88\xa0");
    dat.close();
    addModel(150, {{101}, {{1001, "1"}, {1240, "136,159,64,252,2"}}});
    QDir(dir_.path()).mkpath(QStringLiteral("jobs"));
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int model;           // trailer; -1: none, the model is asked
        std::deque<int> answers;
    };
    for (const Case& c : {Case{"cancelled", {"0101:1/00"}, -1, {0}},
                          Case{"no parameter file", {"0101:1/00"}, 151, {}},
                          Case{"empty", {}, -1, {0}},
                          Case{"opens", {"0101:1/00"}, 150, {}}}) {
        SCOPED_TRACE(c.name);
        QDir(path(QStringLiteral("jobs"))).removeRecursively();
        QDir(dir_.path()).mkpath(QStringLiteral("jobs"));
        const QString edf = writeEdf(QStringLiteral("jobs/JOB.EDF"), c.lines, c.model);
        modelAnswers_ = c.answers;
        const int r = jobs_->OpenJob(edf);
        const QStringList files = QDir(path(QStringLiteral("jobs"))).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        if (std::string_view(c.name) == "opens") {
            EXPECT_EQ(r, 0);
            // Open, the job gets its settings file, its own kanji map and,
            // while it is open, its lock.
            EXPECT_EQ(files, (QStringList{"JOB.EDF", "JOB.kcm", "JOB.lck", "JOB.pnt"}));
            jobs_->AFile_CloseExecute();
        } else {
            EXPECT_NE(r, 0);
            EXPECT_FALSE(orvik::jobState().JobOpen);
            EXPECT_EQ(files, QStringList{"JOB.EDF"});
        }
    }
}

TEST_F(JobFixture, OpeningAJobRemovesTheTemporariesOfDeadRewrites)
{
    addModel(150, kClassic);
    const QString edf = writeEdf(QStringLiteral("job.edf"), {"0101:1/00"}, 150);
    const QStringList dead = {".job.edf.a1B2c3", ".job.sed.ZZZZZZ", ".job.~ed.q9q9q9", ".job.ini.x0x0x0",
                              ".job.pnt.AbCdEf", ".job.mod.123456"};
    const QStringList others = {".other.edf.a1B2c3", ".job.edf.short", ".job.edf.Held00"};
    for (const QString& name : dead + others) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("partial");
    }
    // A rewrite still running holds its temporary locked.
    const int held = ::open(QFile::encodeName(path(QStringLiteral(".job.edf.Held00"))).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_EQ(jobs_->OpenJob(edf), 0);
    ::close(held);
    for (const QString& name : dead)
        EXPECT_FALSE(QFile::exists(path(name))) << name.toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(QFile::exists(path(name))) << name.toStdString();
}

TEST_F(JobFixture, TempFilesStayWhileAnotherInstanceHoldsTheLock)
{
    QLockFile other(path(QStringLiteral("orvik-instance.lock")));
    ASSERT_TRUE(other.tryLock(0));
    QFile f(path(QStringLiteral("~zelm3.tmp")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    jobs_->StartUpOpen({});
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("~zelm3.tmp"))));
}

TEST_F(JobFixture, CloseReturnsToTheNoJobState)
{
    openJob(150, kClassic);
    bool closed = false;
    QObject::connect(jobs_.get(), &job::JobController::jobClosed, [&] { closed = true; });
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_Flag")));
    EXPECT_EQ(windowCount(), 1);
    jobs_->AFile_CloseExecute();
    EXPECT_TRUE(closed);
    EXPECT_EQ(windowCount(), 0);
    const orvik::JobState& st = orvik::jobState();
    EXPECT_FALSE(st.JobOpen);
    EXPECT_EQ(st.ModelCode, 0);
    EXPECT_EQ(st.PntPath, st.ProgramIni);
    EXPECT_FALSE(editingEnabled_);
    EXPECT_EQ(tree_->topLevelItemCount(), 0);
    // Nothing acts without a job.
    jobs_->File_Save();
    jobs_->FontChange();
    jobs_->Move_Next();
    jobs_->AToolBar_DoubleCharExecute();
    EXPECT_EQ(jobs_->File_Close(), 0);
}

TEST_F(JobFixture, OpeningAnotherJobClosesTheFirst)
{
    QString first = openJob(150, kClassic, QStringLiteral("first.edf"));
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_Flag")));
    QString second = openJob(150, kClassic, QStringLiteral("second.edf"));
    EXPECT_EQ(tree_->topLevelItem(0)->text(0), QStringLiteral("second.edf"));
    // The first job's window went into its .ini and is not open now.
    EXPECT_EQ(common::IniRead("MDI Children", "Item0", "", path(QStringLiteral("first.ini"))), "TEditSysFlag");
    EXPECT_EQ(windowCount(), 0);
}

TEST_F(JobFixture, TablePlanFilledOnOpen)
{
    openJob(150, {{101, 612}, {}});
    std::string edf = readFile(path(QStringLiteral("job.edf")));
    EXPECT_NE(edf.find("0612:616/"), std::string::npos);
}

namespace {
struct Stamp {
    std::string bytes;
    ino_t inode = 0;
    struct timespec mtime {};
    bool operator==(const Stamp& o) const
    {
        return bytes == o.bytes && inode == o.inode && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};
Stamp stampOf(const QString& file)
{
    Stamp s;
    common::ReadFileBytes(file, s.bytes);
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) == 0) {
        s.inode = st.st_ino;
        s.mtime = st.st_mtim;
    }
    return s;
}
}  // namespace

TEST_F(JobFixture, OpeningAnUnchangedJobLeavesItsFileAlone)
{
    // With and without a table plan; the first open of the plan job fills it once.
    for (const ModelParams& mp : {kClassic, ModelParams{{101, 612}, {}}}) {
        const QString edf = openJob(150, mp);
        jobs_->AFile_CloseExecute();
        const Stamp before = stampOf(edf);
        ASSERT_EQ(jobs_->OpenJob(edf), 0);
        jobs_->AFile_CloseExecute();
        ASSERT_EQ(jobs_->OpenJob(edf), 0);
        EXPECT_TRUE(stampOf(edf) == before) << "codes " << mp.codes.size();
        jobs_->AFile_CloseExecute();
    }
}

TEST_F(JobFixture, AJobFileMarkedReadOnlyOpensReadOnlyAndItsSaveWritesNothing)
{
    const QString edf = openJob(150, {{101, 612}, {}});   // filled once while writable
    jobs_->AFile_CloseExecute();
    const QString mod = path(QStringLiteral("job.mod"));
    const QString sed = path(QStringLiteral("job.sed"));
    {
        QFile f(mod);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0101:1/EDITED\r\n");
    }
    {
        QFile f(sed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0101:1/SENT\r\n");
    }
    // The owner's write bit decides, also for root.
    ASSERT_EQ(::chmod(QFile::encodeName(edf).constData(), 0444), 0);
    const Stamp edfBefore = stampOf(edf), modBefore = stampOf(mod), sedBefore = stampOf(sed);

    ASSERT_EQ(jobs_->OpenJob(edf), 0);
    EXPECT_EQ(errorBoxes(), 0);
    EXPECT_TRUE(jobs_->JobReadOnly());
    EXPECT_TRUE(DialogService::requests().back().text.contains(edf + QStringLiteral(" is read-only")))
        << DialogService::requests().back().text.toStdString();
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_Flag")));
    ASSERT_EQ(jobs_->EditorWindows().size(), 1);
    QAbstractItemView* grid = jobs_->EditorWindows().front()->DataGrid();
    ASSERT_TRUE(grid && grid->model());
    EXPECT_GE(grid->model()->rowCount(), 1);   // its data shows

    EXPECT_FALSE(jobs_->File_Save());
    EXPECT_TRUE(DialogService::requests().back().text.startsWith(QStringLiteral("The job is open read-only")))
        << DialogService::requests().back().text.toStdString();
    EXPECT_TRUE(stampOf(edf) == edfBefore);
    EXPECT_TRUE(stampOf(mod) == modBefore);   // the pending edits are kept
    EXPECT_TRUE(stampOf(sed) == sedBefore);
    ::chmod(QFile::encodeName(edf).constData(), 0644);
}

TEST_F(JobFixture, TaxCaptionsFollowParameter1216)
{
    openJob(150, {{5202, 418}, {{1216, "1"}}});
    EXPECT_EQ(entry(QStringLiteral("AEdit_Tax_Gst"))->text(), QStringLiteral("Canada Thresholds"));
    EXPECT_EQ(entry(QStringLiteral("AEdit_GSTmerchant"))->text(), QStringLiteral("Merchant Message"));
    openJob(150, {{5202, 418}, {{1216, "0"}}}, QStringLiteral("other.edf"));
    EXPECT_EQ(entry(QStringLiteral("AEdit_Tax_Gst"))->text(), QStringLiteral("&GST Thresholds"));
    EXPECT_EQ(entry(QStringLiteral("AEdit_GSTmerchant"))->text(), QStringLiteral("&GST Merchant"));
}

TEST_F(JobFixture, KanjiModelKeepsTheProgramsKanjiMapAsTheJobs)
{
    QFile dat(path(QStringLiteral("kanji.dat")));
    ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
    dat.write("\x88\x9f\x88\xa0\x88\xa1\x88\xa2");
    dat.close();
    openJob(150, {{101}, {{1001, "1"}, {1240, "136,159,64,252,4"}, {1361, "2"}}});
    EXPECT_EQ(orvik::jobState().KanjiMode, 1);
    EXPECT_EQ(orvik::jobState().Option1361, 2);
    EXPECT_EQ(readFile(path(QStringLiteral("job.kcm"))), "\x88\x9f\x88\xa0\x88\xa1\x88\xa2");
    // A job's own map is never overwritten.
    jobs_->AFile_CloseExecute();
    QFile own(path(QStringLiteral("job.kcm")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("ABCDEFGH");
    own.close();
    ASSERT_EQ(jobs_->OpenJob(path(QStringLiteral("job.edf"))), 0);
    EXPECT_EQ(readFile(path(QStringLiteral("job.kcm"))), "ABCDEFGH");
}

TEST_F(JobFixture, UnreadableJobFileShowsItsErrorAndOpensNothing)
{
    openJob(150, kClassic, QStringLiteral("good.edf"));
    QString locked = writeEdf(QStringLiteral("locked.edf"), {"0101:1/00"}, 150);
    openFolder(dir_.path(), true);
    for (const char* name : {"good.ini", "good.pnt", "orvik.ini"})
        QFile::setPermissions(path(QString::fromLatin1(name)), QFile::Permissions(0x6666));
    ASSERT_TRUE(QFile::setPermissions(locked, {}));
    DialogService::clearScript();
    modelQuestions_ = 0;
    int r = -1;
    {
        testing_support::AsOtherUser other;
        if (!other.ok())
            GTEST_SKIP() << "no user other than root to open the job as";
        r = jobs_->OpenJob(locked);
    }
    EXPECT_EQ(r, 102);
    EXPECT_EQ(modelQuestions_, 0);
    ASSERT_EQ(errorBoxes(), 1);
    EXPECT_TRUE(DialogService::requests().back().text.contains(QStringLiteral("locked.edf")));
    const orvik::JobState& st = orvik::jobState();
    EXPECT_FALSE(st.JobOpen);
    EXPECT_TRUE(st.EdfList.empty());
    EXPECT_EQ(st.ModelCode, 0);
    EXPECT_EQ(tree_->topLevelItemCount(), 0);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("locked.pnt"))));
    // Readable again, it opens as any job.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(jobs_->OpenJob(locked), 0);
}

TEST_F(JobFixture, KanjiOptionsDoNotCarryOverToTheNextJob)
{
    openJob(150, {{101, 405}, {{1001, "1"}, {1240, "136,159,64,252,4"}, {1360, "1"}, {1361, "1"}}},
            QStringLiteral("kanji.edf"));
    ASSERT_EQ(orvik::jobState().KanjiMode, 1);
    EXPECT_EQ(orvik::jobState().Option1360, 1);
    EXPECT_EQ(orvik::jobState().Option1361, 1);
    QString classic = writeEdf(QStringLiteral("classic.edf"), {"0101:1/00", "0405:1/ONE", "0405:2/TWO"}, 151);
    addModel(151, {{101, 405}, {}});
    ASSERT_EQ(jobs_->OpenJob(classic), 0);
    EXPECT_EQ(orvik::jobState().KanjiMode, 0);
    EXPECT_EQ(orvik::jobState().Option1360, 0);
    EXPECT_EQ(orvik::jobState().Option1361, 0);
}

// A save that fails (the send file cannot be written: it is a folder) shows
// its error; Save As then puts the job as read, with its pending edit, under
// the new name, which becomes the open job; the source stays as it was, and
// the edit, in the copy "instead", no longer waits beside it.
TEST_F(JobFixture, SaveAsTakesTheEditsToTheCopyWhenTheSaveFails)
{
    QString edf = openJob(150, kClassic);
    const std::string before = readFile(edf);
    QFile mod(path(QStringLiteral("job.mod")));
    ASSERT_TRUE(mod.open(QIODevice::WriteOnly));
    mod.write("0405:1/PENDING\r\n");
    mod.close();
    QDir(dir_.path()).mkpath(QStringLiteral("job.sed"));
    DialogService::clearScript();
    EXPECT_EQ(jobs_->SaveJobAs(path(QStringLiteral("copy.edf"))), 0);
    ASSERT_EQ(errorBoxes(), 1);
    // The code's text, which file stopped the save and why, and where the edits go.
    EXPECT_EQ(DialogService::requests().front().text,
              QString::fromStdString(common::ErrorCodeText(102)) + QLatin1Char('\n') + path(QStringLiteral("job.sed"))
                  + QStringLiteral(" is a folder\nSave As puts the changes into \"") + path(QStringLiteral("copy.edf"))
                  + QStringLiteral("\" instead."));
    EXPECT_EQ(readFile(edf), before);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("job.mod"))));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("job.sed"))).isDir());
    const std::string copy = readFile(path(QStringLiteral("copy.edf")));
    EXPECT_NE(copy.find("0405:1/PENDING"), std::string::npos);
    EXPECT_EQ(copy.find("0405:1/405"), std::string::npos);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("copy.mod"))));
    EXPECT_TRUE(orvik::jobState().JobOpen);
    EXPECT_EQ(QFile::decodeName(orvik::jobState().EdfPath.c_str()), path(QStringLiteral("copy.edf")));
}

// A job open read-only (another orvik holds it) with edits pending beside it:
// they are that orvik's, which its own save puts into the job (they may be
// waiting on its question about a change on disk). Save As names them and
// leaves them out of the copy and its send file; the job's own files stay.
TEST_F(JobFixture, SaveAsOfAJobOpenReadOnlyNamesTheHoldersPendingEditsAndLeavesThemOut)
{
    const QString edf = openJob(150, kClassic);
    jobs_->AFile_CloseExecute();
    const std::string before = readFile(edf);
    QFile mod(path(QStringLiteral("job.mod")));
    ASSERT_TRUE(mod.open(QIODevice::WriteOnly));
    mod.write("0405:1/PENDING\r\n");
    mod.close();
    QLockFile other(path(QStringLiteral("job.lck")));
    ASSERT_TRUE(other.tryLock(0));
    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::Yes);
    ASSERT_EQ(jobs_->OpenJob(edf), 0);
    ASSERT_TRUE(jobs_->JobReadOnly());
    EXPECT_EQ(jobs_->SaveJobAs(path(QStringLiteral("copy.edf"))), 0);
    EXPECT_EQ(errorBoxes(), 0);
    const std::vector<DialogService::Request>& said = DialogService::requests();
    EXPECT_TRUE(std::any_of(said.begin(), said.end(), [this](const DialogService::Request& r) {
        return r.text == QStringLiteral("The edits waiting in %1 are not in the copy: they are those of the orvik that "
                                        "holds the job, and only its File > Save puts them into the job.")
                             .arg(path(QStringLiteral("job.mod")));
    }));
    EXPECT_EQ(readFile(path(QStringLiteral("copy.edf"))).find("0405:1/PENDING"), std::string::npos);
    EXPECT_NE(readFile(path(QStringLiteral("copy.edf"))).find("0405:1/"), std::string::npos);
    EXPECT_EQ(readFile(path(QStringLiteral("copy.sed"))).find("0405:1/PENDING"), std::string::npos);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("copy.mod"))));
    EXPECT_EQ(readFile(edf), before);
    EXPECT_EQ(readFile(path(QStringLiteral("job.mod"))), "0405:1/PENDING\r\n");
    EXPECT_FALSE(jobs_->JobReadOnly());
}

TEST_F(JobFixture, SaveAsKeepsTheJobOpenWhenTheCopyFails)
{
    // The target is an older job that cannot be replaced (read-only), or the
    // copy of the job's settings file fails: the file's error shows, the
    // current job stays open and the older job is not opened in its place.
    struct Case {
        const char* name;
        const char* readOnly;  // the file of the target that refuses the copy
    } cases[] = {{"the job file", "older.edf"}, {"the settings file", "older.pnt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString older = writeEdf(QStringLiteral("older.edf"), {"0101:1/00", "0405:1/OLDER"}, 150);
        QFile pnt(path(QStringLiteral("older.pnt")));
        ASSERT_TRUE(pnt.open(QIODevice::WriteOnly));
        pnt.write("[Font]\r\nSize=9\r\n");
        pnt.close();
        const QString edf = openJob(150, kClassic);
        const QString locked = path(QString::fromLatin1(c.readOnly));
        const std::string lockedBefore = readFile(locked);
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        DialogService::clearScript();
        EXPECT_EQ(jobs_->SaveJobAs(older), 102);
        ASSERT_EQ(errorBoxes(), 1);
        EXPECT_TRUE(DialogService::requests().back().text.contains(locked)) << DialogService::requests().back().text.toStdString();
        EXPECT_TRUE(orvik::jobState().JobOpen);
        EXPECT_EQ(QFile::decodeName(orvik::jobState().EdfPath.c_str()), edf);
        EXPECT_EQ(QFile::decodeName(orvik::jobState().EdfIniPath.c_str()), path(QStringLiteral("job.ini")));
        EXPECT_EQ(readFile(locked), lockedBefore);
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        jobs_->File_Close();
    }
}

TEST_F(JobFixture, SaveWarnsOfPendingLinesThatWereLeftOut)
{
    QString edf = openJob(150, kClassic);
    QFile mod(path(QStringLiteral("job.mod")));
    ASSERT_TRUE(mod.open(QIODevice::WriteOnly));
    mod.write("0405:1/PENDING\r\n\x01\x02\x7f\xff\r\n0405:2/AB\x1b" "CD\r\n");
    mod.close();
    DialogService::clearScript();
    EXPECT_TRUE(jobs_->File_Save());
    ASSERT_EQ(DialogService::requests().size(), 1u);
    const DialogService::Request& box = DialogService::requests().front();
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(box.text, QStringLiteral("Pending lines that were no record lines were left out of the job and the "
                                       "send file: 2"));
    EXPECT_NE(readFile(edf).find("0405:1/PENDING"), std::string::npos);
    EXPECT_EQ(readFile(path(QStringLiteral("job.sed"))), "0405:1/PENDING\r\n");
    // A save with only record lines pending says nothing.
    ASSERT_TRUE(mod.open(QIODevice::WriteOnly));
    mod.write("0405:2/NEXT\r\n");
    mod.close();
    DialogService::clearScript();
    EXPECT_TRUE(jobs_->File_Save());
    EXPECT_TRUE(DialogService::requests().empty());
}

TEST_F(JobFixture, SaveRunsTheProgressBarOverTheMerge)
{
    std::vector<std::string> lines{"0101:1/00"};
    for (int i = 1; i <= 2500; ++i)
        lines.push_back("0405:" + std::to_string(i) + "/NAME");
    addModel(150, kClassic);
    QString edf = writeEdf(QStringLiteral("big.edf"), lines, 150);
    ASSERT_EQ(jobs_->OpenJob(edf), 0);
    QFile mod(path(QStringLiteral("big.mod")));
    ASSERT_TRUE(mod.open(QIODevice::WriteOnly));
    mod.write("0405:1/PENDING\r\n");
    mod.close();
    progress_.clear();
    jobs_->File_Save();
    EXPECT_NE(readFile(edf).find("0405:1/PENDING"), std::string::npos);
    // One range over the whole save, moving forward through the merge's share.
    ASSERT_GE(progress_.size(), 3u);
    for (std::size_t i = 0; i + 1 < progress_.size(); ++i) {
        EXPECT_EQ(progress_[i].second, progress_.front().second);
        EXPECT_GT(progress_[i].first, i > 0 ? progress_[i - 1].first : 0);
        EXPECT_LT(progress_[i].first, progress_[i].second);
    }
    EXPECT_EQ(progress_.back(), std::make_pair(0, 0));
}

TEST_F(JobFixture, TheTablePlanOfAJobTheUserCannotWriteIsLeftAsItIs)
{
    addModel(150, {{101, 612}, {}});
    QDir(dir_.path()).mkpath(QStringLiteral("shut"));
    QString edf = path(QStringLiteral("shut/plan.edf"));
    {
        QFile f(edf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0101:1/00\r\n0612:1/T1\tS1\tG1\r\n\x1a" "0150");
    }
    QFile pnt(path(QStringLiteral("shut/plan.pnt")));
    ASSERT_TRUE(pnt.open(QIODevice::WriteOnly));
    pnt.close();
    openFolder(dir_.path(), true);
    // The folder takes the job's lock and pending edits, the job file is one
    // the user may not write: the job opens read-only, its file unfilled.
    openFolder(path(QStringLiteral("shut")), true);
    ASSERT_EQ(::chmod(QFile::encodeName(edf).constData(), 0444), 0);
    const std::string before = readFile(edf);
    int r = -1;
    {
        testing_support::AsOtherUser other;
        if (!other.ok())
            GTEST_SKIP() << "no user other than root to open the job as";
        r = jobs_->OpenJob(edf);
    }
    openFolder(path(QStringLiteral("shut")), true);
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(orvik::jobState().JobOpen);
    EXPECT_TRUE(jobs_->JobReadOnly());
    EXPECT_EQ(errorBoxes(), 0);
    EXPECT_EQ(readFile(edf), before);
}

// The Send ECR Preset Data dialogs start in the folder they remember, else in the job's.
// A job sent from its own folder and then saved under a new name in another folder: they
// start in the copy's folder, not beside the old job of the same name.
TEST_F(JobFixture, AfterSaveAsIntoAnotherFolderTheSendDialogsStartInTheCopysFolder)
{
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("shop")));
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("other")));
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("elsewhere")));
    openJob(150, kClassic, QStringLiteral("shop/job.edf"));
    job::CommCalls calls = jobs_->commCalls();
    calls.putPreset = [](int, int, const QString&, const QString&, QWidget*) { return 0; };
    jobs_->setCommCalls(calls);
    job::CommCommands commands(jobs_.get(), win_);
    // The start folder of a send's file dialog, cancelled, or answered with file.
    const auto startOf = [&](void (job::CommCommands::*send)(), const QString& file = QString()) {
        DialogService::clearScript();
        if (!file.isEmpty())
            DialogService::queueFileName(path(file));
        (commands.*send)();
        const auto& r = DialogService::requests();
        return r.empty() ? QStringLiteral("(no dialog)") : QDir::cleanPath(r.front().text);
    };
    // Sent from the job's folder (All, a partial send); a customize send from another folder.
    startOf(&job::CommCommands::AComm_SendEDFAllExecute, QStringLiteral("shop/job.edf"));
    startOf(&job::CommCommands::AComm_SendEdfPLUExecute, QStringLiteral("shop/job.edf"));
    common::IniWriteString("OpenDialog", "Comm_SendEdfCustomize",
                           QFile::encodeName(path(QStringLiteral("elsewhere/"))).toStdString(),
                           QFile::decodeName(QByteArray::fromStdString(orvik::jobState().PntPath)));
    ASSERT_EQ(startOf(&job::CommCommands::AComm_SendEDFAllExecute), path(QStringLiteral("shop")));

    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("other/job.edf")));
    jobs_->AFile_SaveAsExecute();
    ASSERT_EQ(QFile::decodeName(QByteArray::fromStdString(orvik::jobState().EdfPath)), path(QStringLiteral("other/job.edf")));
    EXPECT_EQ(startOf(&job::CommCommands::AComm_SendEDFAllExecute), path(QStringLiteral("other")));
    EXPECT_EQ(startOf(&job::CommCommands::AComm_SendEdfPLUExecute), path(QStringLiteral("other")));
    // A folder chosen elsewhere stays remembered.
    EXPECT_EQ(startOf(&job::CommCommands::AComm_SendEdfCustomizeExecute), path(QStringLiteral("elsewhere")));
}
