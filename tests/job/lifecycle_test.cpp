#include "jobfixture.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/inifile.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMdiArea>
#include <QMenu>
#include <QTreeWidget>

using common::ui::DialogService;
using namespace jobtest;

namespace {
const ModelParams kClassic{{101, 405, 9001, 5001}, {}};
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
    modelAnswers_ = {150};
    EXPECT_EQ(jobs_->OpenJob(edf), 0);
    EXPECT_EQ(modelQuestions_, 1);
    EXPECT_EQ(orvik::jobState().ModelCode, 150);
    EXPECT_TRUE(orvik::jobState().JobOpen);

    // Cancelling the question leaves no job and shows nothing.
    jobs_->AFile_CloseExecute();
    DialogService::clearScript();
    EXPECT_EQ(jobs_->OpenJob(edf), 904);
    EXPECT_FALSE(orvik::jobState().JobOpen);
    EXPECT_EQ(orvik::jobState().ModelCode, 0);
    EXPECT_EQ(errorBoxes(), 0);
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

TEST_F(JobFixture, SiteFilesAreRefusedOnEveryRoute)
{
    QString sgp = writeEdf(QStringLiteral("site.sgp"), {"[Site1]"}, -1);
    EXPECT_NE(jobs_->OpenJob(sgp), 0);
    EXPECT_FALSE(orvik::jobState().JobOpen);
    ASSERT_EQ(DialogService::requests().size(), 1u);
    EXPECT_EQ(DialogService::requests()[0].icon, QMessageBox::Information);
    // The command line takes the same route.
    DialogService::clearScript();
    jobs_->StartUpOpen({sgp});
    EXPECT_EQ(DialogService::requests().size(), 1u);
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

TEST_F(JobFixture, TempFilesStayWhileAnotherInstanceHoldsTheLock)
{
    QLockFile other(path(QStringLiteral("orvik.lck")));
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
