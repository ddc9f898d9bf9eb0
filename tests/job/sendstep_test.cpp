// The send step of an editor's Send button on a single-register job: pending
// edits merged into the job and its send file, bitmaps to the PC server, then
// the send file to the register, with the library calls recorded.
#include "jobfixture.h"

#include "app/core/jobstate.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"

#include <QFile>

using common::ui::DialogService;
using namespace jobtest;

namespace {

// Opens a job of model 150 and replaces the two library calls with recorders, so a send runs
// without a register. Each recorder notes its arguments in calls_ and takes its return code from
// results_.
class SendStepTest : public JobFixture {
protected:
    void SetUp() override
    {
        JobFixture::SetUp();
        edf_ = openJob(150, {{101, 405}, {}});
        job::CommCalls c;
        // Reads the file while the call runs, since a successful send deletes it and the test
        // could not look at it afterwards. An entry of calls_ reads like "putPreset 1 150 job.sed
        // job.pnt".
        c.putPreset = [this](int port, int model, const QString& file, const QString& settings, QWidget*) {
            QFile in(file);
            in.open(QIODevice::ReadOnly);
            sent_ << QString::fromLatin1(in.readAll());
            calls_ << QStringLiteral("putPreset %1 %2 %3 %4").arg(port).arg(model).arg(tail(file), tail(settings));
            return next();
        };
        c.putBmpFile = [this](const QString& list, const QString& settings, int site, int network, QWidget*) {
            calls_ << QStringLiteral("putBmpFile %1 %2 %3 %4").arg(tail(list), tail(settings)).arg(site).arg(network);
            return next();
        };
        jobs_->setCommCalls(c);
    }
    // Hands out the scripted codes in call order, shared by both recorders, then 0 for success.
    // With {5} the first call fails and the second succeeds.
    int next()
    {
        if (results_.empty())
            return 0;
        const int r = results_.front();
        results_.pop_front();
        return r;
    }
    // Keeps only the part after the last slash, so the expected strings do not depend on the
    // test's folder.
    static QString tail(const QString& file) { return file.section(QLatin1Char('/'), -1); }
    void writeText(const QString& name, const char* text)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QString edf_;
    QStringList calls_, sent_;
    std::deque<int> results_;
};

TEST_F(SendStepTest, PendingEditsGoOutAndTheSendFileGoes)
{
    writeText(QStringLiteral("job.mod"), "0405:1/CHANGED\r\n");
    writeText(QStringLiteral("job.seb"), "/tmp/a.bmp\r\n");
    common::IniWriteString("Ports", "PCServer", "1", path(QStringLiteral("job.pnt")));
    EXPECT_EQ(jobs_->SendEditedData(QString()), 0);
    // Comparing the whole list also fixes the order: bitmaps first, then the send file.
    EXPECT_EQ(calls_, (QStringList{"putBmpFile job.seb job.pnt 0 0", "putPreset 1 150 job.sed job.pnt"}));
    EXPECT_EQ(sent_, QStringList{"0405:1/CHANGED\r\n"});
    EXPECT_NE(readFile(edf_).find("0405:1/CHANGED"), std::string::npos);
    for (const char* gone : {"job.mod", "job.sed", "job.seb"})
        EXPECT_FALSE(QFile::exists(path(QLatin1String(gone)))) << gone;
    EXPECT_EQ(errorBoxes(), 0);
}

TEST_F(SendStepTest, AFailedSendKeepsTheSendFileForTheNextSend)
{
    writeText(QStringLiteral("job.mod"), "0405:1/FIRST\r\n");
    // No bitmap list is pending here, so the 5 goes to putPreset.
    results_ = {5};
    jobs_->SendEditedData(QString());
    EXPECT_EQ(errorBoxes(), 1);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("job.sed"))));
    // The next Send takes the older lines together with the newer ones.
    writeText(QStringLiteral("job.mod"), "0405:1/SECOND\r\n");
    // The script is used up, so this call returns 0 and the send file is removed at the end.
    jobs_->SendEditedData(QString());
    ASSERT_EQ(sent_.size(), 2);
    EXPECT_EQ(sent_[1], QStringLiteral("0405:1/FIRST\r\n0405:1/SECOND\r\n"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("job.sed"))));
}

TEST_F(SendStepTest, BitmapListWithoutPcServerIsDroppedAndNothingPendingSendsNothing)
{
    writeText(QStringLiteral("job.seb"), "/tmp/a.bmp\r\n");
    jobs_->SendEditedData(QString());
    // The list alone causes no call, and it is deleted rather than kept for a later Send.
    EXPECT_TRUE(calls_.isEmpty());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("job.seb"))));
}

}  // namespace
